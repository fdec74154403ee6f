// Feeds fuzzed bytes to the EVS XML reader, with EVS clip files as seeds.
#include "FuzzSupport.h"

#include "interchange/assetio/EVSXML.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const AssetIO::ClipExport clip = AssetIO::EVS::clipDataFromXML(fuzzBytes(data, size, 0), {});
    // Only the clip name is ever read.
    check(clip.logEntries.isEmpty() && clip.markers.isEmpty() && clip.clip.videoEssence().isEmpty());
    return 0;
}
