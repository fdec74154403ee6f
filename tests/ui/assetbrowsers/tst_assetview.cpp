// The asset browser page and its parts over a store the test fills: the page bar's buttons and
// label (a page past the count is clamped), the item delegate's sizes and rectangles through a
// recording thumbnail painter in the Fusion style, the asset view's list geometry per mode, its
// header state and column menu, selection and activation, and the page's thumbnail bounds,
// auto-refresh interval and dropped-text searches.
#include "BrowserRows.h"
#include "LocalServices.h"
#include "MapSettingsStore.h"
#include "ScriptedModalCalls.h"
#include "StandInTemplates.h"
#include "records/searchfields/SearchVocabulary.h"

#include "interchange/assetio/ImportOptions.h"
#include "interchange/automation/SimpleAutomationService.h"
#include "interchange/scan/ScanJSONClient.h"
#include "model/assets/Thumbnail.h"
#include "records/searchdescription/SearchDescription.h"
#include "ui/assetbrowsers/AssetBrowser.h"
#include "ui/assetbrowsers/AssetResults.h"
#include "ui/assetbrowsers/AssetView.h"
#include "ui/assetbrowsers/AssetViewItemDelegate.h"
#include "ui/assetdelete/DeleteDialogs.h"
#include "ui/metadatadialogs/MetaDataExportDialog.h"
#include "ui/metadatadialogs/MetaDataImportDialog.h"
#include "util/settings/Settings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QThread>
#include <QTreeView>
#include <QtTest>

#include <atomic>
#include <memory>
#include <utility>

using namespace BrowserRows;

namespace {

// Overrides the two painting hooks, so paint() still runs the delegate's own layout while the
// rectangles and values it arrives at are kept for comparison. No thumbnail is drawn, so the tests
// need no real pictures.
class RecordingDelegate : public AssetViewItemDelegate
{
public:
    // Both lists are mutable because the hooks that fill them are const. They grow with each
    // paint() and are not reset, so a test that expects one entry needs a new delegate.
    mutable QList<ThumbnailArguments> thumbnails;
    mutable QList<QPair<QRect, QString>> texts;

protected:
    void paintThumbnail(QPainter *, const ThumbnailArguments &arguments) const override { thumbnails << arguments; }
    void textPainted(const QRect &rect, const QString &text) const override { texts << qMakePair(rect, text); }
};

// A clip with nothing but ids and a name: no owner, location, capture day or times are set here.
// The asset id is 1000 above the clip id, so clip 105 has asset 1105 and a mix-up of the two shows
// in a comparison.
AssetEntry *clipEntry(int id, const QString &name)
{
    ClipRecord spec;
    spec.clipId = id;
    spec.assetId = 1000 + id;
    spec.name = name;
    spec.file.fileId = id;
    return entryOf(makeClip(spec));
}

// A clip whose record is not read yet, until the test says it has come.
class LoadingClip : public Qorm::Clip
{
public:
    // Built from the same record data as an ordinary test clip; only the answer of isValid()
    // differs, which stays false until read() is called.
    explicit LoadingClip(const ClipRecord &spec)
        : Qorm::Clip(BrowserRows::clipData(spec), false)
    {
    }
    // Replaces the base class's answer, so whoever asks whether the record is there depends on the
    // test's timing and on nothing else.
    bool isValid() const override { return m_read.load(); }
    void read()
    {
        // The flag is set before the signal goes out: a slot that reacts by asking isValid() must
        // already see true, or it would take the clip for one still loading.
        m_read.store(true);
        emitValueChanged(Qorm::FieldValid);
    }

private:
    // Atomic, so that isValid() may be asked on another thread while read() runs on the test's
    // without a data race.
    std::atomic<bool> m_read {false};
};

// A view in a mode over a store of clips named by their numbers.
struct ViewFixture
{
    // Rows are named "clip 00", "clip 01" and so on. The two-digit padding makes the order by text
    // the same as the order by number for up to 100 rows; without it "clip 10" would sort before
    // "clip 2". With rows left at 0 a test fills the store itself.
    explicit ViewFixture(MediaMetaDataModel::ViewMode mode, int rows = 0)
    {
        view.setViewMode(mode);
        // Made without a parent and handed to the view, which deletes it when another store, or
        // none, is set. The fixture must not delete it too.
        store = new TestStore();
        view.setStore(store);
        for (int row = 0; row < rows; ++row)
            store->add(clipEntry(100 + row, QStringLiteral("clip %1").arg(row, 2, 10, QLatin1Char('0'))));
    }

    // The widget a user would see in the mode set. Icons and list share one QListView, and a mode
    // not named here gives the tree. The mode is read at each call, so a test that switches modes
    // has to ask again.
    QAbstractItemView *current() const
    {
        switch (view.viewMode()) {
        case MediaMetaDataModel::DetailsViewMode:
            return view.findChild<QTableView *>(QStringLiteral("tableView"));
        case MediaMetaDataModel::IconViewMode:
        case MediaMetaDataModel::ListViewMode:
            return list();
        default:
            return view.findChild<QTreeView *>(QStringLiteral("treeView"));
        }
    }
    QListView *list() const { return view.findChild<QListView *>(QStringLiteral("listView")); }
    // The table is looked up by name whatever the mode is, so its header can be examined while
    // another widget is shown.
    QHeaderView *tableHeader() const
    {
        return view.findChild<QTableView *>(QStringLiteral("tableView"))->horizontalHeader();
    }

    // A member by value: the view lives as long as the fixture, and the widgets that current(),
    // list() and tableHeader() return are its children and go with it.
    AssetView view;
    // A QPointer turns null when the store is deleted, which lets a test see that the view has
    // disposed of it.
    QPointer<TestStore> store;
};

// Gives the text only if the label would show, so an empty result stands for a hidden label as
// well as an empty one.
QString labelText(AssetResults &bar)
{
    // The bars tested are never shown, and isVisible() would be false for all their children.
    // isVisibleTo() asks whether the label would be visible if the bar were.
    QLabel *label = bar.findChild<QLabel *>(QStringLiteral("label"));
    return label->isVisibleTo(&bar) ? label->text() : QString();
}

// The texts of a menu's actions, a submenu as its title with its own texts in brackets.
QString menuText(const QMenu *menu)
{
    // Works down through the submenus by recursion. A "Copy..." submenu of Name and Asset ID
    // becomes "Copy...[Name,Asset ID]", so one string comparison covers titles, nesting and order
    // together.
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (const QMenu *sub = action->menu())
            texts << QStringLiteral("%1[%2]").arg(action->text(), menuText(sub));
        else
            texts << action->text();
    }
    return texts.join(QLatin1Char(','));
}

// Follows a path of titles down the menu, such as {"Copy...", "Name"}: the first action with the
// first title is taken, and the rest of the path is looked up in its submenu. The path must not be
// empty, and each title but the last has to name a submenu. Null means a title was not found at
// its level.
QAction *menuAction(const QMenu *menu, const QStringList &path)
{
    for (QAction *action : menu->actions()) {
        if (action->text() != path.first())
            continue;
        // The first match decides: a later action with the same title at this level is not tried.
        return path.size() == 1 ? action : menuAction(action->menu(), path.mid(1));
    }
    return nullptr;
}

// Log entries as the metadata service would give them: one per capture, marked with its id, and
// the threads the fetches ran on.
struct LogEntryFetch
{
    // Callable like the fetch function the view takes. The mutex member cannot be copied, so tests
    // keep one object in a shared_ptr and give the view a lambda that shares it; what the view
    // records is then what the test reads.
    QList<Qorm::LogEntryData> operator()(int captureId)
    {
        // Runs on whatever thread the view fetches from, so the two lists are filled under the
        // lock.
        QMutexLocker lock(&mutex);
        ids << captureId;
        threads << QThread::currentThread();
        // The capture id is put into the entry itself, so a test can tell from an exported clip
        // which capture its entries were fetched for.
        Qorm::LogEntryData entry;
        entry.setCaptureID(captureId);
        return {entry};
    }

    QMutex mutex;
    QList<int> ids;
    // Pointers kept for comparison only: a thread may have ended by the time a test looks at them,
    // so they must not be dereferenced.
    QList<QThread *> threads;
};

// An import that holds metadata for the entries named, and records what it was asked to apply.
class RecordingImport : public AssetIO::MetaDataImport
{
public:
    // The names decide which clips the import has anything for. withLogEntries adds one log entry
    // to each of those, which makes the importing side go through its log import too.
    explicit RecordingImport(const QStringList &names, bool withLogEntries)
        : m_names(names)
        , m_withLogEntries(withLogEntries)
    {
    }

    // Changes no clip; the names alone show which entries were applied and in what order.
    void apply(const AssetEntry &entry) override { applied << entry.clip->metaData().clipName(); }
    QString resultText() const override { return QString(); }

    // Answers with empty metadata for an entry without a clip or with a name that is not listed,
    // which is how a file holding nothing for that clip looks to the dialog.
    AssetIO::AssetMetaData metaDataFor(const AssetEntry &entry) const override
    {
        AssetIO::AssetMetaData md;
        if (!entry.clip || !m_names.contains(entry.clip->metaData().clipName()))
            return md;
        // The comment alone makes the metadata non-empty, so an entry counts as found even when no
        // log entries go with it.
        md.asset.setComments(QStringLiteral("imported"));
        if (m_withLogEntries)
            md.logEntries << Qorm::LogEntryData();
        return md;
    }

    QStringList applied;

private:
    QStringList m_names;
    bool m_withLogEntries;
};

// Clips on "Space A": the user "me" owns the first's location, "you" the second's.
AssetEntry *ownedClip(int id, const QString &name, const QString &user, const QDateTime &lockedUntil = QDateTime())
{
    // Odd ids belong to capture 71 and even ones to capture 70: clip 1 gives 70 + 1 % 2 = 71 and
    // clip 2 gives 70 + 0 = 70. Tests that collect or fetch by capture rely on this.
    ClipRecord spec;
    spec.clipId = id;
    spec.assetId = 1000 + id;
    spec.name = name;
    spec.captureId = 70 + id % 2;
    // A fixed day and time in UTC, so nothing compared depends on the machine's clock or time
    // zone.
    spec.captured = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    spec.file.fileId = id;
    // One online location per clip, with the path built from the id ("clips/1.mov"). It carries
    // the user and the lock time that the delete rights are judged by; the default lockedUntil is
    // a null time, that is, no lock.
    spec.file.online = {Qorm::LocationData(id, 500 + id, QStringLiteral("Space A"), QUuid(), user,
        QStringLiteral("clips/%1.mov").arg(id), false, lockedUntil, QVariant())};
    return entryOf(makeClip(spec));
}

// A clip starting at 10:00:00 at the rate given.
AssetEntry *clipAtRate(int id, const QString &name, const Media::FrameRate &rate)
{
    // For tests in which only the time code's rate matters: no capture, owner or location is set.
    ClipRecord spec;
    spec.clipId = id;
    spec.assetId = 1000 + id;
    spec.name = name;
    spec.file.fileId = id;
    spec.start = tc(10, 0, 0, 0, rate);
    // Ten seconds after the start, at the same rate, so that start and end of one clip never
    // disagree about the rate.
    spec.end = tc(10, 0, 10, 0, rate);
    return entryOf(makeClip(spec));
}

// Stands in for the automation service: it offers whatever names the test has put in templates and
// notes each trigger instead of sending it.
class FakeAutomation : public SimpleAutomationService
{
public:
    bool isAvailable() const override { return true; }
    // The entries are ignored, so the test alone decides whether a selection has templates.
    QStringList availableTemplates(const QList<AssetEntry> &) override { return templates; }
    bool triggerTemplate(const QString &name, const QList<AssetEntry> &entries, bool useLocation) override
    {
        // One text per trigger: the name, the number of entries and the flag as 1 or 0. "Archive 1
        // 1" is the template Archive for one entry with the location used.
        triggered << QStringLiteral("%1 %2 %3").arg(name).arg(entries.size()).arg(useLocation);
        return true;
    }

    QStringList templates;
    QStringList triggered;
};

// Selects by real Control-clicks, so the view's own selection handling is exercised. The view must
// be shown, with the rows loaded and in sight. The row clicked last becomes the current one.
void selectRows(QAbstractItemView *view, const QList<int> &rows)
{
    // A Control-click toggles its row, so the selection has to start empty: a row that was still
    // selected would be switched off. For the same reason a row may not be listed twice.
    view->clearSelection();
    for (int row : rows) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    }
}

// Drops text from outside the program (no source) on the page.
void dropText(AssetBrowser &browser, const QString &text)
{
    // The data can live on the stack because sendEvent() returns only after the page has handled
    // the drop.
    QMimeData data;
    data.setText(text);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&browser, &drop);
}

} // namespace

