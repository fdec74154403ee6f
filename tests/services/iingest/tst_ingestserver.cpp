#include "IngestGolden.h"
#include "MessageCapture.h"
#include "StubFixture.h"
#include "TestRpcServer.h"

#include "services/iingest/IngestServer.h"
#include "util/thread/ThreadSanitizer.h"

#include <QtTest>

#include <functional>

using TestRpc::fromHex;
using TestRpc::hex;

using ServerCall = std::function<void(iingest::IngestServer &)>;
// Qt Test keeps row values in QVariants, so a column of std::function needs its type declared to
// the meta-type system; addColumn and QFETCH below would not compile without it.
Q_DECLARE_METATYPE(ServerCall)

namespace {

// The sixteen bytes in which IngestGolden::moduleId crosses the wire, in the order they are
// written here and with no length in front.
const QByteArray moduleHex = fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
const QByteArray jobHex = fromHex("101112131415161718191a1b1c1d1e1f");

// The slots that the ingest-server manager connects by signature text.
class Follower : public QObject
{
    Q_OBJECT

public:
    // Filled by whichever thread the object lives in. In queuedLists that is a worker thread, so
    // the test reads it only after that thread has ended.
    QStringList lines;

public slots:
    // The entries "a" and "b" give "mountedChanged a|b"; an empty list leaves just the name and
    // its trailing space, which still shows that the signal came.
    void onMounted(const QStringList &ids) { lines << "mountedChanged " + ids.join(QLatin1Char('|')); }
    // Writes a source as user@channel, for example "bo@3", and joins several with a bar. The other
    // fields are compared in the getSourceUse row, not here.
    void onSourcesInUse(const Ingest::AcquiredSourceList &sources)
    {
        QStringList users;
        for (const Ingest::AcquiredSource &source : sources)
            users << QStringLiteral("%1@%2").arg(source.user).arg(source.channel);
        lines << "sourcesInUseChanged " + users.join(QLatin1Char('|'));
    }
    void onSourceChanged(const QUuid &id) { lines << "sourceChanged " + id.toString(); }
    void onSourceAdded(const QUuid &id) { lines << "sourceAdded " + id.toString(); }
    void onSourceRemoved(const QUuid &id) { lines << "sourceRemoved " + id.toString(); }
    void onJobCreated(const QUuid &id) { lines << "jobCreated " + id.toString(); }
    void onJobDestroyed(const QUuid &id) { lines << "jobDestroyed " + id.toString(); }
    // Reduces a job to its user and its number of sources: "ann:2" is a job of ann with two source
    // ids.
    void onRecordingJobs(const Ingest::JobDescriptionList &jobs)
    {
        QStringList users;
        for (const Ingest::JobDescription &job : jobs)
            users << QStringLiteral("%1:%2").arg(job.user).arg(job.sourceIDs.size());
        lines << "recordingJobsChanged " + users.join(QLatin1Char('|'));
    }
    void onPing() { lines << "pingClient"; }
};

// Links by signature, as the manager does.
bool follow(iingest::IngestServer *stub, Follower *follower)
{
    // A text-based connect is checked only at run time and yields an invalid connection, false as
    // a bool, when no signal or slot matches. The &= does not short-circuit, so after one failure
    // the remaining links are still tried and Qt reports each mismatch.
    bool ok = true;
    ok &= bool(QObject::connect(stub, SIGNAL(mountedChanged(QStringList)), follower, SLOT(onMounted(QStringList))));
    // Text-based signatures are compared by spelling, so the namespace and the alias name must be
    // written as they are in the declaration. Naming the underlying list type instead would not
    // match, though it is the same C++ type.
    ok &= bool(QObject::connect(stub, SIGNAL(sourcesInUseChanged(Ingest::AcquiredSourceList)), follower,
        SLOT(onSourcesInUse(Ingest::AcquiredSourceList))));
    ok &= bool(QObject::connect(stub, SIGNAL(sourceChanged(QUuid)), follower, SLOT(onSourceChanged(QUuid))));
    ok &= bool(QObject::connect(stub, SIGNAL(sourceAdded(QUuid)), follower, SLOT(onSourceAdded(QUuid))));
    ok &= bool(QObject::connect(stub, SIGNAL(sourceRemoved(QUuid)), follower, SLOT(onSourceRemoved(QUuid))));
    ok &= bool(QObject::connect(stub, SIGNAL(jobCreated(QUuid)), follower, SLOT(onJobCreated(QUuid))));
    ok &= bool(QObject::connect(stub, SIGNAL(jobDestroyed(QUuid)), follower, SLOT(onJobDestroyed(QUuid))));
    ok &= bool(QObject::connect(stub, SIGNAL(recordingJobsChanged(Ingest::JobDescriptionList)), follower,
        SLOT(onRecordingJobs(Ingest::JobDescriptionList))));
    ok &= bool(QObject::connect(stub, SIGNAL(pingClient()), follower, SLOT(onPing())));
    return ok;
}

} // namespace

class TestIngestServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test pairs a slot with the one of the same name plus _data: it builds the table first and
    // then runs the test slot once per row.
    void methods_data();
    void methods();
    void exceptions_data();
    void exceptions();
    void malformedReplies_data();
    void malformedReplies();
    void serverSignals_data();
    void serverSignals();
    void queuedLists();
    void tracesAndNoPassword();

private:
    // Shared by all the tests. This class has no init() slot, so a test that needs a certain
    // answer from the server sets it itself.
    TestRpc::StubFixture<iingest::IngestServer> m_fixture;
};

void TestIngestServer::initTestCase()
{
    // Qt Test runs initTestCase once before the other slots and skips them if it fails, so no row
    // meets a stub that has not been started.
    m_fixture.start();
    QCOMPARE(iingest::IngestServer::serverObjectNameStatic(), QStringLiteral("IngestServer"));
}

void TestIngestServer::methods_data()
{
    // A request is the method's index in four bytes followed by the arguments; a reply is a
    // two-byte status, 0000 for success, followed by the result. Numbers are big-endian. A string
    // is its length in bytes and then UTF-16, so "b7" becomes 00000004 00620037.
    QTest::addColumn<ServerCall>("call");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    using S = iingest::IngestServer;
    using namespace IngestGolden;
    QTest::newRow("pingServer") << ServerCall([](S &s) { s.pingServer(); }) << hex("00000000") << hex("0000");
    // A version is four numbers, and ffffffff, which is -1, marks a part that is not set: 3, 3, 3,
    // -1 prints as "3.3.3" without a fourth part.
    QTest::newRow("version") << ServerCall([](S &s) {
        QCOMPARE(s.version().toString(Version::All), QStringLiteral("3.3.3"));
    }) << hex("00000001") << hex("0000 00000003 00000003 00000003 ffffffff");
    QTest::newRow("build") << ServerCall([](S &s) { QCOMPARE(s.build(), QStringLiteral("b7")); }) << hex("00000002")
                           << hex("0000 00000004 00620037");
    // 000007e8 is 2024. The last two parts are unset, so the text ends after "2024.1".
    QTest::newRow("release") << ServerCall([](S &s) {
        QCOMPARE(s.release().toString(Version::All), QStringLiteral("2024.1"));
    }) << hex("00000003") << hex("0000 000007e8 00000001 ffffffff ffffffff");
    QTest::newRow("id") << ServerCall([](S &s) { QCOMPARE(s.id(), serverId); }) << hex("00000004")
                        << hex("0000 0102030405060708090a0b0c0d0e0f10");
    // Sixteen zero bytes are a complete id that reads as the null QUuid. This is a valid answer,
    // unlike an id cut short, which malformedReplies expects to throw.
    QTest::newRow("routerID: none") << ServerCall([](S &s) { QVERIFY(s.routerID().isNull()); }) << hex("00000005")
                                    << fromHex("0000") + QByteArray(16, '\0');
    QTest::newRow("setRouterID") << ServerCall([](S &s) { s.setRouterID(moduleId); }) << fromHex("00000006") + moduleHex
                                 << hex("0000");
    QTest::newRow("channels") << ServerCall([](S &s) { QCOMPARE(s.channels(), 4); }) << hex("00000007")
                              << hex("0000 00000004");
    // Both arguments are strings, so exchanging them would still compile; only the bytes show that
    // the user, six bytes for "ann", goes before the password, four bytes for "pw".
    QTest::newRow("login: user, then password")
        << ServerCall([](S &s) { s.login(QStringLiteral("ann"), QStringLiteral("pw")); })
        << hex("00000008 00000006 0061006e006e 00000004 00700077") << hex("0000");
    QTest::newRow("logout") << ServerCall([](S &s) { s.logout(); }) << hex("00000009") << hex("0000");
    // The count 2 is followed by the elements back to back. The second one reads as channel 7 only
    // if the first consumed exactly its own bytes, so the row also checks where a full source
    // ends.
    QTest::newRow("getIngestSources") << ServerCall([](S &s) {
        const QList<Ingest::Source> sources = s.getIngestSources();
        QCOMPARE(sources.size(), 2);
        QVERIFY(sources.at(0) == fullSource());
        QCOMPARE(sources.at(1).sourceChannel(), 7u);
    }) << hex("0000000a") << fromHex("0000 00000002") + fullSourceBytes() + shortestSourceBytes();
    // value(0) gives a default format for an empty list, so a decoding error shows up as a failed
    // comparison instead of an out-of-range access.
    QTest::newRow("getOutputFormats") << ServerCall([](S &s) {
        QCOMPARE(s.getOutputFormats().value(0).formatID(), QStringLiteral("pcm24"));
    }) << hex("0000000b") << fromHex("0000 00000001") + wavFormatBytes();
    // The two overloads are separate methods on the wire, 12 here and 13 in the next row. The
    // argument types choose the overload, and the overload must choose the right index.
    QTest::newRow("getSuitableOutputFormats for a source: index 12")
        << ServerCall([](S &s) { QVERIFY(s.getSuitableOutputFormats(moduleId, QStringLiteral("25/1")).isEmpty()); })
        << fromHex("0000000c") + moduleHex + hex("00000008 0032 0035 002f 0031") << hex("0000 00000000");
    QTest::newRow("getSuitableOutputFormats for a frame format: index 13")
        << ServerCall([](S &s) { QCOMPARE(s.getSuitableOutputFormats(hd1080i25()).size(), 1); })
        << fromHex("0000000d") + hd1080i25Bytes() << fromHex("0000 00000001") + wavFormatBytes();
    QTest::newRow("getIngestPlugins") << ServerCall([](S &s) { QCOMPARE(s.getIngestPlugins(), QStringList {"sdi"}); })
                                      << hex("0000000e") << hex("0000 00000001 00000006 007300640069");
    QTest::newRow("getOutputPlugins") << ServerCall([](S &s) { QVERIFY(s.getOutputPlugins().isEmpty()); })
                                      << hex("0000000f") << hex("0000 00000000");
    // The name takes 0x12 = 18 bytes for nine characters. The null auth string is sent as length
    // ffffffff, which differs from an empty string's length 0. The configuration is a QVariant:
    // type 8 for a map, a null flag of 00, one entry, the key in 0x1a = 26 bytes, then a nested
    // variant of type 10, a string, holding "c".
    QTest::newRow("createOutputModule: name, auth, configuration")
        << ServerCall([](S &s) {
               QCOMPARE(
                   s.createOutputModule(QStringLiteral("rawsocket"), QString(), QVariantMap {{"connection-id", "c"}}),
                   moduleId);
           })
        << hex("00000010 00000012 0072006100770073006f0063006b00650074 ffffffff",
               "00000008 00 00000001 0000001a 0063006f006e006e0065006300740069006f006e002d00690064",
               "0000000a 00 00000002 0063")
        << fromHex("0000") + moduleHex;
    QTest::newRow("destroyOutputModule") << ServerCall([](S &s) { s.destroyOutputModule(moduleId); })
                                         << fromHex("00000011") + moduleHex << hex("0000");
    // Input and output are both QUuids, so the compiler cannot notice an exchange; the expected
    // bytes fix the order as moduleHex, then jobHex.
    QTest::newRow("connectInputToOutput: input first")
        << ServerCall([](S &s) { s.connectInputToOutput(moduleId, IngestGolden::jobId); })
        << fromHex("00000012") + moduleHex + jobHex << hex("0000");
    QTest::newRow("disconnectOutput") << ServerCall([](S &s) { s.disconnectOutput(moduleId); })
                                      << fromHex("00000013") + moduleHex << hex("0000");
    // An invalid QVariant still takes five bytes: type 0 and a null flag of 01.
    QTest::newRow("getIngestModule") << ServerCall([](S &s) {
        QCOMPARE(s.getIngestModule(QStringLiteral("sdi"), QVariant()), moduleId);
    }) << hex("00000014 00000006 007300640069 00000000 01")
                                     << fromHex("0000") + moduleHex;
    // An entry is a name and two flag bytes. The entries carry 01 00 and 00 01, so a decoder that
    // exchanged the flags, or read one for both, would fail on them.
    QTest::newRow("getDirectoryListing: two entries, the first with sub-folders")
        << ServerCall([](S &s) {
               const QList<iingest::Directory> listing
                   = s.getDirectoryListing(QStringLiteral("//a/"), QStringLiteral("k"));
               QCOMPARE(listing.size(), 2);
               // The inner parentheses are needed: the preprocessor does not treat braces as
               // grouping, so the commas in the initializer would otherwise split the macro's
               // argument.
               QVERIFY((listing.at(0) == iingest::Directory {QStringLiteral("x"), true, false}));
               QVERIFY((listing.at(1) == iingest::Directory {QStringLiteral("y"), false, true}));
           })
        << hex("00000015 00000008 002f002f0061002f 00000002 006b")
        << hex("0000 00000002 00000002 0078 01 00 00000002 0079 00 01");
    QTest::newRow("makeDirectory") << ServerCall(
        [](S &s) { QVERIFY(s.makeDirectory(QStringLiteral("a/n"), QStringLiteral("k"))); })
                                   << hex("00000016 00000006 0061002f006e 00000002 006b") << hex("0000 01");
    // The row's lambda captures this by value, because it runs after methods_data() has returned
    // and a reference to the local would dangle. The expected request is built from the same
    // toJSON(0), so the row checks the index, the tag 14 and the encoding around the JSON, not the
    // JSON's own content.
    const Util::MountPoint share(QStringLiteral("media"), Qorm::SMBCredentials());
    QTest::newRow("mount: the tag 14, then the mount point's JSON in a variant")
        << ServerCall([share](S &s) { s.mount(share); })
        << fromHex("00000017") + TestRpc::encode(qint32(14), share.toJSON(0)) << hex("0000");
    QTest::newRow("unmount") << ServerCall([](S &s) { s.unmount(QStringLiteral("k")); })
                             << hex("00000018 00000002 006b") << hex("0000");
    QTest::newRow("isMounted") << ServerCall([](S &s) { QVERIFY(s.isMounted(QStringLiteral("k"))); })
                               << hex("00000019 00000002 006b") << hex("0000 01");
    QTest::newRow("mounted") << ServerCall([](S &s) { QCOMPARE(s.mounted(), QStringList {"k"}); }) << hex("0000001a")
                             << hex("0000 00000001 00000002 006b");
    // The sizes are 64-bit and the percentage is 32-bit: 3e8 is 1000, fa is 250, 2ee is 750 and 19
    // is 25. All four values differ, so a wrong order or width cannot pass.
    QTest::newRow("getMountDiskInfo: three sizes and a percentage") << ServerCall([](S &s) {
        const DiskInfo info = s.getMountDiskInfo(QStringLiteral("k"));
        QCOMPARE(info.total, quint64(1000));
        QCOMPARE(info.used, quint64(250));
        QCOMPARE(info.available, quint64(750));
        QCOMPARE(info.usagePercent, 25);
    }) << hex("0000001b 00000002 006b") << hex("0000 00000000000003e8 00000000000000fa", "00000000000002ee 00000019");
    QTest::newRow("acquireSource: channel, id, use")
        << ServerCall([](S &s) { QVERIFY(s.acquireSource(5, moduleId, 0)); })
        << fromHex("0000001c 00000005") + moduleHex + hex("00000000") << hex("0000 01");
    // A refusal is the ordinary result false in a successful reply, status 0000 and then 00; it is
    // not reported as an exception.
    QTest::newRow("acquireSource refused")
        << ServerCall([](S &s) { QVERIFY(!s.acquireSource(5, moduleId, 0)); })
        << fromHex("0000001c 00000005") + moduleHex + hex("00000000") << hex("0000 00");
    // The channel is signed: -1 goes out as ffffffff, and the stub must not reject or clamp it.
    QTest::newRow("releaseSource") << ServerCall([](S &s) { s.releaseSource(-1, moduleId, 2); })
                                   << fromHex("0000001d ffffffff") + moduleHex + hex("00000002") << hex("0000");
    QTest::newRow("getSourceUse") << ServerCall([](S &s) {
        QCOMPARE(s.getSourceUse(), (Ingest::AcquiredSourceList {sampleAcquired(), sampleAcquired()}));
    }) << hex("0000001e") << fromHex("0000 00000002") + acquiredBytes() + acquiredBytes();
    // Two ffffffff words in a row mean different things: the first is the length of a null user
    // string, the second is channel -1. The four state flags combine to 0000000f.
    QTest::newRow("getCaptureJobs: every user and channel, types 7, states 15") << ServerCall([](S &s) {
        const Ingest::JobDescriptionList jobs = s.getCaptureJobs(QString(), -1, Ingest::JobTypeAny,
            JobStates(JobStateConfiguring | JobStateConfigured | JobStatePending | JobStateInProgress));
        QCOMPARE(jobs, Ingest::JobDescriptionList {sampleJob()});
    }) << hex("0000001f ffffffff ffffffff 00000007 0000000f") << fromHex("0000 00000001") + sampleJobBytes();
    // With the filters filled in, "ann" takes six bytes and the channel follows as 5. JobTypeUser
    // goes out as 1 and JobStateAny as 1ff, that is 511.
    QTest::newRow("getCaptureJobs: one user's jobs on a channel") << ServerCall([](S &s) {
        QVERIFY(s.getCaptureJobs(QStringLiteral("ann"), 5, Ingest::JobTypeUser, JobStateAny).isEmpty());
    }) << hex("0000001f 00000006 0061006e006e 00000005 00000001 000001ff")
                                                                  << hex("0000 00000000");
    // The result is a variant holding a map: type 8, flag 00, one entry, the key "n" in two bytes,
    // then a nested variant of type 2, an int, with the value 1.
    QTest::newRow("checkIngestServerDetails: a map") << ServerCall([](S &s) {
        QCOMPARE(s.checkIngestServerDetails().toMap(), (QVariantMap {{"n", 1}}));
    }) << hex("00000020") << hex("0000 00000008 00 00000001 00000002 006e 00000002 00 00000001");
    // 2f53 is 47 * 256 + 83 = 12115.
    QTest::newRow("streamingPort") << ServerCall([](S &s) { QCOMPARE(s.streamingPort(), 12115); }) << hex("00000021")
                                   << hex("0000 00002f53");
}

