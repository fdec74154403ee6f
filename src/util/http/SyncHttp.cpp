/*
 * A blocking HTTP client: each verb method builds a request, has it run on a network thread and
 * returns once it has ended or been given up. The methods follow one path: prepare makes the URL,
 * setStandard adds the verb's own headers, applyExtraHeaders lays the caller's over them, and run
 * sends the request and keeps its outcome. Status, error and returned headers are stored in the
 * object and overwritten by the next request. No lock guards them, so one object serves one thread
 * at a time.
 */
#include "util/http/SyncHttp.h"

#include "util/http/Credentials.h"
#include "util/http/HttpLogging.h"
#include "util/http/HttpWrapper.h"
#include "util/http/LogMasking.h"
#include "util/http/WrappableHttp.h"
#include "util/http/WrappableHttpRequest.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QUrl>

#include <initializer_list>

// Bodies are logged at debug level: off unless a logging rule turns it on, as for the other
// named categories.
Q_LOGGING_CATEGORY(lcHttpSync, "http.sync", QtInfoMsg)

class SyncHttp::SyncHttpImpl : public QObject
{
public:
    // Only stores the settings; no thread or connection exists until run needs one.
    SyncHttpImpl(
        const QString &host, Http::ConnectionMode mode, unsigned short port, bool ignoreSslErrors, QObject *parent)
        : QObject(parent)
        , host(host)
        , mode(mode)
        , port(port)
        , ignoreSslErrors(ignoreSslErrors)
    {
    }
    // The network thread object has no parent, so the QObject tree would not delete it.
    ~SyncHttpImpl() override { stopThread(); }

    void stopThread()
    {
        // Stops and joins the thread; the worker is deleted in it and wakes any waiter.
        delete networkThread;
        // A null pointer makes run build a new thread and worker for the next request, and makes a
        // second stop harmless.
        networkThread = nullptr;
    }

    QUrl createUrl(const QString &path) const;
    QNetworkRequest prepare(const QString &path) const;
    void setStandard(QNetworkRequest &request, const char *name, const QString &value) const;
    void applyExtraHeaders(QNetworkRequest &request) const;
    bool run(WrappableHttpRequest &request, const QString &path, QByteArray &out, std::initializer_list<int> statuses,
        const char *closingLabel, const char *verb, const Thread::CallSite &site);

    // The worker is made in the thread of the first request, so that it can be moved
    // into its network thread from there.
    HttpWrapper *networkThread = nullptr;
    // This and the status, returned headers, time-out flag and network error describe the last
    // request that went through run.
    QString errorString;
    int statusCode = 0;
    // In milliseconds, so one minute unless changed.
    int timeout = 60000;
    qint64 maxReplyBytes = 0;
    // Sent with every request until removed; the Authorization header made by setUser is kept here
    // too.
    QMap<QByteArray, QByteArray> extraHeaders;
    QMap<QByteArray, QByteArray> returnedHeaders;
    QString host;
    Http::ConnectionMode mode;
    // 0 leaves the port out of the URL, so the scheme's default applies.
    quint16 port;
    bool ignoreSslErrors;
    // When set, the headers a verb method would add by itself are left out.
    bool customHeaders = false;
    bool credentialsSet = false;
    Credentials credentials;
    bool timedOut = false;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
};

// Parses the path together with its query, then fills in scheme, port and host from the settings.
// Neither a missing leading slash nor an invalid result stops the request here: both are logged,
// and the URL is returned as it is.
QUrl SyncHttp::SyncHttpImpl::createUrl(const QString &path) const
{
    if (!path.startsWith(QLatin1Char('/')))
        qCWarning(lcHttpSync) << "SyncHttp::createUrl( path =" << Http::pathForLog(path) << ") must start with '/'";
    QUrl url(path, QUrl::TolerantMode);
    // Any mode other than HTTP gives https.
    url.setScheme(mode == Http::HTTP ? QStringLiteral("http") : QStringLiteral("https"));
    if (port != 0)
        url.setPort(port);
    // In decoded mode a percent sign in the host stands for itself and does not start an escape.
    url.setHost(host, QUrl::DecodedMode);
    if (!url.isValid())
        qCWarning(lcHttpSync) << "SyncHttp::createUrl( path =" << Http::pathForLog(path)
                              << ") invalid url:" << Http::urlForLog(url);
    qCDebug(lcHttpSync) << "SyncHttp::createUrl( path =" << Http::pathForLog(path) << ") url: " << Http::urlForLog(url);
    return url;
}

