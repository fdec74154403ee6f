// The log table's roads in a real window (run under Xvfb): the user renames an entry by
// double-clicking its name and typing, clicks a rating star, and rates two selected rows with a
// number key; each lands as commands on the undo stack and reaches the log list.
#include "DelegateTestSupport.h"
#include "FixtureResources.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace DelegateTestSupport;

namespace {

// The table as the panel shows it, the list following the view's selection as the panel's does.
struct Table
{
    // The selection handler keeps a reference to the fixture, so the fixture must outlive the
    // table. Each test declares its Fixture first and its Table second, and the table is therefore
    // destroyed first.
    explicit Table(Fixture &fixture)
    {
        // The model is set before the connection below because setModel() gives the view a new
        // selection model; a connection made earlier would stay with the old one and the list
        // would stop following.
        view.setModel(&fixture.sort);
        view.setItemDelegate(&fixture.delegate);
        // selectedRows() reports a row only when its cells are all selected, so a click on one
        // cell has to select the whole row or the handler would collect nothing.
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        view.verticalHeader()->setDefaultSectionSize(28);
        view.setColumnWidth(Logging::ColumnRating, 70);
        view.resize(1000, 240);
        // Each change rebuilds the full list of ids from the view instead of applying the delta
        // the signal carries, so the list cannot drift from what the view shows.
        QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &view, [&fixture, this] {
            QList<int> ids;
            // Called without a column, selectedRows() gives the index in column 0 of each row, and
            // the entry's id is read from that cell through its role.
            for (const QModelIndex &row : view.selectionModel()->selectedRows())
                ids << row.data(Logging::LocalIDRole).toInt();
            fixture.list.setSelection(ids);
        });
    }

    // Waits until the window is active, since without an active window there is no focus widget
    // and the rename editor could not be found. Returns false when the wait times out, so the
    // caller has to check it.
    bool show()
    {
        view.show();
        view.raise();
        view.activateWindow();
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &view; });
    }

    // The point is in viewport coordinates, which is why the tests send their mouse events to
    // view.viewport() and not to the view, whose origin differs by the headers.
    QPoint centre(const QModelIndex &index) const { return view.visualRect(index).center(); }

    QTableView view;
};

} // namespace

class TestLoggingDelegateWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip the test functions. They depend on window activation
        // and focus as a window system delivers them.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under Xvfb");
        FixtureResources::install();
    }
    void renameByTyping();
    void rateByClicking();
    void rateSelectedRowsByKey();
};

void TestLoggingDelegateWindow::renameByTyping()
{
    Fixture fixture;
    const int goal = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"));
    // A second entry that is not touched, to show that the rename reaches the clicked row and no
    // other.
    const int other
        = fixture.add(QStringLiteral("Corner"), QStringLiteral("10:00:06:00"), QStringLiteral("10:00:08:00"));
    Table table(fixture);
    QVERIFY(table.show());

    const QModelIndex name = fixture.cell(goal, Logging::ColumnName);
    // The single click comes first so that selecting can be checked apart from editing: it must
    // reach the list before the double click opens an editor.
    QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, table.centre(name));
    QCOMPARE(fixture.list.selection(), QList<int> {goal});
    QTest::mouseDClick(table.view.viewport(), Qt::LeftButton, {}, table.centre(name));
    QLineEdit *editor = nullptr;
    // The assignment sits inside the condition because the macro evaluates it again until the
    // focus widget is a line edit; after that the pointer is not null.
    QTRY_VERIFY((editor = qobject_cast<QLineEdit *>(QApplication::focusWidget())));
    QCOMPARE(editor->text(), QStringLiteral("Goal"));
    QVERIFY(!editor->accessibleName().isEmpty());
    // The old name is selected so that typing replaces it; otherwise the result could mix both
    // names, such as "GoalPenalty".
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Penalty"));
    QTest::keyClick(editor, Qt::Key_Return);

    // Return may close the editor from the event loop, so the test waits for the cell to have no
    // widget before it looks at the undo stack.
    QTRY_VERIFY(!table.view.indexWidget(name));
    // The whole edit is one step, not one per key typed, so the single undo below brings back
    // "Goal".
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Log")});
    QCOMPARE(fixture.list.byID(goal).name(), QStringLiteral("Penalty"));
    QCOMPARE(fixture.list.byID(other).name(), QStringLiteral("Corner"));
    fixture.stack()->undo();
    QCOMPARE(fixture.list.byID(goal).name(), QStringLiteral("Goal"));
}

void TestLoggingDelegateWindow::rateByClicking()
{
    Fixture fixture;
    const int goal
        = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"), 3);
    Table table(fixture);
    QVERIFY(table.show());

    // On the star, which starts at the cell's centre.
    const QRect cell = table.view.visualRect(fixture.cell(goal, Logging::ColumnRating));
    // The delegate itself is asked where it reacts, so the click follows its layout and not a
    // copied offset.
    const QPoint star = fixture.delegate.hitRect(cell).center();
    QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, star);
    // The entry starts at 3 and a click on the star at the cell's centre makes it 4.
    QCOMPARE(fixture.list.byID(goal).rating(), 4);
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Log")});
    // Far beside it: nothing.
    QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, star.y()));
    // The count is still the 1 of the first click: two pixels inside the cell's left edge is
    // outside the delegate's hit area, so no second command is pushed.
    QCOMPARE(fixture.stack()->count(), 1);
    // A rating is changed in place; neither click may leave an editor widget open over the cell.
    QVERIFY(!table.view.indexWidget(fixture.cell(goal, Logging::ColumnRating)));
}

void TestLoggingDelegateWindow::rateSelectedRowsByKey()
{
    Fixture fixture;
    const int a = fixture.add(QStringLiteral("A"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:02:00"), 1);
    const int b = fixture.add(QStringLiteral("B"), QStringLiteral("10:00:03:00"), QStringLiteral("10:00:04:00"), 2);
    const int c = fixture.add(QStringLiteral("C"), QStringLiteral("10:00:05:00"), QStringLiteral("10:00:06:00"), 3);
    Table table(fixture);
    QVERIFY(table.show());

    QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, table.centre(fixture.cell(a, Logging::ColumnName)));
    // Control adds row C to the selection and leaves B between them unselected, so B shows whether
    // the key works on the selection or on a range.
    QTest::mouseClick(
        table.view.viewport(), Qt::LeftButton, Qt::ControlModifier, table.centre(fixture.cell(c, Logging::ColumnName)));
    QCOMPARE(fixture.list.selection(), (QList<int> {a, c}));
    // The rating cell of the last row clicked is current; the key rates both selected rows.
    table.view.selectionModel()->setCurrentIndex(fixture.cell(c, Logging::ColumnRating), QItemSelectionModel::NoUpdate);
    // The key goes to the view, which handles keys for its current cell, whereas the mouse events
    // above go to the viewport.
    QTest::keyClick(&table.view, Qt::Key_5);
    // Two entries change but the stack gets a single step with two commands inside, so one undo
    // takes both ratings back.
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Logs[Update Log,Update Log]")});
    QCOMPARE(fixture.list.byID(a).rating(), 5);
    // B was not selected and keeps its 2, while A goes from 1 to 5 and C from 3 to 5.
    QCOMPARE(fixture.list.byID(b).rating(), 2);
    QCOMPARE(fixture.list.byID(c).rating(), 5);
}

QTEST_MAIN(TestLoggingDelegateWindow)
#include "tst_loggingdelegate_window.moc"
