/*
 * Checks the kernels that turn packed and planar YUV into planar 4:4:4, in three ways: against
 * bytes worked out by hand, against slow per-pixel references, and against libavcodec, libswscale
 * and libyuv. Two tables tie a kernel to the layout facts its reference needs. A reference test
 * fills a source with random bytes, builds the expected planes, then runs the kernel on each
 * available code path into guarded planes and compares both content and guards. The path and the
 * band count are set by scoped objects, which must be alive when the kernel is called.
 */
#include "media/kernels/BandRecords.h"
#include "media/kernels/DeepPackedForms.h"
#include "media/kernels/YuvToYuv444p.h"
#include "media/pictures/Bands.h"

#include "KernelTestSupport.h"

#include <QtTest>

#include <libyuv.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

using Media::FrameSize;
using namespace KernelTest;

namespace {

// The output planes are filled with this value before a kernel runs, so a pixel the kernel must
// leave alone compares equal to a reference Pixel that was never assigned.
constexpr quint8 Untouched = 0x5A;

// Reads the low byte first whatever the byte order of the host, and needs no alignment, so it
// works on lines that start at odd addresses.
int word16(const quint8 *p)
{
    return p[0] | (p[1] << 8);
}

quint32 word32(const quint8 *p)
{
    // Each byte is widened to quint32 before its shift; a byte promoted to int and shifted by 24
    // could reach the sign bit.
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

int v210LineBytes(int width)
{
    // Rounds up to a multiple of 128 bytes, 48 pixels' worth. Width 1280 gives 20480 / 6 = 3413,
    // and (3413 + 127) / 128 = 27 units, so 3456 bytes. The result holds the last block whole even
    // when the width is not a multiple of 6, which the reference relies on.
    return (16 * width / 6 + 127) / 128 * 128;
}

// Sample n (0 … 11 in the order Cb0 Y0 Cr0 Y1 Cb2 Y2 Cr2 Y3 Cb4 Y4 Cr4 Y5) of a "v210" block.
int v210Sample(const quint8 *block, int n)
{
    // A 32-bit word carries three samples of 10 bits from bit 0 up, and its top two bits are
    // dropped. Sample 4 is in word 1 (bytes 4 to 7), bits 10 to 19.
    return int((word32(block + 4 * (n / 3)) >> (10 * (n % 3))) & 0x3FF);
}

struct Pixel
{
    // Plain int, so a sample can be set before it is narrowed to a byte; the defaults mean "not
    // written".
    int y = Untouched, cb = Untouched, cr = Untouched;
};

using PackedKernel = std::function<void(const FrameSize &, const quint8 *, int, quint8 *, quint8 *, quint8 *)>;
// The reference value of pixel x of a source line of width w; fields stay Untouched where the
// kernel must not write.
using PackedReference = std::function<Pixel(const quint8 *line, int x, int width)>;

// One packed layout under test; the kernel and the reference must describe the same line, since
// the test feeds both from one source.
struct PackedForm
{
    const char *name;
    // Bytes in a line of the given width without padding; the test adds its own padding to get the
    // stride.
    std::function<qint64(int)> lineBytes;
    PackedKernel kernel;
    PackedReference reference;
};

// What a converter makes of the half pair an odd width ends in.
enum class OddLast { Untouched, Whole, HalfPair };

// Reference for layouts where two pixels share a Cb and a Cr. y0, b and r are byte offsets within
// a unit of unitBytes: 0, 1, 3 in 4 for Y Cb Y Cr order, 1, 0, 2 for Cb Y Cr Y. The second Y is
// two samples after the first. sampleShift applies to two-byte samples only.
Pixel pairPixel(const quint8 *line, int x, int width, int y0, int b, int r, int unitBytes, int sampleShift,
    int sampleBytes, OddLast oddLast)
{
    Pixel p;
    const int k = x / 2;
    const quint8 *unit = line + unitBytes * k;
    auto sample = [&](int offset) { return sampleBytes == 1 ? unit[offset] : (word16(unit + offset) >> sampleShift); };
    // True only for the last pixel of an odd width: width 5, x = 4 gives k = 2 and 5 >= 5. With
    // Whole the test is skipped, because there the source holds complete pairs whatever the width.
    if (oddLast != OddLast::Whole && 2 * k + 1 >= width) {
        if (oddLast == OddLast::Untouched)
            return p;
        // Its Y and Cb, and the Cr of the pair before it (neutral without one).
        p.y = sample(y0);
        // The Y and Cb of the half pair still lie inside a line of 2 * width bytes, but its Cr
        // does not: at width 5 the line ends at byte 9, and the third unit's Cr would be at byte
        // 10 or 11.
        p.cb = sample(b);
        // Read as a single byte without the shift, which fits because both table rows that pass
        // HalfPair have one-byte samples. At width 5 in the first row this is byte 4 * 1 + 3 = 7;
        // at width 1 there is no earlier pair, hence 128.
        p.cr = k > 0 ? line[unitBytes * (k - 1) + r] : 128;
        return p;
    }
    // x % 2 picks the first or second Y. For two-byte samples with y0 = 0 the odd pixel reads
    // offset 4, past the Cb word at 2.
    p.y = sample(y0 + (x % 2) * 2 * sampleBytes);
    p.cb = sample(b);
    p.cr = sample(r);
    return p;
}

const QVector<PackedForm> &packedForms()
{
    // The tests pass rows by index into this table. The first kernel needs the cast because its
    // name is overloaded, with a second form that takes no stride, and std::function cannot choose
    // between overloads by itself.
    static const QVector<PackedForm> table = {
        {"yuv422", [](int w) { return qint64(2) * w; },
            static_cast<void (*)(const FrameSize &, const quint8 *, int, quint8 *, quint8 *, quint8 *)>(
                Media::convert_yuyv_to_yuv444p),
            [](const quint8 *l, int x, int w) { return pairPixel(l, x, w, 0, 1, 3, 4, 0, 1, OddLast::HalfPair); }},
        {"uyvy422", [](int w) { return qint64(2) * w; }, Media::convert_uyvy_to_yuv444p,
            [](const quint8 *l, int x, int w) { return pairPixel(l, x, w, 1, 0, 2, 4, 0, 1, OddLast::HalfPair); }},
        {"yuv422_12", [](int w) { return qint64(4) * w; }, Media::convert_yuv_12bit_to_yuv444p,
            [](const quint8 *l, int x, int w) { return pairPixel(l, x, w, 0, 2, 6, 8, 8, 2, OddLast::Untouched); }},
        {"yuv444_12", [](int w) { return qint64(6) * w; }, Media::convert_yuv444_12bit_to_yuv444p,
            [](const quint8 *l, int x, int) {
                Pixel p;
                // Six bytes per pixel, as words in the order Y, Cb, Cr; the shift keeps the high
                // byte and drops the low one without rounding.
                p.y = word16(l + 6 * x) >> 8;
                p.cb = word16(l + 6 * x + 2) >> 8;
                p.cr = word16(l + 6 * x + 4) >> 8;
                return p;
            }},
        {"uyvy10", [](int w) { return qint64(v210LineBytes(w)); }, Media::convert_uyvy_10bit_to_yuv444p,
            [](const quint8 *l, int x, int) {
                // Sixteen bytes hold six pixels. Pixel 9 is in block 1 with i = 3, so its Y is
                // sample 7, its Cb sample 4 and its Cr sample 6; pixel 8 has the same two chroma
                // samples.
                const quint8 *block = l + 16 * (x / 6);
                const int i = x % 6;
                Pixel p;
                // Luma takes the odd sample positions, and >> 2 reduces 10 bits to 8 by
                // truncation.
                p.y = v210Sample(block, 2 * i + 1) >> 2;
                p.cb = v210Sample(block, 4 * (i / 2)) >> 2;
                p.cr = v210Sample(block, 4 * (i / 2) + 2) >> 2;
                return p;
            }},
        {"yuvmatrox422_10 lines", [](int w) { return qint64(40) * ((w + 15) / 16); },
            [](const FrameSize &s, const quint8 *src, int stride, quint8 *y, quint8 *cb, quint8 *cr) {
                // This kernel converts a single line, so the loop steps the source by its stride
                // and the outputs by the width, giving the tightly packed planes the comparison
                // expects.
                for (int line = 0; line < s.height(); ++line)
                    Media::convert_matrox_yuyv_10bit_to_yuv444p_line_ex(s.width(), src + line * stride,
                        y + line * s.width(), cb + line * s.width(), cr + line * s.width());
            },
            [](const quint8 *l, int x, int w) {
                // Sixteen pixels take 40 bytes, of which the first 32 hold 8-bit pairs and the
                // last 8 are skipped. Pixel 18 is pixel 2 of group 1, so its Y is at 40 + 4 = 44.
                // The line length is rounded up to whole groups, so an odd width still has its
                // last Cr.
                return pairPixel(l + 40 * (x / 16), x % 16, w, 0, 1, 3, 4, 0, 1, OddLast::Whole);
            }},
    };
    return table;
}

// The three output planes of one conversion. A fresh set is made for each run, so bytes from an
// earlier path cannot hide a pixel that was not written.
struct Planes
{
    Planes(int width, int height)
        : y(width, height)
        , cb(width, height)
        , cr(width, height)
    {
        y.fill(Untouched);
        cb.fill(Untouched);
        cr.fill(Untouched);
    }
    bool guardsIntact() const { return y.guardsIntact() && cb.guardsIntact() && cr.guardsIntact(); }
    GuardedPlane y, cb, cr;
};

// The QCOMPARE and QVERIFY here return from this helper only, not from the test. A caller that
// goes on to other paths has to ask QTest::currentTestFailed() and stop by itself.
void comparePlanes(const Planes &out, const QByteArray &y, const QByteArray &cb, const QByteArray &cr)
{
    // Compared as hex text, so a mismatch is printed as legible byte values.
    QCOMPARE(out.y.content().toHex(' '), y.toHex(' '));
    QCOMPARE(out.cb.content().toHex(' '), cb.toHex(' '));
    QCOMPARE(out.cr.content().toHex(' '), cr.toHex(' '));
    QVERIFY(out.guardsIntact());
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Builds 16-bit samples low byte first, the order word16 reads: 0x80F0 becomes F0 80.
QByteArray words(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v & 0xFF)).append(char(v >> 8));
    return b;
}

// The pointer is good only while the byte array lives and is not changed. A temporary passed
// inside a kernel call lasts until that call has returned.
const quint8 *u8(const QByteArray &b)
{
    return reinterpret_cast<const quint8 *>(b.constData());
}

// The planar forms: chroma samples per line, chroma lines, bytes per sample, and the kernel.
using PlanarKernel = void (*)(const FrameSize &, const quint8 *, const quint8 *, const quint8 *, int, int, int,
    quint8 *, quint8 *, quint8 *, bool);

// One planar layout under test. Its fields drive both the size of the source planes and the choice
// of chroma rule in referenceChroma.
struct PlanarForm
{
    const char *name;
    int chromaDivisor; // samples per line = width / divisor
    // Besides halving the number of chroma lines, this makes the reference repeat chroma instead
    // of interpolating it.
    bool halfHeightChroma;
    int sampleBytes;
    PlanarKernel kernel;
};

const QVector<PlanarForm> &planarForms()
{
    static const QVector<PlanarForm> table = {
        {"yuv422p", 2, false, 1, Media::convert_yuv422p_to_yuv444p},
        {"yuv411p", 4, false, 1, Media::convert_yuv411p_to_yuv444p},
        {"yuv420p", 2, true, 1, Media::convert_yuv420p_to_yuv444p},
        {"yuv422p10", 2, false, 2, Media::convert_yuv422p10_to_yuv444p},
        {"yuv444p10", 1, false, 2, Media::convert_yuv444p10_to_yuv444p},
    };
    return table;
}

int sampleAt(const PlanarForm &form, const quint8 *line, int k)
{
    // For 10-bit words the mask discards bits above the tenth, so such a word wraps and is not
    // clamped: 1023 gives 255, but 0x0400 gives 0.
    return form.sampleBytes == 1 ? line[k] : (word16(line + 2 * k) >> 2) & 0xFF;
}

// The chroma value of pixel x from a chroma line of n samples, by the written rules; pixels the
// layout does not cover repeat the last sample, or are 128 without one.
int referenceChroma(const PlanarForm &form, const quint8 *line, int n, int x)
{
    // A width smaller than the divisor leaves no chroma sample, such as width 3 at divisor 4; the
    // line must not be read then.
    if (n == 0)
        return 128;
    const int d = form.chromaDivisor;
    const int k = x / d;
    // The last sample has no right neighbour, so it is repeated over its own pixels and over those
    // past it: width 5 at divisor 2 has n = 2, and pixel 4 reads sample 1. The 10-bit and
    // half-height forms repeat everywhere, so a divisor of 1 never reaches the code below.
    if (k >= n - 1 || form.sampleBytes == 2 || form.halfHeightChroma)
        return sampleAt(form, line, qMin(k, n - 1));
    const int a = line[k];
    const int b = line[k + 1];
    // Each half is floored before the sum, which differs from averaging the sum: 129 and 129 give
    // 64 + 64 = 128.
    if (d == 2)
        return x % 2 == 0 ? a : (a >> 1) + (b >> 1);
    switch (x % 4) {
    case 0:
        return a;
    case 1:
        // The weights three quarters and one quarter are built from shifts floored one by one.
        // With both samples 255 this is 127 + 63 + 63 = 253, while the midpoint case gives 254.
        return (a >> 1) + (a >> 2) + (b >> 2);
    case 2:
        return (a >> 1) + (b >> 1);
    default:
        return (b >> 1) + (b >> 2) + (a >> 2);
    }
}

} // namespace

