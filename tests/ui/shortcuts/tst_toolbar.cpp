// The application toolbar: its block of command buttons, reordering and removing them by
// dragging (each drag answered by the test with synthetic drag events), the stored list after
// every change, and the logo at the far end in both orientations.
#include "FixtureResources.h"
#include "ScriptedModalCalls.h"
#include "ShortCutsTestSupport.h"
#include "WidgetEvents.h"

#include "ui/shortcuts/QormToolbar.h"
#include "ui/shortcuts/ShortCuts.h"

#include <QAction>
#include <QDrag>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Looked up anew at each call, so a test that removes or replaces a command does not hold on to an
// old pointer.
QAction *command(const QString &id)
{
    return ShortCuts::instance()->getAction(id);
}

// The list of toolbar 1, the id buildToolbar() uses. The variant is invalid when nothing is
// stored, which is how an empty toolbar shows up.
QVariant storedList()
{
    return Settings::instance()->value(toolbarKey(1));
}

// Where on an action's button, across the toolbar: "first" (a quarter in), "second" (three
// quarters in), "last" (its last column or row) or "middle".
QPoint pointOn(QToolBar *toolbar, QAction *action, const QString &where)
{
    // In the toolbar's coordinates, which is what the drag events sent to the toolbar need. The
    // geometry is read at the time of the call, so a point taken before the buttons move is out of
    // date afterwards.
    const QRect g = toolbar->actionGeometry(action);
    const bool horizontal = toolbar->orientation() == Qt::Horizontal;
    const int length = horizontal ? g.width() : g.height();
    // The divisions round down: for a button 41 pixels long, "first" is 10, "middle" 20, "second"
    // 30 and "last" 40. A word not listed below falls back to the middle.
    int along = length / 2;
    if (where == QLatin1String("first"))
        along = length / 4;
    else if (where == QLatin1String("second"))
        along = length * 3 / 4;
    else if (where == QLatin1String("last"))
        along = length - 1;
    return horizontal ? QPoint(g.left() + along, g.center().y()) : QPoint(g.center().x(), g.top() + along);
}

} // namespace

// A test first queues an answer in m_calls, then presses and moves on a button. When the toolbar
// starts its drag, the queued function runs in place of the real one, sends the enter, move, leave
// and drop events itself and returns the drop action. Afterwards the test compares the buttons
// with blockIds() and the settings with storedList(), which have to agree after each finished
// change.
class TestQormToolbar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clickOrDrag_data();
    void clickOrDrag();
    void clickTriggersTheCommand();
    void releaseBeforeTheDragStarts();
    void dragAlong_data();
    void dragAlong();
    void dragOffAndBackIn_data();
    void dragOffAndBackIn();
    void dragTheOnlyButtonAway();
    void foreignDragsRefused();
    void insertShortcutAction_data();
    void insertShortcutAction();
    void addWithLogoAndNoButtons();
    void setShortcutActions_data();
    void setShortcutActions();
    void actionsDeletedElsewhereLeaveTheBlock();
    void logoFollowsTheOrientation();
    void orientationWithoutLogo();
    void movesStayWithTheToolbar();
    void toolbarGoneDuringTheDrag();

private:
    // The main window's toolbar: the stored commands, a separator, a widget of the window's own
    // and the logo.
    void buildToolbar(const QStringList &ids);
    QStringList blockIds() const;
    QToolButton *button(const QString &id) const;
    // Presses a command's button and moves 25 pixels along, which schedules the drag.
    void startDragging(const QString &id);
    // Makes command buttons an odd number of pixels long.
    void makeButtonsOddLength();

    LocalSettings m_settings;
    // Declared before m_window so that it is destroyed after it: the toolbar is given its address.
    ScriptedModalCalls m_calls;
    std::unique_ptr<QWidget> m_window;
    // The window owns the toolbar. The guarded pointer turns null with it, which
    // toolbarGoneDuringTheDrag() relies on.
    QPointer<QormToolbar> m_toolbar;
    // Owned by the toolbar, so it is valid only until the window is reset or built again.
    QToolButton *m_windowWidget = nullptr;
};

void TestQormToolbar::initTestCase()
{
    QVERIFY(m_settings.isValid());
    FixtureResources::install();
}

