/*
 * Sends blocking REST requests to the ingest, tovax and transcode servers and turns the replies
 * into records, lists, pictures and timecodes. Each method that makes a request opens a last-error
 * scope, builds its path or body, and passes the scope down to the base's GET, PUT, POST and
 * DELETE calls or, for the capture endpoints, to sendDirect. Record replies go through readOne and
 * readList, while the other replies have parsing methods of their own. A failure shows as false or
 * an empty value, with details in the last error, so a caller must look there to tell an empty
 * list from a failed request.
 */
#include "ingest/client/JSONClient.h"

#include "LibraryLogging.h"

#include "util/http/SyncHttp.h"
#include "util/images/UtilImage.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/profile/ProfileBlock.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include <QDataStream>
#include <QUrlQuery>
#include <QVariantMap>

namespace Ingest {

namespace {

// The ports used when the settings hold no usable value for a server kind.
const quint16 ingestPort = 12114;
const quint16 tovaxPort = 12111;
const quint16 transcodePort = 12184;
// Names Qt's own binary data stream as a reply format; it is asked for in the Accept type and
// compared with what the server says it sent.
const char qvariantType[] = "application/x-qvariant";
const char invalidReply[] = "Invalid reply";

// The ports each kind of server listens on; fixed in deployments, moved by tests whose
// stand-ins take free ports.
quint16 portSetting(const char *key, quint16 fallback)
{
    // The range is checked on the int, before the cast to quint16, because the cast alone would
    // wrap: 70000 would become 4464. With the check, 70000, 0, -1 and text that is no number all
    // give the fallback, while 65535 is still accepted.
    bool ok = false;
    const int value = Settings::instance()->value(Settings::Key(key), fallback).toInt(&ok);
    return ok && value > 0 && value <= 0xffff ? quint16(value) : fallback;
}

quint16 ingestRestPort()
{
    return portSetting("ingest-rest-port", ingestPort);
}

quint16 tovaxRestPort()
{
    return portSetting("tovax-rest-port", tovaxPort);
}

quint16 transcodeRestPort()
{
    return portSetting("transcode-rest-port", transcodePort);
}

QString uuidPath(const char *format, const QUuid &id)
{
    // The format must hold a single %1 for the id. Anything after the id that is only known at run
    // time is appended to the result by the caller, as switchCamera does with the camera number.
    return QString::fromLatin1(format).arg(uuidToStrippedString(id));
}

// The one-record pattern: a default record when the GET fails; "Invalid reply" when the reply is
// no JSON object (the readers take any value, so it would pass for an empty record) or the
// record refuses it.
template<class Record, class Read>
Record readOne(Util::JSONClient &client, Util::JSONClientLastError &scope, const QString &path, Read read)
{
    // The read argument lets a record type whose fromJSON takes more than the value use the same
    // pattern; readJob is passed in this way.
    Record record;
    QByteArray reply;
    // The failed GET has had the scope to report into, so nothing is set here that would replace
    // its details.
    if (!client.doGet(path, scope, reply, QString(), QString()))
        return record;
    QVariant value;
    if (!JSONClient::recordFromReply(reply, value)) {
        scope.set(QString::fromLatin1(invalidReply));
        return Record();
    }
    // A refused record is still returned, with whatever the reader had put in it by then. The last
    // error, not the record's content, tells the caller that the reply was refused.
    if (!read(record, value))
        scope.set(QString::fromLatin1(invalidReply));
    return record;
}

// The short form for records whose fromJSON needs nothing but the value.
template<class Record>
Record readOne(Util::JSONClient &client, Util::JSONClientLastError &scope, const QString &path)
{
    return readOne<Record>(
        client, scope, path, [](Record &record, const QVariant &value) { return record.fromJSON(value); });
}

// The records a list's elements read as, in order. Elements that are no JSON object are skipped
// (the readers would take them for empty records), as are those a record refuses.
template<class Record, class Read>
QList<Record> recordsOf(const QVariantList &elements, Read read)
{
    QList<Record> records;
    // Skipping sets no error, so the result can be shorter than the reply: of three elements where
    // the second is a number, the first and third come back, in that order.
    for (const QVariant &element : elements) {
        Record record;
        if (element.userType() == QMetaType::QVariantMap && read(record, element))
            records.append(record);
    }
    return records;
}

// The list pattern: an empty list when the GET fails; "Invalid reply" when the reply is no JSON
// list, which would otherwise pass for a server with nothing to list.
template<class Record, class Read>
QList<Record> readList(Util::JSONClient &client, Util::JSONClientLastError &scope, const QString &path, Read read)
{
    QByteArray reply;
    // An empty list is returned both here and for a server that has nothing to list; only the last
    // error separates the two.
    if (!client.doGet(path, scope, reply, QString(), QString()))
        return {};
    QVariantList elements;
    if (!JSONClient::listFromReply(reply, elements)) {
        scope.set(QString::fromLatin1(invalidReply));
        return {};
    }
    return recordsOf<Record>(elements, read);
}

template<class Record>
QList<Record> readList(Util::JSONClient &client, Util::JSONClientLastError &scope, const QString &path)
{
    return readList<Record>(
        client, scope, path, [](Record &record, const QVariant &value) { return record.fromJSON(value); });
}

QByteArray untilZero(const QByteArray &bytes)
{
    // A reply may carry a terminating zero byte and more after it. For the bytes "abc", zero,
    // "def" the result is "abc"; without a zero byte the input comes back whole.
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

QString withQuery(const QString &path, const QUrlQuery &query)
{
    return path + Util::JSONClient::querySuffix(query);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// One request of the capture endpoints: the pooled connection, no headers of the base, no
// retry. False (with the thread's last error) when it fails.
template<class Send>
bool sendDirect(Util::JSONClient &client, Util::JSONClientLastError &scope, const char *failure, Send send)
{
    // The connection can be null, so it is checked before use and the case gets its own error
    // text.
    SyncHttp *connection = client.getConnection();
    if (!connection) {
        scope.set(QStringLiteral("Failed to get http object"));
        return false;
    }
    // The size limit follows the scope's reply kind, so a caller that expects a picture must call
    // setReplyKind before it gets here. It is set for each request because the pooled connection
    // may have served one of another kind before.
    connection->setMaxReplyBytes(Util::JSONClient::maxReplyBytes(scope.replyKind()));
    QByteArray reply;
    // The reply buffer is local to this function and is gone after a success. A caller that needs
    // the body copies it out inside its send function, as the capture methods do with their body
    // variable.
    if (send(connection, reply))
        return true;
    // The transport's text, status code, timeout flag and reply body are kept with the failure
    // text, so a caller can tell a timeout from a refusal by the server.
    scope.set(QString::fromLatin1(failure), connection->errorString(), connection->statusCode(), connection->timedOut(),
        reply);
    return false;
}

QByteArray jobBody(const QString &jobText)
{
    return JSON::VariantToJSON(QVariantMap {{QStringLiteral("job-uuid"), jobText}});
}

} // namespace

// A client made with a server id has empty credentials; requests that need a user go through the
// constructors that take them.
JSONClient::JSONClient(const QHostAddress &host, const QUuid &serverID, ServerType type)
    : Qorm::JSONClient(Qorm::IngestService, host, Credentials(QString(), QString()))
    , m_serverID(serverID)
    , m_serverType(type)
{
    // Both mode and port depend on the kind of server: the tovax server is reached over plain
    // HTTP, the other two over HTTPS. A new server type needs a case of its own here, as there is
    // no default branch to give it a port.
    switch (type) {
    case IngestServer:
        m_connectionMode = Http::HTTPS;
        m_port = ingestRestPort();
        m_portSet = true;
        break;
    case TovaxServer:
        m_connectionMode = Http::HTTP;
        m_port = tovaxRestPort();
        m_portSet = true;
        break;
    case TranscodeServer:
        m_connectionMode = Http::HTTPS;
        m_port = transcodeRestPort();
        m_portSet = true;
        break;
    }
}

// With credentials the mode is HTTPS for every type, and only the transcode type picks a port of
// its own; the others use the ingest port.
JSONClient::JSONClient(const QHostAddress &host, const Credentials &credentials, ServerType type)
    : Qorm::JSONClient(Qorm::IngestService, host, credentials)
    , m_serverType(type)
{
    m_connectionMode = Http::HTTPS;
    m_port = type == TranscodeServer ? transcodeRestPort() : ingestRestPort();
    m_portSet = true;
}

JSONClient::JSONClient(const QHostAddress &host, const QString &userName, const QString &password, ServerType type)
    : JSONClient(host, Credentials(userName, password), type)
{
}

JSONClient::~JSONClient() = default;

// Makes a real request and blocks until it is answered or fails. Only the success of the GET
// counts; the version text in the reply is dropped.
bool JSONClient::isConnected()
{
    Util::JSONClientLastError scope(this);
    return sendDirect(*this, scope, "GET '/version' failed",
        [](SyncHttp *connection, QByteArray &reply) { return connection->syncGet(QStringLiteral("/version"), reply); });
}

QList<CaptureDescription> JSONClient::getCaptureDescriptions()
{
    Util::JSONClientLastError scope(this);
    qCWarning(lcLibrary) << "Ingest::JSONClient: getCaptureDescriptions";
    QByteArray body;
    // The body is copied out of sendDirect's own buffer, since it is parsed only after the request
    // is over.
    const bool ok = sendDirect(
        *this, scope, "GET: 'getCaptureDescriptions' failed", [&body](SyncHttp *connection, QByteArray &reply) {
            const bool sent = connection->syncGet(QStringLiteral("/getCaptures"), reply);
            body = reply;
            return sent;
        });
    if (!ok)
        return {};
    qCDebug(lcLibrary).noquote() << "\n\ngetCaptureDescriptions: result:\n" << body << "\n\n";
    bool allValid = true;
    const QList<CaptureDescription> captures = capturesFromReply(body, &allValid);
    // Invalid descriptions stay in the returned list, so a non-empty result can come with an
    // error. A caller that acts on a capture should check its ids or the last error first.
    if (!allValid)
        scope.set(QStringLiteral("GET: 'getCaptureDescriptions' invalid description"));
    return captures;
}

QImage JSONClient::getCaptureThumbnail(const CaptureDescription &capture)
{
    Util::JSONClientLastError scope(this);
    // Must come before sendDirect, which reads the reply kind to choose the largest reply it
    // accepts.
    scope.setReplyKind(Util::ReplyKind::Image);
    const QByteArray request = thumbnailRequestBody(capture);
    QByteArray body;
    const bool ok
        = sendDirect(*this, scope, "POST: 'getThumbnail' failed", [&](SyncHttp *connection, QByteArray &reply) {
              const bool sent = connection->syncPost(QStringLiteral("/getThumbnail"), request, reply);
              body = reply;
              return sent;
          });
    if (!ok)
        return QImage();
    const QImage image = thumbnailFromReply(body);
    // The request itself succeeded here, so sendDirect has set no error; without this line a reply
    // that is no picture would look like a success with a null image.
    if (image.isNull())
        scope.set(QStringLiteral("POST: 'getThumbnail' failed - invalid image"));
    return image;
}

PreviewDescription JSONClient::getPreviewPorts(const CaptureDescription &capture)
{
    Util::JSONClientLastError scope(this);
    qCWarning(lcLibrary) << "Ingest::JSONClient: getPreviewPorts";
    const QByteArray request = previewPortsRequestBody(capture);
    QByteArray body;
    const bool ok
        = sendDirect(*this, scope, "POST: 'getPreviewPorts' failed", [&](SyncHttp *connection, QByteArray &reply) {
              const bool sent = connection->syncPost(QStringLiteral("/getPreviewPorts"), request, reply);
              body = reply;
              return sent;
          });
    if (!ok)
        return PreviewDescription();
    qCDebug(lcLibrary).noquote() << "\n\ngetPreviewPorts: result:\n" << body << "\n\n";
    const PreviewDescription preview = previewFromReply(body);
    // A preview needs a host and both ports. An incomplete description is returned as it was read,
    // with the error set, so callers must not rely on the ports before checking.
    if (preview.host.isNull() || preview.videoPort == 0 || preview.audioPort == 0)
        scope.set(QStringLiteral("POST: 'getPreviewPorts' invalid description"));
    return preview;
}

QList<OutputFormat> JSONClient::getAllOutputFormats()
{
    Util::JSONClientLastError scope(this);
    // The binary format is asked for only from an ingest server, and only when the base allows it.
    // An empty type otherwise leaves the server to its default.
    const QString acceptType
        = m_serverType == IngestServer && allowQVariant() ? QString::fromLatin1(qvariantType) : QString();
    QByteArray body;
    const bool ok
        = sendDirect(*this, scope, "GET: 'getAllOutputFormats' failed", [&](SyncHttp *connection, QByteArray &reply) {
              const bool sent = connection->syncGet(QStringLiteral("/getAllOutputFormats"), reply, acceptType);
              body = reply;
              return sent;
          });
    if (!ok)
        return {};
    // The type that was asked for also decides how the body is read, unlike the location list,
    // which goes by the reply's Content-Type header.
    return outputFormatsFromReply(body, acceptType);
}

namespace {

// The PUT of a job action; a failure leaves only the action's own text in the last error.
bool jobAction(JSONClient &client, Util::JSONClientLastError &scope, const QString &path, const QByteArray &body,
    const char *failure, const QUuid &job)
{
    QByteArray reply;
    if (client.doPut(path, scope, body, reply, QString()))
        return true;
    // Both values go in through one arg call, which fills %1 and %2 in a single pass. With two
    // chained calls, a "%1" or "%2" inside the server's reply could be taken for a marker. The
    // reply is cut at its first zero byte so that only its text reaches the message.
    scope.set(QString::fromLatin1(failure).arg(job.toString(), QString::fromLatin1(untilZero(reply))));
    return false;
}

} // namespace

// Works on a map made from the record, so removing the password affects the log text alone; the
// body that createJob sends is built separately and keeps it.
QString JSONClient::jobForLog(const JobData &job)
{
    QVariantMap map = job.toJSON().toMap();
    map.remove(QStringLiteral("password"));
    return JSON::prettyPrint(map);
}

namespace {

// Gives JobData's two-argument fromJSON the shape readOne and readList expect. getJob uses it
// directly, so a single job is accepted even without an id, while the lists go through
// readListedJob.
bool readJob(JobData &job, const QVariant &value)
{
    return job.fromJSON(value, nullptr);
}

// A listed job names itself: one without an id could be neither told apart nor acted on, and a
// list of them would only hold memory.
bool readListedJob(JobData &job, const QVariant &value)
{
    return readJob(job, value) && !job.jobID().isNull();
}

} // namespace

// Returns the id the server gave the new job. A null id covers a failed POST, a reply that is not
// a JSON string and a string that is no UUID, so isNull on the result is the check to make.
QUuid JSONClient::createJob(const JobData &job)
{
    Util::JSONClientLastError scope(this);
    const QByteArray body = JSON::VariantToJSON(job.toJSON());
    qCDebug(lcLibrary).noquote() << "Ingest::JSONClient: createJob" << jobForLog(job);
    QByteArray reply;
    if (!doPost(QStringLiteral("/jobs"), scope, body, reply))
        return QUuid();
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.userType() != QMetaType::QString)
        return QUuid();
    return QUuid(value.toString());
}

// The path takes its id from the record and the whole record is sent, so the job must carry the id
// it has on the server.
bool JSONClient::updateJob(const JobData &job)
{
    Util::JSONClientLastError scope(this);
    return doPut(uuidPath("/jobs/%1", job.jobID()), scope, JSON::VariantToJSON(job.toJSON()));
}

JobData JSONClient::getJob(QUuid job)
{
    Util::JSONClientLastError scope(this);
    return readOne<JobData>(*this, scope, uuidPath("/jobs/%1", job), readJob);
}

QList<JobData> JSONClient::getAllJobs()
{
    Util::JSONClientLastError scope(this);
    return readList<JobData>(*this, scope, QStringLiteral("/jobs"), readListedJob);
}

QList<JobData> JSONClient::getJobsByUser(const QString &user)
{
    Util::JSONClientLastError scope(this);
    // The user name is escaped and appended rather than put in with arg, so percent signs from the
    // escaping are never read as place markers.
    return readList<JobData>(*this, scope, QStringLiteral("/jobs/all?username=") + pathSegment(user), readListedJob);
}

QList<JobData> JSONClient::getJobsByType(JobType type)
{
    Util::JSONClientLastError scope(this);
    return readList<JobData>(
        *this, scope, QStringLiteral("/jobs?job_type=") + pathSegment(jobTypeToInternalString(type)), readListedJob);
}

QList<JobData> JSONClient::getJobsByChannel(int channelID)
{
    Util::JSONClientLastError scope(this);
    return readList<JobData>(*this, scope, QStringLiteral("/jobs?channel_id=%1").arg(channelID), readListedJob);
}

bool JSONClient::startJob(const QUuid &job)
{
    Util::JSONClientLastError scope(this);
    return doPut(uuidPath("/jobs/%1/start", job), scope, QByteArray());
}

bool JSONClient::chunkJob(const QUuid &job, const Media::Timecode &at)
{
    Util::JSONClientLastError scope(this);
    QByteArray body;
    // A null timecode leaves the body empty, so the request names no position. Otherwise the rate
    // is written into the text, because the body has no other field that says which frame rate the
    // position counts in.
    if (!at.isNull())
        body = JSON::VariantToJSON(QVariantMap {{QStringLiteral("at"), at.toString(Media::Timecode::FormatWithRate)}});
    return jobAction(*this, scope, uuidPath("/jobs/%1/chunk", job), body, "Failed to chunk job: %1: %2", job);
}

bool JSONClient::stopJob(const QUuid &job)
{
    Util::JSONClientLastError scope(this);
    return jobAction(*this, scope, uuidPath("/jobs/%1/stop", job), QByteArray(), "Failed to stop job: %1: %2", job);
}

bool JSONClient::switchCamera(const QUuid &job, int camera)
{
    Util::JSONClientLastError scope(this);
    // The camera number is appended after the path is built, as uuidPath fills only the id. The
    // trailing slash in the format is needed to keep the two apart.
    return jobAction(*this, scope, uuidPath("/jobs/%1/switchcamera/", job) + QString::number(camera), QByteArray(),
        "Failed to switch camera job: %1: %2", job);
}

Media::Timecode JSONClient::getJobTimecode(QUuid job)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(uuidPath("/jobs/%1/timecode", job), scope, reply, QString(), QString()))
        return Media::Timecode();
    // The reply is JSON text, so it is parsed first to take off the quotes; timecodeFromText
    // expects the bare timecode with its rate.
    return timecodeFromText(JSON::JSONToVariant(reply).toString().toUtf8());
}

