/*
 * Checks how metadata groups and their fields are laid out as cells of a grid, how the next free
 * cell in a row is found, and how a group reads, writes and guards its values. Building a grid
 * gives each group a layout, moves it right when its cell is taken, and puts the fields with its
 * id into it. Fields without a group get a layout of their own. The helpers build small inputs and
 * reduce a grid to short lists for comparison. Coordinates come in two orders: cell() and the
 * "row,column" texts put the row first, while QPoint and QSize put the column first.
 */
#include "records/metadata/CustomMetaDataUIGrid.h"

#include "GoldenJson.h"

#include <QtTest>

#include <limits>

using Qorm::CustomMetaDataFieldData;
using Qorm::CustomMetaDataUIGrid;
using Qorm::CustomMetaDataUIGroupData;
using Qorm::CustomMetaDataUILayout;

// Qt Test carries column values through the metatype system, so this must come before addColumn
// and QFETCH use the list, and outside any namespace.
Q_DECLARE_METATYPE(QList<Qorm::CustomMetaDataUILayout>)

namespace {

// Goes through fromJSON because the setters refuse negative positions, which the grid test needs.
// It also leaves the group without dirty marks, and its spans are 0 because their keys are absent.
CustomMetaDataUIGroupData group(int id, int row, int column)
{
    CustomMetaDataUIGroupData data;
    data.fromJSON(QVariantMap {{"custom_metadata_group_id", id}, {"row", row}, {"column", column}, {"name", "g"}});
    return data;
}

// Row and column keep their defaults, which sort ahead of row 0; fields made here are ordered by
// name among themselves.
CustomMetaDataFieldData field(int id, int uiGroup, const QString &name = QString())
{
    CustomMetaDataFieldData data;
    data.setCustomFieldID(id);
    data.setUIGroup(uiGroup);
    data.setName(name);
    return data;
}

CustomMetaDataUILayout cell(int row, int column, int rowSpan = 1, int columnSpan = 1)
{
    CustomMetaDataUILayout layout;
    layout.gridRow = row;
    layout.gridColumn = column;
    layout.gridRowSpan = rowSpan;
    layout.gridColumnSpan = columnSpan;
    return layout;
}

// Where each layout sits, as "row,column" texts in order.
QStringList cells(const CustomMetaDataUIGrid &grid)
{
    QStringList texts;
    for (const CustomMetaDataUILayout &layout : grid.layouts)
        texts << QStringLiteral("%1,%2").arg(layout.gridRow).arg(layout.gridColumn);
    return texts;
}

QList<int> fieldIds(const CustomMetaDataUILayout &layout)
{
    QList<int> ids;
    for (const CustomMetaDataFieldData &data : layout.groupFields)
        ids << data.customFieldID();
    return ids;
}

} // namespace

class TestCustomUIGrid : public QObject
{
    Q_OBJECT

private slots:
    void groupJson();
    void groupSettersNeedAnId();
    void groupSetterRanges();
    void findFreePosition_data();
    void findFreePosition();
    void farAwayCellsNeedNoSteps();
    void gridCells();
    void gridFields();
    void gridWithoutGroups();
};

void TestCustomUIGrid::groupJson()
{
    CustomMetaDataUIGroupData data;
    // Must come before the other setters, which return false while the group has no id. It adds no
    // mark itself.
    data.setGroupID(5);
    QVERIFY(data.setName(QStringLiteral("Shot")));
    QVERIFY(data.setRow(1));
    QVERIFY(data.setColumn(2));
    QVERIFY(data.setRowSpan(3));
    QVERIFY(data.setColumnSpan(2));
    QCOMPARE_GOLDEN(data.toJSON(0), "records/metadata/golden/ui-group-full.json");
    QCOMPARE(data.dirty(), (QSet<int> {1, 2, 3, 4, 5}));
    QCOMPARE(
        data.toJSON(CustomMetaDataUIGroupData::DirtyOnly).toMap(), (QVariantMap {{"custom_metadata_group_id", 5}}));

    CustomMetaDataUIGroupData read;
    read.fromJSON(GoldenJson::load("records/metadata/golden/ui-group-full.json").toVariant());
    // Reading leaves a group clean, unlike a custom field, which marks the keys it reads.
    QVERIFY(!read.isDirty());
    QCOMPARE_GOLDEN(read.toJSON(0), "records/metadata/golden/ui-group-full.json");

    CustomMetaDataUIGroupData sparse;
    // Absent keys are read as 0, spans included, and the negative row is left out when writing.
    sparse.fromJSON(QVariantMap {{"row", -1}});
    QCOMPARE(sparse.id(), 0);
    QCOMPARE(sparse.rowSpan(), 0);
    QCOMPARE(sparse.columnSpan(), 0);
    QCOMPARE(sparse.toJSON(0).toMap(),
        (QVariantMap {{"custom_metadata_group_id", 0}, {"column", 0}, {"row_span", 0}, {"column_span", 0}}));
    // A group that was never read differs: its spans are 1, and its unset id is not written.
    QCOMPARE(CustomMetaDataUIGroupData().toJSON(0).toMap(),
        (QVariantMap {{"row", 0}, {"column", 0}, {"row_span", 1}, {"column_span", 1}}));
}

