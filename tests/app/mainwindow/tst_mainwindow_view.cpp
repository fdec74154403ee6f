// The main window's view commands offscreen: the window fitted on leaving full screen and the
// text-zoom walk (pure functions over rectangles and widgets), the aspect-ratio cycle, the icon
// size within its bounds, the undo and redo texts, locking and resetting the docks, and what
// accepting the settings dialog changes.
#include "MapSettingsStore.h"

#include "app/mainwindow/FullScreen.h"
#include "app/mainwindow/Zuredi.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/settings/SettingsDialog.h"
#include "media/core/AspectRatio.h"
#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/textzoom/TextZoom.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/widgets/DockWidget.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A widget with its own text zoom; it handles a step only when told to.
class Zoomable : public QWidget, public AbstractTextZoomInterface
{
public:
    // handles is fixed for the widget's life and is what both step methods return, so a test
    // chooses here whether the walk stops at this widget or goes on to its parent.
    Zoomable(QWidget *parent, bool handles)
        : QWidget(parent)
        , handles(handles)
    {
    }
    bool increaseFontSize() override
    {
        // The step is counted before the answer is given, so a widget that refuses counts it too.
        // steps is a net figure: one up and one down leave 0.
        ++steps;
        return handles;
    }
    bool decreaseFontSize() override
    {
        --steps;
        return handles;
    }
    bool handles;
    int steps = 0;
};

} // namespace

// Qt Test runs init() and cleanup() around each data row, so a row starts with a new window and
// new stores, and what one row sets does not reach the next.
class TestMainWindowView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fitted_data();
    void fitted();
    void textZoomWalk_data();
    void textZoomWalk();
    void aspectCycle_data();
    void aspectCycle();
    void iconSize_data();
    void iconSize();
    void undoTexts_data();
    void undoTexts();
    void lockDocks_data();
    void lockDocks();
    void titleBarHoldsALockedDock_data();
    void titleBarHoldsALockedDock();
    void resetLayout_data();
    void resetLayout();
    void settingsAccepted();

private:
    QTemporaryDir m_home;
    MapSettingsStores *m_stores = nullptr;
    // Guarded, so the pointer reads null between cleanup() deleting the window and init() making
    // the next one.
    QPointer<Zuredi> m_window;
};

void TestMainWindowView::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before init() makes the first window, so that files looked up through the XDG variables
    // land in the temporary directory and not in the home of whoever runs the test.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", m_home.filePath(QStringLiteral("state")).toUtf8());
}

void TestMainWindowView::init()
{
    // The order matters: the stores exist and the database store is the default before the window
    // is constructed, so that settings it reads while being made come from this row's stores.
    m_stores = new MapSettingsStores;
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
    m_window = new Zuredi;
}

void TestMainWindowView::cleanup()
{
    // Taken down in the reverse order. The window goes while its settings can still be read, and
    // Settings lets go of the database store before the stores are deleted, or the singleton would
    // keep a dangling pointer into the next row.
    delete m_window;
    Settings::instance()->setDefaultStoreType(Settings::LocalStore);
    Settings::instance()->setStore(Settings::DatabaseStore, nullptr);
    delete m_stores;
    m_stores = nullptr;
}

