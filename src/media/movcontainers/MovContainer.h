#pragma once

#include "media/readers/Container.h"

#include <QList>

#include <memory>

class QIODevice;

namespace Mov {
class Reader;
}

namespace Media {

class MovAudioStream;
class MovDataStream;
class MovVideoStream;

// The container of QuickTime movies and MP4 files: the movie read by a Mov::Reader, one stream
// per video, sound and caption track (timecode tracks only give the start timecode), the clip's
// rate and start timecode, and answers mostly from the first video stream or the movie. All
// streams read through the one device the container opened; the streams point into the reader's
// tracks. Used by one thread at a time.
class MovContainer : public Container
{
public:
    explicit MovContainer(const ClipFiles &files);
    ~MovContainer() override;

    // Takes a Mov::Reader of the same movie, read elsewhere from a device of its own, and owns
    // it when true is returned. Before initialize() the file is then not read again. Afterwards
    // the streams move to the new reader's tracks, keeping their positions, and the old reader
    // goes; a reader with other numbers of video, sound or caption tracks than the container
    // has streams is refused, as is a null one.
    bool setExternalReader(void *reader) override;
    bool initialize() override;

    int videoStreamCount() const override { return m_videoStreams.size(); }
    int audioStreamCount() const override { return m_audioStreams.size(); }
    int dataStreamCount() const override { return m_dataStreams.size(); }
    VideoStream *videoStream(int index) override;
    AudioStream *audioStream(int index) override;
    DataStream *dataStream(int index) override;

    // Of the first video stream; 0 and 0 without one.
    int frameCount() const override;
    int pos() const override;
    // Every stream to the frame (sound to the frame's first sample set at the clip's rate); true
    // when every one moved. Sound does not move while the clip has no rate.
    bool seek(int frame) override;
    bool seekAudio(long long sampleSet) override;

    VideoEncoding videoEncoding() const override;
    AudioEncoding audioEncoding() const override;
    ColorTable colorTable() const override;
    FrameRate frameRate() const override { return m_frameRate; }
    QString clipName() const override;
    QString tapeName() const override;
    QString comments() const override;
    QDateTime creationTime() const override;
    QDateTime modificationTime() const override;
    Timecode startTimecode() const override { return m_startTimecode; }
    // Always present: the first video track's ratio, or the unset one.
    Maybe<AspectRatio> displayAspectRatio() const override;
    // Without video, each frame is its own GOP start.
    Maybe<int> gopStartToDecode(int frame) const override;
    int gopStartAtOrAfter(int frame) const override;
    int firstShownFrame(int gopStart) override;

    using Container::frameRate;
    FrameRate frameRate(const int &frame) const override;
    bool vfr() const override;
    FrameRate avgFrameRate() override;
    long long getFramePosInUnits(int frame) override;
    int getFramePosFromUnit(long long units) override;

    Mov::Reader *movieReader() const { return m_reader.get(); }

private:
    bool initVideoStreams();
    bool initAudioStreams();
    bool initDataStreams();
    void initFrameRateAndTimecode();
    void maybeInitRateAndTimecodeFromTrack(const FrameRate &videoRate);
    void maybeInitRateAndTimecodeFromXml(const FrameRate &videoRate);
    void initRateAndTimecodeFromVideo(const FrameRate &videoRate);
    MovVideoStream *firstVideoStream() const { return m_videoStreams.isEmpty() ? nullptr : m_videoStreams.first(); }

    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<Mov::Reader> m_reader;
    QList<MovVideoStream *> m_videoStreams;
    QList<MovAudioStream *> m_audioStreams;
    QList<MovDataStream *> m_dataStreams;
    FrameRate m_frameRate;
    Timecode m_startTimecode;
};

} // namespace Media
