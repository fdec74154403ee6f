#include "playback/PlayerThreadDoubles.h"
#include "playback/ScriptedControl.h"
#include "playback/players/MediaPlayerThread.h"
#include "util/settings/Settings.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using Command = MediaPlayerThread::MediaPlayerCommand;

namespace {
Command speedCommand(int speed)
{
    return Command {Command::SetSpeed, speed};
}
Command jumpCommand(int position)
{
    return Command {Command::JumpToPosition, position};
}
// Detaches the control before it goes, as its owners do.
struct Detach
{
    MediaPlayerThread *thread;
    ~Detach() { thread->setControlInterface(nullptr); }
};

// A clock whose waits last until an interrupt or a wake, however long they were asked to be: a
// switch whose interrupt is lost waits for good. A clear made on the player thread comes only
// after the next interrupt, as when the thread is held up right before it.
class InterruptOnlyClock : public PlayerClock
{
public:
    void restart() override { }
    qint64 elapsed() const override { return 0; }
    void sleep(int) override
    {
        QMutexLocker lock(&m_lock);
        m_player = QThread::currentThread();
        while (!m_awake && !m_interrupted)
            m_changed.wait(&m_lock);
    }
    void wake() override
    {
        QMutexLocker lock(&m_lock);
        m_awake = true;
        m_changed.wakeAll();
    }
    void interrupt() override
    {
        QMutexLocker lock(&m_lock);
        m_interrupted = true;
        ++m_interrupts;
        m_changed.wakeAll();
    }
    void clearInterrupt() override
    {
        QMutexLocker lock(&m_lock);
        if (QThread::currentThread() == m_player) {
            const int seen = m_interrupts;
            while (!m_awake && m_interrupts == seen)
                m_changed.wait(&m_lock);
        }
        m_interrupted = false;
    }

private:
    QMutex m_lock;
    QWaitCondition m_changed;
    QThread *m_player = nullptr;
    bool m_awake = false;
    bool m_interrupted = false;
    int m_interrupts = 0;
};

// Holds the thread in the first wait for a frame's turn (idle waits are 100 ms).
class HoldAtFirstPacing : public ScriptedPlayerClock
{
public:
    void sleep(int ms) override
    {
        if (ms != 100 && !m_held.exchange(true))
            hold();
        ScriptedPlayerClock::sleep(ms);
    }

private:
    std::atomic<bool> m_held {false};
};

// A control that gives each picture some frames after it reads it, as the sequence player does
// at normal speed: the picture shown trails reading by up to `lag` frames, and catches up one a
// frame once reading no longer moves (the end). It notes the speeds it is told, and its reads.
class DelayingControl : public ScriptedControl
{
public:
    explicit DelayingControl(int lag)
        : m_lag(lag)
    {
    }
    int shownPosition() const override { return m_shown.load(); }
    Media::Frame getFrame() override
    {
        const int at = position();
        if (at == m_lastRead)
            m_shown = qMin(m_shown.load() + 1, at);
        else
            m_shown = qMax(0, at - m_lag);
        m_lastRead = at;
        note(QStringLiteral("read"));
        return ScriptedControl::getFrame();
    }
    void setInputSpeed(double speed) override { note(QStringLiteral("speed %1").arg(speed)); }
    QStringList log() const
    {
        QMutexLocker lock(&m_lock);
        return m_log;
    }

private:
    void note(const QString &entry)
    {
        QMutexLocker lock(&m_lock);
        m_log << entry;
    }
    const int m_lag;
    std::atomic<int> m_shown {0};
    int m_lastRead = -1;
    mutable QMutex m_lock;
    QStringList m_log;
};
} // namespace

class TestMediaPlayerThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Settings::setConfFile(m_settings.filePath("zuredi.conf")); }
    void init()
    {
        m_audio = std::make_unique<RecordingAudioSystem>();
        m_display = std::make_unique<RecordingDisplay>();
        m_clock = new ScriptedPlayerClock;
        m_thread = std::make_unique<MediaPlayerThread>(nullptr, m_display.get(), m_display.get(), m_clock);
    }
    void cleanup()
    {
        m_thread.reset();
        m_display.reset();
        m_audio.reset();
    }

    // Parked in a wait, the thread takes the commands queued meanwhile in one go.
    void commandsReplaceEachOther_data()
    {
        QTest::addColumn<QList<int>>("speeds");
        QTest::addColumn<int>("firstSeek");
        QTest::newRow("the last speed wins") << QList<int> {2, 4} << 4;
        QTest::newRow("back to the speed in force") << QList<int> {2, 0} << -1;
        QTest::newRow("backwards") << QList<int> {8, -1} << -1;
    }
    void commandsReplaceEachOther()
    {
        QFETCH(QList<int>, speeds);
        QFETCH(int, firstSeek);
        ScriptedControl control;
        Detach detach {m_thread.get()};
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(40));
        control.seek(20, false);
        parkWith(&control);
        for (int speed : speeds)
            m_thread->addCommand(speedCommand(speed));
        m_clock->release();
        if (firstSeek < 0 && speeds.last() == 0) {
            // Nothing was queued: the thread idles, paused, and never seeks.
            QTRY_VERIFY(m_clock->waits().count(100) > 3);
            QCOMPARE(input->seeks(), QList<int> {20});
            QCOMPARE(m_thread->speed(), 0);
            return;
        }
        QTRY_VERIFY(input->seeks().size() > 1);
        QCOMPARE(input->seeks().at(1), 20 + (firstSeek < 0 ? speeds.last() : firstSeek));
    }

    void unknownCommandIsDropped()
    {
        QTest::ignoreMessage(QtWarningMsg, "MediaPlayerThread::addCommand: unknown command");
        m_thread->addCommand(Command {7, 1});
        QCOMPARE(m_thread->speed(), 0);
    }

    void jumpWhilePausedShowsTheFrameOnce()
    {
        ScriptedControl control;
        Detach detach {m_thread.get()};
        control.setStartTime(Media::Timecode::fromFrameCount(100, control.rate));
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(40));
        m_thread->setControlInterface(&control);
        // The hand-over reports the start time and clears the display.
        QTRY_COMPARE(m_display->shownFrames, QList<qint64> {100});
        m_thread->addCommand(jumpCommand(12));
        QTRY_COMPARE(m_display->shownFrames, (QList<qint64> {100, 112}));
        QTRY_VERIFY(m_clock->waits().count(100) > 3);
        QCOMPARE(m_display->pushes(), (QStringList {"empty", "picture"}));
        QCOMPARE(input->seeks().last(), 12);
        QCOMPARE(m_display->shownLevels.last().channelCount(), 8);
        QTRY_VERIFY(control.stateEvents > 0);
    }

    void playStopsAtTheEnds_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("last");
        QTest::newRow("forwards") << 0 << 1 << 4;
        QTest::newRow("fast forwards") << 0 << 2 << 4;
        QTest::newRow("backwards") << 3 << -1 << 0;
    }
    void playStopsAtTheEnds()
    {
        QFETCH(int, from);
        QFETCH(int, speed);
        QFETCH(int, last);
        ScriptedControl control;
        Detach detach {m_thread.get()};
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(5, 2));
        m_thread->setControlInterface(&control);
        m_thread->addCommand(jumpCommand(from));
        QTRY_COMPARE(input->pos(), from);
        m_thread->addCommand(speedCommand(speed));
        QTRY_VERIFY(m_audio->log.contains("playout"));
        QTRY_COMPARE(m_thread->speed(), 0);
        QCOMPARE(input->pos(), last);
        // The last frame's report is posted after the stop.
        QTRY_COMPARE(m_display->shownFrames.isEmpty() ? -2 : m_display->shownFrames.last(), qint64(last));
        QTRY_VERIFY(control.stateEvents >= 3);
    }

    // The time is posted with the picture, before the thread waits for the frame's turn.
    void timeGoesWithThePicture()
    {
        auto *clock = new HoldAtFirstPacing;
        MediaPlayerThread thread(nullptr, m_display.get(), m_display.get(), clock);
        ScriptedControl control;
        Detach detach {&thread};
        // Let go before the control is detached, whatever the outcome.
        std::unique_ptr<ScriptedPlayerClock, void (*)(ScriptedPlayerClock *)> release(
            clock, [](ScriptedPlayerClock *held) { held->release(); });
        control.setStartTime(Media::Timecode::fromFrameCount(100, control.rate));
        control.play(new ScriptedFrameInput(40));
        thread.setControlInterface(&control);
        thread.addCommand(speedCommand(1));
        // Held in the wait of the second picture (the first is due at once).
        QTRY_VERIFY(clock->isHeld());
        QCOMPARE(m_display->pushes(), (QStringList {"empty", "picture", "picture"}));
        QTRY_COMPARE(m_display->shownFrames, (QList<qint64> {100, 101, 102}));
    }

    // With a control whose pictures trail its reading, the times are those of the pictures, the
    // play goes on until the last picture shows, and the control learns each speed before the
    // frame it reads at it.
    void playEndsWithTheLastPictureShown()
    {
        DelayingControl control(3);
        Detach detach {m_thread.get()};
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(8, 2));
        m_thread->setControlInterface(&control);
        m_thread->addCommand(speedCommand(1));
        QTRY_VERIFY(m_audio->log.contains("playout"));
        QTRY_COMPARE(m_thread->speed(), 0);
        QCOMPARE(input->pos(), 7);
        QCOMPARE(control.shownPosition(), 7);
        // The start time from the hand-over, then each picture once as it shows, from the one
        // before the first read.
        QTRY_COMPARE(m_display->shownFrames, (QList<qint64> {0, 0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(m_display->pushes().count("picture"), 8);
        // Paused by the hand-over; told of the play before the first read, of the stop after
        // the last.
        const QStringList log = control.log();
        QCOMPARE(log.mid(0, 3), (QStringList {"speed 0", "speed 1", "read"}));
        QCOMPARE(log.last(), "speed 0");
    }

    // A display without room for a picture gets neither it nor its time, and play does not end
    // before the last picture is shown: once there is room again, it is, with its time.
    void noRoomHoldsPictureAndTime()
    {
        ScriptedControl control;
        Detach detach {m_thread.get()};
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(5, 2));
        m_thread->setControlInterface(&control);
        // What the hand-over shows: no picture, the start time.
        QTRY_COMPARE(m_display->shownFrames, (QList<qint64> {0}));
        m_display->room = false;
        m_thread->addCommand(speedCommand(1));
        QTRY_VERIFY(input->seeks().size() > 20);
        QCOMPARE(input->pos(), 4);
        QCOMPARE(m_thread->speed(), 1);
        QVERIFY(!m_display->pushes().contains("picture"));
        QCoreApplication::processEvents();
        QCOMPARE(m_display->shownFrames, (QList<qint64> {0}));

        m_display->room = true;
        QTRY_COMPARE(m_thread->speed(), 0);
        QTRY_COMPARE(m_display->shownFrames, (QList<qint64> {0, 4}));
        QCOMPARE(m_display->pushes().count("picture"), 1);
    }

    void ingestNeverStopsAtTheEnd()
    {
        ScriptedControl control;
        Detach detach {m_thread.get()};
        control.ingest = true;
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(3));
        m_thread->setControlInterface(&control);
        m_thread->addCommand(speedCommand(1));
        QTRY_VERIFY(input->seeks().size() > 20);
        QCOMPARE(m_thread->speed(), 1);
        QCOMPARE(input->pos(), 2);
        QVERIFY(!m_audio->log.contains("playout"));
    }

    // Frames carry a sample of 1000 on every channel.
    void soundIsSilencedButPushed_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<double>("playerSpeed");
        QTest::addColumn<QString>("pushed");
        QTest::newRow("normal play") << 1 << false << 1.0 << "push 1000";
        QTest::newRow("fast forward") << 2 << false << 1.0 << "push 0";
        QTest::newRow("muted") << 1 << true << 1.0 << "push 0";
        QTest::newRow("player shuttling") << 1 << false << 1.5 << "push 0";
        QTest::newRow("player halted") << 1 << false << 0.0 << "";
    }
    void soundIsSilencedButPushed()
    {
        QFETCH(int, speed);
        QFETCH(bool, muted);
        QFETCH(double, playerSpeed);
        QFETCH(QString, pushed);
        ScriptedControl control;
        Detach detach {m_thread.get()};
        control.playerSpeed = playerSpeed;
        control.play(new ScriptedFrameInput(400, 2));
        m_thread->setMuted(muted);
        m_thread->setControlInterface(&control);
        m_thread->addCommand(speedCommand(speed));
        QTRY_VERIFY(m_clock->waits().count(40) > 3);
        const QStringList log = m_audio->log.entries();
        QCOMPARE(log.first(), "autoplay 1");
        if (pushed.isEmpty()) {
            QVERIFY(log.filter("push").isEmpty());
            QVERIFY(log.contains("stop"));
        } else {
            QCOMPARE(log.filter("push").first(), pushed);
            QCOMPARE(log.filter("push").last(), pushed);
        }
    }

    void pausedStopsTheSound()
    {
        ScriptedControl control;
        Detach detach {m_thread.get()};
        control.play(new ScriptedFrameInput(40, 2));
        m_thread->setControlInterface(&control);
        m_thread->addCommand(jumpCommand(5));
        QTRY_COMPARE(m_display->shownFrames.size(), 2);
        QVERIFY(m_audio->log.entries().filter("push").isEmpty());
        QVERIFY(m_audio->log.contains("stop"));
    }

    void gainsScaleWhatIsPlayed()
    {
        ScriptedControl control;
        Detach detach {m_thread.get()};
        control.play(new ScriptedFrameInput(400, 2));
        Media::AudioLevels gains(8, 1.0);
        gains.setLevel(0, 40.0);
        m_thread->setLevels(gains);
        m_thread->setControlInterface(&control);
        m_thread->addCommand(speedCommand(1));
        QTRY_VERIFY(!m_audio->log.entries().filter("push").isEmpty());
        QCOMPARE(m_audio->log.entries().filter("push").first(), "push 32767");
        QTRY_VERIFY(m_display->shownLevels.size() > 2);
        QCOMPARE(m_display->shownLevels.last().channel(1), 1000 / 32767.0);
    }

    // Levels are peak magnitudes; scaled samples saturate at the 16-bit limits.
    void levelArithmetic_data()
    {
        QTest::addColumn<QVector<qint16>>("samples");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("level");
        QTest::addColumn<QVector<qint16>>("scaled");
        using S = QVector<qint16>;
        QTest::newRow("positive peak") << S {100, 16384, -50} << 1.0 << 16384 / 32767.0 << S {100, 16384, -50};
        QTest::newRow("negative peak counts") << S {-20000, -5, -1} << 1.0 << 20000 / 32767.0 << S {-20000, -5, -1};
        QTest::newRow("full negative") << S {-32768} << 1.0 << 1.0 << S {-32768};
        QTest::newRow("half gain truncates") << S {3, -3, 1001} << 0.5 << 1001 / 32767.0 << S {1, -1, 500};
        QTest::newRow("gain 2 saturates") << S {20000, -20000, 100} << 2.0 << 20000 / 32767.0 << S {32767, -32768, 200};
        QTest::newRow("negative gain") << S {32767, -32768} << -1.0 << 1.0 << S {-32767, 32767};
        QTest::newRow("silence in") << S {0, 0} << 3.0 << 0.0 << S {0, 0};
    }
    void levelArithmetic()
    {
        QFETCH(QVector<qint16>, samples);
        QFETCH(double, gain);
        QFETCH(double, level);
        QFETCH(QVector<qint16>, scaled);
        ScriptedFrameInput input(1, 2, samples.size());
        input.setSamples(0, 0, samples);
        input.setSamples(0, 1, QVector<qint16>(samples.size(), 7));
        Media::InterleavedAudio audio = input.getFrame().audio();
        Media::AudioLevels gains(2, 1.0);
        gains.setLevel(0, gain);
        const Media::AudioLevels levels = measureAndScaleAudio(audio, false, gains);
        QCOMPARE(levels.channelCount(), 2);
        QCOMPARE(levels.channel(0), level);
        QCOMPARE(levels.channel(1), 7 / 32767.0);
        for (int s = 0; s < samples.size(); ++s) {
            QCOMPARE(input.sample(0, s, 0), scaled[s]);
            QCOMPARE(input.sample(0, s, 1), qint16(7));
        }
    }

    void silenceAndNoChannels()
    {
        ScriptedFrameInput input(1, 2, 3);
        Media::InterleavedAudio audio = input.getFrame().audio();
        const Media::AudioLevels silenced = measureAndScaleAudio(audio, true, Media::AudioLevels(8, 1.0));
        QCOMPARE(silenced.levels(), (QList<double> {0.0, 0.0}));
        QCOMPARE(input.sample(0, 2, 1), qint16(0));
        Media::InterleavedAudio none;
        QCOMPARE(measureAndScaleAudio(none, false, Media::AudioLevels(8, 1.0)).levels(),
            Media::AudioLevels(8, 0.0).levels());
    }

    void emptyFramesAreNeitherPushedNorShown()
    {
        ScriptedControl control;
        Detach detach {m_thread.get()};
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(400, 2));
        for (int frame = 0; frame < 400; ++frame)
            input->setEmpty(frame);
        m_thread->setControlInterface(&control);
        m_thread->addCommand(speedCommand(1));
        QTRY_VERIFY(input->reads() > 5);
        QCOMPARE(m_display->pushes(), QStringList {"empty"});
        QCOMPARE(m_display->shownFrames.size(), 1);
        QVERIFY(m_audio->log.contains("stop"));
    }

    void shutdownSilencesReset()
    {
        ScriptedControl control;
        Detach detach {m_thread.get()};
        control.play(new ScriptedFrameInput(4));
        m_thread->setControlInterface(&control);
        QTRY_COMPARE(m_display->shownFrames.size(), 1);
        m_thread->shutdown();
        m_thread->reset();
        QCoreApplication::processEvents();
        QCOMPARE(m_display->shownFrames.size(), 1);
        QCOMPARE(m_display->pushes(), QStringList {"empty"});
    }

    // The old control is shut down while the thread is parked, each time.
    void handOversWhilePlaying()
    {
        ScriptedControl first;
        ScriptedControl second;
        Detach detach {m_thread.get()};
        // Live, so that the unpaced scripted clock never plays them to their end.
        first.ingest = true;
        second.ingest = true;
        first.play(new ScriptedFrameInput(1000, 2));
        second.play(new ScriptedFrameInput(1000, 2));
        m_thread->setControlInterface(&first);
        for (int round = 0; round < 30; ++round) {
            m_thread->addCommand(speedCommand(1));
            QTRY_VERIFY2(m_thread->isPlaying() && m_thread->controlInterface()->position() > 0,
                qPrintable(QString("round %1 speed %2 position %3")
                               .arg(round)
                               .arg(m_thread->speed())
                               .arg(m_thread->controlInterface()->position())));
            m_thread->setControlInterface(round % 2 ? &first : &second);
            QCOMPARE(m_thread->speed(), 0);
        }
        QCOMPARE(first.shutdowns + second.shutdowns, 30);
        QCOMPARE(m_thread->controlInterface().data(), &first);
        m_thread->setControlInterface(nullptr);
        QCOMPARE(first.shutdowns.load(), 16);
    }

    void destroyedControlIdles()
    {
        auto control = std::make_unique<ScriptedControl>();
        control->play(new ScriptedFrameInput(100000));
        m_thread->setControlInterface(control.get());
        m_thread->addCommand(speedCommand(1));
        QTRY_VERIFY(m_thread->controlInterface()->position() > 0);
        m_thread->setControlInterface(nullptr);
        control.reset();
        QVERIFY(m_thread->controlInterface().isNull());
        m_thread->addCommand(speedCommand(1));
        m_clock->clearWaits();
        QTRY_VERIFY(m_clock->waits().count(100) > 3);
    }

    // Two switches in a row, as a player that swaps its input makes them (off, then on again): the
    // second's interrupt ends the thread's idle wait even when it comes before the thread has
    // gone on from the first.
    void switchRightAfterSwitch()
    {
        ScriptedControl control;
        control.play(new ScriptedFrameInput(1000, 2));
        auto *clock = new InterruptOnlyClock;
        auto thread = std::make_unique<MediaPlayerThread>(nullptr, m_display.get(), m_display.get(), clock);
        thread->setControlInterface(&control);
        const auto switched = std::make_shared<std::atomic<int>>(0);
        std::thread switching([&thread, &control, switched] {
            for (int round = 0; round < 5; ++round) {
                thread->setControlInterface(nullptr);
                thread->setControlInterface(&control);
                ++*switched;
            }
        });
        const bool done = QTest::qWaitFor([switched] { return switched->load() == 5; }, 30000);
        const int pairs = switched->load();
        // A switch left waiting gets its turn now, so that the thread can go.
        clock->wake();
        switching.join();
        QVERIFY2(done, qPrintable(QStringLiteral("%1 of 5 pairs of switches made").arg(pairs)));
        thread->setControlInterface(nullptr);
    }

    // On the machine's clock, one frame a second: destruction wakes the pacing wait and
    // finishes the thread instead of abandoning it.
    void destroyedWhilePlaying()
    {
        RecordingDisplay display;
        ScriptedControl control;
        auto thread = std::make_unique<MediaPlayerThread>(nullptr, &display, &display);
        control.rate = Media::FrameRate(1, 1, false);
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(1000, 2));
        thread->setControlInterface(&control);
        thread->addCommand(speedCommand(1));
        QTRY_VERIFY(input->pos() >= 2);
        QVERIFY(thread->isRunning());
        thread.reset();
        QVERIFY(m_audio->log.entries().filter("push").size() >= 1);
    }

private:
    // Attached, paused and held inside its idle wait.
    void parkWith(ScriptedControl *control)
    {
        m_thread->setControlInterface(control);
        m_clock->hold();
        QTRY_VERIFY(m_clock->isHeld());
    }

    QTemporaryDir m_settings;
    std::unique_ptr<RecordingAudioSystem> m_audio;
    std::unique_ptr<RecordingDisplay> m_display;
    ScriptedPlayerClock *m_clock = nullptr;
    std::unique_ptr<MediaPlayerThread> m_thread;
};

QTEST_GUILESS_MAIN(TestMediaPlayerThread)
#include "tst_mediaplayerthread.moc"
