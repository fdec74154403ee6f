// The kernels beside libswscale and libyuv doing the same conversion. Each row states, per
// output channel, the largest absolute difference each peer may show and why; a larger one is
// a fault in the kernel (or a peer that changed), a smaller one means the stated cause is gone.
#include "media/kernels/RgbToYuv444p.h"
#include "media/kernels/Yuv444pOutputs.h"
#include "media/pictures/ColorTable.h"

#include "KernelTestSupport.h"

#include <QtTest>

#include <libyuv.h>

using Media::FrameSize;
using Media::KernelPath;
using Media::ScopedKernelPath;
using namespace KernelTest;

namespace {

using Channel = QVector<int>;
using Channels = QVector<Channel>;

const FrameSize Size(96, 17);
// Globals of one source file are initialised from top to bottom, so these three must stay below
// `Size`. They come to 96, 17 and 1632. The width must stay a multiple of 8 for the one-bit row
// and even for the 4:2:2 rows.
const int Width = Size.width();
const int Height = Size.height();
const int Pixels = Width * Height;

// `data()` detaches a shared array, so the pointer belongs to this array alone. It holds until the
// array is resized or destroyed, so the builders size their buffers first and keep them as locals.
quint8 *out(QByteArray &bytes)
{
    return reinterpret_cast<quint8 *>(bytes.data());
}

const quint8 *in(const QByteArray &bytes)
{
    return reinterpret_cast<const quint8 *>(bytes.constData());
}

// Widens bytes to int so that differences can be negative before the absolute value is taken. The
// cast to quint8 matters where char is signed: byte 0xFF must become 255, not -1.
Channel samples(const QByteArray &bytes)
{
    Channel values;
    values.reserve(bytes.size());
    for (char byte : bytes)
        values << quint8(byte);
    return values;
}

// Interleaved bytes as `count` channels.
Channels interleaved(const QByteArray &bytes, int count)
{
    // For packed 4:2:2 the count is 4, which keeps the two luma samples of a pair apart: UYVY
    // gives Cb, even Y, Cr, odd Y. That is why those rows state four errors instead of three.
    Channels channels;
    for (int c = 0; c < count; ++c)
        channels << samples(channel(bytes, count, c));
    return channels;
}

// Little-endian 16-bit words, whole or by their high byte.
Channel words(const QByteArray &bytes, bool highByteOnly = false)
{
    Channel values;
    // Steps over whole words, so a single trailing byte would be ignored. Bytes 0xAC 0x03 give
    // 0xAC | 0x03 << 8 = 940, the shift binding tighter than the or; by high byte only the same
    // word gives 3.
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        const int word = quint8(bytes.at(i)) | quint8(bytes.at(i + 1)) << 8;
        values << (highByteOnly ? word >> 8 : word);
    }
    return values;
}

QByteArray random(int count, quint32 seed)
{
    return randomBytes(count, seed);
}

// Pixels in pairs of equal colour (`pixelBytes` bytes each), so that the 4:2:2 outputs do not
// depend on which pixel of a pair the chroma comes from.
QByteArray pairedPixels(int pixelBytes, quint32 seed)
{
    // Holds one colour for each pair. With 3 bytes per pixel that is 3 * 1632 / 2 = 2448 bytes,
    // and writing each pixel twice gives the full 4896. Pairs are laid over the whole picture
    // without regard to lines, which works because the even width keeps both pixels of a pair in
    // one line.
    const QByteArray half = random(pixelBytes * Pixels / 2, seed);
    QByteArray bytes;
    for (int k = 0; k < Pixels / 2; ++k)
        bytes.append(half.mid(k * pixelBytes, pixelBytes).repeated(2));
    return bytes;
}

// Three planes of 4:4:4 whose chroma is equal within each pixel pair.
struct Planar444
{
    // Luma stays independent for each pixel, because 4:2:2 keeps every luma sample; only the
    // chroma needs equal pairs.
    Planar444()
        : y(random(Pixels, 11))
        , cb(pairedPixels(1, 12))
        , cr(pairedPixels(1, 13))
    {
    }
    // These arrays own the samples. The pointers taken from them with `in()` are good only while
    // the object lives, so each builder holds it in a local for the whole of its work.
    QByteArray y, cb, cr;
};

