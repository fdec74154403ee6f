// The logging panel's structure: its form, header state, row heights, the Return filter, text
// zoom, highlights and the context menu, offscreen over the logging model.
#include "MapSettingsStore.h"
#include "MarkupNames.h"
#include "MessageCapture.h"
#include "PanelFixture.h"
#include "WidgetEvents.h"

#include "app/logging/HeaderLayout.h"
#include "model/logging/LogList.h"
#include "ui/shared/HeaderStretcher.h"

#include <QApplication>
#include <QBitArray>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

using namespace PanelTest;
using Logging::Panel;

// Each test builds a Fixture, which puts a logging panel in a host widget, changes it through the
// panel, its header or the settings, and reads the result back from the table, the delegate, the
// models or the settings store. The settings are the state that tests could share: they live in
// one file in a temporary directory and are cleared before each test, while a test that imitates a
// restart builds two fixtures in turn so that the second finds what the first stored. A panel
// picks up its stored header state when it is constructed and applies it in restore(), so such a
// state has to be in the settings before the fixture, or be put into the private half's
// headerState afterwards.
class TestLoggingPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The directory has to exist before the settings are pointed into it; a failure here ends
        // the run before a test can touch the settings.
        QVERIFY(m_settings.isValid());
        Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
    }
    // Qt Test calls this before each test function and before each data row, so a header state or
    // highlight list stored by one row does not reach the next. Two fixtures inside one function
    // still share their settings, which the restore tests rely on.
    void init() { clearPanelSettings(); }

    // Qt Test runs the private slots in the order of declaration, and a slot with a _data namesake
    // once per row of that table. The _data slots are not run as tests of their own.
    void form();
    void instanceIsTheProcessLogList();
    void headerStateFollowsEveryChange();
    void restoreBringsBackTheLayout();
    void restoreKeepsTheColumnsTheProgramHides();
    void headerStateOfOtherColumns_data();
    void headerStateOfOtherColumns();
    void headerStateOfSettingsThatAnswerLate_data();
    void headerStateOfSettingsThatAnswerLate();
    void headerThatCannotTakeTheTimeWidths();
    void headerStateClaimingHugeCounts();
    void headerStateFieldOutOfBounds_data();
    void headerStateFieldOutOfBounds();
    void rowHeightsFollowTheThumbnailColumn_data();
    void rowHeightsFollowTheThumbnailColumn();
    void picturesAreAskedForAtTheSizeShown_data();
    void picturesAreAskedForAtTheSizeShown();
    void picturesAskedForOnceADragEnds();
    void commentRowHeights_data();
    void commentRowHeights();
    void thumbToolTipShowsTheClipName_data();
    void thumbToolTipShowsTheClipName();
    void sizeHintHoldsTheColumns();
    void aspectRatioSetting_data();
    void aspectRatioSetting();
    void timeColumnsSnapBack();
    void highlightRows_data();
    void highlightRows();
    void returnKeyIsSwallowed();
    void zoom_data();
    void zoom();
    void hiddenColumnStaysHiddenAfterReset();
    void contextMenuOffersImportAndExport();
    void filters();
    void sortingSwitch();
    void replacedHeader();
    void orderingSwitches();
    void replacedDelegate();

private:
    // The directory is removed with the test object, after the last test, and the settings file in
    // it goes too.
    QTemporaryDir m_settings;
};

// Pins what a fresh panel looks like with no settings stored: names, sizes, selection and the
// header's modes, which later tests take as their starting point.
void TestLoggingPanel::form()
{
    Fixture fixture;
    QCOMPARE(fixture.host.objectName(), QStringLiteral("LoggingPanel"));
    QCOMPARE(fixture.host.minimumSize(), QSize(310, 0));
    auto *layout = qobject_cast<QVBoxLayout *>(fixture.host.layout());
    QVERIFY(layout);
    QCOMPARE(layout->objectName(), QStringLiteral("vboxLayout"));
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(fixture.table()->objectName(), QStringLiteral("loggingTableView"));
    QVERIFY(!fixture.table()->accessibleName().isEmpty());
    // The log table's delegate, a child of the private half.
    QVERIFY(fixture.d()->delegate);
    QCOMPARE(fixture.table()->itemDelegate(), fixture.d()->delegate);
    QCOMPARE(fixture.d()->delegate->parent(), fixture.d());
    // No aspect ratio is stored at this point, so this is the default the delegate falls back to.
    QCOMPARE(fixture.d()->delegate->aspectRatio(), Media::AspectRatio(Media::AspectRatio::Display16_9));
    QVERIFY(fixture.table()->isSortingEnabled());
    // An unsorted panel starts with the indicator on the colour column;
    // restoreBringsBackTheLayout() moves it to the rating column to tell a restored sort from this
    // default.
    QCOMPARE(fixture.header()->sortIndicatorSection(), int(Logging::ColumnColor));
    QVERIFY(fixture.header()->sectionsMovable());
    QVERIFY(!fixture.header()->stretchLastSection());
    QCOMPARE(fixture.header()->minimumHeight(), 30);
    QVERIFY(fixture.table()->verticalHeader()->isHidden());
    QCOMPARE(fixture.table()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(fixture.table()->selectionMode(), QAbstractItemView::ExtendedSelection);
    // A thumbnail column of 65 px gives 64 px cells once the grid line is taken off, the first
    // case of picturesAreAskedForAtTheSizeShown().
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnThumb), 65);
    // The time columns are closed to dragging by the user, while the comment column stays free.
    // Code can still resize a Fixed section, which is why timeColumnsSnapBack() exists as well.
    QCOMPARE(fixture.header()->sectionResizeMode(Logging::ColumnIn), QHeaderView::Fixed);
    QCOMPARE(fixture.header()->sectionResizeMode(Logging::ColumnComment), QHeaderView::Interactive);
    // Zooming reaches the table.
    QCOMPARE(fixture.panel.textZoomTarget(), fixture.table());
    // The model's reset is forwarded.
    QSignalSpy reset(&fixture.panel, &Panel::aboutToReset);
    // The spy has to be in place first, since the signal comes from within this call. The check
    // asks for at least one signal, so a model that resets more than once for one call still
    // passes.
    fixture.panel.setSequences({fixture.sequence});
    QVERIFY(reset.count() >= 1);
}

// Follows the process-wide panel from nothing to nothing: the instance is null before
// initialize(), one and the same object under both the Panel and the LogList accessor while it
// lives, and null again once it is deleted.
void TestLoggingPanel::instanceIsTheProcessLogList()
{
    QCOMPARE(Panel::instance(), nullptr);
    auto *host = new QWidget;
    Panel::initialize(host);
    Panel *panel = Panel::instance();
    QVERIFY(panel);
    QCOMPARE(Logging::LogList::instance(), panel);
    // The panel is not owned by its host, so deleting the host would not delete it; that is why
    // both are deleted by hand here, the panel first.
    QCOMPARE(panel->parent(), nullptr);
    QCOMPARE(Panel::instance(), panel);
    delete panel;
    QCOMPARE(Logging::LogList::instance(), nullptr);
    delete host;
    QCOMPARE(Panel::instance(), nullptr);
}

