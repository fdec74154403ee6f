#pragma once

#include "media/audio/Audio.h"
#include "media/audio/AudioLevels.h"

#include <QList>
#include <QVarLengthArray>
#include <QVector>

class QBitArray;

namespace Media {

// A view of interleaved samples: sample set after sample set, channel after channel within
// each set. Copies share the bytes.
class InterleavedAudio : public Audio
{
public:
    InterleavedAudio() = default;
    InterleavedAudio(const AudioSpec &spec, int sampleSetCount, const Mem::Section &data);
    InterleavedAudio(const InterleavedAudio &) = default;
    InterleavedAudio &operator=(const InterleavedAudio &) = default;
    ~InterleavedAudio() override;

    InterleavedAudio left(int sampleSets) const;
    InterleavedAudio toEndFrom(int sampleSets) const;

    // Needs an equal specification, count and section length; true when the bytes were copied.
    bool copyFrom(InterleavedAudio source);
    // Takes the source's specification and count, its bytes going to the start of this section.
    void copyAllFrom(const InterleavedAudio &source);

    void setChannelSilent(int channel) override;
    qint16 getSample(int sampleSet, int channel) const override;
    void setSample(int sampleSet, int channel, qint16 value) override;

    // Peak magnitude of every channel, through the 16-bit view.
    AudioLevels levels() const;
    // Gains limited to -1.0 to 1.0, through the 16-bit view; channels without a level fall silent.
    void multiplyByLevels(const AudioLevels &levels);

    // Converts the source's samples into the destination's packing; the destination takes the
    // source's channel count, frequency and count.
    static bool convert(InterleavedAudio &dest, const InterleavedAudio &source);

    // Per-pair routines over count samples (all channels of all sets).
    static void convert_endianness16(quint8 *dest, const quint8 *source, int count);
    static void convert_endianness24(quint8 *dest, const quint8 *source, int count);
    static void convert_endianness24in32(quint8 *dest, const quint8 *source, int count);
    static void convert_endianness32(quint8 *dest, const quint8 *source, int count);
    static void convert_le24_to_le24in32(quint8 *dest, const quint8 *source, int count);
    static void convert_le24_to_be24in32(quint8 *dest, const quint8 *source, int count);
    static void convert_le24_to_le16(quint8 *dest, const quint8 *source, int count);
    static void convert_le24in32_to_le16(quint8 *dest, const quint8 *source, int count);
    static void convert_le24in32_to_le24(quint8 *dest, const quint8 *source, int count);
    static void convert_le24in32_to_be24(quint8 *dest, const quint8 *source, int count);
    static void convert_be24_to_le16(quint8 *dest, const quint8 *source, int count);
    static void convert_be24_to_be24in32(quint8 *dest, const quint8 *source, int count);
    static void convert_be24_to_le24in32(quint8 *dest, const quint8 *source, int count);
    static void convert_le16_to_le24(quint8 *dest, const quint8 *source, int count);
    static void convert_le16_to_le24in32(quint8 *dest, const quint8 *source, int count);
    static void convert_be24in32_to_le16(quint8 *dest, const quint8 *source, int count);
    static void convert_be24in32_to_le24(quint8 *dest, const quint8 *source, int count);
    static void convert_be24in32_to_be24(quint8 *dest, const quint8 *source, int count);
    static void convert_be64_to_le16(quint8 *dest, const quint8 *source, int count);
    static void convert_le64_to_le16(quint8 *dest, const quint8 *source, int count);
    static void convert_be32float_to_le16(quint8 *dest, const quint8 *source, int count);
    static void convert_le32float_to_le16(quint8 *dest, const quint8 *source, int count);
    static void convert_be64float_to_le16(quint8 *dest, const quint8 *source, int count);
    static void convert_le64float_to_le16(quint8 *dest, const quint8 *source, int count);

    // Operations on several buffers of one format.

    // Null specifications mix with anything; channel counts are not compared.
    static bool mixCompatible(const InterleavedAudio &a, const InterleavedAudio &b);
    static void copySingleChannel(
        InterleavedAudio &dest, int destChannel, const InterleavedAudio &source, int sourceChannel);
    static void copyOrZeroSelectedChannels(InterleavedAudio &dest, const QBitArray &destSelection,
        const InterleavedAudio &source, const QBitArray &sourceSelection);
    // One selection bit per single-channel destination.
    static void copyOrZeroSelectedChannels(const QVector<InterleavedAudio> &dests, const QBitArray &destSelection,
        const InterleavedAudio &source, const QBitArray &sourceSelection);
    // Copies the channels whose positions both buffers have; silences the destination's others.
    static void extractChannels(InterleavedAudio &dest, const QBitArray &destPositions, const InterleavedAudio &source,
        const QBitArray &sourcePositions);
    static void extractChannels(const QVector<InterleavedAudio> &dests, const QBitArray &destPositions,
        const InterleavedAudio &source, const QBitArray &sourcePositions);
    static void interleave(InterleavedAudio &dest, const QList<InterleavedAudio> &sources);
    // Repeats every sample set once.
    static void doubleFrequency(InterleavedAudio &dest, const InterleavedAudio &source);

    // This buffer becomes first followed by second.
    bool copyAndJoin(const InterleavedAudio &first, const InterleavedAudio &second);

    // One flag per channel: a selection without the bit array's allocation.
    using ChannelFlags = QVarLengthArray<bool, 64>;

private:
    // copySingleChannel for a run of neighbouring channels, moved together set by set.
    static void copyChannels(
        InterleavedAudio &dest, int destChannel, const InterleavedAudio &source, int sourceChannel, int channels);
    static void copyOrZeroFlagged(InterleavedAudio &dest, const ChannelFlags &destFlags, const InterleavedAudio &source,
        const ChannelFlags &sourceFlags);
    static bool convert_validateObjects(const InterleavedAudio &dest, const InterleavedAudio &source);
    // The bit of each channel: the position of the channel in positions, tested in common.
    static QBitArray channelSelection(const QBitArray &positions, int channelCount, const QBitArray &common);
    static bool warnIfNotMixCompatible(const InterleavedAudio &dest, const InterleavedAudio &source);
};

} // namespace Media
