// The preview controller over players that record their calls: which source a clip plays from
// (server proxy, card proxy, local file) with its fallbacks and messages, as one table; audio-only
// clips, sequences, live sources, images and files; modes that empty the other players; the
// aspect ratio; and the frame events it turns into time and levels.
#include "MessageCapture.h"
#include "ScriptedModalCalls.h"
#include "playback/FakePreviewPlayers.h"

#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "interchange/devices/Structure.h"
#include "interchange/devices/UnknownStructure.h"
#include "media/pictures/Picture.h"
#include "playback/players/MediaPlayerThread.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/ProxyFileServer.h"
#include "playback/players/ShowFrameEvent.h"
#include "records/assets/AudioEssenceData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/LocationData.h"
#include "records/assets/VideoEssenceData.h"
#include "ui/preview/Preview.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <utility>

namespace {

// Stands for the row's temporary folder in expected texts.
const QString rootMark = QStringLiteral("<folder>");

// With the defaults a clip has a database id and one video track but nothing to play it from.
// Setting it on the preview therefore ends in a message box, which the tests that call
// makeClip({}, ...) count and queue an Ok for.
struct ClipSpec
{
    QString name = QStringLiteral("Goal");
    int id = 42; // a database id; -1 for none
    bool proxy = false; // the server has a proxy file
    bool localFile = false; // the media file is on a local volume
    bool locations = false; // the primary file lists media-space locations
    // video and audio choose which essences makeClip adds. Sound alone, with video off and audio
    // on, is what sends a clip to the audio player.
    bool video = true;
    bool audio = false;
};

// Builds a clip in memory without touching the disk. The local path and the proxy are only named
// in the data, so a test that needs the media file to exist has to create it with
// Fixture::makeFile under the same root.
Qorm::ClipPtr makeClip(const ClipSpec &spec, const QString &root)
{
    Qorm::ClipData data;
    data.setClipID(spec.id);
    data.metaData().setClipName(spec.name);
    if (spec.proxy)
        data.setProxyFile(7, QStringLiteral("goal.mov"), Media::ProxyTypeStreaming);
    Qorm::FileLocationData location;
    // The path is fixed to card/A001C003.mov below the root. It has to agree with the name passed
    // to makeFile and with the paths in the expected call lists.
    if (spec.localFile)
        location.setLocalFile(QFileInfo(root + QStringLiteral("/card/A001C003.mov")));
    if (spec.locations)
        location.addMediaSpaceLocation(Qorm::LocationData(spec.id, 1, QStringLiteral("space"), QUuid::createUuid(),
            QString(), QString(), false, QDateTime(), QVariant()));
    const Media::FrameRate rate(25, 1, false);
    if (spec.video) {
        Qorm::VideoEssenceData video;
        video.setFrameRate(rate);
        // Start and end are 249 frames apart at 25 frames a second (9 * 25 + 24), which makes 250
        // frames, or ten seconds, with both ends counted. The audio below has the same length:
        // 480000 samples at 48000 a second.
        video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, rate));
        video.setTimecodeEnd(Media::Timecode(10, 0, 9, 24, rate));
        // The one location object goes to the video and the audio essence alike, so a clip with
        // both tracks names the same file for each.
        video.fileLocationData() = location;
        data.setVideoEssence({video});
    }
    if (spec.audio) {
        Qorm::AudioEssenceData audio(1, 1, 24, 48000, QStringLiteral("pcm"));
        audio.setSampleCount(480000);
        audio.fileLocationData() = location;
        data.setAudioEssence({audio});
    }
    // The setters above count as changes; clearing them makes the clip start out unmodified.
    data.clearDirty();
    return Qorm::ClipPtr(new Qorm::Clip(data, false));
}

// A card whose structure names a proxy file beside each video file.
class ProxyCard : public UnknownStructure
{
public:
    ProxyCard(const QDir &root, const QString &proxy)
        : UnknownStructure(root)
        , m_proxy(proxy)
    {
    }
    // Gives the same answer whichever video file is asked about, so one card folder should hold
    // one clip in a test.
    QString proxyFileForVideoFile(const QString &) const override { return m_proxy; }

private:
    QString m_proxy;
};

// Command (Qt's control modifier) held or released, as the window system reports it.
void holdCommand(QWindow *window, bool held)
{
    // The press carries the modifier and the release carries none, so after a release the
    // application sees no modifier held. Releasing without an earlier press is harmless, and
    // cleanup relies on that.
    if (held)
        QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    else
        QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
}

// One preview with its fakes, built afresh in each test. Declaration order matters: makers takes
// the address of script and preview that of widget, so those come first and, as members are
// destroyed in reverse, outlive what points to them.
struct Fixture
{
    Fixture()
        : makers(&script)
        , preview(&widget)
    {
        // With the folder known to the script, logged paths can be compared in the form
        // <root>/card/..., although the real folder differs on each run.
        script.root = root.path();
        // The fakes and the scripted boxes have to be in place before a test sets its first
        // source, since that is when players are asked for and messages can appear.
        preview.setPlayers(&makers);
        preview.setModalCalls(&calls);
        // Opening a file for writing does not create its folder, so makeFile("card/...") depends
        // on this one.
        QDir(root.path()).mkpath("card");
    }

