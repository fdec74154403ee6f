#pragma once

#include <cstddef>
#include <cstdint>

namespace Media {
namespace CodecKit {

// What the header of a VC-3 (DNxHD, DNxHR) coding unit says.
struct Vc3Header
{
    uint32_t compressionId = 0;
    uint32_t width = 0;
    uint32_t height = 0; // of the frame: twice the field's for interlaced units
    uint32_t bitDepth = 0; // 8, 10 or 12; 0 for a depth code of no known depth
    bool interlaced = false;
    bool secondField = false;
    bool is444 = false;
};

// The bytes readVc3Header needs, up to the byte that holds the 4:4:4 flag.
constexpr size_t Vc3HeaderBytes = 0x2D;

// Reads the header at data; false when the bytes are too few or the prefix is no VC-3 header's
// (the DNxHD prefix, its 4:4:4 form, or the DNxHR prefix with its header size).
bool readVc3Header(const uint8_t *data, size_t size, Vc3Header *header);

} // namespace CodecKit
} // namespace Media
