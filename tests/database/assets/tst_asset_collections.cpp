// Asset collections stored as a collection row and one row per member: loading, writing back,
// deleting, and the collections an asset belongs to. A member insert that fails takes the
// replacement of the member rows back with it.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/assets/AssetCollection.h"
#include "database/core/Connection.h"
#include "database/core/Transaction.h"
#include "util/uuid/Uuid.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::StatementLog;
using Qorm::AssetCollectionData;
using Qorm::AssetCollectionMember;

// updateRefusals_data() uses this enum as a column type, which QtTest can store only when it is
// known as a metatype. The macro has to stand outside any namespace and above the first use.
// QList<MemberRow> needs no such line, because Qt handles lists of known types itself.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)

namespace {

const QString gCollections = QStringLiteral("velmorant.asset_collections");
const QString gLinks = QStringLiteral("velmorant.asset_collection_links");
const QUuid gUuid(QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}"));
const QUuid gOtherUuid(QStringLiteral("{7d444840-9dc0-11d1-b245-5ffdce74fad2}"));

// One member row as stored: asset id (NULL as -1), type, name.
using MemberRow = QList<QVariant>;

// The UUID is stored in the form uuidToStrippedString() gives, and idFromUuid() relies on it:
// databaseIdFromUuid() finds collection 12 only if it searches for the same form. A null QString
// as the name is bound as NULL.
bool addCollection(DirectConnection &direct, int id, const QUuid &uuid, const QString &name)
{
    return direct.exec(
        QStringLiteral(
            "INSERT INTO velmorant.asset_collections (collection_id, collection_uuid, name) VALUES (?, ?, ?)"),
        {id, uuidToStrippedString(uuid), name});
}

// The asset id is a variant so that NULL can be stored, and the type is a plain int so that init()
// can store -3, a value outside the asset types. The collection id need not have a collection row:
// collectionsOfAsset() adds a member to collection 40, which has none.
bool addMember(DirectConnection &direct, int collectionId, const QVariant &assetId, int type, const QString &name)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.asset_collection_links (linked_collection_id, "
                                      "linked_asset_id, linked_asset_type, name) VALUES (?, ?, ?, ?)"),
        {collectionId, assetId, type, name});
}

// The member rows of the collection as stored, in the table's order for it.
QList<MemberRow> storedMembers(int collectionId)
{
    QList<MemberRow> rows;
    const TestFixtures::ServerInfo server = TestFixtures::mariadb();
    // Each call opens its own connection under its own name, so the rows are read as another
    // client sees them. Changes in a transaction that has not been committed do not show up here,
    // and a test with an outer transaction must commit it before it calls this. If the connection
    // or the query fails the list stays empty.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("members"));
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setPassword(server.password);
    if (db.open()) {
        // The query lives inside this block so that it is destroyed before removeDatabase() is
        // called below.
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT linked_asset_id, linked_asset_type, name FROM "
                                     "velmorant.asset_collection_links WHERE linked_collection_id = ?"));
        query.addBindValue(collectionId);
        if (query.exec()) {
            // NULL becomes -1 here, which keeps it apart from a stored 0.
            while (query.next())
                rows.append({query.value(0).isNull() ? -1 : query.value(0).toInt(), query.value(1).toInt(),
                    query.value(2).toString()});
        }
    }
    // Assigning an empty handle drops the last reference to the connection. Qt warns that the
    // connection is still in use if it is removed while a handle or a query refers to it.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("members"));
    return rows;
}

// Gives the members of a record the same shape as storedMembers(), so the two can be compared
// directly. They differ for a member without asset, which is 0 in the record and -1 in the stored
// rows, so the comparison holds only for collections whose members all have an asset.
QList<MemberRow> memberRows(const AssetCollectionData &collection)
{
    QList<MemberRow> rows;
    for (const AssetCollectionMember &member : collection.members())
        rows.append({member.assetID(), int(member.assetType()), member.name()});
    return rows;
}

} // namespace

// QtTest calls init() before each data row, so a test may change or delete the three seeded
// collections without putting them back.
class TestAssetCollections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void create_data();
    void create();
    void createRefusesRecordWithId();
    void failedMemberInsertLeavesNoCollection_data();
    void failedMemberInsertLeavesNoCollection();
    void load_data();
    void load();
    void invalidIdRunsNoStatement();
    void collectionsOfAsset_data();
    void collectionsOfAsset();
    void writeBackUnchanged();
    void update_data();
    void update();
    void updateRefusals_data();
    void updateRefusals();
    void failedMemberInsertLeavesCollection_data();
    void failedMemberInsertLeavesCollection();
    void deleteTakesMembers();
    void deleteRefusesRecordWithoutId();
    void idFromUuid_data();
    void idFromUuid();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// The program's connection is opened once and then serves all tests; init() refills the tables
