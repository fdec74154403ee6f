// The id-to-value map over one column of a table: find-or-create, the cache in front of the
// database, and the map shared by several threads and by another client of the same table.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"
#include "TestHelpers.h"

#include "database/core/Connection.h"
#include "database/maps/KeyValueMap.h"

#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

using Database::Connection;
using Database::KeyValueMap;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;

namespace {

// Checks a KeyValueMap over the name column of qorm_bins.projects, with its cache on and off. Each
// test makes its own map with projectMap(), while a DirectConnection plays another client that
// adds, renames or counts rows behind the map's back. A StatementLog shows whether an answer came
// from the cache or cost a statement, so the place where it is opened decides what is counted. The
// caching switch is shared by all maps, so init() and cleanup() turn it on around each run. The
// last two tests call key() from other threads, each removing its connection before it ends.
const QString gProjects = QStringLiteral("qorm_bins.projects");

// A new map starts with an empty cache: with caching on, hasValue() does not know a row already in
// the table until the map has looked it up or build() has loaded it.
std::unique_ptr<KeyValueMap> projectMap()
{
    return std::make_unique<KeyValueMap>(
        QStringLiteral("qorm_bins"), QStringLiteral("projects"), QStringLiteral("project_id"), QStringLiteral("name"));
}

// Returns -1 when the insert is refused. The id is read back by name under the server's collation,
// so it is certain only while no similar name is in the table.
int insertDirectly(DirectConnection &direct, const QString &name)
{
    if (!direct.exec(QStringLiteral("INSERT INTO qorm_bins.projects ( name ) VALUES( ? )"), {name}))
        return -1;
    return direct.value(QStringLiteral("SELECT project_id FROM qorm_bins.projects WHERE name=?"), {name}).toInt();
}

} // namespace

class TestKeyValueMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void keyInsertsOnceThenAnswersFromCache_data();
    void keyInsertsOnceThenAnswersFromCache();
    void keyFindsExistingRowAndBindsTheValue();
    void valuesCompareExactly_data();
    void valuesCompareExactly();
    void lookUpNeverInserts();
    void hasValueAsksOnlyTheCacheWhenCaching_data();
    void hasValueAsksOnlyTheCacheWhenCaching();
    void invalidIdsRunNoStatement_data();
    void invalidIdsRunNoStatement();
    void valueIsReadOnceWhenCaching();
    void setValueSkipsAnUnchangedCachedValue();
    void setValueWithoutCacheAlwaysUpdates();
    void removeDropsRowAndCacheEntry();
    void buildLoadsTheTableOnlyWhenCaching();
    void keyTakesTheRowOfAClientThatInsertedFirst();
    void keyFromFourThreadsInsertsEachValueOnce_data();
    void keyFromFourThreadsInsertsEachValueOnce();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestKeyValueMap::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

void TestKeyValueMap::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY(direct.empty({gProjects}));
    KeyValueMap::setCachingEnabled(true);
}

void TestKeyValueMap::cleanup()
{
    KeyValueMap::setCachingEnabled(true);
}

void TestKeyValueMap::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestKeyValueMap::keyInsertsOnceThenAnswersFromCache_data()
{
    QTest::addColumn<bool>("caching");
    QTest::newRow("caching") << true;
    QTest::newRow("no cache") << false;
}

void TestKeyValueMap::keyInsertsOnceThenAnswersFromCache()
{
    QFETCH(bool, caching);
    KeyValueMap::setCachingEnabled(caching);
    auto map = projectMap();
    bool inserted = false;
    const int id = map->key(QStringLiteral("News"), &inserted);
    QVERIFY(id > 0);
    QVERIFY(inserted);

    StatementLog log;
    bool again = false;
    QCOMPARE(map->key(QStringLiteral("News"), &again), id);
    QVERIFY(!again);
    // Without the cache the row is looked up again, and found.
    QCOMPARE(log.statements().size(), caching ? 0 : 1);

    DirectConnection direct;
    QCOMPARE(direct.count(gProjects), 1);
}

void TestKeyValueMap::keyFindsExistingRowAndBindsTheValue()
{
    DirectConnection direct;
    // Bound as a value, the quotes and the bracket are plain text; pasted into the statement they
    // would end the string early.
    const QString name = QStringLiteral("O'Brien's \"cut\" ); DROP TABLE x; --");
    const int id = insertDirectly(direct, name);
    QVERIFY(id > 0);
    auto map = projectMap();
    bool inserted = false;
    QCOMPARE(map->key(name, &inserted), id);
    QVERIFY(!inserted);
    QCOMPARE(map->value(id).toString(), name);
    QCOMPARE(direct.count(gProjects), 1);
}

