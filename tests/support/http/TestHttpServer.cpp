#include "TestHttpServer.h"

#include "../StandInThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <mutex>

namespace TestHttp {

// Names compare without regard to case and the first match wins. An absent header and an empty one
// both give an empty result; hasHeader tells them apart.
QByteArray Request::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (qstricmp(pair.first.constData(), name.constData()) == 0)
            return pair.second;
    }
    return {};
}

bool Request::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (qstricmp(pair.first.constData(), name.constData()) == 0)
            return true;
    }
    return false;
}

Reply Reply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    if (!contentType.isEmpty())
        reply.headers.append({"Content-Type", contentType});
    return reply;
}

Reply Reply::json(const QByteArray &body, int status)
{
    return text(status, body, "application/json");
}

// The request counts as in flight until its connection goes, since send is not reached.
Reply Reply::stall()
{
    Reply reply;
    reply.fault = Fault::Stall;
    return reply;
}

Reply Reply::closeBeforeReply()
{
    Reply reply;
    reply.fault = Fault::CloseBeforeReply;
    return reply;
}

// Takes the whole body, because send announces the full length and then writes half: for 10 bytes,
// 10 are announced and 5 sent before the close.
Reply Reply::closeMidReply(const QByteArray &body)
{
    Reply reply = text(200, body, "application/octet-stream");
    reply.fault = Fault::CloseMidReply;
    return reply;
}

