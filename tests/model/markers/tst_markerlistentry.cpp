// Marker-list entries as values (ids, equality, custom values, debug text), the list interface's
// signal signatures and the marker defaults.
#include "MessageCapture.h"

#include "model/markers/Marker.h"
#include "model/markers/MarkerDefaults.h"
#include "model/markers/MarkerList.h"
#include "model/markers/MarkerListEntry.h"
#include "records/logentries/Marker.h"

#include <QSignalSpy>
#include <QtTest>

using Markers::MarkerListEntry;

namespace {

// Uses one fixed rate of 25 frames a second, so two calls with the same count give timecodes that
// compare equal; entryFromCaptureMarker() relies on that for at(50).
Media::Timecode at(int frames)
{
    return Media::Timecode::fromFrameCount(frames, Media::FrameRate(25, 1, false));
}

// The smallest list, to reach the interface's signals by their signatures.
class EmptyList : public Markers::MarkerList
{
public:
    // The overrides below are stubs that report failure or emptiness and keep no state. The class
    // adds no signals or slots of its own, so it needs no Q_OBJECT: markersSelected is found
    // through the meta-object of MarkerList.
    int addEntry(const MarkerListEntry &, int) override { return -1; }
    int removeEntry() override { return -1; }
    bool removeEntry(int) override { return false; }
    Markers::MarkerListEntryList currentEntryList() const override { return {}; }
    void selectEntryByID(int) override { }
    void selectEntryByDbID(int) override { }
    void goToPreviousEntry() override { }
    void goToNextEntry() override { }
    int count() const override { return 0; }
    MarkerListEntry at(unsigned int) const override { return MarkerListEntry(); }
    MarkerListEntry byID(unsigned int) const override { return MarkerListEntry(); }
    void setTimecode(const Media::Timecode &, int) override { }
    void setComments(const QString &, int) override { }
    void setColor(const QColor &, int) override { }
    void setCurrentTemplate(int) override { }
    void editComment() override { }
    bool isVisible() const override { return false; }

