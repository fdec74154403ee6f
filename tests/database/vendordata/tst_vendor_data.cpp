// Vendor data items stored, linked to assets, projects and user folders, read back, removed and
// replaced; a failure part-way leaves what was there before.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/Transaction.h"
#include "database/vendordata/VendorData.h"
#include "util/json/JSON.h"

#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::VendorData;

namespace {

// The tables are spread over two schemas: items and asset links in velmorant, project and folder
// links in qorm_bins. Every name therefore carries its schema, and the same string serves as SQL
// text, as an argument to count() and as the table a FailureInjector refuses.
const QString gItems = QStringLiteral("velmorant.vendor_data");
const QString gAssetLinks = QStringLiteral("velmorant.link_assets_vendor_data");
const QString gProjectLinks = QStringLiteral("qorm_bins.link_projects_vendor_data");
const QString gFolderLinks = QStringLiteral("qorm_bins.link_user_folders_vendor_data");

// Unscoped, so that a value turns into the int which the data tables and the helpers below take.
// The helpers test for Asset and Project and treat any other number as Folder, so a fourth kind
// needs a new branch in each of them.
enum OwnerKind { Asset, Project, Folder };

QString linkTable(int kind)
{
    return kind == Asset ? gAssetLinks : kind == Project ? gProjectLinks : gFolderLinks;
}

QString ownerColumn(int kind)
{
    return kind == Asset  ? QStringLiteral("asset_id")
        : kind == Project ? QStringLiteral("project_id")
                          : QStringLiteral("folder_id");
}

// Brings the three owner-specific calls under one signature, so that one test body can run for
// each kind of owner. itemsOf, removeFor and replaceFor do the same for reading, removing and
// replacing.
bool createFor(int kind, int ownerId, const QList<VendorData> &list)
{
    return kind == Asset  ? SQL::VendorData::createForAsset(ownerId, list)
        : kind == Project ? SQL::VendorData::createForProject(ownerId, list)
                          : SQL::VendorData::createForFolder(ownerId, list);
}

QList<VendorData> itemsOf(int kind, int ownerId)
{
    return kind == Asset  ? SQL::VendorData::forAsset(ownerId)
        : kind == Project ? SQL::VendorData::forProject(ownerId)
                          : SQL::VendorData::forFolder(ownerId);
}

bool removeFor(int kind, int ownerId)
{
    return kind == Asset  ? SQL::VendorData::removeForAsset(ownerId)
        : kind == Project ? SQL::VendorData::removeForProject(ownerId)
                          : SQL::VendorData::removeForFolder(ownerId);
}

bool replaceFor(int kind, int ownerId, const QList<VendorData> &list)
{
    return kind == Asset  ? SQL::VendorData::replaceForAsset(ownerId, list)
        : kind == Project ? SQL::VendorData::replaceForProject(ownerId, list)
                          : SQL::VendorData::replaceForFolder(ownerId, list);
}

// The times are constants in UTC, so two calls with the same arguments give equal records whatever
// the local time zone; fieldNames compares against a fresh item on that ground. The record has no
// row yet, and its database id is -1 until create() stores it.
VendorData item(const QString &key, const QVariant &value = QStringLiteral("v"))
{
    return VendorData(QStringLiteral("avid"), key, value, QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC),
        QDateTime(QDate(2024, 6, 1), QTime(18, 30, 5), Qt::UTC));
}

// Inserts an item behind the program's back; its id.
int storeItem(DirectConnection &direct, const QString &vendor, const QString &key, const QByteArray &json = "1")
{
    if (!direct.exec(QStringLiteral("INSERT INTO velmorant.vendor_data (vendor_name, item_key, json_value, "
                                    "first_seen, last_seen) VALUES (?, ?, ?, '2024-01-02 03:04:05', NULL)"),
            {vendor, key, json}))
        return -1;
    // The highest id is the new row's as long as ids grow with each insert and nothing else
    // inserts between the two statements.
    return direct.value(QStringLiteral("SELECT MAX(id) FROM velmorant.vendor_data")).toInt();
}

bool link(DirectConnection &direct, int kind, int id, int ownerId)
{
    // Table and column names cannot be bound as parameters, so they go into the text, while the
    // two ids are bound. Nothing here looks up the item or the owner, which lets
    // forOwnerKeepsLinkOrder link an item that does not exist.
    return direct.exec(
        QStringLiteral("INSERT INTO %1 (vendor_data_id, %2) VALUES (?, ?)").arg(linkTable(kind), ownerColumn(kind)),
        {id, ownerId});
}

QStringList keys(const QList<VendorData> &list)
{
    QStringList result;
    for (const VendorData &data : list)
        result << data.key();
    return result;
}

