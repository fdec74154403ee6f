/*
 * Checks a block cache that fetches over HTTP, keeps blocks in memory and reads ahead on a thread
 * of its own, and the IODevice that presents a cached file as a QIODevice. Each test builds a
 * fresh Chain, so no cached block carries over, while one test HTTP server serves the whole run. A
 * test reads through the cache or a device, waits until the read-ahead is idle, then compares the
 * bytes, the blocks held in memory, the server's request count or the captured warnings. The wait
 * must come before blocks are counted, because the read-ahead works on after the reader has its
 * bytes.
 */
#include "playback/cache/Cache.h"
#include "playback/cache/HttpLayer.h"
#include "playback/cache/IODevice.h"
#include "playback/cache/MemLayer.h"
#include "playback/cache/PrefetchLayer.h"

#include "MessageCapture.h"
#include "TestFileServer.h"

#include <QtTest>

#include <algorithm>

using namespace Cache;
using Faults = TestHttp::FileServer::Faults;

namespace {

const QString category = QStringLiteral("zuredi.playback.cache");
constexpr int block = 64 * 1024;

// The chain of a proxy cache, reading ahead up to two blocks.
struct Chain
{
    // The timeout is a parameter because a test with a stalled server has to wait it out.
    explicit Chain(int timeoutMs = 10000)
        : http(new HttpLayer(block, timeoutMs))
        , mem(new MemLayer(block, 50))
        , prefetch(new PrefetchLayer(block, 2))
    {
        // The pointers are kept only so that tests can query single layers; Chain itself deletes
        // none of them.
        cache.addLayer(http);
        cache.addLayer(mem);
        cache.addLayer(prefetch);
    }
    QUuid add(const QString &url)
    {
        // A version 5 UUID is computed from its input, so the same URL gives the same id here and
        // in the tests that build the id themselves for a device.
        const QUuid id = QUuid::createUuidV5(QUuid(), url);
        cache.addFileLocation(id, url);
        return id;
    }
    // Reads the bytes from..to in reads of a quarter block, as a player plays; false at the
    // first read that does not give the file's bytes.
    bool play(const QUuid &id, qint64 from, qint64 to)
    {
        for (qint64 at = from; at < to; at += block / 4) {
            // The last read is cut short at the end: with to at 20 * block - 1000 it asks for
            // 15384 bytes instead of 16384.
            const qint64 count = qMin<qint64>(block / 4, to - at);
            if (cache.getSection(FileSection(id, at, count)) != TestHttp::generatedBytes(at, count))
                return false;
        }
        return true;
    }
    QList<int> held(const QUuid &id) const
    {
        // Indexes of this file's blocks in the memory layer, whoever asked for them; sorted so
        // that a test can compare them with a plain ascending list.
        QList<int> indexes;
        for (const FileBlock &held : mem->heldBlocks()) {
            if (held.fileId == id)
                indexes << held.index;
        }
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }

    ::Cache::Cache cache;
    HttpLayer *http;
    MemLayer *mem;
    PrefetchLayer *prefetch;
};

// A cache device of its own over the chain's cache.
class Device : public IODevice
{
public:
    // Takes the same arguments as IODevice; the subclass exists to make the protected readData()
    // callable, so a test sees its return value without QIODevice::read() in between.
    Device(::Cache::Cache *cache, const QUuid &id, const QString &url)
        : IODevice(cache, id, url)
    {
    }
    using IODevice::readData;
};

} // namespace

class TestPrefetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readsAheadAsFarAsPlayed_data();
    void readsAheadAsFarAsPlayed();
    void aSeekStartsSmallAgain();
    void stopsAtTheEndOfTheFile();
    void anotherFileReapsAnIdleThread();
    void shutDownWithAStalledServer();
    void openModes_data();
    void openModes();
    void deviceReadsTheFile();
    void deviceOfAFileWithoutSize();
    void failedReadIsAnError();
    void deviceRegistersItsLocation();

private:
    TestHttp::FileServer m_files;
};