void TestQormToolbar::init()
{
    // Has to come before buildToolbar(), which appends to the stored list of toolbar 1.
    LocalSettings::clear();
    m_calls.clear();
    buildToolbar({gUndo, gRedo, gSearch});
}

void TestQormToolbar::cleanup()
{
    // Fails the test that opened a drag nobody had queued an answer for, and prints what was
    // asked.
    QVERIFY2(m_calls.unexpected().isEmpty(), qPrintable(m_calls.unexpected().join(QLatin1Char('\n'))));
    // The opposite case: an answer was queued but the drag never came.
    QCOMPARE(m_calls.pending(), 0);
    m_window.reset();
}

void TestQormToolbar::buildToolbar(const QStringList &ids)
{
    // Replaces the window of init(), together with its toolbar. A test that builds its own has to
    // call LocalSettings::clear() first, or the ids of the earlier toolbar stay in the list.
    m_window = std::make_unique<QWidget>();
    m_window->resize(640, 300);
    auto *layout = new QVBoxLayout(m_window.get());
    m_toolbar = new QormToolbar(m_window.get(), 1);
    m_toolbar->setObjectName(QStringLiteral("Shortcuts"));
    // Set before there is a button to press, so a drag is answered by the test and not by a real
    // one waiting for the mouse.
    m_toolbar->setModalCalls(&m_calls);
    layout->addWidget(m_toolbar);
    layout->addStretch();
    for (const QString &id : ids) {
        // Same order for the list and the buttons, so the two agree from the start.
        ShortCuts::instance()->assignToToolbarAtEnd(1, id);
        m_toolbar->addShortcutAction(command(id));
    }
    m_toolbar->addSeparator();
    m_windowWidget = new QToolButton(m_toolbar);
    m_windowWidget->setText(QStringLiteral("Window"));
    m_toolbar->addWidget(m_windowWidget);
    // The two images differ in colour and shape, so a test can tell from one pixel and one size
    // limit which of them is shown.
    m_toolbar->setLogo(filled(40, 20, Qt::red), Qt::Horizontal);
    m_toolbar->setLogo(filled(20, 40, Qt::blue), Qt::Vertical);
    m_window->show();
    // The buttons have their final geometry only once the window has been laid out and shown, and
    // pointOn() depends on it.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QStringList TestQormToolbar::blockIds() const
{
    QStringList ids;
    for (QAction *action : m_toolbar->actions()) {
        const ShortCut record = ShortCuts::instance()->getShortCutForAction(action);
        // A command gives its id, a separator "|" and anything else "w". The window's widget and
        // the logo both read "w", so a toolbar from buildToolbar() ends in "|", "w", "w".
        ids << (record.isValid() ? record.id() : action->isSeparator() ? QStringLiteral("|") : QStringLiteral("w"));
    }
    return ids;
}

QToolButton *TestQormToolbar::button(const QString &id) const
{
    // Null when the command has no button on the toolbar, which callers use to check that it is
    // there.
    return qobject_cast<QToolButton *>(m_toolbar->widgetForAction(command(id)));
}

// Returns with the drag only scheduled. It starts when the timer fires, so callers queue their
// answer before this call and wait for drags() after it.
void TestQormToolbar::startDragging(const QString &id)
{
    QToolButton *source = button(id);
    QVERIFY(source);
    const QPoint centre = source->rect().center();
    WidgetEvents::press(source, centre);
    // 25 pixels is past the 20 at which a press turns into a drag.
    WidgetEvents::drag(source, centre + QPoint(25, 0));
    QTimer *timer = m_toolbar->findChild<QTimer *>(QStringLiteral("dragTimer"));
    // A failed check here returns from this helper only; the caller goes on and then fails on its
    // own count of drags.
    QVERIFY(timer && timer->isActive());
}

void TestQormToolbar::makeButtonsOddLength()
{
    // Tries icon sizes 20 to 31 and stops at the first that makes undo's button an odd number of
    // pixels wide. Only an odd length has a pixel left over: 41 splits into halves of 20 and 20,
    // and column 40 is in neither.
    for (int size = 20; size < 32; ++size) {
        m_toolbar->setIconSize(QSize(size, size));
        // Applies the new icon size at once; otherwise the width read below could still be the old
        // one.
        m_toolbar->layout()->activate();
        if (m_toolbar->actionGeometry(command(gUndo)).width() % 2 == 1)
            return;
    }
    QFAIL("no icon size gives buttons of odd width");
}

// Less than 20 pixels from the press is a click; 20 or more (dx² + dy² ≥ 400) starts a drag.
void TestQormToolbar::clickOrDrag_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("drags");
    QTest::newRow("19 across") << QPoint(19, 0) << false;
    QTest::newRow("20 across") << QPoint(20, 0) << true;
    // Distance across the toolbar counts as much as distance along it, and the sign does not
    // matter.
    QTest::newRow("20 up") << QPoint(0, -20) << true;
    QTest::newRow("12 and 15 (369)") << QPoint(12, 15) << false;
    QTest::newRow("12 and 16 (400)") << QPoint(12, 16) << true;
    // Together the two offsets make 28, but 196 + 196 = 392 stays below 400: it is the straight
    // distance that counts.
    QTest::newRow("-14 and 14 (392)") << QPoint(-14, 14) << false;
}

