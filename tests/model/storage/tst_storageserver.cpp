#include "AdminTestFixture.h"
#include "MessageCapture.h"
#include "OddAdminReply.h"

#include "model/mounts/MediaSpaceProvider.h"
#include "model/storage/StorageServer.h"
#include "model/users/User.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/profile/ElapsedClock.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using Qorm::MediaSpaceData;

namespace {

// The injected monotonic clock, in milliseconds.
std::atomic<qint64> fakeNowMs {1000};

// The clock counts in nanoseconds, the tests in milliseconds. The value is atomic because other
// threads may read it while a test moves it.
qint64 fakeNow()
{
    return fakeNowMs.load() * 1000000;
}

QVariantMap space(int id, const QString &name)
{
    return {{"mediaspace_id", id}, {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"name", name},
        {"mount_type", "smb"}, {"credentials", QVariantMap {{"smb_user", "u"}, {"smb_share", name}}}};
}

// Order is kept, so the comparisons also fix the order in which the service listed the spaces.
QStringList namesOf(const QList<MediaSpaceData> &spaces)
{
    QStringList names;
    for (const MediaSpaceData &entry : spaces)
        names.append(entry.name());
    return names;
}

// Changes the process-wide user. The server reads it when it queues a fetch, so a call here
// affects only fetches queued afterwards.
void logInAs(const QString &name, const QString &password)
{
    User::current().setUserName(name);
    User::current().setPassword(password);
}

} // namespace

// The storage server's media-space cache against the admin stand-in, on an injected clock.
class TestStorageServer : public AdminTestFixture
{
    Q_OBJECT

public:
    // The fixture's own initTestCase starts the stand-in, so the clock goes in here.
    TestStorageServer() { ElapsedClock::setNowFunction(&fakeNow); }
    ~TestStorageServer() override { ElapsedClock::setNowFunction(nullptr); }

protected:
    void seed() override;

private slots:
    // Qt Test runs this after each test function and each data row. It drops the provider's
    // function, which may hold a raw pointer to a server that the finished test has already
    // destroyed.
    void cleanup() { MountUtils::MediaSpaceProvider::install({}); }

    void firstCallQueuesOneFetch();
    void oneFetchPerFiveMinutes_data();
    void oneFetchPerFiveMinutes();
    void changedAfterEveryFetch();
    void credentialsAreThoseOfTheQueuingMoment();
    void failedFetchKeepsTheLastList_data();
    void failedFetchKeepsTheLastList();
    void badReplies_data();
    void badReplies();
    void firstCallFromAWorkerThread();
    void pathResolutionWhileAFetchReplacesTheList();
    void instanceIsTheProvider();

private:
    // Each call gives a server with an empty cache, so its first mediaSpaces() call always queues
    // a fetch.
    std::unique_ptr<Storage::Server> makeServer();
    int fetches() const;
    // Asks, lets the fetch finish and answers the list the cache then holds.
    QStringList fetched(Storage::Server &server);
};

void TestStorageServer::seed()
{
    logInAs(QStringLiteral("ada"), QStringLiteral("secret"));
    // Only the first space is shared with grace. A list holding both names therefore proves that
    // the fetch was made as ada.
    m_service.addMediaSpace(space(1, QStringLiteral("News")), {"ada", "grace"});
    m_service.addMediaSpace(space(2, QStringLiteral("Sport")), {"ada"});
}

std::unique_ptr<Storage::Server> TestStorageServer::makeServer()
{
    auto server = std::make_unique<Storage::Server>();
    const quint16 port = m_service.port();
    // The maker runs on the fetching thread, so it captures the port by value and leaves the test
    // object alone.
    server->setAdminClientMaker([port](const Credentials &credentials) {
        return std::make_unique<TestAdmin::StandInClient>(port, credentials.userName(), credentials.password());
    });
    return server;
}

int TestStorageServer::fetches() const
{
    int count = 0;
    for (const TestHttp::Request &request : const_cast<TestAdminService &>(m_service).server().requests())
        count += request.path == QLatin1String("/mediaspaces") ? 1 : 0;
    return count;
}

QStringList TestStorageServer::fetched(Storage::Server &server)
{
    // The spy has to exist before the call that queues the fetch, or the signal could be missed.
    QSignalSpy changed(&server, &Storage::Server::mediaSpacesChanged);
    server.mediaSpaces();
    // If no signal comes within the spy's default wait, the marker makes the caller's comparison
    // fail, even where an empty list is expected.
    if (!changed.wait())
        return {QStringLiteral("<no fetch finished>")};
    // The clock has not moved since the first call, so this second one only reads the cache and
    // queues nothing.
    return namesOf(server.mediaSpaces());
}

