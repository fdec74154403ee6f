/*
 * Imports sample data into metadata mappings and checks the field mappings, rules and identity
 * that come out. A helper builds a mapping with the sample inside, import() reads it according to
 * base format and import type, and another helper turns the resulting field mappings into lines
 * that the test tables can list. File names, paths, several XML dialects and exported mapping
 * files each have their table. A successful import keeps the mapping's identity, name and base
 * format and replaces the rest, while a failed one must change nothing. Further tests bound the
 * depth, entities, attributes and memory of XML samples.
 */
#include "records/mappings/FileNameMetadataMapping.h"
#include "records/mappings/JSONMetadataMapping.h"
#include "records/mappings/MetadataMapping.h"
#include "records/mappings/XMLMetadataMapping.h"

#include "MessageCapture.h"
#include "NestedXml.h"
#include "PeakHeap.h"

#include <QFile>
#include <QTest>

using namespace Qorm;

class TestMappingImport : public QObject
{
    Q_OBJECT

private slots:
    void createFieldMappings();
    void dispatch_data();
    void dispatch();
    void successfulImportKeepsIdentity();
    void failedImportChangesNothing_data();
    void failedImportChangesNothing();
    void fileNames_data();
    void fileNames();
    void filePaths_data();
    void filePaths();
    void xmlSamples_data();
    void xmlSamples();
    void xmlErrors_data();
    void xmlErrors();
    void deepSamplesCostTheirSize_data();
    void deepSamplesCostTheirSize();
    void fixedTargetWins();
    void mappingJson();
    void mappingJsonRefused_data();
    void mappingJsonRefused();
    void supportedBaseFormats();
};