void TestQormToolbar::clickOrDrag()
{
    QFETCH(QPoint, move);
    QFETCH(bool, drags);
    QToolButton *source = button(gRedo);
    // Watches that a press which became a drag does not also run the command.
    QSignalSpy triggered(command(gRedo), &QAction::triggered);
    const QPoint centre = source->rect().center();
    QString dragText;
    if (drags) {
        // Dropped where it stands.
        m_calls.dragNext([&](QDrag *drag) {
            dragText = drag->mimeData()->text();
            const QPoint at = pointOn(m_toolbar, command(gRedo), QStringLiteral("middle"));
            WidgetEvents::dragEnter(m_toolbar, at, drag->mimeData());
            WidgetEvents::dragMove(m_toolbar, at, drag->mimeData());
            WidgetEvents::drop(m_toolbar, at, drag->mimeData());
            // Reports the drop as taken, as a real drag would after the drop event was accepted.
            return Qt::MoveAction;
        });
    }
    WidgetEvents::press(source, centre);
    WidgetEvents::drag(source, centre + move);
    if (drags) {
        // The drag begins from the timer, not from the move event, so the test has to wait for it.
        QTRY_COMPARE(m_calls.drags(), 1);
        // The action's text as plain text, and the order stored again.
        QCOMPARE(dragText, QStringLiteral("Redo"));
        QCOMPARE(blockIds(), (QStringList {gUndo, gRedo, gSearch, "|", "w", "w"}));
        QCOMPARE(triggered.count(), 0);
    } else {
        QTest::mouseRelease(source, Qt::LeftButton, {}, centre + move);
        QTimer *timer = m_toolbar->findChild<QTimer *>(QStringLiteral("dragTimer"));
        // The short move must not have scheduled anything, otherwise a drag would begin after the
        // button was released.
        QVERIFY(timer && !timer->isActive());
        QCOMPARE(m_calls.drags(), 0);
    }
    // Holds for both kinds of row: a click stores nothing new, and a drop on the button's own
    // place stores the same order.
    QCOMPARE(storedList(), QVariant(QStringList {gUndo, gRedo, gSearch}));
}

void TestQormToolbar::clickTriggersTheCommand()
{
    QToolButton *source = button(gRedo);
    QSignalSpy triggered(command(gRedo), &QAction::triggered);
    // 5 and 3 pixels off centre, 25 + 9 = 34 of the 400 needed, so an unsteady click still counts
    // as one.
    QTest::mouseClick(source, Qt::LeftButton, {}, source->rect().center() + QPoint(5, 3));
    QCOMPARE(triggered.count(), 1);
    QTimer *timer = m_toolbar->findChild<QTimer *>(QStringLiteral("dragTimer"));
    QVERIFY(timer && !timer->isActive());
    QCOMPARE(m_calls.drags(), 0);
}

