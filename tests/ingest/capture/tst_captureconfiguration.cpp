#include "AdminServerScript.h"
#include "AdminTestClient.h"
#include "CaptureStandIns.h"
#include "GuiGapProbe.h"
#include "StandInTemplates.h"
#include "TestDeviceControlServer.h"

#include "ingest/capture/CaptureConfigurationPrivate.h"
#include "ingest/previews/Control.h"
#include "playback/players/MediaPlayerWidget.h"
#include "ui/sessions/AdminServer.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThreadPool>

using Field = Channel::Configuration::Field;

namespace {

const QHostAddress localhost {QStringLiteral("127.0.0.1")};
// A reference: a copy made at start-up could be taken before the stand-in's own id is set.
const QUuid &serverId = TestRpc::IngestServerScript::serverId;
const Media::FrameRate rate25 {25, 1, false};

// Each call makes a source with a fresh id, so two calls with equal arguments still give different
// sources. The name comes back as internalName(), which names() prints, and the router output
// stays at -1 unless the caller gives one.
Ingest::Source source(const char *name, int channel, const char *plugin = "sdi", int routerOutput = -1)
{
    Ingest::Source s(QUuid::createUuid(), QString::fromLatin1(plugin), QString::fromLatin1(name), channel);
    // The allowances set in init() are given for this server id together with a plugin and a
    // channel number, so the sources carry the same id to be matched.
    s.setServerID(serverId);
    s.setRouterOutput(routerOutput);
    Media::FrameFormat format;
    format.setFrameRate(rate25);
    s.setFrameFormat(format);
    return s;
}

// The name as given is what username() returns and what the channel codecs and templates refer to,
// for example "ProRes 422"; its lower-case form goes in beside it.
Ingest::OutputFormat format(const QString &name, Qorm::Wrapper wrapper)
{
    return Ingest::OutputFormat(QStringLiteral("plugin"), name.toLower(), name, Media::VideoEncoding::dv50Pal(), rate25,
        false, true, false, false, false, wrapper);
}

// Gives one text such as "SDI 1/Studio 1, SDI 2/Studio 2". Order and repeats are kept, so a
// comparison with it checks both, and a failure prints the entire list.
QString names(const QList<Ingest::Source> &sources)
{
    QStringList list;
    for (const Ingest::Source &s : sources)
        list << s.internalName() + QLatin1Char('/') + s.userName();
    return list.join(QStringLiteral(", "));
}

// The fields in order, as one text so that a failure shows them.
QString changedFields(const QList<QVariantList> &spy)
{
    QStringList fields;
    for (const QVariantList &args : spy) {
        // The spy has to be one on configurationChanged, whose first argument is the field. A
        // value of another type would turn into a default field here instead of raising an error.
        const Field field = args.first().value<Field>();
        // The clip-name and router codes have no name of their own.
        fields << (field == Field::ROUTER_SOURCES ? QStringLiteral("ROUTER_SOURCES")
                : field == Field::CLIP_NAME       ? QStringLiteral("CLIP_NAME")
                                                  : Channel::fieldName(field));
    }
    // Callers search this text with contains() and endsWith(), which compare characters and not
    // whole names: a field name that is part of a longer one matches too.
    return fields.join(QLatin1Char(' '));
}

// The admin session's server: the RPC stand-in on 127.0.0.1.
class LocalAdmin : public ManagedServerDirectory
{
public:
    // An address is given for the admin service alone. For the ingest service the answer is empty,
    // so the cases hand the ingest proxy to the channel themselves with setServer().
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
    // Made once for each directory object. The three answers above have to agree on this id, since
    // the address and the running services are looked up by it.
    const QUuid machine = QUuid::createUuid();
};

class TestCapture : public Ingest::CaptureConfiguration
{
public:
    // The second number differs from the channel id so that the two cannot be mixed up unnoticed:
    // channel 7 gets 107, and jobDescription() expects the latter as the channel's name.
    explicit TestCapture(int channel)
        : Ingest::CaptureConfiguration(channel, channel + 100)
    {
    }
    // Runs before the base class is destroyed. enabledSourcesWithoutWaiting() has already called
    // shutdown() on its dropped channel by then, so a second call has to be harmless.
    ~TestCapture() override { shutdown(); }
    // Gives the cases the job, the timer and the outputs behind the public interface. The cast is
    // unchecked and holds as long as d() of a capture configuration is this private class.
    Ingest::CaptureConfigurationPrivate *p() const { return static_cast<Ingest::CaptureConfigurationPrivate *>(d()); }
};

} // namespace

// Qt Test calls init() and cleanup() around each data row and not once per function, so a case
// with four rows uses four channel numbers. A slot ending in _data supplies the rows of the slot
// with the same name.
class TestCaptureConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void enabledSources();
    void enabledSourcesWithoutWaiting_data();
    void enabledSourcesWithoutWaiting();
    void formats_data();
    void formats();
    void activation();
    void refusedChannel();
    void continueWhenInactive();
    void reconnectionRefreshes();
    void sourceChangeNarrowsOutputs();
    void crosspointBounds_data();
    void crosspointBounds();
    void crosspointSent();
    void routingRead();
    void jobDescription();
    void recordingRoad();
    void recordingGuards();
    void createFails();
    void failedStartLeavesNoJob_data();
    void failedStartLeavesNoJob();
    void startWithoutWaiting();
    void failedStartWithoutWaiting_data();
    void failedStartWithoutWaiting();
    void controlShowsTheStart_data();
    void controlShowsTheStart();
    void relink();
    void relinkWithoutWaiting_data();
    void relinkWithoutWaiting();
    void controlShowsTheRelink();
    void relinkWithoutJob();
    void activationWithoutWaiting_data();
    void activationWithoutWaiting();
    void restoreServerWithoutWaiting_data();
    void restoreServerWithoutWaiting();
    void serverLookupWithoutWaiting_data();
    void serverLookupWithoutWaiting();
    void diskFillingUpWithoutWaiting_data();
    void diskFillingUpWithoutWaiting();
    // Last: it takes the admin server away.
    void relinkWaitsForAdmin();

private:
    // A channel on the proxy, its sources set and the connection reported.
    std::unique_ptr<TestCapture> channel(const QList<Ingest::Source> &sources = {});
    void addOutput(TestCapture &c, int index, Qorm::Wrapper wrapper, const QString &codec);
    // A capture the server kept recording on the channel, with two sources on router inputs 5
    // and 7.
    Ingest::JobData addRunningJob();

    StandInTemplates::Service m_templates;
    // The RPC server, its scripts and the proxy inside are replaced by each init(), so a reference
    // from rpc(), ingest() or proxy() must not be kept from one row to the next.
    CaptureStandIns::Servers m_servers;
    TestAdminService m_adminRest;
    // Shared by the whole run, unlike the ingest RPC server: its call counts go on from case to
    // case, and a reply delay stays until it is set back.
    TestRpc::Server m_adminRpc;
    // Works on m_adminRpc and is declared after it, so that it is destroyed first.
    std::unique_ptr<TestRpc::AdminServerScript> m_admin;
    // Installed by address in initTestCase(), so it has to outlive that use; cleanupTestCase()
    // takes it out again.
    LocalAdmin m_directory;
    TestDeviceControlServer m_devices;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    QUuid m_router;
    // Goes up by one in init() and is not reset, so the first row works on channel 1.
    int m_channel = 0;
    // These three are made anew in each init(). The first two sit on router outputs 1 and 2, which
    // init() feeds from inputs 5 and 7; m_c is on output 3, which init() gives no route.
    Ingest::Source m_a;
    Ingest::Source m_b;
    Ingest::Source m_c;
};

