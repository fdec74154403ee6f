#include "util/images/UtilImage.h"
#include "LibraryLogging.h"

#include "util/images/SvgChild.h"
#include "util/images/SvgContent.h"

#include "util/binary/Inflate.h"
#include "util/core/Hexdump.h"
#include "util/core/Rational.h"
#include "util/documents/XmlUtils.h"
#include "util/files/FileUtils.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

struct MimeEntry
{
    const char *suffix;
    const char *mimeType;
};

// Searched in order; each suffix occurs once.
const MimeEntry mimeTable[] = {
    {"mpg", "video/mpeg"},
    {"mpeg", "video/mpeg"},
    {"mp2", "video/mpeg"},
    {"mp4", "video/mpeg"},
    {"mpe", "video/mpeg"},
    {"mpa", "video/mpeg"},
    {"mpv2", "video/mpeg"},
    {"mov", "video/quicktime"},
    {"qt", "video/quicktime"},
    {"avi", "video/x-msvideo"},
    {"ogg", "application/ogg"},
    {"wmv", "video/x-ms-wmv"},
    {"mxf", "application/mxf"},
    {"dv", "video/x-dv"},
    {"flv", "video/x-flv"},
    {"bmp", "image/bmp"},
    {"gif", "image/gif"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "application/x-javascript"},
    {"mng", "video/x-mng"},
    {"pbm", "image/x-portable-bitmap"},
    {"pgm", "image/x-portable-graymap"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"ppm", "image/x-portable-pixmap"},
    {"rss", "application/rss+xml"},
    {"svg", "image/svg+xml"},
    {"text", "text/plain"},
    {"txt", "text/plain"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"xbm", "image/x-xbitmap"},
    {"xml", "text/xml"},
    {"xpm", "image/x-xpm"},
    {"xsl", "text/xsl"},
    {"xhtml", "application/xhtml+xml"},
};

