// Opening a clip and getting its first picture, as playback does when a clip is loaded, beside
// FFmpeg doing the same work: ten seconds of 1920x1080 at 25 fps as ProRes 422 HQ and H.264 (x264,
// with B frames) in MOV and DNxHD 145 in MXF.
// - ours: Reader::create, initialize and the frame stream's first frame, whose picture is
//   decoded in the packing the reader gives;
// - the peer: avformat_open_input (without avformat_find_stream_info, which would read and
//   decode packets to find what the headers leave out), a libavcodec decoder on one thread, the
//   video stream's packets sent until the first picture comes, and that picture converted by
//   libswscale into the packing ours gives where the codec's differs (4:2:0 H.264 into planar
//   4:2:2, DNxHD into packed YUYV; ProRes comes as the codec gives it). Everything the peer opens it closes inside the
//   timed loop, as the reader is deleted inside ours.
// The files are made once by the ffmpeg tool into a temporary folder and read from the page
// cache.
#include "media/clipfiles/ClipFiles.h"
#include "media/readers/FrameStream.h"
#include "media/readers/Reader.h"
#include "media/registration/MediaReading.h"
#include "util/filetypes/FileType.h"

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

Bench::HdClips g_clips;

void ourOpen(benchmark::State &state, const QString &path, const Util::FileType &type)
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
        const Media::Frame frame = reader->frameStream()->getFrame();
        if (frame.isNull()) {
            state.SkipWithError("no first picture");
            return;
        }
        benchmark::DoNotOptimize(frame.picture().yPlane().mem().ucharPtr());
    }
}

// One open of the peer; false when it gave no picture.
bool avOpenFirst(const QByteArray &name, AVPixelFormat target)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
        return false;
    const AVCodec *codec = nullptr;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (video < 0 || !context || avcodec_parameters_to_context(context, format->streams[video]->codecpar) < 0
        || (context->thread_count = 1, avcodec_open2(context, codec, nullptr) < 0)) {
        avcodec_free_context(&context);
        avformat_close_input(&format);
        return false;
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    bool decoded = false;
    bool ended = false;
    while (!decoded && !ended) {
        if (av_read_frame(format, packet) < 0) {
            avcodec_send_packet(context, nullptr);
            ended = true;
        } else {
            const bool sent = packet->stream_index == video && avcodec_send_packet(context, packet) >= 0;
            av_packet_unref(packet);
            if (!sent)
                continue;
        }
        decoded = avcodec_receive_frame(context, frame) >= 0;
    }
    bool converted = decoded;
    if (decoded && frame->format != target) {
        SwsContext *scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
            frame->height, target, SWS_BICUBIC, nullptr, nullptr, nullptr);
        AVFrame *picture = av_frame_alloc();
        picture->format = target;
        picture->width = frame->width;
        picture->height = frame->height;
        converted = scaler && av_frame_get_buffer(picture, 64) == 0
            && sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, picture->data, picture->linesize)
                == frame->height;
        benchmark::DoNotOptimize(picture->data[0]);
        av_frame_free(&picture);
        sws_freeContext(scaler);
    }
    benchmark::DoNotOptimize(frame->data[0]);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return converted;
}

void avOpen(benchmark::State &state, const QString &path, AVPixelFormat target)
{
    const QByteArray name = QFile::encodeName(path);
    for (auto _ : state) {
        if (!avOpenFirst(name, target)) {
            state.SkipWithError("no first picture");
            return;
        }
    }
}

void BM_Reader_OpenFirst_ProResMov(benchmark::State &state)
{
    ourOpen(state, g_clips.prores, Util::FileType::mov());
}
void BM_Av_OpenFirst_ProResMov(benchmark::State &state)
{
    avOpen(state, g_clips.prores, AV_PIX_FMT_YUV422P10LE);
}
void BM_Reader_OpenFirst_H264Mov(benchmark::State &state)
{
    ourOpen(state, g_clips.h264, Util::FileType::mov());
}
void BM_Av_OpenFirst_H264Mov(benchmark::State &state)
{
    avOpen(state, g_clips.h264, AV_PIX_FMT_YUV422P);
}
void BM_Reader_OpenFirst_DNxHDMxf(benchmark::State &state)
{
    ourOpen(state, g_clips.dnxhd, Util::FileType::mxf());
}
void BM_Av_OpenFirst_DNxHDMxf(benchmark::State &state)
{
    avOpen(state, g_clips.dnxhd, AV_PIX_FMT_YUYV422);
}

} // namespace

BENCHMARK(BM_Reader_OpenFirst_ProResMov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Av_OpenFirst_ProResMov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reader_OpenFirst_H264Mov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Av_OpenFirst_H264Mov)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reader_OpenFirst_DNxHDMxf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Av_OpenFirst_DNxHDMxf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The packing of the first picture the reader gives, which the peer converts into.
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
        {{"BM_Reader_OpenFirst_ProResMov", "BM_Av_OpenFirst_ProResMov"},
            {"BM_Reader_OpenFirst_H264Mov", "BM_Av_OpenFirst_H264Mov"},
            {"BM_Reader_OpenFirst_DNxHDMxf", "BM_Av_OpenFirst_DNxHDMxf"}});
}
