#include "media/codeckit/Mp2Demux.h"
#include "media/codeckit/MpegVideoHeaders.h"

#include "media/codeckit/AvioSource.h"
#include "media/codeckit/LogRoute.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Media {
namespace CodecKit {

namespace {

constexpr int IoBufferSize = 65536;
constexpr AVRational Ticks27MHz {1, 27000000};
// The one parser this kit gives out.
constexpr int ParserNumber = 1;
// How far back the seek looks again when the key unit it found lies after the request.
const int64_t SeekBackoffSeconds[] = {0, 1, 3, 10};
// Units read after a seek, at most, while looking for the stream's first key unit.
constexpr int SeekReadLimit = 20000;
// The end of a program stream read again to measure its duration.
constexpr int64_t TailBytes = 1 << 20;

class DemuxSource : public ByteSource
{
public:
    DemuxSource(ExternalIo *io, void *handle)
        : m_io(io)
        , m_handle(handle)
    {
    }

    // Others may read the same device between two reads (the stream information does), so every
    // read starts where this source stands.
    int read(uint8_t *buffer, int count) override
    {
        if (m_io->seek(m_io->context, m_handle, m_position) != 0)
            return -1;
        const int done = m_io->read(m_io->context, m_handle, buffer, uint32_t(count));
        if (done > 0)
            m_position += done;
        return done;
    }
    bool seek(int64_t position) override
    {
        if (m_io->seek(m_io->context, m_handle, position) != 0)
            return false;
        m_position = position;
        return true;
    }
    int64_t size() override { return m_io->fileSize > 0 ? m_io->fileSize : -1; }

private:
    ExternalIo *m_io;
    void *m_handle;
    int64_t m_position = 0;
};

struct PacketFree
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

mcmediatypes mediaTypeOf(const AVCodecParameters *parameters)
{
    switch (parameters->codec_id) {
    case AV_CODEC_ID_MPEG1VIDEO:
        return mctMPEG1V;
    case AV_CODEC_ID_MPEG2VIDEO:
        return mctMPEG2V;
    case AV_CODEC_ID_MPEG4:
        return mctMPEG4V;
    case AV_CODEC_ID_H263:
        return mctH263;
    case AV_CODEC_ID_H264:
        return mctH264;
    case AV_CODEC_ID_HEVC:
        return mctHEVC;
    case AV_CODEC_ID_VC1:
        return mctVC1;
    case AV_CODEC_ID_DVVIDEO:
        return mctDV;
    case AV_CODEC_ID_JPEG2000:
        return mctJ2K;
    case AV_CODEC_ID_DNXHD:
        return mctVC3;
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
        // MPEG-2 audio adds the half sample rates.
        return parameters->sample_rate >= 32000 || parameters->sample_rate == 0 ? mctMPEG1A : mctMPEG2A;
    case AV_CODEC_ID_AAC:
        return mctAAC_ADTS;
    case AV_CODEC_ID_AAC_LATM:
        return mctAAC_LATM;
    case AV_CODEC_ID_AC3:
        return mctAC3;
    case AV_CODEC_ID_EAC3:
        return mctAC3_DDPlus;
    case AV_CODEC_ID_DTS:
        return mctDTS;
    case AV_CODEC_ID_PCM_DVD:
        return mctDVD_LPCM;
    case AV_CODEC_ID_PCM_BLURAY:
        return mctHDMV_LPCM;
    case AV_CODEC_ID_S302M:
        return mctAES3_302M;
    case AV_CODEC_ID_DVB_TELETEXT:
        return mctDVB_Teletext;
    case AV_CODEC_ID_DVD_SUBTITLE:
        return mctDVD_Subtitles;
    default:
        return mcmediatypes(0);
    }
}

int16_t mpegAudioLayer(AVCodecID id)
{
    return id == AV_CODEC_ID_MP1 ? 1 : id == AV_CODEC_ID_MP2 ? 2 : id == AV_CODEC_ID_MP3 ? 3 : 0;
}

int pictureCodingType(const uint8_t *data, int size)
{
    return size > 0 ? mpegPictureCodingType(data, size_t(size)) : 0;
}

bool isMpegVideo(const AVStream *stream)
{
    const AVCodecID id = stream->codecpar->codec_id;
    return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO;
}

} // namespace

struct Mp2Demux
{
    struct Format
    {
        mp2dmux_stream_format_s stream;
        mp2dmux_video_format_s video;
        mp2dmux_audio_format_s audio;
    };

