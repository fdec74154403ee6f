// The server directory tree model over folders in memory: a top row per server, levels listed
// only when asked for (calls counted), the paths sent and shown, finding a folder by path, the
// selected folder with its pictures, making folders, and servers that cannot be reached. The
// answers come from the event loop: rows say they are loading until then, a late or silent
// server holds neither the GUI thread nor the other servers.
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "MessageCapture.h"
#include "serverfolders/MemoryDirectoryClient.h"

#include "records/mediaspaces/MountPoint.h"
#include "ui/serverfolders/ServerDirectoryTreeModel.h"
#include "ui/style/VelmorantStyle.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

const QHostAddress first("10.0.0.1");
const QHostAddress second("10.0.0.2");

// The port the model hands to its clients: one free here, taken once. The memory clients open
// no socket; they only record it.
quint16 serverPort()
{
    static const quint16 port = [] {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16(0);
    }();
    return port;
}

QString connectCall(const QHostAddress &server)
{
    return QStringLiteral("%1 connect %2").arg(server.toString()).arg(serverPort());
}

Qorm::MediaSpaceData space(const QString &name)
{
    Qorm::MediaSpaceData data;
    data.setName(name);
    return data;
}

QString key(const QString &name)
{
    return Util::MountPoint::mountPointKey(space(name));
}

// Sport on the first server: a/b/c, a/d, e; on the second: x.
void fill(MemoryDirectoryServers &servers)
{
    servers.add(first.toString(), key("Sport"), "a/b/c");
    servers.add(first.toString(), key("Sport"), "a/d");
    servers.add(first.toString(), key("Sport"), "e");
    servers.add(second.toString(), key("Sport"), "x");
}

const ServerDirectoryTreeModel::Directory *nodeOf(const ServerDirectoryTreeModel &model, const QModelIndex &index)
{
    return index.isValid() ? static_cast<const ServerDirectoryTreeModel::Directory *>(index.internalPointer())
                           : model.rootDirectory();
}

// Asks for the parent's listing as a view does, and waits for its answer.
bool listed(ServerDirectoryTreeModel &model, const QModelIndex &parent)
{
    model.rowCount(parent);
    return QTest::qWaitFor([&] { return nodeOf(model, parent)->fetched; }, 5000);
}

// The names below the parent once its listing has come.
QStringList names(ServerDirectoryTreeModel &model, const QModelIndex &parent)
{
    if (!listed(model, parent))
        return {QStringLiteral("<not listed>")};
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts << model.index(row, 0, parent).data().toString();
    return texts;
}

// The folder of the path once the levels on the way are listed; invalid when it is not there.
QModelIndex found(ServerDirectoryTreeModel &model, const QHostAddress &server, const QString &path)
{
    bool answered = false;
    QModelIndex index;
    model.find(server, path, [&](const QModelIndex &result) {
        index = result;
        answered = true;
    });
    if (!answered && !QTest::qWaitFor([&] { return answered; }, 5000))
        qWarning("no answer for %s", qPrintable(path));
    return index;
}

struct Made
{
    bool answered = false;
    bool made = false;
    QString failure;
    ServerDirectoryTreeModel::Made done()
    {
        return [this](bool ok, const QString &text) {
            answered = true;
            made = ok;
            failure = text;
        };
    }
};

// The top rows' texts once every server's first listing has come.
QStringList tops(ServerDirectoryTreeModel &model)
{
    for (int row = 0; row < model.rowCount(); ++row)
        listed(model, model.index(row, 0));
    return names(model, QModelIndex());
}

QColor pictureOf(const QModelIndex &index)
{
    return index.data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(4, 4);
}

} // namespace

Q_DECLARE_METATYPE(QHostAddress)

class TestServerDirectoryModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void topRows();
    void listedOnlyWhenAsked();
    void findingByPath_data();
    void findingByPath();
    void sameSpaceOnTwoServers();
    void selectedFolder();
    void pictures();
    void creatingFolders_data();
    void creatingFolders();
    void creationFailures();
    void unsafeNames_data();
    void unsafeNames();
    void unsafeListedNames_data();
    void unsafeListedNames();
    void unreachableServer();
    void lateServers_data();
    void lateServers();
    void lateFolderMaking();
    void goneWhileAsking();
    void noClient();
    void debugText();
};

void TestServerDirectoryModel::initTestCase()
{
    FixtureResources::install();
    QApplication::setStyle(new VelmorantStyle);
}

void TestServerDirectoryModel::topRows()
{
    MemoryDirectoryServers servers;
    fill(servers);
    {
        ServerDirectoryTreeModel model({first, second}, serverPort(), space("Sport"));
        // Nothing has answered inside the constructor.
        QCOMPARE(names(model, QModelIndex()), QStringList({"Sport (loading…)", "Sport (loading…)"}));
        QVERIFY(model.hasChildren(model.index(0, 0)));
        QCOMPARE(tops(model), QStringList({"Sport", "Sport"}));
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal), QVariant());
        QVERIFY(!model.parent(model.index(0, 0)).isValid());
        QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        QCOMPARE(model.data(QModelIndex()), QVariant());
        QCOMPARE(model.index(0, 1), QModelIndex());
        QCOMPARE(model.rowCount(model.index(0, 0).sibling(0, 0)), 2);
    }
    // Each server connects, then lists its top.
    QCOMPARE(servers.calls.filter("10.0.0.1 "), QStringList({connectCall(first), "10.0.0.1 list / " + key("Sport")}));
    QCOMPARE(servers.calls.filter("10.0.0.2 "), QStringList({connectCall(second), "10.0.0.2 list / " + key("Sport")}));

    // A media space without a name: each server's address and port.
    ServerDirectoryTreeModel unnamed({first}, 12345, Qorm::MediaSpaceData());
    QCOMPARE(tops(unnamed), QStringList({"10.0.0.1:12345"}));
}

void TestServerDirectoryModel::listedOnlyWhenAsked()
{
    MemoryDirectoryServers servers;
    fill(servers);
    servers.server(first.toString()).quiet << "a/d";
    servers.add(first.toString(), key("Sport"), "a/d/hidden");
    ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
    QVERIFY(listed(model, model.index(0, 0)));
    QCOMPARE(servers.listings(), 1);

    const QModelIndex top = model.index(0, 0);
    QCOMPARE(servers.listings(), 1);
    const QModelIndex a = model.index(0, 0, top);
    QCOMPARE(a.data().toString(), "a");
    QCOMPARE(model.parent(a), top);
    // The expansion mark comes from the listing's flag, without asking.
    QVERIFY(model.hasChildren(a));
    QVERIFY(model.canFetchMore(a));
    QCOMPARE(servers.listings(), 1);

    // Asked for, the folder says it is loading until its rows come.
    QCOMPARE(model.rowCount(a), 0);
    QCOMPARE(a.data().toString(), "a (loading…)");
    QVERIFY(!model.canFetchMore(a));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QCOMPARE(names(model, a), QStringList({"b", "d"}));
    QCOMPARE(a.data().toString(), "a");
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), a);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    QCOMPARE(servers.listings(), 2);
    QVERIFY(servers.calls.last().startsWith("10.0.0.1 list //a/ "));
    // Once only.
    names(model, a);
    QVERIFY(!model.canFetchMore(a));
    QCOMPARE(servers.listings(), 2);

    // A folder whose entry claims no sub-folders shows no mark until it is listed.
    const QModelIndex d = model.index(1, 0, a);
    QVERIFY(!model.hasChildren(d));
    model.fetchMore(d);
    QCOMPARE(names(model, d), QStringList({"hidden"}));
    QVERIFY(model.hasChildren(d));

    const QModelIndex b = model.index(0, 0, a);
    QCOMPARE(names(model, b), QStringList({"c"}));
    QVERIFY(servers.calls.last().startsWith("10.0.0.1 list //a//b/ "));
    const QModelIndex c = model.index(0, 0, b);
    QCOMPARE(model.parent(c), b);
    QCOMPARE(model.parent(model.parent(c)), a);
    QVERIFY(!model.hasChildren(c));
    QCOMPARE(names(model, c.sibling(0, 0)), QStringList());
}