bool JSONClient::deleteJob(const QUuid &job)
{
    Util::JSONClientLastError scope(this);
    return doDelete(uuidPath("/jobs/%1", job), scope);
}

QList<ChannelData> JSONClient::getAllChannels()
{
    Util::JSONClientLastError scope(this);
    return readList<ChannelData>(*this, scope, QStringLiteral("/channels"));
}

ChannelData JSONClient::getChannel(int channelID)
{
    Util::JSONClientLastError scope(this);
    return readOne<ChannelData>(*this, scope, QStringLiteral("/channels/%1").arg(channelID));
}

// Returns the new group's id, read as decimal text: "12" gives 12. A failed POST gives -1, while a
// reply that is no number gives 0, which is what toInt returns for it.
int JSONClient::createChannelGroup(const ChannelGroupData &group)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doPost(QStringLiteral("/channels/groups"), scope, JSON::VariantToJSON(group.toJSON()), reply))
        return -1;
    return reply.toInt(nullptr, 10);
}

QList<ChannelGroupData> JSONClient::getAllChannelGroups()
{
    Util::JSONClientLastError scope(this);
    return readList<ChannelGroupData>(*this, scope, QStringLiteral("/channels/groups"));
}

ChannelGroupData JSONClient::getChannelGroup(int groupID)
{
    Util::JSONClientLastError scope(this);
    return readOne<ChannelGroupData>(*this, scope, QStringLiteral("/channels/groups/%1").arg(groupID));
}

