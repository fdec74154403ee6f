#pragma once

#include "media/audio/AudioLevels.h"
#include "media/core/AspectRatio.h"
#include "media/core/Timecode.h"

#include <QFrame>
#include <QUuid>

class MediaPlayerWidget;
class Preview;

namespace Ingest {
class Server;
}

// A frame that shows one live source of an ingest server: the picture fills the frame, the time
// and the audio levels of the source are passed on, and the sound stays muted unless the owner
// unmutes it.
class IngestDisplayWidget : public QFrame
{
    Q_OBJECT

public:
    class IngestDisplayWidgetPrivate;

    explicit IngestDisplayWidget(QWidget *parent = nullptr);
    // Switches to no source first, with the two announcements.
    ~IngestDisplayWidget() override;

    // Announces a null time and silence on two channels, then shows the source; a null server
    // shows none.
    void setIngest(Ingest::Server *server, const QUuid &source);
    void setMuted(bool muted);
    void setAspectRatio(const Media::AspectRatio &ratio);

    Preview *preview() const;
    MediaPlayerWidget *playerWidget() const;

signals:
    void currentTimeChanged(Media::Timecode time);
    void audioLevelsChanged(Media::AudioLevels levels);

private:
    IngestDisplayWidgetPrivate *d;
};
