// The markers panel offscreen over a stored sequence's markers on the metadata stand-in: the
// Delete key's commands, removal and the selection it leaves, navigation by time, selection by
// id, the setters, read-only refusals, drops, the import through the log import dialog and the
// export dialog, the template's columns and the text zoom.
#include "MarkersPanelFixture.h"

#include "app/logging/LoggingImportDialog.h"
#include "app/markers/MarkersModelItemDelegate.h"
#include "interchange/assetio/LogReaders.h"
#include "model/markers/MarkerDefaults.h"
#include "model/markers/MarkerRegister.h"
#include "model/markers/SequenceMarkers.h"
#include "ui/metadatadialogs/MetaDataExportDialog.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace MarkersPanelTest;
using Markers::Panel;

namespace {

// The stand-in's template whose one field extends markers.
constexpr int MarkerTemplate = 7;

// In ascending order, so the fixture's comments m1, m2 and m3, numbered as the times are listed,
// stand in rows 0, 1 and 2.
const QStringList Three {"10:00:00:00", "10:00:05:00", "10:00:20:00"};

// Takes the time as text so that a data row reads like the table. A colour left out stays an
// invalid QColor.
Qorm::OldCaptureMarker marker(const QString &time, const QString &comment, const QColor &colour = QColor())
{
    return Qorm::OldCaptureMarker(tc(time), comment, colour);
}

// Sets replaceExisting and leaves the other options as ImportOptions constructs them.
AssetIO::ImportOptions replacing(bool replace)
{
    AssetIO::ImportOptions options;
    options.replaceExisting = replace;
    return options;
}

// Key events sent by the tests act through the focused table. The outcome is returned and not
// checked here, since QVERIFY returns without a value and cannot stand in a bool function; callers
// wrap the call in QVERIFY.
bool focusTable(Fixture &fixture)
{
    fixture.host.show();
    // Activation is requested outright, as there may be no window manager to grant it.
    QApplication::setActiveWindow(&fixture.host);
    if (!QTest::qWaitForWindowActive(&fixture.host))
        return false;
    fixture.table()->setFocus();
    return QTest::qWaitFor([&fixture] { return fixture.table()->hasFocus(); });
}

} // namespace

// The tests share one metadata service and one undo stack, while each builds fixtures of its own.
// A test that makes the service refuse or hold requests must therefore undo that itself, even when
// a check fails halfway, or the tests after it run against a service that does not answer.
class TestMarkersPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The markers' requests go off this thread: they are answered while the service is there.
    void cleanupTestCase()
    {
        QVERIFY(Markers::SequenceMarkers::waitForRequests(10000));
        m_env.stop();
    }
    void init();
    void cleanup()
    {
        // Readers are registered for the whole process; one left behind would serve the imports of
        // later tests.
        AssetIO::clearLogEntryReaders();
        // Requests still under way are let finish, so that they do not mix with those the next
        // test counts or holds.
        QVERIFY(Markers::SequenceMarkers::waitForRequests(10000));
    }

    // QtTest runs the slots in the order they are declared. This one comes first because its
    // opening checks need a process in which no panel has been created yet.
    void instanceOnlyAfterInitialize();
    void showsTheStoredMarkersInTimeOrder();
    void loadingShown();
    void readFailureShown();
    void readAnsweredOtherwiseShown();
    void deleteKey_data();
    void deleteKey();
    void deleteKeyRefused();
    void removeEntryKeepsTheRowSelected();
    void removeEntryByID();
    void navigation_data();
    void navigation();
    void selectEntryByID();
    void selectionSignals();
    void setters();
    void delegateEditsTheSelectedMarkers();
    void conflictIsTold_data();
    void conflictIsTold();
    void addEntrySelectsTheNewRow();
    void readOnlyRefusals_data();
    void readOnlyRefusals();
    void contextMenuOffersImportAndExport();
    void drops_data();
    void drops();
    void importThroughTheDialog();
    void importOptions_data();
    void importOptions();
    void importKeepsCustomValues();
    void importWhileUnreadAddsNothing();
    void importWaitsForTheMarkersRead_data();
    void importWaitsForTheMarkersRead();
    void importRefused();
    void cancelledDialogImportsNothing();
    void exportHandsTheSelection();
    void exportWithoutSelectionOpensNothing();
    void templateChangeAddsAColumn();
    void textZoom_data();
    void textZoom();

private:
    Environment m_env;
    // Holds the file the import test writes; the directory is removed with this object.
    QTemporaryDir m_dir;
};

void TestMarkersPanel::initTestCase()
{
    // QSignalSpy can record arguments of these types only once they are registered;
    // selectionSignals() reads both back from its spies.
    qRegisterMetaType<Markers::MarkerListEntry>();
    qRegisterMetaType<Markers::MarkerListEntryList>();
    QVERIFY(m_dir.isValid());
    QVERIFY(m_env.start());
    using F = Qorm::CustomMetaDataFieldData;
    // The field is put in the service here but takes effect only in tests that switch to
    // MarkerTemplate; init() returns to the other template.
    const F take = StandInTemplates::field(8, QStringLiteral("take"), QVariant::String, F::Markers);
    m_env.templates.putTemplate(MarkerTemplate, {take});
}

void TestMarkersPanel::init()
{
    // These settings outlast a test, so a format or folder stored by one import would otherwise be
    // the starting point of the next.
    for (const char *path : {"log-import/markers/format", "log-import/markers/folder"})
        Settings::instance()->remove(Settings::Key(path));
    // Under this template the table has four columns, the number several tests compare against.
    StandInTemplates::Service::use(4);
    // Tests compare the absolute number of steps, so each must start from an empty stack.
    QormUndoStack::instance()->clear();
}

// Follows the panel from creation to deletion and checks both ways of reaching it,
// Panel::instance() and MarkerList::instance(), at each stage.
void TestMarkersPanel::instanceOnlyAfterInitialize()
{
    QVERIFY(!Panel::instance());
    QVERIFY(!Markers::MarkerList::instance());
    auto *host = new QWidget;
    Panel::initialize(host);
    Panel *created = Panel::instance();
    QVERIFY(created);
    QCOMPARE(Panel::instance(), created);
    // It is the process's marker list from its creation.
    QCOMPARE(Markers::MarkerList::instance(), created);
    QCOMPARE(host->objectName(), QStringLiteral("MarkersPanel"));
    // The panel is deleted ahead of its host to see that the marker list forgets it at once,
    // without waiting for the host to go.
    delete created;
    QVERIFY(!Markers::MarkerList::instance());
    delete host;
    QVERIFY(!Panel::instance());
}

