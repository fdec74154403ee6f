// File rows: creation with a new file asset and its link row as one write, taking the row that
// already holds the hash, placeholders' made-up hashes, loads with times in UTC, dirty-only
// updates that raise the asset's revision, removal, and the lookups by asset, name and location.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/assets/Asset.h"
#include "database/core/Connection.h"
#include "database/files/FileData.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::FileData;
using Qorm::Hash;

// QFETCH and addColumn() carry the result in a QVariant, which needs the type declared, outside
// any namespace and before update_data() uses it.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

const QString gFiles = QStringLiteral("velmorant.files");
const QString gAssets = QStringLiteral("velmorant.assets");
const QString gLinks = QStringLiteral("velmorant.link_files_assets");
// Emptied before each test. The custom value table belongs here because creating a file with an
// asset writes to it too, as failedStepLeavesNoFile() shows.
const QStringList gTables = {gFiles, gAssets, gLinks, QStringLiteral("velmorant.link_assets_sites"),
    QStringLiteral("velmorant.sites"), QStringLiteral("velmorant.files_in_media_spaces"),
    QStringLiteral("velmorant.media_space_locations"), QStringLiteral("qorm_custom.link_custom_asset_meta_data")};
const QByteArray gDigest("0123456789abcdef0123456789abcdef");

// Returns a record that is not stored yet, with id -1. Without an argument each call uses the same
// digest, so two such records stand for the same row once one is stored; the tests for taking a
// row by its hash build on this. The times are local, so a test that depends on the zone has to
// pin it before the call.
FileData newFile(const QByteArray &digest = gDigest)
{
    FileData file(Util::FileType::fromSuffix(QStringLiteral("mov")), 4096, Hash(Hash::V1, digest).toVersionedString(),
        QDateTime(QDate(2024, 2, 1), QTime(9, 30), Qt::LocalTime),
        QDateTime(QDate(2024, 2, 2), QTime(10, 45), Qt::LocalTime), false);
    file.setOwner(QStringLiteral("editor"));
    return file;
}

} // namespace

// Most tests call SQL::FileData and then read the tables through a DirectConnection of their own,
// so that the record in memory and the stored row are checked apart from each other. Tables start
// empty for each test and each data row, which is why exact counts such as 1 or 0 can be expected.
class TestFileTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void createWithNewAsset();
    void createWithoutAsset();
    void createRefusesFileWithoutHash();
    void createTakesRowWithSameHash_data();
    void createTakesRowWithSameHash();
    void failedStepLeavesNoFile_data();
    void failedStepLeavesNoFile();
    void placeholders();
    void loadInUtc();
    void loadWithAsset();
    void invalidIdsRunNoStatement();
    void update_data();
    void update();
    void updateAssetData();
    void linkToPrimaryAsset_data();
    void linkToPrimaryAsset();
    void remove();
    void ensureFileExists_data();
    void ensureFileExists();
    void lookupsByName();
    void matchingPlaceholder_data();
    void matchingPlaceholder();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestFileTable::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    // Must come before the first use of Connection, which the functions under test run their
    // statements on.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestFileTable::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
}

void TestFileTable::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestFileTable::createWithNewAsset()
{
    FileData file = newFile();
    QVERIFY(SQL::FileData::createFileData(file, true));
    QVERIFY(file.isValid());
    QVERIFY(file.assetData().isValid());
    // File and asset are tied together in three places: the ids in the record, asset_id in the
    // file row, and the link row. The checks below compare all of them, since a create that misses
    // one would still return a record that looks complete.
    QCOMPARE(file.assetData().fileID(), file.fileID());
    QCOMPARE(file.assetData().assetType(), Qorm::FileAssetType);

    DirectConnection direct;
    QCOMPARE(
        direct.value(QStringLiteral("SELECT asset_id FROM velmorant.files WHERE file_id = ?"), {file.fileID()}).toInt(),
        file.assetData().assetID());
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT asset_type FROM velmorant.assets WHERE asset_id = ?"),
                     {file.assetData().assetID()})
                 .toInt(),
        1);
    // Exactly one link row without clip_id; a missing or doubled one fails.
    QCOMPARE(direct.count(gLinks + QStringLiteral(" WHERE file_id = ? AND asset_id = ? AND clip_id IS NULL"),
                 {file.fileID(), file.assetData().assetID()}),
        1);
    QCOMPARE(SQL::FileData::fileIdForAssetId(file.assetData().assetID()), file.fileID());
    QCOMPARE(SQL::FileData::assetIdForFileId(file.fileID()), file.assetData().assetID());
}

