// Shader files in the user's settings folder, as the OpenGL display reads them while shader
// debugging is on: the first byte picks the name asked (a known shader, one of the user's own, or
// the rest of the input up to a zero byte, which may reach for a path), the rest is the file's
// text. The text comes back up to its first zero byte, and a name never reaches a file outside
// the folder.
#include "FuzzSupport.h"
#include "playback/display/GLPlayer.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir *base = nullptr;
QString settingsFolder;
const char outsideText[] = "// outside the settings folder";

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    base = new QTemporaryDir;
    settingsFolder = base->filePath(QStringLiteral("config"));
    if (!base->isValid() || !QDir().mkpath(settingsFolder))
        abort();
    Settings::setConfFile(settingsFolder + QStringLiteral("/zuredi.conf"));
    static QApplication application(*argc, *argv);
    Settings::instance()->setValue(Settings::Key("debug-shader"), true, Settings::MemoryStore);
    // What a name reaching out of the folder would find.
    if (!write(base->filePath(QStringLiteral("outside.txt")), outsideText))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const names[] = {"FragmentShader", "VertexShader", "Tinted"};
    QByteArray text = fuzzBytes(data, size, 1);
    QString name;
    const bool ownName = data[0] % 4 == 3;
    if (ownName) {
        const int zero = text.indexOf('\0');
        name = QString::fromUtf8(zero < 0 ? text : text.left(zero));
        text = zero < 0 ? QByteArray() : text.mid(zero + 1);
    } else {
        name = QLatin1String(names[data[0] % 4]);
    }
    const QString path = QDir(settingsFolder).filePath(name + QStringLiteral(".txt"));
    // A name too long for the file system gives no file; the read then finds none either.
    const bool plain
        = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) && write(path, text);
    const QString source = GLPlayer::readShader(name);
    check(!source.contains(QChar(0)) && !source.contains(QLatin1String(outsideText)));
    if (plain) {
        // Text mode drops carriage returns; nothing else changes before the first zero byte.
        const int zero = text.indexOf('\0');
        QByteArray expected = zero < 0 ? text : text.left(zero);
        check(source.size() <= expected.size());
        QFile::remove(path);
    }
    return 0;
}
