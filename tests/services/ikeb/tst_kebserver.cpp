#include "MessageCapture.h"
#include "RestoreGolden.h"
#include "StubFixture.h"
#include "TestRpcServer.h"

#include "services/ikeb/KebServer.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using TestRpc::Answer;
using TestRpc::fromHex;
using TestRpc::hex;

using StubCall = std::function<void(ikeb::KebServer &)>;
// Lets a std::function travel in a QVariant, which is how Qt Test stores the cells of a data
// table.
Q_DECLARE_METATYPE(StubCall)

namespace {

const QString kebObject = QStringLiteral("KebServer");

// Every signal of the stub with its arguments, in emission order, as text.
class SignalLog : public QObject
{
public:
    // Passing this as the context object ties each connection to the log's lifetime. The log is a
    // local in the test while the stub lives on, so without it a later signal would write into a
    // destroyed list. Connecting lambdas needs no slots, hence no Q_OBJECT.
    explicit SignalLog(ikeb::KebServer *stub)
    {
        connect(stub, &ikeb::KebServer::pingClient, this, [this] { lines << QStringLiteral("pingClient"); });
        connect(stub, &ikeb::KebServer::notification, this,
            [this](const QString &s) { lines << QStringLiteral("notification %1").arg(s); });
        connect(stub, &ikeb::KebServer::restoreStarted, this,
            [this](int job) { lines << QStringLiteral("restoreStarted %1").arg(job); });
        connect(stub, &ikeb::KebServer::restoreProgressChanged, this, [this](int job, int done, int failed, int total) {
            lines << QStringLiteral("restoreProgressChanged %1 %2 %3 %4").arg(job).arg(done).arg(failed).arg(total);
        });
        connect(
            stub, &ikeb::KebServer::restoreCompleted, this, [this](int job, bool errors, const QStringList &messages) {
                // The flag prints as 1 or 0, and the brackets make an empty message list visible:
                // "restoreCompleted 7 0 []".
                lines << QStringLiteral("restoreCompleted %1 %2 [%3]")
                             .arg(job)
                             .arg(errors)
                             .arg(messages.join(QLatin1Char('|')));
            });
        connect(stub, &ikeb::KebServer::itemProgressChanged, this, [this](int job, const QUuid &item, int percent) {
            lines << QStringLiteral("itemProgressChanged %1 %2 %3").arg(job).arg(item.toString()).arg(percent);
        });
        connect(
            stub, &ikeb::KebServer::itemStateChanged, this, [this](int job, const QUuid &item, const JobState &state) {
                // The state is printed as its number, so a row can compare it directly with the
                // integer in the payload.
                lines << QStringLiteral("itemStateChanged %1 %2 %3").arg(job).arg(item.toString()).arg(int(state));
            });
    }

    QStringList lines;
};

} // namespace

class TestKebServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before every test function and again before every data row.
    void init();

    void methods_data();
    void methods();
    void exceptions_data();
    void exceptions();
    void malformedReplies_data();
    void malformedReplies();
    void serverSignals_data();
    void serverSignals();
    void signalsByName();
    void tracesAndNoPassword();

private:
    void answer(qint32 method, const QByteArray &reply) { m_fixture.answer(method, reply); }

    // Declared first because members are initialised in the order of declaration: the two
    // references below refer to parts of the fixture and are shorthands, not separate objects.
    TestRpc::StubFixture<ikeb::KebServer> m_fixture;
    TestRpc::Server &m_server = m_fixture.server;
    ikeb::KebServer &m_stub = m_fixture.stub;
};

void TestKebServer::initTestCase()
{
    m_fixture.start();
    QCOMPARE(ikeb::KebServer::serverObjectNameStatic(), kebObject);
}

void TestKebServer::init()
{
    // The server is shared and keeps a record of its calls, so the record is emptied to leave each
    // row with its own calls only.
    m_server.clearCalls();
}

