#pragma once

#include "media/readers/Container.h"

#include <QList>

#include <memory>

class QIODevice;

namespace Mxf {
class DetailsReader;
class File;
class Index;
class PacketReader;
} // namespace Mxf

namespace Media {

class MxfAudioStream;
class MxfDataStream;
class MxfVideoStream;

// The container of MXF clips. create() reads the primary file's operational pattern and makes
// the container of that pattern; initialize() parses the header metadata, builds the index and
// the packet reader that all streams share, decides the frame rate, recognises the picture's
// encoding and lets the pattern's class make the streams.
//
// Frame numbers count from the first frame the clip shows; each stream adds its MXF offset (the
// start offset, or its track's origin when that is 0) to reach the stored frame. Questions
// about frames go to the first video stream; a clip without one has no frames.
class MxfContainer : public Container
{
public:
    // A new, uninitialised container owned by the caller; null when the primary file cannot be
    // opened.
    static Container *create(const ClipFiles &files);

    ~MxfContainer() override;

    bool initialize() override;

    int videoStreamCount() const override;
    int audioStreamCount() const override;
    int dataStreamCount() const override;
    // Indexes from 0 to the count - 1.
    VideoStream *videoStream(int index) override;
    AudioStream *audioStream(int index) override;
    DataStream *dataStream(int index) override;

    int frameCount() const override;
    int pos() const override;
    // Every stream is moved, even after one refused the frame; true when all moved.
    bool seek(int frame) override;
    bool seekAudio(long long sampleSet) override;

    VideoEncoding videoEncoding() const override;
    AudioEncoding audioEncoding() const override;
    FrameRate frameRate() const override;
    using Container::frameRate;
    QString clipName() const override;
    QString tapeName() const override;
    QString comments() const override;
    QDateTime creationTime() const override;
    QDateTime modificationTime() const override;
    Timecode startTimecode() const override;
    Maybe<AspectRatio> displayAspectRatio() const override;
    Maybe<int> gopStartToDecode(int frame) const override;
    int gopStartAtOrAfter(int frame) const override;
    int firstShownFrame(int gopStart) override;
    QMap<QString, QVariant> importSettings() const override;
    // Only a call before initialize() counts: with false, no start offset is applied.
    void setProduceOnlyPlayableVideo(bool only) override;
    Maybe<VideoDescriptor> videoDescriptor(int index) override;
    Maybe<AudioDescriptor> audioDescriptor(int index) override;

    // Null before initialize() and for a clip without picture essence.
    Mxf::PacketReader *packetReader() const { return m_packetReader.get(); }
    // Stored frames before the first frame shown; never negative.
    long long startOffset() const { return m_startOffset; }

protected:
    // Takes ownership of the open device.
    MxfContainer(const ClipFiles &files, QIODevice *device);

    QIODevice *device() const { return m_device.get(); }

    // The stream of the picture essence track; the ARRIRAW stream for ARRIRAW essence.
    virtual void createVideoStream(int track, Mxf::DetailsReader &details);
    // The container takes ownership.
    void addVideoStream(MxfVideoStream *stream);
    void addAudioStream(MxfAudioStream *stream);
    void addDataStream(MxfDataStream *stream);
    // Where a stream of a track with the origin starts: the start offset when there is one,
    // else the origin.
    unsigned int mxfOffsetFor(long long origin) const;
    // A count of stored frames as an MXF offset: from 0 to the largest offset.
    static unsigned int asMxfOffset(long long frames);

    // A new index over the file, not yet initialised.
    virtual Mxf::Index *createIndex(Mxf::File *file) = 0;
    // The reader of a file without a usable index; null when the pattern lacks what it needs.
    virtual Mxf::PacketReader *maybeCreateDumbPacketReader(Mxf::DetailsReader &details, QIODevice *device) = 0;
    virtual void initVideoStreams(Mxf::DetailsReader &details) = 0;
    virtual void initAudioStreams(Mxf::DetailsReader &details) = 0;
    virtual void initDataStreams(Mxf::DetailsReader &details) = 0;

private:
    bool initPacketReader(Mxf::DetailsReader &details);
    void initFrameRate(Mxf::DetailsReader &details, int numerator, int denominator);
    bool initVideo(Mxf::DetailsReader &details);
    bool initAudio(Mxf::DetailsReader &details);
    bool initData(Mxf::DetailsReader &details);
    void initDisplayAspectRatio(Mxf::DetailsReader &details);
    MxfVideoStream *firstVideoStream() const;

    // Destroyed last, after everything that reads through it.
    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<Mxf::File> m_file;
    std::unique_ptr<Mxf::Index> m_index;
    std::unique_ptr<Mxf::PacketReader> m_packetReader;
    VideoEncoding m_videoEncoding;
    FrameRate m_frameRate;
    QList<MxfVideoStream *> m_videoStreams;
    QList<MxfAudioStream *> m_audioStreams;
    QList<MxfDataStream *> m_dataStreams;
    QString m_clipName;
    QString m_tapeName;
    QDateTime m_creationTime;
    QDateTime m_modificationTime;
    long long m_startOffset = 0;
    Timecode m_startTimecode;
    QMap<QString, QVariant> m_importSettings;
    Maybe<AspectRatio> m_displayAspectRatio;
    QList<VideoDescriptor> m_videoDescriptors;
    QList<AudioDescriptor> m_audioDescriptors;
    bool m_produceAllVideo = false;
};

} // namespace Media
