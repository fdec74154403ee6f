/*
 * Checks the record that describes an asset: its JSON forms, how it reads partial or odd input,
 * its change marks, and the base class that nests such a record under an "asset" key. Most tests
 * start from one fully filled asset, clear its marks if they matter, apply a step and look at
 * values and marks together. The asset holds one contained item, given as a type and an id, and
 * the typed setters change the two as a pair. Tests that compare full dates with fixtures pin the
 * time zone before building the asset.
 */
#include "records/assets/AssetData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "util/json/JSON.h"

#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

const QUuid assetUuid(QStringLiteral("{12345678-90ab-cdef-1234-567890abcdef}"));
const QUuid siteUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}"));
const QUuid collectionUuid(QStringLiteral("{abcdefab-0000-1111-2222-333344445555}"));

// Marked as local on purpose: an asset must drop that flag from its origin site, and other tests
// rely on it having been set here.
SiteData london()
{
    SiteData site;
    site.setDatabaseId(2);
    site.setUuid(siteUuid);
    site.setName(QStringLiteral("London"));
    site.setIsLocal(true);
    return site;
}

// The asset that most tests and fixtures share. Changing a value here means changing the fixtures
// and the checks on "London", "abc.png" and the ids. The setters leave change marks behind for the
// caller to clear.
AssetData fullAsset()
{
    AssetData asset;
    asset.setAssetID(12);
    asset.setClipID(34);
    asset.setComments(QStringLiteral("Interview, take 2"));
    asset.setThumbnailID(QStringLiteral("abc.png"));
    asset.setUuid(assetUuid);
    // A local time, while the other dates are UTC. One hour east of UTC it is 05:06:07 UTC, so its
    // written form depends on the zone in force.
    asset.setLastModified(QDateTime(QDate(2021, 3, 4), QTime(6, 6, 7), Qt::LocalTime));
    asset.setRevision(3);
    asset.setSiteData(london());
    asset.setAssociatedAssets({7, 8});
    asset.setNleId(QStringLiteral("060a2b340101"));
    asset.setVersion(2);
    // The 450 milliseconds are there to be dropped: the setter stores whole seconds.
    asset.setVersionCreationTime(QDateTime(QDate(2021, 3, 5), QTime(5, 6, 7, 450), Qt::UTC));
    asset.setVersionCollectionUuid(collectionUuid);
    asset.setVendorData({VendorData::avidData(QStringLiteral("MobID"), QStringLiteral("060a2b34"),
        QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC), QDateTime(QDate(2021, 3, 5), QTime(5, 6, 7), Qt::UTC))});
    asset.setCustomData(QStringLiteral("angle"), QStringLiteral("wide"));
    return asset;
}

QVariant readJSON(const char *text)
{
    return JSON::JSONToVariant(QByteArray(text));
}

// An asset-bearing record of the simplest kind.
class Bearer : public AssetSystemData
{
};

} // namespace

class TestAssetData : public QObject
{
    Q_OBJECT

private slots:
    void newAssetFullForm();
    void fullForm();
    void dirtyForm();
    void withoutOriginSite();
    void emptyVendorDataInBothForms();
    void roundTripThroughText();

    void readingTypes_data();
    void readingTypes();
    void readingEmptyMapResetsTheRest();
    void readingDates();
    void readingBothCommentKeys();
    void readingPassesCustomFailuresOn();

    void typeTexts_data();
    void typeTexts();
    void unnamedTypeNumbersRoundTrip_data();
    void unnamedTypeNumbersRoundTrip();
    void settersMarkChanges();
    void typedSettersKeepTypeAndId();
    void modifiedFlag();
    void originSiteIsNeverLocal();
    void detachAndValidity();
    void copyAndFlatten();
    void debugForms();

    void bearerWritesUnderAsset();
    void bearerReadsFromAsset();
};

void TestAssetData::newAssetFullForm()
{
    QCOMPARE_GOLDEN(AssetData().toJSON(0), "records/assets/golden/asset-new.json");
}

void TestAssetData::fullForm()
{
    // The sign in a POSIX zone text counts westwards, so "ZUR-1" is one hour ahead of UTC. It must
    // be in place before fullAsset builds its local time and stay alive while the JSON is written.
    const PinnedTimeZone oneHourEast("ZUR-1");
    QCOMPARE_GOLDEN(fullAsset().toJSON(0), "records/assets/golden/asset-full.json");
}

