// The roads a user takes through the keyboard commands, in real windows (run under Xvfb): a
// command's key pressed in the main window, a key changed in the editor and pressed again, a
// command button dragged along the toolbar; and the toolbar's look in both orientations against
// golden screenshots.
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "ScriptedModalCalls.h"
#include "ShortCutsTestSupport.h"
#include "WidgetEvents.h"

#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCutEditor.h"
#include "ui/shortcuts/ShortCutLineEdit.h"
#include "ui/shortcuts/ShortCutTreeModel.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/shortcuts/ShortCutsSandbox.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDrag>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStyleFactory>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The main window as the application builds it: the stored commands on its toolbar, the
// window's own button and the logo behind them, and every command's action bound to it.
class MainWindow : public QMainWindow
{
public:
    // Reads the registry once, while it is built, so the toolbar assignments have to be made
    // before a window is created. After init() the bar starts with Undo and Redo.
    MainWindow()
    {
        resize(520, 300);
        // The same number 1 is used when commands are assigned to this toolbar and when its stored
        // list is read back through toolbarKey(1).
        toolbar = new QormToolbar(this, 1);
        toolbar->setObjectName(QStringLiteral("Shortcuts"));
        toolbar->setIconSize(QSize(24, 24));
        addToolBar(Qt::TopToolBarArea, toolbar);
        for (const ShortCut &record : registry()->getShortCutsForToolbar(1))
            toolbar->addShortcutAction(record.action());
        toolbar->addSeparator();
        // Belongs to no command. The id lists the tests read from the toolbar hold commands only,
        // although this button sits on the same bar.
        auto *own = new QToolButton(toolbar);
        own->setIcon(QIcon(QStringLiteral(":/icons/cogs")));
        toolbar->addWidget(own);
        // The two logos differ in shape and colour, so a picture of the toolbar shows which
        // orientation's logo was taken.
        toolbar->setLogo(filled(48, 20, QColor(0x20, 0x90, 0xd0)), Qt::Horizontal);
        toolbar->setLogo(filled(20, 48, QColor(0xd0, 0x90, 0x20)), Qt::Vertical);
        // Qt matches an action's keys only through widgets the action was added to. Without this
        // loop a command that has no toolbar button, such as toggle_play, would not answer to its
        // keys.
        for (const ShortCut &record : registry()->getAllShortCuts())
            addAction(record.action());
        setCentralWidget(new QWidget(this));
    }

    QormToolbar *toolbar;
};

// Shown, and the window that takes the keys.
bool showActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    // The window system grants activation some time after the request, so it is waited for.
    // Shortcuts are matched in the active window, and key tests would fail without it; a timeout
    // gives false, which the callers check with QVERIFY.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

} // namespace

class TestShortCutWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysTriggerCommands();
    void editAKeyAndPressIt();
    void dragAButtonAlong();
    void toolbarLooks_data();
    void toolbarLooks();

private:
    void clickRow(QTreeView *tree, const QString &id);

    LocalSettings m_settings;
    // Stands in for message boxes and drags, which would otherwise block the test in their own
    // event loop. Answers are queued before the action that needs them; init() empties the script
    // and cleanup() checks what is left of it.
    ScriptedModalCalls m_calls;
};

void TestShortCutWindows::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // Focus, activation and shortcuts depend on a window system, so any other platform plugin is
    // refused here, before a test can fail for less obvious reasons.
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
    // One style and palette wherever the test runs.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Has to follow setStyle(), since the palette is taken from the style that was just set.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void TestShortCutWindows::init()
{
    // The registry is shared by the whole process, so it goes back to its defaults first. The two
    // assignments below then give each test a toolbar of exactly Undo and Redo, in this order.
    registry()->reset();
    m_calls.clear();
    registry()->assignToToolbarAtEnd(1, gUndo);
    registry()->assignToToolbarAtEnd(1, gRedo);
}

void TestShortCutWindows::cleanup()
{
    // Two sides of one check: no box or drag appeared that the test had not scripted, and below,
    // no scripted answer was left unused.
    QVERIFY2(m_calls.unexpected().isEmpty(), qPrintable(m_calls.unexpected().join(QLatin1Char('\n'))));
    QCOMPARE(m_calls.pending(), 0);
    registry()->reset();
}

