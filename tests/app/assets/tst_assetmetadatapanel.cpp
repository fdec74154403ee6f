/*
 * Exercises the metadata panel against a metadata service on the local host: its layouts, toggle
 * cells, editors, refreshes and text zoom. A typical test builds a Panel, hands it an entry from
 * makeClip or makeEntry, and finds a cell through PanelTest or tableNamed. It then acts through
 * view events or calls the delegate directly, and compares what the model, the clip, the stored
 * settings or the service's request list hold afterwards. The service, the login state, the
 * optional features and the stored toggles outlive a single test, so init() puts them back before
 * the next one.
 */
#include "AssetPanelTestSupport.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "TestMetadataService.h"
#include "WidgetEvents.h"

#include "../../ui/assetmetadata/AssetMetaDataTestSupport.h"

#include "app/assets/AssetMetaDataModelItemDelegate.h"
#include "model/assets/AssetRegister.h"
#include "services/metadata/QormAPI.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/sessions/AdminServer.h"
#include "ui/widgets/EditTableView.h"
#include "ui/widgets/SearchableTextEdit.h"
#include "ui/widgets/WrappingTextEdit.h"
#include "util/thread/GuiThreadCheck.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QtTest>

using namespace MetaDataTest;
using AssetMetaData::Model;
using AssetMetaData::Panel;

