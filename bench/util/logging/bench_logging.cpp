// One million log lines from four threads: our log handler and writer against spdlog's
// synchronous file sink, buffered and flushed per line (our writer flushes every line).

#include "util/logging/Log.h"
#include "util/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <memory>

namespace {

const int Threads = 4;
const int LinesPerThread = 250000;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

void ignoreMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

void setUpSettings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Settings::setConfFile(folder().filePath("settings.conf"));
    const QtMessageHandler previous = qInstallMessageHandler(ignoreMessage);
    // No size limit: the spdlog sink does not rotate either.
    Settings::instance()->setValue(Settings::Key("log/max-log-file-size"), -1, Settings::MemoryStore);
    qInstallMessageHandler(previous);
}

void BM_ZurediLog(benchmark::State &state)
{
    const QString path = folder().filePath("zuredi.log");
    if (state.thread_index() == 0) {
        setUpSettings();
        QFile::remove(path);
        createLog(path, LogMode::File, 0);
    }
    int i = 0;
    for (auto _ : state)
        qWarning("bench line %d from thread %d", i++, state.thread_index());
    state.SetItemsProcessed(i);
    if (state.thread_index() == 0) {
        closeLog();
        state.counters["bytes"] = double(QDir(folder().path()).entryInfoList({"zuredi-*"}).value(0).size());
        for (const QFileInfo &info : QDir(folder().path()).entryInfoList({"zuredi*"}))
            QFile::remove(info.filePath());
    }
}

void runSpdlog(benchmark::State &state, bool flushEveryLine)
{
    static std::shared_ptr<spdlog::logger> logger;
    const std::string path = folder().filePath("spdlog.log").toStdString();
    if (state.thread_index() == 0) {
        QFile::remove(QString::fromStdString(path));
        logger = std::make_shared<spdlog::logger>(
            "bench", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true));
        if (flushEveryLine)
            logger->flush_on(spdlog::level::trace);
    }
    int i = 0;
    for (auto _ : state)
        logger->warn("bench line {} from thread {}", i++, state.thread_index());
    state.SetItemsProcessed(i);
    if (state.thread_index() == 0) {
        logger->flush();
        logger.reset();
        state.counters["bytes"] = double(QFileInfo(QString::fromStdString(path)).size());
        QFile::remove(QString::fromStdString(path));
    }
}

void BM_SpdlogFileSink(benchmark::State &state)
{
    runSpdlog(state, false);
}

void BM_SpdlogFileSinkFlushEachLine(benchmark::State &state)
{
    runSpdlog(state, true);
}

} // namespace

BENCHMARK(BM_ZurediLog)->Threads(Threads)->Iterations(LinesPerThread)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpdlogFileSink)
    ->Threads(Threads)
    ->Iterations(LinesPerThread)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpdlogFileSinkFlushEachLine)
    ->Threads(Threads)
    ->Iterations(LinesPerThread)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
