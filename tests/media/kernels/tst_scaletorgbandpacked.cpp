/*
 * Checks the scalers that turn planar 4:4:4 YCbCr into RGB or into packed 4:2:2, and the one-step
 * UYVY to RGB conversion. The expected RGB bytes come from fullRange() and studioRange(), with
 * pairLine() choosing the source line when the height changes; packed results are rebuilt from the
 * planes by hand or through the planar scaler. Several tests compute the expected bytes once and
 * then repeat the kernel on each path, some also with several band counts, writing into guarded
 * planes so that stray writes are caught. A comparison with libswscale and libyuv allows small
 * differences and checks the formulas themselves from outside.
 */
#include "media/kernels/BandRecords.h"
#include "media/kernels/KernelPath.h"
#include "media/kernels/PlanarScalers.h"
#include "media/kernels/ScaleToRgbAndPacked.h"
#include "media/kernels/YuvToYuv444p.h"
#include "media/pictures/Bands.h"

#include "KernelTestSupport.h"

#include <QtTest>

#include <libyuv.h>

using Media::FrameSize;
using namespace KernelTest;

namespace {

// The pointer belongs to the array passed in and is good only while that array lives unchanged.
const quint8 *u8(const QByteArray &b)
{
    return reinterpret_cast<const quint8 *>(b.constData());
}

int clamp255(double v)
{
    // The int conversion cuts toward zero, so callers apply std::floor() first where the rounding
    // direction counts.
    return qBound(0, int(v), 255);
}

// The tables, with floor division by 1024.
QByteArray fullRange(int y, int cb, int cr)
{
    // The constants fold in the offsets of 16 for Y and 128 for chroma: 228224 is 1192 * 16 + 1634
    // * 128. For Y 235 with neutral chroma the sum is 1192 * 219 = 261048, and divided by 1024
    // that floors to 254, so nominal white does not reach 255.
    return QByteArray() + char(clamp255(std::floor((1192.0 * y + 1634 * cr - 228224) / 1024)))
        + char(clamp255(std::floor((1192.0 * y - 832 * cr - 400 * cb + 138624) / 1024)))
        + char(clamp255(std::floor((1192.0 * y + 2066 * cb - 283520) / 1024)));
}

QByteArray studioRange(int y, int cb, int cr)
{
    // Y passes through unscaled and only the chroma part is divided, so that part must be floored
    // before it is added. With Y 81 and Cb 90, blue is 81 + floor(-65.8) = 81 - 66 = 15; cutting
    // toward zero would give 16.
    return QByteArray() + char(clamp255(y + std::floor((1404.0 * cr - 179712) / 1024)))
        + char(clamp255(y - std::floor((715.0 * cr + 344 * cb - 135552) / 1024)))
        + char(clamp255(y + std::floor((1773.0 * cb - 226944) / 1024)));
}

QByteArray oneRgb(int y, int cb, int cr, bool studio)
{
    // One-sample planes and equal sizes keep scaling out of the result, leaving only the colour
    // formula.
    const quint8 py = quint8(y), pcb = quint8(cb), pcr = quint8(cr);
    QByteArray out(3, 0);
    if (studio)
        Media::scale_yuv444p_to_rgb_studio(
            FrameSize(1, 1), FrameSize(1, 1), &py, &pcb, &pcr, reinterpret_cast<quint8 *>(out.data()));
    else
        Media::scale_yuv444p_to_rgb(
            FrameSize(1, 1), FrameSize(1, 1), &py, &pcb, &pcr, reinterpret_cast<quint8 *>(out.data()));
    return out;
}

QByteArray rgb(int r, int g, int b)
{
    return QByteArray() + char(r) + char(g) + char(b);
}

// Gives the source line for destination line i when H lines are scaled to h. Destination lines
// work in pairs: both use the position of the pair's first line, then the even one takes the even
// source line there and the odd one the odd line after it.
int pairLine(int H, int h, int i)
{
    // Step in 16.16 fixed point, rounded down. The product is 64-bit because H * 65536 no longer
    // fits an int from 32768 lines on.
    const int vstep = int(qint64(H) * 65536 / h);
    const int e = (i / 2) * 2 * vstep;
    return qMin(i % 2 == 0 ? (e >> 16) & ~1 : (e >> 16) | 1, H - 1);
}

} // namespace