// Answers a single byte range: "bytes=2-5" of 10 bytes gives 206 with 4 bytes and "bytes 2-5/10".
// A missing header, another unit, a list of ranges or a bare "bytes=-" gives the whole content
// with 200.
Reply Reply::range(const Request &request, const QByteArray &content)
{
    const QByteArray value = request.header("Range").trimmed();
    static const QRegularExpression form(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(value));
    const qint64 size = content.size();
    if (value.isEmpty() || !match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
        return text(200, content, "application/octet-stream");

    qint64 first;
    qint64 last;
    if (match.captured(1).isEmpty()) { // suffix: the last n bytes
        const qint64 count = match.captured(2).toLongLong();
        // "bytes=-3" of 10 bytes gives 7 to 9. A count above the size is held at the start, so
        // "bytes=-20" gives all 10.
        first = qMax<qint64>(0, size - count);
        last = size - 1;
    } else {
        first = match.captured(1).toLongLong();
        // An open end, or one past the content, stops at the last byte: "bytes=8-99" of 10 bytes
        // gives 8 to 9.
        last = match.captured(2).isEmpty() ? size - 1 : qMin(size - 1, match.captured(2).toLongLong());
    }
    // Nothing to send, as for "bytes=10-" or "bytes=-0" of 10 bytes, or a range of empty content.
    // The 416 tells the client the real size.
    if (first >= size || last < first) {
        Reply reply = text(416, {}, {});
        reply.headers.append({"Content-Range", "bytes */" + QByteArray::number(size)});
        return reply;
    }
    // Both ends are included, hence the plus one.
    Reply reply = text(206, content.mid(first, last - first + 1), "application/octet-stream");
    reply.headers.append({"Content-Range",
        "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(size)});
    return reply;
}

// The source is called in the server thread, piece by piece with rising offsets, and must return
// exactly count bytes each time, or pumpStream aborts the connection. The body stays empty, so the
// announced length comes from streamSize; a negative size counts as 0.
Reply Reply::streamed(int status, qint64 size, std::function<QByteArray(qint64 offset, qint64 count)> source,
    const QByteArray &contentType)
{
    Reply reply = text(status, {}, contentType);
    reply.streamSize = qMax<qint64>(0, size);
    reply.stream = std::move(source);
    return reply;
}

Reply &Reply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

// Comes on top of the server-wide delay: setReplyDelay(100) and withDelay(50) send the reply after
// about 150 ms. Stall and CloseBeforeReply act without waiting for it.
Reply &Reply::withDelay(int milliseconds)
{
    delayMs = milliseconds;
    return *this;
}

Reply &Reply::withChunked(bool on)
{
    chunked = on;
    return *this;
}

// Zero or a negative rate sends without pacing.
Reply &Reply::withThroughput(qint64 bytesPerSecond)
{
    this->bytesPerSecond = bytesPerSecond;
    return *this;
}

Reply &Reply::withClose(bool on)
{
    close = on;
    return *this;
}

namespace {

// With a handler, the reply comes from the handler; without one, the stored reply is sent as it
// stands. The method "*" matches every method.
struct Route
{
    QByteArray method;
    QRegularExpression pattern;
    Reply reply;
    Handler handler;
};

// What the test thread and the server thread share, under one lock.
struct Shared
{
    // Not recursive: code that holds it must not call a Server method that locks it again.
    mutable std::mutex mutex;
    QList<Route> routes;
    // Survives a stop and a new start, as Shared belongs to ServerPrivate and not to the thread;
    // clearRequests empties it.
    QList<Request> requests;
    // Connections accepted so far, not those open now. The new count also serves as the
    // connection's serial, so the first is 1.
    int connections = 0;
    int replyDelayMs = 0;
    bool silent = false;
    // Requests read and not yet answered, and the most of them at one time.
    int inFlight = 0;
    int mostInFlight = 0;
};

// Usable only when error is empty.
struct Certificate
{
    QSslCertificate certificate;
    QSslKey key;
    QString error;
};

// Where the certificate is kept from one start of the process to the next; empty: a fresh one
// per process, in a temporary folder.
QString &keptCertificateFolder()
{
    static QString folder;
    return folder;
}

// Guards the folder's name and the making of the certificate alike.
std::mutex &certificateMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A self-signed certificate for 127.0.0.1 made by openssl, valid for that many days.
QString makeCertificate(const QString &keyPath, const QString &certificatePath, int days)
{
    QProcess openssl;
    // Puts what openssl prints on either channel into the error text below.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // The key is left without a passphrase, since loadCertificate passes none. The subjectAltName
    // entry is there because clients check an IP address against it.
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-days"), QString::number(days), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
            QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath});
    // Covers a program that cannot start, a run of over a minute, a crash and a failing exit code.
    // An empty result means success.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return QStringLiteral("openssl failed: ") + openssl.errorString() + QLatin1Char(' ')
            + QString::fromLocal8Bit(openssl.readAll());
    // The key is the server's secret.
    QFile::setPermissions(keyPath, QFile::ReadOwner | QFile::WriteOwner);
    return QString();
}

// The certificate and key of those files; an error text when they do not load.
QString loadCertificate(const QString &keyPath, const QString &certificatePath, Certificate *made)
{
    QFile keyFile(keyPath);
    QFile certificateFile(certificatePath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1 or %2").arg(keyPath, certificatePath);
    made->key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    made->certificate = QSslCertificate(certificateFile.readAll(), QSsl::Pem);
    if (made->key.isNull() || made->certificate.isNull())
        return QStringLiteral("cannot load the certificate in %1 and %2").arg(certificatePath, keyPath);
    return QString();
}

// One self-signed certificate for 127.0.0.1 per process: kept in the folder given (made there when
// absent, and again when it has expired), else made afresh by openssl in a temporary folder.
const Certificate &testCertificate()
{
    static Certificate made;
    static bool done = false;
    std::lock_guard<std::mutex> lock(certificateMutex());
    if (done)
        return made;
    // Set before the attempt, so a failure is remembered too and later calls return the same error
    // without running openssl again. Once this call returns, made no longer changes, so references
    // to it can be read without the lock.
    done = true;

    const QString kept = keptCertificateFolder();
    if (!kept.isEmpty()) {
        const QString keyPath = QDir(kept).filePath(QStringLiteral("key.pem"));
        const QString certificatePath = QDir(kept).filePath(QStringLiteral("certificate.pem"));
        // Loaded apart from made, so a kept pair that fails to load or is about to expire leaves
        // nothing behind in it.
        Certificate found;
        // The day's margin keeps a certificate from expiring during a run: one with 12 hours left
        // is made again. The tests stop at the first failure, so the expiry is read only from a
        // certificate that loaded.
        const bool usable = QFile::exists(keyPath) && QFile::exists(certificatePath)
            && loadCertificate(keyPath, certificatePath, &found).isEmpty()
            && found.certificate.expiryDate() > QDateTime::currentDateTimeUtc().addDays(1);
        if (usable) {
            QFile::setPermissions(keyPath, QFile::ReadOwner | QFile::WriteOwner);
            made = found;
            return made;
        }
        // The folder itself has to exist already, as nothing here creates it.
        made.error = makeCertificate(keyPath, certificatePath, 825);
        if (made.error.isEmpty())
            made.error = loadCertificate(keyPath, certificatePath, &made);
        return made;
    }

    // Removed with its files when this function returns; by then the key and certificate are held
    // in memory, which is where the server takes them from.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        made.error = QStringLiteral("no temporary folder for the certificate");
        return made;
    }
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = dir.filePath(QStringLiteral("certificate.pem"));
    made.error = makeCertificate(keyPath, certificatePath, 1);
    if (made.error.isEmpty())
        made.error = loadCertificate(keyPath, certificatePath, &made);
    return made;
}

// A code outside this list gets a placeholder, as in "418 Status"; the number is what counts in
// HTTP.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Lets send add a header of its own only where the route has not given one.
bool hasHeader(const HeaderList &headers, const char *name)
{
    for (const auto &pair : headers) {
        if (qstricmp(pair.first.constData(), name) == 0)
            return true;
    }
    return false;
}

// One TCP (or TLS) connection: reads requests one after the other and answers them.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, Shared *shared, int serial, bool secure, QObject *parent)
        : QObject(parent)
        , m_socket(socket)
        , m_shared(shared)
        , m_serial(serial)
        , m_secure(secure)
    {
        // The socket now goes with the connection. The callbacks below have this object as their
        // context, so they end with it too.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { readMore(); });
        // Deferred, because the signal can arise inside a socket call made by this object's own
        // methods.
        connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
        // Refills an unpaced stream as the socket drains. A paced one is driven by its timer
        // alone, or each write would set off the next and defeat the pace.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_stream && m_streamPace <= 0)
                pumpStream();
        });
        // Bytes that came before readyRead was connected may raise no further signal. Waiting for
        // the event loop lets accept() finish registering this connection first.
        if (socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, [this] { readMore(); });
    }

    // A request that was stalled, silenced or abandoned by its client leaves the in-flight count
    // here.
    ~Connection() override { answered(); }

    void drop() { m_socket->abort(); }

