/*
 * Passes marker and log-entry changes on as Qt signals, so that sender and receivers need not know
 * each other. A caller takes the one object from instance() and calls an emit method, which raises
 * the matching signal with its arguments unchanged; nothing is stored or checked on the way.
 */
#include "MarkerRegister.h"

namespace Markers {

MarkerRegister::MarkerRegister() = default;

MarkerRegister *MarkerRegister::instance()
{
    static MarkerRegister hub;
    return &hub;
}

void MarkerRegister::emitSequenceMarkerAdded(int sequence_id, int sequence_marker_id, bool local)
{
    emit sequenceMarkerAdded(sequence_id, sequence_marker_id, local);
}

void MarkerRegister::emitSequenceMarkerUpdated(int sequence_marker_id, bool local)
{
    emit sequenceMarkerUpdated(sequence_marker_id, local);
}

void MarkerRegister::emitSequenceMarkerDeleted(int sequence_marker_id, bool local)
{
    emit sequenceMarkerDeleted(sequence_marker_id, local);
}

void MarkerRegister::emitClipMarkerAdded(int capture_id, bool local)
{
    // Only the capture id is passed on, so a receiver can't tell from the signal which marker is
    // new.
    emit clipMarkerAdded(capture_id, local);
}

void MarkerRegister::emitClipMarkerUpdated(int capture_marker_id, bool local)
{
    emit clipMarkerUpdated(capture_marker_id, local);
}

void MarkerRegister::emitClipMarkerDeleted(int capture_marker_id, bool local)
{
    emit clipMarkerDeleted(capture_marker_id, local);
}

void MarkerRegister::emitClipLogEntryAdded(int capture_id, int log_id)
{
    emit clipLogEntryAdded(capture_id, log_id);
}

void MarkerRegister::emitClipLogEntryUpdated(int capture_id, int log_id)
{
    emit clipLogEntryUpdated(capture_id, log_id);
}

void MarkerRegister::emitClipLogEntryDeleted(int capture_id, int log_id)
{
    emit clipLogEntryDeleted(capture_id, log_id);
}

} // namespace Markers
