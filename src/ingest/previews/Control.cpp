#include "ingest/previews/Control.h"

#include "LibraryLogging.h"
#include "ingest/capture/CaptureConfiguration.h"
#include "ingest/previews/PreviewSockets.h"
#include "ingest/previews/ReplyFailed.h"
#include "ingest/servers/Server.h"
#include "playback/inputs/SocketInput.h"
#include "services/iingest/IngestControl.h"
#include "services/iingest/IngestServer.h"
#include "services/rpc/ConnectionSettings.h"
#include "services/rpc/Exception.h"

#include <QPointer>
#include <QVariantMap>

#include <cmath>

namespace Ingest {

class Control::ControlImpl : public QObject
{
public:
    explicit ControlImpl(Control *control)
        : QObject(control)
        , control(control)
        , input(new iingest::IngestControl)
    {
        connect(input.get(), &iingest::IngestControl::speedChanged, this,
            [this](double speed) { onInputSpeedChanged(speed); });
    }
    ~ControlImpl() override
    {
        unlink();
        destroyOutputModule();
    }

    Server *server() const { return configuration ? configuration->server() : nullptr; }
    bool serverUp() const
    {
        Server *s = server();
        return s && s->connected() && s->server();
    }

    // Connects the deck control to the server and links it to the current source; every
    // answer comes back through the event loop, and one for an older link is dropped.
    void link()
    {
        Server *s = server();
        if (!s) {
            qCWarning(lcLibrary) << " - no connection to server";
            return;
        }
        const quint64 asked = ++linkAsked;
        const QUuid module = configuration->inputModule();
        input->setTimeout(QRPC::timeout());
        QPointer<ControlImpl> self(this);
        auto linkModule = [self, asked, module] {
            if (!self || asked != self->linkAsked)
                return;
            self->input->linkToModuleAsync(module, [self, asked](const QRPC::Reply<void> &reply) {
                if (!self || asked != self->linkAsked)
                    return;
                if (replyFailed(lcLibrary(), reply, "[linkToModule] - caught exception:")) {
                    self->input->disconnectFromServer();
                    return;
                }
                self->linked = true;
                self->input->speedAsync([self, asked](const QRPC::Reply<double> &speed) {
                    if (!self || asked != self->linkAsked
                        || replyFailed(lcLibrary(), speed, "[speed] - caught exception:"))
                        return;
                    self->onInputSpeedChanged(speed.get());
                });
            });
        };
        if (input->socketState() == QAbstractSocket::ConnectedState) {
            qCWarning(lcLibrary) << "ALREADY CONNECTED";
            linkModule();
            return;
        }
        input->connectAsync(s->host().toString(), s->port(), [self, asked, linkModule](const QRPC::Reply<void> &reply) {
            if (!self || asked != self->linkAsked)
                return;
            try {
                reply.get();
            } catch (const QRPC::AlreadyConnectedException &e) {
                qCWarning(lcLibrary) << "ALREADY CONNECTED";
                qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
                self->input->disconnectFromServer();
                return;
            }
            linkModule();
        });
    }

    void unlink()
    {
        ++linkAsked;
        if (linked && input->socketState() == QAbstractSocket::ConnectedState)
            input->unlinkFromModuleAsync([](const QRPC::Reply<void> &reply) {
                replyFailed(lcLibrary(), reply, "[unlinkFromModule] - caught exception:");
            });
        linked = false;
        // The unlink goes out first: requests already sent are written before the close.
        input->disconnectFromServer();
    }

    void createOutputModule()
    {
        if (creating)
            return;
        if (!server()) {
            qCWarning(lcLibrary) << "- no connection to server";
            return;
        }
        connectionId = QUuid::createUuid();
        if (!serverUp()) {
            qCWarning(lcLibrary) << "failed to create raw socket output module";
            connectionId = QUuid();
            return;
        }
        QVariantMap config;
        config.insert(QStringLiteral("connection-id"), connectionId.toString());
        creating = true;
        updateOpening();
        const quint64 asked = epoch;
        QPointer<Server> on(server());
        QPointer<ControlImpl> self(this);
        on->server()->createOutputModuleAsync(
            QStringLiteral("rawsocket"), QString(), config, [self, asked, on](const QRPC::Reply<QUuid> &reply) {
                if (!self)
                    return;
                self->creating = false;
                if (asked != self->epoch) {
                    if (reply.ok() && !reply.get().isNull() && on && on->server())
                        destroyRemote(on, reply.get());
                    self->updateOpening();
                    return;
                }
                if (replyFailed(lcLibrary(), reply, "[createOutputModule] - caught exception:")) {
                    self->updateOpening();
                    return;
                }
                self->outputModule = reply.get();
                if (self->outputModule.isNull()) {
                    qCWarning(lcLibrary) << "failed to create raw socket output module";
                    self->connectionId = QUuid();
                }
                self->control->createStores();
                self->connectInputToOutput();
                self->updateOpening();
            });
    }

