// The time from starting the program to its main window shown, in a fresh home each run (the
// first start of a user), against qorm-standin started once on 127.0.0.1, beside the launch
// time the splash screen expects without a stored one (3000 ms). The login is the program's own
// dialog, in which the start-up child types the demo login as soon as the admin session lets it;
// every run connects to the stack's admin server, databases and services as a user's would.
#include "PeerRatios.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

const double ExpectedLaunchSeconds = 3.0;

// The stack for the whole run, started by the first start-up measured; stopped before the
// application object goes.
struct Stack
{
    QTemporaryDir state;
    QProcess process;
    QString certificate;
    QString error;

    Stack()
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(QORM_STANDIN), {QStringLiteral("-state"), state.path()});
        QByteArray output;
        while (!output.contains("certificate: ") && process.waitForReadyRead(300000))
            output += process.readAllStandardOutput();
        while (!output.contains("certificate: ") || !output.mid(output.indexOf("certificate: ")).contains('\n')) {
            if (!process.waitForReadyRead(10000))
                break;
            output += process.readAllStandardOutput();
        }
        const QString text = QString::fromUtf8(output);
        const int at = text.indexOf(QStringLiteral("certificate: "));
        if (at >= 0)
            certificate = text.mid(at + 13).section(QLatin1Char('\n'), 0, 0);
        if (!QFileInfo::exists(certificate))
            error = QStringLiteral("qorm-standin did not start: ") + QString::fromUtf8(process.readAllStandardError());
    }

    ~Stack()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(120000);
        }
    }
};

std::unique_ptr<Stack> running;

Stack &stack()
{
    if (!running)
        running = std::make_unique<Stack>();
    return *running;
}

void BM_Ours_startupToWindowShown(benchmark::State &state)
{
    Stack &qorm = stack();
    if (!qorm.error.isEmpty()) {
        state.SkipWithError(qPrintable(qorm.error));
        return;
    }
    for (auto _ : state) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
        environment.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
        environment.insert(QStringLiteral("STARTUP_CHILD_LOGIN"), QStringLiteral("demo"));
        environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), qorm.certificate);
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess child;
        child.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        child.start(QStringLiteral(STARTUP_CHILD), {QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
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
    // The median of ten starts unless the command line asks for another count.
    std::vector<char *> arguments {argv[0]};
    static char repetitions[] = "--benchmark_repetitions=10";
    arguments.push_back(repetitions);
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    const int result = Bench::runWithPeers(
        int(arguments.size()), arguments.data(), {{"BM_Ours_startupToWindowShown", "BM_Peer_expectedLaunchTime"}});
    return result;
}
