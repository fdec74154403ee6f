#include "util/images/UtilImage.h"
#include "LibraryLogging.h"

#include "util/core/Hexdump.h"
#include "util/core/Rational.h"

#include <QBuffer>
#include <QDebug>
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

} // namespace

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
    const QImage image = QImage::fromData(data, "PNG");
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
