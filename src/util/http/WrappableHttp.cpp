#include "util/http/WrappableHttp.h"
#include "LibraryLogging.h"

#include "util/http/LogMasking.h"
#include "util/http/LowDelay.h"
#include "util/http/WrappableHttpRequest.h"
#include "util/thread/ThreadSanitizer.h"

#include <QAuthenticator>
#include <QDebug>
#include <QHttpMultiPart>
#include <QIODevice>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include <algorithm>

namespace {

// The caller's upload device, as far as the network thread may reach it: the caller cuts
// the link when it gives up, after which reads fail instead of touching a freed device.
struct DeviceLink
{
    std::mutex mutex;
    QIODevice *source = nullptr;

    void cut()
    {
        std::lock_guard<std::mutex> lock(mutex);
        source = nullptr;
    }
};

// Reads the caller's device (one that can seek) through its link; lives in the network
// thread. The part holds the device's bytes from where it stood when the request was sent:
// exactly that many are announced and read, and a resend starts there again.
class LinkedDevice : public QIODevice
{
public:
    LinkedDevice(std::shared_ptr<DeviceLink> link, QObject *parent)
        : QIODevice(parent)
        , m_link(std::move(link))
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        if (m_link->source) {
            m_start = m_link->source->pos();
            m_size = qMax<qint64>(0, m_link->source->size() - m_start);
        }
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 position) override
    {
        if (position > m_size || !QIODevice::seek(position))
            return false;
        std::lock_guard<std::mutex> lock(m_link->mutex);
        return m_link->source && m_link->source->seek(m_start + position);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Never beyond the announced size: the rest of the form follows right after.
        const qint64 left = m_size - pos();
        if (left <= 0)
            return 0;
        std::lock_guard<std::mutex> lock(m_link->mutex);
        if (!m_link->source)
            return -1;
        const qint64 read = m_link->source->read(data, qMin(maxSize, left));
        // A device that ends before its announced size would leave the upload waiting for
        // bytes that never come: fail it instead.
        return read == 0 ? -1 : read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<DeviceLink> m_link;
    qint64 m_start = 0;
    qint64 m_size = 0;
};

// What crosses between the caller and the network thread is copied deep: the network
// layer keeps its copies after the caller has returned, and the two sides must not share
// implicitly shared buffers across that boundary.
QByteArray deep(const QByteArray &bytes)
{
    return bytes.isNull() ? QByteArray() : QByteArray(bytes.constData(), bytes.size());
}

QString deep(const QString &text)
{
    return text.isNull() ? QString() : QString(text.unicode(), text.size());
}

QNetworkRequest deep(const QNetworkRequest &request)
{
    // An invalid URL has no text form to copy; it is sent as it is.
    const QUrl url = request.url();
    QNetworkRequest copy(url.isValid() ? QUrl::fromEncoded(url.toEncoded()) : url);
    for (const QByteArray &name : request.rawHeaderList())
        copy.setRawHeader(deep(name), deep(request.rawHeader(name)));
    for (int code = 0; code < 64; ++code) {
        const QVariant value = request.attribute(QNetworkRequest::Attribute(code));
        if (value.isValid())
            copy.setAttribute(QNetworkRequest::Attribute(code), value);
    }
    copy.setPriority(request.priority());
    copy.setMaximumRedirectsAllowed(request.maximumRedirectsAllowed());
    copy.setPeerVerifyName(deep(request.peerVerifyName()));
    copy.setTransferTimeout(request.transferTimeout());
    copy.setOriginatingObject(request.originatingObject());
    const QSslConfiguration ssl = request.sslConfiguration();
    if (!(ssl == QSslConfiguration::defaultConfiguration()))
        copy.setSslConfiguration(ssl);
    return copy;
}

QList<QPair<QByteArray, QByteArray>> deep(const QList<QPair<QByteArray, QByteArray>> &pairs)
{
    QList<QPair<QByteArray, QByteArray>> copy;
    copy.reserve(pairs.size());
    for (const auto &pair : pairs)
        copy.append({deep(pair.first), deep(pair.second)});
    return copy;
}

// Whether a finished reply's body is shorter than the length it announced. HEAD, 204 and 304
// replies carry no body whatever their length says, and a body Qt unpacked has another length.
bool bodyCutShort(QNetworkReply *reply, qint64 received)
{
    if (reply->operation() == QNetworkAccessManager::HeadOperation || reply->hasRawHeader("Content-Encoding"))
        return false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 204 || status == 304)
        return false;
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && received < announced;
}

} // namespace

