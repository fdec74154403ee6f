/*
 * Checks the proxy file caches against a test HTTP server: which layers they are built of, which
 * folder they accept on disk, which cache a URL goes to, and when blocks are kept or fetched
 * again. Making a ProxyFileCache also puts a URL opener in place, so the tests open devices
 * through Media::Container and judge by the server's request counts what came from a cache.
 * Settings are set before the caches are made. The server and the temporary home last for the
 * whole run, while init() and cleanup() keep one row's cache folder, faults, counts and settings
 * from reaching the next.
 */
#include "media/readers/Container.h"
#include "media/readers/Reader.h"
#include "media/readers/UncompressedAudioStream.h"
#include "media/readers/UrlOpener.h"
#include "media/registration/MediaReading.h"
#include "playback/cache/FileLayer.h"
#include "playback/cache/HttpLayer.h"
#include "playback/cache/IODevice.h"
#include "playback/cache/MemLayer.h"
#include "playback/cache/PrefetchLayer.h"
#include "playback/cache/ProxyCacheSettings.h"
#include "playback/cache/ProxyFileCache.h"
#include "playback/cache/ProxyFileIndexFileCache.h"
#include "playback/cache/ProxyFilePrimaryCache.h"
#include "util/settings/Settings.h"

#include "MediaClips.h"
#include "MessageCapture.h"
#include "TestFileServer.h"
#include "TestHelpers.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using Faults = TestHttp::FileServer::Faults;

// Lets a FileType travel in a QVariant, which addColumn and QFETCH need; the macro has to stand
// outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(Util::FileType)

namespace {

// The logging category by which the tests pick out the caches' own warnings, so that messages of
// other parts do not disturb the comparisons.
const QString category = QStringLiteral("zuredi.playback.cache");

// Goes to the memory store and not to the configuration file, so a value lasts until cleanup()
// overwrites it.
void setSetting(const Settings::Key &key, const QVariant &value)
{
    Settings::instance()->setValue(key, value, Settings::MemoryStore);
}

// The kinds of a chain's layers, bottom first.
QStringList kindsOf(const Cache::Cache &cache)
{
    QStringList kinds;
    for (Cache::Layer *layer : cache.layers()) {
        // A layer of none of these four kinds adds nothing to the list, so an unknown layer in a
        // chain would go unnoticed here.
        if (dynamic_cast<Cache::HttpLayer *>(layer))
            kinds << "http";
        else if (dynamic_cast<Cache::FileLayer *>(layer))
            kinds << "file";
        else if (dynamic_cast<Cache::MemLayer *>(layer))
            kinds << "mem";
        else if (dynamic_cast<Cache::PrefetchLayer *>(layer))
            kinds << "prefetch";
    }
    return kinds;
}

// A cache home of each test and row.
QString cacheHome()
{
    // Tags hold spaces and colons, which are replaced to give a plain folder name: the row
    // "nothing: made private" of cacheFolder gives "cacheFolder-nothing__made_private". Two rows
    // of one test whose tags differ only in such characters would share a folder. A test without
    // rows has an empty tag and ends in the dash.
    return QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
        + QString::fromUtf8(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]"), "_");
}

// Gives the permission bits alone, without the file type, or -1 if the path cannot be examined,
// which equals no mode. stat() follows links, so for a link the answer is that of its target.
int modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

// A device of the installed opener, opened as the readers open theirs.
std::unique_ptr<QIODevice> openUrl(const QString &url)
{
    // The caller owns the device. The result is null when the opener refuses the URL, as
    // openerOutlivesTheCaches() expects.
    return std::unique_ptr<QIODevice>(Media::Container::createAndOpenIODeviceForUrl(QUrl(url)));
}

// The MD5 of each 1/25 s of the clip's audio, read as a player reads it.
QStringList audioChecksums(const Media::ClipFiles &files)
{
    std::unique_ptr<Media::Reader> reader(Media::Reader::create(files));
    // A failure gives one entry and not an empty list, so that a comparison with a real list of
    // checksums fails visibly.
    if (!reader->initialize() || !reader->outAudioStream())
        return {QStringLiteral("no reader")};
    Media::UncompressedAudioStream *audio = reader->outAudioStream();
    QStringList sums;
    // At 48000 Hz this is 1920 samples, so a clip of two seconds, 96000 samples, gives 50
    // checksums.
    const int perFrame = audio->spec().frequency() / 25;
    // An unknown length counts as none and leaves the list empty.
    const long long total = audio->sampleSetCount().valueOr(0);
    for (long long at = 0; at < total; at += perFrame) {
        // The last piece is cut to what is left, so that no samples past the end are asked for.
        // The template argument is spelled out because the two operands differ in type.
        const Media::InterleavedAudio chunk = audio->getAudio(int(qMin<long long>(perFrame, total - at)));
        const Mem::Section data = chunk.data();
        sums << QString::fromLatin1(
            QCryptographicHash::hash(QByteArray(data.constCharPtr(), data.size()), QCryptographicHash::Md5).toHex());
    }
    return sums;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls init() and cleanup()
// around each data row. A slot ending in _data fills the table for the slot of the same name
// without the ending.
class TestProxyFileCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void chains_data();
    void chains();
    void cacheFolder_data();
    void cacheFolder();
    void fileIds_data();
    void fileIds();
    void routing_data();
    void routing();
    void indexFilesAreFetchedAnew();
    void primaryKeepsBlocksAcrossOpenings();
    void changedFiles_data();
    void changedFiles();
    void restartServesFromDisk();
    void openerOutlivesTheCaches();
    void mediaReadOverHttp_data();
    void mediaReadOverHttp();

private:
    QString cacheFolderPath() const;

    // Holds the configuration, the cache folders of the rows and the target of the link test; it
    // is removed with the test object.
    QTemporaryDir m_home;
    // One server for all tests: files added by one test stay on it for the next, which is why the
    // tests use names of their own.
    TestHttp::FileServer m_files;
};

// The environment, the configuration file and the application's names have to stand before the
// first cache is made, because the folder in cacheFolderPath() is built from them.
void TestProxyFileCache::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
    Settings::setConfFile(m_home.filePath("client.conf"));
    QCoreApplication::setOrganizationName("Velmorant");
    QCoreApplication::setApplicationName("Zuredi");
    QVERIFY2(m_files.start(), qPrintable(m_files.errorString()));
    Media::registerMediaReading();
}

