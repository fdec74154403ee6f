#pragma once

#include "records/logentries/Marker.h"

#include <QList>
#include <QVariant>

// Capture markers of the asset database (velmorant.markers), with their custom values in the
// custom-field tables. Every statement runs on the calling thread's database connection.
namespace SQL {

class OldMarkers
{
public:
    OldMarkers() = delete;

    // An empty marker for an id that is not a valid database id or that has no row.
    static Qorm::OldCaptureMarker getCaptureMarker(int id, bool custom);
    // The shared reader: byUuid picks the marker_uuid condition over entry_id; values holds the
    // one bound value.
    static Qorm::OldCaptureMarker getCaptureMarker(bool byUuid, bool custom, const QList<QVariant> &values);
    // The marker of one row (entry_id, chain_id, marker_uuid, time, comment, color), without its
    // custom values; the empty marker for a short row.
    static Qorm::OldCaptureMarker captureMarkerFromRow(const QList<QVariant> &row);

    // Inserts a marker that is not stored yet on its capture, with its row of custom values and
    // each custom value it holds, and raises the revisions of the capture's clip assets. The
    // record receives its database id and, when it had none, a UUID; false, with nothing written,
    // for a capture id that is not valid or a marker that has a database id already. A custom
    // value that cannot be written is logged and does not fail the insert.
    static bool createCaptureMarker(Qorm::OldCaptureMarker &marker);
};

} // namespace SQL
