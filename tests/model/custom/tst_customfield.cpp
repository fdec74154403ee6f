// Custom field handles and metadata templates against the metadata stand-in: what each change
// writes, the allowed values read back after a write, pictures of values, texts for people,
// and the template's field selections and restrictions.
#include "LocalServices.h"
#include "MessageCapture.h"
#include "TestMetadataService.h"

#include "media/core/Timecode.h"
#include "model/custom/CustomConfiguration.h"
#include "model/custom/CustomField.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "services/metadata/QormAPI.h"
#include "util/json/JSON.h"

#include <QtTest>

#include <functional>

// formatEnabled_data() has a column of type QList<Ingest::Codec>, and Qt's metatype system covers
// a QList once its element type is declared.
Q_DECLARE_METATYPE(Ingest::Codec)

using namespace Qorm;

namespace {

// These names are also the first path segment of the requests, as in "GET
// /custom_metadata_fields/1", so the paths expected below change with them.
const QString fieldsCollection = QStringLiteral("custom_metadata_fields");
const QString configurationsCollection = QStringLiteral("custom_metadata_configurations");

using Change = std::function<bool(CustomField &)>;

// The value is handed back not dirty, so it counts as one the service already has:
// newValueTextsWritten() expects such values to be written by id alone, without their text.
CustomMetaDataFieldValuesDataValue value(int id, const QString &text)
{
    CustomMetaDataFieldValuesDataValue made(id, text, QString());
    made.clearDirty();
    return made;
}

// A log-entry text field with the allowed values Red (id 1) and Green (id 2) in group 9.
CustomMetaDataFieldData storedField(int id,
    const QList<CustomMetaDataFieldValuesDataValue> &values
    = {value(1, QStringLiteral("Red")), value(2, QStringLiteral("Green"))})
{
    // Custom UI, attributes, multiple selection and the required flag stay at the record's
    // defaults. The rows of definitionWrites_data() build on these being Normal, Editable, true
    // and false, so setting one here turns an "unchanged" row into a change or the reverse.
    CustomMetaDataFieldData field;
    field.setCustomFieldID(id);
    field.setDatabaseColumnName(QStringLiteral("field_%1").arg(id));
    field.setName(QStringLiteral("Colour"));
    field.setType(QVariant::String);
    field.setExtends(CustomMetaDataFieldData::Logs);
    CustomMetaDataFieldValuesData allowed;
    allowed.setID(9);
    allowed.setName(QStringLiteral("Colours"));
    allowed.setValues(values);
    field.setAllowedValues(allowed);
    // The setters above must not leave the record dirty: rows that expect no write also expect
    // isDirty() to be false afterwards, and nothing would clear the mark for them.
    field.clearDirty();
    return field;
}

// Drops the ids and keeps the order, so a test can compare a value list with plain texts whether
// or not the service has given the values ids.
QStringList textsOf(const QList<CustomMetaDataFieldValuesDataValue> &values)
{
    QStringList texts;
    for (const CustomMetaDataFieldValuesDataValue &value : values)
        texts << value.value();
    return texts;
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // QImage's constructor leaves the pixels uninitialised; filling them gives the uploads and
    // comparisons defined content.
    image.fill(Qt::green);
    return image;
}

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, after the unnamed
// namespace is closed. It lets the _data() functions keep a callable in a column that QFETCH reads
// back.
Q_DECLARE_METATYPE(Change)

class TestCustomField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void fetch();
    void definitionWrites_data();
    void definitionWrites();
    void definitionWriteFailures_data();
    void definitionWriteFailures();
    void invalidFieldRefusesChanges();
    void allowedValuesWrite_data();
    void allowedValuesWrite();
    void editAllowedValues_data();
    void editAllowedValues();
    void valuePicture_data();
    void valuePicture();
    void addValueWithPicture();
    void newValueTextsWritten_data();
    void newValueTextsWritten();
    void typeDescription_data();
    void typeDescription();
    void fieldDescription_data();
    void fieldDescription();
    void allFields();

    void templateFetch();
    void templateFields();
    void formatEnabled_data();
    void formatEnabled();
    void mediaSpaceEnabled_data();
    void mediaSpaceEnabled();

private:
    // The requests sent since the last reset, as "METHOD path".
    QStringList sent() const;

