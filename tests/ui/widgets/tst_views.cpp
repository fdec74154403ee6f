// The edit table view's editing state as editors open and close, and the highlighted tree view's
// mark: set by activation or by code, moved, dropped with its row, kept across inserted rows,
// never on a column other than the first, and drawn through the application style.
#include "FixtureResources.h"

#include "ui/style/VelmorantStyle.h"
#include "ui/widgets/EditTableView.h"
#include "ui/widgets/HighlightedTreeView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QtTest>

#include <memory>

namespace {

// Compared for exact equality with pixels grabbed from the view, so the sampled points must lie
// where the mark is painted flat and unblended.
const QColor markColour(0xff, 0x3b, 0x14);

// Three top-level rows of two columns; the first has two children. Not editable, as in the
// media-space browser: a double click activates.
std::unique_ptr<QStandardItemModel> treeModel()
{
    // Two columns hold for the top-level rows only. The children appended below are single items,
    // so under "Archive" there is a column 0 and no column 1.
    auto model = std::make_unique<QStandardItemModel>(0, 2);
    for (const char *name : {"Archive", "Ingest", "Proxies"}) {
        QList<QStandardItem *> row {
            new QStandardItem(QString::fromLatin1(name)), new QStandardItem(QStringLiteral("x"))};
        model->appendRow(row);
    }
    model->item(0)->appendRow(new QStandardItem(QStringLiteral("2023")));
    model->item(0)->appendRow(new QStandardItem(QStringLiteral("2024")));
    // The recursive search looks in column 0 only, which covers the top-level rows and the
    // children. The cells of column 1 need the loop that follows.
    for (QStandardItem *item : model->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive, 0))
        item->setEditable(false);
    for (int row = 0; row < model->rowCount(); ++row)
        model->item(row, 1)->setEditable(false);
    // The caller owns the model. The tests declare it before the view, so the view is destroyed
    // first and never outlives its model.
    return model;
}

// Records the rows whose branches and items are drawn read-only, over the application style.
class ReadOnlyProbe : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the base style, so callers pass a fresh one made with new,
    // not the shared m_style.
    explicit ReadOnlyProbe(QStyle *base)
        : QProxyStyle(base)
    {
    }
    void drawPrimitive(
        PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        // A branch option carries no index, so the rectangle is what identifies the row and the
        // level. The call is still passed on below, so the probe changes nothing that is drawn.
        if (element == PE_IndicatorBranch && (option->state & State_ReadOnly))
            branches << option->rect;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        if (element == CE_ItemViewItem && (option->state & State_ReadOnly))
            items << qstyleoption_cast<const QStyleOptionViewItem *>(option)->index;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because QStyle's drawing functions are const. Both lists grow with each paint, so a
    // test clears them right before the paint it wants to examine.
    mutable QList<QRect> branches;
    mutable QList<QModelIndex> items;
};

// The application style blind to the read-only state.
class ReadOnlyBlind : public QProxyStyle
{
public:
    explicit ReadOnlyBlind(QStyle *base)
        : QProxyStyle(base)
    {
    }
    void drawPrimitive(
        PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        // Only branch indicators are blinded. Items still reach the base style with the read-only
        // state, so a comparison of whole images covers how they are drawn as well.
        if (element != PE_IndicatorBranch) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The option is const, so the flag is cleared on a copy; the other states, the rectangle
        // and the palette stay as the view set them.
        QStyleOption blind(*option);
        blind.state &= ~State_ReadOnly;
        QProxyStyle::drawPrimitive(element, &blind, painter, widget);
    }
};

// Collects the regions the viewport repaints.
class PaintRegions : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        // Returning false lets the viewport handle the event too, so it really paints while being
        // watched.
        return false;
    }
    // In viewport coordinates, the same as visualRect(), so the two can be intersected directly.
    // It accumulates over paint events until a test resets it.
    QRegion region;
};

} // namespace

// Each function with a _data partner runs once per row of that table. The tests share only m_style
// and the application font; models and views are local to each run, so no mark or editor carries
// over.
class TestViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void editing_data();
    void editing();
    void editingByCode();

    void activationMarks_data();
    void activationMarks();
    void markMovesAndRepaints();
    void markByCode_data();
    void markByCode();
    void markFollowsItsRow();
    void markAcrossModels();
    void readOnlyReachesBranchesAndItem();
    void markedBranchesAsQtDrawsThem_data();
    void markedBranchesAsQtDrawsThem();

