// The card XML helpers: the element-path language (checked against xmllint on the same file),
// element queries, typed values, the date-time and frame-rate texts, and the reading of files
// that are missing, cut short, too large or no regular files.

#include "CardTrees.h"
#include "HostileXml.h"
#include "MessageCapture.h"
#include "interchange/devices/DeviceXML.h"
#include "util/documents/XmlUtils.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace DeviceXML;

namespace {

// A clip sidecar in the manner of the cards: nested elements, attributes that choose between
// elements of one name, a CDATA text and an element whose first child is an element.
const char *const clipXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<P2Main version="3.0">
  <ClipContent>
    <ClipName>0001AB</ClipName>
    <GlobalClipID>060A2B340101010501010D4313000000</GlobalClipID>
    <Duration>125</Duration>
    <EditUnit>1001/30000</EditUnit>
    <EssenceList>
      <Video ValidAudioFlag="false">
        <VideoFormat>MXF</VideoFormat>
        <FrameRate>29.97p</FrameRate>
        <StartTimecode>01:00:00:00</StartTimecode>
      </Video>
      <Audio><AudioFormat>MXF</AudioFormat><SamplingRate>48000</SamplingRate></Audio>
      <Audio><AudioFormat>WAV</AudioFormat><SamplingRate>44100</SamplingRate></Audio>
    </EssenceList>
    <ClipMetadata>
      <Access><CreationDate>2011-03-01T10:20:30+01:00</CreationDate></Access>
      <Device><Manufacturer>Panasonic</Manufacturer><SerialNo.>A123</SerialNo.><ModelName>AJ-HPX</ModelName></Device>
      <Memo id="1" kind="note">first memo</Memo>
      <Memo id="2" kind="take">second memo</Memo>
      <Comment><![CDATA[raw <text>]]></Comment>
    </ClipMetadata>
  </ClipContent>
</P2Main>
)";

// Parses without namespace processing, so element names are matched as they are written. Blank
// text between tags makes no text nodes, which is why the first child of ClipContent is ClipName
// and not a line break. The result of setContent is dropped: the callers pass constants of this
// test, and a broken one shows up as failing queries.
QDomDocument parsed(const char *text)
{
    QDomDocument document;
    document.setContent(QByteArray(text), false);
    return document;
}

} // namespace

// Qt Test calls a slot once for each row its _data partner adds. The files of all rows go into one
// folder that lasts for the whole run, so a new row needs a file name that no other row uses.
class TestDeviceXML : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot by its name before the others, and runs none of them if it fails.
    void initTestCase();
    void elementMatch_data();
    void elementMatch();
    void pathsAgreeWithXmllint_data();
    void pathsAgreeWithXmllint();
    void missingElementsWarn_data();
    void missingElementsWarn();
    void elementQueries();
    void typedValues_data();
    void typedValues();
    void frameRates_data();
    void frameRates();
    void dateTimes_data();
    void dateTimes();
    void readClipData_data();
    void readClipData();
    void attributesAndText();
    void manyAttributesAreRefused_data();
    void manyAttributesAreRefused();
    void encodingsAsDeclared_data();
    void encodingsAsDeclared();

private:
    // Removed with everything in it when the test object goes.
    QTemporaryDir m_dir;
    // Full path of the clip sidecar, set once by initTestCase. xmllint and the link row of
    // readClipData read this same file, so no test may change it.
    QString m_clip;
};

void TestDeviceXML::initTestCase()
{
    // Without a usable folder each later test would fail for a reason that has nothing to do with
    // XML.
    QVERIFY(m_dir.isValid());
    QVERIFY(CardTrees::writeFile(m_dir.path(), QStringLiteral("CLIP/0001AB.XML"), clipXml));
    m_clip = m_dir.filePath(QStringLiteral("CLIP/0001AB.XML"));
}

