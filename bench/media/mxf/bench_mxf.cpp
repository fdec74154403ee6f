// Our MXF parser beside FFmpeg's libavformat on the hours of OP1a and OP-Atom and their sparse
// copies past 4 GiB (HourOfOp1a.h):
// - open: ours the details reader and the index's init; the peer avformat_open_input and
//   avformat_find_stream_info;
// - packets: every component of every frame through the index packet reader; the peer
//   av_read_frame to the end. Opening is not timed here; items per second are packets.
//
// Its command line is that of HourOfOp1a::benchmarkMain.
#include "media/mxf/DetailsReader.h"
#include "media/mxf/File.h"
#include "media/mxf/Index.h"
#include "media/mxf/IndexPacketReader.h"
#include "media/mxf/OperationalPattern.h"
#include "media/mxf/WrappingType.h"

#include "HourOfOp1a.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace HourOfOp1a;

// ffmpeg's OP1a edit units begin with a system item, which the index lists as a component of its
// own and FFmpeg's demuxer passes over: ours reads six packets a frame there, the peer five.
// Its OP-Atom index lists two delta entries, both at the start of the edit unit: the index gives
// two components, each the whole picture (the container takes the first), and ours reads both.
int ourComponents(const Clip &clip)
{
    return clip.opAtom ? 2 : 6;
}

// --- Our side ---------------------------------------------------------------------------------
//
// Opening does what the MXF container does: the details reader over the file (which parses the
// header metadata), then an index with the wrapping its pattern asks for, given the clip's
// duration and the Avid start in essence, and its init. Reading asks the index packet reader for
// every component of every frame, component first, then frame.

struct OursClip
{
    QFile device;
    std::unique_ptr<Mxf::DetailsReader> details;
    std::unique_ptr<Mxf::File> file;
    std::unique_ptr<Mxf::Index> index;
    std::unique_ptr<Mxf::IndexPacketReader> packets;
};

Mxf::WrappingType wrappingFor(Mxf::OperationalPattern pattern)
{
    switch (pattern) {
    case Mxf::OperationalPattern::OpAtom:
    case Mxf::OperationalPattern::Op1b:
        return Mxf::ClipWrapped;
    case Mxf::OperationalPattern::OpSonyCustom:
        return Mxf::SonyCustomWrapped;
    default:
        return Mxf::FrameWrapped;
    }
}

// Null when the file does not open or has no usable index.
std::unique_ptr<OursClip> oursOpen(const Clip &file)
{
    auto clip = std::make_unique<OursClip>();
    clip->device.setFileName(file.path);
    if (!clip->device.open(QIODevice::ReadOnly))
        return nullptr;
    clip->details = std::make_unique<Mxf::DetailsReader>(&clip->device, false);
    clip->file = std::make_unique<Mxf::File>(&clip->device);
    clip->index = std::make_unique<Mxf::Index>(clip->file.get(), wrappingFor(clip->details->operationalPattern()));
    if (clip->details->duration() > 0)
        clip->index->setExternalDuration(clip->details->duration());
    if (clip->details->avidStartInEssence() > 0)
        clip->index->setExtraEssenceOffset(clip->details->avidStartInEssence());
    if (!clip->index->init())
        return nullptr;
    clip->packets = std::make_unique<Mxf::IndexPacketReader>(clip->index.get());
    return clip;
}

// False when a packet could not be read.
bool oursReadPackets(OursClip &clip, const Clip &, long long &packets, long long &bytes)
{
    const int frames = clip.packets->frameCount();
    const int components = clip.packets->componentCount();
    for (int frame = 0; frame < frames; ++frame) {
        for (int component = 0; component < components; ++component) {
            const QByteArray packet = clip.packets->getPacket(component, frame);
            if (packet.isEmpty())
                return false;
            ++packets;
            bytes += packet.size();
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    return HourOfOp1a::benchmarkMain(argc, argv, HourOfOp1a::ours("BM_Mxf", oursOpen, oursReadPackets, ourComponents));
}