// Qt Test finds the tests as private slots and runs the slot with the suffix _data first, to make
// the rows its namesake fetches. A fetched name and type must match the column added there.
class TestYuvToYuv444p : public QObject
{
    Q_OBJECT

private slots:
    void packedEdgeCases();
    void planarEdgeCases();
    void matroxLine();
    void v210Width8();
    void v210ReadsOnlyItsLine_data();
    void v210ReadsOnlyItsLine();
    void packedAgainstReference_data();
    void packedAgainstReference();
    void planarAgainstReference_data();
    void planarAgainstReference();
    void v210BandsAgree_data();
    void v210BandsAgree();
    void v210AgainstLibavcodec();
    void againstPeers_data();
    void againstPeers();
};

void TestYuvToYuv444p::packedEdgeCases()
{
    // Two pixels are the largest output used here, so each call below must convert at most two.
    quint8 y[2], cb[2], cr[2];
    Media::convert_yuyv_to_yuv444p(FrameSize(2, 1), u8(bytes({0x10, 0x80, 0xEB, 0x90})), 4, y, cb, cr);
    QCOMPARE(bytes({y[0], y[1], cb[0], cb[1], cr[0], cr[1]}), bytes({0x10, 0xEB, 0x80, 0x80, 0x90, 0x90}));
    // Clears the luma of the call before, which has the same expected values, so a kernel that
    // wrote no luma would be noticed.
    memset(y, 0, 2);
    Media::convert_uyvy_to_yuv444p(FrameSize(2, 1), u8(bytes({0x80, 0x10, 0x90, 0xEB})), 4, y, cb, cr);
    QCOMPARE(bytes({y[0], y[1], cb[0], cb[1], cr[0], cr[1]}), bytes({0x10, 0xEB, 0x80, 0x80, 0x90, 0x90}));
    // The one-run form and the line forms.
    memset(y, 0, 2);
    // This overload takes no stride and runs through width * height pixels as one sequence. The
    // two lines of one pixel therefore form a single pair, and the second line gets 0xEB and the
    // real Cr 0x90, not the neutral value of a half pair.
    Media::convert_yuyv_to_yuv444p(FrameSize(1, 2), u8(bytes({0x10, 0x80, 0xEB, 0x90})), y, cb, cr);
    QCOMPARE(bytes({y[0], y[1], cr[1]}), bytes({0x10, 0xEB, 0x90}));
    memset(y, 0, 2);
    Media::convert_uyvy_to_yuv444p_line_ex(2, u8(bytes({0x80, 0x10, 0x90, 0xEB})), y, cb, cr);
    QCOMPARE(bytes({y[0], y[1], cb[1]}), bytes({0x10, 0xEB, 0x80}));
    memset(y, 0, 2);
    // A count of zero pixels must leave the outputs as they were, even with source bytes at hand.
    Media::convert_yuyv_to_yuv444p_line_ex(0, u8(bytes({0x10, 0x80, 0xEB, 0x90})), y, cb, cr);
    QCOMPARE(bytes({y[0], y[1]}), bytes({0, 0}));
    // 12-bit words: the high byte.
    Media::convert_yuv444_12bit_to_yuv444p(FrameSize(1, 1), u8(words({0xEB00, 0x80F0, 0x100F})), 6, y, cb, cr);
    // 0x80F0 must give 0x80: rounding to the nearest would give 0x81.
    QCOMPARE(bytes({y[0], cb[0], cr[0]}), bytes({0xEB, 0x80, 0x10}));
    Media::convert_yuv_12bit_to_yuv444p(FrameSize(2, 1), u8(words({0x1000, 0x8000, 0xEB00, 0x9000})), 8, y, cb, cr);
    QCOMPARE(bytes({y[0], y[1], cb[1], cr[0]}), bytes({0x10, 0xEB, 0x80, 0x90}));
}

