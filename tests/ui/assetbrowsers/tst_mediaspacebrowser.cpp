// The media-space browser against a scan service that answers late or not at all: the GUI thread
// keeps turning while a scan request waits, the answer still arrives, and a browser destroyed
// while its request hangs goes at once.
#include "GuiGapProbe.h"
#include "MapSettingsStore.h"
#include "PlainServiceClient.h"
#include "TestHttpServer.h"

#include "interchange/scan/ScanJSONClient.h"
#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "ui/widgets/HighlightedTreeView.h"
#include "util/thread/GuiThreadCheck.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

Qorm::MediaSpaceData news()
{
    Qorm::MediaSpaceData data;
    data.setMediaSpaceID(1);
    data.setMediaSpaceUUID(QUuid::createUuid());
    data.setName(QStringLiteral("News"));
    return data;
}

// A browser over one space, that space clicked, scanning through the stand-in.
void prepare(MediaSpaceBrowser &browser, quint16 port, std::shared_ptr<std::atomic<int>> ended)
{
    const Qorm::MediaSpaceData space = news();
    browser.setSpaceSource([space] { return QList<Qorm::MediaSpaceData> {space}; });
    browser.setRights([] { return true; }, [] { return false; });
    browser.setScanClientMaker([port, ended](const Credentials &) {
        // Counted when the request has ended, on the worker thread.
        struct Counting : TestHttp::PlainServiceClient<Scan::JSONClient>
        {
            Counting(quint16 port, std::shared_ptr<std::atomic<int>> ended)
                : TestHttp::PlainServiceClient<Scan::JSONClient>(port)
                , ended(std::move(ended))
            {
                setTimeout(20);
            }
            ~Counting() override { ++*ended; }
            std::shared_ptr<std::atomic<int>> ended;
        };
        return std::unique_ptr<Scan::JSONClient>(new Counting(port, ended));
    });
}

bool clickNews(MediaSpaceBrowser &browser)
{
    HighlightedTreeView *tree = browser.treeView();
    const QModelIndex row
        = tree->model()
              ->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("News"), 1, Qt::MatchRecursive)
              .value(0);
    if (!row.isValid())
        return false;
    emit tree->clicked(row);
    return true;
}

void scanQuickly(MediaSpaceBrowser &browser)
{
    std::unique_ptr<QMenu> menu(browser.contextMenu());
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        if (!action->menu())
            continue;
        for (QAction *inner : action->menu()->actions()) {
            if (inner->text() == QLatin1String("Quick"))
                inner->trigger();
        }
    }
}

} // namespace

class TestMediaSpaceBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void slowScanAnswersWithoutHoldingTheWindow();
    void destroyedWhileTheScanHangs();
    void filterOfSettingsThatAnswerLate_data();
    void filterOfSettingsThatAnswerLate();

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

void TestMediaSpaceBrowser::slowScanAnswersWithoutHoldingTheWindow()
{
    m_server.route("POST", "/scan/mediaspace",
        TestHttp::Reply::json(R"({"scan_id":"0e5c2d1a-6b7f-4a38-9c21-5d4e3f2a1b09"})").withDelay(600));
    auto ended = std::make_shared<std::atomic<int>>(0);
    MediaSpaceBrowser browser;
    prepare(browser, m_server.port(), ended);
    browser.show();
    QTRY_VERIFY(browser.model()->enabled);
    QVERIFY(clickNews(browser));
    QSignalSpy finished(&browser, &MediaSpaceBrowser::scanRequestFinished);

    GuiGapProbe probe(600);
    scanQuickly(browser);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(Thread::GuiThreadCheck::warnings().isEmpty(), qPrintable(Thread::GuiThreadCheck::warnings().join('\n')));
}

