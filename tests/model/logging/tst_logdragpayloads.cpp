/*
 * Tests the byte layouts in which log entries, clip ranges and preview ids travel through a drag,
 * and the readers that take them back. Hand-written hex for one record, and the same record as a
 * value, are shared by the tests, so writers and readers are checked against fixed bytes and not
 * merely against each other. Damaged or cut payloads must make a reader return false and leave the
 * caller's result as it was. The last test puts two payloads in one mime object and compares
 * reading them in the same process with reading their serialised bytes.
 */
#include "model/dragexport/DragPayload.h"
#include "model/logging/LogDragPayloads.h"
#include "model/sequences/SequenceEntry.h"
#include "util/images/UtilImage.h"

#include <QtTest>

using Logging::ClipMarkInOut;
using Logging::LogEntryRecord;
using Logging::PreviewLogId;

namespace {

// Builds on a fixed rate of 25/1 with the last flag false, the same rate the hex constants carry.
// Changing the rate here means changing their last nine bytes too.
Media::Timecode tc(int hours, int minutes, int seconds, int frames)
{
    return Media::Timecode(hours, minutes, seconds, frames, Media::FrameRate(25, 1, false));
}

QImage picture(QRgb colour)
{
    // RGB32 has no alpha, so a PNG of it reads back in the same format. QImage equality compares
    // format as well as pixels, so a format that PNG reading changes would fail the round trips.
    QImage image(6, 4, QImage::Format_RGB32);
    // A new QImage of a given size holds uninitialised pixels, so the fill is what makes
    // comparisons repeatable.
    image.fill(colour);
    return image;
}

// 10:00:00:00 and 10:00:01:12 at 25 frames, as the stream writes them.
const QByteArray tenHours = QByteArray::fromHex("0000000a000000000000000000000000"
                                                "000000190000000100");
// A timecode takes 25 bytes: hours, minutes, seconds and frames as big-endian 32-bit integers,
// then nine bytes of rate. Here the seconds are 1 and the frames 0c, which is 12; the rate is 0x19
// = 25 over 1, then a zero byte for the flag. These constants must stand before the record below,
// which is built from them when the program starts.
const QByteArray tenHoursAndABit = QByteArray::fromHex("0000000a00000000000000010000000c"
                                                       "000000190000000100");
// Clip 40, the two times above, "Go", a null comment, log entry 7, no picture.
const QByteArray oneRecord = QByteArray::fromHex("00000028") + tenHours + tenHoursAndABit
    + QByteArray::fromHex("00000004"
                          "0047006f"
                          "ffffffff"
                          "00000007"
                          "00000000");

// The value form of the record bytes above; the two must change together. The null comment
// matters: it is written as ffffffff, whereas an empty string would be written as length zero.
const LogEntryRecord goRecord {40, tc(10, 0, 0, 0), tc(10, 0, 1, 12), "Go", QString(), 7, QImage()};

// An 8000 x 8000 PNG of a few dozen bytes: its pixels would take 256 MB.
const QByteArray hugePng
    = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200001f4000001f40080600000006f1adf400"
                          "00000c49444154789c6360a00c000000400001b7347cef0000000049454e44ae426082");

// Names the reader a data row is meant for, so that refusals and cuts of all three payloads can
// share one table and one test body.
enum class Payload { List, Range, Preview };

// Gives only the verdict of the reader; what was read is dropped. Tests that care about the values
// call the readers themselves.
bool readsWhole(Payload kind, const QByteArray &bytes)
{
    QList<LogEntryRecord> records;
    ClipMarkInOut range;
    PreviewLogId ids;
    // A new kind needs its own case here. Without one it would fall to the final false, which
    // counts as refused, and its refusal rows would pass with no reader called.
    switch (kind) {
    case Payload::List:
        return Logging::readLogEntryList(bytes, &records);
    case Payload::Range:
        return Logging::readClipMarkInOut(bytes, &range);
    case Payload::Preview:
        return Logging::readPreviewLogId(bytes, &ids);
    }
    return false;
}

} // namespace