// A release within the 50 ms before the drag starts makes it a click after all.
void TestQormToolbar::releaseBeforeTheDragStarts()
{
    QToolButton *source = button(gUndo);
    QTimer *timer = m_toolbar->findChild<QTimer *>(QStringLiteral("dragTimer"));
    QVERIFY(timer);
    startDragging(gUndo);
    QVERIFY(timer->isActive());
    // The wait checked here is the time in which a release can still call the drag off.
    QCOMPARE(timer->interval(), 50);
    WidgetEvents::release(source, source->rect().center());
    // A stopped timer alone could also mean that it fired; the count of 0 below rules that out.
    QTRY_VERIFY(!timer->isActive());
    QCOMPARE(m_calls.drags(), 0);

    // The next press and move drag again.
    m_calls.dragNext([](QDrag *) { return Qt::IgnoreAction; });
    // Shows that the cancelled attempt left nothing behind that blocks the next one. The answer
    // sends no events, so the order has to stay as it was.
    startDragging(gUndo);
    QTRY_COMPARE(m_calls.drags(), 1);
    QCOMPARE(storedList(), QVariant(QStringList {gUndo, gRedo, gSearch}));
}

// Redo dragged along the toolbar and dropped: where the pointer went, and the order after.
void TestQormToolbar::dragAlong_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("order");
    // The first half of a button means in front of it, the second half behind it. Redo starts
    // between undo and search, so behind undo and in front of search are both where it already is,
    // and only the two outer halves change the order.
    QTest::newRow("first half of undo") << gUndo << "first" << QStringList {gRedo, gUndo, gSearch};
    QTest::newRow("second half of undo") << gUndo << "second" << QStringList {gUndo, gRedo, gSearch};
    QTest::newRow("first half of search") << gSearch << "first" << QStringList {gUndo, gRedo, gSearch};
    QTest::newRow("second half of search") << gSearch << "second" << QStringList {gUndo, gSearch, gRedo};
    QTest::newRow("its own button") << gRedo << "middle" << QStringList {gUndo, gRedo, gSearch};
}

void TestQormToolbar::dragAlong()
{
    QFETCH(QString, over);
    QFETCH(QString, where);
    QFETCH(QStringList, order);
    bool accepted = false;
    m_calls.dragNext([&](QDrag *drag) {
        const QMimeData *mime = drag->mimeData();
        const QPoint at = pointOn(m_toolbar, command(over), where);
        // A drag enters over the button it started from, as it would under a real pointer, before
        // it moves to the target.
        accepted = WidgetEvents::dragEnter(m_toolbar, pointOn(m_toolbar, command(gRedo), "middle"), mime);
        // The event is sent first and the earlier result joined after it; the other way round, a
        // refusal would stop the later events from being sent.
        accepted = WidgetEvents::dragMove(m_toolbar, at, mime) && accepted;
        // Lets posted events, such as layout requests, be handled between the move and the drop.
        QCoreApplication::processEvents();
        accepted = WidgetEvents::drop(m_toolbar, at, mime) && accepted;
        return Qt::MoveAction;
    });
    startDragging(gRedo);
    QTRY_COMPARE(m_calls.drags(), 1);
    // Checked out here because QVERIFY returns without a value, which a function that has to
    // return a drop action cannot do.
    QVERIFY(accepted);
    QCOMPARE(blockIds(), order + QStringList({"|", "w", "w"}));
    QCOMPARE(storedList(), QVariant(order));
}

// Redo dragged off the toolbar (its button leaves and the list is stored without it), then
// back in at a point, and dropped.
void TestQormToolbar::dragOffAndBackIn_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("first half of undo") << gUndo << "first" << QStringList {gRedo, gUndo, gSearch};
    QTest::newRow("second half of undo") << gUndo << "second" << QStringList {gUndo, gRedo, gSearch};
    // The last column of an odd-length button lies in neither half: the end of the block.
    QTest::newRow("last column of undo") << gUndo << "last" << QStringList {gUndo, gSearch, gRedo};
    // While redo is off, search is the last command of the block and follows undo directly, so in
    // front of it gives the old order again.
    QTest::newRow("first half of search") << gSearch << "first" << QStringList {gUndo, gRedo, gSearch};
    // The separator follows search: in front of it is the end of the block.
    QTest::newRow("second half of search") << gSearch << "second" << QStringList {gUndo, gSearch, gRedo};
    // A point on something that is not a command button counts as the end of the block, so redo
    // never lands behind the separator.
    QTest::newRow("the window's widget") << "window"
                                         << "first" << QStringList {gUndo, gSearch, gRedo};
    QTest::newRow("no button") << "nothing"
                               << "" << QStringList {gUndo, gSearch, gRedo};
}

