// The query helpers and value conversions every SQL statement of the program goes through,
// against the fixture's MariaDB server.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "util/settings/Settings.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QtTest>

namespace Util = Database::Util;
using DatabaseTest::DirectConnection;

namespace {

const QString gSettings = QStringLiteral("settings");

// One user row; its id.
int addUser(const QString &name)
{
    // Filled in by the insert. A failed insert returns -1, which is not a valid id.
    int id = -1;
    if (!Util::executeInsertQuery(
            QStringLiteral("INSERT INTO settings.users ( user ) VALUES( ? )"), gSettings, {name}, &id))
        return -1;
    return id;
}

} // namespace

// The first group of slots checks conversions and messages, the second the helpers with real
// statements. Both start from empty user tables and with query logging off.
class TestDatabaseUtil : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Without the server.
    void positionalBindingString_data();
    void positionalBindingString();
    void commaSeparatedLists();
    void escapedList();
    void makeLimitString_data();
    void makeLimitString();
    void ids();
    void texts();
    void dates();
    void colors();
    void updateResults();
    void serverVersionText_data();
    void serverVersionText();
    void valueChecks_data();
    void valueChecks();
    void queryLogLength_data();
    void queryLogLength();
    void loggedValuesMasked();
    void explainBeforeSelect();

    // Against the server.
    void insertUpdateReplaceDelete();
    void updateOfNoRowIsUnchanged();
    void failedUpdateIsFailed();
    void multiColumnSelect();
    void selectToSet();
    void invalidIndexStillRuns();
    void validIdInTable();
    void maxCharsBySchema();
    void serverVersion();
    void connectWithDefaultLogin();

    void singleInt_data();
    void singleInt();
    void singleRowOfSeveralWarnsOnce_data();
    void singleRowOfSeveralWarnsOnce();
    void singleValues();
    void lists();
    void stringFromQueryValue_data();
    void stringFromQueryValue();
    void rows();
    void failedStatementGivesEmptyResults();

private:
    DatabaseTest::Environment m_environment;
};

void TestDatabaseUtil::initTestCase()
{
    QVERIFY(m_environment.isValid());
    QString reason;
    // The reason is filled in by useFixtureServer() and printed if the server can't be used.
    QVERIFY2(DatabaseTest::useFixtureServer(&reason), qPrintable(reason));
}

void TestDatabaseUtil::init()
{
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("settings.settings_values"), QStringLiteral("settings.users")}));
    // A failed check leaves its test at once, possibly with logging still on. Switching it off
    // here keeps that from changing the messages of the next test.
    Util::enableQueryLogging(false);
}

void TestDatabaseUtil::cleanupTestCase()
{
    Util::enableQueryLogging(false);
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

// A list of n placeholders has n - 1 commas and no trailing one. For 0 the result is empty, so
// callers get no placeholder to bind to.
void TestDatabaseUtil::positionalBindingString_data()
{
    QTest::addColumn<uint>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0u << QString();
    QTest::newRow("1") << 1u << QStringLiteral("?");
    QTest::newRow("3") << 3u << QStringLiteral("?,?,?");
}

void TestDatabaseUtil::positionalBindingString()
{
    QFETCH(uint, count);
    QFETCH(QString, expected);
    QCOMPARE(Util::positionalBindingString(count), expected);
}

// Lists keep their order in both directions.
void TestDatabaseUtil::commaSeparatedLists()
{
    QCOMPARE(Util::toCommaSeparatedList(QList<int> {3, 1, -2}), QStringLiteral("3,1,-2"));
    QCOMPARE(Util::toCommaSeparatedList(QList<int>()), QString());
    // One element only, because the order of a QSet is not defined.
    QCOMPARE(Util::toCommaSeparatedList(QSet<int> {5}), QStringLiteral("5"));
    // Empty parts and parts that aren't numbers are dropped rather than read as 0: of five parts,
    // three remain.
    QCOMPARE(Util::fromCommaSeparatedList(QStringLiteral("1,,2,x,3")), (QList<int> {1, 2, 3}));
    QCOMPARE(Util::fromCommaSeparatedList(QString()), QList<int>());
}

void TestDatabaseUtil::escapedList()
{
    QCOMPARE(Util::toEscapedCommaSeparatedList({QStringLiteral("a'b"), QStringLiteral("c\\d")}),
        QStringLiteral("'a''b','c\\\\d'"));
}

// -1 stands for "not given". The result starts with a space so that it can be appended to a
// statement as it is.
void TestDatabaseUtil::makeLimitString_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("count only") << -1 << 10 << QStringLiteral(" LIMIT 0,10");
    // SQL has no offset without a count, so the largest int stands in for "all the rest".
    QTest::newRow("offset only") << 20 << -1 << QStringLiteral(" LIMIT 20,2147483647");
    QTest::newRow("neither") << -1 << -1 << QString();
    QTest::newRow("both") << 5 << 7 << QStringLiteral(" LIMIT 5,7");
}

