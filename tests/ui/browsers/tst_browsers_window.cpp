// The directory, tape and device browsers in real windows of the test's, as a host window places them:
// each shown, a folder and a tape chosen by a double-click, and the window's picture checked for
// its size and for more than one colour.
#include "DatabaseTestSupport.h"
#include "ImageProbes.h"
#include "RealWindows.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "ui/browsers/DeviceBrowser.h"
#include "ui/browsers/DirBrowser.h"
#include "ui/browsers/TapeBrowser.h"
#include "ui/shared/MediaDirModel.h"
#include "ui/widgets/HighlightedTreeView.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(QList<QDir>)

namespace {

// Whether the picture has the widget's size and is not one flat colour.
bool painted(QWidget *widget)
{
    const QImage picture = widget->grab().toImage();
    if (picture.size() != widget->size() || picture.isNull())
        return false;
    const QColor first = picture.pixelColor(0, 0);
    return ImageProbes::anyPixel(picture, picture.rect(), [&first](const QColor &pixel) { return pixel != first; });
}

} // namespace

class TestBrowsersWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void directoryBrowser();
    void tapeBrowser();
    void deviceBrowser();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestBrowsersWindow::initTestCase()
{
    qRegisterMetaType<QDir>();
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

void TestBrowsersWindow::directoryBrowser()
{
    QTemporaryDir volumes;
    for (const char *folder : {"News/2026", "Sport", "Archive"})
        QVERIFY(QDir(volumes.path()).mkpath(QString::fromLatin1(folder)));
    DirBrowser::setVolumesPath(volumes.path());
    DirBrowser browser;
    browser.resize(400, 300);
    QVERIFY(RealWindows::showActive(&browser));
    HighlightedTreeView *tree = browser.treeView();
    const QString news = volumes.filePath(QStringLiteral("News"));
    QTRY_VERIFY(browser.model()->index(news).isValid() && tree->visualRect(browser.model()->index(news)).isValid());
    QSignalSpy chosen(&browser, &DirBrowser::dirChosen);
    RealWindows::doubleClick(tree->viewport(), tree->visualRect(browser.model()->index(news)).center());
    QTRY_COMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().value<QDir>().absolutePath(), QDir(news).absolutePath());
    QTRY_VERIFY(tree->isExpanded(browser.model()->index(news)));
    QVERIFY(painted(&browser));
}

void TestBrowsersWindow::tapeBrowser()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
    DatabaseTest::DirectConnection direct;
    QVERIFY2(direct.empty({"velmorant.chains"}), qPrintable(direct.lastError()));
    for (const char *tape : {"T2", "T1", "Tape 'three'"})
        QVERIFY(
            direct.exec(QStringLiteral("INSERT INTO velmorant.chains (tape) VALUES (?)"), {QString::fromUtf8(tape)}));
    TapeBrowser browser;
    QSignalSpy refreshed(browser.tapeModel(), &TapeModel::refreshed);
    browser.resize(300, 200);
    QVERIFY(RealWindows::showActive(&browser));
    QVERIFY(refreshed.count() > 0 || refreshed.wait());
    QCOMPARE(browser.model()->rowCount(), 3);
    QSignalSpy chosen(&browser, &TapeBrowser::tapeChosen);
    const QModelIndex second = browser.model()->index(1, 0);
    RealWindows::doubleClick(browser.viewport(), browser.visualRect(second).center());
    QTRY_COMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("T2"));
    QVERIFY(painted(&browser));
}

void TestBrowsersWindow::deviceBrowser()
{
    qRegisterMetaType<QList<QDir>>();
    QTemporaryDir cards;
    for (const char *card : {"CARD-A", "CARD-B"}) {
        QVERIFY(QDir(cards.path()).mkpath(QString::fromLatin1(card)));
        DevicesMonitor::instance()->addVirtualDevice(cards.filePath(QString::fromLatin1(card)));
    }
    DeviceBrowser browser;
    browser.resize(300, 200);
    QVERIFY(RealWindows::showActive(&browser));
    QTRY_COMPARE(browser.topLevelItemCount(), 2);
    QSignalSpy chosen(&browser, &DeviceBrowser::devicesChosen);
    QTreeWidgetItem *second = browser.topLevelItem(1);
    RealWindows::doubleClick(browser.viewport(), browser.visualItemRect(second).center());
    QTRY_COMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().value<QList<QDir>>().size(), 1);
    QVERIFY(painted(&browser));
    while (!DevicesMonitor::instance()->devices().isEmpty())
        DevicesMonitor::instance()->removeDevice(DevicesMonitor::instance()->devices().first());
}

QTEST_MAIN(TestBrowsersWindow)
#include "tst_browsers_window.moc"
