#pragma once

#include "ingest/records/PreviewDescription.h"
#include "playback/players/ControlInterface.h"

namespace Ingest {

// Plays the live preview a Tovax server serves on its video and audio ports. So far its least
// form: it shows nothing (state 0).
class TovaxPreview : public ControlInterface
{
    Q_OBJECT

public:
    TovaxPreview(MediaPlayerWidget *widget, QObject *parent);
    ~TovaxPreview() override;

public slots:
    // An empty description empties it.
    virtual void setPreviewDescription(const PreviewDescription &description);
};

} // namespace Ingest
