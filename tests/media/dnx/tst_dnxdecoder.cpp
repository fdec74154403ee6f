// The DNx decoder on DNxHD and DNxHR streams made by ffmpeg, against ffmpeg's own decoding of
// them; the catalogue's encodings as compression ids; the library's set-up over many decoders.
#include "media/codeckit/DnxKit.h"
#include "media/dnx/AvidDNXDecoder.h"
#include "media/dnx/AvidDNxHDCodec.h"
#include "media/kernels/Yuv444pOutputs.h"
#include "util/settings/Settings.h"

#include "KitDecodingMedia.h"
#include "MessageCapture.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using namespace Media;

namespace {

using Factory = VideoEncoding (*)();

// Result of one decoding run. The two lists grow together, one entry per picture taken, so sums[i]
// and sizes[i] belong to the same picture. A packet that gives no picture adds to neither, which
// shifts the later entries forward.
struct Decoded
{
    QStringList sums;
    QList<FrameSize> sizes;
    // Stays at -1 until the run ends its initialisation. In these tests 2 means ready to decode, 1
    // means the decoder wants the first packet, and 0 means it refused.
    int initResult = -1;
    // Counts packets that gave no picture and packets that were only partly consumed. Zero
    // therefore means that the decoder used each packet sent through the loop to its last byte.
    int failedSteps = 0;
};

// Initialisation (with the first packet while asked), then every packet.
Decoded decodeAll(VideoDecoder &decoder, Packets packets)
{
    Decoded decoded;
    int result = decoder.initialize();
    int used = 0;
    int first = 0;
    // The container's encoding alone leaves the decoder waiting at 1. With an empty packet list
    // the result stays 1, and the function then returns with empty lists.
    if (result == 1 && !packets.isEmpty()) {
        // The holder is a named variable so that the bytes stay owned while the decoder reads its
        // section.
        Mem::BlockRef holder = holderOf(packets[0].data);
        result = decoder.initializeWithData(holder.constSection(), used);
        // The first packet is decoded on the way.
        if (result == 2 && decoder.haveFrame()) {
            const Picture picture = decoder.frame();
            decoded.sums << checksum(picture);
            decoded.sizes << picture.fullSize();
            // Keeps the loop below from decoding packet 0 a second time. If initialisation reached
            // 2 without giving a picture, first stays 0 and the packet is sent again.
            first = 1;
        }
    }
    decoded.initResult = result;
    // Without a ready decoder no packet may be sent. Callers compare initResult first, so that a
    // refusal is reported as such and not as missing checksums.
    if (result != 2)
        return decoded;
    for (int i = first; i < packets.size(); ++i) {
        Mem::BlockRef holder = holderOf(packets[i].data);
        // Needed by the call but not judged here; failure is read from the return value and from
        // used.
        int errors = 0;
        // On 0 there is no picture to take, so the loop goes on before calling frame(). The
        // following packets are still tried, which is how a recovery after a failure would show.
        if (decoder.decodeSomeData(holder.constSection(), used, errors) == 0) {
            ++decoded.failedSteps;
            continue;
        }
        // A partly used packet counts as failed, but its picture is still taken, so one packet can
        // add both a failure and a checksum.
        if (used != packets[i].data.size())
            ++decoded.failedSteps;
        const Picture picture = decoder.frame();
        decoded.sums << checksum(picture);
        decoded.sizes << picture.fullSize();
    }
    return decoded;
}

// Takes the encoding by value and returns the changed copy, so a catalogue encoding can be given a
// test size inside an expression without altering the caller's object.
VideoEncoding sized(VideoEncoding encoding, int width, int height)
{
    encoding.setGeometry(FrameGeometry::simple(width, height), true);
    return encoding;
}

} // namespace

// The test data tables store these types in QVariant, which needs them declared as metatypes. The
// declarations must stand at global scope and before the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(Media::FrameSize)
Q_DECLARE_METATYPE(Media::AvidDNxHDCodec::Type)

class TestDnxDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesLikeFFmpeg_data();
    void decodesLikeFFmpeg();
    void dnxhr444ComesAsYuv422();
    void flavourSwitch();
    void flavourSwitchToAnotherSize();
    void sameFlavourAnotherSize();
    void damagedFrame();
    void unhandledEncoding();
    void typeFromEncoding_data();
    void typeFromEncoding();
    void profileFromType_data();
    void profileFromType();
    void libraryIsSetUpOnceForAllDecoders();
    void threadCountSetting();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool join(const QString &name, const QStringList &parts) const;

    // Holds the fixtures and the settings file for the whole run. initTestCase fills it once, the
    // tests only read the streams, and it is deleted together with the test object.
    QTemporaryDir m_dir;
};

// Resolves all names inside the temporary directory. The order of parts becomes the order of the
// packets, which the switching tests depend on.
bool TestDnxDecoder::join(const QString &name, const QStringList &parts) const
{
    QStringList paths;
    for (const QString &part : parts)
        paths << path(part);
    return joinFiles(path(name), paths);
}

// Qt runs this before the other tests and runs none of them if it fails, so they can rely on the
// fixtures being there.
void TestDnxDecoder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Points the settings into the temporary directory, so that the value written by
    // threadCountSetting stays out of the user's own configuration.
    Settings::setConfFile(path("client.conf"));
    struct Fixture
    {
        QString name;
        QString size;
        QStringList encoding;
    };
    // For DNxHD the size, bit rate and interlacing flag together select the compression id: 185M
    // at 1920x1080 gives 1238, and the same with +ildct gives 1243. For DNxHR the profile selects
    // it, which is why these streams can be as small as 320x180.
    const QList<Fixture> fixtures {
        {"1238.dnxhd", "1920x1080", {"-b:v", "185M", "-pix_fmt", "yuv422p"}},
        {"1243.dnxhd", "1920x1080", {"-b:v", "185M", "-pix_fmt", "yuv422p", "-flags", "+ildct"}},
        {"1242.dnxhd", "1920x1080", {"-b:v", "120M", "-pix_fmt", "yuv422p", "-flags", "+ildct"}},
        {"1251.dnxhd", "1280x720", {"-b:v", "90M", "-pix_fmt", "yuv422p"}},
        {"lb.dnxhd", "320x180", {"-profile:v", "dnxhr_lb", "-pix_fmt", "yuv422p"}},
        {"lb-small.dnxhd", "256x144", {"-profile:v", "dnxhr_lb", "-pix_fmt", "yuv422p"}},
        {"sq.dnxhd", "320x180", {"-profile:v", "dnxhr_sq", "-pix_fmt", "yuv422p"}},
        {"hq.dnxhd", "320x180", {"-profile:v", "dnxhr_hq", "-pix_fmt", "yuv422p"}},
        {"hqx.dnxhd", "320x180", {"-profile:v", "dnxhr_hqx", "-pix_fmt", "yuv422p10le"}},
        {"444.dnxhd", "320x180", {"-profile:v", "dnxhr_444", "-pix_fmt", "yuv444p10le"}},
    };
    for (const Fixture &fixture : fixtures) {
        // Each stream has two frames, enough to check both the packet used for initialisation and
        // one sent afterwards. The frame count also fixes the packet indexes used by the tests.
        QVERIFY2(TestMedia::runTool(ffmpeg,
                     QStringList {"-v", "error", "-y", "-f", "lavfi", "-i",
                         "testsrc2=size=" + fixture.size + ":rate=25", "-frames:v", "2", "-c:v", "dnxhd"}
                         + fixture.encoding + QStringList {"-f", "dnxhd", path(fixture.name)}),
            qPrintable(fixture.name));
    }
    // Joining must come after the loop has written the parts. Each joined stream has four packets,
    // and the change falls at index 2.
    QVERIFY(join("1243-1242.dnxhd", {"1243.dnxhd", "1242.dnxhd"}));
    QVERIFY(join("lb-sq-small.dnxhd", {"lb.dnxhd", "sq.dnxhd"}));
    QVERIFY(join("lb-two-sizes.dnxhd", {"lb.dnxhd", "lb-small.dnxhd"}));
}