void TestServerDirectoryModel::findingByPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found");
    QTest::addColumn<int>("listings");

    QTest::newRow("one level") << "e"
                               << "e" << 2;
    QTest::newRow("two levels, leading slash") << "/a/b"
                                               << "b" << 3;
    QTest::newRow("doubled separators") << "a//b"
                                        << "b" << 3;
    QTest::newRow("three levels") << "a/b/c"
                                  << "c" << 4;
    QTest::newRow("empty") << QString() << QString() << 1;
    QTest::newRow("slash alone") << "/" << QString() << 1;
    QTest::newRow("a missing part") << "a/z/c" << QString() << 2;
    QTest::newRow("case counts") << "A" << QString() << 1;
}

void TestServerDirectoryModel::findingByPath()
{
    QFETCH(QString, path);
    QFETCH(QString, found);
    QFETCH(int, listings);
    MemoryDirectoryServers servers;
    fill(servers);
    ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
    MessageCapture capture;
    // Before the top's listing has come: the search waits for it.
    const QModelIndex index = ::found(model, first, path);
    QCOMPARE(index.data().toString(), found);
    QCOMPARE(index.isValid(), !found.isEmpty());
    // The folder found is listed too, so the next level resolves.
    QCOMPARE(servers.listings(), listings);
    QVERIFY(capture.warnings().isEmpty());
    // What is listed now is found without asking.
    QCOMPARE(model.index(first, path), index);
    QCOMPARE(servers.listings(), listings);
}

void TestServerDirectoryModel::sameSpaceOnTwoServers()
{
    MemoryDirectoryServers servers;
    fill(servers);
    servers.add(second.toString(), key("Sport"), "a/z");
    ServerDirectoryTreeModel model({first, second}, serverPort(), space("Sport"));
    const QModelIndex z = found(model, second, "a/z");
    QVERIFY(z.isValid());
    QCOMPARE(model.parent(model.parent(z)), model.index(1, 0));
    QVERIFY(!found(model, first, "a/z").isValid());

    MessageCapture capture;
    QVERIFY(!found(model, QHostAddress("10.9.9.9"), "a").isValid());
    QVERIFY(!model.index(QHostAddress("10.9.9.9"), "a").isValid());
    QCOMPARE(capture.warnings().size(), 2);
    QVERIFY(capture.warnings().first().startsWith("Couldn't get index for"));
    QVERIFY(capture.warnings().first().contains("10.9.9.9"));
}

void TestServerDirectoryModel::selectedFolder()
{
    MemoryDirectoryServers servers;
    fill(servers);
    ServerDirectoryTreeModel model({first, second}, serverPort(), space("Sport"));
    QVERIFY(model.getSelectedDir().isNull());
    QCOMPARE(model.getSelectedServer(), QHostAddress());
    QCOMPARE(model.index(0, 0).data(Qt::UserRole).toString(), QString());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex b = found(model, first, "a/b");
    tops(model);
    changed.clear();
    QVERIFY(model.setData(b, "ignored", Qt::UserRole));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.getSelectedDir(), "/a/b");
    QCOMPARE(model.getSelectedServer(), first);
    // The user role gives the selected folder's path, whatever the index.
    QCOMPARE(model.index(1, 0).data(Qt::UserRole).toString(), "/a/b");

    QVERIFY(model.setData(model.index(1, 0), QVariant(), Qt::UserRole));
    QCOMPARE(model.getSelectedDir(), QString(""));
    QVERIFY(!model.getSelectedDir().isNull());
    QCOMPARE(model.getSelectedServer(), second);

    QVERIFY(!model.setData(b, "x", Qt::EditRole));
    QCOMPARE(model.getSelectedServer(), second);
    QVERIFY(model.setData(QModelIndex(), QVariant(), Qt::UserRole));
    QVERIFY(model.getSelectedDir().isNull());
}