void TestProxyFileCache::init()
{
    // Every test starts with an empty cache folder of its own.
    qputenv("XDG_CACHE_HOME", m_home.filePath(cacheHome()).toUtf8());
    // A slow or validator-less server from the row before would otherwise change what this row
    // measures.
    m_files.setFaults(Faults());
    m_files.resetCounts();
}

void TestProxyFileCache::cleanup()
{
    // Overwrites the settings with invalid values, so that they no longer override the defaults. A
    // setting changed by a new test has to join this list, or it would leak into the tests that
    // follow.
    for (const Settings::Key &key :
        {ProxyCacheSettings::blockSizeKey(), ProxyCacheSettings::fileBlocksKey(), ProxyCacheSettings::memBlocksKey(),
            ProxyCacheSettings::prefetchBlocksKey(), ProxyCacheSettings::fileCacheEnabledKey(),
            ProxyCacheSettings::clearOnReloadKey(), ProxyCacheSettings::clearOnReloadIfChangedKey()})
        setSetting(key, QVariant());
    // The opener put in place by a ProxyFileCache stays after the caches are gone and then refuses
    // HTTP URLs, so a plain one takes its place.
    Media::Reader::setUrlOpener(new Media::UrlOpener);
}

// The path follows from the running test and row, so it is right only within a test. It has to
// agree with the cache home set in init() and the names set in initTestCase().
QString TestProxyFileCache::cacheFolderPath() const
{
    return m_home.filePath(cacheHome() + QStringLiteral("/Velmorant/Zuredi/proxy-cache"));
}

