// The audio meters, the gain slider and the channel strip: how much of a meter each level
// lights on both scales and in both directions (sampled from renders: the fixture pictures are
// flat colours), the clamps and the repaints they spare, the greyed-out picture, the slider's
// thumb, and the strip's labels, toggles, sliders and multipliers.
#include "FixtureResources.h"
#include "WidgetEvents.h"

#include "ui/widgets/AudioChannel.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/LevelSlider.h"
#include "ui/widgets/SoundChannels.h"
#include "util/images/UtilPixmap.h"

#include <QGridLayout>
#include <QLabel>
#include <QtTest>

namespace {

// An AudioChannel that is given no pictures is expected to show this upright pair; tests without
// setPixmaps() compare against it.
const QString gLit = QStringLiteral(":/style/volume-display-enabled");
const QString gUnlit = QStringLiteral(":/style/volume-display-disabled");
// Handed to setPixmaps() wherever a test lays a meter down, since the expected colours have to
// match the pictures in use.
const QString gLitLying = QStringLiteral(":/style/volume-display-horizontal-enabled");
const QString gUnlitLying = QStringLiteral(":/style/volume-display-horizontal-disabled");

QImage render(QWidget &widget)
{
    // The image starts transparent and the flags leave out the window background, so a pixel the
    // widget does not paint keeps alpha 0. lyingMeterCentred() relies on that to find the
    // picture's edges.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pixels of the colour along a column (vertical) or a row (horizontal) of the render.
int countAlong(const QImage &image, Qt::Orientation along, int at, const QColor &colour)
{
    int count = 0;
    const int length = along == Qt::Vertical ? image.height() : image.width();
    for (int i = 0; i < length; ++i) {
        const QPoint point = along == Qt::Vertical ? QPoint(at, i) : QPoint(i, at);
        // Only an exact match counts, so a blended pixel at the boundary between lit and unlit
        // would be missing from both counts in lit().
        if (image.pixelColor(point) == colour)
            ++count;
    }
    return count;
}

QColor fixture(const QString &path)
{
    return FixtureResources::colour(path);
}

// The meter's greyed picture of a flat colour is that colour tinted.
QColor greyed(const QColor &colour)
{
    // One pixel is enough because the fixture pictures are flat. Tint and strength have to equal
    // what the meter applies, or greyedOut() finds no pixel of this colour.
    QPixmap pixel(1, 1);
    pixel.fill(colour);
    return UtilPixmap::colorize(pixel, Qt::black, 0.4).toImage().pixelColor(0, 0);
}

// Counts the paint events that a change causes. The widget has to be shown, as a hidden one gets
// none. A repaint still pending from earlier is counted too, so a result of 0 also means that
// nothing was left over.
int paintsAfter(QWidget &widget, const std::function<void()> &change)
{
    WidgetEvents::Counter paints(QEvent::Paint);
    widget.installEventFilter(&paints);
    change();
    // QWidget::update() only schedules a repaint, which arrives here. Several updates may merge
    // into one paint, so callers compare with 0 and not with an exact number.
    QApplication::processEvents();
    widget.removeEventFilter(&paints);
    return paints.count();
}

// Finds a channel's toggle by its cell: row 3 of the strip's grid, with the channel as the column.
// The cell must be filled, since the item is dereferenced unchecked.
ImageButton *toggle(SoundChannels &strip, int channel)
{
    auto *grid = strip.findChild<QGridLayout *>();
    return qobject_cast<ImageButton *>(grid->itemAtPosition(3, channel)->widget());
}

// Same lookup as toggle(), one row higher: the sliders are in row 2.
LevelSlider *slider(SoundChannels &strip, int channel)
{
    auto *grid = strip.findChild<QGridLayout *>();
    return qobject_cast<LevelSlider *>(grid->itemAtPosition(2, channel)->widget());
}

// Taken by child order and not by cell, because channelLabels() watches the left label's span
// change. An index past the last label gives null.
QLabel *label(SoundChannels &strip, int channel)
{
    return strip.findChildren<QLabel *>().value(channel);
}

} // namespace

// Each test builds its own widgets, so the tests share only the fixture resources and can run in
// any order after initTestCase().
class TestAudioMeters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void lit_data();
    void lit();
    void clamps_data();
    void clamps();
    void onePixelMeter();
    void lyingMeterCentred();
    void greyedOut();
    void sizeHints();

