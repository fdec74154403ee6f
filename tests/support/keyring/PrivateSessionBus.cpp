/*
 * Runs a dbus-daemon, and on request a gnome-keyring-daemon on top of it, as child processes, and
 * reports a failure as text. The bus comes up first, because the keyring step needs the address
 * the bus prints. startKeyring() succeeds only once the Secret Service name has an owner on that
 * bus. Config, socket and keyring data lie under one temporary directory.
 */
#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

// Milliseconds, and the limit of each single wait, not of the whole start, which goes through
// several of them.
constexpr int startMs = 20000;
const char secretService[] = "org.freedesktop.secrets";

// No service directories: nothing is started on demand, so a bus without the keyring daemon has
// no Secret Service at all.
QByteArray busConfig(const QString &socketDir)
{
    // With "unix:dir=" the daemon makes up the socket's name inside the directory, so the address
    // has to be read from its output.
    return QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=")
        + socketDir.toUtf8()
        + QByteArrayLiteral("</listen>\n  <auth>EXTERNAL</auth>\n"
                            "  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                            "  </policy>\n</busconfig>\n");
}

} // namespace

PrivateSessionBus::PrivateSessionBus(Keyring keyring)
    : m_keyring(keyring)
{
}

PrivateSessionBus::~PrivateSessionBus()
{
    // The keyring daemon is a client of the bus, so it goes first. Both end before m_dir,
    // destroyed after this body, deletes their files.
    stop(m_keyringDaemon);
    stop(m_bus);
    if (m_hadAddress)
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousAddress);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

QString PrivateSessionBus::keyringDirectory() const
{
    return m_dir.filePath(QStringLiteral("data/keyrings"));
}

QString PrivateSessionBus::start()
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary directory");
    const QString error = startBus();
    if (!error.isEmpty() || m_keyring == WithoutKeyring)
        return error;
    return startKeyring();
}

QString PrivateSessionBus::startBus()
{
    const QString socketDir = m_dir.filePath(QStringLiteral("bus"));
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QDir().mkpath(socketDir);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(busConfig(socketDir)) < 0)
        return QStringLiteral("cannot write %1").arg(config);
    // Closing flushes QFile's buffer; the daemon started next could otherwise read an empty or
    // cut-off file.
    file.close();

    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessChannelMode(QProcess::SeparateChannels);
    // --nofork keeps the daemon the very process m_bus holds, so that stop() reaches it; 1 is
    // standard output, read below.
    m_bus->start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus->waitForStarted(startMs))
        return QStringLiteral("dbus-daemon did not start: %1").arg(m_bus->errorString());
    // The address is the first line it prints, once it listens.
    while (!m_bus->canReadLine()) {
        // Output may come in pieces, hence the loop up to a whole line. The wait also fails when
        // the daemon exits early.
        if (!m_bus->waitForReadyRead(startMs))
            return QStringLiteral("dbus-daemon printed no address: %1")
                .arg(QString::fromLocal8Bit(m_bus->readAllStandardError()));
    }
    m_address = QString::fromUtf8(m_bus->readLine()).trimmed();
    // qgetenv returns an empty array for an unset variable and an empty one alike; the flag tells
    // them apart. Both are read before qputenv overwrites the value.
    m_hadAddress = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    m_previousAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    // The keyring library picks its backend by the desktop's name; none is the Secret Service.
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");
    qunsetenv("KDE_FULL_SESSION");
    qunsetenv("KDE_SESSION_VERSION");
    return QString();
}

QString PrivateSessionBus::startKeyring()
{
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString data = m_dir.filePath(QStringLiteral("data"));
    const QString runtime = m_dir.filePath(QStringLiteral("run"));
    for (const QString &path : {home, data, runtime})
        QDir().mkpath(path);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Watched before the daemon starts, so that its registration cannot be missed.
    QDBusConnection watch = QDBusConnection::connectToBus(m_address, QStringLiteral("keyring-fixture"));
    if (!watch.isConnected())
        return QStringLiteral("cannot connect to the private bus: %1").arg(watch.lastError().message());
    QDBusServiceWatcher watcher(QString::fromLatin1(secretService), watch, QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_keyringDaemon = std::make_unique<QProcess>();
    m_keyringDaemon->setProcessEnvironment(environment);
    m_keyringDaemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_keyringDaemon->start(QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyringDaemon->waitForStarted(startMs))
        return QStringLiteral("gnome-keyring-daemon did not start: %1").arg(m_keyringDaemon->errorString());
    // --unlock reads the keyring's password from its input until the input ends.
    m_keyringDaemon->write("fixture-keyring-password");
    m_keyringDaemon->closeWriteChannel();

    // The name may be taken before or after this question. If before, the answer is already true;
    // if after, the watcher reports it. count() catches a signal that has already arrived, since
    // wait() returns only for a new one.
    bool up = watch.interface()->isServiceRegistered(QString::fromLatin1(secretService));
    if (!up)
        up = registered.count() > 0 || registered.wait(startMs);
    // Done before the result is checked, so that a failed wait gives up the connection name too.
    QDBusConnection::disconnectFromBus(QStringLiteral("keyring-fixture"));
    if (!up)
        return QStringLiteral("gnome-keyring-daemon took no Secret Service name");
    return QString();
}

void PrivateSessionBus::stop(std::unique_ptr<QProcess> &process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // A polite request first, then kill() after startMs, so one daemon can hold up the destructor
    // for about 40 s.
    process->terminate();
    if (!process->waitForFinished(startMs)) {
        process->kill();
        process->waitForFinished(startMs);
    }
    process.reset();
}
