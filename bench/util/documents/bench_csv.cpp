// Reading a large CSV file, 100,000 lines of 20 columns, into lines of fields kept in memory:
// CsvUtils against Python's csv module on the same file (csv_reader.py, which keeps its rows
// too). Each Python run starts an interpreter; the script times only its reading, from opening
// the file to the last row, as ours is timed from opening the file to the parsed document (and
// freeing it, which the Python process leaves to its exit). Both in real time.
#include "util/documents/CsvUtils.h"

#include "PeerRatios.h"
#include "PythonPeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

constexpr int lineCount = 100000; // the heading line included
constexpr int columnCount = 20;

QString benchFilePath()
{
    return QDir::temp().filePath(QStringLiteral("zuredi-bench-documents/lines-100000x20.csv"));
}

// The same bytes on every run: mostly plain fields, with quoted separators and quotes.
QByteArray makeCsv()
{
    CsvUtils::CsvDocument document;
    CsvUtils::CsvLine heading;
    for (int column = 0; column < columnCount; ++column)
        heading.fields.append(QStringLiteral("Column %1").arg(column + 1));
    // Appended directly: addLine compares each new line with all earlier ones.
    document.lines.append(heading);

    for (int row = 1; row < lineCount; ++row) {
        CsvUtils::CsvLine line;
        for (int column = 0; column < columnCount; ++column) {
            switch ((row + column) % 10) {
            case 0:
                line.fields.append(QStringLiteral("note %1, take %2").arg(row).arg(column));
                break;
            case 1:
                line.fields.append(QStringLiteral("a \"quoted\" word %1").arg(row));
                break;
            case 2:
                line.fields.append(QString());
                break;
            case 3:
                line.fields.append(QStringLiteral("%1:%2:%3:%4")
                                       .arg(row / 90000 % 24, 2, 10, QLatin1Char('0'))
                                       .arg(row / 1500 % 60, 2, 10, QLatin1Char('0'))
                                       .arg(row / 25 % 60, 2, 10, QLatin1Char('0'))
                                       .arg(row % 25, 2, 10, QLatin1Char('0')));
                break;
            default:
                line.fields.append(QStringLiteral("value-%1-%2").arg(row).arg(column));
                break;
            }
        }
        document.lines.append(line);
    }
    return CsvUtils::writeCsvDocument(document, false);
}

QString ensureBenchFile()
{
    const QString path = benchFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray bytes = makeCsv();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void BM_ParseCsvFile(benchmark::State &state)
{
    static const QString path = ensureBenchFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the CSV file");
        return;
    }
    qint64 bytesRead = 0;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the CSV file");
            return;
        }
        const QByteArray bytes = file.readAll();
        bytesRead += bytes.size();
        const CsvUtils::CsvDocument document = CsvUtils::parseCsvDocument(bytes);
        if (document.lines.size() != lineCount || document.lines.constFirst().fields.size() != columnCount) {
            state.SkipWithError("unexpected parse result");
            return;
        }
        benchmark::DoNotOptimize(document.lines.constLast().fields.constFirst().constData());
    }
    state.SetBytesProcessed(bytesRead);
    state.SetItemsProcessed(state.iterations() * lineCount);
    state.SetLabel(path.toStdString());
}
BENCHMARK(BM_ParseCsvFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonCsvReader(benchmark::State &state)
{
    static const QString path = ensureBenchFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the CSV file");
        return;
    }
    for (auto _ : state) {
        const auto answer = Bench::runPythonPeer(state, {QStringLiteral(ZUREDI_CSV_READER_SCRIPT), path}, 120000);
        if (!answer)
            return;
        if (answer->size() != 1 || answer->at(0).toInt() != lineCount) {
            state.SkipWithError("unexpected Python result");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}
BENCHMARK(BM_PythonCsvReader)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // The parser logs every line at debug level; a benchmark measures parsing, not logging.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return Bench::runWithPeers(argc, argv, {{"BM_ParseCsvFile", "BM_PythonCsvReader"}});
}
