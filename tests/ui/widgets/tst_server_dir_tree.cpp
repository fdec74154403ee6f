// The server directory tree view over folders in memory: the port and media space taken at the
// next tree, a folder selected by code expanding its ancestors silently, activation reporting the
// folder, the current item as the selected folder, and a made folder becoming the selection.
#include "FixtureResources.h"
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
    QCOMPARE(tree.model()->index(0, 0).data().toString(), "10.0.0.1:12999");
    tree.setPort(4000);
    tree.setMediaSpace(space("Sport"));
    QCOMPARE(tree.model()->index(0, 0).data().toString(), "10.0.0.1:12999");
    tree.setServers({server, QHostAddress("10.0.0.2")});
    QCOMPARE(tree.model()->rowCount(), 2);
    QCOMPARE(tree.model()->index(0, 0).data().toString(), "Sport");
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

    QSignalSpy chosen(&tree, &ServerDirTree::dirChosen);
    tree.setSelected(server, "a/b/c");
    const QModelIndex c = tree.currentIndex();
    QCOMPARE(c.data().toString(), "c");
    QCOMPARE(tree.currentDir(), "/a/b/c");
    QCOMPARE(tree.getSelectedServer(), server);
    QVERIFY(tree.isExpanded(c.parent()));
    QVERIFY(tree.isExpanded(c.parent().parent()));
    QVERIFY(tree.isExpanded(top));
    QCOMPARE(chosen.count(), 0);

    // A folder or server that is not there changes nothing.
    tree.setSelected(server, "a/x");
    tree.setSelected(QHostAddress("10.9.9.9"), "a");
    QCOMPARE(tree.currentDir(), "/a/b/c");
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
    QVERIFY(!tree.createDir(QString()));
    QVERIFY(!tree.createDir("../up"));
    QCOMPARE(tree.currentDir(), "/a/b");

    QVERIFY(tree.createDir("Match 1"));
    QCOMPARE(tree.currentDir(), "/a/b/Match 1");
    QCOMPARE(tree.currentIndex().data().toString(), "Match 1");
    QVERIFY(tree.isExpanded(tree.currentIndex().parent()));

    fixture.servers.server(server.toString()).makingRefused = true;
    QVERIFY(!tree.createDir("Match 2"));
    QCOMPARE(tree.currentDir(), "/a/b/Match 1");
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
