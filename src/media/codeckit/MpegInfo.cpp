/*
 * Finds the picture size, intra-only state and progressive state of the first MPEG video stream in
 * a file read through the caller's callbacks. FFmpeg only splits the container into packets; the
 * video headers are scanned from the packet data and no picture is decoded. A query opens its own
 * handle, I/O context and format context and releases them before it returns, so the info object
 * carries just settings and results between calls.
 */
#include "media/codeckit/MpegInfo.h"

#include "media/codeckit/AvioSource.h"
#include "media/codeckit/LogRoute.h"
#include "media/codeckit/MpegVideoHeaders.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <new>

namespace Media {
namespace CodecKit {

namespace {

// Frames that must all be intra coded before the stream counts as intra-only: long-GOP
// streams show a predicted picture within their first few frames.
constexpr int IntraProofFrames = 8;
// Packets of all streams read at most while looking for the video's headers.
constexpr int PacketLimit = 4096;
constexpr int IoBufferSize = 65536;

// Adapts the caller's callbacks to the byte source that the I/O context reads from. It owns
// neither the info nor the handle, so both must outlive it.
class InfoSource : public ByteSource
{
public:
    InfoSource(MpegInfo *info, long handle)
        : m_info(info)
        , m_handle(handle)
    {
    }

    int read(uint8_t *buffer, int count) override
    {
        return m_info->read(m_info->context, m_handle, buffer, uint32_t(count));
    }
    // The callback reports success as 0, which becomes true here.
    bool seek(int64_t position) override { return m_info->seek(m_info->context, m_handle, position) == 0; }
    // A file size of zero or less counts as unknown and is passed on as -1.
    int64_t size() override { return m_info->fileSize > 0 ? m_info->fileSize : -1; }

private:
    MpegInfo *m_info;
    long m_handle;
};

bool isMpegVideo(const AVStream *stream)
{
    const AVCodecID id = stream->codecpar->codec_id;
    return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO;
}

// Reads the first MPEG video stream of an opened format context into the headers.
int readVideoHeaders(AVFormatContext *format, MpegVideoHeaders &headers)
{
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return MpegInfoIoError;
    int chosen = -1;
    int result = MpegInfoOk;
    // The limit counts packets of other streams too, so a file without video ends the loop instead
    // of being read to its end.
    for (int read = 0; read < PacketLimit; ++read) {
        const int status = av_read_frame(format, packet);
        if (status < 0) {
            headers.finish();
            // A read error matters only if no video was found yet; otherwise the headers gathered
            // so far are used, as at a normal end of file.
            if (status != AVERROR_EOF && chosen < 0)
                result = MpegInfoIoError;
            break;
        }
        const int index = packet->stream_index;
        // The first video stream met stays chosen. The stream list is looked up for each packet
        // because FFmpeg may add streams while it reads.
        if (chosen < 0 && index >= 0 && unsigned(index) < format->nb_streams && isMpegVideo(format->streams[index]))
            chosen = index;
        if (index == chosen && packet->data)
            headers.scan(packet->data, size_t(packet->size));
        av_packet_unref(packet);
        // One predicted picture settles the question at once, while an intra-only result needs 8
        // frames. A shorter file ends the loop by its end and is judged by the frames it has.
        const bool decided = headers.hasSequence() && headers.frameCount() > 0
            && (!headers.allFramesIntra() || headers.frameCount() >= IntraProofFrames);
        if (decided)
            break;
    }
    av_packet_free(&packet);
    return result;
}

} // namespace

MpegInfo *mpegInCreate(const CallbackRecord *callbacks, int reserved)
{
    if (!callbacks)
        return nullptr;
    void *memory = allocate(callbacks, sizeof(MpegInfo));
    if (!memory)
        return nullptr;
    // The memory comes from the caller's allocator, so the object is built in place and must be
    // freed with mpegInFree, not delete.
    auto *info = new (memory) MpegInfo;
    info->callbacks = callbacks;
    return info;
}

void mpegInFree(MpegInfo *info)
{
    if (!info)
        return;
    // Copied out first because the record is still needed after the object that holds the pointer
    // is destroyed.
    const CallbackRecord *callbacks = info->callbacks;
    info->~MpegInfo();
    release(callbacks, info);
}

int mpegInGetInfo(MpegInfo *info)
{
    if (!info)
        return MpegInfoIoError;
    // Results are cleared before anything can fail, so a failed call leaves zeros and not the
    // values of an earlier file.
    info->width = info->height = info->intraOnly = info->progressive = 0;
    const CallbackRecord *callbacks = info->callbacks;
    if (info->externalIo != 1 || !info->open || !info->seek || !info->read) {
        report(callbacks, MessageError, "mpegInGetInfo: the file is read through external I/O only");
        return MpegInfoIoError;
    }
    const long handle = info->open(info->context, info->fileName);
    if (handle == 0) {
        report(callbacks, MessageWarning, "mpegInGetInfo: cannot open the file");
        return MpegInfoIoError;
    }
    // The close callback is optional, unlike open, seek and read. Each return after this point has
    // to call this first.
    auto closeHandle = [info, handle] {
        if (info->close)
            info->close(info->context, handle);
    };
    if (info->seek(info->context, handle, 0) != 0) {
        closeHandle();
        report(callbacks, MessageWarning, "mpegInGetInfo: cannot seek to the start of the file");
        return MpegInfoIoError;
    }

    InfoSource source(info, handle);
    AVIOContext *io = openIoContext(&source, IoBufferSize);
    AVFormatContext *format = io ? avformat_alloc_context() : nullptr;
    if (!format) {
        // Reached with a null io too, when the I/O context itself could not be made.
        closeIoContext(&io);
        closeHandle();
        report(callbacks, MessageError, "mpegInGetInfo: out of memory");
        return MpegInfoIoError;
    }
    format->pb = io;
    // Tells FFmpeg that the I/O context belongs to the caller, so closing the format context
    // leaves it for closeIoContext below.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    MpegVideoHeaders headers;
    int result = MpegInfoOk;
    {
        // FFmpeg's messages about this file go to the caller's record while it is read.
        LogRoute ioRoute(io, callbacks);
        LogRoute formatRoute(format, callbacks);
        AVDictionary *options = nullptr;
        // Limits probing to transport, program and raw video streams; a file of another kind fails
        // to open and is reported as not MPEG.
        av_dict_set(&options, "format_whitelist", "mpegts,mpeg,mpegvideo", 0);
        const int opened = avformat_open_input(&format, info->fileName ? info->fileName : "", nullptr, &options);
        // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or
        // not the open succeeded.
        av_dict_free(&options);
        if (opened < 0) {
            // FFmpeg has freed the format context.
            result = opened == AVERROR(EIO) ? MpegInfoIoError : MpegInfoNotMpeg;
        } else {
            result = readVideoHeaders(format, headers);
            avformat_close_input(&format);
        }
    }
    // The I/O context goes before the handle, since its source reads through that handle.
    closeIoContext(&io);
    closeHandle();
    if (result == MpegInfoNotMpeg)
        report(callbacks, MessageInfo, "mpegInGetInfo: not an MPEG program, transport or video stream");
    else if (result == MpegInfoIoError)
        report(callbacks, MessageWarning, "mpegInGetInfo: cannot read the file");
    if (result != MpegInfoOk)
        return result;
    // A clean read can still end without a sequence header or a picture, for example in a file
    // with audio alone.
    if (!headers.hasSequence() || headers.frameCount() == 0) {
        report(callbacks, MessageInfo, "mpegInGetInfo: no MPEG-1 or MPEG-2 video picture found");
        return MpegInfoNoVideo;
    }
    info->width = headers.width();
    info->height = headers.height();
    info->intraOnly = headers.allFramesIntra() ? 1 : 0;
    // With pictureDetails set to 1 the first picture decides; otherwise the flag of the whole
    // sequence does.
    const bool progressive
        = info->pictureDetails == 1 ? headers.firstPictureProgressive() : headers.progressiveSequence();
    info->progressive = progressive ? 1 : 0;
    return MpegInfoOk;
}

} // namespace CodecKit
} // namespace Media
