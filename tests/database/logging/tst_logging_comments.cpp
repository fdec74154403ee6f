// Comment threads of log entries: written, read in the order they were written, updated field
// by field and deleted.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/logging/Logging.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;

namespace {

// Both tables are emptied before each test. The entries table matters as well as the comments,
// because creating a comment depends on whether its entry has a row.
const QStringList gTables = {QStringLiteral("velmorant.logging_comments"), QStringLiteral("velmorant.logging")};

// All times share one fixed day, so only hour and minute tell them apart. The explicit UTC spec
// keeps them independent of the machine's zone.
QDateTime utc(int hour, int minute)
{
    return QDateTime(QDate(2024, 3, 1), QTime(hour, minute), Qt::UTC);
}

} // namespace

// Qt Test calls initTestCase() once, then init() before each test function and again before each
// data row, so every case starts from the same five comments and three entries and may change them
// freely. The tests act through SQL::Logging and check the stored result over a separate
// DirectConnection, so a mistake made alike in writing and reading back does not hide itself.
class TestLoggingComments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void create();
    void createRefused_data();
    void createRefused();
    void threadOrder();
    void readOne_data();
    void readOne();
    void update_data();
    void update();
    void updateKeepsMarksOfFailedFields();
    void remove();
    void fieldTable();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestLoggingComments::initTestCase()
{
    // QVERIFY returns from the function on failure, so the server is not asked for without a valid
    // environment, and a failure here keeps the tests from running.
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Entry 7 has a thread in which the rows were written out of order: comment 30 (09:00) is the
// first, 20 and 10 (both 09:05) answer it, 25 (08:00) is the oldest.
// Entry 8 has comment 40.
void TestLoggingComments::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    const QString insert
        = QStringLiteral("INSERT INTO velmorant.logging_comments ( comment_id, entry_id, created, "
                         "edited, user, comment, replying_to, resolved ) VALUES( ?, ?, ?, ?, ?, ?, ?, ? )");
    const QVariant noTime(QVariant::DateTime);
    // Insertion order is 20, 10, 30, 25, which matches neither time nor id order. Only 20 has an
    // edit time and only 10 is resolved.
    QVERIFY(direct.exec(insert, {20, 7, utc(9, 5), utc(9, 6), "grace", "reply", 30, 0}));
    QVERIFY(direct.exec(insert, {10, 7, utc(9, 5), noTime, "ada", "second reply", 30, 1}));
    QVERIFY(direct.exec(insert, {30, 7, utc(9, 0), noTime, "ada", "first", -1, 0}));
    QVERIFY(direct.exec(insert, {25, 7, utc(8, 0), noTime, "lin", "oldest", -1, 0}));
    QVERIFY(direct.exec(insert, {40, 8, utc(9, 0), noTime, "ada", "other entry", -1, 0}));
    // Entry 9 gets no comment, so create() can expect a count of exactly 1 there. Ids such as 70
    // and 99 must stay without a row.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.logging ( entry_id, chain_id, name ) VALUES ( 7, 1, "
                                       "'a' ), ( 8, 1, 'b' ), ( 9, 1, 'c' )")));
}

void TestLoggingComments::cleanupTestCase()
{
    // The check covers a run that ended before any connection instance was made.
    if (Connection::haveInstance())
        Connection::remove();
}

// Stored in UTC whatever the local zone; the edit time is not inserted; -1 answers nothing.
void TestLoggingComments::create()
{
    // In POSIX notation ZUR-5 lies five hours ahead of UTC, so 10:30 UTC is 15:30 local. The zone
    // has to be pinned before toLocalTime() below. With a local zone equal to UTC, a missing
    // conversion would go unnoticed.
    PinnedTimeZone zone("ZUR-5");
    // The quote, semicolon and dashes in the text would break a statement that had the value
    // pasted into it.
    Qorm::LogEntryCommentThreadData comment(
        9, utc(10, 30).toLocalTime(), utc(11, 0), QStringLiteral("ada"), QStringLiteral("it's; --"), -1, true);
    QVERIFY(SQL::Logging::createCommentThreadEntry(comment));
    // The new id is written back into the object passed in. It exceeds 40, the highest id the
    // fixture inserts, and setting it marks the id field dirty.
    QVERIFY(comment.commentId() > 40);
    QVERIFY(comment.isDirty(Qorm::CommentThreadCommentId));

    DirectConnection direct;
    // The server formats the time itself, so no conversion on the Qt side can mask a wrong value:
    // a stored local time would show as 15:30.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATE_FORMAT(created, '%H:%i') FROM velmorant.logging_comments "
                                       "WHERE comment_id = ?"),
                     {comment.commentId()})
                 .toString(),
        QStringLiteral("10:30"));
    QVERIFY(direct
                .value(QStringLiteral("SELECT edited FROM velmorant.logging_comments WHERE comment_id = ?"),
                    {comment.commentId()})
                .isNull());
    // A NULL would come out of toInt() as 0, so this also proves that -1 itself is stored.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT replying_to FROM velmorant.logging_comments WHERE comment_id = ?"),
                     {comment.commentId()})
                 .toInt(),
        -1);

    const Qorm::LogEntryCommentThreadData read = SQL::Logging::getCommentThreadEntry(comment.commentId());
    QCOMPARE(read.entryId(), 9);
    QCOMPARE(read.created(), utc(10, 30));
    // QDateTime equality compares instants, so the comparison above would also pass for a local
    // time; the spec needs its own check.
    QCOMPARE(read.created().timeSpec(), Qt::UTC);
    QCOMPARE(read.comment(), QStringLiteral("it's; --"));
    QVERIFY(read.resolved());
    QCOMPARE(SQL::Logging::getCommentThreadCount(9), 1);
}

