/*
 * Feeds sidecar documents, key/value maps and media paths, all held in memory, to the metadata
 * readers and checks the records they return. A typical test builds a mapping, wraps the input
 * bytes in a Device, puts what the asset already knows into the reader's assetMetaData, calls scan
 * and compares the result. The importers that turn bytes into clips or log entries are registered
 * per format outside the readers: the CatDV one stays in place for the whole run, while the others
 * are set and withdrawn inside the test that needs them. The counter of CatDV reads is shared too,
 * and is reset before each test.
 */
#include "LocalServices.h"
#include "MessageCapture.h"
#include "TestMetadataService.h"

#include "interchange/assetio/MetadataFormatXMLReaders.h"
#include "interchange/assetio/MetadataSourceReaders.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "interchange/assetio/SidecarReaders.h"
#include "records/assets/VideoEssenceData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "services/metadata/QormAPI.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QtTest>

using AssetIO::AssetMetaData;
using AssetIO::ClipExport;
using Qorm::MetadataFieldMapping;

namespace {

// Pairs a match rule with the custom field that receives the value. The default field name is why
// several tests look up customData("value"). The type matters as well: a text such as "high" aimed
// at an Int field is refused with a warning, while a String field takes it.
MetadataFieldMapping onto(
    const QString &rule, const QString &name = QStringLiteral("value"), QVariant::Type type = QVariant::String)
{
    Qorm::CustomMetaDataFieldData field;
    field.setName(name);
    field.setType(type);
    MetadataFieldMapping mapping;
    mapping.setMatch(rule);
    mapping.setCustomField(field);
    return mapping;
}

// Aims the rule at a built-in field instead of a custom one, so the result shows up in members
// such as scene() or comments() and not in customData().
MetadataFieldMapping fixedOnto(const QString &rule, Search::Field field)
{
    MetadataFieldMapping mapping;
    mapping.setMatch(rule);
    mapping.setFixedField(field);
    return mapping;
}

// The format is given apart from the reader class because a reader may look at it: the transcript
// reader, for one, does not accept a device as its sidecar when the mapping's format is
// ImportExportXML.
Qorm::MetadataMapping mappingOf(
    AssetIO::ImportExportFormat format, const QList<MetadataFieldMapping> &fieldMappings, bool useDefaults = true)
{
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(format);
    mapping.setFieldMappingList(fieldMappings);
    mapping.setUseDefaults(useDefaults);
    mapping.setFileNameMatchRule(QStringLiteral("*.xml"));
    return mapping;
}

// Owns a document and an open, read-only buffer over it. The buffer points at the member array, so
// a Device has to outlive every scan that uses its buffer.
struct Device
{
    explicit Device(const QByteArray &content)
        : bytes(content)
        , buffer(&bytes)
    {
        // Opening puts the position at 0. A scan may move it, so tests that reuse a device rewind
        // it where the next read has to start at the front.
        buffer.open(QIODevice::ReadOnly);
    }
    // Must stay declared before buffer: members are built in this order and destroyed in reverse,
    // so the array exists for as long as the buffer that points at it.
    QByteArray bytes;
    QBuffer buffer;
};

// A CatDV-like file as the CatDV importer would read it: each CLIP's NAME as the clip name, its
// INDEX under "CLIPINDEX", its NOTES as comments. Counts its calls.
int gCatDVReads = 0;
QList<ClipExport> catdvClips(const QByteArray &bytes, const QList<Qorm::CustomMetaDataFieldData> &, QString *)
{
    // Counted on entry, so the total shows how often a reader really went back to the bytes
    // instead of its cache.
    ++gCatDVReads;
    QList<ClipExport> clips;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        // NAME and NOTES are looked at only below a CLIP, so the NOTES of a header outside the
        // clips never become a clip's comments.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("CLIP"))
            continue;
        ClipExport clip;
        // The attributes belong to the current start element, so INDEX has to be taken before the
        // loop below moves on to the children.
        clip.clip.assetData().setCustomData(QStringLiteral("CLIPINDEX"), reader.attributes().value("INDEX").toString());
        // Runs over the direct children and ends at the CLIP's end tag. readElementText consumes a
        // child up to its own end tag, whose name is then what reader.name() returns. Including
        // child elements flattens nested markup such as MARKERS instead of raising an error. It
        // also swallows a CLIP inside a CLIP, which therefore gets no entry of its own in the
        // list.
        while (reader.readNextStartElement()) {
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (reader.name() == QLatin1String("NAME"))
                clip.clip.metaData().setClipName(text);
            else if (reader.name() == QLatin1String("NOTES"))
                clip.clip.assetData().setComments(text);
        }
        clips.append(clip);
    }
    return clips;
}

// Numbers the clips from 1 and repeats the number in the notes, so the comments in a result tell
// which clip was matched: {"A", "B"} gives B the INDEX 2 and "notes 2". Names go in unescaped and
// so must not contain markup characters.
QByteArray catdvFile(const QStringList &names)
{
    QByteArray xml("<CATDV><CLIPS>");
    for (int i = 0; i < names.size(); ++i)
        xml += QStringLiteral("<CLIP INDEX=\"%1\"><NAME>%2</NAME><NOTES>notes %1</NOTES></CLIP>")
                   .arg(i + 1)
                   .arg(names.at(i))
                   .toUtf8();
    return xml + "</CLIPS></CATDV>";
}

// The CatDV reader with every query over the whole file, as the queries from the clips must match.
class WholeFileCatDVReader : public AssetIO::CachedMetadataCatDVXMLReader
{
public:
    using AssetIO::CachedMetadataCatDVXMLReader::CachedMetadataCatDVXMLReader;
    // A null pointer offers no clip elements to start from, which leaves the base class with its
    // queries over the whole document.
    QSharedPointer<ClipNodes> clipNodes(QIODevice *) override { return {}; }
};

