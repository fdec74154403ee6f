#pragma once

#include <AL/al.h>
#include <AL/alc.h>

// The OpenAL calls the audio output makes, one virtual function each, so that tests can make a
// call fail as a device or driver would. The installed set serves every thread; the default one
// calls the library.
class OpenAlCalls
{
public:
    OpenAlCalls() = default;
    virtual ~OpenAlCalls();

    // The installed calls; the library's own when none is.
    static OpenAlCalls &instance();
    // Tests: installs calls (not owned) for every thread; null puts the library's own back.
    // Only while no player is in use.
    static void install(OpenAlCalls *calls);

    virtual ALCdevice *openDevice(const ALCchar *name);
    virtual ALCboolean closeDevice(ALCdevice *device);
    virtual ALCcontext *createContext(ALCdevice *device, const ALCint *attributes);
    virtual ALCboolean makeContextCurrent(ALCcontext *context);
    virtual void destroyContext(ALCcontext *context);

    virtual ALenum getError();
    virtual void genBuffers(ALsizei count, ALuint *buffers);
    virtual void deleteBuffers(ALsizei count, const ALuint *buffers);
    virtual void bufferData(ALuint buffer, ALenum format, const ALvoid *data, ALsizei size, ALsizei frequency);
    virtual void genSources(ALsizei count, ALuint *sources);
    virtual void deleteSources(ALsizei count, const ALuint *sources);
    virtual void sourceQueueBuffers(ALuint source, ALsizei count, const ALuint *buffers);
    virtual void sourceUnqueueBuffers(ALuint source, ALsizei count, ALuint *buffers);
    virtual void getSourcei(ALuint source, ALenum parameter, ALint *value);
    virtual void sourcePlayv(ALsizei count, const ALuint *sources);
    virtual void sourceStopv(ALsizei count, const ALuint *sources);

private:
    OpenAlCalls(const OpenAlCalls &) = delete;
    OpenAlCalls &operator=(const OpenAlCalls &) = delete;
};
