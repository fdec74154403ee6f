// The shuttle control: speeds along the ease-in curve for each deflection, the signals at a
// release and their order, the spring-back (stepped directly), what leaves the thumb where it
// is (keys, the wheel, clicks on the groove), an empty range, and the painting.
#include "FixtureResources.h"
#include "MessageCapture.h"
#include "SliderTestSupport.h"
#include "WidgetEvents.h"

#include "ui/widgets/JogSlider.h"

#include <QEasingCurve>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimeLine>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace SliderTestSupport;

namespace {

const QColor grooveLine(0x3f, 0x3f, 0x40);

// What the curve gives a deflection, straight from Qt's ease-in curve: the frame of |value| ms
// into a time line of maximum ms over the frames 0 to maximum, times the scale, with the sign.
double easedSpeed(int maximum, double scale, int value)
{
    const int frame
        = int(maximum * QEasingCurve(QEasingCurve::InCurve).valueForProgress(qAbs(value) / double(maximum)));
    return value < 0 ? -scale * frame : scale * frame;
}

} // namespace

class TestJogSlider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void speeds_data();
    void speeds();
    void speedIsLogged();
    void sameSpeedEmitsOnce();
    void release_data();
    void release();
    void dragAndReleaseWithTheMouse();
    void pressDuringTheSpringBack();
    void focusOutLetsGo();
    void thumbStaysPut_data();
    void thumbStaysPut();
    void emptyRange_data();
    void emptyRange();
    void thumbPlacement_data();
    void thumbPlacement();
    void grooveAndCentreMark();

private:
    // The thumb's centre as drawn for the current value.
    QPoint thumbCentre() const;

    std::unique_ptr<QWidget> m_parent;
    JogSlider *m_slider = nullptr;
    // "speed <n>" and "complete", in the order they came.
    QStringList m_events;
};

void TestJogSlider::initTestCase()
{
    FixtureResources::install();
    QApplication::setStyle(new ThumbStyle);
}

void TestJogSlider::init()
{
    m_parent = std::make_unique<QWidget>();
    m_slider = new JogSlider(m_parent.get());
    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setRange(-100, 100);
    m_slider->setScale(0.08);
    m_slider->setGeometry(0, 0, 200, 30);
    m_events.clear();
    connect(m_slider, &JogSlider::shuttleChanged, this,
        [this](double speed) { m_events << QStringLiteral("speed %1").arg(speed); });
    connect(m_slider, &JogSlider::shuttleComplete, this, [this] { m_events << QStringLiteral("complete"); });
}

void TestJogSlider::cleanup()
{
    m_parent.reset();
    m_slider = nullptr;
}

QPoint TestJogSlider::thumbCentre() const
{
    const int x = (m_slider->value() - m_slider->minimum()) * (m_slider->width() - thumbLength)
        / (m_slider->maximum() - m_slider->minimum());
    return QPoint(x + thumbLength / 2, m_slider->height() / 2);
}

void TestJogSlider::speeds_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("speed");

    // The transport controls' scale: full deflection gives 0.08 x N.
    QTest::newRow("full right") << 100 << 0.08 << 100 << 8.0;
    QTest::newRow("full left") << 100 << 0.08 << -100 << -8.0;
    QTest::newRow("other scale, full") << 100 << 1.0 << 100 << 100.0;
    QTest::newRow("small range, full left") << 10 << 0.5 << -10 << -5.0;
    for (int value : {75, -75, 50, -50, 30, -30, 10})
        QTest::addRow("eased %d", value) << 100 << 0.08 << value << easedSpeed(100, 0.08, value);
    QTest::newRow("small range, eased") << 10 << 0.5 << -7 << easedSpeed(10, 0.5, -7);
    QTest::newRow("large range, eased") << 5000 << 0.08 << 2000 << easedSpeed(5000, 0.08, 2000);
    // The curve starts slowly: no speed yet, so nothing to report.
    QTest::newRow("barely moved") << 100 << 0.08 << 1 << 0.0;
}

void TestJogSlider::speeds()
{
    QFETCH(int, maximum);
    QFETCH(double, scale);
    QFETCH(int, value);
    QFETCH(double, speed);

    m_slider->setRange(-maximum, maximum);
    m_slider->setScale(scale);
    QCOMPARE(m_slider->scale(), scale);
    QCOMPARE(m_slider->property("scale").toDouble(), scale);
    QSignalSpy spy(m_slider, &JogSlider::shuttleChanged);
    m_slider->setValue(value);
    if (speed == 0.0) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), speed);
    // The same deflection the other way: the same speed backwards.
    m_slider->setValue(-value);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toDouble(), -speed);
}

