#include "SequenceMarkers.h"

#include "LibraryLogging.h"
#include "SequenceMarkersImpl.h"

#include "media/core/TimecodePeriod.h"
#include "model/sequences/Sequence.h"
#include "services/metadata/QormAPI.h"
#include "util/core/CheckedConnect.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QMap>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <chrono>
#include <memory>

namespace Markers {

namespace {

using Qorm::SequenceMarkerData;

const int UpdateIntervalMs = 1000;
const int HttpNotFound = 404;

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A field of a sequence marker as a refresh merges it: its mark, whether two records agree in
// it, and how a record takes it from another (without a mark).
struct MergedField
{
    int number;
    bool (*same)(const SequenceMarkerData &, const SequenceMarkerData &);
    void (*take)(SequenceMarkerData &, const SequenceMarkerData &);
};

const MergedField mergedFields[] = {
    {Qorm::LogEntryFieldName,
        [](const SequenceMarkerData &a, const SequenceMarkerData &b) { return a.name() == b.name(); },
        [](SequenceMarkerData &to, const SequenceMarkerData &from) { to.setName(from.name(), false); }},
    {Qorm::LogEntryFieldComment,
        [](const SequenceMarkerData &a, const SequenceMarkerData &b) { return a.comment() == b.comment(); },
        [](SequenceMarkerData &to, const SequenceMarkerData &from) { to.setComment(from.comment()); }},
    {Qorm::LogEntryFieldRating,
        [](const SequenceMarkerData &a, const SequenceMarkerData &b) { return a.rating() == b.rating(); },
        // As stored, whatever its range.
        [](SequenceMarkerData &to, const SequenceMarkerData &from) { to.setSportsRating(from.rating()); }},
    {Qorm::LogEntryFieldOutTime,
        [](const SequenceMarkerData &a, const SequenceMarkerData &b) { return a.outTime() == b.outTime(); },
        [](SequenceMarkerData &to, const SequenceMarkerData &from) { to.setOutTime(from.outTime()); }},
    {Qorm::LogEntryFieldColor,
        [](const SequenceMarkerData &a, const SequenceMarkerData &b) { return a.color() == b.color(); },
        [](SequenceMarkerData &to, const SequenceMarkerData &from) { to.setColor(from.color()); }},
    {Qorm::LogEntryFieldUser,
        [](const SequenceMarkerData &a, const SequenceMarkerData &b) { return a.user() == b.user(); },
        [](SequenceMarkerData &to, const SequenceMarkerData &from) { to.setUser(from.user()); }},
    {Qorm::LogEntryFieldSource,
        [](const SequenceMarkerData &a, const SequenceMarkerData &b) { return a.source() == b.source(); },
        [](SequenceMarkerData &to, const SequenceMarkerData &from) { to.setSource(from.source()); }},
    {Qorm::LogEntryFieldSourceMetadata,
        [](const SequenceMarkerData &a, const SequenceMarkerData &b) {
            return a.sourceMetadata() == b.sourceMetadata();
        },
        [](SequenceMarkerData &to, const SequenceMarkerData &from) { to.setSourceMetadata(from.sourceMetadata()); }},
};

// Where the marker lies: its entry and the time in it, or its time on the sequence itself.
bool sameAnchor(const SequenceMarkerData &a, const SequenceMarkerData &b)
{
    return a.sequenceEntryID() == b.sequenceEntryID() && a.timeInSequenceEntry() == b.timeInSequenceEntry()
        && (a.sequenceEntryID() > 0 || a.inTime() == b.inTime());
}

bool anchorPending(const SequenceMarkerData &record)
{
    return record.isDirty(Qorm::LogEntryFieldInTime) || record.isDirty(Qorm::LogEntryFieldSequenceEntryID);
}

// The in time is worked out from the anchor: set without touching its mark.
void setDerivedInTime(SequenceMarkerData &record, const Media::Timecode &time)
{
    const bool marked = record.isDirty(Qorm::LogEntryFieldInTime);
    record.setInTime(time);
    if (!marked)
        record.clearDirty(Qorm::LogEntryFieldInTime);
}

// The latest change made here that is still to be sent; -1 when there is none.
qint64 latestEdit(const Marker *marker)
{
    if (!marker->needsUpdate())
        return -1;
    qint64 latest = -1;
    for (qint64 at : marker->editedAt)
        latest = qMax(latest, at);
    for (qint64 at : marker->customEditedAt)
        latest = qMax(latest, at);
    return latest;
}

// The requests that change markers on the service, for every list: one thread sends them in the
// order they were handed over, so that an update never overtakes an earlier one of its marker.
QThreadPool *requestThread()
{
    // It goes with the application, which waits for what is still queued.
    static QThreadPool *pool = [] {
        QCoreApplication *app = QCoreApplication::instance();
        auto *made = new QThreadPool(app && app->thread() == QThread::currentThread() ? app : nullptr);
        made->setMaxThreadCount(1);
        return made;
    }();
    return pool;
}

// Whether two records hold the same values and the same marks.
bool sameRecord(const SequenceMarkerData &a, const SequenceMarkerData &b)
{
    return a.dirty() == b.dirty() && a.dirtyCustomFields() == b.dirtyCustomFields() && a.toJSON(0) == b.toJSON(0);
}

struct Answer
{
    bool ok = false;
    SequenceMarkerData record;
};

// Whether the last request of this thread failed; the facade's calls answer an empty list
// either way.
bool lastRequestFailed()
{
    return QormAPI::lastRequestFailed();
}

} // namespace

// ---- private part ----

SequenceMarkers::MarkersImpl::MarkersImpl(SequenceMarkers *owner, Qorm::SequencePtr sequence)
    : QObject(owner)
    , owner(owner)
    , sequence(std::move(sequence))
    , clock(&steadyMilliseconds)
{
    qRegisterMetaType<Markers::MarkerConflict>("Markers::MarkerConflict");
}

SequenceMarkers::MarkersImpl::~MarkersImpl()
{
    // Edits of the last second still reach the service, also those waiting on an answer.
    periodicUpdate(true);
    handOverCreations();
    qDeleteAll(markers);
    markers.clear();
    qDeleteAll(pendingDeletions);
    pendingDeletions.clear();
    updateTimer.stop();
    sequence.reset();
}

void SequenceMarkers::MarkersImpl::initialSync(bool startUpdates)
{
    qCDebug(lcLibrary) << "MarkersImpl[" << this << "]::syncFromDatabase";
    if (validSequence())
        qCDebug(lcLibrary) << "sequence:" << sequence->name();
    else
        qCDebug(lcLibrary) << "sequence: invalid";
    if (!validSequence()) {
        qCWarning(lcLibrary) << "Qorm::Markers::sync - failed to grab log ID";
        return;
    }
    if (storedSequence() && sequence->size() > 0) {
        // Off the GUI thread, after the requests of any list before this one.
        loading = true;
        readList(false);
    } else {
        bool failed = false;
        markers = syncFromDatabase(&failed);
    }
    if (storedSequence()) {
        const QObject *source = sequence.data();
        checked_connect(
            source, "2timeAdded( const Media::TimecodePeriod& )", this, "1onTimeAdded( const Media::TimecodePeriod& )");
        checked_connect(source, "2timeRemoved( const Media::TimecodePeriod& )", this,
            "1onTimeRemoved( const Media::TimecodePeriod& )");
        checked_connect(source, "2timeMoved( const Media::TimecodePeriod&, const Media::TimecodePeriod& )", this,
            "1onTimeMoved( const Media::TimecodePeriod&, const Media::TimecodePeriod& )");
        checked_connect(source, "2entriesChanged()", this, "1onEntriesChanged()");
    }
    updateTimer.setSingleShot(false);
    updateTimer.setInterval(UpdateIntervalMs);
    checked_connect(&updateTimer, "2timeout()", this, "1onUpdateTimeout()");
    if (startUpdates)
        updateTimer.start();
}

Marker *SequenceMarkers::MarkersImpl::markerByID(int id) const
{
    for (Marker *marker : markers) {
        if (marker->id() == id)
            return marker;
    }
    return nullptr;
}

QList<Marker *> SequenceMarkers::MarkersImpl::syncFromDatabase(bool *failed)
{
    *failed = false;
    qCDebug(lcLibrary) << "MarkersImpl[" << this << "]::syncFromDatabase";
    if (!validSequence()) {
        qCDebug(lcLibrary) << "sequence: invalid";
        qCWarning(lcLibrary) << "Qorm::Markers::sync - failed to grab log ID";
        return {};
    }
    qCDebug(lcLibrary) << "sequence:" << sequence->name();
    // A capture's markers live in memory only; a stored sequence without entries has none.
    return {};
}

Marker *SequenceMarkers::MarkersImpl::markerFromRecord(const Qorm::SequenceMarkerData &record)
{
    // A later entry with the same database id takes the place of an earlier one.
    int localId = 0;
    for (const Qorm::SequenceEntry &entry : sequence->entries()) {
        if (entry.databaseEntryID() == record.sequenceEntryID())
            localId = entry.id();
    }
    auto *marker = new Marker(record);
    marker->entryID = localId;
    marker->sequenceMarker.clearDirty();
    timeFromEntry(marker);
    marker->stored = marker->sequenceMarker;
    return marker;
}

bool SequenceMarkers::MarkersImpl::merge(
    Marker *mine, const Marker *theirs, qint64 remoteAt, QList<MarkerConflict> *conflicts)
{
    if (!mine->isSequenceMarker) {
        // Capture markers are never read from the service: the copy is taken whole.
        if (mine->metaDataIsEqual(theirs))
            return false;
        mine->copyMetaDataFrom(theirs);
        return true;
    }
    SequenceMarkerData &record = mine->sequenceMarker;
    const SequenceMarkerData &copy = theirs->sequenceMarker;
    const SequenceMarkerData &stored = mine->stored;
    enum class Outcome { Keep, Take, Agree };
    // One field: pending, changed here; sameAsCopy, the copy holds this marker's value;
    // unchanged, the copy holds what the service had before (nothing changed elsewhere).
    const auto decide
        = [&](bool pending, bool sameAsCopy, bool unchanged, qint64 editedAt, int field, const QString &key) {
              if (sameAsCopy)
                  return pending ? Outcome::Agree : Outcome::Keep;
              if (!pending)
                  return Outcome::Take;
              if (unchanged)
                  return Outcome::Keep;
              // A mark that no edit made (a time worked out after a read) meets no change of the user's.
              if (editedAt < 0)
                  return Outcome::Take;
              MarkerConflict conflict;
              conflict.markerId = mine->id();
              conflict.time = mine->time();
              conflict.field = field;
              conflict.customKey = key;
              conflict.keptHere = editedAt > remoteAt;
              conflicts->append(conflict);
              return conflict.keptHere ? Outcome::Keep : Outcome::Take;
          };

    bool changed = false;
    for (const MergedField &field : mergedFields) {
        const Outcome outcome = decide(record.isDirty(field.number), field.same(record, copy), field.same(copy, stored),
            mine->editedAt.value(field.number, -1), field.number, QString());
        if (outcome == Outcome::Keep)
            continue;
        if (outcome == Outcome::Take) {
            field.take(record, copy);
            changed = true;
        }
        record.clearDirty(field.number);
        mine->editedAt.remove(field.number);
    }

    // The anchor: entry and time in it, with the entry's local id and the timeline time that
    // follow from it.
    const bool anchorAsCopy = sameAnchor(record, copy);
    const Outcome anchor = decide(anchorPending(record), anchorAsCopy, sameAnchor(copy, stored),
        mine->editedAt.value(Qorm::LogEntryFieldInTime, -1), Qorm::LogEntryFieldInTime, QString());
    if (anchor == Outcome::Take) {
        record.setSequenceEntryID(copy.sequenceEntryID());
        record.setTimeInSequenceEntry(copy.timeInSequenceEntry());
    }
    if (anchor != Outcome::Keep) {
        record.clearDirty(Qorm::LogEntryFieldInTime);
        record.clearDirty(Qorm::LogEntryFieldSequenceEntryID);
        mine->editedAt.remove(Qorm::LogEntryFieldInTime);
    }
    if (anchor == Outcome::Take || anchorAsCopy) {
        if (mine->entryID != theirs->entryID || record.inTime() != copy.inTime()) {
            mine->entryID = theirs->entryID;
            setDerivedInTime(record, copy.inTime());
            changed = true;
        }
    }

    // Custom values: a read that does not carry one changes nothing of it.
    const QMap<QString, QVariant> theirValues = copy.customData();
    for (auto value = theirValues.constBegin(); value != theirValues.constEnd(); ++value) {
        const QString &key = value.key();
        const bool unchanged = stored.customData().contains(key) && stored.customData(key) == value.value();
        const Outcome outcome = decide(record.dirtyCustomFields().contains(key),
            record.customData(key) == value.value(), unchanged, mine->customEditedAt.value(key, -1), -1, key);
        if (outcome == Outcome::Keep)
            continue;
        if (outcome == Outcome::Take) {
            QMap<QString, QVariant> values = record.customData();
            values.insert(key, value.value());
            record.setCustomData(values);
            changed = true;
        }
        record.clearDirty(key);
        mine->customEditedAt.remove(key);
    }

    mine->stored = copy;
    return changed;
}

bool SequenceMarkers::MarkersImpl::keepAfterDeletion(Marker *marker, qint64 remoteAt, QList<MarkerConflict> *conflicts)
{
    const qint64 editedAt = marker->isSequenceMarker ? latestEdit(marker) : -1;
    if (editedAt < 0)
        return false;
    MarkerConflict conflict;
    conflict.markerId = marker->id();
    conflict.time = marker->time();
    conflict.keptHere = editedAt > remoteAt;
    conflicts->append(conflict);
    if (!conflict.keptHere)
        return false;
    // Created anew, with all it holds, by the next update.
    marker->sequenceMarker.setDatabaseEntryID(-1);
    marker->sequenceMarker.setUuid(QUuid());
    marker->stored = SequenceMarkerData();
    return true;
}

qint64 SequenceMarkers::MarkersImpl::takeNotice(int databaseEntryId)
{
    const auto notice = notices.constFind(databaseEntryId);
    if (notice == notices.constEnd())
        return clock();
    const qint64 at = notice.value();
    notices.erase(notice);
    return at;
}

void SequenceMarkers::MarkersImpl::reportConflicts(const QList<MarkerConflict> &conflicts)
{
    for (const MarkerConflict &conflict : conflicts) {
        qCInfo(lcLibrary) << "MarkersImpl[" << this << "] conflict: marker" << conflict.markerId << "field"
                          << conflict.field << conflict.customKey
                          << (conflict.keptHere ? "kept here" : "taken from elsewhere");
        emit owner->conflict(conflict);
    }
}

void SequenceMarkers::MarkersImpl::acknowledged(Marker *marker)
{
    marker->stored = marker->sequenceMarker;
    marker->editedAt.clear();
    marker->customEditedAt.clear();
}

void SequenceMarkers::MarkersImpl::timeFromEntry(Marker *marker)
{
    marker->setTime(
        sequence->entryTime(Qorm::SequenceEntry(marker->entryID), marker->sequenceMarker.timeInSequenceEntry()));
}

bool SequenceMarkers::MarkersImpl::placeAfterTimelineChange(Marker *marker)
{
    const Media::Timecode inEntry = marker->sequenceMarker.timeInSequenceEntry();
    Media::Timecode time = sequence->entryTime(Qorm::SequenceEntry(marker->entryID), inEntry);
    if (time.isNull() && marker->sequenceMarker.sequenceEntryID() > 0) {
        // Its entry may be back under another local id (an undone removal).
        const Qorm::SequenceEntry entry = sequence->entryByDatabaseID(marker->sequenceMarker.sequenceEntryID());
        if (entry.id() != -1) {
            time = sequence->entryTime(entry, inEntry);
            if (!time.isNull())
                marker->entryID = entry.id();
        }
    }
    marker->setTime(time);
    return !time.isNull();
}

void SequenceMarkers::MarkersImpl::onTimelineChanged()
{
    const QList<Marker *> snapshot = markers;
    for (Marker *marker : snapshot) {
        qCDebug(lcLibrary) << "old time:" << marker->time().toString(Media::Timecode::FormatColon);
        const bool placed = placeAfterTimelineChange(marker);
        qCDebug(lcLibrary) << "new time:" << marker->time().toString(Media::Timecode::FormatColon);
        if (!placed) {
            // A trim undone a moment later brings the entry back: the marker waits detached,
            // as one read without its entry does, and stays on the service.
            qCDebug(lcLibrary) << "marker became invalid";
            marker->entryID = 0;
        }
    }
    emit owner->timesChanged();
}

void SequenceMarkers::MarkersImpl::refresh(bool timesAfter)
{
    if (!validSequence() || !storedSequence() || sequence->size() == 0) {
        // Nothing to ask the service.
        bool failed = false;
        mergeRead(syncFromDatabase(&failed), failed);
        if (timesAfter)
            emit owner->timesChanged();
        return;
    }
    if (refreshing) {
        // The read on its way may have missed what asked for this one: another follows it.
        refreshAgain = true;
        timesAgain = timesAgain || timesAfter;
        return;
    }
    readList(timesAfter);
}

void SequenceMarkers::MarkersImpl::readList(bool timesAfter)
{
    qCDebug(lcLibrary) << "MarkersImpl[" << this << "]::syncFromDatabase";
    qCDebug(lcLibrary) << "sequence:" << sequence->name();
    refreshing = true;
    struct Read
    {
        QList<SequenceMarkerData> records;
        bool failed = false;
        QString failure;
        bool refused = false;
        bool answered = false;
    };
    auto *watcher = new QFutureWatcher<Read>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, timesAfter] {
        watcher->deleteLater();
        refreshing = false;
        const Read read = watcher->result();
        QList<Marker *> fresh;
        // Placed on the entries the sequence has now.
        if (!read.failed && validSequence()) {
            for (const SequenceMarkerData &record : read.records)
                fresh.append(markerFromRecord(record));
        }
        if (loading)
            firstRead(fresh, read.failed);
        else
            mergeRead(fresh, read.failed);
        setReadOutcome(read.failed, read.failure, read.refused, read.answered);
        if (timesAfter)
            emit owner->timesChanged();
        if (refreshAgain) {
            refreshAgain = false;
            const bool times = timesAgain;
            timesAgain = false;
            refresh(times);
        }
    });
    const int sequenceId = sequence->db_id();
    watcher->setFuture(QtConcurrent::run(requestThread(), [sequenceId] {
        // One attempt: a list that could not be read is read again with the updates.
        const Util::JSONClient::SingleAttempts once;
        Read read;
        read.records = QormAPI::getSequenceMarkers(sequenceId);
        read.failed = read.records.isEmpty() && lastRequestFailed();
        if (read.failed) {
            read.failure = QormAPI::lastFailureText();
            read.refused = QormAPI::lastFailureWasRefusal();
            read.answered = QormAPI::lastFailureWasOtherAnswer();
        }
        return read;
    }));
}

