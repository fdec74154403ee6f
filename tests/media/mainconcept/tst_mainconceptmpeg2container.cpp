/*
 * Checks how MPEG-2 files are opened, counted, sought and read through the MainConcept container,
 * using ffmpeg and ffprobe for expected values. initTestCase encodes the fixtures into a temporary
 * folder and serves it over HTTP, so it has to succeed before the tests that open them. Two tests
 * call the stream's timing arithmetic directly, others open a container and read compressed units,
 * and the remaining ones go through Reader to decoded pictures compared by MD5. Units are numbered
 * in decoding order and frames in display order, and many expected numbers rest on that
 * difference.
 */
#include "media/codeckit/Mp2Demux.h"
#include "media/mainconcept/MainConceptMpeg2AudioStream.h"
#include "media/mainconcept/MainConceptMpeg2Container.h"
#include "media/mainconcept/MainConceptMpeg2VideoStream.h"
#include "media/readers/Container.h"
#include "media/readers/FrameStream.h"
#include "media/readers/Reader.h"
#include "media/registration/MediaReading.h"

#include "DecodedFrames.h"
#include "HttpMediaOpener.h"
#include "MediaTools.h"
#include "MessageCapture.h"
#include "TestHttpServer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets a FileType travel through QVariant, which addColumn and QFETCH need for the type columns.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Util::FileType)

using namespace Media;
using TestMedia::clipOf;
using TestMedia::hasWarning;
using TestMedia::pictureMd5;

namespace {

const QString video25 = QStringLiteral("testsrc=size=64x48:rate=25");
// This source is mono, which is why opensEachKind expects one channel. The s302m and dts fixtures
// ask for two with -ac 2.
const QString sine = QStringLiteral("sine=frequency=440:sample_rate=48000");

// One ffmpeg run of initTestCase: the sources to encode and the arguments that shape the result.
struct Fixture
{
    // Serves both as the file name inside the temporary folder and as the message when encoding
    // fails, since QVERIFY2 takes a plain C string.
    const char *name;
    QStringList inputs;
    QStringList options;
};

// MPEG-2 with open GOPs of 12 frames and two B frames, at 25 fps unless said otherwise.
const QList<Fixture> &fixtures()
{
    // Two seconds at 25 fps make 50 frames with key frames at display 0, 12, 24, 36 and 48.
    // gopStarts and the frame lists of the seeking tests have these positions written in, so a
    // change to -g, -bf or the length has to be carried over to them.
    static const QStringList mpeg2 {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-b:v", "400k"};
    // Built on the first call and kept, so callers can hold the returned reference. The -strict -2
    // in two entries lets ffmpeg use encoders it marks as experimental.
    static const QList<Fixture> list {
        {"ac3.ts", {video25, sine}, QStringList {"-t", "2"} + mpeg2 + QStringList {"-c:a", "ac3", "-f", "mpegts"}},
        {"mp2.mpg", {video25, sine}, QStringList {"-t", "2"} + mpeg2 + QStringList {"-c:a", "mp2", "-f", "vob"}},
        {"raw.m2v", {video25}, QStringList {"-t", "2"} + mpeg2 + QStringList {"-f", "mpeg2video"}},
        {"eac3.ts", {video25, sine}, QStringList {"-t", "1"} + mpeg2 + QStringList {"-c:a", "eac3", "-f", "mpegts"}},
        {"s302m.ts", {video25, sine},
            QStringList {"-t", "1"} + mpeg2
                + QStringList {"-c:a", "s302m", "-strict", "-2", "-ac", "2", "-sample_fmt", "s32", "-f", "mpegts"}},
        {"dts.ts", {video25, sine},
            QStringList {"-t", "1"} + mpeg2
                + QStringList {"-c:a", "dca", "-strict", "-2", "-ac", "2", "-ar", "48000", "-f", "mpegts"}},
        {"ntsc.ts", {"testsrc=size=64x48:rate=30000/1001"},
            QStringList {"-t", "1"} + mpeg2 + QStringList {"-f", "mpegts"}},
        {"sound.ts", {sine}, {"-t", "1", "-c:a", "mp2", "-f", "mpegts"}},
        {"h264.ts", {video25},
            {"-t", "1", "-c:v", "libx264", "-g", "12", "-bf", "0", "-pix_fmt", "yuv420p", "-f", "mpegts"}},
    };
    return list;
}

// ffmpeg's frames in the decoder's output format (4:2:2 planes, chroma scaled up as the decoder
// does), as framemd5 checksums in display order.
QList<QByteArray> ffmpegMd5s(const QString &path)
{
    // The macro has to expand to a string literal, because QStringLiteral accepts nothing else.
    return TestMedia::frameMd5s(QStringLiteral(ZUREDI_FFMPEG), path, {"-sws_flags", "bicubic", "-pix_fmt", "yuv422p"});
}

} // namespace

// The fixtures are encoded once and shared by the tests, which leave them unchanged. A test that
// needs another file writes it under a name of its own: text.ts, two.ts or a name starting with
// cut-.
class TestMainConceptMpeg2Container : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others, and skips the tests if a check in it fails.
    void initTestCase();
    void frameRates_data();
    void frameRates();
    void frameCounts_data();
    void frameCounts();
    void opensEachKind_data();
    void opensEachKind();
    void soundKinds_data();
    void soundKinds();
    void soundOnly();
    void seeksOntoTheFrame_data();
    void seeksOntoTheFrame();
    void gopStarts();
    void outOfRange();
    void failures_data();
    void failures();
    void twoPrograms();
    void throughTheReader_data();
    void truncated_data();
    void truncated();
    void throughTheReader();

private:
    // Only joins the names, so the file need not exist; the missing row of failures relies on
    // that.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QUrl urlOf(const QString &name, bool http) const { return TestMedia::mediaUrl(m_server, m_dir.path(), name, http); }
    // Gives the caller ownership of the container, or null when the file can't be opened.
    std::unique_ptr<Container> open(const QString &name, const Util::FileType &type, bool http = false);
    int ffprobeFrameCount(const QString &name);

