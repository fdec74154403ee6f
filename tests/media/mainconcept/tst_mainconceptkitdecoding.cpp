// The codec-kit video decoders on streams made by ffmpeg, against ffmpeg's own decoding of them
// (frame checksums in the same pixel format, with the same libswscale flags) and ffprobe's frame
// types.
#include "media/codeckit/BufStream.h"
#include "media/h264/NalUnitParser.h"
#include "media/mainconcept/MainConceptAvcIntraDecoder.h"
#include "media/mainconcept/MainConceptH264Decoder.h"
#include "media/mainconcept/MainConceptHevcDecoder.h"
#include "media/mainconcept/MainConceptJ2KDecoder.h"
#include "media/mainconcept/MainConceptMJPEGDecoder.h"
#include "media/mainconcept/MainConceptMpeg2Decoder.h"
#include "media/pictures/Packing.h"
#include "media/pictures/Picture.h"
#include "util/mem/BlockRef.h"
#include "util/profile/ElapsedClock.h"
#include "util/settings/Settings.h"

#include "HevcSeiBytes.h"

#include "KitDecodingMedia.h"
#include "MediaTools.h"
#include "MessageCapture.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using namespace Media;

namespace {

// The path comes from the build, as a macro.
const QString ffprobe = QStringLiteral(ZUREDI_FFPROBE);

// ffmpeg's "v210" frames of the file, each line cut to the bytes a picture of the width holds,
// as checksums; the rest of a line is padding.
QStringList ffmpegV210Checksums(const QString &path, int width, int height, int frames = 0)
{
    QByteArray output;
    QStringList arguments {"-v", "error", "-i", path, "-pix_fmt", "yuv422p10le", "-c:v", "v210"};
    // A count of 0 means the whole file.
    if (frames > 0)
        arguments << "-frames:v" << QString::number(frames);
    if (!TestMedia::runTool(ffmpeg, arguments + QStringList {"-f", "rawvideo", "-"}, &output))
        return {};
    // v210 stores 48 pixels in 128 bytes and rounds a line up to whole groups: a width of 320
    // takes 7 groups, or 896 bytes. The count of valid bytes comes from the picture's own packing,
    // so both sides hash the same part of each line.
    const int line = (width + 47) / 48 * 128;
    const int valid = Packing(FrameFormat::PackingUYVY10).bytesPerLine(width, 0);
    QStringList sums;
    // Counts whole frames; an incomplete one at the end of the output is left out. At 320x240 a
    // frame is 896 * 240 = 215040 bytes.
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
    // The read interval stops ffprobe after one frame. It prints the two flags on one line, the
    // interlaced flag first.
    TestMedia::runTool(ffprobe,
        {"-v", "error", "-select_streams", "v:0", "-show_frames", "-read_intervals", "%+#1", "-show_entries",
            "frame=interlaced_frame,top_field_first", "-of", "csv=p=0", path},
        &output);
    const QList<QByteArray> fields = output.split('\n').value(0).trimmed().split(',');
    // "1,1" means top field first and "1,0" bottom field first. Anything that doesn't begin with 1
    // counts as progressive, and so does the empty output of a run that failed.
    if (fields.value(0) != "1")
        return FrameFormat::DominanceProgressive;
    return fields.value(1) == "1" ? FrameFormat::DominanceTopFieldFirst : FrameFormat::DominanceBottomFieldFirst;
}

// ffprobe's picture type of each packet, by its position in the file.
QHash<qint64, FrameType> ffprobeTypes(const QString &path)
{
    QByteArray output;
    QHash<qint64, FrameType> types;
    // A failed run gives an empty table, which frameTypesLikeFFprobe() notices at its first
    // packet.
    if (!TestMedia::runTool(ffprobe,
            {"-v", "error", "-select_streams", "v:0", "-show_frames", "-show_entries", "frame=pkt_pos,pict_type", "-of",
                "csv=p=0", path},
            &output))
        return types;
    // Lines of a position and a type; side data comes on lines of its own.
    for (const QByteArray &line : output.split('\n')) {
        // A line counts when its first field is a number and its second is one of the three
        // letters, so a position that ffprobe doesn't know is skipped along with the side data.
        const QList<QByteArray> fields = line.trimmed().split(',');
        bool isPosition = false;
        const qint64 position = fields.value(0).toLongLong(&isPosition);
        const QByteArray type = fields.value(1);
        if (isPosition && (type == "I" || type == "P" || type == "B"))
            types.insert(position, type == "I" ? FrameTypeI : type == "P" ? FrameTypeP : FrameTypeB);
    }
    return types;
}

// What decodeAll() saw of a stream. sums and sizes run in parallel, one entry for each picture in
// the order it was taken.
struct Decoded
{
    QStringList sums;
    QList<FrameSize> sizes;
    // The error counts that decodeSomeData() reported, added up over the packets.
    int errors = 0;
    // Packets for which decodeSomeData() returned 0. Decoding goes on after them, so damaged
    // streams can be run to their end.
    int failedSteps = 0;
    // 2 means ready to decode and 1 that the decoder still wants data. With any value but 2 no
    // picture was taken.
    int initResult = -1;
};

// Decodes the packets as the general reader does: initialisation (with data while asked), a
// flush and a seek to the start, every packet (or the first ones), the flush at the end.
Decoded decodeAll(VideoDecoder &decoder, Packets packets, int decodeCount = -1)
{
    Decoded decoded;
    // Empties the decoder's queue, since one packet may release several pictures or none.
    auto take = [&] {
        while (decoder.haveFrame()) {
            const Picture picture = decoder.frame();
            decoded.sums << checksum(picture);
            decoded.sizes << picture.fullSize();
        }
    };
    int result = decoder.initialize();
    int used = 0;
    // A decoder that needs no data returns 2 from initialize() and skips this loop. Others get
    // packets until the result is no longer 1.
    for (int i = 0; result == 1 && i < packets.size(); ++i) {
        Mem::BlockRef holder = holderOf(packets[i].data);
        result = decoder.initializeWithData(holder.constSection(), used);
    }
    decoded.initResult = result;
    // Also reached when the packets run out while the decoder still asks for more; the result is
    // then 1.
    if (result != 2)
        return decoded;
    // Initialisation has already fed the first packets, and the loop below starts again from
    // packet 0. What the decoder still holds has to go first, or the early pictures would come out
    // twice.
    decoder.flush();
    decoder.notifySeeked();
    // Cut here and not earlier, so that initialisation may read more packets than are decoded
    // afterwards; avcIntraWithoutParameterSets() needs that.
    if (decodeCount >= 0)
        packets = packets.mid(0, decodeCount);
    for (Packet &packet : packets) {
        Mem::BlockRef holder = holderOf(packet.data);
        int errors = 0;
        if (decoder.decodeSomeData(holder.constSection(), used, errors) == 0)
            ++decoded.failedSteps;
        decoded.errors += errors;
        // Taken after every packet and while its holder is still alive.
        take();
    }
    // As the reader ends: a flush for each picture still wanted.
    while (decoder.flush() && decoder.haveFrame())
        take();
    return decoded;
}

QByteArray startCode()
{
    // The length is given because the text begins with zero bytes; without it the array would end
    // at the first of them and be empty.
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
        // Puts the next unit into "unit"; a null one means there are no more. A negative length
        // marks the last unit, which is why it is looked at after the unit has been kept.
        const int length = find_nal_unit(data, unit);
        if (unit.isNull())
            break;
        // The low five bits of a unit's first byte are its H.264 type: 0x67 & 0x1F is 7, a
        // sequence parameter set. Units that stay get a four-byte start code, whichever length
        // they had before.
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
    // Two entries follow, each a tag byte and four bytes of data. The first is filler that the
    // decoder has to step over to reach the timecode under tag 0x13.
    payload += char(2);
    payload += QByteArray("\x18\x01\x02\x03\x04", 5);
    payload += char(0x13) + timecode;
    // Unit type 6 is SEI and payload type 5 is unregistered user data. With a timecode of four
    // bytes the payload is 16 + 4 + 1 + 5 + 5 = 31 bytes, which fits the single size byte. The
    // last byte holds the stop bit.
    return startCode() + QByteArray("\x06\x05", 2) + char(payload.size()) + payload + char(0x80);
}

// Options of the group "hevc" for as long as it lives.
class HevcOptions
{
public:
    // Create it before the decoder that is to see the options; locals are destroyed in reverse
    // order, so the options then outlive that decoder.
    explicit HevcOptions(const QVariantMap &options)
    {
        for (auto it = options.constBegin(); it != options.constEnd(); ++it) {
            Settings::Key key("hevc");
            key += Settings::Key(it.key());
            Settings::instance()->setValue(key, it.value());
            m_keys << key;
        }
    }
    // Runs also when a failed check leaves the test early. The keys go back to unset and not to an
    // earlier value, so an object nested inside another with the same key undoes the outer one's
    // setting as well.
    ~HevcOptions()
    {
        for (const Settings::Key &key : qAsConst(m_keys))
            Settings::instance()->setValue(key, QVariant());
    }

private:
    QList<Settings::Key> m_keys;
};

// The access unit with the prefix SEI unit before its first picture slice.
QByteArray withPrefixSei(const QByteArray &unit, const QByteArray &sei)
{
    // Looks for the three-byte start code, which is also the tail of the four-byte one, so both
    // kinds are found.
    for (int at = unit.indexOf(QByteArray("\x00\x00\x01", 3)); at >= 0 && at + 3 < unit.size();
         at = unit.indexOf(QByteArray("\x00\x00\x01", 3), at + 3)) {
        // In HEVC the unit type is the six bits after the first one, and types below 32 are
        // picture slices. 0x40 gives 32, a parameter set, and the search goes on; 0x28 gives 20, a
        // slice.
        if (((uint8_t(unit[at + 3]) >> 1) & 0x3F) < 32) {
            // A zero before the three bytes belongs to a four-byte start code, so the SEI goes in
            // before it and the slice keeps its own start code whole.
            const int start = at > 0 && unit[at - 1] == 0 ? at - 1 : at;
            return unit.left(start) + startCode() + sei + unit.mid(start);
        }
    }
    // Without a slice the bytes come back unchanged; hevcTimeCode() compares the sizes to notice
    // that.
    return unit;
}

// ffmpeg's MD5 of all the file's frames in the pixel format, as hexadecimal digits.
QByteArray ffmpegStreamMd5(const QString &path, const QString &pixelFormat)
{
    QByteArray output;
    if (!TestMedia::runTool(ffmpeg,
            {"-v", "error", "-i", path, "-sws_flags", "bicubic", "-pix_fmt", pixelFormat, "-f", "md5", "-"}, &output))
        return {};
    return output.trimmed().mid(4); // after "MD5="
}

// Counts in nanoseconds and is never set back; the time between two looks is what matters.
qint64 s_fakeNow = 0;
// A clock 20 ms on at every look.
qint64 slowClock()
{
    // Any stretch between two looks measures at least 20 ms, so code that reports slow blocks does
    // so without the test having to wait.
    return s_fakeNow += 20 * 1000 * 1000;
}

VideoEncoding sized(VideoEncoding encoding, int width, int height)
{
    // The encoding is the function's own copy, so the caller's value stays without a size. It
    // stands in for the size that a container would tell the decoder.
    encoding.setGeometry(FrameGeometry::simple(width, height), true);
    return encoding;
}

} // namespace

