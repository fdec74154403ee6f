// Play in real windows, on either display: the time the player reports while playing, when it
// stops and at the end of the clip is the time of the picture on screen, whose number the test
// reads back from the picture itself.
#include "media/registration/MediaReading.h"
#include "model/mounts/MediaSpaceProvider.h"
#include "playback/players/LocalFilePlayer.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/SequencePlayer.h"
#include "playback/players/ShowFrameEvent.h"
#include "util/settings/Settings.h"

#include "SequenceTestClips.h"
#include "ShareMediaSpace.h"
#include "playback/NumberedClip.h"

#include <QGLFormat>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using NumberedClip::numberOf;
using SequenceTest::ClipSpec;
using SequenceTest::frame;

namespace {
const int clipFrames = 100;
const qint64 clipStart = 900000; // 10:00:00:00
const QUuid spaceId(QStringLiteral("{3b0f1d52-6a3e-4c1b-9f57-2d8e6c4a7b10}"));

// What the preview does with the player thread's reports, and a look at the screen with each:
// the time it would show, the picture on the display then and the control's own time (the
// time logging takes), all as frames of the clip.
class Sampler : public QObject
{
public:
    struct Sample
    {
        int shown = -1; // the time reported
        int picture = -1;
        int control = -1;
    };

    Sampler(MediaPlayerWidget *widget, ControlInterface *control)
        : m_widget(widget)
        , m_control(control)
    {
        widget->installEventFilter(this);
    }

    int clipFrame(const Media::Timecode &time) const
    {
        return time.isNull() ? -1 : int(time.totalFrames() - m_control->startTime().totalFrames());
    }
    Sample now() const { return {shown, numberOf(m_widget->getImage()), clipFrame(m_control->currentTime())}; }

    QList<Sample> samples;
    int shown = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == ShowFrameEvent::eventType) {
            // The type is QEvent::User, which other code may post too.
            if (const auto *frame = dynamic_cast<ShowFrameEvent *>(event)) {
                shown = clipFrame(frame->timecode());
                samples << now();
            }
        }
        return false;
    }

private:
    MediaPlayerWidget *m_widget;
    ControlInterface *m_control;
};

// "time/picture/control" for each sample.
QByteArray describe(const QList<Sampler::Sample> &samples)
{
    QStringList parts;
    for (const Sampler::Sample &sample : samples)
        parts << QStringLiteral("%1/%2/%3").arg(sample.shown).arg(sample.picture).arg(sample.control);
    return parts.join(QLatin1Char(' ')).toLatin1();
}
} // namespace

class TestPlaybackSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void playShowsTheTimeOfThePicture_data();
    void playShowsTheTimeOfThePicture();
    void stopAndStepKeepThePicture_data();
    void stopAndStepKeepThePicture();

private:
    struct Player
    {
        std::unique_ptr<MediaPlayerWidget> widget;
        std::unique_ptr<FilePlayer> control;
    };
    // Shown in a window, attached and at the clip's first frame.
    bool open(Player &player, bool openGL, bool sequence);
    void playerTable();

    QTemporaryDir m_dir;
    int m_nextClip = 9300;
};

void TestPlaybackSync::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real window system");
    QVERIFY(m_dir.isValid());
    Settings::setConfFile(m_dir.filePath("zuredi.conf"));
    Settings::instance()->setValue(Settings::Key("async-players"), false, Settings::MemoryStore);
    Media::registerMediaReading();
    const QString root = m_dir.filePath("mount-root");
    QVERIFY(QDir().mkpath(root + "/share"));
    Settings::instance()->setValue(Settings::Key("mediaspaces/mount-root"), root, Settings::MemoryStore);
    QVERIFY(NumberedClip::make(QStringLiteral(ZUREDI_FFMPEG), root + "/share/numbered.mov", clipFrames));
    SequenceTest::installShareSpace(spaceId, QStringLiteral("share"));
}

void TestPlaybackSync::cleanupTestCase()
{
    MountUtils::MediaSpaceProvider::install({});
}

void TestPlaybackSync::playerTable()
{
    QTest::addColumn<bool>("openGL");
    QTest::addColumn<bool>("sequence");
    QTest::newRow("sequence, OpenGL") << true << true;
    QTest::newRow("sequence, simple display") << false << true;
    QTest::newRow("clip, OpenGL") << true << false;
    QTest::newRow("clip, simple display") << false << false;
}

