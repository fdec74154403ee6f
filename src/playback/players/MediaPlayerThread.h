#pragma once

#include "media/audio/AudioLevels.h"

#include <QPointer>
#include <QThread>

#include <memory>

namespace Media {
class InterleavedAudio;
}

class ControlInterface;
class MediaPlayerWidget;
class Player;
class PlayerClock;

// The one worker thread of a media player widget: it pulls frames from the attached control,
// paces them at the control's frame rate, hands pictures to the display and sound to an audio
// player, and reports times, levels and play-state changes to the GUI thread through posted
// events (ShowFrameEvent to the display's object, StateChangeEvent to the control). The GUI
// thread drives it with commands; speeds are whole frames per step, 0 paused, negative
// backwards.
class MediaPlayerThread : public QThread
{
public:
    struct MediaPlayerCommand
    {
        enum Type { SetSpeed = 1, JumpToPosition = 2 };
        int type = 0;
        int value = 0;
    };

    MediaPlayerThread(QObject *parent, MediaPlayerWidget *display);
    // The display and the object that receives ShowFrameEvent apart; the clock paces and
    // sleeps (the steady clock when null), and the thread owns it.
    MediaPlayerThread(QObject *parent, Player *display, QObject *eventTarget, PlayerClock *clock = nullptr);
    // Ends the loop and waits until the thread has finished.
    ~MediaPlayerThread() override;

    // GUI thread. A new command replaces the queued one of its type; starts the thread.
    void addCommand(const MediaPlayerCommand &command);
    // GUI thread. Waits until the thread is between two steps, then swaps controls; the old
    // control is shut down meanwhile. Null detaches.
    void setControlInterface(ControlInterface *control);
    QPointer<ControlInterface> controlInterface() const;
    // Pauses, forgets the commands, clears the display and reports the start time.
    void reset();
    // Stops reset() from talking to the display, then resets.
    void shutdown();

    int speed() const;
    bool isPlaying() const;
    void setMuted(bool muted);
    bool muted() const;
    // Per-channel gains applied to the sound played.
    void setLevels(Media::AudioLevels levels);

protected:
    void run() override;

private:
    class MediaPlayerThreadPrivate;
    MediaPlayerThreadPrivate *d;
};

// The levels of one frame's sound and the sound scaled by the gains (or silenced) in place:
// one peak magnitude per channel from 0.0 to 1.0, samples saturating at the 16-bit limits;
// 8 zero levels for sound without channels.
Media::AudioLevels measureAndScaleAudio(Media::InterleavedAudio &audio, bool silence, const Media::AudioLevels &gains);
