/*
 * Converts and scales one picture window into another with libswscale, using libavcodec to unpack
 * "v210". A transform first checks both windows, then turns each into a ScalerView, scales between
 * the views and finally packs the result where libswscale has no matching layout. Private keeps
 * the frames, word buffers, codec and scalers that the views point into, so a view is good only
 * until the next transform. The caller's destination is first written after scaling has succeeded.
 */
#include "media/codeckit/ColorConverter.h"
#include "LibraryLogging.h"

#include "media/codeckit/ScalerColorDetails.h"
#include "media/codeckit/V210Encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

namespace Media {
namespace CodecKit {

namespace {

// One side as libswscale takes it: its pixel format and, per plane, line 0 and the stride.
// Memory libavcodec allocated (padded and aligned as libswscale's vector code wants) is scaled
// in place; any other memory goes through such a frame.
struct ScalerView
{
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int width = 0;
    int height = 0;
    // Passed on to setScalerColorDetails, which is told for each side whether it is YCbCr and
    // whether it is full range.
    bool yuv = false;
    // False for the caller's planes and for the word buffers; scale() then puts a frame of
    // libavcodec's in between.
    bool padded = false;
    // Four entries because libswscale takes arrays of four; unused planes stay null and are
    // skipped by the loops.
    uint8_t *planes[4] = {nullptr, nullptr, nullptr, nullptr};
    int strides[4] = {0, 0, 0, 0};
};

// Gives the layout libswscale works in, which is not always the caller's own: directView reorders
// planes, and sourceView and destinationView repack "v210" and "argb16". AV_PIX_FMT_NONE marks a
// format that cannot be converted, and isUsable refuses it.
AVPixelFormat scalerFormat(PixelFormat format)
{
    switch (format) {
    case FormatUyvy:
        return AV_PIX_FMT_UYVY422;
    case FormatYuyv:
        return AV_PIX_FMT_YUYV422;
    case FormatV210:
        // Decoded into, or encoded from, planar 10-bit 4:2:2 by libavcodec.
        return AV_PIX_FMT_YUV422P10LE;
    case FormatI420:
        return AV_PIX_FMT_YUV420P;
    // The caller's V plane comes before U here, while this format wants U first; directView swaps
    // the two addresses, so no samples move.
    case FormatYv24:
        return AV_PIX_FMT_YUV444P;
    case FormatYv24TenBit:
        return AV_PIX_FMT_YUV444P10LE;
    case FormatYv24TwelveBit:
        return AV_PIX_FMT_YUV444P12LE;
    case FormatYv16:
        return AV_PIX_FMT_YUV422P;
    case FormatRgb24:
        return AV_PIX_FMT_RGB24;
    case FormatRgb16Planar:
        return AV_PIX_FMT_GBRP16LE;
    case FormatRgb12Planar:
        return AV_PIX_FMT_GBRP12LE;
    case FormatArgb16:
        // Reordered word by word into 16-bit RGBA.
        return AV_PIX_FMT_RGBA64LE;
    default:
        return AV_PIX_FMT_NONE;
    }
}

// Names the RGB formats and takes the rest as YCbCr, so a new RGB format has to be added here as
// well as in scalerFormat.
bool isYuvFormat(PixelFormat format)
{
    return format != FormatRgb24 && format != FormatRgb16Planar && format != FormatRgb12Planar
        && format != FormatArgb16;
}

ScalerView directView(const FrameDescription &frame);

// The bytes of one line of each plane of the view, in libswscale's plane order.
void lineBytesOf(const ScalerView &view, int lineBytes[4])
{
    // On failure every entry becomes -1, which isUsable refuses and copyPixels skips.
    if (av_image_fill_linesizes(lineBytes, view.format, view.width) < 0)
        lineBytes[0] = lineBytes[1] = lineBytes[2] = lineBytes[3] = -1;
}

// Runs before anything else in transform, so the later steps can rely on a known format, a
// positive size and non-null planes. Strides must be positive too, which refuses pictures stored
// bottom line first.
bool isUsable(const FrameDescription &frame)
{
    if (scalerFormat(frame.format) == AV_PIX_FMT_NONE || frame.width <= 0 || frame.height <= 0)
        return false;
    for (int plane = 0; plane < planeCount(frame.format); ++plane) {
        if (!frame.planes[plane] || frame.strides[plane] <= 0)
            return false;
    }
    // The view's format has three planes but "v210" has one packed plane, so the line sizes below
    // would not fit it. sourceView and destinationView check its stride instead.
    if (frame.format == FormatV210)
        return true;
    // Every line must hold the pixels of the width.
    const ScalerView view = directView(frame);
    // For I420 of width 5 the lines need 5, 3 and 3 bytes, as the chroma width is rounded up; a
    // chroma stride of 2 is refused.
    int lineBytes[4] = {0, 0, 0, 0};
    lineBytesOf(view, lineBytes);
    for (int plane = 0; plane < planeCount(frame.format); ++plane) {
        if (lineBytes[plane] < 0 || view.strides[plane] < lineBytes[plane])
            return false;
    }
    return true;
}

// The number of lines of a plane of the view.
int linesOf(const ScalerView &view, int plane)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(view.format);
    // Planes 1 and 2 hold chroma only outside RGB; in planar RGB they are B and R at full height.
    // Rounding up keeps the last chroma line of an odd height: 5 lines of 4:2:0 have 3 chroma
    // lines.
    const bool chroma = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB) == 0 && (plane == 1 || plane == 2);
    return chroma ? AV_CEIL_RSHIFT(view.height, descriptor->log2_chroma_h) : view.height;
}

// The pixels of every line of one view into another of the same format and size.
void copyPixels(const ScalerView &destination, const ScalerView &source)
{
    // Only the pixel bytes are copied, not the whole stride, so whatever the caller keeps between
    // the end of a line and the next one is left alone.
    int lineBytes[4] = {0, 0, 0, 0};
    lineBytesOf(source, lineBytes);
    for (int plane = 0; plane < 4; ++plane) {
        if (!destination.planes[plane] || !source.planes[plane] || lineBytes[plane] <= 0)
            continue;
        av_image_copy_plane(destination.planes[plane], destination.strides[plane], source.planes[plane],
            source.strides[plane], lineBytes[plane], linesOf(source, plane));
    }
}

// The view over the caller's planes, in libswscale's plane order.
ScalerView directView(const FrameDescription &frame)
{
    ScalerView view;
    view.format = scalerFormat(frame.format);
    view.width = frame.width;
    view.height = frame.height;
    view.yuv = isYuvFormat(frame.format);
    // Each table is indexed by libswscale's plane and gives the caller's plane.
    static const int yuvOrder[3] = {0, 1, 2};
    static const int yvuOrder[3] = {0, 2, 1};
    // libswscale wants G, B, R and the caller has R, G, B: plane 0 takes the caller's plane 1 (G),
    // plane 1 takes 2 (B) and plane 2 takes 0 (R).
    static const int gbrOrder[3] = {1, 2, 0};
    const int *order = yuvOrder;
    switch (frame.format) {
    case FormatYv24:
    case FormatYv24TenBit:
    case FormatYv24TwelveBit:
    case FormatYv16:
        order = yvuOrder;
        break;
    case FormatRgb16Planar:
    case FormatRgb12Planar:
        order = gbrOrder;
        break;
    default:
        break;
    }
    for (int plane = 0; plane < planeCount(frame.format); ++plane) {
        // Address and stride have to move together, since the caller may give each plane its own
        // stride.
        view.planes[plane] = frame.planes[order[plane]];
        view.strides[plane] = frame.strides[order[plane]];
    }
    return view;
}

ScalerView frameView(AVFrame *frame, const FrameDescription &description)
{
    ScalerView view;
    view.format = AVPixelFormat(frame->format);
    view.width = frame->width;
    view.height = frame->height;
    // Only the 4:2:2 frames that stand in for "v210" come through here, so the view is YCbCr, and
    // libavcodec's memory needs no further padded copy.
    view.yuv = true;
    view.padded = true;
    for (int plane = 0; plane < 3; ++plane) {
        view.planes[plane] = frame->data[plane];
        view.strides[plane] = frame->linesize[plane];
    }
    return view;
}

// Bytes of "v210" lines as libavcodec reads them, line after line without gaps.
void copyLines(
    quint8 *destination, int destinationStride, const quint8 *source, int sourceStride, int lineBytes, int lineCount)
{
    for (int line = 0; line < lineCount; ++line)
        std::memcpy(destination + std::ptrdiff_t(line) * destinationStride,
            source + std::ptrdiff_t(line) * sourceStride, size_t(lineBytes));
}

struct FrameDeleter
{
    // av_frame_free wants the address of a pointer and sets it to null; here that is the
    // parameter's copy, which is enough because the unique_ptr gives up its own.
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketDeleter
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct CodecContextDeleter
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

CodecContextPtr openV210Decoder(int width, int height)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_V210);
    if (!codec)
        return nullptr;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return nullptr;
    // A "v210" packet carries no header, so the decoder learns the size only from here and must be
    // reopened when it changes.
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    context->time_base = AVRational {1, 25};
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

// A frame of libavcodec's own for the view's format and size, kept in the holder while they do
// not change; the view over it keeps the colour details of the view it stands for.
bool paddedView(std::unique_ptr<AVFrame, FrameDeleter> &holder, const ScalerView &of, ScalerView &view)
{
    // A frame is reused only while format, width and height all match, which saves an allocation
    // per picture when the geometry is steady.
    AVFrame *frame = holder.get();
    if (!frame || frame->format != of.format || frame->width != of.width || frame->height != of.height) {
        holder.reset(av_frame_alloc());
        frame = holder.get();
        if (!frame)
            return false;
        frame->format = of.format;
        frame->width = of.width;
        frame->height = of.height;
        if (av_frame_get_buffer(frame, 0) < 0) {
            // The frame already carries the new format and size. If it stayed in the holder
            // without a buffer, the next call would take it for a match.
            holder.reset();
            return false;
        }
    }
    // Gives the frame a buffer of its own if something else still refers to the present one, so
    // that writing cannot change data held elsewhere.
    if (av_frame_make_writable(frame) < 0)
        return false;
    view = of;
    view.padded = true;
    for (int plane = 0; plane < 4; ++plane) {
        // Planes the original view lacks stay null, so both views have the same set of planes for
        // copyPixels and scaleViews.
        view.planes[plane] = of.planes[plane] ? frame->data[plane] : nullptr;
        view.strides[plane] = of.planes[plane] ? frame->linesize[plane] : 0;
    }
    return true;
}

} // namespace

