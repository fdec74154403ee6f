#include "interchange/assetio/AssetMetaData.h"
#include "interchange/assetio/MetaDataFileImport.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "interchange/assetio/SidecarReaderRegistration.h"
#include "interchange/assetio/SuppliedMetaData.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace AssetIO;

namespace {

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

} // namespace

class TestAssetIO : public QObject
{
    Q_OBJECT

private slots:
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

private:
    QTemporaryDir m_dir;
    QString write(const QString &name, const QByteArray &bytes);
};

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
    QVERIFY(data.isNull());
    QCOMPARE(data.primaryFilePath(), data.assetPath);

    AssetMetaData copy = data;
    copy.warnings << "another";
    QCOMPARE(data.warnings.size(), 1);

    // Comments of the clip's own asset record do not count; those of the record's asset do.
    Qorm::ClipData clip;
    clip.assetData().setComments("clip comment");
    AssetMetaData fromClip(clip);
    QVERIFY(fromClip.isNull());
    ClipExport clipExport;
    clipExport.clip = clip;
    AssetMetaData fromExport(clipExport);
    QVERIFY(!fromExport.isNull());
    fromExport.asset.setComments("changed");
    QCOMPARE(fromExport.getClipExport().clip.assetData().comments(), QString("clip comment"));

    AssetMetaData a, b;
    a.assetPath = "/x/A001.mov";
    b.assetPath = "/y/a001.mov";
    QVERIFY(!AssetMetaData::matchOnDisplayName(a, b));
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
    clip.metaData().clearDirty();
    ScanAssetMetaData supplied;
    supplied.scene = "12";
    supplied.take = "7";
    addSuppliedClipMetaData(supplied, clip);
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

void TestAssetIO::suppliedCustomValues_data()
{
    QTest::addColumn<bool>("withFields");
    QTest::addColumn<QVariantMap>("supplied");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("no fields: keys only")
        << false << QVariantMap {{"field_7", "x"}, {"Reel", "r"}} << QVariantMap {{"field_7", "x"}};
    QTest::newRow("user name first: by user name")
        << true << QVariantMap {{"field_12", "x"}, {"Reel", "A"}} << QVariantMap {{"field_1", "A"}};
    QTest::newRow("key first: by key") << true << QVariantMap {{"field_12", "x"}, {"reel", "A"}}
                                       << QVariantMap {{"field_12", "x"}};
    QTest::newRow("log-entry key not matched") << true << QVariantMap {{"field_3", "y"}} << QVariantMap {};
    QTest::newRow("boolean by key") << true << QVariantMap {{"field_9", "FALSE"}} << QVariantMap {{"field_9", false}};
    QTest::newRow("boolean by name") << true << QVariantMap {{"Done", "true"}} << QVariantMap {{"field_9", true}};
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
    QTest::newRow("no path") << QString() << QByteArray() << "No import file specified.";
    QTest::newRow("missing") << "missing.xml" << QByteArray() << "The file %1 does not exist.";
    QTest::newRow("document") << "Notes.DOCX" << QByteArray("x")
                              << "The file %1 looks like a document.\n\nTry putting the document contents into a "
                                 "txt file and re-importing.";
    QTest::newRow("spreadsheet")
        << "Sheet.Ods" << QByteArray("x")
        << "The file %1 looks like a spreadsheet.\n\nTry exporting the contents into a csv file and re-importing.";
    QTest::newRow("empty") << "empty.xml" << QByteArray("") << "The file %1 was empty.";
    QTest::newRow("read") << "ok.xml" << QByteArray("<clip/>") << QString();
}

void TestAssetIO::readImportFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QString path;
    if (!name.isEmpty())
        path = QTest::currentDataTag() == QLatin1String("missing") ? m_dir.filePath(name) : write(name, bytes);
    QByteArray read;
    QCOMPARE(AssetIO::readImportFile(path, read), error.contains("%1") ? error.arg(path) : error);
    QCOMPARE(read, error.isEmpty() ? bytes : QByteArray());
}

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
    QTest::newRow("broken after clip") << "a.xml" << QByteArray("<r><clip/><<") << 0 << int(ImportExportQormXML);
    QTest::newRow("match after error") << "a.xml" << QByteArray("<r><<<clip/>") << 0 << int(ImportExportInvalid);
    QTest::newRow("aaf by suffix") << "a.aaf" << QByteArray("junk") << 0 << int(ImportExportAAF);
    QTest::newRow("txt unsupported") << "a.txt" << QByteArray("x") << 0 << int(ImportExportInvalid);
    QTest::newRow("non-sidecar mapping takes all")
        << "a.aaf" << QByteArray("junk") << int(ImportExportFilePath) << int(ImportExportFilePath);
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
    QCOMPARE(choice.byMapping, mappingFormat != 0);
}

void TestAssetIO::importFailuresLeaveTheListsAlone()
{
    // A format document that holds no clip, and a file nothing takes.
    const QString fcp = write("sidecar.xml", "<xmeml/>");
    QList<AssetMetaData> assets {AssetMetaData()};
    assets.first().assetPath = "/kept";
    QList<Qorm::CustomMetaDataFieldData> fields {field("field_1", "Reel", QVariant::String)};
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
    QCOMPARE(importAssetMetaData(QString(), one, fields, cardMapping), QString("No import file specified."));
    const QString notXml = write("card.xml", "not xml");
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
    QCOMPARE(clip.asset.customData("field_1"), QVariant("R07"));
    QCOMPARE(clip.clip.assetData().customData("field_1"), QVariant("R07"));
    QVERIFY2(clip.warnings.isEmpty(), qPrintable(clip.warnings.join('\n')));
}

void TestAssetIO::listFormMergesAndReKeys()
{
    // Two own-XML clips: one replaces the held record of its name, the other is unexpected.
    ClipExport first;
    first.clip.metaData().setClipName("A001");
    first.clip.assetData().setCustomData("Reel", "R1");
    first.clip.assetData().setCustomData("Shot", "wide");
    first.clip.assetData().setCustomData("Checked", "true");
    ClipExport second;
    second.clip.metaData().setClipName("B002");
    const QString path = write("clips.xml", assetsToXML({first, second}, {}, {}, {}, ExportOptions()));
    AssetMetaData held;
    held.assetPath = "/media/A001.mov";
    held.clip.metaData().setClipName("A001");
    QList<AssetMetaData> assets {held};
    QList<Qorm::CustomMetaDataFieldData> fields {
        field("field_1", "Reel", QVariant::String), field("field_2", "Checked", QVariant::Bool)};
    Qorm::MetadataMapping unused;
    unused.setBaseFormat(ImportExportCSV);
    unused.setFileNameMatchRule("*.csv");
    QList<Qorm::MetadataMapping> mappings {unused};
    QCOMPARE(importAssetMetaData(path, assets, fields, mappings, &AssetMetaData::matchOnDisplayName), QString());
    QVERIFY(mappings.isEmpty());
    QCOMPARE(assets.size(), 2);
    QCOMPARE(assets.at(0).assetPath, QString("/media/A001.mov"));
    QCOMPARE(assets.at(0).asset.customData("field_1"), QVariant("R1"));
    QCOMPARE(assets.at(0).asset.customData("field_2"), QVariant(true));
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

QTEST_MAIN(TestAssetIO)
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
    registerSidecarReaders();
    AssetMetaData held;
    held.assetPath = "/media/held.mov";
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
    QCOMPARE(record.logEntries.isEmpty(), logEntry.isEmpty());
    if (!logEntry.isEmpty())
        QCOMPARE(record.logEntries.first().name(), logEntry);
}

#include "tst_assetio.moc"