// Returned unchanged when both sides are at most limit - 1; otherwise fitted into limit x limit.
QImage fitWithin(const QImage &image, int limit)
{
    if (image.width() < limit && image.height() < limit)
        return image;
    return image.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Why a declared picture size is refused; empty when it is taken.
QString refusal(const QSize &size, const QSize &limit)
{
    if (!size.isValid() || size.isEmpty())
        return QStringLiteral("no picture size in its header");
    if (size.width() > UtilImage::MaximumSide || size.height() > UtilImage::MaximumSide)
        return QStringLiteral("a side above %1").arg(UtilImage::MaximumSide);
    if (qint64(size.width()) * size.height() * 4 > UtilImage::MaximumDecodedBytes)
        return QStringLiteral("more than %1 bytes decoded").arg(UtilImage::MaximumDecodedBytes);
    if (limit.isValid() && (size.width() > limit.width() || size.height() > limit.height()))
        return QStringLiteral("larger than %1 x %2").arg(limit.width()).arg(limit.height());
    return QString();
}

quint32 bigEndian32(const char *bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint32 littleEndian16(const char *bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes);
    return quint32(p[0]) | quint32(p[1]) << 8;
}

quint32 littleEndian32(const char *bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

const QByteArray pngSignature("\x89PNG\r\n\x1a\n");

// The chunks from the device's position up to end, each read by its header only.
QString walkChunks(QIODevice *device, qint64 end)
{
    static const QByteArray signatures[]
        = {pngSignature, QByteArray("\x8aMNG\r\n\x1a\n"), QByteArray("\x8bJNG\r\n\x1a\n")};
    const QByteArray head = device->peek(8);
    if (std::find(std::begin(signatures), std::end(signatures), head) == std::end(signatures))
        return QString();
    qint64 at = device->pos() + 8;
    qint64 ancillary = 0;
    qint64 compressed = 0;
    while (at < end) {
        if (end - at < 8 || !device->seek(at))
            return QStringLiteral("a chunk cut short");
        char header[8];
        if (device->read(header, 8) != 8)
            return QStringLiteral("a chunk cut short");
        const qint64 length = bigEndian32(header);
        const QByteArray type(header + 4, 4);
        if (length > end - at - 12)
            return QStringLiteral("a chunk declaring %1 bytes, more than follow it").arg(length);
        at += 12 + length;
        // Image data is decoded as it streams in; everything else is held whole.
        if (type == "IDAT" || type == "JDAT" || type == "JDAA" || type == "fdAT")
            continue;
        if (type == "IEND" || type == "MEND")
            break;
        ancillary += length;
        if (ancillary > UtilImage::MaximumChunkBytes)
            return QStringLiteral("more than %1 bytes of chunks besides image data").arg(UtilImage::MaximumChunkBytes);
        if (type == "zTXt" || type == "iTXt" || type == "iCCP") {
            compressed += length;
            if (compressed > UtilImage::MaximumCompressedChunkBytes)
                return QStringLiteral("more than %1 bytes of compressed chunks")
                    .arg(UtilImage::MaximumCompressedChunkBytes);
        }
    }
    return QString();
}

// The GIF decoder allocates the whole logical screen the header declares before the first
// frame, however small the frames (which are all its reader reports); a side of 0 is taken
// from the frames.
QString gifCanvas(QIODevice *device, const QSize &limit)
{
    const QByteArray head = device->peek(10);
    if (head.size() < 10 || (!head.startsWith("GIF87a") && !head.startsWith("GIF89a")))
        return QString();
    const QSize screen(int(littleEndian16(head.constData() + 6)), int(littleEndian16(head.constData() + 8)));
    const QString refused = refusal(screen.expandedTo(QSize(1, 1)), limit);
    if (refused.isEmpty())
        return QString();
    return QStringLiteral("a GIF screen of %1 x %2, %3").arg(screen.width()).arg(screen.height()).arg(refused);
}

// An icon's picture in PNG form is decoded at the size its own header declares, whatever the
// directory (which its reader reports) says, and its chunks are read as any PNG's. Only the
// first picture is decoded.
QString iconCanvas(QIODevice *device)
{
    const qint64 start = device->pos();
    const QByteArray head = device->peek(6 + 16);
    if (head.size() < 6 + 16 || littleEndian16(head.constData()) != 0
        || (littleEndian16(head.constData() + 2) != 1 && littleEndian16(head.constData() + 2) != 2)
        || littleEndian16(head.constData() + 4) == 0)
        return QString();
    const qint64 bytes = littleEndian32(head.constData() + 6 + 8);
    const qint64 offset = littleEndian32(head.constData() + 6 + 12);
    const qint64 size = device->size() - start;
    if (offset >= size || !device->seek(start + offset))
        return QString();
    const QByteArray picture = device->peek(8 + 8 + 8);
    if (!picture.startsWith(pngSignature))
        return QString();
    QString refused = walkChunks(device, start + offset + qMin(bytes, size - offset));
    if (refused.isEmpty() && picture.size() == 24 && picture.mid(12, 4) == "IHDR") {
        const QSize declared(int(qMin<quint32>(bigEndian32(picture.constData() + 16), INT_MAX)),
            int(qMin<quint32>(bigEndian32(picture.constData() + 20), INT_MAX)));
        refused = refusal(declared, QSize());
    }
    return refused.isEmpty() ? QString() : QStringLiteral("an icon's PNG picture, %1").arg(refused);
}

// The device read with look from its position, which is kept; of a sequential device only what
// it holds already, which can be looked at without taking it.
template<typename Look>
QString inspect(QIODevice *device, Look look)
{
    if (device->isSequential()) {
        QByteArray bytes = device->peek(device->bytesAvailable());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return look(&buffer);
    }
    const qint64 start = device->pos();
    const QString refused = look(device);
    device->seek(start);
    return refused;
}

// Why the picture is refused before its reader is made: its chunks, or a canvas its decoder
// allocates beyond the size its reader reports.
QString refusedBeforeReading(QIODevice *device, const QSize &limit)
{
    if (!device->isReadable())
        return QString();
    QString refused = UtilImage::refusedChunks(device);
    if (refused.isEmpty())
        refused = inspect(device, [&limit](QIODevice *at) { return gifCanvas(at, limit); });
    if (refused.isEmpty())
        refused = inspect(device, iconCanvas);
    return refused;
}

const QByteArray gzipSignature("\x1f\x8b");

// Whether Qt's SVG reader is the one to read the device: asked for by name, or chosen by the
// content when the format is empty or names no reader. Qt's own choice is asked for: it reads
// the first characters in the locale's encoding or the one a byte-order mark names, blanks and
// line breaks before them trimmed, whatever the file's name.
bool readsAsSvg(QIODevice *device, const QByteArray &format)
{
    const QByteArray named = format.toLower();
    if (named == "svg" || named == "svgz")
        return true;
    if (!named.isEmpty() && QImageReader::supportedImageFormats().contains(named))
        return false;
    const QByteArray chosen = QImageReader::imageFormat(device);
    return chosen == "svg" || chosen == "svgz";
}

// The gzip stream inflated, stopping one byte past MaximumSvgBytes; Qt's reader would inflate
// it whole, whatever it grows to. Null, with the reason in refused, when it does not inflate
// or grows past the cap.
QByteArray inflateSvg(const QByteArray &compressed, QString *refused)
{
    Binary::InflateResult result;
    const QByteArray out = Binary::inflateGzip(compressed, int(UtilImage::MaximumSvgBytes), result);
    if (result == Binary::InflateResult::TooLarge)
        *refused = QStringLiteral("a compressed SVG inflating to more than %1 bytes").arg(UtilImage::MaximumSvgBytes);
    else if (result != Binary::InflateResult::Inflated)
        *refused = QStringLiteral("a compressed SVG that does not inflate");
    return out;
}

// An SVG from outside is cleaned and drawn by a child (SvgChild), never in this process: only
// its bytes are taken here, at most MaximumSvgBytes, read straight into the child's request,
// which is let go once the child has it.
QImage readSvg(
    QIODevice *device, const QSize &fitWithin, const QSize &limit, UtilImage::NotDrawn *notDrawn, QString *refused)
{
    if (UtilImage::refusesSvgHere()) {
        qCWarning(lcLibrary).noquote() << "UtilImage::readImage: picture refused: an SVG is not drawn on the GUI "
                                          "thread, which would wait for its drawing; read it on a worker";
        return QImage();
    }
    const qint64 left = device->isSequential() ? device->bytesAvailable() : device->size() - device->pos();
    QByteArray request;
    bool over = left > UtilImage::MaximumSvgBytes;
    if (!over) {
        request = SvgChild::request(QByteArray(), fitWithin, limit);
        const int head = request.size();
        if (device->isSequential()) {
            request += device->readAll();
        } else {
            request.resize(head + int(left));
            const qint64 got = device->read(request.data() + head, left);
            request.resize(head + int(std::max<qint64>(got, 0)));
        }
        over = request.size() - head > UtilImage::MaximumSvgBytes;
    }
    if (over) {
        const QString why = QStringLiteral("an SVG of more than %1 bytes").arg(UtilImage::MaximumSvgBytes);
        qCWarning(lcLibrary).noquote() << "UtilImage::readImage: picture refused:" << why;
        if (refused)
            *refused = why;
        return QImage();
    }
    const SvgChild::Drawn drawn = SvgChild::drawRequested(std::move(request), fitWithin, limit);
    if (!drawn.refused.isEmpty())
        qCWarning(lcLibrary).noquote() << "UtilImage::readImage: picture refused:" << drawn.refused;
    if (notDrawn)
        *notDrawn = drawn.notDrawn;
    if (refused && drawn.documentRefused)
        *refused = drawn.refused;
    return drawn.image;
}

// Why a picture of that size is refused, as the child says it.
QString sizeRefusal(const QSize &size, const QSize &limit)
{
    const QString refused = refusal(size, limit);
    if (refused.isEmpty())
        return refused;
    QString said;
    QDebug(&said).noquote() << refused << size;
    return said.trimmed();
}

} // namespace

bool UtilImage::refusesSvgHere()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread()
        && qobject_cast<const QGuiApplication *>(application);
}