void TestJogSlider::speedIsLogged()
{
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.ui.widgets.debug=true"));
    MessageCapture capture;
    m_slider->setValue(-100);
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(capture.debugs(), QStringList {QStringLiteral("100 -8")});
}

void TestJogSlider::sameSpeedEmitsOnce()
{
    // Two neighbouring deflections the curve maps to one frame, past its flat start.
    int value = 1;
    while (value < 100
        && (easedSpeed(100, 0.08, value) == 0.0 || easedSpeed(100, 0.08, value) != easedSpeed(100, 0.08, value + 1)))
        ++value;
    QVERIFY(value < 100);

    m_slider->setValue(value);
    QCOMPARE(m_events, QStringList {QStringLiteral("speed %1").arg(easedSpeed(100, 0.08, value))});
    m_slider->setValue(value + 1);
    QCOMPARE(m_events.size(), 1);
    // Back at rest: stop.
    m_slider->setValue(0);
    QCOMPARE(m_events.last(), QStringLiteral("speed 0"));
}

void TestJogSlider::release_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    // 0: no spring-back.
    QTest::addColumn<int>("duration");

    // Half a second from full deflection, less from less.
    QTest::newRow("full right") << 100 << 100 << 500;
    QTest::newRow("full left") << 100 << -100 << 500;
    QTest::newRow("half right") << 100 << 50 << 250;
    QTest::newRow("part left") << 100 << -30 << 150;
    QTest::newRow("one step") << 100 << 1 << 5;
    QTest::newRow("at rest") << 100 << 0 << 0;
    // Too little deflection for a millisecond: straight to rest.
    QTest::newRow("under a millisecond") << 1000 << 1 << 0;
}

void TestJogSlider::release()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, duration);

    m_slider->setRange(-maximum, maximum);
    m_slider->setSliderDown(true);
    m_slider->setValue(value);
    m_events.clear();
    m_slider->setSliderDown(false);

    // The speed drops to 0 at once, then the release is reported.
    QCOMPARE(m_events, (QStringList {QStringLiteral("speed 0"), QStringLiteral("complete")}));
    QTimeLine *animation = m_slider->returnAnimation();
    if (duration == 0) {
        QVERIFY(!animation);
        QCOMPARE(m_slider->value(), 0);
        return;
    }
    QVERIFY(animation);
    QCOMPARE(animation->state(), QTimeLine::Running);
    QCOMPARE(animation->duration(), duration);
    QCOMPARE(animation->startFrame(), value);
    QCOMPARE(animation->endFrame(), 0);
    QCOMPARE(animation->easingCurve().type(), QEasingCurve::InCurve);

    // Stepped directly: the thumb travels back, and no speed comes with its moves.
    animation->setCurrentTime(duration / 2);
    if (qAbs(value) > 1) {
        QVERIFY(qAbs(m_slider->value()) < qAbs(value));
        QVERIFY(m_slider->value() * value > 0);
    }
    animation->setCurrentTime(duration);
    QCOMPARE(m_slider->value(), 0);
    QCOMPARE(animation->state(), QTimeLine::NotRunning);
    QCOMPARE(m_events.size(), 2);

    // At rest again, a new deflection reports its speed.
    m_slider->setValue(100);
    QCOMPARE(m_events.last(), QStringLiteral("speed 8"));
}

void TestJogSlider::dragAndReleaseWithTheMouse()
{
    QTest::mousePress(m_slider, Qt::LeftButton, Qt::NoModifier, thumbCentre());
    QVERIFY(m_slider->isSliderDown());
    // Dragged right by quarters of the travel and beyond the end.
    for (int x : {146, 169, 192, 199})
        WidgetEvents::drag(m_slider, QPoint(x, 15));
    QCOMPARE(m_slider->value(), 100);
    QVERIFY(m_events.size() >= 3);
    double previous = 0.0;
    for (const QString &event : qAsConst(m_events)) {
        const double speed = event.section(QLatin1Char(' '), 1).toDouble();
        QVERIFY2(speed > previous, qPrintable(m_events.join(QLatin1String(", "))));
        previous = speed;
    }
    QCOMPARE(m_events.last(), QStringLiteral("speed 8"));

    m_events.clear();
    QTest::mouseRelease(m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(199, 15));
    QCOMPARE(m_events, (QStringList {QStringLiteral("speed 0"), QStringLiteral("complete")}));
    QTimeLine *animation = m_slider->returnAnimation();
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 500);
    animation->setCurrentTime(500);
    QCOMPARE(m_slider->value(), 0);
    QCOMPARE(m_events.size(), 2);
}

