/*
 * Maps ids to values of one table column, answering from an in-memory cache where it can and from
 * the database otherwise. Looking up an id by value goes through one shared routine, which checks
 * the cache, then the table, and inserts a row only if the caller asked for that. Each operation
 * on a map holds that map's mutex through its database work, so threads sharing it run one after
 * another. A single atomic switch turns caching on or off for all maps.
 */
#include "KeyValueMap.h"

#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

namespace Database {

std::atomic<bool> KeyValueMap::cacheEnabled_ {true};

// Holds the cache, its mutex and the names that the SQL is built from. The helper methods take no
// lock themselves; the caller must already hold the mutex, which is not recursive.
class KeyValueMap::KeyValueMapImpl
{
public:
    KeyValueMapImpl(const QString &schemaName, const QString &tableName, const QString &keyColumnName,
        const QString &valueColumnName)
        : schema(schemaName)
        , table(tableName)
        , keyColumn(keyColumnName)
        , valueColumn(valueColumnName)
    {
    }

    // The lowest cached id holding the value; -1 when none does.
    int cachedKey(const QVariant &value) const
    {
        // A linear search, as the cache is ordered by id and not by value. QMap iterates in
        // ascending key order, which makes the first match the lowest id.
        for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
            if (it.value() == value && Util::isValidDatabaseID(it.key()))
                return it.key();
        }
        return -1;
    }

    // The id of the row holding exactly the value, with the value as stored; -1 when none does.
    int selectKey(const QVariant &value, QVariant *stored = nullptr) const
    {
        // Table and column names cannot be bound, so they are put into the text, while the value
        // is bound. It is passed twice for the two placeholders of the comparison. The schema name
        // also serves as the name of the connection.
        const QString query = QStringLiteral("SELECT %1, %2 FROM %3.%4 WHERE( %5 )")
                                  .arg(keyColumn, valueColumn, schema, table, Util::exactlyEquals(valueColumn));
        // With no rows, value(0) yields an empty row instead of reading past the end of the list.
        const QueryRow row = queryRows(query, schema, 2, {value, value}).value(0);
        if (row.isEmpty())
            return -1;
        if (stored)
            *stored = row.value(1);
        const int id = Util::dbIdFromVariant(row.value(0));
        return Util::isValidDatabaseID(id) ? id : -1;
    }

    QMutex mutex;
    QMap<int, QVariant> cache;
    const QString schema;
    const QString table;
    const QString keyColumn;
    const QString valueColumn;
};

KeyValueMap::KeyValueMap(
    const QString &schema, const QString &table, const QString &keyColumn, const QString &valueColumn)
    : d(new KeyValueMapImpl(schema, table, keyColumn, valueColumn))
{
}

KeyValueMap::~KeyValueMap()
{
    // The map owns its implementation object; copying is deleted, so no second map can free it.
    delete d;
}

int KeyValueMap::key(const QVariant &value, bool *inserted)
{
    return find(value, true, inserted);
}

int KeyValueMap::lookUp(const QVariant &value)
{
    return find(value, false, nullptr);
}

int KeyValueMap::find(const QVariant &value, bool insertMissing, bool *inserted)
{
    // Held from the lookup through the insert and the read-back, so two threads using this map
    // cannot both find the value missing and insert it.
    QMutexLocker lock(&d->mutex);
    // Read once, because another thread may flip the switch during the call; the lookup and the
    // later cache write then follow the same decision.
    const bool caching = cacheEnabled_;
    if (caching) {
        const int id = d->cachedKey(value);
        if (Util::isValidDatabaseID(id))
            return id;
    }

    // The cache is filled from the stored row, never from the value asked for.
    QVariant stored;
    int id = d->selectKey(value, &stored);
    // The lookUp path ends here for a value without a row; from this point on the caller wants one
    // inserted.
    if (!Util::isValidDatabaseID(id) && !insertMissing)
        return -1;
    if (!Util::isValidDatabaseID(id)) {
        // The key column is given NULL and the id of the new row comes back through newId.
        const QString query = QStringLiteral("INSERT INTO %1.%2 (%3, %4 ) VALUES( NULL, ? )")
                                  .arg(d->schema, d->table, d->keyColumn, d->valueColumn);
        int newId = -1;
        if (Util::executeInsertQuery(query, d->schema, {value}, &newId) && Util::isValidDatabaseID(newId)) {
            id = newId;
            // Set to true here and never set to false anywhere, so the caller must initialise the
            // flag before the call.
            if (inserted)
                *inserted = true;
            stored = querySingleVariant(QStringLiteral("SELECT %1 FROM %2.%3 WHERE( %4=? )")
                                            .arg(d->valueColumn, d->schema, d->table, d->keyColumn),
                d->schema, {id});
        } else {
            // Another client may have inserted the same value between the lookup and the
            // insert; its row is the answer then. A row the server's unique key takes for the
            // same value without being it ("plain" for "plain ") is not.
            id = d->selectKey(value, &stored);
            if (!Util::isValidDatabaseID(id)) {
                qCWarning(lcLibrary) << "KeyValueMap: failed to insert" << value << "into" << d->table;
                return -1;
            }
        }
    }

    // A NULL value or a read-back that found nothing is not cached. The id is still returned, and
    // a later call asks the table again.
    if (caching && stored.isValid() && !stored.isNull())
        d->cache.insert(id, stored);
    return id;
}

