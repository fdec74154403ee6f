// Scoped transactions on the calling thread's connection, and what a connection lost inside one
// leaves behind: nothing of the transaction, and no later statement in autocommit.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TcpRelay.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"

#include <QThread>
#include <QtTest>

using Database::Connection;
using Database::Transaction;
using DatabaseTest::DirectConnection;

namespace {

const QString gSettings = QStringLiteral("settings");

// Runs on the calling thread's connection, so the row belongs to whichever transaction is open
// there. Returns false if the insert failed.
bool insertUser(const QString &name)
{
    return Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO settings.users ( user ) VALUES( ? )"), gSettings, {name});
}

// Counts through a second connection, which sees only what has been committed.
int users(DirectConnection &direct)
{
    return direct.count(QStringLiteral("settings.users"));
}

// The stored user names in order, joined by ",".
QString userNames(DirectConnection &direct)
{
    // GROUP_CONCAT over no rows gives NULL, which becomes an empty string here. The expectations
    // for rolled back cases rely on that.
    return direct.value(QStringLiteral("SELECT GROUP_CONCAT(user ORDER BY user) FROM settings.users")).toString();
}

} // namespace

// The tests write through the program's connection and mostly look at the outcome through a
// DirectConnection, so that uncommitted rows don't pass for stored ones.
class TestDatabaseTransaction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void commitKeepsTheRows();
    void destructionRollsBack();
    void commitTwiceFails();
    void rollbackAfterCommitFails();
    void explicitRollbackThenDestruction();
    void withoutConnectionInvalid();
    void nestedAreSavepoints_data();
    void nestedAreSavepoints();
    void threeLevels();
    void keepAliveWaitsForTheTransaction();
    void beginsAgainAfterKillWhileIdle();
    void killInsideTransactionFailsTheRest();
    void cutInsideTransactionFailsTheRest();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestDatabaseTransaction::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Closing first drops whatever the preceding test left, such as a connection through a relay. Only
// then are the fixture's server set and a fresh connection opened, which the transactions need
// because they don't open a first one themselves.
void TestDatabaseTransaction::init()
{
    Connection::instance()->close();
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // The settings values are listed before the users whose ids they carry.
    QVERIFY(direct.empty({QStringLiteral("settings.settings_values"), QStringLiteral("settings.users")}));
}

void TestDatabaseTransaction::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestDatabaseTransaction::commitKeepsTheRows()
{
    // Outlives the inner block, so that a rollback logged by the destructor would be seen too.
    MessageCapture capture;
    {
        Transaction transaction(gSettings);
        QVERIFY(transaction.isValid());
        QVERIFY(insertUser(QStringLiteral("a")));
        QVERIFY(insertUser(QStringLiteral("b")));
        QVERIFY(transaction.commit());
    }
    DirectConnection direct;
    QCOMPARE(users(direct), 2);
    QVERIFY(!capture.mentions(QStringLiteral("Rolling back transaction")));
}

// A transaction left without commit() is undone when it goes out of scope. This is logged once, as
// a debug message and not as a warning.
void TestDatabaseTransaction::destructionRollsBack()
{
    MessageCapture capture;
    {
        Transaction transaction(gSettings);
        QVERIFY(insertUser(QStringLiteral("a")));
    }
    DirectConnection direct;
    QCOMPARE(users(direct), 0);
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("Rolling back transaction")), 1);
}

// A successful commit ends the transaction, so the second one has nothing to commit and returns
// false.
void TestDatabaseTransaction::commitTwiceFails()
{
    Transaction transaction(gSettings);
    QVERIFY(insertUser(QStringLiteral("a")));
    QVERIFY(transaction.commit());
    // Set up after the first commit, so that the list holds only what the second one reports.
    MessageCapture capture;
    QVERIFY(!transaction.commit());
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("Trying to commit an invalid transaction!")});
}

// As with a second commit: once committed, the object refuses a rollback and warns. Committing
// without any statement in between succeeds.
void TestDatabaseTransaction::rollbackAfterCommitFails()
{
    Transaction transaction(gSettings);
    QVERIFY(transaction.commit());
    MessageCapture capture;
    QVERIFY(!transaction.rollback());
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("Trying to rollback an invalid transaction!")});
}

