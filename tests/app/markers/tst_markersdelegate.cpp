// The markers table's delegate offscreen: the colour cell against golden pictures and the
// fixture pictures' flat colours, an editor per column, and edits of time, colour and comment
// turned into "Update Marker" commands for the rows they are meant for; custom values written
// to the model without a command.
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "MarkersDelegateSupport.h"

#include "app/markers/Panel.h"
#include "app/markers/PanelPrivate.h"
#include "model/undo/QormCmd.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/time/TimecodeEdit.h"
#include "ui/widgets/ColorEditor.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QtTest>

#include <functional>

using namespace MarkersDelegateTest;
using Markers::MarkersModel;
using Markers::MarkersModelItemDelegate;
using SequenceTest::frame;

// Lets a QVariant hold the hint, which QSignalSpy needs to record the second argument of
// closeEditor. initTestCase also registers the type at run time, and colourEditorOpensAndCloses
// reads the hint back.
Q_DECLARE_METATYPE(QAbstractItemDelegate::EndEditHint)

namespace {

// Fills the image before the delegate paints. A pixel that still has this colour was not painted
// on, which is how the pixel test tells the handle from the cell around it.
const QColor Background(32, 36, 40);

// A fixed look for every render: the Fusion style's palette.
QStyleOptionViewItem cellOption(const QRect &rect, QStyle::State extra = {})
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Active | extra;
    // The palette comes from the application's style, so the pictures depend on initTestCase
    // having set Fusion before the first render.
    option.palette = QApplication::style()->standardPalette();
    // As a table view paints: a selected cell is filled whole.
    option.showDecorationSelected = true;
    return option;
}

// The colour cell of a one-row table holding the colour as the markers model gives it.
QImage renderColour(const QColor &colour, const QSize &size, QStyle::State extra = {})
{
    // An invalid colour leaves the cell without any UserRole data, which is the missing colour the
    // delegate has to cope with. Four columns are enough for the index of the colour column to be
    // valid.
    QStandardItemModel table(1, 4);
    if (colour.isValid())
        table.setData(table.index(0, MarkersModel::ColumnColour), colour, Qt::UserRole);
    MarkersModelItemDelegate delegate;
    QImage image(size, QImage::Format_ARGB32);
    // The fill is opaque, so whatever the delegate leaves out keeps an exact, known colour instead
    // of uninitialised memory.
    image.fill(Background);
    QPainter painter(&image);
    delegate.paint(&painter, cellOption(QRect(QPoint(0, 0), size), extra), table.index(0, MarkersModel::ColumnColour));
    // Painting has to be finished before the image is handed out, as the painter would otherwise
    // still be active on it.
    painter.end();
    return image;
}

// Each channel may differ by up to 8, and alpha is not compared. Against the background (32, 36,
// 40) a pixel (40, 28, 40) still matches, while (41, 36, 40) does not, being 9 off in red.
bool near(QRgb pixel, const QColor &colour)
{
    return qAbs(qRed(pixel) - colour.red()) <= 8 && qAbs(qGreen(pixel) - colour.green()) <= 8
        && qAbs(qBlue(pixel) - colour.blue()) <= 8;
}

// Creates and loads the editor in the order a view does: createEditor, then setEditorData with the
// same index. The result is null for a column without an editor. The parent owns the widget unless
// the test deletes it first.
QWidget *openEditor(Fixture &fixture, QWidget *parent, int id, int column)
{
    const QModelIndex cell = fixture.cell(id, column);
    QWidget *editor = fixture.delegate.createEditor(parent, cellOption(QRect(0, 0, 80, 24)), cell);
    if (editor)
        fixture.delegate.setEditorData(editor, cell);
    return editor;
}

// Puts the value into an editor of the column the way a user's edit leaves it.
void type(QWidget *editor, const QVariant &value)
{
    // The editor's class decides how the value is read. An editor of another class is left
    // untouched without a word, so the custom text field is filled through its CustomUIWidget
    // instead.
    if (auto *time = qobject_cast<TimecodeEdit *>(editor))
        time->setTimecode(value.value<Media::Timecode>());
    else if (auto *colour = qobject_cast<ColorEditor *>(editor))
        colour->setColor(value.value<QColor>());
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(value.toString());
}

} // namespace