void TestAssetData::dirtyForm()
{
    const PinnedTimeZone oneHourEast("ZUR-1");
    AssetData asset = fullAsset();
    asset.clearDirty();
    // Checked while nothing is marked: the type goes into the dirty form regardless, so the
    // receiver can tell what it is being updated.
    QCOMPARE_JSON(asset.toJSON(SystemData::DirtyOnly).toMap().value(QStringLiteral("asset_type")), QJsonValue(3));
    // Each of these clears or changes a field that had a value. An update has to carry the emptied
    // values too, or the other side would keep the old ones.
    asset.setComments(QString());
    asset.setLastModified(QDateTime());
    asset.setVendorData({});
    asset.setCustomData(QStringLiteral("angle"), QStringLiteral("close"));
    QCOMPARE_GOLDEN(asset.toJSON(SystemData::DirtyOnly), "records/assets/golden/asset-dirty.json");
}

void TestAssetData::withoutOriginSite()
{
    const PinnedTimeZone oneHourEast("ZUR-1");
    QCOMPARE_GOLDEN(fullAsset().toJSON(SystemData::NoOriginSite), "records/assets/golden/asset-no-origin-site.json");
}

void TestAssetData::emptyVendorDataInBothForms()
{
    AssetData asset;
    // Fills the list first, so that setting it to empty is a real change; setting an equal list
    // leaves no mark.
    asset.setVendorData({VendorData()});
    asset.setVendorData({});
    QVERIFY(asset.isDirty(AssetVendorData));
    QCOMPARE(
        asset.toJSON(SystemData::DirtyOnly).toMap().value(QStringLiteral("vendor_data")), QVariant(QVariantList()));
    // The full form omits an empty list, as opposed to the dirty form, where the empty list is the
    // news.
    QVERIFY(!asset.toJSON(0).toMap().contains(QStringLiteral("vendor_data")));
}

void TestAssetData::roundTripThroughText()
{
    const AssetData asset = fullAsset();
    AssetData read;
    // No zone is pinned here, because both texts are written in the same zone and compared with
    // each other, not with a fixture.
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(asset.toJSON(0)))));
    QCOMPARE(JSON::VariantToJSON(read.toJSON(0)), JSON::VariantToJSON(asset.toJSON(0)));
    QCOMPARE(read.siteData().uuid(), siteUuid);
    QCOMPARE(read.associatedAssets(), Maybe<QList<int>>({7, 8}));
    QCOMPARE(read.vendorData().size(), 1);
    QCOMPARE(read.versionCollectionUuid(), collectionUuid);
}

// The marked column tells whether the type counts as changed afterwards. It does when the number
// supplied the type, and does not when the text did.
void TestAssetData::readingTypes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("warnings");

    QTest::newRow("number") << QByteArray(R"({"asset_type": 3})") << 3 << true << 0;
    // A number of 0 means no type given, so the text is consulted, and "clip" yields 3.
    QTest::newRow("text when number is 0")
        << QByteArray(R"({"asset_type": 0, "asset_type_text": "clip"})") << 3 << false << 0;
    QTest::newRow("text is case-sensitive") << QByteArray(R"({"asset_type_text": "Clip"})") << 0 << false << 1;
    QTest::newRow("unused number kept") << QByteArray(R"({"asset_type": 7})") << 7 << true << 0;
    // With both present and in conflict, the number 10 is used and the text "clip" is ignored
    // without a warning.
    QTest::newRow("number wins") << QByteArray(R"({"asset_type": 10, "asset_type_text": "clip"})") << 10 << true << 0;
    QTest::newRow("log entry") << QByteArray(R"({"asset_type_text": "log entry"})") << 4 << false << 0;
}

void TestAssetData::readingTypes()
{
    QFETCH(QByteArray, json);
    QFETCH(int, type);
    QFETCH(bool, marked);
    QFETCH(int, warnings);

    MessageCapture capture;
    AssetData asset;
    QVERIFY(asset.fromJSON(JSON::JSONToVariant(json)));
    QCOMPARE(int(asset.assetType()), type);
    QCOMPARE(asset.isDirty(AssetType), marked);
    QCOMPARE(capture.warnings().size(), warnings);
}