void TestDatabaseTransaction::explicitRollbackThenDestruction()
{
    MessageCapture capture;
    {
        Transaction transaction(gSettings);
        QVERIFY(insertUser(QStringLiteral("a")));
        QVERIFY(transaction.rollback());
        // Still open: the destruction rolls back again.
        QVERIFY(transaction.isValid());
    }
    DirectConnection direct;
    QCOMPARE(users(direct), 0);
    // Two rollbacks took place but one message is logged. It is the destructor's, as
    // destructionRollsBack() shows, so the explicit call is silent.
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("Rolling back transaction")), 1);
    QVERIFY(capture.warnings().isEmpty());
}

// init() opens a connection for the main thread only. On a new thread the constructor finds none,
// doesn't open one, and leaves the transaction invalid.
void TestDatabaseTransaction::withoutConnectionInvalid()
{
    MessageCapture capture;
    // Both start as true, so that the false expected below must come from the thread.
    bool valid = true;
    bool committed = true;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        Transaction transaction(gSettings);
        valid = transaction.isValid();
        committed = transaction.commit();
    }));
    thread->start();
    // The thread writes the two flags by reference, so they may be read only after it has
    // finished.
    QVERIFY(thread->wait(60000));
    QVERIFY(!valid);
    QVERIFY(!committed);
    // One warning from the constructor and one from commit(), in that order. The destructor of an
    // invalid transaction adds nothing.
    QCOMPARE(capture.warnings(),
        (QStringList {QStringLiteral("Database \"settings\" isn't connected. can't create transaction"),
            QStringLiteral("Trying to commit an invalid transaction!")}));
    QVERIFY(!capture.mentions(QStringLiteral("Rolling back transaction")));
}

// A transaction begun inside another is a savepoint: its end neither commits nor ends the outer
// one, and its rollback keeps the outer one's work.
void TestDatabaseTransaction::nestedAreSavepoints_data()
{
    QTest::addColumn<bool>("innerCommits");
    QTest::addColumn<bool>("outerCommits");
    // The names that remain, in alphabetical order because userNames() sorts them, not in the
    // order of insertion.
    QTest::addColumn<QString>("kept");
    QTest::newRow("both commit") << true << true << "after,inner,outer";
    QTest::newRow("inner rolled back") << false << true << "after,outer";
    // The inner commit only hands its row to the outer transaction, so the outer rollback takes it
    // away as well.
    QTest::newRow("outer rolled back") << true << false << "";
    QTest::newRow("both rolled back") << false << false << "";
}

void TestDatabaseTransaction::nestedAreSavepoints()
{
    QFETCH(bool, innerCommits);
    QFETCH(bool, outerCommits);
    QFETCH(QString, kept);
    MessageCapture capture;
    // A separate connection, opened before the transaction, so that it can be asked while the
    // transaction is still open.
    DirectConnection direct;
    {
        Transaction outer(gSettings);
        QVERIFY(outer.isValid());
        QVERIFY(insertUser(QStringLiteral("outer")));
        {
            Transaction inner(gSettings);
            QVERIFY(inner.isValid());
            QVERIFY(insertUser(QStringLiteral("inner")));
            // Without the commit the inner transaction rolls back at the closing brace, to its
            // savepoint only.
            if (innerCommits)
                QVERIFY(inner.commit());
        }
        // Nothing is visible outside until the outer transaction commits.
        QCOMPARE(users(direct), 0);
        // Inserted after the inner one has ended, which shows that the outer transaction goes on
        // in either case.
        QVERIFY(insertUser(QStringLiteral("after")));
        if (outerCommits)
            QVERIFY(outer.commit());
    }
    QCOMPARE(userNames(direct), kept);
    QVERIFY(capture.warnings().isEmpty());
    // The connection is out of every transaction: the next statement commits on its own.
    QVERIFY(insertUser(QStringLiteral("z")));
    // A list with n commas holds n + 1 names, and "z" adds one more: "after,inner,outer" has two
    // commas and gives 4, "after,outer" gives 3. An empty list leaves just "z".
    QCOMPARE(users(direct), kept.isEmpty() ? 1 : kept.count(QLatin1Char(',')) + 2);
}

