// The decoders' picture output: libavcodec frames written into frame descriptors' planes, and
// nowhere else.
#include "media/codeckit/FrameWriter.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QtTest>

#include <cstring>
#include <vector>

using namespace Media::CodecKit;

namespace {

// Feeds FrameWriter small synthetic pictures and checks both the bytes that land in a descriptor's
// planes and the bytes that must stay as they were. Sources come from flatFrame or gradientFrame;
// destinations are Descriptor objects whose memory is filled with a guard value beforehand, so a
// scan after the write finds a stray byte. Flat pictures make plane order, range and padding
// readable from single samples, while gradients serve to compare whole outputs, between writes of
// one writer or with libswscale itself. Some tests keep one writer over several writes, because
// what it carries from picture to picture is part of what they check.
constexpr uint8_t Guard = 0xEE;
constexpr int GuardBytes = 64;

// A picture of one value per plane.
AVFrame *flatFrame(AVPixelFormat format, int width, int height, std::vector<int> values, bool interlaced = false,
    AVColorRange range = AVCOL_RANGE_MPEG)
{
    AVFrame *frame = av_frame_alloc();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->color_range = range;
    frame->interlaced_frame = interlaced;
    // On failure the frame comes back without planes. The caller owns the frame in both cases and
    // frees it, here through FramePtr.
    if (av_frame_get_buffer(frame, 0) < 0)
        return frame;
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    // Stops at the first missing plane, so a packed format fills plane 0 alone. The values list
    // needs an entry for each plane the format has, up to three.
    for (int plane = 0; plane < 3 && frame->data[plane]; ++plane) {
        // The shift rounds up: 7 lines of 4:2:0 luma have 4 chroma lines, not 3. For 4:2:2 the
        // shift is 0 and chroma has as many lines as luma.
        const int lines = plane == 0 ? height : AV_CEIL_RSHIFT(height, descriptor->log2_chroma_h);
        for (int y = 0; y < lines; ++y) {
            uint8_t *line = frame->data[plane] + y * frame->linesize[plane];
            // Deeper samples take two bytes each, and linesize counts bytes, hence half as many
            // samples as bytes. Both branches fill the whole linesize, so the alignment padding
            // behind the picture holds the plane's value too.
            if (descriptor->comp[0].depth > 8) {
                for (int x = 0; x < frame->linesize[plane] / 2; ++x)
                    reinterpret_cast<uint16_t *>(line)[x] = uint16_t(values[size_t(plane)]);
            } else {
                std::memset(line, values[size_t(plane)], size_t(frame->linesize[plane]));
            }
        }
    }
    return frame;
}

// A descriptor over planes of its own, each with guard bytes behind it and every line padded.
struct Descriptor
{
    // The line sizes are bytes, not pixels, and each plane needs an entry in both lists. With the
    // default padding a 32-byte line gets a stride of 48, and 8 such lines take 48 * 8 + 64 = 448
    // bytes.
    Descriptor(
        const char *fourcc, int width, int height, std::vector<int> lineBytes, std::vector<int> lines, int padding = 16)
    {
        frame.width = uint32_t(width);
        frame.height = uint32_t(height);
        // The cast turns the pointer back into an array of five characters, so the string must
        // have four characters and its terminating zero.
        frame.fourcc = makeFourcc(*reinterpret_cast<const char(*)[5]>(fourcc));
        for (size_t plane = 0; plane < lineBytes.size(); ++plane) {
            strides.push_back(lineBytes[plane] + padding);
            rows.push_back(lines[plane]);
            memory.emplace_back(size_t(strides.back()) * size_t(lines[plane]) + GuardBytes, Guard);
            // The pointer stays valid while the outer vector grows, since moving an inner vector
            // keeps its heap buffer. Resizing an inner vector later could leave the pointer
            // dangling.
            frame.planes[plane] = memory.back().data();
            frame.strides[plane] = strides.back();
            usedBytes.push_back(lineBytes[plane]);
        }
    }
    // No byte outside the lines' used bytes was written.
    bool untouchedOutside() const
    {
        for (size_t plane = 0; plane < memory.size(); ++plane) {
            for (size_t i = 0; i < memory[plane].size(); ++i) {
                const size_t line = i / size_t(strides[plane]);
                const bool used = int(line) < rows[plane] && int(i % size_t(strides[plane])) < usedBytes[plane];
                if (!used && memory[plane][i] != Guard) {
                    qWarning("plane %d byte %d (line %d, offset %d) written", int(plane), int(i), int(line),
                        int(i % size_t(strides[plane])));
                    return false;
                }
            }
        }
        return true;
    }
    // Stricter than untouchedOutside: the picture area must hold the guard value as well. Refused
    // writes are checked with it, and its negation shows that a write did something.
    bool untouched() const
    {
        for (const auto &plane : memory) {
            for (uint8_t byte : plane) {
                if (byte != Guard)
                    return false;
            }
        }
        return true;
    }
    // x is a byte offset within the line, not a pixel, which matters for packed and 16-bit
    // layouts. With stride 48, at(0, 31, 7) reads byte 7 * 48 + 31 = 367.
    uint8_t at(int plane, int x, int y) const { return memory[size_t(plane)][size_t(y * strides[size_t(plane)] + x)]; }

