#pragma once

#include "database/assettable/Asset.h"
#include "database/core/DatabaseUtil.h"
#include "records/assets/AssetData.h"

#include <QString>
#include <QUuid>
#include <QVariant>

// The asset row that every catalogued item owns (velmorant.assets), its site link
// (velmorant.link_assets_sites) and its links to files, clips and images
// (velmorant.link_files_assets). The clip lookup and the revision raise live below, in
// database/assettable, for the capture reads. Static operations on the calling thread's
// connection; nothing is kept between calls.
//
// Writes of several statements run in one transaction (a savepoint of the caller's): a failed
// custom value, site link or vendor data write leaves nothing of the asset's write behind and is
// reported as a failure, with the record's marks kept.
namespace SQL::Asset {

// The column of a field; a null text (with a warning) for a field without one.
QString assetDatabaseFieldName(Qorm::AssetDataField field);
// The value to bind for a field: date-times in UTC, UUIDs without braces, an empty NLE id, a
// negative version and null version fields as NULL. Null (with a warning) for a field without a
// column.
QVariant toDBValue(const Qorm::AssetData &asset, Qorm::AssetDataField field);
// Stores a column value in the record through its setter; false (with a warning) for a field
// without a column.
bool fromDBValue(Qorm::AssetData &asset, Qorm::AssetDataField field, const QVariant &value);

// Inserts the row (a null UUID, a revision below 1 and an invalid last-modified time get their
// defaults first) with the custom values, the site link and the vendor data, all or nothing. On
// success the record has its new id, its site and stored vendor data and no marks; on failure it
// keeps the id and marks it had.
bool createAsset(Qorm::AssetData &asset);
// Writes the marked columns, custom values and vendor data and raises the revision, all or
// nothing. Revision and last-modified are written as the record holds them only with
// writeRevisionFields; otherwise their marks ask for a raise. Failed without a statement for an
// id of 0 or less; failed for an asset that has no row. Marks are cleared only on success.
Database::Util::UpdateResult updateAsset(Qorm::AssetData &asset, bool writeRevisionFields);
// Writes the marked custom values (onlyDirty) or every custom value of the record, all or none.
// Leaves the marks to the caller.
Database::Util::UpdateResult updateCustomMetadata(Qorm::AssetData &asset, bool onlyDirty);

// The row by id (preferred) or UUID; a basic load reads the row alone. A full load adds the
// custom values (fillDefaults: missing values as their type's default), the item id and the
// site, linking an asset without site to the local site. An empty record when nothing was read.
Qorm::AssetData getAssetHelper(int assetId, const QUuid &uuid, bool basic, bool fillDefaults);
Qorm::AssetData getAsset(const QUuid &uuid, bool fillDefaults);
Qorm::AssetData getAsset(const int &assetId, bool fillDefaults);
Qorm::AssetData getAssetBasic(const QUuid &uuid);
Qorm::AssetData getAssetBasic(const int &assetId);

// Deletes the asset's vendor data and its row together; site links, file links and custom
// values stay. False for an id of 0 or less.
bool deleteAsset(const int &assetId);

// The highest version in the collection; -1 for a null UUID and when none is above 0.
int getLatestVersionNumber(const QUuid &versionCollection);
// -1 when none.
int databaseIdFromUuid(const QUuid &uuid);
// Null when none.
QUuid uuidFromDatabaseId(const int &assetId);
// The asset of the item; -1 when none.
int idForFile(const int &fileId);
int idForImage(const int &imageId);
int idForSequence(const int &sequenceId);
// Unknown for an id of 0 or less (without a statement); -1 when the asset has no row.
Qorm::AssetDataType getAssetType(int assetId);
// A record with an id: whether that asset loads. Else one with a UUID takes the id of the asset
// that has it. Else the asset is created. Whether the record is then valid.
bool ensureAssetExists(Qorm::AssetData &asset);

// Links the asset to the site once; refused (false, with a warning) for ids of 0 or less and for
// an asset or site that has no row.
bool linkToSite(int assetId, int siteId);
// The first site linked to the asset; -1 when none.
int getSiteID(int assetId);
// The number of assets linked to the site; -1 when the count failed.
int getSiteAssetCount(int siteId);

// Makes sure the file has a link row to the asset and the clip or image (ids of 0 or less mean
// none): a new row when neither the clip nor the image has one and the file has no plain link,
// else the file's rows move to them. Refused for a file id of 0 or less, nothing to link to, and a
// file or asset that has no row.
bool ensureLinks(int fileId, int assetId, int clipId, int imageId);
// False without a statement when any id is 0 or less.
bool ensureAssetFileLinks(int fileId, int assetId);
bool ensureAssetClipLinks(int fileId, int assetId, int clipId);
bool ensureAssetImageLinks(int fileId, int assetId, int imageId);
// Whether link rows exist; a failed count reads as none.
bool haveLinkForFile(int fileId);
bool haveAssetLinkForFile(int fileId);
bool haveAssetLinkForPlainFile(int fileId);
bool haveValidAssetLinkForFile(int fileId);
bool haveAssetLinkForClip(int clipId);
bool haveAssetLinkForImage(int imageId);
bool haveValidAssetLinkForAsset(int assetId);
// The file of the clip's link row; -1 when none.
int fileIdForClip(const int &clipId);
// Removes the link of a file that becomes a secondary file of a clip or image sequence to its own
// asset, and that asset's row, together. True when the file has no asset; false (nothing
// removed) when its asset is already the primary one.
bool deleteSecondaryAssetForFile(int fileId, int primaryAssetId);

} // namespace SQL::Asset