QVariant KeyValueMap::value(int id)
{
    if (!Util::isValidDatabaseID(id))
        return QVariant();
    QMutexLocker lock(&d->mutex);
    const bool caching = cacheEnabled_;
    if (caching) {
        const auto it = d->cache.constFind(id);
        if (it != d->cache.cend())
            return it.value();
    }
    const QString query
        = QStringLiteral("SELECT %1 FROM %2.%3 WHERE( %4=? )").arg(d->valueColumn, d->schema, d->table, d->keyColumn);
    const QVariant result = querySingleVariant(query, d->schema, {id});
    // Missing rows and NULL values are not cached, so a row that appears later is found by the
    // next call.
    if (caching && result.isValid() && !result.isNull())
        d->cache.insert(id, result);
    // A database NULL can arrive as a valid QVariant of some type that is null; turning it into an
    // invalid one lets callers test isValid alone.
    return result.isNull() ? QVariant() : result;
}

int KeyValueMap::hasValue(const QVariant &value)
{
    if (!value.isValid())
        return -1;
    QMutexLocker lock(&d->mutex);
    // With caching on, a row that is in the table but not yet cached gives -1. Call build first,
    // or use lookUp when the table itself must answer.
    if (cacheEnabled_)
        return d->cachedKey(value);
    return d->selectKey(value);
}

bool KeyValueMap::setValue(int id, const QVariant &value)
{
    if (!Util::isValidDatabaseID(id))
        return false;
    QMutexLocker lock(&d->mutex);
    const bool caching = cacheEnabled_;
    // A value equal to the cached one needs no statement.
    if (caching && d->cache.value(id) == value) {
        qCDebug(lcLibrary) << "KeyValueMap::setValue - cache value already matches new value";
        return true;
    }
    const QString query
        = QStringLiteral("UPDATE %1.%2 SET %3=? WHERE( %4=? )").arg(d->schema, d->table, d->valueColumn, d->keyColumn);
    // Every result except UpdateFailed counts as success. The cache changes only after the
    // statement, so a failed write leaves the previous cached value in place.
    const bool stored = Util::executeUpdateQuery(query, d->schema, {value, id}) != Util::UpdateFailed;
    if (stored && caching)
        d->cache.insert(id, value);
    return stored;
}

bool KeyValueMap::remove(int id)
{
    if (!Util::isValidDatabaseID(id))
        return false;
    QMutexLocker lock(&d->mutex);
    // The cached value goes before the row does. If the delete then fails, the next read simply
    // fetches the value from the table again.
    if (cacheEnabled_)
        d->cache.remove(id);
    const QString query = QStringLiteral("DELETE FROM %1.%2 WHERE( %3=? )").arg(d->schema, d->table, d->keyColumn);
    return Util::executeDeleteQuery(query, d->schema, {id});
}

void KeyValueMap::build()
{
    if (!cacheEnabled_)
        return;
    QMutexLocker lock(&d->mutex);
    // Clearing first drops ids whose rows are gone from the table. The lock is held until the
    // reload ends, so no other operation on this map sees a half-filled cache.
    d->cache.clear();
    const QString query
        = QStringLiteral("SELECT %1, %2 FROM %3.%4").arg(d->keyColumn, d->valueColumn, d->schema, d->table);
    const QList<QueryRow> rows = queryRows(query, d->schema, 2);
    for (const QueryRow &row : rows)
        d->cache.insert(row.value(0).toInt(), row.value(1));
}

void KeyValueMap::setCachingEnabled(bool on)
{
    qCDebug(lcLibrary) << "KeyValueMap::setCachingEnabled" << on;
    // No map's mutex is taken here; the flag is atomic, and operations already running keep the
    // setting they have read.
    cacheEnabled_ = on;
}

bool KeyValueMap::cachingEnabled()
{
    return cacheEnabled_;
}

} // namespace Database
