#pragma once

#include "database/settings/SettingUpdateThread.h"
#include "util/settings/Settings.h"

#include <QMetaObject>

#include <functional>

class QObject;

namespace Qorm {

// The settings store of the settings database (store type Settings::DatabaseStore): the root's
// settings are loaded once when the store is installed, then read and written in memory and
// written back by the store's own thread every interval (10000 ms) and on every flush. A flush
// and a new root wait for the store's pass at most passWaitMs.
class SettingsStore : public Settings::Store
{
public:
    explicit SettingsStore(int intervalMs = 10000, int passWaitMs = 5000);
    ~SettingsStore() override;
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    void init(const QString &root) override;
    void set(const QString &root, const QString &key, const QVariant &value) override;
    QVariant get(const QString &root, const QString &key) override;
    void remove(const QString &root, const QString &key) override;
    QList<Settings::Key> keys(const QString &path) override;
    void flush() override;
    // A pass on the store's own thread, at once; the caller does not wait for it.
    void flushSoon() override;
    // Removes the entry of the empty key (what a load could not name), nothing else.
    void clear(const QString &root) override;
    // Drops what is not yet written (with a warning each) and stops the thread, cutting a pass
    // short that waits on the server for longer than SettingUpdateThreadManager::finishWaitMs.
    // Any call after it does nothing (reads answer nothing) and says so at debug level.
    void shutdown() override;
    // False until a load of the root's settings has answered: what is read before is not what
    // the database holds. Settings::valuesArrived follows a load that answers.
    bool loaded() const override;

    // What the user changes and the database has not taken yet is kept in that file on this
    // computer until it has, also over the program's end; what an earlier run kept there is
    // written when the database answers. Before init.
    void keepUnstoredIn(const QString &path);
    // The user's changes the database has not taken yet, and whether the file keeps them.
    SettingUpdateThreadManager::Unstored unstored() const;
    // Brings the file in line with them at once, on a thread of its own.
    void keepSoon();
    // SettingUpdateThreadManager::setSendFirst.
    void setSendFirst(bool first);
    // The files of changes an earlier run kept that could not be read, set aside since the start.
    QStringList unstoredSetAside() const;
    // At the program's end (Database::Connection::closing()) a flush waits this long at most,
    // and the thread's end SettingUpdateThreadManager::closingFinishMs, while the file keeps what
    // is still to write.
    static constexpr int closingWaitMs = 1000;

    // Calls the function in the context's thread whenever the writes begin to fail or have
    // waited SettingUpdateThreadManager::storingNoticeMs on the server (false) and when they
    // succeed again (true), until the context or the store goes (then the connection no longer
    // holds).
    QMetaObject::Connection watchStoring(QObject *context, std::function<void(bool stored)> function);
    // What the last such call told: false while the writes fail or wait.
    bool storing() const;
    // The clock that times the writes' wait on the server. For tests.
    void setWatchClock(const Thread::WatchClock &clock);
    // Calls the function in the context's thread whenever what unstored() says changes: at once
    // when a change can be kept on this computer or cannot (and why), when the database took
    // changes. Until the context or the store goes.
    QMetaObject::Connection watchUnstored(QObject *context, std::function<void()> function);

private:
    bool isShutDown(const char *call) const;

    SettingUpdateThreadManager *m_manager;
};

} // namespace Qorm