    void sliderThumb_data();
    void sliderThumb();

    void channelLabels();
    void togglesAndSliders();
    void enabledAndUserEnabled();
};

void TestAudioMeters::initTestCase()
{
    // Has to come before the first picture is loaded: a QPixmap made from a path that does not
    // exist yet is null.
    FixtureResources::install();
}

void TestAudioMeters::lit_data()
{
    // Orientation and scale travel as plain ints and are cast back to their enums in lit().
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("scale");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<int>("litPixels"); // of 120 (upright) or 240 (lying)

    const int upright = Qt::Vertical;
    const int lying = Qt::Horizontal;
    const int db = AudioChannel::Decibel;
    const int linear = AudioChannel::Linear;
    // The decibel scale runs evenly from -40 dB to 0 dB. A level of 0.01 is 20 * log10(0.01) = -40
    // dB, the very bottom; 0.1 is -20 dB, half of the 40 dB range, so 60 of 120 pixels.
    QTest::newRow("-40 dB lights nothing") << upright << db << 0.01 << 1.0 << 0;
    QTest::newRow("-20 dB half") << upright << db << 0.1 << 1.0 << 60;
    QTest::newRow("0 dB all") << upright << db << 1.0 << 1.0 << 120;
    // The logarithm of 0 is minus infinity, which must still end as no lit pixel.
    QTest::newRow("silence") << upright << db << 0.0 << 1.0 << 0;
    // Level and multiplier are multiplied before the conversion: 0.2 * 0.5 = 0.1, which is -20 dB
    // again.
    QTest::newRow("-20 dB through the multiplier") << upright << db << 0.2 << 0.5 << 60;
    // 0.25 * 0.5 = 0.125, and an eighth of 120 pixels is 15.
    QTest::newRow("linear eighth") << upright << linear << 0.25 << 0.5 << 15;
    QTest::newRow("linear full") << upright << linear << 1.0 << 1.0 << 120;
    QTest::newRow("lying, -20 dB") << lying << db << 0.1 << 1.0 << 120;
    QTest::newRow("lying, linear eighth") << lying << linear << 0.25 << 0.5 << 30;
    QTest::newRow("lying, 0 dB") << lying << db << 1.0 << 1.0 << 240;
}

// Upright meters fill from the bottom, lying ones from the left; the rest shows the unlit one.
void TestAudioMeters::lit()
{
    QFETCH(int, orientation);
    QFETCH(int, scale);
    QFETCH(double, level);
    QFETCH(double, multiplier);
    QFETCH(int, litPixels);

    AudioChannel meter;
    const bool upright = orientation == Qt::Vertical;
    if (!upright)
        meter.setPixmaps(QPixmap(gLitLying), QPixmap(gUnlitLying));
    meter.setOrientation(Qt::Orientation(orientation));
    meter.setScale(AudioChannel::Scale(scale));
    meter.setLevel(level);
    meter.setMultiplier(multiplier);
    // 120 and 240 pixels along the meter make every expected count in the table a whole number.
    meter.resize(upright ? QSize(12, 120) : QSize(240, 10));
    const QImage image = render(meter);
    const QColor litColour = fixture(upright ? gLit : gLitLying);
    const QColor unlitColour = fixture(upright ? gUnlit : gUnlitLying);
    const Qt::Orientation along = upright ? Qt::Vertical : Qt::Horizontal;
    const int at = upright ? 6 : 5;
    QCOMPARE(countAlong(image, along, at, litColour), litPixels);
    // Together the two counts must cover the whole length, so no pixel may be left unpainted or
    // have a third colour.
    QCOMPARE(countAlong(image, along, at, unlitColour), (upright ? 120 : 240) - litPixels);
    if (litPixels > 0) {
        // The counts alone would also pass for a meter filled from the wrong end. Rows are
        // numbered downwards, so 119 is the bottom one.
        const QPoint lead = upright ? QPoint(at, 119) : QPoint(0, at);
        QCOMPARE(image.pixelColor(lead), litColour);
    }
}

