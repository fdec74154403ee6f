#pragma once

// What the audio decoder tests share: packets over byte arrays and a drain of a decoder into
// 16-bit samples and raw bytes.
#include "media/audio/OwnedInterleavedAudio.h"
#include "media/readers/AudioDecoder.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>
#include <QVector>

struct Packet
{
    explicit Packet(const QByteArray &data)
        : bytes(data)
    {
        bytes.detach();
        block = Mem::BlockRef::unowned(bytes.data(), bytes.size());
    }
    Mem::ConstSection section() const { return block.constSection(); }

    QByteArray bytes;
    Mem::BlockRef block;
};

struct Drained
{
    QVector<qint16> samples;
    QByteArray raw;
};

// Takes every pending sample set, with the raw output sized from outRawSpec().
inline Drained drain(Media::AudioDecoder &decoder)
{
    Drained result;
    const int sets = decoder.samplesAvailableCount();
    Media::OwnedInterleavedAudio out(decoder.outSpec(), sets);
    Media::OwnedInterleavedAudio raw(decoder.outRawSpec(), sets);
    decoder.takeSamples(out.audio(), raw.audio());
    const Media::InterleavedAudio audio = out.audio();
    for (int i = 0; i < sets; ++i) {
        for (int channel = 0; channel < audio.channelCount(); ++channel)
            result.samples << audio.getSample(i, channel);
    }
    result.raw = raw.audio().data().copyToByteArray();
    return result;
}
