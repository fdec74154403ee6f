// The shared widgets offscreen: where the warning sign is painted and what its clicks do, the
// button that follows its action, the unique-name editor refusing used and empty names, the
// rounded outlines and the stretched header column.
#include "FixtureResources.h"
#include "MarkupNames.h"
#include "ScriptedModalCalls.h"
#include "SharedTestSupport.h"
#include "WidgetEvents.h"

#include "ui/shared/ButtonActionConnector.h"
#include "ui/shared/HeaderStretcher.h"
#include "ui/shared/UniqueItemDelegate.h"
#include "ui/shared/UtilPainting.h"
#include "ui/shared/WarningIcon.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

using SharedTestSupport::background;
using SharedTestSupport::FilledWidget;

namespace {

// Resource path of the sign, used both for the colour the tests look for and for the check of its
// size.
const QString gWarning = QStringLiteral(":/icons/warning");

// A function and not a constant, because the resources are installed in initTestCase(), after the
// file's globals have been initialised.
QColor warningColour()
{
    return FixtureResources::colour(gWarning);
}

} // namespace

// The class has no members: every test builds its own widgets on the stack, so the tests do not
// depend on one another's state or order.
class TestShared : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void warningPlace_data();
    void warningPlace();
    void warningHiddenWithoutMessage();
    void warningForNoWidget();
    void warningClicks_data();
    void warningClicks();
    void warningToolTipAsWritten_data();
    void warningToolTipAsWritten();
    void warningPaddingAtNextRepaint();

    void connectorFollowsAction();
    void connectorClicks_data();
    void connectorClicks();

    void uniqueNames_data();
    void uniqueNames();
    void uniqueNameWarningPainted();

    void roundedPath_data();
    void roundedPath();
    void roundedPathPainted_data();
    void roundedPathPainted();

    void stretchedColumn_data();
    void stretchedColumn();
    void stretchedColumnInView();
};

// The places expected in later tests are worked out for a sign of 16 x 16 pixels, so its size is
// checked here first; with another one they would all be wrong.
void TestShared::initTestCase()
{
    FixtureResources::install();
    QVERIFY(warningColour().isValid());
    QCOMPARE(QPixmap(gWarning).size(), QSize(16, 16));
}

// "place" is the sign's top left corner. On the right it is width - 16 - padding, at the bottom
// height - 16 - padding, and centred half of what the sign leaves, without padding.
void TestShared::warningPlace_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("padding");
    QTest::addColumn<QPoint>("place");

    const int right = Qt::AlignRight;
    const int left = Qt::AlignLeft;
    QTest::newRow("default") << QSize(100, 30) << int(Qt::AlignLeft | Qt::AlignVCenter) << 0 << QPoint(0, 7);
    // 100 - 16 - 4 gives x = 80. The padding does not move the centred direction: (30 - 16) / 2
    // stays 7.
    QTest::newRow("right centred, padding 4") << QSize(100, 30) << int(right | Qt::AlignVCenter) << 4 << QPoint(80, 7);
    // Without a vertical flag the sign goes to the top, where the padding applies: y = 4.
    QTest::newRow("right alone, padding 4") << QSize(100, 30) << right << 4 << QPoint(80, 4);
    QTest::newRow("left top, padding 3") << QSize(100, 30) << int(left | Qt::AlignTop) << 3 << QPoint(3, 3);
    // The width of 101 leaves 85 pixels, and half of that is rounded down to 42; y is 30 - 16 - 2
    // = 12.
    QTest::newRow("centre bottom, padding 2")
        << QSize(101, 30) << int(Qt::AlignHCenter | Qt::AlignBottom) << 2 << QPoint(42, 12);
    // With both horizontal flags set, right decides: 100 - 16 - 1 = 83, where centred would be 42.
    QTest::newRow("right wins over centre")
        << QSize(100, 30) << int(right | Qt::AlignHCenter | Qt::AlignTop) << 1 << QPoint(83, 1);
    // With both vertical flags set, bottom decides: 30 - 16 - 1 = 13 instead of 7.
    QTest::newRow("bottom wins over centre")
        << QSize(100, 30) << int(left | Qt::AlignBottom | Qt::AlignVCenter) << 1 << QPoint(1, 13);
    // 31 - 16 leaves 15, and half of it is rounded down to 7, the same row as at a height of 30.
    QTest::newRow("odd height centred") << QSize(60, 31) << int(left | Qt::AlignVCenter) << 0 << QPoint(0, 7);
}