// Ours and the peers' output of one conversion, as channels; an empty list where a peer lacks
// the conversion.
struct Outputs
{
    // The channels must come in the same order in all three lists, since they are compared by
    // index.
    Channels ours;
    Channels swscale;
    Channels libyuv;
};

Channels planes(const QByteArray &a, const QByteArray &b, const QByteArray &c)
{
    return {samples(a), samples(b), samples(c)};
}

// RGB-like source into "yuv444p": ours, swscale from `format`, libyuv through its ARGB form.
Outputs toYuv444p(const QByteArray &source, int bytesPerPixel,
    const std::function<void(const quint8 *, quint8 *, quint8 *, quint8 *)> &ours, AVPixelFormat format,
    const std::function<void(const quint8 *, quint8 *)> &libyuvToArgb)
{
    // The three conversions read the same source bytes, so a difference comes from the arithmetic
    // alone. The callbacks get only pointers; line strides and picture size are written into each
    // row's lambda.
    Outputs outputs;
    QByteArray y(Pixels, 0), cb(Pixels, 0), cr(Pixels, 0);
    ours(in(source), out(y), out(cb), out(cr));
    outputs.ours = planes(y, cb, cr);
    QByteArray sy(Pixels, 0), scb(Pixels, 0), scr(Pixels, 0);
    // When swscale reports failure the list stays empty. A row that states an swscale error then
    // fails on the emptiness check instead of passing unmeasured.
    if (swscaleConvert(format, {in(source)}, {bytesPerPixel * Width}, AV_PIX_FMT_YUV444P, {out(sy), out(scb), out(scr)},
            {Width, Width, Width}, Size))
        outputs.swscale = planes(sy, scb, scr);
    // An empty std::function, made from the nullptr of the 16-bit row, skips this part and leaves
    // the list empty. Calling it would throw.
    if (libyuvToArgb) {
        QByteArray argb(4 * Pixels, 0), ly(Pixels, 0), lcb(Pixels, 0), lcr(Pixels, 0);
        libyuvToArgb(in(source), out(argb));
        // libyuv names its formats by the little-endian word, so its ARGB lies in memory as B, G,
        // R, A. Each row's callback must deliver that byte order, whatever the source layout is
        // called.
        libyuv::ARGBToI444(in(argb), 4 * Width, out(ly), Width, out(lcb), Width, out(lcr), Width, Width, Height);
        outputs.libyuv = planes(ly, lcb, lcr);
    }
    return outputs;
}

using Build = std::function<Outputs()>;

// One conversion with its expected figures. The build function runs again for each kernel path, so
// it must make its own source and buffers and keep nothing between calls.
struct PeerRow
{
    const char *name;
    Build build;
    // The largest difference that must actually occur, not just a ceiling. It depends on the
    // random source, so a new seed or picture size can change the figure even when the kernels
    // have not changed.
    Channel swscaleError; // per channel; empty: swscale lacks the conversion
    Channel libyuvError;
    const char *cause;
};

const char *const MatrixCause = "the studio-range matrix floors its sums scaled by 1024 (white is 234); the peers "
                                "round (white is 235)";

