#include "HostileXml.h"
#include "MessageCapture.h"
#include "PeerTools.h"
#include "TestHttpServer.h"

#include "interchange/assetio/MetadataXMLReader.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include "util/documents/XmlUtils.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlQuery>
#include <QtTest>

#include <memory>

using AssetIO::AssetMetaData;
using AssetIO::MetadataXMLReader;
using Qorm::MetadataFieldMapping;

namespace {

QString fixturePath(const QString &name)
{
    return QStringLiteral(ZUREDI_MAPPING_FIXTURES "/") + name;
}

QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A field mapping of the rule onto the string custom field "value".
MetadataFieldMapping onto(const QString &rule, QVariant::Type type = QVariant::String)
{
    Qorm::CustomMetaDataFieldData field;
    field.setName(QStringLiteral("value"));
    field.setType(type);
    MetadataFieldMapping mapping;
    mapping.setMatch(rule);
    mapping.setCustomField(field);
    return mapping;
}

Qorm::MetadataMapping mappingOf(const QList<MetadataFieldMapping> &fieldMappings, const QString &content = QString())
{
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(AssetIO::ImportExportXML);
    mapping.setFieldMappingList(fieldMappings);
    mapping.setContentMatchRule(content);
    return mapping;
}

AssetMetaData scan(MetadataXMLReader &reader, const QByteArray &xml, bool strict = true)
{
    QByteArray bytes = xml;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return reader.scan(&buffer, strict);
}

// What the query engine delivers for the expression over the document, through the receiver.
QStringList received(const QByteArray &xml, const QString &expression)
{
    QByteArray bytes = xml;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    MetadataXMLReader reader {Qorm::MetadataMapping()};
    const QSharedPointer<QXmlQuery> query = reader.focus(&buffer);
    if (!query)
        return {QStringLiteral("<no focus>")};
    query->setQuery(expression, QUrl());
    MetadataXMLReader::MetadataXmlReceiver receiver;
    if (!query->isValid() || !query->evaluateTo(&receiver))
        return {QStringLiteral("<failed>")};
    return receiver.results();
}

} // namespace

Q_DECLARE_METATYPE(Qorm::MetadataFieldMapping)

class TestMetadataXMLReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void convertMatch_data();
    void convertMatch();
    void buildQuery_data();
    void buildQuery();
    void uriLiteralKeepsItsMeaning();
    void combineMatches_data();
    void combineMatches();
    void collectNamespaces();
    void scanValues_data();
    void scanValues();
    void pathsAgreeWithXmllint_data();
    void pathsAgreeWithXmllint();
    void defaultNamespace_data();
    void defaultNamespace();
    void failedScanDropsItsValues();
    void scanWithoutFieldMappings();
    void notXml();
    void contentTest_data();
    void contentTest();
    void hostileRules_data();
    void hostileRules();
    void hostileContentRule();
    void unboundedRules_data();
    void unboundedRules();
    void hostileDocuments_data();
    void hostileDocuments();
    void sidecarsReadInTheirEncoding_data();
    void sidecarsReadInTheirEncoding();
    void deepMatchOnSmallStack();
    void compiledOncePerReader();
    void charactersAsXmlReadsThem();

private:
    QTemporaryDir m_dir;
    QString m_secretPath;
    TestHttp::Server m_listener;
};

void TestMetadataXMLReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_secretPath = m_dir.filePath(QStringLiteral("secret.xml"));
    QFile secret(m_secretPath);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("<secret>hunter2</secret>");
    secret.close();
    QVERIFY(m_listener.start());
    QVERIFY(!fixture(QStringLiteral("clips.xml")).isEmpty());
}