namespace {

// The data rows can name a table only by text, so this turns the object name into the view. It
// searches the tables the panel has now; a pointer from before a layout change must be looked up
// again. An unknown name gives nullptr.
QTableView *tableNamed(const Panel &panel, const QString &name)
{
    for (QTableView *table : PanelTest::tables(panel)) {
        if (table->objectName() == name)
            return table;
    }
    return nullptr;
}

// Draws one cell into an image of its own, without the view's selection, focus or scroll position,
// so two delegates can be compared pixel for pixel.
QImage paintCell(const QAbstractItemDelegate &delegate, QTableView *view, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    // The size is fixed and not taken from the view, because the compared cell may belong to a
    // model the view does not show.
    option.rect = QRect(0, 0, 160, 24);
    option.state |= QStyle::State_Enabled;
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without the fill, spots the delegate leaves unpainted
    // could differ between two equal drawings.
    image.fill(Qt::black);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

} // namespace

// The slots run in the order they are declared; a name ending in _data supplies the rows for the
// test of the same name. The service and its client are created once and serve the whole run.
class TestAssetMetaDataPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newPanelShowsTheTray();
    void layouts_data();
    void layouts();
    void panelLayoutHeadings();
    void commentSpan_data();
    void commentSpan();
    void togglesStoredAndApplied_data();
    void togglesStoredAndApplied();
    void toggleEvents_data();
    void toggleEvents();
    void toggleCellsDrawNoCheckBox();
    void readOnlyStopsToggles();
    void customEditorsLoadAndSave();
    void commentEditorCommits_data();
    void commentEditorCommits();
    void editsWrittenOffTheGuiThread_data();
    void editsWrittenOffTheGuiThread();
    void refreshHeldWhileEditing();
    void secondEntryDisconnectsTheFirst();
    void filteredModelsPassTheTester();
    void textZoom();

private:
    // Declared before the client, which is built from its port, so the client is destroyed first.
    TestMetadataService m_service;
    // Owned here; QormAPI receives only the raw pointer, which is why cleanupTestCase() takes it
    // back before this object goes.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestAssetMetaDataPanel::initTestCase()
{
    // The service has to be started first: the client on the next line asks it for its port.
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    TestMetadata::routeServicesToLocalHost();
}

void TestAssetMetaDataPanel::cleanupTestCase()
{
    PanelTest::clearToggles();
    // The client is a member and dies with the test object, so QormAPI must let go of the pointer
    // while it is still valid.
    QormAPI::setClientForTesting(nullptr);
}

// Qt Test calls this before each test function and again before each data row, so a row never sees
// the toggles or features set by the row before it.
void TestAssetMetaDataPanel::init()
{
    m_service.reset();
    PanelTest::clearToggles();
    Admin::Server::instance()->setLoggedIn(false, {});
    // commentSpan() and commentEditorCommits() switch a feature on and do not switch it off
    // themselves; this does it for the next test.
    Admin::Server::instance()->setOptionalFeatures({});
}

// Runs after a failed row too, so a test that stops halfway leaves no toggle behind in the
// settings.
void TestAssetMetaDataPanel::cleanup()
{
    PanelTest::clearToggles();
}

// Every field suits an entry without an asset: all four tables show their labels, no values.
void TestAssetMetaDataPanel::newPanelShowsTheTray()
{
    Panel panel;
    QCOMPARE(panel.objectName(), QString("AssetMetaDataTray"));
    QVERIFY(panel.findChild<QFrame *>("separator_frame"));
    // The separator frame belongs to the tray form and the heading labels to the panel form, so
    // these two look-ups tell which form was built. layouts() uses the same pair.
    QVERIFY(!panel.findChild<QLabel *>("fileTableLabel"));
    QVERIFY(!panel.asset().isValid());
    QVERIFY(panel.skipsTextZoom());
    QCOMPARE(panel.textZoomTarget(), &panel);
    // Expected row counts, in the order in which PanelTest::tables() returns the views; the loop
    // pairs them by index.
    const QList<int> rows = {12, 12, 6, 3};
    const QList<QTableView *> views = PanelTest::tables(panel);
    for (int i = 0; i < views.size(); ++i) {
        QTableView *table = views.at(i);
        // The panel is never shown here, so isVisible() would be false for every table. isHidden()
        // and isVisibleTo() ask instead what would show if the panel did.
        QVERIFY(!table->isHidden());
        QCOMPARE(table->model()->rowCount(), rows.at(i));
        // Column 0 holds the labels and column 1 the values, which stay invalid without an asset.
        QVERIFY(!table->model()->index(0, 1).data().isValid());
        QVERIFY(!table->horizontalHeader()->isVisibleTo(&panel));
        QVERIFY(table->showGrid());
        // The header keeps the style's least section size.
        QCOMPARE(table->verticalHeader()->defaultSectionSize(),
            qMax(table->fontMetrics().height() + 2, table->verticalHeader()->minimumSectionSize()));
        // The height follows from the rows: with sections of 20 pixels, the table of twelve rows
        // gets 12 * 20 + 4 = 244. The equal maximum then pins the table to that height.
        QCOMPARE(table->minimumHeight(), rows.at(i) * table->verticalHeader()->defaultSectionSize() + 4);
        QCOMPARE(table->maximumHeight(), table->minimumHeight());
        QVERIFY(qobject_cast<AssetMetaDataModelItemDelegate *>(table->itemDelegate()));
    }
    QCOMPARE(views.at(0)->model()->index(0, 0).data().toString(), QString("Name:"));
}

void TestAssetMetaDataPanel::layouts_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("panelForm");

    // Only 1 gives the panel form. The rows for 0 and 3 cover values that have no form of their
    // own and end up as the tray.
    QTest::newRow("panel") << 1 << true;
    QTest::newRow("tray") << 2 << false;
    QTest::newRow("0 is the tray") << 0 << false;
    QTest::newRow("3 is the tray") << 3 << false;
}

void TestAssetMetaDataPanel::layouts()
{
    QFETCH(int, layout);
    QFETCH(bool, panelForm);

    Panel panel;
    panel.setAsset(AssetEntry(makeClip()));
    Model *model = PanelTest::model(panel);
    // Kept for its address alone. Any layout but 2 replaces the tables, so this pointer must not
    // be followed after setLayout(). That includes 0 and 3: they look like the tray but still
    // build new views.
    QTableView *trayTable = panel.ui()->fileTableView();
    panel.setLayout(Panel::Layout(layout));
    QTableView *table = panel.ui()->fileTableView();
    // The tray is built already: asking for it again changes nothing.
    QCOMPARE(table == trayTable, layout == 2);
    QCOMPARE(bool(panel.findChild<QLabel *>("fileTableLabel")), panelForm);
    QCOMPARE(bool(panel.findChild<QFrame *>("separator_frame")), !panelForm);
    // Four and not eight: the old tables and delegates must have left the panel by the time
    // setLayout() returns, as no event loop runs in between.
    QCOMPARE(panel.findChildren<EditTableView *>().size(), 4);
    QCOMPARE(panel.findChildren<AssetMetaDataModelItemDelegate *>().size(), 4);
    // The model stays; the tables show it again.
    QCOMPARE(PanelTest::model(panel), model);
    QCOMPARE(table->model()->index(0, 1).data().toString(), QString("Interview"));

    // The same layout again builds nothing.
    panel.setLayout(Panel::Layout(layout));
    // Asking twice for 0 or 3 must not build again either, although the first request did.
    QCOMPARE(panel.ui()->fileTableView(), table);
}

