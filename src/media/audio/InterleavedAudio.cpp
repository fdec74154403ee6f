/*
 * Cuts, copies, silences, measures and scales a block of interleaved samples held in a memory
 * section. Cutting and silencing take their sizes from the stored width in the specification.
 * Reading and writing single samples, measuring peaks and applying gains instead treat the section
 * as signed 16-bit little-endian samples, whatever the packing says, so callers must hold such
 * data. Positions are calculated in 64 bits and checked against the section size, because the
 * section may be shorter than the sample count implies.
 */
#include "media/audio/InterleavedAudio.h"
#include "LibraryLogging.h"

#include "util/mem/ConstSection.h"

#include <QDebug>

#include <cmath>
#include <cstring>
#include <limits>

namespace Media {

namespace {

// The gain 1.0 in 16.16 fixed point, that is 2 to the power 16; 0.5 becomes 32768.
const qint32 GainOne = 65536;

// The bytes of n sample sets, limited to what a section can hold.
qint32 sectionBytes(qint64 bytes)
{
    return qint32(qBound(qint64(0), bytes, qint64(std::numeric_limits<qint32>::max())));
}

// A 16.16 fixed-point factor limited to -1.0 to 1.0.
qint32 fixedPointGain(double level)
{
    const double scaled = level * GainOne;
    // NaN fails both comparisons below and would reach the cast, which is undefined for it, so it
    // is turned into silence here.
    if (std::isnan(scaled))
        return 0;
    // Limiting before the cast matters, since converting a double beyond the range of qint32 is
    // undefined.
    if (scaled >= GainOne)
        return GainOne;
    if (scaled <= -GainOne)
        return -GainOne;
    return qint32(scaled); // truncates toward zero
}

// Joining the bytes by hand makes the result independent of the processor's byte order and of
// alignment: 00 80 reads as -32768.
qint16 readLe16(const quint8 *p)
{
    return qint16(quint16(p[0]) | quint16(p[1] << 8));
}

// Keeps only the low 16 bits, so a value must already lie in the 16-bit range; -2 is written as FE
// FF.
void writeLe16(quint8 *p, qint32 value)
{
    p[0] = quint8(value & 0xFF);
    p[1] = quint8((value >> 8) & 0xFF);
}

} // namespace

InterleavedAudio::InterleavedAudio(const AudioSpec &spec, int sampleSetCount, const Mem::Section &data)
    : Audio(spec, sampleSetCount, data)
{
}

InterleavedAudio::~InterleavedAudio() = default;

// The first sampleSets sets. Asking for too many gives the whole block and a warning; a negative
// number gives an empty one.
InterleavedAudio InterleavedAudio::left(int sampleSets) const
{
    if (sampleSets > m_sampleSetCount) {
        qCWarning(lcLibrary) << "InterleavedAudio::left don't have enough samples" << sampleSets << m_sampleSetCount;
        sampleSets = m_sampleSetCount;
    }
    sampleSets = qMax(sampleSets, 0);
    // A null section is passed on as it is, so the result can have a sample count without any
    // memory behind it.
    const Mem::Section data
        = m_data.isNull() ? m_data : m_data.left(sectionBytes(m_spec.bytesForStoredSets(sampleSets)));
    return InterleavedAudio(m_spec, sampleSets, data);
}

// The counterpart of left(): with 1000 sets, left(300) and toEndFrom(300) give 300 and 700 sets
// that together cover the block.
InterleavedAudio InterleavedAudio::toEndFrom(int sampleSets) const
{
    if (sampleSets > m_sampleSetCount) {
        qCWarning(lcLibrary) << "InterleavedAudio::toEndFrom don't have enough samples" << sampleSets
                             << m_sampleSetCount;
        sampleSets = m_sampleSetCount;
    }
    sampleSets = qMax(sampleSets, 0);
    const Mem::Section data
        = m_data.isNull() ? m_data : m_data.toEndFrom(sectionBytes(m_spec.bytesForStoredSets(sampleSets)));
    return InterleavedAudio(m_spec, m_sampleSetCount - sampleSets, data);
}

// Both blocks must agree in specification, sample count and section size, and both must have
// memory. True means that the copy was carried out.
bool InterleavedAudio::copyFrom(InterleavedAudio source)
{
    if (m_spec != source.m_spec || m_sampleSetCount != source.m_sampleSetCount) {
        qCWarning(lcLibrary) << "InterleavedAudio::copyFrom incompatible spec or size";
        return false;
    }
    if (m_data.size() != source.m_data.size()) {
        m_data.setFrom(source.m_data); // logs the size mismatch, copies nothing
        return false;
    }
    // Equal sizes do not show that there is memory on either side, so this is tested before
    // success can be reported.
    if (m_data.isNull() || source.m_data.isNull() || !m_data.startPtr() || !source.m_data.constStartPtr())
        return false;
    m_data.setFrom(source.m_data);
    return true;
}

// Unlike copyFrom(), takes over the source's specification and sample count, so the block may
// change format; its section only has to be large enough.
void InterleavedAudio::copyAllFrom(const InterleavedAudio &source)
{
    // Tested before anything is assigned, so a refused copy leaves the specification and count
    // matching the old data.
    if (m_data.size() < source.m_data.size()) {
        qCWarning(lcLibrary) << "InterleavedAudio::replaceFrom incompatible size. have:" << m_data.size()
                             << "need:" << source.m_data.size();
        return;
    }
    m_spec = source.m_spec;
    m_sampleSetCount = source.m_sampleSetCount;
    m_data.setPartialFrom(source.m_data);
}

void InterleavedAudio::setChannelSilent(int channel)
{
    if (channel < 0 || channel >= channelCount() || m_data.isNull())
        return;
    quint8 *start = m_data.quint8Ptr();
    if (!start)
        return;
    const qint64 width = m_spec.packing().bytesPerStoredSample();
    const qint64 stride = m_spec.bytesPerStoredSampleSet();
    const qint64 size = m_data.size();
    for (qint64 set = 0; set < m_sampleSetCount; ++set) {
        // In 16-bit stereo, channel 1 of set 3 starts at 3 * 4 + 1 * 2 = 14.
        const qint64 offset = set * stride + channel * width;
        // Offsets only rise, so once a sample does not fit whole, no later one can. A packing with
        // no stored width stops here at once.
        if (width <= 0 || offset + width > size)
            break;
        memset(start + offset, 0, size_t(width));
    }
}

qint16 InterleavedAudio::getSample(int sampleSet, int channel) const
{
    // Counts samples across the channels: set 5, channel 1 of stereo is index 11, in bytes 22 and
    // 23, so the section needs at least 24 bytes.
    const qint64 index = qint64(sampleSet) * channelCount() + channel;
    if (index < 0 || index * 2 + 2 > m_data.size()) {
        qCWarning(lcLibrary) << "InterleavedAudio::getSample out of range" << channel << sampleSet << channelCount()
                             << m_sampleSetCount;
        return 0;
    }
    const quint8 *start = m_data.isNull() ? nullptr : m_data.constQuint8Ptr();
    if (!start) {
        qCWarning(lcLibrary) << "InterleavedAudio::getSample null sample";
        return 0;
    }
    return readLe16(start + index * 2);
}

// Uses the same index and checks as getSample(); a write that fails them logs a warning and
// changes nothing.
void InterleavedAudio::setSample(int sampleSet, int channel, qint16 value)
{
    const qint64 index = qint64(sampleSet) * channelCount() + channel;
    if (index < 0 || index * 2 + 2 > m_data.size()) {
        qCWarning(lcLibrary) << "InterleavedAudio::setSample out of range" << channel << sampleSet << channelCount()
                             << m_sampleSetCount;
        return;
    }
    quint8 *start = m_data.isNull() ? nullptr : m_data.quint8Ptr();
    if (!start) {
        qCWarning(lcLibrary) << "InterleavedAudio::setSample null sample";
        return;
    }
    writeLe16(start + index * 2, value);
}

// The peak of each channel, found in one pass over the interleaved samples. Channels for which no
// sample could be read stay at 0.0.
AudioLevels InterleavedAudio::levels() const
{
    const int channels = qMax(channelCount(), 0);
    QVector<qint32> peaks(channels, 0);
    const qint64 total = qint64(qMax(m_sampleSetCount, 0)) * channels;
    // Counts whole samples only, so an odd last byte is left out.
    const qint64 available = qMin(total, qint64(qMax(m_data.size(), 0)) / 2);
    // The value is discarded; the call is made for its warning. The divisor cannot be zero here,
    // because total exceeds available only when there are channels.
    if (total > available) // the section ends early: warn once, as a read of the first missing sample
        getSample(int(available / channels), int(available % channels));
    if (available > 0) {
        const quint8 *start = m_data.isNull() ? nullptr : m_data.constQuint8Ptr();
        if (!start) {
            qCWarning(lcLibrary) << "InterleavedAudio::getSample null sample";
        } else {
            for (qint64 i = 0; i < available; ++i) {
                const qint32 sample = readLe16(start + i * 2);
                // -32768 has no positive 16-bit counterpart; counting it as 32767 keeps the
                // highest level at exactly 1.0.
                const qint32 magnitude = sample == std::numeric_limits<qint16>::min() ? 32767 : qAbs(sample);
                // The remainder gives the channel: in stereo, samples 0, 2 and 4 belong to channel
                // 0.
                qint32 &peak = peaks[int(i % channels)];
                if (magnitude > peak)
                    peak = magnitude;
            }
        }
    }
    AudioLevels result(channels, 0.0);
    for (int c = 0; c < channels; ++c)
        result.setLevel(c, peaks.at(c) / 32767.0);
    return result;
}

// Scales the samples in place, so a second call multiplies the gains together. A negative level
// also inverts the signal.
void InterleavedAudio::multiplyByLevels(const AudioLevels &levels)
{
    const int channels = qMax(channelCount(), 0);
    QVector<qint64> gains(channels);
    // channel() gives 0.0 beyond the end of its list, so channels without a level are silenced,
    // not left as they were.
    for (int c = 0; c < channels; ++c)
        gains[c] = fixedPointGain(levels.channel(c));
    const qint64 total = qint64(qMax(m_sampleSetCount, 0)) * channels;
    const qint64 available = qMin(total, qint64(qMax(m_data.size(), 0)) / 2);
    if (total > available)
        setSample(int(available / channels), int(available % channels), 0); // only warns: out of range
    if (available <= 0)
        return;
    quint8 *start = m_data.isNull() ? nullptr : m_data.quint8Ptr();
    if (!start) {
        qCWarning(lcLibrary) << "InterleavedAudio::setSample null sample";
        return;
    }
    // The division truncates toward zero: -3 at gain 0.5 is -98304 / 65536, giving -1, where a
    // right shift would give -2. A gain of 1.0 returns each sample unchanged.
    for (qint64 i = 0; i < available; ++i) {
        quint8 *p = start + i * 2;
        // 64 bits: -32768 * -65536 does not fit 32. Its result, 32768, saturates.
        const qint64 scaled = qint64(readLe16(p)) * gains.at(int(i % channels)) / GainOne;
        writeLe16(p, qint32(qBound(qint64(-32768), scaled, qint64(32767))));
    }
}

} // namespace Media
