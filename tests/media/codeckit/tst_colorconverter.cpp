/*
 * Checks a pixel format converter against libswscale called directly, and against known values
 * where the result can be worked out. A KitFrame owns the memory of one picture and the
 * FrameDescription that points into it; the tests fill a source, pass both descriptions to
 * transform and compare the destination's pixels. The expected picture comes from reference, which
 * uses referenceView to turn the kit's plane order into libswscale's. V210 has no such view and is
 * tested by passing pictures through and back. Random samples come from fixed seeds, so a failure
 * can be repeated.
 */
#include "media/codeckit/ColorConverter.h"

#include <QTest>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace Media::CodecKit;

// QTest columns and QFETCH carry values in a QVariant, which needs the enum declared as a metatype
// at global scope.
Q_DECLARE_METATYPE(Media::CodecKit::PixelFormat)

namespace {

// One frame of a kit format in memory of its own, lines padded so that strides matter.
struct KitFrame
{
    // Lays out zeroed planes for the format. The description points into memory, so a copied
    // KitFrame would still describe the planes of the original, and whoever reallocates memory has
    // to renew the pointers, as unpad does.
    KitFrame(PixelFormat format, int width, int height, int colorRange = RangeFull, bool progressive = true)
    {
        description.format = format;
        description.width = width;
        description.height = height;
        description.colorRange = colorRange;
        description.progressive = progressive;
        // Rounded up, so that an odd last column still has chroma: 33 pixels have 17 chroma
        // samples.
        const int chromaWidth = (width + 1) / 2;
        int lineBytes[3] = {0, 0, 0};
        int lines[3] = {height, height, height};
        switch (format) {
        case FormatUyvy:
        case FormatYuyv:
            lineBytes[0] = 2 * width;
            break;
        case FormatV210:
            // V210 lines are made of whole groups, 128 bytes for 48 pixels: 96 pixels take 256
            // bytes, while 15 and 16 pixels both take 128.
            lineBytes[0] = (width + 47) / 48 * 128;
            break;
        case FormatI420:
            lineBytes[0] = width;
            lineBytes[1] = lineBytes[2] = chromaWidth;
            // 4:2:0 halves the chroma lines as well, rounded up, so 17 lines have 9 chroma lines.
            // FormatYv16 below halves the width only.
            lines[1] = lines[2] = (height + 1) / 2;
            break;
        case FormatYv24:
            lineBytes[0] = lineBytes[1] = lineBytes[2] = width;
            break;
        case FormatYv16:
            lineBytes[0] = width;
            lineBytes[1] = lineBytes[2] = chromaWidth;
            break;
        case FormatYv24TenBit:
        case FormatYv24TwelveBit:
        case FormatRgb16Planar:
        case FormatRgb12Planar:
            // Samples of more than 8 bits take a 16-bit word each, whatever their depth.
            lineBytes[0] = lineBytes[1] = lineBytes[2] = 2 * width;
            break;
        case FormatRgb24:
            lineBytes[0] = 3 * width;
            break;
        case FormatArgb16:
            lineBytes[0] = 8 * width;
            break;
        default:
            break;
        }
        for (int plane = 0; plane < planeCount(format); ++plane) {
            // V210 lines stay unpadded: the codec reads them as they are.
            const int stride = format == FormatV210 ? lineBytes[plane] : lineBytes[plane] + 16;
            memory[plane].assign(size_t(stride) * size_t(lines[plane]), 0);
            description.planes[plane] = memory[plane].data();
            description.strides[plane] = stride;
            // The locals hide the members of the same names, hence this->.
            this->lineBytes[plane] = lineBytes[plane];
            this->lines[plane] = lines[plane];
        }
    }