    const CallbackRecord *callbacks = nullptr;
    ExternalIo *io = nullptr;
    void *handle = nullptr;
    std::unique_ptr<DemuxSource> source;
    AVIOContext *ioContext = nullptr;
    AVFormatContext *format = nullptr;
    std::unique_ptr<LogRoute> ioRoute;
    std::unique_ptr<LogRoute> formatRoute;
    // Per program, libavformat's indexes of its streams.
    std::vector<std::vector<int>> programs;
    // By libavformat's stream index.
    std::vector<Format> formats;
    bool parserMade = false;
    std::map<int, bufstream *> registered;
    // Units read ahead by a seek, delivered before reading on.
    std::deque<PacketPtr> pending;
    // Raw video has no time stamps to tell its duration; it is counted at open.
    int64_t countedDuration = -1;
    int64_t countedStart = 0;

    void close();
    int avIndexOf(int program, int stream) const
    {
        if (program < 0 || size_t(program) >= programs.size() || stream < 0
            || size_t(stream) >= programs[size_t(program)].size())
            return -1;
        return programs[size_t(program)][size_t(stream)];
    }
    int64_t ticksOf(const AVPacket *packet) const
    {
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (time == AV_NOPTS_VALUE)
            return 0;
        return av_rescale_q(time, format->streams[packet->stream_index]->time_base, Ticks27MHz);
    }
    // 1 with a packet, 0 at the end, negative on an error.
    int readPacket(PacketPtr &packet);
    void describeStreams();
    void completePresentationTime(AVPacket *packet);
    void countRawVideo();
    void measureProgramStream();
    bool landOnKey(int avIndex, int64_t target, int64_t time);
};

void Mp2Demux::close()
{
    pending.clear();
    mp2DemuxFreeParser(this, ParserNumber);
    if (format) {
        formatRoute.reset();
        avformat_close_input(&format);
    }
    ioRoute.reset();
    closeIoContext(&ioContext);
    if (handle && io && io->close)
        io->close(io->context, handle);
    handle = nullptr;
    source.reset();
    programs.clear();
    formats.clear();
    countedDuration = -1;
    countedStart = 0;
}

int Mp2Demux::readPacket(PacketPtr &packet)
{
    if (!pending.empty()) {
        packet = std::move(pending.front());
        pending.pop_front();
        return 1;
    }
    packet.reset(av_packet_alloc());
    if (!packet)
        return -1;
    const int status = av_read_frame(format, packet.get());
    if (status == AVERROR_EOF)
        return 0;
    if (status < 0)
        return status;
    if (packet->stream_index < 0 || unsigned(packet->stream_index) >= format->nb_streams)
        return readPacket(packet);
    return 1;
}

// Program streams may leave out the presentation time of reference pictures: such a picture is
// shown when the next reference picture is decoded, so its time is that picture's decoding time.
void Mp2Demux::completePresentationTime(AVPacket *packet)
{
    const AVStream *stream = format->streams[packet->stream_index];
    if (packet->pts != AV_NOPTS_VALUE || packet->dts == AV_NOPTS_VALUE || !isMpegVideo(stream))
        return;
    if (pictureCodingType(packet->data, packet->size) == 3) {
        packet->pts = packet->dts;
        return;
    }
    int64_t frame = packet->duration;
    if (frame <= 0 && stream->avg_frame_rate.num > 0)
        frame = av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base);
    int64_t pictures = 1;
    // Looks ahead through the units already read, then reads on.
    for (size_t index = 0;; ++index) {
        if (index == pending.size()) {
            PacketPtr next(av_packet_alloc());
            if (!next || av_read_frame(format, next.get()) < 0)
                break;
            pending.push_back(std::move(next));
        }
        const AVPacket *next = pending[index].get();
        if (next->stream_index != packet->stream_index)
            continue;
        if (pictureCodingType(next->data, next->size) != 3) {
            if (next->dts != AV_NOPTS_VALUE) {
                packet->pts = next->dts;
                return;
            }
            break;
        }
        ++pictures;
        if (index > size_t(SeekReadLimit))
            break;
    }
    packet->pts = packet->dts + pictures * frame;
}

