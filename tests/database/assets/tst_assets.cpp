// The asset row every catalogued item owns: creation with its defaults, custom values, site link
// and vendor data as one write; dirty-only updates that raise the revision; full and basic loads;
// the lookups and the site links. A failed step of a write leaves nothing of it behind.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/assets/Asset.h"
#include "database/core/Connection.h"
#include "database/core/Transaction.h"
#include "util/uuid/Uuid.h"

#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::AssetData;

// Lets update_data() hold the expected result in a column of its own type. It stands at global
// scope because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

const QString gAssets = QStringLiteral("velmorant.assets");
const QString gSiteLinks = QStringLiteral("velmorant.link_assets_sites");
const QString gCustomValues = QStringLiteral("qorm_custom.link_custom_asset_meta_data");
const QString gVendorLinks = QStringLiteral("velmorant.link_assets_vendor_data");
// init() empties these tables before each data row. Several tests compare the count of a whole
// table, so a test that writes to a further table has to add it here or its rows carry over to the
// next one.
const QStringList gTables = {gAssets, gSiteLinks, QStringLiteral("velmorant.sites"),
    QStringLiteral("qorm_custom.custom_fields"), gCustomValues, QStringLiteral("velmorant.vendor_data"), gVendorLinks,
    QStringLiteral("velmorant.clips"), QStringLiteral("velmorant.files"), QStringLiteral("velmorant.images")};

// The uuid of asset 10.
const QUuid gUuid(QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}"));
// The version collection of asset 10, not the uuid of an asset, so lookups() can use it as an
// unknown one. loadPrefersId() gives it to a further asset as its uuid.
const QUuid gCollection(QStringLiteral("{7d444840-9dc0-11d1-b245-5ffdce74fad2}"));
const QUuid gLocalSite(QStringLiteral("{a1a1a1a1-0000-4000-8000-000000000001}"));
const QUuid gOtherSite(QStringLiteral("{b2b2b2b2-0000-4000-8000-000000000002}"));

// The process zone is an hour east of UTC: a local time written as it is shows up.
const QByteArray gZone("ZUR-1");

// Items differ by their key alone; value and dates are the same for all. Two items of one asset
// therefore need two keys to be distinct.
Qorm::VendorData vendorItem(const QString &key)
{
    return Qorm::VendorData(QStringLiteral("avid"), key, QStringLiteral("v"),
        QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC), QDateTime(QDate(2024, 6, 1), QTime(18, 30), Qt::UTC));
}

// The uuid is bound in its stripped form, without braces, as the asset rows hold theirs.
// createStoresSiteKnownByUuid() searches the table with the same form.
bool addSite(DirectConnection &direct, int id, const QUuid &uuid, bool local)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.sites (site_id, uuid, name, label, is_local) VALUES (?, "
                                      "?, ?, ?, ?)"),
        {id, uuidToStrippedString(uuid), QStringLiteral("site%1").arg(id), QStringLiteral("Site %1").arg(id), local});
}

// A new record as a caller fills it: a clip asset with comments, a custom value and the version.
AssetData newAsset()
{
    AssetData asset;
    asset.setAssetDataType(Qorm::ClipAssetType);
    asset.setComments(QStringLiteral("take two"));
    // The keys have to be those of the custom fields init() defines, field_4 as text and field_2
    // as int. They are also the column names in the custom value table.
    asset.setCustomData(QStringLiteral("field_4"), QStringLiteral("Scene 4"));
    asset.setCustomData(QStringLiteral("field_2"), 7);
    return asset;
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name. The expected numbers
// rest on what init() stores, so a change there (revision 4, version 2, one custom value row) has
// to be followed through the tests.
class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void createFillsDefaults();
    void createStoresEveryColumn();
    void createWithCustomValuesSiteAndVendorData();
    void createStoresSiteKnownByUuid_data();
    void createStoresSiteKnownByUuid();
    void failedStepLeavesNoAsset_data();
    void failedStepLeavesNoAsset();
    void update_data();
    void update();
    void updateRefused_data();
    void updateRefused();
    void failedUpdateStepWritesNothing_data();
    void failedUpdateStepWritesNothing();
    void loadConversions_data();
    void loadConversions();
    void fullLoad();
    void fullLoadLinksLocalSite_data();
    void fullLoadLinksLocalSite();
    void basicLoad();
    void loadPrefersId();
    void invalidLoadsRunNoStatement_data();
    void invalidLoadsRunNoStatement();
    void latestVersion_data();
    void latestVersion();
    void lookups();
    void assetType_data();
    void assetType();
    void linkToSite_data();
    void linkToSite();
    void siteAssetCount();
    void deleteTakesVendorData();
    void ensureAssetExists_data();
    void ensureAssetExists();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// Nothing below can run without the fixture server, so a failed step ends the run here, with the
// reason the fixture gives if the server is missing.
void TestAssets::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Custom fields field_2 (int), field_4 (text) and field_5 (date-time) of assets; site 1 is the
// local one, site 2 another; asset 10 is a clip asset (clip 30) with a custom value row.
void TestAssets::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    // One statement for three fields: id, key, name and type are bound, while the server makes the
    // uuid.
    const QString field = QStringLiteral("INSERT INTO qorm_custom.custom_fields (custom_field_id, custom_field_uuid, "
                                         "column_key, name, type, extends) VALUES (?, UUID(), ?, ?, ?, 0)");
    QVERIFY2(direct.exec(field, {2, QStringLiteral("field_2"), QStringLiteral("Take"), QStringLiteral("int")}),
        qPrintable(direct.lastError()));
    QVERIFY(direct.exec(field, {4, QStringLiteral("field_4"), QStringLiteral("Scene"), QStringLiteral("QString")}));
    QVERIFY(direct.exec(field, {5, QStringLiteral("field_5"), QStringLiteral("Shot"), QStringLiteral("QDateTime")}));
    QVERIFY(addSite(direct, 1, gLocalSite, true));
    QVERIFY(addSite(direct, 2, gOtherSite, false));
    // The stored revision 4 and version 2 are the baselines for the update, load and version
    // tests. The time is written as bare digits and is expected to be read as UTC.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, asset_type, comments, uuid, revision, "
                                       "last_modified, version, version_collection_uuid) VALUES (10, 3, 'old', ?, 4, "
                                       "'2024-03-01 10:00:00', 2, ?)"),
        {uuidToStrippedString(gUuid), uuidToStrippedString(gCollection)}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.clips (clip_id, asset_id) VALUES (30, 10)")));
    // field_5 gets no value here; field_2 and field_4 are the two that the load and update tests
    // read back.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO qorm_custom.link_custom_asset_meta_data (asset_id, field_2, "
                                       "field_4) VALUES (10, 3, 'Scene 1')")));
}