void TestStorageServer::firstCallQueuesOneFetch()
{
    const auto server = makeServer();
    QSignalSpy changed(server.get(), &Storage::Server::mediaSpacesChanged);
    QVERIFY(server->mediaSpaces().isEmpty());
    // The second call comes while the first fetch is still pending and must not queue another; the
    // counts of 1 below prove it.
    QVERIFY(server->mediaSpaces().isEmpty());
    QVERIFY(changed.wait());
    QCOMPARE(namesOf(server->mediaSpaces()), (QStringList {"News", "Sport"}));
    QCOMPARE(fetches(), 1);
    QCOMPARE(changed.count(), 1);
    const TestHttp::Request request = m_service.server().lastRequest();
    QCOMPARE(request.header("Authorization"), QByteArray("Basic ") + QByteArray("ada:secret").toBase64());
}

void TestStorageServer::oneFetchPerFiveMinutes_data()
{
    QTest::addColumn<qint64>("later");
    QTest::addColumn<int>("fetchesAfter");
    QTest::newRow("at once") << qint64(0) << 1;
    QTest::newRow("a minute") << qint64(60000) << 1;
    // The limit is inclusive: at 300000 ms the list is still current, at 300001 ms a call queues a
    // fetch.
    QTest::newRow("five minutes exactly") << qint64(300000) << 1;
    QTest::newRow("just past five minutes") << qint64(300001) << 2;
    // Twelve periods have passed, yet only one fetch is added: missed periods are not made up for,
    // as fetches start from calls and not from a timer.
    QTest::newRow("an hour") << qint64(3600000) << 2;
}

void TestStorageServer::oneFetchPerFiveMinutes()
{
    QFETCH(qint64, later);
    QFETCH(int, fetchesAfter);
    const auto server = makeServer();
    QCOMPARE(fetched(*server), (QStringList {"News", "Sport"}));
    m_service.addMediaSpace(space(3, QStringLiteral("Archive")), {"ada"});
    fakeNowMs += later;
    // Created after the first fetch has finished, so it counts one signal fewer than there are
    // fetches.
    QSignalSpy changed(server.get(), &Storage::Server::mediaSpacesChanged);
    // The old list comes at once, also when a fetch is queued.
    QCOMPARE(namesOf(server->mediaSpaces()), (QStringList {"News", "Sport"}));
    // Where a fetch is due, the call before has queued it. This one must neither queue a second
    // nor wait for the first.
    QCOMPARE(namesOf(server->mediaSpaces()), (QStringList {"News", "Sport"}));
    if (fetchesAfter == 2) {
        QVERIFY(changed.wait());
        QCOMPARE(namesOf(server->mediaSpaces()), (QStringList {"News", "Sport", "Archive"}));
    }
    QCOMPARE(fetches(), fetchesAfter);
    QCOMPARE(changed.count(), fetchesAfter - 1);
}

void TestStorageServer::changedAfterEveryFetch()
{
    const auto server = makeServer();
    QCOMPARE(fetched(*server), (QStringList {"News", "Sport"}));
    fakeNowMs += 300001;
    // The service returns the same two names, and still the signal must come; otherwise fetched()
    // would give its marker.
    QCOMPARE(fetched(*server), (QStringList {"News", "Sport"}));
    // An empty list is news as well.
    logInAs(QStringLiteral("nobody-else"), QStringLiteral("x"));
    // The login has to be known to the service. A refused one would count as a failed fetch and
    // keep the last list, while this user is accepted and simply has no spaces.
    m_service.addUser(3, QStringLiteral("nobody-else"), QStringLiteral("x"));
    fakeNowMs += 300001;
    QCOMPARE(fetched(*server), QStringList());
    QCOMPARE(fetches(), 3);
}

void TestStorageServer::credentialsAreThoseOfTheQueuingMoment()
{
    // The first fetch holds the worker until the user has changed, so the second one, queued
    // before the change, starts after it: it must still ask as the user of its queuing.
    auto server = std::make_unique<Storage::Server>();
    const quint16 port = m_service.port();
    // A semaphore cannot be copied, but the maker has to be copyable, so both objects are held by
    // shared pointers. These also keep them alive for as long as the maker exists.
    auto release = std::make_shared<QSemaphore>();
    auto asked = std::make_shared<QStringList>();
    server->setAdminClientMaker([port, release, asked](const Credentials &credentials) {
        // Only the first fetch finds the list empty and blocks here. The name is appended after
        // the wait, so the second fetch passes straight through.
        if (asked->isEmpty())
            release->acquire();
        asked->append(credentials.userName() + QLatin1Char(':') + credentials.password());
        return std::make_unique<TestAdmin::StandInClient>(port, credentials.userName(), credentials.password());
    });
    QSignalSpy changed(server.get(), &Storage::Server::mediaSpacesChanged);
    server->mediaSpaces();
    // Makes the list due again although the first fetch has not finished, so the five minutes run
    // from the queuing of a fetch and not from its end.
    fakeNowMs += 300001;
    server->mediaSpaces();
    logInAs(QStringLiteral("grace"), QStringLiteral("hunter2"));
    // Must follow the change of user: released earlier, the second fetch could run while ada was
    // still logged in and the test would prove nothing.
    release->release();
    // Both fetches are over once two signals have arrived, so the worker no longer writes to the
    // list read next.
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(*asked, (QStringList {"ada:secret", "ada:secret"}));
    // Ada's spaces, not grace's.
    QCOMPARE(namesOf(server->mediaSpaces()), (QStringList {"News", "Sport"}));
}

