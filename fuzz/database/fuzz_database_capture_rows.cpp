// Rows of the capture tables and the master mob-id texts of a chunk group's clips, which any
// client may write, through their readers: the first byte picks the reader, the rest is the rows.
// A row of another length gives the empty record; a stored UUID text reads back as itself or as
// the null UUID; whether a group is Avid chunked does not hang on the order of its clips.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/capture/Capture.h"
#include "database/clips/CaptureTables.h"

#include <algorithm>
#include <cstdint>

namespace {

void captureRows(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Qorm::CaptureData capture = SQL::Capture::captureFromRow(5, row);
        check(capture.isValid() == (row.size() == 3));
        check(!capture.isDirty());
        check(capture.chunkGroupID() == -1);
        check(capture.recordingID().isNull() || QUuid(capture.recordingID().toString()) == capture.recordingID());
    }
}

void chunkGroupRows(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Qorm::ChunkGroupData group = SQL::Capture::chunkGroupFromRow(row);
        if (row.size() != 3) {
            check(group.chunkGroupID() == -1 && group.uuid().isNull() && group.source().isEmpty());
            continue;
        }
        check(!group.isValid() || (group.chunkGroupID() > 0 && !group.uuid().isNull()));
        check(group.uuid().isNull() || QUuid(group.uuid().toString(QUuid::WithoutBraces)) == group.uuid());
    }
}

// Each row's first cell is one clip's master mob-id text.
void masters(const QList<QList<QVariant>> &rows)
{
    QList<QVariant> texts;
    for (const QList<QVariant> &row : rows)
        texts << row.value(0);
    const bool chunked = SQL::Capture::isOneAvidMaster(texts);
    check(!chunked || texts.size() >= 2);
    QList<QVariant> reversed = texts;
    std::reverse(reversed.begin(), reversed.end());
    check(SQL::Capture::isOneAvidMaster(reversed) == chunked);
    if (texts.size() >= 2) {
        // One more piece of the first clip's master changes nothing.
        QList<QVariant> more = texts;
        more << texts.constFirst();
        check(SQL::Capture::isOneAvidMaster(more) == chunked);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QList<QList<QVariant>> rows = fuzzedRows(fuzzBytes(data, size, 1));
    switch (data[0] % 3) {
    case 0:
        captureRows(rows);
        break;
    case 1:
        chunkGroupRows(rows);
        break;
    default:
        masters(rows);
        break;
    }
    return 0;
}