void TestDatabaseUtil::makeLimitString()
{
    QFETCH(int, offset);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(Util::makeLimitString(offset, count), expected);
}

// Only ids above 0 are valid.
void TestDatabaseUtil::ids()
{
    QVERIFY(!Util::isValidDatabaseID(0));
    QVERIFY(!Util::isValidDatabaseID(-1));
    QVERIFY(Util::isValidDatabaseID(1));
    // A NULL from the database becomes -1, while a stored 0 stays 0. Neither passes as a valid id.
    QCOMPARE(Util::dbIdFromVariant(QVariant(QVariant::Int)), -1);
    QCOMPARE(Util::dbIdFromVariant(QVariant(0)), 0);
    QCOMPARE(Util::dbIdFromVariant(QVariant(17)), 17);
    // Zero and negative ids turn into a null variant, so that NULL is bound instead of an id that
    // refers to nothing.
    QVERIFY(Util::idOrNull(0).isNull());
    QVERIFY(Util::idOrNull(-4).isNull());
    QCOMPARE(Util::idOrNull(9), QVariant(9));
}

void TestDatabaseUtil::texts()
{
    // The length is given because the array would otherwise end at its NUL. The conversion stops
    // there by itself: of 7 bytes, "abc" is left.
    QCOMPARE(Util::toString(QVariant(QByteArray("abc\0def", 7))), QStringLiteral("abc"));
    QCOMPARE(Util::toString(QVariant(QByteArray("gr\xc3\xbc\xc3\x9f"))), QStringLiteral("grüß"));
    // Null bytes stay a null string, not merely an empty one.
    QVERIFY(Util::toString(QVariant(QByteArray())).isNull());
    QCOMPARE(Util::toUnicode(QVariant(42)), QStringLiteral("42"));
    // The other way round for writing: a null string becomes an empty one, so that it is stored as
    // '' and not as NULL.
    QVERIFY(!Util::validDatabaseString(QString()).isNull());
    QVERIFY(Util::validDatabaseString(QString()).isEmpty());
    QCOMPARE(Util::validDatabaseString(QStringLiteral("x")), QStringLiteral("x"));
}

void TestDatabaseUtil::dates()
{
    const QDateTime local(QDate(2023, 3, 6), QTime(10, 0), Qt::OffsetFromUTC, 3600);
    // 10:00 at one hour east of UTC is 09:00 in UTC. Here the clock time does change.
    QCOMPARE(Util::toDatabaseDate(local), QDateTime(QDate(2023, 3, 6), QTime(9, 0), Qt::UTC));
    QCOMPARE(Util::toDatabaseDate(local).timeSpec(), Qt::UTC);
    // An invalid date must reach the database as NULL.
    QVERIFY(Util::dateToDatabaseValue(QDateTime()).isNull());
    QCOMPARE(Util::dateToDatabaseValue(local).toDateTime().timeSpec(), Qt::UTC);
    // Relabelled, not converted.
    const QDateTime stored(QDate(2023, 3, 6), QTime(10, 0), Qt::LocalTime);
    // 10:00 stays 10:00 and only the label changes to UTC, whatever time zone the machine is in. A
    // real conversion would shift the value, since the database holds UTC already.
    const QDateTime read = Util::fromDatabaseDate(stored);
    QCOMPARE(read.timeSpec(), Qt::UTC);
    QCOMPARE(read.time(), QTime(10, 0));
}

void TestDatabaseUtil::colors()
{
    QVERIFY(Util::colorToDatabaseValue(QColor()).isNull());
    // Stored as one number with alpha in the highest byte, then red, green and blue: 1, 2, 3 with
    // full alpha give 0xff010203.
    QCOMPARE(Util::colorToDatabaseValue(QColor(1, 2, 3)).toUInt(), 0xff010203u);
    // NULL is read back as an invalid colour, the counterpart of the first check.
    QVERIFY(!Util::colorFromDatabaseValue(QVariant(QVariant::UInt)).isValid());
    // Alpha is ignored: the colour is opaque.
    QCOMPARE(Util::colorFromDatabaseValue(QVariant(0x10a0b0c0u)), QColor(0xa0, 0xb0, 0xc0));
}

