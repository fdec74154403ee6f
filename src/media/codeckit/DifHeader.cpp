/*
 * Reads picture facts from fixed byte positions in the first six 80-byte blocks of a DV frame,
 * after checking that the blocks there are of the expected types. isWideScreen then judges the
 * filled record without going back to the bytes.
 */
#include "media/codeckit/DifHeader.h"

namespace Media {
namespace CodecKit {

namespace {

constexpr size_t BlockBytes = 80;
constexpr size_t PackBytes = 5;
// The first VAUX block's packs start after its three ID bytes and 45 bytes of other packs.
constexpr size_t SourcePack = 5 * BlockBytes + 48;
// 448 + 5 = 453; the furthest byte read is 456, inside the 480 that readDifHeader demands.
constexpr size_t SourceControlPack = SourcePack + PackBytes;

uint8_t sectionType(const uint8_t *block)
{
    // The type is the top three bits: 0x3F gives 1, 0x56 gives 2.
    return block[0] >> 5;
}

} // namespace

bool readDifHeader(const uint8_t *data, size_t size, DifHeader *header)
{
    if (!data || !header || size < DifHeaderBytes)
        return false;
    // Section types: 0 header, 1 subcode, 2 VAUX.
    if (sectionType(data) != 0 || sectionType(data + BlockBytes) != 1 || sectionType(data + 5 * BlockBytes) != 2)
        return false;
    // A pack whose id byte does not match leaves its defaults standing, such as interlaced, with
    // its have flag false.
    DifHeader read;
    read.is625Lines = (data[3] & 0x80) != 0;
    read.applicationId = data[4] & 0x07;
    if (data[SourcePack] == 0x60) {
        read.haveSource = true;
        read.videoType = data[SourcePack + 3] & 0x1F;
    }
    if (data[SourceControlPack] == 0x61) {
        read.haveSourceControl = true;
        read.displayMode = data[SourceControlPack + 2] & 0x07;
        read.firstFieldFirst = (data[SourceControlPack + 3] & 0x40) != 0;
        read.interlaced = (data[SourceControlPack + 3] & 0x10) != 0;
    }
    *header = read;
    return true;
}

bool isWideScreen(const DifHeader &header)
{
    // Without the source-control pack the answer is no. Display mode 7 counts only with
    // application id 0, so 7 with id 1 is not wide.
    return header.haveSourceControl
        && (header.displayMode == 2 || (header.applicationId == 0 && header.displayMode == 7));
}

} // namespace CodecKit
} // namespace Media
