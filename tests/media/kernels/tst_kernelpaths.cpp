/*
 * Checks how the vector routines are chosen and how much of a line they take. A guard object
 * forces a kernel path for its scope and puts the former one back when it ends, and the table
 * lookup follows whichever path is active. The block test runs each vector table over a run of
 * whole blocks and looks only at the returned counts. A full count means the routine did the work
 * itself; zero means it left the layout to the scalar code.
 */
#include "media/kernels/KernelPath.h"
#include "media/kernels/SimdKernels.h"

#include "KernelTestSupport.h"

#include <QtTest>

using Media::KernelPath;
using Media::ScopedKernelPath;
using Media::Simd::KernelTable;

class TestKernelPaths : public QObject
{
    Q_OBJECT

private slots:
    void forcedPathIsRestored();
    void scalarPathHasNoTable();
    void vectorTablesConvertWholeBlocks();
};

void TestKernelPaths::forcedPathIsRestored()
{
    // Read before any guard exists, since the next checks expect the unforced state to be this
    // same path.
    const KernelPath best = Media::bestKernelPath();
    QVERIFY(best >= KernelPath::Sse2); // the x86-64 baseline
    QCOMPARE(Media::activeKernelPath(), best);
    {
        const ScopedKernelPath scalar(KernelPath::Scalar);
        QCOMPARE(Media::activeKernelPath(), KernelPath::Scalar);
        {
            // A path the processor lacks gives the best it has.
            const ScopedKernelPath wide(KernelPath::Avx2);
            // On a processor with AVX2 the request is met, and on one without it the answer falls
            // back to SSE2. Both equal `best` only as long as AVX2 is the highest path there is.
            QCOMPARE(Media::activeKernelPath(), best);
        }
        // The inner guard puts back the path it found, the forced scalar one, and not the
        // processor's best. Nested guards therefore unwind like a stack.
        QCOMPARE(Media::activeKernelPath(), KernelPath::Scalar);
    }
    QCOMPARE(Media::activeKernelPath(), best);
    QCOMPARE(Media::kernelPathName(KernelPath::Sse2), QStringLiteral("sse2"));
}

void TestKernelPaths::scalarPathHasNoTable()
{
    const ScopedKernelPath scalar(KernelPath::Scalar);
    QVERIFY(!Media::Simd::activeTable());
    // Made while the scalar guard is still alive. Locals die in reverse order, so this one returns
    // to scalar first and the outer one then to the starting path.
    const ScopedKernelPath sse2(KernelPath::Sse2);
    QCOMPARE(Media::Simd::activeTable(), &Media::Simd::sse2Table());
}

