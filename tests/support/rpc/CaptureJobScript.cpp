/*
 * Plays the per-job capture object for tests: jobs are kept by id, and each client connection is
 * linked to at most one of them. A client first links its connection, and later calls find their
 * job through that link rather than through an id argument. Signals take the opposite way, from a
 * job id to the connections linked to it. Lookups and changes happen under the state's mutex,
 * while sending is done after it is released, from a copied list of connections.
 */
#include "CaptureJobScript.h"

#include <QHash>

#include <mutex>

namespace TestRpc {

struct CaptureJobState : ObjectState
{
    QHash<QUuid, CaptureJobScript::Job> jobs;
    // One connection has at most one job, but several connections can follow the same job.
    QHash<int, QUuid> links; // by connection

    // The pointer leads into the hash, so it is valid only under the lock and until a job is
    // added. A connection without a link looks up the null id, which finds nothing as long as no
    // job was added under a null id.
    CaptureJobScript::Job *linked(int connection)
    {
        const auto job = jobs.find(links.value(connection));
        return job == jobs.end() ? nullptr : &*job;
    }

    // Searches all links, since they are stored by connection. The order of the result is that of
    // the hash and not the order of linking.
    QList<int> connectionsOf(const QUuid &id) const
    {
        QList<int> connections;
        for (auto link = links.cbegin(); link != links.cend(); ++link) {
            if (link.value() == id)
                connections.append(link.key());
        }
        return connections;
    }
};

namespace {

Answer notLinked()
{
    return Answer::exception(QStringLiteral("ModuleException"), QStringLiteral("not linked to a job"));
}

} // namespace

CaptureJobScript::CaptureJobScript(Server &server)
    : CaptureJobScript(server, std::make_shared<CaptureJobState>())
{
}

CaptureJobScript::CaptureJobScript(Server &server, std::shared_ptr<CaptureJobState> state)
    : ScriptedObject(server, objectName(), state)
    , m_state(std::move(state))
{
    install();
}

CaptureJobScript::~CaptureJobScript() = default;

void CaptureJobScript::install()
{
    const QString name = m_name;
    Server *server = &m_server;
    const std::shared_ptr<CaptureJobState> state = m_state;
    // Runs the given answer with the mutex held, so such an answer must not call back into the
    // script's public methods, which lock it again. Start and stop send signals and are therefore
    // registered without this helper.
    const auto locked = [server, name, state](qint32 method, auto answer) {
        server->handle(name, method, [state, answer](const Call &call) {
            std::lock_guard<std::mutex> lock(state->mutex);
            return answer(*state, call);
        });
    };

    // Linking again replaces the connection's previous job. A failed attempt leaves the old link
    // as it was.
    locked(1, [](CaptureJobState &s, const Call &call) {
        QUuid id;
        call.read(id);
        if (!s.jobs.contains(id))
            return Answer::exception(QStringLiteral("ModuleException"), QStringLiteral("no such job"));
        s.links.insert(call.connection, id);
        return Answer::ok();
    });
    // Succeeds for a connection without a link too.
    locked(2, [](CaptureJobState &s, const Call &call) {
        s.links.remove(call.connection);
        return Answer::ok();
    });
    // Start and stop: the state, then the recording's own signal, to the job's connections.
    const auto recording = [server, state](qint32 method, JobState newState, qint32 event) {
        server->handle(objectName(), method, [server, state, newState, event](const Call &call) {
            QList<int> listeners;
            // Filled under the lock, because the job pointer must not be used once it is released.
            QByteArray eventPayload;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                Job *job = state->linked(call.connection);
                if (!job)
                    return notLinked();
                // The previous state is not checked: starting a job that is already in progress
                // succeeds and sends both signals again.
                job->state = newState;
                listeners = state->connectionsOf(job->id);
                eventPayload = signalPayload(event, job->path, job->currentTime);
            }
            for (int connection : qAsConst(listeners)) {
                // Each connection gets the new state first and the recording signal second, so a
                // client handling the second already knows the state.
                server->sendSignalTo(connection, signalPayload(8, newState));
                server->sendSignalTo(connection, eventPayload);
            }
            return Answer::ok();
        });
    };
    recording(3, JobStateInProgress, 1);
    recording(4, JobStateStopped, 2);
    // Unlike the other queries, this answers a connection without a link with -1 instead of an
    // exception.
    locked(5, [](CaptureJobState &s, const Call &call) {
        const Job *job = s.linked(call.connection);
        return Answer::ok(job ? job->captureId : qint32(-1));
    });
    locked(6, [](CaptureJobState &s, const Call &call) {
        const Job *job = s.linked(call.connection);
        if (!job)
            return notLinked();
        return Answer::ok(job->currentTime);
    });
    // Without a link, or in any state but in progress, the answer is false and nothing is stored.
    // The given time is appended as it came, without comparing it with the job's current time.
    locked(7, [](CaptureJobState &s, const Call &call) {
        Media::Timecode at;
        call.read(at);
        Job *job = s.linked(call.connection);
        if (!job || job->state != JobStateInProgress)
            return Answer::ok(false);
        job->chunks.append(at);
        return Answer::ok(true);
    });
}

