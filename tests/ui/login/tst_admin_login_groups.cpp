// Server groups as the service monitor learns them from broadcast packets on loopback: the admin
// login dialog lists them, chooses the first when no group is preferred, applies the group
// remembered from the last run when it first appears, and keeps the user's choice by UUID.
#include "ui/login/AdminServerLoginDialog.h"

#include "MessageCapture.h"
#include "services/broadcast/BroadcastPacket.h"
#include "services/monitor/ServiceMonitor.h"
#include "ui/sessions/AdminServer.h"
#include "util/app/Build.h"
#include "util/settings/Settings.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace {

// No admin server is found: the dialog keeps searching while the groups come and go.
class NoServers : public ManagedServerDirectory
{
public:
    Qorm::ServerData host(Qorm::Service) const override { return {}; }
    QHostAddress serverHost(const QUuid &) const override { return {}; }
    QList<Qorm::Service> runningServices(const QUuid &) const override { return {}; }
};

quint16 freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}

const QUuid groupX(QStringLiteral("{0000000b-5555-4000-8000-000000000001}"));
const QUuid groupY(QStringLiteral("{0000000b-5555-4000-8000-000000000002}"));
const QUuid groupZ(QStringLiteral("{0000000b-5555-4000-8000-000000000003}"));

} // namespace

class TestAdminLoginGroups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        Settings::setConfFile(m_home.filePath(QStringLiteral("groups.conf")));
        m_port = freeUdpPort();
        QVERIFY(m_port);
        Settings::instance()->setValue(Settings::Key("broadcast-port"), m_port, Settings::MemoryStore);
        ManagedServerDirectory::install(&m_servers);
        QCOMPARE(ServiceMonitor::instance()->provider(), int(ServiceMonitor::UdpProvider));
    }

    void cleanupTestCase()
    {
        Admin::Server::instance()->shutdown();
        ManagedServerDirectory::install(nullptr);
    }

    void groups()
    {
        // The group chosen last time, not announced yet.
        Settings::instance()->setValue(Settings::Key("server-group"), groupZ.toString(), Settings::LocalStore);
        MessageCapture quiet;
        AdminServerLoginDialog dialog(nullptr, Qt::WindowFlags(), Qorm::AppZuredi);
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("cluster"));

        QVERIFY(announce(QStringLiteral("10.4.0.1"), groupX, QStringLiteral("x")));
        QTRY_COMPARE(ServiceMonitor::instance()->availableClusters().size(), 1);
        // One group: hidden, and not chosen while the remembered one is awaited.
        QTRY_VERIFY(box->count() == 1);
        QVERIFY(box->isHidden());
        QVERIFY(!ServiceMonitor::instance()->preferredCluster().isValid());

        QVERIFY(announce(QStringLiteral("10.4.0.2"), groupY, QStringLiteral("y")));
        QTRY_COMPARE(box->count(), 2);
        QVERIFY(!box->isHidden());
        QVERIFY(announce(QStringLiteral("10.4.0.3"), groupZ, QStringLiteral("z")));
        QTRY_COMPARE(box->count(), 3);
        QCOMPARE(dialog.cluster().uuid(), groupZ);
        QCOMPARE(ServiceMonitor::instance()->preferredCluster().uuid(), groupZ);

        // The user's choice stays when the groups are announced again.
        box->setCurrentIndex(box->findText(QStringLiteral("y")));
        QCOMPARE(ServiceMonitor::instance()->preferredCluster().uuid(), groupY);
        QSignalSpy changed(ServiceMonitor::instance(), &ServiceMonitor::clustersChanged);
        QVERIFY(announce(QStringLiteral("10.4.0.4"), QUuid::createUuid(), QStringLiteral("w")));
        QTRY_VERIFY(!changed.isEmpty());
        QTRY_COMPARE(box->count(), 4);
        QCOMPARE(dialog.cluster().uuid(), groupY);
        QCOMPARE(ServiceMonitor::instance()->preferredCluster().uuid(), groupY);
    }

private:
    bool announce(const QString &ip, const QUuid &group, const QString &name)
    {
        BroadcastPacket packet;
        packet.ip = QHostAddress(ip);
        packet.id = QUuid::createUuid();
        packet.groupId = group;
        packet.groupName = name;
        packet.hostname = QStringLiteral("host-") + ip;
        packet.version = Build::releaseID();
        packet.data = QVariantList {QVariantMap {{QStringLiteral("name"), QStringLiteral("admin")},
            {QStringLiteral("port"), 1}, {QStringLiteral("state"), QStringLiteral("running")},
            {QStringLiteral("type"), QStringLiteral("monitored_process")}}};
        QUdpSocket socket;
        const QByteArray datagram = packet.toCompressedJSON();
        return socket.writeDatagram(datagram, QHostAddress::LocalHost, m_port) == datagram.size();
    }

    QTemporaryDir m_home;
    quint16 m_port = 0;
    NoServers m_servers;
};

QTEST_MAIN(TestAdminLoginGroups)
#include "tst_admin_login_groups.moc"
