#include "SequenceMarkers.h"

#include "LibraryLogging.h"
#include "SequenceMarkersImpl.h"

#include "media/core/TimecodePeriod.h"
#include "model/sequences/Sequence.h"
#include "services/metadata/QormAPI.h"
#include "util/core/CheckedConnect.h"

#include <QMap>

namespace Markers {

namespace {

const int UpdateIntervalMs = 1000;
const int HttpNotFound = 404;

// Whether the last request of this thread failed; the facade's calls answer an empty list
// either way.
bool lastRequestFailed()
{
    return QormAPI::client_()->didError();
}

} // namespace

// ---- private part ----

SequenceMarkers::MarkersImpl::MarkersImpl(SequenceMarkers *owner, Qorm::SequencePtr sequence)
    : QObject(owner)
    , owner(owner)
    , sequence(std::move(sequence))
{
}

SequenceMarkers::MarkersImpl::~MarkersImpl()
{
    // Edits of the last second still reach the service.
    periodicUpdate();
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
    bool failed = false;
    markers = syncFromDatabase(&failed);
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
    if (!storedSequence() || sequence->size() == 0)
        return {};
    const QList<Qorm::SequenceMarkerData> records = QormAPI::getSequenceMarkers(sequence->db_id());
    if (records.isEmpty() && lastRequestFailed()) {
        *failed = true;
        return {};
    }
    QMap<int, int> localIds;
    for (const Qorm::SequenceEntry &entry : sequence->entries())
        localIds.insert(entry.databaseEntryID(), entry.id());
    QList<Marker *> read;
    for (const Qorm::SequenceMarkerData &record : records) {
        auto *marker = new Marker(record);
        marker->entryID = localIds.value(record.sequenceEntryID(), 0);
        read.append(marker);
    }
    for (Marker *marker : read)
        timeFromEntry(marker);
    return read;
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

void SequenceMarkers::MarkersImpl::refresh()
{
    bool failed = false;
    QList<Marker *> fresh = syncFromDatabase(&failed);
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
    for (Marker *marker : fresh) {
        const int databaseId = marker->databaseEntryID();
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
            if (!match->metaDataIsEqual(marker)) {
                match->copyMetaDataFrom(marker);
                if (!changed.contains(match))
                    changed.append(match);
            }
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
        if (!found)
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
}

void SequenceMarkers::MarkersImpl::updateMarkerFromDatabase(Marker *marker)
{
    qCDebug(lcLibrary) << "MarkersImpl[" << this << "]::updateMarkerFromDatabase" << marker;
    if (!validSequence()) {
        qCWarning(lcLibrary) << "No marker id - can't update";
        return;
    }
    if (!storedSequence())
        return;
    const Qorm::SequenceMarkerData record = QormAPI::getSequenceMarker(marker->databaseEntryID());
    if (record.databaseEntryID() != marker->databaseEntryID()) {
        // A failed read gives an empty record; the marker keeps its own.
        qCWarning(lcLibrary) << "MarkersImpl[" << this << "]::updateMarkerFromDatabase - reading the marker failed"
                             << marker->databaseEntryID();
        return;
    }
    marker->sequenceMarker = record;
    marker->sequenceMarker.setSequenceID(sequence->db_id());
    attachToEntry(marker);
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
    if (!storedSequence())
        return;
    Qorm::SequenceMarkerData &record = marker->sequenceMarker;
    const Media::Timecode inTime = record.inTime();
    record.setSequenceID(sequence->db_id());
    QormAPI::createSequenceMarker(record);
    // The service's copy carries the time in the entry only.
    record.setInTime(inTime);
    record.clearDirty(Qorm::LogEntryFieldInTime);
}

bool SequenceMarkers::MarkersImpl::deleteOnServer(Marker *marker)
{
    marker->sequenceMarker.setSequenceID(sequence->db_id());
    if (QormAPI::deleteSequenceMarker(marker->sequenceMarker))
        return true;
    // Already gone there.
    return QormAPI::client_()->getHttpStatusCode() == HttpNotFound;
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
        if (userRemoval) {
            // Never stored (or its creation failed): nothing to delete on the service.
            takeOut(marker);
            return;
        }
        qCWarning(lcLibrary) << "No entry id - can't delete";
        return;
    }
    if (storedSequence() && validSequence() && !deleteOnServer(marker)) {
        qCWarning(lcLibrary) << "MarkersImpl[" << this << "]::deleteDatabaseEntry - deleting failed, trying again"
                             << marker->databaseEntryID();
        markers.removeOne(marker);
        pendingDeletions.append(marker);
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

void SequenceMarkers::MarkersImpl::periodicUpdate()
{
    const bool stored = storedSequence() && validSequence();
    if (stored) {
        const QList<Marker *> deletions = pendingDeletions;
        for (Marker *marker : deletions) {
            if (deleteOnServer(marker)) {
                pendingDeletions.removeOne(marker);
                delete marker;
            }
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
        marker->sequenceMarker.setSequenceID(sequence->db_id());
        QormAPI::updateSequenceMarker(marker->sequenceMarker);
    }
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
    refresh();
    emit owner->timesChanged();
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
    QList<Marker *> refreshed;
    const QList<Marker *> snapshot = d->markers;
    for (Marker *marker : snapshot) {
        if (marker->databaseEntryID() != databaseEntryId)
            continue;
        d->updateMarkerFromDatabase(marker);
        if (d->markers.contains(marker))
            refreshed.append(marker);
    }
    if (d->storedSequence()) {
        for (Marker *marker : qAsConst(refreshed))
            d->timeFromEntry(marker);
    }
    for (const Marker *marker : qAsConst(refreshed))
        emit markerChanged(marker->id());
}

void SequenceMarkers::removeMarker(int databaseEntryId)
{
    const QList<Marker *> snapshot = d->markers;
    for (Marker *marker : snapshot) {
        if (marker->databaseEntryID() != databaseEntryId)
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
    marker->setTime(time);
    d->attachToEntry(marker);
}

void SequenceMarkers::setMarkerComments(int id, const QString &comment)
{
    if (Marker *marker = d->markerByID(id))
        marker->setComments(comment);
}

void SequenceMarkers::setMarkerColor(int id, const QColor &color)
{
    if (Marker *marker = d->markerByID(id))
        marker->setColor(color);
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

bool SequenceMarkers::isUpdating() const
{
    return d->updateTimer.isActive();
}

} // namespace Markers