namespace {

QByteArray sample(const QString &name)
{
    // The macro has to expand to a string literal, because it is joined with "/" at compile time.
    QFile file(QStringLiteral(ZUREDI_MAPPINGS_TEST_DATA "/") + name);
    // Ends the whole run, since empty data would otherwise reach the import and show up as "No
    // data to import".
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing sample %s", qPrintable(name));
    return file.readAll();
}

// Fills the mapping through fromJSON, with the id 30 and the name "Mine" that later checks look
// for. The data goes in as base64, so that bytes such as NUL or broken XML survive inside a JSON
// text.
MetadataMapping mappingWith(AssetIO::ImportExportFormat format, const QByteArray &data, const QVariant &importType)
{
    MetadataMapping mapping;
    QVariantMap json {{"metadata_mapping_id", 30}, {"metadata_mapping_uuid", "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"name", "Mine"}, {"import_data", QString::fromLatin1(data.toBase64())},
        {"base_format", AssetIO::stringFromImportExportFormat(format)}};
    // An invalid variant leaves the key out, and the data is then imported as a sample. An empty
    // string writes the key with nothing in it, which import() answers with "No import type
    // specified".
    if (importType.isValid())
        json.insert("import_type", importType);
    mapping.fromJSON(json);
    // Filling the mapping leaves change marks. They are dropped, so that marks seen after an
    // import are its own.
    mapping.clearDirty();
    return mapping;
}

// "match = sample -> target" per field mapping, in list order; lists joined with ";".
QStringList describe(const MetadataMapping &mapping)
{
    QStringList lines;
    for (const MetadataFieldMapping &f : mapping.fieldMappingList()) {
        const QVariant value = f.sampleValueAsVariant();
        const QString sampleText = value.userType() == QMetaType::QStringList
            ? value.toStringList().join(QLatin1Char(';'))
            : f.sampleValueAsString();
        QString target;
        // A fixed field is shown ahead of a custom one, so a mapping with both would show just the
        // fixed one. fixedTargetWins checks separately that the custom field is then empty.
        if (f.fixedField() != Search::NO_FIELD)
            target = Search::fieldAsString(f.fixedField());
        else if (!f.customField().isEmpty())
            target = QStringLiteral("custom ") + f.customField();
        // The call with three arguments fills all places in one pass, so a sample value containing
        // "%3" stays as it is. Without a target the line ends in "-> ".
        lines << QStringLiteral("%1 = %2 -> %3").arg(f.match(), sampleText, target);
    }
    return lines;
}

} // namespace

void TestMappingImport::createFieldMappings()
{
    const QList<MetadataFieldMapping> list
        = MetadataMapping::createMetadataFieldMappings({{"b", "second"}, {"a", QStringList {"x", "y"}}});
    QCOMPARE(list.size(), 2);
    // The result is ordered by match text and not as given: "a" comes first. Display indexes count
    // from 1, and a list of values stays a list.
    QCOMPARE(list.at(0).match(), "a");
    QCOMPARE(list.at(0).displayIndex(), 1);
    QCOMPARE(list.at(0).sampleValueAsVariant(), QVariant(QStringList {"x", "y"}));
    QCOMPARE(list.at(1).match(), "b");
    QCOMPARE(list.at(1).displayIndex(), 2);
    QCOMPARE(list.at(1).sampleValueAsString(), "second");
}

void TestMappingImport::dispatch_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QVariant>("importType");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("fieldMappings");
    const QVariant sampleFile("sample-file");
    const QVariant mappingFile("mapping-json-file");
    const QVariant noType("");
    const QByteArray xml("<clip><name>A01</name></clip>");
    // Names AAF as its base format, so that it fits a mapping of that format when read as a
    // mapping file. It holds one field mapping.
    const QByteArray json(R"({"metadata_mapping_id": 1, "base_format": "ImportExportAAF",
        "field_mappings": [{"match_criteria": "x"}]})");
    // Data and type are both lacking here, and the data is reported first.
    QTest::newRow("empty data, no type") << int(AssetIO::ImportExportXML) << noType << QByteArray()
                                         << "No data to import" << 0;
    QTest::newRow("no type") << int(AssetIO::ImportExportXML) << noType << xml << "No import type specified" << 0;
    QTest::newRow("unsupported sample") << int(AssetIO::ImportExportAAF) << sampleFile << json
                                        << "Import of base format AAF is not supported" << 0;
    // The format whose sample was refused above is accepted here: a mapping file needs a matching
    // base format, not a reader for samples of it.
    QTest::newRow("mapping file, any format") << int(AssetIO::ImportExportAAF) << mappingFile << json << "" << 1;
    // Data that is no JSON still imports under this type, and the XML's single value gives one
    // field mapping.
    QTest::newRow("mapping file that is no JSON") << int(AssetIO::ImportExportXML) << mappingFile << xml << "" << 1;
    // The opening brace cannot begin an XML document, hence the error at the very first column.
    QTest::newRow("JSON sample read as XML")
        << int(AssetIO::ImportExportXML) << sampleFile << json << "XML is not well formed.\nLine:1 Column:1" << 0;
    QTest::newRow("MXF") << int(AssetIO::ImportExportMXFContainer) << sampleFile << xml << "MXF Import Not Implemented!"
                         << 0;
    QTest::newRow("R3D") << int(AssetIO::ImportExportR3DContainer) << sampleFile << xml << "R3D Import Not Implemented!"
                         << 0;
    // Each of these formats takes the small XML sample and finds the one value in it.
    for (AssetIO::ImportExportFormat device :
        {AssetIO::ImportExportP2Device, AssetIO::ImportExportCanonXFDevice, AssetIO::ImportExportXDCAMDevice,
            AssetIO::ImportExportARRIDevice, AssetIO::ImportExportSportsCodeXML, AssetIO::ImportExportDixonSportsXML}) {
        QTest::addRow("%s", qPrintable(AssetIO::stringFromImportExportFormat(device)))
            << int(device) << sampleFile << xml << "" << 1;
    }
}

void TestMappingImport::dispatch()
{
    QFETCH(int, format);
    QFETCH(QVariant, importType);
    QFETCH(QByteArray, data);
    QFETCH(QString, result);
    QFETCH(int, fieldMappings);
    MetadataMapping mapping = mappingWith(AssetIO::ImportExportFormat(format), data, importType);
    MessageCapture capture;
    QCOMPARE(mapping.import({}), result);
    QCOMPARE(mapping.fieldMappingList().size(), fieldMappings);
    // The base format stays as it was built, whether the import succeeded or not.
    QCOMPARE(int(mapping.baseFormat()), format);
}