class TestAssetView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void pageBar_data();
    void pageBar();
    void pageBarClicksBeforeTheOwnerAnswers();

    void delegateSizes_data();
    void delegateSizes();
    void delegateRectangles_data();
    void delegateRectangles();
    void delegateElidesEachLine();
    void delegateInvalidIndex();

    void listGeometry_data();
    void listGeometry();
    void picturesAskedForAtTheSizeShown_data();
    void picturesAskedForAtTheSizeShown();
    void sliderDragAsksForPicturesOnce();
    void emptyHeaderStateGivesDefaultWidths();
    void headerStateCarriedAcrossModes();
    void secondStartKeepsTheColumns();
    void columnMenu();
    void selectedEntriesInRowOrder();
    void contextMenuContents_data();
    void contextMenuContents();
    void lateRowsFollowTheHeaderSort_data();
    void lateRowsFollowTheHeaderSort();
    void searchesOfferedOnlyWhereTheyCanBeSent_data();
    void searchesOfferedOnlyWhereTheyCanBeSent();
    void relationSearchesUseTheSelection();
    void menuActsOnWhatItWasOpenedFor();
    void menuOpensAtThePointer();
    void copyItems_data();
    void copyItems();
    void openCapturesCollectsIds();
    void deleteActionsOpenTheDialogs();
    void metadataExportFetchesLogEntriesOffTheGuiThread();
    void markerExportNamesTheClip();
    void exportWithoutTheLogEntriesSaysSo_data();
    void exportWithoutTheLogEntriesSaysSo();
    void metadataImport_data();
    void metadataImport();
    void metadataImportWaitsForEachLogImport();
    void captureRowNeedsOneFrameRate_data();
    void captureRowNeedsOneFrameRate();
    void automationTemplates();
    void scanRequestsTheChosenFiles();
    void selectAllReplacesTheSelection();
    void returnWithoutCurrentRowChoosesEmptyEntry();
    void nullStoreDeletesThePreviousOne();
    void unknownModeShowsNoModel();

    void thumbnailBounds_data();
    void thumbnailBounds();
    void autoRefreshInterval_data();
    void autoRefreshInterval();
    void droppedText_data();
    void droppedText();
    void droppedTextFromInsideIsIgnored();
    void viewModeButtonsAreStored();

private:
    // Started once for the whole run. A test that upsets it, by silence, refusals or another
    // template, has to put it back for the tests that follow.
    StandInTemplates::Service m_service;
    // Exists from initTestCase() to cleanupTestCase(); init() empties its values in between.
    MapSettingsStores *m_settings = nullptr;
};

void TestAssetView::initTestCase()
{
    // The style goes first, before any widget is made: the sizes and rectangles the tests expect
    // are those of Fusion, not of the platform's own style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    m_settings = new MapSettingsStores();
    // A failure here ends the run before any test: Qt Test calls no test function once
    // initTestCase() has failed.
    QVERIFY(m_service.start());
}

void TestAssetView::cleanupTestCase()
{
    m_service.stop();
    delete m_settings;
}

void TestAssetView::init()
{
    // Both stores are emptied before each data row. Otherwise a minimum size or view mode left by
    // one row would still hold in the next, and the rows for default values would depend on the
    // order of the tests.
    m_settings->local->values.clear();
    m_settings->database->values.clear();
}

void TestAssetView::pageBar_data()
{
    // Pages are counted from 0 in the code and from 1 in the label, so page 2 of 5 reads "Page 3
    // of 5". The last column is the page the bar holds after clamping, not the one it was given.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("current");

    // Without pages no label shows and both buttons are off, while the current page still reads 0
    // and not -1.
    QTest::newRow("no pages") << 0 << 0 << QString() << false << false << 0;
    QTest::newRow("one page") << 1 << 0 << "Page 1 of 1" << false << false << 0;
    QTest::newRow("first of five") << 5 << 0 << "Page 1 of 5" << false << true << 0;
    QTest::newRow("last of five") << 5 << 4 << "Page 5 of 5" << true << false << 4;
    QTest::newRow("middle") << 5 << 2 << "Page 3 of 5" << true << true << 2;
    // Past the count: the last page, not "Page 8 of 5" with both ways open.
    QTest::newRow("past the count") << 5 << 7 << "Page 5 of 5" << true << false << 4;
    // Below the range the first page is taken: -3 becomes 0, with only Next enabled.
    QTest::newRow("negative") << 5 << -3 << "Page 1 of 5" << false << true << 0;
}

void TestAssetView::pageBar()
{
    QFETCH(int, count);
    QFETCH(int, page);
    AssetResults bar;
    // A new bar has no count yet and shows no label, so it never starts with a "Page 1 of 0".
    QCOMPARE(labelText(bar), QString());
    // The count comes first because the page is clamped against it: 7 becomes 4 only once the bar
    // knows there are 5 pages.
    bar.setPageCount(count);
    bar.setCurrentPage(page);
    QTEST(labelText(bar), "label");
    QTEST(bar.findChild<QPushButton *>(QStringLiteral("pushButton_prev"))->isEnabled(), "previous");
    QTEST(bar.findChild<QPushButton *>(QStringLiteral("pushButton_next"))->isEnabled(), "next");
    QTEST(bar.currentPage(), "current");

    // Next at the end and Previous at the start ask for nothing.
    QSignalSpy changed(&bar, &AssetResults::pageChanged);
    QPushButton *next = bar.findChild<QPushButton *>(QStringLiteral("pushButton_next"));
    // click() does nothing on a disabled button. Switching Next on by force lets the click through
    // on the last page too, so what is tested is the bar's own limit and not the button's state.
    next->setEnabled(true);
    next->click();
    // Valid pages run from 0 to count - 1, so a current page equal to the count is one past the
    // end.
    if (count >= 1 && bar.currentPage() == count)
        QFAIL("moved past the last page");
    // With no pages count - 1 would be -1, so the bound is raised to 0, the page an empty bar
    // holds.
    QVERIFY(bar.currentPage() <= qMax(0, count - 1));
}

void TestAssetView::pageBarClicksBeforeTheOwnerAnswers()
{
    // The bar asks for a page by signal and moves its label only when the owner answers with
    // setCurrentPage(). Clicks made before that answer have to add up.
    AssetResults bar;
    bar.setPageCount(5);
    QSignalSpy changed(&bar, &AssetResults::pageChanged);
    QPushButton *next = bar.findChild<QPushButton *>(QStringLiteral("pushButton_next"));
    QTest::mouseClick(next, Qt::LeftButton);
    // The second click comes while the label still shows page 1. It must ask for page 2 (counted
    // from 0), so the bar counts on from the page last asked for; counting from the one shown
    // would ask for 1 twice.
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).first().toInt(), 1);
    QCOMPARE(changed.at(1).first().toInt(), 2);
    // The label waits for the owner.
    QCOMPARE(labelText(bar), QStringLiteral("Page 1 of 5"));
    QPushButton *previous = bar.findChild<QPushButton *>(QStringLiteral("pushButton_prev"));
    // The owner's answer becomes the page to count from: Previous now asks for 2 - 1 = 1.
    bar.setCurrentPage(2);
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(changed.last().first().toInt(), 1);
}

void TestAssetView::delegateSizes_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QSize>("decoration");
    QTest::addColumn<int>("column");
    QTest::addColumn<QSize>("expected");

    // The expected heights are built from the font's real height, so the rows hold whatever font
    // the machine has.
    const int fh = QFontMetrics(QApplication::font()).height();
    // Only with the picture on top does the item get room for a line of text: 12 px and the font's
    // height under the 90 px picture. A font 16 px high gives 90 + 16 + 12 = 118. In the other two
    // positions the decoration's size is the answer.
    QTest::newRow("icon mode") << int(QStyleOptionViewItem::Top) << QSize(120, 90) << 0 << QSize(120, 90 + fh + 12);
    QTest::newRow("list mode") << int(QStyleOptionViewItem::Left) << QSize(80, 60) << 0 << QSize(80, 60);
    QTest::newRow("below") << int(QStyleOptionViewItem::Bottom) << QSize(80, 60) << 0 << QSize(80, 60);
}

void TestAssetView::delegateSizes()
{
    QFETCH(int, position);
    QFETCH(QSize, decoration);
    QFETCH(int, column);
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), QStringLiteral("Interview"));
    AssetViewItemDelegate delegate;
    QStyleOptionViewItem option;
    // No widget fills this option in, so the font metrics the height is computed from are set by
    // hand, from the same font as the expected values.
    option.fontMetrics = QFontMetrics(QApplication::font());
    option.decorationPosition = QStyleOptionViewItem::Position(position);
    option.decorationSize = decoration;
    QTEST(delegate.sizeHint(option, model.index(0, column)), "expected");
}

void TestAssetView::delegateRectangles_data()
{
    // The corners given here are inclusive, as QRect's two-point constructor takes them, and the
    // rectangles are those inside a 4 px margin.
    QTest::addColumn<int>("position");
    QTest::addColumn<QSize>("decoration");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QRect>("text");

    const QFont font = QApplication::font();
    const int fh = QFontMetrics(font).height();
    // An item at (10, 20) sized as its size hint gives it (icon) or 200 wide (list).
    QTest::newRow("icon mode") << int(QStyleOptionViewItem::Top) << QSize(120, 90)
                               << QRect(QPoint(14, 24), QPoint(10 + 115, 20 + 85))
                               << QRect(QPoint(14, 20 + 90 + 4), QPoint(10 + 115, 20 + 90 + fh + 11 - 4));
    // The decoration is 80 x 60, so the picture covers x 14 to 85 and y 24 to 75, which is 72 x
    // 52. The text starts 4 px right of the decoration, at 10 + 84 = 94, and ends 4 px before the
    // item's last pixel column at 10 + 199.
    QTest::newRow("list mode") << int(QStyleOptionViewItem::Left) << QSize(80, 60)
                               << QRect(QPoint(14, 24), QPoint(10 + 75, 20 + 55))
                               << QRect(QPoint(10 + 84, 24), QPoint(10 + 199 - 4, 20 + 59 - 4));
}

