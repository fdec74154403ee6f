#include "database/images/ImageEssence.h"
#include "LibraryLogging.h"

#include "database/assets/Asset.h"
#include "database/core/Connection.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/files/FileData.h"
#include "database/files/FileLocation.h"
#include "database/mediaspaces/MediaSpace.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace SQL {

namespace {

using Database::Util::UpdateResult;

const QString gConnection = QStringLiteral("velmorant");

std::unique_ptr<Database::Transaction> beginTransaction(const char *function)
{
    return Database::beginTransaction(gConnection, function, lcLibrary);
}

bool commit(Database::Transaction &transaction, const char *function)
{
    return Database::commitTransaction(transaction, function, lcLibrary);
}

bool imageRowExists(int imageId)
{
    return Database::Util::isValidDatabaseID(
        QStringLiteral("velmorant"), QStringLiteral("images"), QStringLiteral("image_id"), imageId);
}

bool fileRowExists(int fileId)
{
    return Database::Util::isValidDatabaseID(
        QStringLiteral("velmorant"), QStringLiteral("files"), QStringLiteral("file_id"), fileId);
}

// Refuses an id of 0 or less with a warning, so that no statement asks for a row that cannot be.
bool validId(int id, const char *function)
{
    if (Database::Util::isValidDatabaseID(id))
        return true;
    qCWarning(lcLibrary) << function << "invalid id" << id;
    return false;
}

// The file's asset becomes the image's: a copy of it of kind image, with the image's own
// thumbnail, comments and custom fields laid over it, written back.
bool mergeFileAsset(Qorm::ImageEssenceData &image)
{
    const Qorm::AssetData &own = image.assetData();
    Qorm::AssetData merged = image.fileData().assetData();
    merged.setAssetDataType(Qorm::ImageAssetType);
    if (!own.thumbnail().isNull())
        merged.setThumbnail(own.thumbnail());
    if (!own.comments().isEmpty())
        merged.setComments(own.comments());
    const QMap<QString, QVariant> custom = own.customData();
    for (auto it = custom.cbegin(); it != custom.cend(); ++it)
        merged.setCustomData(it.key(), it.value());
    image.setAssetData(merged);
    if (SQL::Asset::updateAsset(image.assetData(), false) == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::ImageEssence: failed to make the file's asset an image asset"
                             << image.assetData().assetID();
        return false;
    }
    return true;
}

// The row of the record, its new id in the record and its asset, and the asset's link to it.
bool insertRow(Qorm::ImageEssenceData &image, const char *failure)
{
    const QList<Qorm::ImageEssenceDataField> fields = ImageEssence::imageEssenceDataFields();
    QStringList columns;
    QList<QVariant> values;
    for (const Qorm::ImageEssenceDataField field : fields) {
        columns << ImageEssence::dbFieldName(field);
        values << ImageEssence::toDBValue(image, field);
    }
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.images (%1) VALUES (%2)")
                .arg(columns.join(QStringLiteral(", ")), Database::Util::positionalBindingString(uint(fields.size()))),
            gConnection, values, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << failure;
        return false;
    }
    image.setEssenceID(id);
    image.assetData().setImageID(id);
    if (!SQL::Asset::ensureAssetImageLinks(image.fileID(), image.assetData().assetID(), id)) {
        qCWarning(lcLibrary) << failure << "- the asset link failed" << image.fileID() << image.assetData().assetID();
        return false;
    }
    return true;
}

// Writes the image's asset after its row; an image without asset and without changes to one has
// nothing to write.
bool writeAsset(Qorm::AssetData &asset)
{
    if (!asset.isValid() && !asset.isDirty())
        return true;
    return SQL::Asset::updateAsset(asset, false) != Database::Util::UpdateFailed;
}

} // namespace

QString ImageEssence::dbFieldName(Qorm::ImageEssenceDataField field)
{
    switch (field) {
    case Qorm::ImageEssenceImageID:
        return QStringLiteral("image_id");
    case Qorm::ImageEssenceFileID:
        return QStringLiteral("file_id");
    case Qorm::ImageEssenceAssetID:
        return QStringLiteral("asset_id");
    case Qorm::ImageEssenceThumbnail:
        return QStringLiteral("thumbnail");
    case Qorm::ImageEssenceWidth:
        return QStringLiteral("width");
    case Qorm::ImageEssenceHeight:
        return QStringLiteral("height");
    }
    qCWarning(lcLibrary) << "Don't know field name for " << int(field);
    return QString();
}

