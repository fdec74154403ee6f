#pragma once

#include <cstddef>
#include <cstdint>

namespace Media {
namespace CodecKit {

// The synchronisation information and bit-stream information that start every AC-3 (Dolby
// Digital) and E-AC-3 (Dolby Digital Plus) sync frame, with the production information the
// stream carries.
struct Ac3Header
{
    enum StreamType : int { Independent = 0, Dependent = 1, Converted = 2 };

    int bitstreamId = 0; // bsid: up to 10 AC-3, 11 to 16 E-AC-3
    bool enhanced = false;
    StreamType streamType = Independent; // E-AC-3 only
    int substreamId = 0; // E-AC-3 only
    // fscod: 0 48 kHz, 1 44.1 kHz, 2 32 kHz, 3 the reduced rates of E-AC-3.
    int sampleRateCode = 0;
    int sampleRate = 0;
    // AC-3: frmsizecod; E-AC-3: frmsiz (the frame's 16-bit words less one).
    int frameSizeCode = 0;
    int frameBytes = 0;
    int blocks = 0; // audio blocks of 256 samples
    int samplesPerFrame = 0;
    int channelMode = 0; // acmod
    bool lfe = false;
    int channels = 0; // the full-bandwidth channels and the LFE channel
    int bitRate = 0; // bits per second
    int dialogNormalization = 0;

    // Production information; 0 where the stream leaves it out.
    int bitstreamMode = 0; // bsmod
    bool copyright = false;
    bool originalBitstream = false;
    int surroundMode = 0; // dsurmod
    int surroundExMode = 0; // dsurexmod
    int headphoneMode = 0; // dheadphonmod
    int languageCode = 0; // langcod; 0 when absent
    int languageCode2 = 0; // of the second channel of dual mono
    bool productionInfo = false; // audprodie
    int roomType = 0;
    int mixingLevel = 0;
    int converterType = 0; // adconvtyp
    int sourceSampleRateCode = -1; // E-AC-3's sourcefscod; -1 when absent
};

// The bytes a header needs at most to be read.
constexpr size_t Ac3HeaderBytes = 64;

// Reads the header at the start of the bytes. False for anything but a valid header: no sync
// word, an unknown bit-stream id, a reserved sample rate or frame size, or fewer bytes than the
// fields read (at most Ac3HeaderBytes).
bool readAc3Header(const uint8_t *bytes, size_t size, Ac3Header *header);

} // namespace CodecKit
} // namespace Media
