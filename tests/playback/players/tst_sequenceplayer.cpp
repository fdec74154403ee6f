#include "media/readers/Reader.h"
#include "media/readers/UrlOpener.h"
#include "media/registration/MediaReading.h"
#include "model/mounts/MediaSpaceProvider.h"
#include "playback/cache/ProxyCacheSettings.h"
#include "playback/cache/ProxyFileCache.h"
#include "playback/inputs/MediaInput.h"
#include "playback/players/HttpFileStreamer.h"
#include "playback/players/ImagePlayer.h"
#include "playback/players/LocalFilePlayer.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/ProxyFileServer.h"
#include "playback/players/SequencePlayer.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/settings/Settings.h"

#include "GuiGapProbe.h"
#include "MediaTools.h"
#include "MessageCapture.h"
#include "SequenceTestClips.h"
#include "ShareMediaSpace.h"
#include "TestFileServer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(ImagePlayer::Words)

using SequenceTest::ClipSpec;
using SequenceTest::frame;
using SequenceTest::makeClip;

namespace {
void setSetting(const char *key, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(key), value, Settings::MemoryStore);
}

const QUuid spaceId(QStringLiteral("{5d1c3c1e-7d3e-4a55-9a2b-0c3a1e2f4b61}"));
int nextClipId = 8000;

// A clip of 60 frames from frame 0 whose media is a test movie on the mounted space.
Qorm::ClipPtr localClip(const QString &movie = QStringLiteral("movie.mov"))
{
    ClipSpec spec;
    spec.id = ++nextClipId;
    spec.name = QStringLiteral("clip %1").arg(spec.id);
    spec.frames = 60;
    spec.type = Util::FileType::mov();
    spec.space = spaceId;
    spec.path = movie;
    return makeClip(spec);
}

// A clip nothing plays: no proxy, no media.
Qorm::ClipPtr unplayableClip()
{
    ClipSpec spec;
    spec.id = ++nextClipId;
    spec.frames = 60;
    return makeClip(spec);
}

QImage imageOf(const Media::Frame &frame)
{
    return frame.picture().convertDisplayToQImage();
}
} // namespace

class TestSequencePlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setConfFile(m_dir.filePath("zuredi.conf"));
        MediaPlayerWidget::setOpenGLProbe([] { return false; });
        Media::registerMediaReading();
        const QString root = m_dir.filePath("mount-root");
        QVERIFY(QDir().mkpath(root + "/share-a"));
        setSetting("mediaspaces/mount-root", root);
        QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {"testsrc=size=64x48:rate=25:duration=2.4"},
            {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "5"}, root + "/share-a/movie.mov"));
        QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG),
            {"testsrc=size=64x48:rate=25:duration=2.4", "sine=frequency=440:sample_rate=48000:duration=2.4"},
            {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "5", "-c:a", "pcm_s16le"},
            root + "/share-a/sounding.mov"));
        SequenceTest::installShareSpace(spaceId, QStringLiteral("share-a"));
    }
    void init()
    {
        setSetting("async-players", false);
        setSetting("preroll-players", true);
        setSetting("maximum-player-count", QVariant());
    }
    void cleanupTestCase() { MountUtils::MediaSpaceProvider::install({}); }

    void settings_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("maximum");
        QTest::newRow("default") << QVariant() << 10;
        QTest::newRow("1") << QVariant(1) << 2;
        QTest::newRow("2") << QVariant(2) << 2;
        QTest::newRow("3") << QVariant(3) << 3;
        QTest::newRow("50") << QVariant(50) << 50;
        QTest::newRow("80") << QVariant(80) << 50;
    }
    void settings()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, maximum);
        setSetting("maximum-player-count", stored);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        QCOMPARE(player.maximumPlayers(), maximum);
        QVERIFY(!player.asyncCreation());
        QVERIFY(player.preroll());
        // Without a sequence the placeholder serves.
        QVERIFY(player.haveInput());
        QCOMPARE(player.input(), player.placeholder()->input());
    }

    void invalidSequence()
    {
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        QSignalSpy states(&player, &PreviewInterface::stateChanged);
        player.setSequence(Qorm::SequencePtr(new Qorm::Sequence()));
        QCOMPARE(states.count(), 1);
        QCOMPARE(states.at(0).at(0).value<PreviewInterface::State>(), PreviewInterface::Invalid);
    }

    // Entries of 10, 20 and 5 frames cut from three clips; each serves its own offset.
    void entryArithmetic_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("clipFrame");
        QTest::newRow("last of the first") << 9 << 0 << 9 + 5;
        QTest::newRow("first of the second") << 10 << 1 << 0 + 20;
        QTest::newRow("inside the second") << 17 << 1 << 7 + 20;
        QTest::newRow("last frame") << 34 << 2 << 4 + 30;
        QTest::newRow("beyond the end clamps") << 1000 << 2 << 4 + 30;
    }
    void entryArithmetic()
    {
        QFETCH(int, position);
        QFETCH(int, entry);
        QFETCH(int, clipFrame);
        setSetting("preroll-players", false);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence = threeEntries();
        player.setSequence(sequence);
        QCOMPARE(player.duration(), qint64(35));
        QCOMPARE(player.frameRate(), SequenceTest::rate25());
        QCOMPARE(player.startFrame(), sequence->timecodeStart().totalFrames());
        QCOMPARE(player.outFrame(), player.startFrame() + 34);
        QVERIFY(qobject_cast<LocalFilePlayer *>(player.playerOfEntry(0)));

        player.seek(position, false);
        QCOMPARE(player.position(), qMin(position, 34));
        QTRY_VERIFY(qobject_cast<LocalFilePlayer *>(player.playerOfEntry(entry)));
        player.seek(position, false);
        QCOMPARE(player.playerOfEntry(entry)->position(), clipFrame);
        QCOMPARE(player.input(), player.playerOfEntry(entry)->input());
    }

    void placeholderBeyondTheEntries()
    {
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        player.setSequence(threeEntries());
        // A relative seek from the last frame stays on it; without entries the placeholder serves.
        player.seek(34, false);
        player.seek(5, true);
        QCOMPARE(player.position(), 34);
        player.reset();
        QCOMPARE(player.duration(), qint64(0));
        QCOMPARE(player.input(), player.placeholder()->input());
    }

    void preroll_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("nextRequested");
        QTest::newRow("50 frames left") << 10 << false;
        QTest::newRow("49 frames left") << 11 << true;
    }
    void preroll()
    {
        QFETCH(int, offset);
        QFETCH(bool, nextRequested);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        const Qorm::ClipPtr a = localClip();
        const Qorm::ClipPtr b = localClip();
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(a, frame(0), frame(59), -1);
        sequence->insertEntry(b, frame(0), frame(9), -1);
        player.setSequence(sequence);
        player.seek(offset, false);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(player.playerOfEntry(1) != nullptr, nextRequested);
    }

    void entriesOfOneClipShareAPlayer()
    {
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        const Qorm::ClipPtr clip = localClip();
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(clip, frame(0), frame(9), -1);
        sequence->insertEntry(clip, frame(30), frame(39), -1);
        player.setSequence(sequence);
        player.seek(15, false);
        QTRY_VERIFY(player.playerOfEntry(1));
        QCOMPARE(player.playerOfEntry(1), player.playerOfEntry(0));
        QCOMPARE(player.players().size(), 1);
        player.seek(15, false);
        QCOMPARE(player.playerOfEntry(1)->position(), 35);

        // The other entry still follows the clip: its growth reaches the duration.
        QSignalSpy durations(&player, &PreviewInterface::durationChanged);
        sequence->deleteEntry(sequence->entryAt(0));
        QCOMPARE(player.duration(), qint64(10));
        emit clip->valueChanged(Qorm::FieldIndexFile);
        QCOMPARE(durations.count(), 0); // nothing changed
    }

    void oldestPlayerIsEvicted()
    {
        setSetting("maximum-player-count", 2);
        setSetting("preroll-players", false);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        for (int i = 0; i < 3; ++i)
            sequence->insertEntry(localClip(), frame(0), frame(9), -1);
        player.setSequence(sequence);
        QPointer<FilePlayer> first = player.playerOfEntry(0);
        QVERIFY(first);
        for (int position : {10, 20}) {
            player.seek(position, false);
            QTRY_VERIFY(player.playerOfEntry(position / 10));
        }
        QTRY_VERIFY(!first);
        QVERIFY(!player.playerOfEntry(0));
        QCOMPARE(player.players().size(), 2);
    }

    void unplayableClipsGetTheirPlaceholder()
    {
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        const Qorm::ClipPtr clip = unplayableClip();
        sequence->insertEntry(clip, frame(0), frame(9), -1);
        player.setSequence(sequence);
        auto *image = qobject_cast<ImagePlayer *>(player.playerOfEntry(0));
        QVERIFY(image);
        QCOMPARE(image->clip(), clip);
    }

    // The placeholder of a clip whose player is being made says so; "No proxy file" shows only
    // for a clip with neither proxy nor media, and a file that does not open is told as such.
    void placeholderSaysWhy_data()
    {
        QTest::addColumn<bool>("async");
        QTest::addColumn<QString>("movie"); // empty: a clip with no media at all
        QTest::addColumn<ImagePlayer::Words>("told");
        QTest::newRow("nothing to play") << false << QString() << ImagePlayer::Words::NoProxy;
        QTest::newRow("nothing to play, made on the thread") << true << QString() << ImagePlayer::Words::NoProxy;
        QTest::newRow("a file that does not open") << false << "broken.mov" << ImagePlayer::Words::MediaUnreadable;
        QTest::newRow("a file that does not open, made on the thread")
            << true << "broken.mov" << ImagePlayer::Words::MediaUnreadable;
    }
    void placeholderSaysWhy()
    {
        QFETCH(bool, async);
        QFETCH(QString, movie);
        QFETCH(ImagePlayer::Words, told);
        setSetting("async-players", async);
        QFile broken(m_dir.filePath("mount-root/share-a/broken.mov"));
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not a movie") > 0);
        broken.close();
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(movie.isEmpty() ? unplayableClip() : localClip(movie), frame(0), frame(9), -1);
        player.setSequence(sequence);
        auto *image = qobject_cast<ImagePlayer *>(player.playerOfEntry(0));
        QVERIFY(image);
        if (async)
            QCOMPARE(image->words(), ImagePlayer::Words::Opening);
        QTRY_COMPARE(image->words(), told);
        QCOMPARE(player.playerOfEntry(0), image);
    }

    // A clip no player could be made for is tried again once its record changes: media that
    // came meanwhile plays.
    void failedClipTriedAgainWhenItChanges_data()
    {
        QTest::addColumn<bool>("async");
        QTest::newRow("made here") << false;
        QTest::newRow("made on the thread") << true;
    }
    void failedClipTriedAgainWhenItChanges()
    {
        QFETCH(bool, async);
        setSetting("async-players", async);
        const QString later = QStringLiteral("later-%1.mov").arg(async ? "thread" : "here");
        const QString path = m_dir.filePath("mount-root/share-a/" + later);
        QFile::remove(path);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        const Qorm::ClipPtr clip = localClip(later);
        sequence->insertEntry(clip, frame(0), frame(9), -1);
        player.setSequence(sequence);
        QTRY_VERIFY(qobject_cast<ImagePlayer *>(player.playerOfEntry(0))
            && qobject_cast<ImagePlayer *>(player.playerOfEntry(0))->words() == ImagePlayer::Words::NoProxy);
        QVERIFY(QFile::copy(m_dir.filePath("mount-root/share-a/movie.mov"), path));
        clip->emitValueChanged(Qorm::FieldValid);
        QTRY_VERIFY(qobject_cast<LocalFilePlayer *>(player.playerOfEntry(0)));
        // A change of a clip that plays makes no new player.
        QPointer<FilePlayer> playing = player.playerOfEntry(0);
        clip->emitValueChanged(Qorm::FieldValid);
        QCOMPARE(player.playerOfEntry(0), playing.data());
    }

    void editsKeepTheClipFrame()
    {
        setSetting("preroll-players", false);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence = threeEntries();
        player.setSequence(sequence);
        player.seek(25, false); // second entry, clip frame 35

        sequence->insertEntry(localClip(), frame(0), frame(6), 0);
        QCOMPARE(player.duration(), qint64(42));
        QCOMPARE(player.position(), 32);

        // The out point moves before the frame shown: the new last frame of the entry.
        const Qorm::SequenceEntry second = sequence->entryAt(2);
        sequence->setEntryEnd(second, frame(29), false);
        QCOMPARE(player.duration(), qint64(32));
        QCOMPARE(player.position(), 7 + 10 + 9);

        // Moving the entry first keeps the frame too.
        sequence->moveEntry(sequence->entryAt(2), 0);
        QCOMPARE(player.position(), 9);
    }

    // The thread shows the picture again when an answer differs from the one before: the answer
    // after each restore does, also when the thread asked in between (a step with no restore).
    void inSyncParity_data()
    {
        QTest::addColumn<int>("callsAfterEach");
        QTest::addColumn<QList<bool>>("answers");
        QTest::newRow("one call after each restore") << 1 << QList<bool> {false, true, false};
        QTest::newRow("a step between the restores") << 2 << QList<bool> {false, true, false, true, false, true};
    }
    void inSyncParity()
    {
        QFETCH(int, callsAfterEach);
        QFETCH(QList<bool>, answers);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence = threeEntries();
        player.setSequence(sequence);
        player.seek(3, false);
        QVERIFY(player.inSync());
        QList<bool> given;
        for (int i = 0; i < 3; ++i) {
            sequence->moveEntry(sequence->entryAt(0), 1);
            for (int call = 0; call < callsAfterEach; ++call)
                given << player.inSync();
        }
        QCOMPARE(given, answers);
    }

    // A press of play that the thread has not taken yet outlives the restore a new player makes.
    void restoreKeepsTheSpeedAskedFor()
    {
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence = threeEntries();
        player.setSequence(sequence);
        player.seek(3, false);
        widget.setSpeed(1);
        QCOMPARE(widget.speed(), 0.0);
        sequence->moveEntry(sequence->entryAt(0), 2);
        QCOMPARE(widget.requestedSpeed(), 1);
        QCOMPARE(player.position(), 20 + 5 + 3);
    }

    void pictureDelay()
    {
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(localClip(), frame(0), frame(59), -1);
        player.setSequence(sequence);

        std::unique_ptr<MediaInput> reference(MediaInput::createLocalInput(
            QUrl::fromLocalFile(m_dir.filePath("mount-root/share-a/movie.mov")), QList<QUrl>()));
        QVERIFY(reference->init());
        QList<QImage> pictures;
        for (int i = 0; i < 12; ++i) {
            QVERIFY(reference->seek(i));
            pictures << imageOf(reference->getFrame());
        }
        QVERIFY(pictures.at(0) != pictures.at(1));

        player.setInputSpeed(1.0);
        for (int i = 0; i < 12; ++i) {
            player.seek(i, false);
            const QImage shown = imageOf(player.getFrame());
            QVERIFY2(shown == pictures.at(qMax(0, i - 7)), qPrintable(QString::number(i)));
            // The position reported is that of the picture; reading is ahead.
            QCOMPARE(player.shownPosition(), qMax(0, i - 7));
            QCOMPARE(player.currentFrame(), player.startFrame() + qMax(0, i - 7));
            QCOMPARE(player.position(), i);
        }
        // Any other speed shows the frame itself.
        player.setInputSpeed(2.0);
        player.seek(11, false);
        QVERIFY(imageOf(player.getFrame()) == pictures.at(11));
        QCOMPARE(player.shownPosition(), 11);
    }

    // When normal play ends by a step or a pause, the next speed starts from the picture shown,
    // not from where reading was.
    void leavingNormalPlayKeepsThePicture_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        QTest::newRow("paused") << 0.0 << 0 << 4;
        QTest::newRow("fast forward") << 2.0 << 2 << 4;
        QTest::newRow("backwards") << -1.0 << -1 << 4;
    }
    void leavingNormalPlayKeepsThePicture()
    {
        QFETCH(double, speed);
        QFETCH(int, step);
        QFETCH(int, expected);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(localClip(), frame(0), frame(59), -1);
        player.setSequence(sequence);
        QList<QImage> pictures = picturesOfTheMovie(14);

        player.setInputSpeed(1.0);
        player.seek(0, false);
        player.getFrame();
        for (int i = 1; i < 12; ++i) {
            player.seek(1, true);
            player.getFrame();
        }
        QCOMPARE(player.shownPosition(), 4);
        player.setInputSpeed(speed);
        if (step != 0)
            player.seek(step, true);
        QVERIFY(imageOf(player.getFrame()) == pictures.at(expected));
        QCOMPARE(player.position(), expected);
        QCOMPARE(player.shownPosition(), expected);
        // And goes on from there.
        if (step != 0) {
            player.seek(step, true);
            QVERIFY(imageOf(player.getFrame()) == pictures.at(expected + step));
            QCOMPARE(player.shownPosition(), expected + step);
        }
    }

    // The picture at a time, read in the background whatever the player shows meanwhile: the
    // frame of the entry's clip at that place, by the sequence and by the entry's own player;
    // a time no entry covers, or none at all, is told as no picture.
    void readsThePictureAtATime_data()
    {
        QTest::addColumn<int>("position"); // in the sequence
        QTest::addColumn<int>("shown"); // where the player is meanwhile
        QTest::addColumn<int>("frame"); // of the movie; -1 for no picture
        QTest::newRow("first entry") << 3 << 3 << 8;
        QTest::newRow("first entry, shown elsewhere") << 3 << 9 << 8;
        QTest::newRow("second entry") << 12 << 12 << 22;
        QTest::newRow("second entry, while the first shows") << 12 << 0 << 22;
        QTest::newRow("past the end") << 40 << 0 << -1;
    }
    void readsThePictureAtATime()
    {
        QFETCH(int, position);
        QFETCH(int, shown);
        QFETCH(int, frame);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        player.setSequence(threeEntries());
        const QList<QImage> pictures = picturesOfTheMovie(40);
        QCOMPARE(pictures.size(), 40);
        // The entry's player, made as the player gets there.
        const int entry = position < 10 ? 0 : 1;
        player.seek(frame < 0 ? 0 : position, false);
        QTRY_VERIFY(player.playerOfEntry(entry));
        player.seek(frame < 0 ? 0 : position, false);
        player.getFrame();
        const Media::Timecode time = Media::Timecode::fromFrameCount(
            player.startFrame() + position, player.frameRate().isNull() ? SequenceTest::rate25() : player.frameRate());
        QSignalSpy read(&player, &PreviewInterface::pictureRead);
        player.readPicture(time);
        player.seek(shown, false);
        player.getFrame();
        QTRY_COMPARE(read.count(), 1);
        QCOMPARE(read.at(0).at(0).value<Media::Timecode>(), time);
        const QImage picture = read.at(0).at(1).value<QImage>();
        if (frame < 0) {
            QVERIFY(picture.isNull());
            return;
        }
        QVERIFY(picture == pictures.at(frame));

        // The entry's own player reads the frame of its clip at its own times.
        FilePlayer *own = player.playerOfEntry(entry);
        QVERIFY(own && own->haveInput());
        QSignalSpy ownRead(own, &PreviewInterface::pictureRead);
        own->readPicture(Media::Timecode::fromFrameCount(own->startFrame() + frame, own->frameRate()));
        QTRY_COMPARE(ownRead.count(), 1);
        QVERIFY(ownRead.at(0).at(1).value<QImage>() == pictures.at(frame));
        own->readPicture(Media::Timecode());
        QTRY_COMPARE(ownRead.count(), 2);
        QVERIFY(ownRead.at(1).at(1).value<QImage>().isNull());
    }

    // Where reading stops, at the end, the pictures read ahead still come one a frame, each with
    // its position and in silence, up to the last one read, which stays.
    void delayedPicturesDrainAtTheEnd()
    {
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(localClip(QStringLiteral("sounding.mov")), frame(0), frame(11), -1);
        player.setSequence(sequence);
        QCOMPARE(player.duration(), qint64(12));
        const QList<QImage> pictures = picturesOfTheMovie(12, QStringLiteral("sounding.mov"));

        player.setInputSpeed(1.0);
        player.seek(0, false);
        QVERIFY(player.getFrame().audio().channelCount() > 0);
        for (int i = 1; i < 12; ++i) {
            player.seek(1, true);
            player.getFrame();
        }
        QCOMPARE(player.position(), 11);
        QCOMPARE(player.shownPosition(), 4);
        for (int shown = 5; shown <= 12; ++shown) {
            // The seek of the next frame goes no further than the last.
            player.seek(1, true);
            QCOMPARE(player.position(), 11);
            const Media::Frame frame = player.getFrame();
            QVERIFY2(imageOf(frame) == pictures.at(qMin(shown, 11)), qPrintable(QString::number(shown)));
            QCOMPARE(player.shownPosition(), qMin(shown, 11));
            const Media::InterleavedAudio audio = frame.audio();
            QVERIFY(audio.channelCount() > 0 && audio.sampleSetCount() > 0);
            bool silent = true;
            for (int s = 0; s < audio.sampleSetCount(); ++s)
                for (int c = 0; c < audio.channelCount(); ++c)
                    silent = silent && audio.getSample(s, c) == 0;
            QVERIFY(silent);
        }
    }

    void asynchronousCreation()
    {
        setSetting("async-players", true);
        MediaPlayerWidget widget;
        auto player = std::make_unique<SequencePlayer>(&widget, nullptr);
        QVERIFY(player->asyncCreation());
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(localClip(), frame(0), frame(9), -1);
        player->setSequence(sequence);
        // The placeholder first, then the player the thread made.
        QVERIFY(qobject_cast<ImagePlayer *>(player->playerOfEntry(0)));
        QTRY_VERIFY(qobject_cast<LocalFilePlayer *>(player->playerOfEntry(0)));
        QPointer<FilePlayer> made = player->playerOfEntry(0);
        QCOMPARE(made->thread(), QCoreApplication::instance()->thread());

        // Destroyed without a reset: its players go with it, and the running creation thread
        // is stopped and waited for.
        player.reset();
        QVERIFY(!made);
    }

    // The player thread uses a frame after the mutex is let go, while the GUI thread may delete
    // the player that gave it: the placeholder once the clip's own player is made, the clip's
    // player once the sequence changes. The frame stays whole until the next read.
    void framesOutliveThePlayerThatGaveThem_data()
    {
        QTest::addColumn<double>("speed");
        QTest::newRow("paused") << 0.0;
        QTest::newRow("normal") << 1.0;
        QTest::newRow("fast forward") << 2.0;
    }
    void framesOutliveThePlayerThatGaveThem()
    {
        QFETCH(double, speed);
        setSetting("async-players", true);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(localClip(QStringLiteral("sounding.mov")), frame(0), frame(59), -1);
        player.setSequence(sequence);
        player.setInputSpeed(speed);

        QPointer<FilePlayer> placeholder = player.playerOfEntry(0);
        QVERIFY(qobject_cast<ImagePlayer *>(placeholder.data()));
        const Media::Frame held = player.getFrame();
        QVERIFY(!held.isNull());
        const QImage before = imageOf(held);
        QTRY_VERIFY(!placeholder);
        QVERIFY(imageOf(held) == before);

        QPointer<FilePlayer> made = player.playerOfEntry(0);
        QVERIFY(qobject_cast<LocalFilePlayer *>(made.data()));
        player.seek(10, false);
        const Media::Frame read = player.getFrame();
        QVERIFY(!read.isNull());
        const QImage picture = imageOf(read);
        const Media::InterleavedAudio audio = read.audio();
        QVERIFY(!audio.isNull() && audio.data().size() > 0);
        const QByteArray sound(audio.data().charPtr(), audio.data().size());
        player.setSequence(Qorm::SequencePtr(new Qorm::Sequence(QStringLiteral("Other"), 3)));
        QTRY_VERIFY(!made);
        QVERIFY(imageOf(read) == picture);
        QCOMPARE(QByteArray(read.audio().data().charPtr(), read.audio().data().size()), sound);
    }

    // Whether the picture given last is a card (the clip's "Opening..." while its player is made)
    // or a frame of the clip, picture by picture, also while normal play gives pictures read
    // earlier.
    void cardsAreToldFromFrames_data() { framesOutliveThePlayerThatGaveThem_data(); }
    void cardsAreToldFromFrames()
    {
        QFETCH(double, speed);
        setSetting("async-players", true);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(localClip(QStringLiteral("sounding.mov")), frame(0), frame(59), -1);
        player.setSequence(sequence);
        player.setInputSpeed(speed);

        QPointer<FilePlayer> placeholder = player.playerOfEntry(0);
        QVERIFY(qobject_cast<ImagePlayer *>(placeholder.data()));
        const QImage card = imageOf(player.getFrame());
        QVERIFY(!card.isNull());
        QVERIFY(player.showsCard());
        QTRY_VERIFY(!placeholder);

        bool frameGiven = false;
        for (int i = 0; i < 20 && !frameGiven; ++i) {
            // As the player thread steps on.
            player.seek(speed == 0.0 ? 1 : int(speed), true);
            const Media::Frame given = player.getFrame();
            if (given.isNull())
                continue;
            frameGiven = imageOf(given) != card;
            QCOMPARE(player.showsCard(), !frameGiven);
        }
        QVERIFY(frameGiven);
    }

    void destroyedWhileCreating()
    {
        setSetting("async-players", true);
        MediaPlayerWidget widget;
        {
            SequencePlayer player(&widget, nullptr);
            Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
            for (int i = 0; i < 4; ++i)
                sequence->insertEntry(localClip(), frame(0), frame(9), -1);
            player.setSequence(sequence);
            player.seek(12, false);
            player.seek(25, false);
            QCoreApplication::processEvents();
        }
    }

    // A player whose making outlasts the 2 s the creation thread was once given: destroying the
    // sequence player ends it instead of destroying a running thread (which aborts).
    void destroyedWhileCreatingSlowly()
    {
        setSetting("async-players", true);
        TestHttp::FileServer files;
        QVERIFY(files.start());
        TestHttp::FileServer::Faults slow;
        slow.delayMs = 2100;
        files.setFaults(slow);
        ProxyFileServer::set({QHostAddress::LocalHost, files.port()});
        ProxyFileCache caches;
        MediaPlayerWidget widget;
        {
            SequencePlayer player(&widget, nullptr);
            ClipSpec spec;
            spec.id = ++nextClipId;
            spec.frames = 60;
            spec.proxy = QStringLiteral("slow.mov");
            Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
            sequence->insertEntry(makeClip(spec), frame(0), frame(9), -1);
            player.setSequence(sequence);
            QTRY_VERIFY(files.headCount() > 0);
        }
        QCOMPARE(files.headCount(), 1);
    }

    // A proxy server that never answers: destroying the sequence player ends the open's request
    // at once instead of waiting for its time-out, and the creation thread never reaches the
    // widget, which may go first.
    void destroyedWhileTheServerNeverAnswers_data()
    {
        QTest::addColumn<bool>("widgetFirst");
        QTest::newRow("player first") << false;
        QTest::newRow("widget first") << true;
    }
    void destroyedWhileTheServerNeverAnswers()
    {
        QFETCH(bool, widgetFirst);
        setSetting("async-players", true);
        TestHttp::FileServer files;
        QVERIFY(files.start());
        files.http().setSilent(true);
        ProxyFileServer::set({QHostAddress::LocalHost, files.port()});
        ProxyFileCache caches;
        MessageCapture quiet;
        auto widget = std::make_unique<MediaPlayerWidget>();
        auto player = std::make_unique<SequencePlayer>(widget.get(), nullptr);
        ClipSpec spec;
        spec.id = ++nextClipId;
        spec.frames = 60;
        spec.proxy = QStringLiteral("silent.mov");
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(makeClip(spec), frame(0), frame(9), -1);
        player->setSequence(sequence);
        QTRY_VERIFY(files.http().requestCount() > 0);
        if (widgetFirst)
            widget.reset();
        // A player that waited for the silent server's request would sleep until its time-out.
        GuiGapProbe probe(ProxyCacheSettings::requestTimeoutMs);
        player.reset();
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    }

    // A proxy asked for while its server is stopped: the placeholder says it is tried again, and
    // the proxy plays once the server is back. The tries go to the creation thread also where
    // players are made here, so the GUI thread never waits on the server, which answers late.
    void proxyTriedAgainWhenItsServerIsBack_data()
    {
        QTest::addColumn<bool>("async");
        QTest::newRow("made here") << false;
        QTest::newRow("made on the thread") << true;
    }
    void proxyTriedAgainWhenItsServerIsBack()
    {
        QFETCH(bool, async);
        setSetting("async-players", async);
        TestHttp::FileServer files;
        QVERIFY(files.start());
        QFile movie(m_dir.filePath("mount-root/share-a/movie.mov"));
        QVERIFY(movie.open(QIODevice::ReadOnly));
        files.addFile(ProxyLocation::pathForProxyFilename("back.mov"), movie.readAll());
        ProxyFileServer::set({QHostAddress::LocalHost, files.port()});
        ProxyFileCache caches;
        QVERIFY(files.http().setRefusing(true));
        MessageCapture quiet;
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        ClipSpec spec;
        spec.id = ++nextClipId;
        spec.frames = 60;
        spec.proxy = QStringLiteral("back.mov");
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(makeClip(spec), frame(0), frame(9), -1);
        player.setSequence(sequence);
        const auto words = [&player] {
            auto *image = qobject_cast<ImagePlayer *>(player.playerOfEntry(0));
            return image ? image->words() : ImagePlayer::Words::NoProxy;
        };
        QTRY_COMPARE(words(), ImagePlayer::Words::ProxyUnreadable);
        QVERIFY(ImagePlayer::text(ImagePlayer::Words::ProxyUnreadable).contains(QLatin1String("Trying again")));

        const int slowMs = 1000;
        TestHttp::FileServer::Faults slow;
        slow.delayMs = slowMs;
        files.setFaults(slow);
        GuiGapProbe probe(slowMs);
        QVERIFY(files.http().setRefusing(false));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HttpFileStreamer *>(player.playerOfEntry(0)), 60000);
        QVERIFY(files.headCount() > 0);
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        // The placeholder it played in place of is gone.
        QCOMPARE(player.players().size(), 1);
    }

    // Played by the widget's thread: the sequence reaches its end frame.
    void playsThroughTheCuts()
    {
        setSetting("preroll-players", true);
        MediaPlayerWidget widget;
        SequencePlayer player(&widget, nullptr);
        player.setSequence(threeEntries());
        widget.resize(320, 180);
        widget.show();
        widget.setControlInterface(&player);
        widget.setSpeed(8);
        QTRY_VERIFY_WITH_TIMEOUT(player.position() == 34, 20000);
        widget.setControlInterface(nullptr);
    }

private:
    // The first pictures of a test movie, read on their own.
    QList<QImage> picturesOfTheMovie(int count, const QString &movie = QStringLiteral("movie.mov"))
    {
        std::unique_ptr<MediaInput> reference(MediaInput::createLocalInput(
            QUrl::fromLocalFile(m_dir.filePath("mount-root/share-a/" + movie)), QList<QUrl>()));
        QList<QImage> pictures;
        if (!reference->init())
            return pictures;
        for (int i = 0; i < count && reference->seek(i); ++i)
            pictures << imageOf(reference->getFrame());
        return pictures;
    }

    Qorm::SequencePtr threeEntries()
    {
        Qorm::SequencePtr sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3));
        sequence->insertEntry(localClip(), frame(5), frame(14), -1);
        sequence->insertEntry(localClip(), frame(20), frame(39), -1);
        sequence->insertEntry(localClip(), frame(30), frame(34), -1);
        return sequence;
    }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestSequencePlayer)
#include "tst_sequenceplayer.moc"