// The private slots run as tests, and those ending in _data fill the rows for their namesakes.
class TestScaleToRgbAndPacked : public QObject
{
    Q_OBJECT

private slots:
    void anchors();
    void scaledRgb_data();
    void scaledRgb();
    void uyvyToRgbInOnePass_data();
    void uyvyToRgbInOnePass();
    void rgbAgainstPeers();
    void fullRangeOnEveryPath_data();
    void fullRangeOnEveryPath();
    void fullRangeEverySampleTriple();
    void packedEqualSizes();
    void packedBox();
    void packedScaled();
};

void TestScaleToRgbAndPacked::anchors()
{
    QCOMPARE(oneRgb(16, 128, 128, false), rgb(0, 0, 0));
    QCOMPARE(oneRgb(235, 128, 128, false), rgb(254, 254, 254));
    // Y above nominal white overshoots: 1192 * 239 / 1024 is about 278 and is clamped to 255.
    QCOMPARE(oneRgb(255, 128, 128, false), rgb(255, 255, 255));
    // The green sum is -504, which floors to -1, and blue comes to -2; both must clamp to 0 and
    // not wrap round to large bytes.
    QCOMPARE(oneRgb(81, 90, 240, false), rgb(254, 0, 0));
    // Zero chroma leaves green at (1192 * 16 + 138624) / 1024 = 154 exactly, with no rounding
    // involved.
    QCOMPARE(oneRgb(16, 0, 0, false).at(1), char(154));
    QCOMPARE(oneRgb(235, 128, 128, true), rgb(235, 235, 235));
    QCOMPARE(oneRgb(16, 128, 128, true), rgb(16, 16, 16));
    QCOMPARE(oneRgb(81, 90, 240, true), rgb(234, 16, 15));
}

void TestScaleToRgbAndPacked::scaledRgb_data()
{
    QTest::addColumn<FrameSize>("source");
    QTest::addColumn<FrameSize>("destination");
    QTest::addColumn<bool>("studio");
    QTest::addColumn<int>("padding");
    // Odd source heights scaled up send the last pair's odd line past the source: it is clamped.
    const QVector<QPair<FrameSize, FrameSize>> sizes = {{FrameSize(5, 3), FrameSize(9, 8)},
        {FrameSize(7, 5), FrameSize(7, 12)}, {FrameSize(64, 36), FrameSize(33, 17)}, {FrameSize(1, 1), FrameSize(4, 4)},
        {FrameSize(20, 10), FrameSize(20, 10)}, {FrameSize(200, 40), FrameSize(97, 23)},
        {FrameSize(96, 20), FrameSize(96, 20)}, {FrameSize(130, 9), FrameSize(260, 10)}};
    // Studio rows have no padding because the studio call in scaledRgb() takes no bytes per line.
    for (const auto &s : sizes)
        for (bool studio : {false, true})
            for (int padding : studio ? QVector<int> {0} : QVector<int> {0, 5})
                QTest::addRow("%dx%d to %dx%d%s pad %d", s.first.width(), s.first.height(), s.second.width(),
                    s.second.height(), studio ? " studio" : "", padding)
                    << s.first << s.second << studio << padding;
}

void TestScaleToRgbAndPacked::scaledRgb()
{
    QFETCH(FrameSize, source);
    QFETCH(FrameSize, destination);
    QFETCH(bool, studio);
    QFETCH(int, padding);
    const int count = source.width() * source.height();
    // The planes are one run of samples without line padding, so a sample is found at line × width
    // + column.
    GuardedPlane y = GuardedPlane::source(count, 1), cb = GuardedPlane::source(count, 1),
                 cr = GuardedPlane::source(count, 1);
    // Different seeds keep the planes distinct, so a mix-up between Y, Cb and Cr cannot go
    // unnoticed.
    y.fillRandom(1);
    cb.fillRandom(2);
    cr.fillRandom(3);
    const int w = destination.width(), h = destination.height();
    const int bytesPerLine = 3 * w + padding;
    const int hstep = int(qint64(source.width()) * 65536 / w);
    QByteArray want;
    for (int i = 0; i < h; ++i) {
        for (int x = 0; x < w; ++x) {
            // Columns use a rounded-down 16.16 step as well, but each on its own and not in pairs.
            // From 5 to 9 pixels the step is 36408, and the last column, 8, reads 291264 >> 16 =
            // 4, the last source pixel; rounding the step down keeps the index inside the line.
            const int at = pairLine(source.height(), h, i) * source.width() + int(qint64(x) * hstep >> 16);
            want += studio ? studioRange(y.data()[at], cb.data()[at], cr.data()[at])
                           : fullRange(y.data()[at], cb.data()[at], cr.data()[at]);
        }
    }
    // Every code path and band count gives the formulas' bytes.
    for (Media::KernelPath path : availablePaths()) {
        const Media::ScopedKernelPath forced(path);
        for (int bands : {1, 3}) {
            const Media::ScopedBandCount count(bands);
            // With padding, the gap between lines belongs to the guarded area, so the check below
            // also covers writes between the lines.
            GuardedPlane out(3 * w, h, bytesPerLine);
            if (studio)
                Media::scale_yuv444p_to_rgb_studio(source, destination, y.data(), cb.data(), cr.data(), out.data());
            else if (padding)
                Media::scale_yuv444p_to_rgb(
                    source, destination, bytesPerLine, y.data(), cb.data(), cr.data(), out.data());
            else
                Media::scale_yuv444p_to_rgb(source, destination, y.data(), cb.data(), cr.data(), out.data());
            QVERIFY2(out.guardsIntact(), qPrintable(pathName(path)));
            // Compared as spaced hex so that a mismatch is reported as readable bytes.
            QCOMPARE(out.content().toHex(' '), want.toHex(' '));
        }
    }
}