// One request in flight: handed over once addRequest took it; request null once its
// caller withdrew it (the reply is then only being aborted and cleaned up).
struct WrappableHttp::Pending
{
    quint64 id = 0;
    WrappableHttpRequest *request = nullptr;
    QNetworkReply *reply = nullptr;
    bool handedOver = false;
    bool tooLarge = false; // aborted for a body beyond its limit
    std::shared_ptr<DeviceLink> link;
};

// A copy of what to send, so that sending needs neither the lock nor the request.
struct WrappableHttp::Outgoing
{
    QNetworkAccessManager::Operation operation = QNetworkAccessManager::UnknownOperation;
    QNetworkRequest request;
    QByteArray verb;
    QByteArray body;
    bool multipart = false;
    bool bodyPart = false;
    QString contentDisposition;
    QByteArray params;
    qint64 maxReplyBytes = 0;
    std::shared_ptr<DeviceLink> link;
};

WrappableHttp::WrappableHttp(const QString &host, unsigned short port, Http::ConnectionMode mode, bool ignoreSslErrors)
    : m_host(host)
    , m_port(port)
    , m_mode(mode)
    , m_ignoreSslErrors(ignoreSslErrors)
{
}

WrappableHttp::~WrappableHttp()
{
    {
        // Wake every caller still waiting; none of them is touched afterwards.
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto &entry : m_pending) {
            if (entry->link)
                entry->link->cut();
            if (entry->request) {
                entry->request->m_aborted = true;
                entry->request->m_networkError = QNetworkReply::OperationCanceledError;
                entry->request->done();
            }
        }
        m_pending.clear();
    }
    if (m_manager) {
        m_manager->disconnect(this);
        delete m_manager;
        m_manager = nullptr;
    }
}

void WrappableHttp::setUser(const QString &user, const QString &password)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_user = user;
    m_password = password;
}

void WrappableHttp::init()
{
    m_manager = new QNetworkAccessManager(this);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this, &WrappableHttp::onAuthenticationRequired);
    connect(m_manager, &QNetworkAccessManager::finished, this, &WrappableHttp::onRequestFinished);
    connect(m_manager, &QNetworkAccessManager::encrypted, this, &WrappableHttp::onRequestEncrypted);
    connect(m_manager, &QNetworkAccessManager::sslErrors, this, &WrappableHttp::onSslErrors);
}

WrappableHttp::Pending *WrappableHttp::findByRequest(WrappableHttpRequest *request)
{
    for (const auto &entry : m_pending) {
        if (entry->request == request)
            return entry.get();
    }
    return nullptr;
}

void WrappableHttp::markTimedOut(WrappableHttpRequest *request)
{
    request->m_errorString = QStringLiteral("request timed out after %1 ms").arg(request->m_timeout);
    request->m_networkError = QNetworkReply::OperationCanceledError;
    request->m_aborted = true;
    request->m_timedOut = true;
}

void WrappableHttp::enqueue(WrappableHttpRequest *request)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto entry = std::make_unique<Pending>();
    entry->id = m_nextId++;
    entry->request = request;
    m_pending.push_back(std::move(entry));
}

bool WrappableHttp::withdraw(WrappableHttpRequest *request)
{
    quint64 abortId = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Pending *entry = findByRequest(request);
        if (!entry)
            return true; // ended meanwhile; its completion has been released
        if (!request->m_aborted)
            markTimedOut(request);
        abortId = letGo(entry);
    }
    if (abortId)
        abortLater(abortId);
    return false;
}

void WrappableHttp::cancel(WrappableHttpRequest *request)
{
    quint64 abortId = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Pending *entry = findByRequest(request);
        if (!entry)
            return;
        request->m_errorString = QStringLiteral("request cancelled");
        request->m_networkError = QNetworkReply::OperationCanceledError;
        request->m_aborted = true;
        abortId = letGo(entry);
        request->done();
    }
    if (abortId)
        abortLater(abortId);
}

int WrappableHttp::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_pending.size());
}

