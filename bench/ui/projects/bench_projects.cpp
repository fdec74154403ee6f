// The project tree's sort model over 100,000 rows of one project: the rows loaded, sorted by
// name (folders first, as the view has it) and filtered by a text, beside a
// QSortFilterProxyModel over a QStandardItemModel holding the same names (the floor). The rows
// are folders, the one kind the model adds without asking the service. Then a folder of 500
// log entries expanded from the metadata stand-in at 0, 2 and 20 ms of reply latency; the
// requests of one expansion are counted.
#include "PeerRatios.h"
#include "metadata/LocalServices.h"
#include "metadata/TestMetadataService.h"

#include "records/projects/FolderData.h"
#include "records/projects/ProjectData.h"
#include "services/metadata/QormAPI.h"
#include "ui/projects/ProjectModel.h"
#include "ui/projects/ProjectSortModel.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int rowCount = 100000;
constexpr int folderEntries = 500;

TestMetadataService *g_service = nullptr;

// The same shuffled names for both sides.
const QStringList &names()
{
    // Made once, at the first call, and kept for the rest of the program. The fixed seed makes the
    // names the same in every run.
    static const QStringList made = [] {
        QStringList list;
        QRandomGenerator random(124);
        for (int i = 0; i < rowCount; ++i)
            list << QStringLiteral("Take %1").arg(random.bounded(1000000));
        return list;
    }();
    return made;
}

Qorm::ProjectData features()
{
    Qorm::ProjectData project(QStringLiteral("Features"), 5);
    project.setUuid(QUuid(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}")));
    return project;
}

void BM_ProjectSortModel(benchmark::State &state)
{
    for (auto _ : state) {
        ProjectModel model({features()});
        const QModelIndex project = model.index(0, 0);
        for (int i = 0; i < rowCount; ++i) {
            Qorm::FolderData folder;
            folder.setDatabaseFolderID(i + 1);
            folder.setProjectID(5);
            // No parent folder: the rows go directly under the project, where the row counts below
            // look for them.
            folder.setParentFolderID(-1);
            folder.setName(names().at(i));
            model.addFolder(folder, false, true);
        }
        ProjectSortModel sort;
        sort.setSourceModel(&model);
        sort.setDynamicSortFilter(true);
        sort.setSortLocaleAware(true);
        sort.sort(0, Qt::AscendingOrder);
        const QModelIndex shown = sort.mapFromSource(project);
        benchmark::DoNotOptimize(sort.rowCount(shown));
        sort.setFilter(QStringLiteral("77"), true, true, true);
        // The project is mapped again because a proxy index taken before a filter change must not
        // be used after it.
        benchmark::DoNotOptimize(sort.rowCount(sort.mapFromSource(project)));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rowCount);
}

void BM_StandardItemProxy(benchmark::State &state)
{
    for (auto _ : state) {
        QStandardItemModel model;
        auto *project = new QStandardItem(QStringLiteral("Features"));
        model.appendRow(project);
        for (int i = 0; i < rowCount; ++i) {
            QList<QStandardItem *> row;
            row << new QStandardItem(names().at(i));
            // Columns 1 to 4 get empty items, so that a row has five and the project 500,000 in
            // all.
            for (int column = 1; column < 5; ++column)
                row << new QStandardItem;
            project->appendRow(row);
        }
        QSortFilterProxyModel sort;
        sort.setSourceModel(&model);
        sort.setDynamicSortFilter(true);
        sort.setSortLocaleAware(true);
        // "Features" does not contain "77", so a plain filter would hide the project and every row
        // below it. With recursive filtering it stays for the sake of the children that match.
        sort.setRecursiveFilteringEnabled(true);
        sort.sort(0, Qt::AscendingOrder);
        const QModelIndex shown = sort.mapFromSource(project->index());
        // The proxy maps and sorts the rows of a parent when they are first asked for. Without
        // this call the full set would not be sorted before the filter is set.
        benchmark::DoNotOptimize(sort.rowCount(shown));
        // Matches the text anywhere in the name: "Take 77123" and "Take 5770" stay, "Take 70707"
        // goes.
        sort.setFilterFixedString(QStringLiteral("77"));
        benchmark::DoNotOptimize(sort.rowCount(sort.mapFromSource(project->index())));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rowCount);
}

void BM_ExpandFolder(benchmark::State &state)
{
    g_service->setReplyDelay(int(state.range(0)));
    int requests = 0;
    for (auto _ : state) {
        ProjectModel model({features()});
        // The project's own children have to be there first, as the folder's index is taken from
        // them on the next line. The model is new in each iteration, so the folder is unread each
        // time.
        model.forceFetchMore(model.index(0, 0));
        const QModelIndex folder = model.index(0, 0, model.index(0, 0));
        // Cleared after the project's children were fetched, so that the count is of the folder's
        // expansion alone.
        g_service->server().clearRequests();
        // The contents are read on a background thread: the time runs until the rows are in.
        QEventLoop loop;
        // Connected before the fetch starts, so that the end of the load cannot be missed.
        QObject::connect(&model, &ProjectModel::loadingChanged, &loop, [&loop](const QModelIndex &, bool loading) {
            if (!loading)
                loop.quit();
        });
        model.fetchMore(folder);
        // If the load is already over, no signal is left to end the loop and exec() would not
        // return.
        if (model.loadsUnderWay())
            loop.exec();
        requests = g_service->server().requestCount();
        // A folder that came in short would give too good a time, so it counts as an error.
        if (model.rowCount(folder) != folderEntries)
            state.SkipWithError("short folder");
    }
    g_service->setReplyDelay(0);
    state.counters["requests"] = requests;
}

} // namespace