void TestMappingImport::successfulImportKeepsIdentity()
{
    MetadataMapping mapping = mappingWith(AssetIO::ImportExportFCPXML, sample("fcp7.xml"), QVariant());
    // The three settings below differ from what the reader brings along, so one that outlived the
    // import would show.
    mapping.setMediaspaceMatchRule(QStringLiteral("News"));
    mapping.setFileNameMatchRule(QStringLiteral("edited*.xml"));
    mapping.setUseDefaults(true);
    // Copied before the import, which changes the mapping in place.
    const MetadataMapping before = mapping;
    MessageCapture capture;
    QCOMPARE(mapping.import({}), QString());
    QCOMPARE(mapping.metadataMappingID(), before.metadataMappingID());
    QCOMPARE(mapping.uuid(), before.uuid());
    QCOMPARE(mapping.name(), "Mine");
    QCOMPARE(mapping.baseFormat(), AssetIO::ImportExportFCPXML);
    // After a success the sample is dropped. That is a change as well, hence the mark on the
    // import data at the end.
    QVERIFY(mapping.importData().isEmpty());
    // Everything else is the reader's: its rules and flags, and the content rule it derived.
    QCOMPARE(mapping.mediaspaceMatchRule(), "*");
    QCOMPARE(mapping.fileNameMatchRule(), "*.xml");
    QCOMPARE(mapping.contentMatchRule(), "/xmeml");
    QVERIFY(!mapping.useDefaults());
    for (const MetadataFieldMapping &f : mapping.fieldMappingList()) {
        // The field mappings belong to mapping 30 but have no id of their own yet.
        QCOMPARE(f.parentMappingID(), 30);
        QCOMPARE(f.metadataFieldMappingID(), -1);
    }
    QVERIFY(mapping.isDirty(METADATA_MAPPING_FIELD_MAPPINGS));
    QVERIFY(mapping.isDirty(METADATA_MAPPING_IMPORT_DATA));
}

void TestMappingImport::failedImportChangesNothing_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QVariant>("importType");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("malformed XML") << int(AssetIO::ImportExportXML) << QVariant() << sample("malformed.xml");
    // The file is a readable mapping, but its base format is CSV, so it fails after parsing and
    // not because of it.
    QTest::newRow("mapping of another format")
        << int(AssetIO::ImportExportXML) << QVariant("mapping-json-file") << sample("mapping_csv.json");
    QTest::newRow("container") << int(AssetIO::ImportExportMXFContainer) << QVariant() << QByteArray("x");
}

void TestMappingImport::failedImportChangesNothing()
{
    QFETCH(int, format);
    QFETCH(QVariant, importType);
    QFETCH(QByteArray, data);
    MetadataMapping mapping = mappingWith(AssetIO::ImportExportFormat(format), data, importType);
    // A field mapping, a rule and a finding are put in first, so that there is something a failing
    // import could lose.
    MetadataFieldMapping kept;
    kept.setMatch(QStringLiteral("/kept"));
    kept.setFixedField(Search::SCENE);
    mapping.setFieldMappingList({kept});
    mapping.setMediaspaceMatchRule(QStringLiteral("News"));
    mapping.setFieldInfo(METADATA_MAPPING_NAME, FieldInfoData::Warning, QStringLiteral("earlier"));
    const QVariant json = mapping.toJSON(0);
    // The marks are compared separately, since the full JSON would look the same if just a mark
    // had changed.
    const QSet<int> dirty = mapping.dirty();
    MessageCapture capture;
    QVERIFY(!mapping.import({}).isEmpty());
    QCOMPARE(mapping.toJSON(0), json);
    QCOMPARE(mapping.dirty(), dirty);
    // The data is still there after a failure, unlike after a success, which empties it.
    QCOMPARE(mapping.importData(), data);
}

void TestMappingImport::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("fieldMappings");
    QTest::newRow("underscores") << "A001_C002_0101AB.mov"
                                 << QStringList {"1 = A001 -> ", "2 = C002 -> ", "3 = 0101AB -> "};
    // The name is split at whichever of "_" and "-" occurs more often. Two dashes against one
    // underscore split at the dashes and leave "1_Take" whole; on a tie, as in the next row, "_"
    // wins.
    QTest::newRow("more dashes") << "Day-1_Take-2.mxf" << QStringList {"1 = Day -> ", "2 = 1_Take -> ", "3 = 2 -> "};
    QTest::newRow("one of each") << "a-b_c.mov" << QStringList {"1 = a-b -> ", "2 = c -> "};
    QTest::newRow("last suffix only") << "clip.take.mov" << QStringList {"1 = clip.take -> "};
    // An empty token keeps its place, so the ones after it keep their numbers.
    QTest::newRow("empty token") << "a__b.mov" << QStringList {"1 = a -> ", "2 =  -> ", "3 = b -> "};
    QTest::newRow("folders ignored") << "/m/x_y/clip_1.mov" << QStringList {"1 = clip -> ", "2 = 1 -> "};
    // The length of 10 is given so that the NUL becomes part of the name instead of ending the
    // literal. The reading stops there, and "_c" yields no token.
    QTest::newRow("up to NUL") << QString::fromLatin1("a_b\0_c.mov", 10) << QStringList {"1 = a -> ", "2 = b -> "};
    // Twelve tokens show that the order is numeric: sorted as text, "10" would come before "2".
    QStringList twelve;
    QStringList names;
    for (int i = 1; i <= 12; ++i) {
        names << QStringLiteral("t%1").arg(i);
        // A single arg() call replaces both %1 with the same number, giving "3 = t3 -> " for 3.
        twelve << QStringLiteral("%1 = t%1 -> ").arg(i);
    }
    QTest::newRow("twelve in token order") << names.join('_') + ".mov" << twelve;
}

