#include "ingest/sourcebrowser/SourceBrowser.h"
#include "ingest/sourcebrowser/SourceModel.h"

#include "AdminServerScript.h"
#include "ImageProbes.h"
#include "IngestServerScript.h"
#include "RealWindows.h"
#include "TestRpcServer.h"

#include "ingest/servers/Server.h"
#include "ingest/servers/Servers.h"
#include "model/users/User.h"
#include "ui/sessions/AdminServer.h"
#include "util/settings/Settings.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QHostAddress hostA(QStringLiteral("127.0.0.1"));
const QHostAddress hostB(QStringLiteral("127.0.0.2"));
const QUuid serverA(QStringLiteral("{b2b2b2b2-0000-4000-8000-00000000000a}"));
const QUuid serverB(QStringLiteral("{b2b2b2b2-0000-4000-8000-00000000000b}"));

// The server id stays unset, so a caller that needs one sets it afterwards, as matching() does.
// The id is new on each call, so two sources with equal arguments still differ in it.
Ingest::Source source(const char *name, int channel, const char *plugin = "sdi")
{
    return Ingest::Source(QUuid::createUuid(), QString::fromLatin1(plugin), QString::fromLatin1(name), channel);
}

// An input as the admin server names it: it has a user name but no source name, so sourceNames()
// can only get "One" from the user name.
Ingest::Source named(const QUuid &server, const char *plugin, int channel, const char *userName)
{
    Ingest::Source input;
    input.setServerID(server);
    input.setPluginID(QString::fromLatin1(plugin));
    input.setSourceChannel(unsigned(channel));
    input.setUserName(QString::fromLatin1(userName));
    return input;
}

ServiceDetails at(const QHostAddress &address)
{
    ServiceDetails details;
    details.address = address;
    return details;
}

class LocalAdmin : public ManagedServerDirectory
{
public:
    Qorm::ServerData host(Qorm::Service service) const override
    {
        return service == Qorm::AdminService ? Qorm::ServerData(QUuid(), machine, hostA, QString())
                                             : Qorm::ServerData();
    }
    QHostAddress serverHost(const QUuid &id) const override { return id == machine ? hostA : QHostAddress(); }
    QList<Qorm::Service> runningServices(const QUuid &id) const override
    {
        return id == machine ? QList<Qorm::Service> {Qorm::AdminService} : QList<Qorm::Service>();
    }
    const QUuid machine = QUuid::createUuid();
};

QStringList rows(const QAbstractItemModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data().toString();
    return names;
}

} // namespace

class TestSourceBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void matching_data();
    void matching();
    void sourceNames();
    // Must run before browserWindow(): it expects an empty model first, and monitoring stays on
    // once it has been enabled.
    void modelRows();
    void browserWindow();

private:
    bool allConnected() const;

    QTemporaryDir m_home;
    // Each RPC server is declared before the script built on it, so the script is destroyed first.
    TestRpc::Server m_rpcA;
    TestRpc::Server m_rpcB;
    std::unique_ptr<TestRpc::IngestServerScript> m_ingestA;
    std::unique_ptr<TestRpc::IngestServerScript> m_ingestB;
    TestRpc::Server m_adminRpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_admin;
    LocalAdmin m_directory;
};

bool TestSourceBrowser::allConnected() const
{
    const QList<Ingest::Server *> servers = Ingest::Servers::instance()->servers();
    // The count matters: all_of() is true for an empty list, so without it the wait would end
    // before any proxy exists.
    return servers.size() == 2
        && std::all_of(servers.cbegin(), servers.cend(), [](Ingest::Server *server) { return server->connected(); });
}