BENCHMARK(BM_ProjectSortModel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StandardItemProxy)->Unit(benchmark::kMillisecond)->Iterations(1);
// The argument is the reply delay in milliseconds. Real time is needed, as waiting for replies
// takes hardly any CPU time.
BENCHMARK(BM_ExpandFolder)->Arg(0)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nzuredi.*.warning=false\ndefault.warning=false"));
    QTemporaryDir home;
    // The settings go to a file in a temporary directory, so that the run neither reads nor
    // changes the user's own.
    Settings::setConfFile(home.filePath(QStringLiteral("bench.conf")));
    TestMetadataService service;
    if (!service.start())
        return 1;
    g_service = &service;
    TestMetadata::routeServicesToLocalHost();
    TestMetadata::StandInClient client(service.port());
    QormAPI::setClientForTesting(&client);
    service.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
    service.setIdKey(QStringLiteral("project_folders"), QStringLiteral("project_folder_id"));
    service.setIdKey(QStringLiteral("project_entries"), QStringLiteral("project_entry_id"));
    service.put(QStringLiteral("projects"), 5, features().toJSON(0).toMap());
    // Folder 10 has a null parent, which puts it at the top of project 5. It is the one folder
    // there, so the expansion finds it at row 0.
    service.put(QStringLiteral("project_folders"), 10,
        {{QStringLiteral("project_folder_id"), 10}, {QStringLiteral("project_id"), 5},
            {QStringLiteral("name"), QStringLiteral("Rushes")}, {QStringLiteral("parent_folder_id"), QVariant()}});
    // Each row takes two records: the log entry with its name, and a project entry that places it
    // in folder 10. For i = 499 these are 1499 and 5499.
    for (int i = 0; i < folderEntries; ++i) {
        service.put(QStringLiteral("log_entries"), 1000 + i,
            {{QStringLiteral("log_entry_id"), 1000 + i}, {QStringLiteral("name"), QStringLiteral("Take %1").arg(i)}});
        service.put(QStringLiteral("project_entries"), 5000 + i,
            {{QStringLiteral("project_entry_id"), 5000 + i}, {QStringLiteral("project_id"), 5},
                {QStringLiteral("parent_folder_id"), 10}, {QStringLiteral("log_entry_id"), 1000 + i}});
    }
    // The expansion has no peer: its times are read against each other over the three delays.
    const int result = Bench::runWithPeers(argc, argv, {{"BM_ProjectSortModel", "BM_StandardItemProxy"}});
    // The client is a local, so the pointer to it is withdrawn before it is destroyed.
    QormAPI::setClientForTesting(nullptr);
    return result;
}
