/*
 * Runs Qt Test cases that call the ingest stubs over a connection to one RPC server and compares
 * both ends: what a stub returns, throws or signals, and what the script object behind the server
 * recorded. The server starts once, while init() swaps the scripts and the main stub before each
 * test, so state set through a script does not carry over. A test typically prepares state through
 * a script, acts through a stub from connected(), and waits with QTRY_COMPARE for signals that
 * arrive through the event loop. Refused calls surface as exceptions, which thrownType() reduces
 * to a type name.
 */
#include "CaptureJobScript.h"
#include "IngestControlScript.h"
#include "IngestGolden.h"
#include "IngestPluginScript.h"
#include "IngestServerScript.h"
#include "StubFixture.h"
#include "TestRpcServer.h"

#include "services/iingest/CaptureJob.h"
#include "services/iingest/IngestControl.h"
#include "services/iingest/IngestPlugin.h"
#include "services/iingest/IngestServer.h"
#include "services/iingest/OutputPlugin.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// IngestGolden::fullSource() goes by this id, so a test that installs that source can acquire it
// or wire it up through this constant.
const QUuid moduleId = IngestGolden::moduleId;
// A second id whose role depends on the test: a router id, an added source, a router-type device,
// or an input the script does not know.
const QUuid otherModule(QStringLiteral("{b0b1b2b3-b4b5-b6b7-b8b9-babbbcbdbebf}"));
// Serves the folder tests; mounts() takes its key from the MountPoint instead.
const QString mountKey = QStringLiteral("smb@media");

// Drops the reason text, so a refusal fits in one QCOMPARE. Where the reason matters too, call
// TestRpc::thrownBy() directly, as the login test does.
QString thrownType(const std::function<void()> &call)
{
    return TestRpc::thrownBy(call).type;
}

// Gives the caller a stub with a connection of its own. That matters because login and the linked
// module belong to a connection: two stubs from here can act as two users or follow two jobs.
template<typename Stub>
std::unique_ptr<Stub> connected(TestRpc::Server &server)
{
    auto stub = std::make_unique<Stub>();
    stub->setTimeout(10000);
    stub->connectToServer(server.host(), server.port());
    return stub;
}

// Sets the id and the four fields that getCaptureJobs() filters on; the rest keep their defaults.
// The id must be well-formed UUID text, since QUuid turns malformed text into a null id and jobs
// would then share it.
Ingest::JobDescription job(const char *id, const QString &user, int channel, Ingest::JobType type, JobState state)
{
    Ingest::JobDescription description;
    description.jobID = QUuid(QString::fromLatin1(id));
    description.user = user;
    description.channel = channel;
    description.jobType = type;
    description.state = state;
    return description;
}

// Folds name, order and hasChildren into one comparable list: an entry "a" with children becomes
// "a/", a childless "e" stays "e".
QStringList names(const QList<iingest::Directory> &listing)
{
    QStringList result;
    for (const iingest::Directory &entry : listing)
        result << entry.name + (entry.hasChildren ? QStringLiteral("/") : QString());
    return result;
}

} // namespace

// The ingest server's objects on the RPC stand-in, driven through the real stubs as the capture
// code and the server folder tree use them.
class TestIngestScripts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test recognises these two slots by name and does not count them as tests: initTestCase()
    // runs once before the first test, init() before each one.
    void initTestCase();
    void init();

    void serverIdentityAndLogin();
    void sourcesAndTheirUse();
    void captureJobsByFilter();
    void outputFormatsAndPreviewModules();
    void mounts();
    void folderTree();
    void deckControl();
    void plugins();
    void captureJobs();

private:
    // Declared first so that it is destroyed last: members go in reverse order, so the stub and
    // the scripts, which were built against this server, are gone before it is.
    TestRpc::Server m_server;
    std::unique_ptr<TestRpc::IngestServerScript> m_ingest;
    std::unique_ptr<TestRpc::IngestControlScript> m_control;
    std::unique_ptr<TestRpc::IngestPluginScript> m_inputs;
    std::unique_ptr<TestRpc::OutputPluginScript> m_outputs;
    std::unique_ptr<TestRpc::CaptureJobScript> m_jobs;
    // The default client. Tests that need a second user or another interface open further stubs
    // locally.
    std::unique_ptr<iingest::IngestServer> m_stub;
};

