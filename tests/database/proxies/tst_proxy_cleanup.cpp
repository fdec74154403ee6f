// The proxy clean-up's matching: which proxy files a run removes for its settings, with the
// counts and the numbers per media space; the categories it is built from (old, offline, in
// media spaces, archived); whether one clip's proxy should be made or kept. A category that
// cannot be read ends the run with nothing to remove, and times are judged in UTC whatever the
// process's zone.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "ProxyFixture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/proxies/ProxyFile.h"

#include <QtTest>

#include <algorithm>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;
using Qorm::ProxyFile;

using SpaceCounts = QMap<QString, int>;
// Test columns travel as QVariant, which needs the type registered. The alias also keeps the comma
// of QMap<QString, int> from splitting the macro's argument.
Q_DECLARE_METATYPE(SpaceCounts)
Q_DECLARE_METATYPE(QSet<int>)

namespace {

// Takes the list by value, so the caller's order stays as it was. Duplicates survive the sort, so
// an id returned twice still fails the comparison with the expected list.
QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A QSet has no defined iteration order, so it must become a sorted list before it can be compared
// with a literal one.
QList<int> sorted(const QSet<int> &ids)
{
    return sorted(QList<int>(ids.cbegin(), ids.cend()));
}

// Builds a configuration that is valid and enabled, so a test row changes just what it is about.
// Excluding spaces is switched on by a non-empty list; deleting unknown files stays off, and the
// row that needs it sets the flag itself.
ProxyManagementConfig settings(bool deleteOld, int age, bool deleteOffline, bool deleteArchived,
    const QStringList &excluded = {}, bool buildDetails = false)
{
    ProxyManagementConfig config;
    config.valid = true;
    config.enabled = true;
    config.deleteOld = deleteOld;
    config.maximumAgeInDays = age;
    config.deleteOffline = deleteOffline;
    config.deleteArchived = deleteArchived;
    config.deleteUnknown = false;
    config.excludeMediaSpaces = !excluded.isEmpty();
    config.mediaSpaces = excluded;
    config.buildDetails = buildDetails;
    return config;
}

// What a run must leave alone unless it reaches its counts or details.
ProxyManagementResults untouchedResults()
{
    // No real count is negative, so a field still at -5 was not written. The "earlier" entry tells
    // replacing from adding: matching() expects it gone after a run that builds details, while
    // detailsPerSpace() expects buildDetailsMapFromProxyFileIds() to keep it and add to it.
    ProxyManagementResults results;
    results.onlineProxyFilesToDelete = -5;
    results.offlineProxyFilesToDelete = -5;
    results.archivedProxyFilesToDelete = -5;
    results.unknownProxyFilesToDelete = 77;
    results.details.insert({QStringLiteral("earlier"), QUuid()}, 9);
    return results;
}

// Must equal the null UUID that untouchedResults() gives its "earlier" entry, or uuidsMatch()
// would reject results that were left alone.
const QUuid &earlierUuid()
{
    static const QUuid none;
    return none;
}

// Drops the UUID from the key so that rows can list plain names. Two entries with one name but
// different UUIDs would collapse into one here, which is why the tests check uuidsMatch() as well.
SpaceCounts byName(const ProxyFile::DetailsMap &details)
{
    SpaceCounts counts;
    for (auto it = details.cbegin(); it != details.cend(); ++it)
        counts.insert(it.key().first, it.value());
    return counts;
}

// The spaces' UUIDs as the details must carry them.
bool uuidsMatch(const ProxyFile::DetailsMap &details)
{
    const QMap<QString, QUuid> uuids {{QStringLiteral("Online A"), ProxyFixture::spaceUuid(1)},
        {QStringLiteral("Online B"), ProxyFixture::spaceUuid(2)},
        {QStringLiteral("Removed C"), ProxyFixture::spaceUuid(3)},
        {QStringLiteral("Archive D"), ProxyFixture::spaceUuid(4)}, {QStringLiteral("earlier"), earlierUuid()}};
    for (auto it = details.cbegin(); it != details.cend(); ++it) {
        // value() returns a null UUID for a name not in the map, so an unexpected space that
        // carries a real UUID fails here too.
        if (uuids.value(it.key().first) != it.key().second)
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs a slot once per row of the _data() slot of the same name, with init() before each
// row. Tests may therefore change the tables freely, and no row may rely on what another one left
// behind.
class TestProxyCleanup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void categories_data();
    void categories();
    void olderThanIsByUtcDay_data();
    void olderThanIsByUtcDay();

    void matching_data();
    void matching();
    void failedCategoryRemovesNothing_data();
    void failedCategoryRemovesNothing();

    void detailsPerSpace_data();
    void detailsPerSpace();
    void detailsInBatches();
    void locationsMatchSpaces_data();
    void locationsMatchSpaces();

    void shouldCreate_data();
    void shouldCreate();
    void shouldCreateKeepsWhenLocationsUnread();
    void shouldCreateWithTwoVideoEssences();

private:
    // In this POSIX notation the sign is inverted: -3 means three hours east of UTC, so local
    // midnight is 21:00 UTC of the day before. Being the first member, it is constructed before
    // the environment and destroyed after it.
    PinnedTimeZone m_zone {"ZUR-3"};
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestProxyCleanup::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    // QVERIFY2 returns from the function on failure, so the connection below is not opened without
    // a server. A failure here also makes Qt Test skip the test slots.
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestProxyCleanup::init()
{
    DirectConnection direct;
    // fill() empties the tables before inserting and returns an empty string on success, otherwise
    // the database's error text.
    const QString error = ProxyFixture::fill(direct);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestProxyCleanup::cleanupTestCase()
{
    // Qt Test calls this even when initTestCase() stopped before the connection was opened, so
    // there may be nothing to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestProxyCleanup::categories_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("ids");

    // Proxy 10 is five days old and stays out, and clip 7 has no file whose age could be judged.
    QTest::newRow("older than ten days") << "old" << QStringList() << QList<int> {1, 3, 5, 8};
    // Proxy 4 has a file that is online nowhere, proxy 7 has no file at all; both count as
    // offline.
    QTest::newRow("offline") << "offline" << QStringList() << QList<int> {4, 7};
    // The two come from different tables: 5 from keb_backups, 6 from archive_file_locations. File
    // 6 is also online in A, which does not stop it from being archived.
    QTest::newRow("archived: archive space or backup") << "archived" << QStringList() << QList<int> {5, 6};
    // An empty list of names must select nothing rather than everything.
    QTest::newRow("no spaces") << "spaces" << QStringList() << QList<int>();
    // Gone from an online space does not count: file 9 left A but A is still there.
    QTest::newRow("online space") << "spaces" << QStringList {"Online A"} << QList<int> {1, 2, 5, 6, 10};
    QTest::newRow("audio essence in a space") << "spaces" << QStringList {"Online B"} << QList<int> {3, 8, 9};
    QTest::newRow("removed space: gone files") << "spaces" << QStringList {"Removed C"} << QList<int> {4};
    // File 6 is tied to Archive D through archive_file_locations alone; files_in_media_spaces has
    // no row for that space.
    QTest::newRow("archive space") << "spaces" << QStringList {"Archive D"} << QList<int> {6};
    // Names must match exactly, even where the database's collation would treat the two spellings
    // as equal.
    QTest::newRow("name in another case") << "spaces" << QStringList {"online a"} << QList<int>();
    // The result is the union over the names, {4} for Removed C and {3, 8, 9} for Online B;
    // repeating a name changes nothing.
    QTest::newRow("several") << "spaces" << QStringList {"Removed C", "Online B", "Removed C"}
                             << QList<int> {3, 4, 8, 9};
}

void TestProxyCleanup::categories()
{
    QFETCH(QString, category);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, ids);
    bool ok = false;
    QSet<int> found;
    // The day is taken from the UTC clock. In the pinned zone the local date is already one day
    // ahead from 21:00 UTC on.
    if (category == QLatin1String("old"))
        found = ProxyFile::proxyFilesOlderThan(QDateTime::currentDateTimeUtc().date().addDays(-10), &ok);
    else if (category == QLatin1String("offline"))
        found = ProxyFile::proxyFilesOfOfflineFiles(&ok);
    else if (category == QLatin1String("archived"))
        found = ProxyFile::proxyFilesOfArchivedClips(&ok);
    else
        found = ProxyFile::proxyFilesInMediaSpaces(names, &ok);
    QVERIFY(ok);
    QCOMPARE(sorted(found), ids);
}

void TestProxyCleanup::olderThanIsByUtcDay_data()
{
    QTest::addColumn<QString>("modified");
    QTest::addColumn<bool>("old");

    QTest::newRow("the last second before the day") << "2023-03-05 23:59:59" << true;
    // The bound is exclusive: a file modified exactly at 00:00:00 UTC of the given day is not
    // older than that day.
    QTest::newRow("the day's first second") << "2023-03-06 00:00:00" << false;
    // Local midnight of the day in the pinned zone, three hours east of UTC: still the day before.
    QTest::newRow("local midnight") << "2023-03-05 21:00:00" << true;
    QTest::newRow("the day's last second") << "2023-03-06 23:59:59" << false;
}

void TestProxyCleanup::olderThanIsByUtcDay()
{
    QFETCH(QString, modified);
    QFETCH(bool, old);
    DirectConnection direct;
    // File 2 is new in the fixture, so whether its proxy is found depends on this value alone.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.files SET modified = ? WHERE file_id = 2"), {modified}));
    bool ok = false;
    const QSet<int> found = ProxyFile::proxyFilesOlderThan(QDate(2023, 3, 6), &ok);
    QVERIFY(ok);
    QCOMPARE(found.contains(2), old);
}

void TestProxyCleanup::matching_data()
{
    QTest::addColumn<ProxyManagementConfig>("config");
    QTest::addColumn<bool>("count");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QList<int>>("counts"); // online, offline, archived
    QTest::addColumn<SpaceCounts>("details");
    QTest::addColumn<QString>("message");

    const QList<int> none;
    const SpaceCounts earlier {{"earlier", 9}};
    // With age 0 and both other deletions on, these settings would remove plenty; just the cleared
    // flag stops the run.
    ProxyManagementConfig invalid = settings(true, 0, true, true);
    invalid.valid = false;
    ProxyManagementConfig disabled = settings(true, 0, true, true);
    disabled.enabled = false;
    ProxyManagementConfig unknownOnly = settings(false, 0, false, false);
    unknownOnly.deleteUnknown = true;

    QTest::newRow("not valid") << invalid << true << none << false << none << earlier
                               << "ProxyFile::matchingProxyFiles:";
    QTest::newRow("not enabled") << disabled << true << none << false << none << earlier
                                 << " - not enabled - nothing to do";
    // Archived proxies are not a reason to run by themselves: without old or offline files to
    // delete, proxies 5 and 6 stay although deleteArchived is set.
    QTest::newRow("archived only") << settings(false, 10, false, true) << true << none << false << none << earlier
                                   << " - no old or offline files - nothing to do";
    QTest::newRow("unknown only") << unknownOnly << true << none << false << none << earlier
                                  << " - no old or offline files - nothing to do";
    // The old ones are {1, 3, 5, 8}; 5 is backed up and archived clips are kept, which leaves
    // three. Proxy 1 counts for Online A, 3 and 8 for Online B.
    QTest::newRow("old, ten days") << settings(true, 10, false, false, {}, true) << true << QList<int> {1, 3, 8} << true
                                   << QList<int> {3, 0, 0} << SpaceCounts {{"Online A", 1}, {"Online B", 2}}
                                   << " - there are 3 proxy files left to remove";
    // The message gives the four old proxies before the backed-up one is taken out, so it differs
    // from the three removed. Without counting, the result fields keep their earlier values.
    QTest::newRow("old, ten days, not counted")
        << settings(true, 10, false, false) << false << QList<int> {1, 3, 8} << false << none << earlier
        << " - there are 4 proxy files of files last modified before";
    // A negative age switches off the deletion of old files but not the run: offline proxies 4 and
    // 7 still go. The details show one entry, since 4 is gone from Removed C and 7 has no
    // location.
    QTest::newRow("age -1: offline only")
        << settings(true, -1, true, false, {}, true) << true << QList<int> {4, 7} << true << QList<int> {0, 2, 0}
        << SpaceCounts {{"Removed C", 1}} << " - maximum age should be >= 0";
    // Age 0 puts the cut-off at today's UTC midnight, so five-day-old proxy 10 joins the old ones:
    // {1, 3, 5, 8, 10}. Taking out 5 leaves four.
    QTest::newRow("age 0: before today") << settings(true, 0, false, false) << true << QList<int> {1, 3, 8, 10} << true
                                         << QList<int> {4, 0, 0} << earlier
                                         << " - there are 5 proxy files of files last modified before";
    // Online A holds {1, 2, 5, 6, 10}, the five in the message. Taking them from the old {1, 3, 5,
    // 8, 10} leaves 3 and 8.
    QTest::newRow("excluded space protects")
        << settings(true, 0, false, false, {"Online A"}) << true << QList<int> {3, 8} << true << QList<int> {2, 0, 0}
        << earlier << " - there are 5 proxy files that are in excluded media spaces";
    // Archived proxies are added after the exclusion: 5 and 6 are removed although both are in the
    // excluded Online A, and 6 although it is new. Proxy 6 counts for Online A and for Archive D,
    // so the details add up to five for four proxies.
    QTest::newRow("excluded space, archived deleted")
        << settings(true, 0, false, true, {"Online A"}, true) << true << QList<int> {3, 5, 6, 8} << true
        << QList<int> {2, 0, 2} << SpaceCounts {{"Online A", 2}, {"Online B", 2}, {"Archive D", 1}}
        << " - there are 2 proxy files that correspond to archived clips";
    // Excluding Removed C saves proxy 4, leaving 7 as the single offline one. Proxy 5 is both old
    // and archived but is counted once, as archived: 4 + 1 + 2 matches the seven removed.
    QTest::newRow("everything, a removed space excluded")
        << settings(true, 0, true, true, {"Removed C"}, true) << true << QList<int> {1, 3, 5, 6, 7, 8, 10} << true
        << QList<int> {4, 1, 2} << SpaceCounts {{"Online A", 4}, {"Online B", 2}, {"Archive D", 1}}
        << " - there are 2 proxy files for offline media";
    QTest::newRow("offline, gone files excluded")
        << settings(false, 0, true, false, {"Removed C"}) << true << QList<int> {7} << true << QList<int> {0, 1, 0}
        << earlier << " - not deleting old files";
}

void TestProxyCleanup::matching()
{
    QFETCH(ProxyManagementConfig, config);
    QFETCH(bool, count);
    QFETCH(QList<int>, removed);
    QFETCH(bool, counted);
    QFETCH(QList<int>, counts);
    QFETCH(SpaceCounts, details);
    QFETCH(QString, message);

    ProxyManagementResults results = untouchedResults();
    MessageCapture capture;
    // The expected lists are in ascending order, so the result is sorted first; the order in which
    // the run returns ids is not tested.
    QCOMPARE(sorted(ProxyFile::matchingProxyFiles(config, results, count)), removed);
    QVERIFY2(capture.mentions(message), qPrintable(capture.all().join('\n')));
    // Separate from the count argument: runs that stop early are asked to count as well, yet must
    // leave the fields alone.
    if (counted) {
        QCOMPARE(QList<int>({results.onlineProxyFilesToDelete, results.offlineProxyFilesToDelete,
                     results.archivedProxyFilesToDelete}),
            counts);
    } else {
        QCOMPARE(results.onlineProxyFilesToDelete, -5);
        QCOMPARE(results.offlineProxyFilesToDelete, -5);
        QCOMPARE(results.archivedProxyFilesToDelete, -5);
    }
    // Holds for every row, including the one that asks for unknown files to be deleted.
    QCOMPARE(results.unknownProxyFilesToDelete, 77);
    QCOMPARE(byName(results.details), details);
    QVERIFY(uuidsMatch(results.details));
}

void TestProxyCleanup::failedCategoryRemovesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<ProxyManagementConfig>("config");

    // Each would otherwise let proxies through that it protects, or count what it cannot see.
    QTest::newRow("old: files") << "files" << settings(true, 0, true, false);
    // If the unread table passed for an empty one, proxies of files that are online would look
    // offline and be removed.
    QTest::newRow("offline: files online") << "files_in_media_spaces" << settings(false, 0, true, false);
    QTest::newRow("excluded: space names") << "media_spaces" << settings(true, 0, false, false, {"Online A"});
    // Removed C is a removed space, so its files are found through the gone locations; without
    // them its proxies would lose their protection.
    QTest::newRow("excluded: gone files") << "gone_file_locations" << settings(true, 0, false, false, {"Removed C"});
    QTest::newRow("archived: archive locations") << "archive_file_locations" << settings(true, 0, false, false);
    // Archived clips are kept here. Taking unread backups for "no backups" would put proxy 5,
    // which is old and backed up, on the list.
    QTest::newRow("archived: backups") << "keb_backups" << settings(true, 0, false, false);
    // The details are read for proxies already matched, and a failure there must still empty the
    // result.
    QTest::newRow("details: proxy files") << "proxy_files" << settings(true, 0, false, false, {}, true);
}

void TestProxyCleanup::failedCategoryRemovesNothing()
{
    QFETCH(QString, table);
    QFETCH(ProxyManagementConfig, config);
    DirectConnection direct;
    // Declared after direct, whose reference it keeps: locals are destroyed in reverse order, so
    // the connection is still there when the table gets its name back.
    ProxyFixture::HiddenTable hidden(direct, table);
    QVERIFY2(hidden.isHidden(), qPrintable(direct.lastError()));

    ProxyManagementResults results = untouchedResults();
    MessageCapture capture;
    QCOMPARE(ProxyFile::matchingProxyFiles(config, results, true), QList<int>());
    QVERIFY2(capture.mentions(QStringLiteral("ProxyFile::matchingProxyFiles: could not read the proxy files")),
        qPrintable(capture.warnings().join('\n')));
    // The counts must stay untouched too, also in the row where the details fail, so a run may
    // store them only once its reads have succeeded.
    QCOMPARE(results.onlineProxyFilesToDelete, -5);
    QCOMPARE(results.offlineProxyFilesToDelete, -5);
    QCOMPARE(results.archivedProxyFilesToDelete, -5);
    QCOMPARE(byName(results.details), SpaceCounts({{"earlier", 9}}));
}

void TestProxyCleanup::detailsPerSpace_data()
{
    QTest::addColumn<QSet<int>>("ids");
    QTest::addColumn<SpaceCounts>("counts");
    QTest::addColumn<int>("statements");

    QTest::newRow("none: no statement") << QSet<int>() << SpaceCounts {{"earlier", 9}} << 0;
    // Proxy 7 exists without a file, 99 does not exist at all. Neither fails the call or adds an
    // entry with a count of zero.
    QTest::newRow("files without locations") << QSet<int> {7, 99} << SpaceCounts {{"earlier", 9}} << 1;
    // Proxy 9 is online in B and gone from A: both count.
    QTest::newRow("online and gone") << QSet<int> {9} << SpaceCounts {{"earlier", 9}, {"Online A", 1}, {"Online B", 1}}
                                     << 1;
    // Proxy 6 counts for Online A and Archive D, proxy 1 for Online A: a proxy adds one to each
    // space it has a location in.
    QTest::newRow("archived and online") << QSet<int> {6, 1}
                                         << SpaceCounts {{"earlier", 9}, {"Online A", 2}, {"Archive D", 1}} << 1;
}

void TestProxyCleanup::detailsPerSpace()
{
    QFETCH(QSet<int>, ids);
    QFETCH(SpaceCounts, counts);
    QFETCH(int, statements);
    ProxyFile::DetailsMap details = untouchedResults().details;
    StatementLog log;
    // Adds to the map it is given, which is why "earlier" is expected to survive next to the new
    // spaces.
    QVERIFY(ProxyFile::buildDetailsMapFromProxyFileIds(ids, details));
    QCOMPARE(log.statements().size(), statements);
    QCOMPARE(byName(details), counts);
    QVERIFY(uuidsMatch(details));
}

// More ids than one statement may bind: the batches' counts add up, each proxy counted once.
void TestProxyCleanup::detailsInBatches()
{
    QSet<int> ids;
    // These 70,000 ids exceed the 65,535 placeholders a MariaDB prepared statement can take. None
    // of them is in the fixture, so they add nothing to the counts.
    for (int id = 1000; id < 71000; ++id)
        ids.insert(id);
    ids.unite({1, 2, 3, 9});
    ProxyFile::DetailsMap details;
    QVERIFY(ProxyFile::buildDetailsMapFromProxyFileIds(ids, details));
    // Online A gets 1, 2 and 9 (gone from there), Online B gets 3 and 9. The hash order of the set
    // decides which batch an id falls into, so the sums must not depend on it.
    QCOMPARE(byName(details), SpaceCounts({{"Online A", 3}, {"Online B", 2}}));
}

void TestProxyCleanup::locationsMatchSpaces_data()
{
    QTest::addColumn<QStringList>("spaces");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("match");

    QTest::newRow("no locations") << QStringList() << QStringList {"A"} << false;
    QTest::newRow("no names") << QStringList {"A"} << QStringList() << false;
    // One matching location is enough, wherever it stands in the list.
    QTest::newRow("second location") << QStringList {"B", "A"} << QStringList {"A"} << true;
    QTest::newRow("another case") << QStringList {"Online A"} << QStringList {"online a"} << false;
}

void TestProxyCleanup::locationsMatchSpaces()
{
    QFETCH(QStringList, spaces);
    QFETCH(QStringList, names);
    QFETCH(bool, match);
    QList<Qorm::LocationData> locations;
    // The space name is what varies; the other arguments are fixed fillers.
    for (const QString &space : spaces)
        locations << Qorm::LocationData(1, 1, space, QUuid(), QString(), QStringLiteral("f"), false, QDateTime(), {});
    QCOMPARE(ProxyFile::locationsMatchSpaces(locations, names), match);
}

void TestProxyCleanup::shouldCreate_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<ProxyManagementConfig>("config");
    // An agedFile of 0 keeps the fixture's time. Otherwise that file is set to now minus the
    // maximum age plus hoursAfterCutOff, so 10 days and -2 hours give a file 10 days and 2 hours
    // old.
    QTest::addColumn<int>("agedFile");
    QTest::addColumn<int>("hoursAfterCutOff");
    QTest::addColumn<bool>("create");

    const ProxyManagementConfig old = settings(true, 10, false, false);
    ProxyManagementConfig invalid = old;
    invalid.valid = false;
    ProxyManagementConfig disabled = old;
    disabled.enabled = false;

    QTest::newRow("old, unprotected") << 1 << old << 0 << 0 << false;
    QTest::newRow("new") << 2 << old << 0 << 0 << true;
    // Three hours east of UTC: a cut-off taken in local time would judge this one old.
    QTest::newRow("two hours after the cut-off") << 1 << old << 1 << 2 << true;
    // The cut-off here is a moment, not a UTC day as in proxyFilesOlderThan(): two hours past the
    // age limit is old at whatever time of day the test runs.
    QTest::newRow("two hours before the cut-off") << 1 << old << 1 << -2 << false;
    QTest::newRow("settings not valid") << 1 << invalid << 0 << 0 << true;
    QTest::newRow("not enabled") << 1 << disabled << 0 << 0 << true;
    // From "settings not valid" to here and in the next row, the clip's file is old; when the
    // settings would not delete old files, its proxy is worth having.
    QTest::newRow("old files kept") << 1 << settings(false, 10, false, false) << 0 << 0 << true;
    QTest::newRow("age -1") << 1 << settings(true, -1, false, false) << 0 << 0 << true;
    // Ids that cannot name a clip lead to true, the answer that keeps a proxy.
    QTest::newRow("clip 0") << 0 << old << 0 << 0 << true;
    QTest::newRow("clip -1") << -1 << old << 0 << 0 << true;
    // File 8 is old, but this decision looks at video files. The clean-up's age category does
    // include audio, so proxy 8 is in its list of old ones.
    QTest::newRow("audio only") << 8 << old << 0 << 0 << true;
    QTest::newRow("no essence") << 7 << old << 0 << 0 << true;
    QTest::newRow("online in an excluded space")
        << 1 << settings(true, 10, false, false, {"Online A"}) << 0 << 0 << true;
    QTest::newRow("excluded space in another case")
        << 1 << settings(true, 10, false, false, {"online a"}) << 0 << 0 << false;
    // File 9 is new in the fixture and would pass on age alone, so it is aged to 12 days first.
    // Having left Online A still protects it here, whereas proxyFilesInMediaSpaces() does not list
    // it for that space.
    QTest::newRow("gone from an excluded space")
        << 9 << settings(true, 10, false, false, {"Online A"}) << 9 << -48 << true;
    // The same old, backed-up file gives both answers: the backup protects its proxy just as long
    // as archived clips are kept.
    QTest::newRow("backed up, archived kept") << 5 << old << 0 << 0 << true;
    QTest::newRow("backed up, archived deleted") << 5 << settings(true, 10, false, true) << 0 << 0 << false;
}

void TestProxyCleanup::shouldCreate()
{
    QFETCH(int, clip);
    QFETCH(ProxyManagementConfig, config);
    QFETCH(int, agedFile);
    QFETCH(int, hoursAfterCutOff);
    QFETCH(bool, create);
    if (agedFile > 0) {
        DirectConnection direct;
        // Computed in UTC because storedTime() writes UTC clock values. The widening to qint64
        // comes before the minus and the multiplication.
        const QDateTime modified = QDateTime::currentDateTimeUtc()
                                       .addDays(-qint64(config.maximumAgeInDays))
                                       .addSecs(qint64(hoursAfterCutOff) * 3600);
        QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.files SET modified = ? WHERE file_id = ?"),
            {ProxyFixture::storedTime(modified), agedFile}));
    }
    QCOMPARE(ProxyFile::shouldCreateProxyFile(clip, config), create);
}

