// The logging commands over log and marker lists the test registers: each command id reaches its
// list (keys pressed in the target widget's window, a user override honoured), the ratings go
// through the undo stack once, and without a list, or with neither list shown, nothing happens.
#include "FixtureResources.h"
#include "logging/MemoryLogList.h"
#include "markers/MemoryMarkerList.h"

#include "model/undo/QormUndoStack.h"
#include "ui/loggingactions/LoggingPanelActionHandler.h"
#include "ui/shortcuts/ShortCuts.h"
#include "util/settings/Settings.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The image and both timecodes stay default because the tests tell entries apart by id and check
// only rating, colour and selection.
Logging::LogListEntry entry(const QString &name, int rating, const QColor &colour)
{
    Logging::LogListEntry made(QImage(), name, Media::Timecode(), Media::Timecode(), QString(), rating);
    made.setColor(colour);
    return made;
}

} // namespace

// init() gives each test, and each data row, a fresh window and handler, while the lists are
// locals of the test that needs them. Settings, ShortCuts and the undo stack are shared by the
// whole process, so whatever a test changes there lasts until something puts it back.
class TestLoggingActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsReachTheLogList_data();
    void commandsReachTheLogList();
    void ratingPushesOneUndoStep();
    void ratingWithoutCurrentEntry();
    void editCommentFallsToTheMarkers_data();
    void editCommentFallsToTheMarkers();
    void withoutListsNothingHappens();
    void overrideHonoured();
    void nullWidgetBindsNothing();

private:
    QTemporaryDir m_folder;
    QWidget *m_window = nullptr;
    LoggingPanelActionHandler *m_handler = nullptr;
};

void TestLoggingActions::initTestCase()
{
    // The settings path is set here because init(), which runs before each test, already calls
    // Settings::instance(); its clear() then works on a file in the temporary folder.
    QVERIFY(m_folder.isValid());
    Settings::setConfFile(m_folder.filePath(QStringLiteral("zuredi.conf")));
    FixtureResources::install();
}

void TestLoggingActions::init()
{
    Settings::instance()->clear();
    m_window = new QWidget;
    m_handler = new LoggingPanelActionHandler;
    m_handler->setWidget(m_window);
}

void TestLoggingActions::cleanup()
{
    // The lists that the pushed steps acted on were locals of the test and are gone by now, so no
    // step may stay on the shared stack to be undone later.
    QormUndoStack::instance()->clear();
    delete m_handler;
    delete m_window;
}

void TestLoggingActions::commandsReachTheLogList_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("operations");
    // Positions in insertion order, not entry ids; the test turns them into the ids that insert()
    // returned.
    QTest::addColumn<QList<int>>("selection");
    // Three entries, the second current.
    QTest::newRow("previous") << "logging/previous_log_entry" << QStringList() << QList<int> {0};
    QTest::newRow("next") << "logging/next_log_entry" << QStringList() << QList<int> {2};
    QTest::newRow("edit comment") << "logging/edit_comment" << QStringList {"editComment"} << QList<int> {1};
    // The entries are made with rating 1, so 5 is a real change; asking for the rating an entry
    // already has would record nothing.
    QTest::newRow("rating 5") << "logging/set_rating_to_5" << QStringList {"setRating"} << QList<int> {1};
}

void TestLoggingActions::commandsReachTheLogList()
{
    QFETCH(QString, id);
    QFETCH(QStringList, operations);
    QFETCH(QList<int>, selection);
    Logging::MemoryLogList logs;
    QList<int> ids;
    for (const char *name : {"A", "B", "C"})
        ids << logs.insert(entry(QLatin1String(name), 1, Qt::red));
    logs.setSelection({ids.at(1)});
    QAction *action = ShortCuts::instance()->getAction(id);
    QVERIFY(action);
    // trigger() below works without any widget, so this separate check is what shows that
    // setWidget() in init() put the action on the window.
    QVERIFY(m_window->actions().contains(action));
    action->trigger();
    QCOMPARE(logs.operations(), operations);
    QList<int> selected;
    for (int index : selection)
        selected << ids.at(index);
    QCOMPARE(logs.selection(), selected);
}

