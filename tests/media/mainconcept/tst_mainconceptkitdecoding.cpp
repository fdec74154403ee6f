// The codec-kit video decoders on streams made by ffmpeg, against ffmpeg's own decoding of them
// (frame checksums in the same pixel format, with the same libswscale flags) and ffprobe's frame
// types.
#include "media/h264/NalUnitParser.h"
#include "media/mainconcept/MainConceptAvcIntraDecoder.h"
#include "media/mainconcept/MainConceptH264Decoder.h"
#include "media/mainconcept/MainConceptJ2KDecoder.h"
#include "media/mainconcept/MainConceptMJPEGDecoder.h"
#include "media/mainconcept/MainConceptMpeg2Decoder.h"
#include "media/pictures/Packing.h"
#include "media/pictures/Picture.h"
#include "util/mem/BlockRef.h"

#include "KitDecodingMedia.h"
#include "MediaTools.h"
#include "MessageCapture.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using namespace Media;

namespace {

const QString ffprobe = QStringLiteral(ZUREDI_FFPROBE);

// ffmpeg's "v210" frames of the file, each line cut to the bytes a picture of the width holds,
// as checksums; the rest of a line is padding.
QStringList ffmpegV210Checksums(const QString &path, int width, int height, int frames = 0)
{
    QByteArray output;
    QStringList arguments {"-v", "error", "-i", path, "-pix_fmt", "yuv422p10le", "-c:v", "v210"};
    if (frames > 0)
        arguments << "-frames:v" << QString::number(frames);
    if (!TestMedia::runTool(ffmpeg, arguments + QStringList {"-f", "rawvideo", "-"}, &output))
        return {};
    const int line = (width + 47) / 48 * 128;
    const int valid = Packing(FrameFormat::PackingUYVY10).bytesPerLine(width, 0);
    QStringList sums;
    for (int frame = 0; (frame + 1) * line * height <= output.size(); ++frame) {
        QCryptographicHash hash(QCryptographicHash::Md5);
        for (int y = 0; y < height; ++y)
            hash.addData(output.constData() + (frame * height + y) * line, valid);
        sums << QString::fromLatin1(hash.result().toHex());
    }
    return sums;
}

// ffprobe's dominance of the file's first frame.
FrameFormat::Dominance ffprobeDominance(const QString &path)
{
    QByteArray output;
    TestMedia::runTool(ffprobe,
        {"-v", "error", "-select_streams", "v:0", "-show_frames", "-read_intervals", "%+#1", "-show_entries",
            "frame=interlaced_frame,top_field_first", "-of", "csv=p=0", path},
        &output);
    const QList<QByteArray> fields = output.split('\n').value(0).trimmed().split(',');
    if (fields.value(0) != "1")
        return FrameFormat::DominanceProgressive;
    return fields.value(1) == "1" ? FrameFormat::DominanceTopFieldFirst : FrameFormat::DominanceBottomFieldFirst;
}

// ffprobe's picture type of each packet, by its position in the file.
QHash<qint64, FrameType> ffprobeTypes(const QString &path)
{
    QByteArray output;
    QHash<qint64, FrameType> types;
    if (!TestMedia::runTool(ffprobe,
            {"-v", "error", "-select_streams", "v:0", "-show_frames", "-show_entries", "frame=pkt_pos,pict_type", "-of",
                "csv=p=0", path},
            &output))
        return types;
    // Lines of a position and a type; side data comes on lines of its own.
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        bool isPosition = false;
        const qint64 position = fields.value(0).toLongLong(&isPosition);
        const QByteArray type = fields.value(1);
        if (isPosition && (type == "I" || type == "P" || type == "B"))
            types.insert(position, type == "I" ? FrameTypeI : type == "P" ? FrameTypeP : FrameTypeB);
    }
    return types;
}

struct Decoded
{
    QStringList sums;
    QList<FrameSize> sizes;
    int errors = 0;
    int failedSteps = 0;
    int initResult = -1;
};