// QtTest keeps table columns as QVariants, so each type that Qt doesn't know by itself has to be
// declared before addColumn() and QFETCH can use it.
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
    void hevcPictureHashes_data();
    void hevcPictureHashes();
    void hevcMd5Report_data();
    void hevcMd5Report();
    void hevcPictureStatus_data();
    void hevcPictureStatus();
    void hevcRunningMd5_data();
    void hevcRunningMd5();
    void hevcProcessorCount_data();
    void hevcProcessorCount();
    void hevcTimeCode_data();
    void hevcTimeCode();
    void hevcDebugProfile_data();
    void hevcDebugProfile();
    void hevcSeiTypes();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Holds the generated streams for all tests and is removed with the test object.
    QTemporaryDir m_dir;
};

void TestMainConceptKitDecoding::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Settings::setConfFile(path("client.conf"));
    Settings::instance()->setDefaultStoreType(Settings::MemoryStore);
    // One ffmpeg run: output name, picture size, number of frames and encoder arguments. The
    // container follows from the name's ending, except where the arguments give the format.
    struct Fixture
    {
        QString name;
        QString size;
        int frames;
        QStringList encoding;
    };
    // A key frame comes at least every 12 frames, so the 24-frame stream has a second group of
    // pictures; damagedPackets() relies on that. Up to two B frames in a row give
    // frameTypesLikeFFprobe() all three types.
    const QStringList x264 {"-c:v", "libx264", "-preset", "veryfast", "-x264-params", "keyint=12:bframes=2"};
    // hash=1 writes an MD5 picture hash into the stream for every picture, which
    // hevcPictureHashes() and hevcSeiTypes() check against.
    const QStringList x265 {"-c:v", "libx265", "-x265-params", "hash=1:keyint=12:bframes=2:log-level=error"};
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
        {"hevc-8.hevc", "320x240", 12, x265 + QStringList {"-pix_fmt", "yuv420p"}},
        {"hevc-10.hevc", "320x240", 12, x265 + QStringList {"-pix_fmt", "yuv420p10le"}},
        {"hevc-12.hevc", "320x240", 12, x265 + QStringList {"-pix_fmt", "yuv420p12le"}},
        {"avci100-4.h264", "1280x720", 4,
            {"-c:v", "libx264", "-avcintra-class", "100", "-pix_fmt", "yuv422p10le", "-f", "h264"}},
        {"avci50-4.h264", "960x720", 4,
            {"-c:v", "libx264", "-avcintra-class", "50", "-pix_fmt", "yuv420p10le", "-f", "h264"}},
    };
    // All at once: they are independent.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const Fixture &fixture : fixtures) {
        // Held by pointer because a QProcess can't be copied or moved into the vector. The
        // forwarded error channel puts ffmpeg's own messages into the test's output.
        processes.emplace_back(new QProcess);
        processes.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The source is a synthetic test pattern at 25 frames per second, the rate that the
        // timecode tests expect.
        processes.back()->start(ffmpeg,
            QStringList {"-v", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("testsrc2=size=%1:rate=25").arg(fixture.size), "-frames:v",
                QString::number(fixture.frames)}
                + fixture.encoding + QStringList {path(fixture.name)});
    }
    // Waits in order of starting, which costs no time, since the others run on meanwhile. A
    // process that never started fails the first check, and one that ffmpeg ended with an error
    // fails the second.
    for (const auto &process : processes) {
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitCode(), 0);
    }

    // The raw streams are joined byte after byte, which works because they have no container
    // around them.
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
    // Six times four pictures make 24, more than the 21 packets that initialisation reads before
    // it falls back to its stock headers.
    QVERIFY(join("avci50.h264", QVector<QString>(6, "avci50-4.h264").toList()));
}

