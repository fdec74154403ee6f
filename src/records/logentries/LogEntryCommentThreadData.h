#pragma once

#include "records/base/CustomSystemData.h"

#include <QMetaType>

namespace Qorm {

// Field numbers of a comment, shared with the database layer's column values.
enum LogEntryCommentThreadField {
    CommentThreadCommentId = 0,
    CommentThreadEntryId = 1,
    CommentThreadCreated = 2,
    CommentThreadEdited = 3,
    CommentThreadUser = 4,
    CommentThreadComment = 5,
    CommentThreadReplyingTo = 6,
    CommentThreadResolved = 7
};

// One comment of the thread of a log entry or sequence marker (the entry ID names it): who
// wrote what when, which comment it answers and whether it is resolved. It carries no custom
// fields.
class LogEntryCommentThreadData : public CustomSystemData
{
public:
    LogEntryCommentThreadData() = default;
    // The comment ID stays -1; marks nothing.
    LogEntryCommentThreadData(int entryId, const QDateTime &created, const QDateTime &edited, const QString &user,
        const QString &comment, int replyingTo, bool resolved);

    int commentId() const { return m_commentId; }
    void setCommentId(int id);
    int entryId() const { return m_entryId; }
    void setEntryId(int id);
    QDateTime created() const { return m_created; }
    void setCreated(const QDateTime &created);
    QDateTime edited() const { return m_edited; }
    void setEdited(const QDateTime &edited);
    QString user() const { return m_user; }
    void setUser(const QString &user);
    QString comment() const { return m_comment; }
    void setComment(const QString &comment);
    // The comment ID answered; 0 or below for none.
    int replyingTo() const { return m_replyingTo; }
    void setReplyingTo(int id);
    bool resolved() const { return m_resolved; }
    void setResolved(bool resolved);

    void clearSpecificDirty(int field) { clearDirty(field); }
    void clearDirtyFlags() { clearDirty(); }

    // Every key in the full form; only marked keys, the comment ID included, in the dirty-only form.
    QVariant toJSON(int flags) const override;
    // Clears all marks first; marks user, comment, replying-to and resolved when read.
    bool fromJSON(const QVariant &value) override;

    // Unmarks the fields equal to other's (the edited time keeps its mark) and takes other's
    // entry ID when it differs.
    void flattenDirtyFields(const LogEntryCommentThreadData &other);
    bool equivalentTo(const LogEntryCommentThreadData &other, bool compareEdited) const;
    bool operator==(const LogEntryCommentThreadData &other) const { return equivalentTo(other, true); }
    bool operator!=(const LogEntryCommentThreadData &other) const { return !equivalentTo(other, true); }

private:
    int m_commentId = -1;
    int m_entryId = -1;
    QDateTime m_created;
    QDateTime m_edited;
    QString m_user;
    QString m_comment;
    int m_replyingTo = -1;
    bool m_resolved = false;
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::LogEntryCommentThreadData)
