// The logging panel's sequences, selection and navigation, offscreen over the logging model.
#include "PanelFixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace PanelTest;
using Logging::LogList;
using Logging::Panel;

// Qt Test runs each private slot below as a test of its own, in the order declared, apart from
// initTestCase() and init(). Each test builds its own Fixture, so panel, model and provider start
// afresh; the settings file is the state they share.
class TestLoggingPanelSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the test functions, so none runs without a
        // directory for its settings.
        QVERIFY(m_settings.isValid());
        Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
    }
    // Qt Test calls this before every test function, so panel settings left by one test don't
    // reach the next.
    void init() { clearPanelSettings(); }

    void sequenceWaitsForTheFirstPreview();
    void sameSequenceTwiceDoesNotReload();
    void validityChangesReload();
    void gangedSequences();
    void listAccess();
    void severalSelectedRows();
    void selectByIDs();
    void tableOrderNavigation();
    void modelOrderNavigation();
    void highlight();
    void selectionAndActivationSignals();
    void remoteChangeKeepsSelectionInView();
    void remoteChangeLeavesHiddenSelectionAlone();

private:
    // Lives as long as the test object and removes the directory when destroyed, so the settings
    // file is there for the whole run.
    QTemporaryDir m_settings;
};

void TestLoggingPanelSelection::sequenceWaitsForTheFirstPreview()
{
    // With false the panel starts without a preview; the setInterface() further down is the first
    // one it gets.
    Fixture fixture(false);
    fixture.provider->store(QStringLiteral("stored"), tc("10:00:10:00"), tc("10:00:20:00"));
    fixture.panel.setSequence(fixture.sequence);
    QCOMPARE(fixture.panel.sequence(), fixture.sequence);
    QCOMPARE(fixture.panel.count(), 0);
    // A count of 0 could also mean entries that were loaded but not shown. The provider's record
    // of calls tells that the load itself was held back.
    QVERIFY(!fixture.provider->callsMade().contains(QStringLiteral("entries 7")));

    fixture.panel.setInterface(&fixture.preview);
    QCOMPARE(fixture.panel.count(), 1);
    QCOMPARE(fixture.model()->impl()->previewInterface, &fixture.preview);

    // A later preview is only swapped in.
    FakePreview other;
    // Created after the first load, so that load's reset isn't counted.
    QSignalSpy reset(fixture.model(), &QAbstractItemModel::modelReset);
    fixture.panel.setInterface(&other);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(fixture.model()->impl()->previewInterface, &other);
    // Locals are destroyed in reverse order, so other goes before fixture. Putting the fixture's
    // preview back keeps the model from holding a pointer to a destroyed object. The count of 1
    // after refresh() also shows that this swap caused no reset.
    fixture.panel.setInterface(&fixture.preview);

    // refresh() loads again.
    fixture.panel.refresh();
    QCOMPARE(reset.count(), 1);
}

void TestLoggingPanelSelection::sameSequenceTwiceDoesNotReload()
{
    Fixture fixture;
    QSignalSpy reset(fixture.model(), &QAbstractItemModel::modelAboutToBeReset);
    fixture.panel.setSequence(fixture.sequence);
    QCOMPARE(reset.count(), 0);
    // Another one does, and nothing is shown without one.
    fixture.add({"10:00:00:00"});
    fixture.panel.setSequence(Qorm::SequencePtr());
    // Only that a reset happens matters here; how many one change of sequence takes is left open.
    QVERIFY(reset.count() > 0);
    QCOMPARE(fixture.panel.count(), 0);
    // With no sequence to add to, addEntry() answers -1 instead of an ID.
    QCOMPARE(fixture.panel.addEntry(given("X", "10:00:00:00"), -1), -1);
}