    // The content is of no importance: whether a file plays is decided by the script's localOpens,
    // not by its bytes. A failed QVERIFY here marks the test as failed but returns from this
    // helper only.
    void makeFile(const QString &relative)
    {
        QFile file(root.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("media");
    }

    QTemporaryDir root;
    FakePlayers::Script script;
    FakePlayers::Makers makers;
    MediaPlayerWidget widget;
    Preview preview;
    ScriptedModalCalls calls;
};

// Joins the two texts of the last box as "text | informative text", and gives an empty string when
// there was no box. A box with just a main text thus ends in " | ", and one with just an
// informative text begins with it, as the table's messages show.
QString boxText(const ScriptedModalCalls &calls)
{
    if (calls.boxes().isEmpty())
        return QString();
    const ModalCalls::MessageBox box = calls.boxes().last();
    return box.text + QStringLiteral(" | ") + box.informativeText;
}

} // namespace

// Qt Test runs the private slots in order, with each _data slot supplying rows for the slot of the
// same name. Tests build their own players and preview; what they share is the settings, the
// device list and the keyboard state, which cleanup puts back.
class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // cleanup runs for the last time before this slot, so the window it sends the key release to
    // still exists then.
    void cleanupTestCase() { m_keys.reset(); }
    void cleanup();
    void sourceChoice_data();
    void sourceChoice();
    void sameClipTwice();
    void proxyTriedAgain_data();
    void proxyTriedAgain();
    void proxyTriedAgainOnlyForItsSource_data();
    void proxyTriedAgainOnlyForItsSource();
    void audioOnlyClips();
    void sequences();
    void deviceFiles();
    void liveSources();
    void imagesAndFiles();
    void aspectRatios();
    void frameEvents();
    void destroyingResetsThePlayer();
    void destroyingWhilePlayingLetsGoFirst();

private:
    // Holds the settings file for the whole run; the folder and the file go with the test object.
    QTemporaryDir m_settings;
    // Receives the simulated key events. It belongs to no preview, because the modifier state
    // belongs to the application and not to a window.
    std::unique_ptr<QWindow> m_keys;
};

void TestPreview::initTestCase()
{
    // Values the tests write go to a temporary file instead of the user's own settings.
    Settings::setConfFile(m_settings.filePath("zuredi.conf"));
    m_keys = std::make_unique<QWindow>();
    // The host and port set here are quoted in the failed-proxy message that sourceChoice_data
    // expects, so the two have to change together.
    ProxyFileServer::set({QHostAddress("10.1.2.3"), 12010});
}

// Runs after each test function and each data row, also when a check failed and the test returned
// early. That is why the shared state is restored here and not at the end of the tests.
void TestPreview::cleanup()
{
    holdCommand(m_keys.get(), false);
    // Removing the keys, rather than writing a value, lets the next test start from the defaults;
    // aspectRatios counts on that for 16:9.
    Settings::instance()->remove(Settings::Key("play-proxy-file"));
    Settings::instance()->remove(Settings::Key("playback/display-aspect-ratio"));
    // A card added by one row would otherwise still offer its proxy file to later clips.
    for (Device *device : DevicesMonitor::instance()->devices())
        DevicesMonitor::instance()->removeDevice(device);
}

