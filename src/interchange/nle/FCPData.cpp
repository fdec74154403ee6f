#include "interchange/nle/FCPData.h"

namespace NLE::FCP::InterchangeFormat {

bool FCPClipData::isValid() const
{
    if (masterIn.isNull() || masterOut.isNull())
        return false;
    return wholeClip || (!subIn.isNull() && !subOut.isNull());
}

bool FCPClipData::isSubClip() const
{
    if (wholeClip)
        return false;
    return subIn != masterIn || subOut != masterOut;
}

Media::Timecode FCPClipData::start() const
{
    return wholeClip ? masterIn : subIn;
}

Media::Timecode FCPClipData::end() const
{
    return wholeClip ? masterOut : subOut;
}

Media::Timecode FCPClipData::duration() const
{
    return end() - start();
}

Media::Timecode FCPClipData::masterDuration() const
{
    return masterOut - masterIn;
}

QString FCPClipData::name() const
{
    return clipName.isEmpty() ? masterName : clipName;
}

Media::Timecode FCPMultiClipData::start() const
{
    if (clips.isEmpty())
        return Media::Timecode(0, 0, 0, 0, Media::FrameRate(1, 1, false));
    return clips.first().start();
}

Media::Timecode FCPMultiClipData::duration() const
{
    Media::Timecode longest;
    for (const FCPClipData &clip : clips) {
        const Media::Timecode length = clip.duration();
        if (longest.isNull() || length.totalFrames() > longest.totalFrames())
            longest = length;
    }
    return longest;
}

} // namespace NLE::FCP::InterchangeFormat
