/*
 * Checks the client stub byte by byte against a server that gives canned answers. Requests and
 * replies are written by hand as hex, so an error made alike in encoding and decoding cannot
 * cancel out. A request is a 32-bit method index and its arguments, a reply a 16-bit status and
 * its result, a signal a 32-bit signal index and its arguments. The stub, its connection and the
 * server live in one fixture for the whole class, so a test has to leave the connection usable and
 * set back whatever it switches.
 */
#include "MessageCapture.h"
#include "StubFixture.h"
#include "TestRpcServer.h"

#include "services/iadmin/AdminServer.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>

using TestRpc::Answer;
using TestRpc::fromHex;
using TestRpc::hex;

using StubCall = std::function<void(iadmin::AdminServer &)>;
// A std::function type can be a test data column only once it is declared to Qt's meta-type
// system; rows can then carry the call itself. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(StubCall)
using ExceptionCheck = std::function<bool(const QRPC::Exception &)>;
Q_DECLARE_METATYPE(ExceptionCheck)

namespace iadmin {

// Takes the channel list through a queued connection made by signature, as the admin session
// does, in a thread of its own.
class StatusReceiver : public QObject
{
    Q_OBJECT

public:
    // last and thread are written in the receiver's thread and may be read elsewhere only after it
    // has ended; calls is atomic because the test polls it meanwhile.
    QList<ChannelStatus> last;
    QThread *thread = nullptr;
    std::atomic<int> calls {0};

public slots:
    // The type is written without its namespace because moc keeps the spelling as it stands, and a
    // connection made by text must match QList<ChannelStatus> exactly. For the short name to
    // compile, the class has to live in iadmin.
    void onChannelStatusChanged(const QList<ChannelStatus> &status)
    {
        last = status;
        thread = QThread::currentThread();
        // Raised last, so a reader that sees 1 knows that both fields are filled.
        ++calls;
    }
};

} // namespace iadmin

namespace {

const QString adminObject = QStringLiteral("AdminServer"); // as the handshake names it

// Hand-written payload pieces.
// Version 3.0.1, sub-revision unset.
const char versionHex[] = "00000003 00000000 00000001 ffffffff";
// ServiceDetails: IPv4 10.0.0.5, port 3306, user "db", password "pw", null root.
const char detailsHex[] = "00 0a000005 0cea 00000004 00640062 00000004 00700077 ffffffff";
// Three channels: 1 allowed and free (null user), 2 held by "bob", 3 allowed (empty user).
const char channelsHex[] = "00000003 00000001 01 ffffffff 00000002 00 00000006 0062006f0062 00000003 01 00000000";

// The decoded form of detailsHex, for comparison: 0cea is 3306, and text lengths count bytes, so
// the two UTF-16 characters of "db" take 00000004. The root stays null, as ffffffff says.
ServiceDetails databaseDetails()
{
    ServiceDetails details;
    details.address = QHostAddress(QStringLiteral("10.0.0.5"));
    details.port = 3306;
    details.username = QStringLiteral("db");
    details.password = QStringLiteral("pw");
    return details;
}

// The decoded form of channelsHex. QString's equality treats null and empty alike, so the null
// user of channel 3 also stands for its zero-length text on the wire.
QList<iadmin::ChannelStatus> threeChannels()
{
    return {{1, true, QString()}, {2, false, QStringLiteral("bob")}, {3, true, QString()}};
}

// Sixteen different bytes, 01 to 10 in hex, so a field read in the wrong byte order or place shows
// up.
const QUuid serverId(QStringLiteral("{01020304-0506-0708-090a-0b0c0d0e0f10}"));

} // namespace

class TestAdminServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void methods_data();
    void methods();
    void successStatuses_data();
    void successStatuses();
    void exceptions_data();
    void exceptions();
    void malformedReplies_data();
    void malformedReplies();
    void serverSignals_data();
    void serverSignals();
    void channelListThroughAQueuedConnection();
    void tracesNameTheMethodAndNeverThePassword();
    void names();

private:
    void answer(qint32 method, const QByteArray &reply) { m_fixture.answer(method, reply); }

    TestRpc::StubFixture<iadmin::AdminServer> m_fixture;
    // Both references are bound to members of m_fixture, which therefore has to be declared above
    // them.
    TestRpc::Server &m_server = m_fixture.server;
    iadmin::AdminServer &m_stub = m_fixture.stub;
};

void TestAdminServer::initTestCase()
{
    m_fixture.start();
}

void TestAdminServer::init()
{
    m_server.clearCalls();
}

