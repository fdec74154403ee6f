// Rows of the logging table, which any client may write, through the log entries' reader, and
// stored texts the entries carry: source names and source metadata. The first byte picks the
// reader, the rest is the rows. A short row gives the empty entry; a read entry has its ids from
// the row, a rating within 1 to 5 and no marks.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/core/DatabaseUtil.h"
#include "database/logging/Logging.h"
#include "util/json/JSON.h"

#include <cstdint>

namespace {

bool isSource(Qorm::LogEntrySource source)
{
    return source == Qorm::LogEntrySource(0) || Qorm::allLogEntrySources().contains(source);
}

void entries(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Qorm::LogEntryData entry = SQL::Logging::entryFromRow(row.toVector());
        if (row.size() < 16) {
            check(entry.databaseEntryID() == -1 && entry.captureID() == -1);
            continue;
        }
        check(entry.databaseEntryID() == Database::Util::dbIdFromVariant(row.at(0)));
        check(entry.captureID() == Database::Util::dbIdFromVariant(row.at(1)));
        check(entry.rating() >= 1 && entry.rating() <= 5);
        check(!entry.isDirty());
        check(isSource(entry.source()));
        if (row.at(14).isNull())
            check(!entry.sourceMetadata().isValid());
        // What was read can be stored again.
        for (int field = Qorm::LogEntryFieldThumbnail; field <= Qorm::LogEntryFieldEvent; ++field)
            SQL::Logging::dbvalue(entry, Qorm::LogEntryField(field));
        SQL::Logging::dbvalue(entry, Qorm::LogEntryFieldApproved);
    }
}

void storedTexts(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        for (const QVariant &cell : row) {
            const QVariant metadata = SQL::Logging::metadataFromValue(cell);
            if (cell.isNull())
                check(!metadata.isValid());
            else
                JSON::VariantToJSON(metadata);
            const Qorm::LogEntrySource source = Qorm::logEntrySourceFromInternalString(Database::Util::toString(cell));
            check(isSource(source));
            if (source != Qorm::LogEntrySource(0))
                check(Qorm::logEntrySourceToInternalString(source) == Database::Util::toString(cell));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QList<QList<QVariant>> rows = fuzzedRows(fuzzBytes(data, size, 1));
    if (data[0] % 2 == 0)
        entries(rows);
    else
        storedTexts(rows);
    return 0;
}
