#pragma once

#include "media/encodings/BitDepth.h"

class QString;

namespace Media {

// "1-bit", "5-bit", "8-bit", "10-bit", "12-bit", "16-bit"; "?-bit" for any other depth.
QString stringFromBitDepth(const BitDepth &depth);
// The depth those texts name, ignoring case; 8 with a warning for any other text.
BitDepth bitDepthFromString(const QString &text);

} // namespace Media