// Locations that could not be read might hold an excluded space: the proxy stays.
void TestProxyCleanup::shouldCreateKeepsWhenLocationsUnread()
{
    DirectConnection direct;
    ProxyFixture::HiddenTable hidden(direct, QStringLiteral("files_in_media_spaces"));
    QVERIFY2(hidden.isHidden(), qPrintable(direct.lastError()));
    // Clip 1 is old and archived clips are to be deleted, so the excluded space is the protection
    // in question.
    QVERIFY(ProxyFile::shouldCreateProxyFile(1, settings(true, 10, false, true, {"Online A"})));
    ProxyFixture::HiddenTable backups(direct, QStringLiteral("keb_backups"));
    QVERIFY2(backups.isHidden(), qPrintable(direct.lastError()));
    // No space is excluded now and archived clips are kept, so the unread backups are what might
    // protect the clip. With the tables readable, the same settings give false for it.
    QVERIFY(ProxyFile::shouldCreateProxyFile(1, settings(true, 10, false, false)));
}

// Only the first video file counts; the second row is warned about.
void TestProxyCleanup::shouldCreateWithTwoVideoEssences()
{
    DirectConnection direct;
    // Both rows name file 1, which is old and unprotected, so the expected answer is false and the
    // extra row shows in the warning.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.video_essence (file_id, clip_id) VALUES (1, 1)")));
    MessageCapture capture;
    QVERIFY(!ProxyFile::shouldCreateProxyFile(1, settings(true, 10, false, false)));
    QVERIFY(capture.mentions(QStringLiteral("Multiple results for what should have been a single result query:")));
}

// Provides main() with a QCoreApplication, so the test needs no display. The class is declared in
// a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestProxyCleanup)
#include "tst_proxy_cleanup.moc"
