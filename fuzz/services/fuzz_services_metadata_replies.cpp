// Feeds fuzzed bytes to the metadata client's reply readers: the thumbnail id of an upload,
// the error texts of an item delete, the new id of a create, and log-entry lists as JSON or
// as a data stream. The first byte picks the reader.
#include "FuzzSupport.h"

#include "records/logentries/LogEntryData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClient.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray reply = fuzzBytes(data, size, 1);
    switch (data[0] % 5) {
    case 0:
        Metadata::thumbnailIdFromReply(reply);
        break;
    case 1: {
        // Only a map of items can name errors.
        const QString errors = Metadata::deleteErrorsFromReply(reply);
        check(errors.isEmpty() || JSON::JSONToVariant(reply).type() == QVariant::Map);
        break;
    }
    case 2:
        Util::JSONClient::getID(reply);
        break;
    case 3:
        for (const Qorm::LogEntryData &entry : Metadata::Requests::listFromReply<Qorm::LogEntryData>(reply, QString()))
            check(!entry.isDirty());
        break;
    default:
        for (const Qorm::LogEntryData &entry : Metadata::Requests::listFromReply<Qorm::LogEntryData>(
                 reply, QString::fromLatin1(Util::QVariantContentType)))
            check(!entry.isDirty());
        break;
    }
    return 0;
}