private:
    void readMore()
    {
        // Bytes are gathered even while a reply is under way, but parsing waits for its end, so
        // pipelined requests are answered one at a time and in order.
        m_buffer += m_socket->readAll();
        while (!m_busy && parseOne()) { }
    }

    // Takes one whole request from the buffer and answers it; false when more bytes are needed.
    bool parseOne()
    {
        // The head is taken from the buffer once; m_haveHead remembers that while further calls
        // wait for the body.
        if (!m_haveHead) {
            const int end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
            // takes off below.
            const QList<QByteArray> lines = m_buffer.left(end).split('\n');
            m_buffer.remove(0, end + 4);
            m_request = Request();
            m_request.secure = m_secure;
            m_request.connection = m_serial;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            // Method, target and version are all required: "GET /x" without a version gets a 400.
            if (first.size() != 3) {
                fail();
                return false;
            }
            m_request.method = first.at(0);
            const QByteArray target = first.at(1);
            // Only the first question mark separates: "/a?b=1?c" gives the path "/a" and the query
            // "b=1?c".
            const int question = target.indexOf('?');
            m_request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
            m_request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
            m_request.version = first.at(2);
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const int colon = line.indexOf(':');
                // A line without a colon, or with no name before it, is skipped and does not fail
                // the request.
                if (colon <= 0)
                    continue;
                m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            m_chunked = m_request.header("Transfer-Encoding").toLower().contains("chunked");
            // Without a Content-Length this is 0, and the request is complete with its head.
            m_length = m_request.header("Content-Length").toLongLong();
            m_haveHead = true;
            // Sent before the body is looked for, because a client that expects it may hold the
            // body back until it arrives.
            if (m_request.header("Expect").toLower() == "100-continue")
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        if (m_chunked) {
            if (!takeChunkedBody())
                return false;
        } else {
            if (m_buffer.size() < m_length)
                return false;
            m_request.body = m_buffer.left(int(m_length));
            // Whatever follows the body stays in the buffer as the start of the next request.
            m_buffer.remove(0, int(m_length));
        }
        // Cleared before dispatch, which may finish the reply at once; the next pass must then
        // begin with a new head.
        m_haveHead = false;
        dispatch(m_request);
        return true;
    }

    // Decodes from the start of the buffer on each call and removes nothing until the last chunk
    // and the trailers are there, so an incomplete body is simply tried again. For the lines "5",
    // "hello", "0" and an empty one, each ended by CRLF, position goes 0, 3, 10, 13 and 15.
    bool takeChunkedBody()
    {
        QByteArray body;
        int position = 0;
        for (;;) {
            const int lineEnd = m_buffer.indexOf("\r\n", position);
            if (lineEnd < 0)
                return false;
            bool ok = false;
            // The size is hexadecimal and anything after a semicolon is an extension to ignore:
            // "1a;x=y" means 26 bytes.
            const qint64 size
                = m_buffer.mid(position, lineEnd - position).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok) {
                fail();
                return false;
            }
            position = lineEnd + 2;
            if (size == 0) {
                // Trailer lines up to an empty line.
                for (;;) {
                    const int end = m_buffer.indexOf("\r\n", position);
                    if (end < 0)
                        return false;
                    const bool empty = end == position;
                    position = end + 2;
                    if (empty)
                        break;
                }
                m_request.body = body;
                m_buffer.remove(0, position);
                return true;
            }
            // The extra 2 is the line break that closes the chunk's data.
            if (m_buffer.size() < position + size + 2)
                return false;
            body += m_buffer.mid(position, int(size));
            position += int(size) + 2;
        }
    }

    // Leaves m_busy set for good: where the next request would begin is no longer known, so
    // nothing more is parsed. The refused request is not logged, as it never reached dispatch.
    void fail()
    {
        m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_socket->disconnectFromHost();
        m_busy = true;
    }

    void dispatch(const Request &request)
    {
        m_busy = true;
        int delayMs;
        bool silent;
        {
            // Logging and counting share one lock, so a test that sees the request in requests()
            // finds it in mostInFlight() as well.
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->requests.append(request);
            delayMs = m_shared->replyDelayMs;
            silent = m_shared->silent;
            m_shared->mostInFlight = std::max(m_shared->mostInFlight, ++m_shared->inFlight);
            m_inFlight = true;
        }
        // A silent server keeps the connection busy for good: nothing more is read or answered.
        if (silent)
            return;
        // The route is looked up after the delay, so a route added in the meantime applies. The
        // timer keeps its own copy of the request.
        if (delayMs > 0)
            QTimer::singleShot(delayMs, this, [this, request] { answer(request); });
        else
            answer(request);
    }

    void answer(const Request &request)
    {
        Reply reply;
        Handler handler;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            // Newest first, so a later route overrides an earlier one that also matches. The query
            // takes no part in the match.
            for (int i = m_shared->routes.size() - 1; i >= 0 && !found; --i) {
                const Route &route = m_shared->routes.at(i);
                if ((route.method == "*" || route.method == request.method)
                    && route.pattern.match(request.path).hasMatch()) {
                    found = true;
                    reply = route.reply;
                    handler = route.handler;
                }
            }
        }
        // Runs in the server thread on a copy of the handler and without the lock, so the handler
        // can itself call methods such as route() or requestCount().
        if (handler) {
            reply = handler(request);
            // What the handler did comes before whatever the test reads of the server next.
            std::lock_guard<std::mutex> lock(m_shared->mutex);
        } else if (!found)
            reply = Reply::text(404, "no route for " + request.method + ' ' + request.path.toLatin1());

        const QByteArray connection = request.header("Connection").toLower();
        // HTTP/1.1 keeps the connection unless told to close it; HTTP/1.0 closes it unless asked
        // to keep it alive.
        const bool closing = reply.close || connection.contains("close")
            || (request.version == "HTTP/1.0" && !connection.contains("keep-alive"));
        // With m_busy still set, requests that follow on this connection get no answer either.
        if (reply.fault == Fault::Stall)
            return;
        if (reply.fault == Fault::CloseBeforeReply) {
            answered();
            m_socket->disconnectFromHost();
            return;
        }
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, this, [this, reply, closing, request] { send(request, reply, closing); });
        else
            send(request, reply, closing);
    }

    // The request in hand is no longer in flight: answered, refused or its connection gone.
    void answered()
    {
        // The early close, send and the destructor can each come here for the same request; the
        // flag makes it count down once. The flag belongs to the server thread, while the count is
        // shared and needs the lock.
        if (!m_inFlight)
            return;
        m_inFlight = false;
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        --m_shared->inFlight;
    }

    void send(const Request &request, const Reply &reply, bool closing)
    {
        // A request stops being in flight when its reply starts, so the time a paced or streamed
        // body takes is not included.
        answered();
        // By the HTTP rules these replies end with their head, so they get neither a computed
        // length nor a body.
        const bool noBody = reply.status < 200 || reply.status == 204 || reply.status == 304;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        for (const auto &pair : reply.headers)
            head += pair.first + ": " + pair.second + "\r\n";
        // A Content-Length given by the route is kept as it is. A reply to HEAD announces the
        // length of the body it leaves out.
        if (reply.chunked && !noBody)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!noBody && !hasHeader(reply.headers, "Content-Length"))
            head += "Content-Length: " + QByteArray::number(reply.stream ? reply.streamSize : reply.body.size())
                + "\r\n";
        if (closing && !hasHeader(reply.headers, "Connection"))
            head += "Connection: close\r\n";
        head += "\r\n";
        m_socket->write(head);

        const bool sendBody = !noBody && request.method != "HEAD";
        if (reply.stream) {
            const bool cut = reply.fault == Fault::CloseMidReply;
            // The head has announced the full size, so stopping at half lets the client see the
            // body break off.
            const qint64 length = !sendBody ? 0 : cut ? reply.streamSize / 2 : reply.streamSize;
            startStream(reply.stream, length, reply.bytesPerSecond, [this, cut, closing] {
                if (cut)
                    m_socket->disconnectFromHost();
                else
                    finishReply(closing);
            });
            return;
        }
        if (reply.fault == Fault::CloseMidReply) {
            const QByteArray half = sendBody ? reply.body.left(reply.body.size() / 2) : QByteArray();
            writeBody(half, reply.bytesPerSecond, [this] { m_socket->disconnectFromHost(); });
            return;
        }
        if (sendBody && reply.chunked) {
            // A body of 20000 bytes goes out as chunks of 16384 and 3616, with the sizes written
            // as "4000" and "e20". An empty body has only the closing zero chunk.
            const int piece = 16 * 1024;
            for (int at = 0; at < reply.body.size(); at += piece) {
                const QByteArray chunk = reply.body.mid(at, piece);
                m_socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
            }
            m_socket->write("0\r\n\r\n");
        } else if (sendBody) {
            // A paced body goes on after send has returned, so finishing the reply is left to the
            // callback.
            writeBody(reply.body, reply.bytesPerSecond, [this, closing] { finishReply(closing); });
            return;
        }
        finishReply(closing);
    }

    // Writes the body at once, or at most bytesPerSecond (in a piece every 10 ms), then goes on.
    void writeBody(const QByteArray &body, qint64 bytesPerSecond, const std::function<void()> &then)
    {
        if (bytesPerSecond <= 0 || body.isEmpty()) {
            m_socket->write(body);
            then();
            return;
        }
        // A hundredth of the rate goes out every 10 ms: 1000000 bytes per second makes pieces of
        // 10000. A rate under 100 would give 0, and the lower bound of 1 keeps the transfer
        // moving.
        const int piece = int(qBound<qint64>(1, bytesPerSecond / 100, 1 << 20));
        writePaced(body, 0, piece, then);
    }

    void writePaced(const QByteArray &body, int at, int piece, const std::function<void()> &then)
    {
        m_socket->write(body.mid(at, piece));
        if (at + piece >= body.size()) {
            then();
            return;
        }
        // Body and callback are captured by value, since the caller's may be gone when the timer
        // fires. If the connection goes first, the timer does nothing.
        QTimer::singleShot(10, this, [this, body, at, piece, then] { writePaced(body, at + piece, piece, then); });
    }

    // Sends a streamed body: as the socket drains, or at most bytesPerSecond (a piece every
    // 10 ms), then goes on.
    void startStream(const std::function<QByteArray(qint64, qint64)> &source, qint64 length, qint64 bytesPerSecond,
        const std::function<void()> &then)
    {
        m_stream = source;
        m_streamAt = 0;
        m_streamEnd = length;
        m_streamPace = bytesPerSecond;
        m_streamThen = then;
        pumpStream();
    }

    void pumpStream()
    {
        // Enough queued to keep the socket busy, little enough that a large body is never whole
        // in memory.
        constexpr qint64 piece = 256 * 1024;
        constexpr qint64 queued = 1 << 20;
        const qint64 pacedPiece = m_streamPace > 0 ? qBound<qint64>(1, m_streamPace / 100, 1 << 20) : piece;
        // An unpaced stream fills the socket's queue up to the limit and leaves; bytesWritten
        // brings it back here. A paced stream writes one piece per turn whatever the queue holds.
        while (m_stream && m_streamAt < m_streamEnd && (m_streamPace > 0 || m_socket->bytesToWrite() < queued)) {
            const qint64 count = qMin(pacedPiece, m_streamEnd - m_streamAt);
            const QByteArray bytes = m_stream(m_streamAt, count);
            // The length is already announced, so a piece of another size cannot make a correct
            // reply. Aborting ends it at once, where the client might otherwise wait for the rest.
            if (bytes.size() != count) {
                m_stream = nullptr;
                m_streamThen = nullptr;
                m_socket->abort();
                return;
            }
            m_socket->write(bytes);
            m_streamAt += count;
            if (m_streamPace > 0 && m_streamAt < m_streamEnd) {
                QTimer::singleShot(10, this, [this] { pumpStream(); });
                return;
            }
        }
        // A stream of length 0, as for HEAD, comes straight here without the source being called.
        if (m_stream && m_streamAt >= m_streamEnd) {
            m_stream = nullptr;
            // Moved out and cleared before the call, so a bytesWritten signal raised within it
            // finds no stream to pump.
            const std::function<void()> then = std::move(m_streamThen);
            m_streamThen = nullptr;
            then();
        }
    }

    void finishReply(bool closing)
    {
        // disconnectFromHost lets queued bytes go out first. m_busy stays set, so requests still
        // in the buffer are dropped with the connection.
        if (closing) {
            m_socket->disconnectFromHost();
            return;
        }
        m_busy = false;
        // Requests that came in during the reply may raise no new readyRead. Going through the
        // event loop keeps a row of them from nesting calls from here.
        if (!m_buffer.isEmpty())
            QTimer::singleShot(0, this, [this] { readMore(); });
    }

    QTcpSocket *m_socket;
    Shared *m_shared;
    int m_serial;
    bool m_secure;
    QByteArray m_buffer;
    Request m_request;
    bool m_haveHead = false;
    bool m_chunked = false;
    qint64 m_length = 0;
    // Set from dispatch until finishReply; while it holds, readMore gathers bytes but parses
    // nothing.
    bool m_busy = false;
    bool m_inFlight = false;
    std::function<QByteArray(qint64, qint64)> m_stream; // the body being streamed, if any
    qint64 m_streamAt = 0;
    qint64 m_streamEnd = 0;
    qint64 m_streamPace = 0;
    std::function<void()> m_streamThen;
};