void SequenceMarkers::MarkersImpl::setReadOutcome(bool failed, const QString &failure, bool refused, bool answered)
{
    const QString words = failed ? failure : QString();
    if (failed == readFailed && words == readFailure && refused == readRefused && answered == readAnswered)
        return;
    readFailed = failed;
    readFailure = words;
    readRefused = failed && refused;
    readAnswered = failed && answered;
    emit owner->readFailureChanged();
}

void SequenceMarkers::MarkersImpl::firstRead(QList<Marker *> fresh, bool failed)
{
    loading = false;
    if (failed) {
        qCWarning(lcLibrary) << "MarkersImpl[" << this << "]::syncFromDatabase - reading the markers failed";
    } else {
        // The read is newer than any change announced before it.
        for (const Marker *marker : qAsConst(fresh))
            notices.remove(marker->databaseEntryID());
        // Markers added meanwhile are not on the service yet: none of them is in the read. They
        // keep their places.
        markers += fresh;
    }
    emit owner->loaded();
}

void SequenceMarkers::MarkersImpl::mergeRead(QList<Marker *> fresh, bool failed)
{
    if (failed) {
        // The service did not answer: the list and its unsent edits stay, at their new times.
        qCWarning(lcLibrary) << "MarkersImpl[" << this << "]::refresh - reading the markers failed, keeping them";
        for (Marker *marker : qAsConst(markers)) {
            if (!placeAfterTimelineChange(marker))
                marker->entryID = 0;
        }
        return;
    }
    QList<Marker *> added;
    QList<Marker *> changed;
    QList<Marker *> unused;
    QList<MarkerConflict> conflicts;
    for (Marker *marker : fresh) {
        const int databaseId = marker->databaseEntryID();
        const qint64 remoteAt = takeNotice(databaseId);
        bool deleting = false;
        for (const Marker *pending : qAsConst(pendingDeletions))
            deleting = deleting || pending->databaseEntryID() == databaseId;
        Marker *match = nullptr;
        for (Marker *current : qAsConst(markers)) {
            if (current->databaseEntryID() == databaseId)
                match = current;
        }
        if (deleting) {
            // Removed by the user; its deletion is still to reach the service.
            unused.append(marker);
        } else if (!match) {
            added.append(marker);
        } else {
            if (merge(match, marker, remoteAt, &conflicts) && !changed.contains(match))
                changed.append(match);
            unused.append(marker);
        }
    }
    QList<Marker *> removed;
    const bool keepUnsent = storedSequence() && validSequence();
    for (Marker *current : qAsConst(markers)) {
        // A marker whose creation has not reached the service yet is no removal.
        if (keepUnsent && !current->hasDatabaseEntryID())
            continue;
        bool found = false;
        for (const Marker *marker : qAsConst(fresh))
            found = found || marker->databaseEntryID() == current->databaseEntryID();
        if (found)
            continue;
        if (keepUnsent && keepAfterDeletion(current, takeNotice(current->databaseEntryID()), &conflicts))
            continue;
        removed.append(current);
    }
    for (const Marker *marker : qAsConst(added))
        qCDebug(lcLibrary) << "added:" << marker->databaseEntryID();
    for (const Marker *marker : qAsConst(removed))
        qCDebug(lcLibrary) << "removed:" << marker->databaseEntryID();
    for (const Marker *marker : qAsConst(changed))
        qCDebug(lcLibrary) << "changed:" << marker->databaseEntryID();
    qDeleteAll(unused);
    for (Marker *marker : qAsConst(removed)) {
        emit owner->markerRemoved(marker->id());
        markers.removeOne(marker);
        delete marker;
    }
    for (Marker *marker : qAsConst(added)) {
        markers.append(marker);
        emit owner->markerAdded(marker->id());
    }
    for (const Marker *marker : qAsConst(changed))
        emit owner->markerChanged(marker->id());
    reportConflicts(conflicts);
}

