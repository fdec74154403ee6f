#include "media/codeckit/FrameWriter.h"

#include "media/codeckit/ParallelTasks.h"
#include "media/codeckit/ScalerColorDetails.h"
#include "media/codeckit/V210Encoder.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Media {
namespace CodecKit {

namespace {

// Descriptors larger than this are refused rather than trusted.
constexpr int MaxSide = 16384;
// A picture at most this many lines shorter than the descriptor is padded, not scaled.
constexpr int MaxPaddedLines = 16;
// libswscale's vector code may write a line's bytes up to this alignment (as libavutil pads its
// own lines); lines with less room are scaled into a buffer of the writer's and copied.
constexpr int ScalerLineAlignment = 64;

// For each libavcodec plane, the descriptor plane that holds it: three-plane descriptors keep the
// picture's third plane second (Y, Cr, Cb, and R, B, G for planar RGB).
constexpr int yuvPlanes[3] = {0, 2, 1};
constexpr int gbrPlanes[3] = {2, 1, 0};
constexpr int packedPlane[3] = {0, -1, -1};

// One line of planar 4:2:2 of an even width into packed Y'CbCr (YUYV, or UYVY when chromaFirst):
// the same samples in another order, as libswscale's unscaled repacking writes them.
void interleave422Line(const uint8_t *y, const uint8_t *u, const uint8_t *v, uint8_t *out, int width, bool chromaFirst)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i *>(y + x));
        const __m128i chroma = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(u + x / 2)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(v + x / 2)));
        const __m128i low = chromaFirst ? _mm_unpacklo_epi8(chroma, luma) : _mm_unpacklo_epi8(luma, chroma);
        const __m128i high = chromaFirst ? _mm_unpackhi_epi8(chroma, luma) : _mm_unpackhi_epi8(luma, chroma);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * x), low);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * x + 16), high);
    }
#endif
    // The width is even: whole pairs.
    for (; x + 1 < width; x += 2) {
        uint8_t *at = out + 2 * x;
        at[chromaFirst ? 1 : 0] = y[x];
        at[chromaFirst ? 3 : 2] = y[x + 1];
        at[chromaFirst ? 0 : 1] = u[x / 2];
        at[chromaFirst ? 2 : 3] = v[x / 2];
    }
}

struct Target
{
    uint32_t fourcc;
    AVPixelFormat format; // for "v210": what is packed into it
    const int *planes;
};

const Target targets[] = {
    {makeFourcc("YV12"), AV_PIX_FMT_YUV420P, yuvPlanes},
    {makeFourcc("I420"), AV_PIX_FMT_YUV420P, yuvPlanes},
    {makeFourcc("IYUV"), AV_PIX_FMT_YUV420P, yuvPlanes},
    {makeFourcc("YV16"), AV_PIX_FMT_YUV422P, yuvPlanes},
    {makeFourcc("I422"), AV_PIX_FMT_YUV422P, yuvPlanes},
    {makeFourcc("YV24"), AV_PIX_FMT_YUV444P, yuvPlanes},
    {makeFourcc("I444"), AV_PIX_FMT_YUV444P, yuvPlanes},
    {makeFourcc("YUY2"), AV_PIX_FMT_YUYV422, packedPlane},
    {makeFourcc("YUYV"), AV_PIX_FMT_YUYV422, packedPlane},
    {makeFourcc("UYVY"), AV_PIX_FMT_UYVY422, packedPlane},
    {makeFourcc("YVYU"), AV_PIX_FMT_YVYU422, packedPlane},
    {makeFourcc("GRAY"), AV_PIX_FMT_GRAY8, packedPlane},
    {makeFourcc("RGB3"), AV_PIX_FMT_RGB24, packedPlane},
    {makeFourcc("v210"), AV_PIX_FMT_YUV422P10LE, packedPlane},
    {makeFourcc("W009"), AV_PIX_FMT_YUV420P9LE, yuvPlanes},
    {makeFourcc("W010"), AV_PIX_FMT_YUV420P10LE, yuvPlanes},
    {makeFourcc("W012"), AV_PIX_FMT_YUV420P12LE, yuvPlanes},
    {makeFourcc("W014"), AV_PIX_FMT_YUV420P14LE, yuvPlanes},
    {makeFourcc("W016"), AV_PIX_FMT_YUV420P16LE, yuvPlanes},
    {makeFourcc("W209"), AV_PIX_FMT_YUV422P9LE, yuvPlanes},
    {makeFourcc("W210"), AV_PIX_FMT_YUV422P10LE, yuvPlanes},
    {makeFourcc("W212"), AV_PIX_FMT_YUV422P12LE, yuvPlanes},
    {makeFourcc("W214"), AV_PIX_FMT_YUV422P14LE, yuvPlanes},
    {makeFourcc("W216"), AV_PIX_FMT_YUV422P16LE, yuvPlanes},
    {makeFourcc("W409"), AV_PIX_FMT_YUV444P9LE, yuvPlanes},
    {makeFourcc("W410"), AV_PIX_FMT_YUV444P10LE, yuvPlanes},
    {makeFourcc("W412"), AV_PIX_FMT_YUV444P12LE, yuvPlanes},
    {makeFourcc("W414"), AV_PIX_FMT_YUV444P14LE, yuvPlanes},
    {makeFourcc("W416"), AV_PIX_FMT_YUV444P16LE, yuvPlanes},
    {makeFourcc("R24P"), AV_PIX_FMT_GBRP, gbrPlanes},
    {makeFourcc("R27P"), AV_PIX_FMT_GBRP9LE, gbrPlanes},
    {makeFourcc("R30P"), AV_PIX_FMT_GBRP10LE, gbrPlanes},
    {makeFourcc("R36P"), AV_PIX_FMT_GBRP12LE, gbrPlanes},
    {makeFourcc("R42P"), AV_PIX_FMT_GBRP14LE, gbrPlanes},
    {makeFourcc("R48P"), AV_PIX_FMT_GBRP16LE, gbrPlanes},
};

