#include "database/images/ImageEssence.h"

#include "database/core/QueryHelpers.h"

namespace SQL {

int ImageEssence::imageIdForAssetID(int assetId)
{
    return querySingleInt(QStringLiteral("SELECT image_id FROM velmorant.images WHERE asset_id=?"),
        QStringLiteral("velmorant"), {assetId});
}

} // namespace SQL
