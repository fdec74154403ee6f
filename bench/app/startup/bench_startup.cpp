// The time from starting the program to its main window shown, in a fresh home each run (the
// first start of a user), beside the launch time the splash screen expects without a stored
// one (3000 ms). The login is the start-up child's, which accepts at once, and no database
// server is known, so the three database checks fail fast as on a machine without one.
#include "PeerRatios.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const double ExpectedLaunchSeconds = 3.0;

void BM_Ours_startupToWindowShown(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
        environment.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess child;
        child.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        child.start(QStringLiteral(STARTUP_CHILD), QStringList());
        QByteArray output;
        while (!output.contains("shown:") && child.waitForReadyRead(60000))
            output += child.readAllStandardOutput();
        const double seconds = timer.nsecsElapsed() / 1e9;
        child.waitForFinished(60000);
        if (!output.contains("shown:")) {
            state.SkipWithError("the main window was not shown");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_Peer_expectedLaunchTime(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(ExpectedLaunchSeconds);
}

} // namespace

BENCHMARK(BM_Ours_startupToWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Peer_expectedLaunchTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return Bench::runWithPeers(argc, argv, {{"BM_Ours_startupToWindowShown", "BM_Peer_expectedLaunchTime"}});
}
