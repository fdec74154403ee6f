// Statements, connecting and transactions on the GUI thread are blocking calls named by the lines
// that made them.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "util/thread/GuiThreadCheck.h"

#include <QGuiApplication>
#include <QThread>
#include <QtTest>

#include <functional>

using Database::Connection;
using namespace Database::Util;
namespace GuiThreadCheck = Thread::GuiThreadCheck;

namespace {

// The name handed to the query helpers alongside each statement, telling them which database it is
// for.
const QString gSettings = QStringLiteral("settings");
// The one statement most rows run. It goes through the insert, update and delete helpers too, so
// those calls change nothing and their warnings all start with the same SELECT.
const QString gSelect = QStringLiteral("SELECT user_id, user FROM settings.users WHERE user=?");
const QList<QVariant> gValues {QStringLiteral("nobody")};

// One call; returns the line it was made on.
using Call = std::function<int()>;
// Wraps one expression in a lambda that captures nothing: ok, id and ids are locals the expression
// may name, and the constants above are at namespace scope. The call and the returned __LINE__
// come from the same expansion, so a warning can be matched against the row's own line.
#define CALLED(expr)                                                                                                   \
    Call([] {                                                                                                          \
        [[maybe_unused]] bool ok = false;                                                                              \
        [[maybe_unused]] int id = 0;                                                                                   \
        [[maybe_unused]] QSet<int> ids;                                                                                \
        expr;                                                                                                          \
        return __LINE__;                                                                                               \
    })

// Builds the tail of an expected warning. calledFrom("f", 12) ends in "called from f
// (tests/database/core/tst_database_guithread.cpp:12)", so the path here has to change if the
// source is moved or renamed.
QString calledFrom(const char *function, int line)
{
    return QStringLiteral(", called from %1 (tests/database/core/tst_database_guithread.cpp:%2)")
        .arg(QLatin1String(function))
        .arg(line);
}

} // namespace

// Needed for the test table: addColumn and QFETCH handle Call as a registered meta type. The macro
// specialises a Qt template and so stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

