#pragma once

#include "util/rest/JSONClient.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace Consul {

class CheckDefinitionData;
class KeyData;
class NodeData;
class NodeHealthData;
class ServiceData;
class ServiceHealthData;

// How reads may be answered: by any server (stale), only by the leader after a
// check (consistent), or as the agent's default.
enum ConsistencyMode : int { Default = 0, Consistent = 1, Stale = 2 };

// The access token from "CONSUL_HTTP_TOKEN"; empty when there is none. Read once it is set.
QString getConsulHttpToken();
QString consistencyModeToString(ConsistencyMode mode);
// Exact text; an unknown one warns and gives Default.
ConsistencyMode consistencyModeFromString(const QString &text);

// A client of a Consul agent's HTTP API: catalogue, health, key-value store, sessions and
// the agent's service registration. Made for a few calls on one thread; each call makes
// exactly one blocking request and leaves the details of a failure in the thread's last
// REST error. Names and keys given to it are percent-encoded into the request paths; a
// name (or key segment) of "." or ".." is refused with a warning, as no encoding keeps it
// from being resolved away.
class JSONClient : public Util::JSONClient
{
public:
    // The agent at the setting "consul/host" (an address literal), port 8500.
    JSONClient();
    JSONClient(const QHostAddress &address, int port);
    ~JSONClient() override;

    // Overridden by a non-empty setting "consul/consistency-mode" read at construction.
    void setConsistencyMode(ConsistencyMode mode);
    ConsistencyMode consistencyMode() const;
    // The path with the effective mode's query item, joined with "?" or, when the path
    // already has a query, "&".
    QString adaptUrlForConsistencyMode(const QString &path) const;

    void addHeaders(SyncHttp *connection) override;

    QStringList services();
    QList<NodeData> nodes();
    QList<ServiceHealthData> serviceHealth(const QString &serviceName);
    QList<NodeHealthData> nodeServicesHealth(const QString &nodeName);
    QList<ServiceData> serviceData(const QString &serviceName);

    // The new service id, or an empty text.
    QString registerService(
        const ServiceData &service, const CheckDefinitionData &check, bool replaceExistingChecks = false);
    bool unRegisterService(const QString &serviceId);

    // Null without a name or with a time to live of 0 or less; no request is made then.
    QUuid createSession(const QString &name, int ttlSeconds, int lockDelaySeconds);
    bool renewSession(const QUuid &session);
    bool deleteSession(const QUuid &session);

    // Keys are paths: "/" separates their segments.
    bool acquireKeyInSession(const QUuid &session, const QString &key, const QVariant &value);
    bool releaseKeyInSession(const QUuid &session, const QString &key);
    bool putKey(const QString &key, const QVariant &value);
    KeyData getKey(const QString &key);

private:
    void readConfiguredMode();
    bool get(const QString &path, Util::JSONClientLastError &scope, QByteArray &reply);
    bool put(const QString &path, Util::JSONClientLastError &scope, const QByteArray &body, QByteArray &reply);
    // A read of the prefix followed by the encoded name, in the consistency mode; a relative name is refused.
    bool getNamed(const QString &prefix, const QString &name, Util::JSONClientLastError &scope, QByteArray &reply);

    ConsistencyMode m_requestedMode = Default;
    bool m_configured = false;
    ConsistencyMode m_configuredMode = Default;
};

} // namespace Consul
