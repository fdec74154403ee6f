#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Readers of the metadata service's replies to the clip listing, proxy-link, comment-thread
// and interchange requests. Each takes the reply bytes as they came.
namespace Qorm {
class ClipData;
class ClipProxyLinkData;
class LogEntryCommentThreadData;
class ProxyLinkData;
} // namespace Qorm

namespace Interchange {
struct FileData;
}

namespace Util {
class JSONClientLastError;
}

namespace Metadata::Requests {

// A list of links, or one link for a single value; JSON null gives none. A reply that is no JSON
// or an error object gives none and is a failed read ("Invalid reply").
QList<Qorm::ProxyLinkData> proxyLinksFromReply(const QByteArray &reply, Util::JSONClientLastError &scope);
// The same rule for a clip's location records.
QList<Qorm::ClipProxyLinkData> clipProxyLinkDataFromReply(const QByteArray &reply, Util::JSONClientLastError &scope);
// A list of clips, or one clip (an object) as a list of one, unmarked; any other reply gives none
// and "Invalid reply".
QList<Qorm::ClipData> clipsListOrSingleFromReply(const QByteArray &reply, Util::JSONClientLastError &scope);
// The reply text up to its first zero byte with every double quote taken out; nothing else
// of JSON is undone. A reply that is markup (a sign-in page) or a JSON object or list, whole or
// cut short, is no folder: empty, and a failed read.
QString defaultDirectoryFromReply(const QByteArray &reply, Util::JSONClientLastError &scope);

// Every element of a list as a comment (one that is no object gives an empty comment), unmarked;
// any other value gives none. A reply that is no list is a failed read.
QList<Qorm::LogEntryCommentThreadData> commentsFromList(const QVariant &list);
QList<Qorm::LogEntryCommentThreadData> commentsFromReply(const QByteArray &reply, Util::JSONClientLastError &scope);
// The "comments" list of an object (what names it, "a log entry"); none without the key. A reply
// that is no object is a failed read.
QList<Qorm::LogEntryCommentThreadData> embeddedCommentsFromReply(
    const QByteArray &reply, Util::JSONClientLastError &scope, const char *what);
// The comments of every capture marker ("capture", "markers") whose "log_entry_id" (0 when
// absent) is the given one, marker by marker. A reply that is no clip object is a failed read.
QList<Qorm::LogEntryCommentThreadData> clipLogEntryCommentsFromReply(
    const QByteArray &reply, int logEntryId, Util::JSONClientLastError &scope);
// The new comment's id: the reply as decimal text, surrounding blanks allowed; 0 when it is
// not a decimal number above 0.
int commentIdFromReply(const QByteArray &reply);

// A built AAF file: the bytes as they came under a fresh UUID name with the suffix.
Interchange::FileData interchangeFileFromReply(const QByteArray &reply, const QString &suffix);

} // namespace Metadata::Requests
