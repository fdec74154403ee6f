// The server directory tree view over folders in memory: the port and media space taken at the
// next tree, a folder selected by code expanding its ancestors silently, activation reporting the
// folder, the current item as the selected folder, and a made folder becoming the selection. The
// servers' answers come from the event loop; a late server holds neither the view nor its user.
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "MessageCapture.h"
#include "serverfolders/MemoryDirectoryClient.h"

#include "records/mediaspaces/MountPoint.h"
#include "ui/serverfolders/ServerDirectoryTreeModel.h"
#include "ui/widgets/ServerDirTree.h"
#include "util/settings/Settings.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QHostAddress server("10.0.0.1");

Qorm::MediaSpaceData space(const QString &name)
{
    Qorm::MediaSpaceData data;
    data.setName(name);
    return data;
}

void fill(MemoryDirectoryServers &servers)
{
    const QString key = Util::MountPoint::mountPointKey(space("Sport"));
    servers.add(server.toString(), key, "a/b/c");
    servers.add(server.toString(), key, "e");
}

// A tree of the server's folders of "Sport" over the folders above.
struct SportTree
{
    SportTree()
    {
        fill(servers);
        tree.setMediaSpace(space("Sport"));
        tree.setServer(server);
    }

    MemoryDirectoryServers servers;
    ServerDirTree tree;
};

} // namespace

class TestServerDirTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void portAndSpaceAtTheNextTree();
    void selectingByCode();
    void activationReports();
    void currentItemIsTheSelection();
    void creatingSelectsTheNewFolder();
    void lateServer();
    void modelsGoWithTheView();

private:
    QTemporaryDir m_settings;
};

void TestServerDirTree::initTestCase()
{
    Settings::setConfFile(m_settings.filePath("zuredi.conf"));
    FixtureResources::install();
}

void TestServerDirTree::portAndSpaceAtTheNextTree()
{
    MemoryDirectoryServers servers;
    {
        // Nothing stored: the ingest servers' port.
        ServerDirTree tree;
        QCOMPARE(tree.port(), quint16(12110));
    }
    Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), 12999);
    ServerDirTree tree;
    QCOMPARE(tree.port(), quint16(12999));
    tree.setServer(server);
    QTRY_COMPARE(tree.model()->index(0, 0).data().toString(), QString("10.0.0.1:12999"));
    tree.setPort(4000);
    tree.setMediaSpace(space("Sport"));
    QCOMPARE(tree.model()->index(0, 0).data().toString(), "10.0.0.1:12999");
    tree.setServers({server, QHostAddress("10.0.0.2")});
    QCOMPARE(tree.model()->rowCount(), 2);
    QTRY_COMPARE(tree.model()->index(0, 0).data().toString(), QString("Sport"));
    QVERIFY(servers.calls.contains("10.0.0.2 connect 4000"));
    Settings::instance()->remove(Settings::Key("ingest-qrpc-port"));
}

void TestServerDirTree::selectingByCode()
{
    SportTree fixture;
    ServerDirTree &tree = fixture.tree;
    tree.resize(300, 300);
    tree.show();
    QAbstractItemModel *model = tree.model();
    const QModelIndex top = model->index(0, 0);
    // A new tree opens its first server.
    QVERIFY(tree.isExpanded(top));
    QVERIFY(tree.currentDir().isNull());
    QTRY_COMPARE(model->rowCount(top), 2);

    QSignalSpy chosen(&tree, &ServerDirTree::dirChosen);
    tree.setSelected(server, "a/b/c");
    // Once the levels on the way are listed.
    QTRY_COMPARE(tree.currentDir(), QString("/a/b/c"));
    const QModelIndex c = tree.currentIndex();
    QCOMPARE(c.data().toString(), "c");
    QCOMPARE(tree.getSelectedServer(), server);
    QVERIFY(tree.isExpanded(c.parent()));
    QVERIFY(tree.isExpanded(c.parent().parent()));
    QVERIFY(tree.isExpanded(top));
    QCOMPARE(chosen.count(), 0);

    // A folder or server that is not there changes nothing.
    MessageCapture quiet;
    tree.setSelected(server, "a/x");
    tree.setSelected(QHostAddress("10.9.9.9"), "a");
    tree.setSelected(server, "e");
    QTRY_COMPARE(tree.currentDir(), QString("/e"));
    tree.setSelected(server, "a/x");
    tree.setSelected(server, "a/b");
    QTRY_COMPARE(tree.currentDir(), QString("/a/b"));
    QCOMPARE(chosen.count(), 0);
}