// over a direct connection. A failure here keeps QtTest from running any of the tests.
void TestAssetCollections::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Collection 11 "Day one" holds assets 501 (clip), 502 (image) and 503 (file); 12 has no name
// and holds 501 and a member without asset; 13's only member row has a type that is no kind.
void TestAssetCollections::init()
{
    DirectConnection direct;
    // Both tables are emptied, since some tests leave member rows without a collection, such as
    // the one of collection 40, and others count all rows.
    QVERIFY(direct.empty({gCollections, gLinks}));
    QVERIFY2(addCollection(direct, 11, gUuid, QStringLiteral("Day one")), qPrintable(direct.lastError()));
    QVERIFY(addMember(direct, 11, 501, Qorm::ClipAssetType, QStringLiteral("Interview")));
    QVERIFY(addMember(direct, 11, 502, Qorm::ImageAssetType, QStringLiteral("Still")));
    QVERIFY(addMember(direct, 11, 503, Qorm::FileAssetType, QStringLiteral("Notes")));
    // The null name is stored as NULL and is expected to load as an empty string.
    QVERIFY(addCollection(direct, 12, gOtherUuid, QString()));
    // Asset 501 is in two collections on purpose: collectionsOfAsset() expects both of them, and
    // deleteTakesMembers() expects one to be left after 11 is gone.
    QVERIFY(addMember(direct, 12, 501, Qorm::ClipAssetType, QStringLiteral("Interview")));
    // A variant with the int type but no value is bound as NULL.
    QVERIFY(addMember(direct, 12, QVariant(QVariant::Int), Qorm::UnknownAssetType, QStringLiteral("nothing")));
    QVERIFY(addCollection(direct, 13, QUuid(), QStringLiteral("odd")));
    QVERIFY(addMember(direct, 13, 504, -3, QStringLiteral("Broken type")));
}

void TestAssetCollections::cleanupTestCase()
{
    // initTestCase() opens the connection in its last step, so when an earlier check failed there
    // may be no instance to remove.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestAssetCollections::load_data()
{
    QTest::addColumn<int>("id");
    // The id found in the record is a column of its own because a collection that does not exist
    // loads as a record with id -1, whatever id was asked for.
    QTest::addColumn<int>("loadedId");
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<MemberRow>>("members");

    QTest::newRow("named, three members")
        << 11 << 11 << gUuid << "Day one"
        << QList<MemberRow> {{501, int(Qorm::ClipAssetType), "Interview"}, {502, int(Qorm::ImageAssetType), "Still"},
               {503, int(Qorm::FileAssetType), "Notes"}};
    // NULL asset ids load as 0.
    QTest::newRow("no name, member without asset")
        << 12 << 12 << gOtherUuid << ""
        << QList<MemberRow> {{501, int(Qorm::ClipAssetType), "Interview"}, {0, 0, "nothing"}};
    // The stored type is -3 and loads as 0, the same value as for the member of collection 12 that
    // was stored as UnknownAssetType.
    QTest::newRow("negative type is unknown")
        << 13 << 13 << QUuid() << "odd" << QList<MemberRow> {{504, 0, "Broken type"}};
    QTest::newRow("no such collection") << 99 << -1 << QUuid() << "" << QList<MemberRow> {};
}

void TestAssetCollections::load()
{
    QFETCH(int, id);
    QFETCH(int, loadedId);
    QFETCH(QUuid, uuid);
    QFETCH(QString, name);
    QFETCH(QList<MemberRow>, members);

    const AssetCollectionData collection = SQL::AssetCollection::getAssetCollection(id);
    QCOMPARE(collection.id(), loadedId);
    // A record counts as valid when it has a database id, so the empty record for a missing
    // collection must answer false.
    QCOMPARE(collection.isValid(), loadedId != -1);
    QCOMPARE(collection.uuid(), uuid);
    QCOMPARE(collection.name(), name);
    QCOMPARE(memberRows(collection), members);
}

void TestAssetCollections::invalidIdRunsNoStatement()
{
    StatementLog log;
    QVERIFY(!SQL::AssetCollection::getAssetCollection(0).isValid());
    QVERIFY(!SQL::AssetCollection::getAssetCollection(-1).isValid());
    // Members with a NULL asset id load with asset id 0, and collection 12 has one. Asking for
    // asset 0 must still give no collection, and must do so without a query.
    QVERIFY(SQL::AssetCollection::getAssetCollectionsOfAsset(0).isEmpty());
    QVERIFY(log.statements().isEmpty());
}

void TestAssetCollections::collectionsOfAsset_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<QList<int>>("ids");
    // This list runs parallel to ids: the count at each position belongs to the collection at that
    // position.
    QTest::addColumn<QList<int>>("memberCounts");

    // The counts are those of whole collections, 3 for 11 and 2 for 12. The records come back with
    // all their members and not just with the asset that was asked for.
    QTest::newRow("in two collections") << 501 << QList<int> {11, 12} << QList<int> {3, 2};
    QTest::newRow("in one") << 503 << QList<int> {11} << QList<int> {3};
    QTest::newRow("in none") << 777 << QList<int> {} << QList<int> {};
    // A member row whose collection row is gone stands for an empty record.
    QTest::newRow("collection row gone") << 901 << QList<int> {-1} << QList<int> {0};
}

