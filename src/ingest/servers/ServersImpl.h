#pragma once

#include "ingest/servers/Servers.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/records/ServiceDetails.h"

#include <QSet>
#include <QTimer>

namespace Ingest {

class Servers::ServersImpl : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(SystemMessageHandlerInterface)

public:
    // What one server last said it is capturing; at most one per server id and transcode flag.
    struct CapturingEntry
    {
        QDateTime updated;
        QUuid serverID;
        bool isTranscodeService = false;
        QList<int> clipIDs;
    };

    // An entry counts while it is at most this many whole seconds old.
    static constexpr int capturingMaxAgeSeconds = 10;

    explicit ServersImpl(Servers *owner);
    ~ServersImpl() override;

    bool handleMessage(const QString &key, const QVariant &value) override;

    void setMonitoringEnabled(bool enabled);
    void shutdown();
    void refresh();
    void applyDetails(const QList<ServiceDetails> &ingest, const QList<ServiceDetails> &tovax);
    Server *fromHost(const QHostAddress &address) const;
    ClientList JSONServers() const;
    QDateTime now() const;

    QList<Server *> servers;
    Servers *owner;
    QSet<QHostAddress> knownHosts;
    QSet<QHostAddress> monitoredHosts;
    QList<ServiceDetails> tovaxDetails;
    bool monitoringEnabled = false;
    QList<CapturingEntry> capturingEntries;
    QList<int> capturingFiles;
    ClientMaker maker;
    Clock clock;
    CapturingFilesSink sink;
    // Recomputes the capturing files when the oldest counted entry goes stale, so a server that
    // falls silent does not keep its clips capturing.
    QTimer expiry;
    // Counts refreshes, so that only the latest one's answer is applied.
    quint64 refreshEpoch = 0;
    bool installed = false;

public slots:
    void onServicesChanged(const QUuid &id);
    void onCapturingFilesChanged();

private:
    void addHost(const QHostAddress &address, const QUuid &serverID);
    void addServer(Server *server);
    void storeCapturingClips(const QUuid &serverID, bool isTranscodeService, const QList<int> &clipIDs);
};

} // namespace Ingest
