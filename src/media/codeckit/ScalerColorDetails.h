#pragma once

struct SwsContext;

namespace Media {
namespace CodecKit {

// Sets a libswscale context's sample ranges: full or legal on its YCbCr sides, RGB sides keeping
// theirs; with a matrix (libswscale coefficients) also the YCbCr matrix of both sides. The
// rest of its colour details stays as it is.
void setScalerColorDetails(SwsContext *scaler, bool sourceYuv, bool sourceFull, bool destinationYuv,
    bool destinationFull, const int *matrix = nullptr);

} // namespace CodecKit
} // namespace Media