void TestQormToolbar::dragOffAndBackIn()
{
    QFETCH(QString, over);
    QFETCH(QString, where);
    QFETCH(QStringList, order);
    // Needed for the "last column" row, and done before the drag because it moves the buttons.
    makeButtonsOddLength();
    QVariant storedWhileOff;
    QStringList blockWhileOff;
    bool accepted = false;
    m_calls.dragNext([&](QDrag *drag) {
        const QMimeData *mime = drag->mimeData();
        const QPoint start = pointOn(m_toolbar, command(gRedo), "middle");
        accepted = WidgetEvents::dragEnter(m_toolbar, start, mime) && WidgetEvents::dragMove(m_toolbar, start, mime);
        // Leaving takes the button off the toolbar at once, while the drag is still going on; the
        // two values noted below show it.
        WidgetEvents::dragLeave(m_toolbar);
        QCoreApplication::processEvents();
        blockWhileOff = blockIds();
        storedWhileOff = storedList();
        // Worked out only now: with redo gone, search has moved up, and a point taken earlier
        // would hit something else.
        QPoint at;
        if (over == QLatin1String("window"))
            at = m_windowWidget->geometry().topLeft() + QPoint(2, m_windowWidget->height() / 2);
        else if (over == QLatin1String("nothing"))
            at = QPoint(m_toolbar->width() / 2, m_toolbar->height() / 2);
        else
            at = pointOn(m_toolbar, command(over), where);
        // No move event follows this time, so the position of the enter event alone has to bring
        // the button back.
        accepted = WidgetEvents::dragEnter(m_toolbar, at, mime) && accepted;
        QCoreApplication::processEvents();
        accepted = WidgetEvents::drop(m_toolbar, at, mime) && accepted;
        return Qt::MoveAction;
    });
    startDragging(gRedo);
    QTRY_COMPARE(m_calls.drags(), 1);
    QVERIFY(accepted);
    QCOMPARE(blockWhileOff, (QStringList {gUndo, gSearch, "|", "w", "w"}));
    // The list is stored without redo already during the drag, so a drag that ends elsewhere needs
    // no further step.
    QCOMPARE(storedWhileOff, QVariant(QStringList {gUndo, gSearch}));
    QCOMPARE(blockIds(), order + QStringList({"|", "w", "w"}));
    QCOMPARE(storedList(), QVariant(order));

    // The new button drags again.
    m_calls.dragNext([](QDrag *) { return Qt::IgnoreAction; });
    startDragging(gRedo);
    // The count runs on from the first drag of this test, hence 2.
    QTRY_COMPARE(m_calls.drags(), 2);
}

void TestQormToolbar::dragTheOnlyButtonAway()
{
    // init() has already built a toolbar of three commands; its list has to go before the one with
    // undo alone is built.
    LocalSettings::clear();
    buildToolbar({gUndo});
    QCOMPARE(storedList(), QVariant(QStringList {gUndo}));
    m_calls.dragNext([&](QDrag *drag) {
        WidgetEvents::dragEnter(m_toolbar, pointOn(m_toolbar, command(gUndo), "middle"), drag->mimeData());
        // No enter follows, so the removal stands when the drag ends.
        WidgetEvents::dragLeave(m_toolbar);
        // Released elsewhere: nothing takes it.
        return Qt::IgnoreAction;
    });
    startDragging(gUndo);
    QTRY_COMPARE(m_calls.drags(), 1);
    QCOMPARE(blockIds(), (QStringList {"|", "w", "w"}));
    // With its last command gone the toolbar has no stored value, not an empty list.
    QVERIFY(!Settings::instance()->value(toolbarKey(1)).isValid());
    QVERIFY(ShortCuts::instance()->getShortCutsForToolbar(1).isEmpty());
}