// Lets both types travel through the columns of QtTest's data tables. The macro must stand at
// global scope, outside the unnamed namespace, and before the first use in a column.
Q_DECLARE_METATYPE(Payload)
Q_DECLARE_METATYPE(QList<LogEntryRecord>)

class TestLogDragPayloads : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots in order of declaration and pairs each _data slot with its
    // test by name, so both names have to change together.
    void logEntryListGolden_data();
    void logEntryListGolden();
    void rangeAndPreviewGolden();
    void picturesKeepTheirPlace();
    void recordOfASequenceEntry();
    void refusedPayloads_data();
    void refusedPayloads();
    void everyCutIsRefused_data();
    void everyCutIsRefused();
    void refusalLeavesResultsAlone();
    void bytesAfterTheFieldsAreNotRead();
    void ownPayloadReadsAsItsBytes_data();
    void ownPayloadReadsAsItsBytes();
};

void TestLogDragPayloads::logEntryListGolden_data()
{
    QTest::addColumn<QList<LogEntryRecord>>("records");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("no records") << QList<LogEntryRecord>() << QByteArray::fromHex("00000000");
    QTest::newRow("one record") << QList<LogEntryRecord> {goRecord} << QByteArray::fromHex("00000001") + oneRecord;
    // Covers the values that mean nothing is there: both ids of -1 and the null name each become
    // ffffffff. String lengths count bytes of UTF-16, so the single character é has length 2 and
    // the bytes 00e9.
    LogEntryRecord unstored = goRecord;
    unstored.clipId = -1;
    unstored.logEntryId = -1;
    unstored.name = QString();
    unstored.comment = QStringLiteral("é");
    QTest::newRow("unstored entry without a clip")
        << QList<LogEntryRecord> {goRecord, unstored}
        << QByteArray::fromHex("00000002") + oneRecord + QByteArray::fromHex("ffffffff") + tenHours + tenHoursAndABit
            + QByteArray::fromHex("ffffffff"
                                  "00000002"
                                  "00e9"
                                  "ffffffff"
                                  "00000000");
}

void TestLogDragPayloads::logEntryListGolden()
{
    QFETCH(QList<LogEntryRecord>, records);
    QFETCH(QByteArray, bytes);

    // Compared as hex so that a failure prints readable bytes.
    QCOMPARE(Logging::writeLogEntryList(records).toHex(), bytes.toHex());
    // Starts with a record already in the list, to show that reading replaces the contents and
    // does not append. In the row without records, the size must go from 1 to 0.
    QList<LogEntryRecord> read {goRecord};
    QVERIFY(Logging::readLogEntryList(bytes, &read));
    QCOMPARE(read.size(), records.size());
    for (int i = 0; i < read.size(); ++i)
        QVERIFY2(read.at(i) == records.at(i), qPrintable(QString::number(i)));
}

void TestLogDragPayloads::rangeAndPreviewGolden()
{
    // Same order as the start of a list record, but with no count in front and no texts or log
    // entry id: 4 + 25 + 25 + 4 = 58 bytes, the last four saying that no picture follows.
    const QByteArray rangeBytes
        = QByteArray::fromHex("00000028") + tenHours + tenHoursAndABit + QByteArray::fromHex("00000000");
    QCOMPARE(
        Logging::writeClipMarkInOut({40, tc(10, 0, 0, 0), tc(10, 0, 1, 12), QImage()}).toHex(), rangeBytes.toHex());
    ClipMarkInOut range;
    QVERIFY(Logging::readClipMarkInOut(rangeBytes, &range));
    QCOMPARE(range.clipId, 40);
    QCOMPARE(range.in, tc(10, 0, 0, 0));
    QCOMPARE(range.out, tc(10, 0, 1, 12));
    QVERIFY(range.picture.isNull());

    const QByteArray previewBytes = QByteArray::fromHex("00000028"
                                                        "00000007");
    QCOMPARE(Logging::writePreviewLogId({40, 7}).toHex(), previewBytes.toHex());
    PreviewLogId ids;
    QVERIFY(Logging::readPreviewLogId(previewBytes, &ids));
    QCOMPARE(ids.clipId, 40);
    QCOMPARE(ids.logEntryId, 7);
}