// Follows five rows through three levels. "c" goes with the explicit rollback and "d" with the
// destruction of inner; "b" is kept by middle's commit, "a" and "e" belong to outer. That leaves
// "a,b,e".
void TestDatabaseTransaction::threeLevels()
{
    DirectConnection direct;
    {
        Transaction outer(gSettings);
        QVERIFY(insertUser(QStringLiteral("a")));
        // Declared after outer in the same block, so it is destroyed first. Savepoints have to end
        // from the inside out.
        Transaction middle(gSettings);
        QVERIFY(insertUser(QStringLiteral("b")));
        {
            Transaction inner(gSettings);
            QVERIFY(insertUser(QStringLiteral("c")));
            // An explicit rollback undoes its own work and leaves it open.
            QVERIFY(inner.rollback());
            QVERIFY(inner.isValid());
            QVERIFY(insertUser(QStringLiteral("d")));
        }
        QVERIFY(middle.commit());
        QVERIFY(insertUser(QStringLiteral("e")));
        QVERIFY(outer.commit());
    }
    QCOMPARE(userNames(direct), QStringLiteral("a,b,e"));
}

void TestDatabaseTransaction::keepAliveWaitsForTheTransaction()
{
    DatabaseTest::ManualClock clock;
    // The old connection is removed once the manual clock is in place, so that the one under test
    // is opened under that clock.
    Connection::remove();
    QVERIFY(DatabaseTest::useFixtureServer());
    // The server's id of the connection. The same id later means the same connection, another id
    // means it was reopened.
    const int before = DatabaseTest::programConnectionId();
    {
        Transaction transaction(gSettings);
        QVERIFY(insertUser(QStringLiteral("a")));
        // Idle past the keep-alive time inside the transaction: reopening would lose it.
        clock.advance(5 * 3600);
        QVERIFY(insertUser(QStringLiteral("b")));
        QCOMPARE(DatabaseTest::programConnectionId(), before);
        QVERIFY(transaction.commit());
    }
    DirectConnection direct;
    QCOMPARE(users(direct), 2);
    // The same step as inside the transaction, and now the connection is replaced. So the step was
    // long enough, and it was the open transaction that held the reopening back.
    clock.advance(5 * 3600);
    QVERIFY(DatabaseTest::programConnectionId() != before);
}

