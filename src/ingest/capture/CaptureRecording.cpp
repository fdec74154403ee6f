// The recording operations of a capture configuration: the job description, its creation,
// linking and start on the ingest server, stop and chunk, and the re-linking to a capture the
// server kept running while the client was away.

#include "ingest/capture/CaptureConfiguration.h"

#include "LibraryLogging.h"

#include "ingest/capture/CaptureConfigurationPrivate.h"
#include "ingest/capture/RestWork.h"
#include "ingest/client/JSONClient.h"
#include "ingest/servers/Server.h"
#include "model/customui/CustomUI.h"
#include "model/users/User.h"
#include "ui/sessions/AdminServer.h"

#include <QDebug>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ingest {

namespace {

const int restoreIntervalMs = 500;

std::unique_ptr<JSONClient> restClient(Server *server)
{
    const Qorm::UserData &user = User::current();
    return std::make_unique<JSONClient>(server->host(), user.userName(), user.password(), IngestServer);
}

struct Created
{
    QUuid id;
    JobData record;
    QString error;
};

struct Outcome
{
    bool ok = false;
    JobData record;
    QString error;
};

} // namespace

JobData CaptureConfiguration::buildJobData() const
{
    CaptureConfigurationPrivate *p = cd();
    Server *s = p->liveServer();
    JobData job;
    JobChannelData channel;
    channel.setServerID(s ? s->id() : QUuid());
    channel.setDatabaseID(channelID());
    channel.setChannelName(QStringLiteral("%1").arg(userChannelID()));
    channel.setChannelPosition(unsigned(userChannelID()));

    const Qorm::CustomConfiguration &custom = CustomUI::instance()->configuration();
    const Maybe<QBitArray> audioMask = custom.isValid() ? custom.data().audioChannels() : Maybe<QBitArray>();
    const QList<Source> sources = inputSources();
    const QList<DeviceControl::DeviceInput> routed = routerSources();
    for (int i = 0; i < sources.size(); ++i) {
        const Source &source = sources.at(i);
        JobSourceData record(source.moduleID(), source.internalName(), source.timecodeSource(), -1);
        for (int j = 0; j < p->outputCount(); ++j) {
            const Output &out = p->output(j);
            JobOutputData output = out.outputData;
            if (output.container == Qorm::Other)
                continue;
            if (!output.locations.isEmpty()) {
                const JobOutputLocationData &first = output.locations.first();
                qCDebug(lcLibrary) << "mount:" << out.mediaSpace.mediaSpaceUUID() << out.mediaSpace.name();
                qCDebug(lcLibrary) << "location:" << first.mediaSpaceID() << first.mediaSpaceName();
            }
            QBitArray audio = output.audioChannels.isPresent() ? output.audioChannels.value() : QBitArray();
            if (audioMask.isPresent())
                audio &= audioMask.value();
            output.audioChannels.set(audio);
            const QRect crop = cropCoordinates(j);
            if (supportsCropping() && crop.left() <= crop.right() && crop.top() <= crop.bottom())
                output.croppingRect.set(crop);
            if (!chunkingEnabled(j))
                output.chunkLengthSeconds = 0;
            if (!output.clipnameTokens.isEmpty()) {
                const StringTokenList filled
                    = clipNameTokens(output.clipnameTokens, record.sourceName(), channel.channelName());
                output.clipnameTokens = filled;
                output.clipname = filled.text();
            }
            record.addOutput(output);
        }
        if (i < routed.size())
            record.setRouterInput(routed.at(i).inputId());
        channel.addSource(record);
    }
    job.addChannel(channel);
    return job;
}

QUuid CaptureConfiguration::createJob(const JobData &job, QString &error)
{
    Server *s = cd()->liveServer();
    if (!s) {
        error = tr("Not connected to the ingest server");
        return QUuid();
    }
    const std::unique_ptr<JSONClient> client = restClient(s);
    const QUuid id = client->createJob(job);
    if (client->didError()) {
        qCWarning(lcLibrary) << "failed to create job:" << client->getError();
        error = client->getUserErrorMsg(false);
        return QUuid();
    }
    return id;
}

bool CaptureConfiguration::startJob(const JobData &job)
{
    Server *s = cd()->liveServer();
    if (!s)
        return false;
    const std::unique_ptr<JSONClient> client = restClient(s);
    if (!client->startJob(job.jobID()) || client->didError()) {
        qCWarning(lcLibrary) << "startJob failed:" << client->getError();
        return false;
    }
    return true;
}

