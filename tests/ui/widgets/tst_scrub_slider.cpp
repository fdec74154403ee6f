// The scrub bar over a period of timecodes: its length in frames (also across midnight), the
// player's positions filtered to those that move the thumb by a pixel, the user's drag reported
// as timecodes while the player's positions wait, and the painting of groove, fill and thumb.
#include "FixtureResources.h"
#include "MessageCapture.h"
#include "SliderTestSupport.h"
#include "WidgetEvents.h"

#include "ui/widgets/ScrubSlider.h"

#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace SliderTestSupport;

namespace {

const QColor grooveLine(0x3f, 0x3f, 0x40);
const Media::FrameRate pal(Media::FrameRate::Rate25);

Media::Timecode tc(int h, int m, int s, int f, const Media::FrameRate &rate = pal)
{
    return Media::Timecode(h, m, s, f, rate);
}

} // namespace

class TestScrubSlider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setPeriod_data();
    void setPeriod();
    void onePixelFilter_data();
    void onePixelFilter();
    void withoutAValidPeriod();
    void drag_data();
    void drag();
    void painting_data();
    void painting();
    void dayLongPeriod_data();
    void dayLongPeriod();
    void wheelGoesToTheParent();

private:
    std::unique_ptr<QWidget> m_parent;
    ScrubSlider *m_slider = nullptr;
};

void TestScrubSlider::initTestCase()
{
    FixtureResources::install();
    QApplication::setStyle(new ThumbStyle);
}

void TestScrubSlider::init()
{
    m_parent = std::make_unique<QWidget>();
    m_slider = new ScrubSlider(m_parent.get());
    m_slider->setOrientation(Qt::Horizontal);
    // A track of 100 pixels: 116 less a thumb's width.
    m_slider->setGeometry(0, 0, 116, 21);
}

void TestScrubSlider::cleanup()
{
    m_parent.reset();
    m_slider = nullptr;
}

void TestScrubSlider::setPeriod_data()
{
    QTest::addColumn<Media::Timecode>("start");
    QTest::addColumn<Media::Timecode>("end");
    QTest::addColumn<int>("maximum");

    QTest::newRow("one minute") << tc(10, 0, 0, 0) << tc(10, 1, 0, 0) << 1500;
    QTest::newRow("across midnight") << tc(23, 59, 0, 0) << tc(0, 1, 0, 0) << 3000;
    const Media::FrameRate ntsc(Media::FrameRate::Rate30000_1001 | Media::FrameRate::DropFrame);
    QTest::newRow("drop-frame minute") << tc(10, 0, 0, 0, ntsc) << tc(10, 1, 0, 2, ntsc) << 1800;
    QTest::newRow("no period") << Media::Timecode() << Media::Timecode() << 0;
}

void TestScrubSlider::setPeriod()
{
    QFETCH(Media::Timecode, start);
    QFETCH(Media::Timecode, end);
    QFETCH(int, maximum);

    m_slider->setPeriod(Media::TimecodePeriod(tc(0, 0, 0, 0), tc(0, 0, 10, 0)));
    m_slider->setPeriod(Media::TimecodePeriod(start, end));
    QCOMPARE(m_slider->minimum(), 0);
    QCOMPARE(m_slider->maximum(), maximum);
}

