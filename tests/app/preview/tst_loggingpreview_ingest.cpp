// The logging preview asking a stand-in ingest server where a capture's live preview is served,
// through the process's registry of ingest servers: an answer at the server's own address is
// shown; one that names another host is not used. The server is asked off the GUI thread: a slow
// answer leaves the window free and still arrives, and a capture chosen meanwhile wins over a late
// answer for the one before. A capture chosen before the registry knows its server is asked for
// again once the registry announces it.
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "MessageCapture.h"
#include "PreviewTestSupport.h"
#include "ScriptedModalCalls.h"
#include "TestIngestServer.h"

#include "app/preview/LiveIngestSources.h"
#include "app/preview/LoggingPreview.h"
#include "ingest/servers/Servers.h"
#include "playback/players/MediaPlayerWidget.h"
#include "ui/timeline/TimelineSlider.h"
#include "util/settings/Settings.h"
#include "util/thread/GuiThreadCheck.h"

#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

class TestLoggingPreviewIngest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void previewAddress_data();
    void previewAddress();
    void slowServerLeavesTheWindowFree();
    void laterCaptureWinsOverALateAnswer();
    void serverKnownLaterIsAsked();

private:
    CaptureDescription captureOf(quint16 videoPort);
    // The registry's REST clients: the stand-in's only.
    void knowServer();

    QTemporaryDir m_settings;
    TestIngestServer m_server;
    // Goes both into the registry's client and into the captures; the lookup finds the server by
    // this match.
    QUuid m_serverId = QUuid::createUuid();
};

void TestLoggingPreviewIngest::initTestCase()
{
    Settings::setConfFile(m_settings.filePath("zuredi.conf"));
    FixtureResources::install();
    // The server must be running before knowServer(), which reads its port once and fixes it in
    // the client maker.
    QVERIFY(m_server.start());
    knowServer();
}

void TestLoggingPreviewIngest::knowServer()
{
    const quint16 port = m_server.port();
    const QUuid id = m_serverId;
    // The maker holds the port and id by value, so it doesn't depend on this object when the
    // registry calls it later. Setting it also makes the registry announce its servers, which
    // serverKnownLaterIsAsked() relies on.
    Ingest::Servers::instance()->setClientMaker(
        [port, id] { return Ingest::Servers::ClientList {TestIngestServer::client(port, id)}; });
}

void TestLoggingPreviewIngest::cleanupTestCase()
{
    // The registry belongs to the process and outlives this test object, so the maker is taken out
    // of it here.
    Ingest::Servers::instance()->setClientMaker(nullptr);
}

void TestLoggingPreviewIngest::previewAddress_data()
{
    QTest::addColumn<QString>("answered");
    QTest::addColumn<bool>("shown");

    QTest::newRow("the server's own address") << "127.0.0.1" << true;
    QTest::newRow("another host") << "192.0.2.7" << false;
    QTest::newRow("no address") << "" << false;
}

void TestLoggingPreviewIngest::previewAddress()
{
    QFETCH(QString, answered);
    QFETCH(bool, shown);
    CaptureDescription capture;
    capture.serverId = m_serverId;
    capture.jobId = QUuid::createUuid();
    m_server.setPreview(capture.jobId, {{"server", answered}, {"video_port", 9300}, {"audio_port", 9301}});

    FakePlayers::Script script;
    PreviewTest::Makers makers(&script);
    ScriptedModalCalls calls;
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.resize(800, 55);
    auto *slider = new TimelineSlider(&scene);
    {
        Logging::Preview panel(slider, nullptr, &makers, &calls, LiveIngestSources::registry());
        MessageCapture messages;
        panel.setCapture(capture);
        // The answer arrives through the event loop. Without this wait the rows that expect no
        // preview would pass before the server had replied.
        QTRY_VERIFY(!panel.isLookingUpLivePreview());
        QCOMPARE(script.log.contains("tovax setPreviewDescription " + answered + " 9300 9301"), shown);
        if (!shown)
            QVERIFY(messages.mentions("no valid preview for capture.  can't preview"));
    }
    // The panel was given this slider, so the block above ends the panel's life first.
    delete slider;
}

// Registers the server's answer before handing back the capture, so the capture can be asked for
// at once. Audio takes the port after video: 9400 gives 9400 and 9401. Distinct ports per capture
// let the player log tell which answer was used.
CaptureDescription TestLoggingPreviewIngest::captureOf(quint16 videoPort)
{
    CaptureDescription capture;
    capture.serverId = m_serverId;
    capture.jobId = QUuid::createUuid();
    m_server.setPreview(
        capture.jobId, {{"server", "127.0.0.1"}, {"video_port", videoPort}, {"audio_port", videoPort + 1}});
    return capture;
}

