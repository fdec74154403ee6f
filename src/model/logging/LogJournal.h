#pragma once

#include "model/logging/LogListEntry.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

namespace Logging {

struct LogJournalState;

// The log entries not stored on the service yet, kept on disk from the moment they are made until
// the service has them, so that a crash, a kill or a power cut loses none of them. Each entry is
// a file of its own (written whole under a temporary name, synced, then renamed into place), so
// the journal holds only what is still to send and a change rewrites one small file. The next
// start puts in place a version that was written but not yet renamed (the program killed, or
// closed while the disk was behind); a file a power cut left half written fails its digest and
// is set aside, and the version before it stays. The files are read and written on a thread of
// the journal's own: the caller hands over copies and never waits on the disk.
//
// A run writes into a folder of its own under the journal's folder, locked while it runs; the
// folders of runs that ended (a close, a crash) are taken over when the journal opens. A run is
// told from one that ended by its lock on an open file, which the kernel drops with the program.
class LogJournal : public QObject
{
    Q_OBJECT

public:
    // An entry kept by an earlier run, under its key.
    struct Kept
    {
        QString key;
        LogListEntry entry;
    };

    explicit LogJournal(const QString &folder, QObject *parent = nullptr);
    // Waits a little for writes still to do, then leaves them to end on their own.
    ~LogJournal() override;

    // Starts the thread, which takes over the folders of ended runs (and the entries of an outbox
    // file of older versions, removed once they are kept) and then hands them over by restored().
    void open(const QString &oldOutboxFile = QString());

    // Keeps the entry under that key (a file name), in place of what the key held.
    void write(const QString &key, const LogListEntry &entry);
    void remove(const QString &key);
    // The deletions of stored records still to send, by database id or by UUID.
    void writeDeletions(const QList<int> &databaseIDs, const QList<QUuid> &uuids);

    // Waits up to that long for what was handed over so far to be on disk; false when some of it
    // is not (the disk refuses it, or is slow).
    bool waitWritten(int milliseconds);
    // Why the last write failed, until one goes through again; empty while everything handed
    // over is kept (or on its way).
    QString failure() const;
    // What is on disk of the entry of that key: the version handed over last, only an earlier
    // one (the last still on its way or refused), or none.
    enum class Held { Latest, Earlier, None };
    Held held(const QString &key) const;
    // Writes that failed are tried again this often, and whenever more is handed over.
    void setRetryInterval(int milliseconds);
    // The folder this run writes into; empty until the thread has made it.
    QString runFolder() const;
    // A failure put in the way of a step ("make" of the run's folder, "lock" the write of the
    // words in its lock, "write" of a file's bytes, "sync" of a file before it takes its place) by
    // the folder's or file's name: an errno, 0 to let it go. Called on the journal's threads, for
    // tests.
    using Fault = std::function<int(const QString &step, const QString &name)>;
    void setFault(const Fault &fault);

    // A new key for an entry: keys sort in the order they were made, so that the next start
    // takes the entries in the order they were typed.
    static QString newKey();

    // The bytes of one entry's file, and the entry they hold; false for bytes that are not such
    // a file (cut short, changed, or of another version).
    static QByteArray entryFile(const LogListEntry &entry);
    static bool readEntryFile(const QByteArray &bytes, LogListEntry *entry);
    static QByteArray deletionsFile(const QList<int> &databaseIDs, const QList<QUuid> &uuids);
    static bool readDeletionsFile(const QByteArray &bytes, QList<int> *databaseIDs, QList<QUuid> *uuids);
    // The entries of an outbox file of older versions, as many as read whole.
    static QList<LogListEntry> readOldOutboxFile(const QByteArray &bytes);
    static QByteArray oldOutboxFile(const QList<LogListEntry> &entries);

signals:
    // The entries and deletions earlier runs left, once, after open().
    void restored(
        const QList<Logging::LogJournal::Kept> &entries, const QList<int> &databaseIDs, const QList<QUuid> &uuids);
    // Files earlier runs left that could not be read, set aside in that folder; before restored().
    void setAside(int count, const QString &folder);
    // A write failed (the reason), or writes go through again (empty).
    void failureChanged(const QString &failure);

private:
    std::shared_ptr<LogJournalState> m_state;
};

} // namespace Logging
