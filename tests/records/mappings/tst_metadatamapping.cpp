#include "records/mappings/MetadataMapping.h"

#include "MessageCapture.h"

#include <QTest>

using namespace Qorm;

class TestMetadataMapping : public QObject
{
    Q_OBJECT

private slots:
    void newMappingJson();
    void jsonRoundTrip();
    void dirtyOnlyJson();
    void baseFormatSetsFileNameRule();
    void mappingIdReachesFieldMappings();
    void fieldMappingList();
    void contentMatchRule_data();
    void contentMatchRule();
    void mediaspaceRule_data();
    void mediaspaceRule();
    void sidecarNames_data();
    void sidecarNames();
    void sidecarForAsset_data();
    void sidecarForAsset();
    void sidecarBaseFormats();
    void baseFormatFromJson_data();
    void baseFormatFromJson();
    void fieldAccess();
    void lookups();
    void importStatus();
    void validateName_data();
    void validateName();
    void validateBaseFormat();
    void validateFieldMappings();
};

namespace {

MetadataFieldMapping fieldMapping(const QString &match)
{
    MetadataFieldMapping mapping;
    mapping.setMatch(match);
    return mapping;
}

MetadataMapping storedMapping()
{
    MetadataMapping mapping;
    mapping.fromJSON(
        QVariantMap {{"metadata_mapping_id", 12}, {"metadata_mapping_uuid", "0f8fad5b-d9cb-469f-a165-70867728950e"}});
    mapping.clearDirty();
    return mapping;
}

} // namespace

void TestMetadataMapping::newMappingJson()
{
    const QVariantMap json = MetadataMapping().toJSON(0).toMap();
    const QVariantMap expected {{"name", QString()}, {"file_format", QString()}, {"content_match_rule", QString()},
        {"file_name_match_rule", "*.xml"}, {"mediaspace_match_rule", "*"}, {"allow_manual_import", true},
        {"enabled", true}, {"associate_sidecar", false}, {"import_data", QString()}, {"import_type", "sample-file"},
        {"field_mappings", QVariantList()}, {"base_format", "ImportExportXML"}, {"info", QVariantMap()}};
    QCOMPARE(json, expected);
    QVERIFY(!MetadataMapping().isDirty());
}

void TestMetadataMapping::jsonRoundTrip()
{
    MetadataMapping mapping = storedMapping();
    mapping.setName(QStringLiteral("Rushes"));
    mapping.setBaseFormat(AssetIO::ImportExportFCPXML);
    mapping.setFileFormat(QStringLiteral("xml"));
    mapping.setMediaspaceMatchRule(QStringLiteral("News*"));
    mapping.setIsEnabled(false);
    mapping.setAssociateSidecar(true);
    mapping.setImportData(QByteArray("<a>\0\xff</a>", 9));
    mapping.setFieldMappingList({fieldMapping(QStringLiteral("/xmeml/clip/name"))});
    mapping.setUseDefaults(true);

    const QVariantMap json = mapping.toJSON(0).toMap();
    QCOMPARE(json.value("import_data").toString(), QString::fromLatin1(QByteArray("<a>\0\xff</a>", 9).toBase64()));
    QVERIFY(!json.contains("use_defaults"));
    MetadataMapping read;
    QVERIFY(read.fromJSON(json));
    QCOMPARE(read, mapping);
    QCOMPARE(read.importData(), mapping.importData());
    QCOMPARE(read.fieldMappingList().first().parentMappingID(), 12);
    QVERIFY(!read.useDefaults());
    // The rules read from JSON are the ones tested, not the defaults.
    QVERIFY(!read.isEnabledForMediaspace(QStringLiteral("News1")));
    read.setIsEnabled(true);
    QVERIFY(read.isEnabledForMediaspace(QStringLiteral("News1")));
    QVERIFY(!read.isEnabledForMediaspace(QStringLiteral("Sport")));

    // Absent keys leave members as they were, except the ID; broken field mappings cannot
    // fail to read, so none is dropped.
    QVERIFY(read.fromJSON(QVariantMap {{"name", "Other"}}));
    QCOMPARE(read.metadataMappingID(), -1);
    QCOMPARE(read.baseFormat(), AssetIO::ImportExportFCPXML);
    QCOMPARE(read.fieldMappingList().size(), 1);
}

