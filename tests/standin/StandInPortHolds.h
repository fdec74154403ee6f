#pragma once

// The ports of a stack that is down, held until it is up again: bound and not listening. A
// connection of another program's, which the kernel may give any port of its range that nobody
// has bound, would otherwise take one the stack comes back to, and its start would end with
// "port taken". The stack binds beside the holds (both reuse the address) and listens.

#include "StandInPorts.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>
#include <vector>

class StandInPortHolds
{
public:
    // False when a port is another program's already.
    bool hold(const StandInPorts &ports)
    {
        release();
        for (quint16 port : ports.all()) {
            auto socket = std::make_unique<QTcpSocket>();
            if (!socket->bind(QHostAddress::LocalHost, port, QAbstractSocket::ReuseAddressHint))
                return false;
            m_sockets.push_back(std::move(socket));
        }
        return true;
    }
    void release() { m_sockets.clear(); }

private:
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
};