QList<ChannelGroupClipData> JSONClient::getClipNamesForChannelGroup(int groupID, const QString &name)
{
    Util::JSONClientLastError scope(this);
    // The order of the two arg calls matters. The number goes in first and cannot contain a
    // marker; the escaped name goes in last, so an escape in it such as "%20" is not searched for
    // markers again.
    return readList<ChannelGroupClipData>(
        *this, scope, QStringLiteral("/channels/groups/%1/name/%2").arg(groupID).arg(pathSegment(name)));
}

bool JSONClient::updateChannelGroup(const ChannelGroupData &group)
{
    Util::JSONClientLastError scope(this);
    // The id in the path comes from the record itself, so the group must carry its database id
    // before this call.
    return doPut(
        QStringLiteral("/channels/groups/%1").arg(group.databaseID()), scope, JSON::VariantToJSON(group.toJSON()));
}

bool JSONClient::deleteChannelGroup(int groupID)
{
    Util::JSONClientLastError scope(this);
    return doDelete(QStringLiteral("/channels/groups/%1").arg(groupID), scope);
}

bool JSONClient::setNumberOfChannels(unsigned char channels)
{
    return updateServiceSetting(QStringLiteral("general"), QStringLiteral("channels"), int(channels));
}

unsigned char JSONClient::getNumberOfChannels()
{
    // Only the low byte is kept, which holds 0 to 255: 16 stays 16, but 256 would read as 0. A
    // value that does not convert to a number also reads as 0.
    return static_cast<unsigned char>(
        getServiceSetting(QStringLiteral("general"), QStringLiteral("channels"), QVariant()).toInt() & 0xff);
}

