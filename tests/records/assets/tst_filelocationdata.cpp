/*
 * Checks FileLocationData, which joins a file with lists of its current, gone, archive and backup
 * locations and with an optional local file. The tests cover the status bits worked out from these
 * parts, the order in which a path is chosen, and how the lists are written, replaced on reading
 * and detached. initTestCase() first creates a real file in a temporary directory, because a local
 * file counts only if it exists; later tests refer to it through m_localPath. withLists() supplies
 * a record with one entry in every list.
 */
#include "records/assets/FileLocationData.h"

#include "GoldenJson.h"
#include "util/json/JSON.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qorm;

namespace {

const QUuid newsUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000bb}"));

// The archive argument is a flag on the location itself. It does not decide which list the
// location goes into, and the status depends on both.
LocationData location(int id, const QString &space, const QString &path, bool archive)
{
    return LocationData(5, id, space, newsUuid, QString(), path, archive, QDateTime(), QVariant());
}

FileData mxfFile(bool placeholder)
{
    FileData file(
        Util::FileType::fromSuffix(QStringLiteral("mxf")), 2048, QByteArray(), QDateTime(), QDateTime(), placeholder);
    file.setFileID(5);
    return file;
}

// The paths differ from list to list, so a test can tell from filePath() which list was used. The
// lists go to the constructor in the order current, gone, archive, backup.
FileLocationData withLists()
{
    return FileLocationData(mxfFile(false),
        {location(9, QStringLiteral("News"), QStringLiteral("clips/clip.mxf"), false)},
        {location(10, QStringLiteral("Old"), QStringLiteral("old/clip.mxf"), false)},
        {location(11, QStringLiteral("Vault"), QStringLiteral("vault/clip.mxf"), true)},
        {BackupLocationData(DiskBackup, QStringLiteral("p-q-r-News-x"), QString(), 5, 8, QDateTime(), {})});
}

} // namespace

class TestFileLocationData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void status_data();
    void status();
    void filePathPrefersTheLocalFile();
    void placeholderFileNames_data();
    void placeholderFileNames();

    void onlyTheFileWhenListsAreEmpty();
    void listsInFull();
    void displayKeys();
    void displayNameOfAPlaceholder();
    void readingReplacesTheLists();
    void readingPassesFileFailuresOn();
    void clearingAndDetaching();

private:
    // Removes the directory when the test object is destroyed, so the local file stays available
    // for the whole run.
    QTemporaryDir m_dir;
    QString m_localPath;
};

// Qt Test calls this once before the other slots and runs none of them if it fails.
void TestFileLocationData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_localPath = m_dir.filePath(QStringLiteral("clip.mxf"));
    QFile file(m_localPath);
    // Opening for writing is enough to create the file, which stays empty; QFile closes it at the
    // end of the scope.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestFileLocationData::status_data()
{
    // Holds one entry per location to add, and its value is that location's archive flag. An empty
    // list means no current location.
    QTest::addColumn<QList<bool>>("online");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("placeholder");
    QTest::addColumn<uint>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing") << QList<bool>() << false << false << false << false << 0u << "Offline, No Proxy";
    // A current location with the archive flag sets the archived bit 0x2 instead of the online bit
    // 0x1. The next row needs a second, plain location to reach 0x3.
    QTest::newRow("archive-flagged online")
        << QList<bool> {true} << false << false << false << false << 0x2u << "Archived, No Proxy";
    QTest::newRow("archive and plain") << QList<bool> {true, false} << false << false << false << false << 0x3u
                                       << "Online, Archived, No Proxy";
    // Neither of these lists adds to the status, not even the archive one; a backup, in the next
    // row, does.
    QTest::newRow("only gone and archive lists")
        << QList<bool>() << true << false << false << false << 0u << "Offline, No Proxy";
    QTest::newRow("backup") << QList<bool>() << false << true << false << false << 0x2u << "Archived, No Proxy";
    QTest::newRow("local file") << QList<bool>() << false << false << true << false << 0x4u
                                << "Local, Offline, No Proxy";
    QTest::newRow("missing local file") << QList<bool>() << false << false << false << false << 0u
                                        << "Offline, No Proxy";
    // 0x14 is 0x10 for placeholder plus 0x4 for local. The location would give 0x1, but a
    // placeholder does not count as online.
    QTest::newRow("placeholder online and local")
        << QList<bool> {false} << false << false << true << true << 0x14u << "Local, Placeholder, No Proxy";
}