void TestKebServer::methods_data()
{
    // The request column starts with the method's index in four bytes, the reply column with a
    // two-byte status. For "k9" the result is a byte length of 4 and then the UTF-16 units 006b
    // 0039.
    QTest::addColumn<StubCall>("call");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("pingServer") << StubCall([](ikeb::KebServer &s) { s.pingServer(); }) << hex("00000000")
                                << hex("0000");
    // A zero part is a real part and is printed, while ffffffff stands for one that is not set: 3,
    // 0, 1, -1 becomes "3.0.1".
    QTest::newRow("version") << StubCall([](ikeb::KebServer &s) {
        QCOMPARE(s.version().toString(Version::All), QStringLiteral("3.0.1"));
    }) << hex("00000001") << hex("0000 00000003 00000000 00000001 ffffffff");
    QTest::newRow("build") << StubCall([](ikeb::KebServer &s) { QCOMPARE(s.build(), QStringLiteral("k9")); })
                           << hex("00000002") << hex("0000 00000004 006b0039");
    QTest::newRow("release") << StubCall([](ikeb::KebServer &s) {
        QCOMPARE(s.release().toString(Version::All), QStringLiteral("5.2"));
    }) << hex("00000003") << hex("0000 00000005 00000002 ffffffff ffffffff");
    QTest::newRow("login: the user name alone") << StubCall([](ikeb::KebServer &s) { s.login(QStringLiteral("anna")); })
                                                << hex("00000004 00000008 0061006e006e0061") << hex("0000");
    QTest::newRow("createRestoreJob") << StubCall([](ikeb::KebServer &s) { QCOMPARE(s.createRestoreJob(), 12); })
                                      << hex("00000005") << hex("0000 0000000c");
    // The server reports failure as ffffffff in a successful reply. The stub hands it on as -1 and
    // does not throw.
    QTest::newRow("createRestoreJob failed") << StubCall([](ikeb::KebServer &s) { QCOMPARE(s.createRestoreJob(), -1); })
                                             << hex("00000005") << hex("0000 ffffffff");
    // Both fields are strings, so only the bytes can show their order. jobHex() also serves as the
    // reply of getRestoreJob below, which holds writing and reading to the same layout.
    QTest::newRow("updateRestoreJob: password before user")
        << StubCall([](ikeb::KebServer &s) { QVERIFY(s.updateRestoreJob(KebGolden::sampleJob())); })
        << fromHex("00000006") + KebGolden::jobHex() << hex("0000 01");
    QTest::newRow("startRestoreJob") << StubCall([](ikeb::KebServer &s) { QVERIFY(s.startRestoreJob(7)); })
                                     << hex("00000007 00000007") << hex("0000 01");
    QTest::newRow("stopRestoreJob") << StubCall([](ikeb::KebServer &s) { QVERIFY(!s.stopRestoreJob(7)); })
                                    << hex("00000008 00000007") << hex("0000 00");
    // The id is signed and goes out unchecked: -3 is fffffffd. Whether such a job exists is for
    // the server to answer.
    QTest::newRow("removeRestoreJob") << StubCall([](ikeb::KebServer &s) { QVERIFY(s.removeRestoreJob(-3)); })
                                      << hex("00000009 fffffffd") << hex("0000 01");
    // A default job follows the sample job. It compares equal only if the sample was read to
    // exactly its last byte, and it shows that unset fields survive the transfer as unset.
    QTest::newRow("getRestoreJobs") << StubCall([](ikeb::KebServer &s) {
        QCOMPARE(s.getRestoreJobs(), (QList<Keb::RestoreJob> {KebGolden::sampleJob(), Keb::RestoreJob()}));
    }) << hex("0000000a")
                                    << fromHex("0000 00000002") + KebGolden::jobHex()
            + hex("ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff 00000000 ffffffff ffffffff",
                "8000000000000000 ffffffff 00 00 00000000 00000000");
    QTest::newRow("getRestoreJob") << StubCall([](ikeb::KebServer &s) {
        QVERIFY(s.getRestoreJob(7) == KebGolden::sampleJob());
    }) << hex("0000000b 00000007") << fromHex("0000") + KebGolden::jobHex();
    // The five strings are all different letters, so two fields read in the wrong order cannot go
    // unnoticed.
    QTest::newRow("getRestoreTargets") << StubCall([](ikeb::KebServer &s) {
        const QList<Keb::RestoreTarget> expected {
            {QStringLiteral("s"), QStringLiteral("o"), QStringLiteral("v"), QStringLiteral("p"), QStringLiteral("l")}};
        QCOMPARE(s.getRestoreTargets(), expected);
    }) << hex("0000000c")
                                       << hex("0000 00000001 00000002 0073 00000002 006f 00000002 0076",
                                              "00000002 0070 00000002 006c");
    QTest::newRow("setEnabled") << StubCall([](ikeb::KebServer &s) { s.setEnabled(true); }) << hex("0000000d 01")
                                << hex("0000");
    QTest::newRow("enabled") << StubCall([](ikeb::KebServer &s) { QVERIFY(s.enabled()); }) << hex("0000000e")
                             << hex("0000 01");
    // An empty list is still sent, as a count of 0, and the server's answer decides the result;
    // the stub does not return early.
    QTest::newRow("deleteBackups, empty list: index and count 0")
        << StubCall([](ikeb::KebServer &s) { QVERIFY(s.deleteBackups({})); }) << hex("0000000f 00000000")
        << hex("0000 01");
    // The lists are nested, each with its own count. The QByteArray "h" is a length of 1 and the
    // raw byte 68, while the QString "x" is a length of 2 and the unit 0078, so the two types
    // cannot stand in for each other.
    QTest::newRow("deleteBackups") << StubCall([](ikeb::KebServer &s) {
        QVERIFY(!s.deleteBackups({{QStringLiteral("t"), {{QByteArray("h"), QStringLiteral("x")}}}}));
    }) << hex("0000000f 00000001 00000002 0074 00000001 00000001 68 00000002 0078")
                                   << hex("0000 00");
    // QHostAddress is streamed as one byte for the protocol, 00 for IPv4, and then the four
    // address bytes: c0 a8 01 02 is 192.168.1.2. The path follows as four bytes of UTF-16.
    QTest::newRow("getKebBackupLocation") << StubCall([](ikeb::KebServer &s) {
        const Keb::BackupLocationOnKebServer location
            = s.getKebBackupLocation({QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(location.address, QHostAddress(QStringLiteral("192.168.1.2")));
        QCOMPARE(location.path, QStringLiteral("/b"));
    }) << hex("00000010 00000002 0061 00000002 0062")
                                          << hex("0000 00 c0a80102 00000004 002f0062");
    QTest::newRow("getBackupRaids") << StubCall([](ikeb::KebServer &s) {
        const QList<Keb::BackupRaid> expected {
            {QHostAddress(QStringLiteral("10.1.2.3")), QStringLiteral("r"), QStringLiteral("L")}};
        QCOMPARE(s.getBackupRaids(), expected);
    }) << hex("00000011") << hex("0000 00000001 00 0a010203 00000002 0072 00000002 004c");
    QTest::newRow("getBackupTapeServers")
        << StubCall([](ikeb::KebServer &s) { QVERIFY(s.getBackupTapeServers().isEmpty()); }) << hex("00000012")
        << hex("0000 00000000");
}

// The comparisons of results run inside the row's lambda during checkCall(), so a decoding error
// is recorded by the lambda and a wrong request by the byte comparison.
void TestKebServer::methods()
{
    QFETCH(StubCall, call);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    m_fixture.checkCall(call, request, reply);
}

void TestKebServer::exceptions_data()
{
    // The columns are the name the server sends, the type the stub must throw for it and whether a
    // warning is logged. The last two go together: only a name that had to be replaced is worth a
    // warning.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("warned");

    QTest::newRow("LoginException, though login declares none") << "LoginException"
                                                                << "LoginException" << false;
    // These names come from the transport layer, but a server may send them too; they are raised
    // under their own type and without a warning.
    for (const char *transport : {"QRPC::NotConnectedException", "QRPC::TimeoutException",
             "QRPC::AlreadyConnectedException", "QRPC::ConnectFailedException", "QRPC::LostConnectionException"})
        QTest::newRow(transport) << transport << transport << false;
    // Names are matched exactly, including case, so "loginexception" is unknown. The replacement's
    // own name counts as unknown as well when a server sends it, and therefore also causes the
    // warning.
    for (const char *unknown :
        {"QRPC::OrbException", "loginexception", "ChannelException", "QRPC::UnknownExceptionException", ""})
        QTest::newRow(qPrintable(QStringLiteral("unknown: '%1'").arg(QLatin1String(unknown))))
            << unknown << "QRPC::UnknownExceptionException" << true;
}

void TestKebServer::exceptions()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, warned);
    // 4 is the index of login, the method called below.
    answer(4, TestRpc::exceptionPayload(name, QStringLiteral("refused")));
    MessageCapture capture;
    const auto thrown = TestRpc::thrownBy([&] { m_stub.login(QStringLiteral("anna")); });
    QCOMPARE(thrown.type, type);
    // When the type is replaced, the name received is put in front of the reason, as in
    // "ChannelException: refused"; otherwise the caller would have no trace of it.
    QCOMPARE(thrown.reason, warned ? name + QStringLiteral(": refused") : QStringLiteral("refused"));
    // The warning comes once.
    QCOMPARE(capture.warnings().size(), warned ? 1 : 0);
    // The comparison above sees the type only as text. Here a catch clause for
    // ikeb::LoginException must match and find the same reason.
    if (name == QLatin1String("LoginException")) {
        try {
            m_stub.login(QStringLiteral("anna"));
        } catch (const ikeb::LoginException &exception) {
            QCOMPARE(exception.reason(), QStringLiteral("refused"));
        }
    }
}

