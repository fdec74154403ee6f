/*
 * Decodes compressed video packets through libavcodec, on either a context it builds or one handed
 * in by the caller. After initialize() succeeds, decodeSomeData() sends one packet and tries to
 * receive one picture, markFrame() checks it and records views of its planes, and frame() wraps
 * those views in a Picture. The views point into the single reused m_frame, so the next decode or
 * flush ends them. At the end flush() is called repeatedly to get held pictures out, and
 * notifySeeked() discards them after a jump.
 */
#include "media/ffmpeg/AvCodecDecoder.h"
#include "LibraryLogging.h"

#include "media/decoders/Mpeg2.h"
#include "media/ffmpeg/FFmpegGlobalLock.h"
#include "util/settings/Settings.h"

#include <QMutexLocker>

#include <cstring>

#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace Media {

// Uses the caller's context as it stands, without configureOwnContext(): codec id, size and any
// extradata must be filled in before initialize(). The context must outlive this decoder, whose
// destructor may still close it.
AvCodecDecoder::AvCodecDecoder(const VideoEncoding &encoding, AVCodecContext *context, const ColorTable &colorTable)
    : VideoDecoder(encoding)
    , m_context(context)
    , m_colorTable(colorTable)
{
    // A failed allocation is not reported here; initialize() finds the null pointer and returns 0.
    QMutexLocker lock(ffmpeg_global_init_lock());
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
}

AvCodecDecoder::AvCodecDecoder(
    const VideoEncoding &encoding, const ColorTable &colorTable, const QByteArray &configuration)
    : VideoDecoder(encoding)
    , m_expectedSize(encoding.encodedSize())
    , m_colorTable(colorTable)
{
    QMutexLocker lock(ffmpeg_global_init_lock());
    m_context = avcodec_alloc_context3(nullptr);
    if (!m_context) {
        // The object stays usable but inert: without a context initialize() returns 0.
        qCWarning(lcLibrary) << "AvCodecDecoder - failed to allocate ffmpeg context";
        return;
    }
    m_ownsContext = true;
    // Must come before configureOwnContext(), which copies these bytes into the extradata. They
    // are kept because takeFrameThreads() configures a second context from them.
    m_configuration = configuration;
    configureOwnContext(m_context);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
}

AvCodecDecoder::~AvCodecDecoder()
{
    QMutexLocker lock(ffmpeg_global_init_lock());
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    // Freeing an owned context also closes it. A borrowed one is closed only if initialize()
    // opened it, and its memory is left to the caller.
    if (m_ownsContext)
        avcodec_free_context(&m_context);
    else if (m_opened)
        avcodec_close(m_context);
}

// Only the types listed can be used with a context built here. Others give AV_CODEC_ID_NONE, for
// which initialize() finds no decoder and returns 0.
int AvCodecDecoder::codecIdOfType(VideoEncoding::Type type)
{
    switch (type) {
    case VideoEncoding::TypeDV:
        return AV_CODEC_ID_DVVIDEO;
    case VideoEncoding::TypeIMX:
    case VideoEncoding::TypeXDCAM:
        return AV_CODEC_ID_MPEG2VIDEO;
    case VideoEncoding::TypeDNxHD:
        return AV_CODEC_ID_DNXHD;
    case VideoEncoding::TypeProRes:
        return AV_CODEC_ID_PRORES;
    case VideoEncoding::TypeMpeg4:
    case VideoEncoding::TypeSonyMpeg4Proxy:
        return AV_CODEC_ID_MPEG4;
    case VideoEncoding::TypeRLE:
        return AV_CODEC_ID_QTRLE;
    case VideoEncoding::TypeSVQ3:
        return AV_CODEC_ID_SVQ3;
    case VideoEncoding::TypeNewtekSpeedHQ:
        return AV_CODEC_ID_SPEEDHQ;
    default:
        qCWarning(lcLibrary) << "AvCodecDecoder: can't handle encoding type" << int(type);
        return AV_CODEC_ID_NONE;
    }
}