// The checks on decoded values sit inside the row's lambda. A QCOMPARE that fails there returns
// from the lambda only, but the failure is still recorded against the row.
void TestIngestServer::methods()
{
    QFETCH(ServerCall, call);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    m_fixture.checkCall(call, request, reply);
}

void TestIngestServer::exceptions_data()
{
    // The index is decimal here and hexadecimal in the request bytes above: createOutputModule is
    // 16 here and 00000010 there. It says which method the server answers with the exception, so
    // it must belong to the call in the same row.
    QTest::addColumn<qint32>("method");
    QTest::addColumn<ServerCall>("call");
    QTest::addColumn<QString>("name");

    using S = iingest::IngestServer;
    QTest::newRow("login") << 8 << ServerCall([](S &s) { s.login("a", "b"); }) << "LoginException";
    QTest::newRow("createOutputModule") << 16 << ServerCall([](S &s) { s.createOutputModule("x", {}, {}); })
                                        << "ModuleException";
    QTest::newRow("connectInputToOutput")
        << 18 << ServerCall([](S &s) { s.connectInputToOutput({}, {}); }) << "ConnectionException";
    QTest::newRow("getDirectoryListing") << 21 << ServerCall([](S &s) { s.getDirectoryListing("/", "k"); })
                                         << "DirectoryListingException";
    QTest::newRow("makeDirectory") << 22 << ServerCall([](S &s) { s.makeDirectory("a", "k"); })
                                   << "DirectoryCreationException";
    QTest::newRow("mount") << 23 << ServerCall([](S &s) { s.mount(Util::MountPoint()); }) << "MountException";
    QTest::newRow("acquireSource") << 28 << ServerCall([](S &s) { s.acquireSource(1, {}, 0); }) << "SourceException";
    QTest::newRow("getCaptureJobs") << 31 << ServerCall([](S &s) {
        s.getCaptureJobs({}, -1, Ingest::JobTypeAny, JobStateAny);
    }) << "ModuleException";
    // The stub picks the type from the name in the reply, not from a list kept per method, so
    // getOutputFormats can raise a ControlException as well.
    QTest::newRow("a name no method declares")
        << 11 << ServerCall([](S &s) { s.getOutputFormats(); }) << "ControlException";
}