// Hands out plain sockets when the certificate is null, and otherwise sockets that act as the
// server side of TLS.
class Listener : public QTcpServer
{
public:
    explicit Listener(const Certificate *certificate)
        : m_certificate(certificate)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_certificate) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Clients are not asked for a certificate of their own.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->setLocalCertificate(m_certificate->certificate);
        socket->setPrivateKey(m_certificate->key);
        // Queued before the handshake has run; the Connection later reads the decrypted bytes as
        // from any QTcpSocket.
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    const Certificate *m_certificate;
};

// Lives in the server thread: the listening socket and the open connections.
class Core : public QObject
{
public:
    Core(Shared *shared, const Certificate *certificate)
        : m_shared(shared)
        , m_listener(certificate)
        , m_secure(certificate != nullptr)
    {
        connect(&m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
    }
    ~Core() override
    {
        // Iterates over a copy, because each deletion runs the destroyed handler from accept(),
        // which works on m_connections. Deleting here does this while that list still exists.
        const auto open = m_connections;
        for (const auto &connection : open)
            delete connection.data();
    }

    bool listen(quint16 port)
    {
        // Makes a repeated setRefusing(false) harmless.
        if (m_listener.isListening())
            return true;
        if (!m_listener.listen(QHostAddress(QHostAddress::LocalHost), port)) {
            m_error = m_listener.errorString();
            return false;
        }
        return true;
    }
    // Ends the open connections as well as the listening, so that kept-alive clients notice too.
    // The Core stays, and listen() can take up the port again.
    void close()
    {
        m_listener.close();
        const auto open = m_connections;
        for (const auto &connection : open) {
            if (connection)
                connection->drop();
        }
    }
    quint16 port() const { return m_listener.serverPort(); }
    QString error() const { return m_error; }

private:
    void accept()
    {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
            int serial;
            {
                std::lock_guard<std::mutex> lock(m_shared->mutex);
                serial = ++m_shared->connections;
            }
            auto *connection = new Connection(socket, m_shared, serial, m_secure, this);
            m_connections.append(connection);
            connect(connection, &QObject::destroyed, this, [this, connection] { m_connections.removeAll(connection); });
        }
    }