const Target *targetOf(uint32_t fourcc)
{
    for (const Target &target : targets) {
        if (target.fourcc == fourcc)
            return &target;
    }
    return nullptr;
}

// The full-range ("J") formats are their plain twins with the full range.
AVPixelFormat plainFormat(AVPixelFormat format, bool *fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        *fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        *fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

bool isRgb(AVPixelFormat format)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

int chromaShift(AVPixelFormat format)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    return descriptor ? descriptor->log2_chroma_h : 0;
}

int planeLines(AVPixelFormat format, int plane, int height)
{
    const int shift = plane == 0 ? 0 : chromaShift(format);
    return (height + (1 << shift) - 1) >> shift;
}

void noFree(void *, uint8_t *) { }

// A picture as libswscale and libavcodec take it, over memory that is not libavutil's.
struct FrameView
{
    AVFrame *frame = av_frame_alloc();
    ~FrameView() { av_frame_free(&frame); }
};

struct ScalerKey
{
    AVPixelFormat sourceFormat = AV_PIX_FMT_NONE;
    int sourceWidth = 0;
    int sourceHeight = 0;
    AVPixelFormat destinationFormat = AV_PIX_FMT_NONE;
    int destinationWidth = 0;
    int destinationHeight = 0;
    int field = 0; // 0 the whole frame, 1 the top field, 2 the bottom field
    bool sourceFull = false;
    bool destinationFull = false;
    bool operator==(const ScalerKey &other) const
    {
        return sourceFormat == other.sourceFormat && sourceWidth == other.sourceWidth
            && sourceHeight == other.sourceHeight && destinationFormat == other.destinationFormat
            && destinationWidth == other.destinationWidth && destinationHeight == other.destinationHeight
            && field == other.field && sourceFull == other.sourceFull && destinationFull == other.destinationFull;
    }
};

// A scaler on the calling thread for a run's first picture and one of slice threads for the
// pictures that follow it: the threaded one sets up a context of its own per core, which costs
// more than one picture's scaling saves.
struct Scaler
{
    ScalerKey key;
    SwsContext *oneThread = nullptr;
    SwsContext *threaded = nullptr;
};

} // namespace

struct FrameWriter::Private
{
    ~Private()
    {
        for (Scaler &scaler : scalers) {
            sws_freeContext(scaler.oneThread);
            sws_freeContext(scaler.threaded);
        }
        av_frame_free(&packed);
        av_frame_free(&scaled);
    }

    SwsContext *scalerFor(const ScalerKey &key, bool oneThread);
    int convert(AVFrame *destination, const AVFrame *source, AVPixelFormat sourceFormat, bool sourceFull,
        bool destinationFull, int colorspace);
    int scale(AVFrame *destination, const AVFrame *source, const ScalerKey &key, bool sourceFull, bool destinationFull,
        int colorspace);

    // A picture of the format and size in memory of the writer's, kept for the next one.
    AVFrame *scratch(AVFrame *&frame, AVPixelFormat format, int width, int height);

