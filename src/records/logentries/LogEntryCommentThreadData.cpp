/*
 * Holds one comment of a discussion thread, turns it into JSON and back, and tracks which fields a
 * caller has changed. Each setter hands setField the member together with its field number, and
 * toJSON later asks writesField about that same number, so the marks decide what a dirty-only
 * write sends. To send just the real edits, a caller can fill the record with fromJSON, change it
 * through the setters, drop the marks that match another copy with flattenDirtyFields and then
 * call toJSON.
 */
#include "records/logentries/LogEntryCommentThreadData.h"

namespace Qorm {

namespace {

const QString commentIdKey = QStringLiteral("comment_id");
const QString entryIdKey = QStringLiteral("entry_id");
const QString createdKey = QStringLiteral("created");
const QString editedKey = QStringLiteral("edited");
const QString userKey = QStringLiteral("user");
const QString commentKey = QStringLiteral("comment");
const QString replyingToKey = QStringLiteral("replying_to");
const QString resolvedKey = QStringLiteral("resolved");

} // namespace

// Fills the members directly instead of through the setters, so a dirty-only toJSON right after
// construction gives an empty map; a new comment has to be written in the full form.
LogEntryCommentThreadData::LogEntryCommentThreadData(int entryId, const QDateTime &created, const QDateTime &edited,
    const QString &user, const QString &comment, int replyingTo, bool resolved)
    : m_entryId(entryId)
    , m_created(created)
    , m_edited(edited)
    , m_user(user)
    , m_comment(comment)
    , m_replyingTo(replyingTo)
    , m_resolved(resolved)
{
}

void LogEntryCommentThreadData::setCommentId(int id)
{
    setField(m_commentId, id, CommentThreadCommentId);
}

void LogEntryCommentThreadData::setEntryId(int id)
{
    setField(m_entryId, id, CommentThreadEntryId);
}

void LogEntryCommentThreadData::setCreated(const QDateTime &created)
{
    setField(m_created, created, CommentThreadCreated);
}

void LogEntryCommentThreadData::setEdited(const QDateTime &edited)
{
    setField(m_edited, edited, CommentThreadEdited);
}

void LogEntryCommentThreadData::setUser(const QString &user)
{
    setField(m_user, user, CommentThreadUser);
}

// Leaves the edited time alone; a caller that wants it to move with the text must call setEdited
// as well.
void LogEntryCommentThreadData::setComment(const QString &comment)
{
    setField(m_comment, comment, CommentThreadComment);
}

void LogEntryCommentThreadData::setReplyingTo(int id)
{
    setField(m_replyingTo, id, CommentThreadReplyingTo);
}

void LogEntryCommentThreadData::setResolved(bool resolved)
{
    setField(m_resolved, resolved, CommentThreadResolved);
}

QVariant LogEntryCommentThreadData::toJSON(int flags) const
{
    QVariantMap map;
    if (writesField(flags, CommentThreadCommentId))
        map.insert(commentIdKey, m_commentId);
    if (writesField(flags, CommentThreadEntryId))
        map.insert(entryIdKey, toIntOrNull(m_entryId));
    if (writesField(flags, CommentThreadCreated))
        map.insert(createdKey, dateToStringOrNull(m_created));
    if (writesField(flags, CommentThreadEdited))
        map.insert(editedKey, dateToStringOrNull(m_edited));
    if (writesField(flags, CommentThreadUser))
        map.insert(userKey, m_user);
    if (writesField(flags, CommentThreadComment))
        map.insert(commentKey, m_comment);
    if (writesField(flags, CommentThreadReplyingTo))
        map.insert(replyingToKey, toIntOrNull(m_replyingTo));
    if (writesField(flags, CommentThreadResolved))
        map.insert(resolvedKey, m_resolved);
    return map;
}

bool LogEntryCommentThreadData::fromJSON(const QVariant &value)
{
    // Without this, marks from earlier edits would survive the load and go out again with the next
    // dirty-only write.
    clearDirty();
    const QVariantMap map = value.toMap();
    // -1 stands for no field, so the value is stored without a mark; 0 could not serve here, as it
    // is the number of the comment ID.
    readField(map, commentIdKey, -1, [this](const QVariant &v) { m_commentId = v.toInt(); });
    readField(map, entryIdKey, -1, [this](const QVariant &v) { m_entryId = v.toInt(); });
    // A date that does not parse leaves the field as it was.
    readField(map, createdKey, -1, [this](const QVariant &v) { dateFromStringInto(v.toString(), m_created); });
    readField(map, editedKey, -1, [this](const QVariant &v) { dateFromStringInto(v.toString(), m_edited); });
    readField(map, userKey, CommentThreadUser, [this](const QVariant &v) { m_user = v.toString(); });
    readField(map, commentKey, CommentThreadComment, [this](const QVariant &v) { m_comment = v.toString(); });
    readField(map, replyingToKey, CommentThreadReplyingTo, [this](const QVariant &v) { m_replyingTo = v.toInt(); });
    readField(map, resolvedKey, CommentThreadResolved, [this](const QVariant &v) { m_resolved = v.toBool(); });
    return true;
}

void LogEntryCommentThreadData::flattenDirtyFields(const LogEntryCommentThreadData &other)
{
    if (m_commentId == other.m_commentId)
        clearDirty(CommentThreadCommentId);
    // The one comparison that can also change a value: other's entry ID is assigned directly
    // rather than through setEntryId, so it adds no mark.
    if (m_entryId == other.m_entryId)
        clearDirty(CommentThreadEntryId);
    else
        m_entryId = other.m_entryId;
    if (m_created == other.m_created)
        clearDirty(CommentThreadCreated);
    if (m_user == other.m_user)
        clearDirty(CommentThreadUser);
    if (m_comment == other.m_comment)
        clearDirty(CommentThreadComment);
    if (m_replyingTo == other.m_replyingTo)
        clearDirty(CommentThreadReplyingTo);
    if (m_resolved == other.m_resolved)
        clearDirty(CommentThreadResolved);
}

// Marks play no part. Two copies that differ just in edited times of 10:00 and 10:05 are
// equivalent with compareEdited false and different with it true, which is what operator== passes.
bool LogEntryCommentThreadData::equivalentTo(const LogEntryCommentThreadData &other, bool compareEdited) const
{
    return m_commentId == other.m_commentId && m_entryId == other.m_entryId && m_created == other.m_created
        && (!compareEdited || m_edited == other.m_edited) && m_user == other.m_user && m_comment == other.m_comment
        && m_replyingTo == other.m_replyingTo && m_resolved == other.m_resolved;
}

} // namespace Qorm
