/*
 * Shows a folder tree in a widget and turns activation and the context menu into signals for the
 * host. One private QObject, a child of the widget, holds the model, the view and the remembered
 * state; its base layer does the plain work and the layer above it wraps the model reset. A
 * refresh is queued, notes the expanded and current folders, swaps in a new model, and then works
 * through the noted folders one at a time as directoryLoaded arrives. The selection comes back
 * last, followed by restored(). The volumes path is shared by all browsers.
 */
#include "ui/browsers/DirBrowser.h"

#include "LibraryLogging.h"

#include "ui/sessions/AdminServer.h"
#include "ui/shared/MediaDirModel.h"
#include "ui/style/SplashScreen.h"
#include "ui/widgets/HighlightedTreeView.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString &volumes()
{
    static QString path = QStringLiteral("/");
    return path;
}

} // namespace

// The model, the tree and the plain behaviour.
class DirBrowserBase : public QObject
{
    Q_OBJECT

public:
    explicit DirBrowserBase(DirBrowser *owner);

    QMenu *buildContextMenu();
    void selectDirectory(const QDir &dir);

    DirBrowser *owner;
    MediaDirModel *model = nullptr;
    QString lastActivated;
    QVBoxLayout *layout = nullptr;
    HighlightedTreeView *treeView = nullptr;
    std::function<bool()> devicesFeature
        = [] { return Admin::Server::instance()->isFeatureEnabled(Qorm::FeatureDevices); };

public slots:
    virtual void resetModel();
    void dirActivated(const QModelIndex &index);
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onCustomContextMenuRequested(const QPoint &point);
    void onSearchForDevices();
};

// Remembers the expanded folders and the selection across a reset and puts them back.
class DirBrowserRestorable : public DirBrowserBase
{
    Q_OBJECT

public:
    using DirBrowserBase::DirBrowserBase;

    QStringList expandedFolders;
    QString selectedFolder;

public slots:
    void resetModel() override;
    void setExpandedFolder(const QString &dir);

private:
    void collectExpanded(const QModelIndex &parent);
};

class DirBrowser::DirBrowserPrivate : public DirBrowserRestorable
{
public:
    using DirBrowserRestorable::DirBrowserRestorable;
};

DirBrowserBase::DirBrowserBase(DirBrowser *widget)
    : QObject(widget)
    , owner(widget)
{
    if (owner->objectName().isEmpty())
        owner->setObjectName(QStringLiteral("DirBrowser"));
    owner->resize(427, 192);
    layout = new QVBoxLayout(owner);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    treeView = new HighlightedTreeView(owner);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setAccessibleName(tr("Folders"));
    treeView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    treeView->setMinimumSize(0, 10);
    layout->addWidget(treeView);
}

void DirBrowserBase::resetModel()
{
    // A view without a model has no selection model yet, as on the first call. The handler comes
    // off before the swap, so it does not see indexes of the outgoing model.
    if (QItemSelectionModel *selection = treeView->selectionModel()) {
        disconnect(selection, &QItemSelectionModel::currentChanged, this, &DirBrowserBase::currentChanged);
        treeView->clearSelection();
    }
    MediaDirModel *previous = model;
    model = new MediaDirModel(this);
    model->setRootPath(volumes());
    // setModel() gives the view a new selection model, so the connection below has to be made
    // after it; the old model is deleted only once the view has let go of it.
    treeView->setModel(model);
    treeView->header()->hide();
    treeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(treeView->selectionModel(), &QItemSelectionModel::currentChanged, this, &DirBrowserBase::currentChanged);
    treeView->setRootIndex(model->index(volumes()));
    delete previous;
}

void DirBrowserBase::selectDirectory(const QDir &dir)
{
    const QString path = dir.absolutePath() + QLatin1Char('/');
    qCDebug(lcLibrary) << "setDirectory" << path;
    if (!QDir(path).exists()) {
        qCDebug(lcLibrary) << " - skipping non-existent directory";
        return;
    }
    qCDebug(lcLibrary) << " - root:" << model->filePath(treeView->rootIndex());
    const QModelIndex index = model->index(path);
    if (!index.isValid())
        return;
    treeView->highlightRow(index);
    treeView->scrollTo(index);
    treeView->setCurrentIndex(index);
    treeView->selectionModel()->select(index, QItemSelectionModel::Select);
    // setCurrentIndex() emits currentChanged only when the current index really changes; this
    // write covers a folder that was already current.
    model->setData(index, QVariant(), MediaDirModel::HighlightRole);
}

// A device counts as a leaf: it is reported but not folded open or shut.
void DirBrowserBase::dirActivated(const QModelIndex &index)
{
    const QString path = model->filePath(index);
    lastActivated = path;
    const bool isDevice = model->checkForDevice(index);
    if (!isDevice)
        treeView->setExpanded(index, !treeView->isExpanded(index));
    qCDebug(lcLibrary) << " - dir activated:" << path;
    emit owner->dirChosen(QDir(path), isDevice);
}

void DirBrowserBase::currentChanged(const QModelIndex &current, const QModelIndex &)
{
    model->setData(current, QVariant(), MediaDirModel::HighlightRole);
}

