/*
 * Checks how asset collections, their members and asset events are written to and read from JSON,
 * and how collections track changes. Written forms are compared either with fixture files or with
 * short literal texts. Collections remember which fields changed and can send just those, so many
 * tests call clearDirty after building a record and before the step under test. Events have no
 * such marks. Reading has a pattern worth knowing before changing it: absent ids fall back to -1,
 * while absent texts and lists keep their old values.
 */
#include "records/assets/AssetCollectionData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

// Fixed, because it appears in the fixture files; a generated id would differ on every run.
const QUuid collectionUuid(QStringLiteral("{6f1e8c1a-2b3c-4d5e-8f90-a1b2c3d4e5f6}"));

// The setters leave their change marks on the returned collection. Tests that look at marks or at
// the dirty form clear them first.
AssetCollectionData fullCollection()
{
    AssetCollectionData collection;
    collection.setId(3);
    collection.setUuid(collectionUuid);
    collection.setName(QStringLiteral("Selects"));
    collection.addMember(AssetCollectionMember(12, ClipAssetType, QStringLiteral("Take 1")));
    collection.addMember(AssetCollectionMember(13, ImageAssetType, QStringLiteral("Still")));
    return collection;
}

} // namespace

class TestAssetCollectionData : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void members_data();
    void members();
    void memberFromAnUnknownType();
    void removingMembers();
    void removingTheLastMemberIsSent();
    void readingCollections();
    void uuidReplacementWarns();

    void eventTypeTexts_data();
    void eventTypeTexts();
    void newEvents();
    void eventForms_data();
    void eventForms();
    void readingEvents();
};

// The flags select the form to write. A full form and a dirty form come from the same collection,
// so the fixtures differ just by what the flag leaves out.
void TestAssetCollectionData::forms_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");

    QTest::newRow("new") << true << 0 << "collection-new.json";
    QTest::newRow("full") << false << 0 << "collection-full.json";
    QTest::newRow("dirty-only") << false << int(SystemData::DirtyOnly) << "collection-dirty.json";
    // No display texts: the display bit changes nothing.
    QTest::newRow("display") << false << int(SystemData::DisplayText) << "collection-full.json";
}

void TestAssetCollectionData::forms()
{
    QFETCH(bool, empty);
    QFETCH(int, flags);
    QFETCH(QString, fixture);

    AssetCollectionData collection = empty ? AssetCollectionData() : fullCollection();
    // Building the collection marked its fields as changed. Clearing them and then renaming leaves
    // the name as the single change, which is what the dirty fixture shows; the full fixture
    // carries the new name as well.
    collection.clearDirty();
    if (!empty)
        collection.setName(QStringLiteral("Best selects"));
    QCOMPARE_GOLDEN(collection.toJSON(flags), "records/assets/golden/" + fixture);
}

void TestAssetCollectionData::members_data()
{
    QTest::addColumn<int>("assetId");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected");

    // Asset id -1, type 0 and an empty name are the unset values, and each drops its key, leaving
    // an empty object.
    QTest::newRow("default") << -1 << 0 << "" << QByteArray("{}");
    // Id 0 is a real value here and is written; -1 is the one that means none.
    QTest::newRow("asset ID 0, no name") << 0 << int(ClipAssetType) << ""
                                         << QByteArray(R"({"asset_id":0,"type":"clip"})");
    QTest::newRow("all") << 12 << int(SequenceAssetType) << "Cut"
                         << QByteArray(R"({"asset_id":12,"name":"Cut","type":"sequence"})");
}