// The keys of the items linked to an owner, as the server holds them, in id order.
QStringList storedKeys(DirectConnection &direct, int kind, int ownerId)
{
    QStringList result;
    // Counts link rows without the join, so a link whose item row is gone is counted too. With one
    // good link and one such link the count is 2, offset 0 reads the item's key and offset 1 finds
    // no row.
    const int count = direct.count(linkTable(kind) + QStringLiteral(" WHERE %1=?").arg(ownerColumn(kind)), {ownerId});
    // One query for each position, since value() is used to fetch a single value. The fixed order
    // by item id is what makes the offsets step through the rows without repeating or missing one.
    for (int i = 0; i < count; ++i)
        result << direct
                      .value(QStringLiteral("SELECT v.item_key FROM %1 l JOIN velmorant.vendor_data v ON "
                                            "v.id = l.vendor_data_id WHERE l.%2=? ORDER BY v.id LIMIT 1 OFFSET %3")
                                 .arg(linkTable(kind), ownerColumn(kind))
                                 .arg(i),
                          {ownerId})
                      .toString();
    return result;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. The usual path is to prepare rows through a DirectConnection, call
// SQL::VendorData, and then check the tables through the DirectConnection again, so that a mistake
// in the reading code cannot hide one in the writing code.
class TestVendorData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void fieldNames_data();
    void fieldNames();
    void valueRoundTrip_data();
    void valueRoundTrip();
    void timesStoredInUtc();
    void invalidIdsRunNoStatement();
    void getMissingRow();
    void idForVendorAndKey_data();
    void idForVendorAndKey();
    void createSamePairTwice();
    void linkOnce_data();
    void linkOnce();
    void linkRefusesItemWithoutRow();
    void createForOwner_data();
    void createForOwner();
    void createForNoOwnerLeavesItemsUnlinked();
    void createForEmptyListRunsNothing();
    void failedCreateLeavesNothing_data();
    void failedCreateLeavesNothing();
    void forOwnerKeepsLinkOrder();
    void removeForOwner_data();
    void removeForOwner();
    void failedRemoveKeepsItems_data();
    void failedRemoveKeepsItems();
    void removeAllIsAllOrNone();
    void removeLinksOfOwner_data();
    void removeLinksOfOwner();
    void removeAllLinksToKeepsItem();
    void replaceForOwner_data();
    void replaceForOwner();
    void failedReplaceKeepsOldItems_data();
    void failedReplaceKeepsOldItems();

private:
    // Built together with the test object, so it is in place before initTestCase runs and lasts
    // until after cleanupTestCase.
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// When a check fails here, Qt Test runs none of the test functions, so a missing server gives one
// failure with its reason instead of one for each test.
void TestVendorData::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Runs before each data row, not just once for each test function. A failure here keeps that row
// from running.
void TestVendorData::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    // With all four tables empty at the start, the tests can compare counts of whole tables and
    // use the same owner numbers again and again.
    QVERIFY2(direct.empty({gAssetLinks, gProjectLinks, gFolderLinks, gItems}), qPrintable(direct.lastError()));
}

void TestVendorData::cleanupTestCase()
{
    // Asks first, because instance() is first called in init(), which does not run if initTestCase
    // has failed.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestVendorData::fieldNames_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("column");
    QTest::newRow("id") << 0 << "id";
    QTest::newRow("vendor") << 1 << "vendor_name";
    QTest::newRow("key") << 2 << "item_key";
    QTest::newRow("value") << 3 << "json_value";
    QTest::newRow("first seen") << 4 << "first_seen";
    QTest::newRow("last seen") << 5 << "last_seen";
    // One past the last field: the answer has to be an empty name.
    QTest::newRow("no such field") << 6 << QString();
}

void TestVendorData::fieldNames()
{
    QFETCH(int, field);
    QFETCH(QString, column);
    QCOMPARE(SQL::VendorData::databaseFieldName(Qorm::VendorDataField(field)), column);
    // The id and the unknown field have no value to convert in either direction. Both conversions
    // have to refuse, and the refused write must leave the record as it was.
    if (field == 0 || field == 6) {
        VendorData data = item(QStringLiteral("k"));
        QVERIFY(!SQL::VendorData::toDBValue(data, Qorm::VendorDataField(field)).isValid());
        QVERIFY(!SQL::VendorData::fromDBValue(data, Qorm::VendorDataField(field), 7));
        QCOMPARE(data, item(QStringLiteral("k")));
    }
}

// The expected bytes are compact JSON without blanks, and they are compared exactly with what the
// server holds.
void TestVendorData::valueRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("object") << QVariant(QVariantMap {{QStringLiteral("bin"), QStringLiteral("A1")}})
                            << QByteArray(R"({"bin":"A1"})");
    QTest::newRow("list") << QVariant(QVariantList {1, QStringLiteral("two")}) << QByteArray(R"([1,"two"])");
    // Text is stored as a JSON string with its double quotes. The single quote inside also shows
    // that the value reaches the SQL statement intact.
    QTest::newRow("bare text") << QVariant(QStringLiteral("it's")) << QByteArray(R"("it's")");
    QTest::newRow("number") << QVariant(42) << QByteArray("42");
    QTest::newRow("boolean") << QVariant(true) << QByteArray("true");
    // An unset value is stored as the JSON word null, not as an SQL NULL.
    QTest::newRow("unset") << QVariant() << QByteArray("null");
}

