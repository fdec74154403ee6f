#pragma once

#include "util/network/NetworkInterface.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

class QDataStream;
class QDebug;

namespace Util {

// One file server of the own shared storage: its names and its network interfaces.
class ServerInfo
{
public:
    ServerInfo() = default;
    // One interface with that address; none for a null address.
    explicit ServerInfo(const QHostAddress &address);
    // That one interface, even with a null address.
    explicit ServerInfo(const NetworkInterface &interface);

    QString masterServerName() const { return m_masterServerName; }
    void setMasterServerName(const QString &name) { m_masterServerName = name; }
    QString serverName() const { return m_serverName; }
    void setServerName(const QString &name) { m_serverName = name; }
    QString netbiosName() const { return m_netbiosName; }
    void setNetbiosName(const QString &name) { m_netbiosName = name; }
    QList<NetworkInterface> interfaces() const { return m_interfaces; }
    void setInterfaces(const QList<NetworkInterface> &interfaces) { m_interfaces = interfaces; }

    // Every interface's address in order, null ones included.
    QList<QHostAddress> addresses() const;
    // The first address that is not null; null when there is none.
    QHostAddress address() const;

    // By the text of the first interface's address only.
    bool operator<(const ServerInfo &other) const;
    bool operator==(const ServerInfo &other) const;
    bool operator!=(const ServerInfo &other) const { return !(*this == other); }

    // Interfaces with a null address are left out.
    QVariant toJSON() const;
    // Replaces the names and the interfaces; malformed interfaces are dropped. Always true.
    bool fromJSON(const QVariant &json);

private:
    QString m_masterServerName;
    QString m_serverName;
    QString m_netbiosName;
    QList<NetworkInterface> m_interfaces;
};

QDataStream &operator<<(QDataStream &stream, const ServerInfo &info);
QDataStream &operator>>(QDataStream &stream, ServerInfo &info);
QDebug operator<<(QDebug debug, const ServerInfo &info);

} // namespace Util

Q_DECLARE_METATYPE(Util::ServerInfo)
