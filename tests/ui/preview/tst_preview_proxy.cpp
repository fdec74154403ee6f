// The preview playing a clip's proxy with the program's own players, from a proxy server that
// answers late: the proxy opens off the GUI thread and the window keeps turning; a proxy that
// cannot be opened still falls back and tells the user once the open has failed; a source chosen
// while a proxy opens is not disturbed by it; a proxy whose server is stopped is tried again, told
// once, and plays once the server is back.
#include "GuiGapProbe.h"
#include "MediaTools.h"
#include "MessageCapture.h"
#include "ScriptedModalCalls.h"
#include "SequenceTestClips.h"
#include "TestFileServer.h"

#include "media/registration/MediaReading.h"
#include "model/preview/PreviewInterface.h"
#include "playback/cache/ProxyFileCache.h"
#include "playback/players/ControlInterface.h"
#include "playback/players/ImagePlayer.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/ProxyFileServer.h"
#include "ui/preview/Preview.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/settings/Settings.h"
#include "util/thread/GuiThreadCheck.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// A placeholder card: grey words on black, at whatever size the display scaled it to; the
// clip's frames have colours.
bool showsCard(const QImage &shown)
{
    bool words = false;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor colour = shown.pixelColor(x, y);
            if (colour.red() != colour.green() || colour.green() != colour.blue())
                return false;
            words = words || colour.red() > 0;
        }
    }
    return words;
}

} // namespace

class TestPreviewProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void proxyOpensLate_data();
    void proxyOpensLate();
    void sourceChosenWhileOpening();
    void proxyTriedAgainWhenItsServerIsBack();

private:
    SequenceTest::ClipSpec spec(int id, const QString &proxy) const;

    QTemporaryDir m_dir;
    TestHttp::FileServer m_files;
    std::unique_ptr<ProxyFileCache> m_caches;
};

