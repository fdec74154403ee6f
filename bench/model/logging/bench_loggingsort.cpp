// 100,000 log entries of a recording past midnight, under the logging sort model, beside the
// floor: Qt's proxy over a standard item model holding the same row texts (the in points as
// their display text, names compared locale-aware as the sort model does, comments plainly).
// A comment filter applied in the table's state with column sorting off (sorted by the sort
// keys), sorts by in, name and comment from the unsorted order, an idle flush tick, which
// has nothing to send, beside one pass over the floor's rows, and one remote update applied beside
// the same cell changed in the floor.
#include "PeerRatios.h"
#include "ProxySort.h"
#include "StoredLogProvider.h"

#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/LoggingSortModel.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

constexpr int rowCount = 100000;
const Media::FrameRate rate25(25, 1, false);

// The floor's columns.
enum PlainColumn { PlainIn, PlainName, PlainComment, PlainKey, PlainColumns };

struct World
{
    std::shared_ptr<StoredLogProvider> provider;
    Logging::LoggingModel *model = nullptr;
    Logging::LoggingSortModel *sorted = nullptr;
    QStandardItemModel *plain = nullptr;
    QSortFilterProxyModel *plainSorted = nullptr;
};

World g;

const QString filterText = QStringLiteral("goal");

void fill(Logging::LoggingModel &model, QStandardItemModel &plain, const Qorm::SequencePtr &sequence)
{
    std::mt19937 random(20261218);
    const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    const QStringList comments = {"Goal by number 9", "corner kick", "own GOAL", "foul in the box", "substitution",
        "yellow card", "free kick", "offside", "header wide", "save by the keeper", "goalkeeper change", "interview"};
    const qint64 start = sequence->timecodeStart().totalFrames();
    const int length = 4 * 3600 * 25 - 500;
    QList<Logging::LogListEntry *> entries;
    entries.reserve(rowCount);
    plain.setColumnCount(PlainColumns);
    for (int i = 0; i < rowCount; ++i) {
        const Media::Timecode in = Media::Timecode::fromFrameCount(start + pick(length), rate25);
        const Media::Timecode out = Media::Timecode::fromFrameCount(in.totalFrames() + 25 + pick(400), rate25);
        // Some names repeat, so ties are broken too.
        const QString name = QStringLiteral("Take %1").arg(pick(60000));
        const QString comment = comments.at(pick(comments.size())) + QStringLiteral(" %1").arg(pick(100));
        auto *entry = new Logging::LogListEntry(QList<int> {7}, QImage(), name, in, out, comment, 1 + pick(5));
        entry->setDatabaseID(1 + i);
        entry->setSort(i);
        entry->clearDirty();
        entries << entry;

        auto item = [](const QVariant &value) {
            auto *cell = new QStandardItem;
            cell->setData(value, Qt::DisplayRole);
            return cell;
        };
        plain.appendRow({item(in.toString(Media::Timecode::FormatDisplay)), item(name), item(comment), item(i)});
    }
    model.impl()->sequences = {sequence};
    model.impl()->entries = entries;
}

// The table with column sorting off: by the sort keys.
void sortingOff()
{
    g.sorted->setSortRole(Logging::SortRole);
    g.sorted->sort(Logging::ColumnDatabaseID, Qt::AscendingOrder);
    g.plainSorted->sort(PlainKey, Qt::AscendingOrder);
}

void BM_SortModelCommentFilter(benchmark::State &state)
{
    sortingOff();
    for (auto _ : state) {
        state.PauseTiming();
        g.sorted->filter.clear();
        g.sorted->invalidate();
        state.ResumeTiming();
        g.sorted->filter = {{Logging::ColumnComment, filterText}};
        g.sorted->invalidate();
        benchmark::DoNotOptimize(g.sorted->rowCount());
    }
    state.counters["shown"] = g.sorted->rowCount();
    g.sorted->filter.clear();
    g.sorted->invalidate();
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_StandardModelCommentFilter(benchmark::State &state)
{
    sortingOff();
    g.plainSorted->setFilterKeyColumn(PlainComment);
    g.plainSorted->setFilterCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : state) {
        state.PauseTiming();
        g.plainSorted->setFilterFixedString(QString());
        state.ResumeTiming();
        g.plainSorted->setFilterFixedString(filterText);
        benchmark::DoNotOptimize(g.plainSorted->rowCount());
    }
    state.counters["shown"] = g.plainSorted->rowCount();
    g.plainSorted->setFilterFixedString(QString());
    state.SetItemsProcessed(state.iterations() * rowCount);
}

// Column sorting on; the sort model writes the sort keys after each sort, part of its cost.
void BM_SortModelSort(benchmark::State &state, int column)
{
    g.sorted->setSortRole(Qt::DisplayRole);
    sortProxyRows(state, g.sorted, column, rowCount);
}

