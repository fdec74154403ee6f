#pragma once

// Feeds a stream to an audio decoder as the uncompressed audio stream does: packets of a size,
// each offered until used up (as initialisation data while the decoder asks for it), with the
// samples taken after every call and the decoder cleared every so many packets.
#include "FuzzSupport.h"
#include "media/readers/AudioDecoder.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>

// The 16-byte header of the targets that feed compressed audio, then, for WMA, its codec data:
//   0 decoder (AAC, MPEG audio, WMA), 1 channels, 2 sample rate, 3-4 packet size, 5 every how
//   many packets the target starts again (0 never), 6 WMA codec, 7-8 WMA block alignment,
//   9 WMA codec data bytes; the bytes after those are the target's own. Needs the 16 bytes.
struct CompressedAudioHeader
{
    static constexpr size_t bytes = 16;

    CompressedAudioHeader(const uint8_t *data, size_t size)
        : kind(data[0] % 3)
        , channels(1 + data[1] % 8)
        , rate(rateAt(data[2] % 8))
        , packetSize(1 + ((data[3] << 8 | data[4]) % 4096))
        , every(data[5])
        , wmaCodec(data[6] % 4)
        , blockAlign(1 + ((data[7] << 8 | data[8]) % 8192))
        , codecBytes(kind == 2 ? qMin<size_t>(data[9] % 64, size - bytes) : 0)
    {
    }

    // Where the compressed stream starts.
    size_t streamStart() const { return bytes + codecBytes; }

    int kind;
    int channels;
    int rate;
    int packetSize;
    int every;
    int wmaCodec;
    int blockAlign;
    size_t codecBytes;

private:
    static int rateAt(int index)
    {
        static const int rates[] = {48000, 44100, 32000, 24000, 22050, 16000, 8000, 96000};
        return rates[index];
    }
};

inline void feedInPackets(Media::AudioDecoder &decoder, int initialized, QByteArray stream, int packetSize,
    int clearEvery, const std::function<void()> &takeSamples)
{
    int offset = 0;
    int packets = 0;
    while (offset < stream.size() && initialized != 0) {
        QByteArray packet = stream.mid(offset, packetSize);
        offset += packet.size();
        ++packets;
        if (clearEvery && packets % clearEvery == 0)
            decoder.clear();
        while (!packet.isEmpty()) {
            const Mem::BlockRef block = Mem::BlockRef::unowned(packet.data(), packet.size());
            int used = 0;
            if (initialized == 1) {
                used = packet.size();
                initialized = decoder.initializeWithData(block.constSection(), used);
            } else {
                used = decoder.decodeData(block.constSection());
            }
            check(used >= 0 && used <= packet.size());
            const bool samples = decoder.samplesAvailableCount() > 0;
            takeSamples();
            if (used == 0 && !samples)
                break;
            packet = packet.mid(used);
        }
    }
}