    // Declared before the client, which is built with this service's port, so the client is
    // destroyed first.
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestCustomField::initTestCase()
{
    // The type texts look the timecode type up once, by name.
    qRegisterMetaType<Media::Timecode>("Media::Timecode");
    // Has to come before port() is read for the client. QVERIFY leaves the function on failure, so
    // no client is installed for a service that did not start.
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    // QormAPI gets a plain pointer while the test object keeps ownership, so the client must live
    // until cleanupTestCase() takes it out again.
    QormAPI::setClientForTesting(m_client.get());
}

void TestCustomField::cleanupTestCase()
{
    // Withdraws the pointer before m_client is destroyed with the test object.
    QormAPI::setClientForTesting(nullptr);
}

// Qt Test runs this before each test function and again before each data row, so a row can install
// failing routes or change records and the next one still starts with field 1 stored and an empty
// request list.
void TestCustomField::init()
{
    m_service.reset();
    m_service.setIdKey(fieldsCollection, QStringLiteral("custom_field_id"));
    m_service.setIdKey(configurationsCollection, QStringLiteral("configuration_id"));
    // The record is clean, yet toJSON(0) yields the full form: fetch() reads the name, the column
    // name and both allowed values back from what is stored here.
    m_service.put(fieldsCollection, 1, storedField(1).toJSON(0).toMap());
    // Comes last so that sent() holds only what the test itself causes.
    m_service.server().clearRequests();
}

QStringList TestCustomField::sent() const
{
    QStringList texts;
    // sent() is const but reaches the server through a non-const reference; it only reads the
    // recorded requests.
    for (const TestHttp::Request &request : const_cast<TestMetadataService &>(m_service).server().requests())
        texts << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    return texts;
}

void TestCustomField::fetch()
{
    // Constructing from an id reads the record from the service, while constructing from a data
    // record, as most tests below do, sends nothing.
    const CustomField field(1);
    QVERIFY(field.isValid());
    QCOMPARE(field.name(), QStringLiteral("Colour"));
    QCOMPARE(field.key(), QStringLiteral("field_1"));
    QCOMPARE(textsOf(field.allowedValues()), (QStringList {"Red", "Green"}));
    // One request in total: the getters above answer from the record read by the constructor.
    QCOMPARE(sent(), QStringList {"GET /custom_metadata_fields/1"});

    // Nothing is stored under 99, so the read finds no record and the handle is invalid.
    const CustomField missing(99);
    QVERIFY(!missing.isValid());
    // Only ids are compared.
    CustomField renamedCopy(storedField(1));
    renamedCopy.setUIGroup(4);
    QVERIFY(renamedCopy == field);
    QVERIFY(missing != field);
}

void TestCustomField::definitionWrites_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("result");
    // Counts PUT requests. A row with result true and 0 puts means there was nothing to change,
    // which counts as success and not as a failure.
    QTest::addColumn<int>("puts");
    QTest::addColumn<bool>("dirtyAfter");

    QTest::newRow("rename to the same name")
        << Change([](CustomField &f) { return f.rename("Colour"); }) << true << 0 << false;
    QTest::newRow("rename") << Change([](CustomField &f) { return f.rename("Hue"); }) << true << 1 << false;
    // An empty name is refused before the record is touched, so there is neither a request nor a
    // dirty mark.
    QTest::newRow("rename to nothing") << Change([](CustomField &f) { return f.rename(QString()); }) << false << 0
                                       << false;
    // Normal is already the fixture's value, yet one PUT is expected. The attributes and multiple
    // selection setters differ: given the current value, they send nothing.
    QTest::newRow("custom UI unchanged is still written")
        << Change([](CustomField &f) { return f.setCustomUI(CustomMetaDataFieldData::Normal); }) << true << 1 << false;
    QTest::newRow("custom UI") << Change([](CustomField &f) { return f.setCustomUI(CustomMetaDataFieldData::Icons); })
                               << true << 1 << false;
    QTest::newRow("attributes") << Change([](CustomField &f) {
        return f.setAttributes(CustomMetaDataFieldData::ReadOnly);
    }) << true << 1 << false;
    QTest::newRow("attributes unchanged")
        << Change([](CustomField &f) { return f.setAttributes(CustomMetaDataFieldData::Editable); }) << true << 0
        << false;
    QTest::newRow("multiple selection unchanged")
        << Change([](CustomField &f) { return f.setMultipleSelection(true); }) << true << 0 << false;
    QTest::newRow("multiple selection") << Change([](CustomField &f) { return f.setMultipleSelection(false); }) << true
                                        << 1 << false;
    QTest::newRow("required") << Change([](CustomField &f) { return f.setRequiredField(true); }) << true << 1 << false;
    // Handing the field its own list back is recognised as no change, so neither a write nor a
    // read-back follows.
    QTest::newRow("allowed values unchanged")
        << Change([](CustomField &f) { return f.setAllowedValues(f.allowedValues()); }) << true << 0 << false;
    // The lambda turns the getters' answers into the row's result. Placement neither sends a
    // request nor marks the record dirty.
    QTest::newRow("UI placement is local") << Change([](CustomField &f) {
        f.setUIGroup(2);
        f.setUIGroupRow(3);
        f.setUIGroupColumn(1);
        f.setUIGroupShowLabel(false);
        return f.uiGroup() == 2 && f.uiGroupRow() == 3 && f.uiGroupColumn() == 1 && !f.uiGroupShowLabel();
    }) << true << 0 << false;
}