private:
    // Which top-level rows show the mark in their branch area.
    QList<int> markedRows(HighlightedTreeView &view);
    void showTree(HighlightedTreeView &view, QAbstractItemModel *model);

    // setStyle() does not take ownership, so this object keeps the style alive for the views of
    // all the tests that use showTree().
    std::unique_ptr<VelmorantStyle> m_style;
};

void TestViews::initTestCase()
{
    // Must come first: the font below is read from a resource path.
    FixtureResources::install();
    // Gives -1 when the font cannot be loaded, and the check then stops the run before any view is
    // measured with some other font.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/style/fonts/helvetica"));
    QVERIFY(id >= 0);
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    // A size in pixels keeps text and row heights independent of the screen's resolution.
    font.setPixelSize(12);
    QApplication::setFont(font);
    m_style = std::make_unique<VelmorantStyle>();
}

void TestViews::editing_data()
{
    QTest::addColumn<QString>("open"); // how the user opens the editor
    QTest::addColumn<QString>("close"); // and closes it
    QTest::addColumn<QString>("stored"); // the cell's text afterwards
    QTest::addColumn<bool>("editingAfter");
    QTest::newRow("F2, Return") << "F2"
                                << "Return"
                                << "typed" << false;
    QTest::newRow("F2, Escape") << "F2"
                                << "Escape"
                                << "b1" << false;
    QTest::newRow("double click, Return") << "double click"
                                          << "Return"
                                          << "typed" << false;
    QTest::newRow("double click, Escape") << "double click"
                                          << "Escape"
                                          << "b1" << false;
    // Tab commits and opens the next cell's editor: still editing.
    QTest::newRow("typing, Tab") << "typing"
                                 << "Tab"
                                 << "typed" << true;
}

// Opens cell (1, 1), which holds "b1", in the way the row names, types "typed", closes the editor
// and checks the state and the stored text. With F2 and Escape the typing is dropped and "b1"
// stays; with F2 and Return the cell holds "typed".
void TestViews::editing()
{
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QString, stored);
    QFETCH(bool, editingAfter);
    QStandardItemModel model(3, 2);
    for (int row = 0; row < 3; ++row) {
        model.setItem(row, 0, new QStandardItem(QStringLiteral("a%1").arg(row)));
        model.setItem(row, 1, new QStandardItem(QStringLiteral("b%1").arg(row)));
    }
    EditTableView view;
    view.setModel(&model);
    // Each way of opening in the table needs its own trigger here. A click on a selected cell is
    // not among them, so the single click below must leave the view not editing.
    view.setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.editing());

    // A cell with focus is not being edited.
    const QModelIndex cell = model.index(1, 1);
    view.setCurrentIndex(cell);
    view.setFocus();
    QVERIFY(!view.editing());

    if (open == QLatin1String("F2")) {
        QTest::keyClick(&view, Qt::Key_F2);
        QVERIFY(view.editing());
        auto *editor = view.findChild<QLineEdit *>();
        QVERIFY(editor);
        // Makes the keys replace "b1" whatever selection the editor opened with.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("typed"));
    } else if (open == QLatin1String("double click")) {
        const QPoint centre = view.visualRect(cell).center();
        // A real double click begins with a plain click, so one is sent first, and it must not
        // open the editor by itself.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre);
        QVERIFY(!view.editing());
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre);
        QVERIFY(view.editing());
        auto *editor = view.findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("typed"));
    } else {
        // The first key opens the editor and goes into it.
        QTest::keyClick(&view, Qt::Key_T);
        QVERIFY(view.editing());
        auto *editor = view.findChild<QLineEdit *>();
        QVERIFY(editor);
        // Only the rest of the word: the "t" that opened the editor is already in it, so the cell
        // ends up with "typed" as in the other cases.
        QTest::keyClicks(editor, QStringLiteral("yped"));
    }
    QVERIFY(view.editing());

    auto *editor = view.findChild<QLineEdit *>();
    const Qt::Key key = close == QLatin1String("Return") ? Qt::Key_Return
        : close == QLatin1String("Tab")                  ? Qt::Key_Tab
                                                         : Qt::Key_Escape;
    QTest::keyClick(editor, key);
    // Return commits through a queued call; Tab and Escape at once.
    QTRY_COMPARE(view.editing(), editingAfter);
    // Read only after the wait above, since with Return the text reaches the model later than the
    // key press.
    QCOMPARE(model.data(cell).toString(), stored);
    // The cell (1, 1) is the last of its row, so Tab wraps to the first cell of the next one, (2,
    // 0). The third row exists to give it somewhere to go.
    if (editingAfter)
        QCOMPARE(view.currentIndex(), model.index(2, 0));
}