void TestMetadataMapping::dirtyOnlyJson()
{
    MetadataMapping mapping = storedMapping();
    QCOMPARE(mapping.toJSON(SystemData::DirtyOnly).toMap().keys(),
        QStringList({"metadata_mapping_id", "metadata_mapping_uuid"}));
    mapping.setName(QStringLiteral("n"));
    MetadataMappingImportStatus status;
    status.inProgress = true;
    status.sharedResourceID = 4;
    status.message = QStringLiteral("busy");
    mapping.setImportStatus(status);
    const QVariantMap json = mapping.toJSON(SystemData::DirtyOnly).toMap();
    QCOMPARE(json.keys(), QStringList({"import_status", "metadata_mapping_id", "metadata_mapping_uuid", "name"}));
    QCOMPARE(json.value("import_status").toMap(),
        QVariantMap({{"inprogress", true}, {"shared_resource_id", 4}, {"message", "busy"}}));
}

void TestMetadataMapping::baseFormatSetsFileNameRule()
{
    MetadataMapping mapping;
    mapping.setBaseFormat(AssetIO::ImportExportCSV);
    QCOMPARE(mapping.fileNameMatchRule(), "*.csv");
    mapping.setBaseFormat(AssetIO::ImportExportFilePath);
    QCOMPARE(mapping.fileNameMatchRule(), "*");
    QCOMPARE(mapping.dirty(), QSet<int>({METADATA_MAPPING_BASE_FORMAT, METADATA_MAPPING_FILE_NAME_MATCH_RULE}));
    // The same format again keeps a rule edited by hand.
    mapping.setFileNameMatchRule(QStringLiteral("clip*"));
    mapping.setBaseFormat(AssetIO::ImportExportFilePath);
    QCOMPARE(mapping.fileNameMatchRule(), "clip*");
}

void TestMetadataMapping::mappingIdReachesFieldMappings()
{
    MetadataMapping mapping;
    mapping.setFieldMappingList({fieldMapping("/a"), fieldMapping("/b")});
    mapping.clearDirty();
    mapping.setMetadataMappingID(5);
    QCOMPARE(mapping.dirty(), QSet<int> {METADATA_MAPPING_FIELD_MAPPINGS});
    for (const MetadataFieldMapping &f : mapping.fieldMappingList())
        QCOMPARE(f.parentMappingID(), 5);
}

void TestMetadataMapping::fieldMappingList()
{
    MetadataMapping mapping = storedMapping();
    MetadataFieldMapping own = fieldMapping("/own");
    own.setMetadataFieldMappingID(3);
    own.setUuid(QUuid(QStringLiteral("{1f8fad5b-d9cb-469f-a165-70867728950e}")));
    own.setParentMappingID(12);
    MetadataFieldMapping foreign = own;
    foreign.setMatch(QStringLiteral("/foreign"));
    foreign.setParentMappingID(99);
    mapping.setFieldMappingList({own, foreign});
    QCOMPARE(mapping.fieldMappingList().at(0).metadataFieldMappingID(), 3);
    QCOMPARE(mapping.fieldMappingList().at(1).metadataFieldMappingID(), -1);
    QVERIFY(mapping.fieldMappingList().at(1).uuid().isNull());
    QCOMPARE(mapping.fieldMappingList().at(1).parentMappingID(), 12);

    // An equal list marks nothing.
    mapping.clearDirty();
    mapping.setFieldMappingList(QList<MetadataFieldMapping>(mapping.fieldMappingList()));
    QVERIFY(!mapping.isDirty());

    // In a mapping that is not stored every field mapping is new.
    MetadataMapping fresh;
    fresh.setFieldMappingList({own});
    QCOMPARE(fresh.fieldMappingList().first().metadataFieldMappingID(), -1);
    QCOMPARE(fresh.fieldMappingList().first().parentMappingID(), -1);
}

