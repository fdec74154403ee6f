// Updating and deleting a stored clip: what goes is exactly the clip's share of every table it
// is spread over, a neighbour's rows stay, and a failure inside leaves every table as it was.
#include "ClipFixture.h"
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/clips/Clip.h"
#include "database/core/Connection.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::ClipFixture;
using DatabaseTest::ClipFixtureOptions;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using Snapshot = QMap<QString, QStringList>;

namespace {

// Clip 1's rows carry ids 100 to 199, its locations 1000 to 1999 (ClipFixture numbering).
bool ownedByFirstClip(const QString &row)
{
    // A snapshot row is text with its fields split by bars and the id in front. A row starting
    // with 112 or 1003 is clip 1's, one starting with 211 is not. A first field that is no number
    // becomes 0 and the row counts as foreign, so this fits only tables whose first column is a
    // numbered id.
    const int id = row.section(QLatin1Char('|'), 0, 0).toInt();
    return (id >= 100 && id < 200) || (id >= 1000 && id < 2000);
}

// The snapshot without clip 1's rows in the named tables.
Snapshot without(Snapshot tables, const QStringList &names)
{
    // The snapshot comes in by value, so the caller's copy stays complete and can be used again.
    for (const QString &name : names) {
        // A name the snapshot does not hold would be added here with an empty list, and the
        // comparison with the real snapshot would then fail. A misspelt table is noticed that way.
        QStringList &rows = tables[name];
        // Keeps the remaining rows in their order, which the comparison of the lists depends on.
        rows.erase(std::remove_if(rows.begin(), rows.end(), ownedByFirstClip), rows.end());
    }
    return tables;
}

// What goes with the clip whether or not its media are deleted. A table named neither here nor in
// gMediaRows is expected to stay as it was.
const QStringList gOwnRows = {QStringLiteral("velmorant.clips"), QStringLiteral("velmorant.assets"),
    QStringLiteral("velmorant.clip_meta_data"), QStringLiteral("velmorant.chains"),
    QStringLiteral("velmorant.chunk_groups"), QStringLiteral("velmorant.link_chains_groups"),
    QStringLiteral("velmorant.link_chunk_groups_files")};
// Added to the list above when the media go too. Backups, proxies and mob ids are left out on
// purpose, since the delete must not touch them.
const QStringList gMediaRows = {QStringLiteral("velmorant.files"), QStringLiteral("velmorant.media_space_locations"),
    QStringLiteral("velmorant.files_in_media_spaces"), QStringLiteral("velmorant.video_essence"),
    QStringLiteral("velmorant.audio_essence")};

} // namespace

// Changes or deletes the first of two stored clips through SQL::Clip and compares the tables
// before and after. Most tests take a snapshot, load clip 1, run one operation and expect either
// the same snapshot or one lacking just clip 1's rows. The second clip shows any delete that
// reaches too far. init() stores both clips afresh for each data row, so a test may leave the
// tables in any state.
class TestClipUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void deleteTakesOnlyTheClipsRows_data();
    void deleteTakesOnlyTheClipsRows();
    void deleteFailureLeavesEverything_data();
    void deleteFailureLeavesEverything();
    void deleteRefusesMissingClip_data();
    void deleteRefusesMissingClip();
    void sharedMetaDataStays();
    void virtualSubclipLinkGoes();
    void sharedFileAndLocation();
    void tagOfOtherFileStays();
    void lonelyTagGoesOnce();
    void deleteOnlineLocations();

    void updateNewEssence();
    void updateNothingChanged();
    void updateFailedCreateIsFailure();
    void updateRefusesMissingClip();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    PinnedTimeZone m_zone {"ZUR-3"};
    // Set again by init() before each test and data row; the ids in them are valid for that run
    // alone.
    ClipFixture m_first;
    ClipFixture m_second;
};

void TestClipUpdate::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Two whole clips; the tests remove or change the first and watch the second.
void TestClipUpdate::init()
{
    DirectConnection direct;
    // Both clips are stored under fixed numbers, so the rows of the previous test have to go
    // before they can be written again.
    QVERIFY2(direct.empty(DatabaseTest::clipTables() + QStringList {QStringLiteral("velmorant.media_spaces")}),
        qPrintable(direct.lastError()));
    // The number decides the id range of the rows. ownedByFirstClip() relies on the clip under
    // test having number 1.
    m_first = DatabaseTest::insertNumberedClip(1);
    m_second = DatabaseTest::insertNumberedClip(2);
    QVERIFY(m_first.clipId > 0 && m_second.clipId > 0);
}

void TestClipUpdate::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestClipUpdate::deleteTakesOnlyTheClipsRows_data()
{
    QTest::addColumn<bool>("withMedia");
    QTest::newRow("clip alone") << false;
    QTest::newRow("with media") << true;
}

