/*
 * Registers numbered handlers that answer restore and backup requests from memory, and sends the
 * matching signals to clients. The handlers and the test-facing methods meet in one shared state
 * object: setters change what later calls answer, and getters return copies of what the calls left
 * behind. Both sides take the state's mutex for each access, and signals go out after it is
 * released. A job is created first, then updated by its id, then started, stopped or removed;
 * calls naming an unknown id are answered with false. Login and update also consult the admin
 * script while one is linked.
 */
#include "KebServerScript.h"

#include <QHash>
#include <QMap>

#include <mutex>

namespace TestRpc {

// State shared between the script object and the handlers it installs. Each handler captures the
// shared pointer, so the state lives as long as any handler does, even after the script is
// destroyed. The inherited mutex guards the fields.
struct KebState : ObjectState
{
    QHash<int, QString> logins; // by connection
    bool failCreate = false;
    // Only a successful create uses up a number, so after ids 1 and 2 and one failed create the
    // next job is still 3.
    int nextJob = 1;
    // Ordered by id, so the job lists come out in order of creation.
    QMap<int, Keb::RestoreJob> jobs;
    QList<Keb::RestoreTarget> targets;
    QList<Keb::BackupRaid> raids;
    QList<Keb::BackupTapeServer> tapeServers;
    QList<QPair<Keb::Backup, Keb::BackupLocationOnKebServer>> locations;
    bool deleteResult = true;
    QList<Keb::BackupDetailList> deleted;
    bool enabled = true;
    const AdminServerScript *admin = nullptr;
    QStringList log;
    bool failRemove = false;
    bool runWhenStarted = false;
    int updateDelayMs = 0;

    // Takes the mutex itself, and std::mutex is not recursive, so a handler must call this before
    // it takes its own lock; calling it under the lock would deadlock.
    void record(const QString &entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        log << entry;
    }

