#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A D-Bus session bus of the test's own, on a socket in a temporary directory, optionally with
// gnome-keyring-daemon serving the Secret Service on it from a keyring that it unlocks with a
// password it is given. start() points the process's DBUS_SESSION_BUS_ADDRESS at it, so make it
// before anything in the process connects to the session bus. The destructor stops both
// daemons, by their own pids.
class PrivateSessionBus
{
public:
    enum Keyring { WithoutKeyring, WithKeyring };

    explicit PrivateSessionBus(Keyring keyring);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Empty when all went well, else what failed.
    QString start();
    QString address() const { return m_address; }
    // Where the keyring daemon keeps its files ($XDG_DATA_HOME/keyrings).
    QString keyringDirectory() const;

private:
    QString startBus();
    QString startKeyring();
    void stop(std::unique_ptr<QProcess> &process);

    Keyring m_keyring;
    QTemporaryDir m_dir;
    QString m_address;
    QByteArray m_previousAddress;
    bool m_hadAddress = false;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyringDaemon;
};
