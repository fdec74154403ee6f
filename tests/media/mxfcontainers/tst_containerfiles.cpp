// The MXF containers over the files ffmpeg made, opened through the factory's MXF row as the
// program opens a clip, against ffprobe's account of each file (NAME.ffprobe.json): streams,
// frame count, rate, size and start timecode; every video and PCM packet at the offset and size
// ffprobe gives; seeks to GOP starts. Then whole clips through the reader, with a stand-in video
// decoder and the real PCM and AES3 decoders, against the sound ffmpeg decodes.
#include "media/decoders/DecoderRegistration.h"
#include "media/mxfcontainers/MxfContainer.h"
#include "media/mxfcontainers/Op1aContainer.h"
#include "media/mxfcontainers/OpAtomContainer.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/GeneralReader.h"
#include "media/readers/Reader.h"
#include "media/registration/MediaReading.h"
#include "media/streams/Frame.h"

#include "MessageCapture.h"
#include "MxfContainerFiles.h"

#include <QtTest>

using namespace MxfContainerFiles;

// Lets an AudioEncoding travel in a QVariant, which addColumn and QFETCH in ffmpegFiles need. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Media::AudioEncoding)

namespace {

// A source of packets to compare with: ffprobe's packets of one stream of a fixture file.
struct ProbedStream
{
    // Name without extension: ffmpegFiles adds ".ffprobe.json" for the probe and ".mxf" for the
    // bytes.
    QString file;
    // ffprobe's own stream index, which counts streams of all kinds together. In an OP1a fixture
    // the picture takes 0 and the sound starts at 1, while an OP-Atom sound file has its sound at
    // 0.
    int index = 0;
};

ProbedStream probed(const QString &text)
{
    // "mxf_opatom_pcm24_tc:0" becomes the file "mxf_opatom_pcm24_tc" and index 0. value() gives an
    // empty string where a part is absent, so a text without a colon reads as index 0 and raises
    // no error.
    const QStringList parts = text.split(':');
    return {parts.value(0), parts.value(1).toInt()};
}

// Where decoding starts for a frame, by the rule the streams follow: the second key frame at or
// before it, or the first frame when only one lies before it.
Maybe<int> expectedGopStart(const QList<bool> &keys, int frame)
{
    // Walks back from the frame and counts key frames, the frame itself included. With keys at 0,
    // 12 and 24, frame 30 meets 24 and then 12 and gives 12, while frame 5 meets only 0 and gives
    // 0. With every frame a key, frame 5 gives 4 and frame 0 gives 0.
    int found = 0;
    for (int n = frame; n >= 0; --n) {
        if (keys.at(n))
            ++found;
        if (found == 2)
            return n;
        // Only one key was met on the way down, so the answer is frame 0 whether or not frame 0 is
        // that key: with a single key at 2, frame 3 still gives 0.
        if (n == 0 && found == 1)
            return 0;
    }
    // No key frame at or before the frame: there is nowhere to start, which is told apart from a
    // start at 0.
    return Maybe<int>();
}

int expectedGopStartAtOrAfter(const QList<bool> &keys, int frame)
{
    for (int n = frame; n < keys.size(); ++n) {
        if (keys.at(n))
            return n;
    }
    // With no further key the answer is the frame count, one past the last frame. For 15 frames
    // with keys at 0 and 12, frame 1 gives 12 and frame 13 gives 15.
    return int(keys.size());
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last. A slot named like a test plus "_data" fills that test's table, and the
// test then runs once per row, so the names must stay paired.
class TestMxfContainerFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ffmpegFiles_data();
    void ffmpegFiles();
    void gopSeeks_data();
    void gopSeeks();
    void unindexedFileNeedsPermission();
    void sparseFilesPast4GiB_data();
    void sparseFilesPast4GiB();
    void throughTheReader_data();
    void throughTheReader();
};

void TestMxfContainerFiles::initTestCase()
{
    // Fills the registries that Container::create and Reader::create look in. It runs once for the
    // whole program, so the tests share what is registered here until cleanupTestCase clears it.
    Media::registerMediaReading();
    installPictureDecoders();
}

void TestMxfContainerFiles::cleanupTestCase()
{
    Media::DecoderSelection::clear();
    Media::ContainerFactory::clear();
}

void TestMxfContainerFiles::ffmpegFiles_data()
{
    // Each row below streams its values in the order of these columns, and QFETCH finds them by
    // name and exact type. A column added or moved here has to be added or moved in every row.
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QStringList>("extraAudio");
    QTest::addColumn<bool>("opAtom");
    QTest::addColumn<bool>("allowUnindexed");
    // "file:index" of ffprobe's streams that the container's audio streams read, in order.
    QTest::addColumn<QStringList>("audio");
    // Checked against the first audio stream only. Further streams are checked by the codec name
    // ffprobe gives, which is how the 24-bit second track of two of the rows is covered.
    QTest::addColumn<Media::AudioEncoding>("audioEncoding");
    // Packets compared byte by byte; AES3 elements only counted (ffmpeg hands them out as PCM).
    QTest::addColumn<bool>("comparesAudioBytes");
    // Whether the encoding's size is compared with ffprobe's width and height; false for the two
    // long-GOP rows.
    QTest::addColumn<bool>("sizedEncoding");

    using A = Media::AudioEncoding;
    const QString op1a4 = QStringLiteral("mxf_op1a_dnxhd_4pcm_tc");
    QTest::newRow("OP1a DNxHD, four PCM tracks") << op1a4 << QStringList() << false << false
                                                 << QStringList {op1a4 + ":1", op1a4 + ":2", op1a4 + ":3", op1a4 + ":4"}
                                                 << A::pcm16LittleEndian() << true << true;
    // The extra audio is named with its extension, as files for clip(), while the audio column
    // names the same files without it, as stems for probed().
    QTest::newRow("OP-Atom DNxHD, two mono PCM files")
        << "mxf_opatom_dnxhd_tc" << QStringList {"mxf_opatom_pcm_tc.mxf", "mxf_opatom_pcm24_tc.mxf"} << true << false
        << QStringList {"mxf_opatom_pcm_tc:0", "mxf_opatom_pcm24_tc:0"} << A::pcm16LittleEndian() << true << true;
    const QString twoFormats = QStringLiteral("mxf_op1a_dnxhd_pcm16_pcm24");
    QTest::newRow("OP1a DNxHD, 16-bit stereo and 24-bit mono")
        << twoFormats << QStringList() << false << false << QStringList {twoFormats + ":1", twoFormats + ":2"}
        << A::pcm16LittleEndian() << true << true;
    QTest::newRow("D-10, AES3") << "mxf_d10_aes3_tc" << QStringList() << false << false
                                << QStringList {"mxf_d10_aes3_tc:1"} << A::aes3_16EightChannel() << false << true;
    // No sound in this file: the container must report no audio streams and the loop over them
    // does not run, so the default encoding given here is never compared.
    QTest::newRow("long-GOP MPEG-2") << "mxf_op1a_mpeg2_long_gop" << QStringList() << false << false << QStringList()
                                     << A() << true << false;
    QTest::newRow("long-GOP MPEG-2 4:2:2 in three partitions, PCM")
        << "mxf_xdcam_mpeg2_422_long_gop_tc" << QStringList() << false << false
        << QStringList {"mxf_xdcam_mpeg2_422_long_gop_tc:1"} << A::pcm16LittleEndian() << true << false;
    // The sound is expected from the indexed file's probe and bytes, so reading without an index
    // must give the same packets as that file holds. The picture is still compared with this
    // file's own probe.
    QTest::newRow("OP1a without its index, allowed")
        << "mxf_op1a_dnxhd_4pcm_unindexed" << QStringList() << false << true
        << QStringList {op1a4 + ":1", op1a4 + ":2", op1a4 + ":3", op1a4 + ":4"} << A::pcm16LittleEndian() << true
        << true;
}

void TestMxfContainerFiles::ffmpegFiles()
{
    QFETCH(QString, primary);
    QFETCH(QStringList, extraAudio);
    QFETCH(bool, opAtom);
    QFETCH(bool, allowUnindexed);
    QFETCH(QStringList, audio);
    QFETCH(Media::AudioEncoding, audioEncoding);
    QFETCH(bool, comparesAudioBytes);
    QFETCH(bool, sizedEncoding);

    const QJsonObject probe = MxfMediaFiles::json(primary + ".ffprobe.json");
    const QList<QJsonObject> probedVideo = probedStreams(probe, "video");
    QCOMPARE(probedVideo.size(), 1);
    const QJsonObject video = probedVideo.first();

    // The unique_ptr owns the container and the cast pointer below only borrows it. The cast gives
    // null both for a failed create and for a container of another kind, so one check covers both.
    std::unique_ptr<Media::Container> made(Media::Container::create(clip(primary + ".mxf", extraAudio)));
    auto *container = dynamic_cast<Media::MxfContainer *>(made.get());
    QVERIFY(container);
    QCOMPARE(dynamic_cast<Media::OpAtomContainer *>(container) != nullptr, opAtom);
    QCOMPARE(dynamic_cast<Media::Op1aContainer *>(container) != nullptr, !opAtom);
    // Has to come before initialize(), which is where an unindexed file is refused when this is
    // not set.
    container->setAllowUnindexed(allowUnindexed);
    QVERIFY(container->initialize());

    QCOMPARE(container->videoStreamCount(), 1);
    QCOMPARE(container->audioStreamCount(), audio.size());
    QCOMPARE(container->dataStreamCount(), 0);
    // duration_ts counts units of the stream's time base, so it equals the frame count as long as
    // that unit is one frame.
    QCOMPARE(container->frameCount(), video.value("duration_ts").toInt());
    const Media::FrameRate rate = container->frameRate();
    // ffprobe writes the rate as text such as "25/1", so the comparison is of text: an equal ratio
    // in other terms, such as 50/2, would fail.
    QCOMPARE(
        QStringLiteral("%1/%2").arg(rate.numerator()).arg(rate.denominator()), video.value("r_frame_rate").toString());
    // The generic long-GOP encodings carry the standard picture's size, not this one's: the
    // decoder tells the picture's own.
    if (sizedEncoding)
        QCOMPARE(container->videoEncoding().encodedSize(),
            Media::FrameSize(video.value("width").toInt(), video.value("height").toInt()));
    QVERIFY(container->videoDescriptor(0).isPresent());
    // A probe without a timecode tag gives an empty string through the chain of value() calls, so
    // the container's timecode must then print as empty too.
    QCOMPARE(container->startTimecode().toString(Media::Timecode::FormatColon),
        probe.value("format").toObject().value("tags").toObject().value("timecode").toString());
    QCOMPARE(container->comments(), QString());

    const QByteArray file = MxfMediaFiles::bytes(primary + ".mxf");
    QList<QByteArray> expectedVideo;
    for (const ProbedPacket &packet : probedPackets(probe, video.value("index").toInt()))
        expectedVideo << probedBytes(file, packet);
    // Compares lists of packets, not joined bytes, so the number of packets and their boundaries
    // have to match as well as the contents.
    QCOMPARE(readAll(container->videoStream(0)), expectedVideo);

    for (int i = 0; i < audio.size(); ++i) {
        const ProbedStream source = probed(audio.at(i));
        const QJsonObject sourceProbe = MxfMediaFiles::json(source.file + ".ffprobe.json");
        // Stays empty if no audio stream has the wanted index; the channel count is then compared
        // with 0.
        QJsonObject probedAudio;
        for (const QJsonObject &stream : probedStreams(sourceProbe, "audio")) {
            if (stream.value("index").toInt() == source.index)
                probedAudio = stream;
        }
        Media::AudioStream *stream = container->audioStream(i);
        QCOMPARE(stream->channelCount(), probedAudio.value("channels").toInt());
        // ffprobe writes sample_rate as a JSON string but channels as a number, hence the extra
        // toString(): toInt() directly on the string value would give 0.
        QCOMPARE(stream->sampleRate(), probedAudio.value("sample_rate").toString().toInt());
        if (i == 0)
            QCOMPARE(stream->encoding(), audioEncoding);
        // Each track in its own format, as ffprobe tells it (which hands AES3 on as PCM).
        const QString codec = comparesAudioBytes ? probedAudio.value("codec_name").toString() : QString();
        if (codec == QLatin1String("pcm_s16le"))
            QCOMPARE(stream->encoding(), Media::AudioEncoding::pcm16LittleEndian());
        else if (codec == QLatin1String("pcm_s24le"))
            QCOMPARE(stream->encoding(), Media::AudioEncoding::pcm24LittleEndian());
        const QList<ProbedPacket> packets = probedPackets(sourceProbe, source.index);
        const QList<QByteArray> read = readAll(stream);
        if (!comparesAudioBytes) {
            QCOMPARE(read.size(), packets.size());
            continue;
        }
        const QByteArray sourceFile = MxfMediaFiles::bytes(source.file + ".mxf");
        QList<QByteArray> expected;
        for (const ProbedPacket &packet : packets)
            expected << probedBytes(sourceFile, packet);
        // Joining drops the packet boundaries but still checks every byte and its order.
        if (opAtom) // clip-wrapped sound comes in reads of its own size
            QCOMPARE(read.join(), expected.join());
        else
            QCOMPARE(read, expected);
    }
}

void TestMxfContainerFiles::gopSeeks_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("intra-only DNxHD") << "mxf_op1a_dnxhd_4pcm_tc";
    QTest::newRow("long-GOP MPEG-2") << "mxf_op1a_mpeg2_long_gop";
    QTest::newRow("long-GOP MPEG-2 4:2:2 in three partitions") << "mxf_xdcam_mpeg2_422_long_gop_tc";
}

