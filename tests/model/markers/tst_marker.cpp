// One marker of a sequence's list: which record it writes, what its setters mark, and how
// refreshes compare and copy markers.
#include "model/markers/Marker.h"

#include <QtTest>

using Markers::Marker;

namespace {

// Counts frames from zero at 25 fps, so at(12) lies within the first second and at(40) is one
// second and 15 frames.
Media::Timecode at(int frames)
{
    return Media::Timecode::fromFrameCount(frames, Media::FrameRate(25, 1, false));
}

} // namespace

// A Marker carries both a sequence record and a capture record, and isSequenceMarker tells which
// one is active. Most tests therefore run once for each kind and also look at the inactive record.
class TestMarker : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void setterMarks_data();
    void setterMarks();
    void sequenceTimeIsNeverSentAlone();
    void compareAndCopy_data();
    void compareAndCopy();
};

void TestMarker::construction_data()
{
    QTest::addColumn<bool>("sequenceKind");
    QTest::newRow("sequence marker") << true;
    QTest::newRow("capture marker") << false;
}

// Covers the default marker, the constructor from values and the two constructors from records.
// Local ids run on by one with each marker constructed from values or a record, whatever its kind,
// so no other marker may be created between two whose ids are compared.
void TestMarker::construction()
{
    QFETCH(bool, sequenceKind);
    const Marker empty;
    QCOMPARE(empty.id(), -1);
    QCOMPARE(empty.entryID, -1);
    QVERIFY(!empty.isSequenceMarker);
    QVERIFY(!empty.hasDatabaseEntryID());

    const Marker marker(sequenceKind, at(12), QStringLiteral("note"), Qt::red);
    QCOMPARE(marker.isSequenceMarker, sequenceKind);
    QCOMPARE(marker.time(), at(12));
    QCOMPARE(marker.comments(), QStringLiteral("note"));
    QCOMPARE(marker.color(), QColor(Qt::red));
    QCOMPARE(marker.entryID, -1);
    QCOMPARE(marker.databaseEntryID(), -1);
    // The other record stays empty.
    if (sequenceKind) {
        QCOMPARE(marker.sequenceMarker.inTime(), at(12));
        QVERIFY(marker.captureMarker.comment().isEmpty());
    } else {
        QCOMPARE(marker.captureMarker.time(), at(12));
        QVERIFY(marker.sequenceMarker.comment().isEmpty());
    }
    const Marker next(sequenceKind, at(0), QString(), QColor());
    QCOMPARE(next.id(), marker.id() + 1);

    // A marker built from a record takes its kind from the record's type, and databaseEntryID()
    // then reads the id from that record.
    Qorm::SequenceMarkerData record;
    record.setDatabaseEntryID(8);
    const Marker fromSequenceRecord(record);
    QVERIFY(fromSequenceRecord.isSequenceMarker);
    QCOMPARE(fromSequenceRecord.databaseEntryID(), 8);
    Qorm::OldCaptureMarker capture(at(3), QStringLiteral("c"), Qt::blue);
    capture.setDatabaseEntryID(9);
    const Marker fromCaptureRecord(capture);
    QVERIFY(!fromCaptureRecord.isSequenceMarker);
    QCOMPARE(fromCaptureRecord.databaseEntryID(), 9);
    QCOMPARE(fromCaptureRecord.id(), fromSequenceRecord.id() + 1);
}

// Setting a value equal to the present one leaves the marker unmarked. Custom data differs by
// overload: replacing the whole map marks nothing, while setting a single key does.
void TestMarker::setterMarks_data()
{
    QTest::addColumn<bool>("sequenceKind");
    QTest::addColumn<int>("change"); // 0 same comment, 1 comment, 2 same colour, 3 colour, 4 custom map, 5 custom value
    QTest::addColumn<bool>("marked");
    for (bool sequenceKind : {true, false}) {
        const char *kind = sequenceKind ? "sequence" : "capture";
        QTest::addRow("%s: same comment", kind) << sequenceKind << 0 << false;
        QTest::addRow("%s: new comment", kind) << sequenceKind << 1 << true;
        QTest::addRow("%s: same colour", kind) << sequenceKind << 2 << false;
        QTest::addRow("%s: new colour", kind) << sequenceKind << 3 << true;
        QTest::addRow("%s: custom map", kind) << sequenceKind << 4 << false;
        QTest::addRow("%s: custom value", kind) << sequenceKind << 5 << true;
    }
}

void TestMarker::setterMarks()
{
    QFETCH(bool, sequenceKind);
    QFETCH(int, change);
    QFETCH(bool, marked);
    Marker marker(sequenceKind, at(1), QStringLiteral("a"), Qt::red);
    // Both records start unmarked, so whatever construction marked can't be mistaken for the
    // effect of the one setter under test.
    marker.sequenceMarker.clearDirty();
    marker.captureMarker.clearDirty();
    switch (change) {
    case 0:
        marker.setComments(QStringLiteral("a"));
        break;
    case 1:
        marker.setComments(QStringLiteral("b"));
        break;
    case 2:
        marker.setColor(Qt::red);
        break;
    case 3:
        marker.setColor(Qt::blue);
        break;
    case 4:
        // The map must be readable afterwards although needsUpdate() stays false, so the value is
        // checked here and the mark after the switch.
        marker.setCustomData(QMap<QString, QVariant> {{QStringLiteral("k"), 1}});
        QCOMPARE(marker.customData().value(QStringLiteral("k")), QVariant(1));
        break;
    default:
        marker.setCustomData(QStringLiteral("k"), 2);
        QCOMPARE(marker.customData().value(QStringLiteral("k")), QVariant(2));
        break;
    }
    QCOMPARE(marker.needsUpdate(), marked);
    // Only the active record changes.
    QVERIFY(!(sequenceKind ? marker.captureMarker : static_cast<const Qorm::SystemData &>(marker.sequenceMarker))
                 .isDirty());
}

