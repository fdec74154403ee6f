// The display path at 1080p and UHD: a decoded picture into "yuv444p" with convertDisplay, then
// scaleAndConvert to 960x540 "rgb" (convertDisplayScaled: one pass for UYVY and 4:2:0), beside
// one libswscale context doing the same conversion and scaling at its cheapest filter (SWS_POINT,
// nearest samples like ours); "v210" has no libswscale form, so its peer first decodes the picture
// with libavcodec's v210 decoder. Then the codec-kit converter beside sws_scale called directly
// with the same context ("yuv444p" into "yuv422p" at the same size). All timed by the wall clock:
// our kernels run in bands on the pool, and the display path's libswscale context has as many
// slice threads as the pool has threads.
// Before timing, the set-up checks that both display paths give the same picture (the same
// samples, the colours apart only by the rounding of the two matrices).
#include "PeerRatios.h"
#include "ThreadedSwscale.h"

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

#include <QThreadPool>

#include <cstdio>
#include <memory>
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

// A picture whose samples change slowly along and across its lines, for comparing two paths
// that may pick neighbouring samples: what they then differ by is the colour rounding alone.
OwnedPicture smoothPicture(FrameFormat::PixelPacking packing, int width, int height)
{
    OwnedPicture picture = filledPicture(packing, width, height);
    const Picture &p = picture.picture();
    for (int plane = 0; plane < p.planes(); ++plane) {
        const Plane &bytes = p.plane(plane);
        for (int line = 0; line < bytes.lineCount(); ++line) {
            quint8 *at = bytes.line(line).quint8Ptr();
            const int lineBytes = bytes.fullBytesPerLine();
            if (packing == FrameFormat::PackingUYVY10) {
                const int blocks = lineBytes / 16;
                for (int block = 0; block < blocks; ++block) {
                    const quint32 v = 256 + quint32(block * 127 / blocks + line * 127 / bytes.lineCount());
                    const quint32 word = v | v << 10 | v << 20;
                    for (int w = 0; w < 4; ++w)
                        memcpy(at + 16 * block + 4 * w, &word, 4);
                }
                continue;
            }
            // Chroma near grey: colours far outside the RGB cube are clipped, and clipped
            // roundings part further.
            for (int k = 0; k < lineBytes; ++k) {
                const bool chroma = plane > 0 || (packing == FrameFormat::PackingUYVY422 && k % 2 == 0);
                const int range = chroma ? 20 : 63;
                at[k] = quint8((chroma ? 118 : 64) + k * range / lineBytes + line * range / bytes.lineCount());
            }
        }
    }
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
        PictureUtils::convertDisplayScaled(rgb.picture(), display.picture(), source.picture());
        benchmark::DoNotOptimize(rgb.mem().quint8Ptr());
    }
}

AVPixelFormat swscaleFormat(FrameFormat::PixelPacking packing)
{
    return packing == FrameFormat::PackingUYVY422 ? AV_PIX_FMT_UYVY422
        : packing == FrameFormat::PackingYUV420P  ? AV_PIX_FMT_YUV420P
                                                  : AV_PIX_FMT_YUV422P10LE;
}

