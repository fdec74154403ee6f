/*
 * Checks three things: how two metadata records are merged, how scene and custom fields are read
 * out of a file path, and which field map belongs to an import format. The merge tests fill
 * records by hand. The path and format tests are data-driven: a slot ending in _data builds rows,
 * and the slot with the matching name runs once per row and fetches the columns by name, so column
 * names and types must agree between the two. The helpers in the unnamed namespace build the
 * mapping rules those rows use.
 */
#include "interchange/assetio/CatDVXML.h"
#include "interchange/assetio/Conversions.h"
#include "interchange/assetio/CustomFieldImportMap.h"
#include "interchange/assetio/EVSXML.h"
#include "interchange/assetio/FCPClipImport.h"
#include "interchange/assetio/PathMetaData.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace AssetIO;
using Mappings = QList<Qorm::MetadataMapping>;
using PathFields = QMap<QString, QString>;
// addColumn() and QFETCH pass the list through Qt's meta-type system, which has to know this
// element type before it is used as a column.
Q_DECLARE_METATYPE(Mappings)

namespace {

Qorm::CustomMetaDataFieldData field(const QString &key, const QString &name)
{
    Qorm::CustomMetaDataFieldData data;
    data.setDatabaseColumnName(key);
    data.setName(name);
    data.setType(QVariant::String);
    data.setExtends(Qorm::CustomMetaDataFieldData::Assets);
    return data;
}

Qorm::MetadataFieldMapping toScene(const QString &rule)
{
    Qorm::MetadataFieldMapping mapping;
    mapping.setMatch(rule);
    mapping.setFixedField(Search::SCENE);
    return mapping;
}

Qorm::MetadataFieldMapping toCustom(const QString &rule, const QString &name)
{
    Qorm::MetadataFieldMapping mapping;
    mapping.setMatch(rule);
    // The database column name stays empty, so the target is identified by its name. The column
    // comes from the field list handed to the extraction: "Reel" ends up under "field_1".
    mapping.setCustomField(field(QString(), name));
    return mapping;
}

// The format decides whether rules read the whole path or the file name, and fileRule limits which
// files the mapping applies to. Keep the order of fieldMappings, since name tokens are handed out
// in that order.
Qorm::MetadataMapping mappingOf(
    ImportExportFormat format, const QString &fileRule, const QList<Qorm::MetadataFieldMapping> &fieldMappings)
{
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(format);
    mapping.setFileNameMatchRule(fileRule);
    mapping.setFieldMappingList(fieldMappings);
    mapping.setUseDefaults(true);
    return mapping;
}

} // namespace

class TestPathMetaData : public QObject
{
    Q_OBJECT

private slots:
    void combineTexts();
    void combineRest();
    void extract_data();
    void extract();
    void importMaps_data();
    void importMaps();
    void catDVImportMapReadsTheFile();
};

// Scene and "Reel" are set on both sides with different values, so they show that the receiving
// record wins. The remaining texts are set in the other record alone and must be taken over.
void TestPathMetaData::combineTexts()
{
    ScanAssetMetaData held;
    held.scene = "12";
    held.customData.insert("Reel", "R1");
    ScanAssetMetaData other;
    other.clipName = "A001";
    other.scene = "99";
    other.project = "P";
    other.take = "3";
    other.tape = "T";
    other.comments = "C";
    other.customData.insert("Reel", "R2");
    other.customData.insert("Zone", "North");
    held.combine(other);
    QCOMPARE(held.clipName, QString("A001"));
    QCOMPARE(held.scene, QString("12"));
    QCOMPARE(held.project, QString("P"));
    QCOMPARE(held.take, QString("3"));
    QCOMPARE(held.tape, QString("T"));
    QCOMPARE(held.comments, QString("C"));
    QCOMPARE(held.customData.value("Reel"), QVariant("R1"));
    QCOMPARE(held.customData.value("Zone"), QVariant("North"));
    // Two keys, not three: the shared "Reel" keeps one entry and "Zone" is added beside it.
    QCOMPARE(held.customData.size(), 2);
}

