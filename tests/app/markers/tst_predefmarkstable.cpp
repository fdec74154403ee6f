// The predefined-markers table offscreen: its model under QAbstractItemModelTester, the rows'
// shortcuts in the dialog's sandbox, the buttons, the internal drags, and the delegate's editors,
// key check and colour cells.
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "MarkersTestSupport.h"
#include "ScriptedModalCalls.h"

#include "app/markers/PredefMarksModel.h"
#include "app/markers/PredefMarksModelItemDelegate.h"
#include "app/markers/PredefinedMarkersTable.h"
#include "model/markers/MarkerDefaults.h"
#include "ui/shortcuts/ShortCutLineEdit.h"
#include "ui/shortcuts/ShortCutsSandbox.h"
#include "ui/widgets/ColorEditor.h"
#include "ui/widgets/DropIndicatorTableView.h"
#include "ui/widgets/ImageButton.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDataStream>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

using namespace MarkersTest;

namespace {

// Rows "m0", "m1" … with the ids of their positions, and their shortcuts in the sandbox.
QList<PredefinedMarkerProperties> rows(int count)
{
    QList<PredefinedMarkerProperties> list;
    for (int i = 0; i < count; ++i)
        list << marker(QColor(Qt::red), QStringLiteral("m%1").arg(i), idAt(i));
    return list;
}

QStringList comments(const QList<PredefinedMarkerProperties> &list)
{
    QStringList texts;
    for (const PredefinedMarkerProperties &entry : list)
        texts << entry.comment;
    return texts;
}

// Each sandbox shortcut of a predefined marker, as "id name description".
QStringList sandboxMarkers(const ShortCutsSandbox &sandbox)
{
    QStringList lines;
    for (const ShortCut &record : sandbox.getShortCutList()) {
        // Tests also put ordinary commands in the sandbox, so only ids that start with the
        // markers' section count. The part of the id from its third slash-separated piece on is
        // printed, giving lines such as "marker_1 Predefined marker 1 m1".
        if (record.id().startsWith(gSection))
            lines << QStringLiteral("%1 %2 %3")
                         .arg(record.id().section(QLatin1Char('/'), 2), record.name(), record.description());
    }
    return lines;
}

// The lines follow row order, so comparing them with sandboxMarkers checks the order of the
// sandbox's list as well as its contents. An empty comment leaves a trailing space on both sides,
// for example "marker_2 Predefined marker 2 ".
QStringList expectedSandbox(const QStringList &comments)
{
    QStringList lines;
    for (int i = 0; i < comments.size(); ++i)
        lines << QStringLiteral("marker_%1 Predefined marker %1 %2").arg(i).arg(comments.at(i));
    return lines;
}

// Builds drag data with a default QDataStream, in which a qint32 takes four bytes. A count of 1
// followed by one row is therefore 8 bytes long, which the cut-short case relies on.
QByteArray payload(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

// Allows a difference of 8 in each of red, green and blue, and ignores alpha.
bool near(QRgb pixel, const QColor &colour)
{
    return qAbs(qRed(pixel) - colour.red()) <= 8 && qAbs(qGreen(pixel) - colour.green()) <= 8
        && qAbs(qBlue(pixel) - colour.blue()) <= 8;
}

// The model without its "No." column: that column renumbers on every insert and removal by
// design, which the tester's check of the neighbouring rows would take for a fault.
class NumberlessProxy : public QSortFilterProxyModel
{
public:
    explicit NumberlessProxy(QAbstractItemModel *source) { setSourceModel(source); }

protected:
    // The column is the source model's. With column 0 left out, the colour column becomes column 0
    // of the proxy, so tests must take their indexes from the source model.
    bool filterAcceptsColumn(int column, const QModelIndex &) const override { return column != 0; }
};

// A model over the rows, its shortcuts in a sandbox of its own, checked throughout.
struct ModelFixture
{
    explicit ModelFixture(int count)
        : sandbox(nullptr)
    {
        model.setShortCuts(&sandbox);
        model.setMarkerList(rows(count));
        model.updateShortCuts();
        // The proxy and the tester come last, once the rows and their shortcuts are in place, so
        // the tester watches just the changes the test makes. In QtTest mode it reports a broken
        // model rule as a failure of the running test.
        proxy = std::make_unique<NumberlessProxy>(&model);
        tester = std::make_unique<QAbstractItemModelTester>(
            proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Destruction runs from the bottom up: the tester goes before the proxy it watches, the proxy
    // before its source model, and the model before the sandbox it points to.
    ShortCutsSandbox sandbox;
    PredefMarksModel model;
    std::unique_ptr<NumberlessProxy> proxy;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The table with its view, buttons and sandbox, warnings answered by the script.
struct TableFixture
{
    explicit TableFixture(int count)
        : sandbox(nullptr)
    {
        table.setModalCalls(&calls);
        table.setShortCuts(&sandbox);
        QList<PredefinedMarkerProperties> list = rows(count);
        table.setMarkerList(list);
        view = table.findChild<DropIndicatorTableView *>(QStringLiteral("tableView"));
        // The table makes its own model, so it is reached through the view. Changing it directly
        // goes past the delegate and its key check.
        model = qobject_cast<PredefMarksModel *>(view->model());
        model->updateShortCuts();
        proxy = std::make_unique<NumberlessProxy>(model);
        tester = std::make_unique<QAbstractItemModelTester>(
            proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.resize(500, 300);
    }

    void click(const char *name)
    {
        // The event goes straight to the button, so the table need not be shown.
        QTest::mouseClick(table.findChild<ImageButton *>(QLatin1String(name)), Qt::LeftButton);
    }

    // The sandbox and the scripted calls stand above the table so that they outlive it; the tester
    // and the proxy stand below so that they are gone before the table and its model.
    ShortCutsSandbox sandbox;
    ScriptedModalCalls calls;
    PredefinedMarkersTable table;
    DropIndicatorTableView *view = nullptr;
    PredefMarksModel *model = nullptr;
    std::unique_ptr<NumberlessProxy> proxy;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

class TestPredefMarksTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cellsAndHeaders();
    void numbersAreZeroPadded_data();
    void numbersAreZeroPadded();
    void flagsFollowEditable();
    void setDataEditsRowAndSandbox();
    void insertRowsExactly_data();
    void insertRowsExactly();
    void removeRowsExactly_data();
    void removeRowsExactly();
    void moveEntry_data();
    void moveEntry();
    void dropMovesTheFirstDraggedRow_data();
    void dropMovesTheFirstDraggedRow();
    void mimeDataOfDraggedRows();

    void addAppendsWithoutCurrentRow();
    void addInsertsBelowCurrentRow();
    void upAndDownRenumber();
    void buttonsWithoutCurrentRowDoNothing();
    void removeAndReset();

    void keyCheck_data();
    void keyCheck();
    void keyEditorIgnoresReturnBackspaceEscape_data();
    void keyEditorIgnoresReturnBackspaceEscape();
    void editorsCommit();
    void colourCellPaintsTheHandle_data();
    void colourCellPaintsTheHandle();
    void colourCellGolden_data();
    void colourCellGolden();
};

void TestPredefMarksTable::initTestCase()
{
    FixtureResources::install();
    // The style is fixed because the golden images include the item panel that the style draws.
    // QApplication takes ownership of the style object.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// Runs before each data row as well as each plain test. The default marker colour is global and
// some tests set it to yellow or cyan, so without this reset the result of a later test would
// depend on the order of the run.
void TestPredefMarksTable::init()
{
    removeMarkerActions();
    Markers::setDefaultMarkerColor(QColor());
}

void TestPredefMarksTable::cellsAndHeaders()
{
    ModelFixture f(2);
    // The edits go to row 1 and leave row 0 alone. Its number is then "002", which shows that the
    // "No." column counts from one.
    f.model.setData(f.model.index(1, 3), QKeySequence(QStringLiteral("Ctrl+K")));
    f.model.setData(f.model.index(1, 1), QColor(Qt::blue));
    QCOMPARE(f.model.columnCount(), 4);
    QCOMPARE(f.model.rowCount(), 2);
    const QStringList headers {"No.", "Colour", "Comment", "Shortcut"};
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(f.model.headerData(column, Qt::Horizontal).toString(), headers.at(column));
        QVERIFY(!f.model.headerData(column, Qt::Vertical).isValid());
        QVERIFY(!f.model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }
    // These three columns give the same value under all three roles. The shortcut column does not:
    // the display role gives text, the edit role a QKeySequence and the user role nothing, which
    // is why it is checked apart.
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::UserRole)}) {
        QCOMPARE(f.model.index(1, 0).data(role).toString(), QStringLiteral("002"));
        QCOMPARE(f.model.index(1, 1).data(role).value<QColor>(), QColor(Qt::blue));
        QCOMPARE(f.model.index(1, 2).data(role).toString(), QStringLiteral("m1"));
    }
    QCOMPARE(f.model.index(1, 3).data(Qt::DisplayRole).toString(), QStringLiteral("Ctrl+K"));
    QCOMPARE(f.model.index(1, 3).data(Qt::EditRole).value<QKeySequence>(), QKeySequence(QStringLiteral("Ctrl+K")));
    QVERIFY(!f.model.index(1, 3).data(Qt::UserRole).isValid());
    QVERIFY(!f.model.index(1, 2).data(Qt::ToolTipRole).isValid());
}

void TestPredefMarksTable::numbersAreZeroPadded_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("number");
    QTest::newRow("first") << 0 << "001";
    QTest::newRow("tenth") << 9 << "010";
    QTest::newRow("hundredth") << 99 << "100";
    // Three digits are a minimum width, not a limit: row 999 shows "1000" in full.
    QTest::newRow("thousandth") << 999 << "1000";
}

void TestPredefMarksTable::numbersAreZeroPadded()
{
    QFETCH(int, row);
    QFETCH(QString, number);
    // A bare model without a sandbox is enough here, so setMarkerList and the number column must
    // work before setShortCuts has been called. The list has row + 1 entries, which makes the
    // tested row the last one.
    PredefMarksModel model;
    model.setMarkerList(rows(row + 1));
    QCOMPARE(model.index(row, 0).data().toString(), number);
}

void TestPredefMarksTable::flagsFollowEditable()
{
    ModelFixture f(2);
    const Qt::ItemFlags dragDrop = Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // The invalid index stands for the empty area of the view. It accepts drops, and dropMimeData
    // then gets an invalid parent, which sends the row to the top.
    QCOMPARE(f.model.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));
    QVERIFY(!(f.model.flags(f.model.index(0, 0)) & Qt::ItemIsEditable));
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(f.model.flags(f.model.index(0, column)) & dragDrop, dragDrop);
        // The number follows from the position, so column 0 can be dragged and dropped on but not
        // edited.
        QCOMPARE(bool(f.model.flags(f.model.index(0, column)) & Qt::ItemIsEditable), column > 0);
    }
    // Changing the editable state alters the flags of all cells at once, and the model announces
    // it with one reset. A reset also clears a view's current index and selection.
    QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);
    f.model.setEditable(false);
    QCOMPARE(reset.count(), 1);
    QVERIFY(!(f.model.flags(QModelIndex()) & dragDrop));
    for (int column = 0; column < 4; ++column)
        QVERIFY(!(f.model.flags(f.model.index(1, column)) & (dragDrop | Qt::ItemIsEditable)));
}

