// The main window's logging commands offscreen, with the logging panel and the preview hosted:
// the text entry's road from the first keystroke to Return, the in, out and log buttons with and
// without the Command key, moving and slipping entries by a second, insert timecode by focus,
// markers at the current time with the reaction time taken off, the predefined markers, a round
// trip through live logging that brings the file logging target back, and a double-clicked
// entry that moves the player to its in point when the clip holds it.
#include "GuiGapProbe.h"
#include "HostilePictures.h"
#include "MainWindowFixture.h"
#include "MarkupNames.h"
#include "ScriptedModalCalls.h"
#include "StandInServices.h"

#include "app/logging/PanelPrivate.h"
#include "app/markers/PredefinedMarkersSettings.h"
#include "app/settings/SettingsDialog.h"
#include "model/logging/LogJournal.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/widgets/DockWidget.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace MainWindowTest;

namespace {

// A missing point reads "-", which keeps it apart from a real 00:00:00:00.
QString text(const Media::Timecode &time)
{
    return time.isNull() ? QStringLiteral("-") : time.toString(Media::Timecode::FormatColon);
}

// An entry as "in|out|comment".
QString described(const Logging::LogListEntry &entry)
{
    // An entry with an in point alone and no comment reads "10:00:05:00|-|". The comment comes
    // last, so a bar inside it does not shift the two points.
    return text(entry.in()) + QLatin1Char('|') + text(entry.out()) + QLatin1Char('|') + entry.comments();
}

// The entries a journal's run folder holds, as "in|out|comment".
QStringList journalled(const QString &runFolder)
{
    // Files that cannot be opened or parsed are left out without a word, so a caller that looks
    // while the journal is being written should poll, as typedTextKeptBeforeReturn() does.
    QStringList entries;
    const QDir run(runFolder);
    for (const QString &name : run.entryList({QStringLiteral("*.entry")}, QDir::Files)) {
        QFile file(run.filePath(name));
        Logging::LogListEntry entry;
        if (file.open(QIODevice::ReadOnly) && Logging::LogJournal::readEntryFile(file.readAll(), &entry))
            entries << described(entry);
    }
    return entries;
}

} // namespace

class TestMainWindowLogging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void textEntry_data();
    void textEntry();
    void inOutAndLog_data();
    void inOutAndLog();
    void moves_data();
    void moves();
    void insertTimecode_data();
    void insertTimecode();
    void markerTime_data();
    void markerTime();
    void markerEntry_data();
    void markerEntry();
    void predefinedMarkers_data();
    void predefinedMarkers();
    void predefinedMarkerCommentAsWritten_data();
    void predefinedMarkerCommentAsWritten();
    void liveAndBackKeepsTheFileTarget_data();
    void liveAndBackKeepsTheFileTarget();
    void activatedEntryMovesThePlayer_data();
    void activatedEntryMovesThePlayer();
    void typedCommentOnScreen();
    void typedTextKeptBeforeReturn_data();
    void typedTextKeptBeforeReturn();
    void storedPicturesWhileTyping();
    // Last: each row closes the window.
    void typedTextKeptAtTheClose_data();
    void typedTextKeptAtTheClose();

private:
    QStringList entries() const;
    // Made by initTestCase() and replaced by init() once its window has been closed, so no test
    // may keep pointers into it from one row to the next.
    Fixture *f = nullptr;
};

// Also called by init() to replace a closed window, so whatever is added here has to bear running
// more than once.
void TestMainWindowLogging::initTestCase()
{
    f = new Fixture;
    // The first start of a 1600 x 900 window: the layout the window builds itself, restored as
    // stored, without full screen (the offscreen screen is smaller).
    f->window->resize(1600, 900);
    Settings::instance()->setValue(ZurediKeys::fullScreen(), false, Settings::DatabaseStore);
    // Taken after the resize, so that the stored layout is the one for 1600 x 900.
    Settings::instance()->setValue(ZurediKeys::dockLayout(), f->window->saveState(0), Settings::DatabaseStore);
}

void TestMainWindowLogging::init()
{
    // After a test that closed the window, a window of the next one's own.
    if (!f->window) {
        delete f;
        initTestCase();
    }
    // Tests switch logging off and set a reaction time, and the store keeps both beyond the row.
    // With a reaction time of 0 a marker falls exactly on the time shown.
    Settings::instance()->setValue(SettingsDialog::LOGS_ENABLED, true, Settings::DatabaseStore);
    Settings::instance()->setValue(SettingsDialog::MARKER_REACTION_TIME, 0, Settings::DatabaseStore);
    // This also leaves the preview at 10:00:05:00, the time expected by the rows that never call
    // setTime().
    f->chooseClip();
    // Typing makes entries only while the logging page is the current tab, as the "other page" row
    // of textEntry() shows.
    f->d->loggingTabWidget->setCurrentWidget(f->d->loggingPage);
    // Clearing the field is itself a text change, so the remembered text and entry id are reset
    // after it. With an old id left in place, the next typing would go on in the previous test's
    // entry; -1 means that no entry is being typed.
    f->d->loggingText->clear();
    f->d->lastLoggingText.clear();
    f->d->currentLogEntryId = -1;
}

void TestMainWindowLogging::cleanupTestCase()
{
    delete f;
}

QStringList TestMainWindowLogging::entries() const
{
    QStringList list;
    // The list follows the rows of the panel, so comparing it checks the order of the entries as
    // well as their content.
    for (int row = 0; row < f->panel->count(); ++row)
        list << described(f->panel->at(row));
    return list;
}