QList<Qorm::ImageEssenceDataField> ImageEssence::imageEssenceDataFields()
{
    return {Qorm::ImageEssenceImageID, Qorm::ImageEssenceFileID, Qorm::ImageEssenceAssetID, Qorm::ImageEssenceWidth,
        Qorm::ImageEssenceHeight, Qorm::ImageEssenceThumbnail};
}

QVariant ImageEssence::toDBValue(Qorm::ImageEssenceData &image, Qorm::ImageEssenceDataField field)
{
    switch (field) {
    case Qorm::ImageEssenceImageID:
        return image.essenceID() < 0 ? QVariant(QVariant::Int) : QVariant(image.essenceID());
    case Qorm::ImageEssenceFileID:
        return image.fileID();
    case Qorm::ImageEssenceAssetID:
        return image.assetData().assetID();
    case Qorm::ImageEssenceThumbnail:
        return image.previewThumbnailID();
    case Qorm::ImageEssenceWidth:
        return image.frameSize().width();
    case Qorm::ImageEssenceHeight:
        return image.frameSize().height();
    }
    qCWarning(lcLibrary) << "Can't convert to database value " << int(field);
    return QVariant();
}

bool ImageEssence::fromDBValue(Qorm::ImageEssenceData &image, const QVariant &value, Qorm::ImageEssenceDataField field)
{
    // A size of the null frame size (-1 x -1) keeps its other side at 0, not -1.
    const auto side = [](int number) { return std::max(0, number); };
    switch (field) {
    case Qorm::ImageEssenceImageID:
        image.setEssenceID(value.toInt());
        return true;
    case Qorm::ImageEssenceFileID:
        image.setFileID(value.toInt());
        return true;
    case Qorm::ImageEssenceAssetID:
        break;
    case Qorm::ImageEssenceThumbnail:
        image.setPreviewThumbnailID(Database::Util::toString(value));
        return true;
    case Qorm::ImageEssenceWidth:
        image.setFrameSize(Media::FrameSize(side(value.toInt()), side(image.frameSize().height())));
        return true;
    case Qorm::ImageEssenceHeight:
        image.setFrameSize(Media::FrameSize(side(image.frameSize().width()), side(value.toInt())));
        return true;
    }
    qCWarning(lcLibrary) << "Can't convert from database value " << int(field) << false;
    return false;
}

