/*
 * Checks the XML format that AssetIO writes and reads: documents are built from log entries or
 * capture markers, then compared as bytes, as a DOM tree, through outside tools and through the
 * library's own readers. Most reading tests run a byte reader and a tree reader over the same
 * document and expect equal entries, compared as the value maps that valuesOf makes. Two
 * process-wide settings are shared, the port of the files service, chosen once, and its host,
 * which init() puts back before a test row runs. The nesting tests also measure heap use, so that
 * deeply nested input costs about as much as the same records laid flat.
 */
#include "interchange/assetio/QormXML.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "services/metadata/JSONClient.h"

#include "MessageCapture.h"
#include "NestedXml.h"
#include "PeakHeap.h"
#include "PeerTools.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace AssetIO;
using Media::FrameRate;
using Media::Timecode;

namespace {

// The files service's port as the program is given it: a free one, never the service's own.
quint16 filesPort()
{
    // The static makes the choice happen once per process. Listening without a port number lets
    // the system pick a free one, and the probe lets go of it when the lambda returns. Later calls
    // give the same number, so URLs built in the data functions match those the writer builds.
    static const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 free = probe.serverPort();
        // Handed over inside the initialiser, so the number the tests expect and the one the
        // client uses cannot differ.
        Metadata::JSONClient::setFilesHttpPortForTesting(free);
        return free;
    }();
    return port;
}

// The two rates show both spellings in a time's last field: 25/1 and 30000/1001. The text has no
// mark for drop frame, so comparing texts does not compare that flag.
const FrameRate fps25(25, 1, false);
const FrameRate ntscDrop(30000, 1001, true);

// Builds an entry without an image. Custom values go in under field ids; the user names that end
// up in the file come from the export options. A default Timecode() as the out time stands for
// none and is written as dashes.
Qorm::LogEntryData entry(const Timecode &in, const Timecode &out, const QString &name, const QString &comment,
    int rating, const QColor &color = QColor(), const QMap<QString, QVariant> &custom = {})
{
    Qorm::LogEntryData e(QImage(), name, in, out, comment, rating);
    // An invalid colour means the caller gave none. The setter is then left out, and the entry
    // keeps the state of one whose colour was not set.
    if (color.isValid())
        e.setColor(color);
    e.setCustomData(custom);
    return e;
}

// The override lives in a process-wide instance and outlasts the test that sets it, which is why
// init() sets it again.
void setFilesHost(const QHostAddress &address)
{
    ServiceMonitor::instance()->setOverrideHost(Qorm::FilesHttpService, address);
}

// QVERIFY returns without a value on failure and so cannot be used in a function that returns a
// document. A parse error is logged instead, and the empty document makes the caller's next
// comparison fail.
QDomDocument parsed(const QByteArray &bytes)
{
    QDomDocument document;
    if (!document.setContent(bytes))
        qWarning("the written bytes do not parse");
    return document;
}

// The texts an entry carries through the format.
QVariantMap valuesOf(const Qorm::LogEntryData &e)
{
    // Turns an entry into plain values that QCOMPARE can compare in one go. Capture and thumbnail
    // ids are left out, so a test that relies on this map says nothing about them.
    QVariantMap custom;
    const QMap<QString, QVariant> values = e.customData();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        custom.insert(it.key(), it.value());
    // An invalid QColor still gives "#000000" as its name, so it is turned into an empty text
    // here. Otherwise an entry without a colour would equal a black one.
    return {{"in", timecodeText(e.inTime())}, {"out", timecodeText(e.outTime())}, {"name", e.name()},
        {"comment", e.comment()}, {"rating", e.rating()}, {"color", e.color().isValid() ? e.color().name() : ""},
        {"custom", custom}};
}

// Keeps the order of the entries, so comparing two lists also compares the order in which the
// readers returned them.
QVariantList valuesOf(const QList<Qorm::LogEntryData> &entries)
{
    QVariantList list;
    for (const Qorm::LogEntryData &e : entries)
        list << valuesOf(e);
    return list;
}

using EntryReader = std::function<QList<Qorm::LogEntryData>(const QByteArray &)>;

// The document-level readers: over the bytes in one pass, and over the tree.
const QList<QPair<const char *, EntryReader>> entryReaders {
    {"stream", [](const QByteArray &bytes) { return markerListFromXML(bytes); }},
    {"tree",
        [](const QByteArray &bytes) {
            // A document that does not load gives no entries, the same answer the byte reader is
            // expected to give, so both can be called in the same way.
            QDomDocument document;
            return loadQormDocument(document, bytes) ? markerListFromXML(document) : QList<Qorm::LogEntryData>();
        }},
};

} // namespace

// QtTest runs the private slots in the order they are declared. initTestCase() comes first and
// runs once; a function ending in _data fills the table for the test of the same name, and init()
// runs again before each row of it.
class TestQormXML : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void frameAndEmptyDocuments_data();
    void frameAndEmptyDocuments();
    void filesPrefix_data();
    void filesPrefix();
    void logEntryElements();
    void captureMarkerElements();
    void customBlock_data();
    void customBlock();
    void customBlockNames();
    void readEntries_data();
    void readEntries();
    void versions_data();
    void versions();
    void roundTrip_data();
    void roundTrip();
    void schemaAcceptsEveryWriter();
    void pythonReadsTheValues();
    void hostileDocuments_data();
    void hostileDocuments();
    void forbiddenCharacters_data();
    void forbiddenCharacters();
    void earlierFilesWithRawControls();
    void streamingReadsAsTheTree_data();
    void streamingReadsAsTheTree();
    void nestedRecords_data();
    void nestedRecords();
    void nestedEntriesInTheTree_data();
    void nestedEntriesInTheTree();
    void fieldsInValues_data();
    void fieldsInValues();

private:
    // Removed along with its content when the test object goes, so the file that the external
    // entity row names exists for the whole run.
    QTemporaryDir m_dir;
    // Set in initTestCase() and read when the rows of hostileDocuments are built, which happens
    // later.
    QByteArray m_secretUrl;
};

