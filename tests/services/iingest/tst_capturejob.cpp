/*
 * Checks the client stub of the capture job byte by byte against a scripted RPC peer. The method
 * table pairs a call with the request it must put on the wire and the reply it is handed, and the
 * checks on returned values sit inside the calls themselves. In the other direction, raw signal
 * payloads are pushed into the stub and the Qt signals that come out are compared as text. One
 * fixture, started before the first test, holds the stub for the whole run, so whatever a test
 * connects to it has to go away with that test.
 */
#include "IngestGolden.h"
#include "MessageCapture.h"
#include "StubFixture.h"
#include "TestRpcServer.h"

#include "services/iingest/CaptureJob.h"

#include <QtTest>

#include <functional>

using TestRpc::fromHex;
using TestRpc::hex;

using JobCall = std::function<void(iingest::CaptureJob &)>;
// An alias type travels through the data table as a QVariant, which needs this declaration. It
// specialises a Qt template and therefore stands at global scope, ahead of the unnamed namespace.
Q_DECLARE_METATYPE(JobCall)

namespace {

// The C++ counterpart of IngestGolden::tenOClockBytes(): the tests use one for the value and the
// other for its wire form, so the two must change together.
const Media::Timecode tenOClock(10, 0, 0, 0, IngestGolden::rate25);

// Every signal of the stub with its arguments, in emission order, as text.
class SignalLog : public QObject
{
public:
    // The log is the context object of each connection, so they end when it is destroyed. The stub
    // lives on over the rows, and without the context a later row would write into a dead log.
    explicit SignalLog(iingest::CaptureJob *job)
    {
        using J = iingest::CaptureJob;
        // The rate is part of the text, so a timecode decoded with the right time but a wrong rate
        // still fails: ten o'clock reads 10:00:00:00:25/1.
        const auto tc = [](const Media::Timecode &t) { return t.toString(Media::Timecode::FormatWithRate); };
        connect(job, &J::pingClient, this, [this] { lines << "pingClient"; });
        connect(job, &J::recordingStarted, this, [this, tc](const QString &path, const Media::Timecode &start) {
            lines << QStringLiteral("recordingStarted %1 %2").arg(path, tc(start));
        });
        connect(job, &J::recordingFinalized, this, [this, tc](const QString &path, const Media::Timecode &end) {
            lines << QStringLiteral("recordingFinalized %1 %2").arg(path, tc(end));
        });
        connect(job, &J::recordingFailed, this, [this](const QString &path, const QString &message) {
            lines << QStringLiteral("recordingFailed %1 %2").arg(path, message);
        });
        connect(job, &J::diskFillingUp, this, [this](const QString &space, int frames) {
            // The form of arg() with several arguments takes strings only, so the number goes in
            // by a second call: S fills %1, then 1000 fills %2.
            lines << QStringLiteral("diskFillingUp %1 %2").arg(space).arg(frames);
        });
        connect(job, &J::diskFilledUp, this, [this, tc](const QString &space, const Media::Timecode &time) {
            lines << QStringLiteral("diskFilledUp %1 %2").arg(space, tc(time));
        });
        connect(job, &J::recordingTerminated, this, [this](int captureId, const QString &message) {
            lines << QStringLiteral("recordingTerminated %1 %2").arg(captureId).arg(message);
        });
        connect(job, &J::jobChanged, this, [this] { lines << "jobChanged"; });
        // Logged as its number, so that a row can be held against the bytes: 0x40 on the wire has
        // to read as 64.
        connect(job, &J::stateChanged, this,
            [this](const JobState &state) { lines << QStringLiteral("stateChanged %1").arg(int(state)); });
        connect(job, &J::progressChanged, this,
            [this](int percent) { lines << QStringLiteral("progressChanged %1").arg(percent); });
    }

    QStringList lines;
};

} // namespace

// Qt Test calls the private slots in the order declared, initTestCase first, and fills the table
// of a test from the slot of the same name ending in _data.
class TestCaptureJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void methods_data();
    void methods();
    void exceptions();
    void malformedReplies();
    void serverSignals_data();
    void serverSignals();
    void queuedDelivery();
    void signalsByName();
    void traces();

private:
    TestRpc::StubFixture<iingest::CaptureJob> m_fixture;
};