    static void destroyRemote(Server *server, const QUuid &output)
    {
        iingest::IngestServer *stub = server->server();
        stub->disconnectOutputAsync(output, [](const QRPC::Reply<void> &reply) {
            replyFailed(lcLibrary(), reply, "[destroyOutputModule] - caught exception:");
        });
        stub->destroyOutputModuleAsync(output, [](const QRPC::Reply<void> &reply) {
            replyFailed(lcLibrary(), reply, "[destroyOutputModule] - caught exception:");
        });
    }

    void destroyOutputModule()
    {
        ++epoch;
        if (outputModule.isNull())
            return;
        if (serverUp())
            destroyRemote(server(), outputModule);
        else
            qCWarning(lcLibrary) << "not connected to server";
        outputModule = QUuid();
        connectionId = QUuid();
    }

    void connectInputToOutput()
    {
        if (!server()) {
            qCWarning(lcLibrary) << "- no connection to server";
            return;
        }
        if (!serverUp() || outputModule.isNull())
            return;
        server()->server()->connectInputToOutputAsync(
            configuration->inputModule(), outputModule, [](const QRPC::Reply<void> &reply) {
                replyFailed(lcLibrary(), reply, "[connectInputToOutput] - caught exception:");
            });
    }

    // The output module, the stores and the connection, as far as they are missing.
    void showSource()
    {
        if (outputModule.isNull())
            createOutputModule();
        else
            connectInputToOutput();
    }

    void dropPending()
    {
        ++epoch;
        ++storesAsked;
        delete sockets;
        sockets = nullptr;
        updateOpening();
    }

    void updateOpening()
    {
        const bool now = creating || sockets || portAsked;
        if (now == opening)
            return;
        opening = now;
        showBusy();
        emit control->openingChanged(now);
    }

    // The start of a recording speaks over the opening of the picture.
    void showBusy()
    {
        MediaPlayerWidget *shown = control->widget();
        if (!shown)
            return;
        if (configuration && configuration->isStarting())
            shown->setBusyText(Control::tr("Starting the recording\u2026"));
        else if (configuration && configuration->isRestoring())
            shown->setBusyText(Control::tr("Finding the recording on the server\u2026"));
        else if (opening)
            shown->setBusyText(Control::tr("Opening the live picture\u2026"));
        else
            shown->setBusyText(QString());
    }

    void onInputSpeedChanged(double newSpeed)
    {
        // A speed that is no number would count as playing and reach the shuttle controls.
        if (!std::isfinite(newSpeed)) {
            qCWarning(lcLibrary) << "the deck's speed is no number; ignored:" << newSpeed;
            return;
        }
        if (newSpeed == speed)
            return;
        speed = newSpeed;
        emit control->stateChanged(control->state());
    }

    void onRecordingJobsChanged()
    {
        if (!configuration || !server())
            return;
        emit control->controlChanged(control->isReadOnly());
        emit control->canRecordChanged(control->canRecord());
        emit control->stateChanged(control->state());
    }

    void followServer(Server *s)
    {
        if (s)
            connect(
                s, &Server::recordingJobsChanged, this, [this] { onRecordingJobsChanged(); }, Qt::UniqueConnection);
    }

