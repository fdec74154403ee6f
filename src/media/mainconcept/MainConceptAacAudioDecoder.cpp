#include "media/mainconcept/MainConceptAacAudioDecoder.h"

#include <cstring>

namespace Media {

MainConceptAacAudioDecoder::MainConceptAacAudioDecoder(int sampleRate, int channelCount)
    : MainConceptAudioDecoder(QStringLiteral("MainConceptAacAudioDecoder"), sampleRate, channelCount)
{
}

CodecKit::bufstream *MainConceptAacAudioDecoder::openInAudioStream()
{
    return CodecKit::createDecoderAAC(&m_context.callbacks, 0, nullptr);
}

bool MainConceptAacAudioDecoder::shouldParseHeader() const
{
    return false;
}

uint32_t MainConceptAacAudioDecoder::parseInit(CodecKit::bufstream *stream)
{
    return request(stream, CodecKit::AuxParseInit, nullptr, 0);
}

uint32_t MainConceptAacAudioDecoder::initFrameParser(CodecKit::bufstream *stream)
{
    // AAC LC at the output's rate and channels; every other byte 0xFF but the two that ask
    // for interleaved 16-bit samples.
    unsigned char record[128];
    std::memset(record, 0xFF, sizeof record);
    const int32_t fields[][2]
        = {{0, 2}, {4, 1}, {8, outSpec().frequency()}, {12, outSpec().channelCount()}, {68, 2}, {72, 1}};
    for (const auto &field : fields)
        std::memcpy(record + field[0], &field[1], sizeof(int32_t));
    return request(stream, CodecKit::AuxInitFrameParser, record, sizeof record);
}

} // namespace Media
