#pragma once

// OpenAL calls that reach openal-soft but can be told to fail as a device or driver would, and
// that record what was uploaded and started.

#include "playback/audio/OpenAlCalls.h"

#include <QByteArray>
#include <QList>

#include <functional>

class ScriptedOpenAl : public OpenAlCalls
{
public:
    struct Upload
    {
        ALuint buffer = 0;
        ALenum format = 0;
        QByteArray bytes;
        ALsizei frequency = 0;
    };

    ScriptedOpenAl() { OpenAlCalls::install(this); }
    ~ScriptedOpenAl() override { OpenAlCalls::install(nullptr); }

    // True fails the call with that many names; none are made.
    std::function<bool(ALsizei count)> failGenBuffers;
    bool failOpenDevice = false;
    int failBufferDataCalls = 0; // the next so many uploads fail

    QList<ALsizei> genBuffersCounts;
    QList<Upload> uploads;
    int playCalls = 0;

    ALCdevice *openDevice(const ALCchar *name) override
    {
        return failOpenDevice ? nullptr : OpenAlCalls::openDevice(name);
    }
    ALenum getError() override
    {
        // The library's own pending error is cleared as well.
        const ALenum library = OpenAlCalls::getError();
        const ALenum scripted = m_pending;
        m_pending = AL_NO_ERROR;
        return scripted != AL_NO_ERROR ? scripted : library;
    }
    void genBuffers(ALsizei count, ALuint *buffers) override
    {
        genBuffersCounts << count;
        if (failGenBuffers && failGenBuffers(count)) {
            m_pending = AL_OUT_OF_MEMORY;
            return;
        }
        OpenAlCalls::genBuffers(count, buffers);
    }
    void bufferData(ALuint buffer, ALenum format, const ALvoid *data, ALsizei size, ALsizei frequency) override
    {
        if (failBufferDataCalls > 0) {
            --failBufferDataCalls;
            m_pending = AL_OUT_OF_MEMORY;
            return;
        }
        uploads << Upload {buffer, format, QByteArray(static_cast<const char *>(data), size), frequency};
        OpenAlCalls::bufferData(buffer, format, data, size, frequency);
    }
    void sourcePlayv(ALsizei count, const ALuint *sources) override
    {
        ++playCalls;
        OpenAlCalls::sourcePlayv(count, sources);
    }

private:
    ALenum m_pending = AL_NO_ERROR;
};
