// The session's shut-down at the program's close, against the admin server's RPC stand-in: once
// only in a process, since it ends the session for good.
#include "ui/sessions/AdminServer.h"

#include "AdminServerScript.h"
#include "AdminTestClient.h"
#include "GuiGapProbe.h"
#include "LocalAdminDirectory.h"
#include "TestAdminService.h"
#include "TestHttpServer.h"
#include "TestRpcServer.h"
#include "util/settings/Settings.h"
#include "util/thread/GuiThreadCheck.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const qint32 LogoutMethod = 5;

} // namespace

class TestAdminShutdown : public QObject
{
    Q_OBJECT

private slots:
    // The logout reaches the server, which never answers it; the shut-down waits for no answer
    // and makes no blocking call on the GUI thread.
    void logoutSentWithoutWaiting()
    {
        QVERIFY(m_home.isValid());
        Settings::setConfFile(m_home.filePath(QStringLiteral("admin.conf")));
        QVERIFY2(m_rest.start(), qPrintable(m_rest.server().errorString()));
        TestHttp::TrustedCertificates trust(m_rest.certificates());
        Admin::Server::setAdminClientMaker(TestAdmin::standInClientMaker(m_rest.port()));
        TestAdmin::addUsers(m_rest);
        QVERIFY(m_rpc.start());
        TestRpc::AdminServerScript script(m_rpc);
        script.addUser(QStringLiteral("grace"), QStringLiteral("hunter2"));
        ManagedServer::setProbeInterval(50);
        Admin::Server::setRetryIntervalForTesting(50);
        Admin::Server::setPortForTesting(m_rpc.port());
        ManagedServerDirectory::install(&m_directory);
        Admin::Server *session = Admin::Server::instance();
        QTRY_VERIFY(session->connectionReady());
        QCOMPARE(session->login("grace", "hunter2", Qorm::App(2), QString()), 0);

        m_rpc.handle(TestRpc::AdminServerScript::objectName(), LogoutMethod, TestRpc::Answer::none());
        {
            // A wait for the answer would last the remote calls' time-out ("qrpc-timeout", unset):
            // asleep, or in an event loop, where the probe's timer would tick.
            GuiGapProbe probe(10000);
            const int ticks = probe.ticks();
            session->shutdown();
            QCOMPARE(probe.ticks(), ticks);
            QVERIFY2(probe.withoutWaiting() && probe.warnings().isEmpty(), qPrintable(probe.report()));
        }
        QTRY_COMPARE(logouts(), 1);
        ManagedServerDirectory::install(nullptr);
        Admin::Server::setAdminClientMaker({});
    }

private:
    int logouts() const
    {
        int count = 0;
        for (const TestRpc::Call &call : m_rpc.calls(TestRpc::AdminServerScript::objectName()))
            count += call.method == LogoutMethod ? 1 : 0;
        return count;
    }

    QTemporaryDir m_home;
    TestAdminService m_rest;
    TestRpc::Server m_rpc;
    LocalAdminDirectory m_directory;
};

QTEST_MAIN(TestAdminShutdown)
#include "tst_adminshutdown.moc"
