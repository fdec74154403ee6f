/*
 * Checks how SportsCode XML exports are read into instances and rows, and how these become log
 * entries. The record tests wrap small fragments in a complete export, read it with
 * sportsCodeFileFromXML and compare the values; the log entry tests pass the result on to
 * adaptToLogEntries at a given frame rate. The last two tests cover records nested inside records
 * of their own kind: first the values read, then the heap traffic of large files compared with the
 * same records laid out flat. The tests share only constants and helpers, so they do not depend on
 * each other's order.
 */
#include "interchange/assetio/SportsCodeXML.h"
#include "util/documents/XmlUtils.h"

#include "NestedXml.h"
#include "PeakHeap.h"

#include <QDomDocument>
#include <QtTest>

using namespace AssetIO;
using namespace AssetIO::SportsCode;

namespace {

// At 100 frames per second a frame is a hundredth of a second, so the frame field of an expected
// timecode reads as decimals: 3.25 s is 3 seconds and 25 frames.
const Media::FrameRate hundred(100, 1, false);
// At 25 frames per second a frame lasts 0.04 s, so times with two decimals can fall between frames
// and need rounding.
const Media::FrameRate pal(25, 1, false);

// A SportsCode export: the instances, then the code table.
QByteArray sportsCodeXml(const QByteArray &instances, const QByteArray &rows = QByteArray())
{
    // Both arguments are inserted as raw markup without escaping, so a caller must pass
    // well-formed elements. With no rows given, the code table is still there but empty.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<file><SESSION_INFO><start_time>2026-01-01</start_time>"
           "</SESSION_INFO><ALL_INSTANCES>"
        + instances + "</ALL_INSTANCES><ROWS>" + rows + "</ROWS></file>";
}

SportsCodeInstance onlyInstance(const QByteArray &instance)
{
    const SportCodeFile file = sportsCodeFileFromXML(sportsCodeXml(instance));
    return file.instances.size() == 1 ? file.instances.first() : SportsCodeInstance(-1, -1, -1, QString());
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot named like a test
// with _data added fills the table for that test, which then runs once per row, so the two names
// must be kept in step.
class TestSportsCodeXml : public QObject
{
    Q_OBJECT

private slots:
    void instances_data();
    void instances();
    void labels_data();
    void labels();
    void rows_data();
    void rows();
    void documents();
    void logEntries();
    void logEntriesAtRates_data();
    void logEntriesAtRates();
    void nestedRecords_data();
    void nestedRecords();
    void nestedRecordsHeap_data();
    void nestedRecordsHeap();
};

void TestSportsCodeXml::instances_data()
{
    // Values are streamed into a row in the order of these columns, while QFETCH finds them by
    // name and type. A changed column therefore has to be changed in each row and in the matching
    // QFETCH.
    QTest::addColumn<QByteArray>("instance");
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<QString>("code");

    QTest::newRow("full") << QByteArray(
        "<instance><ID>7</ID><start>3.25</start><end>10</end><code>Shot</code></instance>")
                          << 7 << 3.25 << 10.0 << QStringLiteral("Shot");
    // A missing ID reads as 0 and does not drop the instance.
    QTest::newRow("no ID") << QByteArray("<instance><start>1</start><end>2</end><code>A</code></instance>") << 0 << 1.0
                           << 2.0 << QStringLiteral("A");
    // Text that does not parse as a number gives 0. The decimal comma in "1,5" makes the whole
    // value invalid, so the result is 0 and not 1.
    QTest::newRow("not numbers") << QByteArray("<instance><ID>x</ID><start>abc</start><end>1,5</end><code>A</code>"
                                               "</instance>")
                                 << 0 << 0.0 << 0.0 << QStringLiteral("A");
    // Values are found at any depth below the instance.
    QTest::newRow("nested") << QByteArray("<instance><extra><ID>3</ID><start>4.5</start></extra><deep><end>6</end>"
                                          "<code>Pass</code></deep></instance>")
                            << 3 << 4.5 << 6.0 << QStringLiteral("Pass");
    QTest::newRow("cdata code") << QByteArray("<instance><ID>1</ID><code><![CDATA[A&B]]></code></instance>") << 1 << 0.0
                                << 0.0 << QStringLiteral("A&B");
    // Element names are case-sensitive: id, Start and CODE are all passed over, which leaves zeros
    // and a null code.
    QTest::newRow("other case") << QByteArray("<instance><id>5</id><Start>1</Start><CODE>x</CODE></instance>") << 0
                                << 0.0 << 0.0 << QString();
    QTest::newRow("empty") << QByteArray("<instance/>") << 0 << 0.0 << 0.0 << QString();
}

void TestSportsCodeXml::instances()
{
    QFETCH(QByteArray, instance);
    QFETCH(int, id);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(QString, code);
    const SportsCodeInstance read = onlyInstance(instance);
    QCOMPARE(read.id, id);
    // QCOMPARE compares doubles with a relative tolerance, so an expected 0.0 is met only by
    // exactly 0.
    QCOMPARE(read.start, start);
    QCOMPARE(read.end, end);
    QCOMPARE(read.code, code);
    // QCOMPARE treats a null and an empty QString as equal, so this separate check is what tells
    // an absent code from an empty one.
    QCOMPARE(read.code.isNull(), code.isNull());
}

void TestSportsCodeXml::labels_data()
{
    QTest::addColumn<QByteArray>("labels");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one") << QByteArray("<label><group>Player</group><text>9</text></label>")
                         << QStringList {QStringLiteral("Player=9")};
    // A later label of the same group replaces the earlier one.
    QTest::newRow("same group") << QByteArray("<label><group>Player</group><text>9</text></label>"
                                              "<label><group>Player</group><text>10</text></label>")
                                << QStringList {QStringLiteral("Player=10")};
    // A label without a usable group has no key to be stored under, so it is dropped, whether its
    // group element is empty or absent.
    QTest::newRow("empty group") << QByteArray("<label><group/><text>9</text></label><label><text>8</text></label>")
                                 << QStringList();
    // The group alone is enough to keep a label; its text is then empty.
    QTest::newRow("no text") << QByteArray("<label><group>Zone</group></label>")
                             << QStringList {QStringLiteral("Zone=")};
    // The pairs come out in key order and not in file order: Zone stands first in the export, yet
    // Action is expected first.
    QTest::newRow("sorted") << QByteArray("<label><group>Zone</group><text>N</text></label>"
                                          "<label><group>Action</group><text>Kick</text></label>")
                            << QStringList {QStringLiteral("Action=Kick"), QStringLiteral("Zone=N")};
    // Only direct children of the instance are labels.
    QTest::newRow("nested label") << QByteArray("<more><label><group>Player</group><text>9</text></label></more>")
                                  << QStringList();
    QTest::newRow("other case") << QByteArray("<Label><group>Player</group><text>9</text></Label>") << QStringList();
}

void TestSportsCodeXml::labels()
{
    QFETCH(QByteArray, labels);
    QFETCH(QStringList, expected);
    // The labels follow ID and code directly under the instance, the level at which they are
    // recognised.
    const SportsCodeInstance read = onlyInstance("<instance><ID>1</ID><code>C</code>" + labels + "</instance>");
    QStringList pairs;
    for (auto it = read.labels.constBegin(); it != read.labels.constEnd(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    QCOMPARE(pairs, expected);
}

void TestSportsCodeXml::rows_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QColor>("color");

    // The expected components match the value divided by 256 and rounded down: 65535 gives 255 and
    // 32768 gives 128.
    QTest::newRow("full scale") << QByteArray("<row><code>Shot</code><R>65535</R><G>32768</G><B>0</B></row>")
                                << QStringLiteral("Shot") << QColor(255, 128, 0);
    QTest::newRow("red") << QByteArray("<row><code>A</code><R>65535</R><G>0</G><B>0</B></row>") << QStringLiteral("A")
                         << QColor(255, 0, 0);
    // Components are 16-bit: 255 is almost nothing.
    QTest::newRow("8-bit value") << QByteArray("<row><code>A</code><R>255</R><G>256</G><B>511</B></row>")
                                 << QStringLiteral("A") << QColor(0, 1, 1);
    // 70000 / 256 would be 273, beyond what a colour component can hold, so too large a value ends
    // at 255. Negative values and text that is no number end at 0.
    QTest::newRow("clamped") << QByteArray("<row><code>A</code><R>70000</R><G>-5</G><B>x</B></row>")
                             << QStringLiteral("A") << QColor(255, 0, 0);
    QTest::newRow("missing") << QByteArray("<row><code>A</code></row>") << QStringLiteral("A") << QColor(0, 0, 0);
    // A row without a code is kept, and its missing G and B count as 0.
    QTest::newRow("no code") << QByteArray("<row><R>65535</R></row>") << QString() << QColor(255, 0, 0);
}

void TestSportsCodeXml::rows()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, code);
    QFETCH(QColor, color);
    const SportCodeFile file = sportsCodeFileFromXML(sportsCodeXml(QByteArray(), row));
    // A failed QCOMPARE returns from the test function, so first() below is reached only when
    // there is a row.
    QCOMPARE(file.rows.size(), 1);
    QCOMPARE(file.rows.first().code, code);
    QCOMPARE(file.rows.first().color, color);
    QCOMPARE(file.rows.first().color.alpha(), 255);
}

void TestSportsCodeXml::documents()
{
    QVERIFY(sportsCodeFileFromXML(QByteArray("<file/>")).instances.isEmpty());
    QVERIFY(sportsCodeFileFromXML(QByteArray("<file/>")).rows.isEmpty());
    // The expected warning has to be announced before the call that prints it. The test also fails
    // if no such warning arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^readXMLFile:"));
    // The instance is never closed, so the document is not well formed. The ID before the error is
    // not kept: the result is an empty file, which then adapts to no entries.
    const SportCodeFile broken = sportsCodeFileFromXML(QByteArray("<file><instance><ID>1</ID></file>"));
    QVERIFY(broken.instances.isEmpty());
    QVERIFY(adaptToLogEntries(broken, hundred).isEmpty());

    // Instances and rows wherever they lie, in document order; the document form gives the same.
    const QByteArray bytes
        = "<a><instance><ID>1</ID></instance><b><row><code>X</code></row><instance><ID>2</ID></instance></b>"
          "<row><code>Y</code></row></a>";
    // The same bytes are parsed here by hand to exercise the functions that take a document, next
    // to the overload that takes bytes.
    QDomDocument document;
    QVERIFY(document.setContent(bytes));
    const QList<SportsCodeInstance> instances = instancesFromXML(document);
    QCOMPARE(instances.size(), 2);
    QCOMPARE(instances.at(0).id, 1);
    QCOMPARE(instances.at(1).id, 2);
    // Row X lies one level deeper than row Y but opens earlier in the file, so it comes first.
    const QList<SportsCodeRow> rows = rowsFromXML(document);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).code, QStringLiteral("X"));
    QCOMPARE(rows.at(1).code, QStringLiteral("Y"));
    QCOMPARE(sportsCodeFileFromXML(document).instances.size(), 2);
    QCOMPARE(sportsCodeFileFromXML(bytes).rows.size(), 2);
}