// The connection may never have been made if initTestCase() stopped early, so it is asked for
// before it is removed.
void TestAssets::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

// The types the asset, site link and file link columns are bound and read as.
void TestAssets::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("types");

    // Each list names the types that are accepted as equal for the purpose, so a column may widen
    // from int to bigint without failing the test.
    const QStringList integer = {QStringLiteral("int"), QStringLiteral("bigint")};
    const QStringList text = {QStringLiteral("varchar"), QStringLiteral("text"), QStringLiteral("mediumtext")};
    const QStringList dateTime = {QStringLiteral("datetime")};
    const struct
    {
        const char *table;
        const char *column;
        QStringList types;
    } columns[] = {{"assets", "asset_id", integer}, {"assets", "asset_type", integer}, {"assets", "comments", text},
        {"assets", "thumbnail", text}, {"assets", "uuid", text}, {"assets", "last_modified", dateTime},
        {"assets", "revision", integer}, {"assets", "nle_id", text}, {"assets", "version", integer},
        {"assets", "version_creation_time", dateTime}, {"assets", "version_collection_uuid", text},
        {"link_assets_sites", "site_id", integer}, {"link_assets_sites", "asset_id", integer},
        {"link_files_assets", "file_id", integer}, {"link_files_assets", "asset_id", integer},
        {"link_files_assets", "clip_id", integer}, {"link_files_assets", "image_id", integer}};
    // Names each row after its column, for example "assets.uuid", so a failure points at the
    // column directly.
    for (const auto &column : columns)
        QTest::addRow("%s.%s", column.table, column.column)
            << QString::fromLatin1(column.table) << QString::fromLatin1(column.column) << column.types;
}

// DATA_TYPE holds the bare type name, "varchar" without its length, which is why it can be looked
// up in the list. A column that does not exist has no row in information_schema and so matches
// none of the accepted types. The type found is printed on failure.
void TestAssets::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QStringList, types);
    DirectConnection direct;
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA='velmorant' AND TABLE_NAME=? AND COLUMN_NAME=?"),
                                 {table, column})
                             .toString();
    QVERIFY2(types.contains(type), qPrintable(type));
}

// Starts from a record without uuid and with revision 0. Creation has to fill in a uuid, raise the
// revision to 1, set the time of change, and put the new id into the record passed in.
void TestAssets::createFillsDefaults()
{
    AssetData asset;
    asset.setRevision(0);
    // A DATETIME column without fractional digits drops the part of the second: a time of
    // 12:00:05.9 is stored as 12:00:05, earlier than the moment the test began. The margin here
    // and the one in the comparison below allow for this.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QVERIFY(SQL::Asset::createAsset(asset));
    QVERIFY(asset.isValid());
    QVERIFY(!asset.isDirty());
    QVERIFY(!asset.uuid().isNull());
    QCOMPARE(asset.revision(), 1);

    DirectConnection direct;
    QCOMPARE(direct.value(QStringLiteral("SELECT uuid FROM velmorant.assets WHERE asset_id = ?"), {asset.assetID()})
                 .toString(),
        uuidToStrippedString(asset.uuid()));
    QCOMPARE(direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = ?"), {asset.assetID()})
                 .toInt(),
        1);
    QDateTime stored
        = direct
              .value(QStringLiteral("SELECT last_modified FROM velmorant.assets WHERE asset_id = ?"), {asset.assetID()})
              .toDateTime();
    // The value comes back without a zone. setTimeSpec() relabels the same digits as UTC; a
    // conversion would shift them by the offset of the process zone.
    stored.setTimeSpec(Qt::UTC);
    QVERIFY(stored >= before.addSecs(-1) && stored <= QDateTime::currentDateTimeUtc().addSecs(1));
    // A record that has an id gets a further row all the same.
    const int first = asset.assetID();
    QVERIFY(SQL::Asset::createAsset(asset));
    QVERIFY(asset.assetID() != first);
}

