#include "ingest/previews/LivePreviewPlayers.h"
#include "ingest/previews/PreviewSockets.h"
#include "ingest/previews/QormPreview.h"
#include "ingest/previews/TovaxPreview.h"

#include "IngestServerScript.h"
#include "TestRpcServer.h"
#include "playback/LivePreviewStandIn.h"

#include "ingest/servers/Server.h"
#include "model/users/User.h"
#include "playback/inputs/SocketInput.h"
#include "playback/players/MediaPlayerWidget.h"
#include "services/iingest/IngestServer.h"
#include "util/settings/Settings.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString object = TestRpc::IngestServerScript::objectName();
const QHostAddress localhost(QStringLiteral("127.0.0.1"));

enum Method : qint32 {
    MethodCreateOutput = 16,
    MethodDestroyOutput = 17,
    MethodConnect = 18,
    MethodStreamingPort = 33,
};

// Takes its list by value, so the sort leaves the caller's list as it was.
QStringList sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

// Listed in alphabetical order, AUDIO before VIDEO, to be compared with a list that has gone
// through sorted().
QStringList handshakesOf(const QUuid &id)
{
    return {QStringLiteral("AUDIO:") + id.toString(), QStringLiteral("VIDEO:") + id.toString()};
}

// Times are compared as text with their rate, so two times with the same digits but different
// rates count as different, and a failure prints readably.
QString text(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatWithRate);
}

// The server answers in order: once this reply is in, so is every call sent before it.
void roundTrip(Ingest::Server *server)
{
    bool answered = false;
    server->server()->versionAsync([&answered](const QRPC::Reply<Version> &) { answered = true; });
    QTRY_VERIFY(answered);
}

// First argument of each recorded signal, in order of emission. In these tests 5 goes with
// PreviewInterface::Recording, as followsTheRecordingState() checks.
QList<int> states(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &arguments : spy)
        out.append(arguments.first().toInt());
    return out;
}

} // namespace

class TestPreviews : public QObject
{
    Q_OBJECT

private slots:
    // Called once for the whole run, while init() and cleanup() surround each test and each data
    // row. No test therefore sees the modules, calls or handshakes of another.
    void initTestCase();
    void init();
    void cleanup();

    void handshakeBytes_data();
    void handshakeBytes();
    void displayOnly_data();
    void displayOnly();

    void opensTheServersStream();
    void openingShowsOnThePicture();
    void showsTheStreamsPictures();
    void anotherModuleKeepsTheOutputModule();
    void nullModuleSendsNothing();
    void nullServerDestroysTheOutputModule();
    void refusedOutputModule();
    void streamingPorts_data();
    void streamingPorts();
    void followsTheRecordingState();
    void lostConnectionForgetsTheModule();
    void deletedServer();

    void tovaxReadsThePortsAsTheyAre();
    void tovaxEmptyOrSameDescription();

    void factoryHandsOverToItsPlayers();

private:
    // The proxy, connected and loaded unless the stand-in failed (callers check).
    std::unique_ptr<Ingest::Server> connectedServer();

    QTemporaryDir m_home;
    std::unique_ptr<TestRpc::Server> m_rpc;
    std::unique_ptr<TestRpc::IngestServerScript> m_script;
    std::unique_ptr<LivePreview::StreamingPort> m_stream;
    // Two sources, so that a test can switch from one to the other or give a job to the one not
    // shown. Both get new ids in init().
    Ingest::Source m_sdi;
    Ingest::Source m_sdi2;
};

void TestPreviews::initTestCase()
{
    QVERIFY(m_home.isValid());
    Settings::setConfFile(m_home.filePath(QStringLiteral("previews.conf")));
    Settings::addDefaultValue(Settings::Key("region-framerate"), QStringLiteral("25/1"));
    ManagedServer::setProbeInterval(50);
    // The same account that init() adds to the script; the proxy logs in with it.
    User::current().setUserName(QStringLiteral("anna"));
    User::current().setPassword(QStringLiteral("secret"));
}

