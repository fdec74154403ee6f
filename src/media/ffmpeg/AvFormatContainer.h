#pragma once

#include "media/readers/Container.h"

#include <QList>

struct AVFormatContext;

namespace Media {

class AvFormatAudioStream;
class AvFormatStream;
class AvFormatVideoStream;

// The name users see for an encoding type.
QString nameFromType(VideoEncoding::Type type);
// FFmpeg's AVColorRange as the encoding's colour range.
VideoEncoding::ColorRange esColorRange(int range);

// The container of the files libavformat demultiplexes for this program: AVI, DV, Windows Media,
// FLV and Sony's custom MXF. Local files are opened with FFmpeg's file protocol alone, "http"
// URLs through the readers' opener; decoding happens in the decoders over each stream's codec
// context, which must not outlive the container.
class AvFormatContainer : public Container
{
public:
    explicit AvFormatContainer(const ClipFiles &files);
    ~AvFormatContainer() override;

    bool initialize() override;

    int videoStreamCount() const override { return m_videoStreams.size(); }
    int audioStreamCount() const override { return m_audioStreams.size(); }
    int dataStreamCount() const override { return 0; }
    VideoStream *videoStream(int index) override;
    AudioStream *audioStream(int index) override;
    DataStream *dataStream(int) override { return nullptr; }

    int frameCount() const override;
    int pos() const override { return m_pos; }
    bool seek(int frame) override;
    bool seekAudio(long long sampleSet) override;

    VideoEncoding videoEncoding() const override { return m_videoEncoding; }
    AudioEncoding audioEncoding() const override { return m_audioEncoding; }
    FrameRate frameRate() const override;
    using Container::frameRate;
    QString clipName() const override { return QString(); }
    QString tapeName() const override { return QString(); }
    QString comments() const override { return QString(); }
    QDateTime creationTime() const override { return QDateTime(); }
    QDateTime modificationTime() const override { return QDateTime(); }
    Timecode startTimecode() const override { return Timecode(); }
    Maybe<AspectRatio> displayAspectRatio() const override;
    Maybe<int> gopStartToDecode(int frame) const override;
    int gopStartAtOrAfter(int frame) const override;
    // Past the MPEG-2 and MPEG-4 part 2 pictures shown before the key frame; at most
    // MaxLeadingPictures of them.
    int firstShownFrame(int gopStart) override;
    static constexpr int MaxLeadingPictures = 16;

    // Reads the next packet into the stream it belongs to; false at the end or on an error.
    bool readOnePacket();

    // The libavformat input format of the clip's container type, or null.
    static const char *inputFormatName(const Util::FileType &type);
    static VideoEncoding::PixelPacking pixelPackingOf(int format);
    // The reduced r_frame_rate with the usual NTSC approximations replaced by the exact rates.
    static FrameRate frameRateOf(int numerator, int denominator);
    static VideoEncoding::Type encodingTypeFromAvCodecId(int codecId);

private:
    bool open();
    void discoverStreams();
    VideoEncoding findVideoEncoding();
    VideoEncoding dvEncoding(const FrameSize &size, VideoEncoding::PixelPacking packing) const;
    VideoEncoding mpeg2Encoding(const FrameSize &size, VideoEncoding::PixelPacking packing);
    VideoEncoding miscEncoding(int codecId, const FrameSize &size, VideoEncoding::PixelPacking packing) const;
    int gopLength() const;
    // The last key frame at or before the frame among the index entries FFmpeg knows; none
    // without an index.
    Maybe<int> indexedKeyFrameAtOrBefore(int frame) const;
    Maybe<int> indexedKeyFrameAtOrAfter(int frame) const;
    bool indexNamesKeyFrames() const;
    AvFormatVideoStream *firstVideoStream() const;

    AVFormatContext *m_context = nullptr;
    QList<AvFormatStream *> m_videoStreams;
    QList<AvFormatStream *> m_audioStreams;
    VideoEncoding m_videoEncoding;
    AudioEncoding m_audioEncoding;
    int m_pos = 0;
    bool m_aspectKnown = false;
    AspectRatio m_aspect;
    bool m_customIo = false;
    VideoEncoding::ColorRange m_colorRange = VideoEncoding::ColorRangeUnspecified;
};

} // namespace Media
