// The logging preview panel over the preview's players that record their calls and ingest
// servers the test describes: the "audio-levels" texts, the form, sequences and the buttons'
// state, the transport buttons, drags on the timeline, and the live previews of captures.
#include "FixtureResources.h"
#include "MessageCapture.h"
#include "PreviewTestSupport.h"
#include "ReleaseGate.h"
#include "ScriptedModalCalls.h"

#include "app/preview/LoggingPreview.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/ShowFrameEvent.h"
#include "ui/time/TimeDisplayWidget.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timelineediting/Timeline.h"
#include "ui/widgets/AudioChannel.h"
#include "ui/widgets/ImageButton.h"
#include "util/settings/Settings.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using PreviewTest::Servers;

namespace {

// These are object names, looked up with findChild(). Their order matters:
// buttonsDriveThePlayer_data() pairs them by index with the expected player calls.
const QStringList buttonNames
    = {QStringLiteral("goto_begin"), QStringLiteral("rewind"), QStringLiteral("frame_backward"), QStringLiteral("stop"),
        QStringLiteral("play"), QStringLiteral("frame_forward"), QStringLiteral("forward"), QStringLiteral("goto_end")};

const Settings::Key levelsKey("audio-levels");

// Member order carries the lifetimes: script is built before makers, which takes its address, and
// both outlive the panel, which is given makers, calls and servers by pointer.
struct Fixture
{
    Fixture()
        : makers(&script)
    {
        view.setScene(&scene);
        view.resize(800, 55);
        slider = new TimelineSlider(&scene);
        panel.reset(new Logging::Preview(slider, nullptr, &makers, &calls, &servers));
    }
    ~Fixture()
    {
        // The panel was given the slider, so it is destroyed while the slider still exists. The
        // slider in turn goes before the scene, which is a member and is destroyed after this
        // body.
        panel.reset();
        delete slider;
    }

    // Gives null for an unknown name, and the callers use the result unchecked, so a button
    // renamed in the form crashes the tests rather than failing them.
    ImageButton *button(const QString &name) const { return panel->findChild<ImageButton *>(name); }
    QList<bool> enabled() const
    {
        QList<bool> states;
        for (const QString &name : buttonNames)
            states << button(name)->isEnabled();
        return states;
    }
    // The sources the live players were given, without their resets.
    QStringList sourcesSet() const
    {
        QStringList set;
        for (const QString &line : script.log) {
            // The leading space ties the match to the last word of a log line: "sequence reset" is
            // dropped, "qorm setInputModule none none" is kept.
            if (!line.endsWith(QLatin1String(" reset")))
                set << line;
        }
        return set;
    }
    // True when no button has the opposite state. With a mixed row both allButtons(true) and
    // allButtons(false) are false, so one is not the negation of the other.
    bool allButtons(bool enabledState) const { return !enabled().contains(!enabledState); }
    // Gives the panel a sequence and then empties the log, so a test sees just the calls that
    // follow. The player is left Stopped when it opened the sequence, not Playing; a test that
    // needs another state sets it on the returned player.
    PreviewTest::TransportSequence *playing(int clips = 1)
    {
        panel->setSequence(PreviewTest::makeSequence(clips));
        script.log.clear();
        return makers.transport;
    }

    FakePlayers::Script script;
    PreviewTest::Makers makers;
    ScriptedModalCalls calls;
    Servers servers;
    QGraphicsScene scene;
    QGraphicsView view;
    TimelineSlider *slider = nullptr;
    QScopedPointer<Logging::Preview> panel;
};

// Both live previews emptied: the own server's (again, as the Tovax preview's mode empties the
// others) and the Tovax one's with an empty description.
const QStringList bothStopped
    = {"qorm setInputModule none none", "qorm setInputModule none none", "tovax setPreviewDescription  65535 65535"};

// Each call makes a new job id, and by default a new server id too, so two captures never match
// each other's entries in Servers.
CaptureDescription capture(const QUuid &server = QUuid::createUuid())
{
    CaptureDescription description;
    description.serverId = server;
    description.jobId = QUuid::createUuid();
    description.captureId = 12;
    description.sourceNames = QStringList {QStringLiteral("Cam A")};
    return description;
}

// What the servers know of the capture: "none"; "session", its server's own session with the
// job's source; "session without job"; "rest", its server's REST side with a preview;
// "rest without preview".
void describe(Servers &servers, const CaptureDescription &live, const QString &known)
{
    // Both stores are emptied first, so a second call replaces what the first described. Nothing
    // is announced here: the panel hears of the change once the test calls announce().
    servers.own.clear();
    servers.rest.clear();
    // The prefix matches "session" and "session without job". The server's id as a key is enough
    // for server() to return a session; its empty list means nothing.
    if (known.startsWith(QLatin1String("session")))
        servers.own.insert(live.serverId, {});
    // Only the full word adds the job with one source. For "session without job" sourcesForJob()
    // finds no key and returns an empty list.
    if (known == QLatin1String("session"))
        servers.own.insert(live.jobId, {QUuid::createUuid()});
    if (known.startsWith(QLatin1String("rest"))) {
        // One address serves as the server's host and as the host in its answer, because an answer
        // that names another host is refused, as a row of tovaxCapture_data() shows.
        const QHostAddress host(QStringLiteral("10.0.0.1"));
        servers.rest << Servers::Described {live.serverId, host,
            known == QLatin1String("rest") ? PreviewDescription(host, 9000, 9001) : PreviewDescription()};
    }
}

// The log line that tells that a capture's picture comes from its server's own session. The tests
// wait for it, or check that it stays away.
const QString ownShown = QStringLiteral("qorm setInputModule server source");

} // namespace

