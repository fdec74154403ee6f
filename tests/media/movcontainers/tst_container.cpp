// The MOV container as the factory's MOV row makes it, over the files ffmpeg and the atom writer
// made (the media_files fixture) and small movies served from memory: streams, frame count, rate
// and drop-frame rule, start timecode from a timecode track or XDCAM EX metadata, aspect ratio,
// every sample at the offset and size ffprobe gives, sound after seeks, GOP starts of a long GOP,
// the hand-over of a newer movie reader, a movie without video, and whole clips through the
// reader with a stand-in video decoder and the real PCM decoder.
#include "media/mov/Reader.h"
#include "media/mov/Track.h"
#include "media/movcontainers/MovAudioStream.h"
#include "media/movcontainers/MovContainer.h"
#include "media/movcontainers/MovVideoStream.h"
#include "media/readers/ContainerFactory.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/GeneralReader.h"
#include "media/readers/Reader.h"
#include "media/registration/MediaReading.h"
#include "media/streams/Frame.h"
#include "util/filetypes/FileType.h"

#include "FakeDecoders.h"
#include "MemoryUrlOpener.h"
#include "MessageCapture.h"
#include "MovieBytes.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Names are relative to the fixture's directory, so a test row can reach a neighbouring directory
// with "../".
QString path(const QString &name)
{
    return QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/movcontainers/") + name;
}

// A file that cannot be opened gives an empty array, not an error.
QByteArray fileBytes(const QString &name)
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report lies beside the movie, under the movie's name with ".ffprobe.json" added. Without it
// the object is empty, and probedPackets() then finds no packets.
QJsonObject probeOf(const QString &name)
{
    return QJsonDocument::fromJson(fileBytes(name + ".ffprobe.json")).object();
}

Media::ClipFiles clip(const QString &name)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path(name)));
    // The factory picks the container class by this type, so it has to be set before
    // Container::create().
    files.setContainerType(Util::FileType::fromPathOrContent(path(name)));
    return files;
}

// The container the factory makes for the clip, initialised; null when either fails.
std::unique_ptr<Media::MovContainer> opened(const Media::ClipFiles &files)
{
    std::unique_ptr<Media::Container> made(Media::Container::create(files));
    // Both pointers hold the same object until made.release() below. On a failed cast only made
    // holds it and deletes it; after a good one, a return before the release would delete it
    // twice.
    std::unique_ptr<Media::MovContainer> container(dynamic_cast<Media::MovContainer *>(made.get()));
    if (!container)
        return nullptr;
    made.release();
    return container->initialize() ? std::move(container) : nullptr;
}

// Copies the bytes, so that the result stays valid when the stream moves on and its section no
// longer holds them. An empty section's pointer is not touched.
QByteArray bytesOf(const Mem::ConstSection &section)
{
    return section.size() > 0 ? QByteArray(section.constCharPtr(), section.size()) : QByteArray();
}

// Written the way ffprobe writes r_frame_rate, for example "30000/1001", so that the two compare
// as text.
QString rateText(const Media::FrameRate &rate)
{
    return QStringLiteral("%1/%2").arg(rate.numerator()).arg(rate.denominator());
}

// One stored sample as ffprobe reports it: its byte offset in the file, its size, whether it is a
// key frame, and its presentation time.
struct ProbedPacket
{
    qint64 pos = 0;
    int size = 0;
    bool key = false;
    // In the stream's own time units. Only the order of the values is used, to find where a frame
    // is shown.
    qint64 pts = 0;
};

// ffprobe's packets of the first stream of a kind, in stored order.
QList<ProbedPacket> probedPackets(const QJsonObject &probe, const QString &kind)
{
    // Stays -1 when the file has no stream of the kind. No packet matches that, so the result is
    // empty.
    int index = -1;
    for (const QJsonValue stream : probe.value("streams").toArray()) {
        if (index < 0 && stream.toObject().value("codec_type").toString() == kind)
            index = stream.toObject().value("index").toInt();
    }
    QList<ProbedPacket> packets;
    for (const QJsonValue value : probe.value("packets").toArray()) {
        const QJsonObject packet = value.toObject();
        // The report lists the packets of the streams mixed, as they lie in the file. ffprobe
        // writes offset and size as JSON strings but the time stamp as a number, hence the
        // different conversions.
        if (packet.value("stream_index").toInt() == index)
            packets << ProbedPacket {packet.value("pos").toString().toLongLong(),
                packet.value("size").toString().toInt(), packet.value("flags").toString().startsWith('K'),
                packet.value("pts").toVariant().toLongLong()};
    }
    return packets;
}

// Joins the packets' bytes as they lie in the file. Offsets are cut to int here, so this suits
// files held in memory; pastFourGiB() reads its bytes from disk instead.
QByteArray probedBytes(const QByteArray &file, const QList<ProbedPacket> &packets)
{
    QByteArray bytes;
    for (const ProbedPacket &packet : packets)
        bytes += file.mid(int(packet.pos), packet.size);
    return bytes;
}

// Reads from wherever the stream stands to the first empty section and leaves the stream there. A
// test that needs the packets again has to seek or open another container.
QList<QByteArray> readAll(Media::Stream *stream)
{
    QList<QByteArray> packets;
    // getData() returns the same packet until it is consumed, so without consumeData() the loop
    // would not end.
    for (Mem::ConstSection data = stream->getData(); data.size() > 0; data = stream->getData()) {
        packets << bytesOf(data);
        stream->consumeData(data.size());
    }
    return packets;
}

// Gives the tests the MOV class itself, for videoTrack() and avgFrameRate(). Null when the first
// stream is of another class.
Media::MovVideoStream *movVideo(Media::Container &container)
{
    return dynamic_cast<Media::MovVideoStream *>(container.videoStream(0));
}

Media::MovAudioStream *movAudio(Media::Container &container)
{
    return dynamic_cast<Media::MovAudioStream *>(container.audioStream(0));
}

// A reader of the movie bytes, read from a device that is gone when it is handed over.
Mov::Reader *readerOf(const QByteArray &bytes)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    // Belongs to the caller until setExternalReader() accepts it. The tests that expect this keep
    // a bare pointer; the one that expects a refusal holds it in a unique_ptr.
    return new Mov::Reader(&device);
}

