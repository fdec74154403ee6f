// Feeds fuzzed bytes to the SportsCode XML reader and turns its instances into log entries at
// the two rates its callers use, with SportsCode exports as seeds.
#include "FuzzSupport.h"

#include "interchange/assetio/SportsCodeXML.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const AssetIO::SportsCode::SportCodeFile file
        = AssetIO::SportsCode::sportsCodeFileFromXML(fuzzBytes(data, size, 0));
    for (const Media::FrameRate &rate : {Media::FrameRate(100, 1, false), Media::FrameRate(30000, 1001, true)}) {
        const QList<Qorm::LogEntryData> entries = AssetIO::SportsCode::adaptToLogEntries(file, rate);
        check(entries.size() <= file.instances.size());
    }
    check(AssetIO::SportsCode::adaptToLogEntries(file, Media::FrameRate()).isEmpty());
    for (const AssetIO::SportsCode::SportsCodeRow &row : file.rows)
        check(row.color.isValid());
    return 0;
}