void TestMappingImport::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QStringList, fieldMappings);
    MetadataMapping mapping = mappingWith(AssetIO::ImportExportFileName, name.toUtf8(), QVariant());
    QCOMPARE(mapping.import({}), QString());
    QCOMPARE(describe(mapping), fieldMappings);
    for (int i = 0; i < mapping.fieldMappingList().size(); ++i) {
        // The display index counts from 1, as the match does, while the list index counts from 0.
        QCOMPARE(mapping.fieldMappingList().at(i).displayIndex(), i + 1);
        QCOMPARE(mapping.fieldMappingList().at(i).allowedValuesRule(), MetadataFieldMapping::KeepAllowedValues);
    }
    QCOMPARE(mapping.fileNameMatchRule(), "*");
}

void TestMappingImport::filePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("fieldMappings");
    // Each level gives one field mapping, with "?" at that level and "*" at the others, the
    // deepest first. "/Volumes/Media" is dropped, which leaves Project, Day1 and the file, and the
    // file's suffix goes into the pattern and not into the value.
    QTest::newRow("volume removed") << "/Volumes/Media/Project/Day1/A001_C002.mov"
                                    << QStringList {"*/*/?.mov = A001_C002 -> ", "*/?/*.mov = Day1 -> ",
                                           "?/*/*.mov = Project -> "};
    QTest::newRow("no suffix") << "/Users/ed/clip"
                               << QStringList {"*/*/? = clip -> ", "*/?/* = ed -> ", "?/*/* = Users -> "};
    // With the volume gone the file name is the one level left, so the pattern has no slash.
    QTest::newRow("one level") << "/Volumes/Media/clip.mov" << QStringList {"?.mov = clip -> "};
    // In lower case "volumes" is an ordinary folder, so nothing is dropped and three levels
    // remain.
    QTest::newRow("volume needs case") << "/volumes/Media/clip.mov"
                                       << QStringList {"*/*/?.mov = clip -> ", "*/?/*.mov = Media -> ",
                                              "?/*/*.mov = volumes -> "};
    // Empty levels between doubled slashes are skipped and make no field mapping.
    QTest::newRow("doubled slashes") << "//Users//ed//clip"
                                     << QStringList {"*/*/? = clip -> ", "*/?/* = ed -> ", "?/*/* = Users -> "};
    // A folder sample: the last level's value is the base name of a path ending in "/".
    QTest::newRow("trailing slash") << "/Users/ed/" << QStringList {"*/? =  -> ", "?/* = Users -> "};
    // There is no level at all, which is a successful import without field mappings.
    QTest::newRow("root only") << "/" << QStringList();
}

void TestMappingImport::filePaths()
{
    QFETCH(QString, path);
    QFETCH(QStringList, fieldMappings);
    MetadataMapping mapping = mappingWith(AssetIO::ImportExportFilePath, path.toUtf8(), QVariant());
    QCOMPARE(mapping.import({}), QString());
    QCOMPARE(describe(mapping), fieldMappings);
}

