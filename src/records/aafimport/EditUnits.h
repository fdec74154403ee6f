#pragma once

#include "media/core/FrameRate.h"

#include <QtGlobal>

namespace AafImport {

// A count of units at one rate as a count at another, rounded to the nearest unit: a reading
// at 50 fps adds 100 units to a 25 fps clip as 50 frames. Unchanged when either rate is no rate;
// held to the 64-bit range, as a reading may hold any count.
qint64 unitsAtRate(qint64 count, const Media::FrameRate &from, const Media::FrameRate &to);

} // namespace AafImport