// Compares the stored bytes with saveState() straight after each change and without running the
// event loop, so the panel has to store within the header's own signals. A delayed write would
// fail here.
void TestLoggingPanel::headerStateFollowsEveryChange()
{
    Fixture fixture;
    // Reads the setting anew at each call, so every comparison sees what is stored at that moment.
    const auto stored = [] { return Settings::instance()->value(key("logging/header-state")).toByteArray(); };
    fixture.header()->resizeSection(Logging::ColumnComment, 260);
    QCOMPARE(stored(), fixture.header()->saveState());
    // Kept to show that the next change really altered the stored bytes; equality with saveState()
    // alone would also hold if the move had done nothing.
    const QByteArray resized = stored();
    // moveSection() takes visual positions for both arguments, hence the lookup of where the name
    // column is now.
    fixture.header()->moveSection(fixture.header()->visualIndex(Logging::ColumnName), 10);
    QVERIFY(stored() != resized);
    QCOMPARE(stored(), fixture.header()->saveState());
    const QByteArray moved = stored();
    // Sorting moves no section, but the sort column and order are part of the header's state and
    // have to be stored too.
    fixture.table()->sortByColumn(Logging::ColumnRating, Qt::DescendingOrder);
    QVERIFY(stored() != moved);
    QCOMPARE(stored(), fixture.header()->saveState());
}

void TestLoggingPanel::restoreBringsBackTheLayout()
{
    // Carries the visual position out of the first fixture's scope, as that panel is gone by the
    // time it is compared.
    int nameAt = -1;
    {
        Fixture fixture;
        fixture.header()->resizeSection(Logging::ColumnComment, 260);
        fixture.header()->moveSection(fixture.header()->visualIndex(Logging::ColumnName), 9);
        nameAt = fixture.header()->visualIndex(Logging::ColumnName);
        // Hiding and sorting go through different paths, the panel's own method and the table, and
        // both have to end up in the stored state.
        fixture.panel.showColumn(Logging::ColumnEvent, false);
        fixture.table()->sortByColumn(Logging::ColumnRating, Qt::DescendingOrder);
    }
    // A restart: the stored state is read at construction and applied by restore().
    Fixture fixture;
    // Before restore() the new panel still has its default order. Without this check the test
    // would pass even if restore() did nothing.
    QVERIFY(fixture.header()->visualIndex(Logging::ColumnName) != nameAt);
    fixture.panel.restore();
    QCOMPARE(fixture.header()->visualIndex(Logging::ColumnName), nameAt);
    QVERIFY(fixture.header()->isSectionHidden(Logging::ColumnEvent));
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnComment), 260);
    QCOMPARE(fixture.header()->sortIndicatorSection(), int(Logging::ColumnRating));
    QCOMPARE(fixture.header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// The window hides the database id, mark and event columns once the panel is built, after the
// first state is stored; the next start restores that state, and the columns stay hidden.
void TestLoggingPanel::restoreKeepsTheColumnsTheProgramHides()
{
    {
        // The first panel stores a state in which no column has been hidden by the program; the
        // check on the mark column confirms that.
        Fixture fixture;
        fixture.header()->resizeSection(Logging::ColumnComment, 260);
        QVERIFY(!fixture.header()->isSectionHidden(Logging::ColumnMark));
    }
    Fixture fixture;
    // Hidden before restore(), because the stored state says these columns are visible and
    // applying it as it stands would bring them back.
    for (Logging::Column column : {Logging::ColumnDatabaseID, Logging::ColumnMark, Logging::ColumnEvent})
        fixture.panel.showColumn(column, false);
    fixture.panel.restore();
    // The width shows that the stored state was applied at all; only then do the hidden columns
    // below say that the program's choice outranks it.
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnComment), 260);
    for (Logging::Column column : {Logging::ColumnDatabaseID, Logging::ColumnMark, Logging::ColumnEvent})
        QVERIFY2(fixture.header()->isSectionHidden(column), qPrintable(QString::number(column)));
    QVERIFY(!fixture.header()->isSectionHidden(Logging::ColumnComment));
}

// The panel's table has 12 columns here, so the rows cover states with one and two sections too
// many and with one too few.
void TestLoggingPanel::headerStateOfOtherColumns_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("one custom column more") << 13;
    QTest::newRow("two custom columns more") << 14;
    QTest::newRow("one column less") << 11;
}

// A state stored under another template (a clip whose template has more custom columns, or
// fewer) gives the columns both have their widths, places, hidden state and sort; the table keeps
// a section for each of its own columns.
void TestLoggingPanel::headerStateOfOtherColumns()
{
    QFETCH(int, columns);
    {
        // Stored under another template, by a table laid out and sorted by the user.
        QStandardItemModel other(3, columns);
        QTableView table;
        table.setModel(&other);
        table.setSortingEnabled(true);
        QHeaderView *header = table.horizontalHeader();
        // Without interface code around it, a plain QTableView has to be told that its sections
        // may move; the panel's own header has this set already.
        header->setSectionsMovable(true);
        header->resizeSection(8, 260);
        // Traced for 13 columns: moving section 4 to place 9 and then section 12 to the front
        // leaves section 4 at place 10. Once the section the panel does not have is dropped, it is
        // back at place 9, which is what is checked below.
        header->moveSection(4, 9);
        header->hideSection(1);
        header->hideSection(7);
        // A custom column in front of the others: those the table has keep their order.
        if (columns > 12)
            header->moveSection(columns - 1, 0);
        table.sortByColumn(9, Qt::DescendingOrder);
        Settings::instance()->setValue(key("logging/header-state"), header->saveState());
    }
    // This fixture starts without the sequence and interface that are set further down, so the
    // header has just its 12 sections when the state is applied.
    Fixture fixture(false);
    // Has to exist before restore() to catch its warning. A state with another number of columns
    // is still a sound one and must not be reported as refused.
    MessageCapture capture;
    fixture.panel.restore();
    QVERIFY2(!capture.mentions(QStringLiteral("not restored")), qPrintable(capture.warnings().join('\n')));
    QCOMPARE(fixture.header()->count(), 12);
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnComment), 260);
    QCOMPARE(fixture.header()->visualIndex(Logging::ColumnName), 9);
    // In the rows with extra columns a custom section stood first in the stored state, so place 0
    // goes to the number column only if that section was dropped without leaving a gap.
    QCOMPARE(fixture.header()->visualIndex(Logging::ColumnNumber), 0);
    QVERIFY(fixture.header()->isSectionHidden(Logging::ColumnDatabaseID));
    QVERIFY(fixture.header()->isSectionHidden(Logging::ColumnMark));
    QVERIFY(!fixture.header()->isSectionHidden(Logging::ColumnComment));
    QCOMPARE(fixture.header()->sortIndicatorSection(), int(Logging::ColumnRating));
    QCOMPARE(fixture.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(fixture.table()->isSortingEnabled());
    // The columns of the next sequence still get their sections.
    fixture.panel.setSequence(fixture.sequence);
    // The model may now have more columns than the 12 the state was applied to. The header has to
    // grow with it and keep the restored widths, rather than stay at the count it was restored
    // with.
    fixture.panel.setInterface(&fixture.preview);
    QCOMPARE(fixture.header()->count(), fixture.model()->columnCount());
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnComment), 260);
}

// With false the store is installed only after the panel is up; with true it is installed first
// but holds its values back until arrive() is called.
void TestLoggingPanel::headerStateOfSettingsThatAnswerLate_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("no settings database, then it answers") << false;
    QTest::newRow("not read yet, then read") << true;
}

