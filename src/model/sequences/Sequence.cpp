/*
 * Presents an ordered list of clip excerpts as one timeline, for sequences stored in the database,
 * built from a capture or following logs. Calls on a sequence check that its implementation is
 * alive, take one of its locks, and read or change the state there, handing out copies. The
 * record, owner, project and lock state sit behind recordMutex, the entry list behind entryLock;
 * setters such as setName() take updateMutex before recordMutex. Signals go out after the locks
 * are released, so that slots can read the sequence again. Entries get a local id when inserted,
 * and edits find them by that id, not by position.
 */
#include "model/sequences/Sequence.h"
#include "LibraryLogging.h"
#include "database/capture/Capture.h"
#include "database/core/DatabaseUtil.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/ThumbnailFetcher.h"
#include "model/sequences/SequenceImpl.h"
#include "records/assets/AssetData.h"
#include "records/users/UserAndGroupData.h"

#include <QDebug>
#include <QReadLocker>
#include <QRegularExpression>
#include <QWriteLocker>

namespace Qorm {

namespace {

// Source of the local ids: fetch_add returns the old value, so the first sequence made gets id 1.
std::atomic<int> lastSequenceID {0};
std::atomic<int> liveImpls {0};

// Frames of an entry on the timeline, end inclusive.
qint64 lengthOf(const SequenceEntry &entry)
{
    // An entry from frame 100 to frame 109 has 109 - 100 + 1 = 10 frames.
    return entry.end().totalFrames() - entry.start().totalFrames() + 1;
}

// Initialised with the program's statics, so both types are registered before a queued signal has
// to copy them by name.
const int metaTypes = [] {
    qRegisterMetaType<Qorm::SequenceEntry>("Qorm::SequenceEntry");
    qRegisterMetaType<Media::TimecodePeriod>("Media::TimecodePeriod");
    return 0;
}();

// The sequence's own picture, and the id of the one it names as stored.
QImage heldPicture(const SequenceImpl &impl, QString *thumbnailId)
{
    QMutexLocker locker(&impl.recordMutex);
    const AssetData &asset = impl.record.assetData();
    *thumbnailId = asset.thumbnailID();
    return asset.thumbnail();
}

// A copy of the first entry, taken under the lock; false when there is none.
bool firstEntry(const SequenceImpl &impl, SequenceEntry *first)
{
    QReadLocker locker(&impl.entryLock);
    if (impl.entries.isEmpty())
        return false;
    *first = impl.entries.constFirst();
    return true;
}

} // namespace

// ---- implementation ----

SequenceImpl::SequenceImpl(Sequence *owner, Sequence::SequenceType kind)
    : sequence(owner)
    , type(kind)
    , localID(lastSequenceID.fetch_add(1) + 1)
{
    // Stands for a sequence without a database row; the constructor that takes a database id
    // replaces it.
    record.setSequenceID(-1);
    qCDebug(lcLibrary) << "SequenceImpl::CTOR@[" << static_cast<void *>(this) << "]" << liveImpls.fetch_add(1) + 1;
}

SequenceImpl::~SequenceImpl()
{
    // fetch_sub returns the count before the subtraction, hence the extra - 1 to log how many are
    // left.
    qCDebug(lcLibrary) << "SequenceImpl::DTOR@[" << static_cast<void *>(this) << "]" << liveImpls.fetch_sub(1) - 1;
}

// The signals belong to the sequence; the implementation raises them through its back pointer.
// Call these emitters without holding the locks, because a directly connected slot may call
// getters that take them.
void SequenceImpl::emitValidChanged(bool valid)
{
    emit sequence->validChanged(valid);
}

void SequenceImpl::emitNameChanged(const QString &name)
{
    emit sequence->nameChanged(name);
}

void SequenceImpl::emitEntriesChanged()
{
    emit sequence->entriesChanged();
}

void SequenceImpl::emitReadFailureChanged()
{
    emit sequence->readFailureChanged();
}

void SequenceImpl::emitReadOnlyChanged(bool readOnly)
{
    emit sequence->readOnlyChanged(readOnly);
}

// Scans for the entry with this local id and gives its index, or -1. The caller holds entryLock,
// and the index is good only until that lock is released.
int SequenceImpl::positionLocked(int localId) const
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).id() == localId)
            return i;
    }
    return -1;
}

// Finds where an entry lies on a timeline that counts from frame 0, by adding up the lengths
// before it; the caller holds entryLock. With entries of 10, 20 and 5 frames, position 1 has 10
// frames before it and covers frames 10 to 10 + 20 - 1 = 29. A position outside the list gives a
// null period, which insertEntry() relies on for an append by -1.
Media::TimecodePeriod SequenceImpl::timeInSequenceLocked(int position) const
{
    if (position < 0 || position >= entries.size())
        return Media::TimecodePeriod();
    if (entries.size() == 1)
        return entries.constFirst().period();
    qint64 before = 0;
    for (int i = 0; i < position; ++i)
        before += lengthOf(entries.at(i));
    // The whole timeline is expressed in the first entry's frame rate, whatever the rates of the
    // others.
    const Media::FrameRate rate = entries.constFirst().start().frameRate();
    return Media::TimecodePeriod(Media::Timecode::fromFrameCount(before, rate),
        Media::Timecode::fromFrameCount(before + lengthOf(entries.at(position)) - 1, rate));
}

