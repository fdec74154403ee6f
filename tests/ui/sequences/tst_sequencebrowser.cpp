// The sequence browser and its view: the context menu's actions for what is selected, removal
// of a scattered selection, the selection in step with other views, activation with and without
// Shift, the row height that the thumbnail column sets, and the size the rows' pictures are asked
// for at.
#include "LocalServices.h"
#include "SequenceTestClips.h"
#include "TestMetadataService.h"
#include "WidgetEvents.h"

#include "model/assets/AssetRegister.h"
#include "model/undo/QormSignals.h"
#include "records/projects/SequenceData.h"
#include "services/metadata/QormAPI.h"
#include "ui/sequences/SequenceBrowser.h"
#include "ui/sequences/SequenceModel.h"
#include "ui/sequences/SequenceView.h"
#include "ui/shared/ModelItemDelegate.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using SequenceTest::frame;

// Each test works on a new sequence, filled by fill(), and a browser of its own. The browser is
// declared inside the test function, so it is gone before cleanup() releases the sequence it
// shows.
class TestSequenceBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void removeActionNamesTheSelection_data();
    void removeActionNamesTheSelection();
    void menuOfOneNamedRow_data();
    void menuOfOneNamedRow();
    void removesAScatteredSelection();
    void selectionFollowsOtherViewsWithoutEcho();
    void activation_data();
    void activation();
    void rowsAsHighAsTheThumbnails();
    void picturesAreAskedForAtTheSizeShown_data();
    void picturesAreAskedForAtTheSizeShown();
    void picturesAskedForOnceADragEnds();
    void entriesNotReadSaySo_data();
    void entriesNotReadSaySo();

private:
    void fill(const QStringList &names);
    void select(SequenceBrowser &browser, const QList<int> &rows);
    QStringList names() const;

    // Holds the settings file for the run and is deleted together with the test object.
    QTemporaryDir m_settings;
    std::unique_ptr<Qorm::AssetRegister> m_register;
    Qorm::SequencePtr m_sequence;
    // Filled in step with the sequence: the clip at index i belongs to the entry that fill() made
    // at index i.
    QList<Qorm::ClipPtr> m_clips;
    // What the browser is told about the keyboard. It is read when the browser asks, so a test can
    // change it after the browser has been built.
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
};

void TestSequenceBrowser::initTestCase()
{
    // The file is set here, before any test function reaches for Settings::instance().
    QVERIFY(m_settings.isValid());
    Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
}

void TestSequenceBrowser::init()
{
    // The register exists but is shut down straight away. A test that needs an update runs
    // updateItem() itself, as entriesNotReadSaySo() does.
    m_register = std::make_unique<Qorm::AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
    m_modifiers = Qt::NoModifier;
    // The function captures this test object, so cleanup() must take it out again.
    SequenceBrowser::setModifiersForTesting([this] { return m_modifiers; });
    m_sequence = Qorm::SequencePtr(new Qorm::Sequence(QStringLiteral("Cut"), 3));
    // The clipboard is shared by the whole application, so entries copied in one test would
    // otherwise be there to paste in the next.
    QApplication::clipboard()->clear();
}

// The order matters: the sequence and the clips are released while the register they were made
// under still exists.
void TestSequenceBrowser::cleanup()
{
    SequenceBrowser::setModifiersForTesting(nullptr);
    m_sequence.reset();
    m_clips.clear();
    m_register.reset();
}

// Clip i has the id 801 + i and starts at frame 1000 * i, and its entry covers 1000 * i to 1000 *
// i + 24. For i = 2 that is clip 803 with an entry from 2000 to 2024. The position -1 appends, so
// rows follow the order of the names. The name is set afterwards through the id that insertEntry()
// returns; an empty string makes a nameless entry.
void TestSequenceBrowser::fill(const QStringList &entryNames)
{
    for (int i = 0; i < entryNames.size(); ++i) {
        SequenceTest::ClipSpec spec;
        spec.id = 801 + i;
        spec.start = 1000 * i;
        const Qorm::ClipPtr clip = SequenceTest::makeClip(spec);
        m_clips << clip;
        const int id = m_sequence->insertEntry(clip, frame(1000 * i), frame(1000 * i + 24), -1);
        m_sequence->setEntryName(m_sequence->entryByID(id), entryNames.at(i));
    }
}

