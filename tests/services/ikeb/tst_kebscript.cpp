/*
 * Plays a restore job against the scripted server and checks both ends: what the stub returns and
 * what the script has recorded. Calls go through the stub, while progress, states and completion
 * are triggered on the script and come back as signals. The server must be listening before the
 * stub connects, and the signal spies must exist before the job is started. The second test fills
 * the script with targets, raids and locations and reads them back through the stub.
 */
#include "KebServerScript.h"
#include "TestRpcServer.h"

#include "services/ikeb/KebServer.h"

#include <QSignalSpy>
#include <QtTest>

// The scripted "KebServer" of the RPC stand-in, driven through the real stub: a restore job from
// creation to completion, as the archive restore work will use it.
class TestKebScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void restoreJobLifecycle();
    void backupsAndTargets();

private:
    // The script is built on the server and so is declared after it. Members are destroyed in
    // reverse order: the stub goes first, then the script, then the server.
    TestRpc::Server m_server;
    std::unique_ptr<TestRpc::KebServerScript> m_keb;
    ikeb::KebServer m_stub;
};

void TestKebScript::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_keb = std::make_unique<TestRpc::KebServerScript>(m_server);
    m_stub.setTimeout(10000);
    m_stub.connectToServer(m_server.host(), m_server.port());
}

void TestKebScript::restoreJobLifecycle()
{
    QCOMPARE(m_stub.version().toString(Version::All), QStringLiteral("3.0.1"));
    m_stub.login(QStringLiteral("anna"));
    // The script keeps the user per connection; the login just made is the last call, so its
    // connection is the one to ask about.
    QCOMPARE(m_keb->loggedInUser(m_server.lastCall().connection), QStringLiteral("anna"));

    const int id = m_stub.createRestoreJob();
    QCOMPARE(id, 1);
    Keb::RestoreJob job;
    job.id = id;
    job.userName = QStringLiteral("anna");
    job.password = QStringLiteral("secret");
    Keb::RestoreItem item;
    item.id = QUuid::createUuid();
    item.clipId = 4;
    job.items = {item};
    QVERIFY(m_stub.updateRestoreJob(job));
    // No job 99 was created. An unknown id is answered with false, not with an exception.
    Keb::RestoreJob unknown;
    unknown.id = 99;
    QVERIFY(!m_stub.updateRestoreJob(unknown));
    QVERIFY(m_keb->job(id) == job);

    // A spy records only what is emitted after its construction, so all five are set up before the
    // start.
    QSignalSpy started(&m_stub, &ikeb::KebServer::restoreStarted);
    QSignalSpy progress(&m_stub, &ikeb::KebServer::itemProgressChanged);
    QSignalSpy state(&m_stub, &ikeb::KebServer::itemStateChanged);
    QSignalSpy overall(&m_stub, &ikeb::KebServer::restoreProgressChanged);
    QSignalSpy completed(&m_stub, &ikeb::KebServer::restoreCompleted);
    QVERIFY(m_stub.startRestoreJob(id));
    QTRY_COMPARE(started.size(), 1);
    m_keb->setItemProgress(id, item.id, 60);
    m_keb->setItemState(id, item.id, JobStateComplete);
    m_keb->completeJob(id, {});
    // Completion is triggered last, so once it has arrived the earlier signals are read without
    // waiting for them.
    QTRY_COMPARE(completed.size(), 1);
    QCOMPARE(progress.at(0).at(2).toInt(), 60);
    QCOMPARE(state.at(0).at(2).value<JobState>(), JobStateComplete);
    // The arguments are job, done, failed and total: the only item is complete, hence 1, 0, 1.
    QCOMPARE(overall.at(0), (QList<QVariant> {id, 1, 0, 1}));
    QCOMPARE(completed.at(0).at(1).toBool(), false);
    const QList<Keb::RestoreJob> jobs = m_stub.getRestoreJobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.at(0).state, JobStateComplete);
    QCOMPARE(jobs.at(0).items.at(0).progress, 60);

    QVERIFY(m_stub.removeRestoreJob(id));
    QVERIFY(!m_stub.startRestoreJob(id));
    m_keb->failCreate(true);
    // A failed creation is reported as id -1, so callers must test the value.
    QCOMPARE(m_stub.createRestoreJob(), -1);
}

void TestKebScript::backupsAndTargets()
{
    const Keb::RestoreTarget target {
        QStringLiteral("space"), QString(), QStringLiteral("server"), QString(), QString()};
    m_keb->setRestoreTargets({target});
    QCOMPARE(m_stub.getRestoreTargets(), QList<Keb::RestoreTarget> {target});
    const Keb::BackupRaid raid {QHostAddress(QStringLiteral("10.0.0.9")), QStringLiteral("raid1"), QStringLiteral("A")};
    m_keb->setBackupRaids({raid});
    QCOMPARE(m_stub.getBackupRaids(), QList<Keb::BackupRaid> {raid});
    const Keb::Backup backup {QStringLiteral("a"), QStringLiteral("b")};
    const Keb::BackupLocationOnKebServer location {QHostAddress(QStringLiteral("10.0.0.9")), QStringLiteral("/b")};
    m_keb->setBackupLocation(backup, location);
    QVERIFY(m_stub.getKebBackupLocation(backup) == location);
    const Keb::BackupDetailList details {{QStringLiteral("tag"), {{QByteArray("h"), QStringLiteral("f")}}}};
    QVERIFY(m_stub.deleteBackups(details));
    // The script keeps one entry per deletion call, so a single call leaves a list that holds one
    // list.
    QCOMPARE(m_keb->deletedBackups(), QList<Keb::BackupDetailList> {details});
    m_stub.setEnabled(false);
    QVERIFY(!m_stub.enabled());
    QVERIFY(!m_keb->enabled());
}

QTEST_GUILESS_MAIN(TestKebScript)
#include "tst_kebscript.moc"