// The vector routines take their share: a run of whole blocks is theirs entirely, so the tests
// that compare every path with the reference do test vector code, not the scalar tail.
void TestKernelPaths::vectorTablesConvertWholeBlocks()
{
    const int units = 256; // a multiple of every block
    // 16 bytes per unit is 4096 bytes, ample for the widest pixel layout below, 8 bytes times 256
    // pixels. The outputs share one sink and overwrite each other, which does no harm because only
    // the counts are checked.
    const QByteArray source = KernelTest::randomBytes(16 * units, 1);
    const auto *s = reinterpret_cast<const quint8 *>(source.constData());
    QByteArray sink(16 * units, 0);
    auto *d = reinterpret_cast<quint8 *>(sink.data());
    const int rgb[3] = {0, 1, 2};
    const int rgb16[3] = {0, 2, 4};
    for (KernelPath path : KernelTest::availablePaths()) {
        // The scalar path has a null table, which the dereference below could not take.
        if (path == KernelPath::Scalar)
            continue;
        const ScopedKernelPath forced(path);
        const KernelTable &table = *Media::Simd::activeTable();
        const QString name = KernelTest::pathName(path);
        QVERIFY2(table.rgb8ToYuv444p(s, units, 3, rgb, d, d, d) == units, qPrintable(name));
        QVERIFY2(table.rgb8ToYuv444p(s, units, 4, rgb, d, d, d) == units, qPrintable(name));
        QVERIFY2(table.rgb16ToYuv444p(s, units, 6, rgb16, d, d, d) == units, qPrintable(name));
        QVERIFY2(table.rgb16ToYuv444p(s, units, 8, rgb16, d, d, d) == units, qPrintable(name));
        QVERIFY2(table.rgb16pToYuv444p(s, s, s, units, d, d, d) == units, qPrintable(name));
        QVERIFY2(table.aja10ToYuv444p(s, units, d, d, d) == units, qPrintable(name));
        QVERIFY2(table.rgb555ToYuv444p(s, units, d, d, d) == units, qPrintable(name));
        // Counted in source bytes of eight pixels each: 256 / 8 = 32 bytes in, 32 reported back.
        QVERIFY2(table.monoToYuv444p(s, units / 8, d, d, d) == units / 8, qPrintable(name));
        // 4:2:2 data is counted in pixel pairs, so 256 pixels are 128 units here and in the
        // similar calls below.
        QVERIFY2(table.yuv444pToPacked422(s, s, s, units / 2, d, 0) == units / 2, qPrintable(name));
        QVERIFY2(table.yuv422pToYuyv(s, s, s, units / 2, d) == units / 2, qPrintable(name));
        QVERIFY2(table.yuv444ToYuyv(s, units / 2, d) == units / 2, qPrintable(name));
        QVERIFY2(table.rgbToYuyv(s, units / 2, d) == units / 2, qPrintable(name));
        QVERIFY2(table.yuv444pToYuv422p(s, s, s, units / 2, d, d, d) == units / 2, qPrintable(name));
        QVERIFY2(table.yuv444pToYuv444(s, s, s, units, d) == units, qPrintable(name));
        QVERIFY2(table.widenTo10Bit(s, units, d) == units, qPrintable(name));
        QVERIFY2(table.yuv444pToRgb16p(s, s, s, units, d, d, d) == units, qPrintable(name));
        QVERIFY2(table.yuv444pToRgb24(s, s, s, units, d) == units, qPrintable(name));
        QVERIFY2(table.interpolate422(s, units, d) == units, qPrintable(name));
        QVERIFY2(table.interpolate411(s, units, d) == units, qPrintable(name));
        QVERIFY2(table.evenSamples(s, units, d) == units, qPrintable(name));
        // "v210" has an AVX2 form only; it leaves the last two pixels of a line.
        const std::ptrdiff_t v210Pixels = table.v210ToYuv444p(s, units, d, d, d);
        // The integer division comes first, to round down to whole groups of 12: (256 - 2) / 12 is
        // 21, times 12 is 252. The last 4 pixels are left over, and the SSE2 table reports 0.
        QVERIFY2(v210Pixels == (path == KernelPath::Avx2 ? (units - 2) / 12 * 12 : 0), qPrintable(name));
        QVERIFY2(
            table.packed422ToYuv444p(s, units / 2, Media::Simd::OrderUyvy, d, d, d) == units / 2, qPrintable(name));
        QVERIFY2(
            table.packed422ToYuv444p(s, units / 2, Media::Simd::OrderYuyv, d, d, d) == units / 2, qPrintable(name));
        // Layouts the vector forms do not cover are left to the scalar rule.
        const int five[3] = {4, 0, 2};
        const int odd[3] = {1, 3, 4};
        QCOMPARE(table.rgb8ToYuv444p(s, units, 5, five, d, d, d), std::ptrdiff_t(0));
        QCOMPARE(table.rgb16ToYuv444p(s, units, 6, odd, d, d, d), std::ptrdiff_t(0));
        QCOMPARE(table.packed422ToYuv444p(s, units / 2, Media::Simd::OrderYvyu, d, d, d), std::ptrdiff_t(0));
    }
}

QTEST_GUILESS_MAIN(TestKernelPaths)

#include "tst_kernelpaths.moc"