    // Declared before the server and therefore destroyed after it: the folder is removed once the
    // server that hands out its files is gone.
    QTemporaryDir m_dir;
    TestHttp::Server m_server;
};

void TestMainConceptMpeg2Container::initTestCase()
{
    QVERIFY(m_dir.isValid());
    registerMediaReading();
    // The first fixture that can't be encoded ends the setup, and its name is the failure message.
    for (const Fixture &fixture : fixtures())
        QVERIFY2(
            TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), fixture.inputs, fixture.options, path(fixture.name)),
            fixture.name);
    QVERIFY(m_server.start());
    TestMedia::serveFolder(m_server, m_dir.path());
    // Set on the class, not on one container, so it stays in place for the containers opened by
    // later tests.
    Container::setUrlOpener(new TestMedia::HttpUrlOpener);
}

std::unique_ptr<Container> TestMainConceptMpeg2Container::open(
    const QString &name, const Util::FileType &type, bool http)
{
    return TestMedia::openedContainer(urlOf(name, http), type);
}

int TestMainConceptMpeg2Container::ffprobeFrameCount(const QString &name)
{
    // Counts in the local file for the http rows as well, since the server hands out the same
    // folder.
    return TestMedia::countedVideoFrames(QStringLiteral(ZUREDI_FFPROBE), path(name));
}

// Frame durations in nanoseconds as the demultiplexer gives them (100 ns units, rounded).
void TestMainConceptMpeg2Container::frameRates_data()
{
    QTest::addColumn<long long>("duration");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    // One frame lasts 1001/24000 s, or 41,708,333 ns. In 100 ns units that is 417,083, which gives
    // the 41,708,300 used here.
    QTest::newRow("23.976") << 41708300LL << 24000 << 1001;
    // This is 10,500 ns longer than the row above and works out at about 23.97 fps. The match has
    // to be loose enough to accept it, yet tight enough to keep 24 fps apart, whose frame is only
    // 41,600 ns shorter than that of the row above.
    QTest::newRow("23.976 rounded up") << 41718800LL << 24000 << 1001;
    QTest::newRow("24") << 41666700LL << 24 << 1;
    QTest::newRow("25") << 40000000LL << 25 << 1;
    QTest::newRow("29.97") << 33366700LL << 30000 << 1001;
    QTest::newRow("30") << 33333300LL << 30 << 1;
    QTest::newRow("50") << 20000000LL << 50 << 1;
    QTest::newRow("59.94") << 16683300LL << 60000 << 1001;
    QTest::newRow("60") << 16666700LL << 60 << 1;
    // Refused: the numerator is 0.
    QTest::newRow("15") << 66666700LL << 0 << 1;
    // Exactly one second, followed by one nanosecond more: the two sides of the point where an
    // integer division of a second by the duration drops from 1 to 0.
    QTest::newRow("1") << 1000000000LL << 0 << 1;
    QTest::newRow("longer than a second") << 1000000001LL << 0 << 1;
    // No rate can be worked out from a zero duration, and dividing by it has to be avoided.
    QTest::newRow("zero") << 0LL << 0 << 1;
    QTest::newRow("negative") << -40000000LL << 0 << 1;
}

