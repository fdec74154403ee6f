/*
 * Plays an ingest service for tests, answering from records that the test fills in and reads back
 * through the setters and getters. One handler, handle(), serves both the plain and the TLS
 * server: it takes m_mutex for the whole request, answers the top-level endpoints itself and
 * passes paths under /ingest/ to ingest(), which splits them and picks the method for the
 * resource. Those methods read and change the shared records without locking, so they count on
 * being called from handle() and must not call the public accessors, which lock m_mutex again.
 * Changes made over HTTP land in the same maps the getters read, so a test can check what its
 * client did.
 */
#include "TestIngestServer.h"

#include "records/ingestserver/Enumerations.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/uuid/Uuid.h"

#include <QBuffer>
#include <QImage>
#include <QMutexLocker>
#include <QUrl>
#include <QUrlQuery>

using TestHttp::Reply;
using TestHttp::Request;

namespace {

// A registry client pointed at a stand-in: plain HTTP to its port, no retry, 5 s.
class StandInClient : public Ingest::JSONClient
{
public:
    // Sets the port and the connection mode in the base class's own fields, as its constructor
    // takes only an address, an id and a type. With retries off, one call in a test shows up as
    // one request in the counters and logs, and a scripted failure reaches the caller at once.
    StandInClient(quint16 port, const QUuid &serverId, Ingest::ServerType type)
        : Ingest::JSONClient(QHostAddress(QHostAddress::LocalHost), serverId, type)
    {
        m_port = port;
        m_portSet = true;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
    }
};

// Encodes in memory through a QBuffer that writes into bytes. A null image cannot be saved and
// gives an empty array.
QByteArray pngOf(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Expects a single path segment, already split off: decoding a whole path first would turn an
// encoded "%2F" into a separator.
QString decoded(const QString &segment)
{
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

// Gives an empty string both for an absent key and for one without a value; use hasQueryItem()
// where the two must differ. A plus sign stays a plus, as QUrlQuery does not read it as a space.
QString queryValue(const Request &request, const QString &key)
{
    return request.queryItems().queryItemValue(key, QUrl::FullyDecoded);
}

bool hasQueryItem(const Request &request, const QString &key)
{
    return request.queryItems().hasQueryItem(key);
}

Reply jsonOf(const QVariant &value, int status = 200)
{
    return Reply::json(JSON::VariantToJSON(value), status);
}

const QString jobIdKey = QStringLiteral("job_id");

// Reads "job-uuid" from the JSON body. A body that is no object, or an id that does not parse,
// gives a null id, which callers then look up like any other.
QUuid requestedJob(const Request &request)
{
    return QUuid(JSON::JSONToVariant(request.body).toMap().value(QStringLiteral("job-uuid")).toString());
}

} // namespace

// Installs the routes at once, so that either server can answer as soon as it is started. The id
// is the one given to clients and written into capture records.
TestIngestServer::TestIngestServer(const QUuid &serverId)
    : m_serverId(serverId)
{
    resetRoutes();
}

// Also empties the server's own request log. The single catch-all route captures this, so the
// server must not handle requests after this object is gone.
void TestIngestServer::installRoutes(TestHttp::Server &server)
{
    server.clearRoutes();
    server.clearRequests();
    server.route("*", "/*", [this](const Request &request) { return handle(request); });
}

// Drops the recorded requests and the scripted failures but keeps the jobs, inputs and other
// records; reset() clears those too. The routes belong to the servers, so m_mutex is taken only
// for the two members guarded by it.
void TestIngestServer::resetRoutes()
{
    installRoutes(m_server);
    installRoutes(m_tls);
    QMutexLocker lock(&m_mutex);
    m_ingestRequests.clear();
    m_failures.clear();
}

// Empties what the /ingest/ paths serve and restarts the group ids at 1. The capture list,
// thumbnails, previews, output formats, delays, request counters and an id given to setNextJobId()
// stay as they were. resetRoutes() locks m_mutex itself, so it has to run before the lock here.
void TestIngestServer::reset()
{
    resetRoutes();
    QMutexLocker lock(&m_mutex);
    m_jobOrder.clear();
    m_jobs.clear();
    m_chunks.clear();
    m_cameraSwitches.clear();
    m_channels.clear();
    m_groups.clear();
    m_nextGroup = 1;
    m_groupClipNames.clear();
    m_settings.clear();
    m_inputOrder.clear();
    m_inputs.clear();
    m_sourceTypes.clear();
    m_locations.clear();
    m_outputLocations.clear();
    m_configurationLocations.clear();
    m_outputs.clear();
    m_clock = QDateTime();
}

// Both servers stop first, because their routes call handle() on this object and use the maps and
// the mutex that are destroyed next.
TestIngestServer::~TestIngestServer()
{
    m_server.stop();
    m_tls.stop();
}

bool TestIngestServer::start()
{
    return m_server.start();
}

bool TestIngestServer::startTls()
{
    return m_tls.startTls();
}

// Returns a copy made under the lock, so the test can go through it while a server thread appends
// more.
QList<Request> TestIngestServer::ingestRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_ingestRequests;
}

Request TestIngestServer::lastIngestRequest() const
{
    QMutexLocker lock(&m_mutex);
    return m_ingestRequests.isEmpty() ? Request() : m_ingestRequests.last();
}

// The path is given without "/ingest" and without the query, still percent-encoded as the client
// sends it: fail("GET", "/jobs/all", reply) covers a request for /ingest/jobs/all?username=x. The
// failure answers every matching request until resetRoutes(), and a second call for the same
// method and path replaces the first.
void TestIngestServer::fail(const QByteArray &method, const QString &path, const Reply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_failures.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, reply);
}

