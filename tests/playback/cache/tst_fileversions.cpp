// Proxies replaced on the server: the cache keys blocks by the file's validator, so a device
// reads one version of a file or fails, and the disk cache never serves an old version as the
// current one.
#include "playback/cache/Cache.h"
#include "playback/cache/FileLayer.h"
#include "playback/cache/HttpLayer.h"
#include "playback/cache/IODevice.h"
#include "playback/cache/MemLayer.h"

#include "MessageCapture.h"
#include "TestFileServer.h"

#include <QtTest>

#include <memory>

using namespace Cache;
using Faults = TestHttp::FileServer::Faults;
using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

constexpr int blockSize = 16 * 1024;
constexpr int fileSize = 200000;
const QString name = QStringLiteral("replaced.mov");

// A chain as the primary proxy cache builds it, without read-ahead so that what is cached when
// the file is replaced is known: HTTP, block files in the folder, memory.
struct Chain
{
    explicit Chain(const QString &folder)
    {
        http = new HttpLayer(blockSize, 10000);
        files = new FileLayer(QDir(folder), blockSize, 100);
        mem = new MemLayer(blockSize, 50);
        cache.addLayer(http);
        cache.addLayer(files);
        cache.addLayer(mem);
    }

    ::Cache::Cache cache;
    HttpLayer *http = nullptr;
    FileLayer *files = nullptr;
    MemLayer *mem = nullptr;
};

// Reads the device to its end or its first failure, in the small reads media readers make.
QByteArray readToEnd(QIODevice *device, bool &failed)
{
    QByteArray bytes;
    failed = false;
    char chunk[5000];
    for (;;) {
        const qint64 got = device->read(chunk, sizeof chunk);
        if (got < 0) {
            failed = true;
            return bytes;
        }
        if (got == 0)
            return bytes;
        bytes.append(chunk, int(got));
    }
}

Faults validatorFaults(const QString &validators)
{
    Faults faults;
    faults.noETag = !validators.contains(QLatin1String("ETag"));
    faults.noLastModified = !validators.contains(QLatin1String("Last-Modified"));
    return faults;
}

} // namespace

class TestFileVersions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void validatorOfHeaders_data();
    void validatorOfHeaders();
    void rangesCarryIfRange_data();
    void rangesCarryIfRange();
    void replacedWhileRead_data();
    void replacedWhileRead();
    void laterRuns_data();
    void laterRuns();
    void grownAfterItsEnd_data();
    void grownAfterItsEnd();

