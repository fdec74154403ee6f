// What the OpenGL display does for each new 1080i picture (8-bit 4:2:2, 1920 × 1080): the
// conversion to 4:4:4, the drop to one field, the packing into three bytes a pixel (RGB on the
// CPU path, Y'CbCr for the shader path) and, where a GL context can be made (run it under
// tests/support/ui/run-under-xvfb), the texture upload; beside one libswscale context making the
// same 1920 × 540 RGB, with and without the same upload, given as many slice threads as the pool
// that runs the display's bands has threads.
#include "PeerRatios.h"
#include "ThreadedSwscale.h"
#include "playback/display/GLTextureBuilder.h"

#include "TestPictures.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QSize pictureSize(1920, 1080);
const QSize fieldSize(1920, 540);

const Media::OwnedPicture &picture()
{
    static const Media::OwnedPicture bars = TestPictures::bars(
        pictureSize, Media::FrameFormat::PackingYUV422P, Media::FrameFormat::DominanceTopFieldFirst);
    return bars;
}

// A current context with one texture, or none.
struct GLTarget
{
    QOffscreenSurface surface;
    QOpenGLContext context;
    GLuint texture = 0;

    bool make()
    {
        surface.create();
        if (!context.create() || !context.makeCurrent(&surface))
            return false;
        QOpenGLFunctions *f = context.functions();
        f->glGenTextures(1, &texture);
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        return true;
    }

    void upload(const QSize &size, const void *bytes)
    {
        QOpenGLFunctions *f = context.functions();
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size.width(), size.height(), 0, GL_RGB, GL_UNSIGNED_BYTE, bytes);
        // The upload is done when the driver has the bytes.
        f->glFinish();
    }
};

GLTarget *g_gl = nullptr;

void BM_GLTexture(benchmark::State &state, GLTextureBuilder::Packing packing, bool upload)
{
    if (upload && !g_gl) {
        state.SkipWithError("no GL context (run under run-under-xvfb)");
        return;
    }
    GLTextureBuilder builder;
    for (auto _ : state) {
        builder.build(picture().picture(), true, packing);
        if (upload)
            g_gl->upload(builder.size(), builder.bytes().constData());
        benchmark::DoNotOptimize(builder.bytes().constData());
    }
    if (builder.size() != fieldSize)
        state.SkipWithError("unexpected texture size");
    state.SetItemsProcessed(state.iterations());
}

void BM_Swscale(benchmark::State &state, bool upload)
{
    if (upload && !g_gl) {
        state.SkipWithError("no GL context (run under run-under-xvfb)");
        return;
    }
    const Media::Picture &in = picture().picture();
    // Point sampling halves the height by taking every other line, as the display's field drop.
    Bench::ThreadedSwscale scaler(pictureSize.width(), pictureSize.height(), AV_PIX_FMT_YUV422P, fieldSize.width(),
        fieldSize.height(), AV_PIX_FMT_RGB24, SWS_POINT, QThreadPool::globalInstance()->maxThreadCount());
    if (!scaler.ready()) {
        state.SkipWithError("libswscale refused the threaded context");
        return;
    }
    std::vector<uint8_t> rgb(size_t(fieldSize.width()) * fieldSize.height() * 3);
    const uint8_t *planes[4] = {in.yPlane().mem().constQuint8Ptr(), in.uPlane().mem().constQuint8Ptr(),
        in.vPlane().mem().constQuint8Ptr(), nullptr};
    const int strides[4]
        = {in.yPlane().fullBytesPerLine(), in.uPlane().fullBytesPerLine(), in.vPlane().fullBytesPerLine(), 0};
    uint8_t *out[4] = {rgb.data(), nullptr, nullptr, nullptr};
    const int outStrides[4] = {fieldSize.width() * 3, 0, 0, 0};
    for (auto _ : state) {
        if (!scaler.scale(planes, strides, out, outStrides)) {
            state.SkipWithError("libswscale refused the picture");
            break;
        }
        if (upload)
            g_gl->upload(fieldSize, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Wall-clock time throughout: the display's conversions run in bands on the global thread pool,
// which the processor time of the benchmark's own thread would leave out.
BENCHMARK_CAPTURE(BM_GLTexture, rgb, GLTextureBuilder::Packing::Rgb, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_GLTexture, ycbcr, GLTextureBuilder::Packing::YCbCr, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Swscale, rgb, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_GLTexture, rgb_upload, GLTextureBuilder::Packing::Rgb, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Swscale, rgb_upload, true)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    picture();
    std::unique_ptr<GLTarget> gl(new GLTarget);
    if (gl->make())
        g_gl = gl.get();
    else
        fprintf(stderr, "no GL context: the upload benchmarks are skipped\n");
    return Bench::runWithPeers(argc, argv,
        {{"BM_GLTexture/rgb", "BM_Swscale/rgb"}, {"BM_GLTexture/ycbcr", "BM_Swscale/rgb"},
            {"BM_GLTexture/rgb_upload", "BM_Swscale/rgb_upload"}});
}