void TestViews::editingByCode()
{
    QStringListModel model(QStringList {"one", "two"});
    EditTableView view;
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A direct call to edit() does not depend on the view's edit triggers, and the editing state
    // must follow it just as it follows the user's keys.
    view.edit(model.index(0, 0));
    QVERIFY(view.editing());
    auto *editor = view.findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!view.editing());
    // A cell that cannot be edited opens no editor.
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Gives F2 a current cell to act on. The string list model allows editing it, so it is the
    // missing trigger alone that keeps the editor closed.
    view.setCurrentIndex(model.index(1, 0));
    QTest::keyClick(&view, Qt::Key_F2);
    QVERIFY(!view.editing());
}

void TestViews::showTree(HighlightedTreeView &view, QAbstractItemModel *model)
{
    view.setStyle(m_style.get());
    view.setModel(model);
    view.resize(300, 240);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

// Paints the viewport into an image and samples one pixel per top-level row. Marks on child rows
// are not reported, so a test that marks a child has to look at the image itself.
QList<int> TestViews::markedRows(HighlightedTreeView &view)
{
    const QImage image = view.viewport()->grab().toImage();
    QList<int> rows;
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QRect rect = view.visualRect(view.model()->index(row, 0));
        // The rectangle of column 0 starts to the right of the branches, so only its top is used.
        // The sample sits one pixel in from the left edge and one below the row's top, inside the
        // branch area of a top-level row.
        if (image.pixelColor(1, rect.top() + 1) == markColour)
            rows << row;
    }
    return rows;
}

void TestViews::activationMarks_data()
{
    QTest::addColumn<QString>("how");
    // Return and the keypad's Enter are different keys in Qt, so each has its own row.
    QTest::newRow("Return") << "Return";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("double click") << "double click";
}

void TestViews::activationMarks()
{
    QFETCH(QString, how);
    auto model = treeModel();
    HighlightedTreeView view;
    showTree(view, model.get());
    QCOMPARE(markedRows(view), QList<int>());
    const QModelIndex ingest = model->index(1, 0);
    QSignalSpy activated(&view, &QAbstractItemView::activated);
    if (how == QLatin1String("double click")) {
        const QPoint centre = view.visualRect(ingest).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre);
    } else {
        // The keys activate the current index, so it has to be set first; the double click sets it
        // by itself.
        view.setCurrentIndex(ingest);
        QTest::keyClick(&view, how == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Enter);
    }
    // Exactly one: the plain click that precedes the double click must not count as an activation.
    QCOMPARE(activated.count(), 1);
    QCOMPARE(markedRows(view), QList<int> {1});
    // The mark is no selection.
    view.clearSelection();
    // The current row moves to 2 while the mark has to stay on 1.
    view.setCurrentIndex(model->index(2, 0));
    QCOMPARE(markedRows(view), QList<int> {1});
}

void TestViews::markMovesAndRepaints()
{
    auto model = treeModel();
    HighlightedTreeView view;
    showTree(view, model.get());
    view.highlightRow(model->index(0, 0));
    QCOMPARE(markedRows(view), QList<int> {0});

    PaintRegions paints;
    view.viewport()->installEventFilter(&paints);
    // Moving the current row repaints as well. It is done beforehand, its paint events are
    // processed and the record is emptied, so that what follows comes from Return moving the mark
    // from row 0 to row 2.
    view.setCurrentIndex(model->index(2, 0));
    QCoreApplication::processEvents();
    paints.region = QRegion();
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_VERIFY(!paints.region.isEmpty());
    // Both rows repaint: the one that loses the mark and the one that gets it.
    QVERIFY(paints.region.intersects(view.visualRect(model->index(0, 0))));
    QVERIFY(paints.region.intersects(view.visualRect(model->index(2, 0))));
    // The row in between stays untouched, which rules out a repaint of the whole viewport.
    QVERIFY(!paints.region.intersects(view.visualRect(model->index(1, 0))));
    view.viewport()->removeEventFilter(&paints);
    QCOMPARE(markedRows(view), QList<int> {2});
}