void TestAssets::createStoresEveryColumn()
{
    // Declared before the local times are built, so that they are taken in the pinned zone, and
    // held until the end of the test.
    PinnedTimeZone zone(gZone);
    AssetData asset;
    asset.setAssetDataType(Qorm::ImageAssetType);
    // Both kinds of quote, because text placed in a statement without binding or escaping would
    // end the literal early.
    asset.setComments(QStringLiteral("it's a \"still\""));
    asset.setThumbnailID(QStringLiteral("thumb-9"));
    asset.setUuid(gUuid);
    asset.setLastModified(QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::LocalTime));
    asset.setRevision(6);
    // A null string has to arrive as NULL, not as an empty text; the isNull() check below tells
    // the two apart.
    asset.setNleId(QString());
    asset.setVersion(0);
    asset.setVersionCreationTime(QDateTime(QDate(2024, 6, 30), QTime(8, 15), Qt::LocalTime));
    asset.setVersionCollectionUuid(gCollection);
    QVERIFY(SQL::Asset::createAsset(asset));

    DirectConnection direct;
    // A column name cannot be bound as a parameter, so it goes in as text, while the id is bound.
    // The asset is captured by reference and already has its new id.
    const auto column = [&direct, &asset](const char *name) {
        return direct.value(
            QStringLiteral("SELECT %1 FROM velmorant.assets WHERE asset_id = ?").arg(QLatin1String(name)),
            {asset.assetID()});
    };
    QCOMPARE(column("asset_type").toInt(), 2);
    QCOMPARE(column("comments").toString(), asset.comments());
    QCOMPARE(column("thumbnail").toString(), QStringLiteral("thumb-9"));
    QCOMPARE(column("revision").toInt(), 6);
    QVERIFY(column("nle_id").isNull());
    // Version 0 is stored as 0; the times as UTC, an hour before the local time.
    QCOMPARE(column("version").toInt(), 0);
    // toInt() gives 0 for NULL too, so this is the check that tells a stored 0 from no version.
    QVERIFY(!column("version").isNull());
    // The digits are compared as they are stored: 12:00 local in July is 11:00 in the column. The
    // pinned zone has no summer time, so the offset is one hour all year.
    QCOMPARE(column("last_modified").toDateTime(), QDateTime(QDate(2024, 7, 1), QTime(11, 0)));
    QCOMPARE(column("version_creation_time").toDateTime(), QDateTime(QDate(2024, 6, 30), QTime(7, 15)));
    QCOMPARE(column("version_collection_uuid").toString(), uuidToStrippedString(gCollection));

    const AssetData loaded = SQL::Asset::getAssetBasic(asset.assetID());
    // QDateTime compares moments, so 11:00 UTC equals 12:00 local. That is why the time spec is
    // checked separately on the next line.
    QCOMPARE(loaded.lastModified(), asset.lastModified());
    QCOMPARE(loaded.lastModified().timeSpec(), Qt::UTC);
    QCOMPARE(loaded.versionCreationTime(), asset.versionCreationTime());
    QCOMPARE(loaded.comments(), asset.comments());
    QCOMPARE(loaded.uuid(), gUuid);
    // A stored version of 0 reads as none.
    QCOMPARE(loaded.version(), -1);
}

// The site carries the id of a stored row, so creation has to add just the link. One call has to
// leave the custom values, one site link and two vendor data links, and a record without marks.
void TestAssets::createWithCustomValuesSiteAndVendorData()
{
    AssetData asset = newAsset();
    Qorm::SiteData site;
    site.setDatabaseId(2);
    site.setUuid(gOtherSite);
    asset.setSiteData(site);
    asset.setVendorData({vendorItem(QStringLiteral("a")), vendorItem(QStringLiteral("b"))});
    QVERIFY(SQL::Asset::createAsset(asset));
    QVERIFY(!asset.isDirty());

    DirectConnection direct;
    const int id = asset.assetID();
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT field_4 FROM qorm_custom.link_custom_asset_meta_data WHERE asset_id "
                                       "= ?"),
                     {id})
                 .toString(),
        QStringLiteral("Scene 4"));
    QCOMPARE(
        direct
            .value(
                QStringLiteral("SELECT field_2 FROM qorm_custom.link_custom_asset_meta_data WHERE asset_id = ?"), {id})
            .toInt(),
        7);
    // Counted for the pair of site and asset, so a link to the wrong site gives 0.
    QCOMPARE(direct.count(gSiteLinks + QStringLiteral(" WHERE site_id = 2 AND asset_id = ?"), {id}), 1);
    QCOMPARE(direct.count(gVendorLinks + QStringLiteral(" WHERE asset_id = ?"), {id}), 2);
    QCOMPARE(asset.vendorData().size(), 2);
    QCOMPARE(asset.siteData().databaseId(), 2);
    QVERIFY(!asset.siteData().isLocal());
    QCOMPARE(SQL::Asset::getSiteID(id), 2);
}

