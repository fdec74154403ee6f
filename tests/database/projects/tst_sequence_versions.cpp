// New versions and clones of a sequence: the version numbers of a collection, the entries and
// the chosen markers with their threads copied onto the new sequence, and failures at any step
// that leave every table as it was.
#include "DatabaseTestSupport.h"
#include "SequenceTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/projects/Sequence.h"
#include "database/projects/SequenceMarkers.h"

#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using namespace SequenceTest;

// Lets Maybe<bool> travel through a QVariant, which addColumn() and QFETCH need. The macro has to
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(Maybe<bool>)

namespace {

// The tables whose contents the failure tests compare. A table left out here could keep
// half-written rows without any test noticing.
const QStringList gWritten = {gSequences, gEntries, gMarkers, gComments, gAssets};

// Gives the key column by which a table is snapshotted. In the markers table entry_id is the
// marker's own key, while in the comments table it names the marker commented on, so comments go
// by comment_id. The last return serves gAssets: a further table in gWritten needs a branch of its
// own.
QString keyOf(const QString &table)
{
    if (table == gSequences)
        return QStringLiteral("sequence_id");
    if (table == gEntries)
        return QStringLiteral("sequence_entry_id");
    if (table == gMarkers)
        return QStringLiteral("entry_id");
    if (table == gComments)
        return QStringLiteral("comment_id");
    return QStringLiteral("asset_id");
}

// Keyed by table name, so one QCOMPARE of two such maps covers all rows of all tables in gWritten.
QMap<QString, QStringList> snapshots(DirectConnection &direct)
{
    QMap<QString, QStringList> all;
    for (const QString &table : gWritten)
        all.insert(table, snapshot(direct, table, keyOf(table)));
    return all;
}

} // namespace

class TestSequenceVersions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void firstVersion();
    void chosenMarkers_data();
    void chosenMarkers();
    void versionWithoutEntries();
    void onlyFromLatest();
    void failedStepLeavesNothing_data();
    void failedStepLeavesNothing();
    void cloneMarkersOntoEntry();
    void clone();
    void failedCloneLeavesNothing();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestSequenceVersions::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Sequence 5 (asset 50, never versioned, proxy written 2024-04-01 08:00 UTC) has entries 51 and
