/*
 * Checks the conversions between planar or word-based YUV and packed deep formats: "v210", 16-bit
 * word pairs, the Matrox 10-bit layout, and RGB in 16-bit words. Inputs are seeded random samples
 * or a few fixed anchors. Results are compared with samples unpacked by the small helpers here,
 * with a round trip, with libavcodec's encoder or with a formula in plain arithmetic. Buffers are
 * often filled with a marker first, so that bytes a kernel has to leave alone can be told from
 * bytes it wrote. The helpers define the byte and sample order the tests rely on, so a mistake in
 * them would shift many expectations at once.
 */
#include "media/kernels/DeepPackedForms.h"
#include "media/pictures/Bands.h"

#include "KernelTestSupport.h"

#include <QtTest>

#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
}

using Media::FrameFormat;
using Media::FrameSize;
using namespace KernelTest;

namespace {

// Puts the word together from single bytes, low byte first, so the pointer needs no alignment and
// the result does not depend on the byte order of the host.
int word16(const quint8 *p)
{
    return p[0] | (p[1] << 8);
}

const quint8 *u8(const QByteArray &b)
{
    return reinterpret_cast<const quint8 *>(b.constData());
}

// The inverse of word16(): low byte first, with bits above the sixteenth dropped.
QByteArray words(const QVector<int> &values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return b;
}

// A plane of 16-bit words below `limit`, from a seed.
QByteArray randomWords(int count, int limit, quint32 seed, int low = 0)
{
    // The modulo keeps values in low … limit - 1, so limit must be greater than low. With limit
    // 1020 and low 4 the remainder is 0 … 1015 and the sample 4 … 1019.
    const QByteArray raw = randomBytes(qint64(count) * 2, seed);
    QVector<int> values;
    for (int i = 0; i < count; ++i)
        values << low + word16(u8(raw) + 2 * i) % (limit - low);
    return words(values);
}

// Sample n (order Cb0 Y0 Cr0 Y1 Cb2 Y2 Cr2 Y3 Cb4 Y4 Cr4 Y5) of a "v210" block.
int v210Sample(const quint8 *block, int n)
{
    // A block is four little-endian words with three 10-bit samples in each, from the low bits up;
    // the top two bits are masked away. Sample 7 (Y3) is in word 7 / 3 = 2, at bit 10 × (7 % 3) =
    // 10.
    const quint8 *w = block + 4 * (n / 3);
    const quint32 word = quint32(w[0]) | quint32(w[1]) << 8 | quint32(w[2]) << 16 | quint32(w[3]) << 24;
    return int((word >> (10 * (n % 3))) & 0x3FF);
}

// Rounds towards minus infinity, where integer division would round towards zero: -1 by 1024 gives
// -1, not 0. This is what an arithmetic right shift by 10 gives for negative sums.
int floorDiv(int value, int divisor)
{
    return int(std::floor(double(value) / divisor));
}

} // namespace

// A slot with a twin ending in _data runs once per row of that twin, with QFETCH reading the row's
// columns by name and type. A failing QCOMPARE or QVERIFY leaves the slot at once, so the
// remaining widths or bands of an inner loop are then not run.
class TestDeepPackedForms : public QObject
{
    Q_OBJECT

private slots:
    void v210Black();
    void v210Line1280();
    void eightBitIntoV210();
    void v210RoundTrip_data();
    void v210RoundTrip();
    void v210AgainstLibavcodecEncoder_data();
    void v210AgainstLibavcodecEncoder();
    void v210ToWords();
    void wordPairs_data();
    void wordPairs();
    void twelveBitIntoV210();
    void lineSizeBoundsEightBitV210_data();
    void lineSizeBoundsEightBitV210();
    void eightBitV210Bands();
    void matroxRoundTrip_data();
    void matroxRoundTrip();
    void yuv422p10ToYuv444p10_data();
    void yuv422p10ToYuv444p10();
    void floatToTwelveBit();
    void twelveBitRgbAnchors();
    void twelveBitRgbAgainstFormula_data();
    void twelveBitRgbAgainstFormula();
};

