#pragma once

#include "util/http/ConnectionMode.h"
#include "util/http/Credentials.h"
#include "util/rest/JSONClientLastError.h"
#include "util/rest/JSONClientLastErrorData.h"
#include "util/thread/GuiThreadCheck.h"
#include "util/thread/Sleep.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QThreadStorage>
#include <QUrlQuery>
#include <QVariantList>

#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>

class QIODevice;
class SyncHttp;
class SyncHttpPool;

namespace Util {

class JSONClientLastError;

// The base of every REST service client: the endpoint of one server, pooled blocking
// connections to it, one operation per HTTP verb (optionally retried with growing waits),
// and the calling thread's record of the last REST error.
//
// Every verb takes the request path (beginning with "/") and the caller's last-error scope.
// The operations with a leading underscore make exactly one attempt. Each verb, retries and all, is one
// blocking call of the GUI-thread check (util/thread/GuiThreadCheck.h), named by the line that
// calls it.
class JSONClient
{
public:
    JSONClient();
    explicit JSONClient(const Credentials &credentials);
    JSONClient(const QHostAddress &address, const Credentials &credentials);
    virtual ~JSONClient();
    JSONClient(const JSONClient &) = delete;
    JSONClient &operator=(const JSONClient &) = delete;

    virtual bool checkConnection(int timeoutSeconds);
    virtual QHostAddress address();
    virtual void addHeaders(SyncHttp *connection);
    virtual quint16 port() const;
    virtual QString makeUrl(const QString &path);
    virtual QString pingUrl() const;
    // The server as the notices of the work its requests are for name it ("the metadata
    // service"), noted while a request and its retries wait (Thread::Cancellation::Asking);
    // empty here, for a server of no name.
    virtual QString askedOf() const;

    // One path segment or query value: everything but the unreserved characters is
    // percent-encoded, so "/", "?", "#", "&", "=" and "%" stay inside it.
    static QString pathSegment(const QString &text);
    // "?" and the items in their order, each key and value encoded as pathSegment does (a space
    // as %20, "+" as %2B, which QUrlQuery's own forms leave as they are); nothing for no items.
    static QString querySuffix(const QUrlQuery &query);
    // "." and ".." survive encoding as themselves and the URL layer would resolve the path past
    // them, so they name no resource.
    static bool isDotSegment(const QString &text);

    void setUser(const QString &user, const QString &password);
    QString user() const;
    QString pass() const;
    // Name and password read together, as one request sends them.
    Credentials credentials() const;

    // In seconds.
    void setTimeout(int seconds);
    int timeout() const;

    // The largest reply body of a kind, from the settings "client/max-reply-mb/records" (64),
    // "client/max-reply-mb/image" (64) and "client/max-reply-mb/file" (2048), in MiB; a larger
    // reply fails its request with "reply too large". 0 or less turns the cap of that kind off.
    static qint64 maxReplyBytes(ReplyKind kind);

    void setIgnoreSSLErrors(bool ignore);
    bool ignoreSSLErrors() const;
    void setPrefix(const QString &prefix);
    QString prefix() const;
    void setRetryEnabled(bool enabled);
    bool isRetryEnabled() const;
    void enabledLogging(bool enabled);
    bool logging() const;
    void enableChecks(bool enabled);
    Http::ConnectionMode connectionMode() const;

    // While one lives, the calling thread's requests make one attempt each, whatever the client's
    // retry switch: a caller that tries again on its own (the log-entry flush, with its growing
    // pause) hears of a failure at once instead of minutes of waits later.
    class SingleAttempts
    {
    public:
        SingleAttempts();
        ~SingleAttempts();
        SingleAttempts(const SingleAttempts &) = delete;
        SingleAttempts &operator=(const SingleAttempts &) = delete;

    private:
        bool m_before;
    };

    // While set (the program ends), no thread waits between attempts or makes another, and no
    // request waits on a server that is away: setting it ends the waits and the requests under way
    // at once (those of every HTTP client, util/http/HttpWrapper.h), and a request made while it is
    // set is not sent. The same holds on a thread whose cancellation (util/thread/Cancellation.h)
    // is cancelled.
    static void setClosing(bool closing);
    static bool closing();

    // The first attempt and five retries.
    int maxRetries() const;
    // Seconds to wait before retry n (from 1): 5, 10, 20, 40, 80.
    int sleepInterval(int retry) const;
    // How the waits between retries are slept (milliseconds); tests pass one that records them.
    // Null: a real wait, which the close and the thread's cancellation cut short.
    void setSleeper(Thread::Sleeper sleeper);

    // Connections stay owned by the pool; null when none can be had.
    SyncHttp *getConnection();
    SyncHttp *getConnectionByHostname(const QString &hostName);
    void resetConnection();

