// The directory browser over temporary folders standing for the volumes: activation of a plain
// folder and of a device root, selection of existing and missing folders, the refresh that puts
// expanded folders and the selection back, the starting folder given up by a refresh, and the
// context menu by the "devices" feature.
#include "MapSettingsStore.h"

#include "interchange/devices/DevicesMonitor.h"
#include "ui/browsers/DirBrowser.h"
#include "ui/shared/MediaDirModel.h"
#include "ui/widgets/HighlightedTreeView.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestDirBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void plainFolderToggles();
    void deviceRootIsChosenAsDevice();
    void selection_data();
    void selection();
    void refreshRestoresExpandedAndSelected();
    void refreshGoesBackToTheVolumes();
    void contextMenuByFeature();

private:
    QModelIndex loaded(DirBrowser &browser, const QString &path);

    QTemporaryDir m_volumes;
};

void TestDirBrowser::initTestCase()
{
    qRegisterMetaType<QDir>();
    QVERIFY(m_volumes.isValid());
    for (const char *folder : {"News/2026/January", "News/2026/February", "Sport/Goals", "Card/CONTENTS", "Empty"})
        QVERIFY(QDir(m_volumes.path()).mkpath(QString::fromLatin1(folder)));
}

void TestDirBrowser::init()
{
    DirBrowser::setVolumesPath(m_volumes.path());
}

// The folder's index once the model has read its parent.
QModelIndex TestDirBrowser::loaded(DirBrowser &browser, const QString &path)
{
    MediaDirModel *model = browser.model();
    const QModelIndex parent = model->index(QFileInfo(path).absolutePath());
    if (model->canFetchMore(parent))
        model->fetchMore(parent);
    QTest::qWaitFor([&] { return model->index(path).isValid() && model->rowCount(parent) > 0; }, 5000);
    return model->index(path);
}

void TestDirBrowser::plainFolderToggles()
{
    DirBrowser browser;
    QVERIFY(browser.currentDirectory().path() == QLatin1String("."));
    QSignalSpy chosen(&browser, &DirBrowser::dirChosen);
    const QString news = m_volumes.filePath(QStringLiteral("News"));
    const QModelIndex index = loaded(browser, news);
    QVERIFY(index.isValid());
    emit browser.treeView()->activated(index);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().at(0).value<QDir>().absolutePath(), QDir(news).absolutePath());
    QCOMPARE(chosen.first().at(1).toBool(), false);
    QVERIFY(browser.treeView()->isExpanded(index));
    QCOMPARE(browser.currentDirectory().absolutePath(), QDir(news).absolutePath());
    // A second activation folds it again; a double-click does not expand it a second time.
    emit browser.treeView()->activated(index);
    QVERIFY(!browser.treeView()->isExpanded(index));
    QVERIFY(!browser.treeView()->expandsOnDoubleClick());
}

void TestDirBrowser::deviceRootIsChosenAsDevice()
{
    const QString card = m_volumes.filePath(QStringLiteral("Card"));
    DevicesMonitor::instance()->addVirtualDevice(card);
    DirBrowser browser;
    QSignalSpy chosen(&browser, &DirBrowser::dirChosen);
    const QModelIndex index = loaded(browser, card);
    emit browser.treeView()->activated(index);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().at(1).toBool(), true);
    // A device's folder is not folded open or shut.
    QVERIFY(!browser.treeView()->isExpanded(index));
    Device *device = DevicesMonitor::instance()->deviceWithRootDir(QDir(card));
    QVERIFY(device);
    DevicesMonitor::instance()->removeDevice(device);
}

void TestDirBrowser::selection_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("selected");

    QTest::newRow("existing") << "Sport" << true;
    QTest::newRow("missing") << "Gone" << false;
    QTest::newRow("quotes in the name") << "O'Brien \"cut\"" << true;
}

void TestDirBrowser::selection()
{
    QFETCH(QString, folder);
    QFETCH(bool, selected);
    if (selected)
        QVERIFY(QDir(m_volumes.path()).mkpath(folder));
    DirBrowser browser;
    const QString path = m_volumes.filePath(folder);
    if (selected)
        loaded(browser, path);
    browser.setDirectory(QDir(path));
    const QModelIndex current = browser.treeView()->currentIndex();
    QCOMPARE(current.isValid(), selected);
    if (selected)
        QCOMPARE(browser.model()->filePath(current), QDir(path).absolutePath());
}

void TestDirBrowser::refreshRestoresExpandedAndSelected()
{
    DirBrowser browser;
    const QString news = m_volumes.filePath(QStringLiteral("News"));
    const QString year = m_volumes.filePath(QStringLiteral("News/2026"));
    const QString january = m_volumes.filePath(QStringLiteral("News/2026/January"));
    browser.treeView()->expand(loaded(browser, news));
    browser.treeView()->expand(loaded(browser, year));
    loaded(browser, january);
    browser.setDirectory(QDir(january));
    QSignalSpy restored(&browser, &DirBrowser::restored);
    QVERIFY(browser.refresh());
    QVERIFY(restored.wait(10000));
    QVERIFY(browser.treeView()->isExpanded(browser.model()->index(news)));
    QVERIFY(browser.treeView()->isExpanded(browser.model()->index(year)));
    QCOMPARE(browser.model()->filePath(browser.treeView()->currentIndex()), QDir(january).absolutePath());
    // Again: the same place.
    QVERIFY(browser.refresh());
    QVERIFY(restored.wait(10000));
    QVERIFY(browser.treeView()->isExpanded(browser.model()->index(year)));
    QCOMPARE(browser.model()->filePath(browser.treeView()->currentIndex()), QDir(january).absolutePath());
}

void TestDirBrowser::refreshGoesBackToTheVolumes()
{
    DirBrowser browser;
    const QString sport = m_volumes.filePath(QStringLiteral("Sport"));
    loaded(browser, sport);
    browser.setStartingDirectory(QDir(sport));
    QCOMPARE(browser.model()->filePath(browser.treeView()->rootIndex()), QDir(sport).absolutePath());
    QSignalSpy restored(&browser, &DirBrowser::restored);
    browser.refresh();
    QVERIFY(restored.wait(10000));
    QCOMPARE(browser.model()->filePath(browser.treeView()->rootIndex()), QDir(m_volumes.path()).absolutePath());
}

void TestDirBrowser::contextMenuByFeature()
{
    DirBrowser browser;
    bool feature = false;
    browser.setDevicesFeature([&feature] { return feature; });
    const QString sport = m_volumes.filePath(QStringLiteral("Sport"));
    loaded(browser, sport);
    browser.setDirectory(QDir(sport));
    QVERIFY(!browser.contextMenu());
    feature = true;
    std::unique_ptr<QMenu> menu(browser.contextMenu());
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Search 'Sport' for Devices..."));
    QSignalSpy walk(&browser, &DirBrowser::dirChosenForWalk);
    menu->actions().first()->trigger();
    QCOMPARE(walk.count(), 1);
    QCOMPARE(walk.first().first().value<QDir>().absolutePath(), QDir(sport).absolutePath());
    // Without a current folder nothing is offered.
    browser.treeView()->selectionModel()->clearCurrentIndex();
    QVERIFY(!browser.contextMenu());
}

QTEST_MAIN(TestDirBrowser)
#include "tst_dirbrowser.moc"