void TestDnxDecoder::decodesLikeFFmpeg_data()
{
    QTest::addColumn<QString>("file");
    // The column holds a function rather than an encoding, so that the test builds a new value for
    // its decoder.
    QTest::addColumn<Factory>("container");
    QTest::addColumn<int>("initResult");
    QTest::addColumn<QString>("published"); // the internal name of the encoding decoded with
    QTest::addColumn<FrameSize>("size");

    QTest::newRow("DNxHD 1080p, 1238") << "1238.dnxhd" << Factory(&VideoEncoding::dnx185mbit1080p25) << 2
                                       << "dnx 185mbit 1080p25" << FrameSize(1920, 1080);
    QTest::newRow("DNxHD 1080i, 1243") << "1243.dnxhd" << Factory(&VideoEncoding::dnx185mbit1080i50) << 2
                                       << "dnx 185mbit 1080i50" << FrameSize(1920, 1080);
    QTest::newRow("DNxHD 720p, 1251") << "1251.dnxhd" << Factory(&VideoEncoding::dnx90mbit720p25) << 2
                                      << "dnx 90mbit 720p25" << FrameSize(1280, 720);
    QTest::newRow("DNxHR LB") << "lb.dnxhd" << Factory(&VideoEncoding::dnxhrLb) << 2 << "dnxhr lb"
                              << FrameSize(320, 180);
    QTest::newRow("DNxHR SQ") << "sq.dnxhd" << Factory(&VideoEncoding::dnxhrSq) << 2 << "dnxhr sq"
                              << FrameSize(320, 180);
    QTest::newRow("DNxHR HQ") << "hq.dnxhd" << Factory(&VideoEncoding::dnxhrHq) << 2 << "dnxhr hq"
                              << FrameSize(320, 180);
    QTest::newRow("DNxHR HQX 10-bit into 8")
        << "hqx.dnxhd" << Factory(&VideoEncoding::dnxhrHqx_10) << 2 << "dnxhr hqx 10bit" << FrameSize(320, 180);
}

void TestDnxDecoder::decodesLikeFFmpeg()
{
    QFETCH(QString, file);
    QFETCH(Factory, container);
    QFETCH(int, initResult);
    QFETCH(QString, published);
    QFETCH(FrameSize, size);
    AvidDNXDecoder decoder(container());
    // Packet 0 goes through initializeWithData and packet 1 through decodeSomeData, so both ways
    // into the decoder are compared with ffmpeg.
    const Decoded decoded = decodeAll(decoder, readPackets(path(file)));
    QCOMPARE(decoded.initResult, initResult);
    QCOMPARE(decoder.encoding().internalName(), published);
    QCOMPARE(decoded.failedSteps, 0);
    // value(0) gives a default size when nothing was decoded, so an empty run fails the comparison
    // instead of reading past the list.
    QCOMPARE(decoded.sizes.value(0), size);
    // ffmpeg is asked for packed 8-bit 4:2:2, the layout of the decoder's pictures. Comparing
    // whole lists checks the number and order of the pictures as well as their bytes.
    QCOMPARE(decoded.sums, ffmpegChecksums(path(file), {"-pix_fmt", "yuyv422"}));
    // No picture may be held back: each packet has already given its own, so flushing finds
    // nothing more.
    QVERIFY(!decoder.flush());
}

void TestDnxDecoder::dnxhr444ComesAsYuv422()
{
    // Decoded to RGB, converted when taken: ffmpeg's RGB through the same conversion.
    QByteArray rgb;
    QVERIFY(TestMedia::runTool(ffmpeg,
        {"-v", "error", "-i", path("444.dnxhd"), "-sws_flags", "bicubic", "-pix_fmt", "rgb24", "-f", "rawvideo", "-"},
        &rgb));
    const FrameSize size(320, 180);
    // Three bytes a pixel make 172800 bytes a frame, so the two frames must come to 345600. The
    // size check below has to pass before the loop forms pointers into the data.
    const int frameBytes = 320 * 180 * 3;
    QCOMPARE(rgb.size(), 2 * frameBytes);
    QStringList expected;
    for (int frame = 0; frame < 2; ++frame) {
        // Packed 4:2:2 takes two bytes a pixel, 115200 for the frame. The buffer is allocated in
        // full because the conversion writes through a raw pointer and cannot enlarge it.
        QByteArray yuyv(320 * 180 * 2, '\0');
        convert_rgb_to_yuyv(size, reinterpret_cast<const quint8 *>(rgb.constData()) + frame * frameBytes,
            reinterpret_cast<quint8 *>(yuyv.data()));
        // Must be the same hash in the same lower-case hex form as checksum() gives, since the two
        // lists are compared as strings.
        expected << QString::fromLatin1(QCryptographicHash::hash(yuyv, QCryptographicHash::Md5).toHex());
    }
    AvidDNXDecoder decoder(VideoEncoding::dnxhr444_10());
    const Decoded decoded = decodeAll(decoder, readPackets(path("444.dnxhd")));
    QCOMPARE(decoded.initResult, 2);
    QCOMPARE(decoder.encoding().internalName(), VideoEncoding::dnxhr444_10().internalName());
    QCOMPARE(decoded.sums, expected);
}

