/*
 * Checks the kernels that turn planar 4:4:4, planar 4:2:2, packed 4:4:4 and RGB pictures into
 * other layouts. The first tests compare small pictures with literal bytes. Most of the later ones
 * force each available kernel path in turn, run it on random sources over many widths and heights,
 * and compare the output with a plain scalar loop written in the test. Outputs lie in
 * GuardedPlanes, so a write outside the buffer shows in the guards, and output that must stay
 * unwritten is expected to hold the guard byte.
 */
#include "media/kernels/Yuv444pOutputs.h"

#include "KernelTestSupport.h"

#include <QtTest>

#include <algorithm>

using Media::FrameSize;
using Media::KernelPath;
using Media::ScopedKernelPath;
using namespace KernelTest;

namespace {

// The sweeps do not fill their output planes first: they rely on a new GuardedPlane holding this
// byte, and start the expected bytes with it wherever an odd pixel stays unconverted.
const char Untouched = char(GuardedPlane::GuardByte);

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

// The pointer is valid only while the array lives and is not modified. Passing a temporary, as
// rgbPairs does, works because it lives until the end of the full expression, which includes the
// kernel call.
const quint8 *in(const QByteArray &bytes)
{
    return reinterpret_cast<const quint8 *>(bytes.constData());
}

// A source plane of random bytes (its own memory, nothing after its end).
GuardedPlane randomSource(qint64 bytes, quint32 seed)
{
    // The whole plane is one line of the given byte count, which suits kernels that take no stride
    // and read lines back to back.
    GuardedPlane plane = GuardedPlane::source(bytes, 1);
    plane.fillRandom(seed);
    return plane;
}

using PairKernel = void (*)(const FrameSize &, const quint8 *, const quint8 *, const quint8 *, quint8 *);

// Output byte order of a pair kernel from planar 4:4:4: positions of Y0, Cb, Y1, Cr.
struct PairForm
{
    const char *name;
    PairKernel kernel;
    // places[s] is the byte offset, within the 4 output bytes of a pair, of sample s in the order
    // Y0, Cb, Y1, Cr. For yvyu, {0, 3, 2, 1} puts Cb in byte 3 and Cr in byte 1.
    int places[4];
};

// The tests address these rows by index: pairOrders_data has literal expectations for 0 to 3 and
// the reference test loops up to 4. A new or moved row needs both adjusted.
const PairForm PairForms[] = {
    {"yuyv", Media::convert_yuv444p_to_yuyv, {0, 1, 2, 3}},
    {"yuv422", Media::convert_yuv444p_to_yuv422, {0, 1, 2, 3}},
    {"uyvy", Media::convert_yuv444p_to_uyvy, {1, 0, 3, 2}},
    {"yvyu", Media::convert_yuv444p_to_yvyu, {0, 3, 2, 1}},
};

// The 16-bit word of the inverse matrix: the clamped 8-bit result in the high byte.
QByteArray rgb16Word(int sum)
{
    // Flooring comes before clamping, so a slightly negative sum becomes -1 and then 0. White luma
    // 235 with neutral chroma gives 261048, which floors to 254 and is stored as the bytes 0, 254.
    const int value = std::clamp(floorDiv1024(sum), 0, 255);
    return bytes({0, value});
}

} // namespace

// The slots up to tenBitValues hold literal results, so they also catch a mistake that a kernel
// and its scalar reference share. The slots after them cover the sizes and kernel paths that
// literals cannot.
class TestYuv444pOutputs : public QObject
{
    Q_OBJECT

private slots:
    void pairOrders_data();
    void pairOrders();
    void oddPixelIsNotConverted();
    void rgbPairs();
    void packed444Pairs();
    void rgb16pValues();
    void tenBitValues();
    void pairKernelsMatchTheReference_data();
    void pairKernelsMatchTheReference();
    void planar422ToYuyv();
    void packed444ToYuyv();
    void rgbToYuyv();
    void toPacked444();
    void toPlanar422();
    void toTenBit();
    void toRgb16p();
    void bandsGiveTheSameBytes();
};