void TestAssetCollections::collectionsOfAsset()
{
    QFETCH(int, assetId);
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, memberCounts);

    DirectConnection direct;
    // No collection row has the id 40. The member is added for every data row, so the first three
    // rows also show that it does not appear for other assets. Asking for 901 gives one record
    // with id -1 and no members.
    QVERIFY(addMember(direct, 40, 901, Qorm::ClipAssetType, QStringLiteral("orphan")));
    const QList<AssetCollectionData> collections = SQL::AssetCollection::getAssetCollectionsOfAsset(assetId);
    QList<int> foundIds;
    QList<int> foundCounts;
    for (const AssetCollectionData &collection : collections) {
        foundIds << collection.id();
        foundCounts << collection.members().size();
    }
    // The lists are compared as returned, so collection 11 has to come before 12.
    QCOMPARE(foundIds, ids);
    QCOMPARE(foundCounts, memberCounts);
}

// A loaded collection carries its setters' marks: written back, its name is updated and every
// member row replaced, in order.
void TestAssetCollections::writeBackUnchanged()
{
    AssetCollectionData collection = SQL::AssetCollection::getAssetCollection(11);
    // The record was not touched after loading, so these marks come from the load itself. A caller
    // that wants to write only its own changes calls clearDirty() first, as update() does.
    QVERIFY(collection.isDirty());
    // The log starts after the load, so the statements that read the collection are not counted.
    StatementLog log;
    QCOMPARE(SQL::AssetCollection::updateAssetCollection(collection), Database::Util::Updated);
    QVERIFY(!collection.isDirty());

    const QStringList statements = log.statements();
    // One update of the name, one delete for all member rows and one insert for each of the three
    // members make 5.
    QCOMPARE(statements.size(), 5);
    QVERIFY(statements.at(0).contains(QLatin1String("UPDATE velmorant.asset_collections SET name=?")));
    QVERIFY(statements.at(1).contains(QLatin1String("DELETE FROM velmorant.asset_collection_links")));
    for (int i = 2; i < 5; ++i)
        QVERIFY(statements.at(i).contains(QLatin1String("INSERT INTO velmorant.asset_collection_links")));
    // The stored rows are compared with a fresh load and not with the record that was written, so
    // both directions have to agree.
    QCOMPARE(storedMembers(11), memberRows(SQL::AssetCollection::getAssetCollection(11)));
    QCOMPARE(storedMembers(11).size(), 3);
}