// One row for a call: the lambda makes it and checks the decoded result, the second column is the
// exact request, the third the reply to feed. Index 00000006 with 00000003, for example, is
// acquireChannel(3), and 0000 01 answers it with success and true.
void TestAdminServer::methods_data()
{
    QTest::addColumn<StubCall>("call");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("pingServer") << StubCall([](iadmin::AdminServer &s) { s.pingServer(); }) << hex("00000000")
                                << hex("0000");
    QTest::newRow("version") << StubCall([](iadmin::AdminServer &s) {
        const Version version = s.version();
        QCOMPARE(version.major, 3);
        QCOMPARE(version.minor, 0);
        QCOMPARE(version.revision, 1);
        // ffffffff is read as a signed -1, the mark of an unset sub-revision.
        QCOMPARE(version.subRevision, -1);
    }) << hex("00000001") << hex("0000", versionHex);
    QTest::newRow("build") << StubCall([](iadmin::AdminServer &s) { QCOMPARE(s.build(), QStringLiteral("b123")); })
                           << hex("00000002") << hex("0000 00000008 0062003100320033");
    QTest::newRow("release") << StubCall([](iadmin::AdminServer &s) {
        const Version release = s.release();
        QCOMPARE(release.toString(Version::All), QStringLiteral("2023.1.0.7"));
    }) << hex("00000003") << hex("0000 000007e7 00000001 00000000 00000007");
    // User name, password, application (4: "zuredi"), user agent.
    QTest::newRow("login") << StubCall([](iadmin::AdminServer &s) {
        QVERIFY(s.login(QStringLiteral("anna"), QStringLiteral("s3cr3t"), Qorm::AppZuredi, QStringLiteral("Qorm/1")));
    })
                           << hex("00000004 00000008 0061006e006e0061 0000000c 007300330063007200330074",
                                  "00000004 0000000c 0051006f0072006d002f0031")
                           << hex("0000 01");
    // Null strings go out as the length ffffffff with no bytes behind it, not as an empty text,
    // which would be 00000000. A false answer is a result and throws nothing.
    QTest::newRow("login answered false")
        << StubCall([](iadmin::AdminServer &s) { QVERIFY(!s.login(QString(), QString(), Qorm::AppNone, QString())); })
        << hex("00000004 ffffffff ffffffff 00000000 ffffffff") << hex("0000 00");
    QTest::newRow("logout") << StubCall([](iadmin::AdminServer &s) { s.logout(); }) << hex("00000005") << hex("0000");
    QTest::newRow("acquireChannel") << StubCall([](iadmin::AdminServer &s) { QVERIFY(s.acquireChannel(3)); })
                                    << hex("00000006 00000003") << hex("0000 01");
    QTest::newRow("acquireChannel refused") << StubCall([](iadmin::AdminServer &s) { QVERIFY(!s.acquireChannel(-1)); })
                                            << hex("00000006 ffffffff") << hex("0000 00");
    QTest::newRow("releaseChannel") << StubCall([](iadmin::AdminServer &s) { s.releaseChannel(3); })
                                    << hex("00000007 00000003") << hex("0000");
    QTest::newRow("getChannelStatus") << StubCall([](iadmin::AdminServer &s) {
        QCOMPARE(s.getChannelStatus(), threeChannels());
    }) << hex("00000008") << hex("0000", channelsHex);
    QTest::newRow("getChannelStatus empty")
        << StubCall([](iadmin::AdminServer &s) { QVERIFY(s.getChannelStatus().isEmpty()); }) << hex("00000008")
        << hex("0000 00000000");
    QTest::newRow("getUserCodecs") << StubCall([](iadmin::AdminServer &s) {
        const QList<iadmin::Codec> expected {{9, QStringLiteral("XDCAM")}, {3, QStringLiteral("PRO")}};
        QCOMPARE(s.getUserCodecs(4), expected);
    }) << hex("00000009 00000004")
                                   << hex("0000 00000002 00000009 0000000a 0058004400430041004d",
                                          "00000003 00000006 00500052004f");
    QTest::newRow("getUserInputs") << StubCall([](iadmin::AdminServer &s) {
        // The id as 16 raw bytes, then text, number and text; "Cam A" has five characters and so
        // 0000000a bytes.
        const QList<iadmin::Source> expected {{serverId, QStringLiteral("plug"), 2, QStringLiteral("Cam A")}};
        QCOMPARE(s.getUserInputs(4), expected);
    }) << hex("0000000a 00000004")
                                   << hex("0000 00000001 0102030405060708090a0b0c0d0e0f10 00000008 0070006c00750067",
                                          "00000002 0000000a 00430061006d00200041");
    QTest::newRow("getServer") << StubCall([](iadmin::AdminServer &s) { QCOMPARE(s.getServer(5), serverId); })
                               << hex("0000000b 00000005") << hex("0000 0102030405060708090a0b0c0d0e0f10");
    QTest::newRow("getServer null") << StubCall([](iadmin::AdminServer &s) { QVERIFY(s.getServer(5).isNull()); })
                                    << hex("0000000b 00000005") << hex("0000 00000000000000000000000000000000");
    QTest::newRow("getLoggedInUsers") << StubCall([](iadmin::AdminServer &s) {
        // The three address forms: kind 00 with four bytes for IPv4, kind ff with nothing for a
        // null address, kind 01 with sixteen bytes and a scope id, null here, for IPv6. Each entry
        // ends in the application as a 32-bit value, so 00000080 belongs to AppIngest.
        const QList<iadmin::LoggedInUser> expected {
            {QStringLiteral("anna"), QHostAddress(QStringLiteral("127.0.0.1")), Qorm::AppZuredi},
            {QStringLiteral("bob"), QHostAddress(), Qorm::AppIngest},
            {QStringLiteral("cy"), QHostAddress(QStringLiteral("::1")), Qorm::AppBrowse}};
        QCOMPARE(s.getLoggedInUsers(), expected);
    }) << hex("0000000c")
                                      << hex("0000 00000003 00000008 0061006e006e0061 00 7f000001 00000004",
                                             "00000006 0062006f0062 ff 00000080",
                                             "00000004 00630079 01 00000000000000000000000000000001 ffffffff 00000001");
    QTest::newRow("getProxyMountDetails") << StubCall([](iadmin::AdminServer &s) {
        const iadmin::ProxyMountDetails expected {
            QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()};
        QCOMPARE(s.getProxyMountDetails(), expected);
    }) << hex("0000000d") << hex("0000 00000002 0061 00000002 0062 00000002 0063 ffffffff");
    QTest::newRow("getScanMountDetails") << StubCall([](iadmin::AdminServer &s) {
        const iadmin::UserDetails expected {QStringLiteral("u"), QStringLiteral("p")};
        QCOMPARE(s.getScanMountDetails(), expected);
    }) << hex("0000000e") << hex("0000 00000002 0075 00000002 0070");
    QTest::newRow("getAutomationMountDetails") << StubCall([](iadmin::AdminServer &s) {
        const iadmin::UserDetails details = s.getAutomationMountDetails();
        // Asked separately because a comparison of strings would take null for empty; ffffffff
        // must stay null and 00000000 must not become null.
        QVERIFY(details.text1.isNull());
        QVERIFY(!details.text2.isNull() && details.text2.isEmpty());
    }) << hex("0000000f") << hex("0000 ffffffff 00000000");
    // Flags valid, enabled, archived, offline, unknown, old; age 30; exclude; ["S1"]; scheduled;
    // 12:00; 2024-03-01; every 7 days; the last flag.
    QTest::newRow("getProxyManagementConfig") << StubCall([](iadmin::AdminServer &s) {
        const ProxyManagementConfig config = s.getProxyManagementConfig();
        QVERIFY(config.valid);
        QVERIFY(config.enabled);
        QVERIFY(!config.deleteArchived);
        QVERIFY(config.deleteOffline);
        QVERIFY(!config.deleteUnknown);
        QVERIFY(config.deleteOld);
        QCOMPARE(config.maximumAgeInDays, 30);
        QVERIFY(config.excludeMediaSpaces);
        QCOMPARE(config.mediaSpaces, QStringList {QStringLiteral("S1")});
        QVERIFY(config.scheduled);
        // A QTime is sent as milliseconds since midnight: 02932e00 is 43,200,000, which is twelve
        // hours.
        QCOMPARE(config.startTime, QTime(12, 0));
        // A QDate is sent as a 64-bit Julian day: 258ad3 is 2460371, the first of March 2024.
        QCOMPARE(config.startDate, QDate(2024, 3, 1));
        // Compared as text; the 7 is the third of the six numbers, the days.
        QCOMPARE(config.repeat.toString(), TimeInterval(0, 0, 7, 0, 0, 0).toString());
        QVERIFY(!config.buildDetails);
    }) << hex("00000010")
                                              << hex("0000 01 01 00 01 00 01 0000001e 01 00000001 00000004 00530031",
                                                     "01 02932e00 0000000000258ad3",
                                                     "00000000 00000000 00000007 00000000 00000000 00000000 00");

    // Methods that differ only in their index share one reply and one check. The jump from 22 to
    // 24 leaves out 23, getIngestServersDetails(), which returns a list and has its own row below.
    const struct
    {
        const char *name;
        qint32 index;
        ServiceDetails (iadmin::AdminServer::*method)() const;
    } details[] = {
        {"getVelmorantMasterServerDetails", 17, &iadmin::AdminServer::getVelmorantMasterServerDetails},
        {"getDatabaseServerDetails", 18, &iadmin::AdminServer::getDatabaseServerDetails},
        {"getFileServerDetails", 19, &iadmin::AdminServer::getFileServerDetails},
        {"getScanServerDetails", 20, &iadmin::AdminServer::getScanServerDetails},
        {"getAutomationServerDetails", 21, &iadmin::AdminServer::getAutomationServerDetails},
        {"getPelorinServerDetails", 22, &iadmin::AdminServer::getPelorinServerDetails},
        {"getKebMasterServerDetails", 24, &iadmin::AdminServer::getKebMasterServerDetails},
        {"getDevicecontrolServerDetails", 33, &iadmin::AdminServer::getDevicecontrolServerDetails},
    };
    for (const auto &row : details) {
        // The lambda runs later, from methods(), when this array is gone, so it has to hold its
        // own copy of the member pointer.
        const auto method = row.method;
        QTest::newRow(row.name) << StubCall([method](iadmin::AdminServer &s) {
            const ServiceDetails got = (s.*method)();
            QCOMPARE(got, databaseDetails());
            // Asked on its own, since QString's equality cannot tell a null text from an empty
            // one.
            QVERIFY(got.root.isNull());
        }) << TestRpc::encode(row.index)
                                << hex("0000", detailsHex);
    }
    // The second entry is a default ServiceDetails: null address, port 0 and three null texts. It
    // stays in the list as an entry and is not skipped.
    QTest::newRow("getIngestServersDetails") << StubCall([](iadmin::AdminServer &s) {
        QCOMPARE(s.getIngestServersDetails(), (QList<ServiceDetails> {databaseDetails(), ServiceDetails()}));
    }) << hex("00000017") << hex("0000 00000002", detailsHex, "ff 0000 ffffffff ffffffff ffffffff");
    QTest::newRow("setKebEnabled true") << StubCall([](iadmin::AdminServer &s) { s.setKebEnabled(true); })
                                        << hex("00000019 01") << hex("0000");
    QTest::newRow("setKebEnabled false") << StubCall([](iadmin::AdminServer &s) { s.setKebEnabled(false); })
                                         << hex("00000019 00") << hex("0000");
    QTest::newRow("getKebEnabled") << StubCall([](iadmin::AdminServer &s) { QVERIFY(s.getKebEnabled()); })
                                   << hex("0000001a") << hex("0000 01");
    QTest::newRow("getNetworkMode") << StubCall([](iadmin::AdminServer &s) {
        QCOMPARE(s.getNetworkMode(), QStringLiteral("manual"));
    }) << hex("0000001b") << hex("0000 0000000c 006d0061006e00750061006c");
    QTest::newRow("setNetworkMode") << StubCall([](iadmin::AdminServer &s) { s.setNetworkMode(QStringLiteral("dyn")); })
                                    << hex("0000001c 00000006 00640079006e") << hex("0000");
    QTest::newRow("getServerName") << StubCall([](iadmin::AdminServer &s) {
        QCOMPARE(s.getServerName(6), QStringLiteral("S1"));
    }) << hex("0000001d 00000006") << hex("0000 00000004 00530031");
    QTest::newRow("getTovaxIngestServersDetails")
        << StubCall([](iadmin::AdminServer &s) { QVERIFY(s.getTovaxIngestServersDetails().isEmpty()); })
        << hex("0000001e") << hex("0000 00000000");
    QTest::newRow("setAllowRememberMe") << StubCall([](iadmin::AdminServer &s) { s.setAllowRememberMe(false); })
                                        << hex("0000001f 00") << hex("0000");
    QTest::newRow("getAllowRememberMe") << StubCall([](iadmin::AdminServer &s) { QVERIFY(!s.getAllowRememberMe()); })
                                        << hex("00000020") << hex("0000 00");
}