void TestAssetMetaDataPanel::panelLayoutHeadings()
{
    Panel panel;
    panel.setLayout(Panel::PanelLayout);
    const QStringList names = {"fileTableLabel", "audioTableLabel", "timecodeTableLabel", "otherTableLabel"};
    const QStringList texts = {"File Information", "Video and Audio", "Timecode", "Other"};
    for (int i = 0; i < names.size(); ++i) {
        auto *label = panel.findChild<QLabel *>(names.at(i));
        QVERIFY(label);
        QCOMPARE(label->text(), texts.at(i));
        QCOMPARE(label->indent(), 4);
    }
    // The panel keeps the name the tray gave it.
    QCOMPARE(panel.objectName(), QString("AssetMetaDataTray"));
    // QWIDGETSIZE_MAX is Qt's value for no limit, so here the table may grow, unlike the tray's
    // tables with their fixed height.
    QCOMPARE(panel.ui()->fileTableView()->maximumHeight(), QWIDGETSIZE_MAX);
}

void TestAssetMetaDataPanel::commentSpan_data()
{
    QTest::addColumn<bool>("commentSearch");
    QTest::addColumn<int>("rows");

    // The feature adds two rows to the comment's table, 3 + 2 = 5, and the span has to grow with
    // them.
    QTest::newRow("plain") << false << 3;
    QTest::newRow("comment search") << true << 5;
}

void TestAssetMetaDataPanel::commentSpan()
{
    QFETCH(bool, commentSearch);
    QFETCH(int, rows);

    // Set before the panel is built, so the panel sees the feature from the start.
    Admin::Server::instance()->setOptionalFeatures(commentSearch ? QStringList {"browsecommentsearch"} : QStringList());
    Panel panel;
    panel.setAsset(AssetEntry(makeClip()));
    QTableView *other = panel.ui()->otherTableView();
    QCOMPARE(other->model()->rowCount(), rows);
    // The label cell and the comment cell each cover every row of the table, which gives a long
    // comment the whole height. A span left at 3 while the model has 5 rows would fail here.
    QCOMPARE(other->rowSpan(0, 0), rows);
    QCOMPARE(other->rowSpan(0, 1), rows);
    QCOMPARE(other->model()->index(0, 1).data().toString(), QString("first take"));
    auto *delegate = qobject_cast<AssetMetaDataModelItemDelegate *>(other->itemDelegate());
    QCOMPARE(delegate->isSearchable(), commentSearch);
}

void TestAssetMetaDataPanel::togglesStoredAndApplied_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("offText");
    QTest::addColumn<QString>("onText");

    // Each row names the field, the table that shows it, its settings key, and the text before and
    // after the click.
    QTest::newRow("duration") << int(Model::FieldDuration) << "timecodeTableView"
                              << "meta-data/duration-as-timecode"
                              << "10s"
                              << "00:00:10:01";
    QTest::newRow("in-out") << int(Model::FieldInOut) << "timecodeTableView"
                            << "meta-data/in-out-as-timecode"
                            << "2s"
                            << "00:00:02:01";
    QTest::newRow("rate") << int(Model::FieldFrameRate) << "videoAudioTableView"
                          << "meta-data/rate-as-fields"
                          << "25 fps"
                          << "p25";
}