void SequenceImpl::connectClip(const ClipPtr &clip)
{
    if (!clip)
        return;
    // Disconnected first because one clip may stand in several entries: Qt would otherwise add a
    // connection for each and call the slot that many times per change.
    clip->disconnectValueChanged(this, SLOT(onMetaDataChanged(Qorm::Field)));
    clip->connectValueChanged(this, SLOT(onMetaDataChanged(Qorm::Field)));
}

// ---- sequence ----

Sequence::Sequence() = default;

// Makes the state behind the sequence. Each constructor that takes arguments calls it first, since
// everything after it writes through m_impl.
void Sequence::create(SequenceType type)
{
    m_impl = new SequenceImpl(this, type);
    m_impl->setParent(this);
}

void Sequence::appendCaptureClips(int captureId)
{
    // All clips are gathered before the first is appended, so the entries follow the order of the
    // capture's ids.
    QList<ClipPtr> clips;
    for (int clipId : SQL::Capture::clipIDsInCapture(captureId))
        clips << Clip::getClip(clipId, Asynchronous);
    appendClips(clips);
}

// Adds each clip at its full length to the end of the list, skipping null ones. Each goes through
// insertEntry() and so gets its own timeAdded and entryAdded signals.
void Sequence::appendClips(const QList<ClipPtr> &clips)
{
    for (const ClipPtr &clip : clips) {
        if (clip)
            insertEntry(clip, clip->timecodeStart(), clip->timecodeEnd(), -1);
    }
}

Sequence::Sequence(QList<ClipPtr> clips, SequenceType type)
{
    create(type);
    // The capture is taken from the first clip alone. When this yields no valid id, isValid()
    // judges by the first entry's clip and logID() searches the entries for a capture.
    if (type == SEQUENCE_CAPTURE && !clips.isEmpty() && clips.first())
        m_impl->logID = clips.first()->capture().captureID();
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addSequence(this);
    appendClips(clips);
}

Sequence::Sequence(QList<int> logIds, SequenceType type)
{
    create(type);
    // One id makes a plain log sequence, while two or more become ganged logs. An empty list
    // leaves both fields as they were, so that a logging sequence is then judged by logID alone.
    if (logIds.size() == 1)
        m_impl->logID = logIds.first();
    else
        m_impl->gangedLogIDs = logIds;
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addSequence(this);
}

Sequence::Sequence(const QString &name, int projectId)
{
    create(SEQUENCE_DATABASE);
    // The name goes straight into the record instead of through setName(): nobody else can hold
    // this object yet, so neither locks nor a change check are needed.
    m_impl->record.setName(name);
    m_impl->record.setProjectID(projectId);
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addSequence(this);
    emit validChanged(true);
}

Sequence::Sequence(SequenceType type, int id)
{
    create(type);
    // A stored sequence only notes its id here and is marked for a resync; its contents come with
    // a later update. A capture sequence, by contrast, gets its clips at the end of this
    // constructor, and a logging one only keeps the log id.
    if (type == SEQUENCE_DATABASE) {
        m_impl->record.setSequenceID(id);
        m_impl->needsResync.store(true);
    } else if (type == SEQUENCE_CAPTURE || type == SEQUENCE_LOGGING) {
        m_impl->logID = id;
    } else {
        // The sequence is still made and registered; only the id is dropped.
        qCWarning(lcLibrary) << "Unsupported sequence type";
    }
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addSequence(this);
    if (type == SEQUENCE_CAPTURE)
        appendCaptureClips(id);
}

// Tears down in a fixed order. Outgoing signals are cut first, so no listener is called with a
// half-destroyed object; then the register forgets the sequence while its implementation still
// exists; the implementation goes last.
Sequence::~Sequence()
{
    disconnect(this, nullptr, nullptr, nullptr);
    if (m_impl)
        disconnect(m_impl, nullptr, nullptr, nullptr);
    if (m_impl) {
        if (AssetRegister *assets = AssetRegister::instance())
            assets->removeSequence(this);
    }
    // Deleted here rather than left to the QObject parent, whose destructor would do it only after
    // the Sequence part, to which the implementation points back, is gone. Deleting a child takes
    // it off the parent's list, so it is not freed twice.
    delete m_impl;
}

// Gives the register's shared object for a database id, making it when there is none. Only a newly
// made one is read at once, and only for Synchronous; an object that already existed is returned
// in its present state. Without a register the caller gets a separate object that is merely marked
// for a resync.
SequencePtr Sequence::getSequence(int id, PopulateMethod method)
{
    AssetRegister *assets = AssetRegister::instance();
    if (!assets)
        return SequencePtr(new Sequence(SEQUENCE_DATABASE, id));
    bool created = false;
    const SequenceMaker make = [](int dbId) { return new Sequence(SEQUENCE_DATABASE, dbId); };
    SequencePtr sequence(static_cast<Sequence *>(assets->getOrCreateSequence(id, created, make).data()));
    if (created && method == Synchronous && sequence->m_impl) {
        // The update runs under updateMutex, the same lock the setters take, so a setter on
        // another thread waits for the read to finish.
        QMutexLocker locker(&sequence->m_impl->updateMutex);
        sequence->m_impl->update();
    }
    return sequence;
}