void TestViews::markByCode_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("marked");
    QTest::newRow("first column") << 1 << 0 << QList<int> {1};
    // The call does more than get ignored: the mark set on row 2 beforehand must be gone too.
    QTest::newRow("second column") << 1 << 1 << QList<int>();
    QTest::newRow("invalid index takes it away") << -1 << -1 << QList<int>();
}

void TestViews::markByCode()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<int>, marked);
    auto model = treeModel();
    HighlightedTreeView view;
    showTree(view, model.get());
    // Starting from a marked row makes every case show what happens to the old mark as well as the
    // new one.
    view.highlightRow(model->index(2, 0));
    QCOMPARE(markedRows(view), QList<int> {2});
    view.highlightRow(row < 0 ? QModelIndex() : model->index(row, column));
    QCOMPARE(markedRows(view), marked);
}

void TestViews::markFollowsItsRow()
{
    auto model = treeModel();
    HighlightedTreeView view;
    showTree(view, model.get());
    view.highlightRow(model->index(1, 0));
    // Rows inserted above: the same row keeps the mark at its new place.
    model->insertRow(0, new QStandardItem(QStringLiteral("Archive 2")));
    // With two rows inserted at the top, "Ingest" goes from row 1 to row 3.
    model->insertRow(0, new QStandardItem(QStringLiteral("Archive 3")));
    QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("Ingest"));
    QTRY_COMPARE(markedRows(view), QList<int> {3});
    // The row removed: no row marked, and the next activation marks again.
    model->removeRow(3);
    // "Proxies" moves up into row 3 at this point and must not inherit the mark, as it would if
    // the mark were kept by row number.
    QTRY_COMPARE(markedRows(view), QList<int>());
    view.highlightRow(model->index(0, 0));
    QCOMPARE(markedRows(view), QList<int> {0});
    // A marked child row shows only when its parent is open.
    const QModelIndex archive = model->index(2, 0);
    // Marked while the parent is still closed, so the mark has to be kept for a row that is not
    // laid out yet.
    view.highlightRow(model->index(1, 0, archive));
    view.expand(archive);
    // A row under a closed parent has no valid rectangle, so this waits until the expanded tree
    // has been laid out.
    QTRY_VERIFY(view.visualRect(model->index(1, 0, archive)).isValid());
    const QImage image = view.viewport()->grab().toImage();
    const QRect child = view.visualRect(model->index(1, 0, archive));
    // The branch area of a child's own level begins one indentation to the right, hence the offset
    // in x.
    QCOMPARE(image.pixelColor(view.indentation() + 1, child.top() + 1), markColour);
}

void TestViews::markAcrossModels()
{
    auto first = treeModel();
    auto second = treeModel();
    HighlightedTreeView view;
    showTree(view, first.get());
    view.highlightRow(first->index(1, 0));
    // Another model: the old mark is not one of its rows.
    view.setModel(second.get());
    // Both models have the same shape, so the second also has a row 1. That it is unmarked shows
    // that the mark belongs to an index of its model and not to a position.
    QCOMPARE(markedRows(view), QList<int>());
    view.highlightRow(second->index(2, 0));
    QCOMPARE(markedRows(view), QList<int> {2});
    // Its model gone, the mark goes with it.
    view.setModel(nullptr);
    // The view has let go of the model before it is destroyed. The next call then clears the mark
    // on a view that has no model at all.
    second.reset();
    view.highlightRow(QModelIndex());
    // Back on the first model, the row 1 marked at the start must not light up again.
    view.setModel(first.get());
    QCOMPARE(markedRows(view), QList<int>());
}

