// The asset view over a store of 100,000 clips beside the floor, a QTableView over a
// QSortFilterProxyModel over a QStandardItemModel holding the same names and sizes: a view-mode
// change with the first paint, sorting by name and by size, select-all and reading the selection.
// Then 1,000 tiles painted by the asset delegate beside QStyledItemDelegate painting the same
// items, and a refresh of 200 media spaces (in place, and rebuilt) beside a QStandardItemModel
// rebuilt with the same rows.
#include "BrowserRows.h"
#include "PeerRatios.h"
#include "metadata/StandInTemplates.h"

#include "ui/assetbrowsers/AssetView.h"
#include "ui/assetbrowsers/AssetViewItemDelegate.h"
#include "ui/assetbrowsers/MediaSpacesModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QLoggingCategory>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

using namespace BrowserRows;

namespace {

constexpr int rowCount = 100000;
constexpr int tileCount = 1000;
constexpr int spaceCount = 200;

// What the benchmarks share, since the library calls them with a state alone. The pointers are to
// locals of main, which sets them before the run and drops them after it; the spaces are held by
// value.
struct World
{
    AssetView *view = nullptr;
    QTableView *table = nullptr;
    QStandardItemModel *plain = nullptr;
    QSortFilterProxyModel *plainSorted = nullptr;
    QStandardItemModel *tiles = nullptr;
    QList<Qorm::MediaSpaceData> spaces;
};

World g;

// Fills both sides in one loop, so that row i has the same name and size in the store and in the
// plain model.
void fill(TestStore &store, QStandardItemModel &plain)
{
    // A fixed seed gives the same rows in every run, so that times can be compared between runs.
    std::mt19937 random(20261230);
    plain.setColumnCount(2);
    for (int i = 0; i < rowCount; ++i) {
        ClipRecord spec;
        spec.clipId = i + 1;
        spec.assetId = 200000 + i;
        // 100,000 names out of 80,000 possible ones must repeat, so sorting by name also meets
        // equal keys.
        spec.name = QStringLiteral("Take %1").arg(int(random() % 80000));
        spec.file.fileId = i + 1;
        spec.file.size = qint64(random() % (1u << 30));
        store.add(entryOf(makeClip(spec)));
        auto *name = new QStandardItem(spec.name);
        auto *size = new QStandardItem;
        // Set as a number and not as text, so that the proxy compares by value: as text, 9 would
        // sort after 10.
        size->setData(spec.file.size, Qt::DisplayRole);
        plain.appendRow({name, size});
    }
}

// Paints the widget into an image at once, with no wait for the event loop, so that the cost falls
// into the iteration that asked for it. DoNotOptimize keeps the pixels in use.
void paintNow(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
    benchmark::DoNotOptimize(image.bits());
}

// The child view that belongs to the current mode, found by its object name. The cast gives the
// conditional one type, to which the QListView pointer then converts.
QAbstractItemView *currentView()
{
    return g.view->viewMode() == MediaMetaDataModel::DetailsViewMode
        ? static_cast<QAbstractItemView *>(g.view->findChild<QTableView *>(QStringLiteral("tableView")))
        : g.view->findChild<QListView *>(QStringLiteral("listView"));
}

void BM_AssetViewModeWithPaint(benchmark::State &state)
{
    int mode = 0;
    for (auto _ : state) {
        // The mode goes 1, 0, 1, 0, so that each iteration after the first is a real change from
        // the one before.
        mode = mode == 0 ? 1 : 0;
        g.view->setViewMode(MediaMetaDataModel::ViewMode(mode));
        paintNow(g.view);
    }
}

void BM_TableModelWithPaint(benchmark::State &state)
{
    for (auto _ : state) {
        // The view ignores a model it already has, so it is detached first and must take in all
        // rows again.
        g.table->setModel(nullptr);
        g.table->setModel(g.plainSorted);
        paintNow(g.table);
    }
}

void BM_AssetViewSort(benchmark::State &state, int column)
{
    g.view->setViewMode(MediaMetaDataModel::DetailsViewMode);
    // The sort is asked for through the header, where a user's click would also set the column and
    // order.
    QHeaderView *header = g.view->findChild<QTableView *>(QStringLiteral("tableView"))->horizontalHeader();
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        header->setSortIndicator(column, order);
    }
}

