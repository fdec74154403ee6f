#pragma once

#include <cstddef>
#include <cstdint>

namespace Media {
namespace CodecKit {

// What the first DIF blocks of a DV frame say: the header block's system (525/60 or 625/50) and
// application id, and the VAUX source and source-control packs of the first sequence.
struct DifHeader
{
    bool is625Lines = false; // the header block's DSF bit
    uint8_t applicationId = 0; // APT: 0 for consumer DV (IEC 61834), 1 for DVCPRO (SMPTE 314M)
    bool haveSource = false;
    uint8_t videoType = 0; // the source pack's STYPE: 0 DV25, 4 DV50, 0x14 and 0x15 1080, 0x18 720p
    bool haveSourceControl = false;
    uint8_t displayMode = 0; // the source-control pack's DISP field
    bool interlaced = true; // its IL bit
    bool firstFieldFirst = false; // its FS bit
};

// The bytes readDifHeader needs: the header, two subcode and the first VAUX block.
constexpr size_t DifHeaderBytes = 6 * 80;

// Reads the header of the DV frame at data; false when the bytes are too few or the blocks are
// not a DV frame's first (a header block, then a VAUX block where the packs are).
bool readDifHeader(const uint8_t *data, size_t size, DifHeader *header);

// Whether the frame's picture is 16:9, as the source-control pack's display mode says (the
// consumer value 7 counts as well).
bool isWideScreen(const DifHeader &header);

} // namespace CodecKit
} // namespace Media