void TestMetadataXMLReader::convertMatch_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("expression");
    QTest::newRow("element") << "scene"
                             << "//scene";
    QTest::newRow("attribute") << "clip:name"
                               << "//clip/@name";
    QTest::newRow("elements by attribute") << "clip:type='video'"
                                           << "//clip[@type='video']";
    QTest::newRow("with equals sign") << "clip:type=video"
                                      << "//clip[@type=video]";
    QTest::newRow("attribute of elements by attribute") << "clip:name:type='video'"
                                                        << "//clip[@type='video']/@name";
    QTest::newRow("five pieces") << "clip:type:'video':reel:x"
                                 << "//clip[@type='video']/@reel";
    QTest::newRow("six pieces") << "a:b:c:d:e:f"
                                << "a b c d e f";
    QTest::newRow("string()") << "string(//clip/@name)"
                              << "//clip/@name";
    QTest::newRow("string-join()") << "string-join(//keyword, \", \")"
                                   << "//keyword";
    QTest::newRow("path, trimmed") << "  /clips/clip/take "
                                   << "/clips/clip/take";
    QTest::newRow("element named string...") << "stringent"
                                             << "stringent";
    QTest::newRow("prefixed path") << "//dc:title"
                                   << "//dc:title";
}

void TestMetadataXMLReader::convertMatch()
{
    QFETCH(QString, rule);
    QFETCH(QString, expression);
    MetadataXMLReader reader {Qorm::MetadataMapping()};
    QCOMPARE(reader.convertMatch(rule), expression);
}

void TestMetadataXMLReader::buildQuery_data()
{
    QTest::addColumn<QVariantMap>("namespaces");
    QTest::addColumn<QString>("query");
    QTest::newRow("none") << QVariantMap() << "//x";
    QTest::newRow("default and prefix") << QVariantMap {{"", "urn:a"},
        {"dc", "urn:b"}} << "declare default element namespace \"urn:a\";\ndeclare namespace dc = \"urn:b\";\n//x";
    QTest::newRow("prefixes in order") << QVariantMap {{"z", "urn:z"}, {"a", "urn:a"}}
                                       << "declare namespace a = \"urn:a\";\ndeclare namespace z = \"urn:z\";\n//x";
    QTest::newRow("quote and ampersand") << QVariantMap {{"q", "urn:\"x\"&y"}}
                                         << "declare namespace q = \"urn:\"\"x\"\"&amp;y\";\n//x";
}

void TestMetadataXMLReader::buildQuery()
{
    QFETCH(QVariantMap, namespaces);
    QFETCH(QString, query);
    QMap<QString, QString> table;
    for (auto it = namespaces.constBegin(); it != namespaces.constEnd(); ++it)
        table.insert(it.key(), it.value().toString());
    MetadataXMLReader reader {Qorm::MetadataMapping()};
    QCOMPARE(reader.buildQuery(QStringLiteral("//x"), table), query);
}

void TestMetadataXMLReader::uriLiteralKeepsItsMeaning()
{
    // A namespace URI with a quote and an ampersand still declares exactly that URI.
    const QByteArray xml(
        R"(<r xmlns:q="urn:&quot;x&quot;&amp;y&quot;);declare variable $v := 1;(:"><q:v>ok</q:v></r>)");
    MetadataXMLReader reader(mappingOf({onto(QStringLiteral("//q:v"))}));
    const AssetMetaData record = scan(reader, xml);
    QVERIFY2(record.warnings.isEmpty(), qPrintable(record.warnings.join('\n')));
    QCOMPARE(record.asset.customData(QStringLiteral("value")), QVariant("ok"));
}

void TestMetadataXMLReader::combineMatches_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("result"); // "<null>" for a null text
    const QStringList three {"a", "\n", "c"};
    QTest::newRow("none") << QStringList() << "x"
                          << "<null>";
    QTest::newRow("one, kept as it is") << QStringList {" a "} << "x"
                                        << " a ";
    QTest::newRow("one empty") << QStringList {""} << "x"
                               << "";
    QTest::newRow("string-join") << three << "string-join(//k, \", \")"
                                 << "a, c";
    QTest::newRow("string-join without a separator") << three << "string-join(//k)"
                                                     << "<null>";
    QTest::newRow("string") << three << "string(//k)"
                            << "ac";
    QTest::newRow("path") << three << "//k"
                          << "<null>";
    QTest::newRow("only blanks") << QStringList {" ", "\n"} << "string(//k)"
                                 << "<null>";
}

void TestMetadataXMLReader::combineMatches()
{
    QFETCH(QStringList, values);
    QFETCH(QString, rule);
    QFETCH(QString, result);
    MetadataXMLReader reader {Qorm::MetadataMapping()};
    const QString combined = reader.combineMatches(values, rule);
    QCOMPARE(combined.isNull() ? QStringLiteral("<null>") : combined, result);
}

