#pragma once

class AudioPreview;
class ControlInterface;
class HttpFileStreamer;
class LocalFilePlayer;
class MediaPlayerWidget;
class PreviewDescription;
class QObject;
class QUuid;
class SequencePlayer;

namespace Ingest {
class CaptureConfiguration;
class Server;
} // namespace Ingest

// Makes the players a preview chooses between. The preview asks for each one once, when it first
// needs it, and owns it through the parent it passes. Tests give players of their own.
//
// The live players of ingest captures belong to a higher layer, so the preview knows them only
// as controls and hands them what they show through the factory that made them. This factory's
// live players show nothing; the start-up installs the factory of the live previews.
class PreviewPlayers
{
public:
    virtual ~PreviewPlayers();

    virtual LocalFilePlayer *makeLocalPlayer(MediaPlayerWidget *widget, QObject *parent);
    virtual HttpFileStreamer *makeStreamer(MediaPlayerWidget *widget, QObject *parent);
    virtual AudioPreview *makeAudioPreview(QObject *parent);
    virtual SequencePlayer *makeSequencePlayer(MediaPlayerWidget *widget, QObject *parent);
    // A capture channel's player, a live source of an own ingest server, a Tovax capture.
    virtual ControlInterface *makeIngestControl(MediaPlayerWidget *widget, QObject *parent);
    virtual ControlInterface *makeQormPreview(MediaPlayerWidget *widget, QObject *parent);
    virtual ControlInterface *makeTovaxPreview(MediaPlayerWidget *widget, QObject *parent);

    // Each takes a player of the matching maker above; null clears it.
    virtual void setConfiguration(ControlInterface *control, Ingest::CaptureConfiguration *configuration);
    virtual void setInputModule(ControlInterface *preview, Ingest::Server *server, const QUuid &module);
    virtual void setPreviewDescription(ControlInterface *preview, const PreviewDescription &description);

    // The installed factory, else this one.
    static PreviewPlayers *real();
    // Not owned; null goes back to this one.
    static void install(PreviewPlayers *players);
};