bool SequenceMarkers::MarkersImpl::updateMarkerFromDatabase(
    Marker *marker, const Qorm::SequenceMarkerData &read, qint64 remoteAt, QList<MarkerConflict> *conflicts)
{
    qCDebug(lcLibrary) << "MarkersImpl[" << this << "]::updateMarkerFromDatabase" << marker;
    if (!validSequence()) {
        qCWarning(lcLibrary) << "No marker id - can't update";
        return false;
    }
    if (!storedSequence())
        return false;
    Qorm::SequenceMarkerData record = read;
    if (record.databaseEntryID() != marker->databaseEntryID()) {
        // A failed read gives an empty record; the marker keeps its own.
        qCWarning(lcLibrary) << "MarkersImpl[" << this << "]::updateMarkerFromDatabase - reading the marker failed"
                             << marker->databaseEntryID();
        return false;
    }
    record.setSequenceID(sequence->db_id());
    std::unique_ptr<Marker> copy(markerFromRecord(record));
    merge(marker, copy.get(), remoteAt, conflicts);
    return true;
}

void SequenceMarkers::MarkersImpl::markerRead(int databaseEntryId, const SequenceMarkerData &read, bool readable)
{
    reading.remove(databaseEntryId);
    const qint64 remoteAt = notices.value(databaseEntryId, clock());
    QList<Marker *> refreshed;
    QList<MarkerConflict> conflicts;
    bool taken = false;
    const QList<Marker *> snapshot = markers;
    for (Marker *marker : snapshot) {
        if (marker->databaseEntryID() != databaseEntryId)
            continue;
        taken = (readable && updateMarkerFromDatabase(marker, read, remoteAt, &conflicts)) || taken;
        if (!readable && !validSequence())
            qCWarning(lcLibrary) << "No marker id - can't update";
        if (markers.contains(marker))
            refreshed.append(marker);
    }
    if (taken)
        notices.remove(databaseEntryId);
    if (storedSequence()) {
        for (Marker *marker : qAsConst(refreshed))
            timeFromEntry(marker);
    }
    for (const Marker *marker : qAsConst(refreshed))
        emit owner->markerChanged(marker->id());
    reportConflicts(conflicts);
}