void CaptureConfigurationPrivate::discardCreatedJob(const QUuid &id, const QString &reason)
{
    if (Server *s = liveServer()) {
        const std::unique_ptr<JSONClient> client = restClient(s);
        if (!client->deleteJob(id) || client->didError())
            qCWarning(lcLibrary) << "could not delete the job that failed to start:" << id << client->getError();
    }
    qCWarning(lcLibrary) << "startRecording failed:" << reason;
    emit publicConfiguration()->recordingFailed(reason);
}

void CaptureConfiguration::startRecording()
{
    qCDebug(lcLibrary) << "Ingest::CaptureConfiguration::startRecording";
    if (isRecording())
        return;
    CaptureConfigurationPrivate *p = cd();
    QString error;
    const QUuid id = createJob(buildJobData(), error);
    if (id.isNull()) {
        qCDebug(lcLibrary) << "Ingest::CaptureConfiguration::startRecording - failed - could not create job";
        return;
    }
    p->job.setServer(p->liveServer());
    if (!p->job.syncJob(id)) {
        qCDebug(lcLibrary) << "Ingest::CaptureConfiguration::startRecording - failed - could not link to created job";
        p->job.reset();
        p->discardCreatedJob(id, tr("The capture could not be linked to its job on the ingest server."));
        return;
    }
    p->job.linkJob();
    if (!p->job.start()) {
        qCDebug(lcLibrary) << "Ingest::CaptureConfiguration::start - failed";
        p->job.reset();
        p->discardCreatedJob(id, tr("The ingest server did not start the capture."));
        return;
    }
    if (autoIncrementStringToken())
        p->emitValueChanged(CLIP_NAME);
}

bool CaptureConfiguration::isStarting() const
{
    return cd()->starting;
}

void CaptureConfigurationPrivate::setStarting(bool now)
{
    if (now == starting)
        return;
    starting = now;
    emit captureConfiguration()->startingChanged(now);
}

// POST the job and read it back, on a worker; then the capture job is linked, the record read
// again and the start sent, in the order the blocking form sends them.
void CaptureConfiguration::startRecordingAsync()
{
    qCDebug(lcLibrary) << "Ingest::CaptureConfiguration::startRecordingAsync";
    CaptureConfigurationPrivate *p = cd();
    if (isRecording() || p->starting)
        return;
    Server *s = p->liveServer();
    if (!s) {
        emit recordingFailed(tr("Not connected to the ingest server"));
        return;
    }
    const JobData job = buildJobData();
    const RestTarget target(s);
    const quint64 asked = ++p->startAsked;
    // The user's start wins over a re-link under way, which would take the job from under it.
    ++p->restoreAsked;
    p->setRestoring(false);
    p->setStarting(true);
    QPointer<CaptureConfigurationPrivate> self(p);
    offThread<Created>(
        p,
        [target, job] {
            Created created;
            const std::unique_ptr<JSONClient> client = target.client();
            created.id = client->createJob(job);
            if (client->didError()) {
                qCWarning(lcLibrary) << "failed to create job:" << client->getError();
                created.error = client->getUserErrorMsg(false);
                created.id = QUuid();
                return created;
            }
            if (created.id.isNull())
                return created;
            created.record = client->getJob(created.id);
            if (client->didError())
                created.record = JobData();
            return created;
        },
        [self, asked](const Created &created) {
            if (self)
                self->onJobCreated(asked, created.id, created.record, created.error);
        });
}

void CaptureConfigurationPrivate::onJobCreated(
    quint64 asked, const QUuid &id, const JobData &record, const QString &error)
{
    CaptureConfiguration *c = captureConfiguration();
    if (asked != startAsked) {
        if (!id.isNull())
            discardCreatedJobAsync(id, QString());
        return;
    }
    if (id.isNull()) {
        qCDebug(lcLibrary) << "Ingest::CaptureConfiguration::startRecording - failed - could not create job";
        setStarting(false);
        emit c->recordingFailed(
            error.isEmpty() ? CaptureConfiguration::tr("The ingest server did not create the capture.") : error);
        return;
    }
    Server *s = liveServer();
    if (record.jobID().isNull() || !s) {
        job.reset();
        discardCreatedJobAsync(
            id, CaptureConfiguration::tr("The capture could not be linked to its job on the ingest server."));
        return;
    }
    job.setServer(s);
    QPointer<CaptureConfigurationPrivate> self(this);
    job.linkJobAsync(record, [self, asked, id](bool linked) {
        if (!self || asked != self->startAsked)
            return;
        if (!linked) {
            self->job.reset();
            self->discardCreatedJobAsync(
                id, CaptureConfiguration::tr("The capture could not be linked to its job on the ingest server."));
            return;
        }
        self->onJobLinked(asked, id);
    });
}

