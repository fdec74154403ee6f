#include "TestConsulAgent.h"

#include "services/consul/JSONClient.h"
#include "services/consul/KeyData.h"
#include "util/settings/Settings.h"

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

// The token is cached for the life of the process once read, so it has an executable of its own.
class TestConsulToken : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        Settings::setConfFile(m_home.filePath(QStringLiteral("consul.conf")));
        QVERIFY(m_agent.start());
        // Own pools: each client's network thread ends with the client, not at process exit.
        Settings::instance()->setValue(Settings::Key("client/global-pool"), false, Settings::MemoryStore);
    }

    void emptyVariableIsReadAgain()
    {
        qunsetenv("CONSUL_HTTP_TOKEN");
        QCOMPARE(Consul::getConsulHttpToken(), QString());
        qputenv("CONSUL_HTTP_TOKEN", "");
        QCOMPARE(Consul::getConsulHttpToken(), QString());
    }

    void everyRequestCarriesTheToken()
    {
        qputenv("CONSUL_HTTP_TOKEN", "s3cret-token");
        m_agent.setToken(QStringLiteral("s3cret-token"));
        {
            Consul::JSONClient first(m_agent.address(), m_agent.port());
            QVERIFY(first.putKey(QStringLiteral("k"), 1));
            QVERIFY(!first.createSession(QStringLiteral("s"), 10, 1).isNull());
        }
        Consul::JSONClient second(m_agent.address(), m_agent.port());
        QCOMPARE(second.getKey(QStringLiteral("k")).value(), QVariant(1));
        const QList<TestHttp::Request> requests = m_agent.server().requests();
        QCOMPARE(requests.size(), 3);
        for (const TestHttp::Request &request : requests)
            QCOMPARE(request.header("X-Consul-Token"), QByteArray("s3cret-token"));
    }

    void tokenIsKeptOnceRead()
    {
        qputenv("CONSUL_HTTP_TOKEN", "changed");
        QCOMPARE(Consul::getConsulHttpToken(), QStringLiteral("s3cret-token"));
        qunsetenv("CONSUL_HTTP_TOKEN");
        QCOMPARE(Consul::getConsulHttpToken(), QStringLiteral("s3cret-token"));
    }

    void threadsReadOneToken()
    {
        QList<QFuture<QString>> futures;
        for (int i = 0; i < 8; ++i)
            futures.append(QtConcurrent::run([] { return Consul::getConsulHttpToken(); }));
        for (QFuture<QString> &future : futures)
            QCOMPARE(future.result(), QStringLiteral("s3cret-token"));
    }

    void wrongTokenIsRefusedByTheAgent()
    {
        m_agent.setToken(QStringLiteral("another"));
        Consul::JSONClient client(m_agent.address(), m_agent.port());
        QVERIFY(client.services().isEmpty());
        QCOMPARE(client.getHttpStatusCode(), 403);
    }

private:
    QTemporaryDir m_home;
    TestConsul::Agent m_agent;
};

QTEST_GUILESS_MAIN(TestConsulToken)
#include "tst_token.moc"
