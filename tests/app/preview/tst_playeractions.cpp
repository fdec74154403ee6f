// The player actions over a preview that notes its calls: each shortcut's transport call, the
// jog speeds, the aspect-ratio cycle in the setting, and nothing at all without a preview.
#include "playback/FakePreview.h"

#include "app/preview/PlayerActionHandler.h"
#include "ui/shortcuts/ShortCuts.h"
#include "util/settings/Settings.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Triggers shortcut actions, or calls the handler's slots directly, and compares the calls noted
// by a fake preview with an exact list. One handler, widget and preview serve all tests; init()
// puts the preview, its state and the ratio setting back before each test and data row. The fake's
// play state and speed are set by hand, as the handler chooses its call from them. The aspect
// ratio is different: its slot changes a setting and makes no call on the preview, so those tests
// read the setting.
const Settings::Key ratioKey("playback/display-aspect-ratio");

// Serves both as the expected order of the widget's actions and as the full list pressed when
// there is no preview. A new player action belongs here at its place in the widget.
const QStringList actionOrder = {"playback/toggle_play", "playback/rewind", "playback/ffwd", "playback/step_forwd",
    "playback/step_backwd", "playback/step_forwd_x12", "playback/step_backwd_x12", "playback/jog_backwd",
    "playback/stop", "playback/jog_forwd", "playback/toggle_aspect_ratio"};

// The id must be one the registry knows: getAction() gives null for others, as recording() shows,
// and the result is used unchecked.
void trigger(const QString &id)
{
    ShortCuts::instance()->getAction(id)->trigger();
}

// An unset key reads as a default Media::AspectRatio, the same value as the media's own ratio.
// Tests that must tell the two apart ask isValid() on the setting instead.
Media::AspectRatio storedRatio()
{
    return Settings::instance()->value(ratioKey).value<Media::AspectRatio>();
}

} // namespace

class TestPlayerActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void actionsJoinTheWidgetInOrder();
    void actionsDriveThePreview_data();
    void actionsDriveThePreview();
    void recording();
    void togglePlayStop();
    void jog_data();
    void jog();
    void aspectRatioCycle_data();
    void aspectRatioCycle();
    void aspectRatioActionIsTheWindowsOwn();
    void nothingWithoutPreview();

private:
    QTemporaryDir m_settings;
    QWidget m_widget;
    PlayerActionHandler m_handler;
    FakePreview m_preview;
};

void TestPlayerActions::initTestCase()
{
    Settings::setConfFile(m_settings.filePath("zuredi.conf"));
    m_handler.setWidget(&m_widget);
}

void TestPlayerActions::init()
{
    // Set anew each time because nothingWithoutPreview() takes the preview away.
    m_handler.setInterface(&m_preview);
    m_preview.calls.clear();
    m_preview.playState = PreviewInterface::Stopped;
    m_preview.playSpeed = 0.0;
    Settings::instance()->remove(ratioKey);
}

void TestPlayerActions::actionsJoinTheWidgetInOrder()
{
    QStringList ids;
    // The outer loop follows the widget's order, so ids comes out in that order. Actions not in
    // the list are passed over, while one added twice would appear twice and fail the comparison.
    for (QAction *action : m_widget.actions()) {
        for (const QString &id : actionOrder) {
            if (ShortCuts::instance()->getAction(id) == action)
                ids << id;
        }
    }
    QCOMPARE(ids, actionOrder);
}

void TestPlayerActions::actionsDriveThePreview_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("call");

    QTest::newRow("rewind") << "playback/rewind"
                            << "rewind";
    QTest::newRow("fast forward") << "playback/ffwd"
                                  << "forward";
    QTest::newRow("step forward") << "playback/step_forwd"
                                  << "framesForward 1";
    QTest::newRow("step back") << "playback/step_backwd"
                               << "framesBack 1";
    QTest::newRow("12 forward") << "playback/step_forwd_x12"
                                << "framesForward 12";
    QTest::newRow("12 back") << "playback/step_backwd_x12"
                             << "framesBack 12";
    QTest::newRow("stop") << "playback/stop"
                          << "stop";
}

void TestPlayerActions::actionsDriveThePreview()
{
    QFETCH(QString, action);
    QFETCH(QString, call);
    trigger(action);
    // Comparing the whole list also catches a second, unwanted call from the same press.
    QCOMPARE(m_preview.calls, QStringList {call});
}

// The shortcut registry has no recording actions, so only the slots reach the preview.
void TestPlayerActions::recording()
{
    QVERIFY(!ShortCuts::instance()->getAction("misc/start_record"));
    m_handler.start_record();
    m_handler.stop_record();
    QCOMPARE(m_preview.calls, QStringList({"startRecord", "stopRecord"}));
}

void TestPlayerActions::togglePlayStop()
{
    trigger("playback/toggle_play");
    // The same action must now give the opposite call: it depends on the preview's state at the
    // moment of the press, not on a count of presses.
    m_preview.playState = PreviewInterface::Playing;
    trigger("playback/toggle_play");
    QCOMPARE(m_preview.calls, QStringList({"play", "stop"}));
}

