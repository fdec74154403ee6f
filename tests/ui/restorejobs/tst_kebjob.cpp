/*
 * Exercises KebJob at two levels: as a local list of entries with its own rules, and as the client
 * of a scripted server in the same process. Cases that need the server get their job from
 * newJob(), which fetches an id first; the others build a KebJob or load a record into one with
 * setJobConfig. Results are read from the job's getters, from its signals through spies, and from
 * what the script recorded. The fixture is made once and shared, so a test that changes how the
 * script answers has to put it back.
 */
#include "ui/restorejobs/KebJob.h"

#include "AdminServerScript.h"
#include "KebServerScript.h"
#include "LocalAdminDirectory.h"
#include "MessageCapture.h"
#include "SequenceTestClips.h"
#include "TestRpcServer.h"
#include "model/assets/AssetRegister.h"
#include "model/users/User.h"
#include "ui/sessions/AdminServer.h"
#include "ui/sessions/KebServer.h"
#include "util/settings/Settings.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using SequenceTest::frame;

namespace {

// Makes a clip named after its id. Some tests drop the returned pointer and refer to the clip by
// its id in a job record, so the id must match the record's clipId.
Qorm::ClipPtr clipOf(int id, qint64 start, qint64 frames)
{
    SequenceTest::ClipSpec spec;
    spec.id = id;
    spec.name = QStringLiteral("clip%1").arg(id);
    spec.start = start;
    spec.frames = frames;
    return SequenceTest::makeClip(spec);
}

} // namespace

// Restore jobs: entries, the delayed send, starting, and the server's signals, over TCP against
// the stand-in.
class TestKebJob : public QObject
{
    Q_OBJECT

private slots:
    // The asset register comes first because the tests make clips, and the RPC server must be
    // started before its port can be handed on. Both scripts answer on that one port. The user
    // added to the admin script has to match the current user's name and password, and the wait at
    // the end keeps tests from running before the connection is ready.
    void initTestCase()
    {
        m_register = std::make_unique<Qorm::AssetRegister>();
        QVERIFY(m_home.isValid());
        Settings::setConfFile(m_home.filePath(QStringLiteral("job.conf")));
        QVERIFY(m_rpc.start());
        m_admin = std::make_unique<TestRpc::AdminServerScript>(m_rpc);
        m_keb = std::make_unique<TestRpc::KebServerScript>(m_rpc);
        m_keb->useUsersOf(*m_admin);
        m_admin->addUser(QStringLiteral("ada"), QStringLiteral("pw"));
        User::current().setUserName(QStringLiteral("ada"));
        User::current().setPassword(QStringLiteral("pw"));
        ManagedServer::setProbeInterval(50);
        Admin::Server::setPortForTesting(m_rpc.port());
        Keb::Server::setPortForTesting(m_rpc.port());
        ManagedServerDirectory::install(&m_directory);
        QTRY_VERIFY_WITH_TIMEOUT(Keb::Server::instance()->ready(), 10000);
    }

    // The clients are shut down before the RPC server stops, and the directory is uninstalled
    // while m_directory is still alive.
    void cleanupTestCase()
    {
        Keb::Server::instance()->shutdown();
        Admin::Server::instance()->shutdown();
        ManagedServerDirectory::install(nullptr);
        m_rpc.stop();
        m_register.reset();
    }

    // Runs before each test function and each data row, so the counts taken from the call log
    // cover the current test alone.
    void init() { m_keb->clearCallLog(); }

    // Runs first: ids count from 1 for the run, across jobs.
    void entryIdsCountAcrossJobs()
    {
        Keb::KebJob first;
        Keb::KebJob second;
        QCOMPARE(first.insertEntry(clipOf(1, 0, 100), {}, {}, -1), 1);
        QCOMPARE(second.insertEntry(clipOf(2, 0, 100), {}, {}, -1), 2);
        const Keb::KebJobEntry original = first.entryAt(0);
        // "original" is a copy that serves as a key: the setters change the job's own entry with
        // that id, which is why the entry is read afresh below before it is inserted into the
        // second job.
        first.setEntryName(original, QStringLiteral("Mine"));
        first.setEntryBackup(original, 7);
        first.setEntryRestoreState(original, JobStateFailed);
        first.setEntryRestoreProgress(original, 30);
        // An entry inserted from another job gets the next free id, 3 here, but keeps its name,
        // backup, state and progress. Position 0 puts it in front of entry 2.
        const int copy = second.insertEntry(first.entryAt(0), 0);
        QCOMPARE(copy, 3);
        const Keb::KebJobEntry copied = second.entryByID(copy);
        QCOMPARE(second.indexOfEntry(copied), 0);
        QCOMPARE(copied.name(), QStringLiteral("Mine"));
        QCOMPARE(copied.preferredBackupID(), 7);
        QCOMPARE(copied.kebRestoreState(), JobStateFailed);
        QCOMPARE(copied.kebRestoreProgress(), 30);
    }

