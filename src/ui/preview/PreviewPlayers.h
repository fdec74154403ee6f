#pragma once

class AudioPreview;
class HttpFileStreamer;
class LocalFilePlayer;
class MediaPlayerWidget;
class QObject;
class SequencePlayer;

namespace Ingest {
class Control;
class QormPreview;
class TovaxPreview;
} // namespace Ingest

// Makes the players a preview chooses between. The preview asks for each one once, when it first
// needs it, and owns it through the parent it passes. Tests give players of their own.
class PreviewPlayers
{
public:
    virtual ~PreviewPlayers();

    virtual LocalFilePlayer *makeLocalPlayer(MediaPlayerWidget *widget, QObject *parent);
    virtual HttpFileStreamer *makeStreamer(MediaPlayerWidget *widget, QObject *parent);
    virtual AudioPreview *makeAudioPreview(QObject *parent);
    virtual SequencePlayer *makeSequencePlayer(MediaPlayerWidget *widget, QObject *parent);
    virtual Ingest::Control *makeIngestControl(MediaPlayerWidget *widget, QObject *parent);
    virtual Ingest::QormPreview *makeQormPreview(MediaPlayerWidget *widget, QObject *parent);
    virtual Ingest::TovaxPreview *makeTovaxPreview(MediaPlayerWidget *widget, QObject *parent);

    // The playback library's players.
    static PreviewPlayers *real();
};
