#include "services/metadata/ClipReplyReaders.h"

#include "records/assets/ClipData.h"
#include "records/base/RecordList.h"
#include "records/interchange/InterchangeData.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/proxies/ProxyLinkData.h"
#include "services/metadata/RecordRequests.h"
#include "util/json/JSON.h"
#include "util/json/JsonText.h"
#include "util/uuid/Uuid.h"

namespace Metadata::Requests {

namespace {

// A reply that reads as links (a list, one value, or null for none): no JSON and an error object do not.
bool linksReply(const QByteArray &reply, const QVariant &value, Util::JSONClientLastError &scope, const char *what)
{
    if (value.isValid() && !isErrorObject(value))
        return true;
    answeredOtherwise(
        scope, reply, value, QStringLiteral("a list of ") + QLatin1String(what), QStringLiteral("Invalid reply"));
    return false;
}

} // namespace

QList<Qorm::ProxyLinkData> proxyLinksFromReply(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    const QVariant value = JSON::JSONToVariant(reply);
    if (!linksReply(reply, value, scope, "proxy links"))
        return {};
    return Qorm::ProxyLinkData::listFromJSON(value);
}

QList<Qorm::ClipProxyLinkData> clipProxyLinkDataFromReply(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    const QVariant value = JSON::JSONToVariant(reply);
    if (!linksReply(reply, value, scope, "clip locations"))
        return {};
    return Qorm::recordListFromJSON<Qorm::ClipProxyLinkData>(value);
}

QList<Qorm::ClipData> clipsListOrSingleFromReply(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    return recordsFrom<Qorm::ClipData>(recordElements(reply, JSON::JSONToVariant(reply), scope, "clips"));
}

QString defaultDirectoryFromReply(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    // A folder comes as a JSON text or as the bare text; an object or a list, whole or cut short,
    // and markup (a sign-in page) are no folder.
    const QByteArray start = reply.trimmed().left(1);
    if (start == "{" || start == "[" || start == "<") {
        const QVariant container = JSON::readText(reply);
        answeredOtherwise(scope, reply, container, QStringLiteral("a folder"));
        return QString();
    }
    const int end = reply.indexOf('\0');
    QString text = QString::fromUtf8(end < 0 ? reply : reply.left(end));
    text.remove(QLatin1Char('"'));
    return text;
}

QList<Qorm::LogEntryCommentThreadData> commentsFromList(const QVariant &list)
{
    QList<Qorm::LogEntryCommentThreadData> comments;
    if (list.type() != QVariant::List)
        return comments;
    const QVariantList elements = list.toList();
    for (const QVariant &element : elements) {
        Qorm::LogEntryCommentThreadData comment;
        comment.fromJSON(element);
        // Only what the user changes later is sent back.
        comment.clearDirty();
        comments.append(comment);
    }
    return comments;
}

QList<Qorm::LogEntryCommentThreadData> commentsFromReply(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    const QVariant value = JSON::JSONToVariant(reply);
    if (!listReply(reply, value, scope, "comments"))
        return {};
    return commentsFromList(value);
}

QList<Qorm::LogEntryCommentThreadData> embeddedCommentsFromReply(
    const QByteArray &reply, Util::JSONClientLastError &scope, const char *what)
{
    const QVariant value = JSON::JSONToVariant(reply);
    if (!recordReply(reply, value, scope, what))
        return {};
    return commentsFromList(value.toMap().value(QStringLiteral("comments")));
}

QList<Qorm::LogEntryCommentThreadData> clipLogEntryCommentsFromReply(
    const QByteArray &reply, int logEntryId, Util::JSONClientLastError &scope)
{
    QList<Qorm::LogEntryCommentThreadData> comments;
    const QVariant value = JSON::JSONToVariant(reply);
    if (!recordReply(reply, value, scope, RecordWords<Qorm::ClipData>::one))
        return comments;
    const QVariantMap capture = value.toMap().value(QStringLiteral("capture")).toMap();
    const QVariantList markers = capture.value(QStringLiteral("markers")).toList();
    for (const QVariant &element : markers) {
        const QVariantMap marker = element.toMap();
        if (marker.value(QStringLiteral("log_entry_id")).toInt() == logEntryId)
            comments += commentsFromList(marker.value(QStringLiteral("comments")));
    }
    return comments;
}

int commentIdFromReply(const QByteArray &reply)
{
    const QByteArray text = reply.trimmed();
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
    }
    bool ok = false;
    const int id = text.toInt(&ok);
    return ok && id > 0 ? id : 0;
}

Interchange::FileData interchangeFileFromReply(const QByteArray &reply, const QString &suffix)
{
    Interchange::FileData file;
    file.fileName = uuidToStrippedString(createRandomUuid()) + suffix;
    file.data = reply;
    return file;
}

} // namespace Metadata::Requests