void WrappableHttp::addRequest(WrappableHttpRequest *request)
{
    Outgoing outgoing;
    quint64 id = 0;
    {
        // The pointer is only compared until it is found in the table: a request whose
        // caller has gone is no longer there.
        std::lock_guard<std::mutex> lock(m_lock);
        Pending *entry = findByRequest(request);
        if (!entry || entry->handedOver)
            return;
        entry->handedOver = true;
        id = entry->id;
        outgoing.operation = request->m_operation;
        outgoing.request = deep(request->m_request);
        outgoing.verb = deep(request->m_verb);
        outgoing.body = deep(request->m_body);
        outgoing.multipart = request->m_multipart;
        outgoing.bodyPart = request->m_bodyPart;
        outgoing.contentDisposition = deep(request->m_contentDisposition);
        outgoing.params = deep(request->m_params);
        outgoing.maxReplyBytes = request->m_maxReplyBytes;
        if (request->m_multipart && request->m_device) {
            entry->link = std::make_shared<DeviceLink>();
            entry->link->source = request->m_device;
            outgoing.link = entry->link;
        }
    }

    QNetworkReply *reply = send(outgoing);

    bool abortNow = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = std::find_if(
            m_pending.begin(), m_pending.end(), [id](const std::unique_ptr<Pending> &p) { return p->id == id; });
        if (it == m_pending.end())
            return;
        Pending *entry = it->get();
        if (!reply) {
            // Nothing was sent: end the request now rather than leave its caller waiting.
            if (entry->request) {
                entry->request->m_errorString = QStringLiteral("unknown request");
                entry->request->m_networkError = QNetworkReply::ProtocolInvalidOperationError;
                entry->request->done();
            }
            m_pending.erase(it);
            return;
        }
        entry->reply = reply;
        abortNow = entry->request == nullptr;
    }
    if (abortNow) {
        reply->abort();
        return;
    }
    if (outgoing.maxReplyBytes > 0)
        watchReplySize(id, reply, outgoing.maxReplyBytes);
}

void WrappableHttp::watchReplySize(quint64 id, QNetworkReply *reply, qint64 maxBytes)
{
    const auto check = [this, id, reply, maxBytes] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if ((!known || announced <= maxBytes) && reply->bytesAvailable() <= maxBytes)
            return;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = std::find_if(
                m_pending.begin(), m_pending.end(), [id](const std::unique_ptr<Pending> &p) { return p->id == id; });
            if (it == m_pending.end() || (*it)->tooLarge)
                return;
            (*it)->tooLarge = true;
        }
        qCWarning(lcLibrary) << "http reply refused: more than" << maxBytes << "bytes from"
                             << Http::urlForLog(reply->url());
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, check);
    connect(reply, &QNetworkReply::readyRead, this, check);
}

QNetworkReply *WrappableHttp::send(const Outgoing &outgoing)
{
    switch (outgoing.operation) {
    case QNetworkAccessManager::HeadOperation:
        return m_manager->head(outgoing.request);
    case QNetworkAccessManager::GetOperation:
        if (!outgoing.body.isEmpty())
            return m_manager->sendCustomRequest(outgoing.request, "GET", outgoing.body);
        return m_manager->get(outgoing.request);
    case QNetworkAccessManager::PutOperation:
        return m_manager->put(outgoing.request, outgoing.body);
    case QNetworkAccessManager::PostOperation: {
        if (!outgoing.multipart)
            return m_manager->post(outgoing.request, outgoing.body);
        QNetworkRequest request = outgoing.request;
        if (request.header(QNetworkRequest::ContentTypeHeader).isValid())
            qCWarning(lcLibrary)
                << "WrappableHttp - multipart POST request already has 'contentType' header; this request "
                   "might not work";
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        if (outgoing.link || outgoing.bodyPart) {
            QHttpPart part;
            if (!outgoing.contentDisposition.isEmpty())
                part.setHeader(QNetworkRequest::ContentDispositionHeader, outgoing.contentDisposition);
            if (outgoing.link)
                part.setBodyDevice(new LinkedDevice(outgoing.link, multipart));
            else
                part.setBody(outgoing.body);
            multipart->append(part);
        }
        if (!outgoing.params.isEmpty()) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"params\""));
            part.setBody(outgoing.params);
            multipart->append(part);
        }
        QNetworkReply *reply = m_manager->post(request, multipart);
        multipart->setParent(reply);
        return reply;
    }
    case QNetworkAccessManager::DeleteOperation:
        if (!outgoing.body.isEmpty())
            return m_manager->sendCustomRequest(outgoing.request, "DELETE", outgoing.body);
        return m_manager->deleteResource(outgoing.request);
    case QNetworkAccessManager::CustomOperation:
        if (!outgoing.body.isEmpty())
            return m_manager->sendCustomRequest(outgoing.request, outgoing.verb, outgoing.body);
        return m_manager->sendCustomRequest(outgoing.request, outgoing.verb, static_cast<QIODevice *>(nullptr));
    default:
        qCWarning(lcLibrary) << "WrappableHttp - unknown request";
        return nullptr;
    }
}

void WrappableHttp::abortRequest(WrappableHttpRequest *request)
{
    quint64 id = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Pending *entry = findByRequest(request);
        if (!entry || !entry->reply)
            return; // finished meanwhile, or not sent yet
        markTimedOut(request);
        id = entry->id;
    }
    // The reply belongs to the network thread: abort it there.
    abortLater(id);
}

