// The kit's DV functions on frames made by ffmpeg: the DIF header reader, the information record
// and decoding into the caller's planes.
#include "media/codeckit/DifHeader.h"
#include "media/codeckit/DvKit.h"
#include "media/codeckit/FrameLayout.h"

#include "MediaTools.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Media::CodecKit;

namespace {

const QString ffmpeg = QStringLiteral(ZUREDI_FFMPEG);

// One frame to encode. The name is both the file's stem and the key in m_frames, so the rows in
// information_data must spell it the same way.
struct Variant
{
    const char *name;
    const char *size;
    // Kept as text because it goes into ffmpeg's filter argument, which takes fractions:
    // 30000/1001 is about 29.97 frames a second.
    const char *rate;
    const char *pixelFormat;
};

// The encoder picks the DV flavour from size, rate and pixel format together. The two 25 Mbit PAL
// entries differ in the pixel format alone, yet information_data expects format code 1 for yuv420p
// and 2 for yuv411p.
const Variant Variants[] = {
    {"dv25-ntsc", "720x480", "30000/1001", "yuv411p"},
    {"dv25-pal", "720x576", "25", "yuv420p"},
    {"dvcpro25-pal", "720x576", "25", "yuv411p"},
    {"dv50-pal", "720x576", "25", "yuv422p"},
    {"dvcprohd-720p", "960x720", "60000/1001", "yuv422p"},
    {"dvcprohd-1080i", "1280x1080", "30000/1001", "yuv422p"},
    {"dvcprohd-1080i50", "1440x1080", "25", "yuv422p"},
};

} // namespace

class TestDvKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void information_data();
    void information();
    void truncatedHeader();
    void notADvFrame();
    void decodesIntoTheGivenPlanesOnly();
    void damagedFrame();
    void argumentsThatDescribeNoPicture();

private:
    // An unknown name gives an empty array, not an error, so a misspelt key shows up as a failing
    // call in the test that uses it.
    QByteArray frame(const QString &name) const { return m_frames.value(name); }

    QTemporaryDir m_dir;
    QHash<QString, QByteArray> m_frames;
};

// Encodes the variants one after the other and keeps their bytes. The checks stand directly in
// this function, so the first failure ends the setup and the tests are skipped.
void TestDvKit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const Variant &variant : Variants) {
        const QString path = m_dir.filePath(QString::fromLatin1(variant.name) + ".dv");
        QVERIFY(TestMedia::runTool(ffmpeg,
            {"-v", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("testsrc2=size=%1:rate=%2").arg(variant.size, variant.rate), "-frames:v", "1",
                "-pix_fmt", variant.pixelFormat, "-c:v", "dvvideo", "-f", "dv", path}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_frames.insert(QString::fromLatin1(variant.name), file.readAll());
    }
}

// The hex digits of the rate code spell the rounded frame rate: 30000/1001 gives 0x30, 25 gives
// 0x25 and 60000/1001 gives 0x60. The aspect is that of the displayed picture and not the ratio of
// the stored pixels, so 720x480 is listed as 4:3 although its pixel counts are 3:2.
void TestDvKit::information_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("format");
    QTest::addColumn<uint>("rate");
    QTest::addColumn<uint>("progressive");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("aspect");

    QTest::newRow("DV25 NTSC") << "dv25-ntsc" << 2u << 0x30u << 0u << QSize(720, 480) << QSize(4, 3);
    QTest::newRow("DV25 PAL, consumer") << "dv25-pal" << 1u << 0x25u << 0u << QSize(720, 576) << QSize(4, 3);
    QTest::newRow("DVCPRO25 PAL") << "dvcpro25-pal" << 2u << 0x25u << 0u << QSize(720, 576) << QSize(4, 3);
    QTest::newRow("DV50 PAL") << "dv50-pal" << 3u << 0x25u << 0u << QSize(720, 576) << QSize(4, 3);
    QTest::newRow("DVCPRO HD 720p") << "dvcprohd-720p" << 4u << 0x60u << 1u << QSize(960, 720) << QSize(16, 9);
    QTest::newRow("DVCPRO HD 1080i") << "dvcprohd-1080i" << 5u << 0x30u << 0u << QSize(1280, 1080) << QSize(16, 9);
    QTest::newRow("DVCPRO HD 1080i50") << "dvcprohd-1080i50" << 5u << 0x25u << 0u << QSize(1440, 1080) << QSize(16, 9);
}