void TestIngestServer::exceptions()
{
    QFETCH(qint32, method);
    QFETCH(ServerCall, call);
    QFETCH(QString, name);
    // The answer must be in place before the call. The payload carries the exception's name and
    // its reason, and both have to come out again unchanged.
    m_fixture.answer(method, TestRpc::exceptionPayload(name, QStringLiteral("refused")));
    const auto thrown = TestRpc::thrownBy([&] { call(m_fixture.stub); });
    QCOMPARE(thrown.type, name);
    QCOMPARE(thrown.reason, QStringLiteral("refused"));
    // thrownBy() reports the type as text. This block also needs a handler for the concrete C++
    // type to match, as calling code would write it, and to find the reason there.
    if (name == QLatin1String("DirectoryListingException")) {
        try {
            call(m_fixture.stub);
        } catch (const iingest::DirectoryListingException &exception) {
            QCOMPARE(exception.reason(), QStringLiteral("refused"));
        }
    }
}

void TestIngestServer::malformedReplies_data()
{
    QTest::addColumn<qint32>("method");
    QTest::addColumn<ServerCall>("call");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("name");

    using S = iingest::IngestServer;
    // 7fffffff is the largest signed 32-bit count, and no element follows it. The call must end in
    // the malformed-reply exception, so the count cannot be taken as proof that the elements
    // exist.
    QTest::newRow("sources claiming 2^31 - 1")
        << 10 << ServerCall([](S &s) { s.getIngestSources(); }) << hex("0000 7fffffff") << "getIngestSources";
    // One whole source arrives where two are announced. The call must throw and not return the one
    // element it could read.
    QTest::newRow("sources: one more than there are")
        << 10 << ServerCall([](S &s) { s.getIngestSources(); })
        << fromHex("0000 00000002") + IngestGolden::shortestSourceBytes() << "getIngestSources";
    QTest::newRow("source use claiming 2^31 - 1")
        << 30 << ServerCall([](S &s) { s.getSourceUse(); }) << hex("0000 7fffffff") << "getSourceUse";
    QTest::newRow("jobs: the second cut short")
        << 31 << ServerCall([](S &s) { s.getCaptureJobs({}, -1, Ingest::JobTypeAny, JobStateAny); })
        << fromHex("0000 00000002") + IngestGolden::sampleJobBytes() + IngestGolden::sampleJobBytes().left(60)
        << "getCaptureJobs";
    // The sample job is kept up to its sixteenth byte, where the count of sources is replaced by
    // 7fffffff. Forty zero bytes follow, so the reader finds some data after the count and must
    // notice that it runs out.
    QTest::newRow("a job claiming 2^31 - 1 sources")
        << 31 << ServerCall([](S &s) { s.getCaptureJobs({}, -1, Ingest::JobTypeAny, JobStateAny); })
        << fromHex("0000 00000001") + IngestGolden::sampleJobBytes().left(16) + hex("7fffffff") + QByteArray(40, '\0')
        << "getCaptureJobs";
    // The entry has its name "x" and its first flag; only the second flag byte is missing. One
    // byte too few is enough to reject the whole listing.
    QTest::newRow("listing cut in an entry") << 21 << ServerCall([](S &s) { s.getDirectoryListing("/", "k"); })
                                             << hex("0000 00000001 00000002 0078 01") << "getDirectoryListing";
    // The total is present and the other three values are absent. Filling them with zeros would
    // report a disk with nothing used.
    QTest::newRow("disk information cut short") << 27 << ServerCall([](S &s) { s.getMountDiskInfo("k"); })
                                                << hex("0000 00000000000003e8") << "getMountDiskInfo";
    // A module id read as null would pass for a refusal the server never gave.
    QTest::newRow("module id cut short") << 16 << ServerCall([](S &s) { s.createOutputModule("rawsocket", {}, {}); })
                                         << hex("0000 a0a1a2a3") << "createOutputModule";
    // A successful status with no number behind it must not become port 0.
    QTest::newRow("port missing") << 33 << ServerCall([](S &s) { s.streamingPort(); }) << hex("0000")
                                  << "streamingPort";
}