// Clearing first makes the result exactly the given rows. They are then added one by one, which
// allows gaps between them, but it also means that one call can cause several selection changes.
void TestSequenceBrowser::select(SequenceBrowser &browser, const QList<int> &rows)
{
    QItemSelectionModel *selection = browser.view()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(browser.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Read from the sequence itself, not from the browser's model, so the tests see what was really
// changed.
QStringList TestSequenceBrowser::names() const
{
    QStringList result;
    for (const Qorm::SequenceEntry &entry : m_sequence->entries())
        result << entry.name();
    return result;
}

// Names are joined with commas and nameless entries left out, so "A", "B" and "" give 'A, B'.
// Seven names fall back to the general text; the rows do not pin down where between two and seven
// that starts. With no name to show, one entry and several have different texts.
void TestSequenceBrowser::removeActionNamesTheSelection_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("text");
    QTest::newRow("two names and a nameless one")
        << QStringList({"A", "B", ""}) << QList<int>({0, 1, 2}) << "Remove 'A, B' from Sequence";
    QTest::newRow("seven names") << QStringList({"a", "b", "c", "d", "e", "f", "g"})
                                 << QList<int>({0, 1, 2, 3, 4, 5, 6}) << "Remove entries from Sequence";
    QTest::newRow("one nameless") << QStringList({"", "x"}) << QList<int>({0}) << "Remove entry";
    QTest::newRow("two nameless") << QStringList({"", ""}) << QList<int>({0, 1}) << "Remove entries from Sequence";
}

void TestSequenceBrowser::removeActionNamesTheSelection()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, rows);
    QFETCH(QString, text);
    fill(entries);
    SequenceBrowser browser;
    browser.setSequence(m_sequence);
    select(browser, rows);
    // The caller owns the menu it gets, hence the unique_ptr. The removal is expected as its first
    // action.
    const std::unique_ptr<QMenu> menu(browser.view()->buildContextMenu());
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), text);
}

// For a read-only sequence the actions that would change it, removing and pasting, are left out of
// the menu, not greyed. Opening the clip and copying remain.
void TestSequenceBrowser::menuOfOneNamedRow_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("editable") << false
                              << QStringList(
                                     {"Remove 'Take' from Sequence", "Open Parent Clip of 'Take'", "Copy", "Paste"});
    QTest::newRow("read-only") << true << QStringList({"Open Parent Clip of 'Take'", "Copy"});
}

void TestSequenceBrowser::menuOfOneNamedRow()
{
    QFETCH(bool, readOnly);
    QFETCH(QStringList, actions);
    fill({"Take", "Other"});
    SequenceBrowser browser;
    browser.setSequence(m_sequence);
    select(browser, {0});
    // Something to paste is put on the clipboard in both rows, so a missing "Paste" in the
    // read-only row is due to the sequence and not to an empty clipboard.
    browser.view()->copyToClipboard();
    QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/sequence.entry.list")));
    // Switched after the browser already shows the sequence: the menu has to go by the state at
    // the moment it is built.
    m_sequence->setReadOnly(readOnly);
    const std::unique_ptr<QMenu> menu(browser.view()->buildContextMenu());
    QVERIFY(menu);
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    QCOMPARE(texts, actions);
    // Without a sequence nothing is offered.
    browser.setSequence(Qorm::SequencePtr());
    // The result is a null pointer, not an empty menu, so callers have to check it before use.
    QVERIFY(!browser.view()->buildContextMenu());
}

// Rows 2, 3 and 7 mix a neighbouring pair with a single row. Rows move up as entries go: once row
// 2 is removed, the old row 3 is row 2. A removal that kept using the first row numbers would take
// the wrong entries.
void TestSequenceBrowser::removesAScatteredSelection()
{
    fill({"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"});
    SequenceBrowser browser;
    browser.setSequence(m_sequence);
    select(browser, {2, 3, 7});
    browser.view()->removeSelectedEntries();
    QCOMPARE(names(), QStringList({"e0", "e1", "e4", "e5", "e6"}));
    // Pasting what was copied adds after the selected row.
    select(browser, {0});
    browser.view()->copyToClipboard();
    // Row 3 is now "e5", as three entries are gone. The copied "e0" therefore lands between "e5"
    // and "e6", with its name, and the original stays where it was.
    select(browser, {3});
    browser.view()->pasteFromClipboard();
    QCOMPARE(names(), QStringList({"e0", "e1", "e4", "e5", "e0", "e6"}));
}