// Shows which fields an absent key resets and which it leaves alone. Reading a partial map into an
// existing asset therefore loses the ids, the site, the version details and the vendor data.
void TestAssetData::readingEmptyMapResetsTheRest()
{
    AssetData asset = fullAsset();
    asset.clearDirty();
    QVERIFY(asset.fromJSON(QVariantMap()));
    QCOMPARE(asset.assetID(), -1);
    QCOMPARE(asset.assetType(), UnknownAssetType);
    QCOMPARE(asset.databaseEntryIDOfContainedItem(), -1);
    QVERIFY(asset.siteData().uuid().isNull());
    QVERIFY(asset.associatedAssets().isAbsent());
    QVERIFY(asset.nleID().isEmpty());
    QCOMPARE(asset.version(), -1);
    QVERIFY(asset.versionCreationTime().isNull());
    QVERIFY(asset.versionCollectionUuid().isNull());
    QVERIFY(asset.vendorData().isEmpty());
    // Kept when their keys are absent.
    QCOMPARE(asset.comments(), QStringLiteral("Interview, take 2"));
    QCOMPARE(asset.thumbnailID(), QStringLiteral("abc.png"));
    QCOMPARE(asset.uuid(), assetUuid);
    QVERIFY(asset.lastModified().isValid());
    QCOMPARE(asset.revision(), 3);
    // The resets above leave no marks, so a following dirty form would not report them as changes.
    QVERIFY(!asset.isDirty());

    // An empty array is a present, empty list.
    QVERIFY(asset.fromJSON(readJSON(R"({"associated_assets": [], "origin_site": {"is_local": true}})")));
    // The Maybe keeps two states apart: after the empty map the list was absent, now it is present
    // with no entries.
    QCOMPARE(asset.associatedAssets(), Maybe<QList<int>>(QList<int>()));
    // Even an explicit "is_local" in the JSON does not make the origin site local.
    QVERIFY(!asset.siteData().isLocal());
}

void TestAssetData::readingDates()
{
    const QDateTime before(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    AssetData asset;
    asset.setLastModified(before);
    asset.clearDirty();
    MessageCapture capture;
    // The same bad text has two outcomes. "last_modified" keeps its former value and stays
    // unmarked, while "version_creation_time" turns invalid and is marked as changed.
    QVERIFY(asset.fromJSON(readJSON(R"({"last_modified": "not a date", "version_creation_time": "not a date"})")));
    QCOMPARE(asset.lastModified(), before);
    QVERIFY(!asset.isDirty(AssetLastModified));
    QVERIFY(!asset.versionCreationTime().isValid());
    QVERIFY(asset.isDirty(AssetVersionCreationTime));

    QVERIFY(asset.fromJSON(
        readJSON(R"({"last_modified": "2021-03-04T05:06:07Z", "uuid": "{12345678-90ab-cdef-1234-567890abcdef}"})")));
    QCOMPARE(asset.lastModified(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    QVERIFY(asset.isDirty(AssetLastModified));
    QCOMPARE(asset.uuid(), assetUuid);
}

void TestAssetData::readingBothCommentKeys()
{
    MessageCapture capture;
    AssetData asset;
    // Both spellings are accepted. When both are present the value of "comments" wins, and the
    // warning asks for the other key.
    QVERIFY(asset.fromJSON(readJSON(R"({"comment": "first", "comments": "second"})")));
    QCOMPARE(asset.comments(), QStringLiteral("second"));
    QCOMPARE(
        capture.warnings(), QStringList {QStringLiteral("AssetData::fromJSON: use 'comment' rather than 'comments'")});
    QVERIFY(asset.isDirty(AssetComments));
}

void TestAssetData::readingPassesCustomFailuresOn()
{
    MessageCapture capture;
    // "take" is declared as an int but holds a word, so the custom data cannot be converted and
    // the whole read returns false.
    const QVariant bad = readJSON(R"({"custom": {"take": "many"}, "customtypes": {"take": "int"}})");
    AssetData asset;
    QVERIFY(!asset.fromJSON(bad));
    // The bearers pass the asset's result on.
    Bearer bearer;
    QVERIFY(!bearer.assetFromJSON(QVariantMap {{QStringLiteral("asset"), bad}}));
    // An empty asset is not a failure, which shows that the false above came from the custom data
    // and not from the nesting.
    QVERIFY(bearer.assetFromJSON(QVariantMap {{QStringLiteral("asset"), QVariantMap()}}));
}

void TestAssetData::typeTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    QTest::newRow("unknown") << 0 << "unknown";
    QTest::newRow("file") << 1 << "file";
    QTest::newRow("image") << 2 << "image";
    QTest::newRow("clip") << 3 << "clip";
    QTest::newRow("log entry") << 4 << "log entry";
    QTest::newRow("marker") << 5 << "marker";
    QTest::newRow("sequence") << 10 << "sequence";
    QTest::newRow("project") << 11 << "project";
    QTest::newRow("mediaspace") << 12 << "mediaspace";
    QTest::newRow("user") << 13 << "user";
}

void TestAssetData::typeTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);

    MessageCapture capture;
    QCOMPARE(AssetData::typeToString(AssetDataType(type)), text);
    // The reverse lookup gives back the same number, so a text that is written can be read again.
    QCOMPARE(int(AssetData::stringToType(text)), type);
    QVERIFY(capture.warnings().isEmpty());

    // A number without a text survives as its number, with one warning.
    AssetData asset;
    // Sets type and contained id together for a type that has no setter of its own.
    asset.setAndCheck(AssetDataType(7), 1);
    const QVariantMap map = asset.toJSON(0).toMap();
    QCOMPARE(map.value(QStringLiteral("asset_type")).toInt(), 7);
    QCOMPARE(map.value(QStringLiteral("asset_type_text")).toString(), QStringLiteral("unknown"));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("unknown type of asset 7")});
}

