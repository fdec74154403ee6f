/*
 * Turns calls into single HTTP requests to a Consul agent and their replies into records, ids or a
 * bool. A request method opens an error scope, builds an encoded path, sends it through get or put
 * to the base class and then interprets the reply. The access token is cached once for the
 * process, behind a mutex, and addHeaders puts it on a connection. The id from createSession is
 * what the renew, delete, acquire and release calls need, so that call comes first.
 */
#include "services/consul/JSONClient.h"
#include "LibraryLogging.h"

#include "services/consul/CheckDefinitionData.h"
#include "services/consul/Fields.h"
#include "services/consul/KeyData.h"
#include "services/consul/NodeData.h"
#include "services/consul/NodeHealthData.h"
#include "services/consul/ServiceData.h"
#include "services/consul/ServiceHealthData.h"
#include "util/http/SyncHttp.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace Consul {

namespace {

const int defaultPort = 8500;
const QString jsonType = QStringLiteral("application/json");
const QString tokenHeader = QStringLiteral("X-Consul-Token");

// A static inside a function is built on first use, so the key can be asked for during static
// initialisation without depending on the order of files.
const Settings::Key &hostKey()
{
    static const Settings::Key key("consul/host");
    return key;
}

const Settings::Key &consistencyModeKey()
{
    static const Settings::Key key("consul/consistency-mode");
    return key;
}

// The initialiser calls both functions at static initialisation, so the keys are built then and
// not first when a client is made.
const bool keysCreated = [] {
    hostKey();
    consistencyModeKey();
    return true;
}();

// Guards tokenCache, which all clients and threads of the process share.
QMutex &tokenMutex()
{
    static QMutex mutex;
    return mutex;
}

// Hands out a reference to the shared text, so a caller must hold tokenMutex for as long as it
// uses it.
QString &tokenCache()
{
    static QString token;
    return token;
}

// A key keeps its "/" separators; each segment between them is encoded.
QString encodeKey(const QString &key)
{
    // "app/my key" is split into "app" and "my key" and becomes "app/my%20key". Empty segments are
    // kept by split, so "a//b" and a trailing "/" come through unchanged.
    const QStringList segments = key.split(QLatin1Char('/'));
    QStringList encoded;
    encoded.reserve(segments.size());
    for (const QString &segment : segments)
        encoded.append(Util::JSONClient::pathSegment(segment));
    return encoded.join(QLatin1Char('/'));
}

// Reports a refusal both to the log and to the scope, so a caller that gets just an empty result
// or false can still find the reason.
bool isUsableName(const QString &name, Util::JSONClientLastError &scope)
{
    if (!Util::JSONClient::isDotSegment(name))
        return true;
    qCWarning(lcLibrary) << "Consul::JSONClient: refusing a name that is a relative path segment:" << name;
    scope.set(QStringLiteral("Consul: refused the name '%1'").arg(name));
    return false;
}

// One bad segment refuses the whole key: "a/../b" is refused, while "a..b/c" passes because its
// dots are only part of a segment. Callers run this before encodeKey, which does no such check.
bool isUsableKey(const QString &key, Util::JSONClientLastError &scope)
{
    const QStringList segments = key.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (Util::JSONClient::isDotSegment(segment)) {
            qCWarning(lcLibrary) << "Consul::JSONClient: refusing a key with a relative path segment:" << key;
            scope.set(QStringLiteral("Consul: refused the key '%1'").arg(key));
            return false;
        }
    }
    return true;
}

// The reply's text up to its first zero byte is exactly "true".
bool isTrue(const QByteArray &reply)
{
    // There is no trimming: "true" alone or followed by a zero byte passes, "true" with a line
    // break does not. Without a zero byte indexOf gives -1 and the whole reply is compared.
    const int end = reply.indexOf('\0');
    return (end < 0 ? reply : reply.left(end)) == "true";
}

// A reply that is a list gives one record per element read successfully; anything else is
// read whole into one record.
template<typename Record>
QList<Record> readRecords(const QByteArray &reply)
{
    // An array of two objects gives up to two records, a single object gives one. Success is up to
    // the record's fromJSON; NodeData's is always true, so for nodes even an element that is no
    // object adds a record, an empty one that isValid tells apart.
    QList<Record> result;
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.userType() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        for (const QVariant &element : list) {
            Record record;
            if (record.fromJSON(element))
                result.append(record);
        }
    } else {
        Record record;
        if (record.fromJSON(value))
            result.append(record);
    }
    return result;
}

} // namespace