void TestMappingImport::xmlSamples_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("customFields");
    QTest::addColumn<QStringList>("fieldMappings");
    // The text shown as the sample where one match covers differing values and no single one would
    // be right.
    const QString ambiguous = MetadataFieldMapping::ambiguousSampleValueText();
    QTest::newRow("generic") << int(AssetIO::ImportExportXML) << "generic.xml" << QStringList()
                             << QStringList {"/clip/@id = A01 -> ", "/clip/@lang = en -> ",
                                    "/clip/dc:creator = Ed Lee -> ",
                                    // A quote in a qualifier is doubled, as XQuery reads it.
                                    "/clip/field[@label=\"Say \"\"cut\"\"\"]/@value = Cut & print -> ",
                                    "/clip/meta[@lang=\"en\"]/@content = 12A -> ",
                                    "/clip/meta[@name=\"Scene\"]/@content = 12A -> ",
                                    "/clip/meta[@name=\"Title\"]/@content = Rushes -> ",
                                    "/clip/name = Harbour at dawn -> ", "/clip/note = " + ambiguous + " -> ",
                                    // The first of value and content holds the value; the other is no qualifier.
                                    "/clip/pair[@kind=\"k\"]/@content = C1 -> ", "/clip/take = " + ambiguous + " -> "};
    // Each custom field is matched by its username, so fields that share an element stay apart.
    // Several values of one field become a list, here "sea;dawn". The third name is not among the
    // known custom fields and gets no target.
    QTest::newRow("own XML")
        << int(AssetIO::ImportExportQormXML) << "qorm.xml" << QStringList {"Director", "Keywords"}
        << QStringList {"/qorm/clip/custom/customfield[@username=\"Director\"] = Harbour -> custom Director",
               "/qorm/clip/custom/customfield[@username=\"Keywords\"] = sea;dawn -> custom Keywords",
               "/qorm/clip/custom/customfield[@username=\"Say \"\"when\"\"\"] = Now -> "};
    // The same sample with no custom fields known: matches and values are unchanged, and just the
    // targets are gone.
    QTest::newRow("own XML, no custom fields")
        << int(AssetIO::ImportExportQormXML) << "qorm.xml" << QStringList()
        << QStringList {"/qorm/clip/custom/customfield[@username=\"Director\"] = Harbour -> ",
               "/qorm/clip/custom/customfield[@username=\"Keywords\"] = sea;dawn -> ",
               "/qorm/clip/custom/customfield[@username=\"Say \"\"when\"\"\"] = Now -> "};
    // Known paths get a fixed target, and two of them may share one, as both comment elements do.
    // Paths without a known target are still listed, with none.
    QTest::newRow("FCP 7") << int(AssetIO::ImportExportFCPXML) << "fcp7.xml" << QStringList()
                           << QStringList {"/xmeml/@version = 5 -> ", "/xmeml/clip/@id = masterclip-1 -> ",
                                  "/xmeml/clip/comments/clipcommenta = Keep -> COMMENTS",
                                  "/xmeml/clip/comments/mastercomment1 = Good light -> COMMENTS",
                                  "/xmeml/clip/duration = 1500 -> ", "/xmeml/clip/logginginfo/scene = 12 -> SCENE",
                                  "/xmeml/clip/logginginfo/shottake = 3 -> TAKE",
                                  "/xmeml/clip/name = Interview 01 -> CLIPNAME", "/xmeml/clip/rate/ntsc = FALSE -> ",
                                  "/xmeml/clip/rate/timebase = 25 -> "};
    // A named user field is matched by its name attribute, with "*" for the element. USER2 is
    // listed under its own element and has no target.
    QTest::newRow("CatDV") << int(AssetIO::ImportExportCatDVXML) << "catdv.xml" << QStringList {"Director"}
                           << QStringList {"/CLIPS/CLIP/*[@name=\"Director\"] = Quay -> custom Director",
                                  "/CLIPS/CLIP/*[@name=\"Say \"\"so\"\"\"] = Yes -> ",
                                  "/CLIPS/CLIP/NAME = c2 -> CLIPNAME", "/CLIPS/CLIP/NOTES = Second clip -> COMMENTS",
                                  "/CLIPS/CLIP/TAPE = T02 -> TAPE", "/CLIPS/CLIP/USER2 = plain -> "};
    QTest::newRow("EVS") << int(AssetIO::ImportExportEVSXML) << "evs.xml" << QStringList()
                         << QStringList {
                                "/EVS_Metadatas/Clips_Infos/Clip/XFile_Clip_Infos/XT_ClipName = Goal 1 -> CLIPNAME",
                                "/EVS_Metadatas/Clips_Infos/Clip/XFile_Clip_Infos/XT_Keywords = goal -> "};
    // Read as plain XML, the custom fields lose the match by username. They all fall under one
    // path, so their differing values show up as ambiguous.
    QTest::newRow("own XML read as generic")
        << int(AssetIO::ImportExportXML) << "qorm.xml" << QStringList {"Director"}
        << QStringList {"/qorm/clip/clipname = A001_C002 -> ", "/qorm/clip/custom/customfield = " + ambiguous + " -> ",
               "/qorm/clip/custom/customfield/@id = " + ambiguous + " -> ",
               "/qorm/clip/custom/customfield/@username = " + ambiguous + " -> ",
               "/qorm/clip/custom/customfield/value = " + ambiguous + " -> "};
}