void TestPreviewProxy::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CACHE_HOME", m_dir.filePath("cache").toUtf8());
    Settings::setConfFile(m_dir.filePath("zuredi.conf"));
    MediaPlayerWidget::setOpenGLProbe([] { return false; });
    Media::registerMediaReading();
    QVERIFY(m_files.start());
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {"testsrc=size=64x48:rate=25:duration=2"},
        {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "10"}, m_dir.filePath("clip.mov")));
    QFile file(m_dir.filePath("clip.mov"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_files.addFile(ProxyLocation::pathForProxyFilename("clip.mov"), file.readAll());
    m_caches = std::make_unique<ProxyFileCache>();
    ProxyFileServer::set({QHostAddress::LocalHost, m_files.port()});
    Thread::GuiThreadCheck::setEnabled(true);
}

void TestPreviewProxy::cleanupTestCase()
{
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    m_caches.reset();
}

void TestPreviewProxy::init()
{
    TestHttp::FileServer::Faults slow;
    slow.delayMs = 150;
    m_files.setFaults(slow);
    QVERIFY(m_files.http().setRefusing(false));
    Thread::GuiThreadCheck::reset();
}

SequenceTest::ClipSpec TestPreviewProxy::spec(int id, const QString &proxy) const
{
    SequenceTest::ClipSpec clip;
    clip.id = id;
    clip.name = QStringLiteral("Goal");
    clip.frames = 50;
    clip.proxy = proxy;
    return clip;
}

void TestPreviewProxy::proxyOpensLate_data()
{
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<bool>("plays");
    QTest::newRow("proxy there") << QStringLiteral("clip.mov") << true;
    QTest::newRow("proxy missing, nothing local") << QStringLiteral("absent.mov") << false;
}

void TestPreviewProxy::proxyOpensLate()
{
    QFETCH(QString, proxy);
    QFETCH(bool, plays);
    MediaPlayerWidget widget;
    ScriptedModalCalls calls;
    Preview preview(&widget);
    preview.setModalCalls(&calls);
    const Qorm::ClipPtr clip = SequenceTest::makeClip(spec(plays ? 7601 : 7602, proxy));

    GuiGapProbe probe(150);
    preview.setPlaybackClip(clip);
    QCOMPARE(int(preview.mode()), int(Preview::ModeProxyStream));
    QVERIFY(preview.previewInterface());
    QCOMPARE(preview.previewInterface()->state(), PreviewInterface::Invalid);
    if (plays) {
        QTRY_COMPARE_WITH_TIMEOUT(preview.previewInterface()->state(), PreviewInterface::Stopped, 20000);
        QVERIFY(widget.controlInterface());
        QCOMPARE(widget.controlInterface()->state(), PreviewInterface::Stopped);
        QVERIFY(calls.boxes().isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(calls.boxes().size(), 1, 20000);
        QCOMPARE(calls.boxes().first().text, QStringLiteral("The proxy file for Goal is not available."));
    }
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(Thread::GuiThreadCheck::warnings().isEmpty(), qPrintable(Thread::GuiThreadCheck::warnings().join('\n')));
}

void TestPreviewProxy::sourceChosenWhileOpening()
{
    MediaPlayerWidget widget;
    ScriptedModalCalls calls;
    Preview preview(&widget);
    preview.setModalCalls(&calls);
    // A proxy that will fail is opening when the user clears the preview.
    preview.setPlaybackClip(SequenceTest::makeClip(spec(7603, QStringLiteral("absent.mov"))));
    preview.clearPreview();
    QCOMPARE(int(preview.mode()), int(Preview::ModeNone));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    QCoreApplication::processEvents();
    // The failed open tells nothing, and plays nothing.
    QVERIFY(calls.boxes().isEmpty());
    QCOMPARE(int(preview.mode()), int(Preview::ModeNone));
    QCOMPARE(widget.controlInterface(), nullptr);
}

// The proxy's server refuses connections, as a stopped one does, when the clip is chosen: the
// user is told once, the picture says that the proxy is tried again, and the clip plays once the
// server is back. It answers late then, so that a wait on it on the GUI thread would show.
void TestPreviewProxy::proxyTriedAgainWhenItsServerIsBack()
{
    MediaPlayerWidget widget;
    ScriptedModalCalls calls;
    calls.answerNext(QMessageBox::Ok);
    Preview preview(&widget);
    preview.setModalCalls(&calls);
    const Qorm::ClipPtr clip = SequenceTest::makeClip(spec(7604, QStringLiteral("clip.mov")));
    QVERIFY(showsCard(ImagePlayer::placeholder(clip, ImagePlayer::Words::ProxyUnreadable)));
    MessageCapture quiet;
    const auto failedOpens = [&quiet] {
        return quiet.warnings().filter(QStringLiteral("HttpFileStreamer::setFile: failed to initialise input")).size();
    };
    QVERIFY(m_files.http().setRefusing(true));

    preview.setPlaybackClip(clip);
    QTRY_COMPARE_WITH_TIMEOUT(calls.boxes().size(), 1, 20000);
    QCOMPARE(calls.boxes().first().text, QStringLiteral("The proxy file for Goal is not available."));
    QVERIFY(showsCard(widget.getImage()));
    QTRY_VERIFY_WITH_TIMEOUT(failedOpens() >= 3, 20000);
    QCOMPARE(calls.boxes().size(), 1);
    QVERIFY(showsCard(widget.getImage()));
    QCOMPARE(int(preview.mode()), int(Preview::ModeProxyStream));

    const int slowMs = 1000;
    TestHttp::FileServer::Faults slow;
    slow.delayMs = slowMs;
    m_files.setFaults(slow);
    m_files.resetCounts();
    GuiGapProbe probe(slowMs);
    QVERIFY(m_files.http().setRefusing(false));
    QTRY_COMPARE_WITH_TIMEOUT(preview.previewInterface()->state(), PreviewInterface::Stopped, 60000);
    QCOMPARE(static_cast<PreviewInterface *>(widget.controlInterface()), preview.previewInterface());
    QVERIFY(m_files.headCount() > 0);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(Thread::GuiThreadCheck::warnings().isEmpty(), qPrintable(Thread::GuiThreadCheck::warnings().join('\n')));
    // Its first picture takes the card's place; nothing more was told.
    QTRY_VERIFY_WITH_TIMEOUT(!widget.getImage().isNull() && !showsCard(widget.getImage()), 20000);
    QCOMPARE(calls.boxes().size(), 1);
    QVERIFY(calls.unexpected().isEmpty());
}

QTEST_MAIN(TestPreviewProxy)
#include "tst_preview_proxy.moc"