void TestCaptureConfiguration::initTestCase()
{
    // The capture's debug lines would use up the test's message budget before the warnings that
    // the later cases expect.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    QVERIFY(m_templates.start());
    // Template 7 enables XDCAM alone.
    m_templates.putTemplate(7, {});
    QVariantMap restricted = StandInTemplates::templateRecord(7, false, {});
    {
        // The record goes through the class and back, so that the codec is written in the form the
        // class itself reads.
        Qorm::CustomMetaDataConfigurationData data;
        data.fromJSON(restricted);
        data.setCodecs({Ingest::Codec(Qorm::QuickTime, QStringLiteral("XDCAM"))});
        restricted = data.toJSON(0).toMap();
    }
    // Goes under the same id as the template put above, this time with the codec list.
    m_templates.service().put(QStringLiteral("custom_metadata_configurations"), 7, restricted);
    // Id 0 is the starting point of the cases. formats() picks another template and cleanup()
    // comes back to this one.
    QVERIFY(StandInTemplates::Service::use(0));
    // Comes before the device control port is set below, because start() points Settings to a file
    // of its own.
    QVERIFY(m_servers.start());
    QVERIFY(m_devices.start());
    m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_devices.server().certificates());
    Settings::instance()->setValue(Settings::Key("devicecontrol-rest-port"), m_devices.port(), Settings::MemoryStore);
    // The cases recognise a router input by these pairs: a route from input 5 has to read back
    // with the mnemonic "CAM 5", one from input 7 with "CAM 7".
    m_router = m_devices.addRouter({{5, "CAM 5"}, {7, "CAM 7"}, {9, "VT 9"}}, 4, {"video"});

    // The login reads the user's details from the admin service.
    QVERIFY(m_adminRest.start());
    m_adminRest.addUser(1, QStringLiteral("anna"), QStringLiteral("secret"), {}, true);
    // Has to be in place before the login at the end of this function, which reads the user's
    // details through a client made here.
    Admin::Server::setAdminClientMaker(TestAdmin::standInClientMaker(m_adminRest.port()));
    QVERIFY(m_adminRpc.start());
    m_admin = std::make_unique<TestRpc::AdminServerScript>(m_adminRpc);
    m_admin->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
    QList<iadmin::ChannelStatus> channels;
    // Ids 1 to 59 may be taken. init() uses one for each data row, 47 in all, so rows beyond the
    // 59th would work on a channel that is not in this list.
    for (int id = 1; id < 60; ++id)
        channels << iadmin::ChannelStatus {id, true, {}};
    // Channel 99 is not the user's to take.
    channels << iadmin::ChannelStatus {99, false, {}};
    m_admin->setChannels(channels);
    ServiceDetails devices;
    // The details carry the address alone; the port was put into the settings above.
    devices.address = localhost;
    m_admin->setServiceDetails(TestRpc::AdminServerScript::DevicecontrolServer, devices);
    Admin::Server::setPortForTesting(m_adminRpc.port());
    Admin::Server::setRetryIntervalForTesting(50);
    ManagedServerDirectory::install(&m_directory);
    // The connection is made through the event loop, so the login has to wait for it. The login
    // itself answers directly, with 0 for success.
    QTRY_VERIFY(Admin::Server::instance()->connectionReady());
    QCOMPARE(Admin::Server::instance()->login("anna", "secret", Qorm::App(2), QString()), 0);
}

void TestCaptureConfiguration::init()
{
    // The proxy and the RPC server of the previous row end here and not in cleanup(). The channels
    // are gone by then, as the cases hold them in local pointers.
    QVERIFY(m_servers.connect());
    // The allowances below tell sources apart by plugin and channel number together: "SDI 1" and
    // "NDI 1" share number 1 and differ in the plugin alone.
    m_a = source("SDI 1", 1, "sdi", 1);
    m_b = source("SDI 2", 2, "sdi", 2);
    m_c = source("NDI 1", 1, "ndi", 3);
    m_servers.ingest().setSources({m_a, m_b, m_c});
    // The proxy connected to a server with none; the server announces them, as it does when
    // sources come, and the proxy reads the list.
    m_servers.rpc().emitSignal(TestRpc::IngestServerScript::objectName(), 4, m_a.moduleID());
    // The proxy reads the list in answer to the signal, through the event loop. Going on earlier
    // would let the channel refresh itself from a list that is still empty.
    QVERIFY(QTest::qWaitFor([this] { return m_servers.proxy()->sources().size() == 3; }, 10000));
    m_servers.ingest().setSourceUse({});
    m_servers.ingest().setRouterID(m_router);
    // "DNxHD" is offered by the server but missing from the channel's codecs below, so formats()
    // can expect two of these three at most.
    m_servers.ingest().setOutputFormats(
        {format("ProRes 422", Qorm::QuickTime), format("DNxHD", Qorm::MXFOpAtom), format("XDCAM", Qorm::QuickTime)});
    // The admin session outlives the row and remembers allowances by channel. With a used number,
    // enabledSourcesWithoutWaiting() would find them known before it had asked.
    ++m_channel;
    // Allowed: SDI 1 twice under two names, and SDI 2; the NDI source is not.
    m_admin->setChannelInputs(m_channel,
        {{serverId, QStringLiteral("sdi"), 2, QStringLiteral("Studio 2")},
            {serverId, QStringLiteral("sdi"), 1, QStringLiteral("Studio 1")},
            {serverId, QStringLiteral("sdi"), 1, QStringLiteral("Studio 1 again")}});
    m_admin->setChannelCodecs(m_channel,
        {{int(Qorm::QuickTime), QStringLiteral("ProRes 422")}, {int(Qorm::QuickTime), QStringLiteral("XDCAM")}});
    // Output 1 is fed from input 5 and output 2 from input 7, the same pairs that addRunningJob()
    // writes into its job.
    m_devices.route(m_router, 1, 5);
    m_devices.route(m_router, 2, 7);
}

// Reply delays are not undone here. A case that sets one on m_adminRpc puts it back to 0 itself,
// because that server serves the following cases too.
void TestCaptureConfiguration::cleanup()
{
    m_devices.resetRoutes();
    m_servers.rest().resetRoutes();
    QVERIFY(StandInTemplates::Service::use(0));
}

void TestCaptureConfiguration::cleanupTestCase()
{
    // Taken out first, while m_directory still exists, so that nothing asks it during the rest of
    // the shutdown.
    ManagedServerDirectory::install(nullptr);
    m_servers.stop();
    m_trust.reset();
    m_templates.stop();
}

// Returns a channel at rest: on the connected proxy, its refresh over and no re-link pending. If
// the refresh does not end within ten seconds the channel is still returned, with a warning. An
// empty source list leaves whatever the refresh produced.
std::unique_ptr<TestCapture> TestCaptureConfiguration::channel(const QList<Ingest::Source> &sources)
{
    auto c = std::make_unique<TestCapture>(m_channel);
    // The proxy connected in init(), before this channel existed, so the channel has missed the
    // signal and it is emitted by hand below.
    c->p()->setServer(m_servers.proxy());
    // The refresh after the connection ends by starting the re-link timer.
    emit m_servers.proxy()->connectionChanged(true);
    if (!QTest::qWaitFor([&] { return c->p()->restoreTimer.isActive(); }, 10000))
        qWarning("the refresh after the connection did not end");
    // Stopped so that a re-link does not start in the middle of a case. Those that need one call
    // onRestoreJobTimeout themselves.
    c->p()->restoreTimer.stop();
    // Set after the refresh, which deals with the channel's sources itself.
    if (!sources.isEmpty())
        c->setInputSources(sources);
    return c;
}

// Writes directly into the data of the given output, from which buildJobData() makes the outputs
// of the job. An output without a container is left out of the job, so a case that records calls
// this first.
void TestCaptureConfiguration::addOutput(TestCapture &c, int index, Qorm::Wrapper wrapper, const QString &codec)
{
    Ingest::JobOutputData &out = c.p()->output(index).outputData;
    out.container = wrapper;
    out.codec = codec;
    // Different from 0, so that jobDescription() can tell that switching chunking off brings it to
    // 0.
    out.chunkLengthSeconds = 120;
}

// Each allowance the server source matches gives it once more, under the allowance's name.
void TestCaptureConfiguration::enabledSources()
{
    auto c = channel();
    // Two sources and three allowances give three entries. They do not follow the order of the
    // allowances, where "Studio 2" comes first.
    QCOMPARE(names(c->enabledInputSources()), QStringLiteral("SDI 1/Studio 1, SDI 1/Studio 1 again, SDI 2/Studio 2"));
    // Without a server there are no sources to match, whatever the channel is allowed.
    TestCapture detached(m_channel);
    QVERIFY(detached.enabledInputSources().isEmpty());
}

void TestCaptureConfiguration::enabledSourcesWithoutWaiting_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("answered") << false;
    QTest::newRow("shut down meanwhile") << true;
}