void TestQormXML::initTestCase()
{
    // Called for its effect, with the result unused: the client has its test port before the first
    // document is written.
    filesPort();
    QFile secret(m_dir.filePath("secret.txt"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("top secret");
    // Closing flushes the text to disk. Had it stayed in the buffer, a parser that did open the
    // file would find it empty, and the check for its content would prove nothing.
    secret.close();
    // The encoded form can stand in a SYSTEM identifier as it is, even when the temporary path
    // holds blanks or other characters a URL has to escape.
    m_secretUrl = QUrl::fromLocalFile(secret.fileName()).toEncoded();
}

// Gives each row the same known host. The last row of filesPrefix leaves a null address behind,
// and logEntryElements, which runs next, expects a full thumbnail URL.
void TestQormXML::init()
{
    setFilesHost(QHostAddress(QStringLiteral("192.0.2.7")));
}

void TestQormXML::frameAndEmptyDocuments_data()
{
    QTest::addColumn<QList<Qorm::LogEntryData>>("entries");
    QTest::addColumn<bool>("exportMarkers");
    QTest::addColumn<bool>("emptyRoot");
    // "markers off" uses this filled list on purpose: its empty root can then come from the option
    // alone, not from a lack of entries.
    const QList<Qorm::LogEntryData> one {entry(Timecode(10, 0, 0, 0, fps25), Timecode(), "a", "b", 3)};
    QTest::newRow("empty list") << QList<Qorm::LogEntryData>() << true << true;
    QTest::newRow("markers off") << one << false << true;
    QTest::newRow("one entry") << one << true << false;
}

// Pins down the frame around the entries: the XML declaration, the root and its version, with or
// without content.
void TestQormXML::frameAndEmptyDocuments()
{
    QFETCH(QList<Qorm::LogEntryData>, entries);
    QFETCH(bool, exportMarkers);
    QFETCH(bool, emptyRoot);
    ExportOptions options;
    options.exportMarkers = exportMarkers;
    const QByteArray bytes = logEntriesToXML(entries, options);
    // Compared as bytes, so the quotes, the line break after the declaration and the place of
    // version as the root's first attribute are all fixed by this check.
    QVERIFY2(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qorm version=\"2\""), bytes.constData());
    QVERIFY(!bytes.contains("DOCTYPE"));
    // The two writers are two ways in to one format: for the same entries and options their output
    // has to be the same byte for byte.
    QCOMPARE(markerListToXML(entries, options), bytes);
    const QDomElement root = parsed(bytes).documentElement();
    QCOMPARE(root.tagName(), QString("qorm"));
    QCOMPARE(root.firstChildElement().isNull(), emptyRoot);
}

// An IPv6 host needs brackets in a URL, since its own colons could not be told from the one before
// the port: ::1 has to come out as [::1].
void TestQormXML::filesPrefix_data()
{
    QTest::addColumn<QString>("hostText");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("IPv4") << QString("192.0.2.7") << QString("http://192.0.2.7:%1/").arg(filesPort());
    QTest::newRow("IPv6") << QString("2001:db8::5") << QString("http://[2001:db8::5]:%1/").arg(filesPort());
    QTest::newRow("IPv6 loopback") << QString("::1") << QString("http://[::1]:%1/").arg(filesPort());
    // An empty text makes a null QHostAddress, which stands for an unknown host. The prefix is
    // then empty as well.
    QTest::newRow("none") << QString() << QString();
}

void TestQormXML::filesPrefix()
{
    QFETCH(QString, hostText);
    QFETCH(QString, prefix);
    const QHostAddress host(hostText);
    setFilesHost(host);
    // Has to exist before the call under test, or the warning about a missing host would be gone
    // before it could be counted.
    MessageCapture capture;
    // The namespace is spelled out because the test slot has the same name and would hide the
    // function here.
    QCOMPARE(AssetIO::filesPrefix(), prefix);
    QCOMPARE(capture.warnings().size(), prefix.isEmpty() ? 1 : 0);

    Qorm::LogEntryData withThumbnail = entry(Timecode(1, 0, 0, 0, fps25), Timecode(), "", "", 3);
    // The folder in the expected URL comes from the id: the last two characters before the
    // extension, here "ef", give images-ef. In the same way thumb-12.jpg lands in images-12.
    withThumbnail.setThumbnailID("0a1b2c3d-aaaa-bbbb-cccc-0123456789ef.jpg");
    const QDomDocument document = parsed(logEntriesToXML({withThumbnail}, ExportOptions()));
    const QString url = XmlUtils::readTextContainingElement(document.documentElement(), "thumbnail");
    QCOMPARE(url, prefix + "images/images-ef/0a1b2c3d-aaaa-bbbb-cccc-0123456789ef.jpg");
    // Without a prefix the thumbnail is a relative path, images/images-ef/ and the file name, with
    // no host or port to look at.
    if (!prefix.isEmpty()) {
        const QUrl parsedUrl(url);
        QVERIFY(parsedUrl.isValid());
        // Compared as addresses rather than as texts, so that two spellings of one IPv6 address
        // are equal. QUrl gives the host without its brackets.
        QCOMPARE(QHostAddress(parsedUrl.host()), host);
        // QUrl returns -1 when a URL has no port, so a port that got lost fails here.
        QCOMPARE(parsedUrl.port(), int(filesPort()));
    }
}

// Looks at the elements written for log entries: which appear, in which order, and which are left
// out when an entry has nothing for them.
void TestQormXML::logEntryElements()
{
    Qorm::LogEntryData first = entry(Timecode(10, 0, 0, 0, fps25), Timecode(), "first", "", 4);
    // Capture id 0 counts as no capture. The "capture" element belongs to the whole "markers"
    // block and is taken from the first entry, so this one, put first, suppresses the 42 of the
    // second.
    first.setCaptureID(0);
    Qorm::LogEntryData second = entry(Timecode(10, 0, 1, 0, fps25), Timecode(10, 0, 2, 0, fps25), "second", "c", 2,
        QColor(255, 165, 0), {{"field_a", "x"}});
    second.setCaptureID(42);
    second.setThumbnailID("thumb-12.jpg");
    ExportOptions options;
    // Maps the id of a field to the name the user sees; the writer puts that name in the
    // "username" attribute.
    options.logEntryCustomFields.insert("field_a", "Director");

    // A first entry without a capture gives no "capture", whatever the later ones have.
    QDomElement markers = parsed(logEntriesToXML({first, second}, options)).documentElement().firstChildElement();
    QCOMPARE(markers.tagName(), QString("markers"));
    QVERIFY(markers.firstChildElement("capture").isNull());
    QDomElement marker = markers.firstChildElement("marker");
    // Name and text are gathered in document order, so one comparison covers order, content and
    // absence. An entry without a thumbnail or comment still gets empty elements, while one
    // without a colour or custom data gets neither "color" nor "custom".
    QStringList children;
    for (QDomElement child = marker.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children << child.tagName() + "=" + child.text();
    QCOMPARE(children,
        (QStringList {
            "thumbnail=", "in=10:00:00:00:25/1", "out=--:--:--:--:--", "name=first", "comment=", "rating=4"}));
    marker = marker.nextSiblingElement("marker");
    QCOMPARE(marker.firstChildElement("thumbnail").text(),
        QString("http://192.0.2.7:%1/images/images-12/thumb-12.jpg").arg(filesPort()));
    // The colour is written as a name from the palette, not as a hex value: 255, 165, 0 becomes
    // "orange".
    QCOMPARE(marker.firstChildElement("color").text(), QString("orange"));
    QCOMPARE(
        marker.firstChildElement("custom").firstChildElement("customfield").attribute("username"), QString("Director"));

    // The same two entries the other way round: now the first has a capture, and its id is
    // written.
    markers = parsed(logEntriesToXML({second, first}, options)).documentElement().firstChildElement();
    QCOMPARE(markers.firstChildElement("capture").text(), QString("42"));

    // Custom blocks only with custom metadata exported.
    options.exportAssetCustomMetadata = false;
    markers = parsed(logEntriesToXML({second}, options)).documentElement().firstChildElement();
    QVERIFY(markers.firstChildElement("marker").firstChildElement("custom").isNull());

    // A colour outside the palette leaves an empty "color".
    MessageCapture capture;
    markers
        = parsed(logEntriesToXML({entry(Timecode(1, 0, 0, 0, fps25), Timecode(), "", "", 3, QColor(1, 2, 3))}, options))
              .documentElement()
              .firstChildElement();
    QDomElement color = markers.firstChildElement("marker").firstChildElement("color");
    // Needed beside the next check: the text of a missing element is empty too, so the text alone
    // could not tell an empty "color" from none at all.
    QVERIFY(!color.isNull());
    QCOMPARE(color.text(), QString());
}

// Capture markers share the "markers" container with log entries but hold one "timecode" instead
// of "in" and "out". Here the tree is checked as built, without being turned into bytes first.
void TestQormXML::captureMarkerElements()
{
    Qorm::OldCaptureMarker valid(Timecode(10, 0, 0, 5, fps25), "goal & <score>", QColor(Qt::red));
    valid.setCaptureID(7);
    valid.setCustomData({{"field_m", QStringList {"one", "two"}}});
    // An invalid colour has no palette name. The marker is still written, with an empty "color"
    // and one warning.
    const Qorm::OldCaptureMarker invalid(Timecode(10, 0, 0, 6, fps25), "", QColor());
    ExportOptions options;
    options.markerCustomFields.insert("field_m", "Players");

    QDomDocument document(QStringLiteral("qorm"));
    QDomElement root = createQormRootElement(document);
    MessageCapture capture;
    // This overload adds to the root the caller passes and returns nothing the test uses, so the
    // result is looked up under that root.
    markerListToXML(document, root, {valid, invalid}, options);
    const QDomElement markers = root.firstChildElement("markers");
    QCOMPARE(markers.firstChildElement("capture").text(), QString("7"));
    QDomElement marker = markers.firstChildElement("marker");
    QCOMPARE(marker.firstChildElement("timecode").text(), QString("10:00:00:05:25/1"));
    // The tree holds the text as it was given; escaping & and < is a matter for the step that
    // makes bytes.
    QCOMPARE(marker.firstChildElement("comment").text(), QString("goal & <score>"));
    QCOMPARE(marker.firstChildElement("color").text(), QString("red"));
    QCOMPARE(marker.firstChildElement("custom").elementsByTagName("value").size(), 2);
    marker = marker.nextSiblingElement("marker");
    QVERIFY(!marker.firstChildElement("color").isNull());
    QCOMPARE(marker.firstChildElement("color").text(), QString());
    // Two markers were written and one warning is expected, so the valid red one must not have
    // caused any.
    QCOMPARE(capture.warnings().filter("unexpected marker color:").size(), 1);

    // A second document is used because the first root already has its "markers" child, which
    // would hide whether the option had any effect.
    QDomDocument off(QStringLiteral("qorm"));
    QDomElement offRoot = createQormRootElement(off);
    options.exportMarkers = false;
    markerListToXML(off, offRoot, {valid}, options);
    QVERIFY(offRoot.firstChildElement().isNull());
}

void TestQormXML::customBlock_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // Counts "value" elements. They are written for lists of two or more; a shorter list is
    // written as plain text in the field, with a count of 0.
    QTest::addColumn<int>("valueChildren");
    QTest::addColumn<QVariant>("readBack");
    QTest::newRow("text") << QVariant("plain <b>&amp;") << "plain <b>&amp;" << 0 << QVariant("plain <b>&amp;");
    // The format keeps texts, not types: 42 comes back as "42", and true as "true".
    QTest::newRow("number") << QVariant(42) << "42" << 0 << QVariant("42");
    QTest::newRow("boolean") << QVariant(true) << "true" << 0 << QVariant("true");
    QTest::newRow("three texts") << QVariant(QStringList {"a", "b", "c"}) << "abc" << 3
                                 << QVariant(QStringList {"a", "b", "c"});
    // A list of one cannot be told from a single text once written, so it comes back as the text
    // "only" and not as a list.
    QTest::newRow("one text") << QVariant(QStringList {"only"}) << "only" << 0 << QVariant("only");
    QTest::newRow("empty list") << QVariant(QStringList()) << "" << 0 << QVariant("");
    // The items are turned into texts one by one: 1 and "two" give two "value" elements and are
    // read back as the list "1", "two".
    QTest::newRow("variant list") << QVariant(QVariantList {1, "two"}) << "1two" << 2
                                  << QVariant(QStringList {"1", "two"});
    QTest::newRow("non-ASCII") << QVariant("Zoë – 東京") << "Zoë – 東京" << 0 << QVariant("Zoë – 東京");
}

// Writes one custom field and follows it through bytes and back into a map. The table gives both
// the written shape and the value the reader returns, since these differ from the input for
// numbers, booleans and short lists.
void TestQormXML::customBlock()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(int, valueChildren);
    QFETCH(QVariant, readBack);
    Qorm::LogEntryData record;
    record.setCustomData({{"field_x", value}});
    QDomDocument document;
    QDomElement root = createQormRootElement(document);
    customToXML(document, root, record, {{"field_x", "X name"}});
    // Goes through real bytes so that escaping takes part: a text such as "plain <b>&amp;" has to
    // come back letter for letter, with neither a new element nor a decoded reference.
    const QDomDocument reparsed = parsed(XmlUtils::docToXMLData(document));
    const QDomElement custom = reparsed.documentElement().firstChildElement("custom");
    const QDomElement field = custom.firstChildElement("customfield");
    QCOMPARE(field.attribute("id"), QString("field_x"));
    QCOMPARE(field.attribute("username"), QString("X name"));
    // The text of an element joins the texts of everything inside it, so three values a, b and c
    // are expected here as "abc".
    QCOMPARE(field.text(), text);
    QCOMPARE(field.elementsByTagName("value").size(), valueChildren);
    const QMap<QString, QVariant> read = customFromXML(custom);
    // The map is keyed by the user name when the field has one, not by its id.
    QCOMPARE(read.keys(), QStringList {"X name"});
    QCOMPARE(read.value("X name"), readBack);
}

