/*
 * Emulates the catalog, health, key/value, session and agent parts of Consul's HTTP API from state
 * held in memory. The server hands a request to AgentPrivate::handle, which takes the mutex,
 * checks the token, expires sessions and then picks a handler by path prefix. The Agent methods
 * work on the same state under the same mutex, so changes made on one side show up on the other.
 * Helpers of AgentPrivate expect the mutex to be held and must not lock it again. Session expiry
 * has no timer: it is worked out from a replaceable clock when a request or a session query comes
 * in.
 */
#include "TestConsulAgent.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace TestConsul {

namespace {

const QString datacenter = QStringLiteral("dc1");

// Filled by position in putCheck callers and addNodeLocked. As the fields are all strings,
// reordering them would compile and silently mix up their values.
struct Check
{
    QString id;
    QString name;
    QString status;
    QString notes;
    QString output;
    // Empty for a check on the node itself, which then counts for each service on that node.
    QString serviceId;
};

struct Node
{
    QString id;
    QString name;
    QString address;
    QVariantMap meta;
    // Services and checks carry no index of their own, so their JSON shows these two.
    quint64 createIndex = 0;
    quint64 modifyIndex = 0;
    QList<Service> services; // in registration order
    QList<Check> checks;
};

struct Key
{
    QByteArray value;
    // Null while nobody holds the key.
    QUuid session;
    // Goes up when a free key is acquired, not when the holder acquires it again.
    quint64 lockIndex = 0;
    quint64 createIndex = 0;
    quint64 modifyIndex = 0;
    // Clock time in milliseconds before which the key can't be acquired; 0 blocks nothing. Set
    // when the holding session is invalidated, not on an ordinary release.
    qint64 lockDelayUntil = 0;
};

struct SessionState
{
    Session session;
    qint64 expiresAt = 0; // 0: never
    quint64 createIndex = 0;
};

QByteArray toJson(const QVariant &value)
{
    // QJsonDocument holds only an object or an array at top level, so a bare true or false, as the
    // key/value and destroy replies need, has to be written by hand.
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? "true" : "false";
    return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
}

// Go's duration text as Consul reads it ("15s", "1m30s", "-1s", "500ms"); false when malformed.
bool parseDuration(const QString &text, qint64 &ms)
{
    // "ms" stands before "m" in the alternatives: otherwise "500ms" would match as 500 minutes and
    // then fail on the leftover "s".
    static const QRegularExpression part(QStringLiteral("(\\d+(?:\\.\\d+)?)(ns|us|ms|s|m|h)"));
    QString rest = text.trimmed();
    bool negative = false;
    if (rest.startsWith(QLatin1Char('-')) || rest.startsWith(QLatin1Char('+'))) {
        negative = rest.startsWith(QLatin1Char('-'));
        rest.remove(0, 1);
    }
    // Zero is the one number accepted without a unit; "15" is malformed. The sign is already gone
    // here, so "-0" passes too.
    if (rest == QLatin1String("0")) {
        ms = 0;
        return true;
    }
    // Catches empty text and a lone sign, which would otherwise skip the loop and count as 0.
    if (rest.isEmpty())
        return false;
    double total = 0;
    int position = 0;
    // Each round must match exactly at position, so stray characters between parts make the text
    // malformed. "1m30s" adds 1 * 60000 and then 30 * 1000, giving 90000 ms.
    while (position < rest.size()) {
        const QRegularExpressionMatch match
            = part.match(rest, position, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
        if (!match.hasMatch())
            return false;
        const double number = match.captured(1).toDouble();
        const QString unit = match.captured(2);
        const double factor = unit == QLatin1String("h") ? 3600000.0
            : unit == QLatin1String("m")                 ? 60000.0
            : unit == QLatin1String("s")                 ? 1000.0
            : unit == QLatin1String("ms")                ? 1.0
            : unit == QLatin1String("us")                ? 0.001
                                                         : 0.000001;
        total += number * factor;
        position = match.capturedEnd();
    }
    // Fractions of a millisecond are cut off towards zero, so "500us" gives 0. The out parameter
    // is written only on success.
    ms = qint64(negative ? -total : total);
    return true;
}

// The rest of the path after a prefix, percent-decoded.
QString decodedTail(const QString &path, const QString &prefix)
{
    // Callers have already matched the prefix; it is cut off by length without another check.
    // "/v1/kv/app%2Fdb" gives the key "app/db", while a "+" stays a plus sign.
    return QUrl::fromPercentEncoding(path.mid(prefix.size()).toUtf8());
}

} // namespace

class AgentPrivate
{
public:
    // Runs before the object is shared, so it calls the locked helper without the mutex. The
    // agent's own node takes index 2, as the counter starts at 1.
    AgentPrivate(const QString &nodeName, const QString &nodeAddress)
        : agentNode(nodeName)
    {
        addNodeLocked(nodeName, nodeAddress, {});
    }