    frame_tt frame;
    // Owns the bytes that frame.planes points into, so a copied Descriptor would still write to
    // the planes of the one it was copied from.
    std::vector<std::vector<uint8_t>> memory;
    // Distances between line starts as allocated. A test may change frame.strides to provoke a
    // refusal; these keep describing the real buffer for the checks.
    std::vector<int> strides;
    std::vector<int> rows;
    std::vector<int> usedBytes;
};

struct FrameDeleter
{
    // av_frame_free wants the address of the pointer so that it can null it; here that is the
    // local parameter. The frame's buffers are unreferenced along with it.
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// An 8-bit picture whose samples change along and across the lines, so that any resampling or
// misplaced band of lines shows.
AVFrame *gradientFrame(AVPixelFormat format, int width, int height, bool interlaced = false)
{
    // flatFrame does the allocation and sets the fields; the zeros are overwritten below. If its
    // buffer allocation failed there are no planes, and the loop does nothing.
    AVFrame *frame = flatFrame(format, width, height, {0, 0, 0}, interlaced);
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    for (int plane = 0; plane < 3 && frame->data[plane]; ++plane) {
        const int lines = plane == 0 ? height : AV_CEIL_RSHIFT(height, descriptor->log2_chroma_h);
        for (int y = 0; y < lines; ++y) {
            for (int x = 0; x < frame->linesize[plane]; ++x)
                frame->data[plane][y * frame->linesize[plane] + x] = uint8_t(x * 3 + y * 7 + plane * 40);
        }
    }
    return frame;
}

// What the writer put into the descriptor's planes.
QByteArray written(const Descriptor &destination)
{
    // Takes the padding and guard bytes too. Two results can therefore be compared as a whole only
    // when their descriptors have the same layout; the guard bytes are then equal unless one was
    // overwritten.
    QByteArray bytes;
    for (const auto &plane : destination.memory)
        bytes.append(reinterpret_cast<const char *>(plane.data()), int(plane.size()));
    return bytes;
}

} // namespace

// Lets a std::vector<int> be a test data column, which addColumn and QFETCH handle through Qt's
// meta-type system.
Q_DECLARE_METATYPE(std::vector<int>)

class TestFrameWriter : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the slots in the order of declaration, and one that has a _data twin once for
    // each row the twin adds.
    void planesInTheDescriptorsOrder();
    void shortPicturePadsItsLastLine();
    void otherSizeIsScaled();
    void sampleRanges_data();
    void sampleRanges();
    void packedAndDeepFormats_data();
    void packedAndDeepFormats();
    void refusedDescriptors_data();
    void refusedDescriptors();
    void interlacedChromaByField();
    void runsGiveTheSamePictures_data();
    void runsGiveTheSamePictures();
    void oneProcessorRun();
    void packedFourTwoTwoAsSwscale_data();
    void packedFourTwoTwoAsSwscale();
};

void TestFrameWriter::planesInTheDescriptorsOrder()
{
    // "YV16" holds Y, Cr, Cb; "I422" is asked for in the same order (the picture's third plane
    // second) by the descriptors of this kit.
    FramePtr picture(flatFrame(AV_PIX_FMT_YUV422P, 32, 8, {50, 100, 200}));
    for (const char *fourcc : {"YV16", "I422"}) {
        Descriptor destination(fourcc, 32, 8, {32, 16, 16}, {8, 8, 8});
        FrameWriter writer;
        QCOMPARE(writer.write(picture.get(), destination.frame), int(WriteOk));
        // The last sample of the last line, so a copy that stops early shows. Cr is 200 in the
        // picture's third plane and must arrive in the descriptor's second; Cb, 100, goes to the
        // third.
        QCOMPARE(int(destination.at(0, 31, 7)), 50);
        QCOMPARE(int(destination.at(1, 15, 7)), 200);
        QCOMPARE(int(destination.at(2, 0, 0)), 100);
        QVERIFY(destination.untouchedOutside());
    }
}