// Only drags of the toolbar's own buttons are taken, even one carrying a command's text.
void TestQormToolbar::foreignDragsRefused()
{
    QMimeData mime;
    mime.setText(QStringLiteral("Undo"));
    // No drag of the toolbar's own is under way, so matching the text of a command is not enough.
    QVERIFY(!WidgetEvents::dragEnter(m_toolbar, pointOn(m_toolbar, command(gUndo), "first"), &mime));

    bool refusedDuringOwnDrag = false;
    m_calls.dragNext([&](QDrag *) {
        QMimeData other;
        other.setText(QStringLiteral("some text"));
        // Here a drag of its own is running, but the data is another object with another text. The
        // toolbar goes by what is being dragged, not just by a drag being open.
        refusedDuringOwnDrag = !WidgetEvents::dragEnter(m_toolbar, pointOn(m_toolbar, command(gUndo), "first"), &other);
        return Qt::IgnoreAction;
    });
    startDragging(gRedo);
    QTRY_COMPARE(m_calls.drags(), 1);
    QVERIFY(refusedDuringOwnDrag);
    // Neither refusal may move a button or touch the list.
    QCOMPARE(blockIds(), (QStringList {gUndo, gRedo, gSearch, "|", "w", "w"}));
    QCOMPARE(storedList(), QVariant(QStringList {gUndo, gRedo, gSearch}));
}

// A toolbar of undo and redo, the window's widget and the logo, with a plain action of the
// window's in front when asked; an action inserted in front of an anchor.
void TestQormToolbar::insertShortcutAction_data()
{
    QTest::addColumn<bool>("leading");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QStringList>("order");
    // Without an anchor the new command goes to the end of the block, not to the end of the
    // toolbar.
    QTest::newRow("no anchor") << false << "" << QStringList {gUndo, gRedo, gSearch, "|", "w", "w"};
    QTest::newRow("in the block") << false << gRedo << QStringList {gUndo, gSearch, gRedo, "|", "w", "w"};
    QTest::newRow("first of the block") << false << gUndo << QStringList {gSearch, gUndo, gRedo, "|", "w", "w"};
    // An anchor behind the block, whether the window's widget or the logo, also means the end of
    // the block, so the separator keeps the commands apart from the rest.
    QTest::newRow("behind the block") << false << "window" << QStringList {gUndo, gRedo, gSearch, "|", "w", "w"};
    QTest::newRow("the logo") << false << "logo" << QStringList {gUndo, gRedo, gSearch, "|", "w", "w"};
    // An anchor in front of the block means its start: search lands between the plain action and
    // undo, so the commands stay next to each other.
    QTest::newRow("in front of the block")
        << true << "leading" << QStringList {"w", gSearch, gUndo, gRedo, "|", "w", "w"};
    QTest::newRow("behind, with one in front")
        << true << "window" << QStringList {"w", gUndo, gRedo, gSearch, "|", "w", "w"};
}

void TestQormToolbar::insertShortcutAction()
{
    QFETCH(bool, leading);
    QFETCH(QString, anchor);
    QFETCH(QStringList, order);
    LocalSettings::clear();
    buildToolbar({gUndo, gRedo});
    // Lives on the stack without a parent, so the toolbar does not own it and the end of the test
    // takes it off again.
    QAction front(QStringLiteral("Front"), nullptr);
    if (leading)
        m_toolbar->insertAction(m_toolbar->actions().first(), &front);
    QAction *anchorAction = nullptr;
    // The toolbar ends in the separator, the window's widget and the logo, so the widget is second
    // from last and the logo last, with or without a leading action.
    if (anchor == QLatin1String("window"))
        anchorAction = m_toolbar->actions().at(m_toolbar->actions().size() - 2);
    else if (anchor == QLatin1String("logo"))
        anchorAction = m_toolbar->actions().last();
    else if (anchor == QLatin1String("leading"))
        anchorAction = &front;
    else if (!anchor.isEmpty())
        anchorAction = command(anchor);
    m_toolbar->insertShortcutAction(anchorAction, command(gSearch));
    QCOMPARE(blockIds(), order);
    // The new button is watched like the others.
    m_calls.dragNext([](QDrag *) { return Qt::IgnoreAction; });
    startDragging(gSearch);
    QTRY_COMPARE(m_calls.drags(), 1);
    // Does nothing in the rows where the action was never put on the toolbar.
    m_toolbar->removeAction(&front);
}

