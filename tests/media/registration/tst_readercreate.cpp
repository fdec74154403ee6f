/*
 * Opens clips through Media::Reader::create(), as the program does, and checks the pictures and
 * sound that come out against known content. The clips are made on the spot in a temporary folder:
 * sound files, image sequences with a separate WAV, a raw folder, an R3D clip for a fake decoder,
 * and movies with a damaged decoder record. Frames carry their number in their colour or bytes and
 * sound is compared with the raw samples, so a frame or sample from the wrong place shows. The
 * tests share the folder, the settings and the decoder registration, and those that change a
 * decoder or a setting put it back or register again.
 */
#include "media/readers/DecoderSelection.h"
#include "media/readers/FrameStream.h"
#include "media/readers/GeneralReader.h"
#include "media/readers/Reader.h"
#include "media/readers/UncompressedAudioStream.h"
#include "media/registration/MediaReading.h"
#include "util/settings/Settings.h"

#include "FakeR3dDecoder.h"
#include "MediaClips.h"
#include "MessageCapture.h"
#include "TaggingDecoder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace MediaClips;

Q_DECLARE_METATYPE(Util::FileType)

namespace {

// Takes the middle pixel, away from any edge effects of scaling or compression. A picture that
// can't be converted gives 0, which is fully transparent black and so differs from any opaque
// colour.
QRgb colourOf(const Media::Frame &frame)
{
    const QImage image = frame.picture().convertDisplayToQImage();
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

// The frame number the fake R3D decoder writes into the first "bgr" pixel (blue low, green
// high); -1 for a picture of another packing.
int r3dFrameNumber(const Media::Frame &frame)
{
    if (frame.picture().pixelPacking() != Media::FrameFormat::PackingBGR)
        return -1;
    const uchar *pixel = frame.picture().yPlane().mem().ucharPtr();
    // Frame 300 would be stored as blue 44 and green 1, and 44 + 256 gives 300 again.
    return pixel[0] | (pixel[1] << 8);
}

} // namespace

class TestReaderCreate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void soundFiles_data();
    void soundFiles();
    void imageSequencesWithExtraAudio_data();
    void imageSequencesWithExtraAudio();
    void rawFolderWithFakeDecoder();
    void r3dClipOnFakeSdk();
    void damagedNalLengthSize_data();
    void damagedNalLengthSize();

private:
    std::unique_ptr<Media::Reader> open(const Media::ClipFiles &files);

    QTemporaryDir m_dir;
};

void TestReaderCreate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the decoders are registered, so settings are kept in the temporary folder during
    // the tests.
    Settings::setConfFile(m_dir.filePath("client.conf"));
    Media::registerMediaReading();
}

void TestReaderCreate::init()
{
    // Runs before each test and each data row, so no state of the fake R3D decoder carries over.
    fake_r3d_reset();
}

// Creates a reader but leaves initialize() to the caller. Gives null both when no reader was
// created and when it is not a GeneralReader; in the second case the unique_ptr deletes it.
// Callers therefore check the result before using it.
std::unique_ptr<Media::Reader> TestReaderCreate::open(const Media::ClipFiles &files)
{
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(files));
    if (!dynamic_cast<Media::GeneralReader *>(reader.get()))
        return nullptr;
    return reader;
}

void TestReaderCreate::soundFiles_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<Util::FileType>("type");
    QTest::newRow("WAV") << "wav" << Util::FileType::wav();
    QTest::newRow("AIFF") << "aiff" << Util::FileType::aiff();
}