void TestYuvToYuv444p::planarEdgeCases()
{
    // yuv422p: 100, 200 → 100, 150, 200, 200; constant 129 loses one on the halves.
    quint8 y[16], cb[16], cr[16];
    const QByteArray luma(16, 0);
    // Converts one line with the same samples for Cb and Cr and returns the Cb plane. The chroma
    // stride is the number of samples passed, so the width must be twice that number to match.
    auto convert422 = [&](int width, const QByteArray &chroma) {
        Media::convert_yuv422p_to_yuv444p(FrameSize(width, 1), u8(luma), u8(chroma), u8(chroma), width, chroma.size(),
            chroma.size(), y, cb, cr, false);
        return QByteArray(reinterpret_cast<const char *>(cb), width);
    };
    QCOMPARE(convert422(4, bytes({100, 200})), bytes({100, 150, 200, 200}));
    QCOMPARE(convert422(6, bytes({129, 129, 129})), bytes({129, 128, 129, 128, 129, 129}));
    auto convert411 = [&](int width, const QByteArray &chroma) {
        Media::convert_yuv411p_to_yuv444p(FrameSize(width, 1), u8(luma), u8(chroma), u8(chroma), width, chroma.size(),
            chroma.size(), y, cb, cr, false);
        return QByteArray(reinterpret_cast<const char *>(cb), width);
    };
    // Pixels 1 to 3 lose up to two to the separate floors: 127 + 63 + 63 = 253, then 127 + 127 =
    // 254, then 253 again. Pixels 4 to 7 belong to the last sample, which is repeated without
    // arithmetic.
    QCOMPARE(convert411(8, bytes({255, 255})), bytes({255, 253, 254, 253, 255, 255, 255, 255}));
    // 128 divides by 4, so no shift drops a bit and a neutral plane stays exactly neutral.
    QCOMPARE(convert411(8, bytes({128, 128})), QByteArray(8, char(128)));

    // yuv420p 4 × 4 with chroma 1, 2 / 3, 4; with swap the luma lines come 1, 0, 3, 2.
    const QByteArray lumaLines = bytes({0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
    const QByteArray chroma = bytes({1, 2, 3, 4});
    for (bool swap : {false, true}) {
        Media::convert_yuv420p_to_yuv444p(
            FrameSize(4, 4), u8(lumaLines), u8(chroma), u8(chroma), 4, 2, 2, y, cb, cr, swap);
        // The expectation does not depend on swap: two lines of a pair share one chroma line, so
        // exchanging them changes luma only.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(cb), 16),
            bytes({1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(y), 16),
            swap ? bytes({1, 1, 1, 1, 0, 0, 0, 0, 3, 3, 3, 3, 2, 2, 2, 2}) : lumaLines);
    }
    // yuv422p with swap exchanges chroma lines too.
    Media::convert_yuv422p_to_yuv444p(
        FrameSize(2, 2), u8(bytes({0, 0, 1, 1})), u8(bytes({10, 20})), u8(bytes({30, 40})), 2, 1, 1, y, cb, cr, true);
    // Indexes 0 and 2 are the first pixels of the two lines. Different Cb and Cr inputs also show
    // that the two chroma planes are not mixed up.
    QCOMPARE(bytes({y[0], y[2], cb[0], cb[2], cr[0], cr[2]}), bytes({1, 0, 20, 10, 40, 30}));

    // 10-bit: 1023 gives 255 and 3 gives 0.
    const QByteArray tenBit = words({1023, 3});
    Media::convert_yuv444p10_to_yuv444p(FrameSize(2, 1), u8(tenBit), u8(tenBit), u8(tenBit), 4, 4, 4, y, cb, cr, false);
    QCOMPARE(bytes({y[0], y[1], cr[0], cr[1]}), bytes({255, 0, 255, 0}));
}

void TestYuvToYuv444p::matroxLine()
{
    // 720 pixels: 45 groups of 40 bytes, 720 pixels to each plane; the low-bit bytes are skipped.
    QByteArray line;
    for (int g = 0; g < 45; ++g) {
        // Eight units of four bytes make the 32 pixel bytes of a group. Luma is g on even pixels
        // and g + 1 on odd ones, so a pixel taken from the wrong group or position changes the
        // result.
        for (int j = 0; j < 8; ++j)
            line += bytes({g, 0x80, g + 1, 0x90});
        // Luma here goes no higher than 45 and chroma is 0x80 or 0x90, so a skipped byte read as a
        // pixel would stand out as 0xFF.
        line += QByteArray(8, char(0xFF));
    }
    QCOMPARE(line.size(), 1800);
    Planes out(720, 1);
    Media::convert_matrox_yuyv_10bit_to_yuv444p_line_ex(720, u8(line), out.y.data(), out.cb.data(), out.cr.data());
    QByteArray y, cb, cr;
    for (int x = 0; x < 720; ++x) {
        // Pixel 17 is the second of group 1, so its luma is 1 + 1 = 2.
        y += char(x / 16 + (x % 2));
        cb += char(0x80);
        cr += char(0x90);
    }
    comparePlanes(out, y, cb, cr);
}

void TestYuvToYuv444p::v210Width8()
{
    // Two blocks; pixels 6 and 7 come from the second, its four other slots write nothing.
    QByteArray source(128, 0);
    // Ors a sample into its 10-bit slot and writes the word back low byte first. This needs the
    // zeroed source and at most one call for each slot; a second call would merge the two values.
    auto put = [&](int block, int n, int value) {
        quint8 *w = reinterpret_cast<quint8 *>(source.data()) + 16 * block + 4 * (n / 3);
        quint32 v = word32(w) | quint32(value) << (10 * (n % 3));
        for (int i = 0; i < 4; ++i)
            w[i] = quint8(v >> (8 * i));
    };
    for (int n = 0; n < 12; ++n) {
        // The low two bits are set, so sample n must come out as n + 1 by truncation; rounding
        // would give n + 2.
        put(0, n, 4 * (n + 1) + 3);
        put(1, n, 4 * (n + 100));
    }
    Planes out(8, 1);
    Media::convert_uyvy_10bit_to_yuv444p(FrameSize(8, 1), u8(source), 128, out.y.data(), out.cb.data(), out.cr.data());
    // Pixels 6 and 7 use samples 0 to 3 of the second block, which hold 100 to 103 after the
    // shift: Cb, Y, Cr, Y.
    comparePlanes(out, bytes({2, 4, 6, 8, 10, 12, 101, 103}), bytes({1, 1, 5, 5, 9, 9, 100, 100}),
        bytes({3, 3, 7, 7, 11, 11, 102, 102}));
}

// "v210" lines whose bytes per line are only the bytes their pixels take (16 for 6, rounded up),
// with nothing after the last line: the readers take nothing past a line, and the samples a
// line cut short cannot hold read as 0.
void TestYuvToYuv444p::v210ReadsOnlyItsLine_data()
{
    QTest::addColumn<int>("width");
    // The three added widths leave 2, 3 and 5 pixels in the last block.
    for (int width : guardWidths() + QVector<int> {1280, 1281, 1283})
        QTest::addRow("%d", width) << width;
}

void TestYuvToYuv444p::v210ReadsOnlyItsLine()
{
    QFETCH(int, width);
    const int height = 3;
    // Rounded up to a byte: width 8 takes 22 bytes and width 1 takes 3. Three bytes hold Cb and Y
    // whole but only the low four bits of Cr, whose other bits then count as 0.
    const int lineBytes = (16 * width + 5) / 6;
    GuardedPlane source = GuardedPlane::source(lineBytes, height, lineBytes);
    source.fillRandom(quint32(width));
    // The lines as whole blocks, the bytes past each line 0.
    const int blocksBytes = 16 * ((width + 5) / 6);
    QByteArray y, cb, cr;
    QVector<int> y10, cb10, cr10;
    for (int line = 0; line < height; ++line) {
        // The lines lie back to back in the source, so reading the last block in place would pick
        // up bytes of the next line. Copying into a zeroed buffer of whole blocks gives the values
        // the rule asks for.
        QByteArray blocks(blocksBytes, 0);
        memcpy(blocks.data(), source.data() + line * lineBytes, size_t(lineBytes));
        for (int x = 0; x < width; ++x) {
            const quint8 *block = u8(blocks) + 16 * (x / 6);
            const int i = x % 6;
            // The full 10-bit values are kept for the kernel with 10-bit output checked at the
            // end; the 8-bit expectation is derived from them.
            y10 << v210Sample(block, 2 * i + 1);
            cb10 << v210Sample(block, 4 * (i / 2));
            cr10 << v210Sample(block, 4 * (i / 2) + 2);
            y += char(y10.last() >> 2);
            cb += char(cb10.last() >> 2);
            cr += char(cr10.last() >> 2);
        }
    }
    for (Media::KernelPath path : availablePaths()) {
        const Media::ScopedKernelPath forced(path);
        Planes out(width, height);
        Media::convert_uyvy_10bit_to_yuv444p(
            FrameSize(width, height), source.data(), lineBytes, out.y.data(), out.cb.data(), out.cr.data());
        comparePlanes(out, y, cb, cr);
        // Stops at the first path that differs, and names it, since the comparison alone does not
        // say which path was running.
        if (QTest::currentTestFailed()) {
            qWarning("on the %s path", qPrintable(pathName(path)));
            return;
        }
    }
    // Output samples are 16-bit words here, so a line takes 2 * width bytes. As the lines follow
    // each other without a gap, one running index covers the plane.
    GuardedPlane wy(2 * width, height), wcb(2 * width, height), wcr(2 * width, height);
    Media::convert_uyvy_10bit_to_yuv444p10(
        FrameSize(width, height), source.data(), lineBytes, wy.data(), wcb.data(), wcr.data());
    QVERIFY(wy.guardsIntact() && wcb.guardsIntact() && wcr.guardsIntact());
    for (int i = 0; i < width * height; ++i) {
        QCOMPARE(word16(wy.data() + 2 * i), y10[i]);
        QCOMPARE(word16(wcb.data() + 2 * i), cb10[i]);
        QCOMPARE(word16(wcr.data() + 2 * i), cr10[i]);
    }
}

void TestYuvToYuv444p::packedAgainstReference_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padding");
    for (int f = 0; f < packedForms().size(); ++f) {
        for (int width : guardWidths() + QVector<int> {1280, 1281}) {
            for (int height : {1, 3}) {
                // The packed line lengths in the table are even, so a padding of 5 makes the
                // stride odd and puts the second line at an odd offset. It also catches a kernel
                // that takes the stride for the line length.
                for (int padding : {0, 5}) {
                    QTest::addRow("%s %dx%d pad %d", packedForms()[f].name, width, height, padding)
                        << f << width << height << padding;
                }
            }
        }
    }
}

void TestYuvToYuv444p::packedAgainstReference()
{
    QFETCH(int, form);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);
    const PackedForm &f = packedForms()[form];
    const qint64 lineBytes = f.lineBytes(width);
    GuardedPlane source = GuardedPlane::source(lineBytes, height, lineBytes + padding);
    // The seed depends only on the size, so a failing row repeats with the same bytes.
    source.fillRandom(quint32(width * 31 + height));
    QByteArray y, cb, cr;
    for (int line = 0; line < height; ++line) {
        for (int x = 0; x < width; ++x) {
            // Where the reference leaves a pixel untouched the expected byte is the fill value, so
            // the comparison also proves that the kernel wrote nothing there.
            const Pixel p = f.reference(source.data() + line * source.stride(), x, width);
            y += char(p.y);
            cb += char(p.cb);
            cr += char(p.cr);
        }
    }
    // Every code path gives the same bytes, and writes nothing past the planes.
    for (Media::KernelPath path : availablePaths()) {
        const Media::ScopedKernelPath forced(path);
        Planes out(width, height);
        f.kernel(
            FrameSize(width, height), source.data(), int(source.stride()), out.y.data(), out.cb.data(), out.cr.data());
        comparePlanes(out, y, cb, cr);
        if (QTest::currentTestFailed()) {
            qWarning("on the %s path", qPrintable(pathName(path)));
            return;
        }
    }
}

