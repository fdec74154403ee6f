// A 5,000-entry restore job shown in the job browser (and its item's progress bar) receives
// 5,000 itemProgressChanged signals of the archive stand-in in one write: the time from the
// write until the last one is shown (the entry's row redrawn, the bar's value set). Beside it
// the floor: the bare archive stub on its own connection decoding the same frames and emitting
// its signals, nothing more.
#include "AdminServerScript.h"
#include "KebServerScript.h"
#include "LocalAdminDirectory.h"
#include "PeerRatios.h"
#include "SequenceTestClips.h"
#include "TestRpcServer.h"

#include "model/assets/AssetRegister.h"
#include "model/users/User.h"
#include "services/ikeb/KebServer.h"
#include "ui/restore/KebItem.h"
#include "ui/restore/KebJobBrowser.h"
#include "ui/restore/KebJobModel.h"
#include "ui/sessions/AdminServer.h"
#include "ui/sessions/KebServer.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int entries = 5000;
constexpr int jobId = 1;
const int waitMs = 60000;

// Tests the condition before each slice of events, so one that already holds returns at once, and
// one that comes true in the last slice still counts even if the limit has passed. done() is
// called many times and should have no side effects.
template<typename Done>
bool runUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > waitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Apart from the job and the ids, this only borrows objects that live on main's stack. items
// follows the order of the job's entries: items[i] is the id of entry i.
struct Setup
{
    QList<QUuid> items;
    TestRpc::Server *ours = nullptr;
    TestRpc::Server *floor = nullptr;
    Keb::KebJobPtr job;
    KebJobModel *model = nullptr;
    ikeb::KebServer *stub = nullptr;
    // Counted up by a lambda in main and set back to 0 by the benchmark before each round.
    int floorSeen = 0;
    int lastRowDrawn = 0;
};

Setup *g = nullptr;

// One frame per entry in entry order, joined into one block. The last frame therefore belongs to
// entry 4999, which is why the job browser benchmark watches that entry alone.
QByteArray frames(int percent)
{
    QByteArray bytes;
    for (const QUuid &item : qAsConst(g->items))
        bytes += TestRpc::signalFrame(5, qint32(jobId), item, qint32(percent));
    return bytes;
}

// Every round a new percentage, across the library's runs too: a value an entry has already
// changes nothing.
int rounds = 0;

void BM_JobBrowserFollowsProgress(benchmark::State &state)
{
    for (auto _ : state) {
        // Stays within 1 to 99: round 0 gives 1, round 98 gives 99, round 99 gives 1 again. Two
        // rounds in a row never share a value.
        const int percent = 1 + rounds++ % 99;
        const QByteArray bytes = frames(percent);
        // Without this reset, a redraw left from the round before would satisfy half of the wait
        // below.
        g->lastRowDrawn = 0;
        const auto start = std::chrono::steady_clock::now();
        g->ours->sendRaw(QStringLiteral("KebServer"), bytes);
        // Both halves are needed: the entry may hold the new value before the model has reported
        // the row, and a reported row alone does not prove that the value is this round's.
        const bool shown = runUntil(
            [&] { return g->job->entryAt(entries - 1).kebRestoreProgress() == percent && g->lastRowDrawn > 0; });
        // One more pass inside the timed span, so that repaints already queued by the change are
        // counted.
        QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!shown) {
            std::fprintf(stderr, "last entry at %d, row redrawn %d times, ready %d\n",
                g->job->entryAt(entries - 1).kebRestoreProgress(), g->lastRowDrawn,
                int(Keb::Server::instance()->ready()));
            state.SkipWithError("the last signal was not shown");
        }
    }
}

void BM_BareStubDecodes(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray bytes = frames(1 + rounds++ % 99);
        g->floorSeen = 0;
        const auto start = std::chrono::steady_clock::now();
        g->floor->sendRaw(QStringLiteral("KebServer"), bytes);
        // Waits for exactly 5,000 signals, so the counter must start from 0 in each round.
        const bool seen = runUntil([&] { return g->floorSeen == entries; });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!seen)
            state.SkipWithError("the stub did not decode every frame");
    }
}

