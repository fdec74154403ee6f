// The metadata export dialog over 10,000 items. A preview refresh is one option click until the
// rebuilt preview is shown: the writer and the preview's document filled on the worker, then the
// document handed to the preview on the GUI thread. Its floor is the same writer called
// directly, then QPlainTextEdit::setPlainText of the same bytes. Beside them, what the GUI thread
// spends on 10,000 clips' XML: setPlainText, as a refresh on the GUI thread alone would, and
// setDocument of a document filled elsewhere, as the dialog does.
// The CSV export of the 10,000 log entries (the writer and the file through a QSaveFile, as the
// dialog's worker does) is set beside Python's csv module writing the same rows to a file.
#include "PeerRatios.h"
#include "PythonPeer.h"

#include "interchange/assetio/LogEntryCSV.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "ui/metadatadialogs/MetaDataExportDialog.h"
#include "util/documents/CsvUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int itemCount = 10000;
const Media::FrameRate fps25(25, 1, false);

QList<Qorm::LogEntryData> makeEntries()
{
    QList<Qorm::LogEntryData> entries;
    for (int i = 0; i < itemCount; ++i) {
        const Media::Timecode in = Media::Timecode::fromFrameCount(90000 * 10 + 50 * i, fps25);
        const Media::Timecode out = Media::Timecode::fromFrameCount(90000 * 10 + 50 * i + 25, fps25);
        entries << Qorm::LogEntryData(in, out, QStringLiteral("Entry %1").arg(i),
            QStringLiteral("Comment %1, \"quoted\"").arg(i), QColor(Qt::red));
    }
    return entries;
}

QList<AssetIO::ClipExport> makeClips()
{
    QList<AssetIO::ClipExport> clips;
    for (int i = 0; i < itemCount; ++i) {
        Qorm::ClipData clip;
        clip.setClipID(i + 1);
        clip.metaData().setClipName(QStringLiteral("Clip %1").arg(i));
        clip.assetData().setComments(QStringLiteral("Comment %1").arg(i));
        clips << AssetIO::ClipExport {clip, {}, {}};
    }
    return clips;
}

