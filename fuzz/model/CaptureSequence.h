#pragma once
// The sequence the model drop targets show: capture 7, one clip (11) from 10:00 to 10:10 at 25
// frames a second, whose log entries and markers stay in memory.

#include "model/sequences/Sequence.h"
#include "records/assets/ClipData.h"

namespace FuzzCapture {

const Media::FrameRate rate25(25, 1, false);

inline Media::Timecode tc(int hours, int minutes)
{
    return Media::Timecode(hours, minutes, 0, 0, rate25);
}

inline Qorm::SequencePtr capture()
{
    Qorm::ClipData record;
    record.setClipID(11);
    record.capture().setCaptureID(7);
    Qorm::VideoEssenceData video;
    video.setFrameRate(rate25);
    video.setTimecodeStart(tc(10, 0));
    video.setTimecodeEnd(tc(10, 10));
    record.setVideoEssence({video});
    return Qorm::SequencePtr(new Qorm::Sequence(
        QList<Qorm::ClipPtr> {Qorm::ClipPtr(new Qorm::Clip(record, false))}, Qorm::Sequence::SEQUENCE_CAPTURE));
}

} // namespace FuzzCapture