    // Declared first and therefore destroyed last, after the mutex and the state that its route
    // handler uses.
    TestHttp::Server server;
    // Guards the fields below. It isn't recursive, so code running under it must not call an Agent
    // method that locks.
    mutable QMutex mutex;
    QString token;
    // Milliseconds since the epoch. It is called with the mutex held, so a replacement must not
    // call back into locking Agent methods.
    std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The node that agent registrations go to. The constructor adds it and nothing removes nodes,
    // so looking it up succeeds.
    QString agentNode;
    quint64 index = 1;
    QList<Node> nodes;
    QMap<QString, Key> keys;
    QMap<QUuid, SessionState> sessions;
    // Request bodies of services registered over HTTP, by service id. Services added through
    // Agent::addService have no entry.
    QMap<QString, QVariantMap> registrations;

    // One counter serves nodes, keys and sessions, so a later change has a higher index whatever
    // it touched. Invalidating a session that holds two keys raises it twice.
    quint64 nextIndex() { return ++index; }

    // Names are compared exactly, case included. The pointer leads into the nodes list, so use it
    // under the mutex and don't keep it after nodes are added.
    Node *findNode(const QString &name)
    {
        for (Node &node : nodes) {
            if (node.name == name)
                return &node;
        }
        return nullptr;
    }

    void addNodeLocked(const QString &name, const QString &address, const QVariantMap &meta)
    {
        // A known name is updated in place: its id, create index, services and checks survive, and
        // only address, metadata and modify index change.
        if (Node *existing = findNode(name)) {
            existing->address = address;
            existing->meta = meta;
            existing->modifyIndex = nextIndex();
            return;
        }
        Node node;
        node.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        node.name = name;
        node.address = address;
        node.meta = meta;
        node.createIndex = node.modifyIndex = nextIndex();
        // A new node starts with a passing node-level check, so its services report a check even
        // before one is set for them.
        node.checks.append({QStringLiteral("serfHealth"), QStringLiteral("Serf Health Status"),
            QStringLiteral("passing"), QString(), QStringLiteral("Agent alive and reachable"), QString()});
        nodes.append(node);
    }

    // Service ids are unique per node, not across nodes. Returns false for an unknown node or an
    // empty id or name; the ban on empty ids lets an empty Check::serviceId mean "no service".
    bool putService(const QString &nodeName, const Service &service)
    {
        Node *node = findNode(nodeName);
        if (!node || service.id.isEmpty() || service.name.isEmpty())
            return false;
        for (Service &existing : node->services) {
            if (existing.id == service.id) {
                // Replaces the whole service but keeps its place in the list, so replies keep
                // their order. Its checks are left alone.
                existing = service;
                node->modifyIndex = nextIndex();
                return true;
            }
        }
        node->services.append(service);
        node->modifyIndex = nextIndex();
        return true;
    }

    // Takes the service's checks away with it but doesn't touch registrations, which the HTTP
    // deregister path clears itself. Returns false when the node or the service is unknown.
    bool dropService(const QString &nodeName, const QString &serviceId)
    {
        Node *node = findNode(nodeName);
        if (!node)
            return false;
        for (int i = 0; i < node->services.size(); ++i) {
            if (node->services.at(i).id != serviceId)
                continue;
            node->services.removeAt(i);
            // Walks backwards so that a removal doesn't shift entries still to be visited.
            for (int c = node->checks.size() - 1; c >= 0; --c) {
                if (node->checks.at(c).serviceId == serviceId)
                    node->checks.removeAt(c);
            }
            node->modifyIndex = nextIndex();
            return true;
        }
        return false;
    }