void TestLoggingPanelSelection::validityChangesReload()
{
    Fixture fixture;
    QSignalSpy reset(fixture.model(), &QAbstractItemModel::modelReset);
    // The test emits the sequence's signal itself. Going from valid to invalid reloads once, a
    // repeated false leaves the count at 1, and going back to true brings it to 2.
    emit fixture.sequence->validChanged(false);
    QCOMPARE(reset.count(), 1);
    QVERIFY(!fixture.d()->sequenceValid);
    emit fixture.sequence->validChanged(false);
    QCOMPARE(reset.count(), 1);
    emit fixture.sequence->validChanged(true);
    QCOMPARE(reset.count(), 2);
    QVERIFY(fixture.d()->sequenceValid);
    // A sequence no longer shown is no longer followed.
    fixture.panel.setSequence(loggingSequence("11:00:00:00", "11:10:00:00"));
    // Taken after the switch, since setting another sequence may reset the model by itself. From
    // here the count must stand still.
    const int resets = reset.count();
    emit fixture.sequence->validChanged(false);
    QCOMPARE(reset.count(), resets);
}

void TestLoggingPanelSelection::gangedSequences()
{
    Fixture fixture;
    // One entry for each of the sequences 7 and 8, so a count of 2 needs both to be loaded.
    fixture.provider->store(QStringLiteral("seven"), tc("10:00:10:00"), tc("10:00:20:00"), 7);
    fixture.provider->store(QStringLiteral("eight"), tc("10:00:30:00"), tc("10:00:40:00"), 8);
    const QList<Qorm::SequencePtr> ganged {
        loggingSequence("10:00:00:00", "10:10:00:00", 7), loggingSequence("10:00:00:00", "10:10:00:00", 8)};
    fixture.panel.setSequences(ganged);
    // With several sequences there is no single one to report, so sequence() is null and the list
    // is kept in sequences.
    QCOMPARE(fixture.panel.sequence(), Qorm::SequencePtr());
    QCOMPARE(fixture.d()->sequences, ganged);
    QCOMPARE(fixture.panel.count(), 2);
    QVERIFY(fixture.d()->sortModel->period.isValid());

    // Navigation in model order needs one sequence.
    fixture.selectRows({0});
    // Row 0 has a row after it, and row 1 further down has one before it, so each call would have
    // somewhere to go. The current row staying put shows they do nothing, and the count still
    // being 2 that NextOrCreate made no entry.
    fixture.panel.goToNextEntry(LogList::NextOrCreate);
    fixture.panel.goToNextEntry(LogList::NextOnly);
    QCOMPARE(fixture.panel.currentRow(), 0);
    fixture.selectRows({1});
    fixture.panel.goToPreviousEntry();
    QCOMPARE(fixture.panel.currentRow(), 1);
    QCOMPARE(fixture.panel.count(), 2);
    // Entries can be added to ganged captures.
    QVERIFY(fixture.panel.addEntry(given("X", "10:01:00:00"), -1) > 0);

    // Back to one sequence.
    fixture.panel.setSequence(fixture.sequence);
    QVERIFY(fixture.d()->sequences.isEmpty());
    QCOMPARE(fixture.panel.count(), 1);
}

void TestLoggingPanelSelection::listAccess()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00", "10:02:00:00"});
    // Descending order turns the table round: at() counts table rows, so row 0 is the entry added
    // last, ids 2, and row 2 is ids 0.
    fixture.table()->sortByColumn(Logging::ColumnIn, Qt::DescendingOrder);
    QCOMPARE(fixture.panel.count(), 3);
    QCOMPARE(fixture.panel.at(0).id(), ids.at(2));
    QCOMPARE(fixture.panel.at(2).id(), ids.at(0));
    // One past the last row gives an invalid entry rather than an error.
    QVERIFY(!fixture.panel.at(3).valid());
    QCOMPARE(fixture.panel.byID(ids.at(1)).name(), QStringLiteral("B"));
    QVERIFY(!fixture.panel.byID(9999).valid());
    // The -1 that stands for no entry elsewhere becomes the largest unsigned value when converted,
    // and must not find anything either.
    QVERIFY(!fixture.panel.byID(unsigned(-1)).valid());
    // Copies: changing one leaves the panel's entry as it was.
    Logging::LogListEntry copy = fixture.panel.byID(ids.at(1));
    copy.setName(QStringLiteral("changed"));
    QCOMPARE(fixture.panel.byID(ids.at(1)).name(), QStringLiteral("B"));

    fixture.selectRows({0});
    QCOMPARE(fixture.panel.currentRow(), 0);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(2));
    QCOMPARE(fixture.panel.currentEntryList().size(), 1);
}