// Counts the planes in the caller's layout, which for "v210" is 1 although it is scaled as three.
// Unknown formats also give 1, so the count does not show that a format is supported.
int planeCount(PixelFormat format)
{
    switch (format) {
    case FormatI420:
    case FormatYv24:
    case FormatYv24TenBit:
    case FormatYv24TwelveBit:
    case FormatYv16:
    case FormatRgb16Planar:
    case FormatRgb12Planar:
        return 3;
    default:
        return 1;
    }
}

struct ColorConverter::Private
{
    ~Private()
    {
        // A scaler that was never made is null, which sws_freeContext accepts.
        for (SwsContext *scaler : scalers)
            sws_freeContext(scaler);
    }

    int sourceView(const FrameDescription &source, ScalerView &view);
    int destinationView(const FrameDescription &destination, ScalerView &view);
    int finishDestination(const FrameDescription &destination);
    int scale(const ScalerView &destination, const ScalerView &source, const FrameDescription &destinationFrame,
        const FrameDescription &sourceFrame, bool fastMode);
    int scaleViews(const ScalerView &destination, const ScalerView &source, const FrameDescription &destinationFrame,
        const FrameDescription &sourceFrame, bool fastMode);

    CodecContextPtr decoder;
    V210Encoder v210;
    // Allocated with the object, as is the packet; create() gives no converter when either failed.
    std::unique_ptr<AVFrame, FrameDeleter> decoded {av_frame_alloc()};
    std::unique_ptr<AVFrame, FrameDeleter> toEncode;
    std::unique_ptr<AVPacket, PacketDeleter> packet {av_packet_alloc()};
    // One scaler per field; a progressive picture uses the first.
    SwsContext *scalers[2] = {nullptr, nullptr};
    // Hold "argb16" pictures in RGBA order without gaps between lines. They keep their memory
    // between calls, and the views point straight into them, so they must not be resized before
    // scaling is over.
    std::vector<quint16> sourceWords;
    std::vector<quint16> destinationWords;
    // libswscale reads and writes whole vectors, past the last pixel of a line and of a plane:
    // memory it did not allocate is scaled through these.
    std::unique_ptr<AVFrame, FrameDeleter> paddedSource;
    std::unique_ptr<AVFrame, FrameDeleter> paddedDestination;
};

