#pragma once

#include "Marker.h"

#include "media/core/Timecode.h"
#include "model/assets/Clip.h"

#include <QColor>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

namespace Qorm {
class Sequence;
}

namespace Markers {

// The markers of one live sequence. On a stored sequence they are read from the metadata
// service, follow the timeline and send their changes once a second; on any other sequence
// they are capture markers kept in memory only. Every id here is a marker's internal id.
class SequenceMarkers : public QObject
{
    Q_OBJECT

public:
    // No sequence: inert.
    SequenceMarkers();
    // Reads the markers before it returns; a valid sequence starts the one-second update.
    explicit SequenceMarkers(QExplicitlySharedDataPointer<Qorm::Sequence> sequence);
    // As above, but with startUpdates false the update runs only when updateNow() is called.
    SequenceMarkers(QExplicitlySharedDataPointer<Qorm::Sequence> sequence, bool startUpdates);
    // Sends what is pending once more, then drops every marker.
    ~SequenceMarkers() override;

    QExplicitlySharedDataPointer<Qorm::Sequence> sequence() const;
    // The markers stay owned here; a pointer is good until its marker leaves the list.
    QList<Marker *> markers();
    QList<Marker *> markers() const;

    // Re-reads all markers and merges them into the list.
    void refresh();
    // Re-reads the markers with that database id.
    void refreshMarker(int databaseEntryId);
    // Drops the markers with that database id from the list without asking the service.
    void removeMarker(int databaseEntryId);
    // A marker at that timeline time; with an id of 0 or more it takes that internal id. The
    // new marker's id, or -1 when it did not stay in the list.
    int addMarker(
        const Media::Timecode &time, QColor color, QString comment, QMap<QString, QVariant> customData, int id);
    // The user's removal: deleted on the service and from the list.
    void deleteMarker(int id);
    // Whether deleteMarker takes the marker out of the list, asked before it is called so that
    // a view hears of a removal only when one happens.
    bool leavesOnDelete(int id) const;
    void setMarkerTime(int id, const Media::Timecode &time);
    void setMarkerComments(int id, const QString &comment);
    void setMarkerColor(int id, const QColor &color);
    // The clip of the sequence whose own timecodes hold the marker's time; null when none.
    Qorm::ClipPtr clipForMarker(int id) const;

    // One run of the periodic update: what the timer does every 1000 ms.
    void updateNow();
    // Whether the periodic update runs by itself.
    bool isUpdating() const;

signals:
    void timesChanged();
    void markerInvalidated(int marker_id);
    void markerAdded(int marker_id);
    void markerRemoved(int marker_id);
    void markerChanged(int marker_id);

private:
    class MarkersImpl;
    MarkersImpl *d = nullptr;
};

} // namespace Markers