void TestMainConceptMpeg2Container::frameRates()
{
    QFETCH(long long, duration);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    // Has to exist before the call, or the warning would be missed.
    MessageCapture capture;
    const Rational rate = MainConceptMpeg2VideoStream::calcRate(duration);
    QCOMPARE(rate.numerator(), numerator);
    QCOMPARE(rate.denominator(), denominator);
    // Works in both directions: an accepted duration must stay silent and a refused one must warn.
    QCOMPARE(capture.warnings().isEmpty(), numerator != 0);
}

// Durations in 27 MHz ticks and frame times in 100 ns units; the count rounds to the nearest
// frame.
void TestMainConceptMpeg2Container::frameCounts_data()
{
    QTest::addColumn<long long>("duration");
    QTest::addColumn<long long>("frameTime");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("inexact");
    // 54,000,000 ticks are 2 s and 400,000 units are 40 ms, so exactly 50 frames fit and no
    // warning is due.
    QTest::newRow("2 s at 25") << 54000000LL << 400000LL << true << 50 << false;
    // The ticks make 1.001 s, or 10,010,000 units, while 30 frames of 333,667 make 10,010,010. The
    // rounded frame time alone causes the mismatch, so the count is still 30 but a warning is
    // expected.
    QTest::newRow("30 frames at 29.97") << 27027000LL << 333667LL << true << 30 << true;
    // A frame at 25 fps is 1,080,000 ticks, so 55,080,000 is 51 frames. The extra 360,000 makes
    // 51.33, which rounds down to 51.
    QTest::newRow("a third of a frame over") << 55080000LL + 360000 << 400000LL << true << 51 << true;
    // With 720,000 extra ticks the length is 51.67 frames, which rounds up to 52.
    QTest::newRow("two thirds of a frame over") << 55080000LL + 720000 << 400000LL << true << 52 << true;
    // Rounds to zero frames, which counts as a failure, but the inexact length is still reported.
    QTest::newRow("under half a frame") << 100LL << 400000LL << false << 0 << true;
    QTest::newRow("no duration") << 0LL << 400000LL << false << 0 << false;
    // 666,667 units are 15 fps, a rate calcRate refuses. One second isn't an exact multiple of
    // that frame time either, so the missing frame time warning shows that the refusal comes
    // first.
    QTest::newRow("refused rate") << 27000000LL << 666667LL << false << 0 << false;
}

void TestMainConceptMpeg2Container::frameCounts()
{
    QFETCH(long long, duration);
    QFETCH(long long, frameTime);
    QFETCH(bool, ok);
    QFETCH(int, count);
    QFETCH(bool, inexact);
    MessageCapture capture;
    // No real source stands behind this stream, so initTimings has to work from its two arguments
    // alone.
    MainConceptMpeg2VideoStream stream(nullptr, 0);
    QCOMPARE(stream.initTimings(duration, frameTime), ok);
    // When the timings are refused the count is not looked at; the 0 in those rows is a filler.
    if (ok)
        QCOMPARE(stream.frameCount(), count);
    QCOMPARE(hasWarning(capture, "MainConceptMpeg2VideoStream: frame time"), inexact);
}

