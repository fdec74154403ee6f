/*
 * Sets up picture and sound streams that share one GOP-wise packet reader over the primary file.
 * The reader's GOP length comes from the sample rate, while the audio streams take theirs from the
 * video encoding, so the two have to agree for a seek to land on the right packet.
 */
#include "media/mxfcontainers/OpSonyCustomContainer.h"

#include "media/mxf/DetailsReader.h"
#include "media/mxf/Index.h"
#include "media/mxf/OpSonyCustomKlvPacketReader.h"
#include "media/mxfcontainers/MxfSonyCustomVideoStream.h"
#include "media/mxfcontainers/OpSonyCustomAudioStream.h"

namespace Media {

OpSonyCustomContainer::OpSonyCustomContainer(const ClipFiles &files, QIODevice *device)
    : Op1aContainer(files, device)
{
}

void OpSonyCustomContainer::createVideoStream(int track, Mxf::DetailsReader &)
{
    auto *stream = new MxfSonyCustomVideoStream(packetReader(), track, videoEncoding());
    stream->setContainerPos(ContainerPos(files().primary(), track));
    stream->setMxfOffset(asMxfOffset(startOffset()));
    addVideoStream(stream);
}

Mxf::Index *OpSonyCustomContainer::createIndex(Mxf::File *file)
{
    return new Mxf::Index(file, Mxf::SonyCustomWrapped);
}

Mxf::PacketReader *OpSonyCustomContainer::maybeCreateDumbPacketReader(Mxf::DetailsReader &details, QIODevice *device)
{
    if (details.duration() <= 0)
        return nullptr;
    // Both terms must match exactly: 30000/1001 gives 60 frames a GOP, 25/1 gives 50.
    const bool ntsc = details.sampleRateNumerator() == 30000 && details.sampleRateDenominator() == 1001;
    return new Mxf::OpSonyCustomKlvPacketReader(device, details.duration(), ntsc ? 60 : 50);
}

void OpSonyCustomContainer::initAudioStreams(Mxf::DetailsReader &details)
{
    for (int component : audioComponents()) {
        // Channel count and frequency are the same for each component, and the encoding is fixed
        // to A-law rather than read from the details.
        auto *stream = new OpSonyCustomAudioStream(packetReader(), component, details.audioChannelCount(),
            details.audioFrequency(), AudioEncoding::aLaw(), videoEncoding());
        stream->setContainerPos(ContainerPos(files().primary(), component));
        // The sound of a GOP goes with its picture, which starts at the start offset.
        stream->setMxfOffset(mxfOffsetFor(details.sourcePackageTrackOrigin(component)));
        addAudioStream(stream);
    }
}

} // namespace Media
