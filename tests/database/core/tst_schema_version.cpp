// Schema version checks against the version rows of the test schema.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/SchemaVersion.h"

#include <QTcpServer>
#include <QtTest>

using Database::CheckResult;
using Database::Connection;
using DatabaseTest::DirectConnection;

// The tests share the version rows on the server and the one Connection instance. Each test may
// spoil both, because init() resets the connection before it and cleanup() rewrites the rows after
// it.
class TestSchemaVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void expectedVersions();
    void everySchemaMatches();
    void versionRead();
    void differentVersion();
    void emptyVersionTable();
    void twoVersionRows();
    void unknownSchemaTouchesNothing();
    void firstFailureStops();
    void unreachableServer();

private:
    DatabaseTest::Environment m_environment;
};

void TestSchemaVersion::initTestCase()
{
    QVERIFY(m_environment.isValid());
    QString reason;
    QVERIFY2(DatabaseTest::useFixtureServer(&reason), qPrintable(reason));
}

// Needed before each test: unreachableServer() leaves the settings on a dead port, and an open
// connection would go on using whatever it was opened with.
void TestSchemaVersion::init()
{
    Connection::instance()->close();
    QVERIFY(DatabaseTest::useFixtureServer());
}

void TestSchemaVersion::cleanup()
{
    // Every version row as the schema file has it.
    DirectConnection direct;
    const QMap<QString, Version> expected = Database::expectedVersions();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Deleting before inserting brings a table that was changed, emptied or given a second row
        // back to exactly one row. The schema name is put in as text because SQL can't bind an
        // identifier; the three numbers are bound.
        QVERIFY(direct.exec(QStringLiteral("DELETE FROM %1.version").arg(it.key())));
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO %1.version VALUES (?, ?, ?)").arg(it.key()),
            {it.value().major, it.value().minor, it.value().revision}));
    }
}

void TestSchemaVersion::cleanupTestCase()
{
    // Asking first avoids creating an instance only to remove it.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestSchemaVersion::expectedVersions()
{
    const QMap<QString, Version> expected = Database::expectedVersions();
    // Adding a schema to the map or dropping one changes this count.
    QCOMPARE(expected.size(), 9);
    QCOMPARE(expected.value(QStringLiteral("velmorant")).toString(Version::All), QStringLiteral("5.0.10"));
    QCOMPARE(expected.value(QStringLiteral("admin")).toString(Version::All), QStringLiteral("5.0.1"));
    QCOMPARE(expected.value(QStringLiteral("qorm_scan")).toString(Version::All), QStringLiteral("5.0.8"));
    QCOMPARE(expected.value(QStringLiteral("settings")).subRevision, -1);
}

void TestSchemaVersion::everySchemaMatches()
{
    const CheckResult result = Database::checkSchemaVersions();
    QVERIFY2(result.isOK(), qPrintable(result.message));
    QCOMPARE(result.state, Connection::Connected);
    QVERIFY(result.message.isEmpty());
    // An empty list has nothing that could fail, so it passes.
    QVERIFY(Database::checkSchemaVersions(QStringList()).isOK());
}

void TestSchemaVersion::versionRead()
{
    QCOMPARE(Database::databaseVersion(QStringLiteral("qorm_render")), Version(5, 0, 1));
    // A schema that can't be read gives an invalid Version, which callers must test for before
    // comparing.
    QVERIFY(!Database::databaseVersion(QStringLiteral("no_such_schema")).isValid());
}

void TestSchemaVersion::differentVersion()
{
    DirectConnection direct;
    // Only the last part differs, 9 against the required 10, and that is enough for a mismatch.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.version SET revision=9")));
    const CheckResult result = Database::checkSchemaVersion(QStringLiteral("velmorant"));
    QCOMPARE(result.state, Connection::VersionMismatch);
    QCOMPARE(
        result.message, QStringLiteral("Incompatible database version. Requires v5.0.10 - the database is v5.0.9."));
}

void TestSchemaVersion::emptyVersionTable()
{
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("DELETE FROM qorm_custom.version")));
    const CheckResult result = Database::checkSchemaVersion(QStringLiteral("qorm_custom"));
    // The state is the same as for a wrong version; only the message tells the two apart.
    QCOMPARE(result.state, Connection::VersionMismatch);
    QCOMPARE(result.message, QStringLiteral("Could not verify the database version number."));
}

void TestSchemaVersion::twoVersionRows()
{
    DirectConnection direct;
    // The added 6.1.0 would not match, so a passing check means that the original row was the one
    // used. The surplus row shows only as a single warning.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO settings.version VALUES (6, 1, 0)")));
    MessageCapture capture;
    const CheckResult result = Database::checkSchemaVersion(QStringLiteral("settings"));
    QVERIFY2(result.isOK(), qPrintable(result.message));
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("executeMultiColumnSelectQuery: returned more than 1 row")), 1);
}

void TestSchemaVersion::unknownSchemaTouchesNothing()
{
    // Without an instance at the start, the last line can tell whether the check created one. An
    // unknown name must be refused before any connection is made.
    Connection::remove();
    MessageCapture capture;
    const CheckResult result = Database::checkSchemaVersion(QStringLiteral("mysql"));
    QCOMPARE(result.state, Connection::UnknownDatabase);
    QCOMPARE(result.message, QStringLiteral("Unknown database"));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("checkSchemaVersions: unknown database \"mysql\"")});
    QVERIFY(!Connection::haveInstance());
}

void TestSchemaVersion::firstFailureStops()
{
    DirectConnection direct;
    // Both schemas are spoiled, admin to 5.1.1 and velmorant to no row at all, so the result shows
    // which one was reported.
    QVERIFY(direct.exec(QStringLiteral("UPDATE admin.version SET minor=1")));
    QVERIFY(direct.exec(QStringLiteral("DELETE FROM velmorant.version")));
    MessageCapture capture;
    const CheckResult result = Database::checkSchemaVersions({QStringLiteral("admin"), QStringLiteral("velmorant")});
    QCOMPARE(result.state, Connection::VersionMismatch);
    QCOMPARE(
        result.message, QStringLiteral("Incompatible database version. Requires v5.0.1 - the database is v5.1.1."));
    // No captured message names the second schema, the sign that the check ended at the first
    // failure.
    QVERIFY(!capture.mentions(QStringLiteral("velmorant")));
}

void TestSchemaVersion::unreachableServer()
{
    DatabaseTest::RecordingSleeper sleeper;
    // Listening on port 0 lets the system pick a free port. Once the listener is closed, nothing
    // answers there, and connecting fails at once instead of timing out.
    QTcpServer unused;
    QVERIFY(unused.listen(QHostAddress::LocalHost, 0));
    const quint16 port = unused.serverPort();
    unused.close();
    // Closed first so that the check has to open a new connection with the settings of the next
    // line.
    Connection::instance()->close();
    DatabaseTest::useServerAt(QStringLiteral("127.0.0.1"), port);
    const CheckResult result = Database::checkSchemaVersion(QStringLiteral("settings"));
    QCOMPARE(result.state, Connection::ConnectionFailed);
    // Only the start is compared, as the rest of the text depends on the driver and the system.
    QVERIFY2(result.message.startsWith(QStringLiteral("Error opening database: ")), qPrintable(result.message));
    // The check waits five times between its attempts before it gives up; the sleeper keeps the
    // list of those waits.
    QCOMPARE(sleeper.waits().size(), 5);
}

QTEST_GUILESS_MAIN(TestSchemaVersion)
#include "tst_schema_version.moc"