void TestStorageServer::failedFetchKeepsTheLastList_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("server error") << "500";
    QTest::newRow("refused login") << "401";
    QTest::newRow("port refuses") << "refusing";
    QTest::newRow("reply cut") << "cut";
}

void TestStorageServer::failedFetchKeepsTheLastList()
{
    QFETCH(QString, fault);
    const auto server = makeServer();
    // A good list has to be cached before the fault is set up, or there would be nothing to keep.
    QCOMPARE(fetched(*server), (QStringList {"News", "Sport"}));
    if (fault == QLatin1String("500"))
        m_service.server().route("GET", "/mediaspaces", TestHttp::Reply::text(500, "broken"));
    else if (fault == QLatin1String("401"))
        logInAs(QStringLiteral("ada"), QStringLiteral("wrong"));
    else if (fault == QLatin1String("refusing"))
        QVERIFY(m_service.setRefusing(true));
    else
        m_service.cutNextReplies(1);
    // One millisecond past the limit, so the next call does queue a fetch and runs into the fault.
    fakeNowMs += 300001;
    MessageCapture quiet;
    QCOMPARE(fetched(*server), (QStringList {"News", "Sport"}));
    // And the failure does not bring the next fetch forward.
    const int asked = fetches();
    // Only 299000 ms after the failed fetch was queued, so a new one is not due yet. If the
    // failure had left the old time stamp in place, 599001 ms would have passed and the call would
    // ask again.
    fakeNowMs += 299000;
    QCOMPARE(namesOf(server->mediaSpaces()), (QStringList {"News", "Sport"}));
    QCOMPARE(fetches(), asked);
    // Runs for every row, so the service accepts connections again for what follows.
    QVERIFY(m_service.setRefusing(false));
}

// The rows follow one rule: a reply that is not a list keeps the last names, while a list replaces
// them even if none of its elements can be used. Unusable elements are dropped one by one and do
// not spoil their neighbours.
void TestStorageServer::badReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QStringList>("kept");
    const QStringList last {"News", "Sport"};
    const QByteArray valid = R"({"mediaspace_id": 9, "uuid": "a0000000-0000-0000-0000-000000000009", "name": "Kept",
        "mount_type": "smb"})";
    const QByteArray validList = "[" + valid + "]";
    QTest::newRow("no JSON") << QByteArray("<html>") << false << last;
    QTest::newRow("empty body") << QByteArray() << false << last;
    // An object on its own is not taken as a list of one, so the cached names stay.
    QTest::newRow("an object") << QByteArray(R"({"name": "Alone"})") << false << last;
    QTest::newRow("a number") << QByteArray("42") << false << last;
    QTest::newRow("null") << QByteArray("null") << false << last;
    // An empty list is a valid answer and clears the cache, unlike the empty body above.
    QTest::newRow("an empty list") << QByteArray("[]") << false << QStringList();
    QTest::newRow("elements of no record") << QByteArray(R"([1, "two", null, [], {}])") << false << QStringList();
    QTest::newRow("a space without an id beside a valid one")
        << (QByteArray(R"([{"name": "No id"}, )") + valid + "]") << false << QStringList {"Kept"};
    QTest::newRow("fields of odd types") << (QByteArray(R"([{"mediaspace_id": "x", "name": 5, "credentials": 7}, )")
        + valid + "]") << false << QStringList {"Kept"};
    QTest::newRow("deeply nested") << (QByteArray(5000, '[') + QByteArray(5000, ']')) << false << last;
    // Built from the list that would be accepted, so cutting it in half is the only thing wrong
    // with the next row.
    const QByteArray stream = Util::qvariantToByteArray(JSON::JSONToVariant(validList));
    QTest::newRow("data stream cut short") << stream.left(stream.size() / 2) << true << last;
    // A complete stream that decodes without error, but to a size instead of a list.
    QTest::newRow("data stream of another type") << Util::qvariantToByteArray(QVariant(QSize(3, 4))) << true << last;
}

