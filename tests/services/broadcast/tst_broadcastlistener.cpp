/*
 * Exercises BroadcastListener with real UDP datagrams on the loopback address and checks its
 * signals, its log messages and the warnings it prints. A fresh listener with spies is built
 * before each test; the test enables it, sends packets from one shared socket and waits in the
 * event loop for the outcome. The listener's own timer is set to an hour, so the expiry of silent
 * hosts is driven by calling its timeout slot directly. Packets that are refused produce no
 * signal, so the literal log texts are what shows how far such a packet got.
 */
#include "MessageCapture.h"

#include "services/broadcast/BroadcastListener.h"
#include "services/broadcast/BroadcastPacket.h"
#include "services/records/ServiceInfo.h"
#include "util/app/Build.h"
#include "util/settings/Settings.h"

#include <QNetworkAddressEntry>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

namespace {

// The trailing space belongs to the text: the listener also logs this prefix with nothing after
// it, and acceptedPacketIsReported looks for that bare entry as the start of a read.
const QString prefix = QStringLiteral("BroadcastListener: BroadcastListenerPrivate::onReadyRead ");

// Binding to port 0 makes the system pick an unused port. The probe closes on return, which
// releases the number for the listener to bind. 0 stands for failure, and init checks for it.
quint16 freePort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}

// Builds an announcement that a listener with default settings accepts. Without an explicit id
// each call describes a new machine, so a test that needs the same machine twice must pass the id
// or send the same packet again.
BroadcastPacket packet(const char *ip, const QUuid &id = QUuid::createUuid())
{
    BroadcastPacket result;
    result.id = id;
    result.ip = QHostAddress(QString::fromLatin1(ip));
    result.hostname = QStringLiteral("server");
    // The version has to match the running build, or the listener refuses the packet before
    // reporting it, as versions() shows.
    result.version = Build::releaseID();
    // One service entry keeps the packet from being treated as having no message, which would add
    // a warning and a log line.
    result.data = QVariantList {
        ServiceInfo(QStringLiteral("admin"), 12104, ServiceInfo::StateRunning, ServiceInfo::TypeSubprocess).toJSON(0)};
    return result;
}

// The private object carries the slots; the listener has no other direct child.
QObject *privateOf(BroadcastListener &listener)
{
    // An empty name matches any child, so the restriction to direct children is what singles out
    // the private object. The socket and the timer are found elsewhere with the default recursive
    // search.
    return listener.findChild<QObject *>(QString(), Qt::FindDirectChildrenOnly);
}

// Runs one timeout by slot name. Caller and listener share a thread, so the slot has finished when
// this returns and its effects can be checked without waiting.
void tick(BroadcastListener &listener)
{
    QVERIFY(QMetaObject::invokeMethod(privateOf(listener), "onTimerTimeout"));
}

// QHostAddress is no meta-type, so QSignalSpy cannot record the host signals.
struct HostSpy
{
    // Address and machine id of each emission, oldest first.
    QList<QPair<QHostAddress, QUuid>> hosts;
    QMetaObject::Connection connection;

    // The lambda keeps a pointer to this spy, so the spy must stay at its address once it watches;
    // the fixture therefore holds it through a unique_ptr. Without a receiver object the
    // connection is direct, so an entry is recorded before the emission returns.
    template<typename Signal>
    void watch(BroadcastListener *listener, Signal signal)
    {
        connection = QObject::connect(
            listener, signal, [this](const QHostAddress &ip, const QUuid &id) { hosts.append(qMakePair(ip, id)); });
    }
    // The connection has no receiver object that would end it, so it must be cut here, or a later
    // emission would append to a destroyed list.
    ~HostSpy() { QObject::disconnect(connection); }
    int count() const { return hosts.size(); }
};

// Extracts the text of each recorded logMessage. The list is built anew on each call, so the QTRY
// macros see messages that arrive while they wait.
QStringList logsOf(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toString();
    return result;
}

} // namespace

