// The subject table: its model's numbering, editing and moves, the row-drag payload (written
// big-endian, read without trusting its count), drags driven through the view with the modal
// drag answered by the test, the buttons, and the form it is built from.
#include "FixtureResources.h"
#include "ScriptedModalCalls.h"
#include "WidgetEvents.h"

#include "ui/widgets/DropIndicatorTableView.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/InternalIndex.h"
#include "ui/widgets/MetaDataTable.h"
#include "ui/widgets/MetaDataTableUi.h"
#include "ui/widgets/SubjectModel.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

// Columns of type QList<int> travel through the meta-type system: addColumn registers them and
// QFETCH reads them back. The macro specialises a Qt template, so it stands at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Row i holds "si" and "di", so each text names the row it started in. After a move the subjects
// show the new order, which the number column cannot show because it follows the position.
QList<SubjectDescription> numbered(int count)
{
    QList<SubjectDescription> rows;
    for (int i = 0; i < count; ++i)
        rows << SubjectDescription {QStringLiteral("s%1").arg(i), QStringLiteral("d%1").arg(i)};
    return rows;
}

// The subjects of the model's rows, "" for an empty one.
QStringList subjects(const QAbstractItemModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 1).data().toString();
    return texts;
}

// Column 0 as displayed. It is read apart from the subjects so that a test can show the numbers
// still count up from the top after rows have changed places.
QStringList numbers(const QAbstractItemModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

// "s0" ... for the listed original rows, then the trailing empty row.
QStringList order(const QList<int> &rows, bool emptyRow = true)
{
    QStringList texts;
    for (int row : rows)
        texts << QStringLiteral("s%1").arg(row);
    // An editable model ends in a spare empty row and one that is not editable has none, so tests
    // of the latter pass false. For example, order({1, 0}, false) gives "s1", "s0".
    if (emptyRow)
        texts << QString();
    return texts;
}

// Each word becomes four bytes, highest first: 258 is 0x102 and gives 00 00 01 02. The bytes are
// made here without InternalIndex, so a mistake in its writer cannot also slip into the expected
// value.
QByteArray bytes(std::initializer_list<quint32> words)
{
    QByteArray result;
    for (quint32 word : words) {
        result.append(char(word >> 24));
        result.append(char(word >> 16));
        result.append(char(word >> 8));
        result.append(char(word));
    }
    return result;
}

// The caller owns the returned object; the tests put it in a QScopedPointer.
QMimeData *payload(const QByteArray &data, const QString &type = InternalIndex::mimeType())
{
    auto *mime = new QMimeData;
    mime->setData(type, data);
    return mime;
}

// A table shown at a size that leaves room below its rows.
struct Table
{
    // The table gets the address of calls before a test can start a drag. view and model are
    // borrowed from the table: they are looked up once here and not deleted by the fixture.
    Table()
    {
        table.resize(420, 420);
        table.setModalCalls(&calls);
        view = table.findChild<DropIndicatorTableView *>(QStringLiteral("tableView"));
        model = qobject_cast<SubjectModel *>(view->model());
    }
    // Clicks, typing and drags need the window on screen with its rows laid out. A failing QVERIFY
    // returns from this helper alone, so the calling test carries on after the failure has been
    // recorded.
    void show()
    {
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
    }
    // Finds the button by its object name, and gives null when the form has no such child. click()
    // does not check for that; form() does.
    ImageButton *button(const char *name) { return table.findChild<ImageButton *>(QLatin1String(name)); }
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // The centre of the cell in viewport coordinates, which is why the mouse and drag events are
    // sent to the viewport and not to the view.
    QPoint cell(int row, int column = 1) const { return view->visualRect(model->index(row, column)).center(); }
    int currentRow() const { return view->currentIndex().row(); }
    QList<int> selectedRows() const
    {
        // The selection model lists a row here when the whole row is selected, so a single
        // selected cell would give an empty list.
        QList<int> rows;
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }

    // Presses on the row and moves the pointer until the view starts its drag; the drag is
    // answered by target.
    void dragFrom(int row, const std::function<Qt::DropAction(QDrag *)> &target)
    {
        // The answer is queued before any event is sent, because the view starts its drag from
        // inside a mouse move and target runs before that move returns.
        calls.dragNext(target);
        QWidget *viewport = view->viewport();
        const QPoint start = cell(row);
        WidgetEvents::press(viewport, start);
        // An item view needs two moves: the first puts it into its dragging state, and the second,
        // 40 pixels from the press, passes the start-drag distance and begins the drag.
        WidgetEvents::drag(viewport, start + QPoint(4, 0));
        WidgetEvents::drag(viewport, start + QPoint(40, 0));
        WidgetEvents::release(viewport, start + QPoint(40, 0));
    }

    // Declared before table on purpose: members are destroyed in reverse order, so the table goes
    // first and the calls it was given still exist while it is being destroyed.
    ScriptedModalCalls calls;
    MetaDataTable table;
    DropIndicatorTableView *view;
    SubjectModel *model;
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table first, and the slot without that ending then runs once for each row of it.
class TestSubjectTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The payload
    void payloadWritten();
    void payloadRead_data();
    void payloadRead();
    void draggedRows();

    // The model
    void numbering_data();
    void numbering();
    void dataAndHeaders();
    void flags();
    void insertAndRemove();
    void moves_data();
    void moves();
    void dropsOfPayloads_data();
    void dropsOfPayloads();
    void setEditable();
    void columnNames();

    // The table
    void setSubject();
    void typingIntoTheLastRow();
    void clearingTheLastFilledRow();
    void notEditable();
    void buttons();
    void removeTheOnlyRow_data();
    void removeTheOnlyRow();
    void dragRows_data();
    void dragRows();
    void dropsOfOtherData();
    void form();
    void formKeepsAHostsName();

private:
    // Kept out of the slots section, since Qt Test would otherwise take it for a test.
    void moveByDrag(Table &table, int from, int onto);
};

void TestSubjectTable::initTestCase()
{
    // Runs once before the first test, so the button pictures are there when a table is built;
    // form() compares them with the colours that FixtureResources gives for their paths.
    FixtureResources::install();
}

// Big-endian 32-bit count, then the rows.
void TestSubjectTable::payloadWritten()
{
    // 258 does not fit in one byte, so a wrong byte order would show in the second row; with small
    // numbers alone fewer mistakes would be caught.
    QCOMPARE(InternalIndex::write({1, 258}), bytes({2, 1, 258}));
    QCOMPARE(InternalIndex::write({}), bytes({0}));
    QCOMPARE(InternalIndex::mimeType(), QStringLiteral("application/internal-index"));

    SubjectModel model;
    model.setRows(numbered(5));
    // Description cells (column 2) do not count and a row is written once, where it first appears.
    // (3, 2) is passed over, (1, 0) gives 1, (3, 1) gives 3, (4, 2) is passed over and (1, 1)
    // repeats row 1. The payload is therefore count 2, then 1 and 3.
    QScopedPointer<QMimeData> mime(model.mimeData(
        {model.index(3, 2), model.index(1, 0), model.index(3, 1), model.index(4, 2), model.index(1, 1)}));
    QVERIFY(mime);
    QCOMPARE(mime->formats(), QStringList {InternalIndex::mimeType()});
    QCOMPARE(mime->data(InternalIndex::mimeType()), bytes({2, 1, 3}));
    QCOMPARE(model.mimeTypes(), QStringList {InternalIndex::mimeType()});
    // Only description cells: nothing to drag.
    QVERIFY(!model.mimeData({model.index(3, 2)}));
    // With no rows to carry the model returns null, not an empty payload, so a view has nothing to
    // start a drag with.
    QVERIFY(!model.mimeData({}));
}

// Payloads from anywhere, for a table of five rows: whole ones give their rows; truncated ones,
// counts beyond the data (up to 2^32 - 1) and rows outside the table give none, at once.
void TestSubjectTable::payloadRead_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<int>>("rows");

    QTest::newRow("two rows") << bytes({2, 4, 1}) << QList<int> {4, 1};
    QTest::newRow("one row") << bytes({1, 0}) << QList<int> {0};
    // Bytes beyond the counted rows are ignored: the count is 1, so row 2 is read and the words 3
    // and 4 are left.
    QTest::newRow("bytes after the rows") << bytes({1, 2, 3, 4}) << QList<int> {2};
    QTest::newRow("no rows") << bytes({0}) << QList<int>();
    QTest::newRow("nothing") << QByteArray() << QList<int>();
    // The length is given because a QByteArray made from a plain literal would stop at the first
    // zero byte and be empty, repeating the case above.
    QTest::newRow("part of a count") << QByteArray("\0\0\1", 3) << QList<int>();
    QTest::newRow("truncated: a row missing") << bytes({3, 1, 2}) << QList<int>();
    // The count promises one row of four bytes but two follow, so the row must not be put together
    // from what is there.
    QTest::newRow("truncated: inside a row") << bytes({1}) + QByteArray("\0\0", 2) << QList<int>();
    // Counts chosen for their arithmetic. In 32 bits, 0x7fffffff * 4 wraps to -4 and 0x80000000 *
    // 4 wraps to 0, so a size check done in that width would let both through. The reader has to
    // compare without wrapping and must not reserve memory for the count first.
    QTest::newRow("count 2^31 - 1") << bytes({0x7fffffff, 1}) << QList<int>();
    QTest::newRow("count 2^31") << bytes({0x80000000u, 1}) << QList<int>();
    QTest::newRow("count 2^32 - 1") << bytes({0xffffffffu, 1, 2}) << QList<int>();
    // quint32(-2) is 0xfffffffe: a huge count when read as unsigned, a negative one when read as
    // signed. Either reading has to give no rows.
    QTest::newRow("negative count") << bytes({quint32(-2), 1, 2}) << QList<int>();
    // Row 1 is valid for five rows (0 to 4) but 5 is not, and one bad row spoils the whole
    // payload: the result is empty, not {1}.
    QTest::newRow("row past the table") << bytes({2, 1, 5}) << QList<int>();
    QTest::newRow("negative row") << bytes({1, quint32(-1)}) << QList<int>();
    QTest::newRow("huge row") << bytes({1, 0x7fffffff}) << QList<int>();
}

