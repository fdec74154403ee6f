/*
 * Puts sidecar files and XML documents through the import code and checks the records, error
 * sentences and warnings that come back. The cases go from the small steps (copying supplied
 * values, reading the bytes, choosing a format) to importAssetMetaData, which has a list form and
 * a one-record form. A data slot builds rows and the slot of the same name runs them, in many
 * cases writing the row's file first. The tests share the folder m_dir, and those that rely on
 * registered formats call registerSidecarReaders before they import. The last groups hand the
 * readers XML past the size and nesting bounds and expect a refusal that leaves the caller's
 * records alone.
 */
#include "interchange/assetio/AssetMetaData.h"
#include "interchange/assetio/CatDVXML.h"
#include "interchange/assetio/DixonSports.h"
#include "interchange/assetio/FCPClipImport.h"
#include "interchange/assetio/MetaDataFileImport.h"
#include "interchange/assetio/MetadataMappingReader.h"
#include "interchange/assetio/MetadataXMLReader.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "interchange/assetio/SidecarReaderRegistration.h"
#include "interchange/assetio/SportsCodeXML.h"
#include "interchange/assetio/SuppliedMetaData.h"
#include "util/documents/XmlUtils.h"

#include "HostileXml.h"
#include "MessageCapture.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <sys/stat.h>

using namespace AssetIO;

namespace {

// Builds a field from its two names: the key is the database column ("field_1") and the name is
// what users see ("Reel"). The import tests depend on that difference, since files may use either.
// A field belongs to assets unless the caller says otherwise.
Qorm::CustomMetaDataFieldData field(const QString &key, const QString &name, QVariant::Type type,
    Qorm::CustomMetaDataFieldData::Extends extends = Qorm::CustomMetaDataFieldData::Assets)
{
    Qorm::CustomMetaDataFieldData data;
    data.setDatabaseColumnName(key);
    data.setName(name);
    data.setType(type);
    data.setExtends(extends);
    return data;
}

// The ways an imported XML file is read: each gives how many items it read.
enum class XmlImport { CatDV, SportsCode, Dixon, FinalCut, Mapping, FormatChoice, CustomFields };

// Gives the refusal tests one number to compare for readers with different result types. A count
// of 0 means that the reader took nothing from the document, while -1 means that the helper itself
// could not run, so a broken temporary file is not mistaken for a refusal.
int itemsRead(XmlImport import, const QByteArray &bytes)
{
    switch (import) {
    case XmlImport::CatDV:
        return CatDV::clipDataFromXML(bytes).size();
    case XmlImport::SportsCode:
        return SportsCode::sportsCodeFileFromXML(bytes).instances.size();
    case XmlImport::Dixon:
        return DixonSports::dixonFileFromXML(bytes).size();
    case XmlImport::FinalCut:
        return FCP::clipDataFromXML(bytes).size();
    case XmlImport::Mapping: {
        // The buffer has to be open before focus reads from it. It is declared ahead of the
        // reader, so it is destroyed after it. The answer is yes or no, so this import counts as 1
        // or 0 whatever the document holds.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        MetadataXMLReader reader {Qorm::MetadataMapping()};
        return reader.focus(&buffer) ? 1 : 0;
    }
    case XmlImport::FormatChoice:
        // Looks for one element name, so a document used with this import has to hold a CLIP
        // element to count as 1.
        return hasXMLElement(bytes, QStringLiteral("CLIP")) ? 1 : 0;
    case XmlImport::CustomFields: {
        // Beyond the three fields every map has.
        QTemporaryFile file;
        // The field map is read through the file's name, by a second handle, so the bytes must
        // have left this object's buffer first. Without the flush a short document could look
        // empty to that reader.
        if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
            return -1;
        // A document that adds nothing gives 3 - 3 = 0, the same "nothing read" as the other
        // imports. One USER1 field with a name of its own gives 4 - 3 = 1.
        return CatDV::customFieldImportMap(file.fileName()).size() - 3;
    }
    }
    // Reached only by a value outside the enum, as each case above returns.
    return -1;
}

} // namespace

// Lets the enum be a column type in the data tables, where values travel as QVariant. The macro
// must stand outside any namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(XmlImport)

class TestAssetIO : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots in the order they are declared. A slot whose name ends in _data
    // is not a test itself: it fills the rows for the slot named before that ending, so the two
    // names have to stay in step.
    void displayNameAndNull();
    void toScan();
    void suppliedClipValues();
    void suppliedCustomValues_data();
    void suppliedCustomValues();
    void readImportFile_data();
    void readImportFile();
    void chooseImport_data();
    void chooseImport();
    void importFailuresLeaveTheListsAlone();
    void cardSidecarThroughTheDeviceMapping();
    void listFormMergesAndReKeys();
    void registeredFormats_data();
    void registeredFormats();
    void entryEdges_data();
    void entryEdges();
    void manyAttributesAreRefused_data();
    void manyAttributesAreRefused();
    void hostileDocumentsReadNothing_data();
    void hostileDocumentsReadNothing();
    void refusedSidecarsFailTheImport_data();
    void refusedSidecarsFailTheImport();

private:
    // Lives as long as the test object, so files of earlier tests are still there in later ones.
    // Tests that reuse a name replace the content, and a name used for a folder or a pipe must not
    // be wanted again as a plain file.
    QTemporaryDir m_dir;
    QString write(const QString &name, const QByteArray &bytes);
};

// Returns the full path, or an empty string if the file cannot be opened, which an import then
// reports as no file given. Opening for writing empties an old file of that name. The file is
// closed when the function returns, so a reader sees all the bytes.
QString TestAssetIO::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

void TestAssetIO::displayNameAndNull()
{
    AssetMetaData data;
    QVERIFY(data.isNull());
    QCOMPARE(data.displayName(), QString());
    data.assetPath = "/Volumes/CARD/A001.MXF";
    data.warnings << "a warning";
    QCOMPARE(data.displayName(), QString("A001.MXF"));
    // A path and a warning do not count as metadata: the record is still null although both are
    // set. Only the display name follows from the path.
    QVERIFY(data.isNull());
    QCOMPARE(data.primaryFilePath(), data.assetPath);

    AssetMetaData copy = data;
    // Copies must not share their warnings: adding one to the copy leaves the first record with
    // the single warning it had.
    copy.warnings << "another";
    QCOMPARE(data.warnings.size(), 1);

    // Comments of the clip's own asset record do not count; those of the record's asset do.
    Qorm::ClipData clip;
    clip.assetData().setComments("clip comment");
    // The two constructors differ here. From a plain clip, the comment stays in the clip's own
    // asset data and the record is null. From a ClipExport, it becomes the comment of the record's
    // asset, and the record is not null.
    AssetMetaData fromClip(clip);
    QVERIFY(fromClip.isNull());
    ClipExport clipExport;
    clipExport.clip = clip;
    AssetMetaData fromExport(clipExport);
    QVERIFY(!fromExport.isNull());
    // A change to the record's asset is not written back: the export it was built from still gives
    // the old comment.
    fromExport.asset.setComments("changed");
    QCOMPARE(fromExport.getClipExport().clip.assetData().comments(), QString("clip comment"));

    AssetMetaData a, b;
    a.assetPath = "/x/A001.mov";
    b.assetPath = "/y/a001.mov";
    // File names that differ in letter case do not match: "A001.mov" is not "a001.mov".
    QVERIFY(!AssetMetaData::matchOnDisplayName(a, b));
    // Two null records match here, so this function looks at nothing in them.
    QVERIFY(AssetMetaData::matchAlways(AssetMetaData(), AssetMetaData()));
}