void TestMetadataXMLReader::collectNamespaces()
{
    QByteArray xml = fixture(QStringLiteral("namespaced.xml"));
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    MetadataXMLReader reader {Qorm::MetadataMapping()};
    const QMap<QString, QString> table = reader.collectNamespaces(&buffer);
    // The prefix declared again later takes the later URI.
    QCOMPARE(table, (QMap<QString, QString> {{"", "urn:a"}, {"dc", "urn:b2"}}));
}

void TestMetadataXMLReader::scanValues_data()
{
    QTest::addColumn<MetadataFieldMapping>("fieldMapping");
    QTest::addColumn<QVariant>("value"); // invalid: nothing stored
    QTest::addColumn<QString>("warning");
    QTest::newRow("element") << onto("take") << QVariant("3") << QString();
    QTest::newRow("two elements cannot combine") << onto("scene") << QVariant() << QString();
    QTest::newRow("attribute by attribute") << onto("clip:name:type='video'") << QVariant("A001") << QString();
    QTest::newRow("string-join") << onto("string-join(//keyword, \", \")") << QVariant("a, c") << QString();
    QTest::newRow("string") << onto("string(//keyword)") << QVariant("ac") << QString();
    QTest::newRow("element without text gives its attributes")
        << onto("string-join(//empty, \"+\")") << QVariant("only+too") << QString();
    QTest::newRow("entities") << onto("note") << QVariant("Q&A \"quoted\"") << QString();
    QTest::newRow("nothing found") << onto("missing") << QVariant() << QString();
    QTest::newRow("number") << onto("take", QVariant::Int) << QVariant(3) << QString();
    QTest::newRow("not a number")
        << onto("clip:name:type='video'", QVariant::Int) << QVariant()
        << "Incorrect sample value (A001) for clip:name:type='video' - expected value of type int";
    QTest::newRow("six pieces do not compile")
        << onto("a:b:c:d:e:f") << QVariant() << "Unable to perform query for a:b:c:d:e:f";
    QTest::newRow("not XQuery") << onto("//clip[") << QVariant() << "Unable to perform query for //clip[";
}

void TestMetadataXMLReader::scanValues()
{
    QFETCH(MetadataFieldMapping, fieldMapping);
    QFETCH(QVariant, value);
    QFETCH(QString, warning);
    MetadataXMLReader reader(mappingOf({fieldMapping}));
    reader.assetMetaData.clip.metaData().setTake(QStringLiteral("start"));
    MessageCapture capture;
    const AssetMetaData record = scan(reader, fixture(QStringLiteral("clips.xml")));
    QCOMPARE(record.asset.customData(QStringLiteral("value")), value);
    QCOMPARE(record.clip.assetData().customData(QStringLiteral("value")), value);
    QCOMPARE(record.warnings, warning.isEmpty() ? QStringList() : QStringList {warning});
    // A failed scan gives an empty record; otherwise the start record with the value.
    QCOMPARE(record.clip.metaData().take(), warning.isEmpty() ? QStringLiteral("start") : QString());
    QCOMPARE(reader.scannedFieldMappings.size(), value.isValid() ? 1 : 0);
    if (value.isValid())
        QCOMPARE(reader.scannedFieldMappings.first().sampleValueAsString(), value.toString());
    if (QTest::currentDataTag() == QLatin1String("two elements cannot combine"))
        QCOMPARE(capture.count(QtWarningMsg, "MetadataXMLReader failed to combine matches for"), 1);
}

void TestMetadataXMLReader::pathsAgreeWithXmllint_data()
{
    QTest::addColumn<QString>("rule");
    for (const char *rule : {"scene", "take", "clip:name", "clip:type='video'", "clip:name:type='video'",
             "clip:type:'audio':reel:x", "keyword", "/clips/clip/scene", "empty", "string(//clip/@reel)", "note"})
        QTest::newRow(rule) << QString::fromLatin1(rule);
}

