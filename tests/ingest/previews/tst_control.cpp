#include "ingest/previews/Control.h"

#include "IngestControlScript.h"
#include "IngestServerScript.h"
#include "MessageCapture.h"
#include "TestRpcServer.h"
#include "playback/LivePreviewStandIn.h"

#include "ingest/capture/CaptureConfiguration.h"
#include "ingest/capture/CaptureConfigurationPrivate.h"
#include "ingest/servers/Server.h"
#include "model/users/User.h"
#include "playback/players/MediaPlayerWidget.h"
#include "services/iingest/IngestServer.h"
#include "util/settings/Settings.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

namespace {

const QHostAddress localhost(QStringLiteral("127.0.0.1"));
// Bound as a reference, so nothing is copied during static initialisation, when an object from
// another source file may not be built yet. The sources and the proxy both take this id, which
// ties them together.
const QUuid &serverId = TestRpc::IngestServerScript::serverId;
const Media::FrameRate rate25 {25, 1, false};

// A new random id on each call keeps two sources of one test apart, whatever their names. The
// format defaults to 1080p25; mixedSourcesCannotRecord() passes another one to get a source that
// does not match.
Ingest::Source source(
    const char *name, int channel, bool vtr, Media::FrameFormat::Id format = Media::FrameFormat::Id1080p25)
{
    Ingest::Source s(QUuid::createUuid(), QStringLiteral("sdi"), QString::fromLatin1(name), channel);
    s.setServerID(serverId);
    s.setHasDeviceControl(Ingest::DeviceTypeVTR, vtr);
    s.setFrameFormat(Media::FrameFormat::fromId(format));
    return s;
}

// Opens the configuration's private part to the tests, which need to set the server, stop the
// re-link timer and mark the channel active without the rest of the application. The second id is
// the channel plus 100, so channel 1 gets 101.
class TestCapture : public Ingest::CaptureConfiguration
{
public:
    explicit TestCapture(int channel)
        : Ingest::CaptureConfiguration(channel, channel + 100)
    {
    }
    ~TestCapture() override { shutdown(); }
    // The cast is unchecked: it holds as long as d() points to a CaptureConfigurationPrivate.
    Ingest::CaptureConfigurationPrivate *p() const { return static_cast<Ingest::CaptureConfigurationPrivate *>(d()); }
};

// The first argument of each recorded signal as a number, in the order of emission, so that one
// comparison checks values, order and count. A signal without arguments must not be passed in,
// since first() needs an element.
QList<int> states(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &arguments : spy)
        out.append(arguments.first().toInt());
    return out;
}

// Runs the event loop until a version call is answered. Replies come in order, so calls sent
// earlier have reached the server by then, and a count of zero afterwards means that nothing was
// sent.
void roundTrip(Ingest::Server *server)
{
    bool answered = false;
    server->server()->versionAsync([&answered](const QRPC::Reply<Version> &) { answered = true; });
    QTRY_VERIFY(answered);
}

} // namespace

class TestControl : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function and
    // each data row. A slot ending in _data supplies the rows for the slot named without that
    // ending, so the two must be renamed together.
    void initTestCase();
    void init();
    void cleanup();

    void showsAndLinks();
    void transport_data();
    void transport();
    void stateFollowsTheDeck_data();
    void stateFollowsTheDeck();
    void deckSpeedThatIsNoNumber_data();
    void deckSpeedThatIsNoNumber();
    void liveFeedWithoutDeck();
    void sameConfigurationChangesNothing();
    void clearingTearsDown();
    void nullInputModule();
    void mixedSourcesCannotRecord_data();
    void mixedSourcesCannotRecord();
    void inactiveChangesIgnored();
    void reconnectionLinksTheDeckAgain();
    void recordingGuards();