// Decodes the packets as the general reader does: initialisation (with data while asked), a
// flush and a seek to the start, every packet (or the first ones), the flush at the end.
Decoded decodeAll(VideoDecoder &decoder, Packets packets, int decodeCount = -1)
{
    Decoded decoded;
    auto take = [&] {
        while (decoder.haveFrame()) {
            const Picture picture = decoder.frame();
            decoded.sums << checksum(picture);
            decoded.sizes << picture.fullSize();
        }
    };
    int result = decoder.initialize();
    int used = 0;
    for (int i = 0; result == 1 && i < packets.size(); ++i) {
        Mem::BlockRef holder = holderOf(packets[i].data);
        result = decoder.initializeWithData(holder.constSection(), used);
    }
    decoded.initResult = result;
    if (result != 2)
        return decoded;
    decoder.flush();
    decoder.notifySeeked();
    if (decodeCount >= 0)
        packets = packets.mid(0, decodeCount);
    for (Packet &packet : packets) {
        Mem::BlockRef holder = holderOf(packet.data);
        int errors = 0;
        if (decoder.decodeSomeData(holder.constSection(), used, errors) == 0)
            ++decoded.failedSteps;
        decoded.errors += errors;
        take();
    }
    decoder.flush();
    take();
    return decoded;
}

QByteArray startCode()
{
    return QByteArray("\x00\x00\x00\x01", 4);
}

// The packet without its NAL units of the types.
QByteArray withoutUnits(const QByteArray &packet, const QList<int> &types)
{
    QByteArray bytes = packet;
    Mem::BlockRef holder = holderOf(bytes);
    Mem::ConstSection data = holder.constSection();
    QByteArray kept;
    for (;;) {
        Mem::ConstSection unit;
        const int length = find_nal_unit(data, unit);
        if (unit.isNull())
            break;
        if (unit.size() > 0 && !types.contains(unit.constUint8Ptr()[0] & 0x1F))
            kept += startCode() + unit.copyToByteArray();
        if (length < 0)
            break;
    }
    return kept;
}

// An SEI unit of unregistered user data holding an MDPM pack with the timecode entry.
QByteArray mdpmSei(const QByteArray &timecode)
{
    QByteArray payload(16, '\x42'); // the UUID
    payload += "MDPM";
    payload += char(2);
    payload += QByteArray("\x18\x01\x02\x03\x04", 5);
    payload += char(0x13) + timecode;
    return startCode() + QByteArray("\x06\x05", 2) + char(payload.size()) + payload + char(0x80);
}

VideoEncoding sized(VideoEncoding encoding, int width, int height)
{
    encoding.setGeometry(FrameGeometry::simple(width, height), true);
    return encoding;
}

} // namespace

Q_DECLARE_METATYPE(std::function<VideoDecoder *()>)
Q_DECLARE_METATYPE(std::function<void(Packets &)>)
Q_DECLARE_METATYPE(Media::FrameSize)
Q_DECLARE_METATYPE(Media::FrameFormat::PixelPacking)
Q_DECLARE_METATYPE(Media::FrameFormat::Dominance)

class TestMainConceptKitDecoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesLikeFFmpeg_data();
    void decodesLikeFFmpeg();
    void h264Encodings_data();
    void h264Encodings();
    void pictureSizeChangeMidStream();
    void mdpmTimecodeInTheStream();
    void avcIntraWithoutParameterSets_data();
    void avcIntraWithoutParameterSets();
    void frameTypesLikeFFprobe_data();
    void frameTypesLikeFFprobe();
    void damagedPackets_data();
    void damagedPackets();
    void mjpegAtAnotherSize();
    void mjpegPictureThatDoesNotDecode();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestMainConceptKitDecoding::initTestCase()
{
    QVERIFY(m_dir.isValid());
    struct Fixture
    {
        QString name;
        QString size;
        int frames;
        QStringList encoding;
    };
    const QStringList x264 {"-c:v", "libx264", "-preset", "veryfast", "-x264-params", "keyint=12:bframes=2"};
    const QList<Fixture> fixtures {
        {"h264-420.h264", "320x240", 24, x264 + QStringList {"-pix_fmt", "yuv420p"}},
        {"h264-422-10.h264", "320x240", 12, x264 + QStringList {"-pix_fmt", "yuv422p10le", "-profile:v", "high422"}},
        {"h264-1080.h264", "1920x1080", 3, {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}},
        {"h264-interlaced.h264", "320x240", 8, x264 + QStringList {"-pix_fmt", "yuv420p", "-flags", "+ildct+ilme"}},
        {"small.h264", "176x144", 8, x264 + QStringList {"-pix_fmt", "yuv420p"}},
        {"mpeg1.m1v", "320x240", 24, {"-c:v", "mpeg1video", "-bf", "2", "-g", "12"}},
        {"mpeg2-open.m2v", "320x240", 24, {"-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-pix_fmt", "yuv420p"}},
        {"mpeg2-interlaced.m2v", "320x240", 12,
            {"-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-pix_fmt", "yuv420p", "-flags", "+ilme+ildct", "-top",
                "1"}},
        {"mpeg2-422.m2v", "320x240", 12, {"-c:v", "mpeg2video", "-g", "6", "-pix_fmt", "yuv422p"}},
        {"j2k.mkv", "64x48", 3, {"-c:v", "jpeg2000", "-pix_fmt", "yuv422p"}},
        {"mjpeg.avi", "320x240", 4, {"-c:v", "mjpeg", "-pix_fmt", "yuvj422p"}},
        // Four pictures each; repeated below into streams long enough for the stored headers.
        {"avci100-4.h264", "1280x720", 4,
            {"-c:v", "libx264", "-avcintra-class", "100", "-pix_fmt", "yuv422p10le", "-f", "h264"}},
        {"avci50-4.h264", "960x720", 4,
            {"-c:v", "libx264", "-avcintra-class", "50", "-pix_fmt", "yuv420p10le", "-f", "h264"}},
    };
    // All at once: they are independent.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const Fixture &fixture : fixtures) {
        processes.emplace_back(new QProcess);
        processes.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processes.back()->start(ffmpeg,
            QStringList {"-v", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("testsrc2=size=%1:rate=25").arg(fixture.size), "-frames:v",
                QString::number(fixture.frames)}
                + fixture.encoding + QStringList {path(fixture.name)});
    }
    for (const auto &process : processes) {
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitCode(), 0);
    }

    auto join = [this](const QString &name, const QStringList &parts) {
        QStringList paths;
        for (const QString &part : parts)
            paths << path(part);
        return joinFiles(path(name), paths);
    };
    // Two sizes one after the other, each with its own parameter sets.
    QVERIFY(join("two-sizes.h264", {"h264-420.h264", "small.h264"}));
    // AVC-Intra pictures stand alone, so repeating them makes a longer stream.
    QVERIFY(join("avci100.h264", QVector<QString>(6, "avci100-4.h264").toList()));
    QVERIFY(join("avci50.h264", QVector<QString>(6, "avci50-4.h264").toList()));
}

void TestMainConceptKitDecoding::decodesLikeFFmpeg_data()
{
    using Make = std::function<VideoDecoder *()>;
    QTest::addColumn<QString>("file");
    QTest::addColumn<Make>("make");
    QTest::addColumn<QStringList>("options");

    QTest::newRow("H.264 8-bit 4:2:0") << "h264-420.h264"
                                       << Make([] { return new MainConceptH264Decoder(VideoEncoding::h264()); })
                                       << QStringList {"-pix_fmt", "yuv422p"};
    QTest::newRow("H.264 10-bit 4:2:2 into v210")
        << "h264-422-10.h264" << Make([] { return new MainConceptH264Decoder(VideoEncoding::h264()); })
        << QStringList {"v210"};
    QTest::newRow("H.264 1088 coded, 1080 shown")
        << "h264-1080.h264" << Make([] { return new MainConceptH264Decoder(VideoEncoding::h264()); })
        << QStringList {"-pix_fmt", "yuv422p"};
    QTest::newRow("H.264 interlaced, 4:2:0 chroma by field")
        << "h264-interlaced.h264" << Make([] { return new MainConceptH264Decoder(VideoEncoding::h264()); })
        << QStringList {"-vf", "scale=interl=1", "-pix_fmt", "yuv422p"};
    QTest::newRow("AVC-Intra 100") << "avci100-4.h264" << Make([] {
        return new MainConceptAvcIntraDecoder(VideoEncoding::avcIntra100Mbit720p(), FrameRate(25, 1, false));
    }) << QStringList {"v210"};
    QTest::newRow("AVC-Intra 50") << "avci50-4.h264" << Make([] {
        return new MainConceptAvcIntraDecoder(VideoEncoding::avcIntra50Mbit720p(), FrameRate(25, 1, false));
    }) << QStringList {"v210"};
    QTest::newRow("MPEG-1") << "mpeg1.m1v"
                            << Make([] { return new MainConceptMpeg2Decoder(sized(VideoEncoding::mpeg1(), 320, 240)); })
                            << QStringList {"-pix_fmt", "yuv422p"};
    QTest::newRow("MPEG-2 open GOPs") << "mpeg2-open.m2v" << Make([] {
        return new MainConceptMpeg2Decoder(sized(VideoEncoding::miscMpeg2(), 320, 240));
    }) << QStringList {"-pix_fmt", "yuv422p"};
    QTest::newRow("MPEG-2 interlaced") << "mpeg2-interlaced.m2v" << Make([] {
        return new MainConceptMpeg2Decoder(sized(VideoEncoding::miscMpeg2(), 320, 240));
    }) << QStringList {"-vf", "scale=interl=1", "-pix_fmt", "yuv422p"};
    QTest::newRow("MPEG-2 4:2:2") << "mpeg2-422.m2v" << Make([] {
        return new MainConceptMpeg2Decoder(sized(VideoEncoding::miscMpeg2(), 320, 240));
    }) << QStringList {"-pix_fmt", "yuv422p"};
    QTest::newRow("JPEG 2000") << "j2k.mkv" << Make([] {
        return new MainConceptJ2KDecoder(sized(VideoEncoding::jpeg2000(), 64, 48));
    }) << QStringList {"-pix_fmt", "yuv422p"};
    QTest::newRow("Motion-JPEG") << "mjpeg.avi" << Make([] {
        return new MainConceptMJPEGDecoder(sized(VideoEncoding::mjpg(), 320, 240));
    }) << QStringList {"-pix_fmt", "yuyv422"};
}

