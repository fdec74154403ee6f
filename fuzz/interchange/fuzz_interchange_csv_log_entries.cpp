// Feeds fuzzed bytes to the CSV readers of log entries and markers (the logging import's CSV),
// with the own exports, Forscene, FileMaker and heading-less layouts among the seeds.
#include "FuzzSupport.h"

#include "interchange/assetio/LogEntryCSV.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    const QList<Qorm::LogEntryData> entries = AssetIO::logEntriesFromCSV(bytes);
    const QList<Qorm::LogEntryData> markers = AssetIO::markerListFromCSV(bytes);
    for (const QList<Qorm::LogEntryData> &list : {entries, markers}) {
        for (const Qorm::LogEntryData &entry : list) {
            check(!entry.inTime().isNull() || !entry.outTime().isNull());
            check(entry.rating() >= 1 && entry.rating() <= 5);
        }
    }
    // Without a "Timecode" heading the marker reader is the log-entry reader.
    if (!CsvUtils::parseCsvDocument(bytes).hasHeading(QStringLiteral("Timecode")))
        check(markers.size() == entries.size());
    return 0;
}
