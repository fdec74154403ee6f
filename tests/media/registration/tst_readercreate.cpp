#include "media/readers/DecoderSelection.h"
#include "media/readers/FrameStream.h"
#include "media/readers/GeneralReader.h"
#include "media/readers/Reader.h"
#include "media/readers/UncompressedAudioStream.h"
#include "media/registration/MediaReading.h"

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

private:
    std::unique_ptr<Media::Reader> open(const Media::ClipFiles &files);

    QTemporaryDir m_dir;
};

void TestReaderCreate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Media::registerMediaReading();
}

void TestReaderCreate::init()
{
    fake_r3d_reset();
}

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
    const QByteArray raw = makeSound(path, format, 2, 48000, 1.0);
    QVERIFY(!raw.isEmpty());

    std::unique_ptr<Media::Reader> reader = open(clipFiles(path, type));
    QVERIFY(reader);
    QVERIFY(reader->initialize());
    QVERIFY(reader->videoStreamInfo().isAbsent());
    QVERIFY(!reader->frameStream());
    QCOMPARE(reader->audioStreamInfos().size(), 1);
    Media::UncompressedAudioStream *audio = reader->outAudioStream();
    QVERIFY(audio);
    QCOMPARE(audio->sampleSetCount().valueOr(-1), 48000LL);

    // (Starts apart by other than whole periods of the 440 Hz tone, so a missed seek shows.)
    for (long long start : {0LL, 30050LL, 1210LL}) {
        audio->seek(start);
        audio->clear();
        const Media::InterleavedAudio block = audio->getAudio(1000);
        QCOMPARE(block.sampleSetCount(), 1000);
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
        if (frame != stream->pos())
            QVERIFY(stream->seek(frame));
        QCOMPARE(stream->pos(), frame);
        const Media::Frame delivered = stream->getFrame();
        QVERIFY2(!delivered.isNull(), qPrintable(QString::number(frame)));
        QVERIFY2(nearColour(colourOf(delivered), frameColour(frame)), qPrintable(QString::number(frame)));
        const Media::InterleavedAudio audio = delivered.audio();
        QCOMPARE(audio.sampleSetCount(), setsPerFrame);
        for (int set : {0, setsPerFrame - 1})
            QVERIFY2(audio.getSample(set, 1) == rawSample(raw, 2, frame * setsPerFrame + set, 1),
                qPrintable(QStringLiteral("frame %1, sample set %2").arg(frame).arg(set)));
    }
}

void TestReaderCreate::rawFolderWithFakeDecoder()
{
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
        QCOMPARE(int(delivered.picture().yPlane().mem().ucharPtr()[0]), 'A' + frame);
    }
    Media::DecoderSelection::setVideoMaker(Media::DecoderSelection::H264Row, Media::VideoDecoderMaker());
}

void TestReaderCreate::r3dClipOnFakeSdk()
{
    const QString path = m_dir.filePath("A001_C001.R3D");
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
            const long long sample = frame * 2000LL + set;
            QVERIFY2(delivered.audio().getSample(set, 1) == qint16((sample * 256 + 1) >> 16),
                qPrintable(QStringLiteral("frame %1, sample set %2").arg(frame).arg(set)));
        }
    }
}

QTEST_GUILESS_MAIN(TestReaderCreate)
#include "tst_readercreate.moc"
