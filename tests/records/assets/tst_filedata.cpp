/*
 * Checks the FileData record: its full and dirty-only JSON forms, how absent or odd values are
 * read, which setters leave marks, when a record is valid and how status bits become text.
 * fullFile() supplies a filled record with an asset attached, and tests about marks clear it
 * before making their changes. Each function ending in _data fills the table that the test of the
 * same name fetches row by row. Golden forms that contain the local creation time run under a
 * pinned time zone, so that they do not depend on the machine.
 */
#include "records/assets/FileData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

const QByteArray hashText("2:0123456789abcdef0123456789abcdef");

FileData fullFile()
{
    // The size does not fit in 32 bits, so a narrowing anywhere on the way to JSON and back would
    // show. One date is in local time and the other in UTC, which puts both kinds through the
    // writer.
    FileData file(Util::FileType::fromSuffix(QStringLiteral("mxf")), 1234567890123LL, hashText,
        QDateTime(QDate(2021, 3, 4), QTime(6, 6, 7), Qt::LocalTime),
        QDateTime(QDate(2021, 3, 5), QTime(5, 6, 7), Qt::UTC), false);
    file.setFileID(5);
    file.setOwner(QStringLiteral("anna"));
    file.assetData().setAssetID(40);
    file.assetData().setFileID(5);
    file.setMxfDescriptor({{QStringLiteral("EssenceContainer"), QStringLiteral("060e2b34")},
        {QStringLiteral("SampleRate"), QStringLiteral("25/1")}});
    file.setMobIds({{QStringLiteral("material"), QStringLiteral("060a2b340101")}});
    return file;
}

QVariant readJSON(const char *text)
{
    return JSON::JSONToVariant(QByteArray(text));
}

} // namespace

class TestFileData : public QObject
{
    Q_OBJECT

private slots:
    void newFileFullForm();
    void fullForm();
    void dirtyForm();
    void mxfMaps();
    void idsAndAssetInBothForms();
    void roundTripThroughText();
    void hashReadsBackWhole_data();
    void hashReadsBackWhole();

    void readingRules();
    void readingPassesAssetFailuresOn();
    void settersMarkChanges();
    void validity_data();
    void validity();
    void clearingAndDetaching();

    void statusTexts_data();
    void statusTexts();
};

void TestFileData::newFileFullForm()
{
    QCOMPARE_GOLDEN(FileData().toJSON(0), "records/assets/golden/file-new.json");
}

void TestFileData::fullForm()
{
    // In POSIX zone strings a minus sign means east of Greenwich, so this is UTC+1 and the
    // creation time 06:06:07 is 05:06:07 in UTC. It has to be in place before fullFile() builds
    // its local date.
    const PinnedTimeZone oneHourEast("ZUR-1");
    // The MXF maps only travel with their flag.
    QCOMPARE_GOLDEN(fullFile().toJSON(0), "records/assets/golden/file-full.json");
}

void TestFileData::dirtyForm()
{
    FileData file = fullFile();
    // Removes the marks left by fullFile(), so the form holds just what changes below. Three
    // fields are emptied or zeroed, to show how such values are written, and the hash is set to
    // the value it already has.
    file.clearDirty();
    file.setCreated(QDateTime());
    file.setOwner(QString());
    file.setFileSize(0);
    file.setHash(hashText);
    QCOMPARE_GOLDEN(file.toJSON(SystemData::DirtyOnly), "records/assets/golden/file-dirty.json");
}

void TestFileData::mxfMaps()
{
    const PinnedTimeZone oneHourEast("ZUR-1");
    QCOMPARE_GOLDEN(
        fullFile().toJSON(SystemData::MxfData | SystemData::NoAsset), "records/assets/golden/file-mxf.json");
    FileData file = fullFile();
    file.setMxfDescriptor({});
    // The flag alone is not enough: an empty descriptor map is left out even when MXF data is
    // asked for.
    QVERIFY(!file.toJSON(SystemData::MxfData).toMap().contains(QStringLiteral("mxf_descriptor_data")));
}

void TestFileData::idsAndAssetInBothForms()
{
    FileData file;
    file.setFileID(5);
    // Nothing is marked here, as setFileID() leaves no mark, yet the ID and the asset are still
    // written. QVariantMap sorts its keys, so "asset" comes first in the expected list.
    QCOMPARE(file.toJSON(SystemData::DirtyOnly).toMap().keys(),
        (QStringList {QStringLiteral("asset"), QStringLiteral("file_id")}));
    QCOMPARE(file.toJSON(SystemData::DirtyOnly | SystemData::NoAsset).toMap().keys(),
        QStringList {QStringLiteral("file_id")});
    file.setFileID(0);
    QCOMPARE(file.toJSON(0).toMap().value(QStringLiteral("file_id")), QVariant(0));

    // The file hands only DirtyOnly to its asset: NoOriginSite does not reach it.
    SiteData site;
    site.setUuid(QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}")));
    file.assetData().setSiteData(site);
    QVERIFY(file.toJSON(SystemData::NoOriginSite)
                .toMap()
                .value(QStringLiteral("asset"))
                .toMap()
                .contains(QStringLiteral("origin_site")));
}