// Steps: "at T" moves the preview's time, "type X" types, "erase" deletes the whole text,
// "return" finishes, "other page" makes another page current.
void TestMainWindowLogging::textEntry_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    // The time of the second typing, 10:00:02:00, shows up nowhere: the first character alone sets
    // the in point, and Return sets the out point at 10:00:04:00.
    QTest::newRow("first keystroke in, Return comment and out") << QStringList {"at 10:00:01:00", "type a",
        "at 10:00:02:00", "type bc", "at 10:00:04:00", "return"} << QStringList {"10:00:01:00|10:00:04:00|abc"};
    // The clip's first frame is a time like any other.
    QTest::newRow("typed at the first frame") << QStringList {"at 10:00:00:00", "type a", "at 10:00:02:00", "return"}
                                              << QStringList {"10:00:00:00|10:00:02:00|a"};
    // An out point only after the in point: typed and finished on one frame (paused), the entry
    // keeps its in point alone.
    QTest::newRow("Return on the frame typing began")
        << QStringList {"at 10:00:00:00", "type a", "return"} << QStringList {"10:00:00:00|-|a"};
    QTest::newRow("empty Return does nothing") << QStringList {"return"} << QStringList();
    // Erasing a field that is already empty must not count as a first keystroke, or an entry with
    // its in point at 10:00:01:00 would be made.
    QTest::newRow("a change that leaves the text empty starts nothing")
        << QStringList {"at 10:00:01:00", "erase", "return"} << QStringList();
    QTest::newRow("two entries one after the other") << QStringList {"at 10:00:01:00", "type one", "at 10:00:02:00",
        "return", "at 10:00:03:00", "type two", "at 10:00:05:00",
        "return"} << QStringList {"10:00:01:00|10:00:02:00|one", "10:00:03:00|10:00:05:00|two"};
    // Erasing empties the comment of the first entry but leaves the entry with its in point. The
    // next character opens a second entry at 10:00:06:00, and Return closes that one only.
    QTest::newRow("deleted text starts again") << QStringList {"at 10:00:01:00", "type abc", "erase", "at 10:00:06:00",
        "type d", "at 10:00:07:00", "return"} << QStringList {"10:00:01:00|-|", "10:00:06:00|10:00:07:00|d"};
    QTest::newRow("other page: no entry, Return clears")
        << QStringList {"other page", "at 10:00:01:00", "type abc", "return"} << QStringList();
}

void TestMainWindowLogging::textEntry()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    // Every row gets the second page, though one step alone uses it. The page is deleted before
    // the comparisons because a failing QCOMPARE returns at once and would leave the tab in the
    // shared window.
    auto *other = new QWidget;
    f->d->loggingTabWidget->addTab(other, QStringLiteral("Other"));
    WrappingTextEdit *edit = f->d->loggingText;
    // A step's argument starts after its keyword: mid(3) skips "at " and mid(5) skips "type ". The
    // whole argument goes in as one insertion, so "type bc" is not two separate key presses.
    for (const QString &step : qAsConst(steps)) {
        if (step.startsWith(QLatin1String("at ")))
            f->setTime(step.mid(3));
        else if (step.startsWith(QLatin1String("type ")))
            edit->insertPlainText(step.mid(5));
        else if (step == QLatin1String("erase"))
            edit->clear();
        else if (step == QLatin1String("return"))
            f->d->onLoggingTextReturnPressed();
        else if (step == QLatin1String("other page"))
            f->d->loggingTabWidget->setCurrentWidget(other);
    }
    delete other;
    QCOMPARE(entries(), expected);
    // Return empties the field in every case, also when nothing was typed or when another page
    // kept the text from becoming an entry.
    if (steps.last() == QLatin1String("return"))
        QVERIFY(edit->toPlainText().isEmpty());
}

void TestMainWindowLogging::inOutAndLog_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("withEntry");
    QTest::addColumn<bool>("logs");
    QTest::addColumn<QStringList>("expected");

    // The entry that inOutAndLog() makes beforehand. Its out point, 10:00:09:00, lies after the
    // current time of 10:00:05:00, so a press that moves either point shows in the text.
    const QString first = QStringLiteral("10:00:01:00|10:00:09:00|");
    QTest::newRow("in on the current entry moves its in point")
        << "in" << true << true << QStringList {"10:00:05:00|10:00:09:00|"};
    QTest::newRow("in with Command makes a new entry")
        << "in+command" << true << true << QStringList {first, "10:00:05:00|-|"};
    QTest::newRow("in without a current entry makes one") << "in" << false << true << QStringList {"10:00:05:00|-|"};
    QTest::newRow("in with logs off") << "in" << true << false << QStringList {first};
    QTest::newRow("out sets the out point") << "out" << true << true << QStringList {"10:00:01:00|10:00:05:00|"};
    QTest::newRow("out with logs off") << "out" << true << false << QStringList {first};
    // The out point already set is not pulled back to 10:00:05:00; the press just opens the next
    // entry there.
    QTest::newRow("log keeps an out point, then a new entry")
        << "log" << true << true << QStringList {first, "10:00:05:00|-|"};
}

void TestMainWindowLogging::inOutAndLog()
{
    QFETCH(QString, press);
    QFETCH(bool, withEntry);
    QFETCH(bool, logs);
    QFETCH(QStringList, expected);
    QVERIFY(f->d->previewInterface());
    if (withEntry) {
        const int id = f->panel->addEntry(Logging::LogListEntry(QImage(), QString(), tc(QStringLiteral("10:00:01:00")),
                                              tc(QStringLiteral("10:00:09:00")), QString(), 0),
            -1);
        f->panel->selectEntryByID(id);
        // The in and out buttons act on the current entry, so the selection is confirmed first.
        // Otherwise a failed selection would look like a fault of the button.
        QCOMPARE(f->panel->currentEntry().id(), id);
    }
    // Set after the entry was added, so that a row with logs off is about the press alone.
    Settings::instance()->setValue(SettingsDialog::LOGS_ENABLED, logs, Settings::DatabaseStore);
    if (press.startsWith(QLatin1String("in")))
        QTest::mouseClick(f->d->inButton, Qt::LeftButton,
            press.endsWith(QLatin1String("command")) ? Qt::ControlModifier : Qt::NoModifier);
    else if (press == QLatin1String("out"))
        QTest::mouseClick(f->d->outButton, Qt::LeftButton);
    else
        QTest::mouseClick(f->d->logButton, Qt::LeftButton);
    QCOMPARE(entries(), expected);
}

