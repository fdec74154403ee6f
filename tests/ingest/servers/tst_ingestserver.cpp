/*
 * Runs the Ingest::Server proxy against a scripted RPC server in the same process and checks its
 * connection handling, its caches and the requests it sends. Before each test a new RPC server and
 * script are set up and their port and credentials are put where the proxy reads them. A test then
 * switches monitoring on, waits for the reported connection, changes the scripted state and
 * compares signals, answers and call counts. Call counts are cleared once connected, since
 * connecting itself asks for sources, jobs and source use. Settings, the current user, the clock
 * and the admin client maker are shared by the whole process, so tests set or restore them.
 */
#include "ingest/servers/Server.h"

#include "AdminTestClient.h"
#include "GuiGapProbe.h"
#include "IngestServerScript.h"
#include "TestAdminService.h"
#include "TestRpcServer.h"

#include "model/users/User.h"
#include "records/mediaspaces/MediaSpaceType.h"
#include "records/mediaspaces/MountPoint.h"
#include "records/mediaspaces/VelmorantCredentials.h"
#include "records/users/UserAndGroupData.h"
#include "services/iingest/IngestServer.h"
#include "util/profile/ElapsedClock.h"
#include "util/settings/Settings.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <memory>

namespace {

const QString object = TestRpc::IngestServerScript::objectName();
const QHostAddress localhost(QStringLiteral("127.0.0.1"));

// Method and signal indices of the "IngestServer" object.
enum Method : qint32 {
    // These numbers are matched against recorded calls and select the method whose answer is
    // replaced, so they must agree with the served object. A wrong one would count no calls, and a
    // check that expects zero calls would then pass for no reason.
    MethodId = 4,
    MethodLogin = 8,
    MethodLogout = 9,
    MethodSources = 10,
    MethodMount = 23,
    MethodUnmount = 24,
    MethodMounted = 26,
    MethodDiskInfo = 27,
    MethodSourceUse = 30,
    MethodCaptureJobs = 31,
    MethodStreamingPort = 33,
};
// Signals are numbered apart from methods: 4 is MethodId above and SignalSourceAdded here. A test
// passes these to emitSignal() to send what the script would not send by itself.
enum Signal : qint32 {
    SignalSourceAdded = 4,
    SignalJobCreated = 6,
    SignalJobDestroyed = 7,
    SignalRecordingJobs = 8,
};

// The clock hook takes a plain function, which can carry no state, so the fake time has to live
// outside the struct.
qint64 fakeNanoseconds = 0;
qint64 fakeNow()
{
    return fakeNanoseconds;
}

// The fake clock for one test; the steady clock again afterwards.
struct FakeClock
{
    // Create it before the proxy, so that no time the proxy keeps comes from the real clock. Time
    // starts at one second and moves only through advanceMs().
    FakeClock()
    {
        fakeNanoseconds = 1000000000;
        ElapsedClock::setNowFunction(&fakeNow);
    }
    // Being a destructor, this also runs when a failed check returns from the test early, so later
    // tests get real time back.
    ~FakeClock() { ElapsedClock::setNowFunction(nullptr); }
    // One millisecond is 1000000 ns, so 10999 ms adds 10999000000 to the fake time.
    void advanceMs(qint64 ms) { fakeNanoseconds += ms * 1000000; }
};

// Each call makes a new id, so two sources with the same name are still different ones. Keep the
// returned value to ask about that source later.
Ingest::Source source(const char *name, int channel)
{
    return Ingest::Source(QUuid::createUuid(), QStringLiteral("sdi"), QString::fromLatin1(name), channel);
}

// The job gets a new id and exactly one source. Tests compare jobs by that id and find them by
// source, user, type, state and channel, so these are the values to vary.
Ingest::JobDescription job(const QUuid &source, const QString &user, JobState state,
    Ingest::JobType type = Ingest::JobTypeUser, int channel = 1)
{
    Ingest::JobDescription description;
    description.jobID = QUuid::createUuid();
    description.sourceIDs = {source};
    description.channel = channel;
    description.user = user;
    description.jobType = type;
    description.state = state;
    return description;
}

// A space of the system's own storage whose mount key is "<user>@<name>".
Qorm::MediaSpaceData space(const QString &user, const QString &name)
{
    Qorm::MediaSpaceData data;
    // The space id is the same for all spaces made here; two of them differ by user and name, and
    // so by mount key.
    data.setMediaSpaceID(7);
    data.setName(name);
    data.setType(Qorm::SpaceTypeVelmorant);
    Qorm::VelmorantCredentials credentials;
    credentials.username = user;
    data.setVelmorantCredentials(credentials);
    return data;
}

Ingest::OutputFormat format(const char *plugin, const char *id, const char *name, const Media::FrameRate &rate,
    Qorm::Wrapper wrapper = Qorm::MXF)
{
    return Ingest::OutputFormat(QString::fromLatin1(plugin), QString::fromLatin1(id), QString::fromLatin1(name),
        Media::VideoEncoding(), rate, false, true, false, false, false, wrapper);
}

// Keeps order and duplicates, so comparing the ids also checks how often and where a format
// appears.
QStringList formatIDs(const QList<Ingest::OutputFormat> &formats)
{
    QStringList ids;
    for (const Ingest::OutputFormat &f : formats)
        ids.append(f.formatID());
    return ids;
}

// A shared SMB space as the admin service describes it, mounted as the SMB user.
QVariantMap smbSpace(int id, const QString &name, const QString &smbUser)
{
    // The uuid is new on each call. A test that serves a space and also asks for it must therefore
    // build the map once and use it for both.
    return {{"mediaspace_id", id}, {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"name", name},
        {"mount_type", "smb"}, {"project_type", "unmanaged"},
        {"credentials", QVariantMap {{"smb_user", smbUser}, {"smb_pass", "smb-secret"}, {"smb_share", name}}}};
}

Qorm::MediaSpaceData spaceFrom(const QVariantMap &json)
{
    Qorm::MediaSpaceData data;
    data.fromJSON(json);
    return data;
}

} // namespace