// Takes the id from the job's "job_id" or makes one when that is missing or does not parse, and
// writes it back in stripped form. Adding a job whose id is known replaces the record but keeps
// its place in the listing order.
QUuid TestIngestServer::addJob(QVariantMap job)
{
    QMutexLocker lock(&m_mutex);
    QUuid id(job.value(jobIdKey).toString());
    if (id.isNull())
        id = QUuid::createUuid();
    job.insert(jobIdKey, uuidToStrippedString(id));
    if (!m_jobs.contains(id))
        m_jobOrder.append(id);
    m_jobs.insert(id, job);
    return id;
}

// Serves one creation only: the next POST to /jobs uses the id and clears it. A null id goes back
// to random ones.
void TestIngestServer::setNextJobId(const QUuid &id)
{
    QMutexLocker lock(&m_mutex);
    m_nextJobId = id;
}

// Edits the stored record in place and leaves its other fields alone; an unknown id changes
// nothing and gives false.
bool TestIngestServer::setJobState(const QUuid &id, JobState state)
{
    QMutexLocker lock(&m_mutex);
    const auto job = m_jobs.find(id);
    if (job == m_jobs.end())
        return false;
    job->insert(QStringLiteral("state"), jobStateToString(state));
    return true;
}

QVariantMap TestIngestServer::job(const QUuid &id) const
{
    QMutexLocker lock(&m_mutex);
    return m_jobs.value(id);
}

int TestIngestServer::jobCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_jobs.size();
}

QStringList TestIngestServer::chunks(const QUuid &job) const
{
    QMutexLocker lock(&m_mutex);
    return m_chunks.value(job);
}

QList<int> TestIngestServer::cameraSwitches(const QUuid &job) const
{
    QMutexLocker lock(&m_mutex);
    return m_cameraSwitches.value(job);
}

void TestIngestServer::setChannels(const QVariantList &channels)
{
    QMutexLocker lock(&m_mutex);
    m_channels = channels;
}

// Draws from the same counter as groups created over HTTP, so the two kinds never share an id. An
// id already in the record is overwritten.
int TestIngestServer::addChannelGroup(QVariantMap group)
{
    QMutexLocker lock(&m_mutex);
    const int id = m_nextGroup++;
    group.insert(QStringLiteral("channel_group_id"), id);
    m_groups.insert(id, group);
    return id;
}

QVariantMap TestIngestServer::channelGroup(int id) const
{
    QMutexLocker lock(&m_mutex);
    return m_groups.value(id);
}

// Stored under "group/name", so group 3 with name "evening" becomes "3/evening"; channels() builds
// the same key from the decoded path. The group itself must exist too, or the request gets 404
// before the names are looked up.
void TestIngestServer::setGroupClipNames(int group, const QString &name, const QVariantList &clips)
{
    QMutexLocker lock(&m_mutex);
    m_groupClipNames.insert(QString::number(group) + QLatin1Char('/') + name, clips);
}

QByteArray TestIngestServer::setting(const QString &group, const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings.value(group + QLatin1Char('/') + key);
}

// The bytes are kept unparsed and sent as the body of a GET, so a test can also store text that is
// not valid JSON. A PUT from a client overwrites the same entry.
void TestIngestServer::setSetting(const QString &group, const QString &key, const QByteArray &json)
{
    QMutexLocker lock(&m_mutex);
    m_settings.insert(group + QLatin1Char('/') + key, json);
}

// A known id gets the new record, picture and timecode but keeps its place in the list. The
// timecode is expected with its rate as a fifth part, as in "10:00:00:00:25/1". A null picture
// makes the thumbnail request answer 404.
void TestIngestServer::addInput(const QVariantMap &input, const QImage &picture, const QString &timecode)
{
    QMutexLocker lock(&m_mutex);
    const QUuid id(input.value(QStringLiteral("input_id")).toString());
    if (!m_inputs.contains(id))
        m_inputOrder.append(id);
    m_inputs.insert(id, Input {input, picture, timecode});
}