void TestMainWindowLogging::moves_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");

    // The four results belong to the entries in moves(): both points, out point only, neither, in
    // point only. Every action moves by one second, and a missing point stays missing instead of
    // being made up from the other one.
    QTest::newRow("in point forward") << "zuredi/move_in_point_forward"
                                      << QStringList {
                                             "10:00:02:00|10:00:03:00|", "-|10:00:07:00|", "-|-|", "10:00:10:00|-|"};
    QTest::newRow("in point back") << "zuredi/move_in_point_back"
                                   << QStringList {
                                          "10:00:00:00|10:00:03:00|", "-|10:00:07:00|", "-|-|", "10:00:08:00|-|"};
    QTest::newRow("out point forward") << "zuredi/move_out_point_forward"
                                       << QStringList {
                                              "10:00:01:00|10:00:04:00|", "-|10:00:08:00|", "-|-|", "10:00:09:00|-|"};
    QTest::newRow("out point back") << "zuredi/move_out_point_back"
                                    << QStringList {
                                           "10:00:01:00|10:00:02:00|", "-|10:00:06:00|", "-|-|", "10:00:09:00|-|"};
    // A slip moves both points by the same second, so the length is kept: 10:00:01:00 to
    // 10:00:03:00 becomes 10:00:02:00 to 10:00:04:00, two seconds long as before.
    QTest::newRow("slip forward") << "zuredi/slip_entry_forward"
                                  << QStringList {
                                         "10:00:02:00|10:00:04:00|", "-|10:00:08:00|", "-|-|", "10:00:10:00|-|"};
    QTest::newRow("slip back") << "zuredi/slip_entry_back"
                               << QStringList {"10:00:00:00|10:00:02:00|", "-|10:00:06:00|", "-|-|", "10:00:08:00|-|"};
}

void TestMainWindowLogging::moves()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    // An empty string stands for a missing point and is turned into a null Timecode below, without
    // going through tc().
    const QList<QPair<QString, QString>> given = {
        {"10:00:01:00", "10:00:03:00"}, {QString(), "10:00:07:00"}, {QString(), QString()}, {"10:00:09:00", QString()}};
    QList<int> ids;
    for (const auto &points : given)
        ids << f->panel->addEntry(
            Logging::LogListEntry(QImage(), QString(), points.first.isEmpty() ? Media::Timecode() : tc(points.first),
                points.second.isEmpty() ? Media::Timecode() : tc(points.second), QString(), 0),
            -1);
    f->d->selectedCaptures.clear();
    // Select every row.
    for (int id : qAsConst(ids))
        f->panel->selectEntryByID(id);
    auto *table = f->d->loggingPage->findChild<QAbstractItemView *>();
    QVERIFY(table);
    table->selectAll();
    // The actions work on the selection, so a view that left a row unselected would otherwise look
    // like an action that failed to move it.
    QCOMPARE(f->panel->currentEntryList().size(), 4);
    // The action is triggered directly, which runs what the shortcut runs without depending on the
    // key assigned to it.
    ShortCuts::instance()->getAction(action)->trigger();
    QCOMPARE(entries(), expected);
}

void TestMainWindowLogging::insertTimecode_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("inserted");

    QTest::newRow("line edit") << "line"
                               << "10:00:05:00";
    // An empty expected text stands for two things in the test: the line edit stays empty and the
    // clipboard still holds "kept".
    QTest::newRow("push button leaves the clipboard") << "button" << QString();
}

void TestMainWindowLogging::insertTimecode()
{
    QFETCH(QString, focus);
    QFETCH(QString, inserted);
    f->window->show();
    // Keyboard focus is given only within an active window; before that,
    // QApplication::focusWidget() would not return the widget chosen below.
    QVERIFY(QTest::qWaitForWindowActive(f->window));
    auto *line = new QLineEdit(f->d->previewView);
    auto *button = new QPushButton(f->d->previewView);
    // The default focus policy of a push button depends on the platform, so it is fixed here.
    button->setFocusPolicy(Qt::StrongFocus);
    line->show();
    button->show();
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    if (focus == QLatin1String("line"))
        line->setFocus();
    else
        button->setFocus();
    QTRY_VERIFY(
        QApplication::focusWidget() == (focus == QLatin1String("line") ? static_cast<QWidget *>(line) : button));
    f->d->onInsertTimecode();
    QCOMPARE(line->text(), inserted);
    // The text reaches a line edit by way of the clipboard, which therefore holds the timecode
    // afterwards. With a button in focus the clipboard must not be touched at all.
    QCOMPARE(QApplication::clipboard()->text(), inserted.isEmpty() ? QStringLiteral("kept") : inserted);
    // Both are children of the shared window's preview and would pile up from row to row.
    delete line;
    delete button;
}

