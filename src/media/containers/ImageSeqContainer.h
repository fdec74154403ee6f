#pragma once

#include "media/readers/Container.h"

#include <QDir>

#include <memory>
#include <vector>

namespace Media {

class ImageSeqVideoStream;

// A folder of numbered stills read as one clip: the folder of the primary file is the sequence.
// Its audio comes only from the clip's extra audio files, each opened as a WAV file.
class ImageSeqContainer : public Container
{
public:
    explicit ImageSeqContainer(const ClipFiles &files);
    ~ImageSeqContainer() override;

    bool initialize() override;
    int videoStreamCount() const override;
    int audioStreamCount() const override;
    int dataStreamCount() const override { return 0; }
    VideoStream *videoStream(int index) override;
    AudioStream *audioStream(int index) override;
    DataStream *dataStream(int) override { return nullptr; }
    int frameCount() const override;
    int pos() const override;
    bool seek(int frame) override;
    // Repositions every extra audio file; false when there is none or one refuses.
    bool seekAudio(long long sampleSet) override;
    VideoEncoding videoEncoding() const override;
    AudioEncoding audioEncoding() const override { return AudioEncoding(); }
    FrameRate frameRate() const override;
    QString clipName() const override;
    QString tapeName() const override { return QString(); }
    QString comments() const override;
    QString scene() const override;
    QString take() const override;
    QDateTime creationTime() const override { return QDateTime(); }
    QDateTime modificationTime() const override { return QDateTime(); }
    Timecode startTimecode() const override;
    Maybe<AspectRatio> displayAspectRatio() const override;
    Maybe<int> gopStartToDecode(int frame) const override;
    int gopStartAtOrAfter(int frame) const override { return frame; }
    bool setPreferredVideoSize(DecimationFactor factor) override;

    QDir dir() const;
    FrameSize generatedPictureSize() const;
    bool initialized() const { return m_stream != nullptr; }

private:
    std::unique_ptr<ImageSeqVideoStream> m_stream;
    std::vector<std::unique_ptr<Container>> m_audio;
};

} // namespace Media
