/*
 * Checks the job record through its JSON, its byte forms, its event list, its clip updates and
 * jobDiff(). Many tests start from JobFixtures::fullJob() or a small job built here, change it or
 * pass it through text, and compare the written JSON with a golden file or with the text from
 * before, so a lost field shows without being named. Table tests get their rows from the slot of
 * the same name ending in _data, which Qt Test runs first. Where log messages matter, a
 * MessageCapture is made before the call that should log.
 */
#include "GoldenJson.h"
#include "JobFixtures.h"
#include "MessageCapture.h"

#include "records/ingestjobs/JobData.h"
#include "util/json/JSON.h"

#include <QLoggingCategory>
#include <QtEndian>
#include <QtTest>

using namespace Ingest;
using JobFixtures::tc;

namespace {

const char *const fullGolden = "records/ingestjobs/golden/job-full.json";

// Starts from a new job, so nothing older can remain in the result, unlike the repeated reads in
// progressReadOnlyWithState(). The return value of fromJSON() is dropped here; badInput() is the
// test that checks it.
JobData readJob(const QVariant &value)
{
    JobData job;
    job.fromJSON(value, nullptr);
    return job;
}

// A QByteArray picks this overload as the exact match and is parsed as text. Through the other one
// it would arrive as a single byte array value.
JobData readJob(const QByteArray &text)
{
    return readJob(JSON::JSONToVariant(text));
}

// Severity, key, description and type are all filled, because addEvent() turns down an event
// without a severity or a description. The number goes into the key, which lets a test tell which
// event is last.
JobEventData validEvent(int n)
{
    return JobEventData(JobEventData::SeverityInfo, QStringLiteral("E%1").arg(n), QStringLiteral("event %1").arg(n),
        QStringLiteral("ingest:capture"));
}

QList<JobEventData> events(int count)
{
    // Keys count from E0, so the last one is one below the count: 51 events end with E50, and a
    // count of 0 gives an empty list.
    QList<JobEventData> list;
    for (int i = 0; i < count; ++i)
        list << validEvent(i);
    return list;
}

// Base64 of a claimed size followed by the bytes.
QString claimed(quint32 size, const QByteArray &rest)
{
    QByteArray bytes(4, '\0');
    // qUncompress() expects the size in the first four bytes, most significant byte first, so 4097
    // goes in as 00 00 10 01.
    qToBigEndian(size, bytes.data());
    return QString::fromLatin1((bytes + rest).toBase64());
}

// That many empty event objects.
QByteArray manyEvents(int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << QVariantMap();
    return JSON::VariantToJSON(list);
}

// The channel, source and output that the recorded clips go to.
JobData jobWithOutput()
{
    // Output 5 is added second, behind output 6, so an update that took the first output without
    // comparing ids would be caught. The ids 7, 3 and 5 for channel, source and output are the
    // path that updateOutputClip() asks for.
    JobOutputData output = JobFixtures::proxyOutput();
    output.databaseID = 5;
    output.clips << JobFixtures::outputClip(41, QStringLiteral("first"));
    JobOutputData other = JobFixtures::proxyOutput();
    other.databaseID = 6;
    JobSourceData source(QStringLiteral("SDI 1"));
    source.databaseID = 3;
    source.addOutput(other);
    source.addOutput(output);
    JobChannelData channel;
    channel.setDatabaseID(7);
    channel.addSource(source);
    JobData job;
    job.addChannel(channel);
    return job;
}

} // namespace

// Qt Test finds the tests through the private slots, so a test declared elsewhere would not run. A
// slot ending in _data only fills the table for its partner, which then runs once for each row.
class TestJobData : public QObject
{
    Q_OBJECT

private slots:
    void defaultJob();
    void fullJobGolden();
    void fullJobRoundTrip();
    void accessors();
    void effectiveType_data();
    void effectiveType();
    void storedTypeFromJson_data();
    void storedTypeFromJson();
    void stateZeroCarriesNoProgress();
    void progressReadOnlyWithState();
    void eventCap_data();
    void eventCap();
    void setEventAndEventTexts();
    void passwords_data();
    void passwords();
    void passwordNeverLogged();
    void byteForms_data();
    void byteForms();
    void byteFormsRoundTrip();
    void updateOutputClip();
    void jobDiffTable_data();
    void jobDiffTable();
    void jobDiffRefuses_data();
    void jobDiffRefuses();
    void badInput_data();
    void badInput();
};

void TestJobData::defaultJob()
{
    const JobData job;
    // A job without a job id is not valid, which is also what makes jobDiff() turn it down.
    QVERIFY(!job.isValid());
    QCOMPARE(job.jobType(), JobTypeUser);
    QVERIFY(job.databaseID().isAbsent());
    QCOMPARE(job.order(), -1);
    // Progress is -1 for a new job but 0 after reading a state without a progress key, as
    // progressReadOnlyWithState() shows.
    QCOMPARE(job.progress(), -1);
    QCOMPARE(job.captureDatabaseID(), -1);
    QCOMPARE(job.customConfigurationId(), -1);
    QCOMPARE_GOLDEN(job.toJSON(), "records/ingestjobs/golden/job-default.json");
}

