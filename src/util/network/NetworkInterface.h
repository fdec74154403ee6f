/*
 * Defines a small value type that pairs an address with a mask, can be compared and streamed, and
 * can be held in a QVariant.
 */
#pragma once

#include <QHostAddress>
#include <QMetaType>

class QDataStream;
class QDebug;

namespace Util {

// One network interface of a file server: an address with its mask.
class NetworkInterface
{
public:
    NetworkInterface() = default;
    // Leaves the mask at 0 until setMask is called; explicit, so an address never turns into an
    // interface unnoticed.
    explicit NetworkInterface(const QHostAddress &address);

    quint16 mask() const { return m_mask; }
    void setMask(quint16 mask) { m_mask = mask; }
    QHostAddress address() const { return m_address; }
    void setAddress(const QHostAddress &address) { m_address = address; }

    bool operator==(const NetworkInterface &other) const;
    bool operator!=(const NetworkInterface &other) const { return !(*this == other); }

private:
    quint16 m_mask = 0;
    QHostAddress m_address;
};

QDataStream &operator<<(QDataStream &stream, const NetworkInterface &interface);
QDataStream &operator>>(QDataStream &stream, NetworkInterface &interface);
QDebug operator<<(QDebug debug, const NetworkInterface &interface);

} // namespace Util

// Has to stand outside the namespace, because it specialises a template of Qt's.
Q_DECLARE_METATYPE(Util::NetworkInterface)