// Comment and key reach the sandbox shortcut of the row's position at once; the colour only the row.
void TestPredefMarksTable::setDataEditsRowAndSandbox()
{
    ModelFixture f(3);
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    QVERIFY(f.model.setData(f.model.index(0, 2), QStringLiteral("Goal")));
    QCOMPARE(f.sandbox.getShortCut(idAt(0)).description(), QStringLiteral("Goal"));
    QVERIFY(f.model.setData(f.model.index(2, 3), QKeySequence(QStringLiteral("Alt+3"))));
    QCOMPARE(f.sandbox.getShortCut(idAt(2)).currentKeySeqs(), QList<QKeySequence>({QKeySequence("Alt+3")}));
    // The colour may arrive as text. Text that names no colour still counts as an edit: setData
    // returns true and the row is left with an invalid colour.
    QVERIFY(f.model.setData(f.model.index(1, 1), QStringLiteral("#00ff00")));
    QCOMPARE(f.model.markerList().at(1).color, QColor(Qt::green));
    QVERIFY(f.model.setData(f.model.index(1, 1), QStringLiteral("no colour")));
    QVERIFY(!f.model.markerList().at(1).color.isValid());
    // Four accepted edits give four signals: a comment, a key and two colours. Each covers one
    // cell, so its top left and bottom right are the same index.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), f.model.index(0, 2));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), f.model.index(0, 2));
    QCOMPARE(comments(f.model.markerList()), QStringList({"Goal", "m1", "m2"}));
    QCOMPARE(f.model.markerList().at(2).keySequence, QKeySequence("Alt+3"));

    // Writing under the display role or through an invalid index is refused, and the signal count
    // stays at 4.
    QVERIFY(!f.model.setData(f.model.index(0, 2), QStringLiteral("x"), Qt::DisplayRole));
    QVERIFY(!f.model.setData(QModelIndex(), QStringLiteral("x")));
    QCOMPARE(changed.count(), 4);
}

