/*
 * Holds three client stubs of the ingest server, for control, input plugin and output plugin, to
 * their exact wire format. Tables pair calls with request and reply bytes, and further tests feed
 * in exception replies, cut replies and signal payloads. The function that turns an exception name
 * into a C++ exception is tested both directly and through the stubs, since the reply's name alone
 * picks the class thrown. Each stub has a fixture of its own, started before the first test and
 * used until the last, so handlers connected in a test must not outlive it.
 */
#include "IngestGolden.h"
#include "MessageCapture.h"
#include "StubFixture.h"
#include "TestRpcServer.h"

#include "services/iadmin/AdminServer.h"
#include "services/iingest/IngestControl.h"
#include "services/iingest/IngestPlugin.h"
#include "services/iingest/OutputPlugin.h"

#include <QtTest>

#include <functional>

using TestRpc::fromHex;
using TestRpc::hex;

using ControlCall = std::function<void(iingest::IngestControl &)>;
using PluginCall = std::function<void(iingest::IngestPlugin &)>;
using OutputCall = std::function<void(iingest::OutputPlugin &)>;
// Lets the calls be stored in test tables as QVariants. There is one alias for each stub class,
// because a call takes its stub by reference to the concrete type.
Q_DECLARE_METATYPE(ControlCall)
Q_DECLARE_METATYPE(PluginCall)
Q_DECLARE_METATYPE(OutputCall)

namespace {

const QUuid moduleId = IngestGolden::moduleId;
// The same id as moduleId in its wire form, 16 bytes without a length. The rows pass one and
// expect the other, so they must be changed as a pair.
const QByteArray moduleHex = fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");

} // namespace

class TestIngestControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void controlMethods_data();
    void controlMethods();
    void pluginMethods_data();
    void pluginMethods();
    void outputMethods_data();
    void outputMethods();
    void exceptionFactory_data();
    void exceptionFactory();
    void exceptionsThroughAStub();
    void loginExceptionsAreApart();
    void malformedReplies();
    void controlSignals_data();
    void controlSignals();
    void pluginSignals();
    void signalsByName();
    void traces();

private:
    // Method numbers are counted per server object: 1 is linkToModule on the control but
    // linkToPlugin on both plugins. An answer scripted for a number therefore has to go to the
    // fixture of the right stub.
    TestRpc::StubFixture<iingest::IngestControl> m_control;
    TestRpc::StubFixture<iingest::IngestPlugin> m_plugin;
    TestRpc::StubFixture<iingest::OutputPlugin> m_output;
};

void TestIngestControl::initTestCase()
{
    // All three are started here because the tests after this one use them without starting
    // anything. A failure in this function keeps the tests from running.
    m_control.start();
    m_plugin.start();
    m_output.start();
    QCOMPARE(iingest::IngestControl::serverObjectNameStatic(), QStringLiteral("IngestControl"));
    QCOMPARE(iingest::IngestPlugin::serverObjectNameStatic(), QStringLiteral("IngestPlugin"));
    QCOMPARE(iingest::OutputPlugin::serverObjectNameStatic(), QStringLiteral("OutputPlugin"));
}

