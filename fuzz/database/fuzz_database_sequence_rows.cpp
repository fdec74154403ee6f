// Rows of the sequence tables, which any client may write, through their readers: the first
// byte picks the table (sequences, their entries, sequence markers with their source metadata as
// JSON text, the markers' comments), the rest is the rows. Every row gives a record; a short row
// gives the empty one, and no record read comes back marked.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/core/DatabaseUtil.h"
#include "database/projects/Sequence.h"
#include "database/projects/SequenceMarkers.h"
#include "media/core/Timecode.h"

#include <cstdint>

namespace {

void sequences(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Qorm::SequenceData sequence = SQL::Sequence::sequenceFromRow(row);
        check(!sequence.isDirty());
        if (row.size() != 15) {
            check(sequence.sequenceID() == -1);
            continue;
        }
        check(sequence.sequenceID() == Database::Util::dbIdFromVariant(row.at(0)));
        check(!sequence.aafWriteTime().isValid() || sequence.aafWriteTime().timeSpec() == Qt::UTC);
        // A period read has both ends.
        const Media::TimecodePeriod &period = sequence.timecodePeriod();
        check(period.isNull() || (!period.start().isNull() && !period.end().isNull()));
        period.start().toString(Media::Timecode::FormatWithRate);
    }
}

void entries(const QList<QList<QVariant>> &rows, int sequenceId)
{
    for (const QList<QVariant> &row : rows) {
        const Qorm::SequenceEntryData entry = SQL::Sequence::entryFromRow(row.toVector(), sequenceId);
        check(!entry.isDirty());
        if (row.size() < 10) {
            check(entry.databaseEntryID() == -1);
            continue;
        }
        check(entry.databaseEntryID() == Database::Util::dbIdFromVariant(row.at(2)));
        check(sequenceId <= 0 || entry.sequenceID() == sequenceId);
        entry.end().toString(Media::Timecode::FormatWithRate);
    }
}

void markers(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Qorm::SequenceMarkerData marker = SQL::SequenceMarkers::markerFromRow(row);
        check(!marker.isDirty());
        if (row.size() < 16) {
            check(marker.databaseEntryID() == -1);
            continue;
        }
        // A marker on an entry keeps its time there and has no time of its own.
        check(marker.sequenceEntryID() <= 0 || marker.inTime().isNull());
        check(marker.event().isEmpty());
        // What was read writes back.
        SQL::SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldSourceMetadata);
        SQL::SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldInTime);
        SQL::SequenceMarkers::dbvalue(marker, Qorm::LogEntryFieldRating);
    }
}

void comments(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Qorm::LogEntryCommentThreadData comment = SQL::SequenceMarkers::commentFromRow(row);
        if (row.size() < 8) {
            check(comment.commentId() == -1);
            continue;
        }
        check(!comment.created().isValid() || comment.created().timeSpec() == Qt::UTC);
        SQL::SequenceMarkers::dbvalue(comment, Qorm::CommentThreadEdited);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QList<QList<QVariant>> rows = fuzzedRows(fuzzBytes(data, size, 1));
    switch (data[0] % 5) {
    case 0:
        sequences(rows);
        break;
    case 1:
        entries(rows, 7);
        break;
    case 2:
        entries(rows, -1);
        break;
    case 3:
        markers(rows);
        break;
    default:
        comments(rows);
        break;
    }
    return 0;
}
