#pragma once

#include "media/r3d/R3dAudioStream.h"
#include "media/r3d/R3dVideoStream.h"
#include "media/readers/Container.h"
#include "util/locations/LinkFile.h"

#include <memory>
#include <vector>

namespace R3d {
class Reader;
}

namespace Media {

// An R3D camera clip read through the R3D SDK: one video stream per track, delivering decoded
// frames, and one audio stream when the clip has sound. A clip the SDK cannot open (or a
// missing SDK) still initialises, with no streams.
class R3dContainer : public Container
{
public:
    explicit R3dContainer(const ClipFiles &files);
    ~R3dContainer() override;

    bool initialize() override;
    int videoStreamCount() const override { return int(m_videoStreams.size()); }
    int audioStreamCount() const override { return int(m_audioStreams.size()); }
    int dataStreamCount() const override { return 0; }
    VideoStream *videoStream(int index) override;
    AudioStream *audioStream(int index) override;
    DataStream *dataStream(int) override { return nullptr; }
    int frameCount() const override;
    int pos() const override;
    // Video to the frame, audio to the frame's first sample set.
    bool seek(int frame) override;
    bool seekAudio(long long sampleSet) override;
    VideoEncoding videoEncoding() const override;
    AudioEncoding audioEncoding() const override;
    FrameRate frameRate() const override;
    using Container::frameRate;
    QString clipName() const override { return QString(); }
    QString tapeName() const override { return QString(); }
    QString comments() const override { return QString(); }
    QDateTime creationTime() const override;
    QDateTime modificationTime() const override;
    Timecode startTimecode() const override;
    Maybe<AspectRatio> displayAspectRatio() const override;
    Maybe<int> gopStartToDecode(int frame) const override { return frame; }
    int gopStartAtOrAfter(int frame) const override { return frame; }
    QMap<QString, QVariant> importSettings() const override;
    // True when the frame size changed (the reader then needs a new decoder).
    bool setPreferredVideoSize(DecimationFactor factor) override;
    bool setPreferredVideoQuality(Quality quality) override;

    bool initVideoStreams();
    bool initAudioStreams();
    R3d::Reader *reader() const { return m_reader.get(); }

private:
    std::vector<std::unique_ptr<R3dVideoStream>> m_videoStreams;
    std::vector<std::unique_ptr<R3dAudioStream>> m_audioStreams;
    std::unique_ptr<R3d::Reader> m_reader;
};

// The clips the factory makes: the clip is opened through a symbolic link of its own name in
// a private temporary folder, or at its own path when no link can be made.
class R3dProxyContainer : public LinkFile, public R3dContainer
{
public:
    explicit R3dProxyContainer(const ClipFiles &files);

private:
    static ClipFiles linked(const ClipFiles &files, const LinkFile &link);
};

} // namespace Media