void TestIngestControl::controlMethods_data()
{
    // The call carries its own check of the returned value, while the two byte columns fix what is
    // sent and what the stub is given to decode.
    QTest::addColumn<ControlCall>("call");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    using C = iingest::IngestControl;
    QTest::newRow("pingServer") << ControlCall([](C &c) { c.pingServer(); }) << hex("00000000") << hex("0000");
    QTest::newRow("linkToModule: the module id")
        << ControlCall([](C &c) { c.linkToModule(moduleId); }) << fromHex("00000001") + moduleHex << hex("0000");
    QTest::newRow("unlinkFromModule") << ControlCall([](C &c) { c.unlinkFromModule(); }) << hex("00000002")
                                      << hex("0000");
    // The enum travels as a full four-byte number, here 2, while the bool in the reply takes a
    // single byte after the two status bytes.
    QTest::newRow("hasDeviceControl: the type as 32 bits")
        << ControlCall([](C &c) { QVERIFY(c.hasDeviceControl(Ingest::DeviceTypeVideoRouter)); })
        << hex("00000003 00000002") << hex("0000 01");
    // A list is its count, then the elements: 2 strings, each with a length of 2 bytes and one
    // 16-bit character, 0061 for a and 0062 for b.
    QTest::newRow("getSourceFormats") << ControlCall([](C &c) {
        QCOMPARE(c.getSourceFormats(), (QStringList {"a", "b"}));
    }) << hex("00000004") << hex("0000 00000002 00000002 0061 00000002 0062");
    // A variant carries its type number, a null flag of one byte, then the value: type 2 is int,
    // the flag is 0 and the value is 5.
    QTest::newRow("getValue: an int variant")
        << ControlCall([](C &c) { QCOMPARE(c.getValue(QStringLiteral("k")), QVariant(5)); })
        << hex("00000005 00000002 006b") << hex("0000 00000002 00 00000005");
    // Type 1 is bool, whose value takes one byte: 00000001, then 00 for not null, then 01 for
    // true. The reply's 00 is the method's own false, an ordinary result and no failure.
    QTest::newRow("setValue: key, then the variant")
        << ControlCall([](C &c) { QVERIFY(!c.setValue(QStringLiteral("k"), true)); })
        << hex("00000006 00000002 006b 00000001 00 01") << hex("0000 00");
    QTest::newRow("getFrameFormat") << ControlCall([](C &c) {
        QCOMPARE(c.getFrameFormat(), IngestGolden::hd1080i25());
    }) << hex("00000007") << fromHex("0000") + IngestGolden::hd1080i25Bytes();
    QTest::newRow("getFrameTime") << ControlCall([](C &c) {
        QCOMPARE(c.getFrameTime(), Media::Timecode(10, 0, 0, 0, IngestGolden::rate25));
    }) << hex("00000008") << fromHex("0000") + IngestGolden::tenOClockBytes();
    // The order of this list and of the commands below is the order of the method numbers. An
    // entry moved in one list only would pair a name with the wrong call; moved in both, it would
    // expect the wrong number.
    const char *transport[] = {"play", "stop", "pause", "rew", "ffwd", "start", "end"};
    const std::function<void(C &)> commands[]
        = {[](C &c) { c.play(); }, [](C &c) { c.stop(); }, [](C &c) { c.pause(); }, [](C &c) { c.rew(); },
            [](C &c) { c.ffwd(); }, [](C &c) { c.start(); }, [](C &c) { c.end(); }};
    // The numbers run on from 9, so play is 9, stop is 10 and end is 15. The next one, 16 or 0x10,
    // is seek in the row after the loop.
    for (int i = 0; i < 7; ++i) {
        QTest::addRow("%s", transport[i]) << ControlCall(commands[i]) << TestRpc::encode(qint32(9 + i)) << hex("0000");
    }
    QTest::newRow("seek: a timecode") << ControlCall(
        [](C &c) { c.seek(Media::Timecode(10, 0, 0, 0, IngestGolden::rate25)); })
                                      << fromHex("00000010") + IngestGolden::tenOClockBytes() << hex("0000");
    // The double goes out at full width, high byte first: 2.5 is 1.25 times 2, which gives the
    // exponent bits 400 and a fraction that starts with 4. Sent as a float it would be four bytes
    // and the request would not match.
    QTest::newRow("shuttle 2.5: eight bytes of a double")
        << ControlCall([](C &c) { c.shuttle(2.5); }) << hex("00000011 4004000000000000") << hex("0000");
    QTest::newRow("jog") << ControlCall([](C &c) { c.jog(3); }) << hex("00000012 00000003") << hex("0000");
    // Negative steps are sent in two's complement, so -5 becomes fffffffb.
    QTest::newRow("step -5: backwards") << ControlCall([](C &c) { c.step(-5); }) << hex("00000013 fffffffb")
                                        << hex("0000");
    // The sign has to survive the trip: 1.5 begins with 3ff8, and the set sign bit turns that into
    // bff8.
    QTest::newRow("speed") << ControlCall([](C &c) { QCOMPARE(c.speed(), -1.5); }) << hex("00000014")
                           << hex("0000 bff8000000000000");
}

void TestIngestControl::controlMethods()
{
    QFETCH(ControlCall, call);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    m_control.checkCall(call, request, reply);
}

