#pragma once

#include "database/core/Connection.h"
#include "database/settings/UnstoredSettings.h"
#include "util/settings/Settings.h"
#include "util/thread/WatchClock.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Qorm {

// One setting of the current root.
struct SettingEntry
{
    int valueId = -1; // value_id of its row; -1 until known
    int keyId = -1; // key_id of its key text; -1 until known
    QString key;
    QVariant value;
    bool needsUpdate = true; // still to be written
    bool removed = false; // to be deleted from the database
    quint64 change = 0; // counts the set and remove calls, so that a pass tells what changed under it
    bool byClose = false; // its last change was the close's own (SettingUpdateThreadManager::setSendFirst)
};

// The entry a stored row (value_id, key_id, setting_value) gives, its key named by keyText; a
// short row reads as NULL cells. The value is invalid when the stored bytes do not read.
SettingEntry settingEntryFromRow(const QVector<QVariant> &row, const std::function<QString(int)> &keyText);
// The tails of the keys below the path ("a/b" of "path/a/b"); removed entries are not listed.
QList<Settings::Key> keysBelow(const QList<SettingEntry> &entries, const QString &path);

class SettingUpdateThreadManager;

// Lives in the manager's thread, so that its timer runs the passes there.
class SettingUpdateThreadImpl : public QObject
{
    Q_OBJECT
public:
    SettingUpdateThreadImpl(int intervalMs, QObject *parent = nullptr);
    ~SettingUpdateThreadImpl() override;

    void setup(SettingUpdateThreadManager *manager);
    void shutdown();

public slots:
    void onTimeout();
    // A pass after the milliseconds, unless one is due sooner or begins meanwhile.
    void passSoon(int milliseconds);

private:
    SettingUpdateThreadManager *m_manager = nullptr;
    QTimer m_timer;
    QTimer m_soon;
};

// The write-behind cache of the database settings store: the current root's settings in a
// list that set, get and remove work on, loaded once by its own thread and written back by a
// pass every interval, on every flush and soon after a change of the user's (changeWriteMs). Only the passes talk to
// the database, and never while they hold the list: set, get, remove and keys never wait on the server. The waits for a
// pass (the first load, a flush, a new root, the end) have bounds.
class SettingUpdateThreadManager : public QThread
{
    Q_OBJECT
public:
    explicit SettingUpdateThreadManager(int intervalMs = 10000, int passWaitMs = updateWaitMs);
    ~SettingUpdateThreadManager() override;

    // Starts the thread for the root and returns when it has loaded the root's settings, or
    // after loadWaitMs; a load that ends later adds what the list does not hold by then.
    void init(const QString &root);
    static constexpr int loadWaitMs = 10000;
    void setRoot(const QString &root);
    void set(const QString &root, const QString &key, const QVariant &value);
    QVariant get(const QString &root, const QString &key);
    // The key and every key below it; the rows go with the next pass, also one the load did not
    // bring.
    void remove(const QString &root, const QString &key);
    // The tails of the keys below the path ("a/b" of "path/a/b"); removed ones are not listed.
    QList<Settings::Key> keys(const QString &path);
    // A pass now, on the store's own thread and its connection; the caller waits for it, at most
    // the pass wait (updateWaitMs unless the constructor names another). Nothing while the thread
    // does not run.
    void update(int milliseconds = -1);
    static constexpr int updateWaitMs = 5000;
    // A pass soon, in the store's own thread; false (nothing done) while it does not run.
    bool requestPass();
    // What the user changes and the database has not taken yet is kept in that file on this
    // computer until it has, and what an earlier run kept there is taken as changes to write.
    // Before init; without a file such changes are lost at the end.
    void keepUnstoredIn(const QString &path);
    // The user's changes that the database has not taken yet; how many of them the file held
    // when it was last read and written (each as it is now, or under a change another process
    // made to the same key since), and whether that is all of them; and why the file does not
    // take them (empty while it does: what a write has not kept yet, the end keeps).
    struct Unstored
    {
        int count = 0;
        int keptCount = 0;
        bool kept = false;
        QString failure;
        int byClose = 0; // of count, those the close itself set (its layout)
    };
    Unstored unstored();
    // Brings the file in line with the changes at once, on a thread of its own: the caller does
    // not wait on the disk, and a pass that waits on the server does not hold it up. Every set
    // and remove calls it.
    void keepSoon();
    // While set (the close storing its layout), a set or remove asks the database first: a pass
    // comes once it is cleared, and the file keeps what the database has not taken after
    // sendFirstWaitMs (so that what it took asks the disk for nothing), as long as the close's
    // moment; a keep asked for before is not held up.
    void setSendFirst(bool first);
    static constexpr int sendFirstWaitMs = 1000;
    // The files of changes an earlier run kept that could not be read, set aside since the start.
    QStringList setAside();
    // How long the start's read of what an earlier run kept waits for the lock of the file that
    // another process holds (it may wait on a slow disk): then the file is read as it stands.
    static constexpr int startLockWaitMs = 5000;
    // How long a keep waits for that lock. A keep that fails (the lock, a full or read-only
    // disk) is tried again every keepRetryMs until the file takes the changes, no other change
    // needed; unstored() says why meanwhile.
    static constexpr int keepLockWaitMs = 500;
    static constexpr int keepRetryMs = 1000;
    // The keeper alone writes the file while the store runs: a pass has it keep what the pass is
    // to write before it writes, and what the database took after, and waits that long at most
    // for each (a slow disk holds the pass up no longer).
    static constexpr int passKeepWaitMs = 2000;
    // Keeps in the file what is still to be written, warns about what is lost (entries still to
    // be written that the file does not keep) and drops every entry. It waits endKeepWaitMs at
    // most, for a keep under way and for the lock; a keep that still waits on the disk then is
    // left to end by itself, and what it keeps is not counted as kept.
    void shutdown();
    static constexpr int endKeepWaitMs = 1000;
    // Stops the thread: waits the milliseconds, then cuts its wait on the server short (the pass
    // makes no other statement) and waits again, also for a connect under way to time out (at the
    // program's end, Database::Connection::closing(), only closingFinishMs more); false when it
    // (or a keep that waits on the disk) runs still, and the object must then be left to it.
    bool finish(int milliseconds);
    static constexpr int finishWaitMs = 2000;
    static constexpr int closingFinishMs = 250;

