/*
 * Checks the input layer that lets the codec kit read media through a URL opener, from disk and
 * over HTTP alike. It is driven in two ways: through the record of callbacks that mcStruct
 * returns, and through open, seek, read and close with numbered handles, which the stream
 * information reader uses. Both act on the one device of the object and share its position. The
 * media and the server come from initTestCase, while each test builds its own object on the shared
 * opener.
 */
#include "media/mainconcept/MainConceptExternalIo.h"

#include "HttpMediaOpener.h"
#include "MediaTools.h"
#include "MessageCapture.h"
#include "TestHelpers.h"
#include "TestHttpServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Media;

class TestMainConceptExternalIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void demuxRecord_data();
    void demuxRecord();
    void seekAndRead_data();
    void seekAndRead();
    void openAgainAfterAFailedOpen_data();
    void openAgainAfterAFailedOpen();
    void numberedHandlesShareTheDevice_data();
    void numberedHandlesShareTheDevice();
    void streamInformation_data();
    void streamInformation();
    void streamInformationOfAFileThatCannotBeOpened();

private:
    // Gives the same file under the temporary folder as a local URL or as one of the test server,
    // so a test body need not know which it reads.
    QUrl urlOf(const QString &name, bool http) const;

    // Members are destroyed in reverse order, so the opener and the server are gone before the
    // folder is removed.
    QTemporaryDir m_dir;
    TestHttp::Server m_server;
    TestMedia::HttpUrlOpener m_opener;
};

// Each clip has one property that a row of streamInformation_data relies on, so changing an ffmpeg
// option here may change the values expected there.
void TestMainConceptExternalIo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString ffmpeg = QStringLiteral(ZUREDI_FFMPEG);
    const QString small = QStringLiteral("testsrc=size=64x48:rate=25");
    const QString sd = QStringLiteral("testsrc=size=720x576:rate=25");
    const QStringList frames {"-frames:v", "10"};
    // A group length of 1 makes each of the ten pictures an intra picture, which is what the
    // intraOnly value 1 stands on.
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {small}, frames + QStringList {"-c:v", "mpeg2video", "-g", "1"}, m_dir.filePath("intra.ts")));
    // Groups of up to 12 with two B pictures in a row: the ten frames hold predicted pictures, so
    // this stream is not intra only.
    QVERIFY(TestMedia::makeMedia(ffmpeg, {small}, frames + QStringList {"-c:v", "mpeg2video", "-g", "12", "-bf", "2"},
        m_dir.filePath("long-gop.ts")));
    // Interlaced DCT and motion estimation, top field first, in a program stream. The next clip
    // has the same size without these flags and as a bare video stream, to give the progressive
    // counterpart.
    QVERIFY(TestMedia::makeMedia(ffmpeg, {sd},
        {"-frames:v", "4", "-c:v", "mpeg2video", "-flags", "+ildct+ilme", "-top", "1", "-f", "vob"},
        m_dir.filePath("interlaced.mpg")));
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {sd}, {"-frames:v", "4", "-c:v", "mpeg2video", "-f", "mpeg2video"}, m_dir.filePath("progressive.m2v")));
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {small}, frames + QStringList {"-c:v", "mpeg1video", "-f", "mpeg"}, m_dir.filePath("mpeg1.mpg")));
    // A well-formed transport stream whose video is not MPEG-1 or MPEG-2, which must be told apart
    // from a file that is no MPEG at all.
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {small}, frames + QStringList {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, m_dir.filePath("h264.ts")));
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {"sine=duration=1"}, {"-c:a", "mp2", "-f", "mpeg"}, m_dir.filePath("audio-only.mpg")));
    // The bytes are the same on each run. For i = 1 the product 7919 shifted by 3 is 989, of which
    // the low byte 221 is kept; the largest product, 19999 * 7919 = 158372081, still fits an int.
    QByteArray noise(20000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) >> 3);
    QVERIFY(writeFile(m_dir.filePath("unreadable.mpg"), noise));

    QVERIFY(m_server.start());
    TestMedia::serveFolder(m_server, m_dir.path());
}

QUrl TestMainConceptExternalIo::urlOf(const QString &name, bool http) const
{
    return TestMedia::mediaUrl(m_server, m_dir.path(), name, http);
}

