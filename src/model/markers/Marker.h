#pragma once

#include "media/core/Timecode.h"
#include "records/logentries/Marker.h"
#include "records/projects/SequenceMarkerData.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QVariant>

class QDebug;

namespace Markers {

// One marker of a sequence's list: a sequence-marker record on a stored sequence, or a
// capture-marker record on any other sequence. Only the record of its kind (the active record)
// is read or written; the other stays empty.
class Marker
{
public:
    // Both records empty, capture kind, no internal id, not placed.
    Marker();
    // The time, comment and colour on the record of the kind the flag names.
    Marker(bool isSequenceMarker, const Media::Timecode &time, const QString &comment, const QColor &color);
    explicit Marker(const Qorm::OldCaptureMarker &marker);
    explicit Marker(const Qorm::SequenceMarkerData &marker);

    // -1 when the active record is not stored.
    int databaseEntryID() const;
    bool hasDatabaseEntryID() const { return databaseEntryID() != -1; }

    Media::Timecode time() const;
    // A sequence marker's time is worked out from its anchor (entry and time in it), so a time
    // change alone is never sent: the in time is set without a mark of its own.
    void setTime(const Media::Timecode &time);
    QString comments() const;
    void setComments(const QString &comment);
    QColor color() const;
    void setColor(const QColor &color);
    QMap<QString, QVariant> customData() const;
    // Replaces the map without marks.
    void setCustomData(const QMap<QString, QVariant> &data);
    // Marks the field name.
    void setCustomData(const QString &key, const QVariant &value);

    int id() const { return m_id; }
    void setInternalID(int id) { m_id = id; }
    // The active record has marks.
    bool needsUpdate() const;

    bool metaDataIsEqual(const Marker *other) const;
    // Takes the other's data (not its custom values or ids) and drops every mark.
    void copyMetaDataFrom(const Marker *other);

    Qorm::OldCaptureMarker captureMarker;
    Qorm::SequenceMarkerData sequenceMarker;
    // The sequence marker as the service last had it (read, created or acknowledged): a refresh
    // tells a change made elsewhere from one made here by it.
    Qorm::SequenceMarkerData stored;
    // When each change made here and not yet acknowledged was made, by the clock of the marker
    // list: the comment, the colour and the time by field number (the time as
    // Qorm::LogEntryFieldInTime), custom values by name.
    QMap<int, qint64> editedAt;
    QMap<QString, qint64> customEditedAt;
    // Local id of the live sequence entry the marker sits on; -1 not placed, 0 its entry is not
    // in the sequence (the marker is detached: null time, kept on the server).
    int entryID = -1;
    bool isSequenceMarker = false;

private:
    // Takes the next local marker id.
    int init();

    int m_id = -1;
};

QDebug operator<<(QDebug debug, const Marker *marker);

} // namespace Markers
