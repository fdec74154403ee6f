/*
 * Shows the entries of an AssetDataStore as a table, list or tree and carries out what the user
 * asks of them through activation, shortcuts and menus. Entries flow from the store through a
 * media model and a sort model into the current view; applyViewMode() builds that chain anew
 * whenever the mode or the store changes. The public class mostly forwards to its private object,
 * which holds the shared state. Menu actions work on the selection recorded when the menu was
 * built, while shortcuts use the live one. Log entries are read, and scans sent by default, on
 * worker threads; dialogs open on the GUI thread.
 */
#include "ui/assetbrowsers/AssetView.h"

#include "LibraryLogging.h"

#include "interchange/assetio/ImportOptions.h"
#include "interchange/automation/SimpleAutomationService.h"
#include "interchange/scan/ScanJSONClient.h"
#include "model/assets/AssetRegister.h"
#include "model/browser/MediaMetaDataAssetModel.h"
#include "model/browser/MediaMetaDataCaptureModel.h"
#include "model/browser/MediaMetaDataDirectoryModel.h"
#include "model/browser/MediaMetaDataSortModel.h"
#include "model/custom/CustomConfiguration.h"
#include "model/customui/CustomUI.h"
#include "model/sequences/Sequence.h"
#include "model/stores/AssetDataStore.h"
#include "model/undo/QormSignals.h"
#include "model/users/User.h"
#include "services/metadata/QormAPI.h"
#include "ui/assetbrowsers/AssetViewItemDelegate.h"
#include "ui/assetdelete/AssetDelete.h"
#include "ui/assetdelete/DeleteDialogs.h"
#include "ui/mergeclips/MergeClipsDialog.h"
#include "ui/metadatadialogs/MetaDataExportDialog.h"
#include "ui/metadatadialogs/MetaDataImportDialog.h"
#include "ui/metadatadialogs/MetaDataUpdateDialog.h"
#include "ui/modal/ModalCalls.h"
#include "ui/proxydownload/DownloadProxyDialog.h"
#include "ui/sessions/AdminServer.h"
#include "util/settings/Settings.h"

#include <QClipboard>
#include <QEvent>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Read anew at each filesChanged signal, so a changed setting counts from the next one on; when
// the key is absent, the automatic refresh is off.
const Settings::Key autoRefreshKey("mediabrowser/auto-refresh-scan-ingest");

// A menu that stays open when one of its entries is clicked, so that several columns can be
// switched in one go; Escape or a click outside still closes it.
class StayOpenMenu : public QMenu
{
public:
    using QMenu::QMenu;

    // QWidget::hide() ends in this virtual method, so swallowing the one call that follows a click
    // on an entry keeps the popup open.
    void setVisible(bool visible) override
    {
        // The flag is used up by the call it swallows, so the next request to hide goes through.
        if (m_releasedOnAction) {
            m_releasedOnAction = false;
            return;
        }
        QMenu::setVisible(visible);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Set before the base handler runs, because it is the base handler that triggers the
        // action and asks the menu to hide.
        m_releasedOnAction = actionAt(event->pos()) != nullptr;
        QMenu::mouseReleaseEvent(event);
    }

private:
    bool m_releasedOnAction = false;
};

// Wraps content in a new page with a 3 pixel margin and appends it to the stack. The order of the
// calls in the constructor fixes the page numbers that applyViewMode() selects: 0 for the list, 1
// for the table, 2 for the tree.
QWidget *pageOf(QStackedWidget *stack, const char *name, const char *layoutName, QWidget *content)
{
    auto *page = new QWidget();
    page->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(page);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setSpacing(0);
    layout->setContentsMargins(3, 3, 3, 3);
    content->setParent(page);
    layout->addWidget(content);
    stack->addWidget(page);
    return page;
}

} // namespace

// A QObject child of the widget, so Qt deletes it after ~AssetView() has taken down the models and
// the store in their order. Being the receiver of the connections below, it also ends them when it
// goes.
class AssetView::MediaViewPrivate : public QObject
{
    Q_OBJECT

public:
    explicit MediaViewPrivate(AssetView *owner);

    bool eventFilter(QObject *watched, QEvent *event) override;

    void applyViewMode(MediaMetaDataModel::ViewMode mode);
    void updateListGeometry();
    QHeaderView *headerOfMode() const;
    AssetEntry entryAt(const QModelIndex &proxyIndex) const;
    void selectAllRows(const QModelIndex &index, int lastColumn, QItemSelection &ranges) const;
    QMenu *buildColumnMenu() const;

    QVBoxLayout *verticalLayout = nullptr;
    QStackedWidget *fileViewStack = nullptr;
    QListView *listView = nullptr;
    QTableView *tableView = nullptr;
    QTreeView *treeView = nullptr;
    // The width in pixels; updateListGeometry() derives the height from it.
    int thumbnailSize = 0;
    // While true, updateListGeometry() still lays out the grid but does not ask the model for
    // pictures of another size.
    bool pictureSizeHeld = false;
    AssetViewItemDelegate *delegate = nullptr;
    MediaMetaDataModel::ViewMode viewMode = MediaMetaDataModel::DetailsViewMode;
    // Remembered here as well as in the view, because applyViewMode() has to set it again on the
    // view it switches to.
    QAbstractItemView::DragDropMode dragDropMode = QAbstractItemView::DragOnly;
    QShortcut *selectAllShortcut = nullptr;
    QShortcut *deleteShortcut = nullptr;
    // One of the three views above, or null before the first applyViewMode() and after a mode that
    // has no model.
    QAbstractItemView *currentView = nullptr;
    // Owned; a store deleted by its Qt parent first is not deleted twice.
    QPointer<AssetDataStore> store;
    // Deleted by hand, in applyViewMode() and in ~AssetView(), each time after the view and the
    // store link have been let go.
    MediaMetaDataModel *model = nullptr;
    // Qt makes it a child of the sort model it is constructed with. It therefore has to be deleted
    // and nulled before sortModel goes, or this pointer would be left dangling.
    QItemSelectionModel *selectionModel = nullptr;
    MediaMetaDataSortModel *sortModel = nullptr;
    // What the user last activated, possibly an empty entry. importNext() returns to it after it
    // has chosen other entries for the logging panel.
    AssetEntry lastActivatedEntry;
    AssetView *view;
    ModalCalls *calls = nullptr;
    // This function and the next three replace a built-in way when set. While they are empty, the
    // code uses Admin::Server, currentDeleteRights(), a Scan::JSONClient and QormAPI in their
    // place.
    std::function<bool(Qorm::Feature)> featureCheck;
    std::function<DeleteRights()> deleteRights;
    std::function<void(const AssetScanData &)> scanSender;
    std::function<QList<Qorm::LogEntryData>(int)> logEntryFetch;
    // Has no fallback: while it is empty, importNext() applies the metadata but hands over no log
    // entries.
    AssetView::LogImport logImport;

