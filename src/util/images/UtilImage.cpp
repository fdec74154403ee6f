#include "util/images/UtilImage.h"
#include "LibraryLogging.h"

#include "util/core/Hexdump.h"
#include "util/core/Rational.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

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

} // namespace

QImage UtilImage::readImage(QIODevice *device, const QByteArray &format, const QSize &fitWithin, const QSize &limit)
{
    if (!device)
        return QImage();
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
    QImage image = reader.read();
    if (image.isNull())
        return image;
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

QImage UtilImage::readImage(
    const QByteArray &data, const QByteArray &format, const QSize &fitWithin, const QSize &limit)
{
    QByteArray bytes(data);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    return readImage(&buffer, format, fitWithin, limit);
}

QImage UtilImage::readImageFile(const QString &path, const QByteArray &format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return readImage(&file, format);
}

QImage UtilImage::readThumbnail(const QByteArray &data)
{
    // The format the content shows; bytes of no format read as nothing, without a warning.
    return readImage(data, QByteArray(), QSize(ThumbnailDecodeSide, ThumbnailDecodeSide));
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
