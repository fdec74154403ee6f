// The admin login against a server that takes the connection and then never answers: the form
// keeps turning (a 10 ms timer on the GUI thread never waits 100 ms), shows what it waits for,
// and Cancel ends it at once. The answering road sends the same requests in the same order as
// the blocking session calls.

#include "ui/login/AdminServerLoginDialog.h"

#include "AdminLoginFixture.h"
#include "GuiGapProbe.h"
#include "MarkupNames.h"
#include "MessageCapture.h"
#include "util/thread/GuiThreadCheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>

using namespace AdminLogin;
namespace GuiThreadCheck = Thread::GuiThreadCheck;

namespace {

// A wait on a server that never answers lasts the remote calls' time-out ("qrpc-timeout", unset).
constexpr int silentClientTimeoutMs = 10000;
const QString admin = TestRpc::AdminServerScript::objectName();
// The last read of the connected view.
constexpr qint32 allowRememberMe = 32;

QString message(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("message"))->text();
}

// What the message label shows, its rich text rendered.
QString shown(QWidget *dialog)
{
    return MarkupNames::shownText(dialog->findChild<QLabel *>(QStringLiteral("message")));
}

// The admin server's methods asked, pings left out, in order.
QList<int> methods(const QList<TestRpc::Call> &calls)
{
    QList<int> list;
    for (const TestRpc::Call &call : calls)
        if (call.method != 0)
            list << call.method;
    return list;
}

// The REST requests, in order.
QStringList paths(const QList<TestHttp::Request> &requests)
{
    QStringList list;
    for (const TestHttp::Request &request : requests)
        list << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path
                + (request.query.isEmpty() ? QString() : QLatin1Char('?') + request.query);
    return list;
}

} // namespace

