// The logging preview playing a sequence of a real clip in a real window, with the program's own
// players: the time it reports, which logging takes for an entry's in point, is the time of the
// picture on screen while playing and at the end, where the last picture shows. The pictures
// carry their frame numbers, which the test reads back from the display.
#include "FixtureResources.h"
#include "RealWindows.h"
#include "ScriptedModalCalls.h"
#include "SequenceTestClips.h"
#include "ShareMediaSpace.h"
#include "playback/NumberedClip.h"

#include "app/preview/LoggingPreview.h"
#include "media/registration/MediaReading.h"
#include "model/mounts/MediaSpaceProvider.h"
#include "playback/players/MediaPlayerWidget.h"
#include "ui/preview/Preview.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/widgets/ImageButton.h"
#include "util/settings/Settings.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using NumberedClip::numberOf;

namespace {
const int clipFrames = 60;
const QUuid spaceId(QStringLiteral("{8e2d7c41-0b6a-4f3e-a5d9-61c4b2e0f7a3}"));
} // namespace

class TestLoggingPreviewPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reportedTimeIsThatOfThePicture();

private:
    QTemporaryDir m_dir;
};

void TestLoggingPreviewPlayback::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real window system");
    QVERIFY(m_dir.isValid());
    Settings::setConfFile(m_dir.filePath("zuredi.conf"));
    FixtureResources::install();
    Media::registerMediaReading();
    const QString root = m_dir.filePath("mount-root");
    QVERIFY(QDir().mkpath(root + "/share"));
    Settings::instance()->setValue(Settings::Key("mediaspaces/mount-root"), root, Settings::MemoryStore);
    QVERIFY(NumberedClip::make(QStringLiteral(ZUREDI_FFMPEG), root + "/share/numbered.mov", clipFrames));
    SequenceTest::installShareSpace(spaceId, QStringLiteral("share"));
}

void TestLoggingPreviewPlayback::cleanupTestCase()
{
    MountUtils::MediaSpaceProvider::install({});
}

void TestLoggingPreviewPlayback::reportedTimeIsThatOfThePicture()
{
    ScriptedModalCalls calls;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QGraphicsScene scene;
    auto *view = new QGraphicsView(&scene, &window);
    view->setFixedHeight(55);
    layout->addWidget(view);
    auto *slider = new TimelineSlider(&scene);
    auto *panel = new Logging::Preview(slider, &window, nullptr, &calls);
    layout->addWidget(panel);
    window.resize(480, 420);
    QVERIFY(RealWindows::showActive(&window));
    auto *pictures = panel->findChild<MediaPlayerWidget *>("mediaPlayerWidget");
    QVERIFY(pictures);

    SequenceTest::ClipSpec spec;
    spec.id = 9401;
    spec.name = QStringLiteral("numbered");
    spec.start = 90000; // 01:00:00:00
    spec.frames = clipFrames;
    spec.type = Util::FileType::mov();
    spec.space = spaceId;
    spec.path = QStringLiteral("numbered.mov");
    spec.size = Media::FrameSize(320, 180);
    Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
    sequence->insertEntry(SequenceTest::makeClip(spec), SequenceTest::frame(spec.start),
        SequenceTest::frame(spec.start + clipFrames - 1), -1);
    panel->setSequence(sequence);
    PreviewInterface *player = panel->previewInterface();
    QVERIFY(player);
    // The clip's player is made in the background; until then a placeholder shows, black as the
    // first picture but for its text across the middle.
    const auto placeholder = [](const QImage &image) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, image.height() / 2)) > 128)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(
        numberOf(pictures->getImage()) == 0 && !placeholder(pictures->getImage()) && !panel->currentTime().isNull(),
        20000);
    const Media::Timecode start = panel->currentTime();

    // With every time the panel shows: that time, the picture then and the player's own time.
    struct Sample
    {
        int shown;
        int picture;
        int player;
    };
    QList<Sample> samples;
    auto frameOf = [&](const Media::Timecode &time) { return int(time.totalFrames() - start.totalFrames()); };
    connect(panel->controller(), &::Preview::currentTimeChanged, this, [&] {
        samples << Sample {
            frameOf(panel->currentTime()), numberOf(pictures->getImage()), frameOf(player->currentTime())};
    });

    auto *play = panel->findChild<ImageButton *>("play");
    QTRY_VERIFY(play->isEnabled());
    RealWindows::click(play);
    QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), 60000);
    QTRY_COMPARE(player->state(), PreviewInterface::Stopped);
    QCoreApplication::processEvents();

    QVERIFY(samples.size() > clipFrames / 2);
    QStringList described;
    bool together = true;
    bool playerNotBehind = true;
    for (const Sample &sample : qAsConst(samples)) {
        described << QStringLiteral("%1/%2/%3").arg(sample.shown).arg(sample.picture).arg(sample.player);
        together = together && sample.picture == sample.shown;
        // A late GUI thread takes a time while the player has moved on already.
        playerNotBehind = playerNotBehind && sample.player >= sample.shown;
    }
    QVERIFY2(together, qPrintable(described.join(QLatin1Char(' '))));
    QVERIFY2(playerNotBehind, qPrintable(described.join(QLatin1Char(' '))));
    // The last picture shows and the times stop on it.
    QCOMPARE(numberOf(pictures->getImage()), clipFrames - 1);
    QCOMPARE(panel->currentTime(), start + (clipFrames - 1));
    QCOMPARE(player->currentTime(), start + (clipFrames - 1));
    QVERIFY(calls.boxes().isEmpty());
    delete slider;
}

QTEST_MAIN(TestLoggingPreviewPlayback)
#include "tst_loggingpreview_playback_window.moc"
