#pragma once

#include "media/pictures/ColorTable.h"
#include "media/readers/VideoDecoder.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace Media {

// The video decoder over libavcodec: over the codec context of a stream the FFmpeg container
// demultiplexes, or over a context of its own made from the encoding (ProRes and MPEG-4 from
// MOV and MXF files). Pictures view the decoder's frame and are valid until the next decode,
// flush or its destruction.
class AvCodecDecoder : public VideoDecoder
{
public:
    // The context belongs to a container stream: not configured and not freed here, and it
    // must outlive the decoder.
    AvCodecDecoder(const VideoEncoding &encoding, AVCodecContext *context, const ColorTable &colorTable);
    // The configuration, when not empty, is the codec's extradata.
    AvCodecDecoder(
        const VideoEncoding &encoding, const ColorTable &colorTable, const QByteArray &configuration = QByteArray());
    ~AvCodecDecoder() override;

    // Before initialize().
    void setForceLowDelay();
    // Before initialize(); 0 lets libavcodec take one thread per core. Unless set, the
    // setting's count.
    void setThreadCount(int count) { m_threadCount = count; }
    // "ffmpeg/decoder-thread-count": 0 (automatic, the default) or the threads every FFmpeg
    // decoder uses; 1 decodes on the caller's thread.
    static int configuredThreadCount();

    int initialize() override;
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) override;
    bool flush() override;
    bool haveFrame() const override { return m_haveFrame; }
    Picture frame() override;
    void notifySeeked() override;
    FrameType frameType(Mem::ConstSection packet) const override;

    static VideoEncoding::PixelPacking avCodecPixFmtToPixelPacking(int format);
    // The codec a context of the decoder's own is set up for.
    static int codecIdOfType(VideoEncoding::Type type);
    static int rleBitsPerCodedSample(VideoEncoding::PixelPacking packing, const ColorTable &colorTable);
    // An MPEG-4 proxy chunk the codec refused is skipped when it is padding: its first and last
    // eight bytes all 0x7F.
    static bool isPaddingChunk(const Mem::ConstSection &data);

    AVCodecContext *codecContext() const { return m_context; }

private:
    void configureOwnContext(AVCodecContext *context) const;
    // Whether the first picture is decoded on the caller's thread, frame threads taking over
    // after it.
    bool firstPictureOnCallersThread(const AVCodec *codec, int threads) const;
    void takeFrameThreads();
    void clearFrame();
    // Takes the codec's next picture into the frame; 1 with one, 0 when it has none yet, -1 on
    // an error.
    int receive();
    bool markFrame();

    FrameSize m_expectedSize;
    AVCodecContext *m_context = nullptr;
    bool m_ownsContext = false;
    bool m_opened = false;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    Mem::BlockRef m_planes[3];
    int m_strides[3] = {0, 0, 0};
    VideoEncoding::PixelPacking m_packing = FrameFormat::PackingInvalid;
    bool m_haveFrame = false;
    // Packets went in since the codec was last drained: a drain then has pictures to give.
    bool m_fedSinceDrain = false;
    int m_threadCount = -1;
    bool m_lowDelay = false;
    // On the caller's thread until a picture has been given, then on frame threads (of that count).
    bool m_frameThreadsLater = false;
    bool m_pictureGiven = false;
    int m_frameThreadCount = 0;
    QByteArray m_configuration;
    ColorTable m_colorTable;
};

} // namespace Media