// A start while the settings database does not answer shows the default header; the state the
// database keeps is restored once its values arrive, and nothing replaces it before.
void TestLoggingPanel::headerStateOfSettingsThatAnswerLate()
{
    QFETCH(bool, installed);
    QByteArray kept;
    {
        Fixture fixture;
        fixture.header()->resizeSection(Logging::ColumnComment, 260);
        // Taken as bytes, because the settings this fixture wrote are cleared next. After that the
        // state exists only in the map of the database store, so a width of 260 can have come from
        // nowhere else.
        kept = fixture.header()->saveState();
    }
    clearPanelSettings();
    Settings *settings = Settings::instance();
    // The variable has the base type in both cases. The cast to LateMapSettingsStore further down
    // is valid only because it sits in the installed branch.
    auto *database = installed ? new LateMapSettingsStore : new MapSettingsStore;
    database->values.insert(QStringLiteral("logging/header-state"), kept);
    // The stores are process-wide, and a failed check returns from the function at once, so they
    // are put back by a guard. It is declared before the fixture and therefore runs after the
    // panel has been destroyed.
    const auto back = qScopeGuard([settings] {
        settings->setDefaultStoreType(Settings::LocalStore);
        settings->setStore(Settings::DatabaseStore, nullptr);
    });
    if (installed) {
        settings->setStore(Settings::DatabaseStore, database);
        settings->setDefaultStoreType(Settings::DatabaseStore);
    }
    Fixture fixture;
    fixture.panel.restore();
    // What the stores' installation told is handled: the table keeps the default widths.
    QCoreApplication::sendPostedEvents();
    // Not 260 means that restore() found nothing yet; the arrival below is then the only thing
    // that can set that width.
    QVERIFY(fixture.header()->sectionSize(Logging::ColumnComment) != 260);
    // A change meanwhile (a column the entries widen) is no reason to store a header.
    fixture.header()->resizeSection(Logging::ColumnComment, 120);
    if (installed) {
        // The panel was resized while it did not know the stored state. Had it written its header
        // then, the kept layout would have been replaced by the default one with a width of 120.
        QCOMPARE(database->values.value(QStringLiteral("logging/header-state")).toByteArray(), kept);
        static_cast<LateMapSettingsStore *>(database)->arrive();
    } else {
        settings->setStore(Settings::DatabaseStore, database);
        settings->setDefaultStoreType(Settings::DatabaseStore);
    }
    // The news of the values may reach the panel through the event loop, so the check waits for it
    // instead of comparing at once.
    QTRY_COMPARE(fixture.header()->sectionSize(Logging::ColumnComment), 260);
    // From here on each change is stored where it is kept.
    fixture.header()->resizeSection(Logging::ColumnComment, 300);
    QCOMPARE(
        database->values.value(QStringLiteral("logging/header-state")).toByteArray(), fixture.header()->saveState());
}

// A stored state (found by fuzzing) after which the time columns never take their width: each
// snap back reports a resize, which must not ask for the width again and again.
void TestLoggingPanel::headerThatCannotTakeTheTimeWidths()
{
    const QByteArray state = QByteArray::fromHex(
        "000000ff00000000000000010000000100000009010000000d0000000000000001000000020000000300000009000000"
        "04000000050000000600000007000000080000000a0000000b0000000c0000000d000000000000000100000001552c00"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000782c2c370269642c2d3100000000000068ffffffff00000084"
        "000000000000000d00000068000000010000000000000000000000010000000000000068000000010000000000000068"
        "000000010000000000000068000000010000000000000068000000010000000000000000000000010000000000000104"
        "000000010000000000000068000000010000000000000068000000010000000000000168000000000000000000000068"
        "0000000100000000000000680000000100000000000003e80000000000");
    // Stored before the fixture is built, because the panel reads its header state in its
    // constructor.
    Settings::instance()->setValue(key("logging/header-state"), state);
    Fixture fixture;
    fixture.panel.restore();
    // The stored state need not fit the model's columns; whatever part of it is taken, the header
    // keeps one section per model column.
    QCOMPARE(fixture.header()->count(), fixture.model()->columnCount());
    // These two resizes start the snap back of a time column and the refit of the rows. What is
    // tested is that the calls return, so an endless chain of resizes would show as a hang or a
    // stack overflow.
    fixture.header()->resizeSection(Logging::ColumnIn, 10);
    fixture.header()->resizeSection(Logging::ColumnThumb, 216);
}