// The expected bytes are written out rather than built from PairForm::places, which makes this an
// independent check of the byte orders.
void TestYuv444pOutputs::pairOrders_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("yuyv") << 0 << bytes({16, 100, 235, 50});
    QTest::newRow("yuv422") << 1 << bytes({16, 100, 235, 50});
    QTest::newRow("uyvy") << 2 << bytes({100, 16, 50, 235});
    QTest::newRow("yvyu") << 3 << bytes({16, 50, 235, 100});
}

void TestYuv444pOutputs::pairOrders()
{
    QFETCH(int, form);
    QFETCH(QByteArray, expected);
    // The two pixels have different chroma on purpose. Only 100 and 50, from the even pixel, may
    // appear in the output; an average would give 150 for Cb.
    const QByteArray y = bytes({16, 235}), cb = bytes({100, 200}), cr = bytes({50, 60});
    QByteArray out(4, 0);
    PairForms[form].kernel(FrameSize(2, 1), in(y), in(cb), in(cr), reinterpret_cast<quint8 *>(out.data()));
    QCOMPARE(out, expected);
}

void TestYuv444pOutputs::oddPixelIsNotConverted()
{
    const QByteArray y = bytes({1, 2, 3}), cb = bytes({4, 5, 6}), cr = bytes({7, 8, 9});
    QByteArray out(6, Untouched);
    Media::convert_yuv444p_to_yuyv(FrameSize(3, 1), in(y), in(cb), in(cr), reinterpret_cast<quint8 *>(out.data()));
    // The pair takes luma 1 and 2 with chroma 4 and 7 from the first pixel. The third pixel would
    // need bytes 4 and 5, which must stay as they were.
    QCOMPARE(out, bytes({1, 4, 2, 7}) + QByteArray(2, Untouched));
    // A picture of 1 pixel (or the null size) converts nothing.
    QByteArray none(4, Untouched);
    Media::convert_yuv444p_to_uyvy(FrameSize(1, 1), in(y), in(cb), in(cr), reinterpret_cast<quint8 *>(none.data()));
    Media::convert_yuv444p_to_uyvy(FrameSize(), in(y), in(cb), in(cr), reinterpret_cast<quint8 *>(none.data()));
    QCOMPARE(none, QByteArray(4, Untouched));
}

// White and black are both neutral, so chroma is 128 in either order while luma follows the pixel
// order. Which pixel supplies the chroma cannot be seen here; rgbToYuyv covers that.
void TestYuv444pOutputs::rgbPairs()
{
    QByteArray out(4, 0);
    Media::convert_rgb_to_yuyv(
        FrameSize(2, 1), in(QByteArray::fromHex("ffffff000000")), reinterpret_cast<quint8 *>(out.data()));
    QCOMPARE(out, bytes({234, 128, 16, 128}));
    Media::convert_rgb_to_yuyv(
        FrameSize(2, 1), in(QByteArray::fromHex("000000ffffff")), reinterpret_cast<quint8 *>(out.data()));
    QCOMPARE(out, bytes({16, 128, 234, 128}));
}

void TestYuv444pOutputs::packed444Pairs()
{
    QByteArray out(4, 0);
    Media::convert_yuv444_to_yuyv(
        FrameSize(2, 1), in(bytes({1, 2, 3, 4, 5, 6})), reinterpret_cast<quint8 *>(out.data()));
    // Bytes 1, 2, 3 are the first pixel and 4 is the luma of the second; its chroma, 5 and 6, is
    // dropped. Cr moves behind the second luma, hence 4 before 3.
    QCOMPARE(out, bytes({1, 2, 4, 3}));
}

void TestYuv444pOutputs::rgb16pValues()
{
    const QByteArray y = bytes({16, 235, 81}), cb = bytes({128, 128, 90}), cr = bytes({128, 128, 240});
    QByteArray r(6, 0), g(6, 0), b(6, 0);
    Media::convert_yuv444p_to_rgb16p(FrameSize(3, 1), in(y), in(cb), in(cr), reinterpret_cast<quint8 *>(r.data()),
        reinterpret_cast<quint8 *>(g.data()), reinterpret_cast<quint8 *>(b.data()));
    // Joins the bytes low first, whatever the byte order of the host. The quint8 casts matter
    // where char is signed: the high byte 254 would otherwise be read as -2.
    const auto word = [](const QByteArray &plane, int i) {
        return int(quint8(plane.at(2 * i))) | int(quint8(plane.at(2 * i + 1))) << 8;
    };
    QCOMPARE(word(r, 0), 0);
    QCOMPARE(word(g, 0), 0);
    QCOMPARE(word(b, 0), 0);
    QCOMPARE(word(r, 1), 65024); // 254 × 256, not 65535
    QCOMPARE(word(g, 1), 65024);
    QCOMPARE(word(b, 1), 65024);
    // The third pixel drives the channels out of range. Red sums to 260488, which floors to 254,
    // while green sums to -504 and blue to -1028, and both clamp to 0.
    QCOMPARE(word(r, 2), 65024);
    QCOMPARE(word(g, 2), 0);
    QCOMPARE(word(b, 2), 0);
}

