// 10,000 log entries with custom values written as the own XML and as the own JSON (and with 20
// custom columns as CSV) and read back into log entries, beside Python's xml.etree, json and csv
// on the same bytes (own_documents.py):
// parsed into values, then written out. Each Python run starts an interpreter; the script times
// only its parsing and writing, so ours is timed for the same work (writing, then reading the
// written bytes), both in real time.
#include "interchange/assetio/LogEntryCSV.h"
#include "interchange/assetio/QormJSON.h"
#include "interchange/assetio/QormXML.h"

#include "PeerRatios.h"
#include "PythonPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

// The fixtures, the size check after each read, the count expected back from Python and the
// items-processed figures all use this number, so changing it here keeps them in step.
constexpr int entryCount = 10000;

// Builds the entries from the index alone, so that repeated calls give the same list. At 25 fps,
// 900000 frames are ten hours: entry 0 starts at 10:00:00:00, entry 1 two seconds later, and entry
// 9999 at frame 1399950, which is 15:33:18:00 and still within one day. The out point lies 25
// frames after the in point, so neighbouring entries never overlap.
QList<Qorm::LogEntryData> makeEntries()
{
    const Media::FrameRate fps25(25, 1, false);
    QList<Qorm::LogEntryData> entries;
    for (int i = 0; i < entryCount; ++i) {
        const Media::Timecode in = Media::Timecode::fromFrameCount(900000 + i * 50, fps25);
        // The comment mixes angle brackets, an ampersand, quotes and non-ASCII letters, so the
        // writers have to escape and encode in every entry instead of copying plain text. The last
        // argument cycles from 1 to 5.
        Qorm::LogEntryData entry(QImage(), QStringLiteral("Entry %1").arg(i), in, in + 25,
            QStringLiteral("Comment %1 with <markup> & \"quotes\" – Zoë").arg(i), 1 + i % 5);
        entry.setColor(i % 2 ? QColor(Qt::red) : QColor(Qt::blue));
        // The three keys must be the ones that options() lists. Two values are plain strings and
        // the third is a string list, so the round trips also carry a value that is not a single
        // text.
        entry.setCustomData({{QStringLiteral("field_player"), QStringLiteral("Player %1").arg(i % 22)},
            {QStringLiteral("field_team"), i % 2 ? QStringLiteral("Home") : QStringLiteral("Away")},
            {QStringLiteral("field_tags"), QStringList {QStringLiteral("goal"), QStringLiteral("replay")}}});
        entries << entry;
    }
    return entries;
}

// Maps the custom data keys set in makeEntries() to display names for the XML and JSON writers.
// The readers are called with the bytes alone, so whatever they need has to be in the document.
AssetIO::ExportOptions options()
{
    AssetIO::ExportOptions o;
    o.logEntryCustomFields = {{QStringLiteral("field_player"), QStringLiteral("Player")},
        {QStringLiteral("field_team"), QStringLiteral("Team")}, {QStringLiteral("field_tags"), QStringLiteral("Tags")}};
    return o;
}

// Made at the first call and then kept: the library may call a benchmark function several times
// while it settles the iteration count, and the XML and JSON cases share this one list.
const QList<Qorm::LogEntryData> &entries()
{
    static const QList<Qorm::LogEntryData> list = makeEntries();
    return list;
}

constexpr int csvCustomColumns = 20;

// The CSV case: 20 custom columns per entry.
const QList<Qorm::LogEntryData> &csvEntries()
{
    static const QList<Qorm::LogEntryData> list = [] {
        QList<Qorm::LogEntryData> all = makeEntries();
        for (int i = 0; i < all.size(); ++i) {
            QMap<QString, QVariant> custom;
            // Padding to two digits gives field_00 to field_19, so the sorted QMap keeps the
            // columns in numeric order; unpadded, field_10 would come before field_2. Columns 0,
            // 5, 10 and 15 hold a comma and quotes, such as value, "7" for entry 7, and need CSV
            // quoting; column 3 of that entry is just v7-3.
            for (int c = 0; c < csvCustomColumns; ++c)
                custom.insert(QStringLiteral("field_%1").arg(c, 2, 10, QLatin1Char('0')),
                    c % 5 == 0 ? QStringLiteral("value, \"%1\"").arg(i) : QStringLiteral("v%1-%2").arg(i).arg(c));
            all[i].setCustomData(custom);
        }
        return all;
    }();
    return list;
}

// The key pattern has to stay the same as in csvEntries(), since the keys are what ties a column
// to its value.
AssetIO::ExportOptions csvOptions()
{
    AssetIO::ExportOptions o;
    for (int c = 0; c < csvCustomColumns; ++c)
        o.logEntryCustomFields.insert(
            QStringLiteral("field_%1").arg(c, 2, 10, QLatin1Char('0')), QStringLiteral("Column %1").arg(c));
    return o;
}