void TestMainConceptExternalIo::demuxRecord_data()
{
    TestMedia::addLocalAndHttpRows();
}

// Walks through the callbacks as a demuxer would call them: open, seek, read, close and open
// again, then the wide open that is not supported.
void TestMainConceptExternalIo::demuxRecord()
{
    QFETCH(bool, http);
    const QByteArray content = readFile(m_dir.filePath("long-gop.ts"));
    MainConceptExternalIo io(&m_opener, urlOf("long-gop.ts", http));
    QCOMPARE(io.context().name, QStringLiteral("MainConceptExternalIo"));
    QCOMPARE(io.context().instance, MainConceptContext::instanceText(&io));
    // The file size is filled in already when the record is returned, before the open callback has
    // been called.
    CodecKit::ExternalIo *record = io.mcStruct();
    QVERIFY(record);
    QCOMPARE(record->fileSize, qint64(content.size()));
    // The callbacks are plain functions, so the object travels as the context and has to be passed
    // back as their first argument.
    QCOMPARE(record->context, static_cast<void *>(&io));
    void *handle = nullptr;
    // The name has no effect, because the URL was given to the constructor. The open further down
    // passes null with the same success.
    QCOMPARE(record->open(record->context, "ignored", &handle), 0);
    QVERIFY(handle);
    // Reading 400 bytes from 188 leaves the position at 188 + 400 = 588, which io.pos() reports
    // for the record's handle as well.
    QCOMPARE(record->seek(record->context, handle, 188), 0);
    uint8_t buffer[400];
    QCOMPARE(record->read(record->context, handle, buffer, 400), 400);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), 400), content.mid(188, 400));
    QCOMPARE(io.pos(), 588LL);
    // Closing leaves the device open for the next open.
    record->close(record->context, handle);
    void *again = nullptr;
    QCOMPARE(record->open(record->context, nullptr, &again), 0);
    QCOMPARE(again, handle);
    MessageCapture capture;
    // Starts out non-null, so that the check below proves the failing call clears the handle.
    void *wide = &io;
    const uint16_t name[] = {'a', 0};
    QCOMPARE(record->openWide(record->context, name, &wide), 1);
    QVERIFY(!wide);
    QCOMPARE(capture.warnings(), QStringList {"MainConceptExternalIo::openW not supported"});
}

// The file's length is not known when the rows are made, so small negative positions count from
// the end and -0x7fffffff marks the end itself. Anything below that is passed on as it stands.
void TestMainConceptExternalIo::seekAndRead_data()
{
    QTest::addColumn<bool>("http");
    QTest::addColumn<qint64>("position"); // from the end when negative
    QTest::addColumn<int>("seekResult");
    QTest::addColumn<int>("readCount");
    for (bool http : {false, true}) {
        const char *where = http ? "HTTP" : "local";
        QTest::addRow("%s: start", where) << http << qint64(0) << 0 << 100;
        QTest::addRow("%s: 50 before the end", where) << http << qint64(-50) << 0 << 50;
        QTest::addRow("%s: the end", where) << http << qint64(-0x7fffffff) << 0 << 0;
        // Minus 2 to the power of 40 is a truly negative target. The seek answers 1 and the read
        // still delivers 100 bytes, from the start.
        QTest::addRow("%s: negative", where) << http << -(qint64(1) << 40) << 1 << 100;
    }
}

void TestMainConceptExternalIo::seekAndRead()
{
    QFETCH(bool, http);
    QFETCH(qint64, position);
    QFETCH(int, seekResult);
    QFETCH(int, readCount);
    const QByteArray content = readFile(m_dir.filePath("long-gop.ts"));
    MainConceptExternalIo io(&m_opener, urlOf("long-gop.ts", http));
    CodecKit::ExternalIo *record = io.mcStruct();
    QVERIFY(record);
    void *handle = nullptr;
    record->open(record->context, "", &handle);
    // Turns the row's position into a real one: -50 becomes the size minus 50, where a read of 100
    // bytes returns the 50 that are left. The marker becomes the size itself, where the read
    // returns 0.
    qint64 target = position;
    if (position == -0x7fffffff)
        target = content.size();
    else if (position < 0 && position > -1000)
        target = content.size() + position;
    QCOMPARE(record->seek(record->context, handle, target), seekResult);
    uint8_t buffer[100];
    QCOMPARE(record->read(record->context, handle, buffer, 100), readCount);
    // A refused seek must not move the device, so the bytes are then expected from position 0.
    const qint64 from = seekResult == 0 ? target : 0;
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), readCount), content.mid(int(from), readCount));
    // The numbered variant seeks the same device.
    QCOMPARE(io.seek(1L, 10LL), 0);
    QCOMPARE(io.pos(), 10LL);
}

