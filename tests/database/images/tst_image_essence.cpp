// The image table: its columns and conversions, images created with the asset they take or get,
// loads with their asset, updates that raise the asset's revision, deletion with the asset, and
// every write of row and asset together: a failed asset write leaves no row change behind.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "TestFixtures.h"

#include "database/assets/Asset.h"
#include "database/core/Connection.h"
#include "database/files/FileData.h"
#include "database/images/ImageEssence.h"

#include <QtTest>

#include <memory>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::ImageEssenceData;

// QFETCH and addColumn carry values in a QVariant, and Qt takes an enum there only once it is
// declared as a metatype. The injector event and the field enum are columns of the tables below.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)
Q_DECLARE_METATYPE(DatabaseTest::FailureInjector::Event)
Q_DECLARE_METATYPE(Qorm::ImageEssenceDataField)

namespace {

const QString gImages = QStringLiteral("velmorant.images");
const QString gAssets = QStringLiteral("velmorant.assets");
const QString gFiles = QStringLiteral("velmorant.files");
const QString gLinks = QStringLiteral("velmorant.link_files_assets");
// These tables are emptied before each test row, so that checks on exact counts, such as one image
// or no file, hold. A test that comes to write to a further table needs it added here.
const QStringList gTables = {gImages, gLinks, gFiles, gAssets, QStringLiteral("velmorant.link_assets_sites"),
    QStringLiteral("velmorant.sites"), QStringLiteral("velmorant.files_in_media_spaces"),
    QStringLiteral("velmorant.media_space_locations"), QStringLiteral("qorm_custom.link_custom_asset_meta_data")};

// The record exists in memory only: it has no ids until createFileData or createEx stores it.
// Tests use this to choose between a file that is already stored and one that the call has to
// store itself.
Qorm::FileData newFile(const QByteArray &digest)
{
    Qorm::FileData file(Util::FileType::fromSuffix(QStringLiteral("png")), 2048,
        Qorm::Hash(Qorm::Hash::V1, digest).toVersionedString(), QDateTime(QDate(2024, 2, 1), QTime(9, 30), Qt::UTC),
        QDateTime(QDate(2024, 2, 2), QTime(10, 45), Qt::UTC), false);
    // The asset starts as a file asset. That is the kind the create calls may turn into an image
    // asset, and the kind the failure tests expect to find again.
    file.assetData().setAssetDataType(Qorm::FileAssetType);
    return file;
}

const QByteArray gDigest("0123456789abcdef0123456789abcdef");
const QByteArray gOtherDigest("fedcba9876543210fedcba9876543210");

// An image of the file, 1920 x 1080 with a preview thumbnail, and a comment on its own asset.
ImageEssenceData newImage(const Qorm::FileData &file)
{
    ImageEssenceData image;
    // The image sees the file as it is at this moment. A file that has gone through createFileData
    // brings its ids along, so the order of the two calls matters in the tests.
    image.setFileLocationData(Qorm::FileLocationData(file));
    image.setFrameSize(Media::FrameSize(1920, 1080));
    image.setPreviewThumbnailID(QStringLiteral("thumb-a"));
    // Set on the image's asset data and not on the file's, so that finding the text in the file's
    // asset row proves that the values were carried over.
    image.assetData().setComments(QStringLiteral("Still"));
    return image;
}

// toInt() turns a NULL or a text that is no number into 0, so this helper suits only expectations
// other than 0.
int storedInt(DirectConnection &direct, const QString &statement, const QList<QVariant> &values)
{
    return direct.value(statement, values).toInt();
}

} // namespace