// A click on the toggle cell switches the text, is stored, and reaches the next entry and panel.
void TestAssetMetaDataPanel::togglesStoredAndApplied()
{
    QFETCH(int, field);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, offText);
    QFETCH(QString, onText);

    ClipSpec spec;
    // Marks at 2 and 4 give the in-out cell its plain text: 4 - 2 = 2, shown as "2s".
    spec.markIn = 2;
    spec.markOut = 4;
    Panel panel;
    panel.resize(900, 600);
    panel.setAsset(AssetEntry(makeClip(spec)));
    QTableView *view = tableNamed(panel, table);
    // A plain QModelIndex does not follow changes of the model, so the cell is looked up again
    // after each setAsset().
    QModelIndex cell = PanelTest::cellOf(view, field);
    QCOMPARE(cell.data().toString(), offText);

    // visualRect() is in viewport coordinates, and so the events go to the viewport and not to the
    // view.
    const QPoint centre = view->visualRect(cell).center();
    QVERIFY(WidgetEvents::press(view->viewport(), centre));
    WidgetEvents::release(view->viewport(), centre);
    QCOMPARE(cell.data().toString(), onText);
    QVERIFY(PanelTest::storedToggle(qPrintable(key)));
    // Only that toggle was stored.
    for (const char *other : PanelTest::toggleKeys) {
        // The other keys must be missing, not merely false: writing a default value would count as
        // a change too. This relies on init() having cleared them.
        if (key != QLatin1String(other))
            QVERIFY(!Settings::instance()->value(Settings::Key(other)).isValid());
    }

    panel.setAsset(AssetEntry(makeClip(spec)));
    QCOMPARE(PanelTest::cellOf(tableNamed(panel, table), field).data().toString(), onText);
    // Loading the toggles wrote nothing back.
    for (const char *other : PanelTest::toggleKeys) {
        if (key != QLatin1String(other))
            QVERIFY(!Settings::instance()->value(Settings::Key(other)).isValid());
    }

    // A second panel shares nothing with the first but the settings, so the text it shows can only
    // come from the stored toggle.
    Panel next;
    next.setAsset(AssetEntry(makeClip(spec)));
    QCOMPARE(PanelTest::cellOf(tableNamed(next, table), field).data().toString(), onText);

    // And off again.
    view = tableNamed(panel, table);
    cell = PanelTest::cellOf(view, field);
    WidgetEvents::press(view->viewport(), view->visualRect(cell).center());
    WidgetEvents::release(view->viewport(), view->visualRect(cell).center());
    QCOMPARE(cell.data().toString(), offText);
    // Switched off, the toggle must read as false from the settings as well, not just in the cell.
    QVERIFY(!PanelTest::storedToggle(qPrintable(key)));
}

void TestAssetMetaDataPanel::toggleEvents_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("toggled");
    QTest::addColumn<bool>("handled");

    // The column "handled" is the delegate's answer to the last event of the list, while "toggled"
    // is the state after the whole list.
    QTest::newRow("left release") << "release" << true << true;
    QTest::newRow("right release") << "right-release" << false << false;
    QTest::newRow("press") << "press" << false << false;
    // The first release switches the cell on and the rest of the sequence brings it back off, so a
    // double-click ends where it began, though its last release still counts as handled.
    QTest::newRow("double-click") << "release,double,release" << false << true;
    QTest::newRow("space") << "space" << true << true;
    QTest::newRow("select key") << "select" << true << true;
    QTest::newRow("other key") << "x" << false << false;
}