// The helper gathers the results of several updates in two flags. It sets them and never clears
// them here: after Unchanged, Updated and UpdateFailed in turn, both are true, so one failure
// doesn't hide an earlier change.
void TestDatabaseUtil::updateResults()
{
    bool failed = false;
    bool updated = false;
    Util::updateResultHelper(Util::Unchanged, failed, updated);
    QVERIFY(!failed && !updated);
    Util::updateResultHelper(Util::Updated, failed, updated);
    QVERIFY(!failed && updated);
    Util::updateResultHelper(Util::UpdateFailed, failed, updated);
    QVERIFY(failed && updated);
}

void TestDatabaseUtil::serverVersionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("with suffix") << QStringLiteral("5.7.31-log") << QStringLiteral("5.7.31");
    // A missing third part is filled up with 0.
    QTest::newRow("two parts") << QStringLiteral("8.0") << QStringLiteral("8.0.0");
    // Reading stops after the three numbers, so the digits in the rest of the text don't count.
    QTest::newRow("mariadb") << QStringLiteral("10.11.19-MariaDB-0+deb12u1") << QStringLiteral("10.11.19");
}

void TestDatabaseUtil::serverVersionText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const Version version = Util::versionFromServerText(text);
    QCOMPARE(version.toString(Version::All), expected);
    // No fourth number is taken from any of the texts, not even from the one ending in "deb12u1".
    QCOMPARE(version.subRevision, -1);
    QVERIFY(!Util::versionFromServerText(QString()).isValid());
}

// Each row is a statement with its values and the one warning expected for it. An empty warning
// stands for none at all.
void TestDatabaseUtil::valueChecks_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("queryLogging");
    QTest::addColumn<QString>("warning");
    QTest::newRow("fine") << QStringLiteral("SELECT ?, ?") << QVariantList {1, 2} << false << QString();
    // One "?" against two values; the message gives both numbers.
    QTest::newRow("placeholders") << QStringLiteral("SELECT ?") << QVariantList {1, 2} << false
                                  << QStringLiteral("DatabaseUtil: placeholder mismatch in:\nSELECT ?\n have 1 and 2 "
                                                    "values");
    QTest::newRow("brackets") << QStringLiteral("SELECT (1") << QVariantList() << false
                              << QStringLiteral("DatabaseUtil: bracket mismatch in:\nSELECT (1");
    // Values are shown whole only while query logging is on: a value may be a password.
    QTest::newRow("-1 value") << QStringLiteral("SELECT ?, ?") << QVariantList {-1, QStringLiteral("hunter2")} << false
                              << QStringLiteral(
                                     "DatabaseUtil: invalid index in values:\nSELECT ?, ? (int, QString(7 chars))");
    // With logging on, the value itself appears in place of its type.
    QTest::newRow("-1 value, query logging")
        << QStringLiteral("SELECT ?") << QVariantList {-1} << true
        << QStringLiteral("DatabaseUtil: invalid index in values:\nSELECT ? (QVariant(int, -1))");
    // An index of -1 is also found when it is written into the statement as text, where there is
    // no value to look at.
    QTest::newRow("-1 in text") << QStringLiteral("SELECT '-1'") << QVariantList() << false
                                << QStringLiteral("DatabaseUtil: invalid index in values:\nSELECT '-1' ()");
    // An offset of one hour is enough to count as not UTC.
    const QDateTime local(QDate(2023, 1, 2), QTime(3, 4), Qt::OffsetFromUTC, 3600);
    QTest::newRow("local date")
        << QStringLiteral("SELECT ?, ?") << QVariantList {local, QByteArray("ab")} << false
        << QStringLiteral("DatabaseUtil: QDateTime was not in UTC:\nSELECT ?, ? (QDateTime, QByteArray(2 bytes))");
    QTest::newRow("local date, query logging")
        << QStringLiteral("SELECT ?") << QVariantList {local} << true
        << QStringLiteral("DatabaseUtil: QDateTime was not in UTC:\nSELECT ? (QVariant(QDateTime, "
                          "QDateTime(2023-01-02 03:04:00.000 UTC+01:00 Qt::OffsetFromUTC 3600 s )))");
    QTest::newRow("utc date") << QStringLiteral("SELECT ?")
                              << QVariantList {QDateTime(QDate(2023, 1, 2), QTime(3, 4), Qt::UTC)} << false
                              << QString();
    // A null date has no time that could be wrong, so it passes without a warning.
    QTest::newRow("null date") << QStringLiteral("SELECT ?") << QVariantList {QDateTime()} << false << QString();
}

