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

#include <functional>

namespace Qorm {
class Sequence;
}

namespace Markers {

// A change made here and not yet sent met a change that another client made to the same field
// (or a deletion there); the later of the two was kept.
struct MarkerConflict
{
    int markerId = -1;
    // The marker's time when it happened.
    Media::Timecode time;
    // The field, a Qorm::LogEntryField number (the time as Qorm::LogEntryFieldInTime); 0 when the
    // marker was deleted elsewhere; -1 for the custom value named by customKey.
    int field = 0;
    QString customKey;
    // The change made here was the later one: it stays and is sent. Otherwise the other client's
    // change (or deletion) took its place.
    bool keptHere = false;
};

// The markers of one live sequence. On a stored sequence they are read from the metadata
// service, follow the timeline and send their changes once a second; on any other sequence
// they are capture markers kept in memory only. Every id here is a marker's internal id.
class SequenceMarkers : public QObject
{
    Q_OBJECT

public:
    // No sequence: inert.
    SequenceMarkers();
    // A stored sequence's markers are read off the GUI thread: the list is empty (but for the
    // markers added meanwhile) until loaded(). A valid sequence starts the one-second update.
    explicit SequenceMarkers(QExplicitlySharedDataPointer<Qorm::Sequence> sequence);
    // As above, but with startUpdates false the update runs only when updateNow() is called.
    SequenceMarkers(QExplicitlySharedDataPointer<Qorm::Sequence> sequence, bool startUpdates);
    // Sends what is pending once more, then drops every marker. A marker whose creation is
    // still on its way is dealt with once the service has answered it: its later changes are
    // sent, or its deletion, or its creation once more when that failed.
    ~SequenceMarkers() override;

    QExplicitlySharedDataPointer<Qorm::Sequence> sequence() const;
    // The markers stay owned here; a pointer is good until its marker leaves the list.
    QList<Marker *> markers();
    QList<Marker *> markers() const;

    // Re-reads all markers (off the GUI thread, after this list's own requests) and merges them
    // into the list when they are in. A change made here and not yet sent
    // survives it and is sent afterwards; where the service's copy holds a change made elsewhere
    // to the same field, the later change is kept and conflict() tells of it.
    void refresh();
    // Re-reads the markers with that database id, merging as refresh() does, off the GUI thread:
    // markerChanged() tells when the copy is in. The change elsewhere counts as made when this is
    // called (a read that fails keeps that time).
    void refreshMarker(int databaseEntryId);
    // Drops the markers with that database id from the list without asking the service (they
    // were deleted elsewhere); one with changes not yet sent is reported by conflict().
    void removeMarker(int databaseEntryId);
    // A marker at that timeline time; with an id of 0 or more it takes that internal id. The
    // new marker's id, or -1 when it did not stay in the list. On a stored sequence it is created
    // on the service in the background: its database id comes with the answer.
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
    // Marks the custom value, to be sent with the next update.
    void setMarkerCustomData(int id, const QString &key, const QVariant &value);
    // The clip of the sequence whose own timecodes hold the marker's time; null when none.
    Qorm::ClipPtr clipForMarker(int id) const;

    // One run of the periodic update: what the timer does every 1000 ms. Creations, updates and
    // deletions go to the service off the GUI thread, in the order they were made; their answers
    // come back to this thread.
    void updateNow();
    // Creations, updates, deletions or reads sent whose answers are not in yet.
    bool isSending() const;
    // The first read of the markers is on its way.
    bool isLoading() const;
    // The last read of a stored sequence's list failed, the network's or the service's words on
    // it, and whether the service answered and refused it, or answered with something other than
    // the list. The list shown stays as it was; it is read again with each update until the
    // service gives it.
    bool readFailed() const;
    QString readFailure() const;
    bool readRefused() const;
    bool readAnswered() const;
    // Waits (serving no events) until every request handed over so far, of any list,
    // has been sent and answered; false when that took longer than the time. For the end of the
    // program and for tests.
    static bool waitForRequests(int milliseconds);
    // Whether the periodic update runs by itself.
    bool isUpdating() const;

    // Milliseconds of a steady clock: when changes are made, here and (as far as this list
    // learns of them) elsewhere. Tests give their own.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

signals:
    void timesChanged();
    void markerInvalidated(int marker_id);
    void markerAdded(int marker_id);
    void markerRemoved(int marker_id);
    void markerChanged(int marker_id);
    // The first read is in: the markers read follow those added meanwhile in the list; none is
    // announced one by one. After a failed read the list holds only those added meanwhile.
    void loaded();
    // After the list has taken the merge that met it.
    void conflict(const Markers::MarkerConflict &conflict);
    // What readFailed() and readFailure() say changed.
    void readFailureChanged();

private:
    class MarkersImpl;
    MarkersImpl *d = nullptr;
};

} // namespace Markers

Q_DECLARE_METATYPE(Markers::MarkerConflict)
