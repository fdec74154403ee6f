/*
 * Checks how a marker is placed in time, on a sequence or on one of its entries, and how that
 * shapes its JSON, its dirty marks and its comparisons. The marker keeps an in time and a time
 * within the entry, which share one mark; the sequence entry ID decides which of the two is
 * written. It builds on LogEntryData, whose fields are read first and can stop the reading.
 * markerOnEntry supplies the filled record, and the _data methods feed rows to the tests they are
 * named after.
 */
#include "records/projects/SequenceMarkerData.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;
using Media::FrameRate;
using Media::Timecode;

namespace {

// Serves both as a position on the sequence and as an offset into an entry: at(0, 2) is written as
// 00:00:02:00:25/1, with the frame rate at the end.
Timecode at(int hours, int seconds)
{
    return Timecode(hours, 0, seconds, 0, FrameRate(25, 1, false));
}

QVariant readJSON(const char *text)
{
    return JSON::JSONToVariant(QByteArray(text));
}

// Writes and parses again, so a reader meets the types that JSON text yields rather than those
// toJSON put in the variant.
QVariant throughText(const QVariant &value)
{
    return JSON::JSONToVariant(JSON::VariantToJSON(value));
}

// A marker on entry 4 of sequence 9, two seconds into the entry.
SequenceMarkerData markerOnEntry()
{
    // No in time and no capture ID are set. Setters such as setSequenceEntryID leave marks and
    // setSequenceID does not, so callers that study marks must clear or add them first.
    SequenceMarkerData marker;
    marker.setDatabaseEntryID(12);
    marker.setUuid(QUuid(QStringLiteral("{59d0c430-f990-ad4d-bbf9-f75aab1280ea}")));
    marker.setSequenceID(9);
    marker.setSequenceEntryID(4);
    marker.setTimeInSequenceEntry(at(0, 2));
    marker.setCreatedDate(QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::UTC));
    marker.setName(QStringLiteral("flash"), true);
    marker.setComment(QStringLiteral("check"));
    marker.setRating(4);
    marker.setColor(QColor(Qt::red));
    return marker;
}

// Collects the time keys that are present, in a fixed order. A key holding null counts too, so
// tests can tell a null time from a missing one.
QStringList timeKeys(const QVariantMap &map)
{
    QStringList keys;
    for (const char *key : {"in_time", "time_in_sequence", "time_in_sequence_entry"}) {
        if (map.contains(QLatin1String(key)))
            keys.append(QLatin1String(key));
    }
    return keys;
}

} // namespace

class TestSequenceMarkerData : public QObject
{
    Q_OBJECT

private slots:
    void fullForm();
    void dirtyForm();
    void timeKeyFollowsPlacement_data();
    void timeKeyFollowsPlacement();
    void fieldNumbers();
    void readingTimes_data();
    void readingTimes();
    void logEntryFailureStopsReading();
    void flattenDirtyFields_data();
    void flattenDirtyFields();
    void equivalentTo_data();
    void equivalentTo();
    void validity();
};

void TestSequenceMarkerData::fullForm()
{
    const SequenceMarkerData marker = markerOnEntry();
    QCOMPARE_GOLDEN(marker.toJSON(0), "records/projects/golden/sequencemarker-full.json");

    SequenceMarkerData read;
    QVERIFY(read.fromJSON(throughText(marker.toJSON(0))));
    QCOMPARE_GOLDEN(read.toJSON(0), "records/projects/golden/sequencemarker-full.json");
    QCOMPARE(read.databaseEntryID(), 12);
    QCOMPARE(read.uuid(), marker.uuid());
    QCOMPARE(read.sequenceID(), 9);
    QCOMPARE(read.sequenceEntryID(), 4);
    QCOMPARE(read.timeInSequenceEntry(), at(0, 2));
    QVERIFY(read.inTime().isNull());
    QCOMPARE(read.createdDate(), marker.createdDate());
    // The in time's mark is set although that time is null, because it also stands for the time in
    // the entry.
    for (int field : {LogEntryFieldInTime, LogEntryFieldCreatedDate, LogEntryFieldSequenceEntryID})
        QVERIFY(read.isDirty(field));
    QVERIFY(!read.isDirty(LogEntryFieldSequenceID));
}