void TestMainConceptKitDecoding::decodesLikeFFmpeg()
{
    using Make = std::function<VideoDecoder *()>;
    QFETCH(QString, file);
    QFETCH(Make, make);
    QFETCH(QStringList, options);
    std::unique_ptr<VideoDecoder> decoder(make());
    const Decoded decoded = decodeAll(*decoder, readPackets(path(file)));
    const FrameSize size = decoded.sizes.value(0);
    const QStringList expected = options == QStringList {"v210"}
        ? ffmpegV210Checksums(path(file), size.width(), size.height())
        : ffmpegChecksums(path(file), options);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(decoded.initResult, 2);
    QCOMPARE(decoded.errors, 0);
    QCOMPARE(decoded.sums, expected);
}

void TestMainConceptKitDecoding::h264Encodings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<FrameSize>("size");
    QTest::addColumn<FrameFormat::PixelPacking>("packing");
    QTest::addColumn<FrameFormat::Dominance>("dominance");
    QTest::newRow("8-bit 4:2:0") << "h264-420.h264" << FrameSize(320, 240) << FrameFormat::PackingYUV422P
                                 << FrameFormat::DominanceProgressive;
    QTest::newRow("10-bit 4:2:2") << "h264-422-10.h264" << FrameSize(320, 240) << FrameFormat::PackingUYVY10
                                  << FrameFormat::DominanceProgressive;
    QTest::newRow("1080") << "h264-1080.h264" << FrameSize(1920, 1080) << FrameFormat::PackingYUV422P
                          << FrameFormat::DominanceProgressive;
    QTest::newRow("interlaced") << "h264-interlaced.h264" << FrameSize(320, 240) << FrameFormat::PackingYUV422P
                                << ffprobeDominance(path("h264-interlaced.h264"));
}

void TestMainConceptKitDecoding::h264Encodings()
{
    QFETCH(QString, file);
    QFETCH(FrameSize, size);
    QFETCH(FrameFormat::PixelPacking, packing);
    QFETCH(FrameFormat::Dominance, dominance);
    MainConceptH264Decoder decoder(VideoEncoding::h264());
    const Decoded decoded = decodeAll(decoder, readPackets(path(file)));
    QCOMPARE(decoded.initResult, 2);
    QVERIFY(decoder.encoding().isComplete());
    QCOMPARE(decoder.encoding().encodedSize(), size);
    QCOMPARE(decoder.decoderOutputEncoding().pixelPacking(), packing);
    QCOMPARE(decoder.decoderOutputEncoding().dominance().value(), dominance);
    QCOMPARE(decoded.sizes.value(0), size);
}

void TestMainConceptKitDecoding::pictureSizeChangeMidStream()
{
    // The output frame stays the first size; later pictures are scaled into it, as ffmpeg
    // scales them to its first output size.
    MainConceptH264Decoder decoder(VideoEncoding::h264());
    const Decoded decoded = decodeAll(decoder, readPackets(path("two-sizes.h264")));
    const QStringList expected = ffmpegChecksums(path("two-sizes.h264"), {"-pix_fmt", "yuv422p"});
    QCOMPARE(decoded.sums.size(), 32);
    for (const FrameSize &size : decoded.sizes)
        QCOMPARE(size, FrameSize(320, 240));
    QCOMPARE(decoded.sums.mid(0, 24), expected.mid(0, 24));
    QCOMPARE(decoded.sums, expected);
}

