/*
 * Runs one capture channel: it keeps the chosen sources, router inputs and outputs in step with
 * the ingest server and tells listeners what changed through emitValueChanged. The public
 * CaptureConfiguration methods work on a private object reached through cd(), which holds the
 * state. Router requests exist in a form that waits, withRouter, and one that answers through a
 * callback, withRouterAsync. Activations and connection refreshes take a number from a counter,
 * and an answer whose number is no longer the latest is dropped. A new connection refreshes
 * allowances, sources, device inputs and output formats in that order, then starts the timer for
 * re-linking a job.
 */
#include "ingest/capture/CaptureConfiguration.h"

#include "LibraryLogging.h"

#include "ingest/capture/CaptureConfigurationPrivate.h"
#include "ingest/capture/RestWork.h"
#include "ingest/devicecontrol/JSONClient.h"
#include "ingest/servers/Server.h"
#include "model/customui/CustomUI.h"
#include "model/users/User.h"
#include "services/iingest/IngestServer.h"
#include "services/rpc/Exception.h"
#include "ui/sessions/AdminServer.h"

#include <QDebug>
#include <QPointer>

#include <memory>

namespace Ingest {

namespace {

// Time between the end of the refresh after a new connection and the timeout that calls
// onRestoreJobTimeout.
const int restoreIntervalMs = 500;

// Reaches the channel's router as the logged-in user; false, with the failure logged under the
// prefix, when the service, the ingest server or its router is not known, or a call throws.
template<typename Call>
bool withRouter(Server *server, const QString &prefix, const Call &call)
{
    const ServiceDetails details = Admin::Server::instance()->devicecontrolServerDetails();
    if (details.address.isNull()) {
        qCDebug(lcLibrary) << prefix << "Invalid DeviceControl server details";
        return false;
    }
    if (!server) {
        qCDebug(lcLibrary) << prefix << "Ingest::Server pointer is NULL";
        return false;
    }
    // The router id is asked inside the try as well, because that request goes to the ingest
    // server and can throw just like the call itself.
    try {
        iingest::IngestServer *stub = server->server();
        // A missing stub is turned into the null id, so the one test below covers both cases.
        const QUuid router = stub ? stub->routerID() : QUuid();
        if (router.isNull()) {
            qCDebug(lcLibrary) << prefix << "The router id is NULL";
            return false;
        }
        const Qorm::UserData &user = User::current();
        DeviceControl::JSONClient client(details.address, user.userName(), user.password());
        call(client, router);
        // True says that the call ran to its end, not that it found something. Callers collect the
        // result in a captured variable, which keeps its starting value when this function returns
        // false.
        return true;
    } catch (const QRPC::Exception &e) {
        qCDebug(lcLibrary) << prefix << "Exception" << e.type() << e.reason();
    }
    return false;
}

// withRouter without waiting: the device-control details and the router id are asked without
// waiting, the call runs on a worker with a client of its own; done gets its result, or fallback
// with the failure logged under the prefix. Nothing is handed once the configuration is gone.
template<typename Result>
void withRouterAsync(CaptureConfigurationPrivate *p, const QString &prefix,
    const std::function<Result(DeviceControl::JSONClient &, const QUuid &)> &call, const Result &fallback,
    const std::function<void(const Result &)> &done)
{
    // Becomes null when the object is destroyed, so each callback tests it before touching
    // anything. A raw pointer could be left dangling while an answer is on its way.
    QPointer<CaptureConfigurationPrivate> self(p);
    Admin::Server::instance()->fetchDevicecontrolServerDetails(
        [self, prefix, call, fallback, done](const ServiceDetails &details) {
            if (!self)
                return;
            if (details.address.isNull()) {
                qCDebug(lcLibrary) << prefix << "Invalid DeviceControl server details";
                return done(fallback);
            }
            // Read only now, as the server may have been replaced while the details were being
            // asked for.
            Server *server = self->liveServer();
            if (!server) {
                qCDebug(lcLibrary) << prefix << "Ingest::Server pointer is NULL";
                return done(fallback);
            }
            iingest::IngestServer *stub = server->server();
            if (!stub) {
                qCDebug(lcLibrary) << prefix << "The router id is NULL";
                return done(fallback);
            }
            stub->routerIDAsync([self, prefix, details, call, fallback, done](const QRPC::Reply<QUuid> &reply) {
                if (!self)
                    return;
                QUuid router;
                // The asynchronous request reports its failure here: get throws, and the caller
                // receives the fallback.
                try {
                    router = reply.get();
                } catch (const QRPC::Exception &e) {
                    qCDebug(lcLibrary) << prefix << "Exception" << e.type() << e.reason();
                    return done(fallback);
                }
                if (router.isNull()) {
                    qCDebug(lcLibrary) << prefix << "The router id is NULL";
                    return done(fallback);
                }
                const Qorm::UserData &user = User::current();
                // Name and password are copied out of the user record, so the worker doesn't read
                // through a reference to the current user, which may change in the meantime.
                const QString name = user.userName();
                const QString password = user.password();
                // The work captures values only and never self, so nothing of this object is read
                // on the worker. The client is built there too, and lives as long as the one call.
                offThread<Result>(
                    self,
                    [details, name, password, router, call] {
                        DeviceControl::JSONClient client(details.address, name, password);
                        return call(client, router);
                    },
                    done);
            });
        });
}

} // namespace

// ---- the private state

CaptureConfigurationPrivate::CaptureConfigurationPrivate(CaptureConfiguration *configuration)
    : ConfigurationPrivate(configuration)
{
    // One start gives one timeout; a further attempt needs another start.
    restoreTimer.setSingleShot(true);
    connect(&job, &Job::changed, this, &CaptureConfigurationPrivate::onJobChanged);
    connect(&restoreTimer, &QTimer::timeout, this, &CaptureConfigurationPrivate::onRestoreJobTimeout);
}

CaptureConfigurationPrivate::~CaptureConfigurationPrivate() = default;

void CaptureConfigurationPrivate::shutdown()
{
    qCDebug(lcLibrary) << "CaptureConfigurationPrivate::shutdown" << captureConfiguration();
    // Set before the rest, because answers still under way look at it: the allowance read, the
    // connection refresh and the give-back of a late channel all stop when it is true.
    isShutdown = true;
    restoreTimer.stop();
    // A pending activation compares its number with this counter, finds it changed and mounts
    // nothing.
    ++activateAsked;
    ++restoreAsked;
    // Comes before the input is switched off, so the steps that follow cause no signal from this
    // object while it is closing.
    blockSignals(true);
    input.setActive(false);
    // A running capture goes on on the server; a later configuration re-attaches to it.
    releaseChannel();
}

void CaptureConfigurationPrivate::setServer(Server *newServer)
{
    qCDebug(lcLibrary) << "Ingest::CaptureConfigurationPrivate::setServer: " << newServer;
    // Undoes exactly the three connections made below, so a change to one list needs the same
    // change in the other. Setting the same server again is fine too: its old connections go first
    // and no slot runs twice.
    if (Server *old = liveServer()) {
        disconnect(old, &Server::sourceChanged, this, &CaptureConfigurationPrivate::onServerSourcesChanged);
        disconnect(old, &Server::sourcesChanged, this, &CaptureConfigurationPrivate::onSourceListArrived);
        disconnect(old, &Server::mediaSpacesChanged, this, &ConfigurationPrivate::onMediaSpacesChanged);
    }
    server = newServer;
    // A re-link under way was for the server that was.
    ++restoreAsked;
    setRestoring(false);
    // The new server may be null, which leaves the configuration without connections; the input
    // and the base class are told in either case.
    if (newServer) {
        connect(newServer, &Server::sourceChanged, this, &CaptureConfigurationPrivate::onServerSourcesChanged);
        // A source change makes the list unknown: it is read again once the server's answer is in.
        connect(newServer, &Server::sourcesChanged, this, &CaptureConfigurationPrivate::onSourceListArrived);
        connect(newServer, &Server::mediaSpacesChanged, this, &ConfigurationPrivate::onMediaSpacesChanged);
    }
    input.setServer(newServer);
    setManagedServer(newServer);
}

void CaptureConfigurationPrivate::restoreFromSettings()
{
    // The inherited restore goes first, and without a valid key nothing further is read or
    // announced.
    ConfigurationPrivate::restoreFromSettings();
    if (!rootKey.isValid())
        return; // the inherited restore has warned
    input.restoreSources(QList<Source>());
    deviceInput.restoreDeviceInputs(QList<DeviceControl::DeviceInput>());
    // Announced after both restores, so a listener that reads the configuration at the first of
    // these already finds the sources and the device inputs in place.
    emitValueChanged(Channel::Configuration::INGEST_SOURCE);
    emitValueChanged(Channel::Configuration::ROUTER_SOURCES);
    emitValueChanged(Channel::Configuration::CROP);
}

// Waits for the server. The answer of withRouter is not used, so an empty list stands for a
// failure as well as for a router without inputs.
QList<DeviceControl::DeviceInput> CaptureConfigurationPrivate::enabledDeviceInputs()
{
    QList<DeviceControl::DeviceInput> inputs;
    withRouter(liveServer(), QStringLiteral("CaptureConfigurationPrivate::enabledDevicesInputs"),
        [&inputs](DeviceControl::JSONClient &client, const QUuid &router) { inputs = client.getRouterInputs(router); });
    return inputs;
}

// Calls current after each wait and before self is used, so the function passed in must itself
// test that this object still exists. When it says no, the chain ends silently and then is not
// called. A failed router request doesn't end it: the device inputs are refreshed with an empty
// list and then still runs.
void CaptureConfigurationPrivate::refreshInputsAsync(
    const std::function<bool()> &current, const std::function<void()> &then)
{
    // The admin server's allowances first: enabledInputSources() then reads what is kept.
    QPointer<CaptureConfigurationPrivate> self(this);
    Admin::Server::instance()->fetchInputSources(channelID, [self, current, then](const QList<Source> &) {
        if (!current())
            return;
        self->input.refreshSources(self->captureConfiguration()->enabledInputSources());
        self->enabledDeviceInputsAsync([self, current, then](const QList<DeviceControl::DeviceInput> &enabled) {
            if (!current())
                return;
            self->deviceInput.refreshDeviceInputs(enabled);
            // Needs the refreshed sources, since the formats on offer depend on the modules of the
            // sources.
            self->refreshOutputFormats();
            then();
        });
    });
}

void CaptureConfigurationPrivate::fetchAllowances()
{
    // enabledInputSources comes here each time it finds the allowances unknown, so without this
    // flag several calls in a row would each send a request.
    if (fetchingAllowances)
        return;
    fetchingAllowances = true;
    QPointer<CaptureConfigurationPrivate> self(this);
    Admin::Server::instance()->fetchInputSources(channelID, [self](const QList<Source> &) {
        if (!self)
            return;
        // Cleared before the tests below, so that a read that brought nothing can be repeated when
        // the allowances are next needed.
        self->fetchingAllowances = false;
        // A refused or unconnected read keeps nothing: refreshing then would only ask again.
        if (self->isShutdown || !Admin::Server::instance()->knowsInputSources(self->channelID))
            return;
        self->onServerSourcesChanged(QUuid());
    });
}

void CaptureConfigurationPrivate::enabledDeviceInputsAsync(
    const std::function<void(const QList<DeviceControl::DeviceInput> &)> &done)
{
    withRouterAsync<QList<DeviceControl::DeviceInput>>(
        this, QStringLiteral("CaptureConfigurationPrivate::enabledDevicesInputs"),
        [](DeviceControl::JSONClient &client, const QUuid &router) { return client.getRouterInputs(router); }, {},
        done);
}

void CaptureConfigurationPrivate::deviceInputsFromServerAsync(
    const QList<int> &inputIds, const std::function<void(const QList<DeviceControl::DeviceInput> &)> &done)
{
    // The answer for a failure, with one invalid entry per requested id, so its length matches the
    // request. For the ids 3 and 8, done gets two entries with the id -1.
    QList<DeviceControl::DeviceInput> invalid;
    for (int i = 0; i < inputIds.size(); ++i)
        invalid << DeviceControl::DeviceInput(QString(), -1);
    if (inputIds.isEmpty()) {
        // Queued rather than called directly, so done runs after this method has returned, as it
        // does on the other path. With this object as context, the call is dropped if the object
        // is destroyed first.
        QMetaObject::invokeMethod(
            this, [done] { done({}); }, Qt::QueuedConnection);
        return;
    }
    withRouterAsync<QList<DeviceControl::DeviceInput>>(
        this, QStringLiteral("CaptureConfigurationPrivate::getDeviceInputFromServer"),
        [inputIds](DeviceControl::JSONClient &client, const QUuid &router) {
            QList<DeviceControl::DeviceInput> found;
            // The entries come in the order of the ids, so the caller can match them by position.
            for (int id : inputIds)
                found << client.getRouterInput(router, id);
            return found;
        },
        invalid, done);
}

// Takes the input of the first crosspoint reported for the output. The -1 covers an output without
// a crosspoint as well as a failed request, and refreshInputsFromSourceOutputIds skips such
// outputs.
int CaptureConfigurationPrivate::routerInputId(int routerOutput)
{
    int id = -1;
    withRouter(liveServer(), QStringLiteral("CaptureConfigurationPrivate::routerInputId"),
        [&id, routerOutput](DeviceControl::JSONClient &client, const QUuid &router) {
            const QList<DeviceControl::DeviceCrosspoint> crosspoints = client.getRouterOutput(router, routerOutput);
            if (!crosspoints.isEmpty())
                id = crosspoints.first().inputId();
        });
    return id;
}

DeviceControl::DeviceInput CaptureConfigurationPrivate::getDeviceInputFromServer(int inputId)
{
    DeviceControl::DeviceInput found(QString(), -1);
    withRouter(liveServer(), QStringLiteral("CaptureConfigurationPrivate::getDeviceInputFromServer"),
        [&found, inputId](DeviceControl::JSONClient &client, const QUuid &router) {
            found = client.getRouterInput(router, inputId);
        });
    return found;
}

// The same index picks from two parallel lists: the source says which router output it hangs on,
// the device input says what to feed it. If source 1 has output 4 and device input 1 has the id 9,
// then index 1 routes input 9 to output 4.
bool CaptureConfigurationPrivate::setCrosspoint(int index)
{
    const QList<Source> sources = input.sources();
    const QList<DeviceControl::DeviceInput> routed = deviceInput.deviceInputs();
    if (index < 0 || index >= sources.size()) {
        qCWarning(lcLibrary) << "setCrosspoint : Index out of bounds for input sources";
        return false;
    }
    // The two lists are set separately and can differ in length. With two sources and one device
    // input, index 1 passes the test above and is caught here.
    if (index >= routed.size()) {
        qCWarning(lcLibrary) << "setCrosspoint : Index out of bounds for device inputs";
        return false;
    }
    const DeviceControl::DeviceCrosspoint crosspoint(sources.at(index).routerOutput(), routed.at(index).inputId());
    // Follows the steps of withRouter, but logs at warning level and returns the client's own
    // answer instead of whether the call ran.
    const ServiceDetails details = Admin::Server::instance()->devicecontrolServerDetails();
    if (details.address.isNull()) {
        qCWarning(lcLibrary) << "setCrosspoint : failed to get devicecontrol server details";
        return false;
    }
    Server *s = liveServer();
    if (!s) {
        qCWarning(lcLibrary) << "setCrosspoint : Ingest::Server pointer is NULL";
        return false;
    }
    try {
        iingest::IngestServer *stub = s->server();
        const QUuid router = stub ? stub->routerID() : QUuid();
        if (router.isNull()) {
            qCWarning(lcLibrary) << "setCrosspoint : router id is NULL";
            return false;
        }
        const Qorm::UserData &user = User::current();
        DeviceControl::JSONClient client(details.address, user.userName(), user.password());
        // A null start time switches at once.
        return client.setRouterCrosspoints(router, {crosspoint}, QDateTime());
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "setCrosspoint : Exception." << e.type() << e.reason();
    }
    return false;
}

void CaptureConfigurationPrivate::refreshClipName(const QString &sourceName)
{
    // Only the first output's tokens are used; without an output or without tokens the clip name
    // stays as it is.
    if (outputCount() < 1 || output(0).outputData.clipnameTokens.isEmpty())
        return;
    const QString channelText = QStringLiteral("%1").arg(userChannelID);
    const StringTokenList filled = clipNameTokens(output(0).outputData.clipnameTokens, sourceName, channelText);
    Configuration *c = publicConfiguration();
    // Kept in two variables on purpose of order: joined directly with ||, a changed name would
    // skip the second call and leave the stored tokens behind the text. One notification then
    // covers both.
    const bool nameChanged = c->setOutputMetaData(QStringLiteral("clipname"), filled.text(), false);
    const bool tokensChanged = c->setOutputMetaData(QStringLiteral("clipname_tokens"), filled.toJSON(), false);
    if (nameChanged || tokensChanged)
        emitValueChanged(Channel::Configuration::CLIP_NAME);
}

void CaptureConfigurationPrivate::onOutputRecordingTerminated(const QString &filepath)
{
    ConfigurationPrivate::onOutputRecordingTerminated(filepath);
    // Finishes a deactivation made during a recording. setActive(false) leaves the input running
    // at that point, and it is switched off here once an output's recording has ended.
    if (!active)
        input.setActive(false);
}

// The argument is ignored and the server itself is asked, so the method acts on the state at the
// time it runs.
void CaptureConfigurationPrivate::onManagedServerConnectionChanged(bool)
{
    Server *s = liveServer();
    qCDebug(lcLibrary) << "onManagedServerConnectionChanged:" << captureConfiguration()
                       << (s ? s->host() : QHostAddress());
    ++restoreAsked;
    setRestoring(false);
    // Tells refreshes apart when the connection flickers. Connected, lost and connected again
    // gives 1, 2 and 3, and when the answers to 1 arrive they no longer match and are dropped.
    const quint64 asked = ++connectionAsked;
    if (s && s->connected()) {
        job.reset();
        qCDebug(lcLibrary) << "connected";
        // The refresh runs without waiting; the connection change is told once it is over, and
        // a newer change drops it.
        QPointer<CaptureConfigurationPrivate> self(this);
        refreshInputsAsync([self, asked] { return self && asked == self->connectionAsked && !self->isShutdown; },
            [self] {
                // A configuration that was active through the interruption asks for its channel
                // again and mounts its outputs again, with the media spaces refreshed first.
                if (self->active) {
                    // Its answer changes nothing here, as the blocking form ignores it.
                    Admin::Server::instance()->acquireAsync(self->channelID, [](bool) {});
                    self->refreshMediaSpaces();
                    self->mountAllAsync();
                }
                self->emitValueChanged(Channel::Configuration::INGEST_SOURCE);
                self->emitValueChanged(Channel::Configuration::ROUTER_SOURCES);
                self->emitValueChanged(Channel::Configuration::CROP);
                self->restoreTimer.start(restoreIntervalMs);
                self->emitValueChanged(Channel::Configuration::SERVER_CONNECTION);
            });
        return;
    }
    qCDebug(lcLibrary) << "onManagedServerConnectionChanged disconnected";
    // Without a connection there is nothing to re-link to, so a timeout still waiting is
    // cancelled. Input and job are reset before the notification, so listeners see the
    // disconnected state.
    restoreTimer.stop();
    input.reset();
    job.reset();
    emitValueChanged(Channel::Configuration::SERVER_CONNECTION);
}

void CaptureConfigurationPrivate::onServerSourcesChanged(const QUuid &id)
{
    qCDebug(lcLibrary) << "Ingest source changed" << id;
    // After a change the list is asked again: the refresh runs once it is in, never on the old
    // records.
    if (Server *s = liveServer()) {
        // Called for its effect: it starts a new read when the list is unknown. While that read
        // runs the method gives up, and onSourceListArrived calls it again when the list is in.
        s->sources();
        if (s->isFetchingSources())
            return;
    }
    CaptureConfiguration *c = captureConfiguration();
    // Remembered before the refresh, as the comparison below has to know whether the new sources
    // changed it.
    const bool hadTransport = input.haveTransportControl();
    input.refreshSources(c->enabledInputSources());
    if (hadTransport != input.haveTransportControl())
        emitValueChanged(Channel::Configuration::CONTROL_STATE);
    const Source current = input.currentInputSource();
    // Without a valid current source the outputs keep their audio and data settings, instead of
    // having everything switched off.
    if (current.isValid()) {
        for (int n = 0; n < outputCount(); ++n) {
            const QBitArray enabled = c->enabledAudioChannel(n);
            // Channels are only ever switched off here. If an output has 1111 enabled and the
            // source offers 11, the shorter array counts as 1100, the result is 1100, and it is
            // stored because it differs from 1111.
            const QBitArray audio = current.audioChannels() & enabled;
            if (audio != enabled) {
                qCDebug(lcLibrary) << "updating enabled audio channels from:" << enabled << "to" << audio;
                c->setEnabledAudioChannels(audio, n, true);
            }
            const bool dataEnabled = c->enabledDataChannel(n);
            // Works like the audio channels: data stays on only if it was enabled and the source
            // has it, and it is never switched on.
            const bool data = current.hasAncData() && dataEnabled;
            if (data != dataEnabled) {
                qCDebug(lcLibrary) << "updating enabled data channels from:" << dataEnabled << "to" << data;
                c->setEnabledDataChannels(data, n);
            }
        }
    }
    emitValueChanged(Channel::Configuration::INGEST_SOURCE);
}

void CaptureConfigurationPrivate::onSourceListArrived()
{
    onServerSourcesChanged(QUuid());
}

void CaptureConfigurationPrivate::onJobChanged()
{
    emitValueChanged(Channel::Configuration::CONTROL_STATE);
}

// ---- the public object

CaptureConfiguration::CaptureConfiguration(int channelID, int userChannelID, QObject *parent)
    : Configuration(new CaptureConfigurationPrivate(this), channelID, userChannelID, parent)
{
    // Channel and keys must be set before restoreFromSettings, which reads through them. For
    // channel 3 both the input and the device inputs use the key ingest/3.
    CaptureConfigurationPrivate *p = cd();
    p->input.setChannel(channelID);
    const Settings::Key key(QStringLiteral("ingest/%1").arg(channelID));
    p->input.setKey(key);
    p->deviceInput.setKey(key);
    p->restoreFromSettings();
}

CaptureConfiguration::~CaptureConfiguration() = default;

CaptureConfigurationPrivate *CaptureConfiguration::cd() const
{
    // The cast holds because the constructor always gives the base class a
    // CaptureConfigurationPrivate.
    return static_cast<CaptureConfigurationPrivate *>(d());
}

// Only stored here; it takes effect the next time setActive(false) runs.
void CaptureConfiguration::setBehaviour(InactiveBehaviour behaviour)
{
    cd()->behaviour = behaviour;
}

bool CaptureConfiguration::haveTransportControl() const
{
    return cd()->input.haveTransportControl();
}

void CaptureConfigurationPrivate::setActivating(bool now)
{
    if (now == activating)
        return;
    // Stored before the signal, so a slot that calls isActivating gets the new value. The test
    // above keeps a repeated value from being announced.
    activating = now;
    emit captureConfiguration()->activatingChanged(now);
}

// Acquire the channel, refresh the media spaces, activate the input, mount every output, then set
// the flag, in the blocking form's order; only the channel's answer is waited for.
void CaptureConfigurationPrivate::activateAsync()
{
    if (activating)
        return;
    const quint64 asked = ++activateAsked;
    setActivating(true);
    QPointer<CaptureConfigurationPrivate> self(this);
    Admin::Server::instance()->acquireAsync(channelID, [self, asked](bool acquired) {
        if (!self)
            return;
        // If activation 1 is given up, the counter moves to 2 and the answer to 1 ends here. The
        // channel is kept when a newer activation is waiting or has succeeded, because releasing
        // it would take it from that one.
        if (asked != self->activateAsked) {
            // Given up meanwhile: a channel the server gave anyway goes back, unless a newer
            // activation holds it.
            if (acquired && !self->active && !self->activating && !self->isShutdown)
                self->releaseChannel();
            return;
        }
        // Cleared for a refusal as well, so that the user can try again.
        self->setActivating(false);
        // A channel the admin server refuses is not the user's: nothing is held or mounted.
        if (!acquired) {
            // The configuration stays inactive and ACTIVE is not announced; listeners learn of the
            // refusal only from activatingChanged(false).
            qCWarning(lcLibrary) << "setActive: the admin server refused channel" << self->channelID;
            return;
        }
        self->refreshMediaSpaces();
        self->input.activateAsync(self);
        self->mountAllAsync();
        // Set without waiting for the mounts, which may still be running when ACTIVE is announced.
        self->active = true;
        self->emitValueChanged(CaptureConfiguration::ACTIVE);
    });
}

bool CaptureConfiguration::isActivating() const
{
    return cd()->activating;
}

bool CaptureConfiguration::isRestoring() const
{
    return cd()->restoring;
}

void CaptureConfigurationPrivate::setRestoring(bool now)
{
    if (now == restoring)
        return;
    restoring = now;
    emit captureConfiguration()->restoringChanged(now);
}

void CaptureConfiguration::setActive(bool active)
{
    CaptureConfigurationPrivate *p = cd();
    // Returns when nothing would change, with one exception: during an activation active is still
    // false, so setActive(false) looks like no change but has to go on to cancel it.
    if (p->active == active && !(p->activating && !active))
        return;
    if (active) {
        p->activateAsync();
        return;
    }
    if (p->activating) {
        // A deactivation drops an activation still under way; nothing was held yet.
        ++p->activateAsked;
        p->setActivating(false);
        return;
    }
    {
        // Set before the recording is stopped, because onOutputRecordingTerminated reads it to
        // decide whether the input can be switched off.
        p->active = false;
        // A running recording is asked to stop and keeps its input and mounts for now; without one
        // both are dropped at once. With ContinueWhenInactive they are kept while a job is valid,
        // since its capture still needs them.
        if (p->behaviour != ContinueWhenInactive) {
            if (isRecording()) {
                stopRecordingAsync();
            } else {
                p->input.setActive(false);
                p->unmountAll();
            }
        } else if (!p->job.isValid()) {
            p->input.setActive(false);
            p->unmountAll();
        }
        // The channel goes back in each of these cases, also when a capture continues.
        p->releaseChannel();
    }
    p->emitValueChanged(ACTIVE);
}

void CaptureConfiguration::setInputSources(const QList<Source> &sources)
{
    CaptureConfigurationPrivate *p = cd();
    // The call has no result, so a refusal during a recording shows only in the log, and the old
    // sources stay.
    if (p->isRecording()) {
        qCWarning(lcLibrary) << "can't change formats whilst recording";
        return;
    }
    p->input.setSources(sources);
    // The clip name can contain the source's name, so it is filled in again from the first source;
    // an empty list gives an empty name.
    p->refreshClipName(sources.isEmpty() ? QString() : sources.first().displayName());
    p->emitValueChanged(CAN_RECORD);
}

QList<Source> CaptureConfiguration::inputSources() const
{
    return cd()->input.sources();
}

void CaptureConfiguration::setCurrentInputSource(const Source &source)
{
    CaptureConfigurationPrivate *p = cd();
    // Only the module ids are compared, so a source of the same module with other details is not
    // taken over and nothing is announced.
    if (source.moduleID() == p->input.currentInputSource().moduleID())
        return;
    p->input.setCurrentInputSource(source);
    p->emitValueChanged(INGEST_SOURCE);
}

Source CaptureConfiguration::currentInputSource() const
{
    return cd()->input.currentInputSource();
}

QUuid CaptureConfiguration::inputModule() const
{
    return currentInputSource().moduleID();
}

QList<Source> CaptureConfiguration::enabledInputSources() const
{
    Server *s = cd()->liveServer();
    QList<Source> enabled;
    if (!s)
        return enabled;
    const QList<Source> available = s->sources();
    Admin::Server *admin = Admin::Server::instance();
    // Until the admin server's allowances are in, none are known; the refresh runs again then.
    if (!admin->knowsInputSources(channelID())) {
        // The empty list returned here is provisional: once the allowances arrive, fetchAllowances
        // runs the source refresh, which calls this method again.
        cd()->fetchAllowances();
        return enabled;
    }
    const QList<Source> allowed = admin->inputSources(channelID());
    // Keeps the sources known to both servers, matched by plugin and source channel together. Two
    // channels of the same plugin are therefore allowed or left out separately.
    for (const Source &source : available)
        for (const Source &allowance : allowed)
            if (source.pluginID() == allowance.pluginID() && source.sourceChannel() == allowance.sourceChannel()) {
                // A copy gets the name given on the admin server, so the record in the ingest
                // server's list keeps its own.
                Source named = source;
                named.setUserName(allowance.userName());
                enabled << named;
            }
    sort(enabled);
    return enabled;
}

void CaptureConfiguration::setRouterSources(const QList<DeviceControl::DeviceInput> &inputs)
{
    CaptureConfigurationPrivate *p = cd();
    if (p->isRecording()) {
        qCWarning(lcLibrary) << "can't change formats whilst recording";
        return;
    }
    p->deviceInput.setDeviceInputs(inputs);
}

QList<DeviceControl::DeviceInput> CaptureConfiguration::routerSources() const
{
    return cd()->deviceInput.deviceInputs();
}

QList<DeviceControl::DeviceInput> CaptureConfiguration::enabledDeviceInputs()
{
    return cd()->enabledDeviceInputs();
}

int CaptureConfiguration::routerInputId(int routerOutput)
{
    return cd()->routerInputId(routerOutput);
}

bool CaptureConfiguration::setCrosspoint(int index)
{
    return cd()->setCrosspoint(index);
}

// Reads back from the router which input feeds each source's output, and puts that input into the
// device input at the same position. It waits for one request for the list of inputs and one more
// for each source.
void CaptureConfiguration::refreshInputsFromSourceOutputIds()
{
    CaptureConfigurationPrivate *p = cd();
    const QList<DeviceControl::DeviceInput> available = p->enabledDeviceInputs();
    if (available.isEmpty())
        return;
    const QList<Source> sources = p->input.sources();
    QList<DeviceControl::DeviceInput> routed = p->deviceInput.deviceInputs();
    // The loop uses one index for both lists, so lists of different lengths can't be matched and
    // are left alone.
    if (sources.size() != routed.size())
        return;
    for (int i = 0; i < sources.size(); ++i) {
        const int r = p->routerInputId(sources.at(i).routerOutput());
        // An output whose input isn't known keeps its present entry, and so does one whose input
        // is missing from the enabled list.
        if (r == -1)
            continue;
        for (const DeviceControl::DeviceInput &candidate : available)
            if (candidate.inputId() == r) {
                routed[i].setMnemonic(candidate.mnemonic());
                routed[i].setInputId(candidate.inputId());
                break;
            }
    }
    // Handed over once after the loop, so the stored list is never half updated.
    p->deviceInput.setDeviceInputs(routed);
}

bool CaptureConfiguration::isRecording() const
{
    return Configuration::isRecording();
}

QBitArray CaptureConfiguration::audioChannels() const
{
    return currentInputSource().audioChannels();
}

bool CaptureConfiguration::dataChannels() const
{
    return currentInputSource().hasAncData() ? 1 : 0;
}

// Narrows the server's formats in steps: proxies and rewrap pseudo formats go, then what the
// channel's codecs don't allow, then what the custom configuration turns off. The wrapper and the
// text argument play no part.
QList<OutputFormat> CaptureConfiguration::outputFormats(
    const QList<Source> &sources, Qorm::Wrapper, const QString &) const
{
    Server *s = cd()->liveServer();
    QList<OutputFormat> kept;
    if (!s)
        return kept;
    // An empty argument means the sources configured now, not no sources.
    const QList<Source> wanted = sources.isEmpty() ? inputSources() : sources;
    QList<QUuid> modules;
    for (const Source &source : wanted)
        modules << source.moduleID();
    const QList<OutputFormat> formats = s->outputFormats(modules);
    if (formats.isEmpty())
        return kept;
    const QList<Qorm::Codec> codecs = Admin::Server::instance()->outputFormats(channelID());
    const Qorm::CustomConfiguration &custom = CustomUI::instance()->configuration();
    for (const OutputFormat &format : formats) {
        if (format.proxy() || format.isRewrapPseudoFormat())
            continue;
        // Wrapper and name must match in the same codec; a name allowed for one wrapper doesn't
        // allow it for another.
        const bool allowed = std::any_of(codecs.cbegin(), codecs.cend(), [&format](const Qorm::Codec &codec) {
            return codec.wrapper() == format.wrapper() && codec.name() == format.username();
        });
        if (!allowed)
            continue;
        // Without a valid custom configuration this step filters nothing.
        if (custom.isValid() && !custom.isFormatEnabled(format))
            continue;
        kept << format;
    }
    return kept;
}

bool CaptureConfiguration::haveValidSource() const
{
    return cd()->input.haveValidSource();
}

bool CaptureConfiguration::supportsChunking() const
{
    return true;
}

bool CaptureConfiguration::supportsCropping() const
{
    return true;
}

// One entry per source in the order of the sources, with repeats kept, so positions match
// inputSources.
QList<Media::FrameFormat> CaptureConfiguration::sourceFrameFormats() const
{
    QList<Media::FrameFormat> formats;
    for (const Source &source : inputSources())
        formats << source.frameFormat();
    return formats;
}

void CaptureConfiguration::setClipNameTokens(const StringTokenList &)
{
    CaptureConfigurationPrivate *p = cd();
    // The clip name is part of what a running recording uses, so it is guarded like the sources.
    if (p->isRecording()) {
        qCWarning(lcLibrary) << "can't change formats whilst recording";
        return;
    }
    const QList<Source> sources = p->input.sources();
    p->refreshClipName(sources.isEmpty() ? QString() : sources.first().displayName());
}

} // namespace Ingest

QDebug &operator<<(QDebug &debug, const Ingest::CaptureConfiguration *configuration)
{
    // A null pointer is accepted, so callers can log a configuration without testing it first.
    if (!configuration) {
        debug << "Configuration [INVALID]";
        return debug;
    }
    debug << static_cast<const void *>(configuration);
    if (Ingest::Server *server = configuration->server())
        debug << server->host();
    else
        debug << "(not connected)";
    debug << configuration->currentInputSource().displayName() << configuration->isActive();
    return debug;
}
