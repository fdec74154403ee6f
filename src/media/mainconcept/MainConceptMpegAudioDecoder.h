#pragma once

#include "media/mainconcept/MainConceptAudioDecoder.h"

namespace Media {

// MPEG audio layers 1 to 3. The stream's first header decides the output's rate and channels,
// so the decoder asks for initialisation data: the first packet, whose samples are kept.
class MainConceptMpegAudioDecoder : public MainConceptAudioDecoder
{
public:
    MainConceptMpegAudioDecoder(int sampleRate, int channelCount);

    // 1 once the kit is open (the header comes with the first data), 0 when it cannot be.
    int initialize() override;
    // Decodes the data; 2 once the header is read, 1 while it is not, 0 when nothing was taken
    // or decoding failed.
    int initializeWithData(Mem::ConstSection data, int &bytesUsed) override;

protected:
    CodecKit::bufstream *openInAudioStream() override;
    bool shouldParseHeader() const override;
    uint32_t parseInit(CodecKit::bufstream *stream) override;
};

} // namespace Media