void TestProxyFileCache::chains_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("primary");
    // In bytes, whereas the setting counts KiB: 512 gives 524288.
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QStringList>("debugs"); // of the ones below, those logged
    QTest::addColumn<QStringList>("warnings");
    const QStringList full {"http", "file", "mem", "prefetch"};
    const QStringList noFiles {"http", "mem", "prefetch"};
    QTest::newRow("defaults") << QString() << QVariant() << full << 1048576 << QStringList() << QStringList();
    // A limit of zero file blocks takes the file layer out of the chain altogether, with the same
    // message as switching the file cache off.
    QTest::newRow("no file blocks") << "file-blocks" << QVariant(0) << noFiles << 1048576
                                    << QStringList {"ProxyFilePrimaryCache: file cache disabled"} << QStringList();
    QTest::newRow("file cache off") << "file-cache-enabled" << QVariant(false) << noFiles << 1048576
                                    << QStringList {"ProxyFilePrimaryCache: file cache disabled"} << QStringList();
    QTest::newRow("512 KiB blocks") << "block-size-k" << QVariant(512) << full << 524288 << QStringList()
                                    << QStringList();
    // A value out of range is replaced by the default of 1024 KiB and not by the nearest limit.
    // The warning is expected twice because the test makes two caches, the primary and the index
    // one.
    QTest::newRow("blocks of 0 KiB") << "block-size-k" << QVariant(0) << full << 1048576 << QStringList()
                                     << repeated(2,
                                            "ProxyCacheSettings: \"proxy-file-cache/block-size-k\" of 0 is out of "
                                            "range (1 to 1048576 ); taking 1024");
    // Unlike the file layer, the memory layer does not vanish at zero: it stays in the chain with
    // a single block.
    QTest::newRow("no memory blocks") << "mem-blocks" << QVariant(0) << full << 1048576 << QStringList()
                                      << repeated(2, "Cache: a layer limit of 0 blocks is taken as 1");
}

void TestProxyFileCache::chains()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QStringList, primary);
    QFETCH(int, blockSize);
    QFETCH(QStringList, debugs);
    QFETCH(QStringList, warnings);
    // An empty key stands for the defaults. The setting has to be in place before the caches are
    // made.
    if (!key.isEmpty())
        setSetting(ProxyCacheSettings::key(key.toUtf8().constData()), value);
    // Made before the caches, because the messages compared below are logged while they are
    // constructed.
    MessageCapture capture;
    ProxyFileCache caches;
    QCOMPARE(kindsOf(*caches.primaryCache()), primary);
    // The index cache has no file layer, whatever the row sets for the primary one.
    QCOMPARE(kindsOf(*caches.indexCache()), (QStringList {"http", "mem", "prefetch"}));
    // The two caches are of different classes, so both are cast to their common base to fit into
    // one list.
    for (const Cache::Cache *cache :
        {static_cast<Cache::Cache *>(caches.primaryCache()), static_cast<Cache::Cache *>(caches.indexCache())}) {
        for (Cache::Layer *layer : cache->layers())
            QCOMPARE(layer->blockSize(), blockSize);
        QCOMPARE(cache->findLayer<Cache::HttpLayer>()->timeout(), 15000);
        QCOMPARE(cache->findLayer<Cache::PrefetchLayer>()->prefetchBlocks(), 2);
    }
    // Absent in the rows that switch file caching off; there the comparison of the kinds above has
    // already made sure of that.
    if (Cache::FileLayer *files = caches.primaryCache()->findLayer<Cache::FileLayer>()) {
        QCOMPARE(files->maxBlocks(), 2000);
        QCOMPARE(files->dir().absolutePath(), cacheFolderPath());
    }
    const int memBlocks = caches.primaryCache()->findLayer<Cache::MemLayer>()->maxBlocks();
    QCOMPARE(memBlocks, key == "mem-blocks" ? 1 : 50);
    // Presence is compared with presence, so the row fails both when an expected message is
    // missing and when one comes unasked.
    for (const QString &debug : {QStringLiteral("ProxyFilePrimaryCache: file cache disabled")})
        QCOMPARE(capture.debugs().contains(debug), debugs.contains(debug));
    // The whole list has to match, so a surplus or repeated warning fails the row too.
    QCOMPARE(capture.warnings(category), warnings);
}

