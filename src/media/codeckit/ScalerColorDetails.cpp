/*
 * Reads a scaler's present colour details, replaces the ranges and tables that the arguments name,
 * and writes the full set back, because libswscale takes them in one call.
 */
#include "media/codeckit/ScalerColorDetails.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace Media {
namespace CodecKit {

void setScalerColorDetails(
    SwsContext *scaler, bool sourceYuv, bool sourceFull, bool destinationYuv, bool destinationFull, const int *matrix)
{
    int *inverseTable = nullptr;
    int *table = nullptr;
    int sourceRange = 0;
    int destinationRange = 0;
    int brightness = 0;
    int contrast = 1 << 16;
    int saturation = 1 << 16;
    if (sws_getColorspaceDetails(
            scaler, &inverseTable, &sourceRange, &table, &destinationRange, &brightness, &contrast, &saturation)
        < 0) {
        // Without readable details both sides get the default coefficients, and the neutral values
        // above stand: brightness 0, contrast and saturation 1 << 16, which is 1.0 in 16.16 fixed
        // point.
        inverseTable = const_cast<int *>(sws_getCoefficients(SWS_CS_DEFAULT));
        table = inverseTable;
    }
    if (matrix) {
        inverseTable = const_cast<int *>(matrix);
        table = inverseTable;
    }
    if (sourceYuv)
        sourceRange = sourceFull ? 1 : 0;
    if (destinationYuv)
        destinationRange = destinationFull ? 1 : 0;
    sws_setColorspaceDetails(
        scaler, inverseTable, sourceRange, table, destinationRange, brightness, contrast, saturation);
}

} // namespace CodecKit
} // namespace Media