void BM_TableSort(benchmark::State &state, int column)
{
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        // A proxy asked for the column and order it already has returns without sorting, so the
        // order is turned round first.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        g.plainSorted->sort(column, order);
    }
}

void BM_AssetViewSelectAll(benchmark::State &state)
{
    g.view->setViewMode(MediaMetaDataModel::DetailsViewMode);
    QAbstractItemView *table = currentView();
    for (auto _ : state) {
        // Without this, the second iteration would select rows that are selected already.
        table->clearSelection();
        table->selectAll();
        const QList<AssetEntry> entries = g.view->selectedEntries();
        // A selection that misses rows would look fast, so a wrong count is reported as an error.
        if (entries.size() != rowCount)
            state.SkipWithError("not every row selected");
    }
}

void BM_TableSelectAll(benchmark::State &state)
{
    for (auto _ : state) {
        g.table->clearSelection();
        g.table->selectAll();
        QModelIndexList rows = g.table->selectionModel()->selectedRows();
        // The indexes are put in row order, then each is mapped through the proxy to the source to
        // read its name, so that this side also ends with the data of every selected row.
        std::sort(rows.begin(), rows.end());
        QStringList names;
        for (const QModelIndex &row : qAsConst(rows))
            names << g.plainSorted->mapToSource(row).data().toString();
        if (names.size() != rowCount)
            state.SkipWithError("not every row selected");
    }
}

// Paints the tiles with either delegate under the same option, image and positions, so that the
// delegate is the one difference. The list is not shown: it lends the option its palette, font
// metrics and widget.
template<class Delegate>
void paintTiles(benchmark::State &state, Delegate &delegate)
{
    QListView list;
    list.setViewMode(QListView::IconMode);
    list.setModel(g.tiles);
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.widget = &list;
    option.decorationPosition = QStyleOptionViewItem::Top;
    option.decorationSize = QSize(120, 90);
    option.displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    // Room for 40 columns and 25 rows of 123 by 130 pixels, which is 1,000 tiles on 4920 by 3250.
    // A change of tileCount needs a change here.
    QImage image(123 * 40, 130 * 25, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        for (int i = 0; i < tileCount; ++i) {
            // Tile 41 is in column 1 of row 1, so at (123, 130); the last, 999, is at (4797,
            // 3120). The size hint is asked for in the loop and counts as part of the time.
            option.rect
                = QRect(QPoint((i % 40) * 123, (i / 40) * 130), delegate.sizeHint(option, g.tiles->index(i, 0)));
            delegate.paint(&painter, option, g.tiles->index(i, 0));
        }
    }
}

void BM_AssetDelegateTiles(benchmark::State &state)
{
    AssetViewItemDelegate delegate;
    paintTiles(state, delegate);
}

void BM_StyledDelegateTiles(benchmark::State &state)
{
    QStyledItemDelegate delegate;
    paintTiles(state, delegate);
}

void BM_MediaSpacesRefresh(benchmark::State &state)
{
    MediaSpacesModel model;
    // The spaces come from memory and the second source is an empty map, so neither source waits
    // for a disk or a service.
    model.setSources([] { return g.spaces; }, [] { return QMap<QString, QDir>(); });
    const bool rebuild = state.range(0) != 0;
    // The first fill stays outside the timing, so that the timed refreshes find the 200 spaces
    // already there.
    model.refresh();
    for (auto _ : state) {
        // Set before each refresh, so that no iteration depends on what the last one left in the
        // flag.
        model.rebuildRequested = rebuild;
        model.refresh();
    }
}

void BM_StandardSpacesRebuild(benchmark::State &state)
{
    QStandardItemModel model;
    for (auto _ : state) {
        model.clear();
        for (const Qorm::MediaSpaceData &space : qAsConst(g.spaces))
            model.appendRow({new QStandardItem(space.name()), new QStandardItem()});
    }
}