// The Host header is left to the network layer, which derives it from the URL.
QNetworkRequest SyncHttp::SyncHttpImpl::prepare(const QString &path) const
{
    return QNetworkRequest(createUrl(path));
}

// With custom headers on this does nothing, for Content-Type and Range as for the others, and the
// caller must supply what the server needs through addHeader. The value is sent as Latin-1.
void SyncHttp::SyncHttpImpl::setStandard(QNetworkRequest &request, const char *name, const QString &value) const
{
    if (!customHeaders)
        request.setRawHeader(name, value.toLatin1());
}

// Must come after the setStandard calls: setRawHeader replaces a header of the same name, so the
// caller's value wins over the standard one.
void SyncHttp::SyncHttpImpl::applyExtraHeaders(QNetworkRequest &request) const
{
    for (auto it = extraHeaders.cbegin(); it != extraHeaders.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
}

// The common end of all verb methods. It returns true only when the request succeeded and its
// status is one of the given ones; the stored outcome and the reply body are filled in either way.
bool SyncHttp::SyncHttpImpl::run(WrappableHttpRequest &request, const QString &path, QByteArray &out,
    std::initializer_list<int> statuses, const char *closingLabel, const char *verb, const Thread::CallSite &site)
{
    const Thread::BlockingCall blocking(verb, site, [&path] { return Http::pathForLog(path); });
    const int operation = request.operation();
    qCDebug(lcHttpSync) << "SyncHttp::makeRequest( req =" << operation << ")";
    // Made on first use and then kept, so later requests share one worker. Host, port, mode and
    // the SSL setting are fixed at that moment.
    if (!networkThread)
        networkThread = new HttpWrapper(new WrappableHttp(host, port, mode, ignoreSslErrors), nullptr);
    // The limits are copied into each request, so a changed setting takes effect from the next
    // one.
    request.setTimeout(timeout);
    request.setMaxReplyBytes(maxReplyBytes);

    qCDebug(lcHttpSync) << "SyncHttp::makeRequest( req =" << operation << ") before call";
    // The return value is not needed: the request itself tells how it went, and that is read
    // below.
    networkThread->call(&request);
    qCDebug(lcHttpSync) << "SyncHttp::makeRequest( req =" << operation << ") after call";

    // The request is a local object of the calling method, so what should outlast it is copied
    // here.
    errorString = request.errorString();
    statusCode = request.statusCode();
    returnedHeaders = request.returnedHeaders();
    timedOut = request.timedOut();
    networkError = request.networkError();
    qCDebug(lcHttpSync) << "SyncHttp::makeRequest( req =" << operation << ") error string:" << errorString
                        << "status code:" << statusCode << " timed out?:" << (timedOut ? "true" : "false");
    if (!returnedHeaders.isEmpty())
        qCDebug(lcHttpSync) << "SyncHttp::makeRequest( req =" << operation
                            << ") headers:" << Http::maskedHeadersForLog(returnedHeaders);

    // The caller's buffer is replaced on failure too: it then holds the body of an error reply, or
    // nothing, but not the data of an earlier call.
    out = request.takeContent();
    if (out.isEmpty()) {
        qCDebug(lcHttpSync) << " ) no data received";
    } else {
        QString contentType;
        for (auto it = returnedHeaders.cbegin(); it != returnedHeaders.cend(); ++it) {
            // Header names are case-insensitive and the map's keys are not, so a plain lookup
            // could miss "content-type".
            if (qstricmp(it.key().constData(), "Content-Type") == 0)
                contentType = QString::fromLatin1(it.value());
        }
        qCDebug(lcHttpSync) << closingLabel << Http::bodyForLog(path, out, contentType);
    }

    bool expected = false;
    // A reply can arrive intact and still fail here. With {200}, a 204 makes the method return
    // false while statusCode() gives 204.
    for (int status : statuses)
        expected = expected || status == statusCode;
    return request.succeeded() && expected;
}

// The constructors without a mode speak plain HTTP and do not ignore SSL errors.
SyncHttp::SyncHttp(const QString &host, unsigned short port, QObject *parent)
    : SyncHttp(host, Http::HTTP, port, false, parent)
{
}

SyncHttp::SyncHttp(const QHostAddress &host, unsigned short port, QObject *parent)
    : SyncHttp(host.toString(), Http::HTTP, port, false, parent)
{
}

// The private object becomes a child of this one, which is what deletes it.
SyncHttp::SyncHttp(
    const QString &host, Http::ConnectionMode mode, unsigned short port, bool ignoreSslErrors, QObject *parent)
    : QObject(parent)
    , d(new SyncHttpImpl(host, mode, port, ignoreSslErrors, this))
{
}

SyncHttp::SyncHttp(
    const QHostAddress &host, Http::ConnectionMode mode, unsigned short port, bool ignoreSslErrors, QObject *parent)
    : SyncHttp(host.toString(), mode, port, ignoreSslErrors, parent)
{
}

// The private object is a child and goes with the QObject tree.
SyncHttp::~SyncHttp() = default;

// A second value for the same name replaces the first. The names are compared by their bytes here,
// so "Accept" and "accept" are two entries; when applied, the one later in byte order, "accept",
// wins.
void SyncHttp::addHeader(const QString &name, const QString &value)
{
    d->extraHeaders.insert(name.toUtf8(), value.toUtf8());
}

void SyncHttp::removeHeader(const QString &name)
{
    d->extraHeaders.remove(name.toUtf8());
}

// This drops the Authorization header as well, since it is stored among the extra headers.
void SyncHttp::resetHeaders()
{
    d->extraHeaders.clear();
}

// Affects only the headers the verb methods add; extra headers are sent in both cases.
void SyncHttp::setCustomHeaders(bool custom)
{
    d->customHeaders = custom;
}

QMap<QByteArray, QByteArray> SyncHttp::headers() const
{
    return d->extraHeaders;
}

QMap<QByteArray, QByteArray> SyncHttp::returnedHeaders() const
{
    return d->returnedHeaders;
}

// Stores the credentials and prepares the Basic header once, so that the verb methods need no code
// for it.
void SyncHttp::setUser(const QString &user, const QString &password)
{
    if (user.isEmpty() && password.isEmpty()) {
        d->credentials = Credentials();
        d->credentialsSet = false;
        return;
    }
    d->credentials = Credentials(user, password);
    d->credentialsSet = true;
    // The user "ada" with the password "pw" gives "ada:pw", encoded as "YWRhOnB3". As an extra
    // header it is sent even when custom headers are on.
    d->extraHeaders.insert("Authorization", "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
}

bool SyncHttp::hasCredentials() const
{
    return d->credentialsSet;
}

// Bounds one wait of the network thread's call, which may wait a second time after aborting, so a
// request can block for about twice this long.
void SyncHttp::setTimeout(int milliseconds)
{
    d->timeout = milliseconds;
}

int SyncHttp::timeout() const
{
    return d->timeout;
}

void SyncHttp::setMaxReplyBytes(qint64 bytes)
{
    // Negative limits are stored as 0.
    d->maxReplyBytes = qMax<qint64>(0, bytes);
}

qint64 SyncHttp::maxReplyBytes() const
{
    return d->maxReplyBytes;
}

QString SyncHttp::host() const
{
    return d->host;
}

unsigned short SyncHttp::port() const
{
    return d->port;
}

Http::ConnectionMode SyncHttp::connectionMode() const
{
    return d->mode;
}

bool SyncHttp::ignoresSslErrors() const
{
    return d->ignoreSslErrors;
}

QString SyncHttp::errorString() const
{
    return d->errorString;
}

// 0 until a first request has run.
int SyncHttp::statusCode() const
{
    return d->statusCode;
}

bool SyncHttp::timedOut() const
{
    return d->timedOut;
}

QNetworkReply::NetworkError SyncHttp::networkError() const
{
    return d->networkError;
}

// Ends the network thread and its worker. Settings, extra headers and the last outcome stay, and
// the next request starts a new thread.
void SyncHttp::reset()
{
    d->stopThread();
}

// Only status 200 counts as success. An empty accept or content type leaves that header out.
bool SyncHttp::syncGet(
    const QString &path, QByteArray &out, const QString &acceptType, const QString &contentType, Thread::CallSite site)
{
    qCDebug(lcHttpSync) << "SyncHttp::syncGet( path =" << Http::pathForLog(path) << ", content type:" << contentType
                        << ", accept type:" << acceptType << ")";
    QNetworkRequest request = d->prepare(path);
    if (!acceptType.isEmpty())
        d->setStandard(request, "Accept", acceptType);
    if (!contentType.isEmpty())
        d->setStandard(request, "Content-Type", contentType);
    d->applyExtraHeaders(request);
    WrappableHttpRequest call(QNetworkAccessManager::GetOperation, request);
    return d->run(call, path, out, {200}, " ) data =", "HTTP GET", site);
}

// A GET that carries a body. No Content-Type is set for it here, so a caller who needs one adds it
// as an extra header.
bool SyncHttp::syncGetWithData(
    const QString &path, const QByteArray &body, QByteArray &out, const QString &acceptType, Thread::CallSite site)
{
    qCDebug(lcHttpSync) << "SyncHttp::syncGetWithData( path =" << Http::pathForLog(path)
                        << " ) data =" << Http::bodyForLog(path, body) << ", content type:" << acceptType << ")";
    QNetworkRequest request = d->prepare(path);
    if (!acceptType.isEmpty())
        d->setStandard(request, "Accept", acceptType);
    d->applyExtraHeaders(request);
    WrappableHttpRequest call(QNetworkAccessManager::GetOperation, request, body);
    return d->run(call, path, out, {200}, " ) received data =", "HTTP GET", site);
}

bool SyncHttp::syncGetPartialContent(
    const QString &path, QByteArray &out, quint64 offset, quint64 length, Thread::CallSite site)
{
    if (length == 0) {
        // "bytes=a-(a-1)" is no range at all; ask for nothing rather than for the whole body.
        qCWarning(lcHttpSync) << "SyncHttp::syncGetPartialContent( path =" << Http::pathForLog(path)
                              << ") empty range at" << offset;
        // Returns before run, so the status and error still belong to the request before this one.
        out.clear();
        return false;
    }
    QNetworkRequest request = d->prepare(path);
    d->setStandard(request, "Connection", QStringLiteral("Keep-Alive"));
    // Both ends of a range are inclusive, hence the -1: offset 100 and length 50 ask for
    // "bytes=100-149", which is 50 bytes.
    d->setStandard(request, "Range", QStringLiteral("bytes=%1-%2").arg(offset).arg(offset + length - 1));
    d->applyExtraHeaders(request);
    WrappableHttpRequest call(QNetworkAccessManager::GetOperation, request);
    // A server may ignore the range and answer 200 with the whole body. That counts as success
    // too, so a caller who depends on the part must look at statusCode() for 206.
    return d->run(call, path, out, {200, 206}, " ) received data =", "HTTP GET", site);
}

// Returns the size the server announces for the path, or -1 when the status is not 200 or the
// length is missing or malformed. A length of 0 is a valid answer and is returned as 0.
qint64 SyncHttp::syncHead(const QString &path, Thread::CallSite site)
{
    QNetworkRequest request = d->prepare(path);
    d->setStandard(request, "Connection", QStringLiteral("Keep-Alive"));
    d->applyExtraHeaders(request);
    WrappableHttpRequest call(QNetworkAccessManager::HeadOperation, request);
    QByteArray out;
    d->run(call, path, out, {200}, " ) received data =", "HTTP HEAD", site);
    // The status alone decides here; the result of run is not used.
    if (d->statusCode != 200)
        return -1;
    // Read from the request, which is still alive here, by name and not from the stored header
    // map.
    const QByteArray length = call.returnedHeader("Content-Length").trimmed();
    if (length.isEmpty()) {
        qCWarning(lcHttpSync) << "SyncHttp - no content length received";
        return -1;
    }
    bool digits = true;
    // toLongLong would also accept a sign, so "-5" or "+5" is refused by this check first.
    for (char c : length)
        digits = digits && c >= '0' && c <= '9';
    bool ok = false;
    const qint64 value = digits ? length.toLongLong(&ok) : -1;
    // With digits alone the conversion can still fail, when the number exceeds the 64-bit range.
    if (!digits || !ok) {
        qCWarning(lcHttpSync) << "SyncHttp - bad content length received" << length;
        return -1;
    }
    return value;
}

bool SyncHttp::syncPost(const QString &path, const QByteArray &body, QByteArray &out, const QString &contentType,
    const QString &acceptType, Thread::CallSite site)
{
    qCDebug(lcHttpSync) << "SyncHttp::syncPost( path =" << Http::pathForLog(path)
                        << " ) data =" << Http::bodyForLog(path, body, contentType) << ", content type:" << contentType
                        << ", accept:" << acceptType << ")";
    // An empty content type means JSON. The accept type follows the content type unless given, so
    // with both empty the two headers are "application/json".
    const QString effectiveType = contentType.isEmpty() ? QStringLiteral("application/json") : contentType;
    QNetworkRequest request = d->prepare(path);
    d->setStandard(request, "Content-Type", effectiveType);
    d->setStandard(request, "Accept", acceptType.isEmpty() ? effectiveType : acceptType);
    d->applyExtraHeaders(request);
    WrappableHttpRequest call(QNetworkAccessManager::PostOperation, request, body);
    // 201 and 202 count as success beside 200, for a POST that created something or was only
    // accepted for later work.
    return d->run(call, path, out, {200, 201, 202}, " ) received data =", "HTTP POST", site);
}

// Posts the content of a device. The device is read while the call blocks, so it must stay alive
// and untouched by others until this returns. Its content is not logged, only the path and the
// disposition.
bool SyncHttp::syncPostMultipart(const QString &path, QIODevice *device, QByteArray &out,
    const QString &contentDisposition, const QString &acceptType, const QByteArray &params, Thread::CallSite site)
{
    qCDebug(lcHttpSync) << "SyncHttp::syncPostMultipart( path =" << Http::pathForLog(path) << " ) multipart/form-data"
                        << ", content disposition:" << contentDisposition << ")";
    QNetworkRequest request = d->prepare(path);
    if (!acceptType.isEmpty())
        d->setStandard(request, "Accept", acceptType);
    d->applyExtraHeaders(request);
    WrappableHttpRequest call(QNetworkAccessManager::PostOperation, request, device, contentDisposition, params);
    return d->run(call, path, out, {200, 201, 202}, " ) received data =", "HTTP POST", site);
}

bool SyncHttp::syncPut(
    const QString &path, const QByteArray &body, QByteArray &out, const QString &contentType, Thread::CallSite site)
{
    qCDebug(lcHttpSync) << "SyncHttp::syncPut( path =" << Http::pathForLog(path)
                        << " ) data =" << Http::bodyForLog(path, body, contentType) << ", content type:" << contentType
                        << ")";
    const QString effectiveType = contentType.isEmpty() ? QStringLiteral("application/json") : contentType;
    QNetworkRequest request = d->prepare(path);
    // The reply is asked for in the type of the body; a caller who wants another adds an Accept
    // header.
    d->setStandard(request, "Accept", effectiveType);
    d->setStandard(request, "Content-Type", effectiveType);
    d->applyExtraHeaders(request);
    WrappableHttpRequest call(QNetworkAccessManager::PutOperation, request, body);
    // 204 is a success without a body, so an empty buffer does not mean failure.
    return d->run(call, path, out, {200, 204}, " ) received data =", "HTTP PUT", site);
}

bool SyncHttp::syncPatch(
    const QString &path, const QByteArray &body, QByteArray &out, const QString &contentType, Thread::CallSite site)
{
    qCDebug(lcHttpSync) << "SyncHttp::syncPatch( path =" << Http::pathForLog(path)
                        << " ) data =" << Http::bodyForLog(path, body, contentType) << ", content type:" << contentType
                        << ")";
    const QString effectiveType = contentType.isEmpty() ? QStringLiteral("application/json") : contentType;
    QNetworkRequest request = d->prepare(path);
    d->setStandard(request, "Accept", effectiveType);
    d->setStandard(request, "Content-Type", effectiveType);
    d->applyExtraHeaders(request);
    // The verb goes in by name because Qt's operation list has no entry for PATCH.
    WrappableHttpRequest call(QByteArray("PATCH"), request, body);
    return d->run(call, path, out, {200, 204}, " ) received data =", "HTTP PATCH", site);
}

bool SyncHttp::syncDeleteWithData(
    const QString &path, const QByteArray &body, QByteArray &out, const QString &contentType, Thread::CallSite site)
{
    qCDebug(lcHttpSync) << "SyncHttp::syncDeleteWithData( path =" << Http::pathForLog(path)
                        << " ) data =" << Http::bodyForLog(path, body, contentType) << ", content type:" << contentType
                        << ")";
    QNetworkRequest request = d->prepare(path);
    // Unlike PUT and PATCH there is no JSON default: without a content type neither header is set.
    if (!contentType.isEmpty()) {
        d->setStandard(request, "Accept", contentType);
        d->setStandard(request, "Content-Type", contentType);
    }
    d->applyExtraHeaders(request);
    WrappableHttpRequest call(QNetworkAccessManager::DeleteOperation, request, body);
    return d->run(call, path, out, {200, 204}, " ) received data =", "HTTP DELETE", site);
}

bool SyncHttp::syncDelete(const QString &path, QByteArray &out, const QString &acceptType, Thread::CallSite site)
{
    qCDebug(lcHttpSync) << "SyncHttp::syncDelete( path =" << Http::pathForLog(path) << " )";
    QNetworkRequest request = d->prepare(path);
    if (!acceptType.isEmpty())
        d->setStandard(request, "Accept", acceptType);
    d->applyExtraHeaders(request);
    // Built without a body, which is the difference from syncDeleteWithData; success is 200 or 204
    // in both.
    WrappableHttpRequest call(QNetworkAccessManager::DeleteOperation, request);
    return d->run(call, path, out, {200, 204}, " ) received data =", "HTTP DELETE", site);
}