void TestIngestControl::pluginMethods_data()
{
    QTest::addColumn<PluginCall>("call");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    using P = iingest::IngestPlugin;
    QTest::newRow("pingServer") << PluginCall([](P &p) { p.pingServer(); }) << hex("00000000") << hex("0000");
    // The length counts bytes, so the three letters of sdi are announced as 6.
    QTest::newRow("linkToPlugin") << PluginCall([](P &p) { p.linkToPlugin(QStringLiteral("sdi")); })
                                  << hex("00000001 00000006 007300640069") << hex("0000");
    QTest::newRow("getTotalSources") << PluginCall([](P &p) { QCOMPARE(p.getTotalSources(), 8); }) << hex("00000002")
                                     << hex("0000 00000008");
}

void TestIngestControl::pluginMethods()
{
    QFETCH(PluginCall, call);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    m_plugin.checkCall(call, request, reply);
}

void TestIngestControl::outputMethods_data()
{
    QTest::addColumn<OutputCall>("call");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    using O = iingest::OutputPlugin;
    // Success, a count of one and the format itself. Three rows share this reply, since those
    // methods all return the same kind of list.
    const QByteArray oneFormat = fromHex("0000 00000001") + IngestGolden::wavFormatBytes();
    // The size is compared first because a failed QCOMPARE returns from the lambda, so at(0) is
    // not reached on a list that came back empty.
    const auto isWav = [](const QList<Ingest::OutputFormat> &formats) {
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats.at(0).formatID(), QStringLiteral("pcm24"));
        QCOMPARE(formats.at(0).wrapper(), Qorm::WAV);
    };
    QTest::newRow("linkToPlugin") << OutputCall([](O &o) { o.linkToPlugin(QStringLiteral("wav")); })
                                  << hex("00000001 00000006 007700610076") << hex("0000");
    // Two methods share this C++ name and differ only in their arguments. On the wire the number
    // tells them apart: 2 for a module id with a text, 6 for a frame format.
    QTest::newRow("getSuitableOutputFormats for a source: index 2")
        << OutputCall([isWav](O &o) { isWav(o.getSuitableOutputFormats(moduleId, QStringLiteral("25/1"))); })
        << fromHex("00000002") + moduleHex + hex("00000008 0032 0035 002f 0031") << oneFormat;
    QTest::newRow("getAllOutputFormats") << OutputCall([isWav](O &o) { isWav(o.getAllOutputFormats()); })
                                         << hex("00000003") << oneFormat;
    // The source is a variant here, so the plain 3 arrives with its type and null flag in front,
    // nine bytes in all. In the reply, type 0x0a is a string, here x.
    QTest::newRow("getValue: key and a variant source")
        << OutputCall([](O &o) { QCOMPARE(o.getValue(QStringLiteral("k"), 3), QVariant(QStringLiteral("x"))); })
        << hex("00000004 00000002 006b 00000002 00 00000003") << hex("0000 0000000a 00 00000002 0078");
    // Unlike in getValue, the source is a bare four-byte number after the variant. Encoded as a
    // variant it would add five bytes and the request would differ.
    QTest::newRow("setValue: key, variant, then the source as 32 bits")
        << OutputCall([](O &o) { QVERIFY(o.setValue(QStringLiteral("k"), 1, 3)); })
        << hex("00000005 00000002 006b 00000002 00 00000001 00000003") << hex("0000 01");
    QTest::newRow("getSuitableOutputFormats for a frame format: index 6")
        << OutputCall([isWav](O &o) { isWav(o.getSuitableOutputFormats(IngestGolden::hd1080i25())); })
        << fromHex("00000006") + IngestGolden::hd1080i25Bytes() << oneFormat;
    // A count of zero is a valid answer and gives an empty list, not an exception.
    QTest::newRow("no formats") << OutputCall([](O &o) { QVERIFY(o.getAllOutputFormats().isEmpty()); })
                                << hex("00000003") << hex("0000 00000000");
}

void TestIngestControl::outputMethods()
{
    QFETCH(OutputCall, call);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    m_output.checkCall(call, request, reply);
}

