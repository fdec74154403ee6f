/*
 * Checks an image essence's JSON form, its reading, its dirty marks and its detaching from the
 * database. Most tests start from fullImage(), which fills one record with known values, and
 * forms() compares the output with stored golden files row by row. The tests of the dirty-only
 * form clear the marks first, so that the marks left by the setters in fullImage() have no say in
 * the result.
 */
#include "records/assets/ImageEssenceData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

namespace {

const QString thumbnailId = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef.png");

ImageEssenceData fullImage()
{
    FileData file(Util::FileType::fromSuffix(QStringLiteral("png")), 2048, "2:0123456789abcdef0123456789abcdef",
        QDateTime(), QDateTime(), false);
    // The ID goes in before the file is wrapped in a location; reading() expects this 5 back from
    // the image's fileID().
    file.setFileID(5);
    ImageEssenceData image;
    image.setEssenceID(8);
    image.setFileLocationData(FileLocationData(file));
    image.assetData().setComments(QStringLiteral("Still"));
    image.setFrameSize(Media::FrameSize(1920, 1080));
    image.setPreviewThumbnailID(thumbnailId);
    return image;
}

} // namespace

class TestImageEssenceData : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void dirtyOnly();
    void settersMark();
    void reading();
    void readingPassesTheAssetsResultOn();
    void clearingAndDetaching();
};

void TestImageEssenceData::forms_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("fixture");

    QTest::newRow("new") << true << 0 << "imageessence-new.json";
    QTest::newRow("full") << false << 0 << "imageessence-full.json";
    QTest::newRow("dirty-only") << false << int(SystemData::DirtyOnly) << "imageessence-dirty.json";
    QTest::newRow("display") << false << int(SystemData::DisplayText) << "imageessence-display.json";
}

void TestImageEssenceData::forms()
{
    QFETCH(bool, empty);
    QFETCH(int, flags);
    QFETCH(QString, fixture);

    MessageCapture capture;
    ImageEssenceData image = empty ? ImageEssenceData() : fullImage();
    // Clearing before marking leaves the thumbnail as the one mark, so the dirty-only row shows
    // what a changed thumbnail alone writes.
    image.clearDirty();
    image.markDirty(ImageEssenceThumbnail);
    QCOMPARE_GOLDEN(image.toJSON(flags), "records/assets/golden/" + fixture);
}

void TestImageEssenceData::dirtyOnly()
{
    ImageEssenceData image = fullImage();
    image.clearDirty();
    const QVariantMap map = image.toJSON(SystemData::DirtyOnly).toMap();
    QVERIFY(!map.contains(QStringLiteral("thumbnail")));
    QVERIFY(!map.contains(QStringLiteral("thumbnail_path")));
    // Width and height are written even with no mark set, while the unmarked thumbnail and its
    // path are left out.
    QCOMPARE(map.value(QStringLiteral("width")).toInt(), 1920);
    QCOMPARE(map.value(QStringLiteral("height")).toInt(), 1080);
    QVERIFY(!map.contains(QStringLiteral("essence_id")));
}

void TestImageEssenceData::settersMark()
{
    ImageEssenceData image;
    image.setFrameSize(Media::FrameSize(1920, 1080));
    // One call sets two marks, since width and height are tracked as separate fields.
    QCOMPARE(image.dirty(), (QSet<int> {ImageEssenceWidth, ImageEssenceHeight}));
    image.clearDirty();
    image.setFrameSize(Media::FrameSize(1920, 1080));
    // A null ID over the empty one of a new record counts as no change, just as the repeated frame
    // size does.
    image.setPreviewThumbnailID(QString());
    QVERIFY(!image.isDirty());
    // Setting an image marks the thumbnail even when the image is null; unlike the ID setter, this
    // one does not need a different value.
    image.setPreviewThumbnail(QImage());
    QCOMPARE(image.dirty(), QSet<int> {ImageEssenceThumbnail});
}

void TestImageEssenceData::reading()
{
    MessageCapture capture;
    const ImageEssenceData image = fullImage();
    ImageEssenceData read;
    // Going through JSON text, not just the variant, makes the values arrive in the types the
    // parser produces.
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(image.toJSON(0)))));
    QCOMPARE(read.imageID(), 8);
    QVERIFY(read.isValid());
    QCOMPARE(read.fileID(), 5);
    QCOMPARE(read.assetData().comments(), QStringLiteral("Still"));
    QCOMPARE(read.previewThumbnailID(), thumbnailId);
    QCOMPARE(read.frameSize().width(), 1920);
    // Reading marks the thumbnail but not the size, so a record fresh from JSON is already dirty.
    QVERIFY(read.isDirty(ImageEssenceThumbnail));
    QVERIFY(!read.isDirty(ImageEssenceWidth));

    // The same object is read again: the missing size keys reset 1920 x 1080 to 0 x 0, and an
    // image ID of 0 is not valid.
    QVERIFY(read.fromJSON(JSON::JSONToVariant(QByteArray(R"({"image_id": 0})"))));
    QCOMPARE(read.frameSize().width(), 0);
    QCOMPARE(read.frameSize().height(), 0);
    QVERIFY(!read.isValid());
}

void TestImageEssenceData::readingPassesTheAssetsResultOn()
{
    MessageCapture capture;
    ImageEssenceData image;
    // A custom date that does not parse fails the asset's reading.
    QVERIFY(!image.fromJSON(JSON::JSONToVariant(QByteArray(R"({"image_id": 8, "width": 640, "height": 480,
        "thumbnail": "t.png", "asset": {"comment": "Still", "custom": {"shot": "March"},
        "customtypes": {"shot": "QDate"}}})"))));
    // What was read stays set.
    QCOMPARE(image.imageID(), 8);
    // The comment survives although it belongs to the very asset whose reading failed.
    QCOMPARE(image.assetData().comments(), QStringLiteral("Still"));
    QCOMPARE(image.frameSize().width(), 640);
    QCOMPARE(image.previewThumbnailID(), QStringLiteral("t.png"));
}

void TestImageEssenceData::clearingAndDetaching()
{
    ImageEssenceData image = fullImage();
    image.assetData().setComments(QStringLiteral("changed"));
    image.assetData().setAssetID(4);
    QVERIFY(image.assetData().isDirty());
    // Clearing the image also clears the marks of the asset it holds; the check before this line
    // proves there were some.
    image.clearDirty();
    QVERIFY(!image.isDirty());
    QVERIFY(!image.assetData().isDirty());

    // Detaching resets the IDs of the image, its file and its asset to -1, and does so without
    // marking anything as changed.
    image.detachFromDatabase();
    QCOMPARE(image.imageID(), -1);
    QCOMPARE(image.fileID(), -1);
    QCOMPARE(image.assetData().assetID(), -1);
    QVERIFY(!image.isDirty());
}

QTEST_GUILESS_MAIN(TestImageEssenceData)
#include "tst_imageessencedata.moc"
