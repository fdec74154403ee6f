#include "playback/cache/Cache.h"
#include "playback/cache/HttpLayer.h"
#include "playback/cache/MemLayer.h"
#include "playback/cache/PrefetchLayer.h"

#include "MessageCapture.h"
#include "TestFileServer.h"
#include "TestHelpers.h"
#include "TestHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <vector>

using namespace Cache;
using Faults = TestHttp::FileServer::Faults;

// Lets QTest::addColumn and QFETCH carry Faults values in data rows. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Faults)

namespace {

// Limits captured warnings to the cache's own logging category, so messages from Qt or the test
// server do not disturb the counts.
const QString category = QStringLiteral("zuredi.playback.cache");
constexpr int MiB = 1024 * 1024;

// A chain as the proxy caches build it: HTTP, memory and, when asked, read-ahead.
struct Chain
{
    // Layers are added from the bottom up: HTTP first, then memory, then read-ahead. A negative
    // prefetchBlocks leaves read-ahead out, so the requests seen are just those the reads caused;
    // 0 would still add the layer.
    Chain(int blockSize, int timeoutMs, int memBlocks = 50, int prefetchBlocks = -1)
    {
        http = new HttpLayer(blockSize, timeoutMs);
        mem = new MemLayer(blockSize, memBlocks);
        cache.addLayer(http);
        cache.addLayer(mem);
        if (prefetchBlocks >= 0) {
            prefetch = new PrefetchLayer(blockSize, prefetchBlocks);
            cache.addLayer(prefetch);
        }
    }
    // Registers the URL under a file id of its own.
    QUuid add(const QString &url)
    {
        // A version 5 id is computed from its input, so the same URL gives the same id each time,
        // unlike createUuid().
        const QUuid id = QUuid::createUuidV5(QUuid(), url);
        cache.addFileLocation(id, url);
        return id;
    }

    ::Cache::Cache cache;
    // Kept so that tests can look into a single layer, such as the blocks memory holds, while
    // reads go through the cache.
    HttpLayer *http = nullptr;
    MemLayer *mem = nullptr;
    PrefetchLayer *prefetch = nullptr;
};

Faults slowFaults()
{
    Faults faults;
    // Slow but well within the time-outs in use: at 4 MiB per second a block of 64 KiB takes about
    // 16 ms, plus the delay of 20 ms.
    faults.delayMs = 20;
    faults.bytesPerSecond = 4 * MiB;
    return faults;
}

// What a GET sent on a connection of its own brought: the status, the headers and the body
// up to where the connection ended or the announced length came.
struct RawReply
{
    // Stays 0 when the connection fails or no complete head arrives, which no real status equals.
    int status = 0;
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

RawReply rawGet(quint16 port, const QByteArray &path, const QByteArray &headers = QByteArray())
{
    RawReply reply;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!socket.waitForConnected(10000))
        return reply;
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
    QByteArray received;
    int headEnd = -1;
    qint64 length = -1;
    // The 4 is the length of the blank-line marker, so the difference is the number of body bytes
    // so far. Until the head is complete the first condition keeps the loop going. A reply without
    // Content-Length leaves length at -1 and ends the loop as soon as the head is in.
    while (headEnd < 0 || received.size() - headEnd - 4 < length) {
        // Data already buffered has to be taken first, because waitForReadyRead waits for new
        // data. The break covers both ten seconds of silence and a closed connection, so a body
        // cut short is returned as far as it came.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(10000))
            break;
        received += socket.readAll();
        // The head is parsed once, in the round where its end first shows up; the marker may
        // arrive split over two reads, which is why the whole buffer is searched.
        if (headEnd < 0 && (headEnd = received.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = received.left(headEnd).split('\n');
            // The second word of the status line: "HTTP/1.1 206 Partial Content" gives 206.
            // value() returns an empty item for a malformed line, and the status then stays 0.
            reply.status = lines.value(0).split(' ').value(1).toInt();
            for (int i = 1; i < lines.size(); ++i) {
                // Only the first colon separates name and value, so the time of day in a
                // Last-Modified header stays whole. trimmed() also removes the carriage return
                // that splitting at the line feed leaves behind. Names keep the case they were
                // sent in, and lookups have to match it.
                const int colon = lines.at(i).indexOf(':');
                reply.headers.insert(lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed());
            }
            length = reply.headers.value("Content-Length", "-1").toLongLong();
        }
    }
    if (headEnd >= 0)
        reply.body = received.mid(headEnd + 4);
    return reply;
}

} // namespace

class TestHttpLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void exactHeaders();
    void portOfUrl_data();
    void portOfUrl();
    void urlWithoutPortAsksTheDefaultPort();
    void faultSwitches_data();
    void faultSwitches();
    void sizeFromContentRange_data();
    void sizeFromContentRange();
    void blockReplies_data();
    void blockReplies();
    void contentLength_data();
    void contentLength();
    void oneGetPerBlockAcrossThreads();
    void registrations();
    void sizeChanges_data();
    void sizeChanges();
    void clientsPerHostAndPort();
    void unregisteredFileAsksNothing();
    void standInStreamsBodies_data();
    void standInStreamsBodies();

private:
    // Shared by all tests. init() does not take away files that a test added, so tests that need a
    // certain content add the file again or remove it afterwards.
    TestHttp::FileServer m_files;
};

