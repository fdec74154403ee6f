/*
 * Builds, compares and converts the record of one file server. It has two outside forms: a variant
 * map for JSON and a binary stream. They differ in what survives: the map leaves out interfaces
 * with a null address, while the stream carries each one, so only the stream keeps such a record
 * equal to itself after a round trip. Both readers replace the names and the interface list of the
 * record they fill.
 */
#include "util/network/ServerInfo.h"

#include <QDataStream>
#include <QDebug>
#include <QVariantMap>

namespace Util {

namespace {
// The stream operators are registered under the same name as the type, which lets a QVariant
// holding a ServerInfo be saved and loaded.
const int serverInfoMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<ServerInfo>("Util::ServerInfo");
    return qRegisterMetaType<ServerInfo>("Util::ServerInfo");
}();

// Used by both toJSON and fromJSON; changing a key makes maps written earlier read back with that
// value empty.
const QString kMasterServerName = QStringLiteral("masterServerName");
const QString kServerName = QStringLiteral("serverName");
const QString kNetbiosName = QStringLiteral("netbiosName");
const QString kInterfaces = QStringLiteral("interfaces");
const QString kAddress = QStringLiteral("address");
const QString kMask = QStringLiteral("mask");
} // namespace

ServerInfo::ServerInfo(const QHostAddress &address)
{
    if (!address.isNull())
        m_interfaces.append(NetworkInterface(address));
}

ServerInfo::ServerInfo(const NetworkInterface &interface)
{
    m_interfaces.append(interface);
}

QList<QHostAddress> ServerInfo::addresses() const
{
    QList<QHostAddress> result;
    for (const NetworkInterface &interface : m_interfaces)
        result.append(interface.address());
    return result;
}

QHostAddress ServerInfo::address() const
{
    for (const NetworkInterface &interface : m_interfaces) {
        if (!interface.address().isNull())
            return interface.address();
    }
    return QHostAddress();
}

bool ServerInfo::operator<(const ServerInfo &other) const
{
    const auto firstText = [](const ServerInfo &info) {
        return info.m_interfaces.isEmpty() ? QString() : info.m_interfaces.first().address().toString();
    };
    return firstText(*this) < firstText(other);
}

bool ServerInfo::operator==(const ServerInfo &other) const
{
    // The interface lists are compared in order, so the same interfaces in another order make the
    // records unequal.
    return m_masterServerName == other.m_masterServerName && m_serverName == other.m_serverName
        && m_netbiosName == other.m_netbiosName && m_interfaces == other.m_interfaces;
}

QVariant ServerInfo::toJSON() const
{
    QVariantList interfaces;
    for (const NetworkInterface &interface : m_interfaces) {
        if (interface.address().isNull())
            continue;
        interfaces.append(QVariantMap {{kAddress, interface.address().toString()}, {kMask, int(interface.mask())}});
    }
    QVariantMap map;
    map.insert(kMasterServerName, m_masterServerName);
    map.insert(kServerName, m_serverName);
    map.insert(kNetbiosName, m_netbiosName);
    map.insert(kInterfaces, interfaces);
    return map;
}

bool ServerInfo::fromJSON(const QVariant &json)
{
    // A variant that is not a map gives an empty one, which clears the names and the interfaces.
    const QVariantMap map = json.toMap();
    m_masterServerName = map.value(kMasterServerName).toString();
    m_serverName = map.value(kServerName).toString();
    m_netbiosName = map.value(kNetbiosName).toString();

    // The map replaces the record: reading it again must not add its interfaces twice.
    m_interfaces.clear();
    const QVariantList interfaces = map.value(kInterfaces).toList();
    for (const QVariant &element : interfaces) {
        const QVariantMap entry = element.toMap();
        NetworkInterface interface(QHostAddress(entry.value(kAddress).toString()));
        // Text that is no address literal, or a missing key, gives a null address, so the element
        // is skipped and the rest are still read.
        if (interface.address().isNull())
            continue;
        // An entry without a mask gets 0.
        interface.setMask(quint16(entry.value(kMask).toUInt()));
        m_interfaces.append(interface);
    }
    return true;
}

QDataStream &operator<<(QDataStream &stream, const ServerInfo &info)
{
    const QList<NetworkInterface> interfaces = info.interfaces();
    // The number of interfaces goes ahead of them, since the reader has no other way to tell where
    // the list ends.
    stream << info.masterServerName() << info.serverName() << info.netbiosName() << qint32(interfaces.size());
    for (const NetworkInterface &interface : interfaces)
        stream << interface;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ServerInfo &info)
{
    QString masterServerName;
    QString serverName;
    QString netbiosName;
    qint32 count = 0;
    stream >> masterServerName >> serverName >> netbiosName >> count;
    info.setMasterServerName(masterServerName);
    info.setServerName(serverName);
    info.setNetbiosName(netbiosName);

    // The count comes from outside: read until it is reached or the stream runs dry.
    QList<NetworkInterface> interfaces;
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        NetworkInterface interface;
        stream >> interface;
        // A list cut short is dropped whole: a count of 3 followed by only two interfaces gives
        // none. The names read before stay set, and the stream's status tells the caller of the
        // failure.
        if (stream.status() != QDataStream::Ok) {
            interfaces.clear();
            break;
        }
        interfaces.append(interface);
    }
    info.setInterfaces(interfaces);
    return stream;
}

QDebug operator<<(QDebug debug, const ServerInfo &info)
{
    QDebugStateSaver saver(debug);
    debug << "ServerInfo:"
          << "name:" << info.serverName() << "netbios:" << info.netbiosName() << "[Master:" << info.masterServerName()
          << "]"
          << "interfaces:";
    const QList<NetworkInterface> interfaces = info.interfaces();
    for (const NetworkInterface &interface : interfaces)
        debug << interface.address().toString() << interface.mask();
    return debug;
}

} // namespace Util
