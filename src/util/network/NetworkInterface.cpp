/*
 * Registers the interface type with Qt's meta-object system and implements its comparison,
 * streaming and debug output. ServerInfo streams its interfaces through the operators here, so a
 * change of format changes its format too.
 */
#include "util/network/NetworkInterface.h"

#include <QDataStream>
#include <QDebug>

namespace Util {

namespace {
// Runs during static initialisation, so that a QVariant holding this type can be streamed by its
// name.
const int networkInterfaceMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<NetworkInterface>("Util::NetworkInterface");
    return qRegisterMetaType<NetworkInterface>("Util::NetworkInterface");
}();
} // namespace

NetworkInterface::NetworkInterface(const QHostAddress &address)
    : m_address(address)
{
}

bool NetworkInterface::operator==(const NetworkInterface &other) const
{
    return m_mask == other.m_mask && m_address == other.m_address;
}

QDataStream &operator<<(QDataStream &stream, const NetworkInterface &interface)
{
    return stream << interface.mask() << interface.address();
}

QDataStream &operator>>(QDataStream &stream, NetworkInterface &interface)
{
    quint16 mask = 0;
    QHostAddress address;
    // Must read in the order operator<< writes: mask first, then address.
    stream >> mask >> address;
    interface.setMask(mask);
    interface.setAddress(address);
    return stream;
}

QDebug operator<<(QDebug debug, const NetworkInterface &interface)
{
    QDebugStateSaver saver(debug);
    debug << "Interface:"
          << "mask:" << interface.mask() << "address:" << interface.address().toString();
    return debug;
}

} // namespace Util