void TestPredefMarksTable::insertRowsExactly_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("after"); // "+" for a new row
    QTest::addColumn<int>("movedTo"); // the itemMoved row, -1 for none

    QTest::newRow("one at the top") << 0 << 1 << true << QStringList({"+", "m0", "m1"}) << 0;
    QTest::newRow("one appended") << -1 << 1 << true << QStringList({"m0", "m1", "+"}) << 2;
    QTest::newRow("three in the middle") << 1 << 3 << true << QStringList({"m0", "+", "+", "+", "m1"}) << 1;
    // A row below zero or beyond the end means append. With two rows present, both -1 and 9 put
    // the first new row at row 2.
    QTest::newRow("past the end appends") << 9 << 2 << true << QStringList({"m0", "m1", "+", "+"}) << 2;
    QTest::newRow("count zero refused") << 0 << 0 << false << QStringList({"m0", "m1"}) << -1;
    QTest::newRow("negative count refused") << 1 << -4 << false << QStringList({"m0", "m1"}) << -1;
}

void TestPredefMarksTable::insertRowsExactly()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, result);
    QFETCH(QStringList, after);
    QFETCH(int, movedTo);
    // Set before the insert because new rows take the default colour of that moment; yellow cannot
    // be confused with the red of the existing rows.
    Markers::setDefaultMarkerColor(QColor(Qt::yellow));
    ModelFixture f(2);
    QSignalSpy moved(&f.model, &PredefMarksModel::itemMoved);
    QCOMPARE(f.model.insertRows(row, count), result);
    QStringList got;
    for (const PredefinedMarkerProperties &entry : f.model.markerList()) {
        // The starting rows all have a comment, so an empty one marks an inserted row. insertRows
        // leaves the id and the key empty too: the id of its position is given to a row in a later
        // step, as the add button's tests show.
        if (entry.comment.isEmpty()) {
            QCOMPARE(entry.color, QColor(Qt::yellow));
            QVERIFY(entry.shortcutId.isEmpty());
            QVERIFY(entry.keySequence.isEmpty());
            got << QStringLiteral("+");
        } else {
            got << entry.comment;
        }
    }
    QCOMPARE(got, after);
    // One insert sends one itemMoved whatever its count. It names the first new row, so three rows
    // put in at row 1 report row 1; a refused insert sends none.
    QCOMPARE(moved.count(), movedTo < 0 ? 0 : 1);
    if (movedTo >= 0)
        QCOMPARE(moved.at(0).at(0).toModelIndex(), f.model.index(movedTo, 0));
}

