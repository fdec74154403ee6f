#pragma once

#include "media/readers/GeneralFrameStream.h"

namespace Media {

// The audio of a general reader read for its audio alone, cut into blocks of one frame's
// duration at a rate the user sets. Descriptions of the essence come from the reader as for
// a frame stream; it has no pictures, positions or GOPs of its own.
class GeneralAudioFrameStream : public GeneralFrameStream
{
public:
    explicit GeneralAudioFrameStream(GeneralReader *reader);

    void setFrameRate(const FrameRate &rate) { m_frameRate = rate; }

    FrameRate rate() const override { return m_frameRate; }
    // The next frame's worth of audio; empty, with a warning, before a frame rate is set.
    InterleavedAudio getAudio() override;
    int firstFrame() const override { return 0; }
    int frameCount() const override { return -1; }
    int pos() const override { return -1; }
    // Moves the audio to the first sample of the frame at the set rate.
    bool seek(int frame) override;
    FrameGeometry geometry() const override { return FrameGeometry(); }
    FrameFormat::Dominance dominance() const override { return FrameFormat::DominanceProgressive; }
    bool hasAncData() const override { return false; }
    int gopStartToDecode(int frame) const override { return frame; }
    int gopStartAtOrAfter(int frame) const override { return frame; }
    AncEncoding ancEssenceEncoding() const override { return AncEncoding(); }
    bool vfr() override { return false; }

private:
    bool hasFrameRate(const char *operation) const;

    GeneralReader *m_reader;
    FrameRate m_frameRate;
};

} // namespace Media
