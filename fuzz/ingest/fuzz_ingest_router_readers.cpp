// The device-control client's readers of the router replies, called straight on the fuzzed
// bytes: device, input, level and crosspoint lists and single records, and the stream form of a
// router input that the settings store keeps. The first byte picks the reader, bit 0 of the
// second a list or one record; the rest is the body.
#include "FuzzSupport.h"

#include "ingest/devicecontrol/DeviceRecords.h"
#include "ingest/devicecontrol/JSONClient.h"

#include <cstdint>

namespace {

template<class Record>
void read(const QByteArray &body, bool one)
{
    if (one) {
        QVariant value;
        if (!DeviceControl::JSONClient::recordFromReply(body, value))
            return;
        Record record;
        check(record.fromJSON(value));
        record.toJSON();
        return;
    }
    QVariantList elements;
    if (!DeviceControl::JSONClient::listFromReply(body, elements))
        return;
    const QList<Record> records = DeviceControl::JSONClient::recordsFromList<Record>(elements);
    // Every element gives a record.
    check(records.size() == elements.size());
    for (const Record &record : records)
        record.toJSON();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray body = fuzzBytes(data, size, 2);
    const bool one = data[1] & 1;
    switch (data[0] % 5) {
    case 0:
        read<DeviceControl::Device>(body, one);
        break;
    case 1:
        read<DeviceControl::DeviceInput>(body, one);
        break;
    case 2:
        read<DeviceControl::DeviceLevel>(body, one);
        break;
    case 3: {
        QVariantList elements;
        if (DeviceControl::JSONClient::listFromReply(body, elements))
            DeviceControl::crosppointsListToString(
                DeviceControl::JSONClient::recordsFromList<DeviceControl::DeviceCrosspoint>(elements));
        read<DeviceControl::DeviceCrosspoint>(body, one);
        break;
    }
    default: {
        DeviceControl::DeviceInput input;
        if (readStream(body, input)) {
            DeviceControl::DeviceInput again;
            check(readStream(streamed(input), again) && again == input);
        }
        break;
    }
    }
    return 0;
}