void TestMainConceptMpeg2Container::opensEachKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<bool>("http");
    QTest::addColumn<int>("audioStreams");
    QTest::addColumn<QString>("audio");
    for (bool http : {false, true}) {
        const char *where = http ? "http" : "local";
        QTest::addRow("ts ac3 %s", where)
            << "ac3.ts" << Util::FileType::mp2ts() << http << 1 << AudioEncoding::ac3().internalName();
        QTest::addRow("ps mp2 %s", where)
            << "mp2.mpg" << Util::FileType::mp2ps() << http << 1 << AudioEncoding::mpegLayer2().internalName();
        // A raw video stream carries no sound, so the expected encoding is that of a default
        // AudioEncoding.
        QTest::addRow("raw %s", where) << "raw.m2v" << Util::FileType::mp2raw() << http << 0
                                       << AudioEncoding().internalName();
    }
}

void TestMainConceptMpeg2Container::opensEachKind()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    QFETCH(bool, http);
    QFETCH(int, audioStreams);
    QFETCH(QString, audio);
    std::unique_ptr<Container> container = open(name, type, http);
    QVERIFY(container);
    // The caller gets a plain Container, so the cast is what proves that the class under test was
    // chosen for this type.
    QVERIFY(dynamic_cast<MainConceptMpeg2Container *>(container.get()));
    QCOMPARE(container->videoStreamCount(), 1);
    QCOMPARE(container->audioStreamCount(), audioStreams);
    QCOMPARE(container->frameCount(), ffprobeFrameCount(name));
    QCOMPARE(container->frameRate(), FrameRate(25, 1, false));
    QCOMPARE(int(container->videoEncoding().type()), int(VideoEncoding::miscMpeg2().type()));
    QCOMPARE(container->videoEncoding().encodedSize(), FrameSize(64, 48));
    QCOMPARE(container->audioEncoding().internalName(), audio);
    QCOMPARE(container->videoStream(0)->containerPos().streamIndex(), 0);
    // Stream 0 may be asked for only when there is sound, which the raw rows lack.
    if (audioStreams > 0) {
        AudioStream *sound = container->audioStream(0);
        QCOMPARE(sound->sampleRate(), 48000);
        QCOMPARE(sound->channelCount(), 1);
        QVERIFY(sound->sampleSetCount().value() > 0);
        QVERIFY(sound->getData().size() != 0);
    }
    // Every frame arrives once, in order.
    VideoStream *video = container->videoStream(0);
    int units = 0;
    // getData shows the current unit without moving on, so calling it twice here is fine;
    // consumeData with the full size steps to the next one. An empty section marks the end, after
    // 50 units for these fixtures.
    while (video->getData().size() != 0) {
        video->consumeData(video->getData().size());
        ++units;
    }
    QCOMPARE(units, container->frameCount());
}

void TestMainConceptMpeg2Container::soundKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("audioStreams");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("warning");
    QTest::newRow("e-ac-3") << "eac3.ts" << 1 << AudioEncoding::eac3().internalName() << QString();
    // The fixture is encoded from 32-bit samples, of which this format keeps 24 bits.
    QTest::newRow("302m 24 bits") << "s302m.ts" << 1 << AudioEncoding::aes3_302m(24).internalName() << QString();
    // Unsupported sound must not cost the picture: the container still opens with its video stream
    // and reports no audio.
    QTest::newRow("dts ignored") << "dts.ts" << 0 << AudioEncoding().internalName()
                                 << "MediaMainConceptMpeg2VideoStream: ignoring audio stream";
}

void TestMainConceptMpeg2Container::soundKinds()
{
    QFETCH(QString, name);
    QFETCH(int, audioStreams);
    QFETCH(QString, audio);
    QFETCH(QString, warning);
    // Created before opening, because the warning about ignored sound is given while the container
    // opens.
    MessageCapture capture;
    std::unique_ptr<Container> container = open(name, Util::FileType::mp2ts());
    QVERIFY(container);
    QCOMPARE(container->videoStreamCount(), 1);
    QCOMPARE(container->audioStreamCount(), audioStreams);
    QCOMPARE(container->audioEncoding().internalName(), audio);
    // An empty text means that warnings are not checked for the row, not that there must be none.
    if (!warning.isEmpty())
        QVERIFY2(hasWarning(capture, warning), qPrintable(capture.warnings().join('\n')));
}

