// The MXF container beside FFmpeg's libavformat on the hours of OP1a and OP-Atom and their sparse
// copies past 4 GiB (HourOfOp1a.h), as the program opens and plays a clip:
// - open: ours Media::Container::create through the factory's MXF row, then initialize() (the
//   header metadata, the index, the packet reader, the encoding and the streams); the peer
//   avformat_open_input and avformat_find_stream_info;
// - packets: every packet of every stream (the picture and the four tracks) through getData and
//   consumeData, a packet of each stream in turn as a player takes them (the OP-Atom clip is its
//   picture file alone); the peer av_read_frame
//   to the end. Opening is not timed here; items per second are packets.
//
// Its command line is that of HourOfOp1a::benchmarkMain.
#include "media/registration/MediaReading.h"

#include "ContainerBench.h"
#include "HourOfOp1a.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace HourOfOp1a;

// --- Our side ---------------------------------------------------------------------------------

// Null when the clip does not open.
std::unique_ptr<Media::Container> oursOpen(const Clip &clip)
{
    return Bench::openContainer(clip.path, clip.opAtom ? Util::FileType::mxfopatom() : Util::FileType::mxfop1a());
}

// Every stream to its end, a packet of each in turn; false when the streams are not those
// FFmpeg's demuxer gives.
bool oursReadPackets(Media::Container &container, const Clip &clip, long long &packets, long long &bytes)
{
    const std::vector<Media::Stream *> streams = Bench::videoAndAudioStreams(container);
    if (streams.size() != size_t(clip.peerStreams) || !container.seek(0))
        return false;
    Bench::readEveryPacket(streams, packets, bytes);
    return true;
}

int peerStreams(const Clip &clip)
{
    return clip.peerStreams;
}

} // namespace

int main(int argc, char **argv)
{
    Media::registerMediaReading();
    return HourOfOp1a::benchmarkMain(
        argc, argv, HourOfOp1a::ours("BM_MxfContainer", oursOpen, oursReadPackets, peerStreams));
}