// One sample is one sample set of two 16-bit channels, so 4 bytes and a duration of 1 at 48000.
// Sample numbers, sample sets and time units are therefore the same number, and a chunk of 4800
// holds 0.1 s.
MovieBytes::Track soundTrack(int sampleSets)
{
    MovieBytes::Track track;
    track.handler = "soun";
    track.code = "sowt";
    track.specific = MovieBytes::soundV0(2, 16, 48000);
    track.timescale = 48000;
    track.samplesPerChunk = 4800;
    for (int i = 0; i < sampleSets; ++i) {
        track.durations << 1;
        track.sizes << 4;
    }
    return track;
}

// Stands for no real file: the opener hands out the bytes last served under this address.
const QUrl memoryClip(QStringLiteral("file:///memory/clip.mov"));

Media::ClipFiles memoryFiles()
{
    Media::ClipFiles files;
    files.setPrimary(memoryClip);
    // Named outright, since there is no file on disk whose content could tell the type.
    files.setContainerType(Util::FileType::mov());
    return files;
}

} // namespace

// Qt Test runs initTestCase() first and cleanupTestCase() last, and calls a test once for each row
// of its "_data" slot. The registered decoders, the container factory and the URL opener are
// global and shared by the tests. Tests from memory reuse one address, so each has to serve its
// own bytes before it opens a container.
class TestMovContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ffmpegFiles_data();
    void ffmpegFiles();
    void rateAndStartTimecode_data();
    void rateAndStartTimecode();
    void rateFromTheVideo_data();
    void rateFromTheVideo();
    void timing_data();
    void timing();
    void soundAfterSeeks_data();
    void soundAfterSeeks();
    void seekPastTheSound();
    void longGop();
    void whereKeyFramesAreShown_data();
    void whereKeyFramesAreShown();
    void movieWithoutVideo();
    void readerBeforeInitialize();
    void readerAfterInitialize();
    void readerOfOtherTracksRefused_data();
    void readerOfOtherTracksRefused();
    void throughTheReader();
    void truncated_data();
    void truncated();
    void noStream_data();
    void noStream();
    void dnxhrWithoutResolutionId_data();
    void dnxhrWithoutResolutionId();
    void pastFourGiB_data();
    void pastFourGiB();

private:
    // Not owned here: Media::Container holds the opener. Kept so that the tests can call serve()
    // on it.
    Fakes::MemoryUrlOpener *m_opener = nullptr;
    // The sparse movies of 5 GiB, made for this test and removed with it.
    QTemporaryDir m_bigFiles;
};

void TestMovContainer::initTestCase()
{
    Media::registerMediaReading();
    Fakes::installPictureDecoders();
    // Installed before any test opens a container, as memoryClip can be read only through this
    // opener.
    m_opener = new Fakes::MemoryUrlOpener;
    Media::Container::setUrlOpener(m_opener);
    QVERIFY(m_bigFiles.isValid());
    QProcess maker;
    // Shows the tool's error output in the test log, where it explains a failed check of the exit
    // code.
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.start(QStringLiteral(ZUREDI_BIG_MOVIES),
        {QStringLiteral("--ffmpeg"), QStringLiteral(ZUREDI_FFMPEG), QStringLiteral("--out"), m_bigFiles.path()});
    // Also false when the program could not be started. A failed check in this slot makes Qt Test
    // skip the tests, so none runs without the big files.
    QVERIFY(maker.waitForFinished(120000));
    QCOMPARE(maker.exitCode(), 0);
}

void TestMovContainer::cleanupTestCase()
{
    // The container kept the opener and deletes it now.
    Media::Container::setUrlOpener(nullptr);
    // The call above ended the opener's life, so the pointer would dangle.
    m_opener = nullptr;
    Media::DecoderSelection::clear();
    Media::ContainerFactory::clear();
}

void TestMovContainer::ffmpegFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("audioStreams");
    // A part of the encoding's internal name, compared without regard to case.
    QTest::addColumn<QString>("encoding");

    QTest::newRow("H.264 and stereo PCM at 25") << "tc25_h264_pcm.mov" << 1 << "h264";
    QTest::newRow("H.264 and mono PCM at 29.97") << "tc2997df_h264_pcm.mov" << 1 << "h264";
    QTest::newRow("H.264, parameter sets in the samples") << "h264_inband.mov" << 0 << "h264";
    QTest::newRow("HEVC") << "hevc_idr.mov" << 0 << "hevc";
    QTest::newRow("H.264 long GOP in MP4") << "long_gop.mp4" << 0 << "h264";
}

// Streams, frame count, size and rate against ffprobe; every video sample at ffprobe's offset
// and size; the PCM sound byte for byte.
void TestMovContainer::ffmpegFiles()
{
    QFETCH(QString, name);
    QFETCH(int, audioStreams);
    QFETCH(QString, encoding);

    const QJsonObject probe = probeOf(name);
    const QByteArray file = fileBytes(name);
    QJsonObject video;
    for (const QJsonValue stream : probe.value("streams").toArray()) {
        if (stream.toObject().value("codec_type").toString() == "video")
            video = stream.toObject();
    }
    std::unique_ptr<Media::MovContainer> container = opened(clip(name));
    QVERIFY(container);
    QCOMPARE(container->videoStreamCount(), 1);
    QCOMPARE(container->audioStreamCount(), audioStreams);
    // The first two files also have a timecode track; it is used for the start timecode and not
    // counted as a data stream.
    QCOMPARE(container->dataStreamCount(), 0);
    const QList<ProbedPacket> packets = probedPackets(probe, "video");
    QCOMPARE(container->frameCount(), packets.size());
    // ffprobe gives the number twice, as listed packets and as the stream's own count, and the
    // container has to agree with both.
    QCOMPARE(container->frameCount(), video.value("nb_frames").toString().toInt());
    QCOMPARE(rateText(container->frameRate()), video.value("r_frame_rate").toString());
    QVERIFY2(container->videoEncoding().internalName().contains(encoding, Qt::CaseInsensitive),
        qPrintable(container->videoEncoding().internalName()));
    QCOMPARE(container->videoEncoding().encodedSize(),
        Media::FrameSize(video.value("width").toInt(), video.value("height").toInt()));

    Media::MovVideoStream *stream = movVideo(*container);
    QVERIFY(stream);
    for (int i = 0; i < packets.size(); ++i) {
        // Asks the track's tables where the sample lies, without reading it. Offsets and sizes are
        // checked here because the packets read further down are rewritten as byte streams, so
        // their lengths need not match the stored ones.
        const Binary::Section sample = stream->videoTrack()->findFrame(i);
        QCOMPARE(sample.start(), packets.at(i).pos);
        QCOMPARE(int(sample.size()), packets.at(i).size);
    }
    // Every packet is a byte stream: it starts with a start code.
    const QList<QByteArray> read = readAll(stream);
    // getData() went through the whole stream, so an equal count means that no sample was skipped,
    // split or joined.
    QCOMPARE(read.size(), packets.size());
    for (const QByteArray &packet : read)
        QVERIFY(packet.startsWith(QByteArray::fromHex("000001")) || packet.startsWith(QByteArray::fromHex("00000001")));

    if (audioStreams > 0) {
        // Joined before comparing, because the stream may cut PCM into other blocks than ffprobe's
        // packets; only the order of the bytes counts.
        QCOMPARE(readAll(container->audioStream(0)).join(), probedBytes(file, probedPackets(probe, "audio")));
        QCOMPARE(container->audioEncoding(), Media::AudioEncoding::pcm16LittleEndian());
    }
}