// The server's collation takes "plain" and "plain " for one value; the map does not, and its
// cache holds what the table holds.
void TestKeyValueMap::valuesCompareExactly_data()
{
    QTest::addColumn<bool>("caching");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    for (const bool caching : {true, false}) {
        const char *mode = caching ? "cached" : "uncached";
        QTest::addRow("trailing blank, %s", mode) << caching << "plain"
                                                  << "plain ";
        QTest::addRow("stored with a trailing blank, %s", mode) << caching << "plain "
                                                                << "plain";
        QTest::addRow("emoji, %s", mode) << caching << QStringLiteral("clip \U0001F3AC") << QStringLiteral("clip ");
    }
}

void TestKeyValueMap::valuesCompareExactly()
{
    QFETCH(bool, caching);
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    KeyValueMap::setCachingEnabled(caching);
    DirectConnection direct;
    const int storedId = insertDirectly(direct, stored);
    QVERIFY(storedId > 0);
    auto map = projectMap();
    // With caching on this puts the stored row in the cache, with caching off it runs no
    // statement, so the exact comparison is tested both against the cache and against the table.
    map->build();
    MessageCapture capture;
    QCOMPARE(map->lookUp(asked), -1);
    QCOMPARE(map->hasValue(asked), -1);
    // A value the table's unique key takes for the stored one cannot be inserted beside it:
    // no id rather than the other value's.
    const int askedId = map->key(asked);
    QVERIFY(askedId != storedId);
    if (askedId > 0)
        QCOMPARE(map->value(askedId).toString(), asked);
    QCOMPARE(map->key(stored), storedId);
    QCOMPARE(map->value(storedId).toString(), stored);
    QCOMPARE(map->hasValue(stored), storedId);
}

// A miss is not remembered: the same name is found as soon as another client has added it. From
// then on the cache holds it, and the last two calls run no statement.
void TestKeyValueMap::lookUpNeverInserts()
{
    auto map = projectMap();
    QCOMPARE(map->lookUp(QStringLiteral("Late")), -1);
    DirectConnection direct;
    QCOMPARE(direct.count(gProjects), 0);
    const int id = insertDirectly(direct, QStringLiteral("Late"));
    QCOMPARE(map->lookUp(QStringLiteral("Late")), id);
    StatementLog log;
    QCOMPARE(map->lookUp(QStringLiteral("Late")), id);
    QCOMPARE(map->hasValue(QStringLiteral("Late")), id);
    QVERIFY(log.statements().isEmpty());
}

void TestKeyValueMap::hasValueAsksOnlyTheCacheWhenCaching_data()
{
    QTest::addColumn<bool>("caching");
    QTest::newRow("caching") << true;
    QTest::newRow("no cache") << false;
}

void TestKeyValueMap::hasValueAsksOnlyTheCacheWhenCaching()
{
    QFETCH(bool, caching);
    KeyValueMap::setCachingEnabled(caching);
    DirectConnection direct;
    const int id = insertDirectly(direct, QStringLiteral("Sport"));
    QVERIFY(id > 0);
    auto map = projectMap();
    StatementLog log;
    // With caching on, a miss in the cache is the final answer although the row is in the table;
    // only with caching off does hasValue() ask the server.
    QCOMPARE(map->hasValue(QStringLiteral("Sport")), caching ? -1 : id);
    QCOMPARE(map->hasValue(QStringLiteral("Weather")), -1);
    QCOMPARE(map->hasValue(QVariant()), -1);
    // One statement for each of the two names; the invalid QVariant is answered without one.
    QCOMPARE(log.statements().size(), caching ? 0 : 2);

    // Once looked up, the cache knows it.
    QCOMPARE(map->key(QStringLiteral("Sport")), id);
    QCOMPARE(map->hasValue(QStringLiteral("Sport")), id);
}

void TestKeyValueMap::invalidIdsRunNoStatement_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("zero") << 0;
    QTest::newRow("minus one") << -1;
    QTest::newRow("negative") << -42;
}

void TestKeyValueMap::invalidIdsRunNoStatement()
{
    QFETCH(int, id);
    auto map = projectMap();
    StatementLog log;
    // Ids below 1 are turned down before any statement is sent: value() answers with an invalid
    // QVariant, the other two with false.
    QVERIFY(!map->value(id).isValid());
    QVERIFY(!map->setValue(id, QStringLiteral("x")));
    QVERIFY(!map->remove(id));
    QVERIFY(log.statements().isEmpty());
}