// Every frame's GOP starts against ffprobe's key frames; a seek to each start reads that frame's
// packet, and moves the sound with it.
void TestMxfContainerFiles::gopSeeks()
{
    QFETCH(QString, name);

    const QJsonObject probe = MxfMediaFiles::json(name + ".ffprobe.json");
    const QByteArray file = MxfMediaFiles::bytes(name + ".mxf");
    const QList<ProbedPacket> video
        = probedPackets(probe, probedStreams(probe, "video").first().value("index").toInt());
    const QList<QJsonObject> probedAudio = probedStreams(probe, "audio");
    const QList<ProbedPacket> sound = probedAudio.isEmpty()
        ? QList<ProbedPacket>()
        : probedPackets(probe, probedAudio.first().value("index").toInt());
    QList<bool> keys;
    for (const ProbedPacket &packet : video)
        keys << packet.key;

    std::unique_ptr<Media::MxfContainer> container = make(clip(name + ".mxf"));
    QVERIFY(container && container->initialize());
    QCOMPARE(container->frameCount(), keys.size());
    // A set, as many frames share one GOP start; each start is then sought once, in no particular
    // order.
    QSet<int> starts;
    for (int frame = 0; frame < keys.size(); ++frame) {
        QCOMPARE(container->gopStartToDecode(frame), expectedGopStart(keys, frame));
        QCOMPARE(container->gopStartAtOrAfter(frame), expectedGopStartAtOrAfter(keys, frame));
        starts << container->gopStartToDecode(frame).valueOr(0);
    }
    for (int start : starts) {
        QVERIFY(container->seek(start));
        QCOMPARE(container->pos(), start);
        const Mem::ConstSection picture = container->videoStream(0)->getData();
        QCOMPARE(bytesOf(picture), probedBytes(file, video.at(start)));
        // Uses the frame number as the index of the sound packet, which relies on these fixtures
        // holding one sound packet per frame in the probed stream.
        if (!sound.isEmpty())
            QCOMPARE(bytesOf(container->audioStream(0)->getData()), probedBytes(file, sound.at(start)));
    }
    // Valid positions run from 0 to the frame count less one, so the count itself is the first
    // that must be refused.
    QVERIFY(!container->seek(int(keys.size())));
    QVERIFY(!container->seek(-1));
}