void Mp2Demux::describeStreams()
{
    formats.assign(format->nb_streams, Format());
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        const AVCodecParameters *parameters = stream->codecpar;
        Format &entry = formats[i];
        entry.stream.mediaType = mediaTypeOf(parameters);
        if (stream->start_time != AV_NOPTS_VALUE)
            entry.stream.startTime = av_rescale_q(stream->start_time, stream->time_base, Ticks27MHz);
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            entry.stream.duration = av_rescale_q(stream->duration, stream->time_base, Ticks27MHz);
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            entry.stream.duration = av_rescale_q(format->duration, AV_TIME_BASE_Q, Ticks27MHz);
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
            AVRational rate = stream->avg_frame_rate;
            if (rate.num <= 0 || rate.den <= 0)
                rate = stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                entry.video.frameTime = av_rescale(10000000, rate.den, rate.num);
            entry.video.width = parameters->width;
            entry.video.height = parameters->height;
            entry.stream.format = &entry.video;
        } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            entry.audio.layer = mpegAudioLayer(parameters->codec_id);
            entry.audio.channels = int16_t(parameters->ch_layout.nb_channels);
            entry.audio.sampleRate = parameters->sample_rate;
            const bool pcm = entry.stream.mediaType == mctHDMV_LPCM || entry.stream.mediaType == mctAES3_302M
                || entry.stream.mediaType == mctDVD_LPCM;
            if (!pcm)
                entry.audio.bitsPerSample = 16;
            else
                entry.audio.bitsPerSample = parameters->bits_per_raw_sample > 0 ? parameters->bits_per_raw_sample
                                                                                : parameters->bits_per_coded_sample;
            entry.stream.format = &entry.audio;
        }
    }
    if (countedDuration >= 0) {
        for (Format &entry : formats) {
            if (entry.stream.format == &entry.video) {
                entry.stream.duration = countedDuration;
                entry.stream.startTime = countedStart;
            }
        }
    }
}

void Mp2Demux::countRawVideo()
{
    int64_t frames = 0;
    int64_t frameTime = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && rate.num > 0 && rate.den > 0)
            frameTime = av_rescale(27000000, rate.den, rate.num);
    }
    if (frameTime <= 0)
        return;
    // The first picture shown is not the first decoded: the start is the earliest presentation
    // time, as the units will carry it.
    int64_t start = INT64_MAX;
    PacketPtr packet;
    while (readPacket(packet) > 0) {
        if (format->streams[packet->stream_index]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        ++frames;
        completePresentationTime(packet.get());
        start = std::min(start, ticksOf(packet.get()));
    }
    pending.clear();
    countedDuration = frames * frameTime;
    countedStart = frames > 0 ? start : 0;
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD);
}