void TestShortCutWindows::clickRow(QTreeView *tree, const QString &id)
{
    // The cast holds as long as the tree shows the ShortCutTreeModel itself, with no proxy model
    // between them.
    const QModelIndex index = static_cast<ShortCutTreeModel *>(tree->model())->indexFromId(id);
    // Also expands the groups above the row. A row inside a collapsed group has an empty
    // rectangle, and the click below would miss it.
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    QCOMPARE(tree->currentIndex().data(Qt::UserRole).toString(), id);
}

void TestShortCutWindows::keysTriggerCommands()
{
    MainWindow window;
    QVERIFY(showActive(&window));
    // Spies on the registry's own actions, the same objects the window and its toolbar were given,
    // so a key and a button click end in the same count.
    QSignalSpy undo(registry()->getAction(gUndo), &QAction::triggered);
    QSignalSpy play(registry()->getAction(QStringLiteral("playback/toggle_play")), &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undo.count(), 1);
    // Either key of a command works.
    QTest::keyClick(&window, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(play.count(), 2);
    // A click on its button too.
    QTest::mouseClick(window.toolbar->widgetForAction(registry()->getAction(gUndo)), Qt::LeftButton);
    QCOMPARE(undo.count(), 2);
}

// The settings dialog's page: a new key for Undo, Redo's key taken over, Undo's own key taken
// off, Search put on the toolbar; accepted, the main window answers to the new keys only.
void TestShortCutWindows::editAKeyAndPressIt()
{
    MainWindow window;
    QVERIFY(showActive(&window));

    QDialog dialog(&window);
    auto *layout = new QVBoxLayout(&dialog);
    auto *editor = new ShortCutEditor(&dialog);
    layout->addWidget(editor);
    // Holds the edits until applyChanges(). The checks up to there therefore read the sandbox, and
    // the window's keys are tried only afterwards.
    auto *sandbox = new ShortCutsSandbox(window.toolbar, &dialog);
    // Set before anything is clicked, so the question about a key already taken goes to the script
    // and not to a real box.
    editor->setModalCalls(&m_calls);
    editor->initialize(sandbox, window.toolbar);
    QVERIFY(showActive(&dialog));

    auto *tree = editor->findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *edit = editor->findChild<ShortCutLineEdit *>(QStringLiteral("scLineEdit"));
    auto *add = editor->findChild<QPushButton *>(QStringLiteral("assignButton"));
    clickRow(tree, gUndo);
    QTest::mouseClick(edit, Qt::LeftButton);
    // The key presses below are sent to whichever widget has the focus, so the line edit must have
    // it first.
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("Ctrl+F12"));
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    // Ctrl+Y still belongs to Redo, so adding it to Undo asks first. The answer is queued before
    // the click, because the question comes up while the click is being handled.
    m_calls.answerNext(QMessageBox::Yes);
    QTest::mouseClick(add, Qt::LeftButton);
    // One box in total: Ctrl+F12 was free and went in without a question.
    QCOMPARE(m_calls.boxes().size(), 1);
    // A change of the sandbox resets the tree's model, and a reset clears the view's current row.
    // Undo is still current here because the editor selects it again.
    QCOMPARE(tree->currentIndex().data(Qt::UserRole).toString(), gUndo);
    // New keys go to the end, in the order they were added, behind the original Ctrl+Z.
    QCOMPARE(sandbox->getShortCut(gUndo).currentKeySeqs(), keyList("Ctrl+Z; Ctrl+F12; Ctrl+Y"));
    // Ctrl+Z taken off again.
    auto *keys = editor->findChild<QListWidget *>(QStringLiteral("listWidget"));
    // Item 0 is Ctrl+Z, the first key in the order checked above.
    QTest::mouseClick(keys->viewport(), Qt::LeftButton, {}, keys->visualItemRect(keys->item(0)).center());
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("removeButton")), Qt::LeftButton);
    QCOMPARE(sandbox->getShortCut(gUndo).currentKeySeqs(), keyList("Ctrl+F12; Ctrl+Y"));

    clickRow(tree, gSearch);
    QTest::mouseClick(editor->findChild<QCheckBox *>(QStringLiteral("addToButton")), Qt::LeftButton);
    QVERIFY(sandbox->getShortCut(gSearch).onToolbar);

    // The dialog accepted.
    sandbox->applyChanges();
    dialog.close();
    // The dialog was the active window until now, and the main window's shortcuts need it active
    // again.
    QVERIFY(showActive(&window));
    QSignalSpy undo(registry()->getAction(gUndo), &QAction::triggered);
    QSignalSpy redo(registry()->getAction(gRedo), &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+F12 and Ctrl+Y give one trigger each and Ctrl+Z none. Redo stays at 0, which shows that
    // Ctrl+Y was taken from it and not shared.
    QCOMPARE(undo.count(), 2);
    QCOMPARE(redo.count(), 0);
    QCOMPARE(toolbarIds(window.toolbar), (QStringList {gUndo, gRedo, gSearch}));
    // The new order and keys are in the settings as well, not just in the running window.
    QCOMPARE(Settings::instance()->value(toolbarKey(1)), QVariant(QStringList {gUndo, gRedo, gSearch}));
    QCOMPARE(Settings::instance()->value(overrideKey(gUndo)), QVariant(QStringList {"Ctrl+F12", "Ctrl+Y"}));
}