bool ImageEssence::createEx(Qorm::ImageEssenceData &image, bool &assetCreated)
{
    const auto transaction = beginTransaction("SQL::ImageEssence::createEx:");
    if (!transaction)
        return false;
    const Qorm::ImageEssenceData before = image;
    const auto fail = [&image, &before] {
        image = before;
        return false;
    };

    Qorm::FileData &file = image.fileData();
    if (!image.assetData().uuid().isNull() && file.assetData().uuid().isNull())
        file.setAssetData(image.assetData());
    if (!SQL::FileData::ensureFileExists(file)) {
        qCWarning(lcLibrary) << "SQL::ImageEssence::createEx - ensureFileExists failed";
        return fail();
    }
    if (!Database::Util::isValidDatabaseID(image.fileID()))
        image.setFileID(file.fileID());

    Qorm::AssetData found;
    const int ownAssetId = image.assetData().assetID();
    if (Database::Util::isValidDatabaseID(ownAssetId))
        found = SQL::Asset::getAsset(ownAssetId, true);
    if (!found.isValid() && !image.assetData().uuid().isNull())
        found = SQL::Asset::getAsset(image.assetData().uuid(), true);
    if (!found.isValid() && Database::Util::isValidDatabaseID(ownAssetId)) {
        qCWarning(lcLibrary) << "SQL::ImageEssence::createEx - no asset has the id" << ownAssetId;
        return fail();
    }
    if (found.isValid() && !found.isImageEntry()) {
        if (!found.isFileEntry()) {
            qCWarning(lcLibrary) << "SQL::ImageEssence::createEx - existing asset data is not file or image.";
            return fail();
        }
        if (found.assetID() != file.assetData().assetID()) {
            qCWarning(lcLibrary)
                << "SQL::ImageEssence::createEx - existing file asset data does not match image asset data";
            return fail();
        }
        found = Qorm::AssetData();
    }

    bool created = false;
    if (found.isValid()) {
        image.setAssetData(found);
    } else if (file.assetData().isValid()) {
        if (!mergeFileAsset(image))
            return fail();
    } else {
        created = true;
        image.assetData().setAssetDataType(Qorm::ImageAssetType);
        if (!SQL::Asset::createAsset(image.assetData())) {
            qCWarning(lcLibrary) << "SQL::ImageEssence::createEx - failed to create the image's asset";
            return fail();
        }
    }

    QList<Qorm::LocationData> locations = image.fileLocationData().mediaSpaceLocations();
    if (!locations.isEmpty()) {
        for (Qorm::LocationData &location : locations)
            location.setFileID(file.fileID());
        if (!SQL::MediaSpace::ensureMediaSpaceLocationsExist(locations))
            return fail();
        image.fileLocationData().setMediaSpaceLocations(locations);
    }

    const int existing = imageIdFromAssetAndFile(image.assetData().assetID(), file.fileID());
    if (Database::Util::isValidDatabaseID(existing)) {
        qCWarning(lcLibrary) << "Found existing image with same asset id and file id";
        Qorm::ImageEssenceData stored = getImageEssence(existing, true);
        if (!stored.isValid() || !commit(*transaction, "SQL::ImageEssence::createEx:"))
            return fail();
        image = stored;
        assetCreated = assetCreated || created;
        return true;
    }

    if (!insertRow(image, "SQL::Image::createEx to exec video essence insert query")
        || !commit(*transaction, "SQL::ImageEssence::createEx:"))
        return fail();
    assetCreated = assetCreated || created;
    return true;
}

bool ImageEssence::createImageEssence(Qorm::ImageEssenceData &image)
{
    if (!validId(image.fileID(), "SQL::Image::createImage: no file:"))
        return false;
    if (!fileRowExists(image.fileID())) {
        qCWarning(lcLibrary) << "SQL::Image::createImage: no file has the id" << image.fileID();
        return false;
    }
    const auto transaction = beginTransaction("SQL::Image::createImage:");
    if (!transaction)
        return false;
    const Qorm::ImageEssenceData before = image;
    const auto fail = [&image, &before] {
        image = before;
        return false;
    };

    Qorm::AssetData &asset = image.assetData();
    if (asset.assetID() == -1) {
        if (image.fileData().assetData().assetID() < 1) {
            asset.setAssetDataType(Qorm::ImageAssetType);
            if (!SQL::Asset::createAsset(asset)) {
                qCWarning(lcLibrary) << "SQL::Image::createImage: failed to create the image's asset";
                return fail();
            }
        } else if (!mergeFileAsset(image)) {
            return fail();
        }
    } else {
        asset.setAssetDataType(Qorm::ImageAssetType);
        if (SQL::Asset::updateAsset(asset, false) == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "SQL::Image::createImage: failed to write the image's asset" << asset.assetID();
            return fail();
        }
    }
    if (!insertRow(image, "SQL::Image::createImage to exec video essence insert query")
        || !commit(*transaction, "SQL::Image::createImage:"))
        return fail();
    return true;
}

Qorm::ImageEssenceData ImageEssence::getImageEssence(int imageId, bool fillDefaults)
{
    if (!validId(imageId, "SQL::ImageInfo::getImage:"))
        return Qorm::ImageEssenceData();
    const QList<Qorm::ImageEssenceDataField> fields = imageEssenceDataFields();
    QStringList columns;
    for (const Qorm::ImageEssenceDataField field : fields)
        columns << dbFieldName(field);
    const QList<QVariant> values = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT %1 FROM velmorant.images WHERE image_id = ?").arg(columns.join(QLatin1Char(','))),
        gConnection, fields.size(), {imageId});
    if (values.size() != fields.size()) {
        qCWarning(lcLibrary) << "SQL::ImageInfo::getImage: incorrect number of values" << imageId;
        return Qorm::ImageEssenceData();
    }
    Qorm::ImageEssenceData image;
    int assetId = 0;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i) == Qorm::ImageEssenceAssetID)
            assetId = values.at(i).toInt();
        else
            fromDBValue(image, values.at(i), fields.at(i));
    }
    if (Database::Util::isValidDatabaseID(assetId))
        image.setAssetData(SQL::Asset::getAsset(assetId, fillDefaults));
    image.clearDirty();
    return image;
}

