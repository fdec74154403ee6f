#pragma once

#include "database/core/Field.h"
#include "media/core/Timecode.h"
#include "model/entries/AssetEntry.h"

#include <QColor>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>

// The values fetched for an entry that stands for a log entry or a capture marker. They are
// written into the entry in the store's thread, never in the update thread, because the store
// reads its entries without a lock.
struct AssetEntryFill
{
    enum Kind { LogEntry, CaptureMarker };

    Kind kind = LogEntry;
    quint64 watch = 0; // the watch the fetch was made for; a later watch of the same address differs
    Media::Timecode inTime;
    Media::Timecode outTime; // log entries only
    QString name; // log entries only
    QString comment;
    QString thumbnailID; // log entries only
    QColor color; // capture markers only
};

Q_DECLARE_METATYPE(AssetEntryFill)
Q_DECLARE_METATYPE(AssetEntry *)

// Watches a store's entries in the update thread: fills entries made with only a log-entry or
// capture-marker id, and turns the change signals of their live assets into entryChanged. The
// entries are not owned; the store takes an entry away before it deletes it.
class AssetDataStoreEntryUpdateThreadImpl : public QObject
{
    Q_OBJECT

public:
    explicit AssetDataStoreEntryUpdateThreadImpl(QObject *parent = nullptr);
    ~AssetDataStoreEntryUpdateThreadImpl() override;

    void addEntry(AssetEntry *entry);
    void removeEntry(AssetEntry *entry);
    void clearAllEntries();
    // True when the entry needs no further work. Fetches without holding the lock; the fetched
    // values leave as entryFetched.
    bool updateEntry(AssetEntry *entry);
    void update();
    void shutdown();

    // Whether that watch of the entry still stands (the entry has not been taken away since).
    bool isWatched(AssetEntry *entry, quint64 watch) const;
    // Whether the pass timer runs; readable from any thread.
    bool isTimerActive() const;

signals:
    void entryChanged(AssetEntry *entry, Qorm::Field field);
    void entryFetched(AssetEntry *entry, AssetEntryFill fill);
    void startTimer();

public slots:
    void onStartTimer();
    void onTimeout();
    void onClipChanged(Qorm::Field field);
    void onSequenceChanged();
    void onImageChanged(Qorm::Field field);
    void onFileChanged(Qorm::Field field);

private:
    // What the update thread may read of an entry, taken when it is added: the entry's members
    // belong to the store's thread.
    struct Watch
    {
        AssetEntry *entry = nullptr;
        quint64 serial = 0;
        QExplicitlySharedDataPointer<Qorm::Clip> clip;
        QExplicitlySharedDataPointer<Qorm::Sequence> sequence;
        QExplicitlySharedDataPointer<Qorm::Image> image;
        QExplicitlySharedDataPointer<Qorm::File> file;
        int logEntryID = -1;
        int markerID = -1;
        bool needsFill = false;
    };

    bool updateWatch(const Watch &watch);
    void markFilled(AssetEntry *entry, quint64 watch);
    template<class Pred>
    QList<AssetEntry *> watchedWhere(Pred pred) const;
    QList<Watch> watches() const;

    QTimer *m_timer = nullptr;
    std::atomic<bool> m_timerActive {false};
    mutable QReadWriteLock m_lock;
    QList<Watch> m_entries;
    // The serial of each watched entry's watch, so that a store of many entries asks without a walk.
    QHash<AssetEntry *, quint64> m_serials;
    quint64 m_nextSerial = 1;
};

// The entry update thread of one store: run() makes the worker, whose timer and slots then live
// in this thread. The manager object itself lives in the store's thread, where it writes
// fetched values into the entries and relays entryChanged.
class AsetDataStoreEntryUpdateThreadManager : public QThread
{
    Q_OBJECT

public:
    explicit AsetDataStoreEntryUpdateThreadManager(QObject *parent = nullptr);
    ~AsetDataStoreEntryUpdateThreadManager() override;

    // Each does nothing while there is no worker (updateEntry then answers false).
    void addEntry(AssetEntry *entry);
    void removeEntry(AssetEntry *entry);
    bool updateEntry(AssetEntry *entry);
    void clearAllEntries();
    void update();

    // Blocks until run() has made its worker, or has ended; true when a worker exists.
    bool waitForWorker();
    bool hasWorker();

signals:
    void entryChanged(AssetEntry *entry, Qorm::Field field);

protected:
    void run() override;

private slots:
    void onEntryFetched(AssetEntry *entry, AssetEntryFill fill);

private:
    AssetDataStoreEntryUpdateThreadImpl *claimWorker();
    void releaseWorker();

    QMutex m_mutex;
    QWaitCondition m_workerChanged;
    AssetDataStoreEntryUpdateThreadImpl *m_worker = nullptr;
    int m_busy = 0; // calls using the worker without the mutex; run() waits for them to end
    bool m_ended = false;
};