    // Sends whatever the caller passes in, so a test can trigger the signal although count() stays
    // 0.
    void select(const Markers::MarkerListEntryList &entries) { emit markersSelected(entries); }
};

// Follows the list by the signature the timeline connects with.
class Follower : public QObject
{
    Q_OBJECT

public:
    // Appended to on each emission and not cleared, in the order of the entries received; a second
    // delivery would show up as extra ids.
    QList<int> selectedIds;

public slots:
    // The parameter type is written with its namespace because moc records it as spelled, and a
    // connection by string compares that text with the signal's.
    void onMarkersSelected(Markers::MarkerListEntryList entries)
    {
        for (const MarkerListEntry &entry : entries)
            selectedIds << entry.id();
    }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, and the id counter and marker
// defaults live as long as the process. Moving a slot can therefore change what a later one sees.
class TestMarkerListEntry : public QObject
{
    Q_OBJECT

private slots:
    // First: it sees the process's first ids.
    void idsCountFromOneAndMarkersShareThem();
    void emptyEntries_data();
    void emptyEntries();
    void entryFromCaptureMarker();
    void equalityByLocalIdAlone();
    void customData();
    void copiesKeepTheId();
    void debugText();
    void selectionBySignature();
    void defaultColour_data();
    void defaultColour();
    void defaultText();
};

// Checks exact ids, which works as long as nothing in the process has drawn an id before. Building
// from a time, text and colour draws one, so the two entries get 1 and 2 and the marker 3.
void TestMarkerListEntry::idsCountFromOneAndMarkersShareThem()
{
    const MarkerListEntry first(at(0), QStringLiteral("a"), Qt::red);
    const MarkerListEntry second(at(1), QStringLiteral("b"), Qt::blue);
    QCOMPARE(first.id(), 1);
    QCOMPARE(second.id(), 2);
    QCOMPARE(first.dbID, -1);
    // A marker of a sequence's list takes the next id of the same counter, so no entry made
    // later names it by mistake.
    const Markers::Marker marker(true, at(2), QStringLiteral("c"), Qt::green);
    QCOMPARE(marker.id(), 3);
    // Default construction draws no id; init() does so on request and returns it. That is why the
    // next number is 4 and not 5.
    MarkerListEntry third;
    QCOMPARE(third.init(), 4);
    QCOMPARE(third.id(), 4);
    // Building from an int adopts that id, here 3, and draws nothing. The comparison is then 4
    // against 3.
    QVERIFY(!(third == MarkerListEntry(marker.id())));
}

// The entries travel through the table as a column type, so MarkerListEntry has to be known to
// Qt's meta-type system and be copyable.
void TestMarkerListEntry::emptyEntries_data()
{
    QTest::addColumn<MarkerListEntry>("entry");
    QTest::addColumn<int>("id");
    QTest::newRow("default") << MarkerListEntry() << -1;
    // An id handed in is kept as it is, and the remaining members must look the same as in the
    // default entry.
    QTest::newRow("with an id") << MarkerListEntry(17) << 17;
}

void TestMarkerListEntry::emptyEntries()
{
    QFETCH(MarkerListEntry, entry);
    QFETCH(int, id);
    QCOMPARE(entry.id(), id);
    QCOMPARE(entry.dbID, -1);
    QVERIFY(entry.time.isNull());
    QVERIFY(!entry.color.isValid());
    QVERIFY(entry.comment.isEmpty());
    QVERIFY(entry.name.isEmpty());
    QVERIFY(entry.thumbnail.isNull());
    QVERIFY(entry.customData().isEmpty());
}

// The record gets 77 as its database id so that the check for -1 means something: had the
// conversion copied it, dbID would be 77.
void TestMarkerListEntry::entryFromCaptureMarker()
{
    Qorm::OldCaptureMarker record(at(50), QStringLiteral("note"), Qt::yellow);
    record.setDatabaseEntryID(77);
    record.setCustomData(QStringLiteral("take"), 3);
    // Marks the counter's position just before the conversion. Since the record is built earlier,
    // an id it might draw could not disturb the difference of exactly one checked at the end.
    const MarkerListEntry before(at(0), QString(), QColor());
    const MarkerListEntry entry(record);
    QCOMPARE(entry.time, at(50));
    QCOMPARE(entry.comment, QStringLiteral("note"));
    QCOMPARE(entry.color, QColor(Qt::yellow));
    QCOMPARE(entry.customData(QStringLiteral("take")), QVariant(3));
    // The record's own id is not the entry's.
    QCOMPARE(entry.dbID, -1);
    QCOMPARE(entry.id(), before.id() + 1);
}

// Sets the two cases against each other: "rebuilt" shares the id but differs in time and comment
// and is equal, while "same" shares the contents but has a fresh id and is not.
void TestMarkerListEntry::equalityByLocalIdAlone()
{
    const MarkerListEntry made(at(10), QStringLiteral("first"), Qt::red);
    MarkerListEntry rebuilt(made.id());
    rebuilt.time = at(99);
    rebuilt.comment = QStringLiteral("other");
    QVERIFY(made == rebuilt);
    // Comparing with a pointer looks at the entry pointed to, and a null pointer, tested below,
    // counts as unequal.
    QVERIFY(made == &rebuilt);
    const MarkerListEntry same(at(10), QStringLiteral("first"), Qt::red);
    QVERIFY(made != same);
    QVERIFY(!(made == static_cast<const MarkerListEntry *>(nullptr)));
    // Look-ups in lists hit the entry of that id.
    const Markers::MarkerListEntryList list {same, rebuilt};
    // indexOf() uses operator==. Matching by contents would stop at index 0, where "same" sits;
    // matching by id gives 1.
    QCOMPARE(list.indexOf(made), 1);
}

// An unknown key gives an invalid QVariant. Setting a single key overwrites its value, whereas
// setting a map replaces the whole contents, so "scene" is gone once "take" arrives.
void TestMarkerListEntry::customData()
{
    MarkerListEntry entry;
    QVERIFY(!entry.customData(QStringLiteral("missing")).isValid());
    entry.setCustomData(QStringLiteral("scene"), QStringLiteral("12"));
    QCOMPARE(entry.customData().keys(), QStringList {QStringLiteral("scene")});
    entry.setCustomData(QStringLiteral("scene"), QStringLiteral("13"));
    QCOMPARE(entry.customData(QStringLiteral("scene")).toString(), QStringLiteral("13"));
    entry.setCustomData(QMap<QString, QVariant> {{QStringLiteral("take"), 2}});
    QCOMPARE(entry.customData().keys(), QStringList {QStringLiteral("take")});
}

void TestMarkerListEntry::copiesKeepTheId()
{
    MarkerListEntry entry(at(5), QStringLiteral("x"), Qt::red);
    entry.thumbnail = QImage(2, 2, QImage::Format_RGB32);
    entry.setCustomData(QStringLiteral("k"), 1);
    entry.dbID = 9;
    // Starts without an id of its own (-1), so the id found later must have come through the
    // assignment.
    MarkerListEntry assigned;
    assigned = entry;
    const MarkerListEntry copied(entry);
    // The braced list copies both entries once more, so the checks also cover a copy of a copy.
    for (const MarkerListEntry &copy : {assigned, copied}) {
        QCOMPARE(copy.id(), entry.id());
        QCOMPARE(copy.dbID, 9);
        QCOMPARE(copy.thumbnail.size(), QSize(2, 2));
        QCOMPARE(copy.customData(), entry.customData());
    }
    // Travels in variants and queued signals.
    QCOMPARE(QVariant::fromValue(entry).value<MarkerListEntry>().id(), entry.id());
}

void TestMarkerListEntry::debugText()
{
    const MarkerListEntry entry(at(0), QStringLiteral("hello"), Qt::red);
    QString text;
    // The temporary QDebug ends with this statement and flushes its output, so the text is
    // complete before it is checked.
    QDebug(&text) << entry;
    QVERIFY2(text.startsWith(QStringLiteral("Markers::MarkerListEntry @0x")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("hello")), qPrintable(text));
}

void TestMarkerListEntry::selectionBySignature()
{
    EmptyList list;
    Follower follower;
    // The leading 2 and 1 are what SIGNAL() and SLOT() put in front of a signature, and Qt
    // normalises the spaces. A mismatch in such strings appears at run time as a failed
    // connection, hence the check of the result.
    QVERIFY(QObject::connect(&list, "2markersSelected( Markers::MarkerListEntryList )", &follower,
        "1onMarkersSelected( Markers::MarkerListEntryList )"));
    // Guards the difference between the two signals: selecting entries must not also report one as
    // activated.
    QSignalSpy activated(&list, &Markers::MarkerList::markerActivated);
    const MarkerListEntry a(at(0), QString(), QColor());
    const MarkerListEntry b(at(1), QString(), QColor());
    list.select({a, b});
    QCOMPARE(follower.selectedIds, QList<int>({a.id(), b.id()}));
    QCOMPARE(activated.count(), 0);
}

void TestMarkerListEntry::defaultColour_data()
{
    QTest::addColumn<QColor>("set");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("red") << QColor(Qt::red) << QColor(Qt::red);
    // An invalid colour does not leave the previous one in place; it brings back green.
    QTest::newRow("invalid gives green") << QColor() << QColor(Qt::green);
    QTest::newRow("blue") << QColor(Qt::blue) << QColor(Qt::blue);
}

void TestMarkerListEntry::defaultColour()
{
    QFETCH(QColor, set);
    QFETCH(QColor, expected);
    // The function runs once per row, but the untouched default can be seen just before the first
    // setter call. The static flag limits that check to the first row.
    static bool first = true;
    if (first) {
        QCOMPARE(Markers::defaultMarkerColor(), QColor(Qt::green));
        QCOMPARE(Markers::defaultMarkerColor(), QColor(0x00, 0xff, 0x00));
        first = false;
    }
    // Yellow appears in no row's expected result, so a setter call that was ignored would be
    // noticed. In the invalid row the default has to go from yellow to green.
    Markers::setDefaultMarkerColor(Qt::yellow);
    Markers::setDefaultMarkerColor(set);
    QCOMPARE(Markers::defaultMarkerColor(), expected);
}

// Setting a null string makes the text empty again, which also leaves the process-wide default as
// it was found.
void TestMarkerListEntry::defaultText()
{
    QVERIFY(Markers::defaultMarkerText().isEmpty());
    Markers::setDefaultMarkerText(QStringLiteral("Check focus"));
    QCOMPARE(Markers::defaultMarkerText(), QStringLiteral("Check focus"));
    Markers::setDefaultMarkerText(QString());
    QVERIFY(Markers::defaultMarkerText().isEmpty());
}

// Runs on a QCoreApplication, so no display is needed; QColor and QImage work without one. The moc
// file is included below because the Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(TestMarkerListEntry)
#include "tst_markerlistentry.moc"