void TestPrefetch::initTestCase()
{
    QVERIFY2(m_files.start(), qPrintable(m_files.errorString()));
    // The 1000 bytes missing from a multiple of the block size leave block 19 short, so the tests
    // meet a partial last block.
    m_files.addGenerated("twenty.mov", 20 * block - 1000);
    m_files.addGenerated("other.mov", 4 * block);
    m_files.addGenerated("forty.mov", 40 * block);
}

// QtTest calls this before each test function and each data row, so request counts start from zero
// and faults left by a test that returned early are gone.
void TestPrefetch::init()
{
    m_files.setFaults(Faults());
    m_files.resetCounts();
}

namespace {

// Both ends are included: range(0, 8) has nine entries.
QList<int> range(int first, int last)
{
    QList<int> indexes;
    for (int index = first; index <= last; ++index)
        indexes << index;
    return indexes;
}

} // namespace

void TestPrefetch::readsAheadAsFarAsPlayed_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QList<int>>("held");
    // A sixteenth of what was played since the seek, up to two blocks.
    QTest::newRow("a read after a seek") << qint64(10 * block + 5) << qint64(10 * block + 105) << QList<int> {10};
    // Eight blocks played allow half a block of lead, which ends inside block 8, and blocks are
    // fetched whole.
    QTest::newRow("half a block ahead") << qint64(0) << qint64(8 * block) << range(0, 8);
    QTest::newRow("a block ahead") << qint64(0) << qint64(16 * block) << range(0, 16);
    QTest::newRow("two blocks ahead") << qint64(0) << qint64(32 * block) << range(0, 33);
    // A sixteenth of 36 blocks would be 2.25; the limit of two ends the lead at 38 * block, so 37
    // is the last index.
    QTest::newRow("never more than two") << qint64(0) << qint64(36 * block) << range(0, 37);
    // Sixteen blocks played since the seek give one block of lead, to 21 * block + 100, which
    // touches block 21. Blocks 0 to 3 are never asked for.
    QTest::newRow("played from a seek") << qint64(4 * block + 100) << qint64(20 * block + 100) << range(4, 21);
}

void TestPrefetch::readsAheadAsFarAsPlayed()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QList<int>, held);
    Chain chain;
    const QUuid id = chain.add(m_files.url("forty.mov"));
    QVERIFY(chain.play(id, from, to));
    QTRY_VERIFY(chain.prefetch->isIdle(id));
    QCOMPARE(chain.held(id), held);
    // Each block once, the reader's and the read-ahead's alike.
    QCOMPARE(m_files.getCount(), held.size());
    QCOMPARE(chain.prefetch->prefetchedFiles(), QList<QUuid> {id});
}

void TestPrefetch::aSeekStartsSmallAgain()
{
    Chain chain;
    const QUuid id = chain.add(m_files.url("forty.mov"));
    QVERIFY(chain.play(id, 0, 32 * block));
    QTRY_VERIFY(chain.prefetch->isIdle(id));
    QCOMPARE(chain.held(id), range(0, 33));
    // A hundred bytes after the seek allow a lead of only six, so block 38 stays out. Had the 32
    // blocks played earlier still counted, blocks 38 and 39 would be here too.
    QVERIFY(chain.play(id, 37 * block, 37 * block + 100));
    QTRY_VERIFY(chain.prefetch->isIdle(id));
    QCOMPARE(chain.held(id), range(0, 33) << 37);
    // Playing on from there grows it afresh.
    QVERIFY(chain.play(id, 37 * block + 100, 39 * block));
    QTRY_VERIFY(chain.prefetch->isIdle(id));
    // Two blocks played since the seek allow an eighth of a block, enough to bring in block 39.
    QCOMPARE(chain.held(id), range(0, 33) << 37 << 38 << 39);
}