void TestProxyFileCache::cacheFolder_data()
{
    QTest::addColumn<QString>("before"); // what stands at the folder's place before the start
    QTest::addColumn<bool>("fileLayer");
    QTest::addColumn<QString>("warning");
    QTest::newRow("nothing: made private") << "nothing" << true << QString();
    QTest::newRow("an open folder: tightened") << "open folder" << true << QString();
    // The test puts the folder's path in place of %1.
    QTest::newRow("someone else's folder")
        << "other owner" << false << "ProxyFilePrimaryCache: cannot access path %1 - it belongs to another user";
    QTest::newRow("a file in its place") << "file" << false << "ProxyFilePrimaryCache: could not create path %1";
    QTest::newRow("a link in its place") << "link" << false
                                         << "ProxyFilePrimaryCache: cannot access path %1 - it is a symbolic link";
}

void TestProxyFileCache::cacheFolder()
{
    QFETCH(QString, before);
    QFETCH(bool, fileLayer);
    QFETCH(QString, warning);
    // Only root may hand a folder to another user, so this row is skipped and not failed in an
    // ordinary run.
    if (before == "other owner" && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    const QString folder = cacheFolderPath();
    // Makes only the parent folders, so that the row alone decides what stands at the last part of
    // the path.
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    if (before == "open folder" || before == "other owner") {
        QVERIFY(QDir().mkpath(folder));
        // Set explicitly because the mode given by mkpath depends on the umask of the process.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }
    if (before == "other owner")
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    if (before == "file")
        QVERIFY(writeFile(folder, "x"));
    // The link leads to a folder that exists and could be written to, so a refusal can only come
    // from its being a link.
    if (before == "link") {
        QVERIFY(QDir().mkpath(m_home.filePath("elsewhere")));
        QVERIFY(QFile::link(m_home.filePath("elsewhere"), folder));
    }

    MessageCapture capture;
    ProxyFilePrimaryCache cache;
    QCOMPARE(cache.findLayer<Cache::FileLayer>() != nullptr, fileLayer);
    const QStringList warnings = capture.warnings(category);
    // Without a warning the folder must be private to its owner, whether it was made just now or
    // was there with 0755 before.
    if (warning.isEmpty()) {
        QCOMPARE(warnings, QStringList());
        QCOMPARE(modeOf(folder), 0700);
    } else {
        QCOMPARE(warnings.size(), 1);
        // Only the beginning is compared, which leaves the message free to add details after the
        // reason.
        QVERIFY2(warnings.first().startsWith(warning.arg(folder)), qPrintable(warnings.first()));
    }
    // A refused folder costs the file layer alone; the chain still caches in memory.
    QCOMPARE(kindsOf(cache).contains("mem"), true);
}

void TestProxyFileCache::fileIds_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("id");
    // Made by Python's uuid.uuid5 with the same namespace and path.
    const QString id = "{7d49c63b-ee81-5f22-89d6-e3043bd33177}";
    // The id is made from the decoded path alone. Host, port and query do not count, so
    // "b%20c.mov" and "b c.mov" on any host give the same id.
    QTest::newRow("the path") << "http://files:12010/proxy/a/b%20c.mov" << id;
    QTest::newRow("another host and port") << "http://other.example/proxy/a/b%20c.mov" << id;
    QTest::newRow("with a query") << "http://files:12010/proxy/a/b%20c.mov?index=true" << id;
    QTest::newRow("written unencoded") << "http://files:12010/proxy/a/b c.mov" << id;
    // Computed here from the decoded path, "b d.mov" with a real space, to show that the path does
    // count.
    QTest::newRow("another path") << "http://files:12010/proxy/a/b%20d.mov"
                                  << "{"
            + QUuid::createUuidV5(QUuid("bbb3e1d0-f2b8-4f82-85d9-03e619f3cb1a"), QByteArray("/proxy/a/b d.mov"))
                  .toString(QUuid::WithoutBraces)
            + "}";
}

void TestProxyFileCache::fileIds()
{
    QFETCH(QString, url);
    QFETCH(QString, id);
    QCOMPARE(proxyFileId(url).toString(), id);
    ProxyFileCache caches;
    // Both caches use the same ids, so a proxy file and its ?index=true variant share one id. They
    // stay apart only because each goes to a cache of its own.
    QCOMPARE(caches.primaryCache()->urlToFileId(url).toString(), id);
    QCOMPARE(caches.indexCache()->urlToFileId(url).toString(), id);
}

void TestProxyFileCache::routing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("goesTo"); // "primary", "index", "file" or "none"
    QTest::addColumn<QString>("warning");
    // Nothing has to listen at this address, since routing() creates the device without opening
    // it.
    QTest::newRow("a proxy file") << "http://127.0.0.1:1/proxy/a.mov"
                                  << "primary" << QString();
    QTest::newRow("an index file") << "http://127.0.0.1:1/proxy/a.mov?index=true"
                                   << "index" << QString();
    // The value is compared with its case, so "TRUE" is no index request.
    QTest::newRow("index in upper case") << "http://127.0.0.1:1/proxy/a.mov?index=TRUE"
                                         << "primary" << QString();
    QTest::newRow("index among others") << "http://127.0.0.1:1/proxy/a.mov?x=1&index=true"
                                        << "index" << QString();
    QTest::newRow("a local file") << QUrl::fromLocalFile("/tmp/a.mov").toString() << "file" << QString();
    QTest::newRow("another scheme") << "ftp://127.0.0.1/proxy/a.mov"
                                    << "none"
                                    << "UrlOpener: unhandled url scheme QUrl(\"ftp://127.0.0.1/proxy/a.mov\")";
}