private:
    std::unique_ptr<TestCapture> channel(const QList<Ingest::Source> &sources);

    QTemporaryDir m_home;
    std::unique_ptr<TestRpc::Server> m_rpc;
    std::unique_ptr<TestRpc::IngestServerScript> m_ingest;
    std::unique_ptr<TestRpc::IngestControlScript> m_decks;
    std::unique_ptr<LivePreview::StreamingPort> m_stream;
    std::unique_ptr<Ingest::Server> m_proxy;
    Ingest::Source m_vtr;
    Ingest::Source m_live;
    // Raised at the end of init(), so the first test works on channel 1 and a later one does not
    // meet the number again.
    int m_channel = 0;
};

void TestControl::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The file is named before any setting is touched and lies in a temporary directory, which
    // goes with the test object.
    Settings::setConfFile(m_home.filePath(QStringLiteral("control.conf")));
    Settings::addDefaultValue(Settings::Key("region-framerate"), QStringLiteral("25/1"));
    ManagedServer::setProbeInterval(50);
    // Name and password must match the pair that init() gives to addUser(), or the proxy's login
    // has no account to meet.
    User::current().setUserName(QStringLiteral("anna"));
    User::current().setPassword(QStringLiteral("secret"));
}

// The order matters: the RPC server must be listening before its port is read, and the scripts,
// the sources and the port setting must be in place before the proxy starts to connect. If a check
// fails here, Qt Test does not run the test function.
void TestControl::init()
{
    m_rpc = std::make_unique<TestRpc::Server>();
    QVERIFY2(m_rpc->start(), qPrintable(m_rpc->errorString()));
    m_ingest = std::make_unique<TestRpc::IngestServerScript>(*m_rpc);
    m_decks = std::make_unique<TestRpc::IngestControlScript>(*m_rpc);
    m_ingest->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
    m_vtr = source("VTR 1", 1, true);
    m_live = source("CAM 2", 2, false);
    m_ingest->setSources({m_vtr, m_live});
    const Media::FrameFormat format = Media::FrameFormat::fromId(Media::FrameFormat::Id1080p25);
    // Deck modules go by the module ids of the sources, so a command for a source finds its deck.
    // The live source gets an empty set of device types, which is why liveFeedWithoutDeck() sees
    // its play command refused.
    m_decks->addModule(m_vtr.moduleID(), Ingest::DeviceTypeVTR, format);
    m_decks->addModule(m_live.moduleID(), Ingest::DeviceTypes(), format);
    m_stream = std::make_unique<LivePreview::StreamingPort>();
    m_ingest->setStreamingPort(m_stream->port());
    Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), m_rpc->port());
    m_proxy = std::make_unique<Ingest::Server>(localhost, serverId);
    m_proxy->setMonitoringEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_proxy->connected(), 20000);
    ++m_channel;
}

// Taken down in the reverse order of init(): the proxy goes while its server still exists, and the
// scripts go before the RPC server they were built on.
void TestControl::cleanup()
{
    m_proxy.reset();
    m_stream.reset();
    m_decks.reset();
    m_ingest.reset();
    m_rpc.reset();
}

// Returns a configuration on the connected proxy, owned by the caller, with the first source as
// the current one. An empty list leaves it without a current source, which nullInputModule()
// relies on.
std::unique_ptr<TestCapture> TestControl::channel(const QList<Ingest::Source> &sources)
{
    auto c = std::make_unique<TestCapture>(m_channel);
    c->p()->setServer(m_proxy.get());
    // The refresh after the connection ends by starting the re-link timer.
    emit m_proxy->connectionChanged(true);
    if (!QTest::qWaitFor([&] { return c->p()->restoreTimer.isActive(); }, 10000))
        qWarning("the refresh after the connection did not end");
    // Stopped before the sources are set, so that the timer cannot fire in the middle of a test
    // and change what it counts.
    c->p()->restoreTimer.stop();
    c->setInputSources(sources);
    if (!sources.isEmpty())
        c->setCurrentInputSource(sources.first());
    return c;
}