// A path is an element name followed by terms. A term name=value chooses among elements, and a
// bare term or the part after a colon names the attribute whose value is wanted. The picture
// column is the form toString gives, with X standing where the value is read from.
void TestDeviceXML::elementMatch_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("fields"); // element, attribute name, attribute value, value attribute
    QTest::addColumn<QString>("picture");

    QTest::newRow("name") << "ClipName" << QStringList {"ClipName", "", "", ""} << "<ClipName>X</ClipName>";
    // Runs of blanks count as one separator, and the order of the terms is kept apart by kind:
    // id=2 chooses the element, kind is read from it.
    QTest::newRow("spaces around and between")
        << "  Memo   id=2   kind  " << QStringList {"Memo", "id", "2", "kind"} << "<Memo id='2' kind='X'/>";
    // Without a value attribute the text of the element would be read, here the attribute is.
    QTest::newRow("name:attr") << "Video:ValidAudioFlag" << QStringList {"Video", "", "", "ValidAudioFlag"}
                               << "<Video ValidAudioFlag='X'/>";
    // The parts are a, b and c. The second becomes the value attribute and the third is dropped.
    QTest::newRow("a:b:c keeps b") << "a:b:c" << QStringList {"a", "", "", "b"} << "<a b='X'/>";
    // A term with two equals signs sets neither the choosing attribute nor the value attribute, so
    // the path means the same as plain a.
    QTest::newRow("x=y=z is ignored") << "a x=y=z" << QStringList {"a", "", "", ""} << "<a>X</a>";
    // The head sets the value attribute to b, then the bare term c replaces it. The last one wins.
    QTest::newRow("a later term overrides the head") << "a:b c" << QStringList {"a", "", "", "c"} << "<a c='X'/>";
    // Both characters are removed from the value itself, so the text 1? in quotes matches an
    // attribute holding 1.
    QTest::newRow("quotes and question marks go")
        << "Memo id=\"1?\"" << QStringList {"Memo", "id", "1", ""} << "<Memo id='1'>X</Memo>";
    QTest::newRow("single quotes go") << "Memo kind='take' id" << QStringList {"Memo", "kind", "take", "id"}
                                      << "<Memo kind='take' id='X'/>";
    // Splitting gives an empty element name, which makes the match invalid and its picture empty,
    // the same as for an empty path.
    QTest::newRow("only a colon") << ":" << QStringList {"", "", "", ""} << "";
    QTest::newRow("empty") << "" << QStringList {"", "", "", ""} << "";
    QTest::newRow("case is kept") << "memo ID=A" << QStringList {"memo", "ID", "A", ""} << "<memo ID='A'>X</memo>";
}

// Compares all four fields at once, so a term that lands in the wrong field fails even when the
// right one is filled too.
void TestDeviceXML::elementMatch()
{
    QFETCH(QString, path);
    QFETCH(QStringList, fields);
    QFETCH(QString, picture);

    const ElementMatch match = extractElementMatch(path);
    // The list stands in parentheses because the preprocessor would otherwise take the commas
    // between its braces as separators of macro arguments.
    QCOMPARE((QStringList {match.element, match.attributeName, match.attributeValue, match.valueAttribute}), fields);
    QCOMPARE(match.toString(), picture);
    // Validity hangs on the element name alone, and matching on an attribute hangs on the
    // attribute name alone, not on its value.
    QCOMPARE(match.isValid(), !fields.first().isEmpty());
    QCOMPARE(match.matchingOnAttribute(), !fields.at(1).isEmpty());
}

