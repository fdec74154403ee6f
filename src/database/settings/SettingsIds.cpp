#include "database/settings/SettingsIds.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>

namespace Qorm {

namespace {

const QString gSettings = QStringLiteral("settings");

// Held over the look-up and the insert as well, so that two threads never insert one name.
struct IdCaches
{
    QMutex mutex;
    QHash<QString, int> userIds;
    QHash<QString, int> keyIds;
    QHash<int, QString> keyTexts;
};

IdCaches &caches()
{
    static IdCaches c;
    return c;
}

// The row's id by its unique text column, compared exactly, inserted only when the look-up ran
// and found none. A name the server's unique key takes for another ("ada " for "ada") then
// gets no id: its values are not stored, rather than stored over the other's.
int idOf(const QString &table, const QString &idColumn, const QString &textColumn, const QString &name)
{
    // A null text would be bound as NULL: the empty root and the empty key are texts too.
    const QString text = Database::Util::validDatabaseString(name);
    const QString select = QStringLiteral("SELECT %1 FROM settings.%2 WHERE( %3 )")
                               .arg(idColumn, table, Database::Util::exactlyEquals(textColumn));
    const QString insert = QStringLiteral("INSERT INTO settings.%1 ( %2 ) VALUES( ? )").arg(table, textColumn);
    bool found = false;
    int id = -1;
    if (!Database::Util::runQuery(select, gSettings, {text, text}, [&found, &id](QSqlQuery &rows) {
            found = rows.next();
            if (found)
                id = Database::Util::dbIdFromVariant(rows.value(0));
        }))
        return -1;
    if (found)
        return Database::Util::isValidDatabaseID(id) ? id : -1;
    if (!Database::Util::executeInsertQuery(insert, gSettings, {text}, &id) || !Database::Util::isValidDatabaseID(id))
        return -1;
    return id;
}

} // namespace

int settingsUserID(const QString &user)
{
    IdCaches &c = caches();
    QMutexLocker lock(&c.mutex);
    const auto hit = c.userIds.constFind(user);
    if (hit != c.userIds.constEnd())
        return hit.value();
    const int id = idOf(QStringLiteral("users"), QStringLiteral("user_id"), QStringLiteral("user"), user);
    if (id > 0)
        c.userIds.insert(user, id);
    return id;
}

int settingsKeyID(const QString &key)
{
    IdCaches &c = caches();
    QMutexLocker lock(&c.mutex);
    const auto hit = c.keyIds.constFind(key);
    if (hit != c.keyIds.constEnd())
        return hit.value();
    const int id = idOf(QStringLiteral("settings_keys"), QStringLiteral("key_id"), QStringLiteral("keystring"), key);
    if (id > 0) {
        c.keyIds.insert(key, id);
        c.keyTexts.insert(id, key);
    }
    return id;
}

QString settingsKeyText(int keyId)
{
    IdCaches &c = caches();
    QMutexLocker lock(&c.mutex);
    const auto hit = c.keyTexts.constFind(keyId);
    if (hit != c.keyTexts.constEnd())
        return hit.value();
    if (!Database::Util::isValidDatabaseID(keyId))
        return QString();
    const QString key = querySingleString(
        QStringLiteral("SELECT keystring FROM settings.settings_keys WHERE( key_id=? )"), gSettings, {keyId});
    if (!key.isEmpty()) {
        c.keyIds.insert(key, keyId);
        c.keyTexts.insert(keyId, key);
    }
    return key;
}

void forgetSettingsIds()
{
    IdCaches &c = caches();
    QMutexLocker lock(&c.mutex);
    c.userIds.clear();
    c.keyIds.clear();
    c.keyTexts.clear();
}

} // namespace Qorm