void TestReaderCreate::soundFiles()
{
    QFETCH(QString, format);
    QFETCH(Util::FileType, type);
    const QString path = m_dir.filePath("tone." + format);
    // One second of stereo at 48000 Hz; the returned bytes are the samples that the blocks are
    // compared with.
    const QByteArray raw = makeSound(path, format, 2, 48000, 1.0);
    QVERIFY(!raw.isEmpty());

    std::unique_ptr<Media::Reader> reader = open(clipFiles(path, type));
    QVERIFY(reader);
    QVERIFY(reader->initialize());
    // A sound file has no video stream, hence no frame stream either, and its sound is read
    // through outAudioStream().
    QVERIFY(reader->videoStreamInfo().isAbsent());
    QVERIFY(!reader->frameStream());
    QCOMPARE(reader->audioStreamInfos().size(), 1);
    Media::UncompressedAudioStream *audio = reader->outAudioStream();
    QVERIFY(audio);
    QCOMPARE(audio->sampleSetCount().valueOr(-1), 48000LL);

    // (Starts apart by other than whole periods of the 440 Hz tone, so a missed seek shows.)
    for (long long start : {0LL, 30050LL, 1210LL}) {
        // The starts go from 0 to 30050 and back to 1210, so seeking is tried in both directions.
        audio->seek(start);
        audio->clear();
        const Media::InterleavedAudio block = audio->getAudio(1000);
        QCOMPARE(block.sampleSetCount(), 1000);
        // The first two sets and the last of the block: an offset shows at the start, a gap or
        // repeat inside the block at the end.
        for (int set : {0, 1, 999}) {
            QCOMPARE(block.getSample(set, 0), rawSample(raw, 2, start + set, 0));
            QCOMPARE(block.getSample(set, 1), rawSample(raw, 2, start + set, 1));
        }
    }
}

void TestReaderCreate::imageSequencesWithExtraAudio_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<Util::FileType>("type");
    QTest::newRow("PNG") << "png" << QStringList() << Util::FileType::png();
    QTest::newRow("DPX") << "dpx" << QStringList {"-depth", "10"} << Util::FileType::dpx();
}

void TestReaderCreate::imageSequencesWithExtraAudio()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, extra);
    QFETCH(Util::FileType, type);
    const QString folder = m_dir.filePath("sequence_" + suffix);
    QVERIFY(makeSequence(folder, suffix, suffix, 6, extra));
    const QString wav = m_dir.filePath("sequence_" + suffix + ".wav");
    // 0.25 s are 12000 sample sets, exactly six frames of 2000, so the last frame also has its
    // full sound.
    const QByteArray raw = makeSound(wav, "wav", 2, 48000, 0.25);
    QVERIFY(!raw.isEmpty());

    Media::ClipFiles files = clipFiles(framePath(folder, 0, suffix), type);
    files.setExtraAudio({QUrl::fromLocalFile(wav)});
    std::unique_ptr<Media::Reader> reader = open(files);
    QVERIFY(reader);
    QVERIFY(reader->initialize());
    QVERIFY(reader->videoStreamInfo().isPresent());
    QCOMPARE(reader->audioStreamInfos().size(), 1);
    Media::FrameStream *stream = reader->frameStream();
    QVERIFY(stream);
    QCOMPARE(stream->frameCount(), 6);
    QCOMPARE(stream->rate(), Media::FrameRate(24, 1, false));
    const int setsPerFrame = 48000 / 24;

    // In order, then back and forth: each frame's picture and its own stretch of the sound.
    const QList<int> visits {0, 1, 2, 4, 1, 5, 0};
    for (int frame : visits) {
        // Seeks only when the stream is elsewhere. For frames 0, 1, 2 the position must have moved
        // on by itself after getFrame(), so plain forward reading is tested as well as seeking.
        if (frame != stream->pos())
            QVERIFY(stream->seek(frame));
        QCOMPARE(stream->pos(), frame);
        const Media::Frame delivered = stream->getFrame();
        QVERIFY2(!delivered.isNull(), qPrintable(QString::number(frame)));
        // Compares with a tolerance, as the conversion to display colours need not return the
        // exact value.
        QVERIFY2(nearColour(colourOf(delivered), frameColour(frame)), qPrintable(QString::number(frame)));
        const Media::InterleavedAudio audio = delivered.audio();
        QCOMPARE(audio.sampleSetCount(), setsPerFrame);
        // Checks both ends of the frame's stretch: for frame 4 these are sets 8000 and 9999 of the
        // file.
        for (int set : {0, setsPerFrame - 1})
            QVERIFY2(audio.getSample(set, 1) == rawSample(raw, 2, frame * setsPerFrame + set, 1),
                qPrintable(QStringLiteral("frame %1, sample set %2").arg(frame).arg(set)));
    }
}