void TestMovContainer::rateAndStartTimecode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("dropFrame");
    // In the rate-separator form; empty for the null timecode.
    QTest::addColumn<QString>("start");
    // Text that a warning given while opening must contain. Empty means that the row does not
    // check those warnings.
    QTest::addColumn<QString>("warning");
    // The display aspect ratio: from the pixel aspect ratio, else from the picture's size.
    QTest::addColumn<QString>("aspect");

    QTest::newRow("timecode track at 25") << "tc25_h264_pcm.mov"
                                          << "25/1" << false << "10:00:00:00"
                                          << ""
                                          << "4:3";
    // The semicolon before the frames marks drop-frame counting in the display form.
    QTest::newRow("drop-frame timecode track at 29.97") << "tc2997df_h264_pcm.mov"
                                                        << "30000/1001" << true << "01:00:00;02"
                                                        << ""
                                                        << "4:3";
    // Has no timecode of either kind, so the start is the null timecode. The aspect ratio is the
    // one that differs from the other rows.
    QTest::newRow("no timecode, 25") << "h264_pasp.mov"
                                     << "25/1" << false << ""
                                     << ""
                                     << "16:9";
    QTest::newRow("XDCAM EX metadata at 25") << "xdcam_xml_25.mov"
                                             << "25/1" << false << "01:56:34:12"
                                             << ""
                                             << "4:3";
    QTest::newRow("XDCAM EX metadata, drop-frame") << "xdcam_xml_2997df.mov"
                                                   << "30000/1001" << true << "10:00:00;12"
                                                   << ""
                                                   << "4:3";
    // Metadata that does not fit the video is left aside: the rate stays the video's, there is no
    // start timecode, and a warning says so. Drop-frame is still true, since it then follows from
    // the rate of 29.97.
    QTest::newRow("XDCAM EX metadata at another rate than the video") << "xdcam_xml_on_2997.mov"
                                                                      << "30000/1001" << true << ""
                                                                      << "MovContainer: rate from xml"
                                                                      << "4:3";
    // The file carries both sources; the expected start is the one in the timecode track.
    QTest::newRow("a timecode track wins over the metadata") << "xdcam_xml_and_timecode.mov"
                                                             << "25/1" << false << "00:00:36:00"
                                                             << ""
                                                             << "4:3";
}

void TestMovContainer::rateAndStartTimecode()
{
    QFETCH(QString, name);
    QFETCH(QString, rate);
    QFETCH(bool, dropFrame);
    QFETCH(QString, start);
    QFETCH(QString, warning);
    QFETCH(QString, aspect);

    // Set up before the container opens, so that warnings from initialize() are caught as well.
    MessageCapture capture;
    std::unique_ptr<Media::MovContainer> container = opened(clip(name));
    QVERIFY(container);
    QCOMPARE(rateText(container->frameRate()), rate);
    QCOMPARE(container->frameRate().isDropFrame(), dropFrame);
    const Media::Timecode timecode = container->startTimecode();
    // A null timecode is turned into an empty string, so that rows without a start compare like
    // the others.
    QCOMPARE(timecode.isNull() ? QString() : timecode.toString(Media::Timecode::FormatDisplay), start);
    if (!warning.isEmpty())
        QVERIFY2(capture.warnings().join('\n').contains(warning), qPrintable(capture.warnings().join('\n')));
    // Forgets the warnings of opening, so that the last check is about displayAspectRatio() alone.
    capture.clear();
    const Maybe<Media::AspectRatio> ratio = container->displayAspectRatio();
    QVERIFY(ratio.isPresent());
    QCOMPARE(QStringLiteral("%1:%2").arg(ratio.value().numerator()).arg(ratio.value().denominator()), aspect);
    QCOMPARE(ratio.value().type(), Media::AspectRatio::Display);
    QVERIFY(capture.warnings().isEmpty());
}

void TestMovContainer::rateFromTheVideo_data()
{
    QTest::addColumn<int>("timescale");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("dropFrame");

    QTest::newRow("29.97 is drop-frame") << 30000 << 1001 << "30000/1001" << true;
    QTest::newRow("59.94 is drop-frame") << 60000 << 1001 << "60000/1001" << true;
    QTest::newRow("23.976 is not") << 24000 << 1001 << "24000/1001" << false;
    // The rate comes out reduced: 30000 / 1000 is expected as 30/1.
    QTest::newRow("30 is not") << 30000 << 1000 << "30/1" << false;
}

// Without timecode track and metadata, drop-frame follows from the rate; no start timecode.
void TestMovContainer::rateFromTheVideo()
{
    QFETCH(int, timescale);
    QFETCH(int, duration);
    QFETCH(QString, rate);
    QFETCH(bool, dropFrame);

    // Four frames of equal length, so the rate is timescale / duration: 30000 / 1001 in the first
    // row.
    m_opener->serve(memoryClip, MovieBytes::movie({MovieBytes::video(4, timescale, duration)}));
    std::unique_ptr<Media::MovContainer> container = opened(memoryFiles());
    QVERIFY(container);
    QCOMPARE(rateText(container->frameRate()), rate);
    QCOMPARE(container->frameRate().isDropFrame(), dropFrame);
    QVERIFY(container->startTimecode().isNull());
}

void TestMovContainer::timing_data()
{
    QTest::addColumn<QList<int>>("durations");
    QTest::addColumn<bool>("vfr");
    // Where frame 2 starts, which is the length of frames 0 and 1 together.
    QTest::addColumn<qint64>("unitsOfFrame2");

    QTest::newRow("constant: frames of the rate's denominator")
        << QList<int> {1001, 1001, 1001, 1001} << false << qint64(2002);
    // 1001 + 1002 = 2003. Counting by a constant rate would give 2002, so the row shows which way
    // was taken.
    QTest::newRow("variable: the samples' own times") << QList<int> {1001, 1002, 1001, 1002} << true << qint64(2003);
}

