/*
 * Drives the process-wide Keb::Server session against scripted RPC objects in the same process and
 * checks what the session answers, emits, logs and sends. The data-driven tests store an Operation
 * per row, and answerOf() runs it and spins the event loop until the callback delivers text to
 * compare. The tests share one RPC server, one session and the current user, so init() restores a
 * ready session and an empty call log before each test function and data row. Tests that replace a
 * single RPC handler build a new KebServerScript afterwards. Qt Test runs the slots in declaration
 * order, which matters because the shut-down test leaves the session unusable.
 */
#include "ui/sessions/KebServer.h"

#include "AdminServerScript.h"
#include "KebServerScript.h"
#include "LocalAdminDirectory.h"
#include "MessageCapture.h"
#include "TestRpcServer.h"
#include "model/users/User.h"
#include "ui/sessions/AdminServer.h"
#include "util/settings/Settings.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Runs an operation of the session and gives its answer as text, once it has come.
using Operation = std::function<void(Keb::Server *, const std::function<void(const QString &)> &)>;

} // namespace

// Lets QTest::addColumn and QFETCH carry an Operation through QVariant. The macro specialises a Qt
// template and has to stand at global scope, which is why the unnamed namespace is closed before
// it and opened again after it.
Q_DECLARE_METATYPE(Operation)