void TestQormXML::customBlockNames()
{
    Qorm::LogEntryData empty;
    QDomDocument document;
    QDomElement root = createQormRootElement(document);
    customToXML(document, root, empty, {});
    // A record without custom data adds no "custom" element at all. The root stays empty and can
    // be used for the next part.
    QVERIFY(root.firstChildElement().isNull());

    Qorm::LogEntryData record;
    record.setCustomData({{"field_b", "2"}, {"field_a", "1"}});
    MessageCapture capture;
    customToXML(document, root, record, {{"field_b", "B"}});
    // A field whose id has no name is still written, with its id alone. The missing name is
    // reported once, and field_b, which has one, adds no warning.
    QCOMPARE(capture.warnings(), QStringList {"AssetIO::customToXML: no custom field name supplied for \"field_a\""});
    // field_a is found first although field_b was given first, because the map hands out its keys
    // in sorted order.
    const QDomElement first = root.firstChildElement("custom").firstChildElement("customfield");
    QCOMPARE(first.attribute("id"), QString("field_a"));
    QVERIFY(!first.hasAttribute("username"));
    QCOMPARE(first.nextSiblingElement().attribute("id"), QString("field_b"));

    QDomDocument read;
    // Four cases in one block: a name wins over the id, so k1 is filed under User; k2 falls back
    // to its id; a field with neither is dropped; and a repeated name takes the later value, so
    // "later" replaces "u".
    QVERIFY(read.setContent(QByteArray("<custom><customfield id='k1' username='User'>u</customfield>"
                                       "<customfield id='k2'>i</customfield><customfield>none</customfield>"
                                       "<customfield username='User'>later</customfield></custom>")));
    const QMap<QString, QVariant> values = customFromXML(read.documentElement());
    QCOMPARE(values, (QMap<QString, QVariant> {{"User", "later"}, {"k2", "i"}}));
}

// Rows hold what goes inside one marker and the entry it should give. Where count is 0 there is no
// entry, and the other columns are mere filler.
void TestQormXML::readEntries_data()
{
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rating");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("color");
    const QByteArray in = "<in>10:00:00:00:25/1</in>";
    // Ratings are kept within 1 to 5: 0 is raised to 1, and 7 in the next row is lowered to 5.
    QTest::newRow("rating 0") << in + "<rating>0</rating>" << 1 << 1 << "10:00:00:00:25/1"
                              << "--:--:--:--:--"
                              << "";
    QTest::newRow("rating 7") << in + "<rating>7</rating>" << 1 << 5 << "10:00:00:00:25/1"
                              << "--:--:--:--:--"
                              << "";
    // A rating that is no number, or that is missing as in the next row, gives the middle value 3
    // and does not cost the entry.
    QTest::newRow("rating text") << in + "<rating>x</rating>" << 1 << 3 << "10:00:00:00:25/1"
                                 << "--:--:--:--:--"
                                 << "";
    QTest::newRow("no rating") << in << 1 << 3 << "10:00:00:00:25/1"
                               << "--:--:--:--:--"
                               << "";
    // One time is enough to keep an entry; the in time is then invalid and shows as dashes.
    QTest::newRow("out only") << QByteArray("<out>00:00:05:00:25/1</out>") << 1 << 3 << "--:--:--:--:--"
                              << "00:00:05:00:25/1"
                              << "";
    QTest::newRow("neither") << QByteArray("<name>n</name>") << 0 << 0 << ""
                             << ""
                             << "";
    // Dashes mean no time, in the four-field form as well as the five-field one, so this marker
    // has neither an in nor an out and is dropped just like the one above.
    QTest::newRow("placeholders") << QByteArray("<in>--:--:--:--</in><out>--:--:--:--:--</out>") << 0 << 0 << ""
                                  << ""
                                  << "";
    // Blanks round the name and capital letters do not matter: " Magenta " is read as #ff00ff. A
    // name outside the palette, in the next row, leaves the entry without a colour.
    QTest::newRow("colour name") << in + "<color> Magenta </color>" << 1 << 3 << "10:00:00:00:25/1"
                                 << "--:--:--:--:--"
                                 << "#ff00ff";
    QTest::newRow("unknown colour") << in + "<color>mauve</color>" << 1 << 3 << "10:00:00:00:25/1"
                                    << "--:--:--:--:--"
                                    << "";
    // A time without a rate field is given the rate 100/1, so 10:00:00:12 is shown again as
    // 10:00:00:12:100/1.
    QTest::newRow("four-field time") << QByteArray("<in>10:00:00:12</in>") << 1 << 3 << "10:00:00:12:100/1"
                                     << "--:--:--:--:--"
                                     << "";
    QTest::newRow("drop frame") << QByteArray("<in>01:00:00:02:30000/1001</in>") << 1 << 3 << "01:00:00:02:30000/1001"
                                << "--:--:--:--:--"
                                << "";
}