void TestQormToolbar::addWithLogoAndNoButtons()
{
    LocalSettings::clear();
    // Only the separator, the window's widget and the logo are left, so there is no command to
    // show where the block is.
    buildToolbar({});
    QCOMPARE(blockIds(), (QStringList {"|", "w", "w"}));
    // With no block to join, the first command goes in front of the separator, and the next one
    // follows it.
    m_toolbar->addShortcutAction(command(gRedo));
    m_toolbar->addShortcutAction(command(gUndo));
    QCOMPARE(blockIds(), (QStringList {gRedo, gUndo, "|", "w", "w"}));
    // Adding one already there moves it to the end of the block.
    m_toolbar->addShortcutAction(command(gRedo));
    QCOMPARE(blockIds(), (QStringList {gUndo, gRedo, "|", "w", "w"}));
    m_toolbar->removeShortcutAction(command(gUndo));
    QCOMPARE(blockIds(), (QStringList {gRedo, "|", "w", "w"}));
    // Without a logo the first button is simply appended.
    QormToolbar plain(nullptr, 3);
    // A plain action stands first here, and the command has to end up behind it.
    plain.addAction(QStringLiteral("Window"));
    plain.addShortcutAction(command(gUndo));
    QCOMPARE(plain.actions().last(), command(gUndo));
    QCOMPARE(plain.getId(), 3);
}

void TestQormToolbar::setShortcutActions_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("wanted");
    QTest::newRow("none to some") << QStringList() << QStringList {gRedo, gSearch};
    QTest::newRow("some to none") << QStringList {gUndo, gRedo} << QStringList();
    // Takes in both a changed order and a command that was not shown before.
    QTest::newRow("another order and one more") << QStringList {gUndo, gRedo} << QStringList {gSearch, gRedo, gUndo};
    // Setting the same list again must not lose or double a button.
    QTest::newRow("the same") << QStringList {gUndo, gRedo} << QStringList {gUndo, gRedo};
}

// The block is replaced as a whole (the settings' list read again), in front of the toolbar's
// other widgets, which stay.
void TestQormToolbar::setShortcutActions()
{
    QFETCH(QStringList, shown);
    QFETCH(QStringList, wanted);
    LocalSettings::clear();
    buildToolbar(shown);
    QList<QAction *> actions;
    for (const QString &id : wanted)
        actions << command(id);
    m_toolbar->setShortcutActions(actions);
    QCOMPARE(blockIds(), wanted + QStringList({"|", "w", "w"}));
    // The toolbar reports its commands in the order they were given, without the separator and the
    // widgets.
    QCOMPARE(m_toolbar->shortcutActions(), actions);
    // Each button is the toolbar's own again: it can be dragged.
    for (const QString &id : wanted)
        QVERIFY(button(id));
}

void TestQormToolbar::actionsDeletedElsewhereLeaveTheBlock()
{
    // cleanup() does not restore the registry in this test class, so the test removes its command
    // itself.
    const QString id = QStringLiteral("test/temporary");
    ShortCuts::instance()->createAction(id, "Temporary", "", QIcon(), QKeySequence());
    m_toolbar->addShortcutAction(command(id));
    // Only the first four entries: the temporary command has to be the last of the block, as the
    // end is what gets lost when it goes.
    QCOMPARE(blockIds().mid(0, 4), (QStringList {gUndo, gRedo, gSearch, id}));
    // Removing the command from the registry deletes its action, and the button goes with it
    // without a call to the toolbar.
    ShortCuts::instance()->removeShortCut(id);
    QCOMPARE(blockIds(), (QStringList {gUndo, gRedo, gSearch, "|", "w", "w"}));
    // The block goes on in one piece.
    m_toolbar->addShortcutAction(command(QStringLiteral("misc/refresh")));
    QCOMPARE(blockIds(), (QStringList {gUndo, gRedo, gSearch, "misc/refresh", "|", "w", "w"}));
}