void TestMarkersPanel::showsTheStoredMarkersInTimeOrder()
{
    // The comments number the times as listed: 20 seconds is m1, 0 is m2 and 5 is m3. Sorted by
    // time they read m2, m3, m1, which no untouched order would give.
    Fixture fixture(m_env, {"10:00:20:00", "10:00:00:00", "10:00:05:00"});
    QCOMPARE(fixture.comments(), (QStringList {"m2", "m3", "m1"}));
    QCOMPARE(fixture.panel.at(0).time, tc("10:00:00:00"));
    const Markers::MarkerListEntry first = fixture.panel.at(0);
    QCOMPARE(fixture.panel.byID(first.id()).comment, QStringLiteral("m2"));
    // An unknown id yields an entry whose own id is -1. Other tests rely on this to see that a
    // marker is gone.
    QCOMPARE(fixture.panel.byID(987654).id(), -1);
    QCOMPARE(fixture.table()->model()->columnCount(), 4);
}

// The markers are read in the background: the table shows a busy cursor and says it is loading
// until they come.
void TestMarkersPanel::loadingShown()
{
    // With false the fixture leaves the panel without the sequence, so the test decides when the
    // reading starts.
    Fixture fixture(m_env, {"10:00:20:00", "10:00:00:00"}, false);
    // The answer comes through the event loop: none is taken in before the checks.
    fixture.panel.setSequence(fixture.sequence);
    QCOMPARE(fixture.table()->viewport()->cursor().shape(), Qt::BusyCursor);
    QCOMPARE(fixture.table()->accessibleDescription(), QStringLiteral("Loading markers..."));
    QCOMPARE(fixture.panel.count(), 0);
    // The wait runs the event loop, which is what lets the answer in.
    QTRY_COMPARE(fixture.panel.count(), 2);
    QCOMPARE(fixture.comments(), (QStringList {"m2", "m1"}));
    QCOMPARE(fixture.table()->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(fixture.table()->accessibleDescription(), QString());
}

// A refresh the service does not answer leaves the markers shown; the line under the table and the
// table say why, until the update that finds the service answering has read them again.
void TestMarkersPanel::readFailureShown()
{
    Fixture fixture(m_env, {"10:00:20:00", "10:00:00:00"}, false);
    // The name is part of the message checked below.
    fixture.sequence->setName(QStringLiteral("Evening cut"), false);
    QVERIFY(fixture.bindSequence());
    fixture.host.show();
    auto *note = fixture.host.findChild<QLabel *>(QStringLiteral("unreadNote"));
    QVERIFY(note);
    QVERIFY(!note->accessibleName().isEmpty());
    QVERIFY(!note->isVisible());
    TestMetadataService &service = m_env.templates.service();
    // A failed check returns from the function at once; the guard makes the shared service answer
    // again on that path too.
    const auto undo = qScopeGuard([&service] { service.server().setRefusing(false); });
    // Marks where the request log stands, so that the check at the end skips what was sent
    // earlier.
    const int mark = service.server().requestCount();

    QVERIFY(service.server().setRefusing(true));
    // Makes the panel read the markers again, this time from a service that refuses.
    emit fixture.sequence->entriesChanged();
    QTRY_VERIFY(note->isVisible());
    const QString said = note->text();
    // The message is compared by its start and its end, because the part in parentheses carries
    // the cause of the failure, whose wording is not fixed here.
    QVERIFY2(said.startsWith(QStringLiteral("The markers of Evening cut could not be read: the metadata service cannot "
                                            "be reached (")),
        qPrintable(said));
    QVERIFY2(said.endsWith(QStringLiteral("). They are read again once it answers.")), qPrintable(said));
    QCOMPARE(fixture.table()->accessibleDescription(), said);
    QCOMPARE(fixture.comments(), (QStringList {"m2", "m1"}));

    // Stored while the service still refuses. Seeing m3 later proves that the markers were really
    // read again and that the note was not merely hidden.
    fixture.putMarker(QStringLiteral("10:00:30:00"), QStringLiteral("m3"));
    QVERIFY(service.server().setRefusing(false));
    QTRY_COMPARE(fixture.comments(), (QStringList {"m2", "m1", "m3"}));
    QTRY_VERIFY(!note->isVisible());
    QCOMPARE(fixture.table()->accessibleDescription(), QString());
    // Nothing but reads went to the service for the markers.
    const QList<TestHttp::Request> requests = service.server().requests();
    for (int i = mark; i < requests.size(); ++i) {
        if (requests.at(i).path.startsWith(QLatin1String("/sequence_markers")))
            QCOMPARE(requests.at(i).method, QByteArray("GET"));
    }
}

// A read answered with something else (a proxy's sign-in page) is told as that answer, not as a
// service out of reach; the next update reads the markers again.
void TestMarkersPanel::readAnsweredOtherwiseShown()
{
    Fixture fixture(m_env, {"10:00:20:00", "10:00:00:00"}, false);
    fixture.sequence->setName(QStringLiteral("Evening cut"), false);
    QVERIFY(fixture.bindSequence());
    fixture.host.show();
    auto *note = fixture.host.findChild<QLabel *>(QStringLiteral("unreadNote"));
    QVERIFY(note);
    TestMetadataService &service = m_env.templates.service();
    // Prepared before the signal below, since the refresh it causes is the request meant to get
    // this page. The status is 200, so the reply can be told from a proper one by its content
    // alone.
    service.answerNext("GET", QStringLiteral("/sequence_markers"),
        TestHttp::Reply::text(200, "<html><head><title>Sign in</title></head></html>", "text/html"));
    emit fixture.sequence->entriesChanged();
    QTRY_VERIFY(note->isVisible());
    // Nothing in this message varies, so it is compared whole; the title quoted in it comes from
    // the page's own title element.
    QCOMPARE(note->text(),
        QStringLiteral("The markers of Evening cut could not be read: the metadata service answered with a web page "
                       "titled \"Sign in\", not a list of sequence markers. They are asked for again shortly."));
    QCOMPARE(fixture.comments(), (QStringList {"m2", "m1"}));
    // No further signal is sent here: the panel must ask again by itself, and the ordinary answer
    // then clears the note.
    QTRY_VERIFY(!note->isVisible());
}

void TestMarkersPanel::deleteKey_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("commands");
    // The last column is the number of child commands. A single removal goes on the stack as
    // itself and has none, while a macro for three rows has three.
    QTest::newRow("one row: no macro") << QList<int> {1} << "Remove Marker" << 0;
    QTest::newRow("three rows: one macro") << QList<int> {0, 1, 2} << "Remove Markers" << 3;
}