void TestAssetCollections::update_data()
{
    QTest::addColumn<QString>("name"); // null keeps the name
    QTest::addColumn<QList<int>>("removed"); // asset ids removed, in order
    QTest::addColumn<QList<MemberRow>>("added");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QList<MemberRow>>("stored");

    // These three repeat the members that init() gives collection 11 and have to be changed
    // together with it.
    const MemberRow interview {501, int(Qorm::ClipAssetType), "Interview"};
    const MemberRow still {502, int(Qorm::ImageAssetType), "Still"};
    const MemberRow notes {503, int(Qorm::FileAssetType), "Notes"};
    QTest::newRow("one member removed") << QString() << QList<int> {502} << QList<MemberRow> {} << "Day one"
                                        << QList<MemberRow> {interview, notes};
    // With no member left the delete is followed by no insert, and the collection row itself stays
    // with its name.
    QTest::newRow("every member removed")
        << QString() << QList<int> {501, 502, 503} << QList<MemberRow> {} << "Day one" << QList<MemberRow> {};
    // The name holds quotes and a comment mark. It comes back unchanged only if it is bound as a
    // value and not pasted into the statement.
    QTest::newRow("renamed, quotes bound") << QStringLiteral("Day 'two'; --") << QList<int> {} << QList<MemberRow> {}
                                           << "Day 'two'; --" << QList<MemberRow> {interview, still, notes};
    // A member without asset is stored with a NULL asset id.
    QTest::newRow("member without asset added")
        << QString() << QList<int> {} << QList<MemberRow> {{0, int(Qorm::SequenceAssetType), "Cut"}} << "Day one"
        << QList<MemberRow> {interview, still, notes, {-1, int(Qorm::SequenceAssetType), "Cut"}};
}

void TestAssetCollections::update()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, removed);
    QFETCH(QList<MemberRow>, added);
    QFETCH(QString, storedName);
    QFETCH(QList<MemberRow>, stored);

    AssetCollectionData collection = SQL::AssetCollection::getAssetCollection(11);
    // Without this the marks from loading would have the name and the members written in every
    // row, and the test could not show that a change marks its own part.
    collection.clearDirty();
    // The test is for a null string, so a row could still ask for an empty name.
    if (!name.isNull())
        collection.setName(name);
    for (const int assetId : qAsConst(removed)) {
        // The list is copied for each removed id, so removeMember() does not change what the inner
        // loop is walking over. The break ends the loop after the first match: one entry in
        // removed takes out one member.
        const QList<AssetCollectionMember> members = collection.members();
        for (const AssetCollectionMember &member : members) {
            if (member.assetID() == assetId) {
                collection.removeMember(member);
                break;
            }
        }
    }
    // The members are added after the removals, so new ones stand behind those that were kept, as
    // the expected lists have it.
    for (const MemberRow &row : qAsConst(added))
        collection.addMember(
            AssetCollectionMember(row.at(0).toInt(), Qorm::AssetDataType(row.at(1).toInt()), row.at(2).toString()));

    QCOMPARE(SQL::AssetCollection::updateAssetCollection(collection), Database::Util::Updated);
    QVERIFY(!collection.isDirty());
    DirectConnection direct;
    QCOMPARE(direct.value(QStringLiteral("SELECT name FROM velmorant.asset_collections WHERE collection_id = 11"))
                 .toString(),
        storedName);
    QCOMPARE(storedMembers(11), stored);
    // The other collections keep their members.
    QCOMPARE(storedMembers(12).size(), 2);
}

void TestAssetCollections::updateRefusals_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("uuidOnly");
    QTest::addColumn<Database::Util::UpdateResult>("result");

    // Nothing is marked in this record either, yet the result is UpdateFailed and not Unchanged: a
    // missing database id outweighs the lack of changes.
    QTest::newRow("no database id") << -1 << false << Database::Util::UpdateFailed;
    QTest::newRow("id zero") << 0 << false << Database::Util::UpdateFailed;
    // setId() sets no mark, so a new record that was only given an id has nothing to write.
    QTest::newRow("nothing marked") << 11 << false << Database::Util::Unchanged;
    // The UUID is never written back.
    QTest::newRow("only the uuid marked") << 11 << true << Database::Util::Updated;
}

void TestAssetCollections::updateRefusals()
{
    QFETCH(int, id);
    QFETCH(bool, uuidOnly);
    QFETCH(Database::Util::UpdateResult, result);

    AssetCollectionData collection;
    collection.setId(id);
    if (uuidOnly)
        collection.setUuid(gOtherUuid);
    StatementLog log;
    QCOMPARE(SQL::AssetCollection::updateAssetCollection(collection), result);
    // This holds for all four rows, also for the one that reports Updated: a change of the UUID
    // alone is accepted without any statement.
    QVERIFY(log.statements().isEmpty());
    QCOMPARE(storedMembers(11).size(), 3);
}

// The trigger refuses every member insert after the member rows were deleted: the delete is
// taken back, the record keeps its marks, and an outer transaction can still go on.
void TestAssetCollections::failedMemberInsertLeavesCollection_data()
{
    // On its own the call has to undo its work itself. Inside a transaction it must undo only its
    // own part and leave the outer one usable.
    QTest::addColumn<bool>("insideTransaction");
    QTest::newRow("on its own") << false;
    QTest::newRow("inside a transaction") << true;
}