// 52. Markers: 100 (review, approved) and 101 (user) on entry 51, 102 (review) on 52, 103 on no
// entry. Marker 100's thread: 201, and 202 answering it.
void TestSequenceVersions::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    QVERIFY2(addSequence(direct, 5, 50, QStringLiteral("cut")), qPrintable(direct.lastError()));
    QVERIFY(addLocalSite(direct));
    // The write time matters to firstVersion(), which expects it back as the creation time of
    // version 1.
    QVERIFY(direct.exec(QStringLiteral("UPDATE qorm_bins.sequences SET proxy = 'p.mp4', proxy_write_time = "
                                       "'2024-04-01 08:00:00' WHERE sequence_id = 5")));
    // The ids are given and not left to the database, so that the tests can name entry 51 as a
    // source and recognise a copy by its different id.
    const QString entry = QStringLiteral("INSERT INTO qorm_bins.sequence_entries ( sequence_entry_id, sequence_id, "
                                         "entry_index, clip_id, timecode_start, timecode_end, name, "
                                         "sequence_entry_uuid ) VALUES( ?, 5, ?, ?, ?, ?, ?, UUID() )");
    QVERIFY(direct.exec(entry, {51, 0, 8, tcText(1, 0, 0, 0), tcText(1, 0, 1, 0), QStringLiteral("first")}));
    QVERIFY(direct.exec(entry, {52, 1, 9, tcText(2, 0, 0, 0), tcText(2, 0, 1, 0), QStringLiteral("second")}));
    // entry_id is the marker's id and sequence_entry_id the entry it sits on. Source and approval
    // vary from marker to marker, as these are what chosenMarkers() selects by.
    const QString marker = QStringLiteral("INSERT INTO qorm_bins.sequence_markers ( entry_id, sequence_id, "
                                          "sequence_entry_id, sequence_marker_uuid, in_time, name, source, rating, "
                                          "approved ) VALUES( ?, 5, ?, UUID(), ?, ?, ?, 3, ? )");
    QVERIFY2(direct.exec(marker,
                 {100, 51, tcText(0, 0, 0, 5), QStringLiteral("approved"), QStringLiteral("review_approve"), true}),
        qPrintable(direct.lastError()));
    QVERIFY(direct.exec(marker, {101, 51, tcText(0, 0, 0, 6), QStringLiteral("note"), QStringLiteral("user"), false}));
    QVERIFY(direct.exec(
        marker, {102, 52, tcText(0, 0, 0, 7), QStringLiteral("open"), QStringLiteral("review_approve"), false}));
    // A null QVariant of type Int is bound as NULL, which puts the marker on no entry; a plain 0
    // would be stored as a number.
    QVERIFY(direct.exec(marker,
        {103, QVariant(QVariant::Int), tcText(10, 0, 0, 0), QStringLiteral("loose"), QStringLiteral("user"), false}));
    // Both comments belong to marker 100. The last value is the comment being answered, with 0 for
    // the one that opens the thread.
    const QString comment = QStringLiteral("INSERT INTO qorm_bins.sequence_markers_comments ( comment_id, entry_id, "
                                           "created, user, comment, replying_to ) VALUES( ?, 100, ?, 'ada', ?, ? )");
    QVERIFY(direct.exec(comment, {201, QStringLiteral("2024-04-02 09:00:00"), QStringLiteral("why?"), 0}));
    QVERIFY(direct.exec(comment, {202, QStringLiteral("2024-04-02 10:00:00"), QStringLiteral("because"), 201}));
}

void TestSequenceVersions::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestSequenceVersions::firstVersion()
{
    DirectConnection direct;
    const Qorm::SequenceData source = SQL::Sequence::getSequence(5, true);
    QVERIFY(source.isValid());
    QVERIFY(SQL::Sequence::canMakeVersionFrom(source));
    // The arguments after the source ask for the entries to be copied, for markers of any source,
    // for no condition on approval, and for the comment threads to come along.
    // versionWithoutEntries() and chosenMarkers() show the other choices.
    const Qorm::SequenceData version = SQL::Sequence::makeNewVersion(source, true, false, Maybe<bool>(), true);
    QVERIFY(version.isValid());
    QVERIFY(version.sequenceID() != 5);

    // The source became version 1 of a new collection, made when its proxy was written.
    const Qorm::AssetData first = SQL::Sequence::assetDetails(5, false);
    QCOMPARE(first.version(), 1);
    QVERIFY(!first.versionCollectionUuid().isNull());
    QCOMPARE(first.versionCreationTime(), QDateTime(QDate(2024, 4, 1), QTime(8, 0), Qt::UTC));
    const Qorm::AssetData second = SQL::Sequence::assetDetails(version.sequenceID(), false);
    QCOMPARE(second.version(), 2);
    // Versions belong together through the collection's uuid, which both assets share, while each
    // asset keeps a uuid of its own.
    QCOMPARE(second.versionCollectionUuid(), first.versionCollectionUuid());
    QVERIFY(second.uuid() != first.uuid());
    // Version 1 is no longer the latest, so the next version can start only from version 2.
    QVERIFY(!SQL::Sequence::canMakeVersionFrom(SQL::Sequence::getSequence(5, true)));
    QVERIFY(SQL::Sequence::canMakeVersionFrom(SQL::Sequence::getSequence(version.sequenceID(), true)));

    const Qorm::SequenceData stored = SQL::Sequence::getSequence(version.sequenceID(), false);
    QCOMPARE(stored.name(), QStringLiteral("cut"));
    QCOMPARE(stored.proxyFile(), QStringLiteral("p.mp4"));
    QCOMPARE(stored.entries().size(), 2);
    QCOMPARE(stored.entries().at(0).clipID(), 8);
    QCOMPARE(stored.entries().at(1).indexInSequence(), 1);
    QVERIFY(stored.entries().at(0).databaseEntryID() != 51);
    // The returned record carries the ids of the newly stored entries, not those of the source, so
    // a caller can go on working with it without reading it again.
    QCOMPARE(version.entries().at(0).databaseEntryID(), stored.entries().at(0).databaseEntryID());

    // The markers on copied entries, with their threads; the loose one stays behind.
    const QList<Qorm::SequenceMarkerData> markers
        = SQL::SequenceMarkers::getSequenceMarkers(version.sequenceID(), false);
    QCOMPARE(markers.size(), 3);
    // A copied marker has to point to the copied entry: the one that sat on entry 51 now sits on
    // the new entry at index 0, and the one from 52 on the new entry at index 1.
    QCOMPARE(markers.at(0).sequenceEntryID(), stored.entries().at(0).databaseEntryID());
    QCOMPARE(markers.at(0).name(), QStringLiteral("approved"));
    QCOMPARE(markers.at(0).timeInSequenceEntry(), tc(0, 0, 0, 5));
    QCOMPARE(markers.at(2).sequenceEntryID(), stored.entries().at(1).databaseEntryID());
    const QList<Qorm::LogEntryCommentThreadData> thread
        = SQL::SequenceMarkers::getCommentThread(markers.at(0).databaseEntryID());
    QCOMPARE(thread.size(), 2);
    QCOMPARE(thread.at(1).comment(), QStringLiteral("because"));
    QCOMPARE(thread.at(1).replyingTo(), 201);
    // The source keeps its four markers, the loose one included: they are copied, not moved.
    QCOMPARE(direct.count(gMarkers + QStringLiteral(" WHERE sequence_id = 5")), 4);
}