void TestMainWindowView::fitted_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("expected");

    // QRect's right and bottom edges are inclusive: this screen ends at (1919, 1079), and 800 by
    // 600 at the origin ends at (799, 599). Rows where the size changes give the expected
    // rectangle by its two corners.
    const QRect screen(0, 0, 1920, 1080);
    // The near edges move to 20 and 30 while the far corner stays at (799, 599), so the window
    // shrinks to 780 by 570 instead of being shifted.
    QTest::newRow("corner on the screen's: pulled in, far edges stay")
        << screen << QRect(0, 0, 800, 600) << QRect(QPoint(20, 30), QPoint(799, 599));
    QTest::newRow("inside: unchanged") << screen << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
    // The right edge starts at -10 + 2500 - 1 = 2489 and ends at 1919 - 19 = 1900, the left one
    // goes to 20. Top and bottom already lie inside and stay.
    QTest::newRow("wider than the screen: right edge 19 inside")
        << screen << QRect(-10, 100, 2500, 600) << QRect(QPoint(20, 100), QPoint(1900, 699));
    // The same on the other axis: the bottom goes from -5 + 1500 - 1 = 1494 to 1079 - 39 = 1040,
    // and the top from -5 to 30.
    QTest::newRow("taller than the screen: bottom 39 inside")
        << screen << QRect(100, -5, 800, 1500) << QRect(QPoint(100, 30), QPoint(899, 1040));
    // The right edge would be at 2299. The size is kept, and the window goes all the way to the
    // left margin at 20, not just far enough to end inside the screen.
    QTest::newRow("past the right: moved back") << screen << QRect(1500, 100, 800, 600) << QRect(20, 100, 800, 600);
    // The margins count from the screen's own corner, not from the desktop's: left is 1920 + 20 =
    // 1940, while the right edge stays at 1920 + 640 - 1 = 2559.
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 640, 480)
                                   << QRect(QPoint(1940, 30), QPoint(2559, 479));
}

void TestMainWindowView::fitted()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, window);
    QFETCH(QRect, expected);
    QCOMPARE(FullScreen::fitted(screen, window), expected);
}

// The chain is focus, parent, grandparent; each link: "zoom" (handles), "refuses" (has text
// zoom but does not handle), "panel" (named as the logging panel's host) or "plain".
void TestMainWindowView::textZoomWalk_data()
{
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<bool>("handled");
    // The index in the chain of the widget that must take the step, "panel" when the callback must
    // take it, or empty when nothing does.
    QTest::addColumn<QString>("by");

    QTest::newRow("focus zooms itself") << QStringList {"zoom", "panel", "plain"} << true << "0";
    QTest::newRow("parent zooms") << QStringList {"plain", "zoom", "panel"} << true << "1";
    QTest::newRow("refusal walks on") << QStringList {"refuses", "plain", "zoom"} << true << "2";
    // The panel lies nearer to the focus than a widget that would handle the step as well; the
    // nearer one wins.
    QTest::newRow("logging panel") << QStringList {"plain", "panel", "zoom"} << true << "panel";
    QTest::newRow("nothing on the way") << QStringList {"plain", "plain", "plain"} << false << "";
    QTest::newRow("no focus") << QStringList() << false << "";
}

void TestMainWindowView::textZoomWalk()
{
    QFETCH(QStringList, chain);
    QFETCH(bool, handled);
    QFETCH(QString, by);
    QList<QWidget *> widgets;
    QWidget *parent = nullptr;
    // Built from the root back to the focus, since a widget needs its parent when it is made.
    // Prepending keeps widgets.at(n) in step with chain.at(n).
    for (int n = chain.size() - 1; n >= 0; --n) {
        const QString kind = chain.at(n);
        QWidget *made = kind == QLatin1String("zoom") || kind == QLatin1String("refuses")
            ? new Zoomable(parent, kind == QLatin1String("zoom"))
            : new QWidget(parent);
        if (kind == QLatin1String("panel"))
            made->setObjectName(QStringLiteral("LoggingPanel"));
        widgets.prepend(made);
        parent = made;
    }
    QString stepped;
    // The callback stands in for the logging panel's own zoom. It notes the direction too: a step
    // passed on the wrong way round would leave "out" and fail the comparison with "panel".
    const bool result = TextZoom::walk(widgets.isEmpty() ? nullptr : widgets.first(), true, [&stepped](bool in) {
        stepped = in ? QStringLiteral("panel") : QStringLiteral("out");
        return true;
    });
    QCOMPARE(result, handled);
    if (by == QLatin1String("panel")) {
        QCOMPARE(stepped, by);
    } else if (!by.isEmpty()) {
        // A widget took the step, so the panel's callback must not have run as well.
        QVERIFY(stepped.isEmpty());
        // The cast holds because the rows give an index only for a "zoom" link, which is a
        // Zoomable. A count of 1 means one step, and upwards.
        QCOMPARE(static_cast<Zoomable *>(widgets.at(by.toInt()))->steps, 1);
    }
    // The root deletes the chain.
    if (!widgets.isEmpty())
        delete widgets.last();
}

