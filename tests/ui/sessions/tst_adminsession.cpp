#include "ui/sessions/AdminServer.h"

#include "AdminServerScript.h"
#include "AdminTestClient.h"
#include "GuiGapProbe.h"
#include "LocalAdminDirectory.h"
#include "MachineAddress.h"
#include "MessageCapture.h"
#include "ScriptedModalCalls.h"
#include "TestAdminService.h"
#include "TestHttpServer.h"
#include "TestRpcServer.h"
#include "model/users/User.h"
#include "playback/players/ProxyFileServer.h"
#include "records/ingestserver/Source.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/monitor/ServiceMonitor.h"
#include "services/rpc/ClientObject.h"
#include "util/app/CommandLineParser.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QHostAddress localhost(QStringLiteral("127.0.0.1"));

// Set as a kind's host before the session runs. A kind that still shows this address afterwards
// was left alone, which a comparison with an empty list could not tell from a kind that was
// cleared.
const QString sentinel = QStringLiteral("10.200.0.1");

// Port 0 serves the tests that compare addresses alone. A kind missing from a row's map arrives
// here as empty text and becomes a null address, which the script then gives as its answer.
ServiceDetails at(const QString &address, quint16 port = 0)
{
    ServiceDetails details;
    details.address = QHostAddress(address);
    details.port = port;
    return details;
}

// The port is the same in each answer, as the test that uses these details compares hosts and not
// ports.
QVariantMap restDetails(const QString &address)
{
    return {{QStringLiteral("address"), address}, {QStringLiteral("port"), 1}};
}

// The service monitor's hosts of a kind, as text.
QStringList hostsOf(Qorm::Service kind)
{
    QStringList result;
    for (const Qorm::ServerData &host : ServiceMonitor::instance()->hosts(kind))
        result << host.address.toString();
    return result;
}

