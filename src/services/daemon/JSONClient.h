#pragma once

#include "records/mediaspaces/MediaSpaceType.h"
#include "records/storage/DaemonConfigurationJob.h"
#include "services/broadcast/BroadcastPacket.h"
#include "services/client/JSONClient.h"
#include "services/cluster/ClusterData.h"
#include "services/cluster/ClusterSecret.h"
#include "services/records/ServiceInfo.h"
#include "util/app/Version.h"
#include "util/files/DiskInfo.h"
#include "util/thread/Sleep.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace Daemon {

// The REST client of the daemon that runs on every server: its services and their logs, the
// server's description, the cluster identity and secret, the broadcast addresses, the
// announcement packets it knows and configuration jobs. Reached directly on the daemon's port,
// or through the local gateway ("/api/v2/<site>.daemon") with setUseGateway and setSite.
//
// Each method blocks the calling thread until it is answered (with the base's retries), never
// throws, returns an empty value on failure and leaves the outcome in the thread's last error.
// A service without a name records "unknown service" and sends nothing. The cluster secret is
// written to no log.
class JSONClient : public Qorm::JSONClient
{
public:
    enum Action : int { Start = 0, Stop = 1, Restart = 2 };

    JSONClient(const Credentials &credentials, const QHostAddress &address);
    ~JSONClient() override;

    // Lists keep the records that read; a single object is a list of one.
    QList<ServiceInfo> getServices();
    QList<BroadcastPacket> getServicePackets();
    // As read, also when the reply did not read whole.
    ServiceInfo getServiceInfo(Qorm::Service service);
    // The log as it came.
    QByteArray getServiceLog(Qorm::Service service);
    bool enableServiceLogs(Qorm::Service service, bool enable);
    bool getServiceLogsEnabled(Qorm::Service service);
    QVariantList getPackages();
    // An action other than the three records "unknown action" and sends nothing.
    bool controlService(Qorm::Service service, Action action);
    bool shutdown();
    bool restart();

    QString getHostName();
    QVariantMap getServerInformation();
    QVariantMap getCPUInformation();
    QUuid getMachineID();
    // A text that is no address stays in its place as a null address.
    QList<QHostAddress> getLocalIPs();
    // Invalid for a null reply.
    QDateTime getSSlExpiry();
    QList<DiskInfo> getStorage();
    Cluster::ClusterData clusterData();
    Cluster::ClusterSecret clusterSecret();
    ::Version getVelmorantVersion();
    QList<QHostAddress> getBroadcastIPs();
    bool setBroadcastIPs(const QList<QHostAddress> &addresses);
    bool checkMediaSpacePrerequisites(Qorm::MediaSpaceType type);

    // The new job's UUID; null on failure or for a reply that is no UUID text. A null value
    // sends no body. The name travels as one path segment; "." and ".." are refused.
    QUuid createConfigurationJob(const QString &name, const QVariant &value);
    Qorm::DaemonConfigurationJob getConfigurationJob(const QUuid &job);
    bool deleteConfigurationJob(const QUuid &job);
    // Creates the job, polls it every 2 s until it ends (complete, failed or stopped) or the
    // request time-out (at least 30 s) has passed, then deletes it; true when it completed. A
    // create that names no job gives false at once, with nothing polled or deleted.
    bool runConfigurationJob(const QString &name, const QVariant &value);

    // How runConfigurationJob waits between polls and reads the time (milliseconds from any
    // start); tests pass their own.
    void setPollSleeper(Thread::Sleeper sleeper);
    void setClock(std::function<qint64()> clock);

private:
    QByteArray get(const QString &path, bool &ok);
    bool put(const QString &path, const QByteArray &body = QByteArray());
    // The service's path segment; empty with "unknown service" recorded for one without a name.
    QString serviceName(Qorm::Service service, Util::JSONClientLastError &scope) const;
    QList<QHostAddress> addresses(const QString &path);

    Thread::Sleeper m_pollSleeper;
    std::function<qint64()> m_clock;
};

} // namespace Daemon