    // Check ids are unique per node, and a second check with the same id replaces the first. The
    // service id isn't looked up, so a check may be set before its service exists.
    bool putCheck(const QString &nodeName, const Check &check)
    {
        Node *node = findNode(nodeName);
        if (!node || check.id.isEmpty())
            return false;
        for (Check &existing : node->checks) {
            if (existing.id == check.id) {
                existing = check;
                return true;
            }
        }
        node->checks.append(check);
        return true;
    }

    // Sessions whose TTL ran out are invalidated before anything else is looked at.
    void expireSessions()
    {
        const qint64 now = clock();
        // Works on a copy of the ids because invalidate removes entries from the map.
        const QList<QUuid> ids = sessions.keys();
        for (const QUuid &id : ids) {
            const SessionState &state = sessions.value(id);
            // Expiry is inclusive: a session with a 10000 ms TTL created at 50000 is still valid
            // at 59999 and gone at 60000.
            if (state.expiresAt != 0 && now >= state.expiresAt)
                invalidate(id);
        }
    }

    // The session's keys are released, keeping their values, and stay blocked for its lock delay.
    void invalidate(const QUuid &id)
    {
        // Taken out of the map but kept as a copy, since the lock delay is still needed below.
        const SessionState state = sessions.take(id);
        const qint64 now = clock();
        for (Key &key : keys) {
            if (key.session != id)
                continue;
            key.session = QUuid();
            key.modifyIndex = nextIndex();
            // The delay runs from this moment, not from the expiry time. Invalidated at 100000
            // with a delay of 15000, a key refuses new holders up to 114999 and accepts one at
            // 115000.
            if (state.session.lockDelayMs > 0)
                key.lockDelayUntil = now + state.session.lockDelayMs;
        }
    }

    QVariantMap nodeJson(const Node &node) const
    {
        return {{"ID", node.id}, {"Node", node.name}, {"Address", node.address}, {"Datacenter", datacenter},
            {"TaggedAddresses", QVariantMap {{"lan", node.address}, {"wan", node.address}}}, {"Meta", node.meta},
            {"CreateIndex", node.createIndex}, {"ModifyIndex", node.modifyIndex}};
    }

    QVariantMap checkJson(const Node &node, const Check &check) const
    {
        // Both stay empty for a node-level check, as no service has an empty id, and for a check
        // whose service isn't on this node.
        QString serviceName;
        QVariantList serviceTags;
        for (const Service &service : node.services) {
            if (service.id == check.serviceId) {
                serviceName = service.name;
                serviceTags = QVariant(service.tags).toList();
            }
        }
        return {{"Node", node.name}, {"CheckID", check.id}, {"Name", check.name}, {"Status", check.status},
            {"Notes", check.notes}, {"Output", check.output}, {"ServiceID", check.serviceId},
            {"ServiceName", serviceName}, {"ServiceTags", serviceTags}, {"Type", QString()},
            {"CreateIndex", node.createIndex}, {"ModifyIndex", node.modifyIndex}};
    }

    static QVariantMap weights() { return {{"Passing", 1}, {"Warning", 1}}; }

    // Reads the index when the reply is built, so a handler has to make its change first for the
    // header to show the new value.
    TestHttp::Reply reply(int status, const QByteArray &body, const QByteArray &type = "application/json")
    {
        TestHttp::Reply result = TestHttp::Reply::text(status, body, type);
        result.withHeader("X-Consul-Index", QByteArray::number(index));
        result.withHeader("X-Consul-KnownLeader", "true");
        result.withHeader("X-Consul-LastContact", "0");
        return result;
    }

    TestHttp::Reply json(const QVariant &value) { return reply(200, toJson(value)); }
    TestHttp::Reply error(int status, const QString &text) { return reply(status, text.toUtf8(), "text/plain"); }