void TestHttpLayer::initTestCase()
{
    QVERIFY2(m_files.start(), qPrintable(m_files.errorString()));
    m_files.addGenerated("clip.mov", 2621440); // 2.5 MiB
    m_files.addGenerated("small.mov", 160 * 1024); // 2.5 blocks of 64 KiB
}

void TestHttpLayer::init()
{
    // Runs before every data row, not just once for each test, so a fault switched on for one row
    // cannot reach the next.
    m_files.setFaults(Faults());
    m_files.resetCounts();
    m_files.http().clearRequests();
}

void TestHttpLayer::exactHeaders()
{
    Chain chain(MiB, 10000);
    const QUuid id = chain.add(m_files.url("clip.mov"));
    // Asked first so that the size, and the validator that comes with it, are known before the
    // first range.
    QCOMPARE(chain.cache.fileSize(id), 2621440LL);
    QCOMPARE(chain.cache.getSection(FileSection(id, 0, 10)), TestHttp::generatedBytes(0, 10));
    // The last ten bytes lie in block 2, which starts at 2 * 1048576 = 2097152. Its range stops at
    // 2621439, the last byte of the file, rather than at a full block.
    QCOMPARE(chain.cache.getSection(FileSection(id, 2621430, 10)), TestHttp::generatedBytes(2621430, 10));

    const QList<TestHttp::Request> requests = m_files.http().requests();
    // One HEAD and two GETs. Block 1 is not asked for, as no read touched it and this chain has no
    // read-ahead.
    QCOMPARE(requests.size(), 3);
    const QByteArray host = "127.0.0.1:" + QByteArray::number(m_files.port());
    QCOMPARE(requests.at(0).method, QByteArray("HEAD"));
    QCOMPARE(requests.at(0).path, QStringLiteral("/proxy/clip.mov"));
    QVERIFY(!requests.at(0).hasHeader("Range"));
    QCOMPARE(requests.at(1).method, QByteArray("GET"));
    QCOMPARE(requests.at(1).header("Range"), QByteArray("bytes=0-1048575"));
    QCOMPARE(requests.at(2).header("Range"), QByteArray("bytes=2097152-2621439"));
    // Each range only of the version the size query found.
    const QByteArray etag = m_files.etag("clip.mov");
    QVERIFY(!etag.isEmpty());
    QCOMPARE(requests.at(1).header("If-Range"), etag);
    QCOMPARE(requests.at(2).header("If-Range"), etag);
    for (const TestHttp::Request &request : requests) {
        QCOMPARE(request.header("Host"), host);
        // Connection options are case-insensitive in HTTP, so the value is compared in lower case.
        QCOMPARE(request.header("Connection").toLower(), QByteArray("keep-alive"));
        QVERIFY(request.body.isEmpty());
    }
    // One kept-alive connection served them all.
    QCOMPARE(m_files.http().connectionCount(), 1);
}