// The settings file in m_settings outlives the single tests, while the panel, players and servers
// are built anew in a Fixture by each test that needs them.
class TestLoggingPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void audioLevels_data();
    void audioLevels();
    void levelsReachThePlayersOnlyWhenSet();
    void form();
    void sequenceEnablesTheButtons();
    void emptySequenceClearsThePreview();
    void stateDecidesTheButtons_data();
    void stateDecidesTheButtons();
    void buttonsDriveThePlayer_data();
    void buttonsDriveThePlayer();
    void buttonsWithoutPlayerDoNothing();
    void dragOnTheTimeline_data();
    void dragOnTheTimeline();
    void timelinePositionSeeks();
    void timesReachTheDisplayAndSlider();
    void levelsReachTheMeters();
    void metersFallSilentWhenPlayEnds_data();
    void metersFallSilentWhenPlayEnds();
    void ownServerCapture();
    void ownServerWithoutSources();
    void tovaxCapture_data();
    void tovaxCapture();
    void captureWithoutIdsOnlyStops();
    void sequenceAfterTovaxShowsTheFrame();
    void shutdownEndsLivePreviews();
    void captureShownOnceItsServerIsKnown_data();
    void captureShownOnceItsServerIsKnown();
    void serversChangedDuringTheWalkAskAgain();
    void movedOnBeforeTheServerCame_data();
    void movedOnBeforeTheServerCame();

private:
    QTemporaryDir m_settings;
};

void TestLoggingPreview::initTestCase()
{
    // Set before init() first calls Settings::instance(), so that the tests work on a file in the
    // temporary directory.
    Settings::setConfFile(m_settings.filePath("zuredi.conf"));
    FixtureResources::install();
}

void TestLoggingPreview::init()
{
    // Runs before each test and each data row. Without it the levels written by one row would
    // reach the panels of later tests, and the checks that expect an untouched log could fail.
    Settings::instance()->remove(levelsKey);
}

void TestLoggingPreview::audioLevels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("expected");

    // The rows fix three rules: empty parts vanish, unreadable parts count as 1.0, and numbers are
    // held to 0.0 to 1.0. So "0.5,loud,2" keeps 0.5, turns the word into 1.0 and lowers 2 to 1.0,
    // while ",0.25,,0.75," yields just two levels.
    QTest::newRow("empty") << QString() << QList<double> {};
    QTest::newRow("number, word, too high") << "0.5,loud,2" << QList<double> {0.5, 1.0, 1.0};
    QTest::newRow("empty parts skipped") << ",0.25,,0.75," << QList<double> {0.25, 0.75};
    QTest::newRow("below zero") << "-3" << QList<double> {0.0};
    QTest::newRow("spaces") << " 0.5 , 1" << QList<double> {0.5, 1.0};
    // Qt's text conversion accepts both words as numbers, so a check for failed conversion does
    // not catch them. Both are expected to end as 1.0.
    QTest::newRow("not a number") << "nan,inf" << QList<double> {1.0, 1.0};
}

void TestLoggingPreview::audioLevels()
{
    QFETCH(QString, text);
    QFETCH(QList<double>, expected);
    Settings::instance()->setValue(levelsKey, text);
    QCOMPARE(Logging::audioLevels().levels(), expected);
}

void TestLoggingPreview::levelsReachThePlayersOnlyWhenSet()
{
    {
        // The inner scope ends the first panel before the setting is written. The levels are
        // handed over while a panel is being built, so the second Fixture has to come after
        // setValue().
        Fixture fixture;
        QVERIFY(!fixture.script.log.join('\n').contains("setLevels"));
    }
    Settings::instance()->setValue(levelsKey, QStringLiteral("0.5,loud,2"));
    Fixture fixture;
    QVERIFY(fixture.script.log.contains(QStringLiteral("audio setLevels 3")));
}