void TestDatabaseUtil::valueChecks()
{
    QFETCH(QString, query);
    QFETCH(QVariantList, values);
    QFETCH(bool, queryLogging);
    QFETCH(QString, warning);
    Util::enableQueryLogging(queryLogging);
    // Runs on leaving the function, also when the comparison below fails and returns early.
    const auto restore = qScopeGuard([] { Util::enableQueryLogging(false); });
    MessageCapture capture;
    Util::checkValues(query, values);
    // The whole list is compared, so an additional warning fails the test as well.
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

// The two sides of the limit: 1024 characters are still logged whole, one more is shortened.
void TestDatabaseUtil::queryLogLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("whole");
    QTest::newRow("1024") << 1024 << true;
    QTest::newRow("1025") << 1025 << false;
}

void TestDatabaseUtil::queryLogLength()
{
    QFETCH(int, length);
    QFETCH(bool, whole);
    const QString head = QStringLiteral("SELECT 1 /* ");
    const QString tail = QStringLiteral(" */");
    // Fills a comment inside the statement with "x" until the length fits. Head and tail take 12
    // and 3 characters, so a length of 1024 needs 1009 of them.
    const QString query = head + QString(length - head.size() - tail.size(), QLatin1Char('x')) + tail;
    QCOMPARE(query.size(), length);
    Util::enableQueryLogging(true);
    MessageCapture capture;
    Util::checkValues(query, {});
    // Switched off before the checks, which may leave the function early.
    Util::enableQueryLogging(false);
    const QStringList debugs = capture.debugs();
    QCOMPARE(debugs.size(), 1);
    // The shortened form keeps the first 64 and the last 24 characters around "..." and adds the
    // full length. The values are listed only in the whole form.
    if (whole)
        QCOMPARE(debugs.first(), QStringLiteral("query: \"") + query + QStringLiteral("\" ()"));
    else
        QCOMPARE(debugs.first(),
            QStringLiteral("query: \"") + query.left(64) + QStringLiteral("...") + query.right(24)
                + QStringLiteral("\" length: 1025"));
}

void TestDatabaseUtil::loggedValuesMasked()
{
    // Text with a password inside, and next to it a user name that may be shown.
    const QString json = QStringLiteral(R"({"user":"ann","password":"hunter2"})");
    const QByteArray bytes("secret bytes", 12);
    Util::enableQueryLogging(true);
    MessageCapture capture;
    bool ok = false;
    // The statement fails, so the values are logged twice: as run and as failed.
    Util::executeQuery(QStringLiteral("SELECT ?, ? FROM settings.no_such_table"), gSettings, {json, bytes}, &ok);
    Util::enableQueryLogging(false);
    QVERIFY(!ok);
    // All levels together, since the values might turn up in a debug message as well as in the
    // warning about the failure.
    const QString all = capture.all().join(QLatin1Char('\n'));
    QVERIFY2(!all.contains(QStringLiteral("hunter2")), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("secret bytes")), qPrintable(all));
    // Bytes are described by their size alone. In the text only the password is replaced by
    // asterisks, and "ann" stays readable.
    QVERIFY2(all.contains(QStringLiteral("QByteArray(12 bytes)")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("******")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("ann")), qPrintable(all));
}

void TestDatabaseUtil::explainBeforeSelect()
{
    // A global switch, so it is turned off again before the first check can leave the function.
    Util::g_explainQueries = true;
    MessageCapture capture;
    const int count = querySingleInt(QStringLiteral("SELECT COUNT(*) FROM settings.users"), gSettings);
    // The id doesn't exist, as init() has emptied the table. The statement is here to show that a
    // DELETE is not explained.
    Util::executeDeleteQuery(QStringLiteral("DELETE FROM settings.users WHERE user_id=?"), gSettings, {424242});
    Util::g_explainQueries = false;
    // The caller still gets the result of its own SELECT and not a value from the EXPLAIN.
    QCOMPARE(count, 0);
    // Only the SELECT is explained.
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("EXPLAIN:")), 1);
    // Two statements ran, yet each of these messages is there once.
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("query: true")), 1);
    QCOMPARE(capture.count(QtDebugMsg, QStringLiteral("value:")), 1);
}