// Lists the first argument of each recorded emission, so it suits signals that start with a bool.
// Comparing the whole list checks the order and also that nothing extra was emitted: {false, true}
// is one loss followed by one reconnection.
QList<bool> values(const QSignalSpy &spy)
{
    QList<bool> result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toBool();
    return result;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls init() and cleanup()
// around each test, and around each row of a test that has a _data slot.
class TestAdminSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The path is set before the first use of Settings::instance() here and lies in the
        // temporary directory, so the test has a configuration file of its own.
        Settings::setConfFile(m_home.filePath(QStringLiteral("admin.conf")));
        // Keep-alive: a ping a second, lost after three silent seconds.
        Settings::instance()->setValue(Settings::Key("qrpc-heartbeat"), 1000);
        // With a heartbeat of 1000 ms this gives 3 x 1000 ms of silence before a loss, a wait that
        // reloginAfterLoss() has to allow for.
        Settings::instance()->setValue(Settings::Key("qrpc-heartbeat-timeout-f"), 3);

        QVERIFY2(m_rest.start(), qPrintable(m_rest.server().errorString()));
        m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_rest.certificates());
        Admin::Server::setAdminClientMaker(TestAdmin::standInClientMaker(m_rest.port()));

        QVERIFY(m_rpc.start());
        m_script = std::make_unique<TestRpc::AdminServerScript>(m_rpc);
        m_rpc.startPingingClients(200);
        // Intervals of 50 ms let a reconnection or a repeated login happen many times within the
        // five seconds that the QTRY macros wait by default.
        ManagedServer::setProbeInterval(50);
        Admin::Server::setRetryIntervalForTesting(50);
        Admin::Server::setPortForTesting(m_rpc.port());
        ManagedServerDirectory::install(&m_directory);

        QTRY_VERIFY(session()->connectionReady());
        QCOMPARE(session()->host(), localhost);
        // This is the version the session accepts. versionMismatch() shows that 3.2.0 and 3.3.0
        // are both turned away, so init() has to script exactly this one.
        QCOMPARE(session()->interfaceVersion(), Version(3, 2, 1));
    }

    // Repairs what the previous test may have left behind, even if it stopped half-way. The
    // version, the accepting of connections and the pings come back before the wait, because the
    // session cannot become ready without them.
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
        QTRY_VERIFY(session()->connectionReady());
        // The session may still be logged in from the test before. The current user is cleared as
        // well, since a re-login after a lost connection uses it; tests that want such a re-login
        // set the user themselves.
        session()->logout();
        QVERIFY(!session()->loggedIn());
        User::current() = Qorm::UserData();
    }

    // The parser and the override address belong to the process, so a row's options and login
    // override would otherwise reach the next test. The options are dropped first, and the wait
    // lets the session settle on its usual address again.
    void cleanup()
    {
        parseArguments({});
        if (!session()->overrideAddress().isNull()) {
            session()->setOverrideAddress(QHostAddress());
            QTRY_VERIFY(session()->connectionReady());
        }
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
        // The password is right in the rows from here to the unknown code, so the refusal comes
        // from the scripted code alone and the error has to be the scripted message.
        QTest::newRow("bad_password with a message") << "grace"
                                                     << "hunter2"
                                                     << "bad_password"
                                                     << "Wrong password" << 3 << "Wrong password";
        // The same result 3 as for the lower-case code: codes are compared without case.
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
        // Two codes in one refusal, with bad_password first: the result is 5 and not 3, so
        // precedence and not position decides.
        QTest::newRow("no_database wins over bad_password") << "grace"
                                                            << "hunter2"
                                                            << "bad_password,no_database"
                                                            << "m" << 5 << "m";
        QTest::newRow("bad_user") << "grace"
                                  << "hunter2"
                                  << "bad_user"
                                  << "Who?" << 2 << "Who?";
        // A code the session does not know is reported as 2, the same as bad_user, but the
        // server's message still gets through.
        QTest::newRow("unknown code") << "grace"
                                      << "hunter2"
                                      << "locked_out"
                                      << "Locked" << 2 << "Locked";
        // The RPC login succeeds here, as init() adds zed to the script, and the lookup on the
        // REST side then finds no such user. The whole login counts as failed, with 2.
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
        // One emission is expected for a failure too: a refused login announces false even though
        // the session was logged out already. loginWhileNotConnected() shows the case that
        // announces nothing.
        QCOMPARE(values(loggedIn), QList<bool> {result == 0});
        QCOMPARE(session()->loggedIn(), result == 0);
        if (result == 0) {
            QVERIFY(!session()->isAdministrator());
        } else {
            // A failed login must not leave features of an earlier user switched on, so the mask
            // has to be empty.
            QCOMPARE(session()->enabledFeatures(), Qorm::Features());
            if (!error.isEmpty())
                QCOMPARE(session()->error(), error);
            else if (!refusalCode.isEmpty())
                QVERIFY(session()->error().isNull());
        }
        // A refusal keeps the connection.
        QVERIFY(session()->connected());
    }

    // The REST side out of reach after the RPC login: the login fails with what happened, naming
    // the service, never as an unknown user, in one bounded try; the RPC login is undone.
    void userServiceOutOfReach_data()
    {
        QTest::addColumn<QString>("fault");
        // True makes the test call startLogin() and wait for loginFinished. False makes it call
        // login(), which blocks until the result is there; the row names call that a waiting
        // login.
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<QString>("said");

        QTest::newRow("silent, waiting login") << "silent" << false << "did not answer within 1 s";
        QTest::newRow("refuses connections, waiting login") << "refused" << false << "cannot be reached";
        QTest::newRow("failing, waiting login") << "failing" << false << "failed (HTTP 503)";
        QTest::newRow("silent") << "silent" << true << "did not answer within 1 s";
        QTest::newRow("refuses connections") << "refused" << true << "cannot be reached";
        QTest::newRow("failing") << "failing" << true << "failed (HTTP 503)";
    }

    void userServiceOutOfReach()
    {
        QFETCH(QString, fault);
        QFETCH(bool, waiting);
        QFETCH(QString, said);
        // One second is the limit that the rows for a silent service expect to read in the error
        // text.
        Admin::Server::setUserReadTimeoutForTesting(1);
        // Silence, a refused connection and an HTTP 503 fail at different stages, and each has to
        // give its own text. The route pattern covers the requests under /users, so the other
        // paths of the service keep answering.
        if (fault == "silent")
            m_rest.server().setSilent(true);
        else if (fault == "refused")
            QVERIFY(m_rest.server().setRefusing(true));
        else
            m_rest.server().route("GET", "/users*", TestHttp::Reply::text(503, "down"));
        MessageCapture quiet;
        int result = -1;
        if (waiting) {
            QSignalSpy finished(session(), &Admin::Server::loginFinished);
            session()->startLogin("grace", "hunter2", Qorm::App(2), QString());
            // wait() counts emissions that come after it is called, so this relies on startLogin()
            // returning before loginFinished is emitted. The 30 seconds are an upper bound and not
            // a delay.
            QVERIFY(finished.wait(30000));
            result = finished.first().first().toInt();
        } else {
            result = session()->login("grace", "hunter2", Qorm::App(2), QString());
        }
        // The faults are taken back ahead of the comparisons, because a failed QCOMPARE leaves the
        // slot at once and the next row would inherit them.
        m_rest.server().setSilent(false);
        m_rest.server().setRefusing(false);
        Admin::Server::setUserReadTimeoutForTesting(0);

        QCOMPARE(result, int(Admin::LoginFailed));
        QVERIFY(!session()->loggedIn());
        const QString error = session()->error();
        QVERIFY2(error.contains(said), qPrintable(error));
        // The error has to name the address and port that were tried, so that a reader can tell
        // which service is out of reach.
        QVERIFY2(error.contains(QStringLiteral("127.0.0.1:%1").arg(m_rest.port())), qPrintable(error));
        // These words belong to the error for a user the service does not know, as in the last row
        // of loginCodes(). Here the service gave no verdict on the user.
        QVERIFY(!error.contains(QLatin1String("user details")));
        const auto anyLoggedIn = [this] {
            for (int connection = 0; connection < m_rpc.connectionCount(); ++connection) {
                if (!m_script->loggedInUser(connection).isEmpty())
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(!anyLoggedIn());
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

    // A login without a connection returns 1 at once, with its own error text and without
    // loggedInChanged, unlike a refused login, which announces false.
    void loginWhileNotConnected()
    {
        // New connections are refused before the old ones are closed. In the other order the
        // session could reconnect within its 50 ms interval, and the login would go through.
        m_rpc.setRefusing(true);
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_VERIFY(!session()->connected());
        QSignalSpy loggedIn(session(), &Admin::Server::loggedInChanged);
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 1);
        QCOMPARE(session()->error(), QStringLiteral("Not connected to Admin server"));
        QVERIFY(loggedIn.isEmpty());
        m_rpc.setRefusing(false);
        QTRY_VERIFY(session()->connectionReady());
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
        // init() has emptied the current user, and the automatic login takes its name and password
        // from there, so both are set here.
        User::current().setUserName(QStringLiteral("grace"));
        User::current().setPassword(QStringLiteral("hunter2"));
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        // Counted after the manual login, and the spies are created after it too, so what they
        // record belongs to the loss and the recovery.
        const int logins = m_script->loginCount();
        QSignalSpy loggedIn(session(), &Admin::Server::loggedInChanged);
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);

        if (loss == "close") {
            m_rpc.closeConnections();
        } else if (loss == "expired") {
            // The logins are forgotten before the connection closes, so the session comes back to
            // a server that no longer knows it.
            m_script->forgetLogins();
            m_rpc.closeConnections();
        } else {
            m_rpc.stopPingingClients();
            // The loss is noticed only after about three seconds without a ping, which leaves the
            // default five seconds little room.
            QTRY_VERIFY_WITH_TIMEOUT(!connection.isEmpty(), 20000);
            // Pings resume once the loss is seen. Earlier ones would keep the old connection
            // alive, and without them the new connection would go silent as well.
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
        // Taken after the logout, so an unchanged count once the connection is back shows that the
        // reconnection brought no login with it.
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
        // The refusal is in place before the connection closes, so the automatic login that
        // follows the reconnection meets it.
        m_script->refuseLogins(code, QStringLiteral("refused"));
        // Refused calls have to be counted here, hence loginAttempts() and not the script's
        // loginCount().
        const int attempts = loginAttempts();
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));
        QVERIFY(!session()->loggedIn());
        if (retried) {
            // Three more attempts are the one made on reconnecting and at least two repeats. A
            // single refused attempt would not show that the session goes on trying.
            QTRY_VERIFY(loginAttempts() >= attempts + 3);
            // With the refusal lifted, the next repeat has to succeed on the same connection,
            // without another loss to set it off.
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

    // One version is just below the accepted 3.2.1 and one is above it, so being newer does not
    // help either.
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
        // Set while still connected: the session learns of the other version only when it connects
        // again.
        m_script->setVersion(version);
        const int logins = m_script->loginCount();
        const int connections = m_rpc.connectionCount();
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        QSignalSpy refused(session(), &Admin::Server::interfaceVersionRefused);
        m_rpc.closeConnections();
        // No true may follow the false. The session does reach the server, but a connection with
        // the wrong version is not announced as usable.
        QTRY_COMPARE(values(connection), QList<bool> {false});
        // Two more connections show that the session goes on trying after the first mismatch
        // instead of giving up.
        QTRY_VERIFY(m_rpc.connectionCount() >= connections + 2);
        QTRY_COMPARE(session()->interfaceVersion(), version);
        QCOMPARE(values(connection), QList<bool> {false});
        // Said, so that the login can tell the user why the server is not taken.
        QTRY_COMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).value<Version>(), version);
        QVERIFY(session()->interfaceRefused());
        // No login reached the server's count although a current user is set, so the version is
        // checked before the automatic login.
        QCOMPARE(m_script->loginCount(), logins);
        QVERIFY(!session()->loggedIn());

        m_script->setVersion(Version(3, 2, 1));
        m_rpc.closeConnections();
        // Closing the connection again adds a second false, although no true had been announced
        // since the first one. The accepted version then gives the true and clears the refused
        // state.
        QTRY_COMPARE(values(connection), (QList<bool> {false, false, true}));
        QVERIFY(!session()->interfaceRefused());
    }

    void channels()
    {
        User::current().setUserName(QStringLiteral("grace"));
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        QSignalSpy changed(session(), &Admin::Server::channelsInUseChanged);
        // The entries are id, allowed, user. Channel 1 is allowed and unused, so it is free.
        // Channel 2 is not allowed but used by grace, so it counts as acquired. Channel 4 belongs
        // to "Grace", which differs in case, so it is neither free nor acquired.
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
        // The server is scripted after the channel list arrived, and the two getters below still
        // report it.
        m_script->setChannelServer(3, server, QStringLiteral("ingest-3"));
        QCOMPARE(session()->serverForChannel(3), server);
        QCOMPARE(session()->serverNameForChannel(3), QStringLiteral("ingest-3"));
    }

    void channelCallsThatFail()
    {
        // An exception from the server does not reach the caller: it becomes a null id. handle()
        // displaces the script, so restoreScript() has to follow before the next test logs in.
        m_rpc.handle(
            TestRpc::AdminServerScript::objectName(), 11, TestRpc::Answer::exception("ChannelException", "no"));
        QVERIFY(session()->serverForChannel(7).isNull());
        restoreScript();
    }

    void inputSourcesAskedOnce()
    {
        // Ids 11 and 12 are used by no other test. The answers for input sources survive
        // reconnections, so a new test of them needs channel ids of its own.
        m_script->setChannels({{11, true, {}}, {12, true, {}}});
        const QUuid server = QUuid::createUuid();
        m_script->setChannelInputs(11, {});
        QVERIFY(session()->inputSources(11).isEmpty());
        m_script->setChannelInputs(11, {{server, QStringLiteral("sdi"), 2, QStringLiteral("Camera A")}});
        // Even an empty answer is kept for the life of the process.
        QVERIFY(session()->inputSources(11).isEmpty());

        // Channel 12 gets its source before it is first asked about, so this answer is the one
        // that is kept.
        m_script->setChannelInputs(12, {{server, QStringLiteral("sdi"), 2, QStringLiteral("Camera A")}});
        const QList<Ingest::Source> sources = session()->inputSources(12);
        QCOMPARE(sources.size(), 1);
        QCOMPARE(sources.at(0).pluginID(), QStringLiteral("sdi"));
        QCOMPARE(sources.at(0).sourceChannel(), 2u);
        QCOMPARE(sources.at(0).userName(), QStringLiteral("Camera A"));
        QCOMPARE(sources.at(0).serverID(), server);
    }

    // Unlike the input sources, an empty list of formats is not kept: the second question reaches
    // the server again and gets the new list.
    void outputFormatsAskedWhileEmpty()
    {
        m_script->setChannels({{21, true, {}}});
        m_script->setChannelCodecs(21, {});
        QVERIFY(session()->outputFormats(21).isEmpty());
        // Three entries give two codecs, as the one without a name is dropped. What remains is
        // dnxhd with wrapper 1 and xdcam with wrapper 2.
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

    // What a login fixes in the service monitor: (options, login override, daemon list, REST
    // answers, RPC answers) -> the hosts of the kinds.
    void initialiseServiceDetails_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("loginOverride");
        QTest::addColumn<QStringList>("daemonList"); // "refused": the daemon refuses
        QTest::addColumn<QVariantMap>("rest"); // kind -> address
        QTest::addColumn<QVariantMap>("rpc"); // "scan", "automation", "ingest" -> address
        // Only the kinds named here are set to the sentinel and compared, so a row makes no
        // statement about the others. A kind expected to be the sentinel must not have been
        // touched.
        QTest::addColumn<QVariantMap>("expected"); // kind -> hosts joined by ","
        // Whether the session has to ask the daemon for its list of services. A refusing daemon
        // counts no request, so the check below makes an exception for it.
        QTest::addColumn<bool>("servicesAsked");

        const QString local = QStringLiteral("127.0.0.1");
        // With neither a login override nor a -database option the session has no central host to
        // apply, so mysqld and admin keep the sentinel and just the three RPC answers arrive.
        QTest::newRow("no central host: only the admin server's answers")
            << QStringList() << false << QStringList() << QVariantMap()
            << QVariantMap {{"scan", "127.0.0.5"}, {"automation", "127.0.0.6"}, {"ingest", "127.0.0.4"}}
            << QVariantMap {{"mysqld", sentinel}, {"admin", sentinel}, {"scan", "127.0.0.5"},
                   {"automation", "127.0.0.6"}, {"ingest", "127.0.0.4"}}
            << false;
        // The -database option puts the usual kinds on that host, and -api moves just metadata and
        // search. The daemon would name orl but is not asked, although a login override is set, so
        // orl keeps the sentinel.
        QTest::newRow("database option, api option")
            << QStringList {"-database", local, "-api", "127.0.0.9"} << true << QStringList {"orl"} << QVariantMap()
            << QVariantMap()
            << QVariantMap {{"admin", local}, {"mysqld", local}, {"metadata", "127.0.0.9"}, {"search", "127.0.0.9"},
                   {"amqp", local}, {"files_http", local}, {"files_smb", local}, {"daemon", local}, {"orl", sentinel}}
            << false;
        // The bad value does not leave metadata and search unset: they fall back to the -database
        // host.
        QTest::newRow("an api option that is no address is ignored")
            << QStringList {"-database", local, "-api", "not-an-address"} << false << QStringList() << QVariantMap()
            << QVariantMap() << QVariantMap {{"metadata", local}, {"search", local}} << false;
        QTest::newRow("login override: daemon list, then the admin service")
            << QStringList() << true << QStringList {"scan", "orl", "no-such-service"}
            << QVariantMap {{"pelorin", "127.0.0.7"}, {"orl", "127.0.0.8"}} << QVariantMap()
            << QVariantMap {{"admin", local}, {"scan", local}, {"orl", local}, {"pelorin", "127.0.0.7"},
                   {"daemon", local + ",127.0.0.7"}}
            << true;
        QTest::newRow("login override, daemon refuses: the admin service for all")
            << QStringList() << true << QStringList {"refused"} << QVariantMap {{"orl", "127.0.0.8"}} << QVariantMap()
            << QVariantMap {{"orl", "127.0.0.8"}, {"daemon", local + ",127.0.0.8"}} << true;
        QTest::newRow("the admin server's scan answer beats the daemon list")
            << QStringList() << true << QStringList {"scan"} << QVariantMap() << QVariantMap {{"scan", "127.0.0.5"}}
            << QVariantMap {{"scan", "127.0.0.5"}} << true;
        // -files sets both files_http and files_smb. The unusable -orl value leaves that kind at
        // the sentinel instead of clearing it.
        QTest::newRow("the command line beats the admin server")
            << QStringList {"-scan", "127.0.0.8", "-files", "127.0.0.3", "-orl", "bad"} << false << QStringList()
            << QVariantMap() << QVariantMap {{"scan", "127.0.0.5"}}
            << QVariantMap {{"scan", "127.0.0.8"}, {"files_http", "127.0.0.3"}, {"files_smb", "127.0.0.3"},
                   {"orl", sentinel}}
            << false;
        // A multicast address, the unspecified address and the broadcast address cannot be a
        // service's host, so those kinds keep the sentinel. The daemon hosts stay at the local
        // one, as no other host was accepted.
        QTest::newRow("answers naming no reachable address are ignored")
            << QStringList() << true << QStringList() << QVariantMap {{"pelorin", "224.0.0.1"}}
            << QVariantMap {{"automation", "0.0.0.0"}, {"scan", "255.255.255.255"}}
            << QVariantMap {{"pelorin", sentinel}, {"automation", sentinel}, {"scan", sentinel}, {"daemon", local}}
            << true;
    }

    void initialiseServiceDetails()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, loginOverride);
        QFETCH(QStringList, daemonList);
        QFETCH(QVariantMap, rest);
        QFETCH(QVariantMap, rpc);
        QFETCH(QVariantMap, expected);
        QFETCH(bool, servicesAsked);

        // Each row has its own daemon on a new port, so the session is told the port again for
        // each row.
        TestHttp::Server daemon;
        QVERIFY(daemon.start());
        Admin::Server::setDaemonPortForTesting(daemon.port());
        if (daemonList == QStringList {"refused"}) {
            daemon.setRefusing(true);
        } else {
            QVariantList entries;
            for (const QString &name : daemonList)
                entries << QVariantMap {{QStringLiteral("name"), name}};
            daemon.route("GET", "/services",
                TestHttp::Reply::json(QJsonDocument::fromVariant(QVariantMap {{"data", entries}}).toJson()));
        }
        for (auto it = rest.cbegin(); it != rest.cend(); ++it)
            m_rest.setServiceDetails(it.key(), restDetails(it.value().toString()));
        // The scan, automation and ingest answers are written for each row, with null details or
        // an empty list where the row names none. Otherwise the answers of the row before would
        // still apply.
        m_script->setServiceDetails(TestRpc::AdminServerScript::ScanServer, at(rpc.value("scan").toString()));
        m_script->setServiceDetails(
            TestRpc::AdminServerScript::AutomationServer, at(rpc.value("automation").toString()));
        m_script->setServiceDetailsList(TestRpc::AdminServerScript::IngestServers,
            rpc.contains("ingest") ? QList<ServiceDetails> {at(rpc.value("ingest").toString())}
                                   : QList<ServiceDetails>());
        // The sentinels go in before the session acts. Set afterwards, they would cover its
        // results.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            ServiceMonitor::instance()->setOverrideHost(Qorm::serviceFromName(it.key()), QHostAddress(sentinel));
        parseArguments(arguments);
        if (loginOverride)
            session()->setOverrideAddress(localhost);
        QCOMPARE(session()->overrideAddress(), loginOverride ? localhost : QHostAddress());

        session()->initialiseServiceDetails(Credentials(QStringLiteral("ada"), QStringLiteral("secret")));

        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(hostsOf(Qorm::serviceFromName(it.key())).join(','), it.value().toString());
        // Checks both directions: the daemon is asked where the row says so and is left alone
        // where it does not.
        QCOMPARE(daemon.requestCount() > 0, servicesAsked && daemonList != QStringList {"refused"});
        if (servicesAsked && daemon.requestCount() > 0)
            QCOMPARE(daemon.lastRequest().path, QStringLiteral("/services"));
    }

    // The message bus goes to the broker the admin service names, at its port, as the stand-in's
    // private broker needs: (options, login override, the broker's address) -> the kind's host,
    // and whether the bus is seen connecting to the named port (nothing listens elsewhere).
    void brokerTheAdminServiceNames_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("loginOverride");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("connects");

        const QString local = QStringLiteral("127.0.0.1");
        QTest::newRow("login override: the broker on the qorm server")
            << QStringList() << true << local << local << true;
        QTest::newRow("database option: the broker on the qorm server")
            << QStringList {"-database", local} << false << local << local << true;
        QTest::newRow("the broker on a host of its own") << QStringList() << true << "127.0.0.5"
                                                         << "127.0.0.5" << false;
        // The unusable address is replaced by the qorm server's, while the port from the same
        // answer is kept, so the connection does arrive.
        QTest::newRow("an address no broker has: the qorm server, at the named port")
            << QStringList() << true << "0.0.0.0" << local << true;
    }

    void brokerTheAdminServiceNames()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, loginOverride);
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(bool, connects);

        TestHttp::Server daemon;
        QVERIFY(daemon.start());
        // With the daemon refusing, the broker's details can come only from the admin service.
        daemon.setRefusing(true);
        Admin::Server::setDaemonPortForTesting(daemon.port());
        // Stands for the broker: a connection to it is what the test looks for.
        QTcpServer broker;
        // No port is given, so the system picks a free one, which the answer below then names.
        QVERIFY(broker.listen(QHostAddress::LocalHost));
        m_rest.setServiceDetails(QStringLiteral("amqp"),
            QVariantMap {{QStringLiteral("address"), address}, {QStringLiteral("port"), broker.serverPort()},
                {QStringLiteral("username"), QStringLiteral("bus")},
                {QStringLiteral("password"), QStringLiteral("pw")}});
        // Replaces the host left by the row before, so the comparison shows what this row's call
        // has set.
        ServiceMonitor::instance()->setOverrideHost(Qorm::AmqpService, QHostAddress(sentinel));
        parseArguments(arguments);
        if (loginOverride)
            session()->setOverrideAddress(localhost);

        session()->initialiseServiceDetails(Credentials(QStringLiteral("ada"), QStringLiteral("secret")));

        QCOMPARE(hostsOf(Qorm::AmqpService).join(','), host);
        // The port has to reach the message bus in each row, including those where no connection
        // is seen.
        QCOMPARE(SystemMessageHandler::instance()->port(), broker.serverPort());
        if (connects)
            QTRY_VERIFY(broker.hasPendingConnections());
        // No broker speaks there: the bus lets go of it.
        broker.close();
        // nextPendingConnection() returns null if nothing is queued, and deleting null does
        // nothing, so rows without a connection pass through here as well.
        delete broker.nextPendingConnection();
        // The expected warning has to be registered before the call that causes it. Qt Test also
        // fails the test if it does not appear, so this checks that the bus was left without a
        // provider.
        QTest::ignoreMessage(QtWarningMsg, "SystemMessageHandler: no provider of AMQP service");
        SystemMessageHandler::instance()->setProviders({});
    }

    void serviceDetailsCached()
    {
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        m_script->setServiceDetails(TestRpc::AdminServerScript::ScanServer, at("127.0.0.5", 9000));
        // Counts the requests for the scan server's details alone, as the session sends other
        // calls over the same connection.
        const auto scanCalls = [this] {
            int count = 0;
            for (const TestRpc::Call &call : m_rpc.calls(TestRpc::AdminServerScript::objectName()))
                count += call.method == TestRpc::AdminServerScript::ScanServer ? 1 : 0;
            return count;
        };
        // Two reads of the details add one call, and the read after the reconnection adds the
        // second. The reconnection by itself must not ask, or the final count would be higher than
        // before + 2.
        const int before = scanCalls();
        QCOMPARE(session()->scanServerDetails().address, QHostAddress("127.0.0.5"));
        QCOMPARE(session()->scanServerDetails().port, quint16(9000));
        QCOMPARE(scanCalls(), before + 1);

        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));
        m_script->setServiceDetails(TestRpc::AdminServerScript::ScanServer, at("127.0.0.6", 9000));
        QCOMPARE(session()->scanServerDetails().address, QHostAddress("127.0.0.6"));
        QCOMPARE(scanCalls(), before + 2);
    }

    void serviceDetailsGetters_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expected");

        using S = TestRpc::AdminServerScript;
        QTest::newRow("database answer") << int(S::DatabaseServer) << "manual" << false << "127.0.0.2";
        // In dynamic mode an answer without an address is replaced by the host of the admin
        // server, here 127.0.0.1. The file server row shows a null answer in manual mode, which
        // stays null.
        QTest::newRow("database, dynamic, none known: the admin server's host")
            << int(S::DatabaseServer) << "dynamic" << false << "127.0.0.1";
        QTest::newRow("file server, manual: null stays null") << int(S::FileServer) << "manual" << false << "";
        QTest::newRow("device control fails: empty") << int(S::DevicecontrolServer) << "manual" << true << "";
        QTest::newRow("pelorin fails: empty") << int(S::PelorinServer) << "manual" << true << "";
        QTest::newRow("automation answer") << int(S::AutomationServer) << "manual" << false << "127.0.0.2";
    }

    void serviceDetailsGetters()
    {
        QFETCH(int, method);
        QFETCH(QString, mode);
        QFETCH(bool, fails);
        QFETCH(QString, expected);

        m_script->setNetworkMode(mode);
        const bool nullAnswer = expected.isEmpty() || expected == QStringLiteral("127.0.0.1");
        m_script->setServiceDetails(
            TestRpc::AdminServerScript::DetailsMethod(method), nullAnswer ? ServiceDetails() : at(expected));
        if (fails)
            m_rpc.handle(TestRpc::AdminServerScript::objectName(), method,
                TestRpc::Answer::exception("ServiceDetailsException", "broken"));
        // A fresh connection: the caches and the network mode are empty.
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));

        ServiceDetails details;
        using S = TestRpc::AdminServerScript;
        switch (method) {
        case S::DatabaseServer:
            details = session()->databaseServerDetails();
            break;
        case S::FileServer:
            details = session()->fileServerDetails();
            break;
        case S::DevicecontrolServer:
            details = session()->devicecontrolServerDetails();
            break;
        case S::PelorinServer:
            details = session()->pelorinServerDetails();
            break;
        case S::AutomationServer:
            details = session()->automationServerDetails();
            break;
        }
        // A null address converts to empty text, which is what the rows for failed and null
        // answers expect.
        QCOMPARE(details.address.toString(), expected);
        restoreScript();
        // init() does not set the network mode, so the test itself leaves it at dynamic for the
        // ones that follow.
        m_script->setNetworkMode(QStringLiteral("dynamic"));
    }

    // The players learn the file server at login.
    void loginFillsTheProxyFileServer()
    {
        m_script->setServiceDetails(TestRpc::AdminServerScript::FileServer, at("127.0.0.7", 8443));
        // A fresh connection: the cached details are empty.
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));
        // Emptied first, so that the refused login below can show that it fills in nothing. The
        // successful login then has to supply both host and port.
        ProxyFileServer::set({});

        QCOMPARE(session()->login("grace", "nope", Qorm::App(2), QString()), 3);
        QVERIFY(ProxyFileServer::get().host.isNull());
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        QCOMPARE(ProxyFileServer::get().host, QHostAddress(QStringLiteral("127.0.0.7")));
        QCOMPARE(ProxyFileServer::get().port, quint16(8443));
        // init() does not reset these details, so they are taken back here.
        m_script->setServiceDetails(TestRpc::AdminServerScript::FileServer, ServiceDetails());
    }

    // Fetched from the admin service on a worker on the first question only, as the current
    // user; every feature reads as off until the answer, which featuresChanged announces. The
    // names are matched without case, "-" and "_".
    void optionalFeaturesFetchedOnce()
    {
        User::current().setUserName(QStringLiteral("ada"));
        User::current().setPassword(QStringLiteral("secret"));
        m_rest.setFeatures({QStringLiteral("browsecommentsearch"), QStringLiteral("standalone")});
        // The client finds the admin service where the service monitor says it runs.
        ServiceMonitor::instance()->setOverrideHost(Qorm::AdminService, localhost);
        const auto fetches = [this] {
            int count = 0;
            for (const TestHttp::Request &request : m_rest.server().requests())
                count += request.method == "GET" && request.path == QLatin1String("/features") ? 1 : 0;
            return count;
        };
        // The list is fetched once in the life of the process, so the checks below need it to be
        // still unknown. A test that runs earlier must not ask for an optional feature.
        QCOMPARE(fetches(), 0);
        QSignalSpy changed(session(), &Admin::Server::featuresChanged);
        // The delay holds the answer back long enough for both questions to be asked while the
        // fetch runs. The probe must then report that neither of them waited for it.
        m_rest.setDelay(400);
        {
            GuiGapProbe probe(400);
            QVERIFY(!session()->isOptionalFeatureEnabled(QStringLiteral("Browse_Comment-Search")));
            QVERIFY(!session()->optionalFeaturesKnown());
            // A second question while it runs asks nothing more.
            QVERIFY(!session()->inStandAloneMode());
            QTRY_COMPARE(changed.count(), 1);
            QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
            QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
        }
        m_rest.setDelay(0);
        QVERIFY(session()->optionalFeaturesKnown());
        QVERIFY(session()->isOptionalFeatureEnabled(QStringLiteral("Browse_Comment-Search")));
        QVERIFY(session()->inStandAloneMode());
        QVERIFY(!session()->isOptionalFeatureEnabled(QStringLiteral("metadata")));
        QCOMPARE(fetches(), 1);

        // Neither a changed list nor a reconnection asks again.
        m_rest.setFeatures({});
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));
        QVERIFY(session()->isBrowseCommentSearchEnabled());
        QCOMPARE(fetches(), 1);
        QCOMPARE(changed.count(), 1);
    }

    // Values seen here: 0 for the local manual mode, 1 for the server's "manual", 2 for an answer
    // that is not exactly that word. The server's answer is kept until the next reconnection.
    void networkMode()
    {
        m_script->setNetworkMode(QStringLiteral("manual"));
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));
        QCOMPARE(session()->networkMode(), 1);
        m_script->setNetworkMode(QStringLiteral("Manual"));
        QCOMPARE(session()->networkMode(), 1); // kept

        session()->setLocalManualMode(true);
        // Switching to the local mode does not change the value already kept; it shows after the
        // next reconnection.
        QCOMPARE(session()->networkMode(), 1);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true, false, true}));
        QCOMPARE(session()->networkMode(), 0); // local manual: not asked
        session()->setLocalManualMode(false);
        // The script has answered "Manual" for a while, yet 1 is reported until the connection is
        // renewed. The new word takes effect below.
        QCOMPARE(session()->networkMode(), 1);
        m_rpc.closeConnections();
        // Three closed connections give three pairs of false and true.
        QTRY_COMPARE(values(connection).size(), 6);
        QCOMPARE(session()->networkMode(), 2); // "Manual" is not "manual"
        m_script->setNetworkMode(QStringLiteral("dynamic"));
    }

    void ingestLists()
    {
        const QString unknown = QUuid().toString();
        m_script->setServiceDetailsList(TestRpc::AdminServerScript::IngestServers, {at("127.0.0.4")});
        // The option takes several addresses. They are added behind the server's own answer, as
        // the expected order 4, 5, 6 shows.
        parseArguments({"-ingest", "127.0.0.5", "127.0.0.6"});
        const QList<ServiceDetails> list = session()->ingestServersDetails();
        QStringList addresses;
        for (const ServiceDetails &details : list) {
            addresses << details.address.toString();
            QCOMPARE(details.password, unknown);
        }
        QCOMPARE(addresses, (QStringList {"127.0.0.4", "127.0.0.5", "127.0.0.6"}));

        // A failed call gives an empty list, so a caller cannot tell it from a server without
        // entries.
        m_rpc.handle(TestRpc::AdminServerScript::objectName(), TestRpc::AdminServerScript::TovaxIngestServers,
            TestRpc::Answer::exception("ServiceDetailsException", "broken"));
        QVERIFY(session()->tovaxIngestServersDetails().isEmpty());
        restoreScript();
    }

    // The system messages the session acts on, as the bus hands them to its handler.
    void userMessages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("value");
        // The return value of handleMessage(). It is true for the names the session deals with,
        // even if the value holds no usable user and nothing is emitted.
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("featuresChanged");
        QTest::addColumn<QStringList>("userFeatures");
        QTest::addColumn<int>("usersChanged");

        const QVariantMap grace {{"user_id", 2}, {"username", "grace"}, {"features", QStringList {"scan"}}};
        const QVariantMap other {{"user_id", 3}, {"username", "bob"}, {"features", QStringList {"scan"}}};
        QTest::newRow("permissions of the current user")
            << "user:updated:permissions" << grace << true << 1 << QStringList {"grace"} << 0;
        QTest::newRow("metadata of the current user")
            << "user:updated:metadata" << grace << true << 1 << QStringList {"grace"} << 0;
        // A change to another user is announced by name through userFeaturesChanged, but
        // featuresChanged stays silent, as the session's own rights are the same.
        QTest::newRow("permissions of another user")
            << "user:updated:permissions" << other << true << 0 << QStringList {"bob"} << 0;
        // The user_id is missing, so the user does not count as valid, although the name is that
        // of the current user.
        QTest::newRow("update without a valid user")
            << "user:updated:permissions" << QVariantMap {{"username", "grace"}} << true << 0 << QStringList() << 0;
        QTest::newRow("user added") << "user:added" << other << true << 0 << QStringList() << 1;
        QTest::newRow("user deleted") << "user:deleted" << other << true << 0 << QStringList() << 1;
        QTest::newRow("user added, no valid user") << "user:added" << QVariantMap() << true << 0 << QStringList() << 0;
        // Message names are compared with case, so this one is not recognized and is reported as
        // not handled.
        QTest::newRow("name in another case") << "User:Added" << other << false << 0 << QStringList() << 0;
        QTest::newRow("another message") << "clip:added" << other << false << 0 << QStringList() << 0;
    }

    void userMessages()
    {
        QFETCH(QString, name);
        QFETCH(QVariantMap, value);
        QFETCH(bool, handled);
        QFETCH(int, featuresChanged);
        QFETCH(QStringList, userFeatures);
        QFETCH(int, usersChanged);

        // The current user decides whether an update concerns the session itself, so the name is
        // set before the message is handed over.
        User::current().setUserName(QStringLiteral("grace"));
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        const Qorm::Features before = session()->enabledFeatures();
        QSignalSpy features(session(), &Admin::Server::featuresChanged);
        QSignalSpy user(session(), &Admin::Server::userFeaturesChanged);
        QSignalSpy users(session(), &Admin::Server::usersChanged);
        QCOMPARE(handler()->handleMessage(name, value), handled);
        QCOMPARE(features.size(), featuresChanged);
        QStringList names;
        for (const QList<QVariant> &arguments : user)
            names << arguments.at(0).toString();
        QCOMPARE(names, userFeatures);
        QCOMPARE(users.size(), usersChanged);
        // The features of the message are taken over at once: "scan" turns on the scan feature
        // without a new login. In the other rows the mask has to be the one the login gave.
        if (featuresChanged)
            QVERIFY(session()->isFeatureEnabled(Qorm::FeatureScan));
        else
            QCOMPARE(session()->enabledFeatures(), before);
    }

    // The debug output has to name the message and the user for tracing, but must not contain the
    // password from the message's value.
    void addedUserIsLoggedMasked()
    {
        MessageCapture capture;
        const QVariantMap user {{"user_id", 5}, {"username", "eve"}, {"password", "hunter2"}};
        QVERIFY(handler()->handleMessage(QStringLiteral("user:added"), user));
        const QString logged = capture.texts(QtDebugMsg).join('\n');
        QVERIFY(logged.contains(QStringLiteral("user:added")));
        QVERIFY(logged.contains(QStringLiteral("eve")));
        QVERIFY(!logged.contains(QStringLiteral("hunter2")));
    }

    void administratorMessages_data()
    {
        QTest::addColumn<QString>("currentUser");
        QTest::addColumn<QVariantMap>("value");
        QTest::addColumn<bool>("shown");

        QTest::newRow("to all, in capitals")
            << "grace" << QVariantMap {{"recipient", "ALL"}, {"message", "hi"}} << true;
        QTest::newRow("to the user, another case")
            << "grace" << QVariantMap {{"recipient", "Grace"}, {"message", "hi"}} << true;
        QTest::newRow("to someone else") << "grace" << QVariantMap {{"recipient", "bob"}, {"message", "hi"}} << false;
        QTest::newRow("no message key") << "grace" << QVariantMap {{"recipient", "all"}} << false;
        QTest::newRow("no recipient, a user") << "grace" << QVariantMap {{"message", "hi"}} << false;
        // A missing recipient matches an empty current user, so the message is shown before anyone
        // has logged in. With grace as the current user the same message is not shown.
        QTest::newRow("no recipient, no user") << "" << QVariantMap {{"message", "hi"}} << true;
        QTest::newRow("markup stays text")
            << "grace" << QVariantMap {{"recipient", "all"}, {"message", "<b>hi</b>"}} << true;
    }

    void administratorMessages()
    {
        QFETCH(QString, currentUser);
        QFETCH(QVariantMap, value);
        QFETCH(bool, shown);

        User::current().setUserName(currentUser);
        ScriptedModalCalls calls;
        // The answer is queued beforehand, so the session gets its reply at once and no real
        // dialog is opened.
        calls.answerNext(QMessageBox::Ok);
        session()->setModalCalls(&calls);
        // The result is false whether or not a box was shown, unlike the user messages above,
        // which report true.
        QCOMPARE(handler()->handleMessage(QStringLiteral("admin:user:message"), value), false);
        // The scripted calls are a local object, so the session has to let go of the pointer
        // before the slot ends.
        session()->setModalCalls(nullptr);
        QCOMPARE(calls.boxes().size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(calls.boxes().at(0).title, QStringLiteral("System Message"));
            QCOMPARE(calls.boxes().at(0).text, value.value("message").toString());
            QCOMPARE(calls.boxes().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QVERIFY(!calls.boxes().at(0).parent);
        }
    }

    // Disconnect orders that are not for this program leave the session alone.
    void disconnectNotForThisProgram_data()
    {
        QTest::addColumn<QVariantMap>("value");
        // Builds an order with a single session. Each row below differs from an order for this
        // program in one part only, so a comparison left out of the session would fail exactly one
        // row.
        const auto order = [](const QString &user, const QString &app, const QString &host) {
            return QVariantMap {{"username", user}, {"reason", "maintenance"},
                {"sessions", QVariantList {QVariantMap {{"app", app}, {"host", host}}}}};
        };
        const QString here = machineAddress();
        QTest::newRow("another host") << order("grace", "zuredi", "198.51.100.7");
        QTest::newRow("another application") << order("grace", "browse", here);
        QTest::newRow("another user") << order("bob", "zuredi", here);
    }

    void disconnectNotForThisProgram()
    {
        QFETCH(QVariantMap, value);
        User::current().setUserName(QStringLiteral("grace"));
        const QString name = QCoreApplication::applicationName();
        // The test's own application name would match none of the orders, and the rows for host
        // and user would then pass for the wrong reason. The name belongs to the process, so it is
        // set back right after the call.
        QCoreApplication::setApplicationName(QStringLiteral("Zuredi"));
        QCOMPARE(handler()->handleMessage(QStringLiteral("admin:user:disconnect"), value), false);
        QCoreApplication::setApplicationName(name);
        QVERIFY(session()->connected());
    }

    void channelsTakenAndGivenBack()
    {
        User::current().setUserName(QStringLiteral("grace"));
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        m_script->setChannels({{1, true, {}}, {2, false, {}}});
        QTRY_COMPARE(session()->channels(), 2);
        QSignalSpy changed(session(), &Admin::Server::channelsInUseChanged);
        QVERIFY(session()->acquire(1));
        // acquire() returns before the new user has to be visible, so the channel's user is
        // polled; the same goes for the release below.
        QTRY_COMPARE(session()->channelUser(1), QStringLiteral("grace"));
        QVERIFY(!session()->acquire(2)); // not allowed
        QCOMPARE(session()->acquiredChannels(), QList<int> {1});
        session()->release(1);
        QTRY_VERIFY(session()->channelUser(1).isEmpty());
        QVERIFY(!changed.isEmpty());
        // A channel the server has not listed has no user, and asking for one does no harm.
        QVERIFY(session()->channelUser(9).isEmpty());

        // Invalid ids ask nothing.
        MessageCapture capture;
        // The count is taken just before the two bad ids. If it is unchanged afterwards, 0 and -1
        // were turned away in the session and did not reach the server.
        const int calls = m_rpc.calls(TestRpc::AdminServerScript::objectName()).size();
        QVERIFY(!session()->acquire(0));
        session()->release(-1);
        QCOMPARE(m_rpc.calls(TestRpc::AdminServerScript::objectName()).size(), calls);
        QCOMPARE(capture.texts(QtWarningMsg),
            (QStringList {"Admin::Server::acquire: invalid id", "Admin::Server::release invalid id"}));
    }

    void rememberMe()
    {
        // Both answers come over one connection, so the setting is asked anew for each question
        // and not kept.
        m_script->setAllowRememberMe(false);
        QVERIFY(!session()->allowRememberMe());
        m_script->setAllowRememberMe(true);
        QVERIFY(session()->allowRememberMe());
        // A failed call does not allow what the administrator may have refused.
        m_rpc.handle(TestRpc::AdminServerScript::objectName(), 32, TestRpc::Answer::exception("X", "broken"));
        QVERIFY(!session()->allowRememberMe());
        restoreScript();
    }

    void mountDetails()
    {
        // The third text is empty, so the session treats the details as not filled in and does not
        // keep them. Once "c" arrives they are kept, and the x, y, z, w set later are not seen
        // until the reconnection below.
        m_script->setProxyMountDetails({"a", "b", "", "d"});
        QCOMPARE(session()->proxyMountDetails().text1, QStringLiteral("a"));
        m_script->setProxyMountDetails({"a", "b", "c", "d"});
        // Not filled before: asked again.
        QCOMPARE(session()->proxyMountDetails().text3, QStringLiteral("c"));
        m_script->setProxyMountDetails({"x", "y", "z", "w"});
        QCOMPARE(session()->proxyMountDetails().text3, QStringLiteral("c"));

        m_script->setScanMountDetails({"scanner", "pw"});
        QCOMPARE(session()->scanMountUserDetails().text1, QStringLiteral("scanner"));
        m_script->setAutomationMountDetails({"auto", "pw"});
        QCOMPARE(session()->automationMountUserDetails().text1, QStringLiteral("auto"));

        ProxyManagementConfig config;
        // An invalid configuration is not kept either, so the valid one is seen without a
        // reconnection.
        config.valid = false;
        m_script->setProxyManagementConfig(config);
        QVERIFY(!session()->proxyManagementConfig().valid);
        config.valid = true;
        m_script->setProxyManagementConfig(config);
        QVERIFY(session()->proxyManagementConfig().valid);

        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection), (QList<bool> {false, true}));
        QCOMPARE(session()->proxyMountDetails().text3, QStringLiteral("z"));

        // The connection is closed after the fault is set, because details already kept would hide
        // the failing call. The failure then shows as empty details.
        m_rpc.handle(TestRpc::AdminServerScript::objectName(), 14, TestRpc::Answer::exception("X", "broken"));
        m_rpc.closeConnections();
        QTRY_COMPARE(values(connection).size(), 4);
        QVERIFY(session()->scanMountUserDetails().text1.isEmpty());
        restoreScript();
    }

    void loggedInUsers()
    {
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 0);
        QSignalSpy changed(session(), &Admin::Server::loggedInUsersChanged);
        m_script->setLoggedInUsers({{"grace", QHostAddress("127.0.0.1"), Qorm::App(2)}});
        // The list reaches the session by a notification, so the test waits for the signal before
        // it reads it.
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(session()->loggedInUsers().size(), 1);
    }

    // The login dialog may finish more than once: the bus still hands each message over once.
    void setupCompleteInstallsOnce()
    {
        session()->setupComplete();
        session()->setupComplete();
        User::current().setUserName(QStringLiteral("grace"));
        ScriptedModalCalls calls;
        // Two answers are queued although one box is expected, so that a message delivered twice
        // would show up as a second box.
        calls.answerNext(QMessageBox::Ok);
        calls.answerNext(QMessageBox::Ok);
        session()->setModalCalls(&calls);
        // Sent through the bus and not through handler(), since the point is how often the bus
        // calls the session.
        SystemMessageHandler::instance()->handleMessage(
            SystemMessage(QStringLiteral("admin:user:message"), QVariantMap {{"recipient", "all"}, {"message", "hi"}}));
        session()->setModalCalls(nullptr);
        QCOMPARE(calls.boxes().size(), 1);
    }

    // Last, as it ends the session: an order naming this machine, program and user logs out,
    // ends the connection and reaches no receiver.
    void disconnectByAdministrator()
    {
        const QString host = machineAddress();
        // The order names its target by this address, so without one there is nothing to match and
        // the test is skipped.
        if (host.isEmpty())
            QSKIP("no network interface with a broadcast address");
        User::current().setUserName(QStringLiteral("grace"));
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(Qorm::AppZuredi), QString()), 0);
        // Method 5 is the logout call. The count starts before the order arrives, as init() has
        // logged the session out as well.
        const auto logouts = [this] {
            int count = 0;
            for (const TestRpc::Call &call : m_rpc.calls(TestRpc::AdminServerScript::objectName()))
                count += call.method == 5 ? 1 : 0;
            return count;
        };
        const int before = logouts();
        QSignalSpy loggedIn(session(), &Admin::Server::loggedInChanged);
        const QVariantMap order {{"username", "grace"}, {"reason", "Maintenance at six"},
            {"sessions", QVariantList {QVariantMap {{"app", "zuredi"}, {"host", host}}}}};
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Zuredi"));
        QCOMPARE(handler()->handleMessage(QStringLiteral("admin:user:disconnect"), order), false);
        QCoreApplication::setApplicationName(name);
        // The logout is sent without waiting for its answer: the stand-in sees it a moment later.
        QTRY_COMPARE(logouts(), before + 1);
        QVERIFY(!session()->connected());
        // The host is cleared too, which tells this ending from a lost connection. A test declared
        // after this one would wait in init() for a connection that does not come back.
        QVERIFY(session()->host().isNull());
        // The order ends the login without a loggedInChanged, unlike the losses in
        // reloginAfterLoss().
        QVERIFY(loggedIn.isEmpty());
        QCOMPARE(session()->login("grace", "hunter2", Qorm::App(2), QString()), 1);
    }

    // The directory is a member of the test object, while the pointer to it was installed
    // process-wide, so it is withdrawn before the object is destroyed. The client maker is taken
    // back for the same reason, as it leads to m_rest.
    void cleanupTestCase()
    {
        ManagedServerDirectory::install(nullptr);
        Admin::Server::setAdminClientMaker({});
    }

