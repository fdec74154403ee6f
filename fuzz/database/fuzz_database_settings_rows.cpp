// Rows of the settings database, which any client of the same user may write, as the settings
// store loads them: the first line names key ids ("id=key text" cells), the rest are the rows
// (value_id, key_id, setting_value). Each row gives an entry whose ids are the row's and whose key
// is the named one; the keys below a path the input names are the tails of exactly the loaded
// keys under it.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/core/DatabaseUtil.h"
#include "database/settings/SettingUpdateThread.h"

#include <QHash>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size);
    const int lineEnd = bytes.indexOf('\n');
    const QByteArray names = lineEnd < 0 ? bytes : bytes.left(lineEnd);
    QHash<int, QString> keyTexts;
    QString path;
    for (const QByteArray &cell : names.split('|')) {
        const int equals = cell.indexOf('=');
        if (equals < 0)
            path = QString::fromUtf8(cell);
        else
            keyTexts.insert(cell.left(equals).toInt(), QString::fromUtf8(cell.mid(equals + 1)));
    }
    const auto keyText = [&keyTexts](int id) { return keyTexts.value(id); };

    QList<Qorm::SettingEntry> entries;
    const QList<QList<QVariant>> rows = lineEnd < 0 ? QList<QList<QVariant>>() : fuzzedRows(bytes.mid(lineEnd + 1));
    for (const QList<QVariant> &row : rows) {
        const Qorm::SettingEntry entry = Qorm::settingEntryFromRow(row.toVector(), keyText);
        check(entry.valueId == Database::Util::dbIdFromVariant(row.value(0)));
        check(entry.keyId == Database::Util::dbIdFromVariant(row.value(1)));
        check(entry.key == keyTexts.value(entry.keyId));
        if (entry.value.isValid())
            entries << entry;
    }
    // Removed entries are not listed.
    if (!entries.isEmpty() && (data[0] & 1))
        entries.first().removed = true;
    const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('/');
    int below = 0;
    for (const Qorm::SettingEntry &entry : qAsConst(entries))
        below += !entry.removed && entry.key.startsWith(prefix);
    const QList<Settings::Key> keys = Qorm::keysBelow(entries, path);
    check(keys.size() == below);
    for (const Settings::Key &key : keys) {
        bool found = false;
        for (const Qorm::SettingEntry &entry : qAsConst(entries))
            found = found || (!entry.removed && entry.key == prefix + key.toString());
        check(found);
    }
    return 0;
}