// Takes one row through its whole life, with the id from the insert used in every later step.
void TestDatabaseUtil::insertUpdateReplaceDelete()
{
    const int id = addUser(QStringLiteral("first"));
    QVERIFY(id > 0);
    QCOMPARE(Util::executeUpdateQuery(
                 QStringLiteral("UPDATE settings.users SET user=? WHERE user_id=?"), gSettings, {"renamed", id}),
        Util::Updated);
    // The same value again changes no row.
    QCOMPARE(Util::executeUpdateQuery(
                 QStringLiteral("UPDATE settings.users SET user=? WHERE user_id=?"), gSettings, {"renamed", id}),
        Util::Unchanged);
    // Preset to a value that the statement can't return, so the comparison shows it was filled in.
    int replaced = -1;
    QCOMPARE(Util::executeReplaceQuery(QStringLiteral("REPLACE INTO settings.users ( user_id, user ) VALUES( ?, ? )"),
                 gSettings, {id, "replaced"}, &replaced),
        Util::Updated);
    // REPLACE removes the old row and inserts a new one. The id stays the same because the
    // statement names it.
    QCOMPARE(replaced, id);
    QCOMPARE(querySingleString(QStringLiteral("SELECT user FROM settings.users WHERE user_id=?"), gSettings, {id}),
        QStringLiteral("replaced"));
    QVERIFY(Util::executeDeleteQuery(QStringLiteral("DELETE FROM settings.users WHERE user_id=?"), gSettings, {id}));
    QCOMPARE(querySingleInt(QStringLiteral("SELECT COUNT(*) FROM settings.users"), gSettings), 0);
    // Sets only the table's comment, so the columns the other tests use stay as they are.
    QVERIFY(
        Util::executeAlterQuery(QStringLiteral("ALTER TABLE settings.users COMMENT = 'settings roots'"), gSettings));
}

// A row that doesn't exist gives the same answer as a value that is already there. A caller can't
// tell the two apart from the result.
void TestDatabaseUtil::updateOfNoRowIsUnchanged()
{
    QCOMPARE(Util::executeUpdateQuery(
                 QStringLiteral("UPDATE settings.users SET user=? WHERE user_id=?"), gSettings, {"x", 123456}),
        Util::Unchanged);
}

void TestDatabaseUtil::failedUpdateIsFailed()
{
    MessageCapture capture;
    // A marker: the helpers must leave the caller's id alone when their statement fails.
    int id = 77;
    // The column "nothing" doesn't exist, so the server rejects the statement. That is told apart
    // from Unchanged.
    QCOMPARE(Util::executeUpdateQuery(
                 QStringLiteral("UPDATE settings.users SET nothing=? WHERE user_id=?"), gSettings, {"x", 1}),
        Util::UpdateFailed);
    QCOMPARE(Util::executeReplaceQuery(
                 QStringLiteral("REPLACE INTO settings.users ( nothing ) VALUES( ? )"), gSettings, {"x"}, &id),
        Util::UpdateFailed);
    QCOMPARE(id, 77);
    // The insert helper reports failure as false, and the id keeps its 77 here too.
    QVERIFY(!Util::executeInsertQuery(QStringLiteral("INSERT INTO settings.nothing VALUES( ? )"), gSettings, {1}, &id));
    QCOMPARE(id, 77);
}

void TestDatabaseUtil::multiColumnSelect()
{
    // The list has as many entries as columns were asked for, with NULL taking its place among
    // them.
    QCOMPARE(Util::executeMultiColumnSelectQuery(QStringLiteral("SELECT 1, 'two', NULL"), gSettings, 3).size(), 3);
    // No row gives an empty list, not one filled with nulls.
    QCOMPARE(Util::executeMultiColumnSelectQuery(
                 QStringLiteral("SELECT user FROM settings.users WHERE user_id=?"), gSettings, 1, {424242}),
        QList<QVariant>());
    MessageCapture capture;
    const QList<QVariant> first
        = Util::executeMultiColumnSelectQuery(QStringLiteral("SELECT 1, 2 UNION ALL SELECT 3, 4"), gSettings, 2);
    // With two rows in the result the first one is returned, and the second only causes a warning.
    QCOMPARE(first.value(0).toInt(), 1);
    QCOMPARE(first.value(1).toInt(), 2);
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("executeMultiColumnSelectQuery: returned more than 1 row")), 1);
}

void TestDatabaseUtil::selectToSet()
{
    // Not empty at the start, to show that the helper adds to the set and doesn't replace it.
    QSet<int> set {99};
    QVERIFY(Util::executeMultiSelectQueryToSet(
        QStringLiteral("SELECT 1 UNION ALL SELECT NULL UNION ALL SELECT 1"), gSettings, {}, set));
    // 99 was there before, the two 1s fall together and NULL becomes -1.
    QCOMPARE(set, (QSet<int> {99, 1, -1}));
    QVERIFY(!Util::executeMultiSelectQueryToSet(QStringLiteral("SELECT x FROM settings.nothing"), gSettings, {}, set));
}

// The check of the values only warns. The statement with -1 is still sent and its result returned,
// here 0 because no user has that id.
void TestDatabaseUtil::invalidIndexStillRuns()
{
    MessageCapture capture;
    QCOMPARE(querySingleInt(QStringLiteral("SELECT COUNT(*) FROM settings.users WHERE user_id=?"), gSettings, {-1}), 0);
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("DatabaseUtil: invalid index in values:")), 1);
}

