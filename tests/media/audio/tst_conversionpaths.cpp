/*
 * Runs the sample conversion routines on seeded random input under every path the processor
 * supports, and requires the same bytes as the scalar path gives. The chosen path is shared state
 * set through Paths::select, so each test selects it right before converting, and cleanup puts the
 * best one back. For the main comparison, sampleBytes makes the source, convertAt runs one routine
 * at a given misalignment, and firstDifference and describe turn a mismatch into a readable
 * message. The last test goes through InterleavedAudio::convert with whole buffers instead of
 * calling the routines.
 */
#include "media/audio/ConversionPath.h"
#include "media/audio/InterleavedAudio.h"
#include "util/mem/BlockRef.h"
#include "util/mem/ConstSection.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using Media::AudioPacking;
using Media::AudioSpec;
using Media::ConversionPath;
using Media::InterleavedAudio;
namespace Paths = Media::ConversionPaths;

namespace {

using Routine = void (*)(quint8 *, const quint8 *, int);

// One routine with what is needed to build input for it. The output needs no description, since
// each routine here writes two bytes per sample.
struct Kernel
{
    const char *name;
    Routine routine;
    // Bytes one sample takes in the source, padding included: 3 for packed 24-bit, 4 for the rest.
    int sourceWidth;
    // When false, Values has no effect in sampleBytes, as any bits make a valid integer sample.
    bool floats;
    bool bigEndian;
};

// The routines that have vector forms.
const Kernel kernels[] = {
    {"le24 to le16", &InterleavedAudio::convert_le24_to_le16, 3, false, false},
    {"be24 to le16", &InterleavedAudio::convert_be24_to_le16, 3, false, true},
    {"le24in32 to le16", &InterleavedAudio::convert_le24in32_to_le16, 4, false, false},
    {"be24in32 to le16", &InterleavedAudio::convert_be24in32_to_le16, 4, false, true},
    {"le32float to le16", &InterleavedAudio::convert_le32float_to_le16, 4, true, false},
    {"be32float to le16", &InterleavedAudio::convert_be32float_to_le16, 4, true, true},
};

// How the float samples are chosen: within full scale only, with a value outside it now and
// then, or any bit pattern at all.
enum class Values { InRange, Sprinkled, AnyBits };

// Picks a value that the plain scale-and-truncate step can't handle alone. 32768/32767 is just
// above 1: times 32767 it gives about 32768, one more than 16 bits can hold, so a missing clamp
// shows there first.
float oddValue(QRandomGenerator &random)
{
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1.5f, -1.5f, -1.0000001f,
        1e30f, -1e30f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::denorm_min(), -0.0f, 32768.0f / 32767.0f, -32768.0f / 32767.0f};
    return odd[random.bounded(int(sizeof(odd) / sizeof(odd[0])))];
}

// Takes the low sourceWidth bytes of a 32-bit pattern for each sample and stores them in the
// kernel's byte order. The generator moves on with every call, so a test's data depends on its
// seed and on the order of its calls.
std::vector<quint8> sampleBytes(const Kernel &kernel, int count, Values values, QRandomGenerator &random)
{
    std::vector<quint8> bytes(size_t(count) * size_t(kernel.sourceWidth));
    for (int i = 0; i < count; ++i) {
        quint32 bits = random.generate();
        if (kernel.floats && values != Values::AnyBits) {
            float value = float(random.generateDouble() * 2.0 - 1.0);
            // About one sample in 300, or some 14 in 4099. Long stretches stay within range, so
            // both undisturbed and disturbed runs of samples reach the vector code.
            if (values == Values::Sprinkled && random.bounded(300) == 0)
                value = oddValue(random);
            // Copies the bit pattern; an assignment would convert the number to an integer
            // instead.
            memcpy(&bits, &value, 4);
        }
        quint8 *sample = bytes.data() + size_t(i) * size_t(kernel.sourceWidth);
        for (int b = 0; b < kernel.sourceWidth; ++b) {
            // For 0x123456 in three bytes, big endian shifts by 16, 8, 0 and stores 12 34 56;
            // little endian shifts by 0, 8, 16 and stores 56 34 12.
            const int shift = kernel.bigEndian ? 8 * (kernel.sourceWidth - 1 - b) : 8 * b;
            sample[b] = quint8(bits >> shift);
        }
    }
    return bytes;
}

