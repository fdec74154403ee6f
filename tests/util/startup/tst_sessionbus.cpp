// A start without a session bus starts none: the bus library is kept from launching one of its
// own (which outlived the program), and a bus that is there is left to its callers.
#include "util/startup/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

const char ChildArgument[] = "--bus-child";

// The child: kept from launching, then asking for the bus as Qt's own callers do.
int runChild(int argc, char **argv)
{
    Util::keepBusFromLaunching();
    QCoreApplication application(argc, argv);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    std::printf(
        "connected: %d\naddress: %s\n", int(bus.isConnected()), qgetenv("DBUS_SESSION_BUS_ADDRESS").constData());
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestSessionBus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
    }
    void cleanup()
    {
        restore("DBUS_SESSION_BUS_ADDRESS", m_address);
        restore("XDG_RUNTIME_DIR", m_runtime);
    }

    void knownAndKept_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("socket");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("address given") << QByteArray("unix:path=/run/user/1000/bus") << false << true
                                       << QByteArray("unix:path=/run/user/1000/bus");
        QTest::newRow("per-user socket") << QByteArray() << true << true << QByteArray();
        QTest::newRow("none") << QByteArray() << false << false << QByteArray("disabled:");
        QTest::newRow("kept already") << QByteArray("disabled:") << false << false << QByteArray("disabled:");
    }

    void knownAndKept()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, socket);
        QFETCH(bool, known);
        QFETCH(QByteArray, after);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        if (socket) {
            QFile bus(runtime.filePath(QStringLiteral("bus")));
            QVERIFY(bus.open(QIODevice::WriteOnly));
        }
        restore("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        QCOMPARE(Util::sessionBusKnown(), known);
        Util::keepBusFromLaunching();
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), after);
    }

    // On a display without a bus, asking for one launches none: the answer is "not connected" at
    // once. (Without the keeping, the bus library starts a bus through the display and connects.)
    void noBusLaunchedOnADisplay()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a display: the bus library launches through it");
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(ChildArgument)});
        QVERIFY(child.waitForFinished(60000));
        const QString said = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(said.contains(QStringLiteral("connected: 0\n")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("address: disabled:")), qPrintable(said));
    }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QByteArray m_address;
    QByteArray m_runtime;
};

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestSessionBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionbus.moc"