// The application style's folder browser pictures, by node kind and selection.
void TestServerDirectoryModel::pictures()
{
    MemoryDirectoryServers servers;
    fill(servers);
    ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
    const QModelIndex top = model.index(0, 0);
    const QModelIndex a = found(model, first, "a");
    const QModelIndex e = found(model, first, "e");
    const auto colour = [](const char *path) { return FixtureResources::colour(QString::fromLatin1(path)); };

    QCOMPARE(pictureOf(top), colour(":/dir/server"));
    QCOMPARE(pictureOf(a), colour(":/dir/folder"));
    QCOMPARE(pictureOf(e), colour(":/dir/empty_folder"));
    model.setData(top, QVariant(), Qt::UserRole);
    QCOMPARE(pictureOf(top), colour(":/dir/server_selected"));
    model.setData(a, QVariant(), Qt::UserRole);
    QCOMPARE(pictureOf(a), colour(":/dir/folder_selected"));
    QCOMPARE(pictureOf(top), colour(":/dir/server"));
    model.setData(e, QVariant(), Qt::UserRole);
    QCOMPARE(pictureOf(e), colour(":/dir/empty_folder_selected"));
}

void TestServerDirectoryModel::creatingFolders_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("created");

    QTest::newRow("at the top of the space") << QString() << "new"
                                             << "/new";
    QTest::newRow("two levels down") << "a/b"
                                     << "a/b/new"
                                     << "/a/b/new";
}

void TestServerDirectoryModel::creatingFolders()
{
    QFETCH(QString, selected);
    QFETCH(QString, sent);
    QFETCH(QString, created);
    MemoryDirectoryServers servers;
    fill(servers);
    ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
    const QModelIndex where = selected.isEmpty() ? model.index(0, 0) : found(model, first, selected);
    QVERIFY(listed(model, where));
    model.setData(where, QVariant(), Qt::UserRole);
    const int listed = servers.listings();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    Made made;
    QVERIFY(model.createDir("new", made.done()));
    QCOMPARE(servers.calls.filter(" make ").last(), "10.0.0.1 make " + sent + " " + key("Sport"));
    QVERIFY(!made.answered);
    QTRY_VERIFY(made.answered);
    QVERIFY(made.made);
    QCOMPARE(made.failure, QString());
    QCOMPARE(reset.count(), 1);
    // The selected folder is listed again and stays selected.
    QCOMPARE(servers.listings(), listed + 1);
    QCOMPARE(model.getSelectedDir(), selected.isEmpty() ? QString("") : "/" + selected);
    QVERIFY(found(model, first, created).isValid());
}

void TestServerDirectoryModel::creationFailures()
{
    MemoryDirectoryServers servers;
    fill(servers);
    ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
    // Nothing selected, or no name: nothing is asked.
    QVERIFY(!model.createDir("new"));
    model.setData(found(model, first, "a"), QVariant(), Qt::UserRole);
    QVERIFY(!model.createDir(QString()));
    QVERIFY(servers.calls.filter(" make ").isEmpty());

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    servers.server(first.toString()).makingRefused = true;
    Made refused;
    QVERIFY(model.createDir("new", refused.done()));
    QTRY_VERIFY(refused.answered);
    QVERIFY(!refused.made);
    QVERIFY(!refused.failure.isEmpty());
    QCOMPARE(reset.count(), 0);
    servers.server(first.toString()).makingRefused = false;
    servers.server(first.toString()).makingFails = true;
    MessageCapture capture;
    Made failed;
    QVERIFY(model.createDir("new", failed.done()));
    QTRY_VERIFY(failed.answered);
    QVERIFY(!failed.made);
    QCOMPARE(failed.failure, "Permission denied");
    QCOMPARE(reset.count(), 0);
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("[makeDirectory] - caught exception:"));
    QVERIFY(capture.warnings().first().contains("DirectoryCreationException"));
    QCOMPARE(names(model, model.index(first, "a")), QStringList({"b", "d"}));
}

