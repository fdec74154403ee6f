#pragma once

#include "util/filehash/Hash.h"

#include <memory>

namespace Qorm {

// What live clips ask of the asset database directly when they are made from local files.
// The table access lives in libraries above this one; one of them installs an implementation.
// Until then no file is known by its hash and no file leads to a clip.
class AssetDatabaseLookups
{
public:
    virtual ~AssetDatabaseLookups();

    // The id of the file row holding that hash; -1 when none.
    virtual int fileID(const Hash &hash) const = 0;
    // The clip of the file's video essence; -1 when none.
    virtual int clipIdForVideoEssenceFile(int fileId) const = 0;

    // Replaces the installed lookups (null removes them). Callers on other threads keep the
    // ones they fetched alive until they are done with them.
    static void install(std::shared_ptr<AssetDatabaseLookups> lookups);
    // Null when none are installed.
    static std::shared_ptr<AssetDatabaseLookups> installed();
};

} // namespace Qorm