// A failure here makes Qt Test skip the test functions, so a server that cannot start is reported
// once with its error text.
void TestIngestScripts::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestIngestScripts::init()
{
    // Each test gets fresh objects; a new script replaces the handlers of the one before.
    m_stub.reset();
    // make_unique builds the new script before the assignment destroys the old one, so for a
    // moment both exist on the same server.
    m_ingest = std::make_unique<TestRpc::IngestServerScript>(m_server);
    m_control = std::make_unique<TestRpc::IngestControlScript>(m_server);
    m_inputs = std::make_unique<TestRpc::IngestPluginScript>(m_server);
    m_outputs = std::make_unique<TestRpc::OutputPluginScript>(m_server);
    m_jobs = std::make_unique<TestRpc::CaptureJobScript>(m_server);
    // Connected last, when the handlers of all five scripts are in place.
    m_stub = connected<iingest::IngestServer>(m_server);
}

// Checks the script's preset answers first, then values crossing in both directions: the router id
// is set by the stub and read from the script, the server details the other way round.
void TestIngestScripts::serverIdentityAndLogin()
{
    QCOMPARE(m_stub->version().toString(Version::All), QStringLiteral("3.3.3"));
    QCOMPARE(m_stub->release().toString(Version::All), QStringLiteral("2023.1.0"));
    QCOMPARE(m_stub->build(), QStringLiteral("test-build"));
    QCOMPARE(m_stub->id(), TestRpc::IngestServerScript::serverId);
    QCOMPARE(m_stub->channels(), 4);
    // Null holds because init() has just built the script; the next line changes it.
    QVERIFY(m_stub->routerID().isNull());
    m_stub->setRouterID(otherModule);
    QCOMPARE(m_ingest->routerID(), otherModule);
    QCOMPARE(m_stub->streamingPort(), 12115);
    m_ingest->setServerDetails({{"name", "ingest-1"}});
    QCOMPARE(m_stub->checkIngestServerDetails().toMap().value("name").toString(), QStringLiteral("ingest-1"));

    m_ingest->addUser(QStringLiteral("ann"), QStringLiteral("pw"));
    // The reason packs a code and a readable text into one string, separated by "##", so this
    // check pins both halves.
    const auto refusal = TestRpc::thrownBy([&] { m_stub->login(QStringLiteral("ann"), QStringLiteral("no")); });
    QCOMPARE(refusal.type, QStringLiteral("LoginException"));
    QCOMPARE(refusal.reason, QStringLiteral("bad_password##Wrong password"));
    // An unknown user is refused with the same exception type as a wrong password.
    QCOMPARE(thrownType([&] { m_stub->login(QStringLiteral("bob"), QStringLiteral("pw")); }),
        QStringLiteral("LoginException"));
    m_stub->login(QStringLiteral("ann"), QStringLiteral("pw"));
    // The script keeps logins per connection, and lastCall() tells which connection made the
    // latest call. Read it before another call is made.
    QCOMPARE(m_ingest->loggedInUser(m_server.lastCall().connection), QStringLiteral("ann"));
    m_stub->logout();
    QVERIFY(m_ingest->loggedInUser(m_server.lastCall().connection).isEmpty());
    // Logging out with nobody logged in is an error, not a silent success.
    QCOMPARE(thrownType([&] { m_stub->logout(); }), QStringLiteral("LoginException"));
}

