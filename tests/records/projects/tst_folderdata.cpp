/*
 * Checks how folders, and folders given by an absolute path, are written as JSON, read back and
 * judged valid. Most tests start from the filled folder of fullFolder(), whose setters leave their
 * marks, so tests about changes call clearDirty() first. Golden files hold the larger results and
 * small objects are compared in place. The reading table shows which fields survive a missing key
 * and which are reset.
 */
#include "records/projects/FolderData.h"

#include "GoldenJson.h"
#include "util/json/JSON.h"

#include <QJsonObject>
#include <QTest>

using namespace Qorm;

namespace {

FolderData fullFolder()
{
    // A fixed time in UTC keeps the golden files independent of the clock and time zone of the
    // machine.
    const QDateTime seen(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    FolderData folder;
    folder.setProjectID(2);
    folder.setDatabaseFolderID(5);
    folder.setParentFolderID(3);
    folder.setName(QStringLiteral("Rushes"));
    folder.setMulticamSyncMethod(QStringLiteral("timecode"));
    folder.setVendorData({VendorData(QStringLiteral("avid"), QStringLiteral("bin"), QStringLiteral("b1"), seen, seen)});
    folder.setJSONData(QVariantMap {
        {QStringLiteral("colour"), QStringLiteral("red")}, {QStringLiteral("order"), QVariantList {1, 2}}});
    folder.setUuid(QUuid(QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}")));
    folder.setChildItems(4);
    return folder;
}

} // namespace

class TestFolderData : public QObject
{
    Q_OBJECT

private slots:
    void newFolder();
    void fullForm();
    void clearedFieldsInTheUpdateForm();
    void parentZeroIsNull();
    void equalVendorDataDoesNotMark();
    void reading_data();
    void reading();
    void validity();
    void absoluteFolder();
};

void TestFolderData::newFolder()
{
    FolderData folder;
    // Unset IDs are left out, so an untouched folder is an empty object in both forms.
    QCOMPARE_JSON(folder.toJSON(0), QJsonValue(QJsonObject()));
    QCOMPARE_JSON(folder.toJSON(SystemData::DirtyOnly), QJsonValue(QJsonObject()));
}

void TestFolderData::fullForm()
{
    const FolderData folder = fullFolder();
    QVERIFY(folder.isValid());
    // No clearDirty() has run here, so the set fields are still marked. Both flag values must
    // match the same golden file.
    for (int flags : {0, 1})
        QCOMPARE_GOLDEN(folder.toJSON(flags), "records/projects/golden/folder-full.json");
    FolderData read;
    // Going through JSON text, not just a variant, also tests values that JSON has no type for,
    // such as the UUID and the dates.
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(folder.toJSON(0)))));
    QCOMPARE_GOLDEN(read.toJSON(0), "records/projects/golden/folder-full.json");
    for (int field : {FolderName, FolderParentFolderID, FolderJSONData, FolderVendorData, FolderMulticamSyncMethod})
        QVERIFY(read.isDirty(field));
}

void TestFolderData::clearedFieldsInTheUpdateForm()
{
    FolderData folder = fullFolder();
    // Without this the marks from fullFolder() would remain, and the update would hold more than
    // the five fields cleared below.
    folder.clearDirty();
    folder.setParentFolderID(-1);
    folder.setName(QString());
    folder.setMulticamSyncMethod(QString());
    folder.setVendorData({});
    folder.setJSONData(QVariant());
    QCOMPARE_GOLDEN(folder.toJSON(SystemData::DirtyOnly), "records/projects/golden/folder-dirty.json");
    const QVariantMap full = folder.toJSON(0).toMap();
    // The full form leaves out cleared fields, so it cannot tell a cleared field from one that was
    // not set.
    for (const char *key : {"parent_folder_id", "name", "multicam_sync_method", "vendor_data", "json_metadata"})
        QVERIFY2(!full.contains(QLatin1String(key)), key);
}

void TestFolderData::parentZeroIsNull()
{
    FolderData folder;
    // Parent 0 is written as an explicit null in both forms, unlike -1, which the full form leaves
    // out.
    folder.setParentFolderID(0);
    for (int flags : {0, 1})
        QCOMPARE_JSON(
            folder.toJSON(flags), QJsonValue(QJsonObject {{QStringLiteral("parent_folder_id"), QJsonValue()}}));
}