bool JSONClient::setFileIngestEnabled(bool enabled)
{
    return updateServiceSetting(QStringLiteral("general"), QStringLiteral("file-based-ingest-enabled"), enabled);
}

bool JSONClient::getFileIngestEnabled()
{
    // A value that does not convert, an empty QVariant included, reads as false, so false does not
    // prove that the server has the setting switched off. The other on/off getters work the same
    // way.
    return getServiceSetting(QStringLiteral("general"), QStringLiteral("file-based-ingest-enabled"), QVariant())
        .toBool();
}

bool JSONClient::setAddClipToProjectEnabled(bool enabled)
{
    return updateServiceSetting(QStringLiteral("general"), QStringLiteral("add-clip-to-project"), enabled);
}

bool JSONClient::getAddClipToProjectEnabled()
{
    return getServiceSetting(QStringLiteral("general"), QStringLiteral("add-clip-to-project"), QVariant()).toBool();
}

bool JSONClient::getSDIIngestSupported()
{
    return getServiceSetting(QStringLiteral("matrox"), QStringLiteral("enabled"), QVariant()).toBool();
}

bool JSONClient::getNDIIngestSupported()
{
    return getServiceSetting(QStringLiteral("ndi"), QStringLiteral("enabled"), QVariant()).toBool();
}