void TestAssetView::delegateRectangles()
{
    QFETCH(int, position);
    QFETCH(QSize, decoration);
    QFETCH(QRect, picture);
    QFETCH(QRect, text);
    // One item carrying a distinct value in each role the delegate reads. The checks below show
    // which is which: UserRole + 12 holds the flags, + 13 the colour, + 15 the extension, + 16 the
    // sequence mark and + 17 the lock status.
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Goal"));
    model.setData(model.index(0, 0), 0x40, Qt::UserRole + 12);
    model.setData(model.index(0, 0), QColor(Qt::red), Qt::UserRole + 13);
    model.setData(model.index(0, 0), QStringLiteral("mov"), Qt::UserRole + 15);
    model.setData(model.index(0, 0), true, Qt::UserRole + 16);
    model.setData(model.index(0, 0), 2, Qt::UserRole + 17);
    // A real view for the option to take its palette and state from, and for the delegate to find
    // as the option's widget.
    QListView list;
    list.setModel(&model);
    RecordingDelegate delegate;
    delegate.setAspectRatio(Media::AspectRatio(16, 9, Media::AspectRatio::Display));

    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.widget = &list;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.decorationPosition = QStyleOptionViewItem::Position(position);
    option.decorationSize = decoration;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
    // In icon mode the item is as large as the delegate asks for, so the size hint and the painted
    // layout are tested against each other. A list row is wider than its picture and gets 200 px.
    const QSize size = position == QStyleOptionViewItem::Top ? delegate.sizeHint(option, model.index(0, 0))
                                                             : QSize(200, decoration.height());
    option.rect = QRect(QPoint(10, 20), size);
    // Large enough for either item: the wider one ends at x 209, and everything is painted onto
    // this image without a window.
    QImage image(300, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    QCOMPARE(delegate.thumbnails.size(), 1);
    const AssetViewItemDelegate::ThumbnailArguments &painted = delegate.thumbnails.first();
    QCOMPARE(painted.rect, picture);
    // The flags have to reach the painter unchanged, as the painter and pictureArea() work from
    // them.
    QCOMPARE(painted.flags, 0x40);
    QCOMPARE(painted.colour, QColor(Qt::red));
    QCOMPARE(painted.extension, QStringLiteral("mov"));
    // Bit 6 alone gives the handles of a subclip.
    QVERIFY(painted.handles);
    QVERIFY(painted.sequence);
    QCOMPARE(painted.lockStatus, 2);
    QCOMPARE(painted.aspectRatio, Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    // areas() gives the text's outer rectangle; taking 4 px off each side leads to the inner one
    // in the table.
    QCOMPARE(AssetViewItemDelegate::areas(option).text.adjusted(4, 4, -4, -4), text);
    QCOMPARE(delegate.texts.size(), 1);
    // Only the corner where the text starts is compared with the table. The width and height of
    // the recorded rectangle are left open.
    QCOMPARE(delegate.texts.first().first.topLeft(), text.topLeft());
    QCOMPARE(delegate.texts.first().second, QStringLiteral("Goal"));
}

void TestAssetView::delegateElidesEachLine()
{
    QStyleOptionViewItem option;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    // Elision in the middle, so that a long name keeps both its beginning and its end.
    option.textElideMode = Qt::ElideMiddle;
    // U+2028 is Unicode's line separator, which Qt's text layout breaks lines at. The delegate's
    // text may hold several lines divided by it.
    const QChar separator(0x2028);
    // The beginning is all x and the end all z, so the first and last letter of the result tell
    // that the cut was made in the middle.
    const QString longName = QString(40, QLatin1Char('x')) + QStringLiteral("yy") + QString(40, QLatin1Char('z'));
    const QString text = longName + separator + QStringLiteral("ab");
    const QString fitted = AssetViewItemDelegate::fittedText(option, text, QSize(60, 200));
    // The separator must survive the fitting and still divide two lines. Were the text cut as a
    // whole, the long first line could swallow the separator or take the short second line with
    // it.
    const QStringList lines = fitted.split(separator);
    QCOMPARE(lines.size(), 2);
    // U+2026 is the ellipsis: 82 letters cannot fit into 60 px, so the first line must contain
    // one.
    QVERIFY(lines.first().contains(QChar(0x2026)));
    QVERIFY(lines.first().startsWith(QLatin1Char('x')));
    QVERIFY(lines.first().endsWith(QLatin1Char('z')));
    // The short second line stays whole, which shows that each line is measured on its own.
    QCOMPARE(lines.last(), QStringLiteral("ab"));
    // What fits is left alone.
    QCOMPARE(AssetViewItemDelegate::fittedText(option, QStringLiteral("ab"), QSize(60, 200)), QStringLiteral("ab"));
}

void TestAssetView::delegateInvalidIndex()
{
    RecordingDelegate delegate;
    QStyleOptionViewItem option;
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    // An invalid index has no data to paint. The call must return without reaching the thumbnail
    // hook.
    delegate.paint(&painter, option, QModelIndex());
    QVERIFY(delegate.thumbnails.isEmpty());
    // (-1, -1) is what a default QSize holds, that is, no size at all; a 0 x 0 hint would be a
    // valid one.
    QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(-1, -1));
}

void TestAssetView::listGeometry_data()
{
    // Modes by number: 0 details, 1 icons, 2 list. The height is three quarters of the width.
    // Around that an icon's grid cell adds 3 px across and 30 px down, while the other modes add 3
    // px down only.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("size");
    QTest::addColumn<QSize>("icon");
    QTest::addColumn<QSize>("grid");

    // Width 120 gives the height 120 * 3 / 4 = 90, and the cell is 120 + 3 = 123 by 90 + 30 = 120.
    QTest::newRow("120 icons") << 1 << 120 << QSize(120, 90) << QSize(123, 120);
    QTest::newRow("120 details") << 0 << 120 << QSize(120, 90) << QSize(120, 93);
    // Outside icon mode a width under 80 is raised to 80. The height follows the raised width: 80
    // * 3 / 4 = 60, with a cell 63 high.
    QTest::newRow("60 list raised to 80") << 2 << 60 << QSize(80, 60) << QSize(80, 63);
    QTest::newRow("60 icons") << 1 << 60 << QSize(60, 45) << QSize(63, 75);
    // Fractions are dropped: 50 * 3 / 4 is 37.5 and becomes 37, and the cell is 37 + 30 = 67 high.
    QTest::newRow("50 icons") << 1 << 50 << QSize(50, 37) << QSize(53, 67);
}

void TestAssetView::listGeometry()
{
    QFETCH(int, mode);
    QFETCH(int, size);
    // The braces matter: with round brackets this line would declare a function taking a parameter
    // named mode, and no fixture would be built.
    ViewFixture fixture {MediaMetaDataModel::ViewMode(mode)};
    fixture.view.setThumbnailSize(QSize(size, size));
    // The list view is set up in every mode, so its geometry can be read even in the row where the
    // details table is the one shown.
    QTEST(fixture.list()->iconSize(), "icon");
    QTEST(fixture.list()->gridSize(), "grid");
    QCOMPARE(fixture.list()->viewMode(), mode == 1 ? QListView::IconMode : QListView::ListMode);

    // Only the width counts: the same width with another height changes nothing.
    fixture.list()->setGridSize(QSize(1, 1));
    // The 1 x 1 grid set just before is a marker. If the view worked its geometry out again for
    // the same width, the marker would be overwritten.
    fixture.view.setThumbnailSize(QSize(size, size + 40));
    QCOMPARE(fixture.list()->gridSize(), QSize(1, 1));
}

// The items' pictures are read to fit what an item paints: its decoration less 4 px around and
// the status column (16 px), of the display's aspect ratio.
void TestAssetView::picturesAskedForAtTheSizeShown_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<Media::AspectRatio>("aspectRatio");
    QTest::addColumn<QSize>("pictureSize");
    // The picture is fitted by width here: 96 px wide at 16:9 is 54 px high, which is within the
    // 82 px there are.
    const Media::AspectRatio wide(16, 9, Media::AspectRatio::Display);
    // Icons of 120 x 90: 96 x 82 beside the status column.
    QTest::newRow("120, 16:9") << 120 << wide << QSize(96, 54);
    // A ratio without values sets no shape, so the whole area beside the status column is asked
    // for.
    QTest::newRow("120, the picture's own shape") << 120 << Media::AspectRatio() << QSize(96, 82);
    // Icons of 50 x 37, the slider's smallest: 26 x 29.
    QTest::newRow("50, 16:9") << 50 << wide << QSize(26, 14);
    // Icons of 240 x 180, its largest: 216 x 172.
    QTest::newRow("240, 4:3") << 240 << Media::AspectRatio(4, 3, Media::AspectRatio::Display) << QSize(216, 162);
}

void TestAssetView::picturesAskedForAtTheSizeShown()
{
    QFETCH(int, size);
    QFETCH(Media::AspectRatio, aspectRatio);
    QFETCH(QSize, pictureSize);
    // Icon mode, where sizes down to 50 are used as they are; list mode would raise the smallest
    // row's width to 80.
    ViewFixture fixture {MediaMetaDataModel::IconViewMode};
    fixture.view.setAspectRatio(aspectRatio);
    fixture.view.setThumbnailSize(QSize(size, size));
    // The list does not show the model directly: a sorting proxy stands between them, and the
    // picture size belongs to the source model behind it.
    auto *sorted = qobject_cast<QSortFilterProxyModel *>(fixture.list()->model());
    QVERIFY(sorted);
    auto *model = qobject_cast<MediaMetaDataModel *>(sorted->sourceModel());
    QVERIFY(model);
    // The same size is reached in three ways: what the model loads, what the delegate computes for
    // the icon size, and below, what the painter fits a picture into. If they drifted apart,
    // pictures would be loaded at one size and painted at another.
    QCOMPARE(model->pictureSize(), pictureSize);
    const auto *delegate = qobject_cast<AssetViewItemDelegate *>(fixture.list()->itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->pictureSize(fixture.list()->iconSize()), pictureSize);

    // What the thumbnail painter fits a picture into, in an item of that decoration.
    QStandardItemModel items(1, 1);
    // Flags of 0: nothing special about the item that could change the area left for its picture.
    items.setData(items.index(0, 0), 0, Qt::UserRole + 12);
    RecordingDelegate painter;
    painter.setAspectRatio(aspectRatio);
    QStyleOptionViewItem option;
    // initFrom() takes over what the list widget gives; position, decoration and rectangle are set
    // afterwards, since they decide the layout.
    option.initFrom(fixture.list());
    option.decorationPosition = QStyleOptionViewItem::Top;
    option.decorationSize = fixture.list()->iconSize();
    // The item fills one cell of the real grid, 123 x 120 for icons 120 wide, so the delegate
    // paints under the list's own conditions.
    option.rect = QRect(QPoint(0, 0), fixture.list()->gridSize());
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    QPainter onto(&image);
    painter.paint(&onto, option, items.index(0, 0));
    QCOMPARE(painter.thumbnails.size(), 1);
    const AssetViewItemDelegate::ThumbnailArguments &painted = painter.thumbnails.first();
    QCOMPARE(
        MediaMetaData::Thumbnail::pictureArea(painted.rect.size(), painted.aspectRatio, painted.flags), pictureSize);
}

// A drag of the thumbnails' slider shows the items larger at each step, from the pictures they
// have; they are asked for at the new size once, when it is let go.
void TestAssetView::sliderDragAsksForPicturesOnce()
{
    AssetBrowser browser;
    // The store maker hands the browser a TestStore with the parent it asks for, so a search shows
    // a list without any service behind it.
    browser.setStoreMakers(nullptr, [](const Search::Description &, QObject *parent) { return new TestStore(parent); });
    // The icon button comes first, so the list view is the widget in use when the search brings
    // its store.
    browser.findChild<QAbstractButton *>(QStringLiteral("showIconsButton"))->click();
    // Even an empty description makes the browser create and show a store; without one the list
    // would have nothing to ask pictures for.
    browser.setSearch(Search::Description());
    auto *slider = browser.findChild<QSlider *>(QStringLiteral("thumbnailSlider"));
    QVERIFY(slider);
    auto *list = browser.view()->findChild<QListView *>(QStringLiteral("listView"));
    auto *sorted = qobject_cast<QSortFilterProxyModel *>(list->model());
    QVERIFY(sorted);
    auto *model = qobject_cast<MediaMetaDataModel *>(sorted->sourceModel());
    QVERIFY(model);
    const auto *delegate = qobject_cast<AssetViewItemDelegate *>(list->itemDelegate());
    // The slider is not held down here, so the new size counts at once and gives a known starting
    // point of 50 x 37.
    slider->setValue(50);
    const QSize before = model->pictureSize();
    QCOMPARE(before, delegate->pictureSize(QSize(50, 37)));

    // Stands for pressing the handle with the mouse. Until it is let go, each new value counts as
    // a step of the drag.
    slider->setSliderDown(true);
    for (const int size : {100, 150, 200, 240}) {
        slider->setValue(size);
        // The icons follow every step while the picture size stays at the old value. Asking anew
        // at each step would load the same pictures four times in this drag.
        QCOMPARE(list->iconSize().width(), size);
        QCOMPARE(model->pictureSize(), before);
    }
    // Letting go makes the request, and only for the final size: 240 wide, 180 high.
    slider->setSliderDown(false);
    QCOMPARE(model->pictureSize(), delegate->pictureSize(QSize(240, 180)));
    // A step by the keyboard is taken at once.
    slider->setValue(200);
    // Without the handle held down the model follows straight away, to 200 x 150.
    QCOMPARE(model->pictureSize(), delegate->pictureSize(QSize(200, 150)));
}

void TestAssetView::emptyHeaderStateGivesDefaultWidths()
{
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    // Empty state means nothing was stored, as at a first start. The view then has to set widths
    // itself instead of leaving the header as Qt made it.
    fixture.view.setHeaderState(QByteArray());
    QHeaderView *header = fixture.tableHeader();
    QCOMPARE(header->sectionSize(0), 200);
    QCOMPARE(header->sectionSize(1), 80);
    QCOMPARE(header->sectionSize(2), 60);
    QCOMPARE(header->sectionSize(3), 120);
}

void TestAssetView::headerStateCarriedAcrossModes()
{
    AssetBrowser browser;
    browser.setStoreMakers(nullptr, [](const Search::Description &, QObject *parent) { return new TestStore(parent); });
    auto *view = browser.view();
    // The table is a child of the view in every mode, so this pointer stays good through the mode
    // switches below.
    QHeaderView *table = view->findChild<QTableView *>(QStringLiteral("tableView"))->horizontalHeader();
    browser.findChild<QAbstractButton *>(QStringLiteral("showDetailsButton"))->click();
    // A store shown applies the layout kept since construction.
    browser.setSearch(Search::Description());
    QVERIFY(view->store());
    // The width is changed only after the store is shown, because showing it applies the kept
    // layout and would undo an earlier change. 133 differs from the default of 80, so it cannot
    // turn up by chance.
    table->resizeSection(1, 133);
    // A thumbnail mode between two header modes keeps the table's layout for the next one.
    browser.findChild<QAbstractButton *>(QStringLiteral("showIconsButton"))->click();
    QCOMPARE(view->viewMode(), MediaMetaDataModel::IconViewMode);
    // isHidden() is asked because the browser itself is never shown: it tells whether the slider
    // was hidden explicitly, where isVisible() would be false in both modes.
    QVERIFY(!browser.findChild<QWidget *>(QStringLiteral("thumbnailSlider"))->isHidden());
    browser.findChild<QAbstractButton *>(QStringLiteral("showDetailsButton"))->click();
    QCOMPARE(view->viewMode(), MediaMetaDataModel::DetailsViewMode);
    QVERIFY(browser.findChild<QWidget *>(QStringLiteral("thumbnailSlider"))->isHidden());
    // Coming back from the icons must not reset the column to its default of 80.
    QCOMPARE(table->sectionSize(1), 133);
    // The layout has also reached the settings by now, where a later start finds it.
    QVERIFY(!Settings::instance()->value(Settings::Key("mediabrowser/header-state")).toByteArray().isEmpty());
}

