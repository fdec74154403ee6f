// The splash screen drawn offscreen: which texts appear where and which renders are the same
// (the watermark's rules, the last message only, the warnings on one line), the progress bar
// against a stepped clock, the screenshot slot, and the one instance's life up to finish().
#include "FixtureResources.h"
#include "MessageCapture.h"

#include "ui/style/SplashScreen.h"
#include "ui/style/SplashScreenPrivate.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The two text colours are much further apart than the 40 per channel that hasColourNear() allows,
// so a text drawn in the other one's colour cannot pass.
const QColor upper(0x00, 0x00, 0xff);
const QColor lower(0x00, 0xc0, 0x00);
const QColor done(0xfb, 0x00, 0x00);
const QColor remaining(0x9d, 0x00, 0x11);

// A splash screen whose clock the test steps.
struct Fixture
{
    Fixture()
    {
        // The clock reads this object's member through the captured pointer, so a Fixture has to
        // stay where it was built.
        splash.setClock([this] { return now; });
        splash.setUpperTextColor(upper);
        splash.setLowerTextColor(lower);
    }
    // One fixed format without alpha, so that two renders can be compared as whole images.
    QImage render() { return splash.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Milliseconds. Declared before the splash screen and so destroyed after it, which keeps the
    // clock valid for the splash screen's whole life. The value itself does not matter, since
    // progress counts from start().
    qint64 now = 1000000;
    SplashScreen splash;
};

// One step of a script: "version:1.0", "build:12" (the number), "buildtext:12", "message:...",
// "warning:...", "watermark:...".
void apply(SplashScreen &splash, const QString &step)
{
    // Splits at the first colon, so a value may hold further ones or be empty: "buildtext:" sets
    // an empty text.
    const int colon = step.indexOf(QLatin1Char(':'));
    const QString what = step.left(colon);
    const QString value = step.mid(colon + 1);
    if (what == QLatin1String("version"))
        splash.setVersion(value);
    else if (what == QLatin1String("build"))
        splash.setBuild(value.toInt());
    else if (what == QLatin1String("buildtext"))
        splash.setBuild(value);
    else if (what == QLatin1String("message"))
        splash.setMessage(value);
    else if (what == QLatin1String("warning"))
        splash.setWarning(value);
    else if (what == QLatin1String("watermark"))
        splash.setWaterMark(value);
    else
        QFAIL(qPrintable(step));
}

// The pixels where the images differ, as a bounding rectangle (null when none).
QRect differing(const QImage &a, const QImage &b)
{
    // Starts null, and uniting a null rectangle with another gives the other one. Differences at
    // (3, 4) and (10, 6) end as x 3, y 4, width 8, height 3.
    QRect box;
    // Walks the size of the first image, so the second must be at least as large.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// True as soon as one pixel lies within 39 of the colour in each channel, because smoothed text
// has few pixels in the pure colour. For (0, 192, 0) a pixel (20, 170, 30) counts and (60, 192, 0)
// does not. The area must lie inside the image.
bool hasColourNear(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40
                && qAbs(pixel.blue() - colour.blue()) < 40)
                return true;
        }
    }
    return false;
}

} // namespace

class TestSplashScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pictureAndSize();
    void sameRenders_data();
    void sameRenders();
    void textPlaces_data();
    void textPlaces();
    void watermarkDrawn_data();
    void watermarkDrawn();
    void progress_data();
    void progress();
    void progressInTheDebugLine();
    void screenShotSlot();
    // Last: it ends the process's one splash screen.
    void instanceUntilFinish();
};

void TestSplashScreen::initTestCase()
{
    // Goes first, as the font below is read from these resources.
    FixtureResources::install();
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/style/fonts/helvetica"));
    QVERIFY(id >= 0);
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    // A size in pixels does not depend on the screen's resolution, so the texts fall in the same
    // places on any machine.
    font.setPixelSize(12);
    QApplication::setFont(font);
}

void TestSplashScreen::pictureAndSize()
{
    Fixture fixture;
    QCOMPARE(fixture.splash.size(), QSize(500, 385));
    const QColor picture = FixtureResources::colour(QStringLiteral(":/splash/splashscreen"));
    QVERIFY(picture.isValid());
    const QImage image = fixture.render();
    QCOMPARE(image.pixelColor(250, 200), picture);
    // The last pixel at the bottom right: the picture reaches the edges of the 500 x 385 window.
    QCOMPARE(image.pixelColor(499, 384), picture);
    QVERIFY(!fixture.splash.isVisible());

    // Without the picture: a null pixmap, and the texts still drawn.
    FixtureResources::remove();
    // Built while the resources are away and kept after they return on the next line. The pixmap
    // stays null, so the picture is loaded during construction, and a failing check below cannot
    // leave the other tests without resources.
    SplashScreen bare;
    FixtureResources::install();
    QVERIFY(bare.pixmap().isNull());
    // Without a picture nothing gives the window its size, so the test sets the usual one.
    bare.resize(500, 385);
    bare.setVersion(QStringLiteral("1.0"));
    bare.setMessage(QStringLiteral("Loading"));
    const QImage drawn = bare.grab().toImage();
    QCOMPARE(drawn.size(), QSize(500, 385));
    // First tick of the progress bar in its default colour, as this splash screen does not go
    // through Fixture. The text colour checked below is a default too.
    QCOMPARE(drawn.pixelColor(20, 337), QColor(0xf7, 0x70, 0x00));
    QVERIFY(hasColourNear(drawn, QRect(25, 5, 100, 30), QColor(0x4e, 0x37, 0x31)));
}

