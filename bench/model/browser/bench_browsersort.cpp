// Sorting 50,000 browser rows by name, size, captured date, start timecode and a custom column:
// the flat model under its sort model, which asks the model's accessors afresh at every
// comparison, beside the floor, Qt's proxy over a standard item model holding the same values
// typed (numbers, local date-times, the timecodes' colon texts, names compared locale-aware as
// the browser does). Each iteration sorts from the store's order.
#include "BrowserRows.h"
#include "PeerRatios.h"
#include "ProxySort.h"
#include "metadata/StandInTemplates.h"

#include "model/browser/MediaMetaDataAssetModel.h"
#include "model/browser/MediaMetaDataSortModel.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

using namespace BrowserRows;

namespace {

// main compares both models' row counts with this before any timing, so a fill that loses rows
// ends the run.
constexpr int rowCount = 50000;

// The asset model's column and the standard model's column of each sort key.
struct Key
{
    int assetColumn;
    int plainColumn;
    // Read by BM_StandardModelSort alone. It is set for the name and the custom text; the timecode
    // texts are strings too, but are compared plainly.
    bool localeAware;
};

// The benchmarks pick a key by its position here, so the order must match the numbers given to
// BENCHMARK_CAPTURE. plainColumn follows the order of the cells that fill appends.
const Key keys[] = {
    {MediaMetaDataModel::NameColumn, 0, true}, {MediaMetaDataModel::SizeColumn, 1, false},
    {MediaMetaDataModel::CapturedColumn, 2, false}, {MediaMetaDataModel::TimecodeStartColumn, 3, false},
    {MediaMetaDataModel::FixedColumnCount, 4, true}, // the template's first asset field
};

struct World
{
    TestStore *store = nullptr;
    MediaMetaDataAssetModel *model = nullptr;
    MediaMetaDataSortModel *sorted = nullptr;
    QStandardItemModel *plain = nullptr;
    QSortFilterProxyModel *plainSorted = nullptr;
};

// Points at objects that live on main's stack: set once they are filled and connected, read by the
// benchmarks, and cleared before they go.
World g;

void fill(TestStore &store, QStandardItemModel &plain)
{
    // The fixed seed gives every run of a build the same rows, so timings can be compared. Adding
    // or moving a pick changes all values drawn after it.
    std::mt19937 random(20240501);
    // Gives 0 to count - 1; count must be above zero, as it is the divisor.
    const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    const Media::FrameRate rates[] = {rate25(), Media::FrameRate(30000, 1001, false), Media::FrameRate(50, 1, false)};
    const QStringList reporters = {"Ann", "bob", "Cara", "dan", "Eve", "Finn", "Gus", "hal"};
    plain.setColumnCount(5);
    for (int i = 0; i < rowCount; ++i) {
        ClipRecord spec;
        spec.clipId = i + 1;
        spec.assetId = 100000 + i;
        // Some names repeat, so ties are broken too.
        spec.name = QStringLiteral("Take %1").arg(pick(40000));
        spec.file.fileId = i + 1;
        // Widened before multiplying: the largest product, 1048575 * 16383, is about 17.2 billion
        // and would overflow an int.
        spec.file.size = qint64(pick(1 << 20)) * pick(1 << 14);
        const Media::FrameRate r = rates[pick(3)];
        // Up to 2,159,999 frames: just under a day at 25 frames a second, but just under 12 hours
        // at 50, so frame count and clock time order the rows differently.
        spec.start = Media::Timecode::fromFrameCount(pick(24 * 3600 * 25), r);
        spec.end = Media::Timecode::fromFrameCount(spec.start.totalFrames() + 250, r);
        spec.captured = utc(2023, 1, 1).addSecs(qint64(pick(2 * 365 * 24 * 3600)));
        // Eight names with 100 numbers give at most 800 values for 50,000 rows, so this key has
        // many ties.
        spec.custom = {{"reporter", reporters.at(pick(reporters.size())) + QString::number(pick(100))}};
        store.add(entryOf(makeClip(spec)));

        // Set as a typed value under the display role, which the proxy sorts by unless told
        // otherwise: sizes compare as numbers, 9 before 10, and not as text.
        auto item = [](const QVariant &value) {
            auto *cell = new QStandardItem;
            cell->setData(value, Qt::DisplayRole);
            return cell;
        };
        // The model takes ownership of the cells. Local time changes how a date reads but not the
        // instant, so the captured order stays the same.
        plain.appendRow({item(spec.name), item(spec.file.size), item(spec.captured.toLocalTime()),
            item(spec.start.toString(Media::Timecode::FormatColon)), item(spec.custom.value("reporter"))});
    }
}

void BM_AssetModelSort(benchmark::State &state, int key)
{
    sortProxyRows(state, g.sorted, keys[key].assetColumn, rowCount);
}

void BM_StandardModelSort(benchmark::State &state, int key)
{
    // Every key shares this one proxy, so the flag is set each time; otherwise the previous key's
    // setting would carry over.
    g.plainSorted->setSortLocaleAware(keys[key].localeAware);
    sortProxyRows(state, g.plainSorted, keys[key].plainColumn, rowCount);
}

// The second argument becomes the name's suffix, as in BM_AssetModelSort/name. main builds the
// peer names from the same words, so both must change together.
BENCHMARK_CAPTURE(BM_AssetModelSort, name, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AssetModelSort, size, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AssetModelSort, captured, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AssetModelSort, timecode_start, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AssetModelSort, custom, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StandardModelSort, name, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StandardModelSort, size, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StandardModelSort, captured, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StandardModelSort, timecode_start, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StandardModelSort, custom, 4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when constructed. A value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    StandInTemplates::Service service;
    if (!service.start()) {
        std::fprintf(stderr, "the metadata stand-in did not give the template\n");
        return 1;
    }

    TestStore store;
    QStandardItemModel plain;
    // Filled before a model or proxy is attached, so none has to follow 50,000 single insertions.
    fill(store, plain);
    MediaMetaDataAssetModel model;
    model.setViewMode(MediaMetaDataModel::DetailsViewMode);
    model.setStore(&store);
    MediaMetaDataSortModel sorted;
    sorted.setSourceModel(&model);
    QSortFilterProxyModel plainSorted;
    plainSorted.setSourceModel(&plain);
    g = {&store, &model, &sorted, &plain, &plainSorted};
    if (model.rowCount() != rowCount || plain.rowCount() != rowCount || model.columnCount() != 24) {
        std::fprintf(stderr, "the rows were not all shown\n");
        return 1;
    }
    std::printf("%d rows, %d columns\n", model.rowCount(), model.columnCount());

    std::vector<Bench::Peer> peers;
    for (const char *name : {"name", "size", "captured", "timecode_start", "custom"})
        peers.push_back({std::string("BM_AssetModelSort/") + name, std::string("BM_StandardModelSort/") + name});
    const int result = Bench::runWithPeers(argc, argv, peers);
    // Cleared after the last benchmark, while the objects still exist; they are then destroyed in
    // reverse order, each proxy before its source model.
    g = World();
    service.stop();
    return result;
}
