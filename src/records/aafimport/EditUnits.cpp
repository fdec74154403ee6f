/*
 * Converts a count between frame rates in 128-bit integers without floating point, so that the
 * rounding is exact before the result is held to 64 bits.
 */
#include "records/aafimport/EditUnits.h"

#include <limits>

namespace AafImport {

qint64 unitsAtRate(qint64 count, const Media::FrameRate &from, const Media::FrameRate &to)
{
    if (!from.isValid() || !to.isValid())
        return count;
    if (from.numerator() == to.numerator() && from.denominator() == to.denominator())
        return count;
    // count * (from.den / from.num) seconds * (to.num / to.den) frames per second.
    const __int128 numerator = __int128(count) * from.denominator() * to.numerator();
    const __int128 denominator = __int128(from.numerator()) * to.denominator();
    const __int128 half = denominator / 2;
    // Halves round away from zero for both signs: 3 units from 50 to 25 fps give (75 + 25) / 50 =
    // 2, and -3 give -2.
    const __int128 rounded = numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
    if (rounded > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (rounded < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

} // namespace AafImport