void TestMainConceptExternalIo::openAgainAfterAFailedOpen_data()
{
    TestMedia::addLocalAndHttpRows();
}

// A failed open must not be remembered: the same object has to succeed once the file exists.
void TestMainConceptExternalIo::openAgainAfterAFailedOpen()
{
    QFETCH(bool, http);
    // The name differs by row, later-0.ts and later-1.ts. With one name the copy made by the first
    // row would be found by the second, whose open could then not fail.
    const QString name = QStringLiteral("later-%1.ts").arg(http);
    MainConceptExternalIo io(&m_opener, urlOf(name, http));
    MessageCapture capture;
    QVERIFY(!io.mcStruct());
    QVERIFY(capture.mentions(QStringLiteral("UrlOpener: failed to open")));
    // The numbered entries answer without a device.
    QCOMPARE(io.open(nullptr), 0L);
    uint8_t byte = 0;
    // Without a device a read delivers 0 bytes, while a seek still answers 0, its value for
    // success. A caller notices the lack by the handle 0 or by the empty read.
    QCOMPARE(io.read(1L, &byte, 1), 0);
    QCOMPARE(io.seek(1L, 0LL), 0);
    QCOMPARE(io.pos(), 0LL);
    // The HTTP row also needs the server to find a file that was added after serveFolder was
    // called.
    QVERIFY(QFile::copy(m_dir.filePath("long-gop.ts"), m_dir.filePath(name)));
    CodecKit::ExternalIo *record = io.mcStruct();
    QVERIFY(record);
    QCOMPARE(record->fileSize, QFileInfo(m_dir.filePath(name)).size());
}

void TestMainConceptExternalIo::numberedHandlesShareTheDevice_data()
{
    TestMedia::addLocalAndHttpRows();
}

void TestMainConceptExternalIo::numberedHandlesShareTheDevice()
{
    QFETCH(bool, http);
    const QByteArray content = readFile(m_dir.filePath("intra.ts"));
    // mcStruct is not called in this test; the numbered open is enough to get a working device.
    MainConceptExternalIo io(&m_opener, urlOf("intra.ts", http));
    const long first = io.open("x");
    const long second = io.open("y");
    QCOMPARE(first, 1L);
    QCOMPARE(second, 2L);
    uint8_t buffer[10];
    // The seek goes through handle 1 and the read through handle 2, and the read starts at 188.
    // The handles are mere numbers, with no position of their own.
    QCOMPARE(io.seek(first, 188LL), 0);
    QCOMPARE(io.read(second, buffer, 10), 10);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), 10), content.mid(188, 10));
    QCOMPARE(io.pos(), 198LL);
    io.close(first);
    // Closing handle 1 neither closes the device nor retires the number: this read goes on from
    // 198.
    QCOMPARE(io.read(first, buffer, 2), 2);
}