void TestFileData::roundTripThroughText()
{
    const FileData file = fullFile();
    FileData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(file.toJSON(0)))));
    QCOMPARE(JSON::VariantToJSON(read.toJSON(0)), JSON::VariantToJSON(file.toJSON(0)));
    QCOMPARE(read.hash(), hashText);
    QCOMPARE(read.fileSize(), 1234567890123LL);
    QCOMPARE(read.assetData().fileID(), 5);
}

// Whatever bytes the hash holds, it is written whole and its reader takes the same bytes back:
// a hash cut at a zero byte would make the stored file invalid.
void TestFileData::hashReadsBackWhole_data()
{
    QTest::addColumn<QByteArray>("hash");
    QTest::newRow("versioned text") << hashText;
    // The length must be given, since QByteArray would otherwise stop at the zero byte: 12 bytes
    // before it, the zero and 22 after it make 35. Change the number along with the text.
    QTest::newRow("zero byte inside") << QByteArray("2:0123456789\0abcdef0123456789abcdef", 35);
    QTest::newRow("zero byte first") << QByteArray(1, '\0') + QByteArray(20, 'a');
    // The byte 0xff never occurs in UTF-8, so a hash handled as UTF-8 text on the way would not
    // come back the same.
    QTest::newRow("bytes above 127") << QByteArray("\xff\x80\xe9 md5 digest bytes");
}

void TestFileData::hashReadsBackWhole()
{
    QFETCH(QByteArray, hash);
    FileData file = fullFile();
    file.setHash(hash);
    QVERIFY(file.isValid());
    FileData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(file.toJSON(0)))));
    QCOMPARE(read.hash(), hash);
    QVERIFY(read.isValid());
    // The second half repeats the check for the dirty-only form. The added "x" makes the hash
    // differ from the stored one, without which it would not be marked and so not written.
    file.clearDirty();
    file.setHash(hash + "x");
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(file.toJSON(SystemData::DirtyOnly)))));
    QCOMPARE(read.hash(), hash + "x");
}

void TestFileData::readingRules()
{
    FileData file = fullFile();
    file.setIsPlaceHolder(true);
    file.clearDirty();
    const QDateTime created = file.created();
    // An unreadable date leaves both the field and its mark alone, and an unknown type becomes the
    // null type. The size -5 is taken as it is, whereas setFileSize() would turn it into 0.
    QVERIFY(file.fromJSON(readJSON(R"({"created": "not a date", "filesize": -5, "type": "nosuchtype"})")));
    QCOMPARE(file.created(), created);
    QVERIFY(!file.isDirty(FileDataCreated));
    QCOMPARE(file.fileSize(), -5LL); // read as it came
    QVERIFY(file.type().isNull());
    QVERIFY(!file.isPlaceholder()); // an absent key clears the flag
    QVERIFY(!file.isDirty(FileDataIsPlaceholder));
    QCOMPARE(file.dirty(), (QSet<int> {FileDataSize, FileDataType}));
    QCOMPARE(file.fileID(), 5); // kept when absent
    QCOMPARE(file.assetData().assetID(), -1); // the asset reads an absent "asset" as empty

    // An empty date string clears the date, unlike the unreadable one above, which was ignored.
    QVERIFY(file.fromJSON(readJSON(R"({"created": "", "owner": "anna", "is_placeholder": true, "file_id": "x"})")));
    QVERIFY(file.created().isNull());
    QVERIFY(file.isDirty(FileDataCreated));
    QVERIFY(file.isDirty(FileDataOwner)); // marked although unchanged
    QVERIFY(file.isPlaceholder());
    // An ID that is not a number reads as 0 here, whereas VideoEssenceData reads such an essence
    // ID as -1.
    QCOMPARE(file.fileID(), 0);
}

void TestFileData::readingPassesAssetFailuresOn()
{
    MessageCapture capture;
    FileData file;
    QVERIFY(!file.fromJSON(readJSON(R"({"asset": {"custom": {"take": "many"}, "customtypes": {"take": "int"}}})")));
    // The text "7" can be converted to the declared int, so a string value is not an error in
    // itself; "many" fails because it holds no number.
    QVERIFY(file.fromJSON(readJSON(R"({"asset": {"custom": {"take": "7"}, "customtypes": {"take": "int"}}})")));
}

