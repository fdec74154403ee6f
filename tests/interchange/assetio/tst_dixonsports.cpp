/*
 * Checks the Dixon Sports log reader against a fixture, against generated XML and against a second
 * reader written in Python. Readings are turned into plain variants by asVariant, so that two of
 * them, or one and the parsed Python output, can be compared as whole values. The nestedEntries
 * and manyPairs tests also bound heap use: they read the same content in two shapes and set the
 * cost of one against the other, so no fixed byte count has to hold on every machine.
 */
#include "MessageCapture.h"
#include "NestedXml.h"
#include "PeakHeap.h"
#include "PeerTools.h"

#include "interchange/assetio/DixonSports.h"
#include "util/json/JSON.h"

#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QtTest>

using AssetIO::DixonSports::Entry;

namespace {

QByteArray fixture(const QString &name)
{
    // The macro is joined to "/" at compile time, so the build must define it as a quoted string
    // literal.
    QFile file(QStringLiteral(ZUREDI_DIXON_FIXTURES "/") + name);
    // A file that can't be opened reads as empty bytes, so a missing fixture shows up as a wrong
    // entry count in the tests and not as an error here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries in the form the Python reader prints them.
QVariantList asVariant(const QList<Entry> &entries)
{
    // The keys used below must stay the same as those the Python reader prints, since sameAsPython
    // compares the two as JSON.
    QVariantList list;
    for (const Entry &entry : entries) {
        QVariantMap pairs;
        for (auto it = entry.nameValues.constBegin(); it != entry.nameValues.constEnd(); ++it)
            pairs.insert(it.key(), it.value());
        // Players and their actions are kept as lists, so their document order counts in a
        // comparison. The pairs sit in a map sorted by name, so theirs does not.
        QVariantList players;
        for (const AssetIO::DixonSports::PlayerAction &player : entry.playerActions) {
            QVariantList actions;
            for (const AssetIO::DixonSports::Action &action : player.actions)
                actions.append(QVariantMap {{"text", action.text}, {"sub", action.subCategories}});
            players.append(QVariantMap {{"name", player.playerName}, {"jersey", player.jerseyNumber},
                {"position", player.position}, {"team", player.teamName}, {"actions", actions}});
        }
        list.append(QVariantMap {{"pairs", pairs}, {"players", players}});
    }
    return list;
}

// The same reading with Python's xml.etree: every LogEntry (nested ones too), every NameValue and
// PlayerAction below it but not below a LogEntry inside it, Player and Action as direct children,
// SubCategory as direct children.
const char *pythonReader = R"PY(
import json, sys, re
import xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
def jersey(text):
    return int(text) if re.fullmatch(r'[+-]?[0-9]+', text or '') else 0
def own(entry, tag):
    found = []
    def walk(node):
        for child in node:
            if child.tag == 'LogEntry':
                continue
            if child.tag == tag:
                found.append(child)
            walk(child)
    walk(entry)
    return found
out = []
for entry in root.iter('LogEntry'):
    pairs = {}
    for nv in own(entry, 'NameValue'):
        if nv.get('Name', '') and nv.get('Value', ''):
            pairs[nv.get('Name')] = nv.get('Value')
    players = []
    for pa in own(entry, 'PlayerAction'):
        p = {'name': '', 'jersey': 0, 'position': '', 'team': '', 'actions': []}
        for child in pa:
            if child.tag == 'Player':
                p.update(name=child.get('Name', ''), jersey=jersey(child.get('JerseyNumber', '')),
                         position=child.get('Position', ''), team=child.get('TeamName', ''))
            elif child.tag == 'Action':
                p['actions'].append({'text': child.get('Text', ''),
                                     'sub': [s.get('Value') for s in child if s.tag == 'SubCategory' and s.get('Value')]})
        players.append(p)
    out.append({'pairs': pairs, 'players': players})
print(json.dumps(out))
)PY";

} // namespace

