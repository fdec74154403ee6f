// A 50 MB own-XML sidecar of 10,000 clips with log entries imported through the list form of the
// metadata import (read, content tests, parse, re-keying, merge), beside `xmllint --noout`, libxml2's
// full parse of the same file. The content tests alone are timed both ways: one pass over the
// document for every built-in format, and one scan per format class as each class's own test
// makes it. Peak memory is a counter of each benchmark: our process's resident peak, reset before
// the run (with what was resident before it); xmllint's from its own resource use, for its full
// parse and for its streaming reader (`xmllint --stream`), the floor of a reader that keeps no
// tree.
#include "interchange/assetio/MetaDataFileImport.h"
#include "interchange/assetio/MetaDataImportClasses.h"
#include "interchange/assetio/QormXMLAssets.h"

#include "PeerRatios.h"
#include "ResidentMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int clipCount = 10000;
constexpr int entriesPerClip = 7;

QList<AssetIO::ClipExport> makeClips()
{
    const Media::FrameRate fps25(25, 1, false);
    QList<AssetIO::ClipExport> clips;
    for (int i = 0; i < clipCount; ++i) {
        AssetIO::ClipExport clip;
        clip.clip.metaData().setClipName(QStringLiteral("A%1_C%2").arg(i / 100, 3, 10, QLatin1Char('0')).arg(i));
        clip.clip.metaData().setScene(QStringLiteral("Scene %1").arg(i % 40));
        clip.clip.metaData().setTake(QString::number(1 + i % 7));
        clip.clip.assetData().setComments(QStringLiteral("Interview at the north gate, take %1 – Zoë").arg(i));
        clip.clip.assetData().setCustomData(QStringLiteral("Reel"), QStringLiteral("R%1").arg(i % 90));
        for (int e = 0; e < entriesPerClip; ++e) {
            const Media::Timecode in = Media::Timecode::fromFrameCount(90000 + e * 250, fps25);
            Qorm::LogEntryData entry(QImage(), QStringLiteral("Entry %1.%2").arg(i).arg(e), in, in + 100,
                QStringLiteral("Logged remark %1 on clip %2 with <markup> & \"quotes\", spoken over the wide shot "
                               "before the cut to the close-up")
                    .arg(e)
                    .arg(i),
                1 + e % 5);
            entry.setCustomData({{QStringLiteral("Player"), QStringLiteral("Player %1").arg(e % 22)},
                {QStringLiteral("Team"), e % 2 ? QStringLiteral("Home") : QStringLiteral("Away")}});
            clip.logEntries << entry;
        }
        clips << clip;
    }
    return clips;
}

// The sidecar, written once per run.
const QString &sidecarPath()
{
    static const QString path = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("zuredi-bench-sidecar/clips.xml"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        AssetIO::ExportOptions options;
        options.assetCustomFields = {{QStringLiteral("Reel"), QStringLiteral("Reel")}};
        options.logEntryCustomFields
            = {{QStringLiteral("Player"), QStringLiteral("Player")}, {QStringLiteral("Team"), QStringLiteral("Team")}};
        const QByteArray bytes = AssetIO::assetsToXML(makeClips(), {}, {}, {}, options);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return QString();
        return file;
    }();
    return path;
}