void TestStorageServer::badReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, raw);
    QFETCH(QStringList, kept);
    const auto server = makeServer();
    QCOMPARE(fetched(*server), (QStringList {"News", "Sport"}));
    // Replaced only after the first good fetch, so the odd reply meets a filled cache. The handler
    // keeps its own copies of body and raw.
    m_service.server().route("GET", "/mediaspaces",
        [body, raw](const TestHttp::Request &request) { return oddAdminReply(request, body, raw); });
    fakeNowMs += 300001;
    MessageCapture quiet;
    QCOMPARE(fetched(*server), kept);
}

void TestStorageServer::firstCallFromAWorkerThread()
{
    const auto server = makeServer();
    QSignalSpy changed(server.get(), &Storage::Server::mediaSpacesChanged);
    // Starts with one element, so that finding it empty afterwards proves the call has returned
    // and assigned its result.
    QList<MediaSpaceData> seen {MediaSpaceData()};
    std::unique_ptr<QThread> worker(QThread::create([&] { seen = server->mediaSpaces(); }));
    worker->start();
    // Blocks this thread without running its event loop. The call in the worker must therefore
    // return without waiting for the server's thread, or both would hang.
    QVERIFY(worker->wait());
    QVERIFY(seen.isEmpty());
    // The fetch was queued by the server's own thread.
    QVERIFY(changed.wait());
    QCOMPARE(namesOf(server->mediaSpaces()), (QStringList {"News", "Sport"}));
    QCOMPARE(fetches(), 1);
}

void TestStorageServer::pathResolutionWhileAFetchReplacesTheList()
{
    const auto server = makeServer();
    // The unique pointer cannot be copied into the provider's function, so a raw one is used; the
    // server must outlive all reads through it.
    Storage::Server *installed = server.get();
    MountUtils::MediaSpaceProvider::install([installed] { return installed->mediaSpaces(); });
    QCOMPARE(fetched(*server), (QStringList {"News", "Sport"}));
    m_service.addMediaSpace(space(3, QStringLiteral("Archive")), {"ada"});

    // A resolving thread reads the provider over and over while the list is replaced.
    std::atomic<bool> stop {false};
    std::atomic<int> reads {0};
    std::atomic<int> torn {0};
    std::unique_ptr<QThread> resolver(QThread::create([&] {
        while (!stop.load()) {
            const QStringList names = namesOf(MountUtils::MediaSpaceProvider::mediaSpaces());
            // Only the complete old and the complete new list are allowed. Anything else, such as
            // an empty or a half-filled list, counts as torn.
            if (names != QStringList {"News", "Sport"} && names != QStringList {"News", "Sport", "Archive"})
                ++torn;
            ++reads;
        }
    }));
    resolver->start();
    // Makes sure the other thread is reading before the first replacement starts.
    QTRY_VERIFY(reads.load() > 0);
    for (int round = 0; round < 5; ++round) {
        // Each round makes a fetch due again. The first one turns two names into three, the later
        // ones replace the list with an equal one.
        fakeNowMs += 300001;
        const int before = reads.load();
        QCOMPARE(fetched(*server), (QStringList {"News", "Sport", "Archive"}));
        // Waits for at least one more read after the fetch, so every round overlaps with the
        // resolving thread.
        QTRY_VERIFY(reads.load() > before);
    }
    stop = true;
    // After the join no read is still running, so the count checked next is final.
    QVERIFY(resolver->wait());
    QCOMPARE(torn.load(), 0);
}

void TestStorageServer::instanceIsTheProvider()
{
    Storage::Server *server = Storage::Server::instance();
    QCOMPARE(Storage::Server::instance(), server);
    const quint16 port = m_service.port();
    server->setAdminClientMaker([port](const Credentials &credentials) {
        return std::make_unique<TestAdmin::StandInClient>(port, credentials.userName(), credentials.password());
    });
    QSignalSpy changed(server, &Storage::Server::mediaSpacesChanged);
    // No provider is installed in this test, so the call reaches the server only because
    // instance() has installed itself. Being the first call, it gives an empty list and queues the
    // fetch.
    QVERIFY(MountUtils::MediaSpaceProvider::mediaSpaces().isEmpty());
    QVERIFY(changed.wait());
    QCOMPARE(namesOf(MountUtils::MediaSpaceProvider::mediaSpaces()), (QStringList {"News", "Sport"}));
    // Later tests install their own; the instance's install holds until then.
    server->setAdminClientMaker({});
}

QTEST_GUILESS_MAIN(TestStorageServer)
#include "tst_storageserver.moc"