void TestHttpLayer::portOfUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("port");
    QTest::newRow("http without a port") << "http://files.example/proxy/a.mov" << 80;
    QTest::newRow("https without a port") << "https://files.example/proxy/a.mov" << 443;
    QTest::newRow("a port of its own") << "http://files.example:12010/proxy/a.mov" << 12010;
}

void TestHttpLayer::portOfUrl()
{
    QFETCH(QString, url);
    QFETCH(int, port);
    // The cast gives both sides of QCOMPARE the column's type.
    QCOMPARE(int(HttpLayer::portOf(QUrl(url))), port);
}

void TestHttpLayer::urlWithoutPortAsksTheDefaultPort()
{
    HttpLayer layer(MiB, 2000);
    const QUuid id = QUuid::createUuid();
    layer.addFileLocation(id, QUrl("http://127.0.0.1/proxy/a.mov"));
    MessageCapture capture;
    layer.internalFileSize(id); // whatever listens on port 80 here, if anything
    // The address is listed whether or not anything answered, so the outcome of the request does
    // not matter here.
    QCOMPARE(layer.clientAddresses(), (QList<QPair<QString, quint16>> {{"127.0.0.1", 80}}));
}

void TestHttpLayer::faultSwitches_data()
{
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<bool>("served"); // else the section is empty and nothing is kept
    QTest::addColumn<QString>("warning"); // how the first warning of a failed read begins
    // Assigning Faults() before a row clears the switches of the one above. Where that is left
    // out, the row builds on the previous one: 503 replaces 500, and the grown file keeps the
    // ignored Range.
    Faults faults;
    faults.cutMidBody = true;
    QTest::newRow("cut mid-body") << faults << false << "http request failed";
    faults = Faults();
    faults.wrongContentRange = true;
    QTest::newRow("wrong Content-Range")
        << faults << false
        << "Cache::HttpLayer - block refused: wrong content range \"bytes 65537-131072/163840\" for bytes "
           "65536 to 131071";
    faults = Faults();
    faults.rangeNotSatisfiable = true;
    QTest::newRow("416") << faults << false << "http request failed";
    faults = Faults();
    faults.serverError = 500;
    QTest::newRow("500") << faults << false << "http request failed";
    faults.serverError = 503;
    QTest::newRow("503") << faults << false << "http request failed";
    faults = Faults();
    faults.contentRange = Faults::ContentRange::Missing;
    QTest::newRow("Content-Range missing")
        << faults << false << "Cache::HttpLayer - block refused: a partial reply without a content range";
    faults = Faults();
    // The server accepts the request and never answers, so only the test's time-out of 3000 ms
    // ends this row's wait.
    faults.stall = true;
    QTest::newRow("no answer: the time-out") << faults << false << "Cache::HttpLayer - http request aborted";
    faults = Faults();
    faults.headError = 404;
    QTest::newRow("no size") << faults << false << "http request failed";
    faults = Faults();
    // A server may answer a range request with the whole file and status 200. The layer then has
    // to cut the block out of the body itself.
    faults.ignoreRange = true;
    QTest::newRow("Range ignored: cut from the whole file") << faults << true << QString();
    // The body now has 164840 bytes where the size query had announced 163840, and such a reply is
    // not used at all.
    faults.growBy = 1000; // the whole file is now more than its size
    // Without validators, so that the grown file is read on once the server is well.
    faults.noETag = true;
    faults.noLastModified = true;
    QTest::newRow("Range ignored: more than the whole file") << faults << false << "http request failed";
    faults = Faults();
    faults.contentRange = Faults::ContentRange::UnknownTotal;
    QTest::newRow("Content-Range with an unknown total") << faults << true << QString();
    QTest::newRow("slow") << slowFaults() << true << QString();
}

