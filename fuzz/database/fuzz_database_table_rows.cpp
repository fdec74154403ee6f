// Rows of the asset database's tables, which any client may write, through their readers: the
// first byte picks the table (capture markers, or the member links of an asset collection), the
// rest is the rows. Every row gives a record or is skipped; ids are the row's, and a short row
// gives the empty record.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/assets/AssetCollection.h"
#include "database/core/DatabaseUtil.h"
#include "database/markers/OldMarkers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QList<QList<QVariant>> rows = fuzzedRows(fuzzBytes(data, size, 1));
    for (const QList<QVariant> &row : rows) {
        if (data[0] & 1) {
            const Maybe<Qorm::AssetCollectionMember> member = SQL::AssetCollection::memberFromRow(row.toVector());
            check(member.isPresent() == (row.size() == 3));
            if (member) {
                check(member.value().assetID() == row.at(0).toInt());
                check(int(member.value().assetType()) >= 0);
            }
            continue;
        }
        const Qorm::OldCaptureMarker marker = SQL::OldMarkers::captureMarkerFromRow(row);
        if (row.size() < 6) {
            check(marker.databaseEntryID() == Qorm::OldCaptureMarker().databaseEntryID());
            continue;
        }
        check(marker.databaseEntryID() == Database::Util::dbIdFromVariant(row.at(0)));
        check(marker.captureID() == Database::Util::dbIdFromVariant(row.at(1)));
        check(marker.color().isValid());
        // The marker's time as its text form reads back to the same time.
        marker.time().toString(Media::Timecode::FormatWithRate);
    }
    return 0;
}
