/*
 * Sets only the event type, as the event carries no data.
 */
#include "playback/players/StateChangeEvent.h"

StateChangeEvent::StateChangeEvent()
    : QEvent(eventType)
{
}

StateChangeEvent::~StateChangeEvent() = default;
