#include "MessageCapture.h"
#include "TestConsulAgent.h"

#include "services/consul/JSONClient.h"
#include "services/leader/ServiceLeader.h"
#include "util/settings/Settings.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using TestHttp::Reply;

namespace {

const QUuid machineA("{aaaaaaaa-6666-4666-8666-666666666666}");
const QUuid machineB("{bbbbbbbb-6666-4666-8666-666666666666}");
const QString adminKey = QStringLiteral("service/admin/leader");

Settings::Key key(const char *path)
{
    return Settings::Key(path);
}

QString savedSession()
{
    return Settings::instance()->value(key("consul/leader-session"), QString()).toString();
}

// Counts leaderChanged, which polls emit on pool threads (QSignalSpy is for one thread only).
class SignalCount
{
public:
    explicit SignalCount(ServiceLeader *leader)
        : m_connection(QObject::connect(leader, &ServiceLeader::leaderChanged, [this] { ++m_count; }))
    {
    }
    ~SignalCount() { QObject::disconnect(m_connection); }
    SignalCount(const SignalCount &) = delete;
    SignalCount &operator=(const SignalCount &) = delete;

    int count() const { return m_count.load(); }
    void clear() { m_count.store(0); }
    // Until one more arrives.
    bool wait(int milliseconds)
    {
        const int before = count();
        return QTest::qWaitFor([&] { return count() > before; }, milliseconds);
    }

private:
    std::atomic<int> m_count {0};
    QMetaObject::Connection m_connection;
};

} // namespace

class TestServiceLeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void enableTakesTheFreeKey();
    void sessionTimeToLive_data();
    void sessionTimeToLive();
    void secondContender();
    void takeoverAfterSessionExpiry();
    void restartRestoresTheSession();
    void restartFindsAnotherLeader();
    void restartWithDeadSession();
    void releaseAndDisable();
    void leaderInfo();
    void consulErrorsChangeNothing();
    void keyThatCannotBeTaken();
    void renewalFailureKeepsLeadership();
    void pollsDoNotOverlap();
    void destructionWaitsForRunningPoll();

private:
    std::unique_ptr<ServiceLeader> makeLeader(const QUuid &machine, const QString &hostname);
    static bool becomesLeader(ServiceLeader &leader);

    QTemporaryDir m_home;
    TestConsul::ManualClock m_clock;
    std::unique_ptr<TestConsul::Agent> m_agent;
};

void TestServiceLeader::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("http.sync.debug=false"));
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qunsetenv("CONSUL_HTTP_TOKEN");
    Settings::setConfFile(m_home.filePath(QStringLiteral("leader.conf")));
}

// The settings write their file once more when the process ends, after the folder has gone,
// which would make it again: they write it now instead.
void TestServiceLeader::cleanupTestCase()
{
    Settings::instance()->shutdown();
}

void TestServiceLeader::init()
{
    Settings::instance()->setValue(key("consul/leader-session"), QString());
    m_agent = std::make_unique<TestConsul::Agent>();
    m_agent->setClock(m_clock.function());
    QVERIFY(m_agent->start());
}

void TestServiceLeader::cleanup()
{
    m_agent.reset();
    for (const char *path : {"consul/leader-poll-interval", "consul/leader-session-timeout"})
        Settings::instance()->setValue(key(path), QVariant(), Settings::MemoryStore);
}

std::unique_ptr<ServiceLeader> TestServiceLeader::makeLeader(const QUuid &machine, const QString &hostname)
{
    auto leader = std::make_unique<ServiceLeader>();
    leader->setConsulDetails(m_agent->address(), m_agent->port());
    leader->setLeaderInfo(ServiceLeaderInfo(Qorm::AdminService, machine, hostname));
    return leader;
}

// Enables the election and waits for its first poll to make it the leader.
bool TestServiceLeader::becomesLeader(ServiceLeader &leader)
{
    SignalCount changed(&leader);
    leader.enable();
    return changed.wait(10000) && leader.isLeader();
}

