// The drag area: which half of an item a point is in, presses that select at release, drags that
// start past the start-drag distance and move the item step by step, the items' bottom margins,
// and the strip painted under the selection.
#include "WidgetEvents.h"

#include "ui/widgets/DragArea.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A shown area with labels A, B and C at positions 0, 1 and 2. The letter is also the object name,
// so tests can find an item by it and write an order as a string such as "BAC". Mouse positions
// made by the helpers are in the area's coordinates, as the events are sent to the area and not to
// the labels.
struct Row
{
    Row()
    {
        area.resize(400, 60);
        for (const char *name : {"A", "B", "C"}) {
            auto *item = new QLabel(QString::fromLatin1(name));
            item->setObjectName(QString::fromLatin1(name));
            item->setFixedWidth(60);
            area.addItem(item);
        }
        area.show();
        // The items need their geometry before a test can ask for a point on one of them.
        settle();
    }

    // Lays the items out as the event loop would between two mouse moves.
    void settle() { area.layout()->activate(); }

    // Returns null for a name that is no longer in the area. The two half helpers use the result
    // unchecked, so ask them only for items still present.
    QWidget *item(const char *name) const { return area.findChild<QWidget *>(QString::fromLatin1(name)); }
    QPoint leftHalf(const char *name) const
    {
        // The geometry is read afresh at each call, but after a move it is current only once
        // settle() has run.
        const QRect r = item(name)->geometry();
        return QPoint(r.left() + 5, r.center().y());
    }
    QPoint rightHalf(const char *name) const
    {
        const QRect r = item(name)->geometry();
        return QPoint(r.right() - 5, r.center().y());
    }
    QString order() const
    {
        QString names;
        // Built from the area's own list, not from the geometry, so the order is right even before
        // settle().
        for (QWidget *widget : area.items())
            names += widget->objectName();
        return names;
    }
    // The three items take 180 of the 400 pixels, plus the layout's gaps, so a point 10 pixels
    // from the right edge lies beyond C.
    QPoint empty() const { return QPoint(area.width() - 10, 20); }

    DragArea area;
};

QColor pixel(const QImage &image, const QPoint &point)
{
    return image.pixelColor(point);
}

} // namespace

class TestDragArea : public QObject
{
    Q_OBJECT

private slots:
    void halves_data();
    void halves();
    void widgetAtPos();
    void clicksSelectAtRelease();
    void dragMovesStepByStep();
    void dragStartsPastTheDistance();
    void movableButNotSelectable();
    void settingsEndDragsAndSelections();
    void removingAndClearing();
    void positions();
    void margins();
    void stripUnderTheSelection();
};

void TestDragArea::halves_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("expected");

    // Covers x = 10 to 29. The halves are ten pixels each, 10 to 19 and 20 to 29, so the rows test
    // both ends and both sides of the split.
    const QRect even(10, 0, 20, 10);
    QTest::newRow("left edge") << even << 10 << int(Qt::AlignLeft);
    QTest::newRow("last of the left half") << even << 19 << int(Qt::AlignLeft);
    QTest::newRow("first of the right half") << even << 20 << int(Qt::AlignRight);
    QTest::newRow("right edge") << even << 29 << int(Qt::AlignRight);
    // Covers x = 0 to 20. The middle pixel, 10, belongs to the left half, which is therefore one
    // pixel wider: 11 against 10.
    const QRect odd(0, 0, 21, 10);
    QTest::newRow("odd width, middle pixel") << odd << 10 << int(Qt::AlignLeft);
    QTest::newRow("odd width, after the middle") << odd << 11 << int(Qt::AlignRight);
}

void TestDragArea::halves()
{
    QFETCH(QRect, rect);
    QFETCH(int, x);
    QFETCH(int, expected);
    QCOMPARE(int(DragArea::alignment(rect, QPoint(x, 5))), expected);
}

void TestDragArea::widgetAtPos()
{
    Row row;
    // Starts as a value that stands for neither half, so the checks can tell whether the call
    // wrote to it. A miss has to leave it alone.
    Qt::Alignment half = Qt::AlignCenter;
    QCOMPARE(row.area.widgetAtPos(row.rightHalf("B"), half), row.item("B"));
    QCOMPARE(half, Qt::AlignRight);
    QCOMPARE(row.area.widgetAtPos(row.leftHalf("C"), half), row.item("C"));
    QCOMPARE(half, Qt::AlignLeft);
    half = Qt::AlignCenter;
    QCOMPARE(row.area.widgetAtPos(row.empty(), half), nullptr);
    QCOMPARE(half, Qt::AlignCenter);
}