Qorm::ImageEssenceData ImageEssence::getImageEssenceWithFileLocation(int imageId, bool fillDefaults)
{
    Qorm::ImageEssenceData image = getImageEssence(imageId, fillDefaults);
    if (image.essenceID() == imageId)
        image.setFileLocationData(SQL::FileLocation::getFileLocationWithoutAssetData(image.fileID()));
    return image;
}

Database::Util::UpdateResult ImageEssence::updateImageEssence(Qorm::ImageEssenceData &image)
{
    QList<int> marked = image.dirty().values();
    if (marked.isEmpty())
        return Database::Util::Unchanged;
    if (!validId(image.essenceID(), "SQL::Image::updateImage - failed to update:"))
        return Database::Util::UpdateFailed;
    std::sort(marked.begin(), marked.end());
    QStringList assignments;
    QList<QVariant> values;
    for (const int number : qAsConst(marked)) {
        const auto field = Qorm::ImageEssenceDataField(number);
        // The asset link is updateImageEssenceAssetData's to write.
        if (field == Qorm::ImageEssenceAssetID || dbFieldName(field).isNull())
            continue;
        assignments << dbFieldName(field) + QStringLiteral("=?");
        values << toDBValue(image, field);
    }

    const auto transaction = beginTransaction("SQL::Image::updateImage:");
    if (!transaction)
        return Database::Util::UpdateFailed;
    const Qorm::AssetData assetBefore = image.assetData();
    const auto fail = [&image, &assetBefore] {
        image.setAssetData(assetBefore);
        return Database::Util::UpdateFailed;
    };

    UpdateResult result = Database::Util::Unchanged;
    if (!assignments.isEmpty()) {
        values << image.essenceID();
        result = Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.images SET %1 WHERE ( image_id=?)")
                                                        .arg(assignments.join(QStringLiteral(", "))),
            gConnection, values);
        if (result == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "SQL::Image::updateImage - failed to update";
            return fail();
        }
    }
    // Nothing changed may also mean that the row is gone: then nothing was written.
    if (result == Database::Util::Unchanged && !imageRowExists(image.essenceID())) {
        qCWarning(lcLibrary) << "SQL::Image::updateImage - failed to update: no image has the id" << image.essenceID();
        return fail();
    }
    if (result == Database::Util::Updated)
        image.assetData().setModified(true);
    if (!writeAsset(image.assetData())) {
        qCWarning(lcLibrary) << "SQL::Image::updateImage - failed to update the asset" << image.assetData().assetID();
        return fail();
    }
    if (!commit(*transaction, "SQL::Image::updateImage:"))
        return fail();
    image.clearDirty();
    return result;
}

Database::Util::UpdateResult ImageEssence::updateImageEssenceAssetData(Qorm::ImageEssenceData &image)
{
    if (!validId(image.essenceID(), "SQL::Image::updateImage - failed to update: image:")
        || !validId(image.assetData().assetID(), "SQL::Image::updateImage - failed to update: asset:"))
        return Database::Util::UpdateFailed;
    const auto transaction = beginTransaction("SQL::Image::updateImageAssetData:");
    if (!transaction)
        return Database::Util::UpdateFailed;
    const Qorm::AssetData assetBefore = image.assetData();
    const auto fail = [&image, &assetBefore] {
        image.setAssetData(assetBefore);
        return Database::Util::UpdateFailed;
    };

    const UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE velmorant.images SET asset_id=? WHERE ( image_id=?)"), gConnection,
        {image.assetData().assetID(), image.essenceID()});
    if (result == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Image::updateImage - failed to update";
        return fail();
    }
    if (result == Database::Util::Unchanged && !imageRowExists(image.essenceID())) {
        qCWarning(lcLibrary) << "SQL::Image::updateImage - failed to update: no image has the id" << image.essenceID();
        return fail();
    }
    if (result == Database::Util::Updated)
        image.assetData().setModified(true);
    image.assetData().setAssetDataType(Qorm::ImageAssetType);
    if (SQL::Asset::updateAsset(image.assetData(), false) == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Image::updateImage - failed to update the asset" << image.assetData().assetID();
        return fail();
    }
    if (!commit(*transaction, "SQL::Image::updateImageAssetData:"))
        return fail();
    return result;
}