void TestFileData::settersMarkChanges()
{
    FileData file;
    // A negative size is stored as 0, and on a new file this counts as a change. Setting 0 again
    // afterwards does not.
    file.setFileSize(-5);
    QCOMPARE(file.fileSize(), 0LL);
    QVERIFY(file.isDirty(FileDataSize));
    file.clearDirty();
    file.setFileSize(0);
    QVERIFY(!file.isDirty());
    file.setFileSize(100);
    file.clearDirty();
    file.setFileSize(100);
    QVERIFY(!file.isDirty());

    file.setType(Util::FileType::fromSuffix(QStringLiteral("mov")));
    QVERIFY(file.isDirty(FileDataType));
    file.clearDirty();
    // These calls repeat values the record already holds, so they leave no marks. The file ID does
    // change but is not tracked by marks.
    file.setType(Util::FileType::fromSuffix(QStringLiteral("mov")));
    file.setHash(QByteArray());
    file.setIsPlaceHolder(false);
    file.setOwner(QString());
    file.setFileID(4);
    QVERIFY(!file.isDirty());
    file.setHash(hashText);
    file.setIsPlaceHolder(true);
    file.setModified(QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(file.dirty(), (QSet<int> {FileDataHash, FileDataIsPlaceholder, FileDataModified}));
}

void TestFileData::validity_data()
{
    QTest::addColumn<int>("fileId");
    QTest::addColumn<int>("hashLength");
    QTest::addColumn<bool>("placeholder");
    QTest::addColumn<bool>("valid");

    // A hash needs more than 16 bytes to count, so 16 fails and 17 passes. A placeholder may do
    // without a hash, but an ID of 0 is refused even with a 34-byte hash and the placeholder flag.
    QTest::newRow("16-byte hash") << 3 << 16 << false << false;
    QTest::newRow("17-byte hash") << 3 << 17 << false << true;
    QTest::newRow("no hash") << 3 << 0 << false << false;
    QTest::newRow("placeholder without hash") << 3 << 0 << true << true;
    QTest::newRow("id 0") << 0 << 34 << true << false;
}

void TestFileData::validity()
{
    QFETCH(int, fileId);
    QFETCH(int, hashLength);
    QFETCH(bool, placeholder);
    QFETCH(bool, valid);

    FileData file(Util::FileType(), 0, QByteArray(hashLength, 'a'), QDateTime(), QDateTime(), placeholder);
    file.setFileID(fileId);
    QCOMPARE(file.isValid(), valid);
}

void TestFileData::clearingAndDetaching()
{
    FileData file = fullFile();
    file.setOwner(QStringLiteral("ben"));
    file.assetData().setComments(QStringLiteral("x"));
    // Reaches into the asset as well, whose comments were changed for this purpose.
    file.clearDirty();
    QVERIFY(!file.isDirty());
    QVERIFY(!file.assetData().isDirty());

    // Resets the file's ID and both IDs in the asset, which fullFile() had set to 40 and 5, and
    // marks none of this as a change.
    file.detachFromDatabase();
    QCOMPARE(file.fileID(), -1);
    QCOMPARE(file.assetData().assetID(), -1);
    QCOMPARE(file.assetData().fileID(), -1);
    QVERIFY(!file.isDirty());
}

void TestFileData::statusTexts_data()
{
    QTest::addColumn<uint>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("internal");

    QTest::newRow("nothing") << 0u << "Offline, No Proxy" << QStringList {"offline", "no_proxy"};
    QTest::newRow("proxy only") << 0x8u << "Offline" << QStringList {"offline"};
    // 0x1A is 0x10 for placeholder, 0x8 for the proxy and 0x2 for archived. The proxy bit has no
    // text of its own; its absence gives "No Proxy". "Offline" is left out as soon as the file is
    // online, archived or a placeholder.
    QTest::newRow("placeholder archived")
        << 0x1Au << "Placeholder, Archived" << QStringList {"placeholder", "archived"};
    QTest::newRow("local online") << 0xDu << "Local, Online" << QStringList {"local", "online"};
    // 0x10000C is 0x100000 for the editing proxy, 0x8 and 0x4 for local. A local file still counts
    // as offline, and the internal list does not name the editing proxy.
    QTest::newRow("editing proxy") << 0x10000Cu << "Local, Offline, Editing Proxy" << QStringList {"local", "offline"};
    QTest::newRow("everything") << 0x10001Fu << "Local, Online, Placeholder, Archived, Editing Proxy"
                                << QStringList {"local", "online", "placeholder", "archived"};
}

void TestFileData::statusTexts()
{
    QFETCH(uint, status);
    QFETCH(QString, text);
    QFETCH(QStringList, internal);

    QCOMPARE(FileData::statusToString(FileData::FileStatus(status)), text);
    QCOMPARE(FileData::statusToInternalStringList(FileData::FileStatus(status)), internal);
    // The asset side must give the same text for the raw number, so a change of wording has to
    // reach both functions.
    QCOMPARE(AssetSystemData::statusText(status), text);
}

QTEST_GUILESS_MAIN(TestFileData)
#include "tst_filedata.moc"
