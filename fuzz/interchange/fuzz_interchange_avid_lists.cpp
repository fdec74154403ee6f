// Feeds fuzzed bytes to the Avid Log Exchange and Avid marker list readers (the logging
// import's ALE and marker formats), with Avid's own files, exported lists and values holding
// quotes (which these formats do not quote) as seeds.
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
    // A written list reads back to one entry per marker, with the names and comments it read:
    // nothing in a field it read can end a field or a line.
    const QByteArray written = AssetIO::markerListToAvidMarkers(markers, AssetIO::ExportOptions());
    const QList<Qorm::LogEntryData> again = AssetIO::markerListFromAvidMarkers(written);
    check(again.size() == markers.size());
    for (int i = 0; i < again.size() && i < markers.size(); ++i) {
        check(markers.at(i).name().isEmpty() || again.at(i).name() == markers.at(i).name());
        check(again.at(i).comment() == markers.at(i).comment());
    }
    return 0;
}