const QVector<PeerRow> &rows()
{
    // Built once, on the first call, and kept until the program ends. Callers may therefore hold
    // references to its rows.
    static const QVector<PeerRow> table = {
        {"rgb to yuv444p",
            [] {
                return toYuv444p(
                    random(3 * Pixels, 1), 3,
                    [](const quint8 *s, quint8 *y, quint8 *cb, quint8 *cr) {
                        Media::convert_rgb_to_yuv444p(Size, s, 3 * Width, y, cb, cr);
                    },
                    AV_PIX_FMT_RGB24,
                    [](const quint8 *s, quint8 *argb) {
                        // In libyuv RAW means bytes in the order R, G, B, while its RGB24 means B,
                        // G, R. This row therefore needs RAWToARGB and the next one RGB24ToARGB,
                        // the reverse of what the swscale names suggest.
                        libyuv::RAWToARGB(s, 3 * Width, argb, 4 * Width, Width, Height);
                    });
            },
            {1, 1, 1}, {1, 1, 1}, MatrixCause},
        {"bgr to yuv444p",
            [] {
                return toYuv444p(
                    random(3 * Pixels, 2), 3,
                    [](const quint8 *s, quint8 *y, quint8 *cb, quint8 *cr) {
                        Media::convert_bgr_to_yuv444p(Size, s, 3 * Width, y, cb, cr);
                    },
                    AV_PIX_FMT_BGR24,
                    [](const quint8 *s, quint8 *argb) {
                        libyuv::RGB24ToARGB(s, 3 * Width, argb, 4 * Width, Width, Height);
                    });
            },
            {1, 1, 1}, {1, 1, 1}, MatrixCause},
        {"bgra to yuv444p",
            [] {
                return toYuv444p(
                    random(4 * Pixels, 3), 4,
                    [](const quint8 *s, quint8 *y, quint8 *cb, quint8 *cr) {
                        Media::convert_bgra_to_yuv444p(Size, s, 4 * Width, y, cb, cr);
                    },
                    AV_PIX_FMT_BGRA,
                    [](const quint8 *s, quint8 *argb) {
                        // BGRA bytes are already what libyuv calls ARGB, so a plain copy is the
                        // right conversion.
                        libyuv::ARGBCopy(s, 4 * Width, argb, 4 * Width, Width, Height);
                    });
            },
            {1, 1, 1}, {1, 1, 1}, MatrixCause},
        {"rgba to yuv444p",
            [] {
                return toYuv444p(
                    random(4 * Pixels, 4), 4,
                    [](const quint8 *s, quint8 *y, quint8 *cb, quint8 *cr) {
                        Media::convert_rgba_to_yuv444p(Size, s, y, cb, cr);
                    },
                    AV_PIX_FMT_RGBA,
                    [](const quint8 *s, quint8 *argb) {
                        // R, G, B, A in memory is libyuv's ABGR. The ARGB row below needs
                        // BGRAToARGB for the same reason.
                        libyuv::ABGRToARGB(s, 4 * Width, argb, 4 * Width, Width, Height);
                    });
            },
            {1, 1, 1}, {1, 1, 1}, MatrixCause},
        {"argb to yuv444p",
            [] {
                return toYuv444p(
                    random(4 * Pixels, 5), 4,
                    [](const quint8 *s, quint8 *y, quint8 *cb, quint8 *cr) {
                        Media::convert_argb_to_yuv444p(Size, s, y, cb, cr);
                    },
                    AV_PIX_FMT_ARGB,
                    [](const quint8 *s, quint8 *argb) {
                        libyuv::BGRAToARGB(s, 4 * Width, argb, 4 * Width, Width, Height);
                    });
            },
            {1, 1, 1}, {1, 1, 1}, MatrixCause},
        {"rgb555le to yuv444p",
            [] {
                return toYuv444p(
                    random(2 * Pixels, 6), 2,
                    [](const quint8 *s, quint8 *y, quint8 *cb, quint8 *cr) {
                        Media::convert_rgb555le_to_yuv444p(Size, s, 2 * Width, y, cb, cr);
                    },
                    AV_PIX_FMT_RGB555LE,
                    [](const quint8 *s, quint8 *argb) {
                        // This widening explains the libyuv luma figure of 7. White is 248 in the
                        // kernel and 255 here, 7 steps apart; studio-range luma scales that by 219
                        // / 255 to about 6, and flooring against rounding can add one more.
                        libyuv::ARGB1555ToARGB(s, 2 * Width, argb, 4 * Width, Width, Height);
                    });
            },
            {1, 1, 1}, {7, 3, 3},
            "5-bit components become 8-bit by a shift of 3 (31 is 248), as in swscale, which then rounds the "
            "matrix; libyuv repeats the top bits into the low ones (31 is 255)"},
        {"rgb16 to yuv444p",
            [] {
                return toYuv444p(
                    random(6 * Pixels, 7), 6,
                    [](const quint8 *s, quint8 *y, quint8 *cb, quint8 *cr) {
                        // A sample such as 0x12FF counts as 0x12 here, almost a whole 8-bit step
                        // below its true value. That loss comes on top of the floored matrix,
                        // hence 2 where the 8-bit rows have 1.
                        Media::convert_rgb_16bit_to_yuv444p(Size, s, 6 * Width, y, cb, cr);
                    },
                    AV_PIX_FMT_RGB48LE, nullptr);
            },
            {2, 2, 2}, {},
            "only the high byte of each 16-bit sample counts (truncation); swscale uses all 16 bits and rounds"},
        {"mono to yuv444p",
            [] {
                // One bit per pixel makes 1632 / 8 = 204 bytes, 12 to a line. The shared helper
                // counts whole bytes per pixel, so this row does its steps itself.
                const QByteArray source = random(Pixels / 8, 8);
                Outputs outputs;
                QByteArray y(Pixels, 0), cb(Pixels, 0), cr(Pixels, 0);
                Media::convert_mono_to_yuv444p(Size, in(source), Width / 8, out(y), out(cb), out(cr));
                outputs.ours = planes(y, cb, cr);
                QByteArray sy(Pixels, 0), scb(Pixels, 0), scr(Pixels, 0);
                // MONOWHITE is the swscale format in which a clear bit is white, as in the kernel.
                // White differs by 255 - 234 = 21 and black by 16 - 0 = 16, so the row states 21.
                // Neither value has colour, so the chroma errors are 0.
                if (swscaleConvert(AV_PIX_FMT_MONOWHITE, {in(source)}, {Width / 8}, AV_PIX_FMT_YUV444P,
                        {out(sy), out(scb), out(scr)}, {Width, Width, Width}, Size))
                    outputs.swscale = planes(sy, scb, scr);
                return outputs;
            },
            {21, 0, 0}, {},
            "a clear bit is the matrix's white, 234, and a set bit its black, 16; swscale gives mono full-range "
            "luma, 255 and 0"},
        {"rgbpal8 to yuv444p",
            [] {
                QVector<Media::ColorTable::Entry> entries;
                quint32 palette[256];
                const QByteArray colours = random(3 * 256, 9);
                // Fills two palettes with the same 256 colours, one for the kernel and one for
                // swscale, which wants 32-bit words with alpha on top. All 256 entries are needed
                // because the random source bytes can be any index.
                for (int i = 0; i < 256; ++i) {
                    const quint8 r = quint8(colours.at(3 * i)), g = quint8(colours.at(3 * i + 1)),
                                 b = quint8(colours.at(3 * i + 2));
                    entries << Media::ColorTable::Entry::fromRgb(r, g, b);
                    palette[i] = 0xFF000000u | quint32(r) << 16 | quint32(g) << 8 | b;
                }
                const QByteArray source = random(Pixels, 10);
                Outputs outputs;
                QByteArray y(Pixels, 0), cb(Pixels, 0), cr(Pixels, 0);
                Media::convert_rgb_pal8_to_yuv444p(
                    Size, in(source), Width, Media::ColorTable(8, 0, 0, entries), out(y), out(cb), out(cr));
                outputs.ours = planes(y, cb, cr);
                QByteArray sy(Pixels, 0), scb(Pixels, 0), scr(Pixels, 0);
                if (swscaleConvert(AV_PIX_FMT_PAL8, {in(source)}, {Width}, AV_PIX_FMT_YUV444P,
                        {out(sy), out(scb), out(scr)}, {Width, Width, Width}, Size, palette))
                    outputs.swscale = planes(sy, scb, scr);
                return outputs;
            },
            {1, 1, 1}, {}, MatrixCause},
        {"yuv444p to uyvy",
            [] {
                const Planar444 p;
                Outputs outputs;
                QByteArray ours(2 * Pixels, 0), theirs(2 * Pixels, 0), yuv(2 * Pixels, 0);
                Media::convert_yuv444p_to_uyvy(Size, in(p.y), in(p.cb), in(p.cr), out(ours));
                outputs.ours = interleaved(ours, 4);
                if (swscaleConvert(AV_PIX_FMT_YUV444P, {in(p.y), in(p.cb), in(p.cr)}, {Width, Width, Width},
                        AV_PIX_FMT_UYVY422, {out(theirs)}, {2 * Width}, Size))
                    outputs.swscale = interleaved(theirs, 4);
                // The 4:4:4 chroma planes are a full 1632 samples, while libyuv's packing call
                // wants 4:2:2 planes of 816. These arrays take the even and the odd columns.
                QByteArray cbEven(Pixels / 2, 0), cbOdd(Pixels / 2, 0), crEven(Pixels / 2, 0), crOdd(Pixels / 2, 0);
                // Borrowed as a column splitter: it takes neighbouring bytes for a U and V pair,
                // so columns 0, 2, 4 go to the first output and 1, 3, 5 to the second. The width
                // it is given counts pairs, 48 to a line.
                libyuv::SplitUVPlane(in(p.cb), Width, out(cbEven), Width / 2, out(cbOdd), Width / 2, Width / 2, Height);
                libyuv::SplitUVPlane(in(p.cr), Width, out(crEven), Width / 2, out(crOdd), Width / 2, Width / 2, Height);
                // Only the even columns are passed on, which matches the kernel's choice of
                // chroma; the odd ones exist because the splitter must write them somewhere.
                libyuv::I422ToUYVY(
                    in(p.y), Width, in(cbEven), Width / 2, in(crEven), Width / 2, out(yuv), 2 * Width, Width, Height);
                outputs.libyuv = interleaved(yuv, 4);
                return outputs;
            },
            {0, 0, 0, 0}, {0, 0, 0, 0},
            "none on chroma equal within each pair: swscale's point sampling takes the odd pixel's chroma, "
            "ours and libyuv's the even one's, so on other pictures swscale differs by the pair's chroma step"},
        {"yuv444p to yuyv",
            [] {
                const Planar444 p;
                Outputs outputs;
                QByteArray ours(2 * Pixels, 0), theirs(2 * Pixels, 0), yuv(2 * Pixels, 0);
                Media::convert_yuv444p_to_yuyv(Size, in(p.y), in(p.cb), in(p.cr), out(ours));
                outputs.ours = interleaved(ours, 4);
                if (swscaleConvert(AV_PIX_FMT_YUV444P, {in(p.y), in(p.cb), in(p.cr)}, {Width, Width, Width},
                        AV_PIX_FMT_YUYV422, {out(theirs)}, {2 * Width}, Size))
                    outputs.swscale = interleaved(theirs, 4);
                QByteArray cbEven(Pixels / 2, 0), cbOdd(Pixels / 2, 0), crEven(Pixels / 2, 0), crOdd(Pixels / 2, 0);
                libyuv::SplitUVPlane(in(p.cb), Width, out(cbEven), Width / 2, out(cbOdd), Width / 2, Width / 2, Height);
                libyuv::SplitUVPlane(in(p.cr), Width, out(crEven), Width / 2, out(crOdd), Width / 2, Width / 2, Height);
                libyuv::I422ToYUY2(
                    in(p.y), Width, in(cbEven), Width / 2, in(crEven), Width / 2, out(yuv), 2 * Width, Width, Height);
                outputs.libyuv = interleaved(yuv, 4);
                return outputs;
            },
            {0, 0, 0, 0}, {0, 0, 0, 0}, "none on chroma equal within each pair (see yuv444p to uyvy)"},
        {"yuv444p to yvyu",
            [] {
                const Planar444 p;
                Outputs outputs;
                QByteArray ours(2 * Pixels, 0), theirs(2 * Pixels, 0);
                Media::convert_yuv444p_to_yvyu(Size, in(p.y), in(p.cb), in(p.cr), out(ours));
                // Here the four channels are Y, Cr, Y, Cb. No libyuv output is set, so the row's
                // libyuv errors must stay empty too.
                outputs.ours = interleaved(ours, 4);
                if (swscaleConvert(AV_PIX_FMT_YUV444P, {in(p.y), in(p.cb), in(p.cr)}, {Width, Width, Width},
                        AV_PIX_FMT_YVYU422, {out(theirs)}, {2 * Width}, Size))
                    outputs.swscale = interleaved(theirs, 4);
                return outputs;
            },
            {0, 0, 0, 0}, {}, "none on chroma equal within each pair (see yuv444p to uyvy)"},
        {"yuv444p to yuv422p",
            [] {
                const Planar444 p;
                Outputs outputs;
                const int chroma = Pixels / 2;
                QByteArray y(Pixels, 0), cb(chroma, 0), cr(chroma, 0);
                Media::convert_yuv444p_to_yuv422p(Size, in(p.y), in(p.cb), in(p.cr), out(y), out(cb), out(cr));
                outputs.ours = planes(y, cb, cr);
                QByteArray sy(Pixels, 0), scb(chroma, 0), scr(chroma, 0);
                if (swscaleConvert(AV_PIX_FMT_YUV444P, {in(p.y), in(p.cb), in(p.cr)}, {Width, Width, Width},
                        AV_PIX_FMT_YUV422P, {out(sy), out(scb), out(scr)}, {Width, Width / 2, Width / 2}, Size))
                    outputs.swscale = planes(sy, scb, scr);
                // One scratch plane takes the unwanted odd columns of both splits. The second call
                // overwrites the first, and nothing reads it.
                QByteArray odd(chroma, 0), lcb(chroma, 0), lcr(chroma, 0);
                libyuv::SplitUVPlane(in(p.cb), Width, out(lcb), Width / 2, out(odd), Width / 2, Width / 2, Height);
                libyuv::SplitUVPlane(in(p.cr), Width, out(lcr), Width / 2, out(odd), Width / 2, Width / 2, Height);
                // Luma is not converted between these formats, so the source plane stands in for
                // libyuv's result. With an allowed error of 0, the kernel's luma must be an exact
                // copy.
                outputs.libyuv = planes(p.y, lcb, lcr);
                return outputs;
            },
            {0, 0, 0}, {0, 0, 0}, "none on chroma equal within each pair (see yuv444p to uyvy)"},
        {"yuv444p to yuv444p10",
            [] {
                const Planar444 p;
                Outputs outputs;
                QByteArray y(2 * Pixels, 0), cb(2 * Pixels, 0), cr(2 * Pixels, 0);
                Media::convert_yuv444p_to_yuv444p10(
                    Size, in(p.y), in(p.cb), in(p.cr), Width, Width, Width, out(y), out(cb), out(cr), false);
                // Compared as whole 16-bit words. Taking only high bytes would reduce a 10-bit
                // sample to its top two bits and hide nearly any error.
                outputs.ours = {words(y), words(cb), words(cr)};
                QByteArray sy(2 * Pixels, 0), scb(2 * Pixels, 0), scr(2 * Pixels, 0);
                if (swscaleConvert(AV_PIX_FMT_YUV444P, {in(p.y), in(p.cb), in(p.cr)}, {Width, Width, Width},
                        AV_PIX_FMT_YUV444P10LE, {out(sy), out(scb), out(scr)}, {2 * Width, 2 * Width, 2 * Width}, Size))
                    outputs.swscale = {words(sy), words(scb), words(scr)};
                return outputs;
            },
            {0, 0, 0}, {}, "none: both raise a sample by a shift of 2 (255 is 1020)"},
        {"yuv444p to rgb16p",
            [] {
                const Planar444 p;
                Outputs outputs;
                QByteArray r(2 * Pixels, 0), g(2 * Pixels, 0), b(2 * Pixels, 0);
                Media::convert_yuv444p_to_rgb16p(Size, in(p.y), in(p.cb), in(p.cr), out(r), out(g), out(b));
                // The high byte brings the 16-bit samples to the 8-bit scale, so that they can
                // stand beside libyuv's 8-bit output and the stated errors are 8-bit steps.
                outputs.ours = {words(r, true), words(g, true), words(b, true)};
                QByteArray sg(2 * Pixels, 0), sb(2 * Pixels, 0), sr(2 * Pixels, 0);
                // GBRP stores its planes as green, blue, red, so the pointers go in that order.
                // The result is put back to red, green, blue below; otherwise unlike channels
                // would be compared.
                if (swscaleConvert(AV_PIX_FMT_YUV444P, {in(p.y), in(p.cb), in(p.cr)}, {Width, Width, Width},
                        AV_PIX_FMT_GBRP16LE, {out(sg), out(sb), out(sr)}, {2 * Width, 2 * Width, 2 * Width}, Size))
                    outputs.swscale = {words(sr, true), words(sg, true), words(sb, true)};
                QByteArray raw(3 * Pixels, 0);
                // Writes R, G, B bytes, so splitting by three gives the channels in the kernel's
                // order without rearranging.
                libyuv::I444ToRAW(in(p.y), Width, in(p.cb), Width, in(p.cr), Width, out(raw), 3 * Width, Width, Height);
                outputs.libyuv = interleaved(raw, 3);
                return outputs;
            },
            {1, 1, 1}, {1, 1, 3},
            "the inverse matrix floors its sums scaled by 1024 and clamps (white 235 is 254 here, 255 in the "
            "peers); the peers round, and libyuv's coarser 6-bit weights miss most on blue"},
        {"rgb to yuyv",
            [] {
                // Both pixels of a pair have the same colour, so the chroma comes out alike
                // whether a converter averages the pair or samples one pixel. What remains is the
                // matrix rounding.
                const QByteArray source = pairedPixels(3, 14);
                Outputs outputs;
                QByteArray ours(2 * Pixels, 0), theirs(2 * Pixels, 0), yuv(2 * Pixels, 0), argb(4 * Pixels, 0);
                Media::convert_rgb_to_yuyv(Size, in(source), out(ours));
                outputs.ours = interleaved(ours, 4);
                if (swscaleConvert(AV_PIX_FMT_RGB24, {in(source)}, {3 * Width}, AV_PIX_FMT_YUYV422, {out(theirs)},
                        {2 * Width}, Size))
                    outputs.swscale = interleaved(theirs, 4);
                libyuv::RAWToARGB(in(source), 3 * Width, out(argb), 4 * Width, Width, Height);
                libyuv::ARGBToYUY2(in(argb), 4 * Width, out(yuv), 2 * Width, Width, Height);
                outputs.libyuv = interleaved(yuv, 4);
                return outputs;
            },
            {1, 1, 1, 1}, {1, 1, 1, 1}, MatrixCause},
    };
    return table;
}

