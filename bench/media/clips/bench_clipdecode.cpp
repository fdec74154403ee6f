// Whole clips decoded, ten seconds of 1920x1080 at 25 fps each, beside FFmpeg doing the same work:
// - ProRes 422 HQ in MOV, H.264 (x264, with B frames) in MOV and DNxHD 145 in MXF;
// - ours opens the clip through Reader::create and takes every frame's picture from the frame
//   stream; the peer opens the file with libavformat and decodes every packet of the video
//   stream with libavcodec on automatic threads (as the ffmpeg tool does), draining at the end,
//   and converts the pictures with libswscale into the packing the reader gives where the
//   codec's differs (4:2:0 H.264 into planar 4:2:2, DNxHD into packed YUYV), as ours do.
// A third row reads the ProRes clip with the FFmpeg decoders' thread count set to 1, as they
// decoded before they took threads. DNxHD is read also with its decoder's threads as many as the
// peer's: the peer on its four, and ours on one per core.
// The files are made once by the ffmpeg tool into a temporary folder and read from the page
// cache. Both sides must give all 250 pictures.
#include "media/clipfiles/ClipFiles.h"
#include "media/readers/FrameStream.h"
#include "media/readers/Reader.h"
#include "media/registration/MediaReading.h"
#include "util/filetypes/FileType.h"
#include "util/settings/Settings.h"

#include "PeerRatios.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>

#include "HdClips.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int ClipFrames = 250;

Bench::HdClips g_clips;

void ourDecode(benchmark::State &state, const QString &path, const Util::FileType &type)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path));
    files.setContainerType(type);
    for (auto _ : state) {
        std::unique_ptr<Media::Reader> reader(Media::Reader::create(files));
        if (!reader || !reader->initialize() || !reader->frameStream()) {
            state.SkipWithError("cannot open the clip");
            return;
        }
        Media::FrameStream *stream = reader->frameStream();
        int frames = 0;
        for (; frames < ClipFrames; ++frames) {
            const Media::Frame frame = stream->getFrame();
            if (frame.isNull())
                break;
            benchmark::DoNotOptimize(frame.picture().yPlane().mem().ucharPtr());
        }
        if (frames != ClipFrames) {
            state.SkipWithError("frames missing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * ClipFrames);
}

// The peer gives the packing the reader gives: libswscale converts each picture on the calling
// thread when the codec's differs, as the reader's decoders do.
void avDecode(benchmark::State &state, const QString &path, AVPixelFormat target, int threads = 0)
{
    const QByteArray name = QFile::encodeName(path);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    AVFrame *converted = av_frame_alloc();
    SwsContext *scaler = nullptr;
    for (auto _ : state) {
        AVFormatContext *format = nullptr;
        if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0
            || avformat_find_stream_info(format, nullptr) < 0) {
            avformat_close_input(&format);
            state.SkipWithError("cannot open the clip");
            break;
        }
        const AVCodec *codec = nullptr;
        const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (video < 0 || !context || avcodec_parameters_to_context(context, format->streams[video]->codecpar) < 0
            || (context->thread_count = threads, avcodec_open2(context, codec, nullptr) < 0)) {
            avcodec_free_context(&context);
            avformat_close_input(&format);
            state.SkipWithError("no decoder");
            break;
        }
        int frames = 0;
        const auto take = [&]() {
            while (avcodec_receive_frame(context, frame) >= 0) {
                if (frame->format != target) {
                    scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                        frame->width, frame->height, target, SWS_BICUBIC, nullptr, nullptr, nullptr);
                    if (!converted->data[0]) {
                        converted->format = target;
                        converted->width = frame->width;
                        converted->height = frame->height;
                        av_frame_get_buffer(converted, 64);
                    }
                    if (!scaler || !converted->data[0]
                        || sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, converted->data,
                               converted->linesize)
                            != frame->height)
                        state.SkipWithError("conversion failed");
                    benchmark::DoNotOptimize(converted->data[0]);
                }
                benchmark::DoNotOptimize(frame->data[0]);
                ++frames;
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == video && avcodec_send_packet(context, packet) >= 0)
                take();
            av_packet_unref(packet);
        }
        avcodec_send_packet(context, nullptr);
        take();
        avcodec_free_context(&context);
        avformat_close_input(&format);
        if (frames != ClipFrames) {
            state.SkipWithError("frames missing");
            break;
        }
    }
    sws_freeContext(scaler);
    av_frame_free(&converted);
    av_frame_free(&frame);
    av_packet_free(&packet);
    state.SetItemsProcessed(state.iterations() * ClipFrames);
}