void TestPreviews::init()
{
    // The RPC server must be listening before the script is built on it and its port is written to
    // the settings. No proxy is made here, so a test can still change plug-ins or ports before it
    // connects.
    m_rpc = std::make_unique<TestRpc::Server>();
    QVERIFY2(m_rpc->start(), qPrintable(m_rpc->errorString()));
    m_script = std::make_unique<TestRpc::IngestServerScript>(*m_rpc);
    m_script->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
    m_sdi = Ingest::Source(QUuid::createUuid(), QStringLiteral("sdi"), QStringLiteral("SDI 1"), 1);
    m_sdi2 = Ingest::Source(QUuid::createUuid(), QStringLiteral("sdi"), QStringLiteral("SDI 2"), 2);
    m_script->setSources({m_sdi, m_sdi2});
    m_stream = std::make_unique<LivePreview::StreamingPort>();
    m_script->setStreamingPort(m_stream->port());
    Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), m_rpc->port());
}

// Proxies and previews are locals of the tests and are gone by now. The script goes before the RPC
// server it was built on.
void TestPreviews::cleanup()
{
    m_stream.reset();
    m_script.reset();
    m_rpc.reset();
}

std::unique_ptr<Ingest::Server> TestPreviews::connectedServer()
{
    auto server = std::make_unique<Ingest::Server>(localhost, QUuid());
    // The socket is connected before the login and the caches; the report comes after them, and
    // a preview handed the server meanwhile would connect its input again at the report, while
    // the test counts the calls.
    QSignalSpy reported(server.get(), &ManagedServer::connectionChanged);
    // Switched on after the spy is in place, so the report cannot be missed. Both conditions are
    // needed: the socket counts as connected before the login is through.
    server->setMonitoringEnabled(true);
    if (!QTest::qWaitFor([&] { return server->connected() && reported.contains(QVariantList {true}); }, 20000))
        qWarning("the ingest stand-in never reported the connection");
    return server;
}

void TestPreviews::handshakeBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QUuid>("id");
    QTest::addColumn<QByteArray>("bytes");

    // A fixed id, so the expected bytes can be written out in full.
    const QUuid id(QStringLiteral("{6a1d3c52-52d4-4c1f-9a55-3d4a7e0b1c11}"));
    // The four leading bytes hold the length of the text, highest byte first: 6 characters of
    // "VIDEO:" and 38 of the id with its braces make 44, which is 2c in hexadecimal. With the
    // prefix that gives 48 bytes. The size is passed explicitly because the array would otherwise
    // end at the first zero byte.
    QTest::newRow("video") << "VIDEO" << id
                           << QByteArray("\x00\x00\x00\x2c"
                                         "VIDEO:{6a1d3c52-52d4-4c1f-9a55-3d4a7e0b1c11}",
                                  48);
    // The literal must stay split after the length: the A of AUDIO is a hexadecimal digit and
    // would be read as part of the escape before it.
    QTest::newRow("audio") << "AUDIO" << id
                           << QByteArray("\x00\x00\x00\x2c"
                                         "AUDIO:{6a1d3c52-52d4-4c1f-9a55-3d4a7e0b1c11}",
                                  48);
    // A server that refused the output module leaves the null id, which is still written.
    QTest::newRow("null id") << "VIDEO" << QUuid()
                             << QByteArray("\x00\x00\x00\x2c"
                                           "VIDEO:{00000000-0000-0000-0000-000000000000}",
                                    48);
}

void TestPreviews::handshakeBytes()
{
    QFETCH(QString, name);
    QFETCH(QUuid, id);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Ingest::previewHandshake(name, id), bytes);
}

void TestPreviews::displayOnly_data()
{
    QTest::addColumn<int>("slot");
    // The position of a name is the slot number in the switch of displayOnly(), so the two orders
    // must change together, and the loop's 12 with them.
    const char *names[] = {"toStart", "toEnd", "rewind", "forward", "framesBack", "framesForward", "stop", "play",
        "shuttle", "seek", "jog", "record"};
    for (int i = 0; i < 12; ++i)
        QTest::newRow(names[i]) << i;
}