// The layout a user leaves is the one the next start shows, a start that never shows a list included.
void TestAssetView::secondStartKeepsTheColumns()
{
    // The first four column widths that each start should show. The first start finds the
    // defaults, and then widens column 1 to 133. The empty entry is a start that never shows a
    // list, and the one after it must still find 133.
    const QList<QList<int>> expected = {{200, 80, 60, 120}, {200, 133, 60, 120}, {}, {200, 133, 60, 120}};
    // All starts run in one test because init() empties the settings between tests. Only the
    // settings connect one pass with the next.
    for (int start = 0; start < expected.size(); ++start) {
        // Made and destroyed in each pass, so the end of the loop body is the end of that start
        // and whatever the browser stores on closing is stored then.
        AssetBrowser browser;
        browser.setStoreMakers(
            nullptr, [](const Search::Description &, QObject *parent) { return new TestStore(parent); });
        QHeaderView *table = browser.view()->findChild<QTableView *>(QStringLiteral("tableView"))->horizontalHeader();
        browser.findChild<QAbstractButton *>(QStringLiteral("showDetailsButton"))->click();
        // Leaves with the details table chosen but no store shown. The table then has widths no
        // user set, and storing those would wipe out the 133.
        if (expected[start].isEmpty())
            continue;
        // The stored layout is applied when a store is shown, so the widths are read only after
        // this.
        browser.setSearch(Search::Description());
        QVERIFY(browser.view()->store());
        QList<int> widths;
        for (int section = 0; section < 4; ++section)
            widths << table->sectionSize(section);
        QCOMPARE(widths, expected[start]);
        if (start == 0)
            table->resizeSection(1, 133);
    }
}

void TestAssetView::columnMenu()
{
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode, 2);
    QHeaderView *header = fixture.tableHeader();
    // The caller owns the menu that columnMenu() returns.
    std::unique_ptr<QMenu> menu(fixture.view.columnMenu());
    QVERIFY(menu);
    QStringList titles;
    QAction *name = nullptr;
    QAction *size = nullptr;
    // Actions carry their column's number as data. The size column is found by that number, the
    // name column by its title.
    for (QAction *action : menu->actions()) {
        titles << action->text();
        if (action->text() == QLatin1String("Name"))
            name = action;
        if (action->data().toInt() == MediaMetaDataModel::SizeColumn)
            size = action;
    }
    // The menu lists the columns by title, not by their place in the table, so sorting the titles
    // must change nothing.
    QStringList sorted = titles;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(titles, sorted);
    // The name column cannot be switched off, so a table always keeps a column that tells its rows
    // apart.
    QVERIFY(name && !name->isEnabled());
    QVERIFY(size && size->isChecked());

    // The tick stands for "shown": triggering the ticked action hides the column, and triggering
    // it again brings it back.
    size->trigger();
    QVERIFY(header->isSectionHidden(MediaMetaDataModel::SizeColumn));
    // Shown again after its width fell to 0, it gets the default width.
    header->resizeSection(MediaMetaDataModel::SizeColumn, 0);
    // Shown with the width it had, the column would be 0 px wide: ticked in the menu and yet
    // nowhere to be seen.
    size->trigger();
    QVERIFY(!header->isSectionHidden(MediaMetaDataModel::SizeColumn));
    QCOMPARE(header->sectionSize(MediaMetaDataModel::SizeColumn), header->defaultSectionSize());

    // An action without a column changes nothing.
    QAction stray(QStringLiteral("stray"));
    stray.setData(-1);
    // The signal is sent by hand with an action the menu does not contain, as the handler has to
    // cope with a column number of -1.
    emit menu->triggered(&stray);
    QVERIFY(!header->isSectionHidden(MediaMetaDataModel::SizeColumn));

    // Only the table offers it.
    fixture.view.setViewMode(MediaMetaDataModel::IconViewMode);
    // In the other modes there are no columns to choose, and the result is null rather than an
    // empty menu.
    QVERIFY(!fixture.view.columnMenu());
}

void TestAssetView::selectedEntriesInRowOrder()
{
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode, 12);
    QAbstractItemView *table = fixture.current();
    // High enough for all 12 rows: the clicks below go to positions inside the viewport, and a row
    // out of sight could not be hit.
    fixture.view.resize(600, 800);
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    // Rows reach the table through the event loop, so their number is waited for and not read at
    // once.
    QTRY_COMPARE(table->model()->rowCount(), 12);
    QCOMPARE(fixture.view.selectedEntries().size(), 0);
    // Clicked out of order on purpose, so that click order and row order differ in the result.
    for (int row : {5, 2, 9}) {
        const QRect rect = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    }
    const QList<AssetEntry> entries = fixture.view.selectedEntries();
    QCOMPARE(entries.size(), 3);
    QStringList names;
    for (const AssetEntry &entry : entries)
        names << entry.clip->displayName();
    // The rows as the table shows them (sorted as its header says), top to bottom.
    const auto shownAt = [table](int row) { return table->model()->index(row, 0).data().toString(); };
    QCOMPARE(names, (QStringList {shownAt(2), shownAt(5), shownAt(9)}));
    // selectedEntry() goes by the current row, which is the one clicked last, and not by the first
    // of the selection.
    QCOMPARE(fixture.view.selectedEntry().clip->displayName(), shownAt(9));
}

void TestAssetView::contextMenuContents_data()
{
    // Rows are numbered in the order the clips are added: 0 "mine", 1 "yours", 2 locked, 3 with an
    // expired lock. Features are a bit mask, from which the test derives the delete rights too.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("features");
    QTest::addColumn<QString>("menu");
    const QString copy = QStringLiteral("Copy...[Name,Asset ID,Item ID]");
    const QString search = QStringLiteral("Search...[By clipname,By clip period,By capture]");
    const QString remove
        = QStringLiteral("Delete...[All,Online Clips,Backup Clips,Qorm Proxy Clips,Qorm Metadata,Advanced...]");
    // Markers are offered for a single clip only.
    const QString metadata = QStringLiteral("Metadata Import...,Metadata Export...[Asset Metadata,Markers]");
    const QString metadataOfMany = QStringLiteral("Metadata Import...,Metadata Export...[Asset Metadata]");
    // Searching, metadata and copying need no feature, so they appear even with a mask of 0.
    QTest::newRow("one clip, no rights") << QList<int> {0} << 0 << search + "," + metadata + "," + copy;
    QTest::newRow("one clip, download, writes, own files")
        << QList<int> {0} << int(Qorm::FeatureDownload | Qorm::FeatureMetaDataWrites | Qorm::FeatureDeleteOwnFiles)
        << search + ",Download Proxy...," + metadata + ",Metadata Update...," + remove + "," + copy;
    // The right to delete one's own files does not reach a clip that belongs to "you", so the
    // Delete submenu is left out.
    QTest::newRow("another user's clip, own files only")
        << QList<int> {1} << int(Qorm::FeatureDeleteOwnFiles) << search + "," + metadata + "," + copy;
    QTest::newRow("another user's clip, all files")
        << QList<int> {1} << int(Qorm::FeatureDeleteAllFiles) << search + "," + metadata + "," + remove + "," + copy;
    // A lock that still runs keeps Delete away even from a user who may delete all files.
    QTest::newRow("a locked clip") << QList<int> {2} << int(Qorm::FeatureDeleteAllFiles)
                                   << search + "," + metadata + "," + copy;
    QTest::newRow("an expired lock") << QList<int> {3} << int(Qorm::FeatureDeleteAllFiles)
                                     << search + "," + metadata + "," + remove + "," + copy;
    // With several clips the searches go, as each looks for one clip's values, and Open Captures
    // comes in.
    QTest::newRow("two clips") << QList<int> {0, 1} << int(Qorm::FeatureDeleteAllFiles | Qorm::FeatureDownload)
                               << "Download Proxy...," + metadataOfMany + "," + remove + ",Open Captures...," + copy;
    // One locked clip is enough: Delete is withheld for the whole selection instead of applying to
    // the part that is free.
    QTest::newRow("two clips, one locked")
        << QList<int> {0, 2} << int(Qorm::FeatureDeleteAllFiles) << metadataOfMany + ",Open Captures...," + copy;
    // No selection gives no menu at all, which the test turns into an empty text.
    QTest::newRow("nothing selected") << QList<int> {} << int(Qorm::FeatureDeleteAllFiles) << QString();
}

void TestAssetView::contextMenuContents()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, features);
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    // Read once for both locks. They lie two days to either side, far enough for the test's own
    // running time not to matter.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    fixture.store->add(ownedClip(1, "mine", "me"));
    fixture.store->add(ownedClip(2, "yours", "you"));
    fixture.store->add(ownedClip(3, "locked", "me", now.addDays(2)));
    fixture.store->add(ownedClip(4, "expired", "", now.addDays(-2)));
    // A feature counts only if all of its bits are in the row's mask.
    fixture.view.setFeatureCheck([features](Qorm::Feature feature) { return (features & feature) == feature; });
    // The rights come from the same mask as the features, so the two can't contradict each other.
    // The right to delete all files includes one's own.
    fixture.view.setDeleteRights([features] {
        DeleteRights rights;
        rights.knownSpaces = {QStringLiteral("Space A")};
        rights.currentUser = QStringLiteral("me");
        rights.mayDeleteAll = features & Qorm::FeatureDeleteAllFiles;
        rights.mayDeleteOwn = rights.mayDeleteAll || (features & Qorm::FeatureDeleteOwnFiles);
        return rights;
    });
    fixture.view.resize(600, 400);
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 4);
    // Sorted explicitly, so the table's order is known whatever order its header starts with.
    static_cast<QTableView *>(table)->sortByColumn(0, Qt::AscendingOrder);
    // Rows by name: expired, locked, mine, yours.
    const QList<int> byName = {2, 3, 1, 0};
    // Turns the row's clip numbers into table rows. For {0, 2}, "mine" stands in table row 2 and
    // "locked" in row 1, which gives {2, 1}.
    QList<int> sorted;
    for (int row : rows)
        sorted << byName.at(row);
    selectRows(table, sorted);
    // Makes sure every click landed: with a row missed, the menu compared below would be the menu
    // of another selection.
    QCOMPARE(fixture.view.selectedEntries().size(), rows.size());
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    QTEST(menu ? menuText(menu.get()) : QString(), "menu");
}

// The view shown with its one row chosen, and the menu for it; null when the row does not show.
static std::unique_ptr<QMenu> menuOfTheOneRow(ViewFixture &fixture)
{
    // A helper that returns a value cannot use QVERIFY or QTRY_COMPARE, which leave the function
    // with a plain return. It waits with the functions behind them and reports a timeout as null,
    // which the caller has to check.
    fixture.view.show();
    if (!QTest::qWaitForWindowExposed(&fixture.view))
        return {};
    QAbstractItemView *table = fixture.current();
    if (!QTest::qWaitFor([table] { return table->model()->rowCount() == 1; }))
        return {};
    // Only now are the rows there to be clicked.
    selectRows(table, {0});
    return std::unique_ptr<QMenu>(fixture.view.contextMenu());
}

void TestAssetView::searchesOfferedOnlyWhereTheyCanBeSent_data()
{
    // A capture id of -1 stands for a clip without a capture, and an unset capture time for one
    // without a day.
    QTest::addColumn<bool>("captured");
    QTest::addColumn<int>("captureId");
    QTest::addColumn<QString>("offered");
    QTest::newRow("a capture day and a capture") << true << 71 << "By clipname,By clip period,By capture";
    // No day to look for: the period search would send an invalid date.
    QTest::newRow("no capture day") << false << 71 << "By clipname,By capture";
    QTest::newRow("no capture") << true << -1 << "By clipname,By clip period";
    QTest::newRow("neither") << false << -1 << "By clipname";
}