// Frame times in units: from the clip's rate, or from the video's samples when they vary.
void TestMovContainer::timing()
{
    QFETCH(QList<int>, durations);
    QFETCH(bool, vfr);
    QFETCH(qint64, unitsOfFrame2);

    MovieBytes::Track video = MovieBytes::video(durations.size(), 30000);
    // Replaces the equal durations that video() filled in; the count stays the same.
    video.durations = durations;
    m_opener->serve(memoryClip, MovieBytes::movie({video}));
    std::unique_ptr<Media::MovContainer> container = opened(memoryFiles());
    QVERIFY(container);
    QCOMPARE(container->vfr(), vfr);
    QCOMPARE(container->getFramePosInUnits(2), unitsOfFrame2);
    QCOMPARE(container->getFramePosFromUnit(unitsOfFrame2), 2);
    // One unit before frame 2 starts, frame 1 is still showing: in the constant row unit 2002
    // belongs to frame 2 and unit 2001 to frame 1.
    QCOMPARE(container->getFramePosFromUnit(unitsOfFrame2 - 1), 1);
    // With varying durations the average is worked out by the video stream; otherwise it is simply
    // the clip's rate.
    QCOMPARE(container->avgFrameRate(), vfr ? movVideo(*container)->avgFrameRate() : container->frameRate());
}

void TestMovContainer::soundAfterSeeks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("sampleSet");

    QTest::newRow("29.97, frame 0") << "tc2997df_h264_pcm.mov" << 0 << 0;
    // A frame lasts 48000 * 1001 / 30000 = 1601.6 sample sets, which comes to 1602 for frame 1.
    // Frame 15 falls on a whole number, 24024.
    QTest::newRow("29.97, frame 1") << "tc2997df_h264_pcm.mov" << 1 << 1602;
    QTest::newRow("29.97, frame 15") << "tc2997df_h264_pcm.mov" << 15 << 24024;
    // At 25 frames per second a frame has 1920 sample sets, so frame 3 starts at 5760.
    QTest::newRow("25, frame 3") << "tc25_h264_pcm.mov" << 3 << 5760;
    QTest::newRow("25, frame 33") << "tc25_h264_pcm.mov" << 33 << 63360;
}

// The sound moves to the frame's first sample set; the next block starts there.
void TestMovContainer::soundAfterSeeks()
{
    QFETCH(QString, name);
    QFETCH(int, frame);
    QFETCH(int, sampleSet);

    const QJsonObject probe = probeOf(name);
    const QByteArray sound = probedBytes(fileBytes(name), probedPackets(probe, "audio"));
    std::unique_ptr<Media::MovContainer> container = opened(clip(name));
    QVERIFY(container);
    QVERIFY(container->seek(frame));
    QCOMPARE(container->pos(), frame);
    Media::MovAudioStream *audio = movAudio(*container);
    // Read before getData(), which may move the stream on when it fills its buffer.
    QCOMPARE(audio->movPos(), qint64(sampleSet));
    // 16-bit samples, so 2 bytes per channel. It turns sample sets into byte offsets: set 5760 of
    // the stereo file is byte 23040 of its sound.
    const int bytesPerSet = 2 * audio->channelCount();
    const QByteArray block = bytesOf(audio->getData());
    QVERIFY(!block.isEmpty());
    // The stream chooses how long a block is, so only as many of the file's bytes are compared as
    // it returned.
    QCOMPARE(block, sound.mid(sampleSet * bytesPerSet, block.size()));

    // Moves the sound alone, to a place that is no frame start, while a block is still buffered
    // from before.
    QVERIFY(container->seekAudio(sampleSet + 7));
    QCOMPARE(audio->movPos(), qint64(sampleSet + 7));
}

// A frame whose sound would start at or past the sound's end: the video moves, the sound stays.
void TestMovContainer::seekPastTheSound()
{
    MovieBytes::Track video = MovieBytes::video(10);
    // Five frames' worth of sound, 5 * 1920 = 9600 sample sets, under ten frames of video.
    m_opener->serve(memoryClip, MovieBytes::movie({video, soundTrack(48000 / 25 * 5)}));
    std::unique_ptr<Media::MovContainer> container = opened(memoryFiles());
    QVERIFY(container);
    QVERIFY(container->seek(2));
    // Frame 5 would start at set 9600, exactly the end of the sound. The call returns false
    // although the video has moved, so false does not mean that nothing happened.
    QVERIFY(!container->seek(5));
    QCOMPARE(container->pos(), 5);
    // Still where seek(2) left it: 2 * 1920 = 3840.
    QCOMPARE(movAudio(*container)->movPos(), qint64(3840));
    QCOMPARE(bytesOf(container->videoStream(0)->getData()), video.payload(5));
    QVERIFY(!container->seekAudio(48000));
}

// One key frame for 400 frames: decoding starts at it from every frame, however far back.
void TestMovContainer::longGop()
{
    std::unique_ptr<Media::MovContainer> container = opened(clip("long_gop.mp4"));
    QVERIFY(container);
    const QList<ProbedPacket> packets = probedPackets(probeOf("long_gop.mp4"), "video");
    QCOMPARE(container->frameCount(), 400);
    QList<int> keys;
    for (int i = 0; i < packets.size(); ++i) {
        if (packets.at(i).key)
            keys << i;
    }
    // Checks the file, not the container: the rest proves something only if frame 0 is the one key
    // frame.
    QCOMPARE(keys, QList<int> {0});
    for (int frame : {0, 1, 29, 30, 299, 300, 301, 399}) {
        QCOMPARE(container->gopStartToDecode(frame), Maybe<int>(0));
        // No key frame follows frame 0, so the answer for the later frames is the frame count,
        // 400, one past the last frame.
        QCOMPARE(container->gopStartAtOrAfter(frame), frame == 0 ? 0 : 400);
    }

    // Through the reader: a frame far into the GOP is decoded from the key frame on.
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(clip("long_gop.mp4")));
    auto *general = dynamic_cast<Media::GeneralReader *>(reader.get());
    QVERIFY(general);
    QVERIFY(reader->initialize());
    QVERIFY(general->seek(350));
    const Media::Frame got = general->getFrame();
    QVERIFY(!got.isNull());
    QCOMPARE(general->pos(), 351);
}

