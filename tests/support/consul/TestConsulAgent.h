#pragma once

// A Consul agent stand-in for tests, on the HTTP stand-in server (127.0.0.1 only).
//
//     TestConsul::Agent agent;
//     QVERIFY(agent.start());
//     agent.addService("node1", {"admin-1", "admin", "10.0.0.1", 12104});
//     Consul::JSONClient client(agent.address(), agent.port());
//
// It answers the parts of the agent's HTTP API that the program uses:
// - catalogue: GET /v1/catalog/services, /v1/catalog/nodes, /v1/catalog/service/<name>
// - health: GET /v1/health/service/<name>, /v1/health/node/<node>
// - key-value: GET and PUT /v1/kv/<key>, PUT with ?acquire=<session> and ?release=<session>;
//   values are kept as raw bytes and returned base64-encoded; a session that is invalidated
//   (destroyed or expired) releases its keys and blocks them for its lock delay
// - sessions: PUT /v1/session/create, /v1/session/renew/<id>, /v1/session/destroy/<id>; a
//   session expires once its TTL has passed without renewal on the agent's clock (the real
//   agent may wait longer; this one expires exactly at the TTL)
// - agent: PUT /v1/agent/service/register (optionally ?replace-existing-checks=true) and
//   /v1/agent/service/deregister/<id>; registered services join the agent's own node
// - "?stale" and "?consistent" are accepted on reads (both at once: 400); with a token set,
//   requests without a matching "X-Consul-Token" header get 403.
// Replies carry "X-Consul-Index", "X-Consul-KnownLeader" and "X-Consul-LastContact".
//
// Faults: server() is the underlying TestHttp::Server; routes added there win over the
// agent's (for example server().route("GET", "/v1/kv/*", TestHttp::Reply::text(500))), and
// setRefusing, stalls and closed connections work as there. Every request is recorded there.
// Use clearOverrides(), not server().clearRoutes(), to go back to the agent's answers.

#include "TestHttpServer.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

namespace TestConsul {

// One service instance in the catalogue.
struct Service
{
    Service() = default;
    Service(const QString &id, const QString &name, const QString &address = QString(), int port = 0)
        : id(id)
        , name(name)
        , address(address)
        , port(port)
    {
    }

    QString id;
    QString name;
    QString address; // empty: the node's address applies
    int port = 0;
    QStringList tags;
    QVariantMap meta;
    QString kind;
    QVariantMap taggedAddresses;
};

// One session as the agent holds it.
struct Session
{
    QUuid id;
    QString name;
    qint64 ttlMs = 0; // 0: no TTL
    qint64 lockDelayMs = 0;
};

// A clock the test moves by hand; thread-safe, as the agent reads it in the server thread.
class ManualClock
{
public:
    explicit ManualClock(qint64 startMs = 1000000)
        : m_now(startMs)
    {
    }
    qint64 now() const { return m_now.load(); }
    void advance(qint64 ms) { m_now += ms; }
    std::function<qint64()> function() const
    {
        return [this] { return now(); };
    }

private:
    std::atomic<qint64> m_now;
};

class AgentPrivate;

class Agent
{
public:
    // The agent's own node, where services registered through the agent go.
    explicit Agent(const QString &nodeName = QStringLiteral("agent-node"),
        const QString &nodeAddress = QStringLiteral("127.0.0.1"));
    ~Agent();
    Agent(const Agent &) = delete;
    Agent &operator=(const Agent &) = delete;

    bool start();
    void stop();
    TestHttp::Server &server();
    // Drops the routes added on server(); the agent answers everything again.
    void clearOverrides();
    QHostAddress address() const;
    quint16 port() const;

    // Requests must carry this token once it is set; an empty token turns the check off.
    void setToken(const QString &token);
    // Milliseconds; the system clock unless set.
    void setClock(std::function<qint64()> clock);

    // Catalogue. Every node has a passing "serfHealth" check. Services and checks need their node.
    void addNode(const QString &name, const QString &address, const QVariantMap &meta = {});
    bool addService(const QString &node, const Service &service);
    bool removeService(const QString &node, const QString &serviceId);
    // Adds or updates a check; a service id ties it to that service.
    bool setCheck(const QString &node, const QString &checkId, const QString &status,
        const QString &serviceId = QString(), const QString &output = QString());
    QString checkStatus(const QString &node, const QString &checkId) const;

    // Key-value store, raw bytes as written.
    void putValue(const QString &key, const QByteArray &value);
    bool hasKey(const QString &key) const;
    QByteArray value(const QString &key) const;
    QUuid keySession(const QString &key) const;

    // Sessions still alive on the agent's clock.
    QList<Session> sessions() const;
    bool hasSession(const QUuid &id) const;

    // The bodies of services registered through the agent, by service id.
    QVariantMap registration(const QString &serviceId) const;
    QStringList registeredServiceIds() const;

private:
    std::unique_ptr<AgentPrivate> d;
};

} // namespace TestConsul