void TestMappingImport::xmlSamples()
{
    QFETCH(int, format);
    QFETCH(QString, file);
    QFETCH(QStringList, customFields);
    QFETCH(QStringList, fieldMappings);
    MetadataMapping mapping = mappingWith(AssetIO::ImportExportFormat(format), sample(file), QVariant());
    MessageCapture capture;
    QCOMPARE(mapping.import(customFields), QString());
    QCOMPARE(describe(mapping), fieldMappings);
    // Every match the readers make is one the XML import can run.
    MetadataFieldMapping::ValidationData data;
    data.format = mapping.baseFormat();
    // Loops over copies, because validate() records its findings in the field mapping it is called
    // on.
    for (MetadataFieldMapping f : mapping.fieldMappingList()) {
        f.validate(data);
        QCOMPARE(f.fieldInfo(MetadataFieldMappingMatch, FieldInfoData::Error), QString());
    }
}

void TestMappingImport::xmlErrors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");
    // The expected texts are beginnings, which lets this one leave the column open.
    QTest::newRow("malformed") << sample("malformed.xml") << "XML is not well formed.\nLine:3 Column:";
    // A declaration and a comment are allowed in XML, but without a root element the document is
    // not complete.
    QTest::newRow("no element") << QByteArray("<?xml version=\"1.0\"?>\n<!-- nothing -->\n")
                                << "Premature End Of XML Document.\nLine:";
    QTest::newRow("unclosed") << QByteArray("<clip><name>A01</name>") << "Premature End Of XML Document.\nLine:1";
    // Entity expansion is bounded: the bomb ends in an error instead of a billion characters.
    QTest::newRow("entity bomb") << sample("bomb.xml") << "The XML document's entities would expand to more than";
    // The 40,000 levels are all closed, so the document is well formed and refused for its depth
    // alone.
    QTest::newRow("deep nesting") << QByteArray("<a>").repeated(40000) + QByteArray("</a>").repeated(40000)
                                  << "The XML document is too deeply nested";
    QByteArray attributes;
    // The names a0, a1 and so on have to differ: a repeated attribute name would make the element
    // malformed and end in another error.
    for (int k = 0; k < 100000; ++k)
        attributes += " a" + QByteArray::number(k) + "=\"\"";
    QTest::newRow("100,000 attributes") << "<clip" + attributes + "/>"
                                        << "The XML document has an element of more than 512 attributes.";
}

void TestMappingImport::xmlErrors()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    MetadataMapping mapping = mappingWith(AssetIO::ImportExportXML, data, QVariant());
    const QString result = mapping.import({});
    QVERIFY2(result.startsWith(error), qPrintable(result));
    // Nothing that was read before the error may stay behind, such as the complete name element in
    // the unclosed row.
    QVERIFY(mapping.fieldMappingList().isEmpty());
}

void TestMappingImport::deepSamplesCostTheirSize_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("deep");
    QTest::addColumn<QByteArray>("flat"); // the same values in one level
    QTest::addColumn<int>("values");
    QTest::addColumn<bool>("refused");

    // The values in the deepest of so many levels of one name of so many characters.
    const auto forms = [](const char *name, int format, int depth, int length, int values, auto record,
                           bool refused = true) {
        const QByteArray level(length, 'n');
        // Both documents are built from the same records, so they differ just in the levels around
        // them.
        const QList<QByteArray> records = NestedXml::records(values, record);
        const QByteArray open = "<" + level + ">";
        const QByteArray close = "</" + level + ">";
        QTest::newRow(qPrintable(
            QStringLiteral("%1, %2 levels of %3 characters over %L4").arg(name).arg(depth).arg(length).arg(values)))
            << format << NestedXml::nested(open, close, depth, records, true) << NestedXml::flat(open, close, records)
            << values << refused;
    };
    const int generic = AssetIO::ImportExportXML;
    // With 254 levels of 100 characters a path is 254 * 101 = 25,654 characters long, while the
    // tags of those levels take 254 * 205 = 52,070 bytes once. Stored whole for each of 4,000
    // values, the paths would come to over 100 million characters, which is why these samples are
    // to be refused.
    for (const int values : {1000, 4000}) {
        forms("texts", generic, 254, 100, values, [](int i) {
            const QByteArray name = "v" + QByteArray::number(i);
            return "<" + name + ">x</" + name + ">";
        });
        forms("attributes", generic, 254, 100, values, [](int i) { return "<v" + QByteArray::number(i) + " a='x'/>"; });
        // Here the elements share one name and k tells them apart, as the qualifier in a match
        // such as v[@k="0"]/@value.
        forms("qualified attributes", generic, 254, 100, values,
            [](int i) { return "<v k='" + QByteArray::number(i) + "' value='x'/>"; });
        // The username makes each match differ, while the id is the same throughout.
        forms("own custom fields", AssetIO::ImportExportQormXML, 254, 100, values,
            [](int i) { return "<customfield id='k' username='u" + QByteArray::number(i) + "'>x</customfield>"; });
        // As with the usernames, one element name is used throughout and the name attribute tells
        // the values apart.
        forms("CatDV user fields", AssetIO::ImportExportCatDVXML, 254, 100, values,
            [](int i) { return "<USER1 name='f" + QByteArray::number(i) + "'>x</USER1>"; });
    }
    // Deeper than the samples of the formats read go: read whole.
    forms(
        "texts", generic, 16, 10, 4000,
        [](int i) {
            const QByteArray name = "v" + QByteArray::number(i);
            return "<" + name + ">x</" + name + ">";
        },
        false);
}