void TestFileLocationData::status()
{
    QFETCH(QList<bool>, online);
    QFETCH(bool, gone);
    QFETCH(bool, backup);
    QFETCH(bool, local);
    QFETCH(bool, placeholder);
    QFETCH(uint, status);
    QFETCH(QString, text);

    FileLocationData record(mxfFile(placeholder));
    for (bool archive : online)
        record.addMediaSpaceLocation(location(9, QStringLiteral("News"), QStringLiteral("clip.mxf"), archive));
    if (gone) {
        record.setGoneMediaSpaceLocations({location(10, QStringLiteral("Old"), QStringLiteral("a.mxf"), false)});
        record.setArchiveMediaSpaceLocations({location(11, QStringLiteral("Vault"), QStringLiteral("a.mxf"), true)});
    }
    // A default record is enough, since the presence of a backup counts and not its contents.
    if (backup)
        record.setBackupLocations({BackupLocationData()});
    // Every row sets a local path, so the rows without a local file also show that a path to a
    // missing file adds nothing.
    record.setLocalFile(QFileInfo(local ? m_localPath : m_dir.filePath(QStringLiteral("missing.mxf"))));
    QCOMPARE(record.status(), status);
    QCOMPARE(record.statusString(), text);
}

// The order is the local file if it exists, then current, gone and archive locations. The test
// removes the sources one after another, so its steps depend on those before.
void TestFileLocationData::filePathPrefersTheLocalFile()
{
    FileLocationData record = withLists();
    record.setLocalFile(QFileInfo(m_localPath));
    QCOMPARE(record.filePath(), m_localPath);
    QCOMPARE(record.fileName(), QStringLiteral("clip.mxf"));

    record.setLocalFile(QFileInfo(m_dir.filePath(QStringLiteral("missing.v2.mxf"))));
    QCOMPARE(record.filePath(), QStringLiteral("clips/clip.mxf"));
    record.setMediaSpaceLocations({});
    QCOMPARE(record.filePath(), QStringLiteral("old/clip.mxf"));
    record.setGoneMediaSpaceLocations({});
    QCOMPARE(record.filePath(), QStringLiteral("vault/clip.mxf"));
    record.setArchiveMediaSpaceLocations({});
    // The backup from withLists() is still there, but backups do not supply a path.
    QVERIFY(record.filePath().isEmpty());
    QVERIFY(record.fileName().isEmpty());

    record.setMediaSpaceLocations({location(9, QStringLiteral("News"), QStringLiteral("a/clip.v2.mxf"), false)});
    // As in QFileInfo, the base name ends at the first dot and the complete base name at the last
    // one.
    QCOMPARE(record.baseName(), QStringLiteral("clip"));
    QCOMPARE(record.completeBaseName(), QStringLiteral("clip.v2"));
}

// The name must have exactly three parts between dots with "placeholder" in the middle. Case
// matters for that word but not for the extension: "a.placeholder.AVI" passes, "a.Placeholder.avi"
// does not.
void TestFileLocationData::placeholderFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("placeholder");

    QTest::newRow("lower case") << "a.placeholder.avi" << true;
    QTest::newRow("upper-case extension") << "a.placeholder.AVI" << true;
    QTest::newRow("capital P") << "a.Placeholder.avi" << false;
    QTest::newRow("two parts") << "placeholder.avi" << false;
    QTest::newRow("four parts") << "a.b.placeholder.avi" << false;
}

void TestFileLocationData::placeholderFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, placeholder);

    FileLocationData record;
    // The folder in front shows that the file name is judged and not the whole path.
    record.addMediaSpaceLocation(location(9, QStringLiteral("News"), QStringLiteral("x/") + name, false));
    QCOMPARE(record.isTovaxPlaceholderFileName(), placeholder);
}

void TestFileLocationData::onlyTheFileWhenListsAreEmpty()
{
    const FileLocationData record(mxfFile(false));
    // An empty list gets no key at all, not an empty array.
    QCOMPARE(record.toJSON(0).toMap().keys(), QStringList {QStringLiteral("file")});
}

void TestFileLocationData::listsInFull()
{
    FileLocationData record = withLists();
    QCOMPARE_GOLDEN(record.toJSON(SystemData::NoAsset), "records/assets/golden/filelocation-lists.json");
    // The lists do not follow the dirty-only form.
    const QVariantMap dirty = record.toJSON(SystemData::DirtyOnly | SystemData::NoAsset).toMap();
    QCOMPARE(dirty.value(QStringLiteral("locations")), record.toJSON(0).toMap().value(QStringLiteral("locations")));
    // The file inside does follow the dirty-only form, so with nothing marked and the asset left
    // out just its ID remains.
    QCOMPARE(dirty.value(QStringLiteral("file")).toMap().keys(), QStringList {QStringLiteral("file_id")});

    FileLocationData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(record.toJSON(0)))));
    QCOMPARE(JSON::VariantToJSON(read.toJSON(0)), JSON::VariantToJSON(record.toJSON(0)));
}

