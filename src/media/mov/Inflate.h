#pragma once

// Inflating the zlib-compressed movie header (internal to this library).

#include "util/binary/Reader.h"

namespace Mov {

enum class InflateResult { Inflated, NotZlib, TooLarge };

// The bytes of Qt's compressed form (a 32-bit big-endian length, then a zlib stream) from the
// reader's position to its section's end. The stated length only sizes the first buffer: the
// stream is read and inflated a piece at a time, and more than limit bytes out is refused.
// Empty unless the result is Inflated.
QByteArray inflateCompressed(Binary::Reader reader, int limit, InflateResult &result);

} // namespace Mov