// Paints a widget with a sign on it and checks two opposite corners of the sign and the pixels
// diagonally next to them, which fixes its position and its size.
void TestShared::warningPlace()
{
    QFETCH(QSize, size);
    QFETCH(int, alignment);
    QFETCH(int, padding);
    QFETCH(QPoint, place);

    FilledWidget widget;
    widget.resize(size);
    // Created on the heap with the widget as its parent, which deletes it; the next check makes
    // sure that the parent was set.
    auto *icon = new WarningIcon(&widget);
    QCOMPARE(icon->parent(), &widget);
    // Without mouse tracking Qt sends move events only while a button is held, and hovering over
    // the sign would go unnoticed.
    QVERIFY(widget.hasMouseTracking());
    icon->setAlignment(Qt::Alignment(alignment));
    icon->setPadding(padding);
    icon->setMessage(QStringLiteral("Required"));

    const QImage image = SharedTestSupport::render(widget);
    // The widget's own painting has run exactly once, neither skipped nor repeated for the sign.
    QCOMPARE(widget.paints, 1);
    const QRect sign(place, QSize(16, 16));
    QCOMPARE(image.pixelColor(sign.topLeft()), warningColour());
    QCOMPARE(image.pixelColor(sign.bottomRight()), warningColour());
    // The widget painted itself around the sign.
    for (const QPoint &outside : {sign.topLeft() - QPoint(1, 1), sign.bottomRight() + QPoint(1, 1)}) {
        // A sign at the widget's edge has neighbours outside the image, such as (-1, 6) for the
        // place (0, 7); those have no pixel to read.
        if (QRect(QPoint(), size).contains(outside))
            QCOMPARE(image.pixelColor(outside), background());
    }
}

// Sets a message and takes it away again, so this covers the way back to the hidden state, not
// just a sign that never had a message.
void TestShared::warningHiddenWithoutMessage()
{
    FilledWidget widget;
    widget.resize(100, 30);
    // Declared before the icon that is given its address, so it is destroyed after it.
    ScriptedModalCalls calls;
    // An icon on the stack has to be declared after its widget: it is then destroyed first and
    // leaves the parent, which would otherwise try to delete it.
    WarningIcon icon(&widget);
    icon.setModalCalls(&calls);
    icon.setMessage(QStringLiteral("Required"));
    icon.setMessage(QString());
    const QImage image = SharedTestSupport::render(widget);
    // With the default alignment the sign would lie at (0, 7); this is its corner, and (8, 15) is
    // a pixel in its middle.
    QCOMPARE(image.pixelColor(0, 7), background());
    QCOMPARE(image.pixelColor(8, 15), background());
    QCOMPARE(widget.paints, 1);
    // Without a message every event on the sign's place is the widget's.
    WidgetEvents::press(&widget, QPoint(4, 12));
    WidgetEvents::release(&widget, QPoint(4, 12));
    QCOMPARE(widget.presses, 1);
    QCOMPARE(widget.releases, 1);
    QVERIFY(calls.boxes().isEmpty());
}

// A null widget is accepted: the setters work without something to repaint, and the message can
// still be read back.
void TestShared::warningForNoWidget()
{
    WarningIcon icon(nullptr);
    icon.setMessage(QStringLiteral("Required"));
    icon.setAlignment(Qt::AlignRight);
    icon.setPadding(3);
    QCOMPARE(icon.message(), QStringLiteral("Required"));
    QCOMPARE(icon.parent(), nullptr);
}

