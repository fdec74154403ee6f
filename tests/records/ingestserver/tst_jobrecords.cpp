/*
 * Pins down how the ingest records for job events, schedules, sequences and descriptions are
 * built, checked and converted. The first three go to a JSON map and back, and the tests compare
 * the exact keys, then look at what a read into a used object keeps or resets. Job descriptions go
 * through QDataStream instead and are held against the reference bytes of sampleJob(), including
 * lists whose count does not fit the data. The severity test changes the process-wide logging
 * rules and puts them back at its end.
 */
#include "IngestGolden.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include "records/ingestserver/JobDescription.h"
#include "records/ingestserver/JobEventData.h"
#include "records/ingestserver/JobScheduleData.h"
#include "records/ingestserver/JobSequenceData.h"

#include <QLoggingCategory>
#include <QtTest>

using namespace Ingest;

namespace {

using IngestGolden::sampleJob;
using IngestGolden::sampleJobBytes;
using IngestGolden::sourceA;
using IngestGolden::sourceB;

} // namespace

class TestJobRecords : public QObject
{
    Q_OBJECT

private slots:
    void eventSeverities_data();
    void eventSeverities();
    void eventConstructors();
    void eventJson();
    void eventFromJson();
    void eventDebug();
    void scheduleJson();
    void scheduleFromJson();
    void sequenceJson_data();
    void sequenceJson();
    void sequenceFromJson();
    void descriptionGolden();
    void descriptionAppendsSourceIds();
    void descriptionLists_data();
    void descriptionLists();
    void descriptionVariants();
};

void TestJobRecords::eventSeverities_data()
{
    QTest::addColumn<int>("severity");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("debugLine");

    QTest::newRow("none") << 0 << "none" << false;
    QTest::newRow("info") << 1 << "info" << false;
    QTest::newRow("warning") << 2 << "warning" << false;
    QTest::newRow("error") << 3 << "error" << false;
    QTest::newRow("7: spelled as the server does") << 7 << "unkown" << true;
}

void TestJobRecords::eventSeverities()
{
    QFETCH(int, severity);
    QFETCH(QString, text);
    QFETCH(bool, debugLine);
    // Enables the debug output of the records' category before the conversion, as the line for
    // severity 7 could otherwise be filtered out and not reach the capture.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.records.ingestserver.debug=true"));
    MessageCapture capture;
    QCOMPARE(JobEventData::severityToString(JobEventData::Severity(severity)), text);
    QCOMPARE(capture.texts(QtDebugMsg),
        debugLine ? QStringList {QStringLiteral("Unknown ingest job event severity %1").arg(severity)} : QStringList());
    if (!debugLine)
        QCOMPARE(int(JobEventData::severityFromString(text)), severity);
    // Matching is case sensitive, and text that matches no severity becomes none (0), not an
    // error: Warning gives 0 where warning gives 2.
    QCOMPARE(int(JobEventData::severityFromString(QStringLiteral("Warning"))), 0);
    QLoggingCategory::setFilterRules(QString());
}

void TestJobRecords::eventConstructors()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // With three arguments the second is the description, not the key; the key gets a fixed
    // placeholder and the time is the current one in UTC.
    const JobEventData short3(JobEventData::SeverityInfo, QStringLiteral("started"), QStringLiteral("state"));
    QCOMPARE(short3.messageKey(), QStringLiteral("UNKNOWN_MESSAGE_KEY"));
    QCOMPARE(short3.description(), QStringLiteral("started"));
    QCOMPARE(short3.type(), QStringLiteral("state"));
    QVERIFY(short3.timecode().isNull());
    QCOMPARE(short3.time().timeSpec(), Qt::UTC);
    // The second of slack allows for a time kept in whole seconds: a start at 12:00:00.900 still
    // accepts 12:00:00.000, since the limit is then 11:59:59.900.
    QVERIFY(short3.time() >= before.addSecs(-1));
    const Media::Timecode at(10, 0, 0, 0, Media::FrameRate(25, 1, false));
    const JobEventData full(JobEventData::SeverityError, "KEY", "failed", "disk", at);
    QCOMPARE(full.messageKey(), QStringLiteral("KEY"));
    QCOMPARE(full.timecode(), at);
    QVERIFY(full.isValid());
    // An event needs both a severity other than none and a description; this line takes away the
    // first, the next line the second.
    QVERIFY(!JobEventData(JobEventData::SeverityNone, "x", "t").isValid());
    QVERIFY(!JobEventData(JobEventData::SeverityError, "", "t").isValid());
    JobEventData cleared = full;
    cleared.clear();
    QVERIFY(cleared == JobEventData());
}

