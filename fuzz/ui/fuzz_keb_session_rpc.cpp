// The archive server's session (ui/sessions/KebServer.cpp) and the restore jobs that follow it
// (ui/restorejobs/KebJob.cpp), connected to the tests' scripted "KebServer" on 127.0.0.1: each
// input replaces the reply of one remote call with fuzzed bytes (the reply's status and result)
// and asks what makes the call, has the reply met while the session connects (versions, build,
// login), or has the server send a fuzzed signal packet to the jobs. The first byte picks the
// question; the rest is the reply or the packet. Every request is answered once; jobs read from
// any reply, and moved by any signal, keep their counts and progress within their items.
#include "AdminServerScript.h"
#include "KebServerScript.h"
#include "LocalAdminDirectory.h"
#include "SessionFuzzing.h"
#include "TestRpcServer.h"

#include "model/users/User.h"
#include "services/keb/RestoreRecords.h"
#include "services/rpc/ClientObject.h"
#include "ui/restorejobs/KebJob.h"
#include "ui/sessions/AdminServer.h"
#include "ui/sessions/KebServer.h"
#include "ui/sessions/ManagedServer.h"
#include "util/settings/Settings.h"

#include <QApplication>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

TestRpc::Server *server = nullptr;
TestRpc::AdminServerScript *admin = nullptr;
std::unique_ptr<TestRpc::KebServerScript> script;
const QString object = TestRpc::KebServerScript::objectName();
Keb::KebJob *watched = nullptr;
QList<Keb::KebJob *> readJobs;

Keb::Server *session()
{
    return Keb::Server::instance();
}

using SessionFuzzing::waitFor;

// A job of three items, as the restore page keeps one the user edits.
Keb::RestoreJob jobOfThree(int id)
{
    Keb::RestoreJob job;
    job.id = id;
    job.name = QStringLiteral("Grades");
    job.restoreTargetSpace = QStringLiteral("Sport");
    job.restoreTargetLocation = QStringLiteral("Content/Rushes/");
    for (int i = 1; i <= 3; ++i) {
        Keb::RestoreItem item;
        item.id = QUuid(QStringLiteral("{0d0d0d0d-0000-4000-8000-00000000000%1}").arg(i));
        item.clipId = 10 + i;
        item.backupId = 100 + i;
        item.name = QStringLiteral("A00%1").arg(i);
        job.items.append(item);
    }
    return job;
}

// Whatever a job was told, its counts and progress stay within its items.
void checkJob(const Keb::KebJob &job)
{
    check(job.total() == job.jobConfig().items.size());
    check(job.restored() >= 0 && job.restored() <= job.total());
    check(job.failed() >= 0 && job.failed() <= job.total());
    check(job.progress() >= 0 && job.progress() <= 100);
}

// Runs the request and waits for its one answer.
template<typename Value>
void answered(const std::function<void(const Keb::Server::Done<Value> &)> &request,
    const std::function<void(const Value &)> &look = {})
{
    int answers = 0;
    request([&answers, look](const Value &value) {
        ++answers;
        if (look)
            look(value);
    });
    waitFor([&answers] { return answers > 0; });
    check(answers == 1);
}

// Asks the watched job once and, when it sent the request, waits for the answer its signal brings.
void askWatched(void (Keb::KebJob::*answer)(bool), bool (Keb::KebJob::*ask)())
{
    int answers = 0;
    const QMetaObject::Connection watch = QObject::connect(watched, answer, [&answers](bool) { ++answers; });
    if ((watched->*ask)())
        waitFor([&answers] { return answers > 0; });
    QObject::disconnect(watch);
    checkJob(*watched);
}

struct Question
{
    qint32 method; // the remote call whose reply is fuzzed; -1 for a signal packet
    bool reconnect; // the reply is met while the session connects
    std::function<void()> ask;
};

