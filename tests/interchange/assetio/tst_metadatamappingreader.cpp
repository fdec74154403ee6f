#include "MessageCapture.h"

#include "interchange/assetio/MetadataFormatXMLReaders.h"
#include "interchange/assetio/MetadataMappingReader.h"
#include "interchange/assetio/MetadataSourceReaders.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QBuffer>
#include <QtTest>

#include <functional>

using AssetIO::AssetMetaData;
using AssetIO::ImportExportFormat;
using Qorm::MetadataFieldMapping;

Q_DECLARE_METATYPE(std::function<bool(AssetIO::MetadataReader *)>)

namespace {

using ReaderTest = std::function<bool(AssetIO::MetadataReader *)>;

template<typename Reader>
ReaderTest is()
{
    return [](AssetIO::MetadataReader *reader) { return dynamic_cast<Reader *>(reader) != nullptr; };
}

// Exactly the class, not one derived from it.
template<typename Reader>
ReaderTest exactly()
{
    return [](AssetIO::MetadataReader *reader) { return reader && typeid(*reader) == typeid(Reader); };
}

MetadataFieldMapping onto(const QString &rule, const QString &format = QString())
{
    Qorm::CustomMetaDataFieldData field;
    field.setName(rule);
    field.setType(QVariant::String);
    MetadataFieldMapping mapping;
    mapping.setMatch(rule);
    mapping.setCustomField(field);
    mapping.setStringFormat(format);
    return mapping;
}

Qorm::MetadataMapping mappingOf(ImportExportFormat format, const QList<MetadataFieldMapping> &list = {})
{
    Qorm::MetadataMapping mapping;
    mapping.setName(QStringLiteral("card mapping"));
    mapping.setBaseFormat(format);
    mapping.setFieldMappingList(list);
    mapping.setContentMatchRule(QStringLiteral("/clip"));
    return mapping;
}

} // namespace

class TestMetadataMappingReader : public QObject
{
    Q_OBJECT

private slots:
    void create_data();
    void create();
    void noReader_data();
    void noReader();
    void deviceStates();
    void mapScanOnlyForMapFormats();
    void assetsInTurn();
    void scannedList();
    void freeFunctions();
};

void TestMetadataMappingReader::create_data()
{
    QTest::addColumn<ImportExportFormat>("format");
    QTest::addColumn<ReaderTest>("test");
    for (const ImportExportFormat format : {AssetIO::ImportExportXML, AssetIO::ImportExportP2Device,
             AssetIO::ImportExportCanonXFDevice, AssetIO::ImportExportXDCAMDevice, AssetIO::ImportExportARRIDevice})
        QTest::newRow(qPrintable(AssetIO::stringFromImportExportFormat(format)))
            << format << exactly<AssetIO::MetadataXMLReader>();
    QTest::newRow("own XML") << AssetIO::ImportExportQormXML << exactly<AssetIO::MetadataQormXMLReader>();
    QTest::newRow("FCP") << AssetIO::ImportExportFCPXML << exactly<AssetIO::MetadataFCP7XMLReader>();
    QTest::newRow("CatDV") << AssetIO::ImportExportCatDVXML << exactly<AssetIO::CachedMetadataCatDVXMLReader>();
    QTest::newRow("SportsCode") << AssetIO::ImportExportSportsCodeXML
                                << exactly<AssetIO::MetadataSportsCodeXMLReader>();
    QTest::newRow("EVS") << AssetIO::ImportExportEVSXML << exactly<AssetIO::MetadataEVSXMLReader>();
    QTest::newRow("AAF") << AssetIO::ImportExportAAF << exactly<AssetIO::MetadataAAFReader>();
    QTest::newRow("transcript") << AssetIO::ImportExportTranscript << exactly<AssetIO::MetadataTranscriptReader>();
    for (const ImportExportFormat format : {AssetIO::ImportExportMXFContainer, AssetIO::ImportExportR3DContainer,
             AssetIO::ImportExportEXIF, AssetIO::ImportExportXMP})
        QTest::newRow(qPrintable(AssetIO::stringFromImportExportFormat(format)))
            << format << exactly<AssetIO::MetadataMapReader>();
    QTest::newRow("file path") << AssetIO::ImportExportFilePath << exactly<AssetIO::MetadataFilePathReader>();
    QTest::newRow("file name") << AssetIO::ImportExportFileName << exactly<AssetIO::MetadataFileNameReader>();
    QTest::newRow("XML readers share the base")
        << AssetIO::ImportExportCatDVXML << is<AssetIO::MetadataXMLExtendedReader>();
}

void TestMetadataMappingReader::create()
{
    QFETCH(ImportExportFormat, format);
    QFETCH(ReaderTest, test);
    const Qorm::MetadataMapping mapping = mappingOf(format, {onto("x")});
    const QSharedPointer<AssetIO::MetadataReader> reader = AssetIO::MetadataReader::create(mapping);
    QVERIFY(reader);
    QVERIFY(test(reader.data()));
    QCOMPARE(reader->mapping.fieldMappingList().size(), 1);
    QVERIFY(reader->scannedFieldMappings.isEmpty());
}

void TestMetadataMappingReader::noReader_data()
{
    QTest::addColumn<ImportExportFormat>("format");
    for (const ImportExportFormat format : {AssetIO::ImportExportInvalid, AssetIO::ImportExportHTML,
             AssetIO::ImportExportCSV, AssetIO::ImportExportDixonSportsXML, AssetIO::ImportExportAvidSubtitle,
             AssetIO::ImportExportPDF, AssetIO::ImportExportQormJSON, AssetIO::ImportExportAvidMarkers,
             AssetIO::ImportExportR3DDevice, AssetIO::ImportExportAvidLogExchange})
        QTest::newRow(qPrintable(QString::number(format))) << format;
}