void TestSequenceVersions::chosenMarkers_data()
{
    QTest::addColumn<bool>("onlyReview");
    // Three states: an empty Maybe accepts any marker, true takes only approved ones, and false
    // only those not approved.
    QTest::addColumn<Maybe<bool>>("approved");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("all on copied entries") << false << Maybe<bool>() << QStringList {"approved", "note", "open"};
    // Marker 101 drops out here because its source is "user"; 100 and 102 are "review_approve".
    QTest::newRow("review only") << true << Maybe<bool>() << QStringList {"approved", "open"};
    QTest::newRow("review and approved") << true << Maybe<bool>(true) << QStringList {"approved"};
    // The two conditions are independent: with the review filter off, 101 stays in beside 102, and
    // 100 falls out as approved.
    QTest::newRow("not approved") << false << Maybe<bool>(false) << QStringList {"note", "open"};
}

void TestSequenceVersions::chosenMarkers()
{
    QFETCH(bool, onlyReview);
    QFETCH(Maybe<bool>, approved);
    QFETCH(QStringList, names);

    DirectConnection direct;
    const Qorm::SequenceData version
        = SQL::Sequence::makeNewVersion(SQL::Sequence::getSequence(5, true), true, onlyReview, approved, false);
    QVERIFY(version.isValid());
    QStringList copied;
    for (const Qorm::SequenceMarkerData &marker : SQL::SequenceMarkers::getSequenceMarkers(version.sequenceID(), false))
        copied << marker.name();
    // Comparing lists also fixes the order, which follows the entries: both markers of entry 51
    // come before the one of 52.
    QCOMPARE(copied, names);
    // The last argument was false, so even where marker 100 is copied its thread is not, and the
    // two comments from init() remain the only ones.
    QCOMPARE(direct.count(gComments), 2);
}