// Each path is paired with the XPath that should mean the same. The inner parentheses matter: with
// them, [1] takes the first match in the whole document, while without them it would take the
// first match within each parent. The string function turns a missing node into an empty text.
void TestDeviceXML::pathsAgreeWithXmllint_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("xpath");

    QTest::newRow("text of the first") << "ClipName"
                                       << "string((//ClipName)[1])";
    QTest::newRow("trimmed path") << "  Duration "
                                  << "string((//Duration)[1])";
    // Two Audio elements hold this name, MXF and then WAV. Both sides must answer MXF.
    QTest::newRow("first of several") << "AudioFormat"
                                      << "string((//AudioFormat)[1])";
    QTest::newRow("nested deep") << "FrameRate"
                                 << "string((//FrameRate)[1])";
    QTest::newRow("attribute of the first") << "Video:ValidAudioFlag"
                                            << "string((//Video)[1]/@ValidAudioFlag)";
    QTest::newRow("root attribute") << "P2Main:version"
                                    << "string((//P2Main)[1]/@version)";
    // The first Memo has id 1, so a path that ignored the condition would answer "first memo"
    // here.
    QTest::newRow("chosen by attribute") << "Memo id=2"
                                         << "string((//Memo[@id='2'])[1])";
    QTest::newRow("attribute of the chosen") << "Memo id='2' kind"
                                             << "string((//Memo[@id='2'])[1]/@kind)";
    QTest::newRow("chosen by another attribute") << "Memo  kind=\"take\"   id"
                                                 << "string((//Memo[@kind='take'])[1]/@id)";
    // The XPath has no question mark, as the path language drops it before comparing.
    QTest::newRow("question mark dropped") << "Memo id=\"1?\""
                                           << "string((//Memo[@id='1'])[1])";
    // A full stop is a legal character in an XML name and must not act as a separator.
    QTest::newRow("dotted name") << "SerialNo."
                                 << "string((//SerialNo.)[1])";
    // The angle brackets inside the CDATA section are plain characters, so the answer has to keep
    // them.
    QTest::newRow("CDATA text") << "Comment"
                                << "string((//Comment)[1])";
    QTest::newRow("no such element") << "Nothing"
                                     << "string((//Nothing)[1])";
    QTest::newRow("no such attribute value") << "Memo id=3"
                                             << "string((//Memo[@id='3'])[1])";
}

// Lets an independent XPath reader settle what each path should answer, with both sides reading
// the same file from disk.
void TestDeviceXML::pathsAgreeWithXmllint()
{
    QFETCH(QString, path);
    QFETCH(QString, xpath);

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A machine without the tool reports these rows as skipped, not as failed.
    if (xmllint.isEmpty())
        QSKIP("xmllint (libxml2-utils) is not installed");
    QProcess process;
    // The arguments go as a list and no shell sees them, so the quotes, brackets and parentheses
    // of the XPath arrive unchanged.
    process.start(xmllint, {QStringLiteral("--xpath"), xpath, m_clip});
    // False when the program could not start as well as when it runs for more than 30 seconds.
    QVERIFY(process.waitForFinished(30000));
    // xmllint ends its answer with a newline, and answers an empty string with a message and
    // status 10.
    QString expected;
    // For any other status the expected text stays null, which compares equal to an empty one.
    // That is what the rows without a match rely on.
    if (process.exitCode() == 0) {
        expected = QString::fromUtf8(process.readAllStandardOutput());
        // Checked before the cut, so that chop can only remove the line end and never a character
        // of the value.
        QVERIFY(expected.endsWith(QLatin1Char('\n')));
        expected.chop(1);
    }

    // The rows that find nothing make extractXMLValue warn. The texts of those warnings are left
    // to missingElementsWarn.
    MessageCapture capture;
    QCOMPARE(extractXMLValue(DeviceXML::readClipData(m_clip), path), expected);
}

// The warning tells how far the search came: no element of the name, none with the wanted
// attribute value, or none carrying the attribute to be read.
void TestDeviceXML::missingElementsWarn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("warning");

    QTest::newRow("no element") << "Nothing"
                                << "DeviceXML: no \"Nothing\" nodes";
    QTest::newRow("no attribute value") << "Memo id=3"
                                        << "DeviceXML: no \"Memo\" nodes with attribute \"id\" = \"3\"";
    // Both Memo elements exist but neither has a size, so this warning names the attribute without
    // a value.
    QTest::newRow("no value attribute") << "Memo:size"
                                        << "DeviceXML: no \"Memo\" nodes with attribute \"size\"";
    // An invalid path is answered empty without a search, so there is nothing to report as
    // missing.
    QTest::newRow("only a colon: no warning") << ":"
                                              << "";
}