// Two scripts whose renders must be the same.
void TestSplashScreen::sameRenders_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("same");
    // Turns two scripts written with | between the steps into lists. Empty parts are skipped, so
    // "" gives an empty list, which stands for an untouched splash screen.
    const auto row = [](const char *name, const char *script, const char *same) {
        const auto split
            = [](const char *text) { return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts); };
        QTest::newRow(name) << split(script) << split(same);
    };
    row("only the last message", "message:Loading panels|message:Opening the player", "message:Opening the player");
    row("warnings on one line", "warning:Disk low|warning:No proxy", "warning:Disk low, No proxy");
    // The empty text removes the line but not the number. The rows below use this to hand the
    // watermark a build number without a build line that would make the renders differ.
    row("empty build text takes the line away", "build:12|buildtext:", "");
    row("build number in decimal", "build:1234", "buildtext:1234");
    row("release", "watermark:release", "");
    row("release in quotes", "watermark:\"release\"", "");
    row("release with a capital stays", "watermark:Release", "watermark:Release");
    // The suffix needs the exact text "Development Build" and a number that is already set: 1234
    // gives " (r1234)". The rows after it change one condition at a time.
    row("development build gets the number", "build:1234|buildtext:|watermark:Development Build",
        "watermark:Development Build (r1234)");
    row("quoted development build keeps its quotes", "build:1234|buildtext:|watermark:\"Development Build\"",
        "watermark:\"Development Build\" (r1234)");
    row("no number, no suffix", "watermark:Development Build", "watermark:Development Build");
    // The suffix is decided when the watermark is set; a number that arrives later does not add
    // it.
    row("watermark before the number",
        "watermark:Development Build|build:77|buildtext:", "watermark:Development Build");
    row("other case, no suffix", "build:5|buildtext:|watermark:development build", "watermark:development build");
    row("other text, no suffix", "build:5|buildtext:|watermark:Nightly", "watermark:Nightly");
    row("a later watermark replaces", "build:5|buildtext:|watermark:Development Build|watermark:Nightly",
        "watermark:Nightly");
    row("release clears an earlier one", "watermark:Nightly|watermark:release", "");
}

void TestSplashScreen::sameRenders()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, same);
    Fixture first;
    for (const QString &step : qAsConst(script))
        apply(first.splash, step);
    Fixture second;
    for (const QString &step : qAsConst(same))
        apply(second.splash, step);
    const QImage a = first.render();
    const QImage b = second.render();
    // On failure the message names the rectangle that differs, which tells which text is wrong.
    QVERIFY2(a == b, qPrintable(QStringLiteral("differ in %1").arg(QVariant(differing(a, b)).toString())));
    // And the script drew something when the other one does.
    Fixture blank;
    // Guards against two renders that agree because nothing was drawn: the script may equal the
    // blank splash screen exactly when its counterpart is empty.
    QCOMPARE(a == blank.render(), same.isEmpty());
}

void TestSplashScreen::textPlaces_data()
{
    QTest::addColumn<QString>("step");
    // Box that must hold each pixel the step changes.
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("version") << "version:2023.1" << QRect(25, 5, 100, 30) << upper;
    QTest::newRow("build") << "build:4711" << QRect(25, 35, 100, 30) << upper;
    QTest::newRow("message") << "message:Loading" << QRect(20, 340, 260, 30) << lower;
    // Given by two corners, both included. The box runs to y 395, past the last row 384 of the
    // window, so in effect it is cut at the window's lower edge. The colour is the splash screen's
    // own, as Fixture sets none for warnings.
    QTest::newRow("warning") << "warning:No proxy" << QRect(QPoint(20, 366), QPoint(499, 395))
                             << QColor(0xeb, 0x1d, 0x13);
}