void TestMainConceptMpeg2Container::soundOnly()
{
    std::unique_ptr<Container> container = open("sound.ts", Util::FileType::mp2ts());
    QVERIFY(container);
    QCOMPARE(container->videoStreamCount(), 0);
    QCOMPARE(container->audioStreamCount(), 1);
    QCOMPARE(container->frameCount(), 0);
    MessageCapture capture;
    // Valid frames run from 0 to the count less one, so with no video even frame 0 is out of
    // range.
    QVERIFY(!container->seek(0));
    QVERIFY(hasWarning(capture, "MainConceptMpeg2Container::seek: out of range"));
    // The refused seek must leave the sound readable.
    QVERIFY(container->audioStream(0)->getData().size() != 0);
}

void TestMainConceptMpeg2Container::seeksOntoTheFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<bool>("http");
    for (bool http : {false, true}) {
        const char *where = http ? "http" : "local";
        QTest::addRow("ts %s", where) << "ac3.ts" << Util::FileType::mp2ts() << http;
        QTest::addRow("ps %s", where) << "mp2.mpg" << Util::FileType::mp2ps() << http;
        QTest::addRow("raw %s", where) << "raw.m2v" << Util::FileType::mp2raw() << http;
    }
}

// After a seek the next unit is the one the demultiplexer gives for that frame's GOP start;
// the unit sizes read from the start of the file are the oracle.
void TestMainConceptMpeg2Container::seeksOntoTheFrame()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    QFETCH(bool, http);
    std::unique_ptr<Container> container = open(name, type, http);
    QVERIFY(container);
    VideoStream *video = container->videoStream(0);
    // What the reader does first: asks where frame 0 decodes from, then seeks there.
    QCOMPARE(container->gopStartToDecode(0), Maybe<int>(0));
    QVERIFY(container->seek(0));
    const Mem::ConstSection first = video->getData();
    // Copies the bytes, so that the comparison further down doesn't depend on what the stream does
    // with its section in the meantime.
    const QByteArray firstUnit(first.constCharPtr(), first.size());
    // Goes back to the start after the peek, so the list below begins with unit 0 and its index
    // equals the decoding position.
    QVERIFY(container->seek(0));
    QList<QByteArray> units;
    // The ! applies to the size before the comparison, so the loop goes on while the size is not
    // zero.
    for (Mem::ConstSection data = video->getData(); !data.size() == 0; data = video->getData()) {
        units << QByteArray(data.constCharPtr(), data.size());
        video->consumeData(data.size());
    }
    QCOMPARE(units.size(), container->frameCount());
    QCOMPARE(firstUnit, units.value(0));
    // Units arrive in decoding order; a GOP's start is its key unit's place in it, which is the
    // GOP's first display position.
    for (int frame : {24, 0, 36, 12, 47, 13}) {
        // Turns a display position into a decoding position. Frame 13, for example, belongs to the
        // key frame displayed at 12, whose unit is number 10, so the bytes are compared with
        // units.at(10).
        const Maybe<int> start = container->gopStartToDecode(frame);
        QVERIFY2(start.isPresent(), qPrintable(QString::number(frame)));
        QVERIFY2(container->seek(start.value()), qPrintable(QString::number(frame)));
        const Mem::ConstSection data = video->getData();
        QVERIFY(data.size() != 0);
        QCOMPARE(QByteArray(data.constCharPtr(), data.size()), units.at(start.value()));
        // Fetching the unit by its index has to agree with reading it in sequence after the seek.
        QCOMPARE(video->getPacketByIndex(start.value()).size(), data.size());
    }
}

void TestMainConceptMpeg2Container::gopStarts()
{
    std::unique_ptr<Container> container = open("ac3.ts", Util::FileType::mp2ts());
    QVERIFY(container);
    // Key frames at display 0, 12, 24, 36; two open-GOP B frames before each but the first.
    QCOMPARE(container->gopStartToDecode(0), Maybe<int>(0));
    // Units are stored as 0, 3, 1, 2, 6, 4, 5, 9, 7, 8, 12, 10, 11 by display position. Ten units
    // precede key frame 12, so its GOP starts at 10.
    QCOMPARE(container->gopStartToDecode(13), Maybe<int>(10));
    QCOMPARE(container->gopStartToDecode(12), Maybe<int>(10));
    // Displayed before their key frame: they decode from the GOP before.
    QCOMPARE(container->gopStartToDecode(11), Maybe<int>(0));
    QCOMPARE(container->gopStartToDecode(10), Maybe<int>(0));
    // Here the argument and the result are both decoding positions: the starts are 0, 10, 22, 34
    // and 46, and a position that is itself a start is returned as it is.
    QCOMPARE(container->gopStartAtOrAfter(1), 10);
    QCOMPARE(container->gopStartAtOrAfter(10), 10);
    QCOMPARE(container->gopStartAtOrAfter(45), 46);
    // No GOP starts at 47 or later, and the frame count stands for that.
    QCOMPARE(container->gopStartAtOrAfter(47), container->frameCount());
    // The questions leave the reading where it was.
    VideoStream *video = container->videoStream(0);
    // No seek was made since opening, so a unit must still be waiting, and unit 0 must still be
    // reachable by its index.
    QVERIFY(video->getData().size() != 0);
    QVERIFY(video->getPacketByIndex(0).size() != 0);
}