void TestYuvToYuv444p::planarAgainstReference_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("swap");
    for (int f = 0; f < planarForms().size(); ++f) {
        for (int width : guardWidths() + QVector<int> {140, 263}) {
            // Height 1 leaves the half-height form without a chroma line, and odd heights leave a
            // last line with no partner to swap with.
            for (int height : {1, 2, 3, 4, 5}) {
                for (bool swap : {false, true}) {
                    QTest::addRow("%s %dx%d%s", planarForms()[f].name, width, height, swap ? " swap" : "")
                        << f << width << height << swap;
                }
            }
        }
    }
}

void TestYuvToYuv444p::planarAgainstReference()
{
    QFETCH(int, form);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, swap);
    const PlanarForm &f = planarForms()[form];
    // Floored, so an odd width has a last pixel that no chroma sample covers; the same holds for
    // an odd height in the half-height form.
    const int n = width / f.chromaDivisor;
    const int chromaLines = f.halfHeightChroma ? height / 2 : height;
    GuardedPlane luma = GuardedPlane::source(qint64(width) * f.sampleBytes, height, width * f.sampleBytes + 3);
    // A source with no chroma sample or line has planes of one byte that must not be read.
    const qint64 chromaBytes = qMax(1, n * f.sampleBytes);
    // The padding differs between the three planes (3, 2 and 1), so a kernel that used one plane's
    // stride for another would usually read the wrong samples.
    GuardedPlane cb = GuardedPlane::source(chromaBytes, qMax(1, chromaLines), chromaBytes + 2);
    GuardedPlane cr = GuardedPlane::source(chromaBytes, qMax(1, chromaLines), chromaBytes + 1);
    luma.fillRandom(1);
    cb.fillRandom(2);
    cr.fillRandom(3);

    QByteArray y, eb, er;
    for (int line = 0; line < height; ++line) {
        const int from = swap && (line ^ 1) < height ? line ^ 1 : line;
        const int chromaLine = f.halfHeightChroma ? qMin(line / 2, chromaLines - 1) : from;
        for (int x = 0; x < width; ++x) {
            y += char(f.sampleBytes == 1 ? luma.data()[from * luma.stride() + x]
                                         : sampleAt(f, luma.data() + from * luma.stride(), x));
            const bool none = chromaLines == 0;
            eb += char(none ? 128 : referenceChroma(f, cb.data() + chromaLine * cb.stride(), n, x));
            er += char(none ? 128 : referenceChroma(f, cr.data() + chromaLine * cr.stride(), n, x));
        }
    }
    // In bands too: in five, the last line of a height of 5 has a band of its own.
    for (int bands : {1, 2, 5}) {
        // The count must be set outside the path loop, so that each path is tried with the same
        // number of bands.
        const Media::ScopedBandCount count(bands);
        for (Media::KernelPath path : availablePaths()) {
            const Media::ScopedKernelPath forced(path);
            Planes out(width, height);
            f.kernel(FrameSize(width, height), luma.data(), cb.data(), cr.data(), int(luma.stride()), int(cb.stride()),
                int(cr.stride()), out.y.data(), out.cb.data(), out.cr.data(), swap);
            comparePlanes(out, y, eb, er);
            if (QTest::currentTestFailed()) {
                qWarning("on the %s path in %d bands", qPrintable(pathName(path)), bands);
                return;
            }
        }
    }
}