BENCHMARK(BM_AssetViewModeWithPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableModelWithPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
// The capture's name becomes part of the benchmark's name, here BM_AssetViewSort/name, and the
// peer list in main must spell it the same way. The plain table has its own column numbers: fill
// puts names in 0 and sizes in 1.
BENCHMARK_CAPTURE(BM_AssetViewSort, name, int(MediaMetaDataModel::NameColumn))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableSort, name, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AssetViewSort, size, int(MediaMetaDataModel::SizeColumn))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableSort, size, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetViewSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetDelegateTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyledDelegateTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediaSpacesRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StandardSpacesRebuild)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // QApplication reads this variable when it is constructed, so it is set before. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    StandInTemplates::Service service;
    if (!service.start()) {
        std::fprintf(stderr, "the metadata stand-in did not give the template\n");
        return 1;
    }

    auto *store = new TestStore;
    QStandardItemModel plain;
    fill(*store, plain);
    AssetView view;
    view.resize(800, 600);
    view.setThumbnailSize(QSize(120, 120));
    view.setViewMode(MediaMetaDataModel::DetailsViewMode);
    view.setStore(store);
    QSortFilterProxyModel plainSorted;
    plainSorted.setSourceModel(&plain);
    QTableView table;
    table.resize(800, 600);
    // The table's header must not sort by itself: BM_TableSort calls the proxy directly.
    table.setSortingEnabled(false);
    table.setModel(&plainSorted);
    // selectedRows() returns rows selected in all their columns, which whole-row selection gives.
    table.setSelectionBehavior(QAbstractItemView::SelectRows);

    QStandardItemModel tiles(tileCount, 1);
    QPixmap picture(120, 90);
    picture.fill(Qt::darkGray);
    for (int i = 0; i < tileCount; ++i) {
        const QModelIndex index = tiles.index(i, 0);
        tiles.setData(index, QStringLiteral("Interview take %1 with a long name").arg(i));
        tiles.setData(index, picture, Qt::DecorationRole);
        tiles.setData(index, 1, Qt::UserRole + 12);
    }
    for (int i = 0; i < spaceCount; ++i) {
        Qorm::MediaSpaceData space;
        space.setMediaSpaceID(i + 1);
        space.setMediaSpaceUUID(QUuid::createUuid());
        space.setName(QStringLiteral("Space %1").arg(i));
        // Every third space is of the SMB type: 67 of the 200, from i = 0 to 198.
        space.setType(i % 3 == 0 ? Qorm::SpaceTypeSmb : Qorm::SpaceTypeVelmorant);
        g.spaces << space;
    }
    g.view = &view;
    g.table = &table;
    g.plain = &plain;
    g.plainSorted = &plainSorted;
    g.tiles = &tiles;
    // A view that shows fewer rows would make its times too good, so this ends the program before
    // anything is measured. It needs g.view, which currentView() reads.
    if (currentView()->model()->rowCount() != rowCount) {
        std::fprintf(stderr, "the rows were not all shown\n");
        return 1;
    }

    // In each pair our benchmark comes first and its floor second. Both kinds of spaces refresh
    // share one floor.
    const std::vector<Bench::Peer> peers = {
        {"BM_AssetViewModeWithPaint", "BM_TableModelWithPaint"},
        {"BM_AssetViewSort/name", "BM_TableSort/name"},
        {"BM_AssetViewSort/size", "BM_TableSort/size"},
        {"BM_AssetViewSelectAll", "BM_TableSelectAll"},
        {"BM_AssetDelegateTiles", "BM_StyledDelegateTiles"},
        {"BM_MediaSpacesRefresh/0", "BM_StandardSpacesRebuild"},
        {"BM_MediaSpacesRefresh/1", "BM_StandardSpacesRebuild"},
    };
    const int result = Bench::runWithPeers(argc, argv, peers);
    // Drops the pointers before the objects they point to go out of scope, and frees the spaces
    // while the application still exists.
    g = World();
    service.stop();
    return result;
}