// Ours with one setting given for the run, then unset again.
void ourDecodeWith(benchmark::State &state, const char *group, const char *name, int value, const QString &path,
    const Util::FileType &type)
{
    Settings::Key key(group);
    key += Settings::Key(name);
    Settings::instance()->setValue(key, value, Settings::MemoryStore);
    ourDecode(state, path, type);
    Settings::instance()->setValue(key, QVariant(), Settings::MemoryStore);
}

void BM_Reader_ProResMov(benchmark::State &state)
{
    ourDecode(state, g_clips.prores, Util::FileType::mov());
}
// As before FFmpeg's decoders took threads: ProRes on the reader's thread alone.
void BM_Reader_ProResMov_OneThread(benchmark::State &state)
{
    ourDecodeWith(state, "ffmpeg", "decoder-thread-count", 1, g_clips.prores, Util::FileType::mov());
}
void BM_Av_ProResMov(benchmark::State &state)
{
    avDecode(state, g_clips.prores, AV_PIX_FMT_YUV422P10LE);
}
void BM_Reader_H264Mov(benchmark::State &state)
{
    ourDecode(state, g_clips.h264, Util::FileType::mov());
}
void BM_Av_H264Mov(benchmark::State &state)
{
    avDecode(state, g_clips.h264, AV_PIX_FMT_YUV422P);
}
void BM_Reader_DNxHDMxf(benchmark::State &state)
{
    ourDecode(state, g_clips.dnxhd, Util::FileType::mxf());
}
void BM_Av_DNxHDMxf(benchmark::State &state)
{
    avDecode(state, g_clips.dnxhd, AV_PIX_FMT_YUYV422);
}
// The DNx decoder's threads ("avid-dnxhd/thread-count", 4 unless set) against as many of the
// peer's, and the decoder on one thread per core against the peer's automatic count.
void BM_Av_DNxHDMxf_FourThreads(benchmark::State &state)
{
    avDecode(state, g_clips.dnxhd, AV_PIX_FMT_YUYV422, 4);
}
void BM_Reader_DNxHDMxf_AutoThreads(benchmark::State &state)
{
    ourDecodeWith(state, "avid-dnxhd", "thread-count", 0, g_clips.dnxhd, Util::FileType::mxf());
}

} // namespace

BENCHMARK(BM_Reader_ProResMov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reader_ProResMov_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Av_ProResMov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reader_H264Mov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Av_H264Mov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reader_DNxHDMxf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Av_DNxHDMxf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Av_DNxHDMxf_FourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reader_DNxHDMxf_AutoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The packing of the first picture the reader gives.
Media::FrameFormat::PixelPacking ourPacking(const QString &path, const Util::FileType &type)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path));
    files.setContainerType(type);
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(files));
    if (!reader || !reader->initialize() || !reader->frameStream())
        return Media::FrameFormat::PackingInvalid;
    return reader->frameStream()->getFrame().picture().pixelPacking();
}

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The readers announce their steps; printing that would be timed too.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false\nzuredi.*.info=false\nmedia.*.info=false"));
    Media::registerMediaReading();
    QTemporaryDir dir;
    if (!dir.isValid() || !Bench::makeHdClips(dir.path(), g_clips)) {
        std::fprintf(stderr, "cannot make the clips\n");
        return EXIT_FAILURE;
    }
    std::fprintf(stderr, "ours: ProRes %s, H.264 %s, DNxHD %s\n",
        qPrintable(Media::FrameFormat::pixelPackingAsString(ourPacking(g_clips.prores, Util::FileType::mov()))),
        qPrintable(Media::FrameFormat::pixelPackingAsString(ourPacking(g_clips.h264, Util::FileType::mov()))),
        qPrintable(Media::FrameFormat::pixelPackingAsString(ourPacking(g_clips.dnxhd, Util::FileType::mxf()))));
    return Bench::runWithPeers(argc, argv,
        {{"BM_Reader_ProResMov", "BM_Av_ProResMov"}, {"BM_Reader_ProResMov_OneThread", "BM_Av_ProResMov"},
            {"BM_Reader_H264Mov", "BM_Av_H264Mov"}, {"BM_Reader_DNxHDMxf", "BM_Av_DNxHDMxf"},
            {"BM_Reader_DNxHDMxf", "BM_Av_DNxHDMxf_FourThreads"},
            {"BM_Reader_DNxHDMxf_AutoThreads", "BM_Av_DNxHDMxf"}});
}