void TestScrubSlider::onePixelFilter_data()
{
    QTest::addColumn<Media::Timecode>("start");
    QTest::addColumn<Media::Timecode>("end");
    QTest::addColumn<int>("painted");
    QTest::addColumn<Media::Timecode>("position");
    QTest::addColumn<int>("value");

    // 1500 frames on 100 pixels: 15 frames a pixel.
    const Media::Timecode s(tc(10, 0, 0, 0));
    const Media::Timecode e(tc(10, 1, 0, 0));
    QTest::newRow("same pixel") << s << e << 15 << tc(10, 0, 1, 4) << 15;
    QTest::newRow("next pixel") << s << e << 15 << tc(10, 0, 1, 5) << 30;
    QTest::newRow("half way") << s << e << 0 << tc(10, 0, 30, 0) << 750;
    QTest::newRow("a pixel back") << s << e << 750 << tc(10, 0, 29, 24) << 749;
    QTest::newRow("forward within the pixel") << s << e << 750 << tc(10, 0, 30, 14) << 750;
    QTest::newRow("past the end") << s << e << 0 << tc(10, 2, 0, 0) << 1500;

    // 3000 frames across midnight: 30 frames a pixel, midnight at pixel 50.
    const Media::Timecode ms(tc(23, 59, 0, 0));
    const Media::Timecode me(tc(0, 1, 0, 0));
    QTest::newRow("midnight, last frame before") << ms << me << 1500 << tc(23, 59, 59, 24) << 1499;
    QTest::newRow("midnight, same pixel after") << ms << me << 1500 << tc(0, 0, 1, 4) << 1500;
    QTest::newRow("midnight, next pixel after") << ms << me << 1500 << tc(0, 0, 1, 5) << 1530;
    QTest::newRow("midnight, same pixel before") << ms << me << 1470 << tc(23, 59, 59, 24) << 1470;
    QTest::newRow("midnight, across it") << ms << me << 1470 << tc(0, 0, 0, 0) << 1500;
    QTest::newRow("midnight, to the end") << ms << me << 0 << tc(0, 1, 0, 0) << 3000;
    QTest::newRow("midnight, back to the start") << ms << me << 3000 << tc(23, 59, 0, 0) << 0;
}

void TestScrubSlider::onePixelFilter()
{
    QFETCH(Media::Timecode, start);
    QFETCH(Media::Timecode, end);
    QFETCH(int, painted);
    QFETCH(Media::Timecode, position);
    QFETCH(int, value);

    m_slider->setPeriod(Media::TimecodePeriod(start, end));
    m_slider->setValue(painted);
    render(m_slider);
    QSignalSpy adjusted(m_slider, &ScrubSlider::userAdjusted);
    m_slider->setCurrentTimecode(position);
    QCOMPARE(m_slider->value(), value);
    // The player's positions are no user's.
    QCOMPARE(adjusted.count(), 0);

    // Drawn where the value says.
    const QImage image = render(m_slider);
    const QColor thumb = FixtureResources::colour(QStringLiteral(":/style/scrub-slider-thumb"));
    QCOMPARE(firstColumn(image, 10, thumb), int(qint64(value) * 100 / m_slider->maximum()));
}

void TestScrubSlider::withoutAValidPeriod()
{
    // No period: 0 frames, and every position stands for value 0.
    render(m_slider);
    m_slider->setCurrentTimecode(tc(10, 0, 0, 0));
    QCOMPARE(m_slider->value(), 0);

    // Ends at different rates make no valid period; a position takes the thumb to the start.
    Media::TimecodePeriod mixed;
    {
        MessageCapture capture;
        mixed = Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 1, 0, 0, Media::FrameRate(Media::FrameRate::Rate50)));
    }
    QVERIFY(!mixed.isValid());
    m_slider->setPeriod(mixed);
    QVERIFY(m_slider->maximum() > 0);
    m_slider->setValue(m_slider->maximum() / 2);
    render(m_slider);
    m_slider->setCurrentTimecode(tc(10, 0, 30, 0));
    QCOMPARE(m_slider->value(), 0);
}

void TestScrubSlider::drag_data()
{
    QTest::addColumn<Media::Timecode>("start");
    QTest::addColumn<Media::Timecode>("end");
    // Pixels right of the grab; with 100 frames on 100 pixels, also frames.
    QTest::addColumn<int>("by");
    QTest::addColumn<Media::Timecode>("reported");

    const Media::Timecode s(tc(10, 0, 0, 0));
    const Media::Timecode e(tc(10, 0, 4, 0));
    QTest::newRow("one second in") << s << e << 25 << tc(10, 0, 1, 0);
    QTest::newRow("a frame in") << s << e << 1 << tc(10, 0, 0, 1);
    QTest::newRow("to the end") << s << e << 100 << tc(10, 0, 4, 0);
    QTest::newRow("past the end") << s << e << 130 << tc(10, 0, 4, 0);
    const Media::Timecode ms(tc(23, 59, 59, 0));
    const Media::Timecode me(tc(0, 0, 3, 0));
    QTest::newRow("midnight, last frame before") << ms << me << 24 << tc(23, 59, 59, 24);
    QTest::newRow("midnight, first frame after") << ms << me << 25 << tc(0, 0, 0, 0);
    QTest::newRow("midnight, end") << ms << me << 100 << tc(0, 0, 3, 0);
}

