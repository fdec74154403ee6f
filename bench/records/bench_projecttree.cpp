// Building the project tree from a flat list: 50,000 entries in 5,000 folders, 20 levels deep
// with a few loops and orphans, and a 10,000-deep chain of folders listed bottom up. The floor
// is one pass that only indexes the same entries by their parent folder id.
#include "PeerRatios.h"

#include "records/projects/ProjectEntryData.h"

#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

using Qorm::FolderData;
using Qorm::ProjectEntryData;

ProjectEntryData folderEntry(int folderID, int parent)
{
    FolderData folder;
    folder.setDatabaseFolderID(folderID);
    folder.setParentFolderID(parent);
    ProjectEntryData entry;
    entry.setFolder(folder);
    entry.setParentFolderID(parent);
    return entry;
}

ProjectEntryData itemEntry(int entryID, int parent)
{
    ProjectEntryData entry;
    entry.setFileID(entryID);
    entry.setDatabaseEntryID(entryID);
    entry.setParentFolderID(parent);
    return entry;
}

// Folders 1..5000 in 20 levels of 250, each below a folder of the level above; items spread
// over them; a few two-folder loops, three-folder loops and orphans; the list shuffled.
QList<ProjectEntryData> wideProject()
{
    QRandomGenerator random(20);
    QList<ProjectEntryData> entries;
    const int perLevel = 250;
    for (int id = 1; id <= 5000; ++id) {
        const int level = (id - 1) / perLevel;
        const int parent = level == 0 ? -1 : (level - 1) * perLevel + 1 + int(random.bounded(perLevel));
        entries.append(folderEntry(id, parent));
    }
    for (int loop = 0; loop < 5; ++loop) {
        const int a = 6000 + loop * 3;
        entries.append(folderEntry(a, a + 1));
        entries.append(folderEntry(a + 1, a));
        entries.append(folderEntry(a + 2, a + 2));
    }
    for (int id = 1; entries.size() < 50000; ++id)
        entries.append(itemEntry(id, id % 100 == 0 ? 90000 + id : 1 + int(random.bounded(5000))));
    for (int i = entries.size() - 1; i > 0; --i)
        entries.swapItemsAt(i, int(random.bounded(i + 1)));
    return entries;
}

QList<ProjectEntryData> chain()
{
    QList<ProjectEntryData> entries;
    for (int id = 10000; id >= 1; --id)
        entries.append(folderEntry(id, id == 1 ? -1 : id - 1));
    return entries;
}

void buildTree(benchmark::State &state, const QList<ProjectEntryData> &entries)
{
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*=false"));
    for (auto _ : state)
        benchmark::DoNotOptimize(Qorm::buildProjectTree(entries));
}

void indexOnly(benchmark::State &state, const QList<ProjectEntryData> &entries)
{
    for (auto _ : state) {
        QHash<int, QList<ProjectEntryData>> byParent;
        for (const ProjectEntryData &entry : entries)
            byParent[entry.parentFolderID()].append(entry);
        benchmark::DoNotOptimize(byParent);
    }
}

void BM_BuildProjectTree(benchmark::State &state)
{
    static const QList<ProjectEntryData> entries = wideProject();
    buildTree(state, entries);
}
void BM_IndexByParentFloor(benchmark::State &state)
{
    static const QList<ProjectEntryData> entries = wideProject();
    indexOnly(state, entries);
}
void BM_BuildProjectTreeChain(benchmark::State &state)
{
    static const QList<ProjectEntryData> entries = chain();
    buildTree(state, entries);
}
void BM_IndexByParentChainFloor(benchmark::State &state)
{
    static const QList<ProjectEntryData> entries = chain();
    indexOnly(state, entries);
}

} // namespace

BENCHMARK(BM_BuildProjectTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexByParentFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildProjectTreeChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexByParentChainFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runWithPeers(argc, argv,
        {{"BM_BuildProjectTree", "BM_IndexByParentFloor"}, {"BM_BuildProjectTreeChain", "BM_IndexByParentChainFloor"}});
}