// libswscale's display path from the same picture: one context from the packing straight to
// 960x540 RGB at its nearest samples, with the pool's threads as its slice threads; "v210" first
// through libavcodec's decoder.
class SwscaleDisplay
{
public:
    SwscaleDisplay(const OwnedPicture &source, FrameFormat::PixelPacking packing, int width, int height)
        : m_source(source)
        , m_scaler(std::make_unique<Bench::ThreadedSwscale>(width, height, swscaleFormat(packing), 960, 540,
              AV_PIX_FMT_RGB24, SWS_POINT, QThreadPool::globalInstance()->maxThreadCount()))
    {
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (packing == FrameFormat::PackingUYVY10) {
            const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_V210);
            m_decoder = avcodec_alloc_context3(codec);
            m_decoder->width = width;
            m_decoder->height = height;
            avcodec_open2(m_decoder, codec, nullptr);
            av_new_packet(m_packet, source.mem().size());
            memcpy(m_packet->data, source.mem().quint8Ptr(), size_t(source.mem().size()));
        }
    }
    ~SwscaleDisplay()
    {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_decoder);
    }

    bool ready() const { return m_scaler->ready(); }

    void convert(quint8 *rgb)
    {
        uint8_t *out[4] = {rgb, nullptr, nullptr, nullptr};
        const int outStride[4] = {960 * 3, 0, 0, 0};
        if (m_decoder) {
            avcodec_send_packet(m_decoder, m_packet);
            avcodec_receive_frame(m_decoder, m_frame);
            m_scaler->scale(m_frame, out, outStride);
            av_frame_unref(m_frame);
            return;
        }
        const Picture &in = m_source.picture();
        const uint8_t *planes[4] = {in.yPlane().mem().quint8Ptr(), nullptr, nullptr, nullptr};
        int strides[4] = {in.yPlane().fullBytesPerLine(), 0, 0, 0};
        for (int plane = 1; plane < in.planes(); ++plane) {
            planes[plane] = in.plane(plane).mem().quint8Ptr();
            strides[plane] = in.plane(plane).fullBytesPerLine();
        }
        m_scaler->scale(planes, strides, out, outStride);
    }

private:
    const OwnedPicture &m_source;
    std::unique_ptr<Bench::ThreadedSwscale> m_scaler;
    AVCodecContext *m_decoder = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
};

QByteArray swscaleDisplay(const OwnedPicture &source, int width, int height)
{
    QByteArray rgb(960 * 540 * 3, 0);
    SwscaleDisplay peer(source, source.picture().pixelPacking(), width, height);
    peer.convert(reinterpret_cast<quint8 *>(rgb.data()));
    return rgb;
}

void BM_DisplayPathSwscale(benchmark::State &state)
{
    const int width = int(state.range(1));
    const int height = width * 9 / 16;
    const FrameFormat::PixelPacking packing = packingOf(int(state.range(0)));
    const OwnedPicture source = filledPicture(packing, width, height);
    OwnedPicture rgb = filledPicture(FrameFormat::PackingRGB, 960, 540);
    SwscaleDisplay peer(source, packing, width, height);
    if (!peer.ready()) {
        state.SkipWithError("libswscale refused the threaded context");
        return;
    }
    for (auto _ : state) {
        peer.convert(rgb.mem().quint8Ptr());
        benchmark::DoNotOptimize(rgb.mem().quint8Ptr());
    }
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

// Both sides of the display path give the same picture: the same samples (of a smooth picture,
// since the two pick lines of another phase: ours keeps the fields apart), the colours apart only
// by the rounding of the two matrices. Prints the largest difference per packing and size.
bool samePixels()
{
    bool same = true;
    for (int packing = 0; packing < 3; ++packing) {
        for (int width : {1920, 3840}) {
            const int height = width * 9 / 16;
            const FrameFormat::PixelPacking source = packingOf(packing);
            const OwnedPicture picture = smoothPicture(source, width, height);
            OwnedPicture display = filledPicture(FrameFormat::PackingYUV444P, width, height);
            OwnedPicture ours = filledPicture(FrameFormat::PackingRGB, 960, 540);
            PictureUtils::convertDisplayScaled(ours.picture(), display.picture(), picture.picture());
            const QByteArray theirs = swscaleDisplay(picture, width, height);
            int largest = 0;
            const quint8 *a = ours.mem().quint8Ptr();
            for (int i = 0; i < 960 * 540 * 3; ++i)
                largest = qMax(largest, qAbs(int(a[i]) - int(quint8(theirs[i]))));
            std::fprintf(
                stderr, "display path, packing %d, width %d: largest difference %d\n", packing, width, largest);
            same = same && largest <= 4;
        }
    }
    return same;
}

int main(int argc, char **argv)
{
    if (!samePixels()) {
        std::fprintf(stderr, "the two display paths give other pictures\n");
        return 1;
    }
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