void TestYuv444pOutputs::tenBitValues()
{
    const QByteArray y = bytes({255, 1, 2, 3}), cb = bytes({0, 4, 5, 6}), cr = bytes({128, 7, 8, 9});
    QByteArray dy(8, 0), dcb(8, 0), dcr(8, 0);
    Media::convert_yuv444p_to_yuv444p10(FrameSize(2, 2), in(y), in(cb), in(cr), 2, 2, 2,
        reinterpret_cast<quint8 *>(dy.data()), reinterpret_cast<quint8 *>(dcb.data()),
        reinterpret_cast<quint8 *>(dcr.data()), false);
    // Each sample is multiplied by 4 and stored low byte first: 255 × 4 = 1020 = 0x03FC, and 128 ×
    // 4 = 512 = 0x0200.
    QCOMPARE(dy.left(2), QByteArray::fromHex("fc03")); // 1020
    QCOMPARE(dcr.left(2), QByteArray::fromHex("0002")); // 512
    Media::convert_yuv444p_to_yuv444p10(FrameSize(2, 2), in(y), in(cb), in(cr), 2, 2, 2,
        reinterpret_cast<quint8 *>(dy.data()), reinterpret_cast<quint8 *>(dcb.data()),
        reinterpret_cast<quint8 *>(dcr.data()), true);
    // With the swap, output line 0 holds source line 1.
    QCOMPARE(dy, QByteArray::fromHex("08000c00fc030400"));
}

void TestYuv444pOutputs::pairKernelsMatchTheReference_data()
{
    QTest::addColumn<int>("form");
    for (int form = 0; form < 4; ++form)
        QTest::newRow(PairForms[form].name) << form;
}

void TestYuv444pOutputs::pairKernelsMatchTheReference()
{
    QFETCH(int, form);
    const PairForm &pairs = PairForms[form];
    quint32 seed = 1;
    for (KernelPath path : availablePaths()) {
        // It needs a name: an unnamed temporary would be destroyed at the end of this statement,
        // before the loops below call the kernel.
        const ScopedKernelPath forced(path);
        for (int width : guardWidths()) {
            for (int height : oddHeights()) {
                const qint64 n = qint64(width) * height;
                // Every plane gets a new seed, so that a kernel that mixes up Cb and Cr does not
                // pass by reading equal data.
                const GuardedPlane y = randomSource(n, ++seed), cb = randomSource(n, ++seed),
                                   cr = randomSource(n, ++seed);
                GuardedPlane out(2 * n, 1);
                pairs.kernel(FrameSize(width, height), y.data(), cb.data(), cr.data(), out.data());
                QByteArray expected(int(2 * n), Untouched);
                for (qint64 k = 0; k < n / 2; ++k) {
                    const char samples[4] = {char(y.data()[2 * k]), char(cb.data()[2 * k]), char(y.data()[2 * k + 1]),
                        char(cr.data()[2 * k])};
                    for (int s = 0; s < 4; ++s)
                        expected[int(4 * k + pairs.places[s])] = samples[s];
                }
                // QVERIFY2 leaves the test at the first mismatch, so the message has to name the
                // path and size that failed.
                const QString where = QStringLiteral("%1 %2x%3").arg(pathName(path)).arg(width).arg(height);
                QVERIFY2(out.content() == expected, qPrintable(where));
                QVERIFY2(out.guardsIntact(), qPrintable(where));
            }
        }
    }
}