// Gets the sample depth from the packing, then lets a colour table override it. Palette packings
// reach the default case, so without a table their result is 0.
int AvCodecDecoder::rleBitsPerCodedSample(VideoEncoding::PixelPacking packing, const ColorTable &colorTable)
{
    int bits = 0;
    switch (packing) {
    case FrameFormat::PackingRGB:
        bits = 24;
        break;
    case FrameFormat::PackingRGB555LE:
        bits = 16;
        break;
    case FrameFormat::PackingBGRA:
        bits = 32;
        break;
    default:
        qCWarning(lcLibrary) << "AvCodecDecoder - unhandled pixel packing for RLE Encoding";
        break;
    }
    if (!colorTable.isEmpty()) {
        bits = colorTable.depth();
        // The grey-scale depths (34, 36, 40) are their colour depth with 0x20 set.
        const int low = bits & 0x1f;
        // 40 is 0x28: bit 0x20 is set and the low part is 8, so the result is 8. A depth of 32 is
        // 0x20 with a low part of 0, so it fails the second test and stays 32.
        if ((bits & 0x20) && (low == 2 || low == 4 || low == 8))
            bits = low;
    }
    return bits;
}

// Runs for the first context and again for the one takeFrameThreads() opens. A setting made
// elsewhere on the first context alone would be lost at that switch.
void AvCodecDecoder::configureOwnContext(AVCodecContext *context) const
{
    const VideoEncoding encoding = containerEncoding();
    const FrameSize size = encoding.encodedSize();
    context->codec_type = AVMEDIA_TYPE_VIDEO;
    context->width = size.width();
    context->height = size.height();
    context->codec_id = AVCodecID(codecIdOfType(encoding.type()));
    if (encoding.type() == VideoEncoding::TypeSonyMpeg4Proxy)
        context->err_recognition |= AV_EF_IGNORE_ERR;
    // The QuickTime RLE decoder chooses its output pixel format from this depth, so it must be set
    // before the codec is opened.
    if (encoding.type() == VideoEncoding::TypeRLE)
        context->bits_per_coded_sample = rleBitsPerCodedSample(encoding.pixelPacking(), m_colorTable);
    if (encoding.type() == VideoEncoding::TypeNewtekSpeedHQ)
        context->codec_tag = encoding.fourcc(FrameRate()).toLong();
    if (m_lowDelay)
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (!m_configuration.isEmpty()) {
        // The codec reads past the end of its extradata: it is padded, and freed with the context.
        context->extradata
            = static_cast<uint8_t *>(av_mallocz(size_t(m_configuration.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (context->extradata) {
            memcpy(context->extradata, m_configuration.constData(), size_t(m_configuration.size()));
            // Counts the configuration alone, not the zeroed padding after it.
            context->extradata_size = m_configuration.size();
        }
    }
}

// The member covers contexts configured later, the flag the present one. Call it before
// initialize(), which weighs low delay when it chooses the threads.
void AvCodecDecoder::setForceLowDelay()
{
    m_lowDelay = true;
    if (m_context)
        m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
}

bool AvCodecDecoder::firstPictureOnCallersThread(const AVCodec *codec, int threads) const
{
    // Replacing the context is possible only when it is owned, and pointless with one thread. A
    // count of 0 passes, since libavcodec then picks the number itself.
    if (!m_ownsContext || m_lowDelay || threads == 1)
        return false;
    const AVCodecDescriptor *descriptor = avcodec_descriptor_get(codec->id);
    return descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY)
        && (codec->capabilities & AV_CODEC_CAP_FRAME_THREADS);
}

void AvCodecDecoder::takeFrameThreads()
{
    // Cleared before anything can fail, so a failed switch is not tried again at each packet.
    m_frameThreadsLater = false;
    // Each packet of an intra-only codec stands alone: a new context takes over at the next one,
    // and the one-thread context holds nothing back.
    QMutexLocker lock(ffmpeg_global_init_lock());
    AVCodecContext *context = avcodec_alloc_context3(nullptr);
    if (!context)
        return;
    configureOwnContext(context);
    context->thread_count = m_frameThreadCount;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(context, m_context->codec, nullptr) != 0) {
        // The caller's thread goes on decoding, only slower.
        qCWarning(lcLibrary) << "AvCodecDecoder: no frame threads";
        avcodec_free_context(&context);
        return;
    }
    // The old context goes only once the new one is open, so decoding can continue whichever way
    // the switch ends.
    avcodec_free_context(&m_context);
    m_context = context;
    // The new context has been fed nothing, so flush() has nothing to drain from it yet.
    m_fedSinceDrain = false;
}

int AvCodecDecoder::configuredThreadCount()
{
    Settings *settings = Settings::instance();
    if (!settings)
        return 0;
    Settings::Key key("ffmpeg");
    key += Settings::Key("decoder-thread-count");
    // A missing or negative setting becomes 0, the automatic choice: -3 gives 0, 4 stays 4.
    return qMax(settings->value(key, 0).toInt(), 0);
}

int AvCodecDecoder::initialize()
{
    if (!m_context || !m_frame || !m_packet)
        return 0;
    if (m_context->width <= 0 || m_context->height <= 0) {
        qCWarning(lcLibrary) << "AvCodecDecoder context looks uninitialized";
        return 0;
    }
    const AVCodec *codec = avcodec_find_decoder(m_context->codec_id);
    if (!codec) {
        qCWarning(lcLibrary) << "AvCodecDecoder: avcodec_find_decoder failed";
        return 0;
    }
    // Frame threads where the codec has them (ProRes, H.264, DNxHD), else slices; they hold
    // pictures back by one packet each, which the drain at the end gives out. Low delay
    // turns frame threads off in libavcodec itself. An intra-only codec on a context of its
    // own decodes its first picture on the caller's thread, at once, without starting threads
    // for it, and takes frame threads after it.
    m_frameThreadCount = m_threadCount >= 0 ? m_threadCount : configuredThreadCount();
    m_frameThreadsLater = firstPictureOnCallersThread(codec, m_frameThreadCount);
    m_context->thread_count = m_frameThreadsLater ? 1 : m_frameThreadCount;
    m_context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    const int opened = avcodec_open2(m_context, codec, nullptr);
    if (opened != 0) {
        qCWarning(lcLibrary) << "AvCodecDecoder: avcodec_open failed" << opened;
        return 0;
    }
    m_opened = true;
    return 2;
}

// Drops only the views; the picture's buffers stay with m_frame until libavcodec reuses it.
void AvCodecDecoder::clearFrame()
{
    m_haveFrame = false;
    for (Mem::BlockRef &plane : m_planes)
        plane = Mem::BlockRef();
}

// Looks at no more than the first and last 8 bytes: for 100 bytes, 0 to 7 and 92 to 99. The middle
// is not checked, and an empty chunk counts as padding.
bool AvCodecDecoder::isPaddingChunk(const Mem::ConstSection &data)
{
    const int size = qMax(data.size(), 0);
    const int n = qMin(size, 8);
    const unsigned char *bytes = data.constUcharPtr();
    for (int i = 0; i < n; ++i) {
        if (bytes[i] != 0x7f || bytes[size - 1 - i] != 0x7f)
            return false;
    }
    return true;
}

// Gives 1 for a picture, 0 when the codec has none to give now, and -1 for an error. Receiving
// releases the previous contents of m_frame, so callers run clearFrame() first.
int AvCodecDecoder::receive()
{
    const int received = avcodec_receive_frame(m_context, m_frame);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
        return 0;
    return received < 0 ? -1 : 1;
}

int AvCodecDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &)
{
    clearFrame();
    bytesUsed = 0;
    if (!m_opened)
        return DecodeFailed;
    const bool proxy = containerEncoding().type() == VideoEncoding::TypeSonyMpeg4Proxy;
    // An empty packet would tell the codec to drain.
    if (data.size() <= 0)
        return proxy ? DecodeUsedWhole : DecodeTaken;
    if (m_frameThreadsLater && m_pictureGiven)
        takeFrameThreads();

    // The codec copies bytes it is given without a buffer of their own, with the padding it
    // reads past their end.
    av_packet_unref(m_packet);
    m_packet->data = const_cast<uint8_t *>(data.constUint8Ptr());
    m_packet->size = qMax(data.size(), 0);
    const int sent = avcodec_send_packet(m_context, m_packet);
    // The packet only borrowed the caller's bytes, so it must not keep pointing at them after this
    // call.
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (sent == AVERROR(EAGAIN)) {
        // A picture must be taken out first; the packet stays unconsumed and comes again.
        const int got = receive();
        if (got < 0)
            return DecodeFailed;
        // bytesUsed is still 0 here, which tells the caller to offer the same packet again even
        // when a picture is ready.
        return got > 0 && markFrame() ? DecodeFrameReady : (got > 0 ? DecodeFailed : DecodeTaken);
    }
    if (sent < 0) {
        if (!proxy)
            return DecodeFailed;
        if (isPaddingChunk(data))
            return DecodeUsedWhole;
        qCWarning(lcLibrary) << "AvCodecDecoder: non continuous padding chunk found.";
        return DecodeFailed;
    }
    m_fedSinceDrain = true;
    bytesUsed = data.size();
    // Takes at most one picture per packet. Any others wait in the codec until a later call or
    // flush().
    const int got = receive();
    if (got < 0)
        return DecodeFailed;
    if (got == 0)
        return DecodeTaken;
    return markFrame() ? DecodeFrameReady : DecodeFailed;
}

