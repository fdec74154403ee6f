// Still images that Qt cannot read, as the ImageMagick route takes them: the first byte picks
// the way in. Even: the input is an image file that the real tool converts (when it is
// installed), named with the suffix the byte picks, as a first image or as a preview. Odd: the
// tool is a stand-in whose standard output is the input, which the route reads back; or, with
// bit 1 set, the input is the path handed over, and a stand-in answering a picture shows whether
// the path was taken. Pictures come back within the decoding limits; a path the tool would expand
// itself, or one that is not absolute, is never handed over.
#include "FuzzSupport.h"
#include "media/containers/ImageMagick.h"
#include "util/images/UtilImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>

namespace {

QTemporaryDir *folder = nullptr;
QString replyScript;
QString pictureScript;
bool realTool = false;

QString writeScript(const QString &name, const QByteArray &body)
{
    const QString path = folder->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body) < 0)
        abort();
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void checkLimits(const QImage &image)
{
    if (image.isNull())
        return;
    check(image.width() <= UtilImage::MaximumSide && image.height() <= UtilImage::MaximumSide);
    check(qint64(image.width()) * image.height() * 4 <= UtilImage::MaximumDecodedBytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    // The pictures are read inside the program's GUI application: an SVG's text is laid out with
    // its fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    folder = new QTemporaryDir;
    if (!folder->isValid())
        abort();
    // The reply file is named in the environment, which the route hands on to the tool.
    const QString reply = folder->filePath(QStringLiteral("reply"));
    qputenv("ZUREDI_FUZZ_REPLY", QFile::encodeName(reply));
    replyScript = writeScript(QStringLiteral("reply-tool"), "exec cat \"$ZUREDI_FUZZ_REPLY\"\n");
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QFile bmp(folder->filePath(QStringLiteral("picture.bmp")));
    if (!bmp.open(QIODevice::WriteOnly) || !picture.save(&bmp, "BMP"))
        abort();
    bmp.close();
    pictureScript
        = writeScript(QStringLiteral("picture-tool"), "exec cat '" + QFile::encodeName(bmp.fileName()) + "'\n");
    realTool = ImageMagick::imageMagickIsAvailable();
    ImageMagick::setImageMagickTimeout(10000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const QByteArray bytes = fuzzBytes(data, size, 1);
    if (choice & 1) {
        if (choice & 2) {
            // The path as a name on disk would give it; it is never looked at by the stand-in.
            const QString path = QString::fromUtf8(bytes);
            ImageMagick::setImageMagickBinary(pictureScript);
            const QImage image = ImageMagick::loadImage(path);
            static const QString expanded = QStringLiteral("*?[]%");
            const bool refused = !path.startsWith(QLatin1Char('/'))
                || std::any_of(path.begin(), path.end(), [](QChar c) { return expanded.contains(c); });
            if (refused)
                check(image.isNull());
            return 0;
        }
        QFile reply(folder->filePath(QStringLiteral("reply")));
        if (!reply.open(QIODevice::WriteOnly | QIODevice::Truncate) || reply.write(bytes) != bytes.size())
            abort();
        reply.close();
        ImageMagick::setImageMagickBinary(replyScript);
        checkLimits((choice & 4) ? ImageMagick::loadPreview(folder->filePath(QStringLiteral("any.psd")))
                                 : ImageMagick::loadImage(folder->filePath(QStringLiteral("any.psd"))));
        return 0;
    }
    if (!realTool)
        return 0;
    static const char *const suffixes[] = {"png", "jpg", "tif", "dpx", "gif", "tga", "bmp", "psd"};
    const QString path = folder->filePath(QStringLiteral("image.%1").arg(QLatin1String(suffixes[(choice >> 1) & 7])));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();
    file.close();
    ImageMagick::setImageMagickBinary(QString());
    checkLimits((choice & 0x10) ? ImageMagick::loadPreview(path) : ImageMagick::loadImage(path));
    QFile::remove(path);
    return 0;
}