void TestMetadataXMLReader::pathsAgreeWithXmllint()
{
    QFETCH(QString, rule);
    if (!PeerTools::haveTool(QStringLiteral("xmllint")))
        QSKIP("xmllint is not installed");
    MetadataXMLReader reader {Qorm::MetadataMapping()};
    const QString expression = reader.convertMatch(rule);
    const QByteArray xml = fixture(QStringLiteral("clips.xml"));
    const QStringList ours = received(xml, expression);

    // xmllint's string value of each selected node, and of each attribute of the selected nodes
    // and their descendants, which the receiver delivers apart.
    const auto xpath = [](const QString &query) {
        QString failure;
        const QByteArray out = PeerTools::run(
            QStringLiteral("xmllint"), {QStringLiteral("--xpath"), query, fixturePath("clips.xml")}, {}, &failure);
        // xmllint ends what it prints with a line feed of its own.
        QString text = QString::fromUtf8(out);
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    };
    const auto strings = [&xpath](const QString &nodes) {
        QStringList values;
        const int count = xpath(QStringLiteral("count(%1)").arg(nodes)).trimmed().toInt();
        for (int i = 1; i <= count; ++i)
            values.append(xpath(QStringLiteral("string((%1)[%2])").arg(nodes).arg(i)));
        return values;
    };
    const QStringList texts = strings(QStringLiteral("(%1)/descendant-or-self::text()").arg(expression));
    const QStringList attributes = expression.contains(QLatin1String("/@"))
        ? strings(expression)
        : strings(QStringLiteral("(%1)/descendant-or-self::*/@*").arg(expression));
    const QStringList theirs = texts.isEmpty() ? attributes : texts;
    QVERIFY(!theirs.isEmpty());
    QCOMPARE(ours, theirs);
}

void TestMetadataXMLReader::defaultNamespace_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("default namespace, path") << "//clip/name" << QVariant("A001");
    QTest::newRow("default namespace, short form") << "name" << QVariant("A001");
    QTest::newRow("prefix as last declared") << "//dc:title" << QVariant("Inner");
}

void TestMetadataXMLReader::defaultNamespace()
{
    QFETCH(QString, rule);
    QFETCH(QVariant, value);
    MetadataXMLReader reader(mappingOf({onto(rule)}));
    const AssetMetaData record = scan(reader, fixture(QStringLiteral("namespaced.xml")));
    QVERIFY2(record.warnings.isEmpty(), qPrintable(record.warnings.join('\n')));
    QCOMPARE(record.asset.customData(QStringLiteral("value")), value);
}

void TestMetadataXMLReader::failedScanDropsItsValues()
{
    MetadataFieldMapping take = onto(QStringLiteral("take"));
    take.setCustomField(QStringLiteral("first"));
    MetadataFieldMapping captured;
    captured.setMatch(QStringLiteral("shot"));
    captured.setFixedField(Search::CAPTURED);
    captured.setDateTimeFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    MetadataFieldMapping later = onto(QStringLiteral("note"));
    MetadataXMLReader reader(mappingOf({take, captured, later}));
    reader.assetMetaData.warnings = QStringList {QStringLiteral("earlier")};
    reader.scannedFieldMappings = {onto(QStringLiteral("kept"))};
    const AssetMetaData record = scan(reader, fixture(QStringLiteral("clips.xml")));
    QCOMPARE(record.warnings,
        (QStringList {QStringLiteral("earlier"),
            QStringLiteral("Incorrect sample value (x) for shot - expected value of type QDateTime")}));
    QVERIFY(record.asset.customData().isEmpty());
    QCOMPARE(reader.scannedFieldMappings.size(), 1);
    QCOMPARE(reader.scannedFieldMappings.first().match(), QStringLiteral("kept"));
}

void TestMetadataXMLReader::scanWithoutFieldMappings()
{
    MetadataXMLReader reader(mappingOf({}));
    reader.assetMetaData.logEntries.append(Qorm::LogEntryData());
    reader.assetMetaData.markers.append(Qorm::OldCaptureMarker());
    const AssetMetaData record = scan(reader, QByteArray("not even xml"));
    QCOMPARE(record.logEntries.size(), 1);
    QCOMPARE(record.markers.size(), 1);
    QVERIFY(record.warnings.isEmpty());
}