void TestMetadataMapping::contentMatchRule_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QStringList>("matches");
    QTest::addColumn<QString>("result");
    QTest::newRow("derived") << "" << QStringList {"/qorm/clip/name", "/other/x"} << "/qorm";
    QTest::newRow("first absolute") << "" << QStringList {"", "//x", "/xmeml/clip"} << "/xmeml";
    QTest::newRow("first non-empty") << "" << QStringList {"", "rel/path", "other"} << "rel/path";
    QTest::newRow("no matches") << "" << QStringList {"", ""} << "";
    QTest::newRow("kept") << "/mine" << QStringList {"/qorm/clip"} << "/mine";
    QTest::newRow("empty list") << "/mine" << QStringList() << "";
}

void TestMetadataMapping::contentMatchRule()
{
    QFETCH(QString, rule);
    QFETCH(QStringList, matches);
    QFETCH(QString, result);
    MetadataMapping mapping;
    mapping.setFieldMappingList({fieldMapping("/seed")});
    mapping.setContentMatchRule(rule);
    mapping.clearDirty();
    QList<MetadataFieldMapping> list;
    for (const QString &match : matches)
        list << fieldMapping(match);
    mapping.setFieldMappingList(list);
    QCOMPARE(mapping.contentMatchRule(), result);
    QCOMPARE(mapping.isDirty(METADATA_MAPPING_CONTENT_MATCH_RULE), rule != result);
    QVERIFY(mapping.isDirty(METADATA_MAPPING_FIELD_MAPPINGS));
}

void TestMetadataMapping::mediaspaceRule_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("default, empty name") << "*"
                                         << "" << true;
    QTest::newRow("prefix") << "News*,Sport"
                            << "News2021" << true;
    QTest::newRow("any case") << "News*,Sport"
                              << "news2021" << true;
    QTest::newRow("second") << "News*,Sport"
                            << "Sport" << true;
    QTest::newRow("whole name") << "News*,Sport"
                                << "Sports" << false;
    QTest::newRow("dot is a dot") << "Team.A"
                                  << "TeamBA" << false;
}

void TestMetadataMapping::mediaspaceRule()
{
    QFETCH(QString, rule);
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    MetadataMapping mapping;
    mapping.setMediaspaceMatchRule(rule);
    QCOMPARE(mapping.isEnabledForMediaspace(name), enabled);
    mapping.setIsEnabled(false);
    QVERIFY(!mapping.isEnabledForMediaspace(name));
}

void TestMetadataMapping::sidecarNames_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("sidecar");
    QTest::newRow("suffix, any case") << "*.xml"
                                      << "/media/Clip01.XML" << true;
    QTest::newRow("dot is a dot") << "*.xml"
                                  << "/media/Clip01xml" << false;
    QTest::newRow("file name only") << "*.xml"
                                    << "/media.xml/clip" << false;
    QTest::newRow("bracket literal") << "[a]*.xml"
                                     << "/m/[a]1.xml" << true;
    QTest::newRow("bracket no class") << "[a]*.xml"
                                      << "/m/a1.xml" << false;
}

void TestMetadataMapping::sidecarNames()
{
    QFETCH(QString, rule);
    QFETCH(QString, path);
    QFETCH(bool, sidecar);
    MetadataMapping mapping;
    mapping.setFileNameMatchRule(rule);
    QCOMPARE(mapping.isSidecar(path), sidecar);
}