void TestVendorData::valueRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, stored);

    VendorData data = item(QStringLiteral("value"), value);
    // create() writes the new row's id into the record it is given; the later lookups by
    // data.databaseID() depend on that.
    QVERIFY(SQL::VendorData::create(data));
    QVERIFY(data.databaseID() > 0);
    DirectConnection direct;
    QCOMPARE(
        direct.value(QStringLiteral("SELECT json_value FROM velmorant.vendor_data WHERE id=?"), {data.databaseID()})
            .toByteArray(),
        stored);

    const VendorData read = SQL::VendorData::get(data.databaseID());
    QCOMPARE(read.databaseID(), data.databaseID());
    // A record just read counts as unchanged, although reading has filled in all its fields.
    QVERIFY(!read.isDirty());
    // Compared as JSON text, so the check does not depend on which numeric type a number such as
    // 42 has after being read back.
    QCOMPARE(JSON::VariantToJSON(read.value()), stored);
    QCOMPARE(read.vendor(), QStringLiteral("avid"));
    QCOMPARE(read.key(), QStringLiteral("value"));
}

// Times given in local time are stored as UTC and read back as the same instants, marked UTC.
void TestVendorData::timesStoredInUtc()
{
    // In a POSIX zone string the sign is the reverse of the usual one: -3 means three hours ahead
    // of UTC. Local 12:00 is therefore 09:00 UTC. Without a pinned zone the expected text would
    // depend on the machine.
    PinnedTimeZone zone("ZUR-3");
    // The second time has an offset of its own, two hours behind UTC, so 23:30 on 31 December
    // becomes 01:30 on 1 January 2025. The conversion has to carry over into the day, month and
    // year, and must not use the local zone.
    VendorData data(QStringLiteral("avid"), QStringLiteral("times"), 1,
        QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0), Qt::LocalTime),
        QDateTime(QDate(2024, 12, 31), QTime(23, 30, 0), Qt::OffsetFromUTC, -2 * 3600));
    QVERIFY(SQL::VendorData::create(data));

    DirectConnection direct;
    // The server formats the time as text, so no conversion on the client can change what is being
    // checked.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATE_FORMAT(first_seen, '%Y-%m-%d %H:%i:%s'), last_seen FROM "
                                       "velmorant.vendor_data WHERE id=?"),
                     {data.databaseID()})
                 .toString(),
        QStringLiteral("2024-05-01 09:00:00"));
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATE_FORMAT(last_seen, '%Y-%m-%d %H:%i:%s') FROM "
                                       "velmorant.vendor_data WHERE id=?"),
                     {data.databaseID()})
                 .toString(),
        QStringLiteral("2025-01-01 01:30:00"));

    const VendorData read = SQL::VendorData::get(data.databaseID());
    // QDateTime compares instants, so this would also hold for a time read back as local time.
    // That is why the time spec and the clock time are checked separately.
    QCOMPARE(read.firstSeen(), data.firstSeen());
    QCOMPARE(read.firstSeen().timeSpec(), Qt::UTC);
    QCOMPARE(read.firstSeen().time(), QTime(9, 0, 0));
    QCOMPARE(read.lastSeen(), data.lastSeen());
    QCOMPARE(read.lastSeen().timeSpec(), Qt::UTC);
}

void TestVendorData::invalidIdsRunNoStatement()
{
    // Put in place before the first call; its list has to be empty still at the end, which shows
    // that the ids are refused before any SQL is run and not by a statement that matches nothing.
    StatementLog log;
    for (int id : {0, -5}) {
        QCOMPARE(SQL::VendorData::get(id).databaseID(), -1);
        QVERIFY(!SQL::VendorData::remove(id));
        QVERIFY(!SQL::VendorData::removeAssetLinks(id));
        QVERIFY(!SQL::VendorData::removeProjectLinks(id));
        QVERIFY(!SQL::VendorData::removeUserFolderLinks(id));
        QVERIFY(!SQL::VendorData::removeAllLinksTo(id));
        QVERIFY(!SQL::VendorData::removeLinksforAsset(id));
        QVERIFY(!SQL::VendorData::removeLinksforUserFolder(id));
        // The bad id stands once for the item and, in the next line, once for the owner: both
        // arguments have to be checked.
        QVERIFY(!SQL::VendorData::linkToAsset(id, 3));
        QVERIFY(!SQL::VendorData::linkToProject(3, id));
        for (int kind : {Asset, Project, Folder}) {
            QVERIFY(itemsOf(kind, id).isEmpty());
            QVERIFY(!createFor(kind, id, {item(QStringLiteral("k"))}));
            QVERIFY(!removeFor(kind, id));
            QVERIFY(!replaceFor(kind, id, {item(QStringLiteral("k"))}));
        }
        QVERIFY(SQL::VendorData::getAssetLinkIDs(id).isEmpty());
        QVERIFY(SQL::VendorData::getProjectLinkIDs(id).isEmpty());
        QVERIFY(SQL::VendorData::getFolderLinkIDs(id).isEmpty());
    }
    // A record that was never stored has the id -1, so removeAll has to fail on it without asking
    // the server.
    QVERIFY(!SQL::VendorData::removeAll({item(QStringLiteral("never stored"))}));
    QCOMPARE(log.statements(), QStringList());
}