void TestYuvToYuv444p::v210BandsAgree_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // None of the three widths is a multiple of 6, so each line ends in a partly used block, and
    // each height leaves a remainder for some of the band counts 1 to 8.
    QTest::newRow("1280 x 37") << 1280 << 37;
    QTest::newRow("727 x 18") << 727 << 18;
    QTest::newRow("13 x 9") << 13 << 9;
}

void TestYuvToYuv444p::v210BandsAgree()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const int lineBytes = v210LineBytes(width);
    const QByteArray source = randomBytes(qint64(lineBytes) * height, 7);
    QByteArray first;
    // The result for one band is the baseline, and the others must equal it byte for byte; its
    // correctness against the reference is the business of packedAgainstReference.
    for (int bands = 1; bands <= 8; ++bands) {
        Media::ScopedBandCount count(bands);
        Planes out(width, height);
        Media::convert_uyvy_10bit_to_yuv444p(
            FrameSize(width, height), u8(source), lineBytes, out.y.data(), out.cb.data(), out.cr.data());
        QVERIFY(out.guardsIntact());
        const QByteArray all = out.y.content() + out.cb.content() + out.cr.content();
        if (bands == 1)
            first = all;
        else
            QCOMPARE(all, first);
    }
    // Bands starting on odd lines: the band task over lines 3 … and 0 … 2 gives the same bytes.
    Planes out(width, height);
    // Both structures describe the whole frame, not a band. The band function gets its first line
    // and its number of lines separately and finds its own place in source and planes.
    Media::TransferPackedSrcParams in;
    in.size = FrameSize(width, height);
    in.bytesPerLine = lineBytes;
    in.fields[0] = u8(source);
    Media::TransferPlanarDestParams to;
    to.size = in.size;
    to.bytesPerLine = width;
    to.planes[0] = out.y.data();
    to.planes[1] = out.cb.data();
    to.planes[2] = out.cr.data();
    // The later lines are converted first, so the result must not depend on the order of the bands
    // or on state left by the lines above.
    Media::convert_uyvy_10bit_to_yuv444p_band(3, height - 3, in, to);
    Media::convert_uyvy_10bit_to_yuv444p_band(0, 3, in, to);
    QCOMPARE(out.y.content() + out.cb.content() + out.cr.content(), first);
}