// Qt Test runs the private slots as tests and takes a slot ending in _data as the row table of the
// slot with the same name before it. Renaming one of such a pair means renaming both.
class TestDixonSports : public QObject
{
    Q_OBJECT

private slots:
    void fixtureRead();
    void sameAsPython();
    void jerseyNumbers_data();
    void jerseyNumbers();
    void notXml();
    void nestedEntries_data();
    void nestedEntries();
    void manyPairs_data();
    void manyPairs();
};

void TestDixonSports::fixtureRead()
{
    const QList<Entry> entries = AssetIO::DixonSports::dixonFileFromXML(fixture(QStringLiteral("match.xml")));
    // Entries are listed in document order with a nested entry after the one around it, which is
    // what the fixed indices below rely on.
    QCOMPARE(entries.size(), 4);
    const Entry &first = entries.at(0);
    // Empty names or values are ignored; a later pair replaces; pairs inside player actions count.
    QCOMPARE(
        first.nameValues, (QMap<QString, QString> {{"Half", "1"}, {"Clock", "12:35"}, {"Inside", "player action"}}));
    QCOMPARE(first.playerActions.size(), 3);
    const AssetIO::DixonSports::PlayerAction &ada = first.playerActions.at(0);
    QCOMPARE(ada.playerName, QStringLiteral("Ada Lovelace"));
    QCOMPARE(ada.jerseyNumber, 7);
    QCOMPARE(ada.position, QStringLiteral("Forward"));
    QCOMPARE(ada.teamName, QStringLiteral("Reds"));
    QCOMPARE(ada.actions.size(), 2);
    QCOMPARE(ada.actions.at(0).text, QStringLiteral("Shot"));
    QCOMPARE(ada.actions.at(0).subCategories, (QStringList {"On target", "Left foot"}));
    QCOMPARE(first.playerActions.at(1).actions.size(), 1);
    // An Action without text still counts as an action and has an empty text.
    QCOMPARE(first.playerActions.at(1).actions.first().text, QString());
    // A second Player overwrites the first.
    QCOMPARE(first.playerActions.at(2).playerName, QStringLiteral("Second"));
    // 0 stands for no usable number, the same value jerseyNumbers expects for empty or lettered
    // text.
    QCOMPARE(first.playerActions.at(2).jerseyNumber, 0);
    // What the nested entry holds is its own, not the outer one's as well.
    QCOMPARE(entries.at(1).nameValues, (QMap<QString, QString> {{"Half", "2"}}));
    QCOMPARE(entries.at(1).playerActions.size(), 0);
    QCOMPARE(entries.at(2).nameValues, (QMap<QString, QString> {{"Nested", "yes"}}));
    QCOMPARE(entries.at(2).playerActions.size(), 1);
    QCOMPARE(entries.at(2).playerActions.first().playerName, QStringLiteral("Cy"));
    QCOMPARE(entries.at(3).playerActions.size(), 0);

    // The overload that takes a parsed document has to give the same entries as the one that takes
    // bytes.
    QDomDocument document;
    QVERIFY(document.setContent(fixture(QStringLiteral("match.xml"))));
    QCOMPARE(asVariant(AssetIO::DixonSports::dixonFileFromXML(document)), asVariant(entries));
}

void TestDixonSports::sameAsPython()
{
    if (!PeerTools::haveTool(QStringLiteral("python3")))
        QSKIP("python3 is not installed");
    const QByteArray bytes = fixture(QStringLiteral("match.xml"));
    QString failure;
    const QByteArray out = PeerTools::python(pythonReader, bytes, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QVariantList theirs = JSON::JSONToVariant(out).toList();
    // Output that doesn't parse as a list would become an empty one, and that would match an empty
    // reading on our side.
    QVERIFY(!theirs.isEmpty());
    // Both sides are compared as JSON text because equal values may be held in different variant
    // types. For example, asVariant stores "sub" as a QStringList, while the parsed side builds
    // its own kind of list.
    QCOMPARE(
        JSON::VariantToJSON(asVariant(AssetIO::DixonSports::dixonFileFromXML(bytes))), JSON::VariantToJSON(theirs));
}

void TestDixonSports::jerseyNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("leading zero") << "07" << 7;
    QTest::newRow("letters") << "7a" << 0;
    QTest::newRow("empty") << "" << 0;
    // The value is above 2147483647, the largest 32-bit int, and is expected to give 0 and not a
    // cut-off number. The Python reader has no such limit, so this case is checked by value here.
    QTest::newRow("too large") << "99999999999" << 0;
}