void TestJobData::fullJobGolden()
{
    QCOMPARE_GOLDEN(JobFixtures::fullJob().toJSON(), fullGolden);
}

void TestJobData::fullJobRoundTrip()
{
    const JobData job = JobFixtures::fullJob();
    // Goes through real JSON text and not just through the variant, so a value that text cannot
    // carry would be lost here.
    const JobData read = readJob(JSON::VariantToJSON(job.toJSON()));
    QCOMPARE_GOLDEN(read.toJSON(), fullGolden);
    QCOMPARE(read.password(), QStringLiteral("s3cret"));
    // fullJob() never sets a type; this one follows from its schedule.
    QCOMPARE(read.jobType(), JobTypeScheduled);
    QCOMPARE(read.schedule().currentRepeat(), 1u);
    QCOMPARE(read.channels().first().sources().first().outputs().first().customData(QStringLiteral("Reporter")),
        QVariant(QStringLiteral("Kim")));
    // Neither copy changes the other.
    JobData target = read;
    // jobDiff() copies differences into its first argument and returns whether there were any, so
    // false means that reading lost nothing it compares.
    QVERIFY(!jobDiff(target, job));
}

void TestJobData::accessors()
{
    JobData job;
    // Zero is a real id here: presence is a state of its own and does not depend on the value.
    job.setDatabaseID(0);
    QVERIFY(job.databaseID().isPresent());
    job.incrementAttempts();
    job.incrementAttempts();
    QCOMPARE(job.attempts(), 2);
    // Without channels no server is in use. Afterwards serverB is found on the second channel
    // only, so the search has to go past the first.
    QVERIFY(!job.usesThisServer(JobFixtures::serverA));
    job.setChannels(JobFixtures::channels());
    QVERIFY(job.usesThisServer(JobFixtures::serverB));
    QVERIFY(!job.usesThisServer(QUuid::createUuid()));
    // The database id never travels.
    job.setJobID(JobFixtures::jobId);
    QVERIFY(readJob(job.toJSON()).databaseID().isAbsent());
}

// The type is decided in this order: a valid schedule, then a file ingest as the first source of
// the first channel, then the stored type. So "SF" keeps the stored type, and so does "|F", where
// the first channel is empty and the file ingest sits in the second.
void TestJobData::effectiveType_data()
{
    QTest::addColumn<bool>("schedule");
    QTest::addColumn<QString>("sources");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("effective");

    // Sources: one letter per source, "|" between channels; F file ingest, S SDI ingest.
    QTest::newRow("schedule wins") << true << "F" << int(JobTypeUser) << int(JobTypeScheduled);
    QTest::newRow("first source a file ingest") << false << "FS" << int(JobTypeUser) << int(JobTypeFileIngest);
    QTest::newRow("file ingest in a later source") << false << "SF" << int(JobTypeUser) << int(JobTypeUser);
    QTest::newRow("first channel without sources") << false << "|F" << int(JobTypeAny) << int(JobTypeAny);
    QTest::newRow("no channels") << false << "" << int(JobTypeScheduled) << int(JobTypeScheduled);
    QTest::newRow("stored none") << false << "S" << int(JobTypeNone) << int(JobTypeNone);
}

void TestJobData::effectiveType()
{
    QFETCH(bool, schedule);
    QFETCH(QString, sources);
    QFETCH(int, stored);
    QFETCH(int, effective);

    JobData job;
    job.setJobType(JobType(stored));
    if (schedule)
        job.setSchedule(JobScheduleData(QDate(2027, 1, 1)));
    // Splitting an empty string still gives one empty part, so without this check the row without
    // channels would get one channel without sources.
    if (!sources.isEmpty()) {
        for (const QString &channelSources : sources.split(QLatin1Char('|'))) {
            JobChannelData channel;
            for (QChar letter : channelSources) {
                // A source built from a clip counts as a file ingest, one built from a name as an
                // SDI ingest.
                channel.addSource(letter == QLatin1Char('F') ? JobSourceData(JobSourceClipData(1))
                                                             : JobSourceData(QStringLiteral("in")));
            }
            job.addChannel(channel);
        }
    }
    QCOMPARE(int(job.jobType()), effective);
    // The JSON carries the derived type, not the stored one, so both views have to agree.
    QCOMPARE(job.toJSON().toMap().value(QStringLiteral("job_type")).toString(), jobTypeToString(JobType(effective)));
}