void TestDvKit::information()
{
    QFETCH(QString, name);
    QFETCH(uint, format);
    QFETCH(uint, rate);
    QFETCH(uint, progressive);
    QFETCH(QSize, size);
    QFETCH(QSize, aspect);
    const QByteArray bytes = frame(name);
    DvInfo info;
    DvInfoExtended extended;
    // Starts at -1 so that the comparison with 0 proves the function wrote it.
    int flags = -1;
    QCOMPARE(DVGetInfoEx(reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(bytes.size()), &info, &extended,
                 &flags),
        0);
    QCOMPARE(flags, 0);
    // The record carries its own size. A caller's record that says 64 is refused in notADvFrame.
    QCOMPARE(info.size, 72u);
    QCOMPARE(info.formatCode, format);
    QCOMPARE(info.rateCode, rate);
    QCOMPARE(info.progressive, progressive);
    QCOMPARE(QSize(int(info.width), int(info.height)), size);
    QCOMPARE(QSize(int(info.aspectNumerator), int(info.aspectDenominator)), aspect);
    // The file holds one frame and nothing else, so the size worked out from the header must equal
    // the file's length.
    QCOMPARE(int(info.frameBytes), bytes.size());
}

// Separates two limits. readDifHeader needs DifHeaderBytes and no more, while DVGetInfoEx wants
// the whole frame and refuses it even when a single byte is missing.
void TestDvKit::truncatedHeader()
{
    const QByteArray bytes = frame("dv50-pal");
    const uint8_t *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    DifHeader header;
    for (size_t size = 0; size < DifHeaderBytes; ++size) {
        // A copy of just the bytes, so a read past them is a fault the sanitizer sees.
        std::vector<uint8_t> cut(data, data + size);
        QVERIFY2(!readDifHeader(cut.data(), size, &header), qPrintable(QString::number(size)));
    }
    std::vector<uint8_t> whole(data, data + DifHeaderBytes);
    QVERIFY(readDifHeader(whole.data(), whole.size(), &header));
    QVERIFY(header.is625Lines);
    QCOMPARE(int(header.videoType), 4);
    QVERIFY(header.haveSourceControl);
    QVERIFY(header.interlaced);
    // A header without the rest of its frame describes no frame to decode.
    DvInfo info;
    QCOMPARE(DVGetInfoEx(whole.data(), uint32_t(whole.size()), &info, nullptr, nullptr), 1);
    QCOMPARE(DVGetInfoEx(data, uint32_t(bytes.size() - 1), &info, nullptr, nullptr), 1);
}

void TestDvKit::notADvFrame()
{
    QByteArray bytes = frame("dv25-pal");
    DvInfo info;
    DifHeader header;
    QByteArray noHeader = bytes;
    // Only the first byte changes and the length stays right, so the refusal must come from the
    // kind of block found there.
    noHeader[0] = char(0x3F); // a subcode block first
    QVERIFY(!readDifHeader(reinterpret_cast<const uint8_t *>(noHeader.constData()), size_t(noHeader.size()), &header));
    QCOMPARE(DVGetInfoEx(reinterpret_cast<const uint8_t *>(noHeader.constData()), uint32_t(noHeader.size()), &info,
                 nullptr, nullptr),
        1);
    DvInfo small;
    small.size = 64;
    QCOMPARE(DVGetInfoEx(reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(bytes.size()), &small, nullptr,
                 nullptr),
        1);
    // No data at all has to give the ordinary failure result, without the null pointer being read.
    QCOMPARE(DVGetInfoEx(nullptr, 0, &info, nullptr, nullptr), 1);
}

