// An administrator's disconnect order, sent over the RabbitMQ broker that CTest starts, ends a
// child copy of this program with exit code 2, and the child then tells its user why.
#include "ui/sessions/AdminServer.h"

#include "MachineAddress.h"
#include "ScriptedModalCalls.h"
#include "TestFixtures.h"
#include "model/users/User.h"
#include "services/messages/SystemMessageHandler.h"
#include "ui/application/Application.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

const char ChildVariable[] = "ZUREDI_DISCONNECT_CHILD";
const char BusName[] = "qorm_system_messages";

// Nowhere to find an admin server: the child's session stays unconnected.
class NoDirectory : public ManagedServerDirectory
{
public:
    Qorm::ServerData host(Qorm::Service) const override { return {}; }
    QHostAddress serverHost(const QUuid &) const override { return {}; }
    QList<Qorm::Service> runningServices(const QUuid &) const override { return {}; }
};

void configure(SystemMessageHandler &bus, const TestFixtures::ServerInfo &broker)
{
    bus.setConfiguring(true);
    bus.setCredentials(Credentials(broker.user, broker.password));
    bus.setProvider(broker.host);
    bus.setPort(broker.port);
    bus.setConfiguring(false);
}

// The child: the program as the login leaves it, listening on the bus until it is ended.
int runChild(int argc, char **argv)
{
    Util::Application app(QStringLiteral("Zuredi"), argc, argv);
    QTemporaryDir home;
    Settings::setConfFile(home.filePath(QStringLiteral("child.conf")));
    const TestFixtures::ServerInfo broker = TestFixtures::rabbitmq();
    if (!broker.valid) {
        std::fprintf(stderr, "no broker: %s\n", qPrintable(broker.reason));
        return 1;
    }
    NoDirectory directory;
    ManagedServerDirectory::install(&directory);
    ScriptedModalCalls modal;
    app.setModalCalls(&modal);
    User::current().setUserName(qEnvironmentVariable(ChildVariable));
    configure(*SystemMessageHandler::instance(), broker);
    Admin::Server::instance()->setupComplete();
    // A child nobody ends stops by itself.
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    const int code = app.exec();
    app.shutdown();
    for (const ModalCalls::MessageBox &box : modal.boxes())
        std::printf("box: %s\n", qPrintable(QString(box.text).replace(QLatin1Char('\n'), QLatin1Char('|'))));
    std::fflush(stdout);
    ManagedServerDirectory::install(nullptr);
    return code;
}

} // namespace

class TestAdminDisconnect : public QObject
{
    Q_OBJECT

private slots:
    void disconnectEndsTheProgram()
    {
        const QString host = machineAddress();
        if (host.isEmpty())
            QSKIP("no network interface with a broadcast address");
        QVERIFY(m_home.isValid());
        qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
        Settings::setConfFile(m_home.filePath(QStringLiteral("parent.conf")));
        const TestFixtures::ServerInfo broker = TestFixtures::rabbitmq();
        QVERIFY2(broker.valid, qPrintable(broker.reason));

        // A user of its own, so that other programs on the broker never match the order.
        const QString user = QStringLiteral("u") + QUuid::createUuid().toString(QUuid::Id128);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildVariable), user);
        child.setProcessEnvironment(environment);
        QSignalSpy finished(&child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());

        SystemMessageHandler sender(QString::fromLatin1(BusName));
        configure(sender, broker);
        const QVariantMap order {{"username", user}, {"reason", "Maintenance at six"},
            {"sessions", QVariantList {QVariantMap {{"app", "zuredi"}, {"host", host}}}}};
        // Orders sent before the child's queue is bound are lost: send until it ends.
        for (int attempt = 0; attempt < 240 && finished.isEmpty(); ++attempt) {
            sender.postMessage(SystemMessage(QStringLiteral("admin:user:disconnect"), order));
            finished.wait(250);
        }
        if (finished.isEmpty()) {
            child.kill();
            child.waitForFinished();
            QFAIL(child.readAllStandardError().right(2000).constData());
        }
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
            QStringLiteral("box: You were disconnected by an administrator|Maintenance at six"));
    }

private:
    QTemporaryDir m_home;
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestAdminDisconnect test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admindisconnect.moc"