void TestAssets::createStoresSiteKnownByUuid_data()
{
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<int>("sites");

    // init() stores two sites. A uuid already among them must reuse its row, while an unknown one
    // adds a third.
    QTest::newRow("stored site") << gOtherSite << 2;
    QTest::newRow("new site") << QUuid(QStringLiteral("{c3c3c3c3-0000-4000-8000-000000000003}")) << 3;
}

void TestAssets::createStoresSiteKnownByUuid()
{
    QFETCH(QUuid, uuid);
    QFETCH(int, sites);

    AssetData asset;
    Qorm::SiteData site;
    // No database id is set, so the uuid is all that creation has to find the site by. The label
    // is there for the case where the site has to be added.
    site.setUuid(uuid);
    site.setLabel(QStringLiteral("Far away"));
    asset.setSiteData(site);
    QVERIFY(SQL::Asset::createAsset(asset));

    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("velmorant.sites")), sites);
    // A missing site row would give 0 here, while getSiteID() gives -1 for an asset without link,
    // so two missing rows cannot pass as a match.
    const int siteId
        = direct
              .value(QStringLiteral("SELECT site_id FROM velmorant.sites WHERE uuid = ?"), {uuidToStrippedString(uuid)})
              .toInt();
    QCOMPARE(SQL::Asset::getSiteID(asset.assetID()), siteId);
    QCOMPARE(asset.siteData().databaseId(), siteId);
}

// The custom value row, a custom value, the site link and the vendor data link each refused in
// turn: no asset row, no other row of it, false, the record as it came.
void TestAssets::failedStepLeavesNoAsset_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("insideTransaction");

    // Two rounds over three tables make six rows. The second round runs the same failure inside a
    // transaction that the caller already holds.
    for (const bool inside : {false, true}) {
        const char *where = inside ? " inside a transaction" : "";
        QTest::addRow("custom value insert%s", where) << gCustomValues << inside;
        QTest::addRow("site link%s", where) << gSiteLinks << inside;
        QTest::addRow("vendor data link%s", where) << gVendorLinks << inside;
    }
}

void TestAssets::failedStepLeavesNoAsset()
{
    QFETCH(QString, table);
    QFETCH(bool, insideTransaction);

    AssetData asset = newAsset();
    Qorm::SiteData site;
    site.setDatabaseId(2);
    site.setUuid(gOtherSite);
    asset.setSiteData(site);
    asset.setVendorData({vendorItem(QStringLiteral("a"))});
    // Taken before the call, since a failed creation must neither clear nor add marks: the
    // caller's record has to remain fit for another try.
    const QSet<int> marks = asset.dirty();

    DirectConnection direct;
    FailureInjector refused(direct, table);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    // Held by pointer so that the outer transaction is opened just for the rows that ask for it,
    // and stays open across the call.
    std::unique_ptr<Database::Transaction> outer;
    if (insideTransaction)
        outer = std::make_unique<Database::Transaction>(QStringLiteral("velmorant"));

    QVERIFY(!SQL::Asset::createAsset(asset));
    // The failed creation has to undo its own steps and still leave the outer transaction able to
    // commit. Any row it left behind would become permanent here and show up in the counts below.
    if (outer)
        QVERIFY(outer->commit());
    QCOMPARE(asset.assetID(), -1);
    QCOMPARE(asset.dirty(), marks);
    QVERIFY(asset.hasDirtyCustomFields());
    // One asset and one custom value row are those of asset 10 from init(). The site links, vendor
    // data and vendor links start at 0 and have to stay there.
    QCOMPARE(direct.count(gAssets), 1);
    QCOMPARE(direct.count(gCustomValues), 1);
    QCOMPARE(direct.count(gSiteLinks), 0);
    QCOMPARE(direct.count(gVendorLinks), 0);
    QCOMPARE(direct.count(QStringLiteral("velmorant.vendor_data")), 0);
}

// Asset 10 loaded basic, then changed as the row says.
void TestAssets::update_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Database::Util::UpdateResult>("result");
    // The stored revision starts at 4, so 5 means raised exactly once. Comments and a custom value
    // changed together still raise it by one, not two.
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("comments");

    QTest::newRow("comments and a custom value")
        << "comments+custom" << Database::Util::Updated << 5 << QStringLiteral("new");
    QTest::newRow("a custom value alone") << "custom" << Database::Util::Updated << 5 << QStringLiteral("old");
    QTest::newRow("same comments") << "same" << Database::Util::Unchanged << 4 << QStringLiteral("old");
    // Unchanged does not mean that nothing was written. A record marked modified still has its
    // revision raised to 5, and in the next row the vendor data is stored while the revision stays
    // at 4.
    QTest::newRow("marked modified") << "modified" << Database::Util::Unchanged << 5 << QStringLiteral("old");
    QTest::newRow("vendor data alone") << "vendor" << Database::Util::Unchanged << 4 << QStringLiteral("old");
    QTest::newRow("nothing") << "nothing" << Database::Util::Unchanged << 4 << QStringLiteral("old");
}