void TestMxfContainerFiles::unindexedFileNeedsPermission()
{
    // Created before initialize() so that it is in place when the warnings are given.
    MessageCapture capture;
    std::unique_ptr<Media::MxfContainer> container = make(clip("mxf_op1a_dnxhd_4pcm_unindexed.mxf"), false);
    QVERIFY(container);
    QVERIFY(!container->initialize());
    QVERIFY(capture.warnings().contains("Op1aContainer: not allowing reading of unindexed file"));
    // The two spaces after "index" belong to the expected text.
    QVERIFY(capture.warnings().contains(
        "Media::MxfContainer: failed to find an index  and not enough info to use a dumb packet reader"));
}

void TestMxfContainerFiles::sparseFilesPast4GiB_data()
{
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QStringList>("extraAudio");

    QTest::newRow("OP1a DNxHD, four PCM tracks") << "mxf_op1a_dnxhd_4pcm_tc" << QStringList();
    QTest::newRow("OP1a long-GOP MPEG-2 4:2:2 in three partitions, PCM")
        << "mxf_xdcam_mpeg2_422_long_gop_tc" << QStringList();
    // The extra audio is named without an extension here, unlike in ffmpegFiles_data, because the
    // test adds ".mxf" to it.
    QTest::newRow("OP-Atom DNxHD and PCM") << "mxf_opatom_dnxhd_tc" << QStringList {"mxf_opatom_pcm_tc"};
}