    bool featureEnabled(Qorm::Feature feature) const;
    QMenu *buildContextMenu();
    // What the menu still open was built for: its actions act on that, whatever the list did
    // meanwhile (a refresh that comes while it is open takes the selection with it).
    QPointer<QMenu> menuShown;
    QList<AssetEntry> menuEntries;
    AssetEntry menuCurrent;
    // menuShown becomes null by itself when the menu is deleted, so a slot that runs without a
    // menu, as from the Delete key, gets the live selection.
    QList<AssetEntry> actedEntries() const { return menuShown ? menuEntries : view->selectedEntries(); }
    AssetEntry actedEntry() const { return menuShown ? menuCurrent : view->selectedEntry(); }
    // The clip the relation searches start from: the first selected entry's, when valid.
    QExplicitlySharedDataPointer<Qorm::Clip> searchClip() const;
    void emitSearch(const QList<Search::Filter> &filters);
    bool canDeleteEntries(const QList<AssetEntry> &entries) const;
    QList<AssetEntry> entriesToDelete() const;
    void quickDelete(DeleteFlag flag);
    void showAssetDeleteDialog(DeleteView view, DeleteFlags flags);
    // Fetches the log entries of each capture on a worker thread, then hands them over on the
    // GUI thread (one list per id, in order; an id below 1 gives none). A read the service did
    // not answer ends the fetch: the error box names the clip, and done() is not called.
    void fetchLogEntries(const QList<int> &captureIds, const QStringList &names,
        const std::function<void(const QList<QList<Qorm::LogEntryData>> &)> &done);
    // An accepted metadata import, entry by entry: each entry's log entries go in once the
    // last one's have, then the dialog closes.
    struct ImportRun
    {
        QList<AssetEntry> entries;
        // Index of the next entry to take. It is moved on before the entry is worked on, so a
        // skipped or finished entry is not met again when the run resumes.
        int next = 0;
        QSharedPointer<AssetIO::MetaDataImport> import;
        AssetIO::ImportOptions options;
        // Guarded, since the run can outlive the dialog while a log import is still under way.
        QPointer<MetaDataImportDialog> dialog;
        std::function<void()> finished;
    };
    void importNext(const std::shared_ptr<ImportRun> &run);

signals:
    void entryChosen(AssetEntry entry);

public slots:
    void onTemplateChanged();

private slots:
    void onFirstEntryAdded();
    void onEntryActivated(const QModelIndex &index);
    void onSelectAll();
    void onFilesChanged();
    void onDeleteAssetsShortcut();
    void onHeaderCustomContextMenuRequested(const QPoint &position);
    void onHeaderCustomContextMenuActionTriggered(QAction *action);
    void onCustomContextMenuRequested(const QPoint &position);

public slots:
    void onSearchByClipName();
    void onSearchByCaptureTime();
    void onSearchByCapture();
    void onSearchByMasterClip();
    void onSearchByVirtualMasterClip();
    void onSearchByParentClip();
    void onSearchByVirtualParentClip();
    void onExploreToClip();
    void onOpenClip();
    void onOpenSequenceInProject();
    void copyItemsToClipBoard(const QString &item);
    void onCopyAssetName();
    void onCopyAssetID();
    void onCopyItemID();
    void onOpenInterleavedViewOfCaptures();
    void onDownloadProxy();
    void onUpdateMetaData();
    void onImport();
    void onExport();
    void onExportMarkers();
    void onDeleteAssets();
    void onDeleteAssetsFiles();
    void onDeleteAssetsBackups();
    void onDeleteAssetsProxy();
    void onDeleteAssetsMetaData();
    void onDeleteTypeView();
    void onCreateCapture();
    void onActivateAutomationTemplate();
    void onScanAsset();
};

// Builds the pages, shortcuts and connections that last as long as the widget. No model is made
// here, so the views stay empty until applyViewMode() runs, directly or through setStore().
AssetView::MediaViewPrivate::MediaViewPrivate(AssetView *owner)
    : QObject(owner)
    , view(owner)
{
    if (view->objectName().isEmpty())
        view->setObjectName(QStringLiteral("AssetView"));
    view->resize(446, 679);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setVerticalStretch(1);
    view->setSizePolicy(policy);
    view->setFrameShape(QFrame::NoFrame);
    view->setFrameShadow(QFrame::Plain);
    verticalLayout = new QVBoxLayout(view);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    fileViewStack = new QStackedWidget(view);
    fileViewStack->setObjectName(QStringLiteral("fileViewStack"));
    QSizePolicy stackPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stackPolicy.setVerticalStretch(1);
    fileViewStack->setSizePolicy(stackPolicy);
    verticalLayout->addWidget(fileViewStack);

    listView = new QListView();
    listView->setObjectName(QStringLiteral("listView"));
    listView->setAccessibleName(tr("Assets"));
    listView->setMinimumSize(230, 200);
    listView->setFrameShape(QFrame::NoFrame);
    listView->setFrameShadow(QFrame::Plain);
    listView->setGridSize(QSize(102, 80));
    listView->setViewMode(QListView::ListMode);
    pageOf(fileViewStack, "page", "verticalLayout_2", listView);
    tableView = new QTableView();
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setAccessibleName(tr("Assets"));
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setFrameShadow(QFrame::Plain);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    pageOf(fileViewStack, "page_2", "vboxLayout", tableView);
    treeView = new QTreeView();
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setAccessibleName(tr("Assets"));
    treeView->setFrameShape(QFrame::NoFrame);
    treeView->setFrameShadow(QFrame::Plain);
    treeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    treeView->header()->setVisible(true);
    treeView->header()->setProperty("showSortIndicator", true);
    pageOf(fileViewStack, "page_3", "vboxLayout1", treeView);
    fileViewStack->setCurrentIndex(2);

    // The filter sees Return and Enter before the views do, whichever of the three has the focus.
    listView->installEventFilter(this);
    tableView->installEventFilter(this);
    treeView->installEventFilter(this);

    // Only the list paints its items with this delegate; updateListGeometry() also asks it how
    // large the pictures have to be.
    delegate = new AssetViewItemDelegate(this);
    listView->setItemDelegate(delegate);

    tableView->verticalHeader()->hide();
    tableView->horizontalHeader()->setSectionsMovable(true);
    treeView->header()->setSectionsMovable(true);
    treeView->header()->show();
    listView->setTextElideMode(Qt::ElideMiddle);
    tableView->setTextElideMode(Qt::ElideMiddle);
    tableView->horizontalHeader()->setSortIndicatorShown(false);
    tableView->setSortingEnabled(true);
    treeView->header()->setSortIndicatorShown(false);
    treeView->setSortingEnabled(true);

    // With this context the keys act only while the focus is in this widget or one of its
    // children, so other parts of the window keep their own Select All and Delete.
    selectAllShortcut = new QShortcut(QKeySequence::SelectAll, view);
    selectAllShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(selectAllShortcut, &QShortcut::activated, this, &MediaViewPrivate::onSelectAll);
    deleteShortcut = new QShortcut(QKeySequence::Delete, view);
    deleteShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteShortcut, &QShortcut::activated, this, &MediaViewPrivate::onDeleteAssetsShortcut);

    // Without a register there is no refresh on file changes; the rest of the view works the same.
    if (Qorm::AssetRegister *assetRegister = Qorm::AssetRegister::instance())
        connect(assetRegister, &Qorm::AssetRegister::filesChanged, this, &MediaViewPrivate::onFilesChanged);

    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &MediaViewPrivate::onCustomContextMenuRequested);
    tableView->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableView->horizontalHeader(), &QWidget::customContextMenuRequested, this,
        &MediaViewPrivate::onHeaderCustomContextMenuRequested);
    connect(QormSignals::instance(), &QormSignals::signalTemplateChanged, this, &MediaViewPrivate::onTemplateChanged);
}

