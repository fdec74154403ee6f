// Feeds fuzzed bytes, read as JSON, to the reader of the capturing clips that ingest servers
// and transcode services announce on the bus, and writes what it read back.
#include "FuzzSupport.h"

#include "records/ingestserver/ServerCapturingClips.h"
#include "util/json/JSON.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload = fuzzBytes(data, size);
    ServerCapturingClips clips;
    if (!clips.fromJSON(JSON::JSONToVariant(payload))) {
        check(clips.serverId.isNull() && clips.clips.isEmpty());
        return 0;
    }
    check(!clips.serverId.isNull());
    // What was read is written back and read again unchanged.
    ServerCapturingClips again;
    check(again.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(clips.toJSON()))));
    check(again.clipIDs() == clips.clipIDs() && again.serverId == clips.serverId);
    return 0;
}
