/*
 * Drives a scripted server over a real connection with the real client stub and checks both ends:
 * what the stub returns or throws, and what the script recorded. One server runs for the whole
 * class, while each test function and each data row gets a new script and a new stub, so the
 * scripted users, logins and channels start afresh. Calls answer synchronously, but server signals
 * reach the stub through the event loop, which is why signal counts are awaited and not read at
 * once.
 */
#include "AdminServerScript.h"
#include "TestRpcServer.h"

#include "services/iadmin/AdminServer.h"

#include <QSignalSpy>
#include <QtTest>

// The scripted "AdminServer" of the RPC stand-in, driven through the real stub: what the session
// and login tests of later work stand on.
class TestAdminScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void versions();
    void login_data();
    void login();
    void channelsTakenAndReleased();
    void loggedInUsersFollowLogins();
    void detailsAndSwitches();
    void forgottenLoginsAndInjectedFaults();

private:
    TestRpc::Server m_server;
    std::unique_ptr<TestRpc::AdminServerScript> m_admin;
    std::unique_ptr<iadmin::AdminServer> m_stub;
};

namespace {

// Turns the outcome of a call into one comparable string: empty when nothing was thrown, the bare
// reason for a LoginException, and message() for other QRPC exceptions, which puts the type in
// front, as in "ChannelException: not logged in". The LoginException handler has to come first, or
// the general one would take it, LoginException being a QRPC::Exception too.
QString refusal(const std::function<void()> &action)
{
    try {
        action();
    } catch (const iadmin::LoginException &exception) {
        return exception.reason();
    } catch (const QRPC::Exception &exception) {
        return exception.message();
    }
    return QString();
}

} // namespace

void TestAdminScript::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestAdminScript::init()
{
    m_admin = std::make_unique<TestRpc::AdminServerScript>(m_server);
    m_admin->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
    m_stub = std::make_unique<iadmin::AdminServer>();
    m_stub->setTimeout(10000);
    m_stub->connectToServer(m_server.host(), m_server.port());
}

void TestAdminScript::cleanup()
{
    // Taken down in the reverse order of init(): the client goes first, then the script, and
    // closing what is left gives the next row a server without old connections.
    m_stub.reset();
    m_admin.reset();
    m_server.closeConnections();
}

void TestAdminScript::versions()
{
    QCOMPARE(m_stub->version().toString(Version::All), QStringLiteral("3.2.1"));
    QCOMPARE(m_stub->release().toString(Version::All), QStringLiteral("2023.1.0"));
    QCOMPARE(m_stub->build(), QStringLiteral("test-build"));
    m_admin->setVersion(Version(3, 3, 0));
    QCOMPARE(m_stub->version().toString(Version::All), QStringLiteral("3.3.0"));
}

void TestAdminScript::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("accepted") << "anna"
                              << "secret" << QString() << QString();
    QTest::newRow("unknown user") << "nobody"
                                  << "secret" << QString() << "bad_user##Unknown user";
    QTest::newRow("wrong password") << "anna"
                                    << "Secret" << QString() << "bad_password##Wrong password";
    QTest::newRow("no database") << "anna"
                                 << "secret"
                                 << "no_database"
                                 << "no_database##The database is not reachable";
    // A code with no text after it: section() finds no "##" and yields an empty text, and the
    // expected reason is then the code alone, without a separator.
    QTest::newRow("code alone") << "anna"
                                << "secret"
                                << "no_velmorant"
                                << "no_velmorant";
}

void TestAdminScript::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, code);
    QFETCH(QString, refusal);
    // For "no_database##The database is not reachable" the script gets the code and the part after
    // "##", so the row's expected string is also its set-up. Rows without a code are left to the
    // script's own check of user and password.
    if (!code.isEmpty())
        m_admin->refuseLogins(code, refusal.section(QStringLiteral("##"), 1));
    // The column variable hides the helper of the same name, hence the "::". A failing QVERIFY
    // returns from the lambda only, so the checks below still run.
    const QString got
        = ::refusal([&] { QVERIFY(m_stub->login(user, password, Qorm::AppZuredi, QStringLiteral("Qorm/test"))); });
    QCOMPARE(got, refusal);
    QCOMPARE(m_admin->loginCount(), refusal.isEmpty() ? 1 : 0);
    // The last call on the server is this login, so its connection is the one that must, or must
    // not, carry the user.
    QCOMPARE(m_admin->loggedInUser(m_server.lastCall().connection), refusal.isEmpty() ? user : QString());
}

