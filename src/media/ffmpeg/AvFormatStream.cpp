#include "media/ffmpeg/AvFormatStream.h"
#include "LibraryLogging.h"

#include "media/ffmpeg/AvFormatContainer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <limits>

namespace Media {

AvFormatPacket::AvFormatPacket(AVPacket *packet)
    : m_packet(packet)
    , m_block(Mem::BlockRef::unowned(packet->data, packet->size))
{
}

AvFormatPacket::~AvFormatPacket()
{
    av_packet_free(&m_packet);
}

AvFormatStream::AvFormatStream(AvFormatContainer *container, AVStream *stream)
    : m_container(container)
    , m_stream(stream)
{
    m_context = avcodec_alloc_context3(nullptr);
    if (m_context && avcodec_parameters_to_context(m_context, stream->codecpar) < 0)
        avcodec_free_context(&m_context);
    if (m_context)
        m_context->pkt_timebase = stream->time_base;
    m_buffer.setPacketCountLimit(PacketCountLimit);
}

AvFormatStream::~AvFormatStream()
{
    m_buffer.freeAllPackets();
    avcodec_free_context(&m_context);
}

int AvFormatStream::avStreamIndex() const
{
    return m_stream->index;
}

void AvFormatStream::notifySeeked(int frame)
{
    m_buffer.flush(frame);
}

void AvFormatStream::pushPacket(AVPacket *packet)
{
    m_buffer.pushPacket(new AvFormatPacket(packet));
}

Mem::ConstSection AvFormatStream::currentData()
{
    while (!m_buffer.haveUnconsumedData()) {
        if (!m_container->readOnePacket())
            return Mem::ConstSection();
    }
    return m_buffer.getUnconsumedData();
}

namespace {

// The rate frames are counted at: the stream's base rate, else its average, else one frame per
// tick of its time base.
AVRational frameDurationOf(const AVStream *stream)
{
    AVRational rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return stream->time_base;
    return av_inv_q(rate);
}

long long startOf(const AVStream *stream)
{
    return stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
}

// FLV gives no stream duration, and its index holds only the key frames met so far: the file's
// duration, less where this stream starts after the file, counts its frames (in AV_TIME_BASE).
// Absent without a file duration, or when a corrupt file's start times lie so far apart that
// the difference does not fit.
Maybe<long long> durationFromFile(const AVFormatContext *context, const AVStream *stream)
{
    if (!context || context->duration <= 0)
        return {};
    if (stream->start_time == AV_NOPTS_VALUE)
        return context->duration;
    // av_rescale_q gives INT64_MIN for a result that does not fit.
    const long long start = av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q);
    const long long fileStart = context->start_time == AV_NOPTS_VALUE ? 0 : context->start_time;
    long long later = 0;
    long long duration = 0;
    if (start == std::numeric_limits<long long>::min() || __builtin_sub_overflow(start, fileStart, &later)
        || __builtin_sub_overflow(context->duration, later, &duration))
        return {};
    return duration;
}

} // namespace

AvFormatVideoStream::AvFormatVideoStream(AvFormatContainer *container, AVStream *stream, AVFormatContext *context)
    : AvFormatStream(container, stream)
    , m_formatContext(context)
    , m_durationFromFileStart(context && context->iformat && QByteArray(context->iformat->name) == "asf")
{
}

int AvFormatVideoStream::frameCount()
{
    const AVStream *stream = avStream();
    long long duration = stream->duration;
    AVRational timeBase = stream->time_base;
    if (duration == AV_NOPTS_VALUE || duration < 0) {
        const Maybe<long long> fromFile = durationFromFile(m_formatContext, stream);
        if (!fromFile) {
            const int entries = avformat_index_get_entries_count(stream);
            return entries > 0 ? entries : 0;
        }
        duration = fromFile.value();
        timeBase = AV_TIME_BASE_Q;
    } else if (m_durationFromFileStart && stream->start_time != AV_NOPTS_VALUE && stream->start_time > 0) {
        // ASF counts a stream's duration from the start of the file, not of the stream.
        duration -= stream->start_time;
    }
    // The duration is in the time base, which is one frame only for some formats (AVI, DV).
    const long long frames = av_rescale_q_rnd(duration, timeBase, frameDurationOf(stream), AV_ROUND_NEAR_INF);
    return int(qBound(0LL, frames, (long long)(std::numeric_limits<int>::max)()));
}