void TestAudioMeters::clamps_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("stored");
    QTest::newRow("above one") << 1.5 << 1.0;
    QTest::newRow("below zero") << -0.2 << 0.0;
    QTest::newRow("inside") << 0.3 << 0.3;
}

// Level and multiplier are clamped; the same value again repaints nothing.
void TestAudioMeters::clamps()
{
    QFETCH(double, given);
    QFETCH(double, stored);
    AudioChannel meter;
    meter.resize(12, 120);
    meter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&meter));
    // 0.5 differs from all three stored values (1.0, 0.0 and 0.3), so the first call with the
    // given value is a real change.
    meter.setLevel(0.5);
    meter.setMultiplier(0.5);
    QVERIFY(paintsAfter(meter, [&] { meter.setLevel(given); }) > 0);
    QCOMPARE(meter.level(), stored);
    // The comparison has to use the clamped value: 1.5 given again becomes 1.0, equals the stored
    // 1.0 and repaints nothing.
    QCOMPARE(paintsAfter(meter, [&] { meter.setLevel(given); }), 0);
    QVERIFY(paintsAfter(meter, [&] { meter.setMultiplier(given); }) > 0);
    QCOMPARE(meter.multiplier(), stored);
    QCOMPARE(paintsAfter(meter, [&] { meter.setMultiplier(given); }), 0);
}

// y0 = 0: the one pixel lights.
void TestAudioMeters::onePixelMeter()
{
    AudioChannel meter;
    meter.setScale(AudioChannel::Linear);
    meter.setLevel(0.5);
    // Half of a height of 1 puts the boundary inside the only pixel row, which has to count as lit
    // and not vanish.
    meter.resize(12, 1);
    QCOMPARE(render(meter).pixelColor(6, 0), fixture(gLit));
}

// A lying meter taller than its picture is centred; its pictures stretch to its width.
void TestAudioMeters::lyingMeterCentred()
{
    AudioChannel meter;
    meter.setPixmaps(QPixmap(gLitLying), QPixmap(gUnlitLying));
    meter.setOrientation(Qt::Horizontal);
    meter.setScale(AudioChannel::Linear);
    meter.setLevel(0.5);
    // The picture is 10 pixels high, so (30 - 10) / 2 = 10 rows stay free above it and it covers
    // rows 10 to 19. Half of the width of 100 lights columns 0 to 49.
    meter.resize(100, 30);
    const QImage image = render(meter);
    // Rows 9 and 20 lie just outside the picture and stay transparent.
    QCOMPARE(image.pixelColor(10, 9).alpha(), 0);
    QCOMPARE(image.pixelColor(10, 10), fixture(gLitLying));
    QCOMPARE(image.pixelColor(49, 19), fixture(gLitLying));
    QCOMPARE(image.pixelColor(50, 19), fixture(gUnlitLying));
    QCOMPARE(image.pixelColor(99, 15), fixture(gUnlitLying));
    QCOMPARE(image.pixelColor(10, 20).alpha(), 0);
}

// Greyed out, the level shows in the darkened picture, from the next repaint on.
void TestAudioMeters::greyedOut()
{
    AudioChannel meter;
    meter.setScale(AudioChannel::Linear);
    meter.setLevel(1.0);
    meter.resize(12, 120);
    meter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&meter));
    // Setting the flag schedules no repaint of its own. render() draws the meter anew, so the
    // checks below see the new state anyway.
    QCOMPARE(paintsAfter(meter, [&] { meter.setGreyedOut(true); }), 0);
    const QColor darkened = greyed(fixture(gLit));
    // If the tint left the colour as it was, the count below would prove nothing.
    QVERIFY(darkened != fixture(gLit));
    QCOMPARE(countAlong(render(meter), Qt::Vertical, 6, darkened), 120);
    meter.setGreyedOut(false);
    QCOMPARE(countAlong(render(meter), Qt::Vertical, 6, fixture(gLit)), 120);
}

