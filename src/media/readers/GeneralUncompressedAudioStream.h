#pragma once

#include "media/audio/AudioPacking.h"
#include "media/audio/OwnedInterleavedAudio.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/UncompressedAudioStream.h"

#include <QList>

#include <memory>
#include <vector>

namespace Media {

class AudioDecoder;
class AudioStream;
class Container;

// Lays the channels of all audio streams of a container side by side: each stream has its own
// decoder, and every read takes the same number of sample sets from each. A stream that cannot
// deliver them (no decoder, another rate or packing, the end of its data) is silent for what
// it lacks.
class GeneralUncompressedAudioStream : public UncompressedAudioStream
{
public:
    static constexpr int maxSampleSets = 6000;

    // The container is not owned and must outlive the stream.
    explicit GeneralUncompressedAudioStream(Container *container);
    ~GeneralUncompressedAudioStream() override;

    void setProduceOnlyPlayableAudio(bool only) { m_produceOnlyPlayableAudio = only; }
    void setProduceRawDecodedAudio(bool produce) { m_settings.produceRawDecodedAudio = produce; }
    void setProduceFixedAudioChannels(signed char count) { m_settings.fixedChannelCount = count; }
    void setPreferredRawDecodedAudio(const AudioPacking &packing) { m_settings.preferredRawDecodedAudio = packing; }

    // False when some stream was left out or is read without a decoder.
    bool initialize();
    bool addStream(AudioStream *stream);
    AudioDecoder *createDecoder(AudioStream *stream);

    AudioSpec spec() const override;
    AudioSpec rawDecodedSpec() const override;
    Maybe<long long> sampleSetCount() const override;
    void seek(long long sampleSet) override;
    InterleavedAudio getAudio(int sampleSets) override;
    bool getRawDecodedAudio(int sampleSets, InterleavedAudio &audio, InterleavedAudio &raw) override;
    void clear() override;

    int streamCount() const { return m_streams.size(); }

private:
    bool read(int sampleSets, InterleavedAudio &audio, InterleavedAudio *raw);
    void readStream(int index, InterleavedAudio part, InterleavedAudio rawPart);
    // Writes the parts into the block stream after stream; a part that does not match the
    // block's rate and packing leaves its channels silent.
    void combine(InterleavedAudio &block, const QList<InterleavedAudio> &parts, const char *what);

    Container *m_container = nullptr;
    bool m_produceOnlyPlayableAudio = false;
    AudioOutputSettings m_settings;
    QList<AudioStream *> m_streams;
    std::vector<std::unique_ptr<AudioDecoder>> m_decoders;
    // Whether each stream has a decoder of its own, rather than the null one.
    QList<bool> m_decoded;
    QList<OwnedInterleavedAudio> m_streamBuffers;
    QList<OwnedInterleavedAudio> m_rawStreamBuffers;
    OwnedInterleavedAudio m_outBuffer;
    OwnedInterleavedAudio m_rawOutBuffer;
    // Decoded sample sets of each stream still to be thrown away before its sound.
    QList<long long> m_leading;
    // The views of the last read into the streams' buffers.
    QList<InterleavedAudio> m_parts;
    QList<InterleavedAudio> m_rawParts;
};

} // namespace Media
