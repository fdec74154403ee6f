#pragma once

// Feeds a stream to an audio decoder as the uncompressed audio stream does: packets of a size,
// each offered until used up (as initialisation data while the decoder asks for it), with the
// samples taken after every call and the decoder cleared every so many packets.
#include "FuzzSupport.h"
#include "media/readers/AudioDecoder.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>

#include <functional>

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