void TestSubjectTable::payloadRead()
{
    QFETCH(QByteArray, payload);
    QFETCH(QList<int>, rows);
    // The second argument is the number of rows in the table, which bounds the row numbers that
    // are accepted.
    QCOMPARE(InternalIndex::read(payload, 5), rows);
}

void TestSubjectTable::draggedRows()
{
    SubjectModel model;
    model.setRows(numbered(4));
    // Order of first appearance, not sorted: (2, 1) gives 2, (0, 2) is a description cell and
    // gives nothing, (2, 0) repeats row 2 and (1, 0) gives 1.
    QCOMPARE(InternalIndex::draggedRows({model.index(2, 1), model.index(0, 2), model.index(2, 0), model.index(1, 0)}),
        (QList<int> {2, 1}));
}

void TestSubjectTable::numbering_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("number");
    // The number is the row plus one, padded with zeros to three digits. Padding is a minimum
    // width and not a limit, so row 999 shows "1000" uncut.
    QTest::newRow("first") << 0 << "001";
    QTest::newRow("ninth") << 8 << "009";
    QTest::newRow("tenth") << 9 << "010";
    QTest::newRow("hundredth") << 99 << "100";
    QTest::newRow("999th") << 998 << "999";
    QTest::newRow("1000th") << 999 << "1000";
    QTest::newRow("the empty row after") << 1000 << "1001";
}