// A row without asset is kept, but is no complete file.
void TestFileTable::createWithoutAsset()
{
    FileData file = newFile();
    // False does not mean that nothing was stored. The row exists and the record has its id, so a
    // caller that has to tell this from a real failure must look at fileID(), which stays -1 when
    // nothing was written.
    QVERIFY(!SQL::FileData::createFileData(file, false));
    QVERIFY(file.fileID() > 0);
    DirectConnection direct;
    QCOMPARE(direct.count(gFiles), 1);
    QCOMPARE(direct.count(gAssets), 0);
}

void TestFileTable::createRefusesFileWithoutHash()
{
    // The record is no placeholder, so no hash is made up for it and it is refused before any
    // statement runs.
    FileData file = newFile();
    file.setHash(QByteArray());
    StatementLog log;
    QVERIFY(!SQL::FileData::createFileData(file, true));
    QVERIFY(log.statements().isEmpty());
    QCOMPARE(file.fileID(), -1);
}

// A row holds the hash already, with or without asset: the record takes it, and never a second
// asset.
void TestFileTable::createTakesRowWithSameHash_data()
{
    QTest::addColumn<bool>("storedAsset");
    QTest::addColumn<int>("assets");
    // Both cases end with one asset: the stored asset 20 is kept, or one is made for the row that
    // had none.
    QTest::newRow("row with asset") << true << 1;
    QTest::newRow("row without asset") << false << 1;
}

void TestFileTable::createTakesRowWithSameHash()
{
    QFETCH(bool, storedAsset);
    QFETCH(int, assets);

    DirectConnection direct;
    // A QVariant built from a type alone is null, so the second case stores NULL as asset_id, not
    // 0.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, filesize, hash, asset_id) VALUES (7, "
                                       "4096, ?, ?)"),
        {Hash(Hash::V1, gDigest).toVersionedString(), storedAsset ? QVariant(20) : QVariant(QVariant::Int)}));
    if (storedAsset)
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, asset_type) VALUES (20, 1)")));

    FileData file = newFile();
    QVERIFY(SQL::FileData::createFileData(file, true));
    // The record came with id -1 and takes the id of the row that holds its hash, so the count of
    // files stays 1.
    QCOMPARE(file.fileID(), 7);
    QCOMPARE(direct.count(gFiles), 1);
    QCOMPARE(direct.count(gAssets), assets);
    if (storedAsset)
        QCOMPARE(file.assetData().assetID(), 20);
    // The setup inserts no link row in either case, so creating must add it even when the row
    // already had its asset.
    QCOMPARE(
        direct.count(gLinks + QStringLiteral(" WHERE file_id = 7 AND asset_id = ?"), {file.assetData().assetID()}), 1);
}

// The asset insert or the link row refused: no file row, no asset, the record as it came.
void TestFileTable::failedStepLeavesNoFile_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("asset") << gAssets;
    QTest::newRow("link row") << gLinks;
    QTest::newRow("custom value row") << QStringLiteral("qorm_custom.link_custom_asset_meta_data");
}

