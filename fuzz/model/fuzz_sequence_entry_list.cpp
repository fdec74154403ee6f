// Feeds fuzzed drops to the reader of the sequence-entry list (other programs and other
// instances drop it too). A list the reader takes holds no more records than its bytes can,
// and what is written again from it stays within the bound a format carries and reads back the
// same, each picture as fitted to its share.
#include "FuzzSupport.h"
#include "model/dragexport/DragPayload.h"
#include "model/dragexport/FormatBound.h"
#include "model/logging/LogDragPayloads.h"

#include <QByteArray>

#include <cstdint>

namespace {

// The least bytes of a record: clip id, two timecodes, a null name, entry id, no picture and a
// null comment.
constexpr int minimumRecordBytes = 70;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    QList<Logging::SequenceEntryRecord> records;
    if (!Logging::readSequenceEntryList(bytes, &records))
        return 0;
    check(records.size() <= (bytes.size() - 4) / minimumRecordBytes);
    const std::shared_ptr<DragPayload> payload = Logging::sequenceEntryListPayload(records);
    const QByteArray written = payload->bytes();
    check(!payload->fitsBound() || written.size() <= FormatBound::Bytes);
    QList<Logging::SequenceEntryRecord> again;
    check(Logging::readSequenceEntryList(written, &again));
    check(again.size() == records.size());
    for (int i = 0; i < records.size(); ++i) {
        const Logging::SequenceEntryRecord &a = records.at(i);
        const Logging::SequenceEntryRecord &b = again.at(i);
        check(a.clipId == b.clipId && a.start == b.start && a.end == b.end && a.name == b.name && a.entryId == b.entryId
            && a.comment == b.comment
            && DragPayload::fitted(a.thumbnail, payload->pictureShare()).size() == b.thumbnail.size());
    }
    return 0;
}