void TestCustomField::definitionWrites()
{
    QFETCH(Change, change);
    QFETCH(bool, result);
    QFETCH(int, puts);
    QFETCH(bool, dirtyAfter);

    // Built from data, so no GET appears among the requests counted below.
    CustomField field(storedField(1));
    QCOMPARE(change(field), result);
    QCOMPARE(sent().filter(QStringLiteral("PUT /custom_metadata_fields/1")).size(), puts);
    // With the count above, this rules out requests of any other kind: "rename" gives one PUT and
    // one request in total, so these setters do not read the field back, unlike
    // setAllowedValues().
    QCOMPARE(sent().size(), puts);
    QCOMPARE(field.data().isDirty(), dirtyAfter);
}

// A write the service refuses is reported, and the change stays marked for the next write.
void TestCustomField::definitionWriteFailures_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("rename") << Change([](CustomField &f) { return f.rename("Hue"); });
    QTest::newRow("custom UI") << Change([](CustomField &f) { return f.setCustomUI(CustomMetaDataFieldData::Icons); });
    QTest::newRow("attributes") << Change(
        [](CustomField &f) { return f.setAttributes(CustomMetaDataFieldData::WriteOnce); });
    QTest::newRow("multiple selection") << Change([](CustomField &f) { return f.setMultipleSelection(false); });
    QTest::newRow("required") << Change([](CustomField &f) { return f.setRequiredField(true); });
}

void TestCustomField::definitionWriteFailures()
{
    QFETCH(Change, change);
    m_service.server().route("PUT", "/custom_metadata_fields/*", TestHttp::Reply::text(500, "broken"));
    CustomField field(storedField(1));
    MessageCapture capture;
    QVERIFY(!change(field));
    // Exactly one, so a refused write is not repeated.
    QCOMPARE(sent().filter(QStringLiteral("PUT /custom_metadata_fields/1")).size(), 1);
    QVERIFY(field.data().isDirty());
}

void TestCustomField::invalidFieldRefusesChanges()
{
    CustomField field;
    // The arguments in this block differ from the record's defaults, so false can only mean that
    // the field refused. An unchanged value could return true without a write.
    QVERIFY(!field.rename(QStringLiteral("Hue")));
    QVERIFY(!field.setCustomUI(CustomMetaDataFieldData::Icons));
    QVERIFY(!field.setAttributes(CustomMetaDataFieldData::ReadOnly));
    QVERIFY(!field.setMultipleSelection(false));
    QVERIFY(!field.setRequiredField(true));
    // Getters still work on an invalid field and answer with fixed values instead of failing.
    QCOMPARE(field.customUI(), CustomMetaDataFieldData::Normal);
    QCOMPARE(field.attributes(), CustomMetaDataFieldData::Editable);
    // The record's own default is true: an invalid field answers false.
    QVERIFY(!field.isMultipleSelection());
    QVERIFY(!field.isRequiredField());
    QVERIFY(sent().isEmpty());
}

void TestCustomField::allowedValuesWrite_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("putStatus");
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("result");
    // The exact sequence: the read-back follows only a write that succeeded.
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QList<int>>("ids"); // of the values afterwards
    QTest::addColumn<bool>("dirtyAfter");

    const QString put = "PUT /custom_metadata_fields/1";
    const QString get = "GET /custom_metadata_fields/1";
    // The list is written as texts, so the ids 1, 2 and 3 can only come from the GET that follows
    // the PUT.
    QTest::newRow("new values carry the service's ids") << QStringList {"Red", "Green", "Blue"} << 200 << 200 << true
                                                        << QStringList {put, get} << QList<int> {1, 2, 3} << false;
    // Setting texts builds new values with id -1, even for Red and Green, which had ids 1 and 2
    // before. Without a read-back they stay at -1.
    QTest::newRow("failed write keeps the list, dirty") << QStringList {"Red", "Green", "Blue"} << 500 << 200 << false
                                                        << QStringList {put} << QList<int> {-1, -1, -1} << true;
    // The write itself succeeded, so the result is true and the dirty mark is gone; only the ids
    // are still unknown and stay at -1.
    QTest::newRow("failed read-back keeps the written list")
        << QStringList {"Red", "Green", "Blue"} << 200 << 500 << true << QStringList {put, get}
        << QList<int> {-1, -1, -1} << false;
}