// The deck control linked to the source, a raw-socket output module with the source connected
// to it, and both preview sockets with their handshakes.
void TestControl::showsAndLinks()
{
    auto c = channel({m_vtr});
    MediaPlayerWidget widget;
    // Declared after the configuration and the widget, and so destroyed before them: the control
    // holds plain pointers to both. The other tests keep the same order.
    Ingest::Control control(&widget, nullptr);
    QSignalSpy stateSpy(&control, &PreviewInterface::stateChanged);
    control.setConfiguration(c.get());
    QCOMPARE(control.configuration(), c.get());
    // No event loop has run since setConfiguration(), so the state and the opening text must come
    // from within that call and not from a reply.
    QVERIFY(!stateSpy.isEmpty());
    QVERIFY(control.isOpening());
    QCOMPARE(widget.busyText(), QStringLiteral("Opening the live picture\u2026"));
    QTRY_VERIFY(control.haveInput());
    QTRY_VERIFY(!control.isOpening());
    QVERIFY(widget.busyText().isEmpty());
    QCOMPARE(m_ingest->outputModules(), QList<QUuid> {control.outputModule()});
    QTRY_COMPARE(m_ingest->connectedInput(control.outputModule()), m_vtr.moduleID());
    QStringList handshakes = m_stream->handshakes();
    // The comma expression fetches and sorts the list anew at each poll; a list read once would
    // never grow. Sorting is needed because the two sockets may arrive in either order.
    QTRY_COMPARE((handshakes = m_stream->handshakes(), handshakes.sort(), handshakes),
        (QStringList {QStringLiteral("AUDIO:") + control.connectionId().toString(),
            QStringLiteral("VIDEO:") + control.connectionId().toString()}));
    control.play();
    QTRY_COMPARE(m_decks->commands(m_vtr.moduleID()), QStringList {"play"});
    QVERIFY(control.haveTransportControl());
    QVERIFY(control.isIngest());
    QVERIFY(control.isLinked());
}

// The slot numbers select the cases of the switch in transport(), with 10 falling to its default.
// The commands are spelled as the deck script records them: framesBack(3) arrives as a step of -3,
// and seek is recorded without its timecode.
void TestControl::transport_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("command");
    QTest::newRow("toStart") << 0 << "start";
    QTest::newRow("toEnd") << 1 << "end";
    QTest::newRow("rewind") << 2 << "rew";
    QTest::newRow("forward") << 3 << "ffwd";
    QTest::newRow("framesBack 3") << 4 << "step -3";
    QTest::newRow("framesForward 3") << 5 << "step 3";
    QTest::newRow("stop") << 6 << "stop";
    QTest::newRow("play") << 7 << "play";
    QTest::newRow("shuttle 2.5") << 8 << "shuttle 2.5";
    QTest::newRow("jog 4") << 9 << "jog 4";
    QTest::newRow("seek") << 10 << "seek";
}

void TestControl::transport()
{
    QFETCH(int, slot);
    QFETCH(QString, command);
    auto c = channel({m_vtr});
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    control.setConfiguration(c.get());
    QTRY_VERIFY(control.isLinked());
    // The play command has to be in before the command under test is sent, so the expected list is
    // fixed: the row "framesBack 3" ends with "play", "step -3", and the row "play" with "play"
    // twice.
    control.play();
    QTRY_COMPARE(m_decks->commands(m_vtr.moduleID()), QStringList {"play"});
    switch (slot) {
    case 0:
        control.toStart();
        break;
    case 1:
        control.toEnd();
        break;
    case 2:
        control.rewind();
        break;
    case 3:
        control.forward();
        break;
    case 4:
        control.framesBack(3);
        break;
    case 5:
        control.framesForward(3);
        break;
    case 6:
        control.stop();
        break;
    case 7:
        control.play();
        break;
    case 8:
        control.shuttle(2.5);
        break;
    case 9:
        control.jog(4);
        break;
    default:
        control.seek(Media::Timecode(10, 0, 0, 0, rate25));
        break;
    }
    QTRY_COMPARE(m_decks->commands(m_vtr.moduleID()), (QStringList {"play", command}));
}