// Clips with user fields missing on some, a second clip of one name, two clips sharing an INDEX,
// a nested clip, markers, text with entities and a header outside the clips.
const char sharedIndexCatDV[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<CATDV>
  <HEADER><VERSION>9.1</VERSION><NOTES>header notes</NOTES></HEADER>
  <CLIPS>
    <CLIP INDEX="1"><NAME>A001</NAME><NOTES>one &amp; only</NOTES>
      <USER1 ID="1" name="Shot">wide</USER1><USER2 ID="2" name="Lens">24mm</USER2>
      <MARKERS><MARKER><NAME>m1</NAME></MARKER><MARKER><NAME>m2</NAME></MARKER></MARKERS></CLIP>
    <CLIP INDEX="2"><NAME>A002</NAME><USER2 ID="2" name="Lens">50mm</USER2><!-- no shot --></CLIP>
    <CLIP INDEX="3"><NAME>A001</NAME><USER1 ID="1" name="Shot">second A001</USER1></CLIP>
    <CLIP INDEX="4"><NAME>B001</NAME><USER1 ID="1" name="Shot">b</USER1>
      <CLIP INDEX="9"><NAME>inner</NAME></CLIP></CLIP>
    <CLIP INDEX="4"><NAME>B002</NAME><USER1 ID="1" name="Shot">shares 4</USER1></CLIP>
    <CLIP INDEX="5"><NAME>C001</NAME><USER1 ID="1" name="Shot"><![CDATA[<raw> text]]></USER1></CLIP>
  </CLIPS>
</CATDV>)";

// Path and clip name are the two things a CatDV clip is matched by; everything else in the asset
// stays at its default.
AssetMetaData assetAt(const QString &path, const QString &clipName = QString())
{
    AssetMetaData asset;
    asset.assetPath = path;
    asset.clip.metaData().setClipName(clipName);
    return asset;
}

} // namespace

Q_DECLARE_METATYPE(Qorm::MetadataFieldMapping)

class TestMappingReaders : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these three by name: the first once before all tests, the second once after
    // them, and init before each test function and each of its data rows.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void ownXmlMergesTheFirstClip();
    void ownXmlImageWhenNoClip();
    void nullDevices();
    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once per row.
    void catdvMatching_data();
    void catdvMatching();
    void catdvIndexNarrowing_data();
    void catdvIndexNarrowing();
    void catdvCachesPerDevice();
    void catdvClipQueriesAgreeWithTheFile_data();
    void catdvClipQueriesAgreeWithTheFile();
    void catdvClipLocalKey_data();
    void catdvClipLocalKey();
    void importerlessFormatsRunTheMappingPass();
    void sportsCodeReplacesLogEntries();

    void mapReader();
    void mapReaderKeepsEarlierWarningsApart();
    void mapReaderRefusalEmptiesTheResult();
    void xmpAndAaf();
    void globToRegExp_data();
    void globToRegExp();
    void filePaths_data();
    void filePaths();
    void fileNameTokens_data();
    void fileNameTokens();
    void pathContentTest();
    void transcript();
    void transcriptNeedsAStoredClip();
};

// The registration is kept by format and not by reader, so each CatDV reader built later in the
// run gets its clips from catdvClips.
void TestMappingReaders::initTestCase()
{
    AssetIO::setSidecarClipReader(AssetIO::ImportExportCatDVXML, catdvClips);
}

// An empty function withdraws the registration.
void TestMappingReaders::cleanupTestCase()
{
    AssetIO::setSidecarClipReader(AssetIO::ImportExportCatDVXML, {});
}

// Without the reset, the exact read counts in catdvCachesPerDevice would depend on which tests ran
// earlier.
void TestMappingReaders::init()
{
    gCatDVReads = 0;
}

// Writes two clips with the exporter and reads them back. The first clip is laid over what the
// asset already has: scene and clip name come from the sidecar, while the take, which the sidecar
// leaves unset, survives. Log entries are not combined this way but replaced as a whole.
void TestMappingReaders::ownXmlMergesTheFirstClip()
{
    ClipExport first;
    first.clip.metaData().setClipName(QStringLiteral("first"));
    first.clip.metaData().setScene(QStringLiteral("1"));
    Qorm::LogEntryData entry(Media::Timecode(10, 0, 0, 0, Media::FrameRate(25, 1, false)),
        Media::Timecode(10, 0, 1, 0, Media::FrameRate(25, 1, false)), QStringLiteral("from the sidecar"), QString(),
        QColor());
    first.logEntries = {entry};
    ClipExport second;
    second.clip.metaData().setClipName(QStringLiteral("second"));
    Device device(AssetIO::assetsToXML({first, second}, {}, {}, {}, AssetIO::ExportOptions()));

    AssetIO::MetadataQormXMLReader reader(mappingOf(AssetIO::ImportExportQormXML, {onto("clip:name")}));
    reader.assetMetaData.clip.metaData().setTake(QStringLiteral("asset take"));
    // Two entries here against one in the sidecar tell the outcomes apart: replacing leaves 1,
    // appending would leave 3.
    reader.assetMetaData.logEntries = {Qorm::LogEntryData(), Qorm::LogEntryData()};
    MessageCapture capture;
    const AssetMetaData record = reader.scan(&device.buffer, true);
    // Ignoring the further clips is reported at debug level.
    QCOMPARE(capture.count(QtDebugMsg, "MetadataQormXMLReader: more than 1 clip in the XML"), 1);
    QCOMPARE(record.clip.metaData().clipName(), QStringLiteral("first"));
    QCOMPARE(record.clip.metaData().scene(), QStringLiteral("1"));
    QCOMPARE(record.clip.metaData().take(), QStringLiteral("asset take"));
    QCOMPARE(record.logEntries.size(), 1);
    QCOMPARE(record.logEntries.first().name(), QStringLiteral("from the sidecar"));
}

// A document that holds an image and no clip still fills the asset part of the record from the
// image.
void TestMappingReaders::ownXmlImageWhenNoClip()
{
    Qorm::ImageEssenceData image;
    image.assetData().setComments(QStringLiteral("image comments"));
    Device device(AssetIO::imageToXML(image, AssetIO::ExportOptions()));
    // The rule matches nothing in the document, which also shows that a rule without a hit adds no
    // warning.
    AssetIO::MetadataQormXMLReader reader(mappingOf(AssetIO::ImportExportQormXML, {onto("nothing-here")}));
    const AssetMetaData record = reader.scan(&device.buffer, true);
    QVERIFY2(record.warnings.isEmpty(), qPrintable(record.warnings.join('\n')));
    QCOMPARE(record.asset.comments(), QStringLiteral("image comments"));
}