    TestHttp::Reply handle(const TestHttp::Request &request);
    TestHttp::Reply catalog(const TestHttp::Request &request);
    TestHttp::Reply health(const TestHttp::Request &request);
    TestHttp::Reply kv(const TestHttp::Request &request, const QUrlQuery &query);
    TestHttp::Reply session(const TestHttp::Request &request);
    TestHttp::Reply agent(const TestHttp::Request &request, const QUrlQuery &query);
};

TestHttp::Reply AgentPrivate::handle(const TestHttp::Request &request)
{
    // Held for the whole request, so a request sees and changes the state as one step and the
    // handlers need no locking of their own.
    QMutexLocker lock(&mutex);
    // With no token set, requests need none. Otherwise a missing header and a wrong value both
    // give 403, but with different texts.
    if (!token.isEmpty()) {
        if (!request.hasHeader("X-Consul-Token"))
            return error(403, QStringLiteral("Permission denied"));
        if (request.header("X-Consul-Token") != token.toUtf8())
            return error(403, QStringLiteral("ACL not found"));
    }
    const QUrlQuery query(request.query);
    if (query.hasQueryItem(QStringLiteral("stale")) && query.hasQueryItem(QStringLiteral("consistent")))
        return error(400, QStringLiteral("Cannot specify ?stale with ?consistent, conflicting semantics."));

    // Comes before dispatch so that a handler finds no outdated session or lock. Requests refused
    // above leave expired sessions in place until the next accepted one.
    expireSessions();

    const QString &path = request.path;
    if (path.startsWith(QLatin1String("/v1/catalog/")))
        return catalog(request);
    if (path.startsWith(QLatin1String("/v1/health/")))
        return health(request);
    if (path.startsWith(QLatin1String("/v1/kv/")))
        return kv(request, query);
    if (path.startsWith(QLatin1String("/v1/session/")))
        return session(request);
    if (path.startsWith(QLatin1String("/v1/agent/")))
        return agent(request, query);
    return error(404, QStringLiteral("404 page not found"));
}

TestHttp::Reply AgentPrivate::catalog(const TestHttp::Request &request)
{
    if (request.method != "GET")
        return error(405, QStringLiteral("method %1 not allowed").arg(QString::fromLatin1(request.method)));
    const QString &path = request.path;
    if (path == QLatin1String("/v1/catalog/services")) {
        QMap<QString, QStringList> tags;
        for (const Node &node : qAsConst(nodes)) {
            for (const Service &service : node.services) {
                // Looking the name up creates its entry, so a service without tags is still
                // listed, with an empty array.
                QStringList &list = tags[service.name];
                for (const QString &tag : service.tags) {
                    // Merges tags over the instances of a name in order of first sight: ["a","b"]
                    // and ["b","c"] give ["a","b","c"].
                    if (!list.contains(tag))
                        list.append(tag);
                }
            }
        }
        QVariantMap result;
        for (auto it = tags.constBegin(); it != tags.constEnd(); ++it)
            result.insert(it.key(), it.value());
        return json(result);
    }
    if (path == QLatin1String("/v1/catalog/nodes")) {
        QVariantList result;
        for (const Node &node : qAsConst(nodes))
            result.append(nodeJson(node));
        return json(result);
    }
    const QString prefix = QStringLiteral("/v1/catalog/service/");
    if (path.startsWith(prefix)) {
        const QString name = decodedTail(path, prefix);
        // An unknown service name yields an empty array with status 200, not a 404.
        QVariantList result;
        for (const Node &node : qAsConst(nodes)) {
            for (const Service &service : node.services) {
                if (service.name != name)
                    continue;
                result.append(QVariantMap {{"ID", node.id}, {"Node", node.name}, {"Address", node.address},
                    {"Datacenter", datacenter},
                    {"TaggedAddresses", QVariantMap {{"lan", node.address}, {"wan", node.address}}},
                    {"NodeMeta", node.meta}, {"ServiceKind", service.kind}, {"ServiceID", service.id},
                    {"ServiceName", service.name}, {"ServiceTags", service.tags}, {"ServiceAddress", service.address},
                    {"ServiceTaggedAddresses", service.taggedAddresses}, {"ServiceWeights", weights()},
                    {"ServiceMeta", service.meta}, {"ServicePort", service.port}, {"ServiceEnableTagOverride", false},
                    {"ServiceProxy", QVariantMap {{"MeshGateway", QVariantMap()}}}, {"ServiceConnect", QVariantMap()},
                    {"CreateIndex", node.createIndex}, {"ModifyIndex", node.modifyIndex}});
            }
        }
        return json(result);
    }
    return error(404, QStringLiteral("404 page not found"));
}

TestHttp::Reply AgentPrivate::health(const TestHttp::Request &request)
{
    if (request.method != "GET")
        return error(405, QStringLiteral("method %1 not allowed").arg(QString::fromLatin1(request.method)));
    const QString servicePrefix = QStringLiteral("/v1/health/service/");
    const QString nodePrefix = QStringLiteral("/v1/health/node/");
    if (request.path.startsWith(servicePrefix)) {
        const QString name = decodedTail(request.path, servicePrefix);
        QVariantList result;
        for (const Node &node : qAsConst(nodes)) {
            for (const Service &service : node.services) {
                if (service.name != name)
                    continue;
                QVariantList checks;
                for (const Check &check : node.checks) {
                    // Node-level checks are repeated for each service of the node, next to the
                    // service's own. Checks of other services on that node are left out.
                    if (check.serviceId.isEmpty() || check.serviceId == service.id)
                        checks.append(checkJson(node, check));
                }
                const QVariantMap serviceJson {{"ID", service.id}, {"Service", service.name}, {"Tags", service.tags},
                    {"Address", service.address}, {"TaggedAddresses", service.taggedAddresses}, {"Meta", service.meta},
                    {"Port", service.port}, {"Weights", weights()}, {"EnableTagOverride", false},
                    {"Kind", service.kind}};
                result.append(QVariantMap {{"Node", nodeJson(node)}, {"Service", serviceJson}, {"Checks", checks}});
            }
        }
        return json(result);
    }
    if (request.path.startsWith(nodePrefix)) {
        const QString name = decodedTail(request.path, nodePrefix);
        QVariantList result;
        // An unknown node gives an empty array with status 200.
        if (const Node *node = findNode(name)) {
            for (const Check &check : node->checks)
                result.append(checkJson(*node, check));
        }
        return json(result);
    }
    return error(404, QStringLiteral("404 page not found"));
}

TestHttp::Reply AgentPrivate::kv(const TestHttp::Request &request, const QUrlQuery &query)
{
    const QString name = decodedTail(request.path, QStringLiteral("/v1/kv/"));
    if (request.method == "GET") {
        const auto it = keys.constFind(name);
        // A missing key gets a 404 with an empty body, unlike the text body of an unknown path.
        if (name.isEmpty() || it == keys.constEnd())
            return reply(404, QByteArray(), QByteArray());
        const Key &key = it.value();
        // The value travels as Base64, so "hi" is sent as "aGk=". An empty value is sent as null,
        // and "Session" appears only while the key is held.
        QVariantMap entry {{"LockIndex", key.lockIndex}, {"Key", name}, {"Flags", 0},
            {"Value",
                key.value.isEmpty() ? QVariant::fromValue(nullptr)
                                    : QVariant(QString::fromLatin1(key.value.toBase64()))},
            {"CreateIndex", key.createIndex}, {"ModifyIndex", key.modifyIndex}};
        if (!key.session.isNull())
            entry.insert(QStringLiteral("Session"), key.session.toString(QUuid::WithoutBraces));
        return json(QVariantList {entry});
    }
    if (request.method != "PUT")
        return error(405, QStringLiteral("method %1 not allowed").arg(QString::fromLatin1(request.method)));
    if (name.isEmpty())
        return error(400, QStringLiteral("Missing key name"));

    const bool acquire = query.hasQueryItem(QStringLiteral("acquire"));
    const bool release = query.hasQueryItem(QStringLiteral("release"));
    if (acquire && release)
        return error(400, QStringLiteral("Conflicting flags: acquire=true&release=true"));

    // Has to be read before keys[name] below, which creates the entry and would make a new key
    // look old, leaving its create index at 0.
    const bool existed = keys.contains(name);
    if (acquire || release) {
        const QString text
            = query.queryItemValue(acquire ? QStringLiteral("acquire") : QStringLiteral("release"), QUrl::FullyDecoded);
        const QUuid id(text);
        if (acquire) {
            // A malformed id parses to a null QUuid and is refused like an unknown one. Expired
            // sessions are already out of the map.
            if (id.isNull() || !sessions.contains(id))
                return error(500, QStringLiteral("invalid session \"%1\"").arg(text));
            // Works on a copy, so a refused attempt neither creates the key nor alters it.
            Key key = keys.value(name);
            if (!key.session.isNull() && key.session != id)
                return json(false);
            // The delay applies only to free keys; the present holder can write again through
            // acquire at any time.
            if (key.session.isNull() && clock() < key.lockDelayUntil)
                return json(false);
            // Past the checks above, this is true only for a free key, so the count rises from 0
            // to 1 on the first lock and stays there when the same session repeats the call.
            if (key.session != id)
                ++key.lockIndex;
            key.session = id;
            key.value = request.body;
            key.modifyIndex = nextIndex();
            if (!existed)
                key.createIndex = key.modifyIndex;
            keys.insert(name, key);
            return json(true);
        }
        // Only the holder releases; the body becomes the value, as with every write.
        if (!existed || keys.value(name).session != id || id.isNull())
            return json(false);
        // The entry is known to exist here. No lock delay is set, so after a voluntary release
        // another session can acquire the key at once.
        Key &key = keys[name];
        key.session = QUuid();
        key.value = request.body;
        key.modifyIndex = nextIndex();
        return json(true);
    }

    // A plain write ignores locks: it replaces the value of a held key and leaves the holder and
    // the lock index as they are.
    Key &key = keys[name];
    key.value = request.body;
    key.modifyIndex = nextIndex();
    if (!existed)
        key.createIndex = key.modifyIndex;
    return json(true);
}

TestHttp::Reply AgentPrivate::session(const TestHttp::Request &request)
{
    if (request.method != "PUT")
        return error(405, QStringLiteral("method %1 not allowed").arg(QString::fromLatin1(request.method)));
    const QString &path = request.path;
    if (path == QLatin1String("/v1/session/create")) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
        // An empty body is allowed and creates a session with default settings; a body that is
        // present must be a JSON object.
        if (!request.body.isEmpty() && (parseError.error != QJsonParseError::NoError || !document.isObject()))
            return error(400, QStringLiteral("Request decode failed: %1").arg(parseError.errorString()));
        const QVariantMap body = document.object().toVariantMap();
        Session created;
        created.id = QUuid::createUuid();
        created.name = body.value(QStringLiteral("Name")).toString();
        created.lockDelayMs = 15000;
        // Tests for presence so that a missing field keeps the 15000 ms default while "0s" turns
        // the delay off. Negative delays count as 0.
        if (body.contains(QStringLiteral("LockDelay"))) {
            qint64 ms = 0;
            if (!parseDuration(body.value(QStringLiteral("LockDelay")).toString(), ms))
                return error(400, QStringLiteral("Request decode failed: invalid LockDelay"));
            created.lockDelayMs = qMax<qint64>(0, ms);
        }
        const QString ttl = body.value(QStringLiteral("TTL")).toString();
        if (!ttl.isEmpty()) {
            qint64 ms = 0;
            if (!parseDuration(ttl, ms))
                return error(400, QStringLiteral("Request decode failed: invalid TTL"));
            // "10s" gives 10000 and "24h" gives 86400000, both accepted; "9s" and negative values
            // are refused. A TTL of zero passes and means that the session doesn't expire.
            if (ms != 0 && (ms < 10000 || ms > 86400000))
                return error(400, QStringLiteral("Invalid Session TTL '%1', must be between [10s=24h0m0s]").arg(ttl));
            created.ttlMs = ms;
        }
        SessionState state;
        state.session = created;
        state.expiresAt = created.ttlMs > 0 ? clock() + created.ttlMs : 0;
        state.createIndex = nextIndex();
        sessions.insert(created.id, state);
        return json(QVariantMap {{"ID", created.id.toString(QUuid::WithoutBraces)}});
    }
    const QString renewPrefix = QStringLiteral("/v1/session/renew/");
    if (path.startsWith(renewPrefix)) {
        const QString text = decodedTail(path, renewPrefix);
        const auto it = sessions.find(QUuid(text));
        // Covers malformed ids and sessions that expired before this request, since handle has
        // already removed those.
        if (QUuid(text).isNull() || it == sessions.end())
            return error(404, QStringLiteral("Session id '%1' not found").arg(text));
        SessionState &state = it.value();
        // The new term starts now instead of being added to the time left. A session without a TTL
        // keeps expiresAt at 0.
        if (state.session.ttlMs > 0)
            state.expiresAt = clock() + state.session.ttlMs;
        // The lock delay goes out in nanoseconds, so 15000 ms becomes 15000000000, while the TTL
        // is text in seconds: "1m30s" comes back as "90s".
        return json(QVariantList {
            QVariantMap {{"ID", state.session.id.toString(QUuid::WithoutBraces)}, {"Name", state.session.name},
                {"Node", agentNode}, {"LockDelay", state.session.lockDelayMs * 1000000}, {"Behavior", "release"},
                {"TTL", state.session.ttlMs > 0 ? QStringLiteral("%1s").arg(state.session.ttlMs / 1000) : QString()},
                {"CreateIndex", state.createIndex}, {"ModifyIndex", state.createIndex}}});
    }
    const QString destroyPrefix = QStringLiteral("/v1/session/destroy/");
    if (path.startsWith(destroyPrefix)) {
        const QUuid id(decodedTail(path, destroyPrefix));
        // Destroying works like expiry, lock delay included. An unknown id still answers true, so
        // the call can be repeated.
        if (sessions.contains(id))
            invalidate(id);
        return json(true);
    }
    return error(404, QStringLiteral("404 page not found"));
}