void TestSplashScreen::textPlaces()
{
    QFETCH(QString, step);
    QFETCH(QRect, area);
    QFETCH(QColor, colour);
    Fixture blank;
    Fixture fixture;
    apply(fixture.splash, step);
    const QImage image = fixture.render();
    // The difference from a blank render leaves just the pixels of the text, whatever the picture
    // behind it looks like.
    const QRect changed = differing(blank.render(), image);
    QVERIFY(!changed.isNull());
    QVERIFY2(area.contains(changed), qPrintable(QVariant(changed).toString()));
    QVERIFY(hasColourNear(image, changed, colour));
    // The version sits on the bottom of its box, the build on the top of its.
    if (step.startsWith(QLatin1String("version")))
        QVERIFY(changed.bottom() > area.center().y());
    // The build's box covers y 35 to 64 with its centre at 49, so the text has to begin above 49.
    // The version's covers 5 to 34, centre 19, and its text has to end below 19. The two lines
    // thus sit close to the edge between their boxes.
    if (step.startsWith(QLatin1String("build")))
        QVERIFY(changed.top() < area.center().y());
}

void TestSplashScreen::watermarkDrawn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("release") << "release" << false;
    QTest::newRow("quoted release") << "\"release\"" << false;
    QTest::newRow("Release") << "Release" << true;
    QTest::newRow("Development Build") << "Development Build" << true;
}

void TestSplashScreen::watermarkDrawn()
{
    QFETCH(QString, text);
    QFETCH(bool, drawn);
    Fixture fixture;
    fixture.splash.setWaterMark(text);
    const QImage image = fixture.render();
    // Translucent red across the middle, turned.
    const QRect changed = differing(Fixture().render(), image);
    QCOMPARE(!changed.isNull(), drawn);
    if (!drawn)
        return;
    // The middle of the 500 x 385 window.
    QVERIFY(changed.contains(QPoint(250, 192)));
    // Ends above 330, clear of the progress bar, which starts at 335.
    QVERIFY(changed.top() > 0 && changed.bottom() < 330);
    // Higher than one straight line of text would be, which shows that it is turned.
    QVERIFY(changed.height() > 60);
    const QColor centre = FixtureResources::colour(QStringLiteral(":/splash/splashscreen"));
    bool reddened = false;
    for (int x = changed.left(); x <= changed.right() && !reddened; ++x) {
        for (int y = changed.top(); y <= changed.bottom() && !reddened; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // Red laid thinly over the picture raises the red part and lowers the green one. The
            // fixture's picture needs a red value below 195 and some green, or no pixel could
            // pass.
            reddened = pixel.red() > centre.red() + 60 && pixel.green() < centre.green();
        }
    }
    QVERIFY(reddened);
}

void TestSplashScreen::progress_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("timeToLaunch");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<int>("ticks"); // the last tick in the done colour
    QTest::newRow("not started") << false << 2000 << 1500 << 0;
    QTest::newRow("just started") << true << 2000 << 0 << 0;
    // A launch time of zero leaves the bar at its first tick, however much time has passed.
    QTest::newRow("no time to launch") << true << 0 << 5000 << 0;
    QTest::newRow("half") << true << 2000 << 1000 << 50;
    // 1499 of 3000 is 49.97 percent, cut to 49 and not rounded up.
    QTest::newRow("truncated") << true << 3000 << 1499 << 49;
    QTest::newRow("nearly") << true << 10000 << 9999 << 99;
    QTest::newRow("full") << true << 2000 << 2000 << 100;
    QTest::newRow("over time, clamped") << true << 2000 << 3000 << 100;
    // The percentage comes to 10,000,000,000 before it is clamped, more than a 32-bit integer can
    // hold.
    QTest::newRow("far over time") << true << 1 << 100000000 << 100;
    QTest::newRow("negative time to launch") << true << -2000 << 1000 << 0;
}

void TestSplashScreen::progress()
{
    QFETCH(bool, started);
    QFETCH(int, timeToLaunch);
    QFETCH(int, elapsed);
    QFETCH(int, ticks);
    Fixture fixture;
    // The colour of the remaining part is the first argument, the done colour the second.
    fixture.splash.setProgressColors(remaining, done);
    fixture.splash.setTimeToLaunch(timeToLaunch);
    if (started)
        fixture.splash.start();
    // Moved after start(), so the whole step counts as elapsed. In the row that never starts, the
    // same step must have no effect.
    fixture.now += elapsed;
    const QImage image = fixture.render();
    const QColor picture = FixtureResources::colour(QStringLiteral(":/splash/splashscreen"));
    // The bar is 100 ticks, each one pixel wide with one pixel of picture after it: x = 20, 22 and
    // so on to 218. No tick has the number 100, so 99 and 100 percent look the same.
    for (int tick = 0; tick < 100; ++tick) {
        const int x = 20 + 2 * tick;
        // The tick with the number itself is included, so 0 already colours the first one. At 50
        // the ticks 0 to 50 are done, x 20 to 120, and x 122 is the first that remains.
        const QColor expected = tick <= ticks ? done : remaining;
        QCOMPARE(image.pixelColor(x, 335), expected);
        QCOMPARE(image.pixelColor(x, 340), expected);
        QCOMPARE(image.pixelColor(x + 1, 337), picture);
    }
    // The ticks cover y 335 to 340; the rows just above and below show the picture, and so does x
    // 220, where a further tick would stand.
    QCOMPARE(image.pixelColor(20, 334), picture);
    QCOMPARE(image.pixelColor(20, 341), picture);
    QCOMPARE(image.pixelColor(220, 337), picture);
}