void TestPreviews::displayOnly()
{
    QFETCH(int, slot);
    // No widget and no server: the transport calls must get by without either.
    Ingest::TovaxPreview display(nullptr, nullptr);
    QTest::ignoreMessage(QtWarningMsg, "Display only");
    // Starts as true, so the check after the switch fails unless record() really returned false.
    bool recorded = true;
    switch (slot) {
    case 0:
        display.toStart();
        break;
    case 1:
        display.toEnd();
        break;
    case 2:
        display.rewind();
        break;
    case 3:
        display.forward();
        break;
    case 4:
        display.framesBack(3);
        break;
    case 5:
        display.framesForward(3);
        break;
    case 6:
        display.stop();
        break;
    case 7:
        display.play();
        break;
    case 8:
        display.shuttle(2.0);
        break;
    case 9:
        display.seek(Media::Timecode());
        break;
    case 10:
        display.jog(4);
        break;
    default:
        recorded = display.record();
        break;
    }
    if (slot == 11)
        QVERIFY(!recorded);
    // These hold after each of the calls, so neither stop() nor shuttle(2.0) moves the speed from
    // 1.
    QVERIFY(!display.canRecord());
    QVERIFY(display.isIngest());
    QCOMPARE(display.speed(), 1.0);
    QVERIFY(!display.haveInput());
}

// The output module is made with the connection id, the input connected to it, and both sockets
// open with their handshakes, without the GUI thread waiting on any of it.
void TestPreviews::opensTheServersStream()
{
    auto server = connectedServer();
    QVERIFY(server->connected());
    // The port comes well after the output module: the picture is opening until the sockets are in.
    m_rpc->handle(object, MethodStreamingPort, TestRpc::Answer::ok(qint32(m_stream->port())).after(300));
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    // Both spies are made before the input is set, because the state and the start of the opening
    // are signalled within that call.
    QSignalSpy stateSpy(&preview, &PreviewInterface::stateChanged);
    QSignalSpy opening(&preview, &Ingest::Display::openingChanged);

    preview.setInputModule(server.get(), m_sdi.moduleID());
    QCOMPARE(states(stateSpy), QList<int> {0});
    QVERIFY(preview.isOpening());
    QVERIFY(!preview.haveInput());

    QTRY_VERIFY(!preview.isOpening());
    // Two changes, one when the opening begins and one when it ends; a third would mean that the
    // stream was opened again.
    QCOMPARE(opening.size(), 2);
    QVERIFY(preview.haveInput());
    QVERIFY(dynamic_cast<SocketInput *>(preview.input()));
    const QList<QUuid> modules = m_script->outputModules();
    QCOMPARE(modules.size(), 1);
    QCOMPARE(preview.outputModule(), modules.first());
    QVERIFY(!preview.connectionId().isNull());
    // The connection id travels twice: in the module's configuration and in the handshake of each
    // socket. That lets the server match sockets to the module, so the two must be equal.
    QCOMPARE(m_script->outputModuleConfig(modules.first()),
        QVariant(QVariantMap {{QStringLiteral("connection-id"), preview.connectionId().toString()}}));
    // The input is connected by a call nobody waits for, so the server may learn of it after the
    // sockets are open.
    QTRY_COMPARE(m_script->connectedInput(modules.first()), m_sdi.moduleID());
    QTRY_COMPARE(sorted(m_stream->handshakes()), handshakesOf(preview.connectionId()));
    QCOMPARE(preview.inputModule(), m_sdi.moduleID());
    QCOMPARE(preview.server(), server.get());
}

