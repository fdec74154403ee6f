#pragma once

#include "media/audio/AudioLevels.h"
#include "media/core/AspectRatio.h"
#include "media/core/Timecode.h"
#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/sequences/Sequence.h"
#include "records/ingestserver/PreviewDescription.h"

#include <QObject>
#include <QUuid>

class MediaPlayerWidget;
class ModalCalls;
class PreviewInterface;
class PreviewPlayers;

namespace Ingest {
class CaptureConfiguration;
class Server;
} // namespace Ingest

// Decides what a media player widget shows and which player drives it: a clip's proxy from the
// server, a local proxy or its media file on a mounted media space (with fallbacks, and a message
// when nothing plays), a clip's sound alone, a sequence, a live ingest source, an image or a file.
// A proxy that could not be opened (its server stopped, say) is tried again every 2 s while its
// clip stays the source, without another message, the picture saying so meanwhile. It
// republishes the widget's frame times and audio levels.
class Preview : public QObject
{
    Q_OBJECT

public:
    enum PreviewMode {
        ModeNone = 0,
        ModeIngestConfiguration = 1,
        ModeQormIngest = 2,
        ModeTovaxIngest = 3,
        ModeLocalFile = 4,
        ModeProxyStream = 5,
        ModeAudioOnly = 6,
        ModeSequence = 7,
        ModeImage = 8,
        ModeFile = 9,
    };

    class PreviewPrivate;

    Preview(MediaPlayerWidget *widget, QObject *parent = nullptr);
    ~Preview() override;

    // Where the players come from and where the message goes; the real ones unless given. Set
    // before the first source.
    void setPlayers(PreviewPlayers *players);
    void setModalCalls(ModalCalls *calls);

    // The current player, the audio preview in audio-only mode, or null.
    PreviewInterface *previewInterface() const;
    PreviewMode mode() const;

    void setMuted(bool muted);
    void setAspectRatio(const Media::AspectRatio &ratio);
    Media::AspectRatio aspectRatio() const;

signals:
    void currentTimeChanged(Media::Timecode time);
    void audioLevelsChanged(Media::AudioLevels levels);

public slots:
    // Shows nothing and forgets the clip, so that it can be played again.
    void clearPreview();
    void setLevels(Media::AudioLevels levels);
    void setDeviceFile(Qorm::ClipPtr clip);
    void setPlaybackClip(Qorm::ClipPtr clip);
    void setPlaybackSequence(Qorm::SequencePtr sequence);
    void setQormIngestSource(Ingest::Server *server, QUuid source);
    void setTovaxIngestSource(const PreviewDescription &description);
    void setIngestConfiguration(Ingest::CaptureConfiguration *configuration);
    void setPreviewImage(Qorm::ImagePtr image);
    void setPreviewFile(Qorm::FilePtr file);

private:
    PreviewPrivate *d;
};
