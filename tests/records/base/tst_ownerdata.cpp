/*
 * Checks how owners and policy entries are written as JSON and read back, and when they count as
 * valid. Table rows pair an object, or the values to build one, with the JSON it must give or come
 * from. Written JSON is compared as parsed objects, so spacing and key order in the rows are free.
 * Access levels appear in two forms, as words through the string helpers and as an "access" flag
 * in the entries.
 */
#include "records/base/OwnerData.h"
#include "records/base/PolicyEntry.h"

#include "GoldenJson.h"
#include "util/json/JSON.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qorm;

class TestOwnerData : public QObject
{
    Q_OBJECT

private slots:
    void ownerToJSON_data();
    void ownerToJSON();
    void ownerFromJSON_data();
    void ownerFromJSON();
    void accessLevelTexts();
    void policyEntriesToJSON_data();
    void policyEntriesToJSON();
    void policyEntriesFromJSON();
    void policyValidity();
};

void TestOwnerData::ownerToJSON_data()
{
    QTest::addColumn<OwnerData>("owner");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("default") << OwnerData() << QByteArray(R"({"owner_id": null, "owner_name": ""})");
    // An id of 0 is written as null, just like that of a default owner, while the name is written
    // either way.
    QTest::newRow("id 0") << OwnerData(QStringLiteral("ann"), 0)
                          << QByteArray(R"({"owner_id": null, "owner_name": "ann"})");
    QTest::newRow("id 7") << OwnerData(QStringLiteral("ann"), 7)
                          << QByteArray(R"({"owner_id": 7, "owner_name": "ann"})");
}

void TestOwnerData::ownerToJSON()
{
    QFETCH(OwnerData, owner);
    QFETCH(QByteArray, json);
    QCOMPARE_JSON(owner.toJSON(), QJsonValue(QJsonDocument::fromJson(json).object()));
}

void TestOwnerData::ownerFromJSON_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("ownerID");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // A missing or null id is no owner: read as 0 it would look like one and be sent back.
    QTest::newRow("empty") << QByteArray("{}") << -1 << QString() << false;
    // The name is read even though the id is null; the id alone makes this owner invalid.
    QTest::newRow("null id") << QByteArray(R"({"owner_id": null, "owner_name": "ann"})") << -1 << "ann" << false;
    QTest::newRow("text id") << QByteArray(R"({"owner_id": "x"})") << -1 << QString() << false;
    // A 0 that is really given is kept and valid. Writing it gives null, which reads back as -1,
    // so an id of 0 does not survive a round trip.
    QTest::newRow("explicit 0") << QByteArray(R"({"owner_id": 0, "owner_name": "ann"})") << 0 << "ann" << true;
    QTest::newRow("id 9") << QByteArray(R"({"owner_id": 9, "owner_name": "bob"})") << 9 << "bob" << true;
}

void TestOwnerData::ownerFromJSON()
{
    QFETCH(QByteArray, json);
    QFETCH(int, ownerID);
    QFETCH(QString, name);
    QFETCH(bool, valid);
    // The owner starts with other values, so a key missing from the JSON must reset its field:
    // "{}" has to turn "old" and 3 into an empty name and -1.
    OwnerData owner(QStringLiteral("old"), 3);
    // Reading succeeds for every row, even without an id, so isValid() is what tells whether there
    // is an owner.
    QVERIFY(owner.fromJSON(JSON::JSONToVariant(json)));
    QCOMPARE(owner.ownerID(), ownerID);
    QCOMPARE(owner.name(), name);
    QCOMPARE(owner.isValid(), valid);
    QVERIFY(owner == OwnerData(name, ownerID));
    QVERIFY(owner != OwnerData(name, ownerID + 1));
}

