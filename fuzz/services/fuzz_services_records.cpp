// Reads fuzzed JSON as the records that Consul and the hosts send (services, checks, nodes,
// health, key data with its encoded value), as one record or a list of them, the kind chosen
// by the first byte. A record that was read writes a form that reads back to the same form.
#include "FuzzSupport.h"
#include "services/consul/CheckData.h"
#include "services/consul/CheckDefinitionData.h"
#include "services/consul/KeyData.h"
#include "services/consul/NodeData.h"
#include "services/consul/NodeHealthData.h"
#include "services/consul/ServiceData.h"
#include "services/consul/ServiceData2.h"
#include "services/consul/ServiceHealthData.h"
#include "services/records/ServiceInfo.h"
#include "services/records/ServiceLocation.h"
#include "services/records/ServiceStatus.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <cstdlib>

namespace {

template<typename Record>
QVariant written(const Record &record)
{
    return record.toJSON();
}

QVariant written(const ServiceInfo &info)
{
    return info.toJSON(1);
}

template<typename Record>
void readRecord(const QVariant &value)
{
    Record record;
    if (!record.fromJSON(value))
        return;
    const QByteArray once = JSON::VariantToJSON(written(record));
    Record again;
    check(again.fromJSON(JSON::JSONToVariant(once)));
    check(JSON::VariantToJSON(written(again)) == once);
}

// Health records are only read.
template<>
void readRecord<Consul::ServiceHealthData>(const QVariant &value)
{
    Consul::ServiceHealthData record;
    record.fromJSON(value);
    record.checks();
}

template<typename Record>
void readReply(const QVariant &value)
{
    readRecord<Record>(value);
    const QVariantList list = value.toList();
    for (const QVariant &element : list)
        readRecord<Record>(element);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QVariant value = JSON::JSONToVariant(fuzzBytes(data, size, 1));
    switch (data[0] % 11) {
    case 0:
        readReply<ServiceInfo>(value);
        break;
    case 1:
        readReply<Qorm::ServiceLocation>(value);
        break;
    case 2:
        readReply<ServiceStatus>(value);
        break;
    case 3:
        readReply<Consul::CheckData>(value);
        break;
    case 4:
        readReply<Consul::CheckDefinitionData>(value);
        break;
    case 5:
        readReply<Consul::KeyData>(value);
        break;
    case 6:
        readReply<Consul::NodeData>(value);
        break;
    case 7:
        readReply<Consul::NodeHealthData>(value);
        break;
    case 8:
        readReply<Consul::ServiceData>(value);
        break;
    case 9:
        readReply<Consul::ServiceData2>(value);
        break;
    default:
        readReply<Consul::ServiceHealthData>(value);
        break;
    }
    return 0;
}