void TestAdminServer::methods()
{
    QFETCH(StubCall, call);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    m_fixture.checkCall(call, request, reply);
}

void TestAdminServer::successStatuses_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("0") << hex("0000");
    QTest::newRow("2") << hex("0002");
    QTest::newRow("-1") << hex("ffff");
    // Both bytes of the status count: 0100 is 256, yet read by its first byte alone it would look
    // like the failing 1.
    QTest::newRow("256") << hex("0100");
}

void TestAdminServer::successStatuses()
{
    // Any status but 1 is success: the result follows; a call without a result ignores what
    // comes after the status.
    QFETCH(QByteArray, status);
    // The result byte 01 must come out as true, which shows that the status was passed over and
    // not taken for a failure.
    answer(26, status + hex("01"));
    QVERIFY(m_stub.getKebEnabled());
    answer(5, status + hex("deadbeef"));
    m_stub.logout();
    answer(25, status);
    m_stub.setKebEnabled(true);
}

// isClass tests the C++ class that was thrown, type and reason its texts, warnings what was
// logged. A row with a known name expects its reason unchanged and no warning; a row with an
// unknown name expects the substitute built in unknownRow.
void TestAdminServer::exceptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ExceptionCheck>("isClass");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("warnings");

    using Check = ExceptionCheck;
    // Makes a check for one class. The argument is a null pointer used for its type alone and is
    // never dereferenced; dynamic_cast then accepts E and classes derived from it.
    const auto is = [](auto *witness) {
        using E = std::remove_pointer_t<decltype(witness)>;
        return Check([](const QRPC::Exception &e) { return dynamic_cast<const E *>(&e) != nullptr; });
    };
    // Has to be the same text as the payload sent in exceptions().
    const QString message = QStringLiteral("no_database##The database is down");
    QTest::newRow("LoginException, reason unchanged")
        << "LoginException" << is((iadmin::LoginException *)nullptr) << "LoginException" << message << QStringList();
    QTest::newRow("ChannelException") << "ChannelException" << is((iadmin::ChannelException *)nullptr)
                                      << "ChannelException" << message << QStringList();
    QTest::newRow("ServiceDetailsException, declared by no method")
        << "ServiceDetailsException" << is((iadmin::ServiceDetailsException *)nullptr) << "ServiceDetailsException"
        << message << QStringList();
    QTest::newRow("ProxyException") << "ProxyException" << is((iadmin::ProxyException *)nullptr) << "ProxyException"
                                    << message << QStringList();
    QTest::newRow("server's time-out, not a local one")
        << "QRPC::TimeoutException" << is((QRPC::TimeoutException *)nullptr) << "QRPC::TimeoutException" << message
        << QStringList();
    QTest::newRow("not connected") << "QRPC::NotConnectedException" << is((QRPC::NotConnectedException *)nullptr)
                                   << "QRPC::NotConnectedException" << message << QStringList();
    QTest::newRow("already connected") << "QRPC::AlreadyConnectedException"
                                       << is((QRPC::AlreadyConnectedException *)nullptr)
                                       << "QRPC::AlreadyConnectedException" << message << QStringList();
    QTest::newRow("connect failed") << "QRPC::ConnectFailedException" << is((QRPC::ConnectFailedException *)nullptr)
                                    << "QRPC::ConnectFailedException" << message << QStringList();
    QTest::newRow("lost connection") << "QRPC::LostConnectionException" << is((QRPC::LostConnectionException *)nullptr)
                                     << "QRPC::LostConnectionException" << message << QStringList();
    const QString unknown = QStringLiteral("QRPC::UnknownExceptionException");
    // A name the stub does not know becomes UnknownExceptionException, with the name moved into
    // the reason: "DiskFullException: no_database##The database is down". The empty name gives a
    // reason that starts with the colon.
    const auto unknownRow = [&](const char *row, const QString &name) {
        QTest::newRow(row) << name << is((QRPC::UnknownExceptionException *)nullptr) << unknown
                           << name + QStringLiteral(": ") + message
                           << QStringList {QStringLiteral("Exception %1 was not declared in the vomre file").arg(name)};
    };
    unknownRow("unknown name", QStringLiteral("DiskFullException"));
    // Names are matched by case, so neither spelling is taken for the stub's own exception.
    unknownRow("own name in other case", QStringLiteral("loginexception"));
    unknownRow("own name in capitals", QStringLiteral("CHANNELEXCEPTION"));
    // A QRPC:: prefix is not enough: these two names are handled as unknown, unlike the five
    // above.
    unknownRow("orb exception", QStringLiteral("QRPC::OrbException"));
    unknownRow("failed write", QStringLiteral("QRPC::FailedWriteException"));
    unknownRow("another interface's name", QStringLiteral("DirectoryListingException"));
    unknownRow("empty name", QString());
}