void TestAssetIO::toScan()
{
    AssetMetaData data;
    data.clip.metaData().setClipName("Name");
    data.clip.metaData().setScene("12");
    data.clip.metaData().setTake("3");
    data.clip.capture().setTape("T1");
    data.clip.capture().setProject("P");
    // Two comments are set because a record has two places for them. The scan form has one
    // comment, and it must come from the asset, not from the clip's asset data.
    data.clip.assetData().setComments("not carried");
    data.asset.setComments("carried");
    data.asset.setCustomData("field_1", "v");
    const ScanAssetMetaData scan = toScanAssetMetaData(data);
    QCOMPARE(scan.clipName, QString("Name"));
    QCOMPARE(scan.scene, QString("12"));
    QCOMPARE(scan.take, QString("3"));
    QCOMPARE(scan.tape, QString("T1"));
    QCOMPARE(scan.project, QString("P"));
    QCOMPARE(scan.comments, QString("carried"));
    QCOMPARE(scan.customData.value("field_1").toString(), QString("v"));
    QCOMPARE(scan.toJSON().value("scene").toString(), QString("12"));
}

void TestAssetIO::suppliedClipValues()
{
    Qorm::ClipData clip;
    clip.metaData().setClipName("Keep");
    clip.metaData().setTake("7");
    // Setting the name and take marks them dirty. Clearing the marks here means that the checks
    // below see only what the supplied values changed.
    clip.metaData().clearDirty();
    ScanAssetMetaData supplied;
    supplied.scene = "12";
    // The same take the clip already has. An equal value must not mark the field dirty, or an
    // import that changes nothing would look like an edit. The scene goes from empty to "12" and
    // is marked.
    supplied.take = "7";
    addSuppliedClipMetaData(supplied, clip);
    // The supplied clip name is still empty at this point, and an empty value does not wipe what
    // the clip holds. Once a name is supplied, in the second call below, it replaces the old one.
    QCOMPARE(clip.metaData().clipName(), QString("Keep"));
    QCOMPARE(clip.metaData().scene(), QString("12"));
    QVERIFY(clip.metaData().isDirty(Qorm::ClipMetaDataScene));
    QVERIFY(!clip.metaData().isDirty(Qorm::ClipMetaDataTake));

    supplied.comments = "c";
    supplied.tape = "T";
    supplied.project = "P";
    supplied.clipName = "New";
    addSuppliedClipMetaData(supplied, clip);
    QCOMPARE(clip.assetData().comments(), QString("c"));
    QCOMPARE(clip.capture().tape(), QString("T"));
    QCOMPARE(clip.capture().project(), QString("P"));
    QCOMPARE(clip.metaData().clipName(), QString("New"));
}

// The supplied map names its fields either by key or by user name, and the outcome shows which of
// the two was used. Names that match nothing are dropped, as "Reel" is when no field list is
// given.
void TestAssetIO::suppliedCustomValues_data()
{
    QTest::addColumn<bool>("withFields");
    QTest::addColumn<QVariantMap>("supplied");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("no fields: keys only")
        << false << QVariantMap {{"field_7", "x"}, {"Reel", "r"}} << QVariantMap {{"field_7", "x"}};
    // QVariantMap sorts its keys by character code, where capitals come before small letters.
    // "Reel" therefore comes before "field_12", and the whole map is matched by user name: Reel
    // goes to field_1, and "field_12" is no user name, so it is dropped.
    QTest::newRow("user name first: by user name")
        << true << QVariantMap {{"field_12", "x"}, {"Reel", "A"}} << QVariantMap {{"field_1", "A"}};
    // With a small "r" the order turns round: "field_12" comes first and the map is matched by
    // key. "reel" is not a key, so it is dropped, although its spelling is close to a user name.
    QTest::newRow("key first: by key") << true << QVariantMap {{"field_12", "x"}, {"reel", "A"}}
                                       << QVariantMap {{"field_12", "x"}};
    // field_3 is declared for log entries, not assets, so its value must not land in the asset.
    QTest::newRow("log-entry key not matched") << true << QVariantMap {{"field_3", "y"}} << QVariantMap {};
    // The text becomes a real boolean because the field's type is Bool, and its letter case does
    // not matter: "FALSE" here and "true" in the next row are both understood.
    QTest::newRow("boolean by key") << true << QVariantMap {{"field_9", "FALSE"}} << QVariantMap {{"field_9", false}};
    QTest::newRow("boolean by name") << true << QVariantMap {{"Done", "true"}} << QVariantMap {{"field_9", true}};
    // User names need not be unique. Two fields are called "Shot", and both receive the value.
    QTest::newRow("shared user name") << true << QVariantMap {{"Shot", "s"}}
                                      << QVariantMap {{"field_20", "s"}, {"field_21", "s"}};
}

void TestAssetIO::suppliedCustomValues()
{
    QFETCH(bool, withFields);
    QFETCH(QVariantMap, supplied);
    QFETCH(QVariantMap, expected);
    const QList<Qorm::CustomMetaDataFieldData> fields {field("field_1", "Reel", QVariant::String),
        field("field_12", "Twelve", QVariant::String),
        field("field_3", "Note", QVariant::String, Qorm::CustomMetaDataFieldData::Logs),
        field("field_9", "Done", QVariant::Bool), field("field_20", "Shot", QVariant::String),
        field("field_21", "Shot", QVariant::String)};
    ScanAssetMetaData scan;
    scan.customData = supplied;
    Qorm::AssetData asset;
    // There are two overloads. Without a field list there is nothing to look user names up in, so
    // only entries that look like keys can be kept.
    if (withFields)
        addSuppliedCustomMetaData(scan, fields, asset);
    else
        addSuppliedCustomMetaData(scan, asset);
    QCOMPARE(QVariantMap(asset.customData()), expected);
}

void TestAssetIO::readImportFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // A "%1" in the expected sentence stands for the full path, which is not known until the test
    // runs. An empty sentence means that the read succeeds.
    QTest::newRow("no path") << QString() << QByteArray() << "No import file specified.";
    QTest::newRow("missing") << "missing.xml" << QByteArray() << "The file %1 does not exist.";
    QTest::newRow("document") << "Notes.DOCX" << QByteArray("x")
                              << "The file %1 looks like a document.\n\nTry putting the document contents into a "
                                 "txt file and re-importing.";
    QTest::newRow("spreadsheet")
        << "Sheet.Ods" << QByteArray("x")
        << "The file %1 looks like a spreadsheet.\n\nTry exporting the contents into a csv file and re-importing.";
    QTest::newRow("empty") << "empty.xml" << QByteArray("") << "The file %1 was empty.";
    QTest::newRow("folder") << "cards.xml" << QByteArray() << "The file %1 could not be opened.";
    QTest::newRow("fifo") << "pipe.xml" << QByteArray() << "The file %1 could not be opened.";
    QTest::newRow("read") << "ok.xml" << QByteArray("<clip/>") << QString();
}

