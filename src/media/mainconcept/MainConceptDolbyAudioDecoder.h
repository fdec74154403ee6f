#pragma once

#include "media/audio/OwnedInterleavedAudio.h"
#include "media/readers/AudioDecoder.h"

#include <QVariantMap>
#include <QVector>

#include <memory>

namespace Media {

class MainConceptAc3AudioDecoder;

// The decoder of AC-3 and E-AC-3 streams: one AC-3 worker delivers the normal output (16-bit
// little-endian PCM at the stream's rate and channels), a second one, over the same data, the
// raw decoded audio when the configuration asks for it in another packing.
class MainConceptDolbyAudioDecoder : public AudioDecoder
{
public:
    // The configuration map: "output_num_channels" for a fixed channel count, and
    // "produce_raw_decoded_audio" with "output_sample_size" and "byte_order" for raw output.
    MainConceptDolbyAudioDecoder(int sampleRate, int channelCount, const QVariant &config);
    ~MainConceptDolbyAudioDecoder() override;

    // Starts the workers, the first with the settings only; 1 once all started, 0 when one did
    // not. A second call starts them afresh.
    int initialize() override;
    int initializeWithData(Mem::ConstSection data, int &bytesUsed) override;
    void clear() override;
    // Read by the next initialize; workers already started keep their settings.
    void setConfig(const QVariant &config) override;
    QVariantMap config() const { return m_config; }
    // The first worker's; before any worker, the 16-bit little-endian output of the stream.
    AudioSpec outSpec() const override;
    // The second worker's when there is one, else the first's (or outSpec without workers).
    AudioSpec outRawSpec() const override;
    int decodeData(Mem::ConstSection data) override;
    int samplesAvailableCount() const override;
    // The first worker fills out, the second raw. Without a raw buffer the second worker drops
    // as many sample sets, so that it does not keep what nobody takes.
    void takeSamples(InterleavedAudio out, InterleavedAudio raw) override;

    int workerCount() const;
    MainConceptAc3AudioDecoder *worker(int index) const;

protected:
    // A worker over the kit (tests stand in for it).
    virtual MainConceptAc3AudioDecoder *createWorker(const AudioSpec &spec, const QVariant &config);

private:
    void deleteWorkers();

    QVariantMap m_config;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Media