void TestAssetCollections::failedMemberInsertLeavesCollection()
{
    QFETCH(bool, insideTransaction);

    const QList<MemberRow> before = storedMembers(11);
    AssetCollectionData collection = SQL::AssetCollection::getAssetCollection(11);
    // The marks from loading are cleared so that the two checked after the failure can only come
    // from setName() and removeMember().
    collection.clearDirty();
    collection.setName(QStringLiteral("renamed"));
    // The member is copied out before it is removed. Position 1 is "Still", asset 502, which
    // leaves two members for the refused inserts.
    const AssetCollectionMember still = collection.members().at(1);
    collection.removeMember(still);

    DirectConnection direct;
    DatabaseTest::FailureInjector refused(direct, QStringLiteral("velmorant.asset_collection_links"));
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    // The transaction is held by a pointer because only one of the two rows needs it. It is
    // declared after the injector, so on an early return it is destroyed first.
    std::unique_ptr<Database::Transaction> outer;
    if (insideTransaction)
        outer = std::make_unique<Database::Transaction>(QStringLiteral("velmorant"));

    QCOMPARE(SQL::AssetCollection::updateAssetCollection(collection), Database::Util::UpdateFailed);
    // The marks have to outlast the failure, otherwise a second attempt with the same record would
    // find nothing to write.
    QVERIFY(collection.isDirty(Qorm::AssetCollectionName));
    QVERIFY(collection.isDirty(Qorm::AssetCollectionMembers));
    // The commit must succeed although the inner call failed. It also has to come before
    // storedMembers(), whose separate connection sees only committed rows.
    if (outer)
        QVERIFY(outer->commit());

    QCOMPARE(storedMembers(11), before);
    // The name is written before the member rows are replaced, so its update had already gone
    // through when the insert was refused. Finding "Day one" shows that it was taken back too.
    QCOMPARE(direct.value(QStringLiteral("SELECT name FROM velmorant.asset_collections WHERE collection_id = 11"))
                 .toString(),
        QStringLiteral("Day one"));
}

void TestAssetCollections::create_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QUuid>("uuid");

    QTest::newRow("null uuid") << -1 << QUuid();
    QTest::newRow("own uuid") << -1 << QUuid(QStringLiteral("{9a8b7c6d-0000-4000-8000-00000000000e}"));
    // An id of 0 means "not stored yet" just as -1 does, so the record is created and gets a new
    // id.
    QTest::newRow("id 0") << 0 << QUuid();
}

void TestAssetCollections::create()
{
    QFETCH(int, id);
    QFETCH(QUuid, uuid);

    AssetCollectionData collection;
    collection.setId(id);
    // When the row gives no UUID the record is left without one, and createAssetCollection() has
    // to supply it; the check below expects one in both cases.
    if (!uuid.isNull())
        collection.setUuid(uuid);
    collection.setName(QStringLiteral("Selects"));
    collection.addMember(AssetCollectionMember(501, Qorm::ClipAssetType, QStringLiteral("Interview")));
    // Asset id 0 stands for no asset. It is stored as NULL, seen as -1 in the stored rows below,
    // and loads as 0 again.
    collection.addMember(AssetCollectionMember(0, Qorm::FileAssetType, QStringLiteral("none")));
    QVERIFY(SQL::AssetCollection::createAssetCollection(collection));
    // The new id is put into the record. The highest seeded id is 13, and only this lower bound is
    // checked, so the test does not depend on the exact number the server hands out.
    QVERIFY(collection.id() > 13);
    QVERIFY(!collection.uuid().isNull());
    if (!uuid.isNull())
        QCOMPARE(collection.uuid(), uuid);

    QCOMPARE(SQL::AssetCollection::databaseIdFromUuid(collection.uuid()), collection.id());
    // The expected list stands in its own parentheses because the preprocessor would otherwise
    // take the commas inside the braces as separators of macro arguments.
    QCOMPARE(storedMembers(collection.id()),
        (QList<MemberRow> {{501, int(Qorm::ClipAssetType), QStringLiteral("Interview")},
            {-1, int(Qorm::FileAssetType), QStringLiteral("none")}}));
    const AssetCollectionData loaded = SQL::AssetCollection::getAssetCollection(collection.id());
    QCOMPARE(loaded.name(), QStringLiteral("Selects"));
    QCOMPARE(loaded.members().at(1).assetID(), 0);
}

