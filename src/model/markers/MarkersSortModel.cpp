#include "MarkersSortModel.h"

namespace Markers {

// TODO(markers sort model): placeholder until the order is written.
MarkersSortModel::MarkersSortModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

MarkersSortModel::~MarkersSortModel() = default;

QVariant MarkersSortModel::data(const QModelIndex &index, int role) const
{
    return QSortFilterProxyModel::data(index, role);
}

bool MarkersSortModel::filterAcceptsRow(int, const QModelIndex &) const
{
    return true;
}

bool MarkersSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace Markers