void TestJobRecords::eventJson()
{
    JobEventData event(JobEventData::SeverityWarning, QStringLiteral("DISK_LOW"), QStringLiteral("disk low"),
        QStringLiteral("storage"));
    // The 250 milliseconds do not survive: the JSON time has whole seconds, so the event read back
    // is at 12:30:15.000.
    event.setTime(QDateTime(QDate(2024, 3, 1), QTime(12, 30, 15, 250), Qt::UTC));
    QVariantMap map = event.toJSON().toMap();
    QCOMPARE(map,
        (QVariantMap {{"severity", "warning"}, {"message_key", "DISK_LOW"}, {"description", "disk low"},
            {"time", "2024-03-01T12:30:15Z"}, {"type", "storage"}}));
    JobEventData read;
    QVERIFY(read.fromJSON(map));
    QCOMPARE(read.severity(), JobEventData::SeverityWarning);
    QCOMPARE(read.messageKey(), event.messageKey());
    QCOMPARE(read.time(), QDateTime(QDate(2024, 3, 1), QTime(12, 30, 15), Qt::UTC));

    event.setTimecode(Media::Timecode(10, 1, 2, 3, Media::FrameRate(25, 1, false)));
    map = event.toJSON().toMap();
    QCOMPARE(map.value("timecode").toString(), QStringLiteral("10:01:02:03:25/1"));
    QVERIFY(read.fromJSON(map));
    QCOMPARE(read.timecode(), event.timecode());
    event.setTimecode(Media::Timecode(10, 1, 2, 3, Media::FrameRate(30000, 1001, true)));
    QVERIFY(read.fromJSON(event.toJSON()));
    QCOMPARE(read.timecode(), event.timecode());
    // Empty texts are written all the same; no type and no time leave their keys out.
    QCOMPARE(JobEventData().toJSON().toMap(),
        (QVariantMap {{"severity", "none"}, {"message_key", ""}, {"description", ""}}));
}

void TestJobRecords::eventFromJson()
{
    JobEventData event(JobEventData::SeverityError, "KEY", "text", "type");
    // Cleared first: absent keys leave defaults, an absent severity is none.
    QVERIFY(event.fromJSON(QVariantMap {{"description", "only"}}));
    QCOMPARE(event.severity(), JobEventData::SeverityNone);
    QCOMPARE(event.description(), QStringLiteral("only"));
    QVERIFY(event.messageKey().isEmpty());
    QVERIFY(event.type().isEmpty());
    QVERIFY(!event.time().isValid());
    // Bad values do not make the read fail: the capitalised severity falls back to none and the
    // unreadable timecode to a null one, while fromJSON still returns true.
    QVERIFY(event.fromJSON(QVariantMap {{"severity", "Error"}, {"timecode", "not a timecode"}}));
    QCOMPARE(event.severity(), JobEventData::SeverityNone);
    QVERIFY(event.timecode().isNull());
    QVERIFY(event.fromJSON(QVariant(QStringLiteral("no map"))));
    QVERIFY(event == JobEventData());
}

void TestJobRecords::eventDebug()
{
    MessageCapture capture;
    qDebug() << JobEventData(JobEventData::SeverityInfo, "K", "d", "t", Media::Timecode());
    const QString text = capture.texts(QtDebugMsg).value(0);
    // The space after the colon and the line break checked below belong to the indented JSON form;
    // compact JSON has neither. The quotes must arrive without backslashes.
    QVERIFY2(text.contains(QLatin1String("\"severity\": \"info\"")), qPrintable(text));
    QVERIFY(text.contains(QLatin1Char('\n')));
}

void TestJobRecords::scheduleJson()
{
    JobScheduleData schedule(QDate(2024, 5, 6));
    QVERIFY(schedule.isValid());
    QVERIFY(!schedule.isRepeating());
    QCOMPARE(schedule.toJSON().toMap(), (QVariantMap {{"start_date", "2024-05-06"}}));
    const QVariantMap none = JobScheduleData().toJSON().toMap();
    // The date key stays even when there is no date, with a null value, whereas the repeat keys
    // are left out.
    QCOMPARE(none.keys(), QStringList {"start_date"});
    QVERIFY(none.value("start_date").isNull());
    QVERIFY(!JobScheduleData().isValid());

    JobScheduleData repeating(QDate(2024, 5, 6), TimeInterval(0, 0, 1, 2, 0, 0), 3);
    repeating.setCurrentRepeat(1);
    QVERIFY(repeating.isRepeating());
    QCOMPARE(repeating.toJSON().toMap(),
        (QVariantMap {{"start_date", "2024-05-06"}, {"repeat_interval", "00-00-01T02:00:00"}, {"repeat_count", 3},
            {"repeat_current", 1u}}));
    JobScheduleData read;
    // The database id is not part of the JSON. It is set before the read to show that fromJSON
    // leaves it alone while filling in the rest.
    read.setDatabaseID(44);
    QVERIFY(read.fromJSON(repeating.toJSON()));
    QCOMPARE(read.repeatInterval(), repeating.repeatInterval());
    QCOMPARE(read.repeatCount(), 3);
    QCOMPARE(read.currentRepeat(), 1u);
    QCOMPARE(read.startDate(), QDate(2024, 5, 6));
    QCOMPARE(read.databaseID(), Maybe<int>(44));
    QVERIFY(!JobScheduleData(QDate(2024, 5, 6), TimeInterval(0, 0, 1, 0, 0, 0), 0).isRepeating());
}