void TestSubjectTable::numbering()
{
    QFETCH(int, row);
    QFETCH(QString, number);
    SubjectModel model;
    model.setRows(numbered(1000));
    // A new model is editable, so the 1000 rows are followed by the spare empty one. That row is
    // numbered too, which the last data row checks with 1001.
    QCOMPARE(model.rowCount(), 1001);
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::UserRole)})
        QCOMPARE(model.index(row, 0).data(role).toString(), number);
}

void TestSubjectTable::dataAndHeaders()
{
    SubjectModel model;
    model.setRows(numbered(2));
    QCOMPARE(model.columnCount(), 3);
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::UserRole)}) {
        QCOMPARE(model.index(1, 1).data(role), QVariant(QStringLiteral("s1")));
        QCOMPARE(model.index(1, 2).data(role), QVariant(QStringLiteral("d1")));
    }
    QVERIFY(!model.index(1, 1).data(Qt::ToolTipRole).isValid());
    // Two filled rows and the spare one make three, so index(5, 1) is already invalid and data()
    // has to answer an invalid index with an invalid value.
    QVERIFY(!model.data(model.index(5, 1)).isValid());
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("No."));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Subject"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
    QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(-1, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // Only the edit role writes.
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("x"), Qt::DisplayRole));
    QVERIFY(!model.setData(QModelIndex(), QStringLiteral("x")));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("s0"));
    // The number is no value.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Writing to the number column is accepted and announced by dataChanged, yet stores nothing:
    // the text still comes from the position. A caller cannot take the true result as a sign that
    // the cell changed.
    QVERIFY(model.setData(model.index(0, 0), QStringLiteral("x")));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("001"));
    QCOMPARE(changed.count(), 1);
}