void TestDeepPackedForms::v210Black()
{
    // The first word is Cb 512, Y 64, Cr 512: 512 + (64 << 10) + (512 << 20) = 0x20010200, stored
    // as 00 02 01 20. The second is Y 64, Cb 512, Y 64, or 0x04080040.
    const QByteArray black = words({64, 64, 64, 64, 64, 64});
    const QByteArray chroma = words({512, 512, 512, 512, 512, 512});
    QByteArray out(16, 0);
    Media::copy_yuv444p10_to_uyvy_10bit_line(
        6, u8(black), u8(chroma), u8(chroma), reinterpret_cast<quint8 *>(out.data()));
    QCOMPARE(out.toHex(' '), QByteArray("00 02 01 20 40 00 08 04 00 02 01 20 40 00 08 04"));
    // A line takes 16 bytes for 6 pixels, rounded up to a multiple of 128. For 1280 pixels that is
    // 16 × 1280 / 6 = 3413, and the next multiple is 3456.
    QCOMPARE(Media::v210LineBytes(1920), 5120);
    QCOMPARE(Media::v210LineBytes(1280), 3456);
    QCOMPARE(Media::v210LineBytes(720), 1920);
    QCOMPARE(Media::v210LineBytes(1), 128);
    for (int width = 1; width < 3000; ++width)
        QCOMPARE(Media::v210LineBytes(width), (16 * width / 6 + 127) / 128 * 128);
}

void TestDeepPackedForms::v210Line1280()
{
    // 213 full blocks, one of 2 pixels with Y2 … Y5 and the chroma of pixels 2 and 4 as 0, and 32
    // bytes of padding left alone.
    const QByteArray y = randomWords(1280, 1024, 1);
    const QByteArray c = randomWords(1280, 1024, 2);
    GuardedPlane line(3456, 1);
    // The plane counts all 3456 bytes as line, padding included, so guardsIntact() does not look
    // at the padding. Filling it with a known byte makes the explicit comparison at the end
    // possible.
    line.fill(GuardedPlane::GuardByte);
    Media::copy_yuv444p10_to_uyvy_10bit_line(1280, u8(y), u8(c), u8(c), line.data());
    QVERIFY(line.guardsIntact());
    // 213 blocks hold 1278 pixels and end at byte 3408. The last block therefore carries pixels
    // 1278 and 1279 as its samples 1 and 3, and the padding starts at byte 3424.
    const quint8 *last = line.data() + 213 * 16;
    QCOMPARE(v210Sample(last, 1), word16(u8(y) + 2 * 1278));
    QCOMPARE(v210Sample(last, 3), word16(u8(y) + 2 * 1279));
    for (int n = 4; n < 12; ++n)
        QCOMPARE(v210Sample(last, n), 0);
    QCOMPARE(line.line(0).mid(214 * 16), QByteArray(32, char(GuardedPlane::GuardByte)));
}

void TestDeepPackedForms::eightBitIntoV210()
{
    // 255 becomes 1020, not 1023.
    const QByteArray planes(6, char(255));
    // One plane of equal bytes is used for Y, Cb and Cr, so all twelve samples of the block have
    // the same expected value, 255 << 2.
    QByteArray out(128, 0);
    Media::convert_yuv444p_to_uyvy_10bit(
        FrameSize(6, 1), u8(planes), u8(planes), u8(planes), FrameSize(6, 1), reinterpret_cast<quint8 *>(out.data()));
    for (int n = 0; n < 12; ++n)
        QCOMPARE(v210Sample(u8(out), n), 1020);
    // A null destination writes nothing and does not crash.
    Media::convert_yuv444p_to_uyvy_10bit(FrameSize(6, 1), u8(planes), u8(planes), u8(planes), FrameSize(6, 1), nullptr);
}

void TestDeepPackedForms::v210RoundTrip_data()
{
    QTest::addColumn<int>("width");
    for (int width : guardWidths() + QVector<int> {1280, 1920})
        QTest::addRow("%d", width) << width;
}

void TestDeepPackedForms::v210RoundTrip()
{
    // Planar 10-bit → "v210" → planar 10-bit gives the same luma and each pair's even chroma.
    QFETCH(int, width);
    const int height = 3;
    const int count = width * height;
    // Three different seeds, so that planes swapped on the way there or back would not compare
    // equal.
    const QByteArray y = randomWords(count, 1024, 3), cb = randomWords(count, 1024, 4),
                     cr = randomWords(count, 1024, 5);
    const int lineBytes = Media::v210LineBytes(width);
    GuardedPlane packed(lineBytes, height);
    packed.fill(0);
    Media::convert_yuv444p10_to_uyvy_10bit(FrameSize(width, height), u8(y), u8(cb), u8(cr), packed.data());
    QVERIFY(packed.guardsIntact());
    GuardedPlane outY(2 * width, height), outCb(2 * width, height), outCr(2 * width, height);
    Media::convert_uyvy_10bit_to_yuv444p10(
        FrameSize(width, height), packed.data(), lineBytes, outY.data(), outCb.data(), outCr.data());
    QVERIFY(outY.guardsIntact() && outCb.guardsIntact() && outCr.guardsIntact());
    QCOMPARE(outY.content(), y);
    // Each pair is expected to carry the chroma of its even pixel, so pixel 3 gets the word of
    // pixel 2. Parity is taken from x and not from i: at width 5 the second line starts at i = 5,
    // which is still an even pixel of its line.
    auto evenChroma = [&](const QByteArray &plane) {
        QByteArray result = plane;
        for (int i = 0; i < count; ++i) {
            const int x = i % width;
            result[2 * i] = plane[2 * (i - (x % 2))];
            result[2 * i + 1] = plane[2 * (i - (x % 2)) + 1];
        }
        return result;
    };
    QCOMPARE(outCb.content(), evenChroma(cb));
    QCOMPARE(outCr.content(), evenChroma(cr));
}