    // One pass on the calling thread's connection: a load while the root's settings have not
    // loaded (then a write of what was set meanwhile), else a write.
    void pass();
    // Whether a load of the current root has answered.
    bool hasLoaded();
    // False while the writes fail or wait (what storingChanged told last).
    bool storing();
    // Changes of the user's that the database has not taken this long after they came are told as
    // not stored, without waiting for the writes' time-out: a change made while no pass runs (a
    // pass takes it changeWriteMs after it at most), or while a pass runs that waits on the server
    // (it waits for that pass), from the change; those of a pass that begins with them to write,
    // from its start.
    static constexpr int storingNoticeMs = 3000;
    // How soon after a change of the user's a pass takes it (with the changes made meanwhile);
    // a pass that begins before takes it then.
    static constexpr int changeWriteMs = 1000;
    // The clock of that watch. For tests.
    void setWatchClock(const Thread::WatchClock &clock);

signals:
    // A write pass left settings unwritten, or its writes have waited storingNoticeMs (false);
    // or it wrote them all after one that did not (true).
    void storingChanged(bool stored);
    // What unstored() says changed: after a keep, or a write that took changes. Emitted on the
    // keeping thread.
    void unstoredChanged();
    // A load of the root answered; emitted on the store's thread.
    void rootLoaded();

protected:
    void run() override;

private:
    void switchRoot(const QString &root);
    bool workerRunning();
    // With the list lock held.
    SettingEntry *entry(const QString &key);
    // With the pass lock held and the list lock not: they take the list only to copy from it
    // and to merge what the database answered.
    void loadPass();
    // True when it left nothing unwritten.
    bool writePass();
    // Writes the entries under the root; each entry as it is after its write (ids learnt, marks
    // cleared), and whether its row is gone.
    void writeEntries(const QString &root, QList<SettingEntry> &entries, QList<bool> &deleted);
    // Waits until a pass begun after the call has ended, at most the milliseconds.
    void waitForPass(quint64 begunBefore, int milliseconds, const char *what);
    // Takes what an earlier run kept in the file as changes of the root (or of the roots named).
    void takeKept(const QString &root);
    // With the list lock held: the user's changes not written yet, of every root, each with its
    // place among the changes (SettingEntry::change).
    QList<std::pair<UnstoredSettings::Change, quint64>> unstoredChanges(int *byClose = nullptr) const;
    // Whether the changes now are the close's own (setSendFirst).
    bool sendingFirst();
    // Brings the file in line with the changes not written yet, waiting for another process's
    // lock until the deadline; the last call (at the end) is final, and none after it writes.
    // False when the file does not keep them.
    bool keepUnstored(bool last = false, QDeadlineTimer deadline = QDeadlineTimer(keepLockWaitMs));
    // Emits unstoredChanged when what unstored() says is not what it said when last told.
    void tellUnstored();
    // Has the keeper keep what the changes are then, after the milliseconds (at once when none);
    // 0 when there is no keeper (no file, or the end), else the number of the request, which
    // m_keepServed reaches once a keep has taken it.
    quint64 requestKeep(int afterMs = 0);
    // The same, waiting passKeepWaitMs at most for that keep.
    void keepAndWait();
    // keepAndWait() unless the changes are asked of the database first.
    void keepBeforeSending();
    // After a set or remove.
    void keepChange();
    // Whether the keeper has ended (and is joined).
    bool keeperEnded();
    // The watch of a pass's writes: begun before the pass talks to the database with changes to
    // write, or when a change comes while it runs (watchChange), and ended after with whether it
    // wrote all it had to (then, or when it was not watched, stored is told).
    void beginPass();
    void beginWriting();
    void watchChange(bool byClose);
    // With the write lock held.
    void startWatch();
    void endWriting(bool written);
    void watchWrites();