// The delegate's own answer to each event on a toggle cell.
void TestAssetMetaDataPanel::toggleEvents()
{
    QFETCH(QString, events);
    QFETCH(bool, toggled);
    QFETCH(bool, handled);

    Panel panel;
    panel.setAsset(AssetEntry(makeClip()));
    QTableView *view = panel.ui()->timecodeTableView();
    const QModelIndex cell = PanelTest::cellOf(view, Model::FieldDuration);
    auto *delegate = qobject_cast<AssetMetaDataModelItemDelegate *>(view->itemDelegate());
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.state |= QStyle::State_Enabled;
    option.rect = view->visualRect(cell);
    // The mouse events carry this point, so it has to lie inside option.rect for the delegate to
    // see a hit on the cell.
    const QPoint at = option.rect.center();

    bool last = false;
    for (const QString &name : events.split(',')) {
        std::unique_ptr<QEvent> event;
        if (name == "release")
            event = std::make_unique<QMouseEvent>(
                QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        else if (name == "right-release")
            event = std::make_unique<QMouseEvent>(
                QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        else if (name == "press")
            event = std::make_unique<QMouseEvent>(
                QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        else if (name == "double")
            event = std::make_unique<QMouseEvent>(
                QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        else if (name == "space")
            event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        else if (name == "select")
            event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Select, Qt::NoModifier);
        else
            event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        // Called directly and not through the view, so the view's own handling of clicks and keys
        // cannot change the answer. Each pass overwrites the result of the one before.
        last = delegate->editorEvent(event.get(), view->model(), option, cell);
    }
    QCOMPARE(last, handled);
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt() == Qt::Checked, toggled);
    // The cell and the settings must agree: a toggle that changes only one of them fails here or
    // in the check above.
    QCOMPARE(PanelTest::storedToggle("meta-data/duration-as-timecode"), toggled);
}

// A toggle cell looks like a plain cell of the same text: the check box the model's check state
// would bring is not drawn.
void TestAssetMetaDataPanel::toggleCellsDrawNoCheckBox()
{
    // The widgets do not own a style set on them: it outlives the panel.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    Panel panel;
    panel.setStyle(fusion.get());
    panel.setAsset(AssetEntry(makeClip()));
    QTableView *view = panel.ui()->timecodeTableView();
    // Qt does not pass a style set on a widget on to its children, so the view needs it set
    // directly to be drawn in Fusion.
    view->setStyle(panel.style());
    const QModelIndex cell = PanelTest::cellOf(view, Model::FieldDuration);
    // Without a check state in the model there would be no check box to leave out, and the
    // comparison below would prove nothing.
    QVERIFY(cell.data(Qt::CheckStateRole).isValid());
    const QImage toggle = paintCell(*view->itemDelegate(), view, cell);

    // Carries the cell's text, colour and alignment but no check state: this is how the toggle
    // cell has to look.
    QStandardItemModel plain(1, 1);
    plain.setData(plain.index(0, 0), cell.data());
    plain.setData(plain.index(0, 0), cell.data(Qt::ForegroundRole), Qt::ForegroundRole);
    plain.setData(plain.index(0, 0), cell.data(Qt::TextAlignmentRole), Qt::TextAlignmentRole);
    QStyledItemDelegate base;
    QCOMPARE(toggle, paintCell(base, view, plain.index(0, 0)));
    // The base class would draw one.
    QVERIFY(toggle != paintCell(base, view, cell));
    // Other cells are the base class's.
    const QModelIndex start = PanelTest::cellOf(view, Model::FieldStartTimecode);
    QCOMPARE(paintCell(*view->itemDelegate(), view, start), paintCell(base, view, start));
}

void TestAssetMetaDataPanel::readOnlyStopsToggles()
{
    Panel panel;
    panel.setReadOnly(true);
    QVERIFY(panel.isReadOnly());
    panel.setAsset(AssetEntry(makeClip()));
    // The flag was set before the asset, so this checks that it also holds for the model once an
    // entry is loaded.
    QVERIFY(PanelTest::model(panel)->isReadOnly());
    QTableView *view = panel.ui()->timecodeTableView();
    const QModelIndex cell = PanelTest::cellOf(view, Model::FieldDuration);
    WidgetEvents::press(view->viewport(), view->visualRect(cell).center());
    WidgetEvents::release(view->viewport(), view->visualRect(cell).center());
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The key must be missing altogether: a refused click may not store even an unchanged "off".
    QVERIFY(!Settings::instance()->value(Settings::Key("meta-data/duration-as-timecode")).isValid());

    // The comment opens no editor either.
    QTableView *other = panel.ui()->otherTableView();
    // Calling edit() asks for the editor outright, whatever triggers the view accepts, so only a
    // refusal for the cell itself keeps it closed.
    other->edit(PanelTest::cellOf(other, Model::FieldComment));
    QVERIFY(!qobject_cast<EditTableView *>(other)->editing());

    // Lifting the flag reaches the model in use; no new setAsset() is needed.
    panel.setReadOnly(false);
    QVERIFY(!PanelTest::model(panel)->isReadOnly());
}

// A listed custom-field editor takes the cell's display value and gives its own value back; a
// gone one is passed over.
void TestAssetMetaDataPanel::customEditorsLoadAndSave()
{
    Qorm::ClipPtr clip = makeClip();
    Panel panel;
    panel.setAsset(AssetEntry(clip));
    QTableView *other = panel.ui()->otherTableView();
    auto *delegate = qobject_cast<AssetMetaDataModelItemDelegate *>(other->itemDelegate());
    const QModelIndex cell = PanelTest::cellOf(other, Model::FieldComment);

    std::unique_ptr<CustomUIWidget> gone(CustomUIWidget::createFor(QMetaType::QString, false));
    std::unique_ptr<CustomUIWidget> custom(CustomUIWidget::createFor(QMetaType::QString, false));
    QVERIFY(gone && custom);
    // The widget about to be destroyed goes first in the list, so the look-up must step over its
    // empty QPointer to reach the live one.
    delegate->customWidgets() << QPointer<CustomUIWidget>(gone.get()) << QPointer<CustomUIWidget>(custom.get());
    QWidget *editor = custom->widget();
    gone.reset();
    QCOMPARE(customWidgetForEditor(editor, delegate->customWidgets()), custom.get());
    // The destroyed widget's entry is null as well; a null editor must not be matched with it.
    QCOMPARE(customWidgetForEditor(nullptr, delegate->customWidgets()), nullptr);

    delegate->setEditorData(editor, cell);
    QCOMPARE(custom->value().toString(), QString("first take"));
    custom->setValue(QStringLiteral("from the custom editor"));
    // The value passes from the custom widget through the model into the clip. The test holds the
    // same clip as the entry and can read it there.
    delegate->setModelData(editor, other->model(), cell);
    QCOMPARE(clip->comments(), QString("from the custom editor"));

    // The commit slot names the editor that sent it.
    QSignalSpy commits(delegate, &QAbstractItemDelegate::commitData);
    QSignalSpy closes(delegate, &QAbstractItemDelegate::closeEditor);
    QLineEdit sender;
    // The slot learns its editor from the signal's sender, so a real connection is needed here.
    connect(&sender, &QLineEdit::editingFinished, delegate, &AssetMetaDataModelItemDelegate::emitCommitData);
    emit sender.editingFinished();
    QCOMPARE(commits.count(), 1);
    QCOMPARE(commits.at(0).at(0).value<QWidget *>(), &sender);
    // Committing must not close the editor; the two signals are separate.
    QCOMPARE(closes.count(), 0);
    // Called directly there is no sender, so commitData goes out with a null editor.
    delegate->emitCommitData();
    QCOMPARE(commits.at(1).at(0).value<QWidget *>(), nullptr);
}

void TestAssetMetaDataPanel::commentEditorCommits_data()
{
    QTest::addColumn<bool>("commentSearch");

    QTest::newRow("wrapping editor") << false;
    QTest::newRow("searchable editor") << true;
}

// Return in the comment's editor writes the asset's comments at once and closes the editor.
void TestAssetMetaDataPanel::commentEditorCommits()
{
    QFETCH(bool, commentSearch);

    Admin::Server::instance()->setOptionalFeatures(commentSearch ? QStringList {"browsecommentsearch"} : QStringList());
    Qorm::ClipPtr clip = makeClip();
    Panel panel;
    panel.resize(900, 600);
    panel.show();
    // Typing needs a focused editor in a window that is really on screen, so the test waits until
    // it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.setAsset(AssetEntry(clip));
    auto *other = qobject_cast<EditTableView *>(panel.ui()->otherTableView());
    const QModelIndex cell = PanelTest::cellOf(other, Model::FieldComment);
    other->edit(cell);
    QVERIFY(other->editing());

    WrappingTextEdit *text = nullptr;
    // With comment search the text edit sits inside a SearchableTextEdit, and the accessible name
    // is on that outer widget. Without it the text edit is itself the editor and carries the name.
    if (commentSearch) {
        auto *editor = other->findChild<SearchableTextEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->accessibleName(), QString("Comment"));
        text = editor->textEdit();
    } else {
        text = other->findChild<WrappingTextEdit *>();
        QVERIFY(text);
        QCOMPARE(text->accessibleName(), QString("Comment"));
    }
    QCOMPARE(text->toPlainText(), QString("first take"));
    text->setFocus();
    // Typing then replaces "first take"; without the selection the new text would be added to the
    // old.
    text->selectAll();
    QTest::keyClicks(text, "second take");
    QTest::keyClick(text, Qt::Key_Return);

    QTRY_VERIFY(!other->editing());
    QCOMPARE(clip->comments(), QString("second take"));
    QCOMPARE(cell.data().toString(), QString("second take"));
    // The requests are read once, without waiting, so the PUT must have arrived by the time the
    // editor has closed.
    bool written = false;
    for (const TestHttp::Request &request : m_service.server().requests())
        written = written || (request.method == "PUT" && request.body.contains("second take"));
    QVERIFY(written);
}

void TestAssetMetaDataPanel::editsWrittenOffTheGuiThread_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("field");

    QTest::newRow("comment") << "otherTableView" << int(Model::FieldComment);
    QTest::newRow("scene") << "fileTableView" << int(Model::FieldScene);
}

