/*
 * Runs a managed server session against a local test RPC server and checks when it connects,
 * drops, reconnects, and which host it holds. Session supplies the port, client object and service
 * kind and logs each connection change; Directory is a hand-filled source of known hosts, whose
 * signals the tests emit themselves. Test server, directory and settings outlive a single test, so
 * init() resets them and starts the server before each test or data row, and cleanup() stops it.
 * Connections come up through the event loop, hence the QTRY waits; a test that must see a lost
 * connection stay lost first makes the server refuse new ones.
 */
#include "ui/sessions/ManagedServer.h"

#include "TestRpcServer.h"
#include "services/rpc/ClientObject.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Shared by the client's handshake name and by addObject() in init(); the two have to agree for a
// session to connect.
const QString managedObject = QStringLiteral("Managed");

// A client object of a made-up interface: the handshake names "Managed"; it has no calls.
class ManagedClient : public QRPC::ClientObject
{
public:
    QString serverObjectName() const override { return managedObject; }

protected:
    void doSignalFromServer(const QByteArray &) override { }
};

// A session over the stand-in, its service kind the ingest server's.
class Session : public ManagedServer
{
public:
    explicit Session(quint16 port)
        : ManagedServer(Version(1, 0, 0))
        , m_port(port)
    {
    }
    // Shut down here, while the overrides and the client member still exist. In the base
    // destructor a virtual call would no longer reach this class, and client would already be
    // destroyed.
    ~Session() override { shutdown(); }

    quint16 port() const override { return m_port; }
    // Each call makes a new object without a parent and keeps no pointer to it, so its lifetime is
    // the caller's business. clientObject() in contrast hands out the one member, whose signals
    // the tests emit.
    QRPC::ClientObject *createClientObject() override { return new ManagedClient; }
    QRPC::ClientObject *clientObject() override { return &client; }
    Version interfaceVersion() const override { return Version(1, 0, 0); }
    Version releaseVersion() const override { return Version(2023, 1, 0); }
    Qorm::Service service() const override { return Qorm::IngestService; }
    void handleConnectionChanged(bool connected) override
    {
        // Logged before the base handler runs, so a further change set off from inside that
        // handler would still be listed after this one.
        changes << connected;
        ManagedServer::handleConnectionChanged(connected);
    }

    ManagedClient client;
    // One entry per reported change, in order: connect, loss and reconnection give true, false,
    // true.
    QList<bool> changes;

private:
    quint16 m_port;
};

// Hosts the test reports by hand.
class Directory : public ManagedServerDirectory
{
public:
    Qorm::ServerData host(Qorm::Service service) const override
    {
        // The first match in hash order wins, and that order is arbitrary: with two hosts running
        // the service, either may be returned. An id without a service list reads as an empty list
        // and is passed over.
        for (auto it = hosts.cbegin(); it != hosts.cend(); ++it)
            if (services.value(it.key()).contains(service))
                return Qorm::ServerData(QUuid(), it.key(), it.value(), QString());
        // No host runs the service: a default-constructed entry is the answer.
        return {};
    }
    QHostAddress serverHost(const QUuid &id) const override { return hosts.value(id); }
    QList<Qorm::Service> runningServices(const QUuid &id) const override { return services.value(id); }

    // Only stores the host, replacing an earlier entry of the same id, and emits nothing. A test
    // calls it before emitting the signal, so that a slot asking the directory back already finds
    // the data.
    void add(const QUuid &id, const QHostAddress &address, const Qorm::ServiceList &running)
    {
        hosts.insert(id, address);
        services.insert(id, running);
    }

    QHash<QUuid, QHostAddress> hosts;
    QHash<QUuid, Qorm::ServiceList> services;
};

const QHostAddress localhost(QStringLiteral("127.0.0.1"));
const QHostAddress otherHost(QStringLiteral("127.0.0.2"));

} // namespace

// Needed for the QHostAddress test column. The macro has to stand outside any namespace and ahead
// of the first addColumn() with this type.
Q_DECLARE_METATYPE(QHostAddress)

class TestManagedServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The settings go to a file in the temporary directory, so the time-out written by a test
        // stays out of the user's own configuration.
        Settings::setConfFile(m_home.filePath(QStringLiteral("managed.conf")));
        // A small interval brings the next probe well within the five seconds a QTRY macro waits
        // by default.
        ManagedServer::setProbeInterval(50);
        ManagedServerDirectory::install(&m_directory);
    }

    void init()
    {
        m_directory.hosts.clear();
        m_directory.services.clear();
        // shutdownDoesNotWaitForABlockedProbe() stores a huge time-out; without this removal it
        // would carry over into whatever test runs next.
        Settings::instance()->remove(Settings::Key("qrpc-timeout"));
        QVERIFY(m_server.start());
        m_server.addObject(managedObject);
    }

    // Runs even after a test that has stopped the server itself, so stop() has to accept a second
    // call.
    void cleanup() { m_server.stop(); }

    // The installed pointer refers to a member of this object and must be withdrawn before that
    // member is destroyed.
    void cleanupTestCase() { ManagedServerDirectory::install(nullptr); }

    // The socket's state changes and keep-alive time-outs, from a connected or an unconnected
    // session: which of them report a change of connection.
    void socketEvents_data()
    {
        QTest::addColumn<bool>("connectedBefore");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QList<bool>>("changes");
        QTest::addColumn<bool>("connectedAfter");

        using L = QList<bool>;
        QTest::newRow("connected, closed by the server") << true << "close" << L {false} << false;
        QTest::newRow("connected, keep-alive times out") << true << "keepalive" << L {false} << false;
        QTest::newRow("connected, socket error") << true << "error" << L {false} << false;
        // Without a connection there is nothing to lose, so the rows from here on expect an empty
        // log.
        QTest::newRow("unconnected, keep-alive times out") << false << "keepalive" << L {} << false;
        QTest::newRow("connecting to unconnected") << false << "connecting-unconnected" << L {} << false;
        QTest::newRow("host lookup to unconnected") << false << "lookup-unconnected" << L {} << false;
    }

    void socketEvents()
    {
        QFETCH(bool, connectedBefore);
        QFETCH(QString, event);
        QFETCH(QList<bool>, changes);
        QFETCH(bool, connectedAfter);

        // The probes stay off the stand-in until the test wants the session connected.
        Session session(m_server.port());
        QSignalSpy spy(&session, &ManagedServer::connectionChanged);
        if (connectedBefore) {
            session.init(localhost);
            QTRY_VERIFY(session.connected());
            QCOMPARE(session.changes, QList<bool> {true});
            // The first true belongs to the set-up; with it gone, the expected column lists only
            // what the event causes.
            session.changes.clear();
            m_server.setRefusing(true); // no reconnection during the check
        }

        if (event == "close") {
            m_server.closeConnections();
        } else if (event == "keepalive") {
            // Emitted by hand, with the real socket still open. Of all the events, only "close"
            // goes through the server.
            emit session.client.keepAliveTimedOut();
        } else if (event == "error") {
            emit session.client.error(QAbstractSocket::RemoteHostClosedError);
        } else if (event == "connecting-unconnected") {
            emit session.client.stateChanged(QAbstractSocket::ConnectingState);
            emit session.client.stateChanged(QAbstractSocket::UnconnectedState);
        } else if (event == "lookup-unconnected") {
            emit session.client.stateChanged(QAbstractSocket::HostLookupState);
            emit session.client.stateChanged(QAbstractSocket::UnconnectedState);
        }
        // An empty expectation would match at once, so only rows that expect a change wait. The
        // comparison after processEvents() then catches a surplus entry, such as a second false
        // for the same loss.
        if (!changes.isEmpty())
            QTRY_COMPARE(session.changes, changes);
        // The disconnection is deferred: nothing more comes in the next turns.
        QCoreApplication::processEvents();
        QCOMPARE(session.changes, changes);
        QCOMPARE(session.connected(), connectedAfter);
        // In the keep-alive and error rows nobody else closed the socket, so this shows that the
        // session did so itself and did not just change its own state.
        QCOMPARE(session.client.socketState() == QAbstractSocket::ConnectedState, connectedAfter);
        m_server.setRefusing(false);
    }

    void fixedAddressConnectsAndReconnects()
    {
        Session session(m_server.port());
        // No host has been set before init(), so the attempt fails at once.
        QCOMPARE(session.connectToServer(), false);
        session.init(localhost);
        QCOMPARE(session.host(), localhost);
        QTRY_COMPARE(session.changes, QList<bool> {true});
        QVERIFY(session.connected());
        // The probe's throw-away connection, then the session's own.
        QVERIFY(m_server.handshakes().size() >= 2);

        m_server.closeConnections();
        // The server still accepts, so the loss is followed by a reconnection without any call
        // from the test. The extra parentheses keep the commas inside the braces from splitting
        // the macro's arguments.
        QTRY_COMPARE(session.changes, (QList<bool> {true, false, true}));
        QVERIFY(session.connected());
        QCOMPARE(session.connectToServer(), true);
    }

    void keepAliveTimeOutReconnects()
    {
        Session session(m_server.port());
        session.init(localhost);
        QTRY_VERIFY(session.connected());
        emit session.client.keepAliveTimedOut();
        QTRY_COMPARE(session.changes, (QList<bool> {true, false, true}));
    }

    void refusedServerIsProbedUntilItAnswers()
    {
        // Refusing starts before the session exists, so that its first probe already fails. The
        // final log is {true} alone: failed attempts report no change.
        m_server.setRefusing(true);
        Session session(m_server.port());
        session.init(localhost);
        QCoreApplication::processEvents();
        QVERIFY(!session.connected());
        m_server.setRefusing(false);
        QTRY_COMPARE(session.changes, QList<bool> {true});
    }

    void hostReports_data()
    {
        QTest::addColumn<bool>("knownAtStart");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QHostAddress>("expectedHost");
        QTest::addColumn<bool>("connects");

        // The address given to init() in hostReports(); a session that finds no suitable host
        // keeps it.
        const QHostAddress any(QHostAddress::Any);
        QTest::newRow("known at start") << true << "" << localhost << true;
        QTest::newRow("nothing known, nothing reported") << false << "" << any << false;
        QTest::newRow("host added") << false << "added" << localhost << true;
        QTest::newRow("services changed") << false << "changed" << localhost << true;
        QTest::newRow("host without the service") << false << "without" << any << false;
        QTest::newRow("second host while the first is held") << false << "second" << localhost << true;
    }

    void hostReports()
    {
        QFETCH(bool, knownAtStart);
        QFETCH(QString, report);
        QFETCH(QHostAddress, expectedHost);
        QFETCH(bool, connects);

        const QUuid first = QUuid::createUuid();
        const QUuid second = QUuid::createUuid();
        if (knownAtStart)
            m_directory.add(first, localhost, {Qorm::IngestService});
        // Taken before the session exists, so any probe it sends would show as a difference.
        const int connectionsBefore = m_server.connectionCount();
        Session session(m_server.port());
        // Any stands for no fixed address: the session takes its host from the directory, now or
        // on a later report.
        session.init(QHostAddress::Any);

        if (report == "added") {
            m_directory.add(first, localhost, {Qorm::AdminService, Qorm::IngestService});
            emit m_directory.hostAdded(first, {Qorm::AdminService, Qorm::IngestService});
        } else if (report == "changed") {
            m_directory.add(first, localhost, {Qorm::IngestService});
            // This signal carries only the id, so the services have to be read from the directory.
            emit m_directory.servicesChanged(first);
        } else if (report == "without") {
            m_directory.add(first, localhost, {Qorm::AdminService});
            emit m_directory.hostAdded(first, {Qorm::AdminService});
        } else if (report == "second") {
            m_server.setRefusing(true);
            m_directory.add(first, localhost, {Qorm::IngestService});
            emit m_directory.hostAdded(first, {Qorm::IngestService});
            m_directory.add(second, otherHost, {Qorm::IngestService});
            emit m_directory.hostAdded(second, {Qorm::IngestService});
            m_server.setRefusing(false);
        }
        // Compared without waiting: the host has to be taken over while the signal is being
        // delivered.
        QCOMPARE(session.host(), expectedHost);
        if (connects) {
            QTRY_COMPARE(session.changes, QList<bool> {true});
        } else {
            QCoreApplication::processEvents();
            QVERIFY(session.changes.isEmpty());
            QCOMPARE(m_server.connectionCount(), connectionsBefore);
        }
    }

    void reportWhileConnectedChangesNothing()
    {
        Session session(m_server.port());
        session.init(localhost);
        QTRY_VERIFY(session.connected());
        m_directory.add(QUuid::createUuid(), otherHost, {Qorm::IngestService});
        // init() emptied the directory, so the only key is the id just added.
        emit m_directory.hostAdded(m_directory.hosts.keys().constFirst(), {Qorm::IngestService});
        QCOMPARE(session.host(), localhost);
        QVERIFY(session.connected());
    }

    void setHost()
    {
        Session session(m_server.port());
        session.init(localhost);
        QTRY_VERIFY(session.connected());
        // The address already held leaves the connection alone, and the log stays at {true}.
        session.setHost(localhost);
        QVERIFY(session.connected());
        QCOMPARE(session.changes, QList<bool> {true});

        // Another address: the session lets go first.
        m_server.setRefusing(true);
        session.setHost(otherHost);
        // The new address shows at once, whereas the loss of the old connection may be reported a
        // few event loop turns later.
        QCOMPARE(session.host(), otherHost);
        QTRY_COMPARE(session.changes, (QList<bool> {true, false}));
        QVERIFY(!session.connected());
    }

    void shutdown()
    {
        Session session(m_server.port());
        session.init(localhost);
        QTRY_VERIFY(session.connected());
        session.shutdown();
        QVERIFY(!session.connected());
        QVERIFY(session.host().isNull());
        QCOMPARE(session.connectToServer(), false);
        // A repeated call has to be harmless; the destructor makes yet another one.
        session.shutdown();
    }

    // A server that takes the connection and never answers the handshake holds the probe for
    // the whole RPC time-out; the session's end does not wait for it.
    void shutdownDoesNotWaitForABlockedProbe()
    {
        // Stored before the session starts to probe, and large enough that the time-out cannot
        // free the probe before the server is stopped.
        Settings::instance()->setValue(Settings::Key("qrpc-timeout"), 3600000);
        m_server.setHandshake(managedObject, TestRpc::Handshake::NoAnswer);
        {
            Session session(m_server.port());
            session.init(localhost);
            // A connection shows that the probe has reached the server and now hangs in the
            // handshake. The session is then destroyed at the closing brace, which would block
            // there if shutdown() waited for the probe.
            QTRY_VERIFY(m_server.connectionCount() > 0);
        }
        // Ending the server releases the probe, whose thread then goes by itself.
        m_server.stop();
        QTRY_COMPARE(ManagedServer::probeThreads(), 0);
    }

private:
    QTemporaryDir m_home;
    TestRpc::Server m_server;
    Directory m_directory;
};

QTEST_GUILESS_MAIN(TestManagedServer)

#include "tst_managedserver.moc"
