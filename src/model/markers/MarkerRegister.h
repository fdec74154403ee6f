#pragma once

#include <QObject>

namespace Markers {

// The process-wide hub of marker and log-entry notifications. local tells whether the change
// was this client's own; receivers ignore those.
class MarkerRegister : public QObject
{
    Q_OBJECT

public:
    // Made on first call, destroyed at process exit.
    static MarkerRegister *instance();

    void emitSequenceMarkerAdded(int sequence_id, int sequence_marker_id, bool local);
    void emitSequenceMarkerUpdated(int sequence_marker_id, bool local);
    void emitSequenceMarkerDeleted(int sequence_marker_id, bool local);
    void emitClipMarkerAdded(int capture_id, bool local);
    void emitClipMarkerUpdated(int capture_marker_id, bool local);
    void emitClipMarkerDeleted(int capture_marker_id, bool local);
    void emitClipLogEntryAdded(int capture_id, int log_id);
    void emitClipLogEntryUpdated(int capture_id, int log_id);
    void emitClipLogEntryDeleted(int capture_id, int log_id);

signals:
    void sequenceMarkerAdded(int sequence_id, int sequence_marker_id, bool local);
    void sequenceMarkerUpdated(int sequence_marker_id, bool local);
    void sequenceMarkerDeleted(int sequence_marker_id, bool local);
    void clipMarkerAdded(int capture_id, bool local);
    void clipMarkerUpdated(int capture_marker_id, bool local);
    void clipMarkerDeleted(int capture_marker_id, bool local);
    void clipLogEntryAdded(int capture_id, int log_id);
    void clipLogEntryUpdated(int capture_id, int log_id);
    void clipLogEntryDeleted(int capture_id, int log_id);

private:
    MarkerRegister();
};

} // namespace Markers