// Numbers the system does not name, past the largest named one too, are read and written as
// they came (UBSan watches the conversion into the enum).
void TestAssetData::unnamedTypeNumbersRoundTrip_data()
{
    // The first lies between marker (5) and sequence (10), the second beyond user (13), and the
    // last far outside.
    QTest::addColumn<int>("type");
    QTest::newRow("unused gap") << 7;
    QTest::newRow("past the named ones") << 20;
    QTest::newRow("large") << 100000;
}

void TestAssetData::unnamedTypeNumbersRoundTrip()
{
    QFETCH(int, type);
    MessageCapture capture;
    AssetData asset;
    QVERIFY(asset.fromJSON(QVariantMap {{QStringLiteral("asset_type"), type}}));
    QCOMPARE(int(asset.assetType()), type);
    QCOMPARE(asset.toJSON(0).toMap().value(QStringLiteral("asset_type")).toInt(), type);
}

void TestAssetData::settersMarkChanges()
{
    AssetData asset;
    // These are the values a new asset already has, so no field is marked. A setter compares
    // before it marks.
    asset.setComments(QString());
    asset.setThumbnailID(QString());
    asset.setRevision(-1);
    asset.setVersion(-1);
    QVERIFY(!asset.isDirty());

    asset.setThumbnail(QImage());
    QCOMPARE(asset.dirty(), QSet<int> {AssetThumbnail});
    asset.clearDirty();
    // The exception to that rule: a thumbnail is marked each time it is set, even when an equally
    // empty image was there before.
    asset.setThumbnail(QImage());
    QVERIFY(asset.isDirty(AssetThumbnail));

    asset.clearDirty();
    const QDateTime withMs(QDate(2021, 1, 1), QTime(1, 2, 3, 400), Qt::UTC);
    asset.setVersionCreationTime(withMs);
    QCOMPARE(asset.versionCreationTime(), QDateTime(QDate(2021, 1, 1), QTime(1, 2, 3), Qt::UTC));
    asset.clearDirty();
    // The incoming time is compared before its milliseconds are cut. 01:02:03.400 differs from the
    // stored 01:02:03 and marks the field again, although the stored value stays the same; the
    // whole-second time below does not.
    asset.setVersionCreationTime(withMs);
    QVERIFY(asset.isDirty(AssetVersionCreationTime));
    asset.clearDirty();
    asset.setVersionCreationTime(QDateTime(QDate(2021, 1, 1), QTime(1, 2, 3), Qt::UTC));
    QVERIFY(!asset.isDirty());

    MessageCapture capture;
    asset.setUuid(assetUuid);
    QVERIFY(capture.warnings().isEmpty());
    // The warning is for replacing one id with a different one, and the new id is taken
    // nevertheless.
    asset.setUuid(collectionUuid);
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("AssetData::setUuid replacing non-null uuid")});
    QCOMPARE(asset.uuid(), collectionUuid);

    asset.clearDirty();
    const VendorData item = VendorData::avidData(QStringLiteral("k"), QStringLiteral("v"), QDateTime(), QDateTime());
    asset.setVendorData({item});
    QVERIFY(asset.isDirty(AssetVendorData));
    asset.clearDirty();
    asset.setVendorData({item});
    QVERIFY(!asset.isDirty());
    // Associated assets and the asset id carry no change marks, so altering them does not show up
    // in isDirty.
    asset.setAssociatedAssets({});
    asset.setAssetID(5);
    QVERIFY(!asset.isDirty());
}