void TestServiceLeader::enableTakesTheFreeKey()
{
    MessageCapture capture;
    auto leader = makeLeader(machineA, QStringLiteral("alpha"));
    SignalCount changed(leader.get());
    leader->enable();
    leader->enable();
    QVERIFY(leader->isEnabled());
    QTRY_COMPARE(changed.count(), 1); // a poll at once, not after the first interval
    QVERIFY(leader->isLeader());
    QCOMPARE(capture.texts(QtInfoMsg).filter(QStringLiteral("ENABLE:")), QStringList {QStringLiteral("ENABLE: true")});
    QVERIFY(capture.debugs().contains(QStringLiteral("no current session")));
    QVERIFY(capture.debugs().contains(QStringLiteral("we're the leader now")));

    const QUuid session = m_agent->keySession(adminKey);
    QVERIFY(!session.isNull());
    QCOMPARE(savedSession(), session.toString(QUuid::WithoutBraces));
    QCOMPARE(m_agent->sessions().first().name, QStringLiteral("admin"));
    QCOMPARE(m_agent->sessions().first().lockDelayMs, qint64(1000));
    const QVariantMap value = QJsonDocument::fromJson(m_agent->value(adminKey)).toVariant().toMap();
    QCOMPARE(value.value(QStringLiteral("machine_id")).toString(), machineA.toString(QUuid::WithoutBraces));
    QCOMPARE(value.value(QStringLiteral("hostname")).toString(), QStringLiteral("alpha"));

    // Later polls renew.
    QTRY_VERIFY(leader->pollNow());
    QVERIFY(capture.debugs().contains(QStringLiteral("renewed. we're still the leader")));
    QCOMPARE(changed.count(), 1);
}

void TestServiceLeader::sessionTimeToLive_data()
{
    QTest::addColumn<int>("pollInterval");
    QTest::addColumn<int>("sessionTimeout");
    QTest::addColumn<int>("ttl");
    QTest::newRow("time-out") << 5 << 10 << 10;
    QTest::newRow("twice the poll") << 30 << 10 << 60;
    QTest::newRow("long poll") << 50000 << 10 << 86400;
    QTest::newRow("time-out below the least") << 2 << 5 << 10;
    QTest::newRow("time-out above the most") << 2 << 100000 << 86400;
}

void TestServiceLeader::sessionTimeToLive()
{
    QFETCH(int, pollInterval);
    QFETCH(int, sessionTimeout);
    QFETCH(int, ttl);
    Settings::instance()->setValue(key("consul/leader-poll-interval"), pollInterval, Settings::MemoryStore);
    Settings::instance()->setValue(key("consul/leader-session-timeout"), sessionTimeout, Settings::MemoryStore);
    auto leader = makeLeader(machineA, QStringLiteral("alpha"));
    QVERIFY(becomesLeader(*leader));
    QCOMPARE(m_agent->sessions().size(), 1);
    QCOMPARE(m_agent->sessions().first().ttlMs, qint64(ttl) * 1000);
}

void TestServiceLeader::secondContender()
{
    auto first = makeLeader(machineA, QStringLiteral("alpha"));
    auto second = makeLeader(machineB, QStringLiteral("beta"));
    QVERIFY(becomesLeader(*first));

    MessageCapture capture;
    SignalCount changed(second.get());
    second->enable();
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(!second->isLeader());
    QVERIFY(capture.debugs().contains(QStringLiteral("someone new is the leader")));
    QCOMPARE(second->leaderInfo().machineId, machineA);
    QCOMPARE(second->leaderInfo().hostName, QStringLiteral("alpha"));
    QCOMPARE(second->leaderInfo().service, Qorm::AdminService);

    QTRY_VERIFY(second->pollNow());
    QVERIFY(capture.debugs().contains(QStringLiteral("someone else is the leader")));
    QCOMPARE(changed.count(), 1);
    QVERIFY(first->isLeader());
}

void TestServiceLeader::takeoverAfterSessionExpiry()
{
    // TTL 10 s on the agent's clock, which the test moves.
    Settings::instance()->setValue(key("consul/leader-poll-interval"), 5, Settings::MemoryStore);
    auto first = makeLeader(machineA, QStringLiteral("alpha"));
    auto second = makeLeader(machineB, QStringLiteral("beta"));
    QVERIFY(becomesLeader(*first));
    SignalCount secondChanged(second.get());
    second->enable();
    QTRY_COMPARE(secondChanged.count(), 1); // someone new is the leader
    QVERIFY(!second->isLeader());

    // Within the TTL the session is renewed and the key stays.
    m_clock.advance(9000);
    QTRY_VERIFY(first->pollNow());
    m_clock.advance(9000);
    QTRY_VERIFY(second->pollNow());
    QVERIFY(!second->isLeader());

    // The first leader stops renewing: its session expires and the key is free once the
    // lock delay has passed.
    m_clock.advance(11000);
    QVERIFY(m_agent->keySession(adminKey).isNull());
    m_clock.advance(2000);
    QTRY_VERIFY(second->pollNow());
    QVERIFY(second->isLeader());
    QCOMPARE(secondChanged.count(), 2);

    MessageCapture capture;
    SignalCount firstChanged(first.get());
    QTRY_VERIFY(first->pollNow());
    QVERIFY(!first->isLeader());
    QCOMPARE(firstChanged.count(), 1);
    QVERIFY(capture.debugs().contains(QStringLiteral("someone else has become the leader!")));
    QCOMPARE(first->leaderInfo().machineId, machineB);
}

