// The fields panels and the check-list combo box in real windows (run under Xvfb), driven
// through the window as the window system delivers input: the icon panel's look against a
// golden screenshot; picking values on the icon and button panels with the mouse; renaming a
// value of each in place with a double click and the keyboard; and checking entries of the
// check-list combo box in its open list.
#include "FieldPanelsTestSupport.h"
#include "FixtureResources.h"
#include "GoldenImage.h"
#include "RealWindows.h"

#include "ui/widgets/ButtonPanel.h"
#include "ui/widgets/CheckListComboBox.h"
#include "ui/widgets/IconPanel.h"
#include "ui/widgets/IconPanelView.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QPixmap flat(const QColor &colour, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// A cell's point in the window: its picture, or its label.
QPoint cellPoint(IconPanel &panel, int row, bool label)
{
    IconPanelView *view = panel.view();
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    const QPoint point = label ? QPoint(cell.center().x(), cell.bottom() - 4) : cell.topLeft() + QPoint(8, 8);
    return RealWindows::inWindow(view->viewport(), point);
}

} // namespace

class TestFieldsWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void iconPanelLooks();
    void pickOnIconPanel();
    void renameOnIconPanel();
    void pickOnButtonPanel();
    void renameOnButtonPanel();
    void checkEntriesInTheList();
};

void TestFieldsWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// Four values, two with pictures of their own (one wider, one taller than a cell) and two with
// the person picture, the second checked; a long label elided in the middle.
void TestFieldsWindows::iconPanelLooks()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new IconPanel(&window);
    layout->addWidget(panel);
    panel->setValues({"Goal", "Corner", "Free kick from far away", "Foul"},
        {flat(QColor(200, 40, 40), QSize(160, 90)), QPixmap(), QPixmap(), flat(QColor(40, 160, 60), QSize(30, 60))});
    panel->setSelected({"Corner"});
    window.setFixedSize(24 + 4 * 69 + 11 + 24, 73);
    QVERIFY(RealWindows::showActive(&window));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString why;
    GoldenImage::Tolerance tolerance;
    tolerance.channel = 24;
    tolerance.share = 0.01;
    QVERIFY2(GoldenImage::matches(
                 window.grab().toImage(), QStringLiteral("ui/widgets/golden/icon-panel.png"), &why, tolerance),
        qPrintable(why));
}

// A click on a picture or a label toggles the value; a double click leaves it as it was.
void TestFieldsWindows::pickOnIconPanel()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new IconPanel(&window);
    layout->addWidget(panel);
    panel->setValues({"Goal", "Corner", "Foul"}, {});
    QVERIFY(RealWindows::showActive(&window));
    PanelLog log(panel);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, cellPoint(*panel, 0, false));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, cellPoint(*panel, 2, true));
    QTRY_COMPARE(panel->selected(), (QStringList {"Goal", "Foul"}));
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, cellPoint(*panel, 1, false));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, cellPoint(*panel, 0, true));
    QTRY_COMPARE(panel->selected(), QStringList {"Foul"});
    QCOMPARE(log.lines.count(QStringLiteral("selection")), 5);
}

void TestFieldsWindows::renameOnIconPanel()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new IconPanel(&window);
    layout->addWidget(panel);
    panel->setEditable(true);
    panel->setValues({"Goal", "Corner"}, {});
    window.resize(400, 200);
    QVERIFY(RealWindows::showActive(&window));
    PanelLog log(panel);
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, cellPoint(*panel, 1, true));
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = panel->view()->findChild<QLineEdit *>()) && editor->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    RealWindows::type(&window, QStringLiteral("Penalty"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(log.lines, QStringList {"changed 1 Penalty"});

    // And a new value through the empty cell at the end.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, cellPoint(*panel, 2, true));
    QTRY_VERIFY((editor = panel->view()->findChild<QLineEdit *>()) && editor->hasFocus());
    RealWindows::type(&window, QStringLiteral("Save"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(log.lines, (QStringList {"changed 1 Penalty", "added Save"}));
    QTRY_COMPARE(panel->view()->model()->rowCount(), 4);
}

void TestFieldsWindows::pickOnButtonPanel()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new ButtonPanel(&window);
    layout->addWidget(panel);
    panel->setSelectionMode(QAbstractItemView::SingleSelection);
    panel->setTitle(QStringLiteral("Shot"));
    panel->setValues({"Wide", "Close", "Medium"}, {});
    QVERIFY(RealWindows::showActive(&window));
    PanelLog log(panel);
    const QList<QPushButton *> buttons = valueButtons(*panel);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
        RealWindows::inWindow(buttons.at(1), buttons.at(1)->rect().center()));
    QTRY_COMPARE(panel->selected(), QStringList {"Close"});
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
        RealWindows::inWindow(buttons.at(2), buttons.at(2)->rect().center()));
    QTRY_COMPARE(panel->selected(), QStringList {"Medium"});
    QCOMPARE(log.lines, (QStringList {"selection", "selection"}));
}

void TestFieldsWindows::renameOnButtonPanel()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new ButtonPanel(&window);
    layout->addWidget(panel);
    panel->setEditable(true);
    panel->setValues({"Wide", "Close"}, {});
    QVERIFY(RealWindows::showActive(&window));
    PanelLog log(panel);
    QPushButton *button = valueButtons(*panel).at(0);
    QTest::mouseDClick(
        window.windowHandle(), Qt::LeftButton, {}, RealWindows::inWindow(button, button->rect().center()));
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = panel->findChild<QLineEdit *>()) && editor->hasFocus());
    QCOMPARE(editor->text(), QStringLiteral("Wide"));
    QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    RealWindows::type(&window, QStringLiteral("Extreme"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(log.lines, QStringList {"changed 0 Extreme"});
    QCOMPARE(valueButtons(*panel).at(0)->text(), QStringLiteral("Extreme"));
    QVERIFY(!valueButtons(*panel).at(0)->isChecked());
}

// Clicks in the open list toggle entries and keep it open; Escape closes it.
void TestFieldsWindows::checkEntriesInTheList()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new CheckListComboBox(&window);
    box->setAccessibleName(QStringLiteral("Players"));
    layout->addWidget(box);
    box->addItem(QStringLiteral("Ada"), QStringLiteral("1"));
    box->addItem(QStringLiteral("Grace"), QStringLiteral("2"));
    box->addItem(QStringLiteral("Linus"), QStringLiteral("3"));
    window.resize(240, 60);
    QVERIFY(RealWindows::showActive(&window));
    QSignalSpy closed(box, &CheckListComboBox::popupClosed);

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, RealWindows::inWindow(box, box->rect().center()));
    QAbstractItemView *list = box->view();
    QTRY_VERIFY(list->isVisible());
    QWindow *popup = list->window()->windowHandle();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // The release of the opening click, over the list, checked nothing.
    QCOMPARE(box->checkedItems(), QStringList());
    for (int row : {0, 2}) {
        const QRect entry = list->visualRect(box->model()->index(row, 0));
        const QPoint point = list->viewport()->mapTo(list->window(), entry.center());
        QTest::mouseMove(popup, point);
        QTest::mouseClick(popup, Qt::LeftButton, {}, point);
    }
    QTRY_COMPARE(box->checkedItems(), (QStringList {"1", "3"}));
    QVERIFY(list->isVisible());
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(closed.size() >= 1);
    QCOMPARE(box->userLabelsOfCheckedItems(), (QStringList {"Ada", "Linus"}));
}

QTEST_MAIN(TestFieldsWindows)
#include "tst_fields_windows.moc"