void TestLoggingPreviewIngest::slowServerLeavesTheWindowFree()
{
    const CaptureDescription capture = captureOf(9400);
    m_server.setDelay(500);
    FakePlayers::Script script;
    PreviewTest::Makers makers(&script);
    ScriptedModalCalls calls;
    Logging::Preview panel(nullptr, nullptr, &makers, &calls, LiveIngestSources::registry());
    panel.show();
    Thread::GuiThreadCheck::setEnabled(true);
    // Drops warnings gathered earlier, so that the check at the end speaks for this lookup alone.
    Thread::GuiThreadCheck::reset();

    // The probe starts before the capture is set, so a wait inside setCapture() itself would count
    // too.
    GuiGapProbe probe(500);
    panel.setCapture(capture);
    // No events have run since setCapture(), so this shows that the call returned with the answer
    // still to come. The busy cursor must already be up at this point.
    QVERIFY(panel.isLookingUpLivePreview());
    QCOMPARE(panel.findChild<MediaPlayerWidget *>()->cursor().shape(), Qt::BusyCursor);
    QTRY_VERIFY_WITH_TIMEOUT(script.log.contains("tovax setPreviewDescription 127.0.0.1 9400 9401"), 10000);
    QVERIFY(!panel.isLookingUpLivePreview());
    QCOMPARE(panel.findChild<MediaPlayerWidget *>()->cursor().shape(), Qt::ArrowCursor);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(Thread::GuiThreadCheck::warnings().isEmpty(), qPrintable(Thread::GuiThreadCheck::warnings().join('\n')));
    m_server.setDelay(0);
}

void TestLoggingPreviewIngest::laterCaptureWinsOverALateAnswer()
{
    // The first capture's answer comes late, after the second has been shown.
    const CaptureDescription first = captureOf(9500);
    const CaptureDescription second = captureOf(9600);
    // Set in the server's handler and read by the test's wait; being atomic, it may be written
    // from another thread.
    std::atomic<bool> held {false};
    const QByteArray firstJob = first.jobId.toString().toUtf8();
    // One route serves both captures and tells them apart by the job id in the request body. The
    // first capture's reply is held back 1500 ms, the second's goes out at once.
    m_server.server().route("POST", "/getPreviewPorts", [&](const TestHttp::Request &request) {
        if (!request.body.contains(firstJob))
            return TestHttp::Reply::json(R"({"server": "127.0.0.1", "video_port": 9600, "audio_port": 9601})");
        held = true;
        return TestHttp::Reply::json(R"({"server": "127.0.0.1", "video_port": 9500, "audio_port": 9501})")
            .withDelay(1500);
    });
    FakePlayers::Script script;
    PreviewTest::Makers makers(&script);
    ScriptedModalCalls calls;
    {
        Logging::Preview panel(nullptr, nullptr, &makers, &calls, LiveIngestSources::registry());
        panel.setCapture(first);
        // The second capture is set once the first request has reached the server. Otherwise the
        // first might never be asked, and there would be no late answer to drop.
        QTRY_VERIFY(held);
        panel.setCapture(second);
        QTRY_VERIFY(script.log.contains("tovax setPreviewDescription 127.0.0.1 9600 9601"));
        // The late answer comes and is dropped.
        QTRY_VERIFY(panel.findChildren<QFutureWatcherBase *>().isEmpty());
        // Joined into one text because contains() on a string list matches whole entries, and the
        // port is just part of one.
        QVERIFY(!script.log.join('\n').contains("9500"));
    }
    m_server.resetRoutes();
}

void TestLoggingPreviewIngest::serverKnownLaterIsAsked()
{
    const CaptureDescription capture = captureOf(9700);
    Ingest::Servers::instance()->setClientMaker([] { return Ingest::Servers::ClientList(); });
    // Runs on every way out, a failed check included, so later tests find the server known again.
    // Declared before the panel, it is destroyed after it.
    const auto known = qScopeGuard([this] { knowServer(); });
    FakePlayers::Script script;
    PreviewTest::Makers makers(&script);
    ScriptedModalCalls calls;
    Logging::Preview panel(nullptr, nullptr, &makers, &calls, LiveIngestSources::registry());
    MessageCapture messages;
    panel.setCapture(capture);
    // The lookup ends without a server, yet the panel keeps waiting: looking up and waiting are
    // separate states, and the second must outlast the first.
    QTRY_VERIFY(!panel.isLookingUpLivePreview());
    QVERIFY(messages.mentions("no matching Tovax server.  can't preview"));
    QVERIFY(panel.isWaitingForLivePreview());

    // The capture isn't set again; the registry's new client list alone must lead to the question
    // and to ports 9700 and 9701.
    knowServer();
    QTRY_VERIFY(script.log.contains("tovax setPreviewDescription 127.0.0.1 9700 9701"));
    QVERIFY(!panel.isWaitingForLivePreview());
}

QTEST_MAIN(TestLoggingPreviewIngest)
#include "tst_loggingpreview_ingest.moc"