// UYVY straight to RGB gives the bytes of its two steps (to planar 4:4:4, then the equal-size
// RGB kernel) on every path and in bands, with padded lines on both sides; the last pixel of an
// odd width takes its own Y and Cb and the Cr of the pair before it.
void TestScaleToRgbAndPacked::uyvyToRgbInOnePass_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padding");
    for (int width : guardWidths() + QVector<int> {64, 65, 100, 1920})
        for (int padding : {0, 6})
            QTest::addRow("%d wide pad %d", width, padding) << width << 3 << padding;
}

void TestScaleToRgbAndPacked::uyvyToRgbInOnePass()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);
    // Two pixels share four bytes, Cb Y Cr Y. With an odd width the last pixel has only two bytes
    // of its own, a Cb and a Y, and no Cr.
    const int lineBytes = 2 * width;
    GuardedPlane source = GuardedPlane::source(lineBytes, height, lineBytes + padding);
    source.fillRandom(quint32(width + padding));
    QByteArray want;
    for (int line = 0; line < height; ++line) {
        const quint8 *in = source.data() + line * source.stride();
        QByteArray y(width, 0), cb(width, 0), cr(width, 0);
        Media::convert_uyvy_to_yuv444p_line_ex(width, in, reinterpret_cast<quint8 *>(y.data()),
            reinterpret_cast<quint8 *>(cb.data()), reinterpret_cast<quint8 *>(cr.data()));
        // Sets the incomplete last pixel by the rule above. For width 5 it takes Cb from byte 8, Y
        // from byte 9 and Cr from byte 6, which belongs to the pair before. A width of 1 has no
        // earlier pair, so Cr is the neutral 128.
        if (width % 2 != 0) {
            const int last = width - 1;
            y[last] = char(in[2 * last + 1]);
            cb[last] = char(in[2 * last]);
            cr[last] = width > 1 ? char(in[2 * last - 2]) : char(128);
        }
        QByteArray rgbLine(3 * width, 0);
        // The two-step result is built before a path is forced, so every path below is measured
        // against the same bytes.
        Media::scale_yuv444p_to_rgb(FrameSize(width, 1), FrameSize(width, 1), u8(y), u8(cb), u8(cr),
            reinterpret_cast<quint8 *>(rgbLine.data()));
        want += rgbLine;
    }
    for (Media::KernelPath path : availablePaths()) {
        const Media::ScopedKernelPath forced(path);
        for (int bands : {1, 2}) {
            GuardedPlane out(3 * width, height, 3 * width + padding);
            Media::TransferPackedSrcParams in;
            in.size = FrameSize(width, height);
            in.bytesPerLine = int(source.stride());
            in.fields[0] = source.data();
            Media::TransferPackedDestParams to;
            to.size = in.size;
            to.bytesPerLine = int(out.stride());
            to.data = out.data();
            // Every band gets the parameters of the whole picture plus its first line and line
            // count. The band function finds its own place in source and destination, so the
            // pointers must not be advanced here.
            runInBands(
                height, bands, [&](int first, int lines) { Media::convert_uyvy_to_rgb_band(first, lines, in, to); });
            QVERIFY2(out.guardsIntact(), qPrintable(pathName(path)));
            QCOMPARE(out.content().toHex(' '), want.toHex(' '));
        }
        GuardedPlane whole(3 * width, height, 3 * width + padding);
        // The whole-picture entry point is checked separately from the bands, with the same
        // padding.
        Media::convert_uyvy_to_rgb(
            FrameSize(width, height), source.data(), int(source.stride()), whole.data(), int(whole.stride()));
        QVERIFY(whole.guardsIntact());
        QCOMPARE(whole.content(), want);
    }
}