void TestMainConceptMpeg2Container::outOfRange()
{
    std::unique_ptr<Container> container = open("ac3.ts", Util::FileType::mp2ts());
    QVERIFY(container);
    MessageCapture capture;
    // The count itself is the first invalid position: with 50 frames, 49 is the last that can be
    // sought.
    QVERIFY(!container->seek(container->frameCount()));
    QVERIFY(!container->seek(-1));
    QVERIFY(hasWarning(capture, "MainConceptMpeg2Container::seek: out of range"));
    QCOMPARE(container->gopStartToDecode(container->frameCount()), Maybe<int>());
    // A position beyond the end comes back unchanged with a warning, unlike 47 above, which is in
    // range and gives the frame count.
    QCOMPARE(container->gopStartAtOrAfter(500), 500);
    QVERIFY(hasWarning(capture, "MainConceptMpeg2Container::gopStartToDecode out of range"));
    QVERIFY(hasWarning(capture, "MainConceptMpeg2Container::gopStartAtOrAfter out of range"));
    QCOMPARE(container->dataStream(0), nullptr);
    QVERIFY(!container->seekAudio(0));
}

void TestMainConceptMpeg2Container::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");
    // Without bytes no file is written, so this row tries to open a name that isn't there.
    QTest::newRow("missing") << "missing.ts" << QByteArray() << QString();
    QTest::newRow("not mpeg") << "text.ts" << QByteArray(4096, 'x')
                              << "MainConceptMpeg2Container: failed to open demuxer";
}

void TestMainConceptMpeg2Container::failures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    // The QFile lives only in this block, so it is closed and its data written out before the
    // container opens the file.
    if (!bytes.isEmpty()) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    MessageCapture capture;
    QVERIFY(!open(name, Util::FileType::mp2ts()));
    if (!warning.isEmpty())
        QVERIFY2(hasWarning(capture, warning), qPrintable(capture.warnings().join('\n')));
}

void TestMainConceptMpeg2Container::twoPrograms()
{
    const QString name = QStringLiteral("two.ts");
    // Puts two video streams into one transport stream, each in a program of its own. The
    // container accepts a single program and refuses the file instead of choosing one.
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {video25, video25},
        {"-t", "1", "-map", "0:v", "-map", "1:v", "-c:v", "mpeg2video", "-program", "program_num=1:st=0", "-program",
            "program_num=2:st=1", "-f", "mpegts"},
        path(name)));
    MessageCapture capture;
    QVERIFY(!open(name, Util::FileType::mp2ts()));
    QVERIFY2(hasWarning(capture, "MainConceptMpeg2Container: 2 programs (expected 1)"),
        qPrintable(capture.warnings().join('\n')));
}

void TestMainConceptMpeg2Container::throughTheReader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<bool>("http");
    // Display positions, sought in the order given. Going from 12 to 11 steps back a whole GOP,
    // because 12 decodes from unit 10 but 11 needs the units from 0.
    QTest::addColumn<QList<int>>("frames");
    // Key frames, the open GOPs' leading B frames and the last frames, back and forth.
    const QList<int> mpeg2 {0, 1, 30, 5, 12, 11, 10, 48, 49, 0, 24, 25, 23};
    for (bool http : {false, true}) {
        const char *where = http ? "http" : "local";
        QTest::addRow("ts %s", where) << "ac3.ts" << Util::FileType::mp2ts() << http << mpeg2;
        QTest::addRow("ps %s", where) << "mp2.mpg" << Util::FileType::mp2ps() << http << mpeg2;
        QTest::addRow("raw %s", where) << "raw.m2v" << Util::FileType::mp2raw() << http << mpeg2;
    }
    // The type names only the transport stream, while the video inside is H.264. One second gives
    // 25 frames, so 24 is the last.
    QTest::addRow("h264 ts") << "h264.ts" << Util::FileType::mp2ts() << false << QList<int> {0, 13, 24, 5, 12, 11};
}