// Looks the id up in the table, so a number that is merely positive is not enough.
void TestDatabaseUtil::validIdInTable()
{
    const int id = addUser(QStringLiteral("someone"));
    QVERIFY(
        Util::isValidDatabaseID(QStringLiteral("settings"), QStringLiteral("users"), QStringLiteral("user_id"), id));
    // The table holds a single user, so an id 1000 higher has no row.
    QVERIFY(!Util::isValidDatabaseID(
        QStringLiteral("settings"), QStringLiteral("users"), QStringLiteral("user_id"), id + 1000));
    QVERIFY(
        !Util::isValidDatabaseID(QStringLiteral("settings"), QStringLiteral("users"), QStringLiteral("user_id"), 0));
    // Table and column names can't be bound as values and have to be part of the statement. A name
    // with anything but plain characters is therefore refused with a warning, even though the id
    // exists.
    MessageCapture capture;
    QVERIFY(!Util::isValidDatabaseID(
        QStringLiteral("settings"), QStringLiteral("users; DROP TABLE x"), QStringLiteral("user_id"), id));
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Database::Util::isValidDatabaseID: not a plain name")), 1);
}

void TestDatabaseUtil::maxCharsBySchema()
{
    // A second table of the same name in another schema, with another length.
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("CREATE TABLE qorm_scan.users ( user VARCHAR(40) )")));
    // All four lengths are read first and compared only after the second table has been dropped,
    // so that a failed comparison doesn't leave it behind.
    const int settingsLength
        = Util::getMaxChars(QStringLiteral("settings"), QStringLiteral("users"), QStringLiteral("user"));
    const int scanLength
        = Util::getMaxChars(QStringLiteral("qorm_scan"), QStringLiteral("users"), QStringLiteral("user"));
    const int none = Util::getMaxChars(QStringLiteral("settings"), QStringLiteral("users"), QStringLiteral("user_id"));
    const int missing = Util::getMaxChars(QStringLiteral("admin"), QStringLiteral("users"), QStringLiteral("user"));
    QVERIFY(direct.exec(QStringLiteral("DROP TABLE qorm_scan.users")));
    // The two tables share a name, so the lengths 255 and 40 come out right only if the schema is
    // part of the lookup.
    QCOMPARE(settingsLength, 255);
    QCOMPARE(scanLength, 40);
    // A column without a text length and one that isn't found both give -1.
    QCOMPARE(none, -1);
    QCOMPARE(missing, -1);
}

// The raw text names the product, and the parsed version must agree with a server of that kind.
void TestDatabaseUtil::serverVersion()
{
    const QString text = Util::mySQLVersionString();
    QVERIFY2(text.contains(QStringLiteral("MariaDB")), qPrintable(text));
    const Version version = Util::mySQLVersion();
    QVERIFY(version.isValid());
    QVERIFY(version.major >= 10);
}

void TestDatabaseUtil::connectWithDefaultLogin()
{
    const TestFixtures::ServerInfo server = TestFixtures::mariadb();
    Settings *settings = Settings::instance();
    const Settings::Key user("database/default-username");
    const Settings::Key password("database/default-password");
    // The login is put into the settings' memory store, and connectToDatabase() is expected to
    // find it there.
    settings->setValue(user, server.user, Settings::MemoryStore);
    settings->setValue(password, server.password, Settings::MemoryStore);
    // An open connection would be used as it is. Closing it makes the next call log in with the
    // defaults.
    Database::Connection::instance()->close();
    QVERIFY(Util::connectToDatabase(QHostAddress(server.host), QStringLiteral("settings"), server.port, true));

    // A schema without an expected version fails the check.
    MessageCapture capture;
    QVERIFY(!Util::connectToDatabase(QHostAddress(server.host), QStringLiteral("mysql"), server.port, true));
    QVERIFY(capture.warnings().contains(QStringLiteral("Database connection failed: \"Unknown database\"")));
    // Both values are overwritten with an invalid QVariant, and the fixture's server is set again
    // for the tests that follow.
    settings->setValue(user, QVariant(), Settings::MemoryStore);
    settings->setValue(password, QVariant(), Settings::MemoryStore);
    QVERIFY(DatabaseTest::useFixtureServer());
}

// No row, NULL and a failed statement all give -1, so the caller can't tell them apart. Text that
// isn't a number gives 0, the same as a real count of none.
void TestDatabaseUtil::singleInt_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("expected");
    QTest::newRow("count of none") << QStringLiteral("SELECT COUNT(*) FROM settings.users") << 0;
    QTest::newRow("no row") << QStringLiteral("SELECT user_id FROM settings.users WHERE user_id=424242") << -1;
    QTest::newRow("null") << QStringLiteral("SELECT NULL") << -1;
    QTest::newRow("digits as text") << QStringLiteral("SELECT '12'") << 12;
    QTest::newRow("letters") << QStringLiteral("SELECT 'twelve'") << 0;
    QTest::newRow("failed") << QStringLiteral("SELECT x FROM settings.nothing") << -1;
}

