// The roads a user takes with the jog and scrub sliders, in a real window (run under Xvfb),
// driven through the window as the window system delivers input: shuttling with the jog slider
// and letting go (the spring-back stepped directly), tabbing away while deflected, and
// scrubbing while the player reports its positions.
#include "FixtureResources.h"
#include "SliderTestSupport.h"

#include "ui/widgets/JogSlider.h"
#include "ui/widgets/ScrubSlider.h"

#include <QLineEdit>
#include <QTimeLine>
#include <QVBoxLayout>
#include <QtTest>

using namespace SliderTestSupport;

namespace {

// A player's controls: a shuttle, a scrub bar and an entry to move the focus to.
class Player : public QWidget
{
public:
    Player()
    {
        auto *layout = new QVBoxLayout(this);
        jog = new JogSlider(this);
        jog->setOrientation(Qt::Horizontal);
        jog->setRange(-100, 100);
        jog->setScale(0.08);
        jog->setFixedSize(200, 30);
        layout->addWidget(jog);
        scrub = new ScrubSlider(this);
        scrub->setOrientation(Qt::Horizontal);
        scrub->setFixedSize(116, 21);
        layout->addWidget(scrub);
        entry = new QLineEdit(this);
        entry->setAccessibleName(QStringLiteral("Notes"));
        layout->addWidget(entry);
        events.clear();
        QObject::connect(jog, &JogSlider::shuttleChanged, this,
            [this](double speed) { events << QStringLiteral("speed %1").arg(speed); });
        QObject::connect(jog, &JogSlider::shuttleComplete, this, [this] { events << QStringLiteral("complete"); });
    }

    // Closing the window takes the focus from the shuttle, which then lets go; by then the
    // events are gone.
    ~Player() override { QObject::disconnect(jog, nullptr, this, nullptr); }

    // A point of a slider in the window's coordinates.
    QPoint at(QWidget *slider, const QPoint &point) const { return slider->mapTo(const_cast<Player *>(this), point); }

    JogSlider *jog;
    ScrubSlider *scrub;
    QLineEdit *entry;
    QStringList events;
};

bool showActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

Media::Timecode tc(int h, int m, int s, int f)
{
    return Media::Timecode(h, m, s, f, Media::FrameRate(Media::FrameRate::Rate25));
}

} // namespace

class TestSliderWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shuttleAndLetGo();
    void tabAwayWhileDeflected();
    void scrubWhileThePlayerPlays();
};

void TestSliderWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
    QApplication::setStyle(new ThumbStyle);
}

void TestSliderWindows::shuttleAndLetGo()
{
    Player player;
    QVERIFY(showActive(&player));
    QWindow *window = player.windowHandle();

    // Grab the thumb at rest (drawn at 92 to 107) and push it to the right by steps.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, player.at(player.jog, QPoint(100, 15)));
    QVERIFY(player.jog->isSliderDown());
    QCOMPARE(QApplication::focusWidget(), player.jog);
    for (int x : {130, 160, 190, 199})
        QTest::mouseMove(window, player.at(player.jog, QPoint(x, 15)));
    QCOMPARE(player.jog->value(), 100);
    QVERIFY(player.events.size() >= 3);
    QCOMPARE(player.events.last(), QStringLiteral("speed 8"));

    // Let go: stop at once, then the release; the thumb springs back over half a second.
    player.events.clear();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, player.at(player.jog, QPoint(199, 15)));
    QCOMPARE(player.events, (QStringList {QStringLiteral("speed 0"), QStringLiteral("complete")}));
    QTimeLine *animation = player.jog->returnAnimation();
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 500);
    animation->setCurrentTime(500);
    QCOMPARE(player.jog->value(), 0);
    QCOMPARE(player.events.size(), 2);
    // Back in the middle.
    const QColor thumb = FixtureResources::colour(QStringLiteral(":/style/jog-thumb"));
    QCOMPARE(firstColumn(render(player.jog), 15, thumb), 92);

    // The keys do not move it.
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_End);
    QCOMPARE(player.jog->value(), 0);
    QCOMPARE(player.events.size(), 2);
}

void TestSliderWindows::tabAwayWhileDeflected()
{
    Player player;
    QVERIFY(showActive(&player));
    QWindow *window = player.windowHandle();

    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, player.at(player.jog, QPoint(100, 15)));
    QTest::mouseMove(window, player.at(player.jog, QPoint(30, 15)));
    QVERIFY(player.jog->value() < -50);
    QVERIFY(player.events.last().startsWith(QLatin1String("speed -")));

    // The focus leaves while the thumb is out: let go as at a release.
    player.events.clear();
    const int deflection = player.jog->value();
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), player.scrub);
    QCOMPARE(player.events, (QStringList {QStringLiteral("speed 0"), QStringLiteral("complete")}));
    QTimeLine *animation = player.jog->returnAnimation();
    QVERIFY(animation);
    QCOMPARE(animation->startFrame(), deflection);
    QCOMPARE(animation->duration(), int(-deflection / 100.0 * 500));
    animation->setCurrentTime(animation->duration());
    QCOMPARE(player.jog->value(), 0);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, player.at(player.jog, QPoint(30, 15)));
}

void TestSliderWindows::scrubWhileThePlayerPlays()
{
    Player player;
    // 100 frames on the 100 pixels of the track.
    player.scrub->setPeriod(Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 0, 4, 0)));
    QVERIFY(showActive(&player));
    QWindow *window = player.windowHandle();
    QSignalSpy adjusted(player.scrub, &ScrubSlider::userAdjusted);
    QSignalSpy interaction(player.scrub, &ScrubSlider::userInteractionInProgress);
    const QColor thumb = FixtureResources::colour(QStringLiteral(":/style/scrub-slider-thumb"));

    // The player plays a second: the thumb follows frame by frame.
    for (int frame = 0; frame <= 25; ++frame) {
        player.scrub->setCurrentTimecode(tc(10, 0, 0, 0) + frame);
        QCOMPARE(player.scrub->value(), frame);
        player.scrub->repaint();
    }
    QCOMPARE(firstColumn(render(player.scrub), 10, thumb), 25);
    QCOMPARE(adjusted.count(), 0);

    // The user grabs the thumb and drags it on to two seconds; the player's positions wait.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, player.at(player.scrub, QPoint(33, 10)));
    QCOMPARE(interaction.count(), 1);
    QCOMPARE(interaction.at(0).at(0).toBool(), true);
    QTest::mouseMove(window, player.at(player.scrub, QPoint(45, 10)));
    player.scrub->setCurrentTimecode(tc(10, 0, 1, 1));
    QTest::mouseMove(window, player.at(player.scrub, QPoint(58, 10)));
    QCOMPARE(player.scrub->value(), 50);
    QVERIFY(adjusted.count() >= 2);
    QCOMPARE(adjusted.last().at(0).value<Media::Timecode>(), tc(10, 0, 2, 0));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, player.at(player.scrub, QPoint(58, 10)));
    QCOMPARE(interaction.count(), 2);
    QCOMPARE(interaction.at(1).at(0).toBool(), false);

    // The player seeks there and plays on; it leads again.
    player.scrub->repaint();
    const int reported = adjusted.count();
    player.scrub->setCurrentTimecode(tc(10, 0, 2, 1));
    QCOMPARE(player.scrub->value(), 51);
    QCOMPARE(adjusted.count(), reported);
    player.scrub->repaint();
    QCOMPARE(firstColumn(render(player.scrub), 10, thumb), 51);
}

QTEST_MAIN(TestSliderWindows)
#include "tst_slider_windows.moc"