// Sends Return and Enter to onEntryActivated() with the watched view's current index. Returning
// true keeps the key from the view, whose own handling could otherwise emit activated() and choose
// the entry a second time.
bool AssetView::MediaViewPrivate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == listView || watched == tableView || watched == treeView)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onEntryActivated(static_cast<QAbstractItemView *>(watched)->currentIndex());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Takes down the old model, sort model and selection model and builds the set for the given mode
// on the same store. It does the full work even when the mode is unchanged, which setStore()
// relies on to bring in a new store. The selection is lost with the old selection model.
void AssetView::MediaViewPrivate::applyViewMode(MediaMetaDataModel::ViewMode mode)
{
    viewMode = mode;
    // Drops the activated() connection of an earlier switch, so that an entry is not chosen twice.
    // The header and context menu connections have other senders and stay, and event filters are
    // not connections.
    listView->disconnect(this);
    tableView->disconnect(this);
    treeView->disconnect(this);
    if (currentView) {
        currentView->disconnect(this);
        // The view lets go before the model is deleted, so it does not hold on to rows that are
        // about to vanish.
        currentView->setModel(nullptr);
    }
    if (model) {
        // The store outlives the model on a mere mode change, so the two are parted before the
        // model is deleted.
        model->setStore(nullptr);
        delete model;
        model = nullptr;
    }
    // The old selection model went with the view's model; it was the view's to keep or drop.
    delete selectionModel;
    // Nulled at once, since the branch for a mode without a model returns without making a new
    // one, and selectedEntries() and onSelectAll() test this pointer.
    selectionModel = nullptr;

    int page = -1;
    switch (mode) {
    case MediaMetaDataModel::DetailsViewMode:
        model = new MediaMetaDataAssetModel();
        currentView = tableView;
        page = 1;
        break;
    case MediaMetaDataModel::IconViewMode:
    case MediaMetaDataModel::ListViewMode:
        model = new MediaMetaDataAssetModel();
        currentView = listView;
        page = 0;
        // Icon and list mode share one view and one kind of model; they differ in this setting and
        // in the grid that updateListGeometry() works out.
        listView->setViewMode(mode == MediaMetaDataModel::IconViewMode ? QListView::IconMode : QListView::ListMode);
        break;
    case MediaMetaDataModel::CaptureViewMode:
        model = new MediaMetaDataCaptureModel();
        currentView = treeView;
        page = 2;
        break;
    case MediaMetaDataModel::DirectoryViewMode:
        model = new MediaMetaDataDirectoryModel();
        currentView = treeView;
        page = 2;
        break;
    }
    if (!model) {
        // No model and no view for this value: nothing is shown.
        currentView = nullptr;
        delete sortModel;
        sortModel = nullptr;
        updateListGeometry();
        return;
    }
    connect(model, &MediaMetaDataModel::firstEntryAdded, this, &MediaViewPrivate::onFirstEntryAdded);
    fileViewStack->setCurrentIndex(page);
    model->setViewMode(mode);
    model->setStore(store);
    // The old sort model still stood on the model deleted above. A Qt proxy model falls back to an
    // empty source when its source is destroyed, so it can be deleted this late.
    delete sortModel;
    sortModel = new MediaMetaDataSortModel();
    sortModel->setSourceModel(model);
    if (currentView == listView) {
        // The list has no header of its own: it follows the table's sort indicator.
        QHeaderView *header = tableView->horizontalHeader();
        sortModel->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    } else if (currentView == tableView && tableView->horizontalHeader()->isSortIndicatorShown()) {
        // A new model is not sorted by itself: without this, rows that come later stand in the
        // order they came while the header shows its sort.
        QHeaderView *header = tableView->horizontalHeader();
        sortModel->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    }
    // Made on the sort model, so its indexes are proxy indexes; entryAt() maps them back before it
    // asks the model for an entry.
    selectionModel = new QItemSelectionModel(sortModel);
    currentView->setDragEnabled(true);
    currentView->setDragDropMode(dragDropMode);
    currentView->setModel(sortModel);
    treeView->header()->show();
    // setModel() has just given the view a selection model of its own. Qt leaves a replaced
    // selection model to the caller, so without the deleteLater() below one would pile up with
    // each switch.
    QItemSelectionModel *replaced = currentView->selectionModel();
    currentView->setSelectionModel(selectionModel);
    if (replaced && replaced != selectionModel)
        replaced->deleteLater();
    currentView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Connected anew on each switch, because the disconnects at the top removed it; only the view
    // now shown is connected.
    connect(currentView, &QAbstractItemView::activated, this, &MediaViewPrivate::onEntryActivated);
    updateListGeometry();
}

// Works out grid and icon size from the thumbnail width. In icon mode a width of 160 gives a
// height of 120 (160 / 1.333, cut to a whole number), icons of 160 x 120 and a grid of 163 x 150,
// the 30 extra pixels leaving room below the picture. In list mode a width of 60 is raised to 80,
// which gives icons of 80 x 60 and a grid of 80 x 63.
void AssetView::MediaViewPrivate::updateListGeometry()
{
    listView->setResizeMode(QListView::Adjust);
    int s = thumbnailSize;
    // The lower limit holds for list mode alone; icon mode takes the width as it was set.
    if (viewMode == MediaMetaDataModel::ListViewMode && s < 80)
        s = 80;
    const int h = int(double(s) / 1.333);
    const QSize icon(s, h);
    const QSize grid = viewMode == MediaMetaDataModel::IconViewMode ? QSize(s + 3, h + 30) : QSize(s, h + 3);
    listView->setGridSize(grid);
    listView->setIconSize(icon);
    // The items' pictures are read to fit what they are painted at.
    if (model && !pictureSizeHeld)
        model->setPictureSize(delegate->pictureSize(icon));
}

// Gives a header for each mode, so callers need no null test. For the list and icon modes it is
// the tree's, as the list has none.
QHeaderView *AssetView::MediaViewPrivate::headerOfMode() const
{
    return viewMode == MediaMetaDataModel::DetailsViewMode ? tableView->horizontalHeader() : treeView->header();
}

// Turns an index of the sorted view into the entry behind it. An index that belongs to another
// model, such as one kept from before a mode switch, gives an empty entry, because mapToSource()
// must only be given indexes of its own proxy.
AssetEntry AssetView::MediaViewPrivate::entryAt(const QModelIndex &proxyIndex) const
{
    if (!model || !sortModel || !proxyIndex.isValid() || proxyIndex.model() != sortModel)
        return AssetEntry();
    return model->entry(sortModel->mapToSource(proxyIndex));
}

// Applies the sort order of the current configuration, on the template signal and at the end of
// setHeaderState(). Each early return leaves the present sort as it is: no valid configuration, no
// sort order in it, or a column the present model does not have.
void AssetView::MediaViewPrivate::onTemplateChanged()
{
    if (!model || !sortModel)
        return;
    const Qorm::CustomConfiguration configuration = CustomUI::instance()->configuration();
    if (!configuration.isValid() || configuration.data().sortOrder().isAbsent())
        return;
    const Search::SortDescription description = configuration.data().sortOrder().value();
    if (!description.isValid())
        return;
    const int column = model->columnPosition(description);
    if (column < 0)
        return;
    if (currentView == tableView)
        tableView->horizontalHeader()->setSortIndicator(column, description.order);
    else if (currentView == treeView)
        treeView->header()->setSortIndicator(column, description.order);
    // Sorted explicitly as well, for the list, which has no header to set, and for a header that
    // already showed this column and order and so reports no change.
    sortModel->sort(column, description.order);
}

// Opens the folders once there is something to open; in the other modes the signal has no effect
// here.
void AssetView::MediaViewPrivate::onFirstEntryAdded()
{
    if (viewMode == MediaMetaDataModel::DirectoryViewMode)
        treeView->expandAll();
}

// An invalid index is passed on as an empty entry, so receivers of entryChosen() must expect one,
// and importNext() tests the remembered entry before it goes back to it.
void AssetView::MediaViewPrivate::onEntryActivated(const QModelIndex &index)
{
    if (!model)
        return;
    lastActivatedEntry = entryAt(index);
    emit entryChosen(lastActivatedEntry);
}

// Adds the row of index and then, depth first, the rows of its children. Called with the invalid
// root index it adds no row for the root itself and so covers the whole model; in a flat table it
// goes one level down. The indexes are made in column 0, because selectedEntries() recognises a
// selected row by that column.
void AssetView::MediaViewPrivate::selectAllRows(const QModelIndex &index, int lastColumn, QItemSelection &ranges) const
{
    // A selection range has to lie under one parent, so the far corner is built with the parent of
    // index.
    if (index.isValid())
        ranges.select(index, sortModel->index(index.row(), lastColumn, index.parent()));
    if (!sortModel->hasChildren(index))
        return;
    const int rows = sortModel->rowCount(index);
    for (int row = 0; row < rows; ++row)
        selectAllRows(sortModel->index(row, 0, index), lastColumn, ranges);
}

// Selects rows at each level, including those inside closed branches. In a model without rows the
// range list stays empty, and the call at the end merely clears the selection.
void AssetView::MediaViewPrivate::onSelectAll()
{
    qCDebug(lcLibrary) << "Select All";
    if (!model || !sortModel || !selectionModel)
        return;
    const int lastColumn = sortModel->columnCount(QModelIndex()) - 1;
    QItemSelection ranges;
    selectAllRows(QModelIndex(), lastColumn, ranges);
    // The ranges go in with a single call, so selectionChanged() comes once and not once for each
    // row.
    selectionModel->select(ranges, QItemSelectionModel::ClearAndSelect);
}

// Refreshes only an enabled view, just as refresh() does, and only when the setting asks for it.
void AssetView::MediaViewPrivate::onFilesChanged()
{
    if (!view->isEnabled() || !store || !model)
        return;
    if (Settings::instance()->value(autoRefreshKey, false).toBool())
        store->refresh();
}

