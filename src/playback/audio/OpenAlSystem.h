#pragma once

#include "playback/audio/AudioSystem.h"

#include "util/core/RepeatedMessage.h"

#include <AL/alc.h>

// The audio system over OpenAL: the default device, opened once, with one context made current
// for the whole process, so that players may talk to it from any thread. Without a device every
// player it makes is silent.
class OpenAlSystem : public AudioSystem
{
public:
    OpenAlSystem();
    ~OpenAlSystem() override;

    // An OpenAL player for the specification, or a silent one when OpenAL cannot play it (at
    // once when there is no device).
    AudioPlayer *createPlayer(const Media::AudioSpec &spec) override;

    bool hasDevice() const { return m_device != nullptr; }

private:
    ALCdevice *m_device = nullptr;
    ALCcontext *m_context = nullptr;
    RepeatedMessage m_silentWarning;
};