void TestMetadataXMLReader::notXml()
{
    MetadataXMLReader reader(mappingOf({onto(QStringLiteral("take"))}));
    reader.assetMetaData.clip.metaData().setScene(QStringLiteral("kept"));
    MessageCapture capture;
    const AssetMetaData record = scan(reader, QByteArray("{\"take\": 3}"));
    QCOMPARE(record.warnings, QStringList {QStringLiteral("Unable to parse file")});
    QCOMPARE(record.clip.metaData().scene(), QStringLiteral("kept"));
    QVERIFY(record.asset.customData().isEmpty());
    QVERIFY(capture.contains(QStringLiteral("MetadataXMLReader::focus failed")));
}

void TestMetadataXMLReader::contentTest_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("sidecar");
    QTest::newRow("selects") << "/clips/clip"
                             << "clips.xml" << true;
    QTest::newRow("selects nothing") << "/asset"
                                     << "clips.xml" << false;
    QTest::newRow("empty rule") << ""
                                << "clips.xml" << false;
    QTest::newRow("does not compile") << "/clips["
                                      << "clips.xml" << false;
    QTest::newRow("default namespace") << "/clip/name"
                                       << "namespaced.xml" << true;
    QTest::newRow("not XML") << "/clips"
                             << "" << false;
}

void TestMetadataXMLReader::contentTest()
{
    QFETCH(QString, rule);
    QFETCH(QString, file);
    QFETCH(bool, sidecar);
    QByteArray bytes = file.isEmpty() ? QByteArray("plain text") : fixture(file);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    MetadataXMLReader reader(mappingOf({}, rule));
    QCOMPARE(reader.isSidecar(&buffer), sidecar);
    QCOMPARE(buffer.pos(), qint64(0));
}

void TestMetadataXMLReader::hostileRules_data()
{
    QTest::addColumn<QString>("rule");
    const QString file = QUrl::fromLocalFile(m_secretPath).toString();
    const QString web = m_listener.url(QStringLiteral("/x"));
    QTest::newRow("doc of a file") << QStringLiteral("/clips/clip[1]/@name | doc(\"%1\")//secret").arg(file);
    QTest::newRow("doc of a path") << QStringLiteral("doc(\"%1\")//secret").arg(m_secretPath);
    QTest::newRow("doc of a URL") << QStringLiteral("/clips/clip[1]/@name | doc(\"%1\")//y").arg(web);
    QTest::newRow("doc-available") << QStringLiteral("//clip[doc-available(\"%1\")]/@name").arg(web);
    QTest::newRow("collection") << QStringLiteral("/clips | collection(\"%1\")").arg(m_dir.path());
    QTest::newRow("unparsed-text") << QStringLiteral("/clips | unparsed-text(\"%1\")").arg(file);
}

void TestMetadataXMLReader::hostileRules()
{
    QFETCH(QString, rule);
    m_listener.clearRequests();
    MetadataXMLReader reader(mappingOf({onto(rule)}));
    MessageCapture capture;
    const AssetMetaData record = scan(reader, fixture(QStringLiteral("clips.xml")));
    QVERIFY(record.asset.customData().isEmpty());
    QVERIFY(!capture.mentions(QStringLiteral("hunter2")));
    QVERIFY2(!record.warnings.isEmpty() || capture.mentions(QStringLiteral("MetadataXMLReader: refused")),
        qPrintable(capture.all().join('\n')));
    QVERIFY(m_listener.requests().isEmpty());

    // The same file rule on a query without the guards reads the file.
    if (QTest::currentDataTag() == QLatin1String("doc of a path")) {
        QXmlQuery bare;
        bare.setQuery(QStringLiteral("string(doc(\"%1\")//secret)").arg(m_secretPath));
        QStringList out;
        QVERIFY(bare.evaluateTo(&out));
        QCOMPARE(out, QStringList {QStringLiteral("hunter2")});
    }
}

void TestMetadataXMLReader::hostileContentRule()
{
    m_listener.clearRequests();
    QByteArray bytes = fixture(QStringLiteral("clips.xml"));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QString rule = QStringLiteral("doc(\"%1\")//secret | doc(\"%2\")//y")
                             .arg(QUrl::fromLocalFile(m_secretPath).toString(), m_listener.url(QStringLiteral("/y")));
    MetadataXMLReader reader(mappingOf({}, rule));
    MessageCapture capture;
    QVERIFY(!reader.isSidecar(&buffer));
    QVERIFY(capture.mentions(QStringLiteral("MetadataXMLReader: refused")));
    QVERIFY(m_listener.requests().isEmpty());
}

