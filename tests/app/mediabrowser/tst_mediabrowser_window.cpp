// The media browser's road in a real window: the user double-clicks a media space in the list,
// its assets are asked for and its name is kept for the next start.
#include "MediaBrowserFixture.h"
#include "RealWindows.h"

#include <QTemporaryDir>

class TestMediaBrowserWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chooseASpace();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    QTemporaryDir m_settings;
};

void TestMediaBrowserWindow::initTestCase()
{
    // cleanupTestCase() runs even when a check here has failed, so it asks whether a connection
    // exists before removing it.
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    Settings::setConfFile(m_settings.filePath("zuredi.conf"));
    MediaBrowserTest::useDatabaseWith({"News", "Sport's \"best\""});
    // A failed check inside a helper returns only from the helper, so the flag is read here to
    // stop the test run.
    QVERIFY(!QTest::currentTestFailed());
}

void TestMediaBrowserWindow::cleanupTestCase()
{
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

void TestMediaBrowserWindow::chooseASpace()
{
    MediaBrowserTest::Fixture fixture({"News", "Sport's \"best\""});
    fixture.panel.resize(400, 600);
    QVERIFY(RealWindows::showActive(&fixture.panel));
    QVERIFY(fixture.initialised());
    HighlightedTreeView *tree = fixture.spaceList()->treeView();
    QTRY_VERIFY(fixture.spaceList()->model()->enabled);
    // The search starts at the first index, goes down the tree and ends at one hit. Without a hit,
    // value(0) yields an invalid index, which the next check catches.
    const QModelIndex second = tree->model()
                                   ->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                       QStringLiteral("Sport's \"best\""), 1, Qt::MatchRecursive | Qt::MatchExactly)
                                   .value(0);
    QVERIFY(second.isValid());
    // visualRect() is empty for a row out of view, so the row is scrolled in before its centre is
    // clicked.
    tree->scrollTo(second);
    RealWindows::doubleClick(tree->viewport(), tree->visualRect(second).center());
    // The whole list is compared, so a double click that asked twice would fail.
    QTRY_COMPARE(fixture.made, QStringList {"space Sport's \"best\""});
    QCOMPARE(Settings::instance()->value(MediaBrowserTest::spaceKey).toString(), QStringLiteral("Sport's \"best\""));
}

QTEST_MAIN(TestMediaBrowserWindow)
#include "tst_mediabrowser_window.moc"