int ColorConverter::Private::sourceView(const FrameDescription &source, ScalerView &view)
{
    const int width = source.width;
    const int height = source.height;
    if (source.format == FormatArgb16) {
        // A, R, G, B words into R, G, B, A.
        sourceWords.resize(size_t(width) * size_t(height) * 4);
        for (int line = 0; line < height; ++line) {
            const quint8 *in = source.planes[0] + std::ptrdiff_t(line) * source.strides[0];
            quint16 *out = sourceWords.data() + size_t(line) * size_t(width) * 4;
            for (int x = 0; x < width; ++x) {
                quint16 words[4];
                // Copied as bytes because the caller's address and stride need not be aligned for
                // 16-bit words. A pixel stored as A=1, R=2, G=3, B=4 leaves as 2, 3, 4, 1.
                std::memcpy(words, in + 8 * x, 8);
                out[4 * x] = words[1];
                out[4 * x + 1] = words[2];
                out[4 * x + 2] = words[3];
                out[4 * x + 3] = words[0];
            }
        }
        view = directView(source);
        // directView set the caller's plane and stride; both now have to describe the reordered
        // copy, at 8 bytes per pixel. The view stays unpadded, so scale() copies it once more.
        view.planes[0] = reinterpret_cast<uint8_t *>(sourceWords.data());
        view.strides[0] = width * 8;
        return ResultOk;
    }
    if (source.format != FormatV210) {
        view = directView(source);
        return ResultOk;
    }
    // isUsable left this check to us: copyLines reads this many bytes from each line, so a shorter
    // stride would run into the next line or past the last.
    const int lineBytes = V210Encoder::lineBytes(width);
    if (source.strides[0] < lineBytes)
        return ResultInvalidFrame;
    if (!decoder || decoder->width != width || decoder->height != height) {
        decoder = openV210Decoder(width, height);
        if (!decoder)
            return ResultCodecFailed;
    }
    if (!decoded || !packet)
        return ResultOutOfMemory;
    av_packet_unref(packet.get());
    // av_new_packet also adds the zeroed padding libavcodec needs behind its input, which the
    // caller's memory does not promise; this is why the lines are copied rather than wrapped.
    if (av_new_packet(packet.get(), lineBytes * height) < 0)
        return ResultOutOfMemory;
    copyLines(packet->data, lineBytes, source.planes[0], source.strides[0], lineBytes, height);
    av_frame_unref(decoded.get());
    // Each "v210" picture stands alone, so one packet in gives one frame out and the decoder needs
    // no flush between pictures.
    const bool decodedOne = avcodec_send_packet(decoder.get(), packet.get()) >= 0
        && avcodec_receive_frame(decoder.get(), decoded.get()) >= 0;
    av_packet_unref(packet.get());
    if (!decodedOne)
        return ResultCodecFailed;
    // The view points into the decoded frame, which therefore keeps its data until the next "v210"
    // source unreferences it.
    view = frameView(decoded.get(), source);
    return ResultOk;
}