void TestMainWindowLogging::markerTime_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<double>("reaction");
    QTest::addColumn<QString>("expected");

    // Half a second at 25 fps is 12.5 frames, rounded up to 13. 10:00:05:00 less 13 frames is
    // 10:00:04:12.
    QTest::newRow("25 fps, 0.5 s: 13 frames") << "10:00:05:00" << true << 0.5 << "10:00:04:12";
    // The reaction time is taken off in forward play only, where the picture has moved on by the
    // time the key is pressed.
    QTest::newRow("stopped or backwards") << "10:00:05:00" << false << 0.5 << "10:00:05:00";
    QTest::newRow("no reaction time") << "10:00:05:00" << true << 0.0 << "10:00:05:00";
    // The time of day wraps round: five frames past midnight less 25 frames is 23:59:59:05, not a
    // negative time.
    QTest::newRow("across midnight") << "00:00:00:05" << true << 1.0 << "23:59:59:05";
}

void TestMainWindowLogging::markerTime()
{
    QFETCH(QString, now);
    QFETCH(bool, forward);
    QFETCH(double, reaction);
    QFETCH(QString, expected);
    QCOMPARE(text(Zuredi::ZurediPrivate::markerTime(tc(now), forward, reaction)), expected);
}

void TestMainWindowLogging::markerEntry_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("logs");
    QTest::addColumn<QStringList>("expected");

    // The same sum as in markerTime(), now through the whole command: 10:00:05:00 from init() less
    // 13 frames gives 10:00:04:12.
    QTest::newRow("playing forward") << 1.0 << true << QStringList {"10:00:04:12|-|"};
    QTest::newRow("playing backwards") << -1.0 << true << QStringList {"10:00:05:00|-|"};
    QTest::newRow("stopped") << 0.0 << true << QStringList {"10:00:05:00|-|"};
    QTest::newRow("logs off") << 1.0 << false << QStringList();
}

void TestMainWindowLogging::markerEntry()
{
    QFETCH(double, speed);
    QFETCH(bool, logs);
    QFETCH(QStringList, expected);
    Settings::instance()->setValue(SettingsDialog::LOGS_ENABLED, logs, Settings::DatabaseStore);
    Settings::instance()->setValue(SettingsDialog::MARKER_REACTION_TIME, 0.5, Settings::DatabaseStore);
    QVERIFY(f->makers.timed);
    // The speed is what tells the command whether the clip plays forward. It goes back to 0 before
    // the first comparison, since a failing QCOMPARE would leave the shared player running for the
    // tests that follow.
    f->makers.timed->playSpeed = speed;
    ShortCuts::instance()->getAction(QStringLiteral("markers/set_marker"))->trigger();
    f->makers.timed->playSpeed = 0.0;
    QCOMPARE(entries(), expected);
    // With logs off there is no entry, so the last one cannot be asked for below.
    if (expected.isEmpty())
        return;
    const Logging::LogListEntry marker = f->last();
    // A marker set without a predefined one has a rating of 3 and leaves name and comment empty.
    QCOMPARE(marker.rating(), 3);
    QVERIFY(marker.name().isEmpty());
    QVERIFY(marker.comments().isEmpty());
}

void TestMainWindowLogging::predefinedMarkers_data()
{
    QTest::addColumn<bool>("logs");
    QTest::addColumn<int>("markers");
    QTest::addColumn<bool>("dockShown");

    QTest::newRow("two markers") << true << 2 << true;
    QTest::newRow("none") << true << 0 << false;
    // With logs off the buttons are still built, both of them, but their dock stays hidden and a
    // click makes no entry.
    QTest::newRow("logs off") << false << 2 << false;
}

void TestMainWindowLogging::predefinedMarkers()
{
    QFETCH(bool, logs);
    QFETCH(int, markers);
    QFETCH(bool, dockShown);
    Settings::instance()->setValue(SettingsDialog::LOGS_ENABLED, logs, Settings::DatabaseStore);
    QList<PredefinedMarkerProperties> list;
    const QList<PredefinedMarkerProperties> given
        = {{QColor(Qt::red), QStringLiteral("Goal scored"), QString(), QKeySequence()},
            {QColor(Qt::blue), QStringLiteral("Foul"), QString(), QKeySequence()}};
    list = given.mid(0, markers);
    // The rebuild takes its markers from the stored list, so the list has to be stored first.
    PredefinedMarkersSettings::storeMarkerList(list);
    // isVisible() is true only when all parents are shown too, so without a shown window the dock
    // could never pass as visible.
    f->window->show();
    f->d->rebuildPredefinedMarkerButtons();
    QCOMPARE(f->d->predefinedMarkerButtons.size(), markers);
    QCOMPARE(f->d->predefinedMarksDock->isVisible(), dockShown);
    // Without markers there is no first button to test, and the window has to be hidden on this
    // way out too.
    if (markers == 0) {
        f->window->hide();
        return;
    }
    QPushButton *goal = f->d->predefinedMarkerButtons.first();
    // The button shows the first seven characters of the comment, "Goal sc" out of "Goal scored";
    // the tool tip has the rest.
    QCOMPARE(goal->text(), QStringLiteral("Goal sc"));
    VERIFY_SHOWN_AS_WRITTEN(goal->toolTip(), QStringLiteral("Goal scored"));
    // The button fires the marker's action: a marker in its colour with its comment.
    goal->click();
    if (logs) {
        QCOMPARE(entries(), QStringList {"10:00:05:00|-|Goal scored"});
        QCOMPARE(f->last().color(), QColor(Qt::red));
    } else {
        QCOMPARE(entries(), QStringList());
    }
    // A rebuild replaces the buttons and leaves one connection per action.
    f->d->rebuildPredefinedMarkerButtons();
    QCOMPARE(f->d->predefinedMarkerButtons.size(), markers);
    // If the first set of buttons still had its connections, this one click would add more than
    // one entry. The total of two is one for "Goal scored" and one for "Foul".
    f->d->predefinedMarkerButtons.at(1)->click();
    QCOMPARE(entries().size(), logs ? 2 : 0);
    f->window->hide();
}