    Shared *m_shared;
    Listener m_listener;
    bool m_secure;
    QString m_error;
    QList<QPointer<Connection>> m_connections;
};

QRegularExpression patternFor(const QString &pathPattern)
{
    QString expression = QRegularExpression::escape(pathPattern);
    expression.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    return QRegularExpression(QLatin1Char('^') + expression + QLatin1Char('$'));
}

} // namespace

class ServerPrivate
{
public:
    using Thread = StandInThread<Core>;

    // The server thread works on this through a plain pointer, so it must outlive the thread.
    // Being declared before it, it is destroyed after it.
    Shared shared;
    std::unique_ptr<Thread> thread;
    QList<QSslCertificate> certificates;
    QString error;
    quint16 port = 0;
    quint16 wantedPort = 0;
    bool tls = false;

    // Stops a running server first, so a second start replaces it; routes, settings and the
    // request log remain. The certificate pointer handed to the thread refers to a static object
    // and stays valid.
    bool start(bool withTls)
    {
        stop();
        const Certificate *certificate = nullptr;
        if (withTls) {
            if (!QSslSocket::supportsSsl()) {
                error = QStringLiteral("Qt has no TLS support here");
                return false;
            }
            certificate = &testCertificate();
            if (!certificate->error.isEmpty()) {
                error = certificate->error;
                return false;
            }
        }
        Shared *state = &shared;
        if (!Thread::start(
                thread, [state, certificate] { return std::make_unique<Core>(state, certificate); }, port, error,
                wantedPort))
            return false;
        tls = withTls;
        certificates = withTls ? QList<QSslCertificate> {certificate->certificate} : QList<QSslCertificate> {};
        return true;
    }

