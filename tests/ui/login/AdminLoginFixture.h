#pragma once

// What the admin login dialog's tests share: the admin server's RPC and REST stand-ins on
// 127.0.0.1, found by the session as discovery would find them, server groups that the test
// announces, a share of single sign-on files and a recording URL handler.

#include "../sessions/LocalAdminDirectory.h"
#include "AdminServerScript.h"
#include "AdminTestClient.h"
#include "TestAdminService.h"
#include "TestHttpServer.h"
#include "TestRpcServer.h"
#include "model/users/User.h"
#include "services/admin/JSONClient.h"
#include "ui/login/AdminLoginDirectory.h"
#include "ui/login/LoginDialog.h"
#include "ui/login/SingleSignOn.h"
#include "ui/sessions/AdminServer.h"
#include "util/app/Build.h"
#include "util/app/CommandLineParser.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace AdminLogin {

const QHostAddress localhost(QStringLiteral("127.0.0.1"));

// Server groups as the test announces them, and what the dialog told the monitor and the bus.
class Groups : public AdminLoginDirectory
{
public:
    QList<Cluster::ClusterData> availableClusters() const override { return clusters; }
    Cluster::ClusterData preferredCluster() const override { return preferred; }
    void setPreferredCluster(const Cluster::ClusterData &cluster, bool joinGroup) override
    {
        preferred = cluster;
        preferredSets << qMakePair(cluster, joinGroup);
    }
    QHostAddress host(Qorm::Service service) const override
    {
        if (service == Qorm::AdminService)
            return localhost;
        if (service == Qorm::AmqpService)
            return QHostAddress(QStringLiteral("127.0.0.9"));
        return QHostAddress();
    }
    QHostAddress hostExcludingOverride(Qorm::Service service) const override
    {
        return service == Qorm::AdminService ? dynamicAdmin : QHostAddress();
    }
    void setMessageProvider(const QString &host) override { provider = host; }

    void announce(const QList<Cluster::ClusterData> &groups)
    {
        clusters = groups;
        emit clustersChanged();
    }
    void reset()
    {
        clusters.clear();
        preferred = Cluster::ClusterData();
        preferredSets.clear();
        provider.clear();
        dynamicAdmin = localhost;
    }

    QList<Cluster::ClusterData> clusters;
    Cluster::ClusterData preferred;
    QList<QPair<Cluster::ClusterData, bool>> preferredSets;
    QString provider;
    QHostAddress dynamicAdmin = localhost;
};

// Opens links by recording them.
class RecordingUrlHandler : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

class Fixture : public QObject
{
    Q_OBJECT

protected:
    static Admin::Server *session() { return Admin::Server::instance(); }

    // A bound to give up by on the login's answers, not a wait: the login and the reads of the
    // other services' details come as soon as the stand-ins answer, which on a busy two-core
    // machine running the whole suite takes some seconds.
    static constexpr int LoginGiveUpMs = 60000;

    // OK, and the login it starts answered.
    static void acceptAndWait(LoginDialog &dialog)
    {
        QSignalSpy details(session(), &Admin::Server::serviceDetailsInitialised);
        dialog.accept();
        QTRY_VERIFY_WITH_TIMEOUT(!session()->loginPending(), LoginGiveUpMs);
        // Logged in: the dialog ends once the other services' hosts are fixed.
        if (session()->loggedIn())
            QTRY_COMPARE_WITH_TIMEOUT(details.count(), 1, LoginGiveUpMs);
    }

    static void parseArguments(const QStringList &arguments)
    {
        CommandLineParser::resetForTesting();
        Admin::Server::registerOptions();
        SingleSignOn::registerOptions();
        CommandLineParser::instance()->parse(QStringList {"zuredi"} + arguments);
        QVERIFY(!CommandLineParser::instance()->didError());
    }

    // What the local settings file holds, past the in-memory overrides.
    static QVariant stored(const QString &key)
    {
        Settings::instance()->flush();
        return QSettings(Settings::instance()->storeFile(Settings::LocalStore), QSettings::IniFormat).value(key);
    }

    void writeShareFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_home.filePath(QStringLiteral("share/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    void startStandIns()
    {
        QVERIFY(m_home.isValid());
        Settings::setConfFile(m_home.filePath(QStringLiteral("login.conf")));
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("share")));
        Settings::instance()->setValue(
            Settings::Key("sso-options-mac"), m_home.filePath(QStringLiteral("share/%1")), Settings::MemoryStore);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");

        QVERIFY2(m_rest.start(), qPrintable(m_rest.server().errorString()));
        m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_rest.certificates());
        Admin::Server::setAdminClientMaker(TestAdmin::standInClientMaker(m_rest.port()));
        QVERIFY(m_http.start());

        QVERIFY(m_rpc.start());
        m_script = std::make_unique<TestRpc::AdminServerScript>(m_rpc);
        // The session reads the server's release when it connects.
        m_script->setRelease(Build::releaseID());
        m_rpc.startPingingClients(200);
        ManagedServer::setProbeInterval(50);
        Admin::Server::setPortForTesting(m_rpc.port());
        ManagedServerDirectory::install(&m_sessionDirectory);
        AdminLoginDirectory::install(&m_groups);
        QTRY_VERIFY(session()->connectionReady());
    }

    void stopStandIns()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        AdminLoginDirectory::install(nullptr);
        session()->shutdown();
        ManagedServerDirectory::install(nullptr);
        Admin::Server::setAdminClientMaker({});
    }

    void resetStandIns()
    {
        m_rest.reset();
        TestAdmin::addUsers(m_rest);
        m_http.clearRoutes();
        m_script->addUser(QStringLiteral("grace"), QStringLiteral("hunter2"));
        m_script->refuseLogins(QString());
        m_script->setVersion(Version(3, 2, 1));
        m_rpc.setRefusing(false);
        if (session()->releaseVersion() != Build::releaseID() || session()->interfaceRefused()) {
            m_script->setRelease(Build::releaseID());
            m_rpc.closeConnections();
            QTRY_COMPARE(session()->releaseVersion(), Build::releaseID());
        }
        m_script->setAllowRememberMe(true);
        m_groups.reset();
        m_urls.opened.clear();
        parseArguments({});
        for (const char *key : {"manual-connection", "admin-server", "server-group"})
            Settings::instance()->setValue(Settings::Key(key), QVariant(), Settings::LocalStore);
        QFile::remove(m_home.filePath(QStringLiteral("share/user")));
        QFile::remove(m_home.filePath(QStringLiteral("share/cookie")));
        if (!session()->overrideAddress().isNull())
            session()->setOverrideAddress(QHostAddress());
        session()->logout();
        User::current() = Qorm::UserData();
        QTRY_VERIFY(session()->connectionReady());
        QTRY_VERIFY(!session()->interfaceRefused());
    }

    QTemporaryDir m_home;
    TestAdminService m_rest;
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    TestHttp::Server m_http;
    TestRpc::Server m_rpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_script;
    LocalAdminDirectory m_sessionDirectory;
    Groups m_groups;
    RecordingUrlHandler m_urls;
};

} // namespace AdminLogin