// With the service slow, an edit is the clip's at once and its write goes to the register's update
// thread: the window keeps serving its loop, makes no blocking call, and the edit reaches the
// service once it answers.
void TestAssetMetaDataPanel::editsWrittenOffTheGuiThread()
{
    QFETCH(QString, table);
    QFETCH(int, field);

    // Declared first so that it outlives the panel and the clip, whose write goes through its
    // update thread.
    Qorm::AssetRegister assets;
    Qorm::ClipPtr clip = makeClip();
    Panel panel;
    panel.resize(900, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.setAsset(AssetEntry(clip));
    // The look-up of the clip's capture has its own worker; it is not what is measured here.
    QTRY_VERIFY(!PanelTest::model(panel)->isLookingUp());
    bool written = false;
    // Ties the connection to this test: it is destroyed before the flag the lambda writes to, so a
    // late signal cannot reach a dead variable.
    QObject receiver;
    // The flag latches: once FieldValid has been reported, changes of other fields do not clear
    // it.
    connect(clip.data(), &Qorm::Asset::valueChanged, &receiver,
        [&written](Qorm::Field changed) { written = written || changed == Qorm::FieldValid; });

    auto *view = qobject_cast<EditTableView *>(tableNamed(panel, table));
    QVERIFY(view);
    const QModelIndex cell = PanelTest::cellOf(view, field);
    // The delay starts only now, after the capture look-up is done, so that it slows nothing but
    // the edit.
    m_service.setReplyDelay(400);
    // Drops warnings from building and loading the panel; the check at the end then speaks only of
    // the edit.
    Thread::GuiThreadCheck::reset();
    GuiGapProbe probe(400);
    view->edit(cell);
    QVERIFY(view->editing());
    // The comment is edited in a WrappingTextEdit, as comment search is off here, and the scene in
    // a QLineEdit.
    QWidget *editor = field == Model::FieldComment ? static_cast<QWidget *>(view->findChild<WrappingTextEdit *>())
                                                   : static_cast<QWidget *>(view->findChild<QLineEdit *>());
    QVERIFY(editor);
    editor->setFocus();
    QTest::keySequence(editor, QKeySequence::SelectAll);
    QTest::keyClicks(editor, "slow road");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!view->editing());
    // The cell must show the new text as soon as the editor has closed, without waiting for the
    // delayed reply.
    QCOMPARE(cell.data().toString(), QString("slow road"));
    // The limit of 5000 ms leaves ample room over the reply delay of 400 ms.
    QTRY_VERIFY_WITH_TIMEOUT(written, 5000);
    m_service.setReplyDelay(0);

    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
    int writes = 0;
    for (const TestHttp::Request &request : m_service.server().requests())
        writes += request.method == "PUT" && request.body.contains("slow road") ? 1 : 0;
    // Exactly one write: Return and the closing of the editor must not each send the same edit.
    QCOMPARE(writes, 1);
}