// The mark reaches the style as the read-only state: on each branch indicator of the row (one
// per level) and on its items, and on no other row's.
void TestViews::readOnlyReachesBranchesAndItem()
{
    auto model = treeModel();
    HighlightedTreeView view;
    auto probe = std::make_unique<ReadOnlyProbe>(new VelmorantStyle);
    view.setStyle(probe.get());
    view.setModel(model.get());
    view.resize(300, 240);
    // Opens "Archive", so that the marked child is laid out and painted.
    view.expandAll();
    const QModelIndex child = model->index(1, 0, model->index(0, 0));
    view.highlightRow(child);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Showing the window has already painted the rows. Emptying the lists leaves just the calls of
    // the single grab that follows.
    probe->branches.clear();
    probe->items.clear();
    view.viewport()->grab();
    const QRect row = view.visualRect(child);
    const int indent = view.indentation();
    // The row's own level is drawn first, then outwards to the root. With an indentation of 20,
    // for example, the rectangles start at x = 20 and then x = 0, each 20 wide.
    QCOMPARE(probe->branches,
        (QList<QRect> {QRect(indent, row.top(), indent, row.height()), QRect(0, row.top(), indent, row.height())}));
    // Without this check the loop below would pass on an empty list.
    QVERIFY(!probe->items.isEmpty());
    for (const QModelIndex &item : qAsConst(probe->items)) {
        QCOMPARE(item.row(), child.row());
        // The row number alone would not do: "Ingest" is also row 1, but at the top level.
        QCOMPARE(item.parent(), child.parent());
    }
    // Drawn: the red of the mark at both levels.
    const QImage image = view.viewport()->grab().toImage();
    QCOMPARE(image.pixelColor(1, row.top() + 1), markColour);
    QCOMPARE(image.pixelColor(indent + 1, row.top() + 1), markColour);
    // The probe is declared after the view and so is destroyed before it; the view must drop the
    // pointer first.
    view.setStyle(nullptr);
}

// The highlighted row's branches get the states QTreeView gives every row's: blind to the
// mark, a style draws the tree as if nothing were marked.
void TestViews::markedBranchesAsQtDrawsThem_data()
{
    // The cases vary what decides a branch's state: whether the row has children, is open, has a
    // sibling below it, is selected, and whether the root level has a branch area.
    QTest::addColumn<int>("parentRow"); // -1: a top-level row
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("decorated");
    QTest::newRow("expanded parent") << -1 << 0 << false << true;
    QTest::newRow("middle row") << -1 << 1 << false << true;
    // This row gets a child in the test and stays closed, so it covers a closed parent as well as
    // a last sibling.
    QTest::newRow("last row") << -1 << 2 << false << true;
    QTest::newRow("first child") << 0 << 0 << false << true;
    QTest::newRow("last child") << 0 << 1 << false << true;
    QTest::newRow("last child, selected") << 0 << 1 << true << true;
    QTest::newRow("child, root undecorated") << 0 << 0 << false << false;
    QTest::newRow("top row, root undecorated") << -1 << 1 << false << false;
}

// Grabs the tree without a mark, marks the row and grabs again. As the style ignores the read-only
// state of branches, any difference between the images means that marking changed something else
// about how the row is drawn.
void TestViews::markedBranchesAsQtDrawsThem()
{
    QFETCH(int, parentRow);
    QFETCH(int, row);
    QFETCH(bool, selected);
    QFETCH(bool, decorated);
    auto model = treeModel();
    model->item(2)->appendRow(new QStandardItem(QStringLiteral("closed")));
    ReadOnlyBlind blind(new VelmorantStyle);
    HighlightedTreeView view;
    view.setStyle(&blind);
    view.setModel(model.get());
    view.setRootIsDecorated(decorated);
    view.resize(300, 240);
    // Only row 0 is opened, which leaves the child added to row 2 hidden.
    view.expand(model->index(0, 0));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex parent = parentRow < 0 ? QModelIndex() : model->index(parentRow, 0);
    const QModelIndex index = model->index(row, 0, parent);
    if (selected)
        view.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Taken after the selection is made, so that the selection is in both images and the mark is
    // the only thing that changes between them.
    const QImage plain = view.viewport()->grab().toImage();
    view.highlightRow(index);
    QCOMPARE(view.viewport()->grab().toImage(), plain);
    view.setStyle(nullptr);
}

QTEST_MAIN(TestViews)
#include "tst_views.moc"
