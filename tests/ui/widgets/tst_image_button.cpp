// The picture button: which picture each combination of states shows (sampled from a render;
// the fixture pictures are flat colours), its fixed size and scale, its animation strips with
// the frame timer stepped by hand, and no repaint for a value set again.
#include "FixtureResources.h"
#include "MessageCapture.h"
#include "WidgetEvents.h"

#include "ui/widgets/ImageButton.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QtTest>

namespace {

// Each path is used twice: picture() loads it as a pixmap, and FixtureResources::colour() gives
// the colour a render is compared with. Two pictures of one colour would make the rows that tell
// them apart pass for the wrong reason.
const QString gNormal = QStringLiteral(":/buttons/up");
const QString gPressed = QStringLiteral(":/buttons/up_on");
const QString gHover = QStringLiteral(":/buttons/up_hover");
const QString gPressedHover = QStringLiteral(":/buttons/down_on");
const QString gDisabled = QStringLiteral(":/buttons/down");
const QString gBackground = QStringLiteral(":/buttons/add");
const QString gPressedBackground = QStringLiteral(":/buttons/add_on");
// Not a path but a marker in the "shown" column: foreground() then expects the normal picture's
// colour passed through tinted().
const QString gTint = QStringLiteral("tint");

QPixmap filled(int width, int height, const QColor &colour)
{
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

// A fixture picture, stretched (it stays one colour).
QPixmap picture(const QString &path, const QSize &size = QSize())
{
    // A default QSize() is invalid, so the picture keeps its own size. A valid size stretches it
    // without keeping the aspect ratio, which is harmless for a flat colour.
    const QPixmap pixmap(path);
    return size.isValid() ? pixmap.scaled(size) : pixmap;
}

// Frames of distinct colours side by side.
QPixmap strip(const QList<QColor> &frames, int frameWidth, int height = 20)
{
    // A new pixmap has undefined contents. The frames cover the full width and height, so no pixel
    // is left unset.
    QPixmap pixmap(frameWidth * frames.size(), height);
    QPainter painter(&pixmap);
    for (int i = 0; i < frames.size(); ++i)
        painter.fillRect(frameWidth * i, 0, frameWidth, height, frames.at(i));
    return pixmap;
}

QImage render(ImageButton &button, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    // Pixels the button does not paint must read back with alpha 0. stripWithoutNormalImage()
    // depends on this to see that nothing was drawn.
    image.fill(Qt::transparent);
    // The button alone, without the window background a render of a top level would fill in.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor renderedAt(ImageButton &button, const QPoint &point)
{
    // A button without pictures has the invalid hint (-1, -1), which would give a null image with
    // no pixel to read, so 20x20 stands in for it. The point is in button coordinates and must lie
    // inside that size.
    const QSize size = button.sizeHint().isValid() ? button.sizeHint() : QSize(20, 20);
    return render(button, size).pixelColor(point);
}

// A colour equal to the expected one within a rounding step of blending.
bool near(const QColor &actual, const QColor &expected, int tolerance = 2)
{
    // The tolerance applies to each channel on its own, alpha included, so a picture missing from
    // a transparent image does not pass as black.
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance && qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

QString describe(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

// Half-transparent white over the colour.
QColor tinted(const QColor &colour)
{
    // Integer division rounds down: a channel of 0 becomes 128, 100 becomes 100 + 155 * 128 / 255
    // = 177, and 255 stays 255. The painter may round the other way, so the result is compared
    // through near().
    const auto over = [](int channel) { return channel + (255 - channel) * 128 / 255; };
    return QColor(over(colour.red()), over(colour.green()), over(colour.blue()));
}

void hover(ImageButton &button, bool over)
{
    // sendEvent() delivers at once and does not take the event over, so it can live on the stack
    // and the hover state is settled before the next line of a test.
    QEvent event(over ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(&button, &event);
}

QTimer *frameTimer(ImageButton &button)
{
    // The timer is found by its object name among the button's children, so renaming it in the
    // widget makes this return null. strips() checks for that before using it.
    return button.findChild<QTimer *>(QStringLiteral("frameTimer"));
}

void step(ImageButton &button)
{
    // The timeout signal is invoked by name, which reaches the connected slot whether or not the
    // timer is running. The strip tests never enter the event loop between steps, so the real
    // timer adds no frames and the count of steps is exact.
    QMetaObject::invokeMethod(frameTimer(button), "timeout");
}

} // namespace

// QtTest runs the private slots in order of declaration, with initTestCase() once before the rest,
// and calls each _data slot to build the rows for the test of the same name. Every test makes its
// own buttons, so no widget state passes from one to another.
class TestImageButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void foreground_data();
    void foreground();
    void background_data();
    void background();
    void translucentBackgroundDrawnTwice();
    void scaledBackgroundShownWhole();
    void fixedSize_data();
    void fixedSize();
    void strips_data();
    void strips();
    void stripWithoutNormalImage();
    void stripsPlayOnlyWhileActive();
    void hoverStripWhileHovered();
    void hoverFollowsThePointer();
    void hoverImageSwitchesTracking();
    void noRepaintForTheSameValue_data();
    void noRepaintForTheSameValue();
    void text();
    void properties();
};

void TestImageButton::initTestCase()
{
    // The resources must be in place before any colour or picture is looked up. If a check here
    // fails, QtTest skips the remaining tests rather than letting them compare invalid colours.
    FixtureResources::install();
    for (const QString &path : {gNormal, gPressed, gHover, gPressedHover, gDisabled, gBackground, gPressedBackground})
        QVERIFY2(FixtureResources::colour(path).isValid(), qPrintable(path));
}

// The states of the button and the pictures left out, against the picture painted (or the
// normal picture under the half-transparent white of a checked button without pressed picture).
void TestImageButton::foreground_data()
{
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("hovered");
    // Paths of the pictures that foreground() does not set, which is how a row tests a fallback.
    QTest::addColumn<QStringList>("without");
    QTest::addColumn<QString>("shown");

    // An empty list leaves nothing out, so these rows have all five pictures set.
    const QStringList all;
    // down checked checkable enabled active hovered
    QTest::newRow("at rest") << false << false << false << true << false << false << all << gNormal;
    QTest::newRow("hovered") << false << false << false << true << false << true << all << gHover;
    QTest::newRow("hovered, no hover picture")
        << false << false << false << true << false << true << QStringList {gHover} << gNormal;
    QTest::newRow("down") << true << false << false << true << false << false << all << gPressed;
    QTest::newRow("down, hovered") << true << false << false << true << false << true << all << gPressedHover;
    QTest::newRow("down, hovered, no pressed hover picture")
        << true << false << false << true << false << true << QStringList {gPressedHover} << gPressed;
    // With no pressed picture neither hover picture is used, although both are set and the pointer
    // is over the button: the normal one shows.
    QTest::newRow("down, no pressed picture")
        << true << false << false << true << false << true << QStringList {gPressed} << gNormal;
    QTest::newRow("checked") << false << true << true << true << false << false << all << gPressed;
    QTest::newRow("checked, hovered") << false << true << true << true << false << true << all << gPressedHover;
    QTest::newRow("checked and down") << true << true << true << true << false << false << all << gPressed;
    QTest::newRow("checked, no pressed picture")
        << false << true << true << true << false << false << QStringList {gPressed} << gTint;
    // Hovering does not change the tint, and the pressed hover picture stays unused while there is
    // no pressed picture.
    QTest::newRow("checked, hovered, no pressed picture")
        << false << true << true << true << false << true << QStringList {gPressed} << gTint;
    QTest::newRow("checkable held down, hovered")
        << true << false << true << true << false << true << all << gPressedHover;
    // Compare with the plain "down" row: a checkable button that is held but not yet checked keeps
    // its normal picture, and only hovering brings out the pressed hover one.
    QTest::newRow("checkable held down") << true << false << true << true << false << false << all << gNormal;
    QTest::newRow("checkable held down, hovered, no pressed hover picture")
        << true << false << true << true << false << true << QStringList {gPressedHover} << gHover;
    QTest::newRow("disabled") << false << false << false << false << false << false << all << gDisabled;
    QTest::newRow("disabled, hovered") << false << false << false << false << false << true << all << gDisabled;
    QTest::newRow("disabled, no disabled picture")
        << false << false << false << false << false << false << QStringList {gDisabled} << gNormal;
    // Checked comes before disabled: the pressed picture shows even though a disabled picture is
    // set.
    QTest::newRow("disabled and checked") << false << true << true << false << false << false << all << gPressed;
    QTest::newRow("active") << false << false << false << true << true << false << all << gPressed;
    // Active comes before hovered, and in the row for active and disabled also before the disabled
    // picture.
    QTest::newRow("active, hovered") << false << false << false << true << true << true << all << gPressed;
    QTest::newRow("active, no pressed picture")
        << false << false << false << true << true << false << QStringList {gPressed} << gNormal;
    QTest::newRow("active and disabled") << false << false << false << false << true << false << all << gPressed;
    // Active also suppresses the tint: the same button without the active flag would show the
    // normal picture under white.
    QTest::newRow("active and checked, no pressed picture")
        << false << true << true << true << true << false << QStringList {gPressed} << gNormal;
}

void TestImageButton::foreground()
{
    QFETCH(bool, down);
    QFETCH(bool, checked);
    QFETCH(bool, checkable);
    QFETCH(bool, enabled);
    QFETCH(bool, active);
    QFETCH(bool, hovered);
    QFETCH(QStringList, without);
    QFETCH(QString, shown);

    ImageButton button;
    // Takes the setter as a member pointer, so one test covers every mix of present and absent
    // pictures. A picture that is left out is never set, not set to a null pixmap.
    const auto set = [&](const QString &path, void (ImageButton::*setter)(const QPixmap &)) {
        if (!without.contains(path))
            (button.*setter)(picture(path));
    };
    set(gNormal, &ImageButton::setImage);
    set(gPressed, &ImageButton::setPressedImage);
    set(gHover, &ImageButton::setHoverImage);
    set(gPressedHover, &ImageButton::setPressedHoverImage);
    set(gDisabled, &ImageButton::setDisabledImage);
    // setCheckable() has to come before setChecked(), because Qt ignores setChecked(true) on a
    // button that is not checkable.
    button.setCheckable(checkable);
    button.setChecked(checked);
    button.setDown(down);
    button.setEnabled(enabled);
    button.setActive(active);
    hover(button, hovered);

    const QColor expected
        = shown == gTint ? tinted(FixtureResources::colour(gNormal)) : FixtureResources::colour(shown);
    // The fixture pictures are 20x20, so (10, 10) is the middle, away from anything drawn along
    // the edges.
    const QColor actual = renderedAt(button, QPoint(10, 10));
    QVERIFY2(near(actual, expected), qPrintable(describe(actual) + " for " + describe(expected)));
    if (shown != gTint) {
        // No tint: the picture's corner is its own colour, with no outline over it.
        QCOMPARE(renderedAt(button, QPoint(0, 0)), expected);
    }
}

// The background under a smaller picture: the pressed one while down, checked or active, when
// enabled and there is one.
void TestImageButton::background_data()
{
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("withPressed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("at rest") << false << false << false << true << true << gBackground;
    QTest::newRow("down") << true << false << false << true << true << gPressedBackground;
    QTest::newRow("checked") << false << true << false << true << true << gPressedBackground;
    QTest::newRow("active") << false << false << true << true << true << gPressedBackground;
    // Being disabled affects only the background here. The foreground check in background() still
    // expects the pressed picture for this row, since active decides that one.
    QTest::newRow("active, disabled") << false << false << true << false << true << gBackground;
    QTest::newRow("down, no pressed background") << true << false << false << true << false << gBackground;
}

void TestImageButton::background()
{
    QFETCH(bool, down);
    QFETCH(bool, checked);
    QFETCH(bool, active);
    QFETCH(bool, enabled);
    QFETCH(bool, withPressed);
    QFETCH(QString, shown);

    ImageButton button;
    button.setImage(picture(gNormal));
    button.setPressedImage(picture(gPressed));
    button.setBackgroundImage(picture(gBackground, QSize(40, 30)));
    if (withPressed)
        button.setPressedBackgroundImage(picture(gPressedBackground, QSize(40, 30)));
    // Only the checked row is checkable. If the "down" row were checkable too, its foreground
    // would be the normal picture instead of the pressed one.
    button.setCheckable(checked);
    button.setChecked(checked);
    button.setDown(down);
    button.setActive(active);
    button.setEnabled(enabled);
    // The background alone sets the size; the 20x20 pictures do not enlarge or shrink it.
    QCOMPARE(button.sizeHint(), QSize(40, 30));

    const QImage image = render(button, QSize(40, 30));
    // (2, 2) lies outside the centred picture, so the background is seen there directly.
    QCOMPARE(image.pixelColor(2, 2), FixtureResources::colour(shown));
    // The picture in the middle: (40 - 20) / 2, (30 - 20) / 2.
    const QString foreground = (down || checked || active) ? gPressed : gNormal;
    // The picture covers x from 10 to 29 and y from 5 to 24. These are its first and last pixels,
    // and the two points checked after them lie one step outside, so a shift of a single pixel in
    // either direction fails.
    QCOMPARE(image.pixelColor(10, 5), FixtureResources::colour(foreground));
    QCOMPARE(image.pixelColor(29, 24), FixtureResources::colour(foreground));
    QCOMPARE(image.pixelColor(9, 4), FixtureResources::colour(shown));
    QCOMPARE(image.pixelColor(30, 25), FixtureResources::colour(shown));
}

void TestImageButton::translucentBackgroundDrawnTwice()
{
    ImageButton button;
    button.setBackgroundImage(filled(30, 30, QColor(0, 0, 255, 128)));
    // No other picture is set, so only the background contributes. Painted once, the alpha would
    // be 128, far outside the tolerance of 1 around 192.
    const QColor colour = render(button, QSize(30, 30)).pixelColor(15, 15);
    // 128 over 128: 128 + 128 * 127 / 255.
    QVERIFY2(qAbs(colour.alpha() - 192) <= 1, qPrintable(describe(colour)));
    QCOMPARE(colour.blue(), 255);
}

// The background of a scaled button is stretched over the whole button, not cut to its
// top-left part.
void TestImageButton::scaledBackgroundShownWhole()
{
    QPixmap background(40, 20);
    {
        // The inner block ends the painter before the pixmap is handed to the button, as a pixmap
        // should not be shared while a painter is still active on it.
        QPainter painter(&background);
        painter.fillRect(0, 0, 20, 20, FixtureResources::colour(gBackground));
        painter.fillRect(20, 0, 20, 20, FixtureResources::colour(gPressedBackground));
    }
    ImageButton button;
    button.setBackgroundImage(background);
    button.setScale(2.0);
    QCOMPARE(button.sizeHint(), QSize(80, 40));
    const QImage image = render(button, QSize(80, 40));
    // At scale 2 the colours meet at x = 40. Pixel 10 comes from source column 5 in the first
    // colour and pixel 70 from source column 35 in the second, which would be missing if only the
    // left part were stretched.
    QCOMPARE(image.pixelColor(10, 20), FixtureResources::colour(gBackground));
    QCOMPARE(image.pixelColor(70, 20), FixtureResources::colour(gPressedBackground));
}

void TestImageButton::fixedSize_data()
{
    QTest::addColumn<QSize>("normal");
    QTest::addColumn<QSize>("pressed");
    QTest::addColumn<QSize>("background");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("fixed");

    // An invalid size in the picture columns means that picture is not set. With none set the hint
    // stays (-1, -1) whatever the scale.
    QTest::newRow("no pictures") << QSize() << QSize() << QSize() << 1.0 << QSize(-1, -1);
    QTest::newRow("no pictures, scaled") << QSize() << QSize() << QSize() << 1.5 << QSize(-1, -1);
    // Width and height are taken separately: the width 24 comes from the pressed picture and the
    // height 20 from the normal one, so the result matches neither picture.
    QTest::newRow("larger of each") << QSize(20, 20) << QSize(24, 18) << QSize() << 1.0 << QSize(24, 20);
    QTest::newRow("larger of each, scaled") << QSize(20, 20) << QSize(24, 18) << QSize() << 1.5 << QSize(36, 30);
    QTest::newRow("normal only") << QSize(20, 16) << QSize() << QSize() << 1.0 << QSize(20, 16);
    // 21 * 1.5 = 31.5, which becomes 32 in both directions.
    QTest::newRow("halves rounded up") << QSize(21, 21) << QSize() << QSize() << 1.5 << QSize(32, 32);
    // The background wins even where it is smaller: its height of 10 is used although both
    // pictures are taller.
    QTest::newRow("background decides") << QSize(20, 20) << QSize(24, 18) << QSize(50, 10) << 1.0 << QSize(50, 10);
    QTest::newRow("background, scaled") << QSize(20, 20) << QSize() << QSize(50, 30) << 1.5 << QSize(75, 45);
}

void TestImageButton::fixedSize()
{
    QFETCH(QSize, normal);
    QFETCH(QSize, pressed);
    QFETCH(QSize, background);
    QFETCH(double, scale);
    QFETCH(QSize, fixed);

    ImageButton button;
    QCOMPARE(button.sizeHint(), QSize(-1, -1));
    QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(button.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // The scale is set before any picture here, so each picture setter has to work out the size
    // again with the scale already in force.
    button.setScale(scale);
    if (normal.isValid())
        button.setImage(filled(normal.width(), normal.height(), Qt::red));
    if (pressed.isValid())
        button.setPressedImage(filled(pressed.width(), pressed.height(), Qt::green));
    if (background.isValid())
        button.setBackgroundImage(filled(background.width(), background.height(), Qt::blue));
    QCOMPARE(button.sizeHint(), fixed);
    QCOMPARE(button.scale(), scale);
    // Without pictures there is no fixed size to compare, so the minimum and maximum are checked
    // only for a valid one.
    if (fixed.isValid()) {
        QCOMPARE(button.minimumSize(), fixed);
        QCOMPARE(button.maximumSize(), fixed);
    }
    // Scaled after the pictures, the same.
    ImageButton later;
    if (normal.isValid())
        later.setImage(filled(normal.width(), normal.height(), Qt::red));
    if (pressed.isValid())
        later.setPressedImage(filled(pressed.width(), pressed.height(), Qt::green));
    if (background.isValid())
        later.setBackgroundImage(filled(background.width(), background.height(), Qt::blue));
    later.setScale(scale);
    QCOMPARE(later.sizeHint(), fixed);
}

// A strip over a normal picture 20 wide: its frames, the timer's interval (none for one frame)
// and the warning for a width that is no whole number of frames; for either strip.
void TestImageButton::strips_data()
{
    QTest::addColumn<bool>("hoverStrip");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("warned");

    for (bool hoverStrip : {false, true}) {
        const char *which = hoverStrip ? "hover strip" : "strip";
        // The frame width is the normal picture's width: 100 / 20 = 5 frames. One pass lasts 1000
        // ms, so each frame gets 1000 / 5 = 200 ms.
        QTest::addRow("%s of 100", which) << hoverStrip << 100 << 5 << 200 << false;
        // 50 / 20 gives 2 whole frames and a remainder of 10, hence the warning. The interval
        // follows the whole frames: 1000 / 2 = 500 ms.
        QTest::addRow("%s of 50", which) << hoverStrip << 50 << 2 << 500 << true;
        // A single frame needs no timer; -1 marks that the timer must not be running.
        QTest::addRow("%s of 20", which) << hoverStrip << 20 << 1 << -1 << false;
    }
}

void TestImageButton::strips()
{
    QFETCH(bool, hoverStrip);
    QFETCH(int, width);
    QFETCH(int, frames);
    QFETCH(int, interval);
    QFETCH(bool, warned);

    ImageButton button;
    button.setImage(filled(20, 20, Qt::black));
    QTimer *timer = frameTimer(button);
    QVERIFY(timer);
    QVERIFY(!timer->isActive());

    QList<QColor> colours;
    // Rounds up so that a part frame gets a colour too: width 50 gives (50 + 19) / 20 = 3 colours,
    // of which the button should play only the first 2.
    for (int i = 0; i < (width + 19) / 20; ++i)
        colours << QColor::fromHsv(i * 60, 255, 255).toRgb();
    QPixmap pixmap = strip(colours, 20);
    if (width % 20) {
        // The part frame at the end.
        pixmap = pixmap.copy(0, 0, width, 20);
    }
    // Must be created before the strip is set, since the warning is given inside the setter.
    MessageCapture messages;
    if (hoverStrip)
        button.setAnimateHoverImage(pixmap);
    else
        button.setAnimateImage(pixmap);
    // The expected text names setAnimateImage for the hover strip as well; both setters share the
    // one message.
    const QStringList expectedWarnings {
        QStringLiteral("ImageButton::setAnimateImage - size mismatch: 20 into %1 is non-integer").arg(width)};
    QCOMPARE(messages.warnings(), warned ? expectedWarnings : QStringList());
    // The button is not active yet, so the timer depends on the strip alone and not on the active
    // flag.
    QCOMPARE(timer->isActive(), interval > 0);
    if (interval > 0) {
        QCOMPARE(timer->interval(), interval);
        QVERIFY(!timer->isSingleShot());
    }

    // Active (and hovered for the hover strip), the frames play in turn and wrap round.
    button.setActive(true);
    hover(button, hoverStrip);
    // The loop runs one tick past the last frame to see the wrap: with 5 frames, tick 5 expects
    // colour 5 % 5 = 0 again. With one frame, stepping must leave the picture unchanged.
    for (int tick = 0; tick <= frames; ++tick) {
        const QColor expected = colours.at(tick % frames);
        QCOMPARE(renderedAt(button, QPoint(10, 10)), expected);
        step(button);
    }
}

// Without a normal picture a strip stops the timer and leaves the count of frames as it was.
void TestImageButton::stripWithoutNormalImage()
{
    ImageButton button;
    const QList<QColor> five {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    button.setImage(filled(20, 20, Qt::black));
    button.setAnimateImage(strip(five, 20));
    QVERIFY(frameTimer(button)->isActive());

    // The null picture takes away the frame width, so the strip set next cannot be divided into
    // frames.
    button.setImage(QPixmap());
    button.setAnimateImage(strip({Qt::magenta, Qt::darkGreen}, 20));
    QVERIFY(!frameTimer(button)->isActive());
    // Still five frames: the third tick lands past the two-frame strip, where nothing is drawn.
    button.setImage(filled(20, 20, Qt::black));
    // Setting the normal picture again did not recount the frames. The steps below still work with
    // the timer stopped, because step() invokes its signal directly.
    button.setActive(true);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), QColor(Qt::magenta));
    step(button);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), QColor(Qt::darkGreen));
    step(button);
    // Frame 2 would start at x = 40, the end of the 40 wide strip. Alpha 0 also shows that the
    // black normal picture is not painted underneath as a fallback.
    QCOMPARE(renderedAt(button, QPoint(10, 10)).alpha(), 0);
    // Frames 3 and 4 pass, and the fifth step in all returns to frame 0. A count of two would give
    // the second colour here, as 5 % 2 = 1.
    step(button);
    step(button);
    step(button);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), QColor(Qt::magenta));
}

void TestImageButton::stripsPlayOnlyWhileActive()
{
    ImageButton button;
    button.setImage(picture(gNormal));
    button.setPressedImage(picture(gPressed));
    const QList<QColor> frames {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    button.setAnimateImage(strip(frames, 20));
    QCOMPARE(frameTimer(button)->interval(), 250);

    // Not active: the pictures, not the strip, and ticks do not move the frame.
    QCOMPARE(renderedAt(button, QPoint(10, 10)), FixtureResources::colour(gNormal));
    // The timer keeps running while the button is inactive but its ticks are ignored, so
    // activation below starts at the first frame.
    step(button);
    step(button);
    QVERIFY(frameTimer(button)->isActive());
    button.setActive(true);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), QColor(Qt::red));
    step(button);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), QColor(Qt::green));
    // Deactivating keeps the frame: the step made while inactive is dropped, and the strip resumes
    // at green instead of restarting at red or moving on to blue.
    button.setActive(false);
    step(button);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), FixtureResources::colour(gNormal));
    button.setActive(true);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), QColor(Qt::green));

    // A null strip stops the timer, and the pressed picture shows.
    button.setAnimateImage(QPixmap());
    QVERIFY(!frameTimer(button)->isActive());
    QCOMPARE(renderedAt(button, QPoint(10, 10)), FixtureResources::colour(gPressed));
}