// An empty cache counts as not read yet, so while the variable is unset each call looks again.
// After the first non-empty read, a change to the variable has no effect for the rest of the
// process.
QString getConsulHttpToken()
{
    QMutexLocker lock(&tokenMutex());
    QString &token = tokenCache();
    if (token.isEmpty())
        token = qEnvironmentVariable("CONSUL_HTTP_TOKEN");
    // The caller's copy is made before the lock is released, so no reference to the shared text
    // escapes.
    return token;
}

QString consistencyModeToString(ConsistencyMode mode)
{
    switch (mode) {
    case Consistent:
        return QStringLiteral("consistent");
    case Stale:
        return QStringLiteral("stale");
    // Takes in Default and also any number cast to the enum that matches no mode.
    default:
        return QStringLiteral("default");
    }
}

// Minds case: "Stale" gives Default here. readConfiguredMode lowers its text first, so the setting
// may be written in either case.
ConsistencyMode consistencyModeFromString(const QString &text)
{
    if (text == QLatin1String("consistent"))
        return Consistent;
    if (text == QLatin1String("stale"))
        return Stale;
    if (text == QLatin1String("default"))
        return Default;
    qCWarning(lcLibrary) << "unknown consistency mode string:" << text;
    return Default;
}

// QHostAddress parses literals and resolves no names, so a host name in the setting gives a null
// address.
JSONClient::JSONClient()
    : JSONClient(
        QHostAddress(Settings::instance()->value(hostKey(), QStringLiteral("127.0.0.1")).toString()), defaultPort)
{
}

JSONClient::JSONClient(const QHostAddress &address, int port)
    : Util::JSONClient(address, Credentials())
{
    // Names the constant so that it counts as used; its work lies in its initialiser.
    Q_UNUSED(keysCreated);
    m_connectionMode = Http::HTTP;
    m_port = port;
    m_portSet = true;
    // Keeps one call to one request. A repeated session create, for instance, could leave a second
    // session behind.
    m_retry = false;
    readConfiguredMode();
}

JSONClient::~JSONClient() = default;

void JSONClient::readConfiguredMode()
{
    const QString text = Settings::instance()->value(consistencyModeKey(), QString()).toString();
    if (text.isEmpty())
        return;
    // A setting of "default", or an unknown text, still counts as configured, so it too overrides
    // what setConsistencyMode asks for. Just an empty or absent setting leaves the choice to the
    // caller.
    m_configuredMode = consistencyModeFromString(text.toLower());
    m_configured = true;
}

void JSONClient::setConsistencyMode(ConsistencyMode mode)
{
    m_requestedMode = mode;
}

ConsistencyMode JSONClient::consistencyMode() const
{
    return m_configured ? m_configuredMode : m_requestedMode;
}

// In stale mode "/v1/catalog/nodes" becomes "/v1/catalog/nodes?stale", and a path ending in "?a=1"
// ends in "?a=1&stale". Names must be encoded before they get here, as a raw "?" in one would be
// taken for the start of a query.
QString JSONClient::adaptUrlForConsistencyMode(const QString &path) const
{
    const ConsistencyMode mode = consistencyMode();
    if (mode == Default)
        return path;
    // A path that already carries a query gets the mode as one more item.
    const QChar separator = path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return path + separator + consistencyModeToString(mode);
}

void JSONClient::addHeaders(SyncHttp *connection)
{
    if (!connection)
        return;
    // Asked for on each call and not kept in the client, so a token that appears after
    // construction is still sent. Without one the header is left out entirely.
    const QString token = getConsulHttpToken();
    if (!token.isEmpty())
        connection->addHeader(tokenHeader, token);
}

bool JSONClient::get(const QString &path, Util::JSONClientLastError &scope, QByteArray &reply)
{
    return doGet(path, scope, reply, jsonType, QString());
}

// Neither helper adds the consistency mode; a caller that wants it passes an adapted path. Session
// and agent calls pass theirs as they are.
bool JSONClient::put(const QString &path, Util::JSONClientLastError &scope, const QByteArray &body, QByteArray &reply)
{
    return doPut(path, scope, body, reply, jsonType);
}

bool JSONClient::getNamed(
    const QString &prefix, const QString &name, Util::JSONClientLastError &scope, QByteArray &reply)
{
    // The order matters: the && stops a refused name before a request is made, and the name is
    // encoded before the query item is joined on.
    return isUsableName(name, scope)
        && get(adaptUrlForConsistencyMode(prefix + Util::JSONClient::pathSegment(name)), scope, reply);
}