void TestScaleToRgbAndPacked::rgbAgainstPeers()
{
    // libswscale's BT.601 studio-to-full conversion differs from the table by its rounding.
    const FrameSize size(64, 8);
    // Legal studio-range samples; outside them libswscale's blue wraps where the table clamps.
    auto legal = [](QByteArray bytes, int low, int high) {
        // Folds a random byte into the range low to high. For 16 to 235 there are 220 values, so
        // 255 becomes 16 + 35 = 51. The quint8 cast matters: a negative char would give a negative
        // remainder.
        for (char &b : bytes)
            b = char(low + quint8(b) % (high - low + 1));
        return bytes;
    };
    const QByteArray y = legal(randomBytes(64 * 8, 4), 16, 235), cb = legal(randomBytes(64 * 8, 5), 16, 240),
                     cr = legal(randomBytes(64 * 8, 6), 16, 240);
    QByteArray ours(3 * 64 * 8, 0), theirs(3 * 64 * 8, 0);
    Media::scale_yuv444p_to_rgb(size, size, u8(y), u8(cb), u8(cr), reinterpret_cast<quint8 *>(ours.data()));
    QVERIFY(swscaleConvert(AV_PIX_FMT_YUV444P, {u8(y), u8(cb), u8(cr)}, {64, 64, 64}, AV_PIX_FMT_RGB24,
        {reinterpret_cast<quint8 *>(theirs.data())}, {3 * 64}, size));
    for (int c = 0; c < 3; ++c) {
        const int error = maxAbsDifference(channel(ours, 3, c), channel(theirs, 3, c));
        qInfo("channel %d: largest difference from libswscale %d", c, error);
        // Two steps per channel are allowed because the libraries round differently; exact bytes
        // are checked against the formulas in the other tests.
        QVERIFY(error <= 2);
    }
    // libyuv's BT.601 conversion works with 6-bit coefficients and differs a little more.
    QByteArray libyuvRgb(3 * 64 * 8, 0);
    // In libyuv the name RAW means the byte order R, G, B, which is what our kernel writes; its
    // RGB24 would have red and blue swapped.
    libyuv::I444ToRAW(u8(y), 64, u8(cb), 64, u8(cr), 64, reinterpret_cast<quint8 *>(libyuvRgb.data()), 3 * 64, 64, 8);
    for (int c = 0; c < 3; ++c) {
        const int error = maxAbsDifference(channel(ours, 3, c), channel(libyuvRgb, 3, c));
        qInfo("channel %d: largest difference from libyuv %d", c, error);
        QVERIFY(error <= 3);
    }
}

// The equal-size conversion on every code path: the vector blocks, their tails and odd line
// lengths give the table's bytes and write nothing past the destination. With bytes per line the
// lines are converted one by one (padding between them untouched).
void TestScaleToRgbAndPacked::fullRangeOnEveryPath_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padding");
    // Padding -1 is a marker and not a size: it selects the overload without bytes per line.
    // Padding 0 gives the same layout through the other overload.
    for (int width : guardWidths() + QVector<int> {1001})
        for (int height : oddHeights())
            for (int padding : {-1, 0, 7})
                QTest::addRow("%dx%d %s", width, height,
                    padding < 0 ? "one run" : qPrintable(QStringLiteral("pad %1").arg(padding)))
                    << width << height << padding;
}