void TestAdminServer::exceptions()
{
    QFETCH(QString, name);
    QFETCH(ExceptionCheck, isClass);
    QFETCH(QString, type);
    QFETCH(QString, reason);
    QFETCH(QStringList, warnings);
    // Whatever the method declared: getUserCodecs declares ChannelException only.
    answer(9, TestRpc::exceptionPayload(name, QStringLiteral("no_database##The database is down")));
    // Installed after the answer is set up, so it holds only what the call itself logs.
    MessageCapture capture;
    try {
        m_stub.getUserCodecs(1);
        QFAIL("nothing thrown");
    } catch (const QRPC::Exception &exception) {
        QVERIFY(isClass(exception));
        QCOMPARE(exception.type(), type);
        QCOMPARE(exception.reason(), reason);
    }
    QCOMPARE(capture.warnings(), warnings);
    // The connection is left as it was.
    QCOMPARE(m_stub.socketState(), QAbstractSocket::ConnectedState);
}

// The method column picks the index whose answer is replaced, and name is what the error text must
// mention after "AdminServer::".
void TestAdminServer::malformedReplies_data()
{
    QTest::addColumn<qint32>("method");
    QTest::addColumn<StubCall>("call");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("name");

    QTest::newRow("version cut short") << 1 << StubCall([](iadmin::AdminServer &s) { s.version(); })
                                       << hex("0000 00000003 00000000") << "version";
    QTest::newRow("login with an empty reply") << 4 << StubCall([](iadmin::AdminServer &s) {
        s.login(QStringLiteral("a"), QStringLiteral("b"), Qorm::AppZuredi, QString());
    }) << QByteArray(0, '\0') << "login";
    QTest::newRow("login with a null reply") << 4 << StubCall([](iadmin::AdminServer &s) {
        s.login(QStringLiteral("a"), QStringLiteral("b"), Qorm::AppZuredi, QString());
    }) << QByteArray() << "login";
    QTest::newRow("logout with half a status")
        << 5 << StubCall([](iadmin::AdminServer &s) { s.logout(); }) << hex("00") << "logout";
    // Success was reported, but without its byte the result must not pass for false.
    QTest::newRow("a status and no bool")
        << 26 << StubCall([](iadmin::AdminServer &s) { s.getKebEnabled(); }) << hex("0000") << "getKebEnabled";
    QTest::newRow("id cut short") << 11 << StubCall([](iadmin::AdminServer &s) { s.getServer(1); })
                                  << hex("0000 01020304") << "getServer";
    QTest::newRow("three channels counted, one sent")
        << 8 << StubCall([](iadmin::AdminServer &s) { s.getChannelStatus(); })
        << hex("0000 00000003 00000001 01 ffffffff") << "getChannelStatus";
    QTest::newRow("count of two thousand million and nothing")
        << 8 << StubCall([](iadmin::AdminServer &s) { s.getChannelStatus(); }) << hex("0000 7fffffff")
        << "getChannelStatus";
    QTest::newRow("count of all ones") << 10 << StubCall([](iadmin::AdminServer &s) { s.getUserInputs(1); })
                                       << hex("0000 ffffffff") << "getUserInputs";
    // 7ffffffe is an even number, so it is the missing bytes and not an odd length that must be
    // noticed.
    QTest::newRow("text longer than the reply") << 27 << StubCall([](iadmin::AdminServer &s) { s.getNetworkMode(); })
                                                << hex("0000 7ffffffe 0061") << "getNetworkMode";
    // All three announced bytes are there, but UTF-16 text takes two bytes a unit, so 3 cannot be
    // a length.
    QTest::newRow("text of an odd byte count")
        << 2 << StubCall([](iadmin::AdminServer &s) { s.build(); }) << hex("0000 00000003 006100") << "build";
    // 05 is none of the address kinds 00, 01 and ff used in methods_data().
    QTest::newRow("address of an unknown kind") << 12 << StubCall([](iadmin::AdminServer &s) { s.getLoggedInUsers(); })
                                                << hex("0000 00000001 00000002 0061 05 00000004") << "getLoggedInUsers";
    // The bad count sits inside a structure, behind flags and an age that can be read; the error
    // has to reach the outer result.
    QTest::newRow("media-space count beyond the reply")
        << 16 << StubCall([](iadmin::AdminServer &s) { s.getProxyManagementConfig(); })
        << hex("0000 01 01 00 01 00 01 0000001e 01 7fffffff") << "getProxyManagementConfig";
    // Status 1 and a whole name, 00000020 being 32 bytes for the 16 letters of ChannelException.
    // Without the message it must come out as a malformed reply and not as a ChannelException.
    QTest::newRow("exception without its message")
        << 7 << StubCall([](iadmin::AdminServer &s) { s.releaseChannel(1); })
        << hex("0001 00000020 004300680061006e006e0065006c0045007800630065007000740069006f006e") << "releaseChannel";
    QTest::newRow("exception name cut short") << 7 << StubCall([](iadmin::AdminServer &s) { s.releaseChannel(1); })
                                              << hex("0001 00000020 0043") << "releaseChannel";
}