void SequenceMarkers::MarkersImpl::attachToEntry(Marker *marker)
{
    if (!storedSequence())
        return;
    Qorm::SequenceMarkerData &record = marker->sequenceMarker;
    if (marker->time().isNull() && !record.timeInSequenceEntry().isNull()) {
        const Qorm::SequenceEntry entry = sequence->entryByDatabaseID(record.sequenceEntryID());
        // Sent with the next update.
        record.setInTime(sequence->entryTime(entry, record.timeInSequenceEntry()));
        record.markDirty(Qorm::LogEntryFieldInTime);
        // An entry that is not in the sequence leaves the marker detached.
        marker->entryID = entry.id() != -1 ? entry.id() : 0;
        return;
    }
    if (marker->time().isNull())
        return;
    Media::Timecode offset;
    const Qorm::SequenceEntry entry = sequence->findEntryAtTimelineTime(marker->time(), offset);
    if (!entry.isValid()) {
        removeInvalidMarker(marker);
        return;
    }
    qCDebug(lcLibrary) << "matched:" << entry.clip()->clipName({}) << entry.start() << offset;
    if (entry.id() == marker->entryID && entry.databaseEntryID() == record.sequenceEntryID()) {
        record.setTimeInSequenceEntry(offset);
        return;
    }
    marker->entryID = entry.id();
    record.setSequenceID(entry.sequenceID());
    record.setSequenceEntryID(entry.databaseEntryID());
    record.setTimeInSequenceEntry(offset);
}

