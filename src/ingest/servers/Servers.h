#pragma once

#include "ingest/client/JSONClient.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QUuid>

#include <functional>

namespace Ingest {

class Server;

// The process-wide registry of the ingest servers the client knows: one proxy per ingest server
// that the admin server lists or, in dynamic network mode, that the service monitor reports as
// connected; REST clients for every known ingest server, Tovax servers included; and the bus's
// capture messages, which tell the asset register which clips are being written. GUI thread
// only; the admin server's lists are asked for without waiting.
class Servers : public QObject
{
    Q_OBJECT

public:
    class ServersImpl;

    using ClientList = QList<QSharedPointer<JSONClient>>;
    using ClientMaker = std::function<ClientList()>;
    using Clock = std::function<QDateTime()>;
    using CapturingFilesSink = std::function<void(const QList<int> &clipIDs)>;

    // Made on the first call, with no parent.
    static Servers *instance();

    explicit Servers(QObject *parent = nullptr);
    // Shuts down first.
    ~Servers() override;

    // On the first switch on, refreshes from the admin server and starts every proxy.
    void setMonitoringEnabled(bool enabled);
    bool monitoringEnabled() const;
    // Logs out of every server and deletes the proxies; announces nothing.
    void shutdown();

    // The proxies, in the order they were added.
    QList<Server *> servers() const;
    Server *fromHost(const QHostAddress &address) const;
    // Null for a null id.
    Server *fromID(const QUuid &id) const;
    // New clients on every call: the service monitor's connected ingest hosts, the proxies it does
    // not know, then the Tovax servers. The list may be copied and used on another thread.
    ClientList JSONServers() const;

    // Replaces how the clients are made (null: as above again), and announces the change; tests
    // of the capture view point the registry at stand-in servers with it.
    void setClientMaker(const ClientMaker &maker);
    // What the capturing entries' ages are read from (null: the local date and time).
    void setClock(const Clock &clock);
    // Where the capturing clip ids go (null: the asset register, when there is one).
    void setCapturingFilesSink(const CapturingFilesSink &sink);

public slots:
    // Asks the admin server for its ingest and Tovax servers again.
    void refresh();

signals:
    // A proxy was added or its connection changed, or the set of known hosts changed.
    void serversChanged();
    void recordingJobsChanged();
    // The admin server's lists arrived and were applied.
    void refreshed();

private:
    ServersImpl *m_impl = nullptr;
};

} // namespace Ingest