void TestAssetData::typedSettersKeepTypeAndId()
{
    AssetData asset;
    // Sets type and id in one go without marking the type, unlike setAssetDataType further down.
    asset.setClipID(7);
    QCOMPARE(asset.assetType(), ClipAssetType);
    QCOMPARE(asset.clipID(), 7);
    QVERIFY(!asset.isDirty());
    asset.setAssetDataType(ClipAssetType);
    QCOMPARE(asset.clipID(), 7);
    // Changing to another type discards the contained id, since 7 named a clip and would mean
    // nothing as a file. Setting the same type just before kept it.
    asset.setAssetDataType(FileAssetType);
    QCOMPARE(asset.fileID(), -1);
    QVERIFY(asset.isDirty(AssetType));
    asset.setFileID(9);
    QVERIFY(asset.isFileEntry() && !asset.isClipEntry());
    // There is one stored id for all types, and clipID returns it without looking at the type, so
    // 9 is the file's id. Call isClipEntry first when the kind matters.
    QCOMPARE(asset.clipID(), 9);
    asset.setSequenceID(4);
    QVERIFY(asset.isSequenceEntry());
    QCOMPARE(int(asset.assetType()), 10);
    asset.setImageID(2);
    QVERIFY(asset.isImageEntry());
    // Asking for a clip id on an image still returns the image's id, 2.
    QCOMPARE(asset.getAndCheck(ClipAssetType), 2);
}

void TestAssetData::modifiedFlag()
{
    AssetData asset;
    // Sets the modification time and puts -77 in the revision, marking both.
    asset.setModified(true);
    QCOMPARE(asset.revision(), -77);
    QCOMPARE(asset.dirty(), (QSet<int> {AssetLastModified, AssetRevision}));
    // Takes back the mark on the revision but neither its value nor the mark on the modification
    // time.
    asset.setModified(false);
    QCOMPARE(asset.dirty(), QSet<int> {AssetLastModified});
    QCOMPARE(asset.revision(), -77);
}

void TestAssetData::originSiteIsNeverLocal()
{
    AssetData asset;
    asset.setSiteData(london());
    // london() sets the flag, and setSiteData clears it while keeping the name. The site is not a
    // tracked change either.
    QVERIFY(!asset.siteData().isLocal());
    QCOMPARE(asset.siteData().name(), QStringLiteral("London"));
    QVERIFY(!asset.isDirty());
}

void TestAssetData::detachAndValidity()
{
    AssetData asset = fullAsset();
    QVERIFY(asset.isValid());
    asset.clearDirty();
    // Clears the ids that tie the asset to a database: its own, the contained item's and the
    // site's. No mark results, so detaching does not cause an update.
    asset.detachFromDatabase();
    QCOMPARE(asset.assetID(), -1);
    QCOMPARE(asset.clipID(), -1);
    QCOMPARE(asset.siteData().databaseId(), -1);
    QVERIFY(!asset.isDirty());
    // An asset needs an id above 0 to be valid, stricter than a collection, which accepts 0.
    asset.setAssetID(0);
    QVERIFY(!asset.isValid());
    asset.setAssetID(1);
    QVERIFY(asset.isValid());
}

