// The logging preview asking a stand-in ingest server where a capture's live preview is served,
// through the process's registry of ingest servers: an answer at the server's own address is
// shown; one that names another host is not used.
#include "FixtureResources.h"
#include "MessageCapture.h"
#include "PreviewTestSupport.h"
#include "ScriptedModalCalls.h"
#include "TestIngestServer.h"

#include "app/preview/LiveIngestSources.h"
#include "app/preview/LoggingPreview.h"
#include "ingest/servers/Servers.h"
#include "ui/timeline/TimelineSlider.h"
#include "util/settings/Settings.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QtTest>

class TestLoggingPreviewIngest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void previewAddress_data();
    void previewAddress();

private:
    QTemporaryDir m_settings;
    TestIngestServer m_server;
    QUuid m_serverId = QUuid::createUuid();
};

void TestLoggingPreviewIngest::initTestCase()
{
    Settings::setConfFile(m_settings.filePath("zuredi.conf"));
    FixtureResources::install();
    QVERIFY(m_server.start());
    const quint16 port = m_server.port();
    const QUuid id = m_serverId;
    Ingest::Servers::instance()->setClientMaker(
        [port, id] { return Ingest::Servers::ClientList {TestIngestServer::client(port, id)}; });
}

void TestLoggingPreviewIngest::cleanupTestCase()
{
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
        QCOMPARE(script.log.contains("tovax setPreviewDescription " + answered + " 9300 9301"), shown);
        if (!shown)
            QVERIFY(messages.mentions("no valid preview for capture.  can't preview"));
    }
    delete slider;
}

QTEST_MAIN(TestLoggingPreviewIngest)
#include "tst_loggingpreview_ingest.moc"
