// The predefined-markers table's roads in a real window (run under Xvfb): the user adds a row and
// types its comment, presses a key in the key cell (and is told when another marker has it),
// picks a colour from the popup, drags a row onto another and removes one; each reaches the rows
// and the sandbox's shortcuts.
#include "FixtureResources.h"
#include "MarkersTestSupport.h"
#include "ScriptedModalCalls.h"
#include "WidgetEvents.h"

#include "app/markers/PredefMarksModel.h"
#include "app/markers/PredefinedMarkersTable.h"
#include "interchange/nle/NLE.h"
#include "ui/shortcuts/ShortCutLineEdit.h"
#include "ui/shortcuts/ShortCutsSandbox.h"
#include "ui/widgets/ColorEditor.h"
#include "ui/widgets/ColorGrid.h"
#include "ui/widgets/ColorPopup.h"
#include "ui/widgets/DropIndicatorTableView.h"
#include "ui/widgets/ImageButton.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QtTest>

using namespace MarkersTest;

namespace {

QStringList comments(const QList<PredefinedMarkerProperties> &list)
{
    QStringList texts;
    for (const PredefinedMarkerProperties &entry : list)
        texts << entry.comment;
    return texts;
}

// Members are destroyed in reverse order, so the table goes first while the sandbox and the
// scripted calls it was given pointers to still exist. Keep those two declared above it.
struct Window
{
    explicit Window(int count)
        : sandbox(nullptr)
    {
        QList<PredefinedMarkerProperties> list;
        for (int i = 0; i < count; ++i)
            list << marker(QColor(Qt::red), QStringLiteral("m%1").arg(i), idAt(i));
        table.setModalCalls(&calls);
        table.setShortCuts(&sandbox);
        table.setMarkerList(list);
        view = table.findChild<DropIndicatorTableView *>(QStringLiteral("tableView"));
        model = qobject_cast<PredefMarksModel *>(view->model());
        // Runs once the sandbox and the rows are both set, since the tests look up the rows'
        // shortcuts by id straight away.
        model->updateShortCuts();
        table.resize(600, 320);
    }

    // Waits until the table is the active window, because the tests type into its editors. The
    // wait gives up after Qt's default timeout and returns false, so callers wrap it in QVERIFY.
    bool show()
    {
        table.show();
        table.raise();
        table.activateWindow();
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &table; });
    }

    // The point is in viewport coordinates, as visualRect gives them, and holds only until rows
    // are added, moved or removed. Work it out again after such a change. Column 2 is the comment.
    QPoint cell(int row, int column = 2) const { return view->visualRect(model->index(row, column)).center(); }

    void click(const char *button)
    {
        QTest::mouseClick(table.findChild<ImageButton *>(QLatin1String(button)), Qt::LeftButton);
    }

    // Opens the cell's editor as the user does: a click to select, a double-click to edit.
    QWidget *edit(int row, int column)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell(row, column));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell(row, column));
        // The editor may appear only after further events, hence the wait. On a timeout the null
        // passes through the caller's qobject_cast, so a missing editor and one of the wrong type
        // fail at the same QVERIFY.
        if (!QTest::qWaitFor([&] { return view->indexWidget(model->index(row, column)) != nullptr; }))
            return nullptr;
        return view->indexWidget(model->index(row, column));
    }

    // Clicking another row's number ends the edit, as it does for the user.
    void clickNumberOf(int row) { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell(row, 0)); }

    ShortCutsSandbox sandbox;
    ScriptedModalCalls calls;
    PredefinedMarkersTable table;
    // Both pointers are found through the table and belong to it, so they are not deleted here.
    DropIndicatorTableView *view = nullptr;
    PredefMarksModel *model = nullptr;
};

} // namespace

class TestPredefinedMarkersWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure in initTestCase stops the whole run, so the window tests never start on a
        // platform without real activation and popups.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under Xvfb");
        FixtureResources::install();
    }
    void init() { removeMarkerActions(); }

    void addRowAndTypeItsComment();
    void pressKeysInTheKeyCell();
    void pickAColour();
    void dragARowOntoAnother();
    void removeTheCurrentRow();
};

