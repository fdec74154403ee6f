/*
 * Keeps a compact description of audio and converts it to and from bit arrays, variant maps and
 * binary streams. The channels live in a 32-bit mask, and both constructors and both channel
 * setters build it through maskOfLowest() or maskFromBits(). Channel counts and byte sizes are
 * worked out from the mask when asked for, so they cannot drift away from it.
 */
#include "media/audio/AudioInfo.h"

#include "media/audio/AudioSpec.h"
#include "util/core/BitArrays.h"

#include <QBitArray>
#include <QDataStream>
#include <QDebug>
#include <QVariant>
#include <QVariantMap>

namespace Media {

namespace {

const int MaskBits = 32;

// A count of 2 gives (1 << 2) - 1 = 3, bits 0 and 1. Zero and negative counts give an empty mask.
quint32 maskOfLowest(int count)
{
    if (count <= 0)
        return 0;
    // Shifting a 32-bit value by 32 is undefined in C++, so the full mask has to be returned
    // before the shift.
    if (count >= MaskBits)
        return 0xFFFFFFFFu;
    return (quint32(1) << count) - 1;
}

quint32 maskFromBits(const QBitArray &bits)
{
    quint32 mask = 0;
    // The limit keeps the shift below 32; a shorter array leaves the upper bits clear.
    const int count = qMin(bits.size(), MaskBits);
    for (int i = 0; i < count; ++i) {
        if (bits.testBit(i))
            mask |= quint32(1) << i;
    }
    return mask;
}

// Runs while this file's statics are initialised. With the stream operators registered, a QVariant
// that holds an AudioInfo can itself be streamed.
const int registered = [] {
    qRegisterMetaTypeStreamOperators<Media::AudioInfo>("Media::AudioInfo");
    return qRegisterMetaType<Media::AudioInfo>("Media::AudioInfo");
}();

} // namespace

AudioInfo::AudioInfo(int channelCount, quint32 numSamples, quint32 frequency, quint32 bitsPerSample)
    : m_numSamples(numSamples)
    , m_frequency(frequency)
    , m_bitsPerSample(bitsPerSample)
    , m_channelMask(maskOfLowest(channelCount))
{
}

AudioInfo::AudioInfo(const QBitArray &sourceChannels, quint32 numSamples, quint32 frequency, quint32 bitsPerSample)
    : m_numSamples(numSamples)
    , m_frequency(frequency)
    , m_bitsPerSample(bitsPerSample)
    , m_channelMask(maskFromBits(sourceChannels))
{
}

AudioInfo AudioInfo::fromSpec(const AudioSpec &spec, quint32 numSamples)
{
    // A specification with a null packing can still carry a channel count and a frequency.
    // Returning early drops them, and keeps the default frequency of -1 from becoming 4294967295
    // as a quint32.
    if (spec.isNull())
        return AudioInfo();
    return AudioInfo(
        spec.channelCount(), numSamples, quint32(spec.frequency()), quint32(spec.packing().bitsPerSample()));
}

int AudioInfo::channelCount() const
{
    int count = 0;
    // Each step clears the lowest set bit, so the loop runs once per channel: 1011 becomes 1010,
    // 1000, then 0, which counts 3.
    for (quint32 mask = m_channelMask; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

// Replaces the whole mask, gaps included: channels 1 and 3 set to a count of 2 become channels 0
// and 1.
void AudioInfo::setChannelCount(int channelCount)
{
    m_channelMask = maskOfLowest(channelCount);
}

QBitArray AudioInfo::sourceChannels() const
{
    QBitArray bits(MaskBits);
    for (int i = 0; i < MaskBits; ++i)
        bits.setBit(i, (m_channelMask >> i) & 1u);
    return bits;
}

void AudioInfo::setSourceChannels(const QBitArray &channels)
{
    m_channelMask = maskFromBits(channels);
}

quint32 AudioInfo::size() const
{
    return (quint32(channelCount()) * m_numSamples * m_bitsPerSample) / 8;
}

quint32 AudioInfo::sizeOneSample() const
{
    // Bits are summed over the channels before dividing: 2 channels of 20 bits are 40 bits, or 5
    // bytes, where dividing first would give 4.
    return (quint32(channelCount()) * m_bitsPerSample) / 8;
}

QVariant AudioInfo::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("samples"), m_numSamples);
    map.insert(QStringLiteral("frequency"), m_frequency);
    map.insert(QStringLiteral("quant"), m_bitsPerSample);
    map.insert(QStringLiteral("channels"), bitArrayAsUserString(sourceChannels()));
    // Derived from the mask for readers of the map; fromJSON() ignores it and takes the channels
    // from the text above.
    map.insert(QStringLiteral("channels_count"), quint32(channelCount()));
    return map;
}

AudioInfo AudioInfo::fromJSON(const QVariant &json)
{
    // A value that is not a map converts to an empty one, and a missing number reads as 0.
    const QVariantMap map = json.toMap();
    AudioInfo info;
    info.m_numSamples = map.value(QStringLiteral("samples")).toUInt();
    info.m_frequency = map.value(QStringLiteral("frequency")).toUInt();
    info.m_bitsPerSample = map.value(QStringLiteral("quant")).toUInt();
    info.setSourceChannels(bitArrayFromUserString(map.value(QStringLiteral("channels")).toString()));
    return info;
}

bool AudioInfo::operator==(const AudioInfo &other) const
{
    return m_numSamples == other.m_numSamples && m_frequency == other.m_frequency
        && m_bitsPerSample == other.m_bitsPerSample && m_channelMask == other.m_channelMask;
}

QDebug operator<<(QDebug debug, const AudioInfo &info)
{
    debug << "AudioInfo @" << static_cast<const void *>(&info) << bitArrayAsString(info.sourceChannels())
          << info.numSamples() << info.frequency() << info.bitsPerSample();
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const AudioInfo &info)
{
    // The field order is the stored format and must match the reading operator. The casts keep the
    // bit pattern, so casting back to quint32 restores the value.
    return stream << info.sourceChannels() << qint32(info.numSamples()) << qint32(info.frequency())
                  << qint32(info.bitsPerSample());
}

QDataStream &operator>>(QDataStream &stream, AudioInfo &info)
{
    QBitArray channels;
    qint32 numSamples = 0;
    qint32 frequency = 0;
    qint32 bitsPerSample = 0;
    stream >> channels >> numSamples >> frequency >> bitsPerSample;
    info = AudioInfo(channels, quint32(numSamples), quint32(frequency), quint32(bitsPerSample));
    return stream;
}

} // namespace Media