void TestMovContainer::whereKeyFramesAreShown_data()
{
    QTest::addColumn<QString>("name");
    // Whether some key frame is expected to be shown later than it is stored. That happens when
    // pictures stored after it are shown before it.
    QTest::addColumn<bool>("openGops");
    QTest::newRow("H.264 with B pictures") << "tc25_h264_pcm.mov" << false;
    QTest::newRow("HEVC, IDR pictures") << "hevc_idr.mov" << false;
    QTest::newRow("HEVC, open GOPs of CRA pictures") << "hevc_cra.mov" << true;
}

// Each key frame is shown where its time stamp ranks among ffprobe's packets'.
void TestMovContainer::whereKeyFramesAreShown()
{
    QFETCH(QString, name);
    QFETCH(bool, openGops);
    std::unique_ptr<Media::MovContainer> container = opened(clip(name));
    QVERIFY(container);
    const QList<ProbedPacket> packets = probedPackets(probeOf(name), "video");
    QCOMPARE(container->frameCount(), packets.size());
    QList<qint64> stamps;
    for (const ProbedPacket &packet : packets)
        stamps << packet.pts;
    // The place of a time stamp in the sorted list is the frame's place in display order. For
    // stored stamps 0, 3, 1, 2 the second frame is shown as number 3.
    std::sort(stamps.begin(), stamps.end());
    bool shownLater = false;
    for (int stored = 0; stored < packets.size(); ++stored) {
        if (!packets.at(stored).key)
            continue;
        const int shown = int(stamps.indexOf(packets.at(stored).pts));
        QCOMPARE(container->gopStartToDecode(stored).isPresent(), true);
        QCOMPARE(container->firstShownFrame(stored), shown);
        // Remembers whether any key frame changed its place.
        shownLater = shownLater || shown > stored;
    }
    // Makes sure that the file really holds the case its row names: at least one moved key frame
    // with open GOPs, and none without.
    QCOMPARE(shownLater, openGops);
}

// Sound only: the clip opens; the video questions have answers of their own.
void TestMovContainer::movieWithoutVideo()
{
    m_opener->serve(memoryClip, MovieBytes::movie({soundTrack(4800)}));
    MessageCapture capture;
    std::unique_ptr<Media::MovContainer> container = opened(memoryFiles());
    QVERIFY(container);
    QCOMPARE(container->videoStreamCount(), 0);
    QCOMPARE(container->audioStreamCount(), 1);
    QCOMPARE(container->frameCount(), 0);
    QCOMPARE(container->pos(), 0);
    // With no video to look up, the frame asked for is returned as its own start, even though the
    // clip counts no frames.
    QCOMPARE(container->gopStartToDecode(12), Maybe<int>(12));
    QCOMPARE(container->gopStartAtOrAfter(12), 12);
    QVERIFY(container->frameRate().isNull());
    QVERIFY(container->startTimecode().isNull());
    QVERIFY(container->videoEncoding().isNull());
    QVERIFY(!container->vfr());
    // The answer is present but holds an empty ratio, which is not the same as no answer.
    QCOMPARE(container->displayAspectRatio(), Maybe<Media::AspectRatio>(Media::AspectRatio()));
    QCOMPARE(container->audioEncoding(), Media::AudioEncoding::pcm16LittleEndian());
    QVERIFY(container->seekAudio(100));
    QCOMPARE(movAudio(*container)->movPos(), qint64(100));
    // Sound without pictures is an ordinary clip, so none of the questions above may cause a
    // warning.
    QVERIFY(capture.warnings().isEmpty());
}

// A reader handed in before initialize() is used: the file itself is not read for the movie.
void TestMovContainer::readerBeforeInitialize()
{
    // Seven frames here against three in the served file, so the frame count tells which movie was
    // used.
    const QByteArray handed = MovieBytes::movie({MovieBytes::video(7)});
    m_opener->serve(memoryClip, MovieBytes::movie({MovieBytes::video(3)}));
    std::unique_ptr<Media::MovContainer> container(new Media::MovContainer(memoryFiles()));
    // A null reader is refused before initialize() too, and leaves the container without one.
    QVERIFY(!container->setExternalReader(nullptr));
    QVERIFY(!container->movieReader());
    Mov::Reader *reader = readerOf(handed);
    // Accepted, so the container owns the reader from here on, and this test does not delete it.
    QVERIFY(container->setExternalReader(reader));
    QVERIFY(container->initialize());
    QCOMPARE(container->movieReader(), reader);
    QCOMPARE(container->frameCount(), 7);
}

// A reader of the same tracks after initialize(): the streams keep their places and consult the
// new tracks; a null one is refused and the streams go on with the old.
void TestMovContainer::readerAfterInitialize()
{
    MovieBytes::Track video = MovieBytes::video(20);
    const QByteArray bytes = MovieBytes::movie({video, soundTrack(48000)});
    m_opener->serve(memoryClip, bytes);
    std::unique_ptr<Media::MovContainer> container = opened(memoryFiles());
    QVERIFY(container);
    // Video and sound both move. Reading the packet next leaves a filled buffer, the state in
    // which the reader is exchanged.
    QVERIFY(container->seek(10));
    QCOMPARE(bytesOf(container->videoStream(0)->getData()), video.payload(10));

    // The stream stands past the packet it buffered.
    QCOMPARE(container->pos(), 11);

    QVERIFY(!container->setExternalReader(nullptr));
    // The packet was not consumed, so it comes again, and the refused call has not disturbed it.
    QCOMPARE(bytesOf(container->videoStream(0)->getData()), video.payload(10));

    Mov::Reader *reader = readerOf(bytes);
    QVERIFY(container->setExternalReader(reader));
    QCOMPARE(container->movieReader(), reader);
    // The streams have to point at the new reader's tracks, as the new reader replaces the one
    // they were using.
    QCOMPARE(movVideo(*container)->videoTrack(), reader->videoTracks().first());
    QCOMPARE(movAudio(*container)->audioTrack(), reader->audioTracks().first());
    QCOMPARE(container->pos(), 11);
    // Finishes the packet buffered before the exchange. The next one, frame 11, is then looked up
    // in the new tracks.
    container->videoStream(0)->consumeData(video.sizes.at(10));
    QCOMPARE(bytesOf(container->videoStream(0)->getData()), video.payload(11));
    QVERIFY(container->seek(15));
    QCOMPARE(bytesOf(container->videoStream(0)->getData()), video.payload(15));
    // 15 * 1920 = 28800, inside the 48000 sample sets of sound, so this seek moves both streams.
    QCOMPARE(movAudio(*container)->movPos(), qint64(15 * 1920));
}