bool TestPlaybackSync::open(Player &player, bool openGL, bool sequence)
{
    MediaPlayerWidget::setOpenGLProbe([openGL] { return openGL && QGLFormat::hasOpenGL(); });
    player.widget = std::make_unique<MediaPlayerWidget>();
    player.widget->setImageScaling(true);
    player.widget->resize(320, 240);
    player.widget->show();
    if (!QTest::qWaitForWindowExposed(player.widget.get()))
        return false;
    ClipSpec spec;
    spec.id = ++m_nextClip;
    spec.name = QStringLiteral("numbered %1").arg(spec.id);
    spec.start = clipStart;
    spec.frames = clipFrames;
    spec.type = Util::FileType::mov();
    spec.space = spaceId;
    spec.path = QStringLiteral("numbered.mov");
    spec.size = Media::FrameSize(320, 180);
    const Qorm::ClipPtr clip = SequenceTest::makeClip(spec);
    if (sequence) {
        auto *played = new SequencePlayer(player.widget.get(), nullptr);
        player.control.reset(played);
        Qorm::SequencePtr cut(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        cut->insertEntry(clip, frame(clipStart), frame(clipStart + clipFrames - 1), -1);
        played->setSequence(cut);
        if (!qobject_cast<LocalFilePlayer *>(played->playerOfEntry(0)))
            return false;
    } else {
        auto *played = new LocalFilePlayer(player.widget.get(), nullptr);
        player.control.reset(played);
        played->setClip(clip, m_dir.filePath("mount-root/share/numbered.mov"), QStringList());
    }
    if (!player.control->haveInput() || player.control->duration() != clipFrames)
        return false;
    player.widget->setControlInterface(player.control.get());
    player.control->toStart();
    return QTest::qWaitFor([&] { return numberOf(player.widget->getImage()) == 0; }, 20000);
}

void TestPlaybackSync::playShowsTheTimeOfThePicture_data()
{
    playerTable();
}

// While playing, each time taken is that of the picture on the display then, whatever the GUI
// thread's delay; the control's own time is that of the picture it has given the display, which
// a late GUI thread has not taken yet. At the end the last picture stays with its time.
void TestPlaybackSync::playShowsTheTimeOfThePicture()
{
    QFETCH(bool, openGL);
    QFETCH(bool, sequence);
    Player player;
    QVERIFY(open(player, openGL, sequence));
    Sampler sampler(player.widget.get(), player.control.get());

    player.control->play();
    QTRY_VERIFY_WITH_TIMEOUT(player.control->isPlaying(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!player.control->isPlaying(), 60000);
    // The stop is reported by a state event; the pictures are all in.
    QTRY_COMPARE(player.control->state(), PreviewInterface::Stopped);
    QCoreApplication::processEvents();

    const QList<Sampler::Sample> samples = sampler.samples;
    // A GUI thread far behind skips pictures, each with its time: how many show is the load's.
    QVERIFY2(samples.size() >= 2, describe(samples).constData());
    int previous = -1;
    bool ordered = true;
    bool together = true;
    bool controlNotBehind = true;
    for (const Sampler::Sample &sample : samples) {
        ordered = ordered && sample.shown >= previous;
        previous = sample.shown;
        together = together && sample.picture == sample.shown;
        controlNotBehind = controlNotBehind && sample.control >= sample.shown;
    }
    QVERIFY2(ordered, describe(samples).constData());
    QVERIFY2(together, describe(samples).constData());
    // The player has moved on to the next picture while a late GUI thread takes this one.
    QVERIFY2(controlNotBehind, describe(samples).constData());
    // The last frame shows, with its time, and stays.
    QCOMPARE(samples.last().shown, clipFrames - 1);
    QCOMPARE(numberOf(player.widget->getImage()), clipFrames - 1);
    QCOMPARE(numberOf(player.widget->grab().toImage()), clipFrames - 1);
    QCOMPARE(player.control->currentTime(), player.control->startTime() + (clipFrames - 1));
    QCOMPARE(player.control->currentFrame(), player.control->startFrame() + clipFrames - 1);
    player.widget->setControlInterface(nullptr);
}

void TestPlaybackSync::stopAndStepKeepThePicture_data()
{
    playerTable();
}

// Stopped in the middle of play, the picture on screen stays and its time is the one reported;
// a step goes to the frame after it.
void TestPlaybackSync::stopAndStepKeepThePicture()
{
    QFETCH(bool, openGL);
    QFETCH(bool, sequence);
    Player player;
    QVERIFY(open(player, openGL, sequence));
    Sampler sampler(player.widget.get(), player.control.get());

    player.control->play();
    QTRY_VERIFY_WITH_TIMEOUT(sampler.shown >= 40, 30000);
    player.control->stop();
    QTRY_COMPARE(player.control->state(), PreviewInterface::Stopped);
    // Once the reports that were on their way are in, nothing moves.
    QTRY_VERIFY(sampler.now().shown == sampler.now().control);
    const Sampler::Sample stopped = sampler.now();
    QVERIFY(stopped.shown < clipFrames - 1);
    QCOMPARE(stopped.picture, stopped.shown);
    QCOMPARE(player.control->currentFrame(), player.control->startFrame() + stopped.shown);

    player.control->framesForward(1);
    QTRY_COMPARE(sampler.shown, stopped.shown + 1);
    QCOMPARE(sampler.now().picture, stopped.shown + 1);
    QCOMPARE(sampler.now().control, stopped.shown + 1);

    // Played again, it goes on from there.
    sampler.samples.clear();
    player.control->play();
    QTRY_VERIFY_WITH_TIMEOUT(!sampler.samples.isEmpty(), 10000);
    QCOMPARE(sampler.samples.first().shown, stopped.shown + 2);
    player.control->stop();
    QTRY_COMPARE(player.control->state(), PreviewInterface::Stopped);
    player.widget->setControlInterface(nullptr);
}

QTEST_MAIN(TestPlaybackSync)
#include "tst_playbacksync_window.moc"