// The clip's own rows (and with media its essences, files and places) go; its backups, proxy and
// mob-id rows and the other clip stay.
void TestClipUpdate::deleteTakesOnlyTheClipsRows()
{
    QFETCH(bool, withMedia);
    // Taken before the delete, as the expected result is worked out from it.
    const Snapshot before = DatabaseTest::clipSnapshot();
    // The delete is handed a fully loaded record, as it needs to know the essences, files and
    // places that belong to the clip.
    const Qorm::ClipData clip = SQL::Clip::getClip(m_first.clipId, true);
    QVERIFY(SQL::Clip::deleteClip(clip, withMedia));
    // Compares whole tables, so a row left behind and a row too many deleted both fail the test.
    QCOMPARE(DatabaseTest::clipSnapshot(), without(before, withMedia ? gOwnRows + gMediaRows : gOwnRows));
}

void TestClipUpdate::deleteFailureLeavesEverything_data()
{
    QTest::addColumn<bool>("withMedia");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("marked");
    // A number marks the one row whose delete is refused. With 112 the second audio essence fails,
    // by which time the first may already be gone and has to come back.
    QTest::newRow("second audio essence") << true << "velmorant.audio_essence"
                                          << "audio_essence_id" << 112;
    QTest::newRow("second file") << true << "velmorant.files"
                                 << "file_id" << 111;
    // An empty column marks no particular row: the delete is refused for the table as a whole, and
    // the number 0 is not used.
    QTest::newRow("clip row") << false << "velmorant.clips"
                              << "" << 0;
    QTest::newRow("metadata") << false << "velmorant.clip_meta_data"
                              << "" << 0;
    QTest::newRow("chunk group") << false << "velmorant.chunk_groups"
                                 << "" << 0;
    QTest::newRow("asset") << true << "velmorant.assets"
                           << "" << 0;
}

void TestClipUpdate::deleteFailureLeavesEverything()
{
    QFETCH(bool, withMedia);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, marked);
    // Snapshot and clip are taken before the injector is set up, so that it disturbs nothing but
    // the delete.
    const Snapshot before = DatabaseTest::clipSnapshot();
    const Qorm::ClipData clip = SQL::Clip::getClip(m_first.clipId, true);
    DirectConnection direct;
    FailureInjector refuse(
        direct, table, FailureInjector::Event::Delete, column, column.isEmpty() ? QVariant() : QVariant(marked));
    // If the injector could not be set up, the delete would succeed and the test would blame
    // deleteClip() for it.
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    QVERIFY(!SQL::Clip::deleteClip(clip, withMedia));
    // Whatever was deleted before the refused row must be back, which requires the whole delete to
    // run in one transaction.
    QCOMPARE(DatabaseTest::clipSnapshot(), before);
}

void TestClipUpdate::deleteRefusesMissingClip_data()
{
    QTest::addColumn<int>("clipId");
    QTest::newRow("none") << -1;
    QTest::newRow("zero") << 0;
    QTest::newRow("without row") << 4242;
}

void TestClipUpdate::deleteRefusesMissingClip()
{
    QFETCH(int, clipId);
    const Snapshot before = DatabaseTest::clipSnapshot();
    QVERIFY(!SQL::Clip::deleteClipMetadata(clipId));
    Qorm::ClipData clip = SQL::Clip::getClip(m_first.clipId, true);
    // The record keeps the real essences, files and places of clip 1 under an id that has no clip.
    // A delete that trusted the record without looking up the clip would take clip 1's media with
    // it, and the snapshot would show that.
    clip.setClipID(clipId);
    QVERIFY(!SQL::Clip::deleteClip(clip, true));
    QVERIFY(!SQL::Clip::deleteLocations(clip));
    QCOMPARE(DatabaseTest::clipSnapshot(), before);
}

void TestClipUpdate::sharedMetaDataStays()
{
    DirectConnection direct;
    // Makes both clips use the metadata of the first one. Deleting the first must then leave that
    // row, or the second would refer to nothing.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.clips SET clip_meta_id = ? WHERE clip_id = ?"),
        {m_first.metaDataId, m_second.clipId}));
    QVERIFY(SQL::Clip::deleteClipMetadata(m_first.clipId));
    QCOMPARE(direct.count(QStringLiteral("velmorant.clip_meta_data WHERE clip_meta_id = ?"), {m_first.metaDataId}), 1);
    // Shows that the delete really took place; had it done nothing, the metadata row would have
    // stayed as well.
    QCOMPARE(direct.count(QStringLiteral("velmorant.clips WHERE clip_id = ?"), {m_first.clipId}), 0);
}

