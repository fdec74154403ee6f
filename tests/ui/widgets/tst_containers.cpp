// The tab widget with its corner message, tab clicks and single close buttons; the dock whose
// closing waits 200 ms and Escape calls off; the frameless dialog moved by its title widget.
#include "FixtureResources.h"
#include "WidgetEvents.h"

#include "ui/widgets/CustomTabWidget.h"
#include "ui/widgets/DockWidget.h"
#include "ui/widgets/FramelessDialog.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

// Drives three container widgets with direct calls and synthetic events, then reads back their
// state, signals and geometry. QtTest calls the private slots in the order declared, closeButtons
// once per row of its data slot. initTestCase has to come first, because tabCorner compares the
// icon with a colour taken from the installed fixture resources. The tests build their widgets on
// the stack, so no widget state passes from one to the next. Two helpers serve the tab tests: one
// fills the widget, the other turns its close buttons into a list that can be compared.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Reads the buttons off the tab bar itself, so it reports what is attached rather than what was
// asked for. Only the right side counts. Indexes come out ascending, which is why the expected
// lists in the data rows are sorted: buttons on tabs 3, 0 and 1 still give {0, 1, 3}.
QList<int> closable(CustomTabWidget &tabs)
{
    QList<int> indexes;
    for (int i = 0; i < tabs.count(); ++i) {
        if (tabs.tabBar()->tabButton(i, QTabBar::RightSide))
            indexes << i;
    }
    return indexes;
}

void addTabs(CustomTabWidget &tabs, int count)
{
    for (int i = 0; i < count; ++i)
        tabs.addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
}

} // namespace

class TestContainers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FixtureResources::install(); }
    void tabCorner();
    void tabCornerPlacement();
    void closeButtons_data();
    void closeButtons();
    void tabClicks();
    void dockClosesLater();
    void escapeKeepsTheDock();
    void framelessDialog();
    void framelessDialogMoves();
};

void TestContainers::tabCorner()
{
    CustomTabWidget tabs;
    QCOMPARE(tabs.contextMenuPolicy(), Qt::CustomContextMenu);
    auto *frame = qobject_cast<QFrame *>(tabs.cornerFrame());
    QVERIFY(frame);
    QCOMPARE(frame->property("qorm-frame").toString(), "tab-corner");
    QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);
    // The two labels are told apart only by their order among the frame's children: icon first,
    // message second. Swapping them in the widget would make the later checks read the wrong
    // label.
    const QList<QLabel *> labels = frame->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    QLabel *icon = labels.at(0);
    QLabel *message = labels.at(1);
    QCOMPARE(icon->pixmap()->toImage().pixelColor(1, 1), FixtureResources::colour(":/icons/warning"));

    tabs.resize(300, 200);
    // isVisible() is true only when the ancestors are shown as well, so the visibility checks
    // below depend on this call.
    tabs.show();
    tabs.setMessage("Capture stopped <b>now</b>");
    QCOMPARE(message->text(), "Capture stopped <b>now</b>");
    QCOMPARE(message->textFormat(), Qt::PlainText);
    // An empty message clears the text but hides nothing. Only showIcon() changes visibility here,
    // and only that of the icon.
    tabs.setMessage(QString());
    QVERIFY(frame->isVisible());
    QVERIFY(icon->isVisible());
    tabs.showIcon(false);
    QVERIFY(!icon->isVisible());
    QVERIFY(message->isVisible());
    QVERIFY(frame->isVisible());
    tabs.showIcon(true);
    QVERIFY(icon->isVisible());
}

