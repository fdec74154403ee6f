#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QDataStream;
class QIODevice;
class Rational;

// Encoding, format detection and thumbnail scaling of images. Stateless; usable on any thread.
class UtilImage
{
public:
    UtilImage() = delete;

    // Pictures that come from outside (replies, files) are read header first: one whose header
    // declares no size, a side above MaximumSide or more than MaximumDecodedBytes once decoded is
    // refused with a warning before a pixel is decoded. The caps lie far above anything the
    // program shows; a picture beyond them is an attack on its memory. So is a canvas a decoder
    // allocates beyond the size the header gives (a GIF's logical screen, an icon's PNG picture):
    // it is held to the same caps before any decoding.
    static const int MaximumSide = 16384;
    static const qint64 MaximumDecodedBytes = qint64(256) * 1024 * 1024;
    // PNG, APNG, MNG and JNG pictures are chunks, each led by its length, and libpng allocates
    // what an ancillary chunk declares before reading it: 42 bytes declaring a 2 GB text take
    // 2 GB. Their chunks are walked before any decoder sees the bytes: none may declare more
    // than follows it, any but image data holds at most MaximumChunkBytes, and compressed ones
    // (which inflate up to a thousandfold) at most MaximumCompressedChunkBytes together.
    static const qint64 MaximumChunkBytes = qint64(8) * 1024 * 1024;
    static const qint64 MaximumCompressedChunkBytes = qint64(256) * 1024;
    // Qt's SVG reader expands entity references without bound and inflates compressed SVG whole: an
    // SVG, at most MaximumSvgBytes (compressed or inflated), is held to the bounds of XML documents
    // from outside before it is read, and read as UTF-8 of the characters they were taken on
    // (XmlUtils::boundedBytes), a compressed one inflated here first. An SVG is whatever Qt's reader
    // would take as one, by name or by its first characters (after a byte-order mark and blanks),
    // whatever the file is called. Qt's reader then does what the document says: it decodes the
    // pictures it holds and opens the files it names. It is read without them, within what Qt would
    // build and draw (SvgContent).
    static const qint64 MaximumSvgBytes = qint64(32) * 1024 * 1024;
    // An SVG is drawn by a child that the caller waits for, up to the child's deadline
    // (SvgChild): on the GUI thread (a GUI application's main thread) one is refused at once,
    // with a warning naming the rule, rather than hold the window. Whether the calling thread
    // is that thread.
    static bool refusesSvgHere();
    // Thumbnails are decoded to fit this box: twice the largest preview the program shows.
    static const int ThumbnailDecodeSide = 1024;

    // Why a read gave no picture where the bytes are not what stopped it: an SVG left undrawn
    // because the program that draws SVGs is missing or does not start, because drawing it
    // reached that program's limits (CPU time, memory), which it would reach again, or because it
    // was stopped by what says nothing of the document (its deadline passing on a loaded machine,
    // a kill from outside), which a later read may not meet.
    enum class NotDrawn { No, NoDrawingProgram, DrawingLimit, Stopped };

    // The picture in the device, in the format named (empty: the one its content shows). A
    // limit, when valid, refuses larger pictures too. With a valid fitWithin box a larger
    // picture is decoded scaled into it, keeping its aspect ratio (JPEG decodes at that size).
    // A null image, with a warning, when it is refused or cannot be read.
    static QImage readImage(QIODevice *device, const QByteArray &format = QByteArray(),
        const QSize &fitWithin = QSize(), const QSize &limit = QSize());
    // notDrawn, when given, is told whether an SVG was left undrawn (NotDrawn); refused, when
    // given, why an SVG's document was refused (the bounds of XML documents, MaximumSvgBytes,
    // what its drawing program does not draw), in the words of the warning.
    static QImage readImage(const QByteArray &data, const QByteArray &format = QByteArray(),
        const QSize &fitWithin = QSize(), const QSize &limit = QSize(), NotDrawn *notDrawn = nullptr,
        QString *refused = nullptr);
    static QImage readImage(QIODevice *device, const QByteArray &format, const QSize &fitWithin, const QSize &limit,
        QImage into, NotDrawn *notDrawn = nullptr, QString *refused = nullptr);
    // As readImage; an image of the picture's size and format already, over writable pixels
    // of the caller's that nothing else shares, is decoded into (the pixels of the image
    // returned show whether that happened). Only a regular file is read. Without a format, the
    // one the file's suffix names is read when it takes the bytes, as Qt chooses for a file it
    // opens (some formats, TGA among them, are known by name alone); an SVG by its content only.
    static QImage readImageFile(const QString &path, const QByteArray &format = QByteArray(), QImage into = QImage(),
        NotDrawn *notDrawn = nullptr, QString *refused = nullptr);
    // A picture in QImage's data-stream form (unless the stream is older than Qt 3.1, a marker
    // that is 0 for a null image; then PNG bytes), read as readImage reads one, and the stream
    // left after it. A refused picture makes the stream ReadCorruptData, one that does not read
    // ReadPastEnd (as Qt's own reader leaves it).
    static QImage readStreamedImage(QDataStream &stream, const QSize &limit = QSize());
    // Why the chunks of the picture from the device's position on are refused (see
    // MaximumChunkBytes); empty when they are taken or the bytes are no chunked picture. The
    // device's position is kept.
    static QString refusedChunks(QIODevice *device);
    // A thumbnail from bytes: PNG first, then whatever format the bytes show, decoded (an SVG
    // drawn) to fit fitWithin, at most ThumbnailDecodeSide either way; an invalid or empty box is
    // the whole of it. Null when neither reads (no warning for a format that is not PNG);
    // notDrawn as readImage's.
    static QImage readThumbnail(const QByteArray &data, const QSize &fitWithin = QSize(), NotDrawn *notDrawn = nullptr);

    // The image as PNG bytes, default quality.
    static QByteArray imageToByteArray(const QImage &image);
    // The bytes decoded as PNG (readImage); a null image (and a warning with a dump of the first
    // bytes) on failure.
    static QImage byteArrayToImage(const QByteArray &data);

    // MIME type by the file name's suffix; empty (with a warning) for an unknown suffix.
    static QString getMimetype(const QString &filePath);
    // Image format name detected from the content ("jpeg", "png", ...); empty when none.
    static QString format(const QByteArray &data);

    // Fitted into size x size, keeping the aspect ratio; smaller images are returned unchanged.
    static QImage makeThumbnail(const QImage &image, int size);
    // Stretched to the box of that width and display aspect ratio.
    static QImage makeThumbnail(const QImage &image, const Rational &aspectRatio, int width);
    static QImage makeThumbnailLarge(const QImage &image);
    static QImage makeThumbnailLarge(const QImage &image, const Rational &aspectRatio);
    static QImage makePreview(const QImage &image);

    static const int LargeThumbnailSize = 177;
    static const int PreviewSize = 512;
};