// A job with the same id is replaced whole, including its state and chunks. Connections linked to
// that id stay linked and see the new job.
void CaptureJobScript::addJob(const Job &job)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->jobs.insert(job.id, job);
}

// Returns a copy, so later changes do not show in it. An unknown id gives a default job with
// captureId -1.
CaptureJobScript::Job CaptureJobScript::job(const QUuid &id) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->jobs.value(id);
}

// Only stores the time, which getCurrentTime and the next start or stop then report; no signal is
// sent, and an unknown id is ignored.
void CaptureJobScript::setCurrentTime(const QUuid &id, const Media::Timecode &time)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto job = m_state->jobs.find(id);
    if (job != m_state->jobs.end())
        job->currentTime = time;
}

QUuid CaptureJobScript::linkedJob(int connection) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->links.value(connection);
}

// Common path of the signals a test sends. The listeners are copied under the lock and served
// after it, so a connection that links in between misses this signal, and without listeners
// nothing is sent.
void CaptureJobScript::send(const QUuid &id, const QByteArray &payload)
{
    QList<int> listeners;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        listeners = m_state->connectionsOf(id);
    }
    for (int connection : qAsConst(listeners))
        m_server.sendSignalTo(connection, payload);
}

void CaptureJobScript::sendPingClient(const QUuid &id)
{
    send(id, signalPayload(0));
}

// Sends the signal only: the stored job keeps its state, path and time, and the values given need
// not match them.
void CaptureJobScript::sendRecordingStarted(const QUuid &id, const QString &path, const Media::Timecode &start)
{
    send(id, signalPayload(1, path, start));
}

void CaptureJobScript::sendRecordingFinalized(const QUuid &id, const QString &path, const Media::Timecode &end)
{
    send(id, signalPayload(2, path, end));
}

void CaptureJobScript::sendRecordingFailed(const QUuid &id, const QString &path, const QString &message)
{
    send(id, signalPayload(3, path, message));
}

// The cast settles the type that goes into the payload, so it does not depend on how the platform
// defines int.
void CaptureJobScript::sendDiskFillingUp(const QUuid &id, const QString &spaceName, int frames)
{
    send(id, signalPayload(4, spaceName, qint32(frames)));
}

void CaptureJobScript::sendDiskFilledUp(const QUuid &id, const QString &spaceName, const Media::Timecode &time)
{
    send(id, signalPayload(5, spaceName, time));
}

// Does not stop the stored job; a test that wants later calls to see another state calls setState
// as well.
void CaptureJobScript::sendRecordingTerminated(const QUuid &id, int captureId, const QString &message)
{
    send(id, signalPayload(6, qint32(captureId), message));
}

void CaptureJobScript::sendJobChanged(const QUuid &id)
{
    send(id, signalPayload(7));
}

// Changes the state without the recording signal that a client's start or stop would add. The lock
// has to end before send, which takes the same mutex and would otherwise deadlock. An unknown id
// changes nothing and reaches nobody, since links exist only to added jobs.
void CaptureJobScript::setState(const QUuid &id, JobState state)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const auto job = m_state->jobs.find(id);
        if (job != m_state->jobs.end())
            job->state = state;
    }
    send(id, signalPayload(8, state));
}

// The percentage is passed on unchecked, so a test can send values outside 0 to 100.
void CaptureJobScript::sendProgressChanged(const QUuid &id, int percent)
{
    send(id, signalPayload(9, qint32(percent)));
}

} // namespace TestRpc
