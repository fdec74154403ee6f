// The two colour buttons of the predefined panel, laid out on the widget it is given.
#include "app/markers/PredefinedPanel.h"

#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

class TestPredefinedPanel : public QObject
{
    Q_OBJECT

private slots:
    void buttons();
};

void TestPredefinedPanel::buttons()
{
    QWidget host;
    // The owner is declared after the host and so is destroyed first, taking the panel with it as
    // its child while the host widget still exists. The test itself never deletes the panel.
    QObject owner;
    auto *panel = new Markers::PredefinedPanel(&owner, &host);
    QCOMPARE(panel->parent(), &owner);
    auto *grid = qobject_cast<QGridLayout *>(host.layout());
    QVERIFY(grid);

    auto *red = qobject_cast<QPushButton *>(grid->itemAtPosition(0, 0)->widget());
    auto *green = qobject_cast<QToolButton *>(grid->itemAtPosition(0, 1)->widget());
    QVERIFY(red);
    QVERIFY(green);
    QCOMPARE(red->text(), QStringLiteral("red"));
    QCOMPARE(green->text(), QStringLiteral("green"));
    QCOMPARE(green->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // The two buttons differ in class, so they are cast to their common base. Equal minimum and
    // maximum sizes fix each at 70 by 70 whatever the layout offers.
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(red), static_cast<QAbstractButton *>(green)}) {
        QCOMPARE(button->minimumSize(), QSize(70, 70));
        QCOMPARE(button->maximumSize(), QSize(70, 70));
    }
    // QIcon may return less than the size asked for, so the size is checked before the centre
    // pixel of the 30 by 30 image is sampled.
    const QImage redIcon = red->icon().pixmap(30, 30).toImage();
    const QImage greenIcon = green->icon().pixmap(30, 30).toImage();
    QCOMPARE(redIcon.size(), QSize(30, 30));
    QCOMPARE(QColor(redIcon.pixel(15, 15)), QColor(QStringLiteral("red")));
    QCOMPARE(QColor(greenIcon.pixel(15, 15)), QColor(QStringLiteral("green")));

    // The spacers keep the buttons in the top left corner.
    QVERIFY(grid->itemAtPosition(0, 4)->spacerItem());
    // An item that expands sideways in column 4 takes up the spare width; the one in row 1 does
    // the same for the height.
    QCOMPARE(grid->itemAtPosition(0, 4)->expandingDirections(), Qt::Horizontal);
    QVERIFY(grid->itemAtPosition(1, 1)->spacerItem());
    QCOMPARE(grid->itemAtPosition(1, 1)->expandingDirections(), Qt::Vertical);
}

QTEST_MAIN(TestPredefinedPanel)
#include "tst_predefinedpanel.moc"
