/*
 * Exercises the FFmpeg I/O context that the protocol handler builds over a Qt device: opening,
 * seeking, reading, telling the end of data from a failure, and freeing. One test opener is
 * installed for the whole run and taken out at the end; it records the URLs asked for and counts
 * destroyed devices, so the slots share its state. A short transport stream made at the start is
 * the reference, and many slots run once from disk and once over HTTP with the same expectations.
 * Results are compared with the file's own bytes or with ffprobe's output. The last slot stands
 * apart and checks FFmpeg's global initialisation lock.
 */
#include "media/ffmpeg/AvFormatProtocolHandler.h"
#include "media/ffmpeg/FFmpegGlobalLock.h"

#include "HttpMediaOpener.h"
#include "MediaTools.h"
#include "MessageCapture.h"
#include "TestHelpers.h"
#include "TestHttpServer.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/md5.h>
}

#include <functional>

using namespace Media;

namespace {

// A device that has bytes left but gives none, as a device whose source has failed may.
class StalledDevice : public QIODevice
{
public:
    // A random-access device is at its end only when its position reaches size(), so at position 0
    // of 1000 this one still claims to have data.
    bool isSequential() const override { return false; }
    qint64 size() const override { return 1000; }

protected:
    // Zero is not QIODevice's error value, which is -1. The caller can tell the stall from the end
    // only by looking at the position.
    qint64 readData(char *, qint64) override { return 0; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// The HTTP opener, with "stalled:" URLs giving a stalled device; it counts the devices it made
// that are gone again.
class TestOpener : public TestMedia::HttpUrlOpener
{
public:
    QIODevice *createDevice(const QUrl &url) override
    {
        QIODevice *device = url.scheme() == QLatin1String("stalled") ? new StalledDevice
                                                                     : TestMedia::HttpUrlOpener::createDevice(url);
        // A failed open gives null, which can't be connected to. The lambda holds this opener
        // without a context object to break the connection, so the opener must outlive the devices
        // it made.
        if (device)
            QObject::connect(device, &QObject::destroyed, [this] { ++destroyed; });
        return device;
    }
    // Runs on through all slots without a reset; compare it with a value taken beforehand.
    int destroyed = 0;
};

// A packet as ffprobe prints it: stream index, pts, dts, size and the MD5 of its data.
QStringList packetLines(AVFormatContext *context)
{
    QStringList lines;
    AVPacket *packet = av_packet_alloc();
    // A negative result means the end or an error, and both stop the loop. A read that broke off
    // early shows up as too few lines when the caller compares the counts.
    while (av_read_frame(context, packet) >= 0) {
        uint8_t digest[16];
        av_md5_sum(digest, packet->data, packet->size);
        // A missing timestamp is held as the lowest 64-bit number. It is written as N/A, which is
        // also what the ffprobe side of the comparison uses for an absent key.
        auto timestamp
            = [](int64_t value) { return value == AV_NOPTS_VALUE ? QStringLiteral("N/A") : QString::number(value); };
        lines << QStringLiteral("%1,%2,%3,%4,MD5:%5")
                     .arg(packet->stream_index)
                     .arg(timestamp(packet->pts), timestamp(packet->dts))
                     .arg(packet->size)
                     .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 16).toHex()));
        // The packet is reused, so its data reference has to be dropped before the next frame is
        // read into it, or that buffer would leak.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return lines;
}

} // namespace

class TestAvFormatProtocolHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void contextOverTheOpener_data();
    void contextOverTheOpener();
    void seekTable_data();
    void seekTable();
    void readsToTheEnd_data();
    void readsToTheEnd();
    void failingDeviceIsAnError();
    void openAgainAfterAFailedOpen_data();
    void openAgainAfterAFailedOpen();
    void handlerOpenAndClose();
    void noOpenerInstalled();
    void transportStreamPackets_data();
    void transportStreamPackets();
    void globalLock();

private:
    QUrl urlOf(const QString &name, bool http) const;

    QTemporaryDir m_dir;
    TestHttp::Server m_server;
    // Handed to the protocol handler by address, so it must stay alive for as long as it is
    // installed.
    TestOpener m_opener;
    // Size in bytes of clip.ts, set by initTestCase.
    qint64 m_size = 0;
};

void TestAvFormatProtocolHandler::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG),
        {"testsrc=size=64x48:rate=25", "sine=frequency=440:sample_rate=48000"},
        {"-t", "2", "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}, m_dir.filePath("clip.ts")));
    m_size = QFileInfo(m_dir.filePath("clip.ts")).size();
    // Keeps the offsets of the seek rows, about 100 from the start and 10 from the end, well
    // inside the file and apart from each other.
    QVERIFY(m_size > 10000);
    QVERIFY(m_server.start());
    TestMedia::serveFolder(m_server, m_dir.path());
    AvFormatProtocolHandler::init(&m_opener);
}