void TestMetadataXMLReader::unboundedRules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("reason");
    QTest::newRow("recursive function") << "declare function local:f($n) { local:f($n + 1) + 1 }; local:f(0)"
                                        << "declares something";
    QTest::newRow("endless sum") << "/root/name[sum(for $i in 1 to 10000000000 return $i) > 0]"
                                 << "uses variables";
    QTest::newRow("range") << "/clips/clip[sum(1 to 10000000000) > 0]"
                           << "range";
    QTest::newRow("every node against every node") << "//*[count(//*) > 0]"
                                                   << "reads beyond its node";
    QTest::newRow("every node against its siblings") << "//*[../* = 'x']"
                                                     << "reads beyond its node";
}

// A rule that can run without end is refused before it is compiled: the field scan fails with
// a warning naming the rule and the reason, and the content test says no.
void TestMetadataXMLReader::unboundedRules()
{
    QFETCH(QString, rule);
    QFETCH(QString, reason);
    MetadataXMLReader reader(mappingOf({onto(rule)}));
    MessageCapture capture;
    const AssetMetaData record = scan(reader, fixture(QStringLiteral("clips.xml")));
    QCOMPARE(record.warnings.size(), 1);
    QVERIFY2(record.warnings.constFirst().startsWith("Unable to perform query for " + rule + ": "),
        qPrintable(record.warnings.constFirst()));
    QVERIFY(record.warnings.constFirst().contains(reason));
    QVERIFY(record.asset.customData().isEmpty());

    QByteArray bytes = fixture(QStringLiteral("clips.xml"));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    MetadataXMLReader content(mappingOf({}, rule));
    QVERIFY(!content.isSidecar(&buffer));
    QVERIFY(capture.mentions(QStringLiteral("is not run:")));
}

void TestMetadataXMLReader::hostileDocuments_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");
    QTest::newRow("40,000 levels") << QByteArray("<a>").repeated(40000) + "x" + QByteArray("</a>").repeated(40000)
                                   << "too deeply nested";
    QTest::newRow("entity repeated") << "<!DOCTYPE clips [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><clips><take>"
            + QByteArray("&e;").repeated(100000) + "</take></clips>"
                                     << "expand to more than";
    const QByteArray large = "<!DOCTYPE clips [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">";
    QTest::newRow("entity escaping its reference")
        << large + "<!ENTITY p \"&#38;e;\">]><clips><take>" + QByteArray("&p;").repeated(3000) + "</take></clips>"
        << "expand to more than";
    QTest::newRow("entity repeated in UTF-7") << "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + large
            + "]><clips><take>" + QByteArray("+ACY-e;").repeated(3000) + "</take></clips>"
                                              << "expand to more than";
    QTest::newRow("UTF-16LE declaring UTF-16BE")
        << HostileXml::encodingSwitches([](QChar) { return QStringLiteral("<clips><take>3</take></clips>"); })
               .constFirst()
               .bytes
        << "not written in the encoding it declares";
    QTest::newRow("namespaces stacked 256 levels deep") << HostileXml::stackedNamespaces(
        256, 500, "<clips><take>3</take></clips>") << "namespace declarations in scope";
}

// A sidecar past the XML bounds is not handed to the query engine: the scan says why, the
// content test says no, and neither crashes nor holds the expansion.
void TestMetadataXMLReader::hostileDocuments()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    MetadataXMLReader reader(mappingOf({onto(QStringLiteral("take")), onto(QStringLiteral("//a"))}, "//a | //take"));
    MessageCapture capture;
    const AssetMetaData record = scan(reader, xml);
    QCOMPARE(record.warnings.size(), 1);
    QVERIFY(record.warnings.constFirst().startsWith("Unable to parse file: "));
    QVERIFY(record.warnings.constFirst().contains(reason));
    QByteArray bytes = xml;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!reader.isSidecar(&buffer));
    QVERIFY(reader.collectNamespaces(xml).isEmpty());
}

