#include "playback/inputs/ImageInput.h"

#include "media/audio/InterleavedAudio.h"
#include "media/core/Data.h"

ImageInput::ImageInput(const QImage &image)
    : m_image(image)
{
    // The picture views the image's pixels: detach now so that no later copy moves them.
    m_image.detach();
    m_picture = Media::Picture::fromQImage(m_image, m_memory);
}

ImageInput::~ImageInput() = default;

int ImageInput::frameCount() const
{
    return 0;
}

int ImageInput::pos() const
{
    return 0;
}

bool ImageInput::seek(int)
{
    return true;
}

Media::Frame ImageInput::getFrame()
{
    return Media::Frame(m_picture, Media::InterleavedAudio(), Media::Data());
}

void ImageInput::refresh() { }