void TestMainWindowView::aspectCycle_data()
{
    QTest::addColumn<QVariant>("stored");
    // The ratio expected after each trigger in turn; -1 stands for a default-constructed
    // AspectRatio. The cycle runs 16:9, 4:3, none and back to 16:9, and a stored value that is no
    // ratio goes on as none does, to 16:9.
    QTest::addColumn<QList<int>>("next");

    const int wide = Media::AspectRatio::Display16_9;
    const int standard = Media::AspectRatio::Display4_3;
    QTest::newRow("from 16:9") << QVariant::fromValue(Media::AspectRatio(Media::AspectRatio::Display16_9))
                               << QList<int> {standard, -1, wide};
    QTest::newRow("not a ratio") << QVariant(QStringLiteral("wide")) << QList<int> {wide, standard, -1};
}

void TestMainWindowView::aspectCycle()
{
    QFETCH(QVariant, stored);
    QFETCH(QList<int>, next);
    Settings::instance()->setValue(ZurediKeys::AspectRatio, stored);
    for (const int expected : next) {
        // Triggered through the action and read back from the settings after each step, so a wrong
        // step in the middle of the cycle is not hidden by a right end.
        ShortCuts::instance()->getAction(QStringLiteral("playback/toggle_aspect_ratio"))->trigger();
        const Media::AspectRatio now = Settings::instance()->value(ZurediKeys::AspectRatio).value<Media::AspectRatio>();
        const Media::AspectRatio wanted
            = expected < 0 ? Media::AspectRatio() : Media::AspectRatio(Media::AspectRatio::Predefined(expected));
        QCOMPARE(now, wanted);
    }
}

void TestMainWindowView::iconSize_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QList<int>>("sizes");

    // Only the sign of a step counts, as it picks the action; the size of 10 is the window's own.
    // Here 115 + 10 = 125 is cut to 120, and the second step stays there.
    QTest::newRow("up to 120 and no further") << QVariant(115) << QList<int> {10, 10} << QList<int> {120, 120};
    QTest::newRow("down to 50") << QVariant(55) << QList<int> {-10, -10} << QList<int> {50, 50};
    // An invalid value means that nothing is stored: 65 goes up to 75 and back to 65.
    QTest::newRow("default 65") << QVariant() << QList<int> {10, -10} << QList<int> {75, 65};
    // The stored value is brought within the bounds before the step: 500 counts as 120, and 120 -
    // 10 = 110. Bounding only the result would give 120.
    QTest::newRow("stored out of bounds") << QVariant(500) << QList<int> {-10} << QList<int> {110};
    // An unreadable value starts from the lower bound, not from the default: 50 + 10 = 60, where
    // 65 would have led to 75.
    QTest::newRow("not a number reads as 50") << QVariant(QStringLiteral("big")) << QList<int> {10} << QList<int> {60};
}

void TestMainWindowView::iconSize()
{
    QFETCH(QVariant, stored);
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, sizes);
    // The key is removed rather than set to an invalid value, so that the row meets a setting that
    // is absent and the default applies.
    if (stored.isValid())
        Settings::instance()->setValue(ZurediKeys::IconSize, stored);
    else
        Settings::instance()->remove(ZurediKeys::IconSize);
    for (int n = 0; n < steps.size(); ++n) {
        ShortCuts::instance()
            ->getAction(
                steps.at(n) > 0 ? QStringLiteral("misc/increase_icon_size") : QStringLiteral("misc/decrease_icon_size"))
            ->trigger();
        QCOMPARE(Settings::instance()->value(ZurediKeys::IconSize).toInt(), sizes.at(n));
        // The window has to follow the setting at once, with the same number for width and height.
        QCOMPARE(m_window->privateObject()->iconSize(), QSize(sizes.at(n), sizes.at(n)));
    }
}

void TestMainWindowView::undoTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("undo") << "misc/undo"
                          << "Add log entry"
                          << "Undo Add log entry" << true;
    // With nothing to undo the given text is empty. The prefix and its trailing space remain, and
    // only the disabled state tells the difference.
    QTest::newRow("undo, nothing") << "misc/undo"
                                   << ""
                                   << "Undo " << false;
    QTest::newRow("redo") << "misc/redo"
                          << "Move in point"
                          << "Redo Move in point" << true;
    QTest::newRow("redo, nothing") << "misc/redo"
                                   << ""
                                   << "Redo " << false;
}