// Follows a source from listing through acquisition and release to removal. The inUse count is
// cumulative: 1 after acquiring, 2 after releasing, 3 after the second acquisition, 4 after the
// removal. Refused calls in between add nothing.
void TestIngestScripts::sourcesAndTheirUse()
{
    m_ingest->setSources({IngestGolden::fullSource()});
    QCOMPARE(m_stub->getIngestSources().size(), 1);
    // Spies record from their creation onwards, so they must exist before the action they watch.
    QSignalSpy added(m_stub.get(), &iingest::IngestServer::sourceAdded);
    QSignalSpy inUse(m_stub.get(), &iingest::IngestServer::sourcesInUseChanged);
    QSignalSpy removed(m_stub.get(), &iingest::IngestServer::sourceRemoved);
    m_ingest->addSource(Ingest::Source(otherModule, QStringLiteral("sdi"), QStringLiteral("SDI 2"), 1));
    QTRY_COMPARE(added.size(), 1);
    QCOMPARE(added.at(0).at(0).toUuid(), otherModule);

    // Acquiring needs a login; the use goes to every client.
    QCOMPARE(thrownType([&] { m_stub->acquireSource(5, moduleId, 0); }), QStringLiteral("SourceException"));
    m_ingest->addUser(QStringLiteral("ann"), QStringLiteral("pw"));
    m_stub->login(QStringLiteral("ann"), QStringLiteral("pw"));
    QVERIFY(m_stub->acquireSource(5, moduleId, 0));
    QTRY_COMPARE(inUse.size(), 1);
    // The signal carries the list of holdings itself, equal to what getSourceUse() returns, so a
    // client need not ask again.
    const auto use = inUse.at(0).at(0).value<Ingest::AcquiredSourceList>();
    QCOMPARE(use, (Ingest::AcquiredSourceList {{QStringLiteral("ann"), 5, moduleId, {}}}));
    QCOMPARE(m_stub->getSourceUse(), use);
    // An unknown source throws, whereas a known one held by somebody else makes acquireSource()
    // return false, as bob finds below.
    QCOMPARE(thrownType([&] { m_stub->acquireSource(5, QUuid::createUuid(), 0); }), QStringLiteral("SourceException"));

    // Another user on another connection finds it held.
    auto other = connected<iingest::IngestServer>(m_server);
    m_ingest->addUser(QStringLiteral("bob"), QStringLiteral("pw"));
    other->login(QStringLiteral("bob"), QStringLiteral("pw"));
    QVERIFY(!other->acquireSource(6, moduleId, 0));
    // Quoting ann's number 5 does not help bob: a holding can't be released from another user's
    // login.
    QCOMPARE(thrownType([&] { other->releaseSource(5, moduleId, 0); }), QStringLiteral("SourceException"));

    m_stub->releaseSource(5, moduleId, 0);
    QTRY_COMPARE(inUse.size(), 2);
    QVERIFY(m_stub->getSourceUse().isEmpty());
    // A source that goes takes its holdings with it.
    QVERIFY(m_stub->acquireSource(5, otherModule, 0));
    QTRY_COMPARE(inUse.size(), 3);
    m_ingest->removeSource(otherModule);
    QTRY_COMPARE(inUse.size(), 4);
    // Compared without a wait, so it counts on sourceRemoved having arrived by the time the fourth
    // use change has.
    QCOMPARE(removed.size(), 1);
    QVERIFY(m_stub->getSourceUse().isEmpty());
}