void TestFileLocationData::displayKeys()
{
    FileLocationData record(mxfFile(true));
    record.addMediaSpaceLocation(location(9, QStringLiteral("News"), QStringLiteral("clips/clip.mxf"), false));
    record.setLocalFile(QFileInfo(m_localPath));
    QCOMPARE_GOLDEN(record.toJSON(SystemData::DisplayText | SystemData::NoAsset),
        "records/assets/golden/filelocation-display.json");
}

void TestFileLocationData::displayNameOfAPlaceholder()
{
    FileLocationData record(mxfFile(true));
    // A placeholder takes its display name from the asset's comments. With the flag removed below
    // they are no longer used, and without a location or local file the name is empty.
    record.fileData().assetData().setComments(QStringLiteral("Interview"));
    QCOMPARE(record.toJSON(SystemData::DisplayText).toMap().value(QStringLiteral("display_name")).toString(),
        QStringLiteral("Interview"));
    record.fileData().setIsPlaceHolder(false);
    QCOMPARE(
        record.toJSON(SystemData::DisplayText).toMap().value(QStringLiteral("display_name")).toString(), QString());
}

void TestFileLocationData::readingReplacesTheLists()
{
    FileLocationData record = withLists();
    record.fileData().setIsPlaceHolder(true);
    record.fileData().setOwner(QStringLiteral("anna"));
    record.setLocalFile(QFileInfo(m_localPath));
    // An empty map empties all four lists, and the absent placeholder flag reads as false. Owner
    // and file ID are kept when absent, and the local file is not touched by reading.
    QVERIFY(record.fromJSON(QVariantMap()));
    QVERIFY(record.mediaSpaceLocations().isEmpty());
    QVERIFY(record.goneMediaSpaceLocations().isEmpty());
    QVERIFY(record.archiveMediaSpaceLocations().isEmpty());
    QVERIFY(record.backupLocations().isEmpty());
    QVERIFY(!record.fileData().isPlaceholder());
    QCOMPARE(record.fileData().owner(), QStringLiteral("anna"));
    QCOMPARE(record.fileData().fileID(), 5);
    QCOMPARE(record.localFile().filePath(), m_localPath);

    // An element that is no map still gives a (default) record.
    QVERIFY(record.fromJSON(
        JSON::JSONToVariant(QByteArray(R"({"locations": [1, {"file_id": 4}], "backup_locations": "x"})"))));
    QCOMPARE(record.mediaSpaceLocations().size(), 2);
    QCOMPARE(record.mediaSpaceLocations().at(1).fileID(), 4);
    QVERIFY(record.backupLocations().isEmpty());
}

void TestFileLocationData::readingPassesFileFailuresOn()
{
    FileLocationData record;
    // The error arises in the asset's custom values and must pass through the file to this result.
    QVERIFY(!record.fromJSON(JSON::JSONToVariant(
        QByteArray(R"({"file": {"asset": {"custom": {"take": "many"}, "customtypes": {"take": "int"}}}})"))));
}

void TestFileLocationData::clearingAndDetaching()
{
    FileLocationData record = withLists();
    record.fileData().setOwner(QStringLiteral("ben"));
    record.fileData().assetData().setComments(QStringLiteral("x"));
    // Clears the marks on the file and on its asset too, so callers need not visit them
    // separately.
    record.clearDirty();
    QVERIFY(!record.fileData().isDirty());
    QVERIFY(!record.fileData().assetData().isDirty());

    // Reaches the entries of all the lists as well as the file, so no location is left pointing at
    // a database row.
    record.detachFromDatabase();
    QVERIFY(!record.isValid());
    QCOMPARE(record.fileData().fileID(), -1);
    for (const LocationData &each :
        record.mediaSpaceLocations() + record.goneMediaSpaceLocations() + record.archiveMediaSpaceLocations())
        QVERIFY(!each.isValid());
    QCOMPARE(record.backupLocations().first().backupDatabaseID(), -1);
    QVERIFY(!record.isDirty());

    QString text;
    // The temporary QDebug ends with this statement, which completes the text before it is
    // checked. QDebug may leave a space at the end, hence the trimmed() below.
    QDebug(&text) << record;
    QVERIFY(text.startsWith(QStringLiteral("FileLocationData: @")));
    QVERIFY(text.trimmed().endsWith(QStringLiteral("FileID: -1")));
}

QTEST_GUILESS_MAIN(TestFileLocationData)
#include "tst_filelocationdata.moc"
