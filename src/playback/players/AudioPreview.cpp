#include "playback/players/AudioPreview.h"

AudioPreview::AudioPreview(QObject *parent)
    : PreviewInterface(parent)
{
}

AudioPreview::~AudioPreview() = default;

QImage AudioPreview::getImage() const
{
    return QImage();
}

Media::Timecode AudioPreview::currentTime() const
{
    return Media::Timecode();
}

void AudioPreview::setClip(Qorm::ClipPtr) { }

void AudioPreview::setLevels(Media::AudioLevels) { }