void TestSequenceMarkerData::dirtyForm()
{
    SequenceMarkerData marker = markerOnEntry();
    marker.clearDirty();
    marker.setComment(QStringLiteral("checked"));
    marker.setCreatedDate(QDateTime(QDate(2024, 3, 2), QTime(8, 0), Qt::UTC));
    // The log entry's in time shares the time's mark, which is not set: no time key at all.
    QCOMPARE_GOLDEN(marker.toJSON(SystemData::DirtyOnly), "records/projects/golden/sequencemarker-dirty.json");

    // From 2 to 3 seconds: the change sets the shared mark, and entry 4 makes
    // time_in_sequence_entry the key that appears.
    marker.setTimeInSequenceEntry(at(0, 3));
    const QVariantMap dirty = marker.toJSON(SystemData::DirtyOnly).toMap();
    QCOMPARE(timeKeys(dirty), QStringList {QStringLiteral("time_in_sequence_entry")});
    QCOMPARE(dirty.value(QStringLiteral("time_in_sequence_entry")).toString(), QStringLiteral("00:00:03:00:25/1"));
}

void TestSequenceMarkerData::timeKeyFollowsPlacement_data()
{
    QTest::addColumn<int>("sequenceEntryID");
    QTest::addColumn<Timecode>("inTime");
    QTest::addColumn<Timecode>("timeInEntry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    // Both times are set, but without an entry only the in time is written.
    QTest::newRow("on the sequence") << -1 << at(10, 1) << at(0, 2) << "time_in_sequence"
                                     << QVariant(QStringLiteral("10:00:01:00:25/1"));
    // An ID of 0 counts as no entry, like -1. The null time still writes its key, and the 2
    // seconds in the entry do not stand in for it.
    QTest::newRow("entry 0 is the sequence, null time")
        << 0 << Timecode() << at(0, 2) << "time_in_sequence" << QVariant();
    QTest::newRow("on entry 4") << 4 << at(10, 1) << at(0, 2) << "time_in_sequence_entry"
                                << QVariant(QStringLiteral("00:00:02:00:25/1"));
    QTest::newRow("on entry 4, null time") << 4 << at(10, 1) << Timecode() << "time_in_sequence_entry" << QVariant();
}

void TestSequenceMarkerData::timeKeyFollowsPlacement()
{
    QFETCH(int, sequenceEntryID);
    QFETCH(Timecode, inTime);
    QFETCH(Timecode, timeInEntry);
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    SequenceMarkerData marker;
    marker.setSequenceEntryID(sequenceEntryID);
    marker.setInTime(inTime);
    marker.setTimeInSequenceEntry(timeInEntry);
    const QVariantMap map = marker.toJSON(0).toMap();
    QCOMPARE(timeKeys(map), QStringList {key});
    // An invalid QVariant in the value column means that the key must be there with a null value.
    QCOMPARE(SystemData::isNullValue(map.value(key)), !value.isValid());
    if (value.isValid())
        QCOMPARE(map.value(key), value);
    QCOMPARE(map.contains(QStringLiteral("sequence_entry_id")), sequenceEntryID > 0);
}

// The log entry's numbers, which the database layer uses for the marker table's columns.
void TestSequenceMarkerData::fieldNumbers()
{
    // Plain literals, so that a renumbered enumerator fails here instead of quietly moving to
    // another column.
    QCOMPARE(int(LogEntryFieldInTime), 3);
    QCOMPARE(int(LogEntryFieldCreatedDate), 6);
    QCOMPARE(int(LogEntryFieldSequenceEntryID), 15);
    QCOMPARE(int(LogEntryFieldSequenceID), 16);

    SequenceMarkerData marker;
    marker.setSequenceID(9);
    QVERIFY(!marker.isDirty());
    marker.setSequenceEntryID(4);
    QCOMPARE(marker.dirty(), QSet<int> {15});
    marker.clearDirty();
    // Values equal to the present ones, here 4 and a null time, add no mark.
    marker.setSequenceEntryID(4);
    marker.setTimeInSequenceEntry(Timecode());
    QVERIFY(!marker.isDirty());
    // The time in the entry marks 3, the in time's number; it has none of its own.
    marker.setTimeInSequenceEntry(at(0, 1));
    QCOMPARE(marker.dirty(), QSet<int> {3});
}

void TestSequenceMarkerData::readingTimes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Timecode>("inTime");
    QTest::addColumn<Timecode>("timeInEntry");
    QTest::addColumn<bool>("timeMarked");

    QTest::newRow("time in sequence") << QByteArray(R"({"time_in_sequence": "10:00:01:00:25/1"})") << at(10, 1)
                                      << Timecode() << true;
    // The time in the entry wins: 10:00:01:00 is dropped, not kept beside it.
    QTest::newRow("in time and time in entry: no in time")
        << QByteArray(R"({"in_time": "10:00:01:00:25/1", "time_in_sequence_entry": "00:00:02:00:25/1"})") << Timecode()
        << at(0, 2) << true;
    QTest::newRow("both time keys: no in time")
        << QByteArray(R"({"time_in_sequence": "10:00:01:00:25/1", "time_in_sequence_entry": "00:00:02:00:25/1"})")
        << Timecode() << at(0, 2) << true;
    // An empty string is passed over, so the 10:00:05:00 from the other key stays.
    QTest::newRow("empty time in sequence keeps the in time")
        << QByteArray(R"({"in_time": "10:00:05:00:25/1", "time_in_sequence": ""})") << at(10, 5) << Timecode() << true;
    // A null brings no time, so unlike the rows above it leaves no mark.
    QTest::newRow("null time in entry is no time")
        << QByteArray(R"({"time_in_sequence_entry": null})") << Timecode() << Timecode() << false;
}

