/*
 * Checks how the process-wide ServiceMonitor picks its provider, UDP or Consul, by starting this
 * same program again for each table row. The parent hands over host, setting and configuration
 * file in environment variables; main sends the child to runChild, whose count of failed checks
 * becomes the exit code. In the child the settings must be written before the first call of
 * ServiceMonitor::instance(), and the application must be gone before the last checks run.
 */
#include "MessageCapture.h"

#include "services/client/ServiceMonitorAccess.h"
#include "services/monitor/ServiceMonitor.h"
#include "services/monitor/ServiceMonitorConsul.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <cstdio>

// The process-wide monitor chooses its provider once per process, so each choice is made
// in a child process of this test.
namespace {

// The child runs outside Qt Test, so it counts its failures here and returns the count as exit
// code; 0 means passed.
int failures = 0;

// Reports a failure and goes on, so one run can show several. The text goes to stderr, which the
// parent reads and prints.
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "child check failed: %s\n", what);
        ++failures;
    }
}

// Binding to port 0 lets the system choose a free port. The probe socket closes on return, which
// releases the port again; a failed bind gives 0.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress(QHostAddress::LocalHost), 0) ? probe.localPort() : 0;
}

// Has to run before the monitor is created, because the provider is chosen only once. An empty
// host is not written, so that the setting stays unset.
void prepareSettings()
{
    Settings::setConfFile(qEnvironmentVariable("ZUREDI_CHILD_CONF"));
    Settings::instance()->setValue(Settings::Key("broadcast-port"), freeUdpPort(), Settings::MemoryStore);
    const QString host = qEnvironmentVariable("ZUREDI_CHILD_CONSUL_SETTING");
    if (!host.isEmpty())
        Settings::instance()->setValue(Settings::Key("consul/host"), host, Settings::MemoryStore);
}

int runChild(int argc, char **argv, const QByteArray &mode)
{
    // Held by a client beyond the monitor's life.
    std::shared_ptr<ServiceMonitorAccess> kept;
    {
        // Lives in the inner block so that leaving the block destroys it; the checks after the
        // block depend on that.
        QCoreApplication app(argc, argv);
        prepareSettings();
        ServiceMonitor *monitor = ServiceMonitor::instance();
        check(ServiceMonitor::instance() == monitor, "one instance");
        const std::shared_ptr<ServiceMonitorAccess> access = ServiceMonitorAccess::installed();
        // A failed check does not stop the child, so the later lines test the pointer again before
        // they use it.
        check(access != nullptr, "access installed");
        if (mode == "udp") {
            check(monitor->provider() == 1, "udp provider");
            check(!monitor->supportsLeaderElection(), "no leader election");
            check(access && access->provider() == 1, "access says udp");
        } else {
            check(monitor->provider() == 2, "consul provider");
            check(monitor->supportsLeaderElection(), "leader election");
            check(access && access->provider() == 2, "access says consul");
            // The host text is fixed once it has been read: changing the variable afterwards must
            // not change the answer.
            const QString host = ServiceMonitorConsul::consulHost();
            qputenv("CONSUL_HTTP_ADDR", "10.99.99.99");
            check(ServiceMonitorConsul::consulHost() == host, "host text kept");
        }
        // Set on the monitor and read back through the access object, which shows that both work
        // on the same state.
        monitor->setOverrideHost(Qorm::AdminService, QHostAddress(QStringLiteral("10.7.0.1")));
        monitor->setPreferredCluster(Cluster::ClusterData(QUuid::createUuid(), QStringLiteral("c")), false);
        check(access && access->host(Qorm::AdminService).address == QHostAddress(QStringLiteral("10.7.0.1")),
            "access answers from the monitor");
        check(access && access->preferredCluster() == monitor->preferredCluster(), "access preferred cluster");
        if (mode == "unresolvable") {
            MessageCapture capture;
            // The cast relies on the Consul mode, in which the first provider is a
            // ServiceMonitorConsul.
            static_cast<ServiceMonitorConsul *>(monitor->providers().first())->reload();
            check(
                capture.warnings().filter(QStringLiteral("Failed to resolve consul host: 127.0.0.1:8500")).size() == 1,
                "resolve warning");
        }
        kept = access;
    }
    // The application is gone, and with it the monitor.
    check(ServiceMonitorAccess::installed() == nullptr, "access removed");
    // The access object outlives its monitor here and must then answer with empty values.
    check(kept && kept->host(Qorm::AdminService).address.isNull(), "a kept access answers empty");
    check(kept && kept->provider() == 0, "a kept access has no provider");
    return failures;
}

} // namespace

class TestMonitorInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choice_data();
    void choice();
    void consulPort();

private:
    QTemporaryDir m_home;
};

// Points the configuration into the temporary directory. Children inherit XDG_CONFIG_HOME, because
// choice() starts from the current environment.
void TestMonitorInstance::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("parent.conf")));
}

// The mode is both the child's argument and the expected outcome: udp if no host is named, consul
// if the variable or the setting names one. In the last row the port is not split off, so the
// whole text fails to resolve.
void TestMonitorInstance::choice_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("setting");
    QTest::newRow("neither") << "udp" << QString() << QString();
    QTest::newRow("environment") << "consul"
                                 << "127.0.0.1" << QString();
    QTest::newRow("setting") << "consul" << QString() << "127.0.0.1";
    QTest::newRow("host and port taken whole") << "unresolvable"
                                               << "127.0.0.1:8500" << QString();
}

void TestMonitorInstance::choice()
{
    QFETCH(QString, mode);
    QFETCH(QString, address);
    QFETCH(QString, setting);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value inherited from the caller would override what the rows without an address are meant
    // to show.
    environment.remove(QStringLiteral("CONSUL_HTTP_ADDR"));
    if (!address.isEmpty())
        environment.insert(QStringLiteral("CONSUL_HTTP_ADDR"), address);
    environment.insert(QStringLiteral("ZUREDI_CHILD_CONSUL_SETTING"), setting);
    environment.insert(QStringLiteral("ZUREDI_CHILD_CONF"),
        m_home.filePath(QStringLiteral("child-%1.conf").arg(QTest::currentDataTag())));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardError();
    // The exit code means something only after a normal exit, so a crash is checked for first.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
}

// The variable comes before the setting, and 8500 is used if neither is there. Text that is no
// number gives 0, not the default. The port is read anew by each call, so one process can go
// through the four cases.
void TestMonitorInstance::consulPort()
{
    qputenv("CONSUL_HTTP_PORT", "not a number");
    QCOMPARE(ServiceMonitorConsul::consulPort(), 0);
    qputenv("CONSUL_HTTP_PORT", "9500");
    QCOMPARE(ServiceMonitorConsul::consulPort(), 9500);
    qunsetenv("CONSUL_HTTP_PORT");
    QCOMPARE(ServiceMonitorConsul::consulPort(), 8500);
    Settings::instance()->setValue(Settings::Key("consul/port"), 8600, Settings::MemoryStore);
    QCOMPARE(ServiceMonitorConsul::consulPort(), 8600);
}

int main(int argc, char **argv)
{
    // Handled before the application below is created, since runChild makes its own and a process
    // may have only one. Passing 1 as argc leaves just the program name.
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return runChild(1, argv, QByteArray(argv[2]));
    QCoreApplication app(argc, argv);
    TestMonitorInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instance.moc"