// A stored state (found by fuzzing) whose counts would have Qt allocate gigabytes.
void TestLoggingPanel::headerStateClaimingHugeCounts()
{
    const QByteArray state = QByteArray::fromHex(
        "000000ff00000000020000010000000100000009010000000d0000000000000001000000020000000300000009000000"
        "04000000050000000600000007000000080000000a0000000b0000000c0000000d000000000000000100000002000000"
        "030000000500000006000000070000000800000009000000040000000a0000000b0000000c0000000d42000000000200"
        "000001000000680000000700000068000005140000000d0101010000000000000000000000000068ffffffff00000084"
        "000000000000000d00000068000000010000200000000000000000010000000000000068000000010000000000000068"
        "000000010000000000000068000000010000000000000068000000010000000000000000000000010000020000000000"
        "60b00002295906000000070000000800000009000000040000000a0000000b0000000c0000000d420000000002000000"
        "0100000068000000070000006800000100000000000003e80000000000");
    Settings::instance()->setValue(key("logging/header-state"), state);
    Fixture fixture;
    // Every refusal below is measured against this: a refused state has to leave the header byte
    // for byte as it was, not half applied.
    const QByteArray before = fixture.header()->saveState();
    // Announced before the call that warns. Qt Test fails the test if the message does not come,
    // so each of these lines also checks that the state was refused aloud.
    QTest::ignoreMessage(QtWarningMsg, "Logging::Panel: stored header state is not sound; not restored");
    fixture.panel.restore();
    QCOMPARE(fixture.header()->count(), 12);
    QCOMPARE(fixture.header()->saveState(), before);
    // Truncated or foreign bytes are refused the same way.
    fixture.d()->headerState = before.left(30);
    QTest::ignoreMessage(QtWarningMsg, "Logging::Panel: stored header state is not sound; not restored");
    fixture.panel.restore();
    // A sort column the table does not have: Qt would hand it to the sort model, which fails on it.
    for (const qint32 section : {qint32(-16713994), qint32(12), qint32(-2)}) {
        // Starts from the sound bytes in each round, so the sort column is the one thing wrong
        // with the state.
        QByteArray sortedElsewhere = before;
        // Opening the stream on an existing array does not shorten it, so a write after a seek
        // replaces four bytes in place and leaves the rest of the state alone.
        QDataStream out(&sortedElsewhere, QIODevice::WriteOnly);
        // Four 32-bit numbers come before the sort column in Qt's format, hence offset 16.
        out.device()->seek(16);
        out << section;
        fixture.d()->headerState = sortedElsewhere;
        QTest::ignoreMessage(QtWarningMsg, "Logging::Panel: stored header state is not sound; not restored");
        fixture.panel.restore();
        QCOMPARE(fixture.header()->saveState(), before);
    }
    fixture.d()->headerState = QByteArray("not a header");
    QTest::ignoreMessage(QtWarningMsg, "Logging::Panel: stored header state is not sound; not restored");
    fixture.panel.restore();
    QCOMPARE(fixture.header()->count(), 12);
    // A hidden section of a size no screen has: Qt takes it, but once shown beside the others the
    // header's length overflows and Qt refuses the state it saves.
    {
        // A separate header on the same model supplies a sound state with exactly one hidden
        // section, without touching the panel's own header.
        QHeaderView scratch(Qt::Horizontal);
        scratch.setModel(fixture.table()->model());
        scratch.hideSection(Logging::ColumnComment);
        QByteArray hugeHidden = scratch.saveState();
        QDataStream in(hugeHidden);
        qint32 number = 0;
        bool flag = false;
        QVector<int> indices;
        QBitArray bits;
        in >> number >> number >> number >> number >> number >> flag >> indices >> indices >> bits;
        quint32 count = 0;
        qint32 section = -1;
        in >> count >> section;
        // The hash is stored as a count followed by key and value pairs in no fixed order. With
        // one entry, the bytes right after the key must be the size to overwrite.
        QCOMPARE(count, 1u);
        QCOMPARE(section, qint32(Logging::ColumnComment));
        QDataStream out(&hugeHidden, QIODevice::WriteOnly);
        // The reader stands just behind the key, so its position is the offset of the hidden size.
        out.device()->seek(in.device()->pos());
        out << qint32(0x65742aff);
        fixture.d()->headerState = hugeHidden;
        QTest::ignoreMessage(QtWarningMsg, "Logging::Panel: stored header state is not sound; not restored");
        fixture.panel.restore();
        // The comment column is the one the refused state had hidden; it is still shown, so
        // nothing of that state was taken.
        QVERIFY(!fixture.header()->isSectionHidden(Logging::ColumnComment));
    }
    // The least size of a section, of no screen's size either: Qt gives it to every section it
    // shows or resizes.
    {
        QByteArray hugeLeast = before;
        QDataStream in(hugeLeast);
        qint32 number = 0;
        bool flag = false;
        QVector<int> indices;
        QBitArray bits;
        QHash<int, int> hiddenSizes;
        in >> number >> number >> number >> number >> number >> flag >> indices >> indices >> bits >> hiddenSizes
            >> number >> number;
        // Five flags of one byte each; reading one too few or too many would shift every number
        // after them.
        for (int i = 0; i < 5; ++i)
            in >> flag;
        in >> number >> number >> number; // the stretched and fitted sections, the default size
        // A reader that ran past the end would still report a position, so the status is checked
        // before that position is used for writing.
        QCOMPARE(in.status(), QDataStream::Ok);
        QDataStream out(&hugeLeast, QIODevice::WriteOnly);
        out.device()->seek(in.device()->pos());
        out << qint32(0x65742aff);
        fixture.d()->headerState = hugeLeast;
        QTest::ignoreMessage(QtWarningMsg, "Logging::Panel: stored header state is not sound; not restored");
        fixture.panel.restore();
        // Compared with a header made on the spot, because the default least size depends on the
        // style in use.
        QCOMPARE(fixture.header()->minimumSectionSize(), QHeaderView(Qt::Horizontal).minimumSectionSize());
    }
}

namespace {

// The numbers of a header state beyond its section items, as Qt writes them.
enum class StateField { Stretched, Fitted, Alignment, Precision, LastSectionSize };

// Where the number is in the state's bytes; -1 when the state ends before it.
qint64 fieldOffset(const QByteArray &state, StateField field)
{
    // Walks the state in Qt's order and stops in front of the number asked for, since the index
    // lists, the hidden sizes and the items vary in length and no fixed offset would do.
    QDataStream in(state);
    qint32 number = 0;
    bool flag = false;
    QVector<int> indices;
    QBitArray bits;
    QHash<int, int> hiddenSizes;
    in >> number >> number >> number >> number >> number >> flag >> indices >> indices >> bits >> hiddenSizes;
    // Once a read fails the stream stays in error, so checking the status at the end is enough to
    // cover all the reads before it.
    const auto at = [&in]() -> qint64 { return in.status() == QDataStream::Ok ? in.device()->pos() : -1; };
    in >> number >> number;
    for (int i = 0; i < 5; ++i)
        in >> flag;
    if (field == StateField::Stretched)
        return at();
    in >> number;
    if (field == StateField::Fitted)
        return at();
    in >> number >> number >> number;
    if (field == StateField::Alignment)
        return at();
    in >> number >> number;
    quint32 items = 0;
    in >> items;
    // Each section item is three numbers: 12 items take up 144 bytes. The status is checked in the
    // loop so that a count larger than the data holds ends it at the first failed read.
    for (quint32 i = 0; i < items && in.status() == QDataStream::Ok; ++i)
        in >> number >> number >> number;
    if (field == StateField::Precision)
        return at();
    in >> number >> flag;
    return at();
}

} // namespace

void TestLoggingPanel::headerStateFieldOutOfBounds_data()
{
    // The field travels as a plain int and is turned back into a StateField in the test, which
    // saves registering the enum with Qt's type system.
    QTest::addColumn<int>("field");
    QTest::addColumn<qint32>("value");
    QTest::newRow("last section size of no screen") << int(StateField::LastSectionSize) << qint32(70000);
    QTest::newRow("last section size below nothing") << int(StateField::LastSectionSize) << qint32(-2);
    // One more than the 12 columns, the smallest count that is too large.
    QTest::newRow("more stretched sections than columns") << int(StateField::Stretched) << qint32(13);
    QTest::newRow("fitted sections below none") << int(StateField::Fitted) << qint32(-1);
    // Lies above every alignment flag Qt defines, so no combination of flags gives it.
    QTest::newRow("alignment of no kind") << int(StateField::Alignment) << qint32(0x10000);
    // Qt takes -1 to mean all rows and 0 to mean the visible ones, so -2 is the first value
    // without a meaning.
    QTest::newRow("fitted over fewer than no rows") << int(StateField::Precision) << qint32(-2);
}

// Every number of a stored state that Qt reads is within what a header can have: one that is not
// leaves the layout as it is. A last section size of no screen's size made the last section that
// wide once it stretched, and the state the header saved after it did not read back.
void TestLoggingPanel::headerStateFieldOutOfBounds()
{
    QFETCH(int, field);
    QFETCH(qint32, value);
    Fixture fixture;
    QHeaderView scratch(Qt::Horizontal);
    scratch.setModel(fixture.table()->model());
    for (int section = 0; section < scratch.count(); ++section)
        scratch.resizeSection(section, 100);
    // Makes the scratch state one with a stretched last section, the case in which the last
    // section's size comes into play.
    scratch.setStretchLastSection(true);
    QByteArray state = scratch.saveState();
    QCOMPARE(scratch.count(), 12);
    // The state reads well before it is changed, so a refusal further down can only come from the
    // one number written over it.
    QVERIFY(!Logging::HeaderLayout::read(state).isEmpty());
    const qint64 offset = fieldOffset(state, StateField(field));
    // Guards against -1, which would mean that the state was not laid out as fieldOffset()
    // expects.
    QVERIFY(offset > 0);
    {
        // The stream is closed by the end of this block, before the bytes are handed to the panel.
        QDataStream out(&state, QIODevice::WriteOnly);
        out.device()->seek(offset);
        out << value;
    }
    const QByteArray before = fixture.header()->saveState();
    fixture.d()->headerState = state;
    QTest::ignoreMessage(QtWarningMsg, "Logging::Panel: stored header state is not sound; not restored");
    fixture.panel.restore();
    QCOMPARE(fixture.header()->saveState(), before);
    // No section may come out wider than 65536 px; the 70000 of the first row lies above that.
    for (int section = 0; section < fixture.header()->count(); ++section)
        QVERIFY(fixture.header()->sectionSize(section) <= 65536);
}

