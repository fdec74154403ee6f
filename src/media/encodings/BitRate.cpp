#include "media/encodings/BitRate.h"

#include <cmath>
#include <limits>

namespace Media {

int BitRate::asIntBit() const
{
    const double bits = std::trunc(m_mbit * 1000000.0);
    if (std::isnan(bits))
        return 0;
    // Converting a double outside the int range is undefined behaviour.
    if (bits >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (bits <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(bits);
}

} // namespace Media