void TestSourceBrowser::initTestCase()
{
    QVERIFY(m_home.isValid());
    Settings::setConfFile(m_home.filePath(QStringLiteral("sourcebrowser.conf")));
    Settings::addDefaultValue(Settings::Key("region-framerate"), QStringLiteral("25/1"));
    // Set before any proxy exists. Short probes let a lost or returning server be noticed well
    // within the QTRY timeouts.
    ManagedServer::setProbeInterval(50);
    User::current().setUserName(QStringLiteral("anna"));
    User::current().setPassword(QStringLiteral("secret"));

    // Both stand-ins on the port the proxies use, each on its own loopback address.
    QVERIFY2(m_rpcA.start(), qPrintable(m_rpcA.errorString()));
    QVERIFY(m_rpcB.setAddress(hostB));
    // One setting gives the port for every proxy, so B has to take the port A got when it started.
    // That works only because B listens on another address.
    m_rpcB.setPort(m_rpcA.port());
    QVERIFY2(m_rpcB.start(), qPrintable(m_rpcB.errorString()));
    Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), m_rpcA.port());
    m_ingestA = std::make_unique<TestRpc::IngestServerScript>(m_rpcA);
    m_ingestB = std::make_unique<TestRpc::IngestServerScript>(m_rpcB);
    m_ingestA->setId(serverA);
    m_ingestB->setId(serverB);
    for (TestRpc::IngestServerScript *script : {m_ingestA.get(), m_ingestB.get()})
        script->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
    // Given out of order on purpose: modelRows() expects channels 1, 2, 10, while a plain text
    // sort would put "SDI 10" before "SDI 2".
    m_ingestA->setSources({source("SDI 2", 2), source("SDI 10", 10), source("SDI 1", 1)});
    m_ingestB->setSources({source("Camera", 1, "ndi")});

    QVERIFY(m_adminRpc.start());
    m_admin = std::make_unique<TestRpc::AdminServerScript>(m_adminRpc);
    m_admin->setServiceDetailsList(TestRpc::AdminServerScript::IngestServers, {at(hostA), at(hostB)});
    // The admin server names one input of each server; the second's plug-in does not match.
    m_admin->setChannelInputs(1, {{serverA, QStringLiteral("sdi"), 10, QStringLiteral("Studio 10")}});
    m_admin->setChannelInputs(2, {{serverB, QStringLiteral("sdi"), 1, QStringLiteral("Not the camera")}});
    // The port and the directory have to be in place before instance() is first called and the
    // session looks for its server.
    Admin::Server::setPortForTesting(m_adminRpc.port());
    ManagedServerDirectory::install(&m_directory);
    QTRY_VERIFY(Admin::Server::instance()->connectionReady());
    Admin::Server::instance()->setLocalManualMode(true);
}

void TestSourceBrowser::cleanupTestCase()
{
    Ingest::Servers::instance()->shutdown();
    ManagedServerDirectory::install(nullptr);
}

void TestSourceBrowser::matching_data()
{
    QTest::addColumn<QUuid>("server");
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("expected");

    // Two inputs fit server A, "sdi", channel 1; the earlier one wins. Each later row changes one
    // of the three keys, and one difference is enough for an empty result.
    QTest::newRow("first match") << serverA << "sdi" << 1 << "First";
    QTest::newRow("other channel") << serverA << "sdi" << 3 << "";
    QTest::newRow("other plug-in") << serverA << "ndi" << 1 << "";
    QTest::newRow("other server") << serverB << "sdi" << 1 << "";
}

void TestSourceBrowser::matching()
{
    QFETCH(QUuid, server);
    QFETCH(QString, plugin);
    QFETCH(int, channel);
    QFETCH(QString, expected);
    const QList<Ingest::Source> inputs
        = {named(serverA, "sdi", 1, "First"), named(serverA, "sdi", 1, "Second"), named(serverA, "sdi", 2, "Two")};
    Ingest::Source wanted = source("x", channel, qPrintable(plugin));
    wanted.setServerID(server);
    QCOMPARE(Ingest::findMatchingSourceName(inputs, wanted), expected);
}

void TestSourceBrowser::sourceNames()
{
    Ingest::Source empty;
    QCOMPARE(Ingest::sourceNames({named(serverA, "sdi", 1, "One"), empty, source("Two", 2)}),
        (QStringList {QStringLiteral("One"), QStringLiteral("Two")}));
    QVERIFY(Ingest::sourceNames({}).isEmpty());
}