void TestDeepPackedForms::v210AgainstLibavcodecEncoder_data()
{
    QTest::addColumn<int>("width");
    // 1920 pixels fill exactly 320 blocks, while 1282 leave 4 pixels after 213 full ones; the two
    // rows cover a line with and without a partial last block.
    QTest::newRow("1920") << 1920;
    QTest::newRow("1282, a last block of 4 pixels") << 1282;
}

void TestDeepPackedForms::v210AgainstLibavcodecEncoder()
{
    // libavcodec's v210 encoder from planar 10-bit 4:2:2 gives the same blocks as our packer
    // from 4:4:4 whose even pixels carry that chroma.
    QFETCH(int, width);
    const int height = 2;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_V210);
    QVERIFY(codec);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    // Size, pixel format and time base have to be set before avcodec_open2(), which checks them
    // for an encoder.
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    context->time_base = AVRational {1, 25};
    QCOMPARE(avcodec_open2(context, codec, nullptr), 0);
    AVFrame *frame = av_frame_alloc();
    // av_frame_get_buffer() works out the planes from format, width and height, so these come
    // first. It may make lines longer than the pixels need, which is why the copy below goes
    // through linesize.
    frame->format = AV_PIX_FMT_YUV422P10LE;
    frame->width = width;
    frame->height = height;
    QCOMPARE(av_frame_get_buffer(frame, 0), 0);
    // The encoder clips samples to 4 … 1019, the range outside the reserved codes.
    const QByteArray y = randomWords(width * height, 1020, 6, 4);
    const QByteArray c = randomWords(width * height, 1020, 7, 4);
    for (int line = 0; line < height; ++line) {
        for (int x = 0; x < width; ++x) {
            memcpy(frame->data[0] + line * frame->linesize[0] + 2 * x, y.constData() + 2 * (line * width + x), 2);
            if (x % 2 == 0) {
                // Chroma sample x / 2 is at byte 2 × (x / 2), which for an even x is x itself.
                // Both chroma planes get the same samples, as the packer below gets c twice.
                for (int p = 1; p < 3; ++p)
                    memcpy(frame->data[p] + line * frame->linesize[p] + x, c.constData() + 2 * (line * width + x), 2);
            }
        }
    }
    QCOMPARE(avcodec_send_frame(context, frame), 0);
    // The test expects the packet of this one frame straight away, without sending a flush first.
    AVPacket *packet = av_packet_alloc();
    QCOMPARE(avcodec_receive_packet(context, packet), 0);
    const int lineBytes = Media::v210LineBytes(width);
    QCOMPARE(packet->size, lineBytes * height);
    QByteArray ours(lineBytes * height, 0);
    Media::convert_yuv444p10_to_uyvy_10bit(
        FrameSize(width, height), u8(y), u8(c), u8(c), reinterpret_cast<quint8 *>(ours.data()));
    // This constructor copies the bytes, so the comparison still has them after the packet is
    // freed.
    const QByteArray theirs(reinterpret_cast<const char *>(packet->data), packet->size);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    // Only whole blocks are compared, 214 of them or 3424 bytes at width 1282; the padding up to
    // 3456 is left out, so the two packers may differ there.
    const int blocks = (width + 5) / 6;
    for (int line = 0; line < height; ++line)
        QCOMPARE(ours.mid(line * lineBytes, blocks * 16).toHex(), theirs.mid(line * lineBytes, blocks * 16).toHex());
}