// copyFrom takes over the id, the uuid, the comments and the custom and vendor data, but leaves
// revision and thumbnail id alone. flattenDirtyFields then removes marks whose values equal those
// of a reference asset.
void TestAssetData::copyAndFlatten()
{
    const AssetData source = fullAsset();
    AssetData target;
    target.setClipID(99);
    target.setRevision(5);
    target.clearDirty();
    target.copyFrom(source);
    QCOMPARE(target.assetID(), 12);
    QCOMPARE(target.uuid(), assetUuid);
    QCOMPARE(target.comments(), source.comments());
    QCOMPARE(target.assetType(), ClipAssetType);
    QCOMPARE(target.clipID(), 99); // same type: the contained item stays
    QCOMPARE(target.revision(), 5);
    QVERIFY(target.thumbnailID().isEmpty());
    QCOMPARE(target.dirty(), (QSet<int> {AssetUuid, AssetComments, AssetVendorData}));
    // Custom fields have marks of their own, by name, and do not appear in the set above.
    QCOMPARE(target.dirtyCustomFields(), QSet<QString> {QStringLiteral("angle")});

    target.setRevision(6);
    target.flattenDirtyFields(source);
    // Uuid, comments and vendor data now equal the source and lose their marks. The revision is 6
    // against 3 in the source, so its mark stays.
    QCOMPARE(target.dirty(), QSet<int> {AssetRevision});
    QVERIFY(!target.hasDirtyCustomFields());

    AssetData other;
    other.setFileID(3);
    other.copyFrom(source);
    // The type changes from file to clip, so the contained id 3 is dropped and the source's 34 is
    // not copied in its place.
    QCOMPARE(other.clipID(), -1);
    QVERIFY(other.isDirty(AssetType));
}

void TestAssetData::debugForms()
{
    AssetData asset;
    asset.setAssetID(12);
    asset.setClipID(34);
    QCOMPARE(asset.toTypeAndIdString(), QStringLiteral("Asset(#12) : clip(id#34)"));
    QString text;
    QDebug(&text) << asset;
    // The trailing space belongs to the expected text.
    QCOMPARE(text, QStringLiteral("AssetData: Type: \"clip\" ID: 12 \"clip\" ID: 34 "));
}

void TestAssetData::bearerWritesUnderAsset()
{
    Bearer bearer;
    QCOMPARE_JSON(bearer.assetToJSON(0),
        QJsonValue(QJsonObject {{QStringLiteral("asset"), GoldenJson::load("records/assets/golden/asset-new.json")}}));

    bearer.setAssetData(fullAsset());
    // Handing an asset to a bearer keeps the marks it came with, so they are cleared next to test
    // the form without changes.
    QVERIFY(bearer.assetData().isDirty(AssetComments));
    bearer.assetData().clearDirty();
    const QVariantMap dirty = bearer.assetToJSON(SystemData::DirtyOnly).toMap().value(QStringLiteral("asset")).toMap();
    // The keys that identify the asset and its origin are sent even with nothing marked.
    for (const char *key : {"asset_id", "asset_type", "asset_type_text", "asset_type_id", "origin_site"})
        QVERIFY2(dirty.contains(QString::fromLatin1(key)), key);
    QVERIFY(!dirty.contains(QStringLiteral("comment")));
    QVERIFY(!bearer.assetToJSON(SystemData::NoOriginSite)
                 .toMap()
                 .value(QStringLiteral("asset"))
                 .toMap()
                 .contains(QStringLiteral("origin_site")));

    QVariantMap map {{QStringLiteral("asset"), 1}, {QStringLiteral("other"), 2}};
    // This overload writes into a map that the caller already has: it replaces the value under
    // "asset" and leaves other keys in place.
    bearer.assetToJSON(map, 0);
    QCOMPARE(map.value(QStringLiteral("other")), QVariant(2));
    QCOMPARE(map.value(QStringLiteral("asset")).toMap().value(QStringLiteral("asset_id")), QVariant(12));
}

void TestAssetData::bearerReadsFromAsset()
{
    Bearer bearer;
    QVERIFY(bearer.assetFromJSON(readJSON(R"({"asset": {"asset_id": 5, "asset_type": 3}})")));
    QCOMPARE(bearer.assetData().assetID(), 5);
    QCOMPARE(bearer.assetData().assetType(), ClipAssetType);
    QVERIFY(bearer.assetData().isDirty(AssetType));

    // A map without the key and a value that is no map at all are treated alike, as an empty
    // asset. Both succeed and wipe what was there.
    for (const QVariant &value : {QVariant(QVariantMap()), QVariant(42)}) {
        // Refilled on each pass, so the second value is also tested against an asset that has
        // something to lose.
        bearer.assetData().setAndCheck(ClipAssetType, 8);
        QVERIFY(bearer.assetFromJSON(value));
        QCOMPARE(bearer.assetData().assetID(), -1);
        QCOMPARE(bearer.assetData().assetType(), UnknownAssetType);
        QCOMPARE(bearer.assetData().databaseEntryIDOfContainedItem(), -1);
    }
}

QTEST_GUILESS_MAIN(TestAssetData)
#include "tst_assetdata.moc"