    void stop() { Thread::stop(thread); }
};

Server::Server()
    : d(std::make_unique<ServerPrivate>())
{
}

Server::~Server()
{
    d->stop();
}

bool Server::start()
{
    return d->start(false);
}

bool Server::startTls()
{
    return d->start(true);
}

// Takes effect at the next start.
void Server::setPort(quint16 port)
{
    d->wantedPort = port;
}

void Server::stop()
{
    d->stop();
}

QString Server::errorString() const
{
    return d->error;
}

quint16 Server::port() const
{
    return d->port;
}

bool Server::isTls() const
{
    return d->tls;
}

// The path goes in last, so that a "%20" in it is not taken for a placeholder by a later arg().
QString Server::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(d->tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(d->port)
        .arg(path);
}

QList<QSslCertificate> Server::certificates() const
{
    return d->certificates;
}

void Server::route(const QByteArray &method, const QString &pathPattern, const Reply &reply)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    // The empty handler is what makes answer() use the stored reply.
    d->shared.routes.append({method, patternFor(pathPattern), reply, {}});
}

void Server::route(const QByteArray &method, const QString &pathPattern, Handler handler)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.routes.append({method, patternFor(pathPattern), Reply(), std::move(handler)});
}

// Until new routes are given, requests get a 404.
void Server::clearRoutes()
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.routes.clear();
}