// What the routine leaves in a destination of exactly the bytes it may write, placed at the
// given offsets so that vector loads and stores meet every alignment. Exact sizes let the
// address sanitizer see any byte touched outside them.
std::vector<quint8> convertAt(
    const Kernel &kernel, const std::vector<quint8> &source, int count, int sourceOffset, int destOffset)
{
    std::vector<quint8> from(size_t(sourceOffset) + source.size());
    std::copy(source.begin(), source.end(), from.begin() + sourceOffset);
    // The filler makes two mistakes visible: a byte the routine failed to write stays 5A, and a
    // write into the bytes before destOffset changes them. Those leading bytes are returned too,
    // so they are compared as well.
    std::vector<quint8> to(size_t(destOffset) + size_t(count) * 2, 0x5A);
    kernel.routine(to.data() + destOffset, from.data() + sourceOffset, count);
    return to;
}

// Hex of up to eight bytes, from four before the position to three after it, cut at the ends of
// the data. A position of -1 is allowed and gives the first three bytes at most.
QString describe(const std::vector<quint8> &bytes, int at)
{
    const int from = qMax(0, at - 4);
    const int to = qMin(int(bytes.size()), at + 4);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()) + from, to - from).toHex(' ');
}

// Returns -1 for equal contents. If one is a prefix of the other, the result is the shorter
// length, so a difference in size counts as a difference too.
int firstDifference(const std::vector<quint8> &a, const std::vector<quint8> &b)
{
    for (size_t i = 0; i < qMin(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            return int(i);
    }
    return a.size() == b.size() ? -1 : int(qMin(a.size(), b.size()));
}

} // namespace

// Lets addColumn and QFETCH carry the enum in a QVariant. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Values)

class TestConversionPaths : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void pathsOfThisProcessor();
    void vectorPathsMatchScalar_data();
    void vectorPathsMatchScalar();
    void inPlaceMatchesScalar();
    void convertUsesTheSelectedPath();
};

void TestConversionPaths::cleanup()
{
    // QTest calls this after every test function and every data row. Without it a test would start
    // on whichever path the last one left selected, and the check for the default path below would
    // depend on the order of the tests.
    QVERIFY(Paths::select(Paths::best()));
}

// Checks the rules the other tests build on: the supported list starts with Scalar and ends with
// the best path, and each path in it can be selected.
void TestConversionPaths::pathsOfThisProcessor()
{
    const QList<ConversionPath> paths = Paths::supported();
    QVERIFY(!paths.isEmpty());
    QCOMPARE(paths.first(), ConversionPath::Scalar);
    QCOMPARE(paths.last(), Paths::best());
    // The best path is in use until someone chooses another.
    QCOMPARE(Paths::current(), Paths::best());
    for (ConversionPath path : paths) {
        QVERIFY(Paths::select(path));
        QCOMPARE(Paths::current(), path);
    }
#if defined(__x86_64__)
    // Every x86-64 processor has SSE2.
    QVERIFY(paths.contains(ConversionPath::Sse2));
#endif
    // A path missing from the list must be refused and the current one kept, since running it
    // could hit instructions the processor lacks. On a processor with all four paths this loop
    // checks nothing.
    for (ConversionPath path :
        {ConversionPath::Scalar, ConversionPath::Sse2, ConversionPath::Sse41, ConversionPath::Avx2}) {
        if (!paths.contains(path)) {
            const ConversionPath before = Paths::current();
            QVERIFY(!Paths::select(path));
            QCOMPARE(Paths::current(), before);
        }
    }
    QCOMPARE(QByteArray(Paths::name(ConversionPath::Sse41)), QByteArray("SSE4.1"));
}

// Integer routines get one row and float routines three. The row carries the index into kernels
// rather than the Kernel, which spares the struct a metatype declaration.
void TestConversionPaths::vectorPathsMatchScalar_data()
{
    QTest::addColumn<int>("kernel");
    QTest::addColumn<Values>("values");
    for (int k = 0; k < int(sizeof(kernels) / sizeof(kernels[0])); ++k) {
        if (!kernels[k].floats) {
            QTest::addRow("%s", kernels[k].name) << k << Values::AnyBits;
            continue;
        }
        QTest::addRow("%s, in range", kernels[k].name) << k << Values::InRange;
        QTest::addRow("%s, some out of range", kernels[k].name) << k << Values::Sprinkled;
        QTest::addRow("%s, any bits", kernels[k].name) << k << Values::AnyBits;
    }
}