void TestDragArea::clicksSelectAtRelease()
{
    Row row;
    QSignalSpy selection(&row.area, &DragArea::selectionChanged);
    const QPoint onB = row.item("B")->geometry().center();

    // The press already changes selectedWidget(); only the signal waits for the release.
    WidgetEvents::press(&row.area, onB);
    QCOMPARE(selection.count(), 0);
    QCOMPARE(row.area.selectedWidget(), row.item("B"));
    WidgetEvents::release(&row.area, onB);
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(0).value<QWidget *>(), row.item("B"));
    QCOMPARE(row.area.currentIndex(), 1);

    // A second click on the selected item reports nothing, because the selection has not changed.
    WidgetEvents::press(&row.area, onB);
    WidgetEvents::release(&row.area, onB);
    QCOMPARE(selection.count(), 1);

    // A click on empty space drops the selection and reports it with a null widget.
    WidgetEvents::press(&row.area, row.empty());
    WidgetEvents::release(&row.area, row.empty());
    QCOMPARE(selection.count(), 2);
    QCOMPARE(selection.at(1).at(0).value<QWidget *>(), nullptr);
    QCOMPARE(row.area.currentIndex(), -1);
}

void TestDragArea::dragMovesStepByStep()
{
    Row row;
    QSignalSpy layout(&row.area, &DragArea::layoutChanged);
    QSignalSpy selection(&row.area, &DragArea::selectionChanged);
    const QPoint start = row.item("A")->geometry().center();
    WidgetEvents::press(&row.area, start);

    // This one move is far enough both to start the drag and to take the first step: the right
    // half of B puts A after B.
    WidgetEvents::drag(&row.area, row.rightHalf("B"));
    QCOMPARE(row.order(), "BAC");
    QCOMPARE(layout.count(), 1);
    QCOMPARE(row.area.cursor().shape(), Qt::SizeHorCursor);
    // Without this the next points would come from the places the items had before the step.
    row.settle();

    // Over the dragged item itself nothing moves.
    WidgetEvents::drag(&row.area, row.item("A")->geometry().center());
    QCOMPARE(layout.count(), 1);

    // The left half of C puts A before C: the order stays, but the step is announced.
    WidgetEvents::drag(&row.area, row.leftHalf("C"));
    QCOMPARE(row.order(), "BAC");
    QCOMPARE(layout.count(), 2);
    row.settle();

    WidgetEvents::drag(&row.area, row.rightHalf("C"));
    QCOMPARE(row.order(), "BCA");
    QCOMPARE(layout.count(), 3);
    row.settle();

    // A goes before B and so jumps over both others in one step, from "BCA" to "ABC".
    WidgetEvents::drag(&row.area, row.leftHalf("B"));
    QCOMPARE(row.order(), "ABC");
    QCOMPARE(layout.count(), 4);

    // Four steps were announced, yet the selection is reported only at the release, and once. That
    // happens although A is back at the position it started from.
    QCOMPARE(selection.count(), 0);
    WidgetEvents::release(&row.area, row.leftHalf("B"));
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(0).value<QWidget *>(), row.item("A"));
    QVERIFY(row.area.cursor().shape() != Qt::SizeHorCursor);
    QCOMPARE(row.area.items().first(), row.item("A"));
}

void TestDragArea::dragStartsPastTheDistance()
{
    Row row;
    QSignalSpy layout(&row.area, &DragArea::layoutChanged);
    const int distance = QApplication::startDragDistance();

    // A drag begins once the pointer is farther from the press than the distance.
    const QPoint press(row.item("A")->geometry().right(), row.item("A")->geometry().center().y());
    WidgetEvents::press(&row.area, press);
    QCOMPARE(row.area.selectedWidget(), row.item("A"));
    // Exactly the distance is not enough, along either axis. The cursor shape tells whether a drag
    // has begun, since the order need not change yet.
    WidgetEvents::drag(&row.area, press + QPoint(distance, 0));
    QVERIFY(row.area.cursor().shape() != Qt::SizeHorCursor);
    WidgetEvents::drag(&row.area, press + QPoint(0, distance));
    QVERIFY(row.area.cursor().shape() != Qt::SizeHorCursor);
    // The two axes are added up. With a distance of 10 the offset is (6, 5): the sum of 11 passes
    // the limit, while the straight line, about 7.8, would not. The sum is distance + 1 for odd
    // distances too.
    WidgetEvents::drag(&row.area, press + QPoint(distance / 2 + 1, distance - distance / 2));
    QCOMPARE(row.area.cursor().shape(), Qt::SizeHorCursor);
    // Starting a drag is not a step by itself, so no layout change is announced.
    QCOMPARE(layout.count(), 0);
    WidgetEvents::drag(&row.area, row.rightHalf("B"));
    QCOMPARE(layout.count(), 1);
    QCOMPARE(row.order(), "BAC");
    WidgetEvents::release(&row.area, row.rightHalf("B"));
    row.settle();

    // A press on empty space never drags.
    WidgetEvents::press(&row.area, row.empty());
    WidgetEvents::drag(&row.area, row.rightHalf("C"));
    WidgetEvents::drag(&row.area, row.leftHalf("B"));
    WidgetEvents::release(&row.area, row.leftHalf("B"));
    QCOMPARE(layout.count(), 1);
    QCOMPARE(row.order(), "BAC");
}

