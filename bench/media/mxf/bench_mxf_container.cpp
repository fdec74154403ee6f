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
#include "media/clipfiles/ClipFiles.h"
#include "media/readers/Container.h"
#include "media/readers/Stream.h"
#include "media/registration/MediaReading.h"
#include "util/filetypes/FileType.h"

#include "HourOfOp1a.h"

#include <QUrl>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace HourOfOp1a;

// --- Our side ---------------------------------------------------------------------------------

// Null when the clip does not open.
std::unique_ptr<Media::Container> oursOpen(const QString &path)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path));
    files.setContainerType(Util::FileType::mxfop1a());
    std::unique_ptr<Media::Container> container(Media::Container::create(files));
    if (!container || !container->initialize())
        return nullptr;
    return container;
}

// Every stream to its end, a packet of each in turn; false when the streams are not the
// picture and the four tracks.
bool oursReadPackets(Media::Container &container, long long &packets, long long &bytes)
{
    std::vector<Media::Stream *> streams;
    for (int i = 0; i < container.videoStreamCount(); ++i)
        streams.push_back(container.videoStream(i));
    for (int i = 0; i < container.audioStreamCount(); ++i)
        streams.push_back(container.audioStream(i));
    if (streams.size() != size_t(PeerStreams) || !container.seek(0))
        return false;
    for (bool any = true; any;) {
        any = false;
        for (Media::Stream *stream : streams) {
            const Mem::ConstSection data = stream->getData();
            if (data.size() <= 0)
                continue;
            stream->consumeData(data.size());
            ++packets;
            bytes += data.size();
            any = true;
        }
    }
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