// A sequence whose implementation is gone or removed from the database behaves as invalid.
#define LIVE_OR(value)                                                                                                 \
    if (!m_impl || m_impl->removed.load())                                                                             \
        return value;

Sequence::SequenceType Sequence::sequenceType() const
{
    // Answers from the type alone, so a sequence removed from the database still tells its kind.
    return m_impl ? m_impl->type : SEQUENCE_NONE;
}

// Judges validity by kind, after the check that the implementation is alive. It may take entryLock
// for reading, so call it before taking that lock for writing, as the methods here do; a thread
// that waits on its own write lock never goes on.
bool Sequence::isValid() const
{
    LIVE_OR(false)
    switch (m_impl->type) {
    case SEQUENCE_CAPTURE: {
        // A valid log id is enough, even with no entries; without one the first entry must have a
        // valid clip.
        if (Database::Util::isValidDatabaseID(m_impl->logID))
            return true;
        QReadLocker locker(&m_impl->entryLock);
        if (m_impl->entries.isEmpty())
            return false;
        const ClipPtr clip = m_impl->entries.constFirst().clip();
        return clip && clip->isValid();
    }
    case SEQUENCE_LOGGING:
        // Ganged logs are valid as they stand; a single log needs a positive id.
        return m_impl->gangedLogIDs.isEmpty() ? m_impl->logID > 0 : true;
    default:
        // For a database sequence being alive is enough: a new one without a row, whose db_id() is
        // -1, is valid too.
        return true;
    }
}

void Sequence::makeInvalid() { }

int Sequence::id() const
{
    // The local id from the process-wide counter, not the database id; the two may hold equal
    // numbers for different sequences.
    return isValid() ? m_impl->localID : -1;
}

int Sequence::db_id() const
{
    if (!isValid())
        return -1;
    QMutexLocker locker(&m_impl->recordMutex);
    return m_impl->record.sequenceID();
}

QList<int> Sequence::gangedLogIDs() const
{
    return isValid() ? m_impl->gangedLogIDs : QList<int>();
}

SequenceData Sequence::sequenceData() const
{
    LIVE_OR(SequenceData())
    QMutexLocker locker(&m_impl->recordMutex);
    return m_impl->record;
}

int Sequence::logID() const
{
    if (!isValid())
        return -1;
    // A logging sequence answers at once and never looks at its entries. For ganged logs the
    // single id says little, hence the warning and gangedLogIDs().
    if (m_impl->type == SEQUENCE_LOGGING) {
        if (!m_impl->gangedLogIDs.isEmpty())
            qCWarning(lcLibrary) << "Sequence::logID - called on ganged log sequence";
        return m_impl->logID;
    }
    if (Database::Util::isValidDatabaseID(m_impl->logID))
        return m_impl->logID;
    // Entries of a stored sequence may come from different captures, so none of them is taken to
    // speak for the whole.
    if (m_impl->type == SEQUENCE_DATABASE)
        return -1;
    // A const list: looping over the returned one would detach it from the live list.
    const QList<SequenceEntry> list = entries();
    // The first entry with a positive capture id decides. The loop works on a copy, so entryLock
    // is not held while the clips are asked.
    for (const SequenceEntry &entry : list) {
        const ClipPtr clip = entry.clip();
        const int captureId = clip ? clip->capture().captureID() : -1;
        if (captureId > 0)
            return captureId;
    }
    return -1;
}

// Gives the stored name or, when that is empty, one derived from the first entry's clip. The inner
// block ends before entryAt() is called, so recordMutex and entryLock are not held together.
QString Sequence::name() const
{
    if (!isValid())
        return QString();
    {
        QMutexLocker locker(&m_impl->recordMutex);
        if (!m_impl->record.name().isEmpty())
            return m_impl->record.name();
    }
    const SequenceEntry first = entryAt(0);
    // An id of -1 marks the default entry that entryAt() returns for an empty list.
    if (first.id() == -1 || !first.clip())
        return QString();
    const QString clipName = first.clip()->clipName();
    // The first group is greedy and so runs to the last hyphen: "Scene-A-003.mov" gives "Scene-A".
    // The digits are optional, so "day-night" gives "day"; a name with no hyphen does not match
    // and is used whole.
    static const QRegularExpression numbered(QStringLiteral("\\A(?:(.*)-[0-9]*\\.?.*)\\z"));
    const QRegularExpressionMatch match = numbered.match(clipName);
    return match.hasMatch() ? match.captured(1) : clipName;
}

QString Sequence::displayName() const
{
    return name();
}

QString Sequence::debugName() const
{
    return QStringLiteral("SEQUENCE ") + name();
}

void Sequence::setName(const QString &name, bool writeBack)
{
    if (!isValid())
        return;
    {
        // updateMutex comes first, then recordMutex, as in every setter here that takes both.
        // Taking them the other way round could deadlock two threads.
        QMutexLocker update(&m_impl->updateMutex);
        QMutexLocker locker(&m_impl->recordMutex);
        // The same name again adds no revision and sends no signal.
        if (m_impl->record.name() == name)
            return;
        m_impl->record.setName(name);
        // Without write-back the field is unmarked, so that a name which came from the database is
        // not taken for a local change.
        if (!writeBack)
            m_impl->record.clearDirty(SequenceFieldName);
    }
    addRevision();
    // Sent after the inner block has released both locks, because a slot may well call name(),
    // which takes recordMutex again.
    emit nameChanged(name);
}

