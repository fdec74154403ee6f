#pragma once

#include <cstddef>
#include <cstdint>

namespace Media {
namespace CodecKit {

// The 4-byte header that starts every MPEG audio frame (layers 1 to 3 of MPEG-1, MPEG-2 and
// MPEG-2.5), with the frame's size worked out from it.
struct MpegAudioHeader
{
    enum Version : int { Mpeg1 = 1, Mpeg2 = 2, Mpeg25 = 3 };
    enum ChannelMode : int { Stereo = 0, JointStereo = 1, DualChannel = 2, SingleChannel = 3 };

    Version version = Mpeg1;
    int layer = 0; // 1 to 3
    bool crc = false; // a 16-bit check word follows the header
    int bitRate = 0; // bits per second
    int sampleRate = 0;
    bool padding = false;
    ChannelMode channelMode = Stereo;
    int channels = 0;
    int samplesPerFrame = 0;
    int frameBytes = 0; // the header included

    // Whether the other frame's header could come from the same stream (version, layer and
    // sample rate are fixed for a stream; the rest may change from frame to frame).
    bool sameStream(const MpegAudioHeader &other) const;
};

constexpr size_t MpegAudioHeaderBytes = 4;

// Reads the header at the start of the bytes. False for anything but a valid header: too few
// bytes, no sync word, reserved values, or free-format bit rates (no frame size to read).
bool readMpegAudioHeader(const uint8_t *bytes, size_t size, MpegAudioHeader *header);

} // namespace CodecKit
} // namespace Media
