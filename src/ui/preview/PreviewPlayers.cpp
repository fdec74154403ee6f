/*
 * Supplies the stock players a preview works with, each a new object under the parent it is given.
 * The three live makers return a bare ControlInterface and the matching setters do nothing, so
 * live sources need a derived factory put in place through install(), which real() then hands out.
 */
#include "ui/preview/PreviewPlayers.h"

#include "playback/players/AudioPreview.h"
#include "playback/players/ControlInterface.h"
#include "playback/players/HttpFileStreamer.h"
#include "playback/players/LocalFilePlayer.h"
#include "playback/players/SequencePlayer.h"

namespace {

// Borrowed, and returned by real() without a check, so a factory must be uninstalled with
// install(nullptr) before it is destroyed.
PreviewPlayers *installed = nullptr;

} // namespace

PreviewPlayers::~PreviewPlayers() = default;

LocalFilePlayer *PreviewPlayers::makeLocalPlayer(MediaPlayerWidget *widget, QObject *parent)
{
    return new LocalFilePlayer(widget, parent);
}

HttpFileStreamer *PreviewPlayers::makeStreamer(MediaPlayerWidget *widget, QObject *parent)
{
    return new HttpFileStreamer(widget, parent);
}

AudioPreview *PreviewPlayers::makeAudioPreview(QObject *parent)
{
    return new AudioPreview(parent);
}

SequencePlayer *PreviewPlayers::makeSequencePlayer(MediaPlayerWidget *widget, QObject *parent)
{
    return new SequencePlayer(widget, parent);
}

ControlInterface *PreviewPlayers::makeIngestControl(MediaPlayerWidget *widget, QObject *parent)
{
    return new ControlInterface(widget, parent);
}

ControlInterface *PreviewPlayers::makeQormPreview(MediaPlayerWidget *widget, QObject *parent)
{
    return new ControlInterface(widget, parent);
}

ControlInterface *PreviewPlayers::makeTovaxPreview(MediaPlayerWidget *widget, QObject *parent)
{
    return new ControlInterface(widget, parent);
}

void PreviewPlayers::setConfiguration(ControlInterface *, Ingest::CaptureConfiguration *) { }

void PreviewPlayers::setInputModule(ControlInterface *, Ingest::Server *, const QUuid &) { }

void PreviewPlayers::setPreviewDescription(ControlInterface *, const PreviewDescription &) { }

PreviewPlayers *PreviewPlayers::real()
{
    // Created on the first call, even when another factory is installed. A pointer fetched earlier
    // does not follow a later install().
    static PreviewPlayers players;
    return installed ? installed : &players;
}

void PreviewPlayers::install(PreviewPlayers *players)
{
    installed = players;
}