void TestQormXML::readEntries()
{
    QFETCH(QByteArray, marker);
    QFETCH(int, count);
    QFETCH(int, rating);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, color);
    MessageCapture capture;
    const QList<Qorm::LogEntryData> entries
        = markerListFromXML(QByteArray("<qorm version='2'><markers><marker>") + marker + "</marker></markers></qorm>");
    QCOMPARE(entries.size(), count);
    // Without this the next line would take the first item of an empty list.
    if (count == 0)
        return;
    const Qorm::LogEntryData &e = entries.constFirst();
    QCOMPARE(e.rating(), rating);
    QCOMPARE(timecodeText(e.inTime()), in);
    QCOMPARE(timecodeText(e.outTime()), out);
    QCOMPARE(e.color().isValid() ? e.color().name() : QString(""), color);
}

// Each row gives what the two readers should make of one document, as lists of names, along with
// the version found. An entry without a name is listed as its comment, rating and colour instead.
void TestQormXML::versions_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("markerReader");
    QTest::addColumn<QStringList>("logEntryReader");
    QTest::addColumn<int>("version");
    const QByteArray logEntry = "<logentry><in>10:00:00:00</in><name>%1</name></logentry>";
    // In the version 1 layout both readers take the same log entries from the "logentries"
    // container.
    QTest::newRow("version 1 log entries")
        << QByteArray("<qorm version='1'><logentries><logentry><in>10:00:00:00</in><name>a</name><rating>4</rating>"
                      "</logentry><logentry><in>10:00:01:00</in><name>b</name></logentry></logentries></qorm>")
        << QStringList {"a", "b"} << QStringList {"a", "b"} << 1;
    // With two containers side by side the readers part ways: the marker reader returns the
    // entries of the first, and the log entry reader returns none.
    QTest::newRow("version 1 two containers")
        << QByteArray("<qorm version='1'><logentries><logentry><in>10:00:00:00</in><name>a</name></logentry>"
                      "</logentries><logentries><logentry><in>10:00:00:00</in><name>b</name></logentry>"
                      "</logentries></qorm>")
        << QStringList {"a"} << QStringList() << 1;
    // A version 1 marker has a "timecode" and no name or rating. It is listed as |c1|3|#0000ff,
    // where 3 is the default rating, and the second marker is dropped because it has no time.
    QTest::newRow("version 1 markers") << QByteArray(
        "<qorm version='1'><markers><marker><timecode>10:00:00:05</timecode><comment>c1</comment>"
        "<color>blue</color></marker><marker><comment>no time</comment></marker></markers></qorm>")
                                       << QStringList {"|c1|3|#0000ff"} << QStringList() << 1;
    // A missing version counts as 0. The marker reader then follows "markers" and the log entry
    // reader "logentries", so each returns a different entry from the same document.
    QTest::newRow("no version") << QByteArray("<qorm><markers><marker><in>10:00:00:00:25/1</in><name>v0</name>"
                                              "</marker></markers><logentries><logentry><in>10:00:00:00</in>"
                                              "<name>l0</name></logentry></logentries></qorm>")
                                << QStringList {"v0"} << QStringList {"l0"} << 0;
    // A version that is no number counts as 0 too, and a root without containers gives two empty
    // lists.
    QTest::newRow("version text") << QByteArray("<qorm version='two'/>") << QStringList() << QStringList() << 0;
    // A clip written with log entries and capture markers holds two containers; both are read,
    // the capture marker (a time, no in or out) as a version 1 marker is.
    QTest::newRow("version 2 two containers")
        << QByteArray("<qorm version='2'><clip><markers><marker><in>10:00:00:00:25/1</in><name>e1</name></marker>"
                      "</markers><markers><marker><timecode>10:00:00:00:25/1</timecode><comment>cm</comment>"
                      "<color>green</color></marker></markers></clip>"
                      "<markers><marker><in>10:00:00:01:25/1</in><name>e2</name></marker></markers></qorm>")
        << QStringList {"e1", "|cm|3|#00ff00", "e2"} << QStringList() << 2;
}

void TestQormXML::versions()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, markerReader);
    QFETCH(QStringList, logEntryReader);
    QFETCH(int, version);
    MessageCapture capture;
    QDomDocument dom;
    QVERIFY(loadQormDocument(dom, document));
    QCOMPARE(getQormXMLVersion(dom), version);
    // A name is used where there is one. The leading bar in the other form keeps a nameless marker
    // from being mistaken for an entry whose name happens to equal its comment.
    const auto names = [](const QList<Qorm::LogEntryData> &entries) {
        QStringList list;
        for (const Qorm::LogEntryData &e : entries) {
            list << (e.name().isEmpty()
                    ? QStringLiteral("|%1|%2|%3").arg(e.comment()).arg(e.rating()).arg(e.color().name())
                    : e.name());
        }
        return list;
    };
    QCOMPARE(names(markerListFromXML(document)), markerReader);
    QCOMPARE(names(logEntriesFromXML(document)), logEntryReader);
    // Reading log entries from a document that is not version 1 works but is reported. The row
    // without a version is the one that meets this condition, and it expects the warning to name
    // version 0.
    if (version != 1 && !logEntryReader.isEmpty())
        QVERIFY(
            capture.warnings().contains(QStringLiteral("logEntriesFromXML: unexpected XML version: %1").arg(version)));
}

void TestQormXML::roundTrip_data()
{
    QTest::addColumn<QList<Qorm::LogEntryData>>("entries");
    QTest::newRow("one") << QList<Qorm::LogEntryData> {
        entry(Timecode(10, 0, 0, 0, fps25), Timecode(10, 0, 5, 0, fps25), "Goal", "Header", 5, QColor(Qt::green))};
    // Mixes what markup can trip over: tags, both kinds of quotes, an ampersand, the sequence ]]>
    // that may not stand raw in text, a tab and non-ASCII letters, together with a single and a
    // list-valued custom field.
    QTest::newRow("markup and non-ASCII") << QList<Qorm::LogEntryData> {
        entry(Timecode(0, 0, 1, 2, fps25), Timecode(), "<b>\"Zoë\" & 'Åsa'</b>", "]]> 東京\ttab", 1,
            QColor(128, 0, 128), {{"field_a", "x<y"}, {"field_b", QStringList {"p", "q"}}}),
        entry(Timecode(23, 59, 59, 29, ntscDrop), Timecode(), "", "", 2, QColor(255, 0, 255))};
    // Ten entries at frames 0 to 9, so that each has its own in time. A colour the writer had no
    // name for would come back empty and fail the comparison.
    QTest::newRow("every colour") << [] {
        QList<Qorm::LogEntryData> list;
        int frame = 0;
        for (const QColor &c :
            {QColor(255, 0, 0), QColor(255, 165, 0), QColor(255, 255, 0), QColor(0, 255, 0), QColor(0, 255, 255),
                QColor(0, 0, 255), QColor(128, 0, 128), QColor(255, 0, 255), QColor(255, 255, 255), QColor(0, 0, 0)})
            list << entry(Timecode(1, 0, 0, frame++, fps25), Timecode(), "", "", 3, c);
        return list;
    }();
}

void TestQormXML::roundTrip()
{
    QFETCH(QList<Qorm::LogEntryData>, entries);
    ExportOptions options;
    options.logEntryCustomFields = {{"field_a", "Alpha"}, {"field_b", "Beta"}};
    const QByteArray bytes = logEntriesToXML(entries, options);
    const QList<Qorm::LogEntryData> read = markerListFromXML(bytes);
    // Comes before the loop, which takes items of the read list by the indexes of the written one.
    QCOMPARE(read.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        QVariantMap expected = valuesOf(entries.at(i));
        // Custom values come back under their user names.
        QVariantMap custom;
        const QVariantMap written = expected.value("custom").toMap();
        // The file files field_a under Alpha and field_b under Beta, so the expected map is given
        // the same keys before the two are compared.
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            custom.insert(options.logEntryCustomFields.value(it.key()), it.value());
        expected.insert("custom", custom);
        QCOMPARE(valuesOf(read.at(i)), expected);
    }
}

