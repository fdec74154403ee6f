// Feeds fuzzed bytes to the readers of the metadata service's replies to the media-space,
// asset, capture, project, file and transcript requests: id and text lists, capture groups,
// asset events, UNC paths as JSON or data stream, transcript, project-entry and media-space
// lists, and pictures. The first byte picks the reader.
#include "FuzzSupport.h"

#include "records/assets/AssetCollectionData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/LocationData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/transcripts/TranscriptionData.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray reply = fuzzBytes(data, size, 1);
    const QString dataStream = QString::fromLatin1(Util::QVariantContentType);
    using namespace Metadata::Requests;
    switch (data[0] % 8) {
    case 0: {
        // None skipped: one id per element of a list.
        const QVariant value = JSON::JSONToVariant(reply);
        const QList<int> ids = idsFromReply(reply);
        check(ids.size() == (value.type() == QVariant::List ? value.toList().size() : 0));
        break;
    }
    case 1:
        textsFromReply(reply);
        break;
    case 2: {
        Util::JSONClientLastError unbound;
        for (const Qorm::CaptureData &capture : capturesFromReply(reply, unbound))
            check(!capture.isDirty());
        break;
    }
    case 3:
        assetEventsFromReply(reply);
        break;
    case 4:
        uncPathsFromReply(reply, QString());
        break;
    case 5:
        uncPathsFromReply(reply, dataStream);
        break;
    case 6:
        for (const Qorm::TranscriptionData &transcript : listFromReply<Qorm::TranscriptionData>(reply, QString()))
            check(!transcript.isDirty());
        for (const Qorm::ProjectEntryData &entry : listFromReply<Qorm::ProjectEntryData>(reply, QString()))
            check(!entry.isDirty());
        for (const Qorm::MediaSpaceData &space : listFromReply<Qorm::MediaSpaceData>(reply, QString()))
            check(!space.isDirty());
        break;
    default:
        // Small pictures only: the decoders' own limits are not what is tested here.
        if (reply.size() < 4096)
            imageFromBytes(reply);
        break;
    }
    return 0;
}