bool Server::setRefusing(bool refusing)
{
    // There is nothing to refuse or reopen before a start or after a stop.
    if (!d->thread)
        return false;
    bool ok = true;
    const quint16 port = d->port;
    // Uses the port of the running server, so clients find it at the same address afterwards. This
    // relies on inThread returning only after the lambda has run, as the lambda writes to the
    // local ok.
    d->thread->inThread([refusing, port, &ok](Core *core) {
        if (refusing)
            core->close();
        else
            ok = core->listen(port);
    });
    return ok;
}

void Server::setReplyDelay(int milliseconds)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.replyDelayMs = qMax(0, milliseconds);
}

int Server::replyDelay() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    return d->shared.replyDelayMs;
}

// Looked at as each request arrives: switching it off serves later connections, but one that was
// silenced already stays so.
void Server::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.silent = silent;
}

QList<Request> Server::requests() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    // A copy made under the lock, which the test can go through while the server logs more.
    return d->shared.requests;
}

int Server::requestCount() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    return d->shared.requests.size();
}

Request Server::lastRequest() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    // An empty Request stands for none received.
    return d->shared.requests.isEmpty() ? Request() : d->shared.requests.last();
}

void Server::clearRequests()
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    d->shared.requests.clear();
    // Starts from the requests still open and not from 0: with 2 unanswered, the new maximum
    // begins at 2.
    d->shared.mostInFlight = d->shared.inFlight;
}