void TestLoggingPanel::rowHeightsFollowTheThumbnailColumn_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("defaultHeight");
    QTest::addColumn<int>("rowHeight");
    // The height is (216 - 16) / (16 / 9) = 112.5, cut to 112, and a row adds 10 px to make 122.
    // At 50 px the same sum gives 19 and at 16 px it gives 0, so the least height of 40 applies
    // and the rows are 50 high.
    QTest::newRow("216 px") << 216 << 112 << 122;
    QTest::newRow("50 px") << 50 << 40 << 50;
    QTest::newRow("16 px") << 16 << 40 << 50;
}

void TestLoggingPanel::rowHeightsFollowTheThumbnailColumn()
{
    QFETCH(int, width);
    QFETCH(int, defaultHeight);
    QFETCH(int, rowHeight);
    Fixture fixture;
    fixture.add({"10:00:00:00", "10:01:00:00", "10:02:00:00"});
    fixture.header()->resizeSection(Logging::ColumnThumb, width);
    QCOMPARE(fixture.table()->verticalHeader()->defaultSectionSize(), defaultHeight);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(fixture.table()->rowHeight(row), rowHeight);
}

// The rows' pictures are fetched to fit what a row shows: the cell of the thumbnail column as
// the table paints it (less its grid line), less its margins (4 px around) and the status column
// (16 px), of the display's aspect ratio.
void TestLoggingPanel::picturesAreAskedForAtTheSizeShown_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QVariant>("aspectRatio");
    QTest::addColumn<QSize>("pictureSize");
    // An invalid variant stands for a setting left unset, with which the 16:9 default applies.
    const QVariant wide;
    const QVariant fourThree = QVariant::fromValue(Media::AspectRatio(Media::AspectRatio::Display4_3));
    // 64 x 49 cells: 40 px wide, 40 / (16 / 9) high.
    QTest::newRow("the first width") << 65 << wide << QSize(40, 22);
    // 215 x 121 cells: 191 px wide, 191 / (16 / 9) high.
    QTest::newRow("216 px") << 216 << wide << QSize(191, 107);
    // The width is the same 191 px, and 191 / (4 / 3) = 143.25 is cut to 143.
    QTest::newRow("216 px, 4:3") << 216 << fourThree << QSize(191, 143);
}

void TestLoggingPanel::picturesAreAskedForAtTheSizeShown()
{
    QFETCH(int, width);
    QFETCH(QVariant, aspectRatio);
    QFETCH(QSize, pictureSize);
    Fixture fixture;
    fixture.add({"10:00:00:00", "10:01:00:00"});
    if (aspectRatio.isValid())
        Settings::instance()->setValue(key("playback/display-aspect-ratio"), aspectRatio);
    fixture.header()->resizeSection(Logging::ColumnThumb, width);
    // Waits, as the model may be told of the new size only after the resize has returned.
    QTRY_COMPARE(fixture.d()->model->pictureSize(), pictureSize);
    const QRect cell = fixture.table()->visualRect(fixture.table()->model()->index(0, Logging::ColumnThumb));
    // The delegate paints by the same sum as the model fetches by. If the two differed, the
    // pictures would be fetched at one size and scaled to another.
    QCOMPARE(fixture.d()->delegate->pictureSize(cell.size()), pictureSize);
}

// A drag of the picture column's edge widens the rows at each step, which show the pictures they
// have meanwhile; the rows' pictures are asked for at the new size once, when it is let go.
void TestLoggingPanel::picturesAskedForOnceADragEnds()
{
    Fixture fixture;
    fixture.add({"10:00:00:00", "10:01:00:00"});
    QHeaderView *header = fixture.header();
    header->resizeSection(Logging::ColumnThumb, 65);
    // The first size has to have settled before the spy below is set up, or its change would be
    // counted as part of the drag.
    QTRY_COMPARE(fixture.d()->model->pictureSize(), QSize(40, 22));
    QSignalSpy changed(fixture.d()->model, &QAbstractItemModel::dataChanged);
    QWidget *edges = header->viewport();
    // The last pixel of the 65 px wide column, inside the grip with which the header resizes a
    // section.
    const int edge = header->sectionViewportPosition(Logging::ColumnThumb) + 64;
    const int y = header->height() / 2;
    WidgetEvents::press(edges, QPoint(edge, y));
    // Each offset is measured from the press, not from the step before, so the column is 65 + by
    // wide: 95, 125, 155 and 185.
    for (const int by : {30, 60, 90, 120}) {
        WidgetEvents::drag(edges, QPoint(edge + by, y));
        QCOMPARE(header->sectionSize(Logging::ColumnThumb), 65 + by);
        QCOMPARE(fixture.d()->model->pictureSize(), QSize(40, 22));
    }
    // The final offset of 151 gives 65 + 151 = 216, the width whose picture size of 191 x 107 is
    // worked out in the test above.
    WidgetEvents::drag(edges, QPoint(edge + 151, y));
    QVERIFY(changed.isEmpty());
    WidgetEvents::release(edges, QPoint(edge + 151, y));
    QCOMPARE(header->sectionSize(Logging::ColumnThumb), 216);
    // Compared without waiting: letting go of the button asks for the pictures at once and not
    // after a timer.
    QCOMPARE(fixture.d()->model->pictureSize(), QSize(191, 107));
    // One change of the rows' pictures: they are asked for once.
    QCOMPARE(changed.count(), 1);
}

void TestLoggingPanel::commentRowHeights_data()
{
    QTest::addColumn<QString>("comment");
    // Names what decides the row's height: the thumbnail's least height, the wrapped text, or the
    // limit of four lines.
    QTest::addColumn<QString>("fit");

    QTest::newRow("no comment") << QString() << "thumbnail";
    QTest::newRow("one line") << "Goal"
                              << "thumbnail";
    QTest::newRow("three lines") << "a header from the edge"
                                 << "text";
    QTest::newRow("a thousand characters")
        << QStringLiteral("a long comment on the move ").repeated(37).left(1000) << "bounded";
}