// A missing key and an unknown text end differently: the first gives the user type, the second
// none. An empty schedule object is not valid and therefore does not override the text.
void TestJobData::storedTypeFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("type");

    QTest::newRow("no key") << "{}" << int(JobTypeUser);
    QTest::newRow("scheduled without a schedule") << R"({"job_type": "scheduled"})" << int(JobTypeScheduled);
    QTest::newRow("a valid schedule beats the text")
        << R"({"job_type": "user", "schedule": {"start_date": "2027-01-01"}})" << int(JobTypeScheduled);
    QTest::newRow("a file ingest beats the text")
        << R"({"job_type": "user", "channels": [{"sources": [{"role": "file_ingest"}]}]})" << int(JobTypeFileIngest);
    QTest::newRow("unknown text") << R"({"job_type": "bogus"})" << int(JobTypeNone);
    QTest::newRow("invalid schedule") << R"({"job_type": "any type", "schedule": {}})" << int(JobTypeAny);
}

void TestJobData::storedTypeFromJson()
{
    QFETCH(QString, json);
    QFETCH(int, type);

    JobData job = readJob(json.toUtf8());
    QCOMPARE(int(job.jobType()), type);
    // The derived type is what is stored: with the schedule gone it stays.
    job.setSchedule(JobScheduleData());
    // With schedule and channels both gone, jobType() has nothing left to derive from and must
    // return what reading stored. The row with the text "user" and a file ingest still has to say
    // file ingest.
    job.setChannels({});
    QCOMPARE(int(job.jobType()), type);
}

void TestJobData::stateZeroCarriesNoProgress()
{
    JobData job = JobFixtures::fullJob();
    // The job keeps its times, progress and events; it is the writer that leaves them out for this
    // state.
    job.setState(JobStateInvalid);
    const QVariantMap map = job.toJSON().toMap();
    for (const char *key : {"state", "created", "started", "completed", "progress", "capture_id", "events"})
        QVERIFY2(!map.contains(QLatin1String(key)), key);
    // The order is not tied to the state and is still written.
    QVERIFY(map.contains(QStringLiteral("order")));
}

void TestJobData::progressReadOnlyWithState()
{
    JobData job = JobFixtures::fullJob();
    // Reads into a job that is already filled. Without a state key the progress, capture id,
    // events and times stay as they were, while other missing keys reset their fields: attempts
    // drops from 2 to 0, and name and user become empty.
    job.fromJSON(JSON::JSONToVariant(QByteArray(R"({"job_id": "10111213-1415-1617-1819-1a1b1c1d1e1f"})")));
    QCOMPARE(job.progress(), 40);
    QCOMPARE(job.captureDatabaseID(), 77);
    QCOMPARE(job.events().size(), 2);
    QCOMPARE(job.created(), JobFixtures::utc(30, 8));
    QCOMPARE(job.attempts(), 0);
    QVERIFY(job.jobName().isEmpty());
    QVERIFY(job.user().isEmpty());

    // With a state key the progress fields are read, but their missing keys are not treated alike:
    // progress falls to 0, while the capture id stays 77 and both events remain.
    job.fromJSON(JSON::JSONToVariant(QByteArray(R"({"state": "complete"})")));
    QCOMPARE(job.state(), JobStateComplete);
    QCOMPARE(job.progress(), 0);
    QCOMPARE(job.captureDatabaseID(), 77);
    QCOMPARE(job.events().size(), 2);
}

// The list takes 50 events and then one warning. With 49 the new event fits; with 50 the warning
// goes in instead of it and makes 51; from 51 on nothing is added. setEvents() does not apply the
// limit, which is how the row with 60 comes about. The key E100 belongs to the event that the test
// adds, the lower ones to those set before.
void TestJobData::eventCap_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("lastKey");

    QTest::newRow("empty") << 0 << 1 << "E100";
    QTest::newRow("49 appends") << 49 << 50 << "E100";
    QTest::newRow("50 gives the warning instead") << 50 << 51 << "TOO_MANY_EVENTS_IN_JOB";
    QTest::newRow("51 changes nothing") << 51 << 51 << "E50";
    QTest::newRow("more, set directly, change nothing") << 60 << 60 << "E59";
}

void TestJobData::eventCap()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, lastKey);

    JobData job;
    job.setEvents(events(before));
    job.addEvent(validEvent(100));
    const QList<JobEventData> list = job.events();
    QCOMPARE(list.size(), after);
    QCOMPARE(list.last().messageKey(), lastKey);
    if (lastKey == QLatin1String("TOO_MANY_EVENTS_IN_JOB")) {
        QCOMPARE(list.last().severity(), JobEventData::SeverityWarning);
        QCOMPARE(list.last().description(), QStringLiteral("Too many events in job"));
        QCOMPARE(list.last().type(), QStringLiteral("ingest:warning:capture"));
        QVERIFY(list.last().timecode().isNull());
        QVERIFY(list.last().time().isValid());
    }
    // Events that are not valid never go in.
    job.setEvents(events(before < 50 ? before : 0));
    // The list was just refilled with fewer than 50 events, so what keeps the next two out is
    // their missing severity or description and not the limit.
    const int size = job.events().size();
    job.addEvent(JobEventData(JobEventData::SeverityNone, QStringLiteral("k"), QStringLiteral("d"), QString()));
    job.addEvent(JobEventData(JobEventData::SeverityError, QStringLiteral("k"), QString(), QString()));
    QCOMPARE(job.events().size(), size);
}

