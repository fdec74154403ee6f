#pragma once

// Compressed audio decoded through the program's decoders the way the reading framework drives
// them, so that what comes out can be set beside what the ffmpeg program itself decodes.

#include "media/audio/OwnedInterleavedAudio.h"
#include "media/readers/AudioDecoder.h"
#include "util/mem/BlockRef.h"

#include "AudioPackets.h"

#include <QByteArray>
#include <QList>

namespace AudioTestMedia {

// The decoder's output and raw output, taken as the uncompressed audio stream takes them.
struct Decoded
{
    int initialized = -1;
    QByteArray out;
    QByteArray raw;
    int packetsRefused = 0;
};

inline QByteArray takeAll(Media::AudioDecoder &decoder, QByteArray *raw)
{
    const int count = decoder.samplesAvailableCount();
    if (count <= 0)
        return QByteArray();
    Media::OwnedInterleavedAudio out(decoder.outSpec(), count);
    Media::OwnedInterleavedAudio rawOut(decoder.outRawSpec(), count);
    decoder.takeSamples(out.audio(), raw ? rawOut.audio() : Media::InterleavedAudio());
    if (raw)
        *raw += rawOut.audio().data().copyToByteArray();
    return out.audio().data().copyToByteArray();
}

// Initialises the decoder (with initialisation data while it asks for it) and feeds it every
// packet, each until it is used up, taking the samples after every call.
inline Decoded decodeAll(Media::AudioDecoder &decoder, const QList<QByteArray> &packets, bool withRaw = false)
{
    Decoded result;
    result.initialized = decoder.initialize();
    if (result.initialized == 0)
        return result;
    int next = 0;
    QByteArray rest;
    // The bytes used, and whether samples came.
    auto feed = [&](bool initializing, bool *samples) {
        QByteArray bytes = rest;
        const Mem::BlockRef block = Mem::BlockRef::unowned(bytes.data(), bytes.size());
        int used = 0;
        if (initializing) {
            used = bytes.size();
            result.initialized = decoder.initializeWithData(block.constSection(), used);
        } else {
            used = decoder.decodeData(block.constSection());
        }
        rest = bytes.mid(used);
        const QByteArray taken = takeAll(decoder, withRaw ? &result.raw : nullptr);
        result.out += taken;
        *samples = !taken.isEmpty();
        return used;
    };
    bool samples = false;
    while (result.initialized == 1 && (!rest.isEmpty() || next < packets.size())) {
        if (rest.isEmpty())
            rest = packets.at(next++);
        feed(true, &samples);
        if (result.initialized == 0)
            return result;
    }
    while (!rest.isEmpty() || next < packets.size()) {
        if (rest.isEmpty())
            rest = packets.at(next++);
        if (feed(false, &samples) == 0 && !samples) {
            // As the stream does: a packet the decoder does not take is left.
            ++result.packetsRefused;
            rest.clear();
        }
    }
    return result;
}

} // namespace AudioTestMedia