void TestKeyValueMap::valueIsReadOnceWhenCaching()
{
    DirectConnection direct;
    const int id = insertDirectly(direct, QStringLiteral("Drama"));
    auto map = projectMap();
    StatementLog log;
    QCOMPARE(map->value(id).toString(), QStringLiteral("Drama"));
    QCOMPARE(map->value(id).toString(), QStringLiteral("Drama"));
    QCOMPARE(log.statements().size(), 1);
    // A row that is not there is not cached.
    QVERIFY(!map->value(id + 1000).isValid());
    QVERIFY(!map->value(id + 1000).isValid());
    // One statement for the first read of the row, and two for the missing id, which is asked for
    // anew each time.
    QCOMPARE(log.statements().size(), 3);
    // The cache answers with what it read, even after another client renamed the row.
    QVERIFY(direct.exec(QStringLiteral("UPDATE qorm_bins.projects SET name='Comedy' WHERE project_id=?"), {id}));
    QCOMPARE(map->value(id).toString(), QStringLiteral("Drama"));
}

void TestKeyValueMap::setValueSkipsAnUnchangedCachedValue()
{
    auto map = projectMap();
    const int id = map->key(QStringLiteral("Music"));
    QVERIFY(id > 0);
    {
        StatementLog log;
        QVERIFY(map->setValue(id, QStringLiteral("Music")));
        QVERIFY(log.statements().isEmpty());
    }
    QVERIFY(map->setValue(id, QStringLiteral("Opera")));
    DirectConnection direct;
    QCOMPARE(direct.value(QStringLiteral("SELECT name FROM qorm_bins.projects WHERE project_id=?"), {id}).toString(),
        QStringLiteral("Opera"));
    StatementLog log;
    QCOMPARE(map->value(id).toString(), QStringLiteral("Opera"));
    // The new name is found by its id and the id by the new name, both without a statement, so
    // setValue() has to update the cache in both directions.
    QCOMPARE(map->key(QStringLiteral("Opera")), id);
    QVERIFY(log.statements().isEmpty());
}

// By default MariaDB reports no affected row when an update stores the value already there, so
// success cannot be judged by that number. The log is opened after key(), so the update is all it
// counts.
void TestKeyValueMap::setValueWithoutCacheAlwaysUpdates()
{
    KeyValueMap::setCachingEnabled(false);
    auto map = projectMap();
    const int id = map->key(QStringLiteral("Music"));
    StatementLog log;
    // The row does not change, and that still counts as stored.
    QVERIFY(map->setValue(id, QStringLiteral("Music")));
    QCOMPARE(log.statements().size(), 1);
}

void TestKeyValueMap::removeDropsRowAndCacheEntry()
{
    auto map = projectMap();
    const int id = map->key(QStringLiteral("Archive"));
    QVERIFY(map->remove(id));
    DirectConnection direct;
    QCOMPARE(direct.count(gProjects), 0);
    // Both directions of the cache are tested: an entry left behind would let value() find the
    // name by its id, or hasValue(), which asks only the cache here, find the id by its name.
    QVERIFY(!map->value(id).isValid());
    QCOMPARE(map->hasValue(QStringLiteral("Archive")), -1);
}

void TestKeyValueMap::buildLoadsTheTableOnlyWhenCaching()
{
    DirectConnection direct;
    const int a = insertDirectly(direct, QStringLiteral("A"));
    const int b = insertDirectly(direct, QStringLiteral("B"));
    auto map = projectMap();

    // With caching off build() does nothing, and switching caching on later does not make up for
    // it: "A" stays unknown until build() runs again.
    KeyValueMap::setCachingEnabled(false);
    {
        StatementLog log;
        map->build();
        QVERIFY(log.statements().isEmpty());
    }
    KeyValueMap::setCachingEnabled(true);
    QCOMPARE(map->hasValue(QStringLiteral("A")), -1);

    map->build();
    StatementLog log;
    QCOMPARE(map->hasValue(QStringLiteral("A")), a);
    QCOMPARE(map->hasValue(QStringLiteral("B")), b);
    QCOMPARE(map->value(b).toString(), QStringLiteral("B"));
    QVERIFY(log.statements().isEmpty());
}

