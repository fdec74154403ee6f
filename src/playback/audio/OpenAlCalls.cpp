/*
 * Routes the audio output's OpenAL calls through a replaceable object. A caller fetches instance()
 * and calls a virtual function, which by default hands its arguments straight to the library and
 * returns what the library returns. The replacement sits in an atomic pointer that starts out
 * null, and null selects the built-in object.
 */
#include "playback/audio/OpenAlCalls.h"

#include <atomic>

namespace {

// The static inside the function is made on first use, so the pointer is ready even for a caller
// that runs during static initialisation.
std::atomic<OpenAlCalls *> &installed()
{
    static std::atomic<OpenAlCalls *> calls {nullptr};
    return calls;
}

} // namespace

OpenAlCalls::~OpenAlCalls() = default;

OpenAlCalls &OpenAlCalls::instance()
{
    // Made on the first call even while a replacement is installed.
    static OpenAlCalls library;
    OpenAlCalls *calls = installed().load();
    return calls ? *calls : library;
}

// Swaps the pointer and nothing else: a reference taken from instance() earlier still leads to the
// old object, which must therefore outlive its last use.
void OpenAlCalls::install(OpenAlCalls *calls)
{
    installed().store(calls);
}

ALCdevice *OpenAlCalls::openDevice(const ALCchar *name)
{
    return alcOpenDevice(name);
}

ALCboolean OpenAlCalls::closeDevice(ALCdevice *device)
{
    return alcCloseDevice(device);
}

ALCcontext *OpenAlCalls::createContext(ALCdevice *device, const ALCint *attributes)
{
    return alcCreateContext(device, attributes);
}

ALCboolean OpenAlCalls::makeContextCurrent(ALCcontext *context)
{
    return alcMakeContextCurrent(context);
}

void OpenAlCalls::destroyContext(ALCcontext *context)
{
    alcDestroyContext(context);
}

ALenum OpenAlCalls::getError()
{
    return alGetError();
}

void OpenAlCalls::genBuffers(ALsizei count, ALuint *buffers)
{
    alGenBuffers(count, buffers);
}

void OpenAlCalls::deleteBuffers(ALsizei count, const ALuint *buffers)
{
    alDeleteBuffers(count, buffers);
}

void OpenAlCalls::bufferData(ALuint buffer, ALenum format, const ALvoid *data, ALsizei size, ALsizei frequency)
{
    alBufferData(buffer, format, data, size, frequency);
}

void OpenAlCalls::genSources(ALsizei count, ALuint *sources)
{
    alGenSources(count, sources);
}

void OpenAlCalls::deleteSources(ALsizei count, const ALuint *sources)
{
    alDeleteSources(count, sources);
}

void OpenAlCalls::sourceQueueBuffers(ALuint source, ALsizei count, const ALuint *buffers)
{
    alSourceQueueBuffers(source, count, buffers);
}

void OpenAlCalls::sourceUnqueueBuffers(ALuint source, ALsizei count, ALuint *buffers)
{
    alSourceUnqueueBuffers(source, count, buffers);
}

void OpenAlCalls::getSourcei(ALuint source, ALenum parameter, ALint *value)
{
    alGetSourcei(source, parameter, value);
}

void OpenAlCalls::sourcePlayv(ALsizei count, const ALuint *sources)
{
    alSourcePlayv(count, sources);
}

void OpenAlCalls::sourceStopv(ALsizei count, const ALuint *sources)
{
    alSourceStopv(count, sources);
}