void TestDeepPackedForms::v210ToWords()
{
    // Every sample top-aligned, in the order Y0 Cb0 Y1 Cr0 …, stopping after 2 × width samples.
    for (int width : {1, 5, 6, 7, 13}) {
        const int lineBytes = Media::v210LineBytes(width);
        GuardedPlane source = GuardedPlane::source(lineBytes, 2);
        source.fillRandom(quint32(width));
        // The stride leaves 4 bytes after every line. fill() does not touch them, so
        // guardsIntact() notices a line that runs on past 2 × width samples.
        GuardedPlane out(4 * width, 2, 4 * width + 4);
        out.fill(0);
        // The second size asks for 3 lines but both buffers hold 2, so the smaller height has to
        // win.
        Media::convert_uyvy_10bit_to_yuv_12bit(
            FrameSize(width, 2), FrameSize(width, 3), source.data(), lineBytes, out.data(), 4 * width + 4);
        QVERIFY(out.guardsIntact());
        for (int line = 0; line < 2; ++line) {
            for (int n = 0; n < 2 * width; ++n) {
                // "v210" stores chroma before luma and the words have luma first, so neighbours
                // change places: word 0 (Y0) is stored sample 1, word 1 (Cb0) is stored sample 0.
                // n / 12 picks the block. The shift by 6 puts a 10-bit sample at the top of its
                // word, 1023 becoming 65472.
                const int stored = n % 12 % 2 == 0 ? n % 12 + 1 : n % 12 - 1;
                QCOMPARE(word16(out.data() + line * out.stride() + 2 * n),
                    v210Sample(source.data() + line * lineBytes + 16 * (n / 12), stored) << 6);
            }
        }
    }
}

void TestDeepPackedForms::wordPairs_data()
{
    QTest::addColumn<int>("width");
    for (int width : {1, 2, 3, 8, 17})
        QTest::addRow("%d", width) << width;
}

void TestDeepPackedForms::wordPairs()
{
    // Y0, Cb, Y1, Cr words of each whole pair, shifted by 6, 8 and 4; an odd last pixel untouched.
    QFETCH(int, width);
    const int height = 2;
    const int count = width * height;
    const QByteArray y10 = randomWords(count, 1024, 8), c10 = randomWords(count, 1024, 9);
    const QByteArray y12 = randomWords(count, 4096, 10), c12 = randomWords(count, 4096, 11);
    const QByteArray y8 = randomBytes(count, 12), c8 = randomBytes(count, 13);
    // QVERIFY and QCOMPARE return from this lambda and not from the test, so after a failure the
    // conversions below still run. The callback gets a pixel index and a channel, 0 for luma, and
    // each pair takes its chroma from its first pixel.
    auto check = [&](const GuardedPlane &out, const std::function<int(int, int, int)> &sample) {
        QVERIFY(out.guardsIntact());
        for (int line = 0; line < height; ++line) {
            const quint8 *l = out.data() + line * 4 * width;
            // Stops before an incomplete pair: width 3 checks one pair, width 1 none.
            for (int k = 0; 2 * k + 1 < width; ++k) {
                const int first = line * width + 2 * k;
                QCOMPARE(word16(l + 8 * k), sample(first, 0, 0));
                QCOMPARE(word16(l + 8 * k + 2), sample(first, 1, 0));
                QCOMPARE(word16(l + 8 * k + 4), sample(first + 1, 0, 0));
                QCOMPARE(word16(l + 8 * k + 6), sample(first, 2, 0));
            }
            if (width % 2 != 0)
                QCOMPARE(out.line(0).mid(8 * (width / 2) + line * 4 * width, 4), QByteArray(4, 0x11));
        }
    };
    auto planarWord
        = [](const QByteArray &plane, int i, int shift) { return (word16(u8(plane) + 2 * i) << shift) & 0xFFFF; };
    GuardedPlane out(qint64(4) * count, 1);
    out.fill(0x11);
    Media::convert_yuv444p10_to_yuv_10bit(FrameSize(width, height), u8(y10), u8(c10), u8(c10), out.data());
    check(out, [&](int i, int c, int) { return planarWord(c == 0 ? y10 : c10, i, 6); });
    // The marker is written again before each conversion; otherwise the untouched pixel could not
    // be judged separately for each kernel.
    out.fill(0x11);
    Media::convert_yuv444p12_to_yuv_12bit(FrameSize(width, height), u8(y12), u8(c12), u8(c12), out.data());
    check(out, [&](int i, int c, int) { return planarWord(c == 0 ? y12 : c12, i, 4); });
    out.fill(0x11);
    Media::convert_yuv444p_to_yuv_12bit(
        FrameSize(width, height), FrameSize(width, height + 1), u8(y8), u8(c8), u8(c8), out.data());
    // QByteArray holds char, which may be signed. Without the cast a byte of 200 could become -56
    // and the expected word would be negative.
    check(out, [&](int i, int c, int) { return quint8((c == 0 ? y8 : c8)[i]) << 8; });

    // A smaller destination width bounds the pixels of each line.
    GuardedPlane narrow(4, 1);
    // The destination holds a single pixel of 4 bytes, so writing even one whole pair of 8 bytes
    // would reach the guard.
    Media::convert_yuv444p_to_yuv_12bit(FrameSize(width, 1), FrameSize(1, 1), u8(y8), u8(c8), u8(c8), narrow.data());
    QVERIFY(narrow.guardsIntact());
}

