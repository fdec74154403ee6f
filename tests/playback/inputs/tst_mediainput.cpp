/*
 * Tests opening a clip as a local or proxy input and reading frames at the input's own position.
 * Two kinds of media serve this: small real files made once with FFmpeg, told apart by colour, and
 * a scripted container and decoder put in place of the MOV reader, told apart by a number in the
 * first byte. The scripted side takes its answers from the global script, which a test fills
 * before calling init(), since that is when the container is made. The global, the URL opener and
 * the replaced factory rows are renewed around each test. Captured log messages and server
 * requests show what the reader did behind the results.
 */
#include "playback/inputs/MediaInput.h"

#include "media/pictures/OwnedPicture.h"
#include "media/readers/ContainerFactory.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/Reader.h"
#include "media/readers/UrlOpener.h"
#include "media/readers/VideoDecoder.h"
#include "media/registration/MediaReading.h"

#include "FakeContainer.h"
#include "HttpMediaOpener.h"
#include "MediaTools.h"
#include "MessageCapture.h"
#include "TestHttpServer.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using Media::AspectRatio;

// Lets the type travel in a QVariant, which the test data columns and QFETCH use.
Q_DECLARE_METATYPE(Maybe<Media::AspectRatio>)

namespace {

const QString inputCategory = QStringLiteral("zuredi.playback.inputs");
const QString noVideo = QStringLiteral("MediaInput: no decodable video found");

// Valid for frames 0 to 4, from (30, 220, 40) to (230, 40, 180). Frame 5 would have red at 280 and
// green at -5, outside a byte, so longer sequences need another formula.
QRgb frameColour(int frame)
{
    return qRgb(30 + 50 * frame, 220 - 45 * frame, 40 + 35 * frame);
}

// One frame file of a DPX sequence, frame_0001.dpx on, in one colour.
bool makeDpxFrame(const QString &folder, int frame, const QSize &size)
{
    const QRgb c = frameColour(frame);
    // qRgb() sets the alpha byte, which the mask removes to leave six hex digits: frame 0 becomes
    // 1edc28. Frames count from 0 but file names from 1, hence the start number of frame + 1.
    return TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG),
        {QStringLiteral("color=c=0x%1:size=%2x%3:rate=25")
                .arg(uint(c) & 0xffffff, 6, 16, QLatin1Char('0'))
                .arg(size.width())
                .arg(size.height())},
        {"-frames:v", "1", "-pix_fmt", "rgb24", "-start_number", QString::number(frame + 1)},
        folder + QStringLiteral("/frame_%04d.dpx"));
}

bool makeDpxSequence(const QString &folder, int frames, const QSize &size)
{
    QDir().mkpath(folder);
    for (int frame = 0; frame < frames; ++frame) {
        if (!makeDpxFrame(folder, frame, size))
            return false;
    }
    return true;
}