// Qt Test runs the private slots in order of declaration and feeds each test from the slot of the
// same name ending in _data. Tests that need markers build their own fixture or panel and start
// with an empty undo stack, so they do not depend on one another; the template service is shared
// by the whole run.
class TestMarkersDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void colourCellLooks_data();
    void colourCellLooks();
    void colourCellPixels_data();
    void colourCellPixels();

    void editorPerColumn_data();
    void editorPerColumn();
    void editorLoadsAndWrites_data();
    void editorLoadsAndWrites();
    void editsReachMeantRows_data();
    void editsReachMeantRows();
    void withoutPanelTheEditedRowAlone();
    void panelSelectionIsRead_data();
    void panelSelectionIsRead();
    void unchangedEditPushesNothing();
    void customValueGoesToTheModel();
    void foreignModelWritesNothing();
    void nothingWrittenInsideCommand();
    void timeEditorCommitsWhileOpen();
    void colourEditorOpensAndCloses();
    void commitSignals();

private:
    // Has to be running with the markers template current before a model is built, since the
    // model's two custom columns come from that template.
    StandInTemplates::Service m_templates;
};

void TestMarkersDelegate::initTestCase()
{
    // Supplies the handle pictures with the flat colours that the pixel test looks up by resource
    // path.
    FixtureResources::install();
    qRegisterMetaType<QAbstractItemDelegate::EndEditHint>();
    // Set before any rendering, so the golden pictures do not vary with the desktop's own style.
    // The application takes ownership of the style object.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(m_templates.start());
    // True only when the template has really become the current one. Without it the model would
    // lack the columns ColumnFlag and ColumnTake, and the custom-field tests would address cells
    // that do not exist.
    QVERIFY(useMarkersTemplate(m_templates));
}

void TestMarkersDelegate::cleanupTestCase()
{
    m_templates.stop();
}

// A black or missing colour shows the black handle; any other the handle tinted with it, over
// the cell's background and selection.
void TestMarkersDelegate::colourCellLooks_data()
{
    // The row names become part of the golden pictures' file names, as in
    // delegate_colour_blue_selected.png. A renamed row needs its picture renamed with it.
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("selected");
    QTest::newRow("red") << QColor(Qt::red) << false;
    QTest::newRow("black") << QColor(Qt::black) << false;
    // An invalid colour, for which renderColour stores nothing in the cell.
    QTest::newRow("none") << QColor() << false;
    QTest::newRow("blue_selected") << QColor(0, 120, 255) << true;
}

void TestMarkersDelegate::colourCellLooks()
{
    QFETCH(QColor, colour);
    QFETCH(bool, selected);
    const QImage image = renderColour(colour, QSize(60, 40), selected ? QStyle::State_Selected : QStyle::State_None);
    QString why;
    const QString golden = QStringLiteral("app/markers/golden/delegate_colour_%1.png").arg(QTest::currentDataTag());
    // The comparison puts its reason for a mismatch into why, which QVERIFY2 prints on failure.
    QVERIFY2(GoldenImage::matches(image, golden, &why, {24, 0.03}), qPrintable(why));
}

// Where the handle lands, told by the fixture pictures' flat colours.
void TestMarkersDelegate::colourCellPixels_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("black");
    // Centres (30, 12) and (35, 20).
    QTest::newRow("black centred") << QColor(Qt::black) << QSize(61, 25) << true;
    // The even-sized cell has no middle pixel: 70 / 2 and 40 / 2 give (35, 20), the pixel just
    // right of and below the true centre.
    QTest::newRow("missing colour") << QColor() << QSize(70, 40) << true;
    QTest::newRow("red tinted") << QColor(Qt::red) << QSize(61, 25) << false;
    // Only exact black takes the black handle. One step away from it the handle is tinted, and the
    // result must differ from the black handle by more than 8 in at least one channel.
    QTest::newRow("almost black tinted") << QColor(1, 1, 1) << QSize(70, 40) << false;
}

void TestMarkersDelegate::colourCellPixels()
{
    QFETCH(QColor, colour);
    QFETCH(QSize, size);
    QFETCH(bool, black);
    const QImage image = renderColour(colour, size);
    // The expected colour is asked of the fixture picture rather than written here, so the two
    // cannot drift apart.
    const QColor blackHandle = FixtureResources::colour(QStringLiteral(":/style/marker-handle-black"));
    // Integer division: a 61 by 25 cell gives (30, 12), its exact middle pixel.
    const QPoint centre(size.width() / 2, size.height() / 2);
    QCOMPARE(near(image.pixel(centre), blackHandle), black);
    // Needed for the tinted rows: if the delegate painted nothing at all, the centre would differ
    // from the black handle too and the comparison above would pass.
    QVERIFY(!near(image.pixel(centre), Background));
    // Centred and unscaled: the corners keep the background.
    QVERIFY(near(image.pixel(0, 0), Background));
    // The last pixel lies at width - 1 and height - 1. Checking both opposite corners catches a
    // handle that is stretched over the cell as well as one that is drawn from the top left.
    QVERIFY(near(image.pixel(size.width() - 1, size.height() - 1), Background));
}

