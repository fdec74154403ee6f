#pragma once

#include "media/mxfcontainers/MxfVideoStream.h"

namespace Media {

// The picture of a Sony custom clip, whose packet reader holds a packet per GOP of fixed length:
// frames are sought to the packet of their GOP, and a GOP is decoded from its first frame.
// frameCount() still counts frames, pos() GOP packets.
class MxfSonyCustomVideoStream : public MxfVideoStream
{
public:
    MxfSonyCustomVideoStream(Mxf::PacketReader *packetReader, int component, const VideoEncoding &encoding);

    bool mxfSeek(int frame) override;
    // Always found: the first frame of the frame's GOP.
    Maybe<int> gopStartToDecode(int frame) const override;

    int gopLength() const { return m_gopLength; }
    // Frames per GOP packet of a Sony custom file of the encoding: 60 for the NTSC MPEG-4 proxy,
    // 50 for any other.
    static int gopLengthFor(const VideoEncoding &encoding);

private:
    int m_gopLength;
};

} // namespace Media