    void onConfigurationChanged(Channel::Configuration::Field field)
    {
        if (!configuration || !configuration->isActive())
            return;
        switch (field) {
        case Channel::Configuration::SERVER_CONNECTION:
            if (followed)
                disconnect(followed, &Server::recordingJobsChanged, this, nullptr);
            followed = server();
            if (serverUp()) {
                followServer(server());
                if (configuration->inputModule().isNull()) {
                    qCWarning(lcLibrary)
                        << "Control::onConfigurationChanged[SERVER_CONNECTION]: cant connect to server, "
                           "due to to null input module";
                } else {
                    // The deck control's link went with the old connection: linked again.
                    unlink();
                    link();
                    showSource();
                }
            } else {
                unlink();
                dropPending();
                control->reset();
                speed = 0;
                outputModule = QUuid();
                connectionId = QUuid();
            }
            emit control->stateChanged(control->state());
            break;
        case Channel::Configuration::INGEST_SOURCE:
        case Channel::Configuration::ACTIVE:
            if (configuration->inputModule().isNull()) {
                unlink();
                dropPending();
                destroyOutputModule();
                control->reset();
            } else {
                unlink();
                link();
                showSource();
            }
            emit control->stateChanged(control->state());
            break;
        case Channel::Configuration::CONTROL_STATE:
            emit control->stateChanged(control->state());
            break;
        case Channel::Configuration::CAN_RECORD:
            emit control->canRecordChanged(control->canRecord());
            break;
        default:
            break;
        }
    }

    // A transport command to the deck; only its failure is heard of.
    template<typename Send>
    void transport(const char *label, Send send)
    {
        send([label](const QRPC::Reply<void> &reply) { replyFailed(lcLibrary(), reply, label); });
    }

