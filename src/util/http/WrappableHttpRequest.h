#pragma once

#include "util/http/Completion.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

class QIODevice;
class QUrl;

// One request carried out on a network thread (HttpWrapper) by its worker (WrappableHttp).
// The caller owns it, normally on its stack for one call. The worker writes the outcome
// into it under its lock before signalling completion, and lets go of it before
// HttpWrapper::call returns, even when the caller gave up after its time-outs.
class WrappableHttpRequest
{
public:
    // A GET or DELETE with a non-empty body is sent as a custom request carrying the body.
    WrappableHttpRequest(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
        const QByteArray &body = QByteArray());
    // A custom verb, with an optional body.
    WrappableHttpRequest(const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body = QByteArray());
    // A multipart form-data POST: the device part (not owned) and a "params" part. The part
    // holds the device's bytes from its current position on; a sequential device has no size
    // to announce, so what it holds now is read at once.
    WrappableHttpRequest(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QIODevice *device,
        const QString &contentDisposition, const QByteArray &params);
    ~WrappableHttpRequest();
    WrappableHttpRequest(const WrappableHttpRequest &) = delete;
    WrappableHttpRequest &operator=(const WrappableHttpRequest &) = delete;

    QNetworkAccessManager::Operation operation() const { return m_operation; }
    QByteArray verb() const { return m_verb; }
    QUrl url() const;
    const QNetworkRequest &networkRequest() const { return m_request; }
    // Milliseconds for each wait of the caller; negative waits without limit.
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    int timeout() const { return m_timeout; }
    // The largest reply body taken in (0: no limit). A reply that announces or brings more is
    // aborted as it arrives and fails with "reply too large: more than %1 bytes".
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }
    qint64 maxReplyBytes() const { return m_maxReplyBytes; }

    // One wait for the end of the request; true when it came within the time-out.
    bool waitForResult();
    // Marks the end of the request (the worker calls it once).
    void done();

    bool aborted() const { return m_aborted; }
    bool timedOut() const { return m_timedOut; }
    QString errorString() const { return m_errorString; }
    // How the request ended at the transport level; OperationCanceledError when it was given up.
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    int statusCode() const { return m_statusCode; }
    QByteArray returnedContent() const { return m_content; }
    QByteArray takeContent();
    // Not aborted and no error recorded.
    bool succeeded() const;
    // Whether a reply's outcome was taken in (not for aborted requests).
    bool hasReply() const { return m_hasReply; }
    QMap<QByteArray, QByteArray> returnedHeaders() const;
    QByteArray returnedHeader(const QByteArray &name) const;

private:
    friend class WrappableHttp;

    // The outcome, written by the worker under its lock.
    bool m_hasReply = false;
    QList<QPair<QByteArray, QByteArray>> m_replyHeaders;
    QByteArray m_content;
    Http::Completion m_completion;
    bool m_aborted = false;
    bool m_timedOut = false;

    // What to send; read by the worker under its lock.
    QNetworkRequest m_request;
    QNetworkAccessManager::Operation m_operation;
    QByteArray m_verb;
    bool m_multipart = false;
    QByteArray m_body; // for multipart: the device part read from a sequential device
    QIODevice *m_device = nullptr;
    bool m_bodyPart = false;
    QString m_contentDisposition;

    QString m_errorString;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
    int m_statusCode = -1;
    int m_timeout = -1;
    qint64 m_maxReplyBytes = 0;
    QByteArray m_params;
};

Q_DECLARE_METATYPE(WrappableHttpRequest *)
