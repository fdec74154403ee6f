#pragma once

#include "media/mainconcept/MainConceptAudioDecoder.h"

namespace Media {

// AAC, in ADTS frames or raw access units (one per packet) of AAC LC at the rate and channels
// given.
class MainConceptAacAudioDecoder : public MainConceptAudioDecoder
{
public:
    MainConceptAacAudioDecoder(int sampleRate, int channelCount);

protected:
    CodecKit::bufstream *openInAudioStream() override;
    bool shouldParseHeader() const override;
    uint32_t parseInit(CodecKit::bufstream *stream) override;
    uint32_t initFrameParser(CodecKit::bufstream *stream) override;
};

} // namespace Media