void TestMarkersPanel::deleteKey()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, text);
    QFETCH(int, commands);
    // Four markers, so that one is still there after three are removed.
    Fixture fixture(m_env, {"10:00:00:00", "10:00:05:00", "10:00:20:00", "10:00:30:00"});
    QList<int> ids;
    // The ids are noted before the key is pressed, as rows shift on removal: with row 1 gone, the
    // marker of row 2 stands in row 1.
    for (int row = 0; row < 4; ++row)
        ids << fixture.panel.at(row).id();
    QVERIFY(focusTable(fixture));
    fixture.selectRows(rows);
    QormUndoStack *stack = QormUndoStack::instance();
    QTest::keyClick(fixture.table(), Qt::Key_Delete);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->command(0)->text(), text);
    QCOMPARE(stack->command(0)->childCount(), commands);
    QCOMPARE(fixture.panel.count(), 4 - rows.size());
    for (int row : rows)
        QCOMPARE(fixture.panel.byID(ids.at(row)).id(), -1);
    // One undo brings every one back under its local id.
    stack->undo();
    QCOMPARE(fixture.panel.count(), 4);
    for (int id : qAsConst(ids))
        QCOMPARE(fixture.panel.byID(id).id(), id);
    stack->redo();
    QCOMPARE(fixture.panel.count(), 4 - rows.size());
}

void TestMarkersPanel::deleteKeyRefused()
{
    Fixture fixture(m_env, Three);
    QVERIFY(focusTable(fixture));
    // Nothing selected: nothing to remove.
    QTest::keyClick(fixture.table(), Qt::Key_Delete);
    fixture.selectRows({0});
    fixture.panel.setReadOnly(true);
    QTest::keyClick(fixture.table(), Qt::Key_Delete);
    // The panel is made editable again so that the next key press is refused on account of the
    // sequence alone.
    fixture.panel.setReadOnly(false);
    fixture.sequence->setReadOnly(true);
    QTest::keyClick(fixture.table(), Qt::Key_Delete);
    // Checked once for all three key presses: a step from any of them would still be on the stack.
    QCOMPARE(QormUndoStack::instance()->count(), 0);
    QCOMPARE(fixture.panel.count(), 3);
}

void TestMarkersPanel::removeEntryKeepsTheRowSelected()
{
    Fixture fixture(m_env, Three);
    const int middle = fixture.panel.at(1).id();
    fixture.selectRows({1});
    // Without an argument the selected row is removed and its id returned. Row 1 is then taken by
    // m3, and the selection stays on row 1, so pressing on removes the markers one after another.
    QCOMPARE(fixture.panel.removeEntry(), middle);
    QCOMPARE(fixture.comments(), (QStringList {"m1", "m3"}));
    QCOMPARE(fixture.selectedRows(), QList<int> {1});
    QCOMPARE(fixture.selectedComments(), QStringList {"m3"});
    // Nothing or several selected: nothing removed.
    fixture.selectRows({});
    QCOMPARE(fixture.panel.removeEntry(), -1);
    fixture.selectRows({0, 1});
    // Also a check in itself: QtTest fails the test if the announced warning never comes. It has
    // to be announced before the call that logs it.
    QTest::ignoreMessage(QtWarningMsg, "MarkersPanel - multiple selected rows");
    QCOMPARE(fixture.panel.removeEntry(), -1);
    QCOMPARE(fixture.panel.count(), 2);
}

// With an id the answer is a bool and the selection does not matter. After the removal the row
// that moved into the place is selected, here m2 in row 0.
void TestMarkersPanel::removeEntryByID()
{
    Fixture fixture(m_env, Three);
    const int first = fixture.panel.at(0).id();
    QTest::ignoreMessage(QtWarningMsg, "Markers::Panel::removeEntry: invalid id for entry: 987654");
    QVERIFY(!fixture.panel.removeEntry(987654));
    QVERIFY(fixture.panel.removeEntry(first));
    QCOMPARE(fixture.comments(), (QStringList {"m2", "m3"}));
    QCOMPARE(fixture.selectedComments(), QStringList {"m2"});
}

void TestMarkersPanel::navigation_data()
{
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QList<int>>("selected"); // table rows
    QTest::addColumn<int>("direction");
    QTest::addColumn<QList<int>>("expected");

    const QList<int> none;
    QTest::newRow("middle, next") << Three << QList<int> {1} << 1 << QList<int> {2};
    QTest::newRow("middle, previous") << Three << QList<int> {1} << -1 << QList<int> {0};
    QTest::newRow("last, next: stays") << Three << QList<int> {2} << 1 << QList<int> {2};
    QTest::newRow("first, previous: stays") << Three << QList<int> {0} << -1 << QList<int> {0};
    // Rows 0 and 1 share a time. Next from row 0 passes over row 1 to row 2, the first later time;
    // previous from row 1 finds nothing earlier and stays, although row 0 lies above it.
    const QStringList twice {"10:00:00:00", "10:00:00:00", "10:00:05:00"};
    QTest::newRow("same time skipped, next") << twice << QList<int> {0} << 1 << QList<int> {2};
    QTest::newRow("same time skipped, previous") << twice << QList<int> {1} << -1 << QList<int> {1};
    QTest::newRow("nothing selected") << Three << none << 1 << none;
    // With two rows selected there is no single starting point, so the selection is left as it is
    // and a warning is logged.
    QTest::newRow("several selected") << Three << QList<int> {0, 1} << 1 << QList<int> {0, 1};
}

void TestMarkersPanel::navigation()
{
    QFETCH(QStringList, times);
    QFETCH(QList<int>, selected);
    QFETCH(int, direction);
    QFETCH(QList<int>, expected);
    Fixture fixture(m_env, times);
    fixture.selectRows(selected);
    // The warning is announced for this case alone, as an announced message that does not come
    // fails the test.
    if (selected.size() > 1)
        QTest::ignoreMessage(QtWarningMsg, "MarkersPanel - multiple selected rows");
    if (direction > 0)
        fixture.panel.goToNextEntry();
    else
        fixture.panel.goToPreviousEntry();
    // The whole selection is compared, so a move that kept the old row selected as well would
    // fail.
    QCOMPARE(fixture.selectedRows(), expected);
}