// Before the admin server's allowances are in, none are known: they are asked once without
// waiting, and the source refresh runs again when they come, not for a channel shut down.
void TestCaptureConfiguration::enabledSourcesWithoutWaiting()
{
    QFETCH(bool, dropped);
    // Not made with channel(): the refresh there would fetch the allowances, and the case has to
    // begin while they are unknown.
    auto c = std::make_unique<TestCapture>(m_channel);
    c->p()->setServer(m_servers.proxy());
    // A new configuration asks the admin server for its ingest server at once. Waiting for that
    // keeps it out of the measurement below.
    QTRY_VERIFY(!c->p()->isLookingUpServer());
    QVERIFY(!Admin::Server::instance()->knowsInputSources(m_channel));
    const QString admin = TestRpc::AdminServerScript::objectName();
    const int asks = m_adminRpc.callCount(admin, 10);
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    // The reply is held back as long as the probe's limit, so a call that waited for it on the GUI
    // thread would show up as a gap.
    m_adminRpc.setReplyDelay(400);
    {
        GuiGapProbe probe(400);
        // This first call starts the request and returns an empty list. The second one below finds
        // the request under way and adds none, which the count of asks + 1 confirms.
        QVERIFY(c->enabledInputSources().isEmpty());
        QVERIFY(c->p()->isFetchingAllowances());
        QVERIFY(c->enabledInputSources().isEmpty());
        if (dropped)
            c->shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(!c->p()->isFetchingAllowances(), 20000);
        QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
    }
    m_adminRpc.setReplyDelay(0);
    QCOMPARE(m_adminRpc.callCount(admin, 10), asks + 1);
    // True for the channel shut down as well: the answer is kept by the admin session and not by
    // the channel. What the dropped channel must not do is announce a source change.
    QVERIFY(Admin::Server::instance()->knowsInputSources(m_channel));
    QCOMPARE(changedFields(changes).contains(QLatin1String("INGEST_SOURCE")), !dropped);
    if (dropped)
        return;
    QCOMPARE(names(c->enabledInputSources()), QStringLiteral("SDI 1/Studio 1, SDI 1/Studio 1 again, SDI 2/Studio 2"));
    // Once known, the allowances are taken from the admin session without another call.
    QCOMPARE(m_adminRpc.callCount(admin, 10), asks + 1);
}

void TestCaptureConfiguration::formats_data()
{
    QTest::addColumn<bool>("channelSources");
    QTest::addColumn<int>("templateId");
    QTest::addColumn<QStringList>("expected");
    // No codec of the channel is DNxHD.
    QTest::newRow("given sources") << false << 0 << QStringList {"ProRes 422", "XDCAM"};
    QTest::newRow("channel's sources") << true << 0 << QStringList {"ProRes 422", "XDCAM"};
    QTest::newRow("template without codecs") << true << 4 << QStringList {"ProRes 422", "XDCAM"};
    QTest::newRow("template with XDCAM alone") << true << 7 << QStringList {"XDCAM"};
}

void TestCaptureConfiguration::formats()
{
    QFETCH(bool, channelSources);
    QFETCH(int, templateId);
    QFETCH(QStringList, expected);
    if (templateId)
        QVERIFY(StandInTemplates::Service::use(templateId));
    auto c = channel({m_a});
    // An empty list makes the channel's own sources count, here m_a. The first row passes m_b
    // instead, which is not set on the channel.
    const QList<Ingest::OutputFormat> found
        = c->outputFormats(channelSources ? QList<Ingest::Source>() : QList<Ingest::Source> {m_b}, Qorm::Other, {});
    QStringList got;
    for (const Ingest::OutputFormat &f : found)
        got << f.username();
    // Compared as lists, so the order of the server's formats has to be kept too.
    QCOMPARE(got, expected);
    TestCapture detached(m_channel);
    QVERIFY(detached.outputFormats({m_a}, Qorm::Other, {}).isEmpty());
}

void TestCaptureConfiguration::activation()
{
    auto c = channel({m_a});
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    // Only begins the activation. The channel becomes active when the admin server's answer
    // arrives through the event loop, which is why the state is polled afterwards.
    c->setActive(true);
    QVERIFY(c->isActivating());
    QTRY_VERIFY(c->isActive());
    QVERIFY(!c->isActivating());
    // The mounts answer after the channel is active.
    QTRY_VERIFY2(changedFields(changes).endsWith(QLatin1String("ACTIVE CAN_RECORD MOUNT_POINT")),
        qPrintable(changedFields(changes)));
    QTRY_VERIFY(Admin::Server::instance()->acquiredChannels().contains(m_channel));
    changes.clear();
    // Activating an active channel is a no-op: no signal, so listeners are not told of the same
    // state twice.
    c->setActive(true);
    QCOMPARE(changes.count(), 0);
    // Deactivation takes effect before the call returns, while the release at the admin server
    // follows later and has to be polled for.
    c->setActive(false);
    QVERIFY(!c->isActive());
    QVERIFY(changedFields(changes).endsWith(QLatin1String("ACTIVE")));
    QTRY_VERIFY(!Admin::Server::instance()->acquiredChannels().contains(m_channel));
}

// A channel the admin server will not give stays inactive, holding nothing.
void TestCaptureConfiguration::refusedChannel()
{
    // Uses the fixed channel 99, which initTestCase() listed as not available, in place of the
    // row's own number.
    auto c = std::make_unique<TestCapture>(99);
    c->p()->setServer(m_servers.proxy());
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    // Counts the call that acquires a source at the ingest server. It must not rise after a
    // refusal, because the sources are taken only when the channel has been given.
    const int acquires = m_servers.rpc().callCount(TestRpc::IngestServerScript::objectName(), 28);
    // This is a check as well: Qt Test fails a case in which an ignored message does not turn up.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setActive: the admin server refused channel 99"));
    c->setActive(true);
    QTRY_VERIFY(!c->isActivating());
    QVERIFY(!c->isActive());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_servers.rpc().callCount(TestRpc::IngestServerScript::objectName(), 28), acquires);
}

// With a job on the channel, deactivation keeps the inputs but gives the channel back.
void TestCaptureConfiguration::continueWhenInactive()
{
    auto c = channel({m_a});
    c->setActive(true);
    QTRY_VERIFY(c->isActive());
    Ingest::JobData data;
    data.setJobID(QUuid::createUuid());
    data.setUser(QStringLiteral("anna"));
    // A configured job is enough to keep the inputs; it does not have to be recording.
    data.setState(JobStateConfigured);
    m_servers.rest().addJob(CaptureStandIns::jobJSON(data));
    // syncJob() reads the job from this server, so the server has to be set first and the record
    // has to be there already.
    c->p()->job.setServer(m_servers.proxy());
    QVERIFY(c->p()->job.syncJob(data.jobID()));
    // Counts the call that releases a source at the ingest server. It stays the same over the
    // deactivation, which shows that the inputs are still held.
    const int releases = m_servers.rpc().callCount(TestRpc::IngestServerScript::objectName(), 29);
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    c->setActive(false);
    QCOMPARE(changedFields(changes), QStringLiteral("ACTIVE"));
    QCOMPARE(m_servers.rpc().callCount(TestRpc::IngestServerScript::objectName(), 29), releases);
    QTRY_VERIFY(!Admin::Server::instance()->acquiredChannels().contains(m_channel));
}

// A reconnection resets the job, refreshes the inputs from the server and starts the re-link
// timer; a disconnection stops it and forgets the sources held.
void TestCaptureConfiguration::reconnectionRefreshes()
{
    auto c = channel({m_a, m_b});
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    {
        GuiGapProbe probe(400);
        // Both RPC servers answer slowly, so that a refresh waiting on either of them would block
        // the GUI thread long enough for the probe to see it.
        m_servers.rpc().setReplyDelay(400);
        m_adminRpc.setReplyDelay(400);
        emit m_servers.proxy()->connectionChanged(true);
        // Told once the refresh is over, without waiting for it.
        QVERIFY(changes.isEmpty());
        // The connection is announced last, so a listener that reacts to it finds sources, router
        // inputs and cropping already refreshed.
        QTRY_COMPARE_WITH_TIMEOUT(
            changedFields(changes), QStringLiteral("INGEST_SOURCE ROUTER_SOURCES CROP SERVER_CONNECTION"), 20000);
        // The delays have done their work once the refresh is over; leaving the one on m_adminRpc
        // in place would slow the following cases.
        m_servers.rpc().setReplyDelay(0);
        m_adminRpc.setReplyDelay(0);
        // The probe has to have ticked at least once before its report says anything about the GUI
        // thread.
        QTRY_VERIFY(probe.ticks() > 0);
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    }
    QVERIFY(c->p()->restoreTimer.isActive());
    QCOMPARE(c->inputSources().size(), 2);
    changes.clear();
    // Destroys the proxy while the channel still refers to it. server() then has to give null and
    // not the old pointer; the next init() makes a new proxy.
    m_servers.dropProxy();
    QTRY_VERIFY(!c->server());
}

