/*
 * Mirrors one recording job of an ingest server. Job is the face callers use and JobPrivate does
 * the work: short-lived REST clients read and change the job record, while captureJob, an RPC
 * connection linked to the job, brings live signals that update the record and are passed on. The
 * shared linkAsked number tells whether an asynchronous answer still belongs to the present job
 * and connection, and a reset or a newer request makes older answers void. The setters for times,
 * outputs and schedules mostly change the local record, which updateJobData sends while the job is
 * being configured.
 */
#include "ingest/capture/Job.h"

#include "LibraryLogging.h"

#include "ingest/capture/JobPrivate.h"
#include "ingest/capture/RestWork.h"
#include "ingest/client/JSONClient.h"
#include "ingest/servers/Server.h"
#include "model/customui/CustomUI.h"
#include "model/users/User.h"
#include "records/users/UserAndGroupData.h"
#include "services/metadata/QormAPI.h"
#include "services/rpc/ConnectionSettings.h"
#include "services/rpc/Exception.h"
#include "util/profile/Timer.h"

#include <QCoreApplication>
#include <QDateTime>

namespace Ingest {

namespace {

const QString unknownMessageKey = QStringLiteral("UNKNOWN_MESSAGE_KEY");

// The REST client of a job's server as the logged-in user; the server must be set.
std::unique_ptr<JSONClient> restClient(Server *server)
{
    const Qorm::UserData &user = User::current();
    return std::make_unique<JSONClient>(server->host(), user.userName(), user.password(), IngestServer);
}

// A call counts as done only when it returned true and the client recorded no error, so each REST
// change goes through this one test.
bool succeeded(JSONClient &client, bool result)
{
    return result && !client.didError();
}

const JobOutputData &emptyOutput()
{
    static const JobOutputData empty;
    return empty;
}

JobEventData errorEvent(const QString &description, const QString &type)
{
    return JobEventData(JobEventData::SeverityError, unknownMessageKey, description, type);
}

} // namespace

// ---- JobPrivate

JobPrivate::JobPrivate(Job *job)
    : ImplPrivate(job)
{
}

JobPrivate::~JobPrivate() = default;

// Must run once per object: reset() does not undo these connections, and a second run would have
// each signal delivered twice. The disk warning goes straight to the public signal, while the
// others first pass through a handler here.
void JobPrivate::init()
{
    reset();
    connect(&captureJob, &iingest::CaptureJob::recordingStarted, this, &JobPrivate::onRecordingStarted);
    connect(&captureJob, &iingest::CaptureJob::recordingFinalized, this, &JobPrivate::onRecordingFinalized);
    connect(&captureJob, &iingest::CaptureJob::recordingTerminated, this, &JobPrivate::onRecordingTerminated);
    connect(&captureJob, &iingest::CaptureJob::recordingFailed, this, &JobPrivate::onRecordingFailed);
    connect(&captureJob, &iingest::CaptureJob::jobChanged, this, &JobPrivate::onJobChanged);
    connect(&captureJob, &iingest::CaptureJob::stateChanged, this, &JobPrivate::onJobStateChanged);
    connect(&captureJob, &iingest::CaptureJob::diskFillingUp, job(), &Job::diskFillingUp);
    connect(&captureJob, &iingest::CaptureJob::diskFilledUp, this, &JobPrivate::onDiskFilledUp);
    connect(&captureJob, &iingest::CaptureJob::progressChanged, this, &JobPrivate::onJobProgressChanged);
}

// Brings the job back to one with no id. Callers that still need the id or the record must have
// copied it beforehand, as syncJob does with the record it fetched.
void JobPrivate::reset()
{
    // Raised first, so that answers still on their way no longer match and cannot fill in the
    // record cleared below.
    ++linkAsked;
    captureJob.disconnectFromServer();
    linked = false;
    // Starts still waiting for their capture id are dropped without being announced.
    pendingStarts.clear();
    qCDebug(lcLibrary) << "jobPrivate::reset()";
    jobData = JobData();
}

void JobPrivate::disconnectFromChanges()
{
    // Two calls are needed because init() connected signals to two receivers, this object and the
    // public job.
    disconnect(&captureJob, nullptr, this, nullptr);
    disconnect(&captureJob, nullptr, job(), nullptr);
}

// Connects and then links to the job whose id is in jobData, waiting for both. A failed connection
// leaves the record in place without a link. A failed link resets everything, so the caller has to
// put the record back if it wants to keep it.
void JobPrivate::connectToServer(bool connect)
{
    if (!connect) {
        captureJob.disconnectFromServer();
        linked = false;
        return;
    }
    Server *s = liveServer();
    if (!s)
        return;
    captureJob.setTimeout(QRPC::timeout());
    try {
        captureJob.connectToServer(s->host().toString(), s->port());
        // A new connection is not yet tied to any job, so the job counts as linked only after
        // linkToModule has succeeded.
        linked = false;
    } catch (const QRPC::AlreadyConnectedException &e) {
        qCWarning(lcLibrary) << "ALREADY CONNECTED";
        qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
        captureJob.disconnectFromServer();
        linked = false;
        return;
    }
    try {
        captureJob.linkToModule(jobData.jobID());
        linked = true;
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[linkJob] - caught exception:" << e.type() << e.reason();
        captureJob.disconnectFromServer();
        linked = false;
        qCDebug(lcLibrary) << "JobPrivate::connectToServer";
        reset();
    }
}

// Waits for the server. True means the record was read, even if the live link could not be made.
// On false the job has been reset and has lost its id.
bool JobPrivate::syncJob(const QUuid &id)
{
    qCDebug(lcLibrary) << "JobPrivate::linkJob" << id;
    // Set before the connection is made, because connectToServer takes the id to link from the
    // record.
    jobData.setJobID(id);
    Server *s = liveServer();
    if (!s) {
        // The server went away with the registry: nothing to read the job from.
        reset();
        return false;
    }
    const std::unique_ptr<JSONClient> client = restClient(s);
    const JobData fetched = client->getJob(id);
    if (client->didError()) {
        reset();
        return false;
    }
    // Only a pending or running job has live news to follow. A finished job, or one still being
    // configured, is read without a link.
    if ((fetched.state() == JobStatePending || fetched.state() == JobStateInProgress) && !linked)
        connectToServer(true);
    // Has to come after connectToServer, whose failed link clears the record. In this order the
    // fetched data survives.
    syncFromServerJob(fetched);
    return true;
}

namespace {

// Carries a worker's result back together with its success, since an empty record alone would not
// show whether the read failed.
struct ReadRecord
{
    bool ok = false;
    JobData record;
};

// Builds the work for the other thread. The target and the id are captured by value, so the worker
// touches nothing of the job, and the REST client is made and used within that one run.
std::function<ReadRecord()> readRecord(const RestTarget &target, const QUuid &id)
{
    return [target, id] {
        ReadRecord read;
        const std::unique_ptr<JSONClient> client = target.client();
        read.record = client->getJob(id);
        read.ok = !client->didError();
        return read;
    };
}

} // namespace

// The same outcome as syncJob, without waiting. One of three things is reported: a record taken, a
// failed read followed by a reset, or a request dropped because something newer replaced it.
void JobPrivate::syncJobAsync(
    const QUuid &id, const std::function<void(bool read)> &done, const std::function<void()> &whenDropped)
{
    // A caller that does not care about the difference is told false when its request is dropped,
    // so it is not left waiting.
    const std::function<void()> dropped = whenDropped ? whenDropped : [done] { done(false); };
    qCDebug(lcLibrary) << "JobPrivate::linkJob" << id;
    jobData.setJobID(id);
    Server *s = liveServer();
    if (!s) {
        reset();
        done(false);
        return;
    }
    // Each request takes a new number. If this one is 4 and another follows with 5, the answer to
    // the first finds 5 and is dropped, so the later request wins whichever answer comes first.
    const quint64 asked = ++linkAsked;
    QPointer<JobPrivate> self(this);
    offThread<ReadRecord>(this, readRecord(RestTarget(s), id), [self, asked, done, dropped](const ReadRecord &read) {
        if (asked != self->linkAsked) {
            dropped();
            return;
        }
        if (!read.ok) {
            self->reset();
            done(false);
            return;
        }
        const JobState state = read.record.state();
        if ((state == JobStatePending || state == JobStateInProgress) && !self->linked) {
            self->connectAndLinkAsync(asked, read.record, done, dropped);
            return;
        }
        self->syncFromServerJob(read.record);
        done(true);
    });
}

// connectToServer(true) without waiting, then the record taken as syncJob takes it.
void JobPrivate::connectAndLinkAsync(quint64 asked, const JobData &record, const std::function<void(bool read)> &done,
    const std::function<void()> &dropped)
{
    Server *s = liveServer();
    if (!s) {
        syncFromServerJob(record);
        done(true);
        return;
    }
    QPointer<JobPrivate> self(this);
    // Asked at the start of each answer. If the object is gone, nothing is called at all. If the
    // request is outdated, the caller is told through dropped, and the state set by the newer
    // request is left alone.
    const auto current = [self, asked, dropped] {
        if (!self)
            return false;
        if (asked == self->linkAsked)
            return true;
        dropped();
        return false;
    };
    captureJob.setTimeout(QRPC::timeout());
    captureJob.connectAsync(
        s->host().toString(), s->port(), [self, current, record, done](const QRPC::Reply<void> &connected) {
            if (!current())
                return;
            try {
                connected.get();
                self->linked = false;
            } catch (const QRPC::AlreadyConnectedException &e) {
                qCWarning(lcLibrary) << "ALREADY CONNECTED";
                qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
                self->captureJob.disconnectFromServer();
                self->linked = false;
                // The record itself was read, so it is kept and reported as read. Only the live
                // signals are missing.
                self->syncFromServerJob(record);
                done(true);
                return;
            }
            self->captureJob.linkToModuleAsync(
                record.jobID(), [self, current, record, done](const QRPC::Reply<void> &linked) {
                    if (!current())
                        return;
                    try {
                        linked.get();
                        self->linked = true;
                    } catch (const QRPC::Exception &e) {
                        qCWarning(lcLibrary) << "[linkJob] - caught exception:" << e.type() << e.reason();
                        self->captureJob.disconnectFromServer();
                        self->linked = false;
                        qCDebug(lcLibrary) << "JobPrivate::connectToServer";
                        // The reset also raises linkAsked and clears the record, which is why the
                        // record is put back after it and not before. The currency test has
                        // already been passed at this point.
                        self->reset();
                    }
                    self->syncFromServerJob(record);
                    done(true);
                });
        });
}

void JobPrivate::linkJob()
{
    if (linked)
        return;
    connectToServer(true);
    // Reads the record after linking, to catch what changed before the signals came through. If
    // the link failed, the reset has cleared the id and this call returns at once.
    syncFromServerJob();
}

// Gives up the live signals only. The record stays readable, unlike after reset().
void JobPrivate::unlinkJob()
{
    captureJob.disconnectFromServer();
    linked = false;
}

// Reads the record again and waits for it. A failed read keeps the present record, and no change
// signal is sent either way.
void JobPrivate::syncFromServerJob()
{
    if (jobData.jobID().isNull())
        return;
    Server *s = liveServer();
    if (!s)
        return;
    const std::unique_ptr<JSONClient> client = restClient(s);
    const JobData fetched = client->getJob(jobData.jobID());
    if (!client->didError())
        syncFromServerJob(fetched);
}

void JobPrivate::syncFromServerJobAsync()
{
    if (jobData.jobID().isNull())
        return;
    Server *s = liveServer();
    if (!s)
        return;
    const QUuid id = jobData.jobID();
    // The number is read but not raised: a refresh must not cancel a link being made, while a
    // reset or a newer link does cancel the refresh.
    const quint64 asked = linkAsked;
    // Taken only while the record is as it was when asked: a signal or a local change since then
    // is newer than what the server answers.
    const QVariant asWas = jobData.toJSON();
    QPointer<JobPrivate> self(this);
    offThread<ReadRecord>(this, readRecord(RestTarget(s), id), [self, asked, asWas](const ReadRecord &read) {
        // The last test skips an answer that brings nothing new, so listeners get no needless
        // change signal.
        if (!read.ok || asked != self->linkAsked || self->jobData.toJSON() != asWas || read.record.toJSON() == asWas)
            return;
        self->syncFromServerJob(read.record);
        emit self->job()->changed();
    });
}

// Replaces the whole record, so local edits that were not sent to the server are lost.
void JobPrivate::syncFromServerJob(const JobData &data)
{
    jobData = data;
}

// Deletes the job on the server only. The local record and the link stay until reset().
bool JobPrivate::destroy()
{
    Server *s = liveServer();
    if (!s)
        return false;
    const std::unique_ptr<JSONClient> client = restClient(s);
    return succeeded(*client, client->deleteJob(jobData.jobID()));
}

const JobOutputData &JobPrivate::firstOutput() const
{
    return job()->output(0);
}

void JobPrivate::onServerConnectionChanged(bool connected)
{
    // Raising the number drops the answer when it comes. The record is kept, so that the job can
    // be read again by its id once the server is back.
    if (!connected) {
        // A re-read under way belongs to the connection that went.
        ++linkAsked;
        captureJob.disconnectFromServer();
        linked = false;
        return;
    }
    const JobState state = jobData.state();
    // A finished job no longer changes and a job without an id cannot be looked up, so neither is
    // read again.
    if (state == JobStateComplete || state == JobStateFailed || jobData.jobID().isNull())
        return;
    qCDebug(lcLibrary) << "JobPrivate::onServerConnectionChanged";
    captureJob.disconnectFromServer();
    // Needed because syncJobAsync makes a link only when none is marked. With the old mark left
    // standing, the job would be read but get no more signals.
    linked = false;
    // Listeners learn of the record read again, or of the job given up, only once it is over.
    QPointer<JobPrivate> self(this);
    syncJobAsync(
        jobData.jobID(),
        [self](bool read) {
            if (!self)
                return;
            if (!read)
                qCWarning(lcLibrary) << "JobPrivate::onServerConnectionChanged: the job could not be read again";
            emit self->job()->changed();
        },
        [] { qCDebug(lcLibrary) << "JobPrivate::onServerConnectionChanged: a re-read given up"; });
}

void JobPrivate::onRecordingStarted(const QString &filepath, const Media::Timecode &t)
{
    qCDebug(lcLibrary) << "Job::onRecordingStarted" << filepath << t;
    // Only the first start fills in the actual time. Further starts of the same job leave it
    // alone, and the comparison with the requested time is made just that once.
    if (jobData.actualStartTimecode().isNull()) {
        jobData.setActualStartTimecode(t);
        const Media::Timecode requested = jobData.requestedStartTimecode();
        if (!requested.isNull() && !(requested == t))
            qCWarning(lcLibrary) << "recording did not start at expected time: expected" << requested << "but was" << t;
    }
    jobData.setState(JobStateInProgress);
    // Listeners read the capture id as soon as the start is announced, so the start is announced
    // once the id has come back; a reset meanwhile drops it with the link it came over.
    pendingStarts.append({filepath, t});
    const quint64 asked = linkAsked;
    QPointer<JobPrivate> self(this);
    captureJob.getCaptureIDAsync([self, asked](const QRPC::Reply<qint32> &reply) {
        if (!self || asked != self->linkAsked)
            return;
        try {
            self->jobData.setCaptureDatabaseID(reply.get());
        } catch (const QRPC::Exception &e) {
            // Without an id the start is still announced, with whatever capture id the record
            // holds.
            qCWarning(lcLibrary) << "[Job::getCaptureID] - caught exception:" << e.type() << e.reason();
        }
        // Each answer announces the oldest waiting start. The list may already be empty, because
        // the end of the recording announces what is waiting without waiting for the answers.
        if (!self->pendingStarts.isEmpty())
            self->announceStart(self->pendingStarts.takeFirst());
    });
}

void JobPrivate::announceStart(const PendingStart &start)
{
    qCDebug(lcLibrary) << "Job::onRecordingStarted: sequence id:" << jobData.captureDatabaseID()
                       << "progress:" << jobData.progress();
    emit job()->recordingStarted(start.path, start.at);
    emit job()->changed();
}

// Each start is taken off the list before it is announced, so an answer arriving later, or a
// listener that leads back here, cannot announce it twice.
void JobPrivate::announcePendingStarts()
{
    while (!pendingStarts.isEmpty())
        announceStart(pendingStarts.takeFirst());
}

void JobPrivate::onRecordingFinalized(const QString &filepath, const Media::Timecode &t)
{
    qCDebug(lcLibrary) << "Job::onRecordingFinalized" << filepath << t;
    emit job()->recordingFinalized(filepath, t);
}

void JobPrivate::onRecordingTerminated(int captureID, const QString &msg)
{
    qCDebug(lcLibrary) << "Job::onRecordingTerminated";
    // A start whose id is still on its way is announced first, with the id the end names.
    if (!pendingStarts.isEmpty()) {
        // A negative number brings no id, and the one in the record then stays.
        if (captureID >= 0)
            jobData.setCaptureDatabaseID(captureID);
        announcePendingStarts();
    }
    captureJob.disconnectFromServer();
    linked = false;
    // A failure is final: when the end follows onRecordingFailed, the job stays failed and does
    // not turn complete.
    if (jobData.state() != JobStateFailed)
        jobData.setState(JobStateComplete);
    if (!msg.isEmpty())
        jobData.addEvent(errorEvent(msg, QStringLiteral("ingest:job:terminated")));
    emit job()->recordingTerminated(msg);
    emit job()->changed();
}

void JobPrivate::onRecordingFailed(const QString &filepath, const QString &msg)
{
    qCDebug(lcLibrary) << "Job::onRecordingFailed" << filepath << msg;
    // Starts come before the failure, so listeners never see a recording fail that they were not
    // told had begun.
    announcePendingStarts();
    // The state and the event are set before the signals go out, because listeners read them from
    // the job. The link is left up here.
    jobData.setState(JobStateFailed);
    jobData.addEvent(errorEvent(msg, QStringLiteral("ingest:job:failed")));
    emit job()->recordingFailed(filepath, msg);
    emit job()->changed();
}

void JobPrivate::onJobChanged()
{
    qCDebug(lcLibrary) << "JobPrivate::onJobChanged" << this;
}

void JobPrivate::onJobStateChanged(const JobState &state)
{
    qCDebug(lcLibrary) << "JobPrivate::onJobStateChanged" << this << state;
    // Has to be set before the re-read below, which remembers the record as it is when asked. Set
    // afterwards, it would make the record differ and the answer would be thrown away.
    jobData.setState(state);
    // The server's record follows by queued reply, with a second change signal.
    if (state != JobStateFailed && state != JobStateComplete && linked)
        syncFromServerJobAsync();
    emit job()->changed();
}

void JobPrivate::onDiskFilledUp(const QString &msName, const Media::Timecode &tc)
{
    // The event is added only if the job has no error yet, so a repeated signal does not pile up
    // events and an earlier error is not followed by this one. The signal is passed on in either
    // case.
    if (msName == QLatin1String("Proxy Storage") && !jobData.hasEvents(JobEventData::SeverityError))
        jobData.addEvent(errorEvent(QCoreApplication::translate("Ingest::JobPrivate", "Proxy Storage filled up"),
            QStringLiteral("ingest:job:proxy_storage_full")));
    emit job()->diskFilledUp(msName, tc);
}

void JobPrivate::onJobProgressChanged(int pc)
{
    // Progress that arrives before the start or after the end is ignored, so it cannot change the
    // figure of a finished job.
    if (jobData.state() != JobStateInProgress)
        return;
    if (pc < 0 || pc > 100) {
        qCWarning(lcLibrary) << "Job::onPollTimeout: progress looks odd" << pc;
        // Kept within range for whoever shows it: 104 becomes 100 and -3 becomes 0.
        pc = qBound(0, pc, 100);
    }
    jobData.setProgress(pc);
    emit job()->progressChanged(pc);
}

ScheduledJobPrivate::ScheduledJobPrivate(Job *job)
    : JobPrivate(job)
{
    qCDebug(lcLibrary) << "ScheduledJobPrivate::CTOR" << this;
}

// ---- Job

Job::Job(QObject *parent)
    : Job(nullptr, parent)
{
}

// Takes ownership of the given private object, or makes a plain one. init() waits for the
// constructor body because it connects signals to this object, which must be a complete QObject by
// then.
Job::Job(JobPrivate *d, QObject *parent)
    : HasImpl(d ? d : new JobPrivate(this), parent)
{
    this->d()->init();
}

Job::~Job()
{
    // The signals are cut first, so that dropping the connection in reset() cannot reach a job
    // that is being destroyed. Deleting the private object then clears the guarded pointers held
    // by answers still under way.
    d()->disconnectFromChanges();
    d()->reset();
    // This base never deletes its private object: the job that made it does.
    delete impl;
    impl = nullptr;
}

JobPrivate *Job::d() const
{
    return static_cast<JobPrivate *>(impl);
}

void Job::reset()
{
    d()->reset();
}

bool Job::destroy()
{
    return d()->destroy();
}

void Job::disconnectFromChanges()
{
    d()->disconnectFromChanges();
}

// A job counts as valid once it has an id. A reset or a failed read takes the id away again.
bool Job::isValid() const
{
    return !d()->jobData.jobID().isNull();
}

QUuid Job::jobID() const
{
    return d()->jobData.jobID();
}

const JobData &Job::jobData() const
{
    return d()->jobData;
}

JobState Job::state() const
{
    return d()->jobData.state();
}

int Job::progress() const
{
    return d()->jobData.progress();
}

int Job::captureID() const
{
    return d()->jobData.captureDatabaseID();
}

QString Job::user() const
{
    return d()->jobData.user();
}

int Job::order() const
{
    return d()->jobData.order();
}

JobType Job::jobType() const
{
    return d()->jobData.jobType();
}

QString Job::jobName() const
{
    return d()->jobData.jobName();
}

void Job::setJobName(const QString &name)
{
    d()->jobData.setJobName(name);
}

QString Job::error() const
{
    return d()->jobData.eventsAsString(QStringLiteral(", "), JobEventData::SeverityError, JobEventData::SeverityError);
}

bool Job::isAwaitingTranfer() const
{
    return state() == JobStateConfiguring;
}

// Tests the configured state, not JobStatePending, which is what isRunning answers for. A job
// handed over with start() is pending in this sense until the server moves it on.
bool Job::isPending() const
{
    return state() == JobStateConfigured;
}

bool Job::configured() const
{
    return state() == JobStateConfigured;
}

bool Job::isRunning() const
{
    return state() == JobStatePending;
}

bool Job::isRecording() const
{
    return state() == JobStateInProgress;
}

bool Job::isComplete() const
{
    return state() == JobStateComplete;
}

bool Job::failed() const
{
    return state() == JobStateFailed;
}

void Job::setServer(Server *server)
{
    d()->server = server;
    if (!server)
        return;
    // Cleared first, so that setting the same server twice leaves one connection and a
    // reconnection does not start two re-reads.
    disconnect(server, nullptr, d(), nullptr);
    // Connected by name, so the slot has to keep exactly this signature: a mismatch shows only as
    // a warning at run time, not when building.
    connect(server, SIGNAL(connectionChanged(bool)), d(), SLOT(onServerConnectionChanged(bool)));
}

Server *Job::server() const
{
    return d()->liveServer();
}

bool Job::syncJob(const QUuid &id)
{
    Timer timer(QStringLiteral("sync job"), true);
    return d()->syncJob(id);
}

void Job::syncJobAsync(const QUuid &id, const std::function<void(bool read)> &done)
{
    d()->syncJobAsync(id, done);
}

bool Job::linkJob()
{
    d()->linkJob();
    return true;
}

// Links to a job whose record the caller already has, so nothing is read over REST. Here a job
// without a link is of no use: a failed connection or link resets it, where syncJobAsync would
// keep the record.
void Job::linkJobAsync(const JobData &record, const std::function<void(bool linked)> &done)
{
    JobPrivate *p = d();
    Server *s = p->liveServer();
    p->captureJob.disconnectFromServer();
    p->linked = false;
    p->syncFromServerJob(record);
    if (!s) {
        p->reset();
        done(false);
        return;
    }
    const QUuid id = record.jobID();
    // Taken after the no-server case, which ends in a reset of its own. From here on, any reset or
    // newer request makes this link outdated.
    const quint64 asked = ++p->linkAsked;
    QPointer<JobPrivate> self(p);
    // The single way out for each later step, so that the currency test, the reset on failure and
    // the report to the caller stay together. If the object is gone, the caller hears nothing.
    auto give = [self, asked, done](bool linked) {
        if (!self)
            return;
        // A reset or a newer link meanwhile: this one is given up.
        if (asked != self->linkAsked) {
            done(false);
            return;
        }
        if (!linked)
            self->reset();
        self->linked = linked;
        done(linked);
    };
    p->captureJob.setTimeout(QRPC::timeout());
    p->captureJob.connectAsync(s->host().toString(), s->port(), [self, id, give](const QRPC::Reply<void> &reply) {
        if (!self)
            return;
        try {
            reply.get();
        } catch (const QRPC::AlreadyConnectedException &e) {
            qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
            give(false);
            return;
        }
        self->captureJob.linkToModuleAsync(id, [give](const QRPC::Reply<void> &linked) {
            try {
                linked.get();
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[linkJob] - caught exception:" << e.type() << e.reason();
                give(false);
                return;
            }
            give(true);
        });
    });
}

// No change signal goes out, so whoever hands over the record has to tell the listeners.
void Job::takeServerRecord(const JobData &record)
{
    d()->syncFromServerJob(record);
}

void Job::unlinkJob()
{
    d()->unlinkJob();
}

// Sends the given record and takes it over only once the server has accepted it, so a refusal
// leaves the local one as it was. A job without an id may take the id given, but one that has an
// id never changes to another.
bool Job::setJobData(const JobData &data)
{
    const QUuid current = d()->jobData.jobID();
    if (!data.jobID().isNull() && !current.isNull() && data.jobID() != current) {
        qCWarning(lcLibrary) << "Job::setJobData: can't swap in a different job";
        return false;
    }
    if (data.jobID().isNull()) {
        qCWarning(lcLibrary) << "Job::setJobData: can't update a job with no id";
        return false;
    }
    // The state that counts is that of the record held, not of the one given.
    if (d()->jobData.state() != JobStateConfiguring) {
        qCWarning(lcLibrary) << "Job::setJobData: can't update a job that isn't in configuring state";
        return false;
    }
    Server *s = d()->liveServer();
    if (!s)
        return false;
    const std::unique_ptr<JSONClient> client = restClient(s);
    if (!succeeded(*client, client->updateJob(data)))
        return false;
    d()->jobData = data;
    emit changed();
    return true;
}

// Sends the record as it stands, which is how the changes made by the local setters reach the
// server. If the server refuses, those changes stay in the local record.
bool Job::updateJobData()
{
    const JobData &data = d()->jobData;
    if (data.jobID().isNull()) {
        qCWarning(lcLibrary) << "Job::setJobData: can't update a job with no id";
        return false;
    }
    if (data.state() != JobStateConfiguring) {
        qCWarning(lcLibrary) << "Job::setJobData: can't update a job that isn't in configuring state";
        return false;
    }
    Server *s = d()->liveServer();
    if (!s)
        return false;
    const std::unique_ptr<JSONClient> client = restClient(s);
    if (!succeeded(*client, client->updateJob(data)))
        return false;
    emit changed();
    return true;
}

bool Job::start()
{
    Server *s = d()->liveServer();
    if (!s)
        return false;
    const std::unique_ptr<JSONClient> client = restClient(s);
    if (!succeeded(*client, client->startJob(jobID())))
        return false;
    // The server has only accepted the job. The recording state follows with the signals, and no
    // change signal is sent here, unlike in setConfigured.
    d()->jobData.setState(JobStateConfigured);
    return true;
}

void Job::setConfigured(bool)
{
    Server *s = d()->liveServer();
    if (!s)
        return;
    // The same request as in start(), but listeners are told of the new state.
    const std::unique_ptr<JSONClient> client = restClient(s);
    if (!succeeded(*client, client->startJob(jobID())))
        return;
    d()->jobData.setState(JobStateConfigured);
    emit changed();
}

// Goes over the live link and not over REST. The state is not changed here: onRecordingTerminated
// sets it when the recording has really ended.
bool Job::stop()
{
    try {
        d()->captureJob.stop();
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[stop] - caught exception:" << e.type() << e.reason();
        return false;
    }
    return true;
}

void Job::setStarted()
{
    const JobState state = d()->jobData.state();
    // Moves forward only. If a signal has already brought the job to recording, a late call must
    // not set it back to configured.
    if (state == JobStateInvalid || state == JobStateConfiguring)
        d()->jobData.setState(JobStateConfigured);
}

void Job::stopAsync()
{
    // The callback captures nothing of the job, so the job may be deleted before the answer comes.
    d()->captureJob.stopAsync([](const QRPC::Reply<void> &reply) {
        try {
            reply.get();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[stop] - caught exception:" << e.type() << e.reason();
        }
    });
}

bool Job::chunkNow(const Media::Timecode &at)
{
    Server *s = d()->liveServer();
    if (!s)
        return false;
    const std::unique_ptr<JSONClient> client = restClient(s);
    return succeeded(*client, client->chunkJob(jobID(), at));
}

// Changes the local record only, as setStopTime does. onRecordingStarted later compares the actual
// start with this time.
void Job::setStartTime(const Media::Timecode &time)
{
    d()->jobData.setRequestedStartTimecode(time);
}

void Job::setStopTime(const Media::Timecode &time)
{
    d()->jobData.setRequestedEndTimecode(time);
}

Media::Timecode Job::requestedStartTime() const
{
    return d()->jobData.requestedStartTimecode();
}

Media::Timecode Job::stopTime() const
{
    return d()->jobData.requestedEndTimecode();
}

Media::Timecode Job::actualStartTime() const
{
    return d()->jobData.actualStartTimecode();
}

// ---- outputs, sources and schedule

namespace {

// Runs change on output `index` of every source of the first channel that has one.
template<typename Change>
bool changeOutputs(JobData &data, int index, Change change)
{
    // Callers report true only for a real change, so a missing channel or source gives false, just
    // like a value that was already set.
    if (data.channels().isEmpty() || data.channels().first().sources().isEmpty())
        return false;
    bool changed = false;
    for (JobSourceData &source : data.channels().first().sources()) {
        // The index is checked for each source on its own. With index 1 and two sources that have
        // two outputs and one, only the first source is changed.
        if (index < 0 || index >= source.outputs().size())
            continue;
        // The loop goes on after a change, so the sources of the channel stay in step. One changed
        // output is enough for true.
        if (change(source.outputs()[index]))
            changed = true;
    }
    return changed;
}

} // namespace

// Reading goes by the first source of the first channel, while the setters change all sources of
// that channel. The first source therefore speaks for the others.
int Job::outputCount() const
{
    const JobData &data = d()->jobData;
    if (data.channels().isEmpty() || data.channels().first().sources().isEmpty())
        return 0;
    return data.channels().first().sources().first().outputs().size();
}

// The reference points into the record and must not be kept across a change to it. An index
// outside the range gives a shared empty output, so callers need not check first.
const JobOutputData &Job::output(int index) const
{
    if (index < 0 || index >= outputCount())
        return emptyOutput();
    return d()->jobData.channels().first().sources().first().outputs().at(index);
}

QString Job::clipName() const
{
    return output(0).clipname;
}

StringTokenList Job::clipNameTokens() const
{
    return output(0).clipnameTokens;
}

void Job::setClipName(const QString &name, const QStringList &)
{
    // The name is set in a copy, because setJobData compares with the record held and takes the
    // copy over only when the server agrees. This needs a job that is still being configured.
    JobData copy = d()->jobData;
    if (copy.isValid() && !name.isEmpty() && outputCount() > 0) {
        copy.channels().first().sources().first().outputs().first().clipname = name;
        setJobData(copy);
        qCDebug(lcLibrary) << "Job::setClipName set name:" << name;
        return;
    }
    qCWarning(lcLibrary) << "Job::setClipName unable to set name:" << name;
}

bool Job::setAudioChannels(const QBitArray &channels, int index)
{
    // The custom configuration can only take channels away: with 1111 wanted and 1100 allowed,
    // 1100 is set. Without a valid configuration, or without a channel list in it, the wanted ones
    // stand.
    QBitArray wanted = channels;
    const Qorm::CustomConfiguration &configuration = CustomUI::instance()->configuration();
    if (configuration.isValid()) {
        const Maybe<QBitArray> allowed = configuration.data().audioChannels();
        if (allowed.isPresent()) {
            // Bitwise and of arrays of different sizes takes the longer size.
            wanted &= allowed.value();
        }
    }
    return changeOutputs(d()->jobData, index, [&wanted](JobOutputData &output) {
        // An output without a channel list is compared as an empty one. The comparison includes
        // the size, so the same bits in a longer array count as a change.
        const QBitArray current = output.audioChannels.isPresent() ? output.audioChannels.value() : QBitArray();
        if (current == wanted)
            return false;
        output.audioChannels.set(wanted);
        return true;
    });
}

bool Job::setDataChannels(bool enabled, int index)
{
    return changeOutputs(d()->jobData, index, [enabled](JobOutputData &output) {
        // A value not set counts as off, so switching off an output that never had one reports no
        // change and leaves it unset.
        const bool current = output.captureData.isPresent() && output.captureData.value();
        if (current == enabled)
            return false;
        output.captureData.set(enabled);
        return true;
    });
}

bool Job::setOutputDestination(const Qorm::MediaSpaceData &space, const QString &directory, int index)
{
    return changeOutputs(d()->jobData, index, [&space, &directory](JobOutputData &output) {
        // Only an output that already has a location is given another one.
        if (output.locations.isEmpty())
            return false;
        const JobOutputLocationData &first = output.locations.first();
        if (first.mediaSpaceID() == space.mediaSpaceUUID() && first.directory() == directory)
            return false;
        JobOutputLocationData location;
        location.setMediaSpaceData(space);
        location.setDirectory(directory);
        // The new location replaces the whole list, not just its first entry.
        output.locations = {location};
        return true;
    });
}

bool Job::setChunkLength(int seconds, int index)
{
    return changeOutputs(d()->jobData, index, [seconds](JobOutputData &output) {
        if (output.chunkLengthSeconds == seconds)
            return false;
        output.chunkLengthSeconds = seconds;
        return true;
    });
}

bool Job::setCropCoordinates(const QRect &rect, int index)
{
    return changeOutputs(d()->jobData, index, [&rect](JobOutputData &output) {
        // A rectangle not set differs from any given one, even an empty one, so the first call
        // always sets it.
        if (output.croppingRect.isPresent() && output.croppingRect.value() == rect)
            return false;
        output.croppingRect.set(rect);
        return true;
    });
}

// Covers all channels, unlike the output methods. sourceNames walks the record in the same order,
// so entry n of both lists belongs to the same source.
QList<QUuid> Job::sourceIDs() const
{
    QList<QUuid> ids;
    for (const JobChannelData &channel : d()->jobData.channels())
        for (const JobSourceData &source : channel.sources())
            ids << source.sourceID();
    return ids;
}

QStringList Job::sourceNames() const
{
    QStringList names;
    for (const JobChannelData &channel : d()->jobData.channels())
        for (const JobSourceData &source : channel.sources())
            names << source.sourceName();
    return names;
}

// One entry for each source, with a dash where there is no router input, so that positions match
// sourceNames. Inputs 3, 0 and 7 give "3", "-" and "7". If no source has one, the result is a
// single dash however many sources there are, and also when there are none.
QStringList Job::sourceRouterInputs() const
{
    const QString none = QStringLiteral("-");
    QStringList inputs;
    bool any = false;
    for (const JobChannelData &channel : d()->jobData.channels())
        for (const JobSourceData &source : channel.sources()) {
            if (source.routerInput() > 0) {
                any = true;
                inputs << QString::number(source.routerInput());
            } else {
                inputs << none;
            }
        }
    return any ? inputs : QStringList {none};
}

bool Job::fileDataIsComplete(const RequiredFields &fields) const
{
    const JobOutputData &first = output(0);
    for (const RequiredField &field : fields) {
        QString value;
        // The custom mark is tested first, so a custom field that happens to be called "take" is
        // looked up among the custom data.
        if (field.isCustom)
            value = first.customData(field.key).toString();
        else if (field.key == QLatin1String("clipname"))
            value = first.clipname;
        else if (field.key == QLatin1String("project"))
            value = first.project;
        else if (field.key == QLatin1String("scene"))
            value = first.scene;
        else if (field.key == QLatin1String("take"))
            value = first.take;
        else if (field.key == QLatin1String("tape"))
            value = first.tape;
        else if (field.key == QLatin1String("comment"))
            value = first.comment;
        // A key that none of the branches knows leaves the value empty and so makes the data
        // incomplete. With no required fields at all, the data is complete.
        if (value.isEmpty())
            return false;
    }
    return true;
}

// Returns the picture at once if it is in. Otherwise it starts the read and returns a null image,
// and thumbnailChanged or thumbnailFailed follows. A job without a thumbnail id starts nothing.
QImage Job::thumbnail() const
{
    JobPrivate *p = d();
    const QString id = p->jobData.thumbnailID();
    if (!p->thumbnail.isNull() || id.isEmpty()) {
        if (p->thumbnail.isNull())
            qCWarning(lcLibrary) << "no thumbnail";
        return p->thumbnail;
    }
    // The picture is read on a worker; until it is in, the caller shows its placeholder.
    if (p->thumbnailAsked != id) {
        p->thumbnailAsked = id;
        QPointer<JobPrivate> self(p);
        offThread<QImage>(
            p, [id] { return QormAPI::getThumbnailImage(id); },
            [self, id](const QImage &image) {
                if (!self || self->thumbnailAsked != id)
                    return;
                // Cleared before any signal goes out, so that isThumbnailPending is already false
                // for listeners, and so that a later call can try again after a failure.
                self->thumbnailAsked.clear();
                // Another record came meanwhile: its own picture is asked for when wanted.
                if (self->jobData.thumbnailID() != id)
                    return;
                if (image.isNull()) {
                    qCWarning(lcLibrary) << "no thumbnail";
                    emit self->job()->thumbnailFailed();
                    return;
                }
                self->thumbnail = image;
                emit self->job()->thumbnailChanged(image);
            });
    }
    return {};
}

bool Job::isThumbnailPending() const
{
    return !d()->thumbnailAsked.isEmpty();
}

// Position 0 is a real channel, so -1 stands for a job without a channel or without a position.
int Job::channel() const
{
    const JobData &data = d()->jobData;
    if (data.channels().isEmpty())
        return -1;
    const Maybe<unsigned int> position = data.channels().first().channelPosition();
    return position.isPresent() ? int(position.value()) : -1;
}

// ---- ScheduledJob

ScheduledJob::ScheduledJob(QObject *parent)
    : Job(new ScheduledJobPrivate(this), parent)
{
}

// The private object made in the constructor is deleted by the base class, so nothing is left to
// do here.
ScheduledJob::~ScheduledJob() = default;

// Like the other schedule setters, this changes the local record without a signal. It reaches the
// server with the next updateJobData.
void ScheduledJob::setStartDate(const QDate &date)
{
    d()->jobData.schedule().setStartDate(date);
}

QDate ScheduledJob::startDate() const
{
    return d()->jobData.schedule().startDate();
}

void ScheduledJob::setRepeatInterval(const TimeInterval &interval)
{
    d()->jobData.schedule().setRepeatInterval(interval);
}

TimeInterval ScheduledJob::repeatInterval() const
{
    return d()->jobData.schedule().repeatInterval();
}

void ScheduledJob::setRepeatCount(int count)
{
    d()->jobData.schedule().setRepeatCount(count);
}

int ScheduledJob::repeatCount() const
{
    return d()->jobData.schedule().repeatCount();
}

int ScheduledJob::repeat() const
{
    return int(d()->jobData.schedule().currentRepeat());
}

} // namespace Ingest