// Three cases for an id: a known one selects its row, an unknown one logs a warning and keeps the
// selection, and -1 clears it.
void TestMarkersPanel::selectEntryByID()
{
    Fixture fixture(m_env, Three);
    const int last = fixture.panel.at(2).id();
    fixture.panel.selectEntryByID(last);
    QCOMPARE(fixture.selectedRows(), QList<int> {2});
    QTest::ignoreMessage(QtWarningMsg, "Markers::Panel::selectEntry: invalid index for entry: 987654");
    fixture.panel.selectEntryByID(987654);
    QCOMPARE(fixture.selectedRows(), QList<int> {2});
    fixture.panel.selectEntryByID(-1);
    QCOMPARE(fixture.selectedRows(), QList<int>());

    // By the stored record's id.
    const int stored = fixture.panel.at(0).dbID;
    QVERIFY(stored > 0);
    fixture.panel.selectEntryByDbID(stored);
    QCOMPARE(fixture.selectedRows(), QList<int> {0});
    QTest::ignoreMessage(QtWarningMsg, "Markers::Panel::selectEntry: invalid db id for entry: 987654");
    fixture.panel.selectEntryByDbID(987654);
    QCOMPARE(fixture.selectedRows(), QList<int> {0});
}

void TestMarkersPanel::selectionSignals()
{
    Fixture fixture(m_env, Three);
    QSignalSpy selected(&fixture.panel, &Markers::MarkerList::markersSelected);
    QSignalSpy activated(&fixture.panel, &Markers::MarkerList::markerActivated);
    fixture.selectRows({0, 2});
    QVERIFY(!selected.isEmpty());
    // The signal may come more than once while the rows are being selected, so the last one is
    // read.
    QCOMPARE(selected.last().at(0).value<Markers::MarkerListEntryList>().size(), 2);
    // Row 1 is double-clicked while rows 0 and 2 are selected, which keeps the clicked marker
    // apart from the one expected.
    emit fixture.table()->doubleClicked(fixture.table()->model()->index(1, 1));
    // The first selected marker, whatever was clicked.
    QCOMPARE(activated.size(), 1);
    const auto entry = activated.first().at(0).value<Markers::MarkerListEntry>();
    QCOMPARE(entry.comment, fixture.panel.currentEntryList().first().comment);
    // Without a selection there is no marker to hand over; the count below stays at the one signal
    // from before.
    fixture.selectRows({});
    emit fixture.table()->doubleClicked(fixture.table()->model()->index(1, 1));
    QCOMPARE(activated.size(), 1);
}

void TestMarkersPanel::setters()
{
    Fixture fixture(m_env, Three);
    const int first = fixture.panel.at(0).id();
    fixture.selectRows({1});
    // -1: the selected row.
    fixture.panel.setComments(QStringLiteral("changed"), -1);
    QCOMPARE(fixture.panel.at(1).comment, QStringLiteral("changed"));
    // Naming a marker by id also selects it: the selection goes from row 1 to row 0.
    fixture.panel.setColor(Qt::blue, first);
    QCOMPARE(fixture.panel.byID(first).color, QColor(Qt::blue));
    QCOMPARE(fixture.selectedRows(), QList<int> {0});
    // Later than the others: the marker moves to the last row, which is selected.
    fixture.panel.setTimecode(tc("10:01:00:00"), first);
    QCOMPARE(fixture.panel.byID(first).time, tc("10:01:00:00"));
    QCOMPARE(fixture.panel.at(2).id(), first);
    QCOMPARE(fixture.selectedRows(), QList<int> {2});
    // No single selected row, an unknown id: nothing.
    fixture.selectRows({});
    fixture.panel.setComments(QStringLiteral("lost"), -1);
    fixture.panel.setComments(QStringLiteral("lost"), 987654);
    QVERIFY(!fixture.comments().contains(QStringLiteral("lost")));
}

// Makes the calls a view makes for an edit, createEditor() and then setModelData(), without a
// window or key events. The cell edited is in row 0, yet the change must reach row 2 as well.
void TestMarkersPanel::delegateEditsTheSelectedMarkers()
{
    Fixture fixture(m_env, Three);
    fixture.selectRows({0, 2});
    QAbstractItemModel *shown = fixture.table()->model();
    const QModelIndex cell = shown->index(0, Markers::MarkersModel::ColumnComment);
    QAbstractItemDelegate *delegate = fixture.table()->itemDelegate();
    QVERIFY(qobject_cast<Markers::MarkersModelItemDelegate *>(delegate));
    // Declared before the editor so that it is destroyed after it. The other way round the parent
    // would delete its child first and the unique_ptr would delete it again.
    QWidget parent;
    std::unique_ptr<QWidget> editor(delegate->createEditor(&parent, QStyleOptionViewItem(), cell));
    auto *line = qobject_cast<QLineEdit *>(editor.get());
    QVERIFY(line);
    line->setText(QStringLiteral("both"));
    delegate->setModelData(line, shown, cell);
    // The panel's selection: one step for both selected markers.
    QormUndoStack *stack = QormUndoStack::instance();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Update Markers"));
    QCOMPARE(stack->command(0)->childCount(), 2);
    // The marker in row 1 was not selected and keeps its comment.
    QCOMPARE(fixture.comments(), (QStringList {"both", "m2", "both"}));
}

// The user changes a marker; before the change is sent another user changes or deletes it, and
// the service says so. The later change stays, and one warning box says what happened.
void TestMarkersPanel::conflictIsTold_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("comment changed elsewhere") << false;
    QTest::newRow("marker deleted elsewhere") << true;
}