// The Delete key passes the same rights check as the menu's Delete entry. One entry that may not
// be deleted stops the whole action, and an empty selection does nothing.
void AssetView::MediaViewPrivate::onDeleteAssetsShortcut()
{
    const QList<AssetEntry> entries = view->selectedEntries();
    if (!entries.isEmpty() && canDeleteEntries(entries))
        onDeleteAssets();
}

// Returns null unless the table is shown. The map sorts the entries by heading, so the menu is
// alphabetical whatever order the columns stand in. The heading is the key, so headings have to
// differ: of two equal ones only the later column would be listed. The caller deletes the menu.
QMenu *AssetView::MediaViewPrivate::buildColumnMenu() const
{
    if (currentView != tableView || !model)
        return nullptr;
    QHeaderView *header = tableView->horizontalHeader();
    QMap<QString, int> columns;
    const int count = model->columnCount(QModelIndex());
    for (int column = 0; column < count; ++column)
        columns.insert(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), column);
    auto *menu = new StayOpenMenu(header);
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        QAction *action = menu->addAction(it.key());
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(it.value()));
        // The column number travels with the action, because the position in the sorted menu says
        // nothing about the column.
        action->setData(it.value());
        // This column is listed but cannot be switched off here, so the header keeps a section on
        // which the menu can be opened again.
        if (it.key() == QLatin1String("Name"))
            action->setEnabled(false);
    }
    connect(menu, &QMenu::triggered, this, &MediaViewPrivate::onHeaderCustomContextMenuActionTriggered);
    return menu;
}

void AssetView::MediaViewPrivate::onHeaderCustomContextMenuRequested(const QPoint &position)
{
    QMenu *menu = buildColumnMenu();
    if (!menu)
        return;
    // exec() runs an event loop in which the header, the menu's parent, may be destroyed along
    // with the menu. The guard is then null and the delete does nothing.
    QPointer<QMenu> guard(menu);
    menu->exec(tableView->horizontalHeader()->mapToGlobal(position));
    delete guard.data();
}

void AssetView::MediaViewPrivate::onHeaderCustomContextMenuActionTriggered(QAction *action)
{
    if (!action)
        return;
    bool ok = false;
    const int column = action->data().toInt(&ok);
    if (!ok || column < 0)
        return;
    QHeaderView *header = tableView->horizontalHeader();
    // Toggles what the header says, not the tick in the menu; the two agree because
    // buildColumnMenu() set the tick from the header.
    header->setSectionHidden(column, !header->isSectionHidden(column));
    // A section with no width would count as shown and still not be seen, so it gets the default
    // width.
    if (header->sectionSize(column) <= 0)
        header->resizeSection(column, header->defaultSectionSize());
}

void AssetView::MediaViewPrivate::onCustomContextMenuRequested(const QPoint &position)
{
    QMenu *menu = buildContextMenu();
    if (!menu)
        return;
    QPointer<QMenu> guard(menu);
    // The request comes from the view itself (the item views pass their context menu event up),
    // so the point is in the view's coordinates, not a viewport's.
    ModalCalls::orReal(calls)->menu(menu, view->mapToGlobal(position));
    // Deleting the menu also nulls menuShown, which ends the recorded selection: from here on
    // actedEntries() reads the live one again.
    delete guard.data();
}

bool AssetView::MediaViewPrivate::featureEnabled(Qorm::Feature feature) const
{
    if (featureCheck)
        return featureCheck(feature);
    return Admin::Server::instance()->isFeatureEnabled(feature);
}

namespace {

// True for an empty list too; buildContextMenu() has returned before that case can arise.
bool allEntriesHaveClips(const QList<AssetEntry> &entries)
{
    return std::all_of(entries.cbegin(), entries.cend(), [](const AssetEntry &entry) { return entry.hasValidClip(); });
}

// Rates are compared by their text, so drop-frame and non-drop rates of one value are one rate.
bool allClipsShareFrameRate(const QList<AssetEntry> &entries)
{
    // Holds at most one text: the first rate goes in and a different one ends the loop. With the
    // texts "25", "25", "30" the third entry finds only "25" and the answer is false.
    QSet<QString> rates;
    for (const AssetEntry &entry : entries) {
        if (!entry.hasValidClip())
            return false;
        const QString rate = entry.clip->timecodeStart().frameRate().toString();
        if (!rates.isEmpty() && !rates.contains(rate))
            return false;
        rates.insert(rate);
    }
    return true;
}

// A clip has a period to search by when it was captured on a known day between two timecodes.
bool hasPeriod(const Qorm::Clip &clip)
{
    return clip.metaData().captured().isValid() && !clip.timecodeStart().isNull() && !clip.timecodeEnd().isNull();
}

// A capture to search by: a stored one.
bool hasCapture(const Qorm::Clip &clip)
{
    return clip.capture().captureID() > 0;
}

// Cuts off the part below a second, so 10:20:30.480 becomes 10:20:30; the search by period
// compares whole seconds at both ends.
QTime wholeSeconds(const Media::Timecode &timecode)
{
    const QTime time = timecode.toTime();
    return QTime(time.hour(), time.minute(), time.second(), 0);
}

} // namespace

// Builds the menu for the present selection, or returns null when nothing is selected. Entries
// made for a single asset stand inside the test for size 1; the others act on the whole selection.
// Where only the first entry is asked for its kind, it speaks for the rest, and it is the one with
// the lowest row. The menu is a child of the view, but the caller is expected to delete it.
QMenu *AssetView::MediaViewPrivate::buildContextMenu()
{
    const QList<AssetEntry> entries = view->selectedEntries();
    if (entries.isEmpty())
        return nullptr;
    const AssetEntry &first = entries.first();
    auto *menu = new QMenu(view);
    // The recorded entries count as long as this menu lives. Building another menu meanwhile
    // replaces them with the selection of that moment.
    menuShown = menu;
    menuEntries = entries;
    menuCurrent = view->selectedEntry();
    if (entries.size() == 1) {
        if (first.hasValidClip()) {
            QMenu *search = menu->addMenu(tr("Search..."));
            search->addAction(tr("By clipname"), this, &MediaViewPrivate::onSearchByClipName);
            // Each search the menu offers can be sent as it is: a clip without a capture day or
            // without a stored capture has no period or capture to look for.
            if (hasPeriod(*first.clip))
                search->addAction(tr("By clip period"), this, &MediaViewPrivate::onSearchByCaptureTime);
            if (hasCapture(*first.clip))
                search->addAction(tr("By capture"), this, &MediaViewPrivate::onSearchByCapture);
            // The bits are tested one by one because they can be set together: a status of 0xC0
            // has both 0x80 and 0x40 and offers the subclips as well as the source clip.
            const int status = first.clip->status();
            if (status & 0x80)
                search->addAction(tr("For subclips"), this, &MediaViewPrivate::onSearchByMasterClip);
            if (status & 0x40)
                search->addAction(tr("For source clip"), this, &MediaViewPrivate::onSearchByParentClip);
            if (status & 0x400)
                search->addAction(tr("For virtual subclips"), this, &MediaViewPrivate::onSearchByVirtualMasterClip);
            if (status & 0x200)
                search->addAction(tr("For virtual source clip"), this, &MediaViewPrivate::onSearchByVirtualParentClip);
        }
        if (first.isAvailableLocally()) {
            menu->addAction(tr("Explore to..."), this, &MediaViewPrivate::onExploreToClip);
            menu->addAction(tr("Open..."), this, &MediaViewPrivate::onOpenClip);
        }
        // Repeats the test at the top of onScanAsset(), so that the entry is not offered where the
        // slot would return without doing anything.
        if (featureEnabled(Qorm::FeatureScan) && (first.status() & Qorm::FileData::FileOnline)
            && (first.hasValidClip() || first.hasValidFile() || first.hasValidImage()))
            menu->addAction(tr("Scan"), this, &MediaViewPrivate::onScanAsset);
        if (first.hasValidSequence())
            menu->addAction(tr("Find in Project"), this, &MediaViewPrivate::onOpenSequenceInProject);
    }
    if (featureEnabled(Qorm::FeatureDownload))
        menu->addAction(tr("Download Proxy..."), this, &MediaViewPrivate::onDownloadProxy);
    if (!first.hasValidSequence()) {
        menu->addAction(tr("Metadata Import..."), this, &MediaViewPrivate::onImport);
        QMenu *exportMenu = menu->addMenu(tr("Metadata Export..."));
        exportMenu->addAction(tr("Asset Metadata"), this, &MediaViewPrivate::onExport);
        if (first.hasValidClip() && entries.size() == 1)
            exportMenu->addAction(tr("Markers"), this, &MediaViewPrivate::onExportMarkers);
        if (featureEnabled(Qorm::FeatureMetaDataWrites))
            menu->addAction(tr("Metadata Update..."), this, &MediaViewPrivate::onUpdateMetaData);
    }
    // One entry that may not be deleted takes the whole submenu away. The first entry also must
    // not be a sequence; sequences further down the selection are left out later by
    // entriesToDelete().
    const bool deletable = canDeleteEntries(entries);
    if (deletable && !first.hasValidSequence()) {
        QMenu *remove = menu->addMenu(tr("Delete..."));
        remove->addAction(tr("All"), this, &MediaViewPrivate::onDeleteAssets);
        remove->addAction(tr("Online Clips"), this, &MediaViewPrivate::onDeleteAssetsFiles);
        remove->addAction(tr("Backup Clips"), this, &MediaViewPrivate::onDeleteAssetsBackups);
        remove->addAction(tr("Qorm Proxy Clips"), this, &MediaViewPrivate::onDeleteAssetsProxy);
        remove->addAction(tr("Qorm Metadata"), this, &MediaViewPrivate::onDeleteAssetsMetaData);
        remove->addAction(tr("Advanced..."), this, &MediaViewPrivate::onDeleteTypeView);
    }
    // Both conditions cover the whole selection, since onCreateCapture() hands all of it to one
    // merge dialog.
    if (featureEnabled(Qorm::FeatureUpdateAllMetaData) && allEntriesHaveClips(entries)
        && allClipsShareFrameRate(entries)) {
        QMenu *capture = menu->addMenu(tr("Capture..."));
        capture->addAction(tr("Create..."), this, &MediaViewPrivate::onCreateCapture);
    }
    SimpleAutomationService *automation = SimpleAutomationService::instance();
    if (automation->isAvailable()) {
        const QStringList templates = automation->availableTemplates(entries);
        if (!templates.isEmpty()) {
            QMenu *templateMenu = menu->addMenu(tr("Automation..."));
            // The template name is the action's text, and onActivateAutomationTemplate() reads it
            // back from there, so the text must stay the bare name.
            for (const QString &name : templates)
                templateMenu->addAction(name, this, &MediaViewPrivate::onActivateAutomationTemplate);
        }
    }
    if (entries.size() > 1)
        menu->addAction(tr("Open Captures..."), this, &MediaViewPrivate::onOpenInterleavedViewOfCaptures);
    QMenu *copy = menu->addMenu(tr("Copy..."));
    copy->addAction(tr("Name"), this, &MediaViewPrivate::onCopyAssetName);
    copy->addAction(tr("Asset ID"), this, &MediaViewPrivate::onCopyAssetID);
    copy->addAction(tr("Item ID"), this, &MediaViewPrivate::onCopyItemID);
    return menu;
}