void TestPrefetch::stopsAtTheEndOfTheFile()
{
    Chain chain;
    const QUuid id = chain.add(m_files.url("twenty.mov"));
    MessageCapture capture;
    QVERIFY(chain.play(id, 0, 20 * block - 1000));
    QTRY_VERIFY(chain.prefetch->isIdle(id));
    QCOMPARE(chain.held(id), range(0, 19));
    // By the end a sixteenth of the played length is more than a block, which would lie past the
    // file; 20 requests for 20 blocks show that none was made there.
    QCOMPARE(m_files.getCount(), 20);
    QCOMPARE(capture.warnings(category), QStringList());
}

void TestPrefetch::anotherFileReapsAnIdleThread()
{
    Chain chain;
    const QUuid first = chain.add(m_files.url("twenty.mov"));
    const QUuid second = chain.add(m_files.url("other.mov"));
    QVERIFY(!chain.cache.getSection(FileSection(first, 0, 100)).isEmpty());
    // The first file's thread has to be idle before the second file is read, since it is an idle
    // thread that the read is to reap.
    QTRY_VERIFY(chain.prefetch->isIdle(first));
    QVERIFY(!chain.cache.getSection(FileSection(second, 0, 100)).isEmpty());
    // Checked without waiting: the first file must be gone from the list by the time the read of
    // the second returns.
    QCOMPARE(chain.prefetch->prefetchedFiles(), QList<QUuid> {second});
    QTRY_VERIFY(chain.prefetch->isIdle(second));
    QCOMPARE(chain.held(second), QList<int> {0});
}

void TestPrefetch::shutDownWithAStalledServer()
{
    // Declared outside the inner scope so that it still records while the chain is being
    // destroyed.
    MessageCapture capture;
    {
        // Destroying the chain waits for the stalled request to time out, so two seconds instead
        // of ten keep the test short.
        Chain chain(2000);
        const QUuid id = chain.add(m_files.url("twenty.mov"));
        Faults faults;
        faults.stallFrom = block;
        m_files.setFaults(faults);
        // Block 0 read whole reads ahead into block 1.
        QCOMPARE(chain.cache.getSection(FileSection(id, 0, block)), TestHttp::generatedBytes(0, block));
        // The read-ahead now waits for block 1, which never comes: the cache goes all the same,
        // once that request has timed out.
        QTRY_VERIFY(m_files.getCount() == 2);
    }
    const QStringList warnings = capture.warnings(category);
    QVERIFY2(std::any_of(warnings.begin(), warnings.end(),
                 [](const QString &warning) {
                     return warning.startsWith(QLatin1String("Cache::HttpLayer - http request aborted"))
                         && warning.endsWith(QLatin1String(", 1)"));
                 }),
        qPrintable(warnings.join('\n')));
}

void TestPrefetch::openModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("opens");
    QTest::newRow("read-only") << int(QIODevice::ReadOnly) << true;
    QTest::newRow("read-only, unbuffered") << int(QIODevice::ReadOnly | QIODevice::Unbuffered) << false;
    QTest::newRow("read-only, text") << int(QIODevice::ReadOnly | QIODevice::Text) << false;
    QTest::newRow("write-only") << int(QIODevice::WriteOnly) << false;
    QTest::newRow("read-write") << int(QIODevice::ReadWrite) << false;
}

void TestPrefetch::openModes()
{
    QFETCH(int, mode);
    QFETCH(bool, opens);
    Chain chain;
    const QString url = m_files.url("other.mov");
    Device device(&chain.cache, QUuid::createUuidV5(QUuid(), url), url);
    MessageCapture capture;
    // Only plain ReadOnly is accepted; a refused mode must leave the device closed and log exactly
    // one warning.
    QCOMPARE(device.open(QIODevice::OpenMode(mode)), opens);
    QCOMPARE(device.isOpen(), opens);
    QCOMPARE(capture.warnings(category),
        opens ? QStringList() : QStringList {QStringLiteral("Cache::IODevice: can only open readonly")});
}