void TestDnxDecoder::flavourSwitch()
{
    // 1243 then 1242, one size: the switching frame gets a new decoder and decodes.
    AvidDNXDecoder decoder(VideoEncoding::dnx185mbit1080i50());
    // Set up before decoding, because the warning checked below is logged in the middle of the
    // run.
    MessageCapture capture;
    const Decoded decoded = decodeAll(decoder, readPackets(path("1243-1242.dnxhd")));
    QCOMPARE(decoded.initResult, 2);
    QCOMPARE(decoded.failedSteps, 0);
    // The reference is made from the two unjoined streams, so ffmpeg itself does not have to
    // follow the switch.
    QCOMPARE(decoded.sums,
        ffmpegChecksums(path("1243.dnxhd"), {"-pix_fmt", "yuyv422"})
            + ffmpegChecksums(path("1242.dnxhd"), {"-pix_fmt", "yuyv422"}));
    // The warning shows that the old decoder was tried first and failed on the switching frame.
    // Since failedSteps is 0, the caller sees a normal step and the retry shows only in the log.
    QVERIFY(capture.warnings().contains(QStringLiteral("AvidDNXDecoder::decodeSomeData: decode error -8")));
    // The published encoding stays.
    QCOMPARE(decoder.encoding().internalName(), VideoEncoding::dnx185mbit1080i50().internalName());
}

void TestDnxDecoder::flavourSwitchToAnotherSize()
{
    AvidDNXDecoder decoder(VideoEncoding::dnxhrLb());
    Packets packets = readPackets(path("lb-sq-small.dnxhd"));
    // Two LB packets, then two SQ packets. The second half of the test takes packets[2] as an SQ
    // frame and relies on this count.
    QCOMPARE(packets.size(), 4);
    // The SQ frames are of the LB frames' size but another flavour: the decoder follows them.
    Decoded decoded = decodeAll(decoder, packets);
    QCOMPARE(decoded.failedSteps, 0);
    QCOMPARE(decoded.sums,
        ffmpegChecksums(path("lb.dnxhd"), {"-pix_fmt", "yuyv422"})
            + ffmpegChecksums(path("sq.dnxhd"), {"-pix_fmt", "yuyv422"}));

    // A flavour of another size cannot be followed.
    AvidDNXDecoder other(sized(VideoEncoding::dnxhrSq(), 256, 144));
    QCOMPARE(other.initialize(), 1);
    Packets small = readPackets(path("lb-small.dnxhd"));
    Mem::BlockRef holder = holderOf(packets[2].data); // SQ, 320 x 180
    Mem::BlockRef first = holderOf(small[0].data); // LB, 256 x 144
    int used = 0;
    int errors = 0;
    // The encoding given says SQ but the packet is LB. Initialisation still succeeds, and the
    // decoder now stands at 256x144.
    QCOMPARE(other.initializeWithData(first.constSection(), used), 2);
    MessageCapture capture;
    // This frame differs in both flavour and size. The replacement made in the first half is
    // refused, and the step reports 0, consumes nothing and leaves no picture.
    QCOMPARE(other.decodeSomeData(holder.constSection(), used, errors), 0);
    QCOMPARE(used, 0);
    QVERIFY(!other.haveFrame());
    QVERIFY(capture.warnings().contains(
        QStringLiteral("AvidDNXDecoder::decodeSomeData: Frame geometry changed. Can't replace previous decoder")));
}