// Null when there is no such clip; the search slots test for that before they use it.
QExplicitlySharedDataPointer<Qorm::Clip> AssetView::MediaViewPrivate::searchClip() const
{
    // The current index may be a row outside the selection: the menu was built for the selection.
    const QList<AssetEntry> entries = actedEntries();
    if (entries.isEmpty() || !entries.first().clip || !entries.first().clip->isValid())
        return {};
    return entries.first().clip;
}

// MATCH_ALL means that a hit has to meet each filter, which the search by period needs for its
// three.
void AssetView::MediaViewPrivate::emitSearch(const QList<Search::Filter> &filters)
{
    Search::Description description;
    description.search.rule = Search::MATCH_ALL;
    description.search.filters += filters;
    emit view->search(description);
}

void AssetView::MediaViewPrivate::onSearchByClipName()
{
    if (const auto clip = searchClip())
        emitSearch({Search::Filter(Search::SearchField(Search::SEARCH_FILES, Search::CLIPNAME, QVariant::String),
            Search::EQUAL_TO, QVariant(clip->clipName()))});
}

// Looks for clips of the same day that lie within this clip's period: start not before its start
// and end not after its end. For a clip from 10:00:05.2 to 10:03:20.8 the limits are 10:00:05 and
// 10:03:20. The menu checks hasPeriod() too; the test here also covers a call that does not come
// from the menu.
void AssetView::MediaViewPrivate::onSearchByCaptureTime()
{
    const auto clip = searchClip();
    if (!clip || !hasPeriod(*clip))
        return;
    emitSearch({Search::Filter(Search::SearchField(Search::SEARCH_FILES, Search::CAPTURED, QVariant::Date),
                    Search::EQUAL_TO, clip->metaData().captured()),
        Search::Filter(Search::SearchField(Search::SEARCH_FILES, Search::CLIP_START_TIME, QVariant::Time),
            Search::GREATER_THAN_EQUAL_TO, wholeSeconds(clip->timecodeStart())),
        Search::Filter(Search::SearchField(Search::SEARCH_FILES, Search::CLIP_END_TIME, QVariant::Time),
            Search::LESS_THAN_EQUAL_TO, wholeSeconds(clip->timecodeEnd()))});
}

void AssetView::MediaViewPrivate::onSearchByCapture()
{
    if (const auto clip = searchClip(); clip && hasCapture(*clip))
        emitSearch({Search::Filter(Search::CAPTURE_ID, Search::EQUAL_TO, clip->capture().captureID())});
}

// Looks down the relation: this clip's own ID is sought in the parent field, while
// onSearchByParentClip() looks up and seeks the parent's ID in the ID field. For clip 12 with
// parent 5 the first asks for CLIP_PARENT 12 and the second for CLIP_ID 5.
void AssetView::MediaViewPrivate::onSearchByMasterClip()
{
    if (const auto clip = searchClip())
        emitSearch({Search::Filter(Search::SearchField(Search::SEARCH_FILES, Search::CLIP_PARENT, QVariant::Int),
            Search::EQUAL_TO, clip->clipID())});
}

void AssetView::MediaViewPrivate::onSearchByVirtualMasterClip()
{
    if (const auto clip = searchClip())
        emitSearch(
            {Search::Filter(Search::SearchField(Search::SEARCH_FILES, Search::CLIP_VIRTUAL_PARENT, QVariant::Int),
                Search::EQUAL_TO, clip->clipID())});
}

// The parent is a single clip, so this asks for one ID. The menu offers it only when the status
// bit for a source clip is set.
void AssetView::MediaViewPrivate::onSearchByParentClip()
{
    if (const auto clip = searchClip())
        emitSearch({Search::Filter(Search::SearchField(Search::SEARCH_FILES, Search::CLIP_ID, QVariant::Int),
            Search::EQUAL_TO, clip->parentClipID())});
}

void AssetView::MediaViewPrivate::onSearchByVirtualParentClip()
{
    if (const auto clip = searchClip())
        emitSearch({Search::Filter(Search::SearchField(Search::SEARCH_FILES, Search::CLIP_ID, QVariant::Int),
            Search::EQUAL_TO, clip->virtualParentClipID())});
}

void AssetView::MediaViewPrivate::onExploreToClip()
{
    AssetEntry::exploreTo(actedEntry());
}

void AssetView::MediaViewPrivate::onOpenClip()
{
    AssetEntry::open(actedEntry());
}

void AssetView::MediaViewPrivate::onOpenSequenceInProject()
{
    const AssetEntry entry = actedEntry();
    if (entry.hasValidSequence())
        emit view->openEntryInProject(entry);
}

// Copies one text for each entry, joined by commas without spaces. An entry without an asset adds
// nothing to a list of IDs, so three entries with the IDs 7, none and 9 give "7,9"; if none has an
// asset, the clipboard receives an empty text. Names are copied for each entry, asset or not.
void AssetView::MediaViewPrivate::copyItemsToClipBoard(const QString &item)
{
    const QList<AssetEntry> entries = actedEntries();
    if (entries.isEmpty())
        return;
    QStringList texts;
    for (const AssetEntry &entry : entries) {
        const auto asset = entry.asset();
        if (item == QLatin1String("name"))
            texts << entry.getName();
        else if (item == QLatin1String("asset_id") && asset)
            texts << QString::number(asset->assetData().assetID());
        else if (item == QLatin1String("item_id") && asset)
            texts << QString::number(asset->assetData().databaseEntryIDOfContainedItem());
    }
    QGuiApplication::clipboard()->setText(texts.join(QLatin1Char(',')), QClipboard::Clipboard);
}

