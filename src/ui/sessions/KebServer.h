#pragma once

#include "services/keb/RestoreRecords.h"
#include "ui/sessions/ManagedServer.h"
#include "util/rest/JobState.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace Keb {

// The process-wide session with the archive server, whose object "KebServer" the admin server
// serves on its RPC port. On every connection it reads the server's versions and logs in as the
// current user; a refused login drops the connection, and requests go out only once a login has
// been accepted. Requests never wait: each answer (or its failure value, when the session is not
// ready or the call fails) comes from the event loop. The server's restore signals are re-emitted.
// GUI thread only.
class Server : public ManagedServer
{
    Q_OBJECT

public:
    class ServerImpl;

    template<typename T>
    using Done = std::function<void(const T &)>;

    // Made on the first call; lives until the process ends.
    static Server *instance();
    // The session when instance() has made it; null before, so that a shut-down makes none.
    static Server *existing();
    ~Server() override;

    // The admin server's RPC port.
    static constexpr quint16 defaultPort = 12100;
    // Tests point the session at their stand-in; 0 restores the default.
    static void setPortForTesting(quint16 port);

    void shutdown() override;
    quint16 port() const override;
    QRPC::ClientObject *createClientObject() override;
    QRPC::ClientObject *clientObject() override;
    Version interfaceVersion() const override;
    Version releaseVersion() const override;
    Qorm::Service service() const override;
    void handleConnectionChanged(bool connected) override;

    // Connected and logged in: requests are sent.
    bool ready() const;

    // Each runs done once, from the event loop. Not ready: the failure value at once, and a
    // connection attempt when the session is down.
    void enabled(const Done<bool> &done);
    // The new job's id; -1 when none was made.
    void createRestoreJob(const Done<int> &done);
    // Sends sentRecord(job).
    void updateRestoreJob(const RestoreJob &job, const Done<bool> &done);
    void startRestoreJob(int jobId, const Done<bool> &done);
    void removeRestoreJob(int jobId, const Done<bool> &done);
    void getRestoreJobs(const Done<QList<RestoreJob>> &done);
    void getRestoreTargets(const Done<QList<RestoreTarget>> &done);
    void deleteBackups(const BackupDetailList &backups, const Done<bool> &done);
    // A null address and an empty path on failure.
    void getKebBackupLocation(const Backup &backup, const Done<BackupLocationOnKebServer> &done);
    void getBackupRaids(const Done<QList<BackupRaid>> &done);
    void getBackupTapeServers(const Done<QList<BackupTapeServer>> &done);

    // What an update sends of a job: its id, name, items, target space and location, restore
    // time and link flag, with the current user's name and password; the rest at the defaults.
    static RestoreJob sentRecord(const RestoreJob &job);

signals:
    void notification(const QString &text);
    void restoreStarted(int job_id);
    void restoreCompleted(int job_id, bool errors, const QStringList &error_messages);
    void itemStateChanged(int job_id, const QUuid &restore_item_id, JobState state);
    void itemProgressChanged(int job_id, const QUuid &restore_item_id, int percent);

private:
    Server();

    ServerImpl *m_d = nullptr;
};

} // namespace Keb