// Gives out one picture per call. With two held, the first two calls return true with m_haveFrame
// set, the third resets the codec and returns true without a picture, and further calls return at
// once.
bool AvCodecDecoder::flush()
{
    clearFrame();
    if (!m_opened)
        return false;
    if (!m_fedSinceDrain)
        return true;
    const int sent = avcodec_send_packet(m_context, nullptr);
    // From the second call on the codec is already draining and answers with end of file, which is
    // expected here.
    if (sent < 0 && sent != AVERROR_EOF) {
        qCWarning(lcLibrary) << "AvCodecDecoder: error flushing";
        return false;
    }
    const int got = receive();
    if (got < 0) {
        qCWarning(lcLibrary) << "AvCodecDecoder: error flushing";
        return false;
    }
    if (got == 0) {
        // Drained: the codec takes packets again only after a reset.
        avcodec_flush_buffers(m_context);
        m_fedSinceDrain = false;
        return true;
    }
    return markFrame();
}

void AvCodecDecoder::notifySeeked()
{
    if (m_opened)
        avcodec_flush_buffers(m_context);
    // The reset has thrown away what the codec held, so a flush() straight after a seek has
    // nothing to drain.
    m_fedSinceDrain = false;
    clearFrame();
}

VideoEncoding::PixelPacking AvCodecDecoder::avCodecPixFmtToPixelPacking(int format)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    // The J format is the full-range variant with the same plane layout; the packing does not
    // record that difference.
    case AV_PIX_FMT_YUVJ420P:
        return FrameFormat::PackingYUV420P;
    case AV_PIX_FMT_YUYV422:
        return FrameFormat::PackingYUV422;
    case AV_PIX_FMT_RGB24:
        return FrameFormat::PackingRGB;
    case AV_PIX_FMT_YUV422P:
        return FrameFormat::PackingYUV422P;
    case AV_PIX_FMT_YUV411P:
        return FrameFormat::PackingYUV411P;
    case AV_PIX_FMT_MONOWHITE:
        return FrameFormat::PackingMono;
    case AV_PIX_FMT_PAL8:
        return FrameFormat::PackingRGBPal8;
    case AV_PIX_FMT_ARGB:
        return FrameFormat::PackingARGB;
    case AV_PIX_FMT_BGRA:
        return FrameFormat::PackingBGRA;
    case AV_PIX_FMT_RGB555LE:
        return FrameFormat::PackingRGB555LE;
    case AV_PIX_FMT_YUV422P10LE:
        return FrameFormat::PackingYUV422P10;
    case AV_PIX_FMT_YUV444P10LE:
        return FrameFormat::PackingYUV444P10;
    default:
        qCWarning(lcLibrary) << "AvCodecDecoder: can't handle pixel format" << int(format);
        return FrameFormat::PackingInvalid;
    }
}