void TestMainConceptKitDecoding::decodesLikeFFmpeg_data()
{
    using Make = std::function<VideoDecoder *()>;
    QTest::addColumn<QString>("file");
    // A factory and not a decoder, so that each one is created when its row runs and belongs to
    // that row.
    QTest::addColumn<Make>("make");
    // Arguments for ffmpeg's conversion, or the single word "v210", which decodesLikeFFmpeg()
    // takes as a sign to use ffmpegV210Checksums().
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
    // interl=1 makes ffmpeg scale the chroma of each field by itself. Scaled as whole frames, the
    // chroma would mix the two fields and the checksums would differ from the decoder's.
    QTest::newRow("H.264 interlaced, 4:2:0 chroma by field")
        << "h264-interlaced.h264" << Make([] { return new MainConceptH264Decoder(VideoEncoding::h264()); })
        << QStringList {"-vf", "scale=interl=1", "-pix_fmt", "yuv422p"};
    QTest::newRow("AVC-Intra 100") << "avci100-4.h264" << Make([] {
        return new MainConceptAvcIntraDecoder(VideoEncoding::avcIntra100Mbit720p(), FrameRate(25, 1, false));
    }) << QStringList {"v210"};
    QTest::newRow("AVC-Intra 50") << "avci50-4.h264" << Make([] {
        return new MainConceptAvcIntraDecoder(VideoEncoding::avcIntra50Mbit720p(), FrameRate(25, 1, false));
    }) << QStringList {"v210"};
    // The options' default FourCC at 8 bits is "I444".
    QTest::newRow("HEVC 8-bit into 4:4:4 planar")
        << "hevc-8.hevc" << Make([] { return new MainConceptHevcDecoder(VideoEncoding::hevc()); })
        << QStringList {"-pix_fmt", "yuv444p"};
    QTest::newRow("HEVC 10-bit into v210")
        << "hevc-10.hevc" << Make([] { return new MainConceptHevcDecoder(VideoEncoding::hevc()); })
        << QStringList {"v210"};
    // A stream of another size than the container's is scaled into the picture of the container's
    // size, the only one the kit writes into.
    QTest::newRow("HEVC at the requested size")
        << "hevc-8.hevc" << Make([] { return new MainConceptHevcDecoder(sized(VideoEncoding::hevc(), 160, 120)); })
        << QStringList {"-vf", "scale=160:120", "-pix_fmt", "yuv444p"};
    QTest::newRow("HEVC 12-bit into 12-bit 4:4:4 planar")
        << "hevc-12.hevc" << Make([] { return new MainConceptHevcDecoder(VideoEncoding::hevc()); })
        << QStringList {"-pix_fmt", "yuv444p12le"};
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
    // Decoded before ffmpeg is asked, because the v210 checksums need the size of the decoder's
    // first picture to find the lines.
    const Decoded decoded = decodeAll(*decoder, readPackets(path(file)));
    const FrameSize size = decoded.sizes.value(0);
    const QStringList expected = options == QStringList {"v210"}
        ? ffmpegV210Checksums(path(file), size.width(), size.height())
        : ffmpegChecksums(path(file), options);
    // Without this a failed ffmpeg run and a decoder that gave no pictures would compare as equal.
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
    // The bit depth of the stream chooses the packing: 10 bits come out as PackingUYVY10, 8 bits
    // as planar 4:2:2.
    QTest::newRow("10-bit 4:2:2") << "h264-422-10.h264" << FrameSize(320, 240) << FrameFormat::PackingUYVY10
                                  << FrameFormat::DominanceProgressive;
    QTest::newRow("1080") << "h264-1080.h264" << FrameSize(1920, 1080) << FrameFormat::PackingYUV422P
                          << FrameFormat::DominanceProgressive;
    // Asked of ffprobe while the table is being built. That is possible because QtTest runs
    // initTestCase(), which makes the file, before any data function.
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
    // The size shown and not the coded one: for the 1080 row it has to be 1080 although H.264
    // codes whole macroblocks, 1088 lines.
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
    // 24 pictures of 320x240 followed by 8 of 176x144.
    QCOMPARE(decoded.sums.size(), 32);
    for (const FrameSize &size : decoded.sizes)
        QCOMPARE(size, FrameSize(320, 240));
    // The unscaled pictures are compared by themselves first, so a failure here points at the
    // first stream and one in the next line alone at the change of size.
    QCOMPARE(decoded.sums.mid(0, 24), expected.mid(0, 24));
    QCOMPARE(decoded.sums, expected);
}

