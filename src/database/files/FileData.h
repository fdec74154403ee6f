#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/assets/AssetData.h"
#include "records/assets/FileData.h"
#include "util/filehash/Hash.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace SQL {

// Access to the file table of the asset database (velmorant.files), by static operations that
// run on the calling thread's connection and keep nothing between calls. Writes of several
// statements run in one transaction (a savepoint of the caller's): on failure nothing of them
// stays and the record is left as it came.
class FileData
{
public:
    FileData() = delete;

    // All eight fields in column order.
    static QList<Qorm::FileField> fileInfoDataFields();
    // A null text (with a warning) for a number without a column.
    static QString dbFieldName(Qorm::FileField field);
    // Dates in UTC, the type as its lower-case standard suffix, asset ids of 0 or less as NULL; a
    // placeholder without hash gets a fresh made-up one on every call.
    static QVariant toDBValue(Qorm::FileField field, const Qorm::FileData &file);
    // Through the record's setter; false (with a warning) for the asset id and unknown numbers.
    static bool fromDBValue(const QVariant &value, Qorm::FileField field, Qorm::FileData &file);

    // The row with its fields and no marks, with the asset when withAsset; an empty record (file
    // id -1) for an id of 0 or less, no row or a malformed row.
    static Qorm::FileData getFileData(int fileId, bool withAsset, bool fillDefaults);
    static Qorm::FileData getFileData(int fileId, bool fillDefaults);
    static Qorm::FileData getFileDataWithoutAssetData(int fileId);
    static Qorm::FileData getFileData(const Qorm::Hash &hash, bool fillDefaults);
    static Qorm::FileData fileDataForAssetId(int assetId);
    static Qorm::AssetData assetDetails(int fileId, bool fillDefaults);
    // Empty bytes (with a warning) for an id of 0 or less.
    static QByteArray fileHash(int fileId);

    // The first online file name; null when none.
    static QString getFilename(int fileId);
    static QList<int> fileIdsForAssetId(int assetId);
    // The first file of the asset in the database's order; -1 when it has none.
    static int fileIdForAssetId(int assetId);
    // -1 when none or NULL.
    static int assetIdForFileId(int fileId);
    static int fileIDForLocationID(int mediaSpaceLocationId);
    // One id per online location of that name; empty for an empty name, without a statement.
    static QList<int> fileIdForFilename(const QString &fileName);
    static QList<int> fileIdForFilenameAndSize(const QString &fileName, long long size);
    static QSet<int> getPlaceholders();
    static QSet<int> getEmptyFiles();

    // The id of the file row whose hash is the hash's versioned text; -1 for an invalid hash
    // (without a query) and when no row holds it.
    static int fileID(const Qorm::Hash &hash);
    // The one file that the hashes of several versions identify. Rows found by an older hash are
    // rewritten to hold the newest one. Several real files resolve to the lowest file id; zero-size
    // stubs found beside a real file are folded into it: every row that names a stub (backups,
    // essences, images, frames, media-space, gone and archive locations, asset, AAF and project
    // links) moves to the real file and the stub row goes, all in one transaction. -1 for no
    // hash, no or malformed rows, only stubs, and invalid hashes (without a statement).
    static int fileID(const QList<Qorm::Hash> &hashes);

    // Inserts the row, or takes the row that holds the same hash when the insert fails; with
    // newAsset a file asset is made for a file that has none, and the file is linked to its asset.
    static bool createFileData(Qorm::FileData &file, bool newAsset);
    // Makes sure that the asset and the file row exist.
    static bool ensureFileExists(Qorm::FileData &file);
    // Writes the marked fields and raises the asset's revision when a column changed. Failed
    // without a statement for an id of 0 or less; unchanged without one when nothing is marked.
    static Database::Util::UpdateResult updateFileData(Qorm::FileData &file);
    // Points the row at the embedded asset and makes sure of the link row.
    static Database::Util::UpdateResult updateFileDataAssetData(Qorm::FileData &file);
    static bool linkToPrimaryAsset(int fileId, int assetId);
    // Deletes the row alone; false without a statement for an id of 0 or less.
    static bool removeFileData(int fileId);
    // Deletes the file's asset row (the file row stays).
    static bool deleteFileMetaData(const Qorm::FileData &file);

    // The placeholder file online in the media space at that folder and name; -1 when none.
    static int getMatchingPlaceholderFileId(
        const int &mediaSpaceId, const QString &path, const QString &fileName, Qt::CaseSensitivity sensitivity);
    static int getMatchingPlaceholderFileId(
        const int &mediaSpaceId, const QString &path, Qt::CaseSensitivity sensitivity);
};

} // namespace SQL