void TestPredefMarksTable::removeRowsExactly_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("first") << 0 << 1 << true << QStringList({"m1", "m2", "m3"});
    QTest::newRow("middle two") << 1 << 2 << true << QStringList({"m0", "m3"});
    QTest::newRow("all") << 0 << 4 << true << QStringList();
    QTest::newRow("last") << 3 << 1 << true << QStringList({"m0", "m1", "m2"});
    // A range that does not fit is refused whole, not shortened: rows 2 to 4 of a four-row table
    // remove nothing, even though rows 2 and 3 exist.
    QTest::newRow("past the end refused") << 2 << 3 << false << QStringList({"m0", "m1", "m2", "m3"});
    // Adding this count to the row would overflow an int, so the range check must not rest on row
    // + count.
    QTest::newRow("huge count refused") << 1 << INT_MAX << false << QStringList({"m0", "m1", "m2", "m3"});
    QTest::newRow("negative row refused") << -1 << 1 << false << QStringList({"m0", "m1", "m2", "m3"});
    QTest::newRow("row at the end refused") << 4 << 1 << false << QStringList({"m0", "m1", "m2", "m3"});
    QTest::newRow("count zero refused") << 0 << 0 << false << QStringList({"m0", "m1", "m2", "m3"});
    QTest::newRow("negative count refused") << 1 << -1 << false << QStringList({"m0", "m1", "m2", "m3"});
}

// What is left is renumbered in the sandbox; the removed rows' shortcuts are gone from it.
void TestPredefMarksTable::removeRowsExactly()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, result);
    QFETCH(QStringList, after);
    ModelFixture f(4);
    QCOMPARE(f.model.removeRows(row, count), result);
    QCOMPARE(comments(f.model.markerList()), after);
    // For a refused removal "after" holds all four rows, so this also shows that the sandbox was
    // left alone. When all rows are removed, both lists are empty.
    QCOMPARE(sandboxMarkers(f.sandbox), expectedSandbox(after));
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(f.model.markerList().at(i).shortcutId, idAt(i));
}

// "to" is the row, counted before the move, below which the entry lands, and -1 means the top.
// Moving up by one is therefore from row r to r - 2: row 3 goes below row 1 and becomes row 2.
// Moving down by one is from r to r + 1. The first row moved up gives -2 and the last moved down
// gives the row count, and both are refused.
void TestPredefMarksTable::moveEntry_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("after");

    const QStringList unchanged {"m0", "m1", "m2", "m3", "m4"};
    QTest::newRow("up from row 3") << 3 << 1 << true << QStringList({"m0", "m1", "m3", "m2", "m4"});
    QTest::newRow("down from row 1") << 1 << 2 << true << QStringList({"m0", "m2", "m1", "m3", "m4"});
    QTest::newRow("first") << 4 << -1 << true << QStringList({"m4", "m0", "m1", "m2", "m3"});
    QTest::newRow("row 4 onto row 1") << 4 << 1 << true << QStringList({"m0", "m1", "m4", "m2", "m3"});
    QTest::newRow("row 1 onto row 4") << 1 << 4 << true << QStringList({"m0", "m2", "m3", "m4", "m1"});
    QTest::newRow("up from the first") << 0 << -2 << false << unchanged;
    QTest::newRow("down from the last") << 4 << 5 << false << unchanged;
    QTest::newRow("from outside") << 5 << 0 << false << unchanged;
    QTest::newRow("from negative") << -1 << 0 << false << unchanged;
}

void TestPredefMarksTable::moveEntry()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, result);
    QFETCH(QStringList, after);
    ModelFixture f(5);
    QSignalSpy moved(&f.model, &PredefMarksModel::itemMoved);
    QCOMPARE(f.model.moveEntry(from, to), result);
    QCOMPARE(comments(f.model.markerList()), after);
    QCOMPARE(moved.count(), result ? 1 : 0);
    // The signal carries the row where the entry ended up, not the "to" argument: for 3 to 1 it is
    // 2, the place of "m3" in the new order.
    if (result)
        QCOMPARE(moved.at(0).at(0).toModelIndex().row(), after.indexOf(QStringLiteral("m%1").arg(from)));
}