QVariantMap TestIngestServer::input(const QUuid &id) const
{
    QMutexLocker lock(&m_mutex);
    return m_inputs.value(id).record;
}

void TestIngestServer::setSourceTypes(const QVariantList &types)
{
    QMutexLocker lock(&m_mutex);
    m_sourceTypes = types;
}

void TestIngestServer::setLocations(const QVariantList &locations)
{
    QMutexLocker lock(&m_mutex);
    m_locations = locations;
}

void TestIngestServer::setOutputLocations(const QUuid &output, const QVariantList &locations)
{
    QMutexLocker lock(&m_mutex);
    m_outputLocations.insert(output, locations);
}

// The three values form one key: 7, "h264" and "mov" give "7|h264|mov", and locations() must build
// it the same way. The two texts go into one arg() call so that a "%3" inside the codec is not
// taken for a placeholder. Use configuration 0 for clients that send only a codec and container,
// since a missing id reads as 0.
void TestIngestServer::setConfigurationLocations(
    int configuration, const QString &codec, const QString &container, const QVariantList &locations)
{
    QMutexLocker lock(&m_mutex);
    m_configurationLocations.insert(QStringLiteral("%1|%2|%3").arg(configuration).arg(codec, container), locations);
}

void TestIngestServer::setOutputs(const QVariantList &formats)
{
    QMutexLocker lock(&m_mutex);
    m_outputs = formats;
}

// The clock stands still at this time. An invalid QDateTime goes back to the current time, read
// anew for each request.
void TestIngestServer::setClock(const QDateTime &time)
{
    QMutexLocker lock(&m_mutex);
    m_clock = time;
}

// Only builds a record and stores nothing; pass the result to setCaptures() to have it listed. The
// start timecode is the same for every capture.
QVariantMap TestIngestServer::capture(
    const QUuid &job, int captureId, int channel, const QString &clipName, const QStringList &sources) const
{
    return {{QStringLiteral("source_names"), sources}, {QStringLiteral("server_id"), m_serverId.toString()},
        {QStringLiteral("channel"), channel}, {QStringLiteral("job_id"), job.toString()},
        {QStringLiteral("capture_id"), captureId}, {QStringLiteral("clipname"), clipName},
        {QStringLiteral("start"), QStringLiteral("10:00:00:00:25/1")}};
}

// Besides the reply, this replaces the set of listed jobs, which decides who gets a generated
// thumbnail. Pictures set earlier with setThumbnail() are still served, even for jobs no longer in
// the list.
void TestIngestServer::setCaptures(const QVariantList &captures)
{
    QMutexLocker lock(&m_mutex);
    m_capturesReply = JSON::VariantToJSON(captures);
    m_listedJobs.clear();
    for (const QVariant &entry : captures)
        m_listedJobs.insert(QUuid(entry.toMap().value(QStringLiteral("job_id")).toString()));
}

// Swaps only the bytes sent, which may be malformed on purpose; the listed jobs stay those of the
// last setCaptures() plus those given a thumbnail since.
void TestIngestServer::setCapturesReply(const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    m_capturesReply = body;
}

// Encodes before any lock is taken; setThumbnailBytes() does the locking.
void TestIngestServer::setThumbnail(const QUuid &job, const QImage &picture)
{
    setThumbnailBytes(job, pngOf(picture));
}

// The bytes go out as image/png whatever they hold, so broken or empty image data can be tried as
// well.
void TestIngestServer::setThumbnailBytes(const QUuid &job, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_thumbnails.insert(job, bytes);
    m_listedJobs.insert(job);
}

void TestIngestServer::setPreview(const QUuid &job, const QVariantMap &preview)
{
    QMutexLocker lock(&m_mutex);
    m_previews.insert(job, preview);
}

void TestIngestServer::setOutputFormats(const QVariantList &formats)
{
    QMutexLocker lock(&m_mutex);
    m_outputFormats = formats;
}

void TestIngestServer::setDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_delayMs = milliseconds;
}

void TestIngestServer::setThumbnailDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_thumbnailDelayMs = milliseconds;
}

// Acts on the plain server only; the TLS server keeps accepting connections.
bool TestIngestServer::setRefusing(bool refusing)
{
    return m_server.setRefusing(refusing);
}

// Counts requests for jobs without a thumbnail too, as thumbnail() adds to the count before it
// looks for a picture. A job never asked for gives 0.
int TestIngestServer::thumbnailRequests(const QUuid &job) const
{
    QMutexLocker lock(&m_mutex);
    return m_thumbnailRequests.value(job);
}