// The filters combine, so a job must pass user, channel, type and state together.
void TestIngestScripts::captureJobsByFilter()
{
    m_ingest->setCaptureJobs(
        {job("{00000000-0000-0000-0000-000000000001}", "ann", 1, Ingest::JobTypeUser, JobStateInProgress),
            job("{00000000-0000-0000-0000-000000000002}", "ann", 2, Ingest::JobTypeScheduled, JobStatePending),
            job("{00000000-0000-0000-0000-000000000003}", "bob", 1, Ingest::JobTypeUser, JobStateComplete)});
    // An empty user and a channel of -1 switch those filters off. The state mask 15 used below
    // takes in the in-progress and pending jobs and leaves out the complete one, giving 2 of 3.
    const auto count = [this](const QString &user, int channel, Ingest::JobTypes types, JobStates states) {
        return m_stub->getCaptureJobs(user, channel, types, states).size();
    };
    // What the manager asks for at connection: everything not done.
    QCOMPARE(count(QString(), -1, Ingest::JobTypeAny, JobStates(15)), 2);
    QCOMPARE(count(QStringLiteral("ann"), -1, Ingest::JobTypeAny, JobStateAny), 2);
    // Channel 1 holds one job of ann and one of bob, hence 2; adding the user narrows it to 1. A
    // type that no job has yields an empty list, not an exception.
    QCOMPARE(count(QString(), 1, Ingest::JobTypeUser, JobStateAny), 2);
    QCOMPARE(count(QStringLiteral("ann"), 1, Ingest::JobTypeUser, JobStateAny), 1);
    QCOMPARE(count(QString(), -1, Ingest::JobTypeFileIngest, JobStateAny), 0);

    QSignalSpy created(m_stub.get(), &iingest::IngestServer::jobCreated);
    QSignalSpy recording(m_stub.get(), &iingest::IngestServer::recordingJobsChanged);
    QSignalSpy destroyed(m_stub.get(), &iingest::IngestServer::jobDestroyed);
    // Created in progress, so that adding it also changes the set of recording jobs.
    const Ingest::JobDescription fourth
        = job("{00000000-0000-0000-0000-000000000004}", "cy", 3, Ingest::JobTypeUser, JobStateInProgress);
    m_ingest->addCaptureJob(fourth);
    QTRY_COMPARE(recording.size(), 1);
    QCOMPARE(created.at(0).at(0).toUuid(), fourth.jobID);
    // Job 1 and the new one are in progress, so 2; completing the new one brings the list back to
    // 1.
    QCOMPARE(recording.at(0).at(0).value<Ingest::JobDescriptionList>().size(), 2);
    m_ingest->setCaptureJobState(fourth.jobID, JobStateComplete);
    QTRY_COMPARE(recording.size(), 2);
    QCOMPARE(recording.at(1).at(0).value<Ingest::JobDescriptionList>().size(), 1);
    m_ingest->removeCaptureJob(fourth.jobID);
    QTRY_COMPARE(destroyed.size(), 1);
}

// First checks how formats are matched to a frame rate, then takes an output module through
// create, connect, disconnect and destroy, including the refusals.
void TestIngestScripts::outputFormatsAndPreviewModules()
{
    Ingest::Source at25 = IngestGolden::fullSource();
    m_ingest->setSources({at25});
    const Ingest::OutputFormat xdcam(QStringLiteral("mxf"), QStringLiteral("x"), QStringLiteral("XDCAM"),
        Media::VideoEncoding::xdcamHd422Cbr1080i(), IngestGolden::rate25, false, true, false, false, false, Qorm::MXF);
    const Ingest::OutputFormat ntsc(QStringLiteral("mxf"), QStringLiteral("n"), QStringLiteral("NTSC"),
        Media::VideoEncoding::imx50Ntsc(), Media::FrameRate(30000, 1001, false), false, true, false, false, false,
        Qorm::MXF);
    m_ingest->setOutputFormats({xdcam, ntsc, IngestGolden::wavFormat()});
    QCOMPARE(m_stub->getOutputFormats().size(), 3);
    // At 25/1 the 30000/1001 format falls out, while the WAV format passes. The result keeps the
    // order in which the formats were set.
    QCOMPARE(m_stub->getSuitableOutputFormats(moduleId, QStringLiteral("25/1")),
        (QList<Ingest::OutputFormat> {xdcam, IngestGolden::wavFormat()}));
    // An unknown module gives an empty list here, unlike the module calls below, which throw.
    QVERIFY(m_stub->getSuitableOutputFormats(QUuid::createUuid(), QStringLiteral("25/1")).isEmpty());
    // This overload needs no source, just a frame format. At 30000/1001 the XDCAM format is the
    // one that drops out, leaving 2.
    Media::FrameFormat ntscFrames;
    ntscFrames.setFrameRate(Media::FrameRate(30000, 1001, false));
    QCOMPARE(m_stub->getSuitableOutputFormats(ntscFrames).size(), 2);

    // A live preview: a raw-socket module, wired to the input, then taken down.
    const QVariantMap config {{"connection-id", QUuid::createUuid().toString()}};
    // "mxf" is a wrapper name used by the formats above, not an output plugin; the plugin list
    // checked at the end holds "rawsocket" alone.
    QCOMPARE(thrownType([&] { m_stub->createOutputModule(QStringLiteral("mxf"), QString(), config); }),
        QStringLiteral("ModuleException"));
    const QUuid output = m_stub->createOutputModule(QStringLiteral("rawsocket"), QString(), config);
    QVERIFY(!output.isNull());
    QCOMPARE(m_ingest->outputModules(), QList<QUuid> {output});
    QCOMPARE(m_ingest->outputModuleConfig(output).toMap(), config);
    // The output exists but otherModule is not among the sources set above, so the input side
    // causes the refusal.
    QCOMPARE(
        thrownType([&] { m_stub->connectInputToOutput(otherModule, output); }), QStringLiteral("ConnectionException"));
    m_stub->connectInputToOutput(moduleId, output);
    QCOMPARE(m_ingest->connectedInput(output), moduleId);
    m_stub->disconnectOutput(output);
    // Disconnecting leaves the module in existence but unwired, so a second disconnect fails while
    // destroying it still works.
    QCOMPARE(thrownType([&] { m_stub->disconnectOutput(output); }), QStringLiteral("ConnectionException"));
    m_stub->destroyOutputModule(output);
    QVERIFY(m_ingest->outputModules().isEmpty());
    QCOMPARE(thrownType([&] { m_stub->destroyOutputModule(output); }), QStringLiteral("ModuleException"));
    QCOMPARE(m_stub->getIngestModule(QStringLiteral("p"), QVariant()), moduleId);
    QCOMPARE(m_stub->getIngestPlugins(), QStringList {"sdi"});
    QCOMPARE(m_stub->getOutputPlugins(), QStringList {"rawsocket"});
}

