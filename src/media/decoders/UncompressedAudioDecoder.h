#pragma once

#include "media/readers/AudioDecoder.h"

#include <QByteArray>

namespace Media {

// Base of the decoders of linear PCM, floating-point and G.711 audio: buffers the bytes it is
// given and counts whole sample sets. A packet that ends inside a sample set is kept whole, so
// its stray bytes begin the next set.
class UncompressedAudioDecoder : public AudioDecoder
{
public:
    static const AudioPacking outPacking_;

    UncompressedAudioDecoder(int sampleRate, int channelsInStream, int bytesPerSample);

    void clear() override;
    int decodeData(Mem::ConstSection data) override;
    int samplesAvailableCount() const override;
    void takeSamples(InterleavedAudio out, InterleavedAudio raw) override;

    int bytesInSampleSet() const;

protected:
    // Writes n sample sets from the front of the pending bytes into out, already narrowed.
    virtual void convertInto(InterleavedAudio &out, const Mem::ConstSection &pending, int n) = 0;
    virtual const char *tooManyWarning() const = 0;

private:
    int m_bytesPerSample = 0;
    QByteArray m_pending;
};

} // namespace Media