void TestMovContainer::readerOfOtherTracksRefused_data()
{
    // The container opens with one video and one sound track. Each row changes one of the two
    // counts and keeps the other.
    QTest::addColumn<bool>("withSound");
    QTest::addColumn<int>("videoTracks");

    QTest::newRow("without the sound track") << false << 1;
    QTest::newRow("with a second video track") << true << 2;
}

// The old reader stays, and with it the tracks the streams read.
void TestMovContainer::readerOfOtherTracksRefused()
{
    QFETCH(bool, withSound);
    QFETCH(int, videoTracks);

    MovieBytes::Track video = MovieBytes::video(20);
    m_opener->serve(memoryClip, MovieBytes::movie({video, soundTrack(48000)}));
    std::unique_ptr<Media::MovContainer> container = opened(memoryFiles());
    QVERIFY(container);
    Mov::Reader *old = container->movieReader();
    QList<MovieBytes::Track> tracks;
    for (int i = 0; i < videoTracks; ++i)
        tracks << video;
    if (withSound)
        tracks << soundTrack(48000);
    // Stays in a unique_ptr because a refused reader is not taken over and has to be deleted here.
    std::unique_ptr<Mov::Reader> other(readerOf(MovieBytes::movie(tracks)));
    MessageCapture capture;
    QVERIFY(!container->setExternalReader(other.get()));
    // Exactly one warning, so a refusal is reported once and brings no further messages with it.
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("MovContainer: refused a movie reader of other track counts"));
    QCOMPARE(container->movieReader(), old);
    // Seeking and reading afterwards shows that the streams still work with the old tracks, not
    // just that the pointer is the same.
    QVERIFY(container->seek(4));
    QCOMPARE(bytesOf(container->videoStream(0)->getData()), video.payload(4));
    QVERIFY(!bytesOf(container->audioStream(0)->getData()).isEmpty());
}

// Every frame through the reader: its packet as the stream's byte stream, and its share of the
// sound as it lies in the file (ffmpeg wrote 1.344 s of it under 2 s of pictures).
void TestMovContainer::throughTheReader()
{
    const QString name = QStringLiteral("tc25_h264_pcm.mov");
    const QJsonObject probe = probeOf(name);
    const QByteArray sound = probedBytes(fileBytes(name), probedPackets(probe, "audio"));
    std::unique_ptr<Media::MovContainer> container = opened(clip(name));
    QVERIFY(container);
    // Read through a container of its own, to have the expected packets before the reader opens
    // the clip.
    const QList<QByteArray> packets = readAll(container->videoStream(0));

    std::unique_ptr<Media::Reader> reader(Media::Reader::create(clip(name)));
    auto *general = dynamic_cast<Media::GeneralReader *>(reader.get());
    QVERIFY(general);
    QVERIFY(reader->initialize());
    QCOMPARE(reader->audioStreamInfos().size(), 1);
    QCOMPARE(reader->startTimecode().toString(Media::Timecode::FormatColon), QStringLiteral("10:00:00:00"));
    QCOMPARE(general->frameCount(), 50);
    QByteArray delivered;
    for (int frame = 0; frame < 50; ++frame) {
        const Media::Frame got = general->getFrame();
        QVERIFY(!got.isNull());
        QCOMPARE(bytesOf(got.rawEssencePicture().data()), packets.at(frame));
        const Media::InterleavedAudio audio = got.audio();
        QCOMPARE(audio.channelCount(), 2);
        // A full 48000 / 25 = 1920 sample sets for each frame, also for the frames after the end
        // of the sound.
        QCOMPARE(audio.sampleSetCount(), 1920);
        for (int set = 0; set < audio.sampleSetCount(); ++set) {
            for (int channel = 0; channel < 2; ++channel) {
                // Written low byte first whatever the machine's byte order, since the file's sound
                // is little-endian and is compared byte for byte.
                const qint16 sample = audio.getSample(set, channel);
                delivered.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
            }
        }
    }
    // The sound ends before the pictures: silence follows it.
    QVERIFY(delivered.size() > sound.size());
    // The frames deliver 50 * 1920 * 4 = 384000 bytes. The file's 1.344 s are 258048 of them, and
    // the other 125952 have to be zeros.
    QCOMPARE(delivered.left(sound.size()), sound);
    QCOMPARE(delivered.mid(sound.size()), QByteArray(delivered.size() - sound.size(), '\0'));
}

void TestMovContainer::truncated_data()
{
    QTest::addColumn<QString>("atom");
    // How far into the atom's content the file is cut: 0 right after the atom's 8-byte header, 1
    // just before its last byte.
    QTest::addColumn<double>("share");

    // The header comes first in this file.
    for (double share : {0.0, 0.02, 0.5, 0.98, 1.0}) {
        QTest::addRow("inside moov, %g", share) << "moov" << share;
        QTest::addRow("inside mdat, %g", share) << "mdat" << share;
    }
}

