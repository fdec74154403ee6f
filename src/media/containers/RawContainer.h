/*
 * Answers the container interface for a clip that is a folder of frame files, largely with fixed
 * values. Its one piece of state is the stream pointer, null until initialize() succeeds, which
 * decides the video stream count and whether the position, length and seek calls have anything to
 * work on.
 */
#pragma once

#include "media/containers/RawStream.h"
#include "media/readers/Container.h"

#include <memory>

namespace Media {

// A raw frame folder ("qorm-raw-dir"): one video stream whose packets are the frame files.
// The folder records nothing about its essence, so H.264 at 25 frames a second is assumed.
class RawContainer : public Container
{
public:
    explicit RawContainer(const ClipFiles &files);
    ~RawContainer() override;

    bool initialize() override;
    int videoStreamCount() const override { return m_stream ? 1 : 0; }
    int audioStreamCount() const override { return 0; }
    int dataStreamCount() const override { return 0; }
    VideoStream *videoStream(int index) override;
    AudioStream *audioStream(int) override { return nullptr; }
    DataStream *dataStream(int index) override;
    int frameCount() const override;
    int pos() const override;
    bool seek(int frame) override;
    bool seekAudio(long long sampleSet) override;
    VideoEncoding videoEncoding() const override;
    AudioEncoding audioEncoding() const override;
    // An override hides the base class's other members of the same name, so the using line below
    // brings them back.
    FrameRate frameRate() const override;
    using Container::frameRate;
    QString clipName() const override;
    QString tapeName() const override { return QString(); }
    QString comments() const override { return QString(); }
    QDateTime creationTime() const override { return QDateTime(); }
    QDateTime modificationTime() const override { return QDateTime(); }
    Timecode startTimecode() const override { return Timecode(); }
    Maybe<AspectRatio> displayAspectRatio() const override;
    // Frames count as independently decodable: asked for frame 12 this gives 12, so no earlier
    // frame is fetched first. The number is not checked against the frame count.
    Maybe<int> gopStartToDecode(int frame) const override { return frame; }
    int gopStartAtOrAfter(int frame) const override { return frame; }

    QDir dir() const;
    bool initialized() const { return bool(m_stream); }

private:
    // Owned here, so a pointer from videoStream() is valid until the container goes or
    // initialize() replaces the stream.
    std::unique_ptr<RawVideoStream> m_stream;
};

} // namespace Media
