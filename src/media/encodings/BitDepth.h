#pragma once

#include <QtGlobal>

namespace Media {

// Bits per sample; the value is the number of bits.
enum BitDepth : qint32 {
    BitDepth1 = 1,
    BitDepth5 = 5,
    BitDepth8 = 8,
    BitDepth10 = 10,
    BitDepth12 = 12,
    BitDepth16 = 16
};

} // namespace Media
