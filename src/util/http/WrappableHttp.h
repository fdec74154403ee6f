#pragma once

#include "util/http/ConnectionMode.h"

#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
class WrappableHttpRequest;

// The worker of a network thread (HttpWrapper): owns the network access manager, sends
// the requests handed to it, takes in their replies and answers TLS and authentication
// questions. Everything touching the manager or a reply runs in the network thread; the
// calling threads only register, abort and withdraw requests through the pending table.
class WrappableHttp : public QObject
{
    Q_OBJECT

public:
    WrappableHttp(const QString &host, unsigned short port, Http::ConnectionMode mode, bool ignoreSslErrors);
    ~WrappableHttp() override;

    // The pair that answers authentication challenges.
    void setUser(const QString &user, const QString &password);
    // Runs in the network thread before the first request.
    void init();

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    Http::ConnectionMode mode() const { return m_mode; }
    bool ignoresSslErrors() const { return m_ignoreSslErrors; }

    // Calling thread, used by HttpWrapper::call: a request is entered into the pending
    // table before it is handed over, and withdrawn when its caller gives up. withdraw
    // returns true when the request has reached its end after all; after it returns the
    // worker no longer touches the request nor the device it reads from.
    void enqueue(WrappableHttpRequest *request);
    bool withdraw(WrappableHttpRequest *request);
    // Any thread: ends the request at once as aborted and wakes its caller; the worker lets go
    // of it (a reply out is aborted in the network thread). Nothing when it has ended.
    void cancel(WrappableHttpRequest *request);
    // Requests not yet ended (orphaned replies still being aborted included).
    int pendingCount() const;

public slots:
    void addRequest(WrappableHttpRequest *request);
    // Called from the waiting caller's thread; the reply is aborted in the network thread.
    void abortRequest(WrappableHttpRequest *request);
    void onRequestFinished(QNetworkReply *reply);
    void onRequestEncrypted(QNetworkReply *reply);
    void onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

private:
    struct Pending;
    struct Outgoing;

    Pending *findByRequest(WrappableHttpRequest *request);
    // Records that the caller gave up waiting; under the lock.
    static void markTimedOut(WrappableHttpRequest *request);
    void abortInNetworkThread(quint64 id);
    // Under the lock: the request leaves its entry, which goes at once unless the network thread
    // holds its reply; then the id of the reply to abort there, else 0.
    quint64 letGo(Pending *entry);
    // The reply of that id is aborted in the network thread.
    void abortLater(quint64 id);
    // Network thread: aborts a reply whose body has grown (or is announced) beyond its limit.
    void watchReplySize(quint64 id, QNetworkReply *reply, qint64 maxBytes);
    QNetworkReply *send(const Outgoing &outgoing);

    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<Pending>> m_pending;
    quint64 m_nextId = 1;
    QString m_host;
    quint16 m_port;
    QString m_user;
    QString m_password;
    QNetworkAccessManager *m_manager = nullptr;
    Http::ConnectionMode m_mode;
    bool m_ignoreSslErrors;
};