// libavformat guesses a program stream's duration from the last time stamps it finds, which
// leave out the reference pictures shown last; the end is measured again with their times.
void Mp2Demux::measureProgramStream()
{
    const int64_t size = avio_size(format->pb);
    if (size <= 0 || !format->pb->seekable)
        return;
    std::map<int, int64_t> ends;
    std::map<int, int64_t> frames;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        if (isMpegVideo(stream) && stream->avg_frame_rate.num > 0 && stream->start_time != AV_NOPTS_VALUE)
            frames[int(i)] = av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base);
    }
    if (frames.empty())
        return;
    pending.clear();
    if (av_seek_frame(format, -1, std::max<int64_t>(0, size - TailBytes), AVSEEK_FLAG_BYTE) < 0)
        return;
    for (;;) {
        PacketPtr packet;
        if (readPacket(packet) <= 0)
            break;
        if (!frames.count(packet->stream_index))
            continue;
        completePresentationTime(packet.get());
        if (packet->pts != AV_NOPTS_VALUE) {
            int64_t &end = ends[packet->stream_index];
            end = std::max(end, packet->pts + frames[packet->stream_index]);
        }
    }
    pending.clear();
    for (const auto &entry : ends) {
        AVStream *stream = format->streams[entry.first];
        if (entry.second > stream->start_time)
            stream->duration = entry.second - stream->start_time;
    }
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD);
}

// Seeks to the key unit of the stream at or before the target and keeps the units from it on.
bool Mp2Demux::landOnKey(int avIndex, int64_t target, int64_t time)
{
    pending.clear();
    const int status = target <= 0 ? av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD)
                                   : av_seek_frame(format, avIndex, target, AVSEEK_FLAG_BACKWARD);
    if (status < 0)
        return false;
    for (int read = 0; read < SeekReadLimit; ++read) {
        PacketPtr packet(av_packet_alloc());
        if (!packet || av_read_frame(format, packet.get()) < 0)
            break;
        const bool key = packet->stream_index == avIndex && (packet->flags & AV_PKT_FLAG_KEY);
        if (key) {
            // Units before the key unit cannot be decoded and are dropped; the key unit's time
            // may have to be completed from the units after it, which land in pending behind it.
            pending.clear();
            completePresentationTime(packet.get());
            const bool early = ticksOf(packet.get()) <= time + Mp2DemuxSeekTolerance;
            pending.push_front(std::move(packet));
            return early || target <= 0;
        }
        pending.push_back(std::move(packet));
    }
    pending.clear();
    return false;
}

const char *mediaTypeName(int32_t type)
{
    static const std::map<int32_t, const char *> names {{1, "MinVideoType"}, {2, "MPEG1V"}, {3, "MPEG2V"},
        {4, "MPEG4V"}, {5, "H263"}, {10, "H264"}, {11, "MVCSub"}, {12, "MVCMux"}, {15, "VC1"}, {20, "DV"}, {25, "J2K"},
        {30, "VC3"}, {35, "DIV3"}, {36, "DIV4"}, {128, "MaxVideoType"}, {130, "MinAudioType"}, {131, "MPEG1A"},
        {132, "MPEG2A"}, {140, "AAC_Generic"}, {141, "AAC_RAW"}, {142, "AAC_LATM"}, {143, "AAC_ADTS"}, {150, "AC3"},
        {151, "AC3_DDPlus"}, {160, "AMR"}, {165, "WMA"}, {170, "SDDS"}, {172, "DTS"}, {199, "MaxAudioType"},
        {200, "MinPCMType"}, {201, "PCM"}, {202, "DVD_LPCM"}, {203, "HDMV_LPCM"}, {210, "AES3_302M"},
        {211, "AES3_332M"}, {212, "AES3_382M"}, {213, "AES3_331M"}, {214, "BWF"}, {230, "TWOS_LPCM"}, {231, "QT_PCM"},
        {240, "AIFF"}, {241, "ALAW"}, {259, "MaxPCMType"}, {260, "MinPrivateType"}, {269, "DVB_Teletext"},
        {270, "PrivateBinary"}, {280, "DVD_Subtitles"}, {281, "DXSB_Subtitles"}, {282, "UTF8_Subtitles"},
        {283, "SSA_Subtitles"}, {284, "ASS_Subtitles"}, {285, "USF_Subtitles"}, {286, "BMP_Subtitles"},
        {287, "VSUB_Subtitles"}, {300, "VBI_Data"}, {301, "ANC_Data"}, {512, "MaxPrivateType"}};
    const auto found = names.find(type);
    return found == names.end() ? "Unknown" : found->second;
}