void TestMetadataXMLReader::sidecarsReadInTheirEncoding_data()
{
    QTest::addColumn<QByteArray>("xml");
    const QString clips = QStringLiteral("<clips><take>Zoë €</take></clips>");
    const auto declared = [&clips](const char *encoding) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding)) + clips;
    };
    QTest::newRow("UTF-16 with a byte-order mark") << "\xFF\xFE" + HostileXml::encoded("UTF-16LE", declared("UTF-16"));
    QTest::newRow("UTF-16BE") << HostileXml::encoded("UTF-16BE", declared("UTF-16BE"));
    QTest::newRow("windows-1252") << HostileXml::encoded("windows-1252", declared("windows-1252"));
}

// The query engine reads a sidecar's characters as the bounds were taken on them, in the
// encoding the sidecar is written in.
void TestMetadataXMLReader::sidecarsReadInTheirEncoding()
{
    QFETCH(QByteArray, xml);
    MetadataXMLReader reader(mappingOf({onto(QStringLiteral("take"))}, "//take"));
    const AssetMetaData record = scan(reader, xml);
    QVERIFY2(record.warnings.isEmpty(), qPrintable(record.warnings.join('\n')));
    QCOMPARE(record.asset.customData(QStringLiteral("value")), QVariant(QStringLiteral("Zoë €")));
    QByteArray bytes = xml;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(reader.isSidecar(&buffer));
}

// A match that selects the outermost of as many levels as the bounds let in is handed over
// node by node, recursively: on a thread with an eighth of the usual stack as well.
void TestMetadataXMLReader::deepMatchOnSmallStack()
{
    const int depth = XmlUtils::MaximumDepth;
    const QByteArray xml = QByteArray("<a>").repeated(depth) + "deep" + QByteArray("</a>").repeated(depth);
    AssetMetaData record;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        MetadataXMLReader reader(mappingOf({onto(QStringLiteral("/a"))}));
        record = scan(reader, xml);
    }));
    thread->setStackSize(1024 * 1024);
    thread->start();
    QVERIFY(thread->wait(QDeadlineTimer(QDeadlineTimer::Forever)));
    QVERIFY(record.warnings.isEmpty());
    QCOMPARE(record.asset.customData(QStringLiteral("value")), QVariant("deep"));
}

// One reader runs each query text compiled once over every document it is given, and gives the
// same values as a reader made for each document.
void TestMetadataXMLReader::compiledOncePerReader()
{
    const QList<MetadataFieldMapping> fields {
        onto(QStringLiteral("take")), onto(QStringLiteral("clip:name:type='video'"))};
    MetadataXMLReader shared(mappingOf({fields.at(0)}));
    for (int i = 0; i < 3; ++i) {
        const QByteArray xml
            = QStringLiteral("<clips><clip name=\"N%1\" type=\"video\"/><take>%1</take></clips>").arg(i).toUtf8();
        for (const MetadataFieldMapping &field : fields) {
            shared.mapping = mappingOf({field});
            shared.assetMetaData = AssetMetaData();
            MetadataXMLReader fresh(mappingOf({field}));
            const AssetMetaData once = scan(shared, xml);
            const AssetMetaData anew = scan(fresh, xml);
            QVERIFY(once.warnings.isEmpty());
            QCOMPARE(once.asset.customData(), anew.asset.customData());
            QCOMPARE(once.asset.customData(QStringLiteral("value")).toString(),
                field.match() == QLatin1String("take") ? QString::number(i) : QStringLiteral("N%1").arg(i));
        }
    }
}

// Character references past U+FFFF and line ends read in a sidecar as XML 1.0 has them.
void TestMetadataXMLReader::charactersAsXmlReadsThem()
{
    MetadataXMLReader reader(mappingOf({onto(QStringLiteral("take"))}));
    const AssetMetaData text = scan(reader, "<clips><take>&#127916;|&#x10000;|a\r\nb\rc</take></clips>");
    QCOMPARE(
        text.asset.customData(QStringLiteral("value")).toString(), QString::fromUcs4(U"\U0001F3AC|\U00010000|a\nb\nc"));
    reader.mapping = mappingOf({onto(QStringLiteral("clip:name"))});
    const AssetMetaData attribute = scan(reader, "<clips><clip name=\"&#127916;a\r\nb\"/></clips>");
    QCOMPARE(attribute.asset.customData(QStringLiteral("value")).toString(), QString::fromUcs4(U"\U0001F3ACa b"));
}

QTEST_MAIN(TestMetadataXMLReader)
#include "tst_metadataxmlreader.moc"
