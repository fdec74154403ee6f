#pragma once

// An ingest server's capture endpoints on 127.0.0.1 over plain HTTP, for the ingest client's and
// the capture view's tests, fuzz seeds and benchmarks. Several may run at once, each with a
// server id of its own.
//
// What it answers:
// - GET "/version": the server's version text.
// - GET "/getCaptures": the list of setCaptures (maps as the server writes them, or any JSON
//   value through setCapturesReply, so a test can put invalid entries among them).
// - POST "/getThumbnail" {"job-uuid": <job without braces>}: the picture of that job: one of
//   setThumbnail, else a small PNG in the job's own colour (thumbnailColour), or 404 for a job
//   not listed. setThumbnailBytes answers bytes that are no picture.
// - POST "/getPreviewPorts" {"job-uuid": <job in braces>}: the map of setPreview, or 404.
// - GET "/getAllOutputFormats": the formats of setOutputFormats, as a data-stream QVariant when
//   asked for "application/x-qvariant", as JSON otherwise.
//
// Faults: setDelay (every reply that much later), setThumbnailDelay, setRefusing, and any route
// on server(), which wins over the stand-in's own.

#include "TestHttpServer.h"

#include "ingest/client/JSONClient.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

class TestIngestServer
{
public:
    explicit TestIngestServer(const QUuid &serverId = QUuid::createUuid());
    ~TestIngestServer();
    TestIngestServer(const TestIngestServer &) = delete;
    TestIngestServer &operator=(const TestIngestServer &) = delete;

    bool start();
    // Drops the routes added on server() and the request log; the tables stay.
    void resetRoutes();
    quint16 port() const { return m_server.port(); }
    QUuid serverId() const { return m_serverId; }
    TestHttp::Server &server() { return m_server; }

    // A capture of this server as "/getCaptures" lists it.
    QVariantMap capture(const QUuid &job, int captureId, int channel, const QString &clipName,
        const QStringList &sources = QStringList()) const;
    void setCaptures(const QVariantList &captures);
    void setCapturesReply(const QByteArray &body);
    void setThumbnail(const QUuid &job, const QImage &picture);
    void setThumbnailBytes(const QUuid &job, const QByteArray &bytes);
    void setPreview(const QUuid &job, const QVariantMap &preview);
    void setOutputFormats(const QVariantList &formats);

    void setDelay(int milliseconds);
    void setThumbnailDelay(int milliseconds);
    bool setRefusing(bool refusing);

    // The thumbnail requests that came for a job.
    int thumbnailRequests(const QUuid &job) const;
    int captureListRequests() const;

    // The colour of the PNG answered for a job without a picture of its own.
    static QColor thumbnailColour(const QUuid &job);

    // A registry client of this server: plain HTTP to its port, one attempt, a short time-out.
    QSharedPointer<Ingest::JSONClient> client(Ingest::ServerType type = Ingest::IngestServer) const;
    // The same for a server id of the caller's choosing (null: a client without a known id).
    static QSharedPointer<Ingest::JSONClient> client(
        quint16 port, const QUuid &serverId, Ingest::ServerType type = Ingest::IngestServer);

private:
    TestHttp::Reply handle(const TestHttp::Request &request);
    TestHttp::Reply thumbnail(const TestHttp::Request &request);

    TestHttp::Server m_server;
    QUuid m_serverId;
    mutable QMutex m_mutex;
    QByteArray m_capturesReply = "[]";
    QSet<QUuid> m_listedJobs;
    QHash<QUuid, QByteArray> m_thumbnails;
    QHash<QUuid, QVariantMap> m_previews;
    QVariantList m_outputFormats;
    QHash<QUuid, int> m_thumbnailRequests;
    int m_captureListRequests = 0;
    int m_delayMs = 0;
    int m_thumbnailDelayMs = 0;
};
