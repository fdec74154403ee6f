/*
 * Checks the file players: transport commands and jumps over a scripted input, a local player and
 * an HTTP proxy streamer that open real media, and an image player that shows placeholders.
 * initTestCase makes one two-second movie, clip.mov, which the local tests read from disk and the
 * streamer tests fetch from the test's own HTTP server. That server is shared, so a test that
 * slows or silences it sets it back for the tests after it. Opens in the background are followed
 * through isOpening and openFinished, and counts of stateChanged tell which steps announce a state
 * and which stay quiet.
 */
#include "media/readers/Reader.h"
#include "media/readers/UrlOpener.h"
#include "media/registration/MediaReading.h"
#include "playback/ScriptedFrameInput.h"
#include "playback/cache/ProxyCacheSettings.h"
#include "playback/cache/ProxyFileCache.h"
#include "playback/inputs/ImageInput.h"
#include "playback/inputs/MediaInput.h"
#include "playback/players/HttpFileStreamer.h"
#include "playback/players/ImagePlayer.h"
#include "playback/players/LocalFilePlayer.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/ProxyFileServer.h"
#include "playback/players/StateChangeEvent.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/settings/Settings.h"
#include "util/thread/GuiThreadCheck.h"

#include "GuiGapProbe.h"
#include "MediaTools.h"
#include "MessageCapture.h"
#include "SequenceTestClips.h"
#include "TestFileServer.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

using SequenceTest::ClipSpec;
using SequenceTest::makeClip;

// Lets the type be a column of placeholderSizes_data and be read back with QFETCH.
Q_DECLARE_METATYPE(Media::FrameSize)

namespace {
const Media::FrameRate pal(25, 1, false);

// A file player over a scripted input, whose thread speed the test chooses.
class TransportPlayer : public FilePlayer
{
public:
    explicit TransportPlayer(MediaPlayerWidget *widget)
        : FilePlayer(widget, nullptr)
    {
    }
    // Gives the player an input and a range of the same length, so that position 0 of the input is
    // clip frame start. The returned pointer is for looking at the seeks that arrived; the tests
    // don't delete it.
    ScriptedFrameInput *give(qint64 start, int frames)
    {
        auto *input = new ScriptedFrameInput(frames);
        setInputWithoutDelayFilter(input);
        setRange(start, frames, pal);
        return input;
    }
    // jumpTargets also passes points outside the clip, such as in 900 or out 10 for a clip of
    // frames 1000 to 1099, to see where a jump then lands.
    void setRangeForTest(qint64 in, qint64 out)
    {
        setInFrame(in);
        setOutFrame(out);
    }
    // Speed and isPlaying come from the same number and so can't disagree: 0.0 is stopped, and any
    // other value, a negative one too, is playing.
    double speed() const override { return scripted; }
    bool isPlaying() const override { return scripted != 0.0; }
    double scripted = 0.0;
    using FilePlayer::customEvent;
};

// Gives -1 when no seek has arrived, a value that no row of jumpTargets expects.
int lastSeek(ScriptedFrameInput *input)
{
    const QList<int> seeks = input->seeks();
    return seeks.isEmpty() ? -1 : seeks.last();
}

// White pixels the words leave on the black placeholder.
int whitePixels(const QImage &image)
{
    int count = 0;
    // Only greys above 200 count, so the dimmer edges of antialiased letters are left out and a
    // black picture gives 0.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 200;
    return count;
}
} // namespace