void TestReaderCreate::rawFolderWithFakeDecoder()
{
    // Puts a TaggingDecoder in the H.264 row, so the test depends on which packet reaches the
    // decoder and not on real H.264 decoding. This has to happen before the reader is opened.
    Media::DecoderSelection::setVideoMaker(
        Media::DecoderSelection::H264Row, [](const Media::VideoDecoderRequest &request) -> Media::VideoDecoder * {
            Media::VideoEncoding encoding = request.encoding;
            encoding.setGeometry(Media::FrameGeometry::simple(4, 2), true);
            encoding.setPixelPacking(Media::FrameFormat::PackingBGRA, true);
            return new TaggingDecoder(encoding, Media::FrameGeometry::simple(4, 2));
        });
    const QString folder = makeRawFolder(m_dir.filePath("clip.qorm-raw-dir"), 6);
    std::unique_ptr<Media::Reader> reader = open(clipFiles(folder, Util::FileType::qormRawDir()));
    QVERIFY(reader);
    QVERIFY(reader->initialize());
    Media::FrameStream *stream = reader->frameStream();
    QVERIFY(stream);
    QCOMPARE(stream->frameCount(), 6);
    for (int frame : {0, 1, 4, 2, 3}) {
        if (frame != stream->pos())
            QVERIFY(stream->seek(frame));
        const Media::Frame delivered = stream->getFrame();
        QVERIFY(!delivered.isNull());
        // The decoder fills the picture with the packet's first byte, so frame 4 must show 'E'.
        // The visits go forward, jump ahead and come back.
        QCOMPARE(int(delivered.picture().yPlane().mem().ucharPtr()[0]), 'A' + frame);
    }
    // The registration is shared by the whole program, so the fake is taken out of the row here;
    // damagedNalLengthSize() registers the real decoders again before it needs them.
    Media::DecoderSelection::setVideoMaker(Media::DecoderSelection::H264Row, Media::VideoDecoderMaker());
}

void TestReaderCreate::r3dClipOnFakeSdk()
{
    const QString path = m_dir.filePath("A001_C001.R3D");
    // At 48000 Hz and 24 frames per second each frame has 2000 sample sets, so 20000 samples last
    // for exactly 10 frames.
    QVERIFY(writeFakeClip(path,
        {{"width", "16"}, {"height", "8"}, {"frames", "10"}, {"channels", "2"}, {"samples", "20000"},
            {"meta.samplerate", "i:48000"}, {"meta.framerate_numerator", "i:24"},
            {"meta.framerate_denominator", "i:1"}}));
    std::unique_ptr<Media::Reader> reader = open(clipFiles(path, Util::FileType::r3d()));
    QVERIFY(reader);
    QVERIFY(reader->initialize());
    QCOMPARE(reader->audioStreamInfos().size(), 1);
    Media::FrameStream *stream = reader->frameStream();
    QVERIFY(stream);
    QCOMPARE(stream->frameCount(), 10);
    for (int frame : {0, 1, 2, 7, 3}) {
        if (frame != stream->pos())
            QVERIFY(stream->seek(frame));
        const Media::Frame delivered = stream->getFrame();
        QVERIFY(!delivered.isNull());
        QCOMPARE(r3dFrameNumber(delivered), frame);
        // Sample s of channel c is s * 256 + c (32-bit big-endian), of which the top 16 bits
        // are kept.
        for (int set : {0, 1999}) {
            // Frame 7, set 1999 is sample 15999. 15999 * 256 + 1 = 4095745, and its top 16 bits
            // are 62.
            const long long sample = frame * 2000LL + set;
            QVERIFY2(delivered.audio().getSample(set, 1) == qint16((sample * 256 + 1) >> 16),
                qPrintable(QStringLiteral("frame %1, sample set %2").arg(frame).arg(set)));
        }
    }
}

void TestReaderCreate::damagedNalLengthSize_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("lengthSize");
    QTest::addColumn<int>("threads");
    for (const QString codec : {"h264", "hevc"}) {
        // Size 4 is what the movie really uses, so that row serves as the undamaged control for
        // each codec.
        for (int size : {1, 2, 3, 4})
            QTest::addRow("%s, record gives %d-byte lengths", qPrintable(codec), size) << codec << size << 0;
    }
    // The HEVC decoder's frame threads ("hevc/cpu-num").
    QTest::newRow("hevc, record gives 1-byte lengths, 4 threads") << "hevc" << 1 << 4;
}