void TestKebServer::malformedReplies_data()
{
    QTest::addColumn<qint32>("method");
    QTest::addColumn<StubCall>("call");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("name");

    // A job id read as 0 would report a job that was never made.
    QTest::newRow("createRestoreJob, status only")
        << 5 << StubCall([](ikeb::KebServer &s) { s.createRestoreJob(); }) << hex("0000") << "createRestoreJob";
    // Not even the two status bytes are there, and the outcome must be the same as for a missing
    // result.
    QTest::newRow("createRestoreJob, empty")
        << 5 << StubCall([](ikeb::KebServer &s) { s.createRestoreJob(); }) << QByteArray(0, '\0') << "createRestoreJob";
    QTest::newRow("updateRestoreJob, no bool")
        << 6 << StubCall([](ikeb::KebServer &s) { s.updateRestoreJob(Keb::RestoreJob()); }) << hex("0000")
        << "updateRestoreJob";
    // The only job stops after fifty bytes; a half-filled job must not be returned.
    QTest::newRow("job list cut in a job")
        << 10 << StubCall([](ikeb::KebServer &s) { s.getRestoreJobs(); })
        << fromHex("0000 00000001") + KebGolden::jobHex().left(50) << "getRestoreJobs";
    // No job follows the largest signed 32-bit count. The call has to fail on the missing data and
    // cannot rely on the count.
    QTest::newRow("job list claiming 2^31 - 1 jobs")
        << 10 << StubCall([](ikeb::KebServer &s) { s.getRestoreJobs(); }) << hex("0000 7fffffff") << "getRestoreJobs";
    // The same count one level deeper: the job's leading fields are complete, and the number of
    // its items is the false one. An error inside a nested list must reach the outer call.
    QTest::newRow("job claiming 2^31 - 1 items")
        << 11 << StubCall([](ikeb::KebServer &s) { s.getRestoreJob(1); })
        << hex("0000 00000001 ffffffff ffffffff ffffffff ffffffff ffffffff", "ffffffff 7fffffff") << "getRestoreJob";
    // Only the first of a target's five strings is present.
    QTest::newRow("targets cut short") << 12 << StubCall([](ikeb::KebServer &s) { s.getRestoreTargets(); })
                                       << hex("0000 00000001 00000002 0073") << "getRestoreTargets";
    // The byte in front of the address is 09 where the good reply above has 00 for IPv4. An
    // address of unknown kind makes the reply malformed instead of passing as an empty address.
    QTest::newRow("location with a bad address")
        << 16 << StubCall([](ikeb::KebServer &s) { s.getKebBackupLocation({}); }) << hex("0000 09 00000000")
        << "getKebBackupLocation";
}

