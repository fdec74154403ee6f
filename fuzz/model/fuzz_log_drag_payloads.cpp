// Feeds fuzzed drops to the readers of the log-entry, sequence-entry and id-list drag payloads
// (other programs drop them too): the first byte chooses the payload. A payload the reader takes holds no more records
// than its bytes can, and what is written again from it stays within the bound a format carries
// and reads back the same (each picture as fitted to its share), from its bytes and, as a drag
// of this process, from its own records. The readers that leave the pictures unread
// (the first record alone, or every record without its picture) take what the whole reader takes,
// with the same fields.
#include "FuzzSupport.h"
#include "model/dragexport/DragPayload.h"
#include "model/dragexport/FormatBound.h"
#include "model/logging/LogDragPayloads.h"

#include <QByteArray>
#include <QMimeData>

#include <cstdint>

namespace {

// The least bytes of a record: clip id, two timecodes, two null strings, log id, no picture.
constexpr int minimumRecordBytes = 70;

bool samePicture(const QImage &a, const QImage &b)
{
    return a.isNull() == b.isNull() && a.size() == b.size();
}

bool sameFields(const Logging::LogEntryRecord &a, const Logging::LogEntryRecord &b)
{
    return a.clipId == b.clipId && a.start == b.start && a.end == b.end && a.name == b.name && a.comment == b.comment
        && a.logEntryId == b.logEntryId;
}

// The bytes of the payload, within the bound when its fixed bytes are; share: each picture's.
QByteArray writtenWithin(const std::shared_ptr<DragPayload> &payload, qint64 *share)
{
    *share = payload->pictureShare();
    const QByteArray bytes = payload->bytes();
    check(!payload->fitsBound() || bytes.size() <= FormatBound::Bytes);
    return bytes;
}

void checkList(const QByteArray &bytes)
{
    QList<Logging::LogEntryRecord> records;
    const bool whole = Logging::readLogEntryList(bytes, &records);
    QMimeData dropped;
    dropped.setData(QLatin1String(Logging::DragMime::LogEntryList), bytes);
    QList<Logging::LogEntryRecord> unread;
    const bool readUnread = Logging::readLogEntryList(&dropped, &unread, Logging::Pictures::Skipped);
    Logging::LogEntryRecord first;
    const bool readFirst = Logging::readFirstLogEntry(bytes, &first);
    if (!whole)
        return;
    check(readUnread && unread.size() == records.size());
    for (int i = 0; i < records.size(); ++i)
        check(sameFields(unread.at(i), records.at(i)) && unread.at(i).thumbnail.isNull());
    check(readFirst == !records.isEmpty());
    if (readFirst)
        check(sameFields(first, records.first()) && first.thumbnail.isNull());
    check(records.size() <= (bytes.size() - 4) / minimumRecordBytes);
    QList<Logging::LogEntryRecord> again;
    qint64 share = 0;
    check(Logging::readLogEntryList(writtenWithin(Logging::logEntryListPayload(records), &share), &again));
    check(again.size() == records.size());
    for (int i = 0; i < records.size(); ++i)
        check(sameFields(records.at(i), again.at(i))
            && samePicture(DragPayload::fitted(records.at(i).thumbnail, share), again.at(i).thumbnail));
    DeferredMimeData own;
    own.setPayload(QLatin1String(Logging::DragMime::LogEntryList), Logging::logEntryListPayload(records));
    QList<Logging::LogEntryRecord> ownRecords;
    check(Logging::readLogEntryList(&own, &ownRecords));
    check(ownRecords.size() == records.size());
    for (int i = 0; i < records.size(); ++i)
        check(sameFields(records.at(i), ownRecords.at(i)) && ownRecords.at(i).thumbnail == records.at(i).thumbnail);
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
    QMimeData dropped;
    dropped.setData(QLatin1String(Logging::DragMime::SequenceEntryList), bytes);
    QList<Logging::SequenceEntryRecord> unread;
    const bool readUnread = Logging::readSequenceEntryList(&dropped, &unread, Logging::Pictures::Skipped);
    if (!Logging::readSequenceEntryList(bytes, &records))
        return;
    check(readUnread && unread.size() == records.size());
    for (int i = 0; i < records.size(); ++i)
        check(unread.at(i).name == records.at(i).name && unread.at(i).comment == records.at(i).comment
            && unread.at(i).entryId == records.at(i).entryId && unread.at(i).thumbnail.isNull());
    DeferredMimeData own;
    own.setPayload(QLatin1String(Logging::DragMime::SequenceEntryList), Logging::sequenceEntryListPayload(records));
    QList<Logging::SequenceEntryRecord> ownRecords;
    check(Logging::readSequenceEntryList(&own, &ownRecords) && ownRecords.size() == records.size());
    for (int i = 0; i < records.size(); ++i)
        check(ownRecords.at(i).start == records.at(i).start && ownRecords.at(i).end == records.at(i).end
            && ownRecords.at(i).comment == records.at(i).comment
            && ownRecords.at(i).thumbnail == records.at(i).thumbnail);
    check(records.size() <= (bytes.size() - 4) / minimumRecordBytes);
    QList<Logging::SequenceEntryRecord> again;
    qint64 share = 0;
    check(Logging::readSequenceEntryList(writtenWithin(Logging::sequenceEntryListPayload(records), &share), &again));
    check(again.size() == records.size());
    for (int i = 0; i < records.size(); ++i) {
        const Logging::SequenceEntryRecord &a = records.at(i);
        const Logging::SequenceEntryRecord &b = again.at(i);
        check(a.clipId == b.clipId && a.start == b.start && a.end == b.end && a.name == b.name && a.comment == b.comment
            && a.entryId == b.entryId && samePicture(DragPayload::fitted(a.thumbnail, share), b.thumbnail));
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