void TestCustomField::allowedValuesWrite()
{
    QFETCH(QStringList, texts);
    QFETCH(int, putStatus);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(QStringList, requests);
    QFETCH(QList<int>, ids);
    QFETCH(bool, dirtyAfter);

    // What the service stores after the write: the new value has an id.
    const CustomMetaDataFieldData stored = storedField(
        1, {value(1, QStringLiteral("Red")), value(2, QStringLiteral("Green")), value(3, QStringLiteral("Blue"))});
    // The successful reply is an empty object, so the field cannot learn the new ids from the PUT.
    m_service.server().route(
        "PUT", "/custom_metadata_fields/1", TestHttp::Reply::json(putStatus == 200 ? "{}" : "", putStatus));
    m_service.server().route("GET", "/custom_metadata_fields/1",
        TestHttp::Reply::json(readStatus == 200 ? JSON::VariantToJSON(stored.toJSON(0)) : "", readStatus));

    CustomField field(storedField(1));
    QCOMPARE(field.setAllowedValues(texts), result);
    QCOMPARE(sent(), requests);
    // Checked in the failing rows too: a failed read-back must not replace the record with an
    // empty one.
    QVERIFY(field.isValid());
    QCOMPARE(textsOf(field.allowedValues()), texts);
    QList<int> actualIds;
    for (const CustomMetaDataFieldValuesDataValue &value : field.allowedValues())
        actualIds << value.id();
    QCOMPARE(actualIds, ids);
    QCOMPARE(field.data().isDirty(), dirtyAfter);
}

void TestCustomField::editAllowedValues_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("warnings");

    const QStringList unchanged {"Red", "Green"};
    // Indexes count from 0, so 1 is Green.
    QTest::newRow("rename a value") << Change([](CustomField &f) { return f.updateAllowedValueAtIndex(1, "Lime"); })
                                    << true << QStringList {"Red", "Lime"} << QStringList();
    // Texts must stay unique within the list, so taking over the text of the other value is
    // refused without a write.
    QTest::newRow("rename to another value's text")
        << Change([](CustomField &f) { return f.updateAllowedValueAtIndex(0, "Green"); }) << false << unchanged
        << QStringList();
    QTest::newRow("case differs: another value")
        << Change([](CustomField &f) { return f.updateAllowedValueAtIndex(1, "green"); }) << true
        << QStringList {"Red", "green"} << QStringList();
    // The fixture has two values, so 2 is the first index past the end. Renaming there fails
    // without a warning, while removing at the same index logs one.
    QTest::newRow("rename out of range") << Change([](CustomField &f) { return f.updateAllowedValueAtIndex(2, "X"); })
                                         << false << unchanged << QStringList();
    QTest::newRow("add a known text") << Change([](CustomField &f) {
        QImage none;
        return f.addAllowedValue("Red", none);
    }) << false << unchanged << QStringList();
    QTest::newRow("add \"red\"") << Change([](CustomField &f) {
        QImage none;
        return f.addAllowedValue("red", none);
    }) << true << QStringList {"Red", "Green", "red"}
                                 << QStringList();
    QTest::newRow("remove") << Change([](CustomField &f) { return f.removeAllowedValueAtIndex(0); }) << true
                            << QStringList {"Green"} << QStringList();
    const QStringList invalid {"CustomField::removeAllowedValueAtIndex: invalid index"};
    // This row and the next test both ends of the range: -1 lies just below the first index, and 2
    // equals the count.
    QTest::newRow("remove at -1") << Change([](CustomField &f) { return f.removeAllowedValueAtIndex(-1); }) << false
                                  << unchanged << invalid;
    QTest::newRow("remove at the count") << Change([](CustomField &f) { return f.removeAllowedValueAtIndex(2); })
                                         << false << unchanged << invalid;
}

void TestCustomField::editAllowedValues()
{
    QFETCH(Change, change);
    QFETCH(bool, result);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, warnings);

    // The read-back fails, so the field shows what it wrote.
    m_service.server().route("GET", "/custom_metadata_fields/1", TestHttp::Reply::json("", 500));
    CustomField field(storedField(1));
    MessageCapture capture;
    QCOMPARE(change(field), result);
    // Each successful change is followed by the failing read-back and its warning, which is why
    // rows with result true leave their warnings column empty. The filter ignores messages that do
    // not name CustomField, such as those of other layers.
    QCOMPARE(capture.warnings().filter(QStringLiteral("CustomField::")),
        result ? QStringList {"CustomField::reload: could not read back field 1"} : warnings);
    QCOMPARE(textsOf(field.allowedValues()), texts);
    // A change is written; a refused one sends nothing.
    QCOMPARE(sent().filter(QStringLiteral("PUT")).size(), result ? 1 : 0);
    QVERIFY(field.isValid());
}