void TestMainWindowLogging::predefinedMarkerCommentAsWritten_data()
{
    MarkupNames::addRows();
}

// The comment of a predefined marker is the user's own text: its button and tooltip show it as
// written.
void TestMainWindowLogging::predefinedMarkerCommentAsWritten()
{
    QFETCH(QString, name);
    Settings::instance()->setValue(SettingsDialog::LOGS_ENABLED, true, Settings::DatabaseStore);
    PredefinedMarkersSettings::storeMarkerList({{QColor(Qt::red), name, QString(), QKeySequence()}});
    f->d->rebuildPredefinedMarkerButtons();
    QCOMPARE(f->d->predefinedMarkerButtons.size(), 1);
    QPushButton *button = f->d->predefinedMarkerButtons.first();
    // An "&" of the comment marks no shortcut: the button takes "&&" for one "&".
    QVERIFY(QKeySequence::mnemonic(button->text()).isEmpty());
    // The cut to seven characters is made on the comment as written, and the doubling of "&" does
    // not count towards it: "Q&A" stands on the button as "Q&&A" and is compared as "Q&A".
    QCOMPARE(button->text().replace(QLatin1String("&&"), QLatin1String("&")), name.left(7));
    VERIFY_SHOWN_AS_WRITTEN(button->toolTip(), name);
}

void TestMainWindowLogging::liveAndBackKeepsTheFileTarget_data()
{
    QTest::addColumn<bool>("clipChosen");
    QTest::newRow("a clip with entries") << true;
    QTest::newRow("nothing chosen") << false;
}

void TestMainWindowLogging::liveAndBackKeepsTheFileTarget()
{
    QFETCH(bool, clipChosen);
    WrappingTextEdit *edit = f->d->loggingText;
    if (clipChosen) {
        // A clip of a capture, whose entries are stored; two entries typed as the user types
        // them, the first one selected.
        f->chooseClip(QStringLiteral("10:00:00:00"), 8100);
        for (const auto &typed : {qMakePair(QStringLiteral("10:00:01:00"), QStringLiteral("kick off")),
                 qMakePair(QStringLiteral("10:00:03:00"), QStringLiteral("goal"))}) {
            f->setTime(typed.first);
            // Real key events here, not insertPlainText(), so that the field's own key handling,
            // Return included, takes part in making the entries.
            QTest::keyClicks(edit, typed.second);
            f->setTime(QStringLiteral("10:00:04:00"));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // The first row is selected because finishing the second entry would not leave it current.
        // Finding it current again at the end shows that the selection was restored.
        f->panel->selectEntryByID(f->panel->at(0).id());
        // This time matches neither point of any entry, so a later seek to it can come only from
        // the remembered player position.
        f->setTime(QStringLiteral("10:00:07:12"));
    } else {
        // An entry without a clip takes the target away, which gives the row that has nothing to
        // come back to.
        f->d->onEntryChosen(AssetEntry());
    }
    const QStringList before = entries();
    QCOMPARE(before.size(), clipChosen ? 2 : 0);
    const Qorm::SequencePtr shown = f->panel->sequence();
    QCOMPARE(bool(shown), clipChosen);
    const int clip = f->clipId;
    QVERIFY(f->makers.timed);
    // Choosing the clip may have moved the player already. Emptied here, the list holds only the
    // seeks made by the two switches.
    f->makers.timed->seeks.clear();

    ShortCuts::instance()->getAction(QStringLiteral("zuredi/switch_to_live_logging"))->trigger();
    QCOMPARE(f->d->loggingMode, 1);
    QVERIFY(!f->panel->sequence());
    ShortCuts::instance()->getAction(QStringLiteral("zuredi/switch_to_file_logging"))->trigger();
    QCOMPARE(f->d->loggingMode, 0);

    // The same clip, its entries read back as they were, the player where it was left and the
    // same row selected; the buttons log into it again.
    QCOMPARE(entries(), before);
    // Without a clip the three buttons must stay disabled after the way back, since there is
    // nothing to log into.
    for (QPushButton *button : {f->d->inButton, f->d->outButton, f->d->logButton})
        QCOMPARE(button->isEnabled(), clipChosen);
    if (!clipChosen) {
        QVERIFY(!f->panel->sequence());
        QVERIFY(!f->d->currentSequence);
        return;
    }
    const Qorm::SequencePtr back = f->panel->sequence();
    QVERIFY(back);
    // The panel and the window have to hold the same sequence object again, or the buttons would
    // log into another one than the table shows.
    QCOMPARE(back, f->d->currentSequence);
    // The sequence is checked by its content, one clip with the same id and start, and not against
    // the pointer from before the switch, which need not be the same.
    QCOMPARE(back->entries().size(), 1);
    QCOMPARE(back->entries().first().clip()->clipID(), clip);
    QCOMPARE(back->timecodeStart().toString(Media::Timecode::FormatColon), QStringLiteral("10:00:00:00"));
    QVERIFY(!f->makers.timed->seeks.isEmpty());
    QCOMPARE(f->makers.timed->seeks.last(), QStringLiteral("10:00:07:12"));
    QCOMPARE(f->panel->currentRow(), 0);
    QCOMPARE(f->panel->currentEntry().comments(), QStringLiteral("kick off"));
}

// The clip runs from 10:00:00:00 to 10:09:59:24, both ends included.
void TestMainWindowLogging::activatedEntryMovesThePlayer_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("seeks");

    QTest::newRow("inside the clip") << "10:00:03:00" << 0 << QStringList {"10:00:03:00"};
    QTest::newRow("at the clip's first frame") << "10:00:00:00" << 0 << QStringList {"10:00:00:00"};
    // At 25 fps the frame numbers run from 0 to 24, so 10:09:59:24 is the last frame inside and
    // 10:10:00:00 the first one outside. The rows on both sides of each end catch a bound that is
    // off by one.
    QTest::newRow("at the clip's last frame") << "10:09:59:24" << 0 << QStringList {"10:09:59:24"};
    QTest::newRow("a frame before the clip") << "09:59:59:24" << 0 << QStringList();
    QTest::newRow("a frame after the clip") << "10:10:00:00" << 0 << QStringList();
    QTest::newRow("an hour after the clip") << "11:00:03:00" << 0 << QStringList();
    // The in point lies inside the clip, so the live mode is the only reason for the player to
    // stay where it is.
    QTest::newRow("live logging") << "10:00:03:00" << 1 << QStringList();
}