void TestVendorData::getMissingRow()
{
    // A positive id passes the check for invalid ids, so this is the case where the query runs and
    // finds no row. The result is the same empty record with id -1.
    const VendorData read = SQL::VendorData::get(4711);
    QCOMPARE(read.databaseID(), -1);
    QVERIFY(read.key().isEmpty());
    QCOMPARE(SQL::VendorData::get(QStringLiteral("avid"), QStringLiteral("nothing")).databaseID(), -1);
}

void TestVendorData::idForVendorAndKey_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("found"); // the key of the item found; empty for none

    QTest::newRow("plain") << "avid"
                           << "MobID"
                           << "MobID";
    QTest::newRow("single quote") << "avid"
                                  << "it's"
                                  << "it's";
    // Many MariaDB collations ignore case and trailing blanks when comparing, so a plain
    // comparison under one of them would find MobID for this row and the next. The lookup has to
    // match the key exactly.
    QTest::newRow("key in other case") << "avid"
                                       << "mobid" << QString();
    QTest::newRow("trailing blank") << "avid"
                                    << "MobID " << QString();
    // The key alone is not enough: the same key under another vendor is no match.
    QTest::newRow("other vendor") << "adobe"
                                  << "MobID" << QString();
}

void TestVendorData::idForVendorAndKey()
{
    QFETCH(QString, vendor);
    QFETCH(QString, key);
    QFETCH(QString, found);

    DirectConnection direct;
    QVERIFY(storeItem(direct, QStringLiteral("avid"), QStringLiteral("MobID")) > 0);
    QVERIFY(storeItem(direct, QStringLiteral("avid"), QStringLiteral("it's")) > 0);
    const int id = SQL::VendorData::getIDFor(vendor, key);
    // An empty expectation means that nothing may be found, which getIDFor reports as -1.
    if (found.isEmpty()) {
        QCOMPARE(id, -1);
        return;
    }
    QCOMPARE(
        id, direct.value(QStringLiteral("SELECT id FROM velmorant.vendor_data WHERE item_key=?"), {found}).toInt());
    // The lookup by vendor and key has to arrive at the same row as getIDFor.
    const VendorData data = SQL::VendorData::get(vendor, key);
    QCOMPARE(data.databaseID(), id);
    QCOMPARE(data.key(), found);
}

// Vendor and key together are not unique: a second create() adds a row and does not update the
// first.
void TestVendorData::createSamePairTwice()
{
    VendorData first = item(QStringLiteral("twice"), 1);
    VendorData second = item(QStringLiteral("twice"), 2);
    QVERIFY(SQL::VendorData::create(first));
    QVERIFY(SQL::VendorData::create(second));
    QVERIFY(first.databaseID() != second.databaseID());
    DirectConnection direct;
    QCOMPARE(direct.count(gItems + QStringLiteral(" WHERE item_key='twice'")), 2);
    const int id = SQL::VendorData::getIDFor(QStringLiteral("avid"), QStringLiteral("twice"));
    // Which of the two rows is found is left open, so callers cannot count on getting the older or
    // the newer one.
    QVERIFY(id == first.databaseID() || id == second.databaseID());
}

// Also supplies the rows for createForOwner, removeForOwner and replaceForOwner. A column or row
// changed here changes those tests as well.
void TestVendorData::linkOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("asset") << int(Asset);
    QTest::newRow("project") << int(Project);
    QTest::newRow("folder") << int(Folder);
}

