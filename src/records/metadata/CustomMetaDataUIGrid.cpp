#include "records/metadata/CustomMetaDataUIGrid.h"
#include "LibraryLogging.h"

#include <QRect>

#include <algorithm>
#include <limits>

namespace Qorm {

namespace {

// Rectangles in 64 bits: cells and points come from the server and may lie near the ends of
// int, where QRect's own arithmetic would overflow.
struct Span
{
    qint64 left;
    qint64 top;
    qint64 width;
    qint64 height;

    bool intersects(const Span &other) const
    {
        if (width <= 0 || height <= 0 || other.width <= 0 || other.height <= 0)
            return false;
        return left < other.left + other.width && other.left < left + width && top < other.top + other.height
            && other.top < top + height;
    }
};

Span cellOf(const CustomMetaDataUILayout &layout)
{
    return {layout.gridColumn, layout.gridRow, layout.gridColumnSpan, layout.gridRowSpan};
}

} // namespace

bool CustomMetaDataUILayout::intersects(QPoint point, QSize size) const
{
    return cellOf(*this).intersects({point.x(), point.y(), size.width(), size.height()});
}

QPoint findFreePosition(const QList<CustomMetaDataUILayout> &layouts, QPoint point, QSize size)
{
    // Every column from the point up to the right edge of a cell it overlaps overlaps that
    // same cell, so the search jumps past the cell instead of stepping column by column: the
    // same answer in at most one step per layout.
    qint64 column = point.x();
    for (;;) {
        const Span wanted {column, point.y(), size.width(), size.height()};
        const auto blocking = std::find_if(layouts.cbegin(), layouts.cend(),
            [&](const CustomMetaDataUILayout &layout) { return cellOf(layout).intersects(wanted); });
        if (blocking == layouts.cend())
            break;
        const Span cell = cellOf(*blocking);
        column = cell.left + cell.width;
        if (column > std::numeric_limits<int>::max()) {
            qCWarning(lcLibrary) << "findFreePosition: no free column left of the end of the row" << point.y();
            column = std::numeric_limits<int>::max();
            break;
        }
    }
    return QPoint(int(column), point.y());
}

CustomMetaDataUIGrid::CustomMetaDataUIGrid(
    const QList<CustomMetaDataFieldData> &fields, const QList<CustomMetaDataUIGroupData> &groups)
{
    int lastRow = 0;
    int lastRowColumn = 0;
    for (const CustomMetaDataUIGroupData &group : groups) {
        qCDebug(lcLibrary) << "group:" << group.name() << group.row() << group.column();
        const QPoint cell
            = findFreePosition(layouts, QPoint(std::max(group.column(), 0), std::max(group.row(), 0)), QSize(1, 1));
        CustomMetaDataUILayout layout;
        layout.group = group;
        layout.gridRow = cell.y();
        layout.gridColumn = cell.x();
        layouts << layout;
        if (cell.y() == lastRow) {
            lastRowColumn = std::max(lastRowColumn, cell.x());
        } else if (cell.y() > lastRow) {
            lastRow = cell.y();
            lastRowColumn = cell.x();
        }
    }

    QList<CustomMetaDataFieldData> ungrouped;
    for (const CustomMetaDataFieldData &field : fields) {
        if (field.uiGroup() < 1) {
            ungrouped << field;
            continue;
        }
        const auto layout = std::find_if(layouts.begin(), layouts.end(),
            [&](const CustomMetaDataUILayout &candidate) { return candidate.group.id() == field.uiGroup(); });
        if (layout != layouts.end())
            layout->groupFields << field;
    }
    if (!ungrouped.isEmpty()) {
        const QPoint cell = findFreePosition(layouts, QPoint(lastRowColumn, lastRow), QSize(1, 1));
        CustomMetaDataUILayout layout;
        layout.groupFields = ungrouped;
        layout.gridRow = cell.y();
        layout.gridColumn = cell.x();
        layouts << layout;
    }
    for (CustomMetaDataUILayout &layout : layouts)
        customFieldSortByUIOrder(layout.groupFields);
}

} // namespace Qorm
