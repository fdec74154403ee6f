#pragma once

#include <QList>
#include <QString>

// Where the servers started by the CTest fixtures listen, read from the files the
// fixture scripts leave in their folders.
namespace TestFixtures {

struct ServerInfo
{
    bool valid = false;
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    QString reason; // why the information is missing, when it is
};

QString fixtureRoot();
ServerInfo mariadb();
ServerInfo rabbitmq();

// Runs SQL statements through the mariadb client as root on a server's socket; the rows it
// prints (tab-separated, no column names) into *rows. False, with the client's errors as a
// warning, when it fails.
bool runMariadbClient(const QString &socket, const QString &statements, QByteArray *rows);

// A TCP socket listening in a process: its address as the kernel keeps it ("127.0.0.1", "0.0.0.0",
// "::", "::ffff:127.0.0.1", ...) and port.
struct Listener
{
    qint64 pid = 0;
    QString address;
    quint16 port = 0;
};
// Every process of the sessions led by these pids (the fixture scripts start each server in a
// session of its own), found in /proc.
QList<qint64> sessionProcesses(const QList<qint64> &leaders);
// The TCP sockets these processes listen on, found through their descriptors in /proc.
QList<Listener> listeners(const QList<qint64> &pids);
// Whether the address is the IPv4 loopback address (or it mapped into IPv6), or the IPv6 one,
// which Erlang's name server always adds to the addresses it is given.
bool isLoopback(const QString &address);
// The pid in a file a fixture script left (0 when there is none).
qint64 pidInFile(const QString &path);

// A folder of test data under tests/ in the source tree.
QString sourceDataPath(const QString &relative);

} // namespace TestFixtures
