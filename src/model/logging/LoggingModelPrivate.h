#pragma once

#include "ClipSpan.h"
#include "FlushTimer.h"
#include "LogJournal.h"
#include "LogListEntry.h"
#include "LoggingModel.h"

#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "model/assets/Clip.h"
#include "model/customui/CustomUI.h"
#include "model/sequences/Sequence.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>

class PreviewInterface;
class QThread;

namespace Logging {

struct FlushItem;
struct FlushJob;
struct WorkerLink;

class LoggingModel;
class LogDataProviderInterface;
class LogDefaultValueProviderInterface;

// The read of one shown sequence's entries: for a stored sequence (its markers) its database id,
// for the others a capture id.
struct EntryLoad
{
    Media::FrameRate rate;
    Qorm::Sequence::SequenceType type;
    int id;
    QString project;
    QString name;
};

// What the reads of the shown sequences gave: the entries (owned until taken), the loads that
// failed and the last failure's words.
struct EntryRead
{
    QList<LogListEntry *> entries;
    QList<EntryLoad> failed;
    QString failure;
    bool refused = false;
    // The service answered with something other than the entries.
    bool otherAnswer = false;
};

bool timecodeIsInFile(const Media::Timecode &timecode, Qorm::ClipPtr clip);
bool timecodeIsInSequence(const Media::Timecode &timecode, Qorm::SequencePtr sequence);

// The state behind the logging table and what relates its entries to the clips of their captures.
class LoggingModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit LoggingModelPrivate(QObject *parent = nullptr);
    ~LoggingModelPrivate() override;

    Qorm::ClipPtr clipForEntry(const LogListEntry *entry) const;
    Qorm::SequencePtr sequenceForEntry(const LogListEntry *entry) const;
    Media::TimecodePeriod timecodePeriod(int captureID) const;
    Media::Timecode nullTimecodeWithFrameRate() const;
    int rowStatus(int row) const;
    bool rowIsDragable(int row) const;
    ClipSpanList decomposeEntry(const LogListEntry *entry) const;

    LogListEntry *createEntry(const QImage &picture, const QString &name, const Media::Timecode &in,
        const Media::Timecode &out, const QString &comment, const QColor &color, int rating,
        const QMap<QString, QVariant> &custom, int id);
    void initializeValues(LogListEntry *entry);
    void updateCustomColumns();
    bool isCustomColumn(const QModelIndex &index) const;
    bool isCustomColumn(int column) const;
    bool itemIsCheckable(const QModelIndex &index) const;
    bool rowIsEditable(int row) const;
    bool isReadOnly() const;
    // Rows found through an index of local and database ids: adding a row and finding one cost
    // no walk over the table.
    int rowOfEntry(int id) const;
    int rowOfDatabaseID(int databaseID) const;
    // Appends a row and indexes it; the caller announces it.
    void appendEntry(LogListEntry *entry);
    // The entry's database ids, given it by the service, are indexed.
    void indexDatabaseIDs(const LogListEntry *entry) const;
    // Announces the new numbers of the rows from this one on.
    void renumberFrom(int row);
    // Takes the entry out of the table, deletes it and queues the stored records of every capture.
    void deleteDatabaseEntry(LogListEntry *entry);
    // Appends the entry without announcing a row; the caller does.
    void addDatabaseEntry(LogListEntry *entry);
    void updateDatabaseEntry(LogListEntry *entry);
    bool databaseEntryExistsLocally(int databaseID, bool custom) const;
    void finalize();
    void resetTimer();
    // Replaces the flush timer (tests); the flush runs on the new one from now.
    void setFlushTimer(std::unique_ptr<FlushTimer> timer);
    void syncFromDataProvider(const QList<Qorm::SequencePtr> &list);
    // Reads the entries of each load with the provider, on the calling thread, until stop says so.
    static EntryRead readEntries(LogDataProviderInterface *provider, const QList<EntryLoad> &loads,
        const std::function<bool()> &stop = std::function<bool()>());