void TestDeepPackedForms::twelveBitIntoV210()
{
    // "yuv444_12" and "yuv422_12" words >> 6 into "v210", for the smaller of the two sizes.
    for (int width : {1, 2, 7, 12}) {
        const QByteArray pixels444 = randomWords(3 * width * 2, 65536, 14);
        const QByteArray pairs422 = randomWords(2 * width * 2 + 2, 65536, 15);
        const int lineBytes = Media::v210LineBytes(width);
        GuardedPlane a(lineBytes, 2), b(lineBytes, 2);
        a.fill(0);
        b.fill(0);
        // The first call gives the larger height, 3, as the source size, although source and
        // destination hold 2 lines each.
        Media::convert_yuv444_12bit_to_uyvy_10bit(
            FrameSize(width, 3), FrameSize(width, 2), 6 * width, u8(pixels444), a.data());
        Media::convert_yuv_12bit_to_uyvy_10bit(
            FrameSize(width, 2), FrameSize(width, 2), 4 * width, u8(pairs422), b.data());
        QVERIFY(a.guardsIntact() && b.guardsIntact());
        for (int line = 0; line < 2; ++line) {
            for (int x = 0; x < width; ++x) {
                const quint8 *blockA = a.data() + line * lineBytes + 16 * (x / 6);
                const quint8 *blockB = b.data() + line * lineBytes + 16 * (x / 6);
                const int i = x % 6;
                const quint8 *p444 = u8(pixels444) + 6 * (line * width + x);
                QCOMPARE(v210Sample(blockA, 2 * i + 1), word16(p444) >> 6);
                const quint8 *pair = u8(pairs422) + line * 4 * width + 8 * (x / 2);
                QCOMPARE(v210Sample(blockB, 2 * i + 1), word16(pair + 4 * (x % 2)) >> 6);
                // Even pixels carry the chroma of a "v210" block: for i = 2, sample 4 is Cb2 and
                // sample 6 is Cr2. Odd pixels add luma alone.
                if (i % 2 == 0) {
                    QCOMPARE(v210Sample(blockA, 2 * i), word16(p444 + 2) >> 6);
                    QCOMPARE(v210Sample(blockA, 2 * i + 2), word16(p444 + 4) >> 6);
                    QCOMPARE(v210Sample(blockB, 2 * i), word16(pair + 2) >> 6);
                    QCOMPARE(v210Sample(blockB, 2 * i + 2), word16(pair + 6) >> 6);
                }
            }
        }
    }
}

void TestDeepPackedForms::lineSizeBoundsEightBitV210_data()
{
    QTest::addColumn<FrameSize>("size");
    QTest::addColumn<FrameSize>("lineSize");
    QTest::newRow("equal") << FrameSize(50, 3) << FrameSize(50, 3);
    QTest::newRow("source wider than its lines") << FrameSize(100, 3) << FrameSize(50, 3);
    QTest::newRow("source narrower") << FrameSize(20, 3) << FrameSize(50, 3);
}

void TestDeepPackedForms::lineSizeBoundsEightBitV210()
{
    // However wide the given size, no line gets more pixels than its line size holds.
    QFETCH(FrameSize, size);
    QFETCH(FrameSize, lineSize);
    // The planes hold exactly the bytes that the line size describes. In the row with 100 pixels
    // on lines of 50, reading 100 for the last line would go past the memory.
    const int planeBytes = lineSize.width() * size.height();
    GuardedPlane y = GuardedPlane::source(planeBytes, 1), cb = GuardedPlane::source(planeBytes, 1),
                 cr = GuardedPlane::source(planeBytes, 1);
    y.fillRandom(1);
    cb.fillRandom(2);
    cr.fillRandom(3);
    const int lineBytes = Media::v210LineBytes(lineSize.width());
    GuardedPlane out(lineBytes, size.height());
    out.fill(0);
    Media::convert_yuv444p_to_uyvy_10bit(size, y.data(), cb.data(), cr.data(), lineSize, out.data());
    QVERIFY(out.guardsIntact());
    const int pixels = qMin(size.width(), lineSize.width());
    for (int line = 0; line < size.height(); ++line) {
        for (int x = 0; x < pixels; ++x)
            QCOMPARE(v210Sample(out.data() + line * lineBytes + 16 * (x / 6), 2 * (x % 6) + 1),
                y.data()[line * lineSize.width() + x] << 2);
    }
}

