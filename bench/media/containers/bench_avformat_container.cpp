// FFmpeg's container and video decoder as the program drives them, beside libavformat and
// libavcodec doing the same work directly (what `ffmpeg -ss T -i f -frames:v 1` and
// `ffmpeg -benchmark` do, without the process start):
// - 100 random seeks into one minute of 720p MPEG-4 in AVI (GOPs of 25), each until its frame is
//   decoded: ours the GOP start the container names, its seek and the decoder dropping up to the
//   frame, as the reader does; the peer av_seek_frame backwards to the frame's time and decoding
//   until a picture of that time comes out;
// - two seconds of ProRes HQ 1080p decoded packet by packet, every picture taken: ours the
//   decoder over a context of its own made from the encoding, the peer libavcodec over the
//   stream's parameters, both on one thread per core (frame threads, which hold pictures back
//   until the drain at the end) and timed by the wall clock.
// The files are made once by the ffmpeg tool into a temporary folder and read from the page cache.
#include "media/ffmpeg/AvCodecDecoder.h"
#include "media/ffmpeg/AvFormatContainer.h"
#include "media/readers/Stream.h"

#include "PeerRatios.h"

#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Times two pairs of benchmarks over two clips that main generates, and hands each pair to a
// runner that sets ours beside the peer. The paths here are the state the benchmarks share: main
// fills them before anything runs, and the clips last only as long as main's temporary folder. The
// seek pair draws its targets from one seeded list, and the decode pair takes its packets from one
// helper, so both sides of a pair get the same input.
QString g_avi;
QString g_prores;
constexpr int seekCount = 100;

// True only when ffmpeg started, ended by itself within 600000 ms (ten minutes) and returned 0.
// Its error output goes straight to ours, so the reason for a failure shows on the terminal.
bool run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList {"-v", "error", "-y"} + arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The argument is the clip's length in frames, not the number of seeks: 1500 gives 100 numbers
// from 0 to 1499, perhaps with repeats. The fixed seed gives both benchmarks the same list, but
// only if they pass the same count.
QList<int> seekFrames(int count)
{
    QRandomGenerator random(100);
    QList<int> frames;
    for (int i = 0; i < seekCount; ++i)
        frames << random.bounded(count);
    return frames;
}