void TestYuvToYuv444p::v210AgainstLibavcodec()
{
    // libavcodec's v210 decoder gives planar 10-bit 4:2:2; ours is exact after >> 2 with the
    // chroma of each pair repeated.
    const int width = 1280;
    const int height = 4;
    const int lineBytes = v210LineBytes(width);
    QCOMPARE(lineBytes, 3456);
    QByteArray source = randomBytes(qint64(lineBytes) * height, 11);
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_V210);
    QVERIFY(codec);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    // The size has to be set before the codec is opened, because raw v210 data has no header to
    // take it from.
    context->width = width;
    context->height = height;
    QCOMPARE(avcodec_open2(context, codec, nullptr), 0);
    AVPacket *packet = av_packet_alloc();
    // The packet allocates its own buffer with the padding libavcodec requires after the data,
    // which the byte array does not promise; hence the copy.
    QCOMPARE(av_new_packet(packet, source.size()), 0);
    memcpy(packet->data, source.constData(), size_t(source.size()));
    AVFrame *frame = av_frame_alloc();
    QCOMPARE(avcodec_send_packet(context, packet), 0);
    QCOMPARE(avcodec_receive_frame(context, frame), 0);
    // The loop below reads the planes as 16-bit little-endian words with half-width chroma, which
    // is right for this format only.
    QCOMPARE(frame->format, int(AV_PIX_FMT_YUV422P10LE));

    Planes out(width, height);
    Media::convert_uyvy_10bit_to_yuv444p(
        FrameSize(width, height), u8(source), lineBytes, out.y.data(), out.cb.data(), out.cr.data());
    QByteArray y, cb, cr;
    for (int line = 0; line < height; ++line) {
        for (int x = 0; x < width; ++x) {
            // linesize counts bytes and may exceed the bytes in use, while index counts samples of
            // two bytes; >> 2 truncates just as our kernel must.
            auto at = [&](int plane, int index) {
                return char(word16(frame->data[plane] + line * frame->linesize[plane] + 2 * index) >> 2);
            };
            y += at(0, x);
            cb += at(1, x / 2);
            cr += at(2, x / 2);
        }
    }
    // The expected bytes have been copied out by now; the frame's planes cannot be read after
    // this.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    comparePlanes(out, y, cb, cr);
}