void TestKeyValueMap::keyTakesTheRowOfAClientThatInsertedFirst()
{
    // Another client holds an uncommitted insert of the same name: the map's lookup does not
    // see it, its insert waits on the unique key and fails once the other commits.
    DirectConnection other;
    QVERIFY(other.exec(QStringLiteral("START TRANSACTION")));
    QVERIFY(other.exec(QStringLiteral("INSERT INTO qorm_bins.projects ( name ) VALUES( 'Race' )")));

    auto map = projectMap();
    std::atomic<int> id {0};
    std::atomic<bool> inserted {false};
    MessageCapture capture;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        bool flag = false;
        id = map->key(QStringLiteral("Race"), &flag);
        inserted = flag;
        Connection::remove();
    }));
    thread->start();
    // Brings the test to an orderly end when a check fails midway: the rollback frees the waiting
    // insert, then the thread is joined, both before the thread, the map and the atomics are
    // destroyed. Destroying a QThread that still runs aborts the program. After the commit the
    // rollback has nothing left to undo.
    auto finish = qScopeGuard([&] {
        other.exec(QStringLiteral("ROLLBACK"));
        thread->wait(120000);
    });

    // A third connection watches the server until the map's insert is running there. The pattern
    // asks for project_id as the first column, so the insert of the other client, which lists only
    // name, cannot match, nor can this query, which begins with SELECT.
    DirectConnection watcher;
    QTRY_VERIFY_WITH_TIMEOUT(
        watcher.value(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist "
                                     "WHERE info LIKE 'INSERT INTO qorm_bins.projects (project_id%'"))
                .toInt()
            == 1,
        30000);
    // Only now may the other client commit: any sooner, and the map's lookup could find the row,
    // so the failing insert would not be tested.
    QVERIFY(other.exec(QStringLiteral("COMMIT")));
    QVERIFY(thread->wait(120000));

    const int committed = watcher.value(QStringLiteral("SELECT project_id FROM qorm_bins.projects")).toInt();
    QVERIFY(committed > 0);
    QCOMPARE(id.load(), committed);
    QVERIFY(!inserted);
    // Losing the race is an ordinary result: the winner's id, the flag left false and no warning
    // about a failed insert.
    QVERIFY(capture.warnings().filter(QStringLiteral("KeyValueMap: failed to insert")).isEmpty());
    QCOMPARE(map->hasValue(QStringLiteral("Race")), committed);
}

void TestKeyValueMap::keyFromFourThreadsInsertsEachValueOnce_data()
{
    QTest::addColumn<bool>("caching");
    QTest::newRow("caching") << true;
    QTest::newRow("no cache") << false;
}

void TestKeyValueMap::keyFromFourThreadsInsertsEachValueOnce()
{
    QFETCH(bool, caching);
    KeyValueMap::setCachingEnabled(caching);
    auto map = projectMap();
    constexpr int names = 8;
    std::atomic<int> failures {0};
    std::atomic<int> insertions {0};
    // Atomics cannot be copied, so the vector gets its full size at once. A 0 means that no thread
    // has reported an id for that name yet.
    std::vector<std::atomic<int>> ids(names);
    for (auto &id : ids)
        id = 0;
    // Inside the threads failures are only counted: a failing QVERIFY would return from the lambda
    // and skip the removal of the connection.
    runTogether(4, [&](int t) {
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < names; ++i) {
                // The offset gives the threads different starting points, so they meet on the same
                // names without moving in step: for t = 3 the order is 3, 4, 5, 6, 7, 0, 1, 2.
                const int n = (i + t) % names;
                bool inserted = false;
                const int id = map->key(QStringLiteral("name %1").arg(n), &inserted);
                if (inserted)
                    ++insertions;
                int expected = 0;
                // The first thread to get an id for a name stores it in the slot. For a later one
                // the exchange fails and loads the stored id into expected, so an equal id passes
                // and a different one counts as a failure.
                if (id <= 0 || (!ids[n].compare_exchange_strong(expected, id) && expected != id))
                    ++failures;
                if (map->value(id).toString() != QStringLiteral("name %1").arg(n))
                    ++failures;
            }
        }
        Connection::remove();
    });
    QCOMPARE(failures.load(), 0);
    // Four threads, three rounds and eight names make 96 calls of key(), of which exactly eight
    // may report an insert, one for each name.
    QCOMPARE(insertions.load(), names);
    DirectConnection direct;
    QCOMPARE(direct.count(gProjects), names);
}

QTEST_GUILESS_MAIN(TestKeyValueMap)
#include "tst_key_value_map.moc"
