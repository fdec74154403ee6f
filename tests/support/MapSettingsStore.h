#pragma once

#include "util/settings/Settings.h"

#include <QMap>
#include <QString>
#include <QVariant>

// A settings store held in a map, for tests that read which store a key went to: values come
// back exactly as they were put in, keys() names every key beneath the group and keys are
// removed one by one, as in the settings database. Roots are ignored (every test runs as one
// user).
class MapSettingsStore : public Settings::Store
{
public:
    void init(const QString &) override { }
    void set(const QString &, const QString &key, const QVariant &value) override { values.insert(key, value); }
    QVariant get(const QString &, const QString &key) override { return values.value(key); }
    void remove(const QString &, const QString &key) override { values.remove(key); }
    QList<Settings::Key> keys(const QString &group) override
    {
        QList<Settings::Key> result;
        const QString prefix = group + QLatin1Char('/');
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (it.key().startsWith(prefix))
                result << Settings::Key(it.key().mid(prefix.size()));
        }
        return result;
    }
    void flush() override { ++flushes; }
    void flushSoon() override { ++soonFlushes; }
    void clear(const QString &) override { values.clear(); }
    void shutdown() override { }

    QMap<QString, QVariant> values;
    int flushes = 0;
    int soonFlushes = 0;
};

// A settings database that has not answered yet: it reads as empty until its values arrive, and
// keeps what is set meanwhile (as the database store does, as newer than what it holds).
class LateMapSettingsStore : public MapSettingsStore
{
public:
    QVariant get(const QString &root, const QString &key) override
    {
        return m_loaded ? MapSettingsStore::get(root, key) : QVariant();
    }
    bool loaded() const override { return m_loaded; }
    // Its values have come: the settings tell their receivers.
    void arrive()
    {
        m_loaded = true;
        announceLoaded();
    }

private:
    bool m_loaded = false;
};

// Puts map stores in place of the local file and the settings database; the settings object
// owns them.
struct MapSettingsStores
{
    MapSettingsStores()
        : local(new MapSettingsStore)
        , database(new MapSettingsStore)
    {
        Settings::instance()->setStore(Settings::LocalStore, local);
        Settings::instance()->setStore(Settings::DatabaseStore, database);
    }

    MapSettingsStore *local;
    MapSettingsStore *database;
};

// The local store by default, and no settings database.
inline void withoutSettingsDatabase()
{
    Settings::instance()->setDefaultStoreType(Settings::LocalStore);
    Settings::instance()->setStore(Settings::DatabaseStore, nullptr);
}

// A start while the settings database has not answered: installed, a database that holds the
// values but is not read yet (returned); otherwise none at all (null).
inline LateMapSettingsStore *installLateDatabase(bool installed, const QMap<QString, QVariant> &values)
{
    if (!installed) {
        withoutSettingsDatabase();
        return nullptr;
    }
    auto *late = new LateMapSettingsStore;
    late->values = values;
    Settings::instance()->setStore(Settings::DatabaseStore, late);
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
    return late;
}

// The database answers: the late one's values arrive, or, where there was none, one that holds the
// values is put in place. The database that answered.
inline MapSettingsStore *answerLateDatabase(LateMapSettingsStore *late, const QMap<QString, QVariant> &values)
{
    if (late) {
        late->arrive();
        return late;
    }
    auto *database = new MapSettingsStore;
    database->values = values;
    Settings::instance()->setStore(Settings::DatabaseStore, database);
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
    return database;
}