void TestLoggingPanel::commentRowHeights()
{
    QFETCH(QString, comment);
    QFETCH(QString, fit);
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00"});
    // At 50 px the thumbnail's height is the least one, 40, so the comment alone can make a row
    // higher than 50.
    fixture.header()->resizeSection(Logging::ColumnThumb, 50);
    fixture.header()->resizeSection(Logging::ColumnComment, 120);
    fixture.panel.setComment(comment, ids.at(1));

    const QFontMetrics metrics(fixture.table()->font());
    // Of the 120 px column 21 are not available to the text, so it wraps at 99. The height of
    // 99999 only keeps the measurement from being cut off.
    const int wrapped = metrics.boundingRect(QRect(0, 0, 120 - 21, 99999), Qt::TextWordWrap, comment).height();
    // The limit is measured from four short lines in the table's font, so the expected heights
    // follow the font of the machine the test runs on.
    const int fourLines = metrics.boundingRect(QRect(0, 0, 1000, 1000), 0, QStringLiteral("1\n2\n3\n4")).height();
    int expected = 40 + 10;
    if (fit == QLatin1String("text")) {
        // Checks that the text in this font really falls between the two limits; otherwise the row
        // would be testing one of the other cases.
        QVERIFY2(wrapped > 40 && wrapped <= fourLines, qPrintable(QStringLiteral("%1 %2").arg(wrapped).arg(fourLines)));
        expected = wrapped + 10;
    } else if (fit == QLatin1String("bounded")) {
        // However long the comment, its row stays a few lines high, well within the panel.
        QVERIFY(wrapped > fourLines);
        expected = fourLines + 10;
        QVERIFY(expected < fixture.host.height() / 2);
    } else {
        QVERIFY(wrapped <= 40);
    }
    QCOMPARE(fixture.table()->rowHeight(1), expected);
    // The first entry has no comment and keeps its height, so the fit is made for each row and not
    // for the table.
    QCOMPARE(fixture.table()->rowHeight(0), 50);
    if (comment.isEmpty())
        return;

    // The whole text is in the tool tip and in the editor.
    const QModelIndex cell
        = fixture.d()->sortModel->mapFromSource(fixture.model()->indexForEntry(ids.at(1), Logging::ColumnComment));
    // The comments used here hold no markup characters, so the expected text is the comment itself
    // between the tags.
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("<qt>%1</qt>").arg(comment));
    QWidget parent;
    QStyleOptionViewItem option;
    option.rect = fixture.table()->visualRect(cell);
    // Declared after its parent widget, so the editor is deleted first and the parent does not
    // delete it a second time.
    QScopedPointer<QWidget> editor(fixture.d()->delegate->createEditor(&parent, option, cell));
    auto *text = qobject_cast<QTextEdit *>(editor.data());
    QVERIFY(text);
    fixture.d()->delegate->setEditorData(text, cell);
    QCOMPARE(text->toPlainText(), comment);

    // Widening the comment column refits the row.
    fixture.header()->resizeSection(Logging::ColumnComment, 3000);
    const int wide = metrics.boundingRect(QRect(0, 0, 3000 - 21, 99999), Qt::TextWordWrap, comment).height();
    // With the text on fewer lines, the height falls back towards the least one: the wrapped
    // height is held between 40 and four lines, and the 10 px are added last.
    QCOMPARE(fixture.table()->rowHeight(1), std::max(40, std::min(wide, fourLines)) + 10);
}

void TestLoggingPanel::thumbToolTipShowsTheClipName_data()
{
    MarkupNames::addRows();
}

// Hovering an entry's thumbnail names its clip; the name comes from other users, the server or a
// card, and the tooltip shows it as written, loading nothing it names.
void TestLoggingPanel::thumbToolTipShowsTheClipName()
{
    QFETCH(QString, name);
    Fixture fixture(false);
    fixture.panel.setSequences({captureOfClip(name)});
    fixture.add({"10:01:00:00"});
    // A tooltip needs a cell on screen to belong to, so the panel is shown here, unlike in the
    // tests that only read sizes.
    fixture.host.show();
    QTableView *table = fixture.table();
    const QModelIndex thumb = table->model()->index(0, Logging::ColumnThumb);
    QVERIFY(!table->isColumnHidden(Logging::ColumnThumb));
    const QPoint centre = table->visualRect(thumb).center();
    // The event is sent to the viewport, where an item view handles tooltips, with the position
    // given both in the viewport's and in global coordinates.
    QHelpEvent hover(QEvent::ToolTip, centre, table->viewport()->mapToGlobal(centre));
    QApplication::sendEvent(table->viewport(), &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    VERIFY_SHOWN_AS_WRITTEN(QToolTip::text(), name);
    QToolTip::hideText();
    // The tooltip is one per process and hides with a delay. Waiting for it to go keeps the next
    // row from finding this row's text still on show.
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestLoggingPanel::sizeHintHoldsTheColumns()
{
    Fixture fixture;
    // Adds up the sections anew at each call and leaves out the hidden ones, since those take no
    // room.
    const auto builtIn = [&fixture] {
        int width = 0;
        for (int column = 0; column < Logging::ColumnFirstCustom; ++column) {
            if (!fixture.header()->isSectionHidden(column))
                width += fixture.header()->sectionSize(column);
        }
        return width;
    };
    // A layout that gives the table what it asks for shows every built-in column, the comment,
    // rating and user among them.
    QVERIFY(fixture.table()->sizeHint().width() >= builtIn() + 2 * fixture.table()->frameWidth());
    const int wide = fixture.table()->sizeHint().width();
    const int user = fixture.header()->sectionSize(Logging::ColumnUser);
    fixture.panel.showColumn(Logging::ColumnUser, false);
    // The hint drops by exactly the width of the hidden column, so hidden columns do not count in
    // it and nothing else in it changes.
    QCOMPARE(fixture.table()->sizeHint().width(), wide - user);
    // The host is given just the width the table asked for, and the check waits for exposure so
    // that the layout has been applied to the table by then.
    fixture.host.resize(fixture.table()->sizeHint().width(), 300);
    fixture.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.host));
    for (Logging::Column column : {Logging::ColumnComment, Logging::ColumnRating}) {
        // The right edge of each column has to lie inside the viewport, which is narrower than the
        // table by the frame.
        const int right = fixture.header()->sectionViewportPosition(column) + fixture.header()->sectionSize(column);
        QVERIFY2(right <= fixture.table()->viewport()->width(), qPrintable(QString::number(column)));
    }
}

void TestLoggingPanel::aspectRatioSetting_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("defaultHeight");
    // (216 - 16) / ratio, whole part.
    QTest::newRow("unset: 16:9") << QVariant() << 112;
    QTest::newRow("4:3") << QVariant::fromValue(Media::AspectRatio(Media::AspectRatio::Display4_3)) << 150;
    QTest::newRow("1:1") << QVariant::fromValue(Media::AspectRatio(1, 1, Media::AspectRatio::Display)) << 200;
    // Text that is no aspect ratio is treated like a missing setting, as is the ratio 0:0 in the
    // last row.
    QTest::newRow("unreadable: 16:9") << QVariant(QStringLiteral("wide")) << 112;
    // The sum would give 200 * 100000 = 20000000 px; the height stops at 4096.
    QTest::newRow("very narrow: capped") << QVariant::fromValue(Media::AspectRatio(1, 100000,
        Media::AspectRatio::Display)) << 4096;
    QTest::newRow("invalid: 16:9") << QVariant::fromValue(Media::AspectRatio(0, 0, Media::AspectRatio::Display)) << 112;
}

void TestLoggingPanel::aspectRatioSetting()
{
    QFETCH(QVariant, value);
    QFETCH(int, defaultHeight);
    Fixture fixture;
    fixture.add({"10:00:00:00"});
    fixture.header()->resizeSection(Logging::ColumnThumb, 216);
    // The change is followed at once.
    if (value.isValid())
        Settings::instance()->setValue(key("playback/display-aspect-ratio"), value);
    // The setting was changed after the panel was built, so this waits for the notice to reach it.
    // In the unset rows the height is right from the start.
    QTRY_COMPARE(fixture.table()->verticalHeader()->defaultSectionSize(), defaultHeight);
    QCOMPARE(fixture.table()->rowHeight(0), defaultHeight + 10);
    QVERIFY(fixture.d()->delegate->aspectRatio().isValid());
}