void TestCustomField::valuePicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QSize>("stored"); // invalid: nothing uploaded

    // Pictures are shrunk to fit 130 x 90 with their proportions kept. 260 x 90 needs a factor of
    // 0.5 for its width, which gives 130 x 45.
    QTest::newRow("wide picture") << QSize(260, 90) << 200 << true << QSize(130, 45);
    // Here the height decides: 90 / 100 is 0.9, so 100 x 100 becomes 90 x 90.
    QTest::newRow("square picture") << QSize(100, 100) << 200 << true << QSize(90, 90);
    QTest::newRow("largest size kept") << QSize(130, 90) << 200 << true << QSize(130, 90);
    // A null picture is accepted and returns true, but nothing is uploaded.
    QTest::newRow("null picture") << QSize() << 200 << true << QSize();
    // The stored size is not compared in this row. It only has to be valid so that the test goes
    // on to check the upload request and the unchanged thumbnail id.
    QTest::newRow("failed upload") << QSize(20, 20) << 500 << false << QSize(20, 20);
}

void TestCustomField::valuePicture()
{
    QFETCH(QSize, size);
    QFETCH(int, uploadStatus);
    QFETCH(bool, result);
    QFETCH(QSize, stored);

    if (uploadStatus != 200)
        m_service.server().route("POST", "/thumbnail/*", TestHttp::Reply::json("", uploadStatus));
    QList<CustomMetaDataFieldValuesDataValue> values {
        value(1, QStringLiteral("Red")), value(2, QStringLiteral("Green"))};
    // A known id from before the call shows whether an upload replaced it or a failed one left it
    // alone.
    values[1].setThumbnailID(QStringLiteral("before.png"));
    values[1].clearDirty();
    CustomField field(storedField(1, values));
    QImage image = size.isValid() ? picture(size.width(), size.height()) : QImage();
    // QImage copies share their pixels until one is changed, so this keeps the old content even if
    // the call were to modify image.
    const QImage original = image;

    QCOMPARE(field.updateAllowedValueAtIndex(1, image), result);
    // Scaling has to work on a copy; the caller's picture keeps its size and pixels.
    QCOMPARE(image, original);
    // Index 2 is past the end. The request checks below also cover this call, so it must not have
    // sent anything.
    QVERIFY(!field.updateAllowedValueAtIndex(2, image));
    const CustomMetaDataFieldValuesDataValue after = field.allowedValues().at(1);
    if (!stored.isValid()) {
        QVERIFY(sent().isEmpty());
        return;
    }
    // The path carries the value's id, 2, and not its index, 1. There is no PUT: the picture is
    // uploaded on its own, without writing the field.
    QCOMPARE(sent(), QStringList {"POST /thumbnail/custom_field/2"});
    if (!result) {
        // No empty thumbnail id and no picture the service does not have.
        QCOMPARE(after.thumbnailID(), QStringLiteral("before.png"));
        QVERIFY(after.image().isNull());
        return;
    }
    QCOMPARE(after.image().size(), stored);
    QVERIFY(after.thumbnailID() != QStringLiteral("before.png"));
    // Decodes what the service received under the new id, so both the local picture and the
    // uploaded one are known to have the reduced size.
    QCOMPARE(QImage::fromData(m_service.thumbnail(after.thumbnailID())).size(), stored);
    QVERIFY(!after.isDirty());
    // The new thumbnail id does not count as a pending change, so it does not make the field
    // dirty.
    QVERIFY(!field.data().isDirty());
}

void TestCustomField::addValueWithPicture()
{
    // The new value gets id 7 and not 3, so an id guessed from its position or from the count
    // would show up in the upload path.
    const CustomMetaDataFieldData stored = storedField(
        1, {value(1, QStringLiteral("Red")), value(2, QStringLiteral("Green")), value(7, QStringLiteral("Blue"))});
    m_service.server().route(
        "GET", "/custom_metadata_fields/1", TestHttp::Reply::json(JSON::VariantToJSON(stored.toJSON(0))));
    CustomField field(storedField(1));
    QImage image = picture(10, 10);
    // The order matters: a new value has no id of its own until the list has been written and read
    // back, and the upload path needs that id.
    QVERIFY(field.addAllowedValue(QStringLiteral("Blue"), image));
    // The picture goes to the id the service gave the new value.
    QCOMPARE(sent(),
        (QStringList {
            "PUT /custom_metadata_fields/1", "GET /custom_metadata_fields/1", "POST /thumbnail/custom_field/7"}));
    QVERIFY(!field.allowedValues().at(2).image().isNull());

    // A failed list write uploads nothing.
    m_service.server().clearRequests();
    m_service.server().route("PUT", "/custom_metadata_fields/1", TestHttp::Reply::json("", 500));
    // The picture is not null, so the missing POST is due to the failed write and not to there
    // being nothing to upload. The read-back is skipped as well.
    QVERIFY(!field.addAllowedValue(QStringLiteral("Black"), image));
    QCOMPARE(sent(), QStringList {"PUT /custom_metadata_fields/1"});
}