void TestLoggingPreview::form()
{
    Fixture fixture;
    Logging::Preview &panel = *fixture.panel;
    QCOMPARE(panel.objectName(), QStringLiteral("Preview"));
    QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
    // The frames are found by object name, so these strings must match the form exactly, odd ones
    // included.
    for (const char *name : {"dsfds", "preview_frame_top", "preview_frame_bottom", "preview_frame_controls"})
        QVERIFY2(panel.findChild<QFrame *>(name), name);
    QVERIFY(panel.findChild<AudioChannel *>("leftAudio"));
    QVERIFY(panel.findChild<AudioChannel *>("rightAudio"));
    auto *widget = panel.findChild<MediaPlayerWidget *>("mediaPlayerWidget");
    QVERIFY(widget);
    QVERIFY(widget->imageScaling());
    QCOMPARE(widget->minimumHeight(), 120);
    QCOMPARE(panel.findChild<TimeDisplayWidget *>("timeDisplay")->mode(), TimeDisplayWidget::DISPLAY);
    // No sequence has been set yet, so there is nothing to control and all the buttons start
    // disabled.
    QVERIFY(fixture.allButtons(false));
    for (const QString &name : buttonNames) {
        ImageButton *button = fixture.button(name);
        QVERIFY(!button->image().isNull());
        QVERIFY(!button->pressedImage().isNull());
        QVERIFY(!button->hoverImage().isNull());
        QVERIFY(!button->accessibleName().isEmpty());
        // Only the two single-frame buttons repeat while held down; for the others the comparison
        // demands that auto-repeat is off.
        QCOMPARE(button->autoRepeat(), name.startsWith("frame_"));
    }
    QVERIFY(!panel.previewInterface());
}

void TestLoggingPreview::sequenceEnablesTheButtons()
{
    Fixture fixture;
    fixture.panel->setSequence(PreviewTest::makeSequence(2));
    // The whole log is compared, so this also shows that building the panel without levels logs
    // nothing. The order counts: the player is reset, gets the two clips and then goes to the
    // start.
    QCOMPARE(fixture.script.log, QStringList({"sequence reset", "sequence setSequence 2", "sequence toStart"}));
    QVERIFY(fixture.allButtons(true));
    QCOMPARE(fixture.panel->previewInterface(), fixture.makers.transport.data());
    // The panel and its timeline must point at the same player, or the timeline would follow one
    // player while the buttons drive another.
    QCOMPARE(fixture.panel->timeline()->previewInterface(), fixture.makers.transport.data());
    // The fixture never shows the panel, so isVisible() would be false for any child. isHidden()
    // tells whether the frame itself was hidden.
    QVERIFY(!fixture.panel->findChild<QFrame *>("preview_frame_controls")->isHidden());
}

void TestLoggingPreview::emptySequenceClearsThePreview()
{
    Fixture fixture;
    fixture.playing();
    fixture.panel->setSequence(Qorm::SequencePtr());
    QVERIFY(fixture.script.log.contains("sequence setSequence none"));
    // Two results pass: the panel has no player any more, or it keeps one whose state is Invalid.
    // Either way the buttons must end disabled.
    QVERIFY(
        !fixture.panel->previewInterface() || fixture.panel->previewInterface()->state() == PreviewInterface::Invalid);
    QVERIFY(fixture.allButtons(false));
}

void TestLoggingPreview::stateDecidesTheButtons_data()
{
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabledAfter");

    // Invalid disables the buttons, Stopped and Playing enable them, and the other three states
    // leave them as they were. Running each state from both starting points tells "left alone"
    // from "set": rewinding ends disabled after disabled and enabled after enabled.
    for (bool before : {false, true}) {
        const char *from = before ? "enabled" : "disabled";
        // The numbers are cast to PreviewInterface::State in the test, so they must stay in step
        // with the order of that enum.
        QTest::addRow("%s, invalid", from) << before << 0 << false;
        QTest::addRow("%s, stopped", from) << before << 1 << true;
        QTest::addRow("%s, playing", from) << before << 2 << true;
        QTest::addRow("%s, rewinding", from) << before << 3 << before;
        QTest::addRow("%s, fast forwarding", from) << before << 4 << before;
        QTest::addRow("%s, recording", from) << before << 5 << before;
    }
}