void TestFolderData::equalVendorDataDoesNotMark()
{
    FolderData folder = fullFolder();
    folder.clearDirty();
    const QList<VendorData> same = folder.vendorData();
    // The setter compares first, so storing an equal list is no change.
    folder.setVendorData(same);
    QVERIFY(!folder.isDirty());
}

void TestFolderData::reading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("parent");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("vendorItems");
    // Each row is read over a full folder. With no keys, name "Rushes" and parent 3 stay, but the
    // item count drops from 4 to -1 and the vendor data is emptied.
    QTest::newRow("empty keeps name and ids") << QByteArray("{}") << "Rushes" << 3 << -1 << 0;
    QTest::newRow("vendor data one map") << QByteArray(R"({"vendor_data": {"vendor": "a"}})") << "Rushes" << 3 << -1
                                         << 1;
    QTest::newRow("vendor data null") << QByteArray(R"({"vendor_data": null})") << "Rushes" << 3 << -1 << 0;
    // A null parent is not the same as a missing one: null sets -1, while a missing key keeps 3.
    QTest::newRow("parent null") << QByteArray(R"({"parent_folder_id": null, "items": 2})") << "Rushes" << -1 << 2 << 0;
    // A count that is not a number is read as -1.
    QTest::newRow("name") << QByteArray(R"({"name": "B", "items": "x"})") << "B" << 3 << -1 << 0;
}

void TestFolderData::reading()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    QFETCH(int, parent);
    QFETCH(int, items);
    QFETCH(int, vendorItems);
    FolderData folder = fullFolder();
    QVERIFY(folder.fromJSON(JSON::JSONToVariant(json)));
    QCOMPARE(folder.name(), name);
    QCOMPARE(folder.parentFolderID(), parent);
    QCOMPARE(folder.childItems(), items);
    QCOMPARE(folder.vendorData().size(), vendorItems);
    // The two IDs are in no row and must keep their values. The fields checked after them are
    // reset by a missing key.
    QCOMPARE(folder.projectID(), 2);
    QCOMPARE(folder.databaseFolderID(), 5);
    QVERIFY(folder.multicamSyncMethod().isEmpty());
    QVERIFY(!folder.jsonData().isValid());
    QVERIFY(folder.uuid().isNull());
}

void TestFolderData::validity()
{
    FolderData folder = fullFolder();
    folder.setUuid(QUuid());
    QVERIFY(!folder.isValid());
    // The folder is rebuilt so that the project ID is the one thing wrong; a null UUID was enough
    // to fail above.
    folder = fullFolder();
    folder.setProjectID(0);
    QVERIFY(!folder.isValid());
}

void TestFolderData::absoluteFolder()
{
    AbsoluteFolderData folder;
    folder.setProjectID(3);
    folder.setPath(QStringLiteral("/a/b"));
    folder.setDatabaseFolderID(9);
    folder.setChildItems(2);
    // An absolute folder writes its project and path. The folder ID 9 and the item count 2 stay
    // out.
    QCOMPARE_JSON(folder.toJSON(0),
        QJsonValue(QJsonObject {{QStringLiteral("project_id"), 3}, {QStringLiteral("path"), QStringLiteral("/a/b")}}));
    folder.clearDirty();
    // A cleared path is sent as empty text. The project ID goes along although its mark was
    // cleared.
    folder.setPath(QString());
    QCOMPARE_JSON(folder.toJSON(SystemData::DirtyOnly),
        QJsonValue(QJsonObject {{QStringLiteral("project_id"), 3}, {QStringLiteral("path"), QString()}}));

    // Gives the reader something to reset: the UUID is missing from the JSON and must become null,
    // while folder ID and item count are kept.
    folder.setUuid(QUuid::createUuid());
    QVERIFY(folder.fromJSON(JSON::JSONToVariant(QByteArray(R"({"project_id": 4, "path": "/c"})"))));
    QCOMPARE(folder.projectID(), 4);
    QCOMPARE(folder.path(), QStringLiteral("/c"));
    // The name of an absolute folder is its whole path.
    QCOMPARE(folder.name(), QStringLiteral("/c"));
    QVERIFY(folder.uuid().isNull());
    QCOMPARE(folder.databaseFolderID(), 9);
    QCOMPARE(folder.childItems(), 2);
}

QTEST_GUILESS_MAIN(TestFolderData)
#include "tst_folderdata.moc"