void TestMainConceptKitDecoding::mdpmTimecodeInTheStream()
{
    Packets packets = readPackets(path("h264-1080.h264"));
    QVERIFY(packets.size() == 3 && packets.first().data.size() >= 1024);
    // The four bytes are read as decimal digits, from the smallest unit up: 0x12 frames, 0x34
    // seconds, 0x56 minutes, 0x10 hours. That gives the 10:56:34:12 expected below.
    packets.first().data.prepend(mdpmSei(QByteArray("\x12\x34\x56\x10", 4)));
    MainConceptH264Decoder decoder(VideoEncoding::h264());
    const Decoded decoded = decodeAll(decoder, packets);
    // The added unit must not change the pictures.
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
    // The six repeats of four pictures that initTestCase() joined. With fewer than 21 packets,
    // initialisation would run out before it turns to the stock headers.
    QCOMPARE(packets.size(), 24);
    for (Packet &packet : packets) {
        // Types 7 and 8 are the sequence and picture parameter sets. The check after it makes sure
        // that no sequence parameter set, whose first byte is 0x67 here, is left behind a start
        // code.
        packet.data = withoutUnits(packet.data, {7, 8});
        QVERIFY(!packet.data.contains(QByteArray("\x00\x00\x01\x67", 4)));
    }
    MainConceptAvcIntraDecoder decoder(encoding, FrameRate(25, 1, false));
    // In place before decoding starts, since the warning comes during initialisation.
    MessageCapture capture;
    // Initialisation reads 21 of them; the first six are enough to decode.
    const Decoded decoded = decodeAll(decoder, packets, 6);
    QCOMPARE(decoded.initResult, 2);
    QVERIFY(capture.warnings().contains(
        QStringLiteral("MainConceptAvcIntraDecoder::initializeWithData: unable to find the SPS/PPS headers after 20 "
                       "tries. Trying to use stock headers")));
    QCOMPARE(decoder.parameterSetBlock().size(), 512);
    const FrameSize size = decoded.sizes.value(0);
    // The parameter sets are still in the file that ffmpeg reads, so equal checksums show that the
    // stock headers describe these pictures as well as the stream's own did.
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
    // Keyed by the packet's position in the file, which both ffprobe and the packet reader report.
    // An index wouldn't do, as ffprobe lists frames in display order and packets come in decoding
    // order.
    const QHash<qint64, FrameType> types = ffprobeTypes(path(file));
    Packets packets = readPackets(path(file));
    QVERIFY(!packets.isEmpty());
    QSet<FrameType> seen;
    for (Packet &packet : packets) {
        QVERIFY(types.contains(packet.position));
        Mem::BlockRef holder = holderOf(packet.data);
        // The decoder hasn't been initialised: the type has to come from the bytes of the packet
        // alone.
        QCOMPARE(decoder->frameType(holder.constSection()), types.value(packet.position));
        seen << types.value(packet.position);
    }
    // Makes sure that the stream held all three types, so that a row can't pass on key frames
    // alone.
    QCOMPARE(seen, (QSet<FrameType> {FrameTypeI, FrameTypeP, FrameTypeB}));
    // Bytes without a picture header.
    QByteArray none(64, '\x07');
    Mem::BlockRef holder = holderOf(none);
    // Of the file names in the table, those that end in "v" are the two MPEG ones.
    if (file.endsWith(QLatin1String("v")))
        QCOMPARE(decoder->frameType(holder.constSection()), FrameTypeUnknown);
}