void TestJobData::setEventAndEventTexts()
{
    JobData job;
    job.setEvents(events(51));
    // setEvent() replaces the whole list, so 51 events become one. That one is a default event,
    // whose severity is none.
    job.setEvent(JobEventData());
    QCOMPARE(job.events().size(), 1);
    QVERIFY(job.hasEvents(JobEventData::SeverityNone));
    QVERIFY(!job.hasEvents(JobEventData::SeverityInfo));

    job.setEvents({JobEventData(JobEventData::SeverityInfo, QStringLiteral("fine"), QString()),
        JobEventData(JobEventData::SeverityError, QStringLiteral("no signal"), QString()),
        JobEventData(JobEventData::SeverityError, QStringLiteral("disk full"), QString())});
    // Both ends of the severity range are included: error to error skips "fine", and info to
    // warning skips both errors. The separator stands between texts only, and a range without
    // events gives an empty string.
    QCOMPARE(job.eventsAsString(QStringLiteral(", "), JobEventData::SeverityError, JobEventData::SeverityError),
        QStringLiteral("no signal, disk full"));
    QCOMPARE(job.eventsAsString(QStringLiteral("/"), JobEventData::SeverityInfo, JobEventData::SeverityWarning),
        QStringLiteral("fine"));
    QCOMPARE(job.eventsAsString(QStringLiteral("/"), JobEventData::SeverityWarning, JobEventData::SeverityWarning),
        QString());
    QVERIFY(job.hasEvents(JobEventData::SeverityError));
    // An empty list has no events of any severity, so asking for the lowest one must not come out
    // true by default.
    QVERIFY(!JobData().hasEvents(JobEventData::SeverityNone));
}

void TestJobData::passwords_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("password");

    // Cutting the first four bytes removes the size that qCompress() writes, so that claimed() can
    // put another in front of the same stream.
    const QByteArray stream = qCompress(QByteArrayLiteral("pw")).mid(4);
    // A fixed text checks the reader without help from the writer, so an error made the same way
    // in both would still show.
    QTest::newRow("written by hand") << "AAAABnicKzZOLkotAQAH1wJV"
                                     << "s3cret";
    QTest::newRow("empty value") << ""
                                 << "";
    QTest::newRow("not base64 of a stream") << "bm90IGEgc3RyZWFt"
                                            << "";
    // Three bytes are too few even for the four-byte size, so the length has to be checked before
    // the size is read.
    QTest::newRow("three bytes") << QString::fromLatin1(QByteArray("abc").toBase64()) << "";
    QTest::newRow("2 GB claimed in ten bytes") << claimed(0x7fffffff, QByteArray(6, 'x')) << "";
    QTest::newRow("4 GB claimed") << claimed(0xffffffff, stream) << "";
    // The claim alone decides here, as the stream holds just two bytes. The next row shows that
    // 4096 is still allowed and that a claim may exceed the real length.
    QTest::newRow("a real stream claiming 4097 bytes") << claimed(4097, stream) << "";
    QTest::newRow("a real stream claiming 4096 bytes") << claimed(4096, stream) << "pw";
    QTest::newRow("a stream of 4096 bytes")
        << QString::fromLatin1(qCompress(QByteArray(4096, 'a')).toBase64()) << QString(4096, QLatin1Char('a'));
    // The claim of 16 is far below the limit, yet 16 << 20 gives 16777216 bytes. The limit
    // therefore has to hold for the inflated data too, not just for the claim.
    QTest::newRow("a small claim inflating to 16 MiB")
        << claimed(16, qCompress(QByteArray(16 << 20, 'a')).mid(4)) << "";
    QTest::newRow("a stream of 4097 bytes") << QString::fromLatin1(qCompress(QByteArray(4097, 'a')).toBase64()) << "";
    // The explicit length 5 keeps the bytes after the zero in the array; without it the literal
    // would already end at "ab" and the row would prove nothing.
    QTest::newRow("up to the first zero") << QString::fromLatin1(qCompress(QByteArray("ab\0cd", 5)).toBase64()) << "ab";
}

void TestJobData::passwords()
{
    QFETCH(QString, encoded);
    QFETCH(QString, password);

    MessageCapture capture;
    JobData job;
    // A value that cannot be read has to clear the password; if the old one stayed, the rows that
    // expect an empty result would see "before".
    job.setPassword(QStringLiteral("before"));
    job.fromJSON(QVariantMap {{QStringLiteral("password"), encoded}});
    QCOMPARE(job.password(), password);

    // Anything without a zero comes back.
    JobData written;
    // The last character lies outside Latin-1, so encoding the text as Latin-1 on the way would
    // lose it.
    written.setPassword(QStringLiteral("p\u00e4ss w\u00f6rd \u2713"));
    QCOMPARE(readJob(written.toJSON()).password(), written.password());
    QCOMPARE(written.toJSON().toMap().value(QStringLiteral("password")).toString(), written.passwordBase64());
    // Without a password the key is left out altogether and not written with an empty value.
    QVERIFY(!JobData().toJSON().toMap().contains(QStringLiteral("password")));
}