// The tests prepare rows through createFileData or straight through a DirectConnection, make the
// call under test, and read the tables back through a DirectConnection, so the stored result is
// not judged by the code that wrote it. StatementLog tells a refusal by the id alone from one that
// needed a look at the database. FailureInjector makes one kind of write on one table fail, to
// show that the writes of a call stand or fall together.
class TestImageEssence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void fields();
    void fromDBValue_data();
    void fromDBValue();

    void createExTakesFileAsset();
    void createExRefused_data();
    void createExRefused();
    void createExTwice();
    void createExFailedStepLeavesNothing_data();
    void createExFailedStepLeavesNothing();
    void createImageEssence();
    void createImageEssenceRefused_data();
    void createImageEssenceRefused();

    void load();
    void loadRefused_data();
    void loadRefused();

    void update_data();
    void update();
    void updateNothingMarked();
    void updateRefused_data();
    void updateRefused();
    void updateAssetData();
    void updateAssetDataFailedAssetWrite();

    void deleteWithAsset();
    void deleteFailedRowKeepsAsset();
    void deleteRefused();

private:
    // Image 31 of file 21 and asset 700 (revision 4, last modified 2024-03-01 10:00 UTC),
    // stored behind the program's back.
    void storeImage(const QVariant &width = 640);

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // In this notation the sign is turned round: "ZUR-1" is one hour east of UTC. A stored 10:00
    // wrongly taken for local time would come out as 09:00 UTC, which load() would notice; under
    // UTC itself the two readings would agree.
    PinnedTimeZone m_zone {"ZUR-1"};
};

// The order counts: the fixture server has to be chosen before the program's connection is opened.
// When a check fails here, QtTest runs none of the test functions.
void TestImageEssence::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Runs before each row of a data table, not just once per function. Emptying at the start means
// that a test which stopped halfway cannot disturb the next one.
void TestImageEssence::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
}

void TestImageEssence::cleanupTestCase()
{
    // initTestCase may have stopped before it asked for the connection. Asking haveInstance()
    // first avoids removing one that was never made.
    if (Connection::haveInstance())
        Connection::remove();
}

// A failed QVERIFY returns from this helper only, so the calling test is marked as failed but goes
// on. No row is written to the link table: tests that look at the file's asset link store their
// file with createFileData.
void TestImageEssence::storeImage(const QVariant &width)
{
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, asset_type, revision, last_modified) "
                                       "VALUES (700, 2, 4, '2024-03-01 10:00:00')")));
    // File and image both name asset 700, the same state that createEx leaves when an image takes
    // over its file's asset.
    QVERIFY(
        direct.exec(QStringLiteral("INSERT INTO velmorant.files (file_id, hash, asset_id) VALUES (21, 'h21', 700)")));
    // The width is bound as a value, so a test can store one the program would not keep, such as
    // -10. The other columns are fixed, and several tests compare with them.
    QVERIFY2(direct.exec(QStringLiteral("INSERT INTO velmorant.images (image_id, file_id, asset_id, thumbnail, width, "
                                        "height) VALUES (31, 21, 700, 'thumb-31', ?, 480)"),
                 {width}),
        qPrintable(direct.lastError()));
}

// DATA_TYPE holds the bare type name without length or sign: a varchar(64) reads as varchar and an
// unsigned int as int. Changes of those pass unnoticed here.
void TestImageEssence::columnTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    QTest::newRow("image_id") << "image_id"
                              << "int";
    QTest::newRow("file_id") << "file_id"
                             << "int";
    QTest::newRow("asset_id") << "asset_id"
                              << "int";
    QTest::newRow("thumbnail") << "thumbnail"
                               << "varchar";
    QTest::newRow("width") << "width"
                           << "int";
    QTest::newRow("height") << "height"
                            << "int";
}

// Asks the server for the schema it really has. The program's own list of columns is checked
// separately in fields().
void TestImageEssence::columnTypes()
{
    QFETCH(QString, column);
    QFETCH(QString, type);
    DirectConnection direct;
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE TABLE_SCHEMA = "
                                       "'velmorant' AND TABLE_NAME = 'images' AND COLUMN_NAME = ?"),
                     {column})
                 .toString(),
        type);
}