QRgb centreColour(const Media::Frame &frame)
{
    const QImage image = frame.picture().convertDisplayToQImage();
    // The 0 for a missing image is black, which is more than 6 levels from every colour of frames
    // 0 to 4, so a failed conversion cannot pass for a frame.
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

bool nearColour(QRgb a, QRgb b)
{
    // Pictures reach images through Y'CbCr; neighbouring frames lie 30 or more levels apart.
    return qAbs(qRed(a) - qRed(b)) <= 6 && qAbs(qGreen(a) - qGreen(b)) <= 6 && qAbs(qBlue(a) - qBlue(b)) <= 6;
}

int countOf(const QStringList &messages, const QString &text)
{
    // Counts entries equal to the whole text, not entries containing it, so seek(1) is not found
    // in seek(10).
    return int(messages.count(text));
}

// A decoder for the scripted container: each packet's first byte is the frame number, written
// into the first byte of the one picture it reuses, with the ratio the test gives.
class TaggedDecoder : public Media::VideoDecoder
{
public:
    TaggedDecoder(const Media::VideoEncoding &encoding, const AspectRatio &ratio)
        : Media::VideoDecoder(encoding)
        , m_ratio(ratio)
    {
    }
    int initialize() override { return 2; }
    // Takes the whole packet in one call. An empty packet leaves the tag at -1, which means no
    // frame is waiting.
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &) override
    {
        bytesUsed = data.size();
        m_tag = data.size() > 0 ? data.constQuint8Ptr()[0] : -1;
        return 2;
    }
    bool flush() override { return true; }
    bool haveFrame() const override { return m_tag >= 0; }
    Media::Picture frame() override
    {
        // The buffer is made at the first frame, when it is needed, with the geometry of the
        // encoding, and kept for the later ones.
        if (m_buffer.picture().isNull())
            m_buffer = Media::OwnedPicture(Media::FrameFormat::PackingYUV444P, Media::FrameFormat::DominanceProgressive,
                Media::FrameFormat::PhysicalDominanceUndefined, encoding().geometry(), Media::ColorTable());
        m_buffer.picture().yPlane().line(0).quint8Ptr()[0] = quint8(m_tag);
        m_buffer.picture().setDisplayAspectRatio(m_ratio);
        // Clearing the tag makes haveFrame() false again, so each packet yields one frame. It must
        // happen after the tag has been written into the picture.
        m_tag = -1;
        return m_buffer.picture();
    }
    // Drops a decoded frame not yet fetched, which would otherwise come out as the first frame
    // after the seek.
    void notifySeeked() override { m_tag = -1; }

private:
    AspectRatio m_ratio;
    int m_tag = -1;
    Media::OwnedPicture m_buffer;
};

// What the scripted container is asked, and what it and its decoder answer.
struct Script
{
    int frames = 4;
    QSize size = QSize(16, 8);
    // Empty by default, meaning that the container states no ratio. That differs from holding a
    // ratio that is invalid, which is tested separately.
    Maybe<AspectRatio> containerRatio;
    AspectRatio pictureRatio;
    // The preferences in the order the reader passed them: "quality 1", "size 2".
    QStringList asked;
    // Set when the container is made, so it is null until init() has opened the clip. It does not
    // own the container, and tests use it only while their input exists.
    Fakes::FakeContainer *container = nullptr;
    // Runs inside every seek of the container, as a read over a slow network takes its time.
    std::function<void()> seekGate;
};

// The makers in scriptMovFiles() capture nothing and reach the test's settings through this
// global.
Script script;

class ScriptedContainer : public Fakes::FakeContainer
{
public:
    bool seek(int frame) override
    {
        // Calling an empty std::function would throw. The gate comes before the real seek, so the
        // container has not moved while a test holds it there.
        if (script.seekGate)
            script.seekGate();
        return Fakes::FakeContainer::seek(frame);
    }
    Maybe<AspectRatio> displayAspectRatio() const override { return script.containerRatio; }
    bool setPreferredVideoQuality(Media::Quality quality) override
    {
        script.asked << QStringLiteral("quality %1").arg(int(quality));
        return true;
    }
    bool setPreferredVideoSize(Media::DecimationFactor factor) override
    {
        script.asked << QStringLiteral("size %1").arg(int(factor));
        // The wish for a smaller size is noted but refused, while the one for quality is accepted.
        // Opening has to succeed all the same.
        return false;
    }
};

Media::VideoEncoding scriptedEncoding(const QSize &size)
{
    // The Avid uncompressed type leads the decoder choice to the row replaced in scriptMovFiles(),
    // and the 4:4:4 planar packing matches the pictures TaggedDecoder makes.
    return Media::VideoEncoding(Media::VideoEncodingId::VideoEncodingId(9000),
        Media::VideoEncoding::TypeAvidUncompressed, QStringLiteral("test"), QStringLiteral("test"),
        Media::FrameGeometry::simple(size.width(), size.height()), Media::FrameFormat::PackingYUV444P,
        Maybe<Media::FrameFormat::Dominance>(Media::FrameFormat::DominanceProgressive), Media::FourCC(),
        Maybe<Media::BitRate>());
}