void TestLoggingPanelSelection::severalSelectedRows()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00", "10:02:00:00"});
    fixture.table()->sortByColumn(Logging::ColumnIn, Qt::DescendingOrder);
    // Selected in the order 2, 0, so that a list in table order can't come from the order of
    // selecting.
    fixture.selectRows({2, 0});
    // Each ignoreMessage() covers one message, and the test fails if that message doesn't come. So
    // both currentRow() and currentEntry() have to warn, and each needs its own line.
    QTest::ignoreMessage(QtWarningMsg, "LoggingPanel - multiple selected rows");
    QCOMPARE(fixture.panel.currentRow(), -1);
    QTest::ignoreMessage(QtWarningMsg, "LoggingPanel - multiple selected rows");
    QVERIFY(!fixture.panel.currentEntry().valid());
    const Logging::LogListEntryList listed = fixture.panel.currentEntryList();
    QCOMPARE(listed.size(), 2);
    // In table order.
    QCOMPARE(listed.at(0).id(), ids.at(2));
    QCOMPARE(listed.at(1).id(), ids.at(0));
}

void TestLoggingPanelSelection::selectByIDs()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00", "10:02:00:00"});
    // A database ID is separate from the model's ID. Giving one to a single entry lets the test
    // tell the two lookups apart.
    fixture.model()->entry(ids.at(1))->setDatabaseID(501);
    fixture.panel.selectEntryByID(ids.at(2));
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(2));
    // An unknown ID warns and leaves the selection as it was.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid index for entry: 9999"));
    fixture.panel.selectEntryByID(9999);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(2));
    // As a database ID, -1 changes nothing and no warning is expected, whereas selectEntryByID(-1)
    // below clears the selection.
    fixture.panel.selectEntryByDbID(-1);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(2));
    fixture.panel.selectEntryByDbID(501);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(1));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid db index for entry: 777"));
    fixture.panel.selectEntryByDbID(777);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(1));
    fixture.panel.selectEntryByID(-1);
    QVERIFY(fixture.table()->selectionModel()->selectedRows().isEmpty());
    // The model asks for an entry to be selected.
    emit fixture.model()->selectEntryUI(fixture.model()->entry(ids.at(0)));
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(0));
}

void TestLoggingPanelSelection::tableOrderNavigation()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00", "10:02:00:00"});
    fixture.table()->sortByColumn(Logging::ColumnIn, Qt::DescendingOrder);
    // Starts with nothing selected, where the current row is -1: previous stays there, next goes
    // to row 0.
    fixture.panel.selectEntryByID(-1);
    fixture.panel.selectPreviousEntry();
    QCOMPARE(fixture.panel.currentRow(), -1);
    fixture.panel.selectNextEntry();
    QCOMPARE(fixture.panel.currentRow(), 0);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(2));
    fixture.panel.selectNextEntry();
    fixture.panel.selectNextEntry();
    QCOMPARE(fixture.panel.currentRow(), 2);
    // Already on the last of three rows, so next stays at 2 instead of wrapping or clearing. The
    // three previous calls below likewise go 2, 1, 0 and stay at 0.
    fixture.panel.selectNextEntry();
    QCOMPARE(fixture.panel.currentRow(), 2);
    fixture.panel.selectPreviousEntry();
    fixture.panel.selectPreviousEntry();
    fixture.panel.selectPreviousEntry();
    QCOMPARE(fixture.panel.currentRow(), 0);
}