void TestMetadataMapping::sidecarForAsset_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("sidecar");
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("how");
    QTest::newRow("file name") << "*.xml"
                               << "/m/clip.mov.xml"
                               << "/m/clip.mov"
                               << "matched on filename:";
    QTest::newRow("complete base name") << "*.xml"
                                        << "/m/clip.xml"
                                        << "/m/clip.mov"
                                        << "matched on complete basename:";
    QTest::newRow("other folder") << "*.xml"
                                  << "/n/clip.xml"
                                  << "/m/clip.mov"
                                  << "";
    QTest::newRow("base name") << "*.xml"
                               << "/m/clip.xml"
                               << "/m/clip.v01.mov"
                               << "matched on basename:";
    QTest::newRow("avid base name") << "*.xml"
                                    << "/m/clip.xml"
                                    << "/m/CLIPv01.mxf"
                                    << "matched on avid basename:";
    QTest::newRow("no star") << "Notes.XML"
                             << "/m/notes.xml"
                             << "/m/anything.mov"
                             << "matched on filename:";
    QTest::newRow("other name") << "*.xml"
                                << "/m/clap.xml"
                                << "/m/clip.mov"
                                << "";
    // The asset's name is put in literally: a "%1" in it is no placeholder.
    QTest::newRow("placeholder in name") << "*.xml"
                                         << "/m/a%1.xml"
                                         << "/m/a%1.mov"
                                         << "matched on complete basename:";
}

void TestMetadataMapping::sidecarForAsset()
{
    QFETCH(QString, rule);
    QFETCH(QString, sidecar);
    QFETCH(QString, asset);
    QFETCH(QString, how);
    MetadataMapping mapping;
    mapping.setFileNameMatchRule(rule);
    MessageCapture capture;
    QCOMPARE(mapping.isSidecarForAsset(sidecar, asset), !how.isEmpty());
    if (!how.isEmpty()) {
        QCOMPARE(capture.debugs().size(), 1);
        QVERIFY2(capture.debugs().first().startsWith(how), qPrintable(capture.debugs().first()));
    }
}

void TestMetadataMapping::sidecarBaseFormats()
{
    const QList<int> notSidecar {14, 15, 16, 17, 18, 19, 20, 25, 27};
    MetadataMapping mapping;
    for (int format = 0; format <= 28; ++format) {
        mapping.setBaseFormat(AssetIO::ImportExportFormat(format));
        QCOMPARE(mapping.isSidecarBaseFormat(), !notSidecar.contains(format));
    }
}

void TestMetadataMapping::baseFormatFromJson_data()
{
    QTest::addColumn<QVariant>("baseFormat");
    QTest::addColumn<QString>("fileFormat");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("warnings");
    QTest::newRow("token") << QVariant("ImportExportCSV") << "xml" << int(AssetIO::ImportExportCSV) << 0;
    QTest::newRow("legacy number fits") << QVariant(2) << "xml" << int(AssetIO::ImportExportXML) << 0;
    QTest::newRow("legacy text converted") << QVariant("2") << "csv" << int(AssetIO::ImportExportCSV) << 2;
    QTest::newRow("legacy, no file format") << QVariant(2) << "" << int(AssetIO::ImportExportInvalid) << 2;
    QTest::newRow("legacy, nothing fits") << QVariant(3) << "zzz" << int(AssetIO::ImportExportCSV) << 1;
    QTest::newRow("neither token nor number") << QVariant("CSV") << "csv" << int(AssetIO::ImportExportInvalid) << 1;
    QTest::newRow("number out of range") << QVariant(99) << "csv" << int(AssetIO::ImportExportInvalid) << 1;
    QTest::newRow("token case counts") << QVariant("importexportcsv") << "csv" << int(AssetIO::ImportExportInvalid)
                                       << 1;
}