void TestDeepPackedForms::eightBitV210Bands()
{
    // 1283 pixels end in a block of 5, and 21 lines do not divide evenly into 2, 4, 5, 6 or 8
    // bands, so bands of unequal height are covered too.
    const FrameSize size(1283, 21);
    const QByteArray planes = randomBytes(qint64(size.width()) * size.height(), 21);
    QByteArray first;
    for (int bands = 1; bands <= 8; ++bands) {
        Media::ScopedBandCount count(bands);
        // Zeroed anew for each band count. The comparison covers the whole buffer, padding
        // included, so bytes that a run does not write need the same start value.
        QByteArray out(Media::v210LineBytes(size.width()) * size.height(), 0);
        Media::convert_yuv444p_to_uyvy_10bit(
            size, u8(planes), u8(planes), u8(planes), size, reinterpret_cast<quint8 *>(out.data()));
        // The result with one band is the reference for the others. This shows that splitting
        // changes nothing, not that the values are right, which other tests check.
        if (bands == 1)
            first = out;
        QCOMPARE(out, first);
    }
}

void TestDeepPackedForms::matroxRoundTrip_data()
{
    QTest::addColumn<int>("width");
    for (int width : guardWidths() + QVector<int> {720})
        QTest::addRow("%d", width) << width;
}

void TestDeepPackedForms::matroxRoundTrip()
{
    // Packing keeps the low-bit bytes; unpacking gives back luma and each pair's chroma; a last
    // partial block is neither read nor written past the width's pixels.
    QFETCH(int, width);
    const int height = 2;
    const int count = width * height;
    const QByteArray y = randomBytes(count, 31), cb = randomBytes(count, 32), cr = randomBytes(count, 33);
    // A block of 40 bytes holds 16 pixels: 32 bytes in 8 groups of 4, one group per pair, then 8
    // bytes of low bits. A width of 17 needs two blocks, or 80 bytes.
    const int lineBytes = (width + 15) / 16 * 40;
    GuardedPlane packed(lineBytes, height);
    packed.fill(0x77);
    Media::convert_yuv444p_to_matrox_yuyv_10bit(
        FrameSize(width, height), u8(y), u8(cb), u8(cr), lineBytes, packed.data());
    QVERIFY(packed.guardsIntact());
    for (int line = 0; line < height; ++line) {
        const QByteArray l = packed.line(line);
        for (int g = 0; g < (width + 15) / 16; ++g) {
            QCOMPARE(l.mid(40 * g + 32, 8), QByteArray(8, 0x77));
            // Pixels in this block; an odd count still uses a whole group. At width 17 the second
            // block has 1 pixel, so group 0 is in use and groups 1 to 7 must keep the marker.
            const int pixels = qMin(16, width - 16 * g);
            // Bytes of pixels past the width keep what they held.
            for (int j = (pixels + 1) / 2; j < 8; ++j)
                QCOMPARE(l.mid(40 * g + 4 * j, 4), QByteArray(4, 0x77));
        }
    }
    GuardedPlane outY(width, height), outCb(width, height), outCr(width, height);
    Media::convert_yuvMatrox422_10bit_to_yuv444p(
        FrameSize(width, height), packed.data(), lineBytes, outY.data(), outCb.data(), outCr.data());
    QVERIFY(outY.guardsIntact() && outCb.guardsIntact() && outCr.guardsIntact());
    QCOMPARE(outY.content(), y);
    QByteArray expectedCb = cb, expectedCr = cr;
    for (int i = 0; i < count; ++i) {
        // Goes back to the even pixel of the pair, by position in the line: at width 5, i = 8 is x
        // = 3 and takes its chroma from i = 7.
        const int even = i - (i % width) % 2;
        expectedCb[i] = cb[even];
        expectedCr[i] = cr[even];
    }
    QCOMPARE(outCb.content(), expectedCb);
    QCOMPARE(outCr.content(), expectedCr);
}

void TestDeepPackedForms::yuv422p10ToYuv444p10_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("swap");
    for (int width : {1, 2, 3, 4, 7, 16, 33})
        for (int height : {1, 2, 3, 5})
            for (bool swap : {false, true})
                QTest::addRow("%dx%d%s", width, height, swap ? " swap" : "") << width << height << swap;
}