void TestMainConceptKitDecoding::damagedPackets_data()
{
    using Damage = std::function<void(Packets &)>;
    QTest::addColumn<QString>("file");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("h264");
    // Keeps the first third of three packets, so they still begin as pictures but stop in the
    // middle.
    const Damage truncated = [](Packets &packets) {
        for (int i : {2, 3, 5})
            packets[i].data.truncate(packets[i].data.size() / 3);
    };
    // Flips bits in every seventh byte from the ninth on. The first eight stay as they are, so the
    // start code at the front is still found and the damage falls on what comes after it.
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
    // Made from the file, which is whole; the damage touches the packets in memory.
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
    // Counted from the end, because the number of pictures lost from the first group may vary. The
    // last 12 are the second group, and they have to match ffmpeg's exactly.
    QCOMPARE(decoded.sums.mid(decoded.sums.size() - 12), expected.mid(expected.size() - 12));
}

void TestMainConceptKitDecoding::mjpegAtAnotherSize()
{
    // Pictures of another size than the encoding's are scaled into its picture.
    MainConceptMJPEGDecoder decoder(sized(VideoEncoding::mjpg(), 160, 120));
    const Decoded decoded = decodeAll(decoder, readPackets(path("mjpeg.avi")));
    QCOMPARE(decoded.sizes.value(0), FrameSize(160, 120));
    // Both sides scale from the same decoded pictures, so equal sums also mean the same scaling
    // method.
    QCOMPARE(decoded.sums, ffmpegChecksums(path("mjpeg.avi"), {"-vf", "scale=160:120", "-pix_fmt", "yuyv422"}));
}

void TestMainConceptKitDecoding::mjpegPictureThatDoesNotDecode()
{
    Packets packets = readPackets(path("mjpeg.avi"));
    MainConceptMJPEGDecoder decoder(sized(VideoEncoding::mjpg(), 320, 240));
    // This decoder is ready at once and asks for no data, so the test can go straight to
    // decodeSomeData().
    QCOMPARE(decoder.initialize(), 2);
    QByteArray garbage(500, '\x33');
    Mem::BlockRef bad = holderOf(garbage);
    int consumed = 0;
    int errors = 0;
    MessageCapture capture;
    QCOMPARE(decoder.decodeSomeData(bad.constSection(), consumed, errors), 0);
    // The packet counts as used up although it gave no picture; a reader that goes by this count
    // moves on to the next one and isn't stuck on the bad bytes.
    QCOMPARE(consumed, 500);
    QVERIFY(!decoder.haveFrame());
    QVERIFY(capture.warnings().contains(QStringLiteral("MainConceptMJPEGDecoder: decode error 0")));
    Mem::BlockRef good = holderOf(packets[1].data);
    // The same decoder goes on after the failure, without a flush or a new start.
    QCOMPARE(decoder.decodeSomeData(good.constSection(), consumed, errors), 2);
    QVERIFY(decoder.haveFrame());
    // The second packet gives ffmpeg's second frame although the first packet was never fed, as
    // each Motion-JPEG picture stands alone.
    QCOMPARE(checksum(decoder.frame()), ffmpegChecksums(path("mjpeg.avi"), {"-pix_fmt", "yuyv422"}).value(1));
    // Taking the picture has emptied the decoder: one packet gives one picture.
    QVERIFY(!decoder.haveFrame());
}

void TestMainConceptKitDecoding::hevcPictureHashes_data()
{
    QTest::addColumn<QString>("fourcc");
    QTest::addColumn<QString>("report");
    // The stream's hashes cover its 4:2:0 planes: only Y matches a 4:4:4 picture.
    QTest::newRow("8-bit 4:2:0 as it is") << "I420"
                                          << "MD5 [ OK ]";
    QTest::newRow("8-bit into 4:4:4") << "I444"
                                      << "MD5 [ U - failed V - failed ]";
}