void TestMainConceptKitDecoding::mdpmTimecodeInTheStream()
{
    Packets packets = readPackets(path("h264-1080.h264"));
    QVERIFY(packets.size() == 3 && packets.first().data.size() >= 1024);
    packets.first().data.prepend(mdpmSei(QByteArray("\x12\x34\x56\x10", 4)));
    MainConceptH264Decoder decoder(VideoEncoding::h264());
    const Decoded decoded = decodeAll(decoder, packets);
    QCOMPARE(decoded.sums, ffmpegChecksums(path("h264-1080.h264"), {"-pix_fmt", "yuv422p"}));
    const StreamMetadata metadata = decoder.streamMetadata();
    QVERIFY(metadata.hasTimecode);
    QCOMPARE(QString::asprintf("%02d:%02d:%02d:%02d", metadata.timecode.hours(), metadata.timecode.minutes(),
                 metadata.timecode.seconds(), metadata.timecode.frames()),
        QStringLiteral("10:56:34:12"));
}

void TestMainConceptKitDecoding::avcIntraWithoutParameterSets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<VideoEncoding>("encoding");
    QTest::newRow("class 100") << "avci100.h264" << VideoEncoding::avcIntra100Mbit720p();
    QTest::newRow("class 50") << "avci50.h264" << VideoEncoding::avcIntra50Mbit720p();
}

void TestMainConceptKitDecoding::avcIntraWithoutParameterSets()
{
    QFETCH(QString, file);
    QFETCH(VideoEncoding, encoding);
    Packets packets = readPackets(path(file));
    QCOMPARE(packets.size(), 24);
    for (Packet &packet : packets) {
        packet.data = withoutUnits(packet.data, {7, 8});
        QVERIFY(!packet.data.contains(QByteArray("\x00\x00\x01\x67", 4)));
    }
    MainConceptAvcIntraDecoder decoder(encoding, FrameRate(25, 1, false));
    MessageCapture capture;
    // Initialisation reads 21 of them; the first six are enough to decode.
    const Decoded decoded = decodeAll(decoder, packets, 6);
    QCOMPARE(decoded.initResult, 2);
    QVERIFY(capture.warnings().contains(
        QStringLiteral("MainConceptAvcIntraDecoder::initializeWithData: unable to find the SPS/PPS headers after 20 "
                       "tries. Trying to use stock headers")));
    QCOMPARE(decoder.parameterSetBlock().size(), 512);
    const FrameSize size = decoded.sizes.value(0);
    QCOMPARE(decoded.sums, ffmpegV210Checksums(path(file), size.width(), size.height(), 6));
}

void TestMainConceptKitDecoding::frameTypesLikeFFprobe_data()
{
    using Make = std::function<VideoDecoder *()>;
    QTest::addColumn<QString>("file");
    QTest::addColumn<Make>("make");
    QTest::newRow("H.264") << "h264-420.h264" << Make([] { return new MainConceptH264Decoder(VideoEncoding::h264()); });
    QTest::newRow("H.264 interlaced") << "h264-interlaced.h264"
                                      << Make([] { return new MainConceptH264Decoder(VideoEncoding::h264()); });
    QTest::newRow("MPEG-2") << "mpeg2-open.m2v"
                            << Make([] { return new MainConceptMpeg2Decoder(VideoEncoding::miscMpeg2()); });
    QTest::newRow("MPEG-1") << "mpeg1.m1v" << Make([] { return new MainConceptMpeg2Decoder(VideoEncoding::mpeg1()); });
}

void TestMainConceptKitDecoding::frameTypesLikeFFprobe()
{
    using Make = std::function<VideoDecoder *()>;
    QFETCH(QString, file);
    QFETCH(Make, make);
    std::unique_ptr<VideoDecoder> decoder(make());
    const QHash<qint64, FrameType> types = ffprobeTypes(path(file));
    Packets packets = readPackets(path(file));
    QVERIFY(!packets.isEmpty());
    QSet<FrameType> seen;
    for (Packet &packet : packets) {
        QVERIFY(types.contains(packet.position));
        Mem::BlockRef holder = holderOf(packet.data);
        QCOMPARE(decoder->frameType(holder.constSection()), types.value(packet.position));
        seen << types.value(packet.position);
    }
    QCOMPARE(seen, (QSet<FrameType> {FrameTypeI, FrameTypeP, FrameTypeB}));
    // Bytes without a picture header.
    QByteArray none(64, '\x07');
    Mem::BlockRef holder = holderOf(none);
    if (file.endsWith(QLatin1String("v")))
        QCOMPARE(decoder->frameType(holder.constSection()), FrameTypeUnknown);
}

