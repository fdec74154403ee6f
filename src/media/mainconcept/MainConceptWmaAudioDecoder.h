#pragma once

#include "media/mainconcept/MainConceptAudioDecoder.h"

struct AVCodecContext;

namespace Media {

// WMA (versions 1 and 2, Pro and Lossless). The kit needs the stream's block alignment, bit
// rate and codec data, which come from the stream's FFmpeg codec context; a stream without one
// cannot be decoded.
class MainConceptWmaAudioDecoder : public MainConceptAudioDecoder
{
public:
    // The context is not owned and must outlive initialize().
    MainConceptWmaAudioDecoder(int sampleRate, int channelCount, const AVCodecContext *codecContext);

    int initialize() override;

protected:
    CodecKit::bufstream *openInAudioStream() override;
    bool shouldParseHeader() const override;
    // The kit's answer is not waited for: without a usable stream block its frame parser
    // does not start.
    uint32_t parseInit(CodecKit::bufstream *stream) override;

private:
    const AVCodecContext *m_codecContext;
};

} // namespace Media