void SequenceMarkers::MarkersImpl::addDatabaseEntry(Marker *marker)
{
    qCDebug(lcLibrary) << "MarkersImpl[" << this << "]::addDatabaseEntry" << marker;
    if (!validSequence()) {
        qCWarning(lcLibrary) << "No log id - can't insert";
        return;
    }
    if (!storedSequence() || creating.contains(marker->id()))
        return;
    Qorm::SequenceMarkerData &record = marker->sequenceMarker;
    const Media::Timecode inTime = record.inTime();
    record.setSequenceID(sequence->db_id());
    const SequenceMarkerData sent = record;
    // The service's copy carries the time in the entry only: the in time is not sent again.
    record.clearDirty(Qorm::LogEntryFieldInTime);
    const SequenceMarkerData left = record;
    const int markerId = marker->id();
    const auto answeredId = std::make_shared<std::atomic<int>>(-1);
    creating.insert(markerId, Creation {left, answeredId});
    auto *watcher = new QFutureWatcher<Answer>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, markerId, left, inTime] {
        watcher->deleteLater();
        creationAnswered(markerId, left, inTime, watcher->result().record);
    });
    watcher->setFuture(QtConcurrent::run(requestThread(), [sent, answeredId] {
        Answer answer;
        answer.record = sent;
        answer.ok = QormAPI::createSequenceMarker(answer.record);
        answeredId->store(answer.record.databaseEntryID());
        return answer;
    }));
}

