#pragma once

#include "media/codeckit/AudioKitStream.h"

namespace Media {
namespace CodecKit {

// The AAC, MPEG audio and WMA decoders: 16-bit PCM into an AudioOutput, the parse state of
// each copy (PARSE_DONE_FLAG when it wrote PCM), and the header record once a header is read.
class CodecAudioKitStream : public AudioKitStream
{
public:
    CodecAudioKitStream(const CallbackRecord *callbacks, const char *name);

    uint32_t auxInfo(uint32_t offset, uint32_t id, void *info, uint32_t infoSize) override;

protected:
    // 0 on success.
    virtual uint32_t parseInit(const void *info, uint32_t infoSize) = 0;
    virtual uint32_t initFrameParser(const void *info, uint32_t infoSize) = 0;

    uint8_t *outputBytes() const override { return m_output ? m_output->bytes : nullptr; }
    size_t outputSize() const override { return m_output ? m_output->size : 0; }
    void setWritten(size_t bytes) override;

    // Whether the next frame is the first of a stream whose header is to be read.
    bool headerWanted() const { return m_headerWanted; }
    void setHeaderRead();

    AudioHeader m_header;
    // One message for a stream that cannot be decoded, rather than one per frame.
    bool m_failed = false;

private:
    AudioOutput *m_output = nullptr;
    bool m_headerRead = false;
    bool m_headerWanted = false;
};

} // namespace CodecKit
} // namespace Media