    qint64 doHead(const QString &path, JSONClientLastError &scope, Thread::CallSite site = {});
    qint64 _doHead(const QString &path, JSONClientLastError &scope, Thread::CallSite site = {});
    bool doPost(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &contentType = QString(), const QString &acceptType = QString(), Thread::CallSite site = {});
    bool _doPost(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &contentType = QString(), const QString &acceptType = QString(), Thread::CallSite site = {});
    // The same, with the headers of the reply that succeeded (its Content-Type tells its form).
    bool doPost(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &contentType, const QString &acceptType, QMap<QByteArray, QByteArray> &replyHeaders,
        Thread::CallSite site = {});
    bool doPostMultipart(const QString &path, JSONClientLastError &scope, QIODevice *device, QByteArray &reply,
        const QString &contentDisposition, const QString &acceptType, const QByteArray &parameters,
        Thread::CallSite site = {});
    bool _doPostMultipart(const QString &path, JSONClientLastError &scope, QIODevice *device, QByteArray &reply,
        const QString &contentDisposition, const QString &acceptType, const QByteArray &parameters,
        Thread::CallSite site = {});
    bool doGetWithData(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &acceptType = QString(), Thread::CallSite site = {});
    bool _doGetWithData(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &acceptType = QString(), Thread::CallSite site = {});
    bool doGetWithData(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &acceptType, QMap<QByteArray, QByteArray> &replyHeaders, Thread::CallSite site = {});
    bool doGet(const QString &path, JSONClientLastError &scope, QByteArray &reply, const QString &acceptType,
        const QString &contentType, QMap<QByteArray, QByteArray> &replyHeaders, Thread::CallSite site = {});
    bool _doGet(const QString &path, JSONClientLastError &scope, QByteArray &reply, const QString &acceptType,
        const QString &contentType, QMap<QByteArray, QByteArray> &replyHeaders, Thread::CallSite site = {});
    bool doGet(const QString &path, JSONClientLastError &scope, QByteArray &reply,
        const QString &acceptType = QString(), const QString &contentType = QString(), Thread::CallSite site = {});
    bool doGet(const QString &path, JSONClientLastError &scope, QByteArray &reply,
        QMap<QByteArray, QByteArray> &replyHeaders, Thread::CallSite site = {});
    bool doGetPartial(const QString &path, JSONClientLastError &scope, quint64 offset, quint64 length,
        QByteArray &reply, Thread::CallSite site = {});
    bool _doGetPartial(const QString &path, JSONClientLastError &scope, quint64 offset, quint64 length,
        QByteArray &reply, Thread::CallSite site = {});
    bool doPut(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &contentType, Thread::CallSite site = {});
    bool _doPut(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &contentType, Thread::CallSite site = {});
    bool doPut(const QString &path, JSONClientLastError &scope, const QByteArray &body,
        const QString &contentType = QString(), Thread::CallSite site = {});
    bool doPatch(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &contentType, Thread::CallSite site = {});
    bool _doPatch(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &contentType, Thread::CallSite site = {});
    bool doPatch(const QString &path, JSONClientLastError &scope, const QByteArray &body,
        const QString &contentType = QString(), Thread::CallSite site = {});
    bool doDeleteWithData(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &contentType = QString(), Thread::CallSite site = {});
    bool _doDeleteWithData(const QString &path, JSONClientLastError &scope, const QByteArray &body, QByteArray &reply,
        const QString &contentType = QString(), Thread::CallSite site = {});
    bool doDelete(const QString &path, JSONClientLastError &scope, QByteArray &reply, Thread::CallSite site = {});
    bool _doDelete(const QString &path, JSONClientLastError &scope, QByteArray &reply, Thread::CallSite site = {});
    bool doDelete(const QString &path, JSONClientLastError &scope, Thread::CallSite site = {});

    // The body as JSON: a list as it is, any other value as a list of that one value. A body
    // that is no JSON gives an empty list and the thread's last error "Invalid reply".
    static QVariantList toVariantList(const QByteArray &body);
    // The body as a JSON list, or as a JSON object: false when it is not that, and nothing is
    // stored. The readers of the clients whose replies take only the one form.
    static bool listFromReply(const QByteArray &body, QVariantList &elements);
    static bool recordFromReply(const QByteArray &body, QVariant &record);
    // The first reply header of that name, its letter case aside; empty when there is none.
    static QByteArray replyHeader(const QMap<QByteArray, QByteArray> &headers, const char *name);
    // The body as JSON, as an int (the id in the reply to a create request); 0 when no number.
    static int getID(const QByteArray &body);
    // Whether a successful reply reports a failure all the same: a JSON object whose top-level
    // "error" holds an object, or that holds nothing but a non-null "error". Updates and deletes
    // answered so fail; the reply stays in the last error's details.
    static bool isErrorReply(const QByteArray &body);

    // The calling thread's last REST error, whatever client these are called on.
    static void clearError();
    static void storeError(const JSONClientLastErrorData &data);
    bool didError() const;
    QString getError() const;
    QString getErrorResponseDetails() const;
    QString getErrorResponseError() const;
    QString getUserErrorMsg(bool wholeReply) const;
    bool didTimeout() const;
    int getHttpStatusCode() const;
    // The last request went through, but its reply was not what the call asked for.
    bool didAnswerOtherwise() const;

protected:
    // One client is shared by the GUI and background threads while a login may change its
    // credentials and switches: the credentials under a lock, the switches atomic.
    mutable QMutex m_credentialsMutex;
    Credentials m_credentials;
    QHostAddress m_address;
    std::atomic<bool> m_logging {false};
    std::atomic<bool> m_checks {false};
    bool m_portSet = false; // derived clients set the port directly
    int m_port = 0;
    Http::ConnectionMode m_connectionMode = Http::HTTPS;
    std::atomic<int> m_timeoutMs {60000};
    QString m_prefix;
    bool m_ignoreSSLErrors = false;
    std::unique_ptr<SyncHttpPool> m_pool;
    bool m_retry = false;

private:
    struct Attempt;
    enum class Method;

    static QThreadStorage<JSONClientLastErrorData *> gErrorData_;

    void init();
    SyncHttp *prepared(SyncHttp *connection);
    enum class ErrorObject { Ignored, Fails };
    Attempt attempt(JSONClientLastError &scope, const QString &path, const char *failure, const QByteArray *reply,
        const std::function<qint64(SyncHttp *, const QString &)> &request,
        ErrorObject errorObject = ErrorObject::Ignored);
    Attempt retrying(const char *name, Method method, const std::function<Attempt()> &single);
    bool shouldRetry(Method method, const Attempt &outcome) const;
    QString responseValue(const QString &key) const;

    Thread::Sleeper m_sleeper;
};

} // namespace Util