// The reply maps each service name to its tags, and just the names are kept:
// {"web":["v1"],"db":[]} gives "db", "web". An empty list can mean no services, a failed request
// or a reply of another shape.
QStringList JSONClient::services()
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!get(adaptUrlForConsistencyMode(QStringLiteral("/v1/catalog/services")), scope, reply))
        return {};
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.userType() != QMetaType::QVariantMap)
        return {};
    // Map keys come sorted by text.
    return value.toMap().keys();
}

QList<NodeData> JSONClient::nodes()
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!get(adaptUrlForConsistencyMode(QStringLiteral("/v1/catalog/nodes")), scope, reply))
        return {};
    return readRecords<NodeData>(reply);
}

QList<ServiceHealthData> JSONClient::serviceHealth(const QString &serviceName)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!getNamed(QStringLiteral("/v1/health/service/"), serviceName, scope, reply))
        return {};
    return readRecords<ServiceHealthData>(reply);
}

QList<NodeHealthData> JSONClient::nodeServicesHealth(const QString &nodeName)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!getNamed(QStringLiteral("/v1/health/node/"), nodeName, scope, reply))
        return {};
    return readRecords<NodeHealthData>(reply);
}

QList<ServiceData> JSONClient::serviceData(const QString &serviceName)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!getNamed(QStringLiteral("/v1/catalog/service/"), serviceName, scope, reply))
        return {};
    const QVariant value = Util::qvariantFromContent(reply, jsonType);
    // Stricter than readRecords: a reply that is no list gives no records, where readRecords would
    // try to read it as one.
    if (value.userType() != QMetaType::QVariantList)
        return {};
    QList<ServiceData> result;
    const QVariantList list = value.toList();
    for (const QVariant &element : list) {
        ServiceData service;
        if (service.fromJSON(element)) {
            // Comes after fromJSON so that values just taken from the reply do not count as
            // changes.
            service.clearDirty();
            result.append(service);
        }
    }
    return result;
}

// Checks the service, makes a new id, builds the body and sends it. Each call makes its own id, so
// registering the same service twice asks for two instances, and the caller must keep the returned
// id to remove the right one.
QString JSONClient::registerService(
    const ServiceData &service, const CheckDefinitionData &check, bool replaceExistingChecks)
{
    Util::JSONClientLastError scope(this);
    QString path = QStringLiteral("/v1/agent/service/register");
    if (replaceExistingChecks)
        path += QStringLiteral("?replace-existing-checks=true");
    if (service.serviceName().isEmpty()) {
        qCWarning(lcLibrary) << "consul: attempt to register a service without a name";
        return QString();
    }
    if (service.serviceAddress().isNull()) {
        qCWarning(lcLibrary) << "consul: attempt to register a service without an address";
        return QString();
    }
    // The name, a dash and the first 12 characters of a random UUID, which keeps instances with
    // the same name apart.
    const QString id
        = QStringLiteral("%1-%2").arg(service.serviceName(), uuidToStrippedString(createRandomUuid()).left(12));

    QVariantMap body;
    body.insert(QStringLiteral("Name"), service.serviceName());
    body.insert(QStringLiteral("ID"), id);
    // Tags, tagged addresses, meta and kind are left out when empty; name, id, address, port and
    // check are always in the body.
    if (!service.serviceTags().isEmpty())
        body.insert(QStringLiteral("Tags"), service.serviceTags());
    if (!service.taggedAddresses().isEmpty())
        body.insert(QStringLiteral("TaggedAddresses"), service.taggedAddresses());
    body.insert(QStringLiteral("Address"), service.serviceAddress().toString());
    if (!service.serviceMeta().isEmpty())
        body.insert(QStringLiteral("Meta"), service.serviceMeta());
    body.insert(QStringLiteral("Port"), service.servicePort());
    if (!service.serviceKind().isEmpty())
        body.insert(QStringLiteral("Kind"), service.serviceKind());
    body.insert(QStringLiteral("Check"), check.toJSON());

    QByteArray reply;
    if (!put(path, scope, JSON::VariantToJSON(body), reply))
        return QString();
    // Given out only after the request succeeded, so a non-empty result means that the agent took
    // the registration.
    return id;
}