// With no device to read, scan must return a null record for each of these readers instead of
// touching the pointer.
void TestMappingReaders::nullDevices()
{
    const Qorm::MetadataMapping mapping = mappingOf(AssetIO::ImportExportXML, {onto("x")});
    QVERIFY(AssetIO::MetadataQormXMLReader(mapping).scan(nullptr, true).isNull());
    QVERIFY(AssetIO::MetadataFCP7XMLReader(mapping).scan(nullptr, true).isNull());
    QVERIFY(AssetIO::MetadataEVSXMLReader(mapping).scan(nullptr, true).isNull());
    QVERIFY(AssetIO::MetadataSportsCodeXMLReader(mapping).scan(nullptr, true).isNull());
    QVERIFY(AssetIO::CachedMetadataCatDVXMLReader(mapping).scan(nullptr, true).isNull());
    QVERIFY(AssetIO::MetadataFilePathReader(mapping).scan(nullptr, true).isNull());
    QVERIFY(AssetIO::MetadataFileNameReader(mapping).scan(nullptr, true).isNull());
    QVERIFY(AssetIO::MetadataTranscriptReader(mapping).scan(nullptr, true).isNull());
    QVERIFY(AssetIO::MetadataAAFReader(mapping).scan(nullptr, true).isNull());
}

// Each row gives the names of the sidecar's clips, the asset's path and clip name, and the
// comments expected from the matched clip. The skipped column marks the rows where the reader
// gives up on the asset.
void TestMappingReaders::catdvMatching_data()
{
    QTest::addColumn<QStringList>("clips");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("clipName");
    QTest::addColumn<QString>("comments"); // empty: no match
    QTest::addColumn<bool>("skipped");
    const QStringList three {"A001_C001", "A001_C002", "A001_C003"};
    QTest::newRow("by file name") << three << "/media/A001_C002.MOV"
                                  << ""
                                  << "notes 2" << false;
    QTest::newRow("by clip name") << three << "/media/other.mov"
                                  << "A001_C003"
                                  << "notes 3" << false;
    // Clips are tried in file order, and each is compared with both names before the next one is
    // tried. Clip 1 fails on the file name A001_C003 but fits the clip name A001_C001, so it wins
    // although clip 3 would fit the file name.
    QTest::newRow("file name before clip name, per clip") << three << "/media/A001_C003.mov"
                                                          << "A001_C001"
                                                          << "notes 1" << false;
    // Matching is case sensitive: a001_c002 does not equal A001_C002, and with three clips to
    // choose from the asset is skipped.
    QTest::newRow("case differs") << three << "/media/a001_c002.mov"
                                  << ""
                                  << "" << true;
    QTest::newRow("no match among several") << three << "/media/B005.MOV"
                                            << "B005"
                                            << "" << true;
    // A lone clip that does not match is no reason to skip. Its comments are not merged, but the
    // field mappings still run over the file.
    QTest::newRow("no match, one clip") << QStringList {"X"} << "/media/Y.mov"
                                        << "Y"
                                        << "" << false;
    // Two empty names count as equal, so the first clip is matched and its notes are used.
    QTest::newRow("nameless clip, nameless asset") << QStringList {"", "B"} << ""
                                                   << ""
                                                   << "notes 1" << false;
}

// Uses the comments and the mapped "notes" field as two separate witnesses: the comments come from
// the merged clip, the field from the mapping's path. Where no clip matched and the asset was not
// skipped, the first is empty and the second still finds "notes 1".
void TestMappingReaders::catdvMatching()
{
    QFETCH(QStringList, clips);
    QFETCH(QString, path);
    QFETCH(QString, clipName);
    QFETCH(QString, comments);
    QFETCH(bool, skipped);
    Device device(catdvFile(clips));
    AssetIO::CachedMetadataCatDVXMLReader reader(
        mappingOf(AssetIO::ImportExportCatDVXML, {onto("/CATDV/CLIPS/CLIP/NOTES", "notes")}));
    reader.assetMetaData = assetAt(path, clipName);
    reader.assetMetaData.logEntries = {Qorm::LogEntryData()};
    MessageCapture capture;
    const AssetMetaData record = reader.scan(&device.buffer, true);
    QCOMPARE(capture.count(QtWarningMsg, "Clip:"), skipped ? 1 : 0);
    if (skipped) {
        QVERIFY(record.isNull());
        QVERIFY(capture.mentions(QStringLiteral("Skipping metadata extraction for this clip.")));
        return;
    }
    QCOMPARE(record.asset.comments(), comments);
    // The index narrows the path to the matched clip; without a match the path reads the file.
    QCOMPARE(record.asset.customData(QStringLiteral("notes")).toString(),
        comments.isEmpty() ? QStringLiteral("notes 1") : comments);
    // CLIPINDEX only carries the index from the importer to the step that narrows the paths. It
    // must be gone from both the asset's and the clip's custom data, or it would show up as a
    // field of its own.
    QVERIFY(!record.asset.customData().contains(QStringLiteral("CLIPINDEX")));
    QVERIFY(!record.clip.assetData().customData().contains(QStringLiteral("CLIPINDEX")));
    // The asset's own log entries stay when the sidecar brings none.
    QCOMPARE(record.logEntries.size(), 1);
}

// The narrowing is a plain text replacement of "/CLIP/" by the same step with an INDEX predicate,
// and the rows pin down where it applies and where a rule has to stay as written.
void TestMappingReaders::catdvIndexNarrowing_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("match");
    QTest::addColumn<QString>("narrowed");
    QTest::newRow("trailing slash") << "3"
                                    << "/CLIPS/CLIP/NAME"
                                    << "/CLIPS/CLIP[@INDEX=\"3\"]/NAME";
    // A rule that ends at CLIP has no slash after it and so is left alone.
    QTest::newRow("no slash after CLIP") << "3"
                                         << "/CLIPS/CLIP"
                                         << "/CLIPS/CLIP";
    // Here the slash in front of CLIP is missing, so the rule is left alone as well.
    QTest::newRow("relative") << "3"
                              << "CLIP/NAME"
                              << "CLIP/NAME";
    QTest::newRow("other case") << "3"
                                << "/clips/clip/name"
                                << "/clips/clip/name";
    QTest::newRow("twice") << "3"
                           << "/CLIP/A | /CLIP/B"
                           << "/CLIP[@INDEX=\"3\"]/A | /CLIP[@INDEX=\"3\"]/B";
    // Quotes in the index are doubled, which is how a quote is written inside an XPath 2.0 string
    // literal. The whole index so stays one literal; a single quote mark would end it after the 1
    // and turn the rest into part of the expression.
    QTest::newRow("index with a quote") << "1\"]|doc(\"x"
                                        << "/CLIP/N"
                                        << "/CLIP[@INDEX=\"1\"\"]|doc(\"\"x\"]/N";
}