void TestImageEssence::fields()
{
    QStringList columns;
    for (const Qorm::ImageEssenceDataField field : SQL::ImageEssence::imageEssenceDataFields())
        columns << SQL::ImageEssence::dbFieldName(field);
    // Comparing lists compares their order too, so moving a field within the program's list fails
    // here even if all names are still present.
    QCOMPARE(columns,
        (QStringList {QStringLiteral("image_id"), QStringLiteral("file_id"), QStringLiteral("asset_id"),
            QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("thumbnail")}));
    ImageEssenceData image;
    // An image that has not been stored has the id -1. That must turn into NULL and not into the
    // number -1; once an id is set, the number itself is passed.
    QVERIFY(SQL::ImageEssence::toDBValue(image, Qorm::ImageEssenceImageID).isNull());
    image.setEssenceID(12);
    QCOMPARE(SQL::ImageEssence::toDBValue(image, Qorm::ImageEssenceImageID).toInt(), 12);
}

void TestImageEssence::fromDBValue_data()
{
    QTest::addColumn<Qorm::ImageEssenceDataField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("converted");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // The record starts at 640 x 480.
    QTest::newRow("width") << Qorm::ImageEssenceWidth << QVariant(1920) << true << 1920 << 480;
    // A negative size is raised to 0 and still counts as converted: -10 gives a width of 0, and
    // the height keeps its 480.
    QTest::newRow("negative width") << Qorm::ImageEssenceWidth << QVariant(-10) << true << 0 << 480;
    // A text that is no number ends as 0 as well. The result says whether the field is one this
    // conversion handles, not whether the value was usable.
    QTest::newRow("width no number") << Qorm::ImageEssenceWidth << QVariant(QStringLiteral("wide")) << true << 0 << 480;
    QTest::newRow("height") << Qorm::ImageEssenceHeight << QVariant(1080) << true << 640 << 1080;
    // QVariant(QVariant::Int) is an integer without a value, the form of an SQL NULL. It
    // overwrites the old height with 0 and does not leave 480 standing.
    QTest::newRow("null height") << Qorm::ImageEssenceHeight << QVariant(QVariant::Int) << true << 640 << 0;
    // The asset id is not converted here: the call returns false and the record's asset keeps its
    // id of -1.
    QTest::newRow("asset id") << Qorm::ImageEssenceAssetID << QVariant(700) << false << 640 << 480;
}

void TestImageEssence::fromDBValue()
{
    QFETCH(Qorm::ImageEssenceDataField, field);
    QFETCH(QVariant, value);
    QFETCH(bool, converted);
    QFETCH(int, width);
    QFETCH(int, height);
    ImageEssenceData image;
    // Each row changes one side at most, so starting from two known sizes shows that converting
    // one leaves the other alone.
    image.setFrameSize(Media::FrameSize(640, 480));
    MessageCapture messages;
    QCOMPARE(SQL::ImageEssence::fromDBValue(image, value, field), converted);
    QCOMPARE(image.frameSize().width(), width);
    QCOMPARE(image.frameSize().height(), height);
    QCOMPARE(image.assetData().assetID(), -1);
}

// The file's own asset becomes the image's: kind image, with the image's comment, one row, the
// link row naming the image.
void TestImageEssence::createExTakesFileAsset()
{
    Qorm::FileData file = newFile(gDigest);
    // Stores the file with its asset and fills the ids into the record, so the image built next
    // already points at stored rows.
    QVERIFY(SQL::FileData::createFileData(file, true));
    ImageEssenceData image = newImage(file);
    bool created = false;
    QVERIFY(SQL::ImageEssence::createEx(image, created));
    // The flag stays false although a new image row appears, so it does not report on the image
    // row. In this test the file and its asset were there beforehand.
    QVERIFY(!created);
    QVERIFY(image.isValid());
    // The image came with asset data of its own but without an asset id; after the call it has to
    // carry the id of the file's asset, not of a second one.
    QCOMPARE(image.assetData().assetID(), file.assetData().assetID());
    QCOMPARE(image.assetData().imageID(), image.essenceID());
    QCOMPARE(image.fileID(), file.fileID());

    DirectConnection direct;
    QCOMPARE(direct.count(gImages), 1);
    // One count over all columns checks the whole row at once: a single wrong value makes it 0.
    // Together with the count before, it shows that this row is the only one.
    QCOMPARE(direct.count(gImages
                     + QStringLiteral(" WHERE image_id = ? AND file_id = ? AND asset_id = ? AND width = "
                                      "1920 AND height = 1080 AND thumbnail = 'thumb-a'"),
                 {image.essenceID(), file.fileID(), file.assetData().assetID()}),
        1);
    QCOMPARE(storedInt(direct, QStringLiteral("SELECT asset_type FROM velmorant.assets WHERE asset_id = ?"),
                 {file.assetData().assetID()}),
        int(Qorm::ImageAssetType));
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT comments FROM velmorant.assets WHERE asset_id = ?"),
                     {file.assetData().assetID()})
                 .toString(),
        QStringLiteral("Still"));
    QCOMPARE(direct.count(
                 gLinks + QStringLiteral(" WHERE file_id = ? AND image_id = ?"), {file.fileID(), image.essenceID()}),
        1);
    // The lookup has to find the new row by its pair of ids. createEx needs the same pair to
    // recognise an image that exists already, as createExTwice shows.
    QCOMPARE(SQL::ImageEssence::imageIdFromAssetAndFile(file.assetData().assetID(), file.fileID()), image.essenceID());
}