void TestAvFormatProtocolHandler::cleanupTestCase()
{
    // The opener is a member of this object, so it is uninstalled before the object goes away and
    // leaves a dangling pointer behind.
    AvFormatProtocolHandler::init(nullptr);
}

QUrl TestAvFormatProtocolHandler::urlOf(const QString &name, bool http) const
{
    return TestMedia::mediaUrl(m_server, m_dir.path(), name, http);
}

void TestAvFormatProtocolHandler::contextOverTheOpener_data()
{
    TestMedia::addLocalAndHttpRows();
}

void TestAvFormatProtocolHandler::contextOverTheOpener()
{
    QFETCH(bool, http);
    const QUrl url = urlOf("clip.ts", http);
    m_opener.asked.clear();
    // Earlier slots have already destroyed devices, so only the difference counts.
    const int destroyedBefore = m_opener.destroyed;
    AVIOContext *context = AvFormatProtocolHandler::newContext(url);
    QVERIFY(context);
    QCOMPARE(m_opener.asked, QList<QUrl> {url});
    // The context's opaque pointer is the handler itself. Other slots rely on the same cast to
    // call it directly.
    auto *handler = static_cast<AvFormatProtocolHandler *>(context->opaque);
    QCOMPARE(handler->bufferSize(), 262144);
    QCOMPARE(context->buffer_size, 262144);
    // FFmpeg and the handler must agree on one buffer; the context has no separate copy.
    QCOMPARE(context->buffer, handler->buffer());
    QCOMPARE(context->write_flag, 0);
    QCOMPARE(avio_size(context), m_size);
    AvFormatProtocolHandler::freeContext(&context);
    QVERIFY(!context);
    // Checked straight after the call with no event loop in between, so the device has to be
    // deleted at once and not by deleteLater().
    QCOMPARE(m_opener.destroyed, destroyedBefore + 1);
}

// Columns give the start position, the seek, its return value and where the device stands
// afterwards. A seek that works returns 0 and not the new position; only the size query returns a
// byte count. The end itself is a valid target but one byte beyond is not, and a refused seek
// leaves the position as it was.
void TestAvFormatProtocolHandler::seekTable_data()
{
    QTest::addColumn<bool>("http");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("offset"); // SIZE stands for the file's size
    QTest::addColumn<int>("whence");
    QTest::addColumn<qint64>("result"); // SIZE for the size
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("warning");
    // A marker far below any real offset, so that sums such as SIZE + 1 or SIZE - 10 can still be
    // recognised and turned into real positions by the test.
    const qint64 SIZE = -0x7000000000;
    const qint64 EIO_ = AVERROR(EIO);
    for (bool http : {false, true}) {
        const char *where = http ? "HTTP" : "local";
        QTest::addRow("%s: start", where)
            << http << qint64(100) << qint64(0) << SEEK_SET << qint64(0) << qint64(0) << QString();
        QTest::addRow("%s: the size", where) << http << qint64(0) << SIZE << SEEK_SET << qint64(0) << SIZE << QString();
        QTest::addRow("%s: past the size", where) << http << qint64(0) << SIZE + 1 << SEEK_SET << EIO_ << qint64(0)
                                                  << "AvFormatProtocolHandler::seek out of range SIZE+1";
        QTest::addRow("%s: before the start", where) << http << qint64(7) << qint64(-1) << SEEK_SET << EIO_ << qint64(7)
                                                     << "AvFormatProtocolHandler::seek out of range -1";
        QTest::addRow("%s: forward", where)
            << http << qint64(100) << qint64(10) << SEEK_CUR << qint64(0) << qint64(110) << QString();
        QTest::addRow("%s: back past the start", where)
            << http << qint64(100) << qint64(-101) << SEEK_CUR << EIO_ << qint64(100)
            << "AvFormatProtocolHandler::seek out of range -1";
        QTest::addRow("%s: from the end", where)
            << http << qint64(0) << qint64(-10) << SEEK_END << qint64(0) << SIZE - 10 << QString();
        QTest::addRow("%s: past the end", where) << http << qint64(0) << qint64(1) << SEEK_END << EIO_ << qint64(0)
                                                 << "AvFormatProtocolHandler::seek out of range SIZE+1";
        QTest::addRow("%s: size query", where)
            << http << qint64(5) << qint64(0) << AVSEEK_SIZE << SIZE << qint64(5) << QString();
        // 7 is none of the whence values the handler knows.
        QTest::addRow("%s: bad whence", where) << http << qint64(5) << qint64(0) << 7 << EIO_ << qint64(5)
                                               << "AvFormatProtocolHandler::seek unexpected whence 7";
        // The whence is compared as a whole: with the force flag added, 65536 becomes 196608,
        // which is no longer taken as a size query.
        QTest::addRow("%s: forced size query", where)
            << http << qint64(5) << qint64(0) << (AVSEEK_SIZE | AVSEEK_FORCE) << EIO_ << qint64(5)
            << QStringLiteral("AvFormatProtocolHandler::seek unexpected whence %1").arg(AVSEEK_SIZE | AVSEEK_FORCE);
    }
}

