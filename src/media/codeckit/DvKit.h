#pragma once

#include <cstdint>

namespace Media {
namespace CodecKit {

// The DV decoder's information record (DVGetInfoEx). The caller sets size to the record's size
// and zeroes the rest.
struct DvInfo
{
    uint32_t size = sizeof(DvInfo);
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t aspectNumerator = 0; // the display aspect ratio, 4:3 or 32:18 in SD, 16:9 in HD
    uint32_t aspectDenominator = 0;
    uint32_t frameBytes = 0;
    uint32_t reserved6 = 0;
    uint32_t rateCode = 0; // 0x25 for 625/50 systems, 0x30 for 525/60; 720p: 0x50 and 0x60
    uint32_t reserved8[6] = {};
    uint32_t progressive = 0;
    uint32_t reserved15[2] = {};
    uint32_t formatCode = 0; // 1 consumer DV25, 2 DVCPRO25, 3 DV50, 4 DV100 720p, 5 DV100 1080
};
static_assert(sizeof(DvInfo) == 72, "the DV information record is 72 bytes");

// The extended record; only its size is set, by the caller.
struct DvInfoExtended
{
    uint32_t size = sizeof(DvInfoExtended);
    uint8_t reserved[312] = {};
};
static_assert(sizeof(DvInfoExtended) == 316, "the extended DV information record is 316 bytes");

struct DvDecoderHandle;

// A DV decoder (DV25, DV50, DVCPRO HD) for one thread at a time; null when it cannot be made.
DvDecoderHandle *DVNewDec();
void DVDoneDec(DvDecoderHandle *decoder);

// Describes the DV frame at source from its header; 0 on success, 1 for bytes that are no whole
// DV frame or a record too small. extended and flags may be null.
int DVGetInfoEx(const uint8_t *source, uint32_t sourceSize, DvInfo *info, DvInfoExtended *extended, int *flags);

// Decodes the frame into the caller's single-plane picture of the FourCC ("YUYV") at destination,
// width x height, stride bytes a line, writing nowhere else (a frame of another size is scaled
// into it). 1 when a picture was written, 0 when the frame does not decode, -1 for arguments that
// describe no picture. The reserved arguments are 0, 0 and null.
int DVDecompressBuffer(DvDecoderHandle *decoder, const uint8_t *source, uint32_t sourceSize, uint8_t *destination,
    int32_t stride, int32_t width, int32_t height, int32_t reserved, uint32_t fourcc, int32_t reservedFlags,
    void *reservedPointer);

} // namespace CodecKit
} // namespace Media