// Checks that a failed search gives an empty text together with exactly one warning.
void TestDeviceXML::missingElementsWarn()
{
    QFETCH(QString, path);
    QFETCH(QString, warning);

    const QDomDocument document = parsed(clipXml);
    MessageCapture capture;
    QCOMPARE(extractXMLValue(document, path), QString());
    // The whole list is compared, so an extra warning fails as well. An empty column must become
    // an empty list, since a list holding one empty text would never match.
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

// Walks the element queries on one document: all looks at direct children, only looks for a single
// descendant at any depth, and a query that fails passes its invalid state on to whatever is asked
// of its result.
void TestDeviceXML::elementQueries()
{
    const QDomDocument document = parsed(clipXml);
    // The root is asked for by name, and a different name gives an invalid element. The local
    // variable hides the function of the same name, hence the qualified call.
    QVERIFY(!DeviceXML::document(document, QStringLiteral("NRTMeta")).isValid());
    const Element root = DeviceXML::document(document, QStringLiteral("P2Main"));
    QVERIFY(root.isValid());

    // Direct children only.
    QCOMPARE(root.all(QStringLiteral("ClipName")).count(), 0);
    const Element content = root.first(QStringLiteral("ClipContent"));
    // The same query that found nothing on the root finds the name here, one level further down.
    QCOMPARE(content.all(QStringLiteral("ClipName")).text().value(), QStringList {"0001AB"});

    // The one descendant; none or several give null.
    QCOMPARE(root.only(QStringLiteral("Duration")).text().value(), QStringLiteral("125"));
    // Two Audio elements lie below the root, and the query does not pick one of them.
    QVERIFY(!root.only(QStringLiteral("Audio")).isValid());
    QVERIFY(!root.only(QStringLiteral("Nothing")).isValid());

    // EssenceList lies two levels below the root, which only can reach. Its Audio elements are
    // direct children, which all needs.
    const Elements audios = root.only(QStringLiteral("EssenceList")).all(QStringLiteral("Audio"));
    QCOMPARE(audios.count(), 2);
    // On a set, only is asked of each member in turn. Each Audio has one SamplingRate, so the
    // answer has one text for each member, in document order.
    QCOMPARE(audios.only(QStringLiteral("SamplingRate")).text().value(), (QStringList {"48000", "44100"}));
    QCOMPARE(audios.all(QStringLiteral("AudioFormat")).text().value(), (QStringList {"MXF", "WAV"}));
    // A missing attribute counts as an empty text and not as a failure, so the list stays as long
    // as the set.
    QCOMPARE(audios.attribute(QStringLiteral("missing")).value(), (QStringList {"", ""}));

    // One member with two matching descendants makes the set invalid, and so everything after.
    const Elements lists = root.all(QStringLiteral("ClipContent"));
    // The set has one member, ClipContent, and two Audio elements lie below it.
    const Elements invalid = lists.only(QStringLiteral("Audio"));
    QVERIFY(!invalid.isValid());
    QCOMPARE(invalid.count(), 0);
    // An invalid set gives no value at all, which differs from a value that is an empty list.
    QVERIFY(!invalid.text());
    QVERIFY(!invalid.attribute(QStringLiteral("x")));
    QVERIFY(!invalid.toList());
    QVERIFY(!invalid.all(QStringLiteral("x")).isValid());
    QVERIFY(!invalid.withoutAttribute(QStringLiteral("x")).isValid());

    const Elements memos = root.only(QStringLiteral("ClipMetadata")).all(QStringLiteral("Memo"));
    // Both memos have a kind and neither has a size, so the filter leaves none in the first case
    // and both in the second.
    QCOMPARE(memos.withoutAttribute(QStringLiteral("kind")).count(), 0);
    QCOMPARE(memos.withoutAttribute(QStringLiteral("size")).count(), 2);
    QCOMPARE(memos.toList().value().size(), 2);
    QCOMPARE(memos.toList().value().at(1).attribute(QStringLiteral("kind")).value(), QStringLiteral("take"));

    // An element whose first child is an element has no text.
    QVERIFY(!content.text());
    // For the same element text gives no value, while readNodeText, which returns a plain string,
    // gives an empty one.
    QCOMPARE(readNodeText(content.element()), QString());
    // An element without any child reads as empty text.
    QCOMPARE(Element(QDomDocument().createElement(QStringLiteral("e"))).text().value(), QString());
    // A default-made Element stands for no element. Every query on it must answer with nothing, so
    // that chains need no check after each step.
    QVERIFY(!Element().text());
    QVERIFY(!Element().attribute(QStringLiteral("a")));
    QVERIFY(!Element().all(QStringLiteral("a")).isValid());
    // Counts in the whole document, not just among the children of the root.
    QCOMPARE(countNodes(document, QStringLiteral("Audio")), 2);
}

// The type travels as an int and is cast back in the test. The expected variants tell three
// results apart: a value, a null of the asked type, and an invalid variant.
void TestDeviceXML::typedValues_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("integer") << "Duration" << int(QVariant::Int) << QVariant(125);
    // The text 0001AB is no number. The answer is a valid variant of type int that is null, so the
    // caller can still see that there was a text.
    QTest::newRow("text as integer is null") << "ClipName" << int(QVariant::Int) << QVariant(QVariant::Int);
    // The missing element gives an empty text, and that yields an invalid variant whatever type
    // was asked for.
    QTest::newRow("empty text is invalid") << "Nothing" << int(QVariant::Int) << QVariant();
    QTest::newRow("string") << "ModelName" << int(QVariant::String) << QVariant(QStringLiteral("AJ-HPX"));
    QTest::newRow("boolean") << "Video:ValidAudioFlag" << int(QVariant::Bool) << QVariant(false);
    // 10:20:30 at one hour ahead of UTC is 09:20:30 UTC.
    QTest::newRow("date-time in UTC") << "CreationDate" << int(QVariant::DateTime)
                                      << QVariant(QDateTime(QDate(2011, 3, 1), QTime(9, 20, 30), Qt::UTC));
}