// The tests need no application object or event loop. The slots defined further down are still
// run, since their declarations in the class are enough.
QTEST_APPLESS_MAIN(TestYuvToYuv444p)
// The 8-bit forms beside libswscale (SWS_POINT, exact rounding) and libyuv on smooth chroma (a
// ramp of 2 per sample and 3 per line), the largest difference stated per channel.
// Luma is copied by all three. The chroma of the packed forms and of 4:2:0 is repeated by ours;
// libyuv interpolates 4:2:2 and 4:2:0 chroma up, so on the ramp it differs from repetition by
// at most one step. Our 4:2:2 planar form interpolates between neighbours (half of each,
// floored).
namespace {

// Both are even, so pairs and half-height chroma come out whole and the rules for odd sizes play
// no part in the peer comparison.
constexpr int PeerWidth = 64, PeerHeight = 8;

struct PeerInput
{
    QByteArray y, cb, cr; // 4:2:2: PeerWidth / 2 chroma samples per line
};

PeerInput peerInput()
{
    PeerInput in;
    for (int line = 0; line < PeerHeight; ++line) {
        // The modulus keeps luma within 16 to 235.
        for (int x = 0; x < PeerWidth; ++x)
            in.y += char(16 + (7 * x + 11 * line) % 220);
        for (int k = 0; k < PeerWidth / 2; ++k) {
            // The ramps stay inside a byte, with Cb from 40 to 123 and Cr from 117 to 200. A wrap
            // would put a jump into the ramp and make the bounds on interpolation meaningless.
            in.cb += char(40 + 2 * k + 3 * line);
            in.cr += char(200 - 2 * k - 3 * line);
        }
    }
    return in;
}

QByteArray packed(const PeerInput &in, bool uyvy)
{
    QByteArray out;
    // Runs over the whole picture as one sequence of 256 pairs. This works because the width is
    // even and the planes have no padding, so chroma index i always belongs to luma 2 * i and 2 *
    // i + 1.
    for (int i = 0; i < PeerWidth * PeerHeight / 2; ++i) {
        const char y0 = in.y[2 * i], y1 = in.y[2 * i + 1], b = in.cb[i], r = in.cr[i];
        out += uyvy ? (QByteArray() + b + y0 + r + y1) : (QByteArray() + y0 + b + y1 + r);
    }
    return out;
}

// The 4:2:0 chroma: the even lines of the 4:2:2 chroma.
QByteArray evenLines(const QByteArray &chroma)
{
    QByteArray out;
    // The chroma lines kept are two source lines apart, a step of 6 on the ramp.
    for (int line = 0; line < PeerHeight; line += 2)
        out += chroma.mid(line * PeerWidth / 2, PeerWidth / 2);
    return out;
}

// data() on a non-const array detaches it from copies that share its bytes, so writing through the
// pointer changes this array alone. The array must already have its full size.
quint8 *w8(QByteArray &b)
{
    return reinterpret_cast<quint8 *>(b.data());
}

} // namespace

