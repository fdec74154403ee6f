#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Media {
namespace CodecKit {

// One message of an HEVC SEI unit: its type and its payload, without emulation prevention bytes.
struct HevcSeiMessage
{
    uint32_t payloadType = 0;
    std::vector<uint8_t> payload;
};

constexpr uint32_t HevcSeiDecodedPictureHash = 132;
constexpr uint32_t HevcSeiTimeCode = 136;

// Reads the messages of one prefix or suffix SEI NAL unit (types 39 and 40), its two header
// bytes first and its emulation prevention bytes in place. False when the unit is no SEI unit,
// holds no message or a message runs past the unit's end; the whole messages before it are kept.
bool readHevcSeiUnit(const uint8_t *unit, size_t size, std::vector<HevcSeiMessage> *messages);

// The first clock time stamp of a time-code payload (type 136), as the kit's time-code record
// holds it; hours, minutes or seconds the time stamp does not tell are -1.
struct HevcTimeCode
{
    int32_t dropFrame = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
    uint32_t framesPerSecond = 0; // not in the message: the stream's rate, filled by the caller
};

// False when the payload holds no clock time stamp or ends inside the first one.
bool readHevcTimeCode(const uint8_t *payload, size_t size, HevcTimeCode *timeCode);

} // namespace CodecKit
} // namespace Media