void TestScaleToRgbAndPacked::fullRangeOnEveryPath()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);
    const FrameSize size(width, height);
    const int count = width * height;
    GuardedPlane y = GuardedPlane::source(count, 1), cb = GuardedPlane::source(count, 1),
                 cr = GuardedPlane::source(count, 1);
    y.fillRandom(quint32(count));
    cb.fillRandom(quint32(count + 1));
    cr.fillRandom(quint32(count + 2));
    QByteArray want;
    // The source planes have no padding, so one index runs through the whole picture, and the
    // expected bytes hold for all paddings because content() is compared without the gaps.
    for (int i = 0; i < count; ++i)
        want += fullRange(y.data()[i], cb.data()[i], cr.data()[i]);
    for (Media::KernelPath path : availablePaths()) {
        const Media::ScopedKernelPath forced(path);
        // The marker -1 must not shorten the line, so it counts as 0 here.
        const int bytesPerLine = 3 * width + qMax(padding, 0);
        GuardedPlane out(3 * width, height, bytesPerLine);
        if (padding < 0)
            Media::scale_yuv444p_to_rgb(size, size, y.data(), cb.data(), cr.data(), out.data());
        else
            Media::scale_yuv444p_to_rgb(size, size, bytesPerLine, y.data(), cb.data(), cr.data(), out.data());
        const QString where = pathName(path);
        QVERIFY2(out.guardsIntact(), qPrintable(where));
        QVERIFY2(out.content() == want, qPrintable(where));
    }
}

// Every Y and Cr with every third Cb (and the clamps at both ends of each output) on the vector
// paths against the table.
void TestScaleToRgbAndPacked::fullRangeEverySampleTriple()
{
    QByteArray y, cb, cr;
    // Steps of 3 from 0 end exactly at 255, so both extremes of Cb are included. That makes 86
    // values and 86 * 65536 = 5636096 triples.
    for (int b = 0; b < 256; b += 3)
        for (int r = 0; r < 256; ++r)
            for (int l = 0; l < 256; ++l) {
                y += char(l);
                cb += char(b);
                cr += char(r);
            }
    const int count = y.size();
    QByteArray want;
    want.reserve(3 * count);
    for (int i = 0; i < count; ++i)
        want += fullRange(quint8(y[i]), quint8(cb[i]), quint8(cr[i]));
    for (Media::KernelPath path : availablePaths()) {
        const Media::ScopedKernelPath forced(path);
        QByteArray out(3 * count, 0);
        // Seen as a picture 256 pixels wide, each line holds every Y for one pair of Cb and Cr.
        // The size is the same on both sides, so nothing is scaled.
        Media::scale_yuv444p_to_rgb(FrameSize(256, count / 256), FrameSize(256, count / 256), u8(y), u8(cb), u8(cr),
            reinterpret_cast<quint8 *>(out.data()));
        // A plain equality check with the path's name, as the arrays hold nearly 17 million bytes
        // each.
        QVERIFY2(out == want, qPrintable(pathName(path)));
    }
}

void TestScaleToRgbAndPacked::packedEqualSizes()
{
    // Pairs over the whole picture: a line of odd width shares a pair with the next line.
    const FrameSize size(5, 3);
    const QByteArray y = randomBytes(15, 7), cb = randomBytes(15, 8), cr = randomBytes(15, 9);
    // The 15 pixels make 7 whole pairs of 4 bytes, hence 28. The fifteenth pixel has no partner
    // and is not written; the guards would show it if it were.
    GuardedPlane uyvy(28, 1), yuyv(28, 1), yvyu(28, 1);
    Media::scale_yuv444p_to_uyvy(size, size, u8(y), u8(cb), u8(cr), uyvy.data());
    Media::scale_yuv444p_to_yuyv(size, size, u8(y), u8(cb), u8(cr), yuyv.data());
    Media::scale_yuv444p_to_yvyu(size, size, u8(y), u8(cb), u8(cr), yvyu.data());
    QVERIFY(uyvy.guardsIntact() && yuyv.guardsIntact() && yvyu.guardsIntact());
    QByteArray wantUyvy, wantYuyv, wantYvyu;
    for (int k = 0; k < 7; ++k) {
        wantUyvy += QByteArray() + cb[2 * k] + y[2 * k] + cr[2 * k] + y[2 * k + 1];
        wantYuyv += QByteArray() + y[2 * k] + cb[2 * k] + y[2 * k + 1] + cr[2 * k];
        wantYvyu += QByteArray() + y[2 * k] + cr[2 * k] + y[2 * k + 1] + cb[2 * k];
    }
    QCOMPARE(uyvy.content(), wantUyvy);
    QCOMPARE(yuyv.content(), wantYuyv);
    QCOMPARE(yvyu.content(), wantYvyu);
}

