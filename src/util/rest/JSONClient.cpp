/*
 * Runs blocking HTTP requests for JSON services, with error reporting and retries. An operation
 * wraps one SyncHttp call in a Request, attempt() runs it on a pooled connection and records the
 * outcome in the caller's JSONClientLastError, and retrying() repeats attempt() while
 * shouldRetry() allows it. The methods with a leading underscore call attempt() once, without the
 * retry loop. A process-wide close switch and the thread's cancellation cut pauses short, and a
 * per-thread flag can turn retries off. The helpers at the end interpret reply bodies and encode
 * text for URLs.
 */
#include "util/rest/JSONClient.h"
#include "LibraryLogging.h"

#include "util/core/Retry.h"
#include "util/http/HttpWrapper.h"
#include "util/http/LogMasking.h"
#include "util/http/SyncHttp.h"
#include "util/http/SyncHttpPool.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"
#include "util/settings/Settings.h"
#include "util/thread/Cancellation.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QIODevice>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QWaitCondition>

#include <limits>

namespace Util {

namespace {

// Used by prepared() whenever the client's own timeout is zero or negative, so a connection is not
// left without a limit.
const int defaultTimeoutMs = 60000;
// The unit of the pause between attempts; sleepInterval() multiplies it by an exponential factor.
const int retryBaseSeconds = 5;
// Counts the first attempt too: six attempts have at most five pauses between them.
const int attemptsAtMost = 6;

// The keys are function-local statics, so whichever code asks first during program start gets a
// constructed key, independent of the initialization order between source files.
const Settings::Key &globalPoolKey()
{
    static const Settings::Key key("client/global-pool", Settings::Key::Reset);
    return key;
}

// Server certificates are verified unless a deployment turns this on.
const Settings::Key &ignoreSslErrorsKey()
{
    static const Settings::Key key("client/ignore-ssl-errors", Settings::Key::Reset);
    return key;
}

// The caps on reply bodies, in MiB, by reply kind. Generous: a clip listing of a large space is
// some megabytes; a body beyond the cap is no reply this program could use, and reading it would
// cost gigabytes.
struct ReplyCap
{
    ReplyKind kind;
    const char *key;
    int defaultMiB;
};
// Indexed by int(kind) in replyCapKey() and maxReplyBytes(), so the rows must stand in the order
// of the ReplyKind values. A new kind needs a row here and an entry in the key array below.
const ReplyCap replyCaps[] = {{ReplyKind::Records, "client/max-reply-mb/records", 64},
    {ReplyKind::Image, "client/max-reply-mb/image", 64}, {ReplyKind::File, "client/max-reply-mb/file", 2048}};

const Settings::Key &replyCapKey(ReplyKind kind)
{
    // Built once, on the first call, from the rows of replyCaps; the array has to be extended by
    // hand when the table grows.
    static const Settings::Key keys[] = {Settings::Key(replyCaps[0].key, Settings::Key::Reset),
        Settings::Key(replyCaps[1].key, Settings::Key::Reset), Settings::Key(replyCaps[2].key, Settings::Key::Reset)};
    return keys[int(kind)];
}

// Created at program start, like every key.
const bool keysCreated = [] {
    // The calls are made for their side effect: a first call constructs the static key inside the
    // function.
    globalPoolKey();
    ignoreSslErrorsKey();
    for (const ReplyCap &cap : replyCaps)
        replyCapKey(cap.kind);
    return true;
}();

// Takes 64 bits so that the multiplication cannot overflow for an int argument. 3,000,000 seconds
// give 3,000,000,000 ms, which is above the int maximum and becomes 2,147,483,647.
int secondsToMs(qint64 seconds)
{
    const qint64 ms = seconds * 1000;
    if (ms > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (ms < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(ms);
}

// Puts the URL in by plain replacement. A failure text without "%1", such as the one for range
// requests, comes back unchanged, and percent escapes in the URL, such as "%20", are left as they
// are.
QString withPath(const char *failure, const QString &url)
{
    return QString::fromLatin1(failure).replace(QLatin1String("%1"), url);
}

// One blocking call on a connection and the URL path: 0 or more on success (HEAD: the
// content length), -1 on failure.
using Request = std::function<qint64(SyncHttp *, const QString &)>;

// Maps the yes or no of a SyncHttp call to the Request convention, where anything from 0 up is
// success.
qint64 result(bool ok)
{
    return ok ? 0 : -1;
}

// A request that also keeps the headers of the reply it got.
Request withReplyHeaders(Request request, QMap<QByteArray, QByteArray> &replyHeaders)
{
    // The request is moved into the closure, but the header map is held by reference and must
    // outlive it. A failed call leaves the map as it was, so after several attempts it holds the
    // headers of the one that succeeded.
    return [request = std::move(request), &replyHeaders](SyncHttp *connection, const QString &url) {
        const qint64 outcome = request(connection, url);
        if (outcome >= 0)
            replyHeaders = connection->returnedHeaders();
        return outcome;
    };
}

// The one Request whose success value carries information: the content length comes through as it
// is, not as 0.
Request headRequest()
{
    return [](SyncHttp *connection, const QString &url) { return connection->syncHead(url); };
}

// Body and reply are captured by reference to avoid copying large bodies, so the Request must not
// outlive the caller's variables. That holds because attempt() runs it before returning. The
// strings are captured by value.
Request postRequest(const QByteArray &body, QByteArray &reply, const QString &contentType, const QString &acceptType)
{
    return [&body, &reply, contentType, acceptType](SyncHttp *connection, const QString &url) {
        return result(connection->syncPost(url, body, reply, contentType, acceptType));
    };
}

// The device is read from wherever it stands. Moving it back for a repeated upload is the work of
// doPostMultipart(), not of this closure.
Request postMultipartRequest(QIODevice *device, QByteArray &reply, const QString &contentDisposition,
    const QString &acceptType, const QByteArray &parameters)
{
    return [device, &reply, contentDisposition, acceptType, &parameters](SyncHttp *connection, const QString &url) {
        return result(connection->syncPostMultipart(url, device, reply, contentDisposition, acceptType, parameters));
    };
}

Request getWithDataRequest(const QByteArray &body, QByteArray &reply, const QString &acceptType)
{
    return [&body, &reply, acceptType](SyncHttp *connection, const QString &url) {
        return result(connection->syncGetWithData(url, body, reply, acceptType));
    };
}

// Wraps the plain GET in withReplyHeaders(), so even callers with no use for the headers must
// supply a map.
Request getRequest(QByteArray &reply, const QString &acceptType, const QString &contentType,
    QMap<QByteArray, QByteArray> &replyHeaders)
{
    return withReplyHeaders(
        [&reply, acceptType, contentType](SyncHttp *connection, const QString &url) {
            return result(connection->syncGet(url, reply, acceptType, contentType));
        },
        replyHeaders);
}

Request getPartialRequest(quint64 offset, quint64 length, QByteArray &reply)
{
    return [offset, length, &reply](SyncHttp *connection, const QString &url) {
        return result(connection->syncGetPartialContent(url, reply, offset, length));
    };
}

Request putRequest(const QByteArray &body, QByteArray &reply, const QString &contentType)
{
    return [&body, &reply, contentType](SyncHttp *connection, const QString &url) {
        return result(connection->syncPut(url, body, reply, contentType));
    };
}

Request patchRequest(const QByteArray &body, QByteArray &reply, const QString &contentType)
{
    return [&body, &reply, contentType](SyncHttp *connection, const QString &url) {
        return result(connection->syncPatch(url, body, reply, contentType));
    };
}

Request deleteWithDataRequest(const QByteArray &body, QByteArray &reply, const QString &contentType)
{
    return [&body, &reply, contentType](SyncHttp *connection, const QString &url) {
        return result(connection->syncDeleteWithData(url, body, reply, contentType));
    };
}

Request deleteRequest(QByteArray &reply)
{
    return [&reply](SyncHttp *connection, const QString &url) {
        return result(connection->syncDelete(url, reply, QString()));
    };
}

// Whether the last request of the connection surely never reached the server, so that
// even a request the server would not take twice may be sent again: the connection was
// refused or the host was not found.
bool neverReachedServer(const SyncHttp *connection)
{
    // Reads the error of the latest request on this connection, so it has to be asked before the
    // connection is used again.
    const QNetworkReply::NetworkError error = connection->networkError();
    return error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError;
}

// The program-wide close switch. The mutex guards the flag, and the condition wakes threads that
// are pausing before a retry.
struct Closing
{
    QMutex mutex;
    QWaitCondition changed;
    bool closing = false;
};

Closing &closingState()
{
    static Closing state;
    return state;
}

// Whether the calling thread's requests end with the attempt they are in: the program closes, or
// the work they are for has been given up.
bool stopping()
{
    const Thread::Cancellation *cancellation = Thread::Cancellation::current();
    return JSONClient::closing() || (cancellation && cancellation->cancelled());
}

// The pause before a retry; the close and the thread's cancellation end it at once.
void waitBeforeRetry(int milliseconds)
{
    Closing &state = closingState();
    // Shared with the callback, so the flag stays valid for as long as either side holds it.
    auto woken = std::make_shared<std::atomic<bool>>(false);
    Thread::Cancellation *cancellation = Thread::Cancellation::current();
    // The cancellation calls this under its own lock: it takes only ours, never the other way.
    unsigned long long entered = 0;
    if (cancellation) {
        entered = cancellation->enter([woken, &state] {
            // The flag is set before the mutex is taken. A waiter that has just tested it still
            // holds the mutex until it sleeps, so wakeAll() cannot slip in between its test and
            // its wait and be lost.
            woken->store(true);
            QMutexLocker lock(&state.mutex);
            state.changed.wakeAll();
        });
        // Nothing was registered, so there is no pause and nothing to leave; retrying() asks
        // stopping() again right after.
        if (!entered)
            return;
    }
    {
        QMutexLocker lock(&state.mutex);
        // A fixed end time, so a wake-up without cause goes back to waiting for the remainder and
        // does not start the full pause again.
        const QDeadlineTimer deadline(milliseconds);
        while (!state.closing && !woken->load() && !deadline.hasExpired())
            state.changed.wait(&state.mutex, deadline);
    }
    // Done after the mutex is released. The callback takes our mutex while the cancellation's lock
    // is held, so calling into the cancellation with our mutex held could deadlock.
    if (entered)
        cancellation->leave(entered);
}

} // namespace

// The outcome of one attempt, as the retry rule needs it.
struct JSONClient::Attempt
{
    // Separate from value: a reply that reports an error in its body has a value of 0 but is not
    // ok.
    bool ok = false;
    qint64 value = -1; // HEAD: the content length
    // False when the pool gave no connection; such a failure is not retried.
    bool connected = false;
    int status = 0;
    bool timedOut = false;
    // True only for a failed attempt whose connection was refused or whose host was not found.
    bool neverSent = false;
};

// Whether a failed attempt may be repeated without the risk of the server acting twice.
enum class JSONClient::Method {
    Idempotent, // GET, HEAD, PUT, DELETE
    NotIdempotent, // POST, PATCH: sent again only when they never reached the server
    Once // the body cannot be read a second time
};

JSONClient::JSONClient()
{
    init();
}

JSONClient::JSONClient(const Credentials &credentials)
    : m_credentials(credentials)
{
    init();
}

JSONClient::JSONClient(const QHostAddress &address, const Credentials &credentials)
    : m_credentials(credentials)
    , m_address(address)
{
    init();
}

// The shared part of the constructors. Both settings are read here once, so a later change of them
// reaches only clients created afterwards; setIgnoreSSLErrors() can still change this client.
void JSONClient::init()
{
    // Refers to the constant so that it counts as used; its initializer is what creates the keys.
    Q_UNUSED(keysCreated);
    m_ignoreSSLErrors = Settings::instance()->value(ignoreSslErrorsKey(), false).toBool();
    m_pool = std::make_unique<SyncHttpPool>();
    clearError();
    m_pool->setGlobalPool(Settings::instance()->value(globalPoolKey(), true).toBool());
}

JSONClient::~JSONClient()
{
    clearError();
}

// Makes no request and ignores its argument: it only tells whether an address is known.
bool JSONClient::checkConnection(int)
{
    return !address().isNull();
}

QHostAddress JSONClient::address()
{
    return m_address;
}

// Adds nothing by default. attempt() calls it before every request, retries included, so an
// override must cope with being called repeatedly for the same operation.
void JSONClient::addHeaders(SyncHttp *) { }

// 0 stands for a port that was not set.
quint16 JSONClient::port() const
{
    return m_portSet ? quint16(m_port) : 0;
}

QString JSONClient::makeUrl(const QString &path)
{
    // Only a whole leading segment counts as the prefix: "/apiary" and "/x?next=/api" get it.
    if (m_prefix.isEmpty() || path == m_prefix || path.startsWith(m_prefix + QLatin1Char('/')))
        return path;
    return m_prefix + path;
}

// Names whom the thread is waiting on, for the Asking scopes in attempt() and retrying(); empty by
// default.
QString JSONClient::askedOf() const
{
    return QString();
}

QString JSONClient::pingUrl() const
{
    return QString();
}

// Name and password are replaced together under the mutex, so a request on another thread sees the
// old pair or the new one, not a mixture. Connections asked for from now on use the new pair.
void JSONClient::setUser(const QString &user, const QString &password)
{
    QMutexLocker lock(&m_credentialsMutex);
    m_credentials = Credentials(user, password);
}

QString JSONClient::user() const
{
    return credentials().userName();
}

QString JSONClient::pass() const
{
    return credentials().password();
}

// Returns a copy taken under the mutex. Code that needs both name and password should take one
// copy, as getConnection() does, since separate calls to user() and pass() could fall on either
// side of a setUser().
Credentials JSONClient::credentials() const
{
    QMutexLocker lock(&m_credentialsMutex);
    return m_credentials;
}

// Takes effect with the next connection prepared. Zero or a negative value selects the 60-second
// default there, though timeout() still reports the value set here.
void JSONClient::setTimeout(int seconds)
{
    m_timeoutMs = secondsToMs(seconds);
}

int JSONClient::timeout() const
{
    return m_timeoutMs / 1000;
}

// The setting is read anew for each attempt, so a change applies without a new client. 64 MiB
// gives 67,108,864 bytes; a setting that is zero, negative or no number gives 0.
qint64 JSONClient::maxReplyBytes(ReplyKind kind)
{
    const ReplyCap &cap = replyCaps[int(kind)];
    const qint64 mib = Settings::instance()->value(replyCapKey(kind), cap.defaultMiB).toLongLong();
    return mib > 0 ? mib * 1024 * 1024 : 0;
}

void JSONClient::setIgnoreSSLErrors(bool ignore)
{
    m_ignoreSSLErrors = ignore;
}

bool JSONClient::ignoreSSLErrors() const
{
    return m_ignoreSSLErrors;
}

void JSONClient::setPrefix(const QString &prefix)
{
    m_prefix = prefix;
}

QString JSONClient::prefix() const
{
    return m_prefix;
}

void JSONClient::setRetryEnabled(bool enabled)
{
    m_retry = enabled;
}

bool JSONClient::isRetryEnabled() const
{
    return m_retry;
}

void JSONClient::enabledLogging(bool enabled)
{
    m_logging = enabled;
}

bool JSONClient::logging() const
{
    return m_logging;
}

void JSONClient::enableChecks(bool enabled)
{
    m_checks = enabled;
    qCDebug(lcLibrary) << (enabled ? "Qorm API - enabling checks" : "Qorm API - disabling checks");
}

Http::ConnectionMode JSONClient::connectionMode() const
{
    return m_connectionMode;
}

// Also used to withdraw the close: with false, pausing threads wake, see the flag unset and wait
// out their remaining time.
void JSONClient::setClosing(bool closing)
{
    {
        // The inner block releases the mutex before HttpWrapper is called, so the call cannot
        // block threads that ask closing().
        Closing &state = closingState();
        QMutexLocker lock(&state.mutex);
        state.closing = closing;
        state.changed.wakeAll();
    }
    // After the retries' switch, so that a request ended here is not tried again.
    HttpWrapper::setClosing(closing);
}

bool JSONClient::closing()
{
    Closing &state = closingState();
    QMutexLocker lock(&state.mutex);
    return state.closing;
}

// Returns the limit on attempts, the first one included, so the number of repeats is one less.
int JSONClient::maxRetries() const
{
    return attemptsAtMost;
}

// In seconds. retrying() passes 1 for the first pause. A negative number is raised to 0 first,
// because the conversion to unsigned would turn -1 into a huge retry count.
int JSONClient::sleepInterval(int retry) const
{
    return retryBaseSeconds * int(Retry::multiplier(unsigned(qMax(retry, 0)), Retry::Exponential));
}

// Replaces the built-in pause. The close and the cancellation do not wake a sleeper set here; they
// are noticed before it starts and after it returns.
void JSONClient::setSleeper(Thread::Sleeper sleeper)
{
    m_sleeper = std::move(sleeper);
}

// Passes a null connection through, so callers check once, after it. The timeout is set on every
// fetch because setTimeout() may have been called since the last one.
SyncHttp *JSONClient::prepared(SyncHttp *connection)
{
    if (connection) {
        // Read once, so that the test and the value used are the same even if the timeout changes
        // in between.
        const int timeoutMs = m_timeoutMs;
        connection->setTimeout(timeoutMs > 0 ? timeoutMs : defaultTimeoutMs);
    }
    return connection;
}

SyncHttp *JSONClient::getConnection()
{
    // Address before port: a derived client may switch to another endpoint in address().
    const QHostAddress host = address();
    const quint16 hostPort = port();
    // One copy for both name and password, so the pair matches.
    const Credentials current = credentials();
    return prepared(m_pool->connection(
        host, hostPort, m_connectionMode, current.userName(), current.password(), m_ignoreSSLErrors));
}

// Like getConnection(), but the host is given by name and address() is not consulted, so the port
// is whatever port() says at that moment. An empty name gives null.
SyncHttp *JSONClient::getConnectionByHostname(const QString &hostName)
{
    if (hostName.isEmpty())
        return nullptr;
    const Credentials current = credentials();
    return prepared(m_pool->connectionByHostname(
        hostName, port(), m_connectionMode, current.userName(), current.password(), m_ignoreSSLErrors));
}

// Resets the connection that the next request with the same settings would ask the pool for; does
// nothing when there is none.
void JSONClient::resetConnection()
{
    if (SyncHttp *connection = getConnection())
        connection->reset();
}

// Makes one request and records its outcome in scope, whether it succeeded or failed. The
// connection's state is read right after the request, before anything else can use the connection.
// Failures are reported through the returned Attempt and scope.
JSONClient::Attempt JSONClient::attempt(JSONClientLastError &scope, const QString &path, const char *failure,
    const QByteArray *reply, const Request &request, ErrorObject errorObject)
{
    const Thread::Cancellation::Asking asking(askedOf());
    Attempt outcome;
    SyncHttp *connection = getConnection();
    if (!connection) {
        scope.set(QStringLiteral("Failed to get http object"));
        return outcome;
    }
    outcome.connected = true;
    addHeaders(connection);
    // Set before each request, since the cap depends on the kind of reply this scope expects and
    // the connection may last have served another kind.
    connection->setMaxReplyBytes(maxReplyBytes(scope.replyKind()));
    const QString url = makeUrl(path);
    outcome.value = request(connection, url);
    outcome.ok = outcome.value >= 0;
    outcome.status = connection->statusCode();
    outcome.timedOut = connection->timedOut();
    // Worked out before the reply body is examined: a server that answered with an error object
    // was plainly reached.
    outcome.neverSent = !outcome.ok && neverReachedServer(connection);
    QString errorText = connection->errorString();
    // Writes pass ErrorObject::Fails, as a service can answer them with a success status and an
    // error in the body. Such a failure keeps its status, say 200, which is not among the statuses
    // shouldRetry() repeats.
    if (outcome.ok && errorObject == ErrorObject::Fails && reply && isErrorReply(*reply)) {
        outcome.ok = false;
        errorText = QStringLiteral("the reply reports an error");
    }
    if (outcome.ok)
        scope.set(outcome.status);
    else
        scope.set(withPath(failure, Http::pathForLog(url)), errorText, outcome.status, outcome.timedOut,
            reply ? *reply : QByteArray(), url);
    return outcome;
}

// Retries follow the kind of failure: a server that cannot be reached yet (refused, host
// not found) and a time-out may pass, as may the statuses that say "try again". A server
// that closed the connection without a reply has had the request already (the network
// layer itself resends once on a kept-alive connection the server had dropped), and other
// network errors, such as TLS failures, do not pass by waiting.
namespace {

// Per thread, so a guard on one thread does not stop retries on another.
thread_local bool singleAttempts = false;

} // namespace

// A scope guard: while it lives, operations on this thread make one attempt only. It must be
// destroyed on the thread that created it.
JSONClient::SingleAttempts::SingleAttempts()
    : m_before(singleAttempts)
{
    singleAttempts = true;
}

JSONClient::SingleAttempts::~SingleAttempts()
{
    // Restores the earlier value and not plain false, so that the end of an inner guard does not
    // switch retries back on inside an outer one.
    singleAttempts = m_before;
}

// Looks only at the outcome passed in. A 503 to a GET is repeated, a 503 to a POST is not, since
// the server had the request; a POST whose connection was refused is repeated. A 404 ends the
// operation for any method.
bool JSONClient::shouldRetry(Method method, const Attempt &outcome) const
{
    if (!m_retry || singleAttempts || !outcome.connected)
        return false;
    switch (method) {
    case Method::Once:
        return false;
    case Method::NotIdempotent:
        // The server may already have acted on a request that timed out or failed there.
        return outcome.neverSent;
    case Method::Idempotent:
        break;
    }
    if (outcome.timedOut || outcome.neverSent)
        return true;
    return outcome.status == 408 || outcome.status == 500 || outcome.status == 503;
}

// Runs single until it succeeds, may not be repeated, has used up the attempts, or the thread must
// stop, and returns the last outcome. The callable runs several times, so whatever it uses up,
// such as a device's position, it must restore itself.
JSONClient::Attempt JSONClient::retrying(const char *name, Method method, const std::function<Attempt()> &single)
{
    const QByteArray operation = QByteArray("JSONClient::") + name + "()";
    // The pauses between attempts wait on the server too.
    const Thread::Cancellation::Asking asking(askedOf());
    for (int retry = 0;; ++retry) {
        const Attempt outcome = single();
        // Each attempt is judged by its own outcome, not by what the thread's record holds.
        if (outcome.ok) {
            if (retry > 0)
                qCDebug(lcLibrary) << (operation + " success after").constData() << retry << "retries";
            return outcome;
        }
        // The limit is tested first: with six attempts, retry 5 is the last round and returns here
        // without another pause.
        if (retry + 1 >= attemptsAtMost || !shouldRetry(method, outcome))
            return outcome;
        const int pauseMs = sleepInterval(retry + 1) * 1000;
        // Asked before the pause to skip it altogether, and again below because the close or the
        // cancellation may come during it.
        if (!stopping()) {
            if (m_sleeper)
                m_sleeper(pauseMs);
            else
                waitBeforeRetry(pauseMs);
        }
        // The last failure stands: the thread's record is that attempt's.
        if (stopping()) {
            qCDebug(lcLibrary)
                << (operation + " not retried: the program closes or the request was given up").constData();
            return outcome;
        }
        qCDebug(lcLibrary) << (operation + " retrying ").constData() << retry + 1;
    }
}

// One attempt, giving the content length or -1. The ok flag decides, not the value alone, as the
// value has no meaning for a failed attempt.
qint64 JSONClient::_doHead(const QString &path, JSONClientLastError &scope, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP HEAD", site, [&path] { return Http::pathForLog(path); });
    const Attempt outcome = attempt(scope, path, "HEAD '%1' result.", nullptr, headRequest());
    return outcome.ok ? outcome.value : -1;
}

qint64 JSONClient::doHead(const QString &path, JSONClientLastError &scope, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP HEAD", site, [&path] { return Http::pathForLog(path); });
    const Attempt outcome = retrying("doHead", Method::Idempotent,
        [&] { return attempt(scope, path, "HEAD '%1' result.", nullptr, headRequest()); });
    return outcome.ok ? outcome.value : -1;
}

bool JSONClient::_doPost(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
    const QString &contentType, const QString &acceptType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP POST", site, [&path] { return Http::pathForLog(path); });
    return attempt(scope, path, "POST '%1' failed.", &reply, postRequest(body, reply, contentType, acceptType)).ok;
}

// The error object in a reply is not looked for here, unlike in PUT, PATCH and DELETE: a POST with
// a success status counts as successful whatever its body says.
bool JSONClient::doPost(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
    const QString &contentType, const QString &acceptType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP POST", site, [&path] { return Http::pathForLog(path); });
    return retrying("doPost", Method::NotIdempotent, [&] {
        return attempt(scope, path, "POST '%1' failed.", &reply, postRequest(body, reply, contentType, acceptType));
    }).ok;
}

// The headers are written only when an attempt succeeds; otherwise the caller's map keeps its old
// content.
bool JSONClient::doPost(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
    const QString &contentType, const QString &acceptType, QMap<QByteArray, QByteArray> &replyHeaders,
    Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP POST", site, [&path] { return Http::pathForLog(path); });
    return retrying("doPost", Method::NotIdempotent, [&] {
        return attempt(scope, path, "POST '%1' failed.", &reply,
            withReplyHeaders(postRequest(body, reply, contentType, acceptType), replyHeaders));
    }).ok;
}

bool JSONClient::_doPostMultipart(const QString &path, JSONClientLastError &scope, QIODevice *device, QByteArray &reply,
    const QString &contentDisposition, const QString &acceptType, const QByteArray &parameters, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP POST", site, [&path] { return Http::pathForLog(path); });
    return attempt(scope, path, "POST '%1' failed.", &reply,
        postMultipartRequest(device, reply, contentDisposition, acceptType, parameters))
        .ok;
}

bool JSONClient::doPostMultipart(const QString &path, JSONClientLastError &scope, QIODevice *device, QByteArray &reply,
    const QString &contentDisposition, const QString &acceptType, const QByteArray &parameters, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP POST", site, [&path] { return Http::pathForLog(path); });
    // A repeated upload starts again where the device stood; a sequential one cannot.
    const bool rewindable = device && !device->isSequential();
    // The caller may have read part of the device already. If it stood at byte 100, each repeat
    // starts at byte 100 and not at 0, so the same content is sent.
    const qint64 start = rewindable ? device->pos() : 0;
    bool first = true;
    // Even a rewindable upload is repeated only when the server was never reached.
    return retrying("doPostMultipart", rewindable ? Method::NotIdempotent : Method::Once, [&] {
        if (!first)
            device->seek(start);
        first = false;
        return attempt(scope, path, "POST '%1' failed.", &reply,
            postMultipartRequest(device, reply, contentDisposition, acceptType, parameters));
    }).ok;
}

bool JSONClient::_doGetWithData(const QString &path, JSONClientLastError &scope, const QByteArray &body,
    QByteArray &reply, const QString &acceptType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP GET", site, [&path] { return Http::pathForLog(path); });
    return attempt(scope, path, "GET '%1' failed.", &reply, getWithDataRequest(body, reply, acceptType)).ok;
}

// Repeated as freely as a plain GET, so the body must only describe what to read and must not ask
// the server to change anything.
bool JSONClient::doGetWithData(const QString &path, JSONClientLastError &scope, const QByteArray &body,
    QByteArray &reply, const QString &acceptType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP GET", site, [&path] { return Http::pathForLog(path); });
    return retrying("doGetWithData", Method::Idempotent, [&] {
        return attempt(scope, path, "GET '%1' failed.", &reply, getWithDataRequest(body, reply, acceptType));
    }).ok;
}

bool JSONClient::doGetWithData(const QString &path, JSONClientLastError &scope, const QByteArray &body,
    QByteArray &reply, const QString &acceptType, QMap<QByteArray, QByteArray> &replyHeaders, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP GET", site, [&path] { return Http::pathForLog(path); });
    return retrying("doGetWithData", Method::Idempotent, [&] {
        return attempt(scope, path, "GET '%1' failed.", &reply,
            withReplyHeaders(getWithDataRequest(body, reply, acceptType), replyHeaders));
    }).ok;
}

bool JSONClient::_doGet(const QString &path, JSONClientLastError &scope, QByteArray &reply, const QString &acceptType,
    const QString &contentType, QMap<QByteArray, QByteArray> &replyHeaders, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP GET", site, [&path] { return Http::pathForLog(path); });
    return attempt(scope, path, "GET '%1' failed.", &reply, getRequest(reply, acceptType, contentType, replyHeaders))
        .ok;
}

bool JSONClient::doGet(const QString &path, JSONClientLastError &scope, QByteArray &reply, const QString &acceptType,
    const QString &contentType, QMap<QByteArray, QByteArray> &replyHeaders, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP GET", site, [&path] { return Http::pathForLog(path); });
    return retrying("doGet", Method::Idempotent, [&] {
        return attempt(
            scope, path, "GET '%1' failed.", &reply, getRequest(reply, acceptType, contentType, replyHeaders));
    }).ok;
}

bool JSONClient::doGet(const QString &path, JSONClientLastError &scope, QByteArray &reply, const QString &acceptType,
    const QString &contentType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP GET", site, [&path] { return Http::pathForLog(path); });
    // Receives headers that this overload's caller did not ask for.
    QMap<QByteArray, QByteArray> replyHeaders;
    return doGet(path, scope, reply, acceptType, contentType, replyHeaders);
}

bool JSONClient::doGet(const QString &path, JSONClientLastError &scope, QByteArray &reply,
    QMap<QByteArray, QByteArray> &replyHeaders, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP GET", site, [&path] { return Http::pathForLog(path); });
    // Empty accept and content types are passed on; only the headers are added for the caller.
    return doGet(path, scope, reply, QString(), QString(), replyHeaders);
}

bool JSONClient::_doGetPartial(const QString &path, JSONClientLastError &scope, quint64 offset, quint64 length,
    QByteArray &reply, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP GET", site, [&path] { return Http::pathForLog(path); });
    // The failure text has no place for the path, so it reads the same for every range; the URL
    // still reaches the error record separately.
    return attempt(scope, path, "GET RANGE request failed.", &reply, getPartialRequest(offset, length, reply)).ok;
}

bool JSONClient::doGetPartial(const QString &path, JSONClientLastError &scope, quint64 offset, quint64 length,
    QByteArray &reply, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP GET", site, [&path] { return Http::pathForLog(path); });
    return retrying("doGetPartial", Method::Idempotent, [&] {
        return attempt(scope, path, "GET RANGE request failed.", &reply, getPartialRequest(offset, length, reply));
    }).ok;
}

bool JSONClient::_doPut(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
    const QString &contentType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP PUT", site, [&path] { return Http::pathForLog(path); });
    return attempt(scope, path, "PUT '%1' failed.", &reply, putRequest(body, reply, contentType), ErrorObject::Fails)
        .ok;
}

// Repeated after time-outs and the listed statuses, even if the server may have carried out the
// first request: storing the same content again leaves the same result.
bool JSONClient::doPut(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
    const QString &contentType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP PUT", site, [&path] { return Http::pathForLog(path); });
    return retrying("doPut", Method::Idempotent, [&] {
        return attempt(
            scope, path, "PUT '%1' failed.", &reply, putRequest(body, reply, contentType), ErrorObject::Fails);
    }).ok;
}

bool JSONClient::doPut(const QString &path, JSONClientLastError &scope, const QByteArray &body,
    const QString &contentType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP PUT", site, [&path] { return Http::pathForLog(path); });
    // The reply is still read although the caller does not want it, because attempt() looks in it
    // for an error object.
    QByteArray reply;
    return doPut(path, scope, body, reply, contentType);
}

bool JSONClient::_doPatch(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
    const QString &contentType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP PATCH", site, [&path] { return Http::pathForLog(path); });
    return attempt(
        scope, path, "PATCH '%1' failed.", &reply, patchRequest(body, reply, contentType), ErrorObject::Fails)
        .ok;
}

// Not repeated after a time-out, unlike doPut(): a partial change applied twice may give a
// different result.
bool JSONClient::doPatch(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
    const QString &contentType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP PATCH", site, [&path] { return Http::pathForLog(path); });
    return retrying("doPatch", Method::NotIdempotent, [&] {
        return attempt(
            scope, path, "PATCH '%1' failed.", &reply, patchRequest(body, reply, contentType), ErrorObject::Fails);
    }).ok;
}

bool JSONClient::doPatch(const QString &path, JSONClientLastError &scope, const QByteArray &body,
    const QString &contentType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP PATCH", site, [&path] { return Http::pathForLog(path); });
    QByteArray reply;
    return doPatch(path, scope, body, reply, contentType);
}

bool JSONClient::_doDeleteWithData(const QString &path, JSONClientLastError &scope, const QByteArray &body,
    QByteArray &reply, const QString &contentType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP DELETE", site, [&path] { return Http::pathForLog(path); });
    return attempt(
        scope, path, "DELETE '%1' failed.", &reply, deleteWithDataRequest(body, reply, contentType), ErrorObject::Fails)
        .ok;
}

bool JSONClient::doDeleteWithData(const QString &path, JSONClientLastError &scope, const QByteArray &body,
    QByteArray &reply, const QString &contentType, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP DELETE", site, [&path] { return Http::pathForLog(path); });
    return retrying("doDeleteWithData", Method::Idempotent, [&] {
        return attempt(scope, path, "DELETE '%1' failed.", &reply, deleteWithDataRequest(body, reply, contentType),
            ErrorObject::Fails);
    }).ok;
}

bool JSONClient::_doDelete(const QString &path, JSONClientLastError &scope, QByteArray &reply, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP DELETE", site, [&path] { return Http::pathForLog(path); });
    return attempt(scope, path, "DELETE '%1' failed.", &reply, deleteRequest(reply), ErrorObject::Fails).ok;
}

// Repeating is about the effect on the server. If a timed-out first request did delete the record,
// the repeat may be answered with a different status.
bool JSONClient::doDelete(const QString &path, JSONClientLastError &scope, QByteArray &reply, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP DELETE", site, [&path] { return Http::pathForLog(path); });
    return retrying("doDelete", Method::Idempotent, [&] {
        return attempt(scope, path, "DELETE '%1' failed.", &reply, deleteRequest(reply), ErrorObject::Fails);
    }).ok;
}

bool JSONClient::doDelete(const QString &path, JSONClientLastError &scope, Thread::CallSite site)
{
    const Thread::BlockingCall blocking("HTTP DELETE", site, [&path] { return Http::pathForLog(path); });
    QByteArray reply;
    return doDelete(path, scope, reply);
}

// Accepts a single value where a list was expected: [1,2] gives two elements, while {"id":1} gives
// a list holding that one record. Callers that must tell the two apart use listFromReply().
QVariantList JSONClient::toVariantList(const QByteArray &body)
{
    const QVariant value = JSON::JSONToVariant(body);
    if (value.userType() == QMetaType::QVariantList)
        return value.toList();
    if (value.isValid())
        return QVariantList {value};
    // A body that is no JSON holds no elements; the thread's last error says why the list
    // is empty, keeping the status of the request that brought the body.
    JSONClientLastErrorData failure = gErrorData_.hasLocalData() ? *gErrorData_.localData() : JSONClientLastErrorData();
    failure.error = QStringLiteral("Invalid reply");
    failure.details = QStringLiteral("Invalid reply: the body is not JSON");
    storeError(failure);
    return QVariantList();
}

// Strict, unlike toVariantList(): anything but a JSON array gives false, leaves elements untouched
// and records no error. An empty array is a success with no elements.
bool JSONClient::listFromReply(const QByteArray &body, QVariantList &elements)
{
    const QVariant value = JSON::JSONToVariant(body);
    if (value.userType() != QMetaType::QVariantList)
        return false;
    elements = value.toList();
    return true;
}

// The same rule for a single record: only a JSON object is taken, and record keeps its old value
// otherwise.
bool JSONClient::recordFromReply(const QByteArray &body, QVariant &record)
{
    const QVariant value = JSON::JSONToVariant(body);
    if (value.userType() != QMetaType::QVariantMap)
        return false;
    record = value;
    return true;
}

// Searches the whole map because header names are case-insensitive in HTTP, while the map's own
// lookup is not: "etag" finds "ETag". Empty is returned for a missing header and also for one with
// an empty value.
QByteArray JSONClient::replyHeader(const QMap<QByteArray, QByteArray> &headers, const char *name)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (qstricmp(it.key().constData(), name) == 0)
            return it.value();
    }
    return QByteArray();
}

// 0 means that the body gave no whole number, so a reply of 0 cannot be told from a failure.
int JSONClient::getID(const QByteArray &body)
{
    bool ok = false;
    const int id = JSON::JSONToVariant(body).toInt(&ok);
    return ok ? id : 0;
}

// An "error" that is an object counts whatever stands beside it. Any other value counts only as
// the sole member and not null: {"error":"denied"} is an error, while {"error":"none","id":7} is
// taken for a record that has a field of that name.
bool JSONClient::isErrorReply(const QByteArray &body)
{
    const QByteArray trimmed = body.trimmed();
    // Spares the parsing of arrays and plain values, which cannot be error objects.
    if (!trimmed.startsWith('{'))
        return false;
    const QJsonObject object = JSON::readDocument(trimmed).object();
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isObject())
        return true;
    return object.size() == 1 && !error.isUndefined() && !error.isNull();
}