void TestSequenceMarkerData::readingTimes()
{
    QFETCH(QByteArray, json);
    QFETCH(Timecode, inTime);
    QFETCH(Timecode, timeInEntry);
    QFETCH(bool, timeMarked);

    SequenceMarkerData marker;
    QVERIFY(marker.fromJSON(JSON::JSONToVariant(json)));
    QCOMPARE(marker.inTime(), inTime);
    QCOMPARE(marker.timeInSequenceEntry(), timeInEntry);
    QCOMPARE(marker.isDirty(LogEntryFieldInTime), timeMarked);
}

// A custom field that does not convert fails the log entry's reading: the marker reads none of
// its own keys, and the log entry's fields keep what was just read.
void TestSequenceMarkerData::logEntryFailureStopsReading()
{
    MessageCapture capture;
    SequenceMarkerData marker;
    // The declared type int cannot take "many". The IDs 12 and 4 would be read if the marker went
    // on, so the -1 values below show that it stopped.
    QVERIFY(!marker.fromJSON(readJSON(R"({"name": "n", "sequence_marker_id": 12, "sequence_entry_id": 4,
        "custom": {"take": "many"}, "customtypes": {"take": "int"}})")));
    QCOMPARE(marker.name(), QStringLiteral("n"));
    QCOMPARE(marker.databaseEntryID(), -1);
    QCOMPARE(marker.sequenceEntryID(), -1);
    QVERIFY(!capture.warnings().isEmpty());
}

void TestSequenceMarkerData::flattenDirtyFields_data()
{
    // The marked column lists the fields still marked after flattening, in ascending number, since
    // the test compares it with a sorted list.
    QTest::addColumn<Timecode>("otherTimeInEntry");
    QTest::addColumn<int>("otherSequenceEntryID");
    QTest::addColumn<int>("otherSequenceID");
    QTest::addColumn<bool>("sameDate");
    QTest::addColumn<QList<int>>("marked");

    // Equal records end with no marks, whatever marks the setters left.
    QTest::newRow("same") << at(0, 2) << 4 << 9 << true << QList<int> {};
    QTest::newRow("other time in entry") << at(0, 7) << 4 << 9 << true << QList<int> {LogEntryFieldInTime};
    QTest::newRow("other ids and date") << at(0, 2) << 5 << 8 << false
                                        << QList<int> {LogEntryFieldCreatedDate, LogEntryFieldSequenceEntryID,
                                               LogEntryFieldSequenceID};
}

void TestSequenceMarkerData::flattenDirtyFields()
{
    QFETCH(Timecode, otherTimeInEntry);
    QFETCH(int, otherSequenceEntryID);
    QFETCH(int, otherSequenceID);
    QFETCH(bool, sameDate);
    QFETCH(QList<int>, marked);

    SequenceMarkerData marker = markerOnEntry();
    // setSequenceID sets no mark, so it is added by hand; the first row then shows that an equal
    // sequence ID loses it.
    marker.markDirty(LogEntryFieldSequenceID);
    SequenceMarkerData other = markerOnEntry();
    other.setTimeInSequenceEntry(otherTimeInEntry);
    other.setSequenceEntryID(otherSequenceEntryID);
    other.setSequenceID(otherSequenceID);
    if (!sameDate)
        other.setCreatedDate(QDateTime());

    // A changed time ends marked even when it was not before.
    marker.clearDirty(LogEntryFieldInTime);
    marker.flattenDirtyFields(other);
    // QSet has no fixed order, so the numbers are sorted before comparing.
    QList<int> dirty = marker.dirty().values();
    std::sort(dirty.begin(), dirty.end());
    QCOMPARE(dirty, marked);
}

void TestSequenceMarkerData::equivalentTo_data()
{
    // Each row but the first changes at least one thing that equivalence looks at: the entry, the
    // sequence, a log entry field or the time.
    QTest::addColumn<int>("otherSequenceEntryID");
    QTest::addColumn<int>("otherSequenceID");
    QTest::addColumn<QString>("otherComment");
    QTest::addColumn<int>("otherSecondsInEntry");
    QTest::addColumn<bool>("equivalent");

    QTest::newRow("same place and log entry") << 4 << 9 << "check" << 2 << true;
    QTest::newRow("other entry") << 5 << 9 << "check" << 2 << false;
    QTest::newRow("other sequence") << 4 << 8 << "check" << 2 << false;
    QTest::newRow("other entry and sequence") << 5 << 8 << "check" << 2 << false;
    QTest::newRow("other comment") << 4 << 9 << "other" << 2 << false;
    QTest::newRow("other time in the entry") << 4 << 9 << "check" << 3 << false;
}

void TestSequenceMarkerData::equivalentTo()
{
    QFETCH(int, otherSequenceEntryID);
    QFETCH(int, otherSequenceID);
    QFETCH(QString, otherComment);
    QFETCH(int, otherSecondsInEntry);
    QFETCH(bool, equivalent);

    const SequenceMarkerData marker = markerOnEntry();
    SequenceMarkerData other = markerOnEntry();
    other.setTimeInSequenceEntry(at(0, otherSecondsInEntry));
    other.setSequenceEntryID(otherSequenceEntryID);
    other.setSequenceID(otherSequenceID);
    other.setComment(otherComment);
    // Ids, UUID and created date are not compared.
    other.setDatabaseEntryID(99);
    other.setUuid(QUuid::createUuid());
    other.setCreatedDate(QDateTime());
    QCOMPARE(marker.equivalentTo(other), equivalent);
    QCOMPARE(other.equivalentTo(marker), equivalent);
}

void TestSequenceMarkerData::validity()
{
    SequenceMarkerData marker = markerOnEntry();
    QCOMPARE(marker.captureID(), -1);
    QVERIFY(marker.isValid());
    // Asking through the base class has to give the marker's answer too, although no capture is
    // set.
    const LogEntryData &asLogEntry = marker;
    QVERIFY(asLogEntry.isValid());
    marker.setUuid(QUuid());
    QVERIFY(!marker.isValid());
    // A fresh marker, since the null UUID would already make the old one invalid and hide the
    // effect of ID 0.
    marker = markerOnEntry();
    marker.setDatabaseEntryID(0);
    QVERIFY(!marker.isValid());
}

QTEST_GUILESS_MAIN(TestSequenceMarkerData)
#include "tst_sequencemarkerdata.moc"