// Looks for a picture in three places: the one held in the record, the one the record names by id,
// and the first entry's. What is fetched on the way is kept, so the next call finds it without a
// fetch.
QImage Sequence::thumbnail() const
{
    if (!isValid())
        return QImage();
    QString thumbnailId;
    const QImage held = heldPicture(*m_impl, &thumbnailId);
    if (!held.isNull())
        return held;
    if (!thumbnailId.isEmpty()) {
        // Fetched with no lock held, so that other threads can use the record meanwhile.
        const QImage image = MediaMetaData::ThumbnailFetcher::fetchHere(thumbnailId);
        if (!image.isNull()) {
            QMutexLocker locker(&m_impl->recordMutex);
            AssetData &asset = m_impl->record.assetData();
            asset.setThumbnail(image);
            // The picture came from the store, so it must not count as a change to be written
            // back.
            asset.clearDirty(AssetThumbnail);
            return image;
        }
    }
    SequenceEntry first;
    if (!firstEntry(*m_impl, &first))
        return QImage();
    // Fetched outside the lock on a copy; a picture the server gave is kept in the list.
    const bool hadPicture = !first.SequenceEntryData::thumbnail().isNull();
    const QImage image = first.thumbnail();
    // True only when the call above filled the copy's own picture; one that was there before needs
    // no copying back.
    if (!hadPicture && !first.SequenceEntryData::thumbnail().isNull()) {
        QWriteLocker locker(&m_impl->entryLock);
        // The list may have changed during the fetch, so the entry is looked up again by id; -1
        // means it has been deleted.
        const int position = m_impl->positionLocked(first.id());
        if (position >= 0) {
            const SequenceEntry &kept = m_impl->entries.at(position);
            // Another thread may have set a picture or a new thumbnail id in the meantime. Theirs
            // wins, and the fetched one is then only returned.
            if (kept.SequenceEntryData::thumbnail().isNull() && kept.thumbnailID() == first.thumbnailID()) {
                m_impl->changeEntryLocked(position, [&](SequenceEntry &changed) {
                    changed.SequenceEntryData::setThumbnail(first.SequenceEntryData::thumbnail());
                    changed.clearDirty(SequenceEntryThumbnail);
                });
            }
        }
    }
    return image;
}

// Works like thumbnail() but asks for pictures that fit the box. A picture already held is
// returned at the size it has, so callers may get one larger than the box. An invalid or empty box
// means no limit.
QImage Sequence::thumbnailWithin(const QSize &box) const
{
    if (!box.isValid() || box.isEmpty())
        return thumbnail();
    if (!isValid())
        return QImage();
    QString thumbnailId;
    const QImage held = heldPicture(*m_impl, &thumbnailId);
    if (!held.isNull())
        return held;
    if (!thumbnailId.isEmpty()) {
        const QImage image = MediaMetaData::ThumbnailFetcher::fetchHere(thumbnailId, box);
        // Not kept in the record, unlike in thumbnail(): that method would later hand out the
        // reduced picture as the full one.
        if (!image.isNull())
            return image;
    }
    SequenceEntry first;
    if (!firstEntry(*m_impl, &first))
        return QImage();
    return first.thumbnailWithin(box);
}

// Gives the first id found in the record, the first entry and that entry's clip, in that order. It
// only reads ids and fetches no picture.
QString Sequence::thumbnailID() const
{
    if (!isValid())
        return QString();
    {
        QMutexLocker locker(&m_impl->recordMutex);
        if (!m_impl->record.assetData().thumbnailID().isEmpty())
            return m_impl->record.assetData().thumbnailID();
    }
    QReadLocker locker(&m_impl->entryLock);
    if (m_impl->entries.isEmpty())
        return QString();
    const SequenceEntry &first = m_impl->entries.constFirst();
    if (!first.thumbnailID().isEmpty())
        return first.thumbnailID();
    return first.clip() ? first.clip()->clipData().assetData().thumbnailID() : QString();
}

void Sequence::setThumbnail(const QImage &image, Database::UpdateOption)
{
    if (!isValid())
        return;
    {
        QMutexLocker update(&m_impl->updateMutex);
        QMutexLocker locker(&m_impl->recordMutex);
        // The picture is not compared with the old one, so each call on a valid sequence adds a
        // revision and sends thumbnailChanged.
        m_impl->record.assetData().setThumbnail(image);
    }
    addRevision();
    emit thumbnailChanged(image);
}

bool Sequence::hasAAFData() const
{
    if (!isValid())
        return false;
    QMutexLocker locker(&m_impl->recordMutex);
    return !m_impl->record.aaf().isEmpty();
}

// The asset part of the sequence's own record, so that the base's comments, custom data and
// thumbnail work on this sequence and under its record lock.
const AssetData &Sequence::assetData() const
{
    return m_impl->record.assetData();
}

AssetData &Sequence::assetData()
{
    return m_impl->record.assetData();
}

QMutex &Sequence::recordMutex() const
{
    // The references from assetData() outlive any lock taken inside a call, so whoever uses them
    // has to hold this mutex for as long as the use lasts.
    return m_impl->recordMutex;
}

QString Sequence::project() const
{
    if (!isValid())
        return QString();
    QMutexLocker locker(&m_impl->recordMutex);
    return m_impl->projectName;
}

