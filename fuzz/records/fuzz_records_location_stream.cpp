// Feeds fuzzed bytes to the location's data-stream reader. A location that was read cleanly is
// written in a form that reads back cleanly and writes the same bytes again.
#include "RecordFuzzing.h"
#include "records/assets/LocationData.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RecordFuzzing::streamRoundTrip<Qorm::LocationData>(data, size);
    return 0;
}
