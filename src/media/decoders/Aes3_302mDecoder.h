#pragma once

#include "media/readers/AudioDecoder.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>

namespace Media {

// The AES3 sample pairs of SMPTE 302M as MPEG-2 streams carry them, at 16, 20 or 24 bits (the
// packet holds the pairs only). Each sample is kept as a little-endian value of 2 or 3 bytes,
// 20-bit samples at the top of their three bytes; the raw output is those bytes, 16- or 24-bit
// little-endian as outRawSpec() reports.
class Aes3_302mDecoder : public AudioDecoder
{
public:
    Aes3_302mDecoder(int sampleRate, int channelsInStream, unsigned int bitsPerSample);

    // Refuses depths other than 16, 20 and 24 and a stream without channels.
    int initialize() override;
    void clear() override;
    AudioSpec outRawSpec() const override;
    int decodeData(Mem::ConstSection data) override;
    int samplesAvailableCount() const override;
    void takeSamples(InterleavedAudio out, InterleavedAudio raw) override;

    int pairSize() const;

private:
    unsigned int m_bitsPerSample = 0;
    int m_bytesPerSample = 0;
    int m_bytesPerSampleSet = 0;
    QByteArray m_pendingSamples;
};

} // namespace Media