void TestLoggingPanelSelection::modelOrderNavigation()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00", "10:02:00:00"});
    // Shown newest first; navigation follows the model's order.
    fixture.table()->sortByColumn(Logging::ColumnIn, Qt::DescendingOrder);
    // The middle entry has a neighbour on both sides. Previous must give ids 0, the earlier one,
    // although the table shows ids 2 above it.
    fixture.panel.selectEntryByID(ids.at(1));
    fixture.panel.goToPreviousEntry();
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(0));
    // At the first entry previous stays, unlike next at the last entry, which clears the
    // selection.
    fixture.panel.goToPreviousEntry();
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(0));
    fixture.panel.goToNextEntry(LogList::NextOnly);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(1));
    fixture.panel.goToNextEntry(LogList::NextOnly);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(2));
    // Past the last: nothing is selected.
    fixture.panel.goToNextEntry(LogList::NextOnly);
    QCOMPARE(fixture.table()->selectionModel()->selectedRows().size(), 0);
    // With nothing selected: the first.
    fixture.panel.goToNextEntry(LogList::NextOnly);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(0));
}

void TestLoggingPanelSelection::highlight()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00"});
    // highlightEntry() takes a database ID while highlightedEntry() returns the model's ID, so
    // both entries need a database ID first.
    fixture.model()->entry(ids.at(0))->setDatabaseID(300);
    fixture.model()->entry(ids.at(1))->setDatabaseID(301);
    QCOMPARE(fixture.panel.highlightedEntry(), -1);
    // Created after the database IDs are set, so that only changes made by highlighting are
    // counted.
    QSignalSpy changed(fixture.model(), &QAbstractItemModel::dataChanged);
    fixture.panel.highlightEntry(301);
    QCOMPARE(fixture.panel.highlightedEntry(), ids.at(1));
    // Nothing was highlighted before, so just the one new row is redrawn.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    changed.clear();
    fixture.panel.highlightEntry(300);
    QCOMPARE(fixture.panel.highlightedEntry(), ids.at(0));
    // The old row and the new one are redrawn.
    QCOMPARE(changed.count(), 2);
    // A database ID that no entry has takes the highlight away instead of keeping the old one.
    fixture.panel.highlightEntry(999);
    QCOMPARE(fixture.panel.highlightedEntry(), -1);
}

void TestLoggingPanelSelection::selectionAndActivationSignals()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00"});
    fixture.host.show();
    // The clicks below need a window that is shown and laid out, or the cell's rectangle would
    // mean nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.host));
    QSignalSpy selected(&fixture.panel, &LogList::entriesSelected);
    fixture.panel.selectEntryByID(ids.at(0));
    // Selecting may emit more than once on the way, so only the last signal is checked for its
    // content.
    QVERIFY(selected.count() >= 1);
    const auto last = selected.last().at(0).value<Logging::LogListEntryList>();
    QCOMPARE(last.size(), 1);
    QCOMPARE(last.at(0).id(), ids.at(0));
    fixture.panel.selectEntryByID(-1);
    QVERIFY(selected.last().at(0).value<Logging::LogListEntryList>().isEmpty());

    QSignalSpy activated(&fixture.panel, &LogList::entryActivated);
    // visualRect() is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the table.
    const QRect cell = fixture.table()->visualRect(fixture.table()->model()->index(0, Logging::ColumnNumber));
    QTest::mouseClick(fixture.table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(fixture.table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The spy covers the single click as well as the double click, and together they may activate
    // the entry just once.
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).value<Logging::LogListEntry>().id(), ids.at(0));
}