void TestLoggingPreview::stateDecidesTheButtons()
{
    QFETCH(bool, enabledBefore);
    QFETCH(int, state);
    QFETCH(bool, enabledAfter);
    Fixture fixture;
    PreviewTest::TransportSequence *player = fixture.playing();
    // playing() leaves the buttons enabled, so the disabled start has to be reached by announcing
    // Invalid first.
    player->changeState(enabledBefore ? PreviewInterface::Stopped : PreviewInterface::Invalid);
    player->changeState(PreviewInterface::State(state));
    QVERIFY(fixture.allButtons(enabledAfter));
}

void TestLoggingPreview::buttonsDriveThePlayer_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("call");

    // One call for each entry of buttonNames, in the same order: "goto_begin" goes with toStart,
    // "goto_end" with toEnd. A button added there needs its call at the same index here.
    const QStringList calls
        = {"toStart", "rewind", "framesBack 1", "stop", "play", "framesForward 1", "forward", "toEnd"};
    for (int i = 0; i < buttonNames.size(); ++i)
        QTest::newRow(qPrintable(buttonNames.at(i))) << buttonNames.at(i) << calls.at(i);
}

void TestLoggingPreview::buttonsDriveThePlayer()
{
    QFETCH(QString, button);
    QFETCH(QString, call);
    Fixture fixture;
    fixture.playing();
    QTest::mouseClick(fixture.button(button), Qt::LeftButton);
    // The log was emptied by playing(), so the click must cause exactly this one call and no
    // second one.
    QCOMPARE(fixture.script.log, QStringList {"sequence " + call});
}

void TestLoggingPreview::buttonsWithoutPlayerDoNothing()
{
    Fixture fixture;
    for (const QString &name : buttonNames) {
        // A disabled button ignores clicks. Enabling it by hand lets the click reach the panel's
        // handler, which has to cope with having no player.
        fixture.button(name)->setEnabled(true);
        QTest::mouseClick(fixture.button(name), Qt::LeftButton);
    }
    QCOMPARE(fixture.script.log, QStringList());
}

void TestLoggingPreview::dragOnTheTimeline_data()
{
    QTest::addColumn<bool>("playingBefore");
    QTest::addColumn<QStringList>("calls");

    // A drag pauses a playing sequence and resumes it at the end. One that was stopped is left
    // alone, so letting go of the slider does not start it.
    QTest::newRow("playing") << true << QStringList {"sequence stop", "sequence play"};
    QTest::newRow("stopped") << false << QStringList {};
}

void TestLoggingPreview::dragOnTheTimeline()
{
    QFETCH(bool, playingBefore);
    QFETCH(QStringList, calls);
    Fixture fixture;
    PreviewTest::TransportSequence *player = fixture.playing();
    // The state is assigned without changeState(), so no signal goes out. The panel has to ask the
    // player for its state when the drag begins.
    player->playState = playingBefore ? PreviewInterface::Playing : PreviewInterface::Stopped;
    emit fixture.slider->userInteractionInProgress(true);
    // The recording stop() only writes a log line, so the test makes the state change itself. At
    // the end of the drag the player reads Stopped, and "play" can follow only if the panel
    // remembered that it was playing.
    player->playState = PreviewInterface::Stopped;
    emit fixture.slider->userInteractionInProgress(false);
    QCOMPARE(fixture.script.log, calls);
}

void TestLoggingPreview::timelinePositionSeeks()
{
    Fixture fixture;
    fixture.playing();
    // Frame 12 of second 4 at 25 frames a second, inside the single clip that makeSequence(1)
    // builds from 10:00:00:00 to 10:00:09:24.
    const Media::Timecode at(10, 0, 4, 12, Media::FrameRate(25, 1, false));
    emit fixture.slider->currentChanged(at);
    // The stop is expected ahead of the seek even though the player is already Stopped here.
    QCOMPARE(fixture.script.log, QStringList({"sequence stop", "sequence seek 10:00:04:12"}));
}

void TestLoggingPreview::timesReachTheDisplayAndSlider()
{
    Fixture fixture;
    const Media::FrameRate rate(25, 1, false);
    // The slider gets a range of one minute that contains the time used below, 10:00:30:05.
    fixture.slider->setStartAndEnd(
        Media::TimecodePeriod(Media::Timecode(10, 0, 0, 0, rate), Media::Timecode(10, 1, 0, 0, rate)));
    const Media::Timecode at(10, 0, 30, 5, rate);
    // The slot is called by name, so a changed name or signature is not noticed when compiling;
    // invokeMethod() then returns false and the check fails.
    QVERIFY(QMetaObject::invokeMethod(fixture.panel.data(), "onCurrentTimecodeChanged", Q_ARG(Media::Timecode, at)));
    QCOMPARE(fixture.panel->currentTime(), at);
}

