#pragma once

#include "model/assets/AssetDatabaseLookups.h"

namespace Qorm {

// The live clips' lookups answered from the file and video essence tables, on the calling
// thread's connection.
class SqlAssetDatabaseLookups : public AssetDatabaseLookups
{
public:
    int fileID(const Hash &hash) const override;
    int clipIdForVideoEssenceFile(int fileId) const override;

    // Installs these lookups for the live clips.
    static void install();
};

} // namespace Qorm