void TestMarkersDelegate::editorPerColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("kind"); // empty: no editor
    QTest::newRow("time") << int(MarkersModel::ColumnTime) << "TimecodeEdit";
    QTest::newRow("colour") << int(MarkersModel::ColumnColour) << "ColorEditor";
    QTest::newRow("comment") << int(MarkersModel::ColumnComment) << "QLineEdit";
    // A boolean field has no editor widget, so createEditor must return null for it.
    QTest::newRow("boolean custom") << int(ColumnFlag) << "";
    QTest::newRow("text custom") << int(ColumnTake) << "WrappingTextEdit";
}

void TestMarkersDelegate::editorPerColumn()
{
    QFETCH(int, column);
    QFETCH(QString, kind);
    Fixture fixture;
    // Four built-in columns and the template's two. A different count means the template was not
    // current when the model was built, and the custom rows of this test would be meaningless.
    QCOMPARE(fixture.model.columnCount(), 6);
    const int id = fixture.add(25, QStringLiteral("Goal"));
    QWidget parent;
    QWidget *editor = fixture.delegate.createEditor(&parent, cellOption(QRect(0, 0, 80, 24)), fixture.cell(id, column));
    if (kind.isEmpty()) {
        QVERIFY(!editor);
        // A refused column must not leave an entry behind in the delegate's list of custom
        // editors.
        QVERIFY(fixture.delegate.customEditors().isEmpty());
        return;
    }
    QVERIFY(editor);
    // Compares class names along the inheritance chain, so a subclass of the named editor passes
    // as well. The message prints the class that was actually created.
    QVERIFY2(editor->inherits(qPrintable(kind)), editor->metaObject()->className());
    QCOMPARE(editor->parentWidget(), &parent);
    // Typed into: named for the screen reader.
    QVERIFY(!editor->accessibleName().isEmpty());
    // The delegate lists the editors of custom columns only. Those of time, colour and comment are
    // recognised by their widget class and leave the list empty.
    const bool custom = column >= MarkersModel::FirstCustomColumn;
    QCOMPARE(fixture.delegate.customEditors().size(), custom ? 1 : 0);
    if (custom)
        QCOMPARE(Markers::customWidgetForEditor(editor, fixture.delegate.customEditors())->widget(), editor);
    // Deleted by hand, ahead of its parent, so that the clean-up of the delegate's list can be
    // watched while the delegate is still alive.
    delete editor;
    if (custom) {
        // The editor object dies with its widget; the list keeps a null reference.
        QTRY_VERIFY(!fixture.delegate.customEditors().first());
        // The pointer is stale by now and must only be compared, never followed. The lookup also
        // has to step over the null reference that stays in the list.
        QVERIFY(!Markers::customWidgetForEditor(editor, fixture.delegate.customEditors()));
    }
}

// Each editor is loaded from the row, and its new value becomes one "Update Marker" that keeps
// the marker's other fields; undo brings the old value back.
void TestMarkersDelegate::editorLoadsAndWrites_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("loaded");
    QTest::addColumn<QVariant>("value");
    // The marker is added 25 frames after the sequence's start at 90000, hence 90025. The edit
    // moves it by another 25 frames to 90050.
    QTest::newRow("time") << int(MarkersModel::ColumnTime) << QVariant::fromValue(frame(90025))
                          << QVariant::fromValue(frame(90050));
    QTest::newRow("colour") << int(MarkersModel::ColumnColour) << QVariant(QColor(255, 0, 0))
                            << QVariant(QColor(0, 255, 0));
    // The comment contains markup on purpose: the editor must show the tags as plain characters
    // and not render them.
    QTest::newRow("comment") << int(MarkersModel::ColumnComment) << QVariant("<b>Goal</b>") << QVariant("Penalty");
}

