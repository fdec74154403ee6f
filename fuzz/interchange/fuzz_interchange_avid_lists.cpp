// Feeds fuzzed bytes to the Avid Log Exchange and Avid marker list readers (the logging
// import's ALE and marker formats), with Avid's own files and exported lists as seeds.
#include "FuzzSupport.h"

#include "interchange/assetio/AvidLists.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    AssetIO::logEntriesFromAvidLogExchange(bytes);
    const QList<Qorm::LogEntryData> markers = AssetIO::markerListFromAvidMarkers(bytes);
    for (const Qorm::LogEntryData &marker : markers)
        check(!marker.inTime().isNull() && marker.outTime().isNull());
    // A written list reads back to one entry per marker.
    const QByteArray written = AssetIO::markerListToAvidMarkers(markers, AssetIO::ExportOptions());
    check(AssetIO::markerListFromAvidMarkers(written).size() == markers.size());
    return 0;
}