void TestYuvToYuv444p::againstPeers_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<int>("chromaBound");
    // Repetition against repetition is exact; against interpolation one step (2) of the ramp.
    // Our 4:2:2 planar form takes half of each neighbour, each half floored: up to one below the
    // midpoint, so one step from repetition and from interpolation with another phase.
    struct Row
    {
        const char *form;
        const char *peer;
        int chromaBound;
    };
    // The 4:2:0 form has the widest bound, 3, since its chroma lines are 6 apart and the peer
    // interpolates.
    const Row rows[]
        = {{"uyvy", "libswscale", 0}, {"uyvy", "libyuv", 2}, {"yuyv", "libswscale", 0}, {"yuyv", "libyuv", 2},
            {"420", "libswscale", 0}, {"420", "libyuv", 3}, {"422", "libswscale", 2}, {"422", "libyuv", 2}};
    for (const Row &row : rows)
        QTest::addRow("%s %s", row.form, row.peer)
            << QString::fromLatin1(row.form) << QString::fromLatin1(row.peer) << row.chromaBound;
}

void TestYuvToYuv444p::againstPeers()
{
    QFETCH(QString, form);
    QFETCH(QString, peer);
    QFETCH(int, chromaBound);
    const PeerInput in = peerInput();
    const FrameSize size(PeerWidth, PeerHeight);
    const int n = PeerWidth * PeerHeight;
    const int half = PeerWidth / 2;
    // Only the packed forms need this buffer; the planar ones read the input planes directly.
    QByteArray source = form == "uyvy" || form == "yuyv" ? packed(in, form == "uyvy") : QByteArray();
    const QByteArray cb420 = evenLines(in.cb), cr420 = evenLines(in.cr);
    QByteArray oy(n, 0), ocb(n, 0), ocr(n, 0);
    if (form == "uyvy")
        Media::convert_uyvy_to_yuv444p(size, u8(source), 2 * PeerWidth, w8(oy), w8(ocb), w8(ocr));
    else if (form == "yuyv")
        Media::convert_yuyv_to_yuv444p(size, u8(source), 2 * PeerWidth, w8(oy), w8(ocb), w8(ocr));
    else if (form == "420")
        Media::convert_yuv420p_to_yuv444p(
            size, u8(in.y), u8(cb420), u8(cr420), PeerWidth, half, half, w8(oy), w8(ocb), w8(ocr), false);
    else
        Media::convert_yuv422p_to_yuv444p(
            size, u8(in.y), u8(in.cb), u8(in.cr), PeerWidth, half, half, w8(oy), w8(ocb), w8(ocr), false);

    QByteArray ty(n, 0), tcb(n, 0), tcr(n, 0);
    if (peer == "libswscale") {
        bool done = false;
        if (form == "uyvy" || form == "yuyv")
            done = swscaleConvert(form == "uyvy" ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_YUYV422, {u8(source)},
                {2 * PeerWidth}, AV_PIX_FMT_YUV444P, {w8(ty), w8(tcb), w8(tcr)}, {PeerWidth, PeerWidth, PeerWidth},
                size);
        else if (form == "420")
            done = swscaleConvert(AV_PIX_FMT_YUV420P, {u8(in.y), u8(cb420), u8(cr420)}, {PeerWidth, half, half},
                AV_PIX_FMT_YUV444P, {w8(ty), w8(tcb), w8(tcr)}, {PeerWidth, PeerWidth, PeerWidth}, size);
        else
            done = swscaleConvert(AV_PIX_FMT_YUV422P, {u8(in.y), u8(in.cb), u8(in.cr)}, {PeerWidth, half, half},
                AV_PIX_FMT_YUV444P, {w8(ty), w8(tcb), w8(tcr)}, {PeerWidth, PeerWidth, PeerWidth}, size);
        // Checks that the conversion ran, so a peer that failed is not mistaken for a difference
        // in the zeroed planes.
        QVERIFY(done);
    } else {
        // libyuv goes from packed to 4:4:4 in two steps, through 4:2:2 planes held in these
        // copies. For the planar 4:2:2 form the copies pass on unchanged; the input itself is not
        // written.
        QByteArray cb422 = in.cb, cr422 = in.cr;
        QByteArray ly = in.y;
        if (form == "uyvy")
            libyuv::UYVYToI422(
                u8(source), 2 * PeerWidth, w8(ly), PeerWidth, w8(cb422), half, w8(cr422), half, PeerWidth, PeerHeight);
        else if (form == "yuyv")
            libyuv::YUY2ToI422(
                u8(source), 2 * PeerWidth, w8(ly), PeerWidth, w8(cb422), half, w8(cr422), half, PeerWidth, PeerHeight);
        if (form == "420")
            libyuv::I420ToI444(u8(in.y), PeerWidth, u8(cb420), half, u8(cr420), half, w8(ty), PeerWidth, w8(tcb),
                PeerWidth, w8(tcr), PeerWidth, PeerWidth, PeerHeight);
        else
            libyuv::I422ToI444(u8(ly), PeerWidth, u8(cb422), half, u8(cr422), half, w8(ty), PeerWidth, w8(tcb),
                PeerWidth, w8(tcr), PeerWidth, PeerWidth, PeerHeight);
    }
    const int errors[3] = {maxAbsDifference(oy, ty), maxAbsDifference(ocb, tcb), maxAbsDifference(ocr, tcr)};
    qInfo("%s against %s: largest difference Y %d, Cb %d, Cr %d", qPrintable(form), qPrintable(peer), errors[0],
        errors[1], errors[2]);
    // Luma has no tolerance, whatever the row: none of the conversions may alter it.
    QCOMPARE(errors[0], 0);
    QVERIFY(errors[1] <= chromaBound);
    QVERIFY(errors[2] <= chromaBound);
}

#include "tst_yuvtoyuv444p.moc"