void TestImageEssence::createExRefused_data()
{
    QTest::addColumn<int>("assetType"); // of the asset the image names; 0 names an id without row
    QTest::addColumn<QString>("warning");
    QTest::newRow("clip asset") << int(Qorm::ClipAssetType) << "existing asset data is not file or image.";
    QTest::newRow("another file's asset") << int(Qorm::FileAssetType) << "existing file asset data does not match";
    // The 0 is a mark for the test itself, which then inserts no asset. The id 800 named by the
    // image leads nowhere.
    QTest::newRow("asset without row") << 0 << "no asset has the id";
}

// Refused after the file's row and asset were made: they go with the refusal.
void TestImageEssence::createExRefused()
{
    QFETCH(int, assetType);
    QFETCH(QString, warning);
    DirectConnection direct;
    if (assetType != 0)
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.assets (asset_id, asset_type, revision) VALUES "
                                           "(800, ?, 1)"),
            {assetType}));
    // The file is deliberately not stored first, so createEx has to make its row and asset on the
    // way to the refusal, and there is something to take back.
    ImageEssenceData image = newImage(newFile(gDigest));
    image.assetData().setAssetID(800);
    bool created = false;
    {
        MessageCapture messages;
        QVERIFY(!SQL::ImageEssence::createEx(image, created));
        QVERIFY2(messages.mentions(warning), qPrintable(messages.warnings().join(QLatin1Char('\n'))));
    }
    QVERIFY(!created);
    // The record in memory is put back as well. An id left in it would name a row that no longer
    // exists, and a later call could rely on it.
    QCOMPARE(image.essenceID(), -1);
    QCOMPARE(image.fileData().fileID(), -1);
    QCOMPARE(direct.count(gImages), 0);
    QCOMPARE(direct.count(gFiles), 0);
    // The asset made for the file must be gone. What remains is asset 800 if the test inserted it,
    // hence 1, or nothing in the row without an asset.
    QCOMPARE(direct.count(gAssets), assetType != 0 ? 1 : 0);
}

void TestImageEssence::createExTwice()
{
    Qorm::FileData file = newFile(gDigest);
    QVERIFY(SQL::FileData::createFileData(file, true));
    // createEx writes ids into the record it is given. Two copies of an untouched original let
    // both calls start alike, the second knowing nothing of the image made by the first.
    const ImageEssenceData original = newImage(file);
    ImageEssenceData first = original;
    bool created = false;
    QVERIFY(SQL::ImageEssence::createEx(first, created));
    ImageEssenceData second = original;
    {
        MessageCapture messages;
        // Meeting an existing image is a success with a warning, not a failure: the second record
        // receives the ids of the stored image and no row is added.
        QVERIFY(SQL::ImageEssence::createEx(second, created));
        QVERIFY(messages.mentions(QStringLiteral("Found existing image with same asset id and file id")));
    }
    QCOMPARE(second.essenceID(), first.essenceID());
    QCOMPARE(second.assetData().assetID(), first.assetData().assetID());
    DirectConnection direct;
    QCOMPARE(direct.count(gImages), 1);
}

