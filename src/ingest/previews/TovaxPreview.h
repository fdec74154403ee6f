#pragma once

#include "ingest/previews/Display.h"
#include "records/ingestserver/PreviewDescription.h"

namespace Ingest {

// Shows the live preview a Tovax server serves on its video and audio ports: the sockets are
// read as they are, with no output module and no handshake. A Tovax preview exists only for a
// capture in progress, so its state is always recording.
class TovaxPreview : public Display
{
    Q_OBJECT

public:
    class TovaxPreviewImpl;

    TovaxPreview(MediaPlayerWidget *widget, QObject *parent);
    ~TovaxPreview() override;

    State state() const override { return Recording; }
    PreviewDescription previewDescription() const;

public slots:
    // An empty description empties it; the one already shown changes nothing.
    virtual void setPreviewDescription(const PreviewDescription &description);

private:
    TovaxPreviewImpl *d;
};

} // namespace Ingest