// A picture is PNG of its own length: the fields after it must still be read from their place.
void TestLogDragPayloads::picturesKeepTheirPlace()
{
    // The ids 41 and 8 and the other colour make the second record differ from the first. It comes
    // out right only if reading the first picture stops exactly at the end of its PNG.
    LogEntryRecord first = goRecord;
    first.thumbnail = picture(qRgb(200, 30, 10));
    LogEntryRecord second = goRecord;
    second.clipId = 41;
    second.logEntryId = 8;
    second.thumbnail = picture(qRgb(0, 90, 250));
    const QByteArray bytes = Logging::writeLogEntryList({first, second});
    // The stream's mark of a picture, then PNG.
    QCOMPARE(bytes.mid(4 + 70, 12).toHex(),
        QByteArray("00000001"
                   "89504e470d0a1a0a"));

    QList<LogEntryRecord> read;
    QVERIFY(Logging::readLogEntryList(bytes, &read));
    QCOMPARE(read.size(), 2);
    QVERIFY(read.at(0) == first);
    QVERIFY(read.at(1) == second);

    // The out point, 00:01:00:00, lies before the in point, 23:59:00:00. The reader must accept a
    // range that runs over midnight, so in <= out is no rule of this payload.
    const ClipMarkInOut range {40, tc(23, 59, 0, 0), tc(0, 1, 0, 0), first.thumbnail};
    ClipMarkInOut readRange;
    QVERIFY(Logging::readClipMarkInOut(Logging::writeClipMarkInOut(range), &readRange));
    QCOMPARE(readRange.picture, first.thumbnail);
    QCOMPARE(readRange.out, tc(0, 1, 0, 0));
}

// The drag names the stored log entry through the entry's log-entry id.
void TestLogDragPayloads::recordOfASequenceEntry()
{
    // The entry has a null clip, which the record shows as clip id -1. Mind the argument order:
    // here the picture comes before the comment, while in the record it is the last field.
    Qorm::SequenceEntry entry(Qorm::ClipPtr(), tc(10, 0, 0, 0), tc(10, 0, 1, 12), "Go", picture(qRgb(1, 2, 3)), "Note");
    QCOMPARE(entry.logEntryID(), -1);
    entry.setLogEntryID(7);
    QCOMPARE(entry.logEntryID(), 7);

    const LogEntryRecord expected {-1, tc(10, 0, 0, 0), tc(10, 0, 1, 12), "Go", "Note", 7, picture(qRgb(1, 2, 3))};
    QVERIFY(Logging::logEntryRecord(entry) == expected);
    // The overload taking sequence entries must give the same bytes as the one taking records, so
    // a reader cannot tell which of them wrote the payload.
    QCOMPARE(Logging::writeLogEntryList(QList<Qorm::SequenceEntry> {entry}), Logging::writeLogEntryList({expected}));
}

