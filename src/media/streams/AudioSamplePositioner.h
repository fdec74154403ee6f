#pragma once

#include "media/core/FrameRate.h"

namespace Media {

// Spreads audio samples over video frames: frame f starts at f x sampleRate / fps rounded up,
// so every frame's count is whole and the counts add up exactly (at 29.97 and 48 kHz:
// 1602, 1602, 1601, 1602, 1601, repeating).
class AudioSamplePositioner
{
public:
    // A rate without positive terms or a negative sample rate gives 0 for everything, with a
    // warning.
    AudioSamplePositioner(const FrameRate &rate, int sampleRate);

    qint64 startSampleForFrame(int frame) const;
    int sampleCountForFrame(int frame) const;
    // The count of frame 0, the largest any frame has.
    int maxSampleCountForFrame() const;

private:
    qint64 start(qint64 frame) const;

    FrameRate m_rate;
    qint32 m_sampleRate;
    bool m_usable;
};

} // namespace Media
