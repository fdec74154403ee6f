// The thumbnail size slider as the asset browser sets it up (range 50 to 240, step 10, 200 by 20
// pixels): its groove and ticks, where the thumb is drawn for a value, values set with the mouse
// and keys (QSlider's behaviour) with the thumb drawn under the mouse, and an empty range.
#include "FixtureResources.h"
#include "SliderTestSupport.h"
#include "WidgetEvents.h"

#include "ui/time/ThumbnailSlider.h"

#include <QtTest>

#include <memory>

using namespace SliderTestSupport;

namespace {

const QColor grooveLine(0x3f, 0x3f, 0x40);

} // namespace

class TestThumbnailSlider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void grooveAndTicks_data();
    void grooveAndTicks();
    void thumbPlacement_data();
    void thumbPlacement();
    void drag_data();
    void drag();
    void keysAndClicks_data();
    void keysAndClicks();
    void emptyRange_data();
    void emptyRange();

private:
    // The thumb's left edge in a render, along its middle row.
    int drawnThumb() const;
    int expectedThumb() const;

    std::unique_ptr<ThumbnailSlider> m_slider;
    QColor m_thumb;
};

void TestThumbnailSlider::initTestCase()
{
    FixtureResources::install();
    QApplication::setStyle(new ThumbStyle);
    m_thumb = FixtureResources::colour(QStringLiteral(":/style/thumbnail-thumb"));
    QVERIFY(m_thumb.isValid());
}

void TestThumbnailSlider::init()
{
    m_slider = std::make_unique<ThumbnailSlider>(nullptr);
    m_slider->setObjectName(QStringLiteral("thumbnailSlider"));
    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setRange(50, 240);
    m_slider->setSingleStep(10);
    m_slider->setMinimumSize(40, 20);
    m_slider->setMaximumWidth(200);
    m_slider->resize(200, 20);
}

void TestThumbnailSlider::cleanup()
{
    m_slider.reset();
}

int TestThumbnailSlider::drawnThumb() const
{
    return firstColumn(render(m_slider.get()), 10, m_thumb);
}

int TestThumbnailSlider::expectedThumb() const
{
    return (m_slider->value() - 50) * (m_slider->width() - thumbLength) / 190;
}

void TestThumbnailSlider::grooveAndTicks_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("ticks");

    // Groove from 8 to W - 1 - 16 + 8, drawn one pixel wider; ticks at its quarters, the last on
    // its right end.
    QTest::newRow("widest") << 200 << QList<int> {8, 54, 100, 146, 192};
    QTest::newRow("odd width") << 117 << QList<int> {8, 33, 58, 83, 109};
    QTest::newRow("narrowest") << 40 << QList<int> {8, 14, 20, 26, 32};
}

void TestThumbnailSlider::grooveAndTicks()
{
    QFETCH(int, width);
    QFETCH(QList<int>, ticks);

    m_slider->resize(width, 20);
    // The thumb at the left end, 0 to 15, rows 1 to 19.
    const QImage image = render(m_slider.get());
    auto at = [&image](int x, int y) { return image.pixelColor(x, y); };
    const int right = ticks.last();

    // The groove: outline rows 8 and 12, black between, 4 pixels high as a rectangle.
    QCOMPARE(at(right, 10), grooveLine);
    QCOMPARE(at(right + 1, 10), QColor(Qt::white));
    QCOMPARE(at(right - 1, 8), grooveLine);
    QCOMPARE(at(right - 1, 7), QColor(Qt::white));
    QCOMPARE(at(right - 1, 12), grooveLine);
    QCOMPARE(at(right - 1, 13), QColor(Qt::white));
    for (int y = 9; y <= 11; ++y)
        QCOMPARE(at(right - 1, y), QColor(Qt::black));

    auto markGrey = [&at](int x, int y) {
        return isMarkGrey(at(x, y)) ? QString() : QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(at(x, y).name());
    };
    for (int x : qAsConst(ticks)) {
        // Above the groove from the top row, which the thumb leaves free.
        QCOMPARE(markGrey(x, 0), QString());
        QCOMPARE(at(x - 1, 0), QColor(Qt::white));
        QCOMPARE(at(x + 1, 0), QColor(Qt::white));
        // The thumb hides the rest of the ones under it.
        if (x < thumbLength)
            continue;
        // 4 pixels long, darkening away from the groove's grey; the same from the bottom up.
        for (int y : {1, 2, 3, 16, 17, 18, 19})
            QCOMPARE(markGrey(x, y), QString());
        QCOMPARE(at(x, 4), QColor(Qt::white));
        QCOMPARE(at(x, 15), QColor(Qt::white));
        QVERIFY(at(x, 0).red() > at(x, 3).red());
        QVERIFY(at(x, 19).red() > at(x, 16).red());
    }
}

void TestThumbnailSlider::thumbPlacement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("left");

    // (value - 50) x (W - 16) / 190, truncated.
    QTest::newRow("minimum") << 200 << 50 << 0;
    QTest::newRow("maximum") << 200 << 240 << 184;
    QTest::newRow("middle") << 200 << 145 << 92;
    QTest::newRow("truncated") << 200 << 100 << 48;
    QTest::newRow("near the end") << 200 << 230 << 174;
    QTest::newRow("narrowest, maximum") << 40 << 240 << 24;
    QTest::newRow("narrowest, middle") << 40 << 145 << 12;
}