    Control *control;
    std::unique_ptr<iingest::IngestControl> input;
    QPointer<CaptureConfiguration> configuration;
    QPointer<Server> followed;
    QUuid outputModule;
    QUuid connectionId;
    double speed = 0;
    bool linked = false;
    bool creating = false;
    bool portAsked = false;
    bool opening = false;
    quint64 epoch = 0;
    quint64 storesAsked = 0;
    quint64 linkAsked = 0;
    PreviewSockets *sockets = nullptr;
    Media::Timecode serverTime;
};

Control::Control(MediaPlayerWidget *widget, QObject *parent)
    : ControlInterface(widget, parent)
    , d(new ControlImpl(this))
{
}

Control::~Control()
{
    qCDebug(lcLibrary) << "Control::DTOR";
    if (MediaPlayerWidget *shown = widget())
        shown->setBusyText(QString());
    delete d;
}

CaptureConfiguration *Control::configuration() const
{
    return d->configuration;
}

QUuid Control::outputModule() const
{
    return d->outputModule;
}

QUuid Control::connectionId() const
{
    return d->connectionId;
}

bool Control::isOpening() const
{
    return d->opening;
}

bool Control::isStarting() const
{
    return d->configuration && d->configuration->isStarting();
}

bool Control::isLinked() const
{
    return d->linked;
}

Media::Timecode Control::currentServerSourceTime() const
{
    if (d->input->socketState() != QAbstractSocket::ConnectedState)
        return Media::Timecode();
    // The answer is kept for the next asker; the GUI thread does not wait for it.
    QPointer<ControlImpl> self(d);
    d->input->getFrameTimeAsync([self](const QRPC::Reply<Media::Timecode> &reply) {
        if (self && !replyFailed(lcLibrary(), reply, "[currentServerSourceTime] - caught exception:"))
            self->serverTime = reply.get();
    });
    return d->serverTime;
}

void Control::setConfiguration(CaptureConfiguration *configuration)
{
    if (configuration == d->configuration)
        return;
    if (d->configuration) {
        disconnect(d->configuration, nullptr, d, nullptr);
        if (d->followed)
            disconnect(d->followed, &Server::recordingJobsChanged, d, nullptr);
    }
    reset();
    d->unlink();
    d->dropPending();
    d->destroyOutputModule();
    d->speed = 0;
    if (!configuration) {
        qCWarning(lcLibrary) << "Control::setConfiguration: clearing due to null config";
        d->configuration = nullptr;
        d->followed = nullptr;
        return;
    }
    d->configuration = configuration;
    if (configuration->inputModule().isNull()) {
        qCWarning(lcLibrary) << "Control::setConfiguration: cant link input control due to null input module";
    } else {
        d->link();
        d->showSource();
    }
    connect(configuration, &Channel::Configuration::configurationChanged, d,
        [this](Channel::Configuration::Field field) { d->onConfigurationChanged(field); });
    connect(configuration, &CaptureConfiguration::startingChanged, d, [this](bool starting) {
        d->showBusy();
        emit startingChanged(starting);
        emit canRecordChanged(canRecord());
        emit stateChanged(state());
    });
    // While the server's recording on the channel is looked for, a start is not offered.
    connect(configuration, &CaptureConfiguration::restoringChanged, d, [this] {
        d->showBusy();
        emit canRecordChanged(canRecord());
        emit stateChanged(state());
    });
    d->followed = d->server();
    if (d->followed) {
        d->followServer(d->followed);
        d->onRecordingJobsChanged();
    }
    if (MediaPlayerWidget *shown = widget())
        shown->startLoop();
    emit stateChanged(state());
}

void Control::createStores()
{
    if (haveInput())
        return;
    if (!d->configuration)
        qCWarning(lcLibrary) << "...configuration is null";
    if (!d->serverUp()) {
        qCWarning(lcLibrary) << "...server is null";
        return;
    }
    const QHostAddress host = d->server()->host();
    const QUuid connectionId = d->connectionId;
    const quint64 asked = ++d->storesAsked;
    QPointer<ControlImpl> self(d);
    d->portAsked = true;
    d->updateOpening();
    d->server()->server()->streamingPortAsync([self, host, connectionId, asked](const QRPC::Reply<qint32> &reply) {
        if (!self)
            return;
        self->portAsked = false;
        if (asked != self->storesAsked) {
            self->updateOpening();
            return;
        }
        const quint16 port
            = replyFailed(lcLibrary(), reply, "[streamingPort] - caught exception:") ? 0 : quint16(reply.get());
        delete self->sockets;
        auto *sockets = new PreviewSockets(QStringLiteral("IngestControl"), host, port, port, true, connectionId, self);
        self->sockets = sockets;
        connect(sockets, &PreviewSockets::opened, self, [self, sockets](QTcpSocket *video, QTcpSocket *audio) {
            self->sockets = nullptr;
            sockets->deleteLater();
            Control *control = self->control;
            control->setInputWithoutDelayFilter(new SocketInput(video, audio));
            control->setInFrame(0);
            control->setOutFrame(0);
            control->setDuration(0);
            if (MediaPlayerWidget *shown = control->widget())
                shown->startLoop();
            self->updateOpening();
        });
        sockets->open();
        self->updateOpening();
    });
}

PreviewInterface::State Control::state() const
{
    CaptureConfiguration *c = d->configuration;
    if (!c)
        return Invalid;
    Server *s = d->server();
    if (c->isRecording() || (s && s->isCaptureJobRecordingOnChannel(c->channelID())))
        return Recording;
    if (!c->haveValidSource())
        return Invalid;
    const Source source = c->currentInputSource();
    if (source.isValid() && !source.hasDeviceControl(DeviceTypeVTR))
        return Playing;
    if (source.isValid() && d->speed == 0.0)
        return Stopped;
    if (d->speed > 1.0)
        return FastForwarding;
    if (d->speed < 0.0)
        return Rewinding;
    return Playing;
}

double Control::speed() const
{
    CaptureConfiguration *c = d->configuration;
    if (!c || !c->haveValidSource())
        return 0.0;
    return c->currentInputSource().hasDeviceControl(DeviceTypeVTR) ? d->speed : 1.0;
}

bool Control::haveTransportControl() const
{
    CaptureConfiguration *c = d->configuration;
    if (!c)
        return false;
    const Source source = c->currentInputSource();
    return source.isValid() && source.hasDeviceControl(DeviceTypeVTR);
}

bool Control::isReadOnly() const
{
    CaptureConfiguration *c = d->configuration;
    Server *s = d->server();
    if (!c || !s)
        return false;
    const QUuid module = c->currentInputSource().moduleID();
    if (module.isNull())
        return false;
    return !s->jobUsingSource(module, JobTypeScheduled, JobUserAny).isNull()
        || !s->jobUsingSource(module, JobTypeAny, JobUserOthers).isNull();
}

bool Control::canRecord() const
{
    CaptureConfiguration *c = d->configuration;
    Server *s = d->server();
    if (!c || !s || c->isStarting() || c->isRestoring())
        return false;
    if (s->isAnyJobRecordingOnChannel(c->channelID()))
        return false;
    const QList<Source> sources = c->inputSources();
    for (int i = 1; i < sources.size(); ++i) {
        if (sources.at(i).frameFormat().frameRate() != sources.first().frameFormat().frameRate()
            || sources.at(i).timecodeSource() != sources.first().timecodeSource())
            return false;
    }
    return c->canRecord(0) || c->canRecord(1);
}

bool Control::inSync() const
{
    if (const auto *socketInput = dynamic_cast<const SocketInput *>(input()))
        return socketInput->inSync();
    return true;
}

int Control::loopDelay() const
{
    if (const auto *socketInput = dynamic_cast<const SocketInput *>(input()))
        return socketInput->loopDelay();
    return 0;
}

Media::FrameRate Control::frameRate() const
{
    if (const auto *socketInput = dynamic_cast<const SocketInput *>(input()))
        return socketInput->get_framerate();
    return Media::FrameRate();
}

void Control::toStart()
{
    d->transport("[start] - caught exception:", [this](auto done) { d->input->startAsync(done); });
}

void Control::toEnd()
{
    d->transport("[end] - caught exception:", [this](auto done) { d->input->endAsync(done); });
}

void Control::rewind()
{
    d->transport("[rewind] - caught exception:", [this](auto done) { d->input->rewAsync(done); });
}

void Control::forward()
{
    d->transport("[forward] - caught exception:", [this](auto done) { d->input->ffwdAsync(done); });
}

void Control::framesBack(int n)
{
    d->transport("[framesBack] - caught exception:", [this, n](auto done) { d->input->stepAsync(-n, done); });
}

void Control::framesForward(int n)
{
    d->transport("[framesForward] - caught exception:", [this, n](auto done) { d->input->stepAsync(n, done); });
}

void Control::stop()
{
    if (d->configuration && d->configuration->isRecording()) {
        d->configuration->stopRecordingAsync();
        return;
    }
    d->transport("[stop] - caught exception:", [this](auto done) { d->input->stopAsync(done); });
}

void Control::play()
{
    d->transport("[play] - caught exception:", [this](auto done) { d->input->playAsync(done); });
}

void Control::shuttle(double speed)
{
    d->transport("[shuttle] - caught exception:", [this, speed](auto done) { d->input->shuttleAsync(speed, done); });
}

void Control::jog(int framerate)
{
    d->transport("[jog] - caught exception:", [this, framerate](auto done) { d->input->jogAsync(framerate, done); });
}

void Control::seek(const Media::Timecode &time)
{
    d->transport("[seek] - caught exception:", [this, time](auto done) { d->input->seekAsync(time, done); });
}

bool Control::startRecord()
{
    CaptureConfiguration *c = d->configuration;
    if (!c)
        return false;
    if (c->isRecording()) {
        qCWarning(lcLibrary) << "Already recording. Ignoring";
        return false;
    }
    if (c->isRunning() || c->isStarting()) {
        qCWarning(lcLibrary) << "Already told to start recording. Ignoring";
        return false;
    }
    // The server may be recording on the channel already: the re-link tells once it is over.
    if (c->isRestoring()) {
        qCWarning(lcLibrary) << "Still looking for the recording on the server. Ignoring";
        return false;
    }
    if (!d->serverUp()) {
        qCWarning(lcLibrary) << "Not connected to the server.  Can't record.";
        return false;
    }
    if (!c->checkRequiredFields()) {
        qCWarning(lcLibrary) << "One or more required fields is empty.";
        return false;
    }
    if (!c->checkAudioAllowed()) {
        qCWarning(lcLibrary) << "Too many audio channels selected.";
        return false;
    }
    c->startRecordingAsync();
    return c->isStarting();
}

bool Control::stopRecord()
{
    if (!d->configuration || !d->serverUp()) {
        qCWarning(lcLibrary) << "Not connected to the server.  Can't stop record.";
        return false;
    }
    if (!d->configuration->isRecording())
        return false;
    d->configuration->stopRecordingAsync();
    return true;
}

bool Control::chunkNow(const Media::Timecode &time)
{
    if (!d->configuration || !d->serverUp()) {
        qCWarning(lcLibrary) << "Not connected to the server.  Can't chunk.";
        return false;
    }
    return d->configuration->chunkNowAsync(time);
}

} // namespace Ingest
