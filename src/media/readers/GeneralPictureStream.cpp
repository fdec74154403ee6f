/*
 * Forwards picture queries and seeks to the reader and keeps no state beyond the borrowed pointer,
 * so position and decoding state are shared with whatever else drives that reader.
 */
#include "media/readers/GeneralPictureStream.h"

#include "media/readers/GeneralReader.h"

namespace Media {

GeneralPictureStream::GeneralPictureStream(GeneralReader *reader)
    : m_reader(reader)
{
}

FrameRate GeneralPictureStream::rate() const
{
    return m_reader->frameRate();
}

// Comes from the video stream info stored at opening, so a video stream has to exist by then.
FrameGeometry GeneralPictureStream::geometry() const
{
    return m_reader->videoEncoding().geometry();
}

int GeneralPictureStream::pictureCount() const
{
    return m_reader->frameCount();
}

int GeneralPictureStream::pos() const
{
    return m_reader->pos();
}

bool GeneralPictureStream::seek(int picture)
{
    return m_reader->seek(picture);
}

int GeneralPictureStream::gopStartToDecode(int picture) const
{
    return m_reader->gopStartToDecode(picture);
}

int GeneralPictureStream::gopStartAtOrAfter(int picture) const
{
    return m_reader->gopStartAtOrAfter(picture);
}

Picture GeneralPictureStream::getPicture()
{
    return m_reader->getPicture();
}

} // namespace Media
