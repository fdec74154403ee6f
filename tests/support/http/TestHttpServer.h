#pragma once

// A scriptable HTTP/1.1 stand-in server for tests, listening on 127.0.0.1 only.
//
// It runs in a thread of its own, because the clients under test block their calling
// thread until the reply has come (a server on the test thread would never answer).
//
//     TestHttp::Server server;
//     QVERIFY(server.start());                          // or startTls()
//     server.route("GET", "/clips/*", TestHttp::Reply::json(R"({"id":1})"));
//     server.route("GET", "/file", [](const TestHttp::Request &request) {
//         return TestHttp::Reply::range(request, content);  // handlers run in the server thread
//     });
//     SyncHttp client(server.host(), server.port(), nullptr);
//     ...
//     QCOMPARE(server.lastRequest().header("Accept"), QByteArray("application/json"));
//
// Routes added later win over earlier ones; a request no route matches gets 404.
// Faults: Reply::stall() never answers, Reply::closeMidReply() sends half a body and
// closes, Reply::closeBeforeReply() closes without answering, Reply::withThroughput caps the
// body's pace, setRefusing(true) makes the port refuse connections, and any status (401,
// 403, 404, 408, 500, 503 ...) is a Reply. For the whole server: setReplyDelay(ms) handles every
// request that much later (a slow service: the routes' answers are the same, their effects come
// with them), setSilent(true) takes connections and requests and never answers any.
// Keep-alive is the default; chunked request bodies are read and Reply::chunked sends a
// chunked reply. HTTPS uses a certificate made by openssl at test time; TrustedCertificates
// makes a client trust it through Qt's default TLS configuration.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace TestHttp {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the server received it.
struct Request
{
    QByteArray method;
    QString path; // the target's path as sent (still percent-encoded)
    QString query; // the text after "?", empty when none
    HeaderList headers;
    QByteArray body; // de-chunked
    QByteArray version; // "HTTP/1.1"
    bool secure = false;
    int connection = 0; // serial number of the TCP connection that carried it (from 1)

    // The first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    QUrlQuery queryItems() const { return QUrlQuery(query); }
};

enum class Fault {
    None,
    Stall, // read the request, never answer
    CloseBeforeReply, // close the connection instead of answering
    CloseMidReply, // send the head and half the body, then close
};

struct Reply
{
    int status = 200;
    HeaderList headers; // Content-Length and Connection are added unless given
    QByteArray body;
    int delayMs = 0; // answer this much later (the server thread stays free meanwhile)
    bool chunked = false; // send the body with chunked transfer encoding
    bool close = false; // close the connection after this reply
    qint64 bytesPerSecond = 0; // send the body no faster than this (0: at once; not with chunked)
    Fault fault = Fault::None;
    // A body made piece by piece as it is sent, in place of body (not with chunked): its length,
    // and its bytes from an offset, which must give exactly the count asked (anything else cuts
    // the connection, as a server whose file fails mid-body does).
    qint64 streamSize = -1;
    std::function<QByteArray(qint64 offset, qint64 count)> stream;

    static Reply text(int status, const QByteArray &body = {}, const QByteArray &contentType = "text/plain");
    static Reply json(const QByteArray &body, int status = 200);
    static Reply stall();
    static Reply closeBeforeReply();
    static Reply closeMidReply(const QByteArray &body);
    // 200 with the whole content without a Range header; 206 with Content-Range for
    // "bytes=a-b" / "bytes=a-"; 416 when the range lies outside the content.
    static Reply range(const Request &request, const QByteArray &content);
    static Reply streamed(int status, qint64 size, std::function<QByteArray(qint64 offset, qint64 count)> source,
        const QByteArray &contentType = "application/octet-stream");

    Reply &withHeader(const QByteArray &name, const QByteArray &value);
    Reply &withDelay(int milliseconds);
    Reply &withChunked(bool on = true);
    Reply &withClose(bool on = true);
    Reply &withThroughput(qint64 bytesPerSecond);
};

using Handler = std::function<Reply(const Request &)>;

class ServerPrivate;

class Server
{
public:
    Server();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Listens on a free port of 127.0.0.1; false (with errorString()) when it cannot.
    bool start();
    bool startTls();
    // The port the next start listens on; 0 (the default) takes a free one.
    void setPort(quint16 port);
    void stop();
    QString errorString() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const;
    bool isTls() const;
    // "http(s)://127.0.0.1:port" followed by the path.
    QString url(const QString &path = QStringLiteral("/")) const;
    // The server's certificate chain (empty for plain HTTP).
    QList<QSslCertificate> certificates() const;

    // Method "*" matches every method; in the path pattern "*" matches any text.
    void route(const QByteArray &method, const QString &pathPattern, const Reply &reply);
    void route(const QByteArray &method, const QString &pathPattern, Handler handler);
    void clearRoutes();

    // Stops listening (connections are refused) or listens again on the same port.
    bool setRefusing(bool refusing);
    // Every later request is handled (its route run, its reply sent) this much later; timers in
    // the server thread, so other connections are served meanwhile. 0 for at once.
    void setReplyDelay(int milliseconds);
    int replyDelay() const;
    // Later requests are read and logged, and never answered.
    void setSilent(bool silent);

    QList<Request> requests() const;
    int requestCount() const;
    Request lastRequest() const; // an empty request when none came
    void clearRequests();
    int connectionCount() const; // TCP connections accepted so far
    // The most requests read and not yet answered at one time (a client's requests side by
    // side), since the start or clearRequests(); a request stays in flight until it is answered,
    // refused or its connection ends.
    int mostInFlight() const;

private:
    std::unique_ptr<ServerPrivate> d;
};

// The servers of this process present the certificate kept in that folder ("certificate.pem",
// with its key in "key.pem", mode 0600): made there by openssl when absent (or expired), read
// there otherwise, so that a stand-in started again is the same server to the clients that
// trust it. Before the first TLS server starts; false, with the reason, when it can be neither
// read nor made.
bool keepCertificateIn(const QString &folder, QString *error);

// Adds certificates to the CA list of Qt's default TLS configuration for its lifetime,
// so that clients verify the stand-in's certificate as they would a real server's.
class TrustedCertificates
{
public:
    explicit TrustedCertificates(const QList<QSslCertificate> &certificates);
    ~TrustedCertificates();
    TrustedCertificates(const TrustedCertificates &) = delete;
    TrustedCertificates &operator=(const TrustedCertificates &) = delete;

private:
    QSslConfiguration m_previous;
};

} // namespace TestHttp