void TestFrameWriter::shortPicturePadsItsLastLine()
{
    // 1080 lines into a descriptor of 1088: the picture at the top, its last line below.
    FramePtr picture(flatFrame(AV_PIX_FMT_YUV420P, 16, 6, {10, 20, 30}));
    for (int x = 0; x < 16; ++x)
        picture->data[0][5 * picture->linesize[0] + x] = 99;
    Descriptor destination("YV16", 16, 8, {16, 8, 8}, {8, 8, 8});
    FrameWriter writer;
    QCOMPARE(writer.write(picture.get(), destination.frame), int(WriteOk));
    QCOMPARE(int(destination.at(0, 3, 0)), 10);
    QCOMPARE(int(destination.at(0, 3, 5)), 99);
    QCOMPARE(int(destination.at(0, 3, 6)), 99);
    QCOMPARE(int(destination.at(0, 3, 7)), 99);
    // The three chroma lines of the 4:2:0 picture have to cover eight lines here, by conversion to
    // 4:2:2 and by padding. Chroma is flat, so the value is exact whatever the interpolation does.
    QCOMPARE(int(destination.at(1, 0, 7)), 30);
    QCOMPARE(int(destination.at(2, 7, 7)), 20);
    QVERIFY(destination.untouchedOutside());
}

void TestFrameWriter::otherSizeIsScaled()
{
    FramePtr picture(flatFrame(AV_PIX_FMT_YUV420P, 64, 48, {80, 90, 160}));
    // Smaller both ways, larger both ways, and the same width with a third of the lines. A flat
    // picture keeps its values through any scaling, so exact comparison is possible.
    for (const auto &size : {std::make_pair(16, 8), std::make_pair(128, 96), std::make_pair(64, 16)}) {
        const int width = size.first;
        const int height = size.second;
        Descriptor destination("YV16", width, height, {width, width / 2, width / 2}, {height, height, height});
        FrameWriter writer;
        QCOMPARE(writer.write(picture.get(), destination.frame), int(WriteOk));
        QCOMPARE(int(destination.at(0, width - 1, height - 1)), 80);
        QCOMPARE(int(destination.at(1, 0, 0)), 160);
        QCOMPARE(int(destination.at(2, width / 2 - 1, height / 2)), 90);
        QVERIFY(destination.untouchedOutside());
    }
}

void TestFrameWriter::sampleRanges_data()
{
    // A luma of 255 tells the cases apart. Full range brought to legal range gives 16 + 255 * 219
    // / 255 = 235. A picture already marked legal is not converted again and keeps 255, although
    // that lies above 235. The YUVJ rows leave the range unspecified, so there the pixel format
    // alone says that the samples are full range.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("luma");
    QTest::newRow("full-range twin, kept")
        << int(AV_PIX_FMT_YUVJ422P) << int(AVCOL_RANGE_UNSPECIFIED) << int(FrameWriter::KeepRange) << 255;
    QTest::newRow("full-range twin, to legal")
        << int(AV_PIX_FMT_YUVJ422P) << int(AVCOL_RANGE_UNSPECIFIED) << int(FrameWriter::LegalRange) << 235;
    QTest::newRow("marked full, to legal")
        << int(AV_PIX_FMT_YUV422P) << int(AVCOL_RANGE_JPEG) << int(FrameWriter::LegalRange) << 235;
    QTest::newRow("legal, to legal") << int(AV_PIX_FMT_YUV422P) << int(AVCOL_RANGE_MPEG) << int(FrameWriter::LegalRange)
                                     << 255;
}

void TestFrameWriter::sampleRanges()
{
    QFETCH(int, format);
    QFETCH(int, range);
    QFETCH(int, mode);
    QFETCH(int, luma);
    FramePtr picture(flatFrame(AVPixelFormat(format), 32, 8, {255, 128, 128}, false, AVColorRange(range)));
    // A packed destination, for which libswscale has shortcuts that know no ranges.
    Descriptor destination("YUYV", 32, 8, {64}, {8});
    FrameWriter writer;
    QCOMPARE(writer.write(picture.get(), destination.frame, FrameWriter::RangeMode(mode)), int(WriteOk));
    // Byte 0 of a YUYV line is the first luma sample, and the 64 used bytes are 32 pixels of two
    // bytes each.
    QCOMPARE(int(destination.at(0, 0, 0)), luma);
    QVERIFY(destination.untouchedOutside());
}