// The casts to int are needed because QtTest insists that a value has the exact type of its
// column. Rows with an error code expect zero in the remaining fields.
void TestMainConceptExternalIo::streamInformation_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("http");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("intraOnly");
    QTest::addColumn<int>("progressive");
    QTest::newRow("-g 1, TS") << "intra.ts" << false << 0 << 64 << 48 << 1 << 1;
    QTest::newRow("-g 1, TS over HTTP") << "intra.ts" << true << 0 << 64 << 48 << 1 << 1;
    QTest::newRow("long GOP, TS") << "long-gop.ts" << false << 0 << 64 << 48 << 0 << 1;
    QTest::newRow("interlaced, PS") << "interlaced.mpg" << false << 0 << 720 << 576 << 0 << 0;
    QTest::newRow("interlaced, PS over HTTP") << "interlaced.mpg" << true << 0 << 720 << 576 << 0 << 0;
    QTest::newRow("progressive, raw") << "progressive.m2v" << false << 0 << 720 << 576 << 0 << 1;
    // MPEG-1 has no interlaced coding, so its pictures count as progressive.
    QTest::newRow("MPEG-1") << "mpeg1.mpg" << false << 0 << 64 << 48 << 0 << 1;
    QTest::newRow("H.264") << "h264.ts" << false << int(CodecKit::MpegInfoNoVideo) << 0 << 0 << 0 << 0;
    QTest::newRow("audio only") << "audio-only.mpg" << false << int(CodecKit::MpegInfoNoVideo) << 0 << 0 << 0 << 0;
    QTest::newRow("unreadable") << "unreadable.mpg" << false << int(CodecKit::MpegInfoNotMpeg) << 0 << 0 << 0 << 0;
    QTest::newRow("unreadable over HTTP")
        << "unreadable.mpg" << true << int(CodecKit::MpegInfoNotMpeg) << 0 << 0 << 0 << 0;
}

// The stream information is read once by createMpegInfo, and again as the MPEG-2 container
// asks for it (after a rewind, with the picture details on), through handles 1 and 2.
void TestMainConceptExternalIo::streamInformation()
{
    QFETCH(QString, file);
    QFETCH(bool, http);
    QFETCH(int, result);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, intraOnly);
    QFETCH(int, progressive);
    MainConceptExternalIo io(&m_opener, urlOf(file, http));
    MessageCapture capture;
    // The object is returned for unreadable files too, with its fields at zero. It is null when
    // the file cannot be opened, which the next test checks.
    CodecKit::MpegInfo *info = io.createMpegInfo();
    QVERIFY(info);
    QCOMPARE(info->externalIo, 1);
    QCOMPARE(info->context, static_cast<void *>(&io));
    QCOMPARE(info->fileSize, QFileInfo(m_dir.filePath(file)).size());
    // A stream over HTTP has no local path, so the name is empty there and reading depends on the
    // callbacks.
    QCOMPARE(QString::fromLocal8Bit(info->fileName), http ? QString() : m_dir.filePath(file));
    QCOMPARE(info->width, width);
    QCOMPARE(info->height, height);
    QCOMPARE(info->intraOnly, intraOnly);
    QCOMPARE(info->progressive, progressive);
    // The first reading has moved the shared position, so the second needs the rewind to see the
    // stream from its start.
    QCOMPARE(io.seek(0L, 0LL), 0);
    info->pictureDetails = 1;
    QCOMPARE(CodecKit::mpegInGetInfo(info), result);
    QCOMPARE(info->width, width);
    QCOMPARE(info->intraOnly, intraOnly);
    QCOMPARE(info->progressive, progressive);
    // Handles count upward from 1, so getting 3 here shows that the two readings took one handle
    // each.
    QCOMPARE(io.open(nullptr), 3L);
    // The information comes from the kit and goes back to it. It is freed while io still lives,
    // because its context points there.
    CodecKit::mpegInFree(info);
    // The kit's messages reach the log through the context, naming it.
    if (result == CodecKit::MpegInfoNotMpeg)
        QVERIFY(capture.mentions(QStringLiteral("MainConcept(0x%1) : mpegInGetInfo: not an MPEG")
                                     .arg(quint64(reinterpret_cast<quintptr>(&io.context())))));
}

void TestMainConceptExternalIo::streamInformationOfAFileThatCannotBeOpened()
{
    MessageCapture capture;
    MainConceptExternalIo local(&m_opener, urlOf("missing.ts", false));
    QVERIFY(!local.createMpegInfo());
    MainConceptExternalIo remote(&m_opener, urlOf("missing.ts", true));
    QVERIFY(!remote.createMpegInfo());
    // One warning for each address: the count of 2 also fails if an open were tried and reported
    // twice.
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("UrlOpener: failed to open")), 2);
}

QTEST_GUILESS_MAIN(TestMainConceptExternalIo)
#include "tst_mainconceptexternalio.moc"