void TestMediaSpaceBrowser::destroyedWhileTheScanHangs()
{
    // The server holds its answer until the browser has gone.
    QSemaphore release;
    std::atomic<bool> entered {false};
    std::atomic<bool> answered {false};
    m_server.route("POST", "/scan/mediaspace", [&](const TestHttp::Request &) {
        entered = true;
        release.tryAcquire(1, 15000);
        answered = true;
        return TestHttp::Reply::json(R"({"scan_id":"0e5c2d1a-6b7f-4a38-9c21-5d4e3f2a1b09"})");
    });
    auto ended = std::make_shared<std::atomic<int>>(0);
    auto *browser = new MediaSpaceBrowser;
    prepare(*browser, m_server.port(), ended);
    browser->show();
    QTRY_VERIFY(browser->model()->enabled);
    QVERIFY(clickNews(*browser));
    scanQuickly(*browser);
    QTRY_VERIFY(entered);

    // Gone while the server still holds the answer: a browser that waited for it would have
    // gone only once the hold gave up.
    GuiGapProbe probe(15000);
    delete browser;
    const bool heldMeanwhile = !answered;
    release.release();
    QVERIFY(heldMeanwhile);
    // The request ends on its own; its answer goes nowhere.
    QTRY_COMPARE_WITH_TIMEOUT(ended->load(), 1, 10000);
    QVERIFY2(probe.withoutWaiting() && probe.warnings().isEmpty(), qPrintable(probe.report()));
}

void TestMediaSpaceBrowser::filterOfSettingsThatAnswerLate_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QVariantMap>("kept");
    QTest::addColumn<QString>("shown");
    const QVariantMap hidden {{QStringLiteral("mediabrowser/showfilter"), false}};
    // A filter in use is shown.
    const QVariantMap inUse {{QStringLiteral("mediabrowser/showfilter"), true},
        {QStringLiteral("mediabrowser/filter"), QStringLiteral("News")}, {QStringLiteral("mediabrowser/group"), false},
        {QStringLiteral("mediabrowser/online"), false}, {QStringLiteral("mediabrowser/asset-groups"), false}};
    const QString hiddenShown = QStringLiteral("filter '', group 1, online 1, asset groups 1, shown 0");
    const QString inUseShown = QStringLiteral("filter 'News', group 0, online 0, asset groups 0, shown 1");
    QTest::newRow("hidden, not read yet, then read") << true << hidden << hiddenShown;
    QTest::newRow("hidden, no database, then it answers") << false << hidden << hiddenShown;
    QTest::newRow("in use, not read yet, then read") << true << inUse << inUseShown;
    QTest::newRow("in use, no database, then it answers") << false << inUse << inUseShown;
}

// A start while the settings database has not answered shows the default filter and stores none
// of it; once the database answers, the filter it keeps is shown, and stays stored as it was.
void TestMediaSpaceBrowser::filterOfSettingsThatAnswerLate()
{
    QFETCH(bool, installed);
    QFETCH(QVariantMap, kept);
    QFETCH(QString, shown);
    MapSettingsStores stores;
    LateMapSettingsStore *late = installLateDatabase(installed, kept);
    const auto restore = qScopeGuard([] { withoutSettingsDatabase(); });
    MediaSpaceBrowser browser;
    const auto filter = [&browser] {
        return QStringLiteral("filter '%1', group %2, online %3, asset groups %4, shown %5")
            .arg(browser.findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"))->text())
            .arg(browser.findChild<QCheckBox *>(QStringLiteral("checkBox_group"))->isChecked())
            .arg(browser.findChild<QCheckBox *>(QStringLiteral("checkBox_online"))->isChecked())
            .arg(browser.findChild<QCheckBox *>(QStringLiteral("checkBox_asset_groups"))->isChecked())
            .arg(!browser.findChild<QWidget *>(QStringLiteral("filterWidget"))->isHidden());
    };
    QCOMPARE(filter(), QStringLiteral("filter '', group 1, online 1, asset groups 1, shown 1"));
    if (late)
        QCOMPARE(late->values, kept);
    MapSettingsStore *database = answerLateDatabase(late, kept);
    QTRY_COMPARE(filter(), shown);
    QCOMPARE(database->values, kept);
}

QTEST_MAIN(TestMediaSpaceBrowser)
#include "tst_mediaspacebrowser.moc"