void TestSubjectTable::flags()
{
    SubjectModel model;
    model.setRows(numbered(2));
    const Qt::ItemFlags moving = Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // The mask leaves just the drag, drop and edit bits, so other flags of the base class do not
    // matter here. The number cell can be dragged and dropped on but not edited.
    QCOMPARE(model.flags(model.index(0, 0)) & (moving | Qt::ItemIsEditable), moving);
    QCOMPARE(model.flags(model.index(0, 1)) & (moving | Qt::ItemIsEditable), moving | Qt::ItemIsEditable);
    QCOMPARE(model.flags(model.index(1, 2)) & (moving | Qt::ItemIsEditable), moving | Qt::ItemIsEditable);
    // Drops on empty space are taken.
    QVERIFY(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    QCOMPARE(model.supportedDropActions(), Qt::CopyAction);
    QCOMPARE(model.supportedDragActions(), Qt::CopyAction);

    model.setEditable(false);
    // The qualified call runs the base class version instead of the override, so the expected
    // value is whatever Qt gives a plain table model. The invalid index is in the list because it
    // governs drops on empty space.
    for (const QModelIndex &index : {model.index(0, 0), model.index(0, 1), model.index(1, 2), QModelIndex()})
        QCOMPARE(model.flags(index), static_cast<const QAbstractTableModel &>(model).QAbstractTableModel::flags(index));
}

// Exactly the rows asked for: out-of-range insertions append, removals beyond the rows and
// counts below one are refused.
void TestSubjectTable::insertAndRemove()
{
    SubjectModel model;
    // Without the spare empty row the counts below are exactly the rows inserted and removed, and
    // the model can shrink to nothing.
    model.setEditable(false);
    model.setRows(numbered(3));
    // itemMoved carries the index of the row that should become current, for insertions and
    // removals as well as for moves.
    QSignalSpy moved(&model, &SubjectModel::itemMoved);

    QVERIFY(!model.insertRows(1, 0));
    QVERIFY(!model.insertRows(1, -1));
    // A valid parent is refused because the table is flat and its cells have no children.
    QVERIFY(!model.insertRows(1, 1, model.index(0, 0)));
    QCOMPARE(moved.count(), 0);
    QVERIFY(model.insertRows(1, 2));
    QCOMPARE(subjects(&model), (QStringList {"s0", "", "", "s1", "s2"}));
    // Two rows were inserted at 1, and the signal names the first of them, not the last.
    QCOMPARE(moved.takeFirst().at(0).value<QModelIndex>(), model.index(1, 0));
    QVERIFY(model.removeRows(1, 1));
    moved.clear();
    // The model has four rows here. Row -1 appends at 4 and row 99 then appends at 5, so the last
    // signal names row 5.
    QVERIFY(model.insertRows(-1, 1));
    QVERIFY(model.insertRows(99, 1));
    QCOMPARE(subjects(&model), (QStringList {"s0", "", "s1", "s2", "", ""}));
    QCOMPARE(moved.takeLast().at(0).value<QModelIndex>(), model.index(5, 0));
    moved.clear();

    QVERIFY(!model.removeRows(-1, 1));
    QVERIFY(!model.removeRows(6, 1));
    QVERIFY(!model.removeRows(1, 0));
    // Rows 4 to 6 are asked for and the last row is 5. The request is refused whole; rows 4 and 5
    // are not removed.
    QVERIFY(!model.removeRows(4, 3));
    // Here row plus count is larger than an int can hold, so the limit cannot be tested by adding
    // the two as ints.
    QVERIFY(!model.removeRows(1, 0x7fffffff));
    QCOMPARE(model.rowCount(), 6);
    QVERIFY(model.removeRows(1, 1));
    QCOMPARE(subjects(&model), (QStringList {"s0", "s1", "s2", "", ""}));
    // After a removal the signal names the row that moved up into the gap, so the current row
    // keeps its position.
    QCOMPARE(moved.takeFirst().at(0).value<QModelIndex>(), model.index(1, 0));
    // The last row removed: the new last row becomes current.
    QVERIFY(model.removeRows(4, 1));
    QCOMPARE(moved.takeFirst().at(0).value<QModelIndex>(), model.index(3, 0));
    QVERIFY(model.removeRows(0, 2));
    QCOMPARE(subjects(&model), (QStringList {"s2", ""}));
    QVERIFY(model.removeRows(0, 1));
    moved.clear();
    // The last remaining row is removed. No row is left to become current, so no signal is sent.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(moved.count(), 0);
}

// moveItem (from, to): just after the row that was at to, to the top for -1; refused out of range.
void TestSubjectTable::moves_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QList<int>>("result");

    // Moving up, the row lands at to + 1: row 4 after row 1 ends at 2. Moving down, it lands at
    // to, because taking it out shifts the others up by one: row 0 after row 2 also ends at 2.
    QTest::newRow("4 after 1") << 4 << 1 << true << QList<int> {0, 1, 4, 2, 3};
    QTest::newRow("0 after 2") << 0 << 2 << true << QList<int> {1, 2, 0, 3, 4};
    QTest::newRow("1 after 4") << 1 << 4 << true << QList<int> {0, 2, 3, 4, 1};
    QTest::newRow("3 to the top") << 3 << -1 << true << QList<int> {3, 0, 1, 2, 4};
    QTest::newRow("up: 1 after -1") << 1 << -1 << true << QList<int> {1, 0, 2, 3, 4};
    QTest::newRow("down: 2 after 3") << 2 << 3 << true << QList<int> {0, 1, 3, 2, 4};
    QTest::newRow("from below 0") << -1 << 2 << false << QList<int> {0, 1, 2, 3, 4};
    QTest::newRow("from past the end") << 5 << 2 << false << QList<int> {0, 1, 2, 3, 4};
    // -1 means the top and is the one negative target accepted; -2 is already out of range.
    QTest::newRow("to below -1") << 2 << -2 << false << QList<int> {0, 1, 2, 3, 4};
    QTest::newRow("to past the end") << 2 << 5 << false << QList<int> {0, 1, 2, 3, 4};
}

void TestSubjectTable::moves()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, moved);
    QFETCH(QList<int>, result);

    SubjectModel model;
    model.setEditable(false);
    model.setRows(numbered(5));
    QSignalSpy movedSpy(&model, &SubjectModel::itemMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QCOMPARE(model.moveItem(from, to), moved);
    QCOMPARE(subjects(&model), order(result, false));
    QCOMPARE(numbers(&model), (QStringList {"001", "002", "003", "004", "005"}));
    QCOMPARE(movedSpy.count(), moved ? 1 : 0);
    // One dataChanged covers the whole table, from (0, 0) to (4, 2), since the numbers of the rows
    // between the two places change as well. A refused move sends neither signal.
    QCOMPARE(changed.count(), moved ? 1 : 0);
    if (moved) {
        // result lists the original rows in their new order, so the position of from in it is
        // where the row ended. For {0, 1, 4, 2, 3} and from 4 that is 2.
        const int destination = result.indexOf(from);
        QCOMPARE(movedSpy.at(0).at(0).value<QModelIndex>(), model.index(destination, 0));
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), model.index(0, 0));
        QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), model.index(4, 2));
    }
}

// Drops straight into the model: the smallest dragged row goes after the row dropped on.
void TestSubjectTable::dropsOfPayloads_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("onto");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QList<int>>("result");

    const QList<int> unchanged {0, 1, 2, 3, 4};
    QTest::newRow("4 onto 1") << bytes({1, 4}) << 1 << true << QList<int> {0, 1, 4, 2, 3};
    // The model is editable, so five subjects make six rows and row 5, the spare one, is a valid
    // number. Of 5 and 2 the smaller, 2, is moved to just after row 0.
    QTest::newRow("rows 5 and 2: only 2 moves") << bytes({2, 5, 2}) << 0 << true << QList<int> {0, 2, 1, 3, 4};
    QTest::newRow("onto no row: to the top") << bytes({1, 3}) << -1 << true << QList<int> {3, 0, 1, 2, 4};
    // The drop is taken although the order stays as it was, so true means the payload was accepted
    // and not that something moved.
    QTest::newRow("onto itself") << bytes({1, 2}) << 2 << true << unchanged;
    QTest::newRow("no rows") << bytes({0}) << 1 << false << unchanged;
    QTest::newRow("truncated") << bytes({2, 4}) << 1 << false << unchanged;
    QTest::newRow("count 2^31") << bytes({0x80000000u, 4}) << 1 << false << unchanged;
    QTest::newRow("count 2^31 - 1") << bytes({0x7fffffff, 4}) << 1 << false << unchanged;
    // Valid rows are 0 to 5 here. Row 4 would be fine alone, but 6 refuses the whole drop.
    QTest::newRow("a row outside the table") << bytes({2, 4, 6}) << 1 << false << unchanged;
    QTest::newRow("a negative row") << bytes({2, quint32(-3), 4}) << 1 << false << unchanged;
}