int TestIngestServer::captureListRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_captureListRequests;
}

// Derives a repeatable colour from the first three bytes of the id, so a test can work out what to
// expect. Setting bit 0x40 keeps each channel at 64 or more, away from black: an id starting with
// 123456 gives 0x52, 0x74, 0x56. The quint8 casts keep bytes from 0x80 up from turning negative.
// Different ids can share a colour, as 0x12 and 0x52 both give 0x52.
QColor TestIngestServer::thumbnailColour(const QUuid &job)
{
    const QByteArray bytes = job.toRfc4122();
    return QColor(quint8(bytes.at(0)) | 0x40, quint8(bytes.at(1)) | 0x40, quint8(bytes.at(2)) | 0x40);
}

QSharedPointer<Ingest::JSONClient> TestIngestServer::client(Ingest::ServerType type) const
{
    return client(port(), m_serverId, type);
}

QSharedPointer<Ingest::JSONClient> TestIngestServer::client(
    quint16 port, const QUuid &serverId, Ingest::ServerType type)
{
    return QSharedPointer<Ingest::JSONClient>(new StandInClient(port, serverId, type));
}

// Starts from a 404 that stays in place when no branch matches, and also when a preview is asked
// for a job that has none. Only requests under /ingest/ are recorded in m_ingestRequests, and they
// are recorded before a scripted failure is looked up, so failed ones appear there too.
Reply TestIngestServer::handle(const Request &request)
{
    QMutexLocker lock(&m_mutex);
    Reply reply = Reply::text(404, "no such resource");
    const QString prefix = QStringLiteral("/ingest/");
    if (request.path.startsWith(prefix)) {
        m_ingestRequests.append(request);
        // Keeps the prefix's last slash: "/ingest/jobs/all" becomes "/jobs/all", the form fail()
        // uses in its keys.
        const QString path = request.path.mid(prefix.size() - 1);
        const auto failure = m_failures.constFind(QString::fromLatin1(request.method) + QLatin1Char(' ') + path);
        reply = failure != m_failures.constEnd() ? *failure : ingest(request, path);
    } else if (request.method == "GET" && request.path == QLatin1String("/version")) {
        reply = Reply::json("\"4.2.0\"");
    } else if (request.method == "GET" && request.path == QLatin1String("/getCaptures")) {
        ++m_captureListRequests;
        reply = Reply::json(m_capturesReply);
    } else if (request.method == "POST" && request.path == QLatin1String("/getThumbnail")) {
        reply = thumbnail(request);
    } else if (request.method == "POST" && request.path == QLatin1String("/getPreviewPorts")) {
        const QUuid job = requestedJob(request);
        if (m_previews.contains(job))
            reply = Reply::json(JSON::VariantToJSON(m_previews.value(job)));
    } else if (request.method == "GET" && request.path == QLatin1String("/getAllOutputFormats")) {
        // The client chooses the format: an Accept header equal to the QVariant content type gets
        // the serialized form, anything else gets JSON.
        if (request.header("Accept") == Util::QVariantContentType) {
            reply = Reply::text(200, Util::qvariantToByteArray(m_outputFormats), Util::QVariantContentType);
        } else {
            reply = Reply::json(JSON::VariantToJSON(m_outputFormats));
        }
    }
    // Comes last so that it also covers scripted failures and 404s. With a delay of zero the reply
    // keeps the one it already carries.
    if (m_delayMs > 0)
        reply.withDelay(m_delayMs);
    return reply;
}

// A picture set by the test wins; a job that is merely listed gets a plain 64x36 image in its
// thumbnailColour(); any other job gets 404. The thumbnail delay applies to all three.
Reply TestIngestServer::thumbnail(const Request &request)
{
    const QUuid job = requestedJob(request);
    ++m_thumbnailRequests[job];
    Reply reply = Reply::text(404, "no such job");
    if (m_thumbnails.contains(job)) {
        reply = Reply::text(200, m_thumbnails.value(job), "image/png");
    } else if (m_listedJobs.contains(job)) {
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(thumbnailColour(job));
        reply = Reply::text(200, pngOf(picture), "image/png");
    }
    if (m_thumbnailDelayMs > 0)
        reply.withDelay(m_thumbnailDelayMs);
    return reply;
}

