/*
 * Answers what log entries need to know of captures and clips, from the SQL tables unless another
 * answer has been installed. The installed functions sit in one process-wide value guarded by a
 * mutex. current() builds a fresh set from the tables and lays the installed functions over it one
 * by one, so a caller holds its own copy and runs it without the lock.
 */
#include "database/logging/CaptureLookups.h"

#include "database/capture/Capture.h"
#include "database/clips/CaptureTables.h"
#include "database/clips/Clip.h"

#include <mutex>

namespace SQL::LoggingLookups {

namespace {

std::mutex gMutex;
Lookups gInstalled;

Lookups tables()
{
    Lookups lookups;
    lookups.clipIDsInCapture = [](int captureId) { return SQL::Capture::clipIDsInCapture(captureId); };
    lookups.captureTape = [](int captureId) { return SQL::Capture::getCaptureTape(captureId); };
    lookups.clipName = [](int clipId) { return SQL::Clip::getClipName(clipId); };
    lookups.clipPeriod = [](int clipId) { return SQL::Clip::timecodePeriod(clipId); };
    lookups.capturePeriod = [](int captureId) { return SQL::Capture::timecodePeriod(captureId); };
    return lookups;
}

} // namespace

Lookups current()
{
    Lookups lookups = tables();
    const std::lock_guard<std::mutex> lock(gMutex);
    if (gInstalled.clipIDsInCapture)
        lookups.clipIDsInCapture = gInstalled.clipIDsInCapture;
    if (gInstalled.captureTape)
        lookups.captureTape = gInstalled.captureTape;
    if (gInstalled.clipName)
        lookups.clipName = gInstalled.clipName;
    if (gInstalled.clipPeriod)
        lookups.clipPeriod = gInstalled.clipPeriod;
    if (gInstalled.capturePeriod)
        lookups.capturePeriod = gInstalled.capturePeriod;
    return lookups;
}

// Replaces the whole set: a function installed earlier but empty in the new set goes back to the
// table's answer.
void install(const Lookups &lookups)
{
    const std::lock_guard<std::mutex> lock(gMutex);
    gInstalled = lookups;
}

void reset()
{
    install(Lookups());
}

} // namespace SQL::LoggingLookups