void TestMarkersDelegate::editorLoadsAndWrites()
{
    QFETCH(int, column);
    QFETCH(QVariant, loaded);
    QFETCH(QVariant, value);
    Fixture fixture;
    const int id = fixture.add(25, QStringLiteral("<b>Goal</b>"));
    // A copy taken before the edit, used twice: for the fields the edit must not touch, and for
    // all of them after undo.
    const Markers::MarkerListEntry before = fixture.entry(id);
    fixture.delegate.rows = fixture.rowsOf({id});

    QWidget parent;
    QWidget *editor = openEditor(fixture, &parent, id, column);
    QVERIFY(editor);
    if (auto *time = qobject_cast<TimecodeEdit *>(editor))
        QCOMPARE(time->timecode(), loaded.value<Media::Timecode>());
    else if (auto *colour = qobject_cast<ColorEditor *>(editor))
        QCOMPARE(colour->color(), loaded.value<QColor>());
    else
        QCOMPARE(qobject_cast<QLineEdit *>(editor)->text(), loaded.toString());
    type(editor, value);
    // No view is attached to the delegate here, so nothing commits by itself and the test makes
    // the call a view would make.
    fixture.delegate.setModelData(editor, &fixture.sort, fixture.cell(id, column));

    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Marker")});
    const Markers::MarkerListEntry after = fixture.entry(id);
    // In each row only the field of the edited column is expected to have its new value; the other
    // two are compared with the copy. A command built from an incomplete entry would fail here.
    QCOMPARE(after.time, column == MarkersModel::ColumnTime ? value.value<Media::Timecode>() : before.time);
    QCOMPARE(after.color, column == MarkersModel::ColumnColour ? value.value<QColor>() : before.color);
    QCOMPARE(after.comment, column == MarkersModel::ColumnComment ? value.toString() : before.comment);
    // A single undo must be enough, as the edit made exactly one step.
    fixture.stack()->undo();
    QCOMPARE(fixture.entry(id).time, before.time);
    QCOMPARE(fixture.entry(id).color, before.color);
    QCOMPARE(fixture.entry(id).comment, before.comment);
    delete editor;
}

// A comment edit goes to every selected marker when the edited row is one of them, one command
// each, several in one undo step; otherwise to the edited marker alone.
void TestMarkersDelegate::editsReachMeantRows_data()
{
    // The rows hold positions in the test's list of markers, not ids or table rows. The test turns
    // them into ids and then into indexes of the sort model.
    QTest::addColumn<QList<int>>("selected"); // markers 0, 1, 2 (in time order)
    QTest::addColumn<int>("edited");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("comments"); // of markers 0, 1, 2 afterwards
    const QString same = QStringLiteral("Same");
    // A single command is pushed as it is, without a macro around it, so stepTexts shows it
    // without brackets.
    QTest::newRow("the one selected") << QList<int> {0} << 0 << same << QStringList {"Update Marker"}
                                      << QStringList {"Same", "second", "Same"};
    QTest::newRow("three selected, one step")
        << QList<int> {0, 1, 2} << 1 << QStringLiteral("New")
        << QStringList {"Update Markers[Update Marker,Update Marker,Update Marker]"}
        << QStringList {"New", "New", "New"};
    // The selection is given in reverse order: whether the edited marker belongs to it must not
    // depend on its place in the list.
    QTest::newRow("two selected") << QList<int> {1, 0} << 0 << same
                                  << QStringList {"Update Markers[Update Marker,Update Marker]"}
                                  << QStringList {"Same", "Same", "Same"};
    // Marker 0 is edited while 1 and 2 are selected, so marker 1 has to keep "second".
    QTest::newRow("edited outside the selection")
        << QList<int> {1, 2} << 0 << same << QStringList {"Update Marker"} << QStringList {"Same", "second", "Same"};
    QTest::newRow("nothing selected") << QList<int>() << 1 << same << QStringList {"Update Marker"}
                                      << QStringList {"first", "Same", "Same"};
    // The marker already holding the comment gets a command the stack refuses, the others change.
    QTest::newRow("one of three holds it")
        << QList<int> {0, 1, 2} << 1 << same << QStringList {"Update Markers[Update Marker,Update Marker]"}
        << QStringList {"Same", "Same", "Same"};
    // Marker 2 already holds "Same", so just one command of the two is left. The step must then
    // read as a plain "Update Marker" and not as a macro with one child.
    QTest::newRow("one of two holds it") << QList<int> {0, 2} << 0 << same << QStringList {"Update Marker"}
                                         << QStringList {"Same", "second", "Same"};
}