void TestHttpLayer::faultSwitches()
{
    QFETCH(Faults, faults);
    QFETCH(bool, served);
    QFETCH(QString, warning);
    const int block = 64 * 1024;
    Chain chain(block, 3000);
    const QUuid id = chain.add(m_files.url("small.mov"));
    // Two blocks from the second one on: the last, short one included.
    const FileSection section(id, block + 100, block + 1000);
    const QByteArray expected = TestHttp::generatedBytes(block + 100, block + 1000);
    m_files.setFaults(faults);
    MessageCapture capture;
    const QByteArray bytes = chain.cache.getSection(section);
    // Counted before the next read, so that requests made by the second read can be told from
    // those of the first.
    const int gets = m_files.getCount();
    const int heads = m_files.headCount();
    if (served) {
        QCOMPARE(bytes, expected);
        QCOMPARE(chain.mem->heldBlocks().size(), 2);
        // Reading the section again must come from memory, without another GET.
        QCOMPARE(chain.cache.getSection(section), expected);
        QCOMPARE(m_files.getCount(), gets);
        return;
    }
    QCOMPARE(bytes, QByteArray());
    // A failed reply must leave nothing in memory, or later reads would be served the failure.
    QVERIFY(chain.mem->heldBlocks().isEmpty());
    const QString first = capture.warnings(category).value(0);
    QVERIFY2(first.startsWith(warning), qPrintable(first));
    // The next read asks the server again, and is served once the server is well.
    m_files.setFaults(Faults());
    QCOMPARE(chain.cache.getSection(section), expected);
    // The two blocks, each asked for anew; a connection the server closed under a request may
    // carry it once more, on this machine's timing.
    QSet<QByteArray> firstBytes;
    // Skips the ranges of the failed read and keeps the start of each later one:
    // "bytes=65536-131071" becomes "bytes=65536". A set makes a repeated request harmless, while a
    // missing or foreign block still shows.
    for (const QByteArray &range : m_files.ranges().mid(gets))
        firstBytes << range.left(range.indexOf('-'));
    QCOMPARE(firstBytes, QSet<QByteArray>({"bytes=65536", "bytes=131072"}));
    // Only a lower bound: whether the size is queried once more depends on the fault the row
    // switched on.
    QVERIFY(m_files.headCount() >= heads);
    QCOMPARE(chain.mem->heldBlocks().size(), 2);
}

void TestHttpLayer::sizeFromContentRange_data()
{
    // The enumerator travels as an int, since only Faults itself is declared as a metatype, and is
    // cast back in the test.
    QTest::addColumn<int>("form");
    QTest::addColumn<qint64>("sizeAfter");
    // HEAD says 2620440; the file then grows by 1000 bytes before the GET.
    QTest::newRow("bytes 0-1048575/2621440") << int(Faults::ContentRange::Exact) << 2621440LL;
    // An asterisk in place of the total says nothing about the size, so the value from HEAD has to
    // stay.
    QTest::newRow("bytes 0-1048575/*") << int(Faults::ContentRange::UnknownTotal) << 2620440LL;
}

void TestHttpLayer::sizeFromContentRange()
{
    QFETCH(int, form);
    QFETCH(qint64, sizeAfter);
    m_files.addGenerated("growing.mov", 2620440);
    Faults faults;
    faults.growBy = 1000;
    faults.contentRange = Faults::ContentRange(form);
    // A server without validators: the grown file is not known to be another one.
    faults.noETag = true;
    faults.noLastModified = true;
    m_files.setFaults(faults);
    HttpLayer layer(MiB, 10000);
    const QUuid id = QUuid::createUuid();
    layer.addFileLocation(id, QUrl(m_files.url("growing.mov")));
    QCOMPARE(layer.internalFileSize(id), 2620440LL);
    // The layer is called directly, with no memory layer above it, so the single GET seen below is
    // the one made here.
    QCOMPARE(layer.internalGetBlock(FileBlock(id, 0)), TestHttp::generatedBytes(0, MiB));
    QCOMPARE(m_files.ranges(), QList<QByteArray> {"bytes=0-1048575"});
    QCOMPARE(layer.internalFileSize(id), sizeAfter);
    // The new size came with the block's reply: 2620440 + 1000 = 2621440 was learned without a
    // second HEAD.
    QCOMPARE(m_files.headCount(), 1);
}