quint64 WrappableHttp::letGo(Pending *entry)
{
    if (entry->link)
        entry->link->cut();
    if (!entry->handedOver) {
        m_pending.erase(std::find_if(m_pending.begin(), m_pending.end(),
            [entry](const std::unique_ptr<Pending> &p) { return p.get() == entry; }));
        return 0;
    }
    // The network thread owns the reply: it aborts and deletes it, without the request.
    entry->request = nullptr;
    return entry->reply ? entry->id : 0;
}

void WrappableHttp::abortLater(quint64 id)
{
    QMetaObject::invokeMethod(this, Thread::queued([this, id] { abortInNetworkThread(id); }), Qt::QueuedConnection);
}

void WrappableHttp::abortInNetworkThread(quint64 id)
{
    QNetworkReply *reply = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto &entry : m_pending) {
            if (entry->id == id) {
                reply = entry->reply;
                break;
            }
        }
    }
    // Entries with a reply leave the table only in this thread, so the reply is alive.
    if (reply)
        reply->abort();
}

void WrappableHttp::onRequestFinished(QNetworkReply *reply)
{
    // Before the caller may send its next request on this connection (see LowDelay.h).
    const QUrl url = reply->url();
    Http::setLowDelayTowards(quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80)));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = std::find_if(m_pending.begin(), m_pending.end(),
            [reply](const std::unique_ptr<Pending> &p) { return p->reply == reply; });
        if (it != m_pending.end()) {
            std::unique_ptr<Pending> entry = std::move(*it);
            m_pending.erase(it);
            if (entry->link)
                entry->link->cut();
            WrappableHttpRequest *request = entry->request;
            if (request && entry->tooLarge && !request->m_aborted && !request->m_timedOut) {
                // Nothing of the body is kept; the status and headers tell what was refused.
                request->m_hasReply = true;
                request->m_replyHeaders = deep(reply->rawHeaderPairs());
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                request->m_statusCode = status.isValid() ? status.toInt() : 0;
                request->m_networkError = QNetworkReply::UnknownContentError;
                request->m_errorString
                    = QStringLiteral("reply too large: more than %1 bytes").arg(request->m_maxReplyBytes);
            } else if (request && !request->m_aborted && !request->m_timedOut) {
                request->m_hasReply = true;
                request->m_replyHeaders = deep(reply->rawHeaderPairs());
                request->m_content = reply->readAll();
                request->m_content.detach();
                request->m_errorString = QString();
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                request->m_statusCode = status.isValid() ? status.toInt() : 0;
                QNetworkReply::NetworkError error = reply->error();
                // Qt can finish a reply whose connection closed before the body it announced
                // was whole, without an error: a short body is no success.
                if (error == QNetworkReply::NoError && bodyCutShort(reply, request->m_content.size()))
                    error = QNetworkReply::RemoteHostClosedError;
                request->m_networkError = error;
                if (error != QNetworkReply::NoError) {
                    request->m_errorString = reply->error() == QNetworkReply::NoError
                        ? QStringLiteral("connection closed before the whole body arrived")
                        // Qt's texts quote the URL, whose query may carry a password.
                        : deep(Http::textForLog(reply->errorString()));
                    if (request->m_errorString.isEmpty())
                        request->m_errorString = QStringLiteral("unknown error");
                    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
                    if (error >= 201 && error <= 299) {
                        qCDebug(lcLibrary) << "http content failure:" << request->m_statusCode << name
                                           << request->m_errorString << Http::urlForLog(request->m_request.url());
                    } else {
                        qCWarning(lcLibrary) << "http error:" << request->m_statusCode << name << request->m_errorString
                                             << Http::urlForLog(request->m_request.url());
                        // Only a time-out reads as one: a refused or closed connection and an
                        // unknown host are told by the network error, and retried by their kind.
                        if (error == QNetworkReply::TimeoutError)
                            request->m_timedOut = true;
                    }
                }
            }
            if (request)
                request->done();
        }
    }
    reply->deleteLater();
}

void WrappableHttp::onRequestEncrypted(QNetworkReply *) { }

void WrappableHttp::onAuthenticationRequired(QNetworkReply *, QAuthenticator *authenticator)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_user.isEmpty())
        return;
    authenticator->setUser(m_user);
    authenticator->setPassword(m_password);
}

void WrappableHttp::onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    if (m_ignoreSslErrors) {
        reply->ignoreSslErrors(errors);
        return;
    }
    qCWarning(lcLibrary) << "WrappableHttp: ssl errors";
    for (const QSslError &error : errors)
        qCDebug(lcLibrary) << "error:" << error.errorString();
}