// Holds the written documents against the schema with an outside validator. A machine without the
// tool skips the test instead of failing it.
void TestQormXML::schemaAcceptsEveryWriter()
{
    if (!PeerTools::haveTool("xmllint"))
        QSKIP("xmllint is not installed");
    // Filled in on purpose: both times, colour, capture, thumbnail, a list and a plain field. The
    // options below name field_a alone, so field_b is written without a user name and the schema
    // has to accept that as well.
    Qorm::LogEntryData full = entry(Timecode(10, 0, 0, 0, fps25), Timecode(10, 0, 1, 0, fps25), "n & <m>", "c", 5,
        QColor(Qt::red), {{"field_a", QStringList {"1", "2"}}, {"field_b", "b"}});
    full.setCaptureID(3);
    full.setThumbnailID("ab-cd.jpg");
    const Qorm::LogEntryData bare = entry(Timecode(1, 2, 3, 4, ntscDrop), Timecode(), "", "", 1);
    ExportOptions options;
    options.logEntryCustomFields = {{"field_a", "A"}};
    MessageCapture capture;
    // The second document has no entries, so an empty root must be valid as well.
    const QList<QByteArray> documents {
        logEntriesToXML({full, bare}, options), logEntriesToXML({}, options), markerListToXML({bare}, options)};
    // The helper answers with the text of the failure, empty when the document is accepted, so it
    // serves both as the condition and as the message.
    for (const QByteArray &document : documents)
        QVERIFY2(PeerTools::relaxNgFailure(document).isEmpty(), qPrintable(PeerTools::relaxNgFailure(document)));
}

// Reads the output with a parser that shares no code with the library, so that a mistake made
// alike by writer and reader does not go unseen.
void TestQormXML::pythonReadsTheValues()
{
    if (!PeerTools::haveTool("python3"))
        QSKIP("python3 is not installed");
    const QList<Qorm::LogEntryData> entries {
        entry(Timecode(10, 0, 0, 0, fps25), Timecode(10, 0, 5, 0, fps25), "<script>alert('x')</script>",
            "A & B \"quoted\" – Zoë 東京", 4, QColor(Qt::cyan),
            {{"field_a", "x<y&z"}, {"field_b", QStringList {"p", "q"}}}),
        entry(Timecode(0, 0, 0, 1, ntscDrop), Timecode(), "plain", "", 2)};
    ExportOptions options;
    options.logEntryCustomFields = {{"field_a", "Ärger"}, {"field_b", "Players"}};
    // Takes the document on standard input and answers in JSON. A field with "value" children
    // becomes a list and other fields a text, filed under the user name or else the id. A missing
    // colour is turned into an empty text, as in valuesOf. json.dumps writes non-ASCII letters as
    // escapes, so the answer does not depend on the encoding of the output.
    static const char script[] = R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
out = []
for m in root.iter('marker'):
    custom = {}
    for f in m.iter('customfield'):
        values = [v.text or '' for v in f.findall('value')]
        custom[f.get('username') or f.get('id')] = values if values else (f.text or '')
    color = m.find('color')
    out.append({'in': m.findtext('in'), 'out': m.findtext('out'), 'name': m.findtext('name') or '',
                'comment': m.findtext('comment') or '', 'rating': int(m.findtext('rating')),
                'color': '' if color is None else (color.text or ''), 'custom': custom})
sys.stdout.write(json.dumps({'version': root.get('version'), 'markers': out}))
)";
    QString failure;
    const QByteArray answer = PeerTools::python(script, logEntriesToXML(entries, options), &failure);
    // Checked before the answer is looked at: if the script fails, its own message is shown rather
    // than a mismatch further down.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QJsonObject read = QJsonDocument::fromJson(answer).object();
    QCOMPARE(read.value("version").toString(), QString("2"));
    const QJsonArray markers = read.value("markers").toArray();
    QCOMPARE(markers.size(), 2);
    const QJsonObject first = markers.at(0).toObject();
    QCOMPARE(first.value("in").toString(), QString("10:00:00:00:25/1"));
    QCOMPARE(first.value("out").toString(), QString("10:00:05:00:25/1"));
    QCOMPARE(first.value("name").toString(), entries.at(0).name());
    QCOMPARE(first.value("comment").toString(), entries.at(0).comment());
    QCOMPARE(first.value("rating").toInt(), 4);
    QCOMPARE(first.value("color").toString(), QString("cyan"));
    // A JSON array arrives as a QVariantList, so the players are expected as one here, where the
    // library's own reader gives a QStringList.
    QCOMPARE(first.value("custom").toObject().toVariantMap(),
        (QVariantMap {{"Ärger", "x<y&z"}, {"Players", QVariantList {"p", "q"}}}));
    const QJsonObject second = markers.at(1).toObject();
    QCOMPARE(second.value("in").toString(), QString("00:00:00:01:30000/1001"));
    QCOMPARE(second.value("out").toString(), QString("--:--:--:--:--"));
    QCOMPARE(second.value("color").toString(), QString());
    QVERIFY(second.value("custom").toObject().isEmpty());
}

// Documents that are costly, incomplete or no XML at all. The second column tells whether the tree
// is expected to load.
void TestQormXML::hostileDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("parses");
    QByteArray laughs = "<?xml version='1.0'?><!DOCTYPE qorm [<!ENTITY a0 'haha'>";
    // Builds eleven entities, each made of ten uses of the one before. With the four letters of a0
    // at the bottom, a11 would come to 4 times 10 to the 11th characters, from a document that is
    // itself tiny.
    for (int i = 1; i < 12; ++i)
        laughs += QStringLiteral("<!ENTITY a%1 '&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;'>")
                      .arg(i)
                      .arg(i - 1)
                      .toLatin1();
    // The last entity is used in a marker, a clip, an image and a file, so that no one kind of
    // record is the sole place where it is met.
    laughs += "]><qorm version='2'><markers><marker><in>10:00:00:00:25/1</in><name>&a11;</name></marker></markers>"
              "<clip><clipname>&a11;</clipname></clip><image><comments>&a11;</comments></image>"
              "<file><comments>&a11;</comments></file></qorm>";
    QTest::newRow("entity expansion") << laughs << false;
    // Each use within what the parser lets one entity make, and a use of p a use of a.
    QTest::newRow("entity escaping its reference")
        << "<?xml version='1.0'?><!DOCTYPE qorm [<!ENTITY a '" + QByteArray(4000, 'x')
            + "'><!ENTITY p '&#38;a;'>]><qorm version='2'><markers><marker><in>10:00:00:00:25/1</in><name>"
            + QByteArray("&p;").repeated(3000) + "</name></marker></markers></qorm>"
        << false;
    // The one row here that loads: the document is well-formed, and the entity names a file that
    // exists. What matters is that the content of that file does not turn up in the result.
    QTest::newRow("external entity") << ("<?xml version='1.0'?><!DOCTYPE qorm [<!ENTITY secret SYSTEM '" + m_secretUrl
        + "'>]>"
          "<qorm version='2'><markers><marker><in>10:00:00:00:25/1</in><name>&secret;</name></marker>"
          "</markers><clip><clipname>&secret;</clipname></clip><image><comments>&secret;</comments>"
          "</image><file><comments>&secret;</comments></file></qorm>")
                                     << true;
    QTest::newRow("truncated") << QByteArray("<qorm version='2'><markers><marker><in>10:00:00:00:25/1</in><na")
                               << false;
    QTest::newRow("not XML") << QByteArray("in,out,name\n10:00:00:00,,x\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestQormXML::hostileDocuments()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, parses);
    MessageCapture capture;
    const QList<Qorm::LogEntryData> markers = markerListFromXML(document);
    const QList<Qorm::LogEntryData> logEntries = logEntriesFromXML(document);
    // None of the rows contains a log entry, so this holds for those that load and for those that
    // do not.
    QVERIFY(logEntries.isEmpty());
    for (const Qorm::LogEntryData &e : markers) {
        // Nothing of the file the entity names reaches an entry, and nothing grows past bounds.
        QVERIFY(!e.name().contains("top secret"));
        QVERIFY(e.name().size() < 100000);
    }
    QDomDocument dom;
    // Loading the tree must agree with the table, and where it fails the byte readers must have
    // returned nothing, not even entries that came before the error.
    QCOMPARE(loadQormDocument(dom, document), parses);
    if (!parses) {
        QVERIFY(markers.isEmpty());
        // The capture spans the three reads above, so this shows that a failure was reported, not
        // which of them reported it.
        QVERIFY(!capture.warnings().filter("readXMLFile:").isEmpty());
    }
}