void TestLoggingPanel::timeColumnsSnapBack()
{
    Fixture fixture;
    const int width = fixture.header()->sectionSize(Logging::ColumnIn);
    // The width is that of a full timecode in the table's font plus 22 px, the same sum that
    // zoom() checks after a change of font.
    QCOMPARE(width, QFontMetrics(fixture.table()->font()).horizontalAdvance(QStringLiteral("00:00:00:00")) + 22);
    // Tried once too wide and once too narrow: the width is put back in both directions, not
    // merely held at a minimum.
    fixture.header()->resizeSection(Logging::ColumnIn, width + 80);
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnIn), width);
    fixture.header()->resizeSection(Logging::ColumnOut, 10);
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnOut), width);
    // A width of its own holds.
    fixture.panel.setSectionWidth(Logging::ColumnIn, 140);
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnIn), 140);
    fixture.header()->resizeSection(Logging::ColumnIn, 60);
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnIn), 140);
}

void TestLoggingPanel::highlightRows_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("ratings");
    // Parts that are no whole number, are empty or are below 1 are dropped and the rest keep their
    // order. In the last row 0 and 2.5 go, and the spaces around 2 do not matter.
    QTest::newRow("mixed") << "3,x,,7,-1" << QList<int> {3, 7};
    QTest::newRow("empty") << "" << QList<int> {};
    QTest::newRow("zero and padded") << "0, 2 ,5,2.5" << QList<int> {2, 5};
}

void TestLoggingPanel::highlightRows()
{
    QFETCH(QString, value);
    QFETCH(QList<int>, ratings);
    Fixture fixture;
    Settings::instance()->setValue(key("logging/highlight-rows"), value);
    QTRY_COMPARE(fixture.d()->delegate->highlightRows(), ratings);
    // The panel's private half and the delegate each answer for the list, and both have to agree
    // after the change.
    QCOMPARE(fixture.d()->highlightRows(), ratings);
}

void TestLoggingPanel::returnKeyIsSwallowed()
{
    Fixture fixture;
    fixture.add({"10:00:00:00"});
    int triggered = 0;
    // A shortcut on the host stands for one the surrounding window might have. It would fire if
    // the table let Return pass on to its parents.
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &fixture.host);
    connect(shortcut, &QShortcut::activated, [&triggered] { ++triggered; });
    fixture.host.show();
    // Shortcuts and keyboard focus work only in an active window, so the test waits for activation
    // before it sends keys.
    QApplication::setActiveWindow(&fixture.host);
    QVERIFY(QTest::qWaitForWindowActive(&fixture.host));
    fixture.table()->setFocus();
    QTRY_VERIFY(fixture.table()->hasFocus());
    // Gives the key a cell to act on. Without a current cell neither activation nor an editor
    // could follow, and the checks below would prove nothing.
    fixture.table()->setCurrentIndex(fixture.table()->model()->index(0, Logging::ColumnName));
    QSignalSpy activated(fixture.table(), &QAbstractItemView::activated);

    QTest::keyClick(fixture.table(), Qt::Key_Return);
    QCOMPARE(activated.count(), 0);
    QCOMPARE(triggered, 0);
    QVERIFY(!editorOpen(fixture.table()));
    // Enter is not Return.
    QTest::keyClick(fixture.table(), Qt::Key_Enter);
    QCOMPARE(activated.count(), 1);
}

void TestLoggingPanel::zoom_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("increase");
    QTest::addColumn<QString>("styleSheet");
    // Sizes move by one pixel and stay between 6 and 16. A font of 20 lies above that range, so a
    // step down gives 16 and not 19.
    QTest::newRow("15 up") << 15 << true << "font-size: 16px;";
    QTest::newRow("16 up: no change") << 16 << true << "";
    QTest::newRow("20 down") << 20 << false << "font-size: 16px;";
    QTest::newRow("7 down") << 7 << false << "font-size: 6px;";
    QTest::newRow("6 down: no change") << 6 << false << "";
    QTest::newRow("10 down") << 10 << false << "font-size: 9px;";
}

void TestLoggingPanel::zoom()
{
    QFETCH(int, pixels);
    QFETCH(bool, increase);
    QFETCH(QString, styleSheet);
    Fixture fixture;
    fixture.add({"10:00:00:00"});
    QFont font = fixture.table()->font();
    font.setPixelSize(pixels);
    fixture.table()->setFont(font);
    // The call returns true even at the limits, where nothing is changed and the style sheet stays
    // empty.
    QVERIFY(increase ? fixture.panel.increaseFontSize() : fixture.panel.decreaseFontSize());
    QCOMPARE(fixture.table()->styleSheet(), styleSheet);
    // The time columns follow the font.
    fixture.table()->ensurePolished();
    QCOMPARE(fixture.header()->sectionSize(Logging::ColumnIn),
        QFontMetrics(fixture.table()->font()).horizontalAdvance(QStringLiteral("00:00:00:00")) + 22);
}

void TestLoggingPanel::hiddenColumnStaysHiddenAfterReset()
{
    Fixture fixture;
    fixture.panel.showColumn(Logging::ColumnMark, false);
    fixture.panel.showColumn(Logging::ColumnDatabaseID, false);
    // Hiding the same column twice is deliberate: the list then holds it twice, and a single
    // showColumn() with true has to take out both entries.
    fixture.panel.showColumn(Logging::ColumnDatabaseID, false);
    // Showing a column that was not hidden must leave the list alone.
    fixture.panel.showColumn(Logging::ColumnColor, true);
    QCOMPARE(fixture.d()->hiddenColumns,
        (QList<Logging::Column> {Logging::ColumnMark, Logging::ColumnDatabaseID, Logging::ColumnDatabaseID}));
    // Setting the sequences resets the model, after which the header would show all its sections;
    // the panel has to hide the listed ones again.
    fixture.panel.setSequences({fixture.sequence});
    QVERIFY(fixture.header()->isSectionHidden(Logging::ColumnMark));
    QVERIFY(fixture.header()->isSectionHidden(Logging::ColumnDatabaseID));
    fixture.panel.showColumn(Logging::ColumnDatabaseID, true);
    // Had one of the two entries stayed behind, the next reset would hide the column again.
    QCOMPARE(fixture.d()->hiddenColumns, QList<Logging::Column> {Logging::ColumnMark});
    fixture.panel.setSequences({fixture.sequence});
    QVERIFY(!fixture.header()->isSectionHidden(Logging::ColumnDatabaseID));
    QVERIFY(fixture.header()->isSectionHidden(Logging::ColumnMark));
}

void TestLoggingPanel::contextMenuOffersImportAndExport()
{
    Fixture fixture;
    fixture.add({"10:00:00:00"});
    fixture.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.host));
    // The answer has to be ready before the event is sent, because the menu is opened while the
    // event is being handled.
    fixture.calls.chooseNext(QString());
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10));
    QApplication::sendEvent(fixture.table()->viewport(), &event);
    // Exactly one menu with exactly these two entries in this order; a further entry or a second
    // menu fails the comparison.
    QCOMPARE(fixture.calls.menus(), (QList<QStringList> {{"Import...", "Export..."}}));
    QCOMPARE(fixture.calls.unexpected(), QStringList());
}