class TestDatabaseGuiThread : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, and a failed check here keeps them from running. The server is
    // looked up first so that its own reason is reported when there is none.
    void initTestCase()
    {
        QVERIFY(m_environment.isValid());
        m_server = TestFixtures::mariadb();
        QVERIFY2(m_server.valid, qPrintable(m_server.reason));
        QVERIFY(DatabaseTest::useFixtureServer());
    }
    void init()
    {
        // Opening comes before the reset. From the second test on the check is still enabled at
        // this point, and a connect made here would otherwise count against the test that follows.
        QVERIFY(Connection::instance()->openIfNecessary());
        GuiThreadCheck::setEnabled(true);
        GuiThreadCheck::reset();
    }
    void cleanupTestCase()
    {
        GuiThreadCheck::setEnabled(false);
        if (Connection::haveInstance())
            Connection::remove();
    }

    // One row per entry point that sends a statement, named after the function. A new helper that
    // can block belongs here as well.
    void statementsNameTheirCaller_data()
    {
        QTest::addColumn<Call>("call");
        QTest::newRow("executeQuery") << CALLED(executeQuery(gSelect, gSettings, gValues, &ok));
        QTest::newRow("_executeQuery") << CALLED(_executeQuery(gSelect, gSettings, gValues, &ok));
        QTest::newRow("executeInsertQuery") << CALLED(executeInsertQuery(gSelect, gSettings, gValues, &id));
        QTest::newRow("executeUpdateQuery") << CALLED(executeUpdateQuery(gSelect, gSettings, gValues));
        QTest::newRow("executeReplaceQuery") << CALLED(executeReplaceQuery(gSelect, gSettings, gValues, &id));
        QTest::newRow("executeDeleteQuery") << CALLED(executeDeleteQuery(gSelect, gSettings, gValues));
        QTest::newRow("executeAlterQuery") << CALLED(executeAlterQuery(gSelect, gSettings, gValues));
        QTest::newRow("executeMultiColumnSelectQuery")
            << CALLED(executeMultiColumnSelectQuery(gSelect, gSettings, 2, gValues));
        QTest::newRow("executeMultiSelectQueryToSet")
            << CALLED(executeMultiSelectQueryToSet(gSelect, gSettings, gValues, ids));
        // From here to mySQLVersion the helpers build their own statements, which must also begin
        // with SELECT to match the expected warning.
        QTest::newRow("isValidDatabaseID") << CALLED(isValidDatabaseID("settings", "users", "user_id", 1));
        QTest::newRow("getMaxChars") << CALLED(getMaxChars("settings", "users", "user"));
        // Both version helpers need a statement of their own. An answer remembered from the first
        // row would leave the second without a warning and fail it.
        QTest::newRow("mySQLVersionString") << CALLED(mySQLVersionString());
        QTest::newRow("mySQLVersion") << CALLED(mySQLVersion());
        QTest::newRow("querySingleString") << CALLED(querySingleString(gSelect, gSettings, gValues));
        QTest::newRow("querySingleByteArray") << CALLED(querySingleByteArray(gSelect, gSettings, gValues));
        QTest::newRow("querySingleDateTime") << CALLED(querySingleDateTime(gSelect, gSettings, gValues));
        QTest::newRow("querySingleVariant") << CALLED(querySingleVariant(gSelect, gSettings, gValues));
        QTest::newRow("querySingleInt") << CALLED(querySingleInt(gSelect, gSettings, gValues));
        QTest::newRow("queryIntList") << CALLED(queryIntList(gSelect, gSettings, gValues));
        QTest::newRow("queryStringList") << CALLED(queryStringList(gSelect, gSettings, gValues));
        QTest::newRow("queryStringRows") << CALLED(queryStringRows(gSelect, gSettings, 2, gValues));
        QTest::newRow("queryRows") << CALLED(queryRows(gSelect, gSettings, 2, gValues));
        QTest::newRow("execQueryWithRetry")
            << CALLED(Connection::instance()->execQueryWithRetry(gSelect, gSettings, gValues));
        QTest::newRow("runQuery") << CALLED(runQuery(gSelect, gSettings, gValues, [](QSqlQuery &) {}));
        QTest::newRow("runWithRetry") << CALLED(
            Connection::instance()->runWithRetry(gSelect, gValues, [](QSqlQuery &) {}));
    }
    // Makes the row's call and expects one warning that names the line of the table row, not a
    // line inside the helpers.
    void statementsNameTheirCaller()
    {
        QFETCH(Call, call);
        MessageCapture capture;
        const int line = call();
        const QStringList warnings = GuiThreadCheck::warnings();
        // Several helpers may work through one another, yet one call from outside must be reported
        // once.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(
            warnings.at(0).startsWith(QLatin1String("GUI thread blocks on SQL SELECT ")), qPrintable(warnings.at(0)));
        // The function is "operator()" because the call sits in the lambda made by CALLED. The SQL
        // text between start and end differs from row to row and is not compared.
        QVERIFY2(warnings.at(0).endsWith(calledFrom("operator()", line)), qPrintable(warnings.at(0)));
        QCOMPARE(GuiThreadCheck::blockingCalls(), 1);
    }

    // Line breaks and indentation in a statement are each reduced to one space in the warning.
    void statementIsShownOnOneLine()
    {
        MessageCapture capture;
        // The call must stay on the very next line, since the expected line number is counted from
        // here.
        const int line = __LINE__ + 1;
        querySingleInt(QStringLiteral("SELECT user_id\n    FROM settings.users\n    WHERE user=?"), gSettings, gValues);
        QCOMPARE(GuiThreadCheck::warnings(),
            QStringList {QStringLiteral("GUI thread blocks on SQL SELECT user_id FROM settings.users WHERE user=?")
                + calledFrom(__func__, line)});
    }

    // BEGIN is reported at the line of the constructor and COMMIT at the line of commit(), in that
    // order.
    void transactionNamesItsCaller()
    {
        MessageCapture capture;
        // Both this line and the one for the commit must be directly followed by the call they
        // count.
        const int begun = __LINE__ + 1;
        Database::Transaction transaction(gSettings);
        QVERIFY(transaction.isValid());
        const int committed = __LINE__ + 1;
        QVERIFY(transaction.commit());
        QCOMPARE(GuiThreadCheck::warnings(),
            QStringList({QStringLiteral("GUI thread blocks on SQL BEGIN") + calledFrom(__func__, begun),
                QStringLiteral("GUI thread blocks on SQL COMMIT") + calledFrom(__func__, committed)}));
    }

    // Opening an open connection waits on nothing.
    void connectingNamesItsCaller()
    {
        MessageCapture capture;
        QVERIFY(Connection::instance()->openIfNecessary());
        // init() has already opened the connection, so asking again costs no blocking call.
        QCOMPARE(GuiThreadCheck::blockingCalls(), 0);
        Connection::instance()->close();
        // Only the reopening after close() blocks, and it must stay on the next line to match.
        const int line = __LINE__ + 1;
        QVERIFY(Connection::instance()->openIfNecessary());
        const QStringList warnings = GuiThreadCheck::warnings();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(
            warnings.at(0).startsWith(QLatin1String("GUI thread blocks on SQL connect ")), qPrintable(warnings.at(0)));
        QVERIFY2(warnings.at(0).endsWith(calledFrom(__func__, line)), qPrintable(warnings.at(0)));
    }

    // The same kind of statement on another thread leaves neither a count nor a warning, including
    // for any connecting it needs there.
    void workerThreadIsNotChecked()
    {
        MessageCapture capture;
        // Starts at 0, so that 1 afterwards shows the statement really ran.
        int found = 0;
        QScopedPointer<QThread> worker(
            QThread::create([&found] { found = querySingleInt(QStringLiteral("SELECT 1"), gSettings); }));
        worker->start();
        // Waiting ends the worker before found is read and before the QThread is destroyed, which
        // must not happen while it runs.
        QVERIFY(worker->wait(60000));
        QCOMPARE(found, 1);
        QCOMPARE(GuiThreadCheck::blockingCalls(), 0);
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
    }

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// Starts a GUI application where the other database tests use the guiless main, so the test slots
// run on the GUI thread that the check is about.
QTEST_MAIN(TestDatabaseGuiThread)
#include "tst_database_guithread.moc"
