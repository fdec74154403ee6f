// Reads fuzzed bytes as a settings file the way the start-up and the dump do. Checks that a
// file QSettings itself writes is never taken for unreadable and is the text the store writes
// for the same values, that the dump cuts long lines, and that every line QSettings reads as a
// secret's (its key name as QSettings unescapes it) is masked in the dump. Qt's GUI module runs, as in the program, so
// that the colours, fonts and key sequences a file holds reach their readers.
#include "FuzzSupport.h"
#include "util/settings/Settings.h"
#include "util/settings/SettingsStore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *folder = nullptr;
QString *dumped = nullptr;

// QSettings keeps what it read of a path while the file's size and time stay the same: every
// file gets a name of its own.
QString freshPath()
{
    static int counter = 0;
    return folder->filePath(QStringLiteral("%1.ini").arg(++counter));
}

void capture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && message.startsWith(QLatin1String("Local Settings (")))
        *dumped = message;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The keys QSettings reads from the line alone.
QStringList keysOfLine(const QByteArray &line)
{
    const QString path = freshPath();
    writeFile(path, "[General]\n" + line + "\n");
    QStringList keys = QSettings(path, QSettings::IniFormat).allKeys();
    QFile::remove(path);
    return keys;
}

// What QSettings writes for the values it read is readable ("version" aside: a value that is
// no version is refused whoever wrote it), and the store's writer puts the same text in a file
// for them (for the keys it writes: one QSettings lists but cannot read, the empty key of a
// section or one with a slash at an end, it leaves out).
void checkRewriteIsReadable(const QString &path)
{
    const QString again = freshPath();
    const QString compared = freshPath();
    QMap<QString, QVariant> values;
    {
        QSettings read(path, QSettings::IniFormat);
        QSettings written(again, QSettings::IniFormat);
        QSettings same(compared, QSettings::IniFormat);
        const QStringList keys = read.allKeys();
        for (int i = 0; i < keys.size() && i < 32; ++i) {
            const QString key = keys.at(i);
            // "/version" and "version/" are written as "version" too.
            if (key.isEmpty() || QString(key).remove(QLatin1Char('/')) == QLatin1String("version"))
                continue;
            written.setValue(key, read.value(key));
            if (!key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/'))
                && !key.contains(QLatin1String("//"))) {
                same.setValue(key, read.value(key));
                values.insert(key, read.value(key));
            }
        }
    }
    if (QFile::exists(again))
        check(SettingsStore::unreadableReason(readFile(again)).isEmpty());
    if (QFile::exists(compared))
        check(SettingsStore::iniText(values) == readFile(compared));
    QFile::remove(again);
    QFile::remove(compared);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt's GUI module, as in the program: its types (colours, fonts, key sequences) are known.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    folder = new QTemporaryDir;
    dumped = new QString;
    qInstallMessageHandler(capture);
    Settings::setConfFile(folder->filePath(QStringLiteral("settings.conf")));
    Settings::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzzBytes(data, size);
    SettingsStore::unreadableReason(text);
    const QString path = freshPath();
    // What follows reads the file with Qt's reader, as the program does only with a file whose
    // typed values the start-up let through: Qt's reader would trust their counts here too.
    if (!SettingsStore::unsafeTypedValueReason(text).isEmpty())
        return 0;
    writeFile(path, text);
    checkRewriteIsReadable(path);

    dumped->clear();
    Settings::instance()->setStore(Settings::LocalStore, new SettingsStore(path));
    Settings::instance()->dump();
    if (text.isEmpty())
        return 0;
    const QString prefix = QStringLiteral("Local Settings (%1):\n\n").arg(path);
    check(dumped->startsWith(prefix) && dumped->endsWith(QLatin1String("\n\n")));
    const QStringList shown = dumped->mid(prefix.size(), dumped->size() - prefix.size() - 2).split(QLatin1Char('\n'));
    const QStringList lines = QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Both end at the first NUL byte (QString::fromUtf8 of a QByteArray stops there).
    check(shown.size() == lines.size());
    for (int i = 0; i < shown.size(); ++i) {
        check(shown.at(i).toUtf8().size() <= 1024 + 32);
        if (i >= 16)
            continue;
        for (const QString &key : keysOfLine(lines.at(i).toUtf8())) {
            if (!Settings::isSecretKeyName(key))
                continue;
            const QString &line = shown.at(i);
            check(line.endsWith(QLatin1String("=******")) || line.endsWith(QLatin1String("#%@@")));
        }
    }
    Settings::instance()->setStore(Settings::LocalStore, nullptr);
    QFile::remove(path);
    return 0;
}