void TestAdminServer::malformedReplies()
{
    // The stream's error state decides: a reply shorter than its result, or with a count or
    // length that its bytes cannot hold, is no 0, false or empty result.
    QFETCH(qint32, method);
    QFETCH(StubCall, call);
    QFETCH(QByteArray, reply);
    QFETCH(QString, name);
    answer(method, reply);
    const auto thrown = TestRpc::thrownBy([&] { call(m_stub); });
    QCOMPARE(thrown.type, QStringLiteral("QRPC::MalformedReplyException"));
    QCOMPARE(thrown.reason, QStringLiteral("AdminServer::%1: the reply is cut short or malformed").arg(name));
    // A bad reply ends the call and not the connection, which the next row uses again.
    QCOMPARE(m_stub.socketState(), QAbstractSocket::ConnectedState);
}

// The first four payload bytes are the signal index: 0 for pingClient, 1 for channelStatusChanged,
// 2 for loggedInUsersChanged. The other columns say how often the signals must be emitted, with
// what lists, and what is logged.
void TestAdminServer::serverSignals_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("pings");
    QTest::addColumn<QVariantList>("channelLists");
    QTest::addColumn<int>("usersChanged");
    QTest::addColumn<QStringList>("warnings");

    const QVariantList none;
    QTest::newRow("pingClient") << hex("00000000") << 1 << none << 0 << QStringList();
    QTest::newRow("channelStatusChanged, empty list")
        << hex("00000001 00000000") << 0 << QVariantList {QVariant::fromValue(QList<iadmin::ChannelStatus>())} << 0
        << QStringList();
    QTest::newRow("channelStatusChanged, three in wire order")
        << hex("00000001", channelsHex) << 0 << QVariantList {QVariant::fromValue(threeChannels())} << 0
        << QStringList();
    QTest::newRow("loggedInUsersChanged") << hex("00000002") << 0 << none << 1 << QStringList();
    QTest::newRow("bytes after the arguments are ignored") << hex("00000002 ffff") << 0 << none << 1 << QStringList();
    // An index that names no signal is passed over without a warning, unlike a packet too short to
    // hold an index, in the last row.
    QTest::newRow("index beyond the signals") << hex("00000003") << 0 << none << 0 << QStringList();
    QTest::newRow("negative index") << hex("ffffffff 00000000") << 0 << none << 0 << QStringList();
    // Two entries are counted and one is sent: the signal is dropped whole, not emitted with the
    // one channel that was readable.
    QTest::newRow("list cut short")
        << hex("00000001 00000002 00000001 01 ffffffff") << 0 << none << 0
        << QStringList {
               QStringLiteral("AdminServer::channelStatusChanged: signal packet cut short or malformed; dropped")};
    QTest::newRow("list count beyond the packet")
        << hex("00000001 7fffffff") << 0 << none << 0
        << QStringList {
               QStringLiteral("AdminServer::channelStatusChanged: signal packet cut short or malformed; dropped")};
    QTest::newRow("no index") << hex("0000") << 0 << none << 0
                              << QStringList {
                                     QStringLiteral("AdminServer: signal packet without a signal index dropped")};
}