QMenu *DirBrowserBase::buildContextMenu()
{
    if (!devicesFeature())
        return nullptr;
    const QModelIndex current = treeView->selectionModel()->currentIndex();
    if (!current.isValid())
        return nullptr;
    auto *menu = new QMenu(treeView);
    menu->addAction(tr("Search '%1' for Devices...").arg(model->data(current, Qt::DisplayRole).toString()), this,
        &DirBrowserBase::onSearchForDevices);
    return menu;
}

void DirBrowserBase::onCustomContextMenuRequested(const QPoint &point)
{
    QMenu *menu = buildContextMenu();
    if (!menu)
        return;
    // exec() runs its own event loop, in which the view may be destroyed and take the menu with
    // it; the guard is then null and the delete does nothing.
    QPointer<QMenu> guard(menu);
    menu->exec(treeView->mapToGlobal(point));
    delete guard.data();
}

void DirBrowserBase::onSearchForDevices()
{
    const QModelIndex current = treeView->selectionModel()->currentIndex();
    if (current.isValid())
        emit owner->dirChosenForWalk(QDir(model->filePath(current)));
}

// Walks depth first and lists a parent before its children: with /a, /a/b and /c expanded the list
// is /a, /a/b, /c. Restoring in that order asks for a parent before its child. Collapsed folders
// are not entered, so expanded ones below them are not remembered.
void DirBrowserRestorable::collectExpanded(const QModelIndex &parent)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (child.isValid() && treeView->isExpanded(child)) {
            expandedFolders << model->filePath(child);
            collectExpanded(child);
        }
    }
}

// The folders and the selection have to be read before the base reset, which deletes the model
// they come from.
void DirBrowserRestorable::resetModel()
{
    expandedFolders.clear();
    if (model)
        collectExpanded(model->index(model->rootPath()));
    selectedFolder = model ? model->filePath(treeView->currentIndex()) : QString();
    qCDebug(lcLibrary) << "DirBrowserRestorable -"
                       << "Expanded Folders:" << expandedFolders << "Selected Folder:" << selectedFolder;
    DirBrowserBase::resetModel();
    if (expandedFolders.isEmpty()) {
        if (!selectedFolder.isEmpty())
            selectDirectory(QDir(selectedFolder));
        emit owner->restored();
        return;
    }
    connect(model, &QFileSystemModel::directoryLoaded, this, &DirBrowserRestorable::setExpandedFolder);
    model->fetchMore(model->index(expandedFolders.first()));
}

// Runs for each folder the new model reports as loaded, on the list or not. With /a and /a/b
// noted, loading /a expands it and requests /a/b; loading /a/b empties the list, and the selection
// and restored() follow.
void DirBrowserRestorable::setExpandedFolder(const QString &dir)
{
    treeView->expand(model->index(dir));
    expandedFolders.removeAll(dir);
    if (expandedFolders.isEmpty()) {
        // From here on, folders the user opens load without coming through this slot.
        disconnect(model, &QFileSystemModel::directoryLoaded, this, &DirBrowserRestorable::setExpandedFolder);
        if (!selectedFolder.isEmpty())
            selectDirectory(QDir(selectedFolder));
        emit owner->restored();
        return;
    }
    model->fetchMore(model->index(expandedFolders.first()));
}

DirBrowser::DirBrowser(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , AbstractTextZoomInterface(this)
    , d(new DirBrowserPrivate(this))
{
    connect(d->treeView, &QAbstractItemView::activated, d, &DirBrowserBase::dirActivated);
    // dirActivated() does the toggling; the view's own expansion on a double click would undo it.
    d->treeView->setExpandsOnDoubleClick(false);
    // The qualified call skips the override: there is no place to restore yet, so restored() is
    // not emitted.
    d->DirBrowserBase::resetModel();
    d->treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->treeView, &QWidget::customContextMenuRequested, d, &DirBrowserBase::onCustomContextMenuRequested);
    if (SplashScreen *splash = SplashScreen::instance())
        splash->setMessage(tr("Initializing Directory Browser..."));
}

DirBrowser::~DirBrowser() = default;

void DirBrowser::setVolumesPath(const QString &path)
{
    volumes() = path;
}

QString DirBrowser::volumesPath()
{
    return volumes();
}

void DirBrowser::setStartingDirectory(const QDir &dir)
{
    d->treeView->setRootIndex(d->model->index(dir.absolutePath()));
    d->selectDirectory(dir);
}

void DirBrowser::setDirectory(const QDir &dir)
{
    d->selectDirectory(dir);
}

QDir DirBrowser::currentDirectory() const
{
    return QDir(d->lastActivated);
}

bool DirBrowser::refresh()
{
    qCDebug(lcLibrary) << "DirBrowser::refresh()";
    // With d as the context, a reset still queued when the browser goes is dropped.
    QTimer::singleShot(0, d, &DirBrowserPrivate::resetModel);
    return true;
}

void DirBrowser::setDevicesFeature(std::function<bool()> enabled)
{
    d->devicesFeature = std::move(enabled);
}

QMenu *DirBrowser::contextMenu()
{
    return d->buildContextMenu();
}

HighlightedTreeView *DirBrowser::treeView() const
{
    return d->treeView;
}

// Each reset deletes the model and makes another, so the pointer must not be kept across a
// refresh.
MediaDirModel *DirBrowser::model() const
{
    return d->model;
}

#include "DirBrowser.moc"
