/*
 * Fills the event with its own copies of the time and levels.
 */
#include "playback/players/ShowFrameEvent.h"

ShowFrameEvent::ShowFrameEvent(const Media::Timecode &timecode, const Media::AudioLevels &levels)
    : QEvent(eventType)
    , m_timecode(timecode)
    , m_levels(levels)
{
}

ShowFrameEvent::~ShowFrameEvent() = default;