void TestFileTable::failedStepLeavesNoFile()
{
    QFETCH(QString, table);
    DirectConnection direct;
    // Has to be in place before createFileData(). It works through the connection declared above
    // it, which is destroyed after it.
    FailureInjector refused(direct, table);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));

    FileData file = newFile();
    QVERIFY(!SQL::FileData::createFileData(file, true));
    // The record is put back as well as the tables. An id left in it would point to a row that was
    // rolled back, and a later call would take the file for a stored one.
    QCOMPARE(file.fileID(), -1);
    QCOMPARE(file.assetData().assetID(), -1);
    QCOMPARE(direct.count(gFiles), 0);
    QCOMPARE(direct.count(gAssets), 0);
    QCOMPARE(direct.count(gLinks), 0);
}

void TestFileTable::placeholders()
{
    FileData first;
    first.setIsPlaceHolder(true);
    // Copied before the first is created, so the second carries no id or asset of the first and
    // has to get its own row.
    FileData second = first;
    QVERIFY(SQL::FileData::createFileData(first, true));
    QVERIFY(SQL::FileData::createFileData(second, true));

    DirectConnection direct;
    const QByteArray hash
        = direct.value(QStringLiteral("SELECT hash FROM velmorant.files WHERE file_id = ?"), {first.fileID()})
              .toByteArray();
    // The prefix is 12 characters long and 36 more follow, 48 in all.
    QVERIFY2(hash.startsWith("placeholder_") && hash.size() == 12 + 36, hash.constData());
    // The hashes must differ, because creating takes the row that already holds the same hash; two
    // placeholders with one hash would end up as one file.
    QVERIFY(hash
        != direct.value(QStringLiteral("SELECT hash FROM velmorant.files WHERE file_id = ?"), {second.fileID()})
               .toByteArray());
    const FileData loaded = SQL::FileData::getFileDataWithoutAssetData(first.fileID());
    // Loading hides the made-up hash: the record is marked as a placeholder and its hash is empty,
    // so it can't be mistaken for the hash of real content.
    QVERIFY(loaded.isPlaceholder());
    QVERIFY(loaded.hash().isEmpty());
    QCOMPARE(SQL::FileData::getPlaceholders(), (QSet<int> {first.fileID(), second.fileID()}));
}

void TestFileTable::loadInUtc()
{
    // Pinned before newFile() builds its local times. In this notation the sign is turned round:
    // -1 means one hour east of UTC, and the letters are only a label.
    PinnedTimeZone zone("ZUR-1");
    FileData file = newFile();
    QVERIFY(SQL::FileData::createFileData(file, true));
    DirectConnection direct;
    // An hour east of UTC: 9:30 local is stored as 8:30.
    QCOMPARE(direct.value(QStringLiteral("SELECT created FROM velmorant.files WHERE file_id = ?"), {file.fileID()})
                 .toDateTime(),
        QDateTime(QDate(2024, 2, 1), QTime(8, 30)));
    const FileData loaded = SQL::FileData::getFileDataWithoutAssetData(file.fileID());
    // QDateTime compares moments, so 8:30 UTC equals 9:30 local here. Equality alone would not
    // show that the time was loaded as UTC; the check of timeSpec() does.
    QCOMPARE(loaded.created(), file.created());
    QCOMPARE(loaded.created().timeSpec(), Qt::UTC);
    QCOMPARE(loaded.modified(), file.modified());
    QCOMPARE(loaded.owner(), QStringLiteral("editor"));
    QCOMPARE(loaded.fileSize(), 4096LL);
    QCOMPARE(loaded.hash(), file.hash());
    QCOMPARE(loaded.type().standardSuffix().toLower(), QStringLiteral("mov"));
    QCOMPARE(loaded.assetData().assetID(), file.assetData().assetID());
    // Loading fills the fields without marking them; otherwise the next update would take them for
    // changes.
    QVERIFY(!loaded.isDirty());
    QCOMPARE(SQL::FileData::fileHash(file.fileID()), file.hash());
}

