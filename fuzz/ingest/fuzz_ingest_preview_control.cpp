// A capture channel's player (ingest/previews/Control.cpp) with its live-preview sockets
// (ingest/previews/PreviewSockets.cpp), against the tests' scripted ingest server and deck
// control on 127.0.0.1 and a streaming port stand-in: each input replaces the answer to one
// remote call of the opening or of the deck (linking, the output module and its connection, the
// deck's speed and time, a transport command) with fuzzed bytes, or has the deck send a fuzzed
// signal packet, and picks where the preview sockets meet: a streaming port that reads the
// handshakes, one that never reads, or a closed port. The player is made, opened, driven and
// deleted per input. The first byte picks the call, the second the streaming port; the rest is
// the reply or the packet. The opening always ends, and whatever came, the player's speed is a
// number and the deck is only driven once linked.
#include "IngestControlScript.h"
#include "IngestServerScript.h"
#include "SessionFuzzing.h"
#include "TestRpcServer.h"
#include "playback/LivePreviewStandIn.h"

#include "ingest/capture/CaptureConfiguration.h"
#include "ingest/capture/CaptureConfigurationPrivate.h"
#include "ingest/previews/Control.h"
#include "ingest/servers/Server.h"
#include "model/users/User.h"
#include "playback/players/MediaPlayerWidget.h"
#include "services/iingest/IngestServer.h"
#include "util/settings/Settings.h"

#include <QApplication>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

const QHostAddress localhost(QStringLiteral("127.0.0.1"));

class Capture : public Ingest::CaptureConfiguration
{
public:
    explicit Capture(int channel)
        : Ingest::CaptureConfiguration(channel, channel + 100)
    {
    }
    ~Capture() override { shutdown(); }
    Ingest::CaptureConfigurationPrivate *p() const { return static_cast<Ingest::CaptureConfigurationPrivate *>(d()); }
};

TestRpc::Server *server = nullptr;
std::unique_ptr<TestRpc::IngestServerScript> ingest;
std::unique_ptr<TestRpc::IngestControlScript> decks;
LivePreview::StreamingPort *streaming = nullptr;
LivePreview::SilentPort *silent = nullptr;
Ingest::Server *proxy = nullptr;
Capture *channel = nullptr;
MediaPlayerWidget *widget = nullptr;
Ingest::Source vtr;

using SessionFuzzing::waitFor;

// The scripts' answers again, over whatever replaced one of them.
void restoreScripts()
{
    decks.reset();
    ingest.reset();
    ingest = std::make_unique<TestRpc::IngestServerScript>(*server);
    decks = std::make_unique<TestRpc::IngestControlScript>(*server);
    ingest->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
    ingest->setSources({vtr});
    decks->addModule(vtr.moduleID(), Ingest::DeviceTypeVTR, Media::FrameFormat::fromId(Media::FrameFormat::Id1080p25));
    ingest->setStreamingPort(streaming->port());
}

// Answers queued behind the calls made so far come in before a round trip does.
void settle()
{
    bool answered = false;
    proxy->server()->versionAsync([&answered](const QRPC::Reply<Version> &) { answered = true; });
    waitFor([&answered] { return answered; });
    QCoreApplication::processEvents();
}

struct Question
{
    const QString *object; // whose call is answered with the input; null for a signal packet
    qint32 method;
    std::function<void(Ingest::Control &)> drive;
};

const QString serverObject = TestRpc::IngestServerScript::objectName();
const QString controlObject = TestRpc::IngestControlScript::objectName();