// A value change of the live asset waits while a cell is being edited.
void TestAssetMetaDataPanel::refreshHeldWhileEditing()
{
    Qorm::ClipPtr clip = makeClip();
    Panel panel;
    panel.resize(900, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.setAsset(AssetEntry(clip));
    // The spy is set after setAsset(), so the signals from loading the entry are not counted.
    QSignalSpy changed(PanelTest::model(panel), &QAbstractItemModel::dataChanged);

    auto *other = qobject_cast<EditTableView *>(panel.ui()->otherTableView());
    other->edit(PanelTest::cellOf(other, Model::FieldComment));
    QVERIFY(other->editing());
    clip->setScene(QStringLiteral("13"), Database::NoUpdate);
    QCOMPARE(changed.count(), 0);

    auto *text = other->findChild<WrappingTextEdit *>();
    QVERIFY(text);
    // Escape closes the editor without a commit, so the comment itself causes no change.
    QTest::keyClick(text, Qt::Key_Escape);
    QTRY_VERIFY(!other->editing());
    // Closing the editor may let the held refresh through; clearing drops it, so that only the
    // next change is counted.
    changed.clear();
    clip->setScene(QStringLiteral("14"), Database::NoUpdate);
    // One changed field refreshes far more than its own cell: 35 * 2 = 70 signals for a single
    // setScene().
    QCOMPARE(changed.count(), 35 * 2);
    QCOMPARE(PanelTest::cellOf(panel.ui()->fileTableView(), Model::FieldScene).data().toString(), QString("14"));
}

void TestAssetMetaDataPanel::secondEntryDisconnectsTheFirst()
{
    // The test keeps the first clip alive, so its signal would still reach the model if the
    // connection had stayed.
    Qorm::ClipPtr first = makeClip();
    Panel panel;
    panel.setAsset(AssetEntry(first));
    panel.setAsset(AssetEntry(makeClip()));
    QSignalSpy changed(PanelTest::model(panel), &QAbstractItemModel::dataChanged);
    first->setScene(QStringLiteral("99"), Database::NoUpdate);
    QCOMPARE(changed.count(), 0);
    // The panel answers with the second clip's scene, not the 99 just given to the first.
    QCOMPARE(panel.asset().scene(), QString("12"));
}

void TestAssetMetaDataPanel::filteredModelsPassTheTester()
{
    Panel panel;
    // One panel goes through all four kinds, so the models are also checked after switching from
    // one kind to another.
    for (Kind kind : {Kind::VideoClip, Kind::Image, Kind::File, Kind::Sequence}) {
        panel.setAsset(makeEntry(kind));
        // The tester runs its checks in its constructor, so a temporary object for each table is
        // enough.
        for (QTableView *table : PanelTest::tables(panel))
            QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The tester records a failure but cannot leave this function, so the result has to be
        // asked for here.
        QVERIFY(!QTest::currentTestFailed());
    }
    // An image shows no timecodes: that table is hidden.
    panel.setAsset(makeEntry(Kind::Image));
    QVERIFY(panel.ui()->timecodeTableView()->isHidden());
    // Back to a clip on the same panel: the hidden table has to come back.
    panel.setAsset(makeEntry(Kind::VideoClip));
    QVERIFY(!panel.ui()->timecodeTableView()->isHidden());
}

void TestAssetMetaDataPanel::textZoom()
{
    Panel panel;
    QFont font = panel.font();
    // A fixed start makes the step predictable: 12 + 1 = 13. The result is applied as a style
    // sheet, which is where the check looks.
    font.setPixelSize(12);
    panel.setFont(font);
    QVERIFY(panel.increaseFontSize());
    QCOMPARE(panel.styleSheet(), QString("font-size: 13px;"));
}

QTEST_MAIN(TestAssetMetaDataPanel)
#include "tst_assetmetadatapanel.moc"