void Sequence::setProject(const QString &project)
{
    if (!isValid())
        return;
    QMutexLocker update(&m_impl->updateMutex);
    QMutexLocker locker(&m_impl->recordMutex);
    // The project's name is kept beside the record, whose project id stays as it is;
    // setProjectID() in turn leaves the name alone. Neither sends a signal.
    m_impl->projectName = project;
}

int Sequence::projectID() const
{
    if (!isValid())
        return -1;
    QMutexLocker locker(&m_impl->recordMutex);
    return m_impl->record.projectID();
}

void Sequence::setProjectID(int id)
{
    if (!isValid())
        return;
    QMutexLocker update(&m_impl->updateMutex);
    QMutexLocker locker(&m_impl->recordMutex);
    m_impl->record.setProjectID(id);
}

bool Sequence::isReadOnly() const
{
    if (!isValid())
        return false;
    QMutexLocker locker(&m_impl->recordMutex);
    return m_impl->readOnly;
}

void Sequence::setReadOnly(bool readOnly)
{
    if (!isValid())
        return;
    {
        QMutexLocker update(&m_impl->updateMutex);
        QMutexLocker locker(&m_impl->recordMutex);
        if (m_impl->readOnly == readOnly)
            return;
        m_impl->readOnly = readOnly;
    }
    addRevision();
    emit readOnlyChanged(readOnly);
}

QString Sequence::readFailure() const
{
    // Tests the pointer alone, not isValid(), so that the reason of a failed read can still be had
    // from a sequence that counts as invalid.
    if (!m_impl)
        return QString();
    QMutexLocker locker(&m_impl->recordMutex);
    return m_impl->readFailure;
}

QString Sequence::owner() const
{
    if (!isValid())
        return QString();
    QMutexLocker locker(&m_impl->recordMutex);
    return m_impl->owner;
}

void Sequence::setOwner(const QString &owner)
{
    if (!isValid())
        return;
    bool readOnly = true;
    {
        QMutexLocker update(&m_impl->updateMutex);
        QMutexLocker locker(&m_impl->recordMutex);
        if (m_impl->owner == owner)
            return;
        m_impl->setOwnerLocked(owner);
        // Setting the owner can change the read-only state, so the result is read under the same
        // lock. The signal then carries the state that goes with this owner, and is sent even when
        // it is the same as before.
        readOnly = m_impl->readOnly;
    }
    addRevision();
    emit readOnlyChanged(readOnly);
}

Sequence::LockStatus Sequence::lockStatus() const
{
    if (!isValid())
        return UNLOCKED;
    QMutexLocker locker(&m_impl->recordMutex);
    return m_impl->lockStatus;
}

void Sequence::setLockStatus(LockStatus status)
{
    if (!isValid())
        return;
    QMutexLocker update(&m_impl->updateMutex);
    QMutexLocker locker(&m_impl->recordMutex);
    m_impl->lockStatus = status;
}

Media::FrameRate Sequence::frameRate() const
{
    if (!isValid())
        return Media::FrameRate();
    // A logging sequence takes its rate from the start time set on it, the others from their first
    // entry. With no entries the rate is a default one.
    if (m_impl->type == SEQUENCE_LOGGING) {
        QMutexLocker locker(&m_impl->recordMutex);
        return m_impl->loggingStart.frameRate();
    }
    const QList<SequenceEntry> list = entries();
    return list.isEmpty() ? Media::FrameRate() : list.first().start().frameRate();
}

Media::Timecode Sequence::timecodeStart() const
{
    if (!isValid())
        return Media::Timecode();
    if (m_impl->type == SEQUENCE_LOGGING) {
        QMutexLocker locker(&m_impl->recordMutex);
        return m_impl->loggingStart;
    }
    const QList<SequenceEntry> list = entries();
    if (list.isEmpty())
        return Media::Timecode();
    // A stored sequence has a timeline of its own that starts at frame 0. Other kinds with entries
    // start at the source timecode of the first one.
    if (m_impl->type == SEQUENCE_DATABASE)
        return Media::Timecode::fromFrameCount(0, list.first().start().frameRate());
    return list.first().start();
}

Media::Timecode Sequence::timecodeEnd() const
{
    if (!isValid())
        return Media::Timecode();
    if (m_impl->type == SEQUENCE_LOGGING) {
        QMutexLocker locker(&m_impl->recordMutex);
        return m_impl->loggingEnd;
    }
    const QList<SequenceEntry> list = entries();
    if (list.isEmpty())
        return Media::Timecode();
    const Media::FrameRate rate = list.first().start().frameRate();
    // Counts to one frame past the end and steps back one, as the end is inclusive. Entries of 10
    // and 20 frames end at 0 + 30 - 1 = 29 in a stored sequence; in a capture whose first entry
    // starts at frame 1000 they end at 1029.
    qint64 frames = m_impl->type == SEQUENCE_DATABASE ? 0 : list.first().start().totalFrames();
    for (const SequenceEntry &entry : list)
        frames += lengthOf(entry);
    return Media::Timecode::fromFrameCount(frames - 1, rate);
}