void TestIngestControl::exceptionFactory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("warned");

    // These names lead to a class whose type text is the same name, and the reason passes through
    // unchanged without a warning.
    for (const char *own : {"ControlException", "ModuleException", "PluginException", "ConfigurationException",
             "ConnectionException", "DirectoryListingException", "DirectoryCreationException", "MountException",
             "SourceException", "LoginException"})
        QTest::newRow(own) << own << own << false;
    // Transport failures reported by the server keep their prefix and are thrown under their own
    // names as well.
    for (const char *transport : {"QRPC::NotConnectedException", "QRPC::TimeoutException",
             "QRPC::AlreadyConnectedException", "QRPC::ConnectFailedException", "QRPC::LostConnectionException"})
        QTest::newRow(transport) << transport << transport << false;
    // Matching is exact: another case, an added namespace or an empty name does not count. Some
    // names that do exist on the transport side are treated as unknown too, even
    // QRPC::UnknownExceptionException itself, so that one warns although the type comes out the
    // same.
    for (const char *unknown : {"QRPC::OrbException", "QRPC::FailedWriteException", "QRPC::UnknownExceptionException",
             "controlexception", "Ingest::ModuleException", ""})
        QTest::newRow(qPrintable(QStringLiteral("unknown: '%1'").arg(QLatin1String(unknown))))
            << unknown << "QRPC::UnknownExceptionException" << true;
}

void TestIngestControl::exceptionFactory()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, warned);
    MessageCapture capture;
    const auto thrown = TestRpc::thrownBy([&] { iingest::exceptionFactory(name, QStringLiteral("refused")); });
    QCOMPARE(thrown.type, type);
    // An unknown name is lost from the type, so it is kept in front of the reason:
    // controlexception with refused gives "controlexception: refused".
    QCOMPARE(thrown.reason, warned ? name + QStringLiteral(": refused") : QStringLiteral("refused"));
    QCOMPARE(capture.warnings(),
        warned ? QStringList {QStringLiteral("Exception %1 was not declared in the vomre file").arg(name)}
               : QStringList());
}

void TestIngestControl::exceptionsThroughAStub()
{
    // Any method raises whatever the reply names, declared or not.
    m_control.answer(9, TestRpc::exceptionPayload(QStringLiteral("ControlException"), QStringLiteral("no deck")));
    // The handler names the class itself, because calling code catches by class and a matching
    // type text would not prove that this works. An exception of another class escapes and fails
    // the test.
    try {
        m_control.stub.play();
        QFAIL("play returned");
    } catch (const iingest::ControlException &exception) {
        QCOMPARE(exception.type(), QStringLiteral("ControlException"));
        QCOMPARE(exception.reason(), QStringLiteral("no deck"));
    }
    // The method normally returns a double. The exception has to be recognised before the stub
    // tries to read a result from the reply.
    m_control.answer(
        20, TestRpc::exceptionPayload(QStringLiteral("ConfigurationException"), QStringLiteral("not configured")));
    QCOMPARE(TestRpc::thrownBy([&] { m_control.stub.speed(); }).type, QStringLiteral("ConfigurationException"));
    // Repeated on the output plugin, as its stub has to throw from the same set of ingest classes
    // as the control does.
    m_output.answer(1, TestRpc::exceptionPayload(QStringLiteral("PluginException"), QStringLiteral("no such")));
    try {
        m_output.stub.linkToPlugin(QStringLiteral("x"));
        QFAIL("linkToPlugin returned");
    } catch (const iingest::PluginException &exception) {
        QCOMPARE(exception.reason(), QStringLiteral("no such"));
    }
    // The server's time-out is the client's own class.
    m_plugin.answer(2, TestRpc::exceptionPayload(QStringLiteral("QRPC::TimeoutException"), QStringLiteral("slow")));
    try {
        m_plugin.stub.getTotalSources();
        QFAIL("getTotalSources returned");
    } catch (const QRPC::TimeoutException &exception) {
        QCOMPARE(exception.reason(), QStringLiteral("slow"));
    }
}

