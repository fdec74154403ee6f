/*
 * Filters rows by asking the source ProjectModel and sorts by folder first, then by name; what
 * setFilter stores takes effect through invalidateFilter.
 */
#include "ui/projects/ProjectSortModel.h"

#include "ui/projects/ProjectModel.h"

ProjectSortModel::ProjectSortModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void ProjectSortModel::setFilter(const QString &text, bool sequences, bool clips, bool files)
{
    m_text = text;
    m_sequences = sequences;
    m_clips = clips;
    m_files = files;
    invalidateFilter();
}

bool ProjectSortModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *model = qobject_cast<const ProjectModel *>(sourceModel());
    // Without a ProjectModel as its source the proxy shows no row.
    if (!model)
        return false;
    return model->shouldDisplay(model->index(sourceRow, 0, sourceParent), m_text, m_sequences, m_clips, m_files);
}

bool ProjectSortModel::filterAcceptsColumn(int, const QModelIndex &) const
{
    return true;
}

bool ProjectSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool leftFolder = left.data(ProjectModel::IsFolderRole).toBool();
    const bool rightFolder = right.data(ProjectModel::IsFolderRole).toBool();
    // When just one of the two is a folder, leftFolder is the answer: folder against clip gives
    // true, clip against folder false.
    if (leftFolder != rightFolder)
        return leftFolder;
    return QString::localeAwareCompare(left.data().toString(), right.data().toString()) < 0;
}