void TestAdminServer::serverSignals()
{
    QFETCH(QByteArray, payload);
    QSignalSpy pings(&m_stub, &iadmin::AdminServer::pingClient);
    QSignalSpy channels(&m_stub, &iadmin::AdminServer::channelStatusChanged);
    QSignalSpy users(&m_stub, &iadmin::AdminServer::loggedInUsersChanged);
    MessageCapture capture;
    // The counts are read right after this, without waiting, so the fixture has to have brought
    // the signal through before it returns.
    m_fixture.deliverSignal(payload);
    QTEST(int(pings.size()), "pings");
    QVariantList lists;
    for (const QList<QVariant> &arguments : qAsConst(channels))
        lists << arguments.at(0);
    QFETCH(QVariantList, channelLists);
    // Checked before the loop, which indexes both lists with one counter.
    QCOMPARE(lists.size(), channelLists.size());
    // Unpacked first, so that ChannelStatus's equality decides and not QVariant's.
    for (int i = 0; i < lists.size(); ++i)
        QCOMPARE(lists.at(i).value<QList<iadmin::ChannelStatus>>(),
            channelLists.at(i).value<QList<iadmin::ChannelStatus>>());
    QTEST(int(users.size()), "usersChanged");
    QTEST(capture.warnings(), "warnings");
}