// "Taken" means that the sign keeps the event and the widget does not get it. A click needs both
// press and release on the sign, with the pointer staying there in between.
void TestShared::warningClicks_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("moveTo");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("pressTaken");
    QTest::addColumn<bool>("releaseTaken");
    QTest::addColumn<int>("boxes");

    // The sign lies at (0, 7) to (15, 22) on a 100 x 30 widget.
    const QPoint inside(5, 12);
    const QPoint outside(60, 12);
    QTest::newRow("click on the sign") << inside << inside << inside << true << true << 1;
    // The press was already taken, but the release outside goes to the widget, which therefore
    // sees a release without its press.
    QTest::newRow("press on it, move out, release outside") << inside << outside << outside << true << false << 0;
    // Leaving the sign ends the click for good. Coming back does not revive it, so the release
    // belongs to the widget and no box opens.
    QTest::newRow("press on it, move out and back, release on it") << inside << outside << inside << true << false << 0;
    // A release on the sign is not enough: without a press there, both events are the widget's.
    QTest::newRow("press outside, release on it") << outside << inside << inside << false << false << 0;
    QTest::newRow("click outside") << outside << outside << outside << false << false << 0;
}

// Sends press, move and release to the widget and tells from the widget's own counters which of
// them the sign kept.
void TestShared::warningClicks()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, moveTo);
    QFETCH(QPoint, release);
    QFETCH(bool, pressTaken);
    QFETCH(bool, releaseTaken);
    QFETCH(int, boxes);

    FilledWidget widget;
    widget.resize(100, 30);
    ScriptedModalCalls calls;
    // The answer has to be queued before the click, because the box is asked for while the release
    // is being handled.
    calls.answerNext(QMessageBox::Ok);
    WarningIcon icon(&widget);
    icon.setModalCalls(&calls);
    icon.setMessage(QStringLiteral("Required field"));

    WidgetEvents::press(&widget, press);
    // A move is caused by no button, hence NoButton, while the left one is reported as still held
    // down.
    WidgetEvents::mouse(&widget, QEvent::MouseMove, moveTo, Qt::NoButton, Qt::LeftButton);
    WidgetEvents::release(&widget, release);
    QCOMPARE(widget.presses, pressTaken ? 0 : 1);
    QCOMPARE(widget.releases, releaseTaken ? 0 : 1);
    QCOMPARE(calls.boxes().size(), boxes);
    // The box's contents can be read only in the rows that expect one; in the others the list is
    // empty and has no first element.
    if (boxes) {
        const ModalCalls::MessageBox box = calls.boxes().constFirst();
        QCOMPARE(box.title, QStringLiteral("Warning"));
        QCOMPARE(box.text, QStringLiteral("Required field"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.parent, nullptr);
    }
    QVERIFY(calls.unexpected().isEmpty());

    // Double clicks on the sign are its own, elsewhere the widget's.
    WidgetEvents::mouse(&widget, QEvent::MouseButtonDblClick, press, Qt::LeftButton, Qt::LeftButton);
    // Uses the place of the press, so the sign takes the double click in the same rows in which it
    // took the press.
    QCOMPARE(widget.doubleClicks, pressTaken ? 0 : 1);
}

// The rows, with their "name" column, come from a shared helper, so the same names can be used by
// other tests.
void TestShared::warningToolTipAsWritten_data()
{
    MarkupNames::addRows();
}

