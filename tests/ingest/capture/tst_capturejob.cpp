/*
 * Drives Ingest::Job against servers run inside the test process and checks what the job keeps,
 * signals and asks for. Most tests build a record with twoSourceJob(), put it on the REST server
 * and attach a job to it through loaded(), then send capture signals, call the job or toggle the
 * connection. The servers are started once and shared by all tests, so request counts are taken
 * per job id or as differences, and a reply delay has to be set back to 0 after use. A pending job
 * links to its capture job while it syncs, so a test that needs the link registers the capture job
 * first.
 */
#include "CaptureStandIns.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include "ingest/capture/Job.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QThreadPool>

using CaptureStandIns::jobJSON;

// Lets the type travel through QTest::addColumn and QFETCH in fileDataIsComplete. The macro
// specialises a template, so it has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(Ingest::RequiredFields)

namespace {

// The one rate behind tc(), so timecodes compared in these tests never differ by rate.
const Media::FrameRate rate25 {25, 1, false};

Media::Timecode tc(int hours, int minutes, int seconds, int frames)
{
    return Media::Timecode(hours, minutes, seconds, frames, rate25);
}

// Outputs from here differ in clip name alone unless a chunk length is given, so the name tells
// which output a getter returned. The default chunk length of 0 is what the "chunk length
// unchanged" row relies on.
Ingest::JobOutputData output(const QString &clipName, int chunkSeconds = 0)
{
    Ingest::JobOutputData out;
    out.container = Qorm::QuickTime;
    out.codec = QStringLiteral("ProRes 422");
    out.clipname = clipName;
    out.chunkLengthSeconds = chunkSeconds;
    return out;
}

// One channel at position 2 with two sources: "Cam A" with three outputs, "Cam B" with one.
Ingest::JobData twoSourceJob(JobState state)
{
    Ingest::JobData job;
    // A fresh id per call keeps records apart on the shared servers: a test can count the requests
    // for its own job from zero, whatever ran before.
    job.setJobID(QUuid::createUuid());
    job.setState(state);
    job.setUser(QStringLiteral("anna"));
    job.setJobName(QStringLiteral("Morning"));
    Ingest::JobChannelData channel;
    // A channel is named by its database id or, without one, by its position.
    channel.setChannelPosition(2);
    // The last argument is the router input. Cam A has 5 and Cam B has 0, which counts as no
    // input.
    Ingest::JobSourceData a(QUuid::createUuid(), QStringLiteral("Cam A"), Ingest::TimecodeSource(1), 5);
    a.addOutput(output(QStringLiteral("A0")));
    a.addOutput(output(QStringLiteral("A1")));
    a.addOutput(output(QStringLiteral("A2")));
    Ingest::JobSourceData b(QUuid::createUuid(), QStringLiteral("Cam B"), Ingest::TimecodeSource(1), 0);
    b.addOutput(output(QStringLiteral("B0")));
    channel.addSource(a);
    channel.addSource(b);
    job.addChannel(channel);
    return job;
}

// What the capture server knows about a job. captureId is the number the job is given when it asks
// after a start, so a test picks a recognisable one, such as 17 or 23, and looks for it in
// captureID().
TestRpc::CaptureJobScript::Job scripted(const QUuid &id, int captureId, const QString &path)
{
    TestRpc::CaptureJobScript::Job job;
    job.id = id;
    job.captureId = captureId;
    job.path = path;
    job.currentTime = tc(10, 0, 0, 0);
    return job;
}

QByteArray png(Qt::GlobalColor colour)
{
    // RGB32 has no transparency and PNG loses nothing, so a pixel read back after the trip through
    // the files server can be compared exactly with the colour put in.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The names of the job's signals in the order they came.
class SignalLog : public QObject
{
public:
    // The log is the context object of every connection, so the connections end when either the
    // job or the log is destroyed. It needs no Q_OBJECT because it declares no signals or slots of
    // its own. Create it after the job is loaded, or signals from the sync would be in the list as
    // well.
    explicit SignalLog(Ingest::Job *job)
    {
        connect(job, &Ingest::Job::recordingStarted, this, [this] { names << "recordingStarted"; });
        connect(job, &Ingest::Job::recordingFinalized, this, [this] { names << "recordingFinalized"; });
        connect(job, &Ingest::Job::recordingFailed, this, [this] { names << "recordingFailed"; });
        connect(
            job, &Ingest::Job::diskFillingUp, this, [this](const QString &name) { names << "diskFillingUp:" + name; });
        connect(job, &Ingest::Job::diskFilledUp, this, [this] { names << "diskFilledUp"; });
        connect(job, &Ingest::Job::recordingTerminated, this, [this] { names << "recordingTerminated"; });
        connect(job, &Ingest::Job::changed, this, [this] { names << "changed"; });
        connect(job, &Ingest::Job::progressChanged, this,
            [this](int percent) { names << QStringLiteral("progressChanged:%1").arg(percent); });
    }
    // Compared as a whole list, so order and repeats count: two starts must show as two
    // "recordingStarted" entries.
    QStringList names;
};

} // namespace

class TestCaptureJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The servers have to run before their ports are read below, and the routing has to be in
        // place before the first job is loaded.
        QVERIFY(m_servers.start());
        QVERIFY(m_metadata.start());
        QVERIFY(m_files.start());
        m_client = std::make_unique<TestMetadata::StandInClient>(m_metadata.port());
        // Handed over as a raw pointer while m_client stays the owner, so cleanupTestCase has to
        // take it back before the member is destroyed.
        QormAPI::setClientForTesting(m_client.get());
        Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
        TestMetadata::routeServicesToLocalHost();
    }

    // Qt Test calls this before each test function and again before each data row, so every row
    // begins with the servers connected.
    void init() { QVERIFY(m_servers.connect()); }

    void cleanupTestCase()
    {
        // The port and the client set in initTestCase are cleared before the servers stop, so
        // neither override outlives what it points to.
        Metadata::JSONClient::setFilesHttpPortForTesting(0);
        QormAPI::setClientForTesting(nullptr);
        m_servers.stop();
    }

    // The state predicates read one state each, under their own names.
    void predicates_data()
    {
        QTest::addColumn<int>("state");
        // The names of the predicates expected to be true, joined by spaces in the order
        // predicates() asks them. A new predicate has to be put at the same place in both.
        QTest::addColumn<QString>("trueOnes");
        QTest::newRow("configuring") << int(JobStateConfiguring) << "awaiting";
        // JobStateConfigured is the one state with two true predicates, isPending() and
        // configured(). The state called pending answers to isRunning() instead, so isPending()
        // must not be read as JobStatePending.
        QTest::newRow("configured") << int(JobStateConfigured) << "pending configured";
        QTest::newRow("pending") << int(JobStatePending) << "running";
        QTest::newRow("in progress") << int(JobStateInProgress) << "recording";
        QTest::newRow("complete") << int(JobStateComplete) << "complete";
        QTest::newRow("failed") << int(JobStateFailed) << "failed";
    }

    void predicates()
    {
        QFETCH(int, state);
        QFETCH(QString, trueOnes);
        // A new job per row, synced from a record in that state, so the state comes in the way a
        // server delivers it and not through a setter.
        Ingest::Job job;
        QVERIFY(loaded(job, twoSourceJob(JobState(state))));
        QStringList found;
        if (job.isAwaitingTranfer())
            found << "awaiting";
        if (job.isPending())
            found << "pending";
        if (job.configured())
            found << "configured";
        if (job.isRunning())
            found << "running";
        if (job.isRecording())
            found << "recording";
        if (job.isComplete())
            found << "complete";
        if (job.failed())
            found << "failed";
        QCOMPARE(found.join(' '), trueOnes);
    }

    // The capture job's signals, as the server sends them to a job linked while pending, and
    // what they make of the job's record and signals. "marker" is a diskFillingUp sent last, so
    // that what is ignored is seen to be ignored.
    void lifeCycle_data()
    {
        // A step is a word and an optional argument, split at the first space by lifeCycle(). The
        // other columns are what must hold after the last step: final state, progress, number of
        // error events and the exact list of signals.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QStringList>("signalNames");

        const QStringList startedSignals {"recordingStarted", "changed"};
        // The argument of "started" is the hour of the start timecode, so "started 10" means
        // 10:00:00:00.
        QTest::newRow("recording started") << QStringList {"started 10"} << int(JobStateInProgress) << 0 << 0
                                           << (startedSignals + QStringList {"diskFillingUp:marker"});
        // A second start is announced again in full, although the actual start time stays that of
        // the first; lifeCycle() checks for 10:00 after both.
        QTest::newRow("started twice") << QStringList {"started 10", "started 11"} << int(JobStateInProgress) << 0 << 0
                                       << (startedSignals + startedSignals + QStringList {"diskFillingUp:marker"});
        // "state 8" brings the job to JobStateInProgress by a state change instead of a start,
        // which gives "changed" without "recordingStarted".
        QTest::newRow("progress while recording")
            << QStringList {"state 8", "progress 40"} << int(JobStateInProgress) << 40 << 0
            << QStringList {"changed", "progressChanged:40", "diskFillingUp:marker"};
        // Values outside 0 to 100 are brought to the nearer limit, and the signal carries the
        // limited value: 101 is stored and announced as 100, and -3 in the next row as 0.
        QTest::newRow("progress above 100")
            << QStringList {"state 8", "progress 101"} << int(JobStateInProgress) << 100 << 0
            << QStringList {"changed", "progressChanged:100", "diskFillingUp:marker"};
        QTest::newRow("progress below 0") << QStringList {"state 8", "progress -3"} << int(JobStateInProgress) << 0 << 0
                                          << QStringList {"changed", "progressChanged:0", "diskFillingUp:marker"};
        // Progress counts while the job is recording. Before that, and after completion in the
        // next row, a value of 40 changes neither progress() nor the signal list.
        QTest::newRow("progress while pending")
            << QStringList {"progress 40"} << int(JobStatePending) << 0 << 0 << QStringList {"diskFillingUp:marker"};
        QTest::newRow("progress after complete") << QStringList {"state 16", "progress 40"} << int(JobStateComplete)
                                                 << 0 << 0 << QStringList {"changed", "diskFillingUp:marker"};
        // The text after the word is the server's message, here "disk gone", and it becomes one
        // error event in the record.
        QTest::newRow("failed") << QStringList {"failed disk gone"} << int(JobStateFailed) << 0 << 1
                                << QStringList {"recordingFailed", "changed", "diskFillingUp:marker"};
        // A termination does not turn a failed job into a complete one: the state stays
        // JobStateFailed, while the second message still adds a second error event. Rows that end
        // in a termination list no marker, so lifeCycle() sends none.
        QTest::newRow("terminated after failed")
            << QStringList {"failed disk gone", "terminated over"} << int(JobStateFailed) << 0 << 2
            << QStringList {"recordingFailed", "changed", "recordingTerminated", "changed"};
        QTest::newRow("terminated") << QStringList {"started 10", "terminated over"} << int(JobStateComplete) << 0 << 1
                                    << (startedSignals + QStringList {"recordingTerminated", "changed"});
        // Without an argument the message is empty, and an empty message leaves no error event.
        // The row above, with "over", has one.
        QTest::newRow("terminated, no message")
            << QStringList {"started 10", "terminated"} << int(JobStateComplete) << 0 << 0
            << (startedSignals + QStringList {"recordingTerminated", "changed"});
        // Finalizing is passed on as a signal and nothing more: the state stays pending and no
        // "changed" follows.
        QTest::newRow("finalized") << QStringList {"finalized"} << int(JobStatePending) << 0 << 0
                                   << QStringList {"recordingFinalized", "diskFillingUp:marker"};
        // Each report is signalled, but the same storage is recorded once: two "diskFilledUp"
        // signals, one error event.
        QTest::newRow("proxy storage full twice")
            << QStringList {"full Proxy Storage", "full Proxy Storage"} << int(JobStatePending) << 0 << 1
            << QStringList {"diskFilledUp", "diskFilledUp", "diskFillingUp:marker"};
        // The storage name is matched with its letter case. "proxy storage" still gives the signal
        // but leaves no error event.
        QTest::newRow("other letter case") << QStringList {"full proxy storage"} << int(JobStatePending) << 0 << 0
                                           << QStringList {"diskFilledUp", "diskFillingUp:marker"};
        // The marker alone in the list shows that this signal arrived and led to no signal of the
        // job.
        QTest::newRow("job changed") << QStringList {"changed"} << int(JobStatePending) << 0 << 0
                                     << QStringList {"diskFillingUp:marker"};
    }

    void lifeCycle()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, state);
        QFETCH(int, progress);
        QFETCH(int, errors);
        QFETCH(QStringList, signalNames);

        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStatePending);
        // Registered before loaded(), because syncing a pending job also links it and the link is
        // refused for a job the capture side does not know.
        m_servers.captureJobs().addJob(scripted(data.jobID(), 17, QStringLiteral("/media/a.mov")));
        QVERIFY(loaded(job, data));
        // Signals are sent to linked connections, so without a link the steps below would change
        // nothing and the rows that expect no effect would pass for the wrong reason.
        QVERIFY(linked(data.jobID()));
        SignalLog log(&job);
        TestRpc::CaptureJobScript &script = m_servers.captureJobs();
        const QUuid id = data.jobID();
        for (const QString &step : qAsConst(steps)) {
            // Only the first space splits: "failed disk gone" gives the word "failed" and the
            // message "disk gone", and "full Proxy Storage" keeps its two-word name.
            const QString word = step.section(' ', 0, 0);
            const QString rest = step.section(' ', 1);
            if (word == "started") {
                script.sendRecordingStarted(id, QStringLiteral("/media/a.mov"), tc(rest.toInt(), 0, 0, 0));
            } else if (word == "state") {
                // The server's record moves with its capture job.
                m_servers.rest().setJobState(id, JobState(rest.toInt()));
                script.setState(id, JobState(rest.toInt()));
            } else if (word == "progress") {
                // An expected message that never comes fails the test, so the warning is announced
                // only for values out of range, and before the signal that causes it.
                if (rest.toInt() < 0 || rest.toInt() > 100)
                    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("progress looks odd"));
                script.sendProgressChanged(id, rest.toInt());
            } else if (word == "failed") {
                script.sendRecordingFailed(id, QStringLiteral("/media/a.mov"), rest);
            } else if (word == "terminated") {
                // 17 is also the id scripted above, so captureID() must be 17 whether it came from
                // the server's answer or from the termination.
                script.sendRecordingTerminated(id, 17, rest);
            } else if (word == "finalized") {
                script.sendRecordingFinalized(id, QStringLiteral("/media/a.mov"), tc(11, 0, 0, 0));
            } else if (word == "full") {
                script.sendDiskFilledUp(id, rest, tc(11, 0, 0, 0));
            } else if (word == "changed") {
                script.sendJobChanged(id);
            }
        }
        // The marker goes out only where the row lists it. It is the last signal sent, so once it
        // is in the log, the signals before it have been dealt with.
        if (signalNames.endsWith("diskFillingUp:marker")) {
            // A start is announced once its capture id has come back, so after signals sent later.
            QTRY_COMPARE(log.names.count("recordingStarted"), signalNames.count("recordingStarted"));
            script.sendDiskFillingUp(id, QStringLiteral("marker"), 0);
        }
        // The signals come through the event loop, so the list is polled until it matches. The
        // plain comparisons below rely on that wait.
        QTRY_COMPARE(log.names, signalNames);
        QCOMPARE(int(job.state()), state);
        QCOMPARE(job.progress(), progress);
        // The record may hold events of other severities too, so the errors are counted and the
        // length of the list is not used.
        int errorEvents = 0;
        for (const Ingest::JobEventData &event : job.jobData().events())
            if (event.severity() == Ingest::JobEventData::SeverityError)
                ++errorEvents;
        QCOMPARE(errorEvents, errors);
        if (steps.first().startsWith("started")) {
            // The first start stays; the capture id is the server's.
            QCOMPARE(job.actualStartTime(), tc(10, 0, 0, 0));
            QCOMPARE(job.captureID(), 17);
        }
    }

    // The capture id is asked for without waiting: the GUI thread keeps turning while the server
    // holds its answer, and the start is announced only once the id is set.
    void startWaitsForTheIdWithoutBlocking()
    {
        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStatePending);
        m_servers.captureJobs().addJob(scripted(data.jobID(), 23, QStringLiteral("/media/a.mov")));
        QVERIFY(loaded(job, data));
        QVERIFY(linked(data.jobID()));
        // Takes down the id at the moment of the signal. Reading captureID() after the wait would
        // not show whether it was set before the announcement or after.
        QList<int> idWhenAnnounced;
        connect(&job, &Ingest::Job::recordingStarted, this, [&] { idWhenAnnounced << job.captureID(); });
        // Set after the job is loaded and linked, so that the answer about the capture id is the
        // one held back and not the sync.
        m_servers.rpc().setReplyDelay(400);
        {
            GuiGapProbe probe(400);
            m_servers.captureJobs().sendRecordingStarted(data.jobID(), QStringLiteral("/media/a.mov"), tc(10, 0, 0, 0));
            // The state changes as soon as the start arrives, ahead of the announcement. That
            // leaves a stretch in which the job is recording and recordingStarted has not been
            // emitted, which the next check pins down.
            QTRY_COMPARE(int(job.state()), int(JobStateInProgress));
            QVERIFY(idWhenAnnounced.isEmpty());
            QTRY_COMPARE(idWhenAnnounced.size(), 1);
            // Asked inside the block, while the probe still lives, so it covers the whole wait for
            // the id and nothing after it.
            QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
        }
        m_servers.rpc().setReplyDelay(0);
        QCOMPARE(idWhenAnnounced.first(), 23);
        QCOMPARE(job.captureID(), 23);
    }

    // A start whose id is still on its way when the recording ends is announced before the end,
    // with the id the end names.
    void endBeforeTheIdCame()
    {
        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStatePending);
        // The server would answer 23 while the termination below names 31. Two different numbers
        // show which of them the job ends up with.
        m_servers.captureJobs().addJob(scripted(data.jobID(), 23, QStringLiteral("/media/a.mov")));
        QVERIFY(loaded(job, data));
        QVERIFY(linked(data.jobID()));
        SignalLog log(&job);
        m_servers.rpc().setReplyDelay(400);
        m_servers.captureJobs().sendRecordingStarted(data.jobID(), QStringLiteral("/media/a.mov"), tc(10, 0, 0, 0));
        QTRY_COMPARE(int(job.state()), int(JobStateInProgress));
        // Sent while the answer with the capture id is still held by the delay. The job must not
        // wait for that answer and must not drop the pending announcement either.
        m_servers.captureJobs().sendRecordingTerminated(data.jobID(), 31, QString());
        const QStringList expected {"recordingStarted", "changed", "recordingTerminated", "changed"};
        QTRY_COMPARE(log.names, expected);
        m_servers.rpc().setReplyDelay(0);
        // The id named by the termination stands, not the 23 scripted for the capture job.
        QCOMPARE(job.captureID(), 31);
        QCOMPARE(int(job.state()), int(JobStateComplete));
    }

    // A start that comes other than requested is only noted.
    void startAtAnotherTime()
    {
        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStatePending);
        m_servers.captureJobs().addJob(scripted(data.jobID(), 3, QString()));
        QVERIFY(loaded(job, data));
        // Asks for 9:00 while the server reports a start at 10:00. Both times are kept: the
        // requested one is not overwritten, and the actual one is what the server said.
        job.setStartTime(tc(9, 0, 0, 0));
        QSignalSpy started(&job, &Ingest::Job::recordingStarted);
        // The mismatch shows in the log and nowhere else, and the start is announced as usual.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("recording did not start at expected time"));
        m_servers.captureJobs().sendRecordingStarted(data.jobID(), QString(), tc(10, 0, 0, 0));
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(job.requestedStartTime(), tc(9, 0, 0, 0));
        QCOMPARE(job.actualStartTime(), tc(10, 0, 0, 0));
    }

    // setJobData sends only a record of this job, and only while it is configuring.
    void setJobDataGuards_data()
    {
        // Together with the empty job in updateJobDataGuards, the rows fix the order of the
        // guards: a missing id is reported first, then a wrong state, then a different id. The
        // "empty job" row has a foreign id too, yet gets the warning about the state.
        QTest::addColumn<int>("state"); // -1: a job never synced
        QTest::addColumn<QString>("recordID"); // "same", "other" or "none"
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("warning");
        QTest::newRow("configuring, same id") << int(JobStateConfiguring) << "same" << true << QString();
        QTest::newRow("configuring, other id")
            << int(JobStateConfiguring) << "other" << false << "Job::setJobData: can't swap in a different job";
        QTest::newRow("configuring, no id")
            << int(JobStateConfiguring) << "none" << false << "Job::setJobData: can't update a job with no id";
        QTest::newRow("configured") << int(JobStateConfigured) << "same" << false
                                    << "Job::setJobData: can't update a job that isn't in configuring state";
        QTest::newRow("empty job") << -1 << "other" << false
                                   << "Job::setJobData: can't update a job that isn't in configuring state";
    }

    void setJobDataGuards()
    {
        QFETCH(int, state);
        QFETCH(QString, recordID);
        QFETCH(bool, sent);
        QFETCH(QString, warning);

        Ingest::Job job;
        job.setServer(m_servers.proxy());
        // The record needs a valid state even when the job is never loaded, so -1 becomes 1 here.
        // The check for state >= 0 below still sees -1 and leaves the job empty.
        Ingest::JobData data = twoSourceJob(JobState(qMax(state, 1)));
        if (state >= 0)
            QVERIFY(loaded(job, data));
        // A copy with another name, so that an accepted record can be told from the loaded one:
        // "Evening" if it was taken, "Morning" if not.
        Ingest::JobData record = data;
        record.setJobName(QStringLiteral("Evening"));
        if (recordID == "other")
            record.setJobID(QUuid::createUuid());
        else if (recordID == "none")
            record.setJobID(QUuid());
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QSignalSpy changed(&job, &Ingest::Job::changed);
        // The result, the change signal and the PUT go together: all three happen or none does.
        QCOMPARE(job.setJobData(record), sent);
        QCOMPARE(changed.count(), sent ? 1 : 0);
        QCOMPARE(m_servers.requests("PUT", data.jobID()), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(job.jobName(), QStringLiteral("Evening"));
            QCOMPARE(m_servers.rest().job(data.jobID()).value("name").toString(), QStringLiteral("Evening"));
        } else if (state >= 0) {
            QCOMPARE(job.jobName(), QStringLiteral("Morning"));
        }
    }

    void updateJobDataGuards()
    {
        // An empty job has no id and is not configuring either; the id is what the warning names.
        Ingest::Job empty;
        QTest::ignoreMessage(QtWarningMsg, "Job::setJobData: can't update a job with no id");
        QVERIFY(!empty.updateJobData());

        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStateConfiguring);
        QVERIFY(loaded(job, data));
        // Changes the job's own record only. The value reaches the server with updateJobData() on
        // the next line.
        QVERIFY(job.setChunkLength(60, 0));
        QVERIFY(job.updateJobData());
        Ingest::JobData stored;
        // Parses what the server now holds instead of asking the job, so a value lost on the way
        // out would show.
        QVERIFY(stored.fromJSON(m_servers.rest().job(data.jobID())));
        QCOMPARE(stored.channels().first().sources().first().outputs().first().chunkLengthSeconds, 60);

        Ingest::Job running;
        QVERIFY(loaded(running, twoSourceJob(JobStatePending)));
        QTest::ignoreMessage(QtWarningMsg, "Job::setJobData: can't update a job that isn't in configuring state");
        QVERIFY(!running.updateJobData());
    }

    // A server that comes back: a finished job stays as it is, a configured one reads its record
    // again without linking, a pending one links again.
    void reconnection_data()
    {
        QTest::addColumn<int>("state");
        // The number of GET requests after the reconnection, and also the number of change
        // signals: one of each for a job that is read again, none for a finished one.
        QTest::addColumn<int>("reads");
        QTest::addColumn<bool>("relinks");
        QTest::newRow("complete") << int(JobStateComplete) << 0 << false;
        QTest::newRow("failed") << int(JobStateFailed) << 0 << false;
        QTest::newRow("configured") << int(JobStateConfigured) << 1 << false;
        QTest::newRow("pending") << int(JobStatePending) << 1 << true;
    }

    void reconnection()
    {
        QFETCH(int, state);
        QFETCH(int, reads);
        QFETCH(bool, relinks);

        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobState(state));
        // Registered for every row, so that a missing link is the job's decision and not a refusal
        // by the server.
        m_servers.captureJobs().addJob(scripted(data.jobID(), 4, QString()));
        QVERIFY(loaded(job, data));
        // Loading has already made a GET and, for a pending job, a link. The counts start here so
        // that only the reconnection is measured.
        const int before = m_servers.requests("GET", data.jobID());
        const int linksBefore = links(data.jobID());
        QSignalSpy changed(&job, &Ingest::Job::changed);
        // The proxy's signal is emitted directly and the servers keep running, so the job sees a
        // loss and a return without a real interruption.
        emit m_servers.proxy()->connectionChanged(false);
        emit m_servers.proxy()->connectionChanged(true);
        // The re-read ends with one change signal; a finished job asks nothing.
        if (reads)
            QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(m_servers.requests("GET", data.jobID()) - before, reads);
        // A link again is a link from a connection of its own.
        QCOMPARE(links(data.jobID()) - linksBefore, relinks ? 1 : 0);
        QCOMPARE(int(job.state()), state);
        QCOMPARE(job.jobID(), data.jobID());
        QCOMPARE(changed.count(), reads);
    }

    void reconnectionWithoutWaiting_data()
    {
        QTest::addColumn<QString>("fault");
        // Each row is a fault that reconnectionWithoutWaiting() arranges. "slow", "refused" and
        // "unlinked" end in a change signal, while "lost" and "reset" must end in silence.
        QTest::newRow("slow server") << "slow";
        QTest::newRow("read refused") << "refused";
        QTest::newRow("link refused") << "unlinked";
        QTest::newRow("connection lost again") << "lost";
        QTest::newRow("reset meanwhile") << "reset";
    }

    // The re-read and the re-link after a reconnection leave the GUI thread free while the server
    // takes its time; a refusal empties the job and tells it, and an answer for a connection or a
    // job given up meanwhile changes nothing.
    void reconnectionWithoutWaiting()
    {
        QFETCH(QString, fault);
        Ingest::Job job;
        // A pending job does both things after a reconnection, reading and linking, so each can be
        // delayed or refused here.
        const Ingest::JobData data = twoSourceJob(JobStatePending);
        // A job the capture side does not know refuses every link.
        if (fault == "unlinked")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[linkJob\\] - caught exception:"));
        else
            m_servers.captureJobs().addJob(scripted(data.jobID(), 4, QString()));
        // This holds in the "unlinked" row too: a refused link does not make syncJob() fail, and
        // the record stays.
        QVERIFY(loaded(job, data));
        const QString path = QStringLiteral("/jobs/") + uuidToStrippedString(data.jobID());
        const int before = m_servers.requests("GET", data.jobID());
        const int linksBefore = links(data.jobID());
        // Longer than the probe's limit: a re-read that waited for it would show.
        m_servers.rest().setDelay(400);
        m_servers.rpc().setReplyDelay(400);
        if (fault == "refused") {
            // The scripted refusal carries its own delay, so the job has to stay responsive while
            // waiting for bad news as well.
            m_servers.rest().fail("GET", path, TestHttp::Reply::text(409, "gone").withDelay(400));
            QTest::ignoreMessage(
                QtWarningMsg, "JobPrivate::onServerConnectionChanged: the job could not be read again");
        }
        // An ignored message is used up by the first match, and the link tried in loaded() took
        // the earlier one. The second refused link needs its own.
        if (fault == "unlinked")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[linkJob\\] - caught exception:"));
        QSignalSpy changed(&job, &Ingest::Job::changed);
        {
            GuiGapProbe probe(400);
            // Losing and regaining the connection starts the re-read. What follows in the "lost"
            // and "reset" rows happens while its answer is held back, so the job has to recognise
            // that answer as out of date.
            emit m_servers.proxy()->connectionChanged(false);
            emit m_servers.proxy()->connectionChanged(true);
            if (fault == "lost")
                emit m_servers.proxy()->connectionChanged(false);
            if (fault == "reset")
                job.reset();
            // These two rows give no change signal to wait for, so the arrival of the request at
            // the server is the sign that the read is under way. The others wait for the change,
            // with a longer limit to leave room for the delayed answers.
            if (fault == "lost" || fault == "reset")
                QTRY_COMPARE(m_servers.requests("GET", data.jobID()) - before, 1);
            else
                QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
            QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
        }
        m_servers.rest().setDelay(0);
        m_servers.rpc().setReplyDelay(0);
        QCOMPARE(m_servers.requests("GET", data.jobID()) - before, 1);
        if (fault == "slow") {
            // Polled, since the link is not taken to be visible at the server by the time the
            // change signal has come.
            QTRY_COMPARE(links(data.jobID()) - linksBefore, 1);
            QCOMPARE(job.jobID(), data.jobID());
            QCOMPARE(int(job.state()), int(JobStatePending));
            return;
        }
        if (fault == "refused") {
            // A refused read leaves no half-kept record behind: the job becomes invalid, and no
            // link is tried for it.
            QVERIFY(!job.isValid());
            QCOMPARE(links(data.jobID()) - linksBefore, 0);
            return;
        }
        if (fault == "unlinked") {
            // Read, not linked: the record is kept as the blocking form keeps it.
            QCOMPARE(links(data.jobID()) - linksBefore, 0);
            QCOMPARE(job.jobID(), data.jobID());
            return;
        }
        // Dropped: once the worker has its answer and the event loop has handed it over, no link
        // is made and no change is told.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::processEvents();
        // A second pass takes up whatever the first one posted.
        QCoreApplication::processEvents();
        QCOMPARE(links(data.jobID()) - linksBefore, 0);
        // In the "reset" row this also shows that reset() emits no change signal of its own.
        QCOMPARE(changed.count(), 0);
        // A reset empties the job, whereas a connection lost again leaves the old record in place.
        if (fault == "reset")
            QVERIFY(!job.isValid());
        else
            QCOMPARE(job.jobID(), data.jobID());
    }

    // A failed read empties the job, the id given included.
    void failedSync()
    {
        Ingest::Job job;
        job.setServer(m_servers.proxy());
        // The id is made up on the spot and was never put on the server, so the read has to fail.
        QVERIFY(!job.syncJob(QUuid::createUuid()));
        QVERIFY(!job.isValid());
        QVERIFY(job.jobID().isNull());
    }

    void restCalls()
    {
        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStateConfiguring);
        QVERIFY(loaded(job, data));
        QSignalSpy changed(&job, &Ingest::Job::changed);
        QVERIFY(job.start());
        // start() moves the job's own state to configured without a change signal; a caller that
        // needs to react has to use the return value.
        QCOMPARE(job.state(), JobStateConfigured);
        QCOMPARE(changed.count(), 0);
        QVERIFY(job.chunkNow(tc(10, 0, 1, 0)));
        QCOMPARE(m_servers.rest().chunks(data.jobID()).size(), 1);
        // The state is configured already, yet setConfigured(true) emits "changed", so the signal
        // does not prove that the state differs.
        job.setConfigured(true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(job.destroy());
        // An empty map is how the REST server answers for a record it no longer has.
        QCOMPARE(m_servers.rest().job(data.jobID()), QVariantMap());
        // Gone on the server: the calls fail.
        QVERIFY(!job.start());
        QVERIFY(!job.destroy());
    }

    void stop()
    {
        // Stopping goes over the link to the capture job. A job that has none logs the exception
        // and returns false instead of throwing.
        Ingest::Job unlinked;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[stop\\] - caught exception:"));
        QVERIFY(!unlinked.stop());

        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStatePending);
        m_servers.captureJobs().addJob(scripted(data.jobID(), 4, QString()));
        QVERIFY(loaded(job, data));
        QSignalSpy finalized(&job, &Ingest::Job::recordingFinalized);
        QVERIFY(job.stop());
        // The capture job is stopped by the time stop() returns, while the finalized signal comes
        // through the event loop and has to be waited for.
        QCOMPARE(m_servers.captureJobs().job(data.jobID()).state, JobStateStopped);
        QTRY_COMPARE(finalized.count(), 1);
    }

    // A link the server refuses resets the job.
    void refusedLink()
    {
        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStatePending); // not known to the capture jobs
        // The record is put on the REST server only. The read therefore works and the link is
        // refused, which keeps the two outcomes apart.
        m_servers.rest().addJob(jobJSON(data));
        job.setServer(m_servers.proxy());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[linkJob\\] - caught exception:"));
        // True in spite of the refused link, so the result of syncJob() speaks for the read and
        // does not prove that the job is linked.
        QVERIFY(job.syncJob(data.jobID()));
        QVERIFY(!linked(data.jobID()));
        // The record read after the failed link is kept.
        QCOMPARE(job.jobID(), data.jobID());
    }

    // Per-output setters change output `index` of every source that has one.
    void perOutputSetters_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("secondSourceChanged");
        // Cam A has outputs 0 to 2 and Cam B has only output 0. Index 0 therefore reaches both
        // sources, and index 1 changes Cam A alone.
        QTest::newRow("chunk length, output 0") << "chunk 60" << 0 << true << true;
        QTest::newRow("chunk length, output 1") << "chunk 60" << 1 << true << false;
        // 0 is the chunk length the outputs already have, so the setter reports no change.
        QTest::newRow("chunk length unchanged") << "chunk 0" << 0 << false << false;
        // An index that no source has, past the end here and negative in the next row, changes
        // nothing and returns false.
        QTest::newRow("chunk length, output 3") << "chunk 60" << 3 << false << false;
        QTest::newRow("chunk length, output -1") << "chunk 60" << -1 << false << false;
        // An empty rectangle is not the same as no crop at all: setting it counts as a change.
        // Switching data channels off where none were set, two rows below, does not.
        QTest::newRow("empty crop on no crop") << "crop" << 0 << true << true;
        QTest::newRow("data channels on") << "data 1" << 1 << true << false;
        QTest::newRow("data channels off, unset") << "data 0" << 0 << false << false;
        // One digit per channel: "1100" becomes four bits with the first two set. The next row has
        // no digits, and its empty bit array equals the unset value.
        QTest::newRow("audio channels") << "audio 1100" << 0 << true << true;
        QTest::newRow("no audio channels, unset") << "audio" << 0 << false << false;
        // The setter alters locations that exist and adds none, so an output without locations
        // stays without.
        QTest::newRow("destination without locations") << "destination" << 0 << false << false;
    }

    void perOutputSetters()
    {
        QFETCH(QString, setter);
        QFETCH(int, index);
        QFETCH(bool, changed);
        QFETCH(bool, secondSourceChanged);

        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStateConfiguring);
        QVERIFY(loaded(job, data));
        const QString word = setter.section(' ', 0, 0);
        // Empty when the row has no argument, as with "crop" and "audio".
        const QString argument = setter.section(' ', 1);
        bool result = false;
        if (word == "chunk") {
            result = job.setChunkLength(argument.toInt(), index);
        } else if (word == "crop") {
            result = job.setCropCoordinates(QRect(), index);
        } else if (word == "data") {
            result = job.setDataChannels(argument == "1", index);
        } else if (word == "audio") {
            QBitArray bits(argument.size());
            for (int i = 0; i < argument.size(); ++i)
                bits.setBit(i, argument.at(i) == '1');
            result = job.setAudioChannels(bits, index);
        } else if (word == "destination") {
            Qorm::MediaSpaceData space;
            space.setMediaSpaceUUID(QUuid::createUuid());
            result = job.setOutputDestination(space, QStringLiteral("news/"), index);
            QVERIFY(job.output(index).locations.isEmpty());
        }
        // True as soon as one source's output has changed, even if the other source has no output
        // at that index.
        QCOMPARE(result, changed);
        const Ingest::JobSourceData &second = job.jobData().channels().first().sources().at(1);
        const Ingest::JobSourceData &secondBefore = data.channels().first().sources().at(1);
        // Compares with the record as it was before loading. Cam B's first output is its only one,
        // so this covers all that a setter could change there.
        QCOMPARE(second.outputs().first() != secondBefore.outputs().first(), secondSourceChanged);
        // Nothing reaches the server until updateJobData.
        QCOMPARE(m_servers.requests("PUT", data.jobID()), 0);
    }

    void outputDestination()
    {
        Ingest::Job job;
        Ingest::JobData data = twoSourceJob(JobStateConfiguring);
        Qorm::MediaSpaceData news;
        news.setMediaSpaceUUID(QUuid::createUuid());
        news.setName(QStringLiteral("News"));
        Ingest::JobOutputLocationData location;
        location.setMediaSpaceData(news);
        location.setDirectory(QStringLiteral("morning/"));
        // The location has to be in the record before it is loaded, since setOutputDestination()
        // would not create it.
        data.channels().first().sources().first().outputs().first().locations = {location};
        QVERIFY(loaded(job, data));
        // The same space and the same folder count as no change. The next call differs in the
        // folder alone and is reported as one.
        QVERIFY(!job.setOutputDestination(news, QStringLiteral("morning/"), 0));
        QVERIFY(job.setOutputDestination(news, QStringLiteral("evening/"), 0));
        // The location is altered in place: there is still one, not a second one beside it.
        QCOMPARE(job.output(0).locations.size(), 1);
        QCOMPARE(job.output(0).locations.first().directory(), QStringLiteral("evening/"));
        // A folder that climbs out of the space reaches the server as none.
        QVERIFY(job.setOutputDestination(news, QStringLiteral("../../etc"), 0));
        QCOMPARE(job.output(0).locations.first().directory(), QString());
    }

    void outputsAndSources()
    {
        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStateConfiguring);
        QVERIFY(loaded(job, data));
        // Three, not four: the outputs are counted for the first source and not summed over both.
        QCOMPARE(job.outputCount(), 3);
        QCOMPARE(job.output(2).clipname, QStringLiteral("A2"));
        // Out of range on either side gives a default output, so a caller has to compare with
        // outputCount() to tell a missing output from an empty one.
        QCOMPARE(job.output(3), Ingest::JobOutputData());
        QCOMPARE(job.output(-1), Ingest::JobOutputData());
        QCOMPARE(job.clipName(), QStringLiteral("A0"));
        QCOMPARE(job.sourceNames(), (QStringList {"Cam A", "Cam B"}));
        QCOMPARE(job.sourceIDs().size(), 2);
        // The position given in twoSourceJob(), because that channel has no database id. A job
        // without a channel gives -1 below.
        QCOMPARE(job.channel(), 2);

        Ingest::Job empty;
        QCOMPARE(empty.outputCount(), 0);
        QCOMPARE(empty.channel(), -1);
        QCOMPARE(empty.sourceRouterInputs(), QStringList {"-"});
    }

    void sourceRouterInputs_data()
    {
        QTest::addColumn<QList<int>>("inputs");
        QTest::addColumn<QStringList>("expected");
        // Inputs of 0 or less show as "-". Two sources without an input give a single "-", not
        // two, and the empty job in outputsAndSources gives the same.
        QTest::newRow("none") << QList<int> {0, 0} << QStringList {"-"};
        QTest::newRow("0 and 5") << QList<int> {0, 5} << QStringList {"-", "5"};
        QTest::newRow("negative and 2") << QList<int> {-1, 2} << QStringList {"-", "2"};
        QTest::newRow("one source") << QList<int> {7} << QStringList {"7"};
    }

    void sourceRouterInputs()
    {
        QFETCH(QList<int>, inputs);
        QFETCH(QStringList, expected);
        Ingest::JobData data = twoSourceJob(JobStateConfiguring);
        QList<Ingest::JobSourceData> sources;
        for (int input : inputs) {
            Ingest::JobSourceData source(QUuid::createUuid(), QStringLiteral("S"), Ingest::TimecodeSource(1), input);
            source.addOutput(output(QStringLiteral("x")));
            sources << source;
        }
        // Replaces both sources of the record, so the inputs of the row are the only ones the job
        // sees.
        data.channels().first().setSources(sources);
        Ingest::Job job;
        QVERIFY(loaded(job, data));
        QCOMPARE(job.sourceRouterInputs(), expected);
    }

    void fileDataIsComplete_data()
    {
        QTest::addColumn<Ingest::RequiredFields>("fields");
        QTest::addColumn<bool>("complete");
        using F = Ingest::RequiredField;
        // A field consists of a label, a key and a flag for custom data. The key is what is looked
        // up, and the flag decides whether it is looked up among the custom entries.
        QTest::newRow("none required") << Ingest::RequiredFields() << true;
        QTest::newRow("clip name") << Ingest::RequiredFields {F {"Clip name", "clipname", false}} << true;
        // One empty field is enough: the clip name is set, but the scene is not, so the data is
        // incomplete.
        QTest::newRow("empty scene") << Ingest::RequiredFields {F {"Clip name", "clipname", false},
            F {"Scene", "scene", false}}
                                     << false;
        // A key that matches no field counts as missing rather than being passed over. The next
        // row shows that case matters: "Project" does not find the filled "project".
        QTest::newRow("unknown key") << Ingest::RequiredFields {F {"Reel", "reel", false}} << false;
        QTest::newRow("key in capitals") << Ingest::RequiredFields {F {"Project", "Project", false}} << false;
        QTest::newRow("custom, set") << Ingest::RequiredFields {F {"Reporter", "field_reporter", true}} << true;
        QTest::newRow("custom, missing") << Ingest::RequiredFields {F {"Mood", "field_mood", true}} << false;
        QTest::newRow("project and comment")
            << Ingest::RequiredFields {F {"Project", "project", false}, F {"Comment", "comment", false}} << true;
    }

    void fileDataIsComplete()
    {
        QFETCH(Ingest::RequiredFields, fields);
        QFETCH(bool, complete);
        Ingest::JobData data = twoSourceJob(JobStateConfiguring);
        // Only this output is filled in. The "project and comment" row is complete although the
        // job's other outputs have neither, so the first output is the one that decides.
        Ingest::JobOutputData &first = data.channels().first().sources().first().outputs().first();
        first.project = QStringLiteral("Morning show");
        first.comment = QStringLiteral("windy");
        first.setCustomData(QStringLiteral("field_reporter"), QStringLiteral("Ada"));
        Ingest::Job job;
        QVERIFY(loaded(job, data));
        QCOMPARE(job.fileDataIsComplete(fields), complete);
    }

    void clipName()
    {
        Ingest::Job job;
        const Ingest::JobData data = twoSourceJob(JobStateConfiguring);
        QVERIFY(loaded(job, data));
        // Sends the record at once, one PUT without a call to updateJobData(), unlike the
        // per-output setters.
        job.setClipName(QStringLiteral("Evening"), {});
        QCOMPARE(job.clipName(), QStringLiteral("Evening"));
        QCOMPARE(m_servers.requests("PUT", data.jobID()), 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Job::setClipName unable to set name:"));
        // An empty name is refused before anything is sent: the old name stays and the count of
        // PUT requests remains at 1.
        job.setClipName(QString(), {});
        QCOMPARE(job.clipName(), QStringLiteral("Evening"));
        QCOMPARE(m_servers.requests("PUT", data.jobID()), 1);
    }

    // The picture is read without waiting: a null image and pending meanwhile, then the picture
    // by thumbnailChanged and kept; a picture that cannot be read is told, and a job without one
    // asks for nothing.
    void thumbnail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");

        // Only job.png is put on the files server, so "gone.png" names a picture that the record
        // knows and the server does not.
        QTest::newRow("read") << "job.png" << true;
        QTest::newRow("missing") << "gone.png" << false;
    }

    void thumbnail()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("job.png"), png(Qt::green));
        Ingest::JobData data = twoSourceJob(JobStateConfiguring);
        data.setThumbnailID(name);
        Ingest::Job job;
        QVERIFY(loaded(job, data));
        QSignalSpy pictures(&job, &Ingest::Job::thumbnailChanged);
        QSignalSpy failures(&job, &Ingest::Job::thumbnailFailed);
        if (!found)
            QTest::ignoreMessage(QtWarningMsg, "no thumbnail");
        // The files server is shared with the other tests, so its count is compared with this
        // value and not with zero.
        const int before = m_files.server().requestCount();
        m_files.setReplyDelay(400);
        {
            GuiGapProbe probe(400);
            // The first call starts the read and returns a null image at once, so null alone does
            // not mean there is no picture; isThumbnailPending() tells the two apart.
            QVERIFY(job.thumbnail().isNull());
            QVERIFY(job.isThumbnailPending());
            // Asked once while on its way.
            QVERIFY(job.thumbnail().isNull());
            QTRY_VERIFY_WITH_TIMEOUT(!job.isThumbnailPending(), 20000);
            QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
        }
        m_files.setReplyDelay(0);
        // Taken once the read is over. The comparison at the end with the same number shows that
        // the kept picture is returned without asking the server again.
        const int requests = m_files.server().requestCount();
        QVERIFY(requests > before);
        // Exactly one signal of one kind, although thumbnail() was called twice while the read was
        // on its way.
        QCOMPARE(pictures.size(), found ? 1 : 0);
        QCOMPARE(failures.size(), found ? 0 : 1);
        if (!found)
            return;
        // The signal carries the picture itself, so a receiver need not call thumbnail() again.
        QCOMPARE(QColor(pictures.first().first().value<QImage>().pixel(0, 0)), QColor(Qt::green));
        const QImage kept = job.thumbnail();
        QCOMPARE(QColor(kept.pixel(0, 0)), QColor(Qt::green));
        QCOMPARE(m_files.server().requestCount(), requests);
    }

    void noThumbnail()
    {
        Ingest::Job none;
        QVERIFY(loaded(none, twoSourceJob(JobStateConfiguring)));
        const int before = m_files.server().requestCount();
        // Each call without a picture warns anew, and an expected message covers one warning, so
        // it is announced once per call.
        QTest::ignoreMessage(QtWarningMsg, "no thumbnail");
        QVERIFY(none.thumbnail().isNull());
        QVERIFY(!none.isThumbnailPending());
        QTest::ignoreMessage(QtWarningMsg, "no thumbnail");
        QVERIFY(none.thumbnail().isNull());
        QCOMPARE(m_files.server().requestCount(), before);
    }

    // The picture of a record replaced meanwhile is not kept for the new one.
    void thumbnailOfAnotherRecord()
    {
        m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("job.png"), png(Qt::green));
        Ingest::JobData data = twoSourceJob(JobStateConfiguring);
        data.setThumbnailID(QStringLiteral("job.png"));
        Ingest::Job job;
        QVERIFY(loaded(job, data));
        QSignalSpy pictures(&job, &Ingest::Job::thumbnailChanged);
        m_files.setReplyDelay(400);
        // Starts the read for the first record; the delay keeps its answer back while the record
        // is replaced.
        QVERIFY(job.thumbnail().isNull());
        Ingest::JobData other = twoSourceJob(JobStateConfiguring);
        other.setThumbnailID(QStringLiteral("other.png"));
        // Syncs the same job with a record of another id and another picture. From here on, the
        // answer for job.png belongs to a record the job no longer has.
        QVERIFY(loaded(job, other));
        QTRY_VERIFY_WITH_TIMEOUT(!job.isThumbnailPending(), 20000);
        m_files.setReplyDelay(0);
        // No signal at all: job.png is out of date, and other.png is never asked for through
        // thumbnail().
        QCOMPARE(pictures.size(), 0);
    }

    void schedule()
    {
        Ingest::ScheduledJob job;
        job.setStartDate(QDate(2026, 12, 31));
        job.setRepeatCount(3);
        TimeInterval daily;
        // The interval is read from text and must come back as the same text, with the 1 still in
        // the third field.
        daily.fromString(QStringLiteral("00-00-01T00:00:00"));
        job.setRepeatInterval(daily);
        QCOMPARE(job.startDate(), QDate(2026, 12, 31));
        QCOMPARE(job.repeatCount(), 3);
        QCOMPARE(job.repeatInterval().toString(), QStringLiteral("00-00-01T00:00:00"));
        // The count of repeats asked for is 3, while repeat() is a value of its own and stays 0
        // when the schedule is set.
        QCOMPARE(job.repeat(), 0);
    }

    // The proxy goes with the registry while jobs live: they must not reach it any more.
    void serverDeletedUnderTheJob()
    {
        // Held by pointer so that the job can be destroyed at the end of the test, after the proxy
        // has gone.
        auto job = std::make_unique<Ingest::Job>();
        const Ingest::JobData data = twoSourceJob(JobStatePending);
        m_servers.captureJobs().addJob(scripted(data.jobID(), 4, QString()));
        QVERIFY(loaded(*job, data));
        m_servers.dropProxy();
        // The job notices the deletion by itself, before anyone calls setServer(nullptr), so it
        // holds no dangling pointer.
        QCOMPARE(job->server(), nullptr);
        // Calls that need the server return false from here on instead of reaching for it.
        QVERIFY(!job->syncJob(data.jobID()));
        QVERIFY(!job->start());
        QVERIFY(!job->destroy());
        QVERIFY(!job->chunkNow(tc(1, 0, 0, 0)));
        // Unlike the calls above, linkJob() returns true without a server, so its result does not
        // prove that a link exists.
        QVERIFY(job->linkJob());
        job->setServer(nullptr);
        // Destroying the job is part of the test: the destructor must manage without the proxy
        // too.
        job.reset();
    }