// MOV files come to the scripted container (no real one reads them here), and its encoding to
// the tagged decoder.
void scriptMovFiles()
{
    // The makers read script when they run, not when they are installed. A test may therefore call
    // this first and fill in sizes and ratios afterwards, as long as it does so before init().
    Media::ContainerFactory::setMaker(
        Media::ContainerFactory::MovRow, [](const Media::ClipFiles &) -> Media::Container * {
            auto *container = new ScriptedContainer;
            container->frames = script.frames;
            container->rate = Media::FrameRate(25, 1, false);
            container->encoding = scriptedEncoding(script.size);
            Fakes::FakeVideoStream *video = container->addVideoStream();
            // One packet per frame, four bytes that all hold the frame number, of which the
            // decoder reads the first.
            for (int n = 0; n < script.frames; ++n)
                video->packets << QByteArray(4, char(n));
            script.container = container;
            return container;
        });
    Media::DecoderSelection::setVideoMaker(Media::DecoderSelection::AvidUncompressedRow,
        [](const Media::VideoDecoderRequest &request) -> Media::VideoDecoder * {
            return new TaggedDecoder(request.encoding, script.pictureRatio);
        });
}

int tagOf(const Media::Frame &frame)
{
    // A null frame gives -1, which no byte can be, so it is never mistaken for frame 0.
    return frame.isNull() ? -1 : frame.picture().yPlane().line(0).constQuint8Ptr()[0];
}

} // namespace

class TestMediaInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void factories();
    void readerConfiguration_data();
    void readerConfiguration();
    void typing_data();
    void typing();
    void audioOnlyFileIsRefused();
    void framesOfASequence();
    void refusedSeekKeepsThePosition();
    void readingTwiceSeeksBack();
    void sequentialReadsDoNotSeek();
    void streamThatRefusesToGoBack();
    void aspectRatios_data();
    void aspectRatios();
    void ultraHdIsReadSmaller_data();
    void ultraHdIsReadSmaller();
    void ultraHdThatCannotShrinkPlays();
    void refreshAndFrameCount();
    void frameCountDoesNotWaitForASlowRead();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TestHttp::Server m_server;
    // Not deleted here: it is handed to Media::Reader in init() and cleared in cleanup(), when
    // another opener takes its place. Tests look at its list of URLs asked for.
    TestMedia::HttpUrlOpener *m_opener = nullptr;
};