// Splits before decoding, so "/settings/ui/a%2Fb" stays three segments and the last becomes "a/b".
// Empty parts are dropped, which makes doubled and trailing slashes harmless. The root segment is
// taken off, so the resource methods see only what follows it.
Reply TestIngestServer::ingest(const Request &request, const QString &path)
{
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << decoded(segment);
    if (segments.isEmpty())
        return Reply::text(404, "no such resource");
    const QString root = segments.takeFirst();
    if (root == QLatin1String("jobs"))
        return jobs(request, segments);
    if (root == QLatin1String("channels"))
        return channels(request, segments);
    if (root == QLatin1String("inputs"))
        return inputs(request, segments);
    if (root == QLatin1String("locations"))
        return locations(request, segments);
    if (root == QLatin1String("outputs"))
        return outputs(request, segments);
    if (root == QLatin1String("settings") && segments.size() == 2) {
        const QString key = segments.at(0) + QLatin1Char('/') + segments.at(1);
        if (request.method == "PUT") {
            m_settings.insert(key, request.body);
            return Reply::text(204);
        }
        if (request.method == "GET" && m_settings.contains(key))
            return Reply::json(m_settings.value(key));
        return Reply::text(404, "no such setting");
    }
    if (root == QLatin1String("timecode") && segments.isEmpty() && request.method == "GET") {
        const QDateTime now = m_clock.isValid() ? m_clock : QDateTime::currentDateTime();
        QVariantMap clock {{QStringLiteral("server_date"), now.date().toString(Qt::ISODate)},
            {QStringLiteral("server_time"), now.time().toString(Qt::ISODate)}};
        // Presence is tested rather than the value, so "source=" without an id is answered with
        // 404 instead of being treated as a plain clock request.
        if (hasQueryItem(request, QStringLiteral("source"))) {
            const QUuid source(queryValue(request, QStringLiteral("source")));
            if (!m_inputs.contains(source))
                return Reply::text(404, "no such input");
            clock.insert(QStringLiteral("source_timecode"), m_inputs.value(source).timecode);
        }
        return jsonOf(clock);
    }
    return Reply::text(404, "no such resource");
}