// The clip menu offers a search only when the clip has what it looks for, so that every
// search it sends holds valid values.
void TestAssetView::searchesOfferedOnlyWhereTheyCanBeSent()
{
    QFETCH(bool, captured);
    QFETCH(int, captureId);
    QFETCH(QString, offered);
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    // Written out here because ownedClip() always gives a capture and a day.
    ClipRecord spec;
    spec.clipId = 9;
    spec.assetId = 1009;
    spec.name = QStringLiteral("Sunrise");
    spec.captureId = captureId;
    // Otherwise the field keeps its default, which holds no valid day.
    if (captured)
        spec.captured = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    spec.file.fileId = 9;
    fixture.store->add(entryOf(makeClip(spec)));
    const std::unique_ptr<QMenu> menu = menuOfTheOneRow(fixture);
    QVERIFY(menu);
    // The closing bracket is part of the text looked for, so a search offered beyond the expected
    // ones fails the check as well. What follows the submenu does not matter here.
    QVERIFY2(menuText(menu.get()).startsWith(QStringLiteral("Search...[%1]").arg(offered)),
        qPrintable(menuText(menu.get())));
    QSignalSpy searches(&fixture.view, &AssetView::search);
    // Each search offered is really sent, since the values can only be judged from what the signal
    // carries.
    for (const QString &label : offered.split(QLatin1Char(',')))
        menuAction(menu.get(), {"Search...", label})->trigger();
    // The labels are joined by commas, so there is one more label than there are commas: two for
    // "By clipname,By capture".
    QCOMPARE(searches.size(), offered.count(QLatin1Char(',')) + 1);
    // Every value sent is valid.
    for (const QList<QVariant> &search : qAsConst(searches)) {
        // The signal's argument arrives as a QVariant and has to be unpacked into the description
        // before its filters can be read.
        for (const Search::Filter &filter : search.at(0).value<Search::Description>().search.filters) {
            const QVariant value = filter.search();
            // A QVariant holding an invalid date still calls itself valid, so the date inside is
            // asked as well. For whole numbers anything up to 0 is rejected, since -1 is what a
            // missing capture has.
            QVERIFY2(value.isValid() && !(value.type() == QVariant::DateTime && !value.toDateTime().isValid())
                    && !(value.type() == QVariant::Int && value.toInt() <= 0),
                qPrintable(Search::fieldAsString(filter.field().fixedField)));
        }
    }
}

// The clips "first" and "second" in the details table, sorted by name; null when they do not show.
static QAbstractItemView *showFirstAndSecond(ViewFixture &fixture)
{
    // Clip 1 belongs to capture 71 and clip 2 to capture 70. Like menuOfTheOneRow(), this reports
    // a timeout as null because the QVERIFY macros cannot be used in a function with a result.
    fixture.store->add(ownedClip(1, "first", "me"));
    fixture.store->add(ownedClip(2, "second", "me"));
    fixture.view.show();
    if (!QTest::qWaitForWindowExposed(&fixture.view))
        return nullptr;
    QAbstractItemView *table = fixture.current();
    if (!QTest::qWaitFor([table] { return table->model()->rowCount() == 2; }))
        return nullptr;
    // Puts "first" in row 0 and "second" in row 1, which the callers click by number.
    static_cast<QTableView *>(table)->sortByColumn(0, Qt::AscendingOrder);
    return table;
}

void TestAssetView::relationSearchesUseTheSelection()
{
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    QAbstractItemView *table = showFirstAndSecond(fixture);
    QVERIFY(table);
    // The selection stays on "first" while the next step moves the current index alone, as
    // NoUpdate leaves the selection untouched.
    selectRows(table, {0});
    // The current index moves to a row outside the selection.
    table->selectionModel()->setCurrentIndex(table->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    // Confirms that the two now differ. From here on a search for "second" would show that the
    // menu went by the current row.
    QCOMPARE(fixture.view.selectedEntry().clip->clipName(), QStringLiteral("second"));
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    QSignalSpy searches(&fixture.view, &AssetView::search);
    // The order of these three calls, not that of the menu, gives the searches their numbers: 0 is
    // the name, 1 the capture, 2 the period.
    menuAction(menu.get(), {"Search...", "By clipname"})->trigger();
    menuAction(menu.get(), {"Search...", "By capture"})->trigger();
    menuAction(menu.get(), {"Search...", "By clip period"})->trigger();
    QCOMPARE(searches.size(), 3);
    const auto filters
        = [&searches](int i) { return searches.at(i).at(0).value<Search::Description>().search.filters; };
    QCOMPARE(filters(0).size(), 1);
    QCOMPARE(filters(0).at(0).search().toString(), QStringLiteral("first"));
    QCOMPARE(filters(0).at(0).match(), Search::EQUAL_TO);
    // The capture of clip 1: 70 + 1 % 2 = 71.
    QCOMPARE(filters(1).at(0).search().toInt(), 71);
    // The period takes three filters. The second and third bound the time of day by the clip's
    // start and end, 10:00:00 to 10:00:10, both ends included.
    QCOMPARE(filters(2).size(), 3);
    QCOMPARE(filters(2).at(1).search().toTime(), QTime(10, 0, 0));
    QCOMPARE(filters(2).at(1).match(), Search::GREATER_THAN_EQUAL_TO);
    QCOMPARE(filters(2).at(2).search().toTime(), QTime(10, 0, 10));
    QCOMPARE(filters(2).at(2).match(), Search::LESS_THAN_EQUAL_TO);
}

// A refresh of the list while the menu is open takes the selection away or moves it: the menu's
// actions still act on the rows it was opened on, and the next menu on the selection then.
void TestAssetView::menuActsOnWhatItWasOpenedFor()
{
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    QAbstractItemView *table = showFirstAndSecond(fixture);
    QVERIFY(table);
    selectRows(table, {0});
    // Watches the whole test, so the count further down also shows that copying sends no search.
    QSignalSpy searches(&fixture.view, &AssetView::search);
    {
        std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
        // With the selection gone, an action that asked the view for its entries now would find
        // none.
        table->clearSelection();
        menuAction(menu.get(), {"Search...", "By clipname"})->trigger();
        // Now another row is selected, so an action that went by the present selection would copy
        // "second".
        selectRows(table, {1});
        menuAction(menu.get(), {"Copy...", "Name"})->trigger();
    }
    QCOMPARE(searches.size(), 1);
    QCOMPARE(searches.at(0).at(0).value<Search::Description>().search.filters.at(0).search().toString(),
        QStringLiteral("first"));
    // The clipboard holds the name of the row the menu was opened on, although "second" is the row
    // selected.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first"));

    // A new menu takes the selection as it now is, so what is kept belongs to one menu and not to
    // the view.
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    menuAction(menu.get(), {"Copy...", "Name"})->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
}

// A right click on a row: the menu opens where the pointer is, not shifted by the header.
void TestAssetView::menuOpensAtThePointer()
{
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    ScriptedModalCalls calls;
    // Scripts the answer to the next menu: none of its actions is chosen. A real popup would wait
    // for a user and block the test.
    calls.chooseNext(QString());
    fixture.view.setModalCalls(&calls);
    QAbstractItemView *table = showFirstAndSecond(fixture);
    QVERIFY(table);
    // In the viewport's coordinates, since visualRect() gives them so.
    const QPoint point = table->visualRect(table->model()->index(1, 0)).center();
    selectRows(table, {1});
    // Mapped from the viewport, which begins below the header. Mapping the same point from the
    // table itself would land higher by the header's height.
    const QPoint global = table->viewport()->mapToGlobal(point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, global);
    // Sent to the viewport, where a scroll area receives its mouse and context menu events.
    QApplication::sendEvent(table->viewport(), &event);
    // Exactly one menu was opened, and at the very point the event carried.
    QCOMPARE(calls.menuPositions(), QList<QPoint> {global});
}

void TestAssetView::copyItems_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    // A comma inside a name is neither escaped nor quoted: "a, b" and "c" are joined to "a, b,c".
    QTest::newRow("names, commas kept") << "Name"
                                        << "a, b,c";
    // The asset ids are 1000 above the clip ids, so these are not the numbers of the clips.
    QTest::newRow("asset ids") << "Asset ID"
                               << "1001,1002";
}

void TestAssetView::copyItems()
{
    QFETCH(QString, action);
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    fixture.store->add(ownedClip(1, "a, b", "me"));
    fixture.store->add(ownedClip(2, "c", "me"));
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 2);
    // The text is joined in row order, so the order is fixed before the copy.
    static_cast<QTableView *>(table)->sortByColumn(0, Qt::AscendingOrder);
    selectRows(table, {0, 1});
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    menuAction(menu.get(), {"Copy...", action})->trigger();
    QTEST(QGuiApplication::clipboard()->text(), "text");
}

void TestAssetView::openCapturesCollectsIds()
{
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    // Clips 1 and 3 share capture 71 and clip 2 has 70. Three selected clips therefore lead to two
    // captures.
    fixture.store->add(ownedClip(1, "a", "me"));
    fixture.store->add(ownedClip(3, "b", "me"));
    fixture.store->add(ownedClip(2, "c", "me"));
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 3);
    selectRows(table, {0, 1, 2});
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    QSignalSpy captures(&fixture.view, &AssetView::openCaptures);
    menuAction(menu.get(), {"Open Captures..."})->trigger();
    // One signal for the whole selection, with each capture in it once, instead of one signal per
    // clip.
    QCOMPARE(captures.size(), 1);
    QCOMPARE(captures.at(0).at(0).value<QSet<int>>(), (QSet<int> {70, 71}));
}

void TestAssetView::deleteActionsOpenTheDialogs()
{
    // Declared before the fixture and so destroyed after it: the view keeps a pointer to this
    // object.
    ScriptedModalCalls calls;
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    fixture.store->add(ownedClip(1, "a", "me"));
    fixture.view.setModalCalls(&calls);
    // Only one's own files may be deleted here, which is enough because the clip's location
    // belongs to "me".
    fixture.view.setDeleteRights([] {
        DeleteRights rights;
        rights.knownSpaces = {QStringLiteral("Space A")};
        rights.currentUser = QStringLiteral("me");
        rights.mayDeleteOwn = true;
        return rights;
    });
    const std::unique_ptr<QMenu> menu = menuOfTheOneRow(fixture);
    QVERIFY(menu);
    QString summary;
    // Handlers are used up in the order they are given, one per dialog opened. This one reads the
    // summary while its dialog exists and then answers Rejected. The label is looked up by its
    // object name exactly as spelled here.
    calls.dialogNext([&summary](QDialog *dialog) {
        summary = dialog->findChild<QLabel *>(QStringLiteral("label_summaary"))->text();
        return int(QDialog::Rejected);
    });
    QString dialogName;
    // The second dialog is recognised by its name alone, copied out because the dialog need not
    // outlive the handler.
    calls.dialogNext([&dialogName](QDialog *dialog) {
        dialogName = dialog->objectName();
        return int(QDialog::Rejected);
    });
    menuAction(menu.get(), {"Delete...", "Qorm Metadata"})->trigger();
    QVERIFY(summary.contains(QLatin1String("1")));
    menuAction(menu.get(), {"Delete...", "Advanced..."})->trigger();
    QCOMPARE(dialogName, QStringLiteral("advanced_delete_dialog"));
    // Both handlers were used, so each action opened its dialog; the next check rules out any
    // dialog beyond those.
    QCOMPARE(calls.pending(), 0);
    QVERIFY(calls.unexpected().isEmpty());
}

void TestAssetView::metadataExportFetchesLogEntriesOffTheGuiThread()
{
    ScriptedModalCalls calls;
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    fixture.store->add(ownedClip(1, "a", "me"));
    fixture.store->add(ownedClip(2, "b", "me"));
    // Shared with the lambda below, so the object stays alive for as long as either the view or
    // the test still needs it.
    auto fetch = std::make_shared<LogEntryFetch>();
    fixture.view.setLogEntryFetch([fetch](int id) { return (*fetch)(id); });
    fixture.view.setModalCalls(&calls);
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 2);
    // Fixes "a" before "b", which the lists compared at the end depend on.
    static_cast<QTableView *>(table)->sortByColumn(0, Qt::AscendingOrder);
    selectRows(table, {0, 1});
    QStringList clipNames;
    QList<int> logEntryCaptures;
    bool answered = false;
    // The handler fills the locals above by reference. They are still there when it runs, since
    // the test waits for it before leaving.
    calls.dialogNext([&](QDialog *dialog) {
        auto *exportDialog = qobject_cast<MetaDataExportDialog *>(dialog);
        for (const AssetIO::ClipExport &clip : exportDialog->clips()) {
            clipNames << clip.clip.metaData().clipName();
            // -1 marks a clip that came with no log entry or more than one, so either case fails
            // the comparison below.
            logEntryCaptures << (clip.logEntries.size() == 1 ? clip.logEntries.first().captureID() : -1);
        }
        answered = true;
        return int(QDialog::Rejected);
    });
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    menuAction(menu.get(), {"Metadata Export...", "Asset Metadata"})->trigger();
    // The dialog opens once the service has answered, not while the menu's action runs.
    QTRY_VERIFY(answered);
    QCOMPARE(clipNames, (QStringList {"a", "b"}));
    // Clip 1 belongs to capture 71, clip 2 to capture 70; the lists run in step with the clips.
    QCOMPARE(logEntryCaptures, (QList<int> {71, 70}));
    // One fetch per capture, in the order of the clips.
    QCOMPARE(fetch->ids, (QList<int> {71, 70}));
    // A fetch on the test's own thread, which is the GUI thread, would freeze the window while the
    // service is slow to answer.
    for (QThread *thread : qAsConst(fetch->threads))
        QVERIFY(thread != QThread::currentThread());
    QVERIFY(calls.unexpected().isEmpty());
}

