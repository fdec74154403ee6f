// Feeds fuzzed bytes to the Final Cut Pro 7 XML clip reader and turns each clip into a clip
// export, with documents of the FCP 7 and Premiere Pro writers (file references, soft offsets,
// Premiere Pro colour codes) and hand-made clips as seeds.
#include "FuzzSupport.h"
#include "SpelledOutXml.h"

#include "interchange/assetio/FCPClipImport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    const QList<NLE::FCP::InterchangeFormat::FCPClipData> clips = AssetIO::FCP::clipDataFromXML(bytes);
    // The texts of each clip are its own, not those of a clip nested in its fields: each text is
    // read once.
    const QString text = spelledOutXml(bytes);
    int characters = 0;
    int markers = 0;
    for (const NLE::FCP::InterchangeFormat::FCPClipData &clip : clips) {
        for (const QString *field : {&clip.clipName, &clip.description, &clip.scene, &clip.take, &clip.logNote,
                 &clip.label2, &clip.masterComment1, &clip.masterComment2, &clip.masterComment3, &clip.masterComment4,
                 &clip.commentA, &clip.commentB})
            characters += field->size();
        markers += clip.markers.size();
    }
    check(text.isNull() || characters <= text.size());
    check(text.isNull() || markers <= text.count(QLatin1String("marker")));
    for (const NLE::FCP::InterchangeFormat::FCPClipData &clip : clips) {
        const AssetIO::ClipExport result = AssetIO::FCP::clipExportFromFCPClipData(clip, {});
        // One log entry per marker, and an end only where the clip item has one.
        check(result.logEntries.size() == clip.markers.size());
        check(result.markers.isEmpty());
        check(clip.masterEnd.isNull() || clip.masterEnd.isConsistent());
    }
    return 0;
}