void TestMetadataMapping::baseFormatFromJson()
{
    QFETCH(QVariant, baseFormat);
    QFETCH(QString, fileFormat);
    QFETCH(int, format);
    QFETCH(int, warnings);
    MetadataMapping mapping;
    mapping.setFileNameMatchRule(QStringLiteral("mine"));
    MessageCapture capture;
    QVERIFY(mapping.fromJSON(QVariantMap {{"base_format", baseFormat}, {"file_format", fileFormat}, {"name", "m"}}));
    QCOMPARE(int(mapping.baseFormat()), format);
    QVERIFY(mapping.isDirty(METADATA_MAPPING_BASE_FORMAT));
    // Read directly: the file name rule is not rewritten.
    QCOMPARE(mapping.fileNameMatchRule(), "mine");
    QStringList ownWarnings;
    for (const QString &text : capture.warnings()) {
        if (text.startsWith("Mapping") || text.startsWith("Converting") || text.startsWith("Unable"))
            ownWarnings << text;
    }
    QCOMPARE(ownWarnings.size(), warnings);
    // Absent key: nothing read, no message.
    QVERIFY(!mapping.baseFormatFromJSON(QVariantMap()).isPresent());
}

void TestMetadataMapping::fieldAccess()
{
    MetadataMapping mapping;
    mapping.setFieldValue(METADATA_MAPPING_BASE_FORMAT, int(AssetIO::ImportExportCSV));
    QCOMPARE(mapping.fieldValue(METADATA_MAPPING_BASE_FORMAT).toInt(), int(AssetIO::ImportExportCSV));
    QCOMPARE(mapping.fileNameMatchRule(), "*.csv");
    mapping.setFieldValue(METADATA_MAPPING_ENABLED, false);
    QCOMPARE(mapping.fieldValue(METADATA_MAPPING_ENABLED), QVariant(false));

    mapping.setFieldValue(
        METADATA_MAPPING_FIELD_MAPPINGS, QVariantList {fieldMapping("/a").toJSON(0), fieldMapping("/b").toJSON(0)});
    QCOMPARE(mapping.fieldMappingList().size(), 2);
    QCOMPARE(mapping.fieldValue(METADATA_MAPPING_FIELD_MAPPINGS).toList().at(1).toMap().value("match_criteria"),
        QVariant("/b"));
    QVERIFY(!mapping.fieldValue(METADATA_MAPPING_IMPORT_DATA).isValid());
    mapping.setFieldValue(METADATA_MAPPING_IMPORT_DATA, QByteArray("x"));
    QVERIFY(mapping.importData().isEmpty());

    QCOMPARE(MetadataMapping::getAllFieldTokens().size(), 12);
    QCOMPARE(MetadataMapping::fieldFromString("import_status"), 15);
    QCOMPARE(MetadataMapping::fieldToString(16), QString());
    QCOMPARE(importTypeFromString("mapping-json-file"), ImportTypeMappingJsonFile);
    QCOMPARE(importTypeFromString("Sample-file"), ImportTypeNone);
    QCOMPARE(importTypeToString(ImportTypeNone), QString());
}

void TestMetadataMapping::lookups()
{
    MetadataMapping mapping;
    MetadataFieldMapping scene = fieldMapping("/scene");
    scene.setFixedField(Search::SCENE);
    MetadataFieldMapping director = fieldMapping("/director");
    director.setCustomField(QStringLiteral("Director"));
    mapping.setFieldMappingList({scene, director, fieldMapping("/scene")});
    QCOMPARE(mapping.fieldForMatch("/scene").fixedField(), Search::SCENE);
    QCOMPARE(mapping.fieldForFixedMetadataField(Search::SCENE).match(), "/scene");
    QCOMPARE(mapping.fieldForCustomMetadataField("Director").match(), "/director");
    QCOMPARE(mapping.fieldForCustomMetadataField("director").match(), QString());
    QCOMPARE(mapping.fieldForMatch("/none"), MetadataFieldMapping());
}

