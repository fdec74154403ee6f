#pragma once

#include "media/mxfcontainers/Op1aContainer.h"

namespace Media {

// The container of Sony's custom MXF layout: MPEG-4 proxy video and A-law audio, each element
// holding a whole GOP of fixed length, read without an index through the GOP-wise packet reader.
// Video and audio both seek to the packet of the frame's GOP.
class OpSonyCustomContainer : public Op1aContainer
{
public:
    // Takes ownership of the open device.
    OpSonyCustomContainer(const ClipFiles &files, QIODevice *device);

protected:
    // The Sony custom video stream, starting at the start offset.
    void createVideoStream(int track, Mxf::DetailsReader &details) override;
    Mxf::Index *createIndex(Mxf::File *file) override;
    // GOPs of 60 frames at 30000/1001, of 50 at any other rate; null without a duration.
    Mxf::PacketReader *maybeCreateDumbPacketReader(Mxf::DetailsReader &details, QIODevice *device) override;
    void initAudioStreams(Mxf::DetailsReader &details) override;
};

} // namespace Media