void TestJogSlider::pressDuringTheSpringBack()
{
    m_slider->setSliderDown(true);
    m_slider->setValue(-100);
    m_slider->setSliderDown(false);
    QPointer<QTimeLine> animation = m_slider->returnAnimation();
    QVERIFY(animation);
    animation->setCurrentTime(300);
    const int caught = m_slider->value();
    QVERIFY(caught < 0 && caught > -100);

    // Grabbed on the way: the spring-back ends there, and the thumb stays under the mouse.
    m_events.clear();
    QTest::mousePress(m_slider, Qt::LeftButton, Qt::NoModifier, thumbCentre());
    QVERIFY(!animation);
    QVERIFY(!m_slider->returnAnimation());
    QCOMPARE(m_slider->value(), caught);
    QVERIFY(m_events.isEmpty());

    // Dragging from there reports speeds again.
    WidgetEvents::drag(m_slider, QPoint(4, 15));
    QCOMPARE(m_slider->value(), -100);
    QCOMPARE(m_events, QStringList {QStringLiteral("speed -8")});
    QTest::mouseRelease(m_slider, Qt::LeftButton, Qt::NoModifier, QPoint(4, 15));
    QCOMPARE(m_slider->returnAnimation()->duration(), 500);
}

void TestJogSlider::focusOutLetsGo()
{
    m_slider->setValue(60);
    m_events.clear();
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(m_slider, &focusOut);

    QCOMPARE(m_events, (QStringList {QStringLiteral("speed 0"), QStringLiteral("complete")}));
    QTimeLine *animation = m_slider->returnAnimation();
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 300);
    QCOMPARE(animation->startFrame(), 60);
    animation->setCurrentTime(300);
    QCOMPARE(m_slider->value(), 0);

    // Other events pass the filter untouched.
    m_events.clear();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(m_slider, &focusIn);
    QVERIFY(m_events.isEmpty());
}

void TestJogSlider::thumbStaysPut_data()
{
    QTest::addColumn<QString>("input");

    for (const char *input : {"right", "left", "page up", "page down", "home", "end", "wheel up", "wheel down",
             "groove left", "groove right"})
        QTest::newRow(input) << QString::fromLatin1(input);
}