// No fixed iteration count: the library picks one and may call the function several times, which
// is why rounds lives outside it.
BENCHMARK(BM_JobBrowserFollowsProgress)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BareStubDecodes)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program runs: debug lines off.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false\nqorm.*.debug=false"));
    QTemporaryDir home;
    Settings::setConfFile(home.filePath(QStringLiteral("bench.conf")));
    Qorm::AssetRegister assets;
    Setup setup;
    g = &setup;

    TestRpc::Server ours;
    TestRpc::Server floor;
    // Both have to be listening before their ports are read further down.
    if (!ours.start() || !floor.start())
        return 1;
    TestRpc::AdminServerScript admin(ours);
    TestRpc::KebServerScript keb(ours);
    TestRpc::KebServerScript floorKeb(floor);
    admin.addUser(QStringLiteral("ada"), QStringLiteral("pw"));
    // The archive script accepts the users of the admin script, so the one account added above,
    // set as the current user below, serves both logins.
    keb.useUsersOf(admin);
    User::current().setUserName(QStringLiteral("ada"));
    User::current().setPassword(QStringLiteral("pw"));
    LocalAdminDirectory directory;
    ManagedServer::setProbeInterval(50);
    // Both services are reached through the one port of the first server. The ports are set before
    // the first instance() call in main.
    Admin::Server::setPortForTesting(ours.port());
    Keb::Server::setPortForTesting(ours.port());
    ManagedServerDirectory::install(&directory);
    // Frames written before the connection is up would reach nobody, so nothing goes on until the
    // archive server reports ready.
    if (!runUntil([] { return Keb::Server::instance()->ready(); }))
        return 1;
    setup.ours = &ours;
    setup.floor = &floor;

    // The job: 5,000 clip entries in progress.
    QList<Qorm::ClipPtr> clips;
    Keb::RestoreJob config;
    config.id = jobId;
    config.name = QStringLiteral("Bench");
    config.state = JobStateInProgress;
    // Clip ids start at 1, so entry i restores clip i + 1. Each random item id is stored twice, in
    // the job and in setup.items, and the frames find their entry by it.
    for (int i = 0; i < entries; ++i) {
        SequenceTest::ClipSpec spec;
        spec.id = i + 1;
        spec.name = QStringLiteral("clip%1").arg(i + 1);
        clips << SequenceTest::makeClip(spec);
        Keb::RestoreItem item;
        item.id = QUuid::createUuid();
        item.clipId = i + 1;
        item.state = JobStateInProgress;
        config.items << item;
        setup.items << item.id;
    }
    setup.job = Keb::KebJobPtr(new Keb::KebJob);
    setup.job->setJobConfig(config);

    KebJobBrowser browser;
    // Given a size and shown, so that the view lays out and paints rows as it would on a screen.
    browser.resize(800, 600);
    browser.setKebJob(setup.job);
    browser.show();
    Keb::KebItem item;
    item.setJob(setup.job);
    item.show();
    QObject::connect(browser.model(), &QAbstractItemModel::dataChanged, [&](const QModelIndex &topLeft) {
        // Only a change that begins at row 4999 counts. If the model merged rows into one range
        // starting higher up, the counter would stay at 0 and the benchmark would run into its
        // time limit.
        if (topLeft.row() == entries - 1)
            ++setup.lastRowDrawn;
    });
    // Gets the first layout and painting done before anything is timed.
    QApplication::processEvents();

    // Declared after the server it connects to, so it is destroyed first.
    ikeb::KebServer stub;
    stub.setTimeout(10000);
    stub.connectToServer(floor.host(), floor.port());
    QObject::connect(&stub, &ikeb::KebServer::itemProgressChanged, [&] { ++setup.floorSeen; });
    setup.stub = &stub;

    std::printf("job: %d entries; %d item-progress frames a round\n", entries, entries);
    const int result = Bench::runWithPeers(argc, argv, {{"BM_JobBrowserFollowsProgress", "BM_BareStubDecodes"}});
    // The job reference goes first, then the archive connection, then the admin one. The directory
    // is a local of main, so it is uninstalled before it goes out of scope.
    setup.job.reset();
    Keb::Server::instance()->shutdown();
    Admin::Server::instance()->shutdown();
    ManagedServerDirectory::install(nullptr);
    g = nullptr;
    return result;
}