const Question questions[] = {
    {&controlObject, 1, [](Ingest::Control &) {}}, // linkToModule
    {&controlObject, 20, [](Ingest::Control &) {}}, // speed after the link
    {&serverObject, 16, [](Ingest::Control &) {}}, // createOutputModule
    {&serverObject, 18, [](Ingest::Control &) {}}, // connectInputToOutput
    {&serverObject, 17, [](Ingest::Control &) {}}, // destroyOutputModule, when the player goes
    {&serverObject, 19, [](Ingest::Control &) {}}, // disconnectOutput, when the player goes
    {&controlObject, 8, [](Ingest::Control &c) { c.currentServerSourceTime(); }},
    {&controlObject, 9, [](Ingest::Control &c) { c.play(); }},
    {&controlObject, 10, [](Ingest::Control &c) { c.stop(); }},
    {&controlObject, 16,
        [](Ingest::Control &c) {
            c.seek(Media::Timecode::fromFrameCount(250, {25, 1, false}));
        }},
    {&controlObject, 17, [](Ingest::Control &c) { c.shuttle(2.5); }},
    {&controlObject, 19, [](Ingest::Control &c) { c.framesForward(3); }},
    {nullptr, 0, [](Ingest::Control &c) { c.play(); }},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QApplication(*argc, *argv);
    SessionFuzzing::useTemporaryHome("fuzz_ingest_preview_control");
    Settings::addDefaultValue(Settings::Key("region-framerate"), QStringLiteral("25/1"));
    ManagedServer::setProbeInterval(1);
    User::current().setUserName(QStringLiteral("anna"));
    User::current().setPassword(QStringLiteral("secret"));
    server = SessionFuzzing::startRpcStandIn("fuzz_ingest_preview_control");
    streaming = new LivePreview::StreamingPort;
    silent = new LivePreview::SilentPort;
    vtr = Ingest::Source(QUuid(QStringLiteral("{0c0c0c0c-0000-4000-8000-000000000001}")), QStringLiteral("sdi"),
        QStringLiteral("VTR 1"), 1);
    vtr.setServerID(TestRpc::IngestServerScript::serverId);
    vtr.setHasDeviceControl(Ingest::DeviceTypeVTR, true);
    vtr.setFrameFormat(Media::FrameFormat::fromId(Media::FrameFormat::Id1080p25));
    restoreScripts();
    Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), server->port());
    proxy = new Ingest::Server(localhost, TestRpc::IngestServerScript::serverId);
    proxy->setMonitoringEnabled(true);
    SessionFuzzing::waitForFirstConnection([] { return proxy->connected(); }, "fuzz_ingest_preview_control");
    channel = new Capture(1);
    channel->p()->setServer(proxy);
    emit proxy->connectionChanged(true);
    waitFor([] { return channel->p()->restoreTimer.isActive(); });
    channel->p()->restoreTimer.stop();
    channel->setInputSources({vtr});
    channel->setCurrentInputSource(vtr);
    widget = new MediaPlayerWidget;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const Question &question = questions[data[0] % (sizeof questions / sizeof questions[0])];
    const QByteArray bytes = fuzzBytes(data, size, 2);
    switch (data[1] % 3) {
    case 0:
        ingest->setStreamingPort(streaming->port());
        break;
    case 1:
        ingest->setStreamingPort(silent->port());
        break;
    default:
        ingest->setStreamingPort(LivePreview::closedPort());
        break;
    }
    if (question.object)
        server->handle(*question.object, question.method, TestRpc::Answer::payload(bytes));
    {
        Ingest::Control control(widget, nullptr);
        control.setConfiguration(channel);
        // The opening ends whatever its answers were.
        waitFor([&control] { return !control.isOpening(); });
        check(!control.isOpening());
        settle();
        if (!question.object)
            server->sendSignal(controlObject, bytes);
        question.drive(control);
        settle();
        check(std::isfinite(control.speed()));
        // A transport command goes out only over a deck control that was linked.
        if (!control.isLinked() && server->callCount(controlObject, 1) == 0)
            check(decks->commands(vtr.moduleID()).isEmpty());
        control.setConfiguration(nullptr);
        settle();
    }
    // The deleted player's last calls are answered before the next input's scripts.
    settle();
    restoreScripts();
    server->clearCalls();
    if (!proxy->connected())
        waitFor([] { return proxy->connected(); });
    return 0;
}