namespace {

// Turns an asynchronous call into a plain return value. The callback may run inside operation() or
// later from the event loop, since qWaitFor tests the flag before it processes events. The text
// "no answer" after ten seconds differs from every expected value in the tables, so a lost
// callback shows up as a mismatch and not as a failure value such as "false" or "0".
QString answerOf(const Operation &operation)
{
    QString answer;
    bool done = false;
    operation(Keb::Server::instance(), [&](const QString &text) {
        answer = text;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("no answer");
    return answer;
}

QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Only the space name varies between targets; the other fields are fixed filler. The braces fill
// RestoreTarget by position, so the order of the values has to follow the type.
Keb::RestoreTarget target(const QString &space)
{
    return {space, QStringLiteral("group"), QStringLiteral("server"), QStringLiteral("/path"), QStringLiteral("loc")};
}

// Changes the process-wide current user, which the session reads when it logs in and again when it
// sends a job update. Calling this does not by itself log the open connection in again, so tests
// close the connection when they need a login with the new name.
void setUser(const QString &name, const QString &password)
{
    User::current().setUserName(name);
    User::current().setPassword(password);
}

} // namespace

// The archive session over TCP against the stand-in "KebServer" on the admin server's port.
class TestKebServer : public QObject
{
    Q_OBJECT

private slots:
    // Everything the session depends on is in place before the first Keb::Server::instance() call
    // at the end: settings file, scripts, user, ports and directory. A connection attempt made
    // earlier could use the wrong port or log in without a known user.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        Settings::setConfFile(m_home.filePath(QStringLiteral("keb.conf")));
        // The exception tests count debug lines of this category, so its debug output has to be
        // switched on.
        QLoggingCategory::setFilterRules(QStringLiteral("zuredi.ui.sessions.debug=true"));
        QVERIFY(m_rpc.start());
        // Both scripts answer on the same RPC server, which is why the two sessions are given the
        // same port below. The Keb script checks names and passwords against the admin script's
        // users, so "ada" has to be added only once.
        m_admin = std::make_unique<TestRpc::AdminServerScript>(m_rpc);
        m_keb = std::make_unique<TestRpc::KebServerScript>(m_rpc);
        m_keb->useUsersOf(*m_admin);
        m_admin->addUser(QStringLiteral("ada"), QStringLiteral("s3cret-pw"));
        setUser(QStringLiteral("ada"), QStringLiteral("s3cret-pw"));
        ManagedServer::setProbeInterval(50);
        Admin::Server::setPortForTesting(m_rpc.port());
        Keb::Server::setPortForTesting(m_rpc.port());
        ManagedServerDirectory::install(&m_directory);
        QTRY_VERIFY_WITH_TIMEOUT(Keb::Server::instance()->ready(), 10000);
    }

    // Qt Test calls this before each test function and before each data row. It undoes what a test
    // may have left behind, even one that stopped early at a failed check: another user, a
    // refusing server or a failing create.
    void init()
    {
        setUser(QStringLiteral("ada"), QStringLiteral("s3cret-pw"));
        m_rpc.setRefusing(false);
        QTRY_VERIFY_WITH_TIMEOUT(Keb::Server::instance()->ready(), 10000);
        // Cleared only once the session is ready, because logins are logged too. Clearing before
        // the wait would let a reconnect's login entry slip in, and answers() would then find two
        // entries where it expects exactly one.
        m_keb->clearCallLog();
        m_keb->failCreate(false);
    }

    // The sessions are closed while the directory and the RPC server still exist. The directory is
    // then uninstalled because it is a member of this object and must not stay registered after
    // the object is gone. The Keb session has normally been shut down by the last test already, so
    // shutdown() has to accept a further call.
    void cleanupTestCase()
    {
        Keb::Server::instance()->shutdown();
        Admin::Server::instance()->shutdown();
        ManagedServerDirectory::install(nullptr);
        m_rpc.stop();
    }

    void connectionReadsVersionsAndLogsIn()
    {
        Keb::Server *server = Keb::Server::instance();
        QCOMPARE(server->interfaceVersion(), Version(3, 0, 1));
        QCOMPARE(server->releaseVersion(), Version(2023, 1, 0));
        QCOMPARE(server->supportedVersion(), Version(3, 0, 1));
        QCOMPARE(server->port(), m_rpc.port());
        QCOMPARE(server->service(), Qorm::AdminService);
        // The handshake names the remote object, which shows that the session asked for
        // "KebServer" and not for the admin object served on the same port.
        QVERIFY(m_rpc.handshakes().contains(QStringLiteral("KebServer")));
    }

    // Each row pairs a request with its answer as text and the entry expected in the script's call
    // log. The expected values depend on the targets, raids and location that answers() sets up
    // before it runs the row.
    void answers_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("expected");
        // An empty value here turns the log check off for that row, as for deleteBackups and
        // getKebBackupLocation.
        QTest::addColumn<QString>("logged");

        // The inner lambda copies done because the reply can arrive after the outer lambda has
        // returned. A capture by reference would then refer to a parameter that no longer exists.
        // The other rows follow the same pattern.
        QTest::newRow("enabled") << Operation([](Keb::Server *s, auto done) {
            s->enabled([done](const bool &v) { done(text(v)); });
        }) << "true"
                                 << "enabled";
        // The new job's id is not predictable from here, so the row only tests that it is
        // positive: id > 0 gives 1 and the text "1", while the failure value -1 would give "0".
        QTest::newRow("createRestoreJob") << Operation([](Keb::Server *s, auto done) {
            s->createRestoreJob([done](const int &id) { done(QString::number(id > 0)); });
        }) << "1"
                                          << "createRestoreJob";
        QTest::newRow("startRestoreJob unknown") << Operation([](Keb::Server *s, auto done) {
            s->startRestoreJob(999, [done](const bool &v) { done(text(v)); });
        }) << "false"
                                                 << "startRestoreJob 999";
        QTest::newRow("removeRestoreJob unknown") << Operation([](Keb::Server *s, auto done) {
            s->removeRestoreJob(999, [done](const bool &v) { done(text(v)); });
        }) << "false"
                                                  << "removeRestoreJob 999";
        // The empty list is tested first because first() requires at least one element. An empty
        // answer then gives an empty text and fails the comparison with "Media1" without a crash.
        QTest::newRow("getRestoreTargets") << Operation([](Keb::Server *s, auto done) {
            s->getRestoreTargets(
                [done](const QList<Keb::RestoreTarget> &v) { done(v.isEmpty() ? QString() : v.first().spaceName); });
        }) << "Media1"
                                           << "getRestoreTargets";
        QTest::newRow("deleteBackups") << Operation([](Keb::Server *s, auto done) {
            s->deleteBackups({Keb::BackupDetail {QStringLiteral("b1"), {}}}, [done](const bool &v) { done(text(v)); });
        }) << "true"
                                       << "";
        QTest::newRow("getKebBackupLocation") << Operation([](Keb::Server *s, auto done) {
            s->getKebBackupLocation({QStringLiteral("a"), QStringLiteral("b")},
                [done](const Keb::BackupLocationOnKebServer &v) { done(v.address.toString() + v.path); });
        }) << "10.0.0.9/backups/a"
                                              << "";
        QTest::newRow("getBackupRaids") << Operation([](Keb::Server *s, auto done) {
            s->getBackupRaids([done](const QList<Keb::BackupRaid> &v) { done(QString::number(v.size())); });
        }) << "1"
                                        << "getBackupRaids";
        QTest::newRow("getBackupTapeServers") << Operation([](Keb::Server *s, auto done) {
            s->getBackupTapeServers([done](const QList<Keb::BackupTapeServer> &v) { done(QString::number(v.size())); });
        }) << "0"
                                              << "getBackupTapeServers";
    }