void TestKebServer::malformedReplies()
{
    QFETCH(qint32, method);
    QFETCH(StubCall, call);
    QFETCH(QByteArray, reply);
    QFETCH(QString, name);
    answer(method, reply);
    const auto thrown = TestRpc::thrownBy([&] { call(m_stub); });
    QCOMPARE(thrown.type, QStringLiteral("QRPC::MalformedReplyException"));
    QCOMPARE(thrown.reason, QStringLiteral("KebServer::%1: the reply is cut short or malformed").arg(name));
}

void TestKebServer::serverSignals_data()
{
    // A payload is the signal's index and its arguments, without a status. The expected lines are
    // those of SignalLog, and the last column counts the warnings logged during delivery.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<int>("warnings");

    const QString item = KebGolden::itemId.toString();
    QTest::newRow("0 pingClient") << hex("00000000") << QStringList {"pingClient"} << 0;
    QTest::newRow("1 notification") << hex("00000001 00000004 00680069") << QStringList {"notification hi"} << 0;
    QTest::newRow("2 restoreStarted") << hex("00000002 00000007") << QStringList {"restoreStarted 7"} << 0;
    // The four numbers 7, 2, 1 and 5 all differ, so an exchange of done and failed, both plain
    // ints, shows in the text.
    QTest::newRow("3 restoreProgressChanged: job, done, failed, total")
        << hex("00000003 00000007 00000002 00000001 00000005") << QStringList {"restoreProgressChanged 7 2 1 5"} << 0;
    QTest::newRow("4 restoreCompleted: the flag byte before the list")
        << hex("00000004 00000007 01 00000002 00000002 0061 00000002 0062")
        << QStringList {"restoreCompleted 7 1 [a|b]"} << 0;
    QTest::newRow("4 restoreCompleted, no errors")
        << hex("00000004 00000007 00 00000000") << QStringList {"restoreCompleted 7 0 []"} << 0;
    // 00000032 is 50 percent.
    QTest::newRow("5 itemProgressChanged")
        << hex("00000005 00000007 0102030405060708090a0b0c0d0e0f10 00000032")
        << QStringList {QStringLiteral("itemProgressChanged 7 %1 50").arg(item)} << 0;
    // The state arrives as a 32-bit number, 00000010 for 16, and is the last argument although the
    // id before it is longer.
    QTest::newRow("6 itemStateChanged: the id between job and state")
        << hex("00000006 00000007 0102030405060708090a0b0c0d0e0f10 00000010")
        << QStringList {QStringLiteral("itemStateChanged 7 %1 16").arg(item)} << 0;
    // The indexes end at 6. The argument behind an unknown index is ignored and nothing is logged.
    QTest::newRow("7 is no signal") << hex("00000007 00000001") << QStringList() << 0;
    // Two of the four numbers are there. The signal is dropped with a warning and not emitted with
    // zeros, which would look like real progress.
    QTest::newRow("restoreProgressChanged cut short") << hex("00000003 00000007 00000002") << QStringList() << 1;
    QTest::newRow("restoreCompleted claiming 2^31 - 1 messages")
        << hex("00000004 00000007 01 7fffffff") << QStringList() << 1;
    QTest::newRow("itemStateChanged cut in the id") << hex("00000006 00000007 01020304") << QStringList() << 1;
}