// Both strips share the frame and the timer; the hover strip shows while hovered.
void TestImageButton::hoverStripWhileHovered()
{
    ImageButton button;
    button.setImage(filled(20, 20, Qt::black));
    button.setAnimateImage(strip({Qt::red, Qt::green}, 20));
    button.setAnimateHoverImage(strip({Qt::blue, Qt::yellow}, 20));
    // Both strips have two frames, so the shared interval is 1000 / 2 = 500 ms whichever was set
    // last.
    QCOMPARE(frameTimer(button)->interval(), 500);
    button.setActive(true);
    // One step moves the shared frame to index 1. Entering and leaving then only switch between
    // the second frames of the two strips, without resetting the position.
    step(button);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), QColor(Qt::green));
    hover(button, true);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), QColor(Qt::yellow));
    hover(button, false);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), QColor(Qt::green));
}

// Mouse moves set the hover flag to whether the pointer is over the button.
void TestImageButton::hoverFollowsThePointer()
{
    ImageButton button;
    button.setImage(picture(gNormal));
    button.setHoverImage(picture(gHover));
    WidgetEvents::mouse(&button, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), FixtureResources::colour(gHover));
    // The button is 20 wide, so x = 25 is past its right edge. The move alone must clear the flag,
    // as no Leave event is sent here.
    WidgetEvents::mouse(&button, QEvent::MouseMove, QPoint(25, 5), Qt::NoButton, Qt::NoButton);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), FixtureResources::colour(gNormal));
    hover(button, true);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), FixtureResources::colour(gHover));
    hover(button, false);
    QCOMPARE(renderedAt(button, QPoint(10, 10)), FixtureResources::colour(gNormal));
}