void TestQormXML::forbiddenCharacters_data()
{
    QTest::addColumn<QString>("text");
    QString controls;
    // Covers U+0000 to U+001F. XML 1.0 allows just three of these, tab, line feed and carriage
    // return, so the others cannot be written as they are.
    for (ushort c = 0; c < 0x20; ++c)
        controls += QChar(c);
    QTest::newRow("vertical tab") << QString("12\v inch");
    QTest::newRow("every C0 control") << controls;
    // Both are valid in a QString but outside the characters XML 1.0 allows.
    QTest::newRow("U+FFFE and U+FFFF") << QString("a") + QChar(0xFFFE) + "b" + QChar(0xFFFF);
    // None of these forms a pair: the high one is followed by a letter, the two low ones have no
    // high one before them, and the last high one ends the text.
    QTest::newRow("unpaired surrogates") << QString(QChar(0xD800)) + "x" + QChar(0xDC00) + QChar(0xDFFF)
            + QChar(0xDBFF);
    // Characters that take two UTF-16 units. These pairs are whole and have to stay together,
    // unlike the single halves in the row above.
    QTest::newRow("past the BMP") << QString::fromUcs4(U"\U0001F3AC clapper \U00010000");
    // Texts that already look like an escape. They have to come back as typed, so the writer must
    // mark them in some way, or _x0041_ would be read as the letter A.
    QTest::newRow("the escape's own forms") << QString("_x000B_ _x005F_ _x0041_ _xD800_ _x00_ _ __x0001_");
    QTest::newRow("underscore next to a control") << QString("_") + QChar(0x0B) + "_x" + QChar(0x01) + "_";
    // An XML parser turns both \r\n and a lone \r into \n, so a carriage return written raw would
    // be lost on reading.
    QTest::newRow("line ends") << QString("a\r\nb\rc\n\td");
    // The trap is in the joint: an escape written right after _x005F begins with an underscore and
    // completes the form _x005F_, which would then be read as an escaped underscore.
    QTest::newRow("an underscore form before an escaped control") << QString("_x005F") + QChar(0x01) + " _x000B";
    QTest::newRow("an underscore form before an unpaired surrogate") << QString("_x0001") + QChar(0xDC00);
    // Text made of blanks alone is easily dropped by a tree parser, which can take it for layout
    // between elements.
    QTest::newRow("blanks only") << QString("   ");
    QTest::newRow("tab and line ends only") << QString("\t\r\n \n");
    QTest::newRow("the form of a blank before blanks") << QString("_x0020_ \t");
}

// What the format cannot hold as it is, it writes in a form that keeps the file well-formed for
// every reader, and its own readers give back the text that was written.
void TestQormXML::forbiddenCharacters()
{
    QFETCH(QString, text);
    ExportOptions options;
    // The text is part of a field's user name too, so attributes are covered as well as element
    // text. In an attribute a raw tab or line end would be read as a blank.
    options.logEntryCustomFields = {{"field_a", "A " + text}, {"field_b", "B"}};
    const QList<Qorm::LogEntryData> entries {entry(Timecode(10, 0, 0, 0, fps25), Timecode(), text, "c " + text, 3,
        QColor(), {{"field_a", text}, {"field_b", QStringList {text, text + "2"}}})};
    const QByteArray bytes = logEntriesToXML(entries, options);

    // Missing tools leave out their part of the test and no more; the round trip below runs either
    // way.
    if (PeerTools::haveTool("xmllint"))
        QVERIFY2(PeerTools::wellFormedFailure(bytes).isEmpty(), qPrintable(PeerTools::wellFormedFailure(bytes)));
    if (PeerTools::haveTool("python3")) {
        static const char script[] = R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
m = root.find('markers/marker')
sys.stdout.write(json.dumps({'name': m.findtext('name') or '',
    'fields': [f.get('username') for f in m.iter('customfield')]}))
)";
        QString failure;
        const QJsonObject read = QJsonDocument::fromJson(PeerTools::python(script, bytes, &failure)).object();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Another reader sees the written form.
        QCOMPARE(read.value("name").toString(), escapeOwnXmlText(text));
        QCOMPARE(read.value("fields").toArray().at(0).toString(), escapeOwnXmlText("A " + text));
    }

    QDomDocument document;
    QVERIFY(loadQormDocument(document, bytes));
    // The byte reader and the tree reader both have to undo the escape, in name, comment, field
    // name and field value alike.
    for (const QList<Qorm::LogEntryData> &read : {markerListFromXML(bytes), markerListFromXML(document)}) {
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.at(0).name(), text);
        QCOMPARE(read.at(0).comment(), "c " + text);
        QCOMPARE(read.at(0).customData(),
            (QMap<QString, QVariant> {{"A " + text, text}, {"B", QStringList {text, text + "2"}}}));
    }
    // Checks the pair of functions on their own, so that a failure above can be placed in the
    // escape or outside it.
    QCOMPARE(unescapeOwnXmlText(escapeOwnXmlText(text)), text);
}

// Files written before the escape hold such characters as they are: they read all the same.
void TestQormXML::earlierFilesWithRawControls()
{
    // The bytes hold U+000B, U+0001 and U+FFFF raw. The literal is broken after \x01 because a
    // hexadecimal escape takes in the digits that follow, and the letter b would have become part
    // of it.
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qorm version=\"2\"><markers><marker>"
                             "<in>10:00:00:00:25/1</in><name>12\x0B inch \xEF\xBF\xBF</name><comment>a\x01"
                             "b</comment>"
                             "</marker></markers></qorm>";
    QDomDocument document;
    QVERIFY(loadQormDocument(document, bytes));
    for (const QList<Qorm::LogEntryData> &read : {markerListFromXML(bytes), markerListFromXML(document)}) {
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.at(0).name(), QString("12\v inch ") + QChar(0xFFFF));
        QCOMPARE(read.at(0).comment(), QString("a") + QChar(0x01) + "b");
    }
}