void TestCaptureJob::initTestCase()
{
    // The stub has to be running before any row calls it. A failed check in this function ends the
    // run without executing the tests.
    m_fixture.start();
    QCOMPARE(iingest::CaptureJob::serverObjectNameStatic(), QStringLiteral("CaptureJob"));
}

void TestCaptureJob::methods_data()
{
    // A check that fails inside a call leaves only that lambda, not the test function, but Qt Test
    // still counts the row as failed.
    QTest::addColumn<JobCall>("call");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    using J = iingest::CaptureJob;
    // A request is a four-byte method number followed by the arguments. A reply starts with two
    // bytes, zero for success, followed by the result; a method without a result answers with
    // those two alone.
    QTest::newRow("pingServer") << JobCall([](J &j) { j.pingServer(); }) << hex("00000000") << hex("0000");
    // The id goes out as its 16 bare bytes, 10 to 1f, with no length in front.
    QTest::newRow("linkToModule: the job id") << JobCall([](J &j) { j.linkToModule(IngestGolden::jobId); })
                                              << hex("00000001 101112131415161718191a1b1c1d1e1f") << hex("0000");
    QTest::newRow("unlinkFromModule") << JobCall([](J &j) { j.unlinkFromModule(); }) << hex("00000002") << hex("0000");
    QTest::newRow("start") << JobCall([](J &j) { j.start(); }) << hex("00000003") << hex("0000");
    QTest::newRow("stop") << JobCall([](J &j) { j.stop(); }) << hex("00000004") << hex("0000");
    QTest::newRow("getCaptureID") << JobCall([](J &j) { QCOMPARE(j.getCaptureID(), 17); }) << hex("00000005")
                                  << hex("0000 00000011");
    QTest::newRow("getCurrentTime") << JobCall([](J &j) { QCOMPARE(j.getCurrentTime(), tenOClock); }) << hex("00000006")
                                    << fromHex("0000") + IngestGolden::tenOClockBytes();
    QTest::newRow("chunkNow taken") << JobCall([](J &j) { QVERIFY(j.chunkNow(tenOClock)); })
                                    << fromHex("00000007") + IngestGolden::tenOClockBytes() << hex("0000 01");
    // Pins the wire form of a default-constructed timecode: 25 bytes, made of four zero words, two
    // words of all ones and a zero byte. The last byte of the reply is the bool, here false.
    QTest::newRow("chunkNow refused") << JobCall([](J &j) { QVERIFY(!j.chunkNow(Media::Timecode())); })
                                      << hex("00000007 00000000 00000000 00000000 00000000 ffffffff ffffffff 00")
                                      << hex("0000 00");
}

void TestCaptureJob::methods()
{
    QFETCH(JobCall, call);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    m_fixture.checkCall(call, request, reply);
}

void TestCaptureJob::exceptions()
{
    // chunkNow declares no module exception; the reply's name decides all the same.
    m_fixture.answer(7, TestRpc::exceptionPayload(QStringLiteral("ModuleException"), QStringLiteral("gone")));
    try {
        m_fixture.stub.chunkNow(tenOClock);
        // Without this line a call that returned normally would pass the test. The handler names
        // the C++ class, which comparing a type text would not prove.
        QFAIL("chunkNow returned");
    } catch (const iingest::ModuleException &exception) {
        QCOMPARE(exception.reason(), QStringLiteral("gone"));
    }
    m_fixture.answer(4, TestRpc::exceptionPayload(QStringLiteral("SourceException"), QStringLiteral("held")));
    QCOMPARE(TestRpc::thrownBy([&] { m_fixture.stub.stop(); }).type, QStringLiteral("SourceException"));
    // Starts only now, so the count below covers the unknown name alone and not the two replies
    // before it.
    MessageCapture capture;
    m_fixture.answer(1, TestRpc::exceptionPayload(QStringLiteral("QRPC::OrbException"), QStringLiteral("x")));
    QCOMPARE(TestRpc::thrownBy([&] { m_fixture.stub.linkToModule(QUuid()); }).type,
        QStringLiteral("QRPC::UnknownExceptionException"));
    QCOMPARE(capture.warnings().size(), 1);
}