void TestIngestServer::malformedReplies()
{
    QFETCH(qint32, method);
    QFETCH(ServerCall, call);
    QFETCH(QByteArray, reply);
    QFETCH(QString, name);
    m_fixture.answer(method, reply);
    const auto thrown = TestRpc::thrownBy([&] { call(m_fixture.stub); });
    QCOMPARE(thrown.type, QStringLiteral("QRPC::MalformedReplyException"));
    // The reason names the method that was called, for instance "IngestServer::streamingPort: the
    // reply is cut short or malformed", so a log line alone tells which reply was bad.
    QCOMPARE(thrown.reason, QStringLiteral("IngestServer::%1: the reply is cut short or malformed").arg(name));
}

void TestIngestServer::serverSignals_data()
{
    // A signal payload starts with the signal's index in four bytes and has no status; the
    // arguments follow. An index without a signal is dropped silently, whereas a known signal with
    // unreadable arguments is dropped with one warning.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<int>("warnings");

    const QString module = IngestGolden::moduleId.toString();
    QTest::newRow("0 pingClient") << hex("00000000") << QStringList {"pingClient"} << 0;
    QTest::newRow("1 mountedChanged") << hex("00000001 00000002 00000002 0061 00000002 0062")
                                      << QStringList {"mountedChanged a|b"} << 0;
    QTest::newRow("2 sourcesInUseChanged") << fromHex("00000002 00000001") + IngestGolden::acquiredBytes()
                                           << QStringList {"sourcesInUseChanged bo@3"} << 0;
    QTest::newRow("2 sourcesInUseChanged, empty")
        << hex("00000002 00000000") << QStringList {"sourcesInUseChanged "} << 0;
    // A count of -1 is read as an empty list and the signal is still emitted without a warning. A
    // count that is too large, further down, suppresses the signal instead.
    QTest::newRow("2 sourcesInUseChanged, a negative count: empty")
        << hex("00000002 ffffffff") << QStringList {"sourcesInUseChanged "} << 0;
    QTest::newRow("3 sourceChanged") << fromHex("00000003") + moduleHex << QStringList {"sourceChanged " + module} << 0;
    QTest::newRow("4 sourceAdded") << fromHex("00000004") + moduleHex << QStringList {"sourceAdded " + module} << 0;
    QTest::newRow("5 sourceRemoved") << fromHex("00000005") + moduleHex << QStringList {"sourceRemoved " + module} << 0;
    QTest::newRow("6 jobCreated") << fromHex("00000006") + moduleHex << QStringList {"jobCreated " + module} << 0;
    QTest::newRow("7 jobDestroyed") << fromHex("00000007") + moduleHex << QStringList {"jobDestroyed " + module} << 0;
    QTest::newRow("8 recordingJobsChanged") << fromHex("00000008 00000001") + IngestGolden::sampleJobBytes()
                                            << QStringList {"recordingJobsChanged ann:2"} << 0;
    // The last signal has index 8, so 9 is the first one past the end.
    QTest::newRow("9 is no signal") << hex("00000009") << QStringList() << 0;
    // As a signed number 80000000 is the lowest 32-bit value. It is ignored like an index that is
    // too high, which means both ends of the range have to be checked.
    QTest::newRow("a negative index") << hex("80000000") << QStringList() << 0;
    QTest::newRow("recordingJobsChanged claiming 2^31 - 1") << hex("00000008 7fffffff") << QStringList() << 1;
    // The count is right but the one source stops after twenty bytes. No list is emitted at all,
    // not even an empty one, so a receiver does not mistake damage for "no source in use".
    QTest::newRow("sourcesInUseChanged cut short")
        << fromHex("00000002 00000001") + IngestGolden::acquiredBytes().left(20) << QStringList() << 1;
    QTest::newRow("sourceAdded cut in the id") << hex("00000004 a0a1a2a3") << QStringList() << 1;
}