void TestShortCutWindows::dragAButtonAlong()
{
    MainWindow window;
    window.toolbar->setModalCalls(&m_calls);
    QVERIFY(showActive(&window));
    QormToolbar *toolbar = window.toolbar;
    QAction *undo = registry()->getAction(gUndo);
    QAction *redo = registry()->getAction(gRedo);
    bool accepted = false;
    // Runs in place of the real drag and plays the target's side by sending the toolbar its enter,
    // move and drop events. It captures locals by reference, so it has to run before this function
    // returns, which the wait for the drag count below sees to.
    m_calls.dragNext([&](QDrag *drag) {
        const QMimeData *mime = drag->mimeData();
        const QRect from = toolbar->actionGeometry(redo);
        const QRect to = toolbar->actionGeometry(undo);
        accepted = WidgetEvents::dragEnter(toolbar, from.center(), mime);
        // A quarter into Undo's button, thus in its left half, which means "in front of it". For a
        // button 32 wide that is 8 pixels from its left edge.
        const QPoint firstHalf(to.left() + to.width() / 4, to.center().y());
        // The event call stands in front of the &&, so it is sent even when an earlier step was
        // refused. The result is true only if enter, move and drop were all accepted.
        accepted = WidgetEvents::dragMove(toolbar, firstHalf, mime) && accepted;
        QCoreApplication::processEvents();
        accepted = WidgetEvents::drop(toolbar, firstHalf, mime) && accepted;
        return Qt::MoveAction;
    });
    QWidget *button = toolbar->widgetForAction(redo);
    const QPoint centre = button->rect().center();
    WidgetEvents::press(button, centre);
    // 24 pixels to the left is well beyond the distance at which a press turns into a drag, 10 by
    // default in Qt.
    WidgetEvents::drag(button, centre - QPoint(24, 0));
    QTRY_COMPARE(m_calls.drags(), 1);
    QVERIFY(accepted);
    QCOMPARE(toolbarIds(toolbar), (QStringList {gRedo, gUndo}));
    QCOMPARE(Settings::instance()->value(toolbarKey(1)), QVariant(QStringList {gRedo, gUndo}));
}

// The command buttons first, the window's button behind them and the logo at the far end, in
// each orientation.
void TestShortCutWindows::toolbarLooks_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("golden");
    QTest::newRow("horizontal") << int(Qt::Horizontal) << QSize(360, 40)
                                << "ui/shortcuts/golden/toolbar-horizontal.png";
    QTest::newRow("vertical") << int(Qt::Vertical) << QSize(40, 300) << "ui/shortcuts/golden/toolbar-vertical.png";
}

void TestShortCutWindows::toolbarLooks()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(QString, golden);
    // Comes before the window is built, as its constructor reads the assignments. The pictures
    // thus show three command buttons.
    registry()->assignToToolbarAtEnd(1, gSearch);
    MainWindow window;
    window.removeToolBar(window.toolbar);
    // removeToolBar() only hides the bar and leaves it a child of the window. Without a parent it
    // becomes a window of its own, and the pointer below takes over its deletion.
    window.toolbar->setParent(nullptr);
    std::unique_ptr<QormToolbar> toolbar(window.toolbar);
    // Set by hand, since no main window area decides the orientation any more.
    toolbar->setOrientation(Qt::Orientation(orientation));
    toolbar->setFixedSize(size);
    QVERIFY(showActive(toolbar.get()));
    QTRY_VERIFY(toolbar->isVisible());
    QCoreApplication::processEvents();
    QString why;
    QVERIFY2(GoldenImage::matches(toolbar->grab().toImage(), golden, &why), qPrintable(why));
}

QTEST_MAIN(TestShortCutWindows)
#include "tst_windows.moc"
