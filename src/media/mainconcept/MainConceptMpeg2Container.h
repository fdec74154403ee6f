#pragma once

#include "media/codeckit/Mp2Demux.h"
#include "media/mainconcept/MainConceptContext.h"
#include "media/readers/Container.h"

#include <QList>

#include <memory>

namespace Media {

class MainConceptExternalIo;
class MainConceptMpeg2AudioStream;
class MainConceptMpeg2Stream;
class MainConceptMpeg2VideoStream;

// The name of a kit media type for log lines.
QString mctmediatypeToString(CodecKit::mcmediatypes type);

// The container of MPEG-2 program streams, transport streams and raw MPEG video: the kit's
// demultiplexer reads the file through the readers' opener and delivers each stream's units into
// that stream's buffer as the streams ask for data. Seeks go by 27 MHz time and drop frames
// where the demultiplexer cannot land exactly. One program only; a file with sound alone has no
// frames and refuses seeks.
class MainConceptMpeg2Container : public Container
{
public:
    explicit MainConceptMpeg2Container(const ClipFiles &files);
    ~MainConceptMpeg2Container() override;

    bool initialize() override;

    int videoStreamCount() const override { return m_videoStreams.size(); }
    int audioStreamCount() const override { return m_audioStreams.size(); }
    int dataStreamCount() const override { return 0; }
    VideoStream *videoStream(int index) override;
    AudioStream *audioStream(int index) override;
    DataStream *dataStream(int index) override;

    int frameCount() const override;
    int pos() const override;
    bool seek(int frame) override;
    bool seekAudio(long long sampleSet) override;

    VideoEncoding videoEncoding() const override;
    AudioEncoding audioEncoding() const override;
    ColorTable colorTable() const override { return ColorTable(); }
    FrameRate frameRate() const override;
    using Container::frameRate;
    QString clipName() const override { return QString(); }
    QString tapeName() const override { return QString(); }
    QString comments() const override { return QString(); }
    QDateTime creationTime() const override { return QDateTime(); }
    QDateTime modificationTime() const override { return QDateTime(); }
    Timecode startTimecode() const override { return Timecode(); }
    Maybe<AspectRatio> displayAspectRatio() const override { return AspectRatio(); }
    Maybe<int> gopStartToDecode(int frame) const override;
    int gopStartAtOrAfter(int frame) const override;

    // For the streams.
    bool pumpDemuxer();
    bool startSearch(long long time);
    bool doSeekForProduce(int frame, long long time);
    void setSeekSettings(CodecKit::mp2dmux_seek_settings_s &settings, long long time) const;
    void notifyAllStreamsStartSearch();
    void notifyAllStreamsSeekedForProduce(int frame);

    int intraValue() const { return m_intra; }

private:
    bool initParser();
    bool initStream(int program, int stream);
    bool createVideoStream(int program, int stream, const CodecKit::mp2dmux_stream_format_s &format);
    bool createAudioStream(int program, int stream, const CodecKit::mp2dmux_stream_format_s &format);
    bool addStreamToParser(int program, int stream, MainConceptMpeg2Stream *target);
    void readFieldOrder();

    MainConceptContext m_context;
    std::unique_ptr<MainConceptExternalIo> m_externalIo;
    CodecKit::Mp2Demux *m_demux = nullptr;
    int m_parser = 0;
    QList<MainConceptMpeg2VideoStream *> m_videoStreams;
    QList<MainConceptMpeg2AudioStream *> m_audioStreams;
    int m_program = 0;
    int m_intra = 0;
};

} // namespace Media