void TestDeepPackedForms::yuv422p10ToYuv444p10()
{
    // Full chroma lines of 2 × width bytes (an odd width does not skew them), the odd last pixel
    // repeating the last sample; with swap an odd height's last line reads its own line.
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, swap);
    // Rounded down, so width 1 has no chroma sample at all. The planes below still get 2 bytes per
    // line, and the expected output is the neutral value 512.
    const int chroma = width / 2;
    // The three strides have different padding, so a kernel that steps one plane by the stride of
    // another reads wrong samples. The random words use all 16 bits, and the test expects them
    // unchanged, not cut to 10 bits.
    GuardedPlane y = GuardedPlane::source(2 * width, height, 2 * width + 6);
    GuardedPlane cb = GuardedPlane::source(qMax(2, 2 * chroma), height, 2 * chroma + 4);
    GuardedPlane cr = GuardedPlane::source(qMax(2, 2 * chroma), height, 2 * chroma + 2);
    y.fillRandom(1);
    cb.fillRandom(2);
    cr.fillRandom(3);
    GuardedPlane outY(2 * width, height), outCb(2 * width, height), outCr(2 * width, height);
    Media::convert_yuv422p10_to_yuv444p10(FrameSize(width, height), y.data(), cb.data(), cr.data(), int(y.stride()),
        int(cb.stride()), int(cr.stride()), outY.data(), outCb.data(), outCr.data(), swap);
    QVERIFY(outY.guardsIntact() && outCb.guardsIntact() && outCr.guardsIntact());
    for (int line = 0; line < height; ++line) {
        const int from = swap && (line ^ 1) < height ? line ^ 1 : line;
        QCOMPARE(outY.line(line), y.line(from));
        for (int x = 0; x < width; ++x) {
            // For width 1 this is -1, but the index is then not used, as both expressions below
            // choose 512 first.
            const int k = qMin(x / 2, chroma - 1);
            const int expectedCb = chroma == 0 ? 512 : word16(cb.data() + from * cb.stride() + 2 * k);
            const int expectedCr = chroma == 0 ? 512 : word16(cr.data() + from * cr.stride() + 2 * k);
            QCOMPARE(word16(outCb.data() + line * 2 * width + 2 * x), expectedCb);
            QCOMPARE(word16(outCr.data() + line * 2 * width + 2 * x), expectedCr);
        }
    }
}

void TestDeepPackedForms::floatToTwelveBit()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Four floats per pixel, of which the first does not count: the 9 appears nowhere in the
    // result. In the second pixel 1 becomes 60160, while 2 and -1 are held at 61428 and 4096. The
    // third pixel shows that NaN has to end at the lower bound too.
    const float pixels[] = {9.f, 0.f, 0.5f, 0.f, 9.f, 1.f, 2.f, -1.f, 9.f, nan, nan, nan};
    QByteArray out(18, 0);
    // Three pixels of four 4-byte floats: 3 × 16 = 48.
    const int bytesPerLine = 48;
    Media::convert_yuv4444_fl32_to_yuv444_12bit(FrameSize(3, 1), FrameSize(3, 1),
        reinterpret_cast<const quint8 *>(pixels), bytesPerLine, reinterpret_cast<quint8 *>(out.data()));
    QCOMPARE(out.toHex(' '), words({4096, 32640, 4096, 60160, 61428, 4096, 4096, 4096, 4096}).toHex(' '));
    // Different widths: nothing written.
    QByteArray untouched(18, 0x33);
    Media::convert_yuv4444_fl32_to_yuv444_12bit(FrameSize(3, 1), FrameSize(2, 1),
        reinterpret_cast<const quint8 *>(pixels), bytesPerLine, reinterpret_cast<quint8 *>(untouched.data()));
    QCOMPARE(untouched, QByteArray(18, 0x33));
}

