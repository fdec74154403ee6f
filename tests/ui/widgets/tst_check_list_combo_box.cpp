// The check-list combo box: clicks on the open list toggle entries and keep it open, the checks
// set from values or labels, what the checked entries give, and the closing report.
#include "ui/widgets/CheckListComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// A click (press and release) on the list's entry, as the mouse over it makes it the view's
// current one; without the press, the release alone, as the click that opened the list ends.
bool releaseOn(CheckListComboBox &box, int row, bool pressFirst = true)
{
    QAbstractItemView *view = box.view();
    const QModelIndex index = box.model()->index(row, 0);
    view->setCurrentIndex(index);
    const QPoint point = view->visualRect(index).center();
    if (pressFirst) {
        QMouseEvent press(QEvent::MouseButtonPress, point, view->viewport()->mapToGlobal(point), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, point, view->viewport()->mapToGlobal(point), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
    return release.isAccepted();
}

// The box as the style draws a plain combo box showing the text.
QImage renderPlain(const QString &text, const QSize &size)
{
    QComboBox plain;
    plain.addItem(text);
    plain.resize(size);
    return plain.grab().toImage();
}

void fill(CheckListComboBox &box)
{
    box.addItem(QStringLiteral("Red"), QStringLiteral("red"));
    box.addItem(QStringLiteral("Blue"), QStringLiteral("blue"));
    box.addItem(QStringLiteral("Plain"));
}

} // namespace

class TestCheckListComboBox : public QObject
{
    Q_OBJECT

private slots:
    void clicksToggle();
    void setChecked_data();
    void setChecked();
    void closing();
    void openingReleaseTogglesNothing();
    void keysChooseWithoutToggling();
    void shownText();
};

void TestCheckListComboBox::clicksToggle()
{
    CheckListComboBox box;
    fill(box);
    box.show();
    box.showPopup();
    QTRY_VERIFY(box.view()->isVisible());
    QSignalSpy activated(&box, QOverload<int>::of(&QComboBox::activated));
    box.setCurrentIndex(0);

    releaseOn(box, 1);
    QCOMPARE(box.userLabelsOfCheckedItems(), QStringList {QStringLiteral("Blue")});
    QVERIFY(box.view()->isVisible());
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 1);
    releaseOn(box, 2);
    QCOMPARE(box.checkedItems(), (QStringList {QStringLiteral("blue"), QStringLiteral("Plain")}));
    releaseOn(box, 1);
    QCOMPARE(box.checkedItems(), QStringList {QStringLiteral("Plain")});
    QVERIFY(box.view()->isVisible());
    box.hidePopup();
}

void TestCheckListComboBox::setChecked_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("checked");

    QTest::newRow("by value") << QStringList {"blue"} << QStringList {"Blue"} << QStringList {"blue"};
    QTest::newRow("by label") << QStringList {"Red", "Plain"} << QStringList {"Red", "Plain"}
                              << QStringList {"red", "Plain"};
    QTest::newRow("other case") << QStringList {"RED"} << QStringList() << QStringList();
    QTest::newRow("none") << QStringList() << QStringList() << QStringList();
}

void TestCheckListComboBox::setChecked()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, checked);

    CheckListComboBox box;
    fill(box);
    box.setChecked({QStringLiteral("Plain")});
    box.setChecked(values);
    QCOMPARE(box.userLabelsOfCheckedItems(), labels);
    QCOMPARE(box.checkedItems(), checked);
    auto *model = qobject_cast<QStandardItemModel *>(box.model());
    for (int row = 0; row < model->rowCount(); ++row)
        QVERIFY(model->item(row)->isCheckable());
}

void TestCheckListComboBox::closing()
{
    CheckListComboBox box;
    fill(box);
    QSignalSpy closed(&box, &CheckListComboBox::popupClosed);
    box.show();
    box.showPopup();
    QTRY_VERIFY(box.view()->isVisible());
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(box.view(), &focusOut);
    QCOMPARE(closed.size(), 1);
    // Closing reports again, once or twice (the list's focus leaving too).
    box.hidePopup();
    QVERIFY(!box.view()->isVisible());
    QVERIFY(closed.size() == 2 || closed.size() == 3);
}

// The list opens on a press over the box; its release lands on the list and must not check the
// entry under the pointer. It still keeps the list open.
void TestCheckListComboBox::openingReleaseTogglesNothing()
{
    CheckListComboBox box;
    fill(box);
    box.show();
    box.showPopup();
    QTRY_VERIFY(box.view()->isVisible());
    QVERIFY(releaseOn(box, 0, false));
    QCOMPARE(box.checkedItems(), QStringList());
    QVERIFY(box.view()->isVisible());
    releaseOn(box, 0);
    QCOMPARE(box.checkedItems(), QStringList {"red"});
    box.hidePopup();
}

// Keys are not filtered: Return picks the entry as a plain combo box does, unchecked.
void TestCheckListComboBox::keysChooseWithoutToggling()
{
    CheckListComboBox box;
    fill(box);
    box.show();
    box.showPopup();
    QTRY_VERIFY(box.view()->isVisible());
    box.view()->setCurrentIndex(box.model()->index(2, 0));
    QTest::keyClick(box.view(), Qt::Key_Return);
    QTRY_VERIFY(!box.view()->isVisible());
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(box.checkedItems(), QStringList());
}

// The closed box shows the checked labels joined by ", ", or nothing, whatever its current entry.
void TestCheckListComboBox::shownText()
{
    CheckListComboBox box;
    fill(box);
    box.resize(160, 24);
    box.setCurrentIndex(1);
    QCOMPARE(box.grab().toImage(), renderPlain(QString(), box.size()));
    box.setChecked({QStringLiteral("red"), QStringLiteral("Plain")});
    QCOMPARE(box.grab().toImage(), renderPlain(QStringLiteral("Red, Plain"), box.size()));
}

QTEST_MAIN(TestCheckListComboBox)
#include "tst_check_list_combo_box.moc"