// A picture Qt's SVG reader may take, held to the bounds of documents from outside before it
// is read: that reader expands entity references without bound and recurses once per level of
// nesting. A compressed one is inflated first, within MaximumSvgBytes too. The document held to
// the bounds is then held to what that reader would load, build and draw (SvgContent), and what
// is left of it read once by Qt's renderer, which then measures the drawing and draws it, as
// Qt's image reader does (its size, the scaled size, a transparent picture drawn over).
SvgChild::Drawn SvgChild::drawHere(QByteArray document, const QSize &fitWithin, const QSize &limit)
{
    if (document.size() > UtilImage::MaximumSvgBytes)
        return {QImage(), QStringLiteral("an SVG of more than %1 bytes").arg(UtilImage::MaximumSvgBytes)};
    QString refused;
    if (document.startsWith(gzipSignature)) {
        document = inflateSvg(document, &refused);
        if (!refused.isEmpty())
            return {QImage(), refused};
        // Qt's reader inflates what inflates to compressed bytes again, and again.
        if (document.startsWith(gzipSignature))
            return {QImage(), QStringLiteral("a compressed SVG holding compressed bytes")};
    }
    // The readers after this take bytes: they read the characters the bounds were taken on.
    document = XmlUtils::boundedBytes(document, &refused);
    if (!refused.isEmpty())
        return {QImage(), refused};
    SvgContent::Content content = SvgContent::read(document);
    document = QByteArray();
    if (!content.refused.isEmpty())
        return {QImage(), content.refused};
    QSvgRenderer renderer;
    const bool loaded = renderer.load(content.bytes);
    content.bytes = QByteArray();
    // What Qt's reader cannot load is no picture: nothing to refuse.
    if (!loaded)
        return {};
    const QSize declared = renderer.defaultSize();
    refused = sizeRefusal(declared, limit);
    if (!refused.isEmpty())
        return {QImage(), refused};
    QSize size = declared;
    QRectF bounds;
    if (fitWithin.isValid() && (declared.width() > fitWithin.width() || declared.height() > fitWithin.height())) {
        size = declared.scaled(fitWithin, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        QTransform scale;
        scale.scale(qreal(size.width()) / declared.width(), qreal(size.height()) / declared.height());
        bounds = scale.mapRect(QRectF(QPointF(0, 0), QSizeF(declared)));
    }
    // What an SVG draws costs in proportion to the pixels it is drawn into; what is plainly too
    // much is refused before drawing (the child's limits bound the rest).
    refused = SvgContent::drawingRefusal(content, renderer, size.width(), size.height());
    if (!refused.isEmpty())
        return {QImage(), refused};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {QImage(), QStringLiteral("no memory for a picture of %1 x %2").arg(size.width()).arg(size.height()),
            UtilImage::NotDrawn::DrawingLimit};
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, bounds);
    painter.end();
    return {image, QString()};
}