int ColorConverter::Private::destinationView(const FrameDescription &destination, ScalerView &view)
{
    const int width = destination.width;
    const int height = destination.height;
    if (destination.format == FormatArgb16) {
        // Only makes room: scale() fills these words and finishDestination moves them to the
        // caller in A, R, G, B order.
        destinationWords.resize(size_t(width) * size_t(height) * 4);
        view = directView(destination);
        view.planes[0] = reinterpret_cast<uint8_t *>(destinationWords.data());
        view.strides[0] = width * 8;
        return ResultOk;
    }
    if (destination.format != FormatV210) {
        view = directView(destination);
        return ResultOk;
    }
    // libavcodec writes "v210" in pairs of pixels.
    if (width % 2 != 0)
        return ResultUnsupportedFormat;
    if (destination.strides[0] < V210Encoder::lineBytes(width))
        return ResultInvalidFrame;
    if (!toEncode || toEncode->width != width || toEncode->height != height) {
        toEncode.reset(av_frame_alloc());
        if (!toEncode)
            return ResultOutOfMemory;
        toEncode->format = AV_PIX_FMT_YUV422P10LE;
        toEncode->width = width;
        toEncode->height = height;
        if (av_frame_get_buffer(toEncode.get(), 0) < 0) {
            // Size and format are already set, so a frame kept without a buffer would pass the
            // test above on the next call.
            toEncode.reset();
            return ResultOutOfMemory;
        }
    }
    // The frame is reused from picture to picture, and a reference still held to the last one
    // would otherwise see its pixels change.
    if (av_frame_make_writable(toEncode.get()) < 0)
        return ResultOutOfMemory;
    view = frameView(toEncode.get(), destination);
    return ResultOk;
}