TestHttp::Reply AgentPrivate::agent(const TestHttp::Request &request, const QUrlQuery &query)
{
    if (request.method != "PUT")
        return error(405, QStringLiteral("method %1 not allowed").arg(QString::fromLatin1(request.method)));
    const QString &path = request.path;
    if (path == QLatin1String("/v1/agent/service/register")) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            return error(400, QStringLiteral("Request decode failed: %1").arg(parseError.errorString()));
        const QVariantMap body = document.object().toVariantMap();
        Service service;
        service.name = body.value(QStringLiteral("Name")).toString();
        if (service.name.isEmpty())
            return error(400, QStringLiteral("Missing service name"));
        service.id = body.value(QStringLiteral("ID")).toString();
        // A service registered without an id is stored under its name, and that is the id to use
        // for deregistering.
        if (service.id.isEmpty())
            service.id = service.name;
        service.address = body.value(QStringLiteral("Address")).toString();
        service.port = body.value(QStringLiteral("Port")).toInt();
        service.tags = body.value(QStringLiteral("Tags")).toStringList();
        service.meta = body.value(QStringLiteral("Meta")).toMap();
        service.kind = body.value(QStringLiteral("Kind")).toString();
        service.taggedAddresses = body.value(QStringLiteral("TaggedAddresses")).toMap();

        const bool replaceChecks = query.queryItemValue(QStringLiteral("replace-existing-checks")) == "true";
        // Must run before the new check is stored, or it would remove that one as well. Without
        // the flag, older checks of the service stay unless the new one has the same id.
        if (replaceChecks) {
            if (Node *node = findNode(agentNode)) {
                for (int c = node->checks.size() - 1; c >= 0; --c) {
                    if (node->checks.at(c).serviceId == service.id)
                        node->checks.removeAt(c);
                }
            }
        }
        // The result can be ignored: the agent's node exists, and id and name were made non-empty
        // above.
        putService(agentNode, service);
        const QVariantMap check = body.value(QStringLiteral("Check")).toMap();
        if (!check.isEmpty()) {
            const QString status = check.value(QStringLiteral("Status")).toString();
            // The id is derived from the service, so service "web" gets "service:web" and
            // registering it again with a check replaces the old one. A check sent without a
            // status starts as critical.
            putCheck(agentNode,
                {QStringLiteral("service:") + service.id,
                    check.value(QStringLiteral("Name"), QStringLiteral("Service '%1' check").arg(service.name))
                        .toString(),
                    status.isEmpty() ? QStringLiteral("critical") : status,
                    check.value(QStringLiteral("Notes")).toString(), QString(), service.id});
        }
        registrations.insert(service.id, body);
        return reply(200, QByteArray(), QByteArray());
    }
    const QString deregisterPrefix = QStringLiteral("/v1/agent/service/deregister/");
    if (path.startsWith(deregisterPrefix)) {
        const QString id = decodedTail(path, deregisterPrefix);
        // Also removes a service that was put on the agent's node through Agent::addService.
        if (!dropService(agentNode, id))
            return error(404, QStringLiteral("Unknown service ID \"%1\"").arg(id));
        registrations.remove(id);
        return reply(200, QByteArray(), QByteArray());
    }
    return error(404, QStringLiteral("404 page not found"));
}