    // The close: waits up to that long in all for the flush on the worker, for one more of what
    // is left and for the journal's writes. A flush still waiting on the service is left to end
    // on its own; its results are dropped, and its entries stay in the journal. Once only; the
    // model's destructor.
    void shutdown(int milliseconds);
    // The journal that keeps unsent entries on disk from the moment they are made until the
    // service's answer is handled; without one (the default) they live in memory only. What
    // earlier runs left in its folder, and the entries of an outbox file of older versions,
    // join the outbox once read (on the journal's thread). Once only.
    void setJournal(const QString &folder, const QString &oldOutboxFile = QString());
    LogJournal *journal() const { return m_journal.get(); }
    // Whether what earlier runs left in the journal has been read and taken.
    bool journalRead() const { return m_journalRead; }
    // What is not stored yet and why (LoggingModel::unsent()).
    LoggingModel::Unsent unsent() const;
    // What could not be read and why (LoggingModel::unread()).
    LoggingModel::Unread unread() const;
    // A walk of journalChanges() soon, once the changes of this turn of the event loop are made.
    void scheduleJournal();
    // Whether a flush is out on the worker.
    bool flushRunning() const { return bool(runningFlush); }
    // The flush workers of all models that still run, those a close left to finish included.
    static int flushThreads();
    // A provider that waits on a server reads the shown sequences' entries on the worker; the
    // table is empty until they come.
    bool isLoading() const { return loading; }

public slots:
    void onEntryAdded(Logging::LogListEntry *entry);
    void onEntryFetched(Logging::LogListEntry *entry);
    void onEntryEdited(Logging::LogListEntry *entry);
    void onEntryDeleted(int databaseID);
    void onRemoteLogEntryAdded(int captureID, int databaseID);
    void onRemoteLogEntryUpdated(int captureID, int databaseID);
    void onRemoteLogEntryDeleted(int captureID, int databaseID);
    void onSequenceValidChanged(bool valid);
    // Keeps what changed in the journal and counts what is unsent; soon after any change the
    // table announces, and after every flush.
    void journalChanges();
    // Sends the collected changes; the flush of the timer. A provider that waits on a server
    // gets copies of the pending entries on the worker; its results come back to the GUI thread,
    // and a tick while they are out sends nothing. A call the service does not answer ends the
    // flush, and the next tick waits longer.
    void onTimeout();

private:
    bool stillToSend(const LogListEntry *entry) const;
    // Deletes an entry that has left the table and the outbox; a running flush skips it, and the
    // journal forgets it.
    void discard(LogListEntry *entry);
    // The loads that failed are read again with the flushes; the window is told when that changes.
    void setUnread(const EntryRead &read);
    // Takes entries read again into the table: a record the table or the outbox holds already
    // (stored by a flush meanwhile, or told by another client) stays as it is here.
    void takeReread(QList<LogListEntry *> read);
    // Takes the entries and deletions earlier runs left.
    void takeRestored(const QList<LogJournal::Kept> &kept, const QList<int> &databaseIDs, const QList<QUuid> &uuids);
    // Announces what is unsent when it changed.
    void announceUnsent();
    // Rows read from the service that hold a record the entry was just found to be.
    void dropStoredCopies(const LogListEntry *local);
    // Records whose create may have reached the service: the next try looks for them first.
    bool mayBeStored(const LogListEntry &entry) const;
    // A changed entry's fields that the flush stored and that did not change meanwhile are no
    // longer pending; the others keep their values and marks.
    static void mergeSent(LogListEntry *local, const FlushItem &item);
    // Takes a finished flush's results into the entries that are still here.
    void applyFlush(FlushJob &job);
    // Waits for the job until the deadline; false (and the job abandoned) when it did not end.
    static bool waitForFlush(FlushJob &job, qint64 deadline);
    void startWorker();
    void setLoading(bool loading);
    // Runs the work with the provider on the worker and hands its result to done on this thread;
    // a result that comes after the shutdown goes to drop, on the worker.
    template<typename Work, typename Done, typename Drop>
    void onWorker(Work &&work, Done &&done, Drop &&drop);
    // Puts entries of the outbox whose capture is shown again back in the table, in place of
    // their stored copies.
    void restoreFromOutbox();
    // Takes the fetched entry's fields that the local one has not changed since the last flush.
    static void mergeRemote(LogListEntry *local, const LogListEntry &fetched);

public:
    LoggingModel *model = nullptr;
    QList<CustomModelField> customColumns;
    bool readOnly = false;
    // A stored sequence's markers are shown as entries, but only log entries are ever sent.
    bool storedSequenceShown = false;
    bool dragReorder = false;
    bool acceptFileDrops = true;
    PreviewInterface *previewInterface = nullptr;
    // Shared with the flushes and reads out on the worker, which may end after the model.
    std::shared_ptr<LogDataProviderInterface> dataProvider;
    LogDefaultValueProviderInterface *defaultValueProvider = nullptr;
    // Database ids of stored records whose deletion is still to be sent.
    QList<int> pendingDeletions;
    // Records deleted while their create may have reached the service: deleted by their UUIDs.
    QList<QUuid> pendingUuidDeletions;
    // Entries that left the table with changes still unsent; later flushes send them. Owned.
    QList<LogListEntry *> outbox;
    int flushInterval = 2000;
    // What the views show a row's picture at (LoggingModel::setPictureSize).
    QSize pictureSize;
    // After a failed flush the next one waits longer, up to maximumBackoff.
    int backoff = 0;
    int maximumBackoff = 60000;
    std::unique_ptr<FlushTimer> flushTimer;
    // An inline flush runs (a provider answering at once may call back into the model).
    bool flushing = false;
    // How long the close waits for the service in all: a service that answers takes what is out
    // (no resend at the next start), and a hung one holds the program's close no longer.
    int shutdownWait = 1000;
    // A flush out longer than this makes the service slow to the window.
    int slowAfter = 5000;