void TestLoggingPreview::levelsReachTheMeters()
{
    Fixture fixture;
    // Three channels for two meters: the first goes left, the second right, and the third, at 1.0,
    // must show up on neither. No sequence is set, so the slot itself fills the meters without a
    // playing player.
    Media::AudioLevels levels(3, 0.0);
    levels.setLevel(0, 0.25);
    levels.setLevel(1, 0.75);
    levels.setLevel(2, 1.0);
    QVERIFY(QMetaObject::invokeMethod(fixture.panel.data(), "onAudioLevelsChanged", Q_ARG(Media::AudioLevels, levels)));
    QCOMPARE(fixture.panel->findChild<AudioChannel *>("leftAudio")->level(), 0.25);
    QCOMPARE(fixture.panel->findChild<AudioChannel *>("rightAudio")->level(), 0.75);
}

// The meters as the player thread drives them, a frame at a time: lit while the sequence plays,
// silent once it stops, also when the last frame's levels arrive after the stop.
void TestLoggingPreview::metersFallSilentWhenPlayEnds_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");

    // Each row is a list of steps played in order, then the levels the two meters must show. The
    // late frame after "stopped" must not light them again, while "playing" followed by a new
    // frame must, so the silence ends with the next play.
    QTest::newRow("playing") << QStringList {"playing", "frame"} << 0.6 << 0.3;
    QTest::newRow("play ends") << QStringList {"playing", "frame", "stopped"} << 0.0 << 0.0;
    QTest::newRow("last frame after the end") << QStringList {"playing", "frame", "stopped", "frame"} << 0.0 << 0.0;
    QTest::newRow("nothing left to play") << QStringList {"playing", "frame", "invalid"} << 0.0 << 0.0;
    QTest::newRow("another sequence") << QStringList {"playing", "frame", "sequence"} << 0.0 << 0.0;
    QTest::newRow("played again") << QStringList {"playing", "frame", "stopped", "playing", "frame"} << 0.6 << 0.3;
}

void TestLoggingPreview::metersFallSilentWhenPlayEnds()
{
    QFETCH(QStringList, steps);
    QFETCH(double, left);
    QFETCH(double, right);
    Fixture fixture;
    PreviewTest::TransportSequence *player = fixture.playing();
    auto *widget = fixture.panel->findChild<MediaPlayerWidget *>("mediaPlayerWidget");
    auto *leftMeter = fixture.panel->findChild<AudioChannel *>("leftAudio");
    auto *rightMeter = fixture.panel->findChild<AudioChannel *>("rightAudio");
    Media::AudioLevels loud(2, 0.0);
    loud.setLevel(0, 0.6);
    loud.setLevel(1, 0.3);
    for (const QString &step : qAsConst(steps)) {
        if (step == QLatin1String("frame")) {
            // The event queue takes ownership of the event. Sending just this type to this widget
            // at once keeps the steps in their order, with no wait for the event loop.
            QCoreApplication::postEvent(widget, new ShowFrameEvent(Media::Timecode(), loud));
            QCoreApplication::sendPostedEvents(widget, ShowFrameEvent::eventType);
        } else if (step == QLatin1String("sequence")) {
            // Here the player's state changes by assignment in TransportSequence::setSequence(),
            // not through changeState() as in the other steps.
            fixture.panel->setSequence(PreviewTest::makeSequence(1));
        } else {
            // Any word other than "playing" and "stopped" falls through to Invalid, so a misspelt
            // step would pass as "invalid".
            player->changeState(step == QLatin1String("playing") ? PreviewInterface::Playing
                    : step == QLatin1String("stopped")           ? PreviewInterface::Stopped
                                                                 : PreviewInterface::Invalid);
        }
    }
    // Doubles are compared with a relative tolerance, which shrinks to nothing at zero: a meter
    // expected at 0.0 must be exactly silent.
    QCOMPARE(leftMeter->level(), left);
    QCOMPARE(rightMeter->level(), right);
}

void TestLoggingPreview::ownServerCapture()
{
    Fixture fixture;
    const CaptureDescription live = capture();
    fixture.servers.own.insert(live.serverId, {});
    // The job has two sources, yet the last log line must still be a single call with a source.
    fixture.servers.own.insert(live.jobId, {QUuid::createUuid(), QUuid::createUuid()});
    fixture.panel->setCapture(live);
    // Checked without waiting: with its own session known, the capture is shown within
    // setCapture(). Only the last line is read because other calls are logged before it.
    QCOMPARE(fixture.script.log.last(), QStringLiteral("qorm setInputModule server source"));
    QVERIFY(fixture.panel->findChild<QFrame *>("preview_frame_controls")->isHidden());
    QCOMPARE(fixture.panel->timeline()->previewInterface(), fixture.makers.qorm.data());
}