// applyClipIndex rewrites the mapping it is handed, which is why the mapping is not const here and
// is inspected after the call.
void TestMappingReaders::catdvIndexNarrowing()
{
    QFETCH(QString, index);
    QFETCH(QString, match);
    QFETCH(QString, narrowed);
    Qorm::MetadataMapping mapping = mappingOf(AssetIO::ImportExportCatDVXML, {onto(match), onto("/CLIP/X")});
    AssetIO::MetadataCatDVXMLReader reader(mapping);
    reader.applyClipIndex(index, mapping);
    QCOMPARE(mapping.fieldMappingList().first().match(), narrowed);
    // The second rule is there to show that rewriting keeps the list complete and does not cut it
    // down to the rule that was looked at.
    QCOMPARE(mapping.fieldMappingList().size(), 2);
}

// Scanning many assets against one sidecar must read and parse it once. Ten scans over one device
// may cost a single importer call and share one parsed document, while a second device must
// replace both.
void TestMappingReaders::catdvCachesPerDevice()
{
    Device device(catdvFile({"A", "B", "C"}));
    AssetIO::CachedMetadataCatDVXMLReader reader(mappingOf(AssetIO::ImportExportCatDVXML, {onto("NOTES")}));
    QSharedPointer<QXmlQuery> firstFocus;
    for (int i = 0; i < 10; ++i) {
        // Cycles through the three clips, so that the cache is met with a different match each
        // time: i = 4 gives 'A' + 1, the path /m/B.mov and the comments "notes 2".
        reader.assetMetaData = assetAt(QStringLiteral("/m/%1.mov").arg(QChar('A' + i % 3)));
        const AssetMetaData record = reader.scan(&device.buffer, true);
        QCOMPARE(record.asset.comments(), QStringLiteral("notes %1").arg(i % 3 + 1));
        // The first parsed document is kept for comparison. The pointers are compared, not the
        // contents, so a second parse of the same bytes would fail the test.
        if (!firstFocus)
            firstFocus = reader.cachedFocus;
        QCOMPARE(reader.cachedFocus, firstFocus);
        device.buffer.seek(0);
    }
    QCOMPARE(gCatDVReads, 1);
    Device other(catdvFile({"A", "B"}));
    reader.assetMetaData = assetAt(QStringLiteral("/m/B.mov"));
    QCOMPARE(reader.scan(&other.buffer, true).asset.comments(), QStringLiteral("notes 2"));
    QCOMPARE(gCatDVReads, 2);
    // firstFocus still holds the old document, so a new one cannot have been given the same
    // address by chance, and unequal pointers prove a fresh parse.
    QVERIFY(reader.cachedFocus != firstFocus);
    QCOMPARE(reader.clipList(&other.buffer).size(), 2);
}

// Each row is one asset looked up in a document, with the value that the "shot" rule should yield
// for it. The rows cover the forms of XML and the kinds of match where reading from a single clip
// could differ from reading the whole file.
void TestMappingReaders::catdvClipQueriesAgreeWithTheFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("clipName");
    QTest::addColumn<QString>("shot"); // the expected per-clip value, a check on the fixture
    QTest::addColumn<QByteArray>("document");
    // Namespaces, a document type and entities: the clips are read from the one document.
    QByteArray namespaced = sharedIndexCatDV;
    // Puts all elements into a default namespace while the rules go on using plain names; the row
    // still expects "wide".
    namespaced.replace("<CATDV>", "<CATDV xmlns=\"urn:catdv\" xmlns:x=\"urn:x\">");
    QByteArray withEntities = sharedIndexCatDV;
    // The entity's text holds an escaped ampersand of its own, so it has to be resolved in two
    // steps to give "wide & far".
    withEntities.replace("<CATDV>", "<!DOCTYPE CATDV [<!ENTITY shot \"wide &amp; far\">]>\n<CATDV>");
    // The angle brackets in the search text limit the replacement to the element's whole content.
    withEntities.replace(">wide<", ">&shot;<");
    QTest::newRow("default namespace") << "/m/A001.mov"
                                       << ""
                                       << "wide" << namespaced;
    QTest::newRow("entity") << "/m/A001.mov"
                            << ""
                            << "wide & far" << withEntities;
    // This clip has a USER2 but no USER1, so "shot" has to stay empty and must not be borrowed
    // from a neighbouring clip.
    QTest::newRow("by file name") << "/m/A002.mov"
                                  << ""
                                  << "" << QByteArray(sharedIndexCatDV);
    // The name A001 occurs at INDEX 1 and INDEX 3. The first is taken, hence "wide" and not
    // "second A001".
    QTest::newRow("by clip name, first of two") << "/m/x.mov"
                                                << "A001"
                                                << "wide" << QByteArray(sharedIndexCatDV);
    // B001 and B002 both carry INDEX 4, so the narrowed path reaches two USER1 elements, "b" and
    // "shares 4". The expected value is empty, although the matched clip alone would have one.
    QTest::newRow("shared INDEX") << "/m/B002.mov"
                                  << ""
                                  << "" << QByteArray(sharedIndexCatDV);
    QTest::newRow("CDATA") << "/m/C001.mov"
                           << ""
                           << "<raw> text" << QByteArray(sharedIndexCatDV);
    // Six clips and none that fits, so the asset is skipped and both readers have to return a null
    // record.
    QTest::newRow("no match") << "/m/Z.mov"
                              << "Z"
                              << "" << QByteArray(sharedIndexCatDV);
}