void TestQormToolbar::logoFollowsTheOrientation()
{
    QLabel *label = nullptr;
    for (QLabel *candidate : m_toolbar->findChildren<QLabel *>()) {
        // The logo's label is the one with an image; labels without one are passed over.
        if (!candidate->pixmap(Qt::ReturnByValue).isNull())
            label = candidate;
    }
    QVERIFY(label);
    QWidget *container = label->parentWidget();
    // Reads the image afresh at each call. One pixel is enough, since each image is filled with a
    // single colour.
    const auto colourShown = [&] { return label->pixmap(Qt::ReturnByValue).toImage().pixelColor(1, 1); };
    QCOMPARE(colourShown(), QColor(Qt::red));
    // The container is fixed to the image's height of 20 but may grow in width, and that free
    // length is what pushes the logo to the far end.
    QCOMPARE(container->minimumHeight(), 20);
    QCOMPARE(container->maximumHeight(), 20);
    QCOMPARE(container->maximumWidth(), 65535);
    QTRY_VERIFY(label->isVisible());
    // At the far end: right.
    const QRect horizontal(label->mapTo(m_toolbar, QPoint()), label->size());
    // right() is the last column inside the rectangle, so a logo flush with the edge of a 640
    // pixel toolbar gives 640 - 639 = 1. The limit of 12 leaves room for margins.
    QVERIFY2(m_toolbar->width() - horizontal.right() < 12, qPrintable(QString::number(horizontal.right())));

    m_window->resize(300, 500);
    m_toolbar->setOrientation(Qt::Vertical);
    // Keeps the toolbar tall against the stretch below it in the window's layout, so that there is
    // a far end to measure.
    m_toolbar->setMinimumHeight(450);
    QCOMPARE(colourShown(), QColor(Qt::blue));
    // The limits have changed places: the 20 by 40 image fixes the width, and the height is free.
    QCOMPARE(container->minimumWidth(), 20);
    QCOMPARE(container->maximumWidth(), 20);
    QCOMPARE(container->maximumHeight(), 65535);
    // Waited for, because the new layout is only done once events are handled.
    QTRY_VERIFY(m_toolbar->height() - QRect(label->mapTo(m_toolbar, QPoint()), label->size()).bottom() < 12);

    m_toolbar->setOrientation(Qt::Horizontal);
    QCOMPARE(colourShown(), QColor(Qt::red));
    QCOMPARE(container->maximumHeight(), 20);
    QCOMPARE(container->maximumWidth(), 65535);
    // A new image of one orientation replaces the old one.
    m_toolbar->setLogo(filled(30, 10, Qt::green), Qt::Horizontal);
    QCOMPARE(colourShown(), QColor(Qt::green));
    // The limits follow the new 30 by 10 image; the old height of 20 must not stay behind.
    QCOMPARE(container->maximumHeight(), 10);
    // Still a single label: the image is exchanged in place, not shown by a second one.
    QCOMPARE(m_toolbar->findChildren<QLabel *>().size(), 1);
    // Turning the toolbar and changing the logo leave the stored commands alone.
    QCOMPARE(storedList(), QVariant(QStringList {gUndo, gRedo, gSearch}));
}

void TestQormToolbar::orientationWithoutLogo()
{
    QormToolbar plain(nullptr, 1);
    plain.addShortcutAction(command(gUndo));
    // With no image for either direction, the change must go through without making an empty
    // label.
    plain.setOrientation(Qt::Vertical);
    QVERIFY(plain.findChildren<QLabel *>().isEmpty());
}

// Moves over the toolbar's own area do not reach the window behind it.
void TestQormToolbar::movesStayWithTheToolbar()
{
    WidgetEvents::Counter counter(QEvent::MouseMove);
    // Qt passes a mouse event that a widget ignores on to its parent, so a move the toolbar lets
    // through would be counted here.
    m_window->installEventFilter(&counter);
    // The middle of the toolbar lies between the buttons on the left and the logo on the right, so
    // no child widget takes the event.
    const QPoint free(m_toolbar->width() / 2, m_toolbar->height() / 2);
    QVERIFY(WidgetEvents::mouse(m_toolbar, QEvent::MouseMove, free, Qt::NoButton, Qt::NoButton));
    QCOMPARE(counter.count(), 0);
}

void TestQormToolbar::toolbarGoneDuringTheDrag()
{
    m_calls.dragNext([&](QDrag *) {
        // Deletes the toolbar while its own code is still waiting for the drag to return, so that
        // code must not touch the toolbar afterwards. The reset in cleanup() then finds an empty
        // pointer and does nothing.
        m_window.reset();
        return Qt::IgnoreAction;
    });
    startDragging(gRedo);
    QTRY_COMPARE(m_calls.drags(), 1);
    QVERIFY(!m_toolbar);
    // The actions stay the registry's.
    QVERIFY(command(gRedo));
}

QTEST_MAIN(TestQormToolbar)
#include "tst_toolbar.moc"