void TestPredefMarksTable::dropMovesTheFirstDraggedRow_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("after");

    const QStringList unchanged {"m0", "m1", "m2", "m3", "m4"};
    // The drag format is the number of rows, then each row, all as qint32.
    auto rowsPayload = [](const QList<qint32> &list) {
        return payload([&](QDataStream &out) {
            out << qint32(list.size());
            for (qint32 row : list)
                out << row;
        });
    };
    QTest::newRow("row 4 onto row 1") << rowsPayload({4}) << 1 << true << QStringList({"m0", "m1", "m4", "m2", "m3"});
    QTest::newRow("row 1 onto row 4") << rowsPayload({1}) << 4 << true << QStringList({"m0", "m2", "m3", "m4", "m1"});
    QTest::newRow("onto no row goes first")
        << rowsPayload({3}) << -1 << true << QStringList({"m3", "m0", "m1", "m2", "m4"});
    // Of several dragged rows just one moves, and it is the lowest row number, not the first in
    // the list. From {4, 2, 3} row 2 is taken and lands below row 0; the others keep their order.
    QTest::newRow("lowest of several rows")
        << rowsPayload({4, 2, 3}) << 0 << true << QStringList({"m0", "m2", "m1", "m3", "m4"});
    // Dropping a row on itself counts as handled, so the result is true although nothing moves.
    QTest::newRow("onto itself") << rowsPayload({2}) << 2 << true << unchanged;
    QTest::newRow("no rows") << rowsPayload({}) << 1 << false << unchanged;
    QTest::newRow("empty payload") << QByteArray() << 1 << false << unchanged;
    // The count is checked against what the data really holds: it claims 2147483647 rows and one
    // follows. A reader that reserved memory or looped by the count alone would break here.
    QTest::newRow("count beyond the bytes")
        << payload([](QDataStream &out) { out << qint32(0x7fffffff) << qint32(1); }) << 0 << false << unchanged;
    QTest::newRow("negative count") << payload([](QDataStream &out) { out << qint32(-3) << qint32(1); }) << 0 << false
                                    << unchanged;
    QTest::newRow("row outside the table") << rowsPayload({9}) << 0 << false << unchanged;
    // Six of the eight bytes remain, so the count reads well but the row number is incomplete. The
    // stream's state has to be checked after the rows too, not just after the count.
    QTest::newRow("cut short") << rowsPayload({1}).left(6) << 0 << false << unchanged;
}

void TestPredefMarksTable::dropMovesTheFirstDraggedRow()
{
    QFETCH(QByteArray, data);
    QFETCH(int, target);
    QFETCH(bool, result);
    QFETCH(QStringList, after);
    ModelFixture f(5);
    QMimeData mime;
    mime.setData(QStringLiteral("application/internal-index"), data);
    const QModelIndex parent = target < 0 ? QModelIndex() : f.model.index(target, 2);
    // Row 3 and column 1 are passed on purpose as values that must not matter. Just the parent
    // decides the place: with row 1 as parent the entry lands at row 2.
    QCOMPARE(f.model.dropMimeData(&mime, Qt::CopyAction, 3, 1, parent), result);
    QCOMPARE(comments(f.model.markerList()), after);

    // The bytes are the same but the type is not, so the drop is refused whatever they hold. A
    // null pointer is refused as well.
    QMimeData other;
    other.setData(QStringLiteral("text/plain"), data);
    QVERIFY(!f.model.dropMimeData(&other, Qt::CopyAction, -1, -1, parent));
    QVERIFY(!f.model.dropMimeData(nullptr, Qt::CopyAction, -1, -1, parent));
}

void TestPredefMarksTable::mimeDataOfDraggedRows()
{
    ModelFixture f(5);
    QCOMPARE(f.model.mimeTypes(), QStringList({"application/internal-index"}));
    QCOMPARE(f.model.supportedDropActions(), Qt::CopyAction);
    // Two cells of row 1 without its number cell give no mime data at all, and the result is null.
    QVERIFY(!f.model.mimeData({f.model.index(1, 2), f.model.index(1, 3)}));
    // The caller owns the returned object, hence the unique_ptr. Three cells of row 3 and one of
    // row 1 shrink to two rows, each written once, with 3 ahead of 1. The rows are not sorted, so
    // the drop has to look for the lowest itself.
    std::unique_ptr<QMimeData> data(
        f.model.mimeData({f.model.index(3, 2), f.model.index(3, 1), f.model.index(1, 0), f.model.index(3, 0)}));
    QVERIFY(data);
    const QByteArray expected = payload([](QDataStream &out) { out << qint32(2) << qint32(3) << qint32(1); });
    QCOMPARE(data->data(QStringLiteral("application/internal-index")), expected);
}