void TestLoggingPreview::ownServerWithoutSources()
{
    Fixture fixture;
    const CaptureDescription live = capture();
    // The server is known but the job has no entry, so sourcesForJob() returns an empty list.
    fixture.servers.own.insert(live.serverId, {});
    MessageCapture messages;
    fixture.panel->setCapture(live);
    QVERIFY(messages.mentions("no sources for job.  can't preview"));
    // Only a call with a server is ruled out; setInputModule lines with "none" may still be logged
    // as the players are emptied.
    QVERIFY(!fixture.script.log.join('\n').contains("setInputModule server"));
}

void TestLoggingPreview::tovaxCapture_data()
{
    QTest::addColumn<bool>("namedFirst");
    QTest::addColumn<QString>("namedAnswer"); // host of the named server's answer, empty for no server
    QTest::addColumn<QString>("anonymousAnswer"); // the same for a server of unknown id
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("shown"); // host shown, empty for none
    QTest::addColumn<QString>("warning");

    const QString named = QStringLiteral("10.0.0.1");
    const QString anonymous = QStringLiteral("10.0.0.2");
    // The rows follow one walk through the REST servers. The server with the capture's id decides:
    // whether its answer is good, unusable or names a foreign host, nobody after it is asked. A
    // server of unknown id ends the walk only with a usable answer; otherwise the next one gets
    // its turn.
    QTest::newRow("named server, its own address")
        << true << named << QString() << QStringList {"ask " + named} << named << QString();
    QTest::newRow("named server, unusable, stops the walk")
        << true << QStringLiteral("none") << anonymous << QStringList {"ask " + named} << QString()
        << "no valid preview for capture.  can't preview";
    QTest::newRow("named server, another host's address")
        << true << QStringLiteral("192.0.2.9") << anonymous << QStringList {"ask " + named} << QString()
        << "not its own address";
    QTest::newRow("server of unknown id answers")
        << false << QString() << anonymous << QStringList {"ask " + anonymous} << anonymous << QString();
    QTest::newRow("server of unknown id, unusable, walk goes on")
        << false << QString() << QStringLiteral("none") << QStringList {"ask " + anonymous} << QString()
        << "no matching Tovax server.  can't preview";
    QTest::newRow("unknown id first, then the named one")
        << false << named << QStringLiteral("none") << QStringList {"ask " + anonymous, "ask " + named} << named
        << QString();
    QTest::newRow("no servers") << false << QString() << QString() << QStringList {} << QString()
                                << "no matching Tovax server.  can't preview";
}

void TestLoggingPreview::tovaxCapture()
{
    QFETCH(bool, namedFirst);
    QFETCH(QString, namedAnswer);
    QFETCH(QString, anonymousAnswer);
    QFETCH(QStringList, asked);
    QFETCH(QString, shown);
    QFETCH(QString, warning);

    Fixture fixture;
    const CaptureDescription live = capture();
    // Turns a column's text into an answer: "none" becomes a description without host or ports,
    // anything else a description of that host with ports 9000 and 9001.
    auto answer = [](const QString &host) {
        return host == QLatin1String("none") ? PreviewDescription(QHostAddress(), 0, 0)
                                             : PreviewDescription(QHostAddress(host), 9000, 9001);
    };
    QList<Servers::Described> servers;
    if (!namedAnswer.isEmpty())
        servers << Servers::Described {live.serverId, QHostAddress("10.0.0.1"), answer(namedAnswer)};
    if (!anonymousAnswer.isEmpty()) {
        // The null id marks a server whose identity is not known. It is put before or after the
        // named one, since the order of the list is the order of the walk.
        const Servers::Described other {QUuid(), QHostAddress("10.0.0.2"), answer(anonymousAnswer)};
        if (namedFirst)
            servers << other;
        else
            servers.prepend(other);
    }
    // A server known by another id is never asked.
    servers << Servers::Described {QUuid::createUuid(), QHostAddress("10.0.0.3"), answer("10.0.0.3")};
    fixture.servers.rest = servers;

    MessageCapture messages;
    fixture.panel->setCapture(live);
    // The answers arrive while the event loop runs, so nothing can be compared until the lookup
    // has ended.
    QTRY_VERIFY(!fixture.panel->isLookingUpLivePreview());
    QCOMPARE(fixture.servers.asked(), asked);
    // With shown empty the text searched for has two spaces in a row, "tovax setPreviewDescription
    // 9000 9001", and must not be in the log.
    const bool shownSomething
        = fixture.script.log.join('\n').contains("tovax setPreviewDescription " + shown + " 9000 9001");
    QCOMPARE(shownSomething, !shown.isEmpty());
    // Holds both ways: a live picture hides each button, and a failed lookup must leave them all
    // as they were.
    for (const QString &name : buttonNames)
        QCOMPARE(fixture.button(name)->isHidden(), !shown.isEmpty());
    if (!warning.isEmpty())
        QVERIFY2(messages.mentions(warning), qPrintable(messages.all().join(QLatin1Char(10))));
}

