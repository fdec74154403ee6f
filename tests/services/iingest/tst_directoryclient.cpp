#include "GuiGapProbe.h"
#include "IngestServerScript.h"
#include "MessageCapture.h"
#include "TestRpcServer.h"

#include "records/mediaspaces/MountPoint.h"
#include "services/iingest/IngestDirectoryClient.h"
#include "ui/serverfolders/ServerDirectoryTreeModel.h"
#include "util/settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const qint32 listingMethod = 21;
const qint32 makingMethod = 22;

Qorm::MediaSpaceData sport()
{
    Qorm::MediaSpaceData space;
    space.setName("Sport");
    return space;
}

// The listing paths the server was asked for, in order.
QStringList listedPaths(const TestRpc::Server &server)
{
    QStringList paths;
    for (const TestRpc::Call &call : server.calls(TestRpc::IngestServerScript::objectName())) {
        QString path, key;
        if (call.method == listingMethod && call.read(path, key))
            paths << path + QLatin1Char(' ') + key;
    }
    return paths;
}

const ServerDirectoryTreeModel::Directory *nodeOf(const ServerDirectoryTreeModel &model, const QModelIndex &index)
{
    return index.isValid() ? static_cast<const ServerDirectoryTreeModel::Directory *>(index.internalPointer())
                           : model.rootDirectory();
}

// The names below the parent once its listing has come.
QStringList names(ServerDirectoryTreeModel &model, const QModelIndex &parent)
{
    model.rowCount(parent);
    if (!QTest::qWaitFor([&] { return nodeOf(model, parent)->fetched; }, 5000))
        return {QStringLiteral("<not listed>")};
    QStringList result;
    for (int row = 0; row < model.rowCount(parent); ++row)
        result << model.index(row, 0, parent).data().toString();
    return result;
}

QModelIndex found(ServerDirectoryTreeModel &model, const QHostAddress &server, const QString &path)
{
    bool answered = false;
    QModelIndex index;
    model.find(server, path, [&](const QModelIndex &result) {
        index = result;
        answered = true;
    });
    // A busy machine may take long; what came is checked by the caller.
    (void)QTest::qWaitFor([&] { return answered; }, 60000);
    return index;
}

// Whether the server made the folder, once it has answered.
bool made(ServerDirectoryTreeModel &model, const QString &name)
{
    bool answered = false;
    bool result = false;
    if (!model.createDir(name, [&](bool ok, const QString &) {
            answered = true;
            result = ok;
        }))
        return false;
    // A busy machine may take long; what came is checked by the caller.
    (void)QTest::qWaitFor([&] { return answered; }, 60000);
    return result;
}

} // namespace

// The server folder tree over the ingest server's stub, talking to the RPC stand-in: what the
// tree asks reaches the server as the server's remote calls, and what fails there comes back as
// the tree's failures.
class TestDirectoryClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void foldersListedAndMade();
    void failures_data();
    void failures();
    void lateOrSilentServer_data();
    void lateOrSilentServer();

private:
    TestRpc::Server m_server;
    std::unique_ptr<TestRpc::IngestServerScript> m_ingest;
    QString m_key;
};

void TestDirectoryClient::initTestCase()
{
    static QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(home.filePath(QStringLiteral("folders.conf")));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_key = Util::MountPoint::mountPointKey(sport());
    iingest::IngestDirectoryClient::install();
}

void TestDirectoryClient::init()
{
    m_ingest = std::make_unique<TestRpc::IngestServerScript>(m_server);
    m_ingest->addFolders(m_key, {"Matches/Final", "Matches/Semi", "Training"});
    m_server.clearCalls();
}

void TestDirectoryClient::cleanup()
{
    m_server.setRefusing(false);
    m_server.setSilent(false);
    m_server.setReplyDelay(0);
    m_server.setHandshake(TestRpc::IngestServerScript::objectName(), TestRpc::Handshake::Ready);
    Settings::instance()->remove(Settings::Key("qrpc-timeout"));
}