    const int m_intervalMs;
    const int m_passWaitMs;
    const Database::ConnectionOptions m_options;

    QMutex m_passLock; // one pass at a time
    QMutex m_listMutex; // the entries and the root, never held over a statement
    QList<SettingEntry> m_entries;
    QString m_root;
    // The root's settings are still to be loaded: until a load of that root has answered, also
    // when a set filled the list meanwhile.
    bool m_needsLoad = true;
    bool m_shutdown = false;
    quint64 m_changes = 0;
    // What a root had still to write when the next root came, for the next pass.
    QList<std::pair<QString, QList<SettingEntry>>> m_leftByRoots;

    // The file of changes not written yet, what it holds of this process's, and why the last
    // write of it failed.
    struct Put
    {
        UnstoredSettings::Change change;
        quint64 sequence = 0; // SettingEntry::change
        bool overtaken = false; // the file holds another process's later change of the key
    };
    static QString keyOf(const UnstoredSettings::Change &change);
    QString m_unstoredFile;
    QMutex m_keepMutex; // held over the file's writes
    QHash<QString, Put> m_put; // by keyOf
    bool m_keepTaken = false;
    bool m_keepEnded = false;
    QMutex m_keepStatusMutex; // never held over a write
    QString m_keepFailure;
    QHash<QString, quint64> m_keptStatus; // the sequences of m_put
    QStringList m_setAside;
    std::thread m_keeper;
    QWaitCondition m_keeperChanged; // with the status lock: the keeper ended, or is to look again
    bool m_keeperRunning = false; // with the status lock
    quint64 m_keepRequests = 0; // with the status lock
    quint64 m_keepServed = 0; // with the status lock
    std::chrono::steady_clock::time_point m_keepNotBefore; // with the status lock
    bool m_sendFirst = false; // with the status lock
    bool m_sentFirst = false; // with the status lock
    bool m_keeperClosed = false; // with the status lock
    bool m_keepFinal = false; // with the status lock: only the end's keep writes
    Unstored m_toldUnstored; // with the status lock
    bool m_unstoredTold = false; // with the status lock

    // The watch of the writes, on a thread of its own while a pass waits on the server.
    std::mutex m_writeMutex;
    std::condition_variable m_writeChanged;
    std::thread m_writeWatch;
    bool m_stored = true; // what storingChanged told last
    bool m_passUnderWay = false;
    bool m_writing = false; // the pass under way, or a change of the user's waiting for a pass, is watched
    bool m_changedSince = false; // the user changed a setting since the last pass began
    std::atomic<bool> m_passSoonAsked {false}; // a pass soon asked for since then
    Thread::WatchClock::TimePoint m_changedAt; // the first such change
    quint64 m_writes = 0;
    Thread::WatchClock::TimePoint m_writeBegun;
    Thread::WatchClock m_writeClock;
    bool m_writeWatchEnded = false;

    QMutex m_workerMutex;
    SettingUpdateThreadImpl *m_worker = nullptr;
    bool m_started = false;

    QMutex m_waitMutex;
    QWaitCondition m_loaded;
    bool m_loadDone = false;

    // The passes begun and ended on the thread, for update()'s wait.
    QMutex m_passMutex;
    QWaitCondition m_passEnded;
    quint64 m_passesBegun = 0;
    quint64 m_passesEnded = 0;
    bool m_runEnded = false;
};

} // namespace Qorm