// FFmpeg's seek through the I/O context's entry, on a device standing at the start position.
void TestAvFormatProtocolHandler::seekTable()
{
    QFETCH(bool, http);
    QFETCH(qint64, start);
    QFETCH(qint64, offset);
    QFETCH(int, whence);
    QFETCH(qint64, result);
    QFETCH(qint64, position);
    QFETCH(QString, warning);
    // Must equal the marker in the data function, or the rows that use it would not be resolved.
    const qint64 SIZE = -0x7000000000;
    // Values within 100 of the marker are moved to the real size and others pass unchanged. With a
    // file of 50000 bytes, SIZE - 10 becomes 49990 while -101 stays -101. A row further than 100
    // from SIZE would need a wider window.
    auto resolve = [this, SIZE](qint64 value) {
        return value >= SIZE - 100 && value <= SIZE + 100 ? value - SIZE + m_size : value;
    };
    AVIOContext *context = AvFormatProtocolHandler::newContext(urlOf("clip.ts", http));
    QVERIFY(context);
    auto *handler = static_cast<AvFormatProtocolHandler *>(context->opaque);
    QCOMPARE(handler->seek(start, SEEK_SET), 0LL);
    // Created after the positioning seek, so the list holds only what the seek under test reports.
    MessageCapture capture;
    // Calls the context's function directly, because avio_seek could answer from FFmpeg's buffer
    // without reaching the handler.
    QCOMPARE(qint64(context->seek(context->opaque, resolve(offset), whence)), resolve(result));
    QCOMPARE(capture.warnings(),
        warning.isEmpty() ? QStringList()
                          : QStringList {QString(warning).replace("SIZE+1", QString::number(m_size + 1))});
    // Where the device stands now: the next bytes read are the file's from there.
    const QByteArray content = readFile(m_dir.filePath("clip.ts"));
    uint8_t buffer[16];
    const int count = context->read_packet(context->opaque, buffer, 16);
    const qint64 at = resolve(position);
    if (at >= m_size) {
        QCOMPARE(count, AVERROR_EOF);
    } else {
        // Near the end fewer bytes are left than asked for: after a seek to 10 before the end, 10
        // come back and not 16.
        QCOMPARE(count, int(qMin<qint64>(16, m_size - at)));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), count), content.mid(int(at), count));
    }
    AvFormatProtocolHandler::freeContext(&context);
}

void TestAvFormatProtocolHandler::readsToTheEnd_data()
{
    TestMedia::addLocalAndHttpRows();
}

// The whole file through FFmpeg's reading, then the end of the data as FFmpeg's end of file:
// no error is left on the context.
void TestAvFormatProtocolHandler::readsToTheEnd()
{
    QFETCH(bool, http);
    AVIOContext *context = AvFormatProtocolHandler::newContext(urlOf("clip.ts", http));
    QVERIFY(context);
    QByteArray read;
    QByteArray chunk(100000, '\0');
    for (;;) {
        const int count = avio_read(context, reinterpret_cast<unsigned char *>(chunk.data()), chunk.size());
        // FFmpeg gives the end and a failure both as a stop here; the comparison inside accepts
        // only the end.
        if (count <= 0) {
            QCOMPARE(count, AVERROR_EOF);
            break;
        }
        // The last chunk is usually short, so only the part that was filled is added.
        read += chunk.left(count);
    }
    QCOMPARE(read, readFile(m_dir.filePath("clip.ts")));
    QVERIFY(avio_feof(context));
    QCOMPARE(context->error, 0);
    // The entry itself, at the end.
    uint8_t byte = 0;
    // Asking again after the end must give the same answer, not zero or an error.
    QCOMPARE(context->read_packet(context->opaque, &byte, 1), AVERROR_EOF);
    AvFormatProtocolHandler::freeContext(&context);
}