void TestThumbnailSlider::thumbPlacement()
{
    QFETCH(int, width);
    QFETCH(int, value);
    QFETCH(int, left);

    m_slider->resize(width, 20);
    m_slider->setValue(value);
    const QImage image = render(m_slider.get());
    // 16 x 19, its top at 20 / 2 - 19 / 2 = 1.
    for (int y : {1, 10, 19}) {
        QCOMPARE(firstColumn(image, y, m_thumb), left);
        QCOMPARE(lastColumn(image, y, m_thumb), left + 15);
    }
    QCOMPARE(firstColumn(image, 0, m_thumb), -1);
}

void TestThumbnailSlider::drag_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("by");
    // -1: wherever QSlider puts it, with the thumb drawn under the mouse.
    QTest::addColumn<int>("value");

    QTest::newRow("minimum to maximum") << 50 << 184 << 240;
    QTest::newRow("minimum to middle") << 50 << 92 << 145;
    QTest::newRow("middle to minimum") << 145 << -92 << 50;
    QTest::newRow("beyond the right end") << 145 << 300 << 240;
    QTest::newRow("beyond the left end") << 145 << -300 << 50;
    QTest::newRow("a little right") << 145 << 7 << -1;
    QTest::newRow("a little left") << 145 << -13 << -1;
    QTest::newRow("a quarter") << 50 << 46 << -1;
}

void TestThumbnailSlider::drag()
{
    QFETCH(int, from);
    QFETCH(int, by);
    QFETCH(int, value);

    m_slider->setValue(from);
    const int left = drawnThumb();
    QCOMPARE(left, expectedThumb());
    QSignalSpy moved(m_slider.get(), &QSlider::valueChanged);

    // Grabbed at its middle and dragged.
    const QPoint grab(left + thumbLength / 2, 10);
    QTest::mousePress(m_slider.get(), Qt::LeftButton, Qt::NoModifier, grab);
    QVERIFY(m_slider->isSliderDown());
    WidgetEvents::drag(m_slider.get(), grab + QPoint(by, 0));
    QTest::mouseRelease(m_slider.get(), Qt::LeftButton, Qt::NoModifier, grab + QPoint(by, 0));
    QVERIFY(!m_slider->isSliderDown());

    if (value >= 0)
        QCOMPARE(m_slider->value(), value);
    QVERIFY(moved.count() >= 1);
    QCOMPARE(moved.last().at(0).toInt(), m_slider->value());
    // Drawn where the value puts it, and that under the mouse (Qt rounds where the drawing
    // truncates: a pixel apart at most).
    QCOMPARE(drawnThumb(), expectedThumb());
    const int underMouse = qBound(0, left + by, m_slider->width() - thumbLength);
    QVERIFY2(qAbs(drawnThumb() - underMouse) <= 1, qPrintable(QString::number(drawnThumb())));
}

void TestThumbnailSlider::keysAndClicks_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("value");

    // From 145; one step and one page are 10.
    QTest::newRow("right") << QStringLiteral("right") << 155;
    QTest::newRow("left") << QStringLiteral("left") << 135;
    QTest::newRow("page up") << QStringLiteral("page up") << 155;
    QTest::newRow("end") << QStringLiteral("end") << 240;
    QTest::newRow("home") << QStringLiteral("home") << 50;
    QTest::newRow("groove right of the thumb") << QStringLiteral("click 180") << 155;
    QTest::newRow("groove left of the thumb") << QStringLiteral("click 20") << 135;
}

void TestThumbnailSlider::keysAndClicks()
{
    QFETCH(QString, input);
    QFETCH(int, value);

    m_slider->setValue(145);
    const QMap<QString, Qt::Key> keys {{QStringLiteral("right"), Qt::Key_Right}, {QStringLiteral("left"), Qt::Key_Left},
        {QStringLiteral("page up"), Qt::Key_PageUp}, {QStringLiteral("end"), Qt::Key_End},
        {QStringLiteral("home"), Qt::Key_Home}};
    if (keys.contains(input))
        QTest::keyClick(m_slider.get(), keys.value(input));
    else
        QTest::mouseClick(m_slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(input.section(' ', 1).toInt(), 10));
    QCOMPARE(m_slider->value(), value);
    QCOMPARE(drawnThumb(), expectedThumb());
}

void TestThumbnailSlider::emptyRange_data()
{
    QTest::addColumn<int>("at");

    QTest::newRow("at the old minimum") << 50;
    QTest::newRow("at the old maximum") << 240;
    QTest::newRow("at zero") << 0;
}

void TestThumbnailSlider::emptyRange()
{
    QFETCH(int, at);

    m_slider->setRange(at, at);
    // The thumb at the left end; the groove and ticks as ever.
    const QImage image = render(m_slider.get());
    QCOMPARE(firstColumn(image, 10, m_thumb), 0);
    QCOMPARE(lastColumn(image, 10, m_thumb), thumbLength - 1);
    QVERIFY(isMarkGrey(image.pixelColor(192, 0)));
    QCOMPARE(image.pixelColor(192, 10), grooveLine);

    // Grabbing and dragging it changes nothing.
    QTest::mousePress(m_slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    WidgetEvents::drag(m_slider.get(), QPoint(100, 10));
    QTest::mouseRelease(m_slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QCOMPARE(m_slider->value(), at);
    QCOMPARE(drawnThumb(), 0);
}

QTEST_MAIN(TestThumbnailSlider)
#include "tst_thumbnail_slider.moc"
