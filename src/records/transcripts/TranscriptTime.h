#pragma once

#include "media/core/Timecode.h"

#include <QString>
#include <QVariant>

namespace Qorm {

// The two units in which transcripts write word and interval times. Under "ms" a time is a
// timecode at 1000 frames per second whose frames are milliseconds ("00:00:01:500"); under
// "timecode" it runs at the asset's frame rate ("00:00:01:12").
namespace TranscriptTime {

QString milliseconds(); // "ms"
QString timecode(); // "timecode"

// The frame rate of millisecond times.
Media::FrameRate millisecondRate();

// Null for the null timecode; the millisecond form for a rate of 1000 whole frames per second,
// the colon form for any other.
QVariant toJSON(const Media::Timecode &time);

// The text read in the unit's form (at the given rate for "timecode"); known is false, and the
// null timecode returned, for a unit that is neither. Text that does not read gives the null
// timecode.
Media::Timecode fromText(const QString &text, const QString &unit, const Media::FrameRate &rate, bool *known);

// Whether the text has the exact shape of the unit's form.
bool matchesMilliseconds(const QString &text);
bool matchesFrames(const QString &text);

} // namespace TranscriptTime

} // namespace Qorm
