#pragma once

#include "media/audio/InterleavedAudio.h"

#include <QtGlobal>

// A sink of interleaved PCM audio. Made by the audio system and owned by its caller, then
// created, used and deleted on one thread: the player thread or an audio pump. The count of
// sample sets played is the clock of audio-only playback.
class AudioPlayer
{
public:
    AudioPlayer() = default;
    virtual ~AudioPlayer();

    virtual bool init() = 0;
    // Queues a block; it sounds once the player plays.
    virtual void push(Media::InterleavedAudio audio) = 0;
    virtual void play() = 0;
    // Stops and forgets what is queued; the sample sets played up to now.
    virtual qint64 stop() = 0;
    // Waits until what is queued has played, then stops.
    virtual void blockingPlayToFinishThenStop() = 0;
    // Grows by whole blocks as they finish.
    virtual qint64 sampleSetsPlayed() const = 0;
    // Starts playing by itself at the push that brings the count of blocks with samples to count.
    virtual void autoPlayAtPacketCount(int count) = 0;

private:
    AudioPlayer(const AudioPlayer &) = delete;
    AudioPlayer &operator=(const AudioPlayer &) = delete;
};

// The player that plays nothing, for when there is no audio output: callers never have to test
// for one.
class NullAudioPlayer : public AudioPlayer
{
public:
    bool init() override { return true; }
    void push(Media::InterleavedAudio) override { }
    void play() override { }
    qint64 stop() override { return 0; }
    void blockingPlayToFinishThenStop() override { }
    qint64 sampleSetsPlayed() const override { return 0; }
    void autoPlayAtPacketCount(int) override { }
};