int AvFormatVideoStream::displayDelta(int) const
{
    qCWarning(lcLibrary) << "TODO AvFormatVideoStream::displayDelta";
    return 0;
}

Maybe<long long> AvFormatVideoStream::timestampOfFrame(int frame) const
{
    const AVStream *stream = avStream();
    // av_rescale_q gives INT64_MIN for a result that does not fit.
    const long long ticks = av_rescale_q(frame, frameDurationOf(stream), stream->time_base);
    long long timestamp = 0;
    if (ticks == std::numeric_limits<long long>::min() || __builtin_add_overflow(startOf(stream), ticks, &timestamp))
        return {};
    return timestamp;
}

Maybe<long long> AvFormatVideoStream::frameOfTimestamp(long long timestamp) const
{
    const AVStream *stream = avStream();
    long long ticks = 0;
    if (__builtin_sub_overflow(timestamp, startOf(stream), &ticks))
        return {};
    const long long frame = av_rescale_q_rnd(ticks, stream->time_base, frameDurationOf(stream), AV_ROUND_NEAR_INF);
    if (frame == std::numeric_limits<long long>::min())
        return {};
    return frame;
}

void AvFormatVideoStream::pushPacket(AVPacket *packet)
{
    const long long stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    // A time stamp that gives no frame (a corrupt file's, far outside the stream) is passed over
    // as none.
    const Maybe<long long> frame = stamp != AV_NOPTS_VALUE ? frameOfTimestamp(stamp) : Maybe<long long>();
    if (frame && (packet->flags & AV_PKT_FLAG_KEY) && frame.value() >= 0
        && frame.value() <= (std::numeric_limits<int>::max)())
        m_keyFrames.insert(int(frame.value()));
    if (m_dropBefore >= 0) {
        if (frame && frame.value() < m_dropBefore) {
            av_packet_free(&packet);
            return;
        }
        m_dropBefore = -1;
    }
    AvFormatStream::pushPacket(packet);
}

Mem::ConstSection AvFormatVideoStream::packetReadAhead(int index)
{
    // Enough for a video packet between the sound of a few frames.
    static constexpr int ReadLimit = 64;
    Mem::ConstSection packet = packetByIndex(index);
    for (int reads = 0; packet.isNull() && reads < ReadLimit && container()->readOnePacket(); ++reads)
        packet = packetByIndex(index);
    return packet;
}

AvFormatAudioStream::AvFormatAudioStream(AvFormatContainer *container, AVStream *stream)
    : AvFormatStream(container, stream)
{
    buffer().setTotalBytesLimit(AudioBytesLimit);
}

AudioEncoding AvFormatAudioStream::encoding() const
{
    switch (avStream()->codecpar->codec_id) {
    case AV_CODEC_ID_PCM_S16LE:
        return AudioEncoding::pcm16LittleEndian();
    case AV_CODEC_ID_PCM_S16BE:
        return AudioEncoding::pcm16BigEndian();
    case AV_CODEC_ID_PCM_ALAW:
        return AudioEncoding::aLaw();
    case AV_CODEC_ID_PCM_S32LE:
        return AudioEncoding::pcm32LittleEndian();
    case AV_CODEC_ID_PCM_S32BE:
        return AudioEncoding::pcm32BigEndian();
    case AV_CODEC_ID_PCM_S24LE:
        return AudioEncoding::pcm24LittleEndian();
    case AV_CODEC_ID_PCM_S24BE:
        return AudioEncoding::pcm24BigEndian();
    case AV_CODEC_ID_MP3:
        return AudioEncoding::mpegLayer3();
    case AV_CODEC_ID_AAC:
        return AudioEncoding::aac();
    case AV_CODEC_ID_WMAV2:
        return AudioEncoding::wma();
    default:
        qCWarning(lcLibrary) << "AvFormatAudioStream: don't know codec" << int(avStream()->codecpar->codec_id);
        return AudioEncoding::unknown();
    }
}

int AvFormatAudioStream::channelCount() const
{
    return avStream()->codecpar->ch_layout.nb_channels;
}

int AvFormatAudioStream::channelCountInStream() const
{
    return channelCount();
}

int AvFormatAudioStream::sampleRate() const
{
    return avStream()->codecpar->sample_rate;
}

Maybe<long long> AvFormatAudioStream::sampleSetCount() const
{
    return Maybe<long long>();
}

} // namespace Media
