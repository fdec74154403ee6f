#pragma once

#include "ingest/client/JSONClient.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QUuid>

#include <functional>

namespace Ingest {

class Server;

// The process-wide registry of the ingest servers the client knows. So far in its least form:
// a REST client for every ingest host that the service monitor reports as connected; no server
// sessions (fromID finds none) and monitoring switches that change nothing.
class Servers : public QObject
{
    Q_OBJECT

public:
    using ClientList = QList<QSharedPointer<JSONClient>>;
    using ClientMaker = std::function<ClientList()>;

    // Made on the first call, with no parent.
    static Servers *instance();

    explicit Servers(QObject *parent = nullptr);
    ~Servers() override;

    void setMonitoringEnabled(bool enabled);
    void shutdown();
    // Null: no server sessions are kept yet.
    Server *fromID(const QUuid &id) const;
    // New clients on every call, one per connected ingest host of the service monitor, each with
    // the host's address and server id. The list may be copied and used on another thread.
    ClientList JSONServers() const;

    // Replaces how the clients are made (null: from the service monitor again), and announces
    // the change; the tests point the registry at stand-in servers with it.
    void setClientMaker(const ClientMaker &maker);

signals:
    // The set of known ingest hosts changed.
    void serversChanged();
    void recordingJobsChanged();

private slots:
    void onServicesChanged();

private:
    ClientMaker m_maker;
    QList<QHostAddress> m_hosts;
};

} // namespace Ingest
