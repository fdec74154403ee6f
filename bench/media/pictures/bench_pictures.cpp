// The display path at 1080p and UHD: a decoded picture into "yuv444p" with convertDisplay, then
// scaleAndConvert to 960x540 "rgb", beside one libswscale context doing the same conversion and
// scaling at its cheapest filter (SWS_POINT, nearest samples like ours); "v210" has no
// libswscale form, so its peer first decodes the picture with libavcodec's v210 decoder. Then the
// codec-kit converter beside sws_scale called directly with the same context ("yuv444p" into
// "yuv422p" at the same size). All timed by the wall clock: our kernels run in bands on the pool.
#include "PeerRatios.h"

#include "media/kernels/PackedTenBitScalers.h"
#include "media/pictures/ConversionParameters.h"
#include "media/pictures/OwnedPicture.h"
#include "media/pictures/utils/MainConceptPictureConverter.h"
#include "media/pictures/utils/PictureUtils.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <random>

using namespace Media;

namespace {

OwnedPicture filledPicture(FrameFormat::PixelPacking packing, int width, int height)
{
    OwnedPicture picture(packing, FrameFormat::DominanceProgressive, FrameFormat::PhysicalDominanceUndefined,
        FrameGeometry::simple(width, height), ColorTable());
    std::mt19937 random(1);
    const Mem::Section memory = picture.mem();
    for (int i = 0; i < memory.size(); ++i)
        memory.quint8Ptr()[i] = quint8(64 + random() % 128);
    return picture;
}

FrameFormat::PixelPacking packingOf(int index)
{
    const FrameFormat::PixelPacking packings[3]
        = {FrameFormat::PackingUYVY422, FrameFormat::PackingYUV420P, FrameFormat::PackingUYVY10};
    return packings[index];
}

void BM_DisplayPath(benchmark::State &state)
{
    const int width = int(state.range(1));
    const int height = width * 9 / 16;
    const OwnedPicture source = filledPicture(packingOf(int(state.range(0))), width, height);
    OwnedPicture display = filledPicture(FrameFormat::PackingYUV444P, width, height);
    OwnedPicture rgb = filledPicture(FrameFormat::PackingRGB, 960, 540);
    for (auto _ : state) {
        PictureUtils::convertDisplay(display.picture(), source.picture());
        PictureUtils::scaleAndConvert(rgb.picture(), display.picture());
        benchmark::DoNotOptimize(rgb.mem().quint8Ptr());
    }
}

void BM_DisplayPathSwscale(benchmark::State &state)
{
    const int width = int(state.range(1));
    const int height = width * 9 / 16;
    const FrameFormat::PixelPacking packing = packingOf(int(state.range(0)));
    const OwnedPicture source = filledPicture(packing, width, height);
    OwnedPicture rgb = filledPicture(FrameFormat::PackingRGB, 960, 540);
    const AVPixelFormat format = packing == FrameFormat::PackingUYVY422 ? AV_PIX_FMT_UYVY422
        : packing == FrameFormat::PackingYUV420P                        ? AV_PIX_FMT_YUV420P
                                                                        : AV_PIX_FMT_YUV422P10LE;
    SwsContext *context
        = sws_getContext(width, height, format, 960, 540, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    AVCodecContext *decoder = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    if (packing == FrameFormat::PackingUYVY10) {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_V210);
        decoder = avcodec_alloc_context3(codec);
        decoder->width = width;
        decoder->height = height;
        avcodec_open2(decoder, codec, nullptr);
        av_new_packet(packet, source.mem().size());
        memcpy(packet->data, source.mem().quint8Ptr(), size_t(source.mem().size()));
    }
    const Picture &in = source.picture();
    uint8_t *out[4] = {rgb.mem().quint8Ptr(), nullptr, nullptr, nullptr};
    const int outStride[4] = {960 * 3, 0, 0, 0};
    for (auto _ : state) {
        if (decoder) {
            avcodec_send_packet(decoder, packet);
            avcodec_receive_frame(decoder, frame);
            sws_scale(context, frame->data, frame->linesize, 0, height, out, outStride);
            av_frame_unref(frame);
        } else {
            const uint8_t *planes[4] = {in.yPlane().mem().quint8Ptr(), nullptr, nullptr, nullptr};
            int strides[4] = {in.yPlane().fullBytesPerLine(), 0, 0, 0};
            for (int plane = 1; plane < in.planes(); ++plane) {
                planes[plane] = in.plane(plane).mem().quint8Ptr();
                strides[plane] = in.plane(plane).fullBytesPerLine();
            }
            sws_scale(context, planes, strides, 0, height, out, outStride);
        }
        benchmark::DoNotOptimize(out[0]);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    sws_freeContext(context);
}

void BM_KitConverter(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = width * 9 / 16;
    const OwnedPicture source = filledPicture(FrameFormat::PackingYUV444P, width, height);
    OwnedPicture destination = filledPicture(FrameFormat::PackingYUV422P, width, height);
    MainConceptPictureConverter converter(
        FrameSize(width, height), FrameFormat::PackingYUV444P, FrameSize(width, height), FrameFormat::PackingYUV422P);
    converter.initialize();
    for (auto _ : state)
        converter.convert(source.picture(), destination.picture(), 0, 0);
}

void BM_SwscaleDirect(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = width * 9 / 16;
    const OwnedPicture source = filledPicture(FrameFormat::PackingYUV444P, width, height);
    OwnedPicture destination = filledPicture(FrameFormat::PackingYUV422P, width, height);
    SwsContext *context = sws_getContext(
        width, height, AV_PIX_FMT_YUV444P, width, height, AV_PIX_FMT_YUV422P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    const Picture &in = source.picture();
    const Picture &out = destination.picture();
    const uint8_t *planes[4]
        = {in.yPlane().mem().quint8Ptr(), in.uPlane().mem().quint8Ptr(), in.vPlane().mem().quint8Ptr(), nullptr};
    const int strides[4] = {width, width, width, 0};
    uint8_t *outPlanes[4]
        = {out.yPlane().mem().quint8Ptr(), out.uPlane().mem().quint8Ptr(), out.vPlane().mem().quint8Ptr(), nullptr};
    const int outStrides[4] = {width, width / 2, width / 2, 0};
    for (auto _ : state)
        sws_scale(context, planes, strides, 0, height, outPlanes, outStrides);
    sws_freeContext(context);
}

// Packing index (uyvy422, yuv420p, v210) and frame width (1080p, UHD).
void displayArguments(benchmark::internal::Benchmark *benchmark)
{
    for (int packing = 0; packing < 3; ++packing)
        for (int width : {1920, 3840})
            benchmark->Args({packing, width});
    benchmark->ArgNames({"packing", "width"});
    benchmark->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_DisplayPath)->Apply(displayArguments);
BENCHMARK(BM_DisplayPathSwscale)->Apply(displayArguments);
BENCHMARK(BM_KitConverter)->Arg(1920)->Arg(3840)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwscaleDirect)->Arg(1920)->Arg(3840)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    std::vector<Bench::Peer> peers;
    for (int packing = 0; packing < 3; ++packing)
        for (int width : {1920, 3840}) {
            const std::string args = "/packing:" + std::to_string(packing) + "/width:" + std::to_string(width);
            peers.push_back({"BM_DisplayPath" + args, "BM_DisplayPathSwscale" + args});
        }
    for (int width : {1920, 3840})
        peers.push_back({"BM_KitConverter/" + std::to_string(width), "BM_SwscaleDirect/" + std::to_string(width)});
    return Bench::runWithPeers(argc, argv, peers);
}