// Each row sets the conditions and states the calls, the final mode and the message. Nine of the
// twelve columns are bool, so two swapped values still compile and pass Qt's type check; keep to
// the column order.
void TestPreview::sourceChoice_data()
{
    QTest::addColumn<bool>("preferProxy"); // the setting "play-proxy-file"
    QTest::addColumn<bool>("command"); // Command held
    QTest::addColumn<bool>("proxy"); // a proxy on the server (needs a database id)
    QTest::addColumn<bool>("proxyOpens");
    QTest::addColumn<bool>("cardProxy"); // the clip's card offers a proxy file
    QTest::addColumn<bool>("localFile");
    QTest::addColumn<bool>("localOpens");
    QTest::addColumn<bool>("databaseId");
    QTest::addColumn<bool>("locations");
    QTest::addColumn<QStringList>("calls"); // after the first reset
    // In these rows 4 means the local player and 5 the proxy stream. The mode is checked after
    // failures too, where it names the player tried or fallen back to last.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");

    // "<root>" is written by the fake players' log and stays as it is, whereas rootMark in the
    // messages is replaced by the real folder in sourceChoice.
    const QString local = QStringLiteral("local setClip Goal <root>/card/A001C003.mov");
    // Common beginning of the three messages for a preferred proxy that does not exist; the rows
    // add the reason why the local file did not serve either.
    const QString noLocal = QStringLiteral("There is no proxy file for this file and ");
    // The path comes from ProxyLocation, so the expected text follows the server's file layout
    // instead of repeating it.
    const QString proxyMessage = "The proxy file for Goal is not available. | The proxy file 10.1.2.3:12010/proxy/"
        + ProxyLocation::pathForProxyFilename("goal.mov") + " could not be opened.";

    QTest::newRow("preferred proxy plays")
        << true << false << true << true << false << false << false << true << true
        << QStringList({"stream setClip Goal", "stream toStart", "stream toStart"}) << 5 << QString();
    // Command turns the setting round: the proxy is preferred and would open, yet the local file
    // is played. The stream player is emptied before the local one is used.
    QTest::newRow("Command held: the local file first")
        << true << true << true << true << false << true << true << true << true
        << QStringList({"stream setClip none", "local reset", local, "local toStart", "local toStart"}) << 4
        << QString();
    // The local player is emptied before the stream player gets the clip. The successful fallback
    // leaves no message, although the first choice failed.
    QTest::newRow("Command held: the proxy when the local file does not play")
        << true << true << true << true << false << true << false << true << true
        << QStringList({"stream setClip none", "local reset", local, "local setClip none -", "stream reset",
               "stream setClip Goal", "stream toStart", "stream toStart"})
        << 5 << QString();
    QTest::newRow("setting off: the local file first")
        << false << false << true << true << false << true << true << true << true
        << QStringList({"stream setClip none", "local reset", local, "local toStart", "local toStart"}) << 4
        << QString();
    // The opposite fallback: the stream is emptied after its failed try, then the local file is
    // opened, again without a message.
    QTest::newRow("proxy fails, the local file plays")
        << true << false << true << false << false << true << true << true << true
        << QStringList({"stream setClip Goal", "stream toStart", "stream setClip none", "local reset", local,
               "local toStart", "local toStart"})
        << 4 << QString();
    // When a proxy exists but fails, its message wins over the one about the media space, even
    // though the clip has no locations. The next row expects the same text with the setting off.
    QTest::newRow("proxy fails, media space not mounted")
        << true << false << true << false << false << false << false << true << false
        << QStringList({"stream setClip Goal", "stream toStart", "stream setClip none", "stream toStart"}) << 5
        << proxyMessage;
    QTest::newRow("setting off, nothing local, proxy fails")
        << false << false << true << false << false << false << false << true << true
        << QStringList({"stream setClip Goal", "stream toStart", "stream setClip none", "stream toStart"}) << 5
        << proxyMessage;
    // Differs from "no proxy, space nowhere mounted" in the setting alone. With the proxy not
    // preferred, its absence is not mentioned and the general text is shown.
    QTest::newRow("setting off, no proxy, nothing local")
        << false << false << false << false << false << false << false << true << true
        << QStringList({"stream setClip none", "stream toStart"}) << 5 << "The file Goal could not be opened. | ";
    // This row and the next differ only in the locations column: without locations the space
    // counts as not mounted, with them the file could not be located in a mounted one.
    QTest::newRow("no proxy, space not mounted") << true << false << false << false << false << false << false << true
                                                 << false << QStringList({"stream setClip none", "stream toStart"}) << 5
                                                 << " | " + noLocal + "its Media Space is not currently mounted";
    QTest::newRow("no proxy, space nowhere mounted")
        << true << false << false << false << false << false << false << true << true
        << QStringList({"stream setClip none", "stream toStart"}) << 5
        << " | " + noLocal + "it could not be located in a mounted Media Space";
    // The file was found but does not open, so the reason names its path. The mode stays at 4, the
    // local player, which ends up empty and at its start.
    QTest::newRow("no proxy, local file does not play")
        << true << false << false << false << false << true << false << true << true
        << QStringList({"stream setClip none", "local reset", local, "local setClip none -", "stream setClip none",
               "local toStart"})
        << 4 << " | " + noLocal + "'" + rootMark + "/card/A001C003.mov' could not be played";
    // Same conditions as "no proxy, space nowhere mounted" except for the missing database id.
    // Such a clip has no server proxy to expect, so the text speaks of the file alone.
    QTest::newRow("no database id, nothing local")
        << true << false << false << false << false << false << false << false << true
        << QStringList({"stream setClip none", "stream toStart"}) << 5 << "The file Goal could not be opened. | ";
    // Without a database id the failed path stands in the main text; with one, three rows up, it
    // stands in the informative text after the missing proxy.
    QTest::newRow("no database id, local file does not play")
        << true << false << false << false << false << true << false << false << true
        << QStringList({"stream setClip none", "local reset", local, "local setClip none -", "stream setClip none",
               "local toStart"})
        << 4 << "The file at " + rootMark + "/card/A001C003.mov could not be opened. | ";
    // Both files exist and would open, but the card's proxy is the one played, and by the local
    // player, hence mode 4 and not 5.
    QTest::newRow("card clip: the card's proxy plays locally")
        << true << false << false << false << true << true << true << false << false
        << QStringList({"stream setClip none", "local reset", "local setClip Goal <root>/card/A001C003.proxy.mov",
               "local toStart", "local toStart"})
        << 4 << QString();
}

