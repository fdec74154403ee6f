#pragma once

#include "util/mem/Section.h"

namespace Media {

// One plane of a picture: a view of the bytes from the first byte of line 0 to the end of the
// last line, the stride (full bytes per line) and the bytes of pixel data at the start of
// each line. It owns nothing: once the block behind it is freed it reads as null.
class Plane
{
public:
    Plane();
    // A section that is not a whole number of strides is taken with a warning; the partial
    // line at its end does not count.
    Plane(const Mem::Section &memory, int fullBytesPerLine, int validBytesPerLine);

    bool isNull() const { return m_memory.isNull(); }
    int fullBytesPerLine() const { return m_fullBytesPerLine; }
    int validBytesPerLine() const { return m_validBytesPerLine; }
    bool isClosePacked() const { return m_fullBytesPerLine == m_validBytesPerLine; }
    int lineCount() const;
    // The valid bytes of line n; a line outside the plane is cut to it by the memory layer.
    Mem::Section line(int n) const;
    Mem::Section mem() const { return m_memory; }
    Plane withValidByteCount(int validBytesPerLine) const;

    // Line copies, destination first. A line is copied only when the destination's and the
    // source's lengths agree; otherwise the memory layer warns and the line stays as it was.
    // Source lines cut to the destination's valid bytes (a wider source loses its right edge).
    static void copyAllowingRightCrop(
        const Plane &destination, int firstDestinationLine, const Plane &source, int firstSourceLine, int lineCount);
    static void copy(
        const Plane &destination, int firstDestinationLine, const Plane &source, int firstSourceLine, int lineCount);
    // Every source line n into destination line n.
    static void copy(const Plane &destination, const Plane &source);
    // Lines 0 and 1, 2 and 3 … swapped; with an odd count the last line is not copied.
    static void copySwappingLines(const Plane &destination, const Plane &source);
    // Destination line i from source line 2i (first field) or 2i + 1. Stops at the last whole
    // source line and copies no more of a line than the source holds.
    static void copyOneField(const Plane &destination, const Plane &source, bool firstField);
    // A rectangle of byteCount bytes by lineCount lines, in bands on the global thread pool.
    static void copyAllowingCrop(const Plane &destination, int firstDestinationLine, int firstDestinationByte,
        const Plane &source, int firstSourceLine, int firstSourceByte, int lineCount, int byteCount);

private:
    Mem::Section m_memory;
    int m_fullBytesPerLine;
    int m_validBytesPerLine;
};

} // namespace Media