void TestIngestControl::loginExceptionsAreApart()
{
    // Two interfaces have a LoginException under the same short name. The inner handler would take
    // the exception if the ingest class were the admin one or derived from it, so the exception
    // must pass it and reach the outer handler.
    bool caughtAsIngest = false;
    try {
        try {
            iingest::exceptionFactory(QStringLiteral("LoginException"), QStringLiteral("bad"));
        } catch (const iadmin::LoginException &) {
            QFAIL("the admin interface's handler caught it");
        }
    } catch (const iingest::LoginException &exception) {
        caughtAsIngest = exception.reason() == QLatin1String("bad");
    }
    // Also catches the case where nothing was thrown at all, since the flag is then still false.
    QVERIFY(caughtAsIngest);
    // Not a transport failure either.
    try {
        // Handlers are tried from top to bottom, so the narrower transport class has to stand
        // before the common base. The other way round the base would take everything and the check
        // would prove nothing.
        iingest::exceptionFactory(QStringLiteral("MountException"), QStringLiteral("m"));
    } catch (const QRPC::OrbException &) {
        QFAIL("an ingest exception is no transport failure");
    } catch (const QRPC::Exception &exception) {
        // The message joins type and reason with a colon, while reason() gives the second part
        // alone.
        QCOMPARE(exception.message(), QStringLiteral("MountException: m"));
    }
}

void TestIngestControl::malformedReplies()
{
    // Reduces each case to one question, whether the call ended in the exception for malformed
    // replies. Another exception, say for a time-out, gives false and fails the check.
    const auto malformed = [](const std::function<void()> &call) {
        return TestRpc::thrownBy(call).type == QLatin1String("QRPC::MalformedReplyException");
    };
    // The reply reports success but breaks off after two words of the timecode, which must not
    // yield a half-filled value.
    m_control.answer(8, hex("0000 0000000a 00000000"));
    QVERIFY(malformed([&] { m_control.stub.getFrameTime(); }));
    m_control.answer(20, hex("0000"));
    QVERIFY(malformed([&] { m_control.stub.speed(); }));
    // The count claims 2147483647 strings and none follow. The stub has to refuse this instead of
    // returning an empty list or making room for that many.
    m_control.answer(4, hex("0000 7fffffff"));
    QVERIFY(malformed([&] { m_control.stub.getSourceFormats(); }));
    m_output.answer(3, hex("0000 7fffffff"));
    QVERIFY(malformed([&] { m_output.stub.getAllOutputFormats(); }));
    // One byte short at the very end, so every field but the last can still be read. This shows
    // that the end of an element is checked and not just its start.
    m_output.answer(3, fromHex("0000 00000001") + IngestGolden::wavFormatBytes().chopped(1));
    QVERIFY(malformed([&] { m_output.stub.getAllOutputFormats(); }));
    // A variant that claims more than it holds.
    m_control.answer(5, hex("0000 00000009 00 7fffffff"));
    // In Qt's numbering type 9 is a list of variants, so the false count sits one level deeper
    // than in the replies above and has to be noticed while the variant is being read.
    QVERIFY(malformed([&] { m_control.stub.getValue(QStringLiteral("k")); }));
}

void TestIngestControl::controlSignals_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<int>("warnings");

    QTest::newRow("0 pingClient") << hex("00000000") << QStringList {"pingClient"} << 0;
    QTest::newRow("1 speedChanged") << hex("00000001 4004000000000000") << QStringList {"speedChanged 2.5"} << 0;
    QTest::newRow("2 sourceChanged") << hex("00000002") << QStringList {"sourceChanged"} << 0;
    // The control's signals are 0 to 2. An index beyond them is ignored without a warning, and the
    // bytes after it do not matter.
    QTest::newRow("3 is no signal") << hex("00000003 00000001") << QStringList() << 0;
    // All bits set is -1 as a signed number. It has to be passed over like an index that is too
    // high, not used to pick a signal.
    QTest::newRow("a negative index") << hex("ffffffff") << QStringList() << 0;
    // The index is known but only 4 of the 8 bytes of the double arrive, so nothing is emitted and
    // one warning is given.
    QTest::newRow("speedChanged cut short") << hex("00000001 40040000") << QStringList() << 1;
}

void TestIngestControl::controlSignals()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, emitted);
    QFETCH(int, warnings);
    QStringList lines;
    iingest::IngestControl &stub = m_control.stub;
    // Owns the connections made below. It is declared after the list and so destroyed before it,
    // which cuts the handlers off while the list they write to still exists. The stub itself goes
    // on to the next row.
    QObject context;
    connect(&stub, &iingest::IngestControl::pingClient, &context, [&] { lines << "pingClient"; });
    connect(&stub, &iingest::IngestControl::speedChanged, &context,
        [&](double speed) { lines << QStringLiteral("speedChanged %1").arg(speed); });
    connect(&stub, &iingest::IngestControl::sourceChanged, &context, [&] { lines << "sourceChanged"; });
    MessageCapture capture;
    m_control.deliverSignal(payload);
    QCOMPARE(lines, emitted);
    QCOMPARE(capture.warnings().size(), warnings);
}