void CaptureConfigurationPrivate::onJobLinked(quint64 asked, const QUuid &id)
{
    Server *s = liveServer();
    if (!s) {
        job.reset();
        discardCreatedJobAsync(id, CaptureConfiguration::tr("The ingest server did not start the capture."));
        return;
    }
    const RestTarget target(s);
    QPointer<CaptureConfigurationPrivate> self(this);
    // The record read again after the link, taken before the start goes out: the capture's
    // signals that follow the start then move on the latest record.
    offThread<Outcome>(
        this,
        [target, id] {
            Outcome read;
            const std::unique_ptr<JSONClient> client = target.client();
            read.record = client->getJob(id);
            read.ok = !client->didError();
            return read;
        },
        [self, asked, id, target](const Outcome &read) {
            if (!self || asked != self->startAsked)
                return;
            if (read.ok)
                self->job.takeServerRecord(read.record);
            offThread<Outcome>(
                self,
                [target, id] {
                    Outcome started;
                    const std::unique_ptr<JSONClient> client = target.client();
                    started.ok = client->startJob(id) && !client->didError();
                    if (!started.ok)
                        started.error = client->getError();
                    return started;
                },
                [self, asked, id](const Outcome &started) {
                    if (self)
                        self->onJobStarted(asked, id, started.ok, started.error);
                });
        });
}

void CaptureConfigurationPrivate::onJobStarted(quint64 asked, const QUuid &id, bool started, const QString &error)
{
    if (asked != startAsked)
        return;
    if (!started || job.jobID() != id) {
        qCWarning(lcLibrary) << "startJob failed:" << error;
        job.reset();
        discardCreatedJobAsync(id, CaptureConfiguration::tr("The ingest server did not start the capture."));
        return;
    }
    job.setStarted();
    setStarting(false);
    if (captureConfiguration()->autoIncrementStringToken())
        emitValueChanged(CaptureConfiguration::CLIP_NAME);
}

// The job is deleted on a worker; the failure is reported at once (an empty reason: a start
// given up without a word, its job only removed).
void CaptureConfigurationPrivate::discardCreatedJobAsync(const QUuid &id, const QString &reason)
{
    if (Server *s = liveServer()) {
        const RestTarget target(s);
        offThread<Outcome>(
            this,
            [target, id] {
                Outcome deleted;
                const std::unique_ptr<JSONClient> client = target.client();
                deleted.ok = client->deleteJob(id) && !client->didError();
                if (!deleted.ok)
                    deleted.error = client->getError();
                return deleted;
            },
            [id](const Outcome &deleted) {
                if (!deleted.ok)
                    qCWarning(lcLibrary) << "could not delete the job that failed to start:" << id << deleted.error;
            });
    }
    if (reason.isEmpty())
        return;
    qCWarning(lcLibrary) << "startRecording failed:" << reason;
    setStarting(false);
    emit captureConfiguration()->recordingFailed(reason);
}

void CaptureConfiguration::stopRecordingAsync()
{
    if (!isRecording())
        return;
    qCDebug(lcLibrary) << "Ingest::Configuration::stopRecordingAsync";
    // The job's recording-terminated signal resets it.
    cd()->job.stopAsync();
}

bool CaptureConfiguration::chunkNowAsync(const Media::Timecode &at)
{
    CaptureConfigurationPrivate *p = cd();
    Server *s = p->liveServer();
    if (!isRecording() || !s)
        return false;
    qCDebug(lcLibrary) << "Ingest::Configuration::chunkNowAsync";
    const RestTarget target(s);
    const QUuid id = p->job.jobID();
    offThread<Outcome>(
        p,
        [target, id, at] {
            Outcome chunked;
            const std::unique_ptr<JSONClient> client = target.client();
            chunked.ok = client->chunkJob(id, at) && !client->didError();
            if (!chunked.ok)
                chunked.error = client->getError();
            return chunked;
        },
        [](const Outcome &chunked) {
            if (!chunked.ok)
                qCWarning(lcLibrary) << "IngestConfiguration::chunkNow - failed:" << chunked.error;
        });
    return true;
}

