#pragma once

#include "services/records/ServerData.h"
#include "services/records/Service.h"
#include "util/app/Version.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUuid>

#include <memory>

namespace QRPC {
class ClientObject;
}

// What a managed session asks of the service monitor: where a kind of service runs, and word of
// hosts that come or change. The process-wide monitor answers unless a test installs its own.
class ManagedServerDirectory : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ManagedServerDirectory() override;

    virtual Qorm::ServerData host(Qorm::Service service) const = 0;
    virtual QHostAddress serverHost(const QUuid &id) const = 0;
    virtual QList<Qorm::Service> runningServices(const QUuid &id) const = 0;

    // The service monitor's, made on the first call, unless one was installed.
    static ManagedServerDirectory *instance();
    // Null restores the service monitor's.
    static void install(ManagedServerDirectory *directory);

signals:
    void hostAdded(const QUuid &id, Qorm::ServiceList services);
    void servicesChanged(const QUuid &id);
};

class TestServiceThread;

// The base of every long-lived RPC session with a server of the system. The subclass supplies
// the client object, the port and the service kind; the base finds the server (a fixed address
// or the service monitor's first host of the kind), probes it from a background thread until a
// throw-away connection with a full handshake succeeds, connects the session's own client object
// in the GUI thread, and reconnects by itself after a loss.
class ManagedServer : public QObject
{
    Q_OBJECT

public:
    class ManagedServerImpl;

    explicit ManagedServer(const Version &supportedVersion, QObject *parent = nullptr);
    ~ManagedServer() override;

    virtual void shutdown();
    // May be called from the probe thread.
    virtual QHostAddress host() const;
    virtual quint16 port() const = 0;
    // A new, unconnected client object of the server's interface, owned by the caller; may be
    // called from the probe thread.
    virtual QRPC::ClientObject *createClientObject() = 0;
    virtual QRPC::ClientObject *clientObject() = 0;
    // Starts probing and returns at once; the connection is announced by connectionChanged.
    virtual bool connectToServer();
    virtual Version interfaceVersion() const = 0;
    virtual Version releaseVersion() const = 0;
    virtual Version supportedVersion() const;
    virtual void setMonitoringEnabled(bool enabled);
    virtual void init(const QHostAddress &address);
    virtual Qorm::Service service() const = 0;
    virtual void handleConnectionChanged(bool connected);

    // May be called from the probe thread.
    bool connected() const;
    void setHost(const QHostAddress &address);

    // Milliseconds between probes, 10000 unless a test sets another (0 restores it).
    static void setProbeInterval(int milliseconds);
    static int probeInterval();
    // How long shut-down waits for a probe in flight before leaving it to end by itself.
    static constexpr int shutdownWaitMs = 2000;
    // Probe threads whose object still exists, also those left to end after shut-down.
    static int probeThreads();

signals:
    void connectionChanged(bool connected);
    // A probe could not connect ("<address>:<port>: <reason>"); the next one tries again.
    void connectionFailed(const QString &reason);

private:
    friend class TestServiceThreadImpl;
    ManagedServerImpl *m_impl = nullptr;
};
