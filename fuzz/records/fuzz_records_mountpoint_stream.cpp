// Feeds fuzzed bytes to the mount point's data-stream reader. A mount point that was read cleanly
// is written in a form that reads back cleanly and writes the same bytes again.
#include "RecordFuzzing.h"
#include "records/mediaspaces/MountPoint.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RecordFuzzing::streamRoundTrip<Util::MountPoint>(data, size);
    return 0;
}
