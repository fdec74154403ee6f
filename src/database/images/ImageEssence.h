#pragma once

namespace SQL {

// The image table of the asset database (velmorant.images), by static operations that run on
// the calling thread's connection and keep nothing between calls.
class ImageEssence
{
public:
    ImageEssence() = delete;

    // The image of the asset; -1 when none. Several images of one asset give the first the
    // database lists, with a warning.
    static int imageIdForAssetID(int assetId);
};

} // namespace SQL