// The key derived from the mount point is the handle for the later calls, and it is valid just
// between mount() and unmount().
void TestIngestScripts::mounts()
{
    QSignalSpy changed(m_stub.get(), &iingest::IngestServer::mountedChanged);
    QCOMPARE(thrownType([&] { m_stub->mount(Util::MountPoint()); }), QStringLiteral("MountException"));
    Qorm::MediaSpaceData space;
    space.setName(QStringLiteral("media"));
    space.setSpaceStructureType(Qorm::MediaSpaceData::StructureManaged);
    const Util::MountPoint mountPoint(space);
    QVERIFY(mountPoint.isValid());
    m_stub->mount(mountPoint);
    QTRY_COMPARE(changed.size(), 1);
    const QString key = mountPoint.mountPointKey();
    QCOMPARE(changed.at(0).at(0).toStringList(), QStringList {key});
    QVERIFY(m_stub->isMounted(key));
    QCOMPARE(m_stub->mounted(), QStringList {key});
    // 400 used out of 1000 in total is what makes usagePercent 40 below.
    m_ingest->setDiskInfo(key, DiskInfo(1000, 400));
    const DiskInfo info = m_stub->getMountDiskInfo(key);
    QCOMPARE(info.total, quint64(1000));
    QCOMPARE(info.usagePercent, 40);
    m_stub->unmount(key);
    QTRY_COMPARE(changed.size(), 2);
    // The signal carries the keys still mounted, so after the last unmount the list is empty.
    QVERIFY(changed.at(1).at(0).toStringList().isEmpty());
    QVERIFY(!m_stub->isMounted(key));
    QCOMPARE(thrownType([&] { m_stub->unmount(key); }), QStringLiteral("MountException"));
    QCOMPARE(thrownType([&] { m_stub->getMountDiskInfo(key); }), QStringLiteral("MountException"));
}

