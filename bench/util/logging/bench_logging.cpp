// One million log lines from four threads: our log handler and writer against spdlog's
// synchronous file sink at the same durability. Our writer hands every line to the system as
// it is written (one write call a line, no user-space buffer), so spdlog flushes every line
// too (flush_on at every level: one write call a line). Neither asks the disk to sync. Both
// lines carry a time stamp, level and text; ours also the source file, line and function.

#include "util/logging/Log.h"
#include "util/settings/Settings.h"

#include "PeerRatios.h"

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

// Flushed after every line: what reaches the system is what ours gives it.
void BM_SpdlogFileSinkFlushEachLine(benchmark::State &state)
{
    static std::shared_ptr<spdlog::logger> logger;
    const std::string path = folder().filePath("spdlog.log").toStdString();
    if (state.thread_index() == 0) {
        QFile::remove(QString::fromStdString(path));
        logger = std::make_shared<spdlog::logger>(
            "bench", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true));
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

} // namespace

BENCHMARK(BM_ZurediLog)->Threads(Threads)->Iterations(LinesPerThread)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpdlogFileSinkFlushEachLine)
    ->Threads(Threads)
    ->Iterations(LinesPerThread)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return Bench::runWithPeers(argc, argv, {{"BM_ZurediLog", "BM_SpdlogFileSinkFlushEachLine"}});
}
