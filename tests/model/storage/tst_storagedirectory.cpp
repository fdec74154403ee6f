#include "AdminTestFixture.h"
#include "MessageCapture.h"
#include "OddAdminReply.h"

#include "model/storage/StorageDirectory.h"
#include "model/users/User.h"
#include "services/admin/JSONClient.h"
#include "util/profile/ElapsedClock.h"

#include <QtTest>

#include <atomic>
#include <memory>

namespace {

std::atomic<qint64> fakeNowMs {1000};

// Turns the milliseconds the tests count in into nanoseconds: the starting 1000 gives 1000000000.
qint64 fakeNow()
{
    return fakeNowMs.load() * 1000000;
}

// The uuid is new on every call, so two records built with the same id and name still differ.
QVariantMap space(int id, const QString &name)
{
    return {{"mediaspace_id", id}, {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"name", name},
        {"mount_type", "smb"}, {"credentials", QVariantMap {{"smb_share", name}}}};
}

QVariantMap server(const QString &name, const QString &address)
{
    return {{"name", name}, {"hostname", name}, {"address", address}};
}

// Keeps the order of its input, so comparing the result checks the sorting as well as the names.
QStringList namesOf(const QList<Util::MountPoint> &mountPoints)
{
    QStringList names;
    for (const Util::MountPoint &point : mountPoints)
        names.append(point.mediaSpaceName());
    return names;
}

} // namespace

// The storage-server directory's two five-second caches against the admin stand-in.
class TestStorageDirectory : public AdminTestFixture
{
    Q_OBJECT

public:
    // The clock goes in before a test builds its directory, so no cached list is stamped with real
    // time.
    TestStorageDirectory() { ElapsedClock::setNowFunction(&fakeNow); }
    ~TestStorageDirectory() override { ElapsedClock::setNowFunction(nullptr); }

protected:
    void seed() override;

private slots:
    void cachedForFiveSeconds_data();
    void cachedForFiveSeconds();
    void mountPointsByName();
    void askedAsTheCurrentUser();
    void failuresAreCachedEmpty_data();
    void failuresAreCachedEmpty();
    void instanceIsOne();

private:
    std::unique_ptr<ORL::Server> makeDirectory();
    int requestsTo(const QString &path) const;
};

void TestStorageDirectory::seed()
{
    // The directory asks with the login of this process-wide user, so it has to be set before the
    // first request.
    User::current().setUserName(QStringLiteral("ada"));
    User::current().setPassword(QStringLiteral("secret"));
    // Added out of alphabetical order, so mountPointsByName() can tell sorting from the order of
    // arrival.
    m_service.addMediaSpace(space(1, QStringLiteral("beta")));
    m_service.addMediaSpace(space(2, QStringLiteral("Alpha")));
    m_service.addMediaSpace(space(3, QStringLiteral("gamma")));
    m_service.setServers({server("store-1", "127.0.0.1"), server("store-2", "127.0.0.2")});
}

std::unique_ptr<ORL::Server> TestStorageDirectory::makeDirectory()
{
    auto directory = std::make_unique<ORL::Server>();
    const quint16 port = m_service.port();
    // Captures only the port, by value, so the maker does not refer back to the test object. The
    // login comes in with each call, from the directory.
    directory->setAdminClientMaker([port](const Credentials &credentials) {
        return std::make_unique<TestAdmin::StandInClient>(port, credentials.userName(), credentials.password());
    });
    return directory;
}

int TestStorageDirectory::requestsTo(const QString &path) const
{
    int count = 0;
    // In this const method m_service is const too, hence the cast to reach its server; the loop
    // only reads the recorded requests.
    for (const TestHttp::Request &request : const_cast<TestAdminService &>(m_service).server().requests())
        count += request.path == path ? 1 : 0;
    return count;
}

void TestStorageDirectory::cachedForFiveSeconds_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<qint64>("later");
    QTest::addColumn<int>("requests");
    for (const char *list : {"servers", "mount points"}) {
        QTest::addRow("%s at once", list) << list << qint64(0) << 1;
        // The limit is inclusive: at an age of 5000 ms the cached list is still used, at 5001 ms
        // it is asked for again.
        QTest::addRow("%s five seconds exactly", list) << list << qint64(5000) << 1;
        QTest::addRow("%s just past five seconds", list) << list << qint64(5001) << 2;
    }
}