QList<Source> JSONClient::getAllInputs(bool withProperties)
{
    Util::JSONClientLastError scope(this);
    QString path = QStringLiteral("/inputs");
    if (withProperties)
        path += QStringLiteral("?properties=true");
    return readList<Source>(*this, scope, path);
}

QList<Source> JSONClient::getInputs(int channelID)
{
    Util::JSONClientLastError scope(this);
    return readList<Source>(*this, scope, QStringLiteral("/inputs?channel_id=%1").arg(channelID));
}

Source JSONClient::getInput(QUuid input, bool withProperties)
{
    Util::JSONClientLastError scope(this);
    QString path = uuidPath("/inputs/%1", input);
    if (withProperties)
        path += QStringLiteral("?properties=true");
    return readOne<Source>(*this, scope, path);
}

// Serves both public thumbnail methods. The picture and its timecode come from one reply, the
// timecode from a header, so they belong together; two separate requests could give a time that
// does not match the picture.
QPair<QImage, Media::Timecode> JSONClient::getInputThumbnailHelper(const QUuid &input, int width, bool withTimecode)
{
    Util::JSONClientLastError scope(this);
    // Set before the GET, so that the request is made with the limits for pictures.
    scope.setReplyKind(Util::ReplyKind::Image);
    QUrlQuery query;
    // A width of zero or less leaves the parameter out, and the request then asks for no
    // particular size.
    if (width > 0)
        query.addQueryItem(QStringLiteral("width"), QString::number(width));
    if (withTimecode)
        query.addQueryItem(QStringLiteral("include_timecode"), QStringLiteral("true"));
    QByteArray reply;
    QMap<QByteArray, QByteArray> headers;
    if (!doGet(withQuery(uuidPath("/inputs/%1/thumbnail", input), query), scope, reply, headers))
        return {};
    const QImage image = thumbnailFromReply(reply);
    if (image.isNull()) {
        scope.set(QStringLiteral("Failed to get thumbnail from reply"));
        return {};
    }
    Media::Timecode timecode;
    if (withTimecode)
        timecode = timecodeFromText(replyHeader(headers, "X-Timecode"));
    return qMakePair(image, timecode);
}

