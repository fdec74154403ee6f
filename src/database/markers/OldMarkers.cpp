#include "database/markers/OldMarkers.h"

namespace SQL {

Qorm::OldCaptureMarker OldMarkers::getCaptureMarker(int, bool)
{
    return {};
}

Qorm::OldCaptureMarker OldMarkers::getCaptureMarker(bool, bool, const QList<QVariant> &)
{
    return {};
}

} // namespace SQL