void TestIngestServer::serverSignals()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, emitted);
    QFETCH(int, warnings);
    // A new receiver for each row starts with no lines, and its destruction removes its
    // connections, so earlier rows leave no listener on the shared stub.
    Follower follower;
    QVERIFY(follow(&m_fixture.stub, &follower));
    // Created after the links are made, so the count covers only warnings from delivering the
    // payload.
    MessageCapture capture;
    m_fixture.deliverSignal(payload);
    QCOMPARE(follower.lines, emitted);
    QCOMPARE(capture.warnings().size(), warnings);
}

void TestIngestServer::queuedLists()
{
    // The list types are registered by name, so the manager's handlers may live in another
    // thread.
    Follower follower;
    QThread thread;
    // From here on a signal emitted in the test's thread reaches the slots through the worker's
    // event queue. Qt must copy the arguments for that and looks their types up by name; with an
    // unregistered list type it would print a warning and not call the slot.
    follower.moveToThread(&thread);
    QVERIFY(follow(&m_fixture.stub, &follower));
    thread.start();
    m_fixture.deliverSignal(fromHex("00000008 00000001") + IngestGolden::sampleJobBytes());
    m_fixture.deliverSignal(fromHex("00000002 00000001") + IngestGolden::acquiredBytes());
    // What the handlers wrote comes before the test reads it: Qt's quit and join are not seen by
    // the thread checker.
    QMetaObject::invokeMethod(&follower, Thread::queued([&thread] {
        Thread::handOver(&thread);
        thread.quit();
    }),
        Qt::QueuedConnection);
    // The limit of ten seconds turns a lost event into a failed test instead of a hang.
    QVERIFY(thread.wait(10000));
    Thread::takeOver(&thread);
    // The lines must also stand in the order in which the two payloads were delivered.
    QCOMPARE(follower.lines, (QStringList {"recordingJobsChanged ann:2", "sourcesInUseChanged bo@3"}));
}

