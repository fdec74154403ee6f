/*
 * Maps the base audio decoder's status codes onto the preload protocol, so that opening ends in a
 * request for data and the first packet then settles the header.
 */
#include "media/mainconcept/MainConceptMpegAudioDecoder.h"

namespace Media {

MainConceptMpegAudioDecoder::MainConceptMpegAudioDecoder(int sampleRate, int channelCount)
    : MainConceptAudioDecoder(QStringLiteral("MainConceptMpegAudioDecoder"), sampleRate, channelCount)
{
}

int MainConceptMpegAudioDecoder::initialize()
{
    // The base's 2 becomes 1, so the caller goes on to initializeWithData(); other answers become
    // 0.
    return MainConceptAudioDecoder::initialize() == 2 ? 1 : 0;
}

int MainConceptMpegAudioDecoder::initializeWithData(Mem::ConstSection data, int &bytesUsed)
{
    bytesUsed = decodeData(data);
    // State 2 is a failure even when bytes were taken; bytesUsed still reports them.
    if (bytesUsed == 0 || state() == 2)
        return 0;
    return state() == 1 ? 2 : 1;
}

CodecKit::bufstream *MainConceptMpegAudioDecoder::openInAudioStream()
{
    return CodecKit::createDecoderMpegAudio(&m_context.callbacks, 0, nullptr);
}

bool MainConceptMpegAudioDecoder::shouldParseHeader() const
{
    return true;
}

uint32_t MainConceptMpegAudioDecoder::parseInit(CodecKit::bufstream *stream)
{
    CodecKit::MpegAudioSettings settings;
    return request(stream, CodecKit::AuxParseInit, &settings, sizeof settings);
}

} // namespace Media