int Server::mostInFlight() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    return d->shared.mostInFlight;
}

int Server::connectionCount() const
{
    std::lock_guard<std::mutex> lock(d->shared.mutex);
    return d->shared.connections;
}

// Has to come before the first use of the certificate, as testCertificate settles it once per
// process; a folder given later changes nothing. Makes or loads the certificate at once, so a
// failure shows here.
bool keepCertificateIn(const QString &folder, QString *error)
{
    {
        // Held for the assignment alone: testCertificate takes the same mutex, and calling it with
        // the lock held would block forever.
        std::lock_guard<std::mutex> lock(certificateMutex());
        keptCertificateFolder() = folder;
    }
    const Certificate &certificate = testCertificate();
    if (error)
        *error = certificate.error;
    return certificate.error.isEmpty();
}

// Adds the certificates to the process-wide default, which TLS configurations made afterwards
// start from; existing connections keep theirs.
TrustedCertificates::TrustedCertificates(const QList<QSslCertificate> &certificates)
    : m_previous(QSslConfiguration::defaultConfiguration())
{
    QSslConfiguration configuration = m_previous;
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

TrustedCertificates::~TrustedCertificates()
{
    // Puts back the whole saved configuration, other changes made in between included, so nested
    // objects must end in reverse order.
    QSslConfiguration::setDefaultConfiguration(m_previous);
}

} // namespace TestHttp