QImage JSONClient::getInputThumbnail(const QUuid &input, int width)
{
    return getInputThumbnailHelper(input, width, false).first;
}

QPair<QImage, Media::Timecode> JSONClient::getInputThumbnailWithTimecode(const QUuid &input, int width)
{
    return getInputThumbnailHelper(input, width, true);
}

Media::Timecode JSONClient::getInputTimecode(const QUuid &input, const Media::FrameRate &rate)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(uuidPath("/inputs/%1/timecode", input), scope, reply, QString(), QString()))
        return Media::Timecode();
    QString error;
    const Media::Timecode timecode = inputTimecodeFromReply(reply, rate, &error);
    // The parser writes the text only on failure, so an empty string means the timecode was read.
    if (!error.isEmpty())
        scope.set(error);
    return timecode;
}

SourceConfigurationData JSONClient::getSourceConfigurationData(const QString &name)
{
    // Returns before the scope is opened and before any request: an empty name costs no round trip
    // and gives a default record.
    if (name.isEmpty())
        return SourceConfigurationData();
    Util::JSONClientLastError scope(this);
    return readOne<SourceConfigurationData>(*this, scope, QStringLiteral("/inputs/types?name=") + pathSegment(name));
}

QList<SourceConfigurationData> JSONClient::allSourceConfigurationData()
{
    Util::JSONClientLastError scope(this);
    return readList<SourceConfigurationData>(*this, scope, QStringLiteral("/inputs/types"));
}

Source JSONClient::addInputSource(const SourceConfigurationData &configuration)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doPost(QStringLiteral("/inputs"), scope, JSON::VariantToJSON(configuration.toJSON()), reply))
        return Source();
    // An empty reply gets an error of its own, since the POST succeeded and has reported nothing.
    if (reply.isEmpty()) {
        scope.set(QStringLiteral("Failed to get ingest source from reply (reply is empty)"));
        return Source();
    }
    Source source;
    source.fromJSON(JSON::JSONToVariant(reply));
    return source;
}

bool JSONClient::removeInputSource(const QUuid &input)
{
    Util::JSONClientLastError scope(this);
    return doDelete(uuidPath("/inputs/%1", input), scope);
}

bool JSONClient::updateInputSourceSetting(const QUuid &input, const QList<SourceProperty> &properties)
{
    Util::JSONClientLastError scope(this);
    return doPut(uuidPath("/inputs/%1", input), scope, JSON::VariantToJSON(sourcePropertiesToJSON(properties)));
}

QList<Qorm::MediaSpaceData> JSONClient::getAllLocations()
{
    ProfileBlock timing(QStringLiteral("IngestJSONClient::getAllLocations"), 500, {}, true);
    Util::JSONClientLastError scope(this);
    return getMediaSpaceList(QStringLiteral("/locations"), scope);
}

QList<Qorm::MediaSpaceData> JSONClient::getLocations(Qorm::MediaSpaceType type)
{
    Util::JSONClientLastError scope(this);
    return getMediaSpaceList(QStringLiteral("/locations?type=") + pathSegment(Qorm::stringFromType(type)), scope);
}

QList<Qorm::MediaSpaceData> JSONClient::getLocations(int configurationID, const Qorm::CodecData &codec)
{
    Util::JSONClientLastError scope(this);
    QUrlQuery query;
    // Each filter is sent only when it is set, and codec and container go together or not at all.
    if (configurationID > 0)
        query.addQueryItem(QStringLiteral("configuration_id"), QString::number(configurationID));
    if (codec.isValid()) {
        query.addQueryItem(QStringLiteral("codec"), codec.codec());
        query.addQueryItem(QStringLiteral("container"), codec.container());
    }
    QByteArray reply;
    QMap<QByteArray, QByteArray> headers;
    // The binary format is only a request; the headers are collected because the Content-Type in
    // them says which format the server chose.
    if (!doGet(withQuery(QStringLiteral("/locations"), query), scope, reply, QString::fromLatin1(qvariantType),
            QString(), headers))
        return {};
    QVariantList elements;
    if (!locationsFromReply(reply, QString::fromLatin1(replyHeader(headers, "Content-Type")), elements)) {
        scope.set(QString::fromLatin1(invalidReply));
        return {};
    }
    QList<Qorm::MediaSpaceData> locations;
    getLocationListFromJSON(elements, locations);
    return locations;
}