void TestMainConceptKitDecoding::damagedPackets_data()
{
    using Damage = std::function<void(Packets &)>;
    QTest::addColumn<QString>("file");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("h264");
    const Damage truncated = [](Packets &packets) {
        for (int i : {2, 3, 5})
            packets[i].data.truncate(packets[i].data.size() / 3);
    };
    const Damage corrupted = [](Packets &packets) {
        for (int i : {1, 4, 6}) {
            QByteArray &bytes = packets[i].data;
            for (int at = 8; at < bytes.size(); at += 7)
                bytes[at] = char(bytes[at] ^ 0x5A);
        }
    };
    QTest::newRow("H.264 truncated") << "h264-420.h264" << truncated << true;
    QTest::newRow("H.264 corrupted") << "h264-420.h264" << corrupted << true;
    QTest::newRow("MPEG-2 truncated") << "mpeg2-open.m2v" << truncated << false;
    QTest::newRow("MPEG-2 corrupted") << "mpeg2-open.m2v" << corrupted << false;
}

void TestMainConceptKitDecoding::damagedPackets()
{
    using Damage = std::function<void(Packets &)>;
    QFETCH(QString, file);
    QFETCH(Damage, damage);
    QFETCH(bool, h264);
    Packets packets = readPackets(path(file));
    const QStringList expected = ffmpegChecksums(path(file), {"-pix_fmt", "yuv422p"});
    damage(packets);
    std::unique_ptr<VideoDecoder> decoder;
    if (h264)
        decoder.reset(new MainConceptH264Decoder(VideoEncoding::h264()));
    else
        decoder.reset(new MainConceptMpeg2Decoder(sized(VideoEncoding::miscMpeg2(), 320, 240)));
    MessageCapture capture;
    const Decoded decoded = decodeAll(*decoder, packets);
    QCOMPARE(decoded.initResult, 2);
    // Whatever the damage did to the first GOP, the decoder is whole again from the second on.
    QVERIFY(decoded.sums.size() >= expected.size() - 12);
    QCOMPARE(decoded.sums.mid(decoded.sums.size() - 12), expected.mid(expected.size() - 12));
}

void TestMainConceptKitDecoding::mjpegAtAnotherSize()
{
    // Pictures of another size than the encoding's are scaled into its picture.
    MainConceptMJPEGDecoder decoder(sized(VideoEncoding::mjpg(), 160, 120));
    const Decoded decoded = decodeAll(decoder, readPackets(path("mjpeg.avi")));
    QCOMPARE(decoded.sizes.value(0), FrameSize(160, 120));
    QCOMPARE(decoded.sums, ffmpegChecksums(path("mjpeg.avi"), {"-vf", "scale=160:120", "-pix_fmt", "yuyv422"}));
}

void TestMainConceptKitDecoding::mjpegPictureThatDoesNotDecode()
{
    Packets packets = readPackets(path("mjpeg.avi"));
    MainConceptMJPEGDecoder decoder(sized(VideoEncoding::mjpg(), 320, 240));
    QCOMPARE(decoder.initialize(), 2);
    QByteArray garbage(500, '\x33');
    Mem::BlockRef bad = holderOf(garbage);
    int consumed = 0;
    int errors = 0;
    MessageCapture capture;
    QCOMPARE(decoder.decodeSomeData(bad.constSection(), consumed, errors), 0);
    QCOMPARE(consumed, 500);
    QVERIFY(!decoder.haveFrame());
    QVERIFY(capture.warnings().contains(QStringLiteral("MainConceptMJPEGDecoder: decode error 0")));
    Mem::BlockRef good = holderOf(packets[1].data);
    QCOMPARE(decoder.decodeSomeData(good.constSection(), consumed, errors), 2);
    QVERIFY(decoder.haveFrame());
    QCOMPARE(checksum(decoder.frame()), ffmpegChecksums(path("mjpeg.avi"), {"-pix_fmt", "yuyv422"}).value(1));
    QVERIFY(!decoder.haveFrame());
}

QTEST_GUILESS_MAIN(TestMainConceptKitDecoding)
#include "tst_mainconceptkitdecoding.moc"
