/*
 * Opens the kit's WMA decoder with a stream description made from the codec context instead of a
 * header in the data. initialize() refuses to start without that context.
 */
#include "media/mainconcept/MainConceptWmaAudioDecoder.h"

#include <memory>

namespace Media {

MainConceptWmaAudioDecoder::MainConceptWmaAudioDecoder(
    int sampleRate, int channelCount, const AVCodecContext *codecContext)
    : MainConceptAudioDecoder(QStringLiteral("MainConceptWmaAudioDecoder"), sampleRate, channelCount)
    , m_codecContext(codecContext)
{
}

int MainConceptWmaAudioDecoder::initialize()
{
    // Tested before the base class opens anything, so a refusal leaves no kit stream behind.
    if (!m_codecContext) {
        fail("MainConceptWmaAudioDecoder: the stream has no codec context; WMA cannot be decoded without its "
             "block alignment, bit rate and codec data");
        return 0;
    }
    return MainConceptAudioDecoder::initialize();
}

CodecKit::bufstream *MainConceptWmaAudioDecoder::openInAudioStream()
{
    return CodecKit::open_WMAin_Audio_stream_ex(&m_context.callbacks, 0, nullptr);
}

bool MainConceptWmaAudioDecoder::shouldParseHeader() const
{
    return false;
}

uint32_t MainConceptWmaAudioDecoder::parseInit(CodecKit::bufstream *stream)
{
    // Cleared first: the kit is not handed bytes nobody set.
    auto parameters = std::make_unique<CodecKit::WmaParameters>();
    // Starting values for the stream block. describeWmaStream() gets the record after them, so
    // whatever it writes from the codec context takes their place.
    parameters->format = 0x20162;
    parameters->sampleRate = 44100;
    parameters->bytesPerSecond = 6003;
    parameters->block = 0x1008B6;
    parameters->encoderOptions = 3;
    parameters->kilobitsPerSecond = 96;
    parameters->startTime = 0;
    parameters->interleaved = 1;
    CodecKit::describeWmaStream(m_codecContext, parameters.get());
    request(stream, CodecKit::AuxParseInit, parameters.get(), sizeof *parameters);
    // Returns 0 whatever request() answered.
    return 0;
}

} // namespace Media
