/*
 * Fills four rows of the audio decoder selection with functions that build a decoder on request,
 * so registration itself creates no decoder.
 */
#include "media/mainconcept/MainConceptAudioRegistration.h"

#include "media/mainconcept/MainConceptAacAudioDecoder.h"
#include "media/mainconcept/MainConceptDolbyAudioDecoder.h"
#include "media/mainconcept/MainConceptMpegAudioDecoder.h"
#include "media/mainconcept/MainConceptWmaAudioDecoder.h"
#include "media/readers/DecoderSelection.h"

namespace Media {

void registerMainConceptAudioDecoders()
{
    using namespace DecoderSelection;
    // The makers capture nothing and read what they need from the request they are given, so one
    // registration serves any number of streams; each call hands back a newly allocated decoder.
    setAudioMaker(AacRow, [](const AudioDecoderRequest &request) -> AudioDecoder * {
        return new MainConceptAacAudioDecoder(request.sampleRate, request.channelCount);
    });
    setAudioMaker(MpegAudioRow, [](const AudioDecoderRequest &request) -> AudioDecoder * {
        return new MainConceptMpegAudioDecoder(request.sampleRate, request.channelCount);
    });
    setAudioMaker(WmaRow, [](const AudioDecoderRequest &request) -> AudioDecoder * {
        return new MainConceptWmaAudioDecoder(request.sampleRate, request.channelCount, request.codecContext);
    });
    setAudioMaker(DolbyRow, [](const AudioDecoderRequest &request) -> AudioDecoder * {
        return new MainConceptDolbyAudioDecoder(request.sampleRate, request.channelCount, request.config);
    });
}

} // namespace Media