void TestPathMetaData::combineRest()
{
    // Lists follow in order; unset identifiers are filled, set ones stay.
    Qorm::LogEntryData first;
    first.setName("first", false);
    Qorm::LogEntryData second;
    second.setName("second", false);
    ScanAssetMetaData held;
    held.logEntries = {first};
    held.projectID = 7;
    held.assetUUID = QUuid::createUuid();
    // Saved beforehand because combine() changes held in place.
    const QUuid keptUuid = held.assetUUID;
    ScanAssetMetaData other;
    other.logEntries = {second};
    other.markers = {Qorm::OldCaptureMarker()};
    other.projectID = 8;
    other.projectFolderID = 9;
    other.assetUUID = QUuid::createUuid();
    other.assetAssociationUUID = QUuid::createUuid();
    other.captureUUID = QUuid::createUuid();
    other.thumbnailOffset = 40;
    held.combine(other);
    QCOMPARE(held.logEntries.size(), 2);
    QCOMPARE(held.logEntries.at(0).name(), QString("first"));
    QCOMPARE(held.logEntries.at(1).name(), QString("second"));
    QCOMPARE(held.markers.size(), 1);
    // The project ID 7 was set, so the other record's 8 is ignored; the folder ID was still at its
    // unset value of -1 and takes 9. The qint64 casts give QCOMPARE the same type on both sides.
    QCOMPARE(held.projectID, qint64(7));
    QCOMPARE(held.projectFolderID, qint64(9));
    QCOMPARE(held.assetUUID, keptUuid);
    QCOMPARE(held.assetAssociationUUID, other.assetAssociationUUID);
    QCOMPARE(held.captureUUID, other.captureUUID);
    QCOMPARE(held.thumbnailOffset, qint64(40));

    // A default record is unset throughout.
    const ScanAssetMetaData empty;
    QCOMPARE(empty.projectID, qint64(-1));
    QCOMPARE(empty.projectFolderID, qint64(-1));
    QVERIFY(empty.assetUUID.isNull() && empty.assetAssociationUUID.isNull() && empty.captureUUID.isNull());
    QCOMPARE(empty.thumbnailOffset, qint64(0));
}

void TestPathMetaData::extract_data()
{
    QTest::addColumn<Mappings>("mappings");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QVariantMap>("custom");

    // For /media/Project/Day1/S12-T3.mov the first rule yields the parent folder, "Day1", and the
    // second yields the name without its extension, "S12-T3".
    const Qorm::MetadataMapping day
        = mappingOf(ImportExportFilePath, "*.mov", {toScene("~/?/*.mov"), toCustom("~/?.mov", "Reel")});
    // The file name splits into "S12" and "T3", assigned in list order: scene gets "S12", "Reel"
    // gets "T3", and nothing is left for "Zone".
    const Qorm::MetadataMapping tokens
        = mappingOf(ImportExportFileName, "*.mov", {toScene("x"), toCustom("x", "Reel"), toCustom("x", "Zone")});
    // Its rule asks for *.mxf, so the .mov path used in the test must get nothing from it.
    const Qorm::MetadataMapping otherFiles
        = mappingOf(ImportExportFileName, "*.mxf", {toScene("x"), toCustom("x", "Reel")});
    // The file rule fits the path, but the base format is XML, so a path extraction has to pass
    // over it.
    const Qorm::MetadataMapping sidecar = mappingOf(ImportExportXML, "*.mov", {toScene("scene")});

    QTest::newRow("no path mappings") << Mappings {sidecar} << QString() << QVariantMap();
    QTest::newRow("file rule refuses") << Mappings {otherFiles} << QString() << QVariantMap();
    QTest::newRow("path") << Mappings {day} << "Day1" << QVariantMap {{"field_1", "S12-T3"}};
    QTest::newRow("name tokens") << Mappings {tokens} << "S12" << QVariantMap {{"field_1", "T3"}};
    // The earlier mapping wins for the scene and the reel; the later adds what it lacks.
    QTest::newRow("earlier wins") << Mappings {sidecar, otherFiles, day, tokens} << "Day1"
                                  << QVariantMap {{"field_1", "S12-T3"}};
    // Same two mappings as above in reverse: "S12" and "T3" are now set first and the path values
    // no longer replace them.
    QTest::newRow("later order") << Mappings {tokens, day} << "S12" << QVariantMap {{"field_1", "T3"}};
}