void TestAvFormatProtocolHandler::failingDeviceIsAnError()
{
    // A server that stops answering midway.
    AVIOContext *context = AvFormatProtocolHandler::newContext(urlOf("clip.ts", true));
    QVERIFY(context);
    uint8_t buffer[64];
    // Goes through the raw entry on purpose. avio_read would fill the 262144-byte buffer first,
    // and the next 64 bytes could then come from memory without the server being needed.
    QCOMPARE(context->read_packet(context->opaque, buffer, 64), 64);
    QVERIFY(m_server.setRefusing(true));
    MessageCapture capture;
    QCOMPARE(context->read_packet(context->opaque, buffer, 64), AVERROR(EIO));
    // The server is shared with the later slots, so it must accept connections again.
    QVERIFY(m_server.setRefusing(false));
    AvFormatProtocolHandler::freeContext(&context);

    // A device that gives nothing before its end.
    context = AvFormatProtocolHandler::newContext(QUrl(QStringLiteral("stalled:clip")));
    QVERIFY(context);
    // Reported as an error although the device itself only gave zero bytes. As an end of file,
    // FFmpeg would take the cut-off data for the whole file.
    QCOMPARE(context->read_packet(context->opaque, buffer, 64), AVERROR(EIO));
    AvFormatProtocolHandler::freeContext(&context);
}

void TestAvFormatProtocolHandler::openAgainAfterAFailedOpen_data()
{
    TestMedia::addLocalAndHttpRows();
}

void TestAvFormatProtocolHandler::openAgainAfterAFailedOpen()
{
    QFETCH(bool, http);
    // The flag is written as a number, giving later-0.ts and later-1.ts. With one shared name, the
    // copy made by the first row would let the second row's first open succeed.
    const QString name = QStringLiteral("later-%1.ts").arg(http);
    MessageCapture capture;
    QVERIFY(!AvFormatProtocolHandler::newContext(urlOf(name, http)));
    QVERIFY(capture.mentions(QStringLiteral("UrlOpener: failed to open")));
    if (http) {
        // A server that refused the connection is asked again too.
        QVERIFY(m_server.setRefusing(true));
        // clip.ts exists, so this open can fail only because the server refuses.
        QVERIFY(!AvFormatProtocolHandler::newContext(urlOf("clip.ts", true)));
        QVERIFY(m_server.setRefusing(false));
    }
    QVERIFY(QFile::copy(m_dir.filePath("clip.ts"), m_dir.filePath(name)));
    // The same URL that failed above must open now, which shows that the failure was not
    // remembered.
    AVIOContext *context = AvFormatProtocolHandler::newContext(urlOf(name, http));
    QVERIFY(context);
    QCOMPARE(avio_size(context), m_size);
    AvFormatProtocolHandler::freeContext(&context);
}

void TestAvFormatProtocolHandler::handlerOpenAndClose()
{
    AVIOContext *context = AvFormatProtocolHandler::newContext(urlOf("clip.ts", false));
    QVERIFY(context);
    auto *handler = static_cast<AvFormatProtocolHandler *>(context->opaque);
    // The text form is taken as an HTTP URL, whatever its scheme.
    const QString path = m_server.url(QStringLiteral("/media/clip.ts")).mid(int(strlen("http")));
    m_opener.asked.clear();
    // Called on a handler that already has a device open; the new one takes its place, as the size
    // query below confirms.
    QCOMPARE(handler->open(QByteArray("ftp" + path.toUtf8()).constData(), 0), 0);
    QCOMPARE(m_opener.asked.size(), 1);
    QCOMPARE(m_opener.asked.first().scheme(), QStringLiteral("http"));
    QCOMPARE(handler->seek(0, AVSEEK_SIZE), m_size);
    MessageCapture capture;
    QCOMPARE(handler->open(urlOf("missing.ts", false)), AVERROR(EIO));
    // Closing succeeds even though the open just before it failed.
    QCOMPARE(handler->close(), 0);
    uint8_t byte = 0;
    // Without a device, reading is an error and not an end of file.
    QCOMPARE(handler->read(&byte, 1), AVERROR(EIO));
    QCOMPARE(handler->seek(0, SEEK_SET), qint64(AVERROR(EIO)));
    // The handler can be used again after a failed open and a close.
    QCOMPARE(handler->open(urlOf("clip.ts", false)), 0);
    QCOMPARE(handler->read(&byte, 1), 1);
    AvFormatProtocolHandler::freeContext(&context);
}