void TestMainWindowView::undoTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, given);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    Zuredi::ZurediPrivate *d = m_window->privateObject();
    // The slots are called directly with the text an undo stack would send, so no command has to
    // be pushed.
    if (key == QLatin1String("misc/undo"))
        d->onUndoTextChanged(given);
    else
        d->onRedoTextChanged(given);
    QAction *action = ShortCuts::instance()->getAction(key);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->isEnabled(), enabled);
}

void TestMainWindowView::lockDocks_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked") << true;
    QTest::newRow("unlocked") << false;
}

void TestMainWindowView::lockDocks()
{
    QFETCH(bool, locked);
    Zuredi::ZurediPrivate *d = m_window->privateObject();
    m_window->show();
    // Floated first because locking treats a floating dock in its own way: it may not be dropped
    // into the window while locked, which shows below as no allowed area. The docks checked beside
    // it keep theirs.
    d->fieldsDock->setFloating(true);
    QAction *lock = ShortCuts::instance()->getAction(QStringLiteral("misc/lock_dockable_windows"));
    // The action is checkable: triggering it flips it to the state under test.
    lock->setChecked(!locked);
    // trigger() emits triggered() as a user's click does, which setChecked() does not. For the
    // locked row the action is first unchecked, and the trigger checks it.
    lock->trigger();
    QCOMPARE(lock->isChecked(), locked);
    for (DockWidget *dock : {d->mediaBrowserDock, d->loggingDock, d->timelineDock, d->predefinedMarksDock}) {
        // The lock shows in a title bar widget that replaces Qt's own. The dock's features are not
        // touched: it stays movable and floatable in both rows.
        QCOMPARE(dock->titleBarWidget() != nullptr, locked);
        QVERIFY(dock->features() & QDockWidget::DockWidgetMovable);
        QVERIFY(dock->features() & QDockWidget::DockWidgetFloatable);
    }
    QCOMPARE(d->fieldsDock->allowedAreas(), locked ? Qt::NoDockWidgetArea : Qt::AllDockWidgetAreas);
    // The timeline is limited to top and bottom whether locked or not, so unlocking must not widen
    // its areas to all four sides.
    QCOMPARE(d->timelineDock->allowedAreas(), Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    QCOMPARE(d->mediaBrowserDock->allowedAreas(), Qt::AllDockWidgetAreas);
    QCOMPARE(d->toolbar->isMovable(), !locked);
}

void TestMainWindowView::titleBarHoldsALockedDock_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked: the title shows, the dock stays") << true;
    QTest::newRow("unlocked: the title bar drags the dock out") << false;
}

// A press and drag, or a double click, on a dock's title bar: a locked dock shows its title
// there and stays docked; an unlocked one comes out floating, as Qt's own title bar does.
void TestMainWindowView::titleBarHoldsALockedDock()
{
    QFETCH(bool, locked);
    Zuredi::ZurediPrivate *d = m_window->privateObject();
    m_window->resize(1400, 900);
    m_window->show();
    // The mouse events below use positions inside the docks, which are settled only once the
    // window is laid out and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QAction *lock = ShortCuts::instance()->getAction(QStringLiteral("misc/lock_dockable_windows"));
    lock->setChecked(!locked);
    lock->trigger();
    DockWidget *dock = d->loggingDock;
    QVERIFY(!dock->isFloating());
    // Null while Qt draws the title bar itself, so this tells a locked dock from an unlocked one.
    QWidget *bar = dock->titleBarWidget();
    if (locked) {
        auto *title = qobject_cast<QLabel *>(bar);
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Logging"));
        QTRY_VERIFY(title->isVisible() && title->height() > 0);
        // The label has to follow a title changed after locking, not keep the text it was made
        // with.
        dock->setWindowTitle(QStringLiteral("Log entries"));
        QCOMPARE(title->text(), QStringLiteral("Log entries"));
    } else {
        QVERIFY(!bar);
    }
    // Without a title bar widget the dock itself gets the events, and 5 pixels below its top edge
    // lies in the title bar Qt draws.
    QWidget *target = bar ? bar : dock;
    const QPoint start(target->width() / 2, bar ? bar->height() / 2 : 5);
    const QPoint end = start + QPoint(120, 120);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, start);
    // Four moves of 30 pixels each way, to 30, 60, 90 and 120 from the start, well past the
    // distance Qt asks for before it takes a press for a drag.
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = start + (end - start) * step / 4;
        // A move names no button as its cause but the left one as held, which makes it part of a
        // drag; the global position has to match the local one, as a dragged dock is placed by it.
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, end);
    QCOMPARE(dock->isFloating(), !locked);
    // The unlocked dock is floating by now, and a double click would toggle it back, so only the
    // locked one goes on to that check.
    if (!locked)
        return;
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, start);
    QVERIFY(!dock->isFloating());
}

