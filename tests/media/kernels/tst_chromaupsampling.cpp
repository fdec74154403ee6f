/*
 * Checks the kernels that turn planar 4:2:2, 4:1:1 and 4:2:0 pictures into interleaved 4:4:4,
 * first on short lines with worked values, then on random lines along the available code paths,
 * then on whole scaled frames. The line tests call the kernels through one shared signature and
 * split the output into channels to compare them. Expected chroma for the random lines comes from
 * plain arithmetic written here, so a change to the kernels' rounding has to be made there too.
 */
#include "media/kernels/ChromaUpsampling.h"
#include "media/kernels/KernelPath.h"

#include "KernelTestSupport.h"

#include <QtTest>

using Media::FrameSize;
using namespace KernelTest;

namespace {

using LineCopy = void (*)(int, const quint8 *, const quint8 *, const quint8 *, quint8 *);

const quint8 *u8(const QByteArray &b)
{
    return reinterpret_cast<const quint8 *>(b.constData());
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The Cb of each pixel of one converted line.
QByteArray blue(LineCopy copy, int width, const QByteArray &chroma)
{
    // One buffer serves as both Cb and Cr, so channel 1 of the output is enough to see the
    // horizontal rule; linesStayInside() tells the two planes apart.
    const QByteArray luma(width, 0);
    QByteArray out(3 * width, 0);
    copy(width, u8(luma), u8(chroma), u8(chroma), reinterpret_cast<quint8 *>(out.data()));
    return channel(out, 3, 1);
}

} // namespace

class TestChromaUpsampling : public QObject
{
    Q_OBJECT

private slots:
    void edgeCases();
    void linesStayInside_data();
    void linesStayInside();
    void frames();
};

void TestChromaUpsampling::edgeCases()
{
    // Pixel 1 is (10 >> 1) + (20 >> 1) = 15. Pixel 3 has no sample to its right to blend with, so
    // it repeats 20.
    QCOMPARE(blue(Media::copy_line_422p_to_444, 4, bytes({10, 20})), bytes({10, 15, 20, 20}));
    // Between two samples the weights move in quarters: 25 + 50 + 50 = 125, 50 + 100 = 150, 25 +
    // 50 + 100 = 175.
    QCOMPARE(blue(Media::copy_line_411p_to_444, 8, bytes({100, 200})), bytes({100, 125, 150, 175, 200, 200, 200, 200}));
    QCOMPARE(blue(Media::copy_line_420p_to_444, 4, bytes({10, 20})), bytes({10, 10, 20, 20}));
    // Odd widths: the last pixel repeats the last sample; no chroma is read past the line.
    QCOMPARE(blue(Media::copy_line_422p_to_444, 5, bytes({10, 20})), bytes({10, 15, 20, 20, 20}));
    QCOMPARE(blue(Media::copy_line_420p_to_444, 3, bytes({10})), bytes({10, 10, 10}));
    QCOMPARE(blue(Media::copy_line_411p_to_444, 10, bytes({100, 200})),
        bytes({100, 125, 150, 175, 200, 200, 200, 200, 200, 200}));
    // A line of width 1 has 1 / 2 = 0 chroma samples, so neutral 128 is expected and not the 0
    // stored in the buffer.
    QCOMPARE(blue(Media::copy_line_422p_to_444, 1, QByteArray(1, 0)), bytes({128}));
}

void TestChromaUpsampling::linesStayInside_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("width");
    for (int form = 0; form < 3; ++form)
        for (int width : guardWidths() + QVector<int> {140, 263, 531})
            QTest::addRow("%d %d", form, width) << form << width;
}

