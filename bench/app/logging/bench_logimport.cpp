// Memory of a log-entry CSV import: the import dialog reads a 60 MiB file in the form of the
// program's own export (six standard columns and three custom ones, about 85 bytes a line) and
// shows its summary; then the user cancels. The peer reads the same bytes into memory and lets
// them go, the least any reader of the whole file holds. Counters per benchmark: the file's
// size, what was resident before (after handing freed heap back), the resident peak, what stays
// after Cancel (without handing anything back on the dialog's behalf) and the peak's growth over
// the file's size.
#include "app/logging/LoggingImportDialog.h"
#include "interchange/assetio/LogReaderRegistration.h"
#include "util/settings/Settings.h"

#include "PeerRatios.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>

namespace {

constexpr qint64 fileBytes = 60 * 1024 * 1024;

QString benchFilePath()
{
    return QDir::temp().filePath(QStringLiteral("zuredi-bench-logimport/entries-60MiB.csv"));
}

// The same bytes on every run.
QString ensureBenchFile()
{
    const QString path = benchFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.size() == fileBytes)
        return path;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    QByteArray bytes = "In,Out,Name,Comment,Rating,Color,Player,Team,Tags\n";
    const char *const colors[] = {"Red", "Green", "Blue", "Yellow", ""};
    for (int i = 0; bytes.size() < fileBytes; ++i) {
        const int frames = 900000 + i * 50;
        const auto timecode = [](int f) {
            return QString::asprintf("%02d:%02d:%02d:%02d", f / 90000 % 24, f / 1500 % 60, f / 25 % 60, f % 25).toLatin1();
        };
        QByteArray line = timecode(frames) + ',' + timecode(frames + 25) + ",Entry " + QByteArray::number(i)
            + ",\"Take " + QByteArray::number(i % 40) + ", a comment\"," + QByteArray::number(1 + i % 5) + ','
            + colors[i % 5] + ",Player " + QByteArray::number(i % 22) + ',' + (i % 2 ? "Home" : "Away")
            + ",goal\n";
        if (bytes.size() + line.size() > fileBytes)
            line = QByteArray(int(fileBytes - bytes.size()), ' ');
        bytes += line;
    }
    if (file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Hands freed heap back to the system, then starts the resident peak again from what is
// resident.
void resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double statusMiB(const char *key)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = key;
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return 0;
}

void setCounters(benchmark::State &state, double before, double peak, double after)
{
    const double file = double(QFileInfo(benchFilePath()).size()) / (1024.0 * 1024.0);
    state.counters["file_MiB"] = file;
    state.counters["before_MiB"] = before;
    state.counters["peak_MiB"] = peak;
    state.counters["after_MiB"] = after;
    state.counters["growth_per_file"] = (peak - before) / file;
}

// The custom fields of the log: the file's custom columns are theirs (with state.range(0)) or
// none is (every line's custom values then go unmapped).
QList<Qorm::CustomMetaDataFieldData> logFields(bool mapped)
{
    QList<Qorm::CustomMetaDataFieldData> fields;
    if (!mapped)
        return fields;
    for (const char *name : {"Player", "Team", "Tags"}) {
        Qorm::CustomMetaDataFieldData field;
        field.setName(QLatin1String(name));
        field.setDatabaseColumnName(QString::fromLatin1(name).toLower());
        fields << field;
    }
    return fields;
}

void BM_ImportDialogReadAndCancel(benchmark::State &state)
{
    const QString path = ensureBenchFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the CSV file");
        return;
    }
    resetPeak();
    const double before = statusMiB("VmRSS:");
    for (auto _ : state) {
        auto dialog = std::make_unique<LoggingImportDialog>();
        const QList<Qorm::CustomMetaDataFieldData> fields = logFields(state.range(0) != 0);
        dialog->setCustomFieldSource([fields] { return fields; });
        dialog->setImportType(AssetIO::ImportExportLogEntries);
        QEventLoop loop;
        QObject::connect(dialog.get(), &LoggingImportDialog::readFinished, &loop, &QEventLoop::quit);
        dialog->setImportPath(path);
        loop.exec();
        dialog->reject();
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    setCounters(state, before, statusMiB("VmHWM:"), statusMiB("VmRSS:"));
}
// Read, then "Import": the entries are handed out and let go, as the panel does once it has
// made them log entries of its own.
void BM_ImportDialogReadAndImport(benchmark::State &state)
{
    const QString path = ensureBenchFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the CSV file");
        return;
    }
    resetPeak();
    const double before = statusMiB("VmRSS:");
    int count = 0;
    for (auto _ : state) {
        auto dialog = std::make_unique<LoggingImportDialog>();
        const QList<Qorm::CustomMetaDataFieldData> fields = logFields(true);
        dialog->setCustomFieldSource([fields] { return fields; });
        dialog->setImportType(AssetIO::ImportExportLogEntries);
        QEventLoop loop;
        QObject::connect(dialog.get(), &LoggingImportDialog::readFinished, &loop, &QEventLoop::quit);
        dialog->setImportPath(path);
        loop.exec();
        QEventLoop imported;
        QObject::connect(dialog.get(), &QDialog::accepted, &imported, &QEventLoop::quit);
        dialog->accept();
        imported.exec();
        count = dialog->entries().size();
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (count == 0) {
        state.SkipWithError("nothing was imported");
        return;
    }
    setCounters(state, before, statusMiB("VmHWM:"), statusMiB("VmRSS:"));
    state.counters["entries"] = count;
}
BENCHMARK(BM_ImportDialogReadAndImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK(BM_ImportDialogReadAndCancel)
    ->ArgName("mapped")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ReadFileBytes(benchmark::State &state)
{
    const QString path = ensureBenchFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the CSV file");
        return;
    }
    resetPeak();
    const double before = statusMiB("VmRSS:");
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the CSV file");
            return;
        }
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
    }
    setCounters(state, before, statusMiB("VmHWM:"), statusMiB("VmRSS:"));
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir settings;
    Settings::setConfFile(settings.filePath(QStringLiteral("zuredi.conf")));
    AssetIO::registerLogReaders();
    return Bench::runWithPeers(argc, argv,
        {{"BM_ImportDialogReadAndCancel", "BM_ReadFileBytes"}, {"BM_ImportDialogReadAndImport", "BM_ReadFileBytes"}});
}
