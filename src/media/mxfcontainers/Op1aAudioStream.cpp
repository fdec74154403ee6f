/*
 * Joins the audio stream interface to the packet functions inherited from IndexedMxfStream, and
 * reports the format fixed at construction.
 */
#include "media/mxfcontainers/Op1aAudioStream.h"

namespace Media {

// The format is not checked here; Op1aContainer skips components with a channel count of zero or
// less before building a stream.
Op1aAudioStream::Op1aAudioStream(
    Mxf::PacketReader *packetReader, int component, int channelCount, int sampleRate, const AudioEncoding &encoding)
    : IndexedMxfStream(packetReader, component)
    , m_channelCount(channelCount)
    , m_sampleRate(sampleRate)
    , m_encoding(encoding)
{
}

Mem::ConstSection Op1aAudioStream::getPacketByIndex(int index)
{
    return mxfGetPacketByIndex(index);
}

Mem::ConstSection Op1aAudioStream::getData()
{
    return mxfGetData();
}

void Op1aAudioStream::consumeData(int bytes)
{
    mxfConsumeData(bytes);
}

AVCodecContext *Op1aAudioStream::avCodecContext()
{
    return nullptr;
}

AudioEncoding Op1aAudioStream::encoding() const
{
    return m_encoding;
}

int Op1aAudioStream::channelCount() const
{
    return m_channelCount;
}

int Op1aAudioStream::channelCountInStream() const
{
    // Equal to channelCount(), because no channel is picked out or dropped.
    return m_channelCount;
}

int Op1aAudioStream::sampleRate() const
{
    return m_sampleRate;
}

Maybe<long long> Op1aAudioStream::sampleSetCount() const
{
    return Maybe<long long>();
}

bool Op1aAudioStream::seek(int frame)
{
    return mxfSeek(frame);
}

} // namespace Media