void TestVendorData::linkOnce()
{
    QFETCH(int, kind);
    DirectConnection direct;
    const int id = storeItem(direct, QStringLiteral("avid"), QStringLiteral("k"));
    // Links the same item to the same owner 8 at each call, so the second call meets a link that
    // already exists.
    const auto linkIt = [&] {
        return kind == Asset  ? SQL::VendorData::linkToAsset(id, 8)
            : kind == Project ? SQL::VendorData::linkToProject(id, 8)
                              : SQL::VendorData::linkToFolder(id, 8);
    };
    QVERIFY(linkIt());
    {
        // The log starts after the first link was made, so it holds only the statements of the
        // second call. That call has to succeed without an INSERT; other statements are allowed,
        // since it may need to look for the link.
        StatementLog log;
        QVERIFY(linkIt());
        for (const QString &statement : log.statements())
            QVERIFY2(!statement.contains(QLatin1String("INSERT")), qPrintable(statement));
    }
    QCOMPARE(direct.count(linkTable(kind)), 1);
    const QList<int> ids = kind == Asset ? SQL::VendorData::getAssetLinkIDs(8)
        : kind == Project                ? SQL::VendorData::getProjectLinkIDs(8)
                                         : SQL::VendorData::getFolderLinkIDs(8);
    QCOMPARE(ids, QList<int> {id});
}

// The item id is positive but has no row. The tables themselves would take such a link, as
// forOwnerKeepsLinkOrder shows, so the refusal has to come from the link functions.
void TestVendorData::linkRefusesItemWithoutRow()
{
    QVERIFY(!SQL::VendorData::linkToAsset(4711, 8));
    QVERIFY(!SQL::VendorData::linkToProject(4711, 8));
    QVERIFY(!SQL::VendorData::linkToFolder(4711, 8));
    DirectConnection direct;
    // Counts cannot be negative, so a sum of 0 means that each of the three tables is empty.
    QCOMPARE(direct.count(gAssetLinks) + direct.count(gProjectLinks) + direct.count(gFolderLinks), 0);
}

void TestVendorData::createForOwner_data()
{
    linkOnce_data();
}

// The items are read back in order with their new ids, linked to the one owner only.
void TestVendorData::createForOwner()
{
    QFETCH(int, kind);
    VendorData first = item(QStringLiteral("first"));
    const QList<VendorData> list = {first, item(QStringLiteral("second"), QVariantList {1, 2})};
    QVERIFY(createFor(kind, 12, list));
    // The caller's records do not receive the new ids, unlike with create() on a single record.
    // Whoever needs the ids has to read the items back, as the next step does.
    QCOMPARE(list.first().databaseID(), -1);

    const QList<VendorData> read = itemsOf(kind, 12);
    QCOMPARE(keys(read), (QStringList {QStringLiteral("first"), QStringLiteral("second")}));
    for (const VendorData &data : read) {
        QVERIFY(data.isValid());
        QVERIFY(!data.isDirty());
    }
    QCOMPARE(read.at(1).value().toList().size(), 2);
    DirectConnection direct;
    // The two links may stand only in the table of the kind being tested; the other two tables
    // have to stay empty.
    for (int other : {Asset, Project, Folder})
        QCOMPARE(direct.count(linkTable(other)), other == kind ? 2 : 0);
}

void TestVendorData::createForNoOwnerLeavesItemsUnlinked()
{
    // Here -1 for all three owners means that there is no owner, and the items are stored all the
    // same. The calls for one kind of owner differ: they refuse an id of 0 or below, as
    // invalidIdsRunNoStatement checks.
    QVERIFY(SQL::VendorData::createFor(-1, -1, -1, {item(QStringLiteral("a")), item(QStringLiteral("b"))}));
    DirectConnection direct;
    QCOMPARE(direct.count(gItems), 2);
    QCOMPARE(direct.count(gAssetLinks) + direct.count(gProjectLinks) + direct.count(gFolderLinks), 0);
}

// An empty list is a success with nothing to do, both for creating and for removing, and costs no
// statement.
void TestVendorData::createForEmptyListRunsNothing()
{
    StatementLog log;
    QVERIFY(SQL::VendorData::createForFolder(5, {}));
    QVERIFY(SQL::VendorData::removeAll({}));
    QCOMPARE(log.statements(), QStringList());
}

void TestVendorData::failedCreateLeavesNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("linkFails"); // else the second item's insert fails
    QTest::addColumn<bool>("insideTransaction");

    QTest::newRow("folder, second item refused") << int(Folder) << false << false;
    QTest::newRow("asset, second item refused") << int(Asset) << false << false;
    QTest::newRow("project, link refused") << int(Project) << true << false;
    // The only row with an outer transaction: the failed call may undo its own work but must leave
    // the outer one fit to commit.
    QTest::newRow("asset, link refused, inside a transaction") << int(Asset) << true << true;
}