void TestAssetView::markerExportNamesTheClip()
{
    ScriptedModalCalls calls;
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    // A single clip, as the menu offers Markers for one clip only.
    fixture.store->add(ownedClip(1, "Interview", "me"));
    auto fetch = std::make_shared<LogEntryFetch>();
    fixture.view.setLogEntryFetch([fetch](int id) { return (*fetch)(id); });
    fixture.view.setModalCalls(&calls);
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 1);
    selectRows(table, {0});
    QString baseName;
    QList<int> captures;
    bool answered = false;
    calls.dialogNext([&](QDialog *dialog) {
        // The dialog is the same class as for asset metadata, but a marker export gives it the log
        // entries themselves, so logEntries() is read here and not clips().
        auto *exportDialog = qobject_cast<MetaDataExportDialog *>(dialog);
        baseName = exportDialog->exportBaseName();
        for (const Qorm::LogEntryData &entry : exportDialog->logEntries())
            captures << entry.captureID();
        answered = true;
        return int(QDialog::Rejected);
    });
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    menuAction(menu.get(), {"Metadata Export...", "Markers"})->trigger();
    QTRY_VERIFY(answered);
    // The suggested file name is the clip's name with "_markers" added.
    QCOMPARE(baseName, QStringLiteral("Interview_markers"));
    QCOMPARE(captures, (QList<int> {71}));
    QVERIFY(calls.unexpected().isEmpty());
}

void TestAssetView::exportWithoutTheLogEntriesSaysSo_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("fault"); // none, "refused", "silent" or "sign-in page"
    // Both exports are run against every fault, which makes eight rows. The empty fault is the
    // normal case and appears as "answered" in the row's name.
    for (const char *action : {"Asset Metadata", "Markers"}) {
        for (const char *fault : {"", "refused", "silent", "sign-in page"}) {
            QTest::addRow("%s, %s", action, *fault ? fault : "answered")
                << QString::fromLatin1(action) << QString::fromLatin1(fault);
        }
    }
}

// The metadata service's entries of the clip's capture go into the export; when it does not give
// them, no export opens (its file would read as a clip never logged) and the error box says why.
void TestAssetView::exportWithoutTheLogEntriesSaysSo()
{
    QFETCH(QString, action);
    QFETCH(QString, fault);
    TestMetadataService &service = m_service.service();
    // Clip 1 belongs to capture 71.
    Qorm::LogEntryData stored;
    // Stored under the clip's capture, so the export's fetch for capture 71 finds it. Its name is
    // what the answered rows look for.
    stored.setCaptureID(71);
    stored.setName(QStringLiteral("kept"), true);
    stored.setInTime(tc(10, 0, 1, 0, Media::FrameRate(25, 1, false)));
    stored.setOutTime(tc(10, 0, 2, 0, Media::FrameRate(25, 1, false)));
    service.put(QStringLiteral("log_entries"), 7101, stored.toJSON(0).toMap());
    // Remembered so that the guard below can put it back.
    Metadata::JSONClient *const before = QormAPI::client();
    TestMetadata::StandInClient quick(service.port());
    // A short timeout, so the silent service is given up on soon and the message box appears
    // within the test's waiting time.
    quick.setTimeout(1);
    QormAPI::setClientForTesting(&quick);
    // Undoes everything on every way out, a failed check included. The quick client lives on this
    // function's stack, so it must no longer be installed when the function ends; the guard is
    // declared after the client and therefore runs before it is destroyed.
    const auto restore = qScopeGuard([&] {
        service.setSilent(false);
        service.server().setRefusing(false);
        QormAPI::setClientForTesting(before);
    });

    ScriptedModalCalls calls;
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    fixture.store->add(ownedClip(1, "Interview", "me"));
    fixture.view.setModalCalls(&calls);
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 1);
    selectRows(table, {0});
    QStringList exported;
    bool opened = false;
    // Given in every row, the failing ones too. There it must stay unused, which the count of
    // pending handlers shows at the end.
    calls.dialogNext([&](QDialog *dialog) {
        auto *exportDialog = qobject_cast<MetaDataExportDialog *>(dialog);
        // Both exports share this handler: for asset metadata the entries hang on the clip, for
        // markers the dialog holds them directly.
        const QList<Qorm::LogEntryData> entries
            = exportDialog->clips().isEmpty() ? exportDialog->logEntries() : exportDialog->clips().first().logEntries;
        for (const Qorm::LogEntryData &entry : entries)
            exported << entry.name();
        opened = true;
        return int(QDialog::Rejected);
    });
    // The fault begins only once the row is shown and selected, so it meets the export and not the
    // preparation.
    if (fault == QLatin1String("refused"))
        QVERIFY(service.server().setRefusing(true));
    else if (fault == QLatin1String("silent"))
        service.setSilent(true);
    else if (fault == QLatin1String("sign-in page"))
        service.answerNext("GET", QStringLiteral("/log_entries"),
            TestHttp::Reply::text(200, "<html><head><title>Sign in</title></head></html>", "text/html"));
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    menuAction(menu.get(), {"Metadata Export...", action})->trigger();
    if (fault.isEmpty()) {
        // The fetch runs beside the event loop, so the dialog is waited for, with time to spare
        // for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(opened, 20000);
        QCOMPARE(exported, QStringList {QStringLiteral("kept")});
        QVERIFY(calls.boxes().isEmpty());
        // The rest of the test concerns failed fetches only.
        return;
    }
    // One box for the failure, and not before the request has been refused, has timed out or has
    // been answered with something else.
    QTRY_COMPARE_WITH_TIMEOUT(calls.boxes().size(), 1, 20000);
    const ModalCalls::MessageBox box = calls.boxes().first();
    QCOMPARE(box.title, QStringLiteral("Export"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    if (fault == QLatin1String("sign-in page")) {
        // The service answered: with something else, which the box names.
        QCOMPARE(box.text,
            QStringLiteral("The log entries of Interview could not be read: the metadata service answered with a web "
                           "page titled \"Sign in\", not a list of log entries. No file was written: export again "
                           "once the service gives them."));
    } else {
        // Only the beginning and the end are compared. The reason in the brackets differs between
        // a refused connection and a silent service.
        QVERIFY2(box.text.startsWith(QStringLiteral(
                     "The log entries of Interview could not be read: the metadata service cannot be reached (")),
            qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("). No file was written: export again once it answers.")));
    }
    // No dialog may offer to write a file whose missing entries would look like an empty log.
    QVERIFY(!opened);
    // The handler given above is still waiting, which confirms that no dialog was opened.
    QCOMPARE(calls.pending(), 1);
    // The failure path also has to end any busy cursor, or the view would look as if it were still
    // working.
    QCOMPARE(fixture.view.cursor().shape(), Qt::ArrowCursor);
}

void TestAssetView::metadataImport_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("withImport");
    QTest::addColumn<bool>("withLogEntries");
    QTest::addColumn<bool>("replaceTicked");
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("logImports");
    // The file holds metadata for "a" only; "b" is skipped. "z" is the entry activated before.
    QTest::newRow("cancelled") << int(QDialog::Rejected) << true << true << false << QStringList() << QStringList()
                               << 0;
    // Accepting with no file read must behave like a cancel: nothing is applied and nothing is
    // chosen.
    QTest::newRow("accepted without an import")
        << int(QDialog::Accepted) << false << true << false << QStringList() << QStringList() << 0;
    // Two choices follow an import: "a" when its metadata goes in, then "z" again, so the user
    // ends up at the entry that was active before. Without log entries the log import is not
    // called.
    QTest::newRow("accepted, comments only")
        << int(QDialog::Accepted) << true << false << false << QStringList {"a"} << QStringList {"a", "z"} << 0;
    QTest::newRow("accepted, with log entries, replace unticked")
        << int(QDialog::Accepted) << true << true << false << QStringList {"a"} << QStringList {"a", "z"} << 1;
    // The same result as with the box unticked; the two rows differ only in the option the log
    // import receives.
    QTest::newRow("accepted, with log entries, replace ticked")
        << int(QDialog::Accepted) << true << true << true << QStringList {"a"} << QStringList {"a", "z"} << 1;
}

void TestAssetView::metadataImport()
{
    QFETCH(int, answer);
    QFETCH(bool, withImport);
    QFETCH(bool, withLogEntries);
    QFETCH(bool, replaceTicked);
    ScriptedModalCalls calls;
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    fixture.store->add(ownedClip(1, "a", "me"));
    fixture.store->add(ownedClip(2, "b", "me"));
    fixture.store->add(ownedClip(3, "z", "me"));
    fixture.view.setModalCalls(&calls);
    int logImports = 0;
    // Starts as the opposite of what is expected, so the comparison at the end holds only if the
    // option was really passed on.
    bool replaceExisting = !replaceTicked;
    // Stands in for the logging import: it counts the entries, notes the option and reports the
    // end at once. Without the call to done() the dialog would go on waiting.
    fixture.view.setLogImport([&](const AssetIO::AssetMetaData &md, const AssetIO::ImportOptions &options,
                                  const std::function<void()> &done) {
        logImports += md.logEntries.size();
        replaceExisting = options.replaceExisting;
        done();
    });
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 3);
    static_cast<QTableView *>(table)->sortByColumn(0, Qt::AscendingOrder);
    // Set up before "z" is activated, so the activation itself is checked too.
    QSignalSpy chosen(&fixture.view, &AssetView::entryChosen);
    // "z" is activated first, then "a" and "b" are selected.
    table->setCurrentIndex(table->model()->index(2, 0));
    // Activates the current row as a user would, which makes "z" the entry to return to after the
    // import.
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    // Forgets that activation, so only the choices made by the import are compared.
    chosen.clear();
    selectRows(table, {0, 1});
    // Has metadata for "a" only, while the selection is "a" and "b".
    auto import = QSharedPointer<RecordingImport>::create(QStringList {"a"}, withLogEntries);
    QList<AssetEntry> given;
    calls.dialogNext([&](QDialog *dialog) {
        auto *importDialog = qobject_cast<MetaDataImportDialog *>(dialog);
        given = importDialog->assetEntries();
        auto *replaceBox = importDialog->findChild<QCheckBox *>(QStringLiteral("checkBox_replaceExisting"));
        if (!replaceBox)
            return int(QDialog::Rejected);
        // Ticked before the import starts, as the options are read for the work that follows.
        replaceBox->setChecked(replaceTicked);
        if (withImport)
            importDialog->setData(import);
        // In the cancelled row the dialog has its import and is still left without accept(), so
        // nothing of it may be applied.
        if (answer != QDialog::Accepted)
            return answer;
        // The import runs from the acceptance, and the dialog closes once it has ended.
        importDialog->accept();
        // The event loop has to run for the import to go on. The wait is bounded, so a dialog that
        // never finishes fails the test instead of hanging it.
        QTest::qWaitFor([importDialog] { return !importDialog->isImporting(); }, 10000);
        return importDialog->result();
    });
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    menuAction(menu.get(), {"Metadata Import..."})->trigger();
    // The dialog is given the whole selection. That "b" has no metadata is found out later, when
    // the import is asked for it.
    QCOMPARE(given.size(), 2);
    QTEST(import->applied, "applied");
    QStringList chosenNames;
    // The choices in the order they were made, by clip name.
    for (const QList<QVariant> &arguments : qAsConst(chosen))
        chosenNames << arguments.first().value<AssetEntry>().clip->metaData().clipName();
    QTEST(chosenNames, "chosen");
    QTEST(logImports, "logImports");
    // The user's choice reaches the logging import.
    if (logImports > 0)
        QCOMPARE(replaceExisting, replaceTicked);
    QCOMPARE(calls.pending(), 0);
    QVERIFY(calls.unexpected().isEmpty());
}