void TestCustomField::newValueTextsWritten_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QVariantList>("written");

    // Builds the expected JSON of a value that has only a text: no value_id key, not even one with
    // -1.
    const auto text = [](const char *value) { return QVariantMap {{"value", value}}; };
    // Red is in the field already, but a list given as texts makes new values, so it is also
    // written by text and without its id.
    QTest::newRow("texts") << Change([](CustomField &f) {
        return f.setAllowedValues(QStringList {"Red", "Blue"});
    }) << QVariantList {text("Red"), text("Blue")};
    // Adding one value still sends the whole list: the known values as bare ids, the new one as a
    // bare text.
    QTest::newRow("added text") << Change([](CustomField &f) {
        QImage none;
        return f.addAllowedValue(QStringLiteral("Blue"), none);
    }) << QVariantList {QVariantMap {{"value_id", 1}}, QVariantMap {{"value_id", 2}}, text("Blue")};
}

// Values the service does not have yet are written with their texts, though the field is
// written in its changed-only form.
void TestCustomField::newValueTextsWritten()
{
    QFETCH(Change, change);
    QFETCH(QVariantList, written);

    CustomField field(storedField(1));
    QVERIFY(change(field));
    const QList<TestHttp::Request> requests = m_service.server().requests();
    // Stops the test before first(), which must not be called on an empty list.
    QVERIFY(!requests.isEmpty());
    // The write comes first and the read-back after it, so the body to examine is in the first
    // request.
    QCOMPARE(requests.first().method, QByteArray("PUT"));
    const QVariantMap allowed = JSON::JSONToVariant(requests.first().body).toMap().value("allowed_values").toMap();
    QCOMPARE(allowed.value("values").toList(), written);
}

void TestCustomField::typeDescription_data()
{
    // An int column, because the timecode's id is assigned at run time and is not one of
    // QVariant's enumerators.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    QTest::newRow("bool") << int(QVariant::Bool) << "True/False";
    QTest::newRow("int") << int(QVariant::Int) << "Number (integer)";
    QTest::newRow("unsigned 64-bit") << int(QVariant::ULongLong) << "Number (integer)";
    // Only the unsigned 64-bit type is treated as an integer; the signed one falls through to
    // Unknown.
    QTest::newRow("signed 64-bit") << int(QVariant::LongLong) << "Unknown";
    QTest::newRow("double") << int(QVariant::Double) << "Number (real)";
    QTest::newRow("map") << int(QVariant::Map) << "Table";
    QTest::newRow("string") << int(QVariant::String) << "Text";
    QTest::newRow("string list") << int(QVariant::StringList) << "Text (List)";
    QTest::newRow("date") << int(QVariant::Date) << "Date";
    QTest::newRow("time") << int(QVariant::Time) << "Time";
    QTest::newRow("date and time") << int(QVariant::DateTime) << "Date & Time";
    QTest::newRow("url") << int(QVariant::Url) << "Web link";
    // Relies on initTestCase() having registered the type under the name "Media::Timecode".
    QTest::newRow("timecode") << qMetaTypeId<Media::Timecode>() << "Timecode";
    QTest::newRow("byte array") << int(QVariant::ByteArray) << "Unknown";
}

void TestCustomField::typeDescription()
{
    QFETCH(int, type);
    QFETCH(QString, text);

    MessageCapture capture;
    QCOMPARE(CustomField::typeDescription(QVariant::Type(type)), text);
    // An unknown type logs exactly one warning, and a known type logs none.
    QCOMPARE(capture.warnings().size(), text == QLatin1String("Unknown") ? 1 : 0);
}