// A virtual subclip's link of its primary file goes before its row; a plain clip's stays.
void TestClipUpdate::virtualSubclipLinkGoes()
{
    Qorm::SubClipData sub;
    sub.clipName = QStringLiteral("Sub");
    // The subclip is made by the program itself, because the link this test is about is written
    // while creating it.
    const Qorm::ClipData subClip = SQL::Clip::createVirtualClip(SQL::Clip::getClip(m_first.clipId, true), sub);
    QVERIFY(subClip.clipID() > 0);
    DirectConnection direct;
    // count() takes a table with an optional condition, so this text can be used again for either
    // clip.
    const QString links = QStringLiteral("velmorant.link_files_assets WHERE clip_id = ?");
    QCOMPARE(direct.count(links, {subClip.clipID()}), 1);
    // The subclip is deleted through its record, the plain clip below through its id; both forms
    // of the call are covered.
    QVERIFY(SQL::Clip::deleteClipMetadata(SQL::Clip::getClip(subClip.clipID(), true)));
    QCOMPARE(direct.count(links, {subClip.clipID()}), 0);
    QCOMPARE(direct.count(links, {m_first.clipId}), 1);
    QVERIFY(SQL::Clip::deleteClipMetadata(m_first.clipId));
    // The clip's row is gone by now, yet its link remains. This is the difference from the virtual
    // subclip, whose link went with it.
    QCOMPARE(direct.count(links, {m_first.clipId}), 1);
}

// Two essences of one file remove it once; a place another file still uses stays.
void TestClipUpdate::sharedFileAndLocation()
{
    DirectConnection direct;
    // Two audio essences now name one file. Removing the file once per essence would find nothing
    // the second time, which must not count as a failure.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.audio_essence SET file_id = ? WHERE audio_essence_id = ?"),
        {m_first.audioFileIds.at(0), m_first.audioEssenceIds.at(1)}));
    // locationIds maps a file id to the places of that file. first() needs the fixture to have
    // stored at least one for the video file.
    const int shared = m_first.locationIds.value(m_first.videoFileId).first();
    // Links clip 2's video file to a place of clip 1, so that place is still in use after clip 1's
    // files are gone.
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.files_in_media_spaces (file_id, media_space_location_id) VALUES (?, ?)"),
        {m_second.videoFileId, shared}));
    // This must succeed as a whole: the shared file and the shared place are to be dealt with, not
    // reported as errors.
    QVERIFY(SQL::Clip::deleteClipAndAllFilesAndLocations(SQL::Clip::getClip(m_first.clipId, true)));
    QCOMPARE(direct.count(QStringLiteral("velmorant.files WHERE file_id = ? OR file_id = ?"),
                 {m_first.videoFileId, m_first.audioFileIds.at(0)}),
        0);
    // The second audio file lost its essence to the first; it is no longer the clip's.
    QCOMPARE(direct.count(QStringLiteral("velmorant.files WHERE file_id = ?"), {m_first.audioFileIds.at(1)}), 1);
    QCOMPARE(
        direct.count(QStringLiteral("velmorant.media_space_locations WHERE media_space_location_id = ?"), {shared}), 1);
}

// The clip's backup tag is also that of another file's backup: it stays.
void TestClipUpdate::tagOfOtherFileStays()
{
    DirectConnection direct;
    // Gives a file of clip 2 a backup under tag 1, so this tag has a user outside clip 1.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.keb_backups (backup_id, backup_type, file_id, tag_id, "
                                       "space) VALUES (9000, 'disk', ?, 1, '/archive/other')"),
        {m_second.videoFileId}));
    QVERIFY(SQL::Clip::deleteClipAndAllFilesAndLocations(SQL::Clip::getClip(m_first.clipId, true)));
    QCOMPARE(direct.count(QStringLiteral("velmorant.keb_tags WHERE tag = ?"), {m_first.backupTag}), 1);
    QCOMPARE(direct.count(QStringLiteral("velmorant.keb_tags WHERE tag = ?"), {m_second.backupTag}), 1);
}

// Two backups of one tag that no backup row names remove it once.
void TestClipUpdate::lonelyTagGoesOnce()
{
    DirectConnection direct;
    // Tag 77 is named by no row of the backups table, so nothing holds it back from being removed.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.keb_tags (tag_id, tag, created) VALUES (77, 'lonely', "
                                       "'2024-01-01 00:00:00')")));
    const Qorm::BackupLocationData backup(
        Qorm::BackupType(1), QStringLiteral("lonely"), QStringLiteral("/a"), 1, -1, QDateTime(), QStringList());
    // Starts after the insert above, so that it covers the delete alone.
    DatabaseTest::StatementLog log;
    // Passes no online places and the same backup twice, as happens when two files of a clip lie
    // on one tag.
    QVERIFY(SQL::Clip::deleteLocations({}, {backup, backup}, false));
    QCOMPARE(direct.count(QStringLiteral("velmorant.keb_tags WHERE tag = 'lonely'")), 0);
    // The empty table cannot show a repeated delete, as the second would simply hit no row.
    // Counting the statements does.
    QCOMPARE(log.statements().filter(QStringLiteral("DELETE FROM velmorant.keb_tags")).size(), 1);
}