void TestAvFormatProtocolHandler::noOpenerInstalled()
{
    AvFormatProtocolHandler::init(nullptr);
    MessageCapture capture;
    QVERIFY(!AvFormatProtocolHandler::newContext(urlOf("clip.ts", false)));
    // Put back before the count is checked, since a failing comparison leaves the function and the
    // later slots need the opener.
    AvFormatProtocolHandler::init(&m_opener);
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("AvFormatProtocolHandler: no url opener installed")), 1);
}

void TestAvFormatProtocolHandler::transportStreamPackets_data()
{
    TestMedia::addLocalAndHttpRows();
}

// Every packet of a TS read through the custom I/O, against ffprobe reading the same file.
void TestAvFormatProtocolHandler::transportStreamPackets()
{
    QFETCH(bool, http);
    QByteArray probed;
    QVERIFY(TestMedia::runTool(QStringLiteral(ZUREDI_FFPROBE),
        {"-v", "error", "-show_data_hash", "md5", "-show_entries", "packet=stream_index,pts,dts,size,data_hash", "-of",
            "json", m_dir.filePath("clip.ts")},
        &probed));
    QStringList expected;
    for (const QJsonValue &value : QJsonDocument::fromJson(probed).object().value("packets").toArray()) {
        const QJsonObject packet = value.toObject();
        // ffprobe leaves the key out when a packet has no timestamp. Present values go through a
        // variant to keep them as 64-bit integers.
        auto timestamp = [&packet](const char *key) {
            return packet.contains(key) ? QString::number(packet.value(key).toVariant().toLongLong())
                                        : QStringLiteral("N/A");
        };
        // The size comes as a string in ffprobe's JSON while the stream index is a number, hence
        // the different conversions. The data hash already carries its "MD5:" prefix.
        expected << QStringLiteral("%1,%2,%3,%4,%5")
                        .arg(packet.value("stream_index").toInt())
                        .arg(timestamp("pts"), timestamp("dts"), packet.value("size").toString(),
                            packet.value("data_hash").toString());
    }
    // Guards against two empty lists matching. Two seconds at 25 frames give about 50 video
    // packets, so passing this also needs audio packets in the list.
    QVERIFY(expected.size() > 50);

    AVFormatContext *format = avformat_alloc_context();
    AVIOContext *io = AvFormatProtocolHandler::newContext(urlOf("clip.ts", http));
    QVERIFY(io);
    format->pb = io;
    // Marks the I/O context as the caller's, so closing the format leaves it alone and it is freed
    // separately below.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The input format is named and the URL is empty, so the bytes come only from the context set
    // above and nothing is guessed from a name.
    QCOMPARE(avformat_open_input(&format, "", av_find_input_format("mpegts"), nullptr), 0);
    // Packets read ahead here are queued by FFmpeg and still handed out by the reading loop, so
    // none are lost from the comparison.
    QCOMPARE(avformat_find_stream_info(format, nullptr) >= 0, true);
    const QStringList packets = packetLines(format);
    // The format goes first, because it still refers to the I/O context until it is closed.
    avformat_close_input(&format);
    AvFormatProtocolHandler::freeContext(&io);
    QCOMPARE(packets.size(), expected.size());
    for (int i = 0; i < packets.size(); ++i)
        QCOMPARE(packets.at(i), expected.at(i));
}

void TestAvFormatProtocolHandler::globalLock()
{
    // The debug line for the lock is compared below, so its category has to be switched on. The
    // rule applies to the whole process and is not reset.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.media.ffmpeg.debug=true"));
    MessageCapture capture;
    QMutex *lock = ffmpeg_global_init_lock();
    QCOMPARE(ffmpeg_global_init_lock(), lock);
    const QString line = QString::asprintf("ffmpeg_global_init_lock: %p", static_cast<void *>(lock));
    // Both calls log the address, so two equal lines are expected.
    QCOMPARE(capture.debugs(), (QStringList {line, line}));
    QVERIFY(!lock->isRecursive());
    // Held here, another thread cannot take it.
    QMutexLocker held(lock);
    // Starts as true so that the check can pass only if the other thread ran and failed to take
    // the lock.
    bool taken = true;
    std::unique_ptr<QThread> other(QThread::create([lock, &taken] {
        taken = lock->tryLock();
        // If the lock was taken after all, it is given back before the thread ends.
        if (taken)
            lock->unlock();
    }));
    other->start();
    // The flag may be read only after the thread has finished; the limit of 10000 ms keeps a hang
    // from blocking the run.
    QVERIFY(other->wait(10000));
    QVERIFY(!taken);
}

QTEST_GUILESS_MAIN(TestAvFormatProtocolHandler)
#include "tst_avformatprotocolhandler.moc"