void TestFileTable::loadWithAsset()
{
    FileData file = newFile();
    QVERIFY(SQL::FileData::createFileData(file, true));
    const FileData loaded = SQL::FileData::getFileData(file.fileID(), false);
    QCOMPARE(loaded.assetData().assetID(), file.assetData().assetID());
    QCOMPARE(loaded.assetData().fileID(), file.fileID());
    // The same row is found from the hash, the asset id and the file id, so each way in must lead
    // to one file.
    QCOMPARE(SQL::FileData::getFileData(Hash(Hash::V1, gDigest), false).fileID(), file.fileID());
    QCOMPARE(SQL::FileData::fileDataForAssetId(file.assetData().assetID()).fileID(), file.fileID());
    QCOMPARE(SQL::FileData::assetDetails(file.fileID(), false).assetID(), file.assetData().assetID());
    // Only one file is stored, so the next id has no row, and the load gives back an empty record
    // with id -1.
    QCOMPARE(SQL::FileData::getFileData(file.fileID() + 1, false).fileID(), -1);
}

void TestFileTable::invalidIdsRunNoStatement()
{
    // Everything below must be turned down by its arguments alone: ids of 0 or less, an empty
    // hash, an empty name, or a record that was never stored.
    StatementLog log;
    QCOMPARE(SQL::FileData::getFileData(0, true, true).fileID(), -1);
    QCOMPARE(SQL::FileData::getFileData(Hash(), true).fileID(), -1);
    QVERIFY(SQL::FileData::fileHash(0).isEmpty());
    QVERIFY(!SQL::FileData::removeFileData(0));
    QVERIFY(!SQL::FileData::removeFileData(-1));
    QVERIFY(!SQL::FileData::linkToPrimaryAsset(0, 3));
    QVERIFY(SQL::FileData::fileIdForFilename(QString()).isEmpty());
    QVERIFY(SQL::FileData::fileIdForFilenameAndSize(QString(), 3).isEmpty());
    FileData file = newFile();
    file.setOwner(QStringLiteral("other"));
    QCOMPARE(SQL::FileData::updateFileData(file), Database::Util::UpdateFailed);
    QCOMPARE(SQL::FileData::updateFileDataAssetData(file), Database::Util::UpdateFailed);
    // A failed update keeps the mark, so the change is not lost and can still be written once the
    // record has an id.
    QVERIFY(file.isDirty(Qorm::FileDataOwner));
    QVERIFY(log.statements().isEmpty());
}

void TestFileTable::update_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<Database::Util::UpdateResult>("result");
    QTest::addColumn<int>("revision");

    // A new asset starts at revision 1. One real change makes it 2; the other cases must leave it
    // at 1, although one of them calls the setter.
    QTest::newRow("changed owner") << "assistant" << Database::Util::Updated << 2;
    QTest::newRow("same owner again") << "editor" << Database::Util::Unchanged << 1;
    QTest::newRow("nothing marked") << "" << Database::Util::Unchanged << 1;
}

void TestFileTable::update()
{
    QFETCH(QString, owner);
    QFETCH(Database::Util::UpdateResult, result);
    QFETCH(int, revision);

    FileData file = newFile();
    QVERIFY(SQL::FileData::createFileData(file, true));
    FileData loaded = SQL::FileData::getFileData(file.fileID(), false);
    if (!owner.isEmpty()) {
        // The detour over another value makes sure that the setter sees a change. For "editor" the
        // owner goes from editor to x and back, ends at the stored value and must count as
        // unchanged.
        loaded.setOwner(QStringLiteral("x"));
        loaded.setOwner(owner);
    }
    QCOMPARE(SQL::FileData::updateFileData(loaded), result);
    // The marks are gone after Updated and after Unchanged alike; only a failed update keeps them,
    // as invalidIdsRunNoStatement() shows.
    QVERIFY(!loaded.isDirty());
    DirectConnection direct;
    QCOMPARE(
        direct.value(QStringLiteral("SELECT owner FROM velmorant.files WHERE file_id = ?"), {file.fileID()}).toString(),
        owner.isEmpty() ? QStringLiteral("editor") : owner);
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = ?"),
                     {file.assetData().assetID()})
                 .toInt(),
        revision);
}

