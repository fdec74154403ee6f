#pragma once

#include "records/assets/FileLocationData.h"
#include "records/assets/LocationData.h"
#include "util/filehash/Hash.h"

#include <QList>

namespace SQL {

// A file record together with every place where the file lies or lay: its online, gone and
// archive media-space locations (SQL::MediaSpace) and its archive backups (SQL::Keb). Owns no
// table; static operations on the calling thread's connection.
class FileLocation
{
public:
    FileLocation() = delete;

    // The file with its asset, every location and its backups; empty without a statement for an
    // id of 0 or less.
    static Qorm::FileLocationData getFileLocation(int fileId);
    static Qorm::FileLocationData getFileLocationWithoutAssetData(int fileId);
    // The record with its online locations alone; empty without a statement for a record that is
    // not valid.
    static Qorm::FileLocationData getOnlineFileLocation(const Qorm::FileData &file);
    static Qorm::FileLocationData getOnlineFileLocation(const Qorm::Hash &hash);
    static Qorm::FileLocationData getOnlineFileLocation(int fileId);
    // The asset's file as getFileLocation gives it; an empty file record for an asset without one.
    static Qorm::FileLocationData fileLocationDataForAssetId(int assetId);
};

} // namespace SQL
