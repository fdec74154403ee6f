// Raising an asset's revision: one statement that adds the one in the server, so writers on
// different connections each count, and each gets back the number it wrote.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/assettable/Asset.h"
#include "database/core/Connection.h"

#include <QThread>
#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;

// Calls SQL::Asset::updateRevision() on a fixture MariaDB server and checks its return value
// against the row as a separate direct connection reads it. init() refills the table before each
// test and each data row, so every case starts from the same four assets. The last test opens
// further connections in two threads of its own and raises one asset from both, reading their
// results only after both have ended.
class TestAssetRevision : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void raise_data();
    void raise();
    void invalidIdRunsNoStatement_data();
    void invalidIdRunsNoStatement();
    void concurrentRaisesAllCount();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// A failure here keeps QtTest from running the test functions, so they can rely on an open
// connection.
void TestAssetRevision::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Asset 1 at revision 4, 2 with none, 3 at 0, 4 at a negative revision.
void TestAssetRevision::init()
{
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("velmorant.assets")}));
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, revision, last_modified) VALUES "
                                        "(1, 4, '2020-01-01 00:00:00'), (2, NULL, NULL), (3, 0, NULL), (4, -6, NULL)")),
        qPrintable(direct.lastError()));
}

// Runs even when initTestCase() failed, possibly before a connection was made, hence the check.
void TestAssetRevision::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestAssetRevision::raise_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<int>("revision");

    QTest::newRow("stored revision") << 1 << 5;
    QTest::newRow("NULL counts as 0") << 2 << 1;
    QTest::newRow("zero") << 3 << 1;
    QTest::newRow("negative counts as 0") << 4 << 1;
    // init() writes no asset 99; a missing row gives -1, not the 1 that a NULL revision gives.
    QTest::newRow("no row") << 99 << -1;
}

void TestAssetRevision::raise()
{
    QFETCH(int, assetId);
    QFETCH(int, revision);
    // The time written is UTC whatever the process's zone.
    PinnedTimeZone zone("ZUR-5");
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    QCOMPARE(SQL::Asset::updateRevision(assetId), revision);
    if (revision < 0)
        return;
    DirectConnection direct;
    QCOMPARE(
        direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = ?"), {assetId}).toInt(),
        revision);
    QDateTime stored
        = direct.value(QStringLiteral("SELECT last_modified FROM velmorant.assets WHERE asset_id = ?"), {assetId})
              .toDateTime();
    // Keeps the clock reading and only relabels it as UTC; converting would shift a local reading
    // by the five hours of the pinned zone.
    stored.setTimeSpec(Qt::UTC);
    QVERIFY2(stored >= before.addSecs(-1) && stored <= QDateTime::currentDateTimeUtc().addSecs(1),
        qPrintable(stored.toString(Qt::ISODate)));
}

void TestAssetRevision::invalidIdRunsNoStatement_data()
{
    QTest::addColumn<int>("assetId");
    QTest::newRow("zero") << 0;
    QTest::newRow("none") << -1;
}

void TestAssetRevision::invalidIdRunsNoStatement()
{
    QFETCH(int, assetId);
    StatementLog log;
    QCOMPARE(SQL::Asset::updateRevision(assetId), -1);
    // The result -1 alone would not tell this from a missing row; the empty log does.
    QVERIFY(log.statements().isEmpty());
}

void TestAssetRevision::concurrentRaisesAllCount()
{
    constexpr int raisesEach = 500;
    // One slot per thread, so no lock is needed; wait() below comes before the first read.
    QList<int> written[2];
    bool connected[2] = {false, false};
    std::unique_ptr<QThread> threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i].reset(QThread::create([&written, &connected, i] {
            // Each thread has its own connection, as two clients would.
            connected[i] = DatabaseTest::useFixtureServer() && Connection::instance()->openIfNecessary();
            // A QVERIFY here would leave only the lambda, so the outcome goes to the test through
            // connected.
            if (connected[i]) {
                for (int n = 0; n < raisesEach; ++n)
                    written[i].append(SQL::Asset::updateRevision(1));
            }
            // Qt ties an SQL connection to the thread that opened it, so it is removed here and
            // not after wait().
            Connection::remove();
        }));
        threads[i]->start();
    }
    for (const auto &thread : threads)
        QVERIFY(thread->wait());
    QVERIFY(connected[0] && connected[1]);

    DirectConnection direct;
    QCOMPARE(direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 1")).toInt(),
        4 + 2 * raisesEach);
    // Every writer got back the number it wrote: together each of 5 to 1,004 once.
    QSet<int> numbers;
    for (const QList<int> &list : written) {
        QCOMPARE(list.size(), raisesEach);
        for (const int revision : list)
            numbers.insert(revision);
    }
    // 1,000 different numbers from 5 to 1,004 leave no gap; a lost raise would give one number
    // twice, a failed one -1.
    QCOMPARE(numbers.size(), 2 * raisesEach);
    QCOMPARE(*std::min_element(numbers.begin(), numbers.end()), 5);
    QCOMPARE(*std::max_element(numbers.begin(), numbers.end()), 4 + 2 * raisesEach);
}

QTEST_GUILESS_MAIN(TestAssetRevision)
#include "tst_asset_revision.moc"
