#pragma once

// The private part of SequenceMarkers, apart for its slots.

#include "SequenceMarkers.h"

#include "media/core/TimecodePeriod.h"
#include "model/sequences/Sequence.h"

#include <QHash>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <memory>

namespace Markers {

class SequenceMarkers::MarkersImpl : public QObject
{
    Q_OBJECT

public:
    MarkersImpl(SequenceMarkers *owner, Qorm::SequencePtr sequence);
    ~MarkersImpl() override;

    // Starts the first read and connects; with startUpdates the timer runs.
    void initialSync(bool startUpdates);

    bool validSequence() const { return sequence && sequence->isValid(); }
    bool storedSequence() const { return sequence && sequence->sequenceType() == Qorm::Sequence::SEQUENCE_DATABASE; }
    Marker *markerByID(int id) const;

    // The markers of a sequence that has nothing to ask the service: none (an invalid sequence
    // warns). Never sends a request.
    QList<Marker *> syncFromDatabase(bool *failed);
    // The time from the marker's entry and its time in it.
    void timeFromEntry(Marker *marker);
    // As timeFromEntry, finding the entry again by its database id when the local one is gone.
    // Answers whether the marker has a place.
    bool placeAfterTimelineChange(Marker *marker);
    // Reads the list off the GUI thread and merges it when it is in (with timesAfter, then tells
    // that the times may have changed). Without anything to ask the service, at once.
    void refresh(bool timesAfter = false);
    // Sends the read of the whole list; its answer goes to firstRead() while loading, else to
    // mergeRead().
    void readList(bool timesAfter);
    // The first read is in: its markers go after those added meanwhile, then loaded().
    void firstRead(QList<Marker *> fresh, bool failed);
    // Merges a read of the whole list into it.
    void mergeRead(QList<Marker *> fresh, bool failed);
    // Merges the service's copy of the marker (read off the GUI thread) into it; false when the
    // read failed.
    bool updateMarkerFromDatabase(
        Marker *marker, const Qorm::SequenceMarkerData &read, qint64 remoteAt, QList<MarkerConflict> *conflicts);
    // The markers with that database id take the service's copy, as refreshMarker() tells.
    void markerRead(int databaseEntryId, const Qorm::SequenceMarkerData &read, bool readable);
    // A marker of the service's record, on the live entry of its sequence entry (0 when that is
    // not in the sequence), at the time that gives.
    Marker *markerFromRecord(const Qorm::SequenceMarkerData &record);
    // Takes the service's copy into the list's marker field by field: a field changed here and not
    // yet acknowledged keeps its value and its mark unless the copy holds a change made elsewhere
    // at remoteAt that is later. Whether any value changed; the conflicts met are appended.
    bool merge(Marker *mine, const Marker *theirs, qint64 remoteAt, QList<MarkerConflict> *conflicts);
    // A marker the service no longer holds: false when it goes, true when a change made here is
    // later than the deletion at remoteAt (it stays, to be created again). Either way with
    // changes not yet sent, the conflict is appended.
    bool keepAfterDeletion(Marker *marker, qint64 remoteAt, QList<MarkerConflict> *conflicts);
    // When the change of that marker made elsewhere was first announced, and forgets it; now
    // when none was.
    qint64 takeNotice(int databaseEntryId);
    void reportConflicts(const QList<MarkerConflict> &conflicts);
    // The record went to the service: what it holds now is known there.
    static void acknowledged(Marker *marker);
    void attachToEntry(Marker *marker);
    void addDatabaseEntry(Marker *marker);
    // userRemoval: the user asked, so a marker the service does not hold goes at once.
    void deleteDatabaseEntry(Marker *marker, bool userRemoval);
    void removeInvalidMarker(Marker *marker);
    // Sends the deletion of a marker out of the list (held in pendingDeletions) off the GUI
    // thread; the marker goes once the service has it gone (404 included), else it is tried again
    // on the next update.
    void deleteOnServer(Marker *marker);
    // Sends the marker's marked fields off the GUI thread; its marks go when the service has
    // taken them and nothing changed meanwhile.
    void sendUpdate(Marker *marker);
    void updateAnswered(
        int markerId, const Qorm::SequenceMarkerData &sent, const Qorm::SequenceMarkerData &answer, bool ok);
    void deletionAnswered(int markerId, bool gone);
    void creationAnswered(int markerId, const Qorm::SequenceMarkerData &left, const Media::Timecode &inTime,
        const Qorm::SequenceMarkerData &answer);
    Marker *pendingDeletion(int markerId) const;
    void takeOut(Marker *marker);
    // One run of the periodic update. closing: the list goes, so a marker changed since its
    // update on its way is sent again at once (after that one on the request thread).
    void periodicUpdate(bool closing = false);
    // The list goes while creations are on their way: what their answers would have started
    // follows each on the request thread.
    void handOverCreations();

    SequenceMarkers *owner = nullptr;
    Qorm::SequencePtr sequence;
    QList<Marker *> markers;
    // Removed by the user, not yet deleted on the service: tried again on every update.
    QList<Marker *> pendingDeletions;
    // A creation on its way: the record the marker held when it was sent (its later changes
    // tell from it), and the database id the service gave it, set on the request thread once
    // answered (-1 while not, or when it failed).
    struct Creation
    {
        Qorm::SequenceMarkerData left;
        std::shared_ptr<std::atomic<int>> answeredId;
    };
    // By internal id, the markers whose creation is on its way: not sent again until its answer
    // is in.
    QHash<int, Creation> creating;
    // Database ids whose read is on its way.
    QSet<int> reading;
    // A read of the whole list is on its way; another was asked for meanwhile (and whether it
    // tells of the times).
    bool refreshing = false;
    // The first read has not answered yet.
    bool loading = false;
    // The last read of the list failed, with the network's or the service's words and whether
    // the service answered: the list is read again with each update until it answers.
    bool readFailed = false;
    bool readRefused = false;
    // It answered with something other than the list.
    bool readAnswered = false;
    QString readFailure;
    // Keeps what the last read of the list came to, telling when that changes.
    void setReadOutcome(bool failed, const QString &failure, bool refused, bool answered);
    bool refreshAgain = false;
    bool timesAgain = false;
    // By internal id, the record of each marker whose update is on its way.
    QHash<int, Qorm::SequenceMarkerData> updating;
    QSet<int> deleting;
    QTimer updateTimer;
    SequenceMarkers::Clock clock;
    // Database ids of markers changed elsewhere, by when that was announced, until a read of
    // them has succeeded.
    QHash<int, qint64> notices;

private slots:
    void onUpdateTimeout();
    void onTimeAdded(const Media::TimecodePeriod &period);
    void onTimeRemoved(const Media::TimecodePeriod &period);
    void onTimeMoved(const Media::TimecodePeriod &from, const Media::TimecodePeriod &to);
    void onEntriesChanged();

private:
    void onTimelineChanged();
};

} // namespace Markers