// Each row makes another write of createEx fail: the asset's change of kind, the new image row, or
// the link row's change. The checks afterwards are the same for all three, because the outcome
// must not depend on where the call stopped.
void TestImageEssence::createExFailedStepLeavesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<FailureInjector::Event>("event");
    QTest::newRow("file asset made an image asset") << gAssets << FailureInjector::Event::Update;
    QTest::newRow("image row") << gImages << FailureInjector::Event::Insert;
    QTest::newRow("asset link moved to the image") << gLinks << FailureInjector::Event::Update;
}

void TestImageEssence::createExFailedStepLeavesNothing()
{
    QFETCH(QString, table);
    QFETCH(FailureInjector::Event, event);
    Qorm::FileData file = newFile(gDigest);
    QVERIFY(SQL::FileData::createFileData(file, true));
    DirectConnection direct;
    // Set up only after createFileData, whose own writes must not be hit. As it is declared after
    // the connection it uses, it is also destroyed before it.
    FailureInjector refused(direct, table, event);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    ImageEssenceData image = newImage(file);
    bool created = false;
    {
        MessageCapture messages;
        QVERIFY(!SQL::ImageEssence::createEx(image, created));
    }
    QCOMPARE(image.essenceID(), -1);
    // The image had the file's asset within reach during the call. After the failure its own asset
    // data must again be without an id, as it was before.
    QCOMPARE(image.assetData().assetID(), -1);
    QCOMPARE(direct.count(gImages), 0);
    // The kind has to be that of a file again, also when the change to an image asset went through
    // and a different write failed.
    QCOMPARE(storedInt(direct, QStringLiteral("SELECT asset_type FROM velmorant.assets WHERE asset_id = ?"),
                 {file.assetData().assetID()}),
        int(Qorm::FileAssetType));
    QCOMPARE(direct.count(gLinks + QStringLiteral(" WHERE image_id IS NOT NULL")), 0);
}

// Unlike createEx, this call reports no flag. With a file that is already stored it reaches the
// same state: one image row on the file's asset, which becomes an image asset.
void TestImageEssence::createImageEssence()
{
    Qorm::FileData file = newFile(gDigest);
    QVERIFY(SQL::FileData::createFileData(file, true));
    ImageEssenceData image = newImage(file);
    QVERIFY(SQL::ImageEssence::createImageEssence(image));
    QVERIFY(image.isValid());
    QCOMPARE(image.assetData().assetID(), file.assetData().assetID());
    DirectConnection direct;
    QCOMPARE(direct.count(gImages + QStringLiteral(" WHERE image_id = ? AND asset_id = ?"),
                 {image.essenceID(), file.assetData().assetID()}),
        1);
    QCOMPARE(storedInt(direct, QStringLiteral("SELECT asset_type FROM velmorant.assets WHERE asset_id = ?"),
                 {file.assetData().assetID()}),
        int(Qorm::ImageAssetType));
}

void TestImageEssence::createImageEssenceRefused_data()
{
    QTest::addColumn<int>("fileId"); // -1: the stored file
    QTest::addColumn<int>("assetId"); // -1: the file's asset
    QTest::addColumn<bool>("anyStatement");
    // Asset id 5 looks valid, so only a query can show that no such row exists. Hence a statement
    // is expected here.
    QTest::newRow("asset without row") << -1 << 5 << true;
    // A file id of 0 can be refused on its value alone, so the database must not be asked at all.
    QTest::newRow("file id 0") << 0 << -1 << false;
    QTest::newRow("file without row") << 999 << -1 << true;
}