void TestPredefinedMarkersWindow::addRowAndTypeItsComment()
{
    Window w(2);
    QVERIFY(w.show());
    // Row 0 becomes current, so the add button puts the new row below it: "m0", the empty row,
    // then "m1" pushed from row 1 to row 2.
    QTest::mouseClick(w.view->viewport(), Qt::LeftButton, {}, w.cell(0));
    w.click("pushButton_add");
    QCOMPARE(comments(w.table.markerList()), QStringList({"m0", "", "m1"}));
    QCOMPARE(w.view->currentIndex().row(), 1);

    auto *line = qobject_cast<QLineEdit *>(w.edit(1, 2));
    QVERIFY(line);
    QVERIFY(!line->accessibleName().isEmpty());
    QTest::keyClicks(line, QStringLiteral("Goal"));
    QTest::keyClick(line, Qt::Key_Return);
    // Return commits the text, but the view may drop the editor only when later events run, so
    // this polls until the cell has no widget.
    QTRY_VERIFY(!w.view->indexWidget(w.model->index(1, 2)));
    QCOMPARE(comments(w.table.markerList()), QStringList({"m0", "Goal", "m1"}));
    // Ids belong to positions, not to markers: the new row takes the id that "m1" had, and "m1"
    // now answers to the id of position 2.
    QCOMPARE(w.sandbox.getShortCut(idAt(1)).description(), QStringLiteral("Goal"));
    QCOMPARE(w.sandbox.getShortCut(idAt(2)).description(), QStringLiteral("m1"));
}