// A message quotes a name the user typed: hovering the sign shows it as written, and so does the
// box a click opens.
void TestShared::warningToolTipAsWritten()
{
    QFETCH(QString, name);
    const QString message = QStringLiteral("There is already a project called '%1'").arg(name);

    FilledWidget widget;
    widget.resize(100, 30);
    // A tool tip belongs to a widget on screen, so unlike in the click test the widget is shown.
    widget.show();
    ScriptedModalCalls calls;
    calls.answerNext(QMessageBox::Ok);
    WarningIcon icon(&widget);
    icon.setModalCalls(&calls);
    icon.setMessage(message);

    // The sign lies at (0, 7) to (15, 22).
    const QPoint sign(5, 12);
    // A move with no button held is what hovering looks like to the widget.
    WidgetEvents::mouse(&widget, QEvent::MouseMove, sign, Qt::NoButton, Qt::NoButton);
    // The tip may come up only after the event loop has run, so this waits for it instead of
    // checking once.
    QTRY_VERIFY(QToolTip::isVisible());
    VERIFY_SHOWN_AS_WRITTEN(QToolTip::text(), message);
    WidgetEvents::press(&widget, sign);
    WidgetEvents::release(&widget, sign);
    QCOMPARE(calls.boxes().size(), 1);
    // The box has to receive the message unchanged, while the tool tip's text goes through a check
    // of its own above.
    QCOMPARE(calls.boxes().constFirst().text, message);
    // QToolTip is shared by the whole application. A tip left open would satisfy the next row's
    // wait before its own tip was there, so this one is hidden and its end awaited.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

// The sign's place is worked out anew at each painting: with the default alignment, a padding of
// 10 moves it from x = 0 to x = 10 and leaves y at 7.
void TestShared::warningPaddingAtNextRepaint()
{
    FilledWidget widget;
    widget.resize(100, 30);
    WarningIcon icon(&widget);
    icon.setMessage(QStringLiteral("Required"));
    QCOMPARE(SharedTestSupport::render(widget).pixelColor(0, 7), warningColour());
    icon.setPadding(10);
    const QImage image = SharedTestSupport::render(widget);
    QCOMPARE(image.pixelColor(0, 7), background());
    QCOMPARE(image.pixelColor(10, 7), warningColour());
}

// Enabled and checked states go from the action to the button; the button's text and tool tip stay
// its own.
void TestShared::connectorFollowsAction()
{
    QAction action(QStringLiteral("Play"));
    action.setCheckable(true);
    QPushButton button(QStringLiteral("Button"));
    button.setCheckable(true);
    ButtonActionConnector connector(&action, &button);

    action.setEnabled(false);
    QVERIFY(!button.isEnabled());
    action.setEnabled(true);
    QVERIFY(button.isEnabled());
    action.setChecked(true);
    QVERIFY(button.isChecked());
    action.setChecked(false);
    QVERIFY(!button.isChecked());
    // Text, icon and tool tip are the button's own.
    action.setText(QStringLiteral("Pause"));
    action.setToolTip(QStringLiteral("Pauses"));
    QCOMPARE(button.text(), QStringLiteral("Button"));
    QVERIFY(button.toolTip().isEmpty());

    // A button that cannot be checked keeps unchecked.
    QPushButton plain;
    // The action gets its states before the connector exists, so this also covers what is taken
    // over on construction and not through a change signal.
    QAction disabled;
    disabled.setEnabled(false);
    disabled.setCheckable(true);
    disabled.setChecked(true);
    ButtonActionConnector second(&disabled, &plain);
    QVERIFY(!plain.isEnabled());
    // The action is checked, but Qt ignores the checked state on a button that is not checkable.
    QVERIFY(!plain.isChecked());
}

// "triggers" counts how often a click on the button sets off the action, and "checkedAfter" holds
// for button and action alike.
void TestShared::connectorClicks_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<bool>("checkedBefore");
    QTest::addColumn<int>("triggers");
    QTest::addColumn<bool>("checkedAfter");

    // In an exclusive group the checked choice cannot be clicked away: the action is not
    // triggered, and both stay checked.
    QTest::newRow("exclusive group, checked button") << true << true << true << 0 << true;
    QTest::newRow("exclusive group, unchecked button") << true << true << false << 1 << true;
    // Membership alone changes nothing. Without exclusivity, a click unchecks the button as it
    // does with no group.
    QTest::newRow("group not exclusive, checked button") << true << false << true << 1 << false;
    QTest::newRow("no group, checked button") << false << false << true << 1 << false;
    QTest::newRow("no group, unchecked button") << false << false << false << 1 << true;
}