// The free part of the tab row right of the tabs, four pixels lower than the bar's top.
void TestContainers::tabCornerPlacement()
{
    CustomTabWidget tabs;
    addTabs(tabs, 2);
    tabs.resize(400, 200);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    // Two widths show that the corner follows a resize and is not placed just once.
    for (int width : {400, 520}) {
        tabs.resize(width, 200);
        QCoreApplication::sendPostedEvents();
        const QRect bar = tabs.tabBar()->geometry();
        // A QRect built from two points includes both, hence the -1 terms. With a bar at (0, 0) of
        // 150 by 30 in a 400 wide widget, the corner runs from (150, 4) to (399, 29), which is 250
        // by 26 pixels.
        const QRect expected(
            QPoint(bar.x() + bar.width(), bar.y() + 4), QPoint(bar.x() + width - 1, bar.y() + bar.height() - 1));
        QCOMPARE(tabs.cornerFrame()->geometry(), expected);
    }
    tabs.addTab(new QWidget, "A longer third tab");
    // The returned size is not used. The geometry is read straight after, without a turn of the
    // event loop, so the corner has to have followed the wider tab row by then.
    tabs.sizeHint();
    const QRect bar = tabs.tabBar()->geometry();
    QCOMPARE(tabs.cornerFrame()->geometry().left(), bar.x() + bar.width());
}

void TestContainers::closeButtons_data()
{
    // "before" lists the tabs given a button first, "index" and "show" are the arguments of the
    // one call under test, and "after" is the expected result.
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QList<int>>("after");

    QTest::newRow("a third button, the others kept") << QList<int> {0, 1} << 2 << true << QList<int> {0, 1, 2};
    QTest::newRow("one tab alone") << QList<int>() << 2 << true << QList<int> {2};
    QTest::newRow("again on a tab that has one") << QList<int> {1} << 1 << true << QList<int> {1};
    QTest::newRow("taken away") << QList<int> {0, 1, 3} << 1 << false << QList<int> {0, 3};
    QTest::newRow("taken from a tab without one") << QList<int> {0} << 2 << false << QList<int> {0};
}

void TestContainers::closeButtons()
{
    QFETCH(QList<int>, before);
    QFETCH(int, index);
    QFETCH(bool, show);
    QFETCH(QList<int>, after);
    CustomTabWidget tabs;
    addTabs(tabs, 4);
    for (int i : before)
        tabs.showCloseButton(i, true);
    QCOMPARE(closable(tabs), before);
    tabs.showCloseButton(index, show);
    // Compared before any deferred deletion has run: a removed button has to be off the tab bar at
    // once, not merely due for deletion.
    QCOMPARE(closable(tabs), after);
    // The buttons taken away are deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(closable(tabs), after);
}

void TestContainers::tabClicks()
{
    CustomTabWidget tabs;
    addTabs(tabs, 3);
    tabs.resize(500, 200);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QTabBar *bar = tabs.tabBar();
    QSignalSpy activated(&tabs, &CustomTabWidget::tabActivated);
    QSignalSpy menu(&tabs, &CustomTabWidget::tabContextMenu);

    const QPoint onSecond = bar->tabRect(1).center();
    // A release event no longer lists the released button among those held, hence NoButton, while
    // the double click below passes the left button in both places.
    WidgetEvents::mouse(bar, QEvent::MouseButtonRelease, onSecond, Qt::RightButton, Qt::NoButton);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.at(0).at(0).toPoint(), bar->mapToGlobal(onSecond));
    QCOMPARE(menu.at(0).at(1).toInt(), 1);
    // The left button's release is no context menu.
    WidgetEvents::mouse(bar, QEvent::MouseButtonRelease, onSecond, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(menu.count(), 1);

    WidgetEvents::mouse(bar, QEvent::MouseButtonDblClick, bar->tabRect(2).center(), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);

    // Off every tab: nothing.
    const QPoint empty(bar->tabRect(2).right() + 20, bar->tabRect(2).center().y());
    // Confirms that the point, 20 pixels past the last tab, really misses the tabs before the
    // checks rely on it.
    QCOMPARE(bar->tabAt(empty), -1);
    WidgetEvents::mouse(bar, QEvent::MouseButtonRelease, empty, Qt::RightButton, Qt::NoButton);
    WidgetEvents::mouse(bar, QEvent::MouseButtonDblClick, empty, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(activated.count(), 1);
}

void TestContainers::dockClosesLater()
{
    DockWidget dock("Logging");
    QCOMPARE(dock.windowTitle(), "Logging");
    QTimer *timer = dock.findChild<QTimer *>("DockWidgetTimer");
    QVERIFY(timer);
    // It repeats: a single-shot timer would not be running inside its own time-out.
    QVERIFY(!timer->isSingleShot());
    dock.show();

    QSignalSpy fired(timer, &QTimer::timeout);
    // close() returns false because the close is refused for now; the request only starts the
    // timer.
    QVERIFY(!dock.close());
    QVERIFY(dock.isVisible());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 200);
    QTRY_VERIFY(!dock.isVisible());
    // One time-out is enough to close the dock, and it also has to stop the timer, which would
    // otherwise fire again every 200 ms.
    QCOMPARE(fired.count(), 1);
    QVERIFY(!timer->isActive());
}

