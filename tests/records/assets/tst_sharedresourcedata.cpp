/*
 * Checks a shared resource's JSON forms, when its ID is written, how its setters mark fields, and
 * its reading. fullResource() supplies a filled record, and forms() compares the output with
 * golden files row by row. Tests that look at marks clear them first, since building a record sets
 * some of its own. Reading and setting follow different rules: a setter given the same UUID marks
 * nothing, while reading marks a field even when its value is unchanged.
 */
#include "records/assets/SharedResourceData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

const QUuid resourceUuid(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));

SharedResourceData fullResource()
{
    SharedResourceData resource;
    resource.setDatabaseID(12);
    resource.setUuid(resourceUuid);
    resource.setFileName(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.pdf"));
    resource.setResourceType(QStringLiteral("document"));
    // This is 3,221,225,472 bytes, more than a signed 32-bit number holds, so a size squeezed
    // through an int on its way to JSON or back would fail. The suffix makes the product itself 64
    // bits wide.
    resource.setFileSize(3ULL * 1024 * 1024 * 1024);
    resource.setName(QStringLiteral("Call sheet"));
    resource.setThumbnailID(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.png"));
    return resource;
}

} // namespace

class TestSharedResourceData : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void databaseIdKey_data();
    void databaseIdKey();
    void thumbnailImageMarksItsID();
    void uuid();
    void reading();
};

void TestSharedResourceData::forms_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");

    QTest::newRow("new") << true << 0 << "sharedresource-new.json";
    QTest::newRow("full") << false << 0 << "sharedresource-full.json";
    QTest::newRow("dirty-only") << false << int(SystemData::DirtyOnly) << "sharedresource-dirty.json";
    // No display texts: the display bit changes nothing.
    QTest::newRow("display") << false << int(SystemData::DisplayText) << "sharedresource-full.json";
}

void TestSharedResourceData::forms()
{
    QFETCH(bool, empty);
    QFETCH(int, flags);
    QFETCH(QString, fixture);

    SharedResourceData resource = empty ? SharedResourceData() : fullResource();
    // The name is changed after the clearing, so it is the one mark the dirty-only row sees. The
    // full forms of a filled record carry this new name too.
    resource.clearDirty();
    if (!empty)
        resource.setName(QStringLiteral("Call sheet, day 2"));
    QCOMPARE_GOLDEN(resource.toJSON(flags), "records/assets/golden/" + fixture);
}

void TestSharedResourceData::databaseIdKey_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("written");

    // An ID of 0 is written although it is not valid; the negative one is left out.
    QTest::newRow("0") << 0 << true;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("12") << 12 << true;
}

void TestSharedResourceData::databaseIdKey()
{
    QFETCH(int, id);
    QFETCH(bool, written);

    SharedResourceData resource;
    resource.setDatabaseID(id);
    QCOMPARE(resource.isValid(), id > 0);
    // The ID follows the same rule in both forms: the dirty-only one needs it to say which record
    // the changes belong to.
    for (int flags : {0, int(SystemData::DirtyOnly)}) {
        const QVariantMap map = resource.toJSON(flags).toMap();
        QCOMPARE(map.contains(QStringLiteral("id")), written);
        if (written)
            QCOMPARE(map.value(QStringLiteral("id")).toInt(), id);
    }
}

void TestSharedResourceData::thumbnailImageMarksItsID()
{
    SharedResourceData resource = fullResource();
    resource.clearDirty();
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    resource.setThumbnail(image);
    // Setting the same image twice leaves the set of marks as one call would.
    resource.setThumbnail(image);
    QCOMPARE(resource.dirty(), QSet<int> {SharedResourceDataThumbnailID});
    // The marked thumbnail brings its path along, and the unmarked ID 12 is written as well. The
    // folder images-4d ends in the same two characters as the thumbnail's name before its suffix.
    QCOMPARE(JSON::VariantToJSON(resource.toJSON(SystemData::DirtyOnly)),
        QByteArray(R"({"id":12,"thumbnail":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.png",)"
                   R"("thumbnail_path":"images/images-4d/0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.png"})"));
}

void TestSharedResourceData::uuid()
{
    MessageCapture capture;
    SharedResourceData resource;
    resource.setUuid(resourceUuid);
    resource.clearDirty();
    // The UUID already held is set again, which neither marks the record nor warns.
    resource.setUuid(resourceUuid);
    QVERIFY(!resource.isDirty());
    QVERIFY(capture.warnings().isEmpty());

    const QUuid other(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    resource.setUuid(other);
    // The warning does not stop the change: the new UUID is taken and marked.
    QCOMPARE(resource.uuid(), other);
    QVERIFY(resource.isDirty(SharedResourceDataUuid));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("SharedResourceData::setUuid replacing non-null uuid")});

    // Reading replaces it without a word.
    resource.fromJSON(QVariantMap {{QStringLiteral("uuid"), QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")}});
    QCOMPARE(resource.uuid(), resourceUuid);
    // The count is still the one warning from the setter, so reading added none.
    QCOMPARE(capture.warnings().size(), 1);
}

void TestSharedResourceData::reading()
{
    SharedResourceData resource = fullResource();
    // The record keeps its values and loses only its marks, so the mark found below can come only
    // from the reading.
    resource.clearDirty();
    resource.fromJSON(QVariantMap {{QStringLiteral("name"), QStringLiteral("Call sheet")}});
    // Marked although unchanged; the ID is gone, the rest stays.
    QCOMPARE(resource.dirty(), QSet<int> {SharedResourceDataName});
    QCOMPARE(resource.databaseID(), -1);
    QCOMPARE(resource.resourceType(), QStringLiteral("document"));

    SharedResourceData read;
    // The trip through JSON text shows that the large file size survives as a number in full.
    read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(fullResource().toJSON(0))));
    QCOMPARE(read.databaseID(), 12);
    QCOMPARE(read.uuid(), resourceUuid);
    QCOMPARE(read.fileName(), fullResource().fileName());
    QCOMPARE(read.fileSize(), 3ULL * 1024 * 1024 * 1024);
    QCOMPARE(read.resourceType(), QStringLiteral("document"));
    QCOMPARE(read.name(), QStringLiteral("Call sheet"));
    QCOMPARE(read.thumbnailID(), fullResource().thumbnailID());
    // The marks are given as bare numbers, so renumbering the field constants breaks this check
    // even if reading still works. A record just read is dirty until its marks are cleared.
    QCOMPARE(read.dirty(), (QSet<int> {1, 2, 3, 4, 6, 7}));
}

QTEST_GUILESS_MAIN(TestSharedResourceData)
#include "tst_sharedresourcedata.moc"