void TestLoggingComments::createRefused_data()
{
    QTest::addColumn<int>("entry");
    QTest::newRow("entry id -1") << -1;
    QTest::newRow("entry id 0") << 0;
    // A positive id passes a plain range check, so this row needs the lookup in the entries table,
    // which holds only 7, 8 and 9.
    QTest::newRow("entry without row") << 70;
}

// A comment on no log entry is refused, and nothing is written.
void TestLoggingComments::createRefused()
{
    QFETCH(int, entry);
    Qorm::LogEntryCommentThreadData comment(
        entry, utc(10, 0), QDateTime(), QStringLiteral("ada"), QStringLiteral("lost"), -1, false);
    QVERIFY(!SQL::Logging::createCommentThreadEntry(comment));
    QCOMPARE(comment.commentId(), -1);
    // Five is the number of comments init() inserts.
    QCOMPARE(DirectConnection().count(QStringLiteral("velmorant.logging_comments")), 5);
}

// Oldest first, a reply after what it answers even when the rows came the other way round.
void TestLoggingComments::threadOrder()
{
    QList<int> ids;
    for (const Qorm::LogEntryCommentThreadData &comment : SQL::Logging::getCommentThread(7))
        ids << comment.commentId();
    // 25 (08:00) and 30 (09:00) go by time. 10 and 20 tie at 09:05, so the lower id comes first,
    // although 20 was inserted earlier.
    QCOMPARE(ids, (QList<int> {25, 30, 10, 20}));
    QCOMPARE(SQL::Logging::getCommentThreadCount(7), 4);
    QCOMPARE(SQL::Logging::getCommentThreadCount(99), 0);
    QVERIFY(SQL::Logging::getCommentThread(99).isEmpty());
    // The log starts after the valid reads, so it covers just the calls with ids below 1. Those
    // give -1, an empty list or a default comment without sending a statement, whereas the unknown
    // entry 99 counts as 0.
    DatabaseTest::StatementLog log;
    QCOMPARE(SQL::Logging::getCommentThreadCount(0), -1);
    QVERIFY(SQL::Logging::getCommentThread(-1).isEmpty());
    QCOMPARE(SQL::Logging::getCommentThreadEntry(0).commentId(), -1);
    QVERIFY(log.statements().isEmpty());
}

void TestLoggingComments::readOne_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("replyingTo");
    QTest::addColumn<QDateTime>("edited");

    QTest::newRow("a reply, edited") << 20 << 7 << "grace" << 30 << utc(9, 6);
    QTest::newRow("answers nothing") << 30 << 7 << "ada" << -1 << QDateTime();
    QTest::newRow("no such comment") << 99 << -1 << QString() << -1 << QDateTime();
    QTest::newRow("id 0") << 0 << -1 << QString() << -1 << QDateTime();
}

void TestLoggingComments::readOne()
{
    QFETCH(int, id);
    QFETCH(int, entry);
    QFETCH(QString, user);
    QFETCH(int, replyingTo);
    QFETCH(QDateTime, edited);

    const Qorm::LogEntryCommentThreadData comment = SQL::Logging::getCommentThreadEntry(id);
    // An expected entry of -1 marks the rows where nothing is found; the comment then keeps -1 as
    // its id, not the id asked for.
    QCOMPARE(comment.commentId(), entry == -1 ? -1 : id);
    QCOMPARE(comment.entryId(), entry);
    QCOMPARE(comment.user(), user);
    QCOMPARE(comment.replyingTo(), replyingTo);
    QCOMPARE(comment.edited().isValid(), edited.isValid());
    if (edited.isValid())
        QCOMPARE(comment.edited(), edited);
}