void TestFileTable::updateAssetData()
{
    FileData file = newFile();
    // Stores the row but returns false, as there is no asset yet. The asset is then made on its
    // own and joined to the file by updateFileDataAssetData().
    QVERIFY(!SQL::FileData::createFileData(file, false));
    Qorm::AssetData asset;
    QVERIFY(SQL::Asset::createAsset(asset));
    file.assetData().setAssetID(asset.assetID());
    QCOMPARE(SQL::FileData::updateFileDataAssetData(file), Database::Util::Updated);
    QCOMPARE(SQL::FileData::assetIdForFileId(file.fileID()), asset.assetID());
    // Writing asset_id alone is not enough: the file must also count as having a valid asset link
    // afterwards.
    QVERIFY(SQL::Asset::haveValidAssetLinkForFile(file.fileID()));
}

void TestFileTable::linkToPrimaryAsset_data()
{
    QTest::addColumn<int>("asset");
    QTest::addColumn<bool>("result");
    // No asset 30 is ever inserted, so a result of true says that the file row was set, not that
    // the asset exists. Setting 12 again changes nothing and is still a success.
    QTest::newRow("valid") << 30 << true;
    QTest::newRow("same again") << 12 << true;
    QTest::newRow("no asset") << -1 << false;
}

void TestFileTable::linkToPrimaryAsset()
{
    QFETCH(int, asset);
    QFETCH(bool, result);
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, hash, asset_id) VALUES (7, 'a', 12)")));
    QCOMPARE(SQL::FileData::linkToPrimaryAsset(7, asset), result);
    // A refused asset id leaves the old value 12 in the row.
    QCOMPARE(SQL::FileData::assetIdForFileId(7), result ? asset : 12);
    // The link rows are the asset links' business.
    QCOMPARE(direct.count(gLinks), 0);
}

void TestFileTable::remove()
{
    FileData file = newFile();
    QVERIFY(SQL::FileData::createFileData(file, true));
    QVERIFY(SQL::FileData::removeFileData(file.fileID()));
    DirectConnection direct;
    QCOMPARE(direct.count(gFiles), 0);
    // The asset and the link stay for the caller.
    QCOMPARE(direct.count(gAssets), 1);
    // Works from the record in memory, which still holds its ids although the file row is already
    // gone. A caller that wants both removed therefore has to keep the record until this call.
    QVERIFY(SQL::FileData::deleteFileMetaData(file));
    QCOMPARE(direct.count(gAssets), 0);
}

void TestFileTable::ensureFileExists_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("files");

    // The last two cases must be refused without writing a row: an id that no row has is not
    // replaced by a new file, even though the hash is good, and a new file needs some asset
    // information.
    QTest::newRow("new file") << "new" << true << 1;
    QTest::newRow("stored by hash") << "stored" << true << 1;
    QTest::newRow("id without row") << "missing" << false << 0;
    QTest::newRow("no asset information") << "empty" << false << 0;
}

void TestFileTable::ensureFileExists()
{
    QFETCH(QString, setup);
    QFETCH(bool, result);
    QFETCH(int, files);

    DirectConnection direct;
    FileData file = newFile();
    // The thumbnail id is the asset information that the other cases have and "empty" lacks; the
    // records are otherwise built alike.
    if (setup != QLatin1String("empty"))
        file.assetData().setThumbnailID(QStringLiteral("thumb-1"));
    if (setup == QLatin1String("stored")) {
        // Built with the same digest as the record under test, which has no id, so the row can be
        // found only by its hash.
        FileData stored = newFile();
        QVERIFY(SQL::FileData::createFileData(stored, true));
    }
    if (setup == QLatin1String("missing"))
        file.setFileID(77);
    QCOMPARE(SQL::FileData::ensureFileExists(file), result);
    QCOMPARE(direct.count(gFiles), files);
    if (result) {
        QVERIFY(file.isValid());
        QVERIFY(file.assetData().isValid());
    } else {
        // A refusal leaves nothing of the asset it made.
        QCOMPARE(direct.count(gAssets), 0);
    }
}

