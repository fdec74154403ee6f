// Feeds fuzzed JSON text to the interchange records' readers. The first byte picks the record.
// Whatever a record read, it writes JSON that reads back to a record writing the same JSON.
#include "RecordFuzzing.h"
#include "records/interchange/InterchangeData.h"
#include "util/json/JSON.h"

#include <QByteArray>

#include <cstdint>

namespace {

template<typename Record>
void roundTrip(const QVariant &value)
{
    Record record;
    record.fromJSON(value);
    const QByteArray written = JSON::VariantToJSON(record.toJSON());
    Record again;
    again.fromJSON(JSON::JSONToVariant(written));
    RecordFuzzing::check(JSON::VariantToJSON(again.toJSON()) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QVariant value = JSON::JSONToVariant(fuzzBytes(data, size, 1));
    switch (data[0] % 5) {
    case 0:
        roundTrip<Interchange::FileIDAndPaths>(value);
        break;
    case 1:
        roundTrip<Interchange::SubClipEntry>(value);
        break;
    case 2:
        roundTrip<Interchange::MarkerEntry>(value);
        break;
    case 3:
        roundTrip<Interchange::CustomField>(value);
        break;
    default:
        roundTrip<Interchange::MulticamSequenceEntry>(value);
        break;
    }
    return 0;
}
