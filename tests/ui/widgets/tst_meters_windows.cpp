// The audio meters in real windows (run under Xvfb): the logging preview's pair of lying meters
// fed with levels, and the channel strip driven by the user: a channel switched off with the
// mouse shows grey and counts for nothing, a gain lowered with the keyboard lowers its meter.
#include "FixtureResources.h"
#include "RealWindows.h"

#include "ui/widgets/AudioChannel.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/LevelSlider.h"
#include "ui/widgets/SoundChannels.h"
#include "util/images/UtilPixmap.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Only pixels of exactly this colour count, so a blended or differently scaled pixel is left out
// and the result is a length in pixels. It counts over the whole row, whether the matches touch or
// not.
int countAlongRow(const QImage &image, int y, const QColor &colour)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == colour)
            ++count;
    }
    return count;
}

int countAlongColumn(const QImage &image, int x, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) == colour)
            ++count;
    }
    return count;
}

} // namespace

class TestMetersWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void previewPair();
    void stripDrivenByTheUser();
};

void TestMetersWindows::initTestCase()
{
    // A failure in initTestCase keeps QtTest from running the test functions, so on another
    // platform plugin the run stops here with the hint.
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
}

// As the logging preview builds them: two lying meters, -20 dB and 0 dB.
void TestMetersWindows::previewPair()
{
    const QString lit = QStringLiteral(":/style/volume-display-horizontal-enabled");
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    AudioChannel *meters[2];
    for (AudioChannel *&meter : meters) {
        meter = new AudioChannel(&window);
        meter->setPixmaps(QPixmap(lit), QPixmap(QStringLiteral(":/style/volume-display-horizontal-disabled")));
        meter->setOrientation(Qt::Horizontal);
        // Without margins or spacing the meters fill rows 0 to 9 and 10 to 19, so rows 5 and 15
        // below cut through the middle of each.
        meter->setFixedSize(200, 10);
        layout->addWidget(meter);
    }
    meters[0]->setObjectName(QStringLiteral("leftAudio"));
    meters[1]->setObjectName(QStringLiteral("rightAudio"));
    QVERIFY(RealWindows::showActive(&window));
    meters[0]->setLevel(0.1);
    meters[1]->setLevel(1.0);
    QImage image;
    // The comma expression grabs a new image on every retry and leaves the last one for the next
    // check. Level 0.1 is -20 dB and lights half of the 200 pixels; a scale linear in the level
    // would light only 20.
    QTRY_VERIFY((image = window.grab().toImage(), countAlongRow(image, 5, FixtureResources::colour(lit)) == 100));
    QCOMPARE(countAlongRow(image, 15, FixtureResources::colour(lit)), 200);
}

void TestMetersWindows::stripDrivenByTheUser()
{
    const QColor lit = FixtureResources::colour(QStringLiteral(":/style/volume-display-enabled"));
    QPixmap pixel(1, 1);
    pixel.fill(lit);
    // The grey is worked out by colouring one lit pixel, so the expected value follows the style's
    // image.
    const QColor grey = UtilPixmap::colorize(pixel, Qt::black, 0.4).toImage().pixelColor(0, 0);

    SoundChannels strip;
    strip.setChannelInfo(1, 2);
    QVERIFY(RealWindows::showActive(&strip));
    // One change is expected after the click below, so setting the audio levels must not emit the
    // signal itself.
    QSignalSpy changed(&strip, &SoundChannels::levelsChanged);
    strip.setAudioLevels(1.0, 1.0);
    AudioChannel *left = strip.meter(0);
    AudioChannel *right = strip.meter(1);
    QTRY_COMPARE(countAlongColumn(left->grab().toImage(), 6, lit), left->height());

    auto *grid = strip.findChild<QGridLayout *>();
    // The grid cells are fixed here: toggles in row 3, sliders in row 2, one column a channel. An
    // empty cell gives a null item, which would crash.
    auto *leftToggle = qobject_cast<ImageButton *>(grid->itemAtPosition(3, 0)->widget());
    // The click goes to the window, so its position must be mapped from the button to the strip.
    QTest::mouseClick(strip.windowHandle(), Qt::LeftButton, {}, leftToggle->mapTo(&strip, leftToggle->rect().center()));
    QTRY_COMPARE(changed.size(), 1);
    left->update();
    QTRY_COMPARE(countAlongColumn(left->grab().toImage(), 6, grey), left->height());
    double l = -1;
    double r = -1;
    strip.multipliers(l, r);
    QCOMPARE(l, 0.0);

    // The right gain stepped down twice with the keyboard: 0.8 of 0 dB, about -1.9 dB.
    auto *rightSlider = qobject_cast<LevelSlider *>(grid->itemAtPosition(2, 1)->widget());
    rightSlider->setFocus();
    // Keys sent to the window reach the widget with focus, so the slider must have it first.
    QTRY_VERIFY(rightSlider->hasFocus());
    QTest::keyClick(strip.windowHandle(), Qt::Key_Down);
    QTest::keyClick(strip.windowHandle(), Qt::Key_Down);
    QTRY_COMPARE(rightSlider->value(), 80);
    strip.multipliers(l, r);
    QCOMPARE(r, 0.8);
    QCOMPARE(right->multiplier(), 0.8);
    // The unlit part is cut to whole pixels, so a partly lit pixel counts as lit. With a share of
    // 0.75 and a height of 90, 22.5 becomes 22 and 68 pixels are lit, not 67.
    const int expected
        = right->height() - int((1.0 - AudioChannel::litShare(1.0, 0.8, AudioChannel::Decibel)) * right->height());
    QTRY_COMPARE(countAlongColumn(right->grab().toImage(), 6, lit), expected);
}

QTEST_MAIN(TestMetersWindows)
#include "tst_meters_windows.moc"