void TestAssetCollections::createRefusesRecordWithId()
{
    AssetCollectionData collection;
    collection.setId(5);
    collection.setName(QStringLiteral("Selects"));
    StatementLog log;
    // A record that already has an id is refused before any statement runs, and the id stays as it
    // was.
    QVERIFY(!SQL::AssetCollection::createAssetCollection(collection));
    QVERIFY(log.statements().isEmpty());
    QCOMPARE(collection.id(), 5);
}

void TestAssetCollections::failedMemberInsertLeavesNoCollection_data()
{
    QTest::addColumn<bool>("insideTransaction");
    QTest::newRow("on its own") << false;
    QTest::newRow("inside a transaction") << true;
}

// The second member's insert is refused: neither the collection nor its first member stays.
void TestAssetCollections::failedMemberInsertLeavesNoCollection()
{
    QFETCH(bool, insideTransaction);

    AssetCollectionData collection;
    collection.setName(QStringLiteral("Selects"));
    collection.addMember(AssetCollectionMember(501, Qorm::ClipAssetType, QStringLiteral("first")));
    collection.addMember(AssetCollectionMember(502, Qorm::ImageAssetType, QStringLiteral("second")));

    DirectConnection direct;
    // Only an insert whose name is "second" is refused. The collection row and the first member go
    // in before that, so there is something to take back.
    DatabaseTest::FailureInjector refused(
        direct, gLinks, DatabaseTest::FailureInjector::Event::Insert, QStringLiteral("name"), QStringLiteral("second"));
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    std::unique_ptr<Database::Transaction> outer;
    if (insideTransaction)
        outer = std::make_unique<Database::Transaction>(QStringLiteral("velmorant"));

    QVERIFY(!SQL::AssetCollection::createAssetCollection(collection));
    // As the outer transaction is committed, rows left over from the failed call would become
    // permanent and show in the counts below.
    if (outer)
        QVERIFY(outer->commit());
    // The record must not keep the id of a row that was taken back: createAssetCollection()
    // refuses records with an id, so a second attempt would fail.
    QCOMPARE(collection.id(), -1);
    QCOMPARE(direct.count(gCollections), 3);
    // The text is added behind the table name, so a WHERE clause can be passed along with it.
    QCOMPARE(direct.count(gLinks + QStringLiteral(" WHERE name = 'first'")), 0);
}

void TestAssetCollections::deleteTakesMembers()
{
    AssetCollectionData collection = SQL::AssetCollection::getAssetCollection(11);
    QVERIFY(SQL::AssetCollection::deleteAssetCollection(collection));
    // Deleting leaves the id in the record, so it alone does not tell that the collection is gone.
    QCOMPARE(collection.id(), 11);
    QVERIFY(!SQL::AssetCollection::getAssetCollection(11).isValid());
    QVERIFY(storedMembers(11).isEmpty());
    // Asset 503 was only in collection 11. If its member row had stayed, the result would hold one
    // empty record, as in the "collection row gone" case of collectionsOfAsset().
    QVERIFY(SQL::AssetCollection::getAssetCollectionsOfAsset(503).isEmpty());
    // The other collections stay.
    QCOMPARE(SQL::AssetCollection::getAssetCollectionsOfAsset(501).size(), 1);
    QCOMPARE(storedMembers(12).size(), 2);
}

void TestAssetCollections::deleteRefusesRecordWithoutId()
{
    AssetCollectionData collection;
    StatementLog log;
    // A new record has id -1, so there is no row to name and the call is refused before any
    // statement runs.
    QVERIFY(!SQL::AssetCollection::deleteAssetCollection(collection));
    QVERIFY(log.statements().isEmpty());
    DirectConnection direct;
    QCOMPARE(direct.count(gCollections), 3);
}

void TestAssetCollections::idFromUuid_data()
{
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<int>("id");
    QTest::newRow("stored") << gOtherUuid << 12;
    // An unknown UUID gives -1, the id that a record without a row has, so the result can be told
    // from any stored collection.
    QTest::newRow("unknown") << QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}")) << -1;
}

void TestAssetCollections::idFromUuid()
{
    QFETCH(QUuid, uuid);
    QFETCH(int, id);
    QCOMPARE(SQL::AssetCollection::databaseIdFromUuid(uuid), id);
}

// A QCoreApplication is enough for these tests, so no display is needed. The moc output below
// belongs to the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(TestAssetCollections)
#include "tst_asset_collections.moc"