Agent::Agent(const QString &nodeName, const QString &nodeAddress)
    : d(std::make_unique<AgentPrivate>(nodeName, nodeAddress))
{
    // Installs the default route; without this the server would have no handler leading to
    // AgentPrivate.
    clearOverrides();
}

// Drops the routes set on the server and puts back the catch-all one. Nodes, keys, sessions and
// the token are not reset.
void Agent::clearOverrides()
{
    AgentPrivate *agent = d.get();
    d->server.clearRoutes();
    // Captures the AgentPrivate pointer, which stays valid for the route's life because that
    // object owns the server.
    d->server.route(
        "*", QStringLiteral("/*"), [agent](const TestHttp::Request &request) { return agent->handle(request); });
}

Agent::~Agent()
{
    // Stops serving while the state used by the route handler still exists.
    d->server.stop();
}

bool Agent::start()
{
    return d->server.start();
}

void Agent::stop()
{
    d->server.stop();
}

// Gives access to the server itself, for instance to add routes; clearOverrides removes them
// again. The reference is valid as long as this Agent.
TestHttp::Server &Agent::server()
{
    return d->server;
}

QHostAddress Agent::address() const
{
    return QHostAddress(QHostAddress::LocalHost);
}

quint16 Agent::port() const
{
    return d->server.port();
}

