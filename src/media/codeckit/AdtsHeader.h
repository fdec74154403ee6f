#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Media {
namespace CodecKit {

// The header of an AAC frame in the audio data transport stream (ADTS): 7 bytes, 9 with the
// check word.
struct AdtsHeader
{
    bool mpeg2 = false; // the ID bit: MPEG-2 rather than MPEG-4 AAC
    bool crc = false;
    int objectType = 0; // the MPEG-4 audio object type (the profile plus 1; 2 is AAC LC)
    int sampleRateIndex = 0;
    int sampleRate = 0;
    // 0: the channels are described inside the frame.
    int channelConfiguration = 0;
    int channels = 0; // 0 with configuration 0
    int frameBytes = 0; // the header included
    int headerBytes = 0;
    int rawDataBlocks = 0; // AAC frames of 1024 samples in the ADTS frame
};

constexpr size_t AdtsHeaderBytes = 7;

// Reads the header at the start of the bytes. False for anything but a valid header: too few
// bytes, no sync word, a layer other than 0, a reserved sample rate, or a frame length shorter
// than its header.
bool readAdtsHeader(const uint8_t *bytes, size_t size, AdtsHeader *header);

// The sample rate of an AAC sampling-frequency index, or 0.
int aacSampleRate(int index);
// The channels of an AAC channel configuration (1 to 7), or 0.
int aacChannels(int configuration);

// The two-byte (five with an explicit rate) AudioSpecificConfig of a plain stream of the object
// type: its sampling frequency and channel configuration, no extensions. Empty when the channel
// count has no configuration or the values do not fit.
std::vector<uint8_t> audioSpecificConfig(int objectType, int sampleRate, int channels);

} // namespace CodecKit
} // namespace Media
