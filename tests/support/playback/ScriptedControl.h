#pragma once

// A control over a scripted frame input whose rate, range and answers the test sets; it
// counts the state events the player thread posts to it and its shutdowns.

#include "ScriptedFrameInput.h"
#include "playback/players/ControlInterface.h"
#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/StateChangeEvent.h"

#include <QEvent>

#include <atomic>

class ScriptedControl : public ControlInterface
{
public:
    explicit ScriptedControl(MediaPlayerWidget *widget = nullptr, QObject *parent = nullptr)
        : ControlInterface(widget, parent)
    {
    }
    // The player thread calls this control's overrides while it plays it: as the program's own
    // controls do, it lets go of the thread before its part goes (the base's let-go comes after).
    ~ScriptedControl() override
    {
        if (widget() && widget()->controlInterface() == this)
            widget()->setControlInterface(nullptr);
    }
    // Owns the input; the duration follows its frame count.
    ScriptedFrameInput *play(ScriptedFrameInput *input)
    {
        setInputWithoutDelayFilter(input);
        setDuration(input ? input->frameCount() : 0);
        return input;
    }
    void setFrames(qint64 duration) { setDuration(duration); }
    ScriptedFrameInput *scripted() { return static_cast<ScriptedFrameInput *>(input()); }

    Media::FrameRate frameRate() const override { return rate; }
    bool isIngest() const override { return ingest; }
    double speed() const override { return playerSpeed; }
    bool inSync() const override { return sync; }
    PreviewInterface::State state() const override { return current; }
    void shutdown() override { ++shutdowns; }

    Media::FrameRate rate = Media::FrameRate(25, 1, false);
    bool ingest = false;
    std::atomic<double> playerSpeed {1.0};
    std::atomic<bool> sync {true};
    PreviewInterface::State current = PreviewInterface::Stopped;
    std::atomic<int> shutdowns {0};
    int stateEvents = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == StateChangeEvent::eventType) {
            ++stateEvents;
            return true;
        }
        return ControlInterface::event(event);
    }
};
