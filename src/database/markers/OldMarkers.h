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
};

} // namespace SQL