// The rows follow the connected servers; a server that drops takes its rows with it.
void TestSourceBrowser::modelRows()
{
    Ingest::SourceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy refreshed(&model, &Ingest::SourceModel::refreshed);
    // Waiting for a finished refresh shows that the zero rows below are its result and not just
    // the state before it.
    QTRY_VERIFY(refreshed.count() >= 1);
    // Nothing connected yet: no rows.
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).data().isValid());

    Ingest::Servers::instance()->setMonitoringEnabled(true);
    QTRY_VERIFY(allConnected());
    // Server A's rows come first, then B's, though "Camera" would sort first by name. "Studio 10"
    // replaces "SDI 10", while "Camera" keeps its own name because the admin server's input for B
    // has another plug-in.
    const QStringList all
        = {QStringLiteral("SDI 1"), QStringLiteral("SDI 2"), QStringLiteral("Studio 10"), QStringLiteral("Camera")};
    QTRY_COMPARE(rows(model), all);
    QCOMPARE(model.sources().at(2).userName(), QStringLiteral("Studio 10"));
    QVERIFY(model.sources().at(3).userName().isEmpty());
    QCOMPARE(model.sources().at(3).serverID(), serverB);
    QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
    QCOMPARE(static_cast<QAbstractItemModel &>(model).columnCount(), 1);

    // The second server goes away: its row goes at the next refresh.
    Ingest::Server *second = Ingest::Servers::instance()->fromHost(hostB);
    QVERIFY(second);
    // Refusing comes before closing; the other way round, the proxy could reconnect in between and
    // the wait for the drop might fail.
    QVERIFY(m_rpcB.setRefusing(true));
    m_rpcB.closeConnections();
    QTRY_VERIFY(!second->connected());
    QTRY_COMPARE(rows(model), all.mid(0, 3));

    QVERIFY(m_rpcB.setRefusing(false));
    QTRY_VERIFY(allConnected());
    QTRY_COMPARE(rows(model), all);
}

// The browser in a real window over both servers: it shows their sources, and Return on a row
// chooses that source.
void TestSourceBrowser::browserWindow()
{
    Ingest::Servers::instance()->setMonitoringEnabled(true);
    QTRY_VERIFY(allConnected());
    Ingest::SourceBrowser browser;
    browser.resize(320, 240);
    QVERIFY(!browser.accessibleName().isEmpty());
    QVERIFY(RealWindows::showActive(&browser));
    QTRY_COMPARE(browser.model()->rowCount(), 4);

    const QImage shot = browser.grab().toImage();
    QCOMPARE(shot.size(), QSize(320, 240) * shot.devicePixelRatio());
    // Background sample, taken near the bottom right corner, below the four short rows.
    const QColor base = shot.pixelColor(shot.width() - 3, shot.height() - 3);
    // The rows' text: pixels of another colour than the background in the first row's band.
    const QRect firstRow = browser.visualRect(browser.model()->index(0, 0));
    QVERIFY(!firstRow.isEmpty());
    // visualRect() is relative to the viewport but the shot covers the whole widget, so the
    // rectangle is moved by the viewport's position.
    QVERIFY(ImageProbes::anyPixel(shot, firstRow.translated(browser.viewport()->pos()),
        [&base](const QColor &colour) { return colour != base; }));

    QSignalSpy chosen(&browser, &Ingest::SourceBrowser::sourceChosen);
    browser.setFocus();
    // Row 2 is "Studio 10", so the signal must carry the user name as well as the right source.
    browser.setCurrentIndex(browser.model()->index(2, 0));
    QTest::keyClick(&browser, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().value<Ingest::Source>().userName(), QStringLiteral("Studio 10"));
}

// The browser is a widget and needs a full QApplication, so the guiless main would not do.
QTEST_MAIN(TestSourceBrowser)
#include "tst_sourcebrowser.moc"
