#pragma once

#include "media/audio/AudioLevels.h"
#include "model/assets/Clip.h"
#include "playback/players/PreviewInterface.h"

// Plays the sound of a clip without pictures from its proxy. So far its least form: it plays
// nothing (state 0).
class AudioPreview : public PreviewInterface
{
    Q_OBJECT

public:
    explicit AudioPreview(QObject *parent);
    ~AudioPreview() override;

    QImage getImage() const override;
    Media::Timecode currentTime() const override;

public slots:
    // An empty clip stops it.
    virtual void setClip(Qorm::ClipPtr clip);
    virtual void setLevels(Media::AudioLevels levels);

signals:
    void currentTimeChanged(Media::Timecode time);
    void levelsChanged(Media::AudioLevels levels);
};