// The row's tag decides what is put on the disk: nothing, a folder, a pipe or a plain file.
// Renaming one of those special rows sends it down the plain-file branch, so the tags here and in
// the data slot must agree.
void TestAssetIO::readImportFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QString path;
    const QLatin1String tag(QTest::currentDataTag());
    if (tag == QLatin1String("missing")) {
        // The file is deliberately not written, so the path is well formed but leads nowhere.
        path = m_dir.filePath(name);
    } else if (tag == QLatin1String("folder")) {
        path = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(path));
    } else if (tag == QLatin1String("fifo")) {
        // Opened, it would hold the reader until a writer came.
        path = m_dir.filePath(name);
        // mkfifo gives 0 on success and fails if the name is taken. No other row uses this name in
        // the shared folder.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (!name.isEmpty()) {
        // A row without a name leaves the path null, which is the "no path" case.
        path = write(name, bytes);
    }
    QByteArray read;
    // Filling in the path only when "%1" is present matters, as QString::arg on a string without a
    // place marker prints a warning and leaves the text as it was.
    QCOMPARE(AssetIO::readImportFile(path, read), error.contains("%1") ? error.arg(path) : error);
    // A failed read must leave the caller's byte array empty, so nobody parses a part of a file by
    // mistake.
    QCOMPARE(read, error.isEmpty() ? bytes : QByteArray());
}

// No file is made for these rows: the choice is made from the name, the bytes and the mappings
// alone. A mapping format of 0 means that no mapping is given. Rows that hold elements of two
// formats fix which format goes first.
void TestAssetIO::chooseImport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mappingFormat");
    QTest::addColumn<int>("format");
    QTest::newRow("fcp upper-case suffix") << "a.XML" << QByteArray("<xmeml/>") << 0 << int(ImportExportFCPXML);
    QTest::newRow("catdv before own xml")
        << "a.xml" << QByteArray("<r><CLIP/><clip/></r>") << 0 << int(ImportExportCatDVXML);
    QTest::newRow("evs before own xml") << "a.xml" << QByteArray("<r><EVS_Metadatas/><clip/></r>") << 0
                                        << int(ImportExportEVSXML);
    // The clip element is read before the parser meets the error, and that is enough to choose the
    // format. With the order reversed, as in the next row, the element is not seen and nothing is
    // chosen.
    QTest::newRow("broken after clip") << "a.xml" << QByteArray("<r><clip/><<") << 0 << int(ImportExportQormXML);
    QTest::newRow("match after error") << "a.xml" << QByteArray("<r><<<clip/>") << 0 << int(ImportExportInvalid);
    QTest::newRow("aaf by suffix") << "a.aaf" << QByteArray("junk") << 0 << int(ImportExportAAF);
    // The suffix decides for AAF, in any letter case, even when the content would name another
    // format.
    QTest::newRow("aaf holding fcp xml") << "a.AAF" << QByteArray("<xmeml/>") << 0 << int(ImportExportAAF);
    QTest::newRow("sportscode") << "a.xml" << QByteArray("<file><ALL_INSTANCES/><clip/></file>") << 0
                                << int(ImportExportSportsCodeXML);
    QTest::newRow("fcp before catdv") << "a.xml" << QByteArray("<r><CLIP/><xmeml/></r>") << 0
                                      << int(ImportExportFCPXML);
    // An element after a parse error counts as absent, so a later format takes the file.
    QTest::newRow("fcp after error") << "a.xml" << QByteArray("<r><clip/><<<xmeml/></r>") << 0
                                     << int(ImportExportQormXML);
    // The stray end tag "</x>" is the error here. CLIP comes after it and is not seen, so EVS,
    // whose element came before it, takes the file.
    QTest::newRow("catdv after error") << "a.xml" << QByteArray("<r><EVS_Metadatas/></x><CLIP/>") << 0
                                       << int(ImportExportEVSXML);
    // A "<" inside the start tag of the root stops the parser at once. Three known elements
    // follow, and none of them is seen.
    QTest::newRow("error before every element")
        << "a.xml" << QByteArray("<r <xmeml/><CLIP/><clip/>") << 0 << int(ImportExportInvalid);
    // Element names are case-sensitive: "Clip" is neither CatDV's "CLIP" nor the own format's
    // "clip".
    QTest::newRow("xml without a known element")
        << "a.xml" << QByteArray("<r><Clip/></r>") << 0 << int(ImportExportInvalid);
    // The names are looked for in the document's characters, not its bytes: UTF-7 may write
    // "<r><CLIP/></r>" without a letter of it.
    QTest::newRow("catdv in UTF-7, written in base 64")
        << "a.xml" << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADwAcgA+ADwAQwBMAEkAUAAvAD4APAAvAHIAPg-")
        << 0 << int(ImportExportCatDVXML);
    QTest::newRow("catdv in UTF-16BE") << "a.xml" << HostileXml::encoded("UTF-16BE", "<r><CLIP/></r>") << 0
                                       << int(ImportExportCatDVXML);
    // The element is right but the suffix is not: content names a format only for a file with a
    // suitable suffix.
    QTest::newRow("clip under another suffix") << "a.json" << QByteArray("<clip/>") << 0 << int(ImportExportInvalid);
    QTest::newRow("txt unsupported") << "a.txt" << QByteArray("x") << 0 << int(ImportExportInvalid);
    QTest::newRow("non-sidecar mapping takes all")
        << "a.aaf" << QByteArray("junk") << int(ImportExportFilePath) << int(ImportExportFilePath);
    // A mapping given by the user is asked before the built-in formats, so the element that would
    // mean Final Cut is not considered.
    QTest::newRow("non-sidecar mapping before fcp")
        << "a.xml" << QByteArray("<xmeml/>") << int(ImportExportXDCAMDevice) << int(ImportExportXDCAMDevice);
}

void TestAssetIO::chooseImport()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, mappingFormat);
    QFETCH(int, format);
    QList<Qorm::MetadataMapping> mappings;
    if (mappingFormat) {
        Qorm::MetadataMapping mapping;
        mapping.setBaseFormat(ImportExportFormat(mappingFormat));
        mappings << mapping;
    }
    const ImportChoice choice = AssetIO::chooseImport(name, bytes, mappings);
    QCOMPARE(int(choice.format), format);
    // The choice also records where it came from, which tells a caller apart from a built-in
    // choice of the same format.
    QCOMPARE(choice.byMapping, mappingFormat != 0);
}

