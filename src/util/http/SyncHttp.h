#pragma once

#include "util/http/ConnectionMode.h"
#include "util/thread/GuiThreadCheck.h"

#include <QByteArray>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QHostAddress;
class QIODevice;

// The blocking HTTP(S) client of one host and port. Each verb builds the URL from a path,
// sets the verb's standard headers and the extra headers, runs the request on the
// client's own network thread (started at the first request) and returns once the reply
// is in or the request was given up after its time-out. The reply body comes back in
// "out"; status, error text, time-out flag and reply headers of the last request stay
// readable. One thread uses a client at a time. Each verb is a blocking call of the GUI-thread
// check (util/thread/GuiThreadCheck.h), named by the line that calls it.
class SyncHttp : public QObject
{
    Q_OBJECT

public:
    SyncHttp(const QString &host, unsigned short port, QObject *parent = nullptr);
    SyncHttp(const QHostAddress &host, unsigned short port, QObject *parent = nullptr);
    // Certificate errors are only ignored when ignoreSslErrors is true.
    SyncHttp(const QString &host, Http::ConnectionMode mode, unsigned short port, bool ignoreSslErrors = false,
        QObject *parent = nullptr);
    SyncHttp(const QHostAddress &host, Http::ConnectionMode mode, unsigned short port, bool ignoreSslErrors = false,
        QObject *parent = nullptr);
    ~SyncHttp() override;

    // Extra headers go with every request, in name order; they replace standard headers.
    void addHeader(const QString &name, const QString &value);
    void removeHeader(const QString &name);
    void resetHeaders();
    // True: the verbs set none of their standard headers.
    void setCustomHeaders(bool custom);
    QMap<QByteArray, QByteArray> headers() const;
    QMap<QByteArray, QByteArray> returnedHeaders() const;
    // Preemptive Basic authentication; an empty pair clears the credentials but leaves
    // the "Authorization" header (resetHeaders removes it).
    void setUser(const QString &user, const QString &password);
    bool hasCredentials() const;

    // Milliseconds for each wait; negative waits without limit. 60000 by default.
    void setTimeout(int milliseconds);
    int timeout() const;
    // The largest reply body a request takes in (0, the default: no limit). A reply beyond it is
    // aborted as it arrives; the verb fails with "reply too large: more than %1 bytes" and an
    // empty body.
    void setMaxReplyBytes(qint64 bytes);
    qint64 maxReplyBytes() const;
    QString host() const;
    unsigned short port() const;
    Http::ConnectionMode connectionMode() const;
    bool ignoresSslErrors() const;

    QString errorString() const;
    int statusCode() const;
    // The last request was given up after its time-out, or the network layer timed out.
    bool timedOut() const;
    // The transport outcome of the last request (NoError before the first); tells, for
    // instance, a refused connection or an unknown host (nothing reached the server) from a
    // connection the server closed. OperationCanceledError when it was given up.
    QNetworkReply::NetworkError networkError() const;
    // Stops the network thread; the next request starts a new one.
    void reset();

    bool syncGet(const QString &path, QByteArray &out, const QString &acceptType = QString(),
        const QString &contentType = QString(), Thread::CallSite site = {});
    bool syncGetWithData(const QString &path, const QByteArray &body, QByteArray &out,
        const QString &acceptType = QString(), Thread::CallSite site = {});
    bool syncGetPartialContent(
        const QString &path, QByteArray &out, quint64 offset, quint64 length, Thread::CallSite site = {});
    // The "Content-Length" of a HEAD reply; -1 on any failure.
    qint64 syncHead(const QString &path, Thread::CallSite site = {});
    bool syncPost(const QString &path, const QByteArray &body, QByteArray &out, const QString &contentType = QString(),
        const QString &acceptType = QString(), Thread::CallSite site = {});
    bool syncPostMultipart(const QString &path, QIODevice *device, QByteArray &out, const QString &contentDisposition,
        const QString &acceptType = QString(), const QByteArray &params = QByteArray(), Thread::CallSite site = {});
    bool syncPut(const QString &path, const QByteArray &body, QByteArray &out, const QString &contentType = QString(),
        Thread::CallSite site = {});
    bool syncPatch(const QString &path, const QByteArray &body, QByteArray &out, const QString &contentType = QString(),
        Thread::CallSite site = {});
    bool syncDeleteWithData(const QString &path, const QByteArray &body, QByteArray &out,
        const QString &contentType = QString(), Thread::CallSite site = {});
    bool syncDelete(
        const QString &path, QByteArray &out, const QString &acceptType = QString(), Thread::CallSite site = {});

private:
    class SyncHttpImpl;
    SyncHttpImpl *d;
};