bool ImageEssence::deleteImageEssenceMetadata(int imageId)
{
    if (!validId(imageId, "SQL::Image::deleteImage - failed to remove image from velmorant database:"))
        return false;
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.images WHERE( image_id=?)"), gConnection, {imageId})) {
        qCWarning(lcLibrary) << "SQL::Image::deleteImage - failed to remove image from velmorant database";
        return false;
    }
    return true;
}

bool ImageEssence::deleteImageEssenceMetadata(const Qorm::ImageEssenceData &image)
{
    if (!validId(image.essenceID(), "SQL::Image::deleteImage - failed to remove image from velmorant database:"))
        return false;
    const auto transaction = beginTransaction("SQL::Image::deleteImage:");
    if (!transaction)
        return false;
    const int assetId = image.assetData().assetID();
    if (Database::Util::isValidDatabaseID(assetId) && !SQL::Asset::deleteAsset(assetId)) {
        qCWarning(lcLibrary) << "SQL::Image::deleteImage - failed to remove the image's asset" << assetId;
        return false;
    }
    return deleteImageEssenceMetadata(image.essenceID()) && commit(*transaction, "SQL::Image::deleteImage:");
}

Qorm::AssetData ImageEssence::assetDetails(int imageId, bool fillDefaults)
{
    if (!validId(imageId, "SQL::Image::assetDetails:"))
        return Qorm::AssetData();
    const int assetId = querySingleInt(
        QStringLiteral("SELECT asset_id FROM velmorant.images WHERE image_id = ?"), gConnection, {imageId});
    if (!Database::Util::isValidDatabaseID(assetId))
        return Qorm::AssetData();
    return SQL::Asset::getAsset(assetId, fillDefaults);
}

int ImageEssence::imageIdFromAssetAndFile(int assetId, int fileId)
{
    if (!validId(assetId, "SQL::Image::imageIdFromAssetAndFile: asset:")
        || !validId(fileId, "SQL::Image::imageIdFromAssetAndFile: file:"))
        return -1;
    return querySingleInt(QStringLiteral("SELECT image_id FROM velmorant.images WHERE file_id=? AND asset_id=?"),
        gConnection, {fileId, assetId});
}

int ImageEssence::imageIdForEssenceFile(int fileId)
{
    if (!validId(fileId, "SQL::Image::imageIdForEssenceFile:"))
        return -1;
    return querySingleInt(
        QStringLiteral("SELECT image_id FROM velmorant.images WHERE file_id=?"), gConnection, {fileId});
}

int ImageEssence::imageIdForAssetID(int assetId)
{
    if (!validId(assetId, "SQL::Image::imageIdForAssetID:"))
        return -1;
    return querySingleInt(
        QStringLiteral("SELECT image_id FROM velmorant.images WHERE asset_id=?"), gConnection, {assetId});
}

bool ImageEssence::isNonPrimaryImageSequenceFrame(int fileId)
{
    if (!validId(fileId, "SQL::Image::isNonPrimaryImageSequenceFrame:"))
        return false;
    return querySingleInt(QStringLiteral("SELECT position FROM velmorant.link_video_essence_frames WHERE file_id=?"),
               gConnection, {fileId})
        > 0;
}

int ImageEssence::clipIDForImageSequenceFrame(int fileId)
{
    if (!validId(fileId, "SQL::Image::clipIDForImageSequenceFrame:"))
        return 0;
    return querySingleInt(QStringLiteral("SELECT clip_id FROM velmorant.link_video_essence_frames WHERE file_id=?"),
        gConnection, {fileId});
}

} // namespace SQL
