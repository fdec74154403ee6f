#include "ui/projects/ProjectView.h"

#include "ui/projects/ProjectModel.h"
#include "ui/projects/ProjectSortModel.h"

#include <QHeaderView>
#include <QMouseEvent>

class ProjectView::ProjectViewPrivate : public QObject
{
    Q_OBJECT

public:
    explicit ProjectViewPrivate(ProjectView *owner)
        : QObject(owner)
        , view(owner)
    {
        resetModels({});
    }

    ~ProjectViewPrivate() override
    {
        delete sortModel;
        delete model;
    }

    void resetModels(const QList<Qorm::ProjectData> &projects)
    {
        // The view lets go of the old pair before it goes.
        ProjectModel *oldModel = model;
        ProjectSortModel *oldSort = sortModel;
        model = new ProjectModel(projects);
        sortModel = new ProjectSortModel;
        sortModel->setSourceModel(model);
        sortModel->setDynamicSortFilter(true);
        sortModel->sort(0, Qt::AscendingOrder);
        sortModel->setSortLocaleAware(true);
        view->setModel(sortModel);
        delete oldSort;
        delete oldModel;
    }

    QModelIndexList selectedSourceIndexes() const
    {
        QModelIndexList indexes;
        if (!view->selectionModel())
            return indexes;
        for (const QModelIndex &row : view->selectionModel()->selectedRows(0)) {
            const QModelIndex source = sortModel->mapToSource(row);
            if (source.isValid())
                indexes << source;
        }
        return indexes;
    }

public slots:
    void onItemActivated(const QModelIndex &sortIndex)
    {
        const QModelIndex source = sortModel->mapToSource(sortIndex);
        if (!source.isValid())
            return;
        const AssetEntry entry = model->entry(source);
        if (entry.sequence || entry.clip || entry.image || entry.file)
            emit view->entryChosen(entry);
    }

public:
    ProjectView *view;
    ProjectModel *model = nullptr;
    ProjectSortModel *sortModel = nullptr;
};

ProjectView::ProjectView(QWidget *parent)
    : QTreeView(parent)
    , d(new ProjectViewPrivate(this))
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(true);
    setDropIndicatorShown(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int section = 1; section < 5; ++section)
        header()->setSectionResizeMode(section, QHeaderView::ResizeToContents);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QAbstractItemView::activated, d, &ProjectViewPrivate::onItemActivated);
    setProject(Qorm::ProjectData());
}

ProjectView::~ProjectView()
{
    // The models go before the view's own teardown reads them.
    setModel(nullptr);
}

void ProjectView::setProject(const Qorm::ProjectData &project)
{
    if (!project.isValid()) {
        d->resetModels({});
        return;
    }
    d->resetModels({project});
    const QModelIndex row = d->model->projectIndex(project);
    if (!row.isValid())
        return;
    d->model->forceFetchMore(row);
    const QModelIndex shown = d->sortModel->mapFromSource(row);
    if (!shown.isValid())
        return;
    setRootIndex(shown);
    expand(shown);
}

void ProjectView::setProjects(const QList<Qorm::ProjectData> &projects)
{
    d->resetModels(projects);
}

void ProjectView::addProject(const Qorm::ProjectData &project)
{
    d->model->addProject(project);
}

void ProjectView::removeProject(const Qorm::ProjectData &project)
{
    d->model->removeProject(project);
}

void ProjectView::updateProject(const Qorm::ProjectData &project)
{
    d->model->updateProject(project);
}

void ProjectView::highlightEntry(const AssetEntry &entry)
{
    if (!entry.hasValidSequence())
        return;
    const QModelIndex row = d->model->findEntry(entry);
    if (!row.isValid())
        return;
    const QModelIndex shown = d->sortModel->mapFromSource(row);
    if (!shown.isValid())
        return;
    selectionModel()->clearSelection();
    selectionModel()->select(shown, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ProjectView::setFilter(const QString &text, bool sequences, bool clips, bool files)
{
    d->sortModel->setFilter(text, sequences, clips, files);
}

QList<AssetEntry> ProjectView::selectedEntries() const
{
    QList<AssetEntry> entries;
    for (const QModelIndex &index : d->selectedSourceIndexes())
        entries << d->model->entry(index);
    return entries;
}

ProjectModel *ProjectView::projectModel() const
{
    return d->model;
}

ProjectSortModel *ProjectView::sortModel() const
{
    return d->sortModel;
}

QModelIndex ProjectView::targetIndex() const
{
    if (selectionModel() && selectionModel()->selectedRows(0).size() == 1 && selectionModel()->currentIndex().isValid())
        return d->sortModel->mapToSource(selectionModel()->currentIndex());
    const QList<Qorm::ProjectData> projects = d->model->projects();
    if (projects.size() == 1)
        return d->model->projectIndex(projects.first());
    return QModelIndex();
}

bool ProjectView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (trigger == QAbstractItemView::DoubleClicked && event && index.isValid()) {
        const QVariant hint = model()->data(index, Qt::SizeHintRole);
        const QSize size = hint.canConvert<QSize>() ? hint.toSize() : QSize(-1, -1);
        const QRect icon(visualRect(index).topLeft(), size);
        const QPoint position = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        if (icon.contains(position)) {
            d->onItemActivated(index);
            return true;
        }
    }
    return QTreeView::edit(index, trigger, event);
}

#include "ProjectView.moc"