// The deck's speed as it reports it: 0 stopped, above 1 fast forward, below 0 rewinding,
// otherwise playing.
void TestControl::stateFollowsTheDeck_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("state");
    QTest::newRow("2") << 2.0 << int(PreviewInterface::FastForwarding);
    QTest::newRow("-1") << -1.0 << int(PreviewInterface::Rewinding);
    QTest::newRow("0.5") << 0.5 << int(PreviewInterface::Playing);
    QTest::newRow("0") << 0.0 << int(PreviewInterface::Stopped);
}

void TestControl::stateFollowsTheDeck()
{
    QFETCH(double, speed);
    QFETCH(int, state);
    auto c = channel({m_vtr});
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    control.setConfiguration(c.get());
    QTRY_VERIFY(control.isLinked());
    QCOMPARE(control.state(), PreviewInterface::Stopped);
    control.play();
    // Starting from speed 1 makes the shuttle a real change in each row, as no row uses 1. The
    // wait on speed() below then cannot end on the old value.
    QTRY_COMPARE(control.state(), PreviewInterface::Playing);
    QCOMPARE(control.speed(), 1.0);
    control.shuttle(speed);
    QTRY_COMPARE(control.speed(), speed);
    QCOMPARE(int(control.state()), state);
    // Moving in either direction counts as playing: at -1 the state is Rewinding and isPlaying()
    // is still true, while at 0 it is false.
    QCOMPARE(control.isPlaying(), speed != 0.0);
}

// A deck that answers or announces a speed that is no number: the player keeps the speed it
// had, with a warning.
void TestControl::deckSpeedThatIsNoNumber_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("announced");
    QTest::newRow("NaN answered") << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("infinity answered") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("NaN announced") << std::numeric_limits<double>::quiet_NaN() << true;
    QTest::newRow("minus infinity announced") << -std::numeric_limits<double>::infinity() << true;
}

void TestControl::deckSpeedThatIsNoNumber()
{
    QFETCH(double, speed);
    QFETCH(bool, announced);
    const QString decks = TestRpc::IngestControlScript::objectName();
    const qint32 speedMethod = 20;
    // The answer is replaced before the control is configured, so the first speed it asks for is
    // already the bad one. In the announced rows the script's own answer stays.
    if (!announced)
        m_rpc->handle(decks, speedMethod, TestRpc::Answer::ok(speed));
    auto c = channel({m_vtr});
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^the deck's speed is no number; ignored:"));
    MessageCapture capture(MessageCapture::PassOn);
    control.setConfiguration(c.get());
    QTRY_VERIFY(control.isLinked());
    // An announcement is sent after the control has linked and asked for the speed, so it meets a
    // control that is already following the deck.
    QTRY_VERIFY(m_rpc->callCount(decks, speedMethod) > 0);
    if (announced)
        m_rpc->emitSignal(decks, 1, speed);
    // The warning shows that the value has arrived. Without this wait the checks below would pass
    // on the initial speed of 0 before the bad one was handled.
    QTRY_VERIFY(capture.mentions("the deck's speed is no number"));
    QCOMPARE(control.speed(), 0.0);
    QCOMPARE(control.state(), PreviewInterface::Stopped);
    QVERIFY(!control.isPlaying());
}