private:
    static Admin::Server *session() { return Admin::Server::instance(); }
    // A fault injected into one method replaced the script's handler: a new script answers again.
    void restoreScript()
    {
        // The new script is constructed before the assignment destroys the old one. The user zed
        // is not added here; init() does that before the next test.
        m_script = std::make_unique<TestRpc::AdminServerScript>(m_rpc);
        m_script->addUser(QStringLiteral("grace"), QStringLiteral("hunter2"));
        m_script->addUser(QStringLiteral("ada"), QStringLiteral("secret"));
    }

    // The session's handler of system messages, as the bus sees it.
    static SystemMessageHandlerInterface *handler()
    {
        // Takes the first child that implements the interface and gives null if there is none. The
        // tests call through the result directly, so they need the session to have that child from
        // the start.
        for (QObject *child : session()->children())
            if (auto *found = qobject_cast<SystemMessageHandlerInterface *>(child))
                return found;
        return nullptr;
    }
    // Resets the process-wide parser, registers the session's options again and parses; the first
    // element stands for the program name. A failed QVERIFY in a helper marks the test as failed
    // but returns only from the helper, so the caller goes on.
    static void parseArguments(const QStringList &arguments)
    {
        CommandLineParser::resetForTesting();
        Admin::Server::registerOptions();
        CommandLineParser::instance()->parse(QStringList {"zuredi"} + arguments);
        QVERIFY(!CommandLineParser::instance()->didError());
    }
    // Login calls the stand-in received, refused ones included.
    int loginAttempts() const
    {
        int count = 0;
        for (const TestRpc::Call &call : m_rpc.calls(TestRpc::AdminServerScript::objectName()))
            count += call.method == 4 ? 1 : 0;
        return count;
    }

    // Declared first and so destroyed last: the directory with the configuration file is removed
    // after the other members are gone.
    QTemporaryDir m_home;
    TestAdminService m_rest;
    // Created once m_rest runs, from its certificates, and held for the whole run, as later tests
    // still talk to that service.
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    // Declared ahead of m_script, which is built on this server. Members are destroyed in reverse
    // order, so the script goes first.
    TestRpc::Server m_rpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_script;
    LocalAdminDirectory m_directory;
};

// Creates a QCoreApplication without any GUI, so a real message box could not be shown; this is
// why the tests hand the session scripted modal calls.
QTEST_GUILESS_MAIN(TestAdminSession)

#include "tst_adminsession.moc"