// Planar 4:2:2 has width / 2 chroma samples per line. An odd width goes line by line: no
// chroma is read past its plane, and the odd last pixel of each line is not converted.
void TestYuv444pOutputs::planar422ToYuyv()
{
    quint32 seed = 10;
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        for (int width : guardWidths()) {
            for (int height : oddHeights()) {
                // Rounds down: width 5 has 2 chroma samples per line, and width 1 has none, so
                // nothing is converted.
                const int chroma = width / 2;
                const GuardedPlane y = randomSource(qint64(width) * height, ++seed);
                const GuardedPlane cb = randomSource(qint64(chroma) * height, ++seed);
                const GuardedPlane cr = randomSource(qint64(chroma) * height, ++seed);
                GuardedPlane out(2 * qint64(width) * height, 1);
                Media::convert_yuv422p_to_yuyv(FrameSize(width, height), y.data(), cb.data(), cr.data(), out.data());
                QByteArray expected(2 * width * height, Untouched);
                for (int line = 0; line < height; ++line) {
                    for (int k = 0; k < chroma; ++k) {
                        const int at = 2 * width * line + 4 * k;
                        expected[at] = char(y.data()[width * line + 2 * k]);
                        expected[at + 1] = char(cb.data()[chroma * line + k]);
                        expected[at + 2] = char(y.data()[width * line + 2 * k + 1]);
                        expected[at + 3] = char(cr.data()[chroma * line + k]);
                    }
                }
                const QString where = QStringLiteral("%1 %2x%3").arg(pathName(path)).arg(width).arg(height);
                QVERIFY2(out.content() == expected, qPrintable(where));
                QVERIFY2(out.guardsIntact(), qPrintable(where));
            }
        }
    }
}

void TestYuv444pOutputs::packed444ToYuyv()
{
    quint32 seed = 20;
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        for (int width : guardWidths()) {
            for (int height : oddHeights()) {
                const qint64 n = qint64(width) * height;
                const GuardedPlane source = randomSource(3 * n, ++seed);
                GuardedPlane out(2 * n, 1);
                Media::convert_yuv444_to_yuyv(FrameSize(width, height), source.data(), out.data());
                QByteArray expected(int(2 * n), Untouched);
                // As in the planar 4:4:4 pair test, n / 2 ignores line ends, so an odd pixel count
                // leaves just the last 2 bytes of the picture unwritten.
                for (qint64 k = 0; k < n / 2; ++k) {
                    const quint8 *s = source.data() + 6 * k;
                    // Six source bytes make four: s[3] is the luma of the second pixel, and s[4]
                    // and s[5] are not used.
                    expected.replace(int(4 * k), 4, bytes({s[0], s[1], s[3], s[2]}));
                }
                const QString where = QStringLiteral("%1 %2x%3").arg(pathName(path)).arg(width).arg(height);
                QVERIFY2(out.content() == expected, qPrintable(where));
                QVERIFY2(out.guardsIntact(), qPrintable(where));
            }
        }
    }
}

void TestYuv444pOutputs::rgbToYuyv()
{
    quint32 seed = 30;
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        for (int width : guardWidths()) {
            for (int height : oddHeights()) {
                const qint64 n = qint64(width) * height;
                const GuardedPlane source = randomSource(3 * n, ++seed);
                GuardedPlane out(2 * n, 1);
                Media::convert_rgb_to_yuyv(FrameSize(width, height), source.data(), out.data());
                QByteArray expected(int(2 * n), Untouched);
                for (qint64 k = 0; k < n / 2; ++k) {
                    // e is the even pixel of the pair and o the odd one. Both give a luma, but Cb
                    // and Cr come from e alone, so averaging the chroma of the two would fail
                    // here.
                    const quint8 *e = source.data() + 6 * k;
                    const quint8 *o = e + 3;
                    expected.replace(int(4 * k), 4,
                        bytes({referenceY(e[0], e[1], e[2]), referenceCb(e[0], e[1], e[2]),
                            referenceY(o[0], o[1], o[2]), referenceCr(e[0], e[1], e[2])}));
                }
                const QString where = QStringLiteral("%1 %2x%3").arg(pathName(path)).arg(width).arg(height);
                QVERIFY2(out.content() == expected, qPrintable(where));
                QVERIFY2(out.guardsIntact(), qPrintable(where));
            }
        }
    }
}