// A source change that loses audio channels narrows the outputs to what is left.
void TestCaptureConfiguration::sourceChangeNarrowsOutputs()
{
    auto c = channel({m_a});
    c->setCurrentInputSource(m_a);
    // Starts with four channels enabled on output 0. The changed source has two, so bits 0 and 1
    // are expected to remain and bits 2 and 3 to go.
    c->setEnabledAudioChannels(QBitArray(4, true), 0, true);
    // A copy keeps the source's id, so the server reports a change of the same source and not a
    // new one.
    Ingest::Source changed = m_a;
    Media::AudioInfo audio;
    audio.setSourceChannels(QBitArray(2, true));
    changed.setAudioInfo(audio);
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    // The changed list is asked without waiting, and the outputs narrowed once it is in.
    m_servers.rpc().setReplyDelay(400);
    {
        GuiGapProbe probe(400);
        m_servers.ingest().changeSource(changed);
        QTRY_COMPARE_WITH_TIMEOUT(c->enabledAudioChannel(0).count(true), 2, 20000);
        QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
    }
    m_servers.rpc().setReplyDelay(0);
    QVERIFY(changedFields(changes).contains(QLatin1String("INGEST_SOURCE")));
    const QBitArray narrowed = c->enabledAudioChannel(0);
    QCOMPARE(narrowed.count(true), 2);
    QVERIFY(narrowed.testBit(0) && narrowed.testBit(1));
}

void TestCaptureConfiguration::crosspointBounds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("warning");
    QTest::newRow("negative") << -1 << "setCrosspoint : Index out of bounds for input sources";
    QTest::newRow("past the sources") << 3 << "setCrosspoint : Index out of bounds for input sources";
    // A valid source index with no router input of its own.
    QTest::newRow("past the router inputs") << 1 << "setCrosspoint : Index out of bounds for device inputs";
}

void TestCaptureConfiguration::crosspointBounds()
{
    QFETCH(int, index);
    QFETCH(QString, warning);
    // Three sources and one router input are set. Index 3 is one past the last source, index 1
    // passes that first check and fails the second, as index 0 is the only router input.
    auto c = channel({m_a, m_b, m_c});
    c->setRouterSources({DeviceControl::DeviceInput(QStringLiteral("CAM 9"), 9)});
    // Given as plain text, so the whole message has to be equal; the warning text tells which of
    // the two checks stopped the call.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(!c->setCrosspoint(index));
    // A refused crosspoint must not reach the router.
    QVERIFY(m_devices.puts().isEmpty());
}

void TestCaptureConfiguration::crosspointSent()
{
    auto c = channel({m_a, m_b});
    c->setRouterSources({DeviceControl::DeviceInput(QStringLiteral("VT 9"), 9)});
    // Source 0 is m_a on router output 1, which init() fed from input 5. Afterwards input 9 feeds
    // it, and the call has sent that by the time it returns.
    QVERIFY(c->setCrosspoint(0));
    QCOMPARE(m_devices.routed(m_router, 1), 9);
    QCOMPARE(m_devices.puts().size(), 1);
}

// The router's routing fills the router inputs, only while the two lists run parallel.
void TestCaptureConfiguration::routingRead()
{
    auto c = channel({m_a, m_b});
    // The three inputs are those given to addRouter(). Output 1 is fed from input 5, while output
    // 4 has no route and gives -1.
    QCOMPARE(c->enabledDeviceInputs().size(), 3);
    QCOMPARE(c->routerInputId(1), 5);
    QCOMPARE(c->routerInputId(4), -1);
    // Two empty entries make this list as long as the list of sources. The refresh fills entries
    // by position and needs the lengths to match: output 1 of m_a gives input 5, output 2 of m_b
    // gives input 7.
    c->setRouterSources({DeviceControl::DeviceInput(QString(), 0), DeviceControl::DeviceInput(QString(), 0)});
    c->refreshInputsFromSourceOutputIds();
    QCOMPARE(c->routerSources().value(0).mnemonic(), QStringLiteral("CAM 5"));
    QCOMPARE(c->routerSources().value(1).inputId(), 7);
    // Three sources, two router inputs: nothing changes.
    c->setInputSources({m_a, m_b, m_c});
    // The route really changes to 9, so the 5 that is still found below shows that the refresh
    // left the list alone.
    m_devices.route(m_router, 1, 9);
    c->refreshInputsFromSourceOutputIds();
    QCOMPARE(c->routerSources().value(0).inputId(), 5);
}

void TestCaptureConfiguration::jobDescription()
{
    auto c = channel({m_a, m_b, m_c});
    // One router input for three sources: the first source gets input 7, the other two get -1.
    c->setRouterSources({DeviceControl::DeviceInput(QStringLiteral("CAM 7"), 7)});
    addOutput(*c, 0, Qorm::QuickTime, QStringLiteral("ProRes 422"));
    // The second output has no container.
    const QRect reversed(QPoint(10, 0), QPoint(5, 10));
    // The left edge is 10 and the right edge 5, so QRect gives a width of 5 - 10 + 1 = -4. It has
    // to come through to the job unchanged.
    c->p()->output(0).outputData.croppingRect.set(reversed);
    // Brings the 120 seconds set by addOutput() to 0 in the job.
    c->setChunkingEnabled(false, 0);
    const Ingest::JobData job = c->buildJobData();
    QCOMPARE(job.channels().size(), 1);
    const Ingest::JobChannelData &ch = job.channels().first();
    QCOMPARE(ch.serverID(), serverId);
    QCOMPARE(ch.databaseID(), m_channel);
    QCOMPARE(ch.channelName(), QString::number(m_channel + 100));
    QCOMPARE(ch.sources().size(), 3);
    QList<int> routerInputs;
    for (const Ingest::JobSourceData &s : ch.sources()) {
        routerInputs << s.routerInput();
        // One output for each source, although the template has a second one, since that one has
        // no container.
        QCOMPARE(s.outputs().size(), 1);
        const Ingest::JobOutputData &out = s.outputs().first();
        QCOMPARE(out.chunkLengthSeconds, 0);
        // right < left: the template's rectangle stays.
        QCOMPARE(out.croppingRect.value(), reversed);
        QVERIFY(out.audioChannels.isPresent());
    }
    // Checks the order as well, because the router inputs belong to the sources by position.
    QCOMPARE(routerInputs, (QList<int> {7, -1, -1}));
    QCOMPARE(ch.sources().first().sourceID(), m_a.moduleID());
}

// Create, read back, link, start; the capture's signals then make it recording, a chunk goes to
// the capture and a stop ends it.
void TestCaptureConfiguration::recordingRoad()
{
    auto c = channel({m_a});
    addOutput(*c, 0, Qorm::QuickTime, QStringLiteral("ProRes 422"));
    const QUuid id = QUuid::createUuid();
    // The id is fixed beforehand, so that the job made over REST and the capture added to the RPC
    // side below are the same one.
    m_servers.rest().setNextJobId(id);
    TestRpc::CaptureJobScript::Job capture;
    capture.id = id;
    capture.captureId = 21;
    capture.path = QStringLiteral("/media/a.mov");
    m_servers.captureJobs().addJob(capture);
    const int before = m_servers.rest().ingestRequests().size();
    // The create, the read back and the start have all been answered when this returns, so the
    // checks below need no polling.
    c->startRecording();
    QCOMPARE(c->p()->job.jobID(), id);
    QStringList verbs;
    const QList<TestHttp::Request> requests = m_servers.rest().ingestRequests().mid(before);
    // section('/', 3) drops "/ingest/jobs/" from the path: "/ingest/jobs/<id>/start" becomes
    // "<id>/start", and the create request, which has no id in its path, leaves just "POST ".
    for (const TestHttp::Request &r : requests)
        verbs << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path.section('/', 3);
    const QString job = uuidToStrippedString(id);
    QCOMPARE(verbs.first(), QStringLiteral("POST "));
    QCOMPARE(verbs.at(1), "GET " + job);
    // The first two requests and the last are compared, so the number of reads in between is left
    // open here; startWithoutWaiting() compares the complete list.
    QCOMPARE(verbs.last(), "PUT " + job + "/start");
    bool linked = false;
    // The number of the proxy's connection is not known here, so the first sixteen are searched
    // for one linked to the job.
    for (int connection = 0; connection < 16 && !linked; ++connection)
        linked = m_servers.captureJobs().linkedJob(connection) == id;
    QVERIFY(linked);

    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    // The record is changed before the signal goes out, so that a read set off by the signal finds
    // the job in progress.
    m_servers.rest().setJobState(id, JobStateInProgress);
    m_servers.captureJobs().sendRecordingStarted(id, capture.path, Media::Timecode(10, 0, 0, 0, rate25));
    QTRY_VERIFY(c->isRecording());
    QCOMPARE(c->captureStartTime(), Media::Timecode(10, 0, 0, 0, rate25));
    // The start is announced once its capture id is back.
    QTRY_VERIFY(changedFields(changes).contains(QLatin1String("CONTROL_STATE")));
    QVERIFY(c->chunkNow(Media::Timecode(10, 0, 5, 0, rate25)));
    // The chunk has arrived when chunkNow() returns, just as the stop below has when
    // stopRecording() returns.
    QCOMPARE(m_servers.rest().chunks(id).size(), 1);
    c->stopRecording();
    QCOMPARE(m_servers.captureJobs().job(id).state, JobStateStopped);
}