void TestDeepPackedForms::twelveBitRgbAnchors()
{
    auto convert = [](QVector<int> yuv, FrameFormat::PixelPacking packing) {
        const QByteArray source = words(yuv);
        // The fill value is neither black nor white, so a pixel that was not written can be told
        // from a converted one.
        QByteArray out(6, 0x44);
        const int bytesPerLine = 6;
        Media::convert_yuv444_12bit_to_rgb(FrameSize(1, 1), FrameSize(1, 1), u8(source), bytesPerLine,
            reinterpret_cast<quint8 *>(out.data()), packing);
        return out;
    };
    const auto rgb10 = FrameFormat::PackingUnnamed37;
    const auto rgb12 = FrameFormat::PackingUnnamed38;
    // 10-bit white: (1195·940 − 76480) >> 10 = 1046820 >> 10 = 1022, so nominal white stays one
    // step below the maximum of 1023.
    QCOMPARE(convert({940 << 6, 512 << 6, 512 << 6}, rgb10), words({1022 << 6, 1022 << 6, 1022 << 6}));
    // Black gives exactly zero, because the offset is the luma factor times the black level:
    // 1195·64 = 76480. In 12 bits it is 1196·256 = 306176.
    QCOMPARE(convert({64 << 6, 512 << 6, 512 << 6}, rgb10), words({0, 0, 0}));
    // 12-bit white: (1196·3760 − 306176) >> 10 = 4092.
    QCOMPARE(convert({3760 << 4, 2048 << 4, 2048 << 4}, rgb12), words({4092 << 4, 4092 << 4, 4092 << 4}));
    QCOMPARE(convert({256 << 4, 2048 << 4, 2048 << 4}, rgb12), words({0, 0, 0}));
    // Other packings write nothing.
    QCOMPARE(convert({940 << 6, 512 << 6, 512 << 6}, FrameFormat::PackingUYVY10), QByteArray(6, 0x44));
}

void TestDeepPackedForms::twelveBitRgbAgainstFormula_data()
{
    QTest::addColumn<int>("packing");
    QTest::addColumn<int>("padding");
    // 37 selects the 10-bit constants below and 38 the 12-bit ones; the same number is cast to the
    // packing that the kernel gets.
    for (int packing : {37, 38})
        for (int padding : {0, 10})
            QTest::addRow("%d pad %d", packing, padding) << packing << padding;
}

void TestDeepPackedForms::twelveBitRgbAgainstFormula()
{
    // Any bands give the formula's values, and destination lines follow each other at 6 × width
    // bytes even when source lines are padded.
    QFETCH(int, packing);
    QFETCH(int, padding);
    const bool ten = packing == 37;
    const int width = 731;
    const int height = 13;
    const int bytesPerLine = 6 * width + padding;
    GuardedPlane source = GuardedPlane::source(6 * width, height, bytesPerLine);
    source.fillRandom(41);
    // Collected in picture order without any padding, so it also states where each destination
    // line has to start.
    QByteArray expected;
    for (int line = 0; line < height; ++line) {
        for (int x = 0; x < width; ++x) {
            const quint8 *p = source.data() + line * bytesPerLine + 6 * x;
            // Samples sit at the top of their words, and the random low bits below them must be
            // dropped, not rounded in.
            const int shift = ten ? 6 : 4;
            const int y = word16(p) >> shift;
            const int u = (word16(p + 2) >> shift) - (ten ? 512 : 2048);
            const int v = (word16(p + 4) >> shift) - (ten ? 512 : 2048);
            const int high = ten ? 1023 : 4095;
            // Luma below the black level makes this negative: a 10-bit y of 0 with neutral chroma
            // gives -76480, or -75 after the floor division, which the bound turns into 0.
            const int base = (ten ? 1195 : 1196) * y - (ten ? 76480 : 306176);
            const int r = floorDiv(base + (ten ? 1724 : 1725) * v, 1024);
            const int g = floorDiv(base - 192 * u - 668 * v, 1024);
            const int b = floorDiv(base + (ten ? 2199 : 2201) * u, 1024);
            // Bounding comes before the shift, so the largest results, 1023 << 6 = 65472 and 4095
            // << 4 = 65520, still fit in a word.
            expected += words({qBound(0, r, high) << shift, qBound(0, g, high) << shift, qBound(0, b, high) << shift});
        }
    }
    // 13 lines do not divide evenly into any count from 2 to 8, so each of those runs has bands of
    // unequal height.
    for (int bands = 1; bands <= 8; ++bands) {
        Media::ScopedBandCount count(bands);
        GuardedPlane out(qint64(6) * width * height, 1);
        const int bpl = bytesPerLine;
        const auto p = FrameFormat::PixelPacking(packing);
        // The second size is two lines taller than the source; the smaller height must bound the
        // work, since out ends after `height` lines and a guard follows.
        Media::convert_yuv444_12bit_to_rgb(
            FrameSize(width, height), FrameSize(width, height + 2), source.data(), bpl, out.data(), p);
        QVERIFY(out.guardsIntact());
        QCOMPARE(out.content(), expected);
    }
}

QTEST_APPLESS_MAIN(TestDeepPackedForms)
#include "tst_deeppackedforms.moc"
