// Rows of the project entry and project clip tables, which any client may write, through their
// readers: the first byte picks the table, the rest is the rows. Every row gives a record; a
// row without an item is of no kind, a short or malformed project clip row the empty record.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/projects/Projects.h"

#include <cstdint>

namespace {

void entryRows(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Qorm::ProjectEntryData entry = SQL::Projects::projectEntryFromRow(row);
        check(!entry.isDirty());
        check(entry.entryType() != Qorm::EntryTypeFolder);
        check(entry.entryType() != Qorm::EntryTypeNone || !entry.isValid());
        check(entry.entryType() != Qorm::EntryTypeSharedResource || entry.hasSharedResource());
        check(entry.entryType() == Qorm::EntryTypeNone || entry.entryType() == Qorm::EntryTypeSharedResource
            || entry.databaseEntryIDOfContainedItem() > 0);
    }
}

void clipRows(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Qorm::ProjectClipEntryData entry = SQL::Projects::projectClipEntryFromRow(5, row);
        if (entry.clipID() <= 0) {
            check(entry.databaseEntryID() == -1);
            continue;
        }
        check(row.size() == 7);
        check(entry.databaseEntryID() == 5);
        check(entry.dirty().isEmpty() || entry.dirty() == QSet<int> {Qorm::ProjectClipEntryMulticamOffsetData});
        // The range as it would be written back.
        entry.start().toString(Media::Timecode::FormatWithRate);
        entry.end().toString(Media::Timecode::FormatWithRate);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QList<QList<QVariant>> rows = fuzzedRows(fuzzBytes(data, size, 1));
    if (data[0] % 2 == 0)
        entryRows(rows);
    else
        clipRows(rows);
    return 0;
}