// While the stream is on its way the picture says so, over its middle; the text goes when the
// stream is in, and with a preview that ends before it is.
void TestPreviews::openingShowsOnThePicture()
{
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    // A known size makes the geometry checks mean something: at 320 by 180 the centre is at 159,
    // 89, and the label has to cover that point and stay inside the widget. The window must be on
    // screen, since a child of a hidden window is never visible.
    widget.resize(320, 180);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    const QString text = QStringLiteral("Opening the live picture\u2026");
    {
        // The block keeps the first preview alive until the text has gone by itself, and then ends
        // it before the second one uses the same widget.
        Ingest::QormPreview preview(&widget, nullptr);
        preview.setInputModule(server.get(), m_sdi.moduleID());
        QVERIFY(preview.isOpening());
        QCOMPARE(widget.busyText(), text);
        auto *label = widget.findChild<QLabel *>(QStringLiteral("busyText"));
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QVERIFY(widget.rect().contains(label->geometry()));
        QVERIFY(label->geometry().contains(widget.rect().center()));
        QTRY_VERIFY(!preview.isOpening());
        QVERIFY(widget.busyText().isEmpty());
        QVERIFY(!label->isVisible());
    }
    {
        // Leaves its block while the stream is still being opened, so here the text has to be
        // removed by the preview's destruction.
        Ingest::QormPreview preview(&widget, nullptr);
        preview.setInputModule(server.get(), m_sdi.moduleID());
        QCOMPARE(widget.busyText(), text);
    }
    QVERIFY(widget.busyText().isEmpty());
}

// What the server streams after the handshake reaches the display: the picture's time.
void TestPreviews::showsTheStreamsPictures()
{
    using namespace LivePreview;
    // Set before anything connects, so the sockets find the stream ready. The first message
    // carries a picture and no sound, the second sound and no picture, both at 10:00:01:05. A time
    // other than zero cannot be confused with a display that received nothing.
    const Media::Timecode time(10, 0, 1, 5, Media::FrameRate(25, 1, false));
    m_stream->setStreams(message(picturePart(Header::Raw, None, time, 64, 48, halvesPicture(64, 48)), {}),
        message({}, soundPart(Header::Raw, None, time, {}, 0, 0, 0)));
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    preview.setInputModule(server.get(), m_sdi.moduleID());
    QTRY_VERIFY(preview.haveInput());
    QTRY_COMPARE(text(preview.currentTime()), text(time));
    QCOMPARE(preview.frameRate(), Media::FrameRate(25, 1, false));
}

void TestPreviews::anotherModuleKeepsTheOutputModule()
{
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    preview.setInputModule(server.get(), m_sdi.moduleID());
    QTRY_VERIFY(preview.haveInput());
    const QUuid output = preview.outputModule();
    QTRY_COMPARE(m_script->connectedInput(output), m_sdi.moduleID());
    // Noted once the first input is connected, as the reference for the switch: an unchanged count
    // means that the picture goes on over the same sockets.
    const int connections = m_stream->connections();

    preview.setInputModule(server.get(), m_sdi2.moduleID());
    // The same output module now has the other input. One create call in total confirms that no
    // second module was made and dropped in between.
    QTRY_COMPARE(m_script->connectedInput(output), m_sdi2.moduleID());
    QCOMPARE(preview.outputModule(), output);
    QCOMPARE(m_script->outputModules(), QList<QUuid> {output});
    QCOMPARE(m_rpc->callCount(object, MethodCreateOutput), 1);
    QVERIFY(preview.haveInput());
    QCOMPARE(m_stream->connections(), connections);
}

void TestPreviews::nullModuleSendsNothing()
{
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    preview.setInputModule(server.get(), m_sdi.moduleID());
    QTRY_VERIFY(preview.haveInput());
    // The connect call may still be on its way when the input is in. It has to arrive before the
    // counters are cleared, or it would be counted against the null module.
    QTRY_VERIFY(m_rpc->callCount(object, MethodConnect) >= 1);
    const QUuid output = preview.outputModule();
    roundTrip(server.get());

    m_rpc->clearCalls();
    QSignalSpy stateSpy(&preview, &PreviewInterface::stateChanged);
    preview.setInputModule(server.get(), QUuid());
    // The state is told once although nothing else changes: the picture and the output module of
    // the previous input stay.
    QCOMPARE(stateSpy.size(), 1);
    QVERIFY(preview.haveInput());
    QCOMPARE(preview.outputModule(), output);
    // Anything sent before the round trip's reply is in by then.
    roundTrip(server.get());
    QCOMPARE(m_rpc->callCount(object, MethodCreateOutput), 0);
    QCOMPARE(m_rpc->callCount(object, MethodConnect), 0);
    QCOMPARE(m_script->outputModules(), QList<QUuid> {output});
}

