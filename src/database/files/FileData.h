#pragma once

#include "util/filehash/Hash.h"

namespace SQL {

// Access to the file table of the asset database (velmorant.files), by static operations that
// run on the calling thread's connection and keep nothing between calls.
class FileData
{
public:
    FileData() = delete;

    // The id of the file row whose hash is the hash's versioned text; -1 for an invalid hash
    // (without a query) and when no row holds it.
    static int fileID(const Qorm::Hash &hash);
    // The first file of the asset in the database's order; -1 when it has none.
    static int fileIdForAssetId(int assetId);
};

} // namespace SQL