    // Owned: deleted when they leave the table.
    QList<LogListEntry *> entries;
    QList<Qorm::SequencePtr> sequences;

    // Rows from this one on left or moved: their index entries are taken again when next needed.
    void rowsLeftFrom(int row) const;

private:
    // Indexes the rows from that one on (all rows, afresh, from 0).
    void indexFrom(int from) const;
    int indexedRow(const QHash<int, int> &rows, int key, bool (*holds)(const LogListEntry *, int)) const;

    // The rows of local ids and of every database id an entry holds, right for the rows before
    // m_validRows. Appended rows are indexed as they come, rows after a removed one when next
    // asked for; each find is checked against the row, and a table changed from outside (a list
    // set, ids given) is walked once and indexed again.
    // The flush out on the worker, the entries it sends (those still here) and the worker.
    std::shared_ptr<FlushJob> runningFlush;
    QSet<const LogListEntry *> inFlight;
    QThread *flushThread = nullptr;
    QObject *flushContext = nullptr;
    bool shutDown = false;
    std::shared_ptr<WorkerLink> workerLink;

    // The journal and what it holds of each entry: its key and the entry's change count then.
    struct Journalled
    {
        QString key;
        quint64 changes = 0;
    };
    std::unique_ptr<LogJournal> m_journal;
    QHash<const LogListEntry *, Journalled> m_journalled;
    QList<int> m_journalledDeletions;
    QList<QUuid> m_journalledUuidDeletions;
    QTimer m_journalTimer;
    QSet<QUuid> m_mayBeStored;
    bool m_journalRead = false;

    // What the window is told: the count, the last flush's outcome and whether one is slow.
    int m_unsentCount = 0;
    int m_unsentDeletions = 0;
    // Journal files earlier runs left that could not be read, and where they are now.
    int m_setAside = 0;
    QString m_setAsideFolder;
    int m_outcome = 0;
    QString m_failure;
    QString m_notKept;
    bool m_slow = false;
    QTimer m_slowTimer;
    LoggingModel::Unsent m_announced;
    int loadSerial = 0;
    bool loading = false;
    // The shown sequences whose entries could not be read, for the load of that serial.
    QList<EntryLoad> m_unread;
    int m_unreadSerial = 0;
    bool m_unreadRefused = false;
    bool m_unreadOtherAnswer = false;
    QString m_unreadFailure;

    // The table as it stood when a tick's walk last found nothing in it to send or to warn of,
    // and the change count of all entries then: while both stand, a tick need not walk it again.
    QList<LogListEntry *> m_quietEntries;
    quint64 m_quietEpoch = 0;
    bool m_quiet = false;

    mutable QHash<int, int> m_rowsByLocalID;
    mutable QHash<int, int> m_rowsByDatabaseID;
    mutable int m_validRows = 0;
};

} // namespace Logging
