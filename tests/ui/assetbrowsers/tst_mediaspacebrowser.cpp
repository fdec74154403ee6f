// The media-space browser against a space list that comes late or not at all: the GUI thread
// keeps turning while the list is read, the list still arrives, and a browser destroyed while its
// read hangs goes at once.
#include "GuiGapProbe.h"
#include "TestHttpServer.h"

#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "util/http/SyncHttp.h"
#include "util/thread/GuiThreadCheck.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Reads the names of the spaces from the stand-in, one per line, with a blocking call as the
// admin client makes.
MediaSpaceBrowser::Lister listerOf(quint16 port, std::shared_ptr<std::atomic<int>> ended)
{
    return [port, ended](const Qorm::UserData &) {
        SyncHttp client(QStringLiteral("127.0.0.1"), port);
        client.setTimeout(20000);
        QByteArray body;
        QList<Qorm::MediaSpaceData> spaces;
        if (client.syncGet(QStringLiteral("/spaces"), body)) {
            for (const QByteArray &name : body.split('\n')) {
                Qorm::MediaSpaceData space;
                space.setName(QString::fromUtf8(name));
                spaces.append(space);
            }
        }
        ++*ended;
        return spaces;
    };
}

} // namespace

class TestMediaSpaceBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void slowListArrivesWithoutHoldingTheWindow();
    void destroyedWhileTheListHangs();

private:
    TestHttp::Server m_server;
};

void TestMediaSpaceBrowser::initTestCase()
{
    QVERIFY(m_server.start());
    Thread::GuiThreadCheck::setEnabled(true);
}

void TestMediaSpaceBrowser::init()
{
    m_server.clearRoutes();
    Thread::GuiThreadCheck::reset();
}

void TestMediaSpaceBrowser::slowListArrivesWithoutHoldingTheWindow()
{
    m_server.route("GET", "/spaces", TestHttp::Reply::text(200, "News\nSport").withDelay(600));
    auto ended = std::make_shared<std::atomic<int>>(0);
    MediaSpaceBrowser browser;
    browser.setLister(listerOf(m_server.port(), ended));
    browser.show();
    QSignalSpy refreshed(&browser, &MediaSpaceBrowser::refreshed);

    GuiGapProbe probe;
    browser.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 10000);
    QVERIFY2(probe.longestGapMs() < GuiGapProbe::limitMs, qPrintable(QString::number(probe.longestGapMs())));
    QCOMPARE(browser.list()->count(), 2);
    QCOMPARE(browser.list()->item(1)->text(), QStringLiteral("Sport"));
    QVERIFY2(Thread::GuiThreadCheck::warnings().isEmpty(), qPrintable(Thread::GuiThreadCheck::warnings().join('\n')));
}

void TestMediaSpaceBrowser::destroyedWhileTheListHangs()
{
    // The server holds its answer until the browser has gone.
    QSemaphore release;
    std::atomic<bool> entered {false};
    m_server.route("GET", "/spaces", [&](const TestHttp::Request &) {
        entered = true;
        release.tryAcquire(1, 15000);
        return TestHttp::Reply::text(200, "News");
    });
    auto ended = std::make_shared<std::atomic<int>>(0);
    auto *browser = new MediaSpaceBrowser;
    browser->setLister(listerOf(m_server.port(), ended));
    browser->show();
    browser->refresh();
    QTRY_VERIFY(entered);

    GuiGapProbe probe;
    QElapsedTimer clock;
    clock.start();
    delete browser;
    const qint64 destroying = clock.elapsed();
    release.release();
    QVERIFY2(destroying < 100, qPrintable(QString::number(destroying)));
    // The read ends on its own; what it brings goes nowhere.
    QTRY_COMPARE_WITH_TIMEOUT(ended->load(), 1, 10000);
    QVERIFY2(probe.longestGapMs() < GuiGapProbe::limitMs, qPrintable(QString::number(probe.longestGapMs())));
    QVERIFY(Thread::GuiThreadCheck::warnings().isEmpty());
}

QTEST_MAIN(TestMediaSpaceBrowser)
#include "tst_mediaspacebrowser.moc"
