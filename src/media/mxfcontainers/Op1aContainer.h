#pragma once

#include "media/mxfcontainers/MxfContainer.h"

namespace Media {

// The container of MXF files whose essence is interleaved edit unit by edit unit (OP1a, OP1b,
// and any pattern but OP-Atom and Sony's own). Each element of an edit unit is a component of
// the one packet reader; the first picture component becomes the video stream, every sound
// component an audio stream and every data component a data stream.
class Op1aContainer : public MxfContainer
{
public:
    // Takes ownership of the open device.
    Op1aContainer(const ClipFiles &files, QIODevice *device);

    // Component indexes in ascending order; empty without a packet reader.
    QList<int> videoComponents() const;
    QList<int> audioComponents() const;
    QList<int> dataComponents() const;

protected:
    Mxf::Index *createIndex(Mxf::File *file) override;
    // Walks the essence items when the reader allows files without an index.
    Mxf::PacketReader *maybeCreateDumbPacketReader(Mxf::DetailsReader &details, QIODevice *device) override;
    void initVideoStreams(Mxf::DetailsReader &details) override;
    void initAudioStreams(Mxf::DetailsReader &details) override;
    void initDataStreams(Mxf::DetailsReader &details) override;

private:
    enum class Kind { Picture, Sound, Data };
    QList<int> components(Kind kind) const;
};

} // namespace Media