void TestSequenceBrowser::selectionFollowsOtherViewsWithoutEcho()
{
    fill({"e0", "e1", "e2", "e3"});
    SequenceBrowser browser;
    browser.setSequence(m_sequence);
    // The spy listens to the shared signal object, so it counts the test's own emission as well. A
    // count of 1 afterwards means that the browser took over the selection without sending it out
    // again.
    QSignalSpy sent(QormSignals::instance(), &QormSignals::signalSequenceSelectionChanged);
    // Selections travel between views as entry ids, not as rows.
    const QList<int> wanted {m_sequence->entryAt(1).id(), m_sequence->entryAt(3).id()};
    QormSignals::instance()->emitSignalSequenceSelectionChanged(wanted);
    QCOMPARE(sent.count(), 1);
    QList<int> rows;
    for (const QModelIndex &row : browser.view()->selectionModel()->selectedRows())
        rows << row.row();
    // selectedRows() promises no order, so the rows are sorted before they are compared.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, QList<int>({1, 3}));
    // The page's own selection goes out once.
    sent.clear();
    select(browser, {0});
    // select() clears and then selects, so more than one signal is allowed for, and it is the last
    // one that must carry the final selection.
    QVERIFY(sent.count() >= 1);
    QCOMPARE(sent.last().at(0).value<QList<int>>(), QList<int>({m_sequence->entryAt(0).id()}));
}

void TestSequenceBrowser::activation_data()
{
    QTest::addColumn<bool>("shift");
    QTest::newRow("entry") << false;
    QTest::newRow("clip with Shift") << true;
}

