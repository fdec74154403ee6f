#pragma once

#include "ui/preview/PreviewPlayers.h"

namespace Ingest {

// The preview controller's factory with the live players of this library: the capture
// control, the own servers' previews and the Tovax previews. The start-up installs it.
class LivePreviewPlayers : public PreviewPlayers
{
public:
    ControlInterface *makeIngestControl(MediaPlayerWidget *widget, QObject *parent) override;
    ControlInterface *makeQormPreview(MediaPlayerWidget *widget, QObject *parent) override;
    ControlInterface *makeTovaxPreview(MediaPlayerWidget *widget, QObject *parent) override;

    // A player of another maker is left alone.
    void setConfiguration(ControlInterface *control, CaptureConfiguration *configuration) override;
    void setInputModule(ControlInterface *preview, Server *server, const QUuid &module) override;
    void setPreviewDescription(ControlInterface *preview, const PreviewDescription &description) override;

    static LivePreviewPlayers *instance();
};

} // namespace Ingest