// Listings take absolute paths with a trailing slash, makeDirectory() takes relative ones. Adding
// "a/c/d" also creates the parents "a" and "a/c", as the final folder list shows.
void TestIngestScripts::folderTree()
{
    m_ingest->addFolders(mountKey, {"a/b", "a/c/d", "e"});
    // The folder tree model's listing paths double their separators.
    QCOMPARE(names(m_stub->getDirectoryListing(QStringLiteral("/"), mountKey)), (QStringList {"a/", "e"}));
    // A listing goes one level deep: "c/" is marked because it contains "d", while "d" itself is
    // not listed.
    QCOMPARE(names(m_stub->getDirectoryListing(QStringLiteral("//a/"), mountKey)), (QStringList {"b", "c/"}));
    QCOMPARE(names(m_stub->getDirectoryListing(QStringLiteral("//a//c/"), mountKey)), QStringList {"d"});
    QVERIFY(m_stub->getDirectoryListing(QStringLiteral("//e/"), mountKey).isEmpty());
    // "//a/../e/" would resolve to the existing "e", so it is the ".." step that is refused, not a
    // missing folder.
    for (const char *bad : {"//x/", "//a/../e/", "/./"})
        QCOMPARE(thrownType([&] { m_stub->getDirectoryListing(QLatin1String(bad), mountKey); }),
            QStringLiteral("DirectoryListingException"));
    QCOMPARE(thrownType([&] { m_stub->getDirectoryListing(QStringLiteral("/"), QStringLiteral("other@key")); }),
        QStringLiteral("DirectoryListingException"));

    // Creates the last part of the path under an existing parent. Repeating the call returns
    // false, since the folder is already there; exceptions are for paths that can't be used.
    QVERIFY(m_stub->makeDirectory(QStringLiteral("a/b/new"), mountKey));
    QVERIFY(!m_stub->makeDirectory(QStringLiteral("a/b/new"), mountKey));
    QVERIFY(m_stub->makeDirectory(QStringLiteral("top"), mountKey));
    // "b" has gained a child and so now carries the slash.
    QCOMPARE(names(m_stub->getDirectoryListing(QStringLiteral("//a/"), mountKey)), (QStringList {"b/", "c/"}));
    for (const char *bad : {"missing/new", "a/../x", "", "/"})
        QCOMPARE(thrownType([&] { m_stub->makeDirectory(QLatin1String(bad), mountKey); }),
            QStringLiteral("DirectoryCreationException"));
    // Also proves that the refused paths left no folders behind.
    QCOMPARE(m_ingest->folders(mountKey), (QStringList {"a", "a/b", "a/b/new", "a/c", "a/c/d", "e", "top"}));
}

// Two connections link to the same deck: control sends the commands and watcher receives the
// signals, which shows that changes reach clients other than the one that caused them.
void TestIngestScripts::deckControl()
{
    m_control->addModule(moduleId, Ingest::DeviceTypeVTR, IngestGolden::hd1080i25(), {"1080i25"});
    m_control->addModule(otherModule, Ingest::DeviceTypeVideoRouter, IngestGolden::hd1080i25());
    auto control = connected<iingest::IngestControl>(m_server);
    auto watcher = connected<iingest::IngestControl>(m_server);
    // The exception type tells the two cases apart: ControlException for a command without a link,
    // ModuleException for linking to an unknown module.
    QCOMPARE(thrownType([&] { control->play(); }), QStringLiteral("ControlException"));
    QCOMPARE(thrownType([&] { control->linkToModule(QUuid::createUuid()); }), QStringLiteral("ModuleException"));
    control->linkToModule(moduleId);
    watcher->linkToModule(moduleId);
    QVERIFY(control->hasDeviceControl(Ingest::DeviceTypeVTR));
    QVERIFY(!control->hasDeviceControl(Ingest::DeviceTypeVideoRouter));
    QCOMPARE(control->getSourceFormats(), QStringList {"1080i25"});
    QCOMPARE(control->getFrameFormat(), IngestGolden::hd1080i25());
    QVERIFY(control->setValue(QStringLiteral("preroll"), 5));
    QCOMPARE(control->getValue(QStringLiteral("preroll")), QVariant(5));

    QSignalSpy speeds(watcher.get(), &iingest::IngestControl::speedChanged);
    control->play();
    QCOMPARE(control->speed(), 1.0);
    control->shuttle(2.5);
    control->step(-5);
    // Seeking sets an absolute position, so the earlier step of -5 has no effect on the result:
    // 11:00:00:00 plus 3 frames.
    control->seek(Media::Timecode(11, 0, 0, 0, IngestGolden::rate25));
    control->step(3);
    QCOMPARE(control->getFrameTime(), Media::Timecode(11, 0, 0, 3, IngestGolden::rate25));
    // Five commands give three signals: play 1.0, shuttle 2.5, and 0.0 from the first step. The
    // seek and the second step leave the speed at 0, so they send none.
    QTRY_COMPARE(speeds.size(), 3);
    QCOMPARE(speeds.at(0).at(0).toDouble(), 1.0);
    QCOMPARE(speeds.at(1).at(0).toDouble(), 2.5);
    QCOMPARE(speeds.at(2).at(0).toDouble(), 0.0);
    QCOMPARE(m_control->commands(moduleId), (QStringList {"play", "shuttle 2.5", "step -5", "seek", "step 3"}));

    QSignalSpy changed(watcher.get(), &iingest::IngestControl::sourceChanged);
    m_control->changeSource(moduleId);
    QTRY_COMPARE(changed.size(), 1);

    // A router-fed input has no transport.
    control->unlinkFromModule();
    // Linking to the router succeeds; it is the transport command that is refused.
    control->linkToModule(otherModule);
    QCOMPARE(thrownType([&] { control->ffwd(); }), QStringLiteral("ControlException"));
    control->unlinkFromModule();
    QCOMPARE(thrownType([&] { control->speed(); }), QStringLiteral("ControlException"));
}