void TestAssetCollectionData::members()
{
    QFETCH(int, assetId);
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);

    const AssetCollectionMember member(assetId, AssetDataType(type), name);
    QCOMPARE(JSON::VariantToJSON(member.toJSON(0)), expected);
    // Starts with values that no row uses, which separates keys that reset when absent from keys
    // that leave the old value in place.
    AssetCollectionMember read(99, FileAssetType, QStringLiteral("old"));
    QVERIFY(read.fromJSON(JSON::JSONToVariant(expected)));
    // An absent "asset_id" does not keep 99 but sets -1, as the default row shows.
    QCOMPARE(read.assetID(), assetId);
    // Absent "type" and "name" keep what was there.
    QCOMPARE(read.assetType(), type ? AssetDataType(type) : FileAssetType);
    QCOMPARE(read.name(), name.isEmpty() ? QStringLiteral("old") : name);

    AssetData asset;
    asset.setAssetID(assetId);
    asset.setAssetDataType(AssetDataType(type));
    // A member can also be made from an asset, taking id and type from it; the name is passed in
    // separately.
    QVERIFY(AssetCollectionMember(asset, name) == member);
}

// Type texts are matched with case, so "Clip" is not "clip". The member ends up with the unknown
// type and one warning, and reading carries on.
void TestAssetCollectionData::memberFromAnUnknownType()
{
    MessageCapture capture;
    AssetCollectionMember member;
    member.fromJSON(QVariantMap {{QStringLiteral("type"), QStringLiteral("Clip")}});
    QCOMPARE(member.assetType(), UnknownAssetType);
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith(QStringLiteral("unknown type of asset")));
}

// Removal looks for the same id and the same name. Three members go in, two calls each remove one,
// and one of the two equal "A" members remains.
void TestAssetCollectionData::removingMembers()
{
    AssetCollectionData collection;
    collection.addMember(AssetCollectionMember(12, ClipAssetType, QStringLiteral("A")));
    collection.addMember(AssetCollectionMember(12, ClipAssetType, QStringLiteral("A")));
    collection.addMember(AssetCollectionMember(13, ClipAssetType, QStringLiteral("B")));
    collection.clearDirty();
    QVERIFY(collection.containsAsset(13));
    QVERIFY(!collection.containsAsset(14));

    // The type is not compared; of two equal members only the first goes.
    collection.removeMember(AssetCollectionMember(13, FileAssetType, QStringLiteral("B")));
    collection.removeMember(AssetCollectionMember(12, ClipAssetType, QStringLiteral("A")));
    QCOMPARE(collection.members().size(), 1);
    QVERIFY(collection.containsAsset(12));
    QVERIFY(collection.isDirty(AssetCollectionMembers));

    collection.clearDirty();
    MessageCapture capture;
    // The id matches but the name does not, so nothing is removed. The collection must not be
    // marked either, as that would send an update without a change; a warning names the id and the
    // name that were sought.
    collection.removeMember(AssetCollectionMember(12, ClipAssetType, QStringLiteral("other")));
    QCOMPARE(collection.members().size(), 1);
    QVERIFY(!collection.isDirty());
    QCOMPARE(capture.warnings(),
        QStringList {
            QStringLiteral("Qorm::AssetCollectionData::removeMember: could not find member to remove 12 \"other\"")});
}

void TestAssetCollectionData::removingTheLastMemberIsSent()
{
    AssetCollectionData collection = fullCollection();
    collection.clearDirty();
    // Index 0 both times, because the second member moves up once the first has gone.
    collection.removeMember(collection.members().at(0));
    collection.removeMember(collection.members().at(0));
    QVERIFY(collection.members().isEmpty());

    // The update must carry the empty list, or the server keeps the old members.
    QCOMPARE(JSON::VariantToJSON(collection.toJSON(SystemData::DirtyOnly)),
        QByteArray(R"({"asset_collection_id":3,"members":[]})"));
    // The full form still sends no empty list.
    QVERIFY(!collection.toJSON(0).toMap().contains(QStringLiteral("members")));

    // The receiving side starts with two members. A present but empty list clears them and marks
    // the field, unlike an absent key, which keeps them.
    AssetCollectionData read = fullCollection();
    read.clearDirty();
    read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(collection.toJSON(SystemData::DirtyOnly))));
    QVERIFY(read.members().isEmpty());
    QVERIFY(read.isDirty(AssetCollectionMembers));
}