// Runs the event loop until the dialog shows its preview again.
bool waitForPreview(MetaDataExportDialog *dialog)
{
    QEventLoop loop;
    bool arrived = false;
    QObject::connect(dialog, &MetaDataExportDialog::previewUpdated, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return arrived;
}

std::unique_ptr<MetaDataExportDialog> openDialog(bool assets)
{
    auto dialog = std::make_unique<MetaDataExportDialog>();
    dialog->setExportBaseName(QStringLiteral("bench"));
    if (assets) {
        dialog->setClips(makeClips());
        dialog->setImages({});
        dialog->setFiles({});
    } else {
        dialog->setLogEntries(makeEntries());
    }
    dialog->init();
    waitForPreview(dialog.get());
    if (!assets) {
        dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_CSV"))->click();
        waitForPreview(dialog.get());
    }
    return dialog;
}

void previewRefresh(benchmark::State &state, bool assets)
{
    auto dialog = openDialog(assets);
    auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_custommetadata"));
    qint64 bytes = 0;
    for (auto _ : state) {
        box->click();
        if (!waitForPreview(dialog.get())) {
            state.SkipWithError("no preview arrived");
            return;
        }
        bytes = dialog->previewBytes().size();
    }
    state.counters["bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * itemCount);
}

void BM_PreviewClipsXml(benchmark::State &state)
{
    previewRefresh(state, true);
}
BENCHMARK(BM_PreviewClipsXml)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewEntriesCsv(benchmark::State &state)
{
    previewRefresh(state, false);
}
BENCHMARK(BM_PreviewEntriesCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void floor(benchmark::State &state, const std::function<QByteArray()> &write)
{
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setReadOnly(true);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray written = write();
        edit.setPlainText(QString::fromUtf8(written));
        bytes = written.size();
    }
    state.counters["bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * itemCount);
}

void BM_FloorClipsXml(benchmark::State &state)
{
    const QList<AssetIO::ClipExport> clips = makeClips();
    const AssetIO::ExportOptions options;
    floor(state, [&] { return AssetIO::assetsToXML(clips, {}, {}, {}, options); });
}
BENCHMARK(BM_FloorClipsXml)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorEntriesCsv(benchmark::State &state)
{
    const QList<Qorm::LogEntryData> entries = makeEntries();
    AssetIO::ExportOptions options;
    options.exportCsvBom = true;
    floor(state, [&] { return AssetIO::logEntriesToCSV(entries, options); });
}
BENCHMARK(BM_FloorEntriesCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// The GUI thread's share of a refresh that sets the text there.
void BM_GuiThreadShareClipsXml(benchmark::State &state)
{
    const QString text = QString::fromUtf8(AssetIO::assetsToXML(makeClips(), {}, {}, {}, AssetIO::ExportOptions()));
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setReadOnly(true);
    for (auto _ : state)
        edit.setPlainText(text);
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_GuiThreadShareClipsXml)->Unit(benchmark::kMillisecond)->UseRealTime();

// The GUI thread's share of the dialog's refresh: the document filled elsewhere, then set.
void BM_GuiThreadShareDocument(benchmark::State &state)
{
    const QString text = QString::fromUtf8(AssetIO::assetsToXML(makeClips(), {}, {}, {}, AssetIO::ExportOptions()));
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setReadOnly(true);
    edit.show();
    QTextDocument *old = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        auto *doc = new QTextDocument;
        doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
        doc->setDefaultFont(edit.font());
        doc->setPlainText(text);
        state.ResumeTiming();
        edit.setDocument(doc);
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete old;
        old = doc;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_GuiThreadShareDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportEntriesCsv(benchmark::State &state)
{
    const QList<Qorm::LogEntryData> entries = makeEntries();
    AssetIO::ExportOptions options;
    options.exportCsvBom = false;
    options.exportCsvComments = false;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entries.csv"));
    for (auto _ : state) {
        const QByteArray bytes = AssetIO::logEntriesToCSV(entries, options);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            state.SkipWithError("cannot write the CSV file");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_ExportEntriesCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonCsvWriter(benchmark::State &state)
{
    // The rows our export writes, read back, are the rows Python writes.
    AssetIO::ExportOptions options;
    options.exportCsvBom = false;
    options.exportCsvComments = false;
    const CsvUtils::CsvDocument document
        = CsvUtils::parseCsvDocument(AssetIO::logEntriesToCSV(makeEntries(), options), QLatin1Char(','));
    QJsonArray rows;
    for (const CsvUtils::CsvLine &line : document.lines) {
        if (!line.fields.isEmpty())
            rows.append(QJsonArray::fromStringList(line.fields));
    }
    QTemporaryDir dir;
    const QString rowsPath = dir.filePath(QStringLiteral("rows.json"));
    QFile rowsFile(rowsPath);
    if (!rowsFile.open(QIODevice::WriteOnly) || rowsFile.write(QJsonDocument(rows).toJson()) < 0) {
        state.SkipWithError("cannot write the rows");
        return;
    }
    rowsFile.close();
    for (auto _ : state) {
        const auto answer = Bench::runPythonPeer(state,
            {QStringLiteral(ZUREDI_CSV_WRITER_SCRIPT), rowsPath, dir.filePath(QStringLiteral("python.csv"))}, 120000);
        if (!answer)
            return;
        if (answer->size() != 1 || answer->at(0).toInt() != rows.size()) {
            state.SkipWithError("unexpected Python result");
            return;
        }
    }
    state.counters["rows"] = double(rows.size());
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_PythonCsvWriter)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The dialog's option clicks go to the settings: those of a test, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return Bench::runWithPeers(argc, argv,
        {{"BM_PreviewClipsXml", "BM_FloorClipsXml"}, {"BM_PreviewEntriesCsv", "BM_FloorEntriesCsv"},
            {"BM_ExportEntriesCsv", "BM_PythonCsvWriter"}});
}
