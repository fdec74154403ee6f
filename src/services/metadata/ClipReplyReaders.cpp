#include "services/metadata/ClipReplyReaders.h"

#include "records/assets/ClipData.h"
#include "records/base/RecordList.h"
#include "records/interchange/InterchangeData.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/proxies/ProxyLinkData.h"
#include "services/metadata/RecordRequests.h"
#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

namespace Metadata::Requests {

QList<Qorm::ProxyLinkData> proxyLinksFromReply(const QByteArray &reply)
{
    return Qorm::ProxyLinkData::listFromJSON(JSON::JSONToVariant(reply));
}

QList<Qorm::ClipProxyLinkData> clipProxyLinkDataFromReply(const QByteArray &reply)
{
    return Qorm::recordListFromJSON<Qorm::ClipProxyLinkData>(JSON::JSONToVariant(reply));
}

QList<Qorm::ClipData> clipsListOrSingleFromReply(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    return recordsFrom<Qorm::ClipData>(recordElements(JSON::JSONToVariant(reply), scope));
}

QString defaultDirectoryFromReply(const QByteArray &reply)
{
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

QList<Qorm::LogEntryCommentThreadData> commentsFromReply(const QByteArray &reply)
{
    return commentsFromList(JSON::JSONToVariant(reply));
}

QList<Qorm::LogEntryCommentThreadData> embeddedCommentsFromReply(const QByteArray &reply)
{
    return commentsFromList(JSON::JSONToVariant(reply).toMap().value(QStringLiteral("comments")));
}

QList<Qorm::LogEntryCommentThreadData> clipLogEntryCommentsFromReply(const QByteArray &reply, int logEntryId)
{
    QList<Qorm::LogEntryCommentThreadData> comments;
    const QVariantMap capture = JSON::JSONToVariant(reply).toMap().value(QStringLiteral("capture")).toMap();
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
