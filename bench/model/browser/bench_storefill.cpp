// Filling the browser store with 1,000, 10,000 and 100,000 clips as a search's results come: each
// entry checked against those held, watched by the update thread and announced as a row; then one
// result in ten given again, which the store refuses as a duplicate. Beside it the floor: Qt's
// standard item model taking the same rows, one item per clip, with a hash of the clips shown
// refusing the same duplicates. The goal: the cost per clip flat, 100,000 clips in under 2 s.
#include "BrowserRows.h"
#include "PeerRatios.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace BrowserRows;

namespace {

// The clips of a search of that many results, made once.
const QList<Qorm::ClipPtr> &clips(int count)
{
    static std::map<int, QList<Qorm::ClipPtr>> made;
    QList<Qorm::ClipPtr> &list = made[count];
    if (list.isEmpty()) {
        list.reserve(count);
        for (int i = 0; i < count; ++i) {
            ClipRecord spec;
            spec.clipId = i + 1;
            spec.assetId = 100000 + i;
            spec.name = QStringLiteral("Take %1").arg(i);
            spec.file.fileId = i + 1;
            list << makeClip(spec);
        }
    }
    return list;
}

void BM_AssetStoreFill(benchmark::State &state)
{
    const QList<Qorm::ClipPtr> &given = clips(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<TestStore>();
        int announced = 0;
        QObject::connect(store.get(), &AssetDataStore::endInsert, [&announced] { ++announced; });
        state.ResumeTiming();
        for (const Qorm::ClipPtr &clip : given)
            store->add(entryOf(clip));
        for (int i = 0; i < given.size(); i += 10)
            store->add(entryOf(given.at(i)));
        state.PauseTiming();
        if (store->count() != given.size() || announced != given.size())
            state.SkipWithError("the clips were not each shown once");
        store.reset();
        // The store's update thread goes later, as the event loop would let it go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * given.size());
}

void BM_StandardModelFill(benchmark::State &state)
{
    const QList<Qorm::ClipPtr> &given = clips(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<QStandardItemModel>();
        QSet<const void *> shown;
        state.ResumeTiming();
        const auto add = [&](const Qorm::ClipPtr &clip) {
            if (shown.contains(clip.data()))
                return;
            shown.insert(clip.data());
            auto *item = new QStandardItem;
            item->setData(QVariant::fromValue(static_cast<void *>(clip.data())), Qt::UserRole);
            model->appendRow(item);
        };
        for (const Qorm::ClipPtr &clip : given)
            add(clip);
        for (int i = 0; i < given.size(); i += 10)
            add(given.at(i));
        state.PauseTiming();
        if (model->rowCount() != given.size())
            state.SkipWithError("the clips were not each shown once");
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * given.size());
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    for (int size : {1000, 10000, 100000})
        benchmark->Arg(size);
}

BENCHMARK(BM_AssetStoreFill)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardModelFill)->Apply(sizes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    std::vector<Bench::Peer> peers;
    for (const std::string size : {"1000", "10000", "100000"})
        peers.push_back({"BM_AssetStoreFill/" + size, "BM_StandardModelFill/" + size});
    return Bench::runWithPeers(argc, argv, peers);
}