void TestDatabaseUtil::singleInt()
{
    QFETCH(QString, query);
    QFETCH(int, expected);
    QCOMPARE(querySingleInt(query, gSettings), expected);
}

void TestDatabaseUtil::singleRowOfSeveralWarnsOnce_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("warning");
    const QString head = QStringLiteral("Multiple results for what should have been a single result query: ");
    // Without values the message ends after the statement. With values their types follow in
    // brackets, but not the values themselves.
    QTest::newRow("no values") << QVariantList()
                               << head + QStringLiteral("\"SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7\"");
    QTest::newRow("values") << QVariantList {5}
                            << head + QStringLiteral("\"SELECT ? UNION ALL SELECT 6 UNION ALL SELECT 7\" (int)");
}

void TestDatabaseUtil::singleRowOfSeveralWarnsOnce()
{
    QFETCH(QVariantList, values);
    QFETCH(QString, warning);
    // The placeholder is bound to 5, so both variants return the same three rows.
    const QString query = values.isEmpty() ? QStringLiteral("SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7")
                                           : QStringLiteral("SELECT ? UNION ALL SELECT 6 UNION ALL SELECT 7");
    MessageCapture capture;
    // The first row is the result. Two rows too many still give one warning, not one for each.
    QCOMPARE(querySingleInt(query, gSettings, values), 5);
    QCOMPARE(capture.warnings(), QStringList {warning});
    // Cleared so that the second helper is judged by its own warning alone.
    capture.clear();
    QCOMPARE(querySingleString(query, gSettings, values), QStringLiteral("5"));
    QCOMPARE(capture.warnings(), QStringList {warning});
}

void TestDatabaseUtil::singleValues()
{
    // NULL must come back as a null string, which a caller can tell from stored empty text.
    QVERIFY(querySingleString(QStringLiteral("SELECT NULL"), gSettings).isNull());
    // Bytes as a blob column delivers them.
    DirectConnection direct;
    const int user = addUser(QStringLiteral("bytes"));
    // A settings value refers to a key by id, so a key is needed first. The next statement looks
    // its id up by the name.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO settings.settings_keys ( keystring ) VALUES( 'bytes' )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO settings.settings_values ( user_id, key_id, setting_value ) "
                                       "SELECT ?, key_id, ? FROM settings.settings_keys WHERE keystring='bytes'"),
        {user, QByteArray("ab\0cd", 5)}));
    const QString blob = QStringLiteral("SELECT setting_value FROM settings.settings_values WHERE user_id=?");
    // The same five bytes read in two ways: as text they end at the NUL, as a byte array they are
    // complete.
    QCOMPARE(querySingleString(blob, gSettings, {user}), QStringLiteral("ab"));
    QCOMPARE(querySingleByteArray(blob, gSettings, {user}), QByteArray("ab\0cd", 5));
    // init() empties only the values and the users, so this test removes its key itself.
    QVERIFY(direct.exec(QStringLiteral("DELETE FROM settings.settings_keys")));
    QVERIFY(querySingleByteArray(QStringLiteral("SELECT NULL"), gSettings).isNull());
    // Two kinds of nothing: a NULL in a row gives a valid variant that is null, while no row at
    // all gives an invalid one.
    const QVariant null = querySingleVariant(QStringLiteral("SELECT CAST(NULL AS SIGNED)"), gSettings);
    QVERIFY(null.isValid());
    QVERIFY(null.isNull());
    QVERIFY(!querySingleVariant(QStringLiteral("SELECT 1 FROM settings.users WHERE user_id=0"), gSettings).isValid());
    const QDateTime when
        = querySingleDateTime(QStringLiteral("SELECT CAST('2023-03-06 10:11:12' AS DATETIME)"), gSettings);
    QCOMPARE(when.date(), QDate(2023, 3, 6));
    QCOMPARE(when.time(), QTime(10, 11, 12));
    QVERIFY(!querySingleDateTime(QStringLiteral("SELECT NULL"), gSettings).isValid());

    // Date-times go in as UTC and come back relabelled: the session runs in UTC.
    const QDateTime utc(QDate(2023, 3, 6), QTime(10, 11, 12), Qt::UTC);
    // The value is bound as UTC, returned without a zone that counts, and relabelled. It equals
    // the original only if the server doesn't shift it on the way.
    const QDateTime back
        = Util::fromDatabaseDate(querySingleDateTime(QStringLiteral("SELECT CAST(? AS DATETIME)"), gSettings, {utc}));
    QCOMPARE(back, utc);
    // The round trip above depends on this setting of the session.
    QCOMPARE(querySingleString(QStringLiteral("SELECT @@session.time_zone"), gSettings), QStringLiteral("+00:00"));
}