void TestImageEssence::createImageEssenceRefused()
{
    QFETCH(int, fileId);
    QFETCH(int, assetId);
    QFETCH(bool, anyStatement);
    Qorm::FileData file = newFile(gDigest);
    QVERIFY(SQL::FileData::createFileData(file, true));
    ImageEssenceData image = newImage(file);
    if (fileId != -1)
        image.setFileID(fileId);
    // An id of -1 leaves the image without an asset of its own, the normal case in which the
    // file's asset is taken. The two rows about the file use it, so that only the file id is at
    // fault.
    image.assetData().setAssetID(assetId);
    {
        StatementLog log;
        MessageCapture messages(MessageCapture::PassOn);
        QVERIFY(!SQL::ImageEssence::createImageEssence(image));
        // Compares whether anything was sent with what the row expects. This separates the check
        // of the id from the check of the row behind it.
        QCOMPARE(!log.statements().isEmpty(), anyStatement);
        QVERIFY(!messages.warnings().isEmpty());
    }
    QCOMPARE(image.essenceID(), -1);
    DirectConnection direct;
    QCOMPARE(direct.count(gImages), 0);
    // The stored file's asset must not have been turned into an image asset before the refusal.
    QCOMPARE(direct.count(gAssets + QStringLiteral(" WHERE asset_type = ?"), {int(Qorm::ImageAssetType)}), 0);
}

