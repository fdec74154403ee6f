#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/assets/AssetData.h"
#include "records/assets/ImageEssenceData.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace SQL {

// The image table of the asset database (velmorant.images), by static operations that run on
// the calling thread's connection and keep nothing between calls. A write of the row and of the
// image's asset runs in one transaction (a savepoint of the caller's): when either fails nothing
// of the call stays, the answer is a failure and the record is left as it came.
class ImageEssence
{
public:
    ImageEssence() = delete;

    // A null text (with a warning) for a field without a column.
    static QString dbFieldName(Qorm::ImageEssenceDataField field);
    // Every field in column order: image_id, file_id, asset_id, width, height, thumbnail.
    static QList<Qorm::ImageEssenceDataField> imageEssenceDataFields();
    // A negative image id as NULL; null (with a warning) for an unknown field.
    static QVariant toDBValue(Qorm::ImageEssenceData &image, Qorm::ImageEssenceDataField field);
    // Through the record's setters; a width or height that is no number or negative reads as 0.
    // False (with a warning) for the asset id, which the loads read themselves.
    static bool fromDBValue(Qorm::ImageEssenceData &image, const QVariant &value, Qorm::ImageEssenceDataField field);

    // Makes sure of the file row, then gives the image an existing image asset, its file's asset
    // made an image asset, or a new one (assetCreated becomes true), makes sure of the file's
    // media-space locations and inserts the row with its asset link. A row for the same asset and
    // file is taken instead of inserted. Refused for an asset that is neither an image's nor the
    // image file's, and for an asset id that has no row.
    static bool createEx(Qorm::ImageEssenceData &image, bool &assetCreated);
    // Writes the asset (a new one for an asset id of -1) and inserts the row without looking for
    // an existing one. Refused for a file id of 0 or less or one that has no row.
    static bool createImageEssence(Qorm::ImageEssenceData &image);

    // The row with its asset; an empty record for an id of 0 or less (with a warning, without a
    // statement), no row or a malformed row.
    static Qorm::ImageEssenceData getImageEssence(int imageId, bool fillDefaults);
    // As getImageEssence, with the file's locations and backups.
    static Qorm::ImageEssenceData getImageEssenceWithFileLocation(int imageId, bool fillDefaults);

    // Writes the marked columns (never asset_id), then the asset, raising its revision when the
    // row changed. Failed without a statement for an id of 0 or less, failed for an image that
    // has no row. Marks are cleared only on success.
    static Database::Util::UpdateResult updateImageEssence(Qorm::ImageEssenceData &image);
    // Points the row at the embedded asset and writes that asset as an image asset. Failed
    // without a statement for an image or asset id of 0 or less.
    static Database::Util::UpdateResult updateImageEssenceAssetData(Qorm::ImageEssenceData &image);

    // Deletes the row; false without a statement for an id of 0 or less.
    static bool deleteImageEssenceMetadata(int imageId);
    // Deletes the image's asset (when it has one) and the row together.
    static bool deleteImageEssenceMetadata(const Qorm::ImageEssenceData &image);

    // The image's asset; an empty record when it has none.
    static Qorm::AssetData assetDetails(int imageId, bool fillDefaults);

    // Lookups: -1 when none, and for ids of 0 or less (with a warning, without a statement).
    // Several rows give the first the database lists, with a warning.
    static int imageIdFromAssetAndFile(int assetId, int fileId);
    static int imageIdForEssenceFile(int fileId);
    static int imageIdForAssetID(int assetId);
    // Whether the file is a frame of an image sequence after its first one.
    static bool isNonPrimaryImageSequenceFrame(int fileId);
    // The clip of the sequence that holds the file as a frame; -1 when none, 0 for a file id of
    // 0 or less.
    static int clipIDForImageSequenceFrame(int fileId);
};

} // namespace SQL
