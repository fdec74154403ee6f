/*
 * Settles by the sample description's code alone whether caption data is accepted and whether its
 * sample durations may vary.
 */
#include "media/mov/CaptionTrack.h"

namespace Mov {

CaptionTrack::CaptionTrack() = default;

CaptionTrack::~CaptionTrack() = default;

bool CaptionTrack::acceptVariableSampleDuration() const
{
    return fourcc() == "c608";
}

bool CaptionTrack::readStsdTypeSpecificPart(Binary::Reader)
{
    const QByteArray code = fourcc();
    return code == "c708" || code == "c608";
}

} // namespace Mov