void TestServiceLeader::restartRestoresTheSession()
{
    QUuid session;
    {
        auto leader = makeLeader(machineA, QStringLiteral("alpha"));
        QVERIFY(becomesLeader(*leader));
        session = m_agent->keySession(adminKey);
    } // destroyed without releasing
    QCOMPARE(savedSession(), session.toString(QUuid::WithoutBraces));
    QVERIFY(m_agent->hasSession(session));

    MessageCapture capture;
    auto restarted = makeLeader(machineA, QStringLiteral("alpha"));
    QVERIFY(capture.texts(QtInfoMsg).contains(
        QStringLiteral("Previous session: ") + session.toString(QUuid::WithoutBraces)));
    QVERIFY(becomesLeader(*restarted));
    QVERIFY(capture.debugs().contains(QStringLiteral("reacquired. we're still the leader")));
    QCOMPARE(m_agent->sessions().size(), 1); // no new session
    QCOMPARE(m_agent->keySession(adminKey), session);
    QCOMPARE(savedSession(), session.toString(QUuid::WithoutBraces));
}

void TestServiceLeader::restartFindsAnotherLeader()
{
    QUuid session;
    {
        auto leader = makeLeader(machineA, QStringLiteral("alpha"));
        QVERIFY(becomesLeader(*leader));
        session = m_agent->keySession(adminKey);
    }
    // Meanwhile the session died and another instance took the key.
    Consul::JSONClient client(m_agent->address(), m_agent->port());
    QVERIFY(client.deleteSession(session));
    m_clock.advance(2000);
    const QUuid other = client.createSession(QStringLiteral("admin"), 60, 1);
    QVERIFY(client.acquireKeyInSession(other, adminKey,
        QVariantMap {{QStringLiteral("machine_id"), machineB.toString(QUuid::WithoutBraces)},
            {QStringLiteral("hostname"), QStringLiteral("beta")}}));

    MessageCapture capture;
    auto restarted = makeLeader(machineA, QStringLiteral("alpha"));
    SignalCount changed(restarted.get());
    restarted->enable();
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(!restarted->isLeader());
    QVERIFY(capture.debugs().contains(QStringLiteral("someone else has become the leader while we were stopped.")));
    QCOMPARE(restarted->leaderInfo().machineId, machineB);
    QVERIFY(savedSession().isEmpty());
}

void TestServiceLeader::restartWithDeadSession()
{
    // A saved session that the key still names but Consul no longer renews.
    Consul::JSONClient client(m_agent->address(), m_agent->port());
    const QUuid session = client.createSession(QStringLiteral("admin"), 60, 0);
    QVERIFY(client.acquireKeyInSession(session, adminKey, QVariantMap()));
    Settings::instance()->setValue(key("consul/leader-session"), session.toString(QUuid::WithoutBraces));
    m_agent->server().route("PUT", "/v1/session/renew/*", Reply::text(404, "no such session"));

    MessageCapture capture;
    auto restarted = makeLeader(machineA, QStringLiteral("alpha"));
    restarted->enable();
    QTRY_VERIFY(capture.debugs().contains(QStringLiteral("failed to reacquire")));
    QTRY_VERIFY(savedSession().isEmpty());
    QVERIFY(!restarted->isLeader());
}

void TestServiceLeader::releaseAndDisable()
{
    auto leader = makeLeader(machineA, QStringLiteral("alpha"));
    QVERIFY(becomesLeader(*leader));
    SignalCount changed(leader.get());
    leader->release();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!leader->isLeader());
    QVERIFY(m_agent->keySession(adminKey).isNull());
    QVERIFY(savedSession().isEmpty());
    leader->release(); // nothing to give up
    QCOMPARE(changed.count(), 1);

    // Leading again, then switched off: the key is released without a signal.
    m_clock.advance(2000);
    QTRY_VERIFY(leader->pollNow() && leader->isLeader());
    changed.clear();
    MessageCapture capture;
    leader->disable();
    QVERIFY(!leader->isEnabled());
    QVERIFY(!leader->isLeader());
    QVERIFY(m_agent->keySession(adminKey).isNull());
    QCOMPARE(changed.count(), 0);
    QVERIFY(capture.texts(QtInfoMsg).contains(QStringLiteral("ENABLE: false")));
    QVERIFY(!leader->pollNow()); // off
}

