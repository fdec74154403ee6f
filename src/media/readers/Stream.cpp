#include "media/readers/Stream.h"

namespace Media {

Stream::~Stream() = default;

void VideoStream::resetState() { }

QByteArray VideoStream::decoderConfiguration() const
{
    return QByteArray();
}

void AudioStream::setChannelCountInStream(int) { }

AudioDescriptor AudioStream::descriptor() const
{
    return AudioDescriptor();
}

AudioStreamInfo AudioStream::info() const
{
    // The information describes the samples as stored, so it carries the count in the stream.
    return AudioStreamInfo(
        containerPos(), channelCountInStream(), sampleRate(), sampleSetCount(), encoding(), descriptor());
}

DataStream::~DataStream() = default;

} // namespace Media
