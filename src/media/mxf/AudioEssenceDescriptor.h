#pragma once

#include "media/mxf/LocalSet.h"
#include "media/mxf/Primer.h"

#include <QVariant>

namespace Mxf {

// A sound essence descriptor (generic sound, wave or AES3).
class AudioEssenceDescriptor
{
public:
    // The primer is not needed: every property read has a fixed tag.
    AudioEssenceDescriptor(Primer primer, LocalSet set);
    virtual ~AudioEssenceDescriptor() = default;

    int quantizationBits() const { return m_quantizationBits; }
    int channelCount() const { return m_channelCount; }
    int samplingRateNumerator() const { return m_samplingRateNumerator; }
    int samplingRateDenominator() const { return m_samplingRateDenominator; }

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
};

} // namespace Mxf