    // Changes the job's items of that id; nothing when the job does not exist.
    template<typename Change>
    void changeItem(int job, const QUuid &item, Change change)
    {
        // Held while the change runs, so the callback must not take the mutex again, for example
        // through record.
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = jobs.find(job);
        if (found == jobs.end())
            return;
        for (Keb::RestoreItem &stored : found->items) {
            if (stored.id == item)
                change(stored);
        }
    }
};

// Makes the state here and delegates, so that the base class and this class hold the same object.
KebServerScript::KebServerScript(Server &server)
    : KebServerScript(server, std::make_shared<KebState>())
{
}

// The base is initialised before the member, so it gets the pointer before the move empties the
// parameter. From there on only m_state may be used.
KebServerScript::KebServerScript(Server &server, std::shared_ptr<KebState> state)
    : ScriptedObject(server, objectName(), Version(3, 0, 1), state)
    , m_state(std::move(state))
{
    install();
}

// The handlers stay on the server; the admin script they asked may end before it.
KebServerScript::~KebServerScript()
{
    // Waits for a login or update handler that is just asking the admin script. Handlers that run
    // later find null and accept every name, as if never linked.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->admin = nullptr;
}

void KebServerScript::install()
{
    // The handlers capture copies of these three and not this, because they can still be called
    // after the script is gone.
    const QString name = m_name;
    Server *server = &m_server;
    const std::shared_ptr<KebState> state = m_state;
    // Registers a method that takes no arguments and only reports state. The call is logged first,
    // then read runs under the lock and its result goes into the answer before the lock is
    // released. The handler keeps the bare methodName pointer, so pass a string literal.
    const auto value = [server, name, state](qint32 method, const char *methodName, auto read) {
        server->handle(name, method, [state, methodName, read](const Call &) {
            state->record(QLatin1String(methodName));
            std::lock_guard<std::mutex> lock(state->mutex);
            return Answer::ok(read(*state));
        });
    };
    server->handle(name, 4, [state](const Call &call) {
        QString user;
        call.read(user);
        state->record(QStringLiteral("login ") + user);
        std::lock_guard<std::mutex> lock(state->mutex);
        // The admin script is asked with this mutex held, which keeps the destructor from
        // unlinking it halfway through.
        if (state->admin && !state->admin->knowsUser(user)) {
            // A refused login also ends the earlier one: a connection logged in as "anna" that
            // then tries an unknown name has no user afterwards.
            state->logins.remove(call.connection);
            return Answer::exception(QStringLiteral("LoginException"), QStringLiteral("bad_user##Unknown user"));
        }
        state->logins.insert(call.connection, user);
        return Answer::ok();
    });
    server->handle(name, 5, [state](const Call &) {
        state->record(QStringLiteral("createRestoreJob"));
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->failCreate)
            return Answer::ok(qint32(-1));
        // Only the id and the state are filled in; the items and the user arrive with
        // updateRestoreJob.
        Keb::RestoreJob job;
        job.id = state->nextJob++;
        job.state = JobStateConfiguring;
        state->jobs.insert(job.id, job);
        return Answer::ok(qint32(job.id));
    });
    server->handle(name, 6, [state](const Call &call) {
        Keb::RestoreJob job;
        call.read(job);
        state->record(QStringLiteral("updateRestoreJob %1").arg(job.id));
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->jobs.contains(job.id))
            return Answer::ok(false);
        if (state->admin && !state->admin->checkPassword(job.userName, job.password))
            return Answer::ok(false);
        // Replaces the whole stored job, including its state and items, with what the client sent.
        state->jobs.insert(job.id, job);
        // Only an accepted update is delayed; both refusals above answer at once.
        return Answer::ok(true).after(state->updateDelayMs);
    });
    // Start, stop and remove: the job must exist.
    const auto jobChange
        = [server, name, state](qint32 method, const char *methodName, JobState newState, bool remove) {
              server->handle(name, method, [server, name, state, methodName, newState, remove](const Call &call) {
                  qint32 id = 0;
                  call.read(id);
                  state->record(QStringLiteral("%1 %2").arg(QLatin1String(methodName)).arg(id));
                  // Filled under the lock and used after it, so that signals are sent and frames
                  // built without holding the mutex.
                  QList<Keb::RestoreItem> items;
                  bool run = false;
                  {
                      std::lock_guard<std::mutex> lock(state->mutex);
                      if (!state->jobs.contains(id) || (remove && state->failRemove))
                          return Answer::ok(false);
                      if (remove) {
                          state->jobs.remove(id);
                      } else {
                          state->jobs[id].state = newState;
                          items = state->jobs[id].items;
                          run = newState == JobStateInProgress && state->runWhenStarted;
                      }
                  }
                  if (newState == JobStateInProgress)
                      server->emitSignal(name, 2, id);
                  Answer answer = Answer::ok(true);
                  // With two items the frames are 50, 100 and complete for the first, the same for
                  // the second, then progress 2 done, 0 failed, 2 total, and last the completion
                  // without errors. The stored job is already complete when the handler returns,
                  // so a query may show that before the client has handled the signals.
                  if (run) {
                      // The run, as the server would report it, behind the reply.
                      QByteArray frames;
                      for (const Keb::RestoreItem &item : qAsConst(items)) {
                          frames += signalFrame(5, id, item.id, qint32(50));
                          frames += signalFrame(5, id, item.id, qint32(100));
                          frames += signalFrame(6, id, item.id, JobStateComplete);
                      }
                      const qint32 total = items.size();
                      frames += signalFrame(3, id, total, qint32(0), total);
                      frames += signalFrame(4, id, false, QStringList());
                      {
                          std::lock_guard<std::mutex> lock(state->mutex);
                          Keb::RestoreJob &stored = state->jobs[id];
                          for (Keb::RestoreItem &item : stored.items) {
                              item.progress = 100;
                              item.state = JobStateComplete;
                          }
                          stored.state = JobStateComplete;
                      }
                      // Attached to the answer instead of emitted, which puts the frames behind
                      // the reply on the caller's connection.
                      answer.then(frames);
                  }
                  return answer;
              });
          };
    jobChange(7, "startRestoreJob", JobStateInProgress, false);
    jobChange(8, "stopRestoreJob", JobStateStopped, false);
    // The state passed here is never stored, since the remove branch erases the job; it only has
    // to differ from JobStateInProgress so that no start signal is sent.
    jobChange(9, "removeRestoreJob", JobStateInvalid, true);
    value(10, "getRestoreJobs", [](const KebState &s) { return s.jobs.values(); });
    server->handle(name, 11, [state](const Call &call) {
        qint32 id = 0;
        call.read(id);
        std::lock_guard<std::mutex> lock(state->mutex);
        // An unknown id gives a default-constructed job and adds nothing to the map.
        return Answer::ok(state->jobs.value(id));
    });
    value(12, "getRestoreTargets", [](const KebState &s) { return s.targets; });
    server->handle(name, 13, [state](const Call &call) {
        // The lock comes before the read because the argument is read straight into the shared
        // state.
        std::lock_guard<std::mutex> lock(state->mutex);
        call.read(state->enabled);
        return Answer::ok();
    });
    value(14, "enabled", [](const KebState &s) { return s.enabled; });
    server->handle(name, 15, [state](const Call &call) {
        Keb::BackupDetailList backups;
        call.read(backups);
        std::lock_guard<std::mutex> lock(state->mutex);
        // Kept as one entry per call, also when the configured answer is false.
        state->deleted.append(backups);
        return Answer::ok(state->deleteResult);
    });
    server->handle(name, 16, [state](const Call &call) {
        Keb::Backup backup;
        call.read(backup);
        std::lock_guard<std::mutex> lock(state->mutex);
        // The first entry with an equal backup decides; without one the answer is a
        // default-constructed location.
        for (const auto &location : qAsConst(state->locations)) {
            if (location.first == backup)
                return Answer::ok(location.second);
        }
        return Answer::ok(Keb::BackupLocationOnKebServer());
    });
    value(17, "getBackupRaids", [](const KebState &s) { return s.raids; });
    value(18, "getBackupTapeServers", [](const KebState &s) { return s.tapeServers; });
}