void TestQormXML::streamingReadsAsTheTree_data()
{
    QTest::addColumn<QByteArray>("document");
    const QByteArray head = "<qorm version='2'>";
    // No field names are supplied, so the custom fields are written with their ids alone and come
    // back under "k" and "l".
    QTest::newRow("written") << logEntriesToXML(
        {entry(Timecode(10, 0, 0, 0, fps25), Timecode(10, 0, 1, 0, fps25), "n", "c", 4, QColor(Qt::red),
             {{"k", "v"}, {"l", QStringList {"1", "2"}}}),
            entry(Timecode(0, 0, 0, 1, ntscDrop), Timecode(), "", "", 1)},
        ExportOptions());
    QTest::newRow("version 1 layout") << QByteArray(
        "<qorm version='1'><logentries><logentry><in>10:00:00:00</in><name>a</name></logentry>"
        "</logentries><markers><marker><timecode>10:00:01:00</timecode></marker></markers></qorm>");
    // Containers inside containers of the same name: a reader that stops at the first end tag
    // would lose or misplace what follows.
    QTest::newRow("nested containers") << head
            + "<markers><marker><in>10:00:00:00:25/1</in><name>a</name></marker><markers><marker>"
              "<in>10:00:00:01:25/1</in><name>b</name></marker></markers></markers><logentries><logentries>"
              "<logentry><in>10:00:00:00</in></logentry></logentries></logentries></qorm>";
    // Breaks texts up by comments, CDATA, child elements, empty values and a second custom block,
    // the places where a reader that collects text piece by piece could differ from one that asks
    // the tree.
    QTest::newRow("texts of odd shape") << head
            + "<markers><marker><in>  <!--c-->10:00:00:00:25/1</in><name><![CDATA[x]]>y</name><comment>  "
              "</comment><rating><b/>4</rating><color>red<!--x--></color><custom><customfield username='u'>"
              "a<value>1</value> <value/><customfield id='i'>z</customfield></customfield></custom><custom>"
              "<customfield id='later'/></custom></marker></markers></qorm>";
    // Name and in time occur more than once and at different depths, and a whole marker sits
    // inside another, so the two readers have to agree on which one belongs to which entry.
    QTest::newRow("first of each name, at any depth") << head
            + "<markers><marker><x><name>deep</name></x><name>second</name><in>10:00:00:00:25/1</in>"
              "<in>11:00:00:00:25/1</in><marker><in>12:00:00:00:25/1</in><name>inner</name></marker></marker>"
              "</markers></qorm>";
    // Fields in fields, values in values, a value outside any field, a block in a block, and a
    // complete marker with its own block inside a field of another.
    QTest::newRow("custom blocks, fields and values nested") << head
            + "<markers><marker><in>10:00:00:00:25/1</in><custom><customfield id='a'>x<customfield id='b'>y<value>1"
              "<value>2</value></value></customfield>z</customfield><q><customfield id='c'>deep</customfield></q>"
              "<value>loose</value><custom><customfield id='inner custom'>n</customfield></custom><customfield "
              "id='d'><marker><in>11:00:00:00:25/1</in><custom><customfield id='own'>o</customfield></custom>"
              "</marker></customfield></custom></marker></markers></qorm>";
    QTest::newRow("capture markers") << head
            + "<markers><marker><timecode>10:00:00:00:25/1</timecode><comment>m</comment><color>blue</color>"
              "<custom><customfield id='k'>v</customfield></custom></marker><marker><comment>none</comment>"
              "</marker></markers></qorm>";
    // The two references name characters beyond U+FFFF, each of which takes two units in a
    // QString: 127916 is U+1F3AC.
    QTest::newRow("references and line ends") << head
            + "<markers><marker><in>10:00:00:00:25/1</in><name>&#127916;&#x10000;</name><comment>a\r\nb\rc"
              "</comment></marker></markers></qorm>";
    // Read from left to right, the name gives a, a vertical tab, b, an underscore and then x0041_.
    // Undoing the escape twice would turn that last part into a letter.
    QTest::newRow("escaped texts") << head
            + "<markers><marker><in>10:00:00:00:25/1</in><name>a_x000B_b_x005F_x0041_</name><custom>"
              "<customfield id='_x0001_'>_xFFFF_</customfield></custom></marker></markers></qorm>";
    QTest::newRow("no root version") << QByteArray("<qorm><markers><marker><in>10:00:00:00</in></marker></markers>"
                                                   "<logentries><logentry><out>10:00:00:00</out></logentry>"
                                                   "</logentries></qorm>");
    // Ends inside a marker. The tree does not load, so the byte reader has to give an empty list
    // as well.
    QTest::newRow("broken off") << head + "<markers><marker><in>10:00:00:00:25/1</in>";
}

// The streaming byte-level readers give what the element-level readers give over the tree.
void TestQormXML::streamingReadsAsTheTree()
{
    QFETCH(QByteArray, document);
    MessageCapture capture;
    QDomDocument dom;
    // The rows carry no expected entries: the tree reader sets the standard, and an empty list is
    // expected when the document does not load. The local name hides the helper of the same name.
    const bool parsed = loadQormDocument(dom, document);
    QCOMPARE(valuesOf(markerListFromXML(document)), parsed ? valuesOf(markerListFromXML(dom)) : QVariantList());
    QCOMPARE(valuesOf(logEntriesFromXML(document)), parsed ? valuesOf(logEntriesFromXML(dom)) : QVariantList());
}

// Each row pairs a nested document with a flat one holding the same records, and gives the number
// of entries both should have.
void TestQormXML::nestedRecords_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("entries");
    using NestedXml::flat;
    using NestedXml::nested;
    using NestedXml::sideBySide;
    const QByteArray head = "<qorm version='2'>";
    const QByteArray tail = "</qorm>";
    // Numbers the records e0, e1 and so on, so that one that is lost, doubled or out of place
    // shows when the lists are compared.
    const auto markers = [](int count) {
        return NestedXml::records(count, [](int i) {
            return "<marker><in>10:00:00:00:25/1</in><name>e" + QByteArray::number(i) + "</name></marker>";
        });
    };
    QTest::newRow("markers, 64 deep over 4000") << head + nested("<markers>", "</markers>", 64, markers(4000)) + tail
                                                << head + flat("<markers>", "</markers>", markers(4000)) + tail << 4000;
    QTest::newRow("markers, 250 deep over 2000")
        << head + nested("<markers>", "</markers>", 250, markers(2000)) + tail
        << head + flat("<markers>", "</markers>", markers(2000)) + tail << 2000;
    // All the records sit at the innermost level here, where the row above spreads them over the
    // levels.
    QTest::newRow("markers, 2000 in the deepest of 250")
        << head + nested("<markers>", "</markers>", 250, markers(2000), true) + tail
        << head + flat("<markers>", "</markers>", markers(2000)) + tail << 2000;
    QTest::newRow("markers, each level inside log entries inside markers, 120 deep over 4000")
        << head + nested("<markers><logentries>", "</logentries></markers>", 120, markers(4000)) + tail
        << head + flat("<markers>", "</markers>", markers(4000)) + tail << 4000;
    const QList<QByteArray> logEntries = NestedXml::records(4000,
        [](int i) { return "<logentry><in>10:00:00:00</in><name>e" + QByteArray::number(i) + "</name></logentry>"; });
    QTest::newRow("log entries of version 1, 64 deep over 4000")
        << "<qorm version='1'>" + nested("<logentries>", "</logentries>", 64, logEntries) + tail
        << "<qorm version='1'>" + flat("<logentries>", "</logentries>", logEntries) + tail << 4000;

    // Custom blocks: each field, value and text is its nearest block's, field's or value's.
    const QByteArray text = QByteArray(400, 't');
    const QByteArray entryInField
        = "<marker><in>10:00:00:00:25/1</in><name>e%1</name><custom><customfield id='k%1'>" + text + "%1<custom>";
    const QByteArray entryInFieldEnd = "</custom></customfield></custom></marker>";
    // An entry, its block and its field all repeat at each level, so a reader has to set aside a
    // half-read entry and come back to it.
    QTest::newRow("entries in the custom fields of entries, 60 deep")
        << head + "<markers>" + nested(entryInField, entryInFieldEnd, 60, {}) + "</markers>" + tail
        << head + "<markers>" + sideBySide(entryInField, entryInFieldEnd, 60, {}) + "</markers>" + tail << 60;
    const QByteArray block = "<markers><marker><in>10:00:00:00:25/1</in><custom>";
    const QByteArray blockEnd = "</custom></marker></markers>";
    const QByteArray field = "<customfield id='k%1'>" + text + "%1";
    QTest::newRow("custom fields, 250 deep")
        << head + block + nested(field, "</customfield>", 250, {}) + blockEnd + tail
        << head + block + sideBySide(field, "</customfield>", 250, {}) + blockEnd + tail << 1;
    const QByteArray value = "<value>" + text + "%1";
    // The values sit in one field of one marker, hence the single entry, however deep they go.
    QTest::newRow("values, 249 deep") << head + block + "<customfield id='k'>" + nested(value, "</value>", 249, {})
            + "</customfield>" + blockEnd + tail
                                      << head + block + "<customfield id='k'>" + sideBySide(value, "</value>", 249, {})
            + "</customfield>" + blockEnd + tail
                                      << 1;
}

// Records nested in containers of their own kind read as the same records side by side: each is
// held once, and what the readers keep grows with the file, not with its depth.
void TestQormXML::nestedRecords()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, entries);
    MessageCapture capture;
    for (const auto &reader : entryReaders) {
        // A first read sets up what every later one shares.
        QCOMPARE(reader.second(flat).size(), entries);
        // Declared outside the measured calls, so that the results live on for the comparison
        // after both peaks have been taken.
        QList<Qorm::LogEntryData> flatRead;
        QList<Qorm::LogEntryData> nestedRead;
        const qint64 flatPeak = PeakHeap::of([&] { flatRead = reader.second(flat); });
        const qint64 nestedPeak = PeakHeap::of([&] { nestedRead = reader.second(nested); });
        // A measurement that does not work would give 0 for both, and the bound below would then
        // hold without meaning anything.
        QVERIFY2(flatPeak > 0, "the heap is not measured");
        QCOMPARE(valuesOf(nestedRead), valuesOf(flatRead));
        // Four times the flat peak leaves room for the bookkeeping of open elements, yet is far
        // below what a copy per level would need at the depths used, 60 to 250.
        QVERIFY2(nestedPeak <= 4 * flatPeak,
            qPrintable(QString("%1: %2 bytes at the peak, %3 for the flat file")
                           .arg(reader.first)
                           .arg(nestedPeak)
                           .arg(flatPeak)));
    }
}