void TestPredefMarksTable::addAppendsWithoutCurrentRow()
{
    Markers::setDefaultMarkerColor(QColor(Qt::cyan));
    TableFixture f(2);
    QSignalSpy changed(&f.table, &PredefinedMarkersTable::dataChanged);
    f.click("pushButton_add");
    QCOMPARE(comments(f.table.markerList()), QStringList({"m0", "m1", ""}));
    QCOMPARE(f.table.markerList().at(2).color, QColor(Qt::cyan));
    QVERIFY(f.table.markerList().at(2).keySequence.isEmpty());
    // The new row becomes both the current row and the one selected row, so the next button click
    // acts on it.
    QCOMPARE(f.view->currentIndex().row(), 2);
    QCOMPARE(f.view->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(f.view->selectionModel()->selectedRows().at(0).row(), 2);
    QCOMPARE(sandboxMarkers(f.sandbox), expectedSandbox({"m0", "m1", ""}));
    // A marker's shortcut is entered in the sandbox as not editable and not for the toolbar; its
    // key is changed through this table's own cells.
    QVERIFY(!f.sandbox.getShortCut(idAt(2)).isEditable());
    QVERIFY(!f.sandbox.getShortCut(idAt(2)).allowOnToolbar);
    // Adding a row may send the signal more than once, so the test sets no exact number.
    QVERIFY(changed.count() >= 1);
}

void TestPredefMarksTable::addInsertsBelowCurrentRow()
{
    TableFixture f(4);
    f.view->setCurrentIndex(f.model->index(1, 2));
    f.click("pushButton_add");
    QCOMPARE(comments(f.table.markerList()), QStringList({"m0", "m1", "", "m2", "m3"}));
    QCOMPARE(f.view->currentIndex().row(), 2);
    // The new row 2 takes the id that "m2" had, and "m2" moves on to the id of position 3. Ids are
    // given out again by position after each insert.
    QCOMPARE(f.table.markerList().at(2).shortcutId, idAt(2));
    QCOMPARE(f.table.markerList().at(3).shortcutId, idAt(3));
    QCOMPARE(sandboxMarkers(f.sandbox), expectedSandbox({"m0", "m1", "", "m2", "m3"}));
}

void TestPredefMarksTable::upAndDownRenumber()
{
    TableFixture f(5);
    f.view->setCurrentIndex(f.model->index(3, 2));
    f.click("pushButton_up");
    QCOMPARE(comments(f.table.markerList()), QStringList({"m0", "m1", "m3", "m2", "m4"}));
    QCOMPARE(f.view->currentIndex().row(), 2);
    // Five rows stay below ten, so the fixed "00" in front is enough for the padded number.
    for (int row = 0; row < 5; ++row)
        QCOMPARE(f.model->index(row, 0).data().toString(), QStringLiteral("00%1").arg(row + 1));
    QCOMPARE(sandboxMarkers(f.sandbox), expectedSandbox({"m0", "m1", "m3", "m2", "m4"}));

    // The second click relies on the current row having followed "m3": it goes from row 2 to 3 and
    // then to 4. If the current row stayed at 2, the second click would move another marker.
    f.click("pushButton_down");
    f.click("pushButton_down");
    QCOMPARE(comments(f.table.markerList()), QStringList({"m0", "m1", "m2", "m4", "m3"}));
    f.click("pushButton_down"); // the last row stays
    QCOMPARE(comments(f.table.markerList()), QStringList({"m0", "m1", "m2", "m4", "m3"}));
    QCOMPARE(sandboxMarkers(f.sandbox), expectedSandbox({"m0", "m1", "m2", "m4", "m3"}));

    f.view->setCurrentIndex(f.model->index(0, 2));
    f.click("pushButton_up"); // the first row stays
    QCOMPARE(comments(f.table.markerList()), QStringList({"m0", "m1", "m2", "m4", "m3"}));
}

void TestPredefMarksTable::buttonsWithoutCurrentRowDoNothing()
{
    TableFixture f(3);
    // Without a current row these three buttons have nothing to act on. The add button is not in
    // the list because it then appends.
    f.view->setCurrentIndex(QModelIndex());
    for (const char *button : {"pushButton_up", "pushButton_down", "pushButton_remove"})
        f.click(button);
    QCOMPARE(comments(f.table.markerList()), QStringList({"m0", "m1", "m2"}));
    QCOMPARE(sandboxMarkers(f.sandbox), expectedSandbox({"m0", "m1", "m2"}));
}

void TestPredefMarksTable::removeAndReset()
{
    TableFixture f(3);
    f.view->setCurrentIndex(f.model->index(1, 2));
    f.click("pushButton_remove");
    QCOMPARE(comments(f.table.markerList()), QStringList({"m0", "m2"}));
    QCOMPARE(sandboxMarkers(f.sandbox), expectedSandbox({"m0", "m2"}));
    // Reset removes the rows and their sandbox shortcuts together. The second call shows that
    // resetting an empty table is allowed.
    f.table.reset();
    QVERIFY(f.table.markerList().isEmpty());
    QVERIFY(sandboxMarkers(f.sandbox).isEmpty());
    f.table.reset();
    QVERIFY(f.table.markerList().isEmpty());
}

void TestPredefMarksTable::keyCheck_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("key");
    // True when the cell accepts the key, not when some other shortcut already holds it.
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("title"); // of the warning; empty: none
    QTest::addColumn<QString>("text");

    // Row 2 holds F2; the sandbox has an editable "Play" on F5 and a reserved "Quit" on F6 (all
    // with every modifier, so no default command holds them).
    const QString f2 = QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F2")).toString(QKeySequence::NativeText);
    // The expected messages use the native text of the key, which differs between platforms, so it
    // is worked out here and not written as a literal.
    const QString f5 = QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F5")).toString(QKeySequence::NativeText);
    const QString f6 = QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F6")).toString(QKeySequence::NativeText);
    QTest::newRow("free key") << 0 << "Ctrl+Alt+Shift+F9" << true << ""
                              << "";
    // Row 2 already holds a key. An empty editor does not clear it: the old key stays and no box
    // appears.
    QTest::newRow("empty key, no message") << 2 << "" << false << ""
                                           << "";
    // The row's own shortcut in the sandbox holds this key, so the check has to leave that row out
    // or it would report a clash with itself.
    QTest::newRow("own key again") << 2 << "Ctrl+Alt+Shift+F2" << true << ""
                                   << "";
    // Marker shortcuts are not editable in the sandbox either, yet their keys are reported as "In
    // use" and not as "Reserved". The check must tell them apart from fixed commands.
    QTest::newRow("another marker's key")
        << 0 << "Ctrl+Alt+Shift+F2" << false << "In use"
        << QStringLiteral("%1 is currently assigned to \"Predefined marker 2\".").arg(f2);
    QTest::newRow("editable command's key") << 0 << "Ctrl+Alt+Shift+F5" << false << "In use"
                                            << QStringLiteral("%1 is currently assigned to \"Play\".").arg(f5);
    QTest::newRow("reserved command's key")
        << 1 << "Ctrl+Alt+Shift+F6" << false << "Reserved"
        << QStringLiteral("%1 is a reserved shortcut key. It cannot be used").arg(f6);
}