void TestSubjectTable::dropsOfPayloads()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, onto);
    QFETCH(bool, taken);
    QFETCH(QList<int>, result);

    SubjectModel model;
    model.setRows(numbered(5));
    // The leading :: is needed because QFETCH has declared a local variable named payload, which
    // hides the function.
    QScopedPointer<QMimeData> mime(::payload(payload));
    // Row and column -1 mean a drop on the parent index itself, not between rows. For onto -1,
    // index(-1, 0) is invalid, which stands for the empty space below the rows.
    QCOMPARE(model.dropMimeData(mime.data(), Qt::CopyAction, -1, -1, model.index(onto, 0)), taken);
    QCOMPARE(subjects(&model), order(result));
}

void TestSubjectTable::setEditable()
{
    SubjectModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moved(&model, &SubjectModel::itemMoved);
    model.setEditable(false);
    model.setRows(numbered(2));
    QCOMPARE(model.rowCount(), 2);
    model.setEditable(true);
    QCOMPARE(subjects(&model), (QStringList {"s0", "s1", ""}));
    QCOMPARE(moved.count(), 0);
    // Repeating the call must not add a second spare row.
    model.setEditable(true);
    QCOMPARE(model.rowCount(), 3);
    // Row -1 appends, so there are now two empty rows at the end. Leaving the editable state drops
    // both, not just one.
    model.insertRows(-1, 1);
    model.setEditable(false);
    QCOMPARE(subjects(&model), (QStringList {"s0", "s1"}));
    // Five matches one reset for setRows and one for each of the four setEditable calls, the
    // repeated one included.
    QCOMPARE(reset.count(), 5);
}

