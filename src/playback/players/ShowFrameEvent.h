#pragma once

#include "media/audio/AudioLevels.h"
#include "media/core/Timecode.h"

#include <QEvent>

// Posted by the player thread to the widget that shows the frame: the frame's time and the audio
// levels of that moment. The preview that owns the widget takes it.
class ShowFrameEvent : public QEvent
{
public:
    static constexpr QEvent::Type eventType = QEvent::Type(1000);

    ShowFrameEvent(const Media::Timecode &timecode, const Media::AudioLevels &levels);
    ~ShowFrameEvent() override;

    Media::Timecode timecode() const { return m_timecode; }
    Media::AudioLevels levels() const { return m_levels; }

private:
    Media::Timecode m_timecode;
    Media::AudioLevels m_levels;
};