void TestDragArea::movableButNotSelectable()
{
    Row row;
    row.area.setSelectable(false);
    QSignalSpy selection(&row.area, &DragArea::selectionChanged);
    QSignalSpy layout(&row.area, &DragArea::layoutChanged);

    WidgetEvents::press(&row.area, row.item("C")->geometry().center());
    // With selection off the pressed item is not offered as selected, but currentIndex() still
    // gives its position. It follows the item through the drag, from 2 to 0.
    QCOMPARE(row.area.selectedWidget(), nullptr);
    QCOMPARE(row.area.currentIndex(), 2);
    WidgetEvents::drag(&row.area, row.leftHalf("A"));
    QCOMPARE(row.order(), "CAB");
    WidgetEvents::release(&row.area, row.leftHalf("A"));
    QCOMPARE(layout.count(), 1);
    QCOMPARE(selection.count(), 0);
    QCOMPARE(row.area.currentIndex(), 0);

    // Selection by position does nothing either.
    row.area.setCurrentIndex(1);
    QCOMPARE(selection.count(), 0);

    // Neither movable nor selectable: presses are not the area's.
    row.area.setMovable(false);
    QVERIFY(!WidgetEvents::press(&row.area, row.item("B")->geometry().center()));
}

void TestDragArea::settingsEndDragsAndSelections()
{
    Row row;
    QSignalSpy layout(&row.area, &DragArea::layoutChanged);
    QSignalSpy selection(&row.area, &DragArea::selectionChanged);
    WidgetEvents::press(&row.area, row.item("A")->geometry().center());
    WidgetEvents::drag(&row.area, row.rightHalf("B"));
    QCOMPARE(layout.count(), 1);
    row.settle();
    // Ends the drag in progress: the next move changes nothing, though the button was not
    // released. The release still reports A as selected.
    row.area.setMovable(false);
    WidgetEvents::drag(&row.area, row.rightHalf("C"));
    QCOMPARE(layout.count(), 1);
    QCOMPARE(row.order(), "BAC");
    WidgetEvents::release(&row.area, row.rightHalf("C"));
    QCOMPARE(selection.count(), 1);

    // Turning selection off forgets the selection without a report.
    row.area.setSelectable(false);
    QCOMPARE(row.area.currentIndex(), -1);
    QCOMPARE(selection.count(), 1);
}

void TestDragArea::removingAndClearing()
{
    Row row;
    QSignalSpy selection(&row.area, &DragArea::selectionChanged);
    // A QPointer turns null when its widget is destroyed, which tells a deleted item from one
    // merely taken out of the list.
    QPointer<QWidget> b = row.item("B");
    row.area.setCurrentIndex(1);
    QCOMPARE(selection.count(), 1);

    // Adding an item twice, or removing a stranger, changes nothing.
    row.area.addItem(b);
    QLabel stranger;
    // The stranger lives on the stack, so removeItem() must not delete it as it deletes the area's
    // own items.
    row.area.removeItem(&stranger);
    QCOMPARE(row.area.items().size(), 3);

    // B stays selected while its index drops from 1 to 0. Only the position changed, so nothing is
    // reported.
    row.area.removeItem(row.item("A"));
    QCOMPARE(selection.count(), 1);
    QCOMPARE(row.area.currentIndex(), 0);
    // Removing the selected item reports a null selection. The item is gone when the call returns,
    // not at a later turn of the event loop.
    row.area.removeItem(b);
    QVERIFY(b.isNull());
    QCOMPARE(selection.count(), 2);
    QCOMPARE(selection.at(1).at(0).value<QWidget *>(), nullptr);

    QPointer<QWidget> c = row.item("C");
    row.area.setCurrentIndex(0);
    // Unlike removeItem(), clearing drops the selection silently: the third report is that of
    // setCurrentIndex(0) just above.
    row.area.clear();
    QVERIFY(c.isNull());
    QVERIFY(row.area.items().isEmpty());
    QCOMPARE(row.area.currentIndex(), -1);
    QCOMPARE(selection.count(), 3);
}

