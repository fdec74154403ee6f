// Adding log entries to a log that already holds 10, 1,000, 10,000 or 100,000, as the logging panel
// adds one (the model's addEntry, then the in point set and the new row looked up), and one remote
// update of an entry in the middle of such a log: the log-entry model alone, and the model under
// its sort model as the panel shows it (sorted by in point for the additions, by comment for the
// update, the new row then found in the shown order). Beside them the floor of a sorted table: a
// QVector of the same rows kept sorted, into which the same row is inserted, or from which the
// updated row is taken and put back in its new place. The idle flush tick (nothing to send) is
// set beside the same floor. The goal: the model's cost per entry flat from 1,000 to 100,000
// rows, a remote update and an idle tick within a few times the floor. Qt's sort model and the
// floor move or renumber the rows behind a new one, so their cost grows with the log.
#include "PeerRatios.h"
#include "StoredLogProvider.h"

#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/LoggingSortModel.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QVector>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

const Media::FrameRate rate25(25, 1, false);
// Entries added per run: each iteration adds one, and the log returns to its size afterwards.
constexpr int addedPerRun = 256;
const qint64 logStart = qint64(10) * 3600 * 25;
const int logLength = 4 * 3600 * 25;

// The floor's row: the in point (or the comment) it is sorted by and the entry it stands for.
struct Row
{
    qint64 in = 0;
    QString comment;
    int id = 0;
};

} // namespace

// Moved as bytes, as a table of such rows would be.
Q_DECLARE_TYPEINFO(Row, Q_MOVABLE_TYPE);

namespace {

bool byIn(const Row &a, const Row &b)
{
    return a.in < b.in;
}

bool byComment(const Row &a, const Row &b)
{
    return a.comment < b.comment;
}

const QStringList comments = {"Goal by number 9", "corner kick", "own goal", "foul in the box", "substitution",
    "yellow card", "free kick", "offside", "header wide", "save by the keeper"};

// A log of that many stored entries of one capture, under the sort model, and the same rows in a
// sorted QVector.
struct World
{
    World(int size, bool shown)
        : sequence(new Qorm::Sequence(QList<int> {7}, Qorm::Sequence::SEQUENCE_LOGGING))
    {
        sequence->setTimecodeStart(Media::Timecode::fromFrameCount(logStart, rate25));
        sequence->setTimecodeEnd(Media::Timecode::fromFrameCount(logStart + logLength, rate25));
        std::mt19937 random(20261218u + unsigned(size));
        QList<Logging::LogListEntry *> entries;
        entries.reserve(size);
        for (int i = 0; i < size; ++i) {
            const qint64 in = logStart + qint64(random() % unsigned(logLength - 500));
            const QString comment = comments.at(int(random() % unsigned(comments.size()))) + QString::number(i);
            auto *entry = new Logging::LogListEntry(QList<int> {7}, QImage(), QStringLiteral("Take %1").arg(i),
                Media::Timecode::fromFrameCount(in, rate25), Media::Timecode::fromFrameCount(in + 100, rate25), comment,
                3);
            entry->setDatabaseID(1 + i);
            entry->clearDirty();
            entries << entry;
            rows.append(Row {in, comment, entry->id()});
        }
        model.impl()->sequences = {sequence};
        model.impl()->entries = entries;
        model.setLogDataProviderInterface(provider);
        if (shown) {
            sorted.setSourceModel(&model);
            sorted.setPeriodFromSequences({sequence});
        }
        std::sort(rows.begin(), rows.end(), byIn);
        for (int i = 0; i < addedPerRun; ++i)
            addedIns << logStart + qint64(random() % unsigned(logLength - 500));
        // The lookups of the rows just set take their index once, before any timing.
        if (size > 0)
            model.indexForEntry(entries.last()->id(), Logging::ColumnNumber);
    }
    ~World() { model.setLogDataProviderInterface(nullptr); }

    std::shared_ptr<StoredLogProvider> provider = std::make_shared<StoredLogProvider>();
    Qorm::SequencePtr sequence;
    Logging::LoggingModel model;
    Logging::LoggingSortModel sorted;
    QVector<Row> rows;
    QList<qint64> addedIns;
};

// The log of that size, alone or under the sort model.
World &world(int size, bool shown)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<World>> worlds;
    std::unique_ptr<World> &made = worlds[{size, shown}];
    if (!made)
        made = std::make_unique<World>(size, shown);
    return *made;
}

void sortBy(World &w, int column)
{
    if (w.sorted.sourceModel() && w.sorted.sortColumn() != column)
        w.sorted.sort(column, Qt::AscendingOrder);
}

// What the panel does with the model when it adds an entry: add it, set its in point, and find its
// row (as the sort model shows it, when it is there).
void addEntries(benchmark::State &state, bool shown)
{
    World &w = world(int(state.range(0)), shown);
    sortBy(w, Logging::ColumnIn);
    QList<int> added;
    int next = 0;
    for (auto _ : state) {
        const Media::Timecode in = Media::Timecode::fromFrameCount(w.addedIns.at(next++ % addedPerRun), rate25);
        const Logging::LogListEntry given(QImage(), QStringLiteral("New"), in,
            Media::Timecode::fromFrameCount(in.totalFrames() + 50, rate25), QStringLiteral("added"), 3);
        const int id = w.model.addEntry(given, -1);
        const QModelIndex point = w.model.indexForEntry(id, Logging::ColumnIn);
        w.model.setData(point, QVariant::fromValue(in), Qt::EditRole);
        const QModelIndex found = w.model.indexForEntry(id, Logging::ColumnIn);
        benchmark::DoNotOptimize(shown ? w.sorted.mapFromSource(found).row() : found.row());
        added << id;
    }
    if (added.size() != int(state.iterations()) || w.model.rowCount() != int(state.range(0)) + added.size())
        state.SkipWithError("the entries were not all added");
    state.SetItemsProcessed(state.iterations());
    for (int id : added)
        w.model.removeEntry(id);
    w.model.impl()->pendingDeletions.clear();
}