const Question questions[] = {
    {14, false, [] { answered<bool>([](const auto &d) { session()->enabled(d); }); }},
    {5, false, [] { answered<int>([](const auto &d) { session()->createRestoreJob(d); }); }},
    {6, false, [] { askWatched(&Keb::KebJob::updated, &Keb::KebJob::update); }},
    {7, false, [] { askWatched(&Keb::KebJob::started, &Keb::KebJob::start); }},
    {9, false,
        [] {
            int answers = 0;
            watched->remove([&answers](bool) { ++answers; });
            waitFor([&answers] { return answers > 0; });
            check(answers == 1);
        }},
    {10, false,
        [] {
            answered<QList<Keb::RestoreJob>>([](const auto &d) { session()->getRestoreJobs(d); },
                [](const QList<Keb::RestoreJob> &jobs) {
                    qDeleteAll(readJobs);
                    readJobs.clear();
                    // The restore page shows every job it is given.
                    for (const Keb::RestoreJob &config : jobs) {
                        auto *job = new Keb::KebJob;
                        job->setJobConfig(config);
                        checkJob(*job);
                        readJobs.append(job);
                    }
                });
        }},
    {12, false, [] { answered<QList<Keb::RestoreTarget>>([](const auto &d) { session()->getRestoreTargets(d); }); }},
    {15, false, [] { answered<bool>([](const auto &d) { session()->deleteBackups(Keb::BackupDetailList(), d); }); }},
    {16, false,
        [] {
            answered<Keb::BackupLocationOnKebServer>(
                [](const auto &d) { session()->getKebBackupLocation(Keb::Backup(), d); });
        }},
    {17, false, [] { answered<QList<Keb::BackupRaid>>([](const auto &d) { session()->getBackupRaids(d); }); }},
    {18, false,
        [] { answered<QList<Keb::BackupTapeServer>>([](const auto &d) { session()->getBackupTapeServers(d); }); }},
    {1, true, [] {}},
    {3, true, [] {}},
    {2, true, [] {}},
    {4, true, [] {}},
    {-1, false, [] {}},
};

// Signals the session has re-emitted reach the jobs once a ping is answered behind them.
void settle()
{
    bool pinged = false;
    session()->enabled([&pinged](const bool &) { pinged = true; });
    waitFor([&pinged] { return pinged; });
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QApplication(*argc, *argv);
    SessionFuzzing::useTemporaryHome("fuzz_ui_keb_session_rpc");
    server = SessionFuzzing::startRpcStandIn("fuzz_ui_keb_session_rpc");
    // The admin session that the program's sessions start as well finds its server here too.
    admin = new TestRpc::AdminServerScript(*server);
    admin->addUser(QStringLiteral("ada"), QStringLiteral("s3cret-pw"));
    script = std::make_unique<TestRpc::KebServerScript>(*server);
    User::current().setUserName(QStringLiteral("ada"));
    User::current().setPassword(QStringLiteral("s3cret-pw"));
    // A lost connection is probed for again at once: each input that drops it waits for the next.
    ManagedServer::setProbeInterval(1);
    Keb::Server::setPortForTesting(server->port());
    Admin::Server::setPortForTesting(server->port());
    ManagedServerDirectory::install(new LocalAdminDirectory);
    SessionFuzzing::waitForFirstConnection([] { return session()->ready(); }, "fuzz_ui_keb_session_rpc");
    watched = new Keb::KebJob;
    watched->setJobConfig(jobOfThree(1));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Question &question = SessionFuzzing::feed(*server, object, questions, data, size);
    if (question.method < 0)
        settle();
    if (question.reconnect)
        SessionFuzzing::reconnect(session(), session()->clientObject(), [] { server->closeConnections(object); });
    question.ask();
    checkJob(*watched);
    for (const Keb::KebJob *job : qAsConst(readJobs))
        checkJob(*job);

    // The next input meets the script's answers and a session that is ready; the watched job is
    // back to its three items.
    if (question.method >= 0) {
        script.reset();
        script = std::make_unique<TestRpc::KebServerScript>(*server);
    }
    server->clearCalls();
    if (!session()->ready()) {
        // A refused login is not offered again: the next input's session logs in afresh.
        static int logins = 0;
        User::current().setPassword(QStringLiteral("s3cret-pw-%1").arg(++logins));
        waitFor([] { return session()->ready(); });
    }
    watched->setJobConfig(jobOfThree(1));
    return 0;
}