void TestSplashScreen::progressInTheDebugLine()
{
    Fixture fixture;
    fixture.splash.setTimeToLaunch(4000);
    fixture.splash.start();
    fixture.now += 1000;
    // Starts after start(), as the list below must match exactly and should hold the lines of
    // setMessage() alone.
    MessageCapture capture;
    fixture.splash.setMessage(QStringLiteral("Loading panels"));
    fixture.now += 9000;
    fixture.splash.setMessage(QStringLiteral("Late"));
    // 1000 of 4000 ms gives 25. The second message comes at 10000 ms, which would be 250 and is
    // clamped to 100.
    QCOMPARE(capture.debugs(),
        (QStringList {"SplashScreen::setMessage: \"Loading panels\" 25", "SplashScreen::setMessage: \"Late\" 100"}));
}

void TestSplashScreen::screenShotSlot()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString before = QDir::currentPath();
    // The slot writes splash.png into the current directory, so the test moves to a temporary one
    // that is deleted at the end.
    QVERIFY(QDir::setCurrent(folder.path()));
    Fixture fixture;
    fixture.splash.setMessage(QStringLiteral("Shot"));
    auto *d = fixture.splash.findChild<SplashScreenPrivate *>();
    QVERIFY(d);
    // Called by name through the meta-object, so the name in the string has to follow any renaming
    // of the slot; the compiler does not check it.
    const bool invoked = QMetaObject::invokeMethod(d, "getScreenShot");
    // The current directory belongs to the whole process. It is put back before the results are
    // checked, so that a failure there does not carry over to the next test.
    QDir::setCurrent(before);
    QVERIFY(invoked);
    const QImage shot(folder.filePath(QStringLiteral("splash.png")));
    QCOMPARE(shot.size(), QSize(500, 385));
    // PNG keeps pixels exactly and the clock has not moved, so the saved picture equals a fresh
    // render.
    QCOMPARE(shot.convertToFormat(QImage::Format_RGB32), fixture.render());
}

void TestSplashScreen::instanceUntilFinish()
{
    // Both values are static and come before any finish(), which is why the test that ends the
    // instance runs last.
    QCOMPARE(SplashScreen::launchTime(), 0);
    QCOMPARE(SplashScreen::modifiers(), Qt::KeyboardModifiers());

    // A splash screen deleted some other way is not handed out again.
    QPointer<SplashScreen> early = SplashScreen::instance();
    QVERIFY(early);
    delete early.data();
    QPointer<SplashScreen> splash = SplashScreen::instance();
    QVERIFY(splash);
    // As long as the instance lives, further calls give the same one.
    QCOMPARE(SplashScreen::instance(), splash.data());
    QCOMPARE(splash->parent(), nullptr);
    QVERIFY(!splash->isVisible());

    qint64 now = 5000;
    // Refers to a local variable, so the splash screen must not outlive this function. The wait
    // further down sees it deleted before the end.
    splash->setClock([&now] { return now; });
    splash->setTimeToLaunch(3000);
    splash->start();
    QVERIFY(splash->isVisible());
    now += 1234;
    {
        MessageCapture capture;
        splash->finish();
        // 6234 less 5000 gives 1234. The line only has to be among those captured, as finish() may
        // print others.
        QVERIFY(capture.debugs().contains(QStringLiteral("SplashScreen::finish: launch time was: 1234")));
    }
    // Asked twice: after finish() a call gives null and does not create a new instance for the
    // next one to find.
    QCOMPARE(SplashScreen::instance(), nullptr);
    QCOMPARE(SplashScreen::instance(), nullptr);
    QCOMPARE(SplashScreen::launchTime(), 1234);
    QCOMPARE(SplashScreen::modifiers(), Qt::KeyboardModifiers());
    // Gone with the next turn of the event loop.
    QTRY_VERIFY(splash.isNull());
    QCOMPARE(SplashScreen::instance(), nullptr);
    // The launch time outlives the object it was measured with.
    QCOMPARE(SplashScreen::launchTime(), 1234);
}

QTEST_MAIN(TestSplashScreen)
#include "tst_splash.moc"