const QByteArray &sidecarBytes()
{
    static const QByteArray bytes = [] {
        QFile file(sidecarPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

void setFileCounters(benchmark::State &state)
{
    state.counters["file_MB"] = double(QFileInfo(sidecarPath()).size()) / 1e6;
}

void BM_SidecarImport(benchmark::State &state)
{
    if (sidecarPath().isEmpty()) {
        state.SkipWithError("cannot write the sidecar");
        return;
    }
    Bench::resetResidentPeak();
    // What was resident before: the peak less this is what the import itself held.
    const double resident = Bench::statusMiB("VmRSS:");
    for (auto _ : state) {
        QList<AssetIO::AssetMetaData> assets;
        QList<Qorm::CustomMetaDataFieldData> fields;
        QList<Qorm::MetadataMapping> mappings;
        const QString error = AssetIO::importAssetMetaData(sidecarPath(), assets, fields, mappings, nullptr);
        if (!error.isEmpty() || assets.size() != clipCount || assets.constLast().logEntries.size() != entriesPerClip) {
            state.SkipWithError("unexpected import result");
            return;
        }
        benchmark::DoNotOptimize(assets.constLast().clip.metaData().clipName().constData());
    }
    state.counters["peak_MiB"] = Bench::statusMiB("VmHWM:");
    state.counters["before_MiB"] = resident;
    setFileCounters(state);
    state.SetItemsProcessed(state.iterations() * clipCount);
}
BENCHMARK(BM_SidecarImport)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the list form decides the file is, from its suffix and bytes.
void BM_ContentTestsOnePass(benchmark::State &state)
{
    const QByteArray &bytes = sidecarBytes();
    for (auto _ : state) {
        const AssetIO::ImportChoice choice = AssetIO::chooseImport(sidecarPath(), bytes, {});
        if (choice.format != AssetIO::ImportExportQormXML) {
            state.SkipWithError("unexpected choice");
            return;
        }
    }
    setFileCounters(state);
}
BENCHMARK(BM_ContentTestsOnePass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same decision as each format class's own content test makes it, one scan per class.
void BM_ContentTestsPerClass(benchmark::State &state)
{
    const QByteArray &bytes = sidecarBytes();
    const QString suffix = QStringLiteral("xml");
    for (auto _ : state) {
        const bool others = AssetIO::MetaDataFCPXML::create(suffix, bytes)
            || AssetIO::MetaDataCatDVXML::create(suffix, bytes) || AssetIO::MetaDataSportsCodeXML::create(suffix, bytes)
            || AssetIO::MetaDataEVSXML::create(suffix, bytes);
        if (others || !AssetIO::MetaDataQormXML::create(suffix, bytes)) {
            state.SkipWithError("unexpected choice");
            return;
        }
    }
    setFileCounters(state);
}
BENCHMARK(BM_ContentTestsPerClass)->Unit(benchmark::kMillisecond)->UseRealTime();

// xmllint over the sidecar with the options given, timed and measured from outside.
void runXmllint(benchmark::State &state, const std::vector<const char *> &options)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (sidecarPath().isEmpty() || xmllint.isEmpty()) {
        state.SkipWithError(xmllint.isEmpty() ? "xmllint is not installed" : "cannot write the sidecar");
        return;
    }
    const QByteArray program = xmllint.toLocal8Bit();
    const QByteArray file = sidecarPath().toLocal8Bit();
    std::vector<char *> arguments {const_cast<char *>("xmllint")};
    for (const char *option : options)
        arguments.push_back(const_cast<char *>(option));
    arguments.push_back(const_cast<char *>(file.constData()));
    arguments.push_back(nullptr);
    double peak = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const pid_t child = fork();
        if (child == 0) {
            execv(program.constData(), arguments.data());
            _exit(127);
        }
        int status = 0;
        struct rusage usage = {};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("xmllint failed");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        peak = qMax(peak, double(usage.ru_maxrss) / 1024.0);
    }
    state.counters["peak_MiB"] = peak;
    setFileCounters(state);
    state.SetItemsProcessed(state.iterations() * clipCount);
}

void BM_XmllintNoout(benchmark::State &state)
{
    runXmllint(state, {"--noout"});
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_XmllintStream(benchmark::State &state)
{
    runXmllint(state, {"--stream", "--noout"});
}
BENCHMARK(BM_XmllintStream)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return Bench::runWithPeers(argc, argv,
        {{"BM_SidecarImport", "BM_XmllintNoout"}, {"BM_SidecarImport", "BM_XmllintStream"},
            {"BM_ContentTestsOnePass", "BM_XmllintNoout"}, {"BM_ContentTestsPerClass", "BM_XmllintNoout"}});
}