    void insertPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("landsAt");
        // Two entries are there already, so index 2 is the end of the list; both -1 and a position
        // past the end land there.
        QTest::newRow("append") << -1 << 2;
        QTest::newRow("past the end") << 9 << 2;
        QTest::newRow("front") << 0 << 0;
        QTest::newRow("middle") << 1 << 1;
    }

    void insertPositions()
    {
        QFETCH(int, position);
        QFETCH(int, landsAt);
        Keb::KebJob job;
        job.insertEntry(clipOf(1, 0, 100), {}, {}, -1);
        job.insertEntry(clipOf(2, 0, 100), {}, {}, -1);
        QSignalSpy added(&job, &Keb::KebJob::entryAdded);
        const int id = job.insertEntry(clipOf(3, 0, 100), {}, {}, position);
        // An entry made from an id alone is enough for looking up its index.
        QCOMPARE(job.indexOfEntry(Keb::KebJobEntry(id)), landsAt);
        QCOMPARE(added.count(), 1);
        // The signal carries the position as it was asked for, so a listener gets -1 or 9 for an
        // appended entry and not the index it landed at.
        QCOMPARE(added.at(0).at(1).toInt(), position);
    }

    // An entry handed out stays what it was when the list changes under it.
    void entriesAreCopies()
    {
        Keb::KebJob job;
        job.insertEntry(clipOf(1, 0, 100), {}, {}, -1);
        const int second = job.insertEntry(clipOf(2, 0, 100), {}, {}, -1);
        const Keb::KebJobEntry held = job.entryByID(second);
        // Deleting the first entry and inserting another at the front moves the list under "held",
        // which must still name the second entry and clip 2.
        QVERIFY(job.deleteEntry(job.entryAt(0)));
        job.insertEntry(clipOf(3, 0, 100), {}, {}, 0);
        QCOMPARE(held.entryId(), second);
        QCOMPARE(held.clip()->clipID(), 2);
        // Misses are quiet: a lookup by unknown id or index gives an invalid entry, and deleting
        // or moving an unknown entry returns false.
        QVERIFY(!job.entryByID(999).isValid());
        QVERIFY(!job.entryAt(7).isValid());
        QVERIFY(!job.deleteEntry(Keb::KebJobEntry(999)));
        QVERIFY(!job.moveEntry(Keb::KebJobEntry(999), 0));
    }

    void names()
    {
        Keb::KebJob job;
        // With no name of its own an entry shows its clip's name, "clip4", until one is set.
        const int id = job.insertEntry(clipOf(4, 0, 100), {}, {}, -1);
        QCOMPARE(job.entryByID(id).name(), QStringLiteral("clip4"));
        job.setEntryName(Keb::KebJobEntry(id), QStringLiteral("Own"));
        QCOMPARE(job.entryByID(id).name(), QStringLiteral("Own"));
    }

    void editableStates_data()
    {
        // Only the three states between sending and ending lock a job. A number that is none of
        // the listed states leaves it editable.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("editable");
        QTest::newRow("invalid") << 0 << true;
        QTest::newRow("configuring") << 1 << true;
        QTest::newRow("configured") << 2 << false;
        QTest::newRow("pending") << 4 << false;
        QTest::newRow("in progress") << 8 << false;
        QTest::newRow("complete") << 16 << true;
        QTest::newRow("failed") << 32 << true;
        QTest::newRow("stopped") << 64 << true;
        QTest::newRow("outside the table") << 1000 << true;
    }

    void editableStates()
    {
        QFETCH(int, state);
        QFETCH(bool, editable);
        Keb::KebJob job;
        Keb::RestoreJob config;
        config.id = 5;
        config.state = JobState(state);
        job.setJobConfig(config);
        QCOMPARE(job.canUpdate(), editable);
        // No target is set in this record, yet canStart() follows the state alone; the id and the
        // target are checked by start() itself.
        QCOMPARE(job.canStart(), editable);
        QCOMPARE(job.canRemove(), editable);
        QCOMPARE(job.isReadOnly(), !editable);
    }

    // The clip covers frames 100 to 199 and the entry is trimmed to 110 to 150. An edit is refused
    // when start and end would meet or when it leaves the clip; a refused edit logs a warning and
    // changes nothing.
    void trimming()
    {
        Keb::KebJob job;
        const int id = job.insertEntry(clipOf(5, 100, 100), frame(110), frame(150), -1);
        const Keb::KebJobEntry entry(id);
        QSignalSpy changed(&job, &Keb::KebJob::entryChanged);
        {
            MessageCapture capture;
            // 150 equals the entry's end and 50 lies before the clip, so both starts are refused
            // for different reasons. The two ends below mirror this: 110 equals the start and 400
            // is past the clip.
            job.setEntryStart(entry, frame(150));
            job.setEntryStart(entry, frame(50));
            job.setEntryEnd(entry, frame(110));
            job.setEntryEnd(entry, frame(400));
            QCOMPARE(
                capture.warnings().filter(QStringLiteral("setEntryStart: timecode is before entry end:")).size(), 1);
            QCOMPARE(
                capture.warnings().filter(QStringLiteral("setEntryStart: timecode is outside bounds of file:")).size(),
                1);
            QCOMPARE(capture.warnings().filter(QStringLiteral("setEntryEnd: timecode is before entry end:")).size(), 1);
            QCOMPARE(
                capture.warnings().filter(QStringLiteral("setEntryEnd: timecode is outside bounds of file:")).size(),
                1);
        }
        job.setEntryStart(entry, frame(110));
        // Still zero after four refused edits and one that set the start to the value it already
        // had: only a real change is announced.
        QCOMPARE(changed.count(), 0);
        job.setEntryStart(entry, frame(120));
        // 199 is the clip's last frame, 100 + 100 - 1, and is still accepted as an end.
        job.setEntryEnd(entry, frame(199));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(job.entryByID(id).start(), frame(120));
        QCOMPARE(job.entryByID(id).end(), frame(199));
    }

    // Three edits inside a second go out once, with all three in the one send.
    void burstSendsOnce()
    {
        const KebJobAndId made = newJob();
        Keb::KebJob &job = *made.job;
        QSignalSpy updated(&job, &Keb::KebJob::updated);
        // The second argument true asks for the delayed send; tests that want to set a field
        // without one pass false.
        job.setName(QStringLiteral("Promo"), true);
        job.setRestoreTargetSpace(QStringLiteral("Media1"), true);
        job.setRestoreTargetLocation(QStringLiteral("Content/x"), true);
        // The signal comes after the delay and the server's answer, so the timeout is well above
        // the one second.
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 5000);
        QCOMPARE(updated.at(0).at(0).toBool(), true);
        QCOMPARE(m_keb->callLog().filter(QStringLiteral("updateRestoreJob")).size(), 1);
        const Keb::RestoreJob sent = m_keb->job(made.id);
        QCOMPARE(sent.name, QStringLiteral("Promo"));
        QCOMPARE(sent.restoreTargetSpace, QStringLiteral("Media1"));
        QCOMPARE(sent.restoreTargetLocation, QStringLiteral("Content/x"));
    }

    // Sending builds the restore items anew from the entries and writes each item's id back to its
    // entry. Two entries of one clip show which trims are sent.
    void updateRebuildsItems()
    {
        const KebJobAndId made = newJob();
        Keb::KebJob &job = *made.job;
        const Qorm::ClipPtr clip = clipOf(6, 100, 100);
        const int whole = job.insertEntry(clip, {}, {}, -1);
        const int part = job.insertEntry(clip, frame(100), frame(150), -1);
        // True says only that the send was begun; its outcome comes later with the updated signal.
        QVERIFY(job.update());
        QSignalSpy updated(&job, &Keb::KebJob::updated);
        QTRY_COMPARE(updated.count(), 1);
        const QList<Keb::RestoreItem> first = job.items();
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0).clipId, 6);
        QVERIFY(first.at(0).start.isNull());
        QVERIFY(first.at(0).end.isNull());
        // The entry's start, frame 100, is also the clip's first frame, so it is sent as null,
        // meaning untrimmed. Its end, 150, differs from the clip's and is sent as it is.
        QVERIFY(first.at(1).start.isNull());
        QCOMPARE(first.at(1).end, frame(150));
        QCOMPARE(job.entryByID(whole).kebRestoreItemId(), first.at(0).id);
        QCOMPARE(job.entryByID(part).kebRestoreState(), JobStateConfiguring);
        QCOMPARE(job.entryByID(part).kebRestoreProgress(), 0);
        QVERIFY(m_keb->job(made.id).items == first);
        QVERIFY(job.update());
        // Another send gives new item ids even though no entry changed, and does so before the
        // answer arrives. An item id must therefore not be kept across sends.
        QVERIFY(job.items().at(0).id != first.at(0).id);
        // total counts the items sent, not the entries.
        job.insertEntry(clip, {}, {}, -1);
        QCOMPARE(job.total(), 2);
        QCOMPARE(job.size(), 3);
    }

    // Two jobs that each lack one thing. The second has an id and a target space but no location,
    // which shows that a target needs both.
    void startNeedsIdAndTarget()
    {
        Keb::KebJob noId;
        Keb::KebJob noTarget;
        noTarget.setJobID(42);
        noTarget.setRestoreTargetSpace(QStringLiteral("Media1"), false);
        MessageCapture capture;
        QVERIFY(!noId.start());
        QVERIFY(!noTarget.start());
        QCOMPARE(capture.warnings().filter(QStringLiteral("KebJob::start: can't start jobs with no id")).size(), 1);
        QCOMPARE(capture.warnings().filter(QStringLiteral("KebJob::start: can't start jobs with no target")).size(), 1);
        // The refusal happens before anything goes to the server.
        QVERIFY(m_keb->callLog().isEmpty());
    }

    // Follows one run from start to a failed end: the entries are sent, item reports move the
    // progress, and the end of the job unlocks it again. Clips of 100 and 50 frames make the
    // weighting by length visible.
    void startAndFollowToComplete()
    {
        const KebJobAndId made = newJob();
        Keb::KebJob &job = *made.job;
        job.setRestoreTargetSpace(QStringLiteral("Media1"), false);
        job.setRestoreTargetLocation(QStringLiteral("Content/"), false);
        const int a = job.insertEntry(clipOf(7, 0, 100), {}, {}, -1);
        const int b = job.insertEntry(clipOf(8, 0, 50), {}, {}, -1);
        QSignalSpy started(&job, &Keb::KebJob::started);
        QSignalSpy states(&job, &Keb::KebJob::stateChanged);
        // True means that the start is under way; whether the server took it is told by the
        // started signal.
        QVERIFY(job.start());
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toBool(), true);
        // The stand-in reports the restore as started with its reply.
        QTRY_COMPARE(job.state(), JobStateInProgress);
        QVERIFY(job.isReadOnly());
        QCOMPARE(job.progress(), 0);

        // Read only now, because the start's send is what gives the entries their item ids.
        const QUuid itemA = job.entryByID(a).kebRestoreItemId();
        const QUuid itemB = job.entryByID(b).kebRestoreItemId();
        QSignalSpy progress(&job, &Keb::KebJob::progressChanged);
        // The job id differs, so this report must be ignored; the count of two below would
        // otherwise be three.
        m_keb->setItemProgress(made.id + 100, itemA, 100); // another job's
        m_keb->setItemProgress(made.id, itemA, 100);
        m_keb->setItemProgress(made.id, itemB, 0);
        QTRY_COMPARE(progress.count(), 2);
        // 100 frames done of 150.
        QCOMPARE(job.progress(), 66);
        {
            MessageCapture capture;
            // An item id the job does not hold is answered with a warning. progressChanged is
            // still sent, but no entry changes, as the state of the first entry shows below.
            m_keb->setItemState(made.id, QUuid::createUuid(), JobStateFailed);
            QTRY_COMPARE(progress.count(), 3);
            QCOMPARE(capture.warnings().filter(QStringLiteral(" - failed to find matching restore clip")).size(), 1);
        }
        QCOMPARE(job.entryByID(a).kebRestoreState(), JobStateConfigured);
        m_keb->setItemState(made.id, itemA, JobStateComplete);
        m_keb->setItemState(made.id, itemB, JobStateFailed);
        // The run ends with an error, so the job as a whole is failed although one of its items
        // was restored; the two counts below tell the items apart.
        m_keb->completeJob(made.id, {QStringLiteral("disk full")});
        QTRY_COMPARE(job.state(), JobStateFailed);
        QCOMPARE(job.errors(), QStringList {QStringLiteral("disk full")});
        QVERIFY(!job.isReadOnly());
        QCOMPARE(job.restored(), 1);
        QCOMPARE(job.failed(), 1);
    }

    // A job started within a second of an edit is sent once: the start's send carries the edit,
    // and the send the edit asked for does not follow it, neither while the server answers nor
    // once the job has ended, which it would move back to configuring.
    void startAfterAnEditSendsOnce()
    {
        const KebJobAndId made = newJob();
        Keb::KebJob &job = *made.job;
        m_keb->setRunJobsWhenStarted(true);
        // The start's send is answered after the edit's second has passed.
        m_keb->setUpdateReplyDelay(2 * Keb::KebJob::refreshIntervalMs);
        // A guard is used because a failing compare returns from the test at once, and the
        // following tests need the script's normal behaviour.
        const auto restore = qScopeGuard([this] {
            m_keb->setRunJobsWhenStarted(false);
            m_keb->setUpdateReplyDelay(0);
        });
        job.setRestoreTargetSpace(QStringLiteral("Media1"), true);
        job.setRestoreTargetLocation(QStringLiteral("Content/"), true);
        job.insertEntry(clipOf(9, 0, 100), {}, {}, -1);
        QSignalSpy started(&job, &Keb::KebJob::started);
        QVERIFY(job.start());
        // The answer is held back for two refresh intervals, so the default timeout is raised to
        // leave room for it.
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        QCOMPARE(started.at(0).at(0).toBool(), true);
        QTRY_COMPARE(job.state(), JobStateComplete);
        QCOMPARE(job.restored(), 1);
        // Counted after the job has ended and well past the edit's delay, so a second send would
        // have shown up by now.
        QCOMPARE(m_keb->callLog().filter(QStringLiteral("updateRestoreJob")).size(), 1);
        QCOMPARE(m_keb->job(made.id).state, JobStateComplete);
    }

    void startRefusedFallsBack()
    {
        const KebJobAndId made = newJob();
        Keb::KebJob &job = *made.job;
        job.setRestoreTargetSpace(QStringLiteral("Media1"), false);
        job.setRestoreTargetLocation(QStringLiteral("Content/"), false);
        // The call itself succeeds and carries false: the server's refusal, not a failed
        // connection.
        m_rpc.handle(QStringLiteral("KebServer"), 7, TestRpc::Answer::ok(false));
        QSignalSpy started(&job, &Keb::KebJob::started);
        MessageCapture capture;
        // Still true, since the refusal is known only when the answer arrives.
        QVERIFY(job.start());
        QTRY_COMPARE(started.count(), 1);
        // Taking the override away does not bring back the script's own handler, so the script is
        // built again and linked to the admin script's users as in initTestCase. This comes before
        // the remaining compares, because a failing one would return and leave later tests without
        // it.
        m_rpc.removeHandler(QStringLiteral("KebServer"), 7);
        m_keb = std::make_unique<TestRpc::KebServerScript>(m_rpc);
        m_keb->useUsersOf(*m_admin);
        QCOMPARE(started.at(0).at(0).toBool(), false);
        // A refused start puts the job back to configuring, so it can be edited and tried again.
        QCOMPARE(job.state(), JobStateConfiguring);
        QVERIFY(!job.isReadOnly());
        QCOMPARE(capture.warnings().filter(QStringLiteral("KebJob::start: failed to start job")).size(), 1);
    }

    // The item claims 80 percent, but while the job is pending its progress must read 0.
    void progressWhilePending()
    {
        Keb::KebJob job;
        Keb::RestoreJob config;
        config.id = 77;
        config.state = JobStatePending;
        Keb::RestoreItem item;
        item.id = QUuid::createUuid();
        item.clipId = 9;
        item.progress = 80;
        config.items = {item};
        clipOf(9, 0, 100);
        job.setJobConfig(config);
        QCOMPARE(job.size(), 1);
        QCOMPARE(job.progress(), 0);
    }

    // Items naming no asset are skipped; the others keep what the record says of them.
    void jobFromRecord()
    {
        Keb::RestoreJob config;
        config.id = 78;
        config.state = JobStateComplete;
        Keb::RestoreItem none;
        // Clip id 0 names no asset, so this item gets no entry.
        none.clipId = 0;
        Keb::RestoreItem clip;
        clip.id = QUuid::createUuid();
        clip.clipId = 10;
        clip.name = QStringLiteral("From server");
        clip.backupId = 3;
        clip.state = JobStateComplete;
        clip.progress = 100;
        config.items = {none, clip};
        clipOf(10, 0, 100);
        Keb::KebJob job;
        QSignalSpy added(&job, &Keb::KebJob::entryAdded);
        QSignalSpy readOnly(&job, &Keb::KebJob::readOnlyChanged);
        job.setJobConfig(config);
        QCOMPARE(job.size(), 1);
        QCOMPARE(added.count(), 1);
        QCOMPARE(readOnly.count(), 1);
        const Keb::KebJobEntry entry = job.entryAt(0);
        // The record's name wins over the clip's own, which would be "clip10".
        QCOMPARE(entry.name(), QStringLiteral("From server"));
        QCOMPARE(entry.preferredBackupID(), 3);
        QCOMPARE(entry.kebRestoreItemId(), clip.id);
        QCOMPARE(entry.kebRestoreState(), JobStateComplete);
        QCOMPARE(entry.kebRestoreProgress(), 100);
        QCOMPARE(job.restored(), 1);
        // The total counts the record's items, the skipped one included: 2, against one entry.
        QCOMPARE(job.total(), 2);
    }

    // A record naming a clip nobody knows: its entry is there but not valid, and the server's
    // signals for the other entry change that one only.
    void unknownClipInRecord()
    {
        Keb::RestoreJob config;
        config.id = 79;
        config.state = JobStateInProgress;
        Keb::RestoreItem unknown;
        unknown.id = QUuid::createUuid();
        // No clip with this id is ever made in the tests.
        unknown.clipId = 99999;
        Keb::RestoreItem known;
        known.id = QUuid::createUuid();
        known.clipId = 11;
        const Qorm::ClipPtr clip = clipOf(11, 0, 100);
        config.items = {unknown, known};
        Keb::KebJob job;
        job.setJobConfig(config);
        QCOMPARE(job.size(), 2);
        QVERIFY(!job.entryAt(0).isValid());
        QCOMPARE(job.entryAt(0).name(), QString());
        QCOMPARE(job.progress(), 0);
        QSignalSpy changed(&job, &Keb::KebJob::restoreStateChanged);
        // Emitted directly on the client singleton, bypassing the network, so the change is there
        // when emit returns and needs no polling.
        emit Keb::Server::instance()->itemProgressChanged(79, known.id, 100);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(job.entryAt(0).kebRestoreProgress(), 0);
        QCOMPARE(job.entryAt(1).kebRestoreProgress(), 100);
        // The unknown clip has no length to weigh in: 100 of 100 known frames are done, hence 100
        // and not 50.
        QCOMPARE(job.progress(), 100);
    }

    void removeRefused()
    {
        const KebJobAndId made = newJob();
        m_keb->failRemove(true);
        // Both flags start at the opposite of what is expected, so the checks pass only if the
        // callback has run and reported false.
        bool answered = false;
        bool removed = true;
        MessageCapture capture;
        made.job->remove([&](bool result) {
            answered = true;
            removed = result;
        });
        QTRY_VERIFY(answered);
        // Reset before the compares, so a failing one can't leave removal refused for later tests.
        m_keb->failRemove(false);
        QVERIFY(!removed);
        QCOMPARE(capture.warnings().filter(QStringLiteral("KebJob::remove: failed to remove job")).size(), 1);
    }

private:
    struct KebJobAndId
    {
        Keb::KebJobPtr job;
        int id = -1;
    };

    // A job the stand-in knows.
    KebJobAndId newJob()
    {
        KebJobAndId made;
        made.job = Keb::KebJobPtr(new Keb::KebJob);
        bool done = false;
        Keb::Server::instance()->createRestoreJob([&](const int &id) {
            made.id = id;
            done = true;
        });
        // qWaitFor runs the event loop until the callback has set the flag. The QTRY macros can't
        // be used here, because on failure they return without a value and this method returns
        // one.
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return made;
        made.job->setJobID(made.id);
        return made;
    }

    std::unique_ptr<Qorm::AssetRegister> m_register;
    QTemporaryDir m_home;
    // Declared before the two scripts built on it, so that it is destroyed after them.
    TestRpc::Server m_rpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_admin;
    std::unique_ptr<TestRpc::KebServerScript> m_keb;
    LocalAdminDirectory m_directory;
};

// No widgets are involved: a core application is enough, and its event loop serves both the client
// and the server side.
QTEST_GUILESS_MAIN(TestKebJob)
#include "tst_kebjob.moc"
