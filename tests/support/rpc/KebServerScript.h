#pragma once

// The archive interface's object "KebServer" on the RPC stand-in (the admin server serves it),
// with restore jobs in memory and state that a test sets and reads. Handlers added to the server
// later replace the script's for their method.
//
//     TestRpc::KebServerScript keb(server);
//     keb.setRestoreTargets({target});
//     ... the client creates, updates and starts a job ...
//     keb.setItemProgress(job, item, 50);      // itemProgressChanged to every linked client
//     keb.completeJob(job, {});                // restoreProgressChanged, then restoreCompleted
//
// createRestoreJob hands out ids from 1 (or -1 after failCreate(true)); updateRestoreJob takes
// the configuration of a job that exists; startRestoreJob marks it in progress and sends
// restoreStarted.
//
// Linked to the admin server's script (useUsersOf), login refuses a name the admin server does
// not know with ikeb::LoginException, and updateRestoreJob refuses a job whose user name and
// password are not one of its users'. Unlinked, every name and job is taken.

#include "AdminServerScript.h"
#include "ScriptedObject.h"
#include "TestRpcServer.h"

#include "services/keb/RestoreRecords.h"
#include "util/app/Version.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

namespace TestRpc {

struct KebState;

class KebServerScript : public ScriptedObject
{
public:
    // Answers the versions 3.0.1, 2023.1.0 and "test-build" until set.
    explicit KebServerScript(Server &server);
    ~KebServerScript();

    static QString objectName() { return QStringLiteral("KebServer"); }
    // The user name the connection logged in with; empty when none.
    QString loggedInUser(int connection) const;

    // The admin script must outlive this one.
    void useUsersOf(const AdminServerScript &admin);
    // Every request but pings, in order: the method's name, with the job id for the job methods
    // and the user for login ("login anna", "createRestoreJob", "updateRestoreJob 1").
    QStringList callLog() const;
    void clearCallLog();
    // Refuses the removal of every job (false) while set.
    void failRemove(bool fail);
    // While set, a started job runs by itself: each item reports progress 50 and 100, then its
    // state complete, and the job completes without errors, all as signals after the start's
    // reply.
    void setRunJobsWhenStarted(bool run);
    // updateRestoreJob answers this much later (0, the default: at once); the job is taken when
    // the call comes.
    void setUpdateReplyDelay(int milliseconds);

    void failCreate(bool fail);
    QList<Keb::RestoreJob> jobs() const;
    Keb::RestoreJob job(int id) const;
    void setRestoreTargets(const QList<Keb::RestoreTarget> &targets);
    void setBackupRaids(const QList<Keb::BackupRaid> &raids);
    void setBackupTapeServers(const QList<Keb::BackupTapeServer> &servers);
    void setBackupLocation(const Keb::Backup &backup, const Keb::BackupLocationOnKebServer &location);
    // What deleteBackups answers (true until set), and what it was given, call by call.
    void setDeleteResult(bool result);
    QList<Keb::BackupDetailList> deletedBackups() const;
    void setEnabled(bool enabled);
    bool enabled() const;

    // Server signals about a job, to every linked client; the stored job follows.
    void notify(const QString &text);
    void setItemProgress(int job, const QUuid &item, int percent);
    void setItemState(int job, const QUuid &item, JobState state);
    // restoreProgressChanged (all items done, as many failed as errors), then restoreCompleted.
    void completeJob(int job, const QStringList &errors);

private:
    KebServerScript(Server &server, std::shared_ptr<KebState> state);
    void install();

    std::shared_ptr<KebState> m_state;
};

} // namespace TestRpc