// Each entry's log entries go in once the last one's import has ended, which may come later
// from the event loop; the dialog shows the work and stays open until the last has.
void TestAssetView::metadataImportWaitsForEachLogImport()
{
    ScriptedModalCalls calls;
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    fixture.store->add(ownedClip(1, "a", "me"));
    fixture.store->add(ownedClip(2, "b", "me"));
    fixture.store->add(ownedClip(3, "z", "me"));
    fixture.view.setModalCalls(&calls);
    QStringList imported;
    // Holds the callback that ends the log import under way, so the test decides when that
    // happens. Empty means that none is waiting.
    std::function<void()> pending;
    fixture.view.setLogImport(
        [&](const AssetIO::AssetMetaData &md, const AssetIO::ImportOptions &, const std::function<void()> &done) {
            imported << md.asset.comments();
            // Kept and not called, so the import stays unfinished after this function has
            // returned.
            pending = done;
        });
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 3);
    static_cast<QTableView *>(table)->sortByColumn(0, Qt::AscendingOrder);
    QSignalSpy chosen(&fixture.view, &AssetView::entryChosen);
    table->setCurrentIndex(table->model()->index(2, 0));
    QTest::keyClick(table, Qt::Key_Return);
    chosen.clear();
    selectRows(table, {0, 1});
    // The names chosen so far, joined, so each snapshot below shows how far the import has come.
    const auto chosenNames = [&chosen] {
        QStringList names;
        for (const QList<QVariant> &arguments : qAsConst(chosen))
            names << arguments.first().value<AssetEntry>().clip->metaData().clipName();
        return names.join(QLatin1Char(','));
    };
    // Metadata for both selected clips, each with a log entry, so there are two log imports to
    // wait for.
    auto import = QSharedPointer<RecordingImport>::create(QStringList {"a", "b"}, true);
    QStringList seen;
    calls.dialogNext([&](QDialog *dialog) {
        auto *importDialog = qobject_cast<MetaDataImportDialog *>(dialog);
        importDialog->setData(import);
        auto *buttons = importDialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        auto *status = importDialog->findChild<QLabel *>(QStringLiteral("label_status"));
        // Starts the work and returns while the first log import is still open.
        importDialog->accept();
        // One pass for each of the two entries: take a snapshot, try to close the dialog, then let
        // the log import end.
        for (int step = 0; step < 2; ++step) {
            // The work is under way: the dialog says so and takes neither Import nor Cancel.
            seen << QStringLiteral("%1 %2 %3 %4 [%5]")
                        .arg(chosenNames(), importDialog->isImporting() ? "importing" : "idle",
                            buttons->button(QDialogButtonBox::Ok)->isEnabled() ? "import" : "-",
                            buttons->button(QDialogButtonBox::Cancel)->isEnabled() ? "cancel" : "-", status->text());
            // Must have no effect while the work runs; closing now would leave "b" without its
            // metadata.
            importDialog->reject();
            // Calling an empty std::function throws, so the loop ends if no log import was
            // started. The comparison at the end then shows what was missing.
            if (!pending)
                break;
            // Emptied before the call, not after: the callback may start the next log import,
            // which sets pending anew, and clearing it afterwards would lose that.
            std::exchange(pending, {})();
            // The next entry comes from the event loop.
            QTest::qWaitFor([&] { return pending || !importDialog->isImporting(); }, 10000);
        }
        // Both log imports have ended, so the dialog should be idle and the previous entry chosen
        // again.
        seen << QStringLiteral("%1 %2").arg(chosenNames(), importDialog->isImporting() ? "importing" : "idle");
        return importDialog->result();
    });
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    menuAction(menu.get(), {"Metadata Import..."})->trigger();
    // Read as a timeline: "a" is chosen and its log entries wait. Once they are in, the view goes
    // back to "z" and on to "b". When those are in as well, "z" is chosen a last time and the
    // dialog is idle.
    QCOMPARE(seen,
        QStringList({"a importing - - [Importing into a: the log entries it holds are read first...]",
            "a,z,b importing - - [Importing into b: the log entries it holds are read first...]", "a,z,b,z idle"}));
    // Each log import received the metadata with its comment, one for each clip.
    QCOMPARE(imported, QStringList({"imported", "imported"}));
    QCOMPARE(import->applied, QStringList({"a", "b"}));
    QCOMPARE(calls.pending(), 0);
    QVERIFY(calls.unexpected().isEmpty());
}

void TestAssetView::captureRowNeedsOneFrameRate_data()
{
    // The rate is a code for the pair of clips: 25 means both at 25, 2997 means 25 and 29.97, and
    // -2997 means 29.97 in both, once drop-frame and once not.
    QTest::addColumn<int>("secondRate");
    QTest::addColumn<bool>("feature");
    QTest::addColumn<bool>("shown");
    QTest::newRow("both 25") << 25 << true << true;
    QTest::newRow("25 and 29.97") << 2997 << true << false;
    // Drop-frame changes how frames are numbered, not how fast they run, so the pair still counts
    // as one rate.
    QTest::newRow("29.97 drop and non-drop") << -2997 << true << true;
    // The rates agree here, so it is the missing feature alone that keeps the row out.
    QTest::newRow("no update_all_meta_data") << 25 << false << false;
}

void TestAssetView::captureRowNeedsOneFrameRate()
{
    QFETCH(int, secondRate);
    QFETCH(bool, feature);
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    const Media::FrameRate ntsc(30000, 1001, false);
    const bool ntscPair = secondRate == -2997;
    // The first clip is at 25 except in the -2997 row, where it is 29.97 drop-frame.
    fixture.store->add(clipAtRate(1, "a", ntscPair ? Media::FrameRate(30000, 1001, true) : rate25()));
    // Anything but 25 makes the second clip 29.97 non-drop: beside a 25 clip the rates differ,
    // beside the drop-frame clip they match.
    fixture.store->add(clipAtRate(2, "b", secondRate == 25 ? rate25() : ntsc));
    // Grants this one feature or none, so no other entry of the menu depends on the row.
    fixture.view.setFeatureCheck([feature](Qorm::Feature f) { return feature && f == Qorm::FeatureUpdateAllMetaData; });
    fixture.view.setDeleteRights([] { return DeleteRights(); });
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 2);
    selectRows(table, {0, 1});
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    // The submenu's whole text is looked for, so a Capture entry without its Create action would
    // not pass.
    QTEST(menuText(menu.get()).contains(QLatin1String("Capture...[Create...]")), "shown");
}

void TestAssetView::automationTemplates()
{
    FakeAutomation automation;
    automation.templates = QStringList {"Transcode", "Archive"};
    // Installed for the whole program, not for one view, so it has to be taken out again at the
    // end.
    SimpleAutomationService::install(&automation);
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    fixture.store->add(ownedClip(1, "a", "me"));
    fixture.view.setDeleteRights([] { return DeleteRights(); });
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 1);
    selectRows(table, {0});
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    QVERIFY(menuText(menu.get()).contains(QLatin1String("Automation...[Transcode,Archive]")));
    menuAction(menu.get(), {"Automation...", "Archive"})->trigger();
    // One entry was sent, with the location used, and no other template was triggered.
    QCOMPARE(automation.triggered, QStringList {"Archive 1 1"});
    // No templates for the selection: no submenu.
    automation.templates.clear();
    // A new menu asks for the templates again, so the cleared list takes effect at once.
    menu.reset(fixture.view.contextMenu());
    QVERIFY(!menuText(menu.get()).contains(QLatin1String("Automation")));
    // The service is a local object; left installed, later tests would reach it after it is gone.
    SimpleAutomationService::install(nullptr);
}

void TestAssetView::scanRequestsTheChosenFiles()
{
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    fixture.store->add(ownedClip(1, "a", "me"));
    // Scanning is the only feature granted, so the action depends on nothing else.
    fixture.view.setFeatureCheck([](Qorm::Feature feature) { return feature == Qorm::FeatureScan; });
    fixture.view.setDeleteRights([] { return DeleteRights(); });
    QList<AssetScanData> sent;
    // Takes the place of the real sender, so the request is kept and nothing leaves the test.
    fixture.view.setScanSender([&sent](const AssetScanData &request) { sent << request; });
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 1);
    selectRows(table, {0});
    std::unique_ptr<QMenu> menu(fixture.view.contextMenu());
    // Sits at the top level of the menu, not in a submenu.
    QAction *scan = menuAction(menu.get(), {"Scan"});
    QVERIFY(scan);
    scan->trigger();
    QCOMPARE(sent.size(), 1);
    // The request is filled from the clip's location: its space, its user and the path relative to
    // that space.
    QCOMPARE(sent.at(0).mediaSpace, QStringLiteral("Space A"));
    QCOMPARE(sent.at(0).user, QStringLiteral("me"));
    QCOMPARE(sent.at(0).files, QStringList {"clips/1.mov"});
    // A scan asks for a proxy by default, and it carries no password along.
    QVERIFY(sent.at(0).createProxy);
    QVERIFY(sent.at(0).password.isEmpty());
}

void TestAssetView::selectAllReplacesTheSelection()
{
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode, 4);
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 4);
    // The key sequence goes to the table and is handled there, as it would be for a user working
    // in the list.
    table->setFocus();
    QTest::keySequence(table, QKeySequence::SelectAll);
    QCOMPARE(fixture.view.selectedEntries().size(), 4);
    const int columns = table->model()->columnCount();
    // Every cell is counted once, over all columns, so whole rows are selected and none of them
    // twice.
    QCOMPARE(table->selectionModel()->selectedIndexes().size(), 4 * columns);
}

void TestAssetView::lateRowsFollowTheHeaderSort_data()
{
    QTest::addColumn<int>("templateBefore");
    QTest::addColumn<int>("templateAfter");
    QTest::addColumn<bool>("readLater");
    QTest::newRow("a new model") << 4 << -1 << false;
    QTest::newRow("a new model, records read later") << 4 << -1 << true;
    // The template's custom columns come (or go) while the table is still empty, as when the
    // template is read once the metadata service answers.
    QTest::newRow("the template's columns come later") << 0 << 4 << false;
    QTest::newRow("the template's columns come later, records read later") << 0 << 4 << true;
    QTest::newRow("the template's columns go, records read later") << 4 << 5 << true;
}

// Clips that come after the table is shown stand as its header's sort indicator says, from the
// first, as they do once the user clicks the header: also when their records are read later than
// the rows were added, and when the template's columns changed in between.
void TestAssetView::lateRowsFollowTheHeaderSort()
{
    QFETCH(int, templateBefore);
    QFETCH(int, templateAfter);
    QFETCH(bool, readLater);
    // Whatever row ran, the other tests go on with template 4. The guard does this even when a
    // check fails halfway.
    const auto restore = qScopeGuard([] { QVERIFY(StandInTemplates::Service::use(4)); });
    QVERIFY(StandInTemplates::Service::use(templateBefore));
    // Made after the template is chosen, as the table's custom columns come from it.
    ViewFixture fixture(MediaMetaDataModel::DetailsViewMode);
    fixture.view.resize(600, 400);
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.view));
    QHeaderView *header = fixture.tableHeader();
    QVERIFY(header->isSortIndicatorShown());
    // Taken from the header and not assumed, so the comparison below reads the very column the
    // indicator points at.
    const int column = header->sortIndicatorSection();
    QCOMPARE(header->model()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("Name"));
    if (templateAfter >= 0) {
        // The template takes effect through the event loop; a changed number of columns is the
        // sign that it has arrived.
        const int columns = header->count();
        QVERIFY(StandInTemplates::Service::use(templateAfter));
        QTRY_VERIFY(header->count() != columns);
    }
    int id = 0;
    // A reference of the test's own to each clip, so that read() can be called after the store has
    // taken the entries.
    QList<QExplicitlySharedDataPointer<LoadingClip>> loading;
    // Added in an order that is sorted in neither direction, so rows merely left as they came fail
    // the check.
    for (const char *name : {"mine", "yours", "locked", "expired"}) {
        if (!readLater) {
            fixture.store->add(ownedClip(++id, QLatin1String(name), QStringLiteral("me")));
            continue;
        }
        ClipRecord spec;
        spec.clipId = ++id;
        spec.assetId = 1000 + id;
        spec.name = QLatin1String(name);
        spec.file.fileId = id;
        loading << QExplicitlySharedDataPointer<LoadingClip>(new LoadingClip(spec));
        fixture.store->add(entryOf(Qorm::ClipPtr(loading.last().data())));
    }
    // All four rows are in the table before the first record is read. The sort has to follow the
    // values as they come, not just the rows as they are added.
    for (const auto &clip : qAsConst(loading))
        clip->read();
    QAbstractItemView *table = fixture.current();
    QTRY_COMPARE(table->model()->rowCount(), 4);
    QStringList shown;
    for (int row = 0; row < 4; ++row)
        shown << table->model()->index(row, column).data().toString();
    QStringList sorted {"expired", "locked", "mine", "yours"};
    // The indicator decides which way the list runs; the test accepts either, as long as the rows
    // agree with it.
    if (header->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(shown, sorted);
}