// An empty token turns the check in handle off.
void Agent::setToken(const QString &token)
{
    QMutexLocker lock(&d->mutex);
    d->token = token;
}

// Moving the clock forward is enough to expire sessions at the next request or session query. The
// function must not be empty, since calling an empty std::function throws.
void Agent::setClock(std::function<qint64()> clock)
{
    QMutexLocker lock(&d->mutex);
    d->clock = std::move(clock);
}

void Agent::addNode(const QString &name, const QString &address, const QVariantMap &meta)
{
    QMutexLocker lock(&d->mutex);
    d->addNodeLocked(name, address, meta);
}

bool Agent::addService(const QString &node, const Service &service)
{
    QMutexLocker lock(&d->mutex);
    return d->putService(node, service);
}

bool Agent::removeService(const QString &node, const QString &serviceId)
{
    QMutexLocker lock(&d->mutex);
    return d->dropService(node, serviceId);
}

bool Agent::setCheck(
    const QString &node, const QString &checkId, const QString &status, const QString &serviceId, const QString &output)
{
    QMutexLocker lock(&d->mutex);
    // The check id doubles as its display name, and the notes are left empty.
    return d->putCheck(node, {checkId, checkId, status, QString(), output, serviceId});
}

QString Agent::checkStatus(const QString &node, const QString &checkId) const
{
    QMutexLocker lock(&d->mutex);
    for (const Node &entry : qAsConst(d->nodes)) {
        if (entry.name != node)
            continue;
        for (const Check &check : entry.checks) {
            if (check.id == checkId)
                return check.status;
        }
    }
    // Empty for an unknown node or check, which looks the same as a check stored with an empty
    // status.
    return QString();
}