void TestYuv444pOutputs::toPacked444()
{
    quint32 seed = 40;
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        for (int width : guardWidths()) {
            for (int height : oddHeights()) {
                const qint64 n = qint64(width) * height;
                const GuardedPlane y = randomSource(n, ++seed), cb = randomSource(n, ++seed),
                                   cr = randomSource(n, ++seed);
                GuardedPlane out(3 * n, 1);
                Media::convert_yuv444p_to_yuv444(FrameSize(width, height), y.data(), cb.data(), cr.data(), out.data());
                // Starts empty instead of filled with the guard byte: no pairs are formed, so
                // every pixel is written, for odd counts too, and the length must come out as 3 ×
                // n.
                QByteArray expected;
                for (qint64 i = 0; i < n; ++i)
                    expected.append(bytes({y.data()[i], cb.data()[i], cr.data()[i]}));
                const QString where = QStringLiteral("%1 %2x%3").arg(pathName(path)).arg(width).arg(height);
                QVERIFY2(out.content() == expected, qPrintable(where));
                QVERIFY2(out.guardsIntact(), qPrintable(where));
            }
        }
    }
}

// The even pixel's chroma of each pair. An odd width goes line by line, so the chroma planes
// of width / 2 samples per line are not overrun; the luma is copied whole.
void TestYuv444pOutputs::toPlanar422()
{
    quint32 seed = 50;
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        for (int width : guardWidths()) {
            for (int height : oddHeights()) {
                const qint64 n = qint64(width) * height;
                const int chroma = width / 2;
                const GuardedPlane y = randomSource(n, ++seed), cb = randomSource(n, ++seed),
                                   cr = randomSource(n, ++seed);
                // Luma keeps all n samples, but the chroma planes have only the rounded-down width
                // / 2 per line, so an odd last pixel has no room there.
                GuardedPlane outY(n, 1), outCb(qint64(chroma) * height, 1), outCr(qint64(chroma) * height, 1);
                Media::convert_yuv444p_to_yuv422p(
                    FrameSize(width, height), y.data(), cb.data(), cr.data(), outY.data(), outCb.data(), outCr.data());
                QByteArray expectedCb, expectedCr;
                for (int line = 0; line < height; ++line) {
                    for (int k = 0; k < chroma; ++k) {
                        expectedCb.append(char(cb.data()[line * width + 2 * k]));
                        expectedCr.append(char(cr.data()[line * width + 2 * k]));
                    }
                }
                const QString where = QStringLiteral("%1 %2x%3").arg(pathName(path)).arg(width).arg(height);
                QVERIFY2(outY.content() == y.content(), qPrintable(where));
                QVERIFY2(outCb.content() == expectedCb, qPrintable(where));
                QVERIFY2(outCr.content() == expectedCr, qPrintable(where));
                QVERIFY2(outY.guardsIntact() && outCb.guardsIntact() && outCr.guardsIntact(), qPrintable(where));
            }
        }
    }
}

// Sources read at their strides; with the swap, line i from line i XOR 1, and the last line of
// an odd height (which has no partner) from its own line, never from past the source.
void TestYuv444pOutputs::toTenBit()
{
    quint32 seed = 60;
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        for (int width : guardWidths()) {
            for (int height : {1, 2, 3, 5}) {
                for (bool swap : {false, true}) {
                    // The three strides differ, so a kernel that used one plane's stride for
                    // another would read wrong samples. The outputs have no padding between lines.
                    GuardedPlane y = GuardedPlane::source(width, height, width + 3);
                    GuardedPlane cb = GuardedPlane::source(width, height, width);
                    GuardedPlane cr = GuardedPlane::source(width, height, width + 1);
                    y.fillRandom(++seed);
                    cb.fillRandom(++seed);
                    cr.fillRandom(++seed);
                    GuardedPlane outY(2 * qint64(width) * height, 1), outCb(2 * qint64(width) * height, 1),
                        outCr(2 * qint64(width) * height, 1);
                    Media::convert_yuv444p_to_yuv444p10(FrameSize(width, height), y.data(), cb.data(), cr.data(),
                        int(y.stride()), int(cb.stride()), int(cr.stride()), outY.data(), outCb.data(), outCr.data(),
                        swap);
                    const auto expected = [&](const GuardedPlane &source) {
                        QByteArray words;
                        for (int line = 0; line < height; ++line) {
                            int from = swap ? line ^ 1 : line;
                            if (from >= height)
                                from = line;
                            for (char sample : source.line(from)) {
                                // Without the quint8 cast, a sample of 0xFF would be -1 where char
                                // is signed, and would give -4 instead of 1020.
                                const int word = quint8(sample) * 4;
                                words.append(bytes({word & 0xFF, word >> 8}));
                            }
                        }
                        return words;
                    };
                    const QString where
                        = QStringLiteral("%1 %2x%3 swap %4").arg(pathName(path)).arg(width).arg(height).arg(swap);
                    QVERIFY2(outY.content() == expected(y), qPrintable(where));
                    QVERIFY2(outCb.content() == expected(cb), qPrintable(where));
                    QVERIFY2(outCr.content() == expected(cr), qPrintable(where));
                    QVERIFY2(outY.guardsIntact() && outCb.guardsIntact() && outCr.guardsIntact(), qPrintable(where));
                }
            }
        }
    }
}

