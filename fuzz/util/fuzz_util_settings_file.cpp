// Reads fuzzed bytes as the local settings file, typed values ("@Variant(...)") included (with
// Qt's GUI module, so that colours, fonts and key sequences are read as in the program), and
// takes every value of the top level and of each group the text names. A value that was read
// is written to a fresh file and read back by a new store as the same value.
#include "FuzzSupport.h"
#include "util/settings/SettingsStore.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *folder = nullptr;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

// The "[name]" lines of the text.
QStringList groupsOf(const QByteArray &text)
{
    QStringList groups {QString()};
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']') && groups.size() < 16)
            groups.append(QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2)));
    }
    return groups;
}

void checkWrittenAlike(const QString &key, const QVariant &value)
{
    // Values that differ from themselves (a NaN) or that cannot be compared say nothing here.
    if (!(value == value))
        return;
    const QString path = folder->filePath(QStringLiteral("again.ini"));
    QFile::remove(path);
    {
        SettingsStore store(path);
        store.set(QString(), key, value);
        store.flush();
    }
    SettingsStore store(path);
    const QVariant again = store.get(QString(), key);
    check(again.userType() == value.userType() && again == value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt's GUI module, as in the program: its types (colours, fonts, key sequences) are known.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    qInstallMessageHandler(quiet);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzzBytes(data, size);
    // The start-up check refuses a file whose typed values Qt's own reader cannot take safely;
    // everything it lets through is read here by Qt's reader, which would crash on a value the
    // check missed.
    if (!SettingsStore::unsafeTypedValueReason(text).isEmpty())
        return 0;
    const QString path = folder->filePath(QStringLiteral("settings.ini"));
    writeFile(path, text);
    SettingsStore store(path);
    for (const QString &group : groupsOf(text)) {
        for (const Settings::Key &key : store.keys(group)) {
            const QString name = group.isEmpty() ? key.toString() : group + QLatin1Char('/') + key.toString();
            const QVariant value = store.get(QString(), name);
            if (value.isValid() && !name.isEmpty())
                checkWrittenAlike(QStringLiteral("key"), value);
        }
    }
    return 0;
}
