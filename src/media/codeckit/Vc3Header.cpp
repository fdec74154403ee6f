/*
 * Checks a coding unit's prefix, then picks the frame's size, depth and flags from fixed byte
 * offsets; values of several bytes are big-endian.
 */
#include "media/codeckit/Vc3Header.h"

namespace Media {
namespace CodecKit {

namespace {

uint32_t read16(const uint8_t *data)
{
    return uint32_t(data[0]) << 8 | data[1];
}

uint32_t read32(const uint8_t *data)
{
    return read16(data) << 16 | read16(data + 2);
}

// Reads five bytes without a size check, which is left to the caller.
bool knownPrefix(const uint8_t *data)
{
    if (data[0] != 0 || data[1] != 0)
        return false;
    const uint32_t headerSize = read16(data + 2);
    // 1: DNxHD; 2: DNxHD 4:4:4; 3: DNxHR, whose header size may vary in steps of four.
    if (data[4] == 1 || data[4] == 2)
        return headerSize == 0x280;
    return data[4] == 3 && headerSize >= 0x280 && headerSize <= 0x2170 && headerSize % 4 == 0;
}

} // namespace

bool readVc3Header(const uint8_t *data, size_t size, Vc3Header *header)
{
    // The size test has to come before knownPrefix, and the reads below, up to offset 0x2C, rely
    // on it too.
    if (!data || !header || size < Vc3HeaderBytes || !knownPrefix(data))
        return false;
    Vc3Header read;
    read.interlaced = (data[5] & 0x02) != 0;
    read.secondField = read.interlaced && (data[5] & 0x01) != 0;
    // An interlaced unit stores the height of one field, so 540 becomes 1080.
    read.height = read16(data + 0x18) * (read.interlaced ? 2 : 1);
    read.width = read16(data + 0x1A);
    // The depth code is the top three bits of the byte: 0x58 >> 5 is 2, so 10 bits.
    switch (data[0x21] >> 5) {
    case 1:
        read.bitDepth = 8;
        break;
    case 2:
        read.bitDepth = 10;
        break;
    case 3:
        read.bitDepth = 12;
        break;
    default:
        read.bitDepth = 0;
        break;
    }
    read.compressionId = read32(data + 0x28);
    read.is444 = ((data[0x2C] >> 6) & 1) != 0;
    *header = read;
    return true;
}

} // namespace CodecKit
} // namespace Media