// Here the entries themselves are nested, not their containers: a marker stands directly inside a
// marker.
void TestQormXML::nestedEntriesInTheTree_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("entries");
    using NestedXml::nested;
    using NestedXml::sideBySide;
    // Makes 2000 complete entries of the given element name, with the time text that suits the
    // version of the document.
    const auto entries = [](const char *name, const char *time) {
        return NestedXml::records(2000, [name, time](int i) {
            return QByteArray("<") + name + "><in>" + time + "</in><name>e" + QByteArray::number(i)
                + "</name><comment>c</comment></" + name + ">";
        });
    };
    const QByteArray marker = "<marker><in>10:00:00:00:25/1</in><name>m%1</name><comment>%1</comment>";
    // The 250 nested markers are entries too, so the total is 250 + 2000 = 2250; with 64 levels,
    // in the next row, it is 2064.
    QTest::newRow("markers 250 deep, 2000 in the deepest") << "<qorm version='2'><markers>"
            + nested(marker, "</marker>", 250, entries("marker", "10:00:00:00:25/1"), true) + "</markers></qorm>"
                                                           << "<qorm version='2'><markers>"
            + sideBySide(marker, "</marker>", 250, entries("marker", "10:00:00:00:25/1"), true) + "</markers></qorm>"
                                                           << 2250;
    QTest::newRow("markers 64 deep over 2000") << "<qorm version='2'><markers>"
            + nested(marker, "</marker>", 64, entries("marker", "10:00:00:00:25/1")) + "</markers></qorm>"
                                               << "<qorm version='2'><markers>"
            + sideBySide(marker, "</marker>", 64, entries("marker", "10:00:00:00:25/1")) + "</markers></qorm>"
                                               << 2064;
    const QByteArray logEntry = "<logentry><in>10:00:00:00</in><name>l%1</name><comment>%1</comment>";
    QTest::newRow("log entries of version 1, 250 deep, 2000 in the deepest") << "<qorm version='1'><logentries>"
            + nested(logEntry, "</logentry>", 250, entries("logentry", "10:00:00:00"), true) + "</logentries></qorm>"
                                                                             << "<qorm version='1'><logentries>"
            + sideBySide(logEntry, "</logentry>", 250, entries("logentry", "10:00:00:00"), true)
            + "</logentries></qorm>" << 2250;
}

// Entries inside entries read from the tree as the same entries side by side, each entry's fields
// found in one walk: what the readers make grows with the file, not with its depth.
void TestQormXML::nestedEntriesInTheTree()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, entries);
    MessageCapture capture;
    const QList<QPair<const char *, std::function<QList<Qorm::LogEntryData>(const QDomDocument &)>>> readers {
        {"markers", [](const QDomDocument &document) { return markerListFromXML(document); }},
        {"log entries", [](const QDomDocument &document) { return logEntriesFromXML(document); }},
    };
    // Both trees are built before any measuring, so the figures hold what the readers allocate and
    // not the cost of parsing.
    QDomDocument flatDocument;
    QDomDocument nestedDocument;
    QVERIFY(loadQormDocument(flatDocument, flat));
    QVERIFY(loadQormDocument(nestedDocument, nested));
    for (const auto &reader : readers) {
        // A first read sets up what every later one shares.
        const int count = reader.second(flatDocument).size();
        // The marker reader has to find the full number in all rows. The log entry reader returns
        // nothing for the version 2 rows, and that is accepted for it alone.
        QVERIFY(count == entries || (count == 0 && QByteArray(reader.first) == "log entries"));
        QList<Qorm::LogEntryData> flatRead;
        QList<Qorm::LogEntryData> nestedRead;
        // Counts everything allocated during the call, not the peak. A reader that walks the inner
        // entries again for each outer one may free its memory each time and still show up here.
        const qint64 flatTraffic = PeakHeap::allocatedBy([&] { flatRead = reader.second(flatDocument); });
        const qint64 nestedTraffic = PeakHeap::allocatedBy([&] { nestedRead = reader.second(nestedDocument); });
        QCOMPARE(valuesOf(nestedRead), valuesOf(flatRead));
        // Both results are empty and equal at this point, so there is no reading work worth
        // comparing.
        if (count == 0)
            continue;
        QVERIFY2(flatTraffic > 0, "the heap is not measured");
        QVERIFY2(nestedTraffic <= 4 * flatTraffic,
            qPrintable(QString("%1: %2 bytes allocated, %3 for the flat file")
                           .arg(reader.first)
                           .arg(nestedTraffic)
                           .arg(flatTraffic)));
    }
}

// The table gives one custom block and the map both readers should make of it, with a field
// standing inside a value of another.
void TestQormXML::fieldsInValues_data()
{
    QTest::addColumn<QByteArray>("custom");
    QTest::addColumn<QVariantMap>("values");
    // The value of a holds nothing but field b. It counts as no value, so a is an empty text and
    // not a list.
    QTest::newRow("a field in a value of another")
        << QByteArray("<customfield id='a'><value><customfield id='b'>tb</customfield></value></customfield>")
        << QVariantMap {{"a", ""}, {"b", "tb"}};
    // The pieces before and after the inner field join to one value, v1v2, and with w that makes a
    // list of two.
    QTest::newRow("texts of the value round it") << QByteArray(
        "<customfield id='a'><value>v1<customfield id='b'>tb</customfield>v2</value><value>w</value>"
        "</customfield>") << QVariantMap {{"a", QStringList {"v1v2", "w"}}, {"b", "tb"}};
    // The texts x and y belong to b, the nearer field. What is left for a is its own text, ta.
    QTest::newRow("values of the field inside") << QByteArray(
        "<customfield id='a'>ta<value><customfield id='b'><value>x</value><value>y</value>"
        "</customfield></value></customfield>") << QVariantMap {{"a", "ta"}, {"b", QStringList {"x", "y"}}};
    // The same as the first row but indented: blanks and line ends round the inner field do not
    // make a value.
    QTest::newRow("laid out") << QByteArray(
        "<customfield id='a'>\n  <value>\n    <customfield id='b'>tb</customfield>\n  </value>\n"
        "</customfield>") << QVariantMap {{"a", ""}, {"b", "tb"}};
    // A value with text of its own counts even when it is alone, so a is a list of one, while the
    // value in b holds just c and b falls back to its text, tb.
    QTest::newRow("fields in values, three deep")
        << QByteArray("<customfield id='a'><value><customfield id='b'><value><customfield id='c'>tc</customfield>"
                      "</value>tb</customfield>va</value></customfield>")
        << QVariantMap {{"a", QStringList {"va"}}, {"b", "tb"}, {"c", "tc"}};
}

// A field inside a value of another holds its own texts, through either reader: the value holds
// what lies outside the field.
void TestQormXML::fieldsInValues()
{
    QFETCH(QByteArray, custom);
    QFETCH(QVariantMap, values);
    const QByteArray bytes = "<qorm version='2'><markers><marker><in>10:00:00:00:25/1</in><custom>" + custom
        + "</custom></marker></markers></qorm>";
    QDomDocument document;
    QVERIFY(loadQormDocument(document, bytes));
    for (const QList<Qorm::LogEntryData> &read : {markerListFromXML(bytes), markerListFromXML(document)}) {
        QCOMPARE(read.size(), 1);
        QCOMPARE(valuesOf(read.first()).value("custom").toMap(), values);
    }
    // The same block inside a clip goes through other readers, and has to give the same map there.
    const QByteArray clip
        = "<qorm version='2'><clip><clipname>c</clipname><custom>" + custom + "</custom></clip></qorm>";
    QVERIFY(loadQormDocument(document, clip));
    for (const QList<ClipExport> &read : {clipDataFromXML(clip), clipDataFromXML(document)}) {
        QCOMPARE(read.size(), 1);
        QVariantMap custom;
        // A clip keeps its custom values in its asset data, so they are taken from there and not
        // from the clip itself.
        const QMap<QString, QVariant> data = read.first().clip.assetData().customData();
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            custom.insert(it.key(), it.value());
        QCOMPARE(custom, values);
    }
}

// Runs with an application object that has no GUI, so no display is needed. The include after it
// brings in the meta-object code for the class, which is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestQormXML)
#include "tst_qormxml.moc"
