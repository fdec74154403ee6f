// Memory of a log-entry CSV import: the import dialog reads a 60 MiB file in the form of the
// program's own export (six standard columns and three custom ones, about 85 bytes a line) and
// shows its summary; then the user cancels, or imports and the entries are handed out and let
// go (as the panel does once it has made them log entries of its own). The peer reads the same
// bytes into memory and lets them go, the least any reader of the whole file holds. Counters per
// benchmark: the file's size, what was resident before (after handing freed heap back), the
// resident peak, what stays after the dialog has closed (nothing handed back on its behalf) and
// the peak's growth over the file's size; the time ratio says what the reading costs beyond
// reading the bytes.
#include "app/logging/LoggingImportDialog.h"
#include "interchange/assetio/LogReaderRegistration.h"
#include "util/settings/Settings.h"

#include "PeerRatios.h"
#include "ResidentMemory.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr qint64 fileBytes = 60 * 1024 * 1024;

QString benchFilePath()
{
    return QDir::temp().filePath(QStringLiteral("zuredi-bench-logimport/entries-60MiB.csv"));
}

QByteArray timecode(int frames)
{
    return QString::asprintf(
        "%02d:%02d:%02d:%02d", frames / 90000 % 24, frames / 1500 % 60, frames / 25 % 60, frames % 25)
        .toLatin1();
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
        QByteArray line = timecode(frames) + ',' + timecode(frames + 25) + ",Entry " + QByteArray::number(i)
            + ",\"Take " + QByteArray::number(i % 40) + ", a comment\"," + QByteArray::number(1 + i % 5) + ','
            + colors[i % 5] + ",Player " + QByteArray::number(i % 22) + ',' + (i % 2 ? "Home" : "Away") + ",goal\n";
        if (bytes.size() + line.size() > fileBytes)
            line = QByteArray(int(fileBytes - bytes.size()), ' ');
        bytes += line;
    }
    if (file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The custom fields of the log: the file's custom columns are theirs, or none is (every line's
// custom values then go unmapped).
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

// A dialog that has read the file: its summary is shown.
std::unique_ptr<LoggingImportDialog> dialogOnTheFile(const QString &path, bool mapped)
{
    auto dialog = std::make_unique<LoggingImportDialog>();
    const QList<Qorm::CustomMetaDataFieldData> fields = logFields(mapped);
    dialog->setCustomFieldSource([fields] { return fields; });
    dialog->setImportType(AssetIO::ImportExportLogEntries);
    QEventLoop loop;
    QObject::connect(dialog.get(), &LoggingImportDialog::readFinished, &loop, &QEventLoop::quit);
    dialog->setImportPath(path);
    loop.exec();
    return dialog;
}

void closed(std::unique_ptr<LoggingImportDialog> dialog)
{
    dialog.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs one import (work) per iteration and sets the counters.
template<typename Work>
void measure(benchmark::State &state, Work work)
{
    const QString path = ensureBenchFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the CSV file");
        return;
    }
    Bench::resetResidentPeak();
    const double before = Bench::statusMiB("VmRSS:");
    for (auto _ : state) {
        if (!work(path)) {
            state.SkipWithError("nothing was read");
            return;
        }
    }
    const double file = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const double peak = Bench::statusMiB("VmHWM:");
    state.counters["file_MiB"] = file;
    state.counters["before_MiB"] = before;
    state.counters["peak_MiB"] = peak;
    state.counters["after_MiB"] = Bench::statusMiB("VmRSS:");
    state.counters["growth_per_file"] = (peak - before) / file;
}

void BM_ImportDialogReadAndCancel(benchmark::State &state)
{
    measure(state, [&state](const QString &path) {
        std::unique_ptr<LoggingImportDialog> dialog = dialogOnTheFile(path, state.range(0) != 0);
        dialog->reject();
        closed(std::move(dialog));
        return true;
    });
}
BENCHMARK(BM_ImportDialogReadAndCancel)
    ->ArgName("mapped")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ImportDialogReadAndImport(benchmark::State &state)
{
    measure(state, [&state](const QString &path) {
        std::unique_ptr<LoggingImportDialog> dialog = dialogOnTheFile(path, true);
        QEventLoop imported;
        QObject::connect(dialog.get(), &QDialog::accepted, &imported, &QEventLoop::quit);
        dialog->accept();
        imported.exec();
        const int count = dialog->entries().size();
        state.counters["entries"] = count;
        closed(std::move(dialog));
        return count > 0;
    });
}
BENCHMARK(BM_ImportDialogReadAndImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ReadFileBytes(benchmark::State &state)
{
    measure(state, [](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
        return !bytes.isEmpty();
    });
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