void TestHttpLayer::blockReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    // -1 when the total is unknown and also when the reply is refused, so that a bad reply cannot
    // change the known size.
    QTest::addColumn<qint64>("total");
    QTest::newRow("206 exact") << 206 << QByteArray("bytes 100-199/1000") << 100 << 100LL << 100 << true << 1000LL;
    QTest::newRow("206 upper case") << 206 << QByteArray("BYTES 100-199/1000") << 100 << 100LL << 100 << true << 1000LL;
    QTest::newRow("206 unknown total") << 206 << QByteArray("bytes 100-199/*") << 100 << 100LL << 100 << true << -1LL;
    QTest::newRow("206 another start") << 206 << QByteArray("bytes 101-200/1000") << 100 << 100LL << 100 << false
                                       << -1LL;
    // The body agrees with its own header, 99 bytes for 100 to 198, but it is not the range that
    // was asked for and is refused as a whole.
    QTest::newRow("206 another end") << 206 << QByteArray("bytes 100-198/1000") << 99 << 100LL << 100 << false << -1LL;
    // The header is right but only 60 of the 100 bytes are there, so the body has to be measured
    // as well.
    QTest::newRow("206 short body") << 206 << QByteArray("bytes 100-199/1000") << 60 << 100LL << 100 << false << -1LL;
    QTest::newRow("206 without Content-Range") << 206 << QByteArray() << 100 << 100LL << 100 << false << -1LL;
    QTest::newRow("206 unit only") << 206 << QByteArray("bytes */1000") << 100 << 100LL << 100 << false << -1LL;
    QTest::newRow("206 another unit") << 206 << QByteArray("items 100-199/1000") << 100 << 100LL << 100 << false
                                      << -1LL;
    // Byte 199 cannot exist in a file of 150 bytes; a header that contradicts itself is not
    // believed, even though its range matches.
    QTest::newRow("206 end beyond the total")
        << 206 << QByteArray("bytes 100-199/150") << 100 << 100LL << 100 << false << -1LL;
    QTest::newRow("206 signed numbers") << 206 << QByteArray("bytes +100-199/1000") << 100 << 100LL << 100 << false
                                        << -1LL;
    // The block is bytes 100 to 199 of the 1000 received. The total is not reported for a 200,
    // even though the whole file has come.
    QTest::newRow("200 whole file") << 200 << QByteArray() << 1000 << 100LL << 100 << true << -1LL;
    // The block ends at byte 199, but the body stops after 150.
    QTest::newRow("200 too short for the block") << 200 << QByteArray() << 150 << 100LL << 100 << false << -1LL;
}

void TestHttpLayer::blockReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(int, bodySize);
    QFETCH(qint64, start);
    QFETCH(int, length);
    QFETCH(bool, accepted);
    QFETCH(qint64, total);
    // The body of a 206 starts at the block; that of a 200 at the file's start.
    const qint64 bodyStart = status == 206 ? start : 0;
    // A static function that works on status, header and body alone, so these rows need no server
    // and no request.
    const HttpLayer::BlockReply reply
        = HttpLayer::readBlockReply(status, contentRange, TestHttp::generatedBytes(bodyStart, bodySize), start, length);
    QCOMPARE(reply.bytes, accepted ? TestHttp::generatedBytes(start, length) : QByteArray());
    // A problem text and the bytes exclude each other: a refused reply has a reason and no bytes,
    // an accepted one the reverse.
    QCOMPARE(reply.problem.isEmpty(), accepted);
    QCOMPARE(reply.totalSize, total);
}

void TestHttpLayer::contentLength_data()
{
    QTest::addColumn<QByteArray>("value"); // empty: no Content-Length at all
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("warning");
    QTest::newRow("a size") << QByteArray("12345") << 200 << 12345LL << QString();
    QTest::newRow("not a number") << QByteArray("12a45") << 200 << -1LL
                                  << "Cache::HttpLayer - bad content length received \"12a45\"";
    QTest::newRow("no Content-Length") << QByteArray() << 200 << -1LL
                                       << "Cache::HttpLayer - no content length received";
    // The length is a valid number here; the status decides, so the body size of an error page is
    // not taken for the file's size.
    QTest::newRow("not found") << QByteArray("0") << 404 << -1LL << "http request failed";
}