void TestServerDirectoryModel::unsafeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "..";
    QTest::newRow("parent then folder") << "../x";
    QTest::newRow("dots inside") << "x..y";
    QTest::newRow("this folder") << ".";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("leading slash") << "/etc";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b";
    QTest::newRow("line feed") << "a\nb";
    QTest::newRow("delete") << QString("a") + QChar(0x7f);
}

// A name goes into a path on the server: one that is not a single folder name is refused
// before anything is asked.
void TestServerDirectoryModel::unsafeNames()
{
    QFETCH(QString, name);
    MemoryDirectoryServers servers;
    fill(servers);
    ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
    model.setData(found(model, first, "a"), QVariant(), Qt::UserRole);
    MessageCapture capture;
    QVERIFY(!model.createDir(name));
    QVERIFY(servers.calls.filter(" make ").isEmpty());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("ServerDirectoryTreeModel::createDir: refused"));

    // Dots and blanks inside a name are fine.
    Made made;
    QVERIFY(model.createDir("Match 1.2", made.done()));
    QTRY_VERIFY(made.made);
}

void TestServerDirectoryModel::unsafeListedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("this folder") << "." << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false;
    QTest::newRow("dots inside") << "x..y" << true;
    QTest::newRow("dots and blanks") << "Match 1.2" << true;
}

// A server's listing names the folders that later paths are built from: an entry that is not a
// single folder name never becomes a row, so no folder can be made through it outside the space.
void TestServerDirectoryModel::unsafeListedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, kept);
    MemoryDirectoryServers servers;
    servers.add(first.toString(), key("Sport"), "a");
    servers.add(first.toString(), key("Sport"), name);
    MessageCapture capture;
    ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
    QCOMPARE(names(model, model.index(0, 0)), kept ? QStringList({"a", name}) : QStringList({"a"}));
    QCOMPARE(capture.warnings().size(), kept ? 0 : 1);
}

void TestServerDirectoryModel::unreachableServer()
{
    MemoryDirectoryServers servers;
    fill(servers);
    servers.server(second.toString()).unreachable = true;
    MessageCapture capture;
    ServerDirectoryTreeModel model({first, second}, serverPort(), space("Sport"));
    QCOMPARE(tops(model), QStringList({"Sport", "Sport (unreachable)"}));
    QCOMPARE(model.rowCount(model.index(1, 0)), 0);
    QVERIFY(!model.hasChildren(model.index(1, 0)));
    QCOMPARE(model.rowCount(model.index(0, 0)), 2);
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.size(), 2);
    QVERIFY(warnings.at(0).startsWith("[connectToServer] - caught exception:"));
    QVERIFY(warnings.at(0).contains("QRPC::ConnectFailedException"));
    QVERIFY(warnings.at(1).startsWith("[getDirectoryListing] - caught exception:"));
    // A failed listing is not repeated.
    const int listed = servers.listings();
    model.rowCount(model.index(1, 0));
    QVERIFY(!found(model, second, "x").isValid());
    QCOMPARE(servers.listings(), listed);
}

void TestServerDirectoryModel::lateServers_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("shown");

    QTest::newRow("late") << false << "Sport";
    QTest::newRow("silent, then its time-out") << true << "Sport (unreachable)";
}