void TestSequenceVersions::versionWithoutEntries()
{
    DirectConnection direct;
    const Qorm::SequenceData version
        = SQL::Sequence::makeNewVersion(SQL::Sequence::getSequence(5, true), false, false, Maybe<bool>(), true);
    QVERIFY(version.isValid());
    QCOMPARE(direct.count(gEntries + QStringLiteral(" WHERE sequence_id = ?"), {version.sequenceID()}), 0);
    // No filter was set, and yet no marker is copied: markers follow copied entries, and there are
    // none.
    QCOMPARE(direct.count(gMarkers + QStringLiteral(" WHERE sequence_id = ?"), {version.sequenceID()}), 0);
    // The caller still gets the two entries in their order, but with id -1, as they are not stored
    // for the new version.
    QCOMPARE(version.entries().size(), 2);
    QCOMPARE(version.entries().at(0).databaseEntryID(), -1);
    QCOMPARE(version.entries().at(1).indexInSequence(), 1);
}

void TestSequenceVersions::onlyFromLatest()
{
    DirectConnection direct;
    // Makes asset 50 version 1 of a collection and adds asset 51 as its version 2. No sequence
    // belongs to asset 51, so the newer asset row alone is enough to block the source.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.assets SET version = 1, version_collection_uuid = "
                                       "'11111111-2222-4333-8444-555555555555' WHERE asset_id = 50")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets ( asset_id, revision, asset_type, uuid, version, "
                                       "version_collection_uuid ) VALUES( 51, 1, 10, UUID(), 2, "
                                       "'11111111-2222-4333-8444-555555555555' )")));
    // Taken after the setup above, so that only changes made by the refused call would show.
    const auto before = snapshots(direct);
    const Qorm::SequenceData source = SQL::Sequence::getSequence(5, true);
    QVERIFY(!SQL::Sequence::canMakeVersionFrom(source));
    // makeNewVersion() refuses on its own, so a caller that skips canMakeVersionFrom() cannot
    // branch off an older version either.
    QVERIFY(!SQL::Sequence::makeNewVersion(source, true, false, Maybe<bool>(), true).isValid());
    QCOMPARE(snapshots(direct), before);
}

void TestSequenceVersions::failedStepLeavesNothing_data()
{
    QTest::addColumn<QString>("table");
    // One row for each table in gWritten, so every kind of row a new version writes is made to
    // fail once.
    QTest::newRow("sequence insert") << gSequences;
    QTest::newRow("entry insert") << gEntries;
    QTest::newRow("marker insert") << gMarkers;
    QTest::newRow("comment insert") << gComments;
    QTest::newRow("asset insert") << gAssets;
}

void TestSequenceVersions::failedStepLeavesNothing()
{
    QFETCH(QString, table);

    DirectConnection direct;
    const auto before = snapshots(direct);
    const Qorm::SequenceData source = SQL::Sequence::getSequence(5, true);
    {
        // Confined to this block so that the failure is over before the tables are compared and
        // before the next init() inserts into them.
        FailureInjector refused(direct, table);
        // Tells a failure that could not be set up from a makeNewVersion() that wrongly succeeded.
        QVERIFY2(refused.isValid(), qPrintable(refused.error()));
        QVERIFY(!SQL::Sequence::makeNewVersion(source, true, false, Maybe<bool>(), true).isValid());
    }
    // The source's asset keeps its never-versioned state too.
    QCOMPARE(snapshots(direct), before);
}