namespace {

// Decides whether markFrame() reads one plane or three. A packed format added to
// avCodecPixFmtToPixelPacking() must be added here too, or its frames are refused for lacking
// chroma planes.
bool isPackedPacking(VideoEncoding::PixelPacking packing)
{
    switch (packing) {
    case FrameFormat::PackingYUV422:
    case FrameFormat::PackingRGB:
    case FrameFormat::PackingRGB555LE:
    case FrameFormat::PackingRGBA:
    case FrameFormat::PackingARGB:
    case FrameFormat::PackingBGRA:
    case FrameFormat::PackingRGBPal8:
    case FrameFormat::PackingMono:
        return true;
    default:
        return false;
    }
}

} // namespace

bool AvCodecDecoder::markFrame()
{
    const int width = m_frame->width;
    const int height = m_frame->height;
    // Larger frames pass: if 1920x1080 is expected, 1920x1088 is accepted and 1920x1072 is not.
    if (width < m_expectedSize.width() || height < m_expectedSize.height()) {
        qCWarning(lcLibrary) << "AvCodecDecoder: decode got an unexpectedly small frame" << width << height
                             << m_expectedSize.width() << m_expectedSize.height();
        return false;
    }
    const auto format = AVPixelFormat(m_frame->format);
    const VideoEncoding::PixelPacking packing = avCodecPixFmtToPixelPacking(format);
    if (packing == FrameFormat::PackingInvalid)
        return false;
    const bool packed = isPackedPacking(packing);
    const int planes = packed ? 1 : 3;
    // Bottom-up pictures (negative line sizes) have no plane view; each plane covers its own
    // rows of its own line size, never more than FFmpeg allocated.
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    for (int plane = 0; plane < planes; ++plane) {
        if (m_frame->linesize[plane] <= 0 || !m_frame->data[plane] || !descriptor) {
            qCWarning(lcLibrary) << "AvCodecDecoder: can't handle pixel format" << int(format) << "line size"
                                 << m_frame->linesize[plane];
            // Planes already stored must go too, because frame() tests only the first one to see
            // whether there is a picture.
            clearFrame();
            return false;
        }
        // Rounds chroma rows up: with 4:2:0, 575 luma rows give 288 chroma rows. With 4:2:2 the
        // shift is 0 and all planes have equal height.
        const int rows = plane == 0 ? height : AV_CEIL_RSHIFT(height, int(descriptor->log2_chroma_h));
        // Widened before multiplying, since a line size of 65536 over 32768 rows is 2^31, one more
        // than qint32 can hold.
        const long long bytes = (long long)m_frame->linesize[plane] * rows;
        if (bytes > std::numeric_limits<qint32>::max()) {
            clearFrame();
            return false;
        }
        m_planes[plane] = Mem::BlockRef::unowned(m_frame->data[plane], qint32(bytes));
        m_strides[plane] = m_frame->linesize[plane];
    }
    m_packing = packing;
    m_haveFrame = true;
    m_pictureGiven = true;
    return true;
}

