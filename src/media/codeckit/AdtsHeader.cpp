/*
 * Reads ADTS frame headers and builds the AudioSpecificConfig that describes raw AAC. Both use the
 * same two tables, the reader going from index to value and the builder searching from value to
 * index. A failed header read leaves the caller's structure unchanged, and a format that can't be
 * described gives an empty vector.
 */
#include "media/codeckit/AdtsHeader.h"

namespace Media {
namespace CodecKit {

namespace {

constexpr int SampleRates[13]
    = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
// Configuration 7 means eight channels, so a count of seven has no configuration. Configuration 0
// names no layout and gives 0 channels.
constexpr int ConfigurationChannels[8] = {0, 1, 2, 3, 4, 5, 6, 8};

} // namespace

int aacSampleRate(int index)
{
    return index >= 0 && index < 13 ? SampleRates[index] : 0;
}

int aacChannels(int configuration)
{
    return configuration >= 1 && configuration < 8 ? ConfigurationChannels[configuration] : 0;
}

bool readAdtsHeader(const uint8_t *bytes, size_t size, AdtsHeader *header)
{
    if (!bytes || size < AdtsHeaderBytes || !header)
        return false;
    // Twelve sync bits must be set and the two layer bits clear.
    if (bytes[0] != 0xFF || (bytes[1] & 0xF0) != 0xF0 || (bytes[1] & 0x06) != 0)
        return false;
    AdtsHeader h;
    h.mpeg2 = (bytes[1] >> 3) & 1;
    h.crc = (bytes[1] & 1) == 0;
    h.objectType = (bytes[2] >> 6) + 1;
    h.sampleRateIndex = (bytes[2] >> 2) & 0xF;
    h.sampleRate = aacSampleRate(h.sampleRateIndex);
    if (h.sampleRate == 0)
        return false;
    h.channelConfiguration = ((bytes[2] & 1) << 2) | (bytes[3] >> 6);
    h.channels = aacChannels(h.channelConfiguration);
    // Thirteen bits spread over three bytes, counting the header too: low bits 0, then 0x40 and
    // 0x60, give 512 + 3 = 515.
    h.frameBytes = ((bytes[3] & 3) << 11) | (bytes[4] << 3) | (bytes[5] >> 5);
    h.headerBytes = h.crc ? 9 : 7;
    h.rawDataBlocks = (bytes[6] & 3) + 1;
    if (h.frameBytes < h.headerBytes)
        return false;
    *header = h;
    return true;
}

std::vector<uint8_t> audioSpecificConfig(int objectType, int sampleRate, int channels)
{
    int configuration = -1;
    for (int c = 1; c < 8; ++c) {
        if (ConfigurationChannels[c] == channels)
            configuration = c;
    }
    // Object type 31 is the escape value of the five-bit field, and an explicit rate has only 24
    // bits.
    if (configuration < 0 || objectType <= 0 || objectType > 30 || sampleRate <= 0 || sampleRate >= (1 << 24))
        return {};
    // Index 15 announces that the rate itself follows, for rates not in the table.
    int index = 15;
    for (int i = 0; i < 13; ++i) {
        if (SampleRates[i] == sampleRate)
            index = i;
    }
    // object type (5), frequency index (4) [, frequency (24)], channel configuration (4), then
    // the GA config: frame length 1024, no core coder, no extension.
    uint64_t bits = 0;
    int count = 0;
    // The fields total at most 40 bits, so the 64-bit accumulator can't overflow.
    auto put = [&](uint64_t value, int width) {
        bits = (bits << width) | value;
        count += width;
    };
    put(uint64_t(objectType), 5);
    put(uint64_t(index), 4);
    if (index == 15)
        put(uint64_t(sampleRate), 24);
    put(uint64_t(configuration), 4);
    put(0, 3);
    const int padding = (8 - count % 8) % 8;
    put(0, padding);
    std::vector<uint8_t> config(size_t(count / 8));
    // Highest byte first. Object type 2 at 48000 Hz with two channels gives 00010 0011 0010 000,
    // the bytes 0x11 0x90.
    for (size_t i = 0; i < config.size(); ++i)
        config[i] = uint8_t(bits >> (8 * (config.size() - 1 - i)));
    return config;
}

} // namespace CodecKit
} // namespace Media