void TestMetadataMappingReader::noReader()
{
    QFETCH(ImportExportFormat, format);
    const Qorm::MetadataMapping mapping = mappingOf(format, {onto("clip")});
    QVERIFY(!AssetIO::MetadataReader::create(mapping));
    QByteArray bytes("<clip>1</clip>");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!AssetIO::isSidecar(mapping, &buffer));
    MessageCapture capture;
    AssetIO::MetadataMappingReader reader(mapping);
    QVERIFY(capture.contains(QStringLiteral("Failed to create MetadataReader for mapping card mapping")));
    AssetMetaData start;
    start.clip.metaData().setScene(QStringLiteral("start"));
    for (const AssetMetaData &record :
        {reader.scan(&buffer, start, true), reader.scan(QMap<QString, QVariant> {{"clip", "1"}}, start, true)}) {
        QCOMPARE(record.warnings, QStringList {QStringLiteral("No metadata mapping available")});
        QVERIFY(record.clip.metaData().scene().isEmpty());
    }
}

void TestMetadataMappingReader::deviceStates()
{
    AssetIO::MetadataMappingReader reader(mappingOf(AssetIO::ImportExportXML, {onto("clip")}));
    QList<MetadataFieldMapping> list {onto("untouched")};
    AssetMetaData start;
    start.clip.metaData().setScene(QStringLiteral("start"));
    const AssetMetaData none = reader.scan(nullptr, start, true, &list);
    QCOMPARE(none.warnings, QStringList {QStringLiteral("No device supplied")});
    QByteArray bytes("<clip>1</clip>");
    QBuffer closed(&bytes);
    const AssetMetaData notOpen = reader.scan(&closed, start, true, &list);
    QCOMPARE(notOpen.warnings, QStringList {QStringLiteral("Device not open for reading")});
    QVERIFY(notOpen.clip.metaData().scene().isEmpty());
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().match(), QStringLiteral("untouched"));
}

void TestMetadataMappingReader::mapScanOnlyForMapFormats()
{
    AssetMetaData start;
    start.clip.metaData().setScene(QStringLiteral("start"));
    const QMap<QString, QVariant> values {{"Reel", "R1"}};
    const AssetMetaData xml
        = AssetIO::MetadataMappingReader(mappingOf(AssetIO::ImportExportXML, {onto("Reel")})).scan(values, start, true);
    QVERIFY(xml.isNull());
    QVERIFY(xml.warnings.isEmpty());
    const AssetMetaData mxf
        = AssetIO::MetadataMappingReader(mappingOf(AssetIO::ImportExportMXFContainer, {onto("Reel")}))
              .scan(values, start, true);
    QCOMPARE(mxf.asset.customData(QStringLiteral("Reel")), QVariant("R1"));
    QCOMPARE(mxf.clip.metaData().scene(), QStringLiteral("start"));
}

void TestMetadataMappingReader::assetsInTurn()
{
    AssetIO::MetadataMappingReader reader(mappingOf(AssetIO::ImportExportXML, {onto("take")}));
    QByteArray bytes("<clip><take>3</take></clip>");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    AssetMetaData first;
    first.clip.metaData().setScene(QStringLiteral("first"));
    AssetMetaData second;
    second.clip.metaData().setScene(QStringLiteral("second"));
    QCOMPARE(reader.scan(&buffer, first, true).clip.metaData().scene(), QStringLiteral("first"));
    const AssetMetaData result = reader.scan(&buffer, second, true);
    QCOMPARE(result.clip.metaData().scene(), QStringLiteral("second"));
    QCOMPARE(result.asset.customData(QStringLiteral("take")), QVariant("3"));
}

void TestMetadataMappingReader::scannedList()
{
    AssetIO::MetadataMappingReader reader(
        mappingOf(AssetIO::ImportExportXML, {onto("scene", "Scene ?"), onto("missing"), onto("take")}));
    QByteArray bytes("<clip><scene>12</scene><take>3</take></clip>");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<MetadataFieldMapping> list;
    const AssetMetaData record = reader.scan(&buffer, AssetMetaData(), true, &list);
    QCOMPARE(record.asset.customData(QStringLiteral("scene")), QVariant("Scene 12"));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).match(), QStringLiteral("scene"));
    QCOMPARE(list.at(0).sampleValueAsString(), QStringLiteral("12"));
    QCOMPARE(list.at(1).match(), QStringLiteral("take"));
    QCOMPARE(list.at(1).sampleValueAsString(), QStringLiteral("3"));
}

void TestMetadataMappingReader::freeFunctions()
{
    const Qorm::MetadataMapping mapping = mappingOf(AssetIO::ImportExportXML, {onto("take")});
    QByteArray bytes("<clip><take>3</take></clip>");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(AssetIO::isSidecar(mapping, &buffer));
    QCOMPARE(buffer.pos(), qint64(0));
    QCOMPARE(
        AssetIO::scan(mapping, &buffer, AssetMetaData(), true).asset.customData(QStringLiteral("take")), QVariant("3"));
    QVERIFY(AssetIO::scan(mapping, QMap<QString, QVariant> {{"take", "4"}}, AssetMetaData(), true).isNull());
}

QTEST_MAIN(TestMetadataMappingReader)
#include "tst_metadatamappingreader.moc"