// Clicks a connected button once and checks that button and action agree afterwards, whatever
// group the action is in.
void TestShared::connectorClicks()
{
    QFETCH(bool, grouped);
    QFETCH(bool, exclusive);
    QFETCH(bool, checkedBefore);
    QFETCH(int, triggers);
    QFETCH(bool, checkedAfter);

    QActionGroup group(nullptr);
    // Groups are exclusive by default, so the rows that want another kind depend on this call.
    group.setExclusive(exclusive);
    QAction action(QStringLiteral("Mode A"));
    QAction other(QStringLiteral("Mode B"));
    action.setCheckable(true);
    other.setCheckable(true);
    if (grouped) {
        group.addAction(&action);
        group.addAction(&other);
    }
    (checkedBefore ? action : other).setChecked(true);

    QPushButton button;
    button.setCheckable(true);
    ButtonActionConnector connector(&action, &button);
    // The connector has to take over the action's state at once, before a click.
    QCOMPARE(button.isChecked(), checkedBefore);
    // The spy is created after the set-up, so that its count holds the click's triggers alone.
    QSignalSpy triggered(&action, &QAction::triggered);

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(triggered.size(), triggers);
    // A checkable button toggles itself on a click. In the first row it has to end up checked all
    // the same, in step with its action.
    QCOMPARE(button.isChecked(), checkedAfter);
    QCOMPARE(action.isChecked(), checkedAfter);
}

// The model's rows are 0 "Clip", 1 "Scene" and 2 "Take". A refused name comes with a message and
// leaves the stored one as it was.
void TestShared::uniqueNames_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");

    // "clip" differs from "Clip" in case alone and still counts as used.
    QTest::newRow("another row's name in other case") << 1 << "clip"
                                                      << "Name is already in use"
                                                      << "Scene";
    QTest::newRow("another row's name") << 0 << "Take"
                                        << "Name is already in use"
                                        << "Clip";
    QTest::newRow("empty") << 1 << ""
                           << "Name cannot be empty"
                           << "Scene";
    // The edited row is left out of the comparison, so a name can change its case: "SCENE" is
    // accepted and stored as typed.
    QTest::newRow("own name in other case") << 1 << "SCENE"
                                            << ""
                                            << "SCENE";
    QTest::newRow("new name") << 2 << "Take 2"
                              << ""
                              << "Take 2";
}

// Takes an editor through its whole course as a view would: create it, fill it from the model,
// type, wait for the check, and write the result back.
void TestShared::uniqueNames()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);

    QStandardItemModel model;
    for (const char *name : {"Clip", "Scene", "Take"})
        model.appendRow({new QStandardItem(QString::fromLatin1(name)), new QStandardItem(QStringLiteral("note"))});
    QWidget parent;
    UniqueItemDelegate *delegate = UniqueItemDelegate::create(&parent);
    const QModelIndex index = model.index(row, 0);
    QWidget *editor = delegate->createEditor(&parent, QStyleOptionViewItem(), index);
    auto *edit = qobject_cast<QLineEdit *>(editor);
    QVERIFY(edit);
    QCOMPARE(edit->accessibleName(), QStringLiteral("Name"));
    delegate->setEditorData(editor, index);
    // The sign is a child of the line edit, which is how the test reaches it.
    auto *warning = edit->findChild<WarningIcon *>();
    QVERIFY(warning);
    QCOMPARE(warning->alignment(), Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));

    // The old name is removed with keys, as a user would do it. In the row with nothing to type,
    // this deletion is the only edit there is.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    // The check waits for a pause in typing.
    QCOMPARE(warning->message(), QString());
    // For accepted names the expected message is empty and this holds at once; there the stored
    // name below tells the outcome.
    QTRY_COMPARE(warning->message(), message);

    // A refused name is held back here too: the call may come for any typed text, and the model
    // then keeps its old value.
    delegate->setModelData(editor, &model, index);
    QCOMPARE(model.data(index).toString(), stored);
    // The second column carries a note in each row, which shows that storing a name has not
    // written into the other rows.
    for (int other = 0; other < model.rowCount(); ++other) {
        if (other != row)
            QCOMPARE(model.data(model.index(other, 1)).toString(), QStringLiteral("note"));
    }
}

