#include "records/logentries/LogEntryCommentThreadData.h"
#include "services/metadata/ClipReplyReaders.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"

// Log entries and sequence markers carry comment threads of one shape; the requests differ
// only in the collection that carries the thread.
namespace Metadata {

namespace {

using Comment = Qorm::LogEntryCommentThreadData;
using Comments = QList<Qorm::LogEntryCommentThreadData>;

const QString logEntries = QStringLiteral("log_entries");
const QString sequenceMarkers = QStringLiteral("sequence_markers");

void logCommentLabel(const JSONClient &client, const char *verb, const QString &kind, const char *what)
{
    if (client.logging())
        qDebug().noquote().nospace() << "API:: " << verb << ' ' << kind << ' ' << what;
}

QString threadPath(const QString &kind, int entryId)
{
    return QStringLiteral("/%1/%2/comments").arg(kind).arg(entryId);
}

QString commentPath(const QString &kind, int entryId, int commentId)
{
    return threadPath(kind, entryId) + QStringLiteral("/%1").arg(commentId);
}

// The calls of the two kinds, for the last error of a refused id.
const char *callName(const QString &kind, const char *logEntryCall, const char *markerCall)
{
    return kind == logEntries ? logEntryCall : markerCall;
}

// Only an id above 0 names a stored comment; a reply without one leaves the comment as it was.
bool createComment(JSONClient &client, const QString &kind, int entryId, Comment &comment)
{
    Util::JSONClientLastError scope(&client);
    logCommentLabel(client, "create", kind, "comment");
    if (!Requests::storedId(scope, callName(kind, "createLogEntryComment", "createSequenceMarkerComment"), entryId))
        return false;
    QByteArray reply;
    if (!client.doPost(threadPath(kind, entryId), scope, Requests::body(comment, Qorm::SystemData::DirtyOnly), reply))
        return false;
    const int id = Requests::commentIdFromReply(reply);
    if (id <= 0) {
        scope.set(QStringLiteral("Invalid id in reply"));
        return false;
    }
    comment.setEntryId(entryId);
    comment.setCommentId(id);
    return true;
}

Comments getComments(JSONClient &client, const QString &kind, int entryId)
{
    Util::JSONClientLastError scope(&client);
    logCommentLabel(client, "get", kind, "comments");
    if (!Requests::storedId(scope, callName(kind, "getLogEntryComments", "getSequenceMarkerComments"), entryId))
        return {};
    QByteArray reply;
    if (!client.doGet(threadPath(kind, entryId), scope, reply, QString(), QString()))
        return {};
    return Requests::commentsFromReply(reply, scope);
}

Comments getEmbeddedComments(JSONClient &client, const QString &kind, int entryId, bool includeComments)
{
    Util::JSONClientLastError scope(&client);
    logCommentLabel(client, "get", kind, "comments");
    if (!Requests::storedId(
            scope, callName(kind, "getEmbeddedLogEntryComments", "getEmbeddedSequenceMarkerComments"), entryId))
        return {};
    QByteArray reply;
    const QString path
        = QStringLiteral("/%1/%2?include_comments=%3").arg(kind).arg(entryId).arg(Requests::trueFalse(includeComments));
    if (!client.doGet(path, scope, reply, QString(), QString()))
        return {};
    return Requests::embeddedCommentsFromReply(reply, scope,
        kind == logEntries ? Requests::RecordWords<Qorm::LogEntryData>::one
                           : Requests::RecordWords<Qorm::SequenceMarkerData>::one);
}

bool getComment(JSONClient &client, const QString &kind, int entryId, int commentId, Comment &comment)
{
    Util::JSONClientLastError scope(&client);
    logCommentLabel(client, "get", kind, "comment");
    const char *call = callName(kind, "getLogEntryComment", "getSequenceMarkerComment");
    if (!Requests::storedId(scope, call, entryId) || !Requests::storedId(scope, call, commentId))
        return false;
    QByteArray reply;
    if (!client.doGet(commentPath(kind, entryId, commentId), scope, reply, QString(), QString()))
        return false;
    const QVariant value = JSON::JSONToVariant(reply);
    if (!Requests::recordReply(reply, value, scope, "a comment"))
        return false;
    return comment.fromJSON(value);
}

bool updateComment(JSONClient &client, const QString &kind, int entryId, int commentId, const Comment &comment)
{
    Util::JSONClientLastError scope(&client);
    logCommentLabel(client, "update", kind, "comment");
    const char *call = callName(kind, "updateLogEntryComment", "updateSequenceMarkerComment");
    if (!Requests::storedId(scope, call, entryId) || !Requests::storedId(scope, call, commentId))
        return false;
    return client.doPut(
        commentPath(kind, entryId, commentId), scope, Requests::body(comment, Qorm::SystemData::DirtyOnly), QString());
}

bool deleteComment(JSONClient &client, const QString &kind, int entryId, int commentId)
{
    Util::JSONClientLastError scope(&client);
    const char *call = callName(kind, "deleteLogEntryComment", "deleteSequenceMarkerComment");
    if (!Requests::storedId(scope, call, entryId) || !Requests::storedId(scope, call, commentId))
        return false;
    return client.doDelete(commentPath(kind, entryId, commentId), scope);
}

} // namespace

bool JSONClient::createLogEntryComment(int entryId, Qorm::LogEntryCommentThreadData &comment)
{
    return createComment(*this, logEntries, entryId, comment);
}

QList<Qorm::LogEntryCommentThreadData> JSONClient::getLogEntryComments(int entryId)
{
    return getComments(*this, logEntries, entryId);
}

QList<Qorm::LogEntryCommentThreadData> JSONClient::getEmbeddedLogEntryComments(int entryId, bool includeComments)
{
    return getEmbeddedComments(*this, logEntries, entryId, includeComments);
}

bool JSONClient::getLogEntryComment(int entryId, int commentId, Qorm::LogEntryCommentThreadData &comment)
{
    return getComment(*this, logEntries, entryId, commentId, comment);
}

bool JSONClient::updateLogEntryComment(int entryId, int commentId, const Qorm::LogEntryCommentThreadData &comment)
{
    return updateComment(*this, logEntries, entryId, commentId, comment);
}

bool JSONClient::deleteLogEntryComment(int entryId, int commentId)
{
    return deleteComment(*this, logEntries, entryId, commentId);
}

bool JSONClient::createSequenceMarkerComment(int entryId, Qorm::LogEntryCommentThreadData &comment)
{
    return createComment(*this, sequenceMarkers, entryId, comment);
}

QList<Qorm::LogEntryCommentThreadData> JSONClient::getSequenceMarkerComments(int entryId)
{
    return getComments(*this, sequenceMarkers, entryId);
}

QList<Qorm::LogEntryCommentThreadData> JSONClient::getEmbeddedSequenceMarkerComments(int entryId, bool includeComments)
{
    return getEmbeddedComments(*this, sequenceMarkers, entryId, includeComments);
}

bool JSONClient::getSequenceMarkerComment(int entryId, int commentId, Qorm::LogEntryCommentThreadData &comment)
{
    return getComment(*this, sequenceMarkers, entryId, commentId, comment);
}

bool JSONClient::updateSequenceMarkerComment(int entryId, int commentId, const Qorm::LogEntryCommentThreadData &comment)
{
    return updateComment(*this, sequenceMarkers, entryId, commentId, comment);
}

bool JSONClient::deleteSequenceMarkerComment(int entryId, int commentId)
{
    return deleteComment(*this, sequenceMarkers, entryId, commentId);
}

QList<Qorm::LogEntryCommentThreadData> JSONClient::getClipLogEntryComments(int clipId, int logEntryId)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getClipLogEntryComments", clipId))
        return {};
    QByteArray reply;
    if (!doGet(QStringLiteral("/clips/%1?markers=true&marker_comments=true").arg(clipId), scope, reply, QString(),
            QString()))
        return {};
    return Requests::clipLogEntryCommentsFromReply(reply, logEntryId, scope);
}

} // namespace Metadata