void TestPreviews::nullServerDestroysTheOutputModule()
{
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    preview.setInputModule(server.get(), m_sdi.moduleID());
    QTRY_VERIFY(preview.haveInput());
    QTRY_COMPARE(m_script->outputModules().size(), 1);

    QSignalSpy stateSpy(&preview, &PreviewInterface::stateChanged);
    // Unlike a null module, a null server ends the preview: input and ids are gone on return. The
    // destroy call reaches the server afterwards, so the module list is polled, and the call must
    // have been made exactly once.
    preview.setInputModule(nullptr, QUuid());
    QCOMPARE(states(stateSpy), QList<int> {0});
    QVERIFY(!preview.haveInput());
    QVERIFY(preview.outputModule().isNull());
    QVERIFY(preview.connectionId().isNull());
    QTRY_VERIFY(m_script->outputModules().isEmpty());
    QCOMPARE(m_rpc->callCount(object, MethodDestroyOutput), 1);
}

// No "rawsocket" plug-in: the refusal is logged, no id is kept and no socket is opened.
void TestPreviews::refusedOutputModule()
{
    // Set before the proxy connects, so the proxy never sees a list that contains the missing
    // plug-in.
    m_script->setPlugins({QStringLiteral("sdi")}, {QStringLiteral("file")});
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression("^\\[createOutputModule\\] - caught exception: .*ModuleException"));
    preview.setInputModule(server.get(), m_sdi.moduleID());
    // A refusal must end the opening too, or the busy text would stay on the picture. Without an
    // output module there is nothing to connect, hence the zero calls and sockets below.
    QTRY_VERIFY(!preview.isOpening());
    QVERIFY(preview.outputModule().isNull());
    QVERIFY(preview.connectionId().isNull());
    QVERIFY(!preview.haveInput());
    QCOMPARE(m_stream->connections(), 0);
    QCOMPARE(m_rpc->callCount(object, MethodConnect), 0);
}

// A port that refuses is logged for both sockets; a silent one shows nothing. The input is
// installed either way.
void TestPreviews::streamingPorts_data()
{
    QTest::addColumn<bool>("refusing");
    QTest::newRow("refusing") << true;
    QTest::newRow("silent") << false;
}