void TestYuv444pOutputs::toRgb16p()
{
    quint32 seed = 70;
    for (KernelPath path : availablePaths()) {
        const ScopedKernelPath forced(path);
        for (int width : guardWidths()) {
            for (int height : oddHeights()) {
                const qint64 n = qint64(width) * height;
                const GuardedPlane y = randomSource(n, ++seed), cb = randomSource(n, ++seed),
                                   cr = randomSource(n, ++seed);
                GuardedPlane r(2 * n, 1), g(2 * n, 1), b(2 * n, 1);
                Media::convert_yuv444p_to_rgb16p(
                    FrameSize(width, height), y.data(), cb.data(), cr.data(), r.data(), g.data(), b.data());
                QByteArray expectedR, expectedG, expectedB;
                for (qint64 i = 0; i < n; ++i) {
                    const int luma = 1192 * y.data()[i];
                    // The constant cancels the offsets of black: 1192 × 16 + 1634 × 128 = 228224,
                    // so luma 16 with neutral chroma gives exactly 0. The constants of green and
                    // blue do the same for their factors.
                    expectedR.append(rgb16Word(luma + 1634 * cr.data()[i] - 228224));
                    expectedG.append(rgb16Word(luma - 832 * cr.data()[i] - 400 * cb.data()[i] + 138624));
                    expectedB.append(rgb16Word(luma + 2066 * cb.data()[i] - 283520));
                }
                const QString where = QStringLiteral("%1 %2x%3").arg(pathName(path)).arg(width).arg(height);
                QVERIFY2(r.content() == expectedR, qPrintable(where));
                QVERIFY2(g.content() == expectedG, qPrintable(where));
                QVERIFY2(b.content() == expectedB, qPrintable(where));
                QVERIFY2(r.guardsIntact() && g.guardsIntact() && b.guardsIntact(), qPrintable(where));
            }
        }
    }
}

// Run over bands of whole lines (as a banded caller would), an even-width picture gives the
// same bytes whatever the band count.
void TestYuv444pOutputs::bandsGiveTheSameBytes()
{
    const int width = 46;
    // 37 is prime, so none of the counts from 2 to 8 divides it and the bands cannot all have
    // equal height.
    const int height = 37;
    const qint64 n = qint64(width) * height;
    const GuardedPlane y = randomSource(n, 1), cb = randomSource(n, 2), cr = randomSource(n, 3);
    GuardedPlane whole(2 * n, 1);
    Media::convert_yuv444p_to_uyvy(FrameSize(width, height), y.data(), cb.data(), cr.data(), whole.data());
    for (int bands = 1; bands <= 8; ++bands) {
        // A new plane for each band count, so bytes left by the previous round cannot hide a line
        // that was not written.
        GuardedPlane banded(2 * n, 1);
        runInBands(height, bands, [&](int first, int count) {
            const qint64 at = qint64(first) * width;
            Media::convert_yuv444p_to_uyvy(
                FrameSize(width, count), y.data() + at, cb.data() + at, cr.data() + at, banded.data() + 2 * at);
        });
        QCOMPARE(banded.content(), whole.content());
        QVERIFY(banded.guardsIntact());
    }
}

// Runs the slots with a QCoreApplication and no GUI. The moc output is included at the end because
// it needs the class declared above.
QTEST_GUILESS_MAIN(TestYuv444pOutputs)

#include "tst_yuv444poutputs.moc"