void TestLoggingPreview::captureWithoutIdsOnlyStops()
{
    Fixture fixture;
    // This server would give a usable answer, and its null id equals the capture's missing one.
    // That must not count as a match, so nothing beyond the emptying of the players may be logged.
    fixture.servers.rest << Servers::Described {
        QUuid(), QHostAddress("10.0.0.2"), PreviewDescription(QHostAddress("10.0.0.2"), 9000, 9001)};
    fixture.panel->setCapture(CaptureDescription());
    QCOMPARE(fixture.sourcesSet(), bothStopped);
}

void TestLoggingPreview::sequenceAfterTovaxShowsTheFrame()
{
    Fixture fixture;
    const CaptureDescription live = capture();
    fixture.servers.rest << Servers::Described {
        live.serverId, QHostAddress("10.0.0.1"), PreviewDescription(QHostAddress("10.0.0.1"), 9000, 9001)};
    fixture.panel->setCapture(live);
    // The Tovax picture has to be settled first, or the sequence would replace a lookup instead of
    // a shown preview.
    QTRY_VERIFY(!fixture.panel->isLookingUpLivePreview());
    fixture.panel->setSequence(PreviewTest::makeSequence(1));
    QVERIFY(!fixture.panel->findChild<QFrame *>("preview_frame_controls")->isHidden());
    // The buttons a live preview hid stay hidden once a file clip is back.
    QVERIFY(fixture.button("play")->isHidden());
}

void TestLoggingPreview::shutdownEndsLivePreviews()
{
    Fixture fixture;
    fixture.panel->shutdown();
    // No capture was ever set, yet shutdown() empties both live players all the same.
    QCOMPARE(fixture.sourcesSet(), bothStopped);
}

void TestLoggingPreview::captureShownOnceItsServerIsKnown_data()
{
    QTest::addColumn<QString>("before"); // what the servers know when the capture is chosen
    QTest::addColumn<QString>("after"); // what they know once they have changed
    QTest::addColumn<QString>("shown"); // the player's call that shows the live picture

    const QString rest = QStringLiteral("tovax setPreviewDescription 10.0.0.1 9000 9001");
    // Each row goes from a state that shows nothing to one that does, by way of a session or the
    // REST side. In the last two the server is already known at first but has no job or no preview
    // to offer, which must also leave the capture waiting.
    QTest::newRow("no server, then its session") << "none"
                                                 << "session" << ownShown;
    QTest::newRow("no server, then its REST side") << "none"
                                                   << "rest" << rest;
    QTest::newRow("its session without the job, then with it") << "session without job"
                                                               << "session" << ownShown;
    QTest::newRow("its REST side without a preview, then its session") << "rest without preview"
                                                                       << "session" << ownShown;
}

// A capture listed before its server's session is there (the first moments after the login)
// gets its picture once the servers change; meanwhile the picture shows that it waits.
void TestLoggingPreview::captureShownOnceItsServerIsKnown()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, shown);

    Fixture fixture;
    const CaptureDescription live = capture();
    describe(fixture.servers, live, before);
    MessageCapture quiet;
    fixture.panel->setCapture(live);
    // Looking up and waiting are separate states. Once the questions are answered the lookup is
    // over, but the capture is still kept until the servers change.
    QTRY_VERIFY(!fixture.panel->isLookingUpLivePreview());
    auto *picture = fixture.panel->findChild<MediaPlayerWidget *>();
    QVERIFY(!fixture.script.log.contains(shown));
    QVERIFY(fixture.panel->isWaitingForLivePreview());
    QCOMPARE(picture->cursor().shape(), Qt::BusyCursor);

    describe(fixture.servers, live, after);
    // announce() only queues the calls to the watchers; they run when the QTRY check below turns
    // the event loop.
    fixture.servers.announce();
    QTRY_VERIFY(fixture.script.log.contains(shown));
    QTRY_VERIFY(!fixture.panel->isLookingUpLivePreview());
    QVERIFY(!fixture.panel->isWaitingForLivePreview());
    QCOMPARE(picture->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(fixture.panel->timeline()->previewInterface(), fixture.panel->previewInterface());

    // Shown: later changes ask nothing more.
    const QStringList asked = fixture.servers.asked();
    // Both logs are kept, so that a repeated question and a repeated call to a player would each
    // be noticed.
    const QStringList calls = fixture.script.log;
    fixture.servers.announce();
    // Delivers the queued announcement. Without this the comparisons below would pass simply
    // because the panel had not been told yet.
    QCoreApplication::processEvents();
    QVERIFY(!fixture.panel->isLookingUpLivePreview());
    QCOMPARE(fixture.servers.asked(), asked);
    QCOMPARE(fixture.script.log, calls);
}