void BM_LoggingModelAddEntry(benchmark::State &state)
{
    addEntries(state, false);
}

void BM_LoggingPanelAddEntry(benchmark::State &state)
{
    addEntries(state, true);
}

void BM_SortedVectorInsert(benchmark::State &state)
{
    World &w = world(int(state.range(0)), false);
    int next = 0;
    const int size = w.rows.size();
    for (auto _ : state) {
        const Row row {w.addedIns.at(next++ % addedPerRun), QStringLiteral("added"), -1};
        const auto at = std::upper_bound(w.rows.begin(), w.rows.end(), row, byIn);
        w.rows.insert(at, row);
    }
    state.SetItemsProcessed(state.iterations());
    w.rows.erase(
        std::remove_if(w.rows.begin(), w.rows.end(), [](const Row &row) { return row.id == -1; }), w.rows.end());
    if (w.rows.size() != size)
        state.SkipWithError("the rows were not all taken out again");
}

// Another client changes the comment of the entry in the middle of the log (shown sorted by
// comment): the change is fetched, merged and the row told of (and placed again).
void remoteUpdates(benchmark::State &state, bool shown)
{
    World &w = world(int(state.range(0)), shown);
    sortBy(w, Logging::ColumnComment);
    const Logging::LogListEntry *local = w.model.entry(w.model.index(w.model.rowCount() / 2, 0));
    w.provider->remote = local->data(-1);
    const int databaseID = local->databaseID();
    const QString original = local->comments();
    // The two versions the service hands out in turn, made before the timing: pausing the clock
    // per update would cost more than the update itself at small sizes.
    Qorm::LogEntryData versions[2] = {w.provider->remote, w.provider->remote};
    versions[0].setComment(QStringLiteral("corner kick (remote)"));
    versions[1].setComment(QStringLiteral("yellow card (remote)"));
    for (Qorm::LogEntryData &version : versions)
        version.clearDirty();
    int flip = 0;
    for (auto _ : state) {
        w.provider->remote = versions[flip++ % 2];
        w.model.impl()->onRemoteLogEntryUpdated(7, databaseID);
    }
    if (local->comments() != w.provider->remote.comment())
        state.SkipWithError("the remote update was not applied");
    w.provider->remote.setComment(original);
    w.model.impl()->onRemoteLogEntryUpdated(7, databaseID);
}

void BM_LoggingModelRemoteUpdate(benchmark::State &state)
{
    remoteUpdates(state, false);
}

void BM_LoggingPanelRemoteUpdate(benchmark::State &state)
{
    remoteUpdates(state, true);
}

// The floor: the same row taken out of the sorted table and put back at its new comment's place.
void BM_SortedVectorUpdate(benchmark::State &state)
{
    World &w = world(int(state.range(0)), false);
    QVector<Row> rows = w.rows;
    std::sort(rows.begin(), rows.end(), byComment);
    const QStringList changed = {QStringLiteral("corner kick (remote)"), QStringLiteral("yellow card (remote)")};
    Row moving = rows.at(rows.size() / 2);
    int flip = 0;
    for (auto _ : state) {
        const auto from = std::lower_bound(rows.begin(), rows.end(), moving, byComment);
        const int at = int(from - rows.begin());
        rows.remove(at);
        moving.comment = changed.at(flip++ % 2);
        rows.insert(std::upper_bound(rows.begin(), rows.end(), moving, byComment), moving);
    }
    benchmark::DoNotOptimize(rows.size());
}

// The flush timer's tick when every entry is stored and clean: nothing is sent.
void BM_LoggingModelIdleFlush(benchmark::State &state)
{
    World &w = world(int(state.range(0)), false);
    for (auto _ : state)
        w.model.impl()->onTimeout();
    if (w.provider->calls != 0)
        state.SkipWithError("an idle tick sent something");
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    for (int size : {10, 1000, 10000, 100000})
        benchmark->Arg(size);
}

BENCHMARK(BM_LoggingModelAddEntry)->Apply(sizes)->Iterations(addedPerRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoggingPanelAddEntry)->Apply(sizes)->Iterations(addedPerRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedVectorInsert)->Apply(sizes)->Iterations(addedPerRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoggingModelRemoteUpdate)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoggingPanelRemoteUpdate)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedVectorUpdate)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoggingModelIdleFlush)->Apply(sizes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));

    std::vector<Bench::Peer> peers;
    for (const std::string size : {"10", "1000", "10000", "100000"}) {
        peers.push_back({"BM_LoggingModelIdleFlush/" + size, "BM_SortedVectorUpdate/" + size});
        for (const std::string ours : {"BM_LoggingModel", "BM_LoggingPanel"}) {
            peers.push_back({ours + "AddEntry/" + size, "BM_SortedVectorInsert/" + size});
            peers.push_back({ours + "RemoteUpdate/" + size, "BM_SortedVectorUpdate/" + size});
        }
    }
    return Bench::runWithPeers(argc, argv, peers);
}
