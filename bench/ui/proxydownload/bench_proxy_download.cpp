// A 1 GiB proxy downloaded by the proxy download dialog from the files stand-in, beside
// `curl -o` of the same URL into the same folder. Both are timed by the wall clock; the dialog's
// peak memory above its start is sampled while it runs (the transfer streams to disk, so it
// stays far below the file's size).
#include "PeerRatios.h"
#include "metadata/TestFilesService.h"

#include "model/assets/Clip.h"
#include "model/entries/AssetEntry.h"
#include "records/assets/AssetCollectionData.h"
#include "ui/proxydownload/DownloadProxyDialog.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Runs the dialog and curl against one local server and one temporary folder; both write the same
// file name, so a pass begins by emptying the folder. main builds the server, the folder and the
// settings first, then publishes the two pointers below, which stay valid for the run because
// their objects live on main's stack. Each benchmark reads a steady clock itself and hands the
// seconds to the library.
constexpr qint64 proxySize = qint64(1) << 30;

TestFilesService *g_files = nullptr;
QTemporaryDir *g_folder = nullptr;

// The resident set in bytes, from /proc.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files in /proc report a size of zero, so the text is read in one go instead of line by line
    // until atEnd().
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The value follows the six characters of the label and is in kB: "VmRSS: 2048 kB" gives
        // 2048 * 1024 = 2097152 bytes. If no line matches, the result is 0.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// Removes the plain files only; the folder itself has to stay, as the settings and g_folder both
// point to it.
void clearFolder()
{
    QDir folder(g_folder->path());
    for (const QString &name : folder.entryList(QDir::Files))
        folder.remove(name);
}

void BM_DialogDownload(benchmark::State &state)
{
    Qorm::ClipData data;
    data.setClipID(1);
    data.metaData().setClipName(QStringLiteral("big"));
    data.setProxyFile(7, QStringLiteral("big.mp4"), Media::ProxyTypeStreaming);
    const Qorm::ClipPtr clip(new Qorm::Clip(data, false));
    qint64 peak = 0;
    for (auto _ : state) {
        clearFolder();
        DownloadProxyDialog dialog;
        dialog.setEntries({AssetEntry(clip)});
        dialog.init();
        // Taken after init() and before the click, so the cost of building the dialog is not
        // counted as download memory.
        const qint64 base = residentBytes();
        QTimer sampler;
        // Runs only while the loop below processes events. A sample under the base is negative and
        // loses to the starting 0.
        QObject::connect(&sampler, &QTimer::timeout, [&] { peak = qMax(peak, residentBytes() - base); });
        sampler.start(20);
        const auto start = std::chrono::steady_clock::now();
        dialog.okButton()->click();
        while (dialog.runState() != DownloadProxyDialog::Finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Checked after the time is taken. A missing file has size 0 and so fails here too.
        if (QFileInfo(g_folder->filePath(QStringLiteral("big.mp4"))).size() != proxySize)
            state.SkipWithError("short download");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * proxySize);
    state.counters["peak_MB"] = double(peak) / (1 << 20);
}

void BM_CurlOutput(benchmark::State &state)
{
    // Uses the resource type and name under which main registers the file, so the server finds it.
    const QString url = g_files->server().url(
        QStringLiteral("/") + ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeProxy, "big.mp4"));
    for (auto _ : state) {
        clearFolder();
        QProcess curl;
        // The clock starts before the process does, so launching curl is part of its time.
        const auto start = std::chrono::steady_clock::now();
        curl.start(QStringLiteral("curl"),
            {QStringLiteral("-s"), QStringLiteral("-o"), g_folder->filePath(QStringLiteral("big.mp4")), url});
        // -1 waits without a limit. The call runs no events on this thread, so the server has to
        // answer from elsewhere for curl to finish.
        if (!curl.waitForFinished(-1) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * proxySize);
}

} // namespace

BENCHMARK(BM_DialogDownload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CurlOutput)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char **argv)
{
    // Has to precede QApplication, which picks its platform plugin when constructed; a value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false\nqorm.*.debug=false"));
    QTemporaryDir home;
    Settings::setConfFile(home.filePath(QStringLiteral("bench.conf")));
    QTemporaryDir folder;
    g_folder = &folder;
    TestFilesService files;
    if (!files.start())
        return 1;
    g_files = &files;
    files.putStreamedFile(ResourceLocation::ResourceTypeProxy, QStringLiteral("big.mp4"), proxySize);
    // The port is known only once the server has started, hence the order.
    DownloadProxyDialog::setPrefixForTesting(QStringLiteral("http://127.0.0.1:%1").arg(files.port()));
    DownloadProxyDialog::setEventSenderForTesting([](Qorm::AssetEventData) {});
    Settings::instance()->setValue(Settings::Key("downloadproxy/folder"), folder.path());
    // The pair has to spell the registered function names exactly.
    return Bench::runWithPeers(argc, argv, {{"BM_DialogDownload", "BM_CurlOutput"}});
}
