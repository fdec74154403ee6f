#pragma once

#include <QNetworkInterface>
#include <QString>

// An address of this machine as a disconnect order names it: one of an interface that
// broadcasts (loopback does not count as this machine's). Empty when there is none.
inline QString machineAddress()
{
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &entry : iface.addressEntries())
            if (!entry.broadcast().isNull() && !entry.ip().isLoopback()
                && entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
    return {};
}
