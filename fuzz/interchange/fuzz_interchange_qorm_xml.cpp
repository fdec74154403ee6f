// Feeds fuzzed bytes to every reader of the program's own XML: the log-entry and marker readers
// that the logging import uses, and the clip, file and image readers of asset documents.
#include "FuzzSupport.h"

#include "interchange/assetio/QormXML.h"
#include "interchange/assetio/QormXMLAssets.h"

#include <QDomDocument>

#include <cstdint>

namespace {

// What every reader gives: entries with a time and a rating within 1 to 5.
void checkEntries(const QList<Qorm::LogEntryData> &entries)
{
    for (const Qorm::LogEntryData &entry : entries) {
        check(!entry.inTime().isNull() || !entry.outTime().isNull());
        check(entry.rating() >= 1 && entry.rating() <= 5);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    QDomDocument document;
    const bool parsed = AssetIO::loadQormDocument(document, bytes);

    const QList<Qorm::LogEntryData> markers = AssetIO::markerListFromXML(bytes);
    const QList<Qorm::LogEntryData> logEntries = AssetIO::logEntriesFromXML(bytes);
    checkEntries(markers);
    checkEntries(logEntries);
    const QList<AssetIO::ClipExport> clips = AssetIO::clipDataFromXML(bytes);
    for (const AssetIO::ClipExport &clip : clips) {
        checkEntries(clip.logEntries);
        check(clip.markers.isEmpty());
        check(clip.clip.videoEssence().size() <= 1);
    }
    const QList<Qorm::AssetData> files = AssetIO::fileFromXML(bytes);
    const QList<Qorm::AssetData> images = AssetIO::imageFromXML(bytes);
    if (!parsed) {
        check(markers.isEmpty() && logEntries.isEmpty() && clips.isEmpty() && files.isEmpty() && images.isEmpty());
        return 0;
    }
    // The document-level readers give what the byte-level ones give.
    check(AssetIO::markerListFromXML(document).size() == markers.size());
    check(AssetIO::clipDataFromXML(document).size() == clips.size());
    check(AssetIO::fileDataFromXML(document).size() == files.size());
    check(AssetIO::imageDataFromXML(document).size() == images.size());
    return 0;
}
