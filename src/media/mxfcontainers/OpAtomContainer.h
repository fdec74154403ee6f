#pragma once

#include "media/mxfcontainers/MxfContainer.h"

namespace Media {

// The container of OP-Atom clips, whose every track lies in a file of its own: the primary
// file holds the picture, read through the index or as frames of one size; each extra audio
// file of the clip becomes an audio stream and each extra data file a data stream, reading
// their own files.
class OpAtomContainer : public MxfContainer
{
public:
    // Takes ownership of the open device.
    OpAtomContainer(const ClipFiles &files, QIODevice *device);

protected:
    Mxf::Index *createIndex(Mxf::File *file) override;
    // Frames of the Avid frame size over the essence, when the file gives all three.
    Mxf::PacketReader *maybeCreateDumbPacketReader(Mxf::DetailsReader &details, QIODevice *device) override;
    // The video stream of the one essence element the primary file holds.
    void initVideoStreams(Mxf::DetailsReader &details) override;
    // A file that cannot be opened, or whose sound cannot be laid out, gives no stream.
    void initAudioStreams(Mxf::DetailsReader &details) override;
    // A file that cannot be opened, or that has no index, gives no stream.
    void initDataStreams(Mxf::DetailsReader &details) override;

private:
    // Whether the packet reader's components are the file's one essence element.
    bool holdsOneElement() const;
};

} // namespace Media