void TestMarkersDelegate::editsReachMeantRows()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, edited);
    QFETCH(QString, typed);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, comments);
    Fixture fixture;
    const QList<int> ids {
        fixture.add(10, QStringLiteral("first"), QColor(255, 0, 0)),
        fixture.add(20, QStringLiteral("second"), QColor(0, 255, 0)),
        fixture.add(30, QStringLiteral("Same"), QColor(0, 0, 255)),
    };
    // From positions to ids: the row with {1, 0} gives the ids of "second" and "first", in that
    // order.
    QList<int> selection;
    for (int index : selected)
        selection << ids.at(index);
    fixture.delegate.rows = fixture.rowsOf(selection);

    QWidget parent;
    QWidget *editor = openEditor(fixture, &parent, ids.at(edited), MarkersModel::ColumnComment);
    type(editor, typed);
    // The index passed names the edited marker only. Which other markers change is decided by the
    // delegate from its selected rows.
    fixture.delegate.setModelData(editor, &fixture.sort, fixture.cell(ids.at(edited), MarkersModel::ColumnComment));

    QCOMPARE(fixture.steps(), steps);
    QStringList after;
    for (int id : ids)
        after << fixture.entry(id).comment;
    QCOMPARE(after, comments);
    // Each marker keeps its own time and colour.
    const QList<QColor> colours {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    // Times follow from the loop: i = 0 expects 90010, i = 1 expects 90020 and i = 2 expects
    // 90030. The colours differ from marker to marker, so one marker's fields copied over
    // another's would show.
    for (int i = 0; i < ids.size(); ++i) {
        QCOMPARE(fixture.entry(ids.at(i)).color, colours.at(i));
        QCOMPARE(fixture.entry(ids.at(i)).time, frame(90000 + 10 * (i + 1)));
    }
    // One undo step takes it all back.
    fixture.stack()->undo();
    QCOMPARE(fixture.entry(ids.at(0)).comment, QStringLiteral("first"));
    QCOMPARE(fixture.entry(ids.at(1)).comment, QStringLiteral("second"));
    delete editor;
}

// Without a markers panel there is no selection: the edited marker alone changes.
void TestMarkersDelegate::withoutPanelTheEditedRowAlone()
{
    Fixture fixture;
    const int a = fixture.add(10, QStringLiteral("first"));
    const int b = fixture.add(20, QStringLiteral("second"));
    // The plain delegate and not the fixture's, whose selectedRows is overridden: here the real
    // lookup of the selection runs and finds no panel.
    MarkersModelItemDelegate delegate;
    QWidget parent;
    const QModelIndex cell = fixture.cell(b, MarkersModel::ColumnComment);
    QWidget *editor = delegate.createEditor(&parent, cellOption(QRect(0, 0, 80, 24)), cell);
    delegate.setEditorData(editor, cell);
    QCOMPARE(qobject_cast<QLineEdit *>(editor)->text(), QStringLiteral("second"));
    type(editor, QStringLiteral("changed"));
    delegate.setModelData(editor, &fixture.sort, cell);
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Marker")});
    QCOMPARE(fixture.entry(b).comment, QStringLiteral("changed"));
    QCOMPARE(fixture.entry(a).comment, QStringLiteral("first"));
    // The markers model itself, without the sort model, works as well.
    delegate.setModelData(editor, &fixture.model, fixture.model.indexForEntry(a, MarkersModel::ColumnComment));
    // The editor still held "changed", so the second commit writes the same text to the other
    // marker.
    QCOMPARE(fixture.entry(a).comment, QStringLiteral("changed"));
    // Edits of two different markers stay two undo steps; they are not merged into one.
    QCOMPARE(fixture.stack()->count(), 2);
    delete editor;
}

// With a markers panel the delegate reads the panel's selection: every selected marker when the
// edited one is among them, else the edited one alone.
void TestMarkersDelegate::panelSelectionIsRead_data()
{
    QTest::addColumn<QList<int>>("selected"); // table rows 0, 1, 2
    QTest::addColumn<int>("edited");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("comments"); // of rows 0, 1, 2 afterwards
    // Rows equal positions in time here, as the test adds the markers in time order. The middle
    // row is left out of the selection and must keep its comment.
    QTest::newRow("two selected") << QList<int> {0, 2} << 2
                                  << QStringList {"Update Markers[Update Marker,Update Marker]"}
                                  << QStringList {"New", "second", "New"};
    QTest::newRow("edited outside") << QList<int> {0, 2} << 1 << QStringList {"Update Marker"}
                                    << QStringList {"first", "New", "third"};
}