void TestSportsCodeXml::logEntries()
{
    // The first instance has a label and a matching row in the code table; the second has neither,
    // and its end lies before its start.
    const SportCodeFile file = sportsCodeFileFromXML(
        sportsCodeXml("<instance><ID>7</ID><start>3.25</start><end>10</end><code>Shot</code>"
                      "<label><group>Player</group><text>9</text></label></instance>"
                      "<instance><ID>8</ID><start>20</start><end>12.5</end><code>Back</code></instance>",
            "<row><code>Shot</code><R>65535</R><G>0</G><B>0</B></row>"));
    const QList<Qorm::LogEntryData> entries = adaptToLogEntries(file, hundred);
    QCOMPARE(entries.size(), 2);
    const Qorm::LogEntryData &shot = entries.first();
    QCOMPARE(shot.name(), QStringLiteral("Shot"));
    QCOMPARE(shot.inTime(), Media::Timecode(0, 0, 3, 25, hundred));
    QCOMPARE(shot.outTime(), Media::Timecode(0, 0, 10, 0, hundred));
    // The export carries no rating, comment or thumbnail. An entry gets a rating of 3 and leaves
    // the other two empty.
    QCOMPARE(shot.rating(), 3);
    QVERIFY(shot.comment().isEmpty());
    QVERIFY(shot.thumbnail().isNull());
    // The code table gives no colour.
    QCOMPARE(shot.color(), Qorm::LogEntryData().color());
    // Each label becomes one item of custom data, with the group as key and the text as a string
    // variant.
    QMap<QString, QVariant> custom;
    custom.insert(QStringLiteral("Player"), QStringLiteral("9"));
    QCOMPARE(shot.customData(), custom);
    // Times are taken as they are, an end before the start too.
    QCOMPARE(entries.at(1).inTime(), Media::Timecode(0, 0, 20, 0, hundred));
    // 12.5 s is 1250 frames at this rate, which is 12 seconds and 50 frames; the out time is not
    // raised to the in time of 20 s.
    QCOMPARE(entries.at(1).outTime(), Media::Timecode(0, 0, 12, 50, hundred));
    QVERIFY(entries.at(1).customData().isEmpty());

    // A default-constructed frame rate yields no entries at all, even though the file has two
    // instances.
    QVERIFY(adaptToLogEntries(file, Media::FrameRate()).isEmpty());
    QVERIFY(adaptToLogEntries(SportCodeFile(), hundred).isEmpty());
}