void TestScrubSlider::drag()
{
    QFETCH(Media::Timecode, start);
    QFETCH(Media::Timecode, end);
    QFETCH(int, by);
    QFETCH(Media::Timecode, reported);

    m_slider->setPeriod(Media::TimecodePeriod(start, end));
    QCOMPARE(m_slider->maximum(), 100);
    render(m_slider);
    QSignalSpy adjusted(m_slider, &ScrubSlider::userAdjusted);
    QSignalSpy interaction(m_slider, &ScrubSlider::userInteractionInProgress);

    // Grabbed at its middle: value 0.
    QTest::mousePress(m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    QCOMPARE(interaction.count(), 1);
    QCOMPARE(interaction.at(0).at(0).toBool(), true);
    QCOMPARE(adjusted.count(), 0);

    WidgetEvents::drag(m_slider, QPoint(8 + by, 10));
    QCOMPARE(adjusted.count(), 1);
    QCOMPARE(adjusted.at(0).at(0).value<Media::Timecode>(), reported);

    // The player's positions wait while the user holds the thumb.
    const int held = m_slider->value();
    m_slider->setCurrentTimecode(start + 50);
    m_slider->setCurrentTimecode(start);
    QCOMPARE(m_slider->value(), held);
    QCOMPARE(adjusted.count(), 1);

    QTest::mouseRelease(m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(8 + by, 10));
    QCOMPARE(interaction.count(), 2);
    QCOMPARE(interaction.at(1).at(0).toBool(), false);

    // Let go, the player leads again, and its positions are reported as no user's.
    render(m_slider);
    m_slider->setCurrentTimecode(start + 50);
    QCOMPARE(m_slider->value(), 50);
    QCOMPARE(adjusted.count(), 1);
}

void TestScrubSlider::painting_data()
{
    QTest::addColumn<int>("value");
    // The thumb's left edge; the played part's fill runs inside the groove up to it.
    QTest::addColumn<int>("thumb");

    QTest::newRow("start") << 0 << 0;
    QTest::newRow("half a thumb in") << 8 << 8;
    QTest::newRow("middle") << 50 << 50;
    QTest::newRow("end") << 100 << 100;
}

void TestScrubSlider::painting()
{
    QFETCH(int, value);
    QFETCH(int, thumb);

    m_slider->setPeriod(Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 0, 4, 0)));
    m_slider->setValue(value);
    const QImage image = render(m_slider);
    const QColor thumbColour = FixtureResources::colour(QStringLiteral(":/style/scrub-slider-thumb"));
    const QColor fillColour = FixtureResources::colour(QStringLiteral(":/style/scrub-slider-fill"));
    QVERIFY(thumbColour.isValid() && fillColour.isValid());
    auto at = [&image](int x, int y) { return image.pixelColor(x, y); };

    // The thumb, 16 x 17, its top at (21 - 17) / 2.
    for (int y : {2, 10, 18}) {
        QCOMPARE(firstColumn(image, y, thumbColour), thumb);
        QCOMPARE(lastColumn(image, y, thumbColour), thumb + 15);
    }
    QVERIFY(at(thumb, 1) != thumbColour);
    QVERIFY(at(thumb, 19) != thumbColour);

    // The groove's outline from (8, 7) to (108, 14), 7 pixels of fill high inside; the fill's
    // outline is the same line.
    if (thumb > 8) {
        QCOMPARE(at(8, 10), grooveLine);
        QCOMPARE(at(7, 10), QColor(Qt::white));
    }
    const int beside = thumb > 40 ? 30 : thumb + 30;
    QCOMPARE(at(beside, 7), grooveLine);
    QCOMPARE(at(beside, 6), QColor(Qt::white));
    QCOMPARE(at(beside, 14), grooveLine);
    QCOMPARE(at(beside, 15), QColor(Qt::white));
    if (thumb + 16 <= 108) {
        QCOMPARE(at(108, 10), grooveLine);
        QCOMPARE(at(109, 10), QColor(Qt::white));
        QCOMPARE(at(107, 10), QColor(Qt::black));
        QCOMPARE(at(thumb + 16, 7), grooveLine);
        QCOMPARE(at(thumb + 16, 14), grooveLine);
        QCOMPARE(at(thumb + 16, 15), QColor(Qt::white));
    }

    // The played part: the fill texture from the groove's start to the thumb.
    for (int y = 8; y <= 13; ++y) {
        if (thumb > 9) {
            QCOMPARE(firstColumn(image, y, fillColour), 9);
            QCOMPARE(lastColumn(image, y, fillColour), thumb - 1);
        } else {
            QCOMPARE(firstColumn(image, y, fillColour), -1);
        }
    }
    QCOMPARE(firstColumn(image, 7, fillColour), -1);
    QCOMPARE(firstColumn(image, 14, fillColour), -1);
}