void TestMainWindowView::resetLayout_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("file logging") << false;
    QTest::newRow("live logging") << true;
}

void TestMainWindowView::resetLayout()
{
    QFETCH(bool, live);
    Zuredi::ZurediPrivate *d = m_window->privateObject();
    m_window->show();
    if (live)
        d->onSwitchToLiveLogging();
    // A default layout that showed the other dock.
    d->mediaBrowserDock->setVisible(live);
    // The default layout is made to contradict the mode: for live logging it shows the media
    // browser and hides the capture view. The reset must end the other way round, so restoring the
    // layout alone would fail.
    d->captureViewDock->setVisible(!live);
    // The version given to saveState() is part of the data: restoreState() refuses a state whose
    // version differs from the one it is called with.
    d->defaultDockState = m_window->saveState(0);
    ShortCuts::instance()->getAction(QStringLiteral("misc/reset_layout"))->trigger();
    QCOMPARE(d->captureViewDock->isVisible(), live);
    QCOMPARE(d->mediaBrowserDock->isVisible(), !live);
    QVERIFY(!d->predefinedMarksDock->isVisible());
}

void TestMainWindowView::settingsAccepted()
{
    Zuredi::ZurediPrivate *d = m_window->privateObject();
    // isVisible() is false for every child of a hidden window, so without this the checks for
    // hidden parts would pass for nothing and those for visible parts would fail.
    m_window->show();
    auto *other = new QWidget;
    // A second tab gives the position of the logging page a meaning when it comes back. The tab
    // widget takes ownership of the page added here.
    d->loggingTabWidget->addTab(other, QStringLiteral("Other"));
    Settings::instance()->setValue(SettingsDialog::LOGS_ENABLED, false, Settings::DatabaseStore);
    // Called as accepting the dialog would; no dialog is opened, so the stored values are the
    // whole input.
    d->onSettingsDialogAccepted();
    // The page is taken out of the tabs, not deleted: the second half of the test expects the same
    // widget back.
    QCOMPARE(d->loggingTabWidget->indexOf(d->loggingPage), -1);
    QVERIFY(!d->logButtonsFrame->isVisible());
    QVERIFY(!d->predefinedMarksDock->isVisible());
    QVERIFY(!d->timelineSlider->showLogMarkers());

    // Switched on again in the same window, to show that what was hidden returns. The text entry
    // is turned off separately, so it must stay hidden while the rest of the logging page shows.
    Settings::instance()->setValue(SettingsDialog::LOGS_ENABLED, true, Settings::DatabaseStore);
    Settings::instance()->setValue(SettingsDialog::VERBATIM_TEXT_VISIBILITY, false, Settings::DatabaseStore);
    d->onSettingsDialogAccepted();
    // The page comes back as the last tab, behind "Other", and not at the place it was taken from.
    QCOMPARE(d->loggingTabWidget->indexOf(d->loggingPage), d->loggingTabWidget->count() - 1);
    QVERIFY(d->logButtonsFrame->isVisible());
    QVERIFY(d->timelineSlider->showLogMarkers());
    QVERIFY(!d->loggingText->isVisible());
}

QTEST_MAIN(TestMainWindowView)
#include "tst_mainwindow_view.moc"