void TestAudioMeters::sizeHints()
{
    AudioChannel meter;
    // The hint is the picture's size, so it follows the pictures: 12 by 120 upright, 120 by 10
    // lying, and empty without any.
    QCOMPARE(meter.sizeHint(), QSize(12, 120));
    meter.setPixmaps(QPixmap(gLitLying), QPixmap(gUnlitLying));
    meter.setOrientation(Qt::Horizontal);
    QCOMPARE(meter.sizeHint(), QSize(120, 10));
    meter.setPixmaps(QPixmap(), QPixmap());
    QVERIFY(meter.sizeHint().isEmpty());
    LevelSlider levelSlider;
    QCOMPARE(levelSlider.sizeHint(), QSize(30, 100));
    QCOMPARE(levelSlider.minimumSizeHint(), QSize(30, 100));
}

void TestAudioMeters::sliderThumb_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("top");
    QTest::newRow("maximum at the top") << 100 << 0;
    // The thumb is 9 pixels high, so in a slider of 100 its top moves from 0 to 100 - 9 = 91. Half
    // way is 45.5, rounded up to 46.
    QTest::newRow("minimum at the bottom") << 0 << 91;
    QTest::newRow("half way") << 50 << 46;
}

void TestAudioMeters::sliderThumb()
{
    QFETCH(int, value);
    QFETCH(int, top);
    LevelSlider levelSlider;
    // A new slider stands upright at its maximum; the strip's initial multipliers of 1.0 rest on
    // that.
    QCOMPARE(levelSlider.orientation(), Qt::Vertical);
    QCOMPARE(levelSlider.value(), 100);
    QCOMPARE(levelSlider.singleStep(), 10);
    levelSlider.resize(30, 100);
    levelSlider.setValue(value);
    QCOMPARE(levelSlider.thumbPosition(), QPoint(5, top));
    const QImage image = render(levelSlider);
    const QColor thumb = fixture(QStringLiteral(":/style/volume-thumb"));
    QCOMPARE(image.pixelColor(15, top), thumb);
    // top and top + 8 are the thumb's first and last rows. Column 2 lies left of the thumb, which
    // begins at column 5, so the ticks show there.
    QCOMPARE(image.pixelColor(15, top + 8), thumb);
    QCOMPARE(image.pixelColor(2, top + 4), fixture(QStringLiteral(":/style/volume-ticks")));
    // At the top there is no row above the thumb to sample.
    if (top > 0)
        QVERIFY(image.pixelColor(15, top - 1) != thumb);
}

// A negative channel (mono) shows "M" over both columns; two numbers their own columns again.
void TestAudioMeters::channelLabels()
{
    SoundChannels strip;
    auto *grid = strip.findChild<QGridLayout *>();
    strip.setChannelInfo(-1, 2);
    QLabel *left = label(strip, 0);
    QLabel *right = label(strip, 1);
    QCOMPARE(left->text(), QStringLiteral("M"));
    QVERIFY(right->isHidden());
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(left), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, columnSpan}), QList<int>({1, 0, 2}));

    strip.setChannelInfo(3, 4);
    QCOMPARE(left->text(), QStringLiteral("3"));
    QCOMPARE(right->text(), QStringLiteral("4"));
    QVERIFY(!right->isHidden());
    // The span has to shrink back to 1, or the left label would still lie over the right one's
    // column.
    grid->getItemPosition(grid->indexOf(left), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, columnSpan}), QList<int>({1, 0, 1}));
    grid->getItemPosition(grid->indexOf(right), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, columnSpan}), QList<int>({1, 1, 1}));
}