void TestCustomUIGrid::groupSettersNeedAnId()
{
    CustomMetaDataUIGroupData data;
    // A refused call returns false, stores nothing and marks nothing, as the row still being 0
    // shows.
    QVERIFY(!data.setName(QStringLiteral("x")));
    QVERIFY(!data.setRow(3));
    QVERIFY(!data.setColumn(3));
    QVERIFY(!data.setRowSpan(3));
    QVERIFY(!data.setColumnSpan(3));
    QVERIFY(!data.isDirty());
    QCOMPARE(data.row(), 0);
    data.setGroupID(2);
    QVERIFY(data.isValid());
    QVERIFY(data.setRow(3));
    // The rows differ, 3 against 9, so equality rests on the id and says nothing about the
    // position.
    QVERIFY(data == group(2, 9, 9));
}

void TestCustomUIGrid::groupSetterRanges()
{
    CustomMetaDataUIGroupData data = group(1, 0, 0);
    // Setting the value already held succeeds without a mark, so true means accepted and not
    // changed.
    QVERIFY(data.setRow(0));
    QVERIFY(!data.isDirty());
    // Positions start at 0 and spans at 1; values below that are refused and the old ones stay.
    QVERIFY(!data.setRow(-1));
    QVERIFY(!data.setRowSpan(0));
    QVERIFY(data.setRowSpan(1)); // read as 0 without the key
    QVERIFY(!data.setName(QString()));
    QCOMPARE(data.name(), QStringLiteral("g"));
    QCOMPARE(data.dirty(), QSet<int> {CustomMetaDataUIGroupData::RowSpan});
}

void TestCustomUIGrid::findFreePosition_data()
{
    QTest::addColumn<QList<CustomMetaDataUILayout>>("layouts");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("empty") << QList<CustomMetaDataUILayout> {} << QPoint(3, 2) << QSize(1, 1) << QPoint(3, 2);
    QTest::newRow("taken") << QList<CustomMetaDataUILayout> {cell(0, 0)} << QPoint(0, 0) << QSize(1, 1) << QPoint(1, 0);
    // Row 0 is taken at columns 0, 1 and 2, so the search ends at 3. The cell at column 3 lies in
    // row 1 and does not block it.
    QTest::newRow("run of cells, out of order")
        << QList<CustomMetaDataUILayout> {cell(0, 2), cell(0, 0), cell(0, 1), cell(1, 3)} << QPoint(0, 0) << QSize(1, 1)
        << QPoint(3, 0);
    // The cell covers columns 1 to 4, so a start at 2 lands inside it and moves to 5.
    QTest::newRow("wide cell") << QList<CustomMetaDataUILayout> {cell(0, 1, 1, 4)} << QPoint(2, 0) << QSize(1, 1)
                               << QPoint(5, 0);
    // Three rows from row 0 reach row 2, so the cell blocks the request even though it starts
    // higher up.
    QTest::newRow("tall cell from above")
        << QList<CustomMetaDataUILayout> {cell(0, 0, 3, 1)} << QPoint(0, 2) << QSize(1, 1) << QPoint(1, 2);
    // Three columns from 1, 2 or 3 would each cover column 3, so the first fit starts at 4.
    QTest::newRow("wide request") << QList<CustomMetaDataUILayout> {cell(0, 3)} << QPoint(1, 0) << QSize(3, 1)
                                  << QPoint(4, 0);
    // Columns 1 and 2 are free between the two cells, exactly the width asked for.
    QTest::newRow("gap fits") << QList<CustomMetaDataUILayout> {cell(0, 0), cell(0, 3)} << QPoint(0, 0) << QSize(2, 1)
                              << QPoint(1, 0);
    QTest::newRow("other row") << QList<CustomMetaDataUILayout> {cell(1, 0)} << QPoint(0, 0) << QSize(1, 1)
                               << QPoint(0, 0);
}

// The loops test the expected point itself, so a table row with a wrong answer fails even if the
// function agrees with it. They walk column by column, so huge coordinates belong in the separate
// test below.
void TestCustomUIGrid::findFreePosition()
{
    QFETCH(QList<CustomMetaDataUILayout>, layouts);
    QFETCH(QPoint, point);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QCOMPARE(Qorm::findFreePosition(layouts, point, size), expected);
    // The answer is free, and every column before it in the row is not.
    for (const CustomMetaDataUILayout &layout : layouts)
        QVERIFY(!layout.intersects(expected, size));
    for (int column = point.x(); column < expected.x(); ++column) {
        const bool blocked = std::any_of(layouts.cbegin(), layouts.cend(),
            [&](const CustomMetaDataUILayout &layout) { return layout.intersects(QPoint(column, point.y()), size); });
        QVERIFY(blocked);
    }
}

