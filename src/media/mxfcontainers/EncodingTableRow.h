#pragma once

#include "media/encodings/VideoEncoding.h"
#include "media/mxf/Key.h"
#include "util/core/Maybe.h"

namespace Media {

// One row of an essence-key table: the picture coding label (or Avid resolution id) it answers,
// the catalogue encoding it gives, and what else the file must agree with.
struct EncodingTableRow
{
    // May be the null key: such a row answers a descriptor without a coding label.
    Mxf::Key key;
    // The null encoding ends a table.
    VideoEncoding encoding;
    // 0: none. Otherwise the file's id must be this one, and it answers the row also when the
    // label differs.
    int avidResolutionId = 0;
    // When present, the file's component depth must be present and equal.
    Maybe<int> componentDepth;
    // The file's layout (progressive or interlaced) must agree with the encoding's dominance.
    bool checkDominance = false;
    // The packet reader's constant packet size must agree with the encoding's byte count.
    bool checkByteCount = false;
};

} // namespace Media