// Checks validity, nullness, type and value one by one, as comparing the variants alone would blur
// them.
void TestDeviceXML::typedValues()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QFETCH(QVariant, expected);

    MessageCapture capture;
    const QVariant value = extractXMLValue(parsed(clipXml), path, QVariant::Type(type));
    QCOMPARE(value.isValid(), expected.isValid());
    QCOMPARE(value.isNull(), expected.isNull());
    // The type is compared on its own because comparing variants converts between types: the text
    // 125 would equal the number 125.
    if (expected.isValid())
        QCOMPARE(int(value.type()), int(expected.type()));
    if (!expected.isNull())
        QCOMPARE(value, expected);
}

// The i forms count fields, two to a frame, so 50i is 25 frames and 59.94i is 30000/1001. The
// drop-frame flag has an effect only at 30000/1001 and 60000/1001.
void TestDeviceXML::frameRates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dropFrame");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<bool>("isDropFrame");

    // 24000/1001 is about 23.976. The flag is set here and must be ignored.
    QTest::newRow("23.98p") << "23.98p" << true << 24000 << 1001 << false;
    QTest::newRow("23.98") << "23.98" << false << 24000 << 1001 << false;
    QTest::newRow("25p") << "25p" << false << 25 << 1 << false;
    QTest::newRow("50i whatever the flag") << "50i" << true << 25 << 1 << false;
    QTest::newRow("29.97p non-drop") << "29.97p" << false << 30000 << 1001 << false;
    QTest::newRow("29.97p drop") << "29.97p" << true << 30000 << 1001 << true;
    // The same rate as 29.97p, and so the flag counts.
    QTest::newRow("59.94i drop") << "59.94i" << true << 30000 << 1001 << true;
    QTest::newRow("50p") << "50p" << true << 50 << 1 << false;
    QTest::newRow("59.94p drop") << "59.94p" << true << 60000 << 1001 << true;
    QTest::newRow("60p") << "60p" << false << 60 << 1 << false;
    // The rate -1/-1 is the null rate. The p may be left off at 23.98 but not here.
    QTest::newRow("29.97 without p") << "29.97" << false << -1 << -1 << false;
    QTest::newRow("case counts") << "25P" << false << -1 << -1 << false;
}

void TestDeviceXML::frameRates()
{
    QFETCH(QString, text);
    QFETCH(bool, dropFrame);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(bool, isDropFrame);

    MessageCapture capture;
    const Media::FrameRate rate = parseFrameRate(text, dropFrame);
    QCOMPARE(rate.numerator(), numerator);
    QCOMPARE(rate.denominator(), denominator);
    QCOMPARE(rate.isDropFrame(), isDropFrame);
    // A warning must come exactly when the rate is null, quoting the text as it was given.
    QCOMPARE(capture.warnings(),
        rate.isNull() ? QStringList {"DeviceXML: unsupported frameRate string: \"" + text + "\""} : QStringList());
}