// Three items, a failure at the second: the first is gone again (row and link), the third never
// written, and an outer transaction can still go on.
void TestVendorData::failedCreateLeavesNothing()
{
    QFETCH(int, kind);
    QFETCH(bool, linkFails);
    QFETCH(bool, insideTransaction);

    DirectConnection direct;
    // An item the owner had before the call. It shows that undoing the call removes just what the
    // call has written, and its id is the base for the id refused below.
    const int kept = storeItem(direct, QStringLiteral("avid"), QStringLiteral("kept"));
    QVERIFY(link(direct, kind, kept, 12));
    std::unique_ptr<FailureInjector> refused;
    // A link can only be singled out by item id, which is not known beforehand. Ids are expected
    // to follow on: if kept is 1, "first" gets 2 and "second" gets 3, which is kept + 2. When the
    // item insert is to fail instead, its key picks it out.
    if (linkFails)
        refused = std::make_unique<FailureInjector>(
            direct, linkTable(kind), FailureInjector::Event::Insert, QStringLiteral("vendor_data_id"), kept + 2);
    else
        refused = std::make_unique<FailureInjector>(
            direct, gItems, FailureInjector::Event::Insert, QStringLiteral("item_key"), QStringLiteral("second"));
    QVERIFY2(refused->isValid(), qPrintable(refused->error()));
    // Declared after the injector and therefore destroyed before it, so an outer transaction left
    // open by a failed check ends first.
    std::unique_ptr<Database::Transaction> outer;
    if (insideTransaction)
        outer = std::make_unique<Database::Transaction>(QStringLiteral("velmorant"));

    QVERIFY(!createFor(
        kind, 12, {item(QStringLiteral("first")), item(QStringLiteral("second")), item(QStringLiteral("third"))}));
    // Committed although the call inside has failed. Had the first item only been left for the
    // outer transaction to undo, this commit would make it permanent and the counts below would
    // show it.
    if (outer)
        QVERIFY(outer->commit());

    QCOMPARE(direct.count(gItems), 1);
    QCOMPARE(storedKeys(direct, kind, 12), QStringList {QStringLiteral("kept")});
    QCOMPARE(keys(itemsOf(kind, 12)), QStringList {QStringLiteral("kept")});
}

// The list follows the link ids; a link whose item row is gone stands for an empty record.
void TestVendorData::forOwnerKeepsLinkOrder()
{
    DirectConnection direct;
    const int a = storeItem(direct, QStringLiteral("avid"), QStringLiteral("a"));
    const int b = storeItem(direct, QStringLiteral("avid"), QStringLiteral("b"));
    QVERIFY(link(direct, Asset, a, 3));
    QVERIFY(link(direct, Asset, b, 3));
    // Item 4711 has no row; the link is written directly because linkToAsset would refuse it.
    QVERIFY(link(direct, Asset, 4711, 3));
    const QList<int> ids = SQL::VendorData::getAssetLinkIDs(3);
    QCOMPARE(ids.size(), 3);
    const QList<VendorData> read = SQL::VendorData::forAsset(3);
    QCOMPARE(read.size(), 3);
    // Compared position by position with the link ids, so the test asks for the same order in both
    // lists without saying which order that is. The link without an item keeps its place, as a
    // record with id -1.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(read.at(i).databaseID(), ids.at(i) == 4711 ? -1 : ids.at(i));
}

void TestVendorData::removeForOwner_data()
{
    linkOnce_data();
}

// Both items of the owner go with every link, also the link of one of them to another owner;
// the other owner's own item stays.
void TestVendorData::removeForOwner()
{
    QFETCH(int, kind);
    DirectConnection direct;
    const int a = storeItem(direct, QStringLiteral("avid"), QStringLiteral("a"));
    const int b = storeItem(direct, QStringLiteral("avid"), QStringLiteral("b"));
    const int other = storeItem(direct, QStringLiteral("avid"), QStringLiteral("other"));
    // Always a different link table from the one being tested, so that the links of b lie in two
    // tables.
    const int otherKind = kind == Asset ? Folder : Asset;
    QVERIFY(link(direct, kind, a, 20));
    QVERIFY(link(direct, kind, b, 20));
    QVERIFY(link(direct, otherKind, b, 30));
    QVERIFY(link(direct, otherKind, other, 30));
    QVERIFY(link(direct, kind, other, 21));

    // Removes a and b, and with b its link to owner 30 in the other table. Of the five links two
    // are left, both to "other", and of the three items one.
    QVERIFY(removeFor(kind, 20));
    QVERIFY(itemsOf(kind, 20).isEmpty());
    QCOMPARE(direct.count(gItems), 1);
    QCOMPARE(storedKeys(direct, otherKind, 30), QStringList {QStringLiteral("other")});
    QCOMPARE(storedKeys(direct, kind, 21), QStringList {QStringLiteral("other")});
    // An owner without items has nothing to remove.
    QVERIFY(removeFor(kind, 22));
}

void TestVendorData::failedRemoveKeepsItems_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refusedTable");
    QTest::newRow("project, second item row refused") << int(Project) << gItems;
    // The refusal comes from a table that does not belong to the owner being cleared: b is also
    // linked to folder 30, and that link has to go before b can count as removed.
    QTest::newRow("asset, a link to another owner refused") << int(Asset) << gFolderLinks;
}