void TestAssetIO::importFailuresLeaveTheListsAlone()
{
    // A format document that holds no clip, and a file nothing takes.
    const QString fcp = write("sidecar.xml", "<xmeml/>");
    QList<AssetMetaData> assets {AssetMetaData()};
    assets.first().assetPath = "/kept";
    QList<Qorm::CustomMetaDataFieldData> fields {field("field_1", "Reel", QVariant::String)};
    // The mapping applies to names ending in .csv, so neither file below can use it. It is there
    // to show that a failed import does not empty or change the mapping list; a successful one
    // does.
    Qorm::MetadataMapping unused;
    unused.setBaseFormat(ImportExportCSV);
    unused.setFileNameMatchRule("*.csv");
    QList<Qorm::MetadataMapping> mappings {unused};
    // Nothing parsed and nothing held: no asset was imported.
    QList<AssetMetaData> none;
    QCOMPARE(importAssetMetaData(fcp, none, fields, mappings, &AssetMetaData::matchOnDisplayName),
        QString("Failed to import any assets"));
    QVERIFY(none.isEmpty());
    const QString text = write("notes.txt", "x");
    // No match function is needed for this call: the file is turned away before records are
    // compared.
    QCOMPARE(importAssetMetaData(text, assets, fields, mappings, nullptr), unsupportedFormatError());
    QCOMPARE(unsupportedFormatError(), QString("Unsupported metadata format"));
    QCOMPARE(assets.size(), 1);
    QCOMPARE(assets.first().assetPath, QString("/kept"));
    QCOMPARE(mappings.size(), 1);
    QCOMPARE(fields.size(), 1);

    AssetMetaData one;
    one.assetPath = "/card/A001.MXF";
    Qorm::MetadataMapping cardMapping;
    cardMapping.setBaseFormat(ImportExportXDCAMDevice);
    // The one-record form takes a single mapping instead of a list, and reports a missing path
    // with the same sentence as readImportFile.
    QCOMPARE(importAssetMetaData(QString(), one, fields, cardMapping), QString("No import file specified."));
    const QString notXml = write("card.xml", "not xml");
    // This mapping has no field rules. Text that is not XML is then no failure: the error is empty
    // and the record keeps its path.
    QCOMPARE(importAssetMetaData(notXml, one, fields, cardMapping), QString());
    QCOMPARE(one.assetPath, QString("/card/A001.MXF"));
}

void TestAssetIO::cardSidecarThroughTheDeviceMapping()
{
    // The device's mapping takes the scene and one custom field (by its user name) from the clip XML.
    const QString sidecar = write("A001M01.XML",
        "<NonRealTimeMeta><Scene>12</Scene><UserDescriptiveMetadata reel=\"R07\"/>"
        "</NonRealTimeMeta>");
    Qorm::MetadataFieldMapping scene;
    scene.setMatch("Scene");
    scene.setFixedField(Search::SCENE);
    Qorm::MetadataFieldMapping reel;
    // The part before the colon names the element and the part after it the attribute. A rule
    // without a colon, like "Scene" above, takes the element's text.
    reel.setMatch("UserDescriptiveMetadata:reel");
    reel.setCustomField(field("field_1", "Reel", QVariant::String));
    Qorm::MetadataMapping cardMapping;
    cardMapping.setBaseFormat(ImportExportXDCAMDevice);
    cardMapping.setFieldMappingList({scene, reel});
    QList<Qorm::CustomMetaDataFieldData> fields {field("field_1", "Reel", QVariant::String)};
    AssetMetaData clip;
    clip.assetPath = "/card/A001.MXF";
    clip.asset.setCustomData("field_2", "kept");
    QCOMPARE(importAssetMetaData(sidecar, clip, fields, cardMapping), QString());
    QCOMPARE(clip.assetPath, QString("/card/A001.MXF"));
    QCOMPARE(clip.clip.metaData().scene(), QString("12"));
    // One rule fills two places: the record's asset and the asset data inside its clip. Both have
    // to be written, or later code would see different values depending on which it reads.
    QCOMPARE(clip.asset.customData("field_1"), QVariant("R07"));
    QCOMPARE(clip.clip.assetData().customData("field_1"), QVariant("R07"));
    QVERIFY2(clip.warnings.isEmpty(), qPrintable(clip.warnings.join('\n')));
}

void TestAssetIO::listFormMergesAndReKeys()
{
    // Two own-XML clips: one replaces the held record of its name, the other is unexpected.
    ClipExport first;
    first.clip.metaData().setClipName("A001");
    // The clip's custom values are stored under user names, as they appear in the exported file.
    // The import has to turn them into keys where a field of that name exists.
    first.clip.assetData().setCustomData("Reel", "R1");
    first.clip.assetData().setCustomData("Shot", "wide");
    first.clip.assetData().setCustomData("Checked", "true");
    ClipExport second;
    second.clip.metaData().setClipName("B002");
    const QString path = write("clips.xml", assetsToXML({first, second}, {}, {}, {}, ExportOptions()));
    AssetMetaData held;
    held.assetPath = "/media/A001.mov";
    // The clip name is what pairs this record with the first clip of the file. "B002" has no
    // partner.
    held.clip.metaData().setClipName("A001");
    QList<AssetMetaData> assets {held};
    // "Shot" is left out on purpose. Reel becomes field_1 and Checked becomes field_2, but Shot
    // has no field to go to.
    QList<Qorm::CustomMetaDataFieldData> fields {
        field("field_1", "Reel", QVariant::String), field("field_2", "Checked", QVariant::Bool)};
    Qorm::MetadataMapping unused;
    unused.setBaseFormat(ImportExportCSV);
    unused.setFileNameMatchRule("*.csv");
    QList<Qorm::MetadataMapping> mappings {unused};
    QCOMPARE(importAssetMetaData(path, assets, fields, mappings, &AssetMetaData::matchOnDisplayName), QString());
    // The list comes back holding the mapping that was used. The file was read as a built-in
    // format, so no mapping was used and the list is empty.
    QVERIFY(mappings.isEmpty());
    QCOMPARE(assets.size(), 2);
    // The values come from the file but the path stays that of the held record, so the record
    // still points at its media.
    QCOMPARE(assets.at(0).assetPath, QString("/media/A001.mov"));
    QCOMPARE(assets.at(0).asset.customData("field_1"), QVariant("R1"));
    // The file holds the text "true", and the field's type turns it into a boolean.
    QCOMPARE(assets.at(0).asset.customData("field_2"), QVariant(true));
    // A value without a field is not lost: it keeps its user name as its key, and the warning
    // below tells the user about it.
    QCOMPARE(assets.at(0).asset.customData("Shot"), QVariant("wide"));
    QVERIFY(assets.at(0).warnings.contains("No import mapping for field 'Shot' to QORM custom metadata field."));
    QVERIFY(assets.at(1).warnings.contains("Unexpected asset B002 in imported XML."));

    // The one-record form keeps the last record's values and its own path.
    AssetMetaData one;
    one.assetPath = "/media/one.mov";
    Qorm::MetadataMapping own;
    own.setBaseFormat(ImportExportQormXML);
    QCOMPARE(importAssetMetaData(path, one, fields, own), QString());
    QCOMPARE(one.assetPath, QString("/media/one.mov"));
}

// Each row is the smallest file that its format's reader accepts, with what should be found in it.
// An empty log entry name means that the record must have no log entries.
void TestAssetIO::registeredFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("clipName");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("logEntry");

    QTest::newRow("FCP 7") << "fcp.xml"
                           << QByteArray(
                                  "<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><clip id=\"c\"><name>Shot</name>"
                                  "<rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate>"
                                  "<logginginfo><scene>12</scene></logginginfo>"
                                  "<marker><name>Goal</name><in>5</in><out>-1</out></marker></clip></xmeml>")
                           << "Shot"
                           << "12"
                           << "Goal";
    // The clip name is taken from the path in NAME: the folder and the suffix are cut off, so
    // "/media/Run 3.mov" gives "Run 3".
    QTest::newRow("CatDV") << "catdv.xml"
                           << QByteArray("<?xml version=\"1.0\"?>\n<CLIPS><CLIP><NAME>/media/Run 3.mov</NAME>"
                                         "<SCENE>4</SCENE></CLIP></CLIPS>")
                           << "Run 3"
                           << "4" << QString();
    QTest::newRow("EVS") << "evs.xml"
                         << QByteArray("<?xml version=\"1.0\"?>\n<EVS_Metadatas><Clips_Infos><Clip><XFile_Clip_Infos>"
                                       "<XT_ClipName>MATCH_CAM1_0001</XT_ClipName></XFile_Clip_Infos></Clip>"
                                       "</Clips_Infos></EVS_Metadatas>")
                         << "MATCH_CAM1_0001" << QString() << QString();
    // Log entries at the held clip's rate, for a record of no name.
    QTest::newRow("SportsCode") << "code.xml"
                                << QByteArray("<?xml version=\"1.0\"?>\n<file><ALL_INSTANCES><instance><ID>1</ID>"
                                              "<start>2</start><end>4</end><code>Pass</code></instance>"
                                              "</ALL_INSTANCES><ROWS/></file>")
                                << QString() << QString() << "Pass";
}