void TestLoggingPanel::filters()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00", "10:02:00:00"});
    fixture.panel.setComment(QStringLiteral("Goal!"), ids.at(0));
    fixture.panel.setComment(QStringLiteral("no score"), ids.at(1));
    fixture.panel.setComment(QStringLiteral("own GOAL"), ids.at(2));
    fixture.header()->resizeSection(Logging::ColumnComment, 222);
    const QByteArray state = fixture.header()->saveState();

    fixture.panel.setFilter({{Logging::ColumnComment, QStringLiteral("goal")}});
    // The filter looks for the text anywhere in the comment and ignores case: "Goal!" and "own
    // GOAL" stay, "no score" goes.
    QCOMPARE(fixture.shownIDs(), (QList<int> {ids.at(0), ids.at(2)}));
    // Filtering must not disturb the layout, including the width set just before.
    QCOMPARE(fixture.header()->saveState(), state);
    // The entry found is one the filter is hiding at the moment, so find() searches all the
    // entries and not just the rows shown.
    QCOMPARE(fixture.panel.find({{Logging::ColumnComment, QStringLiteral("score")}}), QList<int> {ids.at(1)});

    fixture.panel.setSelectiveFilter({{Logging::ColumnName, Panel::FilterValue {QStringLiteral("B"), true}}});
    // The second entry's comment does not contain "goal", so the selective filter has replaced the
    // comment filter instead of narrowing it further.
    QCOMPARE(fixture.shownIDs(), QList<int> {ids.at(1)});
    // An empty filter lifts the selective one as well, and all three entries count again.
    fixture.panel.setFilter({});
    QCOMPARE(fixture.panel.count(), 3);

    fixture.panel.setSectionTitle(Logging::ColumnComment, QStringLiteral("Notes"));
    QCOMPARE(fixture.table()->model()->headerData(Logging::ColumnComment, Qt::Horizontal).toString(),
        QStringLiteral("Notes"));
}

void TestLoggingPanel::sortingSwitch()
{
    Fixture fixture;
    const QList<int> ids = fixture.add({"10:00:00:00", "10:01:00:00", "10:02:00:00"});
    fixture.panel.setName(QStringLiteral("b"), ids.at(0));
    fixture.panel.setName(QStringLiteral("c"), ids.at(1));
    fixture.panel.setName(QStringLiteral("a"), ids.at(2));
    fixture.table()->sortByColumn(Logging::ColumnName, Qt::AscendingOrder);
    // The names are b, c and a in the order of entry, so the sorted order is third, first, second,
    // which differs from the order in which they were added.
    const QList<int> byName {ids.at(2), ids.at(0), ids.at(1)};
    QCOMPARE(fixture.shownIDs(), byName);
    fixture.panel.setSortingEnabled(false);
    QVERIFY(!fixture.header()->isSortIndicatorShown());
    // Switching sorting off removes the indicator but leaves the rows where they are; they do not
    // jump back to the order of entry.
    QCOMPARE(fixture.shownIDs(), byName);
    fixture.panel.setSortingEnabled(true);
    QVERIFY(fixture.header()->isSortIndicatorShown());
    QVERIFY(fixture.table()->isSortingEnabled());
}

void TestLoggingPanel::replacedHeader()
{
    Fixture fixture;
    fixture.add({"10:00:00:00", "10:01:00:00"});
    // Created without a parent; the table becomes its owner when the panel installs it, as checked
    // below.
    auto *stretcher = new HeaderStretcher(nullptr, Logging::ColumnComment);
    fixture.panel.setHorizontalHeader(stretcher);
    QCOMPARE(fixture.header(), stretcher);
    QCOMPARE(stretcher->parent(), fixture.table());
    // A new header comes with Qt's defaults, so the panel has to repeat its own setup on it:
    // movable, clickable and with fixed time columns.
    QVERIFY(stretcher->sectionsMovable());
    QVERIFY(stretcher->sectionsClickable());
    QCOMPARE(stretcher->sectionResizeMode(Logging::ColumnIn), QHeaderView::Fixed);
    // The new header drives the rows and the stored state.
    stretcher->resizeSection(Logging::ColumnThumb, 216);
    // The row height of 122 for a 216 px column shows that the resize signal of the new header is
    // connected, not just that of the old one.
    QCOMPARE(fixture.table()->rowHeight(1), 122);
    QCOMPARE(Settings::instance()->value(key("logging/header-state")).toByteArray(), stretcher->saveState());
    stretcher->moveSection(stretcher->visualIndex(Logging::ColumnName), 1);
    QCOMPARE(Settings::instance()->value(key("logging/header-state")).toByteArray(), stretcher->saveState());
    // The arguments are places on screen despite their type: the name column was just moved to
    // place 1 and goes from there to place 3.
    fixture.panel.moveColumn(Logging::Column(1), Logging::Column(3));
    QCOMPARE(stretcher->visualIndex(Logging::ColumnName), 3);
}

void TestLoggingPanel::orderingSwitches()
{
    Fixture fixture;
    fixture.panel.setAllowOrdering(false);
    // One switch governs both ways of ordering: sorting by a click on the header and dragging
    // rows.
    QVERIFY(!fixture.header()->sectionsClickable());
    QVERIFY(!fixture.table()->dragEnabled());
    fixture.panel.setAllowOrdering(true);
    QVERIFY(fixture.header()->sectionsClickable());
    QVERIFY(fixture.table()->dragEnabled());
    fixture.panel.setDragReorder(true);
    QVERIFY(fixture.d()->dragReorder);
    // The flag is held in the panel and again in the model, and the two have to change together.
    QVERIFY(fixture.model()->impl()->dragReorder);
    fixture.panel.setLoggingEntryTimeout(500);
    QCOMPARE(fixture.model()->impl()->flushInterval, 500);
    // Sorting found off is switched on again.
    fixture.table()->setSortingEnabled(false);
    // Expected before restore(), which warns and then turns sorting on again; the text has to
    // match exactly.
    QTest::ignoreMessage(QtWarningMsg, "LoggingPanel: sorting disabled!  Re-enabling it true true");
    fixture.panel.restore();
    QVERIFY(fixture.table()->isSortingEnabled());
}

void TestLoggingPanel::replacedDelegate()
{
    // Set before the panel is built, so the rating reaches the first delegate at construction and
    // the replacement can only have it from the panel.
    Settings::instance()->setValue(key("logging/highlight-rows"), QStringLiteral("4"));
    Fixture fixture;
    QPointer<Logging::LoggingModelItemDelegate> old = fixture.d()->delegate;
    auto *replacement = new Logging::LoggingModelItemDelegate(nullptr);
    fixture.panel.setItemDelegate(replacement);
    // The guarded pointer turns null when its object is deleted, so the old delegate is gone as
    // soon as the call returns and not at some later event.
    QVERIFY(old.isNull());
    QCOMPARE(fixture.table()->itemDelegate(), replacement);
    QCOMPARE(replacement->parent(), fixture.d());
    // The new delegate was created with no settings of its own; the panel has to hand it the
    // highlighted ratings and the aspect ratio, or the rows would be painted differently after the
    // swap.
    QCOMPARE(replacement->highlightRows(), QList<int> {4});
    QVERIFY(replacement->aspectRatio().isValid());
}

// Supplies main(), which creates the application object the widgets need. The moc output is
// included after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestLoggingPanel)
#include "tst_loggingpanel.moc"