void TestPrefetch::deviceReadsTheFile()
{
    Chain chain;
    const QString url = m_files.url("twenty.mov");
    const qint64 size = 20 * block - 1000;
    IODevice device(&chain.cache, QUuid::createUuidV5(QUuid(), url), url);
    QCOMPARE(device.size(), size);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QVERIFY(!device.isSequential());
    QCOMPARE(device.readAll(), TestHttp::generatedBytes(0, size));
    QVERIFY(device.atEnd());
    char byte = 0;
    QCOMPARE(device.read(&byte, 1), 0LL);
    // Random access: a seek, a read across a block boundary, and one from before it.
    QVERIFY(device.seek(3 * block - 10));
    QCOMPARE(device.read(20), TestHttp::generatedBytes(3 * block - 10, 20));
    QVERIFY(device.seek(100));
    QCOMPARE(device.read(50), TestHttp::generatedBytes(100, 50));
    // Fifty bytes are asked for with five left, so the read comes back short rather than failing.
    QVERIFY(device.seek(size - 5));
    QCOMPARE(device.read(50), TestHttp::generatedBytes(size - 5, 5));
}

void TestPrefetch::deviceOfAFileWithoutSize()
{
    Chain chain;
    const QString url = m_files.url("missing.mov");
    // The server was never given this name, so no size can be had: size() reports -1 and open()
    // refuses, leaving the reason in errorString().
    IODevice device(&chain.cache, QUuid::createUuidV5(QUuid(), url), url);
    MessageCapture capture;
    QCOMPARE(device.size(), -1LL);
    QVERIFY(!device.open(QIODevice::ReadOnly));
    QCOMPARE(device.errorString(), QStringLiteral("the size of %1 cannot be learned from its server").arg(url));
}

void TestPrefetch::failedReadIsAnError()
{
    Chain chain;
    const QString url = m_files.url("twenty.mov");
    Device device(&chain.cache, QUuid::createUuidV5(QUuid(), url), url);
    // Opening needs the file's size from the server, so it has to happen before the faults are
    // set.
    QVERIFY(device.open(QIODevice::ReadOnly));
    QVERIFY(device.seek(5 * block));
    Faults faults;
    faults.serverError = 503;
    m_files.setFaults(faults);
    MessageCapture capture;
    char buffer[100];
    // Inside the file a block that cannot be had is an error, not the end of the file.
    QCOMPARE(device.read(buffer, sizeof buffer), -1LL);
    QCOMPARE(device.readData(buffer, sizeof buffer), -1LL);
    QVERIFY(device.errorString().startsWith(QStringLiteral("bytes %1 to ").arg(5 * block)));
    QVERIFY(!device.atEnd());
    // Only the end of the file reads as 0.
    QVERIFY(device.seek(20 * block - 1000));
    // The server is still failing here, so the 0 comes from the position alone and needs no block.
    QCOMPARE(device.readData(buffer, sizeof buffer), 0LL);
    // Once the server answers again, so does the device.
    m_files.setFaults(Faults());
    QVERIFY(device.seek(5 * block));
    QCOMPARE(device.read(100), TestHttp::generatedBytes(5 * block, 100));
}

void TestPrefetch::deviceRegistersItsLocation()
{
    Chain chain;
    const QString url = m_files.url("other.mov");
    const QUuid id = QUuid::createUuidV5(QUuid(), url);
    {
        IODevice first(&chain.cache, id, url);
        QCOMPARE(chain.http->urlForFile(id), QUrl(url));
        {
            IODevice second(&chain.cache, id, url);
        }
        // Two devices share the id, and the end of one must not take the location from the other.
        QCOMPARE(chain.http->urlForFile(id), QUrl(url));
        QCOMPARE(chain.cache.fileSize(id), qint64(4 * block));
    }
    // With the last device gone the location is dropped, and the size that was known a moment ago
    // is no longer reported.
    QVERIFY(!chain.http->urlForFile(id).isValid());
    QCOMPARE(chain.cache.fileSize(id), -1LL);
}

QTEST_GUILESS_MAIN(TestPrefetch)
#include "tst_prefetch.moc"