void AssetView::MediaViewPrivate::onCopyAssetName()
{
    copyItemsToClipBoard(QStringLiteral("name"));
}

void AssetView::MediaViewPrivate::onCopyAssetID()
{
    copyItemsToClipBoard(QStringLiteral("asset_id"));
}

void AssetView::MediaViewPrivate::onCopyItemID()
{
    copyItemsToClipBoard(QStringLiteral("item_id"));
}

// Gathers capture IDs in a set, so several clips of one capture open it once. A sequence counts
// only when its sequenceType() is 1, and then by its logID().
void AssetView::MediaViewPrivate::onOpenInterleavedViewOfCaptures()
{
    const QList<AssetEntry> entries = actedEntries();
    if (entries.isEmpty())
        return;
    QSet<int> captures;
    for (const AssetEntry &entry : entries) {
        if (entry.sequence && entry.sequence->sequenceType() == 1)
            captures.insert(entry.sequence->logID());
        if (entry.clip)
            captures.insert(entry.clip->capture().captureID());
    }
    qCDebug(lcLibrary) << "captures:" << captures;
    if (!captures.isEmpty())
        emit view->openCaptures(captures);
}

void AssetView::MediaViewPrivate::onDownloadProxy()
{
    const QList<AssetEntry> entries = actedEntries();
    if (entries.isEmpty())
        return;
    DownloadProxyDialog dialog;
    dialog.setEntries(entries);
    dialog.init();
    ModalCalls::orReal(calls)->exec(&dialog);
}

void AssetView::MediaViewPrivate::onUpdateMetaData()
{
    const QList<AssetEntry> entries = actedEntries();
    if (!entries.isEmpty())
        MetaDataUpdateDialog::run(entries, calls);
}

void AssetView::MediaViewPrivate::onImport()
{
    qCDebug(lcLibrary) << "Import";
    const QList<AssetEntry> entries = actedEntries();
    if (entries.isEmpty())
        return;
    MetaDataImportDialog dialog;
    dialog.setModalCalls(calls);
    dialog.setAssetEntries(entries);
    // The dialog stays open while the entries' log entries are imported: each waits for the
    // entries its clip holds, and the user chooses nothing else meanwhile.
    dialog.setAcceptance([this, entries](MetaDataImportDialog *accepted, const std::function<void()> &finished) {
        // Shared, because the queued steps of importNext() each hold the run, and it has to last
        // until the final one is done.
        auto run = std::make_shared<ImportRun>();
        run->entries = entries;
        run->import = accepted->data();
        // The dialog's "Replace existing entries" box decides whether matching entries come in.
        run->options = accepted->importOptions();
        run->dialog = accepted;
        run->finished = finished;
        importNext(run);
    });
    ModalCalls::orReal(calls)->exec(&dialog);
}

// Works through the entries without a loop that blocks. Entries without log entries are finished
// inside the while; one with log entries is handed to logImport and the method returns, to be
// called again when that import ends. With A and C plain and B holding log entries, the first call
// does A and starts B, and the second goes on at index 2 with C and then calls finished.
void AssetView::MediaViewPrivate::importNext(const std::shared_ptr<ImportRun> &run)
{
    while (run->next < run->entries.size()) {
        const AssetEntry entry = run->entries.at(run->next++);
        // Without import data each entry is passed over, but the loop still reaches its end, so
        // finished() is called and the dialog is not left waiting.
        if (!run->import)
            continue;
        const AssetIO::AssetMetaData md = run->import->metaDataFor(entry);
        if (!entry.isValid() || md.isNull())
            continue;
        qCDebug(lcLibrary) << "Imported: " << entry;
        // Choosing an entry below does not change lastActivatedEntry, as only onEntryActivated()
        // sets it. The way back therefore leads to what the user had activated, not to the entry
        // imported before this one.
        const AssetEntry previous = lastActivatedEntry;
        run->import->apply(entry);
        // The logging panel imports into the entry it shows: choose this one first, then go back.
        emit entryChosen(entry);
        // Nothing has to be waited for here, so the choice goes back at once and the loop takes
        // the next entry.
        if (!logImport || (md.logEntries.isEmpty() && md.markers.isEmpty())) {
            if (previous.isValid())
                emit entryChosen(previous);
            continue;
        }
        if (run->dialog)
            run->dialog->setWorkStatus(
                tr("Importing into %1: the log entries it holds are read first...").arg(entry.getName()));
        // The import may end after this object is gone; the callback then does nothing and the
        // rest of the run is dropped.
        const QPointer<MediaViewPrivate> self(this);
        logImport(md, run->options, [self, run, previous] {
            if (!self)
                return;
            // On from the event loop: the import may end within the call that began it.
            QMetaObject::invokeMethod(
                self,
                [self, run, previous] {
                    if (previous.isValid())
                        emit self->entryChosen(previous);
                    self->importNext(run);
                },
                Qt::QueuedConnection);
        });
        return;
    }
    // Taken out of the run before it is called, so it runs at most once and whatever it captured
    // is no longer held by the run.
    if (run->finished)
        std::exchange(run->finished, {})();
}

namespace {

// Carries the worker's result to the GUI thread by value, so the two threads share no member of
// the view.
struct FetchedLogEntries
{
    // One list for each capture asked, in the order of the IDs; after a failure it ends with the
    // one that failed.
    QList<QList<Qorm::LogEntryData>> lists;
    // The capture whose entries the service did not give (its index), with its words.
    int failedAt = -1;
    QString why;
    bool refused = false;
    bool answered = false;
};

} // namespace

// Returns at once; done() runs later from the event loop, or not at all if this object is
// destroyed first, because the watcher is its child.
void AssetView::MediaViewPrivate::fetchLogEntries(const QList<int> &captureIds, const QStringList &names,
    const std::function<void(const QList<QList<Qorm::LogEntryData>> &)> &done)
{
    // A copy for the worker, which must not read the member while setLogEntryFetch() may be
    // changing it on the GUI thread.
    const std::function<QList<Qorm::LogEntryData>(int)> fetch = logEntryFetch;
    auto *watcher = new QFutureWatcher<FetchedLogEntries>(this);
    view->setCursor(Qt::BusyCursor);
    // Connected before setFuture(), so that even a worker that ends at once is noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, names, done] {
        view->unsetCursor();
        const FetchedLogEntries fetched = watcher->result();
        watcher->deleteLater();
        if (fetched.failedAt >= 0) {
            // An export without them would read as clips without any.
            MetaDataExportDialog::warnLogEntriesUnread(
                calls, view, names.value(fetched.failedAt), fetched.why, fetched.refused, fetched.answered);
            return;
        }
        done(fetched.lists);
    });
    // The metadata service is asked off the GUI thread, and its failure asked there too.
    watcher->setFuture(QtConcurrent::run([captureIds, fetch] {
        FetchedLogEntries fetched;
        for (int id : captureIds) {
            // An empty list keeps the places in step: onExport() takes list i for clip i, so
            // leaving one out would give later clips the log entries of others.
            if (id < 1) {
                fetched.lists << QList<Qorm::LogEntryData>();
                continue;
            }
            // A function set from outside has no way to report a failure here, so what it returns
            // counts as the answer.
            if (fetch) {
                fetched.lists << fetch(id);
                continue;
            }
            fetched.lists << QormAPI::getLogEntriesForCapture(id);
            // Asked straight after the request, before the next one in this loop can replace the
            // outcome. With the IDs 4, 0, 9 and a failure at 9, three lists are in by now and
            // failedAt is 2, the place of that clip's name in names.
            if (QormAPI::lastRequestFailed()) {
                fetched.failedAt = fetched.lists.size() - 1;
                fetched.why = QormAPI::lastFailureText();
                fetched.refused = QormAPI::lastFailureWasRefusal();
                fetched.answered = QormAPI::lastFailureWasOtherAnswer();
                break;
            }
        }
        return fetched;
    }));
}