void TestMainConceptKitDecoding::hevcPictureHashes()
{
    QFETCH(QString, fourcc);
    QFETCH(QString, report);
    // Builds the full key of an option in the "hevc" group.
    const auto option = [](const char *name) {
        Settings::Key key("hevc");
        key += Settings::Key(name);
        return key;
    };
    // The check runs only when the decoder is not quiet.
    Settings::instance()->setValue(option("quiet"), false);
    Settings::instance()->setValue(option("md5-frame"), true);
    Settings::instance()->setValue(option("fourcc"), fourcc);
    MainConceptHevcDecoder decoder(VideoEncoding::hevc());
    QStringList reports;
    Packets packets = readPackets(path("hevc-8.hevc"));
    int result = decoder.initialize();
    // Fails here if the quiet option has kept the check off, and not later with reports that are
    // hard to read.
    QVERIFY(decoder.config().md5Frame);
    int used = 0;
    for (int i = 0; result == 1 && i < packets.size(); ++i) {
        Mem::BlockRef holder = holderOf(packets[i].data);
        result = decoder.initializeWithData(holder.constSection(), used);
        // There is no flush and seek after initialisation, unlike in decodeAll(), so the pictures
        // it has already decoded are taken here.
        while (result == 2 && decoder.haveFrame()) {
            QVERIFY(!decoder.frame().isNull());
            // Read right after frame(), because it describes the picture taken last.
            reports << decoder.lastPictureStatus();
        }
        // Goes on with the packet after the one that ended initialisation, so each packet is fed
        // once. The outer loop then stops by itself, since the result is no longer 1.
        for (int j = i + 1; result == 2 && j < packets.size(); ++j) {
            Mem::BlockRef next = holderOf(packets[j].data);
            int errors = 0;
            decoder.decodeSomeData(next.constSection(), used, errors);
            while (decoder.haveFrame()) {
                QVERIFY(!decoder.frame().isNull());
                reports << decoder.lastPictureStatus();
            }
        }
    }
    // Brings out the pictures that the decoder still holds back for reordering.
    while (decoder.flush() && decoder.haveFrame()) {
        QVERIFY(!decoder.frame().isNull());
        reports << decoder.lastPictureStatus();
    }
    Settings::instance()->setValue(option("quiet"), QVariant());
    Settings::instance()->setValue(option("md5-frame"), QVariant());
    Settings::instance()->setValue(option("fourcc"), QVariant());
    QCOMPARE(result, 2);
    // One report for each of the 12 pictures, and all of them the same.
    QCOMPARE(reports, QStringList(QVector<QString>(12, report).toList()));
}

void TestMainConceptKitDecoding::hevcMd5Report_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QList<bool>>("matches");
    QTest::addColumn<QString>("report");
    // Without a hash in the stream the report is "missing", even though the planes here are all
    // marked as matching.
    QTest::newRow("no hash") << false << QList<bool> {true, true, true} << "MD5 [ missing ]";
    QTest::newRow("all match") << true << QList<bool> {true, true, true} << "MD5 [ OK ]";
    QTest::newRow("luma fails") << true << QList<bool> {false, true, true} << "MD5 [ Y - failed ]";
    QTest::newRow("every plane fails") << true << QList<bool> {false, false, false}
                                       << "MD5 [ Y - failed U - failed V - failed ]";
}

void TestMainConceptKitDecoding::hevcMd5Report()
{
    QFETCH(bool, present);
    QFETCH(QList<bool>, matches);
    QFETCH(QString, report);
    // The order is Y, U, V, the order in which the report names the planes that fail.
    const bool planes[3] = {matches.at(0), matches.at(1), matches.at(2)};
    QCOMPARE(MainConceptHevcDecoder::md5Report(present, planes), report);
}

void TestMainConceptKitDecoding::hevcPictureStatus_data()
{
    QTest::addColumn<uint>("state");
    QTest::addColumn<bool>("md5Frame");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("status");
    // A picture counts as skipped when this flag is absent, so the state 0 gives SKIPPED. The
    // error flag is independent of it, and both words can appear together.
    const uint decoded = CodecKit::PIC_DECODED_FLAG;
    const uint error = CodecKit::PIC_ERROR_FLAG;
    QTest::newRow("decoded") << decoded << false << false << "";
    QTest::newRow("not decoded") << 0u << false << false << "SKIPPED";
    QTest::newRow("error") << (decoded | error) << false << false << "ERROR";
    QTest::newRow("error, not decoded") << error << false << false << "ERROR,SKIPPED";
    QTest::newRow("with the MD5 check") << decoded << true << true << "MD5 [ OK ]";
    // The words come in a fixed order and are joined by commas, with the MD5 part last.
    QTest::newRow("every word") << error << true << false << "ERROR,SKIPPED,MD5 [ missing ]";
}

void TestMainConceptKitDecoding::hevcPictureStatus()
{
    QFETCH(uint, state);
    QFETCH(bool, md5Frame);
    QFETCH(bool, present);
    QFETCH(QString, status);
    // All planes match in every row, so "present" alone decides between OK and missing.
    const bool planes[3] = {true, true, true};
    QCOMPARE(MainConceptHevcDecoder::pictureStatus(state, md5Frame, present, planes), status);
}

void TestMainConceptKitDecoding::hevcRunningMd5_data()
{
    QTest::addColumn<QString>("fourcc");
    QTest::addColumn<QString>("pixelFormat");
    // An empty FourCC keeps the decoder's own format, so the sum covers the 4:2:0 planes; with
    // "I444" it covers the converted picture.
    QTest::newRow("the kit's own 4:2:0") << ""
                                         << "yuv420p";
    QTest::newRow("converted to 4:4:4") << "I444"
                                        << "yuv444p";
}

