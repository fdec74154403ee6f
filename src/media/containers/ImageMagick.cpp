#include "media/containers/ImageMagick.h"
#include "LibraryLogging.h"

#include "util/images/UtilImage.h"
#include "util/process/SyncSubprocess.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace ImageMagick {

namespace {

const char *const defaultBinary = "/usr/bin/convert";
const int defaultTimeout = 30000;

// Written to a folder of our own that MAGICK_CONFIGURE_PATH names: the tool reads only these raster
// formats, runs no delegate programs and takes no file lists ("@file").
const char *const policy = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE policymap [
  <!ELEMENT policymap (policy)*>
  <!ATTLIST policymap xmlns CDATA #FIXED ''>
  <!ELEMENT policy EMPTY>
  <!ATTLIST policy xmlns CDATA #FIXED '' domain NMTOKEN #REQUIRED
    name NMTOKEN #IMPLIED pattern CDATA #IMPLIED rights NMTOKEN #IMPLIED
    stealth NMTOKEN #IMPLIED value CDATA #IMPLIED>
]>
<policymap>
  <policy domain="delegate" rights="none" pattern="*" />
  <policy domain="path" rights="none" pattern="@*" />
  <policy domain="coder" rights="none" pattern="*" />
  <policy domain="coder" rights="read | write" pattern="{BMP,BMP2,BMP3,PNG,JPEG,JPG,TIFF,TIF,TIFF64,JP2,J2K,J2C,JPC,JPT,DPX,CIN,TGA,GIF,PNM,PPM,PGM,PBM,SGI,WEBP}" />
</policymap>
)";

// Memory, pixel area, disk and time a single run may use.
const QStringList limits = {"-limit", "memory", "256MiB", "-limit", "map", "512MiB", "-limit", "area", "128MP",
    "-limit", "disk", "1GiB", "-limit", "time", "30"};

struct Settings
{
    QMutex mutex;
    QString binary = QString::fromLatin1(defaultBinary);
    int timeout = defaultTimeout;
    std::unique_ptr<QTemporaryDir> policyDir;
};

Settings &settings()
{
    static Settings instance;
    return instance;
}

// The folder holding our policy, made once for the process; empty when it cannot be written.
QString policyPath()
{
    Settings &s = settings();
    QMutexLocker lock(&s.mutex);
    if (!s.policyDir) {
        s.policyDir.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zuredi-magick-XXXXXX")));
        QFile file(s.policyDir->filePath(QStringLiteral("policy.xml")));
        if (!s.policyDir->isValid() || !file.open(QIODevice::WriteOnly) || file.write(policy) < 0) {
            qCWarning(lcLibrary) << "ImageMagick: cannot write the tool's policy to" << s.policyDir->path();
            return QString();
        }
    }
    return s.policyDir->isValid() ? s.policyDir->path() : QString();
}

} // namespace

QString imageMagickBinary()
{
    QMutexLocker lock(&settings().mutex);
    return settings().binary;
}

void setImageMagickBinary(const QString &path)
{
    QMutexLocker lock(&settings().mutex);
    settings().binary = path.isEmpty() ? QString::fromLatin1(defaultBinary) : path;
}

int imageMagickTimeout()
{
    QMutexLocker lock(&settings().mutex);
    return settings().timeout;
}

void setImageMagickTimeout(int msecs)
{
    QMutexLocker lock(&settings().mutex);
    settings().timeout = msecs > 0 ? msecs : defaultTimeout;
}

bool imageMagickIsAvailable()
{
    const QString binary = imageMagickBinary();
    if (QFileInfo::exists(binary))
        return true;
    qCWarning(lcLibrary) << "ImageScan: utility is not available:" << binary;
    return false;
}

QImage getImage(const QString &path, const QStringList &options, const QString &format)
{
    // The tool expands wildcards and frame ranges itself and takes a leading "-" as an option or a
    // "format:" prefix as a coder; only plain absolute paths are handed over.
    static const QString expanded = QStringLiteral("*?[]%");
    if (!path.startsWith(QLatin1Char('/'))
        || std::any_of(path.begin(), path.end(), [](QChar c) { return expanded.contains(c); })) {
        qCWarning(lcLibrary) << "ImageMagick::getImage: refusing path" << path;
        return QImage();
    }
    const QString policyFolder = policyPath();
    if (policyFolder.isEmpty())
        return QImage();

    QStringList arguments = limits;
    arguments << options << path + QStringLiteral("[0]") << QStringLiteral("%1:-").arg(format);
    SyncSubprocess process(imageMagickBinary(), arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), policyFolder);
    process.setProcessEnvironment(environment);
    process.setLogLevel(QtWarningMsg);
    if (!process.exec(imageMagickTimeout()))
        return QImage();
    // Read as the format asked for: an answer in any other (an SVG, say) is no picture.
    return UtilImage::readImage(process.allStandardOutput(), format.toLatin1());
}

QImage loadImage(const QString &path)
{
    return getImage(path, {QStringLiteral("-flatten")}, QStringLiteral("bmp"));
}

QImage loadPreview(const QString &path)
{
    return getImage(
        path, {QStringLiteral("-flatten"), QStringLiteral("-resize"), QStringLiteral("50%")}, QStringLiteral("png"));
}

} // namespace ImageMagick