// A live feed always plays forward, whatever the deck reported.
void TestControl::liveFeedWithoutDeck()
{
    auto c = channel({m_live});
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    control.setConfiguration(c.get());
    // Checked before any reply can come in: without a deck, state and speed follow from the source
    // alone.
    QCOMPARE(control.state(), PreviewInterface::Playing);
    QCOMPARE(control.speed(), 1.0);
    QVERIFY(!control.haveTransportControl());
    QTRY_VERIFY(control.isLinked());
    // The command is still sent and the server refuses it. The round trip brings the refusal in,
    // after which exactly one call is counted and the state is unchanged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[play\\] - caught exception: .*ControlException"));
    control.play();
    roundTrip(m_proxy.get());
    QTRY_VERIFY(m_rpc->callCount(TestRpc::IngestControlScript::objectName(), 9) == 1);
    QCOMPARE(control.state(), PreviewInterface::Playing);
}

void TestControl::sameConfigurationChangesNothing()
{
    auto c = channel({m_vtr});
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    control.setConfiguration(c.get());
    QTRY_VERIFY(control.haveInput());
    // Late calls from the first setConfiguration() must be in before the counters are cleared, or
    // they would be taken for calls of the second one.
    roundTrip(m_proxy.get());
    m_rpc->clearCalls();
    QSignalSpy stateSpy(&control, &PreviewInterface::stateChanged);
    control.setConfiguration(c.get());
    roundTrip(m_proxy.get());
    QVERIFY(stateSpy.isEmpty());
    // Number 16 on the ingest server object is the call that creates an output module, as
    // tst_previews.cpp names it.
    QCOMPARE(m_rpc->callCount(TestRpc::IngestServerScript::objectName(), 16), 0);
    QCOMPARE(m_rpc->callCount(TestRpc::IngestControlScript::objectName(), 1), 0);
}

// Null: the output module goes from the server, the deck is unlinked, no state is told.
void TestControl::clearingTearsDown()
{
    auto c = channel({m_vtr});
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    control.setConfiguration(c.get());
    QTRY_VERIFY(control.haveInput());
    QTRY_COMPARE(m_ingest->outputModules().size(), 1);
    QSignalSpy stateSpy(&control, &PreviewInterface::stateChanged);
    QTest::ignoreMessage(QtWarningMsg, "Control::setConfiguration: clearing due to null config");
    // The control forgets its input and ids within this call, so they are checked at once. The
    // server loses the module a little later, hence the polling for it.
    control.setConfiguration(nullptr);
    QVERIFY(stateSpy.isEmpty());
    QVERIFY(!control.haveInput());
    QVERIFY(control.outputModule().isNull());
    QTRY_VERIFY(m_ingest->outputModules().isEmpty());
    QCOMPARE(control.state(), PreviewInterface::Invalid);
    QCOMPARE(control.speed(), 0.0);
}

void TestControl::nullInputModule()
{
    auto c = channel({});
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    QSignalSpy stateSpy(&control, &PreviewInterface::stateChanged);
    QTest::ignoreMessage(QtWarningMsg, "Control::setConfiguration: cant link input control due to null input module");
    control.setConfiguration(c.get());
    // Once from following the server's recordings, once at the end.
    QCOMPARE(states(stateSpy), (QList<int> {0, 0}));
    roundTrip(m_proxy.get());
    QCOMPARE(m_rpc->callCount(TestRpc::IngestServerScript::objectName(), 16), 0);
    QCOMPARE(m_rpc->callCount(TestRpc::IngestControlScript::objectName(), 1), 0);
    QVERIFY(!control.haveInput());
    QCOMPARE(m_stream->connections(), 0);
}

// Every source after the first must match its frame rate and timecode source.
void TestControl::mixedSourcesCannotRecord_data()
{
    QTest::addColumn<bool>("otherRate");
    QTest::addColumn<bool>("otherTimecode");
    QTest::newRow("frame rate") << true << false;
    QTest::newRow("timecode source") << false << true;
}

