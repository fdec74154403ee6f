#pragma once

#include <QEvent>

// Posted by the player thread to the attached control whenever the play state may have
// changed; the control re-reads the speed and tells its followers on the GUI thread.
class StateChangeEvent : public QEvent
{
public:
    static constexpr QEvent::Type eventType = QEvent::Type(1001);

    StateChangeEvent();
    ~StateChangeEvent() override;
};
