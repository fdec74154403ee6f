#pragma once

#include "media/pictures/ColorTable.h"
#include "util/binary/Reader.h"

namespace Mov {

// The palettes of palettised video sample descriptions: one stored in the description, or the
// QuickTime default for the depth.
class ColorTable
{
public:
    // A stored table at the reader's position (seed, flags, size less one, then the entries),
    // leaving the reader after what it read. Entries past the end of the data are black; a
    // size above 32766 gives no entries.
    static Media::ColorTable readFromStsd(Binary::Reader &reader);
    // The default table of depths 1, 2, 4 and 8 (colour) and 34, 36 and 40 (grey); an empty
    // table for any other depth.
    static Media::ColorTable defaultColorTable(int depth);
};

} // namespace Mov