void TestChromaUpsampling::linesStayInside()
{
    // Guarded chroma of exactly width / 2 or width / 4 samples and a guarded destination line.
    QFETCH(int, form);
    QFETCH(int, width);
    const LineCopy copies[3]
        = {Media::copy_line_422p_to_444, Media::copy_line_411p_to_444, Media::copy_line_420p_to_444};
    const int divisor = form == 1 ? 4 : 2;
    const int samples = width / divisor;
    GuardedPlane y = GuardedPlane::source(width, 1);
    // The narrowest widths have no sample, yet the plane still gets one byte. Its random value
    // must not show up in the output, where 128 is expected.
    GuardedPlane cb = GuardedPlane::source(qMax(1, samples), 1), cr = GuardedPlane::source(qMax(1, samples), 1);
    y.fillRandom(1);
    cb.fillRandom(2);
    cr.fillRandom(3);
    // The expected chroma channel from its samples.
    auto expectedChroma = [&](const quint8 *c) {
        QByteArray want;
        for (int x = 0; x < width; ++x) {
            int expected;
            if (samples == 0) {
                expected = 128;
            } else if (form == 2) {
                // An odd width has one pixel more than its samples cover: at width 5 pixel 4 would
                // ask for sample 2 of 2, and is held at sample 1.
                expected = c[qMin(x / 2, samples - 1)];
            } else {
                // The interpolated pixels, then the last used sample repeated to the end.
                const int unit = divisor;
                // Finds the sample from which repetition starts. Width 10 in 4:1:1 has samples 0
                // and 1: last stops at 1, so pixels 0 to 3 are blended and 4 to 9 repeat sample 1.
                int last = 0;
                while (unit * last < width - unit && last + 1 < samples)
                    ++last;
                const int k = x / unit;
                if (k < last) {
                    // Each term is shifted before the sum, which loses low bits: 11 and 13 give 5
                    // + 6 = 11, not 12. Averaging first would not match the kernels byte for byte.
                    const int a = c[k], b = c[k + 1];
                    expected = unit == 2 ? (x % 2 == 0 ? a : (a >> 1) + (b >> 1))
                                         : QVector<int>({a, (a >> 2) + (b >> 2) + (a >> 1), (a >> 1) + (b >> 1),
                                             (a >> 2) + (b >> 2) + (b >> 1)})[x % 4];
                } else {
                    expected = c[qMin(last, samples - 1)];
                }
            }
            want += char(expected);
        }
        return want;
    };
    const QByteArray wantCb = expectedChroma(cb.data()), wantCr = expectedChroma(cr.data());
    for (Media::KernelPath path : availablePaths()) {
        // Declared inside the loop so that it spans the kernel call and ends with the iteration,
        // before the next path is set.
        const Media::ScopedKernelPath forced(path);
        GuardedPlane out(3 * width, 1);
        copies[form](width, y.data(), cb.data(), cr.data(), out.data());
        const QString where = pathName(path);
        QVERIFY2(out.guardsIntact(), qPrintable(where));
        const QByteArray line = out.line(0);
        QVERIFY2(channel(line, 3, 0) == y.line(0), qPrintable(where));
        QVERIFY2(channel(line, 3, 1).toHex(' ') == wantCb.toHex(' '), qPrintable(where));
        QVERIFY2(channel(line, 3, 2).toHex(' ') == wantCr.toHex(' '), qPrintable(where));
    }
}

void TestChromaUpsampling::frames()
{
    // s = 1 on a 4:2:0 picture of 8 lines: 4 lines from source lines 0, 2, 4, 6, chroma lines
    // 0, 1, 2, 3; the width is kept.
    const int width = 6, height = 8;
    QByteArray y, c;
    for (int line = 0; line < height; ++line)
        y += QByteArray(width, char(line));
    for (int line = 0; line < height / 2; ++line)
        c += QByteArray(width / 2, char(100 + line));
    GuardedPlane out(3 * width, height / 2);
    Media::scale_yuv420p_to_yuv444(FrameSize(width, height), 1, u8(y), u8(c), u8(c), out.data());
    QVERIFY(out.guardsIntact());
    for (int i = 0; i < height / 2; ++i)
        QCOMPARE(out.line(i), bytes({2 * i, 100 + i, 100 + i}).repeated(width));
    // 4:2:2 and 4:1:1 frames take the chroma line of their luma line.
    GuardedPlane out422(3 * width, height / 4), out411(3 * 8, 2);
    QByteArray c422;
    for (int line = 0; line < height; ++line)
        c422 += QByteArray(width / 2, char(50 + line));
    Media::scale_yuv422p_to_yuv444(FrameSize(width, height), 2, u8(y), u8(c422), u8(c422), out422.data());
    QVERIFY(out422.guardsIntact());
    QCOMPARE(out422.line(1), bytes({4, 54, 54}).repeated(width));
    QByteArray y411, c411;
    for (int line = 0; line < 4; ++line) {
        y411 += QByteArray(8, char(line));
        c411 += QByteArray(2, char(70 + line));
    }
    Media::scale_yuv411p_to_yuv444(FrameSize(8, 4), 1, u8(y411), u8(c411), u8(c411), out411.data());
    QVERIFY(out411.guardsIntact());
    QCOMPARE(out411.line(1), bytes({2, 72, 72}).repeated(8));
}

QTEST_APPLESS_MAIN(TestChromaUpsampling)
#include "tst_chromaupsampling.moc"