void TestPlayerActions::jog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<double>>("speeds"); // the speed before each press
    QTest::addColumn<QStringList>("calls");

    const QString back = QStringLiteral("playback/jog_backwd");
    const QString fwd = QStringLiteral("playback/jog_forwd");
    // Speeds double up to 4 and then start over: 0 gives 1, 1 gives 2, 2 gives 4, and 4 gives 1
    // again. Backward does the same with negative speeds.
    QTest::newRow("forward from a stop, four presses")
        << fwd << QList<double> {0, 1, 2, 4} << QStringList {"shuttle 1", "shuttle 2", "shuttle 4", "shuttle 1"};
    QTest::newRow("backward from a stop, four presses")
        << back << QList<double> {0, -1, -2, -4}
        << QStringList {"shuttle -1", "shuttle -2", "shuttle -4", "shuttle -1"};
    // A press against the current direction starts at single speed the other way, whatever the
    // speed was: -2 with a forward press gives 1.
    QTest::newRow("backward while playing forward") << back << QList<double> {1} << QStringList {"shuttle -1"};
    QTest::newRow("forward while rewinding") << fwd << QList<double> {-2} << QStringList {"shuttle 1"};
    // 1.9 counts as 1 and doubles to 2; 0.5 counts as 0, a stop, and gives 1; -1.5 counts as -1,
    // the other direction, and gives 1.
    QTest::newRow("fractions truncate toward zero")
        << fwd << QList<double> {1.9, 0.5, -1.5} << QStringList {"shuttle 2", "shuttle 1", "shuttle 1"};
    // None of these fits an int, and converting such a double is undefined in C++. All must give
    // the first backward speed.
    QTest::newRow("speeds that are no number")
        << back << QList<double> {qQNaN(), qInf(), -1e300} << QStringList {"shuttle -1", "shuttle -1", "shuttle -1"};
}

void TestPlayerActions::jog()
{
    QFETCH(QString, action);
    QFETCH(QList<double>, speeds);
    QFETCH(QStringList, calls);
    for (double speed : speeds) {
        // Set before each press, so the sequence doesn't depend on the fake following its own
        // shuttle calls.
        m_preview.playSpeed = speed;
        trigger(action);
    }
    QCOMPARE(m_preview.calls, calls);
}

void TestPlayerActions::aspectRatioCycle_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<Media::AspectRatio>("next");

    const Media::AspectRatio wide(Media::AspectRatio::Display16_9);
    const Media::AspectRatio standard(Media::AspectRatio::Display4_3);
    // The cycle runs 16:9, 4:3, the media's own, then 16:9 again. A missing or unlisted ratio,
    // such as Pixel10_11, also leads to 16:9.
    QTest::newRow("16:9") << QVariant::fromValue(wide) << standard;
    QTest::newRow("4:3") << QVariant::fromValue(standard) << Media::AspectRatio();
    QTest::newRow("the media's own") << QVariant::fromValue(Media::AspectRatio()) << wide;
    QTest::newRow("unset") << QVariant() << wide;
    QTest::newRow("unusual") << QVariant::fromValue(Media::AspectRatio(Media::AspectRatio::Pixel10_11)) << wide;
}

void TestPlayerActions::aspectRatioCycle()
{
    QFETCH(QVariant, stored);
    QFETCH(Media::AspectRatio, next);
    // The invalid variant of the "unset" row is not stored, which leaves the key removed as init()
    // left it.
    if (stored.isValid())
        Settings::instance()->setValue(ratioKey, stored);
    // Called as a slot because triggering the action doesn't reach the handler, as the next test
    // shows.
    m_handler.toggle_aspect_ratio();
    QCOMPARE(storedRatio(), next);
    QCOMPARE(m_preview.calls, QStringList());
}

void TestPlayerActions::aspectRatioActionIsTheWindowsOwn()
{
    trigger("playback/toggle_aspect_ratio");
    // Had the handler taken the action, the unset ratio would have become 16:9 and the key would
    // now be valid.
    QVERIFY(!Settings::instance()->value(ratioKey).isValid());
}

void TestPlayerActions::nothingWithoutPreview()
{
    // The fake itself stays alive, so a handler that still held the old pointer would show up in
    // its calls.
    m_handler.setInterface(nullptr);
    for (const QString &id : actionOrder)
        trigger(id);
    m_handler.toggle_aspect_ratio();
    m_handler.start_record();
    m_handler.stop_record();
    QCOMPARE(m_preview.calls, QStringList());
    // Without a preview the ratio slot must leave even the setting alone, although it needs no
    // call on the preview to change it.
    QVERIFY(!Settings::instance()->value(ratioKey).isValid());
}

QTEST_MAIN(TestPlayerActions)
#include "tst_playeractions.moc"