// Covers the list, creation, single jobs and the actions on them. Order matters: "all" is tested
// before the segment is read as an id, and the existence check comes before any action, so an
// action on an unknown job gets 404 whatever its method.
Reply TestIngestServer::jobs(const Request &request, const QStringList &segments)
{
    if (segments.isEmpty()) {
        if (request.method == "POST") {
            QVariantMap job = JSON::JSONToVariant(request.body).toMap();
            // Catches a body that is no JSON object as well as an empty object.
            if (job.isEmpty())
                return Reply::text(400, "no job");
            const QUuid id = m_nextJobId.isNull() ? QUuid::createUuid() : m_nextJobId;
            m_nextJobId = QUuid();
            job.insert(jobIdKey, uuidToStrippedString(id));
            // Stores the job directly, because addJob() would lock the mutex that handle() already
            // holds. The id replaces any the client put in the body.
            m_jobOrder.append(id);
            m_jobs.insert(id, job);
            return Reply::json(JSON::VariantToJSON(uuidToStrippedString(id)), 201);
        }
        if (request.method != "GET")
            return Reply::text(405, "no such verb");
        // An empty or absent job_type means no filter, while a type that none of the candidates
        // below matches lists nothing. When job_type and channel_id are both given, a job has to
        // pass both.
        const QString type = queryValue(request, QStringLiteral("job_type"));
        const bool byChannel = hasQueryItem(request, QStringLiteral("channel_id"));
        const int channel = queryValue(request, QStringLiteral("channel_id")).toInt();
        QVariantList listed;
        for (const QUuid &id : qAsConst(m_jobOrder)) {
            const QVariantMap job = m_jobs.value(id);
            if (!type.isEmpty()) {
                // The query names the type by its internal text, the job by its JSON text.
                bool matches = false;
                for (const Ingest::JobType candidate : {Ingest::JobTypeNone, Ingest::JobTypeUser,
                         Ingest::JobTypeFileIngest, Ingest::JobTypeScheduled, Ingest::JobTypeAny}) {
                    if (Ingest::jobTypeToInternalString(candidate) == type)
                        matches
                            = job.value(QStringLiteral("job_type")).toString() == Ingest::jobTypeToString(candidate);
                }
                if (!matches)
                    continue;
            }
            if (byChannel) {
                bool found = false;
                for (const QVariant &entry : job.value(QStringLiteral("channels")).toList())
                    found = found || entry.toMap().value(QStringLiteral("channel_id")).toInt() == channel;
                if (!found)
                    continue;
            }
            listed << job;
        }
        return jsonOf(listed);
    }
    // Compares the user name exactly. Without a username the list holds the jobs that have no
    // user.
    if (segments.at(0) == QLatin1String("all") && segments.size() == 1 && request.method == "GET") {
        const QString user = queryValue(request, QStringLiteral("username"));
        QVariantList listed;
        for (const QUuid &id : qAsConst(m_jobOrder)) {
            if (m_jobs.value(id).value(QStringLiteral("user")).toString() == user)
                listed << m_jobs.value(id);
        }
        return jsonOf(listed);
    }
    const QUuid id(segments.at(0));
    if (id.isNull() || !m_jobs.contains(id))
        return Reply::text(404, "no such job");
    // The check above is needed, since operator[] would otherwise create an empty job. The
    // reference writes straight into the map and is invalid once the job is removed.
    QVariantMap &job = m_jobs[id];
    if (segments.size() == 1) {
        if (request.method == "GET")
            return jsonOf(job);
        if (request.method == "PUT") {
            QVariantMap updated = JSON::JSONToVariant(request.body).toMap();
            if (updated.isEmpty())
                return Reply::text(400, "no job");
            // The body replaces the whole record, so fields it leaves out are gone; only the id is
            // put back from the path.
            updated.insert(jobIdKey, uuidToStrippedString(id));
            job = updated;
            return Reply::text(204);
        }
        if (request.method == "DELETE") {
            // Map and order list have to change together, or the listing would show an empty job.
            // The chunks and camera switches recorded for the job remain readable.
            m_jobs.remove(id);
            m_jobOrder.removeAll(id);
            return Reply::text(204);
        }
        return Reply::text(405, "no such verb");
    }
    const QString action = segments.at(1);
    if (action == QLatin1String("timecode") && segments.size() == 2 && request.method == "GET")
        return Reply::json(JSON::VariantToJSON(job.value(QStringLiteral("current_timecode")).toString()));
    // From here on the actions all take PUT, so another method gets 405 even for an action that
    // does not exist, and an unknown action sent with PUT gets 404.
    if (request.method != "PUT")
        return Reply::text(405, "no such verb");
    if (action == QLatin1String("start") && segments.size() == 2) {
        // A started job waits for its server: the server moves it on to pending itself.
        job.insert(QStringLiteral("state"), jobStateToString(JobStateConfigured));
        return Reply::text(204);
    }
    if (action == QLatin1String("stop") && segments.size() == 2) {
        job.insert(QStringLiteral("state"), QStringLiteral("stopped"));
        return Reply::text(204);
    }
    if (action == QLatin1String("chunk") && segments.size() == 2) {
        const QVariant body = JSON::JSONToVariant(request.body);
        // An empty body is a valid chunk and is recorded as an empty string, as is an object
        // without "at"; a body that is there but is no object is refused and not recorded.
        if (!request.body.isEmpty() && body.userType() != QMetaType::QVariantMap)
            return Reply::text(400, "bad chunk");
        m_chunks[id] << body.toMap().value(QStringLiteral("at")).toString();
        return Reply::text(204);
    }
    if (action == QLatin1String("switchcamera") && segments.size() == 3) {
        bool ok = false;
        const int camera = segments.at(2).toInt(&ok);
        if (!ok)
            return Reply::text(400, "bad camera");
        m_cameraSwitches[id] << camera;
        return Reply::text(204);
    }
    return Reply::text(404, "no such resource");
}

// Handles the channels, which clients can only read, and the channel groups, which they can also
// create, replace and delete. "groups" is told apart first, as it sits where a channel id would.
Reply TestIngestServer::channels(const Request &request, const QStringList &segments)
{
    if (segments.isEmpty()) {
        if (request.method == "GET")
            return jsonOf(m_channels);
        return Reply::text(405, "no such verb");
    }
    if (segments.at(0) != QLatin1String("groups")) {
        if (segments.size() != 1 || request.method != "GET")
            return Reply::text(404, "no such resource");
        for (const QVariant &channel : qAsConst(m_channels)) {
            // Compares as text, because toInt() would read a segment such as "abc" as 0 and find
            // channel 0.
            if (QString::number(channel.toMap().value(QStringLiteral("channel_id")).toInt()) == segments.at(0))
                return jsonOf(channel);
        }
        return Reply::text(404, "no such channel");
    }
    if (segments.size() == 1) {
        if (request.method == "GET")
            return jsonOf(QVariantList(m_groups.begin(), m_groups.end()));
        if (request.method == "POST") {
            QVariantMap group = JSON::JSONToVariant(request.body).toMap();
            if (group.isEmpty())
                return Reply::text(400, "no group");
            const int id = m_nextGroup++;
            group.insert(QStringLiteral("channel_group_id"), id);
            m_groups.insert(id, group);
            // The body is the bare new id, for example 3, not the group record.
            return Reply::text(201, QByteArray::number(id), "application/json");
        }
        return Reply::text(405, "no such verb");
    }
    bool ok = false;
    const int id = segments.at(1).toInt(&ok);
    if (!ok || !m_groups.contains(id))
        return Reply::text(404, "no such group");
    if (segments.size() == 2) {
        if (request.method == "GET")
            return jsonOf(m_groups.value(id));
        if (request.method == "PUT") {
            QVariantMap group = JSON::JSONToVariant(request.body).toMap();
            if (group.isEmpty())
                return Reply::text(400, "no group");
            // The id from the path wins over one in the body, so a group cannot be renumbered.
            group.insert(QStringLiteral("channel_group_id"), id);
            m_groups.insert(id, group);
            return Reply::text(204);
        }
        if (request.method == "DELETE") {
            m_groups.remove(id);
            return Reply::text(204);
        }
        return Reply::text(405, "no such verb");
    }
    // Expects /channels/groups/<id>/name/<name>. A name with no clips set gives an empty list with
    // status 200, not 404.
    if (segments.size() == 4 && segments.at(2) == QLatin1String("name") && request.method == "GET")
        return jsonOf(m_groupClipNames.value(QString::number(id) + QLatin1Char('/') + segments.at(3)));
    return Reply::text(404, "no such resource");
}