void TestClipUpdate::deleteOnlineLocations()
{
    const Snapshot before = DatabaseTest::clipSnapshot();
    QVERIFY(SQL::Clip::deleteLocations(SQL::Clip::getClip(m_first.clipId, true)));
    // The places and their links to files go, while the clip, its essences, files and backups
    // stay. The clip can therefore still be loaded, just without online places.
    QCOMPARE(DatabaseTest::clipSnapshot(),
        without(before,
            {QStringLiteral("velmorant.files_in_media_spaces"), QStringLiteral("velmorant.media_space_locations")}));
}

void TestClipUpdate::updateNewEssence()
{
    Qorm::ClipData clip = SQL::Clip::getClip(m_first.clipId, true);
    const int revision = clip.assetData().revision();
    // Copies an existing essence, so the new one has a valid file and differs in its id alone.
    Qorm::AudioEssenceData extra = clip.audioEssence().first();
    // The id -1 marks an essence that is not stored yet. With the old id kept, the update would
    // have nothing new to create.
    extra.setEssenceID(-1);
    // audioEssence() hands out the clip's own list here, so appending to it changes the clip that
    // is passed to updateClip().
    clip.audioEssence() << extra;
    QCOMPARE(SQL::Clip::updateClip(clip), Database::Util::Updated);
    // Loads again instead of looking at the changed record, which would show the extra essence
    // even if it had not been stored.
    const Qorm::ClipData loaded = SQL::Clip::getClip(m_first.clipId, true);
    QCOMPARE(loaded.audioEssence().size(), m_first.audioFileIds.size() + 1);
    // A new essence alone must raise the revision of the asset, although no field of the asset was
    // changed. By how much is left open.
    QVERIFY(loaded.assetData().revision() > revision);
}

void TestClipUpdate::updateNothingChanged()
{
    Qorm::ClipData clip = SQL::Clip::getClip(m_first.clipId, true);
    // Starts after the load, so the statements counted below come from updateClip() alone.
    DatabaseTest::StatementLog log;
    QCOMPARE(SQL::Clip::updateClip(clip), Database::Util::Unchanged);
    // The link step still runs.
    QVERIFY(!log.statements().filter(QStringLiteral("link_files_assets")).isEmpty());
}

// A create that fails is a failure, and nothing of the update stays: the metadata change made
// before it is rolled back and keeps its mark.
void TestClipUpdate::updateFailedCreateIsFailure()
{
    Qorm::ClipData clip = SQL::Clip::getClip(m_first.clipId, true);
    // A second change beside the new essence. Its update works by itself, so the test can see
    // whether it is undone when the create fails.
    clip.metaData().setScene(QStringLiteral("Changed"));
    Qorm::AudioEssenceData extra = clip.audioEssence().first();
    extra.setEssenceID(-1);
    clip.audioEssence() << extra;
    // The changes so far are in memory alone, so the snapshot still shows the clip as stored.
    const Snapshot before = DatabaseTest::clipSnapshot();
    DirectConnection direct;
    FailureInjector refuse(direct, QStringLiteral("velmorant.audio_essence"));
    QVERIFY2(refuse.isValid(), qPrintable(refuse.error()));
    // Not Updated, although the metadata change went through before the failure: one failed part
    // makes the whole update fail.
    QCOMPARE(SQL::Clip::updateClip(clip), Database::Util::UpdateFailed);
    QCOMPARE(DatabaseTest::clipSnapshot(), before);
    // The tables have the old scene again, so the mark must stay or a second updateClip() would
    // skip the change and lose it.
    QVERIFY(clip.metaData().isDirty(Qorm::ClipMetaDataScene));
    // The essence must not keep an id from the failed attempt. With -1 it is still seen as new and
    // a later update creates it.
    QCOMPARE(clip.audioEssence().last().essenceID(), -1);
}

void TestClipUpdate::updateRefusesMissingClip()
{
    Qorm::ClipData clip = SQL::Clip::getClip(m_first.clipId, true);
    // The record is otherwise complete and valid; just its id has no row. The update must fail and
    // not create a clip under 4242.
    clip.setClipID(4242);
    const Snapshot before = DatabaseTest::clipSnapshot();
    QCOMPARE(SQL::Clip::updateClip(clip), Database::Util::UpdateFailed);
    QCOMPARE(DatabaseTest::clipSnapshot(), before);
}

// Also a guiless main: the tests need an event-capable core application for the database, but no
// window system.
QTEST_GUILESS_MAIN(TestClipUpdate)
#include "tst_clip_update.moc"