void TestDnxDecoder::sameFlavourAnotherSize()
{
    // LB frames of another size than the first: the library writes only inside the picture
    // made for the first size, scaling the frames into it.
    AvidDNXDecoder decoder(VideoEncoding::dnxhrLb());
    const Decoded decoded = decodeAll(decoder, readPackets(path("lb-two-sizes.dnxhd")));
    QCOMPARE(decoded.failedSteps, 0);
    // The last two packets are 256x144, yet all four pictures must report the first size, so a
    // receiver never sees the size change mid-stream.
    QCOMPARE(decoded.sizes, QVector<FrameSize>(4, FrameSize(320, 180)).toList());
    // Only the first two sums have an ffmpeg reference. The scaled pictures are checked for their
    // size and for decoding without failure.
    QCOMPARE(decoded.sums.mid(0, 2), ffmpegChecksums(path("lb.dnxhd"), {"-pix_fmt", "yuyv422"}));
}

void TestDnxDecoder::damagedFrame()
{
    Packets packets = readPackets(path("hq.dnxhd"));
    AvidDNXDecoder decoder(VideoEncoding::dnxhrHq());
    QCOMPARE(decoder.initialize(), 1);
    Mem::BlockRef first = holderOf(packets[0].data);
    int used = 0;
    int errors = 0;
    QCOMPARE(decoder.initializeWithData(first.constSection(), used), 2);
    QCOMPARE(used, packets[0].data.size());
    // Drops the picture left by the first packet. Without this, haveFrame() after the bad packet
    // could be true because of the old picture.
    decoder.notifySeeked();
    QVERIFY(!decoder.haveFrame());
    // Keeps the start of a real frame but loses the rest, so this tests a truncated frame rather
    // than foreign data.
    QByteArray cut = packets[1].data.left(200);
    Mem::BlockRef bad = holderOf(cut);
    MessageCapture capture;
    QCOMPARE(decoder.decodeSomeData(bad.constSection(), used, errors), 0);
    // A refused packet reports nothing consumed, so a caller cannot use the value to move forward
    // in its data.
    QCOMPARE(used, 0);
    QVERIFY(!decoder.haveFrame());
    QVERIFY(capture.warnings().contains(QStringLiteral("AvidDNXDecoder::decodeSomeData Unable to decode buffer")));
    Mem::BlockRef good = holderOf(packets[1].data);
    // The same decoder takes the whole packet after the failure, without being initialised again.
    // The sum is compared with entry 1 because this is the stream's second frame.
    QCOMPARE(decoder.decodeSomeData(good.constSection(), used, errors), 2);
    QCOMPARE(checksum(decoder.frame()), ffmpegChecksums(path("hq.dnxhd"), {"-pix_fmt", "yuyv422"}).value(1));

    // A first frame that is no VC-3 frame.
    AvidDNXDecoder fresh(VideoEncoding::dnxhrHq());
    QCOMPARE(fresh.initialize(), 1);
    QByteArray garbage(1000, '\x42');
    Mem::BlockRef none = holderOf(garbage);
    // initialize() accepted the encoding, as it had no data to look at. The mismatch appears only
    // when the first bytes arrive, and ends in 0.
    QCOMPARE(fresh.initializeWithData(none.constSection(), used), 0);
    QVERIFY(capture.warnings().contains(
        QStringLiteral("AvidDNXDecoder: encodingFromData error \"the data is no VC-3 frame\"")));
}

void TestDnxDecoder::unhandledEncoding()
{
    MessageCapture capture;
    AvidDNXDecoder decoder(VideoEncoding::h264());
    // The constructor takes any encoding; the refusal comes here, with 0 rather than 1, so no
    // packet needs to be read.
    QCOMPARE(decoder.initialize(), 0);
    QVERIFY(capture.warnings().contains(QStringLiteral("AvidDNXDecoder: unhandled encoding: \"h264\"")));
}