// Sparse copies of ffmpeg's files, more than 5 GiB each with the essence past 4 GiB (4.5 GiB of
// fill in front of it, 0.5 GiB in front of the footer), through the containers: seeks to the
// last frame, the first and the last again give ffprobe's picture packets and the sound the
// original files give at the same places.
void TestMxfContainerFiles::sparseFilesPast4GiB()
{
    QFETCH(QString, primary);
    QFETCH(QStringList, extraAudio);

    // Declared before the containers so that it is destroyed after them: the files are closed
    // before the directory is removed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto sparse = [&](const QString &name) {
        const QByteArray original = MxfMediaFiles::bytes(name + ".mxf");
        // 9LL << 29 is 4,831,838,208 bytes, or 4.5 GiB, and 1LL << 29 is 536,870,912, or 0.5 GiB.
        // The LL matters, as 9 << 29 does not fit a 32-bit int.
        const QList<SparseMxf::Hole> holes {{SparseMxf::essenceHoleOffset(original), 9LL << 29},
            {SparseMxf::firstPartitionOffset(original, 0x04), 1LL << 29}};
        const QString path = dir.filePath(name + ".mxf");
        // The first hole must lie past the file's start and the second after the first. Any
        // failure comes back as an empty path, since QVERIFY returns without a value and cannot be
        // used in a lambda that returns a string; the callers check the path instead.
        return holes.at(0).at > 0 && holes.at(1).at > holes.at(0).at
                && SparseMxf::writeSparseCopy(original, holes, path)
            ? path
            : QString();
    };
    const auto clipOf = [](const QString &path, const QStringList &audio) {
        Media::ClipFiles files;
        files.setPrimary(QUrl::fromLocalFile(path));
        files.setContainerType(Util::FileType::fromPathOrContent(path));
        QList<QUrl> urls;
        for (const QString &file : audio)
            urls << QUrl::fromLocalFile(file);
        files.setExtraAudio(urls);
        return files;
    };
    const QString primaryPath = sparse(primary);
    QVERIFY(!primaryPath.isEmpty());
    // The two holes alone add up to exactly 5 GiB, so the original's own bytes take the size over
    // it. This is the size the file reports, not the disk space it uses.
    QVERIFY(QFileInfo(primaryPath).size() > 5LL << 30);
    QStringList sparseAudio;
    QStringList originalAudio;
    for (const QString &name : extraAudio) {
        sparseAudio << sparse(name);
        QVERIFY(!sparseAudio.last().isEmpty());
        originalAudio << MxfMediaFiles::path(name + ".mxf");
    }

    const QJsonObject probe = MxfMediaFiles::json(primary + ".ffprobe.json");
    const QByteArray file = MxfMediaFiles::bytes(primary + ".mxf");
    const QList<ProbedPacket> video
        = probedPackets(probe, probedStreams(probe, "video").first().value("index").toInt());
    std::unique_ptr<Media::MxfContainer> large = make(clipOf(primaryPath, sparseAudio));
    std::unique_ptr<Media::MxfContainer> small = make(clipOf(MxfMediaFiles::path(primary + ".mxf"), originalAudio));
    QVERIFY(large && large->initialize());
    QVERIFY(small && small->initialize());
    QCOMPARE(large->frameCount(), video.size());
    QCOMPARE(large->audioStreamCount(), small->audioStreamCount());
    // Without an audio stream the sound loop below would run no comparison and the test would pass
    // unnoticed.
    QVERIFY(large->audioStreamCount() > 0);
    const int last = video.size() - 1;
    // Goes to the far end first, back across the large hole to the start, then forward again, so
    // the second visit to the last frame must give the same data after a backward seek.
    for (int frame : {last, 0, last}) {
        QVERIFY(large->seek(frame));
        QVERIFY(small->seek(frame));
        QCOMPARE(large->pos(), frame);
        QCOMPARE(bytesOf(large->videoStream(0)->getData()), probedBytes(file, video.at(frame)));
        for (int a = 0; a < large->audioStreamCount(); ++a) {
            const QByteArray sound = bytesOf(large->audioStream(a)->getData());
            // Two empty reads would compare equal, so the sound must first be shown to be there.
            QVERIFY(!sound.isEmpty());
            QCOMPARE(sound, bytesOf(small->audioStream(a)->getData()));
        }
    }
}

