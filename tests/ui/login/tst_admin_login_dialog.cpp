#include "ui/login/AdminServerLoginDialog.h"

#include "AdminLoginFixture.h"
#include "MarkupNames.h"
#include "MessageCapture.h"
#include "services/monitor/ServiceMonitor.h"
#include "ui/login/QORMPackageVersion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>

using namespace AdminLogin;

namespace {

// The ids are new in each run, so tests compare with these objects or with their uuid() text, not
// with a written-out id.
const Cluster::ClusterData red(QUuid::createUuid(), QStringLiteral("red"));
const Cluster::ClusterData green(QUuid::createUuid(), QStringLiteral("green"));
const Cluster::ClusterData blue(QUuid::createUuid(), QStringLiteral("blue"));

// findChild gives null when no descendant has both this type and this object name, and the callers
// use the result directly. Renaming a widget in the dialog, or changing its class, means changing
// the names used here as well.
template<typename T>
T *child(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// The message as the label shows it: the label takes rich text.
QString message(QWidget *dialog)
{
    return MarkupNames::shownText(child<QLabel>(dialog, "message")->text());
}

// OK doubles as the sign that the search is over: tests wait for it before they fill in the
// fields, since a dialog that is still searching keeps it disabled.
bool okEnabled(AdminServerLoginDialog &dialog)
{
    return dialog.button(QDialogButtonBox::Ok)->isEnabled();
}

// Owned by the caller, so that a test can destroy the dialog at a chosen point with reset() and
// then look at what was stored or logged while it closed.
std::unique_ptr<AdminServerLoginDialog> makeDialog()
{
    return std::make_unique<AdminServerLoginDialog>(nullptr, Qt::WindowFlags(), Qorm::AppZuredi);
}

// One entry of the service's client list in its JSON form. The defaults describe a package for
// this very client (same product, same release, linux), so a row of downloadOffer_data() changes
// just the one property it is about. The url may hold a %1, which downloadOffer() replaces with
// the port of the download host.
QVariant package(const QString &build, const QString &url, Qorm::App product = Qorm::AppZuredi,
    const QString &platform = QStringLiteral("linux"), const Version &version = Build::releaseID())
{
    Qorm::ClientPackage package;
    package.product = product;
    package.version = version;
    package.build = build;
    package.platform = platform;
    package.fileName = QStringLiteral("Zuredi-%1.deb").arg(build);
    package.localUrl = url;
    return package.toJSON();
}

} // namespace

// QtTest finds the tests by their private slots: initTestCase() and cleanupTestCase() run once
// around them all, init() and cleanup() around each function, and once per row where a function
// has a _data() partner. The data slots and helpers are not run as tests.
class TestAdminLoginDialog : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every message of the runs is looked at for the passwords.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        startStandIns();
    }
    void cleanupTestCase() { stopStandIns(); }
    void init() { resetStandIns(); }
    // A dialog's reads outlive it on the pool and log as they end; QtTest's logger reads the
    // current row's name unguarded, so a message from a worker while the rows change can crash
    // it. Each function ends with its workers.
    void cleanup() { QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 30000); }

    // Pairs of client and server release with the expected verdict. Major and minor must be equal
    // and both must have the same number of parts: 3.2 does not fit 3.2.0. A client with a higher
    // third part is not refused for that alone, as 3.2.5 fits 3.2.1, yet 3.2.1 does not fit 3.2.0.
    // An empty server version, when nothing is known, does not fit either.
    void releasesFit_data()
    {
        QTest::addColumn<Version>("client");
        QTest::addColumn<Version>("server");
        QTest::addColumn<bool>("fit");
        QTest::newRow("3.2.1 on 3.2.0: refused") << Version(3, 2, 1) << Version(3, 2, 0) << false;
        QTest::newRow("3.2.1 on 3.2.2") << Version(3, 2, 1) << Version(3, 2, 2) << true;
        QTest::newRow("3.2.0 on 3.2.0") << Version(3, 2, 0) << Version(3, 2, 0) << true;
        QTest::newRow("3.2 on 3.2.0: parts differ") << Version(3, 2) << Version(3, 2, 0) << false;
        QTest::newRow("3.3.0 on 3.2.0: minor differs") << Version(3, 3, 0) << Version(3, 2, 0) << false;
        QTest::newRow("3.2.0.1 on 3.2.0.0: refused") << Version(3, 2, 0, 1) << Version(3, 2, 0, 0) << false;
        QTest::newRow("4.2.0 on 3.2.0: major differs") << Version(4, 2, 0) << Version(3, 2, 0) << false;
        QTest::newRow("2026.1 on 2026.1") << Version(2026, 1) << Version(2026, 1) << true;
        QTest::newRow("3.2.5 on 3.2.1") << Version(3, 2, 5) << Version(3, 2, 1) << true;
        QTest::newRow("nothing known of the server") << Version(3, 2, 1) << Version() << false;
    }

    void releasesFit()
    {
        QFETCH(Version, client);
        QFETCH(Version, server);
        QFETCH(bool, fit);
        QCOMPARE(AdminServerLoginDialog::releasesFit(client, server), fit);
    }

    // Searching, connected, logged in, the other services fixed; nothing logs the password.
    void login()
    {
        // Set before the login because the login reads the services' details; the same address is
        // expected from the ServiceMonitor below.
        m_script->setServiceDetails(TestRpc::AdminServerScript::ScanServer, at("127.0.0.5"));
        // Starts before the dialog is built, so the messages of its whole life are captured, from
        // the search to its destruction.
        MessageCapture capture;
        auto dialog = makeDialog();
        QTRY_VERIFY(okEnabled(*dialog));
        QCOMPARE(message(dialog.get()), QString());
        dialog->setUsername(QStringLiteral("grace"));
        dialog->setPassword(QStringLiteral("hunter2"));
        // Must exist before OK is pressed, since a spy counts only the signals sent after it was
        // made. One signal is expected: a second would mean that the dialog was accepted twice.
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        acceptAndWait(*dialog);
        QCOMPARE(int(dialog->loginResult()), 0);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(session()->loggedIn());
        QCOMPARE(User::current().userName(), QStringLiteral("grace"));
        const QList<Qorm::ServerData> scan = ServiceMonitor::instance()->hosts(Qorm::ScanService);
        QVERIFY(!scan.isEmpty());
        QCOMPARE(scan.first().address, QHostAddress(QStringLiteral("127.0.0.5")));
        // Destroyed before the log is checked, so that messages written while it closes are looked
        // at too.
        dialog.reset();
        // Guards the next check: with debug messages filtered out the capture would be empty, and
        // the absence of the password would prove nothing.
        QVERIFY(capture.count(QtDebugMsg, QString()) > 0);
        QVERIFY2(!capture.mentions(QStringLiteral("hunter2")), "a log line holds the password");
    }

    // With every service late, the login asks the services' details side by side, so that it
    // waits about one service's delay, not one per read: every details read of the admin service
    // (past the daemon's list) and the admin server's three questions are in flight at once.
    void lateServicesAskedAtOnce()
    {
        const int lateMs = 1500;
        TestHttp::Server daemon;
        QVERIFY(daemon.start());
        daemon.route("GET", "/services", TestHttp::Reply::json(R"({"data":[{"name":"orl"}]})"));
        daemon.setReplyDelay(lateMs);
        Admin::Server::setDaemonPortForTesting(daemon.port());
        // Runs on an early return from a failed check as well, so that later tests do not ask a
        // daemon that is gone. It is declared after the daemon and before the dialog, so on the
        // way out the dialog goes first, then the port is put back, then the daemon ends.
        const auto daemonBack = qScopeGuard([] { Admin::Server::setDaemonPortForTesting(0); });
        m_script->setServiceDetails(TestRpc::AdminServerScript::ScanServer, at("127.0.0.5"));
        m_script->setServiceDetails(TestRpc::AdminServerScript::AutomationServer, at("127.0.0.6"));
        m_script->setServiceDetailsList(TestRpc::AdminServerScript::IngestServers, {at("127.0.0.4")});
        parseArguments({QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
        auto dialog = makeDialog();
        QTRY_VERIFY(okEnabled(*dialog));
        dialog->setUsername(QStringLiteral("grace"));
        dialog->setPassword(QStringLiteral("hunter2"));
        // The delays begin only once OK is enabled, so the search itself is not slowed. Clearing
        // the recorded requests and calls right before the login leaves only what is asked from
        // here on in the lists below.
        m_rest.setDelay(lateMs);
        m_rpc.setReplyDelay(lateMs);
        const auto onTime = qScopeGuard([this] { m_rpc.setReplyDelay(0); });
        m_rest.server().clearRequests();
        m_rpc.clearCalls();
        acceptAndWait(*dialog);
        QCOMPARE(int(dialog->loginResult()), 0);
        QCOMPARE(session()->overrideAddress(), localhost);

        QStringList asked;
        for (const TestHttp::Request &request : m_rest.server().requests()) {
            // The query is kept with the path, so that removeDuplicates() merges only requests
            // that are equal in both. Paths ending in /amqp are left out of the count.
            if (request.path.startsWith(QLatin1String("/service-details/")) && !request.path.endsWith("/amqp"))
                asked << request.path + QLatin1Char('?') + request.query;
        }
        // The kinds the daemon does not run (all but one of eleven), and three lists; the dialog
        // asks for single sign-on's details of its own as well.
        asked.removeDuplicates();
        // Ten kinds that the daemon does not run plus three lists make 13. A new service kind or a
        // new list changes this number.
        QVERIFY2(asked.size() == 13, qPrintable(asked.join(QStringLiteral(", "))));
        // Proves the overlap by counting open requests instead of measuring time, so a slow
        // machine does not upset it. Asked one after another, 13 reads of 1500 ms would take 19.5
        // seconds and the peak would be 1; if even one read waited for another to end, the peak
        // would stay below 13.
        QVERIFY2(m_rest.server().mostInFlight() >= asked.size(),
            qPrintable(QStringLiteral("at most %1 at once of: %2")
                           .arg(m_rest.server().mostInFlight())
                           .arg(asked.join(QStringLiteral(", ")))));
        QVERIFY2(m_rpc.mostInFlight() >= 3, qPrintable(QString::number(m_rpc.mostInFlight())));
        // Each answer taken as before.
        for (const auto &[kind, address] :
            {std::pair {Qorm::ScanService, "127.0.0.5"}, std::pair {Qorm::AutomationService, "127.0.0.6"},
                std::pair {Qorm::IngestService, "127.0.0.4"}, std::pair {Qorm::OrlService, "127.0.0.1"}}) {
            // The first three addresses come from the details set above. Orl is the service named
            // in the daemon's list, and it is expected at the admin server's own address,
            // 127.0.0.1.
            const QList<Qorm::ServerData> hosts = ServiceMonitor::instance()->hosts(kind);
            QVERIFY2(!hosts.isEmpty(), qPrintable(Qorm::nameFromService(kind)));
            QCOMPARE(hosts.first().address, QHostAddress(QLatin1String(address)));
        }
    }

    // A refused login leaves the dialog open for another try: the message is marked as an error,
    // the password is focused and selected so that typing replaces it, and neither name nor
    // password is stored although "remember me" is ticked.
    void wrongPassword()
    {
        MessageCapture capture;
        auto dialog = makeDialog();
        QTRY_VERIFY(okEnabled(*dialog));
        dialog->show();
        // Keyboard focus, which is checked below, needs a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->setUsername(QStringLiteral("grace"));
        dialog->setPassword(QStringLiteral("wrong-pw-77"));
        // Ticked on purpose: without it, the empty settings checked below would say nothing about
        // the failed login.
        child<QCheckBox>(dialog.get(), "remember_me")->setChecked(true);
        acceptAndWait(*dialog);
        QCOMPARE(int(dialog->loginResult()), 3);
        QVERIFY(dialog->isVisible());
        QVERIFY(!session()->loggedIn());
        QVERIFY(child<QLabel>(dialog.get(), "message")->property("error").toBool());
        QVERIFY(!message(dialog.get()).isEmpty());
        auto *password = child<QLineEdit>(dialog.get(), "password");
        QTRY_VERIFY(password->hasFocus());
        QCOMPARE(password->selectedText(), QStringLiteral("wrong-pw-77"));
        QCOMPARE(stored(QStringLiteral("username")).toString(), QString());
        QVERIFY(!stored(QStringLiteral("password")).isValid());
        // As in login(), the dialog is gone before the log is searched, so its closing messages
        // count too.
        dialog.reset();
        QVERIFY2(!capture.mentions(QStringLiteral("wrong-pw-77")), "a log line holds the password");
    }

    // The server's reason for a refused login is its own text: shown as written.
    void serverErrorAsWritten_data() { MarkupNames::addRows(); }

    // Each row gives a text with markup in it as the server's reason for the refusal. The check
    // takes the label's raw text, not message(), because how the text was put into the label is
    // what is being tested.
    void serverErrorAsWritten()
    {
        QFETCH(QString, name);
        m_script->refuseLogins(QStringLiteral("bad_user"), name);
        MessageCapture quiet;
        auto dialog = makeDialog();
        QTRY_VERIFY(okEnabled(*dialog));
        dialog->setUsername(QStringLiteral("grace"));
        dialog->setPassword(QStringLiteral("hunter2"));
        acceptAndWait(*dialog);
        QVERIFY(!session()->loggedIn());
        QVERIFY(child<QLabel>(dialog.get(), "message")->property("error").toBool());
        VERIFY_SHOWN_AS_WRITTEN(child<QLabel>(dialog.get(), "message")->text(), name);
    }

    // The server accepts the connection, but its release does not fit the client, so the login
    // ends with result 7 and a message that names both releases.
    void releaseRefused()
    {
        m_script->setRelease(Version(1, 0, 0));
        // Dropping the connection makes the session connect again and read the new release. Both
        // waits are needed before the dialog is built: one for the release to arrive, one for the
        // connection to be usable.
        m_rpc.closeConnections();
        QTRY_COMPARE(session()->releaseVersion(), Version(1, 0, 0));
        QTRY_VERIFY(session()->connectionReady());
        auto dialog = makeDialog();
        QTRY_VERIFY(okEnabled(*dialog));
        dialog->setUsername(QStringLiteral("grace"));
        dialog->setPassword(QStringLiteral("hunter2"));
        MessageCapture quiet;
        acceptAndWait(*dialog);
        QCOMPARE(int(dialog->loginResult()), 7);
        QVERIFY(!session()->loggedIn());
        QVERIFY(message(dialog.get())
                    .contains(QStringLiteral("Admin Server is v1.0.0, Client is v%1.")
                                  .arg(Build::releaseID().toString(Version::All))));
    }

    // A server of another interface version says so, instead of "not available".
    void otherInterfaceVersion()
    {
        auto dialog = makeDialog();
        QTRY_VERIFY(okEnabled(*dialog));
        MessageCapture quiet;
        // Made before the version changes, so that a refusal arriving quickly is not missed.
        QSignalSpy refused(session(), &Admin::Server::interfaceVersionRefused);
        // Remembered to show further down that pressing OK sends no login to a server whose
        // interface version was refused: the count stays the same.
        const int logins = m_script->loginCount();
        m_script->setVersion(Version(3, 3, 0));
        m_rpc.closeConnections();
        QTRY_VERIFY(!refused.isEmpty());
        QTRY_VERIFY(message(dialog.get()).contains(QStringLiteral("version 3.3.0 does not fit this client")));
        // OK stays enabled in this state; pressing it gives result 7, the same as for a release
        // that does not fit.
        QVERIFY(okEnabled(*dialog));
        dialog->setUsername(QStringLiteral("grace"));
        dialog->setPassword(QStringLiteral("hunter2"));
        acceptAndWait(*dialog);
        QCOMPARE(int(dialog->loginResult()), 7);
        QVERIFY(!session()->loggedIn());
        QCOMPARE(m_script->loginCount(), logins);
        // Going back to the fitting version shows that an open dialog recovers by itself and
        // empties its message. It also leaves the shared session connected for the next test, so
        // the waits below must stay.
        m_script->setVersion(Version(3, 2, 1));
        m_rpc.closeConnections();
        QTRY_VERIFY(!session()->interfaceRefused() && session()->connectionReady());
        QTRY_COMPARE(message(dialog.get()), QString());
    }

    void notAvailable_data()
    {
        QTest::addColumn<QList<Cluster::ClusterData>>("groups");
        QTest::addColumn<QString>("error");
        QTest::newRow("no group") << QList<Cluster::ClusterData>()
                                  << "Admin server not available (127.0.0.1:%1: Connection refused).  Please enter the "
                                     "IP address of the Admin server:";
        QTest::newRow("groups") << QList<Cluster::ClusterData> {red, green}
                                << "Admin server not available (127.0.0.1:%1: Connection refused).  Please enter the "
                                   "IP address of the Admin server or select a different Server Group:";
    }

    // A server that refuses the connection is told at once, named, long before the wait ends: the
    // address row, OK enabled; a typed host name changes nothing.
    void notAvailable()
    {
        QFETCH(QList<Cluster::ClusterData>, groups);
        QFETCH(QString, error);
        MessageCapture quiet;
        m_rpc.setRefusing(true);
        m_rpc.closeConnections();
        QTRY_VERIFY(!session()->connected());
        // Ten minutes, far beyond the five seconds the QTRY checks wait by default, so the error
        // below can come only from the refused connection and not from the end of the wait. It is
        // set back right after the dialog is built, before a failing check could leave the
        // function.
        AdminServerLoginDialog::setWaitIntervalForTesting(600000);
        m_groups.clusters = groups;
        // value(0) gives a default-made group when the list is empty, where first() would be an
        // error.
        m_groups.preferred = groups.value(0);
        auto dialog = makeDialog();
        AdminServerLoginDialog::setWaitIntervalForTesting(0);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The refusal may come before the window is shown on a busy machine; until it comes,
        // the dialog is searching and offers no OK.
        if (message(dialog.get()) != error.arg(m_rpc.port())) {
            QCOMPARE(message(dialog.get()), QStringLiteral("Searching for Admin server..."));
            QVERIFY(!okEnabled(*dialog));
        }
        QTRY_COMPARE(message(dialog.get()), error.arg(m_rpc.port()));
        QVERIFY(okEnabled(*dialog));
        QVERIFY(!child<QLineEdit>(dialog.get(), "address")->isHidden());
        dialog->setUsername(QStringLiteral("grace"));
        dialog->setPassword(QStringLiteral("hunter2"));
        dialog->setAddress(QStringLiteral("admin.example"));
        acceptAndWait(*dialog);
        // A host name is not taken as an address: result 1, no override set, and the focus goes
        // back to the address row for another try.
        QCOMPARE(int(dialog->loginResult()), 1);
        QVERIFY(session()->overrideAddress().isNull());
        QTRY_VERIFY(child<QLineEdit>(dialog.get(), "address")->hasFocus());

        // A typed address is tried.
        m_rpc.setRefusing(false);
        // Two presses of OK are needed from here. The first only connects to the typed address,
        // after which the dialog shows itself connected; the second logs in, with the name and
        // password still in the fields.
        dialog->setAddress(QStringLiteral("127.0.0.1"));
        acceptAndWait(*dialog);
        QCOMPARE(session()->overrideAddress(), localhost);
        QTRY_VERIFY(okEnabled(*dialog));
        QTRY_COMPARE(message(dialog.get()), QStringLiteral("Connected to Admin server at: 127.0.0.1"));
        acceptAndWait(*dialog);
        QCOMPARE(int(dialog->loginResult()), 0);
        dialog.reset();
        QCOMPARE(local(QStringLiteral("manual-connection")).toBool(), false);
    }

    // Exactly one group: hidden, yet chosen when no group is preferred.
    void firstGroup()
    {
        m_groups.clusters = {red};
        auto dialog = makeDialog();
        // isHidden() rather than !isVisible(): the dialog has not been shown, so isVisible() would
        // be false for every child, hidden on purpose or not.
        QVERIFY(child<QComboBox>(dialog.get(), "cluster")->isHidden());
        QCOMPARE(m_groups.preferred, red);
        QCOMPARE(m_groups.preferredSets.value(0).second, false);
        QCOMPARE(m_groups.provider, QStringLiteral("127.0.0.9"));
        QTRY_COMPARE(dialog->address(), QStringLiteral("127.0.0.1"));
    }

    // A remembered group is applied when it first appears, and only once.
    void rememberedGroup()
    {
        // Blue is remembered but not yet among the groups, so building the dialog must not set a
        // preferred group; red stays.
        Settings::instance()->setValue(Settings::Key("server-group"), blue.uuid().toString(), Settings::LocalStore);
        m_groups.clusters = {red, green};
        m_groups.preferred = red;
        auto dialog = makeDialog();
        QVERIFY(m_groups.preferredSets.isEmpty());
        m_groups.announce({red, green, blue});
        QCOMPARE(m_groups.preferred, blue);
        QCOMPARE(dialog->cluster(), blue);
        // Index 1 is green in the list red, green, blue. This choice by hand must outlast the next
        // announcement, although that one holds the remembered blue again, now in first place.
        child<QComboBox>(dialog.get(), "cluster")->setCurrentIndex(1);
        QCOMPARE(m_groups.preferred, green);
        m_groups.announce({blue, green, red});
        QCOMPARE(dialog->cluster(), green);
        QCOMPARE(m_groups.preferred, green);
        // One set for blue when it appeared and one for green when it was chosen. A third would
        // mean that the second announcement had applied a group again.
        QCOMPARE(m_groups.preferredSets.size(), 2);
    }

    // Cancel after the connection still remembers how the server was reached.
    void storedOnCancel()
    {
        m_groups.clusters = {red, green};
        m_groups.preferred = green;
        auto dialog = makeDialog();
        dialog->setCluster(green);
        QTRY_VERIFY(okEnabled(*dialog));
        dialog->reject();
        // Cleared after reject() and before the destruction, so that the single entry expected
        // below can come only from the dialog's destruction. That entry carries true, while the
        // automatic choice in firstGroup() carries false.
        m_groups.preferredSets.clear();
        dialog.reset();
        QCOMPARE(m_groups.preferredSets, (QList<QPair<Cluster::ClusterData, bool>> {qMakePair(green, true)}));
        QCOMPARE(local(QStringLiteral("manual-connection")).toBool(), false);
        QCOMPARE(local(QStringLiteral("admin-server")).toString(), QString());
        QCOMPARE(local(QStringLiteral("server-group")).toString(), green.uuid().toString());
    }

    // An address given on the command line: manual when discovery sees the admin server elsewhere.
    void manualAddressRemembered_data()
    {
        QTest::addColumn<QString>("discovered");
        QTest::addColumn<bool>("manual");
        QTest::newRow("discovery sees the same host") << "127.0.0.1" << false;
        QTest::newRow("discovery sees another host") << "127.0.0.3" << true;
        QTest::newRow("discovery sees none") << "" << true;
    }

    void manualAddressRemembered()
    {
        QFETCH(QString, discovered);
        QFETCH(bool, manual);
        m_groups.dynamicAdmin = QHostAddress(discovered);
        // Has to come before makeDialog(): the override address is expected as soon as the dialog
        // is built, without a wait.
        parseArguments({"-admin", "127.0.0.1"});
        MessageCapture quiet;
        auto dialog = makeDialog();
        QCOMPARE(session()->overrideAddress(), localhost);
        QTRY_VERIFY(okEnabled(*dialog));
        QTRY_COMPARE(message(dialog.get()), QStringLiteral("Connected to Admin server at: 127.0.0.1"));
        QVERIFY(!child<QLineEdit>(dialog.get(), "address")->isHidden());
        dialog->reject();
        dialog.reset();
        // The address is stored only for a manual connection; otherwise the stored text is empty,
        // so that a later start does not hold on to an address that discovery finds by itself.
        QCOMPARE(local(QStringLiteral("manual-connection")).toBool(), manual);
        QCOMPARE(local(QStringLiteral("admin-server")).toString(), manual ? QStringLiteral("127.0.0.1") : QString());
    }

    // The flow column selects the branch in connectedAddress(); the text after the colon-free row
    // title is not used there. Any flow that matches no other branch is handled as the remembered
    // address.
    void connectedAddress_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::newRow("found by discovery, server in manual network mode") << "manual network";
        QTest::newRow("typed after the server was not found") << "typed";
        QTest::newRow("admin option") << "admin option";
        QTest::newRow("database option over the admin option") << "database option";
        QTest::newRow("remembered manual address") << "remembered";
    }

    // "Connected to Admin server at:" names the server the session is connected to, and the
    // address row under it, shown, holds the same.
    void connectedAddress()
    {
        QFETCH(QString, flow);
        MessageCapture quiet;
        if (flow == "manual network") {
            m_script->setNetworkMode(QStringLiteral("manual"));
            m_rpc.closeConnections();
            QTRY_VERIFY(session()->connectionReady());
        } else if (flow == "typed") {
            m_rpc.setRefusing(true);
            m_rpc.closeConnections();
            QTRY_VERIFY(!session()->connected());
            // A short wait of 100 ms, in contrast to notAvailable(), as this flow only needs the
            // search to fail.
            AdminServerLoginDialog::setWaitIntervalForTesting(100);
        } else if (flow == "admin option") {
            parseArguments({"-admin", "127.0.0.1"});
        } else if (flow == "database option") {
            parseArguments({"-admin", "127.0.0.3", "-database", "127.0.0.1"});
        } else {
            Settings::instance()->setValue(Settings::Key("manual-connection"), true, Settings::LocalStore);
            Settings::instance()->setValue(Settings::Key("admin-server"), "127.0.0.1", Settings::LocalStore);
        }
        auto dialog = makeDialog();
        AdminServerLoginDialog::setWaitIntervalForTesting(0);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        if (flow == "typed") {
            QTRY_VERIFY(message(dialog.get()).startsWith(QStringLiteral("Admin server not available (127.0.0.1:")));
            m_rpc.setRefusing(false);
            dialog->setUsername(QStringLiteral("grace"));
            dialog->setPassword(QStringLiteral("hunter2"));
            auto *typed = child<QLineEdit>(dialog.get(), "address");
            // Selecting everything first lets the typed keys replace whatever the row already
            // holds instead of adding to it. Key events are used here, where other tests call
            // setAddress(), so the row is filled the way a user does it.
            typed->selectAll();
            QTest::keyClicks(typed, QStringLiteral("127.0.0.1"));
            acceptAndWait(*dialog);
        }
        QTRY_COMPARE(message(dialog.get()), QStringLiteral("Connected to Admin server at: 127.0.0.1"));
        QVERIFY(session()->connected());
        QCOMPARE(session()->host(), localhost);
        auto *address = child<QLineEdit>(dialog.get(), "address");
        QVERIFY(address->isVisible());
        QCOMPARE(address->text(), QStringLiteral("127.0.0.1"));
        // Undoes the "manual network" flow so that the mode does not carry over; for the other
        // flows it changes nothing they rely on.
        m_script->setNetworkMode(QStringLiteral("dynamic"));
        dialog->reject();
    }

    void databaseOptionWins()
    {
        parseArguments({"-admin", "127.0.0.3", "-database", "127.0.0.1"});
        MessageCapture quiet;
        auto dialog = makeDialog();
        QCOMPARE(dialog->address(), QStringLiteral("127.0.0.1"));
        QCOMPARE(session()->overrideAddress(), localhost);
    }

    // Single sign-on fills and locks; Ctrl+U leaves it for the rest of the dialog.
    void singleSignOn()
    {
        m_rest.setServiceDetails(QStringLiteral("sso"),
            QVariantMap {{QStringLiteral("address"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), 1}});
        // The name and cookie that single sign-on reads. The user set below is called ada, so
        // finding "grace" in the dialog shows that the name came from here and not from the
        // remembered user.
        writeShareFile(QStringLiteral("user"), "grace");
        writeShareFile(QStringLiteral("cookie"), "hunter2");
        // The admin service is asked with the remembered user's credentials.
        User::current().setUserName(QStringLiteral("ada"));
        User::current().setPassword(QStringLiteral("secret"));
        MessageCapture capture;
        auto dialog = makeDialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTRY_VERIFY(okEnabled(*dialog));
        QTRY_COMPARE(dialog->username(), QStringLiteral("grace"));
        QVERIFY(!child<QLineEdit>(dialog.get(), "username")->isEnabled());
        QVERIFY(child<QLineEdit>(dialog.get(), "password")->isHidden());
        QVERIFY(child<QCheckBox>(dialog.get(), "remember_me")->isHidden());

        // Sent to the dialog itself, not to a field, because the name field is disabled at this
        // point.
        QTest::keyClick(dialog.get(), Qt::Key_U, Qt::ControlModifier);
        QVERIFY(child<QLineEdit>(dialog.get(), "username")->isEnabled());
        QVERIFY(!child<QLineEdit>(dialog.get(), "password")->isHidden());
        // Repeats the signal of a new connection, which is a moment when single sign-on could lock
        // the fields again. The name field must stay editable.
        emit session()->connectionChanged(true);
        QVERIFY(child<QLineEdit>(dialog.get(), "username")->isEnabled());
        QTRY_VERIFY(!child<QCheckBox>(dialog.get(), "remember_me")->isHidden());

        acceptAndWait(*dialog);
        QCOMPARE(int(dialog->loginResult()), 0);
        dialog.reset();
        QVERIFY2(!capture.mentions(QStringLiteral("hunter2")), "a log line holds the password");
    }

    // The box may be hidden later than OK is enabled, since it depends on an answer from the
    // server; hence a wait instead of a plain check.
    void rememberMeAsTheServerAllows()
    {
        m_script->setAllowRememberMe(false);
        auto dialog = makeDialog();
        QTRY_VERIFY(okEnabled(*dialog));
        QTRY_VERIFY(child<QCheckBox>(dialog.get(), "remember_me")->isHidden());
    }

    // The dialog shows itself connected before the password is there: the package list is asked
    // once there are credentials to ask with, never without them.
    void packagesAskedWithCredentialsOnly()
    {
        // Reads the recorded requests afresh on each call, which the QTRY checks below depend on
        // as they call it until something is found. Only an exact path counts.
        const auto asks = [this](const QString &path) {
            QList<TestHttp::Request> found;
            for (const TestHttp::Request &request : m_rest.server().requests()) {
                if (request.path == path)
                    found << request;
            }
            return found;
        };
        auto dialog = makeDialog();
        // The remembered name without its password, as where no keyring answers.
        dialog->setUsername(QStringLiteral("grace"));
        QTRY_VERIFY(okEnabled(*dialog));
        // The connected view is complete once single sign-on is asked about, right before the
        // update offer.
        QTRY_VERIFY(!asks(QStringLiteral("/service-details/sso")).isEmpty());
        QVERIFY(asks(QStringLiteral("/clients")).isEmpty());
        // The password filled in lets the waiting offer ask, while the dialog is still open.
        dialog->setPassword(QStringLiteral("hunter2"));
        QTRY_VERIFY(!asks(QStringLiteral("/clients")).isEmpty());
        acceptAndWait(*dialog);
        QCOMPARE(int(dialog->loginResult()), 0);
        // The header expected for HTTP Basic authentication: name and password joined by a colon,
        // in Base64. Every request for the package list must carry it, including the one made
        // while the dialog was still open.
        const QByteArray typed = "Basic " + QByteArray("grace:hunter2").toBase64();
        for (const TestHttp::Request &request : asks(QStringLiteral("/clients")))
            QCOMPARE(request.header("Authorization"), typed);
    }

    // Only a newer build for the same product and platform, at an http address on the expected
    // host that also answers, is offered. Each refused row breaks one of these conditions. With
    // two usable packages the newest wins, which is the second one here, so index 1.
    void downloadOffer_data()
    {
        QTest::addColumn<QVariantList>("packages");
        QTest::addColumn<int>("offered"); // the package's index, -1 none
        QTest::addColumn<bool>("reachable");

        const QString newer = QStringLiteral("20991231.235959.abcdef0");
        const QString newest = QStringLiteral("21000101.000000.abcdef1");
        const QString url = QStringLiteral("http://127.0.0.1:%1/zuredi.deb");
        QTest::newRow("newer") << QVariantList {package(newer, url)} << 0 << true;
        QTest::newRow("newest of two") << QVariantList {package(newer, url), package(newest, url)} << 1 << true;
        QTest::newRow("unreachable") << QVariantList {package(newer, url)} << -1 << false;
        QTest::newRow("same build") << QVariantList {package(Build::buildID(), url)} << -1 << true;
        QTest::newRow("older") << QVariantList {package(QStringLiteral("20000101.000000.abcdef0"), url)} << -1 << true;
        QTest::newRow("other platform") << QVariantList {package(newer, url, Qorm::AppZuredi, QStringLiteral("mac"))}
                                        << -1 << true;
        QTest::newRow("other product") << QVariantList {package(newer, url, Qorm::AppBrowse)} << -1 << true;
        QTest::newRow("other host") << QVariantList {package(newer, QStringLiteral("http://127.0.0.2:%1/zuredi.deb"))}
                                    << -1 << true;
        QTest::newRow("not http") << QVariantList {package(newer, QStringLiteral("file:///tmp/%1/zuredi.deb"))} << -1
                                  << true;
    }

    void downloadOffer()
    {
        QFETCH(QVariantList, packages);
        QFETCH(int, offered);
        QFETCH(bool, reachable);
        QVariantList list;
        for (QVariant entry : packages) {
            QVariantMap map = entry.toMap();
            map[QStringLiteral("local_url")] = map.value(QStringLiteral("local_url")).toString().arg(m_http.port());
            list << map;
        }
        m_rest.setClientPackages(list);
        // The dialog asks for the file with HEAD before it offers it, so a 404 here is enough to
        // keep a newer package from being offered.
        if (reachable)
            m_http.route("HEAD", "/zuredi.deb", TestHttp::Reply::text(200, QByteArray(64, 'z')));
        else
            m_http.route("HEAD", "/zuredi.deb", TestHttp::Reply::text(404));
        // The package list is asked with the credentials in the fields.
        User::current().setUserName(QStringLiteral("grace"));
        User::current().setPassword(QStringLiteral("hunter2"));
        MessageCapture quiet;
        auto dialog = makeDialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTRY_VERIFY(okEnabled(*dialog));
        auto *label = child<QLabel>(dialog.get(), "download");
        if (offered < 0) {
            QVERIFY(label->isHidden());
            return;
        }
        // Taken from the rewritten list, not from the row's packages, whose addresses still hold
        // the %1.
        const QString url = list.at(offered).toMap().value(QStringLiteral("local_url")).toString();
        QTRY_VERIFY(label->isVisible());
        QVERIFY(label->text().startsWith(QStringLiteral("Update available. Click")));
        QVERIFY(label->text().contains(url));
        QCOMPARE(m_http.lastRequest().method, QByteArray("HEAD"));
        // Stands for a click on the link. The dialog must open exactly this address, once, and
        // close with result 9 instead of logging in.
        emit label->linkActivated(url);
        QCOMPARE(m_urls.opened, QList<QUrl> {QUrl(url)});
        QCOMPARE(int(dialog->loginResult()), 9);
        QVERIFY(!dialog->isVisible());
    }

private:
    // The login keys as the local store keeps them (no override hides them).
    static QVariant local(const QString &key)
    {
        // A missing key gives an invalid QVariant, which reads as false or as an empty text. The
        // checks for those values therefore hold both for a key that was never written and for one
        // written as such.
        return Settings::instance()->value(Settings::Key(key), QVariant(), Settings::LocalStore);
    }
    // Service details for the script's answers. The port is only a filler, as the tests here
    // compare the address alone.
    static ServiceDetails at(const QString &address)
    {
        ServiceDetails details;
        details.address = QHostAddress(address);
        details.port = 1;
        return details;
    }
};

// Makes a QApplication, which the widgets need, and runs the slots. The .moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAdminLoginDialog)
#include "tst_admin_login_dialog.moc"