// Whatever zone the text is in, the result is in UTC. A text without a zone is taken as local
// time.
void TestDeviceXML::dateTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("UTC") << "2012-05-06T07:08:09Z" << QDateTime(QDate(2012, 5, 6), QTime(7, 8, 9), Qt::UTC);
    // The time is two and a half hours behind UTC, so 07:08:09 becomes 09:38:09.
    QTest::newRow("offset") << "2012-05-06T07:08:09-02:30" << QDateTime(QDate(2012, 5, 6), QTime(9, 38, 9), Qt::UTC);
    // The expected value goes through the same local conversion, so the row holds in whatever time
    // zone the test runs.
    QTest::newRow("local time") << "2012-05-06T07:08:09"
                                << QDateTime(QDate(2012, 5, 6), QTime(7, 8, 9), Qt::LocalTime).toUTC();
    // A date alone means local midnight, which may fall on another day in UTC.
    QTest::newRow("date only") << "2012-05-06" << QDateTime(QDate(2012, 5, 6), QTime(0, 0), Qt::LocalTime).toUTC();
    QTest::newRow("not a date") << "yesterday" << QDateTime();
}

void TestDeviceXML::dateTimes()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);

    const QDateTime parsed = parseDateTime(text);
    QCOMPARE(parsed.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(parsed, expected);
        // Equal date-times only mean the same instant, so a result left in local time would pass
        // the comparison above. The time spec has to be checked too.
        QCOMPARE(parsed.timeSpec(), Qt::UTC);
    }
}

// A size above zero asks for a padded file of that many bytes. Zero leaves the choice to the name.
void TestDeviceXML::readClipData_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size"); // -1: the sidecar itself cut short
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("warning");

    QTest::newRow("whole") << "whole.xml" << qint64(0) << true << "";
    QTest::newRow("cut short") << "cut.xml" << qint64(-1) << true << "DeviceXML: couldn't parse clips xml file:";
    // No branch of the test makes this file, which is the point of the row.
    QTest::newRow("missing") << "missing.xml" << qint64(0) << true << "DeviceXML: didn't find clips xml file:";
    QTest::newRow("unreadable") << "locked.xml" << qint64(0) << false << "DeviceXML: couldn't open clips xml file:";
    // The limit itself is still allowed.
    QTest::newRow("just at the limit") << "limit.xml" << qint64(DeviceXML::MaxClipDataBytes) << true << "";
    QTest::newRow("17 MiB") << "huge.xml" << qint64(17 << 20) << true << "DeviceXML: clips xml file too large:";
    // A device is not read at all, also behind a link; a link to a sidecar reads.
    QTest::newRow("link to a device") << "device.xml" << qint64(0) << true
                                      << "DeviceXML: couldn't open clips xml file:";
    QTest::newRow("link to the sidecar") << "link.xml" << qint64(0) << true << "";
}

