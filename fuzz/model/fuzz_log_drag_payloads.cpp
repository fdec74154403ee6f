// Feeds fuzzed drops to the readers of the log-entry, sequence-entry and id-list drag payloads
// (other programs drop them too): the first byte chooses the payload. A payload the reader takes holds no more records
// than its bytes can, and what is written again from it reads back the same.
#include "FuzzSupport.h"
#include "model/logging/LogDragPayloads.h"

#include <QByteArray>

#include <cstdint>

namespace {

// The least bytes of a record: clip id, two timecodes, two null strings, log id, no picture.
constexpr int minimumRecordBytes = 70;

bool samePicture(const QImage &a, const QImage &b)
{
    return a.isNull() == b.isNull() && a.size() == b.size();
}

void checkList(const QByteArray &bytes)
{
    QList<Logging::LogEntryRecord> records;
    if (!Logging::readLogEntryList(bytes, &records))
        return;
    check(records.size() <= (bytes.size() - 4) / minimumRecordBytes);
    QList<Logging::LogEntryRecord> again;
    check(Logging::readLogEntryList(Logging::writeLogEntryList(records), &again));
    check(again.size() == records.size());
    for (int i = 0; i < records.size(); ++i) {
        const Logging::LogEntryRecord &a = records.at(i);
        const Logging::LogEntryRecord &b = again.at(i);
        check(a.clipId == b.clipId && a.start == b.start && a.end == b.end && a.name == b.name && a.comment == b.comment
            && a.logEntryId == b.logEntryId && samePicture(a.thumbnail, b.thumbnail));
    }
}

void checkRange(const QByteArray &bytes)
{
    Logging::ClipMarkInOut range;
    if (!Logging::readClipMarkInOut(bytes, &range))
        return;
    Logging::ClipMarkInOut again;
    check(Logging::readClipMarkInOut(Logging::writeClipMarkInOut(range), &again));
    check(again.clipId == range.clipId && again.in == range.in && again.out == range.out
        && samePicture(again.picture, range.picture));
}

void checkPreview(const QByteArray &bytes)
{
    Logging::PreviewLogId ids;
    if (!Logging::readPreviewLogId(bytes, &ids))
        return;
    check(bytes.size() >= 8);
    Logging::PreviewLogId again;
    check(Logging::readPreviewLogId(Logging::writePreviewLogId(ids), &again));
    check(again.clipId == ids.clipId && again.logEntryId == ids.logEntryId);
}

void checkSequenceEntries(const QByteArray &bytes)
{
    QList<Logging::SequenceEntryRecord> records;
    if (!Logging::readSequenceEntryList(bytes, &records))
        return;
    check(records.size() <= (bytes.size() - 4) / minimumRecordBytes);
    QList<Logging::SequenceEntryRecord> again;
    check(Logging::readSequenceEntryList(Logging::writeSequenceEntryList(records), &again));
    check(again.size() == records.size());
    for (int i = 0; i < records.size(); ++i) {
        const Logging::SequenceEntryRecord &a = records.at(i);
        const Logging::SequenceEntryRecord &b = again.at(i);
        check(a.clipId == b.clipId && a.start == b.start && a.end == b.end && a.name == b.name && a.comment == b.comment
            && a.entryId == b.entryId && samePicture(a.thumbnail, b.thumbnail));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    switch (data[0] % 4) {
    case 0:
        checkList(bytes);
        break;
    case 1:
        checkRange(bytes);
        break;
    case 2:
        checkPreview(bytes);
        break;
    default:
        checkSequenceEntries(bytes);
        break;
    }
    return 0;
}