void TestAssetIO::registeredFormats()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, clipName);
    QFETCH(QString, scene);
    QFETCH(QString, logEntry);
    // Must come before the import, which finds its readers through the registration. It runs again
    // for each row and in other tests, so repeated calls have to be harmless.
    registerSidecarReaders();
    AssetMetaData held;
    held.assetPath = "/media/held.mov";
    // The SportsCode file states no frame rate, so its log entries take the rate of the held clip.
    // Without this essence the held record would have no rate to give.
    Qorm::VideoEssenceData essence;
    essence.setFrameRate(Media::FrameRate(25, 1, false));
    held.clip.setVideoEssence({essence});
    QList<AssetMetaData> assets {held};
    QList<Qorm::CustomMetaDataFieldData> fields;
    QList<Qorm::MetadataMapping> mappings;
    QCOMPARE(importAssetMetaData(write(name, bytes), assets, fields, mappings, nullptr), QString());
    // Nothing matches without a match function: the record follows the held one.
    QCOMPARE(assets.size(), 2);
    QCOMPARE(assets.first().assetPath, QString("/media/held.mov"));
    const AssetMetaData &record = assets.last();
    QCOMPARE(record.clip.metaData().clipName(), clipName);
    QCOMPARE(record.clip.metaData().scene(), scene);
    // Checks both ways: entries where the row names one, none where it does not. It also comes
    // before first() below, which must not be called on an empty list.
    QCOMPARE(record.logEntries.isEmpty(), logEntry.isEmpty());
    if (!logEntry.isEmpty())
        QCOMPARE(record.logEntries.first().name(), logEntry);
}

namespace {

// How a row's file is made: with its bytes, as a sparse file of a size, or as a folder (which
// fails to open, so a refusal by name shows that nothing opened it).
enum class Fixture { Bytes, Sparse, Folder, Missing };

// Makes a whole Final Cut document with one clip. It begins with its own XML declaration, so it is
// well formed alone but not when it is placed inside or after other XML.
QByteArray fcpClip(const char *name)
{
    return QByteArray("<?xml version=\"1.0\"?>\n<xmeml version=\"5\"><clip id=\"c\"><name>") + name
        + "</name><rate><timebase>25</timebase><ntsc>FALSE</ntsc></rate></clip></xmeml>";
}

// Has the exporter write the document, so these rows follow the own format as it is written today.
// The extra bytes go after the closing root tag, behind all that is valid.
QByteArray ownClip(const char *name, const QByteArray &after = QByteArray())
{
    ClipExport clip;
    clip.clip.metaData().setClipName(QString::fromLatin1(name));
    return assetsToXML({clip}, {}, {}, {}, ExportOptions()) + after;
}

} // namespace

// As for the other enum, this lets a column of the data table carry the type.
Q_DECLARE_METATYPE(Fixture)

void TestAssetIO::entryEdges_data()
{
    // A row describes the file, the mappings and the records the caller holds, then either the
    // error or the clip name to expect. The last column is read only when the error is empty.
    QTest::addColumn<QString>("name");
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");
    // A mapping that takes every file, put before the list's mapping (0: none).
    QTest::addColumn<int>("firstMapping");
    // Whether the caller holds a record; without one, a file that parses to nothing fails.
    QTest::addColumn<bool>("holding");
    QTest::addColumn<QString>("error");
    // The clip name of the record the file adds.
    QTest::addColumn<QString>("imported");

    const QString document("The file %1 looks like a document.\n\nTry putting the document contents into a txt file "
                           "and re-importing.");
    const QString spreadsheet(
        "The file %1 looks like a spreadsheet.\n\nTry exporting the contents into a csv file and re-importing.");
    const QString unsupported("Unsupported metadata format");
    const QString nothing("Failed to import any assets");
    const QByteArray none;

    // The size limit: 250000000 bytes pass the check (and the suffix then names no format).
    QTest::newRow("at the size limit") << "limit.txt" << Fixture::Sparse << none << qint64(250000000) << 0 << true
                                       << unsupported << QString();
    QTest::newRow("one byte over the limit")
        << "over.xml" << Fixture::Sparse << none << qint64(250000001) << 0 << true
        << "The file %1 is too large to be a sidecar (max=250000000).\n\nTry splitting the content." << QString();
    // Both refusals would fit this name and size. The size sentence must win, so the size is
    // checked before the suffix.
    QTest::newRow("over the limit before its suffix")
        << "over.docx" << Fixture::Sparse << none << qint64(250000001) << 0 << true
        << "The file %1 is too large to be a sidecar (max=250000000).\n\nTry splitting the content." << QString();

    // Office suffixes in any letter case, refused before the file is opened.
    for (const char *name : {"Notes.DOCX", "notes.doc", "Notes.Pdf", "notes.RTF", "notes.odf"})
        QTest::newRow(name) << name << Fixture::Folder << none << qint64(0) << 0 << true << document << QString();
    // The name serves both as the row's tag and as the file's name, so a failure in the log shows
    // the suffix that caused it.
    for (const char *name : {"Sheet.Ods", "sheet.XLS", "Sheet.xlsx"})
        QTest::newRow(name) << name << Fixture::Folder << none << qint64(0) << 0 << true << spreadsheet << QString();
    QTest::newRow("folder of another suffix") << "folder.xml" << Fixture::Folder << none << qint64(0) << 0 << true
                                              << "The file %1 could not be opened." << QString();
    // Only the last suffix counts, so this is an XML file and is imported as one.
    QTest::newRow("document suffix inside the name")
        << "notes.docx.xml" << Fixture::Bytes << ownClip("Own") << qint64(0) << 0 << true << QString() << "Own";
    QTest::newRow("missing") << "missing.xml" << Fixture::Missing << none << qint64(0) << 0 << true
                             << "The file %1 does not exist." << QString();
    QTest::newRow("empty") << "empty.xml" << Fixture::Bytes << none << qint64(0) << 0 << true
                           << "The file %1 was empty." << QString();
    QTest::newRow("not xml") << "card.xml" << Fixture::Bytes << QByteArray("not xml") << qint64(0) << 0 << true
                             << unsupported << QString();
    QTest::newRow("txt nothing takes") << "notes.txt" << Fixture::Bytes << QByteArray("Reel 1") << qint64(0) << 0
                                       << true << unsupported << QString();

    // The content order of the built-in formats.
    QTest::newRow("fcp, upper-case suffix")
        << "fcp.XML" << Fixture::Bytes << fcpClip("Shot") << qint64(0) << 0 << true << QString() << "Shot";
    QTest::newRow("catdv before own xml")
        << "catdv.xml" << Fixture::Bytes
        << QByteArray("<?xml version=\"1.0\"?>\n<CLIPS><CLIP><NAME>/media/Run 3.mov</NAME></CLIP>"
                      "<clip><clipname>Own</clipname></clip></CLIPS>")
        << qint64(0) << 0 << true << QString() << "Run 3";
    QTest::newRow("evs before own xml")
        << "evs.xml" << Fixture::Bytes
        << QByteArray("<?xml version=\"1.0\"?>\n<EVS_Metadatas><Clips_Infos><Clip><XFile_Clip_Infos>"
                      "<XT_ClipName>CAM1_0001</XT_ClipName></XFile_Clip_Infos></Clip></Clips_Infos>"
                      "<clip><clipname>Own</clipname></clip></EVS_Metadatas>")
        << qint64(0) << 0 << true << QString() << "CAM1_0001";
    QTest::newRow("own xml") << "own.xml" << Fixture::Bytes << ownClip("Own") << qint64(0) << 0 << true << QString()
                             << "Own";
    // A parse error after the clip element: still own XML, whose reader then reads nothing and
    // says why.
    const QString broken("Expected '?', '!', or '[a-zA-Z]', but got '<'. (line 21, column 2)");
    QTest::newRow("own xml broken after its clip")
        << "broken.xml" << Fixture::Bytes << ownClip("Own", "<<") << qint64(0) << 0 << false << broken << QString();
    QTest::newRow("fcp element after the error")
        << "late.xml" << Fixture::Bytes << ownClip("Own", "<<" + fcpClip("Shot")) << qint64(0) << 0 << false << broken
        << QString();
    // There is no clip element before the error this time, so no format is chosen at all. The
    // failure is "unsupported", not the parser's sentence.
    QTest::newRow("only match after the error") << "late.xml" << Fixture::Bytes << QByteArray("<r><<") + fcpClip("Shot")
                                                << qint64(0) << 0 << false << unsupported << QString();
    // AAF by its suffix alone; the local reader finds no clip in these bytes.
    QTest::newRow("aaf by suffix") << "a.aaf" << Fixture::Bytes << fcpClip("Shot") << qint64(0) << 0 << false << nothing
                                   << QString();

    // A mapping whose format is not read from a sidecar takes every file, before any built-in:
    // the clip the own XML names is not read. A device mapping without field mappings gives back
    // the held record its pass starts from.
    QTest::newRow("path mapping first, own xml") << "own.xml" << Fixture::Bytes << ownClip("Own") << qint64(0)
                                                 << int(ImportExportFilePath) << true << QString() << QString();
    // The record the mapping starts from is a copy of the held one, so the added record has its
    // clip name, "Held", although the bytes mean nothing.
    QTest::newRow("device mapping first, aaf") << "a.aaf" << Fixture::Bytes << QByteArray("junk") << qint64(0)
                                               << int(ImportExportXDCAMDevice) << true << QString() << "Held";
    QTest::newRow("device mapping first, txt") << "notes.txt" << Fixture::Bytes << QByteArray("junk") << qint64(0)
                                               << int(ImportExportXDCAMDevice) << true << QString() << "Held";
}