void TestSequenceBrowser::activation()
{
    QFETCH(bool, shift);
    fill({"e0", "e1"});
    SequenceBrowser browser;
    browser.setSequence(m_sequence);
    browser.show();
    // The cell's rectangle is needed below, so the window has to be laid out and on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QList<int> entries;
    QList<Qorm::ClipPtr> clips;
    connect(&browser, &SequenceBrowser::sequenceEntryActivated,
        [&entries](Qorm::SequencePtr, Qorm::SequenceEntry entry) { entries << entry.id(); });
    connect(&browser, &SequenceBrowser::clipActivated, [&clips](Qorm::ClipPtr clip) { clips << clip; });
    // Shift reaches the browser through the function installed in init(). The mouse events below
    // are sent without a modifier in both rows.
    m_modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    const QRect cell = browser.view()->visualRect(browser.model()->index(1, 0));
    // visualRect() is in the viewport's coordinates, so the events go to the viewport. The single
    // click must not activate anything: together with the double click, exactly one activation is
    // expected.
    QTest::mouseClick(browser.view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(browser.view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The two signals exclude each other: a double click reports the entry, and with Shift it
    // reports the entry's parent clip instead.
    QCOMPARE(entries.count(), shift ? 0 : 1);
    QCOMPARE(clips.count(), shift ? 1 : 0);
    if (shift)
        QCOMPARE(clips.at(0), m_clips.at(1));
    else
        QCOMPARE(entries.at(0), m_sequence->entryAt(1).id());
}

void TestSequenceBrowser::rowsAsHighAsTheThumbnails()
{
    fill({"e0", "e1", "e2"});
    SequenceBrowser browser;
    browser.setSequence(m_sequence);
    // The default aspect ratio: whatever it is, the rows follow the column's width.
    browser.view()->horizontalHeader()->resizeSection(SequenceModel::ColumnThumb, 176);
    const int height = browser.view()->rowHeight(0);
    QVERIFY(height > 0);
    QCOMPARE(browser.view()->rowHeight(2), height);
    // The default section size is the height that rows added later receive, so it has to follow
    // the column as well.
    QCOMPARE(browser.view()->verticalHeader()->defaultSectionSize(), height);
}

// The rows' pictures are fetched to fit what a row shows: the cell of the thumbnail column as the
// table paints it, less its margins (4 px around) and the status column (16 px), of the display's
// aspect ratio; the rows are as high as the column's width makes them.
void TestSequenceBrowser::picturesAreAskedForAtTheSizeShown_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QVariant>("aspectRatio");
    QTest::addColumn<QSize>("pictureSize");
    // A painted cell is 1 px smaller than its row and column because of the grid line. At width 65
    // the row is (65 - 16) / (16 / 9), cut to 27 px, so the cell is 26 high; less 8 px of margins
    // that leaves 18, and 18 * 16 / 9 = 32. Without a ratio the box is 64 - 16 - 8 = 40 px wide
    // and equally high.
    const QVariant wide = QVariant::fromValue(Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    const QVariant fourThree = QVariant::fromValue(Media::AspectRatio(Media::AspectRatio::Display4_3));
    // 64 x 26 cells (rows of (65 - 16) / (16 / 9)): 18 px high, 32 wide.
    QTest::newRow("the first width") << 65 << wide << QSize(32, 18);
    // 215 x 111 cells: 103 px high, 183 wide.
    QTest::newRow("216 px") << 216 << wide << QSize(183, 103);
    // The row is (216 - 16) / (4 / 3) = 150 px, the cell 149, and 141 remain after the margins.
    // 141 * 4 / 3 = 188, which fits into the 215 - 16 - 8 = 191 px of available width.
    QTest::newRow("216 px, 4:3") << 216 << fourThree << QSize(188, 141);
    // None: the picture keeps its own shape, within 40 x 40.
    QTest::newRow("no aspect ratio") << 65 << QVariant() << QSize(40, 40);
}

void TestSequenceBrowser::picturesAreAskedForAtTheSizeShown()
{
    QFETCH(int, width);
    QFETCH(QVariant, aspectRatio);
    QFETCH(QSize, pictureSize);
    const Settings::Key ratioKey("playback/display-aspect-ratio");
    Settings::instance()->setValue(ratioKey, aspectRatio);
    // The guard puts the setting back even when a failed check returns early. Without it the ratio
    // would carry over to the next data row.
    const auto restore = qScopeGuard([&ratioKey] { Settings::instance()->setValue(ratioKey, QVariant()); });
    fill({"e0", "e1"});
    SequenceBrowser browser;
    browser.setSequence(m_sequence);
    browser.view()->horizontalHeader()->resizeSection(SequenceModel::ColumnThumb, width);
    // The size is checked from both sides: what the model asks for and, below, what the delegate
    // works out from the painted cell. If they differed, pictures would be fetched at one size and
    // drawn at another.
    QCOMPARE(browser.model()->pictureSize(), pictureSize);
    const QRect cell = browser.view()->visualRect(browser.model()->index(1, SequenceModel::ColumnThumb));
    const auto *delegate = static_cast<Qorm::ModelItemDelegate *>(browser.view()->itemDelegate());
    QCOMPARE(delegate->pictureSize(cell.size()), pictureSize);
}

// A drag of the picture column's edge asks for the rows' pictures once, at the size it stops at.
void TestSequenceBrowser::picturesAskedForOnceADragEnds()
{
    const Settings::Key ratioKey("playback/display-aspect-ratio");
    Settings::instance()->setValue(
        ratioKey, QVariant::fromValue(Media::AspectRatio(16, 9, Media::AspectRatio::Display)));
    const auto restore = qScopeGuard([&ratioKey] { Settings::instance()->setValue(ratioKey, QVariant()); });
    fill({"e0", "e1"});
    SequenceBrowser browser;
    browser.setSequence(m_sequence);
    QHeaderView *header = browser.view()->horizontalHeader();
    header->resizeSection(SequenceModel::ColumnThumb, 65);
    QCOMPARE(browser.model()->pictureSize(), QSize(32, 18));
    QWidget *edges = header->viewport();
    // The last pixel of the 65 px wide section, where the header takes a press as the start of a
    // resize.
    const int edge = header->sectionViewportPosition(SequenceModel::ColumnThumb) + 64;
    const int y = header->height() / 2;
    WidgetEvents::press(edges, QPoint(edge, y));
    // The offsets count from the point of the press, not from the previous step, so the widths are
    // 115, 165 and 216. The column follows at once while the picture size stays that of the start.
    for (const int by : {50, 100, 151}) {
        WidgetEvents::drag(edges, QPoint(edge + by, y));
        QCOMPARE(header->sectionSize(SequenceModel::ColumnThumb), 65 + by);
        QCOMPARE(browser.model()->pictureSize(), QSize(32, 18));
    }
    WidgetEvents::release(edges, QPoint(edge + 151, y));
    // The final width of 216 gives the same size as the "216 px" row of the test before.
    QCOMPARE(browser.model()->pictureSize(), QSize(183, 103));
}

// Two ways for a read to fail: the server refuses the connection, or it gives no answer and the
// client's timeout ends the read.
void TestSequenceBrowser::entriesNotReadSaySo_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("refused") << false;
    QTest::newRow("silent") << true;
}

// A stored sequence the metadata service does not give is told of under its entries, which
// stay as they were read, until a read gets through and shows what the service holds then.
void TestSequenceBrowser::entriesNotReadSaySo()
{
    QFETCH(bool, silent);
    TestMetadataService service;
    QVERIFY(service.start());
    TestMetadata::routeServicesToLocalHost();
    service.setIdKey(QStringLiteral("sequences"), QStringLiteral("sequence_id"));
    service.server().route("GET", QStringLiteral("/sequences/30/owner"),
        TestHttp::Reply::json(QByteArrayLiteral(R"({"owner_id":5,"owner_name":"ada"})")));
    TestMetadata::StandInClient client(service.port());
    client.setTimeout(1);
    QormAPI::setClientForTesting(&client);
    // Declared after the client, so it runs first and QormAPI lets go of the client before that is
    // destroyed, on an early return too.
    const auto restore = qScopeGuard([] { QormAPI::setClientForTesting(nullptr); });
    const auto put = [&](int count) {
        Qorm::SequenceData record;
        record.setSequenceID(30);
        record.setName(QStringLiteral("Cut"));
        QList<Qorm::SequenceEntryData> entries;
        for (int i = 0; i < count; ++i) {
            Qorm::SequenceEntryData entry(1, frame(i * 10), frame(i * 10 + 9), QString(), QString(), QString());
            entry.setDatabaseEntryID(101 + i);
            entry.setIndexInSequence(30, i);
            entries << entry;
        }
        record.setEntries(entries);
        service.put(QStringLiteral("sequences"), 30, record.toJSON(0).toMap());
    };
    // QVERIFY returns from the lambda alone, so a failure here is recorded while the test function
    // goes on.
    const auto fault = [&](bool on) {
        if (silent)
            service.setSilent(on);
        else
            QVERIFY(service.server().setRefusing(on));
    };
    put(3);
    const Qorm::SequencePtr stored = Qorm::Sequence::getSequence(30, Qorm::Asset::Synchronous);
    QCOMPARE(stored->size(), 3);
    SequenceBrowser browser;
    browser.setSequence(stored);
    auto *line = browser.findChild<QLabel *>(QStringLiteral("readFailureLine"));
    QVERIFY(line);
    // isHidden() and not isVisible(): the browser is never shown in this test, so isVisible()
    // would be false whether or not the line had been hidden.
    QVERIFY(line->isHidden());
    QCOMPARE(browser.model()->rowCount(), 3);

    // The reads are made where the asset register makes them: on its update thread.
    const auto update = [&] {
        // Waiting blocks the main thread, so what the read sends to the browser is handled
        // afterwards, when the event loop turns. That is why the checks after update() use QTRY.
        std::unique_ptr<QThread> worker(QThread::create([&] { stored->updateItem(); }));
        worker->start();
        return worker->wait(30000);
    };
    fault(true);
    // The record changes while the service cannot be read, so the old state of 3 entries and the
    // new one of 2 can be told apart below.
    put(2);
    stored->updateAsync();
    QVERIFY(update());
    QTRY_VERIFY(!line->isHidden());
    QVERIFY2(line->text().startsWith(
                 QStringLiteral("The entries of sequence Cut could not be read from the metadata service (")),
        qPrintable(line->text()));
    QVERIFY(line->text().endsWith(QStringLiteral("They are read again once it answers.")));
    QVERIFY(!line->accessibleName().isEmpty());
    // The failed read must neither empty the list nor shorten it.
    QCOMPARE(browser.model()->rowCount(), 3);

    fault(false);
    // No second updateAsync() is made: after the failure the sequence is still due to be read, and
    // this read clears the message and brings the 2 entries.
    QVERIFY(update());
    QTRY_VERIFY(line->isHidden());
    QTRY_COMPARE(browser.model()->rowCount(), 2);
    // Neither the failed read nor the later one may write anything back to the service.
    for (const TestHttp::Request &request : service.server().requests())
        QCOMPARE(request.method, QByteArray("GET"));
}

QTEST_MAIN(TestSequenceBrowser)
#include "tst_sequencebrowser.moc"
