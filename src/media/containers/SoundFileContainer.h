#pragma once

#include "media/readers/Container.h"
#include "media/readers/SingleBlockAudioStream.h"

#include <memory>

class QIODevice;

namespace Media {

// What the WAV and AIFF containers share: one opened file and one audio stream over its
// sample block.
class SoundFileContainer : public AudioOnlyContainer
{
public:
    explicit SoundFileContainer(const ClipFiles &files);
    ~SoundFileContainer() override;

    int audioStreamCount() const override { return 1; }
    // The one stream whatever the index; null before a successful initialize().
    AudioStream *audioStream(int index) override;
    // Repositions the stream, clamped to its sample sets.
    bool seekAudio(long long sampleSet) override;

    QString clipName() const override { return QString(); }
    QString tapeName() const override { return QString(); }
    QString comments() const override { return QString(); }
    QDateTime creationTime() const override { return QDateTime(); }
    QDateTime modificationTime() const override { return QDateTime(); }

protected:
    // Opens the primary file, replacing any earlier device and stream; null when it cannot be.
    QIODevice *openPrimary();
    void installStream(const AudioEncoding &encoding, int sampleRate, int channelCount, long long sampleSetCount,
        long long dataOffset);

private:
    std::unique_ptr<SingleBlockAudioStream> m_stream;
    std::unique_ptr<QIODevice> m_device;
};

} // namespace Media