void TestAssets::update()
{
    QFETCH(QString, change);
    QFETCH(Database::Util::UpdateResult, result);
    QFETCH(int, revision);
    QFETCH(QString, comments);

    // A basic load leaves the custom data empty, so the custom value set below is the one the
    // record knows of.
    AssetData asset = SQL::Asset::getAssetBasic(10);
    QVERIFY(asset.isValid());
    // "comments" and "custom" are searched for within the change, so one row can ask for both; the
    // other names are compared whole.
    if (change.contains(QLatin1String("comments")))
        asset.setComments(QStringLiteral("new"));
    if (change.contains(QLatin1String("custom")))
        asset.setCustomData(QStringLiteral("field_4"), QStringLiteral("Scene 9"));
    // Going through "x" makes both calls real changes of the record. It ends on the text it was
    // loaded with, and this has to count as no change: revision 4 and the result Unchanged.
    if (change == QLatin1String("same")) {
        asset.setComments(QStringLiteral("x"));
        asset.setComments(QStringLiteral("old"));
    }
    if (change == QLatin1String("modified"))
        asset.setModified(true);
    if (change == QLatin1String("vendor"))
        asset.setVendorData({vendorItem(QStringLiteral("k"))});

    QCOMPARE(SQL::Asset::updateAsset(asset, false), result);
    // The marks have to be gone after Unchanged as well, otherwise the next update would take up
    // the same fields again.
    QVERIFY(!asset.isDirty());
    DirectConnection direct;
    QCOMPARE(
        direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 10")).toInt(), revision);
    QCOMPARE(
        direct.value(QStringLiteral("SELECT comments FROM velmorant.assets WHERE asset_id = 10")).toString(), comments);
    // Where the revision was raised, the record has to show the new number without being loaded
    // again.
    if (revision != 4)
        QCOMPARE(asset.revision(), revision);
    // Rows that do not touch the custom value must still find the "Scene 1" of init().
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT field_4 FROM qorm_custom.link_custom_asset_meta_data WHERE asset_id "
                                       "= 10"))
                 .toString(),
        change.contains(QLatin1String("custom")) ? QStringLiteral("Scene 9") : QStringLiteral("Scene 1"));
    QCOMPARE(direct.count(gVendorLinks), change == QLatin1String("vendor") ? 1 : 0);
}

// An id that is not valid runs no statement; one without row writes no custom value row.
void TestAssets::updateRefused_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<bool>("statements");

    // 0, -1 and -8 are refused from the number alone. 999 looks valid, so the database has to be
    // asked before the update can fail.
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("none") << -1 << false;
    QTest::newRow("negative") << -8 << false;
    QTest::newRow("no row") << 999 << true;
}

void TestAssets::updateRefused()
{
    QFETCH(int, assetId);
    QFETCH(bool, statements);

    // Built by hand and not loaded, since a load could not return a record with these ids.
    AssetData asset;
    asset.setAssetID(assetId);
    asset.setComments(QStringLiteral("new"));
    asset.setCustomData(QStringLiteral("field_4"), QStringLiteral("Scene 9"));
    StatementLog log;
    QCOMPARE(SQL::Asset::updateAsset(asset, false), Database::Util::UpdateFailed);
    QCOMPARE(!log.statements().isEmpty(), statements);
    // The marks have to survive the refusal, or the caller would lose track of what is still
    // unwritten.
    QVERIFY(asset.isDirty(Qorm::AssetComments));
    QVERIFY(asset.hasDirtyCustomFields());
    DirectConnection direct;
    // The one row is that of asset 10; a second would mean custom values stored for an asset that
    // does not exist.
    QCOMPARE(direct.count(gCustomValues), 1);
}

void TestAssets::failedUpdateStepWritesNothing_data()
{
    QTest::addColumn<QString>("table");
    // Carried as int, because no metatype is declared here for the event enum; the test casts it
    // back.
    QTest::addColumn<int>("event");

    // Asset 10 already has a custom value row, so its value is changed by an update. It has no
    // vendor data link yet, so that step is an insert.
    QTest::newRow("custom value") << gCustomValues << int(FailureInjector::Event::Update);
    QTest::newRow("vendor data link") << gVendorLinks << int(FailureInjector::Event::Insert);
    QTest::newRow("revision raise") << gAssets << int(FailureInjector::Event::Update);
}

void TestAssets::failedUpdateStepWritesNothing()
{
    QFETCH(QString, table);
    QFETCH(int, event);

    AssetData asset = SQL::Asset::getAssetBasic(10);
    asset.setCustomData(QStringLiteral("field_4"), QStringLiteral("Scene 9"));
    asset.setVendorData({vendorItem(QStringLiteral("k"))});
    // In the row that refuses updates of the assets table the comments are left alone. Otherwise
    // their own write could be what fails, and the raise of the revision would not be what the row
    // tests.
    if (table != gAssets)
        asset.setComments(QStringLiteral("new"));

    DirectConnection direct;
    FailureInjector refused(direct, table, FailureInjector::Event(event));
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    QCOMPARE(SQL::Asset::updateAsset(asset, false), Database::Util::UpdateFailed);
    // Nothing was written, so every mark stays.
    QVERIFY(asset.hasDirtyCustomFields());
    // The vendor data mark is checked next to the custom one because these are separate steps:
    // whichever of them is refused, the other must not be ticked off as written.
    QVERIFY(asset.isDirty(Qorm::AssetVendorData));
    // The raise must not show in the record either, or it would be ahead of the stored 4.
    QCOMPARE(asset.revision(), 4);
    // Steps that had succeeded before the refused one have to be undone, so comments, revision,
    // custom value and vendor links are all compared with what init() stored.
    QCOMPARE(direct.value(QStringLiteral("SELECT comments FROM velmorant.assets WHERE asset_id = 10")).toString(),
        QStringLiteral("old"));
    QCOMPARE(direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 10")).toInt(), 4);
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT field_4 FROM qorm_custom.link_custom_asset_meta_data WHERE asset_id "
                                       "= 10"))
                 .toString(),
        QStringLiteral("Scene 1"));
    QCOMPARE(direct.count(gVendorLinks), 0);
}