Qorm::MediaSpaceData JSONClient::getLocation(QUuid location)
{
    Util::JSONClientLastError scope(this);
    return getMediaSpace(uuidPath("/locations/%1", location), scope);
}

QList<Qorm::MediaSpaceData> JSONClient::getLocationsForOutput(QUuid output)
{
    Util::JSONClientLastError scope(this);
    return getMediaSpaceList(uuidPath("/locations?output_id=%1", output), scope);
}

// Appends to the caller's list without clearing it. An element that fails to parse or is invalid
// is left out and sets the error, but the rest are still read, so a partly filled list can come
// with an error.
void JSONClient::getLocationListFromJSON(const QList<QVariant> &elements, QList<Qorm::MediaSpaceData> &locations)
{
    Util::JSONClientLastError scope(this);
    for (const QVariant &element : elements) {
        Qorm::MediaSpaceData space;
        if (!space.fromJSON(element))
            scope.set(QStringLiteral("Failed to parse media space data"));
        else if (!space.isValid())
            scope.set(QStringLiteral("Media space data is invalid"));
        else
            locations.append(space);
    }
}

// The caller's list is replaced even when the request fails; it is then empty and the result is 0,
// the same as for a server without outputs.
int JSONClient::getAllOutputs(QList<OutputFormat> &formats)
{
    Util::JSONClientLastError scope(this);
    QList<OutputFormat> read = readList<OutputFormat>(*this, scope, QStringLiteral("/outputs"));
    formats.swap(read);
    return formats.size();
}

OutputFormat JSONClient::getOutput(QUuid output)
{
    Util::JSONClientLastError scope(this);
    return readOne<OutputFormat>(*this, scope, uuidPath("/outputs/%1", output));
}

// The filters for channel, input, rate, wrapper and configuration are left out when they are null
// or not above zero, which widens the search. The three conversion flags are sent either way,
// false included, so the request never depends on the server's defaults for them.
QList<OutputFormat> JSONClient::getOutputs(int channelID, QUuid input, Media::FrameRate rate, Qorm::Wrapper wrapper,
    int configurationID, bool allowUpScaling, bool allowDownScaling, bool allowIpConvert)
{
    Util::JSONClientLastError scope(this);
    QUrlQuery query;
    if (channelID > 0)
        query.addQueryItem(QStringLiteral("channel_id"), QString::number(channelID));
    if (!input.isNull())
        query.addQueryItem(QStringLiteral("input_id"), uuidToStrippedString(input));
    if (!rate.isNull())
        query.addQueryItem(QStringLiteral("frame_rate"), rate.toRationalString());
    if (wrapper != 0)
        query.addQueryItem(QStringLiteral("wrapper"), Qorm::wrapperToInternalName(wrapper));
    if (configurationID > 0)
        query.addQueryItem(QStringLiteral("configuration_id"), QString::number(configurationID));
    query.addQueryItem(QStringLiteral("allow_down_scaling"), boolText(allowDownScaling));
    query.addQueryItem(QStringLiteral("allow_up_scaling"), boolText(allowUpScaling));
    query.addQueryItem(QStringLiteral("allow_ip_convert"), boolText(allowIpConvert));
    return readList<OutputFormat>(*this, scope, withQuery(QStringLiteral("/outputs"), query));
}

namespace {

// Shared by getQtTime and getTimecode, which read different fields of the same reply. A null
// source leaves the query out.
QString clockPath(const QUuid &source)
{
    QString path = QStringLiteral("/timecode");
    if (!source.isNull())
        path += QStringLiteral("?source=") + uuidToStrippedString(source);
    return path;
}

} // namespace

QDateTime JSONClient::getQtTime(QUuid source)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(clockPath(source), scope, reply, QString(), QString()))
        return QDateTime();
    const QVariantMap map = JSON::JSONToVariant(reply).toMap();
    const QDate date = QDate::fromString(map.value(QStringLiteral("server_date")).toString(), Qt::ISODate);
    const QTime time = QTime::fromString(map.value(QStringLiteral("server_time")).toString(), Qt::ISODate);
    // Date and time arrive as separate ISO fields, for example "2024-05-01" and "10:20:30". They
    // carry no zone, so Qt takes the result as local time. A missing date makes the result
    // invalid.
    return QDateTime(date, time);
}