    Scaler scalers[3];
    bool runStarts = true; // the next picture is the first of a run
    AVFrame *packed = nullptr; // the 10-bit 4:2:2 picture packed into "v210"
    AVFrame *scaled = nullptr; // what libswscale wrote, for descriptors with tight lines
    V210Encoder v210;
};

SwsContext *FrameWriter::Private::scalerFor(const ScalerKey &key, bool oneThread)
{
    Scaler &scaler = scalers[key.field];
    if (!(scaler.key == key)) {
        sws_freeContext(scaler.oneThread);
        sws_freeContext(scaler.threaded);
        scaler.oneThread = nullptr;
        scaler.threaded = nullptr;
        scaler.key = key;
    }
    SwsContext *&made = oneThread ? scaler.oneThread : scaler.threaded;
    if (made)
        return made;
    made = sws_alloc_context();
    SwsContext *context = made;
    if (!context)
        return nullptr;
    av_opt_set_int(context, "srcw", key.sourceWidth, 0);
    av_opt_set_int(context, "srch", key.sourceHeight, 0);
    av_opt_set_int(context, "src_format", key.sourceFormat, 0);
    av_opt_set_int(context, "dstw", key.destinationWidth, 0);
    av_opt_set_int(context, "dsth", key.destinationHeight, 0);
    av_opt_set_int(context, "dst_format", key.destinationFormat, 0);
    av_opt_set_int(context, "sws_flags", SWS_BICUBIC, 0);
    // The count is given, never "auto": with one CPU, libswscale 6 sets a threaded context up
    // as a single one and loses the pictures it made for the threaded one.
    av_opt_set_int(context, "threads", oneThread ? 1 : std::max(1, av_cpu_count()), 0);
    // Known before the set-up, so that no range-blind shortcut is chosen for a range change.
    if (!isRgb(key.sourceFormat))
        av_opt_set_int(context, "src_range", key.sourceFull ? 1 : 0, 0);
    if (!isRgb(key.destinationFormat))
        av_opt_set_int(context, "dst_range", key.destinationFull ? 1 : 0, 0);
    // 4:2:0 chroma of a field sits a quarter of a chroma line lower (top) or higher (bottom).
    if (key.field != 0) {
        const int position = key.field == 1 ? 64 : 192;
        if (chromaShift(key.sourceFormat) == 1)
            av_opt_set_int(context, "src_v_chr_pos", position, 0);
        if (chromaShift(key.destinationFormat) == 1)
            av_opt_set_int(context, "dst_v_chr_pos", position, 0);
    }
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        made = nullptr;
    }
    return made;
}

int FrameWriter::Private::scale(AVFrame *destination, const AVFrame *source, const ScalerKey &key, bool sourceFull,
    bool destinationFull, int colorspace)
{
    SwsContext *scaler = scalerFor(key, runStarts);
    if (!scaler)
        return WriteFailed;
    const bool matrixGiven = colorspace != AVCOL_SPC_UNSPECIFIED && colorspace != AVCOL_SPC_RGB;
    setScalerColorDetails(scaler, !isRgb(key.sourceFormat), sourceFull, !isRgb(key.destinationFormat), destinationFull,
        matrixGiven ? sws_getCoefficients(colorspace) : nullptr);
    return sws_scale_frame(scaler, destination, source) < 0 ? int(WriteFailed) : int(WriteOk);
}

