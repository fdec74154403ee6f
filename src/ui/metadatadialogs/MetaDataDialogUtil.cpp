#include "ui/metadatadialogs/MetaDataDialogUtil.h"

#include "model/entries/AssetEntry.h"

bool areAllClips(const QList<AssetEntry> &entries)
{
    for (const AssetEntry &entry : entries) {
        if (!entry.hasValidClip())
            return false;
    }
    return true;
}