void TestFrameWriter::packedAndDeepFormats_data()
{
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<std::vector<int>>("lineBytes");
    QTest::addColumn<std::vector<int>>("lines");
    // 32 pixels need six blocks of 16 bytes, 96 bytes in all; 128 is that rounded up to a multiple
    // of 128. The writer may thus fill the rest of the line without failing untouchedOutside.
    QTest::newRow("v210, 6 pixels to a block") << QByteArray("v210") << std::vector<int> {128} << std::vector<int> {8};
    QTest::newRow("UYVY") << QByteArray("UYVY") << std::vector<int> {64} << std::vector<int> {8};
    // 64 bytes for 32 pixels in each of three planes: two bytes to a sample and chroma at full
    // width, so the 4:2:2 source has to be widened.
    QTest::newRow("W412") << QByteArray("W412") << std::vector<int> {64, 64, 64} << std::vector<int> {8, 8, 8};
    QTest::newRow("R36P") << QByteArray("R36P") << std::vector<int> {64, 64, 64} << std::vector<int> {8, 8, 8};
    QTest::newRow("I420") << QByteArray("I420") << std::vector<int> {32, 16, 16} << std::vector<int> {8, 4, 4};
}

void TestFrameWriter::packedAndDeepFormats()
{
    QFETCH(QByteArray, fourcc);
    QFETCH(std::vector<int>, lineBytes);
    QFETCH(std::vector<int>, lines);
    FramePtr picture(flatFrame(AV_PIX_FMT_YUV422P10LE, 32, 8, {512, 300, 700}));
    Descriptor destination(fourcc.constData(), 32, 8, lineBytes, lines);
    FrameWriter writer;
    QVERIFY(FrameWriter::supports(destination.frame.fourcc));
    QCOMPARE(writer.write(picture.get(), destination.frame), int(WriteOk));
    QVERIFY(destination.untouchedOutside());
    // Sample values are not compared here. The row proves that the format is supported, that the
    // write succeeds, and that it changes something within the lines and nothing beyond them.
    QVERIFY(!destination.untouched());
}

void TestFrameWriter::refusedDescriptors_data()
{
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::addColumn<bool>("nullPlane");
    QTest::newRow("unknown FourCC") << QByteArray("NV12") << 32 << 8 << 32 << false;
    QTest::newRow("no width") << QByteArray("YV16") << 0 << 8 << 32 << false;
    // The buffers have 8 lines, so a writer that trusted this height would run far past them. The
    // refusal has to come before the first byte is written.
    QTest::newRow("too tall") << QByteArray("YV16") << 32 << 20000 << 32 << false;
    QTest::newRow("short luma stride") << QByteArray("YV16") << 32 << 8 << 31 << false;
    QTest::newRow("missing plane") << QByteArray("YV16") << 32 << 8 << 32 << true;
    // The stride is ample, as 31 pixels still fit in six blocks or 96 bytes, which leaves the odd
    // width as the reason to refuse.
    QTest::newRow("odd v210 width") << QByteArray("v210") << 31 << 8 << 128 << false;
    // 64 pixels take eleven blocks, 11 * 16 = 176 bytes, six more than the stride offers.
    QTest::newRow("short v210 stride") << QByteArray("v210") << 64 << 8 << 170 << false;
}

void TestFrameWriter::refusedDescriptors()
{
    QFETCH(QByteArray, fourcc);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    QFETCH(bool, nullPlane);
    FramePtr picture(flatFrame(AV_PIX_FMT_YUV420P, 32, 8, {1, 2, 3}));
    // The memory is laid out for one valid 32x8 picture whatever the row says; the lines below
    // alter only what the writer is told. The source picture is valid in each row, so the refusal
    // is the descriptor's doing.
    Descriptor destination(fourcc.constData(), 32, 8, {64, 32, 32}, {8, 8, 8});
    destination.frame.width = uint32_t(width);
    destination.frame.height = uint32_t(height);
    destination.frame.strides[0] = stride;
    if (nullPlane)
        destination.frame.planes[2] = nullptr;
    FrameWriter writer;
    QCOMPARE(writer.write(picture.get(), destination.frame), int(WriteBadDescriptor));
    QVERIFY(destination.untouched());
}