int FrameWriter::Private::convert(AVFrame *destination, const AVFrame *source, AVPixelFormat sourceFormat,
    bool sourceFull, bool destinationFull, int colorspace)
{
    const auto destinationFormat = AVPixelFormat(destination->format);
    if (sourceFormat == destinationFormat && sourceFull == destinationFull && source->width == destination->width
        && source->height == destination->height) {
        const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(sourceFormat);
        const int planes = av_pix_fmt_count_planes(sourceFormat);
        int lineBytes[4] = {0, 0, 0, 0};
        av_image_fill_linesizes(lineBytes, sourceFormat, source->width);
        if (!descriptor)
            return WriteOk;
        // In bands of lines at once: a plain copy, but of a whole picture.
        const int count = bandCountForLines(source->height);
        runTasks(count, [&](int index) {
            for (int plane = 0; plane < planes; ++plane) {
                const int lines = planeLines(sourceFormat, plane, source->height);
                const int first = lines * index / count;
                const int last = lines * (index + 1) / count;
                av_image_copy_plane(destination->data[plane] + std::ptrdiff_t(first) * destination->linesize[plane],
                    destination->linesize[plane], source->data[plane] + std::ptrdiff_t(first) * source->linesize[plane],
                    source->linesize[plane], lineBytes[plane], last - first);
            }
        });
        return WriteOk;
    }

    // Planar 4:2:2 into packed 4:2:2 of the same size and range only moves the samples: in bands,
    // not through libswscale, whose repacking runs on one thread.
    const bool packed422 = destinationFormat == AV_PIX_FMT_YUYV422 || destinationFormat == AV_PIX_FMT_UYVY422;
    if (sourceFormat == AV_PIX_FMT_YUV422P && packed422 && sourceFull == destinationFull
        && source->width == destination->width && source->height == destination->height && source->width % 2 == 0) {
        const bool chromaFirst = destinationFormat == AV_PIX_FMT_UYVY422;
        // A run's first picture on the calling thread, as for the scalers: the pool's threads may
        // not be running yet.
        const int count = runStarts ? 1 : bandCountForLines(source->height);
        runTasks(count, [&](int index) {
            const int last = source->height * (index + 1) / count;
            for (int line = source->height * index / count; line < last; ++line)
                interleave422Line(source->data[0] + std::ptrdiff_t(line) * source->linesize[0],
                    source->data[1] + std::ptrdiff_t(line) * source->linesize[1],
                    source->data[2] + std::ptrdiff_t(line) * source->linesize[2],
                    destination->data[0] + std::ptrdiff_t(line) * destination->linesize[0], source->width, chromaFirst);
        });
        return WriteOk;
    }

    ScalerKey key;
    key.sourceFormat = sourceFormat;
    key.sourceWidth = source->width;
    key.sourceHeight = source->height;
    key.destinationFormat = destinationFormat;
    key.destinationWidth = destination->width;
    key.destinationHeight = destination->height;
    key.sourceFull = sourceFull;
    key.destinationFull = destinationFull;
    // Interlaced lines that are resampled vertically keep to their own field.
    const bool resampledVertically
        = source->height != destination->height || chromaShift(sourceFormat) != chromaShift(destinationFormat);
    const bool byField = source->interlaced_frame && resampledVertically && source->height % 2 == 0
        && destination->height % 2 == 0 && source->height >= 4 && destination->height >= 4;
    if (!byField) {
        // libswscale counts the source's lines from the frame, whatever else it holds.
        return scale(destination, source, key, sourceFull, destinationFull, colorspace);
    }
    key.sourceHeight /= 2;
    key.destinationHeight /= 2;
    AVFrame *sourceField = av_frame_clone(source);
    AVFrame *destinationField = av_frame_clone(destination);
    int result = sourceField && destinationField ? int(WriteOk) : int(WriteFailed);
    for (int field = 1; field <= 2 && result == WriteOk; ++field) {
        for (int plane = 0; plane < 4; ++plane) {
            if (source->data[plane]) {
                sourceField->data[plane] = source->data[plane] + (field - 1) * source->linesize[plane];
                sourceField->linesize[plane] = source->linesize[plane] * 2;
            }
            if (destination->data[plane]) {
                destinationField->data[plane] = destination->data[plane] + (field - 1) * destination->linesize[plane];
                destinationField->linesize[plane] = destination->linesize[plane] * 2;
            }
        }
        sourceField->height = key.sourceHeight;
        destinationField->height = key.destinationHeight;
        key.field = field;
        result = scale(destinationField, sourceField, key, sourceFull, destinationFull, colorspace);
    }
    av_frame_free(&sourceField);
    av_frame_free(&destinationField);
    return result;
}

AVFrame *FrameWriter::Private::scratch(AVFrame *&frame, AVPixelFormat format, int width, int height)
{
    if (!frame || frame->format != format || frame->width != width || frame->height != height) {
        av_frame_free(&frame);
        frame = av_frame_alloc();
        if (!frame)
            return nullptr;
        frame->format = format;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame, ScalerLineAlignment) < 0) {
            av_frame_free(&frame);
            return nullptr;
        }
    }
    return av_frame_make_writable(frame) < 0 ? nullptr : frame;
}

FrameWriter::FrameWriter()
    : d(new Private)
{
}

FrameWriter::~FrameWriter() = default;

void FrameWriter::startRun()
{
    d->runStarts = true;
}

bool FrameWriter::supports(uint32_t fourcc)
{
    return targetOf(fourcc) != nullptr;
}