void TestMainWindowLogging::activatedEntryMovesThePlayer()
{
    QFETCH(QString, in);
    QFETCH(int, mode);
    QFETCH(QStringList, seeks);
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window));
    const int id = f->panel->addEntry(
        Logging::LogListEntry(QImage(), QString(), tc(in), Media::Timecode(), QStringLiteral("a moment"), 0), -1);
    QCOMPARE(f->panel->count(), 1);
    QVERIFY(f->makers.timed);
    // Emptied after the clip was chosen and the entry added, so that the list holds what the
    // clicks cause and nothing else.
    f->makers.timed->seeks.clear();
    // Set directly instead of through the switch action, which would take the target away and with
    // it the row to click on.
    f->d->loggingMode = mode;

    auto *table = f->d->loggingPage->findChild<QTableView *>();
    QVERIFY(table);
    const QRect cell = table->visualRect(table->model()->index(0, Logging::ColumnNumber));
    // A column that is hidden or not laid out has an empty rectangle, and the clicks would then
    // miss the cell.
    QVERIFY(!cell.isEmpty());
    // A Qt item view takes a double click as activation only on the cell that was pressed before
    // it, so a single click comes first. It also makes the entry the current one.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(f->panel->currentEntry().id(), id);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Put back before the comparison, because a failing QCOMPARE returns and init() does not reset
    // the mode.
    f->d->loggingMode = 0;
    QCOMPARE(f->makers.timed->seeks, seeks);
    f->window->hide();
}

void TestMainWindowLogging::typedCommentOnScreen()
{
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window));
    // The check on the columns further down means something only at this width; a window squeezed
    // by its layout or the screen would give another table.
    QCOMPARE(f->window->width(), 1600);
    auto *table = f->d->loggingPage->findChild<QTableView *>();
    QVERIFY(table);
    WrappingTextEdit *edit = f->d->loggingText;
    f->setTime(QStringLiteral("10:00:01:00"));
    QTest::keyClicks(edit, QStringLiteral("Goal by the number nine"));
    f->setTime(QStringLiteral("10:00:03:00"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(entries(), QStringList {"10:00:01:00|10:00:03:00|Goal by the number nine"});

    // The comment just typed, its rating and its user are in view without scrolling.
    const QRect view = table->viewport()->rect();
    for (Logging::Column column : {Logging::ColumnComment, Logging::ColumnRating, Logging::ColumnUser}) {
        const QModelIndex cell = table->model()->index(0, column);
        // contains() asks for the whole cell, so a column cut off at the right edge fails. The
        // message names the column with its position and width, as a plain failure would not tell
        // which one is out of view.
        QVERIFY2(view.contains(table->visualRect(cell)),
            qPrintable(QStringLiteral("column %1 at %2+%3 of %4")
                           .arg(column)
                           .arg(table->visualRect(cell).x())
                           .arg(table->visualRect(cell).width())
                           .arg(view.width())));
    }
    QCOMPARE(table->horizontalScrollBar()->value(), 0);

    // A thousand characters pasted and finished keep the row a few lines high; the whole text
    // is the cell's tool tip.
    const QString pasted = QStringLiteral("the keeper comes off his line ").repeated(34).left(1000);
    f->setTime(QStringLiteral("10:00:05:00"));
    edit->insertPlainText(pasted);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f->panel->count(), 2);
    QCOMPARE(f->last().comments(), pasted);
    const int row = f->panel->count() - 1;
    // The row of the short comment is the measure: the long one may be at most four text lines
    // higher, and less than half of the visible table.
    QVERIFY(table->rowHeight(row) <= table->rowHeight(0) + 4 * table->fontMetrics().lineSpacing());
    QVERIFY(table->rowHeight(row) < view.height() / 2);
    QCOMPARE(table->model()->index(row, Logging::ColumnComment).data(Qt::ToolTipRole).toString(),
        QStringLiteral("<qt>%1</qt>").arg(pasted));
    f->window->hide();
}