// Properties are left out of listed and single inputs unless the query says properties=true.
Reply TestIngestServer::inputs(const Request &request, const QStringList &segments)
{
    const bool withProperties = queryValue(request, QStringLiteral("properties")) == QLatin1String("true");
    // Takes the record by value, so removing the properties does not touch the stored input.
    const auto shown = [withProperties](QVariantMap record) {
        if (!withProperties)
            record.remove(QStringLiteral("properties"));
        return record;
    };
    if (segments.isEmpty()) {
        if (request.method == "POST") {
            const QVariantMap type = JSON::JSONToVariant(request.body).toMap();
            if (type.value(QStringLiteral("name")).toString().isEmpty())
                return Reply::text(400, "no source type");
            const QUuid id = QUuid::createUuid();
            QVariantMap record {{QStringLiteral("input_id"), uuidToStrippedString(id)},
                {QStringLiteral("provider"), QStringLiteral("standin")},
                {QStringLiteral("input_name"), type.value(QStringLiteral("name"))},
                {QStringLiteral("type"), type.value(QStringLiteral("type"))},
                {QStringLiteral("properties"), type.value(QStringLiteral("properties"))}};
            m_inputOrder.append(id);
            m_inputs.insert(id, Input {record, QImage(), QString()});
            // The answer to a creation is the full record with its properties, whatever the query
            // asks.
            return jsonOf(record, 201);
        }
        if (request.method != "GET")
            return Reply::text(405, "no such verb");
        // Filled from the "inputs" ids of the matching channel. An unknown channel leaves it
        // empty, and since byChannel is still set the result is an empty list rather than all
        // inputs.
        QSet<QUuid> ofChannel;
        const bool byChannel = hasQueryItem(request, QStringLiteral("channel_id"));
        if (byChannel) {
            const int channel = queryValue(request, QStringLiteral("channel_id")).toInt();
            for (const QVariant &entry : qAsConst(m_channels)) {
                const QVariantMap map = entry.toMap();
                if (map.value(QStringLiteral("channel_id")).toInt() != channel)
                    continue;
                for (const QVariant &input : map.value(QStringLiteral("inputs")).toList())
                    ofChannel.insert(QUuid(input.toString()));
            }
        }
        QVariantList listed;
        for (const QUuid &id : qAsConst(m_inputOrder)) {
            if (!byChannel || ofChannel.contains(id))
                listed << shown(m_inputs.value(id).record);
        }
        return jsonOf(listed);
    }
    // Has to come before the id lookup, where "types" would fail as an id. With a name the answer
    // is one object, without one the whole list.
    if (segments.at(0) == QLatin1String("types") && segments.size() == 1 && request.method == "GET") {
        if (!hasQueryItem(request, QStringLiteral("name")))
            return jsonOf(m_sourceTypes);
        const QString name = queryValue(request, QStringLiteral("name"));
        for (const QVariant &type : qAsConst(m_sourceTypes)) {
            if (type.toMap().value(QStringLiteral("name")).toString() == name)
                return jsonOf(type);
        }
        return Reply::text(404, "no such source type");
    }
    const QUuid id(segments.at(0));
    if (id.isNull() || !m_inputs.contains(id))
        return Reply::text(404, "no such input");
    Input &input = m_inputs[id];
    if (segments.size() == 1) {
        if (request.method == "GET")
            return jsonOf(shown(input.record));
        if (request.method == "DELETE") {
            // The reference input is invalid after this, so the branch must return without using
            // it.
            m_inputs.remove(id);
            m_inputOrder.removeAll(id);
            return Reply::text(204);
        }
        if (request.method == "PUT") {
            const QVariant properties = JSON::JSONToVariant(request.body);
            // The body is the bare property list. An empty list is accepted and clears the
            // properties; the rest of the record stays.
            if (properties.userType() != QMetaType::QVariantList)
                return Reply::text(400, "no property list");
            input.record.insert(QStringLiteral("properties"), properties);
            return Reply::text(204);
        }
        return Reply::text(405, "no such verb");
    }
    if (segments.size() != 2 || request.method != "GET")
        return Reply::text(404, "no such resource");
    if (segments.at(1) == QLatin1String("timecode")) {
        // The live timecode without its rate: the client knows the input's rate.
        return Reply::json(JSON::VariantToJSON(input.timecode.section(QLatin1Char(':'), 0, 3)));
    }
    if (segments.at(1) != QLatin1String("thumbnail") || input.picture.isNull())
        return Reply::text(404, "no picture");
    QImage picture = input.picture;
    const int width = queryValue(request, QStringLiteral("width")).toInt();
    // Height follows the width, so 1920x1080 with width=320 becomes 320x180. A missing, zero or
    // unreadable width keeps the original size.
    if (width > 0)
        picture = picture.scaledToWidth(width);
    Reply reply = Reply::text(200, pngOf(picture), "image/png");
    // The header carries the full timecode with its rate, unlike the timecode request above.
    if (queryValue(request, QStringLiteral("include_timecode")) == QLatin1String("true"))
        reply.withHeader("X-Timecode", input.timecode.toLatin1());
    return reply;
}

