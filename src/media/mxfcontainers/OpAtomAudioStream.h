#pragma once

#include "media/core/FrameRate.h"
#include "media/mxfcontainers/MxfAudioStream.h"
#include "media/streams/AudioDescriptor.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>

#include <memory>

class QIODevice;

namespace Media {

// The sound file of an OP-Atom clip: clip-wrapped PCM, one essence value of interleaved sample
// sets, read by byte arithmetic without an index, at most 10000 sample sets a read.
class OpAtomAudioStream : public MxfAudioStream
{
public:
    // Takes ownership of the open device and reads the file's header metadata. The rate is the
    // clip's, to turn frames into samples; offsetFrames is the clip files' audio offset.
    OpAtomAudioStream(QIODevice *device, const FrameRate &rate, unsigned int offsetFrames);
    ~OpAtomAudioStream() override;

    // False when the file lacks what the stream needs, with a warning. A file whose essence
    // ends in a partial sample set is still read.
    bool init();
    // Whether the sample width and channel count are known, so that the bytes can be decoded.
    bool hasSampleLayout() const { return bytesPerSampleSet() > 0; }

    // Packets are not numbered here: always empty, with a warning.
    Mem::ConstSection getPacketByIndex(int index) override;
    Mem::ConstSection getData() override;
    void consumeData(int bytes) override;
    AVCodecContext *avCodecContext() override;
    AudioEncoding encoding() const override;
    int channelCount() const override;
    int channelCountInStream() const override;
    int sampleRate() const override;
    Maybe<long long> sampleSetCount() const override;
    AudioDescriptor descriptor() const override;
    // Always true; a frame past the end leaves nothing to read.
    bool seek(int frame) override;

    // 0 until the layout is known, and for one too large to read.
    int bytesPerSampleSet() const;
    int frequency() const { return m_sampleRate; }
    long long sampleCount() const;
    void setMxfOffset(unsigned int offset) { m_mxfOffset = offset; }
    unsigned int mxfOffset() const { return m_mxfOffset; }

private:
    OpAtomAudioStream(const OpAtomAudioStream &) = delete;
    OpAtomAudioStream &operator=(const OpAtomAudioStream &) = delete;

    std::unique_ptr<QIODevice> m_device;
    FrameRate m_rate;
    long long m_essenceOffset = 0;
    long long m_essenceLength = 0;
    int m_bytesPerSample = 0;
    int m_channelCount = 0;
    int m_sampleRate = 0;
    unsigned int m_offsetFrames = 0;
    unsigned int m_mxfOffset = 0;
    AudioDescriptor m_descriptor;
    // Essence bytes read into the buffer so far, from the essence start.
    long long m_readPosition = 0;
    // The bytes read; those before m_consumed are used up.
    QByteArray m_buffer;
    int m_consumed = 0;
    Mem::BlockRef m_view;
};

} // namespace Media