void TestMarkersDelegate::panelSelectionIsRead()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, edited);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, comments);
    // This test has no fixture to empty the stack for it, and the stack is shared by the whole
    // process.
    QormUndoStack::instance()->clear();
    // Must come before captureSequence, which needs a running register, and outlives the panel
    // that shows the sequence.
    Assets assets;
    auto *host = new QWidget;
    // Creates the process-wide panel, the one a plain delegate asks for its selection. It has to
    // be gone again at the end, because the next data row creates its own.
    Markers::Panel::initialize(host);
    Markers::Panel *panel = Markers::Panel::instance();
    QVERIFY(panel);
    panel->setSequence(captureSequence());
    // Each time is taken from the number of markers already there: count 0 gives frame 90010, then
    // 90020 and 90030. A negative result would mean that the marker was refused.
    for (const QString &comment : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")})
        QVERIFY(
            panel->addEntry(Markers::MarkerListEntry(frame(90000 + 10 * (panel->count() + 1)), comment, Qt::red), -1)
            >= 0);
    QTableView *table = panel->impl()->loggingTableView;
    // Select adds to what is already selected, so the rows pile up and both of {0, 2} end up
    // selected.
    for (int row : selected)
        table->selectionModel()->select(
            table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    MarkersModelItemDelegate delegate;
    QWidget parent;
    const QModelIndex cell = table->model()->index(edited, MarkersModel::ColumnComment);
    QWidget *editor = delegate.createEditor(&parent, cellOption(QRect(0, 0, 80, 24)), cell);
    delegate.setEditorData(editor, cell);
    type(editor, QStringLiteral("New"));
    delegate.setModelData(editor, table->model(), cell);

    QStringList after;
    for (int row = 0; row < panel->count(); ++row)
        after << panel->at(unsigned(row)).comment;
    QCOMPARE(after, comments);
    QCOMPARE(stepTexts(), steps);
    // Done while the panel still exists, because commands left on the stack refer to markers that
    // are reached through it.
    QormUndoStack::instance()->clear();
    delete editor;
    // The panel goes before the host widget it was created on, while its pointer is still good.
    // The check below proves that deleting it also clears the process-wide instance.
    delete panel;
    delete host;
    QVERIFY(!Markers::Panel::instance());
}

void TestMarkersDelegate::unchangedEditPushesNothing()
{
    Fixture fixture;
    const int id = fixture.add(25, QStringLiteral("Goal"));
    fixture.delegate.rows = fixture.rowsOf({id});
    QWidget parent;
    // Each editor is committed just as it was loaded, so loading and reading back must give an
    // equal value for time, colour and comment alike. The column number is printed on failure.
    for (int column :
        {int(MarkersModel::ColumnTime), int(MarkersModel::ColumnColour), int(MarkersModel::ColumnComment)}) {
        QWidget *editor = openEditor(fixture, &parent, id, column);
        fixture.delegate.setModelData(editor, &fixture.sort, fixture.cell(id, column));
        delete editor;
        QVERIFY2(fixture.stack()->count() == 0, qPrintable(QString::number(column)));
    }
    // The stack could be empty because a command was undone or refused; the empty record shows
    // that no write reached the marker list either.
    QCOMPARE(fixture.list.calls, QStringList());
}

// A custom value is written to the model for the edited cell alone, with no command.
void TestMarkersDelegate::customValueGoesToTheModel()
{
    Fixture fixture;
    const int a = fixture.add(10, QStringLiteral("first"));
    const int b = fixture.add(20, QStringLiteral("second"));
    // Both markers are selected, yet only the first may change: unlike a comment, a custom value
    // does not spread over the selection.
    fixture.delegate.rows = fixture.rowsOf({a, b});
    QWidget parent;
    QWidget *editor = openEditor(fixture, &parent, a, ColumnTake);
    CustomUIWidget *custom = Markers::customWidgetForEditor(editor, fixture.delegate.customEditors());
    QVERIFY(custom);
    custom->setValue(QStringLiteral("take 2"));
    fixture.delegate.setModelData(editor, &fixture.sort, fixture.cell(a, ColumnTake));
    QCOMPARE(fixture.stack()->count(), 0);
    QCOMPARE(fixture.cell(a, ColumnTake).data(Qt::EditRole).toString(), QStringLiteral("take 2"));
    // Read both through the sort model's cell and from the entry itself, where the value is kept
    // under the field's name.
    QCOMPARE(fixture.entry(a).customData(QStringLiteral("take")).toString(), QStringLiteral("take 2"));
    // An invalid value means the field was never written, which is stricter than finding it empty.
    QVERIFY(!fixture.entry(b).customData(QStringLiteral("take")).isValid());
    // Opened again, the editor shows the stored value.
    delete editor;
    editor = openEditor(fixture, &parent, a, ColumnTake);
    QCOMPARE(Markers::customWidgetForEditor(editor, fixture.delegate.customEditors())->value().toString(),
        QStringLiteral("take 2"));
    delete editor;
}

void TestMarkersDelegate::foreignModelWritesNothing()
{
    Fixture fixture;
    const int id = fixture.add(25, QStringLiteral("Goal"));
    // A valid row is selected throughout, so if a write did slip through, it would have a marker
    // to land on and the checks at the end would see it.
    fixture.delegate.rows = fixture.rowsOf({id});
    // Wide enough for the comment column's index to be valid: the delegate must refuse because of
    // the model, not because of a bad index.
    QStandardItemModel foreign(1, 4);
    QLineEdit editor;
    editor.setText(QStringLiteral("Other"));
    fixture.delegate.setModelData(&editor, &foreign, foreign.index(0, MarkersModel::ColumnComment));
    // A proxy over another model as well.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&foreign);
    fixture.delegate.setModelData(&editor, &proxy, proxy.index(0, MarkersModel::ColumnComment));
    // An editor of another kind for the column, and a column without commands.
    QTextEdit wrong;
    wrong.setPlainText(QStringLiteral("Other"));
    // The model and the cell are right this time and only the editor's class is wrong for a
    // comment.
    fixture.delegate.setModelData(&wrong, &fixture.sort, fixture.cell(id, MarkersModel::ColumnComment));
    fixture.delegate.setModelData(&editor, &fixture.sort, fixture.cell(id, MarkersModel::ColumnNumber));
    // One check after all four attempts: none of them may have left a command.
    QCOMPARE(fixture.stack()->count(), 0);
    QCOMPARE(fixture.entry(id).comment, QStringLiteral("Goal"));
}

// An editor committed while a command runs (the command's change reloading it) pushes nothing.
void TestMarkersDelegate::nothingWrittenInsideCommand()
{
    // A command whose redo runs whatever the test hands it, so that code can be executed while the
    // undo stack is in the middle of a push.
    struct Running : QormCmd
    {
        explicit Running(std::function<void()> work)
            : QormCmd(QStringLiteral("Running"), NoCommand, -1)
            , work(std::move(work))
        {
        }
        void redoImpl() override { work(); }
        // The work captures the test's locals by reference, and the command stays on the stack
        // until the fixture clears it. It must not be redone once the editor is deleted.
        std::function<void()> work;
    };
    Fixture fixture;
    const int id = fixture.add(25, QStringLiteral("Goal"));
    fixture.delegate.rows = fixture.rowsOf({id});
    QWidget parent;
    QWidget *editor = openEditor(fixture, &parent, id, MarkersModel::ColumnTime);
    // Changes the editor only. The delegate may announce a commit, but no view is connected to
    // carry it out.
    type(editor, QVariant::fromValue(frame(90040)));
    const QModelIndex cell = fixture.cell(id, MarkersModel::ColumnTime);
    // Pushing runs redo at once, so setModelData is called from inside the running command. The
    // value differs from the stored one, and outside a command it would have been written.
    QVERIFY(fixture.stack()->push(new Running([&] { fixture.delegate.setModelData(editor, &fixture.sort, cell); })));
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Running")});
    QCOMPARE(fixture.list.calls, QStringList());
    delete editor;
}

// Shows the fixture in a table with the marker selected and opens the editor of its cell.
static QModelIndex editSelected(Fixture &fixture, QTableView &view, int id, int column)
{
    // The model is set first, because setting it gives the view a new selection model. A pointer
    // taken earlier would not be the one in use.
    view.setModel(&fixture.sort);
    // Connects the delegate's commitData and closeEditor signals to the view, which from then on
    // writes and closes by itself.
    view.setItemDelegate(&fixture.delegate);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    fixture.delegate.selection = view.selectionModel();
    view.resize(600, 200);
    // Shown before editing starts, as the colour editor's popup is later looked for among the
    // visible windows.
    view.show();
    const QModelIndex cell = fixture.cell(id, column);
    view.selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.edit(cell);
    // A plain index does not follow its row when the sort model reorders. The tests using it have
    // a single marker, so the cell stays in row 0 even when its time changes.
    return cell;
}

// In a table offscreen: each change in an open time editor is a command at once; successive
// changes of the time form one undo step.
void TestMarkersDelegate::timeEditorCommitsWhileOpen()
{
    Fixture fixture;
    const int id = fixture.add(25, QStringLiteral("Goal"));
    // Declared after the fixture and so destroyed before it: the view uses the fixture's model and
    // delegate up to its end.
    QTableView view;
    const QModelIndex cell = editSelected(fixture, view, id, MarkersModel::ColumnTime);
    auto *time = qobject_cast<TimecodeEdit *>(view.indexWidget(cell));
    QVERIFY(time);
    // Loading the value into the editor must not count as a change.
    QCOMPARE(fixture.stack()->count(), 0);
    // No setModelData here: the change travels from the editor through the delegate's commit
    // signal to the view, which writes it.
    time->setTimecode(frame(90030));
    QCOMPARE(fixture.entry(id).time, frame(90030));
    time->setTimecode(frame(90035));
    QCOMPARE(fixture.entry(id).time, frame(90035));
    // The two changes were merged: 90025 to 90030 and on to 90035 is one step, and the undo below
    // goes straight back to 90025.
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Marker")});
    // Committing must leave the editor open, or the next change in it would be lost.
    QVERIFY(view.indexWidget(cell));
    fixture.stack()->undo();
    QCOMPARE(fixture.entry(id).time, frame(90025));
}

// The colour editor opens its popup at once, and commits and closes when a colour is picked.
void TestMarkersDelegate::colourEditorOpensAndCloses()
{
    Fixture fixture;
    const int id = fixture.add(25, QStringLiteral("Goal"));
    QTableView view;
    const QModelIndex cell = editSelected(fixture, view, id, MarkersModel::ColumnColour);
    auto *colour = qobject_cast<ColorEditor *>(view.indexWidget(cell));
    QVERIFY(colour);
    QCOMPARE(colour->color(), QColor(255, 0, 0));
    QWidget *popup = nullptr;
    // The popup is a window of its own and not a child of the table, so it is looked for among the
    // top-level widgets by class name.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("ColorPopup") && top->isVisible())
            popup = top;
    }
    QVERIFY(popup);
    // The popup follows the cell when the editor is placed anew.
    const QPoint before = popup->pos();
    QStyleOptionViewItem moved = cellOption(view.visualRect(cell).translated(0, 60));
    // Called directly with a rectangle 60 pixels lower, as a view does after scrolling or
    // resizing. The popup must move by the same distance.
    fixture.delegate.updateEditorGeometry(colour, moved, cell);
    QCOMPARE(popup->pos(), before + QPoint(0, 60));
    QSignalSpy closed(&fixture.delegate, &QAbstractItemDelegate::closeEditor);
    // Setting the colour and then signalling the end of editing plays the part of a pick in the
    // popup.
    colour->setColor(QColor(0, 255, 0));
    emit colour->editingFinished();
    QCOMPARE(closed.count(), 1);
    // With NoHint the view just closes the editor; another hint could make it open the next cell's
    // or undo the edit.
    QCOMPARE(closed.first().at(1).value<QAbstractItemDelegate::EndEditHint>(), QAbstractItemDelegate::NoHint);
    QCOMPARE(fixture.entry(id).color, QColor(0, 255, 0));
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Marker")});
    // The view removes a closed editor with a delayed deletion, so the check is repeated while
    // events are processed.
    QTRY_VERIFY(!view.indexWidget(cell));
}