    // Random samples of the format's depth (words masked to their significant bits).
    void fillRandom(unsigned seed)
    {
        // The same seed gives the same bytes on every platform, so two frames of one format and
        // size can be filled alike. Line padding is filled as well, not just the pixels.
        std::mt19937 random(seed);
        const int bits = description.format == FormatYv24TenBit                                      ? 10
            : (description.format == FormatYv24TwelveBit || description.format == FormatRgb12Planar) ? 12
            : (description.format == FormatRgb16Planar || description.format == FormatArgb16)        ? 16
                                                                                                     : 8;
        for (int plane = 0; plane < 3; ++plane) {
            for (size_t i = 0; i < memory[plane].size(); ++i)
                memory[plane][i] = quint8(random());
            // Words are little-endian, so the odd bytes are the high ones: 10 bits keep a mask of
            // (1 << 2) - 1 = 3, 12 bits one of 15. Going through the plane without regard to lines
            // works because these formats have even strides. At 8 and 16 bits every pattern is a
            // valid sample and needs no mask.
            if (bits > 8 && bits < 16) {
                for (size_t i = 1; i < memory[plane].size(); i += 2)
                    memory[plane][i] &= quint8((1 << (bits - 8)) - 1);
            }
        }
    }

    // Lines without padding, each plane followed by guard bytes that nothing may touch.
    void unpad()
    {
        // The old contents are lost, so a frame is filled after this call and not before. Since
        // assign may move the memory, pointer and stride are set again.
        for (int plane = 0; plane < planeCount(description.format); ++plane) {
            const int stride = lineBytes[plane];
            memory[plane].assign(size_t(stride) * size_t(lines[plane]) + guardBytes, guard);
            // The plane was filled with the guard value throughout; clearing all but the last 64
            // bytes leaves the guard behind the pixels.
            std::fill(memory[plane].begin(), memory[plane].end() - guardBytes, 0);
            description.planes[plane] = memory[plane].data();
            description.strides[plane] = stride;
        }
    }

    // Valid only after unpad, since other frames have no guard bytes. It sees writes past the end
    // of a plane; one past the end of an inner line lands in the next line and has to be found by
    // comparing pixels.
    bool guardsIntact() const
    {
        for (int plane = 0; plane < planeCount(description.format); ++plane) {
            if (!std::all_of(
                    memory[plane].end() - guardBytes, memory[plane].end(), [](quint8 b) { return b == guard; }))
                return false;
        }
        return true;
    }

    static constexpr size_t guardBytes = 64;
    static constexpr quint8 guard = 0xA5;

    // The frame's pixel bytes, line padding left out.
    QByteArray pixels() const
    {
        // Gathered line by line, so frames with the same pixels but different strides compare
        // equal, such as an unpadded frame and a padded one.
        QByteArray bytes;
        for (int plane = 0; plane < planeCount(description.format); ++plane)
            for (int line = 0; line < lines[plane]; ++line)
                bytes.append(reinterpret_cast<const char *>(memory[plane].data())
                        + std::ptrdiff_t(line) * description.strides[plane],
                    lineBytes[plane]);
        return bytes;
    }