void TestConversionPaths::vectorPathsMatchScalar()
{
    QFETCH(int, kernel);
    QFETCH(Values, values);
    const Kernel &k = kernels[kernel];
    // Each row has its own fixed seed, so a failure can be repeated: kernel 0 with AnyBits, whose
    // value is 2, gives 7919 + 2 = 7921.
    QRandomGenerator random(quint32(7919 * (kernel + 1) + int(values)));
    // Below, at and beyond each vector width and block, with remainders of every size.
    const int counts[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 255, 256, 257, 511, 512, 513, 1000, 4099};
    for (int count : counts) {
        const std::vector<quint8> source = sampleBytes(k, count, values, random);
        // Samples off their natural alignment, and at each 4-byte step of a 32-byte boundary
        // (the heap gives 16-byte alignment): the vector paths may start with a few scalar ones.
        for (int sourceOffset : {0, 1, 2, 3, 4, 8, 12, 16, 20, 24, 28}) {
            for (int destOffset = 0; destOffset < 2; ++destOffset) {
                // The loop below leaves the last supported path selected, so Scalar has to be
                // chosen again before each reference run.
                QVERIFY(Paths::select(ConversionPath::Scalar));
                const std::vector<quint8> expected = convertAt(k, source, count, sourceOffset, destOffset);
                for (ConversionPath path : Paths::supported()) {
                    QVERIFY(Paths::select(path));
                    const std::vector<quint8> got = convertAt(k, source, count, sourceOffset, destOffset);
                    const int at = firstDifference(got, expected);
                    QVERIFY2(at < 0,
                        qPrintable(QStringLiteral("%1 path, %2 samples, offsets %3/%4: byte %5 is [%6], scalar [%7]")
                                       .arg(QLatin1String(Paths::name(path)))
                                       .arg(count)
                                       .arg(sourceOffset)
                                       .arg(destOffset)
                                       .arg(at)
                                       .arg(describe(got, at), describe(expected, at))));
                }
            }
        }
    }
}

void TestConversionPaths::inPlaceMatchesScalar()
{
    // A destination over its own source. The float paths may go over a block twice; the second
    // pass must never read samples the first has overwritten.
    QRandomGenerator random(31337);
    for (const Kernel &k : kernels) {
        if (!k.floats)
            continue;
        for (int count : {17, 256, 600, 1027}) {
            const std::vector<quint8> source = sampleBytes(k, count, Values::Sprinkled, random);
            QVERIFY(Paths::select(ConversionPath::Scalar));
            // Output sample i lies at byte 2i and its source at 4i, so one forward pass never
            // overtakes its reads. A repeated pass would: writing samples 0 to 7 fills bytes 0 to
            // 15, where source samples 0 to 3 were. The whole buffer is compared, including the
            // source bytes left behind the output.
            std::vector<quint8> expected = source;
            k.routine(expected.data(), expected.data(), count);
            for (ConversionPath path : Paths::supported()) {
                QVERIFY(Paths::select(path));
                std::vector<quint8> got = source;
                k.routine(got.data(), got.data(), count);
                QVERIFY2(firstDifference(got, expected) < 0,
                    qPrintable(QStringLiteral("%1, %2 path, %3 samples")
                                   .arg(QLatin1String(k.name), QLatin1String(Paths::name(path)))
                                   .arg(count)));
            }
        }
    }
}

// Each packing is tried with 1000 sets of 6 channels, 6000 samples of random bytes. For the float
// packings that means arbitrary bit patterns, NaN and infinity among them.
void TestConversionPaths::convertUsesTheSelectedPath()
{
    // Whole buffers through convert: the same bytes whichever path runs them.
    const int sets = 1000;
    const int channels = 6;
    QRandomGenerator random(4242);
    for (const AudioPacking &packing : {AudioPacking::le24(), AudioPacking::le24in32(), AudioPacking::be24in32(),
             AudioPacking::le32float(), AudioPacking::be32float()}) {
        const int width = packing.bytesPerStoredSample();
        Mem::BlockRef sourceBlock = Mem::BlockRef::allocate(sets * channels * width);
        for (int i = 0; i < sets * channels * width; ++i)
            sourceBlock->startPtr()[i] = char(random.bounded(256));
        const InterleavedAudio source(AudioSpec(packing, 48000, channels), sets, sourceBlock.section());
        QByteArray expected;
        for (ConversionPath path : Paths::supported()) {
            QVERIFY(Paths::select(path));
            Mem::BlockRef destBlock = Mem::BlockRef::allocate(sets * channels * 2);
            InterleavedAudio dest(AudioSpec(AudioPacking::le16(), 48000, channels), sets, destBlock.section());
            QVERIFY(InterleavedAudio::convert(dest, source));
            const QByteArray got = destBlock.constSection().copyToByteArray();
            // Relies on Scalar being first in the supported list. Were another path first, its
            // output would be compared with an empty array and fail.
            if (path == ConversionPath::Scalar)
                expected = got;
            QVERIFY2(got == expected, qPrintable(packing.longName() + " on " + Paths::name(path)));
        }
    }
}

// Supplies a main without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestConversionPaths)
#include "tst_conversionpaths.moc"
