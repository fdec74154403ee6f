#pragma once

#include "model/sequences/Sequence.h"
#include "records/projects/SequenceData.h"

#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QRecursiveMutex>

#include <atomic>

namespace Qorm {

// The state of a live sequence. The entries and the pending deletions are guarded by the
// entry lock; the record and the other values by the record mutex; the update routine and
// the record setters run one at a time under the update mutex (recursive, so that a slot of
// a signal emitted on the way may set a value again).
class SequenceImpl : public QObject
{
    Q_OBJECT

public:
    SequenceImpl(Sequence *sequence, Sequence::SequenceType type);
    ~SequenceImpl() override;

    // The update routine; its success.
    bool update();

    void emitValidChanged(bool valid);
    void emitNameChanged(const QString &name);
    void emitEntriesChanged();
    void emitReadOnlyChanged(bool readOnly);
    void emitReadFailureChanged();

    // The period the entry at that position covers on the timeline; null outside the list.
    // The caller holds the entry lock.
    Media::TimecodePeriod timeInSequenceLocked(int position) const;
    int positionLocked(int localId) const;
    // Exactly one connection of the clip's valueChanged to onMetaDataChanged.
    void connectClip(const ClipPtr &clip);

    Sequence *const sequence;
    const Sequence::SequenceType type;
    const int localID;
    int logID = -1;
    QList<int> gangedLogIDs;
    std::atomic<bool> needsResync {false};
    std::atomic<bool> removed {false};

    // Under recordMutex.
    mutable QMutex recordMutex;
    SequenceData record;
    QString projectName;
    bool readOnly = false;
    QString owner;
    Sequence::LockStatus lockStatus = Sequence::UNLOCKED;
    // Why the last reload could not read the stored sequence; empty when it did.
    QString readFailure;
    // Whether it changed and is still to be told.
    std::atomic<bool> readFailureNews {false};
    Media::Timecode loggingStart;
    Media::Timecode loggingEnd;
    Media::Timecode trimIn;
    Media::Timecode trimOut;

    // Under entryLock.
    mutable QReadWriteLock entryLock;
    QList<SequenceEntry> entries;
    QSet<int> pendingDeletions;

    // Readers copy the entries, or one entry, under the lock and read the copy after letting
    // go of it. Qt's lists and values tell whether they are still shared with a relaxed load,
    // which orders nothing against such a reader's last read: a change made in place once the
    // count fell to one could race with it. So before a change the list's count is read with
    // acquire, which orders the change after every reader that let go of the list, and a list
    // still held is copied. The caller holds the entry lock for writing.
    void ownEntriesLocked();
    // An entry is changed on a copy that then replaces it: a value it shares with an entry a
    // reader took is copied when changed, never written in place.
    template<typename Change>
    void changeEntryLocked(int position, Change change)
    {
        ownEntriesLocked();
        SequenceEntry changed = entries.at(position);
        change(changed);
        entries[position] = changed;
    }

    QRecursiveMutex updateMutex;

    // The owner with the lock status and read-only state it gives; under recordMutex.
    void setOwnerLocked(const QString &name);

public slots:
    void onMetaDataChanged(Qorm::Field field);

private:
    // Replaces the record, the entries and the owner by the server's; the caller holds the
    // entry lock for writing. False when the service did not give them: what is held stays,
    // and the reload is made again with the next update.
    bool reloadLocked();
    // Deletes the pending entries on the server; those not confirmed stay pending.
    bool deletePendingLocked();
};

// 0 failed, 1 written, 2 nothing to write.
int updateSequenceEntry(SequenceImpl *impl, SequenceEntry &entry, int position);
bool entryRequiresUpdate(SequenceImpl *impl, SequenceEntry &entry, int position);
// Whether the metadata client's last status was 401, 403 or 500: a refusal that a reload
// mends.
bool isLastCallFailedHttpCode();

} // namespace Qorm