void TestCaptureJob::malformedReplies()
{
    // A capture id read as 0 would name a capture that does not exist.
    m_fixture.answer(5, hex("0000"));
    // The reply reports success but ends before the four bytes of the id. The reason names class
    // and method, so a log tells which call got the bad reply.
    QCOMPARE(TestRpc::thrownBy([&] { m_fixture.stub.getCaptureID(); }).reason,
        QStringLiteral("CaptureJob::getCaptureID: the reply is cut short or malformed"));
    m_fixture.answer(6, fromHex("0000") + IngestGolden::tenOClockBytes().left(20));
    QCOMPARE(TestRpc::thrownBy([&] { m_fixture.stub.getCurrentTime(); }).type,
        QStringLiteral("QRPC::MalformedReplyException"));
    // The bool is missing. Read as false it would look like a refused chunk, so it has to throw
    // instead.
    m_fixture.answer(7, hex("0000"));
    QCOMPARE(TestRpc::thrownBy([&] { m_fixture.stub.chunkNow(tenOClock); }).type,
        QStringLiteral("QRPC::MalformedReplyException"));
}

void TestCaptureJob::serverSignals_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<int>("warnings");

    // A string is its length in bytes, then 16-bit characters: 4 bytes hold 0061 and 002f, which
    // is "a/". A length counted in characters would be 2.
    const QByteArray path = hex("00000004 0061 002f");
    const QByteArray time = IngestGolden::tenOClockBytes();
    QTest::newRow("0 pingClient") << hex("00000000") << QStringList {"pingClient"} << 0;
    QTest::newRow("1 recordingStarted: path, start")
        << fromHex("00000001") + path + time << QStringList {"recordingStarted a/ 10:00:00:00:25/1"} << 0;
    QTest::newRow("2 recordingFinalized")
        << fromHex("00000002") + path + time << QStringList {"recordingFinalized a/ 10:00:00:00:25/1"} << 0;
    QTest::newRow("3 recordingFailed: path, message")
        << fromHex("00000003") + path + hex("00000002 0078") << QStringList {"recordingFailed a/ x"} << 0;
    // Text and number are laid out in the order of the signal's arguments: S takes 2 bytes after
    // its length, and 0x3e8 is 1000.
    QTest::newRow("4 diskFillingUp: space, then frames")
        << hex("00000004 00000002 0053 000003e8") << QStringList {"diskFillingUp S 1000"} << 0;
    QTest::newRow("5 diskFilledUp") << fromHex("00000005") + hex("00000002 0053") + time
                                    << QStringList {"diskFilledUp S 10:00:00:00:25/1"} << 0;
    // The number comes before the text here, the reverse of diskFillingUp: 0x11 is 17, and 4 bytes
    // spell ok.
    QTest::newRow("6 recordingTerminated: the capture id first")
        << hex("00000006 00000011 00000004 006f006b") << QStringList {"recordingTerminated 17 ok"} << 0;
    QTest::newRow("7 jobChanged") << hex("00000007") << QStringList {"jobChanged"} << 0;
    QTest::newRow("8 stateChanged") << hex("00000008 00000040") << QStringList {"stateChanged 64"} << 0;
    QTest::newRow("9 progressChanged") << hex("00000009 00000032") << QStringList {"progressChanged 50"} << 0;
    // The known signals end at 9. A higher index is passed over without a warning, whatever bytes
    // follow it.
    QTest::newRow("10 is no signal") << hex("0000000a 00000001") << QStringList() << 0;
    // The length promises 4 bytes and 2 arrive. Nothing may be emitted with half its arguments, so
    // the signal is dropped with one warning.
    QTest::newRow("recordingTerminated cut in the message")
        << hex("00000006 00000011 00000004 006f") << QStringList() << 1;
    QTest::newRow("recordingStarted cut in the timecode")
        << fromHex("00000001") + path + time.left(12) << QStringList() << 1;
    // Two bytes cannot hold the four-byte index. That counts as a damaged payload and warns,
    // unlike a whole index that names no signal.
    QTest::newRow("no index") << hex("0000") << QStringList() << 1;
}

void TestCaptureJob::serverSignals()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, emitted);
    QFETCH(int, warnings);
    // Log and capture have to exist before the payload is delivered, or what the stub emits and
    // warns about is missed.
    SignalLog log(&m_fixture.stub);
    MessageCapture capture;
    m_fixture.deliverSignal(payload);
    QCOMPARE(log.lines, emitted);
    QCOMPARE(capture.warnings().size(), warnings);
}