void TestAssetIO::entryEdges()
{
    QFETCH(QString, name);
    QFETCH(Fixture, fixture);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(int, firstMapping);
    QFETCH(bool, holding);
    QFETCH(QString, error);
    QFETCH(QString, imported);
    registerSidecarReaders();

    // A folder for this row alone. Rows reuse names such as own.xml, a.aaf and notes.txt, and
    // nothing is left over from one row to the next.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    switch (fixture) {
    case Fixture::Bytes: {
        QFile file(path);
        // The braces around this case matter: the file object is destroyed, and its data written
        // out, before the import opens the path.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        break;
    }
    case Fixture::Sparse: {
        // A hole, so no disk is used.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        break;
    }
    case Fixture::Folder:
        QVERIFY(QDir(dir.path()).mkdir(name));
        break;
    case Fixture::Missing:
        break;
    }

    AssetMetaData held;
    held.assetPath = "/media/held.mov";
    held.clip.metaData().setClipName("Held");
    held.asset.setCustomData("field_1", "R0");
    // A const copy of what the caller had, kept to compare with after the import has worked on the
    // other list.
    const QList<AssetMetaData> heldList = holding ? QList<AssetMetaData> {held} : QList<AssetMetaData>();
    QList<AssetMetaData> assets = heldList;
    Qorm::CustomMetaDataFieldData reel = field("field_1", "Reel", QVariant::String);
    QList<Qorm::CustomMetaDataFieldData> fields {reel};
    // Matches names ending in .csv, which no row has, so it is not the mapping that takes a file.
    // Its purpose is to be seen: still present after a failure, gone after a success.
    Qorm::MetadataMapping csv;
    csv.setName("CSV logs");
    csv.setBaseFormat(ImportExportCSV);
    csv.setFileNameMatchRule("*.csv");
    Qorm::MetadataMapping first;
    first.setName("Takes all");
    first.setBaseFormat(ImportExportFormat(firstMapping));
    // The order is the point: the mapping that takes every file must be met first. With a format
    // of 0 it is left out.
    const QList<Qorm::MetadataMapping> given
        = firstMapping ? QList<Qorm::MetadataMapping> {first, csv} : QList<Qorm::MetadataMapping> {csv};
    QList<Qorm::MetadataMapping> mappings = given;

    QCOMPARE(
        importAssetMetaData(path, assets, fields, mappings, nullptr), error.contains("%1") ? error.arg(path) : error);
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields.first().key(), reel.key());
    QCOMPARE(fields.first().name(), reel.name());
    if (!error.isEmpty()) {
        // Nothing of the caller's changed.
        QCOMPARE(assets.size(), heldList.size());
        if (holding) {
            QCOMPARE(assets.first().assetPath, held.assetPath);
            QCOMPARE(assets.first().clip.metaData().clipName(), QString("Held"));
            QCOMPARE(assets.first().asset.customData(), held.asset.customData());
            QVERIFY(assets.first().warnings.isEmpty());
        }
        // After a failure the list has the same mappings in the same order, compared by name and
        // format.
        QCOMPARE(mappings.size(), given.size());
        for (int i = 0; i < given.size(); ++i) {
            QCOMPARE(mappings.at(i).name(), given.at(i).name());
            QCOMPARE(mappings.at(i).baseFormat(), given.at(i).baseFormat());
        }
        return;
    }
    // The held record stays first; what the file gave follows it, and the mapping list holds
    // only the mapping used.
    QCOMPARE(assets.size(), heldList.size() + 1);
    if (holding)
        QCOMPARE(assets.first().clip.metaData().clipName(), QString("Held"));
    QCOMPARE(assets.last().clip.metaData().clipName(), imported);
    // A built-in format empties the list, so even the unused CSV mapping is gone. A mapping that
    // took the file is the one entry left.
    QCOMPARE(mappings.size(), firstMapping ? 1 : 0);
    if (firstMapping)
        QCOMPARE(mappings.first().name(), first.name());
}