void TestServiceLeader::leaderInfo()
{
    ServiceLeader leader;
    QCOMPARE(leader.leaderInfo().service, Qorm::NoService);
    QVERIFY(leader.leaderInfo().machineId.isNull());
    leader.setLeaderInfo(ServiceLeaderInfo(Qorm::ScanService, machineA, QStringLiteral("alpha")));
    QCOMPARE(
        leader.value().toMap().value(QStringLiteral("machine_id")).toString(), machineA.toString(QUuid::WithoutBraces));
    leader.setService(QStringLiteral("custom"));
    QCOMPARE(leader.leaderInfo().service, Qorm::ScanService); // the name alone does not change the kind

    // The key named after the text.
    leader.setConsulDetails(m_agent->address(), m_agent->port());
    QVERIFY(becomesLeader(leader));
    QVERIFY(!m_agent->keySession(QStringLiteral("service/custom/leader")).isNull());
}

void TestServiceLeader::consulErrorsChangeNothing()
{
    auto leader = makeLeader(machineA, QStringLiteral("alpha"));
    m_agent->server().route("GET", "/v1/kv/*", Reply::text(500, "broken"));
    leader->enable();
    QTRY_VERIFY(leader->pollNow());
    QVERIFY(!leader->isLeader());
    QVERIFY(m_agent->sessions().isEmpty());

    m_agent->clearOverrides();
    m_agent->server().route("PUT", "/v1/session/create", Reply::text(500, "broken"));
    SignalCount changed(leader.get());
    QTRY_VERIFY(leader->pollNow());
    QVERIFY(!leader->isLeader());
    QCOMPARE(changed.count(), 0);

    m_agent->server().setRefusing(true);
    QTRY_VERIFY(leader->pollNow());
    QVERIFY(!leader->isLeader());
    m_agent->server().setRefusing(false);
}

void TestServiceLeader::keyThatCannotBeTaken()
{
    auto leader = makeLeader(machineA, QStringLiteral("alpha"));
    m_agent->server().route("PUT", "/v1/kv/*", Reply::json("false"));
    MessageCapture capture;
    leader->enable();
    QTRY_VERIFY(capture.debugs().contains(QStringLiteral("couldn't acquire. clean up the session")));
    QTRY_VERIFY(m_agent->sessions().isEmpty());
    QVERIFY(!leader->isLeader());
}

void TestServiceLeader::renewalFailureKeepsLeadership()
{
    auto leader = makeLeader(machineA, QStringLiteral("alpha"));
    QVERIFY(becomesLeader(*leader));
    m_agent->server().route("PUT", "/v1/session/renew/*", Reply::text(500, "broken"));
    MessageCapture capture;
    SignalCount changed(leader.get());
    QTRY_VERIFY(leader->pollNow());
    QVERIFY(capture.debugs().contains(QStringLiteral("failed to renew. we might not be the leader any more")));
    QVERIFY(leader->isLeader());
    QCOMPARE(changed.count(), 0);
}

void TestServiceLeader::pollsDoNotOverlap()
{
    Settings::instance()->setValue(key("consul/leader-poll-interval"), 3600, Settings::MemoryStore);
    auto leader = makeLeader(machineA, QStringLiteral("alpha"));
    QVERIFY(becomesLeader(*leader));
    m_agent->server().route("GET", "/v1/kv/*", Reply::json("[]").withDelay(300));
    m_agent->server().clearRequests();
    std::atomic<bool> ran {false};
    QThread *other = QThread::create([&] { ran = leader->pollNow(); });
    other->start();
    QTRY_COMPARE(m_agent->server().requestCount(), 1);
    QVERIFY(!leader->pollNow()); // a poll is running
    QVERIFY(other->wait(10000));
    delete other;
    QVERIFY(ran.load());
}

void TestServiceLeader::destructionWaitsForRunningPoll()
{
    auto leader = makeLeader(machineA, QStringLiteral("alpha"));
    m_agent->server().route("GET", "/v1/kv/*", Reply::text(404).withDelay(300));
    leader->enable();
    QTRY_VERIFY(m_agent->server().requestCount() >= 1);
    leader.reset(); // the poll on the pool still works on it
    QVERIFY(true);
}

QTEST_GUILESS_MAIN(TestServiceLeader)
#include "tst_serviceleader.moc"
