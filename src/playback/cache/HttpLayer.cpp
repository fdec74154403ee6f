/*
 * Fetches blocks from web servers: a HEAD request learns a file's size and validator, and GET
 * requests for byte ranges bring its blocks. A file must be registered before it can be asked for;
 * registrations are counted, and its URL, size and validator go with the last one. A block is
 * requested only while its version fits the validator last learned, and a reply showing another
 * validator is refused and makes the size unknown, so that the next query asks anew.
 * m_locationMutex guards these records, m_clientsMutex the clients, one for each host and port.
 */
#include "playback/cache/HttpLayer.h"

#include "LibraryLogging.h"

#include "util/http/HttpWrapper.h"
#include "util/http/LogMasking.h"
#include "util/http/WrappableHttp.h"
#include "util/http/WrappableHttpRequest.h"

#include <QCoreApplication>
#include <QDebug>

#include <limits>

namespace Cache {

namespace {

// A decimal number of digits only (no sign, no spaces); -1 when the text is none or too large.
qint64 decimal(const QByteArray &text)
{
    // Numbers of 18 digits stay below the largest qint64, which has 19, so the loop cannot
    // overflow.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

QList<QPair<QByteArray, QByteArray>> replyHeaders(const WrappableHttpRequest &request)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    const QMap<QByteArray, QByteArray> returned = request.returnedHeaders();
    for (auto it = returned.begin(); it != returned.end(); ++it)
        headers.append({it.key(), it.value()});
    return headers;
}

// An IPv6 address is itself full of colons; the brackets keep the port that follows apart from it.
QString hostForHeader(const QString &host)
{
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

} // namespace

HttpLayer::HttpLayer(int blockSize, int timeoutMs)
    : Layer(blockSize)
    , m_timeout(timeoutMs)
{
    qCDebug(lcLibrary) << "HttpLayer.  Block Size:" << this->blockSize() << ". Timeout:" << m_timeout;
}

HttpLayer::~HttpLayer()
{
    QMutexLocker locker(&m_clientsMutex);
    for (auto &client : m_clients)
        delete client.second;
    m_clients.clear();
}

void HttpLayer::insertBlock(const FileBlock &, const QByteArray &) { }

quint16 HttpLayer::portOf(const QUrl &url)
{
    return quint16(url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
}

void HttpLayer::addFileLocation(const QUuid &fileId, const QUrl &url)
{
    QMutexLocker locker(&m_locationMutex);
    // A new file's count starts at 0, so its first registration gives 1. Each call, a repeated one
    // too, takes over the URL and sets the size to -1, meaning registered but not yet known, so
    // the next size query asks the server again.
    const int count = ++m_locationCounts[fileId];
    m_urls[fileId] = url;
    m_sizes[fileId] = -1;
    if (count > 1)
        qCDebug(lcLibrary) << "HttpLayer::addFileLocation:" << fileId.toString() << Http::urlForLog(url).toString()
                           << "count is:" << count;
}

void HttpLayer::removeFileLocation(const QUuid &fileId)
{
    QMutexLocker locker(&m_locationMutex);
    const auto count = m_locationCounts.find(fileId);
    if (count == m_locationCounts.end())
        return;
    if (--count.value() > 0)
        return;
    // m_knownSizes keeps its entry, so that after a new registration fileSizeHasChanged() can
    // still compare with the size learned before.
    m_locationCounts.erase(count);
    m_urls.remove(fileId);
    m_sizes.remove(fileId);
    m_validators.remove(fileId);
}

QUrl HttpLayer::urlForFile(const QUuid &fileId) const
{
    QMutexLocker locker(&m_locationMutex);
    return m_urls.value(fileId);
}

qint64 HttpLayer::internalFileSize(const QUuid &fileId)
{
    QMutexLocker locker(&m_locationMutex);
    // No entry means that the file is not registered; an entry of -1 means that its size has yet
    // to be learned.
    const auto size = m_sizes.find(fileId);
    if (size == m_sizes.end())
        return -1;
    if (size.value() != -1)
        return size.value();
    QByteArray validator;
    // The lock is held through the request, so threads asking at the same time wait and then find
    // the size recorded. A failed request leaves -1 in place, and the next query tries again.
    const qint64 fetched = fetchSize(fileId, &validator);
    if (fetched != -1) {
        m_sizes[fileId] = fetched;
        m_knownSizes[fileId] = fetched;
        m_validators[fileId] = validator;
    }
    return fetched;
}

QByteArray HttpLayer::fileValidator(const QUuid &fileId)
{
    // Size and validator are learned by the same request, so asking for the size first makes sure
    // that the validator is there when the server gives one.
    if (internalFileSize(fileId) < 0)
        return QByteArray();
    QMutexLocker locker(&m_locationMutex);
    return m_validators.value(fileId);
}

bool HttpLayer::refreshValidator(const QUuid &fileId, QByteArray &validator)
{
    QMutexLocker locker(&m_locationMutex);
    if (!m_sizes.contains(fileId))
        return false;
    QByteArray fetchedValidator;
    const qint64 fetched = fetchSize(fileId, &fetchedValidator);
    // A failed request changes neither the records nor the caller's validator.
    if (fetched < 0)
        return false;
    m_sizes[fileId] = fetched;
    m_knownSizes[fileId] = fetched;
    m_validators[fileId] = fetchedValidator;
    validator = fetchedValidator;
    return true;
}

QByteArray HttpLayer::validatorOf(const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray etag;
    QByteArray lastModified;
    for (const auto &header : headers) {
        if (header.first.compare("ETag", Qt::CaseInsensitive) == 0)
            etag = header.second.trimmed();
        else if (header.first.compare("Last-Modified", Qt::CaseInsensitive) == 0)
            lastModified = header.second.trimmed();
    }
    // A weak ETag, marked by W/, does not promise equal bytes, and If-Range accepts only a strong
    // one. The modification date then takes its place; without that the result is empty and the
    // file has version 0.
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return lastModified;
}

bool HttpLayer::fileSizeHasChanged(const QUuid &fileId)
{
    QMutexLocker locker(&m_locationMutex);
    // A size that was never learned gives nothing to compare with, so no request is made.
    const qint64 known = m_knownSizes.value(fileId, -1);
    if (known == -1)
        return false;
    return fetchSize(fileId) != known;
}

QNetworkRequest HttpLayer::networkRequest(const QUrl &url, const QByteArray &range)
{
    QNetworkRequest request(url);
    request.setRawHeader("Connection", "Keep-Alive");
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    request.setRawHeader(
        "Host", QStringLiteral("%1:%2").arg(hostForHeader(url.host(QUrl::FullyDecoded))).arg(portOf(url)).toUtf8());
    return request;
}

void HttpLayer::run(HttpWrapper *client, WrappableHttpRequest &request) const
{
    // A timeout of 0 or less leaves the request's own setting in place.
    if (m_timeout > 0)
        request.setTimeout(m_timeout);
    client->call(&request);
}

// The caller must hold m_locationMutex, as m_urls is read here without taking it. The result is -1
// for an unknown or invalid URL, a failed request, a status other than 200 or an unreadable
// length; the validator is written only along with a valid size.
qint64 HttpLayer::fetchSize(const QUuid &fileId, QByteArray *validator)
{
    const QUrl url = m_urls.value(fileId);
    if (!url.isValid())
        return -1;
    HttpWrapper *client = findOrCreateHttp(url.host(QUrl::FullyDecoded), portOf(url));
    WrappableHttpRequest request(QNetworkAccessManager::HeadOperation, networkRequest(url));
    run(client, request);
    if (request.aborted()) {
        qCWarning(lcLibrary) << "Cache::HttpLayer - http request aborted" << Http::urlForLog(url).toString();
        return -1;
    }
    if (!request.succeeded()) {
        qCWarning(lcLibrary) << "http request failed" << Http::urlForLog(url).toString() << request.statusCode()
                             << request.errorString();
        return -1;
    }
    if (request.statusCode() != 200) {
        qCWarning(lcLibrary) << "unexpected http response" << request.statusCode() << request.errorString()
                             << Http::urlForLog(url).toString();
        return -1;
    }
    QByteArray length = request.returnedHeader("Content-Length");
    // Cut at the first NUL byte, which decimal() would otherwise refuse as a character that is no
    // digit.
    const int nul = length.indexOf('\0');
    if (nul >= 0)
        length.truncate(nul);
    if (length.isEmpty()) {
        qCWarning(lcLibrary) << "Cache::HttpLayer - no content length received" << Http::urlForLog(url).toString();
        return -1;
    }
    const qint64 size = decimal(length);
    if (size < 0) {
        qCWarning(lcLibrary) << "Cache::HttpLayer - bad content length received" << length;
        return -1;
    }
    if (validator)
        *validator = validatorOf(replyHeaders(request));
    return size;
}

// "bytes 0-99/1000" gives first 0, last 99 and total 1000; a star in place of the total gives -1.
// Both ends are inclusive, so in a file of 1000 bytes a last of 999 passes and 1000 is refused.
// The outputs may have been changed even when the result is false.
bool HttpLayer::parseContentRange(const QByteArray &value, qint64 &first, qint64 &last, qint64 &total)
{
    const QByteArray text = value.trimmed();
    if (!text.toLower().startsWith("bytes"))
        return false;
    const QList<QByteArray> parts = text.mid(5).split('/');
    if (parts.size() != 2)
        return false;
    const QByteArray range = parts.at(0).trimmed();
    const int dash = range.indexOf('-');
    if (dash < 0)
        return false;
    first = decimal(range.left(dash));
    last = decimal(range.mid(dash + 1));
    total = parts.at(1) == "*" ? -1 : decimal(parts.at(1));
    if (first < 0 || last < first || (parts.at(1) != "*" && (total < 0 || last >= total)))
        return false;
    return true;
}

HttpLayer::BlockReply HttpLayer::readBlockReply(
    int status, const QByteArray &contentRange, const QByteArray &body, qint64 start, int length)
{
    BlockReply reply;
    if (status == 200) {
        // A server that ignored the range sent the whole file: the block is cut from it.
        if (body.size() - start < length) {
            reply.problem = QStringLiteral("a whole-file reply of %1 bytes does not hold bytes %2 to %3")
                                .arg(body.size())
                                .arg(start)
                                .arg(start + length - 1);
            return reply;
        }
        // The check above keeps start below the body's size, so the cast to int loses nothing.
        // When the block is the whole file, the body is shared instead of copied.
        reply.bytes = start == 0 && body.size() == length ? body : body.mid(int(start), length);
        return reply;
    }
    if (status != 206) {
        reply.problem = QStringLiteral("status %1").arg(status);
        return reply;
    }
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;
    if (contentRange.isEmpty()) {
        reply.problem = QStringLiteral("a partial reply without a content range");
        return reply;
    }
    // The range must be exactly the one asked for: with start 65536 and length 65536, only 65536
    // to 131071 passes. A shifted or shortened range would otherwise be returned as the block's
    // content.
    if (!parseContentRange(contentRange, first, last, total) || first != start || last != start + length - 1) {
        reply.problem = QStringLiteral("wrong content range \"%1\" for bytes %2 to %3")
                            .arg(QString::fromLatin1(contentRange))
                            .arg(start)
                            .arg(start + length - 1);
        return reply;
    }
    if (body.size() != length) {
        reply.problem = QStringLiteral("a partial reply of %1 bytes for a block of %2").arg(body.size()).arg(length);
        return reply;
    }
    reply.bytes = body;
    reply.totalSize = total;
    return reply;
}

QByteArray HttpLayer::internalGetBlock(const FileBlock &block)
{
    const QUrl url = urlForFile(block.fileId);
    if (!url.isValid())
        return QByteArray();
    HttpWrapper *client = findOrCreateHttp(url.host(QUrl::FullyDecoded), portOf(url));
    const int length = sizeOfBlock(block);
    // From here on the range holds at least one byte, so its inclusive end, start + length - 1, is
    // never below its start.
    if (length <= 0)
        return QByteArray();
    QByteArray validator;
    {
        // Copied under the lock and used to the end of the method: another thread may replace the
        // record while the request runs, and the later checks compare with what this request was
        // made for.
        QMutexLocker locker(&m_locationMutex);
        validator = m_validators.value(block.fileId);
    }
    // Without this check, bytes of the new content would be returned for a block of the old
    // version. Version 0 passes only while the validator is empty.
    if (versionOf(validator) != block.version) {
        qCWarning(lcLibrary) << "Cache::HttpLayer - the file changed on the server since its version was read"
                             << Http::urlForLog(url).toString() << block;
        return QByteArray();
    }
    const qint64 start = startOfBlock(block.index);
    // Both ends of an HTTP range are inclusive: start 0 and length 100 give "bytes=0-99".
    const QByteArray range = "bytes=" + QByteArray::number(start) + '-' + QByteArray::number(start + length - 1);
    QNetworkRequest networkRequest = this->networkRequest(url, range);
    // A server whose file is no longer this version sends the whole file instead of the range.
    if (!validator.isEmpty())
        networkRequest.setRawHeader("If-Range", validator);
    // The body lands in one buffer of its announced length, not in pieces handed over from Qt's
    // connection thread; a whole-file 200 larger than the block is taken in pieces as before.
    networkRequest.setAttribute(QNetworkRequest::MaximumDownloadBufferSizeAttribute, qint64(length));
    WrappableHttpRequest request(QNetworkAccessManager::GetOperation, networkRequest);
    // No reply needs more than the whole file: a server that sends more is cut off.
    request.setMaxReplyBytes(qMax(fileSize(block.fileId), start + length));
    run(client, request);

    if (request.aborted()) {
        qCWarning(lcLibrary) << "Cache::HttpLayer - http request aborted" << Http::urlForLog(url).toString() << block;
        return QByteArray();
    }
    if (!request.succeeded()) {
        qCWarning(lcLibrary) << "http request failed" << Http::urlForLog(url).toString() << range
                             << request.statusCode() << request.errorString();
        return QByteArray();
    }
    const int status = request.statusCode();
    if (status != 200 && status != 206) {
        qCWarning(lcLibrary) << "Cache::HttpLayer - unexpected http response" << status << request.errorString()
                             << Http::urlForLog(url).toString();
        return QByteArray();
    }
    if (!validator.isEmpty()) {
        // A 200 of the same version is a server that ignores ranges; a 206 without a validator
        // is a range of the version asked for.
        const QByteArray replyValidator = validatorOf(replyHeaders(request));
        if ((status == 200 || !replyValidator.isEmpty()) && replyValidator != validator) {
            qCWarning(lcLibrary) << "Cache::HttpLayer - the file changed on the server while it was read"
                                 << Http::urlForLog(url).toString() << block;
            // The size is made unknown only while the recorded validator is still the one this
            // request used; a newer one, learned by another thread in the meantime, keeps its
            // size.
            QMutexLocker locker(&m_locationMutex);
            // The next query asks for the new size and validator.
            if (m_sizes.contains(block.fileId) && m_validators.value(block.fileId) == validator)
                m_sizes[block.fileId] = -1;
            return QByteArray();
        }
    }
    const QByteArray contentRange = status == 206 ? request.returnedHeader("Content-Range") : QByteArray();
    const BlockReply reply = readBlockReply(status, contentRange, request.takeContent(), start, length);
    // Empty bytes can only mean a refusal, as the length is at least 1 here.
    if (reply.bytes.isEmpty()) {
        qCWarning(lcLibrary).noquote() << "Cache::HttpLayer - block refused:" << reply.problem
                                       << Http::urlForLog(url).toString();
        return QByteArray();
    }
    if (status == 200)
        qCWarning(lcLibrary) << "Cache::HttpLayer - the server ignored the range; the block was cut from the whole file"
                             << Http::urlForLog(url).toString();
    if (reply.totalSize >= 0) {
        QMutexLocker locker(&m_locationMutex);
        // Only while the file is registered (a size for a file that is not would register it), and
        // only of the version last learned.
        if (m_sizes.contains(block.fileId) && m_validators.value(block.fileId) == validator) {
            m_sizes[block.fileId] = reply.totalSize;
            m_knownSizes[block.fileId] = reply.totalSize;
        }
    }
    return reply.bytes;
}

HttpWrapper *HttpLayer::findOrCreateHttp(const QString &host, quint16 port)
{
    QMutexLocker locker(&m_clientsMutex);
    // A reference to the map's own slot: a new host and port start with a null pointer, which is
    // filled in under the same lock, so two threads never make two clients for one address.
    HttpWrapper *&client = m_clients[{host, port}];
    if (!client) {
        client = new HttpWrapper(new WrappableHttp(host, port, Http::HTTP, false));
        // Not the short-lived thread that happened to ask first.
        if (QCoreApplication *application = QCoreApplication::instance())
            client->moveToThread(application->thread());
    }
    return client;
}

QList<QPair<QString, quint16>> HttpLayer::clientAddresses() const
{
    QMutexLocker locker(&m_clientsMutex);
    QList<QPair<QString, quint16>> addresses;
    for (const auto &client : m_clients)
        addresses.append({client.first.first, client.first.second});
    return addresses;
}

} // namespace Cache