void BM_AvFormatContainer_random_seeks(benchmark::State &state)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(g_avi));
    files.setContainerType(Util::FileType::avi());
    Media::AvFormatContainer container(files);
    if (!container.initialize()) {
        state.SkipWithError("cannot open the AVI file");
        return;
    }
    Media::VideoStream *stream = container.videoStream(0);
    // The decoder works on the codec context of the container's stream. Being declared after the
    // container, it is destroyed before it.
    Media::AvCodecDecoder decoder(container.videoEncoding(), stream->avCodecContext(), Media::ColorTable());
    if (decoder.initialize() != 2) {
        state.SkipWithError("cannot open the decoder");
        return;
    }
    const QList<int> frames = seekFrames(container.frameCount());
    for (auto _ : state) {
        for (int frame : frames) {
            // Where the container names no GOP start, the seek goes to the frame itself and
            // nothing is dropped.
            const int start = container.gopStartToDecode(frame).valueOr(frame);
            if (!container.seek(start)) {
                state.SkipWithError("seek failed");
                return;
            }
            decoder.notifySeeked();
            // No condition ends this loop: it is left by the break once the wanted picture is out,
            // or by returning on an error. With frame 60 and a start of 50, toDrop is 10, so ten
            // pictures are thrown away and the eleventh is taken.
            for (int toDrop = frame - start;;) {
                const Mem::ConstSection data = stream->getData();
                int used = 0;
                int dropped = 0;
                // Empty data counts as the end of the stream, and flushing then asks for pictures
                // the decoder still holds. A flush that fails means the wanted frame can no longer
                // come, so it is an error here.
                if (data.size() <= 0
                        ? !decoder.flush()
                        : decoder.decodeSomeData(data, used, dropped) == Media::VideoDecoder::DecodeFailed) {
                    state.SkipWithError("decoding failed");
                    return;
                }
                // Gives up only the bytes the decoder reports as used; after a flush that is 0.
                stream->consumeData(used);
                if (decoder.haveFrame()) {
                    const Media::Picture picture = decoder.frame();
                    // The test sees the value before the decrement, so 0 means that this picture
                    // is the wanted one.
                    if (toDrop-- == 0) {
                        benchmark::DoNotOptimize(picture.planesByteSize());
                        break;
                    }
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * seekCount);
}

void BM_libav_random_seeks(benchmark::State &state)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(g_avi).constData(), nullptr, nullptr) != 0
        || avformat_find_stream_info(format, nullptr) < 0) {
        state.SkipWithError("cannot open the AVI file");
        return;
    }
    AVStream *video = format->streams[0];
    AVCodecContext *context = avcodec_alloc_context3(nullptr);
    avcodec_parameters_to_context(context, video->codecpar);
    avcodec_open2(context, avcodec_find_decoder(context->codec_id), nullptr);
    AVPacket *packet = av_packet_alloc();
    AVFrame *picture = av_frame_alloc();
    // The duration is in units of the stream's time base. It serves as a frame count because one
    // unit is one frame in this AVI: 60 seconds at 25 fps give 1500.
    const int count = int(video->duration);
    const QList<int> frames = seekFrames(count);
    const AVRational frameTime = av_inv_q(video->r_frame_rate);
    for (auto _ : state) {
        for (int frame : frames) {
            // The inverted rate is the length of one frame, 1/25 s, so frame 60 lies at 2.4 s,
            // expressed in the stream's own units.
            const int64_t target = av_rescale_q(frame, frameTime, video->time_base);
            // Seeking backwards lands on a key frame at or before the target, from which the
            // target can be decoded.
            av_seek_frame(format, 0, target, AVSEEK_FLAG_BACKWARD);
            // Discards what the decoder holds from the previous position; a later picture left
            // over from there would pass the timestamp test below.
            avcodec_flush_buffers(context);
            bool found = false;
            while (!found && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == 0 && avcodec_send_packet(context, packet) >= 0) {
                    while (!found && avcodec_receive_frame(context, picture) >= 0)
                        found = picture->best_effort_timestamp >= target;
                }
                av_packet_unref(packet);
            }
            if (!found) {
                state.SkipWithError("frame not found");
                break;
            }
        }
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    state.SetItemsProcessed(state.iterations() * seekCount);
}

// Reads the whole file into memory ahead of the timed loops, so that decoding is measured without
// the container. The list is empty if the file cannot be opened.
QList<QByteArray> proresPackets()
{
    QList<QByteArray> packets;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(g_prores).constData(), nullptr, nullptr) != 0)
        return packets;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        // A deep copy, since the packet's own buffer is released on the next line.
        packets << QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return packets;
}