void TestProxyFileCache::routing()
{
    QFETCH(QString, url);
    QFETCH(QString, goesTo);
    QFETCH(QString, warning);
    // Made before the capture, so that messages from the construction are not counted as messages
    // of the routing.
    ProxyFileCache caches;
    MessageCapture capture;
    std::unique_ptr<QIODevice> device(Media::Container::createIODeviceForUrl(QUrl(url)));
    // No category is given here, so a warning from anywhere fails a row that expects none.
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
    QCOMPARE(device == nullptr, goesTo == "none");
    if (!device)
        return;
    QVERIFY(!device->isOpen());
    if (goesTo == "file") {
        QVERIFY(qobject_cast<QFile *>(device.get()));
        return;
    }
    auto *cached = qobject_cast<Cache::IODevice *>(device.get());
    QVERIFY(cached);
    QCOMPARE(cached->fileId(), proxyFileId(url));
    // The id is the same for both caches and cannot tell them apart. What does is which HTTP layer
    // has learnt the URL for it: exactly one may know it.
    const bool inPrimary = caches.primaryCache()->findLayer<Cache::HttpLayer>()->urlForFile(cached->fileId()).isValid();
    const bool inIndex = caches.indexCache()->findLayer<Cache::HttpLayer>()->urlForFile(cached->fileId()).isValid();
    QCOMPARE(inPrimary, goesTo == "primary");
    QCOMPARE(inIndex, goesTo == "index");
}

void TestProxyFileCache::indexFilesAreFetchedAnew()
{
    setSetting(ProxyCacheSettings::blockSizeKey(), 16);
    // 40 KiB in blocks of 16 KiB make three blocks, 16 + 16 + 8, and so three GET requests for a
    // full read.
    m_files.addGenerated("index.esx", 40 * 1024);
    ProxyFileCache caches;
    const QString url = m_files.url("index.esx") + "?index=true";
    for (int opening = 1; opening <= 2; ++opening) {
        std::unique_ptr<QIODevice> device = openUrl(url);
        QVERIFY(device);
        QCOMPARE(device->readAll(), TestHttp::generatedBytes(0, 40 * 1024));
        // The count runs on over both openings: 3 after the first, 6 after the second, as nothing
        // of the first is used again.
        QCOMPARE(m_files.getCount(), 3 * opening);
    }
    // The index file must not have passed through the primary cache either.
    QVERIFY(caches.primaryCache()->findLayer<Cache::MemLayer>()->heldBlocks().isEmpty());
}

