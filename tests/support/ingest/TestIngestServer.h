#pragma once

// An ingest server on 127.0.0.1 over plain HTTP (and HTTPS once startTls has run), for the ingest client's and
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
// Under "/ingest", as the server's REST API answers (on server() and, once startTls has run, on
// tlsServer() too, with the same tables):
// - jobs: POST "/jobs" stores the job under a new id ("job_id") and answers the id as a JSON
//   string; GET "/jobs" (all, or "?job_type=" by internal type text, or "?channel_id=" the jobs
//   with that channel), "/jobs/all?username=", "/jobs/<id>", "/jobs/<id>/timecode" (the job's
//   "current_timecode" as a JSON string); PUT "/jobs/<id>" (replaces it), ".../start"
//   (the job's "state" becomes "configured"; setNextJobId fixes the next POST's id), ".../stop" (its "state"
//   "stopped"), ".../chunk" (the body's "at" kept in chunks()),
//   ".../switchcamera/<n>" (kept in cameraSwitches()); DELETE "/jobs/<id>". An unknown job is 404.
// - channels: GET "/channels", "/channels/<id>"; channel groups: POST "/channels/groups" (a new id,
//   answered as a bare integer), GET the list and "/channels/groups/<id>", PUT and DELETE it, GET
//   "/channels/groups/<id>/name/<name>" (the clip names of setGroupClipNames).
// - settings: PUT "/settings/<group>/<key>" keeps the body; GET answers it, 404 when never set.
// - inputs: GET "/inputs" ("?properties=true" keeps their properties, else they are left out;
//   "?channel_id=" the inputs the channel lists), "/inputs/<id>", "/inputs/<id>/thumbnail" (a PNG
//   of the input's picture, scaled to "width", with "X-Timecode" when "include_timecode=true"),
//   "/inputs/<id>/timecode"; POST "/inputs" adds one from a source type; PUT "/inputs/<id>" takes
//   its property list; DELETE removes it. Source types: GET "/inputs/types" and "?name=".
// - locations: GET "/locations" (all, "?type=" by mount type, "?output_id=" those of
//   setOutputLocations, "?configuration_id=&codec=&container=" those of setConfigurationLocations,
//   as a data stream when asked for "application/x-qvariant"), "/locations/<uuid>".
// - outputs: GET "/outputs" (all; with a query, those whose "rate" matches "frame_rate" when
//   given), "/outputs/<format_id>". GET "/timecode" ("?source=<input>" adds its "source_timecode").
//
// Faults: setDelay (every reply that much later), setThumbnailDelay, setRefusing, fail (one
// verb and "/ingest" path answered with a reply of the test's choosing), and any route on
// server(), which wins over the stand-in's own.

#include "TestHttpServer.h"

#include "ingest/client/JSONClient.h"
#include "util/rest/JobState.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMap>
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
    // The same routes over HTTPS, on a port of its own.
    bool startTls();
    // Drops the routes added on server(), the failures and the request log; the tables stay.
    void resetRoutes();
    // Empties the "/ingest" tables as well.
    void reset();
    quint16 port() const { return m_server.port(); }
    quint16 tlsPort() const { return m_tls.port(); }
    QUuid serverId() const { return m_serverId; }
    TestHttp::Server &server() { return m_server; }
    TestHttp::Server &tlsServer() { return m_tls; }

    // The "/ingest" requests of both servers, in arrival order.
    QList<TestHttp::Request> ingestRequests() const;
    TestHttp::Request lastIngestRequest() const;
    // Answers the verb on the path (after "/ingest", without the query) with the reply until
    // resetRoutes.
    void fail(const QByteArray &method, const QString &path, const TestHttp::Reply &reply);

    // The tables of the "/ingest" routes, as the server writes them.
    QUuid addJob(QVariantMap job);
    // The id the next POST "/jobs" gives its job, so that a test can ready the capture the
    // server makes for it; one POST only.
    void setNextJobId(const QUuid &id);
    QVariantMap job(const QUuid &id) const;
    // Moves a job on, as the server does through configuring, configured, pending, in progress
    // and complete or failed; false for a job not listed.
    bool setJobState(const QUuid &id, JobState state);
    int jobCount() const;
    QStringList chunks(const QUuid &job) const;
    QList<int> cameraSwitches(const QUuid &job) const;
    void setChannels(const QVariantList &channels);
    int addChannelGroup(QVariantMap group);
    QVariantMap channelGroup(int id) const;
    void setGroupClipNames(int group, const QString &name, const QVariantList &clips);
    QByteArray setting(const QString &group, const QString &key) const;
    void setSetting(const QString &group, const QString &key, const QByteArray &json);
    // Each input is kept with its picture and timecode.
    void addInput(const QVariantMap &input, const QImage &picture = QImage(), const QString &timecode = QString());
    QVariantMap input(const QUuid &id) const;
    void setSourceTypes(const QVariantList &types);
    void setLocations(const QVariantList &locations);
    void setOutputLocations(const QUuid &output, const QVariantList &locations);
    void setConfigurationLocations(
        int configuration, const QString &codec, const QString &container, const QVariantList &locations);
    void setOutputs(const QVariantList &formats);
    void setClock(const QDateTime &time);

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
    void installRoutes(TestHttp::Server &server);
    TestHttp::Reply handle(const TestHttp::Request &request);
    TestHttp::Reply thumbnail(const TestHttp::Request &request);
    TestHttp::Reply ingest(const TestHttp::Request &request, const QString &path);
    TestHttp::Reply jobs(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply channels(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply inputs(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply locations(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply outputs(const TestHttp::Request &request, const QStringList &segments);

    struct Input
    {
        QVariantMap record;
        QImage picture;
        QString timecode;
    };

    TestHttp::Server m_server;
    TestHttp::Server m_tls;
    QList<TestHttp::Request> m_ingestRequests;
    QHash<QString, TestHttp::Reply> m_failures;
    QList<QUuid> m_jobOrder;
    QUuid m_nextJobId;
    QHash<QUuid, QVariantMap> m_jobs;
    QHash<QUuid, QStringList> m_chunks;
    QHash<QUuid, QList<int>> m_cameraSwitches;
    QVariantList m_channels;
    QMap<int, QVariantMap> m_groups;
    int m_nextGroup = 1;
    QHash<QString, QVariantList> m_groupClipNames;
    QHash<QString, QByteArray> m_settings;
    QList<QUuid> m_inputOrder;
    QHash<QUuid, Input> m_inputs;
    QVariantList m_sourceTypes;
    QVariantList m_locations;
    QHash<QUuid, QVariantList> m_outputLocations;
    QHash<QString, QVariantList> m_configurationLocations;
    QVariantList m_outputs;
    QDateTime m_clock;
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