Media::Timecode JSONClient::getTimecode(QUuid source)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(clockPath(source), scope, reply, QString(), QString()))
        return Media::Timecode();
    const QVariantMap map = JSON::JSONToVariant(reply).toMap();
    const auto found = map.constFind(QStringLiteral("source_timecode"));
    // A reply without this field gives a null timecode, so callers must check for null even after
    // a successful request.
    if (found == map.constEnd())
        return Media::Timecode();
    return timecodeFromText(found->toString().toUtf8());
}

QByteArray JSONClient::thumbnailRequestBody(const CaptureDescription &capture)
{
    return jobBody(uuidToStrippedString(capture.jobId));
}

QByteArray JSONClient::previewPortsRequestBody(const CaptureDescription &capture)
{
    // The id is written in QUuid's own form, with braces, whereas the thumbnail request uses the
    // stripped form. Keep each form with its endpoint.
    return jobBody(capture.jobId.toString());
}

QList<CaptureDescription> JSONClient::capturesFromReply(const QByteArray &body, bool *allValid)
{
    QList<CaptureDescription> captures;
    bool valid = true;
    // A body that is not a JSON list turns into an empty list here, which leaves allValid true.
    const QVariantList entries = JSON::JSONToVariant(body).toList();
    for (const QVariant &entry : entries) {
        CaptureDescription capture = CaptureDescription::fromJSON(entry);
        // The faulty entry is flagged but kept: three entries, one without a job id, give three
        // captures and allValid false.
        if (capture.serverId.isNull() || capture.jobId.isNull())
            valid = false;
        captures.append(capture);
    }
    if (allValid)
        *allValid = valid;
    return captures;
}

QImage JSONClient::thumbnailFromReply(const QByteArray &body)
{
    if (body.isEmpty())
        return QImage();
    // Read header first: a picture that declares an absurd size is refused before decoding.
    return UtilImage::readImage(body, QByteArrayLiteral("PNG"));
}

PreviewDescription JSONClient::previewFromReply(const QByteArray &body)
{
    return PreviewDescription::fromJSON(JSON::JSONToVariant(body));
}

QList<OutputFormat> JSONClient::outputFormatsFromReply(const QByteArray &body, const QString &contentType)
{
    QList<OutputFormat> formats;
    const QVariantList entries = Util::qvariantFromContent(body, contentType).toList();
    for (const QVariant &entry : entries) {
        OutputFormat format;
        // An entry the format refuses is skipped without a sign to the caller.
        if (format.fromJSON(entry))
            formats.append(format);
    }
    return formats;
}

bool JSONClient::locationsFromReply(const QByteArray &body, const QString &contentType, QVariantList &elements)
{
    // The server answers JSON when it cannot write a data stream; the reply's own type decides.
    QVariant value;
    if (Util::isQVariantContentType(contentType.toUtf8())) {
        QDataStream stream(body);
        // The version must be set before reading, as it fixes the layout in which the stream
        // expects each type; with another version the same bytes could be misread.
        stream.setVersion(QDataStream::Qt_5_15);
        Util::readCheckedVariant(stream, value);
        // A truncated or damaged stream can leave a partly read value, so the status is checked
        // before the value is looked at.
        if (stream.status() != QDataStream::Ok)
            return false;
    } else {
        value = JSON::JSONToVariant(body);
    }
    if (value.userType() != QMetaType::QVariantList)
        return false;
    const QVariantList list = value.toList();
    for (const QVariant &element : list) {
        // One element that is no map refuses the whole reply, where recordsOf would skip it. The
        // caller's list is written only after every element has passed, so it stays untouched on
        // false.
        if (element.userType() != QMetaType::QVariantMap)
            return false;
    }
    elements = list;
    return true;
}

Media::Timecode JSONClient::inputTimecodeFromReply(const QByteArray &body, const Media::FrameRate &rate, QString *error)
{
    // Handled apart from a bad format so that the caller gets a message that tells the two cases
    // apart. The error pointer may be null here and below.
    if (body.isEmpty()) {
        if (error)
            *error = QStringLiteral("Failed to get timecode from reply (reply is empty)");
        return Media::Timecode();
    }
    QString text = QString::fromLatin1(untilZero(body));
    // The timecode may come bare or as a quoted JSON string. The text "10:00:00:00" with quotes
    // around it loses both of them, and a bare one passes unchanged.
    if (text.startsWith(QLatin1Char('"')))
        text.remove(QLatin1Char('"'));
    // The text is read at the caller's rate, so the rate passed in must be that of the input.
    const Media::Timecode timecode = Media::Timecode::fromString(text, rate);
    if (timecode.isNull() && error)
        *error = QStringLiteral("Failed to get timecode from reply (invalid format)");
    return timecode;
}

Media::Timecode JSONClient::timecodeFromText(const QByteArray &text)
{
    // Here the text itself names the rate, so an empty FrameRate is passed. This is the
    // counterpart of the format chunkJob sends.
    return Media::Timecode::fromString(
        QString::fromLatin1(untilZero(text)), Media::Timecode::FormatWithRate, Media::FrameRate());
}

} // namespace Ingest
