// Reads fuzzed bytes as the local settings file, typed values ("@Variant(...)") included, and
// takes every value of the top level and of each group the text names. A value that was read
// is written to a fresh file and read back by a new store as the same value.
#include "FuzzSupport.h"
#include "util/json/VariantBody.h"
#include "util/settings/SettingsStore.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QSettings>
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

// Qt's INI reader hands each "@Variant(...)" value to Qt's own QVariant reader, which trusts the
// counts in it: a list said to hold 2^31 elements is reserved before one is read. That reader is
// Qt's; inputs holding a typed value that the checked data-stream reader refuses are left out,
// so that the run explores the rest of the reading. The values are found with Qt's own INI
// parsing, the typed ones renamed so that it leaves them as text.
bool typedValuesCheck(const QByteArray &text)
{
    if (!text.contains("@Variant("))
        return true;
    const QString path = folder->filePath(QStringLiteral("unchecked.ini"));
    QByteArray renamed = text;
    writeFile(path, renamed.replace("@Variant(", "@Unchecked("));
    const QSettings plain(path, QSettings::IniFormat);
    for (const QString &key : plain.allKeys()) {
        // A key that cannot be looked up again (empty path segments) hides its value from
        // this check, not from Qt's reader.
        if (!plain.contains(key))
            return false;
        const QVariant value = plain.value(key);
        const QStringList texts
            = value.userType() == QMetaType::QStringList ? value.toStringList() : QStringList {value.toString()};
        for (const QString &typed : texts) {
            if (!typed.startsWith(QLatin1String("@Unchecked(")))
                continue;
            QDataStream stream(typed.mid(11).toLatin1());
            stream.setVersion(QDataStream::Qt_4_0); // as QSettings reads them
            QVariant checked;
            if (Util::readCheckedVariant(stream, checked).status() != QDataStream::Ok)
                return false;
        }
    }
    return true;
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

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzzBytes(data, size);
    if (!typedValuesCheck(text))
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