void TestAdminServer::channelListThroughAQueuedConnection()
{
    QThread thread;
    iadmin::StatusReceiver receiver;
    receiver.moveToThread(&thread);
    thread.start();
    // A connection by text is resolved at run time, and queueing needs QList<ChannelStatus>
    // registered as a meta-type under just this name. If the signature or the name does not match,
    // connect() fails and QVERIFY reports it.
    QVERIFY(connect(&m_stub, SIGNAL(channelStatusChanged(QList<ChannelStatus>)), &receiver,
        SLOT(onChannelStatusChanged(QList<ChannelStatus>)), Qt::QueuedConnection));
    m_server.sendSignal(adminObject, hex("00000001", channelsHex));
    QTRY_COMPARE(receiver.calls.load(), 1);
    thread.quit();
    // The thread has to be over before its plain fields are read and the receiver is destroyed
    // from this thread.
    QVERIFY(thread.wait(10000));
    QCOMPARE(receiver.last, threeChannels());
    QCOMPARE(receiver.thread, &thread);
    // The stub outlives this receiver, so nothing may stay connected to it.
    disconnect(&m_stub, nullptr, &receiver, nullptr);
}

void TestAdminServer::tracesNameTheMethodAndNeverThePassword()
{
    // Differs from the one in detailsHex, so both directions can be looked for: the password sent
    // and the one received.
    const QString password = QStringLiteral("p\u00e4ss-W0rd");
    answer(4, hex("0000 01"));
    answer(18, hex("0000", detailsHex));
    // The category rule and the flag are both global. They are set back before the comparisons,
    // since a failed comparison leaves the function at once.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=true"));
    QRPC_DEBUG_CLIENT_LOGGING = true;
    MessageCapture capture;
    m_stub.login(QStringLiteral("anna"), password, Qorm::AppZuredi, QStringLiteral("agent"));
    m_stub.getDatabaseServerDetails();
    m_fixture.deliverSignal(hex("00000002"));
    QRPC_DEBUG_CLIENT_LOGGING = false;
    QLoggingCategory::setFilterRules(QString());
    // The whole list is compared, so one more line or an argument in a line fails. The test makes
    // no pingServer call itself: it comes from deliverSignal() and is traced before the signal
    // arrives.
    QCOMPARE(capture.debugs(),
        (QStringList {QStringLiteral("[QRPC-CLIENT] AdminServer::login"),
            QStringLiteral("[QRPC-CLIENT] AdminServer::getDatabaseServerDetails"),
            QStringLiteral("[QRPC-CLIENT] AdminServer::pingServer"),
            QStringLiteral("[QRPC-CLIENT] [SIGNAL] AdminServer::loggedInUsersChanged")}));
    for (const QString &line : capture.all()) {
        QVERIFY2(!line.contains(password), qPrintable(line));
        // The password that came back in detailsHex.
        QVERIFY2(!line.contains(QStringLiteral("pw")), qPrintable(line));
    }
}

void TestAdminServer::names()
{
    QCOMPARE(iadmin::AdminServer::serverObjectNameStatic(), QStringLiteral("AdminServer"));
    QCOMPARE(m_stub.serverObjectName(), QStringLiteral("AdminServer"));
    // The remote methods are slots, in interface order after the signals.
    const QMetaObject *meta = m_stub.metaObject();
    // indexOfSlot() gives -1 for an unknown signature, so with first at 0 or more a missing login
    // slot could not pass the comparison below either.
    const int first = meta->indexOfSlot("pingServer()");
    QVERIFY(first >= 0);
    // moc numbers a class's signals before its slots, from methodOffset() on, so the first signal
    // sits exactly there.
    QCOMPARE(meta->indexOfSignal("pingClient()"), meta->methodOffset());
    QVERIFY(meta->indexOfSlot("login(QString,QString,Qorm::App,QString)") > first);
    QVERIFY(meta->indexOfSlot("getDevicecontrolServerDetails()") > meta->indexOfSlot("getAllowRememberMe()"));
}

QTEST_GUILESS_MAIN(TestAdminServer)
#include "tst_adminserver.moc"