void TestPreview::sourceChoice()
{
    QFETCH(bool, preferProxy);
    QFETCH(bool, command);
    QFETCH(bool, proxy);
    QFETCH(bool, proxyOpens);
    QFETCH(bool, cardProxy);
    QFETCH(bool, localFile);
    QFETCH(bool, localOpens);
    QFETCH(bool, databaseId);
    QFETCH(bool, locations);
    QFETCH(QStringList, calls);
    QFETCH(int, mode);
    QFETCH(QString, message);

    Fixture fixture;
    QString expectedMessage = message;
    // The rows are made before the fixture and its folder exist, so the real path can be filled in
    // only here.
    expectedMessage.replace(rootMark, fixture.root.path());
    fixture.script.streamOpens = proxyOpens;
    fixture.script.localOpens = localOpens;
    Settings::instance()->setValue(Settings::Key("play-proxy-file"), preferProxy);
    if (localFile)
        fixture.makeFile("card/A001C003.mov");
    if (cardProxy) {
        fixture.makeFile("card/A001C003.proxy.mov");
        // The card's root is the folder that holds the clip's media file; that is how the clip and
        // the card's proxy come together. cleanup takes the device off the list again.
        DevicesMonitor::instance()->addDevice(new Device(QDir(fixture.root.filePath("card")),
            StructurePtr(
                new ProxyCard(QDir(fixture.root.filePath("card")), fixture.root.filePath("card/A001C003.proxy.mov")))));
    }
    ClipSpec spec;
    spec.id = databaseId ? 42 : -1;
    spec.proxy = proxy;
    spec.localFile = localFile;
    spec.locations = locations;
    const Qorm::ClipPtr clip = makeClip(spec, fixture.root.path());
    // Checks the setup itself: the clip must name a proxy exactly when the row asks for one, or
    // the row would test another case.
    QCOMPARE(clip->proxyFileName().isEmpty(), !proxy);
    // The key has to be down before the clip is set, as the source is chosen during that call.
    // cleanup releases it.
    holdCommand(m_keys.get(), command);

    MessageCapture capture;
    // One answer is queued for each row, also where no box is due; there the empty text from
    // boxText shows that none came.
    fixture.calls.answerNext(QMessageBox::Ok);
    fixture.preview.setPlaybackClip(clip);
    QStringList log = fixture.script.log;
    // The first call is the same in each row, so it is checked once here and left out of the
    // table.
    QCOMPARE(log.takeFirst(), "stream reset");
    // Joined into one string, a mismatch prints both call lists in full instead of one differing
    // element.
    QCOMPARE(log.join(" / "), calls.join(" / "));
    QCOMPARE(int(fixture.preview.mode()), mode);
    QCOMPARE(boxText(fixture.calls), expectedMessage);
    if (!message.isEmpty()) {
        const ModalCalls::MessageBox box = fixture.calls.boxes().first();
        QCOMPARE(box.title, "File Playback");
        QCOMPARE(box.buttons, QMessageBox::Ok);
        QCOMPARE(box.parent, nullptr);
    }
    QVERIFY(fixture.calls.unexpected().isEmpty());
    // The player of the mode drives the widget.
    QCOMPARE(static_cast<PreviewInterface *>(fixture.widget.controlInterface()), fixture.preview.previewInterface());
}

void TestPreview::sameClipTwice()
{
    Fixture fixture;
    // This clip has no source, so each real attempt to play it opens one box. The number of boxes
    // therefore counts the attempts.
    const Qorm::ClipPtr clip = makeClip({}, fixture.root.path());
    fixture.calls.answerNext(QMessageBox::Ok);
    fixture.calls.answerNext(QMessageBox::Ok);
    fixture.preview.setPlaybackClip(clip);
    const int calls = fixture.script.log.size();
    fixture.preview.setPlaybackClip(clip);
    // Setting the current clip again returns without a call to a player and without a second
    // message.
    QCOMPARE(fixture.script.log.size(), calls);
    QCOMPARE(fixture.calls.boxes().size(), 1);

    // An invalid clip clears the preview but is not remembered, so the clip is still current.
    fixture.preview.setPlaybackClip(Qorm::ClipPtr());
    QCOMPARE(int(fixture.preview.mode()), 0);
    QCOMPARE(fixture.widget.controlInterface(), nullptr);
    fixture.preview.setPlaybackClip(clip);
    // Still one box: the null clip in between emptied the preview, but the comparison with the
    // last clip still holds.
    QCOMPARE(fixture.calls.boxes().size(), 1);

    // Clearing forgets it, and takes the picture shown away: it plays again.
    QImage frame(16, 9, QImage::Format_RGB32);
    frame.fill(Qt::white);
    // The frame is put on the widget directly, since there has to be a picture for clearPreview to
    // take away.
    fixture.widget.push(frame);
    QVERIFY(!fixture.widget.getImage().isNull());
    fixture.preview.clearPreview();
    QVERIFY(fixture.widget.getImage().isNull());
    QCOMPARE(fixture.preview.previewInterface(), nullptr);
    fixture.preview.setPlaybackClip(clip);
    QCOMPARE(fixture.calls.boxes().size(), 2);
}

void TestPreview::proxyTriedAgain_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("player");
    QTest::addColumn<int>("mode");
    QTest::newRow("proxy stream") << true << "stream" << 5;
    QTest::newRow("sound alone") << false << "audio" << 6;
}