void TestAssetCollectionData::readingCollections()
{
    AssetCollectionData collection = fullCollection();
    collection.clearDirty();
    // The map has a name and nothing else. The id falls back to -1 and makes the collection
    // invalid, while both members stay and the name is the one field marked.
    collection.fromJSON(QVariantMap {{QStringLiteral("name"), QStringLiteral("Renamed")}});
    QCOMPARE(collection.id(), -1);
    QVERIFY(!collection.isValid());
    QCOMPARE(collection.members().size(), 2);
    QCOMPARE(collection.dirty(), QSet<int> {AssetCollectionName});

    AssetCollectionData read;
    read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(fullCollection().toJSON(0))));
    QCOMPARE(read.id(), 3);
    QCOMPARE(read.uuid(), collectionUuid);
    QCOMPARE(read.name(), QStringLiteral("Selects"));
    QCOMPARE(read.members(), fullCollection().members());
    // Reading marks each field it changed, but the id has no mark of its own here.
    QCOMPARE(read.dirty(), (QSet<int> {AssetCollectionUuid, AssetCollectionName, AssetCollectionMembers}));

    // Id 0 is valid for a collection; the invalid value is -1.
    read.setId(0);
    QVERIFY(read.isValid());
}

// Setting an id on a collection that has none, and setting the same id again, are both silent. The
// warning comes when a different id takes the place of an existing one.
void TestAssetCollectionData::uuidReplacementWarns()
{
    MessageCapture capture;
    AssetCollectionData collection;
    collection.setUuid(collectionUuid);
    collection.setUuid(collectionUuid);
    QVERIFY(capture.warnings().isEmpty());
    collection.setUuid(QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}")));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("AssetCollectionData::setUuid replacing non-null uuid")});
}

// A sample of the numbers and their texts. The numbers are spelled out instead of using the enum
// names, so a shifted enum value fails here.
void TestAssetCollectionData::eventTypeTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    QTest::newRow("unknown") << 0 << "unknown";
    QTest::newRow("scan") << 1 << "scan";
    QTest::newRow("transcode_create") << 5 << "transcode_create";
    QTest::newRow("comment") << 7 << "comment";
    QTest::newRow("backedup") << 31 << "backedup";
    QTest::newRow("drag_and_drop") << 34 << "drag_and_drop";
}

// Each row is checked in both directions, and neither direction may warn for a known type.
void TestAssetCollectionData::eventTypeTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);

    MessageCapture capture;
    QCOMPARE(assetEventTypeToString(AssetEventType(type)), text);
    QCOMPARE(int(assetEventTypeFromString(text)), type);
    QVERIFY(capture.warnings().isEmpty());
}

void TestAssetCollectionData::newEvents()
{
    // One second is taken off so that the comparison also holds if the event's time is kept in
    // whole seconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // A null time asks for the current time, in UTC. The constructor also creates a fresh uuid,
    // since no event id exists yet.
    const AssetEventData deleted(
        AssetEventDeleted, 12, QStringLiteral("ann"), QStringLiteral("clip"), QStringLiteral("gone"), QDateTime());
    QVERIFY(deleted.eventTime() >= before);
    QCOMPARE(deleted.eventTime().timeSpec(), Qt::UTC);
    QVERIFY(!deleted.uuid().isNull());
    QCOMPARE(deleted.eventID(), -1);
    QCOMPARE(deleted.linkedAssetID(), -1);
    // Valid although the event id is still -1, so validity does not depend on that id.
    QVERIFY(deleted.isValid());
    const QVariantMap map = deleted.toJSON(0).toMap();
    // The exact set of keys: the event id and the linked asset id are both -1 and are left out.
    QCOMPARE(QSet<QString>(map.keyBegin(), map.keyEnd()),
        (QSet<QString> {"event_uuid", "event_type", "time", "asset_id", "user", "comment", "name"}));

    const AssetEventData download(AssetEventProxyDownload, 12, 13, QStringLiteral("ann"), QString(), QString());
    QCOMPARE(download.linkedAssetID(), 13);
    QVERIFY(download.uuid() != deleted.uuid());
    // The linked asset is available from the object but is not part of what is written, even when
    // it is set.
    QVERIFY(!download.toJSON(0).toMap().contains(QStringLiteral("linked_asset_id")));
    QVERIFY(!AssetEventData().isValid());
}