void TestAssetIO::manyAttributesAreRefused_data()
{
    QTest::addColumn<XmlImport>("import");
    QTest::addColumn<QByteArray>("document"); // "@" where the attributes go
    // Says whether the import logs its refusal. The format choice and the field map stay silent,
    // so their rows can only check that nothing was read.
    QTest::addColumn<bool>("warns");

    const QByteArray catdv = "<CLIPS><CLIP@><NAME>/v/a.mov</NAME></CLIP></CLIPS>";
    QTest::newRow("CatDV") << XmlImport::CatDV << catdv << true;
    QTest::newRow("SportsCode") << XmlImport::SportsCode
                                << QByteArray("<file><ALL_INSTANCES><instance@><ID>1</ID><start>1</start><end>2</end>"
                                              "<code>A</code></instance></ALL_INSTANCES></file>")
                                << true;
    QTest::newRow("Dixon") << XmlImport::Dixon
                           << QByteArray("<r><LogEntry@><NameValue Name=\"a\" Value=\"b\"/></LogEntry></r>") << true;
    QTest::newRow("Final Cut") << XmlImport::FinalCut
                               << QByteArray("<xmeml version=\"5\"><clip@><name>One</name></clip></xmeml>") << true;
    QTest::newRow("mapping rules") << XmlImport::Mapping << catdv << true;
    // The file is not taken for CatDV's.
    QTest::newRow("format choice") << XmlImport::FormatChoice << catdv << false;
    QTest::newRow("CatDV fields") << XmlImport::CustomFields
                                  << QByteArray("<CLIPS><CLIP@><USER1 name=\"Zone\">N</USER1></CLIP></CLIPS>") << false;
}

// An element of 100,000 attributes makes every import read nothing, at once; the most any
// element may have leaves what is read as it is without them.
void TestAssetIO::manyAttributesAreRefused()
{
    QFETCH(XmlImport, import);
    QFETCH(QByteArray, document);
    QFETCH(bool, warns);

    // Puts a run of attributes at the "@": for 2 the text is x0="" and x1="", each after a space.
    // The numbers keep the names apart, since an attribute repeated in one element is an error in
    // itself and would hide the limit under test.
    const auto withAttributes = [&document](int count) {
        QByteArray attributes;
        for (int k = 0; k < count; ++k)
            attributes += " x" + QByteArray::number(k) + "=\"\"";
        // Works on a copy, because replace changes the array it is called on and the marker is
        // needed again for the next count.
        return QByteArray(document).replace("@", attributes);
    };
    const int plain = itemsRead(import, withAttributes(0));
    // The later comparisons mean something only if the document is readable to begin with. If it
    // read nothing even without attributes, the refusal below would pass for the wrong reason.
    QVERIFY(plain > 0);
    // The limit itself is allowed: an element with exactly the maximum reads the same number of
    // items as one without attributes.
    QCOMPARE(itemsRead(import, withAttributes(XmlUtils::MaximumAttributes)), plain);

    const QByteArray many = withAttributes(100000);
    // The expected message has to be announced before the call that logs it. Qt Test also fails
    // the row if the message does not come, so this checks the warning as well as hiding it.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("more than 512 attributes"));
    // Qt's reader would read the items after minutes: nothing read is the scan's refusal.
    QCOMPARE(itemsRead(import, many), 0);
}

void TestAssetIO::hostileDocumentsReadNothing_data()
{
    QTest::addColumn<XmlImport>("import");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("warns");

    // Describes one import and a document it can read. The loop below turns it into one row for
    // each kind of refused document.
    struct Reader
    {
        const char *name;
        XmlImport import;
        QString document; // "@" where the attributes go
        bool warns;
    };
    // Holds both a clip name and a USER1 field, so the same text can serve the clip reader, the
    // field map, the mapping rules and the format choice.
    const QString catdv = "<CLIPS><CLIP@><NAME>/v/a.mov</NAME><USER1 name=\"Zone\">N</USER1></CLIP></CLIPS>";
    const QVector<Reader> readers {
        {"CatDV", XmlImport::CatDV, catdv, true},
        {"CatDV fields", XmlImport::CustomFields, catdv, false},
        {"SportsCode", XmlImport::SportsCode,
            "<file><ALL_INSTANCES><instance@><ID>1</ID><start>1</start><end>2</end><code>A</code></instance>"
            "</ALL_INSTANCES></file>",
            true},
        {"Final Cut", XmlImport::FinalCut, "<xmeml version=\"5\"><clip@><name>One</name></clip></xmeml>", true},
        {"mapping rules", XmlImport::Mapping, catdv, true},
        {"format choice", XmlImport::FormatChoice, catdv, false},
    };
    for (const Reader &reader : readers) {
        // The document with its marker removed, for the rows that need readable content but no
        // extra attributes.
        const auto plain = [&reader] { return reader.document.toUtf8().replace("@", ""); };
        // Makes the 100,000 attributes with a given character before each name. The "%1" is left
        // in place for the helper to replace with a number.
        const auto attributes = [&reader](QChar hiding) {
            return QString(reader.document)
                .replace("@", HostileXml::attributes(100000, QStringLiteral(" ") + hiding + "%1=\"\""));
        };
        for (const HostileXml::Form &form : HostileXml::encodingSwitches(attributes)) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(reader.name, form.name)))
                << reader.import << form.bytes << form.refusal << reader.warns;
        }
        // 256 levels of 500 prefixes make 128,000 declarations in scope at the deepest point. The
        // 20,000 small elements after them are what makes a reader look names up again and again.
        const QString namespaces = "namespace declarations in scope";
        QTest::newRow(qPrintable(QStringLiteral("%1, 256 levels of 500 namespace prefixes").arg(reader.name)))
            << reader.import << HostileXml::stackedNamespaces(256, 500, plain() + QByteArray("<r:e/>").repeated(20000))
            << namespaces << reader.warns;
        QTest::newRow(qPrintable(QStringLiteral("%1, namespaces given by default on 5,000 levels").arg(reader.name)))
            << reader.import << HostileXml::defaultedNamespaces(64, 5000, plain() + QByteArray("<x/>").repeated(5000))
            << namespaces << reader.warns;
        // The element carries 512 attributes, which the limit for a single element allows. The
        // refusal therefore has to come from the separate bound of 64 on what a document type may
        // declare.
        const QByteArray declared
            = "<!DOCTYPE r [<!ATTLIST e" + HostileXml::attributes(512, " a%1 CDATA #IMPLIED").toLatin1() + ">]>";
        QTest::newRow(qPrintable(QStringLiteral("%1, a type declaring 512 attributes").arg(reader.name)))
            << reader.import
            << declared + reader.document.toUtf8().replace("@", HostileXml::attributes(512, " a%1=\"\"").toLatin1())
            << "declares more than 64 attributes" << reader.warns;
    }
}

// A declaration switching the encoding, namespace declarations stacked by nesting or given by a
// document type, and a document type declaring many attributes make every import read nothing
// at once, saying why; Qt's reader would spend seconds to minutes on each.
void TestAssetIO::hostileDocumentsReadNothing()
{
    QFETCH(XmlImport, import);
    QFETCH(QByteArray, document);
    QFETCH(QString, refusal);
    QFETCH(bool, warns);

    // Must exist before the read, as it collects the warnings logged from then on.
    MessageCapture capture;
    QCOMPARE(itemsRead(import, document), 0);
    if (warns) {
        // One warning containing the expected words is enough; others may be logged beside it. On
        // failure the row prints what was logged.
        QVERIFY2(!capture.warnings().filter(refusal).isEmpty(), qPrintable(capture.warnings().join('\n')));
    }
}

