#pragma once

#include "media/core/Timecode.h"
#include "model/assets/Clip.h"

#include <QList>

// One piece of a log entry: the part of it that lies in one recorded clip.
struct ClipSpan
{
    ClipSpan() = default;
    ClipSpan(const Qorm::ClipPtr &clip, const Media::Timecode &start, const Media::Timecode &end)
        : clip(clip)
        , start(start)
        , end(end)
    {
    }

    Qorm::ClipPtr clip;
    Media::Timecode start;
    Media::Timecode end;
};

using ClipSpanList = QList<ClipSpan>;