void SequenceMarkers::MarkersImpl::handOverCreations()
{
    if (!storedSequence() || !validSequence())
        return;
    const int sequenceId = sequence->db_id();
    for (auto creation = creating.constBegin(); creation != creating.constEnd(); ++creation) {
        const int markerId = creation.key();
        const std::shared_ptr<std::atomic<int>> answeredId = creation.value().answeredId;
        // Each runs after its creation: the request thread keeps the order they were handed over.
        if (const Marker *pending = pendingDeletion(markerId)) {
            SequenceMarkerData record = pending->sequenceMarker;
            record.setSequenceID(sequenceId);
            QtConcurrent::run(requestThread(), [record, answeredId]() mutable {
                const int databaseId = answeredId->load();
                if (databaseId == -1)
                    return; // never stored: nothing to delete
                record.setDatabaseEntryID(databaseId);
                QormAPI::deleteSequenceMarker(record);
            });
            continue;
        }
        const Marker *marker = markerByID(markerId);
        if (!marker)
            continue;
        // What the answer's id would have sent with the next tick: the marks, as they are now.
        const bool changed = !sameRecord(marker->sequenceMarker, creation.value().left);
        SequenceMarkerData record = marker->sequenceMarker;
        record.setSequenceID(sequenceId);
        QtConcurrent::run(requestThread(), [record, answeredId, changed]() mutable {
            const int databaseId = answeredId->load();
            if (databaseId == -1) {
                // Failed: created once more with all it holds, as the next tick would have.
                QormAPI::createSequenceMarker(record);
                return;
            }
            if (!changed)
                return;
            record.setDatabaseEntryID(databaseId);
            QormAPI::updateSequenceMarker(record);
        });
    }
}

Marker *SequenceMarkers::MarkersImpl::pendingDeletion(int markerId) const
{
    for (Marker *pending : pendingDeletions) {
        if (pending->id() == markerId)
            return pending;
    }
    return nullptr;
}

void SequenceMarkers::MarkersImpl::creationAnswered(
    int markerId, const SequenceMarkerData &left, const Media::Timecode &inTime, const SequenceMarkerData &answer)
{
    creating.remove(markerId);
    const bool created = answer.databaseEntryID() != -1;
    Marker *marker = markerByID(markerId);
    if (!marker) {
        // Removed by the user while it was being created: it goes on the service too.
        if (Marker *pending = pendingDeletion(markerId)) {
            if (created) {
                pending->sequenceMarker.setDatabaseEntryID(answer.databaseEntryID());
                deleteOnServer(pending);
            } else {
                pendingDeletions.removeOne(pending);
                delete pending;
            }
        }
        return;
    }
    // A failed creation is tried again on the next tick.
    if (!created)
        return;
    if (!sameRecord(marker->sequenceMarker, left)) {
        // Changed meanwhile: it takes the service's id, and its marks go with the next update.
        marker->sequenceMarker.setDatabaseEntryID(answer.databaseEntryID());
        return;
    }
    marker->sequenceMarker = answer;
    marker->sequenceMarker.setInTime(inTime);
    marker->sequenceMarker.clearDirty(Qorm::LogEntryFieldInTime);
    acknowledged(marker);
}

void SequenceMarkers::MarkersImpl::deleteOnServer(Marker *marker)
{
    if (deleting.contains(marker->id()))
        return;
    marker->sequenceMarker.setSequenceID(sequence->db_id());
    const SequenceMarkerData record = marker->sequenceMarker;
    const int markerId = marker->id();
    deleting.insert(markerId);
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, markerId] {
        watcher->deleteLater();
        deletionAnswered(markerId, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(requestThread(), [record] {
        SequenceMarkerData sent = record;
        if (QormAPI::deleteSequenceMarker(sent))
            return true;
        // Already gone there.
        return QormAPI::client_()->getHttpStatusCode() == HttpNotFound;
    }));
}

void SequenceMarkers::MarkersImpl::deletionAnswered(int markerId, bool gone)
{
    deleting.remove(markerId);
    // Dropped meanwhile when another client's deletion was announced.
    Marker *marker = nullptr;
    for (Marker *pending : qAsConst(pendingDeletions)) {
        if (pending->id() == markerId)
            marker = pending;
    }
    if (!marker)
        return;
    if (!gone) {
        qCWarning(lcLibrary) << "MarkersImpl[" << this << "]::deleteDatabaseEntry - deleting failed, trying again"
                             << marker->databaseEntryID();
        return;
    }
    pendingDeletions.removeOne(marker);
    delete marker;
}

void SequenceMarkers::MarkersImpl::sendUpdate(Marker *marker)
{
    marker->sequenceMarker.setSequenceID(sequence->db_id());
    const SequenceMarkerData sent = marker->sequenceMarker;
    const int markerId = marker->id();
    updating.insert(markerId, sent);
    auto *watcher = new QFutureWatcher<Answer>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, markerId, sent] {
        watcher->deleteLater();
        const Answer answer = watcher->result();
        updateAnswered(markerId, sent, answer.record, answer.ok);
    });
    watcher->setFuture(QtConcurrent::run(requestThread(), [sent] {
        Answer answer;
        answer.record = sent;
        answer.ok = QormAPI::updateSequenceMarker(answer.record);
        return answer;
    }));
}