void TestAudioMeters::togglesAndSliders()
{
    SoundChannels strip;
    QSignalSpy changed(&strip, &SoundChannels::levelsChanged);
    // Values no multiplier can have, so the check fails if multipliers() leaves its arguments
    // untouched.
    double left = -1;
    double right = -1;
    strip.multipliers(left, right);
    QCOMPARE(QList<double>({left, right}), QList<double>({1.0, 1.0}));

    QTest::mouseClick(toggle(strip, 0), Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    QVERIFY(strip.meter(0)->isGreyedOut());
    QVERIFY(!strip.meter(1)->isGreyedOut());
    strip.multipliers(left, right);
    QCOMPARE(QList<double>({left, right}), QList<double>({0.0, 1.0}));

    // An unchecked channel's slider keeps its multiplier at 0.
    slider(strip, 0)->setValue(40);
    slider(strip, 1)->setValue(30);
    // Both slider moves are reported, the one on the switched-off channel too: one click and two
    // moves make 3.
    QCOMPARE(changed.size(), 3);
    strip.multipliers(left, right);
    QCOMPARE(QList<double>({left, right}), QList<double>({0.0, 0.3}));
    QCOMPARE(strip.meter(0)->multiplier(), 0.0);
    QCOMPARE(strip.meter(1)->multiplier(), 0.3);

    QTest::mouseClick(toggle(strip, 0), Qt::LeftButton);
    QVERIFY(!strip.meter(0)->isGreyedOut());
    strip.multipliers(left, right);
    // The slider's 40 was kept while the channel was off and counts as 0.4 once it is on again.
    QCOMPARE(left, 0.4);

    strip.setAudioLevels(0.25, 1.5);
    QCOMPARE(strip.meter(0)->level(), 0.25);
    // The strip passes the 1.5 on and the meter clamps it.
    QCOMPARE(strip.meter(1)->level(), 1.0);
}

void TestAudioMeters::enabledAndUserEnabled()
{
    SoundChannels strip;
    QSignalSpy changed(&strip, &SoundChannels::levelsChanged);
    bool left = false;
    bool right = false;
    strip.enabled(left, right);
    QVERIFY(left && right);

    strip.setEnabled(true, false);
    strip.enabled(left, right);
    QVERIFY(left && !right);
    QVERIFY(!toggle(strip, 1)->isEnabled());
    strip.userEnabled(left, right);
    // userEnabled() is true only for a channel that is both enabled and switched on.
    QVERIFY(left && !right);

    // Only enabled channels follow the user's switch; nothing is reported.
    strip.setUserEnabled(false, true);
    strip.userEnabled(left, right);
    QVERIFY(!left && !right);
    QVERIFY(strip.meter(0)->isGreyedOut());
    // Channel 1 is disabled but its meter is not greyed out: greying goes with the switch, not
    // with setEnabled().
    QVERIFY(!strip.meter(1)->isGreyedOut());
    strip.setUserEnabled(true, true);
    QVERIFY(!strip.meter(0)->isGreyedOut());
    // Checked before the slider moves below, which may report; up to here everything was set by
    // code.
    QCOMPARE(changed.size(), 0);

    // Moved away from 100 so that reset() has something to restore.
    slider(strip, 0)->setValue(20);
    strip.reset();
    strip.enabled(left, right);
    QVERIFY(!left && !right);
    strip.userEnabled(left, right);
    QVERIFY(!left && !right);
    QCOMPARE(slider(strip, 0)->value(), 100);
    QCOMPARE(slider(strip, 1)->value(), 100);

    strip.setSlidersVisible(false);
    strip.setTogglesVisible(false);
    // isHidden() is used because the strip is never shown, where isVisible() would be false in any
    // case.
    QVERIFY(slider(strip, 0)->isHidden() && slider(strip, 1)->isHidden());
    QVERIFY(toggle(strip, 0)->isHidden() && toggle(strip, 1)->isHidden());
}

QTEST_MAIN(TestAudioMeters)
#include "tst_audio_meters.moc"
