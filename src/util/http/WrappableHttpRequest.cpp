/*
 * Keeps what one request sends and what came back, and lets its caller block until the end is
 * signalled. The constructors settle the verb and body; waitForResult then sleeps on the
 * completion that done releases. The result accessors take no lock, so they are for use once the
 * request has ended or been withdrawn.
 */
#include "util/http/WrappableHttpRequest.h"
#include "LibraryLogging.h"

#include "util/http/LogMasking.h"

#include <QDebug>
#include <QIODevice>
#include <QUrl>

WrappableHttpRequest::WrappableHttpRequest(
    QNetworkAccessManager::Operation operation, const QNetworkRequest &request, const QByteArray &body)
    : m_request(request)
    , m_operation(operation)
    , m_body(body)
{
}

WrappableHttpRequest::WrappableHttpRequest(
    const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body)
    : m_request(request)
    , m_operation(QNetworkAccessManager::CustomOperation)
    , m_verb(verb)
    , m_body(body)
{
}

WrappableHttpRequest::WrappableHttpRequest(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
    QIODevice *device, const QString &contentDisposition, const QByteArray &params)
    : m_request(request)
    , m_operation(operation)
    , m_multipart(true)
    , m_device(device)
    , m_contentDisposition(contentDisposition)
    , m_params(params)
{
    // Read here, in the device's own thread; the network thread streams only from devices
    // that can seek.
    if (device && device->isSequential()) {
        m_body = device->readAll();
        m_device = nullptr;
        // With the device pointer cleared, this flag still tells that there is a device part, even
        // when the read brought no bytes.
        m_bodyPart = true;
    }
}

// The reply itself stays with the network thread, which deletes it; only its outcome is kept here.
WrappableHttpRequest::~WrappableHttpRequest() = default;

QUrl WrappableHttpRequest::url() const
{
    return m_request.url();
}

bool WrappableHttpRequest::waitForResult()
{
    if (m_completion.tryAcquire(m_timeout)) {
        // Keep it released, so that later waits on this request return at once.
        m_completion.release();
        return true;
    }
    // Giving up one wait changes nothing in the request: it is neither aborted nor marked here,
    // and can be waited for again.
    qCWarning(lcLibrary) << "request timed out after" << m_timeout << "ms" << Http::urlForLog(url());
    return false;
}

void WrappableHttpRequest::done()
{
    m_completion.release();
}

QByteArray WrappableHttpRequest::takeContent()
{
    QByteArray content;
    // Leaves m_content empty, so a second take, or returnedContent afterwards, yields nothing.
    content.swap(m_content);
    return content;
}

bool WrappableHttpRequest::succeeded() const
{
    // An error string that is empty but not null still counts as a failure. A request that has not
    // ended yet can pass too, so ask only after the wait.
    return !m_aborted && m_errorString.isNull();
}

QMap<QByteArray, QByteArray> WrappableHttpRequest::returnedHeaders() const
{
    QMap<QByteArray, QByteArray> headers;
    // Names differing in case stay separate keys, and a repeated name keeps its last value: X-A: 1
    // then X-A: 2 gives 2 here, while returnedHeader gives 1.
    for (const auto &pair : m_replyHeaders)
        headers.insert(pair.first, pair.second);
    return headers;
}

QByteArray WrappableHttpRequest::returnedHeader(const QByteArray &name) const
{
    if (!m_hasReply)
        return QByteArray();
    for (const auto &pair : m_replyHeaders) {
        if (qstricmp(pair.first.constData(), name.constData()) == 0)
            return pair.second;
    }
    qCWarning(lcLibrary) << "header" << name << "not present";
    return QByteArray();
}