void TestLoggingActions::ratingPushesOneUndoStep()
{
    Logging::MemoryLogList logs;
    // Three different components, so a swapped, dropped or defaulted channel would show in the
    // comparison.
    const QColor colour(0x12, 0x34, 0x56);
    const int id = logs.insert(entry(QStringLiteral("A"), 2, colour));
    logs.setSelection({id});
    QAction *rate3 = ShortCuts::instance()->getAction(QStringLiteral("logging/set_rating_to_3"));
    QCOMPARE(rate3->shortcuts().value(0), QKeySequence(Qt::Key_F3));
    QormUndoStack *stack = QormUndoStack::instance();
    const int before = stack->count();
    rate3->trigger();
    QCOMPARE(stack->count(), before + 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Update Log"));
    QCOMPARE(logs.byID(unsigned(id)).rating(), 3);
    // The colour is passed on as it was.
    QCOMPARE(logs.byID(unsigned(id)).color(), colour);
    // Again on the same entry: nothing changes, nothing is pushed.
    rate3->trigger();
    QCOMPARE(stack->count(), before + 1);
    // One undo has to lead from 3 straight back to 2. Had the repeated trigger pushed a 3-to-3
    // step, this would undo that one and leave the rating at 3.
    stack->undo();
    QCOMPARE(logs.byID(unsigned(id)).rating(), 2);
}

void TestLoggingActions::ratingWithoutCurrentEntry()
{
    Logging::MemoryLogList logs;
    logs.insert(entry(QStringLiteral("A"), 2, Qt::red));
    logs.insert(entry(QStringLiteral("B"), 2, Qt::red));
    const int before = QormUndoStack::instance()->count();
    // Nothing is selected yet. Both entries hold 2 while 1 and 4 are asked for, so an unchanged
    // rating can't be the reason that nothing is pushed.
    m_handler->setRating1();
    // With both entries selected there is no single one to rate, and the command again does
    // nothing.
    logs.setSelection(logs.ids());
    m_handler->setRating4();
    QCOMPARE(QormUndoStack::instance()->count(), before);
    QVERIFY(logs.operations().isEmpty());
}

void TestLoggingActions::editCommentFallsToTheMarkers_data()
{
    QTest::addColumn<bool>("logsShown");
    QTest::addColumn<bool>("markersShown");
    QTest::addColumn<QStringList>("logCalls");
    QTest::addColumn<QStringList>("markerCalls");
    // When both lists are shown the log list takes the command and the markers are not called as
    // well.
    QTest::newRow("log list shown") << true << true << QStringList {"editComment"} << QStringList();
    QTest::newRow("only the markers") << false << true << QStringList() << QStringList {"editComment"};
    QTest::newRow("neither") << false << false << QStringList() << QStringList();
}

void TestLoggingActions::editCommentFallsToTheMarkers()
{
    QFETCH(bool, logsShown);
    QFETCH(bool, markersShown);
    QFETCH(QStringList, logCalls);
    QFETCH(QStringList, markerCalls);
    Logging::MemoryLogList logs;
    Markers::MemoryMarkerList markers;
    logs.setVisible(logsShown);
    markers.setVisible(markersShown);
    // Ctrl+E in the target widget's window.
    m_window->show();
    // Window shortcuts fire only in an active window, so it has to be exposed and activated before
    // the key is sent. Unlike trigger(), the key press also tests the shortcut binding.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QApplication::setActiveWindow(m_window);
    QTest::keyClick(m_window, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(logs.operations(), logCalls);
    QCOMPARE(markers.operations(), markerCalls);
}

void TestLoggingActions::withoutListsNothingHappens()
{
    // Lists of earlier tests were locals, so a null instance here also shows that a destroyed list
    // does not stay registered.
    QVERIFY(!Logging::LogList::instance());
    QVERIFY(!Markers::MarkerList::instance());
    const int before = QormUndoStack::instance()->count();
    m_handler->previousEntry();
    m_handler->nextEntry();
    m_handler->editComment();
    m_handler->setRating2();
    QCOMPARE(QormUndoStack::instance()->count(), before);
    // The markers alone, hidden.
    Markers::MemoryMarkerList markers;
    markers.setVisible(false);
    m_handler->editComment();
    QVERIFY(markers.operations().isEmpty());
}

void TestLoggingActions::overrideHonoured()
{
    // The override comes after init() has bound the handler, so a window that is already bound has
    // to follow the new key.
    ShortCuts::instance()->setAction(QStringLiteral("logging/set_rating_to_1"), QStringLiteral("Rating 1"), QString(),
        QIcon(), {QKeySequence(Qt::Key_F9)});
    Logging::MemoryLogList logs;
    const int id = logs.insert(entry(QStringLiteral("A"), 3, Qt::red));
    logs.setSelection({id});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QApplication::setActiveWindow(m_window);
    QTest::keyClick(m_window, Qt::Key_F1);
    // F1 was replaced, not joined, by F9: the rating stays at 3 here and becomes 1 only with the
    // next key.
    QCOMPARE(logs.byID(unsigned(id)).rating(), 3);
    QTest::keyClick(m_window, Qt::Key_F9);
    QCOMPARE(logs.byID(unsigned(id)).rating(), 1);
    // ShortCuts outlives this test, so F1 is put back for the ones that follow.
    ShortCuts::instance()->setAction(QStringLiteral("logging/set_rating_to_1"), QStringLiteral("Rating 1"), QString(),
        QIcon(), {QKeySequence(Qt::Key_F1)});
}

void TestLoggingActions::nullWidgetBindsNothing()
{
    LoggingPanelActionHandler handler;
    handler.setWidget(nullptr);
    QVERIFY(!handler.widget());
    Logging::MemoryLogList logs;
    const int id = logs.insert(entry(QStringLiteral("A"), 3, Qt::red));
    logs.setSelection({id});
    // Only the handler bound in init() acts: one step, not two.
    const int before = QormUndoStack::instance()->count();
    ShortCuts::instance()->getAction(QStringLiteral("logging/set_rating_to_4"))->trigger();
    QCOMPARE(QormUndoStack::instance()->count(), before + 1);
    // A second binding adds the actions to the new widget, still one connection each.
    QWidget other;
    m_handler->setWidget(&other);
    QVERIFY(other.actions().contains(ShortCuts::instance()->getAction(QStringLiteral("logging/set_rating_to_5"))));
    // The entry went from 3 to 4 above, so 5 is another real change and brings the total to two
    // steps.
    ShortCuts::instance()->getAction(QStringLiteral("logging/set_rating_to_5"))->trigger();
    QCOMPARE(QormUndoStack::instance()->count(), before + 2);
}

// The macro creates the QApplication that the widgets and key events need. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLoggingActions)
#include "tst_logging_actions.moc"