Mp2Demux *mp2DemuxNew(const CallbackRecord *callbacks, int, const mp2dmux_settings_s *settings)
{
    if (!callbacks || !settings)
        return nullptr;
    if (settings->useExternalIo != 1 || !settings->externalIo || !settings->externalIo->open
        || !settings->externalIo->read || !settings->externalIo->seek) {
        report(callbacks, MessageError, "mp2DemuxNew: the file is read through external I/O only");
        return nullptr;
    }
    void *memory = allocate(callbacks, sizeof(Mp2Demux));
    if (!memory)
        return nullptr;
    auto *demux = new (memory) Mp2Demux;
    demux->callbacks = callbacks;
    demux->io = settings->externalIo;
    return demux;
}

int mp2DemuxOpen(Mp2Demux *demux, int, const char *name)
{
    if (!demux)
        return 1;
    demux->close();
    ExternalIo *io = demux->io;
    if (io->open(io->context, name, &demux->handle) != 0 || !demux->handle) {
        demux->handle = nullptr;
        report(demux->callbacks, MessageWarning, "mp2DemuxOpen: cannot open the file");
        return 1;
    }
    demux->source.reset(new DemuxSource(io, demux->handle));
    demux->ioContext = openIoContext(demux->source.get(), IoBufferSize);
    demux->format = demux->ioContext ? avformat_alloc_context() : nullptr;
    if (!demux->format) {
        demux->close();
        report(demux->callbacks, MessageError, "mp2DemuxOpen: out of memory");
        return 1;
    }
    demux->format->pb = demux->ioContext;
    demux->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    demux->ioRoute.reset(new LogRoute(demux->ioContext, demux->callbacks));
    demux->formatRoute.reset(new LogRoute(demux->format, demux->callbacks));
    AVDictionary *options = nullptr;
    av_dict_set(&options, "format_whitelist", "mpegts,mpeg,mpegvideo", 0);
    const int opened = avformat_open_input(&demux->format, name ? name : "", nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // FFmpeg has freed the format context.
        demux->format = nullptr;
        demux->close();
        report(demux->callbacks, MessageWarning, "mp2DemuxOpen: not an MPEG program, transport or video stream");
        return 1;
    }
    if (avformat_find_stream_info(demux->format, nullptr) < 0) {
        demux->close();
        report(demux->callbacks, MessageWarning, "mp2DemuxOpen: cannot read the streams");
        return 1;
    }
    AVFormatContext *format = demux->format;
    if (format->nb_programs > 0) {
        for (unsigned p = 0; p < format->nb_programs; ++p) {
            const AVProgram *program = format->programs[p];
            std::vector<int> streams;
            for (unsigned s = 0; s < program->nb_stream_indexes; ++s) {
                if (program->stream_index[s] < format->nb_streams)
                    streams.push_back(int(program->stream_index[s]));
            }
            demux->programs.push_back(streams);
        }
    } else {
        std::vector<int> streams;
        for (unsigned s = 0; s < format->nb_streams; ++s)
            streams.push_back(int(s));
        demux->programs.push_back(streams);
    }
    if (format->iformat && std::string(format->iformat->name) == "mpegvideo")
        demux->countRawVideo();
    else if (format->iformat && std::string(format->iformat->name) == "mpeg")
        demux->measureProgramStream();
    demux->describeStreams();
    return 0;
}

void mp2DemuxClose(Mp2Demux *demux)
{
    if (demux)
        demux->close();
}

void mp2DemuxFree(Mp2Demux *demux)
{
    if (!demux)
        return;
    demux->close();
    const CallbackRecord *callbacks = demux->callbacks;
    demux->~Mp2Demux();
    release(callbacks, demux);
}

int mp2DemuxGetFileInfo(Mp2Demux *demux, mp2dmux_file_info_s *info)
{
    if (!demux || !info || !demux->format)
        return 1;
    info->programCount = int32_t(demux->programs.size());
    return 0;
}