// The connection is killed before BEGIN, when no work can be lost, so the constructor may connect
// again and the transaction runs as usual.
void TestDatabaseTransaction::beginsAgainAfterKillWhileIdle()
{
    DirectConnection direct;
    QVERIFY(direct.kill(DatabaseTest::programConnectionId()));
    {
        Transaction transaction(gSettings);
        QVERIFY(transaction.isValid());
        QVERIFY(insertUser(QStringLiteral("a")));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(users(direct), 1);
}

// Once its connection is lost, an open transaction cannot be continued. Every later statement in
// it must fail, because on a new connection it would run in autocommit and be stored without the
// rows before it.
void TestDatabaseTransaction::killInsideTransactionFailsTheRest()
{
    // Records the waits between retries. The list staying empty below shows that no retry was
    // waited for inside the transaction.
    DatabaseTest::RecordingSleeper sleeper;
    DirectConnection direct;
    {
        Transaction transaction(gSettings);
        QVERIFY(transaction.isValid());
        QVERIFY(insertUser(QStringLiteral("before")));
        QVERIFY(direct.kill(DatabaseTest::programConnectionId()));
        QVERIFY(!insertUser(QStringLiteral("lost")));
        QVERIFY(!insertUser(QStringLiteral("later")));
        // -1 is the answer of a failed query; a statement that had run on a new connection would
        // give 1.
        QCOMPARE(querySingleInt(QStringLiteral("SELECT 1"), gSettings), -1);
        QVERIFY(!transaction.commit());
    }
    // "before" is undone by the server together with the killed connection, and "later" was never
    // stored on another one.
    QCOMPARE(users(direct), 0);
    QVERIFY(sleeper.waits().isEmpty());
    // Outside the transaction the connection opens again.
    QVERIFY(insertUser(QStringLiteral("after")));
    QCOMPARE(users(direct), 1);
}

// Like the kill, but harder to judge for the client: the statement reaches the server and runs,
// and only the reply is lost. Repeating it would be wrong inside a transaction.
void TestDatabaseTransaction::cutInsideTransactionFailsTheRest()
{
    TcpRelay relay(QHostAddress(m_server.host), m_server.port);
    QVERIFY(relay.isListening());
    // The open connection goes straight to the server. It has to be closed so that the next one
    // passes through the relay.
    Connection::instance()->close();
    DatabaseTest::useServerAt(QStringLiteral("127.0.0.1"), relay.port());
    QVERIFY(Connection::instance()->openIfNecessary());

    DatabaseTest::RecordingSleeper sleeper;
    DirectConnection direct;
    int cutConnection = -1;
    {
        Transaction transaction(gSettings);
        QVERIFY(transaction.isValid());
        QVERIFY(insertUser(QStringLiteral("before")));
        // The server's id of the connection the relay is about to cut.
        cutConnection = querySingleInt(QStringLiteral("SELECT CONNECTION_ID()"), gSettings);
        QVERIFY(cutConnection > 0);
        relay.cutAfterNextExecute();
        QVERIFY(!insertUser(QStringLiteral("ran, reply cut")));
        QCOMPARE(relay.cuts(), 1);
        QVERIFY(!insertUser(QStringLiteral("later")));
        QVERIFY(!transaction.commit());
    }
    // A single accepted connection for the whole transaction means that no statement caused a
    // reconnect.
    QCOMPARE(relay.accepted(), 1);
    // Nothing ran in autocommit: once the server has dropped the cut connection (its thread
    // notices the closed socket, which on a loaded machine takes a while), none of its rows is
    // seen. The server may list the connection's transaction a while longer (on a busy machine
    // still "RUNNING" minutes after the connection is gone); it can no longer commit, and is told.
    const auto listed = [&](const QString &statement) {
        // Joins the columns of a row by " | " and the rows by "; ". No rows give an empty string,
        // which the check on the transaction below uses.
        QStringList told;
        for (const QStringList &row : direct.rows(statement, {cutConnection}))
            told << row.join(QStringLiteral(" | "));
        return told.join(QStringLiteral("; "));
    };
    const QString connectionRow
        = QStringLiteral("SELECT command, state, time FROM information_schema.processlist WHERE id = ?");
    // Polls until the connection is gone from the process list, up to four minutes. The condition
    // travels with the table name into count(), with the id as bound value. On a timeout the row
    // still listed is printed.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return direct.count(QStringLiteral("information_schema.processlist WHERE id = ?"), {cutConnection})
                         == 0;
                 },
                 240000),
        qPrintable(QStringLiteral("the server still lists connection %1: %2 %3")
                       .arg(cutConnection)
                       .arg(listed(connectionRow), direct.lastError())));
    const QString transaction = listed(QStringLiteral(
        "SELECT trx_state, trx_started FROM information_schema.innodb_trx WHERE trx_mysql_thread_id = ?"));
    // Only reported, never a failure, since the entry may outlast the connection.
    if (!transaction.isEmpty())
        qInfo("the cut connection's transaction is still listed: %s", qPrintable(transaction));
    // The insert whose reply was cut did run on the server, but it was never committed and so
    // doesn't count.
    QCOMPARE(users(direct), 0);
    QVERIFY(sleeper.waits().isEmpty());
    // The relay ends with this function, so the connection through it is closed first.
    Connection::instance()->close();
}

// Needs an event loop and threads but no GUI.
QTEST_GUILESS_MAIN(TestDatabaseTransaction)
#include "tst_database_transaction.moc"