// For a sequence marker a new time alone doesn't call for an update, whereas for a capture marker
// it does. The middle part covers the order in which a change of the time in the entry comes
// first.
void TestMarker::sequenceTimeIsNeverSentAlone()
{
    Marker marker(true, at(1), QString(), QColor());
    marker.sequenceMarker.clearDirty();
    marker.setTime(at(40));
    QCOMPARE(marker.time(), at(40));
    QVERIFY(!marker.needsUpdate());
    // A new anchor not sent yet keeps its mark through a later time change.
    marker.sequenceMarker.setTimeInSequenceEntry(at(7));
    // A setTime() that simply cleared the in-time field after writing would pass the check above
    // but lose the pending change here.
    marker.setTime(at(41));
    QVERIFY(marker.sequenceMarker.isDirty(Qorm::LogEntryFieldInTime));

    Marker capture(false, at(1), QString(), QColor());
    capture.captureMarker.clearDirty();
    capture.setTime(at(40));
    QVERIFY(capture.needsUpdate());
}

// The number picks the one property that differs. Row 0 changes none of the compared ones, and the
// entry rows exist for sequence markers only.
void TestMarker::compareAndCopy_data()
{
    QTest::addColumn<bool>("sequenceKind");
    QTest::addColumn<int>("difference"); // 0 none compared, 1 comment, 2 time, 3 colour, 4 entry, 5 time in entry
    QTest::addColumn<bool>("equal");
    QTest::newRow("sequence: custom, user and ids differ") << true << 0 << true;
    QTest::newRow("sequence: comment") << true << 1 << false;
    QTest::newRow("sequence: time") << true << 2 << false;
    QTest::newRow("sequence: colour") << true << 3 << false;
    QTest::newRow("sequence: entry") << true << 4 << false;
    QTest::newRow("sequence: time in entry") << true << 5 << false;
    QTest::newRow("capture: custom and ids differ") << false << 0 << true;
    QTest::newRow("capture: comment") << false << 1 << false;
    QTest::newRow("capture: time") << false << 2 << false;
    QTest::newRow("capture: colour") << false << 3 << false;
}

void TestMarker::compareAndCopy()
{
    QFETCH(bool, sequenceKind);
    QFETCH(int, difference);
    QFETCH(bool, equal);
    Marker mine(sequenceKind, at(5), QStringLiteral("c"), Qt::red);
    Marker theirs(sequenceKind, at(5), QStringLiteral("c"), Qt::red);
    // Both markers start on the same entry in the Marker field and in the sequence record, so case
    // 4 changes the two together.
    mine.entryID = theirs.entryID = 4;
    mine.sequenceMarker.setSequenceEntryID(102);
    theirs.sequenceMarker.setSequenceEntryID(102);
    // These differences are present in every row: custom value, record id and user must not count
    // in the comparison. That is why row 0 still expects equal markers.
    theirs.setCustomData(QStringLiteral("k"), 1);
    theirs.sequenceMarker.setDatabaseEntryID(77);
    theirs.captureMarker.setDatabaseEntryID(77);
    theirs.sequenceMarker.setUser(QStringLiteral("bob"));
    switch (difference) {
    case 1:
        theirs.setComments(QStringLiteral("other"));
        break;
    case 2:
        theirs.setTime(at(6));
        break;
    case 3:
        theirs.setColor(Qt::blue);
        break;
    case 4:
        theirs.entryID = 5;
        theirs.sequenceMarker.setSequenceEntryID(103);
        break;
    case 5:
        theirs.sequenceMarker.setTimeInSequenceEntry(at(9));
        break;
    default:
        break;
    }
    QCOMPARE(mine.metaDataIsEqual(&theirs), equal);
    // A null marker is a permitted argument and compares as different.
    QVERIFY(!mine.metaDataIsEqual(nullptr));
    // The edit makes the markers differ in every row and leaves a mark. Without it, row 0 would
    // pass even if the copy did nothing. Copying has to overwrite the comment and clear the mark,
    // so a pending local edit is given up.
    mine.setComments(QStringLiteral("edited"));
    mine.copyMetaDataFrom(&theirs);
    QVERIFY(mine.metaDataIsEqual(&theirs));
    QVERIFY(!mine.needsUpdate());
    // Custom values and ids are the marker's own.
    QVERIFY(mine.customData().isEmpty());
    // The record id 77 of the source is not taken over, but its user is, although the comparison
    // ignores users.
    QCOMPARE(mine.databaseEntryID(), -1);
    if (sequenceKind)
        QCOMPARE(mine.sequenceMarker.user(), QStringLiteral("bob"));
}

QTEST_GUILESS_MAIN(TestMarker)
#include "tst_marker.moc"