void TestDragArea::positions()
{
    Row row;
    QCOMPARE(row.area.item(0), row.item("A"));
    QCOMPARE(row.area.widget(2), row.item("C"));
    QCOMPARE(row.area.item(-1), nullptr);
    QCOMPARE(row.area.item(3), nullptr);
    QCOMPARE(row.area.widget(3), nullptr);

    QSignalSpy selection(&row.area, &DragArea::selectionChanged);
    row.area.setCurrentIndex(2);
    row.area.setCurrentIndex(2);
    QCOMPARE(selection.count(), 1);
    // One past the last position selects nothing, which clears the earlier selection and is
    // reported as a change.
    row.area.setCurrentIndex(3);
    QCOMPARE(selection.count(), 2);
    QCOMPARE(row.area.selectedWidget(), nullptr);
}

void TestDragArea::margins()
{
    DragArea area;
    auto *first = new QLabel("1");
    area.addItem(first);
    QCOMPARE(first->contentsMargins(), QMargins(0, 0, 0, 14));

    // Turning the highlight off takes the margin from items already in the area.
    area.setHighlight(false);
    QCOMPARE(first->contentsMargins(), QMargins());
    // The movable flag decides for new items.
    auto *second = new QLabel("2");
    area.addItem(second);
    QCOMPARE(second->contentsMargins(), QMargins(0, 0, 0, 14));

    // The same value changes no margins.
    area.setHighlight(false);
    QCOMPARE(second->contentsMargins(), QMargins(0, 0, 0, 14));
    area.setHighlight(true);
    QCOMPARE(first->contentsMargins(), QMargins(0, 0, 0, 14));
    // Margins that the area does not set itself work as a marker: a rewrite would turn them back
    // into 0, 0, 0, 14.
    first->setContentsMargins(1, 2, 3, 4);
    area.setHighlight(true);
    QCOMPARE(first->contentsMargins(), QMargins(1, 2, 3, 4));

    area.setMovable(false);
    auto *third = new QLabel("3");
    // The highlight is on at this point, yet the new item gets no margin, because movable is off.
    area.addItem(third);
    QCOMPARE(third->contentsMargins(), QMargins());

    // The spacer: expanding when shown, no width when hidden.
    QSpacerItem *spacer = area.layout()->itemAt(1)->spacerItem();
    // spacerItem() is null for a widget or a nested layout, so this fails if slot 1 of the area's
    // layout holds anything but the spacer.
    QVERIFY(spacer);
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    area.showSpacer(false);
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(spacer->sizeHint(), QSize(0, 20));
    area.showSpacer(true);
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
}

// The strip fills the six pixel rows above an item's bottom edge in the gradient's end colour.
void TestDragArea::stripUnderTheSelection()
{
    Row row;
    const QColor strip(QStringLiteral("#6b2d14"));
    // Looks down the item's centre column. QRect::bottom() is the last row inside the item, so
    // with a bottom of 50 the strip has to fill rows 44 to 49, and rows 43 and 50 must differ from
    // it.
    const auto stripAt = [&](const char *name, const QImage &image) {
        const QRect r = row.item(name)->geometry();
        for (int y = r.bottom() - 6; y <= r.bottom() - 1; ++y) {
            if (pixel(image, QPoint(r.center().x(), y)) != strip)
                return false;
        }
        return pixel(image, QPoint(r.center().x(), r.bottom())) != strip
            && pixel(image, QPoint(r.center().x(), r.bottom() - 7)) != strip;
    };
    const auto noStrip = [&](const char *name, const QImage &image) {
        const QRect r = row.item(name)->geometry();
        // One row is enough here, as bottom - 3 lies inside the six that a strip would fill.
        return pixel(image, QPoint(r.center().x(), r.bottom() - 3)) != strip;
    };

    QImage image = row.area.grab().toImage();
    QVERIFY(noStrip("A", image) && noStrip("B", image) && noStrip("C", image));

    row.area.setCurrentIndex(1);
    image = row.area.grab().toImage();
    QVERIFY(stripAt("B", image));
    QVERIFY(noStrip("A", image) && noStrip("C", image));

    // With selection off there is no single item to mark, and the strip appears under all of them.
    row.area.setSelectable(false);
    image = row.area.grab().toImage();
    QVERIFY(stripAt("A", image) && stripAt("B", image) && stripAt("C", image));

    row.area.setHighlight(false);
    // Turning the highlight off changed the margins, so the items are laid out again before their
    // geometry is used to pick pixels.
    row.settle();
    image = row.area.grab().toImage();
    QVERIFY(noStrip("A", image) && noStrip("B", image) && noStrip("C", image));
}

QTEST_MAIN(TestDragArea)
#include "tst_drag_area.moc"
