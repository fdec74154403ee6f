// Feeds fuzzed bytes to the log entry's data-stream reader. An entry that was read cleanly is
// written in a form that reads back cleanly and writes the same bytes again.
#include "RecordFuzzing.h"
#include "records/logentries/LogEntryData.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RecordFuzzing::streamRoundTrip<Qorm::LogEntryData>(data, size);
    return 0;
}