void TestAssetCollectionData::eventForms_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");

    QTest::newRow("new") << true << 0 << "event-new.json";
    QTest::newRow("full") << false << 0 << "event-full.json";
    // Events keep no marks: every bit gives the full form.
    QTest::newRow("dirty-only") << false << int(SystemData::DirtyOnly) << "event-full.json";
    QTest::newRow("display") << false << int(SystemData::DisplayText) << "event-full.json";
}

void TestAssetCollectionData::eventForms()
{
    QFETCH(bool, empty);
    QFETCH(int, flags);
    QFETCH(QString, fixture);

    // This constructor takes every value, including uuid and time, so the output is the same on
    // each run and can be compared with a fixture.
    const AssetEventData event = empty
        ? AssetEventData()
        : AssetEventData(7, QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}")), 12, 13, AssetEventCopied,
            QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1, 500), Qt::UTC), QStringLiteral("ann"), QStringLiteral("Take 1"),
            QStringLiteral("to archive"));
    QCOMPARE_GOLDEN(event.toJSON(flags), "records/assets/golden/" + fixture);
}

void TestAssetCollectionData::readingEvents()
{
    MessageCapture capture;
    // Type 6 has a place in the enum's range but no text, which makes it suited to testing the
    // fallback.
    AssetEventData event(6, QUuid(), 1, 2, AssetEventType(6), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC),
        QStringLiteral("u"), QStringLiteral("n"), QStringLiteral("c"));
    // A type without a text goes out as "unknown" and comes back as 0.
    const QVariantMap written = event.toJSON(0).toMap();
    QCOMPARE(written.value(QStringLiteral("event_type")).toString(), QStringLiteral("unknown"));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("unknown type of asset event 6")});
    event.fromJSON(written);
    QCOMPARE(event.eventType(), AssetEventUnknown);

    // Case-sensitive; an unparsable time keeps the old one; "comments" wins over "comment".
    event.fromJSON(QVariantMap {{QStringLiteral("event_type"), QStringLiteral("Scan")},
        {QStringLiteral("time"), QStringLiteral("yesterday")}, {QStringLiteral("comment"), QStringLiteral("one")},
        {QStringLiteral("comments"), QStringLiteral("two")}});
    QCOMPARE(event.eventType(), AssetEventUnknown);
    // "yesterday" cannot be parsed, so the time given at construction stays.
    QCOMPARE(event.eventTime(), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(event.comments(), QStringLiteral("two"));
    // Absent ids are reset to -1, whereas the absent user below keeps "u".
    QCOMPARE(event.eventID(), -1);
    QCOMPARE(event.assetID(), -1);
    QCOMPARE(event.user(), QStringLiteral("u"));
    QVERIFY(capture.warnings().contains(QStringLiteral("assetEventTypeFromString:unknown type \"Scan\"")));
    QVERIFY(
        capture.warnings().contains(QStringLiteral("AssetEventData::fromJSON: use 'comment' rather than 'comments'")));

    // A complete, well-formed event after the odd ones. The uuid is written without braces and
    // still equals the braced constant.
    event.fromJSON(JSON::JSONToVariant(QByteArray(R"({"event_type": "drag_and_drop", "event_id": 4,
        "event_uuid": "11111111-2222-3333-4444-555555555555", "time": "2026-05-04T03:02:01Z"})")));
    QCOMPARE(event.eventType(), AssetEventDragAndDrop);
    QCOMPARE(event.eventID(), 4);
    QCOMPARE(event.uuid(), QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}")));
    QCOMPARE(event.eventTime(), QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1), Qt::UTC));

    QString debugText;
    QDebug(&debugText) << event;
    // Just the beginning is compared, which keeps the test independent of how the time is printed.
    QVERIFY(debugText.startsWith(QStringLiteral("AssetEventa: Type: \"drag_and_drop\" User: \"u\" Time:")));
}

QTEST_GUILESS_MAIN(TestAssetCollectionData)
#include "tst_assetcollectiondata.moc"