// Opening the tree with the second server late or silent: the GUI thread keeps turning, the
// first server's folders come while the second holds its answer (or its time-out), and the
// second's row says it is loading until then.
void TestServerDirectoryModel::lateServers()
{
    QFETCH(bool, silent);
    QFETCH(QString, shown);
    MemoryDirectoryServers servers;
    fill(servers);
    servers.server(second.toString()).held = true;
    servers.server(second.toString()).silent = silent;
    MessageCapture quiet;
    GuiGapProbe probe;
    ServerDirectoryTreeModel model({first, second}, serverPort(), space("Sport"));
    QTRY_COMPARE(model.index(0, 0).data().toString(), QString("Sport"));
    QCOMPARE(model.rowCount(model.index(0, 0)), 2);
    QCOMPARE(model.index(1, 0).data().toString(), QString("Sport (loading…)"));
    // The first server's folders are listed meanwhile.
    QCOMPARE(names(model, found(model, first, "a")), QStringList({"b", "d"}));
    QVERIFY(servers.heldAnswers(second.toString()) > 0);
    // The GUI thread turns while the answer is held.
    QTRY_VERIFY(probe.ticks() > 10);

    servers.server(second.toString()).held = false;
    servers.release(second.toString());
    QTRY_COMPARE_WITH_TIMEOUT(model.index(1, 0).data().toString(), shown, 5000);
    QCOMPARE(model.rowCount(model.index(1, 0)), silent ? 0 : 1);
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
}

// Making a folder on a late server: the call returns at once, the answer comes later, and the
// folder is there once it has.
void TestServerDirectoryModel::lateFolderMaking()
{
    MemoryDirectoryServers servers;
    fill(servers);
    ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
    model.setData(found(model, first, "a"), QVariant(), Qt::UserRole);
    servers.server(first.toString()).held = true;
    GuiGapProbe probe;
    Made made;
    QVERIFY(model.createDir("late", made.done()));
    // The call has returned while the server holds its answer.
    QVERIFY(!made.answered);
    QTRY_VERIFY(servers.heldAnswers(first.toString()) > 0);
    servers.release(first.toString());
    QTRY_VERIFY_WITH_TIMEOUT(made.answered, 5000);
    QVERIFY(made.made);
    // The listing again: loading while held, then with the new folder.
    QCOMPARE(model.index(first, "a").data().toString(), QString("a (loading…)"));
    servers.server(first.toString()).held = false;
    servers.release(first.toString());
    QVERIFY(found(model, first, "a/late").isValid());
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
}

// A tree closed while its servers have not answered: no answer reaches it afterwards.
void TestServerDirectoryModel::goneWhileAsking()
{
    MemoryDirectoryServers servers;
    fill(servers);
    servers.server(first.toString()).delayMs = 50;
    bool answered = false;
    {
        ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
        model.find(first, "a/b", [&](const QModelIndex &) { answered = true; });
    }
    // A tree opened after it, whose same answers come after the first one's would have.
    ServerDirectoryTreeModel later(first, serverPort(), space("Sport"));
    QVERIFY(found(later, first, "a/b").isValid());
    QVERIFY(!answered);
}

void TestServerDirectoryModel::noClient()
{
    MessageCapture capture;
    ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
    QCOMPARE(tops(model), QStringList({"Sport (unreachable)"}));
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    model.setData(model.index(0, 0), QVariant(), Qt::UserRole);
    QVERIFY(!model.createDir("new"));
    QCOMPARE(capture.warnings().size(), 3);
}

void TestServerDirectoryModel::debugText()
{
    MemoryDirectoryServers servers;
    fill(servers);
    ServerDirectoryTreeModel model(first, serverPort(), space("Sport"));
    found(model, first, "a");
    QString text;
    QDebug(&text) << *model.rootDirectory();
    const QStringList lines = text.split('\n');
    // The root, the server's top, a with its b and d, and e: one line each, indented by depth.
    QCOMPARE(lines.size(), 6);
    QVERIFY2(lines.at(1).startsWith(" Directory: Sport true "), qPrintable(lines.at(1)));
    QVERIFY(lines.at(2).startsWith("  Directory: a true "));
    QVERIFY(lines.at(3).startsWith("   Directory: b true "));
    QVERIFY(lines.at(5).startsWith("  Directory: e false "));
    QVERIFY(lines.at(2).endsWith("]"));
}

QTEST_MAIN(TestServerDirectoryModel)
#include "tst_server_directory_model.moc"