// A file cut inside its header opens with what the header still tells, or not at all; cut inside
// its data, it gives the packets that lie whole before the cut and then none.
void TestMovContainer::truncated()
{
    QFETCH(QString, atom);
    QFETCH(double, share);

    const QString name = QStringLiteral("tc25_h264_pcm.mov");
    const QByteArray file = fileBytes(name);
    // The four letters follow the 32-bit size, so the atom starts 4 bytes before them.
    const int at = file.indexOf(atom.toLatin1()) - 4;
    QVERIFY(at > 0);
    const int atomSize = int(qFromBigEndian<quint32>(file.constData() + at));
    // With an atom of 109 bytes, share 0.5 keeps the 8-byte header and 50 bytes of content. Share
    // 1 gives 8 + 100 = 108, one byte short of the whole.
    const int cut = at + 8 + int((atomSize - 9) * share);
    std::unique_ptr<Media::MovContainer> whole = opened(clip(name));
    QVERIFY(whole);
    // The uncut file's packets, taken before the cut version is served, are the measure for what
    // may still be read.
    const QList<QByteArray> wholePackets = readAll(whole->videoStream(0));

    m_opener->serve(memoryClip, file.left(cut));
    MessageCapture quiet;
    std::unique_ptr<Media::MovContainer> container = opened(memoryFiles());
    if (atom == "moov") {
        // A damaged header may leave nothing to open, and that passes. If the clip opens, the
        // loops below only ask that reading ends and that sizes stay in proportion to the file.
        if (!container)
            return;
        for (int i = 0; i < container->videoStreamCount(); ++i) {
            // A broken size entry must not produce a huge packet. The limit is wider than for
            // sound because video packets may be rewritten as byte streams and need not keep their
            // stored size.
            for (const QByteArray &packet : readAll(container->videoStream(i)))
                QVERIFY(packet.size() <= 4 * cut);
        }
        for (int i = 0; i < container->audioStreamCount(); ++i) {
            for (const QByteArray &packet : readAll(container->audioStream(i)))
                QVERIFY(packet.size() <= cut);
        }
        return;
    }
    QVERIFY(container);
    // "moov" lies before the cut and is complete, so the frame count is still that of the whole
    // file, more than can be read.
    QCOMPARE(container->frameCount(), wholePackets.size());
    int before = 0;
    for (const ProbedPacket &packet : probedPackets(probeOf(name), "video")) {
        // Packets are listed in stored order, so the first one that reaches past the cut ends the
        // count. One that ends exactly at the cut is still whole.
        if (packet.pos + packet.size > cut)
            break;
        ++before;
    }
    QCOMPARE(readAll(container->videoStream(0)), wholePackets.mid(0, before));
    // The stream stops at the first frame it could not read and does not run on to the end.
    QCOMPARE(container->pos(), before);
    const QByteArray sound = probedBytes(file, probedPackets(probeOf(name), "audio"));
    const QByteArray read = readAll(container->audioStream(0)).join();
    // With only the last byte missing, the sound may be complete, because that byte can belong to
    // another track.
    QVERIFY(read.size() < sound.size() || share == 1.0);
    QCOMPARE(read, sound.left(read.size()));
}

void TestMovContainer::noStream_data()
{
    QTest::addColumn<QString>("name");
    // Each four-byte code in the file becomes the other; with a number, the 32-bit word that many
    // bytes after each code is set to the number instead.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("replacement");
    // Two numbers in one: the low 20 bits are the distance from the code, the bits above them the
    // new value. -1 stands for replacing the code.
    QTest::addColumn<qint64>("word");
    // What the container says after "yields no stream:".
    QTest::addColumn<QString>("reason");

    const QString pcm = QStringLiteral("tc25_h264_pcm.mov");
    // A renamed atom keeps its size, so a parser steps over it as unknown and still finds what
    // follows.
    QTest::newRow("no moov") << pcm << "moov"
                             << "moox" << qint64(-1) << "no movie header (\"moov\") in the file, so no track";
    // The reason lists the tracks first and the missing movie header last, and the comparison is
    // with the whole text.
    QTest::newRow("no mvhd") << pcm << "mvhd"
                             << "mvhx" << qint64(-1)
                             << "track 1 not read; track 2 not read; track 3 not read; the movie header (\"moov\") has "
                                "no usable \"mvhd\" before its tracks";
    QTest::newRow("no trak") << pcm << "trak"
                             << "trax" << qint64(-1) << "the movie header (\"moov\") holds no track";
    // Renames "mdia" alone: the tracks are still there and are counted, but none can be read.
    QTest::newRow("no tkhd, mdia or stbl") << pcm << "mdia"
                                           << "mdix" << qint64(-1)
                                           << "track 1 not read; track 2 not read; track 3 not read; no track of the "
                                              "movie header (\"moov\") could be read";
    // The edit starts at media time 2^20, past the five frames of 512.
    QTest::newRow("an edit past the track") << "h264_pasp.mov"
                                            << "elst"
                                            << "" << (Q_INT64_C(1) << 40 | 16)
                                            << "track 1 not read; no track of the movie header (\"moov\") could be "
                                               "read";
    // The fragments name a track ID the header does not, and the header's tracks hold no samples.
    QTest::newRow("fragments of no track")
        << "../mov/fragmented_empty_moov.mp4"
        << "tfhd"
        << "" << qint64(99 << 20 | 8)
        << "fragments of track ID 99, which the movie header does not name, left out; track 1 not read; track 2 not "
           "read; no track of the movie header (\"moov\") could be read";
}

// A damaged file that yields no stream does not open, and says why; through the reader too.
void TestMovContainer::noStream()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, replacement);
    QFETCH(qint64, word);
    QFETCH(QString, reason);

    QByteArray file = fileBytes(name);
    QVERIFY(!file.isEmpty());
    int patched = 0;
    // Searching goes on 4 bytes later, behind the code just handled. A replacement has the same 4
    // bytes, so positions further on do not shift.
    for (int at = file.indexOf(code.toLatin1()); at >= 0; at = file.indexOf(code.toLatin1(), at + 4), ++patched) {
        if (word < 0) {
            file.replace(at, 4, replacement.toLatin1());
        } else {
            // The number in the high bits, the distance in the low 20.
            const quint32 value = quint32(word >> 20);
            // For 99 << 20 | 8 the value is 99 and the distance 8, so the word starting 8 bytes
            // after the first letter of the code becomes 99.
            const int after = int(word & 0xfffff);
            qToBigEndian(value, file.data() + at + after);
        }
    }
    // Without this, a file that lacks the code would be served unchanged.
    QVERIFY(patched > 0);
    m_opener->serve(memoryClip, file);
    MessageCapture capture;
    QVERIFY(!opened(memoryFiles()));
    const QString said = QStringLiteral("MovContainer: file:///memory/clip.mov yields no stream: ") + reason;
    // Looks for the complete message among the warnings, not a part of it, so a change in the
    // wording has to be made in the rows as well.
    QVERIFY2(capture.warnings().contains(said), qPrintable(capture.warnings().join("\n")));

    // The reader can be created, since the type is known; only initialize() finds out that there
    // is nothing to read.
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(memoryFiles()));
    QVERIFY(!reader->initialize());
}

