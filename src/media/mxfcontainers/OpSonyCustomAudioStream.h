#pragma once

#include "media/encodings/VideoEncoding.h"
#include "media/mxfcontainers/Op1aAudioStream.h"

namespace Media {

// The sound of a Sony custom file, stored per video GOP: a frame is sought to the packet of its
// GOP, whose length the container's video encoding tells.
class OpSonyCustomAudioStream : public Op1aAudioStream
{
public:
    // The reader is not owned.
    OpSonyCustomAudioStream(Mxf::PacketReader *packetReader, int component, int channelCount, int sampleRate,
        const AudioEncoding &encoding, const VideoEncoding &videoEncoding);

    bool seek(int frame) override;
    int gopLength() const { return m_gopLength; }

private:
    VideoEncoding m_videoEncoding;
    int m_gopLength;
};

} // namespace Media