void TestCustomField::fieldDescription_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("extends");
    QTest::addColumn<int>("ui");
    QTest::addColumn<QString>("text");

    // The text joins what the field extends with the type's description; storedField() makes text
    // fields, hence "Text" in each of these rows.
    QTest::newRow("log text") << 1 << int(CustomMetaDataFieldData::Logs) << int(CustomMetaDataFieldData::Normal)
                              << "Log list - Text";
    QTest::newRow("asset text") << 1 << int(CustomMetaDataFieldData::Assets) << int(CustomMetaDataFieldData::Normal)
                                << "Asset data - Text";
    QTest::newRow("marker text") << 1 << int(CustomMetaDataFieldData::Markers) << int(CustomMetaDataFieldData::Normal)
                                 << "Marker list - Text";
    // With icons or buttons, the text names the control alone and leaves out both the list and the
    // type.
    QTest::newRow("icons") << 1 << int(CustomMetaDataFieldData::Logs) << int(CustomMetaDataFieldData::Icons)
                           << "Groups";
    QTest::newRow("buttons") << 1 << int(CustomMetaDataFieldData::Assets) << int(CustomMetaDataFieldData::Buttons)
                             << "Category";
    // An id of -1 makes the record invalid. That is checked before the custom UI, or the text
    // would be "Groups".
    QTest::newRow("invalid") << -1 << int(CustomMetaDataFieldData::Logs) << int(CustomMetaDataFieldData::Icons) << "";
}

void TestCustomField::fieldDescription()
{
    QFETCH(int, id);
    QFETCH(int, extends);
    QFETCH(int, ui);
    QFETCH(QString, text);

    CustomMetaDataFieldData field = storedField(id);
    // The enums travel through the table as ints, which need no metatype declaration, and are cast
    // back here.
    field.setExtends(CustomMetaDataFieldData::Extends(extends));
    field.setCustomUI(CustomMetaDataFieldData::CustomUI(ui));
    QCOMPARE(CustomField::fieldDescription(field), text);
}

void TestCustomField::allFields()
{
    CustomMetaDataFieldData asset = storedField(2);
    // Field 1 extends logs and this one assets, so the result shows that all() does not filter by
    // what a field extends.
    asset.setExtends(CustomMetaDataFieldData::Assets);
    m_service.put(fieldsCollection, 2, asset.toJSON(0).toMap());
    QList<int> ids;
    for (const CustomField &field : CustomField::all())
        ids << field.id();
    QCOMPARE(ids, (QList<int> {1, 2}));
    // Only checks that the list came from the service; the exact request is left open.
    QVERIFY(!sent().isEmpty());
}

void TestCustomField::templateFetch()
{
    CustomMetaDataConfigurationData stored;
    stored.setConfigurationID(5);
    stored.setName(QStringLiteral("News"));
    // The field is embedded in the template's JSON, so reading the template takes a single GET and
    // no request per field.
    stored.setFields({storedField(1)});
    m_service.put(configurationsCollection, 5, stored.toJSON(0).toMap());

    const CustomConfiguration configuration(5);
    QVERIFY(configuration.isValid());
    QCOMPARE(configuration.name(), QStringLiteral("News"));
    QCOMPARE(configuration.fields().size(), 1);
    QCOMPARE(sent(), QStringList {"GET /custom_metadata_configurations/5"});
    // The query is recorded apart from the path, so the comparison of sent() above cannot show it.
    QCOMPARE(m_service.server().lastRequest().query, QStringLiteral("sort=true"));

    // An empty template carries no restriction.
    const CustomConfiguration missing(6);
    QVERIFY(!missing.isValid());
    QVERIFY(missing.fields().isEmpty());
    QVERIFY(missing.groups().isEmpty());
    QVERIFY(missing.requiredFields(CustomMetaDataFieldData::Logs).isEmpty());
    // A field that is not found comes back as an invalid record, so callers test isValid().
    QVERIFY(!missing.matchingField(storedField(1)).isValid());
    QVERIFY(missing.isFormatEnabled(Qorm::MXFOpAtom, QStringLiteral("DNxHD")));
    QVERIFY(missing.isMediaSpaceEnabled(MediaSpaceData()));
}