// Writes past locks and lock delays: holder, lock index and delay of an existing key stay as they
// were.
void Agent::putValue(const QString &key, const QByteArray &value)
{
    QMutexLocker lock(&d->mutex);
    const bool existed = d->keys.contains(key);
    Key &entry = d->keys[key];
    entry.value = value;
    entry.modifyIndex = d->nextIndex();
    if (!existed)
        entry.createIndex = entry.modifyIndex;
}

bool Agent::hasKey(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->keys.contains(key);
}

QByteArray Agent::value(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    // A missing key and an empty value both give an empty array; hasKey tells them apart. Expiring
    // sessions first isn't needed, as that leaves values unchanged.
    return d->keys.value(key).value;
}

QUuid Agent::keySession(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    // Expires sessions first, so a key whose holder ran out of time is reported as free even if no
    // request has come in since.
    d->expireSessions();
    return d->keys.value(key).session;
}

// The list is ordered by session id, not by creation, because the map is keyed on it.
QList<Session> Agent::sessions() const
{
    QMutexLocker lock(&d->mutex);
    d->expireSessions();
    QList<Session> result;
    for (const SessionState &state : qAsConst(d->sessions))
        result.append(state.session);
    return result;
}

bool Agent::hasSession(const QUuid &id) const
{
    QMutexLocker lock(&d->mutex);
    d->expireSessions();
    return d->sessions.contains(id);
}

// Returns the JSON body as it was sent, without the defaults filled in for id or check status, and
// an empty map for an id not registered over HTTP.
QVariantMap Agent::registration(const QString &serviceId) const
{
    QMutexLocker lock(&d->mutex);
    return d->registrations.value(serviceId);
}

// Sorted by id, and limited to services registered over HTTP.
QStringList Agent::registeredServiceIds() const
{
    QMutexLocker lock(&d->mutex);
    return d->registrations.keys();
}

} // namespace TestConsul