void Sequence::setTimecodeStart(const Media::Timecode &start)
{
    // The other kinds compute start and end from their entries, so a value set here would never be
    // read.
    if (!m_impl || m_impl->type != SEQUENCE_LOGGING) {
        qCWarning(lcLibrary) << "Sequence::setTimecodeStart is only allowed for sequences of type SEQUENCE_LOGGING";
        return;
    }
    QMutexLocker locker(&m_impl->recordMutex);
    m_impl->loggingStart = start;
}

void Sequence::setTimecodeEnd(const Media::Timecode &end)
{
    if (!m_impl || m_impl->type != SEQUENCE_LOGGING) {
        qCWarning(lcLibrary) << "Sequence::setTimecodeEnd is only allowed for sequences of type SEQUENCE_LOGGING";
        return;
    }
    QMutexLocker locker(&m_impl->recordMutex);
    m_impl->loggingEnd = end;
}

Media::Timecode Sequence::trimIn() const
{
    LIVE_OR(Media::Timecode())
    QMutexLocker locker(&m_impl->recordMutex);
    return m_impl->trimIn;
}

void Sequence::setTrimIn(const Media::Timecode &in)
{
    LIVE_OR()
    QMutexLocker locker(&m_impl->recordMutex);
    // Stored as given, with no check against the trim out point or the timeline, and without a
    // signal.
    m_impl->trimIn = in;
}

Media::Timecode Sequence::trimOut() const
{
    LIVE_OR(Media::Timecode())
    QMutexLocker locker(&m_impl->recordMutex);
    return m_impl->trimOut;
}

void Sequence::setTrimOut(const Media::Timecode &out)
{
    LIVE_OR()
    QMutexLocker locker(&m_impl->recordMutex);
    m_impl->trimOut = out;
}

// ---- entries ----

int Sequence::size() const
{
    if (!isValid())
        return 0;
    QReadLocker locker(&m_impl->entryLock);
    return m_impl->entries.size();
}

QList<SequenceEntry> Sequence::entries() const
{
    if (!isValid())
        return QList<SequenceEntry>();
    QReadLocker locker(&m_impl->entryLock);
    // The copy shares its data with the live list until one of them changes, so it is cheap and
    // later edits do not show in it.
    return m_impl->entries;
}

SequenceEntry Sequence::entryAt(int index) const
{
    if (!isValid())
        return SequenceEntry();
    QReadLocker locker(&m_impl->entryLock);
    // An index outside the list gives a default entry, which callers can tell by its id of -1.
    return index >= 0 && index < m_impl->entries.size() ? m_impl->entries.at(index) : SequenceEntry();
}

SequenceEntry Sequence::entryByID(int localId) const
{
    if (!isValid())
        return SequenceEntry();
    QReadLocker locker(&m_impl->entryLock);
    const int position = m_impl->positionLocked(localId);
    return position >= 0 ? m_impl->entries.at(position) : SequenceEntry();
}

SequenceEntry Sequence::entryByDatabaseID(int databaseId) const
{
    if (!isValid())
        return SequenceEntry();
    QReadLocker locker(&m_impl->entryLock);
    for (const SequenceEntry &entry : qAsConst(m_impl->entries)) {
        if (entry.databaseEntryID() == databaseId)
            return entry;
    }
    return SequenceEntry();
}

int Sequence::indexOfEntry(const SequenceEntry &entry) const
{
    if (!isValid())
        return -1;
    QReadLocker locker(&m_impl->entryLock);
    // Compares local ids only, so an outdated copy of an entry still finds its present place.
    return m_impl->positionLocked(entry.id());
}

int Sequence::insertEntry(ClipPtr clip, const Media::Timecode &start, const Media::Timecode &end, int index)
{
    qCDebug(lcLibrary) << "Sequence::addEntry:" << (clip ? clip->clipName() : QString()) << start << end << index;
    return insertEntry(SequenceEntry(clip, start, end), index);
}

// Puts a copy of the entry into the list and returns the copy's new local id, or -1 when the
// sequence is gone. An index of -1, or one at or beyond the end, appends; one below -1 inserts at
// the front.
int Sequence::insertEntry(const SequenceEntry &entry, int index)
{
    // Checked with LIVE_OR rather than isValid(): a capture sequence with neither log id nor
    // entries counts as invalid, yet it has to accept its first entry.
    LIVE_OR(-1)
    m_impl->connectClip(entry.clip());
    SequenceEntry copy = entry;
    // The fresh id replaces the one passed in, so the same entry inserted twice makes two that can
    // be edited apart. Later calls must use the returned id.
    copy.setID(getNewEntryID());
    Media::TimecodePeriod period;
    {
        QWriteLocker locker(&m_impl->entryLock);
        m_impl->ownEntriesLocked();
        if (index == -1 || index >= m_impl->entries.size())
            m_impl->entries.append(copy);
        else
            m_impl->entries.insert(qMax(index, 0), copy);
        // Null for -1 and for an index beyond the list.
        period = m_impl->timeInSequenceLocked(index);
    }
    emit timeAdded(period);
    // The index is sent as it was passed in: after an append by -1 listeners receive -1, not the
    // final position.
    emit entryAdded(copy, index);
    return copy.id();
}