// Until linked, these stubs answer with 0 or an empty list, where the deck control stub throws.
void TestIngestScripts::plugins()
{
    m_inputs->addPlugin(QStringLiteral("sdi"), 8);
    auto input = connected<iingest::IngestPlugin>(m_server);
    QCOMPARE(input->getTotalSources(), 0);
    QCOMPARE(thrownType([&] { input->linkToPlugin(QStringLiteral("ndi")); }), QStringLiteral("PluginException"));
    input->linkToPlugin(QStringLiteral("sdi"));
    QCOMPARE(input->getTotalSources(), 8);

    m_outputs->addPlugin(QStringLiteral("wav"), {IngestGolden::wavFormat()});
    // Matching by module id needs the script to know that module's frame format, which is why
    // otherModule, not added here, gets an empty list.
    m_outputs->addSource(moduleId, IngestGolden::hd1080i25());
    auto output = connected<iingest::OutputPlugin>(m_server);
    QVERIFY(output->getAllOutputFormats().isEmpty());
    output->linkToPlugin(QStringLiteral("wav"));
    QCOMPARE(output->getAllOutputFormats().size(), 1);
    QCOMPARE(output->getSuitableOutputFormats(moduleId, QStringLiteral("25/1")).size(), 1);
    QVERIFY(output->getSuitableOutputFormats(otherModule, QStringLiteral("25/1")).isEmpty());
    QCOMPARE(output->getSuitableOutputFormats(IngestGolden::hd1080i25()).size(), 1);
    QVERIFY(output->setValue(QStringLiteral("bits"), 24, 3));
    // The stub is given the number 3, but the script files the value under the text "3".
    QCOMPARE(m_outputs->value(QStringLiteral("wav"), QStringLiteral("bits"), QStringLiteral("3")), QVariant(24));
    QCOMPARE(output->getValue(QStringLiteral("bits"), 3), QVariant(24));
}

