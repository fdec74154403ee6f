#pragma once

#include "media/core/TimecodePeriod.h"

#include <QList>
#include <QString>

#include <functional>

// What the log entries read of their capture and its clips: the capture's clips, tape name and
// period, and one clip's name and period. The capture and clip tables answer by default; a test
// puts its own answers in place to pin a capture's layout.
namespace SQL::LoggingLookups {

struct Lookups
{
    std::function<QList<int>(int captureId)> clipIDsInCapture;
    std::function<QString(int captureId)> captureTape;
    std::function<QString(int clipId)> clipName;
    std::function<Media::TimecodePeriod(int clipId)> clipPeriod;
    std::function<Media::TimecodePeriod(int captureId)> capturePeriod;
};

// The lookups in place; an empty one of those installed falls back to the table's answer.
Lookups current();
void install(const Lookups &lookups);
// Back to the tables' answers.
void reset();

} // namespace SQL::LoggingLookups