QString UtilImage::refusedChunks(QIODevice *device)
{
    if (!device || !device->isReadable())
        return QString();
    return inspect(device, [](QIODevice *at) { return walkChunks(at, at->size()); });
}

QImage UtilImage::readImage(QIODevice *device, const QByteArray &format, const QSize &fitWithin, const QSize &limit)
{
    return readImage(device, format, fitWithin, limit, QImage());
}

QImage UtilImage::readImage(QIODevice *device, const QByteArray &format, const QSize &fitWithin, const QSize &limit,
    QImage into, NotDrawn *notDrawn, QString *svgRefused)
{
    if (!device)
        return QImage();
    const QString before = refusedBeforeReading(device, limit);
    if (!before.isEmpty()) {
        qCWarning(lcLibrary).noquote() << "UtilImage::readImage: picture refused:" << before;
        return QImage();
    }
    if (device->isReadable() && readsAsSvg(device, format))
        return readSvg(device, fitWithin, limit, notDrawn, svgRefused);
    QImageReader reader(device, format);
    const QSize declared = reader.size();
    const QString refused = refusal(declared, limit);
    if (!refused.isEmpty()) {
        // A reader that cannot even name a format has nothing to refuse: the bytes are no picture.
        if (reader.canRead())
            qCWarning(lcLibrary).noquote() << "UtilImage::readImage: picture refused:" << refused << declared;
        return QImage();
    }
    if (fitWithin.isValid() && (declared.width() > fitWithin.width() || declared.height() > fitWithin.height()))
        reader.setScaledSize(declared.scaled(fitWithin, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // A reader given an image of the picture's size and format decodes into its pixels.
    QImage image = std::move(into);
    if (!reader.read(&image))
        return QImage();
    // Not every decoder keeps to the size its header declares (a GIF grows to its frames).
    const QString grown = refusal(image.size(), limit);
    if (!grown.isEmpty()) {
        qCWarning(lcLibrary).noquote() << "UtilImage::readImage: picture refused:" << grown << image.size();
        return QImage();
    }
    // Nor does every one scale while it decodes.
    if (fitWithin.isValid() && (image.width() > fitWithin.width() || image.height() > fitWithin.height())) {
        const QSize fitted = image.size().scaled(fitWithin, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage UtilImage::readImage(const QByteArray &data, const QByteArray &format, const QSize &fitWithin,
    const QSize &limit, NotDrawn *notDrawn, QString *refused)
{
    QByteArray bytes(data);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    return readImage(&buffer, format, fitWithin, limit, QImage(), notDrawn, refused);
}

namespace {

// What Qt chooses by the name of a file it opens itself: the reader the suffix names, when that
// reader takes the bytes (a TGA is known by its name alone); empty for the content to choose.
// A file opened as a regular file has no name for Qt to look at, so the choice is made here. An
// SVG is known by its content only: the name is not asked when the bytes read as one, and a
// name saying SVG chooses nothing.
QByteArray formatByName(QIODevice *file, const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || suffix == "svg" || suffix == "svgz"
        || !QImageReader::supportedImageFormats().contains(suffix) || readsAsSvg(file, QByteArray()))
        return QByteArray();
    const qint64 start = file->pos();
    QImageReader reader(file, suffix);
    reader.setAutoDetectImageFormat(false);
    const bool takes = reader.canRead();
    file->seek(start);
    return takes ? suffix : QByteArray();
}

} // namespace

QImage UtilImage::readImageFile(
    const QString &path, const QByteArray &format, QImage into, NotDrawn *notDrawn, QString *refused)
{
    // Only a regular file: a FIFO or a device named like a picture would hold the reader for good.
    QFile file;
    if (!FileUtils::openRegularFile(file, path))
        return QImage();
    const QByteArray chosen = format.isEmpty() ? formatByName(&file, path) : format;
    return readImage(&file, chosen, QSize(), QSize(), std::move(into), notDrawn, refused);
}

QImage UtilImage::readStreamedImage(QDataStream &stream, const QSize &limit)
{
    if (stream.status() != QDataStream::Ok)
        return QImage();
    if (stream.version() >= QDataStream::Qt_3_1) {
        qint32 present = 0;
        stream >> present;
        if (stream.status() != QDataStream::Ok || present == 0)
            return QImage();
    }
    QIODevice *device = stream.device();
    if (!device) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return QImage();
    }
    const QString before = refusedBeforeReading(device, limit);
    if (!before.isEmpty()) {
        qCWarning(lcLibrary).noquote() << "UtilImage::readStreamedImage: picture refused:" << before;
        stream.setStatus(QDataStream::ReadCorruptData);
        return QImage();
    }
    QImageReader reader(device, stream.version() == QDataStream::Qt_1_0 ? "bmp" : "png");
    const QSize declared = reader.size();
    // Bytes that are no picture at all fail as Qt's reader fails them.
    const QString refused = declared.isValid() ? refusal(declared, limit) : QString();
    if (!refused.isEmpty()) {
        qCWarning(lcLibrary).noquote() << "UtilImage::readStreamedImage: picture refused:" << refused << declared;
        stream.setStatus(QDataStream::ReadCorruptData);
        return QImage();
    }
    const QImage image = reader.read();
    if (image.isNull())
        stream.setStatus(QDataStream::ReadPastEnd);
    return image;
}

QImage UtilImage::readThumbnail(const QByteArray &data, const QSize &fitWithin, NotDrawn *notDrawn)
{
    const QSize whole(ThumbnailDecodeSide, ThumbnailDecodeSide);
    const QSize box = fitWithin.isValid() && !fitWithin.isEmpty() ? fitWithin.boundedTo(whole) : whole;
    // The format the content shows; bytes of no format read as nothing, without a warning.
    return readImage(data, QByteArray(), box, QSize(), notDrawn);
}

QByteArray UtilImage::imageToByteArray(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", -1);
    return bytes;
}

QImage UtilImage::byteArrayToImage(const QByteArray &data)
{
    const QImage image = readImage(data, "PNG");
    if (image.isNull()) {
        qCWarning(lcLibrary) << "failed to convert data to image:";
        hexdump(data.left(16), 16, QString());
    }
    return image;
}

QString UtilImage::getMimetype(const QString &filePath)
{
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    if (!suffix.isEmpty()) {
        for (const MimeEntry &entry : mimeTable) {
            if (suffix == QLatin1String(entry.suffix))
                return QString::fromLatin1(entry.mimeType);
        }
    }
    qCWarning(lcLibrary) << "UtilImage::getMimetype: unknown file type:" << filePath;
    return QString();
}

QString UtilImage::format(const QByteArray &data)
{
    QByteArray copy(data);
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray detected = QImageReader::imageFormat(&buffer);
    const QString name = QString::fromLatin1(detected.constData());
    if (name == QLatin1String("jpg"))
        return QStringLiteral("jpeg");
    return name;
}

QImage UtilImage::makeThumbnail(const QImage &image, int size)
{
    return fitWithin(image, size);
}

QImage UtilImage::makeThumbnail(const QImage &image, const Rational &aspectRatio, int width)
{
    // A zero, negative or absurd ratio gives no box to stretch to: keep the image's own shape.
    const double height = aspectRatio.numerator() == 0
        ? 0.0
        : std::trunc(static_cast<double>(aspectRatio.denominator()) / aspectRatio.numerator() * width);
    if (!(height >= 1.0 && height <= static_cast<double>(INT_MAX))) {
        qCWarning(lcLibrary) << "UtilImage::makeThumbnail: unusable aspect ratio:" << aspectRatio;
        return fitWithin(image, width);
    }
    const int boxHeight = static_cast<int>(height);
    if (image.width() < width && image.height() < boxHeight)
        return image;
    return image.scaled(width, boxHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage UtilImage::makeThumbnailLarge(const QImage &image)
{
    return fitWithin(image, LargeThumbnailSize);
}

QImage UtilImage::makeThumbnailLarge(const QImage &image, const Rational &aspectRatio)
{
    return makeThumbnail(image, aspectRatio, LargeThumbnailSize);
}

QImage UtilImage::makePreview(const QImage &image)
{
    return fitWithin(image, PreviewSize);
}