// Second half of destinationView, to be called with the same description once scaling has
// succeeded. It has work only for the two formats that were scaled into memory of the converter's
// own.
int ColorConverter::Private::finishDestination(const FrameDescription &destination)
{
    const int width = destination.width;
    const int height = destination.height;
    if (destination.format == FormatArgb16) {
        for (int line = 0; line < height; ++line) {
            const quint16 *in = destinationWords.data() + size_t(line) * size_t(width) * 4;
            quint8 *out = destination.planes[0] + std::ptrdiff_t(line) * destination.strides[0];
            for (int x = 0; x < width; ++x) {
                // The reverse of the order in sourceView: R=2, G=3, B=4, A=1 goes out as 1, 2, 3,
                // 4.
                const quint16 words[4] = {in[4 * x + 3], in[4 * x], in[4 * x + 1], in[4 * x + 2]};
                std::memcpy(out + 8 * x, words, 8);
            }
        }
        return ResultOk;
    }
    // Other formats were already copied into the caller's planes at the end of scale().
    if (destination.format != FormatV210)
        return ResultOk;
    return v210.encode(toEncode.get(), destination.planes[0], destination.strides[0]) ? int(ResultOk)
                                                                                      : int(ResultCodecFailed);
}

// Puts padded frames around scaleViews where a side needs them. A "v210" side is already such a
// frame and is used in place; any other source is copied in first, and any other destination is
// copied out afterwards.
int ColorConverter::Private::scale(const ScalerView &destinationView, const ScalerView &sourceView,
    const FrameDescription &destinationFrame, const FrameDescription &sourceFrame, bool fastMode)
{
    ScalerView source = sourceView;
    ScalerView destination = destinationView;
    if (!source.padded) {
        if (!paddedView(paddedSource, sourceView, source))
            return ResultOutOfMemory;
        copyPixels(source, sourceView);
    }
    if (!destination.padded && !paddedView(paddedDestination, destinationView, destination))
        return ResultOutOfMemory;
    const int result = scaleViews(destination, source, destinationFrame, sourceFrame, fastMode);
    // Tests the view passed in, since the local one is padded by now. After a failure nothing is
    // copied, so a half-scaled picture does not reach the caller.
    if (result == ResultOk && !destinationView.padded)
        copyPixels(destinationView, destination);
    return result;
}