// Stored values as they read back.
void TestAssets::loadConversions_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<int>("revision");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("type");

    // Assigns the column to itself, so the unchanged case runs through the same statement as the
    // others.
    QTest::newRow("as stored") << "comments = comments" << 4 << 2 << 3;
    // NULL and 0 both read as -1, for the revision here and for the version below, so a caller has
    // one value to test for "none".
    QTest::newRow("revision NULL") << "revision = NULL" << -1 << 2 << 3;
    QTest::newRow("revision 0") << "revision = 0" << -1 << 2 << 3;
    QTest::newRow("version 0") << "version = 0" << 4 << -1 << 3;
    QTest::newRow("version NULL") << "version = NULL" << 4 << -1 << 3;
    // A negative type reads as 0, the same value getAssetType() gives for an id of 0.
    QTest::newRow("negative type") << "asset_type = -2" << 4 << 2 << 0;
}

void TestAssets::loadConversions()
{
    QFETCH(QString, assignment);
    QFETCH(int, revision);
    QFETCH(int, version);
    QFETCH(int, type);

    DirectConnection direct;
    // The assignment names a column and so has to be part of the statement text; it comes from the
    // rows above.
    QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.assets SET %1 WHERE asset_id = 10").arg(assignment)));
    const AssetData asset = SQL::Asset::getAssetBasic(10);
    QCOMPARE(asset.revision(), revision);
    QCOMPARE(asset.version(), version);
    QCOMPARE(int(asset.assetType()), type);
    QCOMPARE(asset.versionCollectionUuid(), gCollection);
    // Holds for converted values as well: a revision of 0 that reads as -1 must not mark the
    // record, or a plain load followed by an update would write it back.
    QVERIFY(!asset.isDirty());
}

void TestAssets::fullLoad()
{
    // With a zone an hour off UTC, a stored 10:00 wrongly taken as local time would be 09:00 UTC
    // and fail the comparison below.
    PinnedTimeZone zone(gZone);
    DirectConnection direct;
    // Gives the asset a site beforehand, so the load finds site 2 and has no need to link one.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_assets_sites (site_id, asset_id) VALUES (2, 10)")));
    const AssetData asset = SQL::Asset::getAsset(10, false);
    QVERIFY(asset.isValid());
    // The clip is not part of the asset row; the id comes from the clip that names asset 10.
    QCOMPARE(asset.clipID(), 30);
    QCOMPARE(asset.comments(), QStringLiteral("old"));
    QCOMPARE(asset.lastModified(), QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
    QCOMPARE(asset.customData(QStringLiteral("field_4")).toString(), QStringLiteral("Scene 1"));
    QCOMPARE(asset.customData(QStringLiteral("field_2")).toInt(), 3);
    QCOMPARE(asset.siteData().databaseId(), 2);
    QVERIFY(!asset.isDirty());
    // A load by uuid has to end at the same asset.
    QCOMPARE(SQL::Asset::getAsset(gUuid, false).assetID(), 10);
}

void TestAssets::fullLoadLinksLocalSite_data()
{
    QTest::addColumn<bool>("haveLocal");
    QTest::newRow("local site") << true;
    QTest::newRow("no local site") << false;
}

// Passing true makes this load write: asset 10 has no site link, so it is linked to the local site
// and the returned record carries that site's id. Without a local site the load still succeeds,
// the site id is -1 and no link is stored.
void TestAssets::fullLoadLinksLocalSite()
{
    QFETCH(bool, haveLocal);
    DirectConnection direct;
    if (!haveLocal)
        QVERIFY(direct.exec(QStringLiteral("UPDATE velmorant.sites SET is_local = 0")));
    const AssetData asset = SQL::Asset::getAsset(10, true);
    QVERIFY(asset.isValid());
    QCOMPARE(asset.siteData().databaseId(), haveLocal ? 1 : -1);
    // Expected in both rows, so also where the id is that of the local site 1.
    QVERIFY(!asset.siteData().isLocal());
    QCOMPARE(direct.count(gSiteLinks + QStringLiteral(" WHERE asset_id = 10")), haveLocal ? 1 : 0);
}

// The clip, custom values and site that a full load brings have to stay at their empty values, and
// one statement has to be enough. The load must not link the asset to a site either.
void TestAssets::basicLoad()
{
    StatementLog log;
    const AssetData asset = SQL::Asset::getAssetBasic(gUuid);
    QCOMPARE(asset.assetID(), 10);
    QCOMPARE(asset.clipID(), -1);
    QVERIFY(asset.customData().isEmpty());
    QCOMPARE(asset.siteData().databaseId(), -1);
    QCOMPARE(log.statements().size(), 1);
    DirectConnection direct;
    QCOMPARE(direct.count(gSiteLinks), 0);
}

// Asset 11 gets a uuid of its own so that id and uuid can point at different assets. Given id 10
// and the uuid of asset 11, the id wins; with -1 as id, the uuid decides and gives 11. Unknown ids
// and uuids give a record that is not valid.
void TestAssets::loadPrefersId()
{
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, uuid) VALUES (11, ?)"),
        {uuidToStrippedString(gCollection)}));
    QCOMPARE(SQL::Asset::getAssetHelper(10, gCollection, true, false).assetID(), 10);
    QCOMPARE(SQL::Asset::getAssetHelper(-1, gCollection, true, false).assetID(), 11);
    QVERIFY(!SQL::Asset::getAssetBasic(12).isValid());
    QVERIFY(!SQL::Asset::getAssetBasic(QUuid(QStringLiteral("{d4d4d4d4-0000-4000-8000-000000000004}"))).isValid());
}