// A movie whose decoder configuration record gives another NAL length size than its samples'
// length fields have (4 bytes; pictures of 320x240, whose units are longer than 255 bytes), read
// through the program's decoders frame by frame and again after seeking back: nothing but
// warnings and lost pictures. The intact record gives every picture.
void TestReaderCreate::damagedNalLengthSize()
{
    QFETCH(QString, codec);
    QFETCH(int, lengthSize);
    QFETCH(int, threads);
    // The program's own decoders, whatever an earlier test put in their rows.
    Media::registerMediaReading();
    const QString path = m_dir.filePath(QStringLiteral("nal_%1.mov").arg(codec));
    // The movie is encoded once per codec and reused by the later rows, which only write damaged
    // copies of it.
    if (!QFile::exists(path)) {
        const QStringList encoder = codec == QLatin1String("hevc")
            ? QStringList {"-c:v", "libx265", "-x265-params", "log-level=none", "-tag:v", "hvc1"}
            : QStringList {"-c:v", "libx264"};
        QVERIFY(run(QStringLiteral(ZUREDI_FFMPEG),
            QStringList {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-frames:v", "6"}
                + encoder + QStringList {path}));
    }
    QByteArray bytes = readFile(path);
    // The record starts right after its four-character name. If the name isn't found, indexOf()
    // gives -1 and record becomes 3, which the next check rejects.
    const int record = bytes.indexOf(codec == QLatin1String("hevc") ? "hvcC" : "avcC") + 4;
    QVERIFY(record > 4);
    // lengthSizeMinusOne: the low two bits of byte 4 (AVC) or 21 (HEVC) of the record.
    const int at = record + (codec == QLatin1String("hevc") ? 21 : 4);
    // The untouched movie must say 3, meaning 4-byte lengths; otherwise the rows would not damage
    // what they claim to.
    QCOMPARE(bytes.at(at) & 3, 3);
    // Replaces the low two bits and keeps the upper six: for size 2, a byte of 0xFF becomes 0xFD.
    bytes[at] = char((bytes.at(at) & 0xfc) | (lengthSize - 1));
    const QString damaged = m_dir.filePath(QStringLiteral("nal_%1_%2.mov").arg(codec).arg(lengthSize));
    QVERIFY(writeFile(damaged, bytes));

    Settings::Key cpuNum("hevc");
    cpuNum += Settings::Key("cpu-num");
    // Set before the reader is opened, so that its decoder is created with this row's thread
    // count.
    Settings::instance()->setValue(cpuNum, threads);
    MessageCapture capture;
    int pictures = 0;
    {
        // The inner block destroys the reader, and its decoder with it, before the setting is
        // changed back and the warnings are examined.
        std::unique_ptr<Media::Reader> reader = open(clipFiles(damaged, Util::FileType::mov()));
        QVERIFY(reader);
        // A damaged record may make initialize() fail. The stream is then null and count is 0, and
        // the loop skips each frame at its first condition, before the stream is used.
        Media::FrameStream *stream = reader->initialize() ? reader->frameStream() : nullptr;
        const int count = stream ? stream->frameCount() : 0;
        // Six frames in order, then back to 0 and on to 3: eight visits in all.
        for (int frame : {0, 1, 2, 3, 4, 5, 0, 3}) {
            if (frame >= count || (frame != stream->pos() && !stream->seek(frame)))
                continue;
            // A null frame is a lost picture, which is allowed for a damaged record and merely not
            // counted.
            pictures += stream->getFrame().isNull() ? 0 : 1;
        }
    }
    // Clears this row's thread count so that it doesn't carry over to the next row.
    Settings::instance()->setValue(cpuNum, QVariant());
    // Writing size 4 leaves the record as it was, so each of the eight visits must give a picture.
    if (lengthSize == 4)
        QCOMPARE(pictures, 8);
    const QString prefix = codec == QLatin1String("hevc") ? "MovHevcToH265ByteStream" : "MovAvcToH264ByteStream";
    // Read with 1-byte lengths, a length field of 00 00 13 88 (5000) gives 0, 0 and 19, and the
    // data after it is split at wrong places until a size runs past the packet. The other sizes
    // are not held to a particular warning.
    if (lengthSize == 1)
        QVERIFY(capture.warnings().filter(prefix).filter("NAL size past end of packet.").size() > 0);
}

QTEST_GUILESS_MAIN(TestReaderCreate)
#include "tst_readercreate.moc"
