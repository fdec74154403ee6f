// Feeds fuzzed bytes to the readers of the capture and preview descriptions that ingest servers
// send: the first byte chooses the form (JSON, or a data stream as queued signals and settings
// carry them) and the description; whatever was read is written back and read again unchanged.
#include "FuzzSupport.h"

#include "records/ingestserver/CaptureDescription.h"
#include "records/ingestserver/PreviewDescription.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QDataStream>

#include <cstdint>

namespace {

template<typename Description>
void fromStream(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    Description description;
    in >> description;
    if (in.status() != QDataStream::Ok)
        return;
    QDataStream again(streamed(description));
    again.setVersion(QDataStream::Qt_5_15);
    Description read;
    again >> read;
    check(again.status() == QDataStream::Ok && read == description);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray payload = fuzzBytes(data, size, 1);
    switch (data[0] % 4) {
    case 0: {
        const CaptureDescription description = CaptureDescription::fromJSON(JSON::JSONToVariant(payload));
        const CaptureDescription again
            = CaptureDescription::fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(description.toJSON())));
        // A start that is no timecode of its rate does not survive its text form.
        check(again.serverId == description.serverId && again.jobId == description.jobId
            && again.channel == description.channel && again.captureId == description.captureId
            && again.clipName == description.clipName && again.sourceNames == description.sourceNames);
        break;
    }
    case 1: {
        const PreviewDescription description = PreviewDescription::fromJSON(JSON::JSONToVariant(payload));
        check(PreviewDescription::fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(description.toJSON())))
            == description);
        break;
    }
    case 2:
        fromStream<CaptureDescription>(payload);
        break;
    default:
        fromStream<PreviewDescription>(payload);
        break;
    }
    return 0;
}