void TestSportsCodeXml::logEntriesAtRates_data()
{
    QTest::addColumn<double>("seconds");
    // A column of a custom type works only if that type is known to Qt's meta-type system, which
    // applies to both Media types here.
    QTest::addColumn<Media::FrameRate>("rate");
    QTest::addColumn<Media::Timecode>("time");
    // 3.25 s at 25 frames per second is 81.25 frames. The nearest is 81, which is 3 * 25 + 6.
    QTest::newRow("25 fraction") << 3.25 << pal << Media::Timecode(0, 0, 3, 6, pal);
    // The fraction becomes the nearest whole frame.
    QTest::newRow("25 nearest frame") << 1.98 << pal << Media::Timecode(0, 0, 2, 0, pal);
    // 3600.5 * 100 is 360050 frames: one hour and 50 frames.
    QTest::newRow("hour") << 3600.5 << hundred << Media::Timecode(1, 0, 0, 50, hundred);
}

void TestSportsCodeXml::logEntriesAtRates()
{
    QFETCH(double, seconds);
    QFETCH(Media::FrameRate, rate);
    QFETCH(Media::Timecode, time);
    SportCodeFile file;
    // Built directly, without XML, so that only the conversion of the time is under test.
    file.instances << SportsCodeInstance(1, seconds, seconds, QStringLiteral("C"));
    const QList<Qorm::LogEntryData> entries = adaptToLogEntries(file, rate);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().inTime().totalFrames(), time.totalFrames());
}