// Runs the same asset through two readers, one working from the matched clip's elements and one
// always querying the whole file, and demands equal results down to the warnings and the sample
// values. The second serves as the reference for the first, so a change to the faster path shows
// up here as a difference.
void TestMappingReaders::catdvClipQueriesAgreeWithTheFile()
{
    QFETCH(QString, path);
    QFETCH(QString, clipName);
    QFETCH(QString, shot);
    QFETCH(QByteArray, document);
    // Mixes rules that stay below one clip with rules that call a function, step up to the parent,
    // pick a clip by position or read the header. The latter cannot be answered from the clip's
    // elements alone, so the list exercises both ways of running a query within one scan.
    const QList<MetadataFieldMapping> fieldMappings {onto("/CATDV/CLIPS/CLIP/USER1[@ID=\"1\"]", "shot"),
        onto("/CATDV/CLIPS/CLIP/USER2[@ID=\"2\"]", "lens"), onto("/CATDV/CLIPS/CLIP/NAME", "name"),
        onto("/CATDV/CLIPS/CLIP/USER1/@name", "shot label"),
        onto("string-join(/CATDV/CLIPS/CLIP/MARKERS/MARKER/NAME, \", \")", "markers"),
        onto("string(/CATDV/CLIPS/CLIP//NAME)", "names"), onto("/CATDV/CLIPS/CLIP/CLIP/NAME", "inner"),
        onto("/CATDV/CLIPS/CLIP/NAME/../USER2", "up"), onto("/CATDV/CLIPS/CLIP[1]/NAME", "first"),
        onto("/CATDV/HEADER/VERSION", "version"), fixedOnto("/CATDV/CLIPS/CLIP/NOTES", Search::COMMENTS),
        onto("NOTES", "notes")};
    const Qorm::MetadataMapping mapping = mappingOf(AssetIO::ImportExportCatDVXML, fieldMappings);
    Device device(document);
    // Each reader gets its own device over equal bytes, so neither the read position nor a cache
    // kept per device can pass from one to the other.
    Device sameBytes(document);
    AssetIO::CachedMetadataCatDVXMLReader clipReader(mapping);
    WholeFileCatDVReader fileReader(mapping);
    // Twice, so the second asset meets the readers' caches.
    for (int round = 0; round < 2; ++round) {
        // Set anew in both rounds, so each scan starts from the same asset, and what differs in
        // the second round is only what the readers have cached.
        clipReader.assetMetaData = assetAt(path, clipName);
        fileReader.assetMetaData = clipReader.assetMetaData;
        const AssetMetaData byClip = clipReader.scan(&device.buffer, true);
        const AssetMetaData byFile = fileReader.scan(&sameBytes.buffer, true);
        QCOMPARE(byClip.asset.customData(), byFile.asset.customData());
        QCOMPARE(byClip.asset.comments(), byFile.asset.comments());
        QCOMPARE(byClip.clip.metaData().clipName(), byFile.clip.metaData().clipName());
        QCOMPARE(byClip.warnings, byFile.warnings);
        QCOMPARE(byClip.isNull(), byFile.isNull());
        QCOMPARE(clipReader.scannedFieldMappings.size(), fileReader.scannedFieldMappings.size());
        for (int i = 0; i < clipReader.scannedFieldMappings.size(); ++i) {
            QCOMPARE(clipReader.scannedFieldMappings.at(i).match(), fileReader.scannedFieldMappings.at(i).match());
            QCOMPARE(clipReader.scannedFieldMappings.at(i).sampleValueAsString(),
                fileReader.scannedFieldMappings.at(i).sampleValueAsString());
        }
        // Agreement alone would also hold if both readers found nothing; the fixed value rules
        // that out for the rows that expect a text.
        QCOMPARE(byClip.asset.customData(QStringLiteral("shot")).toString(), shot);
    }
    // A matched clip's queries ran from its elements; an unmatched asset is skipped first.
    QCOMPARE(bool(clipReader.cachedClipNodes), clipName != "Z");
}

// An expression is local if it goes to the clip with INDEX 7 by plain steps and from there only
// downwards. Such a query can run from the clip's own elements; anything that might look outside,
// or that cannot be judged, has to be refused.
void TestMappingReaders::catdvClipLocalKey_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("local");
    const QString clip = QStringLiteral("/CATDV/CLIPS/CLIP[@INDEX=\"7\"]/");
    QTest::newRow("child") << clip + "NAME" << true;
    // The slash in 'a/b' is part of a quoted text and not a path step, so the predicate stays
    // within the clip.
    QTest::newRow("predicate") << clip + "USER1[@ID = \"1\" and @name='a/b']" << true;
    QTest::newRow("attribute") << clip + "USER1/@name" << true;
    // The prefix already ends in a slash, so this gives "//NAME", a search at any depth below the
    // clip, which is still inside it.
    QTest::newRow("descendant") << clip + "/NAME" << true;
    QTest::newRow("text step") << clip + "NAME/text()" << true;
    QTest::newRow("wildcard") << clip + "*/NAME" << true;
    QTest::newRow("parent") << clip + "NAME/../X" << false;
    QTest::newRow("axis") << clip + "ancestor::CATDV" << false;
    // The left side is local, but the right side of the union reads the header, and that is enough
    // to refuse the whole expression.
    QTest::newRow("union") << clip + "NAME|/CATDV/HEADER" << false;
    QTest::newRow("path in a predicate") << clip + "NAME[/CATDV/HEADER]" << false;
    QTest::newRow("comparison") << clip + "NAME=CATDV" << false;
    QTest::newRow("except") << clip + "NAME except CATDV/CLIPS/CLIP[1]/NAME" << false;
    QTest::newRow("function") << clip + "NAME[position()=1]" << false;
    QTest::newRow("variable") << clip + "NAME[$x]" << false;
    // The shape is right, but the test asks for clip 7, and the elements of clip 7 cannot answer a
    // query about clip 8.
    QTest::newRow("other index") << "/CATDV/CLIPS/CLIP[@INDEX=\"8\"]/NAME" << false;
    // Without named steps from the root, it is not settled which parents the clip has, and the key
    // is built from just those names.
    QTest::newRow("descendant before the clip") << "//CLIP[@INDEX=\"7\"]/NAME" << false;
    QTest::newRow("predicate before the clip") << "/CATDV/CLIPS[1]/CLIP[@INDEX=\"7\"]/NAME" << false;
    QTest::newRow("unclosed literal") << clip + "NAME[@a=\"x]" << false;
    QTest::newRow("nothing after the clip") << clip << false;
}

void TestMappingReaders::catdvClipLocalKey()
{
    QFETCH(QString, expression);
    QFETCH(bool, local);
    // An empty key is the answer for "not local", so one return value carries both the decision
    // and the lookup key.
    const QString key = AssetIO::MetadataCatDVXMLReader::clipLocalKey(expression, QStringLiteral("7"));
    QCOMPARE(!key.isEmpty(), local);
    // The key depends on the path to the clip and on its index, not on what follows: the
    // expressions ending in NAME and in USER1/@name yield the same one, and so can share one
    // clip's elements.
    if (local)
        QCOMPARE(key, AssetIO::MetadataCatDVXMLReader::clipDocumentKey({"CATDV", "CLIPS"}, "7"));
}

