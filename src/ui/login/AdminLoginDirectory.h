#pragma once

#include "services/cluster/ClusterData.h"
#include "services/records/Service.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

// What the admin login dialog asks of the service monitor and tells the system-message bus. The
// process-wide monitor and bus answer unless a test installs its own.
class AdminLoginDirectory : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~AdminLoginDirectory() override;

    virtual QList<Cluster::ClusterData> availableClusters() const = 0;
    virtual Cluster::ClusterData preferredCluster() const = 0;
    virtual void setPreferredCluster(const Cluster::ClusterData &cluster, bool joinGroup) = 0;
    // The address of the first host of the kind; null when none is known.
    virtual QHostAddress host(Qorm::Service service) const = 0;
    virtual QHostAddress hostExcludingOverride(Qorm::Service service) const = 0;
    // Points the system-message bus at the group's broker.
    virtual void setMessageProvider(const QString &host) = 0;

    // The service monitor's, made on the first call, unless one was installed.
    static AdminLoginDirectory *instance();
    // Null restores the service monitor's.
    static void install(AdminLoginDirectory *directory);

signals:
    void clustersChanged();
};