// Encodes text as one path segment or query item: "a/b c" becomes "a%2Fb%20c", so a slash in a
// name cannot start a new segment. Dots stay as they are, which is why isDotSegment() exists. The
// result is pure ASCII, so fromLatin1() loses nothing.
QString JSONClient::pathSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Builds the query itself so that every reserved character is encoded: a "+" becomes "%2B", which
// servers would otherwise often read as a space. Order and repeated names are kept, and an item
// without a value gives "name=". An empty query gives an empty string, without a lone "?".
QString JSONClient::querySuffix(const QUrlQuery &query)
{
    QStringList items;
    // Fully decoded first, since encoding text that still held escapes would double them, turning
    // "%20" into "%2520".
    const auto pairs = query.queryItems(QUrl::FullyDecoded);
    for (const auto &pair : pairs)
        items.append(pathSegment(pair.first) + QLatin1Char('=') + pathSegment(pair.second));
    if (items.isEmpty())
        return QString();
    return QLatin1Char('?') + items.join(QLatin1Char('&'));
}

// Such a segment passes pathSegment() unchanged and would be resolved as a step within the path.
// Only the exact texts match; "..." is an ordinary name.
bool JSONClient::isDotSegment(const QString &text)
{
    return text == QLatin1String(".") || text == QLatin1String("..");
}

} // namespace Util