// Joins the delegate and the sign: a used name, in other case, has to make the sign appear inside
// the editor itself.
void TestShared::uniqueNameWarningPainted()
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Clip")));
    model.appendRow(new QStandardItem(QStringLiteral("Scene")));
    QWidget parent;
    UniqueItemDelegate *delegate = UniqueItemDelegate::create(&parent);
    QWidget *editor = delegate->createEditor(&parent, QStyleOptionViewItem(), model.index(1, 0));
    auto *edit = qobject_cast<QLineEdit *>(editor);
    QVERIFY(edit);
    edit->resize(120, 30);
    QTest::keyClicks(edit, QStringLiteral("CLIP"));
    // The message comes after a pause, and without one no sign is painted, so the image must not
    // be taken earlier.
    QTRY_VERIFY(!edit->findChild<WarningIcon *>()->message().isEmpty());
    const QImage image = SharedTestSupport::render(*edit);
    // At the right edge, centred.
    QCOMPARE(image.pixelColor(104, 7), warningColour());
    // The field is 120 x 30, so the sign starts at 120 - 16 = 104 and (30 - 16) / 2 = 7; its last
    // pixel is (119, 22).
    QCOMPARE(image.pixelColor(119, 22), warningColour());
}

// Lists every element of the path: the start, one point for each line and three for each curve,
// two control points and the end. Rounded all around that makes 1 + 4 x (1 + 3) = 17.
void TestShared::roundedPath_data()
{
    QTest::addColumn<bool>("squareTop");
    QTest::addColumn<QList<QPointF>>("points");

    // The rectangle at (10, 10), 100 x 50, radius 8 (control distance 4).
    QTest::newRow("rounded top") << false
                                 << QList<QPointF> {{0, 42}, {0, 8}, {0, 4}, {4, 0}, {8, 0}, {92, 0}, {96, 0}, {100, 4},
                                        {100, 8}, {100, 42}, {100, 46}, {96, 50}, {92, 50}, {8, 50}, {4, 50}, {0, 46},
                                        {0, 42}};
    // Each upper corner is a single point instead of a line's end and a curve, which leaves 11
    // elements. The path still starts and ends at (0, 42), above the lower left curve.
    QTest::newRow("square top") << true
                                << QList<QPointF> {{0, 42}, {0, 0}, {100, 0}, {100, 42}, {100, 46}, {96, 50}, {92, 50},
                                       {8, 50}, {4, 50}, {0, 46}, {0, 42}};
}

// Compares the outline point by point. The rectangle starts at (10, 10) but the points are
// relative to the origin, so its position must not enter the path.
void TestShared::roundedPath()
{
    QFETCH(bool, squareTop);
    QFETCH(QList<QPointF>, points);

    const QPainterPath path = UtilPainting::makeRoundedCorners(QRect(10, 10, 100, 50), 8, squareTop);
    // Compared first, because a different count ends the test here and the loop below cannot reach
    // past the path's last element.
    QCOMPARE(path.elementCount(), points.size());
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(QPointF(path.elementAt(i)), points.at(i));
    QCOMPARE(path.elementAt(0).type, QPainterPath::MoveToElement);
}

void TestShared::roundedPathPainted_data()
{
    QTest::addColumn<bool>("squareTop");
    QTest::addColumn<bool>("topCornersFilled");

    QTest::newRow("rounded top") << false << false;
    QTest::newRow("square top") << true << true;
}

