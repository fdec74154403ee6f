#pragma once

#include "util/app/Version.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

class QDebug;

// A server's announcement of itself and of the services it runs. One UDP datagram carries
// one packet as compressed JSON.
class BroadcastPacket
{
public:
    // Datagrams that would inflate to more than this are not read.
    static constexpr int maxTextSize = 1024 * 1024;

    BroadcastPacket() = default;

    // The packet of one datagram payload; the empty packet (null id) when the payload is
    // no packet.
    static BroadcastPacket fromCompressedJSON(const QByteArray &payload);
    // False, with nothing read, when the value is no map or lacks a text "id" or "ip".
    bool fromJSON(QVariant value);
    QVariant toJSON() const;
    // The uncompressed length (4 bytes, big-endian), then the JSON text as a zlib stream.
    QByteArray toCompressedJSON() const;

    // Host name, group name, version, build id and receivedFrom take no part.
    bool operator==(const BroadcastPacket &other) const;
    bool operator!=(const BroadcastPacket &other) const { return !(*this == other); }

    QUuid id; // the sending server's machine id
    QUuid groupId; // its cluster; null when it belongs to none
    QString groupName;
    QHostAddress ip; // the address the server announces for itself
    QString hostname;
    ::Version version;
    QString buildId;
    QList<QUuid> bids; // the servers the announcement was routed through
    QHostAddress receivedFrom; // where this process got it from; never in JSON
    QString key;
    QVariant data; // a list of service-information maps
};

QDebug operator<<(QDebug debug, const BroadcastPacket &packet);

Q_DECLARE_METATYPE(BroadcastPacket)
