/*
 * Checks text zoom, which moves a widget's pixel font size by one per step, within 6 to 16, by
 * writing a style sheet. The table rows go through the free functions on a fresh widget each, and
 * compare the sheet's text. The remaining tests go through the interface as well: without a
 * target, with the widget as its own target, and after the target is destroyed.
 */
#include "ui/textzoom/TextZoom.h"

#include <QTest>
#include <QWidget>

namespace {

class Zoomable : public QWidget, public AbstractTextZoomInterface
{
public:
    // QWidget comes first in the base list, so it is already constructed when the interface
    // receives this as its target.
    Zoomable()
        : AbstractTextZoomInterface(this)
    {
    }
};

void setPixelSize(QWidget *widget, int size)
{
    QFont font = widget->font();
    // A font set in points reports -1 from pixelSize(), which is what the "up from points" row
    // needs.
    if (size > 0)
        font.setPixelSize(size);
    else
        font.setPointSize(10);
    widget->setFont(font);
}

} // namespace

class TestTextZoom : public QObject
{
    Q_OBJECT

private slots:
    void step_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("increase");
        // Empty where the clamped size equals the current one: 16 + 1 is held at 16, so no sheet
        // is written.
        QTest::addColumn<QString>("styleSheet");

        QTest::newRow("up from 12") << 12 << true << "font-size: 13px;";
        QTest::newRow("up from 15") << 15 << true << "font-size: 16px;";
        QTest::newRow("up at 16") << 16 << true << "";
        QTest::newRow("up from 20") << 20 << true << "font-size: 16px;";
        QTest::newRow("up from 3") << 3 << true << "font-size: 6px;";
        QTest::newRow("up from points") << -1 << true << "font-size: 6px;";
        QTest::newRow("down from 12") << 12 << false << "font-size: 11px;";
        QTest::newRow("down from 17") << 17 << false << "font-size: 16px;";
        // 18 - 1 = 17 is still above the range, so the result is 16.
        QTest::newRow("down from 18") << 18 << false << "font-size: 16px;";
        QTest::newRow("down from 30") << 30 << false << "font-size: 16px;";
        QTest::newRow("down from 7") << 7 << false << "font-size: 6px;";
        QTest::newRow("down at 6") << 6 << false << "";
        QTest::newRow("down at 16") << 16 << false << "font-size: 15px;";
    }

    void step()
    {
        QFETCH(int, size);
        QFETCH(bool, increase);
        QFETCH(QString, styleSheet);

        QWidget widget;
        setPixelSize(&widget, size);
        if (increase)
            increaseWidgetFontSize(&widget);
        else
            decreaseWidgetFontSize(&widget);
        QCOMPARE(widget.styleSheet(), styleSheet);
    }

    void nullWidget()
    {
        increaseWidgetFontSize(nullptr);
        decreaseWidgetFontSize(nullptr);
        AbstractTextZoomInterface none;
        QVERIFY(none.increaseFontSize());
        QVERIFY(none.decreaseFontSize());
    }

    // The style sheet takes effect, so repeated steps walk the size.
    void interfaceStepsTheTarget()
    {
        Zoomable widget;
        setPixelSize(&widget, 10);
        // The widget is never shown, so polishing is requested explicitly before its font is read.
        widget.ensurePolished();
        QVERIFY(!widget.skipsTextZoom());
        QVERIFY(widget.increaseFontSize());
        widget.ensurePolished();
        QCOMPARE(widget.font().pixelSize(), 11);
        QVERIFY(widget.increaseFontSize());
        widget.ensurePolished();
        QCOMPARE(widget.font().pixelSize(), 12);
        QVERIFY(widget.decreaseFontSize());
        widget.ensurePolished();
        QCOMPARE(widget.font().pixelSize(), 11);
        widget.setSkipTextZoom(true);
        QVERIFY(widget.skipsTextZoom());
    }

    void targetGone()
    {
        AbstractTextZoomInterface zoom;
        {
            QWidget widget;
            zoom.setTextZoomTarget(&widget);
            QCOMPARE(zoom.textZoomTarget(), &widget);
        }
        // The interface outlives its target here and must not keep a dangling pointer; a step then
        // still returns true, as with no target set.
        QCOMPARE(zoom.textZoomTarget(), nullptr);
        QVERIFY(zoom.increaseFontSize());
    }
};

QTEST_MAIN(TestTextZoom)
#include "tst_textzoom.moc"