void SequenceMarkers::MarkersImpl::updateAnswered(
    int markerId, const SequenceMarkerData &sent, const SequenceMarkerData &answer, bool ok)
{
    updating.remove(markerId);
    Marker *marker = markerByID(markerId);
    // A failure keeps the marks: the same update goes again on the next tick. So does one that
    // changed meanwhile, with its new values.
    if (!marker || !ok || !sameRecord(marker->sequenceMarker, sent))
        return;
    marker->sequenceMarker = answer;
    acknowledged(marker);
}

void SequenceMarkers::MarkersImpl::takeOut(Marker *marker)
{
    markers.removeOne(marker);
    delete marker;
}

void SequenceMarkers::MarkersImpl::deleteDatabaseEntry(Marker *marker, bool userRemoval)
{
    qCDebug(lcLibrary) << "MarkersImpl[" << this << "]::deleteDatabaseEntry" << marker;
    if (!marker->hasDatabaseEntryID()) {
        if (userRemoval && creating.contains(marker->id())) {
            // Out of the list at once; its creation's answer sends its deletion.
            markers.removeOne(marker);
            pendingDeletions.append(marker);
            return;
        }
        if (userRemoval) {
            // Never stored (or its creation failed): nothing to delete on the service.
            takeOut(marker);
            return;
        }
        qCWarning(lcLibrary) << "No entry id - can't delete";
        return;
    }
    if (storedSequence() && validSequence()) {
        // Out of the list at once; it goes for good when the service has deleted it.
        markers.removeOne(marker);
        pendingDeletions.append(marker);
        deleteOnServer(marker);
        return;
    }
    takeOut(marker);
}

void SequenceMarkers::MarkersImpl::removeInvalidMarker(Marker *marker)
{
    qCDebug(lcLibrary) << "removeInvalidMarker:"
                       << marker->sequenceMarker.timeInSequenceEntry().toString(Media::Timecode::FormatColon);
    const int id = marker->id();
    emit owner->markerInvalidated(id);
    if (Marker *still = markerByID(id))
        deleteDatabaseEntry(still, false);
}

void SequenceMarkers::MarkersImpl::periodicUpdate(bool closing)
{
    const bool stored = storedSequence() && validSequence();
    if (stored) {
        const QList<Marker *> deletions = pendingDeletions;
        for (Marker *marker : deletions) {
            // One still being created is deleted once its creation has answered.
            if (!creating.contains(marker->id()))
                deleteOnServer(marker);
        }
    }
    const QList<Marker *> snapshot = markers;
    for (Marker *marker : snapshot) {
        if (!markers.contains(marker))
            continue;
        if (stored && !marker->hasDatabaseEntryID()) {
            // Its creation failed before: try again.
            addDatabaseEntry(marker);
            continue;
        }
        if (!marker->needsUpdate())
            continue;
        if (validSequence() && !storedSequence())
            continue; // capture markers are never written
        if (!validSequence() || !marker->hasDatabaseEntryID()) {
            qCWarning(lcLibrary) << "No entry id - can't update";
            continue;
        }
        // The answer of the last update is awaited first; when the list goes, none comes.
        const auto onItsWay = updating.constFind(marker->id());
        if (onItsWay != updating.constEnd() && (!closing || sameRecord(marker->sequenceMarker, onItsWay.value())))
            continue;
        sendUpdate(marker);
    }
    // A list that could not be read is read again after what this update sent.
    if (!closing && readFailed && stored && sequence->size() > 0 && !refreshing)
        readList(false);
}

void SequenceMarkers::MarkersImpl::onUpdateTimeout()
{
    periodicUpdate();
}

void SequenceMarkers::MarkersImpl::onTimeAdded(const Media::TimecodePeriod &)
{
    onTimelineChanged();
}

void SequenceMarkers::MarkersImpl::onTimeRemoved(const Media::TimecodePeriod &)
{
    onTimelineChanged();
}

void SequenceMarkers::MarkersImpl::onTimeMoved(const Media::TimecodePeriod &, const Media::TimecodePeriod &)
{
    onTimelineChanged();
}

void SequenceMarkers::MarkersImpl::onEntriesChanged()
{
    refresh(true);
}

// ---- public part ----

SequenceMarkers::SequenceMarkers()
    : d(new MarkersImpl(this, Qorm::SequencePtr()))
{
}

SequenceMarkers::SequenceMarkers(QExplicitlySharedDataPointer<Qorm::Sequence> sequence)
    : SequenceMarkers(std::move(sequence), true)
{
}

SequenceMarkers::SequenceMarkers(QExplicitlySharedDataPointer<Qorm::Sequence> sequence, bool startUpdates)
    : d(new MarkersImpl(this, std::move(sequence)))
{
    d->initialSync(startUpdates);
}

SequenceMarkers::~SequenceMarkers()
{
    delete d;
    d = nullptr;
}

QExplicitlySharedDataPointer<Qorm::Sequence> SequenceMarkers::sequence() const
{
    return d->sequence;
}

QList<Marker *> SequenceMarkers::markers()
{
    return d->markers;
}

QList<Marker *> SequenceMarkers::markers() const
{
    return d->markers;
}

void SequenceMarkers::refresh()
{
    d->refresh();
}

