#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class Rational;

// Encoding, format detection and thumbnail scaling of images. Stateless; usable on any thread.
class UtilImage
{
public:
    UtilImage() = delete;

    // The image as PNG bytes, default quality.
    static QByteArray imageToByteArray(const QImage &image);
    // The bytes decoded as PNG; a null image (and a warning with a dump of the first bytes) on failure.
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
