#include "MarkersSortModel.h"

#include "MarkersModel.h"

#include "media/core/TimecodePeriod.h"
#include "media/core/TimecodePeriodOrder.h"

namespace Markers {

MarkersSortModel::MarkersSortModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

MarkersSortModel::~MarkersSortModel()
{
    sequence.reset();
}

QVariant MarkersSortModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && index.column() == MarkersModel::ColumnNumber
        && (role == Qt::DisplayRole || role == Qt::UserRole)) {
        // Rows are numbered as they are shown, whichever way they are sorted.
        const int number = sortOrder() == Qt::AscendingOrder ? index.row() + 1 : rowCount() - index.row();
        return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    }
    return QSortFilterProxyModel::data(index, role);
}

bool MarkersSortModel::filterAcceptsRow(int, const QModelIndex &) const
{
    return true;
}

bool MarkersSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = qobject_cast<const MarkersModel *>(sourceModel());
    if (!model || !left.isValid() || !right.isValid())
        return false;
    const MarkerListEntry a = model->entry(left);
    const MarkerListEntry b = model->entry(right);
    switch (left.column()) {
    case MarkersModel::ColumnNumber:
    case MarkersModel::ColumnTime: {
        // A strict order for every time, also those outside the sequence's period.
        const Media::TimecodePeriod period = sequence
            ? Media::TimecodePeriod(sequence->timecodeStart(), sequence->timecodeEnd())
            : Media::TimecodePeriod();
        return Media::timeLessInPeriod(period, a.time, b.time);
    }
    case MarkersModel::ColumnColour:
        return a.color.hue() < b.color.hue();
    case MarkersModel::ColumnComment:
        return a.comment < b.comment;
    default:
        return QSortFilterProxyModel::lessThan(left, right);
    }
}

} // namespace Markers
