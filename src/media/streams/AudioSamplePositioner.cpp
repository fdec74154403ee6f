#include "media/streams/AudioSamplePositioner.h"
#include "LibraryLogging.h"

#include <QDebug>

#include <limits>

namespace Media {

namespace {

template<typename T>
T saturated(__int128 value)
{
    if (value > std::numeric_limits<T>::max())
        return std::numeric_limits<T>::max();
    if (value < std::numeric_limits<T>::min())
        return std::numeric_limits<T>::min();
    return T(value);
}

} // namespace

AudioSamplePositioner::AudioSamplePositioner(const FrameRate &rate, int sampleRate)
    : m_rate(rate)
    , m_sampleRate(sampleRate)
    , m_usable(rate.numerator() > 0 && rate.denominator() > 0 && sampleRate >= 0)
{
    // A zero numerator would divide by zero below.
    if (!m_usable)
        qCWarning(lcLibrary) << "AudioSamplePositioner::CTOR: invalid frame rate or sample rate:" << rate << sampleRate;
}

// (c x f + n - 1) / n with c = sampleRate x denominator, truncated toward zero; 128-bit
// intermediates so that large rates and frame numbers cannot overflow.
qint64 AudioSamplePositioner::start(qint64 frame) const
{
    if (!m_usable)
        return 0;
    const __int128 n = m_rate.numerator();
    const __int128 c = __int128(m_sampleRate) * m_rate.denominator();
    return saturated<qint64>((c * frame + n - 1) / n);
}

qint64 AudioSamplePositioner::startSampleForFrame(int frame) const
{
    return start(frame);
}

int AudioSamplePositioner::sampleCountForFrame(int frame) const
{
    return saturated<int>(__int128(start(qint64(frame) + 1)) - start(frame));
}

int AudioSamplePositioner::maxSampleCountForFrame() const
{
    if (!m_usable)
        return 0;
    const __int128 n = m_rate.numerator();
    const __int128 c = __int128(m_sampleRate) * m_rate.denominator();
    return saturated<int>((c + n - 1) / n - (n - 1) / n);
}

} // namespace Media
