#include "ui/sessions/AdminServer.h"

#include "AdminServerScript.h"
#include "AdminTestClient.h"
#include "TestAdminService.h"
#include "TestHttpServer.h"
#include "TestRpcServer.h"
#include "ingest/records/Source.h"
#include "model/users/User.h"
#include "services/rpc/ClientObject.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QHostAddress localhost(QStringLiteral("127.0.0.1"));

// The admin server found where the stand-in listens.
class Directory : public ManagedServerDirectory
{
public:
    Qorm::ServerData host(Qorm::Service service) const override
    {
        return service == Qorm::AdminService ? Qorm::ServerData(QUuid(), machine, localhost, QString())
                                             : Qorm::ServerData();
    }
    QHostAddress serverHost(const QUuid &id) const override { return id == machine ? localhost : QHostAddress(); }
    QList<Qorm::Service> runningServices(const QUuid &id) const override
    {
        return id == machine ? QList<Qorm::Service> {Qorm::AdminService} : QList<Qorm::Service>();
    }

    const QUuid machine = QUuid::createUuid();
};

QList<bool> values(const QSignalSpy &spy)
{
    QList<bool> result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toBool();
    return result;
}

} // namespace

class TestAdminSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        Settings::setConfFile(m_home.filePath(QStringLiteral("admin.conf")));
        // Keep-alive: a ping a second, lost after three silent seconds.
        Settings::instance()->setValue(Settings::Key("qrpc-heartbeat"), 1000);
        Settings::instance()->setValue(Settings::Key("qrpc-heartbeat-timeout-f"), 3);

        QVERIFY2(m_rest.start(), qPrintable(m_rest.server().errorString()));
        m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_rest.certificates());
        const quint16 restPort = m_rest.port();
        Admin::Server::setAdminClientMaker([restPort](const QHostAddress &host, const Credentials &credentials) {
            return std::unique_ptr<Admin::JSONClient>(
                new TestAdmin::StandInClient(host, restPort, credentials.userName(), credentials.password()));
        });

        QVERIFY(m_rpc.start());
        m_script = std::make_unique<TestRpc::AdminServerScript>(m_rpc);
        m_rpc.startPingingClients(200);
        ManagedServer::setProbeInterval(50);
        Admin::Server::setRetryIntervalForTesting(50);
        Admin::Server::setPortForTesting(m_rpc.port());
        ManagedServerDirectory::install(&m_directory);

        QTRY_VERIFY(session()->connected());
        QCOMPARE(session()->host(), localhost);
        QCOMPARE(session()->interfaceVersion(), Version(3, 2, 1));
    }

    void init()
    {
        m_rest.reset();
        TestAdmin::addUsers(m_rest);
        m_script->addUser(QStringLiteral("ada"), QStringLiteral("secret"));
        m_script->addUser(QStringLiteral("grace"), QStringLiteral("hunter2"));
        // Known to the RPC side only.
        m_script->addUser(QStringLiteral("zed"), QStringLiteral("zzz"));
        m_script->refuseLogins(QString());
        m_script->setVersion(Version(3, 2, 1));
        m_rpc.setRefusing(false);
        m_rpc.startPingingClients(200);
        QTRY_VERIFY(session()->connected());
        session()->logout();
        QVERIFY(!session()->loggedIn());
        User::current() = Qorm::UserData();
    }

    void loginCodes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refusalCode");
        QTest::addColumn<QString>("refusalMessage");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");

        QTest::newRow("logged in") << "grace"
                                   << "hunter2"
                                   << ""
                                   << "" << 0 << "";
        QTest::newRow("bad password") << "grace"
                                      << "nope"
                                      << ""
                                      << "" << 3 << "";
        QTest::newRow("unknown user") << "nobody"
                                      << "x"
                                      << ""
                                      << "" << 2 << "";
        QTest::newRow("bad_password with a message") << "grace"
                                                     << "hunter2"
                                                     << "bad_password"
                                                     << "Wrong password" << 3 << "Wrong password";
        QTest::newRow("BAD_PASSWORD in capitals") << "grace"
                                                  << "hunter2"
                                                  << "BAD_PASSWORD"
                                                  << "Nope" << 3 << "Nope";
        QTest::newRow("bad_password without ##") << "grace"
                                                 << "hunter2"
                                                 << "bad_password"
                                                 << "" << 3 << "";
        QTest::newRow("no_database") << "grace"
                                     << "hunter2"
                                     << "no_database"
                                     << "Database down" << 5 << "Database down";
        QTest::newRow("No_Velmorant") << "grace"
                                      << "hunter2"
                                      << "No_Velmorant"
                                      << "Later" << 6 << "Later";
        QTest::newRow("no_database wins over bad_password") << "grace"
                                                            << "hunter2"
                                                            << "bad_password,no_database"
                                                            << "m" << 5 << "m";
        QTest::newRow("bad_user") << "grace"
                                  << "hunter2"
                                  << "bad_user"
                                  << "Who?" << 2 << "Who?";
        QTest::newRow("unknown code") << "grace"
                                      << "hunter2"
                                      << "locked_out"
                                      << "Locked" << 2 << "Locked";
        QTest::newRow("user missing on the admin service") << "zed"
                                                           << "zzz"
                                                           << ""
                                                           << "" << 2 << "Failed to get user details from api service";
    }

    void loginCodes()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, refusalCode);
        QFETCH(QString, refusalMessage);
        QFETCH(int, result);
        QFETCH(QString, error);

        m_script->refuseLogins(refusalCode, refusalMessage);
        QSignalSpy loggedIn(session(), &Admin::Server::loggedInChanged);
        QCOMPARE(session()->login(user, password, Qorm::App(2), QString()), result);
        QCOMPARE(values(loggedIn), QList<bool> {result == 0});
        QCOMPARE(session()->loggedIn(), result == 0);
        if (result == 0) {
            QVERIFY(!session()->isAdministrator());
        } else {
            QCOMPARE(session()->enabledFeatures(), Qorm::Features());
            if (!error.isEmpty())
                QCOMPARE(session()->error(), error);
            else if (!refusalCode.isEmpty())
                QVERIFY(session()->error().isNull());
        }
        // A refusal keeps the connection.
        QVERIFY(session()->connected());
    }

    void administrator()
    {
        QCOMPARE(session()->login("ada", "secret", Qorm::App(2), QString()), 0);
        QVERIFY(session()->isAdministrator());
        session()->logout();
        QVERIFY(!session()->isAdministrator());
        // The mask is kept, but counts for nothing while logged out.
        QVERIFY(session()->enabledFeatures() == Qorm::Features() || !session()->isFeatureEnabled(Qorm::FeatureScan));
    }

    void loginWhileNotConnected()
    {
        m_rpc.setRefusing(true);
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_VERIFY(!session()->connected());
        QSignalSpy loggedIn(session(), &Admin::Server::loggedInChanged);
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 1);
        QCOMPARE(session()->error(), QStringLiteral("Not connected to Admin server"));
        QVERIFY(loggedIn.isEmpty());
        m_rpc.setRefusing(false);
        QTRY_VERIFY(session()->connected());
    }

    // A lost connection while logged in: the session logs in again with the current user.
    void reloginAfterLoss_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::newRow("server closes") << "close";
        QTest::newRow("expired session") << "expired";
        QTest::newRow("pings stop") << "pings";
    }

    void reloginAfterLoss()
    {
        QFETCH(QString, loss);
        User::current().setUserName(QStringLiteral("grace"));
        User::current().setPassword(QStringLiteral("hunter2"));
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        const int logins = m_script->loginCount();
        QSignalSpy loggedIn(session(), &Admin::Server::loggedInChanged);
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);

        if (loss == "close") {
            m_rpc.closeConnections();
        } else if (loss == "expired") {
            m_script->forgetLogins();
            m_rpc.closeConnections();
        } else {
            m_rpc.stopPingingClients();
            QTRY_VERIFY_WITH_TIMEOUT(!connection.isEmpty(), 20000);
            m_rpc.startPingingClients(200);
        }
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));
        QTRY_COMPARE(values(loggedIn), (QList<bool> {false, true}));
        QVERIFY(session()->loggedIn());
        QCOMPARE(m_script->loginCount(), logins + 1);
    }

    void noReloginAfterLogout()
    {
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        session()->logout();
        const int logins = m_script->loginCount();
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));
        QCOMPARE(m_script->loginCount(), logins);
        QVERIFY(!session()->loggedIn());
    }

    // A refused re-login is tried again only while the server cannot serve yet; a refused user
    // or password is not, so that an account under lock-out rules is not locked.
    void refusedRelogin_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("retried");
        QTest::newRow("no_database") << "no_database" << true;
        QTest::newRow("no_velmorant") << "no_velmorant" << true;
        QTest::newRow("bad_password") << "bad_password" << false;
        QTest::newRow("bad_user") << "bad_user" << false;
    }

    void refusedRelogin()
    {
        QFETCH(QString, code);
        QFETCH(bool, retried);
        User::current().setUserName(QStringLiteral("grace"));
        User::current().setPassword(QStringLiteral("hunter2"));
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        m_script->refuseLogins(code, QStringLiteral("refused"));
        const int attempts = loginAttempts();
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));
        QVERIFY(!session()->loggedIn());
        if (retried) {
            QTRY_VERIFY(loginAttempts() >= attempts + 3);
            m_script->refuseLogins(QString());
            QTRY_VERIFY(session()->loggedIn());
        } else {
            // The re-login of the new connection was refused once; two of the server's pings
            // (200 ms apart) span several retry intervals (50 ms), and no try comes.
            QTRY_COMPARE(loginAttempts(), attempts + 1);
            const int pings = m_rpc.pingsSent();
            QTRY_VERIFY(m_rpc.pingsSent() >= pings + 2);
            QCOMPARE(loginAttempts(), attempts + 1);
            QVERIFY(!session()->loggedIn());
        }
    }

    void versionMismatch_data()
    {
        QTest::addColumn<Version>("version");
        QTest::newRow("3.2.0") << Version(3, 2, 0);
        QTest::newRow("3.3.0") << Version(3, 3, 0);
    }

    void versionMismatch()
    {
        QFETCH(Version, version);
        User::current().setUserName(QStringLiteral("grace"));
        User::current().setPassword(QStringLiteral("hunter2"));
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        m_script->setVersion(version);
        const int logins = m_script->loginCount();
        const int connections = m_rpc.connectionCount();
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), QList<bool> {false});
        QTRY_VERIFY(m_rpc.connectionCount() >= connections + 2);
        QTRY_COMPARE(session()->interfaceVersion(), version);
        QCOMPARE(values(connection), QList<bool> {false});
        QCOMPARE(m_script->loginCount(), logins);
        QVERIFY(!session()->loggedIn());

        m_script->setVersion(Version(3, 2, 1));
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, false, true}));
    }

    void channels()
    {
        User::current().setUserName(QStringLiteral("grace"));
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        QSignalSpy changed(session(), &Admin::Server::channelsInUseChanged);
        m_script->setChannels({{1, true, {}}, {2, false, QStringLiteral("grace")}, {3, true, QStringLiteral("bob")},
            {4, true, QStringLiteral("Grace")}});
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(session()->allChannels(), (QList<int> {1, 2, 3, 4}));
        QCOMPARE(session()->allowedChannels(), (QList<int> {1, 3, 4}));
        QCOMPARE(session()->freeChannels(), QList<int> {1});
        QCOMPARE(session()->acquiredChannels(), QList<int> {2});
        QCOMPARE(session()->channels(), 4);
        QCOMPARE(session()->channelFeatures(3), 5);

        const QUuid server = QUuid::createUuid();
        m_script->setChannelServer(3, server, QStringLiteral("ingest-3"));
        QCOMPARE(session()->serverForChannel(3), server);
        QCOMPARE(session()->serverNameForChannel(3), QStringLiteral("ingest-3"));
    }

    void channelCallsThatFail()
    {
        m_rpc.handle(TestRpc::AdminServerScript::objectName(), 7, TestRpc::Answer::exception("ChannelException", "no"));
        QVERIFY(session()->serverForChannel(7).isNull());
        m_rpc.removeHandler(TestRpc::AdminServerScript::objectName(), 7);
    }

    void inputSourcesAskedOnce()
    {
        m_script->setChannels({{11, true, {}}, {12, true, {}}});
        const QUuid server = QUuid::createUuid();
        m_script->setChannelInputs(11, {});
        QVERIFY(session()->inputSources(11).isEmpty());
        m_script->setChannelInputs(11, {{server, QStringLiteral("sdi"), 2, QStringLiteral("Camera A")}});
        // Even an empty answer is kept for the life of the process.
        QVERIFY(session()->inputSources(11).isEmpty());

        m_script->setChannelInputs(12, {{server, QStringLiteral("sdi"), 2, QStringLiteral("Camera A")}});
        const QList<Ingest::Source> sources = session()->inputSources(12);
        QCOMPARE(sources.size(), 1);
        QCOMPARE(sources.at(0).pluginID(), QStringLiteral("sdi"));
        QCOMPARE(sources.at(0).sourceChannel(), 2u);
        QCOMPARE(sources.at(0).userName(), QStringLiteral("Camera A"));
        QCOMPARE(sources.at(0).serverID(), server);
    }

    void outputFormatsAskedWhileEmpty()
    {
        m_script->setChannels({{21, true, {}}});
        m_script->setChannelCodecs(21, {});
        QVERIFY(session()->outputFormats(21).isEmpty());
        m_script->setChannelCodecs(21, {{1, QStringLiteral("dnxhd")}, {1, QString()}, {2, QStringLiteral("xdcam")}});
        const QList<Qorm::Codec> codecs = session()->outputFormats(21);
        QCOMPARE(codecs.size(), 2);
        QCOMPARE(codecs.at(0).name(), QStringLiteral("dnxhd"));
        QCOMPARE(int(codecs.at(1).wrapper()), 2);
        // Kept until the next disconnection.
        m_script->setChannelCodecs(21, {{3, QStringLiteral("h264")}});
        QCOMPARE(session()->outputFormats(21).size(), 2);
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));
        QCOMPARE(session()->outputFormats(21).size(), 1);
    }

    void cleanupTestCase()
    {
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        const QString user = QStringLiteral("grace");
        QSignalSpy loggedIn(session(), &Admin::Server::loggedInChanged);
        session()->shutdown();
        // The logout of the shut-down reached the server, and no receiver heard of it.
        QTRY_COMPARE(m_script->loginCount() > 0, true);
        QVERIFY(loggedIn.isEmpty());
        QVERIFY(!session()->connected());
        QCOMPARE(session()->login(user, "hunter2", Qorm::App(2), QString()), 1);
        ManagedServerDirectory::install(nullptr);
        Admin::Server::setAdminClientMaker({});
    }

private:
    static Admin::Server *session() { return Admin::Server::instance(); }
    // Login calls the stand-in received, refused ones included.
    int loginAttempts() const
    {
        int count = 0;
        for (const TestRpc::Call &call : m_rpc.calls(TestRpc::AdminServerScript::objectName()))
            count += call.method == 4 ? 1 : 0;
        return count;
    }

    QTemporaryDir m_home;
    TestAdminService m_rest;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    TestRpc::Server m_rpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_script;
    Directory m_directory;
};

QTEST_GUILESS_MAIN(TestAdminSession)

#include "tst_adminsession.moc"