void TestCustomUIGrid::farAwayCellsNeedNoSteps()
{
    // Cells as wide as a server may send: the search ends at once, with no step per column.
    const QList<CustomMetaDataUILayout> layouts {cell(0, 0, 1, 2000000000), cell(0, 2000000000, 1, 100000000)};
    QCOMPARE(Qorm::findFreePosition(layouts, QPoint(0, 0), QSize(1, 1)), QPoint(2100000000, 0));
    // A row filled to the end of int gives its last column instead of overflowing.
    const QList<CustomMetaDataUILayout> full {cell(0, 0, 1, std::numeric_limits<int>::max())};
    QCOMPARE(Qorm::findFreePosition(full, QPoint(5, 0), QSize(1, 1)).x(), std::numeric_limits<int>::max());
}

void TestCustomUIGrid::gridCells()
{
    // Group 2 asks for the cell of group 1 and moves to 0,1. The field with group 0 belongs to no
    // group, so a fourth layout with an unset group id follows in the last row, at the first free
    // column after group 3.
    const CustomMetaDataUIGrid grid({field(1, 0)}, {group(1, 0, 0), group(2, 0, 0), group(3, 1, 0)});
    QCOMPARE(cells(grid), (QStringList {"0,0", "0,1", "1,0", "1,1"}));
    QCOMPARE(grid.layouts.last().group.id(), -1);
    QCOMPARE(grid.layouts.last().gridRowSpan, 1);

    // Negative positions are raised to 0 separately for row and column.
    const CustomMetaDataUIGrid negative({}, {group(1, -2, -5)});
    QCOMPARE(cells(negative), QStringList {"0,0"});

    // The group's own spans stay in its copy and do not widen the cell.
    CustomMetaDataUIGroupData wide = group(4, 0, 0);
    // If this widened the cell, group 5 would be pushed from column 1 to column 3.
    wide.setColumnSpan(3);
    const CustomMetaDataUIGrid spans({}, {wide, group(5, 0, 1)});
    QCOMPARE(cells(spans), (QStringList {"0,0", "0,1"}));
    QCOMPARE(spans.layouts.first().group.columnSpan(), 3);
}

void TestCustomUIGrid::gridFields()
{
    CustomMetaDataFieldData b = field(10, 1, "b");
    b.setUIGroupRow(1);
    CustomMetaDataFieldData a = field(11, 1, "a");
    a.setUIGroupRow(0);
    // Two groups share id 1: the first takes all its fields and the second stays empty, so no
    // field appears twice. Field 12 names group 7, which is not in the list, and is dropped rather
    // than treated as ungrouped.
    const CustomMetaDataUIGrid grid(
        {b, field(12, 7), a, field(13, 2), field(14, 1, "c")}, {group(1, 0, 0), group(1, 0, 1), group(2, 1, 0)});
    QCOMPARE(grid.layouts.size(), 3); // no ungrouped layout
    QCOMPARE(fieldIds(grid.layouts.at(0)), (QList<int> {14, 11, 10})); // unplaced first, then by row
    QVERIFY(grid.layouts.at(1).groupFields.isEmpty());
    QCOMPARE(fieldIds(grid.layouts.at(2)), QList<int> {13});

    // Groups without fields keep their layouts, so the grid can show empty groups.
    const CustomMetaDataUIGrid noFields({}, {group(1, 0, 0), group(2, 0, 1)});
    QCOMPARE(noFields.layouts.size(), 2);
    QVERIFY(noFields.layouts.at(0).groupFields.isEmpty());
}

void TestCustomUIGrid::gridWithoutGroups()
{
    // Both -1 and 0 count as no group, so these two fields share the single layout.
    const CustomMetaDataUIGrid grid({field(1, -1, "z"), field(2, 0, "a"), field(3, 7)}, {});
    QCOMPARE(cells(grid), QStringList {"0,0"});
    QCOMPARE(fieldIds(grid.layouts.first()), (QList<int> {2, 1})); // by name; group 7 does not exist
    // A default-constructed grid has no layout at all, not even an ungrouped one.
    QCOMPARE(CustomMetaDataUIGrid().layouts.size(), 0);
    QCOMPARE(grid.rows(), 1);
    QCOMPARE(grid.columns(), 1);
}

QTEST_GUILESS_MAIN(TestCustomUIGrid)
#include "tst_customuigrid.moc"