void TestJobData::passwordNeverLogged()
{
    // Switches on every category and level, so that debug messages which are normally hidden are
    // searched as well. The rules hold for the whole process, which is why the end of the test
    // resets them.
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    const QString password = QStringLiteral("hunter2-secret");
    JobData job = JobFixtures::fullJob();
    job.setPassword(password);
    const QString encoded = job.passwordBase64();
    {
        MessageCapture capture;
        const QByteArray text = JSON::VariantToJSON(job.toJSON());
        JobData read = readJob(text);
        QCOMPARE(read.password(), password);
        // The target differs from the job just read in the password alone, so jobDiff() has to
        // handle a password change while the capture is listening.
        JobData target = JobFixtures::fullJob();
        QVERIFY(jobDiff(target, read));
        JobData other = read;
        other.setJobID(QUuid::createUuid());
        // The calls from here on take the paths that complain: different job ids, a channel that
        // does not exist, byte forms that cannot be read, JSON cut in half and a password with too
        // large a claim.
        jobDiff(other, read);
        read.updateOutputClipData(99, 1, JobOutputData(), JobOutputClipData());
        read.channelsFromBytes(QByteArray("{"));
        read.eventsFromBytes(QByteArray("5"));
        read.scheduleFromBytes(QByteArray());
        for (const JobEventData &event : read.events())
            qDebug() << event;
        readJob(text.left(text.size() / 2));
        readJob(QVariantMap {{QStringLiteral("password"), claimed(0x7fffffff, QByteArray(6, 'x'))}});
        // Makes sure that something was logged at all; with an empty capture the checks below
        // would pass without proving anything.
        QVERIFY(!capture.all().isEmpty());
        QVERIFY(!capture.mentions(password));
        QVERIFY(!capture.mentions(encoded));
        // The third form is plain base64 of the text, which differs from the compressed form that
        // passwordBase64() gives.
        QVERIFY(!capture.mentions(QString::fromLatin1(password.toUtf8().toBase64())));
    }
    QLoggingCategory::setFilterRules(QString());
}

// For channels and events the count is the length of the list, for schedule and sequence it is 1
// when valid and 0 when not. The job read into is fullJob(), so 2 for the lists and 1 for the
// others in a failing row mean that the old content stayed.
void TestJobData::byteForms_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("count");

    QTest::newRow("channels: empty") << "channels" << QByteArray() << false << "channelsFromBytes: empty data" << 2;
    QTest::newRow("channels: a number") << "channels" << QByteArray("5") << false
                                        << "channelsFromBytes: cannot convert data to list" << 2;
    QTest::newRow("channels: no JSON") << "channels" << QByteArray("[{") << false
                                       << "channelsFromBytes: cannot convert data to list" << 2;
    QTest::newRow("channels: empty list") << "channels" << QByteArray("[]") << true << "" << 0;
    // An element that is not an object still becomes a channel, so positions in the list are kept.
    QTest::newRow("channels: every element kept") << "channels" << QByteArray("[{}, 3]") << true << "" << 2;
    QTest::newRow("events: empty") << "events" << QByteArray() << false << "" << 2;
    QTest::newRow("events: a map") << "events" << QByteArray("{}") << false
                                   << "eventsFromBytes: cannot convert data to list" << 2;
    // 60 events pass, although addEvent() would have stopped at 51: reading bytes does not go
    // through that limit.
    QTest::newRow("events: no limit") << "events" << manyEvents(60) << true << "" << 60;
    QTest::newRow("schedule: empty") << "schedule" << QByteArray() << false << "scheduleFromBytes: empty data" << 1;
    // Schedule and sequence report success for broken text and end up not valid, whereas empty
    // bytes fail and leave the old value alone. The lists refuse both.
    QTest::newRow("schedule: no JSON") << "schedule" << QByteArray("{") << true << "" << 0;
    QTest::newRow("sequence: empty") << "sequence" << QByteArray() << false << "" << 1;
    QTest::newRow("sequence: no JSON") << "sequence" << QByteArray("{") << true << "" << 0;
}

void TestJobData::byteForms()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, result);
    QFETCH(QString, warning);
    QFETCH(int, count);

    MessageCapture capture;
    JobData job = JobFixtures::fullJob();
    bool read = false;
    int size = -1;
    if (reader == QLatin1String("channels")) {
        read = job.channelsFromBytes(bytes);
        size = job.channels().size();
    } else if (reader == QLatin1String("events")) {
        read = job.eventsFromBytes(bytes);
        size = job.events().size();
    } else if (reader == QLatin1String("schedule")) {
        read = job.scheduleFromBytes(bytes);
        size = job.schedule().isValid() ? 1 : 0;
    } else {
        // Any reader name not matched above ends up here, so a misspelt name in the table would
        // test the sequence.
        read = job.sequenceFromBytes(bytes);
        size = job.sequenceData().isValid() ? 1 : 0;
    }
    QCOMPARE(read, result);
    QCOMPARE(size, count);
    // Only this category is compared, so messages logged by other code do not disturb the exact
    // match.
    const QStringList warnings = capture.warnings(QStringLiteral("zuredi.records.ingestjobs"));
    if (warning.isEmpty())
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    else
        QCOMPARE(warnings, QStringList {warning});
}

