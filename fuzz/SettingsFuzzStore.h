#pragma once

#include "util/settings/Settings.h"

#include <QMap>
#include <QVariant>

// A settings store in memory, for targets that feed stored settings: what the target sets is
// what the code under test reads back.
class SettingsFuzzStore : public Settings::Store
{
public:
    void init(const QString &) override { }
    void set(const QString &, const QString &key, const QVariant &value) override { values.insert(key, value); }
    QVariant get(const QString &, const QString &key) override { return values.value(key); }
    void remove(const QString &, const QString &key) override { values.remove(key); }
    QList<Settings::Key> keys(const QString &) override { return {}; }
    void flush() override { }
    void clear(const QString &) override { values.clear(); }
    void shutdown() override { }

    QMap<QString, QVariant> values;
};

// Makes a new memory store the database store and the default one, so that every setting the
// code under test reads or writes stays in memory; the store lives as long as the program.
inline SettingsFuzzStore *installSettingsFuzzStore()
{
    auto *store = new SettingsFuzzStore;
    Settings::instance()->setStore(Settings::DatabaseStore, store);
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
    return store;
}