void TestKebServer::serverSignals()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, emitted);
    QFETCH(int, warnings);
    // Lives for one row only, so its lines and its connections do not carry over to the next.
    SignalLog log(&m_stub);
    MessageCapture capture;
    m_fixture.deliverSignal(payload);
    QCOMPARE(log.lines, emitted);
    QCOMPARE(capture.warnings().size(), warnings);
}

void TestKebServer::signalsByName()
{
    // The archive connection links these by signature.
    const QMetaObject *meta = m_stub.metaObject();
    // Signatures are given in Qt's normalized form, where a const reference parameter is written
    // as the bare type. indexOfSignal() returns -1 for a text without a match, which is what a
    // link by signature would run into.
    for (const char *signature : {"pingClient()", "notification(QString)", "restoreStarted(int)",
             "restoreProgressChanged(int,int,int,int)", "restoreCompleted(int,bool,QStringList)",
             "itemProgressChanged(int,QUuid,int)", "itemStateChanged(int,QUuid,JobState)"})
        QVERIFY2(meta->indexOfSignal(signature) >= 0, signature);
    // moc numbers a class's signals before its other methods, and methodOffset() is the first
    // index of the class itself, so pingClient must stay the first signal declared.
    QCOMPARE(meta->indexOfSignal("pingClient()"), meta->methodOffset());
    // updateRestoreJob must be a slot and be declared after pingServer; were it absent, its index
    // of -1 would fail the comparison.
    QVERIFY(meta->indexOfSlot("updateRestoreJob(Keb::RestoreJob)") > meta->indexOfSlot("pingServer()"));
}

void TestKebServer::tracesAndNoPassword()
{
    answer(6, hex("0000 01"));
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=true"));
    QRPC_DEBUG_CLIENT_LOGGING = true;
    MessageCapture capture;
    Keb::RestoreJob job = KebGolden::sampleJob();
    // A text that occurs nowhere else, so finding it in a message can only mean that the job's
    // password was logged.
    job.password = QStringLiteral("Kb-Pa55word");
    m_stub.updateRestoreJob(job);
    m_fixture.deliverSignal(hex("00000002 00000001"));
    // Restored before the checks, since a failing comparison returns immediately and the settings
    // are global to the process.
    QRPC_DEBUG_CLIENT_LOGGING = false;
    QLoggingCategory::setFilterRules(QString());
    // Compares all debug lines without a filter, so an additional one fails the test too. The
    // pingServer trace is not called for here; it comes from deliverSignal().
    QCOMPARE(capture.debugs(),
        (QStringList {QStringLiteral("[QRPC-CLIENT] KebServer::updateRestoreJob"),
            QStringLiteral("[QRPC-CLIENT] KebServer::pingServer"),
            QStringLiteral("[QRPC-CLIENT] [SIGNAL] KebServer::restoreStarted")}));
    // Looks at messages of every kind that was captured, not just the traces compared above.
    for (const QString &line : capture.all())
        QVERIFY2(!line.contains(QStringLiteral("Kb-Pa55word")), qPrintable(line));
}

// The tests need an event loop but no display, so main() creates a QCoreApplication.
QTEST_GUILESS_MAIN(TestKebServer)
#include "tst_kebserver.moc"