// Both cases start from the same local change, not yet sent when the news of the other user's
// change comes in. They differ in what is left: two markers when it was deleted, three with the
// comment "theirs" when it was changed.
void TestMarkersPanel::conflictIsTold()
{
    QFETCH(bool, deleted);
    Fixture fixture(m_env, Three);
    // A copy from before the change, as its ids and time are still needed after the marker itself
    // may be gone.
    const Markers::MarkerListEntry first = fixture.panel.at(0);
    QVERIFY(first.dbID > 0);
    fixture.panel.setComments(QStringLiteral("mine"), first.id());
    QCOMPARE(fixture.panel.byID(first.id()).comment, QStringLiteral("mine"));

    TestMetadataService &service = m_env.templates.service();
    if (deleted) {
        Markers::MarkerRegister::instance()->emitSequenceMarkerDeleted(first.dbID, false);
    } else {
        // The stored record is changed before the signal is sent, because the refresh the signal
        // starts must find the new comment.
        QVariantMap record = service.record(MarkersPanelTest::markersCollection(), first.dbID);
        record.insert(QStringLiteral("comment"), QStringLiteral("theirs"));
        service.put(MarkersPanelTest::markersCollection(), first.dbID, record);
        Markers::MarkerRegister::instance()->emitSequenceMarkerUpdated(first.dbID, false);
    }
    // Told once the refresh is over, not inside it.
    QVERIFY(fixture.calls.boxes().isEmpty());
    // The answer is queued before the event loop runs again, as the box opens from there and would
    // otherwise find none.
    fixture.calls.answerNext(QMessageBox::Ok);
    QTRY_COMPARE(fixture.calls.boxes().size(), 1);
    const ModalCalls::MessageBox box = fixture.calls.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.contains(QStringLiteral("another user")), qPrintable(box.text));
    // The message names the marker by its time, in the format shown to the user.
    QVERIFY2(box.text.contains(first.time.toString(Media::Timecode::FormatDisplay)), qPrintable(box.text));
    if (deleted) {
        QVERIFY2(box.text.contains(QStringLiteral("is lost")), qPrintable(box.text));
        QCOMPARE(fixture.panel.count(), 2);
    } else {
        QVERIFY2(box.text.contains(QStringLiteral("comment")), qPrintable(box.text));
        QCOMPARE(fixture.panel.byID(first.id()).comment, QStringLiteral("theirs"));
    }
    QVERIFY(fixture.calls.unexpected().isEmpty());
}

void TestMarkersPanel::addEntrySelectsTheNewRow()
{
    Fixture fixture(m_env, Three);
    // Ten seconds lies between the markers at 5 and at 20, so the new one lands in row 2 although
    // it was added last.
    const int id
        = fixture.panel.addEntry(Markers::MarkerListEntry(tc("10:00:10:00"), QStringLiteral("new"), Qt::yellow), -1);
    QVERIFY(id != -1);
    QCOMPARE(fixture.comments(), (QStringList {"m1", "m2", "new", "m3"}));
    QCOMPARE(fixture.panel.byID(id).comment, QStringLiteral("new"));
    QCOMPARE(fixture.selectedRows(), QList<int> {2});
    // At the same time as another: its own row is the selected one.
    const int twin
        = fixture.panel.addEntry(Markers::MarkerListEntry(tc("10:00:05:00"), QStringLiteral("twin"), Qt::yellow), -1);
    // m2 is at the same time, and the order of the two is left to the sort, so the selection is
    // checked by comment and id and not by row.
    QCOMPARE(fixture.selectedComments(), QStringList {"twin"});
    QCOMPARE(fixture.panel.currentEntryList().first().id(), twin);
}

void TestMarkersPanel::readOnlyRefusals_data()
{
    QTest::addColumn<bool>("panelReadOnly");
    QTest::addColumn<bool>("sequenceReadOnly");
    // One flag is set at a time, which shows that either is enough to refuse an edit.
    QTest::newRow("read-only panel") << true << false;
    QTest::newRow("read-only sequence") << false << true;
}

// Tries one editing call after another and looks at the markers and the stack at the end, so a
// single call that got through would show.
void TestMarkersPanel::readOnlyRefusals()
{
    QFETCH(bool, panelReadOnly);
    QFETCH(bool, sequenceReadOnly);
    Fixture fixture(m_env, Three);
    fixture.panel.setReadOnly(panelReadOnly);
    fixture.sequence->setReadOnly(sequenceReadOnly);
    const int first = fixture.panel.at(0).id();
    fixture.selectRows({0});
    QCOMPARE(fixture.panel.addEntry(Markers::MarkerListEntry(tc("10:00:10:00"), QString(), Qt::red), -1), -1);
    QCOMPARE(fixture.panel.removeEntry(), -1);
    QVERIFY(!fixture.panel.removeEntry(first));
    fixture.panel.setComments(QStringLiteral("changed"), first);
    fixture.panel.setColor(Qt::blue, first);
    fixture.panel.setTimecode(tc("10:01:00:00"), first);
    fixture.panel.importMarkers({marker("10:02:00:00", "imported", Qt::red)}, replacing(false));
    // The table is made visible before the comment is to be edited, so that a missing editor is
    // due to the refusal and not to a hidden table.
    fixture.host.show();
    fixture.panel.editComment();
    QVERIFY(!editorOpen(fixture.table()));
    QCOMPARE(fixture.comments(), (QStringList {"m1", "m2", "m3"}));
    const Markers::MarkerListEntry kept = fixture.panel.byID(first);
    QCOMPARE(kept.color, QColor(Qt::red));
    QCOMPARE(kept.time, tc("10:00:00:00"));
    QCOMPARE(QormUndoStack::instance()->count(), 0);
}

// Both entries are listed for a read-only panel too; the refusal to import comes later, when the
// entry is used. The position arrives in the table's coordinates and must be mapped to the screen
// for the menu.
void TestMarkersPanel::contextMenuOffersImportAndExport()
{
    Fixture fixture(m_env, Three);
    fixture.panel.setReadOnly(true);
    fixture.calls.chooseNext(QString());
    emit fixture.table()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(fixture.calls.menus().size(), 1);
    QCOMPARE(fixture.calls.menus().first(), (QStringList {"Import...", "Export..."}));
    QCOMPARE(fixture.calls.menuPositions().first(), fixture.table()->mapToGlobal(QPoint(5, 5)));
}

void TestMarkersPanel::drops_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("dialog");

    // The space in the name is encoded in the URL, so the test also sees that the dialog gets the
    // decoded path.
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/dropped markers.csv"));
    QTest::newRow("one local file") << QList<QUrl> {file} << false << true;
    // Just one local file on an editable panel opens the dialog; the rows from here on each break
    // one of these conditions.
    QTest::newRow("two files") << QList<QUrl> {file, QUrl::fromLocalFile("/tmp/b.csv")} << false << false;
    QTest::newRow("remote URL") << QList<QUrl> {QUrl("https://example.com/a.csv")} << false << false;
    QTest::newRow("read-only") << QList<QUrl> {file} << true << false;
}

void TestMarkersPanel::drops()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, readOnly);
    QFETCH(bool, dialog);

    Fixture fixture(m_env, Three);
    fixture.panel.setReadOnly(readOnly);
    QString path;
    int type = -1;
    // This function runs in place of the dialog's own loop. It notes what the dialog was opened
    // with and rejects it, so nothing is imported.
    fixture.calls.dialogNext([&](QDialog *shown) {
        path = shown->findChild<QLineEdit *>("lineEdit_ImportPath")->text();
        type = int(qobject_cast<LoggingImportDialog *>(shown) != nullptr);
        return int(QDialog::Rejected);
    });
    if (readOnly)
        QTest::ignoreMessage(QtWarningMsg, " - readonly. can't import");
    emit fixture.d()->model->filesDropped(urls);
    // A function still pending means that no dialog was opened to use it.
    QCOMPARE(fixture.calls.pending(), dialog ? 0 : 1);
    if (dialog) {
        // The type starts at -1 and becomes 0 or 1 once a dialog is seen, so 1 means the log
        // import dialog itself and not just any dialog.
        QCOMPARE(type, 1);
        QCOMPARE(path, urls.first().toLocalFile());
    }
    QCOMPARE(fixture.panel.count(), 3);
}