void TestLogDragPayloads::refusedPayloads_data()
{
    QTest::addColumn<Payload>("kind");
    QTest::addColumn<QByteArray>("bytes");

    // Frame 0x63 is 99, while at 25 frames a second the frames run from 0 to 24. The size is
    // right, so only a check of the value can refuse it.
    const QByteArray badFrame = QByteArray::fromHex("0000000a000000000000000000000063"
                                                    "000000190000000100");
    QTest::newRow("list: empty") << Payload::List << QByteArray();
    // A count is not to be believed before it is held against the bytes present. The shortest
    // record, with null texts and no picture, takes 70 bytes; 2^31 - 1 times 70 does not fit in 32
    // bits, so a check multiplying in int would overflow.
    QTest::newRow("list: count 2^31 - 1 over one record")
        << Payload::List << QByteArray::fromHex("7fffffff") + oneRecord;
    QTest::newRow("list: count -2^31") << Payload::List << QByteArray::fromHex("80000000") + oneRecord;
    QTest::newRow("list: count -1") << Payload::List << QByteArray::fromHex("ffffffff");
    QTest::newRow("list: two counted, one there") << Payload::List << QByteArray::fromHex("00000002") + oneRecord;
    // Two of these records make 148 bytes, while three need at least 210. Two whole records can be
    // read before the third is found missing, and the list must still be refused.
    QTest::newRow("list: three counted in the bytes of two short records")
        << Payload::List << QByteArray::fromHex("00000003") + oneRecord + oneRecord;
    // The length 7ffffffe is even, so it cannot be refused for being odd; it is refused because it
    // runs past the end of the payload.
    QTest::newRow("list: a name longer than the payload") << Payload::List
                                                          << QByteArray::fromHex("00000001"
                                                                                 "00000028")
            + tenHours + tenHoursAndABit
            + QByteArray::fromHex("7ffffffe"
                                  "0047006f"
                                  "ffffffff"
                                  "00000007"
                                  "00000000");
    // A UTF-16 unit takes two bytes, so a length of 3 cannot be a string, although the three bytes
    // are there.
    QTest::newRow("list: a name of odd length") << Payload::List
                                                << QByteArray::fromHex("00000001"
                                                                       "00000028")
            + tenHours + tenHoursAndABit
            + QByteArray::fromHex("00000003"
                                  "004700"
                                  "ffffffff"
                                  "00000007"
                                  "00000000");
    QTest::newRow("list: frame 99 at 25") << Payload::List
                                          << QByteArray::fromHex("00000001"
                                                                 "00000028")
            + badFrame + tenHoursAndABit
            + QByteArray::fromHex("ffffffff"
                                  "ffffffff"
                                  "00000007"
                                  "00000000");
    // The mark promises a picture, but the eight bytes after it are not a PNG signature. This must
    // refuse the whole list, not give a record with a null picture.
    QTest::newRow("list: a picture that is no PNG") << Payload::List
                                                    << QByteArray::fromHex("00000001"
                                                                           "00000028")
            + tenHours + tenHoursAndABit
            + QByteArray::fromHex("ffffffff"
                                  "ffffffff"
                                  "00000007"
                                  "00000001"
                                  "0000000000000000");
    QTest::newRow("list: a picture larger than its bytes") << Payload::List
                                                           << QByteArray::fromHex("00000001"
                                                                                  "00000028")
            + tenHours + tenHoursAndABit
            + QByteArray::fromHex("ffffffff"
                                  "ffffffff"
                                  "00000007"
                                  "00000001")
            + hugePng;
    // A real picture, within its bytes, but wider than any picture from outside may be.
    LogEntryRecord wide = goRecord;
    // Only one pixel high, so the picture stays small in memory and in bytes, and its width alone
    // breaks the limit.
    wide.thumbnail = QImage(UtilImage::MaximumSide + 1, 1, QImage::Format_RGB32);
    wide.thumbnail.fill(Qt::blue);
    // The writer does not apply the cap, which is why it can produce these bytes; the limit is
    // enforced on reading.
    QTest::newRow("list: a picture wider than the caps") << Payload::List << Logging::writeLogEntryList({wide});
    QTest::newRow("range: a picture wider than the caps")
        << Payload::Range << Logging::writeClipMarkInOut({40, tc(10, 0, 0, 0), tc(10, 0, 1, 12), wide.thumbnail});
    // The bad timecode stands in the out field here, after a good in, while the list row above has
    // it in the start field.
    QTest::newRow("range: frame 99 at 25")
        << Payload::Range << QByteArray::fromHex("00000028") + tenHours + badFrame + QByteArray::fromHex("00000000");
    QTest::newRow("range: a picture larger than its bytes")
        << Payload::Range
        << QByteArray::fromHex("00000028") + tenHours + tenHoursAndABit + QByteArray::fromHex("00000001") + hugePng;
    QTest::newRow("preview: one id") << Payload::Preview << QByteArray::fromHex("00000028");
}

void TestLogDragPayloads::refusedPayloads()
{
    QFETCH(Payload, kind);
    QFETCH(QByteArray, bytes);
    QVERIFY(!readsWhole(kind, bytes));
}