void TestAssetIO::refusedSidecarsFailTheImport_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("bytes");
    // Through a mapping of the format, else through the format the elements name.
    QTest::addColumn<bool>("byMapping");
    // How the failure begins; empty: the file reads.
    QTest::addColumn<QString>("refusal");

    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The own format's sample is made by the exporter, unlike the others, which are written out by
    // hand.
    ClipExport own;
    own.clip.metaData().setClipName("b");
    own.clip.metaData().setScene("own scene");
    // The root name is kept apart from the bytes because nested elements are placed just before
    // its end tag. The last member tells whether the elements alone identify the format; for plain
    // XML they do not.
    struct Sidecar
    {
        const char *name;
        ImportExportFormat format;
        QByteArray root;
        QByteArray bytes;
        bool byElements;
    };
    const QVector<Sidecar> sidecars {
        {"Final Cut", ImportExportFCPXML, "xmeml",
            declaration + "<xmeml version=\"5\"><clip id=\"c\"><name>b</name></clip></xmeml>", true},
        {"CatDV", ImportExportCatDVXML, "CLIPS", declaration + "<CLIPS><CLIP><NAME>b</NAME></CLIP></CLIPS>", true},
        {"SportsCode", ImportExportSportsCodeXML, "file",
            declaration
                + "<file><ALL_INSTANCES><instance><ID>1</ID><start>1</start><end>2</end><code>A</code></instance>"
                  "</ALL_INSTANCES></file>",
            true},
        {"EVS", ImportExportEVSXML, "EVS_Metadatas",
            declaration + "<EVS_Metadatas><XT_ClipName>b</XT_ClipName></EVS_Metadatas>", true},
        {"own XML", ImportExportQormXML, "qorm", clipToXML(own, ExportOptions()), true},
        {"plain XML", ImportExportXML, "clip", declaration + "<clip><name>b</name></clip>", false},
    };
    for (const Sidecar &sidecar : sidecars) {
        QVector<HostileXml::Form> forms {{"as written", sidecar.bytes, QString()}};
        forms << HostileXml::refusedWhole(sidecar.bytes, sidecar.root);
        // Nesting past the bounds inside the root: the format is still told by its elements.
        QByteArray nested = sidecar.bytes;
        // Placed at the end of the root, so the elements that name the format come first and are
        // seen before the bound is passed. The added levels sit inside the root: with a maximum of
        // 256, the deepest is level 257. Each level is closed again, so depth is the only thing
        // wrong.
        nested.insert(nested.lastIndexOf("</" + sidecar.root + ">"),
            QByteArray("<d>").repeated(XmlUtils::MaximumDepth) + QByteArray("</d>").repeated(XmlUtils::MaximumDepth));
        forms << HostileXml::Form {
            "nested past the bounds", nested, "The XML document is too deeply nested (more than 256 levels)."};
        for (const HostileXml::Form &form : forms) {
            for (const bool byMapping : {true, false}) {
                // Plain XML has no element that identifies it, so it can be read only through a
                // mapping and gets no row without one.
                if (!byMapping && !sidecar.byElements)
                    continue;
                // The tag is built from three parts, so a failing row names the format, the kind
                // of document and the way it was chosen.
                QTest::addRow(
                    "%s, %s, %s", sidecar.name, qPrintable(form.name), byMapping ? "by its mapping" : "by its elements")
                    << int(sidecar.format) << form.bytes << byMapping << form.refusal;
            }
        }
    }
}

// A sidecar the XML bounds refuse fails the import with their sentence, whichever reader takes
// it: the mapping of its format (one record or the list form) or the format its elements name.
// The caller's records are left as they were. As written, each reads.
void TestAssetIO::refusedSidecarsFailTheImport()
{
    QFETCH(int, format);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, byMapping);
    QFETCH(QString, refusal);
    registerSidecarReaders();
    const QString path = write("sidecar.xml", bytes);
    AssetMetaData held;
    held.assetPath = "/media/b.mov";
    held.clip.metaData().setClipName("b");
    held.asset.setComments("kept");
    Qorm::VideoEssenceData essence;
    essence.setFrameRate(Media::FrameRate(25, 1, false));
    held.clip.setVideoEssence({essence});
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(ImportExportFormat(format));
    mapping.setName("mapping");
    // The mapping lists no rules of its own, so the format's usual fields are read. Plain XML has
    // none that fit, and gets a rule just below.
    mapping.setUseDefaults(true);
    // Without this rule nothing would say where the clip name is found, as plain XML has no fixed
    // meaning for its elements.
    if (format == ImportExportXML) {
        Qorm::MetadataFieldMapping name;
        name.setMatch("name");
        name.setFixedField(Search::CLIPNAME);
        mapping.setFieldMappingList({name});
    }
    // The list form takes the mapping for files of its name whose content it matches.
    mapping.setFileNameMatchRule(byMapping ? "*.xml" : "*.none");
    mapping.setContentMatchRule("/*");
    const auto failure
        = [&refusal](const QString &error) { return refusal.isEmpty() ? error.isEmpty() : error.startsWith(refusal); };

    QList<Qorm::CustomMetaDataFieldData> fields;
    MessageCapture capture;
    QList<AssetMetaData> assets {held};
    QList<Qorm::MetadataMapping> mappings {mapping};
    const QString listError = importAssetMetaData(path, assets, fields, mappings, &AssetMetaData::matchOnDisplayName);
    QVERIFY2(failure(listError), qPrintable(listError));
    // A refused file must neither add a record nor touch the comment of the held one. The held
    // clip is named "b", as in most of the samples, so a file that did read could have merged with
    // it.
    if (!refusal.isEmpty()) {
        QCOMPARE(assets.size(), 1);
        QCOMPARE(assets.first().asset.comments(), QString("kept"));
    }
    // The remaining checks hand a mapping straight to the reader or to the one-record form, so
    // they have no counterpart when the elements choose the format.
    if (!byMapping)
        return;
    // A scan a record at a time (as card scans make) keeps the record it started from and says why.
    QBuffer device;
    device.setData(bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    MetadataMappingReader reader(mapping);
    const AssetMetaData scanned = reader.scan(&device, held, true);
    // The scan returns a record, not an error, so the reason for a refusal is left in the reader
    // and must be fetched after the scan. It is empty when the file was read.
    QVERIFY2(failure(reader.reader->refused), qPrintable(reader.reader->refused));
    if (!refusal.isEmpty()) {
        QCOMPARE(scanned.asset.comments(), QString("kept"));
        // value(0) gives an empty string when there are no warnings, so the check fails with a
        // message instead of reading past the end of the list.
        QVERIFY2(scanned.warnings.value(0).startsWith("Unable to parse file: " + refusal),
            qPrintable(scanned.warnings.join('\n')));
    }
    // A fresh copy of the held record, so that the list import and the scan above cannot affect
    // this result.
    AssetMetaData one = held;
    const QString oneError = importAssetMetaData(path, one, fields, mapping);
    QVERIFY2(failure(oneError), qPrintable(oneError));
    if (!refusal.isEmpty())
        QCOMPARE(one.asset.comments(), QString("kept"));
}

// Supplies the program's main function, which creates the application object and runs the slots.
// The moc file is included after it because a class with Q_OBJECT is declared in this source file,
// not in a header.
QTEST_MAIN(TestAssetIO)
#include "tst_assetio.moc"