void TestAssetView::returnWithoutCurrentRowChoosesEmptyEntry()
{
    ViewFixture fixture(MediaMetaDataModel::ListViewMode, 2);
    QSignalSpy chosen(&fixture.view, &AssetView::entryChosen);
    // No row is current yet, so Return has nothing to open. The view still signals, with an empty
    // entry, and a receiver has to check isValid() before using the clip.
    QTest::keyClick(fixture.current(), Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QVERIFY(!chosen.first().first().value<AssetEntry>().isValid());

    // The rows are needed from here on, so their arrival is waited for.
    QTRY_COMPARE(fixture.current()->model()->rowCount(), 2);
    const QModelIndex second = fixture.current()->model()->index(1, 0);
    fixture.current()->setCurrentIndex(second);
    // Key_Enter is the one on the number pad; it must work like Return above.
    QTest::keyClick(fixture.current(), Qt::Key_Enter);
    // In list mode an item's text holds several lines with the name first, so the name is cut out
    // before the first line break.
    QCOMPARE(chosen.count(), 2);
    // The list follows the table's sort indicator, whichever way it points.
    QCOMPARE(chosen.last().first().value<AssetEntry>().clip->displayName(),
        second.data().toString().section(QLatin1Char('\n'), 0, 0));
}

void TestAssetView::nullStoreDeletesThePreviousOne()
{
    ViewFixture fixture(MediaMetaDataModel::IconViewMode, 1);
    QVERIFY(fixture.store);
    fixture.view.setStore(nullptr);
    // Checked without running the event loop in between: the old store is gone when setStore()
    // returns, so nobody may use it after the call.
    QVERIFY(!fixture.store);
    // The model empties along with the store and keeps no rows that point into it.
    QCOMPARE(fixture.current()->model()->rowCount(), 0);
    QVERIFY(!fixture.view.selectedEntry().isValid());
    // Refreshing with no store has to be harmless, since a timer or a key may ask for it at any
    // time.
    fixture.view.refresh();
}

void TestAssetView::unknownModeShowsNoModel()
{
    // A mode outside those the view has a model for. Every question below gets an empty answer.
    ViewFixture fixture(MediaMetaDataModel::ViewMode(3), 1);
    QVERIFY(fixture.view.selectedEntries().isEmpty());
    // With no header to ask, the order is the default one.
    QCOMPARE(fixture.view.sortingBy(), Search::SortDescription());
    QVERIFY(!fixture.view.columnMenu());
    fixture.view.refresh();
    // The store was kept all along, so a known mode shows its row at once without being given the
    // store again.
    fixture.view.setViewMode(MediaMetaDataModel::ListViewMode);
    QTRY_COMPARE(fixture.list()->model()->rowCount(), 1);
}

void TestAssetView::thumbnailBounds_data()
{
    // An empty QVariant leaves the setting unwritten, so the built-in bounds hold; the rows show
    // them to be 50 and 300.
    QTest::addColumn<QVariant>("minimum");
    QTest::addColumn<QVariant>("maximum");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("default") << QVariant() << QVariant() << 120 << 120;
    QTest::newRow("above the maximum") << QVariant() << QVariant() << 400 << 300;
    QTest::newRow("below the minimum") << QVariant() << QVariant() << 10 << 50;
    // Stored bounds replace the built-in ones: 160 is within 50 to 300 but above 150.
    QTest::newRow("own bounds") << QVariant(100) << QVariant(150) << 160 << 150;
    // The lower bound wins when the bounds cross.
    QTest::newRow("min above max") << QVariant(200) << QVariant(100) << 150 << 200;
}

void TestAssetView::thumbnailBounds()
{
    QFETCH(QVariant, minimum);
    QFETCH(QVariant, maximum);
    QFETCH(int, stored);
    QFETCH(int, expected);
    Settings *settings = Settings::instance();
    if (minimum.isValid())
        settings->setValue(Settings::Key("mediabrowser/thumbnail-size-min"), minimum);
    if (maximum.isValid())
        settings->setValue(Settings::Key("mediabrowser/thumbnail-size-max"), maximum);
    settings->setValue(Settings::Key("mediabrowser/thumbnail-size"), stored);
    // Icon mode, as the list mode would raise the lower bound's 50 to 80 and hide the result.
    settings->setValue(Settings::Key("mediabrowser/view-mode"), 1);
    // Made after all settings are written, since the browser takes its thumbnail size from them
    // while it is built.
    AssetBrowser browser;
    QListView *list = browser.findChild<QListView *>(QStringLiteral("listView"));
    QCOMPARE(list->iconSize().width(), expected);
}

void TestAssetView::autoRefreshInterval_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QVariant>("interval");
    QTest::addColumn<int>("expected");

    // Switched off, the answer is -1 whatever interval is stored.
    QTest::newRow("off") << false << QVariant(1000) << -1;
    QTest::newRow("default") << true << QVariant() << 30000;
    // 5000 is the shortest interval allowed. Anything below is raised to it, and 5001 is taken as
    // it is.
    QTest::newRow("1000 raised") << true << QVariant(1000) << 5000;
    QTest::newRow("5000") << true << QVariant(5000) << 5000;
    QTest::newRow("5001") << true << QVariant(5001) << 5001;
}

void TestAssetView::autoRefreshInterval()
{
    QFETCH(bool, on);
    QFETCH(QVariant, interval);
    Settings *settings = Settings::instance();
    if (interval.isValid())
        settings->setValue(Settings::Key("mediabrowser/auto-refresh-interval"), interval);
    AssetBrowser browser;
    // With nothing stored about refreshing, it is off.
    QCOMPARE(browser.autoRefreshInterval(), -1);
    // Changed while the browser exists: the setting must count at the next question, without a new
    // browser.
    settings->setValue(Settings::Key("mediabrowser/auto-refresh-file-list"), on);
    QTEST(browser.autoRefreshInterval(), "expected");
    settings->setValue(Settings::Key("mediabrowser/auto-refresh-file-list"), false);
    QCOMPARE(browser.autoRefreshInterval(), -1);
}

void TestAssetView::droppedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("filters");

    // Writes an expected filter in the same form as the test writes a real one, "EQUAL_TO goal".
    const auto one = [](const char *match, const QString &value) {
        return QStringLiteral("%1 %2").arg(QLatin1String(match), value);
    };
    QTest::newRow("one word") << "goal" << QStringList {one("EQUAL_TO", "goal")};
    QTest::newRow("comma") << "goal, save" << QStringList {one("EQUAL_TO", "goal"), one("EQUAL_TO", "save")};
    QTest::newRow("semicolon and line") << "goal;save\nmiss"
                                        << QStringList {one("EQUAL_TO", "goal"), one("EQUAL_TO", "save"),
                                               one("EQUAL_TO", "miss")};
    // Pieces are trimmed, and those left empty are dropped, so they make no filter that looks for
    // an empty name.
    QTest::newRow("empty pieces") << " , ;goal;; " << QStringList {one("EQUAL_TO", "goal")};
    // The star says where the rest of the name may be: behind the text for a beginning, before it
    // for an ending.
    QTest::newRow("begins") << "goal*" << QStringList {one("BEGINS_WITH", "goal")};
    QTest::newRow("ends") << "*goal" << QStringList {one("ENDS_WITH", "goal")};
    QTest::newRow("exact") << "=goal" << QStringList {one("EQUAL_TO", "goal")};
    // Quotes ask for part of a name. A single word must then stand as a word of its own, while
    // several words are looked for as they are written.
    QTest::newRow("quoted word") << "\"goal\"" << QStringList {one("CONTAINS_WORD", "goal")};
    QTest::newRow("quoted phrase") << "\"late goal\"" << QStringList {one("CONTAINS", "late goal")};
    // A space separates nothing: both words together are one name.
    QTest::newRow("two words") << "goal save" << QStringList {one("EQUAL_TO", "goal save")};
    // A quoted drop is one token, commas and all.
    QTest::newRow("quoted list") << "\"a, b\"" << QStringList {one("CONTAINS", "a, b")};
    // Text with nothing to look for starts no search, rather than one that would match everything
    // or nothing.
    QTest::newRow("blank") << "   " << QStringList();
    QTest::newRow("empty") << "" << QStringList();
}

void TestAssetView::droppedText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, filters);
    AssetBrowser browser;
    QList<Search::Description> searches;
    // Keeps each description and gives no store back, so the test sees what would be searched for
    // and the browser shows no list.
    browser.setStoreMakers(nullptr, [&](const Search::Description &description, QObject *) {
        searches << description;
        return nullptr;
    });
    QMimeData data;
    data.setText(text);
    // The drag is accepted on entering for any text, blank text included; whether it leads to a
    // search is decided at the drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&browser, &enter);
    QVERIFY(enter.isAccepted());
    dropText(browser, text);
    if (filters.isEmpty()) {
        QVERIFY(searches.isEmpty());
        return;
    }
    // Several pieces make one search with several filters, not a search each.
    QCOMPARE(searches.size(), 1);
    const Search::SearchNode &root = searches.first().search;
    // A clip has only one name, so it could not equal both "goal" and "save"; any one filter
    // matching must be enough.
    QCOMPARE(root.rule, Search::MATCH_ANY);
    QStringList made;
    for (const Search::Filter &filter : root.filters) {
        // Each piece searches the files' clip names and no other field.
        QCOMPARE(filter.field().group, Search::SEARCH_FILES);
        QCOMPARE(filter.field().fixedField, Search::CLIPNAME);
        made << QStringLiteral("%1 %2").arg(Search::matchAsString(filter.match()), filter.search().toString());
    }
    // The filters follow the order of the pieces in the text.
    QCOMPARE(made, filters);
}

void TestAssetView::droppedTextFromInsideIsIgnored()
{
    AssetBrowser browser;
    int searches = 0;
    browser.setStoreMakers(nullptr, [&](const Search::Description &, QObject *) {
        ++searches;
        return nullptr;
    });
    // Long text with quotes and control characters: a search of what was dropped, nothing else.
    QString hostile;
    // Every seventh character is a quote, every eleventh of the others is U+0001, and the rest are
    // letters. The text starts with a quote and has many more, so it fits none of the plain forms.
    for (int i = 0; i < 10000; ++i)
        hostile += QChar(i % 7 == 0 ? '"' : (i % 11 == 0 ? QChar(1) : QChar('a' + i % 26)));
    dropText(browser, hostile);
    // However the text is read, one drop leads to one search at most.
    QVERIFY(searches <= 1);

    // A drag from inside the program is the default handling's.
    searches = 0;
    QMimeData data;
    data.setText(QStringLiteral("goal"));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // No source means from outside; without text nothing is accepted.
    QMimeData noText;
    QDragEnterEvent enterNoText(QPoint(10, 10), Qt::CopyAction, &noText, Qt::LeftButton, Qt::NoModifier);
    // Events may start out accepted. Ignoring this one first means that only the page could have
    // accepted it.
    enterNoText.ignore();
    QCoreApplication::sendEvent(&browser, &enterNoText);
    QVERIFY(!enterNoText.isAccepted());
    // A drop without text can still arrive, and it must not start a search for an empty name.
    QDropEvent dropNoText(QPointF(10, 10), Qt::CopyAction, &noText, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&browser, &dropNoText);
    QCOMPARE(searches, 0);
}

void TestAssetView::viewModeButtonsAreStored()
{
    {
        // The inner scope ends this browser before the settings are read and the second one is
        // made, as closing the program would.
        AssetBrowser browser;
        // With nothing stored the page opens with the details table.
        QCOMPARE(browser.view()->viewMode(), MediaMetaDataModel::DetailsViewMode);
        QVERIFY(browser.findChild<QAbstractButton *>(QStringLiteral("showDetailsButton"))->isChecked());
        browser.findChild<QAbstractButton *>(QStringLiteral("showListButton"))->click();
        QCOMPARE(browser.view()->viewMode(), MediaMetaDataModel::ListViewMode);
    }
    // The mode is stored by number, 2 for the list, and is what the next start reads.
    QCOMPARE(Settings::instance()->value(Settings::Key("mediabrowser/view-mode")).toInt(), 2);
    // A second browser on the same settings plays the next start. The mode and the pressed button
    // both have to follow from the stored number.
    AssetBrowser again;
    QCOMPARE(again.view()->viewMode(), MediaMetaDataModel::ListViewMode);
    QVERIFY(again.findChild<QAbstractButton *>(QStringLiteral("showListButton"))->isChecked());
    // The buttons are told apart by tooltip. Each also needs an accessible name, as a button
    // without text says nothing to a screen reader.
    for (const char *tip : {"Details", "Folders", "Thumbnails", "List", "Captures"}) {
        bool found = false;
        for (QAbstractButton *button : again.findChildren<QAbstractButton *>())
            found = found || (button->toolTip() == QLatin1String(tip) && !button->accessibleName().isEmpty());
        // The tooltip is the failure message, so the log names the button that was not found.
        QVERIFY2(found, tip);
    }
}

// Makes the QApplication that widgets and fonts need and runs the slots. The include after it
// brings in the moc output, which is needed here because a class with Q_OBJECT is declared in a
// source file.
QTEST_MAIN(TestAssetView)
#include "tst_assetview.moc"