void TestDnxDecoder::typeFromEncoding_data()
{
    using T = AvidDNxHDCodec;
    QTest::addColumn<VideoEncoding>("encoding");
    QTest::addColumn<AvidDNxHDCodec::Type>("type");
    QTest::addColumn<int>("compressionId");

    QTest::newRow("36 Mbit/s 1080p25") << VideoEncoding::dnx36mbit1080p25() << T::Type1253 << 1253;
    // 75 Mbit/s at 50 frames and 36 Mbit/s at 25 frames share id 1253, so the bit rate in the name
    // does not identify a type by itself.
    QTest::newRow("75 Mbit/s 1080p50") << VideoEncoding::dnx75mbit1080p50() << T::Type1253 << 1253;
    QTest::newRow("240 Mbit/s 1080p50") << VideoEncoding::dnx240mbit1080p50() << T::Type1237 << 1237;
    QTest::newRow("185X 1080p25") << VideoEncoding::dnx185Xmbit1080p25() << T::Type1235 << 1235;
    QTest::newRow("185 1080i50") << VideoEncoding::dnx185mbit1080i50() << T::Type1243 << 1243;
    QTest::newRow("thin raster 1080i") << VideoEncoding::dnx100mbitTr1080i60() << T::Type1260 << 1260;
    QTest::newRow("thin raster 720p") << VideoEncoding::dnx45mbitTr720p25() << T::Type1258 << 1258;
    QTest::newRow("DNxHD of another size")
        << sized(VideoEncoding::dnx185mbit1080p25(), 1280, 720) << T::TypeNone << 1235;
    // The size takes no part in a DNxHR match, while a DNxHD encoding given another size, as in
    // the row above, gets TypeNone.
    QTest::newRow("DNxHR HQ, any size") << sized(VideoEncoding::dnxhrHq(), 4096, 2160) << T::Type1272 << 1272;
    QTest::newRow("DNxHR HQ, no size") << VideoEncoding::dnxhrHq() << T::Type1272 << 1272;
    QTest::newRow("DNxHR HQX 12-bit") << VideoEncoding::dnxhrHqx_12() << T::Type1271 << 1271;
    QTest::newRow("DNxHR 444 10-bit") << VideoEncoding::dnxhr444_10() << T::Type1270 << 1270;
    // Anything without a type still gives a compression id, 1235. A caller must check for
    // TypeNone, since the number alone looks like a real match.
    QTest::newRow("no DNx encoding") << VideoEncoding::h264() << T::TypeNone << 1235;
    QTest::newRow("null") << VideoEncoding() << T::TypeNone << 1235;
}

void TestDnxDecoder::typeFromEncoding()
{
    QFETCH(VideoEncoding, encoding);
    QFETCH(AvidDNxHDCodec::Type, type);
    QFETCH(int, compressionId);
    MessageCapture capture;
    QCOMPARE(AvidDNxHDCodec::typeFromEncoding(encoding), type);
    // Chains the two lookups, so each row follows an encoding through its type to the id.
    QCOMPARE(AvidDNxHDCodec::profileFromType(type), compressionId);
}

void TestDnxDecoder::profileFromType_data()
{
    using T = AvidDNxHDCodec;
    QTest::addColumn<AvidDNxHDCodec::Type>("type");
    QTest::addColumn<int>("compressionId");
    QTest::addColumn<bool>("thinRaster");
    QTest::addColumn<bool>("dnxhr");

    QTest::newRow("1") << T::Type1235 << 1235 << false << false;
    QTest::newRow("10") << T::Type1253 << 1253 << false << false;
    QTest::newRow("11") << T::Type1259 << 1259 << true << false;
    QTest::newRow("14") << T::Type1244 << 1244 << true << false;
    QTest::newRow("15") << T::Type1274 << 1274 << false << true;
    QTest::newRow("19") << T::Type1270 << 1270 << false << true;
}

void TestDnxDecoder::profileFromType()
{
    QFETCH(AvidDNxHDCodec::Type, type);
    QFETCH(int, compressionId);
    QFETCH(bool, thinRaster);
    QFETCH(bool, dnxhr);
    QCOMPARE(AvidDNxHDCodec::profileFromType(type), compressionId);
    QCOMPARE(AvidDNxHDCodec::isThinRaster(type), thinRaster);
    QCOMPARE(AvidDNxHDCodec::isDNxHR(type), dnxhr);
    // Created after the valid lookups above, so the list below holds only the message from the
    // invalid type.
    MessageCapture capture;
    // A number outside the known types is answered with 1235 and one warning.
    QCOMPARE(AvidDNxHDCodec::profileFromType(AvidDNxHDCodec::Type(20)), 1235);
    QCOMPARE(capture.warnings(), QStringList {"profileFromType: invalid type"});
}