void TestDirectoryClient::foldersListedAndMade()
{
    ServerDirectoryTreeModel model(QHostAddress(m_server.host()), m_server.port(), sport());
    const QModelIndex top = model.index(0, 0);
    QCOMPARE(names(model, top), (QStringList {"Matches", "Training"}));
    QCOMPARE(top.data().toString(), "Sport");
    QVERIFY(model.hasChildren(model.index(0, 0, top)));
    QVERIFY(!model.hasChildren(model.index(1, 0, top)));
    // Only the top level so far, with the doubled separators of the listing paths below it.
    QCOMPARE(listedPaths(m_server), QStringList {"/ " + m_key});
    const QModelIndex semi = found(model, QHostAddress(m_server.host()), "/Matches/Semi");
    QCOMPARE(semi.data().toString(), "Semi");
    QCOMPARE(listedPaths(m_server), (QStringList {"/ " + m_key, "//Matches/ " + m_key, "//Matches//Semi/ " + m_key}));

    QVERIFY(model.setData(semi, QVariant(), Qt::UserRole));
    QVERIFY(made(model, "Extra time"));
    QVERIFY(m_ingest->folders(m_key).contains("Matches/Semi/Extra time"));
    QCOMPARE(names(model, found(model, QHostAddress(m_server.host()), "/Matches/Semi")), QStringList {"Extra time"});
    // The server refuses a folder that is there already; the tree stays as it was.
    QVERIFY(!made(model, "Extra time"));
    // A name that would leave the folder never reaches the server.
    const int making = m_server.callCount(TestRpc::IngestServerScript::objectName(), makingMethod);
    QVERIFY(!model.createDir("../Training"));
    QCOMPARE(m_server.callCount(TestRpc::IngestServerScript::objectName(), makingMethod), making);
}

void TestDirectoryClient::failures_data()
{
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("mediaSpace");
    QTest::addColumn<QString>("warning");

    QTest::newRow("server not listening") << true << false << "Sport"
                                          << "[connectToServer] - caught exception: \"QRPC::ConnectFailedException\"";
    // Within the time-out of the RPC settings.
    QTest::newRow("server silent after the object's name")
        << false << true << "Sport"
        << "[connectToServer] - caught exception: \"QRPC::ConnectFailedException\" \"Handshake timed out\"";
    QTest::newRow("media space the server does not know")
        << false << false << "Studio"
        << "[getDirectoryListing] - caught exception: \"DirectoryListingException\"";
}

void TestDirectoryClient::failures()
{
    QFETCH(bool, refusing);
    QFETCH(bool, silent);
    QFETCH(QString, mediaSpace);
    QFETCH(QString, warning);
    QVERIFY(m_server.setRefusing(refusing));
    if (silent) {
        Settings::instance()->setValue(Settings::Key("qrpc-timeout"), 200);
        m_server.setHandshake(TestRpc::IngestServerScript::objectName(), TestRpc::Handshake::NoAnswer);
    }
    Qorm::MediaSpaceData space;
    space.setName(mediaSpace);

    MessageCapture messages;
    ServerDirectoryTreeModel model(QHostAddress(m_server.host()), m_server.port(), space);
    const QModelIndex top = model.index(0, 0);
    QCOMPARE(names(model, top), QStringList());
    QVERIFY(top.data().toString().startsWith(mediaSpace));
    QVERIFY2(
        messages.texts(QtWarningMsg).filter(warning).size() == 1, qPrintable(messages.texts(QtWarningMsg).join('\n')));
    QVERIFY(model.setData(top, QVariant(), Qt::UserRole));
    QVERIFY(!made(model, "New"));
}

void TestDirectoryClient::lateOrSilentServer_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("every answer late") << false;
    QTest::newRow("silent, within the time-out") << true;
}

// Opening the tree and making a folder with the ingest server slow to answer, or not answering
// at all: no blocking call on the GUI thread, which keeps turning; the row says it is loading,
// then shows the folders, or the server as unreachable after the RPC time-out.
void TestDirectoryClient::lateOrSilentServer()
{
    QFETCH(bool, silent);
    Settings::instance()->setValue(Settings::Key("qrpc-timeout"), 1500);
    if (silent)
        m_server.setSilent(true);
    else
        m_server.setReplyDelay(400);
    MessageCapture messages;
    // A wait lasts the reply's delay, or the time-out when the server says nothing.
    GuiGapProbe probe(silent ? 1500 : 400);
    ServerDirectoryTreeModel model(QHostAddress(m_server.host()), m_server.port(), sport());
    const QModelIndex top = model.index(0, 0);
    QCOMPARE(top.data().toString(), QString("Sport (loading…)"));
    if (silent) {
        QTRY_COMPARE_WITH_TIMEOUT(top.data().toString(), QString("Sport (unreachable)"), 10000);
        QCOMPARE(model.rowCount(top), 0);
    } else {
        QCOMPARE(names(model, top), (QStringList {"Matches", "Training"}));
        QCOMPARE(top.data().toString(), QString("Sport"));
        QVERIFY(model.setData(model.index(1, 0, top), QVariant(), Qt::UserRole));
        QVERIFY(made(model, "Late"));
        QVERIFY(m_ingest->folders(m_key).contains("Training/Late"));
        QVERIFY(found(model, QHostAddress(m_server.host()), "Training/Late").isValid());
    }
    QVERIFY(probe.ticks() > 10);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
}

QTEST_MAIN(TestDirectoryClient)
#include "tst_directoryclient.moc"