// Read-only. In a list request one filter counts, tried in the order type, output_id, then
// configuration or codec; later ones are ignored. An output or configuration nobody set up gives
// an empty list with status 200.
Reply TestIngestServer::locations(const Request &request, const QStringList &segments)
{
    if (request.method != "GET")
        return Reply::text(405, "no such verb");
    if (segments.size() == 1) {
        for (const QVariant &location : qAsConst(m_locations)) {
            // Compares parsed ids, so braces and letter case in the path do not matter.
            if (QUuid(location.toMap().value(QStringLiteral("uuid")).toString()) == QUuid(segments.at(0)))
                return jsonOf(location);
        }
        return Reply::text(404, "no such location");
    }
    if (!segments.isEmpty())
        return Reply::text(404, "no such resource");
    QVariantList listed;
    const bool dataStream = request.header("Accept") == Util::QVariantContentType;
    if (hasQueryItem(request, QStringLiteral("type"))) {
        const QString type = queryValue(request, QStringLiteral("type"));
        for (const QVariant &location : qAsConst(m_locations)) {
            if (location.toMap().value(QStringLiteral("mount_type")).toString() == type)
                listed << location;
        }
    } else if (hasQueryItem(request, QStringLiteral("output_id"))) {
        listed = m_outputLocations.value(QUuid(queryValue(request, QStringLiteral("output_id"))));
    } else if (hasQueryItem(request, QStringLiteral("configuration_id"))
        || hasQueryItem(request, QStringLiteral("codec"))) {
        // Must match the key made by setConfigurationLocations(): codec=h264 and container=mov
        // without a configuration_id look up "0|h264|mov".
        listed = m_configurationLocations.value(
            QStringLiteral("%1|%2|%3")
                .arg(queryValue(request, QStringLiteral("configuration_id")).toInt())
                .arg(queryValue(request, QStringLiteral("codec")), queryValue(request, QStringLiteral("container"))));
    } else {
        listed = m_locations;
    }
    if (dataStream)
        return Reply::text(200, Util::qvariantToByteArray(listed), Util::QVariantContentType);
    return jsonOf(listed);
}

// Read-only: one format by its id, or the list in the order given to setOutputs().
Reply TestIngestServer::outputs(const Request &request, const QStringList &segments)
{
    if (request.method != "GET")
        return Reply::text(405, "no such verb");
    if (segments.size() == 1) {
        for (const QVariant &format : qAsConst(m_outputs)) {
            if (QUuid(format.toMap().value(QStringLiteral("format_id")).toString()) == QUuid(segments.at(0)))
                return jsonOf(format);
        }
        return Reply::text(404, "no such output");
    }
    if (!segments.isEmpty())
        return Reply::text(404, "no such resource");
    const QString rate = queryValue(request, QStringLiteral("frame_rate"));
    QVariantList listed;
    for (const QVariant &format : qAsConst(m_outputs)) {
        // The rate is compared as text, so "25" does not find a format whose rate is "25/1".
        // Without frame_rate every format is listed.
        if (rate.isEmpty() || format.toMap().value(QStringLiteral("rate")).toString() == rate)
            listed << format;
    }
    return jsonOf(listed);
}