class TestAdminLoginSilent : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        startStandIns();
        GuiThreadCheck::setEnabled(true);
    }
    void cleanupTestCase()
    {
        GuiThreadCheck::setEnabled(false);
        stopStandIns();
    }
    void init() { resetStandIns(); }
    void cleanup() { restoreScript(); }

    // Connected, but the release check is never answered: the form searches and stays live.
    void silentAfterHandshake()
    {
        MessageCapture quiet;
        m_rpc.handle(admin, 1, TestRpc::Answer::none());
        m_rpc.handle(admin, 0, TestRpc::Answer::none());
        const int connections = m_rpc.connectionCount();
        m_rpc.closeConnections();
        QTRY_VERIFY(m_rpc.connectionCount() > connections && session()->connected());
        QVERIFY(!session()->connectionReady());

        GuiThreadCheck::reset();
        GuiGapProbe probe(silentClientTimeoutMs);
        AdminServerLoginDialog dialog(nullptr, Qt::WindowFlags(), Qorm::AppZuredi);
        dialog.show();
        QCOMPARE(message(&dialog), QStringLiteral("Searching for Admin server..."));
        QVERIFY(!dialog.button(QDialogButtonBox::Ok)->isEnabled());
        QTRY_VERIFY(m_rpc.callCount(admin, 1) > 0);
        QTRY_VERIFY(probe.ticks() >= 50);
        QTest::mouseClick(dialog.button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    }

    void silentLogin_data()
    {
        QTest::addColumn<bool>("lateAcceptance");
        QTest::newRow("never answered") << false;
        QTest::newRow("accepted after the cancel") << true;
    }

    // The login is never answered: the form says so, stays live, and Cancel drops the login at
    // once; a login the server accepts after that is logged out again.
    void silentLogin()
    {
        QFETCH(bool, lateAcceptance);
        MessageCapture quiet;
        AdminServerLoginDialog dialog(nullptr, Qt::WindowFlags(), Qorm::AppZuredi);
        dialog.show();
        QTRY_VERIFY(dialog.button(QDialogButtonBox::Ok)->isEnabled());
        QTRY_VERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("remember_me"))->isHidden());
        dialog.setUsername(QStringLiteral("grace"));
        dialog.setPassword(QStringLiteral("hunter2"));
        // The acceptance is held until the test has cancelled.
        const auto cancelled = std::make_shared<QSemaphore>();
        const auto accept = qScopeGuard([cancelled] { cancelled->release(); });
        if (lateAcceptance) {
            m_rpc.handle(admin, 4, [cancelled](const TestRpc::Call &) {
                cancelled->tryAcquire(1, 30000);
                return TestRpc::Answer::ok(true);
            });
        } else {
            m_rpc.handle(admin, 4, TestRpc::Answer::none());
        }
        const int logins = m_rpc.callCount(admin, 4);
        const int logouts = m_rpc.callCount(admin, 5);

        GuiThreadCheck::reset();
        GuiGapProbe probe(silentClientTimeoutMs);
        QTest::mouseClick(dialog.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(message(&dialog), QStringLiteral("Logging in..."));
        QVERIFY(!dialog.button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(session()->loginPending());
        QTRY_COMPARE(m_rpc.callCount(admin, 4), logins + 1);
        QTRY_VERIFY(probe.ticks() >= 20);
        QTest::mouseClick(dialog.button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!session()->loginPending());
        QVERIFY(!session()->loggedIn());
        cancelled->release();
        if (lateAcceptance)
            QTRY_COMPARE(m_rpc.callCount(admin, 5), logouts + 1);
        QVERIFY(!session()->loggedIn());
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    }

    // OK on an answering server: logged in, with the requests of the blocking session calls in
    // their order, and no blocking call on the GUI thread up to the end of the login itself.
    void answeringServer()
    {
        MessageCapture quiet;
        const int fresh = m_rpc.connectionCount();
        m_rpc.closeConnections();
        QTRY_VERIFY(m_rpc.connectionCount() > fresh && session()->connectionReady());
        // The blocking calls, as the oracle of what goes to the servers; the network mode is known,
        // as the dialog's connected view leaves it.
        session()->networkMode();
        m_rpc.clearCalls();
        m_rest.server().clearRequests();
        QCOMPARE(session()->login(QStringLiteral("grace"), QStringLiteral("hunter2"), Qorm::AppZuredi, QString()), 0);
        session()->initialiseServiceDetails(Credentials(QStringLiteral("grace"), QStringLiteral("hunter2")));
        const QList<int> blockingMethods = methods(m_rpc.calls(admin));
        const QStringList blockingPaths = paths(m_rest.server().requests());
        session()->logout();
        QVERIFY(!blockingMethods.isEmpty());
        // Both roads from a fresh connection, whose session has nothing cached.
        const int connections = m_rpc.connectionCount();
        m_rpc.closeConnections();
        QTRY_VERIFY(m_rpc.connectionCount() > connections && session()->connectionReady());

        const int rememberAsked = m_rpc.callCount(admin, allowRememberMe);
        AdminServerLoginDialog dialog(nullptr, Qt::WindowFlags(), Qorm::AppZuredi);
        dialog.show();
        QTRY_VERIFY(dialog.button(QDialogButtonBox::Ok)->isEnabled());
        dialog.setUsername(QStringLiteral("grace"));
        dialog.setPassword(QStringLiteral("hunter2"));
        // The connected view's own reads are done before the login's are counted: the remember
        // switch, and the update offer's package list, which the password filled in lets it ask for
        // on a worker of its own.
        QTRY_VERIFY(m_rpc.callCount(admin, allowRememberMe) > rememberAsked);
        QTRY_VERIFY(paths(m_rest.server().requests()).contains(QStringLiteral("GET /clients")));
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy loggedIn(session(), &Admin::Server::loggedInChanged);
        m_rpc.clearCalls();
        m_rest.server().clearRequests();
        GuiThreadCheck::reset();
        GuiGapProbe probe;
        dialog.accept();
        QTRY_COMPARE(accepted.count(), 1);
        QCOMPARE(loggedIn.count(), 1);
        QVERIFY(loggedIn.first().first().toBool());
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
        QCOMPARE(int(dialog.loginResult()), 0);
        QVERIFY(session()->loggedIn());
        const QList<int> asked = methods(m_rpc.calls(admin));
        QCOMPARE(asked, blockingMethods);
        QCOMPARE(paths(m_rest.server().requests()), blockingPaths);
    }

    // A server that answers each handshake and call 3 s late, past the form's wait: the form says
    // it has not answered yet instead of asking for another address, goes on by itself once it
    // has answered, and stays live meanwhile; Cancel ends it at once.
    void slowServerAwaited_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("waited for") << false;
        QTest::newRow("cancelled") << true;
    }

    void slowServerAwaited()
    {
        QFETCH(bool, cancel);
        MessageCapture quiet;
        const auto restore = qScopeGuard([this] {
            m_rpc.setReplyDelay(0);
            AdminServerLoginDialog::setWaitIntervalForTesting(0);
        });
        m_rpc.setReplyDelay(3000);
        m_rpc.closeConnections();
        QTRY_VERIFY(!session()->connectionReady());
        AdminServerLoginDialog::setWaitIntervalForTesting(200);

        GuiThreadCheck::reset();
        GuiGapProbe probe(silentClientTimeoutMs);
        AdminServerLoginDialog dialog(nullptr, Qt::WindowFlags(), Qorm::AppZuredi);
        dialog.show();
        QCOMPARE(shown(&dialog), QStringLiteral("Searching for Admin server..."));
        const QString waiting = QStringLiteral(
            "The Admin server at 127.0.0.1 has not answered yet.  Waiting for it; Cancel ends the login.");
        QTRY_COMPARE(shown(&dialog), waiting);
        QVERIFY(!dialog.button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("address"))->isHidden());
        QVERIFY(!session()->connectionReady());
        if (cancel) {
            QTest::mouseClick(dialog.button(QDialogButtonBox::Cancel), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        } else {
            // Several of the form's waits pass: it keeps waiting and never says the server is gone.
            QTRY_VERIFY_WITH_TIMEOUT(dialog.button(QDialogButtonBox::Ok)->isEnabled(), 60000);
            QVERIFY(session()->connectionReady());
            QVERIFY2(!shown(&dialog).contains(QStringLiteral("not available")), qPrintable(shown(&dialog)));
            QVERIFY(shown(&dialog) != waiting);
        }
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    }

    // A reconnection checks the release with version, release and build in that order, then
    // announces the connection.
    void releaseCheckOrder()
    {
        MessageCapture quiet;
        QSignalSpy connection(session(), &ManagedServer::connectionChanged);
        m_rpc.clearCalls();
        GuiThreadCheck::reset();
        m_rpc.closeConnections();
        QTRY_VERIFY(connection.count() >= 2);
        QCOMPARE(connection.last().first().toBool(), true);
        QCOMPARE(methods(m_rpc.calls(admin)).mid(0, 3), (QList<int> {1, 3, 2}));
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
    }

    // Last, as the session ends with it: closing logs out, and a server that never answers the
    // logout holds the close for a bounded time only.
    void closingOnHungServer()
    {
        MessageCapture quiet;
        QCOMPARE(session()->login(QStringLiteral("grace"), QStringLiteral("hunter2"), Qorm::AppZuredi, QString()), 0);
        m_rpc.handle(admin, 5, TestRpc::Answer::none());
        const int logouts = m_rpc.callCount(admin, 5);
        {
            // The close waits for no answer: not asleep, nor in an event loop, where the probe's
            // timer would tick.
            GuiGapProbe probe(silentClientTimeoutMs);
            const int ticks = probe.ticks();
            session()->shutdown();
            QCOMPARE(probe.ticks(), ticks);
            QVERIFY2(probe.withoutWaiting() && probe.warnings().isEmpty(), qPrintable(probe.report()));
        }
        QTRY_COMPARE(m_rpc.callCount(admin, 5), logouts + 1);
        QVERIFY(!session()->connected());
    }

private:
    // The script's handlers again, and a fresh connection that answers them.
    void restoreScript()
    {
        if (!session()->clientObject())
            return;
        m_rpc.removeHandler(admin, 0);
        m_script = std::make_unique<TestRpc::AdminServerScript>(m_rpc);
        m_script->setRelease(Build::releaseID());
        const int connections = m_rpc.connectionCount();
        m_rpc.closeConnections();
        QTRY_VERIFY(m_rpc.connectionCount() > connections && session()->connectionReady());
    }
};

QTEST_MAIN(TestAdminLoginSilent)
#include "tst_admin_login_silent.moc"