void TestAssets::invalidLoadsRunNoStatement_data()
{
    QTest::addColumn<int>("assetId");
    QTest::newRow("zero") << 0;
    QTest::newRow("none") << -1;
}

// One log spans all the calls, so a single statement from any of them fails the last check. Each
// call also has its own answer for "nothing": an invalid record, false, -1 for the version number
// and 0 for the type.
void TestAssets::invalidLoadsRunNoStatement()
{
    QFETCH(int, assetId);
    StatementLog log;
    QVERIFY(!SQL::Asset::getAsset(assetId, true).isValid());
    QVERIFY(!SQL::Asset::getAssetBasic(assetId).isValid());
    QVERIFY(!SQL::Asset::getAsset(QUuid(), true).isValid());
    QVERIFY(!SQL::Asset::getAssetHelper(assetId, QUuid(), false, true).isValid());
    QVERIFY(!SQL::Asset::deleteAsset(assetId));
    QCOMPARE(SQL::Asset::getLatestVersionNumber(QUuid()), -1);
    QCOMPARE(int(SQL::Asset::getAssetType(assetId)), 0);
    // The next call turns the arguments round, so a bad asset id and a bad site id are each
    // refused next to a usable partner.
    QVERIFY(!SQL::Asset::linkToSite(assetId, 1));
    QVERIFY(!SQL::Asset::linkToSite(10, assetId));
    QVERIFY(log.statements().isEmpty());
}

void TestAssets::latestVersion_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("version");

    // An empty setup leaves asset 10 as the one member of the collection, at version 2.
    QTest::newRow("one version") << "" << 2;
    // The uuid is gCollection in its stored form, without braces, so versions 2 and 5 belong to
    // one collection and 5 is the highest.
    QTest::newRow("highest of several") << "INSERT INTO velmorant.assets (version, version_collection_uuid) VALUES "
                                           "(5, '7d444840-9dc0-11d1-b245-5ffdce74fad2')"
                                        << 5;
    // A highest version of 0 gives the same -1 as a collection without assets, in line with how a
    // loaded version of 0 reads.
    QTest::newRow("highest is 0") << "UPDATE velmorant.assets SET version = 0" << -1;
    QTest::newRow("no assets") << "DELETE FROM velmorant.assets" << -1;
}

void TestAssets::latestVersion()
{
    QFETCH(QString, setup);
    QFETCH(int, version);
    DirectConnection direct;
    if (!setup.isEmpty())
        QVERIFY2(direct.exec(setup), qPrintable(direct.lastError()));
    QCOMPARE(SQL::Asset::getLatestVersionNumber(gCollection), version);
}

// Clip 30, file 40 and image 50 all name asset 10, so each lookup has to return 10, whatever table
// it goes through.
void TestAssets::lookups()
{
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, hash, asset_id) VALUES (40, 'h', 10)")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.images (image_id, asset_id) VALUES (50, 10)")));
    QCOMPARE(SQL::Asset::databaseIdFromUuid(gUuid), 10);
    // This uuid is stored with asset 10, but as its version collection, so a search by asset uuid
    // must not find it.
    QCOMPARE(SQL::Asset::databaseIdFromUuid(gCollection), -1);
    QCOMPARE(SQL::Asset::uuidFromDatabaseId(10), gUuid);
    QVERIFY(SQL::Asset::uuidFromDatabaseId(11).isNull());
    QCOMPARE(SQL::Asset::idForClip(30), 10);
    QCOMPARE(SQL::Asset::idForFile(40), 10);
    QCOMPARE(SQL::Asset::idForImage(50), 10);
    QCOMPARE(SQL::Asset::idForFile(41), -1);
}

void TestAssets::assetType_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<int>("type");
    QTest::newRow("clip asset") << 10 << 3;
    // An id without row gives -1, while an id of 0 gives type 0, so the two cases can be told
    // apart.
    QTest::newRow("no row") << 11 << -1;
    QTest::newRow("zero") << 0 << 0;
}