void TestDnxDecoder::libraryIsSetUpOnceForAllDecoders()
{
    // Holds only while no decoder is alive. The other tests keep their decoders in local
    // variables, so the count is back at 0 here. An init result of -1 means not set up, and 0
    // means set up successfully.
    QCOMPARE(AvidDNxHDCodec::userCount(), 0L);
    QCOMPARE(AvidDNxHDCodec::initResult(), -1L);
    // The counter only grows and earlier tests have already raised it, so the check at the end
    // compares the difference.
    const int setUps = CodecKit::DNX_SetUpCount();
    Packets packets = readPackets(path("hq.dnxhd"));
    const QString expected = ffmpegChecksums(path("hq.dnxhd"), {"-pix_fmt", "yuyv422"}).value(0);
    {
        // Two decoders in turn: one set-up, torn down with the second.
        std::unique_ptr<AvidDNXDecoder> first(new AvidDNXDecoder(VideoEncoding::dnxhrHq()));
        std::unique_ptr<AvidDNXDecoder> second(new AvidDNXDecoder(VideoEncoding::dnxhrHq()));
        // Constructing a decoder is enough to count as a user; neither of these has been
        // initialised.
        QCOMPARE(AvidDNxHDCodec::userCount(), 2L);
        // The set-up was made for this decoder, but it must survive its removal because the second
        // is still a user.
        first.reset();
        QCOMPARE(AvidDNxHDCodec::initResult(), 0L);

        // Decoders on several threads while the second lives.
        std::vector<std::unique_ptr<QThread>> threads;
        QAtomicInt decodedWell;
        for (int i = 0; i < 4; ++i) {
            // The threads use these locals by reference. The packets and the expected sum are only
            // read, the counter is atomic, and the waits below finish before the variables go out
            // of scope.
            threads.emplace_back(QThread::create([&packets, &expected, &decodedWell] {
                for (int round = 0; round < 3; ++round) {
                    // Each round makes and destroys its own decoder, so the user count moves
                    // between 1 and 5 while the threads run. It never reaches 0, because the
                    // second decoder lives on.
                    AvidDNXDecoder decoder(VideoEncoding::dnxhrHq());
                    const Decoded decoded = decodeAll(decoder, packets.mid(0, 1));
                    if (decoded.sums == QStringList {expected})
                        decodedWell.fetchAndAddOrdered(1);
                }
            }));
            threads.back()->start();
        }
        for (const auto &thread : threads)
            QVERIFY(thread->wait(60000));
        // Four threads of three rounds each, all of which must have produced the right picture.
        QCOMPARE(decodedWell.loadAcquire(), 12);
        QCOMPARE(AvidDNxHDCodec::userCount(), 1L);
        QCOMPARE(AvidDNxHDCodec::initResult(), 0L);
    }
    // Leaving the block destroyed the second decoder, the last user, and that tears the library
    // down.
    QCOMPARE(AvidDNxHDCodec::userCount(), 0L);
    QCOMPARE(AvidDNxHDCodec::initResult(), -1L);
    // Fourteen decoders were made in this test, two here and twelve in the threads, for a single
    // set-up.
    QCOMPARE(CodecKit::DNX_SetUpCount(), setUps + 1);
}

void TestDnxDecoder::threadCountSetting()
{
    // 4 is the default, seen while the settings file has no entry. The next check shows that the
    // value is read at each call and not kept from the first one.
    QCOMPARE(AvidDNxHDCodec::numDecodingThreads(), 4);
    Settings::Key key("avid-dnxhd");
    key += Settings::Key("thread-count");
    Settings::instance()->setValue(key, 2);
    QCOMPARE(AvidDNxHDCodec::numDecodingThreads(), 2);
    // The decoders take it.
    AvidDNXDecoder decoder(VideoEncoding::dnxhrHq());
    const Decoded decoded = decodeAll(decoder, readPackets(path("hq.dnxhd")));
    QCOMPARE(decoded.sums, ffmpegChecksums(path("hq.dnxhd"), {"-pix_fmt", "yuyv422"}));
    // The settings instance is shared by the whole process, so the 2 is replaced with an invalid
    // value before the test ends.
    Settings::instance()->setValue(key, QVariant());
}

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDnxDecoder)
#include "tst_dnxdecoder.moc"