// A proxy that could not be opened is told once, then tried again until it plays.
void TestPreview::proxyTriedAgain()
{
    QFETCH(bool, video);
    QFETCH(QString, player);
    QFETCH(int, mode);
    Fixture fixture;
    // Both kinds fail, so one body serves the two rows; the row's player is the one that gets the
    // calls.
    fixture.script.streamOpens = false;
    fixture.script.audioOpens = false;
    ClipSpec spec;
    spec.proxy = true;
    spec.video = video;
    spec.audio = !video;
    fixture.calls.answerNext(QMessageBox::Ok);
    fixture.preview.setPlaybackClip(makeClip(spec, fixture.root.path()));
    QCOMPARE(fixture.calls.boxes().size(), 1);
    QCOMPARE(fixture.calls.boxes().first().text, "The proxy file for Goal is not available.");
    const QString tried = player + QStringLiteral(" setClip Goal");
    QCOMPARE(fixture.script.log.count(tried), 1);

    // Three calls are the first try and at least two more. The macro runs the event loop while it
    // waits, which the later tries need in order to happen.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.script.log.count(tried) >= 3, 20000);
    QCOMPARE(fixture.calls.boxes().size(), 1);
    fixture.script.streamOpens = true;
    fixture.script.audioOpens = true;
    // No events run between the change of the script and this count, so the next try counted is
    // one that can open.
    const int triesBefore = fixture.script.log.count(tried);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.script.log.count(tried) > triesBefore, 20000);
    QCOMPARE(int(fixture.preview.mode()), mode);
    QCOMPARE(fixture.preview.previewInterface()->state(), PreviewInterface::Stopped);
    QCOMPARE(fixture.script.log.last(), player + QStringLiteral(" toStart"));
    // The audio player is never handed to the widget, as it has no picture to show; a playing
    // video proxy is.
    QCOMPARE(static_cast<PreviewInterface *>(fixture.widget.controlInterface()),
        video ? fixture.preview.previewInterface() : nullptr);
    QCOMPARE(fixture.calls.boxes().size(), 1);
    QVERIFY(fixture.calls.unexpected().isEmpty());
}

// The three ways the second clip can take over from the first: directly, after the preview was
// emptied, or from within the first clip's own message box, before setPlaybackClip has returned.
enum class OtherSource { Chosen, ChosenAfterClearing, ChosenDuringTheMessage };
Q_DECLARE_METATYPE(OtherSource)

void TestPreview::proxyTriedAgainOnlyForItsSource_data()
{
    QTest::addColumn<OtherSource>("other");
    QTest::newRow("another clip chosen") << OtherSource::Chosen;
    QTest::newRow("cleared, then another clip chosen") << OtherSource::ChosenAfterClearing;
    // The message lets other events run, one of which chooses the other clip.
    QTest::newRow("another clip chosen while the message shows") << OtherSource::ChosenDuringTheMessage;
}

// Once its clip is no longer the source, a proxy is not tried again: the other clip, whose proxy
// fails too, is tried twice after the first clip's try would have come.
void TestPreview::proxyTriedAgainOnlyForItsSource()
{
    QFETCH(OtherSource, other);
    // Runs what it is given while its first message shows.
    struct Calls : ScriptedModalCalls
    {
        QMessageBox::StandardButton messageBox(const MessageBox &box) override
        {
            // The function is taken out before it runs, because choosing the other clip opens a
            // box too and comes back into this method. Left in place, it would run again and
            // again.
            if (const std::function<void()> run = std::exchange(during, nullptr))
                run();
            return ScriptedModalCalls::messageBox(box);
        }
        std::function<void()> during;
    } calls;
    // Declared after calls, so the preview is destroyed before the object it asks for message
    // boxes.
    Fixture fixture;
    fixture.preview.setModalCalls(&calls);
    fixture.script.streamOpens = false;
    ClipSpec spec;
    spec.proxy = true;
    const Qorm::ClipPtr first = makeClip(spec, fixture.root.path());
    // A different name and id make this a different clip to the preview and let the log tell the
    // tries apart, "Goal" and "Other".
    spec.name = QStringLiteral("Other");
    spec.id = 43;
    const Qorm::ClipPtr second = makeClip(spec, fixture.root.path());
    calls.answerNext(QMessageBox::Ok);
    calls.answerNext(QMessageBox::Ok);
    if (other == OtherSource::ChosenDuringTheMessage)
        calls.during = [&] { fixture.preview.setPlaybackClip(second); };
    fixture.preview.setPlaybackClip(first);
    if (other == OtherSource::ChosenAfterClearing)
        fixture.preview.clearPreview();
    if (other != OtherSource::ChosenDuringTheMessage)
        fixture.preview.setPlaybackClip(second);
    // One box for each clip in all three rows, also when the second opened while the first was
    // showing.
    QCOMPARE(calls.boxes().size(), 2);

    QTRY_VERIFY_WITH_TIMEOUT(fixture.script.log.count("stream setClip Other") >= 3, 20000);
    // The second clip has by now been tried at least three times, so a further try of the first
    // would have shown up in the log.
    QCOMPARE(fixture.script.log.count("stream setClip Goal"), 1);
    QCOMPARE(calls.boxes().size(), 2);
}