private:
    TestHttp::FileServer m_files;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestFileVersions::init()
{
    if (m_files.port() == 0)
        QVERIFY2(m_files.start(), qPrintable(m_files.errorString()));
    m_files.setFaults(Faults());
    m_files.resetCounts();
    m_files.http().clearRequests();
    m_files.addFile(name, QByteArray(fileSize, 'o'));
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestFileVersions::validatorOfHeaders_data()
{
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QByteArray>("validator");
    const QByteArray date = "Thu, 01 Jan 2026 00:00:07 GMT";
    QTest::newRow("both: the entity tag")
        << Headers {{"Last-Modified", date}, {"ETag", "\"v7\""}} << QByteArray("\"v7\"");
    QTest::newRow("names in any case") << Headers {{"etag", " \"v7\" "}} << QByteArray("\"v7\"");
    QTest::newRow("only a date") << Headers {{"Last-Modified", date}} << date;
    QTest::newRow("a weak tag: the date") << Headers {{"ETag", "W/\"v7\""}, {"Last-Modified", date}} << date;
    QTest::newRow("only a weak tag") << Headers {{"ETag", "W/\"v7\""}} << QByteArray();
    QTest::newRow("none") << Headers {{"Content-Length", "10"}} << QByteArray();
}

void TestFileVersions::validatorOfHeaders()
{
    QFETCH(Headers, headers);
    QFETCH(QByteArray, validator);
    QCOMPARE(HttpLayer::validatorOf(headers), validator);
}

void TestFileVersions::rangesCarryIfRange_data()
{
    QTest::addColumn<QString>("validators"); // what the server sends
    QTest::newRow("ETag and Last-Modified") << "ETag Last-Modified";
    QTest::newRow("Last-Modified only") << "Last-Modified";
    QTest::newRow("none") << "";
}

void TestFileVersions::rangesCarryIfRange()
{
    QFETCH(QString, validators);
    m_files.setFaults(validatorFaults(validators));
    const QByteArray expected = validators.contains("ETag") ? m_files.etag(name) : m_files.lastModified(name);
    Chain chain(m_folder->path());
    const QUuid id = QUuid::createUuid();
    IODevice device(&chain.cache, id, m_files.url(name));
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(device.version(), versionOf(expected));
    QCOMPARE(device.readAll(), QByteArray(fileSize, 'o'));
    int gets = 0;
    for (const TestHttp::Request &request : m_files.http().requests()) {
        if (request.method != "GET")
            continue;
        ++gets;
        QVERIFY(request.hasHeader("Range"));
        QCOMPARE(request.header("If-Range"), expected);
    }
    QCOMPARE(gets, (fileSize + blockSize - 1) / blockSize);
    // The blocks are kept as that version's.
    for (const FileBlock &block : chain.files->heldBlocks())
        QCOMPARE(block.version, versionOf(expected));
}

void TestFileVersions::replacedWhileRead_data()
{
    QTest::addColumn<int>("newSize");
    QTest::addColumn<QString>("validators");
    QTest::addColumn<bool>("ignoreIfRange"); // the server sends ranges of the new file
    QTest::addColumn<bool>("otherReaderFirst"); // a reader of the new version opens meanwhile
    QTest::newRow("same size") << fileSize << "ETag Last-Modified" << false << false;
    QTest::newRow("larger") << fileSize + 30000 << "ETag Last-Modified" << false << false;
    QTest::newRow("smaller") << fileSize - 150000 << "ETag Last-Modified" << false << false;
    QTest::newRow("same size, told by Last-Modified") << fileSize << "Last-Modified" << false << false;
    QTest::newRow("same size, If-Range ignored") << fileSize << "ETag Last-Modified" << true << false;
    QTest::newRow("larger, If-Range ignored") << fileSize + 30000 << "ETag" << true << false;
    QTest::newRow("same size, another reader first") << fileSize << "ETag Last-Modified" << false << true;
    QTest::newRow("larger, another reader first") << fileSize + 30000 << "ETag Last-Modified" << false << true;
}

void TestFileVersions::replacedWhileRead()
{
    QFETCH(int, newSize);
    QFETCH(QString, validators);
    QFETCH(bool, ignoreIfRange);
    QFETCH(bool, otherReaderFirst);
    Faults faults = validatorFaults(validators);
    faults.ignoreIfRange = ignoreIfRange;
    m_files.setFaults(faults);
    const QByteArray before(fileSize, 'o');
    const QByteArray after(newSize, 'n');
    Chain chain(m_folder->path());
    const QUuid id = QUuid::createUuid();

    MessageCapture capture;
    auto reader = std::make_unique<IODevice>(&chain.cache, id, m_files.url(name));
    QVERIFY(reader->open(QIODevice::ReadOnly));
    QByteArray read = reader->read(49741);
    QCOMPARE(read, before.left(49741));
    m_files.addFile(name, after);
    if (otherReaderFirst) {
        IODevice other(&chain.cache, id, m_files.url(name));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), after);
    }
    bool failed = false;
    read += readToEnd(reader.get(), failed);
    // The bytes of the version it opened on, up to a clear failure.
    QVERIFY(failed);
    QCOMPARE(reader->size(), qint64(fileSize));
    QVERIFY2(
        reader->errorString().contains("changed on the server while it was read"), qPrintable(reader->errorString()));
    QVERIFY(read.size() < fileSize);
    QCOMPARE(read, before.left(read.size()));
    // It stays failed rather than read on in the new version.
    char byte = 0;
    QCOMPARE(reader->read(&byte, 1), qint64(-1));

    // A later reader, while the first is still open, reads the new version whole.
    IODevice later(&chain.cache, id, m_files.url(name));
    QVERIFY(later.open(QIODevice::ReadOnly));
    QCOMPARE(later.size(), qint64(newSize));
    QCOMPARE(later.readAll(), after);
    const FileVersion version = later.version();
    QVERIFY(version != reader->version());
    for (const FileBlock &block : chain.files->heldBlocks())
        QCOMPARE(block.version, version);
    for (const FileBlock &block : chain.mem->heldBlocks())
        QCOMPARE(block.version, version);
    reader.reset();
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files).size(), (newSize + blockSize - 1) / blockSize);
}