void TestScrubSlider::dayLongPeriod_data()
{
    QTest::addColumn<Media::FrameRate>("rate");
    QTest::addColumn<Media::Timecode>("position");
    QTest::addColumn<int>("thumb");

    // A day of frames times a track of 1000 pixels is past what an int holds.
    const Media::FrameRate p60(Media::FrameRate::Rate60);
    QTest::newRow("25 fps, noon") << pal << tc(12, 0, 0, 0) << 500;
    QTest::newRow("25 fps, last second") << pal << tc(23, 59, 59, 20) << 999;
    QTest::newRow("60 fps, noon") << p60 << tc(12, 0, 0, 0, p60) << 500;
    QTest::newRow("60 fps, last minute") << p60 << tc(23, 59, 0, 0, p60) << 999;
}

void TestScrubSlider::dayLongPeriod()
{
    QFETCH(Media::FrameRate, rate);
    QFETCH(Media::Timecode, position);
    QFETCH(int, thumb);

    m_slider->resize(1016, 21);
    const Media::TimecodePeriod day(tc(0, 0, 0, 0, rate), tc(23, 59, 59, rate.nearestWholeFps() - 1, rate));
    m_slider->setPeriod(day);
    QCOMPARE(m_slider->maximum(), 24 * 3600 * rate.nearestWholeFps() - 1);
    const QColor thumbColour = FixtureResources::colour(QStringLiteral(":/style/scrub-slider-thumb"));

    // At the end: the end of the track.
    m_slider->setValue(m_slider->maximum());
    QCOMPARE(firstColumn(render(m_slider), 10, thumbColour), 1000);

    m_slider->setCurrentTimecode(position);
    QCOMPARE(m_slider->value(), int(position.totalFrames()));
    QCOMPARE(firstColumn(render(m_slider), 10, thumbColour), thumb);
}

void TestScrubSlider::wheelGoesToTheParent()
{
    m_slider->setPeriod(Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 0, 4, 0)));
    m_slider->setValue(50);
    WidgetEvents::Counter wheels(QEvent::Wheel);
    m_parent->installEventFilter(&wheels);
    QWheelEvent wheel(QPointF(50, 10), m_slider->mapToGlobal(QPoint(50, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the window system (as QTest sends its mouse events): only those travel on to the
    // parent.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(m_slider, &wheel);
    QCOMPARE(m_slider->value(), 50);
    QCOMPARE(wheels.count(), 1);
}

QTEST_MAIN(TestScrubSlider)
#include "tst_scrub_slider.moc"