int FrameWriter::write(const AVFrame *picture, const frame_tt &destination, RangeMode range)
{
    const Target *target = targetOf(destination.fourcc);
    const int width = int(destination.width);
    const int height = int(destination.height);
    if (!target || destination.width == 0 || destination.height == 0 || width > MaxSide || height > MaxSide)
        return WriteBadDescriptor;
    const bool v210 = destination.fourcc == makeFourcc("v210");
    const AVPixelFormat format = target->format;
    const int planes = av_pix_fmt_count_planes(format);
    int lineBytes[4] = {0, 0, 0, 0};
    if (av_image_fill_linesizes(lineBytes, format, width) < 0 || (v210 && width % 2 != 0))
        return WriteBadDescriptor;
    if (v210)
        lineBytes[0] = V210Encoder::lineBytes(width);
    const int descriptorPlanes = v210 ? 1 : planes;
    for (int plane = 0; plane < descriptorPlanes; ++plane) {
        const int index = target->planes[plane];
        if (!destination.planes[index] || destination.strides[index] < lineBytes[plane])
            return WriteBadDescriptor;
    }
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return WriteFailed;

    bool sourceFull = picture->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat sourceFormat = plainFormat(AVPixelFormat(picture->format), &sourceFull);
    if (isRgb(sourceFormat))
        sourceFull = true;
    const bool destinationFull = range == KeepRange && sourceFull && !isRgb(format);
    const int colorspace = isRgb(sourceFormat) != isRgb(format) ? int(picture->colorspace) : AVCOL_SPC_UNSPECIFIED;

    // A picture a few lines short of the descriptor goes to its top lines, unscaled.
    const bool padded
        = picture->width == width && picture->height < height && height - picture->height < MaxPaddedLines;
    const int windowHeight = padded ? picture->height : height;

    // The descriptor's planes; for "v210" the planar picture to pack, and for descriptors whose
    // lines leave libswscale too little room, the writer's own copy of them.
    AVFrame *window = nullptr;
    bool copyOut = false;
    FrameView view;
    if (v210) {
        window = d->scratch(d->packed, AV_PIX_FMT_YUV422P10LE, width, windowHeight);
    } else {
        const bool plainCopy = sourceFormat == format && sourceFull == destinationFull && picture->width == width
            && picture->height == windowHeight;
        bool roomy = true;
        for (int plane = 0; plane < planes; ++plane)
            roomy &= destination.strides[target->planes[plane]] >= FFALIGN(lineBytes[plane], ScalerLineAlignment);
        if (plainCopy || roomy) {
            window = view.frame;
            if (window) {
                window->format = format;
                window->width = width;
                window->height = windowHeight;
                for (int plane = 0; plane < planes; ++plane) {
                    window->data[plane] = destination.planes[target->planes[plane]];
                    window->linesize[plane] = destination.strides[target->planes[plane]];
                }
                // libswscale writes into a frame only through a buffer reference; this one owns
                // nothing.
                window->buf[0] = av_buffer_create(destination.planes[target->planes[0]], 1, noFree, nullptr, 0);
                if (!window->buf[0])
                    window = nullptr;
            }
        } else {
            window = d->scratch(d->scaled, format, width, windowHeight);
            copyOut = true;
        }
    }
    if (!window)
        return WriteFailed;

    int result = WriteOk;
    const bool direct = v210 && sourceFormat == AV_PIX_FMT_YUV422P10LE && picture->width == width
        && picture->height == windowHeight && sourceFull == destinationFull;
    if (!direct)
        result = d->convert(window, picture, sourceFormat, sourceFull, destinationFull, colorspace);
    d->runStarts = false;
    if (result == WriteOk && v210) {
        AVFrame *packed = direct ? const_cast<AVFrame *>(picture) : window;
        if (!d->v210.encode(packed, destination.planes[0], destination.strides[0]))
            result = WriteFailed;
    }
    if (result == WriteOk && copyOut) {
        for (int plane = 0; plane < planes; ++plane)
            av_image_copy_plane(destination.planes[target->planes[plane]], destination.strides[target->planes[plane]],
                window->data[plane], window->linesize[plane], lineBytes[plane],
                planeLines(format, plane, windowHeight));
    }
    if (result != WriteOk || windowHeight == height)
        return result;

    // The lines below the picture repeat its last line.
    const AVPixelFormat lineFormat = v210 ? AV_PIX_FMT_UYVY422 : format;
    for (int plane = 0; plane < descriptorPlanes; ++plane) {
        const int index = target->planes[plane];
        const int written = planeLines(lineFormat, plane, windowHeight);
        const int total = planeLines(lineFormat, plane, height);
        uint8_t *base = destination.planes[index];
        const std::ptrdiff_t stride = destination.strides[index];
        for (int line = written; line < total && written > 0; ++line)
            std::memcpy(base + line * stride, base + (written - 1) * stride, size_t(lineBytes[plane]));
    }
    return WriteOk;
}

} // namespace CodecKit
} // namespace Media
