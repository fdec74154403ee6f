// Feeds fuzzed bytes to the Final Cut Pro 7 XML clip reader and turns each clip into a clip
// export, with documents of the FCP 7 and Premiere Pro writers (file references, soft offsets,
// Premiere Pro colour codes) and hand-made clips as seeds.
#include "FuzzSupport.h"

#include "interchange/assetio/FCPClipImport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    const QList<NLE::FCP::InterchangeFormat::FCPClipData> clips = AssetIO::FCP::clipDataFromXML(bytes);
    for (const NLE::FCP::InterchangeFormat::FCPClipData &clip : clips) {
        const AssetIO::ClipExport result = AssetIO::FCP::clipExportFromFCPClipData(clip, {});
        // One log entry per marker, and an end only where the clip item has one.
        check(result.logEntries.size() == clip.markers.size());
        check(result.markers.isEmpty());
        check(clip.masterEnd.isNull() || clip.masterEnd.isConsistent());
    }
    return 0;
}
