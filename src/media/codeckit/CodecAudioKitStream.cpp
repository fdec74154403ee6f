/*
 * Answers the auxiliary calls shared by decoders that write 16-bit PCM. AuxParseFrames stores the
 * caller's AudioOutput by address, and later PCM goes there, so that record must outlive its use.
 * Calls return 0 when accepted and 1 when refused, except AuxParseState, which returns the flags.
 */
#include "media/codeckit/CodecAudioKitStream.h"

namespace Media {
namespace CodecKit {

CodecAudioKitStream::CodecAudioKitStream(const CallbackRecord *callbacks, const char *name)
    : AudioKitStream(callbacks, name)
{
    setOutput(Pcm16, 0, 0);
    setDoneOnEveryWrite(true);
    setFlagsPerCopy(true);
}

void CodecAudioKitStream::setWritten(size_t bytes)
{
    // The size is the room before a write and the PCM bytes after it.
    if (m_output)
        m_output->size = uint32_t(bytes);
}

void CodecAudioKitStream::setHeaderRead()
{
    m_headerRead = true;
    m_headerWanted = false;
}

uint32_t CodecAudioKitStream::auxInfo(uint32_t, uint32_t id, void *info, uint32_t infoSize)
{
    switch (id) {
    case AuxParseInit:
        return parseInit(info, infoSize);
    case AuxParseFrames:
        if (!info || infoSize < sizeof(AudioOutput))
            return 1;
        m_output = static_cast<AudioOutput *>(info);
        // PCM of a frame read before there was any space.
        writeWaitingPcm();
        return 0;
    case AuxParseState:
        return flags();
    case AuxAudioHeader:
        // The caller receives the address of m_header, not a copy, hence the check against a
        // pointer's size.
        if (!info || infoSize < sizeof(AudioHeader *) || !m_headerRead)
            return 1;
        *static_cast<AudioHeader **>(info) = &m_header;
        return 0;
    case AuxInitFrameParser:
        // The frame parser starts from the header read, with what it already holds.
        return initFrameParser(info, infoSize);
    case AuxParseAudioHeader:
        restart();
        m_headerWanted = true;
        return 0;
    default:
        return 1;
    }
}

} // namespace CodecKit
} // namespace Media