class TestIngestServer : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The settings go to a temporary directory, so a developer's
    // own configuration is neither read nor changed. The short probe interval matters to tests
    // that wait for a repeated connection attempt, as the QTRY macros give up after five seconds
    // by default.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        Settings::setConfFile(m_home.filePath(QStringLiteral("ingestserver.conf")));
        Settings::addDefaultValue(Settings::Key("region-framerate"), QStringLiteral("25/1"));
        ManagedServer::setProbeInterval(50);
    }

    // Runs before each test and each data row, so no row sees calls, mounts or jobs left by
    // another.
    void init()
    {
        m_rpc = std::make_unique<TestRpc::Server>();
        QVERIFY2(m_rpc->start(), qPrintable(m_rpc->errorString()));
        m_script = std::make_unique<TestRpc::IngestServerScript>(*m_rpc);
        m_script->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
        m_sdi = source("SDI 1", 1);
        m_script->setSources({m_sdi, source("SDI 2", 2)});
        // This entry makes isSourceBeingCaptured(m_sdi) true, and the job below makes
        // getInProgressJobs() return one id. Tests that expect a loaded cache rely on both.
        m_script->setSourceUse({{QStringLiteral("anna"), 1, m_sdi.moduleID(), Ingest::SourceUseServer}});
        m_job = job(m_sdi.moduleID(), QStringLiteral("anna"), JobStateInProgress);
        m_script->setCaptureJobs({m_job});
        // The port is known only once the server has started, and the proxy takes it from the
        // settings, so this has to come after start() and before a test builds its proxy.
        Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), m_rpc->port());
        // The current user outlives a test, and some tests set a wrong password, so both values
        // are set again each time.
        User::current().setUserName(QStringLiteral("anna"));
        User::current().setPassword(QStringLiteral("secret"));
    }

    void cleanup()
    {
        // The script was built on the RPC server, so it goes first.
        m_script.reset();
        m_rpc.reset();
    }

    // What the server answers on connecting, and whether the proxy reports the connection
    // with its caches loaded, or drops it before loading anything.
    void connection_data()
    {
        // The first three columns are what the test sets up, the last two what it expects. An
        // empty warning means that no message is announced; otherwise it is a regular expression.
        QTest::addColumn<Version>("version");
        QTest::addColumn<QUuid>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<QString>("warning");

        const QUuid id = TestRpc::IngestServerScript::serverId;
        const QString secret = QStringLiteral("secret");
        // Dots are escaped and the end is anchored, so a message naming 3.3.30 would not match.
        const QString wrongVersion = QStringLiteral("^ingest server is incorrect version\\.  expected: 3\\.3\\.3$");
        QTest::newRow("3.3.2") << Version(3, 3, 2) << id << secret << false << wrongVersion;
        QTest::newRow("3.4.0") << Version(3, 4, 0) << id << secret << false << wrongVersion;
        QTest::newRow("3.3.3, sub-revision 0") << Version(3, 3, 3, 0) << id << secret << true << QString();
        QTest::newRow("3.3.3, sub-revision unset") << Version(3, 3, 3) << id << secret << true << QString();
        QTest::newRow("3.3.3, sub-revision 1") << Version(3, 3, 3, 1) << id << secret << false << wrongVersion;
        // A null id is only warned about: the connection is still reported and the caches are
        // loaded.
        QTest::newRow("null id") << Version(3, 3, 3) << QUuid() << secret << true
                                 << "^IngestServer::login: server id is null = can't be properly identified$";
        // The script still expects "secret"; the wrong password is given to the current user, so
        // it is the server that refuses.
        QTest::newRow("refused login") << Version(3, 3, 3) << id << "wrong" << false
                                       << "^\\[login\\(\\)\\] - caught exception: \"LoginException\"";
        // Odd forms: nothing set, a negative sub-revision (taken as 0), parts beyond any release.
        QTest::newRow("all parts unset") << Version() << id << secret << false << wrongVersion;
        QTest::newRow("3.3.3, sub-revision -5") << Version(3, 3, 3, -5) << id << secret << true << QString();
        QTest::newRow("huge parts") << Version(INT_MAX, INT_MAX, INT_MAX, INT_MAX) << id << secret << false
                                    << wrongVersion;
    }

    void connection()
    {
        QFETCH(Version, version);
        QFETCH(QUuid, id);
        QFETCH(QString, password);
        QFETCH(bool, reported);
        QFETCH(QString, warning);

        m_script->setVersion(version);
        m_script->setId(id);
        User::current().setPassword(password);
        // Must stand before the proxy connects. QTest fails the test if an announced message never
        // comes, so this also checks that the warning is given.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));

        // An id the server does not have, so the later checks show that id() was replaced by the
        // server's answer.
        const QUuid constructed = QUuid::createUuid();
        Ingest::Server server(localhost, constructed);
        QSignalSpy changes(&server, &ManagedServer::connectionChanged);
        server.setMonitoringEnabled(true);

        if (reported) {
            QTRY_VERIFY(!changes.isEmpty());
            // The first change has to be the successful one: a false before it would mean the
            // connection was dropped and made again.
            QCOMPARE(changes.first().first().toBool(), true);
            QVERIFY(server.connected());
            QCOMPARE(server.id(), id);
            QCOMPARE(server.interfaceVersion(), version);
            QCOMPARE(server.releaseVersion(), Version(2023, 1, 0));
            QCOMPARE(m_rpc->callCount(object, MethodLogin), 1);
            // Loaded before the signal, so these ask nothing more.
            m_rpc->clearCalls();
            const QList<Ingest::Source> sources = server.sources();
            QCOMPARE(sources.size(), 2);
            // source() sets no server id, yet each cached source has to carry the one the server
            // answered.
            for (const Ingest::Source &cached : sources)
                QCOMPARE(cached.serverID(), id);
            QVERIFY(server.isSourceBeingCaptured(m_sdi));
            QCOMPARE(server.getInProgressJobs(), QList<QUuid> {m_job.jobID});
            QCOMPARE(m_rpc->callCount(object, MethodSources), 0);
            return;
        }
        // The connection is dropped; a reconnection tries again and is dropped again.
        QTRY_VERIFY(m_rpc->callCount(object, MethodId) >= 2);
        // A dropped connection may signal false or nothing at all; what must not come is true.
        for (const QList<QVariant> &change : qAsConst(changes))
            QCOMPARE(change.first().toBool(), false);
        // The id was taken over although the connection was dropped, so a known id() does not mean
        // that the proxy is connected.
        QCOMPARE(server.id(), id);
        QCOMPARE(m_rpc->callCount(object, MethodSources), 0);
        QCOMPARE(m_rpc->callCount(object, MethodSourceUse), 0);
        QVERIFY(server.sources().isEmpty());
        QVERIFY(!server.isSourceBeingCaptured(m_sdi));
        QVERIFY(server.getInProgressJobs().isEmpty());
        QVERIFY(server.allOutputFormats().isEmpty());
    }

    // The credentials a server refused are not offered on reconnection; changed ones are.
    void refusedLoginIsNotOfferedAgain()
    {
        User::current().setPassword(QStringLiteral("wrong"));
        Ingest::Server server(localhost, QUuid());
        QSignalSpy changes(&server, &ManagedServer::connectionChanged);
        server.setMonitoringEnabled(true);
        QTRY_COMPARE(m_rpc->callCount(object, MethodLogin), 1);
        // The third id request shows that the proxy did try again. Without this wait, a login
        // count of 1 could simply mean that no new attempt had been made yet.
        QTRY_VERIFY(m_rpc->callCount(object, MethodId) >= 3);
        QCOMPARE(m_rpc->callCount(object, MethodLogin), 1);
        QVERIFY(!changes.contains(QVariantList {true}));

        // Nobody tells the proxy about the new password; it has to notice on its next attempt.
        // That gives the second login, and this one is accepted.
        User::current().setPassword(QStringLiteral("secret"));
        QTRY_VERIFY(changes.contains(QVariantList {true}));
        QCOMPARE(m_rpc->callCount(object, MethodLogin), 2);
        QVERIFY(server.connected());
        QCOMPARE(server.sources().size(), 2);
    }

    void hostFollowsMonitoring()
    {
        Ingest::Server server(localhost, QUuid());
        QCOMPARE(server.host(), localhost);
        // The constructor gets no port: this one comes from the settings that init() wrote.
        QCOMPARE(server.port(), m_rpc->port());
        QVERIFY(server.sources().isEmpty());
        QCOMPARE(m_rpc->callCount(), 0); // nothing connects before monitoring
        QVERIFY(monitorUntilConnected(server));
        QCOMPARE(server.host(), localhost);
        // Shutting down clears the host as well, not only the connection. server() is null from
        // here on, so the ping used elsewhere would not be possible.
        server.shutdown();
        QCOMPARE(server.host(), QHostAddress());
        QVERIFY(!server.connected());
        QVERIFY(!server.server());
        QVERIFY(server.sources().isEmpty());
    }

    // Switching monitoring: one connection of each server signal, however often it is switched
    // on; switched off, no signals and no job cache.
    void monitoring_data()
    {
        // The switches come on top of the first switching on, so the row "on" already switches on
        // twice. The second column is how often each signal must arrive.
        QTest::addColumn<QList<bool>>("switches");
        QTest::addColumn<int>("emitted");

        QTest::newRow("on") << QList<bool> {true} << 1;
        QTest::newRow("on twice") << QList<bool> {true, true} << 1;
        QTest::newRow("on, off, on") << QList<bool> {true, false, true} << 1;
        QTest::newRow("on, off") << QList<bool> {true, false} << 0;
    }

    void monitoring()
    {
        QFETCH(QList<bool>, switches);
        QFETCH(int, emitted);

        Ingest::Server server(localhost, QUuid());
        QSignalSpy changes(&server, &ManagedServer::connectionChanged);
        server.setMonitoringEnabled(true);
        QTRY_COMPARE(changes.size(), 1);
        // Taken as a starting value rather than assumed, as connecting may need more than one
        // handshake. The test asks only that the number stays the same.
        const int handshakes = m_rpc->handshakes().size();
        for (bool on : switches)
            server.setMonitoringEnabled(on);
        // Switched on again, the jobs come back without waiting on the server.
        QTRY_COMPARE(server.getInProgressJobs().isEmpty(), emitted == 0);

        // Spies are attached after the switching, so they count only what the changes below cause.
        // A signal connected twice inside the proxy would show up here as 2.
        QSignalSpy added(&server, &Ingest::Server::sourceAdded);
        QSignalSpy created(&server, &Ingest::Server::jobCreated);
        QSignalSpy recording(&server, &Ingest::Server::recordingJobsChanged);
        const Ingest::Source extra = source("SDI 3", 3);
        m_script->addSource(extra);
        m_script->addCaptureJob(job(extra.moduleID(), QStringLiteral("anna"), JobStateInProgress));
        // A ping answered after the signals: they are in by the time it returns.
        server.server()->pingServer();
        QCoreApplication::processEvents();
        QCOMPARE(added.size(), emitted);
        QCOMPARE(created.size(), emitted);
        QCOMPARE(recording.size(), emitted);
        // Switched on, the proxy knows the job from init() and the one just added, 2 * 1 = 2.
        // Switched off, the cache is empty, 2 * 0 = 0.
        QCOMPARE(server.getInProgressJobs().size(), 2 * emitted);
        // One connection all along: switching made no new one.
        QCOMPARE(m_rpc->handshakes().size(), handshakes);
        QCOMPARE(changes.size(), 1);
    }

    // Mount keys as the server signals them: only those whose user part is the current user's
    // name, whole, are kept, and the keys kept are what shut-down releases.
    void mountKeys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("the user's") << QStringList {"anna@a", "anna@b"} << QStringList {"anna@a", "anna@b"};
        QTest::newRow("another user's") << QStringList {"bob@a"} << QStringList {};
        // "annabel@a" begins with "anna", so a plain prefix test would keep it. The part before
        // the @ has to be equal as a whole.
        QTest::newRow("a longer name") << QStringList {"annabel@a", "anna@b"} << QStringList {"anna@b"};
        QTest::newRow("a shorter name") << QStringList {"ann@a"} << QStringList {};
        QTest::newRow("another case") << QStringList {"Anna@a"} << QStringList {};
        QTest::newRow("no user part") << QStringList {"@a", "anna"} << QStringList {};
        QTest::newRow("empty key") << QStringList {"", "anna@a"} << QStringList {"anna@a"};
        QTest::newRow("empty space name") << QStringList {"anna@"} << QStringList {"anna@"};
        // The first @ ends the user part: "anna" and "a@b". Cutting at the last one would give the
        // user "anna@a" and lose the key.
        QTest::newRow("an @ in the space name") << QStringList {"anna@a@b"} << QStringList {"anna@a@b"};
        // The key is kept once, so shut-down sends one unmount and not two.
        QTest::newRow("the same key twice") << QStringList {"anna@a", "anna@a"} << QStringList {"anna@a"};
    }

    void mountKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, kept);

        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        QSignalSpy changed(&server, &Ingest::Server::mediaSpacesChanged);
        m_script->setMountedKeys(keys);
        // The ping waits for its answer, which the server sends after the signals. They are then
        // in the queue, and processEvents() delivers them.
        server.server()->pingServer();
        QCoreApplication::processEvents();
        // Keys that are all dropped leave the kept set as empty as it was, so no change is
        // announced for them.
        QCOMPARE(changed.size(), kept.isEmpty() ? 0 : 1);

        m_rpc->clearCalls();
        server.shutdown();
        // The requests go out without waiting for answers; the logout is the last of them.
        QTRY_COMPARE(m_rpc->callCount(object, MethodLogout), 1);
        QStringList released;
        // The keys are read from the recorded unmount requests themselves, so this checks what the
        // server was really asked to release.
        for (const TestRpc::Call &call : m_rpc->calls(object)) {
            QString key;
            if (call.method == MethodUnmount && call.read(key))
                released.append(key);
        }
        // The order of release is not laid down, so both lists are sorted before they are
        // compared.
        released.sort();
        kept.sort();
        QCOMPARE(released, kept);
    }

    void lostMountsAreReported()
    {
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        QSignalSpy changed(&server, &Ingest::Server::mediaSpacesChanged);
        m_script->setMountedKeys(QStringList {"anna@a", "anna@b"});
        // Three lists but two announcements: the first brings anna's keys, this one adds only
        // bob's and changes nothing for anna, and the third takes hers away.
        m_script->setMountedKeys(QStringList {"anna@a", "anna@b", "bob@c"});
        m_script->setMountedKeys(QStringList {"bob@c"});
        server.server()->pingServer();
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 2);
        QVERIFY(!server.isMounted(space("anna", "a")));
    }

    void shutdownReleasesMountsAndLogsOut()
    {
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        QStringList loggedIn;
        // A login belongs to one connection, and connections are numbered from 1. Which of them
        // logged in is left open, so all are looked at.
        for (int connection = 1; connection <= m_rpc->connectionCount(); ++connection)
            loggedIn << m_script->loggedInUser(connection);
        QVERIFY(loggedIn.contains(QStringLiteral("anna")));
        // The empty key in the middle must be skipped without ending the list: two mounts are
        // known afterwards and two unmounts follow.
        m_script->setMountedKeys(QStringList {"anna@a", "", "anna@b"});
        server.server()->pingServer();
        QCoreApplication::processEvents();
        QVERIFY(server.isMounted(space("anna", "a")));
        QVERIFY(server.isMounted(space("anna", "b")));

        // Attached while connected, so that even the false of the closing connection would be
        // caught.
        QSignalSpy changes(&server, &ManagedServer::connectionChanged);
        m_rpc->clearCalls();
        server.shutdown();
        QTRY_COMPARE(m_rpc->callCount(object, MethodUnmount), 2);
        QTRY_COMPARE(m_rpc->callCount(object, MethodLogout), 1);
        QTRY_COMPARE(m_rpc->openConnectionCount(object), 0);
        QVERIFY(changes.isEmpty()); // its signals were disconnected first
        QVERIFY(!server.connected());

        // A second shut-down finds no connection and no mounts, so it has to send nothing.
        m_rpc->clearCalls();
        server.shutdown();
        QCOMPARE(m_rpc->callCount(), 0);
    }

    // The disk information of a mount is asked again once 11 whole seconds have passed since
    // the last fetch, on a monotonic clock.
    void diskInfoAge_data()
    {
        // The second column counts all fetches, the first included, so 1 means the kept answer was
        // used again and 2 that it was too old.
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<int>("fetches");

        QTest::newRow("at once") << qint64(0) << 1;
        QTest::newRow("10 s later") << qint64(10000) << 1;
        // 10999 ms are 10 whole seconds, so the answer is still young; one millisecond more makes
        // 11 and it is fetched again.
        QTest::newRow("10.999 s later") << qint64(10999) << 1;
        QTest::newRow("11 s later") << qint64(11000) << 2;
        QTest::newRow("a day later") << qint64(86400000) << 2;
    }

    void diskInfoAge()
    {
        QFETCH(qint64, laterMs);
        QFETCH(int, fetches);

        // Declared before the proxy, so it is also destroyed after it, and the proxy never meets a
        // change of clock.
        FakeClock clock;
        DiskInfo info(1000, 400);
        m_script->setDiskInfo(QStringLiteral("anna@a"), info);
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        const Qorm::MediaSpaceData mounted = space("anna", "a");
        QCOMPARE(server.mediaSpaceDiskInfo(mounted, Ingest::Server::DiskInfoFresh).total, quint64(0)); // not mounted
        QCOMPARE(m_rpc->callCount(object, MethodDiskInfo), 0);

        m_script->setMountedKeys(QStringList {"anna@a"});
        server.server()->pingServer();
        QCoreApplication::processEvents();
        QVERIFY(server.isMounted(mounted));
        // The first fetch stamps the answer with the fake time. Time then stands still until
        // advanceMs(), so the age is exactly laterMs.
        QCOMPARE(server.mediaSpaceDiskInfo(mounted, Ingest::Server::DiskInfoFresh).total, info.total);
        QCOMPARE(m_rpc->callCount(object, MethodDiskInfo), 1);
        clock.advanceMs(laterMs);
        server.mediaSpaceDiskInfo(mounted, Ingest::Server::DiskInfoFresh);
        QCOMPARE(m_rpc->callCount(object, MethodDiskInfo), fetches);
    }

    // sources() answers from the cache. A list not known is asked once without waiting, and
    // sourcesChanged follows its answer (not a refusal); an answer older than a source that came meanwhile is
    // dropped and the list asked again; a list known to be empty is not asked again.
    void sourcesWithoutWaiting_data()
    {
        // The second column is the number of sources known at the end, the third the requests sent
        // after connecting.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("requests");

        QTest::newRow("known to be empty") << "none" << 0 << 0;
        QTest::newRow("source added") << "added" << 3 << 1;
        // Two sources from init() and two added make 4. The first answer is outdated by the last
        // source, so a second request is needed.
        QTest::newRow("added while asked") << "meanwhile" << 4 << 2;
        QTest::newRow("refused") << "refused" << 0 << 1;
    }

    void sourcesWithoutWaiting()
    {
        QFETCH(QString, change);
        QFETCH(int, expected);
        QFETCH(int, requests);

        // Set before connecting, so the proxy reads the empty list while it connects and knows it
        // to be empty.
        if (change == "none")
            m_script->setSources({});
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        QSignalSpy added(&server, &Ingest::Server::sourceAdded);
        // A source that comes makes the cached list unknown. Waiting for the signal ensures that
        // the reads below start from that state.
        if (change != "none") {
            m_script->addSource(source("SDI 3", 3));
            QTRY_COMPARE(added.size(), 1);
        }
        if (change == "refused") {
            // Replaces the script's own answer for this one method. It comes after connecting,
            // because loading the list at connection must still succeed.
            m_rpc->handle(object, MethodSources, TestRpc::Answer::exception("QRPC::OrbException", "broken"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("updateSourceCache\\(\\)\\] - caught exception"));
        }
        m_rpc->clearCalls();
        QSignalSpy changed(&server, &Ingest::Server::sourcesChanged);
        m_rpc->setReplyDelay(400);
        {
            // Answers now come 400 late. A read that waited for one would hold up the event loop
            // for as long, which is what the probe watches for.
            GuiGapProbe probe(400);
            // Two reads in a row, both answered empty at once. The second finds a request under
            // way and must not send another.
            QVERIFY(server.sources().isEmpty());
            QVERIFY(server.sources().isEmpty());
            if (change == "meanwhile") {
                // The request has to be out before the next source is added; otherwise its answer
                // could already contain that source and would not be outdated.
                QTRY_COMPARE(m_rpc->callCount(object, MethodSources), 1);
                m_script->addSource(source("SDI 4", 4));
                QTRY_COMPARE(added.size(), 2);
                QVERIFY(server.sources().isEmpty());
            }
            QTRY_VERIFY_WITH_TIMEOUT(!server.isFetchingSources(), 20000);
            // Ticks show that the event loop ran while an answer was awaited. With no request
            // there is nothing to wait for, so none are demanded.
            QVERIFY(requests == 0 || probe.ticks() > 0);
            QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
            QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
        }
        m_rpc->setReplyDelay(0);
        QCOMPARE(m_rpc->callCount(object, MethodSources), requests);
        // A refusal is not announced: a listener reading again on it would ask again and again.
        QCOMPARE(changed.size(), requests > 0 && change != "refused" ? 1 : 0);
        if (change == "refused")
            return;
        QCOMPARE(server.sources().size(), expected);
        // Known now: read again, nothing is asked.
        QCOMPARE(m_rpc->callCount(object, MethodSources), requests);
    }

    // While the proxy knows no mounts, isMounted asks the server's without waiting, one read at
    // a time: a set that changed is told, one that did not (another user's mounts, a refusal)
    // is asked again by the next call. A mount asked meanwhile waits for the read, so a space
    // the server has mounted is not mounted again.
    void mountsWithoutWaiting_data()
    {
        QTest::addColumn<QString>("answer");

        QTest::newRow("mounted") << "mounted";
        QTest::newRow("another user's") << "other";
        QTest::newRow("refused") << "refused";
    }

    void mountsWithoutWaiting()
    {
        QFETCH(QString, answer);

        // Mounted before this proxy connects: nothing has told it.
        m_script->setMountedKeys(answer == "other" ? QStringList {"bob@a"} : QStringList {"anna@a"});
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        // Replaced only after connecting, so the refusal meets the read that isMounted() starts.
        if (answer == "refused") {
            m_rpc->handle(object, MethodMounted, TestRpc::Answer::exception("QRPC::OrbException", "broken"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("mounted\\(\\)\\] caught exception"));
        }
        const Qorm::MediaSpaceData mounted = space("anna", "a");
        m_rpc->clearCalls();
        QSignalSpy changed(&server, &Ingest::Server::mediaSpacesChanged);
        m_rpc->setReplyDelay(400);
        // The callback holds a reference to this flag, so it is declared outside the block and
        // waited for before the test goes on.
        bool done = false;
        {
            GuiGapProbe probe;
            // Nothing is known yet, so the answer is no even where the server has the space
            // mounted. The first call starts the read and the second joins it, which is why one
            // request is counted below.
            QVERIFY(!server.isMounted(mounted));
            QVERIFY(!server.isMounted(mounted));
            // The space turns out to be mounted once the read is in, so the callback comes without
            // a mount request; the count of MethodMount at the end confirms this.
            if (answer == "mounted")
                server.mountAsync(mounted, [&done] { done = true; });
            QTRY_COMPARE(m_rpc->callCount(object, MethodMounted), 1);
            if (answer == "mounted") {
                QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 20000);
                QTRY_VERIFY(done);
            } else {
                // The first answer is in once a call asks again.
                QTRY_VERIFY_WITH_TIMEOUT(
                    !server.isMounted(mounted) && m_rpc->callCount(object, MethodMounted) == 2, 20000);
            }
            QVERIFY(probe.ticks() > 0);
            QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
        }
        m_rpc->setReplyDelay(0);
        // For "mounted" this comes from the cache. For the other rows the proxy still knows no
        // mount, so the answer stays no.
        QCOMPARE(server.isMounted(mounted), answer == "mounted");
        QCOMPARE(m_rpc->callCount(object, MethodMount), 0);
        if (answer != "mounted")
            QVERIFY(changed.isEmpty());
    }

    // The fresh disk use without waiting: asked when the kept one is old, the kept one given
    // when young, nothing asked for a space not mounted, and a refusal keeps what was known.
    void diskInfoWithoutWaiting_data()
    {
        // The total is what the callback must receive, the last column the requests sent for it.
        // For a refusal nothing was known before, so 0 remains.
        QTest::addColumn<QString>("state");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<int>("requests");

        QTest::newRow("mounted") << "mounted" << quint64(1000) << 1;
        QTest::newRow("young") << "young" << quint64(1000) << 0;
        QTest::newRow("not mounted") << "unmounted" << quint64(0) << 0;
        QTest::newRow("refused") << "refused" << quint64(0) << 1;
    }

    void diskInfoWithoutWaiting()
    {
        QFETCH(QString, state);
        QFETCH(quint64, total);
        QFETCH(int, requests);

        m_script->setDiskInfo(QStringLiteral("anna@a"), DiskInfo(1000, 400));
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        const Qorm::MediaSpaceData mounted = space("anna", "a");
        if (state != "unmounted") {
            m_script->setMountedKeys(QStringList {"anna@a"});
            QTRY_VERIFY(server.isMounted(mounted));
        }
        // This read waits for its answer and fills the cache; being seconds old at most, the
        // answer then serves the call under test without a request.
        if (state == "young")
            QCOMPARE(server.mediaSpaceDiskInfo(mounted, Ingest::Server::DiskInfoFresh).total, total);
        if (state == "refused") {
            m_rpc->handle(object, MethodDiskInfo, TestRpc::Answer::exception("QRPC::OrbException", "broken"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getMountDiskInfo\\(\\)\\] caught exception"));
        }
        m_rpc->clearCalls();
        m_rpc->setReplyDelay(400);
        QList<quint64> answers;
        {
            GuiGapProbe probe(400);
            server.fetchMediaSpaceDiskInfo(mounted, [&answers](const DiskInfo &info) { answers << info.total; });
            // The callback must not run inside the call, even where nothing has to be asked, as
            // for a young answer or a space not mounted. A caller can rely on it coming later.
            QVERIFY(answers.isEmpty());
            // Exactly one callback is expected, after a refusal too, so a caller waiting for it is
            // not left hanging.
            QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 20000);
            QVERIFY(requests == 0 || probe.ticks() > 0);
            QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
            QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
        }
        m_rpc->setReplyDelay(0);
        QCOMPARE(answers.first(), total);
        QCOMPARE(m_rpc->callCount(object, MethodDiskInfo), requests);
        // What came is kept, young.
        if (state == "mounted") {
            // The answer that came without waiting went into the same cache, so a fresh read right
            // after it asks nothing.
            QCOMPARE(server.mediaSpaceDiskInfo(mounted, Ingest::Server::DiskInfoFresh).total, total);
            QCOMPARE(m_rpc->callCount(object, MethodDiskInfo), requests);
        }
    }

    // Job signals the cache does not know: passed on, and the cache holds exactly what the
    // server last said.
    void unknownJobSignals()
    {
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        QSignalSpy created(&server, &Ingest::Server::jobCreated);
        QSignalSpy destroyed(&server, &Ingest::Server::jobDestroyed);
        const QUuid unknown = QUuid::createUuid();
        // An unknown job destroyed and a job created with a null id: listeners get both signals,
        // while the cached list still holds just the job from init().
        m_rpc->emitSignal(object, SignalJobDestroyed, unknown);
        m_rpc->emitSignal(object, SignalJobCreated, QUuid());
        server.server()->pingServer();
        QCoreApplication::processEvents();
        QCOMPARE(destroyed.size(), 1);
        QCOMPARE(destroyed.first().first().toUuid(), unknown);
        QCOMPARE(created.size(), 1);
        QCOMPARE(server.getInProgressJobs(), QList<QUuid> {m_job.jobID});
        QVERIFY(server.sourceForJob(unknown).isEmpty());
        QVERIFY(server.sourceForJob(QUuid()).isEmpty());

        const Ingest::JobDescription other = job(QUuid::createUuid(), QStringLiteral("bob"), JobStateInProgress);
        // Each such signal carries the whole list and replaces the cached one. The first drops
        // m_job for the other job, the second leaves nothing.
        m_rpc->emitSignal(object, SignalRecordingJobs, Ingest::JobDescriptionList {other});
        m_rpc->emitSignal(object, SignalRecordingJobs, Ingest::JobDescriptionList {});
        server.server()->pingServer();
        QCoreApplication::processEvents();
        QVERIFY(server.getInProgressJobs().isEmpty());
        QVERIFY(server.sourceForJob(other.jobID).isEmpty());
        QVERIFY(server.sourceForJob(m_job.jobID).isEmpty());
    }

    void streamingPortIsAskedOncePerConnection()
    {
        m_script->setStreamingPort(23456);
        Ingest::Server server(localhost, QUuid());
        // Without a connection the port is 0 and nothing is asked.
        QCOMPARE(server.streamingPort(), quint16(0));
        // Attached before monitoring starts, so it also holds the first true. After the closed
        // connection it has true, false, true, which are the 3 changes awaited below.
        QSignalSpy changes(&server, &ManagedServer::connectionChanged);
        QVERIFY(monitorUntilConnected(server));
        QCOMPARE(server.streamingPort(), quint16(23456));
        QCOMPARE(server.streamingPort(), quint16(23456));
        QCOMPARE(m_rpc->callCount(object, MethodStreamingPort), 1);

        m_rpc->closeConnections(object);
        QTRY_COMPARE(changes.size(), 3);
        QCOMPARE(changes.at(1).first().toBool(), false);
        QCOMPARE(server.streamingPort(), quint16(23456));
        // The kept port belongs to one connection: the new one asks again even though the answer
        // is the same.
        QCOMPARE(m_rpc->callCount(object, MethodStreamingPort), 2);
    }

    // The cached job queries over one job list, and the two that ask the server.
    void jobQueries_data()
    {
        // Source is an index into the test's source ids, or into its jobs for sourceForJob; 9 is
        // past both and gives an unknown id. Types are 1 for user, 4 for scheduled and 7 for any;
        // users are 0 for anyone, 1 for the current one and 2 for others. The last column lists
        // the expected jobs by index.
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QList<int>>("jobs");

        using L = QList<int>;
        // Job 2 is in progress as well but is a file ingest, so it is left out here; the active
        // jobs in the next row do include it.
        QTest::newRow("in progress, no file ingest") << "inProgress" << 0 << 0 << 0 << 0 << L {0};
        QTest::newRow("active: in progress and pending") << "active" << 0 << 0 << 0 << 0 << L {0, 1, 2};
        QTest::newRow("pending: configuring and configured") << "pending" << 0 << 0 << 0 << 0 << L {3, 4};
        QTest::newRow("own job recording on channel 1") << "ownRecording" << 0 << 0 << 0 << 1 << L {0};
        QTest::newRow("own job recording on channel 2") << "ownRecording" << 0 << 0 << 0 << 2 << L {};
        // The recording queries answer only yes or no, so their list counts as empty or not. The 0
        // stands for yes; the job that makes it true is job 2.
        QTest::newRow("own file ingest recording, channel 3") << "ownRecording" << 0 << 0 << 0 << 3 << L {0};
        QTest::newRow("any job recording on channel 2") << "anyRecording" << 0 << 0 << 0 << 2 << L {};
        QTest::newRow("any job recording on channel 1") << "anyRecording" << 0 << 0 << 0 << 1 << L {0};
        QTest::newRow("source A recorded") << "recorded" << 0 << 0 << 0 << 0 << L {0};
        QTest::newRow("source B not recorded, pending") << "recorded" << 1 << 0 << 0 << 0 << L {};
        QTest::newRow("source A, any type, anyone") << "usingSource" << 0 << 7 << 0 << 0 << L {0};
        QTest::newRow("source B, scheduled, anyone") << "usingSource" << 1 << 4 << 0 << 0 << L {1};
        QTest::newRow("source B, user type, anyone") << "usingSource" << 1 << 1 << 0 << 0 << L {};
        QTest::newRow("source B, any type, others") << "usingSource" << 1 << 7 << 2 << 0 << L {1};
        QTest::newRow("source B, any type, current user") << "usingSource" << 1 << 7 << 1 << 0 << L {};
        QTest::newRow("source A, any type, others") << "usingSource" << 0 << 7 << 2 << 0 << L {};
        // Job 4 is the only one with this source and is merely configured. That does not count as
        // using the source, while the pending job of source B does.
        QTest::newRow("source D, configured only") << "usingSource" << 3 << 7 << 0 << 0 << L {};
        QTest::newRow("unknown source") << "usingSource" << 9 << 7 << 0 << 0 << L {};
        QTest::newRow("sources of job 1") << "sourceForJob" << 1 << 0 << 0 << 0 << L {1};
        QTest::newRow("sources of an unknown job") << "sourceForJob" << 9 << 0 << 0 << 0 << L {};
        // Jobs 0 and 3 are both anna's and on channel 1. The first is returned and a warning tells
        // of the second.
        QTest::newRow("the user's job on channel 1, two there") << "captureJob" << 0 << 0 << 0 << 1 << L {0};
        QTest::newRow("the user's job on channel 2, another's") << "captureJob" << 0 << 0 << 0 << 2 << L {};
        // Asking for others' jobs returns all five here, anna's own included, so a caller cannot
        // take the list as filtered.
        QTest::newRow("others' jobs ask for every user's") << "captureJobs" << 0 << 7 << 2 << -1 << L {0, 1, 2, 3, 4};
        QTest::newRow("the current user's scheduled jobs") << "captureJobs" << 0 << 4 << 1 << -1 << L {};
        // Job 4 is on channel 1 too but belongs to bob, so jobs 0 and 3 remain.
        QTest::newRow("the current user's jobs on channel 1") << "captureJobs" << 0 << 7 << 1 << 1 << L {0, 3};
    }

    void jobQueries()
    {
        QFETCH(QString, query);
        QFETCH(int, source);
        QFETCH(int, type);
        QFETCH(int, user);
        QFETCH(int, channel);
        QFETCH(QList<int>, jobs);

        const QList<QUuid> sources {QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
        const QString anna = QStringLiteral("anna");
        const QString bob = QStringLiteral("bob");
        // The rows name these jobs by position, so a new one belongs at the end. Jobs 0 and 3
        // share a source, and channel 1 holds jobs of both users.
        const Ingest::JobDescriptionList all {
            job(sources[0], anna, JobStateInProgress, Ingest::JobTypeUser, 1),
            job(sources[1], bob, JobStatePending, Ingest::JobTypeScheduled, 2),
            job(sources[2], anna, JobStateInProgress, Ingest::JobTypeFileIngest, 3),
            job(sources[0], anna, JobStateConfiguring, Ingest::JobTypeUser, 1),
            job(sources[3], bob, JobStateConfigured, Ingest::JobTypeUser, 1),
        };
        m_script->setCaptureJobs(all);
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        const QUuid sourceID = source < sources.size() ? sources[source] : QUuid::createUuid();
        const QUuid jobID = source < all.size() ? all[source].jobID : QUuid::createUuid();
        QList<QUuid> expected;
        for (int index : jobs)
            expected.append(all[index].jobID);

        // Cleared after connecting, so the count at the end shows whether the query itself asked
        // the server.
        m_rpc->clearCalls();
        QList<QUuid> answer;
        if (query == "inProgress") {
            answer = server.getInProgressJobs();
        } else if (query == "active") {
            answer = server.getActiveJobs();
        } else if (query == "pending") {
            answer = server.getPendingJobs();
        } else if (query == "ownRecording" || query == "anyRecording" || query == "recorded") {
            const bool found = query == "ownRecording" ? server.isCaptureJobRecordingOnChannel(channel)
                : query == "anyRecording"              ? server.isAnyJobRecordingOnChannel(channel)
                                                       : server.isSourceBeingRecorded(sourceID);
            QCOMPARE(found, !expected.isEmpty());
            // A yes or no has been checked already; the expected list is copied so that the common
            // comparison below passes.
            answer = expected;
        } else if (query == "usingSource") {
            const QUuid found = server.jobUsingSource(sourceID, Ingest::JobType(type), Ingest::JobUser(user));
            if (!found.isNull())
                answer.append(found);
        } else if (query == "sourceForJob") {
            const QList<QUuid> found = server.sourceForJob(jobID);
            // Uses the row's number for the job and its source alike, which fits because job 1 was
            // given sources[1]. Job 3 has sources[0], so a row for it would not work this way.
            QCOMPARE(found, expected.isEmpty() ? QList<QUuid>() : QList<QUuid> {sources[source]});
            answer = expected;
        } else if (query == "captureJob") {
            // Only the channel 1 row has two jobs to warn about. Announcing the message for
            // channel 2 would fail the test, as it never comes.
            if (jobs.size() == 1 && channel == 1)
                QTest::ignoreMessage(QtWarningMsg, "Server::getCaptureJobs - more than one user job on channel 1");
            const QUuid found = server.getCaptureJob(channel);
            if (!found.isNull())
                answer.append(found);
        } else if (query == "captureJobs") {
            answer = server.getCaptureJobs(Ingest::JobUser(user), Ingest::JobTypes(type), channel);
        }
        QCOMPARE(answer, expected);
        // The prefix fits both captureJob and captureJobs, the two queries that go to the server,
        // once each. The others have to answer from the cache.
        const bool asks = query.startsWith(QLatin1String("captureJob"));
        QCOMPARE(m_rpc->callCount(object, MethodCaptureJobs), asks ? 1 : 0);
    }

    // Who holds a source: only the server's use counts, each user once.
    void sourceUse()
    {
        const Ingest::Source other = source("SDI 2", 2);
        const Ingest::Source free = source("SDI 3", 3);
        m_script->setSources({m_sdi, other, free});
        // Anna holds the first source twice on the server but must be listed once. Bob's and
        // carl's entries are client use only, so they make nobody a user and no source captured.
        m_script->setSourceUse({
            {QStringLiteral("anna"), 1, m_sdi.moduleID(), Ingest::SourceUseServer},
            {QStringLiteral("anna"), 2, m_sdi.moduleID(), Ingest::SourceUseServer | Ingest::SourceUseClient},
            {QStringLiteral("bob"), 3, m_sdi.moduleID(), Ingest::SourceUseClient},
            {QStringLiteral("carl"), 4, other.moduleID(), Ingest::SourceUseClient},
        });
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        QCOMPARE(server.sourceUsers(m_sdi), QStringList {QStringLiteral("anna")});
        QVERIFY(server.isSourceBeingCaptured(m_sdi));
        QVERIFY(!server.isSourceBeingCaptured(other));
        QVERIFY(server.sourceUsers(other).isEmpty());

        // The server's word replaces the list; acquiring changes nothing before it comes.
        QSignalSpy inUse(&server, &Ingest::Server::sourcesInUseChanged);
        // A client's hold does not count as capturing, yet it is enough for the server to refuse
        // the source to someone else.
        QVERIFY(!server.acquireSource(other, 5)); // carl holds it
        QVERIFY(server.acquireSource(free, 5));
        // One signal for two attempts: the refused one changed nothing. The new entry carries the
        // number passed to acquireSource() and no use flags yet.
        QTRY_COMPARE(inUse.size(), 1);
        QCOMPARE(m_script->sourceUse().last(), Ingest::AcquiredSource(QStringLiteral("anna"), 5, free.moduleID(), {}));
        server.releaseSource(free, 5);
        QTRY_COMPARE(inUse.size(), 2);
        // The server refuses a source it does not have: false, and no exception leaves.
        QVERIFY(!server.acquireSource(source("gone", 9), 5));
    }

    // An empty list the connection read is known: not asked again. A source that comes makes it
    // unknown: the next read asks once, and sourcesChanged brings it.
    void sourcesAreAskedWhenNotKnown()
    {
        m_script->setSources({});
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        m_rpc->clearCalls();
        QVERIFY(server.sources().isEmpty());
        QVERIFY(server.sources().isEmpty());
        QCOMPARE(m_rpc->callCount(object, MethodSources), 0);

        QSignalSpy added(&server, &Ingest::Server::sourceAdded);
        QSignalSpy changed(&server, &Ingest::Server::sourcesChanged);
        m_script->addSource(m_sdi);
        QTRY_COMPARE(added.size(), 1);
        // This read starts the request and still answers empty. The source is there only after
        // sourcesChanged, so a listener has to read again then.
        QVERIFY(server.sources().isEmpty());
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(server.sources().size(), 1);
        QCOMPARE(server.sources().size(), 1);
        QCOMPARE(m_rpc->callCount(object, MethodSources), 1);
    }

    // Formats per source are asked once each, and the intersection stops at the first empty one.
    void outputFormats()
    {
        const Media::FrameFormat pal(QStringLiteral("pal"));
        Ingest::Source a = source("A", 1);
        Ingest::Source b = source("B", 2);
        Ingest::Source c = source("C", 3);
        a.setFrameFormat(pal);
        b.setFrameFormat(Media::FrameFormat(QStringLiteral("ntsc")));
        c.setFrameFormat(pal);
        m_script->setSources({a, b, c});
        // IMX 50 runs at 25 frames a second and suits pal; ProRes at 30000/1001, about 29.97,
        // suits ntsc. So A and C get imx50, and B gets prores.
        m_script->setOutputFormats({format("mxf", "imx50", "IMX 50", Media::FrameRate(25, 1, false)),
            format("mov", "prores", "ProRes", Media::FrameRate(30000, 1001, false), Qorm::QuickTime)});
        Ingest::Server server(localhost, QUuid());
        QVERIFY(monitorUntilConnected(server));
        m_rpc->clearCalls();

        QCOMPARE(server.allOutputFormats().size(), 2);
        QCOMPARE(server.allOutputFormats().size(), 2);
        // Calls are counted under 11 for the list of all formats, 12 for the formats of one source
        // and 13 for those of a frame format.
        QCOMPARE(m_rpc->callCount(object, 11), 1);
        // A null id is answered with an empty list and never reaches the server.
        QVERIFY(server.outputFormats(QUuid()).isEmpty());
        QCOMPARE(m_rpc->callCount(object, 12), 0);
        QCOMPARE(formatIDs(server.outputFormats(a.moduleID())), QStringList {"imx50"});
        QCOMPARE(formatIDs(server.outputFormats(a.moduleID())), QStringList {"imx50"});
        QCOMPARE(m_rpc->callCount(object, 12), 1);
        // A and B share nothing, so C is not asked for.
        QVERIFY(server.outputFormats(QList<QUuid> {a.moduleID(), b.moduleID(), c.moduleID()}).isEmpty());
        // A's formats were kept from before, so only B was asked: 1 + 1 = 2. The next line adds C
        // and makes it 3.
        QCOMPARE(m_rpc->callCount(object, 12), 2);
        QCOMPARE(formatIDs(server.outputFormats(QList<QUuid> {a.moduleID(), c.moduleID()})), QStringList {"imx50"});
        QCOMPARE(m_rpc->callCount(object, 12), 3);

        QVERIFY(server.outputFormats(Media::FrameFormat()).isEmpty());
        QCOMPARE(m_rpc->callCount(object, 13), 0);
        QCOMPARE(formatIDs(server.outputFormats(pal)), QStringList {"imx50"});
        QCOMPARE(formatIDs(server.outputFormats(pal)), QStringList {"imx50"});
        QCOMPARE(m_rpc->callCount(object, 13), 1);
        // Nothing suits 50 frames a second; such an answer is not kept.
        const Media::FrameFormat fifty(QStringLiteral("720p@50"));
        QVERIFY(fifty.isValid());
        QVERIFY(server.outputFormats(fifty).isEmpty());
        QVERIFY(server.outputFormats(fifty).isEmpty());
        // One call for pal and two for the 50 frames, since the empty answer is asked for each
        // time: 1 + 2 = 3.
        QCOMPARE(m_rpc->callCount(object, 13), 3);

        // A changed source empties the per-source caches; the list of all formats stays.
        QSignalSpy changed(&server, &Ingest::Server::sourceChanged);
        m_script->changeSource(a);
        // The caches are emptied when the signal arrives, so reading before it could still be
        // served from them.
        QTRY_COMPARE(changed.size(), 1);
        server.outputFormats(a.moduleID());
        server.outputFormats(pal);
        server.allOutputFormats();
        // Each emptied cache asks once more, 3 + 1 = 4 for both, while the list of all formats
        // stays at its single request.
        QCOMPARE(m_rpc->callCount(object, 12), 4);
        QCOMPARE(m_rpc->callCount(object, 13), 4);
        QCOMPARE(m_rpc->callCount(object, 11), 1);
    }

    void intersect_data()
    {
        // The result lists ids, and as the ids in a and b differ, it also shows that the formats
        // returned are those of a.
        QTest::addColumn<QStringList>("a");
        QTest::addColumn<QStringList>("b");
        QTest::addColumn<QStringList>("result");

        // Each text: plug-in, user name, wrapper and id, the id not compared.
        QTest::newRow("one match") << QStringList {"mxf/IMX/8/1", "mov/ProRes/3/2"} << QStringList {"mxf/IMX/8/9"}
                                   << QStringList {"1"};
        // One entry of a appears once for each match in b, so duplicates in b carry over into the
        // result.
        QTest::newRow("twice in b") << QStringList {"mxf/IMX/8/1"} << QStringList {"mxf/IMX/8/2", "mxf/IMX/8/3"}
                                    << QStringList {"1", "1"};
        QTest::newRow("a's order") << QStringList {"mov/ProRes/3/1", "mxf/IMX/8/2"}
                                   << QStringList {"mxf/IMX/8/3", "mov/ProRes/3/4"} << QStringList {"1", "2"};
        QTest::newRow("another wrapper") << QStringList {"mxf/IMX/8/1"} << QStringList {"mxf/IMX/2/2"}
                                         << QStringList {};
        QTest::newRow("another name") << QStringList {"mxf/IMX/8/1"} << QStringList {"mxf/imx/8/2"} << QStringList {};
        QTest::newRow("empty b") << QStringList {"mxf/IMX/8/1"} << QStringList {} << QStringList {};
    }

    void intersect()
    {
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(QStringList, result);

        const auto formats = [](const QStringList &texts) {
            QList<Ingest::OutputFormat> list;
            for (const QString &text : texts) {
                // A text needs all four parts, as they are taken by index. "mxf/IMX/8/1" gives
                // plug-in mxf, name IMX, wrapper 8, id 1 and a rate of 1/1.
                const QStringList parts = text.split(QLatin1Char('/'));
                // Rates differ on purpose: they are not compared.
                list.append(Ingest::OutputFormat(parts[0], parts[3], parts[1], Media::VideoEncoding(),
                    Media::FrameRate(parts[3].toInt(), 1, false), false, true, false, false, false,
                    Qorm::Wrapper(parts[2].toInt())));
            }
            return list;
        };
        QCOMPARE(formatIDs(Ingest::intersect(formats(a), formats(b))), result);
    }

    // A new mount asks the admin service for the user's mount point and the server for its
    // disk use; a known one asks nothing.
    void mountAsksForTheUsersMountPoint()
    {
        TestAdminService admin;
        QVERIFY2(admin.start(), qPrintable(admin.server().errorString()));
        // Lets the client accept the test service's certificates while this object lives, so it
        // has to exist before the first request.
        TestHttp::TrustedCertificates trust(admin.certificates());
        admin.addUser(1, QStringLiteral("anna"), QStringLiteral("secret"));
        const QVariantMap newsJSON = smbSpace(7, QStringLiteral("News"), QStringLiteral("anna"));
        admin.addMediaSpace(newsJSON, {QStringLiteral("anna")});
        const quint16 adminPort = admin.port();
        // The maker is static and serves all proxies. It captures the port by value and builds a
        // client with the credentials the proxy passes in. It is taken out again at the end,
        // because the service it points to lives only in this test.
        Ingest::Server::setAdminClientMaker([adminPort](const Qorm::UserData &user) {
            return std::unique_ptr<Admin::JSONClient>(
                new TestAdmin::StandInClient(adminPort, user.userName(), user.password()));
        });
        const Qorm::MediaSpaceData news = spaceFrom(newsJSON);
        // The disk information below is scripted under this key, so the test first makes sure that
        // the proxy will form the same one.
        QCOMPARE(Util::MountPoint::mountPointKey(news), QStringLiteral("anna@News"));
        m_script->setDiskInfo(QStringLiteral("anna@News"), DiskInfo(1000, 250));

        Ingest::Server server(localhost, QUuid());
        server.mount(news); // not connected: nothing
        QCOMPARE(admin.server().requests().size(), 0);
        QVERIFY(monitorUntilConnected(server));
        m_rpc->clearCalls();
        // This form of mount waits: the request, the mounted key and the disk use are all there
        // when it returns.
        server.mount(news);
        QCOMPARE(admin.server().requests().size(), 1);
        QCOMPARE(m_script->mountedKeys(), QStringList {QStringLiteral("anna@News")});
        QCOMPARE(m_rpc->callCount(object, MethodMount), 1);
        QCOMPARE(m_rpc->callCount(object, MethodDiskInfo), 1);
        QVERIFY(server.isMounted(news));
        // The cached form never had to ask: mounting fetched the disk use already, so the count
        // stays at 1.
        QCOMPARE(server.mediaSpaceDiskInfo(news, Ingest::Server::DiskInfoCached).total, quint64(1000));
        QCOMPARE(m_rpc->callCount(object, MethodDiskInfo), 1);

        server.mount(news);
        // Unmounting sends nothing and the space stays mounted. Release happens at shut-down, as
        // the tests of mount keys show.
        server.unmount(news);
        QCOMPARE(admin.server().requests().size(), 1);
        QCOMPARE(m_rpc->callCount(object, MethodMount), 1);
        QCOMPARE(m_rpc->callCount(object, MethodUnmount), 0);
        QVERIFY(server.isMounted(news));

        // A space the admin service does not give this user: the server refuses the empty mount
        // point, and nothing is kept.
        const Qorm::MediaSpaceData sport = spaceFrom(smbSpace(8, QStringLiteral("Sport"), QStringLiteral("anna")));
        // The mount request does go out, hence the count of 2, but it is refused. The space must
        // then not count as mounted, and its disk use stays 0.
        server.mount(sport);
        QCOMPARE(m_rpc->callCount(object, MethodMount), 2);
        QVERIFY(!server.isMounted(sport));
        QCOMPARE(server.mediaSpaceDiskInfo(sport, Ingest::Server::DiskInfoFresh).total, quint64(0));
        Ingest::Server::setAdminClientMaker(nullptr);
    }

private:
    // Switches monitoring on and waits for the reported connection.
    static bool monitorUntilConnected(Ingest::Server &server)
    {
        // The spy is attached before switching on, so a quick connection cannot be missed. The
        // wait ends after five seconds by default and then returns false, which callers must check
        // with QVERIFY.
        QSignalSpy changes(&server, &ManagedServer::connectionChanged);
        server.setMonitoringEnabled(true);
        return QTest::qWaitFor([&changes] { return changes.contains(QVariantList {true}); });
    }

    // Holds the settings file for the whole run and is deleted with the test object.
    QTemporaryDir m_home;
    // Declared before the script, so that it is destroyed after it, in the same order as in
    // cleanup().
    std::unique_ptr<TestRpc::Server> m_rpc;
    std::unique_ptr<TestRpc::IngestServerScript> m_script;
    // Replaced before each test with new ids. The job records from this source, so the two have to
    // be made together.
    Ingest::Source m_sdi;
    Ingest::JobDescription m_job;
};

QTEST_GUILESS_MAIN(TestIngestServer)
#include "tst_ingestserver.moc"