void TestSubjectTable::columnNames()
{
    Table table;
    // The length of the list sets the number of columns, so two names leave a table with no
    // description column.
    table.table.setColumnNames({"No.", "Name"});
    QCOMPARE(table.model->columnCount(), 2);
    QCOMPARE(table.model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    table.table.setSubject(numbered(2));
    QCOMPARE(table.view->horizontalHeader()->count(), 2);
    // A move renumbers within the columns there are.
    QVERIFY(table.model->moveItem(1, -1));
    QCOMPARE(subjects(table.model), (QStringList {"s1", "s0", ""}));
}

// Two filled rows on an editable table: a third, empty one, current and selected; no signal.
void TestSubjectTable::setSubject()
{
    Table table;
    // The spare row comes with the first setSubject; a new table has no rows although it is
    // editable.
    QCOMPARE(table.model->rowCount(), 0);
    QSignalSpy changed(&table.table, &MetaDataTable::dataChanged);
    table.table.setSubject(numbered(2));
    QCOMPARE(numbers(table.model), (QStringList {"001", "002", "003"}));
    QCOMPARE(subjects(table.model), (QStringList {"s0", "s1", ""}));
    QCOMPARE(table.currentRow(), 2);
    QCOMPARE(table.selectedRows(), QList<int> {2});
    // The spare empty row is not part of the subjects handed back, so what was set is read back
    // unchanged.
    QCOMPARE(table.table.subject(), numbered(2));
    QCOMPARE(changed.count(), 0);
}

// Typing a subject into the empty last row adds a row below it, made current; typing into any
// other row adds none.
void TestSubjectTable::typingIntoTheLastRow()
{
    Table table;
    table.show();
    table.table.setSubject(numbered(1));
    QSignalSpy changed(&table.table, &MetaDataTable::dataChanged);

    // Edits a cell as a user would, through the view's own editor, so the commit goes through the
    // delegate. A failing QVERIFY leaves this lambda but not the test around it.
    const auto type = [&](int row, int column, const QString &text) {
        const QModelIndex index = table.model->index(row, column);
        table.view->setCurrentIndex(index);
        table.view->edit(index);
        auto *editor = table.view->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // The editor opens with the cell's present text; selecting it makes the typed keys replace
        // that text instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // A closed editor is deleted later, from the event loop. Without this wait the next call
        // could find the old line edit and type into that.
        QTRY_VERIFY(!table.view->viewport()->findChild<QLineEdit *>());
    };
    // With one subject set, row 1 is the spare row. Filling it adds row 2, which becomes the
    // current and selected one.
    type(1, 1, QStringLiteral("Sky"));
    QCOMPARE(subjects(table.model), (QStringList {"s0", "Sky", ""}));
    QCOMPARE(table.currentRow(), 2);
    QCOMPARE(table.selectedRows(), QList<int> {2});
    QVERIFY(changed.count() >= 1);

    type(0, 2, QStringLiteral("Blue"));
    QCOMPARE(subjects(table.model), (QStringList {"s0", "Sky", ""}));
    QCOMPARE(table.model->index(0, 2).data().toString(), QStringLiteral("Blue"));
    QCOMPARE(table.table.subject(),
        (QList<SubjectDescription> {
            {QStringLiteral("s0"), QStringLiteral("Blue")}, {QStringLiteral("Sky"), QString()}}));
}

void TestSubjectTable::clearingTheLastFilledRow()
{
    Table table;
    table.table.setSubject(numbered(2));
    QVERIFY(table.model->setData(table.model->index(1, 1), QString()));
    QVERIFY(table.model->setData(table.model->index(1, 2), QString()));
    // The emptied row stays in the model next to the spare one, so a user can still fill it again.
    // It is subject() that leaves the empty rows at the end out, giving back one subject.
    QCOMPARE(subjects(table.model), (QStringList {"s0", "", ""}));
    QCOMPARE(table.table.subject(), numbered(1));
}

void TestSubjectTable::notEditable()
{
    Table table;
    table.table.setEditable(false);
    table.table.setSubject(numbered(3));
    table.show();
    QCOMPARE(table.model->rowCount(), 3);
    for (int column = 0; column < 3; ++column)
        QVERIFY(!(table.model->flags(table.model->index(1, column)) & Qt::ItemIsEditable));
    // No drag starts.
    QWidget *viewport = table.view->viewport();
    // The same gesture as in dragFrom, but with no answer queued, since no drag may be asked for.
    WidgetEvents::press(viewport, table.cell(1));
    WidgetEvents::drag(viewport, table.cell(1) + QPoint(4, 0));
    WidgetEvents::drag(viewport, table.cell(1) + QPoint(40, 0));
    WidgetEvents::release(viewport, table.cell(1) + QPoint(40, 0));
    QCOMPARE(table.calls.drags(), 0);
    QCOMPARE(table.table.subject(), numbered(3));
}

// Up on row 0 and Down on the last row do nothing; Add inserts after the current row.
void TestSubjectTable::buttons()
{
    Table table;
    // The buttons work on a table that is not editable as well; the setting stops typing and
    // dragging. It is used here because without the spare row each order below lists the filled
    // rows alone.
    table.table.setEditable(false);
    table.table.setSubject(numbered(4));
    table.show();
    // The view makes its first cell current when it takes the focus.
    table.view->setCurrentIndex(QModelIndex());
    QSignalSpy changed(&table.table, &MetaDataTable::dataChanged);

    // Nothing current: up, down and remove do nothing.
    table.click("pushButton_up");
    table.click("pushButton_down");
    table.click("pushButton_remove");
    QCOMPARE(subjects(table.model), order({0, 1, 2, 3}, false));
    QCOMPARE(changed.count(), 0);

    table.view->setCurrentIndex(table.model->index(0, 1));
    table.click("pushButton_up");
    QCOMPARE(subjects(table.model), order({0, 1, 2, 3}, false));
    // Current row 1 moves to row 0 and stays current and selected, so repeated clicks go on moving
    // the same row.
    table.view->setCurrentIndex(table.model->index(1, 1));
    table.click("pushButton_up");
    QCOMPARE(subjects(table.model), order({1, 0, 2, 3}, false));
    QCOMPARE(table.currentRow(), 0);
    QCOMPARE(table.selectedRows(), QList<int> {0});
    QCOMPARE(changed.count(), 2); // the numbers, then the move
    // Starting from s1, s0, s2, s3 with s1 current, the first click gives s0, s1, s2, s3 and the
    // second s0, s2, s1, s3. s1 ends at row 2 because the current row travels with it.
    table.click("pushButton_down");
    table.click("pushButton_down");
    QCOMPARE(subjects(table.model), order({0, 2, 1, 3}, false));
    QCOMPARE(table.currentRow(), 2);
    table.click("pushButton_down");
    QCOMPARE(table.currentRow(), 3);
    table.click("pushButton_down");
    QCOMPARE(subjects(table.model), order({0, 2, 3, 1}, false));
    QCOMPARE(table.currentRow(), 3);

    // s2 is current at row 1, so the new row goes in at 2 and becomes current. Removing it brings
    // s3 back to row 2, which is then current.
    table.view->setCurrentIndex(table.model->index(1, 1));
    table.click("pushButton_add");
    QCOMPARE(subjects(table.model), (QStringList {"s0", "s2", "", "s3", "s1"}));
    QCOMPARE(table.currentRow(), 2);
    table.click("pushButton_remove");
    QCOMPARE(subjects(table.model), order({0, 2, 3, 1}, false));
    QCOMPARE(table.currentRow(), 2);
    // With no current row there is nothing to insert after, so Add appends at the end.
    table.view->setCurrentIndex(QModelIndex());
    table.click("pushButton_add");
    QCOMPARE(subjects(table.model), (QStringList {"s0", "s2", "s3", "s1", ""}));
    QCOMPARE(table.currentRow(), 4);
}

// Editable, the only row removed leaves a new empty one; not editable, an empty table and one
// signal.
void TestSubjectTable::removeTheOnlyRow_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("rows");
    QTest::newRow("editable") << true << 1;
    QTest::newRow("not editable") << false << 0;
}

void TestSubjectTable::removeTheOnlyRow()
{
    QFETCH(bool, editable);
    QFETCH(int, rows);
    Table table;
    table.table.setEditable(editable);
    // Both cases start with exactly one row: the spare one when editable, a filled one when not.
    table.table.setSubject(editable ? QList<SubjectDescription>() : numbered(1));
    QCOMPARE(table.model->rowCount(), 1);
    table.show();
    table.view->setCurrentIndex(table.model->index(0, 1));
    QSignalSpy changed(&table.table, &MetaDataTable::dataChanged);
    table.click("pushButton_remove");
    QCOMPARE(table.model->rowCount(), rows);
    if (!editable)
        QCOMPARE(changed.count(), 1);
    else
        QCOMPARE(table.currentRow(), 0);
}

