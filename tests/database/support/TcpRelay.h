#pragma once

#include <QHostAddress>
#include <QObject>
#include <QThread>

#include <atomic>

class RelayWorker;

// A TCP relay on 127.0.0.1 in front of the MariaDB server, run by its own thread, that can
// lose connections on purpose: after the server has run a statement, before its reply reaches
// the client; or all of them at once, refusing new ones. It can also hold the server's bytes
// back, as a server that hangs: connections are taken, nothing comes back.
class TcpRelay
{
public:
    TcpRelay(const QHostAddress &target, quint16 targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }

    // The next prepared statement that is executed runs on the server; its reply is dropped and
    // both sides of that connection are closed.
    void cutAfterNextExecute();
    // Closes every relayed connection now.
    void closeAll();
    // While set, new connections are closed as soon as they arrive.
    void setRefusing(bool refusing);
    // While set, what the server sends is held back; once cleared, it goes on to the clients.
    void setSilent(bool silent);
    int cuts() const;
    int accepted() const;
    // The bytes the clients sent, all connections together.
    qint64 clientBytes() const;

private:
    QThread m_thread;
    RelayWorker *m_worker;
    quint16 m_port = 0;
};
