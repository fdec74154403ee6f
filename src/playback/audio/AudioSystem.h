#pragma once

#include "media/audio/AudioSpec.h"

#include <atomic>

class AudioPlayer;

// The process-wide audio output, made by the application at start-up and deleted at exit, after
// every player is gone. Players come from it for one specification of audio each, or as a
// universal player that follows the specification of whatever it is given.
class AudioSystem
{
public:
    AudioSystem();
    virtual ~AudioSystem();

    // The live system; the program stops when there is none.
    static AudioSystem *instance();
    // The live system, or null where there is none (tools and tests without sound).
    static AudioSystem *instanceIfAny();

    // Owned by the caller; never null.
    virtual AudioPlayer *createPlayer(const Media::AudioSpec &spec) = 0;
    virtual AudioPlayer *createUniversalPlayer();

private:
    AudioSystem(const AudioSystem &) = delete;
    AudioSystem &operator=(const AudioSystem &) = delete;

    // Written at start-up and exit only; read by the players' threads.
    static std::atomic<AudioSystem *> s_instance;
};