void TestDvKit::decodesIntoTheGivenPlanesOnly()
{
    // A 1080 frame into a picture sized for SD (the container's size): the kit scales into it and
    // writes no byte beyond its lines.
    const QByteArray bytes = frame("dvcprohd-1080i");
    DvDecoderHandle *decoder = DVNewDec();
    QVERIFY(decoder);
    const int width = 720;
    const int height = 480;
    // YUYV packs two bytes a pixel, so a line takes 1440 bytes and the plane 1440 * 480 = 691200.
    const int stride = width * 2;
    // The 64 bytes behind the plane are the guard. The pattern fills the plane as well, which the
    // comparison with the second run relies on.
    std::vector<uint8_t> planeAndGuard(size_t(stride * height) + 64, 0xA5);
    // Success is 1 here, while DVGetInfoEx returns 0 for it. Do not carry one convention over to
    // the other.
    QCOMPARE(DVDecompressBuffer(decoder, reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(bytes.size()),
                 planeAndGuard.data(), stride, width, height, 0, makeFourcc("YUYV"), 0, nullptr),
        1);
    for (size_t i = size_t(stride * height); i < planeAndGuard.size(); ++i)
        QCOMPARE(int(planeAndGuard[i]), 0xA5);
    // Exactly the plane's bytes, so the sanitizer sees any write past them.
    std::vector<uint8_t> exact(size_t(stride * height));
    QCOMPARE(DVDecompressBuffer(decoder, reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(bytes.size()),
                 exact.data(), stride, width, height, 0, makeFourcc("YUYV"), 0, nullptr),
        1);
    // This buffer started as zeros and the other as 0xA5, so a byte the decoder skipped would
    // differ between them. Equality thus shows that the whole plane is written and that decoding
    // the same frame twice gives the same picture.
    QVERIFY(std::equal(exact.begin(), exact.end(), planeAndGuard.begin()));
    DVDoneDec(decoder);
}

// The same decoder gets a useless frame and then a good one: the first must fail with 0 and must
// not spoil the decoder for the second.
void TestDvKit::damagedFrame()
{
    const QByteArray good = frame("dv25-ntsc");
    DvDecoderHandle *decoder = DVNewDec();
    QVERIFY(decoder);
    std::vector<uint8_t> picture(720 * 2 * 480);
    // As long as the good frame, so the length gives no hint and the content has to be what is
    // rejected.
    const QByteArray garbage(good.size(), '\x07');
    QCOMPARE(DVDecompressBuffer(decoder, reinterpret_cast<const uint8_t *>(garbage.constData()),
                 uint32_t(garbage.size()), picture.data(), 720 * 2, 720, 480, 0, makeFourcc("YUYV"), 0, nullptr),
        0);
    QCOMPARE(DVDecompressBuffer(decoder, reinterpret_cast<const uint8_t *>(good.constData()), uint32_t(good.size()),
                 picture.data(), 720 * 2, 720, 480, 0, makeFourcc("YUYV"), 0, nullptr),
        1);
    DVDoneDec(decoder);
}

// Starts from a call that would work and spoils one argument at a time. The result is -1, distinct
// from the 0 that damagedFrame gets for a frame that cannot be decoded.
void TestDvKit::argumentsThatDescribeNoPicture()
{
    const QByteArray bytes = frame("dv25-ntsc");
    const uint8_t *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    DvDecoderHandle *decoder = DVNewDec();
    QVERIFY(decoder);
    std::vector<uint8_t> picture(720 * 2 * 480);
    const uint32_t yuyv = makeFourcc("YUYV");
    const uint32_t size = uint32_t(bytes.size());
    QCOMPARE(DVDecompressBuffer(nullptr, data, size, picture.data(), 1440, 720, 480, 0, yuyv, 0, nullptr), -1);
    QCOMPARE(DVDecompressBuffer(decoder, data, size, nullptr, 1440, 720, 480, 0, yuyv, 0, nullptr), -1);
    // One byte less than the 720 * 2 = 1440 that a YUYV line needs, so lines would overlap.
    QCOMPARE(DVDecompressBuffer(decoder, data, size, picture.data(), 1439, 720, 480, 0, yuyv, 0, nullptr), -1);
    QCOMPARE(DVDecompressBuffer(decoder, data, size, picture.data(), 1440, 0, 480, 0, yuyv, 0, nullptr), -1);
    // I420 is a known format with a layout of its own, as the frame layout tests show, but it is
    // no output format for this call.
    QCOMPARE(
        DVDecompressBuffer(decoder, data, size, picture.data(), 1440, 720, 480, 0, makeFourcc("I420"), 0, nullptr), -1);
    DVDoneDec(decoder);
}

QTEST_GUILESS_MAIN(TestDvKit)
#include "tst_dvkit.moc"