int mp2DemuxGetProgramInfo(Mp2Demux *demux, mp2dmux_program_info_s *info, int programIndex)
{
    if (!demux || !info || !demux->format || programIndex < 0 || size_t(programIndex) >= demux->programs.size())
        return 1;
    info->programNumber = demux->format->nb_programs > 0 ? demux->format->programs[programIndex]->id : 0;
    info->streamCount = int32_t(demux->programs[size_t(programIndex)].size());
    return 0;
}

int mp2DemuxGetStreamFormat(Mp2Demux *demux, mp2dmux_stream_format_s *format, int programIndex, int streamIndex)
{
    const int avIndex = demux && format ? demux->avIndexOf(programIndex, streamIndex) : -1;
    if (avIndex < 0)
        return 1;
    *format = demux->formats[size_t(avIndex)].stream;
    return 0;
}

int mp2DemuxNewParser(Mp2Demux *demux, const mp2dmux_parser_settings_s *)
{
    if (!demux || !demux->format || demux->parserMade)
        return 0;
    demux->parserMade = true;
    return ParserNumber;
}

void mp2DemuxFreeParser(Mp2Demux *demux, int parser)
{
    if (demux && parser == ParserNumber) {
        demux->parserMade = false;
        demux->registered.clear();
    }
}

int mp2DemuxAddStream(Mp2Demux *demux, int parser, const mp2dmux_add_stream_s *stream)
{
    if (!demux || !demux->parserMade || parser != ParserNumber || !stream || !stream->stream)
        return 1;
    const int avIndex = demux->avIndexOf(stream->programIndex, stream->streamIndex);
    if (avIndex < 0)
        return 1;
    demux->registered[avIndex] = stream->stream;
    return 0;
}

int mp2DemuxPush(Mp2Demux *demux, int parser)
{
    if (!demux || !demux->format || !demux->parserMade || parser != ParserNumber)
        return -1;
    for (;;) {
        PacketPtr packet;
        const int status = demux->readPacket(packet);
        if (status <= 0)
            return status < 0 ? -1 : 0;
        const auto target = demux->registered.find(packet->stream_index);
        if (target == demux->registered.end() || packet->size <= 0 || !packet->data)
            continue;
        bufstream *stream = target->second;
        demux->completePresentationTime(packet.get());
        SampleInfo sample;
        sample.size = uint32_t(packet->size);
        sample.flags = (packet->flags & AV_PKT_FLAG_KEY) ? uint32_t(SampleKeyFrame) : 0u;
        sample.timeStamp = demux->ticksOf(packet.get());
        if (stream->copyBytes)
            stream->copyBytes(stream, packet->data, uint32_t(packet->size));
        if (stream->auxInfo)
            stream->auxInfo(stream, 0, AuxSampleInfo, &sample, sizeof(sample));
        return packet->size;
    }
}

int mp2DemuxSeekTime(Mp2Demux *demux, mp2dmux_seek_settings_s *settings)
{
    if (!demux || !demux->format || !settings || settings->parser != ParserNumber || !demux->parserMade)
        return 1;
    const int avIndex = demux->avIndexOf(settings->programIndex, settings->streamIndex);
    if (avIndex < 0)
        return 1;
    const AVStream *stream = demux->format->streams[avIndex];
    const int64_t time = settings->time;
    bool landed = false;
    for (const int64_t back : SeekBackoffSeconds) {
        const int64_t ticks = time + Mp2DemuxSeekTolerance - back * 27000000;
        if (demux->landOnKey(avIndex, av_rescale_q(ticks, Ticks27MHz, stream->time_base), time)) {
            landed = true;
            break;
        }
    }
    // The start of the file holds the first key unit when nothing before the time did.
    if (!landed && !demux->landOnKey(avIndex, 0, time))
        return 1;
    const int64_t reached = demux->ticksOf(demux->pending.front().get());
    settings->reached = reached;
    const int64_t distance = reached - time;
    settings->time = distance >= -Mp2DemuxSeekTolerance && distance <= Mp2DemuxSeekTolerance ? reached : time;
    return 0;
}

} // namespace CodecKit
} // namespace Media
