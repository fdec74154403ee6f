// Feeds fuzzed datagram payloads to the broadcast packet reader, both as they come and
// compressed (so that the JSON reading is reached often), and checks that a packet it
// accepts is written and read back as the same JSON. (Equality itself is not kept: a
// packet without "data" is written with "data": null, which reads back as a null value.)
#include "FuzzSupport.h"
#include "services/broadcast/BroadcastPacket.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void fuzzPayload(const QByteArray &payload)
{
    const BroadcastPacket packet = BroadcastPacket::fromCompressedJSON(payload);
    if (packet.id.isNull())
        return;
    const BroadcastPacket again = BroadcastPacket::fromCompressedJSON(packet.toCompressedJSON());
    check(!again.id.isNull());
    check(JSON::VariantToJSON(again.toJSON()) == JSON::VariantToJSON(packet.toJSON()));
    check(BroadcastPacket::fromCompressedJSON(again.toCompressedJSON()) == again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = [] {
        qInstallMessageHandler(quiet);
        return true;
    }();
    Q_UNUSED(installed);

    const QByteArray bytes = fuzzBytes(data, size);
    fuzzPayload(bytes);
    if (!bytes.isEmpty() && bytes.at(0) == '{')
        fuzzPayload(qCompress(bytes, 1));
    return 0;
}