namespace {

// Thirty entries a minute apart in a table a few rows high, sorted by in point.
void fillTall(Fixture &fixture, QList<int> *ids)
{
    // The minute is padded to two digits, so 5 gives 10:05:00:00. Entry i has minute i + 1, and
    // starting at 10:01 leaves room for remote entries that sort before them all.
    QStringList ins;
    for (int minute = 1; minute <= 30; ++minute)
        ins << QStringLiteral("10:%1:00:00").arg(minute, 2, 10, QLatin1Char('0'));
    *ids = fixture.add(ins);
    fixture.host.resize(900, 200);
    fixture.host.show();
    // A failing QVERIFY returns from this helper only, not from the test that called it. Callers
    // therefore check currentTestFailed() before going on.
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.host));
    fixture.table()->sortByColumn(Logging::ColumnIn, Qt::AscendingOrder);
}

// Stores an entry at that in point as another client would, and announces it.
void remoteAdd(Fixture &fixture, const QString &in)
{
    // store() only puts the entry into the provider. The panel learns of it through the handler
    // called next, with sequence 7 and the ID that store() returned. The entry has an empty out
    // point.
    const int stored = fixture.provider->store(QStringLiteral("remote"), tc(in), Media::Timecode());
    fixture.model()->impl()->onRemoteLogEntryAdded(7, stored);
}

} // namespace

void TestLoggingPanelSelection::remoteChangeKeepsSelectionInView()
{
    Fixture fixture;
    QList<int> ids;
    fillTall(fixture, &ids);
    if (QTest::currentTestFailed())
        return;
    QTableView *table = fixture.table();
    fixture.panel.selectEntryByID(ids.at(15));
    const int row = fixture.panel.currentRow();
    // The selected row is the last one in view.
    table->scrollTo(table->model()->index(row, 0), QAbstractItemView::PositionAtBottom);
    // Checks the starting position: the row lies at the bottom edge, so without scrolling, rows
    // inserted above would push it out of view.
    QVERIFY(table->rowAt(table->viewport()->height() - 1) == row || table->rowAt(table->height()) >= row);

    // Entries that sort before it push it down.
    remoteAdd(fixture, QStringLiteral("10:00:10:00"));
    remoteAdd(fixture, QStringLiteral("10:00:20:00"));
    QCOMPARE(fixture.panel.count(), 32);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(15));
    const int now = fixture.panel.currentRow();
    // Both new in points lie before 10:01:00:00, so the selected entry moves down two rows, from
    // 15 to 17, and stays selected.
    QCOMPARE(now, row + 2);
    // rowAt() gives the row at a height in the viewport, or -1 where there is none. At the full
    // height, just past the bottom, -1 means the rows end within the view, so there is no lower
    // limit to check.
    const int first = table->rowAt(0);
    const int last = table->rowAt(table->height());
    QVERIFY2(now >= first && (last == -1 || now <= last),
        qPrintable(QStringLiteral("row %1 not in %2..%3").arg(now).arg(first).arg(last)));
}

void TestLoggingPanelSelection::remoteChangeLeavesHiddenSelectionAlone()
{
    Fixture fixture;
    QList<int> ids;
    fillTall(fixture, &ids);
    if (QTest::currentTestFailed())
        return;
    QTableView *table = fixture.table();
    // Entry 25 is far below the few rows in view once the table is scrolled to the top.
    fixture.panel.selectEntryByID(ids.at(25));
    table->scrollToTop();
    const int scrolled = table->verticalScrollBar()->value();
    remoteAdd(fixture, QStringLiteral("10:00:10:00"));
    // The new row goes in above the selected one, yet the view must not jump to a selection the
    // user had scrolled away from.
    QCOMPARE(table->verticalScrollBar()->value(), scrolled);
    QCOMPARE(fixture.panel.currentEntry().id(), ids.at(25));
    QVERIFY(!fixture.d()->selectionWasVisible);
}

// Supplies main() with an application object for the widgets. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLoggingPanelSelection)
#include "tst_loggingpanelselection.moc"
