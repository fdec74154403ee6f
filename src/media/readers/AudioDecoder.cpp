/*
 * Supplies the defaults shared by audio decoders, and a null decoder that uses up its input
 * without producing samples.
 */
#include "media/readers/AudioDecoder.h"

#include "LibraryLogging.h"

namespace Media {

AudioDecoder::AudioDecoder(int sampleRate, int channelsInStream)
    : m_sampleRate(sampleRate)
    , m_channelsInStream(channelsInStream)
{
}

AudioDecoder::~AudioDecoder() = default;

int AudioDecoder::initialize()
{
    // This base needs no data and is ready at once; a decoder answering 1 instead has to override
    // initializeWithData(), which stops the program here.
    m_initialized = true;
    return 2;
}

int AudioDecoder::initializeWithData(Mem::ConstSection, int &)
{
    qFatal("AudioDecoder::initializeWithData not implemented");
}

void AudioDecoder::setConfig(const QVariant &)
{
    qFatal("AudioDecoder::setConfig() not implemented");
}

AudioSpec AudioDecoder::outSpec() const
{
    return AudioSpec(AudioPacking::le16(), m_sampleRate, m_channelsInStream);
}

NullAudioDecoder::NullAudioDecoder(int sampleRate, int channelsInStream)
    : AudioDecoder(sampleRate, channelsInStream)
{
}

void NullAudioDecoder::clear() { }

AudioSpec NullAudioDecoder::outRawSpec() const
{
    return AudioSpec();
}

// Claims the whole section once initialised, so the caller moves on; before that it claims
// nothing.
int NullAudioDecoder::decodeData(Mem::ConstSection data)
{
    return isInitialized() ? data.size() : 0;
}

int NullAudioDecoder::samplesAvailableCount() const
{
    return 0;
}

void NullAudioDecoder::takeSamples(InterleavedAudio out, InterleavedAudio)
{
    if (out.sampleSetCount() > 0)
        qCWarning(lcLibrary) << "attempt to read from NullAudioDecoder";
}

} // namespace Media