void TestLogDragPayloads::everyCutIsRefused_data()
{
    QTest::addColumn<Payload>("kind");
    QTest::addColumn<QByteArray>("bytes");

    LogEntryRecord pictured = goRecord;
    pictured.thumbnail = picture(qRgb(9, 9, 9));
    // The record with a picture comes last, so the cuts fall inside plain fields, between the
    // records and at each byte of the PNG.
    QTest::newRow("list") << Payload::List << Logging::writeLogEntryList({goRecord, pictured});
    QTest::newRow("range") << Payload::Range
                           << Logging::writeClipMarkInOut({40, tc(10, 0, 0, 0), tc(10, 0, 1, 12), pictured.thumbnail});
    QTest::newRow("preview") << Payload::Preview << Logging::writePreviewLogId({40, 7});
}

// Whatever the length a payload is cut to, the reader refuses it rather than read zeros.
void TestLogDragPayloads::everyCutIsRefused()
{
    QFETCH(Payload, kind);
    QFETCH(QByteArray, bytes);
    // The uncut payload must be readable first. Otherwise a payload refused for some other reason
    // would pass every cut below without testing the length.
    QVERIFY(readsWhole(kind, bytes));
    for (int length = 0; length < bytes.size(); ++length)
        QVERIFY2(!readsWhole(kind, bytes.left(length)), qPrintable(QString::number(length)));
}

void TestLogDragPayloads::refusalLeavesResultsAlone()
{
    QList<LogEntryRecord> records {goRecord};
    // The first of the two counted records is complete and readable, so a reader that filled the
    // caller's list as it went would be caught here.
    QVERIFY(!Logging::readLogEntryList(QByteArray::fromHex("00000002") + oneRecord, &records));
    QCOMPARE(records.size(), 1);
    QVERIFY(records.first() == goRecord);

    ClipMarkInOut range {5, tc(1, 0, 0, 0), tc(2, 0, 0, 0), QImage()};
    // These 29 bytes hold a whole clip id of 40 and a whole in point, but no out point. Neither
    // may reach the caller: the clip id stays 5 and the in point 01:00:00:00.
    QVERIFY(!Logging::readClipMarkInOut(QByteArray::fromHex("00000028") + tenHours, &range));
    QCOMPARE(range.clipId, 5);
    QCOMPARE(range.in, tc(1, 0, 0, 0));

    PreviewLogId ids {3, 4};
    // Six of the eight bytes: the first id is whole and the second is cut in half, yet both keep
    // their old values.
    QVERIFY(!Logging::readPreviewLogId(QByteArray::fromHex("000000280000"), &ids));
    QCOMPARE(ids.clipId, 3);
    QCOMPARE(ids.logEntryId, 4);
}

void TestLogDragPayloads::bytesAfterTheFieldsAreNotRead()
{
    QList<LogEntryRecord> records;
    // Trailing bytes are no reason to refuse, in contrast to missing ones. The count decides where
    // reading ends.
    QVERIFY(Logging::readLogEntryList(QByteArray::fromHex("00000001") + oneRecord + "tail", &records));
    QCOMPARE(records.size(), 1);
    PreviewLogId ids;
    QVERIFY(Logging::readPreviewLogId(QByteArray::fromHex("00000028"
                                                          "00000007"
                                                          "00000009"),
        &ids));
    QCOMPARE(ids.logEntryId, 7);
}

// A drag of this process read from its own payload gives the records its bytes hold, the
// pictures themselves; skipped, none; the first record alone, its fields.
void TestLogDragPayloads::ownPayloadReadsAsItsBytes_data()
{
    QTest::addColumn<QList<LogEntryRecord>>("records");

    // Null texts and ids of -1 leave the picture as the only thing of any size in this record.
    LogEntryRecord bare {-1, tc(10, 0, 0, 0), tc(10, 0, 1, 12), QString(), QString(), -1, picture(qRgb(9, 9, 9))};
    LogEntryRecord pictured = goRecord;
    pictured.thumbnail = picture(qRgb(200, 30, 10));
    pictured.comment = QStringLiteral("Note");
    QTest::newRow("no records") << QList<LogEntryRecord>();
    QTest::newRow("no picture") << QList<LogEntryRecord> {goRecord};
    // Its bytes written at once are fewer than those of a record without picture.
    QTest::newRow("a picture and no texts") << QList<LogEntryRecord> {bare};
    QTest::newRow("pictures and none") << QList<LogEntryRecord> {pictured, goRecord, bare, goRecord, pictured};
}