// Runs once, before the tests. The files made here are shared by all of them and not changed
// afterwards.
void TestMediaInput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Media::registerMediaReading();
    // Image sequences have 5 frames or more.
    QVERIFY(makeDpxSequence(path("sequence"), 5, QSize(64, 48)));
    // Ultra HD by width: anything wider than 1920.
    QVERIFY(makeDpxSequence(path("uhd"), 5, QSize(2048, 16)));
    QVERIFY(QDir().mkpath(path("media")));
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {"sine=frequency=440:sample_rate=48000:duration=0.2"},
        {"-c:a", "pcm_s16le", "-f", "wav"}, path("media/sound.wav")));
    // The same sound without a suffix, so that its type can only be found from its content.
    QVERIFY(QFile::copy(path("media/sound.wav"), path("media/sound")));
    // The scripted container ignores what the file holds, but there has to be a file of this name
    // to open or serve.
    QFile junk(path("media/clip.mov"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not read");
    junk.close();
    QVERIFY(m_server.start());
    TestMedia::serveFolder(m_server, path("media"));
}

// Qt Test calls this before each test and each data row. The new opener starts with an empty list,
// and the new Script drops the container pointer and the gate of the test before.
void TestMediaInput::init()
{
    m_opener = new TestMedia::HttpUrlOpener;
    Media::Reader::setUrlOpener(m_opener);
    script = Script();
}

// Runs after failed tests as well, so a scripted reader left by one test does not answer for MOV
// files in the next.
void TestMediaInput::cleanup()
{
    Media::Reader::setUrlOpener(new Media::UrlOpener);
    m_opener = nullptr;
    // The rows the scripted tests replaced.
    Media::registerMediaReading();
}

void TestMediaInput::factories()
{
    const QUrl media = QUrl::fromLocalFile(path("sequence/frame_0001.dpx"));
    const QList<QUrl> audio {QUrl::fromLocalFile(path("a1.wav")), QUrl::fromLocalFile(path("a2.wav"))};
    // The two sound files named here do not exist. Making an input only stores the URLs, and the
    // reader stays null until init().
    std::unique_ptr<MediaInput> local(MediaInput::createLocalInput(media, audio));
    QCOMPARE(local->mediaUrl(), media);
    QCOMPARE(local->extraAudioUrls(), audio);
    QVERIFY(!local->isProxy());
    QVERIFY(!local->reader());

    const QUrl proxy(QStringLiteral("http://127.0.0.1:1/proxy/clip.mov"));
    std::unique_ptr<MediaInput> remote(MediaInput::createProxyInput(proxy));
    QCOMPARE(remote->mediaUrl(), proxy);
    QVERIFY(remote->extraAudioUrls().isEmpty());
    QVERIFY(remote->isProxy());
    // Nothing is opened before init().
    QVERIFY(m_opener->asked.isEmpty());
    // Before init() there is no stream to ask, and both calls must cope with that: a count of 0
    // and a null frame.
    QCOMPARE(remote->frameCount(), 0);
    QVERIFY(remote->getFrame().isNull());
}

void TestMediaInput::readerConfiguration_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::newRow("local") << false;
    QTest::newRow("proxy") << true;
}

void TestMediaInput::readerConfiguration()
{
    QFETCH(bool, proxy);
    scriptMovFiles();
    // Both rows open the same file, once through the test server and once from disk, so the
    // differences in the reader come from the kind of input alone.
    const QUrl url = proxy ? TestMedia::mediaUrl(m_server, path("media"), "clip.mov", true)
                           : QUrl::fromLocalFile(path("media/clip.mov"));
    std::unique_ptr<MediaInput> input(
        proxy ? MediaInput::createProxyInput(url) : MediaInput::createLocalInput(url, QList<QUrl>()));
    QVERIFY(input->init());
    const Media::Reader *reader = input->reader();
    QVERIFY(reader);
    QVERIFY(reader->allowUnsafe());
    // The one setting expected to differ: true for a proxy, false for a local file.
    QCOMPARE(reader->assumeLongGop(), proxy);
    // Decoded pictures and decoded audio only.
    QVERIFY(!reader->produceAnyRawVideoEssence());
    QVERIFY(!reader->produceAnyRawDecodedVideo());
    QVERIFY(!reader->produceAnyRawAudioEssence());
    QVERIFY(!reader->produceAnyRawDecodedAudio());
    QVERIFY(!reader->produceAnyData());
    QVERIFY(reader->produceAnyAudio());
}

void TestMediaInput::typing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("http");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("opened");

    // The sound file is read as WAV wherever its type is found, and then it has no video.
    const QString noType = QStringLiteral("Media::Reader::create: no file type");
    QTest::newRow("local, by suffix") << "sound.wav" << false << noVideo << true;
    QTest::newRow("local, by content") << "sound" << false << noVideo << true;
    QTest::newRow("http, by suffix") << "sound.wav" << true << noVideo << true;
    // Over HTTP only the name counts: nothing is fetched to find the type.
    QTest::newRow("http, no suffix") << "sound" << true << noType << false;
}

