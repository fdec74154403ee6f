#pragma once

#include <QString>
#include <QVariant>

#include <atomic>

namespace Database {

// The ids and values of one value column of one table, with a cache in front of the database.
// Asking for the id of a value the table does not hold inserts it, so a map is also the
// find-or-create of a small lookup table. Maps are process-wide and shared by the GUI, the
// generator and the update threads: each one serialises its own operations.
class KeyValueMap
{
public:
    KeyValueMap(const QString &schema, const QString &table, const QString &keyColumn, const QString &valueColumn);
    virtual ~KeyValueMap();
    KeyValueMap(const KeyValueMap &) = delete;
    KeyValueMap &operator=(const KeyValueMap &) = delete;

    // The id of the row holding the value, inserting one when there is none (the flag is set
    // only then); -1 on failure.
    int key(const QVariant &value, bool *inserted = nullptr);
    // As key, but never inserts: -1 when the table does not hold the value.
    int lookUp(const QVariant &value);
    // Invalid for an invalid id, no row or a NULL value.
    QVariant value(int id);
    // With caching on only the cache is asked; -1 when nothing holds the value.
    int hasValue(const QVariant &value);
    bool setValue(int id, const QVariant &value);
    bool remove(int id);
    // Reloads the cache from the table; nothing with caching off.
    void build();

    // One switch for the caches of all maps; existing cache contents are kept.
    static void setCachingEnabled(bool on);
    static bool cachingEnabled();

private:
    int find(const QVariant &value, bool insertMissing, bool *inserted);

    static std::atomic<bool> cacheEnabled_;

    class KeyValueMapImpl;
    KeyValueMapImpl *d;
};

} // namespace Database