void TestFileTable::lookupsByName()
{
    DirectConnection direct;
    // Files 7 and 8 share the name A.mov but differ in size, 8 lies in two places, and 9 has no
    // size, no hash and no place.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, filesize, hash) VALUES (7, 10, 'a'), "
                                       "(8, 20, 'b'), (9, 0, NULL)")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, "
                                       "media_space_id, path, filename) VALUES (1, 1, 'Day1/', 'A.mov'), (2, 2, '', "
                                       "'A.mov'), (3, 1, '', 'B.mov')")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files_in_media_spaces (file_id, "
                                       "media_space_location_id) VALUES (7, 1), (8, 2), (8, 3)")));
    QList<int> named = SQL::FileData::fileIdForFilename(QStringLiteral("A.mov"));
    // The order of the ids is left open, so they are sorted before the comparison.
    std::sort(named.begin(), named.end());
    QCOMPARE(named, (QList<int> {7, 8}));
    // The name alone gives 7 and 8; size 20 leaves only 8.
    QCOMPARE(SQL::FileData::fileIdForFilenameAndSize(QStringLiteral("A.mov"), 20), QList<int> {8});
    // The quote must count as part of the name. Read as SQL, the OR would hold for every row and
    // the list would not be empty.
    QVERIFY(SQL::FileData::fileIdForFilename(QStringLiteral("a.mov' OR '1'='1")).isEmpty());
    QCOMPARE(SQL::FileData::getFilename(7), QStringLiteral("A.mov"));
    // A file without a place gives a null string, not just an empty one.
    QVERIFY(SQL::FileData::getFilename(9).isNull());
    QCOMPARE(SQL::FileData::fileIDForLocationID(3), 8);
    QCOMPARE(SQL::FileData::fileIDForLocationID(4), -1);
    QCOMPARE(SQL::FileData::getEmptyFiles(), QSet<int> {9});
}

void TestFileTable::matchingPlaceholder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<int>("fileId");

    QTest::newRow("exact, case-sensitive") << "Day1/Clip01.MOV" << int(Qt::CaseSensitive) << 7;
    QTest::newRow("other case, case-insensitive") << "day1/clip01.mov" << int(Qt::CaseInsensitive) << 7;
    QTest::newRow("other case, case-sensitive") << "day1/clip01.mov" << int(Qt::CaseSensitive) << -1;
    // This row and the next ignore case, so the lack of a match comes from the folder or from the
    // file being no placeholder, not from the spelling.
    QTest::newRow("other folder") << "Day2/Clip01.MOV" << int(Qt::CaseInsensitive) << -1;
    QTest::newRow("real file there") << "Day1/Clip02.MOV" << int(Qt::CaseInsensitive) << -1;
}

void TestFileTable::matchingPlaceholder()
{
    QFETCH(QString, path);
    QFETCH(int, sensitivity);
    QFETCH(int, fileId);

    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, hash, is_placeholder) VALUES (7, "
                                       "'placeholder_1', 1), (8, 'x', 0)")));
    // Folder and name are stored apart, the folder with its slash at the end, while the lookup
    // gets them as one path: Day1/Clip01.MOV has to match 'Day1/' and 'Clip01.MOV'.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, "
                                       "media_space_id, path, filename) VALUES (1, 4, 'Day1/', 'Clip01.MOV'), (2, 4, "
                                       "'Day1/', 'Clip02.MOV')")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files_in_media_spaces (file_id, "
                                       "media_space_location_id) VALUES (7, 1), (8, 2)")));
    // Qt::CaseSensitivity travels through the data table as an int and is turned back here; -1
    // means no placeholder was found.
    QCOMPARE(SQL::FileData::getMatchingPlaceholderFileId(4, path, Qt::CaseSensitivity(sensitivity)), fileId);
}

QTEST_GUILESS_MAIN(TestFileTable)
#include "tst_file_table.moc"