// Checks by pixels what the list of points cannot show: that the outline encloses the right area
// when it is filled.
void TestShared::roundedPathPainted()
{
    QFETCH(bool, squareTop);
    QFETCH(bool, topCornersFilled);

    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The rectangle lies at (40, 40). If its position were used, the filled area would cover (110,
    // 55), which has to stay white. Antialiasing is off by default, so the pixels are plain black
    // or white.
    painter.fillPath(UtilPainting::makeRoundedCorners(QRect(40, 40, 100, 50), 12, squareTop), Qt::black);
    painter.end();

    // The upper corners depend on the row: filled when the top is square, cut off by the radius of
    // 12 when it is round.
    const QColor top = topCornersFilled ? Qt::black : Qt::white;
    QCOMPARE(image.pixelColor(0, 0), top);
    QCOMPARE(image.pixelColor(99, 0), top);
    // The bottom corners are always round; the middle and the edges' middles always filled.
    QCOMPARE(image.pixelColor(0, 49), QColor(Qt::white));
    QCOMPARE(image.pixelColor(99, 49), QColor(Qt::white));
    for (const QPoint &inside : {QPoint(50, 25), QPoint(50, 0), QPoint(0, 25), QPoint(99, 25), QPoint(50, 49)})
        QCOMPARE(image.pixelColor(inside), QColor(Qt::black));
    // Drawn at the origin, whatever the rectangle's position.
    QCOMPARE(image.pixelColor(110, 55), QColor(Qt::white));
}

// The header is 300 pixels wide, and the stretched section gets what the other visible ones leave.
void TestShared::stretchedColumn_data()
{
    QTest::addColumn<int>("stretch");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<int>("expected");

    // The others take 250 and leave 50, which is below the smallest width of 80 for the stretched
    // section.
    QTest::newRow("below the floor") << 2 << QList<int> {100, 150, 30} << QList<int> {} << 80;
    QTest::newRow("the rest") << 2 << QList<int> {50, 60, 30} << QList<int> {} << 190;
    // Section 1 is hidden and its 150 pixels do not count: 300 - 100 = 200.
    QTest::newRow("hidden sections left out") << 2 << QList<int> {100, 150, 30} << QList<int> {1} << 200;
    QTest::newRow("first column stretched") << 0 << QList<int> {30, 60, 40} << QList<int> {} << 200;
    // With -1 nothing is stretched, so the last section keeps the 30 pixels it was given.
    QTest::newRow("no stretch section") << -1 << QList<int> {50, 60, 30} << QList<int> {} << 30;
}

// Works on a header without a view, so the widths come from the header's own calculation and not
// from a table's layout.
void TestShared::stretchedColumn()
{
    QFETCH(int, stretch);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, hidden);
    QFETCH(int, expected);

    QStandardItemModel model(1, sizes.size());
    HeaderStretcher header(nullptr, 2);
    header.setStretchSection(stretch);
    QCOMPARE(header.stretchSection(), stretch);
    QCOMPARE(header.orientation(), Qt::Horizontal);
    header.setModel(&model);
    // The style's own minimum could be larger than the 30 pixels some sections are given and would
    // then change the expected widths.
    header.setMinimumSectionSize(10);
    header.resize(300, 20);
    // Sections exist only once the model is set, so they are sized and hidden after setModel().
    for (int section = 0; section < sizes.size(); ++section)
        header.resizeSection(section, sizes.at(section));
    for (int section : hidden)
        header.hideSection(section);
    // The header is not shown, so the calculation is started directly. The slot is protected,
    // hence the call by name; the check fails if it cannot be invoked.
    QVERIFY(QMetaObject::invokeMethod(&header, "updateGeometries"));
    // For -1 there is no stretched section to look at, so the last one is checked for having kept
    // its width.
    const int checked = stretch == -1 ? sizes.size() - 1 : stretch;
    QCOMPARE(header.sectionSize(checked), expected);
}

void TestShared::stretchedColumnInView()
{
    // In a table, the stretched column fills what the others leave as the view is resized.
    QStandardItemModel model(2, 3);
    QTableView view;
    // The view takes ownership of the header that is set on it, so the test does not delete it.
    auto *header = new HeaderStretcher(&view, 1);
    view.setHorizontalHeader(header);
    view.setModel(&model);
    // The row header, the scroll bars and the frame would each take some of the width. Without
    // them, the header is exactly as wide as the view.
    view.verticalHeader()->hide();
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    // Columns 0 and 2 take 60 + 70 = 130 pixels. That leaves 270 of 400, and 370 once the view is
    // 500 wide.
    header->resizeSection(0, 60);
    header->resizeSection(2, 70);
    view.resize(400, 200);
    view.show();
    // Geometry settles through events after show(), so the widths are waited for rather than
    // checked at once.
    QTRY_COMPARE(header->width(), 400);
    QTRY_COMPARE(header->sectionSize(1), 270);
    view.resize(500, 200);
    QTRY_COMPARE(header->sectionSize(1), 370);
}

// Supplies main() with a QApplication, without which no widget could be created.
QTEST_MAIN(TestShared)
#include "tst_shared.moc"