void TestMovContainer::dnxhrWithoutResolutionId_data()
{
    QTest::addColumn<QString>("name");
    // The first frame's header is overwritten with zeros.
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<Media::VideoEncoding>("encoding");
    // The first lines of the expected warnings, those of the container's category before those of
    // the movie reader's.
    QTest::addColumn<QStringList>("warnings");

    using E = Media::VideoEncoding;
    QTest::newRow("LB") << "dnxhr_lb.mov" << false << E::dnxhrLb() << QStringList();
    QTest::newRow("SQ") << "dnxhr_sq.mov" << false << E::dnxhrSq() << QStringList();
    QTest::newRow("HQ") << "dnxhr_hq.mov" << false << E::dnxhrHq() << QStringList();
    QTest::newRow("HQX 10-bit") << "dnxhr_hqx.mov" << false << E::dnxhrHqx_10() << QStringList();
    QTest::newRow("4:4:4 10-bit") << "dnxhr_444.mov" << false << E::dnxhr444_10() << QStringList();
    // Then the table's first DNxHR entry is all there is, and the reader says so.
    QTest::newRow("LB, the first frame's header damaged")
        << "dnxhr_lb.mov" << true << E::dnxhrHqx_10()
        << QStringList {"Media::MovVideoStream: DNxHR without an ARES atom, and its first frame has no readable "
                        "header: the encoding is the table's guess",
               "Media::MovEncoding: multiple matches for fourcc fourcc: \"AVdh\""};
}

// Without an "ARES" atom the first frame's header names the encoding; its packets are read
// from the start all the same.
void TestMovContainer::dnxhrWithoutResolutionId()
{
    QFETCH(QString, name);
    QFETCH(bool, damaged);
    QFETCH(Media::VideoEncoding, encoding);
    QFETCH(QStringList, warnings);

    QByteArray file = fileBytes(name);
    // Checks the file: with such an atom the encoding would not have to come from the frame
    // header, and the test would show nothing.
    QVERIFY(!file.contains("ARES"));
    const QList<ProbedPacket> probed = probedPackets(probeOf(name), "video");
    // Overwrites 45 bytes with 45 zeros. The length stays the same, so the offsets in the header
    // still hold.
    if (damaged)
        file.replace(int(probed.first().pos), 0x2D, QByteArray(0x2D, '\0'));
    m_opener->serve(memoryClip, file);
    MessageCapture capture;
    std::unique_ptr<Media::MovContainer> container = opened(memoryFiles());
    QVERIFY(container);
    // The expected encodings carry no picture size, so it is left out here and compared separately
    // below.
    QVERIFY2(container->videoEncoding().equalsWithoutSize(encoding),
        qPrintable(container->videoEncoding().internalName() + " for " + encoding.internalName()));
    QCOMPARE(container->videoEncoding().encodedSize(), Media::FrameSize(256, 128));
    const QList<QByteArray> packets = readAll(container->videoStream(0));
    QCOMPARE(packets.size(), probed.size());
    // Looking at the first frame for its encoding must not use up any of it. In the damaged row
    // the zeros have to come back as well, as both sides use the changed file.
    QCOMPARE(packets.join(), probedBytes(file, probed));
    // (The zero word ffmpeg ends the description with is the binary reader's to report.)
    QStringList got = capture.warnings("zuredi.media.movcontainers") + capture.warnings("zuredi.media.mov");
    // Keeps only the first line of each message, as the rows name no more than that.
    for (QString &warning : got)
        warning = warning.section('\n', 0, 0).trimmed();
    QCOMPARE(got, warnings);
}

void TestMovContainer::pastFourGiB_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("QuickTime, 64-bit chunk offsets") << "co64.mov";
    QTest::newRow("fragmented MP4") << "fragmented.mp4";
    QTest::newRow("fragmented MP4, 64-bit base offsets") << "fragmented_base_offsets.mp4";
}

// Samples past 4 GiB, holes before them: every one where ffprobe has it, the sound as it lies
// there, and the last frame read again after a seek to it.
void TestMovContainer::pastFourGiB()
{
    QFETCH(QString, name);

    // initTestCase() had the movies made in this directory, each with its ffprobe report beside
    // it.
    const QString file = m_bigFiles.filePath(name);
    QFile probeFile(file + ".ffprobe.json");
    QVERIFY(probeFile.open(QIODevice::ReadOnly));
    const QJsonObject probe = QJsonDocument::fromJson(probeFile.readAll()).object();
    QFile big(file);
    QVERIFY(big.open(QIODevice::ReadOnly));
    // Checks that the file really is about 5 GiB; a small one would pass the rest without testing
    // large offsets.
    QVERIFY(big.size() > (qint64(5) << 30) - 1024);
    // Reads just the packets from disk, with 64-bit offsets, instead of loading the whole file as
    // probedBytes() would need. A failed seek leaves bytes out, and the comparison then fails.
    const auto bytesAt = [&big](const QList<ProbedPacket> &packets) {
        QByteArray bytes;
        for (const ProbedPacket &packet : packets) {
            if (big.seek(packet.pos))
                bytes += big.read(packet.size);
        }
        return bytes;
    };

    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(file));
    files.setContainerType(Util::FileType::fromPathOrContent(file));
    MessageCapture capture;
    std::unique_ptr<Media::MovContainer> container = opened(files);
    QVERIFY(container);
    QCOMPARE(container->videoStreamCount(), 1);
    QCOMPARE(container->audioStreamCount(), 1);
    const QList<ProbedPacket> video = probedPackets(probe, "video");
    QCOMPARE(container->frameCount(), video.size());
    // Past 4294967296 an offset no longer fits 32 bits, so one cut short anywhere would point to a
    // wrong place and the checks below would fail.
    QVERIFY(video.first().pos > (qint64(4) << 30));
    Media::MovVideoStream *stream = movVideo(*container);
    for (int i = 0; i < video.size(); ++i) {
        const Binary::Section sample = stream->videoTrack()->findFrame(i);
        QCOMPARE(sample.start(), video.at(i).pos);
        QCOMPARE(int(sample.size()), video.at(i).size);
    }
    const QList<QByteArray> packets = readAll(stream);
    QCOMPARE(packets.size(), video.size());
    QCOMPARE(readAll(container->audioStream(0)).join(), bytesAt(probedPackets(probe, "audio")));

    // ffmpeg's sound ends before the last frame's: the pictures alone move there.
    const int last = video.size() - 1;
    // Moves the video stream alone. Through the container the seek would include the sound, which
    // has nothing at this frame, and would return false as in seekPastTheSound().
    QVERIFY(stream->seek(last));
    QCOMPARE(container->pos(), last);
    // readAll() had left the stream at its end, so this also shows that a seek brings it back from
    // there.
    QCOMPARE(bytesOf(container->videoStream(0)->getData()), packets.last());
    QVERIFY(capture.warnings().isEmpty());
}

// Runs with a core application only, so no display is needed. The class with Q_OBJECT is defined
// in this source file, which is why the generated moc code is included after it.
QTEST_GUILESS_MAIN(TestMovContainer)
#include "tst_container.moc"
