#pragma once

#include "media/core/Timecode.h"

class QDate;
class QString;

// Free helpers for shifting, building, reading and comparing timecodes.
namespace TimecodeUtil {

// Keeps *value in 0..maximum, counting the turns into *carry when one is given (as Media::wrap).
int wrap(int *value, int *carry, int maximum);

// Adds seconds field by field round the clock; a drop-frame label that does not exist becomes
// the timecode of its frame count.
Media::Timecode addSecs(const Media::Timecode &timecode, int seconds);
// Field-wise sum (for offsets), without drop-frame adjustment; null unless both are valid.
Media::Timecode addTimecode(const Media::Timecode &a, const Media::Timecode &b);

Media::Timecode fromSecs(int seconds, const Media::FrameRate &rate);
Media::Timecode fromSecs(double seconds, const Media::FrameRate &rate);

// The first boundary after now of chunks of chunkSeconds that start at start. The null
// timecode when no boundary can be reached (a length of 0 or less, or steps that never land
// after now round the clock).
Media::Timecode nextChunkStartTime(const Media::Timecode &start, int chunkSeconds, const Media::Timecode &now);

bool haveReachedTime(
    const QDate &date1, const Media::Timecode &time1, const QDate &date2, const Media::Timecode &time2);
bool havePassedTime(const QDate &date1, const Media::Timecode &time1, const QDate &date2, const Media::Timecode &time2);

// Reads a timecode from any text form that users and imported files give.
Media::Timecode timecodeFromString(const QString &text, const Media::FrameRate &rate);

// Whether end lies at least seconds (inclusive of both ends) after start, clock-wise.
bool durationIsLongEnough(const Media::Timecode &start, const Media::Timecode &end, int seconds);

} // namespace TimecodeUtil