void TestJobData::byteFormsRoundTrip()
{
    const JobData job = JobFixtures::fullJob();
    JobData copy;
    QVERIFY(copy.channelsFromBytes(job.channelsToBytes()));
    QVERIFY(copy.eventsFromBytes(job.eventsToBytes()));
    QVERIFY(copy.scheduleFromBytes(job.scheduleToBytes()));
    QVERIFY(copy.sequenceFromBytes(job.sequenceToBytes()));
    // Compares the bytes written again with the first ones, so all that the byte form carries is
    // covered without listing fields.
    QCOMPARE(copy.channelsToBytes(), job.channelsToBytes());
    QCOMPARE(copy.eventsToBytes(), job.eventsToBytes());
    QCOMPARE(copy.scheduleToBytes(), job.scheduleToBytes());
    QCOMPARE(copy.sequenceToBytes(), job.sequenceToBytes());
    // No channels is written as an empty list and not as empty bytes, which channelsFromBytes()
    // would refuse.
    QCOMPARE(JobData().channelsToBytes(), QByteArray("[]"));
}

void TestJobData::updateOutputClip()
{
    // Only the database id is set, which shows that it is enough to find the output.
    JobOutputData output;
    output.databaseID = 5;

    // A clip already there is updated in place.
    JobData job = jobWithOutput();
    // Carries an id and a name but no timecodes. The stored clip must take the name and still
    // start at 10:00:00:00, so fields left unset here do not wipe stored ones.
    JobOutputClipData named;
    named.setClipID(41);
    named.setClipName(QStringLiteral("renamed"));
    job.updateOutputClipData(7, 3, output, named);
    QList<JobOutputClipData> clips = job.channels().first().sources().first().outputs().at(1).clips;
    QCOMPARE(clips.size(), 1);
    QCOMPARE(clips.first().clipName(), QStringLiteral("renamed"));
    QCOMPARE(clips.first().startTimecode(), tc(10, 0, 0, 0));

    // A new one is appended to that output only.
    job.updateOutputClipData(7, 3, output, JobFixtures::outputClip(50, QStringLiteral("second")));
    // The list taken earlier is a copy and does not follow the job, so it has to be fetched again
    // after the update.
    clips = job.channels().first().sources().first().outputs().at(1).clips;
    QCOMPARE(clips.size(), 2);
    QCOMPARE(clips.last().clipID(), 50);
    QVERIFY(job.channels().first().sources().first().outputs().at(0).clips.isEmpty());

    // Nothing matches: a warning with the channel, nothing changed.
    for (const auto &ids : {std::make_pair(99, 3), std::make_pair(7, 4)}) {
        // The first round has a wrong channel, the second the right channel with a wrong source;
        // the warning names the channel in both. A new capture for each round keeps the earlier
        // warning out of the comparison.
        MessageCapture capture;
        const QByteArray before = job.channelsToBytes();
        job.updateOutputClipData(ids.first, ids.second, output, JobFixtures::outputClip(60, QStringLiteral("x")));
        QCOMPARE(job.channelsToBytes(), before);
        QCOMPARE(capture.warnings(QStringLiteral("zuredi.records.ingestjobs")),
            QStringList {
                QStringLiteral("JobData::updateClipIDs() could not update data for channel: %1").arg(ids.first)});
    }
    // Channel and source match this time and only the output id does not, which has to give a
    // warning as well.
    JobOutputData unknown;
    unknown.databaseID = 8;
    MessageCapture capture;
    job.updateOutputClipData(7, 3, unknown, JobFixtures::outputClip(60, QStringLiteral("x")));
    QCOMPARE(capture.warnings(QStringLiteral("zuredi.records.ingestjobs")).size(), 1);
}