// The entries of a clip that name their pictures on a files service that answers late: the
// table and the timeline show the empty frame, a comment is typed and Return pressed without the
// GUI thread waiting, and the pictures show once they have come.
void TestMainWindowLogging::storedPicturesWhileTyping()
{
    TestMetadata::StandInServices standIns;
    QVERIFY(standIns.start());
    standIns.files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("stored.png"),
        HostilePictures::encoded(QSize(64, 36), "PNG", Qt::green));
    // The delay of a second leaves time to look at the empty cell and to finish an entry before
    // the picture arrives.
    standIns.files.setReplyDelay(1000);
    const int stored = f->provider->store(QStringLiteral("earlier"), tc("10:00:00:10"), tc("10:00:00:20"));
    f->provider->stored[stored].setThumbnailID(QStringLiteral("stored.png"));
    // Setting the picture's id counts as a change to the record. The mark is taken off so that the
    // entry looks like one just read from the service.
    f->provider->stored[stored].clearDirty();

    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window));
    auto *table = f->d->loggingPage->findChild<QTableView *>();
    QVERIFY(table);
    // Started once the window is on the screen, so that the time spent on showing it does not
    // count as waiting.
    GuiGapProbe probe(1000);
    f->chooseClip(QStringLiteral("10:00:01:00"), 7);
    // Earlier tests' entries may be listed on the capture too.
    const auto storedRow = [this, stored] {
        for (int row = 0; row < f->panel->count(); ++row) {
            if (f->panel->at(unsigned(row)).databaseID() == stored)
                return row;
        }
        return -1;
    };
    QTRY_VERIFY(storedRow() >= 0);
    const int listed = f->panel->count();
    // A plain QModelIndex is not moved along when rows are inserted. It can be kept through the
    // typing because the new entry goes in below the stored one.
    const QModelIndex cell = table->model()->index(storedRow(), Logging::ColumnThumb);
    QVERIFY(table->model()->data(cell, Qt::DecorationRole).value<QImage>().isNull());
    WrappingTextEdit *edit = f->d->loggingText;
    QTest::keyClicks(edit, QStringLiteral("Corner"));
    f->setTime(QStringLiteral("10:00:03:00"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f->panel->count(), listed + 1);
    QVERIFY(entries().join(QLatin1Char('\n')).contains(QStringLiteral("|Corner")));
    QTRY_VERIFY(!table->model()->data(cell, Qt::DecorationRole).value<QImage>().isNull());
    // The picture was made entirely green, so one pixel is enough to tell it from a placeholder.
    QCOMPARE(table->model()->data(cell, Qt::DecorationRole).value<QImage>().pixelColor(0, 0), QColor(Qt::green));
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    // Table and timeline both show the picture, and the table is asked for it several times, yet
    // it may be fetched from the service only once.
    int requests = 0;
    for (const TestHttp::Request &request : standIns.files.server().requests())
        requests += request.path.endsWith(QStringLiteral("/stored.png")) ? 1 : 0;
    QCOMPARE(requests, 1);
    f->window->hide();
    // The provider lives as long as the fixture, so the record would otherwise be listed in later
    // tests whose services no longer run.
    f->provider->stored.remove(stored);
    standIns.stop();
}

void TestMainWindowLogging::typedTextKeptBeforeReturn_data()
{
    QTest::addColumn<bool>("focusOut");
    QTest::newRow("a pause in the typing") << false;
    QTest::newRow("the focus leaves the text") << true;
}

// What is typed into an entry is in the journal before Return, at a pause in the typing or when
// the focus leaves the text: a kill then leaves the text typed so far for the next start. The
// typing and its Return are still one step to undo.
void TestMainWindowLogging::typedTextKeptBeforeReturn()
{
    QFETCH(bool, focusOut);
    // A clip of a capture: its entries are stored, and kept in the journal until they are.
    f->chooseClip(QStringLiteral("10:00:01:00"), 7);
    Logging::LoggingModelPrivate *model = f->panel->impl()->model->impl();
    QVERIFY(model->journal());
    // The journal gets its run folder some time after the clip is chosen; a path read too early
    // would be empty.
    QTRY_VERIFY(!model->journal()->runFolder().isEmpty());
    // The service out of reach: what is typed stays in the journal.
    for (int i = 0; i < 100; ++i)
        f->provider->script << MemoryLogProvider::Failure::Unreachable;
    // section() from field 2 onwards returns everything after the second bar, so a comment that
    // itself contains a bar comes back whole.
    const auto journalledComments = [model] {
        QStringList comments;
        for (const QString &entry : journalled(model->journal()->runFolder()))
            comments << entry.section(QLatin1Char('|'), 2);
        return comments;
    };
    WrappingTextEdit *edit = f->d->loggingText;
    edit->insertPlainText(QStringLiteral("kp-"));
    // The first insertion makes the entry at once. Its id is kept because Return ends the typing,
    // and the entry has to be looked up afterwards.
    const int entry = f->d->currentLogEntryId;
    QVERIFY(entry >= 0);
    const QString made = f->panel->byID(unsigned(entry)).comments();
    edit->insertPlainText(QStringLiteral("partial"));
    // The second insertion is held back: the entry still has its first comment while the pause
    // timer runs.
    QCOMPARE(f->panel->byID(unsigned(entry)).comments(), made);
    QVERIFY(f->d->typingPause.isActive());
    if (focusOut) {
        // The event is sent straight to the field, so the row needs neither an active window nor a
        // second widget. sendEvent() returns after the event is handled, which is why the comment
        // can be checked without waiting.
        QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &away);
        QCOMPARE(f->panel->byID(unsigned(entry)).comments(), QStringLiteral("kp-partial"));
        // Taking the text at the loss of focus also ends the pause, so the same text is not taken
        // a second time.
        QVERIFY(!f->d->typingPause.isActive());
    }
    // In the row without a focus change this waits for the pause to run out; in the other one the
    // comment is in place already.
    QTRY_COMPARE(f->panel->byID(unsigned(entry)).comments(), QStringLiteral("kp-partial"));
    QTRY_VERIFY2(
        journalledComments().contains(QStringLiteral("kp-partial")), qPrintable(journalledComments().join(',')));

    // The next start takes the text from the journal the killed run left.
    QTemporaryDir next;
    // The copy stands in for the folder of a run that ended without cleaning up. The running
    // journal keeps its own folder, and the second journal sees a directory that holds nothing but
    // the copy.
    const QDir left(next.filePath(QStringLiteral("run-killed")));
    QVERIFY(left.mkpath(QStringLiteral(".")));
    const QDir run(model->journal()->runFolder());
    for (const QString &name : run.entryList({QStringLiteral("*.entry")}, QDir::Files))
        QVERIFY(QFile::copy(run.filePath(name), left.filePath(name)));
    Logging::LogJournal journal(next.path());
    QStringList comments;
    bool came = false;
    // Connected before open() so that the signal cannot be missed. The flag is set even for an
    // empty list, so a journal that restores nothing fails on the missing comment and not on a
    // timeout.
    connect(&journal, &Logging::LogJournal::restored, this, [&](const QList<Logging::LogJournal::Kept> &kept) {
        for (const Logging::LogJournal::Kept &one : kept)
            comments << one.entry.comments();
        came = true;
    });
    journal.open();
    QTRY_VERIFY(came);
    QVERIFY2(comments.contains(QStringLiteral("kp-partial")), qPrintable(comments.join(',')));

    // Return: the rest of the typing, with the pause's step one step to undo.
    edit->insertPlainText(QStringLiteral(" and more"));
    f->setTime(QStringLiteral("10:00:04:00"));
    // Counted after the pause's step and the last insertion. Return may then add a single step,
    // the out point, while the rest of the text joins the step already there.
    const int steps = QormUndoStack::instance()->count();
    f->d->onLoggingTextReturnPressed();
    QCOMPARE(f->panel->byID(unsigned(entry)).comments(), QStringLiteral("kp-partial and more"));
    // The text's step took the rest; the out point is one more.
    QCOMPARE(QormUndoStack::instance()->count(), steps + 1);
    // The first undo takes back the out point, the second all of the text typed since the first
    // insertion, " and more" and "partial" together.
    QormUndoStack::instance()->undo();
    QormUndoStack::instance()->undo();
    QCOMPARE(f->panel->byID(unsigned(entry)).comments(), made);
    // The failures not used up would otherwise hit the calls of the next test, as init() leaves
    // the provider's script alone.
    f->provider->script.clear();
}

