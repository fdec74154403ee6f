#include "ui/preview/PreviewPlayers.h"

#include "ingest/previews/Control.h"
#include "ingest/previews/QormPreview.h"
#include "ingest/previews/TovaxPreview.h"
#include "playback/players/AudioPreview.h"
#include "playback/players/HttpFileStreamer.h"
#include "playback/players/LocalFilePlayer.h"
#include "playback/players/SequencePlayer.h"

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

Ingest::Control *PreviewPlayers::makeIngestControl(MediaPlayerWidget *widget, QObject *parent)
{
    return new Ingest::Control(widget, parent);
}

Ingest::QormPreview *PreviewPlayers::makeQormPreview(MediaPlayerWidget *widget, QObject *parent)
{
    return new Ingest::QormPreview(widget, parent);
}

Ingest::TovaxPreview *PreviewPlayers::makeTovaxPreview(MediaPlayerWidget *widget, QObject *parent)
{
    return new Ingest::TovaxPreview(widget, parent);
}

PreviewPlayers *PreviewPlayers::real()
{
    static PreviewPlayers players;
    return &players;
}