// Each value is keyed by its whole element path, which the sample writes once for all its values:
// what the import holds grows with the sample's size, however long its names, as a flat one's
// does, and a sample whose keys would pass that is refused with the reason.
void TestMappingImport::deepSamplesCostTheirSize()
{
    QFETCH(int, format);
    QFETCH(QByteArray, deep);
    QFETCH(QByteArray, flat);
    QFETCH(int, values);
    QFETCH(bool, refused);
    // Building the mapping happens inside, so a measured peak includes it along with the import.
    // The text goes out through the pointer, since the return value is the number of field
    // mappings.
    const auto import = [format](const QByteArray &data, QString *result) {
        MetadataMapping mapping = mappingWith(AssetIO::ImportExportFormat(format), data, QVariant());
        *result = mapping.import({});
        return mapping.fieldMappingList().size();
    };
    MessageCapture capture;
    QString result;
    // A first import sets up what every later one shares.
    QCOMPARE(import(flat, &result), values);
    int flatRead = 0;
    int deepRead = 0;
    const qint64 flatPeak = PeakHeap::of([&] { flatRead = import(flat, &result); });
    // Checked before the deep import below overwrites the shared result.
    QCOMPARE(result, QString());
    const qint64 deepPeak = PeakHeap::of([&] { deepRead = import(deep, &result); });
    // Comes before the bound is worked out, since a peak of 0 would make that 0 too and say
    // nothing about the import.
    QVERIFY2(flatPeak > 0, "the heap is not measured");
    // Four times what the flat sample holds for each of its bytes, for each byte of the deep one.
    const qint64 bound = 4 * flatPeak * deep.size() / flat.size();
    // If a flat sample of 100 KB peaked at 2 MB, a deep one of 150 KB could use 4 * 2 MB * 150 /
    // 100 = 12 MB. Dividing last, in 64 bits, loses less than a byte to rounding.
    QVERIFY2(deepPeak <= bound,
        qPrintable(QStringLiteral("%1 bytes at the peak for %2 of sample, %3 for the flat sample of %4")
                       .arg(deepPeak)
                       .arg(deep.size())
                       .arg(flatPeak)
                       .arg(flat.size())));
    if (refused) {
        QVERIFY2(result.startsWith("The XML document's element paths are too long for its size.\nLine:"),
            qPrintable(result));
        // A refusal leaves no field mappings, not even for values read before the limit was
        // reached.
        QCOMPARE(deepRead, 0);
    } else {
        // The row that is not refused has 16 levels of 10 characters, so paths of 176, and must
        // give as many values as the flat sample.
        QCOMPARE(result, QString());
        QCOMPARE(deepRead, flatRead);
    }
}

void TestMappingImport::fixedTargetWins()
{
    MetadataMapping mapping = mappingWith(AssetIO::ImportExportFCPXML, sample("fcp7.xml"), QVariant());
    MessageCapture capture;
    // These custom fields are named like the fixed fields that the paths lead to, so each value
    // could go to either.
    QCOMPARE(mapping.import({"CLIPNAME", "TAKE"}), QString());
    QCOMPARE(mapping.fieldForMatch("/xmeml/clip/name").fixedField(), Search::CLIPNAME);
    // The custom field must be empty too, as a field mapping with two targets would be ambiguous
    // to a reader of it.
    QCOMPARE(mapping.fieldForMatch("/xmeml/clip/name").customField(), QString());
}