void TestServerDirTree::activationReports()
{
    SportTree fixture;
    ServerDirTree &tree = fixture.tree;
    tree.resize(300, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setSelected(server, "a/b");
    QTRY_COMPARE(tree.currentDir(), QString("/a/b"));
    QSignalSpy chosen(&tree, &ServerDirTree::dirChosen);
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), "/a/b");
}

void TestServerDirTree::currentItemIsTheSelection()
{
    SportTree fixture;
    ServerDirTree &tree = fixture.tree;
    QSignalSpy chosen(&tree, &ServerDirTree::dirChosen);
    QTRY_VERIFY(tree.directoryModel()->index(server, "e").isValid());
    const QModelIndex e = tree.directoryModel()->index(server, "e");
    tree.setCurrentIndex(e);
    QCOMPARE(tree.currentDir(), "/e");
    QCOMPARE(chosen.count(), 0);
}

void TestServerDirTree::creatingSelectsTheNewFolder()
{
    SportTree fixture;
    ServerDirTree &tree = fixture.tree;
    tree.setSelected(server, "a/b");
    QTRY_COMPARE(tree.currentDir(), QString("/a/b"));
    MessageCapture quiet;
    QVERIFY(!tree.createDir(QString()));
    QVERIFY(!tree.createDir("../up"));
    QCOMPARE(tree.currentDir(), "/a/b");

    QSignalSpy created(&tree, &ServerDirTree::dirCreated);
    QSignalSpy failed(&tree, &ServerDirTree::dirCreationFailed);
    QVERIFY(tree.createDir("Match 1"));
    QTRY_COMPARE(created.count(), 1);
    QCOMPARE(created.at(0).at(0).toString(), "/a/b/Match 1");
    QCOMPARE(tree.currentDir(), "/a/b/Match 1");
    QCOMPARE(tree.currentIndex().data().toString(), "Match 1");
    QVERIFY(tree.isExpanded(tree.currentIndex().parent()));

    fixture.servers.server(server.toString()).makingRefused = true;
    QVERIFY(tree.createDir("Match 2"));
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), "Match 2");
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    QCOMPARE(created.count(), 1);
    QCOMPARE(tree.currentDir(), "/a/b/Match 1");
}

// The user opens the tree of a late server and makes a folder in it: the view keeps painting,
// the server's row says it is loading, and the folders and the made folder come when the server
// answers.
void TestServerDirTree::lateServer()
{
    MemoryDirectoryServers servers;
    fill(servers);
    servers.server(server.toString()).delayMs = 500;
    ServerDirTree tree;
    tree.resize(300, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    GuiGapProbe probe(500);
    tree.setMediaSpace(space("Sport"));
    tree.setServer(server);
    const QModelIndex top = tree.model()->index(0, 0);
    QCOMPARE(top.data().toString(), QString("Sport (loading…)"));
    QVERIFY(tree.isExpanded(top));
    QTRY_COMPARE_WITH_TIMEOUT(tree.model()->rowCount(top), 2, 5000);
    QCOMPARE(top.data().toString(), QString("Sport"));

    tree.setSelected(server, "a");
    QTRY_COMPARE_WITH_TIMEOUT(tree.currentDir(), QString("/a"), 5000);
    QSignalSpy created(&tree, &ServerDirTree::dirCreated);
    QVERIFY(tree.createDir("Late"));
    QTRY_COMPARE_WITH_TIMEOUT(created.count(), 1, 5000);
    QCOMPARE(tree.currentDir(), QString("/a/Late"));
    QVERIFY(probe.ticks() > 10);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
}

// The model's parent is the view's parent; the view deletes it on the next tree and with itself.
void TestServerDirTree::modelsGoWithTheView()
{
    MemoryDirectoryServers servers;
    QWidget owner;
    auto *tree = new ServerDirTree(&owner);
    QVERIFY(!tree->createDir("x"));
    QVERIFY(tree->currentDir().isNull());
    tree->setServer(server);
    QPointer<ServerDirectoryTreeModel> model = tree->directoryModel();
    QCOMPARE(model->QObject::parent(), &owner);
    tree->setServer(server);
    QVERIFY(model.isNull());
    model = tree->directoryModel();
    delete tree;
    QVERIFY(model.isNull());

    // Without a parent widget too.
    ServerDirTree alone;
    alone.setServer(server);
    QCOMPARE(alone.directoryModel()->QObject::parent(), nullptr);
}

QTEST_MAIN(TestServerDirTree)
#include "tst_server_dir_tree.moc"