void BM_AvCodecDecoder_prores_hq_1080p(benchmark::State &state)
{
    const QList<QByteArray> packets = proresPackets();
    Media::VideoEncoding encoding = Media::VideoEncoding::miscAvCodec();
    encoding.setType(Media::VideoEncoding::TypeProRes);
    // Bare packets come without a container's description, so the size is given by hand and must
    // match the clip made in main.
    encoding.setGeometry(Media::FrameGeometry::simple(1920, 1080), true);
    QList<Mem::BlockRef> blocks;
    // The blocks only point into the byte arrays, so packets must outlive them and stay unchanged.
    for (const QByteArray &bytes : packets)
        blocks << Mem::BlockRef::unowned(const_cast<char *>(bytes.constData()), bytes.size());
    for (auto _ : state) {
        // Made anew in each iteration, so opening and closing the decoder are timed, as they are
        // for the peer.
        Media::AvCodecDecoder decoder(encoding, Media::ColorTable());
        decoder.setThreadCount(0);
        if (decoder.initialize() != 2) {
            state.SkipWithError("cannot open the decoder");
            return;
        }
        int pictures = 0;
        for (const Mem::BlockRef &block : qAsConst(blocks)) {
            int used = 0;
            int dropped = 0;
            if (decoder.decodeSomeData(block.constSection(), used, dropped) == Media::VideoDecoder::DecodeFailed) {
                state.SkipWithError("decoding failed");
                return;
            }
            if (decoder.haveFrame()) {
                benchmark::DoNotOptimize(decoder.frame().planesByteSize());
                ++pictures;
            }
        }
        // Each flush brings out at most one picture that the frame threads held back. Without this
        // loop the count would fall short of the 50 packets (two seconds at 25 fps).
        while (decoder.flush() && decoder.haveFrame()) {
            benchmark::DoNotOptimize(decoder.frame().planesByteSize());
            ++pictures;
        }
        if (pictures != packets.size()) {
            state.SkipWithError("pictures missing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * packets.size());
}

void BM_libavcodec_prores_hq_1080p(benchmark::State &state)
{
    const QList<QByteArray> packets = proresPackets();
    AVPacket *packet = av_packet_alloc();
    AVFrame *picture = av_frame_alloc();
    for (auto _ : state) {
        AVCodecContext *context = avcodec_alloc_context3(nullptr);
        context->codec_type = AVMEDIA_TYPE_VIDEO;
        context->codec_id = AV_CODEC_ID_PRORES;
        context->width = 1920;
        context->height = 1080;
        // The thread settings take effect only if made before avcodec_open2.
        context->thread_count = 0;
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        avcodec_open2(context, avcodec_find_decoder(AV_CODEC_ID_PRORES), nullptr);
        int pictures = 0;
        const auto drain = [&]() {
            while (avcodec_receive_frame(context, picture) >= 0) {
                benchmark::DoNotOptimize(picture->data[0]);
                av_frame_unref(picture);
                ++pictures;
            }
        };
        for (const QByteArray &bytes : packets) {
            // The packet borrows the list's bytes and has no buffer reference of its own, so
            // libavcodec makes its own copy when it is sent and freeing the packet leaves the
            // bytes alone.
            packet->data = reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.constData()));
            packet->size = bytes.size();
            if (avcodec_send_packet(context, packet) < 0) {
                state.SkipWithError("decoding failed");
                break;
            }
            drain();
        }
        // A null packet starts draining, after which the context takes no more packets unless
        // flushed; the next iteration opens a new one.
        avcodec_send_packet(context, nullptr);
        drain();
        avcodec_free_context(&context);
        if (pictures != packets.size()) {
            state.SkipWithError("pictures missing");
            break;
        }
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    state.SetItemsProcessed(state.iterations() * packets.size());
}

} // namespace

BENCHMARK(BM_AvFormatContainer_random_seeks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libav_random_seeks)->Unit(benchmark::kMillisecond);
// Decoding runs on worker threads, whose work the main thread's CPU time would miss, hence real
// time for this pair.
BENCHMARK(BM_AvCodecDecoder_prores_hq_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_libavcodec_prores_hq_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false\nzuredi.*.info=false"));
    // Deletes the folder and the clips when main returns, so it has to outlive the benchmark run.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return EXIT_FAILURE;
    }
    g_avi = dir.filePath(QStringLiteral("clip.avi"));
    g_prores = dir.filePath(QStringLiteral("prores.mov"));
    // The AVI gets 1500 frames with no B frames, so pictures leave the decoder in display order
    // and ours can find a frame by counting them. The second clip is not tried if the first fails.
    if (!run({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25", "-t", "60", "-c:v", "mpeg4", "-q:v", "4", "-g",
            "25", "-bf", "0", g_avi})
        || !run({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t", "2", "-c:v", "prores_ks", "-profile:v",
            "3", "-pix_fmt", "yuv422p10le", g_prores})) {
        std::fprintf(stderr, "cannot make the media with ffmpeg\n");
        return EXIT_FAILURE;
    }
    // The pairs are named by plain strings, so renaming a benchmark function means changing its
    // name here too; the compiler will not notice a mismatch.
    return Bench::runWithPeers(argc, argv,
        {{"BM_AvFormatContainer_random_seeks", "BM_libav_random_seeks"},
            {"BM_AvCodecDecoder_prores_hq_1080p", "BM_libavcodec_prores_hq_1080p"}});
}