void TestControl::mixedSourcesCannotRecord()
{
    QFETCH(bool, otherRate);
    QFETCH(bool, otherTimecode);
    Ingest::Source second
        = source("VTR 2", 3, true, otherRate ? Media::FrameFormat::Id1080p2997 : Media::FrameFormat::Id1080p25);
    if (otherTimecode)
        second.setTimecodeSource(Ingest::TimecodeSourceLTC);
    // The server has to list the second source as well, so that it differs from the first in
    // nothing but the property under test.
    m_ingest->setSources({m_vtr, m_live, second});
    auto c = channel({m_vtr, second});
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    control.setConfiguration(c.get());
    QVERIFY(!control.canRecord());
}

void TestControl::inactiveChangesIgnored()
{
    auto c = channel({m_vtr});
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    control.setConfiguration(c.get());
    // A new configuration is inactive, and these three changes must then pass without a signal.
    // reconnectionLinksTheDeckAgain() sets the flag by hand for the opposite case.
    QVERIFY(!c->isActive());
    QSignalSpy stateSpy(&control, &PreviewInterface::stateChanged);
    QSignalSpy canRecordSpy(&control, &PreviewInterface::canRecordChanged);
    for (Channel::Configuration::Field field : {Channel::Configuration::CONTROL_STATE,
             Channel::Configuration::CAN_RECORD, Channel::Configuration::INGEST_SOURCE})
        emit c->configurationChanged(field);
    QVERIFY(stateSpy.isEmpty());
    QVERIFY(canRecordSpy.isEmpty());
}

// The deck control's connection is lost with the server's: on the configuration's connection
// change the control links it again, and the transport works without a change of source.
void TestControl::reconnectionLinksTheDeckAgain()
{
    auto c = channel({m_vtr});
    c->p()->active = true;
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    control.setConfiguration(c.get());
    QTRY_VERIFY(control.isLinked());
    control.play();
    QTRY_COMPARE(m_decks->commands(m_vtr.moduleID()), QStringList {"play"});

    const int connections = m_rpc->connectionCount();
    // Closes the deck control's connections and leaves the proxy's alone, which is why the
    // configuration's change has to be emitted by hand below.
    m_rpc->closeConnections(TestRpc::IngestControlScript::objectName());
    QSignalSpy stateSpy(&control, &PreviewInterface::stateChanged);
    emit c->configurationChanged(Channel::Configuration::SERVER_CONNECTION);
    QCOMPARE(stateSpy.size(), 1);
    // Measured against the count from before the closing, so the wait ends with a new connection
    // and not with the old one.
    QTRY_VERIFY(m_rpc->connectionCount() > connections);
    QTRY_VERIFY(control.isLinked());
    control.stop();
    QTRY_COMPARE(m_decks->commands(m_vtr.moduleID()), (QStringList {"play", "stop"}));
    // The picture stays: the output module was there all along.
    QVERIFY(control.haveInput());
    QCOMPARE(m_ingest->outputModules(), QList<QUuid> {control.outputModule()});
}

void TestControl::recordingGuards()
{
    auto c = channel({m_vtr});
    MediaPlayerWidget widget;
    Ingest::Control control(&widget, nullptr);
    QVERIFY(!control.startRecord());
    control.setConfiguration(c.get());
    // The configuration outlives its server here, and the three calls must notice that, warn and
    // return false. The reset in cleanup() then meets a null pointer and does nothing.
    m_proxy.reset();
    QTest::ignoreMessage(QtWarningMsg, "Not connected to the server.  Can't record.");
    QVERIFY(!control.startRecord());
    QTest::ignoreMessage(QtWarningMsg, "Not connected to the server.  Can't stop record.");
    QVERIFY(!control.stopRecord());
    QTest::ignoreMessage(QtWarningMsg, "Not connected to the server.  Can't chunk.");
    QVERIFY(!control.chunkNow(Media::Timecode()));
    QVERIFY(!control.canRecord());
}

// Supplies main() with an application object and runs the slots. The class is declared in a source
// file, so its moc output has to be included below.
QTEST_MAIN(TestControl)
#include "tst_control.moc"