private:
    // The job attached to its record on the server, as recording attaches a new one.
    bool loaded(Ingest::Job &job, const Ingest::JobData &data)
    {
        // The record has to be on the server before the sync reads it, and the server has to be
        // set before the sync can ask. The closing comparison of ids catches a job that was
        // emptied on the way.
        m_servers.rest().addJob(jobJSON(data));
        job.setServer(m_servers.proxy());
        return job.syncJob(data.jobID()) && job.jobID() == data.jobID();
    }

    // The connections linked to the job on the stand-in.
    int links(const QUuid &job)
    {
        int count = 0;
        // Connections are numbered from 1, so the count itself is the last valid number.
        for (int connection = 1; connection <= m_servers.rpc().connectionCount(); ++connection)
            if (m_servers.captureJobs().linkedJob(connection) == job)
                ++count;
        return count;
    }

    // For tests that need to know whether there is a link at all. links() serves those that have
    // to see one more than before.
    bool linked(const QUuid &job)
    {
        for (int connection = 1; connection <= m_servers.rpc().connectionCount(); ++connection)
            if (m_servers.captureJobs().linkedJob(connection) == job)
                return true;
        return false;
    }

    CaptureStandIns::Servers m_servers;
    TestMetadataService m_metadata;
    TestFilesService m_files;
    // Declared after the metadata service, so it is destroyed before the service whose port it was
    // given.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

// Runs with a QCoreApplication and needs no display. That is enough for QImage, whereas QPixmap
// would need a GUI application. The moc file is included below because the test class is declared
// in a source file.
QTEST_GUILESS_MAIN(TestCaptureJob)
#include "tst_capturejob.moc"