// Sorts the entries into clips, images and files, each under the first of these it has; an entry
// with none of them, such as a mere sequence, is left out. The dialog opens only after the log
// entries have been read, when this method has returned and the menu may be gone, so the callback
// holds copies of the lists.
void AssetView::MediaViewPrivate::onExport()
{
    qCDebug(lcLibrary) << "AssetView::onExport";
    const QList<AssetEntry> entries = actedEntries();
    if (entries.isEmpty())
        return;
    QList<Qorm::ClipData> clips;
    QList<int> captureIds;
    QStringList names;
    QList<Qorm::ImageEssenceData> images;
    QList<Qorm::FileLocationData> files;
    for (const AssetEntry &entry : entries) {
        if (entry.clip) {
            // clips, captureIds and names grow together, so index i means the same clip in all
            // three; fetchLogEntries() and the callback below depend on it.
            clips << entry.clip->clipData();
            captureIds << entry.clip->capture().captureID();
            names << entry.clip->metaData().clipName();
        } else if (entry.image) {
            images << entry.image->imageEssenceData();
        } else if (entry.file) {
            files << entry.file->fileLocationData();
        }
    }
    // With no clips the ID list is empty; the worker then ends at once and the dialog still opens
    // for the images and files.
    fetchLogEntries(
        captureIds, names, [this, clips, images, files](const QList<QList<Qorm::LogEntryData>> &logEntries) {
            QList<AssetIO::ClipExport> exports;
            for (int i = 0; i < clips.size(); ++i)
                exports << AssetIO::ClipExport {clips.at(i), logEntries.value(i), {}};
            MetaDataExportDialog dialog;
            dialog.setModalCalls(calls);
            dialog.setClips(exports);
            dialog.setImages(images);
            dialog.setFiles(files);
            dialog.init();
            ModalCalls::orReal(calls)->exec(&dialog);
        });
}

// Needs exactly one entry with a clip. The suggested name is the clip's own with an ending, so a
// clip A001 gives A001_markers.
void AssetView::MediaViewPrivate::onExportMarkers()
{
    qCDebug(lcLibrary) << "Export Markers";
    const QList<AssetEntry> entries = actedEntries();
    if (entries.size() != 1 || !entries.first().clip)
        return;
    const AssetEntry entry = entries.first();
    const QString baseName = entry.clip->metaData().clipName() + QStringLiteral("_markers");
    fetchLogEntries({entry.clip->capture().captureID()}, {entry.clip->metaData().clipName()},
        [this, baseName](const QList<QList<Qorm::LogEntryData>> &logEntries) {
            MetaDataExportDialog dialog;
            dialog.setModalCalls(calls);
            dialog.setExportBaseName(baseName);
            dialog.setLogEntries(logEntries.value(0));
            dialog.init();
            ModalCalls::orReal(calls)->exec(&dialog);
        });
}

// Rights and time are taken once, so each entry is judged by the same ones even if a limit passes
// meanwhile. An empty list would give true; the callers rule that out beforehand.
bool AssetView::MediaViewPrivate::canDeleteEntries(const QList<AssetEntry> &entries) const
{
    const DeleteRights rights = deleteRights ? deleteRights() : currentDeleteRights();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return std::all_of(entries.cbegin(), entries.cend(),
        [&rights, &now](const AssetEntry &entry) { return entryDeletable(entry, rights, now); });
}

// Leaves out sequences and repeated clips. Repeats are found by the address of the Clip object, so
// entries count as one when they share that object: a clip selected together with two of its log
// entries gives one entry.
QList<AssetEntry> AssetView::MediaViewPrivate::entriesToDelete() const
{
    QList<AssetEntry> entries;
    QSet<const Qorm::Clip *> clips;
    for (const AssetEntry &entry : actedEntries()) {
        if (entry.hasValidSequence())
            continue;
        // A clip and its log entries are one asset.
        if (entry.clip && clips.contains(entry.clip.data()))
            continue;
        if (entry.clip)
            clips.insert(entry.clip.data());
        entries << entry;
    }
    return entries;
}

void AssetView::MediaViewPrivate::quickDelete(DeleteFlag flag)
{
    const QList<AssetEntry> entries = entriesToDelete();
    // A selection of sequences alone ends up empty here, and no dialog opens.
    if (entries.isEmpty())
        return;
    QuickDeleteDialog dialog;
    dialog.setAssetsToDelete(entries, flag);
    ModalCalls::orReal(calls)->exec(&dialog);
}

void AssetView::MediaViewPrivate::showAssetDeleteDialog(DeleteView deleteView, DeleteFlags flags)
{
    AssetDeleteDialog dialog;
    dialog.setModalCalls(calls);
    dialog.setAssets(entriesToDelete(), deleteView, flags);
    ModalCalls::orReal(calls)->exec(&dialog);
}

// Serves both the menu's All entry and the Delete key, which has checked the rights before it
// calls this.
void AssetView::MediaViewPrivate::onDeleteAssets()
{
    quickDelete(DeleteAllFlag);
}

void AssetView::MediaViewPrivate::onDeleteAssetsFiles()
{
    quickDelete(DeleteOnlineFlag);
}

void AssetView::MediaViewPrivate::onDeleteAssetsBackups()
{
    quickDelete(DeleteBackupsFlag);
}

void AssetView::MediaViewPrivate::onDeleteAssetsProxy()
{
    quickDelete(DeleteProxyFlag);
}

void AssetView::MediaViewPrivate::onDeleteAssetsMetaData()
{
    quickDelete(DeleteMetadataFlag);
}

void AssetView::MediaViewPrivate::onDeleteTypeView()
{
    showAssetDeleteDialog(TypeView, DeleteAllFlag);
}

// Chooses the files to scan: the entry's own location when it has a valid one, otherwise one
// picked location for each of its online files. Files without a usable location are passed over,
// and if none is left nothing is sent.
void AssetView::MediaViewPrivate::onScanAsset()
{
    const AssetEntry entry = actedEntry();
    if (!entry.hasValidClip() && !entry.hasValidFile() && !entry.hasValidImage())
        return;
    AssetScanData request;
    QList<Qorm::LocationData> chosen;
    if (entry.location.isValid()) {
        chosen << entry.location;
    } else {
        // One location per file, all in the media space of the first file's first location.
        QString spaceName;
        QUuid spaceUuid;
        const auto files = Qorm::LocationData::splitIntoIndividualFiles(entry.allFilesOnlineMediaSpaceLocations());
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const Qorm::LocationData picked = Qorm::LocationData::selectLocation(spaceName, spaceUuid, it.value());
            if (picked.isValid())
                chosen << picked;
        }
    }
    if (chosen.isEmpty())
        return;
    // The request has room for one media space and one user, both taken from the first location,
    // which is why the chosen locations have to share a space.
    request.mediaSpace = chosen.first().mediaSpaceName();
    request.user = chosen.first().userName();
    for (const Qorm::LocationData &location : chosen)
        request.files << location.userFullPath();
    qCDebug(lcLibrary).noquote() << "locations:\n" + request.files.join(QLatin1Char('\n'));
    if (request.files.isEmpty())
        return;
    // Called here on the GUI thread, unlike the client below, so a function set by setScanSender()
    // holds up the window while it runs.
    if (scanSender) {
        scanSender(request);
        return;
    }
    // The scan client blocks on the service: it is made, used and dropped on a worker thread.
    const Credentials credentials = User::current().credentials();
    // The worker gets copies of the credentials and the request and does not touch this object, so
    // it may outlive the view. The returned future is dropped: the outcome of the scan is not
    // reported here.
    QtConcurrent::run([credentials, request] {
        Scan::JSONClient client(credentials);
        client.singleAssetScan(request);
    });
}

void AssetView::MediaViewPrivate::onCreateCapture()
{
    qCDebug(lcLibrary) << "Create Capture";
    const QList<AssetEntry> entries = actedEntries();
    if (entries.isEmpty())
        return;
    MergeClipsDialog dialog;
    dialog.setEntries(entries);
    dialog.init();
    // QDialog::exec() gives 0 when the dialog is cancelled; the list is read again only after an
    // accepted merge.
    if (ModalCalls::orReal(calls)->exec(&dialog) != 0)
        view->refresh();
}

