// The MXF container beside FFmpeg's libavformat on the hour of OP1a (HourOfOp1a.h), as the
// program opens and plays a clip:
// - open: ours Media::Container::create through the factory's MXF row, then initialize() (the
//   header metadata, the index, the packet reader, the encoding and the streams); the peer
//   avformat_open_input and avformat_find_stream_info;
// - packets: every packet of every stream (the picture and the four tracks) through getData and
//   consumeData, a packet of each stream in turn as a player takes them; the peer av_read_frame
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
std::unique_ptr<Media::Container> oursOpen(const QString &path)
{
    return Bench::openContainer(path, Util::FileType::mxfop1a());
}

// Every stream to its end, a packet of each in turn; false when the streams are not the
// picture and the four tracks.
bool oursReadPackets(Media::Container &container, long long &packets, long long &bytes)
{
    const std::vector<Media::Stream *> streams = Bench::videoAndAudioStreams(container);
    if (streams.size() != size_t(PeerStreams) || !container.seek(0))
        return false;
    Bench::readEveryPacket(streams, packets, bytes);
    return true;
}

// --- Benchmarks -------------------------------------------------------------------------------

void BM_MxfContainer_open(benchmark::State &state)
{
    timeOpen(state, oursOpen);
}

void BM_MxfContainer_packets(benchmark::State &state)
{
    timePackets(state, oursOpen, oursReadPackets, PeerStreams);
}

} // namespace

BENCHMARK(BM_MxfContainer_open)->Unit(benchmark::kMillisecond);
BENCHMARK(HourOfOp1a::BM_FFmpeg_mxf_open)->Name("BM_FFmpeg_mxf_open")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MxfContainer_packets)->Unit(benchmark::kMillisecond);
BENCHMARK(HourOfOp1a::BM_FFmpeg_mxf_packets)->Name("BM_FFmpeg_mxf_packets")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    Media::registerMediaReading();
    return HourOfOp1a::benchmarkMain(argc, argv,
        [](bool packets, const QString &path) { return HourOfOp1a::runOnce(packets, path, oursOpen, oursReadPackets); },
        {{"BM_MxfContainer_open", "BM_FFmpeg_mxf_open"}, {"BM_MxfContainer_packets", "BM_FFmpeg_mxf_packets"}});
}