void TestMarkersPanel::importThroughTheDialog()
{
    // Stands in for the CSV reader and ignores the bytes it gets, so the file's content plays no
    // part in the result. P comes without a colour and must end up with the default one; the third
    // record lies outside the sequence.
    AssetIO::setLogEntryReader(
        AssetIO::ImportExportMarkers, AssetIO::ImportExportCSV, [](const QByteArray &, QString *) {
            return QList<Qorm::LogEntryData> {Qorm::LogEntryData(tc("00:01:00:00"), QStringLiteral("P"), QColor()),
                Qorm::LogEntryData(tc("00:02:00:00"), QStringLiteral("Q"), Qt::blue),
                Qorm::LogEntryData(tc("11:00:00:00"), QStringLiteral("outside"), Qt::blue)};
        });
    const QString path = m_dir.filePath(QStringLiteral("markers import.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("three\n");
    // Closing writes out the buffered text before the dialog opens the file.
    file.close();

    Fixture fixture(m_env, Three);
    fixture.selectRows({0});
    // The menu choice, the dialog's function and the box's answer are all queued before the menu
    // signal, which runs the whole import before it returns.
    fixture.calls.chooseNext(QStringLiteral("Import..."));
    fixture.calls.dialogNext([&](QDialog *shown) {
        auto *dialog = qobject_cast<LoggingImportDialog *>(shown);
        dialog->setCustomFieldSource([] { return QList<Qorm::CustomMetaDataFieldData>(); });
        // Files are read off the GUI thread: the read is waited for, as the dialog's own loop would.
        QSignalSpy read(dialog, &LoggingImportDialog::readFinished);
        dialog->setImportPath(path);
        // If the reading never ends the dialog is rejected, and the test fails at the missing
        // message below.
        if (!read.wait())
            return int(QDialog::Rejected);
        dialog->accept();
        return int(QDialog::Accepted);
    });
    // The one outside the sequence is left out, and the user told.
    fixture.calls.answerNext(QMessageBox::Ok);
    emit fixture.table()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY2(fixture.calls.unexpected().isEmpty(), qPrintable(fixture.calls.unexpected().join('\n')));
    // value(0) gives an empty box when none was shown, so the comparison fails with a message
    // where first() would be invalid.
    QCOMPARE(fixture.calls.boxes().value(0).text, QStringLiteral("Added 2 markers.\nSkipped 1 outside the clip."));
    // One and two minutes come before ten hours, so P and Q stand at the top; the selection has
    // moved to them from m1.
    QCOMPARE(fixture.comments(), (QStringList {"P", "Q", "m1", "m2", "m3"}));
    QCOMPARE(fixture.selectedComments(), (QStringList {"P", "Q"}));
    const Markers::MarkerListEntry plain = fixture.panel.at(0);
    QCOMPARE(plain.time, tc("00:01:00:00"));
    QCOMPARE(plain.color, Markers::defaultMarkerColor());
    QCOMPARE(fixture.panel.at(1).color, QColor(Qt::blue));
    // One step, undone as one.
    QormUndoStack *stack = QormUndoStack::instance();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Import Markers"));
    // Two children: the record left out got no command.
    QCOMPARE(stack->command(0)->childCount(), 2);
    stack->undo();
    QCOMPARE(fixture.comments(), (QStringList {"m1", "m2", "m3"}));
}

void TestMarkersPanel::importOptions_data()
{
    QTest::addColumn<QList<Qorm::OldCaptureMarker>>("imported");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("comments");
    QTest::addColumn<QString>("undoText");
    // What the user is told of those left out; nothing when all came.
    QTest::addColumn<QString>("told");

    const QStringList three {"m1", "m2", "m3"};
    // Ten seconds is free between the markers at 5 and 20. A single marker goes on the stack as
    // "Add Marker", without the macro used when several are imported.
    QTest::newRow("one: its own step") << QList<Qorm::OldCaptureMarker> {marker("10:00:10:00", "N", Qt::red)} << false
                                       << QStringList {"m1", "m2", "N", "m3"} << "Add Marker" << QString();
    // An empty undo text stands for no step at all; importOptions() then also expects the earlier
    // selection to be kept.
    QTest::newRow("at an existing marker's time: dropped")
        << QList<Qorm::OldCaptureMarker> {marker("10:00:05:00", "N", Qt::red)} << false << three << ""
        << "Added 0 markers.\nSkipped 1 already there.";
    // The existing marker stays; the imported one joins it.
    QTest::newRow("at an existing marker's time, replace: both")
        << QList<Qorm::OldCaptureMarker> {marker("10:00:05:00", "N", Qt::red)} << true
        << QStringList {"m1", "m2", "N", "m3"} << "Add Marker" << QString();
    QTest::newRow("outside the sequence: dropped")
        << QList<Qorm::OldCaptureMarker> {marker("10:20:00:00", "N", Qt::red)} << false << three << ""
        << "Added 0 markers.\nSkipped 1 outside the clip.";
    // The marker that is skipped does not count towards the step: with one left the text is "Add
    // Marker" again.
    QTest::newRow("one of two already there")
        << QList<Qorm::OldCaptureMarker> {marker("10:00:05:00", "O", Qt::red), marker("10:00:10:00", "N", Qt::red)}
        << false << QStringList {"m1", "m2", "N", "m3"} << "Add Marker"
        << "Added 1 marker.\nSkipped 1 already there.";
}

void TestMarkersPanel::importOptions()
{
    QFETCH(QList<Qorm::OldCaptureMarker>, imported);
    QFETCH(bool, replace);
    QFETCH(QStringList, comments);
    QFETCH(QString, undoText);
    QFETCH(QString, told);
    Fixture fixture(m_env, Three);
    fixture.selectRows({0});
    // An answer is queued just where a message is expected; one left over would not be noticed by
    // the count of boxes below.
    if (!told.isEmpty())
        fixture.calls.answerNext(QMessageBox::Ok);
    fixture.panel.importMarkers(imported, replacing(replace));
    QCOMPARE(fixture.calls.boxes().size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QCOMPARE(fixture.calls.boxes().first().text, told);
    QStringList shown = fixture.comments();
    // Same times: the order between them is the sort's business.
    if (replace)
        std::sort(shown.begin(), shown.end());
    QStringList wanted = comments;
    if (replace)
        std::sort(wanted.begin(), wanted.end());
    QCOMPARE(shown, wanted);
    QormUndoStack *stack = QormUndoStack::instance();
    QCOMPARE(stack->count(), undoText.isEmpty() ? 0 : 1);
    if (!undoText.isEmpty()) {
        QCOMPARE(stack->undoText(), undoText);
        // An import that added something selects what it added; one that added nothing leaves m1
        // selected.
        QCOMPARE(fixture.selectedComments(), QStringList {"N"});
    } else {
        QCOMPARE(fixture.selectedComments(), QStringList {"m1"});
    }
}

void TestMarkersPanel::importKeepsCustomValues()
{
    // Chosen before the fixture is built, so that the panel has the "take" column from its first
    // read.
    StandInTemplates::Service::use(MarkerTemplate);
    Fixture fixture(m_env, Three);
    Qorm::OldCaptureMarker taken = marker("10:00:10:00", "N", Qt::red);
    taken.setCustomData(QStringLiteral("take"), QStringLiteral("3"));
    fixture.panel.importMarkers({taken}, replacing(false));
    // Ten seconds puts the marker in row 2, between m2 and m3.
    QCOMPARE(fixture.panel.at(2).comment, QStringLiteral("N"));
    QCOMPARE(fixture.panel.at(2).customData(QStringLiteral("take")), QVariant(QStringLiteral("3")));
}

// While the markers could not be read, an import adds nothing (it would go in beside the markers
// there, one already at its time among them) and says why; nothing is sent for it.
void TestMarkersPanel::importWhileUnreadAddsNothing()
{
    Fixture fixture(m_env, {"10:00:20:00", "10:00:00:00"}, false);
    fixture.sequence->setName(QStringLiteral("Evening cut"), false);
    TestMetadataService &service = m_env.templates.service();
    const auto undo = qScopeGuard([&service] { service.server().setRefusing(false); });
    // Refusing begins before the sequence is bound, so the very first read fails and the table is
    // empty, unlike in readFailureShown(), where the markers were already there.
    QVERIFY(service.server().setRefusing(true));
    const int mark = service.server().requestCount();
    QVERIFY(fixture.bindSequence());
    fixture.host.show();
    auto *note = fixture.host.findChild<QLabel *>(QStringLiteral("unreadNote"));
    QVERIFY(note);
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(fixture.panel.count(), 0);
    fixture.calls.answerNext(QMessageBox::Ok);
    // The time is that of the stored m1. With an empty table nothing matches it, so an import
    // carried out now would put a second marker beside that one.
    fixture.panel.importMarkers({marker("10:00:20:00", "m2", Qt::red)}, replacing(false));
    QCOMPARE(fixture.calls.boxes().size(), 1);
    const ModalCalls::MessageBox box = fixture.calls.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    // The box repeats the note under the table and adds what became of the import.
    QCOMPARE(box.text, note->text() + QStringLiteral(" Nothing was imported: import again once they are read."));
    QCOMPARE(fixture.panel.count(), 0);
    QCOMPARE(QormUndoStack::instance()->count(), 0);
    QVERIFY(service.server().setRefusing(false));
    QTRY_VERIFY(!note->isVisible());
    // Exactly the two stored markers: the import is dropped, not kept for later.
    QTRY_COMPARE(fixture.comments(), (QStringList {"m2", "m1"}));
    const QList<TestHttp::Request> requests = service.server().requests();
    // Looks at the requests made since the mark; anything but a GET would mean that a marker was
    // sent after all.
    for (int i = mark; i < requests.size(); ++i) {
        if (requests.at(i).path.startsWith(QLatin1String("/sequence_markers")))
            QCOMPARE(requests.at(i).method, QByteArray("GET"));
    }
}

void TestMarkersPanel::importWaitsForTheMarkersRead_data()
{
    QTest::addColumn<bool>("moved");
    QTest::newRow("read") << false;
    QTest::newRow("another sequence shown before the read") << true;
}

// While the sequence's markers are being read, an import waits for them: matched against the none
// shown meanwhile, it would add again a marker at a time the sequence holds one. Once they are in
// it skips what is there; when the table has gone to another sequence first, it imports nothing
// and says so.
void TestMarkersPanel::importWaitsForTheMarkersRead()
{
    QFETCH(bool, moved);
    Fixture fixture(m_env, Three, false);
    fixture.sequence->setName(QStringLiteral("Evening cut"), false);
    TestMetadataService &service = m_env.templates.service();
    // The hold is placed before setSequence(), which sends the request that is to be caught.
    service.holdNext("GET", QStringLiteral("/sequence_markers"), QStringLiteral("sequence_id"));
    // Also lets the request go when a check fails; cleanup() waits for requests and would
    // otherwise wait for one that is never answered.
    const auto letGo = qScopeGuard([&service] { service.releaseHeld(); });
    fixture.panel.setSequence(fixture.sequence);
    QTRY_VERIFY_WITH_TIMEOUT(service.heldWaiting(), 20000);
    QVERIFY(fixture.d()->model->isLoading());
    // One marker at the time of the stored m2 and one at a free time. A correct match against the
    // markers once read skips the first and adds the second.
    fixture.panel.importMarkers(
        {marker("10:00:05:00", "O", Qt::red), marker("10:00:10:00", "N", Qt::red)}, replacing(false));
    // The call has returned without adding a marker, a step or a message: the import is still
    // waiting.
    QCOMPARE(fixture.panel.count(), 0);
    QCOMPARE(QormUndoStack::instance()->count(), 0);
    QVERIFY(fixture.calls.boxes().isEmpty());

    Fixture other(m_env, {}, false);
    // The commands still reach this fixture's panel.
    Markers::MarkerList::setInstance(&fixture.panel);
    // The switch happens while the request is held, so the import's own sequence is gone from the
    // table before its markers arrive.
    if (moved)
        fixture.panel.setSequence(other.sequence);
    // Queued before the release, as the message comes from the event loop once the answer is in.
    fixture.calls.answerNext(QMessageBox::Ok);
    service.releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.calls.boxes().size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.d()->model->isLoading(), 20000);
    if (moved) {
        QCOMPARE(fixture.calls.boxes().first().text,
            QStringLiteral("Nothing was imported into Evening cut: the markers table showed another sequence before "
                           "its markers were read."));
        // The other sequence has no markers, so a count above zero would mean that the import went
        // into the wrong one.
        QCOMPARE(fixture.panel.count(), 0);
        QCOMPARE(QormUndoStack::instance()->count(), 0);
        return;
    }
    QCOMPARE(fixture.calls.boxes().first().text, QStringLiteral("Added 1 marker.\nSkipped 1 already there."));
    QCOMPARE(fixture.comments(), (QStringList {"m1", "m2", "N", "m3"}));
    QCOMPARE(QormUndoStack::instance()->count(), 1);
}

void TestMarkersPanel::importRefused()
{
    // Without a sequence there is nothing to add to: the call is ignored and leaves neither a
    // marker nor a step.
    Fixture unbound(m_env, Three, false);
    unbound.panel.importMarkers({marker("00:00:10:00", "N", Qt::red)}, replacing(false));
    QCOMPARE(unbound.panel.count(), 0);
    // No dialog for an import that could not be added.
    QTest::ignoreMessage(QtWarningMsg, " - no sequence that takes edits. can't import");
    unbound.d()->onImport();
    QCOMPARE(unbound.calls.pending(), 0);
    // No function was queued for a dialog, so one that opened would be listed as unexpected.
    QVERIFY(unbound.calls.unexpected().isEmpty());
    QCOMPARE(QormUndoStack::instance()->count(), 0);
}

void TestMarkersPanel::cancelledDialogImportsNothing()
{
    Fixture fixture(m_env, Three);
    fixture.calls.dialogNext([](QDialog *) { return int(QDialog::Rejected); });
    fixture.d()->onImport();
    // Nothing pending shows that the dialog did open, so the unchanged markers are the result of
    // cancelling it.
    QCOMPARE(fixture.calls.pending(), 0);
    QCOMPARE(fixture.panel.count(), 3);
    QCOMPARE(QormUndoStack::instance()->count(), 0);
}

void TestMarkersPanel::exportHandsTheSelection()
{
    Fixture fixture(m_env, Three);
    fixture.sequence->setName(QStringLiteral("Match"), false);
    // Gives m3 a colour of its own, so the two records can be told apart. It comes before
    // selectRows() because setColor() with an id changes the selection.
    fixture.panel.setColor(Qt::blue, fixture.panel.at(2).id());
    fixture.selectRows({0, 2});
    QString baseName;
    QString title;
    QList<Qorm::LogEntryData> records;
    fixture.calls.dialogNext([&](QDialog *shown) {
        auto *dialog = qobject_cast<MetaDataExportDialog *>(shown);
        baseName = dialog->exportBaseName();
        title = dialog->windowTitle();
        records = dialog->logEntries();
        // Rejecting the dialog keeps it from exporting; the test needs no more than the records it
        // was given.
        return int(QDialog::Rejected);
    });
    fixture.calls.chooseNext(QStringLiteral("Export..."));
    emit fixture.table()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(fixture.calls.pending(), 0);
    QCOMPARE(baseName, QStringLiteral("Match_markers"));
    QCOMPARE(title, QStringLiteral("Markers Export"));
    QCOMPARE(records.size(), 2);
    // Sorted by comment because the order in which the selection is handed over is not what is
    // tested.
    std::sort(records.begin(), records.end(),
        [](const Qorm::LogEntryData &a, const Qorm::LogEntryData &b) { return a.comment() < b.comment(); });
    QCOMPARE(records[0].inTime(), tc("10:00:00:00"));
    QCOMPARE(records[0].comment(), QStringLiteral("m1"));
    QCOMPARE(records[0].color(), QColor(Qt::red));
    // The marker's text travels as the record's comment; its name stays empty.
    QCOMPARE(records[0].name(), QString());
    QCOMPARE(records[1].inTime(), tc("10:00:20:00"));
    QCOMPARE(records[1].comment(), QStringLiteral("m3"));
    QCOMPARE(records[1].color(), QColor(Qt::blue));
}

void TestMarkersPanel::exportWithoutSelectionOpensNothing()
{
    Fixture fixture(m_env, Three);
    fixture.selectRows({});
    // A dialog opened without a queued function would be listed as unexpected, so the empty list
    // shows that none was.
    fixture.d()->onExport();
    QVERIFY(fixture.calls.unexpected().isEmpty());
}

void TestMarkersPanel::templateChangeAddsAColumn()
{
    Fixture fixture(m_env, Three);
    QAbstractItemModel *shown = fixture.table()->model();
    QCOMPARE(shown->columnCount(), 4);
    fixture.selectRows({1});
    StandInTemplates::Service::use(MarkerTemplate);
    // The column is there as soon as the template changes, while the selection below has to be
    // waited for.
    QCOMPARE(shown->columnCount(), 5);
    // The field is called "take"; the header shows it in capitals.
    QCOMPARE(shown->headerData(4, Qt::Horizontal).toString(), QStringLiteral("TAKE"));
    // The markers are read again: the row is selected again once they are in.
    QTRY_COMPARE(fixture.selectedRows(), QList<int> {1});
    QCOMPARE(fixture.selectedComments(), QStringList {"m2"});
    // Back to the first template: the column goes and the selection must survive a second reading.
    StandInTemplates::Service::use(4);
    QCOMPARE(shown->columnCount(), 4);
    QTRY_COMPARE(fixture.selectedRows(), QList<int> {1});
}

void TestMarkersPanel::textZoom_data()
{
    QTest::addColumn<bool>("increase");
    QTest::addColumn<QString>("styleSheet");
    // The logging panel's step, from ten pixels.
    QTest::newRow("up") << true << "font-size: 11px;";
    QTest::newRow("down") << false << "font-size: 9px;";
}

void TestMarkersPanel::textZoom()
{
    QFETCH(bool, increase);
    QFETCH(QString, styleSheet);
    Fixture fixture(m_env, Three);
    QFont font = fixture.table()->font();
    // Sets a known starting size, as the default font depends on the system; one step then gives
    // 11 or 9 pixels.
    font.setPixelSize(10);
    fixture.table()->setFont(font);
    QVERIFY(increase ? fixture.panel.increaseFontSize() : fixture.panel.decreaseFontSize());
    // The new size is read from the style sheet, which is where the zoom puts it.
    QCOMPARE(fixture.table()->styleSheet(), styleSheet);
}

QTEST_MAIN(TestMarkersPanel)
#include "tst_markerspanel.moc"