// The second item cannot be deleted: the first one comes back, the answer is false.
void TestVendorData::failedRemoveKeepsItems()
{
    QFETCH(int, kind);
    QFETCH(QString, refusedTable);

    DirectConnection direct;
    const int a = storeItem(direct, QStringLiteral("avid"), QStringLiteral("a"));
    const int b = storeItem(direct, QStringLiteral("avid"), QStringLiteral("b"));
    QVERIFY(link(direct, kind, a, 20));
    QVERIFY(link(direct, kind, b, 20));
    QVERIFY(link(direct, Folder, b, 30));
    // Refuses the deletion for b only, so that a can be deleted first and has to be brought back.
    // The item table knows b by id, the link tables by vendor_data_id.
    FailureInjector refused(direct, refusedTable, FailureInjector::Event::Delete,
        refusedTable == gItems ? QStringLiteral("id") : QStringLiteral("vendor_data_id"), b);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));

    QVERIFY(!removeFor(kind, 20));
    QCOMPARE(storedKeys(direct, kind, 20), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(direct.count(gItems), 2);
    QCOMPARE(direct.count(gFolderLinks), 1);

    // Removing the single item meets the same refusal and has to be undone in the same way, links
    // included.
    QVERIFY(!SQL::VendorData::remove(b));
    QCOMPARE(direct.count(gItems), 2);
    QCOMPARE(storedKeys(direct, kind, 20), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
}

// One record that cannot be removed keeps every other record of the list.
void TestVendorData::removeAllIsAllOrNone()
{
    DirectConnection direct;
    VendorData a = item(QStringLiteral("a"));
    VendorData b = item(QStringLiteral("b"));
    QVERIFY(SQL::VendorData::create(a));
    QVERIFY(SQL::VendorData::create(b));
    // The record without a row stands between two good ones, so the test covers both a record
    // handled before the failure and one that comes after it.
    QVERIFY(!SQL::VendorData::removeAll({a, item(QStringLiteral("never stored")), b}));
    QCOMPARE(direct.count(gItems), 2);
    // The same two records can be used again, since the refused call has left their rows in place.
    QVERIFY(SQL::VendorData::removeAll({a, b}));
    QCOMPARE(direct.count(gItems), 0);
}

// There is no project row, because the test body chooses between the asset and the folder call
// only and would run a project through the folder call.
void TestVendorData::removeLinksOfOwner_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("result");

    QTest::newRow("asset, one item") << int(Asset) << 1 << false << true;
    // An owner without links is a success, not a failure.
    QTest::newRow("asset, none") << int(Asset) << 0 << false << true;
    QTest::newRow("folder, two items") << int(Folder) << 2 << false << true;
    QTest::newRow("folder, item row refused") << int(Folder) << 2 << true << false;
    QTest::newRow("asset, item row refused") << int(Asset) << 1 << true << false;
}

// The calls are named after links, yet the linked item rows are deleted as well. Both are undone
// together if an item row cannot be deleted.
void TestVendorData::removeLinksOfOwner()
{
    QFETCH(int, kind);
    QFETCH(int, items);
    QFETCH(bool, refused);
    QFETCH(bool, result);

    DirectConnection direct;
    for (int i = 0; i < items; ++i)
        QVERIFY(link(direct, kind, storeItem(direct, QStringLiteral("avid"), QString::number(i)), 40));
    // An item of another owner in the same link table; it has to survive in every row of the
    // table.
    const int stranger = storeItem(direct, QStringLiteral("avid"), QStringLiteral("stranger"));
    QVERIFY(link(direct, kind, stranger, 41));
    std::unique_ptr<FailureInjector> refusing;
    if (refused) {
        // Without a column and a value the injector refuses every deletion from the item table.
        refusing = std::make_unique<FailureInjector>(direct, gItems, FailureInjector::Event::Delete);
        QVERIFY2(refusing->isValid(), qPrintable(refusing->error()));
    }

    const bool removed
        = kind == Asset ? SQL::VendorData::removeLinksforAsset(40) : SQL::VendorData::removeLinksforUserFolder(40);
    QCOMPARE(removed, result);
    // The stranger always counts as one. With two folder items, 1 row is left after success and 3
    // after a refusal.
    QCOMPARE(direct.count(gItems), result ? 1 : items + 1);
    QCOMPARE(storedKeys(direct, kind, 40).size(), result ? 0 : items);
    QCOMPARE(storedKeys(direct, kind, 41), QStringList {QStringLiteral("stranger")});
}