void TestMxfContainerFiles::throughTheReader_data()
{
    QTest::addColumn<QString>("name");
    // Channels of all the tracks together, as the reader interleaves them: four mono tracks give
    // 4, and a stereo with a mono track gives 3.
    QTest::addColumn<int>("channels");

    QTest::newRow("OP1a DNxHD, four PCM tracks") << "mxf_op1a_dnxhd_4pcm_tc" << 4;
    QTest::newRow("OP1a DNxHD, 16-bit stereo and 24-bit mono") << "mxf_op1a_dnxhd_pcm16_pcm24" << 3;
    QTest::newRow("D-10, AES3") << "mxf_d10_aes3_tc" << 4;
}

// Every frame: its packet as the raw essence, and its share of the sound as ffmpeg decodes it.
void TestMxfContainerFiles::throughTheReader()
{
    QFETCH(QString, name);
    QFETCH(int, channels);

    const QJsonObject probe = MxfMediaFiles::json(name + ".ffprobe.json");
    const QByteArray file = MxfMediaFiles::bytes(name + ".mxf");
    const QList<ProbedPacket> video = probedPackets(probe, 0);
    const QByteArray sound = MxfMediaFiles::bytes(name + ".audio.s16le");
    QVERIFY(!sound.isEmpty());

    std::unique_ptr<Media::Reader> reader(Media::Reader::create(clip(name + ".mxf")));
    auto *general = dynamic_cast<Media::GeneralReader *>(reader.get());
    QVERIFY(general);
    QVERIFY(reader->initialize());
    QVERIFY(reader->videoStreamInfo().isPresent());
    // The number of streams, not channels, told from the fixture's name: the row with 3 channels
    // has 2 streams. A new row needs a name that fits this choice.
    QCOMPARE(reader->audioStreamInfos().size(), name.contains("4pcm") ? 4 : name.contains("pcm24") ? 2 : 1);
    QCOMPARE(reader->startTimecode().toString(Media::Timecode::FormatColon), QStringLiteral("10:00:00:00"));
    QCOMPARE(general->frameCount(), video.size());

    QByteArray delivered;
    for (int frame = 0; frame < video.size(); ++frame) {
        // There is no seek in this loop: each call has to deliver the next frame, starting at 0,
        // or the packet comparison below fails.
        const Media::Frame got = general->getFrame();
        QVERIFY(!got.isNull());
        const Mem::ConstSection essence = got.rawEssencePicture().data();
        QCOMPARE(bytesOf(essence), probedBytes(file, video.at(frame)));
        const Media::InterleavedAudio audio = got.audio();
        QCOMPARE(audio.channelCount(), channels);
        // A fixed count per frame, so a frame with 4 channels adds 1920 x 4 x 2 = 15,360 bytes to
        // the delivered sound.
        QCOMPARE(audio.sampleSetCount(), 1920);
        for (int set = 0; set < audio.sampleSetCount(); ++set) {
            for (int channel = 0; channel < channels; ++channel) {
                const qint16 sample = audio.getSample(set, channel);
                // Builds the layout of the .s16le file: channel by channel within each sample set,
                // low byte first. 0x1234 is appended as 34 12, and -2 as fe ff, the mask keeping
                // only the low eight bits after the shift.
                delivered.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
            }
        }
    }
    // Compared once over the whole clip, so sound missing at the end, or sound in ffmpeg's file
    // that no frame delivered, also fails.
    QCOMPARE(delivered, sound);
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it is there
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMxfContainerFiles)
#include "tst_containerfiles.moc"
