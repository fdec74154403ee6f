/*
 * Takes the GOP length from the video encoding once, at construction, and passes it with each
 * seek, because one sound packet covers all frames of a GOP and not a single frame.
 */
#include "media/mxfcontainers/OpSonyCustomAudioStream.h"

#include "media/mxfcontainers/MxfSonyCustomVideoStream.h"

namespace Media {

OpSonyCustomAudioStream::OpSonyCustomAudioStream(Mxf::PacketReader *packetReader, int component, int channelCount,
    int sampleRate, const AudioEncoding &encoding, const VideoEncoding &videoEncoding)
    : Op1aAudioStream(packetReader, component, channelCount, sampleRate, encoding)
    , m_videoEncoding(videoEncoding)
    , m_gopLength(MxfSonyCustomVideoStream::gopLengthFor(videoEncoding))
{
}

bool OpSonyCustomAudioStream::seek(int frame)
{
    return mxfSeekToGroup(frame, m_gopLength);
}

} // namespace Media