// Without mouse tracking Qt delivers moves only while a mouse button is pressed, so hovering by
// moves needs it. It is on only as long as there is a hover picture.
void TestImageButton::hoverImageSwitchesTracking()
{
    ImageButton button;
    QVERIFY(!button.hasMouseTracking());
    button.setHoverImage(picture(gHover));
    QVERIFY(button.hasMouseTracking());
    button.setHoverImage(QPixmap());
    QVERIFY(!button.hasMouseTracking());
}

// A value set again paints nothing; a new one repaints. Counted by the paint events of a shown
// button.
void TestImageButton::noRepaintForTheSameValue_data()
{
    QTest::addColumn<QString>("setter");
    QTest::newRow("scale") << "scale";
    QTest::newRow("active") << "active";
    QTest::newRow("paint text") << "paint text";
}

void TestImageButton::noRepaintForTheSameValue()
{
    QFETCH(QString, setter);
    ImageButton button;
    button.setImage(picture(gNormal));
    // The button needs some text, otherwise switching the paint text on would change nothing
    // visible.
    button.setText(QStringLiteral("Go"));
    button.show();
    // The first paints belong to showing the window. They are waited for and flushed before the
    // count is read, so they are not taken for repaints caused by a setter.
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    WidgetEvents::Counter paints(QEvent::Paint);
    button.installEventFilter(&paints);
    QCoreApplication::processEvents();
    const int before = paints.count();

    // false stands for the values a new button starts with (scale 1.0, not active, text not
    // painted), so the first call must change nothing. true gives a different value for each
    // setter.
    const auto set = [&](bool changed) {
        if (setter == QLatin1String("scale"))
            button.setScale(changed ? 2.0 : 1.0);
        else if (setter == QLatin1String("active"))
            button.setActive(changed);
        else
            button.setPaintText(changed);
    };
    set(false);
    // update() only queues a repaint, so the event loop has to run before an unchanged count
    // proves anything.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(paints.count(), before);
    set(true);
    // The repaint arrives through the event loop at no fixed moment, so this polls instead of
    // checking once.
    QTRY_VERIFY(paints.count() > before);
    const int after = paints.count();
    set(true);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(paints.count(), after);
}