// Drags row from onto row onto, or into the space below the rows when onto is -1. The table must
// have been shown, since the positions come from its layout.
void TestSubjectTable::moveByDrag(Table &table, int from, int onto)
{
    bool entered = false;
    bool dropped = false;
    QRect indicator;
    // The lambda returns a drop action, so QVERIFY, which expands to a plain return, cannot stand
    // in it. The outcomes are stored in flags and checked after the drag; the references stay
    // valid because target runs before dragFrom returns.
    table.dragFrom(from, [&](QDrag *drag) {
        const QMimeData *mime = drag->mimeData();
        QWidget *viewport = table.view->viewport();
        // Ten pixels above the viewport's lower edge, which the few rows of these tests do not
        // reach.
        const QPoint target = onto >= 0 ? table.cell(onto) : QPoint(viewport->width() / 2, viewport->height() - 10);
        entered = WidgetEvents::dragEnter(viewport, table.cell(from), mime, Qt::CopyAction);
        WidgetEvents::dragMove(viewport, target, mime, Qt::CopyAction);
        dropped = WidgetEvents::drop(viewport, target, mime, Qt::CopyAction);
        return dropped ? Qt::CopyAction : Qt::IgnoreAction;
    });
    // Checked first, because a drag that did not start would leave both flags false and look like
    // a refused drop.
    QCOMPARE(table.calls.drags(), 1);
    QVERIFY(table.calls.unexpected().isEmpty());
    QVERIFY(entered);
    QVERIFY(dropped);
}

// Rows dragged in the view: the dragged row lands just after the row dropped on, or at the top
// below the rows; renumbered, and the moved row current and selected.
void TestSubjectTable::dragRows_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    QTest::addColumn<QList<int>>("result");
    QTest::newRow("4 onto 1") << 4 << 1 << QList<int> {0, 1, 4, 2, 3};
    QTest::newRow("0 onto 2") << 0 << 2 << QList<int> {1, 2, 0, 3, 4};
    // Row 4 is the last filled row, so the dragged one lands between it and the spare row, which
    // stays at the end.
    QTest::newRow("1 onto 4") << 1 << 4 << QList<int> {0, 2, 3, 4, 1};
    QTest::newRow("3 below the rows") << 3 << -1 << QList<int> {3, 0, 1, 2, 4};
    QTest::newRow("2 onto itself") << 2 << 2 << QList<int> {0, 1, 2, 3, 4};
}

void TestSubjectTable::dragRows()
{
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(QList<int>, result);

    Table table;
    table.table.setSubject(numbered(5));
    table.show();
    QSignalSpy changed(&table.table, &MetaDataTable::dataChanged);
    moveByDrag(table, from, onto);
    QCOMPARE(subjects(table.model), order(result));
    // Six numbers for five subjects: the spare row is numbered as well.
    QCOMPARE(numbers(table.model), (QStringList {"001", "002", "003", "004", "005", "006"}));
    // The description has to travel with its subject; comparing subjects alone would not notice
    // the two coming apart.
    QCOMPARE(table.model->index(result.indexOf(from), 2).data().toString(), QStringLiteral("d%1").arg(from));
    if (result != QList<int> {0, 1, 2, 3, 4}) {
        QCOMPARE(table.currentRow(), result.indexOf(from));
        QCOMPARE(table.selectedRows(), QList<int> {result.indexOf(from)});
        QVERIFY(changed.count() >= 1);
    } else {
        // Dropped on itself, a row is accepted by the drop but reported as no change, so listeners
        // are not told of an edit.
        QCOMPARE(changed.count(), 0);
    }
}

// Another program's drops: other types are refused at the door; payloads that are not whole,
// or name rows the table has not, are refused and change nothing.
void TestSubjectTable::dropsOfOtherData()
{
    Table table;
    table.table.setSubject(numbered(5));
    table.show();
    QWidget *viewport = table.view->viewport();
    const QPoint target = table.cell(1);
    QSignalSpy changed(&table.table, &MetaDataTable::dataChanged);

    QScopedPointer<QMimeData> text(new QMimeData);
    text->setText(QStringLiteral("001"));
    // Refused by its type when it enters. The drop is sent as well, to show that it is refused by
    // itself and does not rely on the refusal before it.
    QVERIFY(!WidgetEvents::dragEnter(viewport, target, text.data(), Qt::CopyAction));
    QVERIFY(!WidgetEvents::drop(viewport, target, text.data(), Qt::CopyAction));

    for (const QByteArray &data :
        {bytes({0x80000000u, 4}), bytes({0x7fffffff, 4}), bytes({3, 4}), bytes({1, 9}), QByteArray("\0\0", 2)}) {
        QScopedPointer<QMimeData> mime(payload(data));
        // These payloads have the right type, so they are let in; their contents are judged at the
        // drop. In turn: two counts far too large, three rows promised and one given, row 9 in a
        // table of six rows, and half a count.
        QVERIFY(WidgetEvents::dragEnter(viewport, target, mime.data(), Qt::CopyAction));
        QVERIFY(!WidgetEvents::drop(viewport, target, mime.data(), Qt::CopyAction));
    }
    QCOMPARE(subjects(table.model), order({0, 1, 2, 3, 4}));
    QCOMPARE(changed.count(), 0);
}