// Runs one job from configured to stopped while a second job on its own connection serves as the
// control that should stay untouched.
void TestIngestScripts::captureJobs()
{
    const QUuid first = IngestGolden::jobId;
    const QUuid second = QUuid::createUuid();
    const Media::Timecode start(10, 0, 0, 0, IngestGolden::rate25);
    m_jobs->addJob({first, 17, QStringLiteral("/media/a.mxf"), start, JobStateConfigured, {}});
    m_jobs->addJob({second, 18, QStringLiteral("/media/b.mxf"), start, JobStateConfigured, {}});
    // This local hides the job() helper for the rest of the function.
    auto job = connected<iingest::CaptureJob>(m_server);
    auto otherJob = connected<iingest::CaptureJob>(m_server);
    QCOMPARE(thrownType([&] { job->start(); }), QStringLiteral("ModuleException"));
    QCOMPARE(thrownType([&] { job->linkToModule(QUuid::createUuid()); }), QStringLiteral("ModuleException"));
    job->linkToModule(first);
    otherJob->linkToModule(second);
    QCOMPARE(job->getCaptureID(), 17);
    QCOMPARE(job->getCurrentTime(), start);
    // Refused with false because the job is not in progress yet; the same call succeeds after
    // start().
    QVERIFY(!job->chunkNow(start + 100));

    QSignalSpy states(job.get(), &iingest::CaptureJob::stateChanged);
    QSignalSpy started(job.get(), &iingest::CaptureJob::recordingStarted);
    QSignalSpy othersStates(otherJob.get(), &iingest::CaptureJob::stateChanged);
    job->start();
    QTRY_COMPARE(started.size(), 1);
    // Read without a size check, so it needs stateChanged to have arrived no later than the
    // recordingStarted awaited above.
    QCOMPARE(states.at(0).at(0).value<JobState>(), JobStateInProgress);
    QCOMPARE(started.at(0).at(0).toString(), QStringLiteral("/media/a.mxf"));
    QCOMPARE(started.at(0).at(1).value<Media::Timecode>(), start);
    QVERIFY(job->chunkNow(start + 250));
    // A single entry: the refused chunk at start + 100 was not recorded.
    QCOMPARE(m_jobs->job(first).chunks, QList<Media::Timecode> {start + 250});

    // The signals of one job reach only the connections linked to it.
    QSignalSpy terminated(job.get(), &iingest::CaptureJob::recordingTerminated);
    QSignalSpy othersTerminated(otherJob.get(), &iingest::CaptureJob::recordingTerminated);
    QSignalSpy filling(job.get(), &iingest::CaptureJob::diskFillingUp);
    QSignalSpy filled(job.get(), &iingest::CaptureJob::diskFilledUp);
    QSignalSpy failed(job.get(), &iingest::CaptureJob::recordingFailed);
    QSignalSpy changed(job.get(), &iingest::CaptureJob::jobChanged);
    QSignalSpy progress(job.get(), &iingest::CaptureJob::progressChanged);
    QSignalSpy finalized(job.get(), &iingest::CaptureJob::recordingFinalized);
    QSignalSpy pings(job.get(), &iingest::CaptureJob::pingClient);
    m_jobs->sendPingClient(first);
    m_jobs->sendDiskFillingUp(first, QStringLiteral("S"), 1000);
    m_jobs->sendDiskFilledUp(first, QStringLiteral("S"), start);
    m_jobs->sendRecordingFailed(first, QStringLiteral("/media/a.mxf"), QStringLiteral("write error"));
    m_jobs->sendJobChanged(first);
    m_jobs->sendProgressChanged(first, 40);
    m_jobs->sendRecordingTerminated(first, 17, QStringLiteral("disk gone"));
    // The terminated signal was sent last, so once it is here the earlier ones on this connection
    // have been delivered and can be checked without waiting.
    QTRY_COMPARE(terminated.size(), 1);
    QCOMPARE(terminated.at(0), (QList<QVariant> {17, QStringLiteral("disk gone")}));
    QCOMPARE(filling.at(0), (QList<QVariant> {QStringLiteral("S"), 1000}));
    QCOMPARE(filled.size(), 1);
    QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("write error"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(progress.at(0).at(0).toInt(), 40);
    QCOMPARE(pings.size(), 1);
    job->stop();
    QTRY_COMPARE(finalized.size(), 1);
    QCOMPARE(m_jobs->job(first).state, JobStateStopped);
    // In progress and stopped make 2; the failure and termination signals sent by hand above did
    // not change the state.
    QCOMPARE(states.size(), 2);
    m_jobs->setState(second, JobStateFailed);
    // Waiting for the second job's own signal gives stray ones time to arrive, so the unchanged
    // counts below mean something.
    QTRY_COMPARE(othersStates.size(), 1);
    QCOMPARE(othersTerminated.size(), 0);
    QCOMPARE(states.size(), 2);
    job->unlinkFromModule();
    // Without a link the capture id reads -1 instead of throwing.
    QCOMPARE(job->getCaptureID(), -1);
}

// Supplies main() with a QCoreApplication, so the test needs no display yet has the event loop its
// signals depend on. The moc include below is required because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestIngestScripts)
#include "tst_ingestscripts.moc"