void TestPathMetaData::extract()
{
    QFETCH(Mappings, mappings);
    QFETCH(QString, scene);
    QFETCH(QVariantMap, custom);
    // The list knows "Reel" but not "Zone", so "Zone" has no column to be stored under.
    QList<Qorm::CustomMetaDataFieldData> fields {field("field_1", "Reel")};
    const ScanAssetMetaData scan = extractFilePathMetaData("/media/Project/Day1/S12-T3.mov", fields, mappings);
    QCOMPARE(scan.scene, scene);
    // value() returns an invalid QVariant for a missing key, so rows with an empty custom map pass
    // when nothing was extracted for "field_1".
    QCOMPARE(scan.customData.value("field_1"), custom.value("field_1"));
    QCOMPARE(scan.customData.contains("Zone"), custom.contains("Zone"));
    QVERIFY(scan.logEntries.isEmpty());
    QCOMPARE(scan.projectID, qint64(-1));
}

void TestPathMetaData::importMaps_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<PathFields>("map");

    // Both names expect the same map, which shows that for these formats the result does not
    // depend on the file. AAF and CSV have no map of their own and expect an empty one.
    for (const QString &fileName : {QString("one.xml"), QString("/no/such/two.xml")}) {
        const QByteArray tag = fileName.toUtf8();
        QTest::newRow(("own XML " + tag).constData())
            << int(ImportExportQormXML) << fileName << QormXML::customFieldImportMap();
        QTest::newRow(("FCP " + tag).constData()) << int(ImportExportFCPXML) << fileName << FCP::customFieldImportMap();
        QTest::newRow(("EVS " + tag).constData()) << int(ImportExportEVSXML) << fileName << EVS::customFieldImportMap();
        QTest::newRow(("AAF " + tag).constData()) << int(ImportExportAAF) << fileName << PathFields();
        QTest::newRow(("CSV " + tag).constData()) << int(ImportExportCSV) << fileName << PathFields();
    }
}

void TestPathMetaData::importMaps()
{
    QFETCH(int, format);
    QFETCH(QString, fileName);
    // The alias is needed here: the comma in QMap<QString, QString> would split the macro's
    // arguments.
    QFETCH(PathFields, map);
    QCOMPARE(customFieldImportMap(ImportExportFormat(format), fileName).toMap(), map);
    // Guards against a comparison that passes because both sides are empty.
    if (format == ImportExportQormXML)
        QVERIFY(!map.isEmpty());
}

// Unlike the formats above, this one takes its map from the file's content, so a real file has to
// exist on disk.
void TestPathMetaData::catDVImportMapReadsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clips.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<CLIPS><CLIP><NAME>a.mov</NAME><USER1 name=\"Zone\">N</USER1></CLIP></CLIPS>");
    // Flushes the buffered text; the map is read through the path, not through this QFile.
    file.close();
    const PathFields map = customFieldImportMap(ImportExportCatDVXML, path).toMap();
    QVERIFY(!map.isEmpty());
    QCOMPARE(map, CatDV::customFieldImportMap(path).toMap());
    const QString missing = dir.filePath("missing.xml");
    QCOMPARE(customFieldImportMap(ImportExportCatDVXML, missing).toMap(), CatDV::customFieldImportMap(missing).toMap());
    // A missing file must give a different map; if it gave the same one, the content would have
    // played no part.
    QVERIFY(customFieldImportMap(ImportExportCatDVXML, missing).toMap() != map);
}

// Runs under QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestPathMetaData)
#include "tst_pathmetadata.moc"
