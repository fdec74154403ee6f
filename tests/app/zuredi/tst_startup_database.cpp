// The start-up's database step after the login: the admin server is asked for the database
// server without waiting and the schemas are checked on a worker, so the GUI thread makes no
// blocking call and keeps turning while the answer is late; the login it learnt is the one the
// GUI thread's connection uses afterwards.

#include "../../ui/sessions/LocalAdminDirectory.h"
#include "AdminServerScript.h"
#include "GuiGapProbe.h"
#include "MessageCapture.h"
#include "TestRpcServer.h"

#include "app/zuredi/Startup.h"
#include "database/core/Connection.h"
#include "ui/sessions/AdminServer.h"
#include "util/app/Build.h"
#include "util/settings/Settings.h"
#include "util/thread/GuiThreadCheck.h"

#include <QTcpServer>
#include <QtTest>

namespace GuiThreadCheck = Thread::GuiThreadCheck;

class TestStartupDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_rpc.start());
        m_script = std::make_unique<TestRpc::AdminServerScript>(m_rpc);
        m_script->setRelease(Build::releaseID());
        ManagedServer::setProbeInterval(50);
        Admin::Server::setPortForTesting(m_rpc.port());
        ManagedServerDirectory::install(&m_directory);
        QTRY_VERIFY(Admin::Server::instance()->connectionReady());
    }
    void cleanupTestCase()
    {
        Admin::Server::instance()->shutdown();
        ManagedServerDirectory::install(nullptr);
        GuiThreadCheck::setEnabled(false);
    }

    void databaseStepDoesNotBlock()
    {
        MessageCapture quiet;
        // The retries' back-off is not waited out.
        Database::Connection::setSleeper([](int) {});
        // A port nobody listens on: each schema check fails at once, as a warning.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        ServiceDetails details;
        details.address = QHostAddress(QStringLiteral("127.0.0.1"));
        details.port = port;
        details.username = QStringLiteral("zuredi");
        details.password = QStringLiteral("pw");
        m_script->setServiceDetails(TestRpc::AdminServerScript::DatabaseServer, details);
        const int asked = m_rpc.callCount(TestRpc::AdminServerScript::objectName(), 18);

        GuiThreadCheck::setEnabled(true);
        GuiThreadCheck::reset();
        GuiGapProbe probe;
        Startup::initDatabaseConnection();
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
        GuiThreadCheck::setEnabled(false);

        QCOMPARE(m_rpc.callCount(TestRpc::AdminServerScript::objectName(), 18), asked + 1);
        QVERIFY(quiet.mentions(QStringLiteral("Database connection failed. No logging available")));
        QVERIFY(quiet.mentions(QStringLiteral("Settings Database connection failed")));
        // The login is process-wide: the GUI thread's connection goes to the same server.
        Database::Connection *connection = Database::Connection::instance();
        QCOMPARE(connection->host(), details.address);
        QCOMPARE(connection->port(), port);
        QCOMPARE(connection->username(), details.username);
        Database::Connection::setSleeper({});
    }

    // A server that takes the connection and never greets: the step gives up after the connect
    // time-out, naming the server, and the later schemas, on the same connection, do not wait
    // for it again.
    void silentServerWaitedForOnce()
    {
        MessageCapture quiet;
        Database::Connection::setSleeper([](int) {});
        Settings::instance()->setValue(Settings::Key("database/connect-options"),
            QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=1"), Settings::MemoryStore);
        // A free port for the admin server to give out; the session keeps the first answer it
        // got, so the silent server listens on the port the session gives.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        ServiceDetails offered;
        offered.address = QHostAddress(QStringLiteral("127.0.0.1"));
        offered.port = probe.serverPort();
        offered.username = QStringLiteral("zuredi");
        offered.password = QStringLiteral("pw");
        probe.close();
        m_script->setServiceDetails(TestRpc::AdminServerScript::DatabaseServer, offered);
        const ServiceDetails details = Admin::Server::instance()->databaseServerDetails();
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, details.port));

        QVERIFY(Startup::initDatabaseConnection());
        silent.waitForNewConnection(0);
        int connections = 0;
        while (silent.hasPendingConnections()) {
            delete silent.nextPendingConnection();
            ++connections;
        }
        QCOMPARE(connections, 1);
        const QString named
            = QStringLiteral("the database server at 127.0.0.1:%1 did not answer within 1 s").arg(details.port);
        QVERIFY(quiet.mentions(named));
        QVERIFY(quiet.mentions(QStringLiteral("Database connection failed. No logging available")));
        QVERIFY(quiet.mentions(QStringLiteral("Database connection failed. No custom metadata available")));
        QVERIFY(quiet.mentions(QStringLiteral("Settings Database connection failed")));
        Settings::instance()->setValue(Settings::Key("database/connect-options"), QVariant(), Settings::MemoryStore);
        Database::Connection::setSleeper({});
    }

private:
    TestRpc::Server m_rpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_script;
    LocalAdminDirectory m_directory;
};

QTEST_MAIN(TestStartupDatabase)
#include "tst_startup_database.moc"