void TestCaptureJob::queuedDelivery()
{
    // The argument types are registered by name, so the signals cross threads.
    QObject receiver;
    QThread thread;
    // With the receiver in another thread Qt queues the emission and copies the arguments, which
    // it can do only for types it knows. An unregistered type would be reported and its signal
    // dropped.
    receiver.moveToThread(&thread);
    thread.start();
    QList<QVariant> got;
    // Guards the list, which the other thread fills while this one polls its size.
    QMutex lock;
    connect(&m_fixture.stub, &iingest::CaptureJob::diskFilledUp, &receiver,
        [&](const QString &space, const Media::Timecode &time) {
            QMutexLocker locker(&lock);
            got << space << QVariant::fromValue(time);
        });
    connect(&m_fixture.stub, &iingest::CaptureJob::stateChanged, &receiver, [&](const JobState &state) {
        QMutexLocker locker(&lock);
        got << int(state);
    });
    m_fixture.deliverSignal(fromHex("00000005") + hex("00000002 0053") + IngestGolden::tenOClockBytes());
    m_fixture.deliverSignal(hex("00000008 00000010"));
    // Delivery happens in the other thread, so the test has to wait: two entries from diskFilledUp
    // and one from stateChanged make 3.
    QTRY_COMPARE(([&] {
        QMutexLocker locker(&lock);
        return got.size();
    }()),
        3);
    thread.quit();
    // A QThread must not be destroyed while it runs. After the wait nothing writes to the list any
    // more, so it is read below without the lock.
    thread.wait();
    QCOMPARE(got.at(0).toString(), QStringLiteral("S"));
    QCOMPARE(got.at(1).value<Media::Timecode>(), tenOClock);
    QCOMPARE(got.at(2).toInt(), 16);
    // Looks the types up under the very names the signals spell them with; 0 means not registered.
    QVERIFY(QMetaType::type("Media::Timecode") != 0);
    QVERIFY(QMetaType::type("JobState") != 0);
}

void TestCaptureJob::signalsByName()
{
    // The ingest job links these by signature.
    const QMetaObject *meta = m_fixture.stub.metaObject();
    // Signatures are in Qt's normalized form, without const and reference, and indexOfSignal()
    // gives -1 for one it does not find.
    for (const char *signature :
        {"pingClient()", "recordingStarted(QString,Media::Timecode)", "recordingFinalized(QString,Media::Timecode)",
            "recordingFailed(QString,QString)", "diskFillingUp(QString,int)", "diskFilledUp(QString,Media::Timecode)",
            "recordingTerminated(int,QString)", "jobChanged()", "stateChanged(JobState)", "progressChanged(int)"})
        QVERIFY2(meta->indexOfSignal(signature) >= 0, signature);
    // methodOffset() is the index of the first method the class itself adds, so pingClient has to
    // stay the first signal declared.
    QCOMPARE(meta->indexOfSignal("pingClient()"), meta->methodOffset());
    QCOMPARE(meta->method(meta->indexOfSignal("recordingTerminated(int,QString)")).parameterNames(),
        (QList<QByteArray> {"capture_id", "msg"}));
    QVERIFY(meta->indexOfSlot("chunkNow(Media::Timecode)") > meta->indexOfSlot("pingServer()"));
}

void TestCaptureJob::traces()
{
    m_fixture.answer(1, hex("0000"));
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=true"));
    QRPC_DEBUG_CLIENT_LOGGING = true;
    MessageCapture capture;
    m_fixture.stub.linkToModule(IngestGolden::jobId);
    m_fixture.deliverSignal(hex("00000007"));
    // Flag and filter rules are global to the process. They are put back before the comparison
    // because a failing one returns at once and would leave them on for later code.
    QRPC_DEBUG_CLIENT_LOGGING = false;
    QLoggingCategory::setFilterRules(QString());
    // Nothing here calls pingServer by name: its trace comes with the delivery of the payload,
    // ahead of the signal's own.
    QCOMPARE(capture.debugs(),
        (QStringList {QStringLiteral("[QRPC-CLIENT] CaptureJob::linkToModule"),
            QStringLiteral("[QRPC-CLIENT] CaptureJob::pingServer"),
            QStringLiteral("[QRPC-CLIENT] [SIGNAL] CaptureJob::jobChanged")}));
}

// An event loop without a GUI is enough here. The moc include that follows is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCaptureJob)
#include "tst_capturejob.moc"