void TestAdminScript::channelsTakenAndReleased()
{
    QSignalSpy changed(m_stub.get(), &iadmin::AdminServer::channelStatusChanged);
    m_admin->setChannels({{1, true, QString()}, {2, false, QString()}, {3, true, QStringLiteral("bob")}});
    QTRY_COMPARE(changed.size(), 1);
    changed.clear();
    // Not logged in.
    QCOMPARE(refusal([&] { m_stub->acquireChannel(1); }), QStringLiteral("ChannelException: not logged in"));
    m_stub->login(QStringLiteral("anna"), QStringLiteral("secret"), Qorm::AppZuredi, QString());
    QVERIFY(m_stub->acquireChannel(1));
    QVERIFY(!m_stub->acquireChannel(2)); // not allowed
    QVERIFY(!m_stub->acquireChannel(3)); // held by another
    QCOMPARE(refusal([&] { m_stub->acquireChannel(9); }), QStringLiteral("ChannelException: no channel 9"));
    QCOMPARE(m_stub->getChannelStatus().at(0).user, QStringLiteral("anna"));
    // One change for the one successful acquire; the refused ones add nothing. The release below
    // brings the total to 2.
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<QList<iadmin::ChannelStatus>>().at(0).user, QStringLiteral("anna"));
    m_stub->releaseChannel(1);
    QCOMPARE(refusal([&] { m_stub->releaseChannel(3); }), QStringLiteral("ChannelException: channel 3 is not yours"));
    QTRY_COMPARE(changed.size(), 2);
    QVERIFY(m_admin->channels().at(0).user.isEmpty());

    const QUuid server = QUuid::createUuid();
    m_admin->setChannelServer(1, server, QStringLiteral("ingest-1"));
    m_admin->setChannelCodecs(1, {{9, QStringLiteral("XDCAM")}});
    m_admin->setChannelInputs(1, {{server, QStringLiteral("plug"), 1, QStringLiteral("Cam")}});
    QCOMPARE(m_stub->getServer(1), server);
    QCOMPARE(m_stub->getServerName(1), QStringLiteral("ingest-1"));
    QCOMPARE(m_stub->getUserCodecs(1).size(), 1);
    QCOMPARE(m_stub->getUserInputs(1).at(0).userName, QStringLiteral("Cam"));
}

void TestAdminScript::loggedInUsersFollowLogins()
{
    QSignalSpy changed(m_stub.get(), &iadmin::AdminServer::loggedInUsersChanged);
    QVERIFY(m_stub->getLoggedInUsers().isEmpty());
    m_stub->login(QStringLiteral("anna"), QStringLiteral("secret"), Qorm::AppIngest, QString());
    const QList<iadmin::LoggedInUser> users = m_stub->getLoggedInUsers();
    QCOMPARE(users.size(), 1);
    QCOMPARE(users.at(0).user, QStringLiteral("anna"));
    QCOMPARE(users.at(0).application, Qorm::AppIngest);
    QTRY_COMPARE(changed.size(), 1);
    m_stub->logout();
    // The spy is not cleared, so 2 means one change for the login and one for the logout.
    QTRY_COMPARE(changed.size(), 2);
    QVERIFY(m_stub->getLoggedInUsers().isEmpty());
}

void TestAdminScript::detailsAndSwitches()
{
    ServiceDetails database;
    database.address = QHostAddress(QStringLiteral("127.0.0.1"));
    database.port = 3306;
    m_admin->setServiceDetails(TestRpc::AdminServerScript::DatabaseServer, database);
    m_admin->setServiceDetailsList(TestRpc::AdminServerScript::IngestServers, {database, database});
    QCOMPARE(m_stub->getDatabaseServerDetails(), database);
    // This address was not set on the script, so an invalid ServiceDetails comes back and no
    // exception.
    QVERIFY(!m_stub->getFileServerDetails().isValid());
    QCOMPARE(m_stub->getIngestServersDetails().size(), 2);

    QCOMPARE(m_stub->getNetworkMode(), QStringLiteral("dynamic"));
    m_stub->setNetworkMode(QStringLiteral("manual"));
    QCOMPARE(m_admin->networkMode(), QStringLiteral("manual"));
    QVERIFY(m_stub->getAllowRememberMe());
    m_stub->setAllowRememberMe(false);
    QVERIFY(!m_admin->allowRememberMe());
    m_stub->setKebEnabled(true);
    QVERIFY(m_stub->getKebEnabled());
}

void TestAdminScript::forgottenLoginsAndInjectedFaults()
{
    m_stub->login(QStringLiteral("anna"), QStringLiteral("secret"), Qorm::AppZuredi, QString());
    m_admin->forgetLogins();
    QCOMPARE(refusal([&] { m_stub->acquireChannel(1); }), QStringLiteral("ChannelException: not logged in"));
    // A handler added later replaces the script's for its method.
    m_server.handle(TestRpc::AdminServerScript::objectName(), 27, TestRpc::Answer::close());
    // 27 is getNetworkMode(). The connection is closed instead of answered, so the waiting call
    // ends in an exception.
    QCOMPARE(refusal([&] { m_stub->getNetworkMode(); }),
        QStringLiteral("QRPC::LostConnectionException: waitForResponse: lost connection to the server"));
}

QTEST_GUILESS_MAIN(TestAdminScript)
#include "tst_adminscript.moc"