void TestPredefinedMarkersWindow::pressKeysInTheKeyCell()
{
    Window w(2);
    QVERIFY(w.show());
    const QKeySequence key(QStringLiteral("Ctrl+Alt+Shift+K"));

    auto *keys = qobject_cast<ShortCutLineEdit *>(w.edit(0, 3));
    QVERIFY(keys);
    QTest::keyClick(keys, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Return does not take the place of the key, nor end the edit.
    QTest::keyClick(keys, Qt::Key_Return);
    QCOMPARE(keys->sequence(), key);
    w.clickNumberOf(1);
    // The key cell commits when the edit ends, so the row and the sandbox are read only after the
    // editor is gone.
    QTRY_VERIFY(!w.view->indexWidget(w.model->index(0, 3)));
    QCOMPARE(w.table.markerList().at(0).keySequence, key);
    QCOMPARE(w.sandbox.getShortCut(idAt(0)).currentKeySeqs(), QList<QKeySequence>({key}));
    QCOMPARE(w.model->index(0, 3).data().toString(), QStringLiteral("Ctrl+Alt+Shift+K"));
    QVERIFY(w.calls.boxes().isEmpty());

    // The same key on the second row: refused, and the user is told which marker has it.
    w.calls.answerNext(QMessageBox::Ok);
    keys = qobject_cast<ShortCutLineEdit *>(w.edit(1, 3));
    QVERIFY(keys);
    QTest::keyClick(keys, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // This click ends the edit, and the key check runs as part of the commit. The answer to its
    // message box therefore has to be scripted beforehand.
    w.clickNumberOf(0);
    QTRY_COMPARE(w.calls.boxes().size(), 1);
    QCOMPARE(w.calls.boxes().at(0).title, QStringLiteral("In use"));
    // The shortcut's name counts from zero, unlike the "No." column: the first row is "Predefined
    // marker 0" here and "001" in the table.
    QVERIFY(w.calls.boxes().at(0).text.contains(QStringLiteral("\"Predefined marker 0\"")));
    QVERIFY(w.table.markerList().at(1).keySequence.isEmpty());
    QVERIFY(w.calls.unexpected().isEmpty());
}

void TestPredefinedMarkersWindow::pickAColour()
{
    Window w(2);
    QVERIFY(w.show());
    auto *editor = qobject_cast<ColorEditor *>(w.edit(1, 1));
    QVERIFY(editor);
    QVERIFY(!editor->accessibleName().isEmpty());
    ColorPopup *popup = nullptr;
    // The popup opens by itself once the cell is edited. The inner parentheses make the assignment
    // the tested value, so popup is set when the wait succeeds.
    QTRY_VERIFY((popup = qobject_cast<ColorPopup *>(QApplication::activePopupWidget())));
    const QList<QColor> offered = NLE::markerColours();
    QCOMPARE(popup->grid()->colors(), offered);
    QTest::keyClick(popup->grid(), Qt::Key_Right);
    QTest::keyClick(popup->grid(), Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Read the colour before the edit ends, as the editor goes away with the click below. The test
    // asks only that it is one of the offered colours, not which one.
    const QColor chosen = editor->color();
    QVERIFY(offered.contains(chosen));
    w.clickNumberOf(0);
    QTRY_VERIFY(!w.view->indexWidget(w.model->index(1, 1)));
    QCOMPARE(w.table.markerList().at(1).color, chosen);
    QCOMPARE(w.table.markerList().at(0).color, QColor(Qt::red));
}

void TestPredefinedMarkersWindow::dragARowOntoAnother()
{
    Window w(5);
    QVERIFY(w.show());
    bool dropped = false;
    // The handler stands in for the drag's own event loop and must be in place before the mouse
    // moves. It plays the target's side: enter on row 4, move to row 1, drop there, then report
    // the action taken.
    w.calls.dragNext([&](QDrag *drag) {
        const QMimeData *mime = drag->mimeData();
        QWidget *viewport = w.view->viewport();
        WidgetEvents::dragEnter(viewport, w.cell(4), mime, Qt::CopyAction);
        WidgetEvents::dragMove(viewport, w.cell(1), mime, Qt::CopyAction);
        dropped = WidgetEvents::drop(viewport, w.cell(1), mime, Qt::CopyAction);
        return dropped ? Qt::CopyAction : Qt::IgnoreAction;
    });
    QWidget *viewport = w.view->viewport();
    // Taken before the drag, because the drop changes the order of the rows while the mouse events
    // are still being sent.
    const QPoint start = w.cell(4);
    WidgetEvents::press(viewport, start);
    // Qt starts a drag only past its start distance, 10 pixels by default. The move by 4 stays
    // below it and the move by 40 passes it; both are sideways, so the pointer stays at the height
    // of row 4.
    WidgetEvents::drag(viewport, start + QPoint(4, 0));
    WidgetEvents::drag(viewport, start + QPoint(40, 0));
    WidgetEvents::release(viewport, start + QPoint(40, 0));

    QCOMPARE(w.calls.drags(), 1);
    QVERIFY(dropped);
    // A dropped row lands just below its target: "m4" dropped on row 1 becomes row 2, and the
    // current row follows it there.
    QCOMPARE(comments(w.table.markerList()), QStringList({"m0", "m1", "m4", "m2", "m3"}));
    QCOMPARE(w.view->currentIndex().row(), 2);
    for (int i = 0; i < 5; ++i) {
        // The ids stay in position order while the comments move, so each sandbox description must
        // have been written again for its new row.
        QCOMPARE(w.table.markerList().at(i).shortcutId, idAt(i));
        QCOMPARE(w.sandbox.getShortCut(idAt(i)).description(), w.table.markerList().at(i).comment);
    }
}

void TestPredefinedMarkersWindow::removeTheCurrentRow()
{
    Window w(3);
    QVERIFY(w.show());
    QTest::mouseClick(w.view->viewport(), Qt::LeftButton, {}, w.cell(1));
    w.click("pushButton_remove");
    QCOMPARE(comments(w.table.markerList()), QStringList({"m0", "m2"}));
    // "m2" moves up and takes over the id of position 1. The id of position 2 then has no
    // shortcut, and looking it up gives an empty one.
    QCOMPARE(w.sandbox.getShortCut(idAt(1)).description(), QStringLiteral("m2"));
    QVERIFY(w.sandbox.getShortCut(idAt(2)).isEmpty());
}

QTEST_MAIN(TestPredefinedMarkersWindow)
#include "tst_predefinedmarkers_window.moc"