void TestVendorData::removeAllLinksToKeepsItem()
{
    DirectConnection direct;
    const int id = storeItem(direct, QStringLiteral("avid"), QStringLiteral("shared"));
    for (int kind : {Asset, Project, Folder})
        QVERIFY(link(direct, kind, id, 50));
    {
        // Lives only within this block, so the same call can succeed once the block has ended.
        // While it is active, the refusal in the asset table has to keep the project and folder
        // links as well.
        FailureInjector refused(direct, gAssetLinks, FailureInjector::Event::Delete);
        QVERIFY2(refused.isValid(), qPrintable(refused.error()));
        QVERIFY(!SQL::VendorData::removeAllLinksTo(id));
        for (int kind : {Asset, Project, Folder})
            QCOMPARE(direct.count(linkTable(kind)), 1);
    }
    QVERIFY(SQL::VendorData::removeAllLinksTo(id));
    for (int kind : {Asset, Project, Folder})
        QCOMPARE(direct.count(linkTable(kind)), 0);
    // Only the links are gone. This sets the call apart from remove(), which deletes the item too.
    QCOMPARE(direct.count(gItems), 1);
}

void TestVendorData::replaceForOwner_data()
{
    linkOnce_data();
}

void TestVendorData::replaceForOwner()
{
    QFETCH(int, kind);
    DirectConnection direct;
    QVERIFY(link(direct, kind, storeItem(direct, QStringLiteral("avid"), QStringLiteral("old")), 60));
    QVERIFY(replaceFor(kind, 60, {item(QStringLiteral("new one")), item(QStringLiteral("new two"))}));
    QCOMPARE(keys(itemsOf(kind, 60)), (QStringList {QStringLiteral("new one"), QStringLiteral("new two")}));
    // The old item is deleted and not merely unlinked; otherwise there would be 3 rows.
    QCOMPARE(direct.count(gItems), 2);
    // Replaced by nothing, the owner has no items left.
    QVERIFY(replaceFor(kind, 60, {}));
    QVERIFY(itemsOf(kind, 60).isEmpty());
    // An empty list is not skipped here as it is in createForFolder: the old items are removed and
    // nothing takes their place.
    QCOMPARE(direct.count(gItems), 0);
}

void TestVendorData::failedReplaceKeepsOldItems_data()
{
    QTest::addColumn<int>("kind");
    // The table decides how far the call gets: refusing the item table lets the first new item
    // through, refusing a link table stops it at the first new link.
    QTest::addColumn<QString>("refusedTable");
    QTest::addColumn<bool>("insideTransaction");

    QTest::newRow("asset, new item refused") << int(Asset) << gItems << false;
    QTest::newRow("project, new link refused") << int(Project) << gProjectLinks << false;
    QTest::newRow("folder, new link refused") << int(Folder) << gFolderLinks << false;
    QTest::newRow("asset, new link refused, inside a transaction") << int(Asset) << gAssetLinks << true;
}

// The old items are deleted before the new ones are written; when writing fails, the old ones
// are all still there, with their links to other owners, and the answer is false.
void TestVendorData::failedReplaceKeepsOldItems()
{
    QFETCH(int, kind);
    QFETCH(QString, refusedTable);
    QFETCH(bool, insideTransaction);

    DirectConnection direct;
    const int a = storeItem(direct, QStringLiteral("avid"), QStringLiteral("old a"));
    const int b = storeItem(direct, QStringLiteral("avid"), QStringLiteral("old b"));
    QVERIFY(link(direct, kind, a, 60));
    QVERIFY(link(direct, kind, b, 60));
    // Has to differ from the kind under test, so that the link of b to owner 61 lies in another
    // table and its return can be checked separately.
    const int otherKind = kind == Folder ? Project : Folder;
    QVERIFY(link(direct, otherKind, b, 61));
    // The second new item (refused row) or any new link (refused link insert).
    FailureInjector refused(direct, refusedTable, FailureInjector::Event::Insert,
        refusedTable == gItems ? QStringLiteral("item_key") : QString(),
        refusedTable == gItems ? QVariant(QStringLiteral("new two")) : QVariant());
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    std::unique_ptr<Database::Transaction> outer;
    if (insideTransaction)
        outer = std::make_unique<Database::Transaction>(QStringLiteral("velmorant"));

    // By the time this fails, the old items and their links have been deleted within the call, so
    // false alone is not enough: the checks below have to find every one of them again.
    QVERIFY(!replaceFor(kind, 60, {item(QStringLiteral("new one")), item(QStringLiteral("new two"))}));
    // The outer commit makes permanent whatever the failed call has left behind, so the deletions
    // must have been undone before it.
    if (outer)
        QVERIFY(outer->commit());

    QCOMPARE(storedKeys(direct, kind, 60), (QStringList {QStringLiteral("old a"), QStringLiteral("old b")}));
    QCOMPARE(storedKeys(direct, otherKind, 61), QStringList {QStringLiteral("old b")});
    // Just the two old items: "new one", which may have been inserted before the failure, must be
    // gone as well.
    QCOMPARE(direct.count(gItems), 2);
}

// Starts a QCoreApplication, so the tests need no display. The moc file is included below because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestVendorData)
#include "tst_vendor_data.moc"
