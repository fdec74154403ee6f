// Feeds fuzzed bytes to the CSV readers of log entries and markers (the logging import's CSV),
// with the own exports, Forscene, FileMaker and heading-less layouts among the seeds. The
// byte-level readers go through the text once, record by record; they give what reading the
// parsed document gives, entries and marks alike.
#include "FuzzSupport.h"

#include "interchange/assetio/LogEntryCSV.h"

#include <cstdint>

namespace {

bool sameEntries(const QList<Qorm::LogEntryData> &a, const QList<Qorm::LogEntryData> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const Qorm::LogEntryData &x = a.at(i);
        const Qorm::LogEntryData &y = b.at(i);
        if (!x.equivalentTo(y) || x.inTime().frameRate() != y.inTime().frameRate()
            || x.outTime().frameRate() != y.outTime().frameRate() || x.dirty() != y.dirty()
            || x.dirtyCustomFields() != y.dirtyCustomFields())
            return false;
    }
    return true;
}

} // namespace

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
    const CsvUtils::CsvDocument document = CsvUtils::parseCsvDocument(bytes);
    check(sameEntries(entries, AssetIO::logEntriesFromCSV(document)));
    check(sameEntries(markers, AssetIO::markerListFromCSV(document)));
    // Without a "Timecode" heading the marker reader is the log-entry reader.
    if (!document.hasHeading(QStringLiteral("Timecode")))
        check(markers.size() == entries.size());
    return 0;
}