void TestDatabaseUtil::lists()
{
    // NULL becomes -1 and text that isn't a number becomes 0, as with a single int. No entry is
    // left out, so positions match the rows.
    QCOMPARE(queryIntList(QStringLiteral("SELECT 3 UNION ALL SELECT NULL UNION ALL SELECT 'x'"), gSettings),
        (QList<int> {3, -1, 0}));
    const QStringList texts
        = queryStringList(QStringLiteral("SELECT 'a' UNION ALL SELECT NULL UNION ALL SELECT ?"), gSettings, {"c"});
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts.at(0), QStringLiteral("a"));
    // NULL keeps its place as an empty text; the list still has three entries.
    QVERIFY(texts.at(1).isEmpty());
    QCOMPARE(texts.at(2), QStringLiteral("c"));
    const QList<QStringList> rows = queryStringRows(QStringLiteral("SELECT 'a', NULL, 3"), gSettings, 3);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(0), QStringLiteral("a"));
    // In rows of strings a NULL stays a null string, while the number beside it arrives as its
    // digits.
    QVERIFY(rows.first().at(1).isNull());
    QCOMPARE(rows.first().at(2), QStringLiteral("3"));
}

void TestDatabaseUtil::stringFromQueryValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // A column of its own, because comparing strings doesn't tell null from empty.
    QTest::addColumn<bool>("null");

    // The length of 4 keeps both NULs in the array. The text ends before the first of them.
    QTest::newRow("two letters and two NULs") << QVariant(QByteArray("ab\0\0", 4)) << "ab" << false;
    QTest::newRow("bytes without NUL") << QVariant(QByteArray("caf\xc3\xa9")) << QString::fromUtf8("caf\xc3\xa9")
                                       << false;
    QTest::newRow("null bytes") << QVariant(QByteArray()) << QString() << true;
    QTest::newRow("integer") << QVariant(42) << "42" << false;
    QTest::newRow("text") << QVariant(QStringLiteral("O'Brien")) << "O'Brien" << false;
    QTest::newRow("NULL") << QVariant() << QString() << true;
}

void TestDatabaseUtil::stringFromQueryValue()
{
    QFETCH(QVariant, value);
    QFETCH(bool, null);
    // The leading :: is needed: inside the class the plain name would mean this test slot.
    const QString text = ::stringFromQueryValue(value);
    QTEST(text, "text");
    QCOMPARE(text.isNull(), null);
}

void TestDatabaseUtil::rows()
{
    // Asks for three columns where the statement has two. The surplus one is filled with an
    // invalid variant, so every row has the length asked for.
    const QList<QueryRow> two = queryRows(QStringLiteral("SELECT 1, 'a' UNION ALL SELECT 2, 'b'"), gSettings, 3);
    QCOMPARE(two.size(), 2);
    QCOMPARE(two.at(1).at(0).toInt(), 2);
    QCOMPARE(two.at(1).at(1).toString(), QStringLiteral("b"));
    QVERIFY(!two.at(1).at(2).isValid());
    // With no columns wanted, the row itself still counts: the result is one empty row and not an
    // empty list.
    const QList<QueryRow> none = queryRows(QStringLiteral("SELECT 1, 2"), gSettings, 0);
    QCOMPARE(none, QList<QueryRow> {QueryRow()});
}

// A statement the server can't parse gives each helper's empty result: null, invalid or an empty
// list.
void TestDatabaseUtil::failedStatementGivesEmptyResults()
{
    const QString bad = QStringLiteral("SELEC 1");
    QVERIFY(querySingleString(bad, gSettings).isNull());
    QVERIFY(querySingleByteArray(bad, gSettings).isNull());
    QVERIFY(!querySingleDateTime(bad, gSettings).isValid());
    QVERIFY(!querySingleVariant(bad, gSettings).isValid());
    QVERIFY(queryIntList(bad, gSettings).isEmpty());
    QVERIFY(queryStringList(bad, gSettings).isEmpty());
    QVERIFY(queryStringRows(bad, gSettings, 2).isEmpty());
    QVERIFY(queryRows(bad, gSettings, 2).isEmpty());
    // A correct statement without rows looks just the same, so an empty list alone doesn't show a
    // failure.
    QVERIFY(queryRows(QStringLiteral("SELECT 1 FROM settings.users"), gSettings, 1).isEmpty());
}

// Nothing here needs a GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestDatabaseUtil)
#include "tst_database_util.moc"