// A stored width of -10 reads as 0; the asset's time is UTC also an hour east of it.
void TestImageEssence::load()
{
    storeImage(-10);
    const ImageEssenceData image = SQL::ImageEssence::getImageEssence(31, false);
    QCOMPARE(image.essenceID(), 31);
    QCOMPARE(image.fileID(), 21);
    QCOMPARE(image.previewThumbnailID(), QStringLiteral("thumb-31"));
    QCOMPARE(image.frameSize().width(), 0);
    QCOMPARE(image.frameSize().height(), 480);
    QCOMPARE(image.assetData().assetID(), 700);
    QCOMPARE(image.assetData().lastModified(), QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
    // Loading fills the same fields that a change would mark. The marks must be clear afterwards,
    // because updateImageEssence writes the marked columns and would otherwise write back what was
    // just read.
    QVERIFY(!image.isDirty());
    QVERIFY(!image.assetData().isDirty());
    QCOMPARE(SQL::ImageEssence::assetDetails(31, false).assetID(), 700);

    const ImageEssenceData located = SQL::ImageEssence::getImageEssenceWithFileLocation(31, false);
    QCOMPARE(located.fileData().fileID(), 21);
    // The file id is reachable both through the location data and directly on the image. The two
    // must agree after this kind of load.
    QCOMPARE(located.fileID(), 21);
}

void TestImageEssence::loadRefused_data()
{
    QTest::addColumn<int>("imageId");
    QTest::addColumn<bool>("anyStatement");
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("none") << -1 << false;
    QTest::newRow("no row") << 999 << true;
}

void TestImageEssence::loadRefused()
{
    QFETCH(int, imageId);
    QFETCH(bool, anyStatement);
    // With image 31 stored, the row for id 999 shows that a missing id is not answered with some
    // other image.
    storeImage();
    StatementLog log;
    MessageCapture messages(MessageCapture::PassOn);
    // A refused load gives back an empty record with the id -1, so callers have to look at the id
    // to notice it.
    QCOMPARE(SQL::ImageEssence::getImageEssence(imageId, true).essenceID(), -1);
    QCOMPARE(SQL::ImageEssence::assetDetails(imageId, true).assetID(), -1);
    QCOMPARE(!log.statements().isEmpty(), anyStatement);
    QVERIFY(!messages.warnings().isEmpty());
}

void TestImageEssence::update_data()
{
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("column"); // the only one the statement names besides the id
    // Width and height are set again to their stored 640 and 480. Setting an equal value must not
    // mark the column, otherwise the statement would name the sizes too.
    QTest::newRow("thumbnail") << "thumb-new" << 640 << 480 << "thumbnail=?";
    // Only the width differs, yet both columns are expected: the frame size is one value with one
    // mark. The thumbnail, set to the text it already has, must stay out.
    QTest::newRow("frame size") << "thumb-31" << 1280 << 480 << "width=?, height=?";
}

// The marked columns alone, and the asset's revision raised by one.
void TestImageEssence::update()
{
    QFETCH(QString, thumbnail);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, column);
    storeImage();
    ImageEssenceData image = SQL::ImageEssence::getImageEssence(31, false);
    image.setPreviewThumbnailID(thumbnail);
    image.setFrameSize(Media::FrameSize(width, height));
    StatementLog log;
    QCOMPARE(SQL::ImageEssence::updateImageEssence(image), Database::Util::Updated);
    QVERIFY(!image.isDirty());
    bool named = false;
    // The text searched for runs from SET right up to WHERE. An extra column in the statement
    // would break the match, so this also proves that nothing else was written.
    for (const QString &statement : log.statements())
        named = named
            || statement.contains(QStringLiteral("UPDATE velmorant.images SET ") + column + QLatin1String(" WHERE"));
    QVERIFY2(named, qPrintable(log.statements().join(QLatin1Char('\n'))));

    DirectConnection direct;
    QCOMPARE(
        direct.count(gImages + QStringLiteral(" WHERE image_id = 31 AND thumbnail = ? AND width = ? AND height = ?"),
            {thumbnail, width, height}),
        1);
    // The stored asset starts at revision 4, so one raise gives 5. A raise for each column would
    // show as 6 in the frame size row.
    QCOMPARE(storedInt(direct, QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 700"), {}), 5);
}

void TestImageEssence::updateNothingMarked()
{
    storeImage();
    ImageEssenceData image = SQL::ImageEssence::getImageEssence(31, false);
    StatementLog log;
    QCOMPARE(SQL::ImageEssence::updateImageEssence(image), Database::Util::Unchanged);
    // No marks means no statement at all, so the asset's revision is not raised either.
    QVERIFY(log.statements().isEmpty());
}

void TestImageEssence::updateRefused_data()
{
    QTest::addColumn<int>("imageId");
    QTest::addColumn<bool>("assetFails");
    QTest::addColumn<bool>("anyStatement");
    QTest::newRow("zero") << 0 << false << false;
    QTest::newRow("no row") << 999 << false << true;
    // The id is valid and the image row can be written; only the asset's update fails. The new
    // thumbnail must then be taken back together with it.
    QTest::newRow("asset write fails") << 31 << true << true;
}

// Nothing of the row changes and the marks stay.
void TestImageEssence::updateRefused()
{
    QFETCH(int, imageId);
    QFETCH(bool, assetFails);
    QFETCH(bool, anyStatement);
    storeImage();
    DirectConnection direct;
    ImageEssenceData image = SQL::ImageEssence::getImageEssence(31, false);
    // The id is exchanged after loading, so the record is otherwise a normal one with a changed
    // thumbnail, and the id alone decides the first two rows.
    image.setEssenceID(imageId);
    image.setPreviewThumbnailID(QStringLiteral("thumb-new"));
    // Just one row needs the failure, but it has to last until the end of the test. An object
    // declared inside the if would be gone before the update ran.
    std::unique_ptr<FailureInjector> refused;
    if (assetFails) {
        refused = std::make_unique<FailureInjector>(direct, gAssets, FailureInjector::Event::Update);
        QVERIFY2(refused->isValid(), qPrintable(refused->error()));
    }
    {
        StatementLog log;
        MessageCapture messages(MessageCapture::PassOn);
        QCOMPARE(SQL::ImageEssence::updateImageEssence(image), Database::Util::UpdateFailed);
        QCOMPARE(!log.statements().isEmpty(), anyStatement);
        QVERIFY(!messages.warnings().isEmpty());
    }
    // The mark has to survive, because a record that looked clean would make the next update write
    // nothing and the change would be lost.
    QVERIFY(image.isDirty(Qorm::ImageEssenceThumbnail));
    QCOMPARE(direct.count(gImages + QStringLiteral(" WHERE thumbnail = 'thumb-31'")), 1);
    QCOMPARE(storedInt(direct, QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 700"), {}), 4);
}

// Moves the image from asset 700 to 701, which is stored as a file asset at revision 2. The image
// row, the kind of the new asset and its revision all have to follow, the last going from 2 to 3.
void TestImageEssence::updateAssetData()
{
    storeImage();
    DirectConnection direct;
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.assets (asset_id, asset_type, revision) VALUES (701, 1, 2)")));
    ImageEssenceData image = SQL::ImageEssence::getImageEssence(31, false);
    image.setAssetData(SQL::Asset::getAsset(701, false));
    QCOMPARE(SQL::ImageEssence::updateImageEssenceAssetData(image), Database::Util::Updated);
    QCOMPARE(storedInt(direct, QStringLiteral("SELECT asset_id FROM velmorant.images WHERE image_id = 31"), {}), 701);
    QCOMPARE(storedInt(direct, QStringLiteral("SELECT asset_type FROM velmorant.assets WHERE asset_id = 701"), {}),
        int(Qorm::ImageAssetType));
    QCOMPARE(storedInt(direct, QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 701"), {}), 3);
}

void TestImageEssence::updateAssetDataFailedAssetWrite()
{
    storeImage();
    DirectConnection direct;
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.assets (asset_id, asset_type, revision) VALUES (701, 1, 2)")));
    ImageEssenceData image = SQL::ImageEssence::getImageEssence(31, false);
    image.setAssetData(SQL::Asset::getAsset(701, false));
    // Placed after the insert and the load, so the only asset write it can meet is the one made by
    // the update.
    FailureInjector refused(direct, gAssets, FailureInjector::Event::Update);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    {
        MessageCapture messages;
        QCOMPARE(SQL::ImageEssence::updateImageEssenceAssetData(image), Database::Util::UpdateFailed);
    }
    // The image must still name asset 700: a row already pointed at 701 would belong to an asset
    // that was never made an image asset.
    QCOMPARE(storedInt(direct, QStringLiteral("SELECT asset_id FROM velmorant.images WHERE image_id = 31"), {}), 700);
    // The record in memory has to agree with the table too, so its asset is still of the file
    // kind.
    QCOMPARE(image.assetData().assetType(), Qorm::FileAssetType);
}

void TestImageEssence::deleteWithAsset()
{
    storeImage();
    const ImageEssenceData image = SQL::ImageEssence::getImageEssence(31, false);
    QVERIFY(SQL::ImageEssence::deleteImageEssenceMetadata(image));
    DirectConnection direct;
    QCOMPARE(direct.count(gImages), 0);
    QCOMPARE(direct.count(gAssets + QStringLiteral(" WHERE asset_id = 700")), 0);
}

void TestImageEssence::deleteFailedRowKeepsAsset()
{
    storeImage();
    const ImageEssenceData image = SQL::ImageEssence::getImageEssence(31, false);
    DirectConnection direct;
    // The delete of the image row is the one that fails. The asset must survive that, whichever of
    // the two is deleted first, or the remaining image would name an asset that is gone.
    FailureInjector refused(direct, gImages, FailureInjector::Event::Delete);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    {
        MessageCapture messages;
        QVERIFY(!SQL::ImageEssence::deleteImageEssenceMetadata(image));
    }
    QCOMPARE(direct.count(gImages), 1);
    QCOMPARE(direct.count(gAssets + QStringLiteral(" WHERE asset_id = 700")), 1);
}

void TestImageEssence::deleteRefused()
{
    // The record has no image id but names asset 700, which really exists. Going by the asset id
    // alone would delete the asset of image 31.
    ImageEssenceData image;
    image.assetData().setAssetID(700);
    storeImage();
    StatementLog log;
    MessageCapture messages(MessageCapture::PassOn);
    QVERIFY(!SQL::ImageEssence::deleteImageEssenceMetadata(0));
    QVERIFY(!SQL::ImageEssence::deleteImageEssenceMetadata(image));
    // With no statement sent, neither the image nor the asset can have changed, so the tables need
    // no count.
    QVERIFY(log.statements().isEmpty());
    // One warning for each of the two calls: the id 0 and the record without an id are both
    // reported.
    QCOMPARE(messages.warnings().size(), 2);
}

// The guiless form creates a QCoreApplication, so the test needs no display. The moc file is
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestImageEssence)
#include "tst_image_essence.moc"
