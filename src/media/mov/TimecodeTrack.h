#pragma once

#include "media/mov/Track.h"

class QIODevice;

namespace Mov {

// The track that carries a movie's start timecode: each sample is a frame number.
class TimecodeTrack : public Track
{
public:
    TimecodeTrack();
    ~TimecodeTrack() override;

    bool isTimecode() const override { return true; }
    bool acceptVariableSampleDuration() const override { return true; }
    // Reads the flags of the "tmcd" description; false when it is too short for its fields.
    bool readStsdTypeSpecificPart(Binary::Reader reader) override;

    bool isDropFrame() const { return m_flags & DropFrameFlag; }
    int flags() const { return m_flags; }
    // The frame number of the sample at the edited index, read from the movie file; 0 when it
    // cannot be read.
    int readTimecode(QIODevice *device, int index) const;

private:
    static const int DropFrameFlag = 1;

    int m_flags = 0;
};

} // namespace Mov