// The rows without a change are of two kinds: values that jobDiff() does not compare, such as
// database ids, the current repeat and the stored type, and ids of -1, which never replace a known
// one. Order is different, as there -1 is taken over.
void TestJobData::jobDiffTable_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");

    QTest::newRow("nothing") << "" << false;
    QTest::newRow("name") << "name" << true;
    QTest::newRow("user") << "user" << true;
    QTest::newRow("password") << "password" << true;
    QTest::newRow("a channel's name") << "channelName" << true;
    QTest::newRow("a source's database id only") << "sourceDatabaseId" << false;
    QTest::newRow("schedule repeat count") << "repeatCount" << true;
    QTest::newRow("schedule start date") << "startDate" << true;
    QTest::newRow("schedule current repeat only") << "currentRepeat" << false;
    QTest::newRow("requested start") << "requestedStart" << true;
    QTest::newRow("actual end") << "actualEnd" << true;
    QTest::newRow("state") << "state" << true;
    QTest::newRow("order -1") << "order" << true;
    QTest::newRow("completed") << "completed" << true;
    QTest::newRow("progress") << "progress" << true;
    QTest::newRow("capture id -1 is not taken") << "captureIdNone" << false;
    QTest::newRow("capture id 90") << "captureId" << true;
    QTest::newRow("events") << "events" << true;
    QTest::newRow("current timecode") << "currentTimecode" << true;
    QTest::newRow("sequence switch time") << "switchTime" << true;
    QTest::newRow("sequence field its JSON leaves out") << "hiddenSequence" << false;
    QTest::newRow("attempts") << "attempts" << true;
    QTest::newRow("custom configuration name") << "configurationName" << true;
    QTest::newRow("custom configuration id -1 is not taken") << "configurationIdNone" << false;
    QTest::newRow("stopped by") << "stoppedBy" << true;
    QTest::newRow("thumbnail") << "thumbnail" << true;
    QTest::newRow("database id") << "databaseId" << false;
    QTest::newRow("stored job type") << "jobType" << false;
}

void TestJobData::jobDiffTable()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);

    const JobData original = JobFixtures::fullJob();
    // The source begins as a copy of the original, so the one change made below is all that tells
    // them apart.
    JobData source = original;
    if (change == QLatin1String("name"))
        source.setJobName(QStringLiteral("Evening"));
    else if (change == QLatin1String("user"))
        source.setUser(QStringLiteral("bo"));
    else if (change == QLatin1String("password"))
        source.setPassword(QStringLiteral("other"));
    else if (change == QLatin1String("channelName"))
        source.channels()[1].setChannelName(QStringLiteral("renamed"));
    else if (change == QLatin1String("sourceDatabaseId"))
        source.channels()[0].sources()[0].databaseID = 44;
    else if (change == QLatin1String("repeatCount"))
        source.schedule().setRepeatCount(9);
    else if (change == QLatin1String("startDate"))
        source.schedule().setStartDate(QDate(2027, 2, 1));
    else if (change == QLatin1String("currentRepeat"))
        source.schedule().setCurrentRepeat(3);
    else if (change == QLatin1String("requestedStart"))
        source.setRequestedStartTimecode(tc(9, 0, 0, 0));
    else if (change == QLatin1String("actualEnd"))
        source.setActualEndTimecode(Media::Timecode());
    else if (change == QLatin1String("state"))
        source.setState(JobStateStopped);
    else if (change == QLatin1String("order"))
        source.setOrder(-1);
    else if (change == QLatin1String("completed"))
        source.setCompleted(QDateTime());
    else if (change == QLatin1String("progress"))
        source.setProgress(90);
    else if (change == QLatin1String("captureIdNone"))
        source.setCaptureDatabaseID(-1);
    else if (change == QLatin1String("captureId"))
        source.setCaptureDatabaseID(90);
    else if (change == QLatin1String("events"))
        source.addEvent(validEvent(1));
    else if (change == QLatin1String("currentTimecode"))
        source.setCurrentTimecode(tc(10, 31, 0, 0));
    else if (change == QLatin1String("switchTime"))
        source.sequenceData().setSwitchTime(QStringLiteral("later"));
    else if (change == QLatin1String("hiddenSequence")) {
        // Without a sequence id the cutting state is not written, so it does not count.
        source.sequenceData().setSequenceId(-1);
        // This case needs its own target, because the sequence id has to be gone on both sides;
        // otherwise the id itself would be the difference. That leaves camera 7 against 2, which
        // must neither count nor be overwritten, and the return skips the common checks, which
        // assume an unchanged target.
        JobData target = original;
        target.sequenceData().setSequenceId(-1);
        target.sequenceData().setCurrentCamera(7);
        QVERIFY(!jobDiff(target, source));
        QCOMPARE(target.sequenceData().currentCamera(), 7);
        return;
    } else if (change == QLatin1String("attempts"))
        source.setAttempts(5);
    else if (change == QLatin1String("configurationName"))
        source.setCustomConfigurationName(QStringLiteral("Other"));
    else if (change == QLatin1String("configurationIdNone"))
        source.setCustomConfigurationId(-1);
    else if (change == QLatin1String("stoppedBy"))
        source.setStoppedBy(QStringLiteral("ann"));
    else if (change == QLatin1String("thumbnail"))
        source.setThumbnailID(QStringLiteral("fedcba9876543210.jpg"));
    else if (change == QLatin1String("databaseId"))
        source.setDatabaseID(12);
    else if (change == QLatin1String("jobType"))
        source.setJobType(JobTypeAny);

    JobData target = original;
    QCOMPARE(jobDiff(target, source), changed);
    if (changed) {
        // After a change the whole JSON has to match the source, so nothing may be copied by
        // halves. The password is compared separately as text, and a second diff must find nothing
        // left to do.
        QCOMPARE(JSON::VariantToJSON(target.toJSON()), JSON::VariantToJSON(source.toJSON()));
        QCOMPARE(target.password(), source.password());
        QVERIFY(!jobDiff(target, source));
    } else {
        // Here the target is held against the original and not the source, since the source may
        // carry a value that was rightly passed over. The checks below cover those values: the
        // database id stays absent although the source has 12, and 77 and 9 survive a source with
        // -1.
        QCOMPARE(JSON::VariantToJSON(target.toJSON()), JSON::VariantToJSON(original.toJSON()));
        QVERIFY(target.databaseID().isAbsent());
        QCOMPARE(target.captureDatabaseID(), 77);
        QCOMPARE(target.customConfigurationId(), 9);
        QCOMPARE(target.schedule().currentRepeat(), 1u);
    }
}

