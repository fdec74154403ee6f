#include "Marker.h"

#include "MarkerIds.h"

#include <QDebug>

namespace Markers {

Marker::Marker() = default;

Marker::Marker(bool isSequenceMarker, const Media::Timecode &time, const QString &comment, const QColor &color)
    : isSequenceMarker(isSequenceMarker)
{
    if (isSequenceMarker) {
        sequenceMarker.setInTime(time);
        sequenceMarker.setComment(comment);
        sequenceMarker.setColor(color);
    } else {
        captureMarker = Qorm::OldCaptureMarker(time, comment, color);
    }
    init();
}

Marker::Marker(const Qorm::OldCaptureMarker &marker)
    : captureMarker(marker)
{
    init();
}

Marker::Marker(const Qorm::SequenceMarkerData &marker)
    : sequenceMarker(marker)
    , isSequenceMarker(true)
{
    init();
}

int Marker::init()
{
    m_id = nextMarkerLocalID();
    return m_id;
}

int Marker::databaseEntryID() const
{
    return isSequenceMarker ? sequenceMarker.databaseEntryID() : captureMarker.databaseEntryID();
}

Media::Timecode Marker::time() const
{
    return isSequenceMarker ? sequenceMarker.inTime() : captureMarker.time();
}

void Marker::setTime(const Media::Timecode &time)
{
    if (!isSequenceMarker) {
        captureMarker.setTime(time);
        return;
    }
    // The in time shares its field number with the time in the entry: a new anchor that has
    // not been sent yet keeps its mark.
    const bool anchorPending = sequenceMarker.isDirty(Qorm::LogEntryFieldInTime);
    sequenceMarker.setInTime(time);
    if (!anchorPending)
        sequenceMarker.clearDirty(Qorm::LogEntryFieldInTime);
}

QString Marker::comments() const
{
    return isSequenceMarker ? sequenceMarker.comment() : captureMarker.comment();
}

void Marker::setComments(const QString &comment)
{
    if (comment == comments())
        return;
    if (isSequenceMarker)
        sequenceMarker.setComment(comment);
    else
        captureMarker.setComment(comment);
}

QColor Marker::color() const
{
    return isSequenceMarker ? sequenceMarker.color() : captureMarker.color();
}

void Marker::setColor(const QColor &color)
{
    if (color == this->color())
        return;
    if (isSequenceMarker)
        sequenceMarker.setColor(color);
    else
        captureMarker.setColor(color);
}

QMap<QString, QVariant> Marker::customData() const
{
    return isSequenceMarker ? sequenceMarker.customData() : captureMarker.customData();
}

void Marker::setCustomData(const QMap<QString, QVariant> &data)
{
    if (isSequenceMarker)
        sequenceMarker.setCustomData(data);
    else
        captureMarker.setCustomData(data);
}

void Marker::setCustomData(const QString &key, const QVariant &value)
{
    if (isSequenceMarker)
        sequenceMarker.setCustomData(key, value);
    else
        captureMarker.setCustomData(key, value);
}

bool Marker::needsUpdate() const
{
    return isSequenceMarker ? sequenceMarker.isDirty() : captureMarker.isDirty();
}

bool Marker::metaDataIsEqual(const Marker *other) const
{
    if (!other)
        return false;
    if (!isSequenceMarker) {
        const Qorm::OldCaptureMarker &mine = captureMarker;
        const Qorm::OldCaptureMarker &theirs = other->captureMarker;
        return mine.comment() == theirs.comment() && mine.time() == theirs.time() && mine.color() == theirs.color();
    }
    const Qorm::SequenceMarkerData &mine = sequenceMarker;
    const Qorm::SequenceMarkerData &theirs = other->sequenceMarker;
    return mine.comment() == theirs.comment() && mine.name() == theirs.name() && mine.inTime() == theirs.inTime()
        && mine.outTime() == theirs.outTime() && mine.rating() == theirs.rating() && mine.color() == theirs.color()
        && entryID == other->entryID && mine.sequenceID() == theirs.sequenceID()
        && mine.sequenceEntryID() == theirs.sequenceEntryID()
        && mine.timeInSequenceEntry() == theirs.timeInSequenceEntry();
}

void Marker::copyMetaDataFrom(const Marker *other)
{
    if (!other)
        return;
    if (!isSequenceMarker) {
        captureMarker.setComment(other->captureMarker.comment());
        captureMarker.setTime(other->captureMarker.time());
        captureMarker.setColor(other->captureMarker.color());
        captureMarker.clearDirty();
        return;
    }
    const Qorm::SequenceMarkerData &theirs = other->sequenceMarker;
    sequenceMarker.setName(theirs.name(), true);
    sequenceMarker.setComment(theirs.comment());
    sequenceMarker.setRating(theirs.rating());
    sequenceMarker.setInTime(theirs.inTime());
    sequenceMarker.setOutTime(theirs.outTime());
    sequenceMarker.setColor(theirs.color());
    sequenceMarker.setUser(theirs.user());
    sequenceMarker.setSource(theirs.source());
    sequenceMarker.setSourceMetadata(theirs.sourceMetadata());
    entryID = other->entryID;
    sequenceMarker.setSequenceID(theirs.sequenceID());
    sequenceMarker.setSequenceEntryID(theirs.sequenceEntryID());
    sequenceMarker.setTimeInSequenceEntry(theirs.timeInSequenceEntry());
    sequenceMarker.clearDirty();
}

QDebug operator<<(QDebug debug, const Marker *marker)
{
    QDebugStateSaver saver(debug);
    debug.nospace();
    if (!marker)
        return debug << "Markers::Marker(null)";
    return debug << "Markers::Marker(" << marker->id() << ", db " << marker->databaseEntryID() << ", " << marker->time()
                 << ", " << marker->comments() << ")";
}

} // namespace Markers