void TestIngestControl::pluginSignals()
{
    QSignalSpy outputPings(&m_output.stub, &iingest::OutputPlugin::pingClient);
    QSignalSpy inputPings(&m_plugin.stub, &iingest::IngestPlugin::pingClient);
    MessageCapture capture;
    // On the control, index 1 with these bytes is speedChanged 2.5. The plugin stubs have to
    // ignore that index, which shows that signal numbers belong to a class and are not shared.
    m_output.deliverSignal(hex("00000001 4004000000000000"));
    m_plugin.deliverSignal(hex("00000001"));
    QCOMPARE(outputPings.count(), 0);
    QCOMPARE(inputPings.count(), 0);
    // The same stubs do react to index 0. Without this half the zero counts above would also be
    // met by stubs that deliver nothing.
    m_output.deliverSignal(hex("00000000"));
    m_plugin.deliverSignal(hex("00000000"));
    QCOMPARE(outputPings.count(), 1);
    QCOMPARE(inputPings.count(), 1);
    QVERIFY(capture.warnings().isEmpty());
}

void TestIngestControl::signalsByName()
{
    const QMetaObject *meta = m_control.stub.metaObject();
    for (const char *signature : {"pingClient()", "speedChanged(double)", "sourceChanged()"})
        QVERIFY2(meta->indexOfSignal(signature) >= 0, signature);
    // pingClient is the first method the class adds to its base, so a signal declared ahead of it
    // would break this check.
    QCOMPARE(meta->indexOfSignal("pingClient()"), meta->methodOffset());
    // indexOfSlot() gives -1 for an unknown signature, so a missing seek fails here as well as one
    // that is declared too early.
    QVERIFY(meta->indexOfSlot("seek(Media::Timecode)") > meta->indexOfSlot("pingServer()"));
    // The lookup compares text, so the enum must be declared with its namespace in the slot; a
    // bare DeviceType would not be found.
    QVERIFY(meta->indexOfSlot("hasDeviceControl(Ingest::DeviceType)") >= 0);
    const QMetaObject *output = m_output.stub.metaObject();
    // Both overloads have to be listed, since a lookup by signature sees them as two separate
    // slots.
    QVERIFY(output->indexOfSlot("getSuitableOutputFormats(QUuid,QString)") >= 0);
    QVERIFY(output->indexOfSlot("getSuitableOutputFormats(Media::FrameFormat)") >= 0);
}

void TestIngestControl::traces()
{
    // 17 is 0x11, the number of shuttle. The answer has to be in place before the call, which
    // waits for its reply.
    m_control.answer(17, hex("0000"));
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=true"));
    QRPC_DEBUG_CLIENT_LOGGING = true;
    MessageCapture capture;
    m_control.stub.shuttle(1.5);
    m_control.deliverSignal(hex("00000001 3ff8000000000000"));
    // No signal has index 9, so this delivery leaves no signal trace, only the pingServer trace
    // that comes with each delivery. That is why the expected list ends with pingServer.
    m_control.deliverSignal(hex("00000009"));
    // Both settings reach beyond this test, so they are reset before the comparison, which returns
    // early when it fails.
    QRPC_DEBUG_CLIENT_LOGGING = false;
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(capture.debugs(),
        (QStringList {QStringLiteral("[QRPC-CLIENT] IngestControl::shuttle"),
            QStringLiteral("[QRPC-CLIENT] IngestControl::pingServer"),
            QStringLiteral("[QRPC-CLIENT] [SIGNAL] IngestControl::speedChanged"),
            QStringLiteral("[QRPC-CLIENT] IngestControl::pingServer")}));
}

// The stubs need an event loop but no GUI, so the test also runs where there is no display.
QTEST_GUILESS_MAIN(TestIngestControl)
#include "tst_ingestcontrol.moc"