void TestSportsCodeXml::nestedRecords_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("instances");
    QTest::addColumn<QStringList>("rows");
    // The inner instance stands before the outer one's own start, end and code, so taking the
    // first match found at any depth would give the outer one the inner values. The outer instance
    // is listed first because it opens first.
    QTest::newRow("instance in an instance")
        << QByteArray("<file><instance><ID>1</ID><instance><ID>2</ID><start>5</start><end>6</end><code>Inner</code>"
                      "</instance><start>1</start><end>2</end><code>Outer</code></instance></file>")
        << QStringList {"1 1 2 Outer", "2 5 6 Inner"} << QStringList();
    // Without values of its own an instance has none, not those of the one inside it.
    QTest::newRow("outer without values")
        << QByteArray("<file><instance><x><instance><ID>2</ID><start>5</start><end>6</end><code>Inner</code>"
                      "</instance></x></instance></file>")
        << QStringList {"0 0 0 ", "2 5 6 Inner"} << QStringList();
    // Here the inner instance sits inside a label of the outer one, ahead of that label's own
    // group and text. Each label has to skip the nested record to find its own values.
    QTest::newRow("labels of each") << QByteArray(
        "<file><instance><code>A</code><label><instance><code>B</code><label><group>G</group>"
        "<text>inner</text></label></instance><group>G</group><text>outer</text></label></instance>"
        "</file>") << QStringList {"0 0 0 A G=outer", "0 0 0 B G=inner"}
                                    << QStringList();
    // Rows are listed in the order they open, so Out comes before In. The instance also has to
    // pass over the code of the row inside it and take Own.
    QTest::newRow("row in a row, row in an instance")
        << QByteArray("<file><row><row><code>In</code><R>0</R></row><code>Out</code><R>65535</R></row><instance>"
                      "<row><code>Row</code></row><code>Own</code></instance></file>")
        << QStringList {"0 0 0 Own"} << QStringList {"Out #ff0000", "In #000000", "Row #000000"};
}

// A record inside another of its kind holds its own values, and the outer one keeps its own.
void TestSportsCodeXml::nestedRecords()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, instances);
    QFETCH(QStringList, rows);
    const SportCodeFile file = sportsCodeFileFromXML(document);
    QStringList readInstances;
    for (const SportsCodeInstance &instance : file.instances) {
        // Whole numbers print without decimals, so a start of 1.0 appears as 1 in the expected
        // lines.
        QString line
            = QStringLiteral("%1 %2 %3 %4").arg(instance.id).arg(instance.start).arg(instance.end).arg(instance.code);
        for (auto it = instance.labels.constBegin(); it != instance.labels.constEnd(); ++it)
            line += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value();
        readInstances << line;
    }
    QStringList readRows;
    // The colour name has the form #rrggbb, so a row with R at 65535 and no other component reads
    // as #ff0000.
    for (const SportsCodeRow &row : file.rows)
        readRows << row.code + QLatin1Char(' ') + row.color.name();
    QCOMPARE(readInstances, instances);
    QCOMPARE(readRows, rows);
}