void TestJobRecords::scheduleFromJson()
{
    JobScheduleData schedule(QDate(2024, 5, 6), TimeInterval(0, 0, 1, 0, 0, 0), 2);
    schedule.setDatabaseID(7);
    // Without a start date the schedule is no schedule, whatever else it carries.
    QVERIFY(schedule.fromJSON(QVariantMap {{"repeat_interval", "00-00-01T00:00:00"}, {"repeat_count", 2}}));
    // fromJSON returned true all the same, so a caller has to ask isValid() afterwards. The start
    // date held before the read is gone.
    QVERIFY(!schedule.isValid());
    QCOMPARE(schedule.repeatCount(), 2);
    QCOMPARE(schedule.databaseID(), Maybe<int>(7));
    // This map carries no repeat keys, so the count of 2 and the interval from the read before
    // must fall back to 0 and null.
    QVERIFY(schedule.fromJSON(QVariantMap {{"start_date", "6 May"}}));
    QVERIFY(!schedule.isValid());
    QCOMPARE(schedule.repeatCount(), 0);
    QVERIFY(schedule.repeatInterval().isNull());
    QVERIFY(schedule.fromJSON(QVariantMap {{"start_date", QVariant()}}));
    QVERIFY(!schedule.isValid());
}

void TestJobRecords::sequenceJson_data()
{
    QTest::addColumn<int>("sequenceId");
    QTest::addColumn<int>("folderId");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("no sequence yet") << -1 << -1 << QStringList {"project_id", "sequence_name"};
    QTest::newRow("in a folder") << -1 << 3 << QStringList {"folder_id", "project_id", "sequence_name"};
    QTest::newRow("with its sequence") << 12 << -1
                                       << QStringList {"current_camera", "entries_added", "project_id", "sequence_id",
                                              "sequence_name", "switch_time"};
}

void TestJobRecords::sequenceJson()
{
    QFETCH(int, sequenceId);
    QFETCH(int, folderId);
    QFETCH(QStringList, keys);
    JobSequenceData sequence;
    sequence.setProjectId(5);
    sequence.setSequenceName(QStringLiteral("Match"));
    sequence.setFolderId(folderId);
    sequence.setSequenceId(sequenceId);
    QVERIFY(sequence.isValid());
    const QVariantMap map = sequence.toJSON().toMap();
    QCOMPARE(map.keys(), keys);
    if (sequenceId > 0)
        QCOMPARE(map.value("switch_time"), QVariant(QString()));
    JobSequenceData read;
    read.fromJSON(map);
    QVERIFY(read == sequence);
}

void TestJobRecords::sequenceFromJson()
{
    JobSequenceData sequence;
    QCOMPARE(sequence.toJSON().toMap(), (QVariantMap {{"project_id", -1}}));
    QVERIFY(!sequence.isValid());
    // Both values differ from the defaults and from the map below, so keeping, resetting and
    // reading can be told apart: the camera goes from 9 to 0, not 3, and the entries stay 6, not
    // 1.
    sequence.setEntriesAdded(6);
    sequence.setCurrentCamera(9);
    // Without a positive sequence id the cutting state is not read; the count of entries stays.
    sequence.fromJSON(QVariantMap {{"sequence_id", 0}, {"current_camera", 3}, {"entries_added", 1}});
    QCOMPARE(sequence.currentCamera(), 0);
    QCOMPARE(sequence.entriesAdded(), 6);
    QCOMPARE(sequence.projectId(), -1);
    // With id 4 the cutting state is read, but this map has no entries_added, so the count is
    // still the 6 set above.
    sequence.fromJSON(QVariantMap {{"sequence_id", 4}, {"switch_time", "10:00:05:00"}, {"current_camera", 2}});
    QCOMPARE(sequence.currentCamera(), 2);
    QCOMPARE(sequence.switchTime(), QStringLiteral("10:00:05:00"));
    QCOMPARE(sequence.entriesAdded(), 6);
    QCOMPARE(sequence.folderId(), -1);
}