void TestAssets::assetType()
{
    QFETCH(int, assetId);
    QFETCH(int, type);
    QCOMPARE(int(SQL::Asset::getAssetType(assetId)), type);
}

// Asset 10 with site 2 already linked or not; sites and assets without rows are refused.
void TestAssets::linkToSite_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<int>("siteId");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("links");

    // The test itself links asset 10 to site 2 first. Linking it to site 1 adds a second row and
    // does not replace the first.
    QTest::newRow("new link") << 10 << 1 << true << 2;
    // Counts as success, but the table must still hold one row and no duplicate.
    QTest::newRow("already linked") << 10 << 2 << true << 1;
    QTest::newRow("site without row") << 10 << 9 << false << 1;
    QTest::newRow("asset without row") << 11 << 1 << false << 1;
}

void TestAssets::linkToSite()
{
    QFETCH(int, assetId);
    QFETCH(int, siteId);
    QFETCH(bool, result);
    QFETCH(int, links);

    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_assets_sites (site_id, asset_id) VALUES (2, 10)")));
    QCOMPARE(SQL::Asset::linkToSite(assetId, siteId), result);
    QCOMPARE(direct.count(gSiteLinks), links);
}

// Assets 11 and 12 have no rows of their own, so these answers rest on the link rows alone: two
// for site 2, none for site 3. An asset without link gives -1 as its site.
void TestAssets::siteAssetCount()
{
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral(
        "INSERT INTO velmorant.link_assets_sites (site_id, asset_id) VALUES (2, 10), (2, 11), (1, 12)")));
    QCOMPARE(SQL::Asset::getSiteAssetCount(2), 2);
    QCOMPARE(SQL::Asset::getSiteAssetCount(3), 0);
    QCOMPARE(SQL::Asset::getSiteID(12), 1);
    QCOMPARE(SQL::Asset::getSiteID(13), -1);
}

// First a plain delete, which has to take the asset, its vendor data and the link between them.
// Then the delete of the asset row is refused, and vendor data and link both have to be there
// still.
void TestAssets::deleteTakesVendorData()
{
    AssetData asset;
    asset.setVendorData({vendorItem(QStringLiteral("a"))});
    QVERIFY(SQL::Asset::createAsset(asset));
    DirectConnection direct;
    QCOMPARE(direct.count(QStringLiteral("velmorant.vendor_data")), 1);
    QVERIFY(SQL::Asset::deleteAsset(asset.assetID()));
    QCOMPARE(direct.count(gAssets + QStringLiteral(" WHERE asset_id = ?"), {asset.assetID()}), 0);
    QCOMPARE(direct.count(QStringLiteral("velmorant.vendor_data")), 0);
    QCOMPARE(direct.count(gVendorLinks), 0);
    // The row goes only with its vendor data.
    asset = AssetData();
    asset.setVendorData({vendorItem(QStringLiteral("b"))});
    QVERIFY(SQL::Asset::createAsset(asset));
    {
        // The block ends the refusal before the counts below are taken.
        FailureInjector refused(direct, gAssets, FailureInjector::Event::Delete);
        QVERIFY2(refused.isValid(), qPrintable(refused.error()));
        QVERIFY(!SQL::Asset::deleteAsset(asset.assetID()));
    }
    QCOMPARE(direct.count(QStringLiteral("velmorant.vendor_data")), 1);
    QCOMPARE(direct.count(gVendorLinks), 1);
}

void TestAssets::ensureAssetExists_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("resultId");
    QTest::addColumn<int>("rows");

    QTest::newRow("stored id") << 10 << QUuid() << true << 10 << 1;
    // An id the caller names is looked up, never created: the answer is false, the record keeps 11
    // and the table its one row.
    QTest::newRow("id without row") << 11 << QUuid() << false << 11 << 1;
    // With no id given, the uuid finds asset 10 and its id has to be filled into the record.
    QTest::newRow("stored uuid") << -1 << gUuid << true << 10 << 1;
    // Neither id nor uuid leads to a new row. Its id is not known beforehand, so 0 stands for
    // "whatever the database gives".
    QTest::newRow("new") << -1 << QUuid() << true << 0 << 2;
}

void TestAssets::ensureAssetExists()
{
    QFETCH(int, assetId);
    QFETCH(QUuid, uuid);
    QFETCH(bool, result);
    QFETCH(int, resultId);
    QFETCH(int, rows);

    AssetData asset;
    asset.setAssetID(assetId);
    // A null uuid in the row means that the setter is not called at all, so the record stays as
    // constructed.
    if (!uuid.isNull())
        asset.setUuid(uuid);
    QCOMPARE(SQL::Asset::ensureAssetExists(asset), result);
    if (resultId > 0)
        QCOMPARE(asset.assetID(), resultId);
    else
        QVERIFY(asset.assetID() > 10);
    DirectConnection direct;
    QCOMPARE(direct.count(gAssets), rows);
}

// The tests need an application object but no display, so the main function made here uses
// QCoreApplication.
QTEST_GUILESS_MAIN(TestAssets)
#include "tst_assets.moc"