void TestMainWindowLogging::typedTextKeptAtTheClose_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::newRow("the service answers: stored") << true;
    QTest::newRow("the service away: kept in the journal") << false;
}

// A close just after the last key, before the typing's pause, takes what the entry field holds
// as Return takes it: the whole text, and the out point at the time shown; the service stores
// that entry, or, out of reach, the journal keeps it for the next start.
void TestMainWindowLogging::typedTextKeptAtTheClose()
{
    QFETCH(bool, reachable);
    // Only this row's entry on the capture.
    f->provider->stored.clear();
    f->chooseClip(QStringLiteral("10:00:01:00"), 7);
    Logging::LoggingModelPrivate *model = f->panel->impl()->model->impl();
    QVERIFY(model->journal());
    QTRY_VERIFY(!model->journal()->runFolder().isEmpty());
    // Copied now, because the model and its journal are gone with the window when the folder is
    // read.
    const QString runFolder = model->journal()->runFolder();
    ScriptedModalCalls calls;
    // The window's message boxes go to this object, which answers them at once; a real one would
    // stop the test. It lives on the stack, so the window has to be gone before the function ends.
    f->d->modalCalls = &calls;
    if (!reachable) {
        for (int i = 0; i < 100; ++i)
            f->provider->script << MemoryLogProvider::Failure::Unreachable;
        // An answer is lined up only for the row in which the close has to ask; the other row
        // checks that no box came up.
        calls.answerNext(QMessageBox::Close);
    }
    WrappingTextEdit *edit = f->d->loggingText;
    edit->insertPlainText(QStringLiteral("kp-"));
    QVERIFY(f->d->currentLogEntryId >= 0);
    // The time moves on before the second insertion. The out point wanted at the close is this
    // 10:00:04:00, while the in point stays at 10:00:01:00, where the first insertion made the
    // entry.
    f->setTime(QStringLiteral("10:00:04:00"));
    edit->insertPlainText(QStringLiteral("partial"));
    // A running pause shows that "partial" is not in the entry yet, so the close itself has to
    // take it.
    QVERIFY(f->d->typingPause.isActive());
    const QString wanted = QStringLiteral("10:00:01:00|10:00:04:00|kp-partial");

    // The window deletes itself after the close, and a QPointer turns null when that happens,
    // where a plain pointer would dangle.
    QPointer<Zuredi> window = f->window;
    window->close();

    // The deletion may come some time after close() returns, once the entries have been dealt
    // with. The provider and the journal folder are looked at only then.
    QTRY_VERIFY(window.isNull());
    if (reachable) {
        QStringList stored;
        for (const Qorm::LogEntryData &record : qAsConst(f->provider->stored))
            stored << text(record.inTime()) + QLatin1Char('|') + text(record.outTime()) + QLatin1Char('|')
                    + record.comment();
        QCOMPARE(stored, QStringList {wanted});
        QVERIFY(calls.boxes().isEmpty());
    } else {
        // Exactly one entry, in its final form: the journal must not hold the earlier state with
        // "kp-" alone beside it.
        QCOMPARE(journalled(runFolder), QStringList {wanted});
        // The close counted it, and said it is kept.
        QCOMPARE(calls.boxes().size(), 1);
        QCOMPARE(calls.boxes().first().text, QStringLiteral("1 log entry is not stored on the metadata service yet."));
        QVERIFY2(calls.boxes().first().informativeText.endsWith(
                     QStringLiteral("It is kept on this computer and will be sent at the next start.")),
            qPrintable(calls.boxes().first().informativeText));
    }
    f->provider->script.clear();
}

QTEST_MAIN(TestMainWindowLogging)
#include "tst_mainwindow_logging.moc"