void SequenceMarkers::refreshMarker(int databaseEntryId)
{
    // The change was made elsewhere by now; a read that fails leaves the notice for the next.
    if (!d->notices.contains(databaseEntryId))
        d->notices.insert(databaseEntryId, d->clock());
    bool held = false;
    for (const Marker *marker : qAsConst(d->markers))
        held = held || marker->databaseEntryID() == databaseEntryId;
    if (!held)
        return;
    if (!d->validSequence() || !d->storedSequence()) {
        // Nothing is read: the markers are reported as they are.
        d->markerRead(databaseEntryId, Qorm::SequenceMarkerData(), false);
        return;
    }
    if (d->reading.contains(databaseEntryId))
        return;
    // Read off the GUI thread, after the changes of this list already on their way.
    d->reading.insert(databaseEntryId);
    auto *watcher = new QFutureWatcher<Qorm::SequenceMarkerData>(d);
    MarkersImpl *impl = d;
    connect(watcher, &QFutureWatcherBase::finished, d, [impl, watcher, databaseEntryId] {
        watcher->deleteLater();
        impl->markerRead(databaseEntryId, watcher->result(), true);
    });
    watcher->setFuture(
        QtConcurrent::run(requestThread(), [databaseEntryId] { return QormAPI::getSequenceMarker(databaseEntryId); }));
}

void SequenceMarkers::removeMarker(int databaseEntryId)
{
    const qint64 remoteAt = d->takeNotice(databaseEntryId);
    const bool stored = d->storedSequence() && d->validSequence();
    QList<MarkerConflict> conflicts;
    const QList<Marker *> snapshot = d->markers;
    for (Marker *marker : snapshot) {
        if (marker->databaseEntryID() != databaseEntryId)
            continue;
        if (stored && d->keepAfterDeletion(marker, remoteAt, &conflicts))
            continue;
        emit markerRemoved(marker->id());
        d->takeOut(marker);
    }
    // Gone on the service already: nothing left to delete there.
    const QList<Marker *> pending = d->pendingDeletions;
    for (Marker *marker : pending) {
        if (marker->databaseEntryID() == databaseEntryId) {
            d->pendingDeletions.removeOne(marker);
            delete marker;
        }
    }
    d->reportConflicts(conflicts);
}

int SequenceMarkers::addMarker(
    const Media::Timecode &time, QColor color, QString comment, QMap<QString, QVariant> customData, int id)
{
    const bool stored = d->storedSequence();
    auto *marker = new Marker(stored, time, comment, color);
    marker->setCustomData(customData);
    if (id >= 0)
        marker->setInternalID(id);
    if (!stored)
        marker->captureMarker.setCaptureID(d->sequence ? d->sequence->logID() : -1);
    const int markerId = marker->id();
    d->markers.append(marker);
    d->attachToEntry(marker);
    Marker *placed = d->markerByID(markerId);
    if (!placed)
        return -1;
    d->addDatabaseEntry(placed);
    return markerId;
}

void SequenceMarkers::deleteMarker(int id)
{
    if (Marker *marker = d->markerByID(id))
        d->deleteDatabaseEntry(marker, true);
}

bool SequenceMarkers::leavesOnDelete(int id) const
{
    // A user's removal always leaves the list: at once, or (when the service cannot be reached)
    // to wait for its deletion outside it.
    return d->markerByID(id) != nullptr;
}

void SequenceMarkers::setMarkerTime(int id, const Media::Timecode &time)
{
    Marker *marker = d->markerByID(id);
    if (!marker || marker->time() == time)
        return;
    marker->editedAt.insert(Qorm::LogEntryFieldInTime, d->clock());
    marker->setTime(time);
    d->attachToEntry(marker);
}

void SequenceMarkers::setMarkerComments(int id, const QString &comment)
{
    Marker *marker = d->markerByID(id);
    if (!marker || marker->comments() == comment)
        return;
    marker->setComments(comment);
    marker->editedAt.insert(Qorm::LogEntryFieldComment, d->clock());
}

void SequenceMarkers::setMarkerColor(int id, const QColor &color)
{
    Marker *marker = d->markerByID(id);
    if (!marker || marker->color() == color)
        return;
    marker->setColor(color);
    marker->editedAt.insert(Qorm::LogEntryFieldColor, d->clock());
}

void SequenceMarkers::setMarkerCustomData(int id, const QString &key, const QVariant &value)
{
    Marker *marker = d->markerByID(id);
    if (!marker)
        return;
    marker->setCustomData(key, value);
    marker->customEditedAt.insert(key, d->clock());
}

Qorm::ClipPtr SequenceMarkers::clipForMarker(int id) const
{
    const Marker *marker = d->markerByID(id);
    if (!d->sequence || !marker)
        return Qorm::ClipPtr();
    for (const Qorm::SequenceEntry &entry : d->sequence->entries()) {
        const Qorm::ClipPtr clip = entry.clip();
        if (!clip || !clip->isValid() || clip->timecodeEnd().isNull() || clip->timecodeStart().isNull())
            continue;
        if (Media::TimecodePeriod(clip->timecodeStart(), clip->timecodeEnd()).contains(marker->time()))
            return clip;
    }
    return Qorm::ClipPtr();
}

void SequenceMarkers::updateNow()
{
    d->periodicUpdate();
}

bool SequenceMarkers::isSending() const
{
    return !d->creating.isEmpty() || !d->updating.isEmpty() || !d->deleting.isEmpty() || !d->reading.isEmpty()
        || d->refreshing;
}

bool SequenceMarkers::isLoading() const
{
    return d->loading;
}

bool SequenceMarkers::readFailed() const
{
    return d->readFailed;
}

QString SequenceMarkers::readFailure() const
{
    return d->readFailure;
}

bool SequenceMarkers::readRefused() const
{
    return d->readRefused;
}

bool SequenceMarkers::readAnswered() const
{
    return d->readAnswered;
}

bool SequenceMarkers::waitForRequests(int milliseconds)
{
    return requestThread()->waitForDone(milliseconds);
}

bool SequenceMarkers::isUpdating() const
{
    return d->updateTimer.isActive();
}

void SequenceMarkers::setClock(Clock clock)
{
    d->clock = clock ? std::move(clock) : Clock(&steadyMilliseconds);
}

} // namespace Markers