void TestDixonSports::jerseyNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    // The row's text goes into the attribute unescaped, so a new row must not contain a quote, an
    // ampersand or a less-than sign.
    const QByteArray xml = QStringLiteral("<r><LogEntry><PlayerAction><Player JerseyNumber=\"%1\"/></PlayerAction>"
                                          "</LogEntry></r>")
                               .arg(text)
                               .toUtf8();
    const QList<Entry> entries = AssetIO::DixonSports::dixonFileFromXML(xml);
    // QCOMPARE leaves the slot on a mismatch, so first() below is never called on an empty entry
    // list.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().playerActions.first().jerseyNumber, number);
}

void TestDixonSports::notXml()
{
    QVERIFY(AssetIO::DixonSports::dixonFileFromXML(QByteArray("LogEntry, but no XML")).isEmpty());
    // Well-formed XML without a LogEntry gives no entries either: a pair outside an entry belongs
    // to nothing and is dropped.
    QVERIFY(AssetIO::DixonSports::dixonFileFromXML(QByteArray("<r><NameValue Name=\"a\" Value=\"b\"/></r>")).isEmpty());
}

void TestDixonSports::nestedEntries_data()
{
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QByteArray>("flat");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("actions");
    const QList<QByteArray> actions = NestedXml::records(4000, [](int i) {
        // Each record has its own player name, so an action that lands in the wrong entry or in
        // the wrong order shows in the comparison.
        return "<PlayerAction><Player Name='p" + QByteArray::number(i) + "'/><Action Text='a'/></PlayerAction>";
    });
    const QByteArray entry = "<LogEntry><NameValue Name='Level' Value='%1'/>";
    QTest::newRow("entries 64 deep over 4000 actions")
        << "<Log>" + NestedXml::nested(entry, "</LogEntry>", 64, actions) + "</Log>"
        << "<Log>" + NestedXml::sideBySide(entry, "</LogEntry>", 64, actions) + "</Log>" << 64 << 4000;
    // This is the hardest case for a reader that lets outer entries keep what inner ones hold: 250
    // entries with 2000 actions each would be 500000 kept actions, where 2000 are right.
    QTest::newRow("entries 250 deep, 2000 actions in the deepest")
        << "<Log>" + NestedXml::nested(entry, "</LogEntry>", 250, actions.mid(0, 2000), true) + "</Log>"
        << "<Log>" + NestedXml::sideBySide(entry, "</LogEntry>", 250, actions.mid(0, 2000), true) + "</Log>" << 250
        << 2000;
    const QList<QByteArray> pairs = NestedXml::records(
        4000, [](int i) { return "<NameValue Name='n" + QByteArray::number(i) + "' Value='v'/>"; });
    // These entries have no player actions, so the last column is 0 and the pairs are checked only
    // through the comparison of both readings.
    QTest::newRow("entries 250 deep over 4000 pairs")
        << "<Log>" + NestedXml::nested("<LogEntry>", "</LogEntry>", 250, pairs) + "</Log>"
        << "<Log>" + NestedXml::sideBySide("<LogEntry>", "</LogEntry>", 250, pairs) + "</Log>" << 250 << 0;
}