// The whole road a player takes: the reader over the factory's container and decoder, seeking
// back and forth.
void TestMainConceptMpeg2Container::throughTheReader()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    QFETCH(bool, http);
    QFETCH(QList<int>, frames);
    const QList<QByteArray> md5s = ffmpegMd5s(path(name));
    QVERIFY(!md5s.isEmpty());
    std::unique_ptr<Reader> reader(Reader::create(clipOf(urlOf(name, http), type)));
    QVERIFY(reader);
    QVERIFY(reader->initialize());
    FrameStream *stream = reader->frameStream();
    QVERIFY(stream);
    // Guards the lookups below as well: md5s.at needs an index inside the list.
    QCOMPARE(stream->frameCount(), md5s.size());
    for (int frame : frames) {
        QVERIFY2(stream->seek(frame), qPrintable(QString::number(frame)));
        const Frame decoded = stream->getFrame();
        QVERIFY2(!decoded.picture().isNull(), qPrintable(QString::number(frame)));
        QVERIFY2(pictureMd5(decoded.picture()) == md5s.at(frame), qPrintable(QString::number(frame)));
    }
}

void TestMainConceptMpeg2Container::truncated_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Util::FileType>("type");
    QTest::newRow("ts") << "ac3.ts" << Util::FileType::mp2ts();
    QTest::newRow("ps") << "mp2.mpg" << Util::FileType::mp2ps();
    QTest::newRow("raw") << "raw.m2v" << Util::FileType::mp2raw();
}

// A file cut short in the middle of a unit (a copy still being written, a broken download):
// what it holds is read and decoded, and the frames at its end give a picture or fail, without a
// crash.
void TestMainConceptMpeg2Container::truncated()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    QFile whole(path(name));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // The cut copy gets its own name because throughTheReader runs later and needs the fixture
    // whole.
    const QString cut = QStringLiteral("cut-") + name;
    QFile file(path(cut));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Keeps three fifths of the bytes and seven more, so 1000 bytes become 607. Spread evenly over
    // 50 frames that would end near frame 30, beyond the frames compared below.
    file.write(bytes.left(bytes.size() * 3 / 5 + 7));
    // Writes out what is still buffered, so that ffmpeg and the reader see the same complete copy.
    file.close();
    const QList<QByteArray> md5s = ffmpegMd5s(path(cut));
    QVERIFY(!md5s.isEmpty());
    std::unique_ptr<Reader> reader(Reader::create(clipOf(QUrl::fromLocalFile(path(cut)), type)));
    QVERIFY(reader);
    QVERIFY(reader->initialize());
    FrameStream *stream = reader->frameStream();
    QVERIFY(stream);
    // The frame count comes from the time stamps, so it may name frames the cut left
    // incomplete; the picture the cut runs through is concealed differently by each decoder.
    QVERIFY(stream->frameCount() >= md5s.size() - 1);
    // Key frames, so their pictures need nothing from the units near the cut and must match ffmpeg
    // exactly.
    for (int frame : {0, 12, 24}) {
        QVERIFY2(stream->seek(frame), qPrintable(QString::number(frame)));
        const Frame decoded = stream->getFrame();
        QVERIFY2(!decoded.picture().isNull(), qPrintable(QString::number(frame)));
        QVERIFY2(pictureMd5(decoded.picture()) == md5s.at(frame), qPrintable(QString::number(frame)));
    }
    // From here on the result is ignored, as a frame may be damaged or absent. Reaching the end of
    // the loop is the test.
    for (int frame = 25; frame < stream->frameCount(); ++frame) {
        if (stream->seek(frame))
            stream->getFrame();
    }
}

// Supplies a main with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMainConceptMpeg2Container)
#include "tst_mainconceptmpeg2container.moc"