void TestMediaInput::typing()
{
    QFETCH(QString, name);
    QFETCH(bool, http);
    QFETCH(QString, warning);
    QFETCH(bool, opened);

    const QUrl url = TestMedia::mediaUrl(m_server, path("media"), name, http);
    std::unique_ptr<MediaInput> input(http ? MediaInput::createProxyInput(url) : MediaInput::createLocalInput(url, {}));
    // Taken just before init(), so that only requests made by opening the input are counted.
    const int requestsBefore = m_server.requestCount();
    MessageCapture capture;
    // Every row fails to open, since none has video. The warning tells whether it failed at
    // finding the type or only after the file had been read.
    QVERIFY(!input->init());
    QVERIFY2(capture.warnings().contains(warning), qPrintable(capture.warnings().join('\n')));
    QCOMPARE(m_opener->asked.contains(url), opened);
    // Requests may rise only for a file that is on HTTP and was opened. For the name without a
    // suffix the count must stay as it was.
    QCOMPARE(m_server.requestCount() > requestsBefore, http && opened);
}

void TestMediaInput::audioOnlyFileIsRefused()
{
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("media/sound.wav")), QList<QUrl>()));
    MessageCapture capture;
    QVERIFY(!input->init());
    // Compares the whole list, so a second warning in this category would fail too.
    QCOMPARE(capture.warnings(inputCategory), QStringList {noVideo});
    // The reader stays with the input.
    QVERIFY(input->reader());
}

void TestMediaInput::framesOfASequence()
{
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("sequence/frame_0001.dpx")), QList<QUrl>()));
    QVERIFY(input->init());
    QCOMPARE(input->frameCount(), 5);
    QCOMPARE(input->pos(), 0);
    // Goes to the first frame, jumps to the last, then goes back, so both directions of seeking
    // are covered.
    for (int frame : {0, 4, 1}) {
        QVERIFY(input->seek(frame));
        QCOMPARE(input->pos(), frame);
        const Media::Frame read = input->getFrame();
        QVERIFY(!read.isNull());
        QCOMPARE(read.picture().displaySize(), Media::FrameSize(64, 48));
        QVERIFY2(nearColour(centreColour(read), frameColour(frame)), qPrintable(QString::number(frame)));
        // Reading does not move on.
        QCOMPARE(input->pos(), frame);
    }
}

void TestMediaInput::refusedSeekKeepsThePosition()
{
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("sequence/frame_0001.dpx")), QList<QUrl>()));
    QVERIFY(input->init());
    QVERIFY(input->seek(1));
    // Five frames are numbered 0 to 4, so 5 is the first one past the end.
    QVERIFY(!input->seek(5));
    QVERIFY(!input->seek(-1));
    QCOMPARE(input->pos(), 1);
    // The position alone could be right while the stream stood elsewhere, so the frame is read as
    // well and must have the colour of frame 1.
    const Media::Frame read = input->getFrame();
    QVERIFY(!read.isNull());
    QVERIFY(nearColour(centreColour(read), frameColour(1)));
}

void TestMediaInput::readingTwiceSeeksBack()
{
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("sequence/frame_0001.dpx")), QList<QUrl>()));
    QVERIFY(input->init());
    QVERIFY(input->seek(1));
    // Capturing starts after the explicit seek, so the one seek counted below is the one made by
    // the second read.
    MessageCapture capture;
    const QRgb first = centreColour(input->getFrame());
    const QRgb second = centreColour(input->getFrame());
    QVERIFY(nearColour(first, frameColour(1)));
    QVERIFY(nearColour(second, frameColour(1)));
    // The first read moved the stream on; the second one seeked it back.
    QCOMPARE(countOf(capture.debugs(), "GeneralReader::seek(1)"), 1);
}

void TestMediaInput::sequentialReadsDoNotSeek()
{
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("sequence/frame_0001.dpx")), QList<QUrl>()));
    QVERIFY(input->init());
    // Frame 0 is read before capturing begins. It leaves the stream at frame 1, where the loop
    // starts.
    QVERIFY(nearColour(centreColour(input->getFrame()), frameColour(0)));
    MessageCapture capture;
    // As the player moves on: seek to the next frame (where the stream already is), then read.
    for (int frame = 1; frame < 5; ++frame) {
        QVERIFY(input->seek(frame));
        QVERIFY(nearColour(centreColour(input->getFrame()), frameColour(frame)));
    }
    // The reader's seeks to where it stands cost nothing: no frame was decoded again.
    for (int frame = 1; frame < 5; ++frame)
        QCOMPARE(countOf(capture.debugs(), QStringLiteral("GeneralReader::seek(%1)").arg(frame)), 1);
    // A line for every frame played is a debug line only.
    QVERIFY(capture.texts(QtInfoMsg).filter(QStringLiteral("GeneralReader::seek")).isEmpty());
    QVERIFY(capture.warnings().isEmpty());
}