void KebServerScript::useUsersOf(const AdminServerScript &admin)
{
    // Applies to later logins and updates; users already logged in stay recorded without being
    // checked.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->admin = &admin;
}

QStringList KebServerScript::callLog() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->log;
}

void KebServerScript::clearCallLog()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->log.clear();
}

void KebServerScript::failRemove(bool fail)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->failRemove = fail;
}

void KebServerScript::setRunJobsWhenStarted(bool run)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->runWhenStarted = run;
}

void KebServerScript::setUpdateReplyDelay(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->updateDelayMs = milliseconds;
}

QString KebServerScript::loggedInUser(int connection) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->logins.value(connection);
}

void KebServerScript::failCreate(bool fail)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->failCreate = fail;
}

QList<Keb::RestoreJob> KebServerScript::jobs() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->jobs.values();
}

Keb::RestoreJob KebServerScript::job(int id) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->jobs.value(id);
}

void KebServerScript::setRestoreTargets(const QList<Keb::RestoreTarget> &targets)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->targets = targets;
}

void KebServerScript::setBackupRaids(const QList<Keb::BackupRaid> &raids)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->raids = raids;
}

void KebServerScript::setBackupTapeServers(const QList<Keb::BackupTapeServer> &servers)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->tapeServers = servers;
}

void KebServerScript::setBackupLocation(const Keb::Backup &backup, const Keb::BackupLocationOnKebServer &location)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->locations.append({backup, location});
}

void KebServerScript::setDeleteResult(bool result)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->deleteResult = result;
}

QList<Keb::BackupDetailList> KebServerScript::deletedBackups() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->deleted;
}

void KebServerScript::setEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->enabled = enabled;
}

bool KebServerScript::enabled() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->enabled;
}

void KebServerScript::notify(const QString &text)
{
    m_server.emitSignal(objectName(), 1, text);
}

// The signal is sent even when the job or item is unknown, in which case no stored item changes.
// The same holds for setItemState.
void KebServerScript::setItemProgress(int job, const QUuid &item, int percent)
{
    m_state->changeItem(job, item, [percent](Keb::RestoreItem &stored) { stored.progress = percent; });
    m_server.emitSignal(objectName(), 5, qint32(job), item, qint32(percent));
}

void KebServerScript::setItemState(int job, const QUuid &item, JobState state)
{
    m_state->changeItem(job, item, [state](Keb::RestoreItem &stored) { stored.state = state; });
    m_server.emitSignal(objectName(), 6, qint32(job), item, state);
}

// For an unknown job the total stays 0 and both signals are still sent.
void KebServerScript::completeJob(int job, const QStringList &errors)
{
    qint32 total;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const auto found = m_state->jobs.find(job);
        total = 0;
        if (found != m_state->jobs.end()) {
            found->state = errors.isEmpty() ? JobStateComplete : JobStateFailed;
            found->errors = errors;
            total = found->items.size();
        }
    }
    // Capped at the number of items so that the done count cannot go negative: 3 items with 1
    // error give 2 done, 1 failed, 3 total, and 3 items with 5 errors give 0, 3, 3. The completion
    // signal still carries the full error list.
    const qint32 failed = qMin(total, qint32(errors.size()));
    m_server.emitSignal(objectName(), 3, qint32(job), total - failed, failed, total);
    m_server.emitSignal(objectName(), 4, qint32(job), !errors.isEmpty(), errors);
}

} // namespace TestRpc