void TestOwnerData::accessLevelTexts()
{
    QCOMPARE(accessLevelToString(AccessNone), QStringLiteral("none"));
    QCOMPARE(accessLevelToString(AccessBrowse), QStringLiteral("browse"));
    QCOMPARE(accessLevelToString(AccessEdit), QStringLiteral("edit"));
    // A number outside the known levels is written as "none" and so grants nothing.
    QCOMPARE(accessLevelToString(static_cast<AccessLevel>(7)), QStringLiteral("none"));
    QCOMPARE(accessLevelFromString(QStringLiteral("browse")), AccessBrowse);
    QCOMPARE(accessLevelFromString(QStringLiteral("edit")), AccessEdit);
    // Matching is exact in case and blanks, and a text that does not match gives no access.
    for (const char *text : {"Edit", "EDIT", "none", "", "browse "})
        QCOMPARE(accessLevelFromString(QString::fromLatin1(text)), AccessNone);
}

void TestOwnerData::policyEntriesToJSON_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("json");
    // The flag has three states: true for edit, false for browse, and no key at all for no access.
    QTest::newRow("user edit") << false << int(AccessEdit) << QByteArray(R"({"username": "u1", "access": true})");
    QTest::newRow("user browse") << false << int(AccessBrowse) << QByteArray(R"({"username": "u1", "access": false})");
    QTest::newRow("user none") << false << int(AccessNone) << QByteArray(R"({"username": "u1"})");
    QTest::newRow("group edit") << true << int(AccessEdit) << QByteArray(R"({"groupname": "u1", "access": true})");
}

void TestOwnerData::policyEntriesToJSON()
{
    QFETCH(bool, group);
    QFETCH(int, level);
    QFETCH(QByteArray, json);
    const UserPolicyEntry user(QStringLiteral("u1"), AccessLevel(level));
    const UserGroupPolicyEntry userGroup(QStringLiteral("u1"), AccessLevel(level));
    // The cast gives both branches the base type, so the reference binds to one of the two entries
    // without a copy, and the calls below go through the common interface.
    const PolicyEntry &entry = group ? static_cast<const PolicyEntry &>(userGroup) : user;
    QCOMPARE(entry.isGroup(), group);
    QCOMPARE_JSON(entry.toJSON(), QJsonValue(QJsonDocument::fromJson(json).object()));
    entry.clearDirty();
}

void TestOwnerData::policyEntriesFromJSON()
{
    // AccessNone writes no "access", which reads back as browse.
    UserPolicyEntry read;
    QVERIFY(read.fromJSON(UserPolicyEntry(QStringLiteral("u1"), AccessNone).toJSON()));
    QCOMPARE(read.getName(), QStringLiteral("u1"));
    QCOMPARE(read.getAccessLevel(), AccessBrowse);
    // The same entry is read again, and both name and level are replaced.
    QVERIFY(read.fromJSON(JSON::JSONToVariant(QByteArray(R"({"username": "u2", "access": true})"))));
    QCOMPARE(read.getName(), QStringLiteral("u2"));
    QCOMPARE(read.getAccessLevel(), AccessEdit);

    UserGroupPolicyEntry group;
    // A group looks for "groupname", so the "username" here is ignored and the name stays null.
    // The read still succeeds and takes the level.
    QVERIFY(group.fromJSON(JSON::JSONToVariant(QByteArray(R"({"username": "u2", "access": true})"))));
    QVERIFY(group.getName().isNull());
    QCOMPARE(group.getAccessLevel(), AccessEdit);
}

void TestOwnerData::policyValidity()
{
    QVERIFY(!UserPolicyEntry().isValid());
    // An empty name is not a null one: the empty literal gives a QString that is not null, which
    // is enough for a valid entry. A null name or the level AccessNone makes an entry invalid.
    QVERIFY(UserPolicyEntry(QLatin1String(""), AccessEdit).isValid());
    QVERIFY(!UserPolicyEntry(QStringLiteral("u"), AccessNone).isValid());
    QVERIFY(!UserGroupPolicyEntry(QString(), AccessBrowse).isValid());
}

QTEST_GUILESS_MAIN(TestOwnerData)
#include "tst_ownerdata.moc"