void TestFrameWriter::interlacedChromaByField()
{
    // Chroma lines that alternate between the fields stay in their field when 4:2:0 becomes
    // 4:2:2; read as one frame, they would be blended.
    FramePtr picture(flatFrame(AV_PIX_FMT_YUV420P, 16, 16, {128, 128, 128}, true));
    // Even chroma lines, the top field, hold 50 and odd ones 200. Taken by field, each field's
    // four lines become eight of its own, and the output alternates in the same way over 16 lines.
    for (int y = 0; y < 8; ++y)
        std::memset(picture->data[1] + y * picture->linesize[1], y % 2 ? 200 : 50, 8);
    Descriptor destination("YV16", 16, 16, {16, 8, 8}, {16, 16, 16});
    FrameWriter writer;
    QCOMPARE(writer.write(picture.get(), destination.frame), int(WriteOk));
    // Cb is the descriptor's third plane; lines 4 to 11 are away from the edges.
    for (int y = 4; y < 12; ++y)
        QCOMPARE(int(destination.at(2, 3, y)), y % 2 ? 200 : 50);
    picture->interlaced_frame = 0;
    QCOMPARE(writer.write(picture.get(), destination.frame), int(WriteOk));
    QVERIFY(destination.at(2, 3, 6) != 50);
}

void TestFrameWriter::runsGiveTheSamePictures_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<std::vector<int>>("lineBytes");
    QTest::addColumn<std::vector<int>>("lines");
    QTest::newRow("4:2:0 into YV16") << int(AV_PIX_FMT_YUV420P) << false << QByteArray("YV16") << 320 << 240
                                     << std::vector<int> {320, 160, 160} << std::vector<int> {240, 240, 240};
    QTest::newRow("4:2:2 into YUYV") << int(AV_PIX_FMT_YUV422P) << false << QByteArray("YUYV") << 320 << 240
                                     << std::vector<int> {640} << std::vector<int> {240};
    QTest::newRow("scaled") << int(AV_PIX_FMT_YUV420P) << false << QByteArray("YV16") << 160 << 96
                            << std::vector<int> {160, 80, 80} << std::vector<int> {96, 96, 96};
    QTest::newRow("interlaced, by field") << int(AV_PIX_FMT_YUV420P) << true << QByteArray("YV16") << 320 << 240
                                          << std::vector<int> {320, 160, 160} << std::vector<int> {240, 240, 240};
}

void TestFrameWriter::runsGiveTheSamePictures()
{
    QFETCH(int, format);
    QFETCH(bool, interlaced);
    QFETCH(QByteArray, fourcc);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(std::vector<int>, lineBytes);
    QFETCH(std::vector<int>, lines);
    // A run's first picture is scaled on the calling thread, the next ones on slice threads too,
    // by scalers kept apart; a picture of another kind between them changes both.
    FramePtr picture(gradientFrame(AVPixelFormat(format), 320, 240, interlaced));
    FramePtr other(gradientFrame(AV_PIX_FMT_YUV444P, 64, 48));
    FrameWriter writer;
    QList<QByteArray> pictures;
    // QCOMPARE and QVERIFY leave only this lambda when they fail, not the test. A failed write
    // then adds no picture, which the size check further down notices before the list is indexed.
    const auto write = [&](const AVFrame *source) {
        Descriptor destination(fourcc.constData(), width, height, lineBytes, lines);
        QCOMPARE(writer.write(source, destination.frame), int(WriteOk));
        QVERIFY(destination.untouchedOutside());
        pictures << written(destination);
    };
    write(picture.get());
    write(picture.get());
    write(picture.get());
    // Splits the sequence: pictures 0 to 2 belong to the run before it, and picture 3 is the first
    // of the new one.
    writer.startRun();
    write(picture.get());
    write(picture.get());
    write(other.get());
    write(picture.get());
    write(picture.get());
    QCOMPARE(pictures.size(), 8);
    // Picture 5 is left out because it comes from the other source. Pictures 6 and 7 follow it and
    // must match again, so nothing of the 64x48 4:4:4 setup may linger.
    for (int i : {1, 2, 3, 4, 6, 7})
        QVERIFY2(pictures.at(i) == pictures.at(0), qPrintable(QStringLiteral("picture %1").arg(i)));
    // Had picture 5 equalled the rest, the writer would have repeated old output or the comparison
    // would be blind to differences.
    QVERIFY(pictures.at(5) != pictures.at(0));
}

