#pragma once

#include "services/keb/RestoreRecords.h"
#include "services/rpc/ClientObject.h"
#include "services/rpc/Exception.h"
#include "util/app/Version.h"
#include "util/rest/JobState.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// The archive server's interface, served by the admin server as its object "KebServer" on the
// admin RPC port: restore jobs, restore targets, the archive switch, backup deletion and where
// backups lie.
namespace ikeb {

QRPC_INTERFACE_EXCEPTION(LoginException)

// Throws the exception a reply of this interface names: LoginException, a transport exception,
// or QRPC::UnknownExceptionException.
[[noreturn]] void exceptionFactory(const QString &typeName, const QString &message);

class KebServer : public QRPC::ClientObject
{
    Q_OBJECT

public:
    explicit KebServer(QObject *parent = nullptr);
    ~KebServer() override;

    static QString serverObjectNameStatic();
    QString serverObjectName() const override;

signals:
    void pingClient();
    void notification(const QString &s);
    void restoreStarted(int job_id);
    void restoreProgressChanged(int job_id, int done, int failed, int total);
    void restoreCompleted(int job_id, bool errors, const QStringList &error_messages);
    void itemProgressChanged(int job_id, const QUuid &restore_item_id, int percent);
    void itemStateChanged(int job_id, const QUuid &restore_item_id, const JobState &state);

public slots:
    void pingServer() const override;
    // The server's interface version, its build and its release.
    Version version() const;
    QString build() const;
    Version release() const;
    void login(const QString &username);
    // The new job's id; -1 when the server made none.
    int createRestoreJob();
    bool updateRestoreJob(const Keb::RestoreJob &config);
    bool startRestoreJob(int job_id);
    bool stopRestoreJob(int job_id);
    bool removeRestoreJob(int job_id);
    QList<Keb::RestoreJob> getRestoreJobs() const;
    Keb::RestoreJob getRestoreJob(int job_id) const;
    QList<Keb::RestoreTarget> getRestoreTargets() const;
    void setEnabled(const bool &enabled);
    bool enabled() const;
    bool deleteBackups(const Keb::BackupDetailList &backups);
    Keb::BackupLocationOnKebServer getKebBackupLocation(const Keb::Backup &backup) const;
    QList<Keb::BackupRaid> getBackupRaids() const;
    QList<Keb::BackupTapeServer> getBackupTapeServers() const;

    // The calls without waiting, for the GUI thread: done runs from the event loop with the
    // result or the exception the blocking form throws.
    void versionAsync(const QRPC::Done<Version> &done) { callAsync<Version>("version", 1, done); }
    void buildAsync(const QRPC::Done<QString> &done) { callAsync<QString>("build", 2, done); }
    void releaseAsync(const QRPC::Done<Version> &done) { callAsync<Version>("release", 3, done); }
    void loginAsync(const QString &username, const QRPC::Done<void> &done)
    {
        callAsync<void>("login", 4, done, username);
    }
    void createRestoreJobAsync(const QRPC::Done<qint32> &done) { callAsync<qint32>("createRestoreJob", 5, done); }
    void updateRestoreJobAsync(const Keb::RestoreJob &config, const QRPC::Done<bool> &done)
    {
        callAsync<bool>("updateRestoreJob", 6, done, config);
    }
    void startRestoreJobAsync(int job_id, const QRPC::Done<bool> &done)
    {
        callAsync<bool>("startRestoreJob", 7, done, qint32(job_id));
    }
    void removeRestoreJobAsync(int job_id, const QRPC::Done<bool> &done)
    {
        callAsync<bool>("removeRestoreJob", 9, done, qint32(job_id));
    }
    void getRestoreJobsAsync(const QRPC::Done<QList<Keb::RestoreJob>> &done)
    {
        callAsync<QList<Keb::RestoreJob>>("getRestoreJobs", 10, done);
    }
    void getRestoreTargetsAsync(const QRPC::Done<QList<Keb::RestoreTarget>> &done)
    {
        callAsync<QList<Keb::RestoreTarget>>("getRestoreTargets", 12, done);
    }
    void enabledAsync(const QRPC::Done<bool> &done) { callAsync<bool>("enabled", 14, done); }
    void deleteBackupsAsync(const Keb::BackupDetailList &backups, const QRPC::Done<bool> &done)
    {
        callAsync<bool>("deleteBackups", 15, done, backups);
    }
    void getKebBackupLocationAsync(const Keb::Backup &backup, const QRPC::Done<Keb::BackupLocationOnKebServer> &done)
    {
        callAsync<Keb::BackupLocationOnKebServer>("getKebBackupLocation", 16, done, backup);
    }
    void getBackupRaidsAsync(const QRPC::Done<QList<Keb::BackupRaid>> &done)
    {
        callAsync<QList<Keb::BackupRaid>>("getBackupRaids", 17, done);
    }
    void getBackupTapeServersAsync(const QRPC::Done<QList<Keb::BackupTapeServer>> &done)
    {
        callAsync<QList<Keb::BackupTapeServer>>("getBackupTapeServers", 18, done);
    }

protected:
    void doSignalFromServer(const QByteArray &payload) override;
    [[noreturn]] void raise(const QString &typeName, const QString &message) const override;
};

} // namespace ikeb
