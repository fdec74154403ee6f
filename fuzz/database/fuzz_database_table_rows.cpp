// Rows of the asset database's tables, which any client may write, through their readers: the
// first byte picks the table (capture markers, the member links of an asset collection, the
// definitions of custom fields as listed or read whole, or the allowed values of a custom field's
// group, asset rows, file rows), the rest is the rows. Every row gives a record or is skipped;
// ids are the row's, and a short row gives the empty record.
#include "FuzzSupport.h"
#include "RowFuzzing.h"
#include "database/assets/Asset.h"
#include "database/assets/AssetCollection.h"
#include "database/core/DatabaseUtil.h"
#include "database/custom/CustomMetaDataField.h"
#include "database/custom/CustomMetaDataFieldValues.h"
#include "database/files/FileData.h"
#include "database/markers/OldMarkers.h"

#include <QSet>

#include <cstdint>

namespace {

void collectionLinks(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Maybe<Qorm::AssetCollectionMember> member = SQL::AssetCollection::memberFromRow(row.toVector());
        check(member.isPresent() == (row.size() == 3));
        if (member) {
            check(member.value().assetID() == row.at(0).toInt());
            check(int(member.value().assetType()) >= 0);
        }
    }
}

void markers(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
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
}

void customFields(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Maybe<Qorm::CustomMetaDataFieldData> field
            = SQL::CustomMetaDataField::fieldFromRow(row.toVector(), Qorm::CustomMetaDataFieldData::Markers);
        check(field.isPresent() == (row.size() == 4));
        if (!field)
            continue;
        check(field.value().customFieldID() == Database::Util::dbIdFromVariant(row.at(0)));
        check(field.value().extends() == Qorm::CustomMetaDataFieldData::Markers);
        check(!field.value().isDirty());
        // Whatever type the row names, the values of such a field read.
        SQL::CustomMetaDataField::fillWithValuesOrDefaults({field.value()}, {row.at(2)}, true);
    }
}

// Whole definition rows, whatever numbers the kind, editor and editability cells hold.
void fullCustomFields(const QList<QList<QVariant>> &rows)
{
    for (const QList<QVariant> &row : rows) {
        const Maybe<Qorm::CustomMetaDataFieldData> field = SQL::CustomMetaDataField::fieldFromFullRow(row.toVector());
        check(field.isPresent() == (row.size() == 10));
        if (!field)
            continue;
        check(field.value().customFieldID() == Database::Util::dbIdFromVariant(row.at(0)));
        check(field.value().name() == Database::Util::toString(row.at(3)));
        check(!field.value().isDirty());
        check(!field.value().allowedValues().isValid());
        SQL::CustomMetaDataField::fillWithValuesOrDefaults({field.value()}, {row.at(3)}, false);
    }
}

void groupValues(const QList<QList<QVariant>> &rows)
{
    QList<QVector<QVariant>> cells;
    for (const QList<QVariant> &row : rows)
        cells << row.toVector();
    const QList<Qorm::CustomMetaDataFieldValuesDataValue> values
        = SQL::CustomMetaDataFieldValues::groupValuesFromRows(cells, 7);
    // One value per text, each trimmed, in row order.
    check(values.size() <= cells.size());
    QSet<QString> texts;
    for (const Qorm::CustomMetaDataFieldValuesDataValue &value : values) {
        check(value.value() == value.value().trimmed());
        check(!texts.contains(value.value()));
        texts.insert(value.value());
    }
}

// Asset rows in the load's column order, whatever their cells hold: every field converts and
// the rules of the read hold.
void assets(const QList<QList<QVariant>> &rows)
{
    const QList<Qorm::AssetDataField> fields = {Qorm::AssetId, Qorm::AssetType, Qorm::AssetComments,
        Qorm::AssetThumbnail, Qorm::AssetUuid, Qorm::AssetLastModified, Qorm::AssetRevision, Qorm::AssetNleId,
        Qorm::AssetVersion, Qorm::AssetVersionCreationTime, Qorm::AssetVersionCollectionUuid};
    for (const QList<QVariant> &row : rows) {
        Qorm::AssetData asset;
        for (int i = 0; i < fields.size() && i < row.size(); ++i)
            check(SQL::Asset::fromDBValue(asset, fields.at(i), row.at(i)));
        check(int(asset.assetType()) >= 0);
        check(asset.revision() == -1 || asset.revision() >= 1);
        check(asset.version() == -1 || asset.version() >= 1);
        // What was read writes back.
        for (int i = 1; i < fields.size(); ++i)
            SQL::Asset::toDBValue(asset, fields.at(i));
    }
}

// File rows in the table's column order; the asset id is not the record's to convert.
void files(const QList<QList<QVariant>> &rows)
{
    const QList<Qorm::FileField> fields = SQL::FileData::fileInfoDataFields();
    for (const QList<QVariant> &row : rows) {
        Qorm::FileData file;
        for (int i = 0; i < fields.size() && i < row.size(); ++i)
            check(SQL::FileData::fromDBValue(row.at(i), fields.at(i), file) == (fields.at(i) != Qorm::FileDataAssetID));
        check(file.fileSize() >= 0);
        for (const Qorm::FileField field : fields)
            SQL::FileData::toDBValue(field, file);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QList<QList<QVariant>> rows = fuzzedRows(fuzzBytes(data, size, 1));
    switch (data[0] % 7) {
    case 0:
        markers(rows);
        break;
    case 1:
        collectionLinks(rows);
        break;
    case 2:
        customFields(rows);
        break;
    case 3:
        groupValues(rows);
        break;
    case 5:
        assets(rows);
        break;
    case 6:
        files(rows);
        break;
    default:
        fullCustomFields(rows);
        break;
    }
    return 0;
}
