#pragma once

#include "media/mov/Track.h"

namespace Mov {

// A track of closed-caption data in "c608" or "c708" samples.
class CaptionTrack : public Track
{
public:
    CaptionTrack();
    ~CaptionTrack() override;

    bool isCaption() const override { return true; }
    // "c608" tracks may vary their sample durations; their frames are then their samples.
    bool acceptVariableSampleDuration() const override;
    // Accepts the caption formats only, by their code; reads nothing.
    bool readStsdTypeSpecificPart(Binary::Reader reader) override;

    int frameCount() const { return editedSampleCount(); }
    Binary::Section findFrame(int index) const { return findEditedSample(index); }
};

} // namespace Mov
