/*
 * Checks how a comment record keeps its fields and its dirty marks in step. Setters mark a field
 * when its value changes, toJSON(1) writes the marked fields and toJSON(0) the full form, and
 * fromJSON drops the old marks and sets new ones for what it reads. flattenDirtyFields and
 * equivalentTo then compare two records. Many tests start from fullComment(), which already
 * carries the mark of its comment ID.
 */
#include "records/logentries/LogEntryCommentThreadData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

// Fixed times in UTC keep the golden texts the same in whatever time zone the test runs.
const QDateTime created(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
const QDateTime edited(QDate(2021, 3, 5), QTime(8, 9, 10), Qt::UTC);

LogEntryCommentThreadData fullComment()
{
    LogEntryCommentThreadData comment(12, created, edited, QStringLiteral("ana"), QStringLiteral("Offside?"), 3, true);
    // The constructor takes no comment ID and leaves it at -1. Setting it here marks it, which
    // setters() relies on.
    comment.setCommentId(7);
    return comment;
}

} // namespace

class TestCommentThread : public QObject
{
    Q_OBJECT

private slots:
    void defaultFullForm();
    void fullForm();
    void dirtyForm();
    void roundTripThroughText();
    void readingClearsAndMarks();
    void readingDates();
    void setters();
    void flattening();
    void equivalence();
};

void TestCommentThread::defaultFullForm()
{
    QCOMPARE_GOLDEN(LogEntryCommentThreadData().toJSON(0), "records/logentries/golden/comment-default.json");
    QVERIFY(LogEntryCommentThreadData().toJSON(1).toMap().isEmpty());
}

void TestCommentThread::fullForm()
{
    QCOMPARE_GOLDEN(fullComment().toJSON(0), "records/logentries/golden/comment-full.json");
}

void TestCommentThread::dirtyForm()
{
    LogEntryCommentThreadData comment = fullComment();
    comment.clearDirtyFlags();
    comment.setComment(QStringLiteral("Offside!"));
    QCOMPARE_GOLDEN(comment.toJSON(1), "records/logentries/golden/comment-dirty.json");
    // A reply target of 0 is written as null: the key is in the map, but its value is invalid.
    comment.setReplyingTo(0);
    comment.setCommentId(8);
    comment.clearSpecificDirty(CommentThreadComment);
    const QVariantMap map = comment.toJSON(1).toMap();
    QCOMPARE(map.keys(), (QStringList {QStringLiteral("comment_id"), QStringLiteral("replying_to")}));
    QVERIFY(!map.value(QStringLiteral("replying_to")).isValid());
}

void TestCommentThread::roundTripThroughText()
{
    LogEntryCommentThreadData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(fullComment().toJSON(0)))));
    QVERIFY(read == fullComment());
    // Reading marks the user, the text, the reply target and the resolved flag. Both IDs and both
    // dates are read without a mark.
    QCOMPARE(read.dirty(), (QSet<int> {4, 5, 6, 7}));
    // The default's nulls read back as 0 for the IDs.
    LogEntryCommentThreadData fromDefault;
    fromDefault.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(LogEntryCommentThreadData().toJSON(0))));
    // The comment ID is the exception and stays at -1.
    QCOMPARE(fromDefault.commentId(), -1);
    QCOMPARE(fromDefault.entryId(), 0);
    QCOMPARE(fromDefault.replyingTo(), 0);
    QVERIFY(fromDefault.created().isNull());
}

void TestCommentThread::readingClearsAndMarks()
{
    LogEntryCommentThreadData comment = fullComment();
    comment.setEdited(QDateTime());
    QVERIFY(comment.isDirty());
    // Earlier marks, here of the comment ID and the edited date, are dropped by reading. The entry
    // ID "x" is no number and becomes 0.
    QVERIFY(comment.fromJSON(
        QVariantMap {{QStringLiteral("entry_id"), QStringLiteral("x")}, {QStringLiteral("resolved"), false}}));
    QCOMPARE(comment.dirty(), QSet<int> {CommentThreadResolved});
    QCOMPARE(comment.entryId(), 0);
    QVERIFY(!comment.resolved());
    QCOMPARE(comment.user(), QStringLiteral("ana"));
    QCOMPARE(comment.commentId(), 7);
}

void TestCommentThread::readingDates()
{
    LogEntryCommentThreadData comment = fullComment();
    MessageCapture capture;
    comment.fromJSON(QVariantMap {
        {QStringLiteral("created"), QStringLiteral("a while ago")}, {QStringLiteral("edited"), QString()}});
    // A date that cannot be parsed leaves the old one in place and logs once, while an empty text
    // clears the date without a message.
    QCOMPARE(comment.created(), created);
    QVERIFY(comment.edited().isNull());
    QVERIFY(!comment.isDirty());
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("invalid date string:")), 1);
}

void TestCommentThread::setters()
{
    LogEntryCommentThreadData comment = fullComment();
    QCOMPARE(comment.dirty(), QSet<int> {CommentThreadCommentId});
    comment.clearDirty();
    comment.setEntryId(12);
    comment.setCreated(created);
    comment.setEdited(edited);
    comment.setUser(QStringLiteral("ana"));
    comment.setResolved(true);
    QVERIFY(!comment.isDirty());
    comment.setEntryId(13);
    // The two dates are exchanged, so both setters see a change.
    comment.setCreated(edited);
    comment.setEdited(created);
    comment.setUser(QStringLiteral("ben"));
    comment.setComment(QString());
    comment.setReplyingTo(-1);
    comment.setResolved(false);
    QCOMPARE(comment.dirty(), (QSet<int> {1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(LogEntryCommentThreadData(1, created, edited, QString(), QString(), 0, false).commentId(), -1);
}

void TestCommentThread::flattening()
{
    const LogEntryCommentThreadData reference = fullComment();
    LogEntryCommentThreadData comment = reference;
    comment.setEntryId(99);
    comment.setEdited(QDateTime());
    comment.setComment(QStringLiteral("other"));
    comment.setUser(QStringLiteral("ana"));
    comment.flattenDirtyFields(reference);
    // A different entry ID is taken from the other comment, its mark left as it was.
    QCOMPARE(comment.entryId(), 12);
    // The comment ID's mark, which came with the copy, is gone because both records hold 7. The
    // edited date and the text differ and stay marked.
    QCOMPARE(comment.dirty(), (QSet<int> {CommentThreadEntryId, CommentThreadEdited, CommentThreadComment}));
}

void TestCommentThread::equivalence()
{
    LogEntryCommentThreadData other = fullComment();
    other.setEdited(QDateTime());
    // The second argument decides whether the edited date counts. Operators == and != behave like
    // true here, and dirty marks do not count.
    QVERIFY(fullComment().equivalentTo(other, false));
    QVERIFY(!fullComment().equivalentTo(other, true));
    QVERIFY(fullComment() != other);
    other = fullComment();
    other.markDirty(CommentThreadUser);
    QVERIFY(fullComment() == other);
    other.setResolved(false);
    QVERIFY(!fullComment().equivalentTo(other, false));
}

QTEST_GUILESS_MAIN(TestCommentThread)
#include "tst_commentthread.moc"