Picture AvCodecDecoder::frame()
{
    // Clears the flag but not the planes, so calling again before the next decode gives the same
    // picture.
    m_haveFrame = false;
    if (m_planes[0].isNull())
        return Picture();
    const VideoEncoding encoding = this->encoding();
    const FrameFormat::Dominance dominance = encoding.dominance().valueOr(FrameFormat::DominanceUndefined);
    const FrameFormat::PhysicalDominance physical
        = encoding.physicalDominance().valueOr(FrameFormat::PhysicalDominanceUndefined);
    // Uses the size libavcodec decoded, which may exceed the expected one, while the field order
    // comes from the encoding and not from the decoded frame.
    const FrameGeometry geometry = FrameGeometry::simple(m_frame->width, m_frame->height);
    if (isPackedPacking(m_packing))
        return Picture::packed(
            m_packing, dominance, physical, geometry, m_planes[0].section(), m_strides[0], m_colorTable);
    return Picture::planar(m_packing, dominance, physical, geometry, m_planes[0].section(), m_strides[0],
        m_planes[1].section(), m_strides[1], m_planes[2].section(), m_strides[2]);
}

// Needs only the context's codec id, not an opened codec. It parses the packet itself and leaves
// the decoding state alone.
FrameType AvCodecDecoder::frameType(Mem::ConstSection packet) const
{
    if (!m_context || m_context->codec_id != AV_CODEC_ID_MPEG2VIDEO)
        return FrameTypeUnknown;
    return Mpeg2(packet).frameType();
}

} // namespace Media
