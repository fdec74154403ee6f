#pragma once

#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/metadata/CustomMetaDataUIGroupData.h"

#include <QList>
#include <QPoint>
#include <QSize>

namespace Qorm {

// One group of a template's panel with its fields and its cell on the grid (x is the column,
// y the row).
struct CustomMetaDataUILayout
{
    CustomMetaDataUIGroupData group;
    QList<CustomMetaDataFieldData> groupFields;
    int gridRow = 0;
    int gridColumn = 0;
    int gridRowSpan = 1;
    int gridColumnSpan = 1;

    bool intersects(QPoint point, QSize size) const;
};

// The first point at or right of the given one, in its row, where a rectangle of the size
// overlaps no layout's cell.
QPoint findFreePosition(const QList<CustomMetaDataUILayout> &layouts, QPoint point, QSize size);

// A template's fields laid out in its groups; fields without a group share one more layout.
class CustomMetaDataUIGrid
{
public:
    CustomMetaDataUIGrid() = default;
    CustomMetaDataUIGrid(const QList<CustomMetaDataFieldData> &fields, const QList<CustomMetaDataUIGroupData> &groups);

    int rows() const { return 1; }
    int columns() const { return 1; }

    QList<CustomMetaDataUILayout> layouts;
};

} // namespace Qorm