void TestIngestServer::tracesAndNoPassword()
{
    m_fixture.answer(8, hex("0000"));
    // Tracing needs both switches: the rule lets debug output of the matching categories through,
    // and the flag makes the client write its traces.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=true"));
    QRPC_DEBUG_CLIENT_LOGGING = true;
    MessageCapture capture;
    m_fixture.stub.login(QStringLiteral("ann"), QStringLiteral("In9-Pa55word"));
    m_fixture.deliverSignal(fromHex("00000008 00000001") + IngestGolden::sampleJobBytes());
    // Both switches are put back before the first check, because a failing QCOMPARE leaves the
    // function at once and would keep tracing on for whatever runs later.
    QRPC_DEBUG_CLIENT_LOGGING = false;
    QLoggingCategory::setFilterRules(QString());
    // The filter leaves out other debug lines that the wide category rule may let through. The
    // pingServer trace comes from deliverSignal(), as this test makes no such call itself; it
    // stands before the signal's trace.
    QCOMPARE(capture.debugs().filter(QStringLiteral("[QRPC-CLIENT]")),
        (QStringList {QStringLiteral("[QRPC-CLIENT] IngestServer::login"),
            QStringLiteral("[QRPC-CLIENT] IngestServer::pingServer"),
            QStringLiteral("[QRPC-CLIENT] [SIGNAL] IngestServer::recordingJobsChanged")}));
    // Goes through the unfiltered messages, so the password is also looked for in lines without
    // the client's prefix. A failure prints the line that holds it.
    for (const QString &line : capture.all())
        QVERIFY2(!line.contains(QStringLiteral("In9-Pa55word")), qPrintable(line));
}

// Provides a main() with a QCoreApplication, so the test has an event loop but needs no display.
QTEST_GUILESS_MAIN(TestIngestServer)
#include "tst_ingestserver.moc"