    // The script's data is set for every row, whichever operation it runs, so no row depends on an
    // earlier one. The log comparison is exact: an additional or repeated request fails the row,
    // not just a missing one.
    void answers()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, expected);
        QFETCH(QString, logged);
        m_keb->setRestoreTargets({target(QStringLiteral("Media1"))});
        m_keb->setBackupRaids(
            {{QHostAddress(QStringLiteral("10.0.0.8")), QStringLiteral("raid"), QStringLiteral("R")}});
        m_keb->setBackupLocation({QStringLiteral("a"), QStringLiteral("b")},
            {QHostAddress(QStringLiteral("10.0.0.9")), QStringLiteral("/backups/a")});
        QCOMPARE(answerOf(operation), expected);
        if (!logged.isEmpty())
            QCOMPARE(m_keb->callLog(), QStringList {logged});
    }

    // Every operation turns a server's exception into its failure value and one debug line.
    void exceptions_data()
    {
        // The number of the RPC method whose handler exceptions() replaces. It has to belong to
        // the operation in the same row; otherwise the request would reach the script's normal
        // handler and no exception would be logged.
        QTest::addColumn<int>("method");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("prefix");

        QTest::newRow("enabled") << 14 << Operation([](Keb::Server *s, auto done) {
            s->enabled([done](const bool &v) { done(text(v)); });
        }) << "false"
                                 << "[enabled]caught exception:";
        QTest::newRow("createRestoreJob") << 5 << Operation([](Keb::Server *s, auto done) {
            s->createRestoreJob([done](const int &id) { done(QString::number(id)); });
        }) << "-1"
                                          << "[createRestoreJob]caught exception:";
        QTest::newRow("updateRestoreJob") << 6 << Operation([](Keb::Server *s, auto done) {
            s->updateRestoreJob(Keb::RestoreJob(), [done](const bool &v) { done(text(v)); });
        }) << "false"
                                          << "[updateRestoreJob]caught exception:";
        QTest::newRow("startRestoreJob") << 7 << Operation([](Keb::Server *s, auto done) {
            s->startRestoreJob(1, [done](const bool &v) { done(text(v)); });
        }) << "false"
                                         << "[startRestoreJob]caught exception:";
        QTest::newRow("removeRestoreJob") << 9 << Operation([](Keb::Server *s, auto done) {
            s->removeRestoreJob(1, [done](const bool &v) { done(text(v)); });
        }) << "false"
                                          << "[removeRestoreJob]caught exception:";
        QTest::newRow("getRestoreJobs") << 10 << Operation([](Keb::Server *s, auto done) {
            s->getRestoreJobs([done](const QList<Keb::RestoreJob> &v) { done(QString::number(v.size())); });
        }) << "0"
                                        << "[getRestoreJobs]caught exception:";
        QTest::newRow("getRestoreTargets") << 12 << Operation([](Keb::Server *s, auto done) {
            s->getRestoreTargets([done](const QList<Keb::RestoreTarget> &v) { done(QString::number(v.size())); });
        }) << "0"
                                           << "[getRestoreTargets]caught exception:";
        QTest::newRow("deleteBackups") << 15 << Operation([](Keb::Server *s, auto done) {
            s->deleteBackups({}, [done](const bool &v) { done(text(v)); });
        }) << "false"
                                       << "[deleteBackups]caught exception:";
        // The bar separates two facts about the returned location: a null address gives "true" and
        // an empty path adds nothing, so the failure value reads "true|".
        QTest::newRow("getKebBackupLocation") << 16 << Operation([](Keb::Server *s, auto done) {
            s->getKebBackupLocation({}, [done](const Keb::BackupLocationOnKebServer &v) {
                done(QStringLiteral("%1|%2").arg(text(v.address.isNull()), v.path));
            });
        }) << "true|"
                                              << "[getKebBackupLocation]caught exception:";
        QTest::newRow("getBackupRaids") << 17 << Operation([](Keb::Server *s, auto done) {
            s->getBackupRaids([done](const QList<Keb::BackupRaid> &v) { done(QString::number(v.size())); });
        }) << "0"
                                        << "[getBackupRaids]caught exception:";
        QTest::newRow("getBackupTapeServers") << 18 << Operation([](Keb::Server *s, auto done) {
            s->getBackupTapeServers([done](const QList<Keb::BackupTapeServer> &v) { done(QString::number(v.size())); });
        }) << "0"
                                              << "[getBackupTapeServers]caught exception:";
    }

    // Replaces one method's handler with an exception, runs the operation and compares both its
    // answer and its log line. For several list requests "0" is also a valid empty answer, so the
    // log line is what proves that the exception was handled.
    void exceptions()
    {
        QFETCH(int, method);
        QFETCH(Operation, operation);
        QFETCH(QString, failure);
        QFETCH(QString, prefix);
        // With one raid on the script, a normal answer would be "1". The "0" expected for
        // getBackupRaids can therefore not come from an empty list.
        m_keb->setBackupRaids(
            {{QHostAddress(QStringLiteral("10.0.0.8")), QStringLiteral("raid"), QStringLiteral("R")}});
        m_rpc.handle(QStringLiteral("KebServer"), method,
            TestRpc::Answer::exception(QStringLiteral("QRPC::OrbException"), QStringLiteral("broken")));
        QString answer;
        QStringList lines;
        {
            // The capture lives only as long as this block, so messages from the clean-up below
            // are not collected.
            MessageCapture capture;
            answer = answerOf(operation);
            lines = capture.debugs().filter(prefix);
        }
        // The script's handler back for the next rows.
        m_rpc.removeHandler(QStringLiteral("KebServer"), method);
        // Removing the handler leaves the method without an answer, and constructing a script
        // registers the normal ones again. This comes before the comparisons because a failing
        // QCOMPARE returns from the function at once and would leave the replaced handler in place
        // for the rows that follow. The new script also needs its link to the admin users again,
        // or later logins could not be checked.
        m_keb = std::make_unique<TestRpc::KebServerScript>(m_rpc);
        m_keb->useUsersOf(*m_admin);
        QCOMPARE(answer, failure);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(prefix), qPrintable(lines.first()));
        QVERIFY(lines.first().contains(QLatin1String("broken")));
    }

    // Here the server itself answers that no job was made, without an exception. The caller sees
    // the same -1 as in the exception row, so it needs only one test for failure. init() switches
    // the failing create off again.
    void createAnsweringMinusOne()
    {
        m_keb->failCreate(true);
        QCOMPARE(answerOf([](Keb::Server *s, auto done) {
            s->createRestoreJob([done](const int &id) { done(QString::number(id)); });
        }),
            QStringLiteral("-1"));
    }

    // Only the job's own configuration goes out, with the current user's name and password.
    void updateSendsTheJobsConfiguration()
    {
        int id = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // qWaitFor evaluates this predicate repeatedly. The flag makes the first
                // evaluation send the request and the later ones only look at id; without it each
                // poll would create another job. As -1 is both the starting and the failure value,
                // a failed create ends in the time-out.
                static bool asked = false;
                if (!asked) {
                    asked = true;
                    Keb::Server::instance()->createRestoreJob([&](const int &answer) { id = answer; });
                }
                return id != -1;
            },
            10000));
        // The job mixes fields that must arrive with fields that must not. The opaque values,
        // user, password, state and errors are set to something other than their defaults, so the
        // checks on the sent job can tell a dropped field from one that was never filled.
        Keb::RestoreJob job;
        job.id = id;
        job.opaqueNumber = 7;
        job.opaqueText1 = QStringLiteral("x");
        job.name = QStringLiteral("Promo");
        job.userName = QStringLiteral("someone else");
        job.password = QStringLiteral("not this");
        Keb::RestoreItem item;
        item.id = QUuid::createUuid();
        item.clipId = 4;
        job.items = {item};
        job.restoreTargetSpace = QStringLiteral("Media1");
        job.restoreTargetLocation = QStringLiteral("Content/x");
        job.restoreAt = QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
        job.linkToSource = true;
        job.state = JobStateFailed;
        job.errors = QStringList {QStringLiteral("old")};
        QString answer;
        {
            MessageCapture capture;
            answer = answerOf([job](Keb::Server *s, auto done) {
                s->updateRestoreJob(job, [done](const bool &v) { done(text(v)); });
            });
            // The update carries the user's password to the server, so this makes sure that
            // sending it writes the password to no captured message.
            QVERIFY(!capture.mentions(QStringLiteral("s3cret-pw")));
        }
        QCOMPARE(answer, QStringLiteral("true"));
        const Keb::RestoreJob sent = m_keb->job(id);
        QCOMPARE(sent.id, id);
        QCOMPARE(sent.opaqueNumber, -1);
        QCOMPARE(sent.opaqueText1, QString());
        QCOMPARE(sent.name, QStringLiteral("Promo"));
        QCOMPARE(sent.userName, QStringLiteral("ada"));
        QCOMPARE(sent.password, QStringLiteral("s3cret-pw"));
        QVERIFY(sent.items == job.items);
        QCOMPARE(sent.restoreTargetSpace, job.restoreTargetSpace);
        QCOMPARE(sent.restoreTargetLocation, job.restoreTargetLocation);
        QCOMPARE(sent.restoreAt, job.restoreAt);
        QCOMPARE(sent.linkToSource, true);
        QCOMPARE(sent.state, JobStateInvalid);
        QCOMPARE(sent.errors, QStringList());

        // A password the admin server does not know is refused by the stand-in.
        setUser(QStringLiteral("ada"), QStringLiteral("wrong"));
        QCOMPARE(answerOf([job](Keb::Server *s, auto done) {
            s->updateRestoreJob(job, [done](const bool &v) { done(text(v)); });
        }),
            QStringLiteral("false"));
    }

    // The script raises four events for the same connection and the test waits only for the last,
    // restoreCompleted. The other counts are read straight after that, so they rely on the events
    // being delivered in the order they were raised.
    void signalsAreReemitted()
    {
        Keb::Server *server = Keb::Server::instance();
        QSignalSpy notification(server, &Keb::Server::notification);
        QSignalSpy progress(server, &Keb::Server::itemProgressChanged);
        QSignalSpy state(server, &Keb::Server::itemStateChanged);
        QSignalSpy completed(server, &Keb::Server::restoreCompleted);
        const QUuid item = QUuid::createUuid();
        m_keb->notify(QStringLiteral("<p class=\"goodNews\">done</p>"));
        m_keb->setItemProgress(3, item, 40);
        m_keb->setItemState(3, item, JobStateFailed);
        m_keb->completeJob(3, {QStringLiteral("disk full")});
        QTRY_COMPARE(completed.count(), 1);
        QCOMPARE(notification.count(), 1);
        QCOMPARE(notification.at(0).at(0).toString(), QStringLiteral("<p class=\"goodNews\">done</p>"));
        QCOMPARE(progress.count(), 1);
        // In the item signals the item's id is argument 1 and the new value argument 2.
        QCOMPARE(progress.at(0).at(1).toUuid(), item);
        QCOMPARE(progress.at(0).at(2).toInt(), 40);
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.at(0).at(2).value<JobState>(), JobStateFailed);
        QCOMPARE(completed.at(0).at(1).toBool(), true);
        QCOMPARE(completed.at(0).at(2).toStringList(), QStringList {QStringLiteral("disk full")});
    }

    // Down: the failure value at once, nothing sent, and a connection attempt that serves the
    // next request.
    void disconnected()
    {
        Keb::Server *server = Keb::Server::instance();
        QSignalSpy changes(server, &Keb::Server::connectionChanged);
        // Refusal is switched on before the connections are closed. In the other order the session
        // could reconnect at once, and the wait for the disconnected state might miss the gap.
        m_rpc.setRefusing(true);
        m_rpc.closeConnections(QStringLiteral("KebServer"));
        QTRY_VERIFY(!server->connected());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toBool(), false);
        // Method 14 is the one behind enabled(). The count is taken before the request and
        // compared after it, which separates a "false" given locally from a "false" sent by the
        // server.
        const int before = m_rpc.callCount(QStringLiteral("KebServer"), 14);
        QCOMPARE(answerOf([](Keb::Server *s, auto done) { s->enabled([done](const bool &v) { done(text(v)); }); }),
            QStringLiteral("false"));
        QCOMPARE(m_rpc.callCount(QStringLiteral("KebServer"), 14), before);
        m_rpc.setRefusing(false);
        QTRY_VERIFY_WITH_TIMEOUT(server->ready(), 10000);
        QCOMPARE(changes.last().at(0).toBool(), true);
        QCOMPARE(answerOf([](Keb::Server *s, auto done) { s->enabled([done](const bool &v) { done(text(v)); }); }),
            QStringLiteral("true"));
    }

    // A refused login drops the connection: nothing goes out as nobody, and the session comes
    // back once the server knows the user.
    void refusedLoginDropsTheConnection()
    {
        Keb::Server *server = Keb::Server::instance();
        QSignalSpy changes(server, &Keb::Server::connectionChanged);
        // The user changes while the old login still stands. Closing the connection below then
        // forces a new login, which uses the unknown name.
        setUser(QStringLiteral("mallory"), QStringLiteral("x"));
        {
            MessageCapture capture;
            m_rpc.closeConnections(QStringLiteral("KebServer"));
            QTRY_VERIFY_WITH_TIMEOUT(m_keb->callLog().contains(QStringLiteral("login mallory")), 10000);
            // The log entry shows that the server saw the login; the warning shows that the
            // session has handled the refusal. Both waits sit inside the capture's block, because
            // the warning may come later than the entry.
            QTRY_VERIFY(capture.warnings().filter(QStringLiteral("[login()] - caught exception:")).size() >= 1);
        }
        QVERIFY(!server->ready());
        QCOMPARE(answerOf([](Keb::Server *s, auto done) {
            s->getRestoreJobs([done](const QList<Keb::RestoreJob> &v) { done(QString::number(v.size())); });
        }),
            QStringLiteral("0"));
        // The "0" above would also fit an empty job list, so the call log has to confirm that no
        // request was sent.
        QVERIFY(!m_keb->callLog().contains(QStringLiteral("getRestoreJobs")));
        // Only the loss was reported.
        for (const QList<QVariant> &change : qAsConst(changes))
            QCOMPARE(change.at(0).toBool(), false);
        // Only the current user changes here. The session has to retry by itself and log in with
        // the valid name; nothing in the test asks it to reconnect.
        setUser(QStringLiteral("ada"), QStringLiteral("s3cret-pw"));
        QTRY_VERIFY_WITH_TIMEOUT(server->ready(), 10000);
        QCOMPARE(changes.last().at(0).toBool(), true);
    }

    void versionFailureStillLogsIn()
    {
        Keb::Server *server = Keb::Server::instance();
        QSignalSpy changes(server, &Keb::Server::connectionChanged);
        // Method 1 is the version request, as the warning checked below shows. Its exception must
        // be logged without keeping the login that follows from completing.
        m_rpc.handle(QStringLiteral("KebServer"), 1,
            TestRpc::Answer::exception(QStringLiteral("QRPC::OrbException"), QStringLiteral("no version")));
        {
            MessageCapture capture;
            m_rpc.closeConnections(QStringLiteral("KebServer"));
            // Waits for the signal and not for ready(), which could still be true for the old
            // connection just after the close. The isEmpty() test protects last(), as the spy
            // starts without entries.
            QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty() && changes.last().at(0).toBool(), 10000);
            QVERIFY(
                !capture.warnings().filter(QStringLiteral("[Keb::Server::version()] - caught exception:")).isEmpty());
        }
        m_rpc.removeHandler(QStringLiteral("KebServer"), 1);
        m_keb = std::make_unique<TestRpc::KebServerScript>(m_rpc);
        m_keb->useUsersOf(*m_admin);
        QVERIFY(server->ready());
    }

    // Last: the shut-down ends the session for good; requests then fail, from the event loop.
    void shutdownEndsTheSession()
    {
        Keb::Server *server = Keb::Server::instance();
        QCOMPARE(Keb::Server::existing(), server);
        QSignalSpy notifications(server, &Keb::Server::notification);
        server->shutdown();
        // The second call checks that shutting down twice does no harm.
        server->shutdown();
        QVERIFY(!server->ready());
        QVERIFY(!server->clientObject());
        m_keb->notify(QStringLiteral("after"));
        // Besides checking the failure value, waiting for this answer runs the event loop, which
        // gives a notification that still got through the chance to be counted below.
        QCOMPARE(answerOf([](Keb::Server *s, auto done) { s->enabled([done](const bool &v) { done(text(v)); }); }),
            QStringLiteral("false"));
        QCOMPARE(notifications.count(), 0);
        // The server notices the closed connection only when it processes events, so this check
        // polls instead of comparing once.
        QTRY_COMPARE(m_rpc.openConnectionCount(QStringLiteral("KebServer")), 0);
    }

private:
    QTemporaryDir m_home;
    // Declared before the two scripts, which are built on it. Members are destroyed in reverse
    // order, so the scripts go first and never outlive their server.
    TestRpc::Server m_rpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_admin;
    std::unique_ptr<TestRpc::KebServerScript> m_keb;
    LocalAdminDirectory m_directory;
};

// Creates a QCoreApplication, which supplies the event loop that sockets, timers and the waits
// above need. The test uses no widgets and so needs no display.
QTEST_GUILESS_MAIN(TestKebServer)
#include "tst_kebserver.moc"