// Covers both states of a format: with no importer registered, the field mappings alone fill the
// record, and with one registered, its first clip is merged as well.
void TestMappingReaders::importerlessFormatsRunTheMappingPass()
{
    // Without an importer of the format, the mapping pass reads the file alone.
    for (const AssetIO::ImportExportFormat format : {AssetIO::ImportExportFCPXML, AssetIO::ImportExportEVSXML}) {
        // One small document does for both formats. The relative rule "name" finds the element two
        // levels below the root.
        Device device("<xmeml><clip><name>A001</name></clip></xmeml>");
        const Qorm::MetadataMapping mapping = mappingOf(format, {onto("name")});
        AssetIO::AssetMetaData record;
        if (format == AssetIO::ImportExportFCPXML)
            record = AssetIO::MetadataFCP7XMLReader(mapping).scan(&device.buffer, true);
        else
            record = AssetIO::MetadataEVSXMLReader(mapping).scan(&device.buffer, true);
        QCOMPARE(record.asset.customData(QStringLiteral("value")), QVariant("A001"));
    }
    // With one, its first clip is merged.
    AssetIO::setSidecarClipReader(
        AssetIO::ImportExportFCPXML, [](const QByteArray &, const QList<Qorm::CustomMetaDataFieldData> &, QString *) {
            ClipExport clip;
            clip.clip.metaData().setScene(QStringLiteral("from the importer"));
            return QList<ClipExport> {clip, ClipExport()};
        });
    // An empty root has nothing for the rule to find, so the scene can only have come from the
    // importer.
    Device device("<xmeml/>");
    const AssetMetaData record = AssetIO::MetadataFCP7XMLReader(mappingOf(AssetIO::ImportExportFCPXML, {onto("name")}))
                                     .scan(&device.buffer, true);
    // Withdrawn before the comparison, because a failing QCOMPARE returns at once and would leave
    // the importer registered for later tests.
    AssetIO::setSidecarClipReader(AssetIO::ImportExportFCPXML, {});
    QCOMPARE(record.clip.metaData().scene(), QStringLiteral("from the importer"));
}

// For this format the sidecar decides the log entries alone, even when it has none. That differs
// from the CatDV reader, which keeps the asset's entries if the sidecar brings none.
void TestMappingReaders::sportsCodeReplacesLogEntries()
{
    AssetIO::setSidecarLogEntryReader(
        AssetIO::ImportExportSportsCodeXML, [](const QByteArray &bytes, const Media::FrameRate &rate, QString *) {
            QList<Qorm::LogEntryData> entries;
            if (bytes.contains("<instance>"))
                entries.append(Qorm::LogEntryData(
                    Media::Timecode(0, 0, 1, 50, Media::FrameRate(100, 1, false)), QStringLiteral("goal"), QColor()));
            return entries;
        });
    for (const bool instances : {true, false}) {
        Device device(instances ? "<file><ALL_INSTANCES><instance></instance></ALL_INSTANCES></file>" : "<file/>");
        AssetIO::MetadataSportsCodeXMLReader reader(mappingOf(AssetIO::ImportExportSportsCodeXML, {onto("code")}));
        // Starting with two entries makes both outcomes visible: one instance has to leave 1, and
        // a file without instances has to leave 0.
        reader.assetMetaData.logEntries = {Qorm::LogEntryData(), Qorm::LogEntryData()};
        const AssetMetaData record = reader.scan(&device.buffer, true);
        QCOMPARE(record.logEntries.size(), instances ? 1 : 0);
        if (instances)
            QCOMPARE(record.logEntries.first().inTime().frameRate(), Media::FrameRate(100, 1, false));
    }
    AssetIO::setSidecarLogEntryReader(AssetIO::ImportExportSportsCodeXML, {});
}

// Takes values from a map instead of a document. Of the four mappings, two find their key, one
// finds none and one is empty; only the named key that is missing is reported, and only the two
// hits end up in scannedFieldMappings.
void TestMappingReaders::mapReader()
{
    AssetIO::MetadataMapReader reader(mappingOf(AssetIO::ImportExportMXFContainer,
        {onto("Reel", "reel"), onto("Missing", "missing"), fixedOnto("Scene", Search::SCENE), MetadataFieldMapping()}));
    MessageCapture capture;
    // "Reel" and "reel" are different keys, so the result must be "R01" and not "lower". The
    // number 12 is there to show that it arrives as text in the scene field.
    const AssetMetaData record = reader.scan({{"Reel", "R01"}, {"Scene", 12}, {"reel", "lower"}}, true);
    QVERIFY(record.warnings.isEmpty());
    QCOMPARE(record.asset.customData(QStringLiteral("reel")), QVariant("R01"));
    QCOMPARE(record.clip.metaData().scene(), QStringLiteral("12"));
    QVERIFY(!record.asset.customData().contains(QStringLiteral("missing")));
    QCOMPARE(capture.count(QtDebugMsg, "MetadataMapReader no match for field"), 1);
    QCOMPARE(reader.scannedFieldMappings.size(), 2);
    QCOMPARE(reader.scannedFieldMappings.first().sampleValueAsString(), QStringLiteral("R01"));
    // The reader's asset is the starting point of a scan, so it is cleared to make sure that the
    // empty map is judged on its own.
    reader.assetMetaData = AssetMetaData();
    QVERIFY(reader.scan(QMap<QString, QVariant>(), true).asset.customData().isEmpty());
    QVERIFY(!reader.isSidecar(nullptr));
}

void TestMappingReaders::mapReaderKeepsEarlierWarningsApart()
{
    // A warning the asset brought in from an earlier import is not a refusal of this scan.
    AssetIO::MetadataMapReader reader(mappingOf(AssetIO::ImportExportEXIF, {onto("Make", "make")}));
    reader.assetMetaData.warnings = QStringList {QStringLiteral("an earlier, harmless warning")};
    const AssetMetaData record = reader.scan({{"Make", "Canon"}}, true);
    QCOMPARE(record.asset.customData(QStringLiteral("make")), QVariant("Canon"));
    QCOMPARE(record.warnings, QStringList {QStringLiteral("an earlier, harmless warning")});
    // The mapping is recorded as scanned, which it would not be if the earlier warning had been
    // taken for a refusal.
    QCOMPARE(reader.scannedFieldMappings.size(), 1);
}

// One value that does not convert voids the whole scan: "Make" would have been fine, but because
// "high" is not an int, neither field is stored.
void TestMappingReaders::mapReaderRefusalEmptiesTheResult()
{
    AssetIO::MetadataMapReader reader(
        mappingOf(AssetIO::ImportExportR3DContainer, {onto("Make", "make"), onto("ISO", "iso", QVariant::Int)}));
    // Filled beforehand to show that a refused scan leaves the list of the last good one in place.
    reader.scannedFieldMappings = {onto("kept")};
    MessageCapture capture;
    const AssetMetaData record = reader.scan({{"Make", "RED"}, {"ISO", "high"}}, true);
    QVERIFY(record.asset.customData().isEmpty());
    // The message names the rule, "ISO", and not the field, "iso".
    QCOMPARE(record.warnings,
        QStringList {QStringLiteral("Incorrect sample value (high) for ISO - expected value of type int")});
    QCOMPARE(reader.scannedFieldMappings.size(), 1);
    QCOMPARE(reader.scannedFieldMappings.first().match(), QStringLiteral("kept"));
    QVERIFY(capture.mentions(QStringLiteral("MetadataMapReader warnings:")));
}