void TestMainConceptKitDecoding::hevcRunningMd5()
{
    QFETCH(QString, fourcc);
    QFETCH(QString, pixelFormat);
    const HevcOptions options({{"md5", true}, {"fourcc", fourcc}});
    MainConceptHevcDecoder decoder(VideoEncoding::hevc());
    const Decoded decoded = decodeAll(decoder, readPackets(path("hevc-8.hevc")));
    // decodeAll() drops the pictures of initialisation before it takes any, so each of the 12 goes
    // into the sum once. One more or one less would change the digest.
    QCOMPARE(decoded.sums.size(), 12);
    // Over every picture taken, as ffmpeg's MD5 of all its frames.
    QCOMPARE(decoder.config().runningMd5.digest().toHex(), ffmpegStreamMd5(path("hevc-8.hevc"), pixelFormat));
}

void TestMainConceptKitDecoding::hevcProcessorCount_data()
{
    QTest::addColumn<int>("processors");
    // Packets more than with one thread before the first picture: in initialisation, and after
    // the start over that follows it (-1: by the core count, so only later).
    QTest::addColumn<int>("laterFirst");
    // The expected delay is the number of frame threads less one: 3 threads give 2 packets more, 5
    // give 4.
    QTest::addColumn<int>("laterAfter");
    QTest::newRow("one thread") << 1 << 0 << 0;
    // Frame threads: each holds a picture back.
    QTest::newRow("three frame threads") << 3 << 2 << 2;
    QTest::newRow("five frame threads") << 5 << 4 << 4;
    // Slice threads until the stream is known, frame threads from the start over on.
    QTest::newRow("default") << 0 << 0 << -1;
}

void TestMainConceptKitDecoding::hevcProcessorCount()
{
    QFETCH(int, processors);
    QFETCH(int, laterFirst);
    QFETCH(int, laterAfter);
    const Packets packets = readPackets(path("hevc-10.hevc"));
    // The packets taken before the first picture in initialisation and after the start over.
    const auto packetsBeforePictures = [&packets](int count) {
        // Lives until the lambda returns, so each count is set for its own decoder and is gone
        // before the next call.
        const HevcOptions options({{"cpu-num", count}});
        MainConceptHevcDecoder decoder(VideoEncoding::hevc());
        int result = decoder.initialize();
        int first = 0;
        int used = 0;
        // Ends with the number of packets fed, including the one whose result was no longer 1.
        for (; result == 1 && first < packets.size(); ++first) {
            QByteArray bytes = packets[first].data;
            Mem::BlockRef holder = holderOf(bytes);
            result = decoder.initializeWithData(holder.constSection(), used);
        }
        // The same start over that decodeAll() does; the delay after it is counted apart, because
        // the threading may change at this point.
        decoder.flush();
        decoder.notifySeeked();
        int after = 0;
        // decodeSomeData() returns 1 while no picture is ready and 2 when one is. The result is
        // set back to 1 here so that the loop can begin.
        for (result = 1; result == 1 && after < packets.size(); ++after) {
            QByteArray bytes = packets[after].data;
            Mem::BlockRef holder = holderOf(bytes);
            int errors = 0;
            result = decoder.decodeSomeData(holder.constSection(), used, errors);
        }
        // Past the end of the packets when none came (threads may be more than the packets).
        return QPair<int, int>(first, result == 2 ? after : int(packets.size()) + 1);
    };
    // The delay of the stream itself, from its reordering. The thread delays are measured against
    // it, so the test doesn't depend on how the encoder ordered the pictures.
    const QPair<int, int> single = packetsBeforePictures(1);
    const QPair<int, int> threaded = packetsBeforePictures(processors);
    QVERIFY(single.first > 0);
    QCOMPARE(threaded.first, single.first + laterFirst);
    // With -1 the exact delay depends on the machine, so it has to be larger than with one thread.
    // On a single core there is nothing to tell apart and the check is left out.
    if (laterAfter >= 0)
        QCOMPARE(threaded.second, single.second + laterAfter);
    else if (QThread::idealThreadCount() > 1)
        QVERIFY2(threaded.second > single.second, qPrintable(QString::number(threaded.second)));
    // The pictures are the same whatever the threads.
    const HevcOptions options({{"cpu-num", processors}});
    // Decodes the whole stream once more with the row's count, since the lambda stops at the first
    // picture.
    MainConceptHevcDecoder decoder(VideoEncoding::hevc());
    const Decoded decoded = decodeAll(decoder, packets);
    QCOMPARE(decoded.sums, ffmpegV210Checksums(path("hevc-10.hevc"), 320, 240));
}

void TestMainConceptKitDecoding::hevcTimeCode_data()
{
    QTest::addColumn<QByteArray>("payload"); // empty: no time code
    QTest::addColumn<QString>("timecode"); // empty: no start time code
    QTest::newRow("full time stamp") << timeCodePayload(10, 56, 34, 12, false, true) << "10:56:34:12";
    QTest::newRow("parts told one by one") << timeCodePayload(10, 56, 34, 12, false, false) << "10:56:34:12";
    // With the row "frame 25 at 25 fps" this fixes the upper limit: frames run from 0 to 24.
    QTest::newRow("last frame of a second") << timeCodePayload(23, 59, 59, 24, false, true) << "23:59:59:24";
    // Parts not told come as -1 from the kit.
    QTest::newRow("no hours or minutes told") << timeCodePayload(0, 0, 34, 12, false, false, 1) << "";
    QTest::newRow("frames only") << timeCodePayload(0, 0, 0, 12, false, false, 0) << "";
    // A value outside its range makes the whole time code void; nothing is clamped or carried over
    // into the next minute.
    QTest::newRow("minute 60") << timeCodePayload(10, 60, 34, 12, false, true) << "";
    QTest::newRow("second 60") << timeCodePayload(10, 56, 60, 12, false, true) << "";
    QTest::newRow("frame 25 at 25 fps") << timeCodePayload(10, 56, 34, 25, false, true) << "";
    QTest::newRow("hour 24") << timeCodePayload(24, 0, 0, 0, false, true) << "";
    QTest::newRow("none") << QByteArray() << "";
}