void TestContainers::escapeKeepsTheDock()
{
    DockWidget dock("Logging");
    QTimer *timer = dock.closeTimer();
    dock.show();
    QVERIFY(!dock.close());
    // Only a release is sent, with no press before it, so it is the release that calls off the
    // close.
    QTest::keyRelease(&dock, Qt::Key_Escape);
    QVERIFY(!timer->isActive());
    QVERIFY(dock.isVisible());
    // Other keys leave the close pending.
    QVERIFY(!dock.close());
    QTest::keyRelease(&dock, Qt::Key_A);
    QVERIFY(timer->isActive());
    QTRY_VERIFY(!dock.isVisible());
}

void TestContainers::framelessDialog()
{
    QWidget owner;
    FramelessDialog dialog(&owner);
    // The owner passed to the constructor does not become the parent, so destroying the owner
    // would not delete the dialog.
    QCOMPARE(dialog.parent(), nullptr);
    QVERIFY(dialog.isWindow());
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dialog.windowType(), Qt::Dialog);

    dialog.setWindowTitle("Add Project");
    auto *title = new QLabel(&dialog);
    // The title widget takes over the text already set, and the next setWindowTitle() shows that
    // later changes reach it too.
    dialog.setTitleUI(title);
    QCOMPARE(title->text(), "Add Project");
    dialog.setWindowTitle("Rename <i>Project</i>");
    QCOMPARE(title->text(), "Rename <i>Project</i>");
    QCOMPARE(title->textFormat(), Qt::PlainText);

    // Other events of the title go on to it (the counter, installed first, sees them after the
    // dialog's filter); presses do not.
    auto *plain = new QWidget(&dialog);
    WidgetEvents::Counter wheels(QEvent::Wheel);
    WidgetEvents::Counter presses(QEvent::MouseButtonPress);
    plain->installEventFilter(&wheels);
    plain->installEventFilter(&presses);
    // This has to follow the counters' installation. Qt runs the filter installed last first, so a
    // counter added afterwards would see the press before the dialog could hold it back.
    dialog.setTitleUI(plain);
    title = nullptr;
    QWheelEvent wheel(
        QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plain, &wheel);
    QCOMPARE(wheels.count(), 1);
    WidgetEvents::press(plain, QPoint(1, 1));
    QCOMPARE(presses.count(), 0);
}

void TestContainers::framelessDialogMoves()
{
    for (bool label : {true, false}) {
        FramelessDialog dialog;
        QWidget *title = label ? new QLabel("Title", &dialog) : new QWidget(&dialog);
        title->setGeometry(0, 0, 200, 20);
        dialog.setTitleUI(title);
        dialog.resize(300, 200);
        dialog.move(100, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Read back after exposure, since the window system may not have put the dialog at exactly
        // (100, 100).
        const QPoint start = dialog.pos();
        QVERIFY(WidgetEvents::press(title, QPoint(10, 5)));
        QVERIFY(WidgetEvents::drag(title, QPoint(40, 5)));
        QVERIFY(WidgetEvents::release(title, QPoint(40, 5)));
        // The pointer goes from x = 10 to x = 40 within the title, so the dialog has to end 30
        // pixels to the right. The comparison retries because a window move can take effect later.
        QTRY_COMPARE(dialog.pos(), start + QPoint(30, 0));
    }
}

QTEST_MAIN(TestContainers)
#include "tst_containers.moc"