void TestScaleToRgbAndPacked::packedBox()
{
    // This size pair shrinks 4 pixels to 3 across and keeps the height, and its luma follows the
    // filter below, unlike the other sizes, which packedScaled() covers.
    const FrameSize from(1920, 1080), to(1440, 1080);
    const int count = 1920 * 1080;
    const QByteArray y = randomBytes(count, 10), cb = randomBytes(count, 11), cr = randomBytes(count, 12);
    QByteArray out(1440 * 1080 * 2, 0);
    Media::scale_yuv444p_to_uyvy(from, to, u8(y), u8(cb), u8(cr), reinterpret_cast<quint8 *>(out.data()));
    // Turns four luma samples into output o of three. Each output covers 4/3 of a source pixel,
    // with 21.25/64 standing in for a third, and is then scaled by 3/4. The integer divisions must
    // stay in this order: four samples of 100 give a = 2125, l0 = 100 + 33 = 133, and 66 + 33 =
    // 99.
    auto box = [](const quint8 *d, int o) {
        const int a = 21 * d[1] + d[1] / 4, b = 21 * d[2] + d[2] / 4;
        const int l0 = d[0] + a / 64, l1 = a / 32 + b / 32, l2 = d[3] + b / 64;
        // The first output halves and quarters separately, which can round lower than 3 * l / 4:
        // for 135 it gives 67 + 33 = 100 and not 101.
        return o == 0 ? l0 / 2 + l0 / 4 : (o == 1 ? 3 * l1 / 4 : 3 * l2 / 4);
    };
    // A few steps across the picture, the last one included.
    for (qint64 s : {qint64(0), qint64(8), qint64(1920 * 540 + 8), qint64(count - 8)}) {
        const quint8 *py = u8(y) + s;
        // Eight source pixels become six output pixels, or three pairs of 4 bytes, so s must be a
        // multiple of 8. A line of 1920 is 240 such steps, so the same formula holds across lines.
        const quint8 *pair = reinterpret_cast<const quint8 *>(out.constData()) + s / 8 * 12;
        const int luma[6] = {box(py, 0), box(py, 1), box(py, 2), box(py + 4, 0), box(py + 4, 1), box(py + 4, 2)};
        // Chroma is picked and not filtered, and the two are taken at different places: Cb from
        // pixels 0, 2 and 4, Cr from 0, 4 and 6.
        const int u[3] = {quint8(cb[int(s)]), quint8(cb[int(s + 2)]), quint8(cb[int(s + 4)])};
        const int v[3] = {quint8(cr[int(s)]), quint8(cr[int(s + 4)]), quint8(cr[int(s + 6)])};
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(int(pair[4 * p]), u[p]);
            QCOMPARE(int(pair[4 * p + 1]), luma[2 * p]);
            QCOMPARE(int(pair[4 * p + 2]), v[p]);
            QCOMPARE(int(pair[4 * p + 3]), luma[2 * p + 1]);
        }
    }
}

void TestScaleToRgbAndPacked::packedScaled()
{
    // Other sizes: the nearest planar scaler, then packing.
    const FrameSize from(33, 9), to(17, 7);
    const QByteArray y = randomBytes(33 * 9, 13), cb = randomBytes(33 * 9, 14), cr = randomBytes(33 * 9, 15);
    // The 119 output pixels give 59 pairs, or 236 bytes. The division by 2 has to come before the
    // multiplication by 4, so that the odd last pixel is dropped.
    GuardedPlane out(17 * 7 / 2 * 4, 1);
    Media::scale_yuv444p_to_yuyv(from, to, u8(y), u8(cb), u8(cr), out.data());
    QVERIFY(out.guardsIntact());
    QByteArray sy(17 * 7, 0), scb(17 * 7, 0), scr(17 * 7, 0);
    // The planar scaler serves as the reference for the positions, so this test fixes only that
    // the packed scaler picks the same samples and how it packs them.
    Media::scale_yuv444p_to_yuv444p(from, to, u8(y), u8(cb), u8(cr), reinterpret_cast<quint8 *>(sy.data()),
        reinterpret_cast<quint8 *>(scb.data()), reinterpret_cast<quint8 *>(scr.data()));
    QByteArray want;
    // Pairs run on across line ends, as 17 is odd, and use the chroma of their first pixel.
    for (int k = 0; k < 17 * 7 / 2; ++k)
        want += QByteArray() + sy[2 * k] + scb[2 * k] + sy[2 * k + 1] + scr[2 * k];
    QCOMPARE(out.content(), want);
}

// Supplies main() without creating any application object, so the tests here must not depend on
// one.
QTEST_APPLESS_MAIN(TestScaleToRgbAndPacked)
#include "tst_scaletorgbandpacked.moc"