// Two formats whose content ends in a null record here: XMP, where the missing support is only
// logged, and AAF, which is sent to the metadata service over HTTP.
void TestMappingReaders::xmpAndAaf()
{
    Device device("<x:xmpmeta/>");
    AssetIO::MetadataMapReader xmp(mappingOf(AssetIO::ImportExportXMP, {onto("k")}));
    MessageCapture capture;
    // The device is accepted as a sidecar although the scan below gives nothing, so a true here is
    // no promise of data.
    QVERIFY(xmp.isSidecar(&device.buffer));
    QVERIFY(xmp.scan(&device.buffer, true).isNull());
    QVERIFY(capture.contains(QStringLiteral("XMP_AVAILABLE is not defined")));
    QVERIFY(!AssetIO::MetadataMapReader(mappingOf(AssetIO::ImportExportEXIF, {})).isSidecar(&device.buffer));

    // The metadata service reads the AAF; one that has no reading for the bytes gives nothing.
    TestMetadataService service;
    QVERIFY(service.start());
    TestMetadata::routeServicesToLocalHost();
    // The port is read from the service, so the service has to be started first.
    TestMetadata::StandInClient client(service.port());
    QormAPI::setClientForTesting(&client);
    // The space after the last escape ends it; without the space, the letters that follow would be
    // taken as further hex digits.
    Device aaf("\x06\x0e\x2b\x34 aaf");
    AssetIO::MetadataAAFReader reader(mappingOf(AssetIO::ImportExportAAF, {onto("k")}));
    // Set so that a null result also proves that the asset's own data is not handed back when the
    // reading fails.
    reader.assetMetaData.clip.metaData().setScene(QStringLiteral("kept apart"));
    QVERIFY(reader.scan(&aaf.buffer, true).isNull());
    QVERIFY(!reader.isSidecar(&aaf.buffer));
    // The client is a local object, so the global pointer to it is withdrawn before it goes out of
    // scope.
    QormAPI::setClientForTesting(nullptr);
    const QList<TestHttp::Request> requests = service.server().requests();
    // Exactly one request for a scan followed by isSidecar, which means that asking whether a
    // device is a sidecar sends nothing.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().path, QStringLiteral("/aaf/"));
    QCOMPARE(requests.first().body, QByteArray("\x06\x0e\x2b\x34 aaf"));
    QVERIFY(capture.contains(QStringLiteral("Failed to read aaf data")));
}

void TestMappingReaders::globToRegExp_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expression");
    QTest::newRow("folder value") << "*/?/*.mov"
                                  << "^[^/]*/([^/]+)/[^/]*[.]mov$";
    QTest::newRow("leading slash dropped") << "/Project/?/*.mov"
                                           << "^Project/([^/]+)/[^/]*[.]mov$";
    QTest::newRow("across folders") << "~/?.mov"
                                    << "^.*/([^/]+)[.]mov$";
    // Other characters are passed on as they are, so a group or an alternative works inside a
    // pattern, and an unbalanced bracket ends up in the expression too.
    QTest::newRow("regular expression characters pass") << "(a|b)/?"
                                                        << "^(a|b)/([^/]+)$";
}

// The translation depends on the pattern alone, so an empty mapping is enough to build the reader.
void TestMappingReaders::globToRegExp()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expression);
    QCOMPARE(AssetIO::MetadataFilePathReader(Qorm::MetadataMapping()).globToRegExp(pattern), expression);
}

void TestMappingReaders::filePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("value");
    const QString path = QStringLiteral("Project/Day1/A001.mov");
    QTest::newRow("folder") << path << "*/?/*.mov" << QVariant("Day1");
    QTest::newRow("with leading slash") << path << "/Project/?/*.mov" << QVariant("Day1");
    QTest::newRow("file base name") << path << "*/*/?.mov" << QVariant("A001");
    // This pattern describes two components and the path has three; as * does not cross a slash,
    // nothing matches.
    QTest::newRow("one component too few") << path << "?/*.mov" << QVariant();
    QTest::newRow("across folders") << "/Volumes/MEDIA/Project/Day1/A001.mov"
                                    << "~/?.mov" << QVariant("A001");
    QTest::newRow("suffix case") << "Project/Day1/A001.MOV"
                                 << "*/*/?.mov" << QVariant();
    QTest::newRow("no value mark") << path << "*/*/*.mov" << QVariant();
    // The open bracket makes the resulting expression invalid. That counts as no match and adds no
    // warning.
    QTest::newRow("not a regular expression") << path << "*/(?/*.mov" << QVariant();
    // The explicit length of 24 keeps the zero byte and the "/x" after it in the string: 21
    // characters of path, 1 zero, 2 more. If the reader did not stop at the zero, the extra
    // component would make the pattern fail.
    QTest::newRow("stops at a zero byte")
        << QString::fromLatin1("Project/Day1/A001.mov\0/x", 24) << "*/*/?.mov" << QVariant("A001");
    QTest::newRow("UTF-8") << "Projekt/Tag 1 ä/A001.mov"
                           << "*/?/*.mov" << QVariant("Tag 1 ä");
}

void TestMappingReaders::filePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, pattern);
    QFETCH(QVariant, value);
    Device device(path.toUtf8());
    AssetIO::MetadataFilePathReader reader(mappingOf(AssetIO::ImportExportFilePath, {onto(pattern)}));
    // The record holds only what the path yields, so this scene must not appear in it.
    reader.assetMetaData.clip.metaData().setScene(QStringLiteral("not used"));
    const AssetMetaData record = reader.scan(&device.buffer, true);
    QCOMPARE(record.asset.customData(QStringLiteral("value")), value);
    QVERIFY(record.clip.metaData().scene().isEmpty());
    QVERIFY(record.warnings.isEmpty());
}

// The base name is split and its tokens are handed to the fields in order.
void TestMappingReaders::fileNameTokens_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("fieldMappings");
    QTest::addColumn<QStringList>("values"); // of the fields "t1", "t2", ... that were stored
    QTest::newRow("hyphens") << "/media/A001-C002-0101AB.mov" << 3 << QStringList {"A001", "C002", "0101AB"};
    // With both separators present, only the underscore splits, and the hyphen stays inside the
    // token "C002-X".
    QTest::newRow("one of each: underscores") << "/media/A001_C002-X.mov" << 3 << QStringList {"A001", "C002-X"};
    QTest::newRow("empty token kept") << "/media/A__B.mov" << 3 << QStringList {"A", "", "B"};
    // The third token has no field left to go to and is dropped without a warning; in the row
    // below it is the surplus fields that stay unset.
    QTest::newRow("fewer field mappings") << "/media/A-B-C.mov" << 2 << QStringList {"A", "B"};
    QTest::newRow("fewer tokens") << "/media/A-B.mov" << 4 << QStringList {"A", "B"};
}