void TestSportsCodeXml::nestedRecordsHeap_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("instances");
    QTest::addColumn<int>("rows");
    using NestedXml::nested;
    using NestedXml::sideBySide;
    // The record is left open here and its closing tag is handed over separately, so that other
    // records can be placed inside it.
    const QByteArray instance = "<instance><ID>%1</ID><start>%1</start><end>%1</end><code>c%1</code>";
    const QList<QByteArray> instances = NestedXml::records(2000, [](int i) {
        const QByteArray number = QByteArray::number(i);
        return "<instance><ID>" + number + "</ID><start>1</start><end>2</end><code>i" + number
            + "</code><label><group>g</group><text>t</text></label></instance>";
    });
    // The expected count is the 250 enclosing records plus the 2000 others, 2250 in all. The row
    // below has 64 + 2000 = 2064.
    QTest::newRow("instances 250 deep, 2000 in the deepest")
        << "<file>" + nested(instance, "</instance>", 250, instances, true) + "</file>"
        << "<file>" + sideBySide(instance, "</instance>", 250, instances, true) + "</file>" << 2250 << 0;
    QTest::newRow("instances 64 deep over 2000")
        << "<file>" + nested(instance, "</instance>", 64, instances) + "</file>"
        << "<file>" + sideBySide(instance, "</instance>", 64, instances) + "</file>" << 2064 << 0;
    const QByteArray row = "<row><code>r%1</code><R>%1</R><G>1</G><B>2</B>";
    const QList<QByteArray> rows = NestedXml::records(
        2000, [](int i) { return "<row><code>" + QByteArray::number(i) + "</code><R>1</R><G>2</G><B>3</B></row>"; });
    QTest::newRow("rows 250 deep, 2000 in the deepest")
        << "<file>" + nested(row, "</row>", 250, rows, true) + "</file>"
        << "<file>" + sideBySide(row, "</row>", 250, rows, true) + "</file>" << 0 << 2250;
}

// Records nested in records of their kind read as the same records side by side, and the work of
// reading them from the tree grows with the file, not with its depth.
void TestSportsCodeXml::nestedRecordsHeap()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, instances);
    QFETCH(int, rows);
    // Holds the records read and the bytes allocated while reading them. Both keep their defaults
    // if the document cannot be loaded, and the size checks in the test then fail.
    struct Read
    {
        SportCodeFile file;
        qint64 traffic = 0;
    };
    const auto read = [](const QByteArray &bytes) {
        Read result;
        QDomDocument document;
        // Parsing takes place outside the measured call, so the traffic covers only the step from
        // the tree to the records and not the building of the tree.
        if (XmlUtils::loadDomDocument(document, bytes))
            result.traffic = PeakHeap::allocatedBy([&] { result.file = sportsCodeFileFromXML(document); });
        return result;
    };
    // Turns the records into one list of lines, instances before rows, so that two files can be
    // compared in one step, order included. Of the labels only the groups are listed.
    const auto values = [](const SportCodeFile &file) {
        QStringList lines;
        for (const SportsCodeInstance &instance : file.instances) {
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(instance.id)
                         .arg(instance.start)
                         .arg(instance.end)
                         .arg(instance.code)
                         .arg(QStringList(instance.labels.keys()).join(QLatin1Char(',')));
        }
        for (const SportsCodeRow &row : file.rows)
            lines << row.code + QLatin1Char(' ') + row.color.name();
        return lines;
    };
    // A first read sets up what every later one shares.
    read(flat);
    // The flat file is measured first. Without the discarded read before it, its figure would
    // include one-time allocations, and the limit derived from it would be too generous.
    const Read flatRead = read(flat);
    const Read nestedRead = read(nested);
    QCOMPARE(flatRead.file.instances.size(), instances);
    QCOMPARE(flatRead.file.rows.size(), rows);
    QCOMPARE(values(nestedRead.file), values(flatRead.file));
    // If both figures were 0, the limit below would hold without proving anything.
    QVERIFY2(flatRead.traffic > 0, "the heap is not measured");
    // The factor 4 leaves room for some extra cost of nesting but not for work repeated at each
    // level. Handling the 2000 innermost records again for each of 250 levels would mean 500000
    // records instead of 2250, more than 200 times as many.
    QVERIFY2(nestedRead.traffic <= 4 * flatRead.traffic,
        qPrintable(QString("%1 bytes allocated, %2 for the flat file").arg(nestedRead.traffic).arg(flatRead.traffic)));
}

// Creates a core application without a GUI, so the test needs no display. The moc file has to be
// included because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSportsCodeXml)
#include "tst_sportscodexml.moc"