void BM_StandardModelSort(benchmark::State &state, int column, bool localeAware)
{
    g.plainSorted->setSortLocaleAware(localeAware);
    sortProxyRows(state, g.plainSorted, column, rowCount);
}

void BM_LoggingModelIdleFlush(benchmark::State &state)
{
    for (auto _ : state)
        g.model->impl()->onTimeout();
    state.SetItemsProcessed(state.iterations() * rowCount);
}

// One pass over the floor's rows, reading a cell of each.
void BM_StandardModelWalk(benchmark::State &state)
{
    for (auto _ : state) {
        int length = 0;
        for (int row = 0; row < rowCount; ++row)
            length += g.plain->index(row, PlainComment).data().toString().size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

// Another client changes the comment of the entry in the middle of the log, shown sorted by comment:
// the update is fetched, merged and the row placed again. The floor changes the same cell.
const QStringList remoteComments = {QStringLiteral("corner kick 1"), QStringLiteral("yellow card 2")};

void BM_LoggingModelRemoteUpdate(benchmark::State &state)
{
    g.sorted->setSortRole(Qt::DisplayRole);
    g.sorted->sort(Logging::ColumnComment, Qt::AscendingOrder);
    const Logging::LogListEntry *local = g.model->entry(g.model->index(rowCount / 2, 0));
    g.provider->remote = local->data(-1);
    const int databaseID = local->databaseID();
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.provider->remote.setComment(remoteComments.at(flip++ % 2));
        g.provider->remote.clearDirty();
        state.ResumeTiming();
        g.model->impl()->onRemoteLogEntryUpdated(7, databaseID);
    }
    if (local->comments() != g.provider->remote.comment())
        state.SkipWithError("the remote update was not applied");
}

void BM_StandardModelRemoteUpdate(benchmark::State &state)
{
    g.plainSorted->sort(PlainComment, Qt::AscendingOrder);
    QStandardItem *cell = g.plain->item(rowCount / 2, PlainComment);
    int flip = 0;
    for (auto _ : state)
        cell->setData(remoteComments.at(flip++ % 2), Qt::DisplayRole);
}

BENCHMARK(BM_SortModelCommentFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardModelCommentFilter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortModelSort, in, int(Logging::ColumnIn))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortModelSort, name, int(Logging::ColumnName))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortModelSort, comment, int(Logging::ColumnComment))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StandardModelSort, in, int(PlainIn), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StandardModelSort, name, int(PlainName), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StandardModelSort, comment, int(PlainComment), false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoggingModelIdleFlush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardModelWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoggingModelRemoteUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardModelRemoteUpdate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));

    const Qorm::SequencePtr sequence(new Qorm::Sequence(QList<int> {7}, Qorm::Sequence::SEQUENCE_LOGGING));
    sequence->setTimecodeStart(Media::Timecode(23, 0, 0, 0, rate25));
    sequence->setTimecodeEnd(Media::Timecode(3, 0, 0, 0, rate25));

    const auto provider = std::make_shared<StoredLogProvider>();
    QStandardItemModel plain;
    Logging::LoggingModel model;
    fill(model, plain, sequence);
    model.setLogDataProviderInterface(provider);
    Logging::LoggingSortModel sorted;
    sorted.setSourceModel(&model);
    sorted.setPeriodFromSequences({sequence});
    QSortFilterProxyModel plainSorted;
    plainSorted.setSourceModel(&plain);
    g = {provider, &model, &sorted, &plain, &plainSorted};
    if (sorted.rowCount() != rowCount || plainSorted.rowCount() != rowCount || !sorted.period.isValid()) {
        std::fprintf(stderr, "the rows were not all shown\n");
        return 1;
    }
    std::printf("%d rows over %s\n", sorted.rowCount(), qPrintable(sorted.period.toString()));

    std::vector<Bench::Peer> peers = {{"BM_SortModelCommentFilter", "BM_StandardModelCommentFilter"},
        {"BM_LoggingModelIdleFlush", "BM_StandardModelWalk"},
        {"BM_LoggingModelRemoteUpdate", "BM_StandardModelRemoteUpdate"}};
    for (const char *name : {"in", "name", "comment"})
        peers.push_back({std::string("BM_SortModelSort/") + name, std::string("BM_StandardModelSort/") + name});
    const int result = Bench::runWithPeers(argc, argv, peers);
    if (provider->calls != 0) {
        std::fprintf(stderr, "the idle flush sent %d entries\n", provider->calls);
        return 1;
    }
    model.setLogDataProviderInterface(nullptr);
    g = World();
    return result;
}