// Makes the file a row asks for, reads it and checks both the document and the warning. The device
// behind the link gives zeros without end, so reading it to its end would never finish.
void TestDeviceXML::readClipData()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, readable);
    QFETCH(QString, warning);

    const QString path = m_dir.filePath(name);
    const QByteArray whole(clipXml);
    if (name == QLatin1String("whole.xml") || name == QLatin1String("locked.xml"))
        QVERIFY(CardTrees::writeFile(m_dir.path(), name, whole));
    else if (name == QLatin1String("device.xml"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (name == QLatin1String("link.xml"))
        QVERIFY(QFile::link(m_clip, path));
    else if (size < 0)
        QVERIFY(CardTrees::writeFile(m_dir.path(), name, whole.left(whole.indexOf("<EssenceList>") + 20)));
    else if (size > 0) {
        // The sidecar padded with blanks after its root element: well-formed at any size.
        QVERIFY(CardTrees::writeSizedFile(path, size));
        // Opened for reading and writing because opening for writing alone would empty the file.
        // The sidecar replaces the first bytes and the size stays as the row wants it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The file object ends with this block, which flushes and closes it before readClipData
        // opens the path.
        QVERIFY(file.write(whole) == whole.size());
    }
    if (!readable) {
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        // Permissions do not hold root back. If the file still opens, the row cannot show what it
        // is for.
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("files stay readable for this user (root)");
    }

    MessageCapture capture;
    const QDomDocument document = DeviceXML::readClipData(path);
    // The cut file is handled apart, since it gives both a warning and a usable part of the
    // document. The other warnings come with a null document.
    if (size < 0) {
        // What a cut file holds before the cut is kept; nothing past it is invented.
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(capture.warnings().first().startsWith(warning));
        // The cut falls 20 bytes from the start of the EssenceList tag, after its 13 characters, a
        // line break and six blanks. ClipName lies before it and FrameRate after it.
        QCOMPARE(extractXMLValue(document, QStringLiteral("ClipName")), QStringLiteral("0001AB"));
        QCOMPARE(extractXMLValue(document, QStringLiteral("FrameRate")), QString());
        return;
    }
    if (warning.isEmpty()) {
        QVERIFY(capture.warnings().isEmpty());
        QCOMPARE(extractXMLValue(document, QStringLiteral("ClipName")), QStringLiteral("0001AB"));
    } else {
        QVERIFY(document.isNull());
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY2(capture.warnings().first().startsWith(warning), qPrintable(capture.warnings().first()));
    }
}

// Covers the helpers that look up an element by name in the whole document, and which of their
// misses are reported.
void TestDeviceXML::attributesAndText()
{
    const QDomDocument document = parsed(R"(<r><a/><b x="1"/><c>text</c><d value="v"/><e><![CDATA[cd]]></e></r>)");
    MessageCapture capture;
    QCOMPARE(readElementAttribute(document, QStringLiteral("b"), QStringLiteral("x")), QStringLiteral("1"));
    // An element without attributes answers empty, silently.
    QCOMPARE(readElementAttribute(document, QStringLiteral("a"), QStringLiteral("x")), QString());
    // Checked at this point so that the silence is proved for the two calls above, before the
    // calls below add warnings.
    QVERIFY(capture.warnings().isEmpty());
    // This question and the next differ only in the last argument. Both answer empty, but just one
    // of them warns.
    QCOMPARE(readElementAttribute(document, QStringLiteral("b"), QStringLiteral("y")), QString());
    QCOMPARE(readElementAttribute(document, QStringLiteral("b"), QStringLiteral("y"), true), QString());
    QCOMPARE(readElementAttribute(document, QStringLiteral("z"), QStringLiteral("y"), true), QString());
    QCOMPARE(capture.warnings(),
        (QStringList {"DeviceXML: no \"y\" attribute on \"b\" element", "DeviceXML: no \"z\" nodes"}));

    QCOMPARE(readElementTextNode(document, QStringLiteral("c")), QStringLiteral("text"));
    QCOMPARE(readElementTextNode(document, QStringLiteral("e")), QStringLiteral("cd"));
    // This helper takes the value attribute where the element has one, as d does, and the text of
    // the element otherwise, as for c.
    QCOMPARE(readElementTextValue(document, QStringLiteral("d")), QStringLiteral("v"));
    QCOMPARE(readElementTextValue(document, QStringLiteral("c")), QStringLiteral("text"));
}

// Each tag is given without its closing bracket, so that more attributes can follow it, and
// already holds one attribute of its own.
void TestDeviceXML::manyAttributesAreRefused_data()
{
    QTest::addColumn<QByteArray>("tag"); // the start tag given the attributes
    QTest::addColumn<int>("count");

    QTest::newRow("root, 100,000") << QByteArray("<P2Main version=\"3.0\"") << 100000;
    QTest::newRow("root, 20,000") << QByteArray("<P2Main version=\"3.0\"") << 20000;
    QTest::newRow("deep inside, 100,000") << QByteArray("<Video ValidAudioFlag=\"false\"") << 100000;
    // One less than the maximum, as the version attribute makes up the full number.
    QTest::newRow("root, at the bound") << QByteArray("<P2Main version=\"3.0\"") << XmlUtils::MaximumAttributes - 1;
}

// A card's sidecar with an element of too many attributes reads as no document, at once; one
// at the bound reads whole.
void TestDeviceXML::manyAttributesAreRefused()
{
    QFETCH(QByteArray, tag);
    QFETCH(int, count);

    // The names x0, x1 and so on must differ, because a repeated attribute name would make the
    // file ill-formed and it would be refused for the wrong reason.
    QByteArray attributes;
    for (int k = 0; k < count; ++k)
        attributes += " x" + QByteArray::number(k) + "=\"\"";
    // The row name becomes part of the file name with blanks turned into dashes:
    // attributes-root,-100,000.xml for the first row.
    const QString name = QStringLiteral("attributes-%1.xml").arg(QTest::currentDataTag()).replace(' ', '-');
    QVERIFY(CardTrees::writeFile(m_dir.path(), name, QByteArray(clipXml).replace(tag, tag + attributes)));

    MessageCapture capture;
    const QDomDocument document = DeviceXML::readClipData(m_dir.filePath(name));
    // True only for the row at the bound, which must read without a warning.
    if (count < XmlUtils::MaximumAttributes) {
        QVERIFY(capture.warnings().isEmpty());
        QCOMPARE(extractXMLValue(document, QStringLiteral("FrameRate")), QStringLiteral("29.97p"));
        return;
    }
    QVERIFY(document.documentElement().isNull());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("DeviceXML: couldn't parse clips xml file:"));
    // The reason is checked too, so that a refusal for some other parse error does not pass.
    QVERIFY(capture.warnings().first().contains("more than 512 attributes"));
}