class TestFilePlayers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The cache and the settings are moved into the temporary directory before a player or
        // cache is made, so the user's own files stay out of the tests.
        qputenv("XDG_CACHE_HOME", m_dir.filePath("cache").toUtf8());
        Settings::setConfFile(m_dir.filePath("zuredi.conf"));
        // With the answer fixed to no, the widgets behave alike on machines with and without
        // OpenGL.
        MediaPlayerWidget::setOpenGLProbe([] { return false; });
        Media::registerMediaReading();
        QVERIFY(m_files.start());
        // Two seconds of 25 fps pictures with sound.
        QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG),
            {"testsrc=size=64x48:rate=25:duration=2", "sine=frequency=440:sample_rate=48000:duration=2"},
            {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "10", "-c:a", "pcm_s16le"}, m_dir.filePath("clip.mov")));
        QFile file(m_dir.filePath("clip.mov"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Stored under the path that the streamer derives from the clip's proxy name; under
        // another path the server would not find it.
        m_files.addFile(ProxyLocation::pathForProxyFilename("clip.mov"), file.readAll());
    }
    void cleanupTestCase() { Media::Reader::setUrlOpener(new Media::UrlOpener); }

    void state_data()
    {
        QTest::addColumn<bool>("input");
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("state");
        // Without an input the state is Invalid. With one the speed decides: 0 is Stopped, 1 is
        // Playing, 2 is FastForwarding, and -1 is already Rewinding.
        QTest::newRow("no input") << false << 0.0 << int(PreviewInterface::Invalid);
        QTest::newRow("stopped") << true << 0.0 << int(PreviewInterface::Stopped);
        QTest::newRow("normal") << true << 1.0 << int(PreviewInterface::Playing);
        QTest::newRow("fast") << true << 2.0 << int(PreviewInterface::FastForwarding);
        QTest::newRow("backwards") << true << -1.0 << int(PreviewInterface::Rewinding);
    }
    void state()
    {
        QFETCH(bool, input);
        QFETCH(double, speed);
        QFETCH(int, state);
        MediaPlayerWidget widget;
        TransportPlayer player(&widget);
        if (input)
            player.give(0, 10);
        player.scripted = speed;
        QCOMPARE(int(player.state()), state);
        QVERIFY(!player.isIngest());
    }

    // Each press from the speed the thread plays at.
    void transportSpeeds_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("to");
        // Rewind begins at -1 from stopped or from normal play, then doubles with each press: -1,
        // -2, -4, -8.
        QTest::newRow("rewind from stopped") << "rewind" << 0.0 << -1;
        QTest::newRow("rewind from playing") << "rewind" << 1.0 << -1;
        QTest::newRow("rewind from -1") << "rewind" << -1.0 << -2;
        QTest::newRow("rewind from -2") << "rewind" << -2.0 << -4;
        QTest::newRow("rewind from -4") << "rewind" << -4.0 << -8;
        // After -8 the round starts again at -2, not at -1.
        QTest::newRow("rewind from -8") << "rewind" << -8.0 << -2;
        // Forward begins at 2, since 1 is what play asks for, doubles up to 8 and then goes back
        // to 2.
        QTest::newRow("forward from stopped") << "forward" << 0.0 << 2;
        QTest::newRow("forward from playing") << "forward" << 1.0 << 2;
        QTest::newRow("forward from 2") << "forward" << 2.0 << 4;
        QTest::newRow("forward from 4") << "forward" << 4.0 << 8;
        QTest::newRow("forward from 8") << "forward" << 8.0 << 2;
        // From rewinding, one press goes straight to 2 without passing through the slower speeds.
        QTest::newRow("forward from -4") << "forward" << -4.0 << 2;
        QTest::newRow("play") << "play" << 0.0 << 1;
        // The body calls shuttle(3.7): the requested speed is a whole number and the fraction is
        // cut off, so 3 and not 4.
        QTest::newRow("shuttle truncates") << "shuttle" << 0.0 << 3;
        QTest::newRow("stop") << "stop" << 4.0 << 0;
    }
    void transportSpeeds()
    {
        QFETCH(QString, press);
        QFETCH(double, from);
        QFETCH(int, to);
        MediaPlayerWidget widget;
        TransportPlayer player(&widget);
        player.give(0, 10);
        // No row expects 99, so a press that leaves the speed alone can't pass by accident.
        widget.setSpeed(99);
        player.scripted = from;
        // The slot is found by its name, which lets one body serve all the buttons. Shuttle takes
        // a speed that the name can't carry, so it is called directly below.
        QMetaObject::invokeMethod(&player, press.toLatin1().constData());
        if (press == "shuttle")
            player.shuttle(3.7);
        QCOMPARE(widget.requestedSpeed(), to);
    }

    void withoutInputOnlyStopAndShuttlePass()
    {
        MediaPlayerWidget widget;
        TransportPlayer player(&widget);
        // 7 is a marker: it has to survive each press that needs an input.
        widget.setSpeed(7);
        for (const char *press : {"rewind", "forward", "play", "toStart", "toEnd"}) {
            QMetaObject::invokeMethod(&player, press);
            QCOMPARE(widget.requestedSpeed(), 7);
        }
        player.framesBack(3);
        player.framesForward(3);
        QCOMPARE(widget.requestedSpeed(), 7);
        // A jog hands its amount on as the speed, even with no input, and stop still brings it to
        // 0.
        player.jog(-2);
        QCOMPARE(widget.requestedSpeed(), -2);
        player.stop();
        QCOMPARE(widget.requestedSpeed(), 0);
    }

    // A clip of 100 frames from frame 1000; targets as input positions (frame - 1000).
    void jumpTargets_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<qint64>("in");
        QTest::addColumn<qint64>("out");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("target");
        // Frame 1020 of a clip that starts at 1000 is input position 20.
        QTest::newRow("to start: in inside") << "toStart" << qint64(1020) << qint64(1099) << 50 << 20;
        // An in point on either side of the clip, 900 or 1200, is passed over and the jump goes to
        // the first frame.
        QTest::newRow("to start: in before") << "toStart" << qint64(900) << qint64(1099) << 50 << 0;
        QTest::newRow("to start: in after") << "toStart" << qint64(1200) << qint64(1099) << 50 << 0;
        QTest::newRow("to end: out inside") << "toEnd" << qint64(1000) << qint64(1080) << 50 << 80;
        // Likewise an out point of 1300 or 10 gives the last frame, 1099 - 1000 = 99.
        QTest::newRow("to end: out after") << "toEnd" << qint64(1000) << qint64(1300) << 50 << 99;
        QTest::newRow("to end: out before") << "toEnd" << qint64(1000) << qint64(10) << 50 << 99;
        // Steps stop at the ends of the clip: 3 - 10 becomes 0, and 95 + 10 becomes 99.
        QTest::newRow("10 back from 3") << "back" << qint64(1000) << qint64(1099) << 3 << 0;
        QTest::newRow("10 back from 50") << "back" << qint64(1000) << qint64(1099) << 50 << 40;
        QTest::newRow("10 on from 95") << "forward" << qint64(1000) << qint64(1099) << 95 << 99;
        QTest::newRow("10 on from 50") << "forward" << qint64(1000) << qint64(1099) << 50 << 60;
    }
    void jumpTargets()
    {
        QFETCH(QString, press);
        QFETCH(qint64, in);
        QFETCH(qint64, out);
        QFETCH(int, from);
        QFETCH(int, target);
        MediaPlayerWidget widget;
        TransportPlayer player(&widget);
        ScriptedFrameInput *input = player.give(1000, 100);
        // Framesteps count from where the input stands, so it is placed before the jump.
        input->seek(from);
        player.setRangeForTest(in, out);
        widget.setControlInterface(&player);
        // Starts from playing, so that the 0 checked below shows that a jump also stops playback.
        widget.setSpeed(1);
        if (press == "back")
            player.framesBack(10);
        else if (press == "forward")
            player.framesForward(10);
        else
            QMetaObject::invokeMethod(&player, press.toLatin1().constData());
        QCOMPARE(widget.requestedSpeed(), 0);
        // The seek may reach the input after the call has returned, so it is waited for.
        QTRY_COMPARE(lastSeek(input), target);
        // The player is declared after the widget and is destroyed first, so the widget has to let
        // go of it here.
        widget.setControlInterface(nullptr);
    }

    void stateEventsReportTheState()
    {
        MediaPlayerWidget widget;
        TransportPlayer player(&widget);
        player.give(0, 10);
        QSignalSpy states(&player, &PreviewInterface::stateChanged);
        player.scripted = 4.0;
        StateChangeEvent event;
        // Handed straight to the handler, so no event loop is needed. The plain user event after
        // it must be ignored, which keeps the count at 1.
        player.customEvent(&event);
        QEvent other(QEvent::User);
        player.customEvent(&other);
        QCOMPARE(states.count(), 1);
        QCOMPARE(states.at(0).at(0).value<PreviewInterface::State>(), PreviewInterface::FastForwarding);
    }

    void localPlayer()
    {
        MediaPlayerWidget widget;
        LocalFilePlayer player(&widget, nullptr);
        QSignalSpy states(&player, &PreviewInterface::stateChanged);
        ClipSpec spec;
        spec.id = 7101;
        spec.start = 90000; // 01:00:00:00
        spec.frames = 50;
        Qorm::ClipPtr clip = makeClip(spec);

        // An empty path gives the player nothing to open, but it still announces its state once,
        // as Invalid.
        player.setClip(clip, QString(), QStringList());
        QCOMPARE(states.count(), 1);
        QCOMPARE(player.state(), PreviewInterface::Invalid);

        ClipSpec missingSpec = spec;
        // A clip of its own is needed because setClip does nothing for the clip the player holds.
        missingSpec.id = 7102;
        Qorm::ClipPtr missing = makeClip(missingSpec);
        {
            MessageCapture capture;
            player.setClip(missing, m_dir.filePath("gone.mov"), QStringList());
            QVERIFY(capture.count(QtWarningMsg, "FilePlayer::setFile file does not exist:") == 1);
        }
        QCOMPARE(states.count(), 2);
        QCOMPARE(states.at(1).at(0).value<PreviewInterface::State>(), PreviewInterface::Invalid);

        // The missing clip took this one's place in the player, so setting it again does open the
        // file.
        player.setClip(clip, m_dir.filePath("clip.mov"), QStringList());
        QVERIFY(player.haveInput());
        QCOMPARE(player.state(), PreviewInterface::Stopped);
        QCOMPARE(player.file(), m_dir.filePath("clip.mov"));
        QCOMPARE(player.duration(), qint64(50));
        QCOMPARE(player.startFrame(), qint64(90000));
        QCOMPARE(player.inFrame(), qint64(90000));
        // The out point is the last frame itself: 90000 + 50 - 1 = 90049.
        QCOMPARE(player.outFrame(), qint64(90049));
        QCOMPARE(player.frameRate(), pal);
        // An open that succeeds sends no stateChanged: the count is still the 2 from the empty
        // path and the missing file.
        QCOMPARE(states.count(), 2);

        // The clip it holds: nothing happens, whatever the path.
        FrameInput *before = player.input();
        player.setClip(clip, m_dir.filePath("other.mov"), QStringList());
        QCOMPARE(player.input(), before);
        QCOMPARE(player.file(), m_dir.filePath("clip.mov"));

        // A file nothing reads.
        ClipSpec junkSpec = spec;
        junkSpec.id = 7103;
        QFile junk(m_dir.filePath("junk.mov"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a movie");
        junk.close();
        {
            MessageCapture capture;
            player.setClip(makeClip(junkSpec), junk.fileName(), QStringList());
            // This file exists, so it gets past the check that stopped gone.mov and fails when the
            // input is initialised, with another warning.
            QVERIFY(capture.count(QtWarningMsg, "LocalFilePlayer::setFile: failed to initialize input") == 1);
        }
        // The failed open has also cost the player the input it had from clip.mov.
        QVERIFY(!player.haveInput());
        QCOMPARE(states.count(), 2);
    }

    // The same roads with the media opened off the GUI thread: setClip returns with the player
    // opening, and the outcome comes with openFinished.
    void localPlayerOpensInBackground_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("warning");
        // Number of stateChanged signals expected: one for a missing file and none for the other
        // two, the same as when localPlayer opens them directly.
        QTest::addColumn<int>("states");
        QTest::newRow("media file") << QStringLiteral("clip.mov") << true << QString() << 0;
        QTest::newRow("no file") << QStringLiteral("gone.mov") << false
                                 << QStringLiteral("FilePlayer::setFile file does not exist:") << 1;
        QTest::newRow("a file nothing reads")
            << QStringLiteral("junk.mov") << false
            << QStringLiteral("LocalFilePlayer::setFile: failed to initialize input") << 0;
    }
    void localPlayerOpensInBackground()
    {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        QFETCH(QString, warning);
        QFETCH(int, states);
        // Written again here, so that the test also works when run by itself.
        QFile junk(m_dir.filePath("junk.mov"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a movie");
        junk.close();
        MediaPlayerWidget widget;
        LocalFilePlayer player(&widget, nullptr);
        player.setOpenInBackground(true);
        QSignalSpy stateSpy(&player, &PreviewInterface::stateChanged);
        QSignalSpy finished(&player, &LocalFilePlayer::openFinished);
        ClipSpec spec;
        spec.id = 7111;
        spec.start = 90000;
        spec.frames = 50;
        const Qorm::ClipPtr clip = makeClip(spec);
        Thread::GuiThreadCheck::setEnabled(true);
        // Clears warnings from earlier tests, so that the check for an empty list speaks for this
        // open alone.
        Thread::GuiThreadCheck::reset();
        MessageCapture capture;

        GuiGapProbe probe;
        player.setClip(clip, m_dir.filePath(file), QStringList());
        // No events have been handled since setClip, so even the row with a missing file must
        // still show as opening here.
        QVERIFY(player.isOpening());
        QVERIFY(!player.haveInput());
        QCOMPARE(widget.cursor().shape(), Qt::BusyCursor);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        // The signal's argument tells whether the open gave an input.
        QCOMPARE(finished.first().first().toBool(), opens);
        QVERIFY(!player.isOpening());
        QCOMPARE(widget.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(player.haveInput(), opens);
        // The clip stays with the player even when its file can't be opened; the streamer, by
        // contrast, drops it.
        QCOMPARE(player.clip(), clip);
        QCOMPARE(stateSpy.count(), states);
        if (opens) {
            QCOMPARE(player.state(), PreviewInterface::Stopped);
            QCOMPARE(player.duration(), qint64(50));
            QCOMPARE(player.startFrame(), qint64(90000));
        } else {
            QCOMPARE(capture.count(QtWarningMsg, warning), 1);
        }
        QVERIFY(Thread::GuiThreadCheck::warnings().isEmpty());

        // Another clip while one opens gives that open up.
        ClipSpec other = spec;
        other.id = 7112;
        player.setClip(makeClip(other), m_dir.filePath("clip.mov"), QStringList());
        player.setClip(Qorm::ClipPtr(), QString(), QStringList());
        QVERIFY(!player.isOpening());
        // Waits until the abandoned open has ended in the pool, then lets queued events through.
        // The count staying at 1, from the open before, shows that an open given up reports
        // nothing.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!player.haveInput());
    }

    void proxyFilePath()
    {
        ProxyFileServer::set({QHostAddress(QStringLiteral("10.1.2.3")), 8123});
        ClipSpec spec;
        spec.id = 7201;
        spec.proxy = QStringLiteral("abc.mov");
        const Qorm::ClipPtr clip = makeClip(spec);
        // Host and port stand in front, with no scheme. The address is just text here, as nothing
        // connects to it.
        QCOMPARE(HttpFileStreamer::proxyFilePath(clip),
            QStringLiteral("10.1.2.3:8123/proxy/") + ProxyLocation::pathForProxyFilename("abc.mov"));
    }

    void streamer()
    {
        // Declared before the player and therefore destroyed after it.
        ProxyFileCache caches;
        ProxyFileServer::set({QHostAddress::LocalHost, m_files.port()});
        MediaPlayerWidget widget;
        HttpFileStreamer player(&widget, nullptr);
        QSignalSpy states(&player, &PreviewInterface::stateChanged);

        // A null clip is announced even though the player had nothing before.
        player.setClip(Qorm::ClipPtr());
        QCOMPARE(states.count(), 1);

        ClipSpec noProxy;
        noProxy.id = 7301;
        // No proxy name is the empty file already played: nothing changes.
        player.setClip(makeClip(noProxy));
        QCOMPARE(states.count(), 1);
        QCOMPARE(player.state(), PreviewInterface::Invalid);

        ClipSpec spec;
        spec.id = 7302;
        spec.start = 250;
        spec.frames = 80; // the clip claims more than the proxy holds yet
        spec.proxy = QStringLiteral("clip.mov");
        Qorm::ClipPtr clip = makeClip(spec);
        player.setClip(clip);
        QVERIFY(player.haveInput());
        // The cast is unchecked and relies on the streamer having made a MediaInput for the proxy.
        QVERIFY(static_cast<MediaInput *>(player.input())->isProxy());
        QCOMPARE(player.file(), QStringLiteral("clip.mov"));
        QCOMPARE(player.clip(), clip);
        // Length and range come from the clip, 250 + 80 - 1 = 329, while the input counts the 50
        // frames that the proxy really has.
        QCOMPARE(player.duration(), qint64(80));
        QCOMPARE(player.startFrame(), qint64(250));
        QCOMPARE(player.outFrame(), qint64(329));
        QCOMPARE(player.input()->frameCount(), 50);
        QCOMPARE(player.state(), PreviewInterface::Stopped);
        QCOMPARE(states.count(), 1);

        // Another clip of the same proxy keeps the input and follows the clip held.
        FrameInput *before = player.input();
        ClipSpec same = spec;
        same.id = 7303;
        player.setClip(makeClip(same));
        QCOMPARE(player.input(), before);
        QCOMPARE(player.clip(), clip);

        QVERIFY(!player.isRecording());
        // The player follows the clip it holds, so changing the flag is announced without another
        // setClip.
        clip->setRecording(true);
        QCOMPARE(states.count(), 2);
        QVERIFY(player.isRecording());

        // The capture grows: the duration follows the clip's end.
        clip->setTimecodeEnd(SequenceTest::frame(250 + 99));
        // This signal makes the player look at the new end. Both ends count, so 349 - 250 + 1 =
        // 100.
        emit clip->valueChanged(Qorm::FieldIndexFile);
        QCOMPARE(player.duration(), qint64(100));

        player.reset();
        QVERIFY(player.file().isEmpty());
        QVERIFY(!player.clip());
        // After reset the player no longer listens to the old clip, so the count stays at 2.
        clip->setRecording(false);
        QCOMPARE(states.count(), 2);
    }

    void streamerWithoutServer()
    {
        ProxyFileServer::set({});
        // The monitor's host for the service is emptied as well, so that no address can come from
        // there in place of the one cleared above.
        ServiceMonitor::instance()->setOverrideHost(Qorm::FilesHttpService, QHostAddress());
        MediaPlayerWidget widget;
        HttpFileStreamer player(&widget, nullptr);
        QSignalSpy states(&player, &PreviewInterface::stateChanged);
        ClipSpec spec;
        spec.id = 7401;
        spec.proxy = QStringLiteral("clip.mov");
        MessageCapture capture;
        player.setClip(makeClip(spec));
        QVERIFY(capture.count(QtWarningMsg, "HttpFileStreamer::setFile: address of proxy file server is empty") == 1);
        // A missing server address is announced, unlike a proxy that can't be opened, which
        // streamerOfAMissingProxy finds to send nothing.
        QCOMPARE(states.count(), 1);
        QVERIFY(!player.haveInput());
    }

    // Opening in the background against a proxy server that answers late: setClip returns at once
    // with the player opening, the window keeps turning, and the input comes; a proxy that cannot
    // be opened, or a player gone meanwhile, ends the open without an input.
    void streamerOpensInBackground_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<bool>("opens");
        QTest::newRow("proxy there") << QStringLiteral("clip.mov") << true;
        QTest::newRow("proxy missing") << QStringLiteral("absent.mov") << false;
    }
    void streamerOpensInBackground()
    {
        QFETCH(QString, proxy);
        QFETCH(bool, opens);
        ProxyFileCache caches;
        ProxyFileServer::set({QHostAddress::LocalHost, m_files.port()});
        TestHttp::FileServer::Faults slow;
        // Makes an answer slow enough for the test to see the player while it is opening, and for
        // a GUI thread that waits for it to be noticed.
        slow.delayMs = 150;
        m_files.setFaults(slow);
        MediaPlayerWidget widget;
        HttpFileStreamer player(&widget, nullptr);
        player.setOpenInBackground(true);
        QSignalSpy finished(&player, &HttpFileStreamer::openFinished);
        ClipSpec spec;
        spec.id = 7501;
        spec.proxy = proxy;
        const Qorm::ClipPtr clip = makeClip(spec);
        Thread::GuiThreadCheck::setEnabled(true);
        Thread::GuiThreadCheck::reset();
        MessageCapture capture;

        // Given the server's delay as its measure; at the end it is asked whether the GUI thread
        // was held up by the answer.
        GuiGapProbe probe(slow.delayMs);
        player.setClip(clip);
        // Also true for the absent proxy: that it is missing is known once the server has
        // answered.
        QVERIFY(player.isOpening());
        QVERIFY(!player.haveInput());
        QCOMPARE(widget.cursor().shape(), Qt::BusyCursor);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        // Set back as soon as the open is over, before the checks that could end the test early.
        m_files.setFaults(TestHttp::FileServer::Faults());
        QCOMPARE(finished.first().first().toBool(), opens);
        QVERIFY(!player.isOpening());
        QCOMPARE(widget.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(player.haveInput(), opens);
        // A failed open leaves neither a file name nor a clip behind.
        QCOMPARE(player.file(), opens ? proxy : QString());
        QCOMPARE(player.clip(), opens ? clip : Qorm::ClipPtr());
        if (opens)
            QCOMPARE(player.input()->frameCount(), 50);
        else
            QCOMPARE(capture.count(QtWarningMsg, "HttpFileStreamer::setFile: failed to initialise input:"), 1);
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QVERIFY2(
            Thread::GuiThreadCheck::warnings().isEmpty(), qPrintable(Thread::GuiThreadCheck::warnings().join('\n')));
    }
    void streamerGoneWhileOpening()
    {
        ProxyFileCache caches;
        ProxyFileServer::set({QHostAddress::LocalHost, m_files.port()});
        TestHttp::FileServer::Faults slow;
        slow.delayMs = 150;
        m_files.setFaults(slow);
        MediaPlayerWidget widget;
        ClipSpec spec;
        spec.id = 7502;
        spec.proxy = QStringLiteral("clip.mov");
        {
            HttpFileStreamer player(&widget, nullptr);
            player.setOpenInBackground(true);
            // The player is destroyed at the end of this block while its answer is still delayed,
            // so the open outlives the player that asked for it.
            player.setClip(makeClip(spec));
            QVERIFY(player.isOpening());
        }
        // A new clip, or none, gives the open up as well.
        HttpFileStreamer player(&widget, nullptr);
        player.setOpenInBackground(true);
        QSignalSpy finished(&player, &HttpFileStreamer::openFinished);
        player.setClip(makeClip(spec));
        player.setClip(Qorm::ClipPtr());
        QVERIFY(!player.isOpening());
        // The opens end on their own; their inputs go with them.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        // Delivers what the ended opens may have queued. An outcome sent to the player despite the
        // withdrawn clip would show up in the counts below.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QVERIFY(!player.haveInput());
        m_files.setFaults(TestHttp::FileServer::Faults());
    }

    // A proxy server that never answers: the open given up ends its request at once, and the
    // pool's thread is free again long before the request's time-out.
    void streamerGoneWhileTheServerNeverAnswers()
    {
        ProxyFileCache caches;
        ProxyFileServer::set({QHostAddress::LocalHost, m_files.port()});
        m_files.resetCounts();
        // With no answer coming, the open can't end by itself and has to be ended by the player
        // going away.
        m_files.http().setSilent(true);
        const int before = m_files.http().requestCount();
        MediaPlayerWidget widget;
        ClipSpec spec;
        spec.id = 7503;
        spec.proxy = QStringLiteral("clip.mov");
        // Keeps the messages of the broken-off request out of the test's output; none of them is
        // checked.
        MessageCapture quiet;
        {
            HttpFileStreamer player(&widget, nullptr);
            player.setOpenInBackground(true);
            player.setClip(makeClip(spec));
            QVERIFY(player.isOpening());
            // The request must have reached the server first. Otherwise the player might be gone
            // before the pool's thread had asked for anything, and there would be no waiting
            // request to end.
            QTRY_VERIFY(m_files.http().requestCount() > before);
        }
        // Well inside the request's own time-out, which an open left to run would wait for.
        static_assert(ProxyCacheSettings::requestTimeoutMs >= 15000);
        // Ten seconds is less than the fifteen the time-out is asserted to have, so the pool can't
        // come free in time just because the request timed out.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        m_files.http().setSilent(false);
    }

    void streamerOfAMissingProxy()
    {
        ProxyFileCache caches;
        ProxyFileServer::set({QHostAddress::LocalHost, m_files.port()});
        MediaPlayerWidget widget;
        HttpFileStreamer player(&widget, nullptr);
        QSignalSpy states(&player, &PreviewInterface::stateChanged);
        ClipSpec spec;
        spec.id = 7402;
        spec.proxy = QStringLiteral("absent.mov");
        MessageCapture capture;
        // Without opening in the background, setClip returns with the outcome known, so the checks
        // need no waiting.
        player.setClip(makeClip(spec));
        QVERIFY(capture.count(QtWarningMsg, "HttpFileStreamer::setFile: failed to initialise input:") == 1);
        QVERIFY(!player.haveInput());
        QVERIFY(player.file().isEmpty());
        QCOMPARE(states.count(), 0);
    }

    // A capture's proxy, a fragmented movie, grows while it plays: the clip's growth makes the
    // input read the index again, and the new frames play.
    void growingProxy()
    {
        const QString path = m_dir.filePath("growing.mp4");
        // A fragmented movie has its header first and then fragments that each begin at a
        // keyframe. With a keyframe every 10 frames, the 50 frames fall into fragments of 10, and
        // a file cut between two of them can still be read.
        QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {"testsrc=size=64x48:rate=25:duration=2"},
            {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "10", "-movflags", "+frag_keyframe+empty_moov"}, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        // Cut before the third fragment: what the server has after 20 frames.
        int cut = -1;
        // The search finds the box's type, which follows a four-byte size, so the box itself
        // begins at - 4. The condition also ends the loop when indexOf returns -1.
        for (int at = whole.indexOf("moof"), seen = 0; at >= 4; at = whole.indexOf("moof", at + 4)) {
            if (++seen == 3) {
                cut = at - 4;
                break;
            }
        }
        // Still -1 if the movie has fewer than three fragments.
        QVERIFY(cut > 0);
        const QString name = ProxyLocation::pathForProxyFilename("growing.mp4");
        m_files.addFile(name, whole.left(cut));

        ProxyFileCache caches;
        ProxyFileServer::set({QHostAddress::LocalHost, m_files.port()});
        MediaPlayerWidget widget;
        HttpFileStreamer player(&widget, nullptr);
        ClipSpec spec;
        spec.id = 7701;
        spec.frames = 20;
        spec.proxy = QStringLiteral("growing.mp4");
        spec.recording = true;
        Qorm::ClipPtr clip = makeClip(spec);
        player.setClip(clip);
        QVERIFY(player.haveInput());
        auto *input = static_cast<MediaInput *>(player.input());
        QCOMPARE(input->frameCount(), 20);
        // Frame 40 lies beyond the 20 in the index, so the seek has to be refused.
        QVERIFY(!input->seek(40));

        // The longer file must be on the server before the clip's signal, which sets off the
        // reading of the new index.
        m_files.addFile(name, whole);
        clip->setTimecodeEnd(SequenceTest::frame(49));
        emit clip->valueChanged(Qorm::FieldIndexFile);
        // The duration follows the clip at once, with end frame 49 giving 50 frames; the input's
        // own count has to wait for the refresh.
        QCOMPARE(player.duration(), qint64(50));
        QTRY_VERIFY(!input->isRefreshing());
        QCOMPARE(input->frameCount(), 50);
        // Frame 45 is new and frame 5 was there before: the new index must serve both.
        QVERIFY(input->seek(45));
        QVERIFY(!input->getFrame().isNull());
        QVERIFY(input->seek(5));
        QVERIFY(!input->getFrame().isNull());

        // A movie of other tracks in its place: the reader keeps its index, with one warning.
        QFile other(m_dir.filePath("clip.mov"));
        QVERIFY(other.open(QIODevice::ReadOnly));
        m_files.addFile(name, other.readAll());
        MessageCapture capture;
        // Refreshes twice to show that the warning isn't repeated.
        for (int i = 0; i < 2; ++i) {
            input->refresh();
            QTRY_VERIFY(!input->isRefreshing());
        }
        QCOMPARE(capture.count(QtWarningMsg, "MediaInput::refresh: the reader kept its index of"), 1);
        QCOMPARE(input->frameCount(), 50);
    }

    void refreshOfAnotherContainer()
    {
        MessageCapture capture;
        std::unique_ptr<MediaInput> local(
            MediaInput::createLocalInput(QUrl::fromLocalFile(m_dir.filePath("clip.mov")), QList<QUrl>()));
        QVERIFY(local->init());
        local->refresh();
        // No waiting here: for this ordinary local movie the call must leave no refresh running.
        QVERIFY(!local->isRefreshing());
    }

    void placeholderSizes_data()
    {
        QTest::addColumn<Media::FrameSize>("frame");
        QTest::addColumn<QSize>("image");
        // From a width of 1440 both sides are divided by 4, so 1920 x 1080 gives 480 x 270.
        // Narrower pictures are halved, so 1280 x 720 gives 640 x 360.
        QTest::newRow("HD") << Media::FrameSize(1920, 1080) << QSize(480, 270);
        QTest::newRow("720") << Media::FrameSize(1280, 720) << QSize(640, 360);
        QTest::newRow("1440 wide") << Media::FrameSize(1440, 1080) << QSize(360, 270);
        // One pixel below the limit the picture is halved, and the odd width is rounded down: 1439
        // / 2 = 719.
        QTest::newRow("just below 1440") << Media::FrameSize(1439, 1080) << QSize(719, 540);
        QTest::newRow("no video") << Media::FrameSize(-1, -1) << QSize(0, 0);
    }
    void placeholderSizes()
    {
        QFETCH(Media::FrameSize, frame);
        QFETCH(QSize, image);
        const QImage made = ImagePlayer::placeholder(frame);
        QCOMPARE(made.size(), image);
        // The row without video gives a null image, which has no pixel to look at.
        if (!made.isNull()) {
            QCOMPARE(made.format(), QImage::Format_RGB32);
            QCOMPARE(whitePixels(made), 0);
            QCOMPARE(made.pixel(0, 0), qRgb(0, 0, 0));
        }
    }

    void imagePlayer()
    {
        MediaPlayerWidget widget;
        ImagePlayer player(&widget, nullptr);
        QSignalSpy states(&player, &PreviewInterface::stateChanged);
        player.setClip(Qorm::ClipPtr());
        QCOMPARE(states.count(), 1);
        QVERIFY(!player.haveInput());

        ClipSpec spec;
        spec.id = 7501;
        spec.start = 100;
        spec.frames = 40;
        Qorm::ClipPtr clip = makeClip(spec);
        player.setClip(clip);
        // Showing a clip sends no signal; the one counted came from the null clip.
        QCOMPARE(states.count(), 1);
        QVERIFY(player.haveInput());
        QCOMPARE(player.duration(), qint64(39));
        QCOMPARE(player.startFrame(), qint64(100));
        QCOMPARE(player.outFrame(), qint64(138));
        const Media::Frame first = player.getFrame();
        QCOMPARE(first.picture().fullSize(), Media::FrameSize(480, 270));
        // Either form of silence will do: no audio at all, or audio without samples.
        QVERIFY(first.audio().isNull() || first.audio().sampleSetCount() == 0);
        // A seek to any position is accepted, but the position stays 0 because there is just the
        // one picture.
        QVERIFY(player.input()->seek(77));
        QCOMPARE(player.input()->pos(), 0);
        QCOMPARE(
            player.getFrame().picture().plane(0).mem().constCharPtr(), first.picture().plane(0).mem().constCharPtr());

        // Another period changes only the range.
        FrameInput *input = player.input();
        const Media::TimecodePeriod period(SequenceTest::frame(500), SequenceTest::frame(509));
        player.setPeriod(period);
        // The same pointer, so the picture isn't made again for a new range.
        QCOMPARE(player.input(), input);
        QCOMPARE(player.clip(), clip);
        QCOMPARE(player.startFrame(), qint64(500));
        QCOMPARE(player.duration(), qint64(9));
        // Setting the same period a second time must leave the range as it is.
        player.setPeriod(period);
        QCOMPARE(player.startFrame(), qint64(500));

        // A size drops the clip and shows black.
        player.setSize(Media::FrameSize(1280, 720));
        QVERIFY(!player.clip());
        QVERIFY(player.haveInput());
        // The period set before survives the change of size.
        QCOMPARE(player.startFrame(), qint64(500));
        const QImage black = static_cast<ImageInput *>(player.input())->image();
        QCOMPARE(black.size(), QSize(640, 360));
        // No words are drawn for a bare size, whereas the placeholder of a clip has some.
        QCOMPARE(whitePixels(black), 0);
    }

    void placeholderWords()
    {
        ClipSpec plain;
        plain.id = 7601;
        ClipSpec capturing = plain;
        capturing.id = 7602;
        capturing.recording = true;
        const QImage noProxy = ImagePlayer::placeholder(makeClip(plain));
        const QImage capture = ImagePlayer::placeholder(makeClip(capturing));
        QVERIFY(whitePixels(noProxy) > 0);
        QVERIFY(whitePixels(capture) > 0);
        // Both have words, and this shows that a clip being captured gets different ones.
        QVERIFY(noProxy != capture);

        // Builds the expected picture from the black placeholder. The comparison is exact to the
        // pixel, so the font, render hint, pen and alignment here must match those of ImagePlayer,
        // and the clip must have this frame size.
        QImage expected = ImagePlayer::placeholder(Media::FrameSize(1920, 1080));
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::white);
        painter.drawText(expected.rect(), Qt::AlignCenter, QStringLiteral("Capture in progress"));
        // The painter has to be finished with the image before it is compared.
        painter.end();
        QCOMPARE(capture, expected);
    }

private:
    // Holds the movies, the cache and the settings, and is deleted together with the test object.
    QTemporaryDir m_dir;
    // One server for all the tests: files added and faults set stay until they are replaced.
    TestHttp::FileServer m_files;
};

// The players sit on a MediaPlayerWidget, so a full application is needed here, not the GUI-less
// main of the control tests.
QTEST_MAIN(TestFilePlayers)
#include "tst_fileplayers.moc"