void TestLoggingComments::update_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("statements");

    // Each dirty field is sent as its own UPDATE, so text and edit time make 2. Id 99 also sends
    // both, but they match no row, hence Unchanged; ids below 1 are refused before any statement.
    QTest::newRow("stored comment") << 30 << int(Database::Util::Updated) << 2;
    QTest::newRow("no such comment") << 99 << int(Database::Util::Unchanged) << 2;
    QTest::newRow("comment id 0") << 0 << int(Database::Util::UpdateFailed) << 0;
    QTest::newRow("comment id -1") << -1 << int(Database::Util::UpdateFailed) << 0;
}

void TestLoggingComments::update()
{
    QFETCH(int, id);
    QFETCH(int, result);
    QFETCH(int, statements);

    Qorm::LogEntryCommentThreadData comment;
    comment.setCommentId(id);
    // Clearing after setCommentId() leaves only the two fields set below marked, which the
    // expected statement count relies on.
    comment.clearDirtyFlags();
    comment.setComment(QStringLiteral("edited text"));
    comment.setEdited(utc(12, 0));
    DatabaseTest::StatementLog log;
    QCOMPARE(int(SQL::Logging::updateEntry(comment)), result);
    QCOMPARE(log.statements().filter(QStringLiteral("UPDATE velmorant.logging_comments")).size(), statements);
    // Unchanged clears the marks too: only a failed update may leave fields dirty.
    if (result != int(Database::Util::UpdateFailed))
        QVERIFY(!comment.isDirty());
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("velmorant.logging_comments WHERE comment = 'edited text'")),
        result == int(Database::Util::Updated) ? 1 : 0);
}

void TestLoggingComments::updateKeepsMarksOfFailedFields()
{
    DirectConnection direct;
    // Makes the update that sets resolved to 1 fail, while other columns can still be written.
    // Being declared after direct, the injector is destroyed before the connection it was given.
    FailureInjector refuse(direct, QStringLiteral("velmorant.logging_comments"), FailureInjector::Event::Update,
        QStringLiteral("resolved"), 1);
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));

    Qorm::LogEntryCommentThreadData comment = SQL::Logging::getCommentThreadEntry(30);
    comment.clearDirtyFlags();
    comment.setResolved(true);
    comment.setComment(QStringLiteral("changed"));
    // One refused field makes the whole result UpdateFailed, yet the text is stored and loses its
    // mark. Fields are not rolled back together, and the remaining mark tells which one is still
    // unsaved.
    QCOMPARE(SQL::Logging::updateEntry(comment), Database::Util::UpdateFailed);
    QVERIFY(comment.isDirty(Qorm::CommentThreadResolved));
    QVERIFY(!comment.isDirty(Qorm::CommentThreadComment));
    QCOMPARE(
        direct.value(QStringLiteral("SELECT comment FROM velmorant.logging_comments WHERE comment_id = 30")).toString(),
        QStringLiteral("changed"));
}

// Replies stay when what they answer goes.
void TestLoggingComments::remove()
{
    QVERIFY(SQL::Logging::deleteComment(30));
    QVERIFY(!SQL::Logging::deleteComment(0));
    QVERIFY(!SQL::Logging::deleteComment(-1));
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("velmorant.logging_comments")), 4);
    // Comments 10 and 20 still carry replying_to = 30 although that row is gone, so readers of a
    // thread must cope with a reply to a missing comment.
    QCOMPARE(direct.count(QStringLiteral("velmorant.logging_comments WHERE replying_to = 30")), 2);
}

void TestLoggingComments::fieldTable()
{
    QCOMPARE(SQL::Logging::fieldName(Qorm::CommentThreadReplyingTo), QStringLiteral("replying_to"));
    Qorm::LogEntryCommentThreadData comment;
    // A creation time that was never set has to reach the database as NULL, not as some default
    // date.
    QVERIFY(SQL::Logging::dbvalue(comment, Qorm::CommentThreadCreated).isNull());

    DirectConnection direct;
    // MariaDB converts TIMESTAMP columns through the session time zone but returns DATETIME as
    // written, so the UTC values hold only with this column type.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE TABLE_SCHEMA = "
                                       "'velmorant' AND TABLE_NAME = 'logging_comments' AND COLUMN_NAME = "
                                       "'created'"))
                 .toString(),
        QStringLiteral("datetime"));
}

QTEST_GUILESS_MAIN(TestLoggingComments)
#include "tst_logging_comments.moc"