// While recording a start sends nothing; while idle a chunk sends nothing.
void TestCaptureConfiguration::recordingGuards()
{
    auto c = channel({m_a});
    const int before = m_servers.rest().ingestRequests().size();
    // With nothing recording, the chunk is refused with false and the stop returns quietly. The
    // request count taken above shows that neither asked the server.
    QVERIFY(!c->chunkNow(Media::Timecode(10, 0, 0, 0, rate25)));
    c->stopRecording();
    QCOMPARE(m_servers.rest().ingestRequests().size(), before);
    QVERIFY(c->captureStartTime().isNull());
}

void TestCaptureConfiguration::createFails()
{
    auto c = channel({m_a});
    addOutput(*c, 0, Qorm::QuickTime, QStringLiteral("ProRes 422"));
    m_servers.rest().fail("POST", "/jobs", TestHttp::Reply::text(500, "no room"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^failed to create job:"));
    QString error;
    // A failed create is told in two ways: a null id and a text in error.
    QVERIFY(c->createJob(c->buildJobData(), error).isNull());
    QVERIFY(!error.isEmpty());
    // Each ignoreMessage() covers one message, and the second attempt warns again.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^failed to create job:"));
    c->startRecording();
    QVERIFY(!c->p()->job.isValid());
    QCOMPARE(m_servers.rest().jobCount(), 0);
}

void TestCaptureConfiguration::failedStartLeavesNoJob_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("read back") << "GET";
    QTest::newRow("start") << "PUT start";
}

// A job the server made but the client could not read back or start is deleted there, and the
// failure reported.
void TestCaptureConfiguration::failedStartLeavesNoJob()
{
    QFETCH(QString, failing);
    auto c = channel({m_a});
    addOutput(*c, 0, Qorm::QuickTime, QStringLiteral("ProRes 422"));
    const QUuid id = QUuid::createUuid();
    const QString path = QStringLiteral("/jobs/") + uuidToStrippedString(id);
    m_servers.rest().setNextJobId(id);
    if (failing == "GET")
        m_servers.rest().fail("GET", path, TestHttp::Reply::text(409, "busy"));
    else
        m_servers.rest().fail("PUT", path + "/start", TestHttp::Reply::text(409, "busy"));
    // Taken before the start, so the final count shows that the job made in between is gone.
    const int jobs = m_servers.rest().jobCount();
    QSignalSpy failed(c.get(), &Ingest::Configuration::recordingFailed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^startRecording failed:"));
    c->startRecording();
    // The failure is reported, the job dropped and the DELETE sent before startRecording()
    // returns, so these are checked without polling.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!c->p()->job.isValid());
    QCOMPARE(m_servers.requests("DELETE", id), 1);
    QCOMPARE(m_servers.rest().jobCount(), jobs);
}

// The start's requests go out in the same order while the GUI thread stays free, also while the
// server takes its time over the start; the recording then chunks and stops the same way.
void TestCaptureConfiguration::startWithoutWaiting()
{
    auto c = channel({m_a});
    addOutput(*c, 0, Qorm::QuickTime, QStringLiteral("ProRes 422"));
    const QUuid id = QUuid::createUuid();
    const QString job = uuidToStrippedString(id);
    m_servers.rest().setNextJobId(id);
    TestRpc::CaptureJobScript::Job capture;
    capture.id = id;
    capture.captureId = 22;
    capture.path = QStringLiteral("/media/b.mov");
    m_servers.captureJobs().addJob(capture);
    // Longer than the probe's limit: a start that waited for it would show.
    m_servers.rest().fail("PUT", "/jobs/" + job + "/start", TestHttp::Reply::text(204).withDelay(600));
    const int before = m_servers.rest().ingestRequests().size();
    QSignalSpy starting(c.get(), &Ingest::CaptureConfiguration::startingChanged);
    QSignalSpy failed(c.get(), &Ingest::Configuration::recordingFailed);
    {
        // The start's answer is delayed by as much as this limit, so a wait on it in the GUI
        // thread would break the limit.
        GuiGapProbe probe(600);
        c->startRecordingAsync();
        QVERIFY(c->isStarting());
        // A second start while one is under way sends nothing more.
        c->startRecordingAsync();
        QTRY_VERIFY_WITH_TIMEOUT(!c->isStarting(), 20000);
        QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
    }
    QCOMPARE(failed.count(), 0);
    // Two changes in all, true and then false; the second start adds none.
    QCOMPARE(starting.count(), 2);
    QCOMPARE(starting.at(0).at(0).toBool(), true);
    QCOMPARE(starting.at(1).at(0).toBool(), false);
    QCOMPARE(c->p()->job.jobID(), id);
    // An accepted start does not count as recording yet. The job stays configured until the
    // server's signal arrives.
    QCOMPARE(c->p()->job.state(), JobStateConfigured);
    QStringList verbs;
    const QList<TestHttp::Request> requests = m_servers.rest().ingestRequests().mid(before);
    for (const TestHttp::Request &r : requests)
        verbs << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path.section('/', 3);
    // The job is read twice before the start request. The whole list is compared, so a duplicate
    // from the second start would show as well.
    QCOMPARE(verbs, (QStringList {"POST ", "GET " + job, "GET " + job, "PUT " + job + "/start"}));
    bool linked = false;
    for (int connection = 0; connection < 16 && !linked; ++connection)
        linked = m_servers.captureJobs().linkedJob(connection) == id;
    QVERIFY(linked);

    m_servers.rest().setJobState(id, JobStateInProgress);
    m_servers.captureJobs().sendRecordingStarted(id, capture.path, Media::Timecode(11, 0, 0, 0, rate25));
    QTRY_VERIFY(c->isRecording());
    QCOMPARE(c->captureStartTime(), Media::Timecode(11, 0, 0, 0, rate25));
    // True says that the chunk was taken on, not that it has arrived, so the server's list is
    // polled.
    QVERIFY(c->chunkNowAsync(Media::Timecode(11, 0, 5, 0, rate25)));
    QTRY_COMPARE(m_servers.rest().chunks(id).size(), 1);
    c->stopRecordingAsync();
    QTRY_COMPARE(m_servers.captureJobs().job(id).state, JobStateStopped);
}

void TestCaptureConfiguration::failedStartWithoutWaiting_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("deletes");
    // When the create itself fails there is no job on the server, so nothing has to be deleted;
    // after a failure at a later step one DELETE is expected.
    QTest::newRow("create") << "POST" << 0;
    QTest::newRow("read back") << "GET" << 1;
    QTest::newRow("start") << "PUT start" << 1;
}

// A start that fails at any step is reported once, leaves no job on the server and is not taken
// for a recording.
void TestCaptureConfiguration::failedStartWithoutWaiting()
{
    QFETCH(QString, failing);
    QFETCH(int, deletes);
    auto c = channel({m_a});
    addOutput(*c, 0, Qorm::QuickTime, QStringLiteral("ProRes 422"));
    const QUuid id = QUuid::createUuid();
    const QString path = QStringLiteral("/jobs/") + uuidToStrippedString(id);
    m_servers.rest().setNextJobId(id);
    if (failing == "POST") {
        m_servers.rest().fail("POST", "/jobs", TestHttp::Reply::text(500, "no room"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^failed to create job:"));
    } else {
        if (failing == "GET")
            m_servers.rest().fail("GET", path, TestHttp::Reply::text(409, "busy"));
        else
            m_servers.rest().fail("PUT", path + "/start", TestHttp::Reply::text(409, "busy"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^startRecording failed:"));
    }
    // The capture is known on the RPC side in each row, so that linking does not fail and the
    // chosen step is the one that does.
    TestRpc::CaptureJobScript::Job capture;
    capture.id = id;
    capture.captureId = 24;
    m_servers.captureJobs().addJob(capture);
    // A refused start warns twice, once from the request and once from the start as a whole.
    if (failing == "PUT start")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^startJob failed:"));
    const int jobs = m_servers.rest().jobCount();
    QSignalSpy failed(c.get(), &Ingest::Configuration::recordingFailed);
    c->startRecordingAsync();
    QTRY_VERIFY_WITH_TIMEOUT(!c->isStarting(), 20000);
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    QVERIFY(!c->isRecording());
    QVERIFY(!c->p()->job.isValid());
    // Polled, because the start may be over before the DELETE has reached the server.
    QTRY_COMPARE(m_servers.requests("DELETE", id), deletes);
    QTRY_COMPARE(m_servers.rest().jobCount(), jobs);
}

void TestCaptureConfiguration::controlShowsTheStart_data()
{
    QTest::addColumn<bool>("startFails");
    QTest::newRow("started") << false;
    QTest::newRow("refused") << true;
}

// The capture control's record button: while the start is under way recording is not offered
// again and a second press sends nothing; a refused start is reported and never shown as
// recording.
void TestCaptureConfiguration::controlShowsTheStart()
{
    QFETCH(bool, startFails);
    auto c = channel({m_a});
    c->setCurrentInputSource(m_a);
    addOutput(*c, 0, Qorm::QuickTime, QStringLiteral("ProRes 422"));
    // The clip name is asked of the user before a start.
    c->p()->output(0).outputData.clipname = QStringLiteral("Take 1");
    const QUuid id = QUuid::createUuid();
    const QString path = QStringLiteral("/jobs/") + uuidToStrippedString(id);
    m_servers.rest().setNextJobId(id);
    TestRpc::CaptureJobScript::Job capture;
    capture.id = id;
    capture.captureId = 23;
    m_servers.captureJobs().addJob(capture);
    // fail() sets the reply for one path, here also a successful 204. Either way it comes 400 ms
    // late, which leaves time to look at the control during the start.
    m_servers.rest().fail("PUT", path + "/start",
        startFails ? TestHttp::Reply::text(409, "busy").withDelay(400) : TestHttp::Reply::text(204).withDelay(400));
    if (startFails)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^startRecording failed:"));

    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    control.setConfiguration(c.get());
    // The control opens the configuration through the event loop. The spies are made after that,
    // so that they count changes from the start alone.
    QTRY_VERIFY(!control.isOpening());
    QSignalSpy starting(&control, &Ingest::Control::startingChanged);
    QSignalSpy canRecord(&control, &PreviewInterface::canRecordChanged);
    QSignalSpy failed(c.get(), &Ingest::Configuration::recordingFailed);
    GuiGapProbe probe(400);
    QVERIFY(control.startRecord());
    QVERIFY(control.isStarting());
    QCOMPARE(widget.busyText(), QStringLiteral("Starting the recording\u2026"));
    QVERIFY(!control.canRecord());
    // Told at the press and with false, so a record button that follows the signal is disabled
    // before the server has answered.
    QCOMPARE(canRecord.count(), 1);
    QCOMPARE(canRecord.first().first().toBool(), false);
    QVERIFY(control.state() != PreviewInterface::Recording);
    QTest::ignoreMessage(QtWarningMsg, "Already told to start recording. Ignoring");
    QVERIFY(!control.startRecord());
    QTRY_VERIFY_WITH_TIMEOUT(!control.isStarting(), 20000);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QCOMPARE(starting.count(), 2);
    QVERIFY(widget.busyText().isEmpty());
    // The record button is told again when the start has ended.
    QCOMPARE(canRecord.count(), 2);
    QCOMPARE(failed.count(), startFails ? 1 : 0);
    // Holds for the accepted start too: the control shows a recording when the server reports it,
    // which the block below brings about.
    QVERIFY(control.state() != PreviewInterface::Recording);
    QVERIFY(!c->isRecording());
    // An accepted start keeps its job, though not recording yet; a refused one has dropped it.
    QCOMPARE(c->p()->job.isValid(), !startFails);
    QTRY_COMPARE(m_servers.requests("DELETE", id), startFails ? 1 : 0);
    if (!startFails) {
        m_servers.rest().setJobState(id, JobStateInProgress);
        m_servers.captureJobs().sendRecordingStarted(
            id, QStringLiteral("/media/c.mov"), Media::Timecode(12, 0, 0, 0, rate25));
        QTRY_COMPARE(control.state(), PreviewInterface::Recording);
        // A null timecode is accepted for a chunk.
        QVERIFY(control.chunkNow(Media::Timecode()));
        QTRY_COMPARE(m_servers.rest().chunks(id).size(), 1);
        QVERIFY(control.stopRecord());
        QTRY_COMPARE(m_servers.captureJobs().job(id).state, JobStateStopped);
    }
    // The control lets go of the channel while both still exist.
    control.setConfiguration(nullptr);
}

// Enters the same job in three places that have to agree on its id: the REST record that is read
// back, the ingest server's list by which the proxy finds a job for a channel, and the RPC side
// the capture is linked on.
Ingest::JobData TestCaptureConfiguration::addRunningJob()
{
    Ingest::JobData data;
    data.setJobID(QUuid::createUuid());
    data.setUser(QStringLiteral("anna"));
    data.setState(JobStateInProgress);
    data.setJobType(Ingest::JobTypeUser);
    // The same number as capture.captureId below; relinkWithoutWaiting() expects it as the job's
    // capture id.
    data.setCaptureDatabaseID(31);
    Ingest::JobChannelData ch;
    ch.setDatabaseID(m_channel);
    // The job holds ids, internal names and router input numbers. The user names and mnemonics
    // that the re-link shows have to come from the allowances and the router.
    ch.addSource(Ingest::JobSourceData(m_a.moduleID(), m_a.internalName(), Ingest::TimecodeSource(1), 5));
    ch.addSource(Ingest::JobSourceData(m_b.moduleID(), m_b.internalName(), Ingest::TimecodeSource(1), 7));
    data.addChannel(ch);
    m_servers.rest().addJob(CaptureStandIns::jobJSON(data));
    Ingest::JobDescription description;
    description.jobID = data.jobID();
    description.channel = m_channel;
    description.user = QStringLiteral("anna");
    description.jobType = Ingest::JobTypeUser;
    description.state = JobStateInProgress;
    // The proxy learns of the job through the event loop, so relink() waits until getCaptureJob()
    // has it.
    m_servers.ingest().addCaptureJob(description);
    TestRpc::CaptureJobScript::Job capture;
    capture.id = data.jobID();
    capture.captureId = 31;
    m_servers.captureJobs().addJob(capture);
    return data;
}

// The server's capture on the channel is found again, with its sources and router inputs.
void TestCaptureConfiguration::relink()
{
    // No sources are set here, so those checked below have been brought by the job.
    auto c = channel();
    const Ingest::JobData data = addRunningJob();
    QTRY_VERIFY(!m_servers.proxy()->getCaptureJob(m_channel).isNull());
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    // Stands in for the timer that channel() stopped.
    QMetaObject::invokeMethod(c->p(), "onRestoreJobTimeout");
    QVERIFY(c->isRestoring());
    QTRY_VERIFY(!c->isRestoring());
    QCOMPARE(c->p()->job.jobID(), data.jobID());
    // The control state is announced last, when sources and router inputs of the found job are
    // already in place.
    QVERIFY2(changedFields(changes).endsWith(QLatin1String("INGEST_SOURCE ROUTER_SOURCES CROP CONTROL_STATE")),
        qPrintable(changedFields(changes)));
    // "SDI 1" has two allowances, and the re-linked source takes the first of them, "Studio 1",
    // once.
    QCOMPARE(names(c->inputSources()), QStringLiteral("SDI 1/Studio 1, SDI 2/Studio 2"));
    QCOMPARE(c->routerSources().size(), 2);
    QCOMPARE(c->routerSources().at(0).mnemonic(), QStringLiteral("CAM 5"));
    QCOMPARE(c->routerSources().at(1).mnemonic(), QStringLiteral("CAM 7"));
    // Linked now: the next attempt does nothing.
    changes.clear();
    QMetaObject::invokeMethod(c->p(), "onRestoreJobTimeout");
    QVERIFY(!c->isRestoring());
    QCOMPARE(changes.count(), 0);
}

void TestCaptureConfiguration::relinkWithoutWaiting_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("slow server") << "slow";
    QTest::newRow("read refused") << "refused";
    QTest::newRow("reconnected meanwhile") << "reconnected";
    QTest::newRow("start meanwhile") << "start";
}

// The re-link's questions to the admin, ingest and router servers leave the GUI thread free
// while the servers take their time; a refused read leaves the channel idle, warned of, and a
// re-link given up for a lost connection or the user's start changes nothing when its answers
// come.
void TestCaptureConfiguration::relinkWithoutWaiting()
{
    QFETCH(QString, fault);
    auto c = channel();
    const Ingest::JobData data = addRunningJob();
    const QString path = QStringLiteral("/jobs/") + uuidToStrippedString(data.jobID());
    if (fault == "refused") {
        m_servers.rest().fail("GET", path, TestHttp::Reply::text(409, "busy").withDelay(400));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^restoreCaptureJobLinks: failed to link job on"));
    }
    // Taken before the re-link, so that the number of reads it makes can be told exactly.
    const int reads = m_servers.requests("GET", data.jobID());
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    QSignalSpy restoring(c.get(), &Ingest::CaptureConfiguration::restoringChanged);
    // Longer than the probe's limit: a re-link that waited for any of them would show.
    m_servers.rpc().setReplyDelay(400);
    m_adminRpc.setReplyDelay(400);
    m_servers.rest().setDelay(400);
    {
        GuiGapProbe probe(400);
        QMetaObject::invokeMethod(c->p(), "onRestoreJobTimeout");
        QVERIFY(c->isRestoring());
        // A second attempt while one is under way asks nothing more.
        QMetaObject::invokeMethod(c->p(), "onRestoreJobTimeout");
        // A lost connection ends the re-link at once, though its requests are still out.
        if (fault == "reconnected") {
            emit m_servers.proxy()->connectionChanged(false);
            QVERIFY(!c->isRestoring());
        }
        // The user's start takes precedence: the re-link is given up as the start begins, and the
        // start then runs to its end.
        if (fault == "start") {
            c->setCurrentInputSource(m_a);
            addOutput(*c, 0, Qorm::QuickTime, QStringLiteral("ProRes 422"));
            c->p()->input.setSources({m_a});
            c->startRecordingAsync();
            QVERIFY(!c->isRestoring());
            QTRY_VERIFY_WITH_TIMEOUT(!c->isStarting(), 20000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!c->isRestoring(), 20000);
        QTRY_VERIFY(probe.ticks() > 0);
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    }
    m_servers.rpc().setReplyDelay(0);
    m_adminRpc.setReplyDelay(0);
    m_servers.rest().setDelay(0);
    // True and then false, however the attempt ends. The second call above added nothing.
    QCOMPARE(restoring.count(), 2);
    if (fault == "slow") {
        QCOMPARE(c->p()->job.jobID(), data.jobID());
        QCOMPARE(c->p()->job.captureID(), 31);
        QCOMPARE(names(c->inputSources()), QStringLiteral("SDI 1/Studio 1, SDI 2/Studio 2"));
        QCOMPARE(c->routerSources().size(), 2);
        QCOMPARE(c->routerSources().at(1).mnemonic(), QStringLiteral("CAM 7"));
        QVERIFY2(changedFields(changes).endsWith(QLatin1String("INGEST_SOURCE ROUTER_SOURCES CROP CONTROL_STATE")),
            qPrintable(changedFields(changes)));
        // One read of the job is enough for the whole re-link.
        QCOMPARE(m_servers.requests("GET", data.jobID()) - reads, 1);
        // Recording on the server: the capture job is linked again.
        bool linked = false;
        for (int connection = 0; connection < 16 && !linked; ++connection)
            linked = m_servers.captureJobs().linkedJob(connection) == data.jobID();
        QVERIFY(linked);
        return;
    }
    // The channel stays without a job, and the control state is not announced, as it has not
    // changed.
    if (fault == "refused") {
        QVERIFY(!c->p()->job.isValid());
        QVERIFY(!changedFields(changes).contains(QLatin1String("CONTROL_STATE")));
        return;
    }
    // Given up: once the workers are done and their answers handed over, the server's job was
    // never taken.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    // The finished workers' answers are delivered in the GUI thread by the event loop. A second
    // round handles what the first one may have posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // After a start the channel has a job of its own, so the check is that it is not the server's,
    // rather than that there is none.
    QVERIFY(c->p()->job.jobID() != data.jobID());
    QCOMPARE(m_servers.requests("GET", data.jobID()), reads);
    QVERIFY(!changedFields(changes).contains(QLatin1String("ROUTER_SOURCES")));
}

// The capture control while the server's recording is looked for: the picture says so, a start
// is not offered, and the recording found is shown as recording.
void TestCaptureConfiguration::controlShowsTheRelink()
{
    auto c = channel({m_a});
    c->setCurrentInputSource(m_a);
    const Ingest::JobData data = addRunningJob();
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    control.setConfiguration(c.get());
    // The control is open and idle before the re-link begins, so the busy text seen below belongs
    // to the re-link.
    QTRY_VERIFY(!control.isOpening());
    QVERIFY(!c->isRecording());
    QSignalSpy canRecord(&control, &PreviewInterface::canRecordChanged);
    // Slows the read of the job, which keeps the re-link under way while the control is looked at.
    m_servers.rest().setDelay(400);
    {
        GuiGapProbe probe(400);
        QMetaObject::invokeMethod(c->p(), "onRestoreJobTimeout");
        QCOMPARE(widget.busyText(), QStringLiteral("Finding the recording on the server\u2026"));
        QVERIFY(!control.canRecord());
        QCOMPARE(canRecord.count(), 1);
        QTest::ignoreMessage(QtWarningMsg, "Still looking for the recording on the server. Ignoring");
        QVERIFY(!control.startRecord());
        QTRY_VERIFY_WITH_TIMEOUT(!c->isRestoring(), 20000);
        QTRY_VERIFY(probe.ticks() > 0);
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    }
    m_servers.rest().setDelay(0);
    QVERIFY(widget.busyText().isEmpty());
    // Told once when the re-link began and once when it ended.
    QCOMPARE(canRecord.count(), 2);
    QCOMPARE(c->p()->job.jobID(), data.jobID());
    // The record read back is in progress, which is enough: no signal that recording has started
    // is sent in this case.
    QVERIFY(c->isRecording());
    QCOMPARE(control.state(), PreviewInterface::Recording);
    control.setConfiguration(nullptr);
}

void TestCaptureConfiguration::activationWithoutWaiting_data()
{
    QTest::addColumn<int>("channelId");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("given") << 0 << false;
    QTest::newRow("refused") << 99 << false;
    QTest::newRow("deactivated meanwhile") << 0 << true;
}

// The channel is asked of the admin server without waiting; it is active once given, a refusal
// leaves it inactive, and a deactivation before the answer holds nothing afterwards.
void TestCaptureConfiguration::activationWithoutWaiting()
{
    QFETCH(int, channelId);
    QFETCH(bool, dropped);
    // The rows are made before init() moves m_channel on, so they write 0 for the row's own
    // channel and it is filled in here.
    const int id = channelId ? channelId : m_channel;
    auto c = std::make_unique<TestCapture>(id);
    c->p()->setServer(m_servers.proxy());
    // One source, so a completed activation has to add exactly one acquire call at the ingest
    // server.
    c->setInputSources({m_a});
    if (channelId == 99)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setActive: the admin server refused channel 99"));
    const int acquires = m_servers.rpc().callCount(TestRpc::IngestServerScript::objectName(), 28);
    const QString admin = TestRpc::AdminServerScript::objectName();
    // These are the calls that take and give back a channel at the admin server. Both counts run
    // on from earlier cases, so the checks use differences.
    const int channelAcquires = m_adminRpc.callCount(admin, 6);
    const int channelReleases = m_adminRpc.callCount(admin, 7);
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    QSignalSpy activating(c.get(), &Ingest::CaptureConfiguration::activatingChanged);
    m_adminRpc.setReplyDelay(400);
    {
        GuiGapProbe probe(400);
        c->setActive(true);
        QVERIFY(c->isActivating());
        QVERIFY(!c->isActive());
        // Asked once.
        c->setActive(true);
        if (dropped) {
            // Ends the activation for the user at once, while the request is still unanswered. The
            // channel the answer then gives has to be released again.
            c->setActive(false);
            QVERIFY(!c->isActivating());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!c->isActivating(), 20000);
        // The answer to the one request still comes.
        QTRY_COMPARE(m_adminRpc.callCount(admin, 6), channelAcquires + 1);
        if (dropped)
            QTRY_COMPARE_WITH_TIMEOUT(m_adminRpc.callCount(admin, 7), channelReleases + 1, 20000);
        QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
    }
    m_adminRpc.setReplyDelay(0);
    // True and then false in each row; the repeated setActive(true) is not announced.
    QCOMPARE(activating.count(), 2);
    if (channelId == 99 || dropped) {
        QVERIFY(!c->isActive());
        QVERIFY(!changedFields(changes).contains(QLatin1String("ACTIVE")));
        QCOMPARE(m_servers.rpc().callCount(TestRpc::IngestServerScript::objectName(), 28), acquires);
        // A channel given after the user gave it up goes back; a refused one is not released.
        QTRY_VERIFY(!Admin::Server::instance()->acquiredChannels().contains(id));
        QCOMPARE(m_adminRpc.callCount(admin, 7), channelReleases + (dropped ? 1 : 0));
        return;
    }
    QVERIFY(c->isActive());
    QTRY_VERIFY(Admin::Server::instance()->acquiredChannels().contains(id));
    // The source was asked for, without waiting.
    QTRY_COMPARE(m_servers.rpc().callCount(TestRpc::IngestServerScript::objectName(), 28), acquires + 1);
    QTRY_VERIFY2(changedFields(changes).endsWith(QLatin1String("ACTIVE CAN_RECORD MOUNT_POINT")),
        qPrintable(changedFields(changes)));
    c->setActive(false);
    QVERIFY(!c->isActive());
    QTRY_VERIFY(!Admin::Server::instance()->acquiredChannels().contains(id));
}

void TestCaptureConfiguration::restoreServerWithoutWaiting_data()
{
    QTest::addColumn<QString>("answer");

    QTest::newRow("a server the registry lacks") << "unknown";
    QTest::newRow("no server for the channel") << "none";
    QTest::newRow("server set meanwhile") << "dropped";
}

// When the list of ingest servers changes, the channel's server is asked of the admin server
// without waiting, once; the answer is taken unless a server was set meanwhile, and a missing
// one is warned of.
void TestCaptureConfiguration::restoreServerWithoutWaiting()
{
    QFETCH(QString, answer);
    const QUuid other = QUuid::createUuid();
    auto c = std::make_unique<TestCapture>(m_channel);
    // The lookup begun by the constructor has to end first, or the restore below would share its
    // answer and the counts would be off.
    QTRY_VERIFY(!c->p()->isLookingUpServer());
    // Clears what that lookup stored, so the restore has to ask again.
    c->p()->serverID = QUuid();
    c->p()->serverName.clear();
    if (answer == "none")
        m_admin->setChannelServer(m_channel, QUuid(), QString());
    else
        m_admin->setChannelServer(m_channel, other, QStringLiteral("ingest-9"));
    if (answer == "unknown")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("restoreServer: no current server with id:"));
    if (answer == "none")
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("restoreServer: can't get uuid of server for this channel:"));
    const QString admin = TestRpc::AdminServerScript::objectName();
    // The server's id and its name are asked with separate calls, and each is expected once
    // although the list of servers changes twice.
    const int asks = m_adminRpc.callCount(admin, 11);
    const int names = m_adminRpc.callCount(admin, 29);
    m_adminRpc.setReplyDelay(400);
    {
        GuiGapProbe probe(400);
        c->p()->onIngestServersChanged();
        QVERIFY(c->p()->isLookingUpServer());
        c->p()->onIngestServersChanged();
        // A server set by hand wins: the lookup is over for the channel, and its answer is not
        // taken.
        if (answer == "dropped")
            c->p()->setServer(m_servers.proxy());
        QTRY_VERIFY_WITH_TIMEOUT(!c->p()->isLookingUpServer(), 20000);
        QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
    }
    m_adminRpc.setReplyDelay(0);
    QCOMPARE(m_adminRpc.callCount(admin, 11), asks + 1);
    QCOMPARE(m_adminRpc.callCount(admin, 29), names + 1);
    if (answer == "dropped") {
        QCOMPARE(c->p()->liveServer(), m_servers.proxy());
        // Null since it was cleared above, which shows that the late answer was not written.
        QVERIFY(c->p()->serverID.isNull());
        return;
    }
    QVERIFY(!c->p()->liveServer());
    // An id without a matching server is kept along with its name, while liveServer() stays null.
    QCOMPARE(c->p()->serverID, answer == "unknown" ? other : QUuid());
    QCOMPARE(c->p()->serverName, answer == "unknown" ? QStringLiteral("ingest-9") : QString());
}

void TestCaptureConfiguration::serverLookupWithoutWaiting_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("made") << false;
    QTest::newRow("servers changed meanwhile") << true;
}

// A configuration made asks the admin server for its channel's server without waiting; a
// restore asked meanwhile waits for the same answer and goes on with it.
void TestCaptureConfiguration::serverLookupWithoutWaiting()
{
    QFETCH(bool, restore);
    const QUuid other = QUuid::createUuid();
    // Set before the configuration is made, because the constructor already sends the question.
    m_admin->setChannelServer(m_channel, other, QStringLiteral("ingest-9"));
    const QString admin = TestRpc::AdminServerScript::objectName();
    const int asks = m_adminRpc.callCount(admin, 11);
    if (restore)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("restoreServer: no current server with id:"));
    m_adminRpc.setReplyDelay(400);
    std::unique_ptr<TestCapture> c;
    {
        GuiGapProbe probe(400);
        // Made inside the probe's scope, so a constructor that waited for the admin server would
        // be noticed.
        c = std::make_unique<TestCapture>(m_channel);
        QVERIFY(c->p()->isLookingUpServer());
        QVERIFY(c->serverID().isNull());
        // The restore joins the lookup under way, so the count stays at one call for both rows; it
        // goes on to warn that no such server is there.
        if (restore)
            c->p()->onIngestServersChanged();
        QTRY_VERIFY_WITH_TIMEOUT(!c->p()->isLookingUpServer(), 20000);
        QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
    }
    m_adminRpc.setReplyDelay(0);
    QCOMPARE(m_adminRpc.callCount(admin, 11), asks + 1);
    QCOMPARE(c->serverID(), other);
    QCOMPARE(c->serverName(), QStringLiteral("ingest-9"));
    QVERIFY(!c->p()->liveServer());
}

void TestCaptureConfiguration::diskFillingUpWithoutWaiting_data()
{
    QTest::addColumn<bool>("dropped");

    QTest::newRow("answered") << false;
    QTest::newRow("server changed meanwhile") << true;
}

// A disk filling up is told at once; the mount point follows once the disk use is read again,
// not for a server given up meanwhile.
void TestCaptureConfiguration::diskFillingUpWithoutWaiting()
{
    QFETCH(bool, dropped);
    auto c = channel();
    QSignalSpy filling(c.get(), &Ingest::Configuration::diskFillingUp);
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    // Called directly, as if the server had reported it. The 250 has to come through as the
    // signal's second argument, and the call announces no mount point yet.
    c->p()->onOutputDiskSpaceRunningOut(QStringLiteral("media"), 250);
    QCOMPARE(filling.size(), 1);
    QCOMPARE(filling.first().at(1).toInt(), 250);
    QVERIFY(!changedFields(changes).contains(QLatin1String("MOUNT_POINT")));
    if (dropped)
        c->p()->setServer(nullptr);
    // Taken after setServer(nullptr), so that changes announced by giving the server up are not
    // mistaken for the late answer.
    const int before = changes.size();
    // The answer comes from the event loop.
    QCoreApplication::processEvents();
    if (dropped) {
        QVERIFY2(!changedFields(changes.mid(before)).contains(QLatin1String("MOUNT_POINT")),
            qPrintable(changedFields(changes)));
        return;
    }
    QTRY_VERIFY2(changedFields(changes).contains(QLatin1String("MOUNT_POINT")), qPrintable(changedFields(changes)));
}

void TestCaptureConfiguration::relinkWaitsForAdmin()
{
    auto c = channel();
    m_adminRpc.stop();
    QTRY_VERIFY(!Admin::Server::instance()->connected());
    const int before = m_servers.rest().ingestRequests().size();
    QMetaObject::invokeMethod(c->p(), "onRestoreJobTimeout");
    // Without the admin server the attempt is put off and not dropped: the timer runs again at 500
    // ms, and no REST request has gone out.
    QVERIFY(c->p()->restoreTimer.isActive());
    QCOMPARE(c->p()->restoreTimer.interval(), 500);
    QCOMPARE(m_servers.rest().ingestRequests().size(), before);
    // Once a job is linked meanwhile, the next attempt does nothing.
    c->p()->restoreTimer.stop();
    // This job is linked by hand through REST and the proxy, neither of which needs the admin
    // server that was stopped.
    Ingest::JobData data;
    data.setJobID(QUuid::createUuid());
    data.setUser(QStringLiteral("anna"));
    m_servers.rest().addJob(CaptureStandIns::jobJSON(data));
    c->p()->job.setServer(m_servers.proxy());
    QVERIFY(c->p()->job.syncJob(data.jobID()));
    QMetaObject::invokeMethod(c->p(), "onRestoreJobTimeout");
    // A channel that has a job needs no re-link, so the timer is not started again even though the
    // admin server is still away.
    QVERIFY(!c->p()->restoreTimer.isActive());
}

// With no job for the channel on the server, the attempt ends quietly: the sources are announced
// once and the control state is not.
void TestCaptureConfiguration::relinkWithoutJob()
{
    auto c = channel();
    QSignalSpy changes(c.get(), &Channel::Configuration::configurationChanged);
    QMetaObject::invokeMethod(c->p(), "onRestoreJobTimeout");
    QTRY_VERIFY(!c->isRestoring());
    QCOMPARE(changedFields(changes), QStringLiteral("INGEST_SOURCE"));
    QVERIFY(!c->p()->job.isValid());
}

// The control cases create widgets, so the main function made here has to set up a widget
// application, which QTEST_MAIN does when Qt Widgets is in use. The moc file is included because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCaptureConfiguration)
#include "tst_captureconfiguration.moc"