void TestHttpLayer::contentLength()
{
    QFETCH(QByteArray, value);
    QFETCH(int, status);
    QFETCH(qint64, size);
    QFETCH(QString, warning);
    // A plain server with a reply written by hand, because the file server would send the file's
    // real length.
    TestHttp::Server server;
    QVERIFY(server.start());
    TestHttp::Reply reply = TestHttp::Reply::text(status, {}, {});
    // A chunked reply carries no Content-Length, which is the way HTTP allows a server to leave
    // the size open.
    if (value.isEmpty())
        reply.withChunked();
    else
        reply.withHeader("Content-Length", value);
    server.route("HEAD", "/proxy/*", reply);
    HttpLayer layer(MiB, 10000);
    const QUuid id = QUuid::createUuid();
    layer.addFileLocation(id, QUrl(server.url("/proxy/a.mov")));
    MessageCapture capture;
    QCOMPARE(layer.internalFileSize(id), size);
    const QStringList warnings = capture.warnings(category);
    QCOMPARE(warnings.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY2(warnings.first().startsWith(warning), qPrintable(warnings.first()));
    // A failed size is asked again next time.
    QCOMPARE(layer.internalFileSize(id), size);
    // A size once learned is kept, so two queries cost one HEAD; a failure is not kept, so each
    // query costs one.
    QCOMPARE(server.requestCount(), size < 0 ? 2 : 1);
}

void TestHttpLayer::oneGetPerBlockAcrossThreads()
{
    const int block = 64 * 1024;
    m_files.addGenerated("shared.mov", 5 * block);
    Faults faults;
    faults.delayMs = 50; // long enough for the readers to meet on each block
    m_files.setFaults(faults);
    // Memory for 50 blocks is more than the five of this file, so no block is dropped and fetched
    // again, which would spoil the count.
    Chain chain(block, 10000, 50, 2);
    const QUuid id = chain.add(m_files.url("shared.mov"));
    const QByteArray expected = TestHttp::generatedBytes(0, 5 * block);
    constexpr int readers = 6;
    std::vector<QByteArray> results(readers);
    // Each reader goes through the whole file in 20 reads of 16 KiB, four to a block, while
    // read-ahead asks for blocks on its own. Six readers and read-ahead still have to share one
    // GET for each block.
    runTogether(readers, [&](int reader) {
        QByteArray read;
        for (qint64 at = 0; at < 5 * block; at += 16 * 1024)
            read += chain.cache.getSection(FileSection(id, at, 16 * 1024));
        // The vector has its full size beforehand and each thread writes only its own element, so
        // no lock is needed. The comparison waits until after the threads, as a failing QCOMPARE
        // would return only from the lambda.
        results[size_t(reader)] = read;
    });
    for (const QByteArray &result : results)
        QCOMPARE(result, expected);
    QCOMPARE(m_files.getCount(), 5);
    QCOMPARE(m_files.headCount(), 1);
    QList<QByteArray> ranges = m_files.ranges();
    // std::unique finds only neighbouring duplicates, so the list has to be sorted first. If it
    // returns the end, no range was asked for twice.
    std::sort(ranges.begin(), ranges.end());
    QCOMPARE(ranges.size(), 5);
    QCOMPARE(std::unique(ranges.begin(), ranges.end()), ranges.end());
}

void TestHttpLayer::registrations()
{
    HttpLayer layer(MiB, 10000);
    const QUuid id = QUuid::createUuid();
    const QUrl url(m_files.url("clip.mov"));
    layer.addFileLocation(id, url);
    QCOMPARE(layer.internalFileSize(id), 2621440LL);
    QCOMPARE(m_files.headCount(), 1);
    // A second registration asks for the size again.
    layer.addFileLocation(id, url);
    QCOMPARE(layer.internalFileSize(id), 2621440LL);
    QCOMPARE(m_files.headCount(), 2);
    // Ending one of two keeps the URL and the size.
    layer.removeFileLocation(id);
    QCOMPARE(layer.urlForFile(id), url);
    QCOMPARE(layer.internalFileSize(id), 2621440LL);
    QCOMPARE(m_files.headCount(), 2);
    // Ending the last drops them.
    layer.removeFileLocation(id);
    QVERIFY(!layer.urlForFile(id).isValid());
    QCOMPARE(layer.internalFileSize(id), -1LL);
    // One removal too many has no effect: the size stays unknown, and without a URL no request
    // goes out.
    layer.removeFileLocation(id);
    QCOMPARE(layer.internalFileSize(id), -1LL);
    QCOMPARE(m_files.headCount(), 2);
}

void TestHttpLayer::sizeChanges_data()
{
    QTest::addColumn<qint64>("newSize"); // -1: the file is gone
    QTest::addColumn<bool>("changed");
    QTest::newRow("same size") << 1000LL << false;
    QTest::newRow("grown") << 2000LL << true;
    // A file that can no longer be found counts as changed, so what was cached for it is not taken
    // as current.
    QTest::newRow("gone") << -1LL << true;
}

void TestHttpLayer::sizeChanges()
{
    QFETCH(qint64, newSize);
    QFETCH(bool, changed);
    m_files.addGenerated("changing.mov", 1000);
    HttpLayer layer(MiB, 10000);
    const QUuid id = QUuid::createUuid();
    const QUrl url(m_files.url("changing.mov"));
    layer.addFileLocation(id, url);
    // Nothing learned yet: nothing to compare, nothing asked.
    QCOMPARE(layer.fileSizeHasChanged(id), false);
    QCOMPARE(m_files.headCount(), 0);
    // This is the size later compared against. It has to survive the removal of the registration
    // that follows, or a file registered again could not be recognised as changed.
    QCOMPARE(layer.internalFileSize(id), 1000LL);
    layer.removeFileLocation(id);

    if (newSize < 0)
        m_files.removeFile("changing.mov");
    else
        m_files.addGenerated("changing.mov", newSize);
    layer.addFileLocation(id, url);
    MessageCapture capture;
    QCOMPARE(layer.fileSizeHasChanged(id), changed);
    // Checked before the last query, because a failed size is not kept: when the file is gone,
    // that query sends a HEAD of its own.
    QCOMPARE(m_files.headCount(), 2);
    QCOMPARE(layer.internalFileSize(id), newSize);
}

void TestHttpLayer::clientsPerHostAndPort()
{
    TestHttp::FileServer other;
    QVERIFY(other.start());
    other.addGenerated("c.mov", 100);
    m_files.addGenerated("a.mov", 100);
    m_files.addGenerated("b.mov", 100);
    HttpLayer layer(MiB, 10000);
    const QList<QString> urls {m_files.url("a.mov"), m_files.url("b.mov"), other.url("c.mov")};
    for (const QString &url : urls) {
        const QUuid id = QUuid::createUuid();
        layer.addFileLocation(id, QUrl(url));
        QCOMPARE(layer.internalFileSize(id), 100LL);
    }
    QList<QPair<QString, quint16>> expected {{"127.0.0.1", m_files.port()}, {"127.0.0.1", other.port()}};
    // Either server may have the lower port, so the expected pairs are put in order first. Three
    // files on two servers make two clients: host and port count, not the file.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(layer.clientAddresses(), expected);
}

void TestHttpLayer::unregisteredFileAsksNothing()
{
    HttpLayer layer(MiB, 10000);
    const QUuid id = QUuid::createUuid();
    QCOMPARE(layer.internalFileSize(id), -1LL);
    QCOMPARE(layer.internalGetBlock(FileBlock(id, 0)), QByteArray());
    QCOMPARE(m_files.http().requestCount(), 0);
    // Without a URL there is no host to talk to, so not even a client is created.
    QVERIFY(layer.clientAddresses().isEmpty());
}

// The stand-in sends large bodies piece by piece: each is whole and exact, with the headers of
// its file, whole or in range, and cut where a real server's would be.
void TestHttpLayer::standInStreamsBodies_data()
{
    constexpr qint64 size = qint64(40) << 20;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("length"); // of the body that arrives
    QTest::addColumn<QByteArray>("contentRange");
    QTest::newRow("whole") << "large.mov" << QByteArray() << Faults() << 200 << qint64(0) << size << QByteArray();
    // Without an end the range runs to the last byte: 41943040 - 30000000 = 11943040 bytes.
    QTest::newRow("open-ended range") << "large.mov" << QByteArray("Range: bytes=30000000-\r\n") << Faults() << 206
                                      << qint64(30000000) << size - 30000000
                                      << QByteArray("bytes 30000000-41943039/41943040");
    // Both ends of a range are included: 2999 - 1000 + 1 = 2000 bytes.
    QTest::newRow("a range") << "large.mov" << QByteArray("Range: bytes=1000-2999\r\n") << Faults() << 206
                             << qint64(1000) << qint64(2000) << QByteArray("bytes 1000-2999/41943040");
    // The validator does not match the file's, so the Range header no longer applies and the
    // answer is a 200 from byte 0.
    QTest::newRow("If-Range of another version: the whole file")
        << "large.mov" << QByteArray("Range: bytes=1000-2999\r\nIf-Range: \"v0\"\r\n") << Faults() << 200 << qint64(0)
        << size << QByteArray();
    // The head still announces the full million bytes while half of them arrive; rawGet stops when
    // no more data comes.
    Faults cut;
    cut.cutMidBody = true;
    QTest::newRow("cut mid-body") << "large.mov" << QByteArray("Range: bytes=0-999999\r\n") << cut << 206 << qint64(0)
                                  << qint64(500000) << QByteArray("bytes 0-999999/41943040");
    Faults paced;
    paced.bytesPerSecond = 4 * MiB;
    QTest::newRow("paced") << "large.mov" << QByteArray("Range: bytes=5-200004\r\n") << paced << 206 << qint64(5)
                           << qint64(200000) << QByteArray("bytes 5-200004/41943040");
    // The same rules for content read from disk: 3145728 - 100000 = 3045728 bytes up to the end.
    QTest::newRow("a file of the folder")
        << "folder.mov" << QByteArray("Range: bytes=100000-\r\n") << Faults() << 206 << qint64(100000)
        << qint64(3 * MiB - 100000) << QByteArray("bytes 100000-3145727/3145728");
}

void TestHttpLayer::standInStreamsBodies()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, headers);
    QFETCH(Faults, faults);
    QFETCH(int, status);
    QFETCH(qint64, first);
    QFETCH(qint64, length);
    QFETCH(QByteArray, contentRange);
    m_files.addGenerated("large.mov", qint64(40) << 20);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath("folder.mov"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(TestHttp::generatedBytes(0, 3 * MiB)), qint64(3 * MiB));
    file.close();
    m_files.serveFolder(folder.path());
    m_files.setFaults(faults);
    const RawReply reply = rawGet(m_files.port(), "/proxy/" + name.toLatin1(), headers);
    // The shared server is put back before the first check, because a failing QCOMPARE leaves the
    // function at once and later tests would then find it serving a deleted folder.
    m_files.serveFolder(QString());
    m_files.removeFile("large.mov");
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.headers.value("Content-Range"), contentRange);
    QCOMPARE(reply.headers.value("ETag").isEmpty(), false);
    QCOMPARE(reply.headers.value("Last-Modified").isEmpty(), false);
    QCOMPARE(reply.body.size(), int(length));
    QVERIFY(reply.body == TestHttp::generatedBytes(first, length));
    // The server's own count of body bytes has to match what arrived, in the cut row as well:
    // 500000, not the announced million.
    QCOMPARE(m_files.bodyBytes(), length);
}

QTEST_GUILESS_MAIN(TestHttpLayer)
#include "tst_httplayer.moc"