// Commits name the editor widget: a custom-field editor's widget, or the sending widget.
void TestMarkersDelegate::commitSignals()
{
    Fixture fixture;
    const int id = fixture.add(25, QStringLiteral("Goal"));
    QWidget parent;
    // Two editors are open at once, so a commit that named the wrong widget would be noticed. No
    // view is attached and nothing is written: only the signals count.
    QWidget *take = openEditor(fixture, &parent, id, ColumnTake);
    QWidget *time = openEditor(fixture, &parent, id, MarkersModel::ColumnTime);
    QSignalSpy commits(&fixture.delegate, &QAbstractItemDelegate::commitData);
    QSignalSpy closes(&fixture.delegate, &QAbstractItemDelegate::closeEditor);

    emit Markers::customWidgetForEditor(take, fixture.delegate.customEditors())->valueChanged();
    QCOMPARE(commits.count(), 1);
    // The argument is the editor widget, not the CustomUIWidget that sent the signal, since a view
    // knows its editors by widget. Taking the entry out also empties the spy for the next step.
    QCOMPARE(commits.takeFirst().first().value<QWidget *>(), take);
    QCOMPARE(closes.count(), 0);

    // A text field's editor also closes when its editing ends.
    emit qobject_cast<WrappingTextEdit *>(take)->editingFinished();
    // The end of editing may commit more than once, so the number is left open, but each commit
    // has to name this editor.
    QVERIFY(!commits.isEmpty());
    for (const QList<QVariant> &commit : qAsConst(commits))
        QCOMPARE(commit.first().value<QWidget *>(), take);
    commits.clear();
    // Closing, by contrast, must be announced exactly once.
    QCOMPARE(closes.count(), 1);
    QCOMPARE(closes.takeFirst().first().value<QWidget *>(), take);

    qobject_cast<TimecodeEdit *>(time)->setTimecode(frame(90040));
    QCOMPARE(commits.count(), 1);
    QCOMPARE(commits.first().first().value<QWidget *>(), time);
    // A changed time commits but does not close, which is what lets the time editor stay open
    // between changes.
    QCOMPARE(closes.count(), 0);
}

// Creates the QApplication that the widgets need and runs the class. The class is declared in this
// source file, so its generated moc code has to be included below.
QTEST_MAIN(TestMarkersDelegate)
#include "tst_markersdelegate.moc"