bool Sequence::deleteEntry(SequenceEntry entry)
{
    LIVE_OR(false)
    int position = -1;
    Media::TimecodePeriod period;
    {
        QWriteLocker locker(&m_impl->entryLock);
        position = m_impl->positionLocked(entry.id());
        if (position < 0)
            return false;
        const int databaseId = m_impl->entries.at(position).databaseEntryID();
        // Taken before the removal, since afterwards the position belongs to the next entry or to
        // none.
        period = m_impl->timeInSequenceLocked(position);
        m_impl->ownEntriesLocked();
        m_impl->entries.removeAt(position);
        // An entry with a database row leaves its id behind, so that the row can be deleted later.
        // One that was never stored just disappears.
        if (Database::Util::isValidDatabaseID(databaseId))
            m_impl->pendingDeletions.insert(databaseId);
    }
    emit timeRemoved(period);
    // Carries nothing but the local id; listeners that need more of the entry must have kept it
    // themselves.
    emit entryRemoved(SequenceEntry(entry.id()), position);
    return true;
}

bool Sequence::moveEntry(const SequenceEntry &entry, int index)
{
    LIVE_OR(false)
    int from = -1;
    int to = index;
    {
        QWriteLocker locker(&m_impl->entryLock);
        from = m_impl->positionLocked(entry.id());
        if (from < 0)
            return false;
        // A new index outside the list moves the entry to that end.
        to = qBound(0, index, m_impl->entries.size() - 1);
        m_impl->ownEntriesLocked();
        // The target is the place after the move: in a, b, c, d, moving 1 to 3 gives a, c, d, b.
        // The found entry proves the list is not empty, so the upper bound above is at least 0.
        m_impl->entries.move(from, to);
    }
    // Both periods are null, so listeners learn that times have shifted but not which.
    emit timeMoved(Media::TimecodePeriod(), Media::TimecodePeriod());
    emit entryMoved(SequenceEntry(entry.id()), from, to);
    return true;
}

void Sequence::setEntryName(const SequenceEntry &entry, const QString &name)
{
    LIVE_OR()
    QWriteLocker locker(&m_impl->entryLock);
    const int position = m_impl->positionLocked(entry.id());
    if (position >= 0)
        m_impl->changeEntryLocked(position, [&](SequenceEntry &changed) { changed.setName(name, Database::Deferred); });
}

void Sequence::setEntryComment(const SequenceEntry &entry, const QString &comment)
{
    LIVE_OR()
    SequenceEntry copy;
    {
        QWriteLocker locker(&m_impl->entryLock);
        const int position = m_impl->positionLocked(entry.id());
        // An entry that is gone and a comment that has not changed both end here, without a
        // signal.
        if (position < 0 || m_impl->entries.at(position).comment() == comment)
            return;
        m_impl->changeEntryLocked(
            position, [&](SequenceEntry &changed) { changed.setComment(comment, Database::Deferred); });
        // Copied under the lock and sent after it: a slot that calls entries() would otherwise
        // wait for the write lock held by its own thread.
        copy = m_impl->entries.at(position);
    }
    emit entryChanged(copy);
}

void Sequence::setEntryThumbnail(const SequenceEntry &entry, const QImage &image)
{
    LIVE_OR()
    SequenceEntry copy;
    {
        QWriteLocker locker(&m_impl->entryLock);
        const int position = m_impl->positionLocked(entry.id());
        if (position < 0)
            return;
        // The stored id stays: the picture is uploaded under it by the write-back.
        m_impl->changeEntryLocked(
            position, [&](SequenceEntry &changed) { changed.SequenceEntryData::setThumbnail(image); });
        copy = m_impl->entries.at(position);
    }
    emit entryChanged(copy);
}

void Sequence::setEntryStart(const SequenceEntry &entry, const Media::Timecode &start, bool setFrame)
{
    LIVE_OR()
    SequenceEntry copy;
    Media::TimecodePeriod before;
    Media::TimecodePeriod after;
    {
        QWriteLocker locker(&m_impl->entryLock);
        const int position = m_impl->positionLocked(entry.id());
        if (position < 0)
            return;
        const SequenceEntry &held = m_impl->entries.at(position);
        before = m_impl->timeInSequenceLocked(position);
        const Media::TimecodePeriod clipPeriod = held.clip() ? held.clip()->timecodePeriod() : Media::TimecodePeriod();
        // The new start has to lie within the clip's own period; otherwise the entry stays as it
        // was and a warning is logged.
        if (!clipPeriod.contains(start)) {
            qCWarning(lcLibrary) << "SequenceImpl::setEntryStart: timecode is outside bounds of file:" << start;
            return;
        }
        // The start is then checked against the present end, unless that is null and so sets no
        // limit yet.
        if (!held.end().isNull() && !clipPeriod.compare(start, held.end())) {
            qCWarning(lcLibrary) << "SequenceImpl::setEntryStart: timecode is before entry end:" << start;
            return;
        }
        if (start == held.start())
            return;
        m_impl->changeEntryLocked(
            position, [&](SequenceEntry &changed) { changed.setStart(start, Database::Deferred); });
        // Read from the list again instead of through the reference taken above, which a change to
        // the list can leave pointing at old data.
        copy = m_impl->entries.at(position);
        after = m_impl->timeInSequenceLocked(position);
    }
    if (before.start() < after.start())
        emit timeRemoved(Media::TimecodePeriod(before.start(), after.start()));
    else
        emit timeAdded(Media::TimecodePeriod(after.start(), before.start()));
    emit entryChanged(copy);
    // setFrame has no effect on the entry; it is handed on for the listeners to act on.
    emit entryInChanged(copy, setFrame);
}