void TestPreviews::streamingPorts()
{
    QFETCH(bool, refusing);
    LivePreview::SilentPort silent;
    // The silent port exists in both rows but is used in one. The refusing row takes a port where
    // nobody listens.
    const quint16 port = refusing ? LivePreview::closedPort() : silent.port();
    m_script->setStreamingPort(port);
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    if (refusing) {
        const QString warning = QStringLiteral("IngestDisplay: failed to connect to socket: 127.0.0.1 %1").arg(port);
        // Registered twice because each registration takes up one message, and the picture and the
        // sound socket each log their own.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    preview.setInputModule(server.get(), m_sdi.moduleID());
    QTRY_VERIFY(preview.haveInput());
    QVERIFY(!preview.isOpening());
    // An invalid time shows that no picture has arrived, although an input is installed.
    QVERIFY(!preview.currentTime().isValid());
}

void TestPreviews::followsTheRecordingState()
{
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    preview.setInputModule(server.get(), m_sdi.moduleID());
    // Made after the input is set, so the state told by that call is not in the list and the first
    // entry comes from the job.
    QSignalSpy stateSpy(&preview, &PreviewInterface::stateChanged);

    // The job names the shown source among its source ids, which is what links it to this preview.
    // The second job below is a copy that differs in its own id and its source.
    Ingest::JobDescription job;
    job.jobID = QUuid::createUuid();
    job.sourceIDs = {m_sdi.moduleID()};
    job.channel = 1;
    job.user = QStringLiteral("anna");
    job.jobType = Ingest::JobTypeUser;
    job.state = JobStateInProgress;
    m_script->addCaptureJob(job);
    QTRY_COMPARE(states(stateSpy), QList<int> {5});
    QCOMPARE(preview.state(), PreviewInterface::Recording);

    // Another source's job: the server signals, the state stays.
    Ingest::JobDescription other = job;
    other.jobID = QUuid::createUuid();
    other.sourceIDs = {m_sdi2.moduleID()};
    QSignalSpy jobs(server.get(), &Ingest::Server::recordingJobsChanged);
    m_script->addCaptureJob(other);
    // The server's signal shows that the second job has arrived; only then does an unchanged list
    // of states prove that it was ignored.
    QTRY_VERIFY(jobs.size() >= 1);
    QCOMPARE(states(stateSpy), QList<int> {5});

    m_script->removeCaptureJob(job.jobID);
    QTRY_COMPARE(states(stateSpy), (QList<int> {5, 0}));
}

void TestPreviews::lostConnectionForgetsTheModule()
{
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    preview.setInputModule(server.get(), m_sdi.moduleID());
    QTRY_VERIFY(preview.haveInput());
    QSignalSpy stateSpy(&preview, &PreviewInterface::stateChanged);

    QSignalSpy changes(server.get(), &ManagedServer::connectionChanged);
    m_rpc->closeConnections();
    // The wait returns on the report of the loss, and the checks that follow run no event loop, so
    // they see the preview before it can connect again.
    QTRY_VERIFY(changes.contains(QVariantList {false}));
    QVERIFY(!preview.haveInput());
    QVERIFY(preview.outputModule().isNull());
    QVERIFY(preview.connectionId().isNull());
    // The input module is kept while the output ids are dropped: it is what the preview needs to
    // build a new output module once the server is back.
    QCOMPARE(preview.inputModule(), m_sdi.moduleID());
    QVERIFY(stateSpy.isEmpty());

    // Back: a new module and new sockets.
    QTRY_VERIFY_WITH_TIMEOUT(changes.contains(QVariantList {true}), 20000);
    QTRY_VERIFY(preview.haveInput());
    QVERIFY(!preview.outputModule().isNull());
    QTRY_VERIFY(m_stream->handshakes().contains(QStringLiteral("VIDEO:") + preview.connectionId().toString()));
}

// The registry deleted the proxy: the module is only forgotten.
void TestPreviews::deletedServer()
{
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    Ingest::QormPreview preview(&widget, nullptr);
    preview.setInputModule(server.get(), m_sdi.moduleID());
    QTRY_VERIFY(preview.haveInput());
    // Destroys the proxy under a living preview, whose server() must then be null and not a
    // dangling pointer.
    server.reset();
    QVERIFY(!preview.server());
    QCOMPARE(preview.state(), PreviewInterface::Invalid);
    QTest::ignoreMessage(QtWarningMsg, "not connected to server");
    // With the proxy gone there is nobody to send the destroy call to, so clearing warns and drops
    // the ids and the input locally.
    preview.setInputModule(nullptr, QUuid());
    QVERIFY(preview.outputModule().isNull());
    QVERIFY(!preview.haveInput());
}

// No output module and no handshake: the picture port gets the stream's bytes as they come.
void TestPreviews::tovaxReadsThePortsAsTheyAre()
{
    using namespace LivePreview;
    QTcpServer video;
    QTcpServer audio;
    // Listening comes first because it picks the free port that serverPort() reports for the
    // description.
    QVERIFY(video.listen(QHostAddress::LocalHost));
    QVERIFY(audio.listen(QHostAddress::LocalHost));
    MediaPlayerWidget widget;
    Ingest::TovaxPreview preview(&widget, nullptr);
    QSignalSpy stateSpy(&preview, &PreviewInterface::stateChanged);
    preview.setPreviewDescription(PreviewDescription(localhost, video.serverPort(), audio.serverPort()));
    QCOMPARE(states(stateSpy), QList<int> {5});
    QVERIFY(preview.isOpening());
    QTRY_VERIFY(video.hasPendingConnections() && audio.hasPendingConnections());
    // The pending sockets belong to their servers and are deleted with them, so the test must not
    // delete them.
    QTcpSocket *peer = video.nextPendingConnection();
    QTcpSocket *soundPeer = audio.nextPendingConnection();
    QTRY_VERIFY(preview.haveInput());
    // A Tovax server reads no handshake.
    QCOMPARE(peer->bytesAvailable() + soundPeer->bytesAvailable(), 0);
    const Media::Timecode time(1, 2, 3, 4, Media::FrameRate(25, 1, false));
    peer->write(message(picturePart(Header::Raw, None, time, 64, 48, halvesPicture(64, 48)), {}));
    soundPeer->write(message({}, soundPart(Header::Raw, None, time, {}, 0, 0, 0)));
    QTRY_COMPARE(text(preview.currentTime()), text(time));
    // A Tovax preview counts as recording as soon as it has a description; no job is involved.
    QVERIFY(preview.isRecording());
}

void TestPreviews::tovaxEmptyOrSameDescription()
{
    LivePreview::SilentPort video;
    LivePreview::SilentPort audio;
    MediaPlayerWidget widget;
    Ingest::TovaxPreview preview(&widget, nullptr);
    QSignalSpy stateSpy(&preview, &PreviewInterface::stateChanged);
    const PreviewDescription shown(localhost, video.port(), audio.port());
    preview.setPreviewDescription(shown);
    QTRY_VERIFY(preview.haveInput());
    // The description already shown is ignored: no second state is told and the open input stays.
    preview.setPreviewDescription(shown);
    QCOMPARE(stateSpy.size(), 1);
    QVERIFY(preview.haveInput());

    // No sound port: the picture goes, nothing opens, the state is still told.
    preview.setPreviewDescription(PreviewDescription(localhost, video.port(), 0));
    // The second 5 comes from the description without a sound port. Both ports are needed, so a 0
    // for one of them closes the picture without opening anything.
    QCOMPARE(states(stateSpy), (QList<int> {5, 5}));
    QVERIFY(!preview.haveInput());
    QVERIFY(!preview.isOpening());
}

// The preview controller knows the live players only as controls: the factory hands each the
// calls meant for it and leaves players of other kinds alone.
void TestPreviews::factoryHandsOverToItsPlayers()
{
    auto server = connectedServer();
    QVERIFY(server->connected());
    MediaPlayerWidget widget;
    Ingest::LivePreviewPlayers *players = Ingest::LivePreviewPlayers::instance();
    // The factory returns plain pointers and the test takes ownership. The widget and the proxy
    // are declared earlier and so outlive the three players.
    std::unique_ptr<ControlInterface> qorm(players->makeQormPreview(&widget, nullptr));
    std::unique_ptr<ControlInterface> tovax(players->makeTovaxPreview(&widget, nullptr));
    std::unique_ptr<ControlInterface> control(players->makeIngestControl(&widget, nullptr));
    QVERIFY(qobject_cast<Ingest::QormPreview *>(qorm.get()));
    QVERIFY(qobject_cast<Ingest::TovaxPreview *>(tovax.get()));

    players->setInputModule(qorm.get(), server.get(), m_sdi.moduleID());
    QCOMPARE(static_cast<Ingest::QormPreview *>(qorm.get())->inputModule(), m_sdi.moduleID());
    // A Tovax player has no use for an input module, so the call must do nothing, and the other
    // player must keep its first source.
    players->setInputModule(tovax.get(), server.get(), m_sdi2.moduleID());
    QCOMPARE(static_cast<Ingest::QormPreview *>(qorm.get())->inputModule(), m_sdi.moduleID());

    const PreviewDescription description(localhost, 1, 2);
    // The reverse case: a description handed to the QormPreview must not turn up in the Tovax
    // player.
    players->setPreviewDescription(qorm.get(), description);
    QVERIFY(static_cast<Ingest::TovaxPreview *>(tovax.get())->previewDescription() != description);
    // One module on the server, made for the QormPreview; the other two players have caused none.
    QTRY_VERIFY(m_script->outputModules().size() == 1);
}

// Runs the slots with an application object, which the widgets need. The moc output is included
// below because the class is declared in this source file.
QTEST_MAIN(TestPreviews)
#include "tst_previews.moc"
