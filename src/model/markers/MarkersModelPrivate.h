#pragma once

// The private part of MarkersModel, apart for its slots.

#include "MarkersModel.h"
#include "SequenceMarkers.h"

#include "model/customui/CustomUI.h"

#include <QList>
#include <QObject>

namespace Markers {

class MarkersModel::MarkersModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit MarkersModelPrivate(MarkersModel *owner);

    // Set, or the shown sequence is valid and read-only.
    bool isReadOnly() const;
    void updateCustomColumns();

    // The marker shown in that row; null past the rows or when it has just left the list.
    Marker *markerAt(int row) const;
    Marker *markerByID(int id) const;
    bool isBooleanColumn(int column) const;

    // Brings the rows the views know in line with the marker list: removals first, then
    // insertions, each announced when it has happened. The hub hears of every row but the one
    // of quietId (its command tells the hub itself).
    void syncRows(int quietId = -1);
    // A marker about to leave: the rows follow once it has gone.
    void scheduleSync();
    // Tells the views when it changes.
    void setLoading(bool loading);

    MarkersModel *model = nullptr;
    SequenceMarkers *markers = nullptr;
    bool readOnly = false;
    QList<CustomModelField> customColumns;
    // The internal ids of the markers in the rows the views were told of, in row order.
    QList<int> rows;
    bool syncScheduled = false;
    bool loading = false;

public slots:
    void onLocalSequenceMarkerAdded(int sequence_id, int sequence_marker_id, bool local);
    void onLocalClipMarkerAdded(int capture_id, bool local);
    void onLocalSequenceMarkerUpdated(int sequence_marker_id, bool local);
    void onLocalClipMarkerUpdated(int capture_marker_id, bool local);
    void onLocalSequenceMarkerDeleted(int sequence_marker_id, bool local);
    void onLocalClipMarkerDeleted(int capture_marker_id, bool local);
    void onRemoteTimesChanged();
    void onRemoteMarkerChanged(int marker_id);
    void onRemoteMarkerRemovedOrInvalidated(int marker_id);
    void onRemoteMarkerAdded(int marker_id);
    // The first read is in: its markers take their rows after those added meanwhile, announced
    // to no one else (as those of a sequence just shown).
    void onLoaded();
    // Tells the user, through the model's markerConflict.
    void onConflict(const Markers::MarkerConflict &conflict);

private slots:
    void onScheduledSync();

private:
    // The sequence of the markers when it is stored (true) or a capture (false); none gives -1.
    int sequenceKind() const;
    // Logs a notification of the register; whether it came from another client and names a
    // sequence of that kind.
    bool concerns(const char *slot, int id, bool local, int kind) const;
};

} // namespace Markers