void TestCustomField::templateFields()
{
    QList<CustomMetaDataFieldData> fields;
    // Indexed with id - 1: fields 1, 3 and 4 extend logs and field 2 extends assets.
    const int extendsOf[] = {CustomMetaDataFieldData::Logs, CustomMetaDataFieldData::Assets,
        CustomMetaDataFieldData::Logs, CustomMetaDataFieldData::Logs};
    for (int id = 1; id <= 4; ++id) {
        CustomMetaDataFieldData field = storedField(id);
        field.setExtends(CustomMetaDataFieldData::Extends(extendsOf[id - 1]));
        // Only field 3 is optional. Field 2 is required but extends assets, so the required log
        // fields are 1 and 4.
        field.setRequiredField(id != 3);
        fields << field;
    }
    CustomMetaDataConfigurationData data;
    data.setConfigurationID(5);
    data.setFields(fields);
    CustomConfiguration configuration(data);

    const auto idsOf = [](const QList<CustomMetaDataFieldData> &list) {
        QList<int> ids;
        for (const CustomMetaDataFieldData &field : list)
            ids << field.customFieldID();
        return ids;
    };
    QCOMPARE(idsOf(configuration.fields(CustomMetaDataFieldData::Logs)), (QList<int> {1, 3, 4}));
    QCOMPARE(idsOf(configuration.requiredFields(CustomMetaDataFieldData::Logs)), (QList<int> {1, 4}));
    QVERIFY(configuration.requiredFields(CustomMetaDataFieldData::Markers).isEmpty());

    // Only the id is compared: a field of another template with the same id matches.
    CustomMetaDataFieldData foreign = storedField(3);
    foreign.setName(QStringLiteral("Elsewhere"));
    foreign.setConfigurationID(99);
    // "Colour" shows that the template's own record is returned and not the one passed in, which
    // is named "Elsewhere".
    QCOMPARE(configuration.matchingField(foreign).name(), QStringLiteral("Colour"));
    QVERIFY(!configuration.matchingField(storedField(8)).isValid());

    // Two templates with one id are equal even when one of them was edited.
    CustomConfiguration edited(data);
    // Changes only this handle: configuration keeps its four fields, and no request is sent.
    edited.setFields({storedField(1)});
    QVERIFY(edited == configuration);
    QCOMPARE(edited.fields().size(), 1);
    QVERIFY(sent().isEmpty());
}

void TestCustomField::formatEnabled_data()
{
    QTest::addColumn<QList<Ingest::Codec>>("codecs");
    QTest::addColumn<bool>("enabled");

    const QString name = QStringLiteral("DNxHD 120");
    // An empty list means that each format is allowed, not that none is.
    QTest::newRow("no restriction") << QList<Ingest::Codec>() << true;
    // One matching entry is enough, at whatever position; here it is the second.
    QTest::newRow("listed") << QList<Ingest::Codec> {Ingest::Codec(Qorm::QuickTime, QStringLiteral("ProRes")),
        Ingest::Codec(Qorm::MXFOpAtom, name)}
                            << true;
    // Wrapper and name must match in the same entry.
    QTest::newRow("same name, other wrapper") << QList<Ingest::Codec> {Ingest::Codec(Qorm::QuickTime, name)} << false;
    QTest::newRow("name differs in case")
        << QList<Ingest::Codec> {Ingest::Codec(Qorm::MXFOpAtom, QStringLiteral("dnxhd 120"))} << false;
}

void TestCustomField::formatEnabled()
{
    QFETCH(QList<Ingest::Codec>, codecs);
    QFETCH(bool, enabled);

    CustomMetaDataConfigurationData data;
    data.setConfigurationID(5);
    data.setCodecs(codecs);
    QCOMPARE(CustomConfiguration(data).isFormatEnabled(Qorm::MXFOpAtom, QStringLiteral("DNxHD 120")), enabled);
    // A server's output format, by its wrapper and display name.
    const Ingest::OutputFormat format(QStringLiteral("mxf"), QStringLiteral("dnx120"), QStringLiteral("DNxHD 120"),
        Media::VideoEncoding(), Media::FrameRate(), false, true, false, false, false, Qorm::MXFOpAtom);
    // The format's second argument, "dnx120", differs from the listed name, so the rows that
    // expect true pass only if the third, "DNxHD 120", is compared.
    QCOMPARE(CustomConfiguration(data).isFormatEnabled(format), enabled);
}

void TestCustomField::mediaSpaceEnabled_data()
{
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("no restriction") << false << false << true;
    // Spaces are matched by UUID. The name stored in the template may be out of date and is
    // ignored.
    QTest::newRow("listed under another name") << true << true << true;
    QTest::newRow("not listed") << true << false << false;
}

void TestCustomField::mediaSpaceEnabled()
{
    QFETCH(bool, restricted);
    QFETCH(bool, listed);
    QFETCH(bool, enabled);

    MediaSpaceData space;
    // The test needs a real UUID here, because a default-constructed QUuid is null.
    space.setMediaSpaceUUID(QUuid::createUuid());
    QMap<QUuid, QString> spaces;
    // A restricted template that does not list the space gets an entry with another fresh UUID:
    // the map must not be empty, since an empty one means no restriction.
    if (restricted)
        spaces.insert(listed ? space.mediaSpaceUUID() : QUuid::createUuid(), QStringLiteral("Old name"));
    CustomMetaDataConfigurationData data;
    data.setConfigurationID(5);
    data.setSpaces(spaces);
    QCOMPARE(CustomConfiguration(data).isMediaSpaceEnabled(space), enabled);
}

// Provides a QCoreApplication, enough for the networking and for QImage, which unlike QPixmap
// needs no GUI application.
QTEST_GUILESS_MAIN(TestCustomField)
#include "tst_customfield.moc"