void TestMappingImport::mappingJson()
{
    MetadataMapping mapping = mappingWith(AssetIO::ImportExportXML, sample("mapping_xml.json"), "mapping-json-file");
    MessageCapture capture;
    // "Director" is the one custom field made known here, so a custom target of another name
    // cannot hold.
    QCOMPARE(mapping.import({"Director"}), QString());
    // Identity and name stay; the exported settings come over.
    QCOMPARE(mapping.metadataMappingID(), 30);
    QCOMPARE(mapping.name(), "Mine");
    QCOMPARE(mapping.mediaspaceMatchRule(), "News*");
    QCOMPARE(mapping.fileNameMatchRule(), "*.sidecar.xml");
    QCOMPARE(mapping.contentMatchRule(), "/clip");
    QVERIFY(!mapping.allowManualImport());
    QVERIFY(mapping.associateSidecar());
    QVERIFY(mapping.importData().isEmpty());
    // The field mappings are new records of this mapping, and targets that fail validation
    // are dropped.
    QCOMPARE(describe(mapping),
        QStringList({"/clip/name = A01 -> CLIPNAME", "/clip/width = wide -> ",
            "/clip/director = Harbour -> custom Director", "/clip/ghost = boo -> "}));
    // A dropped target does not drop its field mapping: "/clip/width" and "/clip/ghost" stay in
    // the list with their samples. No id or uuid is carried over from the file.
    for (const MetadataFieldMapping &f : mapping.fieldMappingList()) {
        QCOMPARE(f.metadataFieldMappingID(), -1);
        QVERIFY(f.uuid().isNull());
        QCOMPARE(f.parentMappingID(), 30);
    }

    // A legacy numeric base format that fits the file format is accepted.
    MetadataMapping legacy = mappingWith(AssetIO::ImportExportXML, sample("mapping_legacy.json"), "mapping-json-file");
    QCOMPARE(legacy.import({}), QString());
    QCOMPARE(describe(legacy), QStringList {"/clip/name = A01 -> CLIPNAME"});
}

void TestMappingImport::mappingJsonRefused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");
    // The message gives the user names of the formats, "CSV" and "XML", not their tokens.
    QTest::newRow("other base format") << sample("mapping_csv.json")
                                       << "Imported Metadata Mapping has incorrect type:CSV expected type:XML";
    // The base format would fit, so the missing id is what stops this one.
    QTest::newRow("no mapping id") << QByteArray(R"({"base_format": "ImportExportXML"})")
                                   << "Unable to load metadata from data - missing metadata mapping id";
    // The text of the key occurs just as a value, which is enough to pass the check for the id.
    // The import then gets as far as the base format.
    QTest::newRow("no base format") << QByteArray(R"({"name": "metadata_mapping_id"})")
                                    << "Unable to read base format from import data";
    // "XML" is the user name of the format, and just the token "ImportExportXML" can be read back.
    QTest::newRow("unreadable base format") << QByteArray(R"({"metadata_mapping_id": 1, "base_format": "XML"})")
                                            << "Unable to read base format from import data";
}

void TestMappingImport::mappingJsonRefused()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    MetadataMapping mapping = mappingWith(AssetIO::ImportExportXML, data, "mapping-json-file");
    MessageCapture capture;
    QCOMPARE(mapping.import({}), error);

    // The reader itself, given invalid JSON that names the key.
    JSONMetadataMapping reader(AssetIO::ImportExportXML);
    // Goes to the reader directly, because a mapping treats data that is no JSON differently, as
    // the dispatch table shows. The key has to be in the text, or the missing id would be reported
    // in place of the bad JSON.
    reader.setImportData("{\"metadata_mapping_id\": ");
    QCOMPARE(reader.import({}), "Unable to load metadata from data - invalid JSON format");
}

void TestMappingImport::supportedBaseFormats()
{
    const QList<AssetIO::ImportExportFormat> formats = MetadataMapping::supportedBaseFormats();
    QCOMPARE(formats.size(), 16);
    // The order of the list is part of what is fixed, not just its size.
    QCOMPARE(formats.first(), AssetIO::ImportExportR3DContainer);
    QCOMPARE(formats.last(), AssetIO::ImportExportTranscript);
    // The list is narrower than what import() accepts: a P2 device sample imports in the dispatch
    // test, yet the format is not offered here.
    QVERIFY(!formats.contains(AssetIO::ImportExportP2Device));
}

QTEST_GUILESS_MAIN(TestMappingImport)
#include "tst_mappingimport.moc"
