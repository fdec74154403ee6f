#pragma once

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "model/assets/Clip.h"
#include "model/assets/RegisteredSequence.h"
#include "model/sequences/SequenceEntry.h"
#include "util/qorm/Wrapper.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QStringList>

class QDebug;

namespace Qorm {

class SequenceData;
class SequenceImpl;
class Sequence;
using SequencePtr = QExplicitlySharedDataPointer<Sequence>;

// The live object of a sequence: an ordered list of entries, each a piece of a live clip,
// which played back to back form a timeline. It serves the clips of one recording played as
// one (capture), a sequence stored in the asset database that users edit (database), and
// the timeline of live logging (logging).
//
// Every reader of the entries takes the entry lock of the implementation (or copies the list
// under it), and every entry operation finds its entry and changes it under one write lock,
// since a reload on the update thread replaces the whole list. One update runs at a time per
// sequence, and the record setters wait for it. No signal is emitted while a lock is held.
class Sequence : public RegisteredSequence
{
    Q_OBJECT

public:
    enum SequenceType { SEQUENCE_NONE = 0, SEQUENCE_CAPTURE = 1, SEQUENCE_DATABASE = 2, SEQUENCE_LOGGING = 3 };
    enum LockStatus { UNLOCKED = 0, LOCKED_BY_OTHER = 1, LOCKED_BY_ME = 2 };

    // Without implementation: invalid and unregistered.
    Sequence();
    Sequence(QList<ClipPtr> clips, SequenceType type);
    Sequence(QList<int> logIds, SequenceType type);
    // A new stored sequence; its first update creates it on the server.
    Sequence(const QString &name, int projectId);
    Sequence(SequenceType type, int id);
    ~Sequence() override;

    // The registered sequence of that database id, or a new one; a new one is loaded before
    // the call returns when asked for synchronously.
    static SequencePtr getSequence(int id, PopulateMethod method);

    int generate() override;
    void refresh(bool moveToFront) override;
    bool isValid() const override;
    void makeInvalid() override;
    QString debugName() const override;
    QString displayName() const override;
    QImage thumbnail() const override;
    // Read to fit the box as thumbnail() reads it, taking nothing into the record or the entries.
    QImage thumbnailWithin(const QSize &box) const override;
    void setThumbnail(const QImage &image, Database::UpdateOption option) override;
    const AssetData &assetData() const override;
    AssetData &assetData() override;
    int status() const override;
    bool updateItem() override;

    SequenceType sequenceType() const;
    int id() const;
    int db_id() const override;
    int logID() const;
    QList<int> gangedLogIDs() const;
    // A copy of the record, entries left out.
    SequenceData sequenceData() const;

    QString name() const;
    // Unless writeBack is set, the new name is not written to the server.
    void setName(const QString &name, bool writeBack);
    QString thumbnailID() const;
    bool hasAAFData() const;

    QString project() const;
    void setProject(const QString &project);
    int projectID() const;
    void setProjectID(int id);

    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    QString owner() const;
    // Why the stored sequence could not be read at the last try (the network's or the service's
    // words, for people); empty once it was read. The entries shown stay what they were, and the
    // read is made again with the next update.
    QString readFailure() const;
    void setOwner(const QString &owner) override;
    LockStatus lockStatus() const;
    void setLockStatus(LockStatus status);

    Media::Timecode timecodeStart() const;
    Media::Timecode timecodeEnd() const;
    Media::FrameRate frameRate() const;
    // Logging sequences only.
    void setTimecodeStart(const Media::Timecode &start);
    void setTimecodeEnd(const Media::Timecode &end);
    Media::Timecode trimIn() const;
    void setTrimIn(const Media::Timecode &in);
    Media::Timecode trimOut() const;
    void setTrimOut(const Media::Timecode &out);

    int size() const;
    QList<SequenceEntry> entries() const;
    // Copies; an empty entry when there is none.
    SequenceEntry entryAt(int index) const;
    SequenceEntry entryByID(int localId) const;
    SequenceEntry entryByDatabaseID(int databaseId) const;
    int indexOfEntry(const SequenceEntry &entry) const;

    // Both return the new local entry id; -1 appends.
    int insertEntry(ClipPtr clip, const Media::Timecode &start, const Media::Timecode &end, int index);
    int insertEntry(const SequenceEntry &entry, int index);
    bool deleteEntry(SequenceEntry entry);
    bool moveEntry(const SequenceEntry &entry, int index);
    void setEntryName(const SequenceEntry &entry, const QString &name);
    void setEntryStart(const SequenceEntry &entry, const Media::Timecode &start, bool setFrame);
    void setEntryEnd(const SequenceEntry &entry, const Media::Timecode &end, bool setFrame);
    void setEntryComment(const SequenceEntry &entry, const QString &comment);
    void setEntryThumbnail(const SequenceEntry &entry, const QImage &image);

    // The entry under a timeline time; out receives the source time within it.
    SequenceEntry findEntryAtTimelineTime(const Media::Timecode &time, Media::Timecode &out) const;
    // The timeline time of a source time of an entry; null when it is not in the entry.
    Media::Timecode entryTime(const SequenceEntry &entry, const Media::Timecode &source) const;

    // Whether the clip may join the sequence; reason receives why not.
    bool canAddEntry(ClipPtr clip, bool allowMixedContainers, QString &reason) const;
    bool frameRatesMatch(QList<Media::FrameRate> *rates = nullptr) const;
    bool fileTypesAreConsistent(QSet<Qorm::Wrapper> *wrappers = nullptr) const;
    bool allFilesAreOnline(QStringList *offline = nullptr) const;

    bool removeFromDatabase();
    // The stored sequence is read again on the next update.
    void updateAsync() override;

    // Stored deletions not yet confirmed by the server.
    QSet<int> pendingDeletions() const;

protected:
    QMutex &recordMutex() const override;

signals:
    void validChanged(bool valid);
    void entriesChanged();
    void entryAdded(const Qorm::SequenceEntry &entry, int index);
    void entryRemoved(const Qorm::SequenceEntry &entry, int index);
    void entryMoved(const Qorm::SequenceEntry &entry, int from, int to);
    void entryChanged(const Qorm::SequenceEntry &entry);
    void entryInChanged(const Qorm::SequenceEntry &entry, bool setFrame);
    void entryOutChanged(const Qorm::SequenceEntry &entry, bool setFrame);
    void timeAdded(const Media::TimecodePeriod &period);
    void timeRemoved(const Media::TimecodePeriod &period);
    void timeMoved(const Media::TimecodePeriod &from, const Media::TimecodePeriod &to);
    void nameChanged(const QString &name);
    void thumbnailChanged(const QImage &image);
    void readOnlyChanged(bool readOnly);
    // readFailure() changed; emitted on the thread that reads.
    void readFailureChanged();

private:
    friend class SequenceImpl;
    // The implementation of that type (the constructors register the sequence once it is set up).
    void create(SequenceType type);
    // Appends an entry of each clip over its whole period.
    void appendClips(const QList<ClipPtr> &clips);
    // Appends the clips recorded in the capture, each loading in the background.
    void appendCaptureClips(int captureId);

    SequenceImpl *m_impl = nullptr;
};

QDebug operator<<(QDebug debug, const Sequence &sequence);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::SequenceEntry)