void TestMetadataMapping::importStatus()
{
    MetadataMapping mapping;
    MetadataMappingImportStatus status;
    status.inProgress = true;
    status.sharedResourceID = 2;
    status.message = QStringLiteral("first");
    mapping.setImportStatus(status);
    QVERIFY(mapping.hasImportStatus());
    mapping.clearDirty();
    status.message = QStringLiteral("second");
    status.metadataMappingID = 8;
    mapping.setImportStatus(status);
    QVERIFY(!mapping.isDirty());
    QCOMPARE(mapping.importStatus().message, "first");
    status.inProgress = false;
    mapping.setImportStatus(status);
    QCOMPARE(mapping.importStatus().message, "second");
    QVERIFY(mapping.isDirty(METADATA_MAPPING_IMPORT_STATUS));
    // The status is never read back.
    MetadataMapping read;
    read.fromJSON(mapping.toJSON(0));
    QVERIFY(!read.hasImportStatus());
}

void TestMetadataMapping::validateName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("error");
    const QString none;
    QTest::newRow("empty") << "" << false << "Mapping name cannot be empty";
    QTest::newRow("reserved") << "Qorm XML" << false << "Reserved Mapping name";
    QTest::newRow("reserved needs case") << "aaf" << false << none;
    QTest::newRow("duplicate any case") << "my map" << false << "There is already a mapping called 'my map'";
    QTest::newRow("stored not compared") << "My Map" << true << none;
    QTest::newRow("new name") << "Fresh" << false << none;
}

void TestMetadataMapping::validateName()
{
    QFETCH(QString, name);
    QFETCH(bool, stored);
    QFETCH(QString, error);
    MetadataMapping mapping = stored ? storedMapping() : MetadataMapping();
    mapping.setName(name);
    mapping.validate(QStringList {"My Map", "Other"}, QStringList());
    QCOMPARE(mapping.fieldInfo(METADATA_MAPPING_NAME, FieldInfoData::Error), error);
    QCOMPARE(mapping.hasInfo(FieldInfoData::Error), !error.isEmpty());
}

void TestMetadataMapping::validateBaseFormat()
{
    MetadataMapping mapping;
    mapping.setName(QStringLiteral("m"));
    mapping.setFieldMappingList({fieldMapping("/qorm/clip/name")});
    mapping.validate({}, {});
    QVERIFY(mapping.fieldInfo(METADATA_MAPPING_BASE_FORMAT, FieldInfoData::Warning)
                .startsWith("The imported XML appears to be QORM XML but the mapping type is generic XML.\n"));
    mapping.setBaseFormat(AssetIO::ImportExportQormXML);
    mapping.validate({}, {});
    QVERIFY(mapping.getFieldsWithInfo(FieldInfoData::Warning).isEmpty());
    mapping.fromJSON(QVariantMap {{"base_format", "nonsense"}});
    mapping.validate({}, {});
    QCOMPARE(mapping.fieldInfo(METADATA_MAPPING_BASE_FORMAT, FieldInfoData::Error), "Mapping has no base type defined");
}

void TestMetadataMapping::validateFieldMappings()
{
    MetadataMapping mapping;
    mapping.setName(QStringLiteral("m"));
    mapping.setBaseFormat(AssetIO::ImportExportCSV);
    MetadataFieldMapping scene = fieldMapping("a");
    scene.setFixedField(Search::SCENE);
    mapping.setFieldMappingList({scene, scene});
    mapping.validate({}, {});
    // The field mappings share one set of used names, and only the mapping's own findings
    // are absent.
    QVERIFY(mapping.getFieldsWithInfo(FieldInfoData::Warning).isEmpty());
    QVERIFY(mapping.fieldMappingList().at(0).getFieldsWithInfo(FieldInfoData::Warning).isEmpty());
    QCOMPARE(mapping.fieldMappingList().at(1).fieldInfo(MetadataFieldMappingFixedField, FieldInfoData::Warning),
        "Field already in use");
    QVERIFY(mapping.hasInfo(FieldInfoData::Warning));
    QVERIFY(!mapping.hasInfo(FieldInfoData::Error));
    // A new validation starts with no names in use.
    mapping.validate({}, {});
    QVERIFY(mapping.fieldMappingList().at(0).getFieldsWithInfo(FieldInfoData::Warning).isEmpty());
}

QTEST_GUILESS_MAIN(TestMetadataMapping)
#include "tst_metadatamapping.moc"