// Needs the id that registerService returned; the bare service name is a different text and would
// not match it.
bool JSONClient::unRegisterService(const QString &serviceId)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return isUsableName(serviceId, scope)
        && put(QStringLiteral("/v1/agent/service/deregister/") + Util::JSONClient::pathSegment(serviceId), scope,
            QByteArray(), reply);
}

QUuid JSONClient::createSession(const QString &name, int ttlSeconds, int lockDelaySeconds)
{
    if (name.isEmpty() || ttlSeconds <= 0)
        return QUuid();
    Util::JSONClientLastError scope(this);
    // Name "jobs" with 30 and 5 gives "TTL":"30s" and "LockDelay":"5s". The lock delay is not
    // checked, so 0 goes out as "0s".
    const QVariantMap body {{QStringLiteral("Name"), name}, {QStringLiteral("TTL"), Fields::seconds(ttlSeconds)},
        {QStringLiteral("LockDelay"), Fields::seconds(lockDelaySeconds)}};
    QByteArray reply;
    if (!put(QStringLiteral("/v1/session/create"), scope, JSON::VariantToJSON(body), reply))
        return QUuid();
    // Needs no checks in between: a reply that is no object becomes an empty map, a missing "ID"
    // an empty text, and that a null QUuid.
    return QUuid(JSON::JSONToVariant(reply).toMap().value(QStringLiteral("ID")).toString());
}

// To be called again before the session's time to live runs out, as Consul may end a session that
// is not renewed and its locks with it. True means the request succeeded; the reply is not looked
// at.
bool JSONClient::renewSession(const QUuid &session)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return put(QStringLiteral("/v1/session/renew/") + uuidToStrippedString(session), scope, QByteArray(), reply);
}

bool JSONClient::deleteSession(const QUuid &session)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!put(QStringLiteral("/v1/session/destroy/") + uuidToStrippedString(session), scope, QByteArray(), reply))
        return false;
    qCDebug(lcLibrary) << "output" << JSON::maskedForLog(reply);
    return isTrue(reply);
}

bool JSONClient::acquireKeyInSession(const QUuid &session, const QString &key, const QVariant &value)
{
    Util::JSONClientLastError scope(this);
    if (!isUsableKey(key, scope))
        return false;
    QByteArray reply;
    const QString path
        = QStringLiteral("/v1/kv/") + encodeKey(key) + QStringLiteral("?acquire=") + uuidToStrippedString(session);
    // Success of the request is not enough: Consul also answers normally, with "false", when
    // another session holds the key. Just the text "true" means this session has the lock and the
    // value was stored.
    return put(path, scope, JSON::VariantToJSON(value), reply) && isTrue(reply);
}

bool JSONClient::releaseKeyInSession(const QUuid &session, const QString &key)
{
    Util::JSONClientLastError scope(this);
    if (!isUsableKey(key, scope))
        return false;
    QByteArray reply;
    // The key is already encoded, so a "?" inside it cannot be mistaken for the start of this
    // query.
    const QString path
        = QStringLiteral("/v1/kv/") + encodeKey(key) + QStringLiteral("?release=") + uuidToStrippedString(session);
    // The reply is not examined, unlike in acquireKeyInSession, so true tells that the request
    // went through and not what Consul answered.
    return put(path, scope, QByteArray(), reply);
}

bool JSONClient::putKey(const QString &key, const QVariant &value)
{
    Util::JSONClientLastError scope(this);
    if (!isUsableKey(key, scope))
        return false;
    QByteArray reply;
    const QString path = adaptUrlForConsistencyMode(QStringLiteral("/v1/kv/") + encodeKey(key));
    // Stores the value as JSON text, which getKey gets back through KeyData::fromJSON. No session
    // takes part, so this call takes no lock.
    return put(path, scope, JSON::VariantToJSON(value), reply) && isTrue(reply);
}

KeyData JSONClient::getKey(const QString &key)
{
    Util::JSONClientLastError scope(this);
    KeyData result;
    QByteArray reply;
    // A refused key, a failed request and a reply without entries all return the untouched record,
    // whose empty key makes isValid false.
    if (!isUsableKey(key, scope)
        || !get(adaptUrlForConsistencyMode(QStringLiteral("/v1/kv/") + encodeKey(key)), scope, reply))
        return result;
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.userType() != QMetaType::QVariantList || value.toList().isEmpty())
        return result;
    // Consul wraps even a single entry in a list, so the first element is the entry asked for.
    result.fromJSON(value.toList().first().toMap());
    return result;
}

} // namespace Consul