// The form: its widgets, names, texts and pictures, and the table's settings of its view.
void TestSubjectTable::form()
{
    Table table;
    MetaDataTable &host = table.table;
    QCOMPARE(host.objectName(), QStringLiteral("MetaDataTable"));
    QCOMPARE(host.frameShape(), QFrame::NoFrame);
    QCOMPARE(host.frameShadow(), QFrame::Plain);
    QCOMPARE(host.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(host.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(host.sizePolicy().verticalStretch(), 1);

    auto *outer = qobject_cast<QVBoxLayout *>(host.layout());
    QVERIFY(outer);
    QCOMPARE(outer->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(outer->spacing(), 0);
    QCOMPARE(outer->contentsMargins(), QMargins());
    QCOMPARE(outer->itemAt(0)->widget(), static_cast<QWidget *>(table.view));
    auto *row = qobject_cast<QHBoxLayout *>(outer->itemAt(1)->layout());
    QVERIFY(row);
    QCOMPARE(row->objectName(), QStringLiteral("horizontalLayout"));
    // The spacer and the four buttons. The spacer comes first and expands, which pushes the
    // buttons to the right.
    QCOMPARE(row->count(), 5);
    QSpacerItem *spacer = row->itemAt(0)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(40, 20));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    const struct
    {
        const char *name;
        const char *picture;
        const char *toolTip;
    } buttons[] = {{"pushButton_up", "up", "Up"}, {"pushButton_down", "down", "Down"}, {"pushButton_add", "add", "Add"},
        {"pushButton_remove", "remove", "Remove"}};
    // Starts behind the spacer at 0, so the loop also checks that the buttons stand in the order
    // of the array.
    int position = 1;
    for (const auto &expected : buttons) {
        ImageButton *button = table.button(expected.name);
        QVERIFY2(button, expected.name);
        QCOMPARE(row->itemAt(position++)->widget(), static_cast<QWidget *>(button));
        QCOMPARE(button->toolTip(), QLatin1String(expected.toolTip));
        QCOMPARE(button->text(), QStringLiteral("..."));
        QVERIFY(!button->isCheckable());
        QVERIFY(!button->isChecked());
        QVERIFY(button->autoExclusive());
        const QString path = QStringLiteral(":/buttons/") + QLatin1String(expected.picture);
        // One pixel is enough to tell the pictures apart by colour, so a normal, pressed or hover
        // picture set in the wrong place is noticed.
        QCOMPARE(button->image().toImage().pixelColor(0, 0), FixtureResources::colour(path));
        QCOMPARE(button->pressedImage().toImage().pixelColor(0, 0), FixtureResources::colour(path + "_on"));
        QCOMPARE(button->hoverImage().toImage().pixelColor(0, 0), FixtureResources::colour(path + "_hover"));
        QCOMPARE(button->sizeHint(), QSize(20, 20));
    }

    DropIndicatorTableView *view = table.view;
    QVERIFY(!view->accessibleName().isEmpty());
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    // isHidden is asked because this table is not shown: isVisible would be false for the header
    // either way.
    QVERIFY(view->verticalHeader()->isHidden());
    QCOMPARE(view->gridStyle(), Qt::NoPen);
    QVERIFY(!view->horizontalHeader()->sectionsClickable());
    QVERIFY(view->horizontalHeader()->stretchLastSection());
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(view->horizontalHeader()->sectionSize(0), 40);
    QVERIFY(view->dragEnabled());
    QCOMPARE(view->dragDropMode(), QAbstractItemView::DragDrop);
    QVERIFY(view->acceptDrops());
    // The view's built-in drop indicator is off although drops are accepted.
    QVERIFY(!view->showDropIndicator());
}

namespace {

// A host with a slot named after a button of the form: the form connects it.
class NamedHost : public QFrame
{
    Q_OBJECT
public:
    // Counts the calls of the slot below, so a button connected twice would show as 2 after one
    // click.
    int added = 0;

public slots:
    // The name follows Qt's pattern on_<object name>_<signal>, by which connectSlotsByName finds
    // it. Renaming the slot or the button breaks the connection without a compile error.
    void on_pushButton_add_clicked() { ++added; }
};

} // namespace

void TestSubjectTable::formKeepsAHostsName()
{
    NamedHost host;
    // Named before the form is set up, because a host that already has a name must keep it. In
    // form() the host's name is "MetaDataTable".
    host.setObjectName(QStringLiteral("marker_table"));
    MetaDataTableUi ui;
    setupMetaDataTableUi(&host, &ui);
    QCOMPARE(host.objectName(), QStringLiteral("marker_table"));
    QCOMPARE(host.size(), QSize(384, 293));
    QVERIFY(ui.verticalLayout && ui.tableView && ui.horizontalLayout && ui.horizontalSpacer);
    QCOMPARE(ui.pushButton_up->objectName(), QStringLiteral("pushButton_up"));
    QCOMPARE(ui.pushButton_remove->objectName(), QStringLiteral("pushButton_remove"));
    // click() emits clicked without the host being shown, which is enough to test the connection.
    ui.pushButton_add->click();
    QCOMPARE(host.added, 1);
}

// The moc output is included after this because the Q_OBJECT classes are defined in this source
// file and not in a header.
QTEST_MAIN(TestSubjectTable)
#include "tst_subject_table.moc"