// On a machine of one CPU the threaded scaler is a single one; what it sets up is freed with it
// (the leak checker watches).
void TestFrameWriter::oneProcessorRun()
{
    av_cpu_force_count(1);
    // The forced count holds for the whole process, and a failing QCOMPARE returns early; the
    // guard undoes it either way. A count below 1 turns the forcing off.
    const auto restore = qScopeGuard([] { av_cpu_force_count(0); });
    FramePtr picture(gradientFrame(AV_PIX_FMT_YUV420P, 320, 240));
    QList<QByteArray> pictures;
    {
        // The inner block ends the writer while the count is still forced to one, so setup and
        // release both happen under that condition. Three pictures are written because the first
        // and the later ones of a run take different paths.
        FrameWriter writer;
        for (int i = 0; i < 3; ++i) {
            Descriptor destination("YV16", 160, 96, {160, 80, 80}, {96, 96, 96});
            QCOMPARE(writer.write(picture.get(), destination.frame), int(WriteOk));
            pictures << written(destination);
        }
    }
    QCOMPARE(pictures.at(1), pictures.at(0));
    QCOMPARE(pictures.at(2), pictures.at(0));
}

void TestFrameWriter::packedFourTwoTwoAsSwscale_data()
{
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("range");
    QTest::newRow("YUYV, 1080 lines") << QByteArray("YUYV") << 1920 << 1080 << int(AVCOL_RANGE_MPEG);
    QTest::newRow("UYVY, 1080 lines") << QByteArray("UYVY") << 1920 << 1080 << int(AVCOL_RANGE_MPEG);
    // Widths that leave pairs beyond the last block of 16 samples, and an odd one.
    QTest::newRow("YUYV, 38 wide") << QByteArray("YUYV") << 38 << 7 << int(AVCOL_RANGE_MPEG);
    QTest::newRow("UYVY, 38 wide") << QByteArray("UYVY") << 38 << 7 << int(AVCOL_RANGE_MPEG);
    QTest::newRow("YUYV, 37 wide") << QByteArray("YUYV") << 37 << 5 << int(AVCOL_RANGE_MPEG);
    QTest::newRow("YUYV, full range kept") << QByteArray("YUYV") << 64 << 32 << int(AVCOL_RANGE_JPEG);
}

// Planar 4:2:2 into packed 4:2:2 of the same size gives the bytes libswscale gives.
void TestFrameWriter::packedFourTwoTwoAsSwscale()
{
    QFETCH(QByteArray, fourcc);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, range);
    FramePtr picture(gradientFrame(AV_PIX_FMT_YUV422P, width, height));
    // The writer sees this range, with its default range mode, while sws_scale below is given only
    // planes and line sizes. The full-range row therefore passes only if the writer leaves the
    // samples unconverted.
    picture->color_range = AVColorRange(range);
    // An odd last sample still occupies a whole pair of four bytes: 37 pixels give 74 + 2 = 76
    // bytes, 38 give 76 without the addition.
    const int lineBytes = 2 * width + (width % 2) * 2;
    Descriptor destination(fourcc.constData(), width, height, {lineBytes}, {height});
    FrameWriter writer;
    QCOMPARE(writer.write(picture.get(), destination.frame), int(WriteOk));
    QVERIFY(destination.untouchedOutside());

    const AVPixelFormat format = fourcc == "UYVY" ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_YUYV422;
    SwsContext *scaler = sws_getContext(
        width, height, AV_PIX_FMT_YUV422P, width, height, format, SWS_BICUBIC, nullptr, nullptr, nullptr);
    QVERIFY(scaler);
    FramePtr expected(flatFrame(format, width, height, {0, 0, 0}));
    // sws_scale returns the number of lines it put out, so a full picture gives the height.
    QCOMPARE(
        sws_scale(scaler, picture->data, picture->linesize, 0, height, expected->data, expected->linesize), height);
    sws_freeContext(scaler);
    for (int y = 0; y < height; ++y) {
        // Line by line, because the two buffers have different strides and padding. At width 37
        // the comparison covers 74 bytes, so the last two of the final pair may be written but are
        // not compared.
        const QByteArray ours(
            reinterpret_cast<const char *>(destination.memory[0].data()) + y * destination.strides[0], 2 * width);
        const QByteArray theirs(
            reinterpret_cast<const char *>(expected->data[0]) + y * expected->linesize[0], 2 * width);
        QVERIFY2(ours == theirs, qPrintable(QStringLiteral("line %1").arg(y)));
    }
}

// No test needs a window system, so a QCoreApplication is enough. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestFrameWriter)
#include "tst_framewriter.moc"