// Works only when a QAction's signal calls it, since the template name comes from the sender; a
// direct call finds no action and returns.
void AssetView::MediaViewPrivate::onActivateAutomationTemplate()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QString name = action->text();
    qCDebug(lcLibrary) << "AutomationTemplateActivated" << name;
    const QList<AssetEntry> entries = actedEntries();
    if (name.isEmpty() || entries.isEmpty())
        return;
    if (!SimpleAutomationService::instance()->triggerTemplate(name, entries, true))
        qCWarning(lcLibrary) << "failed to trigger template";
}

AssetView::AssetView(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , d(new MediaViewPrivate(this))
{
    connect(d, &MediaViewPrivate::entryChosen, this, &AssetView::entryChosen);
    // Both headers are relayed for as long as the widget lives, because applyViewMode() changes
    // the models but keeps the views.
    connect(
        d->tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &AssetView::sortIndicatorChanged);
    connect(d->treeView->header(), &QHeaderView::sortIndicatorChanged, this, &AssetView::sortIndicatorChanged);
    setTextZoomTarget(nullptr);
}

AssetView::~AssetView()
{
    // The model lets go of the store before the store goes.
    if (d->currentView)
        d->currentView->setModel(nullptr);
    if (d->model)
        d->model->setStore(nullptr);
    // It is a child of sortModel, so it goes first; the other way round it would be deleted a
    // second time through this pointer.
    delete d->selectionModel;
    d->selectionModel = nullptr;
    delete d->sortModel;
    d->sortModel = nullptr;
    delete d->model;
    d->model = nullptr;
    delete d->store.data();
}

// Takes ownership of the store and deletes the one before, so a store given up here must not be
// used afterwards. The models are rebuilt and the selection is lost. Null is accepted and leaves a
// view without entries to read.
void AssetView::setStore(AssetDataStore *store)
{
    // Without this test, setting the same store again would delete it and then go on using it.
    if (store == d->store)
        return;
    if (d->model)
        d->model->setStore(nullptr);
    delete d->store.data();
    d->store = store;
    d->applyViewMode(d->viewMode);
}

AssetDataStore *AssetView::store() const
{
    return d->store;
}

// Does nothing while the view is disabled or has no store or model; the request is not remembered
// for later.
void AssetView::refresh()
{
    if (isEnabled() && d->store && d->model)
        d->store->refresh();
}

void AssetView::setViewMode(MediaMetaDataModel::ViewMode mode)
{
    d->applyViewMode(mode);
}

MediaMetaDataModel::ViewMode AssetView::viewMode() const
{
    return d->viewMode;
}

// Only the width counts. A size that differs in height alone changes nothing, since the height is
// derived.
void AssetView::setThumbnailSize(QSize size)
{
    if (size.width() == d->thumbnailSize)
        return;
    d->thumbnailSize = size.width();
    d->updateListGeometry();
}

// Lets a caller change the thumbnail size many times in a row without the model being told of each
// step. Ending the hold runs updateListGeometry(), which passes on the size reached last.
void AssetView::holdPictureSize(bool held)
{
    d->pictureSizeHeld = held;
    if (!held)
        d->updateListGeometry();
}

// The geometry is worked out again because the delegate, asked there for the picture size, now has
// another ratio.
void AssetView::setAspectRatio(const Media::AspectRatio &ratio)
{
    d->delegate->setAspectRatio(ratio);
    d->updateListGeometry();
}

QByteArray AssetView::headerState() const
{
    return d->headerOfMode()->saveState();
}

// False while the header of the mode has no columns yet, when a saved state would describe none.
bool AssetView::hasHeaderColumns() const
{
    return d->headerOfMode()->count() > 0;
}

// Restores a state from headerState(), or sets default widths for the first four sections when the
// state is empty. Call it once the mode has its model, as QHeaderView ignores sizes for sections
// that do not exist. Modes without a header skip this part.
void AssetView::setHeaderState(const QByteArray &state)
{
    const MediaMetaDataModel::ViewMode mode = d->viewMode;
    const bool headerMode = mode == MediaMetaDataModel::DetailsViewMode || mode == MediaMetaDataModel::CaptureViewMode
        || mode == MediaMetaDataModel::DirectoryViewMode;
    if (headerMode) {
        QHeaderView *header = d->headerOfMode();
        if (!state.isEmpty()) {
            header->restoreState(state);
        } else {
            const int widths[] = {200, 80, 60, 120};
            for (int section = 0; section < 4; ++section)
                header->resizeSection(section, widths[section]);
        }
    }
    // Comes last, so a valid sort order in the configuration wins over the one in the restored
    // state.
    d->onTemplateChanged();
}

// Stored first, so a mode set before there is a view is applied when applyViewMode() chooses one.
void AssetView::setDragDropMode(QAbstractItemView::DragDropMode mode)
{
    d->dragDropMode = mode;
    if (!d->currentView)
        return;
    d->currentView->setDragDropMode(mode);
    d->currentView->setAcceptDrops(mode == QAbstractItemView::DropOnly || mode == QAbstractItemView::DragDrop);
}

// Goes by the current index, the one with the keyboard focus, which can lie outside the selection;
// selectedEntries() goes by the selection itself.
AssetEntry AssetView::selectedEntry() const
{
    if (!d->selectionModel || !d->model)
        return AssetEntry();
    return d->entryAt(d->selectionModel->currentIndex());
}

QList<AssetEntry> AssetView::selectedEntries() const
{
    QList<AssetEntry> entries;
    if (!d->selectionModel || !d->model)
        return entries;
    QModelIndexList rows;
    const QModelIndexList selected = d->selectionModel->selectedIndexes();
    for (const QModelIndex &index : selected) {
        // Whole rows are selected, so a row of five columns comes as five indexes; taking column 0
        // alone counts it once.
        if (index.column() == 0)
            rows << index;
    }
    // selectedIndexes() follows the order of selecting, so the rows are sorted to give "the first
    // entry" a fixed meaning. QModelIndex compares the row number before anything else: in a tree,
    // row 0 of a later branch comes before row 3 of an earlier one.
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex &index : qAsConst(rows)) {
        const AssetEntry entry = d->entryAt(index);
        if (entry.isValid())
            entries << entry;
    }
    return entries;
}

// Takes the column's meaning from the model and the direction from the header. It gives an empty
// description without a model and for modes not listed in the switch, such as the icon mode.
Search::SortDescription AssetView::sortingBy() const
{
    if (!d->model)
        return Search::SortDescription();
    QHeaderView *header = nullptr;
    switch (d->viewMode) {
    case MediaMetaDataModel::DetailsViewMode:
        header = d->tableView->horizontalHeader();
        break;
    case MediaMetaDataModel::ListViewMode:
    case MediaMetaDataModel::CaptureViewMode:
    case MediaMetaDataModel::DirectoryViewMode:
        header = d->treeView->header();
        break;
    default:
        return Search::SortDescription();
    }
    Search::SortDescription description = d->model->columnDescription(header->sortIndicatorSection());
    description.order = header->sortIndicatorOrder();
    return description;
}

// The caller deletes the menu. While it exists, the menu slots act on the entries it was built
// for, even if the selection changes.
QMenu *AssetView::contextMenu()
{
    return d->buildContextMenu();
}

// Only the pointer is kept and it is not deleted here, so the object has to outlive this view or
// be replaced first.
void AssetView::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

void AssetView::setFeatureCheck(const std::function<bool(Qorm::Feature)> &check)
{
    d->featureCheck = check;
}

void AssetView::setDeleteRights(const std::function<DeleteRights()> &rights)
{
    d->deleteRights = rights;
}

void AssetView::setScanSender(const std::function<void(const AssetScanData &)> &sender)
{
    d->scanSender = sender;
}

void AssetView::setLogEntryFetch(const std::function<QList<Qorm::LogEntryData>(int)> &fetch)
{
    d->logEntryFetch = fetch;
}

void AssetView::setLogImport(const LogImport &import)
{
    d->logImport = import;
}

QMenu *AssetView::columnMenu() const
{
    return d->buildColumnMenu();
}

// Acts on the view now shown; the other two are not passed on.
bool AssetView::increaseFontSize()
{
    increaseWidgetFontSize(d->currentView);
    return true;
}

bool AssetView::decreaseFontSize()
{
    decreaseWidgetFontSize(d->currentView);
    return true;
}

#include "AssetView.moc"