void TestPredefMarksTable::keyCheck()
{
    QFETCH(int, row);
    QFETCH(QString, key);
    QFETCH(bool, taken);
    QFETCH(QString, title);
    QFETCH(QString, text);
    TableFixture f(3);
    // Set through the model, so this key reaches the row and the sandbox without the delegate's
    // check.
    f.model->setData(f.model->index(2, 3), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F2")));
    ShortCut play({QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F5"))});
    play.commandId = QStringLiteral("playback/test_play");
    play.commandName = QStringLiteral("Play");
    f.sandbox.setShortCut(play);
    ShortCut quit({QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F6"))});
    quit.commandId = QStringLiteral("misc/test_quit");
    quit.commandName = QStringLiteral("Quit");
    // This flag alone separates the two commands: the editable one gives "In use" and this one
    // "Reserved".
    quit.editable = false;
    f.sandbox.setShortCut(quit);
    // Taken after the setup and before the commit, so a refused key can be compared with what the
    // row held: F2 with its modifiers for row 2, nothing for the others.
    const QKeySequence before = f.table.markerList().at(row).keySequence;

    auto *delegate = qobject_cast<PredefMarksModelItemDelegate *>(f.view->itemDelegate());
    QVERIFY(delegate);
    QWidget parent;
    ShortCutLineEdit editor(&parent);
    editor.setSequence(QKeySequence(key));
    const QModelIndex index = f.model->index(row, 3);
    // Calling the delegate directly runs the check and the write without opening an editor in the
    // view.
    delegate->setModelData(&editor, f.model, index);

    const QKeySequence now = taken ? QKeySequence(key) : before;
    QCOMPARE(f.table.markerList().at(row).keySequence, now);
    // A row without a key has a list with one empty sequence in the sandbox, not an empty list.
    QCOMPARE(f.sandbox.getShortCut(idAt(row)).currentKeySeqs(), QList<QKeySequence>({now}));
    if (title.isEmpty()) {
        QVERIFY(f.calls.boxes().isEmpty());
    } else {
        QCOMPARE(f.calls.boxes().size(), 1);
        const ModalCalls::MessageBox box = f.calls.boxes().at(0);
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(!box.parent);
    }
}

void TestPredefMarksTable::keyEditorIgnoresReturnBackspaceEscape_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

// Ctrl+G is entered first, so each of the three keys has something it could replace, clear or
// cancel. The sequence must be the same afterwards.
void TestPredefMarksTable::keyEditorIgnoresReturnBackspaceEscape()
{
    QFETCH(int, key);
    TableFixture f(1);
    QWidget parent;
    // The editor becomes a child of the local widget, which deletes it at the end of the test.
    QWidget *editor = f.view->itemDelegate()->createEditor(&parent, QStyleOptionViewItem(), f.model->index(0, 3));
    auto *keys = qobject_cast<ShortCutLineEdit *>(editor);
    QVERIFY(keys);
    QVERIFY(!keys->accessibleName().isEmpty());
    QTest::keyClick(keys, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(keys->sequence(), QKeySequence(QStringLiteral("Ctrl+G")));
    QTest::keyClick(keys, Qt::Key(key));
    QCOMPARE(keys->sequence(), QKeySequence(QStringLiteral("Ctrl+G")));
}

// The colour editor starts at the row's colour with the editing application's marker colours;
// the comment editor is the line edit; both commit to the row.
void TestPredefMarksTable::editorsCommit()
{
    TableFixture f(2);
    f.table.show();
    auto *delegate = f.view->itemDelegate();
    const QModelIndex colourIndex = f.model->index(1, 1);
    std::unique_ptr<QWidget> colour(delegate->createEditor(f.view->viewport(), QStyleOptionViewItem(), colourIndex));
    auto *colourEditor = qobject_cast<ColorEditor *>(colour.get());
    QVERIFY(colourEditor);
    // The colour is there as soon as createEditor returns, before setEditorData has been called.
    QCOMPARE(colourEditor->color(), QColor(Qt::red));
    colourEditor->setColor(QColor(Qt::magenta));
    delegate->setModelData(colourEditor, f.model, colourIndex);
    QCOMPARE(f.table.markerList().at(1).color, QColor(Qt::magenta));
    // The editor holds magenta from the step above, so loading row 0 shows that setEditorData
    // replaces what was there.
    delegate->setEditorData(colourEditor, f.model->index(0, 1));
    QCOMPARE(colourEditor->color(), QColor(Qt::red));

    const QModelIndex commentIndex = f.model->index(0, 2);
    std::unique_ptr<QWidget> comment(delegate->createEditor(f.view->viewport(), QStyleOptionViewItem(), commentIndex));
    auto *line = qobject_cast<QLineEdit *>(comment.get());
    QVERIFY(line);
    QVERIFY(!line->accessibleName().isEmpty());
    // The line edit, by contrast, gets its text from setEditorData, and setModelData then writes
    // it through the model, which passes the comment on to the sandbox.
    delegate->setEditorData(line, commentIndex);
    QCOMPARE(line->text(), QStringLiteral("m0"));
    line->setText(QStringLiteral("Goal"));
    delegate->setModelData(line, f.model, commentIndex);
    QCOMPARE(f.table.markerList().at(0).comment, QStringLiteral("Goal"));
    QCOMPARE(f.sandbox.getShortCut(idAt(0)).description(), QStringLiteral("Goal"));

    // Another model takes nothing.
    QStandardItemModel other(1, 4);
    // The delegate writes only to its own kind of model. The other one has the same four columns
    // and a valid index, so its type must be what stops the write.
    delegate->setModelData(line, &other, other.index(0, 2));
    QVERIFY(!other.index(0, 2).data().isValid());
}

void TestPredefMarksTable::colourCellPaintsTheHandle_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::newRow("tinted") << QColor(Qt::red);
    QTest::newRow("invalid colour untinted") << QColor();
}

void TestPredefMarksTable::colourCellPaintsTheHandle()
{
    QFETCH(QColor, colour);
    TableFixture f(1);
    f.model->setData(f.model->index(0, 1), colour);
    const QColor background(10, 20, 30);
    // Odd sizes give the cell one exact centre pixel: (30, 12) in an image of 61 by 25.
    QImage image(61, 25, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled;
    f.view->itemDelegate()->paint(&painter, option, f.model->index(0, 1));
    // Painting has to be finished before the pixels are read.
    painter.end();
    const QColor handle = FixtureResources::colour(QStringLiteral(":/style/marker-handle"));
    QVERIFY(handle.isValid());
    const QRgb centre = image.pixel(30, 12);
    // The mixed colour itself is not fixed here. It just has to differ from both the plain handle
    // and the background, by more than 8 in at least one channel.
    if (colour.isValid())
        QVERIFY(!near(centre, handle) && !near(centre, background));
    else
        QVERIFY(near(centre, handle));
    // The corner keeps the background, so the handle does not fill the cell and an unselected cell
    // paints nothing there.
    QVERIFY(near(image.pixel(0, 0), background));
}

// The colour cell as the table paints it: the item panel (its selection), then the handle tinted
// with the row's colour and centred.
void TestPredefMarksTable::colourCellGolden_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("selected");
    QTest::newRow("red") << QColor(Qt::red) << false;
    QTest::newRow("blue_selected") << QColor(Qt::blue) << true;
    QTest::newRow("invalid") << QColor() << false;
}

void TestPredefMarksTable::colourCellGolden()
{
    QFETCH(QColor, colour);
    QFETCH(bool, selected);
    TableFixture f(1);
    f.model->setData(f.model->index(0, 1), colour);
    QImage image(61, 25, QImage::Format_ARGB32);
    image.fill(QColor(32, 36, 40));
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    // Selection is the one part of the state that varies, and it makes the style draw its
    // highlight behind the handle.
    option.state
        = QStyle::State_Enabled | QStyle::State_Active | (selected ? QStyle::State_Selected : QStyle::State_None);
    // The style's standard palette keeps the highlight colour independent of the desktop's
    // settings.
    option.palette = QApplication::style()->standardPalette();
    option.showDecorationSelected = true;
    f.view->itemDelegate()->paint(&painter, option, f.model->index(0, 1));
    painter.end();
    QString why;
    // The data tag picks the file, so "blue_selected" is compared with colour_blue_selected.png.
    // Renaming a row means renaming its image.
    const QString golden = QStringLiteral("app/markers/golden/colour_%1.png").arg(QTest::currentDataTag());
    QVERIFY2(GoldenImage::matches(image, golden, &why, {24, 0.03}), qPrintable(why));
}

QTEST_MAIN(TestPredefMarksTable)
#include "tst_predefmarkstable.moc"