void CaptureConfiguration::stopRecording()
{
    if (!isRecording())
        return;
    qCDebug(lcLibrary) << "Ingest::Configuration::stopRecording";
    // The job's recording-terminated signal resets it.
    if (!cd()->job.stop())
        qCDebug(lcLibrary) << "IngestConfiguration::stop - failed";
}

bool CaptureConfiguration::chunkNow(const Media::Timecode &at)
{
    if (!isRecording())
        return false;
    qCDebug(lcLibrary) << "Ingest::Configuration::chunkNow";
    if (cd()->job.chunkNow(at))
        return true;
    qCDebug(lcLibrary) << "IngestConfiguration::chunkNow - failed";
    return false;
}

Media::Timecode CaptureConfiguration::captureStartTime() const
{
    return isRecording() ? cd()->job.actualStartTime() : Media::Timecode();
}

// Each step runs from the event loop once the one before it has its answer; the requests are
// those of the blocking form, in its order.
void CaptureConfigurationPrivate::onRestoreJobTimeout()
{
    Server *s = liveServer();
    // A start under way makes the channel's job itself.
    if (!s || !s->connected() || !job.jobID().isNull() || restoring || starting)
        return;
    if (!Admin::Server::instance()->connected()) {
        restoreTimer.start(restoreIntervalMs);
        return;
    }
    const quint64 asked = ++restoreAsked;
    setRestoring(true);
    QPointer<CaptureConfigurationPrivate> self(this);
    refreshInputsAsync([self, asked] { return self && self->restoreCurrent(asked); },
        [self, asked] { self->onRestoreInputsRefreshed(asked); });
}

void CaptureConfigurationPrivate::onRestoreInputsRefreshed(quint64 asked)
{
    Server *s = liveServer();
    if (!s) {
        setRestoring(false);
        return;
    }
    QPointer<CaptureConfigurationPrivate> self(this);
    s->fetchCaptureJob(channelID, [self, asked](const QUuid &id) {
        if (self && self->restoreCurrent(asked))
            self->onRestoreJobFound(asked, id);
    });
}

void CaptureConfigurationPrivate::onRestoreJobFound(quint64 asked, const QUuid &id)
{
    Server *s = liveServer();
    if (id.isNull() || !s) {
        qCDebug(lcLibrary) << "No current job on" << channelID;
        job.reset();
        setRestoring(false);
        emitValueChanged(Channel::Configuration::INGEST_SOURCE);
        return;
    }
    job.setServer(s);
    QPointer<CaptureConfigurationPrivate> self(this);
    job.syncJobAsync(id, [self, asked](bool read) {
        if (self && self->restoreCurrent(asked))
            self->onRestoreJobRead(asked, read);
    });
}

void CaptureConfigurationPrivate::onRestoreJobRead(quint64 asked, bool read)
{
    if (!read) {
        qCWarning(lcLibrary) << "restoreCaptureJobLinks: failed to link job on" << channelID;
        job.reset();
        setRestoring(false);
        return;
    }
    if (job.captureID() == -1) {
        qCWarning(lcLibrary) << "restoreCaptureJobLinks: job has no capture id- removing";
        job.reset();
        setRestoring(false);
        return;
    }
    QList<Source> sources;
    QList<int> routed;
    for (const JobChannelData &channel : job.jobData().channels())
        for (const JobSourceData &source : channel.sources()) {
            sources << Source(source.sourceID(), QString(), QString(), -1);
            if (source.routerInput() != -1)
                routed << source.routerInput();
        }
    input.setSources(sources);
    input.refreshSources(captureConfiguration()->enabledInputSources());
    // Every router input read from the job has an empty mnemonic: each is asked of the router.
    QPointer<CaptureConfigurationPrivate> self(this);
    deviceInputsFromServerAsync(routed, [self, asked](const QList<DeviceControl::DeviceInput> &found) {
        if (!self->restoreCurrent(asked))
            return;
        self->deviceInput.setDeviceInputs(found);
        self->enabledDeviceInputsAsync([self, asked](const QList<DeviceControl::DeviceInput> &enabled) {
            if (!self->restoreCurrent(asked))
                return;
            self->deviceInput.refreshDeviceInputs(enabled);
            self->finishRestore(asked);
        });
    });
}

void CaptureConfigurationPrivate::finishRestore(quint64)
{
    setRestoring(false);
    emitValueChanged(Channel::Configuration::INGEST_SOURCE);
    emitValueChanged(Channel::Configuration::ROUTER_SOURCES);
    emitValueChanged(Channel::Configuration::CROP);
    emitValueChanged(Channel::Configuration::CONTROL_STATE);
}

} // namespace Ingest