void TestProxyFileCache::primaryKeepsBlocksAcrossOpenings()
{
    setSetting(ProxyCacheSettings::blockSizeKey(), 16);
    m_files.addGenerated("kept.mov", 40 * 1024);
    ProxyFileCache caches;
    for (int opening = 1; opening <= 2; ++opening) {
        std::unique_ptr<QIODevice> device = openUrl(m_files.url("kept.mov"));
        QVERIFY(device);
        QCOMPARE(device->readAll(), TestHttp::generatedBytes(0, 40 * 1024));
        // The count stays at 3 in the second pass: the first device is gone by then, but its
        // blocks stay in the cache and not with the device.
        QCOMPARE(m_files.getCount(), 3);
    }
}

void TestProxyFileCache::changedFiles_data()
{
    QTest::addColumn<QString>("key"); // a clearing setting, set to the value below
    QTest::addColumn<bool>("value");
    QTest::addColumn<int>("newSize"); // of the file on the server at the second opening
    QTest::addColumn<bool>("validators"); // whether the server tells the file's versions
    QTest::addColumn<bool>("fresh"); // whether the second opening reads the new bytes
    QTest::newRow("grown: dropped") << QString() << false << 48 * 1024 << true << true;
    // The size gives no hint here, so only the validators can show that the file is another one.
    QTest::newRow("same size: another version") << QString() << false << 40 * 1024 << true << true;
    QTest::newRow("grown, the check off: another version")
        << "clear-cache-on-reload-if-changed" << false << 48 * 1024 << true << true;
    QTest::newRow("cleared at every opening") << "clear-cache-on-reload" << true << 40 * 1024 << true << true;
    QTest::newRow("no validators, grown: dropped") << QString() << false << 48 * 1024 << false << true;
    // With neither a new size nor validators the change cannot be seen, and the old bytes are
    // expected.
    QTest::newRow("no validators, same size: kept") << QString() << false << 40 * 1024 << false << false;
    QTest::newRow("no validators, grown, the check off: only the short block goes")
        << "clear-cache-on-reload-if-changed" << false << 48 * 1024 << false << false;
}

void TestProxyFileCache::changedFiles()
{
    QFETCH(QString, key);
    QFETCH(bool, value);
    QFETCH(int, newSize);
    QFETCH(bool, validators);
    QFETCH(bool, fresh);
    TestHttp::FileServer::Faults faults;
    // ETag and Last-Modified are withheld together, since either one alone would still tell the
    // versions apart.
    faults.noETag = !validators;
    faults.noLastModified = !validators;
    m_files.setFaults(faults);
    setSetting(ProxyCacheSettings::blockSizeKey(), 16);
    if (!key.isEmpty())
        setSetting(ProxyCacheSettings::key(key.toUtf8().constData()), value);
    // One letter for each version, so that any byte read shows which version it came from.
    const QByteArray before = QByteArray(40 * 1024, 'o');
    const QByteArray after = QByteArray(newSize, 'n');
    m_files.addFile("changing.mov", before);
    ProxyFileCache caches;
    {
        // The block closes the first device before the file on the server is replaced, so that the
        // second read is a new opening.
        std::unique_ptr<QIODevice> device = openUrl(m_files.url("changing.mov"));
        QCOMPARE(device->readAll(), before);
    }
    m_files.addFile("changing.mov", after);
    std::unique_ptr<QIODevice> device = openUrl(m_files.url("changing.mov"));
    const QByteArray read = device->readAll();
    // The size is the server's present one in all rows, even where old blocks are served.
    QCOMPARE(read.size(), newSize);
    if (fresh) {
        QCOMPARE(read, after);
    } else {
        // The blocks kept from before are served; the short last block is too while it fits the
        // file, and is fetched anew once it does not.
        const int kept = newSize == before.size() ? before.size() : 32 * 1024;
        // For a file grown from 40 to 48 KiB the two full blocks of old bytes stay, 32 KiB, and
        // the last 16 KiB are new. For an unchanged size nothing is left to add and the old file
        // comes back whole.
        QCOMPARE(read, before.left(kept) + after.mid(kept));
    }
}