void TestPreview::audioOnlyClips()
{
    Fixture fixture;
    ClipSpec spec;
    spec.proxy = true;
    spec.video = false;
    spec.audio = true;
    // The thumbnail is added to a copy of the clip's data, from which a new clip is made, because
    // ClipSpec has no field for it.
    Qorm::ClipData data = makeClip(spec, fixture.root.path())->clipData();
    QImage thumbnail(8, 8, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    data.assetData().setThumbnail(thumbnail);
    const Qorm::ClipPtr clip(new Qorm::Clip(data, false));

    fixture.preview.setPlaybackClip(clip);
    QCOMPARE(int(fixture.preview.mode()), 6);
    // The whole log: a clip with sound alone goes straight to the audio player, and neither the
    // stream nor the local player is touched.
    QCOMPARE(fixture.script.log, QStringList({"audio setClip Goal"}));
    QCOMPARE(fixture.preview.previewInterface(), fixture.makers.audio.data());
    // The widget has nothing to play and shows the clip's thumbnail, checked by its red pixel,
    // while the preview's own interface is the audio player.
    QCOMPARE(fixture.widget.controlInterface(), nullptr);
    QCOMPARE(fixture.widget.getImage().pixelColor(1, 1), QColor(Qt::red));

    // Its levels and time reach the preview's signals.
    QSignalSpy time(&fixture.preview, &Preview::currentTimeChanged);
    QSignalSpy levels(&fixture.preview, &Preview::audioLevelsChanged);
    emit fixture.makers.audio->currentTimeChanged(Media::Timecode(1, 0, 0, 0, Media::FrameRate(25, 1, false)));
    emit fixture.makers.audio->levelsChanged(Media::AudioLevels(2, 0.5));
    QCOMPARE(time.count(), 1);
    QCOMPARE(levels.count(), 1);

    // A sequence of that clip alone plays it the same way.
    Fixture again;
    // One clip in the list is the special case; the sequence player is not used, as the log below
    // shows. The two-clip list in sequences() does go to it.
    again.preview.setPlaybackSequence(
        Qorm::SequencePtr(new Qorm::Sequence(QList<Qorm::ClipPtr> {clip}, Qorm::Sequence::SEQUENCE_NONE)));
    QCOMPARE(int(again.preview.mode()), 6);
    QCOMPARE(again.script.log, QStringList({"audio setClip Goal"}));
    QCOMPARE(again.widget.getImage().pixelColor(1, 1), QColor(Qt::red));
}

void TestPreview::sequences()
{
    Fixture fixture;
    const Qorm::ClipPtr clip = makeClip({}, fixture.root.path());
    fixture.calls.answerNext(QMessageBox::Ok);
    fixture.preview.setPlaybackClip(clip);
    // Playing a clip first means a stream player exists that the sequence has to empty; its own
    // calls are dropped here so that the log starts with the change.
    fixture.script.log.clear();

    // The same clip twice still counts as two entries, which is the 2 in the expected "sequence
    // setSequence 2".
    const Qorm::SequencePtr sequence(
        new Qorm::Sequence(QList<Qorm::ClipPtr> {clip, clip}, Qorm::Sequence::SEQUENCE_NONE));
    fixture.preview.setPlaybackSequence(sequence);
    QCOMPARE(int(fixture.preview.mode()), 7);
    QCOMPARE(fixture.script.log, QStringList({"stream setClip none", "sequence reset", "sequence setSequence 2"}));
    QCOMPARE(fixture.widget.controlInterface(), fixture.makers.sequence.data());
    // The clip is forgotten: setting it again plays it.
    fixture.calls.answerNext(QMessageBox::Ok);
    fixture.preview.setPlaybackClip(clip);
    QCOMPARE(int(fixture.preview.mode()), 5);
    QVERIFY(fixture.script.log.contains("sequence setSequence none"));

    // A null sequence is a sequence too: the player is emptied, and the picture shown before
    // (the last frame of a live capture, say) goes with it.
    fixture.script.log.clear();
    QImage frame(16, 9, QImage::Format_RGB32);
    frame.fill(Qt::white);
    fixture.widget.push(frame);
    QVERIFY(!fixture.widget.getImage().isNull());
    fixture.preview.setPlaybackSequence(Qorm::SequencePtr());
    QCOMPARE(int(fixture.preview.mode()), 7);
    QVERIFY(fixture.script.log.contains("sequence setSequence none"));
    QVERIFY(fixture.widget.getImage().isNull());
}

void TestPreview::deviceFiles()
{
    Fixture fixture;
    fixture.makeFile("card/A001C003.mov");
    ClipSpec spec;
    spec.localFile = true;
    fixture.script.localOpens = false;
    // A local file of a known clip plays locally; failing, it says nothing.
    fixture.preview.setDeviceFile(makeClip(spec, fixture.root.path()));
    QCOMPARE(int(fixture.preview.mode()), 4);
    // No other player is tried after the failure: a clip with a database id set as a device file
    // stays with the local player and in mode 4.
    QCOMPARE(fixture.script.log,
        QStringList({"local reset", "local setClip Goal <root>/card/A001C003.mov", "local toStart"}));
    QVERIFY(fixture.calls.boxes().isEmpty());

    // A card clip goes through the source choice.
    fixture.script.log.clear();
    // Without a database id the same file counts as a card clip. It then fails through the full
    // source choice, which does show a message.
    spec.id = -1;
    fixture.calls.answerNext(QMessageBox::Ok);
    fixture.preview.setDeviceFile(makeClip(spec, fixture.root.path()));
    QCOMPARE(fixture.calls.boxes().size(), 1);
    // Only the start of the log is compared: the local player is let go before the stream player
    // is first used. The rest is covered by the table of sourceChoice.
    QCOMPARE(fixture.script.log.mid(0, 2), QStringList({"local setClip none -", "stream reset"}));

    fixture.preview.setDeviceFile(Qorm::ClipPtr());
    QCOMPARE(int(fixture.preview.mode()), 0);
}

void TestPreview::liveSources()
{
    Fixture fixture;
    // Storage that merely provides a non-null, aligned address. No server is built in it, so
    // nothing may be called through the pointer; the fake logs only that one was given.
    alignas(8) static char storage[8];
    auto *server = reinterpret_cast<Ingest::Server *>(storage);
    const QUuid source = QUuid::createUuid();

    fixture.preview.setQormIngestSource(server, source);
    QCOMPARE(int(fixture.preview.mode()), 2);
    // A live source starts playing by itself, at speed 1, with no play command from the user.
    QCOMPARE(fixture.widget.requestedSpeed(), 1);
    QCOMPARE(fixture.script.log, QStringList({"qorm reset", "qorm setInputModule server source"}));
    QCOMPARE(fixture.widget.controlInterface(), fixture.makers.qorm.data());

    // Speed 0 first, so that the checks after the next two calls show whether they started
    // playback. A missing server or a null source id does not.
    fixture.widget.setSpeed(0);
    fixture.preview.setQormIngestSource(nullptr, source);
    QCOMPARE(fixture.widget.requestedSpeed(), 0);
    fixture.preview.setQormIngestSource(server, QUuid());
    QCOMPARE(fixture.widget.requestedSpeed(), 0);

    // A Tovax source empties the own server's preview.
    fixture.script.log.clear();
    fixture.preview.setTovaxIngestSource(PreviewDescription(QHostAddress("10.0.0.9"), 7000, 7001));
    QCOMPARE(fixture.script.log,
        QStringList(
            {"qorm setInputModule none none", "tovax reset", "tovax setPreviewDescription 10.0.0.9 7000 7001"}));
    QCOMPARE(fixture.widget.requestedSpeed(), 1);
    fixture.widget.setSpeed(0);
    // One port being 0 is enough for the source not to start, although the address and the other
    // port are given.
    fixture.preview.setTovaxIngestSource(PreviewDescription(QHostAddress("10.0.0.9"), 0, 7001));
    QCOMPARE(fixture.widget.requestedSpeed(), 0);

    fixture.script.log.clear();
    alignas(8) static char configuration[8];
    fixture.preview.setIngestConfiguration(reinterpret_cast<Ingest::CaptureConfiguration *>(configuration));
    QCOMPARE(fixture.script.log.join(" / "),
        QStringList({"qorm setInputModule none none", "tovax setPreviewDescription  65535 65535", "control reset",
                        "control setConfiguration set"})
            .join(" / "));
    QCOMPARE(fixture.widget.requestedSpeed(), 1);
    QCOMPARE(int(fixture.preview.mode()), 1);
    fixture.widget.setSpeed(0);
    // Unlike a missing server, a null configuration still starts the widget, so the speed goes
    // from 0 back to 1.
    fixture.preview.setIngestConfiguration(nullptr);
    QCOMPARE(fixture.widget.requestedSpeed(), 1);

    // Leaving the mode empties the control, and again every other player there is.
    fixture.script.log.clear();
    fixture.preview.clearPreview();
    // The player of the mode being left comes first, then the others that exist, even though they
    // were emptied before. Emptying a player twice therefore has to be harmless.
    QCOMPARE(fixture.script.log.join(" / "),
        QStringList({"control setConfiguration none", "qorm setInputModule none none",
                        "tovax setPreviewDescription  65535 65535"})
            .join(" / "));
}

void TestPreview::imagesAndFiles()
{
    Fixture fixture;
    // 4:3 differs both from the 16:9 used without a setting and from the picture's own shape, so
    // the checks below can tell where a ratio came from.
    Settings::instance()->setValue(Settings::Key("playback/display-aspect-ratio"),
        QVariant::fromValue(Media::AspectRatio(Media::AspectRatio::Display4_3)));
    Qorm::ImageEssenceData data;
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    data.assetData().setThumbnail(picture);
    const Qorm::ImagePtr image(new Qorm::Image(data));

    fixture.preview.setPreviewImage(image);
    QCOMPARE(int(fixture.preview.mode()), 8);
    QCOMPARE(fixture.widget.getImage().pixelColor(1, 1), QColor(Qt::blue));
    // At the picture's own shape, whatever the setting.
    QCOMPARE(fixture.widget.aspectRatio(), Media::AspectRatio());
    QCOMPARE(fixture.preview.previewInterface(), nullptr);
    QCOMPARE(fixture.widget.controlInterface(), nullptr);

    // A file keeps what the display showed.
    fixture.preview.setPreviewFile(Qorm::FilePtr());
    QCOMPARE(int(fixture.preview.mode()), 9);
    QCOMPARE(fixture.widget.getImage().pixelColor(1, 1), QColor(Qt::blue));
    // Moving on from the image brings the setting's ratio back, while the blue picture stays.
    QCOMPARE(fixture.widget.aspectRatio(), Media::AspectRatio(Media::AspectRatio::Display4_3));
    QCOMPARE(fixture.preview.previewInterface(), nullptr);
}

void TestPreview::aspectRatios()
{
    Fixture fixture;
    fixture.preview.setPreviewFile(Qorm::FilePtr());
    // cleanup has removed the setting, so this is the ratio used when none is stored.
    QCOMPARE(fixture.widget.aspectRatio(), Media::AspectRatio(Media::AspectRatio::Display16_9));
    fixture.preview.setAspectRatio(Media::AspectRatio(Media::AspectRatio::Display4_3));
    QCOMPARE(fixture.preview.aspectRatio(), Media::AspectRatio(Media::AspectRatio::Display4_3));

    fixture.preview.setMuted(true);
    QVERIFY(fixture.widget.isMuted());
    fixture.preview.setMuted(false);
    QVERIFY(!fixture.widget.isMuted());

    fixture.preview.setLevels(Media::AudioLevels(4, 0.25));
    QCOMPARE(fixture.widget.levels().channelCount(), 4);
    // The levels go to the audio player as well as the widget, though no sound clip was set in
    // this test.
    QCOMPARE(fixture.script.log.last(), "audio setLevels 4");
}

void TestPreview::frameEvents()
{
    // The widget's own handling of custom events, counted.
    struct Counting : MediaPlayerWidget
    {
        // Replaces the widget's own handling, so the count holds just those events the preview let
        // through.
        void customEvent(QEvent *) override { ++custom; }
        int custom = 0;
    } widget;
    Preview preview(&widget);
    QSignalSpy time(&preview, &Preview::currentTimeChanged);
    QSignalSpy levels(&preview, &Preview::audioLevelsChanged);
    const Media::Timecode at(10, 0, 0, 5, Media::FrameRate(25, 1, false));
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    // The posted one below is on the heap, since the queue deletes it after delivery.
    ShowFrameEvent event(at, Media::AudioLevels(2, 0.75));
    QApplication::sendEvent(&widget, &event);
    QCOMPARE(time.count(), 1);
    QCOMPARE(time.at(0).at(0).value<Media::Timecode>(), at);
    QCOMPARE(levels.at(0).at(0).value<Media::AudioLevels>().channelCount(), 2);
    QCOMPARE(widget.custom, 0);

    // Posted, as the player thread does.
    QCoreApplication::postEvent(&widget, new ShowFrameEvent(at, Media::AudioLevels()));
    QTRY_COMPARE(time.count(), 2);
    QCOMPARE(widget.custom, 0);

    // Other events are the widget's, also another event of the same type.
    QEvent sameType(QEvent::User);
    QApplication::sendEvent(&widget, &sameType);
    QEvent other(QEvent::Type(QEvent::User + 1));
    QApplication::sendEvent(&widget, &other);
    // Both plain events reached the widget and neither changed the time, so the type number alone
    // does not make an event a frame.
    QCOMPARE(widget.custom, 2);
    QCOMPARE(time.count(), 2);
}

void TestPreview::destroyingResetsThePlayer()
{
    FakePlayers::Script script;
    FakePlayers::Makers makers(&script);
    MediaPlayerWidget widget;
    {
        Preview preview(&widget);
        preview.setPlayers(&makers);
        // A null sequence is enough to have the sequence player made and put in use.
        preview.setPlaybackSequence(Qorm::SequencePtr());
        script.log.clear();
    }
    // Read after the inner scope has ended: destroying the preview resets its player, then deletes
    // it, which the null pointer in makers shows.
    QCOMPARE(script.log, QStringList({"sequence reset"}));
    QVERIFY(makers.sequence.isNull());
}

// The widget's thread plays a live source: the preview lets go of it before the player's input
// and the player go.
void TestPreview::destroyingWhilePlayingLetsGoFirst()
{
    FakePlayers::Script script;
    FakePlayers::Makers makers(&script);
    MediaPlayerWidget widget;
    alignas(8) static char storage[8];
    {
        Preview preview(&widget);
        preview.setPlayers(&makers);
        preview.setQormIngestSource(reinterpret_cast<Ingest::Server *>(storage), QUuid::createUuid());
        QCOMPARE(widget.controlInterface(), makers.qorm.data());
        // Waits until the thread really runs, so that the preview is destroyed while its player is
        // in use and not before playback began.
        QTRY_VERIFY(widget.playerThread()->isRunning());
        QCOMPARE(widget.playerThread()->controlInterface().data(), makers.qorm.data());
    }
    QVERIFY(makers.qorm.isNull());
    QCOMPARE(widget.controlInterface(), nullptr);
    // The widget outlives the preview, so both it and its thread must have dropped the player by
    // then, or they would go on using a deleted object.
    QVERIFY(widget.playerThread()->controlInterface().isNull());
}

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