void TestMediaInput::streamThatRefusesToGoBack()
{
    scriptMovFiles();
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("media/clip.mov")), QList<QUrl>()));
    QVERIFY(input->init());
    QVERIFY(input->seek(2));
    QCOMPARE(tagOf(input->getFrame()), 2);
    // The stream now stands at 3 and can no longer seek: the frame at 2 cannot be read again.
    script.container->failSeeks = true;
    QVERIFY(!input->seek(1));
    QCOMPARE(input->pos(), 2);
    QVERIFY(input->getFrame().isNull());
    script.container->failSeeks = false;
    // The failure leaves no lasting mark: once seeks work again, the same position reads as frame
    // 2.
    QCOMPARE(tagOf(input->getFrame()), 2);
}

// The order the rows establish is the picture's own ratio, then the container's, then the fallback
// given to the input.
void TestMediaInput::aspectRatios_data()
{
    QTest::addColumn<Maybe<AspectRatio>>("containerRatio");
    QTest::addColumn<AspectRatio>("pictureRatio");
    QTest::addColumn<AspectRatio>("fallback");
    QTest::addColumn<AspectRatio>("expected");

    const AspectRatio none;
    const AspectRatio wide(AspectRatio::Display16_9);
    const AspectRatio narrow(AspectRatio::Display4_3);
    const Maybe<AspectRatio> noStream;
    QTest::newRow("nothing anywhere") << noStream << none << none << none;
    QTest::newRow("fallback") << noStream << none << wide << wide;
    QTest::newRow("stream's over fallback") << Maybe<AspectRatio>(narrow) << none << wide << narrow;
    QTest::newRow("stream's without fallback") << Maybe<AspectRatio>(narrow) << none << none << narrow;
    // Here the container does state a ratio, but an invalid one. It is passed over as if it were
    // absent, and 16:9 comes from the fallback.
    QTest::newRow("invalid stream ratio: fallback") << Maybe<AspectRatio>(none) << none << wide << wide;
    // All three sources differ, so the result shows which one won: the picture's 16:9 over the
    // container's 4:3 and the fallback's 1:1.
    QTest::newRow("picture's own kept") << Maybe<AspectRatio>(narrow) << wide << AspectRatio(AspectRatio::Display1_1)
                                        << wide;
}

void TestMediaInput::aspectRatios()
{
    QFETCH(Maybe<AspectRatio>, containerRatio);
    QFETCH(AspectRatio, pictureRatio);
    QFETCH(AspectRatio, fallback);
    QFETCH(AspectRatio, expected);

    scriptMovFiles();
    // Both ratios have to be in place before init(): the decoder takes its copy when it is made,
    // while the container looks its own up when asked.
    script.containerRatio = containerRatio;
    script.pictureRatio = pictureRatio;
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("media/clip.mov")), QList<QUrl>()));
    input->setDisplayAspectRatio(fallback);
    QVERIFY(input->init());
    QCOMPARE(input->getFrame().picture().displayAspectRatio(), expected);
}

void TestMediaInput::ultraHdIsReadSmaller_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("asked");

    // Quality first, then a quarter of the size.
    QTest::newRow("2048 wide") << 2048 << QStringList {"quality 1", "size 2"};
    QTest::newRow("3840 wide") << 3840 << QStringList {"quality 1", "size 2"};
    // The limit itself is not over it: at 1920 nothing is asked, and the list stays empty.
    QTest::newRow("1920 wide") << 1920 << QStringList();
}