// Rows with a refusal come from HostileXml, and the two written here are honest UTF-16 files that
// must read.
void TestDeviceXML::encodingsAsDeclared_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal"); // empty: the clip reads

    // The clip after its declaration; the first memo holding 60,000 references to an entity of
    // 4,000 characters (240 M characters) where given.
    const QString clip = QString::fromUtf8(clipXml).section(QLatin1Char('\n'), 1);
    // Puts the document type before the root element and the references in place of the words
    // "first memo". The clip is copied first, since it is const and replace changes the string it
    // works on.
    const auto withEntity = [&clip](int references) {
        return "<!DOCTYPE P2Main [<!ENTITY e \"" + QString(4000, 'x') + "\">]>"
            + QString(clip).replace("first memo", QString("&e;").repeated(references));
    };
    // The callback ignores its argument, so each form wraps the same text. Each form brings its
    // own name, bytes and expected refusal.
    for (const HostileXml::Form &form : HostileXml::encodingSwitches([&](QChar) { return withEntity(60000); }))
        QTest::newRow(qPrintable(form.name)) << form.bytes << form.refusal;
    // The declaration names no byte order, so the mark in front of the text has to tell it: FF FE
    // for little-endian, FE FF for big-endian.
    const QString declared = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
    QTest::newRow("UTF-16 with a byte-order mark")
        << "\xFF\xFE" + HostileXml::encoded("UTF-16LE", declared + withEntity(2)) << QString();
    QTest::newRow("UTF-16BE with a byte-order mark")
        << "\xFE\xFF" + HostileXml::encoded("UTF-16BE", declared + withEntity(2)) << QString();
}

// A card's sidecar whose declaration switches the encoding part way reads as no document, at
// once, before its entities are expanded; one in UTF-16 as declared reads whole.
void TestDeviceXML::encodingsAsDeclared()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);

    const QString name = QStringLiteral("encoding-%1.xml").arg(QTest::currentDataTag()).replace(' ', '-');
    QVERIFY(CardTrees::writeFile(m_dir.path(), name, bytes));
    MessageCapture capture;
    const QDomDocument document = DeviceXML::readClipData(m_dir.filePath(name));
    if (refusal.isEmpty()) {
        QVERIFY(capture.warnings().isEmpty());
        QCOMPARE(extractXMLValue(document, QStringLiteral("FrameRate")), QStringLiteral("29.97p"));
        // Two references to 4,000 characters each. The length shows that the entity was expanded,
        // and the first Memo is the one read.
        QCOMPARE(readElementTextNode(document, QStringLiteral("Memo")), QString(8000, 'x'));
        return;
    }
    // The document may exist as an object, but it must have no root element.
    QVERIFY(document.documentElement().isNull());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("DeviceXML: couldn't parse clips xml file:"));
    QVERIFY2(capture.warnings().first().contains(refusal), qPrintable(capture.warnings().first()));
}

// Makes a main with a core application and no GUI, so the test runs without a display. The moc
// file is included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestDeviceXML)
#include "tst_devicexml.moc"