void TestFileVersions::laterRuns_data()
{
    QTest::addColumn<int>("newSize"); // 0: not replaced
    QTest::newRow("unchanged: from disk") << 0;
    QTest::newRow("replaced at the same size") << fileSize;
    QTest::newRow("replaced by a larger file") << fileSize + 5000;
}

void TestFileVersions::laterRuns()
{
    QFETCH(int, newSize);
    const int blocks = (fileSize + blockSize - 1) / blockSize;
    const QUuid id = QUuid::createUuid();
    {
        Chain chain(m_folder->path());
        IODevice device(&chain.cache, id, m_files.url(name));
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(device.readAll(), QByteArray(fileSize, 'o'));
    }
    QCOMPARE(m_files.getCount(), blocks);
    const QByteArray expected = newSize ? QByteArray(newSize, 'n') : QByteArray(fileSize, 'o');
    if (newSize)
        m_files.addFile(name, expected);
    m_files.resetCounts();

    // The next run finds the block files of the first.
    Chain chain(m_folder->path());
    QCOMPARE(chain.files->heldBlocks().size(), blocks);
    IODevice device(&chain.cache, id, m_files.url(name));
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(device.readAll(), expected);
    QCOMPARE(m_files.headCount(), 1);
    QCOMPARE(m_files.getCount(), newSize ? (newSize + blockSize - 1) / blockSize : 0);
    // Only the version read is left on disk.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files).size(), (expected.size() + blockSize - 1) / blockSize);
    for (const FileBlock &block : chain.files->heldBlocks())
        QCOMPARE(block.version, device.version());
}

void TestFileVersions::grownAfterItsEnd_data()
{
    QTest::addColumn<QByteArray>("after"); // the file on the server once the device is at its end
    QTest::addColumn<bool>("readOn");
    const QByteArray before(fileSize, 'o');
    QTest::newRow("appended to: read on") << before + QByteArray(30000, 'n') << true;
    QTest::newRow("longer, another start") << 'n' + before.mid(1) + QByteArray(30000, 'n') << false;
    QTest::newRow("longer, another end") << before.left(fileSize - 1) + QByteArray(30001, 'n') << false;
    QTest::newRow("as long, another end") << before.left(fileSize - 1) + 'n' << false;
}

void TestFileVersions::grownAfterItsEnd()
{
    QFETCH(QByteArray, after);
    QFETCH(bool, readOn);
    Chain chain(m_folder->path());
    const QUuid id = QUuid::createUuid();
    IODevice device(&chain.cache, id, m_files.url(name));
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(device.readAll(), QByteArray(fileSize, 'o'));
    m_files.addFile(name, after);
    // As a recording's player does: it reads the index again over a device of its own.
    IODevice again(&chain.cache, id, m_files.url(name));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), after);

    bool failed = false;
    const QByteArray more = readToEnd(&device, failed);
    if (readOn) {
        QVERIFY(!failed);
        QCOMPARE(device.size(), qint64(after.size()));
        QCOMPARE(more, after.mid(fileSize));
        QCOMPARE(device.version(), again.version());
    } else {
        // Longer: another file, not read on; as long: nothing to read at the end either way.
        QVERIFY(more.isEmpty());
        QCOMPARE(device.size(), qint64(fileSize));
        QCOMPARE(failed, after.size() > fileSize);
    }
}

QTEST_GUILESS_MAIN(TestFileVersions)
#include "tst_fileversions.moc"