// The text over the pictures, moved by the offset; off by default.
void TestImageButton::text()
{
    ImageButton button;
    button.setImage(filled(60, 24, Qt::white));
    button.setText(QStringLiteral("Go"));
    const QImage plain = render(button, QSize(60, 24));
    QCOMPARE(plain.pixelColor(30, 12), QColor(Qt::white));
    button.setPaintText(true);
    const QImage withText = render(button, QSize(60, 24));
    // Only the difference from the plain render is checked, as the exact pixels of the text depend
    // on the font.
    QVERIFY(withText != plain);
    // The text moved off the button.
    button.setTextOffset(QPoint(200, 200));
    // An offset of (200, 200) puts the text outside the 60x24 image. The render equals the plain
    // one again, so the offset moves the text and leaves the picture in place.
    QCOMPARE(render(button, QSize(60, 24)), plain);
}

// The pictures are properties, as a style sheet sets them, and read back as set; the overlay
// is kept but never painted.
void TestImageButton::properties()
{
    ImageButton button;
    const char *names[] = {"image", "pressedImage", "backgroundImage", "pressedBackgroundImage", "hoverImage",
        "pressedHoverImage", "animateImage", "animateHoverImage", "overlayImage", "disabledImage"};
    // Ten shades from 10 to 190 in steps of 20, one for each property, so a getter that returns a
    // picture set earlier under another name is caught.
    int shade = 10;
    for (const char *name : names) {
        const QPixmap pixmap = filled(20, 20, QColor(shade, 0, 0));
        // setProperty() returns false for a name that is not a declared property, even though it
        // stores the value as a dynamic one, so this also proves the declaration.
        QVERIFY2(button.setProperty(name, QVariant(pixmap)), name);
        QCOMPARE(button.property(name).value<QPixmap>().toImage().pixelColor(0, 0), QColor(shade, 0, 0));
        shade += 20;
    }
    QVERIFY(button.setProperty("scale", 1.25));
    QCOMPARE(button.scale(), 1.25);
    // All the pictures are 20x20, and 20 * 1.25 = 25. Setting the scale through the property
    // therefore resizes the button just as setScale() does.
    QCOMPARE(button.sizeHint(), QSize(25, 25));

    ImageButton overlay;
    overlay.setImage(picture(gNormal));
    overlay.setOverlayImage(picture(gPressed));
    QCOMPARE(overlay.overlayImage().toImage().pixelColor(0, 0), FixtureResources::colour(gPressed));
    // The overlay has a different colour from the normal picture and the same size, so painting it
    // would change this pixel.
    QCOMPARE(renderedAt(overlay, QPoint(10, 10)), FixtureResources::colour(gNormal));
}

// Creates the application object that widgets need and runs the slots. The moc output is included
// after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestImageButton)
#include "tst_image_button.moc"