    FrameDescription description;
    std::vector<quint8> memory[3];
    // Bytes of a line that hold pixels. The strides in the description may be larger, by 16 bytes
    // of padding.
    int lineBytes[3] = {0, 0, 0};
    int lines[3] = {0, 0, 0};
};

// What libswscale is handed for a kit frame: its format and planes in libswscale's order.
// 16-bit ARGB has no libswscale form and is reordered into RGBA words in `scratch`.
AVPixelFormat referenceView(
    const KitFrame &frame, const uint8_t *planes[4], int strides[4], std::vector<quint16> &scratch)
{
    // For 16-bit ARGB the returned plane points into scratch, so the caller has to keep that alive
    // until libswscale is done. FormatYuyv and FormatV210 have no case: they give AV_PIX_FMT_NONE
    // and leave planes and strides alone.
    const FrameDescription &d = frame.description;
    // Plane i for libswscale is the kit's plane order[i]. Formats with fewer than three planes
    // ignore the remaining arguments.
    auto take = [&](int a, int b, int c) {
        const int order[3] = {a, b, c};
        for (int i = 0; i < planeCount(d.format); ++i) {
            planes[i] = d.planes[order[i]];
            strides[i] = d.strides[order[i]];
        }
    };
    switch (d.format) {
    case FormatUyvy:
        take(0, 1, 2);
        return AV_PIX_FMT_UYVY422;
    case FormatI420:
        take(0, 1, 2);
        return AV_PIX_FMT_YUV420P;
    case FormatYv24:
        // The kit keeps V in plane 1 and U in plane 2, while libswscale wants U first, so the two
        // change places. FormatI420 above already has U before V.
        take(0, 2, 1);
        return AV_PIX_FMT_YUV444P;
    case FormatYv24TenBit:
        take(0, 2, 1);
        return AV_PIX_FMT_YUV444P10LE;
    case FormatYv24TwelveBit:
        take(0, 2, 1);
        return AV_PIX_FMT_YUV444P12LE;
    case FormatYv16:
        take(0, 2, 1);
        return AV_PIX_FMT_YUV422P;
    case FormatRgb24:
        take(0, 1, 2);
        return AV_PIX_FMT_RGB24;
    case FormatRgb16Planar:
        // libswscale orders planar RGB as G, B, R and the kit as R, G, B, so the first plane
        // handed over is the kit's plane 1.
        take(1, 2, 0);
        return AV_PIX_FMT_GBRP16LE;
    case FormatRgb12Planar:
        take(1, 2, 0);
        return AV_PIX_FMT_GBRP12LE;
    case FormatArgb16:
        scratch.resize(size_t(d.width) * size_t(d.height) * 4);
        // The kit's words are A, R, G, B, so component c of RGBA is found in word (c + 1) % 4:
        // red, c = 0, in word 1 and alpha, c = 3, in word 0. Going line by line through the stride
        // drops the padding, and scratch ends up tightly packed.
        for (int line = 0; line < d.height; ++line)
            for (int x = 0; x < d.width; ++x)
                for (int c = 0; c < 4; ++c) {
                    quint16 word;
                    std::memcpy(
                        &word, d.planes[0] + std::ptrdiff_t(line) * d.strides[0] + 8 * x + 2 * ((c + 1) % 4), 2);
                    scratch[(size_t(line) * size_t(d.width) + size_t(x)) * 4 + size_t(c)] = word;
                }
        planes[0] = reinterpret_cast<const uint8_t *>(scratch.data());
        strides[0] = d.width * 8;
        return AV_PIX_FMT_RGBA64LE;
    default:
        return AV_PIX_FMT_NONE;
    }
}

// Tells reference whose range to set from the description; for RGB it keeps the range libswscale
// has chosen. Whatever is not one of the four RGB formats counts as YUV.
bool isYuv(PixelFormat format)
{
    return format != FormatRgb24 && format != FormatRgb16Planar && format != FormatRgb12Planar
        && format != FormatArgb16;
}

// The destination as libswscale, called directly, fills it (progressive pictures).
QByteArray reference(const KitFrame &source, KitFrame &destination, bool fast)
{
    const uint8_t *sourcePlanes[4] = {};
    int sourceStrides[4] = {};
    const uint8_t *destinationPlanes[4] = {};
    int destinationStrides[4] = {};
    std::vector<quint16> sourceScratch;
    std::vector<quint16> destinationScratch;
    const AVPixelFormat from = referenceView(source, sourcePlanes, sourceStrides, sourceScratch);
    // An ARGB destination does not go through referenceView, which would copy its present
    // contents. libswscale writes RGBA words into a scratch buffer here, and they are put into the
    // kit's order after scaling.
    const bool argbOut = destination.description.format == FormatArgb16;
    const AVPixelFormat to = argbOut
        ? AV_PIX_FMT_RGBA64LE
        : referenceView(destination, destinationPlanes, destinationStrides, destinationScratch);
    if (argbOut) {
        destinationScratch.resize(size_t(destination.description.width) * size_t(destination.description.height) * 4);
        destinationPlanes[0] = reinterpret_cast<const uint8_t *>(destinationScratch.data());
        destinationStrides[0] = destination.description.width * 8;
    }
    // The filter has to be the one the converter uses for the same value of fast, or scaled
    // pictures would differ in their bytes.
    SwsContext *context
        = sws_getContext(source.description.width, source.description.height, from, destination.description.width,
            destination.description.height, to, fast ? SWS_FAST_BILINEAR : SWS_BICUBIC, nullptr, nullptr, nullptr);
    int *inverseTable;
    int *table;
    int sourceRange;
    int destinationRange;
    int brightness;
    int contrast;
    int saturation;
    // The current settings are read first so that only the ranges change; tables, brightness,
    // contrast and saturation go back as they were.
    sws_getColorspaceDetails(
        context, &inverseTable, &sourceRange, &table, &destinationRange, &brightness, &contrast, &saturation);
    // libswscale takes 1 for full range and 0 for limited range, so RangeUnspecified counts as
    // legal here, just as rangesOfTheSamples expects of the converter.
    if (isYuv(source.description.format))
        sourceRange = source.description.colorRange == RangeFull;
    if (isYuv(destination.description.format))
        destinationRange = destination.description.colorRange == RangeFull;
    sws_setColorspaceDetails(
        context, inverseTable, sourceRange, table, destinationRange, brightness, contrast, saturation);
    // referenceView serves both sides and therefore gives const pointers. The cast is sound
    // because the destination planes are the frame's own memory or the scratch buffer, both
    // writable.
    sws_scale(context, sourcePlanes, sourceStrides, 0, source.description.height,
        const_cast<uint8_t *const *>(destinationPlanes), destinationStrides);
    sws_freeContext(context);
    if (argbOut) {
        const FrameDescription &d = destination.description;
        // Undoes the order used in referenceView: RGBA component c goes to word (c + 1) % 4, so
        // alpha, c = 3, lands in word 0 and blue, c = 2, in word 3.
        for (int line = 0; line < d.height; ++line)
            for (int x = 0; x < d.width; ++x)
                for (int c = 0; c < 4; ++c)
                    std::memcpy(d.planes[0] + std::ptrdiff_t(line) * d.strides[0] + 8 * x + 2 * ((c + 1) % 4),
                        &destinationScratch[(size_t(line) * size_t(d.width) + size_t(x)) * 4 + size_t(c)], 2);
    }
    return destination.pixels();
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without that
// ending, which then runs once for each row.
class TestColorConverter : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesAsLibswscale_data();
    void sameBytesAsLibswscale();
    void rangesOfTheSamples_data();
    void rangesOfTheSamples();
    void interlacedPicturesScaleFieldByField_data();
    void interlacedPicturesScaleFieldByField();
    void v210PassesThroughLosslessly();
    void refusesWhatItCannotDescribe_data();
    void refusesWhatItCannotDescribe();
    void writesNothingPastItsPlanes_data();
    void writesNothingPastItsPlanes();
};

// The frames take KitFrame's defaults, full range and progressive, so the rows differ only in
// formats, sizes and the fast flag.
void TestColorConverter::sameBytesAsLibswscale_data()
{
    QTest::addColumn<PixelFormat>("from");
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<PixelFormat>("to");
    QTest::addColumn<QSize>("destinationSize");
    QTest::addColumn<bool>("fast");

    QTest::newRow("yuv444p to yuv422p") << FormatYv24 << QSize(64, 32) << FormatYv16 << QSize(64, 32) << false;
    QTest::newRow("yuv444p to yuv420p") << FormatYv24 << QSize(64, 32) << FormatI420 << QSize(64, 32) << false;
    // With 33 x 17 pixels the chroma planes have 17 x 9 samples, and the last chroma column and
    // line each stand for a single luma column or line.
    QTest::newRow("yuv444p to yuv420p, odd") << FormatYv24 << QSize(33, 17) << FormatI420 << QSize(33, 17) << false;
    QTest::newRow("uyvy to yuv444p") << FormatUyvy << QSize(64, 32) << FormatYv24 << QSize(64, 32) << false;
    QTest::newRow("yuv444p to rgb, scaled") << FormatYv24 << QSize(64, 32) << FormatRgb24 << QSize(40, 20) << false;
    QTest::newRow("yuv444p to yuv422p, fast") << FormatYv24 << QSize(64, 32) << FormatYv16 << QSize(32, 16) << true;
    QTest::newRow("rgb16p to yuv444p") << FormatRgb16Planar << QSize(48, 16) << FormatYv24 << QSize(48, 16) << false;
    QTest::newRow("rgb12p to yuv444p10") << FormatRgb12Planar << QSize(48, 16) << FormatYv24TenBit << QSize(48, 16)
                                         << false;
    QTest::newRow("yuv444p12 to yuv444p")
        << FormatYv24TwelveBit << QSize(48, 16) << FormatYv24 << QSize(48, 16) << false;
    QTest::newRow("argb16 to yuv444p") << FormatArgb16 << QSize(48, 16) << FormatYv24 << QSize(48, 16) << false;
    QTest::newRow("yuv444p to argb16") << FormatYv24 << QSize(48, 16) << FormatArgb16 << QSize(24, 8) << false;
    QTest::newRow("argb16 to rgb16p") << FormatArgb16 << QSize(48, 16) << FormatRgb16Planar << QSize(48, 16) << false;
}

void TestColorConverter::sameBytesAsLibswscale()
{
    QFETCH(PixelFormat, from);
    QFETCH(QSize, sourceSize);
    QFETCH(PixelFormat, to);
    QFETCH(QSize, destinationSize);
    QFETCH(bool, fast);

    KitFrame source(from, sourceSize.width(), sourceSize.height());
    source.fillRandom(7);
    // Two frames of the same layout: libswscale fills expected and the converter fills actual, and
    // both read the same source.
    KitFrame expected(to, destinationSize.width(), destinationSize.height());
    KitFrame actual(to, destinationSize.width(), destinationSize.height());

    const auto converter = ColorConverter::create();
    QVERIFY(converter);
    QCOMPARE(converter->transform(actual.description, source.description, fast), int(ResultOk));
    QCOMPARE(actual.pixels(), reference(source, expected, fast));
    // A second picture through the same converter: nothing of the first stays behind.
    source.fillRandom(8);
    QCOMPARE(converter->transform(actual.description, source.description, fast), int(ResultOk));
    QCOMPARE(actual.pixels(), reference(source, expected, fast));
}

void TestColorConverter::rangesOfTheSamples_data()
{
    QTest::addColumn<int>("range");
    // In 8 bits, legal luma runs from 16 for black to 235 for white, full range from 0 to 255.
    QTest::addColumn<int>("whiteLuma");
    QTest::addColumn<int>("blackLuma");

    QTest::newRow("legal") << int(RangeLegal) << 235 << 16;
    QTest::newRow("unspecified reads as legal") << int(RangeUnspecified) << 235 << 16;
    QTest::newRow("full") << int(RangeFull) << 255 << 0;
}

void TestColorConverter::rangesOfTheSamples()
{
    QFETCH(int, range);
    QFETCH(int, whiteLuma);
    QFETCH(int, blackLuma);

    // Half white, half black RGB into YCbCr of the range asked for, and back.
    KitFrame rgb(FormatRgb24, 16, 4);
    for (int line = 0; line < 4; ++line)
        std::memset(rgb.description.planes[0] + line * rgb.description.strides[0], line < 2 ? 255 : 0, 48);
    KitFrame yuv(FormatYv24, 16, 4, range);
    const auto converter = ColorConverter::create();
    QCOMPARE(converter->transform(yuv.description, rgb.description, false), int(ResultOk));
    QCOMPARE(int(yuv.description.planes[0][0]), whiteLuma);
    QCOMPARE(int(yuv.description.planes[0][3 * yuv.description.strides[0]]), blackLuma);

    KitFrame back(FormatRgb24, 16, 4);
    // The range travels in the description of yuv, so for legal samples the way back has to
    // stretch 16..235 to 0..255 again. One step of rounding error is allowed.
    QCOMPARE(converter->transform(back.description, yuv.description, false), int(ResultOk));
    QVERIFY(qAbs(int(back.description.planes[0][0]) - 255) <= 1);
    QVERIFY(int(back.description.planes[0][3 * back.description.strides[0]]) <= 1);
}

void TestColorConverter::interlacedPicturesScaleFieldByField_data()
{
    QTest::addColumn<PixelFormat>("format");
    QTest::addColumn<bool>("progressive");

    QTest::newRow("yuv444p, interlaced") << FormatYv24 << false;
    QTest::newRow("yuv422p, interlaced") << FormatYv16 << false;
    // The counter-check: scaled as a whole, the same picture blends neighbouring lines, so the
    // field colours must not survive. It shows that the test can tell the two ways of scaling
    // apart.
    QTest::newRow("yuv444p, progressive mixes the fields") << FormatYv24 << true;
}

void TestColorConverter::interlacedPicturesScaleFieldByField()
{
    QFETCH(PixelFormat, format);
    QFETCH(bool, progressive);

    // Even lines (first field) one colour, odd lines another; the chroma planes come in V, U
    // order, so a U/V mix-up shows in the values.
    const quint8 fieldColours[2][3] = {{200, 60, 180}, {50, 170, 90}};
    KitFrame source(format, 64, 32, RangeLegal, progressive);
    const FrameDescription &in = source.description;
    for (int line = 0; line < 32; ++line) {
        const quint8 *colour = fieldColours[line % 2];
        // Each colour is listed as Y, U, V, which is why colour[1] goes to plane 2 and colour[2]
        // to plane 1. The plane's own lineBytes are used because FormatYv16 has chroma lines of
        // half the width.
        std::memset(in.planes[0] + line * in.strides[0], colour[0], size_t(source.lineBytes[0]));
        std::memset(in.planes[2] + line * in.strides[2], colour[1], size_t(source.lineBytes[2]));
        std::memset(in.planes[1] + line * in.strides[1], colour[2], size_t(source.lineBytes[1]));
    }
    // Each field goes from 16 lines to 6. A field has one flat colour, so scaling within it gives
    // that colour back exactly, while any share of the other field changes it. Both frames are
    // legal range, so the values are not rescaled. The destination keeps the default progressive
    // flag in all rows; only the source's flag changes.
    KitFrame destination(FormatYv24, 40, 12, RangeLegal);
    const auto converter = ColorConverter::create();
    QCOMPARE(converter->transform(destination.description, in, false), int(ResultOk));

    const FrameDescription &out = destination.description;
    bool fieldsKept = true;
    for (int line = 0; line < 12; ++line) {
        const quint8 *colour = fieldColours[line % 2];
        for (int x = 0; x < 40; ++x) {
            fieldsKept = fieldsKept && out.planes[0][line * out.strides[0] + x] == colour[0]
                && out.planes[2][line * out.strides[2] + x] == colour[1]
                && out.planes[1][line * out.strides[1] + x] == colour[2];
        }
    }
    // Interlaced rows need every sample to match its field's colour. The progressive row needs at
    // least one sample that does not.
    QCOMPARE(fieldsKept, !progressive);
}

void TestColorConverter::v210PassesThroughLosslessly()
{
    // Random 10-bit samples in every slot (4 to 1019: the codec keeps the reserved codes out);
    // 96 pixels fill whole 48-pixel groups; 200 lines pack in bands of unequal height.
    const int lines = 200;
    // A line has 256 bytes and no padding, which the fixed offsets in the luma comparison below
    // rely on.
    KitFrame source(FormatV210, 96, lines);
    std::mt19937 random(3);
    for (size_t word = 0; word < source.memory[0].size() / 4; ++word) {
        std::uniform_int_distribution<quint32> sample(4, 1019);
        // Three samples sit at bits 0, 10 and 20. The top two bits stay zero, as the frames are
        // later compared byte for byte and those bits carry no sample.
        const quint32 value = sample(random) | sample(random) << 10 | sample(random) << 20;
        std::memcpy(source.memory[0].data() + 4 * word, &value, 4);
    }
    KitFrame copy(FormatV210, 96, lines);
    const auto converter = ColorConverter::create();
    QCOMPARE(converter->transform(copy.description, source.description, false), int(ResultOk));
    QCOMPARE(copy.pixels(), source.pixels());

    // Scaled into 4:4:4 10-bit and back at the same size, the luma comes back unchanged.
    KitFrame planar(FormatYv24TenBit, 96, lines);
    // Chroma is resampled from 4:2:2 to 4:4:4 and back again, so only the luma is required to
    // return unchanged. Both formats have 10 bits, so no depth is lost on the way.
    QCOMPARE(converter->transform(planar.description, source.description, false), int(ResultOk));
    KitFrame again(FormatV210, 96, lines);
    QCOMPARE(converter->transform(again.description, planar.description, false), int(ResultOk));
    for (int line = 0; line < lines; ++line) {
        // The 256 bytes of a line are 16 blocks of 16 bytes with six pixels each. One luma sample
        // of each block is compared, cut out of its word by the mask of ten bits.
        for (int group = 0; group < 16; ++group) {
            // Word 1 of each 16-byte block holds Y0 in bits 0..9 (U Y V / Y U Y / V Y U / Y V Y).
            quint32 before;
            quint32 after;
            std::memcpy(&before, source.memory[0].data() + line * 256 + group * 16 + 4, 4);
            std::memcpy(&after, again.memory[0].data() + line * 256 + group * 16 + 4, 4);
            QCOMPARE(after & 0x3ff, before & 0x3ff);
        }
    }
}

void TestColorConverter::refusesWhatItCannotDescribe_data()
{
    // This number selects the one change that refusesWhatItCannotDescribe makes to an otherwise
    // valid pair of frames.
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("result");

    QTest::newRow("unknown source format") << 0 << int(ResultInvalidFrame);
    QTest::newRow("no destination plane") << 1 << int(ResultInvalidFrame);
    QTest::newRow("empty source") << 2 << int(ResultInvalidFrame);
    QTest::newRow("v210 of odd width") << 3 << int(ResultUnsupportedFormat);
    QTest::newRow("v210 line shorter than its width needs") << 4 << int(ResultInvalidFrame);
    QTest::newRow("line shorter than its width needs") << 5 << int(ResultInvalidFrame);
}

void TestColorConverter::refusesWhatItCannotDescribe()
{
    QFETCH(int, what);
    QFETCH(int, result);

    KitFrame source(FormatYv24, 16, 8);
    // From case 3 on the destination is V210, and in case 3 alone it is 15 pixels wide. V210
    // shares chroma between two pixels, so an odd width has no complete last pair; this is
    // reported as an unsupported format and not as an invalid frame.
    KitFrame destination(what >= 3 ? FormatV210 : FormatYv24, what == 3 ? 15 : 16, 8);
    if (what == 0)
        source.description.format = FormatNone;
    if (what == 1)
        destination.description.planes[2] = nullptr;
    if (what == 2)
        source.description.height = 0;
    // KitFrame gives 16 pixels of V210 a line of 128 bytes, so this stride is half of that.
    if (what == 4)
        destination.description.strides[0] = 64;
    // One byte too short for 16 samples, and on plane 1, so a check of the first plane alone would
    // not notice it.
    if (what == 5)
        source.description.strides[1] = 15;
    const auto converter = ColorConverter::create();
    QCOMPARE(converter->transform(destination.description, source.description, false), result);
}

void TestColorConverter::writesNothingPastItsPlanes_data()
{
    QTest::addColumn<PixelFormat>("from");
    QTest::addColumn<QSize>("fromSize");
    QTest::addColumn<PixelFormat>("to");
    QTest::addColumn<QSize>("toSize");

    // Narrow windows of pictures whose lines end where their pixels do, as a picture's display
    // window and a picture of that window's size hand them over.
    QTest::newRow("12-bit RGB column to 4:4:4") << FormatRgb12Planar << QSize(1, 3) << FormatYv24 << QSize(1, 3);
    // One RGB24 pixel has 3 bytes, far fewer than a single 16-byte vector store writes. The other
    // rows likewise have short or odd lines, such as 24 bytes for three 16-bit ARGB pixels or 4
    // bytes for two UYVY pixels.
    QTest::newRow("4:4:4 pixel to RGB") << FormatYv24 << QSize(1, 1) << FormatRgb24 << QSize(1, 1);
    QTest::newRow("16-bit RGB to 4:2:0") << FormatRgb16Planar << QSize(3, 2) << FormatI420 << QSize(3, 3);
    QTest::newRow("4:2:2 to 16-bit ARGB") << FormatYv16 << QSize(5, 2) << FormatArgb16 << QSize(3, 1);
    QTest::newRow("UYVY to 10-bit 4:4:4") << FormatUyvy << QSize(2, 4) << FormatYv24TenBit << QSize(7, 5);
    QTest::newRow("12-bit 4:4:4 to UYVY") << FormatYv24TwelveBit << QSize(9, 3) << FormatUyvy << QSize(2, 2);
}

// libswscale's vector code reads and writes past the last pixel of a line: the converter never
// lets it at memory it did not allocate.
void TestColorConverter::writesNothingPastItsPlanes()
{
    QFETCH(PixelFormat, from);
    QFETCH(QSize, fromSize);
    QFETCH(PixelFormat, to);
    QFETCH(QSize, toSize);

    // The source is unpadded while still empty, because unpad clears it; its pixels are copied in
    // from paddedSource below.
    KitFrame source(from, fromSize.width(), fromSize.height());
    source.unpad();
    KitFrame destination(to, toSize.width(), toSize.height());
    destination.unpad();
    KitFrame padded(to, toSize.width(), toSize.height());
    KitFrame paddedSource(from, fromSize.width(), fromSize.height());
    paddedSource.fillRandom(7);
    // Copied line by line because the strides differ: lines in source follow each other directly,
    // those in paddedSource are 16 bytes further apart.
    for (int plane = 0; plane < planeCount(from); ++plane)
        for (int line = 0; line < source.lines[plane]; ++line)
            std::memcpy(source.memory[plane].data() + std::ptrdiff_t(line) * source.description.strides[plane],
                paddedSource.memory[plane].data() + std::ptrdiff_t(line) * paddedSource.description.strides[plane],
                size_t(source.lineBytes[plane]));

    const auto converter = ColorConverter::create();
    QCOMPARE(converter->transform(destination.description, source.description, false), int(ResultOk));
    QVERIFY(destination.guardsIntact());
    // The same pixels as with padded lines.
    QCOMPARE(converter->transform(padded.description, paddedSource.description, false), int(ResultOk));
    // What lies behind a line differs between the two runs: the next line or the guard in one,
    // random padding in the other. If such bytes leaked into the result, the pixels would differ.
    // This also covers a write past the end of an inner line, which guardsIntact cannot see.
    QCOMPARE(destination.pixels(), padded.pixels());
}

QTEST_GUILESS_MAIN(TestColorConverter)
#include "tst_colorconverter.moc"