void Sequence::setEntryEnd(const SequenceEntry &entry, const Media::Timecode &end, bool setFrame)
{
    LIVE_OR()
    SequenceEntry copy;
    Media::TimecodePeriod before;
    Media::TimecodePeriod after;
    {
        QWriteLocker locker(&m_impl->entryLock);
        const int position = m_impl->positionLocked(entry.id());
        if (position < 0)
            return;
        const SequenceEntry &held = m_impl->entries.at(position);
        before = m_impl->timeInSequenceLocked(position);
        const Media::TimecodePeriod clipPeriod = held.clip() ? held.clip()->timecodePeriod() : Media::TimecodePeriod();
        if (!clipPeriod.contains(end)) {
            qCWarning(lcLibrary) << "SequenceImpl::setEntryEnd: timecode is outside bounds of file:" << end;
            return;
        }
        // Mirrors the check in setEntryStart(): the present start limits the new end, and a null
        // start sets no limit.
        if (!held.start().isNull() && !clipPeriod.compare(held.start(), end)) {
            qCWarning(lcLibrary) << "SequenceImpl::setEntryEnd: timecode is before entry end:" << end;
            return;
        }
        if (end == held.end())
            return;
        m_impl->changeEntryLocked(position, [&](SequenceEntry &changed) { changed.setEnd(end, Database::Deferred); });
        copy = m_impl->entries.at(position);
        after = m_impl->timeInSequenceLocked(position);
    }
    // Tells listeners which stretch of the timeline came or went. For a second entry that lies at
    // 10 to 19 and grows by 5 frames, the period afterwards is 10 to 24, so timeAdded carries 19
    // to 24.
    if (before.end() < after.end())
        emit timeAdded(Media::TimecodePeriod(before.end(), after.end()));
    else
        emit timeRemoved(Media::TimecodePeriod(after.end(), before.end()));
    emit entryChanged(copy);
    emit entryOutChanged(copy, setFrame);
}

// ---- timeline ----

SequenceEntry Sequence::findEntryAtTimelineTime(const Media::Timecode &time, Media::Timecode &out) const
{
    qCDebug(lcLibrary) << "findTimeInSequence:" << time;
    if (!isValid())
        return SequenceEntry();
    const QList<SequenceEntry> list = entries();
    if (list.isEmpty())
        return SequenceEntry();
    const Media::Timecode first = timecodeStart();
    const Media::Timecode last = timecodeEnd();
    const qint64 frames = time.totalFrames();
    // A time off the timeline gives a default entry and leaves out untouched, so test the entry
    // before using out.
    if (frames < first.totalFrames() || frames > last.totalFrames())
        return SequenceEntry();
    // Walks the entries with the timeline frame at which each starts. In a stored sequence with
    // entries 100 to 109 and 50 to 69, frame 15 falls in the second, which starts at 10, and out
    // becomes 15 - 10 + 50 = 55.
    qint64 position = first.totalFrames();
    for (int i = 0; i < list.size(); ++i) {
        const SequenceEntry &entry = list.at(i);
        const qint64 length = lengthOf(entry);
        if (frames >= position && frames < position + length) {
            qCDebug(lcLibrary) << "matched in " << i;
            out = Media::Timecode::fromFrameCount(
                frames - position + entry.start().totalFrames(), entry.start().frameRate());
            return entry;
        }
        position += length;
    }
    return SequenceEntry();
}

// Turns a source timecode of an entry into its time on the timeline, the reverse of
// findEntryAtTimelineTime(). With entries 100 to 109 and 50 to 69 in a stored sequence, source
// frame 55 of the second gives 10 + 55 - 50 = 15. The result is null when the entry is not in the
// list.
Media::Timecode Sequence::entryTime(const SequenceEntry &entry, const Media::Timecode &source) const
{
    if (!isValid())
        return Media::Timecode();
    const QList<SequenceEntry> list = entries();
    if (list.isEmpty())
        return Media::Timecode();
    qint64 position = timecodeStart().totalFrames();
    for (const SequenceEntry &held : list) {
        if (held.id() != entry.id()) {
            position += lengthOf(held);
            continue;
        }
        // Measured against the entry as held in the list, not the copy passed in, whose start and
        // end may be out of date.
        if (source.totalFrames() < held.start().totalFrames() || source.totalFrames() > held.end().totalFrames())
            return Media::Timecode();
        return Media::Timecode::fromFrameCount(
            position + source.totalFrames() - held.start().totalFrames(), held.start().frameRate());
    }
    return Media::Timecode();
}

QSet<int> Sequence::pendingDeletions() const
{
    LIVE_OR(QSet<int>())
    QReadLocker locker(&m_impl->entryLock);
    // The database ids that deleteEntry() collected, as a copy.
    return m_impl->pendingDeletions;
}

QDebug operator<<(QDebug debug, const Sequence &sequence)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Sequence: @" << static_cast<const void *>(&sequence);
    // isValid() and size() may take entryLock, so do not log a sequence while holding that lock
    // for writing.
    if (sequence.isValid())
        debug << ". Entries:" << sequence.size();
    else
        debug << "(INVALID)";
    return debug;
}

} // namespace Qorm