void TestJobRecords::descriptionGolden()
{
    // Writing and reading are each held against the fixed bytes, as a round trip alone would miss
    // a change made the same way in both. Hex keeps a mismatch readable.
    QCOMPARE(streamedBytes(sampleJob()).toHex(), sampleJobBytes().toHex());
    JobDescription read;
    QCOMPARE(readStreamed(sampleJobBytes(), read), QDataStream::Ok);
    QVERIFY(read == sampleJob());
    const JobDescription none;
    QCOMPARE(none.channel, -1);
    QCOMPARE(none.lastValue, -1);
}

void TestJobRecords::descriptionAppendsSourceIds()
{
    JobDescription read;
    // Holds one id before the read, and the stream operator adds to the list without clearing it:
    // B plus the A and B of the sample gives B, A, B. A fresh object gets the streamed ids alone.
    read.sourceIDs = {sourceB};
    QCOMPARE(readStreamed(sampleJobBytes(), read), QDataStream::Ok);
    QCOMPARE(read.sourceIDs, (QList<QUuid> {sourceB, sourceA, sourceB}));
    // A count the bytes left cannot hold reads none of the ids.
    QByteArray claimed = sampleJobBytes();
    // The count of source ids follows the first 16 bytes. Overwriting its 4 bytes claims
    // 2147483647 ids of 16 bytes apiece, far more than the data holds.
    claimed.replace(16, 4, QByteArray::fromHex("7fffffff"));
    JobDescription refused;
    // The status is corrupt data, not a read past the end: the count is refused before an id is
    // read.
    QCOMPARE(readStreamed(claimed, refused), QDataStream::ReadCorruptData);
    QVERIFY(refused.sourceIDs.isEmpty());
}

void TestJobRecords::descriptionLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("appended");

    QTest::newRow("two") << QByteArray::fromHex("00000002") + sampleJobBytes() + sampleJobBytes() << true << 2;
    QTest::newRow("count 0") << QByteArray::fromHex("00000000") << true << 0;
    // The bytes ffffffff are -1 as a signed count, which is taken as an empty list with the stream
    // still ok; the description behind it stays unread.
    QTest::newRow("a negative count reads nothing") << QByteArray::fromHex("ffffffff") + sampleJobBytes() << true << 0;
    QTest::newRow("more than the bytes hold") << QByteArray::fromHex("00000003") + sampleJobBytes() << false << 0;
    QTest::newRow("2^31 - 1 claimed") << QByteArray::fromHex("7fffffff") << false << 0;
    // The 50 bytes end within the second description's source ids: 16 + 4 bytes come first and the
    // two ids take 32, up to byte 52. The complete first description is dropped as well.
    QTest::newRow("the second cut short")
        << QByteArray::fromHex("00000002") + sampleJobBytes() + sampleJobBytes().left(50) << false << 0;
    // The fewest bytes a description takes: no source ids and a null user.
    QTest::newRow("two of the shortest") << QByteArray::fromHex("00000002") + QByteArray(16, '\0')
            + QByteArray::fromHex("00000000ffffffffffffffff") + QByteArray(12, '\0') + QByteArray(16, '\0')
            + QByteArray::fromHex("00000000ffffffffffffffff") + QByteArray(12, '\0')
                                         << true << 2;
}

void TestJobRecords::descriptionLists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, appended);
    // Read into a list that holds two already: they stay, the new ones follow.
    JobDescriptionList list {JobDescription(), JobDescription()};
    QCOMPARE(readStreamed(bytes, list) == QDataStream::Ok, ok);
    QCOMPARE(list.size(), 2 + appended);
    QVERIFY(list.at(0) == JobDescription());
    // The size tells the rows apart: two of the shortest take 4 + 2 * 40 = 84 bytes and hold no
    // sample job, while two samples exceed 100.
    if (appended && bytes.size() > 100)
        QVERIFY(list.at(2) == sampleJob());
}

void TestJobRecords::descriptionVariants()
{
    // The lookup by name finds a type only once it is registered, and a QVariant of a user type is
    // streamed with its type name, so changing the registered spelling would make stored variants
    // unreadable.
    QCOMPARE(QMetaType::type("Ingest::JobDescription"), qMetaTypeId<JobDescription>());
    QCOMPARE(QMetaType::type("Ingest::JobDescriptionList"), qMetaTypeId<JobDescriptionList>());
    const JobDescriptionList jobs {sampleJob(), JobDescription()};
    QCOMPARE(streamedBytes(jobs), QByteArray::fromHex("00000002") + sampleJobBytes() + streamedBytes(JobDescription()));
    QVariant back;
    QCOMPARE(readStreamed(streamedBytes(QVariant::fromValue(jobs)), back), QDataStream::Ok);
    QCOMPARE(back.value<JobDescriptionList>(), jobs);
}

QTEST_GUILESS_MAIN(TestJobRecords)
#include "tst_jobrecords.moc"