void TestJogSlider::thumbStaysPut()
{
    QFETCH(QString, input);

    m_slider->setValue(40);
    m_events.clear();
    WidgetEvents::Counter wheels(QEvent::Wheel);
    m_parent->installEventFilter(&wheels);

    const QMap<QString, Qt::Key> keys {{QStringLiteral("right"), Qt::Key_Right}, {QStringLiteral("left"), Qt::Key_Left},
        {QStringLiteral("page up"), Qt::Key_PageUp}, {QStringLiteral("page down"), Qt::Key_PageDown},
        {QStringLiteral("home"), Qt::Key_Home}, {QStringLiteral("end"), Qt::Key_End}};
    if (keys.contains(input)) {
        QTest::keyClick(m_slider, keys.value(input));
    } else if (input.startsWith(QLatin1String("wheel"))) {
        const QPoint angle(0, input.endsWith(QLatin1String("up")) ? 120 : -120);
        QWheelEvent wheel(QPointF(100, 15), m_slider->mapToGlobal(QPoint(100, 15)), QPoint(), angle, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        // As from the window system (as QTest sends its mouse events): only those travel on
        // to the parent.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(m_slider, &wheel);
        // Ignored, so it went on to the parent.
        QCOMPARE(wheels.count(), 1);
    } else {
        // The thumb is drawn at 128 to 143.
        const QPoint on(input.endsWith(QLatin1String("left")) ? 20 : 190, 15);
        QTest::mouseClick(m_slider, Qt::LeftButton, Qt::NoModifier, on);
    }
    QCOMPARE(m_slider->value(), 40);
    QCOMPARE(m_slider->sliderPosition(), 40);
    QVERIFY(m_events.isEmpty());
}

void TestJogSlider::emptyRange_data()
{
    QTest::addColumn<int>("at");

    QTest::newRow("at rest") << 0;
    QTest::newRow("right of rest") << 5;
    QTest::newRow("left of rest") << -3;
}

void TestJogSlider::emptyRange()
{
    QFETCH(int, at);

    MessageCapture capture(MessageCapture::PassOn);
    m_slider->setRange(at, at);
    QCOMPARE(m_slider->value(), at);
    m_events.clear();

    // Let go by a release and by the focus leaving: nowhere to spring back to, and no time
    // to take.
    m_slider->setSliderDown(true);
    m_slider->setSliderDown(false);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(m_slider, &focusOut);
    const QStringList letGo {QStringLiteral("speed 0"), QStringLiteral("complete")};
    QCOMPARE(m_events, letGo + letGo);
    QVERIFY(!m_slider->returnAnimation());
    QCOMPARE(m_slider->value(), at);

    // The thumb at the left end.
    const QImage image = render(m_slider);
    const QColor thumb = FixtureResources::colour(QStringLiteral(":/style/jog-thumb"));
    QCOMPARE(firstColumn(image, 15, thumb), 0);
    QCOMPARE(lastColumn(image, 15, thumb), thumbLength - 1);
    QVERIFY2(capture.warnings().isEmpty(), qPrintable(capture.warnings().join(QLatin1Char('\n'))));
}

void TestJogSlider::thumbPlacement_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("left");

    // (value + 100) x (200 - 16) / 200, truncated.
    QTest::newRow("full left") << -100 << 0;
    QTest::newRow("at rest") << 0 << 92;
    QTest::newRow("full right") << 100 << 184;
    QTest::newRow("right, truncated") << 37 << 126;
    QTest::newRow("left, truncated") << -63 << 34;
}

void TestJogSlider::thumbPlacement()
{
    QFETCH(int, value);
    QFETCH(int, left);

    m_slider->setValue(value);
    const QImage image = render(m_slider);
    const QColor thumb = FixtureResources::colour(QStringLiteral(":/style/jog-thumb"));
    QVERIFY(thumb.isValid());
    // 16 x 19, its top at 30 / 2 - 19 / 2 = 6.
    for (int y : {6, 15, 24}) {
        QCOMPARE(firstColumn(image, y, thumb), left);
        QCOMPARE(lastColumn(image, y, thumb), left + 15);
    }
    QVERIFY(image.pixelColor(left, 5) != thumb);
    QVERIFY(image.pixelColor(left, 25) != thumb);
}

void TestJogSlider::grooveAndCentreMark()
{
    // The thumb out of the way, at 147 to 162.
    m_slider->setValue(60);
    const QImage image = render(m_slider);
    auto at = [&image](int x, int y) { return image.pixelColor(x, y); };

    // The groove's outline from (8, 12) to (192, 18), black inside.
    QCOMPARE(at(8, 15), grooveLine);
    QCOMPARE(at(7, 15), QColor(Qt::white));
    QCOMPARE(at(40, 12), grooveLine);
    QCOMPARE(at(40, 11), QColor(Qt::white));
    QCOMPARE(at(40, 18), grooveLine);
    QCOMPARE(at(40, 19), QColor(Qt::white));
    for (int y = 13; y <= 17; ++y)
        QCOMPARE(at(40, y), QColor(Qt::black));
    QCOMPARE(at(170, 15), QColor(Qt::black));
    QCOMPARE(at(192, 15), grooveLine);
    QCOMPARE(at(193, 15), QColor(Qt::white));

    // The centre mark at x = 99, above and below the groove, darkening away from it.
    for (int y : {0, 5, 11, 19, 24, 29}) {
        QVERIFY2(isMarkGrey(at(99, y)), qPrintable(at(99, y).name()));
        QCOMPARE(at(98, y), QColor(Qt::white));
        QCOMPARE(at(100, y), QColor(Qt::white));
    }
    QVERIFY(at(99, 11).red() > at(99, 0).red());
    QVERIFY(at(99, 19).red() > at(99, 29).red());
}

QTEST_MAIN(TestJogSlider)
#include "tst_jog_slider.moc"