// Qt Test calls initTestCase once, and init and cleanup around each test function and each data
// row. The directory and the sender therefore last for the whole run, while listener, spies and
// port are replaced each time.
class TestBroadcastListener : public QObject
{
    Q_OBJECT

private slots:
    // Moves the configuration into a temporary directory before the first listener is built,
    // because a listener takes its port from the settings when nothing else is set.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        Settings::setConfFile(m_home.filePath(QStringLiteral("broadcast.conf")));
        QVERIFY(m_sender.bind(QHostAddress(QHostAddress::LocalHost), 0));
    }

    // Leaves the listener disabled, so a test can still choose group, port or recovery before the
    // first bind. The spies are attached here already, which lets them record the messages of that
    // bind.
    void init()
    {
        m_listener.reset(new BroadcastListener);
        m_port = freePort();
        // A failed check in init makes Qt Test skip the test function, so no test runs with port
        // 0.
        QVERIFY(m_port != 0);
        m_listener->setPort(m_port);
        m_listener->setListeningIP(QHostAddress(QHostAddress::LocalHost));
        // Ticks come from the tests only.
        m_listener->setTimeout(3600000);
        m_received.reset(new QSignalSpy(m_listener.get(), &BroadcastListener::broadcastPacketReceived));
        m_started.reset(new HostSpy);
        m_stopped.reset(new HostSpy);
        m_started->watch(m_listener.get(), &BroadcastListener::broadcastingStarted);
        m_stopped->watch(m_listener.get(), &BroadcastListener::broadcastingStopped);
        m_logs.reset(new QSignalSpy(m_listener.get(), &BroadcastListener::logMessage));
    }

    // The spies go before the listener they watch. Resetting an empty pointer does nothing, so
    // this also works after a test that has already destroyed them.
    void cleanup()
    {
        m_received.reset();
        m_started.reset();
        m_stopped.reset();
        m_logs.reset();
        m_listener.reset();
    }

    void portComesFromTheSettings()
    {
        QCOMPARE(BroadcastListener().port(), quint16(10101));
        // The setting is an int but a port has 16 bits, so the value wraps: 70000 - 65536 = 4464.
        Settings::instance()->setValue(Settings::Key("broadcast-port"), 70000, Settings::MemoryStore);
        QCOMPARE(BroadcastListener().port(), quint16(70000 & 0xffff));
        // The settings object is shared by the whole run, so the odd value is replaced by an
        // invalid one before the next test.
        Settings::instance()->setValue(Settings::Key("broadcast-port"), QVariant(), Settings::MemoryStore);
    }

    // The timer exists from construction on but stands still, while the socket is created only on
    // enabling. The packet sent here therefore meets a port on which nobody listens.
    void startsDisabled()
    {
        QVERIFY(!m_listener->findChild<QUdpSocket *>());
        QVERIFY(!m_listener->findChild<QTimer *>()->isActive());
        send(packet("10.0.0.1"));
        QTest::qWait(0);
        QCOMPARE(m_received->count(), 0);
    }

    void bindResult()
    {
        m_listener->setEnabled(true);
        QVERIFY(logsOf(*m_logs).contains(
            QStringLiteral("BroadcastListener: BroadcastListenerPrivate::setEnabled Socket bound successfully!")));
        QCOMPARE(m_listener->findChild<QUdpSocket *>()->state(), QAbstractSocket::BoundState);

        // An address that is not this machine's cannot be bound; the timer runs all the same.
        m_logs->clear();
        // This address lies in a block reserved for documentation, so a machine is not expected to
        // own it. The new address is used when setEnabled binds again.
        m_listener->setListeningIP(QHostAddress(QStringLiteral("192.0.2.123")));
        m_listener->setEnabled(true);
        // Comparing the whole list, and not just searching it, also proves that replacing the
        // earlier socket logs nothing further when recovery is off.
        QCOMPARE(logsOf(*m_logs),
            QStringList {
                QStringLiteral("BroadcastListener: BroadcastListenerPrivate::setEnabled Failed to bind socket!")});
        QVERIFY(m_listener->findChild<QTimer *>()->isActive());
    }

    void acceptedPacketIsReported()
    {
        m_listener->setEnabled(true);
        const BroadcastPacket sent = packet("10.0.0.1");
        send(sent);
        QTRY_COMPARE(m_received->count(), 1);
        const BroadcastPacket got = m_received->at(0).at(0).value<BroadcastPacket>();
        QCOMPARE(got, sent);
        QCOMPARE(got.receivedFrom, QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(m_started->count(), 1);
        QCOMPARE(m_started->hosts.at(0).first, sent.ip);
        QCOMPARE(m_started->hosts.at(0).second, sent.id);

        const QStringList logs = logsOf(*m_logs);
        // The order matters as much as the texts: the host is added and broadcastingStarted
        // emitted before the packet itself is emitted. The group name at the end of the third
        // entry is empty because the packet carries none.
        const QStringList expected {prefix, prefix + QStringLiteral("BroadcastPacket received"),
            QStringLiteral("BroadcastListener:10.0.0.1\n\t machine id:") + sent.id.toString(QUuid::WithoutBraces)
                + QStringLiteral("is broadcasting\n\t   group id:00000000-0000-0000-0000-000000000000group name:"),
            QStringLiteral("BroadcastListener: BroadcastListenerPrivate::addHost About to add host"),
            QStringLiteral("BroadcastListener: BroadcastListenerPrivate::addHost Broadcasting started emitted!"),
            prefix + QStringLiteral("BroadcastPacket about to emit "),
            prefix + QStringLiteral("BroadcastPacket emitted ")};
        // The bare prefix opens the read, so cutting the list there drops the messages that came
        // from binding the socket.
        QCOMPARE(logs.mid(logs.indexOf(prefix)), expected);
    }

    // Both datagrams are sent without returning to the event loop, so they are waiting together
    // when the listener reads. Sent with a wait in between, they would count as two announcements.
    void repeatsAreDroppedWithinOneRead()
    {
        m_listener->setEnabled(true);
        const BroadcastPacket sent = packet("10.0.0.1");
        send(sent);
        send(sent);
        // Two entries show that both datagrams were read, so the single emission checked next is
        // due to dropping and not to late arrival.
        QTRY_COMPARE(logsOf(*m_logs).count(prefix + QStringLiteral("BroadcastPacket received")), 2);
        QCOMPARE(m_received->count(), 1);
        QVERIFY(logsOf(*m_logs).contains(prefix + QStringLiteral("repeated packet")));

        // In a later read the same announcement counts again.
        send(sent);
        QTRY_COMPARE(m_received->count(), 2);
        // The machine is already listed, so the second accepted packet is reported without
        // announcing the host again.
        QCOMPARE(m_started->count(), 1);
    }

    // A listener without a group takes packets from any group or none. Once it has a group it
    // takes that one alone, and a packet that names no group counts as a mismatch.
    void groups_data()
    {
        QTest::addColumn<bool>("listenToGroup");
        QTest::addColumn<int>("packetGroup"); // 0 none, 1 the listened group, 2 another
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same group") << true << 1 << true;
        QTest::newRow("other group") << true << 2 << false;
        QTest::newRow("no group in packet") << true << 0 << false;
        QTest::newRow("any group, other") << false << 2 << true;
        QTest::newRow("any group, none") << false << 0 << true;
    }

    void groups()
    {
        QFETCH(bool, listenToGroup);
        QFETCH(int, packetGroup);
        QFETCH(bool, accepted);
        const QUuid group = QUuid::createUuid();
        if (listenToGroup)
            m_listener->setListeningBroadcastGroup(group, QStringLiteral("studio"));
        m_listener->setEnabled(true);
        BroadcastPacket sent = packet("10.0.0.2");
        // Group 2 gets a fresh id that differs from the listened one, and 0 gives the null id,
        // which means no group.
        sent.groupId = packetGroup == 1 ? group : packetGroup == 2 ? QUuid::createUuid() : QUuid();
        send(sent);
        // Accepted and refused packets both log this entry, so it is a point that each row
        // reaches. The group check and any emission follow in the same read, which allows the next
        // lines to check at once.
        QTRY_VERIFY(logsOf(*m_logs).contains(prefix + QStringLiteral("BroadcastPacket received")));
        QCOMPARE(m_received->count(), accepted ? 1 : 0);
        QCOMPARE(logsOf(*m_logs).contains(prefix + QStringLiteral("BroadcastPacket group id don't match ")), !accepted);
    }

    // Covers a packet without a version, one with a different version, the warnings that a grouped
    // listener prints for a mismatch, and a listener whose expected version has been changed.
    void versions()
    {
        m_listener->setEnabled(true);
        MessageCapture capture;
        BroadcastPacket withoutVersion = packet("10.0.0.3");
        withoutVersion.version = Version();
        BroadcastPacket withRevision = packet("10.0.0.4");
        // Major and minor are those of the running build and the revision is an explicit 0.
        // Agreement in major and minor alone is thus not enough to be accepted.
        withRevision.version = Version(Build::releaseID().major, Build::releaseID().minor, 0);
        send(withoutVersion);
        send(withRevision);
        QTRY_COMPARE(logsOf(*m_logs).count(prefix + QStringLiteral("BroadcastPacket versions don't match ")), 2);
        QCOMPARE(m_received->count(), 0);
        // Without a group and with the setting at its default, nobody is warned.
        QVERIFY(capture.warnings().isEmpty());

        m_listener->setListeningBroadcastGroup(QUuid(), QString());
        const QUuid group = QUuid::createUuid();
        m_listener->setListeningBroadcastGroup(group, QStringLiteral("studio"));
        withRevision.groupId = group;
        send(withRevision);
        // The log spy is not cleared in between, so the two earlier refusals are included: 2 + 1 =
        // 3.
        QTRY_COMPARE(logsOf(*m_logs).count(prefix + QStringLiteral("BroadcastPacket versions don't match ")), 3);
        const QStringList warnings = capture.warnings();
        // One refused packet prints four separate warnings: a headline, this server, the other
        // server and the advice.
        QCOMPARE(warnings.size(), 4);
        QCOMPARE(warnings.at(0), QStringLiteral("Received broadcast from server running a different version of Qorm"));
        QVERIFY(warnings.at(1).startsWith(QStringLiteral(" this server:\t")));
        QVERIFY(warnings.at(2).startsWith(QStringLiteral(" other server:\t")));
        // The other server is named by the address its datagram came from, although the packet
        // itself claims 10.0.0.4.
        QVERIFY(warnings.at(2).contains(QStringLiteral("127.0.0.1")));
        QCOMPARE(warnings.at(3),
            QStringLiteral("Please make sure all servers in this Server Group are running the same version"));

        m_listener->setListeningBroadcastGroup(QUuid(), QString());
        // The check compares with the version set here, not always with the running build. An
        // invalid expected version lets the packet without a version through.
        m_listener->setListeningVersion(Version());
        send(withoutVersion);
        QTRY_COMPARE(m_received->count(), 1);
    }

    // The JSON is written by hand because BroadcastPacket puts a data key into its output even
    // when the field is unset, so it could not produce the first row.
    void packetWithoutDataIsStillHandled_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no data") << QByteArray(R"({"id":"%1","ip":"10.0.0.5","version":"%2"})");
        QTest::newRow("null data") << QByteArray(R"({"id":"%1","ip":"10.0.0.5","version":"%2","data":null})");
    }

    void packetWithoutDataIsStillHandled()
    {
        QFETCH(QByteArray, json);
        m_listener->setEnabled(true);
        // Passing both values in one arg call fills %1 and %2 in a single pass, so text inserted
        // for one is not searched for the other.
        const QString text = QString::fromLatin1(json).arg(
            QUuid::createUuid().toString(QUuid::WithoutBraces), Build::releaseID().toString(Version::All));
        MessageCapture capture;
        // qCompress yields the form used on the wire: a big-endian length of four bytes followed
        // by a zlib stream.
        const QByteArray datagram = qCompress(text.toUtf8(), 1);
        QCOMPARE(
            m_sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), m_port), qint64(datagram.size()));
        QTRY_COMPARE(m_received->count(), 1);
        QCOMPARE(m_started->count(), 1);
        QVERIFY(logsOf(*m_logs).contains(QStringLiteral("BroadcastListener: no message in broadcast packet")));
        // The missing message is told twice, once through the logMessage signal and once as a
        // printed warning, which has a colon and further text after the same words.
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(
            capture.warnings().at(0).startsWith(QStringLiteral("BroadcastListener: no message in broadcast packet:")));
    }

    // Calls the network slots by name with an invented interface address, so the list of local
    // addresses can change without touching the machine's real interfaces.
    void localAddresses()
    {
        QNetworkAddressEntry entry;
        entry.setIp(QHostAddress(QStringLiteral("10.9.9.9")));
        entry.setBroadcast(QHostAddress(QStringLiteral("10.9.9.255")));
        QVERIFY(!m_listener->isLocalIP(entry.ip()));
        QVERIFY(QMetaObject::invokeMethod(
            privateOf(*m_listener), "onNetworkEntryAdded", Q_ARG(QNetworkAddressEntry, entry)));
        QVERIFY(m_listener->isLocalIP(entry.ip()));
        // New addresses are appended, so the invented one stands after those the machine already
        // had.
        QCOMPARE(m_listener->localIPs().last(), entry.ip());

        m_listener->setIgnoreLocalIPs(true);
        m_listener->setEnabled(true);
        send(packet("10.9.9.9"));
        // Ignoring local addresses does not silence the packet: it is still reported, but its
        // sender is not entered as a host.
        QTRY_COMPARE(m_received->count(), 1);
        QCOMPARE(m_started->count(), 0);

        QVERIFY(QMetaObject::invokeMethod(
            privateOf(*m_listener), "onNetworkEntryRemoved", Q_ARG(QNetworkAddressEntry, entry)));
        QVERIFY(!m_listener->isLocalIP(entry.ip()));
        send(packet("10.9.9.9"));
        // With the address no longer local, the same kind of packet now introduces a host.
        QTRY_COMPARE(m_started->count(), 1);
    }

    // Hosts are told apart by address as well as machine id, so one id on two addresses gives two
    // hosts. That is accepted quietly within one group, while a third address in another group
    // causes warnings.
    void oneMachineOnTwoAddresses()
    {
        m_listener->setEnabled(true);
        const QUuid machine = QUuid::createUuid();
        BroadcastPacket first = packet("10.0.1.1", machine);
        BroadcastPacket second = packet("10.0.1.2", machine);
        MessageCapture capture;
        send(first);
        send(second);
        QTRY_COMPARE(m_started->count(), 2);
        QVERIFY(capture.warnings().isEmpty());

        BroadcastPacket other = packet("10.0.1.3", machine);
        other.groupId = QUuid::createUuid();
        other.groupName = QStringLiteral("elsewhere");
        send(other);
        QTRY_COMPARE(m_started->count(), 3);
        // One set of four warnings for each listed host of the other group.
        const QStringList warnings = capture.warnings();
        QCOMPARE(warnings.size(), 8);
        QCOMPARE(warnings.at(0),
            QStringLiteral("BroadcastListener: same machine id seen on two servers in different clusters"));
        QVERIFY(warnings.at(1).contains(QStringLiteral("10.0.1.3")));
        QVERIFY(warnings.at(1).contains(QStringLiteral("elsewhere")));
        // The newcomer is named first and the listed host second, starting with the host that was
        // added first.
        QVERIFY(warnings.at(2).contains(QStringLiteral("10.0.1.1")));
        QCOMPARE(warnings.at(3),
            QStringLiteral("Make sure /etc/velmorant/machine.uuid and /etc/velmorant/cluster.conf are different"));
        QVERIFY(logsOf(*m_logs).contains(QStringLiteral("\t10.0.1.3machine:") + machine.toString()
            + QStringLiteral("group:") + other.groupId.toString() + QStringLiteral("elsewhere")));
    }

    // A host survives three ticks without a packet and is dropped at the fourth. The fifth tick
    // emits nothing, since the host has already left the list.
    void silentHostIsDroppedOnce()
    {
        m_listener->setEnabled(true);
        const BroadcastPacket sent = packet("10.0.2.1");
        send(sent);
        QTRY_COMPARE(m_started->count(), 1);
        for (int i = 0; i < 3; ++i)
            tick(*m_listener);
        QCOMPARE(m_stopped->count(), 0);
        tick(*m_listener);
        QCOMPARE(m_stopped->count(), 1);
        QCOMPARE(m_stopped->hosts.at(0).first, sent.ip);
        QCOMPARE(m_stopped->hosts.at(0).second, sent.id);
        QVERIFY(logsOf(*m_logs).contains(QStringLiteral("BroadcastListener::removeHost:10.0.2.1") + sent.id.toString()
            + QStringLiteral("stopped broadcasting")));
        tick(*m_listener);
        QCOMPARE(m_stopped->count(), 1);

        // A later packet introduces it anew.
        send(sent);
        QTRY_COMPARE(m_started->count(), 2);
    }

    // Three silent ticks bring the host to the edge. The packet then resets its count, the same
    // tick makes it 1, two more make it 3, and the next one reaches 4 and drops it.
    void packetBetweenTicksRestartsTheCount()
    {
        m_listener->setEnabled(true);
        const BroadcastPacket sent = packet("10.0.2.2");
        send(sent);
        QTRY_COMPARE(m_started->count(), 1);
        for (int i = 0; i < 3; ++i)
            tick(*m_listener);
        // Waiting datagrams are read before the counting: this is the first tick after the packet.
        send(sent);
        tick(*m_listener);
        QCOMPARE(m_stopped->count(), 0);
        // No event loop has run since the second send, so the second report proves that the tick
        // itself read the waiting datagram.
        QCOMPARE(m_received->count(), 2);
        for (int i = 0; i < 2; ++i)
            tick(*m_listener);
        QCOMPARE(m_stopped->count(), 0);
        tick(*m_listener);
        QCOMPARE(m_stopped->count(), 1);
    }

    void malformedDatagramsAreDropped_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        // The explicit size of 20 is needed because the text starts with zero bytes, at which a
        // length search would stop: 4 length bytes and 16 of garbage.
        QTest::newRow("random bytes") << QByteArray("\x00\x00\x00\x10garbage-garbage!", 20);
        // UDP allows a datagram without content, so an empty one really is delivered and has to be
        // read.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("json array") << qCompress(QByteArray("[1,2,3]"), 1);
        QTest::newRow("no id") << qCompress(QByteArray(R"({"ip":"10.0.0.1","data":[]})"), 1);
        // Inflates far beyond what a packet may be.
        QTest::newRow("oversized") << qCompress(QByteArray(4 * 1024 * 1024, ' '), 9);
    }

    void malformedDatagramsAreDropped()
    {
        QFETCH(QByteArray, datagram);
        // Keeps each row small enough for one UDP datagram, so that it reaches the listener whole.
        QVERIFY(datagram.size() < 60000);
        m_listener->setEnabled(true);
        MessageCapture capture;
        QCOMPARE(
            m_sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), m_port), qint64(datagram.size()));
        // Whatever is wrong with the bytes, parsing ends in an empty packet, and the listener
        // recognises that by its null id. This entry is therefore common to the rows and safe to
        // wait for.
        QTRY_VERIFY(logsOf(*m_logs).contains(prefix + QStringLiteral("BroadcastPacket received with null id")));
        QCOMPARE(m_received->count(), 0);
        QCOMPARE(m_started->count(), 0);
        bool warned = false;
        for (const QString &warning : capture.warnings())
            warned
                = warned || warning.startsWith(QStringLiteral("BroadcastPacket::fromJSON: failed to parse JSON data:"));
        QVERIFY(warned);
        // Reported as malformed only when the setting asks for it.
        for (const QString &warning : capture.warnings())
            QVERIFY(!warning.startsWith(QStringLiteral("BroadcastListener: found malformed broadcast packet:")));
    }

    // setPort changes the reported port at once but leaves the bound socket alone, so the old port
    // still receives. Enabling again, even while enabled, replaces the socket and moves it to the
    // new port.
    void newPortTakesEffectAtTheNextEnabling()
    {
        m_listener->setEnabled(true);
        const quint16 oldPort = m_port;
        m_port = freePort();
        m_listener->setPort(m_port);
        QCOMPARE(m_listener->port(), m_port);
        send(packet("10.0.3.1"), oldPort);
        QTRY_COMPARE(m_received->count(), 1);
        m_listener->setEnabled(true);
        send(packet("10.0.3.2"));
        QTRY_COMPARE(m_received->count(), 2);
    }

    // Disabling closes the socket and stops the timer but keeps the list of hosts, and it does not
    // announce them as stopped.
    void disablingKeepsHostsAndStopsTheTimer()
    {
        m_listener->setTimeout(20);
        m_listener->setEnabled(true);
        send(packet("10.0.4.1"));
        QTRY_COMPARE(m_started->count(), 1);
        m_listener->setEnabled(false);
        QVERIFY(!m_listener->findChild<QTimer *>()->isActive());
        // The socket may outlive the call that gave it up, so the check lets the event loop run
        // until it is gone.
        QTRY_VERIFY(!m_listener->findChild<QUdpSocket *>());
        send(packet("10.0.4.2"));
        QTest::qWait(50);
        QCOMPARE(m_received->count(), 1);
        QCOMPARE(m_stopped->count(), 0);

        // Enabled again, the frozen host carries on counting.
        m_listener->setTimeout(3600000);
        m_listener->setEnabled(true);
        // Four ticks are enough however many timeouts the short timer had already counted. If the
        // host is dropped earlier, the remaining ticks emit nothing, so the total stays 1.
        for (int i = 0; i < 4; ++i)
            tick(*m_listener);
        QCOMPARE(m_stopped->count(), 1);
    }

    void recoveryRebindsWithoutDeadlock()
    {
        m_listener->setStateChangeRecovery(true);
        m_listener->setEnabled(true);
        // Re-enabling closes the old socket, which reports its closing at once.
        m_listener->setEnabled(true);
        // The replaced socket can remain a child until the event loop deletes it, so the test
        // waits for a single one before picking it up.
        QTRY_COMPARE(m_listener->findChildren<QUdpSocket *>().size(), 1);
        QUdpSocket *socket = m_listener->findChild<QUdpSocket *>();
        QVERIFY(socket);
        QCOMPARE(socket->state(), QAbstractSocket::BoundState);

        // The socket leaves the bound state: the listener binds a new one.
        socket->abort();
        // The state change is reported during abort, so the entry is present without waiting.
        // State 0 is QAbstractSocket::UnconnectedState.
        QVERIFY(logsOf(*m_logs).contains(
            QStringLiteral("BroadcastListener: BroadcastListenerPrivate::onStateChanged. State =  0")));
        QTRY_COMPARE(m_listener->findChildren<QUdpSocket *>().size(), 1);
        // The old pointer is compared but not dereferenced, because that socket may have been
        // deleted by now.
        QVERIFY(m_listener->findChild<QUdpSocket *>() != socket);
        send(packet("10.0.5.1"));
        QTRY_COMPARE(m_received->count(), 1);
    }

    // The lambdas run inside the listener's own emissions and call back into it, replacing the
    // very socket that is being read. This works only if the listener holds no lock while emitting
    // and does not go on using the old socket.
    void receiversMayCallBack()
    {
        m_listener->setEnabled(true);
        int calls = 0;
        connect(
            m_listener.get(), &BroadcastListener::broadcastPacketReceived, this,
            [&](const BroadcastPacket &) {
                ++calls;
                m_listener->setEnabled(true);
            },
            Qt::DirectConnection);
        connect(
            m_listener.get(), &BroadcastListener::broadcastingStarted, this,
            [&] {
                m_listener->setListeningBroadcastGroup(QUuid(), QString());
                m_listener->setEnabled(true);
            },
            Qt::DirectConnection);
        send(packet("10.0.6.1"));
        QTRY_COMPARE(calls, 1);
        // Sent after the first packet has been handled, so it must arrive at the socket that was
        // bound from within the handlers.
        send(packet("10.0.6.2"));
        QTRY_COMPARE(calls, 2);
        QCOMPARE(m_started->count(), 2);
    }

    // The handler destroys the listener in the middle of its own emission, with a second datagram
    // probably still waiting. The listener must not touch its members once that emission returns;
    // a mistake here shows as a crash rather than a failed comparison.
    void receiverMayDeleteTheListener()
    {
        m_listener->setEnabled(true);
        BroadcastListener *listener = m_listener.get();
        connect(
            listener, &BroadcastListener::broadcastPacketReceived, this,
            [&](const BroadcastPacket &) {
                m_received.reset();
                m_started.reset();
                m_stopped.reset();
                m_logs.reset();
                m_listener.reset();
            },
            Qt::DirectConnection);
        send(packet("10.0.7.1"));
        send(packet("10.0.7.2"));
        QTRY_VERIFY(!m_listener);
    }

private:
    // Port 0 stands for the current m_port, looked up at the time of the call, so a test that
    // changes m_port reaches the new port without passing it. A failed check leaves just this
    // helper, though the test still counts as failed.
    void send(const BroadcastPacket &sent, quint16 port = 0)
    {
        const QByteArray datagram = sent.toCompressedJSON();
        QCOMPARE(m_sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), port ? port : m_port),
            qint64(datagram.size()));
    }

    QTemporaryDir m_home;
    QUdpSocket m_sender;
    quint16 m_port = 0;
    // Declared before the spies, so it is destroyed after them even where cleanup has not run.
    std::unique_ptr<BroadcastListener> m_listener;
    std::unique_ptr<QSignalSpy> m_received;
    std::unique_ptr<HostSpy> m_started;
    std::unique_ptr<HostSpy> m_stopped;
    std::unique_ptr<QSignalSpy> m_logs;
};

// The listener needs an event loop but no display, so the program runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestBroadcastListener)
#include "tst_broadcastlistener.moc"
