#pragma once

#include "media/mxf/LocalSet.h"
#include "media/mxf/Primer.h"

#include <QVariant>

namespace Mxf {

// A sound essence descriptor (generic sound, wave or AES3).
class AudioEssenceDescriptor
{
public:
    // What PCM in MXF can hold: a sample set fits the wave descriptor's 16-bit block
    // alignment, a sample has at most 32 bits, and a rate lies above 0 and at most 768 kHz.
    static constexpr int largestSampleSetBytes = 0xFFFF;
    static constexpr int mostQuantizationBits = 32;
    static constexpr long long highestSamplingRate = 768000;

    // The primer is not needed: every property read has a fixed tag. A channel count, sample
    // size or rate past the bounds above is refused with a warning and reads as 0.
    AudioEssenceDescriptor(Primer primer, LocalSet set);
    virtual ~AudioEssenceDescriptor() = default;

    int quantizationBits() const { return m_quantizationBits; }
    int channelCount() const { return m_channelCount; }
    int samplingRateNumerator() const { return m_samplingRateNumerator; }
    int samplingRateDenominator() const { return m_samplingRateDenominator; }
    // The track of the file package the descriptor describes; 0 when it names none.
    quint32 linkedTrackId() const { return m_linkedTrackId; }

    // The properties as the "mxf_descriptor_data" map of a sound stream.
    QVariant toJSON() const;

private:
    qint64 m_duration = 0;
    int m_quantizationBits = 0;
    int m_channelCount = 0;
    int m_samplingRateNumerator = 0;
    int m_samplingRateDenominator = 0;
    int m_blockAlign = 0;
    bool m_locked = false;
    int m_audioRefLevel = 0;
    int m_dialNorm = 0;
    int m_electroSpatialFormulation = 0;
    int m_averageBytesPerSecond = 0;
    quint32 m_linkedTrackId = 0;
};

} // namespace Mxf
