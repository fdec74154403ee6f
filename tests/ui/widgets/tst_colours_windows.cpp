// The colour widgets in real windows (run under Xvfb): the grid's look with its current cell
// against a golden screenshot; a colour picked for a table cell through the delegate's editor
// and its popup, or the popup closed without a choice; a colour picked with the button, by
// mouse and by keys.
#include "ColourTestSupport.h"
#include "GoldenImage.h"

#include "ui/widgets/ColorButton.h"
#include "ui/widgets/ColorEditor.h"
#include "ui/widgets/ColorGrid.h"
#include "ui/widgets/ColorPopup.h"

#include <QLineEdit>
#include <QPointer>
#include <QStyleFactory>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Shown, and the window that takes the keys.
bool showActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// The X server's keyboard focus has reached the window. A popup's keyboard grab moves it to the
// popup and its close moves it back; Qt follows each move only when the focus events arrive,
// which under load can be after the test has sent its next keys straight to Qt.
bool keyboardOn(QWindow *window)
{
    return QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window; });
}

// A point of a widget in its window's coordinates, for events sent through the window system.
QPoint inWindow(QWidget *widget, const QPoint &point)
{
    return widget->mapTo(widget->window(), point);
}

void clickCell(ColorPopup *popup, int column)
{
    ColorGrid *grid = popup->grid();
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, inWindow(grid, cellCentre(grid, 0, column)));
}

} // namespace

class TestColourWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void gridLooks();
    void pickForTableCell_data();
    void pickForTableCell();
    void pickWithButton();
};

void TestColourWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    // One style and palette wherever the test runs.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// Ten cells of their colours, the fourth outlined in white dots as the current one.
void TestColourWindows::gridLooks()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *grid = new ColorGrid(&window, 1, 10);
    layout->addWidget(grid);
    grid->setCurrent(0, 3);
    window.setFixedSize(288, 32);
    QVERIFY(showActive(&window));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(grid->size(), QSize(280, 24));
    QString why;
    QVERIFY2(GoldenImage::matches(window.grab().toImage(), QStringLiteral("ui/widgets/golden/colour-grid.png"), &why),
        qPrintable(why));
}

void TestColourWindows::pickForTableCell_data()
{
    QTest::addColumn<Close>("way");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<QColor>("committed");
    QTest::newRow("cell clicked") << Close::Cell << QColor(Qt::red) << QColor(Qt::green);
    QTest::newRow("return") << Close::Return << QColor(Qt::red) << QColor(Qt::yellow);
    // No cell current: the entry keeps its colour.
    QTest::newRow("escape, colour not offered") << Close::Escape << strayColour() << strayColour();
    QTest::newRow("outside, colour not offered") << Close::Outside << strayColour() << strayColour();
}

// A double click on a colour cell opens the editor and its popup beside the cell; what closes
// the popup reaches the model.
void TestColourWindows::pickForTableCell()
{
    QFETCH(Close, way);
    QFETCH(QColor, shown);
    QFETCH(QColor, committed);
    RecordingModel model({Qt::darkGray, shown});
    QWidget window;
    window.resize(320, 200);
    auto *layout = new QVBoxLayout(&window);
    auto *view = new QTableView(&window);
    layout->addWidget(view);
    ColourDelegate delegate;
    view->setItemDelegate(&delegate);
    view->setModel(&model);
    view->setEditTriggers(QAbstractItemView::DoubleClicked);
    QVERIFY(showActive(&window));

    const QModelIndex cell = model.index(1, 0);
    const QPoint centre = inWindow(view->viewport(), view->visualRect(cell).center());
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    ColorEditor *editor = nullptr;
    QTRY_VERIFY((editor = view->findChild<ColorEditor *>()));
    // Goes with the editor once it is closed.
    QPointer<ColorPopup> popup = editor->findChild<ColorPopup *>();
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(popup));
    // The release of the double click chose nothing.
    QVERIFY(model.committed.isEmpty());
    // Beside the cell: right of the centred marker, on the cell's middle.
    QCOMPARE(editor->geometry(), view->visualRect(cell));
    const QPoint anchor = editor->mapToGlobal(QPoint(editor->width() / 2 + 12, editor->height() / 2));
    QTRY_COMPARE(popup->geometry(), QRect(anchor.x(), anchor.y() - 14, 116, 28));

    switch (way) {
    case Close::Cell:
        clickCell(popup, 2);
        break;
    // Keys reach the open popup whichever window they are sent to; the popup's own window goes
    // with the editor before the key's release.
    case Close::Return:
        QTest::keyClick(window.windowHandle(), Qt::Key_Right);
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        break;
    case Close::Escape:
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        break;
    case Close::Outside:
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(window.width() - 4, window.height() - 4));
        break;
    case Close::Space:
        break;
    }
    QTRY_VERIFY(!popup || !popup->isVisible());
    QCOMPARE(model.committed, QVariantList {committed});
    QCOMPARE(cell.data(Qt::EditRole).value<QColor>(), committed);
    QTRY_VERIFY(!view->findChild<ColorEditor *>());
}

// The button opens its popup below; a click picks a colour, keys pick another, and a click on
// the button closes the popup again.
void TestColourWindows::pickWithButton()
{
    QWidget window;
    window.resize(300, 160);
    auto *layout = new QVBoxLayout(&window);
    auto *button = new ColorButton(&window);
    button->setFixedSize(40, 20);
    button->setPixmap(greyMarker(12, 12));
    button->setColors(fourColours());
    button->setColor(strayColour());
    layout->addWidget(button);
    layout->addWidget(new QLineEdit(&window));
    QVERIFY(showActive(&window));
    auto *popup = button->findChild<ColorPopup *>();
    QSignalSpy finished(button, &ColorButton::editingFinished);

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow(button, QPoint(20, 10)));
    QTRY_VERIFY(popup->isVisible());
    QVERIFY(button->isChecked());
    QVERIFY(keyboardOn(popup->windowHandle()));
    const QPoint anchor = button->mapToGlobal(QPoint(20 + 12, 20));
    QTRY_COMPARE(popup->geometry(), QRect(anchor.x(), anchor.y() - 14, 116, 28));
    clickCell(popup, 1);
    QTRY_VERIFY(!popup->isVisible());
    QVERIFY(!button->isChecked());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(button->color(), QColor(Qt::yellow));
    QTRY_COMPARE(button->grab().toImage().pixelColor(20, 10), QColor(Qt::yellow));

    // By keys: Space on the button opens, arrows move, Return picks. Once the keyboard is back:
    // arriving between Space's press and release, the popup's focus moves would deactivate the
    // window for a moment, the button would drop its press and the release would open nothing.
    QVERIFY(keyboardOn(window.windowHandle()));
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    QTRY_VERIFY(popup->isVisible());
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(finished.count(), 2);
    QCOMPARE(button->color(), QColor(Qt::blue));

    // A second click on the button closes the popup, and it stays closed.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow(button, QPoint(20, 10)));
    QTRY_VERIFY(popup->isVisible());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow(button, QPoint(20, 10)));
    QTRY_VERIFY(!popup->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(!popup->isVisible());
    QVERIFY(!button->isChecked());
    QCOMPARE(finished.count(), 3);
    QCOMPARE(button->color(), QColor(Qt::blue));
}

QTEST_MAIN(TestColourWindows)
#include "tst_colours_windows.moc"