void TestStorageDirectory::cachedForFiveSeconds()
{
    QFETCH(QString, list);
    QFETCH(qint64, later);
    QFETCH(int, requests);
    const auto directory = makeDirectory();
    const bool servers = list == QLatin1String("servers");
    const QString path = servers ? QStringLiteral("/mountpoints/servers") : QStringLiteral("/mountpoints/all");
    const auto ask = [&] { return servers ? directory->allServers().size() : directory->allMountpoints().size(); };
    // Two servers and three mount points are seeded, so the first answer is 3 - 1 = 2 or 3 - 0 =
    // 3.
    QCOMPARE(ask(), 3 - int(servers));
    // What changed at the service shows only with the next request.
    m_service.setServers({server("store-1", "127.0.0.1")});
    m_service.addMediaSpace(space(4, QStringLiteral("delta")));
    fakeNowMs += later;
    // With one request the old count must still show. With two, the servers have shrunk to 1 and
    // the mount points have grown to 3 + 1 = 4.
    QCOMPARE(ask(), requests == 1 ? 3 - int(servers) : (servers ? 1 : 4));
    QCOMPARE(requestsTo(path), requests);
    // The other cache is its own.
    QCOMPARE(requestsTo(servers ? QStringLiteral("/mountpoints/all") : QStringLiteral("/mountpoints/servers")), 0);
}

void TestStorageDirectory::mountPointsByName()
{
    const auto directory = makeDirectory();
    QCOMPARE(namesOf(directory->allMountpoints()), (QStringList {"Alpha", "beta", "gamma"}));
    // Asked after the mount points, so the last request checked below is the one for the servers,
    // which carries no query.
    const QList<Util::ServerInfo> servers = directory->allServers();
    QCOMPARE(servers.size(), 2);
    // Two default mount points compare equal, and a less-than used for sorting must answer false
    // for equal elements.
    Util::MountPoint a;
    Util::MountPoint b;
    QVERIFY(!ORL::mountPointSortLessThan(a, b));
    QCOMPARE(m_service.server().lastRequest().query, QString());
    QVERIFY(requestsTo(QStringLiteral("/mountpoints/all")) == 1);
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.path == QLatin1String("/mountpoints/all"))
            QCOMPARE(request.query, QStringLiteral("admin=true"));
    }
}

void TestStorageDirectory::askedAsTheCurrentUser()
{
    // The listing of every mount point is for administrators: grace is answered 403 and gets none.
    User::current().setUserName(QStringLiteral("grace"));
    User::current().setPassword(QStringLiteral("hunter2"));
    const auto directory = makeDirectory();
    MessageCapture quiet;
    QVERIFY(directory->allMountpoints().isEmpty());
    // The header carries the login set above and not the one from seed(), so the user is read when
    // the directory is used.
    QCOMPARE(m_service.server().lastRequest().header("Authorization"),
        QByteArray("Basic ") + QByteArray("grace:hunter2").toBase64());
}

void TestStorageDirectory::failuresAreCachedEmpty_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    for (const char *path : {"/mountpoints/servers", "/mountpoints/all"}) {
        QTest::addRow("%s server error", path) << path << QByteArray("broken") << 500;
        QTest::addRow("%s no JSON", path) << path << QByteArray("<html>") << 200;
        QTest::addRow("%s a number", path) << path << QByteArray("7") << 200;
        // A valid list, but none of its elements is an object, so the result is empty without a
        // parse error.
        QTest::addRow("%s elements of no record", path) << path << QByteArray(R"([1, "two", null, []])") << 200;
        // The brackets balance, 5000 each way, so only the depth is unusual.
        QTest::addRow("%s deeply nested", path) << path << (QByteArray(5000, '[') + QByteArray(5000, ']')) << 200;
    }
}

void TestStorageDirectory::failuresAreCachedEmpty()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // The handler runs later, once per request on this path, and so holds its own copies of body
    // and status.
    m_service.server().route("GET", path,
        [body, status](const TestHttp::Request &request) { return oddAdminReply(request, body, false, status); });
    const auto directory = makeDirectory();
    const bool servers = path.endsWith(QLatin1String("servers"));
    MessageCapture quiet;
    const auto ask = [&] { return servers ? directory->allServers().size() : directory->allMountpoints().size(); };
    QCOMPARE(ask(), 0);
    // At exactly 5000 ms the empty answer still comes from the cache. The single millisecond added
    // further down makes it 5001 and brings the second request, so a failure is kept as long as a
    // good list and not retried on each call.
    fakeNowMs += 5000;
    QCOMPARE(ask(), 0);
    QCOMPARE(requestsTo(path), 1);
    fakeNowMs += 1;
    QCOMPARE(ask(), 0);
    QCOMPARE(requestsTo(path), 2);
}

void TestStorageDirectory::instanceIsOne()
{
    QVERIFY(ORL::Server::instance());
    QCOMPARE(ORL::Server::instance(), ORL::Server::instance());
}

QTEST_GUILESS_MAIN(TestStorageDirectory)
#include "tst_storagedirectory.moc"
