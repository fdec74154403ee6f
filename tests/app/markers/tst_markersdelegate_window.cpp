// The markers table's roads in a real window (run under Xvfb): the user double-clicks a marker's
// comment, types a new one and presses Return; it lands as "Update Marker" on the undo stack and
// reaches the marker. In the markers panel, two selected markers get one comment through the edit
// key, in one undo step.
#include "FixtureResources.h"
#include "MarkersDelegateSupport.h"

#include "app/markers/Panel.h"
#include "app/markers/PanelPrivate.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace MarkersDelegateTest;
using Markers::MarkersModel;

namespace {

// The table as the panel shows it; the delegate reads the view's selection as it reads the panel's.
struct Table
{
    // The selection model is taken last because setModel() gives the view a new one; a pointer
    // read before it would leave the delegate watching a selection the user never changes.
    explicit Table(Fixture &fixture)
    {
        view.setModel(&fixture.sort);
        view.setItemDelegate(&fixture.delegate);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setEditTriggers(
            QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        view.verticalHeader()->setDefaultSectionSize(40);
        view.horizontalHeader()->setStretchLastSection(true);
        view.resize(700, 240);
        fixture.delegate.selection = view.selectionModel();
    }

    // False when the view has not become the active window before qWaitFor() times out. The tests
    // find the editor through QApplication::focusWidget(), which needs an active window.
    bool show()
    {
        view.show();
        view.raise();
        view.activateWindow();
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &view; });
    }

    // visualRect() answers in viewport coordinates, so clicks at this point must be sent to
    // view.viewport(), not to the view.
    QPoint centre(const QModelIndex &index) const { return view.visualRect(index).center(); }

    QTableView view;
};

} // namespace

class TestMarkersDelegateWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here keeps QtTest from running any of the test functions, so a run on another
        // platform stops at this message.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under Xvfb");
        FixtureResources::install();
        QVERIFY(m_templates.start());
    }
    void cleanupTestCase() { m_templates.stop(); }
    void commentByTyping();
    void selectedMarkersInThePanel();

private:
    StandInTemplates::Service m_templates;
};

void TestMarkersDelegateWindow::commentByTyping()
{
    Fixture fixture;
    const int goal = fixture.add(25, QStringLiteral("Goal"));
    const int other = fixture.add(50, QStringLiteral("Corner"));
    Table table(fixture);
    QVERIFY(table.show());

    const QModelIndex comment = fixture.cell(goal, MarkersModel::ColumnComment);
    // The row is not selected yet when this click lands, so SelectedClicked does not apply and the
    // click does no more than select it.
    QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, table.centre(comment));
    QCOMPARE(table.view.selectionModel()->selectedRows(), QModelIndexList {fixture.cell(goal, 0)});
    QTest::mouseDClick(table.view.viewport(), Qt::LeftButton, {}, table.centre(comment));
    QLineEdit *editor = nullptr;
    // The condition is evaluated again until it holds, so the editor is looked up anew each time;
    // the cast gives null while the focus is on anything but a line edit.
    QTRY_VERIFY((editor = qobject_cast<QLineEdit *>(QApplication::focusWidget())));
    QCOMPARE(editor->text(), QStringLiteral("Goal"));
    QVERIFY(!editor->accessibleName().isEmpty());
    // With the old text selected, the first typed letter replaces it; the result is "Penalty" and
    // not a mix with "Goal".
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Penalty"));
    QTest::keyClick(editor, Qt::Key_Return);

    // Closing an editor is finished through the event loop, so its removal is waited for before
    // the results are read.
    QTRY_VERIFY(!table.view.indexWidget(comment));
    // The whole list is compared, so a second step for the same edit would fail here too.
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Marker")});
    QCOMPARE(fixture.entry(goal).comment, QStringLiteral("Penalty"));
    QCOMPARE(fixture.entry(other).comment, QStringLiteral("Corner"));
    QCOMPARE(comment.data().toString(), QStringLiteral("Penalty"));
    fixture.stack()->undo();
    QCOMPARE(fixture.entry(goal).comment, QStringLiteral("Goal"));
}

void TestMarkersDelegateWindow::selectedMarkersInThePanel()
{
    // The stack is shared by the process: steps left by another test would show up in stepTexts().
    QormUndoStack::instance()->clear();
    Assets assets;
    QWidget host;
    host.resize(700, 300);
    Markers::Panel panel(nullptr, &host);
    // The commands reach the panel as the process's marker list.
    Markers::MarkerList::setInstance(&panel);
    panel.setSequence(captureSequence());
    for (const QString &comment : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}) {
        // The count grows with each marker added, giving frames 90010, 90020 and 90030; rows 0, 1
        // and 2 are therefore "first", "second" and "third".
        const Markers::MarkerListEntry entry(SequenceTest::frame(90000 + 10 * (panel.count() + 1)), comment, Qt::red);
        QVERIFY(panel.addEntry(entry, -1) >= 0);
    }
    QTableView *table = panel.impl()->loggingTableView;
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));

    const auto comment = [table](int row) { return table->model()->index(row, MarkersModel::ColumnComment); };
    const auto centre = [table](const QModelIndex &index) { return table->visualRect(index).center(); };
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre(comment(0)));
    // Control adds row 2 to the selection and makes it the current one. Row 1 stays out, which
    // later shows that a marker between the selected two is left alone.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(comment(2)));
    QCOMPARE(panel.selectedRows().size(), 2);
    // The edit key opens the editor on the current cell, so it starts with "third", the comment of
    // the row clicked last.
    QTest::keyClick(table, Qt::Key_F2);
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = qobject_cast<QLineEdit *>(QApplication::focusWidget())));
    QCOMPARE(editor->text(), QStringLiteral("third"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Both"));
    QTest::keyClick(editor, Qt::Key_Return);

    QTRY_VERIFY(!table->indexWidget(comment(2)));
    // One step on the stack with a child for each selected marker, which is why the single undo
    // below restores both comments.
    QCOMPARE(stepTexts(), QStringList {QStringLiteral("Update Markers[Update Marker,Update Marker]")});
    QStringList comments;
    for (int row = 0; row < panel.count(); ++row)
        comments << panel.at(unsigned(row)).comment;
    QCOMPARE(comments, (QStringList {"Both", "second", "Both"}));
    QormUndoStack::instance()->undo();
    QCOMPARE(panel.at(0).comment, QStringLiteral("first"));
    QCOMPARE(panel.at(2).comment, QStringLiteral("third"));
    // The panel is a local here, so the steps made on it are dropped before it goes.
    QormUndoStack::instance()->clear();
}

QTEST_MAIN(TestMarkersDelegateWindow)
#include "tst_markersdelegate_window.moc"
