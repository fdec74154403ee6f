/*
 * Keeps the address of the live audio system in one atomic pointer, which the constructor sets and
 * the destructor clears, so that a thread can look it up without taking a lock.
 */
#include "playback/audio/AudioSystem.h"

#include "playback/audio/UniversalAudioPlayer.h"

#include <QtGlobal>

std::atomic<AudioSystem *> AudioSystem::s_instance {nullptr};

AudioSystem::AudioSystem()
{
    s_instance.store(this);
}

AudioSystem::~AudioSystem()
{
    s_instance.store(nullptr);
}

AudioSystem *AudioSystem::instance()
{
    AudioSystem *system = s_instance.load();
    if (!system)
        qFatal("AudioSystem: no instance");
    return system;
}

AudioSystem *AudioSystem::instanceIfAny()
{
    return s_instance.load();
}

AudioPlayer *AudioSystem::createUniversalPlayer()
{
    return new UniversalAudioPlayer;
}