QString errorText(const Channel &measured)
{
    QStringList parts;
    for (int value : measured)
        parts << QString::number(value);
    return parts.join(", ");
}

// Walks the channels and samples of `ours` and indexes `theirs` in step, so the second list must
// have at least the same shape. An empty list must not come here; the caller filters those out.
// Samples 234 and 255 give 21.
Channel maxErrors(const Channels &ours, const Channels &theirs)
{
    Channel errors;
    for (int c = 0; c < ours.size(); ++c) {
        int maximum = 0;
        for (int i = 0; i < ours.at(c).size(); ++i)
            maximum = qMax(maximum, std::abs(ours.at(c).at(i) - theirs.at(c).at(i)));
        errors << maximum;
    }
    return errors;
}

} // namespace

class TestKernelPeers : public QObject
{
    Q_OBJECT

private slots:
    void againstPeers_data();
    void againstPeers();
};

void TestKernelPeers::againstPeers_data()
{
    // The data column carries just an index into the static table. A row struct holding a
    // std::function would first have to be made known to Qt's meta-type system.
    QTest::addColumn<int>("row");
    for (int row = 0; row < rows().size(); ++row)
        QTest::newRow(rows().at(row).name) << row;
}

void TestKernelPeers::againstPeers()
{
    QFETCH(int, row);
    const PeerRow &peer = rows().at(row);
    for (KernelPath path : availablePaths()) {
        // Must exist before the build call, since the kernels are run inside it. It ends with each
        // turn of the loop, so the next path starts from the normal state.
        const ScopedKernelPath forced(path);
        const Outputs outputs = peer.build();
        const QString where = pathName(path) + ": " + peer.cause;
        // Checks that a peer has output exactly where the row states errors for it. Without this,
        // a conversion that failed would only show up as an unexplained mismatch of lists.
        QCOMPARE(outputs.swscale.isEmpty(), peer.swscaleError.isEmpty());
        QCOMPARE(outputs.libyuv.isEmpty(), peer.libyuvError.isEmpty());
        const Channel swscale = outputs.swscale.isEmpty() ? Channel() : maxErrors(outputs.ours, outputs.swscale);
        const Channel libyuv = outputs.libyuv.isEmpty() ? Channel() : maxErrors(outputs.ours, outputs.libyuv);
        // Equality rather than a limit, with the same figures for each path. A vector routine that
        // rounds differently from the scalar one fails here even if it comes closer to the peers.
        QVERIFY2(swscale == peer.swscaleError && libyuv == peer.libyuvError,
            qPrintable(QStringLiteral("swscale differs by %1, libyuv by %2 (%3)")
                           .arg(errorText(swscale), errorText(libyuv), where)));
    }
}

QTEST_GUILESS_MAIN(TestKernelPeers)

#include "tst_kernelpeers.moc"