void TestJobData::jobDiffRefuses_data()
{
    QTest::addColumn<QUuid>("targetId");
    QTest::addColumn<QUuid>("sourceId");
    QTest::addColumn<QString>("warning");

    // Differs from the fixture's job id in the first group only, so ids have to be compared in
    // full.
    const QUuid other {QStringLiteral("{99999999-1415-1617-1819-1a1b1c1d1e1f}")};
    QTest::newRow("target without id") << QUuid() << JobFixtures::jobId << "jobDiff: job is invalid";
    QTest::newRow("source without id") << JobFixtures::jobId << QUuid() << "jobDiff: job is invalid";
    QTest::newRow("different ids") << JobFixtures::jobId << other << "jobDiff: job ids are expected to be the same";
}

void TestJobData::jobDiffRefuses()
{
    QFETCH(QUuid, targetId);
    QFETCH(QUuid, sourceId);
    QFETCH(QString, warning);

    JobData target = JobFixtures::fullJob();
    target.setJobID(targetId);
    // The source holds nothing but an id, so a diff that went ahead would empty the target; the
    // comparison of the JSON before and after would then fail.
    JobData source;
    source.setJobID(sourceId);
    const QByteArray before = JSON::VariantToJSON(target.toJSON());
    MessageCapture capture;
    QVERIFY(!jobDiff(target, source));
    QCOMPARE(capture.warnings(QStringLiteral("zuredi.records.ingestjobs")), QStringList {warning});
    QCOMPARE(JSON::VariantToJSON(target.toJSON()), before);
}

// The second column tells whether the result must equal a job that was never read into. It is
// false where some keys may still leave a trace, and then only the password and the validity are
// checked.
void TestJobData::badInput_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("empty");

    // The text is one JSON object, so even the cut of a single byte takes its closing brace and
    // leaves nothing that can be parsed.
    const QByteArray full = JSON::VariantToJSON(JobFixtures::fullJob().toJSON());
    QTest::newRow("truncated to one byte") << full.left(1) << true;
    QTest::newRow("truncated in the middle") << full.left(full.size() / 2) << true;
    QTest::newRow("one byte short") << full.left(full.size() - 1) << true;
    QTest::newRow("an array") << QByteArray("[1, 2, 3]") << true;
    QTest::newRow("a number") << QByteArray("42") << true;
    QTest::newRow("null") << QByteArray("null") << true;
    // Each key exists but holds a type that does not fit. The number in place of the job id is why
    // the job must still be not valid afterwards.
    QTest::newRow("wrong types everywhere")
        << QByteArray(R"({"channels": 5, "events": "x", "state": 3, "password": 12, "schedule": [],
            "sequence_data": "s", "attempts": "many", "job_id": 7, "order": {}, "progress": [],
            "created": 1, "requested_start_timecode": true, "name": ["n"], "custom_configuration_id": "x"})")
        << false;
    QTest::newRow("nested wrong types") << QByteArray(
        R"({"channels": [{"sources": [{"outputs": [{"locations": [5], "clips": "c",
            "clipname_tokens": 3, "custom": 1}], "source_clips": [1]}]}, 7],
            "state": "in progress", "events": [1, [], {"severity": 4}]})")
                                        << false;
    QTest::newRow("claimed size above 4 KiB")
        << QByteArray(R"({"password": ")") + claimed(0x7ffffff0, QByteArray(6, 'x')).toLatin1() + QByteArray(R"("})")
        << true;
}

void TestJobData::badInput()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, empty);

    MessageCapture capture;
    JobData job;
    // Reading succeeds for every row, as unusable content ends in default values and not in a
    // failure. A caller therefore has to ask isValid() to learn whether it got a real job.
    QVERIFY(job.fromJSON(JSON::JSONToVariant(text), nullptr));
    const QByteArray written = JSON::VariantToJSON(job.toJSON());
    if (empty)
        QCOMPARE(written, JSON::VariantToJSON(JobData().toJSON()));
    QVERIFY(job.password().isEmpty());
    QVERIFY(!job.isValid());
}

// The guiless main sets up a core application only, so no display is needed. As the test class is
// declared in a .cpp file, its moc output has to be included after it, or the meta-object would be
// missing when linking.
QTEST_GUILESS_MAIN(TestJobData)
#include "tst_jobdata.moc"