// Returns the path of the written file, or an empty string if opening or writing failed, which
// runPython() tests. The QFile closes as the function returns, so the bytes are flushed before
// another process opens the path. An existing file of that name is overwritten.
QString benchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir::temp().filePath(QStringLiteral("zuredi-bench-assetio/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void BM_OwnXmlRoundTrip(benchmark::State &state)
{
    // The options are made before the loop and stay out of the measured time.
    const AssetIO::ExportOptions o = options();
    for (auto _ : state) {
        const QByteArray bytes = AssetIO::logEntriesToXML(entries(), o);
        const QList<Qorm::LogEntryData> read = AssetIO::markerListFromXML(bytes);
        // A reader that drops entries would look fast, so a wrong count ends the run with an
        // error. The check also guarantees that constLast() below has an element to return.
        if (read.size() != entryCount) {
            state.SkipWithError("unexpected XML result");
            return;
        }
        benchmark::DoNotOptimize(read.constLast().name().constData());
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}
BENCHMARK(BM_OwnXmlRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OwnJsonRoundTrip(benchmark::State &state)
{
    const AssetIO::ExportOptions o = options();
    for (auto _ : state) {
        const QByteArray bytes = AssetIO::logEntriesToJSON(entries(), o);
        const QList<Qorm::LogEntryData> read = AssetIO::logEntriesFromJSON(bytes);
        if (read.size() != entryCount) {
            state.SkipWithError("unexpected JSON result");
            return;
        }
        benchmark::DoNotOptimize(read.constLast().name().constData());
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}
BENCHMARK(BM_OwnJsonRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Same loop as the XML and JSON cases, but over csvEntries() and csvOptions(), which must be used
// together.
void BM_CsvRoundTrip(benchmark::State &state)
{
    const AssetIO::ExportOptions o = csvOptions();
    for (auto _ : state) {
        const QByteArray bytes = AssetIO::logEntriesToCSV(csvEntries(), o);
        const QList<Qorm::LogEntryData> read = AssetIO::logEntriesFromCSV(bytes);
        if (read.size() != entryCount) {
            state.SkipWithError("unexpected CSV result");
            return;
        }
        benchmark::DoNotOptimize(read.constLast().name().constData());
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}
BENCHMARK(BM_CsvRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Shared loop of the three Python cases; one iteration is one run of the script. The cases are
// registered with manual time and this loop sets none itself, so it hands the state to
// runPythonPeer().
void runPython(benchmark::State &state, const char *kind, const QString &path)
{
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the document");
        return;
    }
    for (auto _ : state) {
        const auto answer = Bench::runPythonPeer(
            state, {QStringLiteral(ZUREDI_OWN_DOCUMENTS_SCRIPT), QLatin1String(kind), path}, 120000);
        if (!answer)
            return;
        // The script must answer with exactly one value, the number of entries it read. The size
        // is tested first so that at(0) is valid, and text that is no number converts to 0 and
        // fails too.
        if (answer->size() != 1 || answer->at(0).toInt() != entryCount) {
            state.SkipWithError("unexpected Python result");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}

void BM_PythonXmlRoundTrip(benchmark::State &state)
{
    // Being static, the document is written only once however often the library calls this
    // function. It comes from the same entries and options as the own XML case, so both sides
    // handle the same content.
    static const QString path
        = benchFile(QStringLiteral("entries.xml"), AssetIO::logEntriesToXML(entries(), options()));
    runPython(state, "xml", path);
}
BENCHMARK(BM_PythonXmlRoundTrip)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PythonJsonRoundTrip(benchmark::State &state)
{
    static const QString path
        = benchFile(QStringLiteral("entries.json"), AssetIO::logEntriesToJSON(entries(), options()));
    runPython(state, "json", path);
}
BENCHMARK(BM_PythonJsonRoundTrip)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PythonCsvRoundTrip(benchmark::State &state)
{
    // The CSV document needs the 20-column entries with their own options, not the pair used for
    // XML and JSON.
    static const QString path
        = benchFile(QStringLiteral("entries.csv"), AssetIO::logEntriesToCSV(csvEntries(), csvOptions()));
    runPython(state, "csv", path);
}
BENCHMARK(BM_PythonCsvRoundTrip)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // Each pair names our benchmark first and its Python peer second. The names are plain strings,
    // so a renamed benchmark function has to be renamed here as well.
    return Bench::runWithPeers(argc, argv,
        {{"BM_OwnXmlRoundTrip", "BM_PythonXmlRoundTrip"}, {"BM_OwnJsonRoundTrip", "BM_PythonJsonRoundTrip"},
            {"BM_CsvRoundTrip", "BM_PythonCsvRoundTrip"}});
}
