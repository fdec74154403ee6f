#include "services/broadcast/BroadcastPacket.h"
#include "LibraryLogging.h"

#include "services/records/ServiceInfo.h"
#include "util/binary/Inflate.h"
#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtEndian>

#include <zlib.h>

namespace {

const int compressionLevel = 1;

const bool metaTypeRegistered = [] {
    qRegisterMetaType<BroadcastPacket>("BroadcastPacket");
    return true;
}();

// The JSON text of a datagram payload: a 4-byte big-endian length, then a zlib stream.
// Whatever the length claims, no more than maxTextSize bytes are inflated. Empty when the
// payload is no such stream or too big.
QByteArray inflatedText(const QByteArray &payload)
{
    Binary::InflateResult result = Binary::InflateResult::NotZlib;
    return Binary::inflateCompressed(payload, BroadcastPacket::maxTextSize, result);
}

bool isTextValue(const QVariantMap &map, const QString &key)
{
    const auto found = map.constFind(key);
    return found != map.constEnd() && found->canConvert<QString>();
}

} // namespace

BroadcastPacket BroadcastPacket::fromCompressedJSON(const QByteArray &payload)
{
    Q_UNUSED(metaTypeRegistered);
    const QByteArray text = inflatedText(payload);
    // An empty text is no JSON; the parser need not say so as well.
    const QVariant value = text.isEmpty() ? QVariant() : JSON::JSONToVariant(text);
    BroadcastPacket packet;
    if (packet.fromJSON(value))
        return packet;
    qCWarning(lcLibrary).nospace() << "BroadcastPacket::fromJSON: failed to parse JSON data:\n" << value;
    return BroadcastPacket();
}

bool BroadcastPacket::fromJSON(QVariant value)
{
    if (!value.canConvert<QVariantMap>())
        return false;
    const QVariantMap map = value.toMap();
    if (!isTextValue(map, QStringLiteral("id")) || !isTextValue(map, QStringLiteral("ip")))
        return false;

    id = QUuid(map.value(QStringLiteral("id")).toString());
    ip = QHostAddress(map.value(QStringLiteral("ip")).toString());
    hostname = map.value(QStringLiteral("hostname")).toString();

    const auto bidsValue = map.constFind(QStringLiteral("bids"));
    if (bidsValue != map.constEnd()) {
        const QVariantList list = bidsValue->toList();
        for (const QVariant &element : list) {
            const QUuid bid(element.toString());
            if (!bid.isNull())
                bids << bid;
        }
    }

    groupId = QUuid(map.value(QStringLiteral("group_id")).toString());
    groupName = map.value(QStringLiteral("group_name")).toString();

    const auto versionValue = map.constFind(QStringLiteral("version"));
    if (versionValue != map.constEnd())
        version = Version::fromString(versionValue->toString());

    const auto buildValue = map.constFind(QStringLiteral("build_id"));
    const auto revisionValue = map.constFind(QStringLiteral("revision"));
    if (buildValue != map.constEnd())
        buildId = buildValue->toString();
    else if (revisionValue != map.constEnd())
        buildId = revisionValue->toString();

    key = map.value(QStringLiteral("key")).toString();
    data = map.value(QStringLiteral("data"));
    return true;
}

QVariant BroadcastPacket::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("id"), uuidToStrippedString(id));
    map.insert(QStringLiteral("ip"), ip.toString());
    if (!hostname.isEmpty())
        map.insert(QStringLiteral("hostname"), hostname);
    if (!groupId.isNull())
        map.insert(QStringLiteral("group_id"), uuidToStrippedString(groupId));
    if (!groupName.isEmpty())
        map.insert(QStringLiteral("group_name"), groupName);
    if (!bids.isEmpty()) {
        QVariantList list;
        for (const QUuid &bid : bids)
            list << bid.toString();
        map.insert(QStringLiteral("bids"), list);
    }
    if (version.isValid())
        map.insert(QStringLiteral("version"), version.toString(Version::All));
    if (!buildId.isEmpty())
        map.insert(QStringLiteral("build_id"), buildId);
    if (!key.isEmpty())
        map.insert(QStringLiteral("key"), key);
    map.insert(QStringLiteral("data"), data);
    return map;
}

QByteArray BroadcastPacket::toCompressedJSON() const
{
    // qCompress writes the same framing: the big-endian length, then the zlib stream.
    return qCompress(JSON::VariantToJSON(toJSON()), compressionLevel);
}

bool BroadcastPacket::operator==(const BroadcastPacket &other) const
{
    return id == other.id && ip == other.ip && groupId == other.groupId && bids == other.bids && key == other.key
        && data == other.data;
}

QDebug operator<<(QDebug debug, const BroadcastPacket &packet)
{
    QStringList bids;
    for (const QUuid &bid : packet.bids)
        bids << bid.toString();

    QString text;
    {
        QDebug lines(&text);
        lines.nospace().noquote();
        lines << "BroadcastPacket:\n";
        lines << " Version: " << (packet.version.isValid() ? packet.version.toString(Version::All) : QString()) << "\n";
        lines << " Source host: " << packet.ip.toString() << "\n";
        lines << " Source ID: " << packet.id.toString() << "\n";
        if (!bids.isEmpty())
            lines << "  Routed through: " << bids.join(QStringLiteral(", ")) << "\n";
        lines << " Received on: " << packet.receivedFrom.toString() << "\n";
        lines << "  Group: " << packet.groupName << "\n";
        lines << "  Key: " << packet.key << "\n";
        lines << "  Message:\n";
        // Each service as it reads, even when it does not read whole.
        const QVariantList services = packet.data.toList();
        for (const QVariant &service : services) {
            ServiceInfo info;
            info.fromJSON(service);
            lines << info;
        }
    }
    QDebugStateSaver saver(debug);
    debug.noquote() << text;
    return debug;
}