void TestProxyFileCache::restartServesFromDisk()
{
    setSetting(ProxyCacheSettings::blockSizeKey(), 16);
    // 100 KiB are six full blocks of 16 KiB and one of 4 KiB, hence the seven requests and the
    // seven files below.
    m_files.addGenerated("played.mov", 100 * 1024);
    {
        ProxyFileCache caches;
        std::unique_ptr<QIODevice> device = openUrl(m_files.url("played.mov"));
        QCOMPARE(device->readAll(), TestHttp::generatedBytes(0, 100 * 1024));
        QCOMPARE(m_files.getCount(), 7);
    }
    // Each block lies in a file of its own, and the files remain after the caches are destroyed.
    QCOMPARE(QDir(cacheFolderPath()).entryList(QDir::Files).size(), 7);
    m_files.resetCounts();
    // A new set of caches starts with empty memory, so blocks read without a GET can only come
    // from the folder.
    ProxyFileCache caches;
    std::unique_ptr<QIODevice> device = openUrl(m_files.url("played.mov"));
    QCOMPARE(device->readAll(), TestHttp::generatedBytes(0, 100 * 1024));
    // Only the size is asked: it is not kept between runs.
    QCOMPARE(m_files.getCount(), 0);
    QCOMPARE(m_files.headCount(), 1);
}

void TestProxyFileCache::openerOutlivesTheCaches()
{
    m_files.addGenerated("late.mov", 100);
    {
        ProxyFileCache caches;
        // While the caches live the opening succeeds, which shows that the failure below is due to
        // their end and not to the URL.
        QVERIFY(openUrl(m_files.url("late.mov")));
    }
    MessageCapture capture;
    // The opener outlives the caches it hands URLs to, so it has to notice that they are gone: it
    // gives no device and one warning.
    QVERIFY(!openUrl(m_files.url("late.mov")));
    QCOMPARE(capture.warnings(category),
        QStringList {
            QStringLiteral("CacheUrlOpener: the proxy file caches are gone \"%1\"").arg(m_files.url("late.mov"))});
    QTemporaryDir folder;
    // Local files do not need the caches and still open through the same opener.
    QVERIFY(writeFile(folder.filePath("local.wav"), "local"));
    std::unique_ptr<QIODevice> local = openUrl(QUrl::fromLocalFile(folder.filePath("local.wav")).toString());
    QVERIFY(local);
    QCOMPARE(local->readAll(), QByteArray("local"));
}

void TestProxyFileCache::mediaReadOverHttp_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<bool>("slow");
    QTest::newRow("WAV") << "wav" << Util::FileType::wav() << false;
    QTest::newRow("WAV, slow server") << "wav" << Util::FileType::wav() << true;
    QTest::newRow("AIFF") << "aiff" << Util::FileType::aiff() << false;
}

void TestProxyFileCache::mediaReadOverHttp()
{
    QFETCH(QString, format);
    QFETCH(Util::FileType, type);
    QFETCH(bool, slow);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = "tone." + format;
    QVERIFY(!MediaClips::makeSound(folder.filePath(name), format, 2, 48000, 2.0).isEmpty());
    m_files.serveFolder(folder.path());
    // Blocks of 16 KiB, so that the clip spans many of them.
    setSetting(ProxyCacheSettings::blockSizeKey(), 16);
    // Read from the folder before the caches exist, as the reference for the same clip over HTTP.
    const QStringList local = audioChecksums(MediaClips::clipFiles(folder.filePath(name), type));
    // Also rules out that both reads fail alike, since a failed one gives a single entry.
    QCOMPARE(local.size(), 50);

    // Slowed only now, after the reference is made; the audio must come out the same, just later.
    if (slow) {
        Faults faults;
        faults.delayMs = 10;
        faults.bytesPerSecond = 2 * 1024 * 1024;
        m_files.setFaults(faults);
    }
    ProxyFileCache caches;
    Media::ClipFiles files;
    files.setPrimary(QUrl(m_files.url(name)));
    files.setContainerType(type);
    QCOMPARE(audioChecksums(files), local);
    // At least one request for each full block; the division drops the part block at the end, so
    // 400000 bytes ask for 24 or more.
    QVERIFY(m_files.getCount() >= QFileInfo(folder.filePath(name)).size() / (16 * 1024));
}

// Needs no display: the main function made here sets up a QCoreApplication only.
QTEST_GUILESS_MAIN(TestProxyFileCache)
#include "tst_proxyfilecache.moc"
