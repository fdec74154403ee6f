/*
 * Drives AudioPump and AudioPreview and checks what reaches the audio output, which positions and
 * states they report and when. Most cases run over ScriptedSystem, whose player records the queued
 * blocks; the test plays the device by setting the count heard and calling idle() itself, so
 * timing plays no part. Each case builds its audio system before its pump or preview, which find
 * it without being given it. One case puts the pump on a thread, and the last sends a proxy over
 * HTTP through the cache to openal-soft and compares the sound written. The proxy server's address
 * is set for the whole process, so cases that depend on it set it first.
 */
#include "media/readers/Reader.h"
#include "media/readers/UrlOpener.h"
#include "media/registration/MediaReading.h"
#include "playback/audio/AudioPlayer.h"
#include "playback/audio/AudioPump.h"
#include "playback/audio/AudioRangePump.h"
#include "playback/audio/AudioSystem.h"
#include "playback/audio/OpenAlSystem.h"
#include "playback/cache/ProxyFileCache.h"
#include "playback/players/AudioPreview.h"
#include "playback/players/ProxyFileServer.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/settings/Settings.h"
#include "util/thread/MessageProcessorThread.h"

#include "MediaTools.h"
#include "MessageCapture.h"
#include "SequenceTestClips.h"
#include "TestFileServer.h"
#include "TestHelpers.h"
#include "playback/WaveFile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <memory>

using SequenceTest::ClipSpec;
using SequenceTest::makeClip;

namespace {
// The made files, the expected positions and the wave device all share this rate. Positions
// written out below, such as 59040 or 480000, hold for it alone.
constexpr int rate = 48000;

// A player whose count of sample sets heard the test sets; once stopped it counts everything
// queued as played, as the OpenAL player does.
class ScriptedPlayer : public AudioPlayer
{
public:
    bool init() override { return true; }
    // Notes each block's length and its first sample in the first channel; an empty block counts
    // as 0 because it has no sample to read.
    void push(Media::InterleavedAudio audio) override
    {
        blocks << audio.sampleSetCount();
        firstSamples << (audio.sampleSetCount() > 0 ? audio.getSample(0, 0) : 0);
        queued += audio.sampleSetCount();
    }
    void play() override { ++plays; }
    // Marks everything queued as heard and returns that total, from which the pump takes its
    // position after a stop.
    qint64 stop() override
    {
        ++stops;
        played = queued.load();
        return queued.load();
    }
    void blockingPlayToFinishThenStop() override { }
    qint64 sampleSetsPlayed() const override { return played.load(); }
    void autoPlayAtPacketCount(int) override { }

    // These lists grow over the player's whole life, across stops, so a second run's blocks follow
    // the first's. They are plain lists: read them when no pump thread is queuing.
    QList<int> blocks;
    QList<int> firstSamples;
    // Read by the test while a pump thread queues.
    std::atomic<qint64> queued {0};
    // Set by the test to say how much has been heard; until then nothing counts as played, however
    // much is queued.
    std::atomic<qint64> played {0};
    int plays = 0;
    int stops = 0;
};

class ScriptedSystem : public AudioSystem
{
public:
    AudioPlayer *createPlayer(const Media::AudioSpec &) override { return createUniversalPlayer(); }
    // Keeps a plain pointer to the newest player and deletes nothing itself, so last is good for
    // as long as that player lives.
    AudioPlayer *createUniversalPlayer() override { return last = new ScriptedPlayer; }
    ScriptedPlayer *last = nullptr;
};

Rational seconds(const QVariant &value)
{
    return value.value<Rational>();
}

} // namespace

class TestAudioPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Keeps cached files inside the temporary directory instead of the user's own cache. It
        // has to be set before a case makes a cache.
        qputenv("XDG_CACHE_HOME", m_dir.filePath("cache").toUtf8());
        Settings::setConfFile(m_dir.filePath("zuredi.conf"));
        Media::registerMediaReading();
        // Sound only, 16-bit PCM in a movie, of the lengths the cases need.
        for (const auto &file : {qMakePair(QString("5000.mov"), 5000), qMakePair(QString("2500.mov"), 2500),
                 qMakePair(QString("long.mov"), 12 * rate)})
            QVERIFY(makeSound(m_dir.filePath(file.first), file.second, 1));
        QVERIFY(makeSound(m_dir.filePath("stereo.mov"), rate / 2, 2));
        // A movie with pictures and no sound, for the pump's warning about a file without an audio
        // stream.
        QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {"testsrc=size=64x48:rate=25:duration=0.2"},
            {"-c:v", "mjpeg", "-f", "mov"}, m_dir.filePath("silent.mov")));
        // The signal spies store arguments as QVariant, and calls by name look types up by name;
        // both need these types registered.
        qRegisterMetaType<Rational>();
        qRegisterMetaType<Media::AudioLevels>();
    }
    void cleanupTestCase() { Media::Reader::setUrlOpener(new Media::UrlOpener); }

    void blocksToTheEnd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("blocks");
        QTest::newRow("5000") << "5000.mov" << QList<int> {1000, 1000, 1000, 1000, 1000};
        // Blocks hold 1000 sample sets, and the last takes what is left: 2500 gives 1000, 1000 and
        // 500.
        QTest::newRow("remainder") << "2500.mov" << QList<int> {1000, 1000, 500};
    }
    void blocksToTheEnd()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, blocks);
        ScriptedSystem system;
        AudioPump pump;
        QSignalSpy ends(&pump, &AudioPump::reachedEnd);
        pump.setFile(url(file));
        QVERIFY(pump.hasFile());
        pump.play();
        // A single call queues the whole file, as 5000 sample sets stay below the lead the pump
        // keeps.
        pump.idle();
        QCOMPARE(system.last->blocks, blocks);
        QCOMPARE(system.last->plays, 1);
        pump.idle();
        // Everything is queued but nothing heard yet. The end may not be reported now, or the
        // sound would be cut off before it was played.
        QCOMPARE(ends.count(), 0);
        system.last->played = system.last->queued.load();
        pump.idle();
        QCOMPARE(ends.count(), 1);
        QVERIFY(!pump.isPlaying());
        QCOMPARE(pump.position(), system.last->queued.load());
    }

    void seekPositions_data()
    {
        QTest::addColumn<Rational>("time");
        QTest::addColumn<qint64>("position");
        // Times are cut to hundredths of a second, 480 sample sets each: 1.234 s becomes 1.23 s,
        // 1.23 x 48000 = 59040, and a third becomes 0.33 s, 15840.
        QTest::newRow("1.234 s") << Rational(1234, 1000, true) << qint64(59040);
        QTest::newRow("10 s") << Rational(10) << qint64(480000);
        QTest::newRow("a third") << Rational(1, 3, false) << qint64(15840);
    }
    void seekPositions()
    {
        QFETCH(Rational, time);
        QFETCH(qint64, position);
        ScriptedSystem system;
        AudioPump pump;
        QSignalSpy times(&pump, &AudioPump::playingTime);
        pump.setFile(url("long.mov"));
        pump.seek(time);
        QCOMPARE(pump.position(), position);
        QCOMPARE(times.count(), 1);
        // The signal carries the time really reached, not the one asked for.
        QCOMPARE(seconds(times.at(0).at(0)), Rational::make64(position, rate));
        pump.seek(time);
        // A seek to where the pump already stands is not announced again.
        QCOMPARE(times.count(), 1);
    }

    void playAfterASeek()
    {
        ScriptedSystem system;
        AudioPump pump;
        QSignalSpy times(&pump, &AudioPump::playingTime);
        pump.setFile(url("long.mov"));
        pump.seek(Rational(10));
        times.clear();
        pump.play();
        pump.idle();
        // Queuing isn't playing: no time is reported while the player has heard nothing.
        QCOMPARE(times.count(), 0);
        // The player stays just over 12,000 sample sets ahead.
        QCOMPARE(system.last->queued.load(), qint64(13000));
        // A tenth of a second has been heard. Blocks are added until more than 12000 sample sets
        // lie ahead: 16000 - 4800 = 11200 is too few, 17000 - 4800 = 12200 is enough.
        system.last->played = 4800;
        pump.idle();
        QCOMPARE(times.count(), 1);
        QCOMPARE(seconds(times.at(0).at(0)), Rational::make64(480000 + 4800, rate));
        QCOMPARE(system.last->queued.load(), qint64(17000));

        // Refused while playing.
        {
            MessageCapture capture;
            pump.seek(Rational(1));
            QCOMPARE(capture.count(QtWarningMsg, "AudioPump::seek: won't seek while playing"), 1);
        }
        // A stop moves to everything queued, not to what was heard.
        pump.stop();
        // Counted from the seek: 10 s is 480000, plus the 17000 queued.
        QCOMPARE(pump.position(), qint64(480000 + 17000));
        QVERIFY(!pump.isPlaying());
    }

    void userLevels()
    {
        ScriptedSystem system;
        AudioPump pump;
        QSignalSpy levels(&pump, &AudioPump::levels);
        pump.setFile(url("5000.mov"));
        pump.play();
        pump.idle();
        // The second block's first sample, without gain. The same place in the file comes up again
        // at index 6, after the five blocks of the first run.
        const int unscaled = system.last->firstSamples.at(1);
        QVERIFY(unscaled != 0);
        pump.stop();
        pump.seek(Rational(0));
        pump.setUserLevels(Media::AudioLevels(1, 0.5));
        pump.play();
        // The comparison allows one step because halving an odd sample has to round.
        pump.idle();
        // Only the blocks queued afterwards are scaled; the levels are those before the gains.
        QVERIFY(qAbs(system.last->firstSamples.at(6) - unscaled / 2) <= 1);
        // Ten blocks were queued in two runs, yet there are two signals: levels come once for each
        // call of idle() here, not for each block.
        QCOMPARE(levels.count(), 2);
        const Media::AudioLevels measured = levels.at(1).at(0).value<Media::AudioLevels>();
        QVERIFY(measured.channel(0) > 0.4);
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no sound") << "silent.mov"
                                  << "AudioPump: no audio stream in";
        // An empty text means that no particular warning is expected for this file.
        QTest::newRow("missing") << "absent.mov"
                                 << "";
    }
    void unreadableFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, warning);
        ScriptedSystem system;
        AudioPump pump;
        MessageCapture capture;
        pump.setFile(url(file));
        QVERIFY(!pump.hasFile());
        if (!warning.isEmpty())
            QCOMPARE(capture.count(QtWarningMsg, warning), 1);
        pump.play();
        QCOMPARE(capture.count(QtWarningMsg, "AudioPump: play with no file"), 1);
        // Without a file there is nowhere to go, so the position stays at 0.
        pump.seek(Rational(1));
        QCOMPARE(pump.position(), qint64(0));
    }

    void messagesInOrder()
    {
        ScriptedSystem system;
        // Made with new because the thread takes the pump over and deletes it at its end; a second
        // delete here would be an error.
        auto *pump = new AudioPump;
        QSignalSpy times(pump, &AudioPump::playingTime);
        QSignalSpy ends(pump, &AudioPump::reachedEnd);
        {
            Thread::MessageProcessorThread<AudioPump> thread(pump);
            QCOMPARE(pump->thread(), &thread);
            // The order matters: a seek before the file is set would do nothing, and one after
            // play would be refused.
            thread.postCall(&AudioPump::setFile, url("5000.mov"));
            thread.postCall(&AudioPump::seek, Rational(1, 100, false));
            thread.postCall(&AudioPump::play);
            QTRY_COMPARE(times.count(), 1);
            // The seek skipped a hundredth of a second, 480 sample sets, so 4520 are left to
            // queue. The counter is atomic because the pump's thread writes it while this one
            // waits.
            QTRY_VERIFY(system.last->queued == 5000 - 480);
            system.last->played = system.last->queued.load();
            QTRY_COMPARE(ends.count(), 1);
        }
        // The pump went with its thread.
    }

    // The preview's states and requests, over the scripted output.
    void previewStates()
    {
        ScriptedSystem system;
        // A clip becomes valid once there is an address to fetch from; this case serves nothing on
        // that port.
        ProxyFileServer::set({QHostAddress::LocalHost, 1});
        AudioPreview preview(nullptr);
        QSignalSpy states(&preview, &PreviewInterface::stateChanged);
        {
            MessageCapture capture;
            preview.play();
            preview.stop();
            // Both calls end in the same message: stop is refused just as play is while there is
            // no clip.
            QCOMPARE(capture.count(QtWarningMsg, "AudioPreview: won't play while invalid"), 2);
        }
        QCOMPARE(preview.state(), PreviewInterface::Invalid);
        QCOMPARE(states.count(), 0);

        ClipSpec spec;
        spec.id = 9101;
        spec.proxy = QStringLiteral("sound.mov");
        preview.setClip(makeClip(spec));
        QCOMPARE(preview.state(), PreviewInterface::Stopped);
        QCOMPARE(states.count(), 1);
        preview.setClip(makeClip(spec));
        // Setting the same clip again while stopped changes nothing and sends no signal.
        QCOMPARE(states.count(), 1);
        preview.play();
        QCOMPARE(preview.speed(), 1.0);
        QVERIFY(preview.isPlaying());
        preview.setClip(makeClip(spec));
        // While playing, the same clip set again does stop the preview: the signals are the first
        // stop, the play and this stop.
        QCOMPARE(states.count(), 3);
        QCOMPARE(states.at(2).at(0).value<PreviewInterface::State>(), PreviewInterface::Stopped);
        QCOMPARE(preview.speed(), 0.0);
        preview.setClip(Qorm::ClipPtr());
        QCOMPARE(preview.state(), PreviewInterface::Invalid);

        QVERIFY(!preview.canRecord());
        QVERIFY(preview.haveTransportControl());
        QVERIFY(!preview.isRecording());
        // A second capture, so that the counts below start from zero. Calls that a sound preview
        // can't serve warn and return an empty or false result.
        MessageCapture capture;
        QVERIFY(preview.getImage().isNull());
        QVERIFY(!preview.startRecord());
        preview.rewind();
        preview.toStart();
        QCOMPARE(capture.count(QtWarningMsg, "AudioPreview::getImage called"), 1);
        QCOMPARE(capture.count(QtWarningMsg, "AudioPreview::startRecord called"), 1);
        QCOMPARE(capture.count(QtWarningMsg, "TODO AudioPreview::rewind"), 1);
        QCOMPARE(capture.count(QtWarningMsg, "AudioPreview::toStart with no clip"), 1);
    }

    void previewWithoutServer()
    {
        ScriptedSystem system;
        ProxyFileServer::set({});
        // The address has two sources, and both are emptied here. Clearing just the first could
        // leave one found through the service monitor.
        ServiceMonitor::instance()->setOverrideHost(Qorm::FilesHttpService, QHostAddress());
        AudioPreview preview(nullptr);
        ClipSpec spec;
        spec.id = 9102;
        spec.proxy = QStringLiteral("sound.mov");
        MessageCapture capture;
        preview.setClip(makeClip(spec));
        QCOMPARE(capture.count(QtWarningMsg, "AudioPreview::setClip: address of proxy file server is empty"), 1);
        QCOMPARE(preview.state(), PreviewInterface::Invalid);
    }

    // Seeks to clip times: the clip's start is the proxy's first sample.
    void previewSeeks_data()
    {
        QTest::addColumn<qint64>("clipStart");
        QTest::addColumn<QString>("call");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<Rational>("time");
        // Seeks take clip frames at 25 fps: frame 250 is 10 s, and in a clip from 900000 frame
        // 900050 is 50 frames in, 2 s. Rows for toStart and toEnd leave the target unused.
        QTest::newRow("10 s into a clip from 0") << qint64(0) << "seek" << qint64(250) << Rational(10);
        QTest::newRow("to start of a clip at 10:00:00:00") << qint64(900000) << "toStart" << qint64(0) << Rational(0);
        // The end is the start of the last frame, not the clip's full length: frame 399 of 400
        // begins at 399 / 25 = 15.96 s.
        QTest::newRow("to end of a clip at 10:00:00:00")
            << qint64(900000) << "toEnd" << qint64(0) << Rational(399, 25, true);
        QTest::newRow("2 s into a clip at 10:00:00:00") << qint64(900000) << "seek" << qint64(900050) << Rational(2);
    }
    void previewSeeks()
    {
        QFETCH(qint64, clipStart);
        QFETCH(QString, call);
        QFETCH(qint64, target);
        QFETCH(Rational, time);
        ScriptedSystem system;
        ProxyFileServer::set({QHostAddress::LocalHost, 1});
        AudioPreview preview(nullptr);
        ClipSpec spec;
        // Start 0 gives 9200 and start 900000 gives 10100, with toEnd one higher.
        spec.id = int(9200 + clipStart / 1000) + (call == "toEnd");
        spec.start = clipStart;
        spec.frames = 400;
        spec.proxy = QStringLiteral("sound.mov");
        preview.setClip(makeClip(spec));
        if (call == "seek")
            preview.seek(SequenceTest::frame(target));
        else
            QMetaObject::invokeMethod(&preview, call.toLatin1().constData());
        QCOMPARE(preview.time(), time);
    }

    void currentTime()
    {
        ScriptedSystem system;
        AudioPreview preview(nullptr);
        QSignalSpy times(&preview, &AudioPreview::currentTimeChanged);
        // Called by name, as the pump's signal would reach it; the type in Q_ARG has to match the
        // slot's parameter by name.
        QMetaObject::invokeMethod(&preview, "onPlayingTime", Q_ARG(Rational, Rational(12345, 1000, true)));
        QCOMPARE(times.count(), 1);
        const Media::Timecode time = preview.currentTime();
        // 12.345 s is 1234.5 hundredths and is cut, not rounded, to 1234.
        QCOMPARE(time.totalFrames(), qint64(1234));
        QCOMPARE(time.frameRate(), Media::FrameRate(100, 1, false));
    }

    // An audio-only proxy over HTTP through the cache, heard through openal-soft's wave device:
    // the file holds what ffmpeg decodes, within 2 steps of 16 bits at the device's full gain.
    void soundOfAProxy()
    {
        const QString wavePath = m_dir.filePath("heard.wav");
        const QString configuration = m_dir.filePath("alsoft.conf");
        // Turns off whatever would alter samples on their way out: limiter, dither, HRTF and
        // resampling, the last by giving the device the file's own rate. With one of them on, the
        // comparison within 2 steps could fail.
        QVERIFY(writeFile(configuration,
            QString("[general]\nchannels = stereo\nsample-type = int16\nfrequency = %1\nstereo-mode = speakers\n"
                    "stereo-encoding = panpot\noutput-limiter = false\ndither = false\nhrtf = false\n"
                    "[wave]\nfile = %2\n")
                .arg(rate)
                .arg(wavePath)
                .toUtf8()));
        // openal-soft reads these two when it starts up, so they have to be set before
        // OpenAlSystem is made.
        qputenv("ALSOFT_DRIVERS", "wave");
        qputenv("ALSOFT_CONF", QFile::encodeName(configuration));

        TestHttp::FileServer files;
        QVERIFY(files.start());
        QFile proxy(m_dir.filePath("stereo.mov"));
        QVERIFY(proxy.open(QIODevice::ReadOnly));
        files.addFile(ProxyLocation::pathForProxyFilename("stereo.mov"), proxy.readAll());
        ProxyFileServer::set({QHostAddress::LocalHost, files.port()});
        ProxyFileCache caches;

        QByteArray decoded;
        QVERIFY(TestMedia::runTool(QStringLiteral(ZUREDI_FFMPEG),
            {"-v", "error", "-i", m_dir.filePath("stereo.mov"), "-f", "s16le", "-ac", "2", "-"}, &decoded));
        // Half a second: 24000 sample sets of two channels with two bytes each, 96000 bytes.
        QCOMPARE(decoded.size(), rate / 2 * 4);
        {
            // The inner block closes the device before the wave file is read back, so that the
            // file is complete by then.
            OpenAlSystem system;
            QVERIFY(system.hasDevice());
            AudioPreview preview(nullptr);
            QSignalSpy states(&preview, &PreviewInterface::stateChanged);
            ClipSpec spec;
            spec.id = 9301;
            spec.proxy = QStringLiteral("stereo.mov");
            preview.setClip(makeClip(spec));
            preview.play();
            // The proxy is fetched, decoded and played before the preview stops by itself, so this
            // waits longer than the usual limit.
            QTRY_COMPARE_WITH_TIMEOUT(preview.state(), PreviewInterface::Stopped, 20000);
            QCOMPARE(preview.time(), Rational(1, 2, false));
        }
        const TestWave::Wave wave = TestWave::readWave(readFile(wavePath));
        QCOMPARE(wave.channels, 2);
        // The device may write silence before the sound begins. Stepping over it in pairs keeps
        // left with left; the first channel's tone starts at 0.6 x sin(1), well away from zero, so
        // the loop stops at the first real sample set.
        int start = 0;
        while (start + 1 < wave.samples.size() && wave.samples.at(start) == 0 && wave.samples.at(start + 1) == 0)
            start += 2;
        const int samples = decoded.size() / 2;
        // More may follow than was decoded, as the device can run on in silence after the end.
        QVERIFY(wave.samples.size() - start >= samples);
        int worst = 0;
        for (int i = 0; i < samples; ++i)
            worst = qMax(
                worst, qAbs(wave.samples.at(start + i) - qFromLittleEndian<qint16>(decoded.constData() + 2 * i)));
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

private:
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }
    bool makeSound(const QString &path, int sampleSets, int channels)
    {
        // Two tones, so that the channels differ; loud enough for the levels.
        return TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG),
            {QString("aevalsrc=0.6*sin(2*PI*440*t+1)|0.3*sin(2*PI*1000*t):s=%1:d=13").arg(rate)},
            {"-af", QString("atrim=end_sample=%1").arg(sampleSets), "-ac", QString::number(channels), "-c:a",
                "pcm_s16le", "-f", "mov"},
            path);
    }

    // Holds the made files, the settings, the cache and the wave file, and removes them all when
    // the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestAudioPreview)
#include "tst_audiopreview.moc"