int ColorConverter::Private::scaleViews(const ScalerView &destination, const ScalerView &source,
    const FrameDescription &destinationFrame, const FrameDescription &sourceFrame, bool fastMode)
{
    const int flags = fastMode ? SWS_FAST_BILINEAR : SWS_BICUBIC;
    // Field by field: every other line, so a line of one field never feeds the other.
    const int fields = (!sourceFrame.progressive && source.height >= 2 && destination.height >= 2) ? 2 : 1;
    for (int field = 0; field < fields; ++field) {
        // Shares the lines between the fields, the first taking the odd one: height 5 gives (5 - 0
        // + 1) / 2 = 3 and (5 - 1 + 1) / 2 = 2. With one field it is the full height.
        const int sourceHeight = (source.height - field + fields - 1) / fields;
        const int destinationHeight = (destination.height - field + fields - 1) / fields;
        const uint8_t *sourcePlanes[4] = {nullptr, nullptr, nullptr, nullptr};
        uint8_t *destinationPlanes[4] = {nullptr, nullptr, nullptr, nullptr};
        int sourceStrides[4] = {0, 0, 0, 0};
        int destinationStrides[4] = {0, 0, 0, 0};
        for (int plane = 0; plane < 4; ++plane) {
            if (source.planes[plane]) {
                // The second field starts one line down, and doubled strides then step over the
                // lines of the other field.
                sourcePlanes[plane] = source.planes[plane] + std::ptrdiff_t(field) * source.strides[plane];
                sourceStrides[plane] = source.strides[plane] * fields;
            }
            if (destination.planes[plane]) {
                destinationPlanes[plane]
                    = destination.planes[plane] + std::ptrdiff_t(field) * destination.strides[plane];
                destinationStrides[plane] = destination.strides[plane] * fields;
            }
        }
        // Returns the same context while sizes, formats and flags match and otherwise frees it and
        // makes a new one. Fields of an odd height differ in size, so a shared scaler would be
        // rebuilt for each field.
        SwsContext *scaler = sws_getCachedContext(scalers[field], source.width, sourceHeight, source.format,
            destination.width, destinationHeight, destination.format, flags, nullptr, nullptr, nullptr);
        // Stored before the null test because the old context may be gone by now; keeping its
        // address would have the destructor free it again.
        scalers[field] = scaler;
        if (!scaler)
            return ResultScalerFailed;
        // Set on every pass, since a cached context is not matched by colour range and may still
        // hold that of an earlier picture.
        setScalerColorDetails(scaler, source.yuv, sourceFrame.colorRange == RangeFull, destination.yuv,
            destinationFrame.colorRange == RangeFull);
        // sws_scale returns the number of lines it wrote, so 0 counts as a failure as well as a
        // negative error.
        if (sws_scale(scaler, sourcePlanes, sourceStrides, 0, sourceHeight, destinationPlanes, destinationStrides) <= 0)
            return ResultScalerFailed;
    }
    return ResultOk;
}

ColorConverter::ColorConverter()
    : d(new Private)
{
}

ColorConverter::~ColorConverter() = default;

std::unique_ptr<ColorConverter> ColorConverter::create()
{
    std::unique_ptr<ColorConverter> converter(new ColorConverter);
    // The constructor is private, so a converter is only had through this check.
    if (!converter->d->decoded || !converter->d->packet)
        return nullptr;
    return converter;
}

// Each step runs only if those before it gave ResultOk, and the first failure is what the caller
// gets. The order matters: the views must exist before scaling, and finishDestination reads what
// scaling wrote.
int ColorConverter::transform(const FrameDescription &destination, const FrameDescription &source, bool fastMode)
{
    if (!isUsable(source) || !isUsable(destination))
        return ResultInvalidFrame;
    ScalerView sourceView;
    ScalerView destinationView;
    int result = d->sourceView(source, sourceView);
    if (result == ResultOk)
        result = d->destinationView(destination, destinationView);
    if (result == ResultOk)
        result = d->scale(destinationView, sourceView, destination, source, fastMode);
    if (result == ResultOk)
        result = d->finishDestination(destination);
    if (result != ResultOk)
        qCDebug(lcLibrary) << "ColorConverter::transform: failed with" << result;
    return result;
}

} // namespace CodecKit
} // namespace Media