// The servers change while the REST servers are being asked, after the walk has taken its list:
// the walk is made again once it is back.
void TestLoggingPreview::serversChangedDuringTheWalkAskAgain()
{
    Fixture fixture;
    const CaptureDescription live = capture();
    ReleaseGate gate;
    gate.hold();
    // A failed check returns early with the asking thread still held. The guard is declared after
    // the gate, so it runs before the gate is destroyed and lets that thread go.
    const auto open = qScopeGuard([&gate] { gate.release(); });
    fixture.servers.gate = [&gate] { gate.pass(); };
    // The answer is unusable, so the first walk cannot show anything and the picture can come only
    // from the announced change.
    fixture.servers.rest << Servers::Described {QUuid(), QHostAddress("10.0.0.2"), PreviewDescription()};
    MessageCapture quiet;
    fixture.panel->setCapture(live);
    // One thread at the gate proves that the walk has taken its list of servers before the test
    // changes them.
    QTRY_COMPARE(gate.waiting(), 1);

    // Empties the REST list too. The running walk keeps the list it took, while the next one finds
    // the session.
    describe(fixture.servers, live, QStringLiteral("session"));
    fixture.servers.announce();
    QCoreApplication::processEvents();
    // The announcement has arrived, but the walk is still held: it must be remembered, not acted
    // on yet.
    QVERIFY(fixture.panel->isLookingUpLivePreview());
    QVERIFY(!fixture.script.log.contains(ownShown));
    gate.release();
    QTRY_VERIFY(fixture.script.log.contains(ownShown));
    QVERIFY(!fixture.panel->isWaitingForLivePreview());
    QVERIFY(!fixture.panel->isLookingUpLivePreview());
    // One question in all: the second walk met the session and no REST server.
    QCOMPARE(fixture.servers.asked(), QStringList {"ask 10.0.0.2"});
}

void TestLoggingPreview::movedOnBeforeTheServerCame_data()
{
    QTest::addColumn<QString>("meanwhile");
    // The texts select a branch in the test; any text it does not compare with, such as
    // "shutdown", ends in its last branch.
    QTest::newRow("a file clip") << "sequence";
    QTest::newRow("a capture without ids") << "capture without ids";
    QTest::newRow("another capture") << "another capture";
    QTest::newRow("shut down") << "shutdown";
}

// A capture the panel has left is not shown when its server comes.
void TestLoggingPreview::movedOnBeforeTheServerCame()
{
    QFETCH(QString, meanwhile);
    Fixture fixture;
    const CaptureDescription live = capture();
    MessageCapture quiet;
    fixture.panel->setCapture(live);
    QTRY_VERIFY(!fixture.panel->isLookingUpLivePreview());
    // No server is described yet, so the first capture is left waiting. That is the state each way
    // of moving on has to end.
    QVERIFY(fixture.panel->isWaitingForLivePreview());
    if (meanwhile == "sequence")
        fixture.panel->setSequence(PreviewTest::makeSequence(1));
    else if (meanwhile == "capture without ids")
        fixture.panel->setCapture(CaptureDescription());
    else if (meanwhile == "another capture")
        fixture.panel->setCapture(capture());
    else
        fixture.panel->shutdown();
    QTRY_VERIFY(!fixture.panel->isLookingUpLivePreview());
    // Only another capture leaves the panel waiting again, now for a server of its own with a
    // different id.
    QCOMPARE(fixture.panel->isWaitingForLivePreview(), meanwhile == "another capture");

    // The session belongs to the first capture. In the "another capture" row the panel still
    // listens, but its new ids are not in the map, so this session must not be used for it.
    describe(fixture.servers, live, QStringLiteral("session"));
    fixture.servers.announce();
    QCoreApplication::processEvents();
    // The announcement may have started a new lookup. Its end is awaited, since before that the
    // missing log line would prove nothing.
    QTRY_VERIFY(!fixture.panel->isLookingUpLivePreview());
    QVERIFY(!fixture.script.log.contains(ownShown));
}

QTEST_MAIN(TestLoggingPreview)
#include "tst_loggingpreview.moc"