void TestMainConceptKitDecoding::hevcTimeCode()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, timecode);
    Packets packets = readPackets(path("hevc-8.hevc"));
    QCOMPARE(packets.size(), 12);
    if (!payload.isEmpty()) {
        const QByteArray before = packets[0].data;
        // 136 is the SEI payload type of the HEVC time code. The unit goes into the first packet,
        // as the metadata holds the time code at the start of the stream.
        packets[0].data = withPrefixSei(before, seiUnit({{136, payload}}));
        // withPrefixSei() returns its input when it finds no slice. Without this check the rows
        // that expect no time code would then pass for the wrong reason.
        QVERIFY(packets[0].data.size() > before.size());
    }
    MainConceptHevcDecoder decoder(VideoEncoding::hevc());
    const Decoded decoded = decodeAll(decoder, packets);
    // The pictures have to stay the same in every row, also where the time code is refused.
    QCOMPARE(decoded.sums, ffmpegChecksums(path("hevc-8.hevc"), {"-pix_fmt", "yuv444p"}));
    const StreamMetadata metadata = decoder.streamMetadata();
    QCOMPARE(metadata.hasTimecode, !timecode.isEmpty());
    // Nothing more to compare: the metadata has no time code here.
    if (timecode.isEmpty())
        return;
    QCOMPARE(QString::asprintf("%02d:%02d:%02d:%02d", metadata.timecode.hours(), metadata.timecode.minutes(),
                 metadata.timecode.seconds(), metadata.timecode.frames()),
        timecode);
    QCOMPARE(metadata.timecode.frameRate(), FrameRate(25, 1, false));
}

void TestMainConceptKitDecoding::hevcDebugProfile_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestMainConceptKitDecoding::hevcDebugProfile()
{
    QFETCH(bool, on);
    const HevcOptions options({{"debug-profile", on}});
    Packets packets = readPackets(path("hevc-8.hevc"));
    MainConceptHevcDecoder decoder(VideoEncoding::hevc());
    // The HEVC decoder can't start without data, so it asks for packets and the loop below feeds
    // them until a picture is ready.
    QCOMPARE(decoder.initialize(), 1);
    int result = 1;
    int used = 0;
    for (int i = 0; result == 1 && i < packets.size(); ++i) {
        Mem::BlockRef holder = holderOf(packets[i].data);
        result = decoder.initializeWithData(holder.constSection(), used);
    }
    QCOMPARE(result, 2);
    QVERIFY(decoder.haveFrame());
    // Opened after initialisation, so the messages counted below come from frame() alone.
    MessageCapture capture;
    // The false clock is in place for this one call and is taken out before the next check,
    // because a failing check leaves the function and the later tests would otherwise run on it.
    ElapsedClock::setNowFunction(slowClock);
    const Picture picture = decoder.frame();
    ElapsedClock::setNowFunction(nullptr);
    QVERIFY(!picture.isNull());
    const QStringList frameBlock = capture.warnings().filter(QStringLiteral("MainConceptHevcDecoder::frame() took"));
    const QStringList fetchBlock = capture.warnings().filter(QStringLiteral("MainConceptHevcDecoder::getFrame() took"));
    // One message for frame() and one for the getFrame() block; with the option off there must be
    // none, however slow the clock makes them look.
    QCOMPARE(frameBlock.size(), on ? 1 : 0);
    QCOMPARE(fetchBlock.size(), on ? 1 : 0);
    // The lists are empty when the option is off, so their first entry may be read in this case
    // alone.
    if (on) {
        QVERIFY2(fetchBlock[0].contains(QLatin1String("initialize ")), qPrintable(fetchBlock[0]));
        QVERIFY2(fetchBlock[0].contains(QLatin1String("decode ")), qPrintable(fetchBlock[0]));
    }
}

void TestMainConceptKitDecoding::hevcSeiTypes()
{
    // Listed after each picture's report, so only when the decoder is not quiet. The kit's own
    // 4:2:0 pictures match the stream's hashes, also on frame threads after the start over.
    const HevcOptions options({{"quiet", false}, {"print-sei-types", true}, {"md5-frame", true}, {"fourcc", ""}});
    MainConceptHevcDecoder decoder(VideoEncoding::hevc());
    MessageCapture capture;
    const Decoded decoded = decodeAll(decoder, readPackets(path("hevc-8.hevc")));
    QCOMPARE(decoded.sums.size(), 12);
    // The reports and the SEI lists are debug messages and not warnings. The payload size of 49
    // looked for below is one byte for the hash type and three digests of 16 bytes.
    const QStringList debug = capture.texts(QtDebugMsg);
    const QStringList reports = debug.filter(QStringLiteral("MainConceptHevcDecoder:pictureInfo: frame:"));
    QCOMPARE(reports.size(), 12);
    // Counted again after the second filter, so all 12 reports have to say OK and not just some of
    // them.
    QCOMPARE(reports.filter(QStringLiteral("status: MD5 [ OK ]")).size(), 12);
    // libx265's MD5 picture hashes: the hash type and three digests.
    QCOMPARE(debug.filter(QStringLiteral("MainConceptHevcDecoder:SEI: payload type: 132 Payload size: 49")).size(), 12);
}

QTEST_GUILESS_MAIN(TestMainConceptKitDecoding)
#include "tst_mainconceptkitdecoding.moc"
