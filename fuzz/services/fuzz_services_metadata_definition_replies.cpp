// Feeds fuzzed bytes to the readers of the metadata service's replies about custom-metadata
// templates and fields, import mappings, sites and end points: the templates' basic details,
// and each record list as the requests read it (lists, and one record standing for a list).
// The first byte picks the reader.
#include "FuzzSupport.h"

#include "records/base/SiteData.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/storage/EndPointData.h"
#include "services/metadata/CustomMetaDataConfigurationBasicDetails.h"
#include "services/metadata/RecordRequests.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClient.h"

#include <QByteArray>

#include <cstdint>

namespace {

template<class Record>
void readList(const QByteArray &reply)
{
    for (const Record &record : Metadata::Requests::listFromReply<Record>(reply, QString()))
        check(!record.isDirty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray reply = fuzzBytes(data, size, 1);
    Util::JSONClientLastError unbound;
    switch (data[0] % 7) {
    case 0: {
        // One entry per element of a list, none otherwise.
        const QVariant value = JSON::JSONToVariant(reply);
        const int entries = Metadata::basicDetailsFromReply(reply, unbound).size();
        check(entries == (value.type() == QVariant::List ? value.toList().size() : 0));
        break;
    }
    case 1:
        readList<Qorm::CustomMetaDataConfigurationData>(reply);
        break;
    case 2:
        readList<Qorm::CustomMetaDataFieldData>(reply);
        break;
    case 3: {
        // A single field stands for a list of one.
        const QVariantList elements = Util::JSONClient::toVariantList(reply);
        for (const auto &field : Metadata::Requests::recordsFrom<Qorm::CustomMetaDataFieldData>(elements))
            check(!field.isDirty());
        break;
    }
    case 4:
        readList<Qorm::MetadataMapping>(reply);
        break;
    case 5:
        readList<Qorm::SiteData>(reply);
        break;
    default:
        readList<Qorm::EndPointData>(reply);
        break;
    }
    return 0;
}