void TestSequenceVersions::cloneMarkersOntoEntry()
{
    DirectConnection direct;
    QVERIFY(addSequence(direct, 6, 60, QStringLiteral("target")));
    Qorm::SequenceEntryData target(8, tc(1, 0, 0, 0), tc(1, 0, 1, 0), QStringLiteral("t"), QString(), QString());
    target.setIndexInSequence(6, 0);
    // Has to come before the cloning: it stores the entry and puts the new id into target, and the
    // cloned markers are attached to that id.
    QVERIFY(SQL::Sequence::createSequenceEntry(target));
    // Copies from entry 51 of sequence 5, so markers 100 and 101 arrive, while 102 on entry 52
    // does not.
    QVERIFY(SQL::Sequence::cloneSequenceMarkers(target, 51, 5, false, Maybe<bool>(), false));
    QStringList names;
    for (const Qorm::SequenceMarkerData &marker : SQL::SequenceMarkers::getSequenceMarkers(6, false)) {
        QCOMPARE(marker.sequenceEntryID(), target.databaseEntryID());
        names << marker.name();
    }
    QCOMPARE(names, (QStringList {QStringLiteral("approved"), QStringLiteral("note")}));
    // An entry without markers is no error: there is nothing to copy and the call succeeds.
    QVERIFY(SQL::Sequence::cloneSequenceMarkers(target, 99, 5, false, Maybe<bool>(), false));

    const auto before = snapshots(direct);
    {
        // Only the marker named "note" is refused. A copy of "approved" can thus be inserted
        // before the failure, and it has to be gone again afterwards.
        FailureInjector refused(
            direct, gMarkers, FailureInjector::Event::Insert, QStringLiteral("name"), QStringLiteral("note"));
        QVERIFY2(refused.isValid(), qPrintable(refused.error()));
        QVERIFY(!SQL::Sequence::cloneSequenceMarkers(target, 51, 5, false, Maybe<bool>(), false));
    }
    QCOMPARE(snapshots(direct), before);
    // An entry that was not stored has no id to attach markers to.
    QVERIFY(!SQL::Sequence::cloneSequenceMarkers(Qorm::SequenceEntryData(), 51, 5, false, Maybe<bool>(), false));
}

void TestSequenceVersions::clone()
{
    DirectConnection direct;
    // Gives the source a version of its own first, so that the clone's version can be told from a
    // default.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.assets SET version = 3, version_collection_uuid = "
                                       "'11111111-2222-4333-8444-555555555555' WHERE asset_id = 50")));
    const int cloneId = SQL::Sequence::cloneSequence(5);
    QVERIFY(cloneId > 0);
    QVERIFY(cloneId != 5);
    const Qorm::SequenceData clone = SQL::Sequence::getSequence(cloneId, false);
    QCOMPARE(clone.name(), QStringLiteral("cut"));
    QCOMPARE(clone.entries().size(), 2);
    QCOMPARE(clone.entries().at(1).name(), QStringLiteral("second"));
    // Unlike a new version, a clone keeps the source's version number and collection: 3 stays 3.
    // Only the asset's uuid is new.
    QCOMPARE(clone.assetData().version(), 3);
    QCOMPARE(clone.assetData().versionCollectionUuid(), QUuid(QStringLiteral("11111111-2222-4333-8444-555555555555")));
    QVERIFY(clone.assetData().uuid() != SQL::Sequence::assetDetails(5, false).uuid());
    // Cloning brings the entries along but none of the markers, though sequence 5 has four.
    QCOMPARE(direct.count(gMarkers + QStringLiteral(" WHERE sequence_id = ?"), {cloneId}), 0);

    // The overload by id reports failure as -1, for a missing row as for an id of 0; the one that
    // takes a record returns an invalid record.
    QCOMPARE(SQL::Sequence::cloneSequence(99), -1);
    QCOMPARE(SQL::Sequence::cloneSequence(0), -1);
    QVERIFY(!SQL::Sequence::cloneSequence(Qorm::SequenceData()).isValid());
}

void TestSequenceVersions::failedCloneLeavesNothing()
{
    DirectConnection direct;
    const auto before = snapshots(direct);
    {
        // The entry named "first" passes and "second" is refused, so the clone fails with part of
        // its work possibly done. The comparison below shows that neither a sequence nor a single
        // entry is left over.
        FailureInjector refused(
            direct, gEntries, FailureInjector::Event::Insert, QStringLiteral("name"), QStringLiteral("second"));
        QVERIFY2(refused.isValid(), qPrintable(refused.error()));
        QCOMPARE(SQL::Sequence::cloneSequence(5), -1);
    }
    QCOMPARE(snapshots(direct), before);
}

QTEST_GUILESS_MAIN(TestSequenceVersions)
#include "tst_sequence_versions.moc"