// Entries nested in entries read as the same entries side by side: what an entry holds is its
// own, and what the reader keeps grows with the file, not with its depth.
void TestDixonSports::nestedEntries()
{
    QFETCH(QByteArray, nested);
    QFETCH(QByteArray, flat);
    QFETCH(int, entries);
    QFETCH(int, actions);
    // Counts PlayerAction elements over all entries, not the Action elements inside them.
    const auto actionsOf = [](const QList<Entry> &read) {
        int count = 0;
        for (const Entry &entry : read)
            count += entry.playerActions.size();
        return count;
    };
    // A first read sets up what every later one shares.
    const QList<Entry> first = AssetIO::DixonSports::dixonFileFromXML(flat);
    // The flat reading is held to known counts first. Otherwise the later comparison could pass
    // with both readings wrong in the same way.
    QCOMPARE(first.size(), entries);
    QCOMPARE(actionsOf(first), actions);
    QList<Entry> flatRead;
    QList<Entry> nestedRead;
    const qint64 flatPeak = PeakHeap::of([&] { flatRead = AssetIO::DixonSports::dixonFileFromXML(flat); });
    const qint64 nestedPeak = PeakHeap::of([&] { nestedRead = AssetIO::DixonSports::dixonFileFromXML(nested); });
    // With both peaks at 0 the bound below would read 0 <= 0 and pass without testing anything.
    QVERIFY2(flatPeak > 0, "the heap is not measured");
    QCOMPARE(asVariant(nestedRead), asVariant(flatRead));
    // The factor of 4 leaves room for the bookkeeping of open entries, but not for a copy of the
    // content at each of 64 or 250 levels.
    QVERIFY2(nestedPeak <= 4 * flatPeak,
        qPrintable(QString("%1 bytes at the peak, %2 for the flat file").arg(nestedPeak).arg(flatPeak)));
}

void TestDixonSports::manyPairs_data()
{
    // Two sizes make growth visible. Logging the map so far at every pair would write 125250 pairs
    // for 500 and 2001000 for 2000, so the cost per pair would rise with the size.
    QTest::addColumn<int>("pairs");
    QTest::newRow("500 pairs") << 500;
    QTest::newRow("2000 pairs") << 2000;
}

// One entry of many pairs costs what the same pairs cost an entry each, with the debug lines on as
// the program has them: the reader logs an entry's pairs once, not the map so far at every pair.
void TestDixonSports::manyPairs()
{
    QFETCH(int, pairs);
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.interchange.assetio.debug=true"));
    // A failed check returns early, so the rules are reset by a guard; otherwise debug output
    // would stay on for later tests.
    const auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // The names are all different, so no pair replaces another and the map must end up with
    // exactly as many pairs as were written.
    const QList<QByteArray> records = NestedXml::records(pairs, [](int i) {
        return "<NameValue Name='name " + QByteArray::number(i) + "' Value='value " + QByteArray::number(i) + "'/>";
    });
    const QByteArray one = "<Log>" + NestedXml::flat("<LogEntry>", "</LogEntry>", records) + "</Log>";
    QByteArray each = "<Log>";
    for (const QByteArray &record : records)
        each += "<LogEntry>" + record + "</LogEntry>";
    each += "</Log>";
    MessageCapture capture;
    QList<Entry> oneRead;
    QList<Entry> eachRead;
    // The total allocated is measured here, not the peak: log text that is built and freed again
    // at each pair would hardly raise a peak.
    const qint64 eachTraffic = PeakHeap::allocatedBy([&] { eachRead = AssetIO::DixonSports::dixonFileFromXML(each); });
    const qint64 oneTraffic = PeakHeap::allocatedBy([&] { oneRead = AssetIO::DixonSports::dixonFileFromXML(one); });
    QVERIFY2(eachTraffic > 0, "the heap is not measured");
    QCOMPARE(oneRead.size(), 1);
    QCOMPARE(eachRead.size(), pairs);
    QCOMPARE(oneRead.first().nameValues.size(), pairs);
    // Shows that the debug lines were really written. With logging off the bound below would say
    // nothing about its cost.
    QVERIFY(capture.count(QtDebugMsg, QStringLiteral("name values:")) > 0);
    QVERIFY2(oneTraffic <= 2 * eachTraffic,
        qPrintable(QString("%1 bytes allocated, %2 for an entry each").arg(oneTraffic).arg(eachTraffic)));
}

// The moc output is included after this because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(TestDixonSports)
#include "tst_dixonsports.moc"