void TestMappingReaders::fileNameTokens()
{
    QFETCH(QString, path);
    QFETCH(int, fieldMappings);
    QFETCH(QStringList, values);
    // All the rules are the same text, which shows that position, and not the rule, decides which
    // token a field gets.
    QList<MetadataFieldMapping> list;
    for (int i = 1; i <= fieldMappings; ++i)
        list.append(onto(QStringLiteral("ignored"), QStringLiteral("t%1").arg(i)));
    Device device(path.toUtf8());
    AssetIO::MetadataFileNameReader reader(mappingOf(AssetIO::ImportExportFileName, list));
    const AssetMetaData record = reader.scan(&device.buffer, true);
    // Only fields that are really present are collected, so a field without a token leaves no
    // trace. Empty texts are filtered from both lists before they are compared, so {"A", "", "B"}
    // is checked as A followed by B.
    QStringList stored;
    for (int i = 1; i <= fieldMappings; ++i) {
        const QString name = QStringLiteral("t%1").arg(i);
        if (record.asset.customData().contains(name))
            stored.append(record.asset.customData(name).toString());
    }
    // An empty token is stored as an empty text only where the field takes one.
    QCOMPARE(stored.filter(QRegularExpression(".")), values.filter(QRegularExpression(".")));
    QVERIFY(record.warnings.isEmpty());

    // A token that does not convert is a warning; the other fields still get theirs.
    if (QTest::currentDataTag() == QLatin1String("hyphens")) {
        // Here C002 cannot become an int, yet fields one and three are kept. The map reader, by
        // contrast, gives up all of its values after one refusal.
        AssetIO::MetadataFileNameReader typed(mappingOf(AssetIO::ImportExportFileName,
            {onto("a", "first"), onto("b", "number", QVariant::Int), onto("c", "third")}));
        // The scan above has already read the device, so it is rewound for the second reader.
        device.buffer.seek(0);
        const AssetMetaData refused = typed.scan(&device.buffer, true);
        QCOMPARE(refused.warnings,
            QStringList {QStringLiteral("Incorrect sample value (C002) for b - expected value of type int")});
        QCOMPARE(refused.asset.customData(QStringLiteral("first")), QVariant("A001"));
        QCOMPARE(refused.asset.customData(QStringLiteral("third")), QVariant("0101AB"));
    }
}

// For the path readers, the content rule is tested against the path text, case included: "CARD" is
// found and "card" is not. An empty rule accepts any path.
void TestMappingReaders::pathContentTest()
{
    Device device("/Volumes/CARD/A001.mov");
    Qorm::MetadataMapping mapping = mappingOf(AssetIO::ImportExportFilePath, {});
    mapping.setContentMatchRule(QStringLiteral("CARD"));
    QVERIFY(AssetIO::MetadataFilePathReader(mapping).isSidecar(&device.buffer));
    // The test must leave the position at the front, or a scan that follows would read from the
    // wrong place.
    QCOMPARE(device.buffer.pos(), qint64(0));
    mapping.setContentMatchRule(QStringLiteral("card"));
    QVERIFY(!AssetIO::MetadataFileNameReader(mapping).isSidecar(&device.buffer));
    mapping.setContentMatchRule(QString());
    QVERIFY(AssetIO::MetadataFileNameReader(mapping).isSidecar(&device.buffer));
}

// The times in a transcript are offsets from the start of the clip. With a start of 10:00:00:00,
// the entry at 00:01:00 lands on 10:01:00:00, counted in the clip's own frame rate.
void TestMappingReaders::transcript()
{
    Device device("00:01:00 [First]\nFirst words\n\n00:01:30 [More]\nMore words\n");
    AssetIO::MetadataTranscriptReader reader(mappingOf(AssetIO::ImportExportTranscript, {onto("x")}));
    QVERIFY(reader.isSidecar(&device.buffer));
    const Media::FrameRate pal(25, 1, false);
    Qorm::VideoEssenceData video;
    video.setFrameRate(pal);
    video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, pal));
    // An ID has to be set; without one the scan returns a null record, as the next test shows.
    reader.assetMetaData.clip.setClipID(7);
    reader.assetMetaData.clip.setVideoEssence({video});
    // The path and the earlier warning are set only to prove that the result carries neither; the
    // clip, in contrast, is handed on with its ID.
    reader.assetMetaData.assetPath = QStringLiteral("/media/A001.mov");
    reader.assetMetaData.warnings = QStringList {QStringLiteral("earlier")};
    const AssetMetaData record = reader.scan(&device.buffer, true);
    QCOMPARE(record.clip.clipID(), 7);
    QVERIFY(record.assetPath.isEmpty());
    QVERIFY(record.warnings.isEmpty());
    QVERIFY(!record.logEntries.isEmpty());
    QCOMPARE(record.logEntries.first().inTime().toString(Media::Timecode::FormatColon), QStringLiteral("10:01:00:00"));
    QCOMPARE(record.logEntries.first().inTime().frameRate(), pal);
    // All entries have to be marked as imported, not just the first one.
    for (const Qorm::LogEntryData &entry : record.logEntries)
        QCOMPARE(entry.source(), Qorm::LogEntrySourceImport);
}

// Checks the two conditions one at a time: first a good text with no clip ID, then a clip ID with
// an empty text.
void TestMappingReaders::transcriptNeedsAStoredClip()
{
    Device device("00:01:00 [First]\nFirst words\n");
    AssetIO::MetadataTranscriptReader reader(mappingOf(AssetIO::ImportExportTranscript, {}));
    QVERIFY(reader.scan(&device.buffer, true).isNull());
    reader.assetMetaData.clip.setClipID(3);
    Device empty("");
    QVERIFY(reader.scan(&empty.buffer, true).isNull());
    QVERIFY(!AssetIO::MetadataTranscriptReader(mappingOf(AssetIO::ImportExportXML, {})).isSidecar(&device.buffer));
}

// Generates main(). The moc include below it is needed because the Q_OBJECT class is declared in a
// source file; without it, the class's meta-object code would be missing at link time.
QTEST_MAIN(TestMappingReaders)
#include "tst_mappingreaders.moc"