void TestMediaInput::ultraHdIsReadSmaller()
{
    QFETCH(int, width);
    QFETCH(QStringList, asked);
    scriptMovFiles();
    // The height is a mere 16 rows in each case, so the width alone brings about the request.
    script.size = QSize(width, 16);
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("media/clip.mov")), QList<QUrl>()));
    QVERIFY(input->init());
    QCOMPARE(script.asked, asked);
    // The first frame still comes out, although the container refused the smaller size.
    QCOMPARE(tagOf(input->getFrame()), 0);
}

void TestMediaInput::ultraHdThatCannotShrinkPlays()
{
    // Image sequences are read at their size whatever is asked.
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("uhd/frame_0001.dpx")), QList<QUrl>()));
    QVERIFY(input->init());
    QVERIFY(input->seek(3));
    const Media::Frame frame = input->getFrame();
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.picture().displaySize(), Media::FrameSize(2048, 16));
    // Getting the size right is not enough: the frame must also be the one sought, so its colour
    // is checked.
    QVERIFY(nearColour(centreColour(frame), frameColour(3)));
}

void TestMediaInput::refreshAndFrameCount()
{
    scriptMovFiles();
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("media/clip.mov")), QList<QUrl>()));
    QVERIFY(input->init());
    QVERIFY(input->seek(1));
    input->refresh();
    QCOMPARE(input->pos(), 1);
    QCOMPARE(input->frameCount(), 4);
    // Asked of the stream every time, as a growing file changes it.
    script.container->frames = 6;
    QCOMPARE(input->frameCount(), 6);
    QCOMPARE(tagOf(input->getFrame()), 1);
}

void TestMediaInput::frameCountDoesNotWaitForASlowRead()
{
    scriptMovFiles();
    std::unique_ptr<MediaInput> input(
        MediaInput::createLocalInput(QUrl::fromLocalFile(path("media/clip.mov")), QList<QUrl>()));
    QVERIFY(input->init());
    // The player's thread is inside a seek that waits for the network.
    QSemaphore inside;
    QSemaphore release;
    std::atomic<bool> seekHeld {false};
    // A std::function must be copyable and an atomic is not, so the flag sits behind a shared
    // pointer. The exchange lets only the first seek through to the waiting part; later ones
    // return at once.
    script.seekGate = [&, first = std::make_shared<std::atomic<bool>>(true)] {
        if (!first->exchange(false))
            return;
        // Set before the semaphore is released, so the test's thread finds it true as soon as it
        // knows that the seek has begun.
        seekHeld = true;
        inside.release();
        // The limit of ten seconds keeps a count that waits for the seek from hanging the test for
        // good. The gate then gives up and clears seekHeld, and the test fails on that flag.
        release.tryAcquire(1, 10000);
        seekHeld = false;
    };
    std::thread player([&] { input->seek(2); });
    QVERIFY(inside.tryAcquire(1, 10000));
    // Changed while the seek is held, so the two sources can be told apart: 4 is the count noted
    // earlier, 6 would come from the container.
    script.container->frames = 6;
    // The count noted before the read began, told while the seek still waits: a count that
    // waited for the read would come only once the gate gave up.
    const int counted = input->frameCount();
    // Read straight after the count and before the release, since afterwards the gate clears the
    // flag.
    const bool answeredMeanwhile = seekHeld;
    release.release();
    // Joined before the comparisons: a failing one returns from the test, and the thread still
    // uses the input and the semaphores that live here.
    player.join();
    // The gate refers to local variables and script outlives them, so it is removed before they
    // go.
    script.seekGate = nullptr;
    QCOMPARE(counted, 4);
    QVERIFY(answeredMeanwhile);
    // Once the read is over, the stream is asked again.
    QCOMPARE(input->pos(), 2);
    QCOMPARE(input->frameCount(), 6);
}

// No window is needed here, since QImage works without a GUI application, so the tests run on a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestMediaInput)
#include "tst_mediainput.moc"
