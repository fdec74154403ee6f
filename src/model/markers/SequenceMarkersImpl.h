#pragma once

// The private part of SequenceMarkers, apart for its slots.

#include "SequenceMarkers.h"

#include "media/core/TimecodePeriod.h"
#include "model/sequences/Sequence.h"

#include <QTimer>

namespace Markers {

class SequenceMarkers::MarkersImpl : public QObject
{
    Q_OBJECT

public:
    MarkersImpl(SequenceMarkers *owner, Qorm::SequencePtr sequence);
    ~MarkersImpl() override;

    // Reads at construction and connects; with startUpdates the timer runs.
    void initialSync(bool startUpdates);

    bool validSequence() const { return sequence && sequence->isValid(); }
    bool storedSequence() const { return sequence && sequence->sequenceType() == Qorm::Sequence::SEQUENCE_DATABASE; }
    Marker *markerByID(int id) const;

    // The sequence's markers as the service has them; failed tells a request that failed from a
    // sequence without markers.
    QList<Marker *> syncFromDatabase(bool *failed);
    // The time from the marker's entry and its time in it.
    void timeFromEntry(Marker *marker);
    // As timeFromEntry, finding the entry again by its database id when the local one is gone.
    // Answers whether the marker has a place.
    bool placeAfterTimelineChange(Marker *marker);
    void refresh();
    void updateMarkerFromDatabase(Marker *marker);
    void attachToEntry(Marker *marker);
    void addDatabaseEntry(Marker *marker);
    // userRemoval: the user asked, so a marker the service does not hold goes at once.
    void deleteDatabaseEntry(Marker *marker, bool userRemoval);
    void removeInvalidMarker(Marker *marker);
    // Deletes the record on the service; true when it is gone there (404 included).
    bool deleteOnServer(Marker *marker);
    void takeOut(Marker *marker);
    // One run of the periodic update.
    void periodicUpdate();

    SequenceMarkers *owner = nullptr;
    Qorm::SequencePtr sequence;
    QList<Marker *> markers;
    // Removed by the user, not yet deleted on the service: tried again on every update.
    QList<Marker *> pendingDeletions;
    QTimer updateTimer;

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