void TestLogDragPayloads::ownPayloadReadsAsItsBytes()
{
    QFETCH(QList<LogEntryRecord>, records);

    // Takes the list by value, so clearing the pictures leaves the caller's records as they were.
    const auto withoutPictures = [](QList<LogEntryRecord> list) {
        for (LogEntryRecord &record : list)
            record.thumbnail = QImage();
        return list;
    };
    // One mime object carries both formats, built from the same records, so each reader has to
    // pick its own format.
    DeferredMimeData data;
    data.setPayload(QLatin1String(Logging::DragMime::LogEntryList), Logging::logEntryListPayload(records));
    QList<Logging::SequenceEntryRecord> entries;
    for (const LogEntryRecord &record : records) {
        Logging::SequenceEntryRecord entry;
        entry.clipId = record.clipId;
        entry.start = record.start;
        entry.end = record.end;
        entry.name = record.name;
        entry.entryId = record.logEntryId;
        entry.thumbnail = record.thumbnail;
        entry.comment = record.comment;
        entries << entry;
    }
    data.setPayload(QLatin1String(Logging::DragMime::SequenceEntryList), Logging::sequenceEntryListPayload(entries));

    QList<LogEntryRecord> own;
    QVERIFY(Logging::readLogEntryList(&data, &own));
    QCOMPARE(own.size(), records.size());
    for (int i = 0; i < records.size(); ++i) {
        QVERIFY(own.at(i) == records.at(i));
        // Copies of a QImage that share their data have the same cache key, while an image decoded
        // from PNG gets a new one. Equal keys therefore show that the picture itself was handed
        // over, not encoded and decoded. Null images all have the key 0, so records without a
        // picture pass as well.
        QCOMPARE(own.at(i).thumbnail.cacheKey(), records.at(i).thumbnail.cacheKey());
    }
    QList<LogEntryRecord> skipped;
    QVERIFY(Logging::readLogEntryList(&data, &skipped, Logging::Pictures::Skipped));
    QVERIFY(skipped == withoutPictures(records));
    LogEntryRecord first;
    // With no records there is no first one, so the call must return false; otherwise it fills in
    // the fields without the picture.
    QCOMPARE(Logging::readFirstLogEntry(&data, &first), !records.isEmpty());
    if (!records.isEmpty())
        QVERIFY(first == withoutPictures(records).first());

    QList<Logging::SequenceEntryRecord> ownEntries;
    QVERIFY(Logging::readSequenceEntryList(&data, &ownEntries));
    QCOMPARE(ownEntries.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(ownEntries.at(i).name, entries.at(i).name);
        QCOMPARE(ownEntries.at(i).comment, entries.at(i).comment);
        QCOMPARE(ownEntries.at(i).entryId, entries.at(i).entryId);
        QCOMPARE(ownEntries.at(i).thumbnail.cacheKey(), entries.at(i).thumbnail.cacheKey());
    }

    // The bytes other programs read hold the same.
    QList<LogEntryRecord> read;
    // Asking for the data of a format gives the serialised bytes. The pictures now come out of
    // PNG, so they are compared by content and not by cache key.
    QVERIFY(Logging::readLogEntryList(data.data(QLatin1String(Logging::DragMime::LogEntryList)), &read));
    QVERIFY(read == records);
    QCOMPARE(Logging::readFirstLogEntry(data.data(QLatin1String(Logging::DragMime::LogEntryList)), &first),
        !records.isEmpty());
    if (!records.isEmpty())
        QVERIFY(first == withoutPictures(records).first());
}

// Runs the tests with a QCoreApplication and no window system, which is enough because QImage
// needs no GUI application. The moc output is included below because the Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(TestLogDragPayloads)
#include "tst_logdragpayloads.moc"
