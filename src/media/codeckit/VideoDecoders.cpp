#include "media/codeckit/VideoDecoders.h"

#include "media/codeckit/FrameWriter.h"
#include "media/codeckit/HevcSei.h"
#include "media/codeckit/KitCodec.h"
#include "media/codeckit/KitStream.h"
#include "media/codeckit/MpegVideoHeaders.h"
#include "media/codeckit/SinglePictureDecoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Media {
namespace CodecKit {

namespace {

constexpr uint32_t PictureReady = PIC_DECODED_FLAG | PIC_FULL_FLAG | PIC_VALID_FLAG;
constexpr size_t MaxParameterSetBytes = 4096;
// Access units whose SEI messages wait for their picture: more than any reordering holds back.
constexpr size_t MaxUnitsWithSei = 64;
// Access units an AVC run keeps for its move to frame threads; a run whose first picture takes
// more stays on slice threads to its end.
constexpr size_t MaxUnitsToReplay = 64;

// Calls found(unit, size) for each SEI NAL unit (prefix or suffix) of an HEVC access unit in
// the byte-stream form, its header bytes first.
template<class Found>
void findHevcSeiUnits(const uint8_t *data, size_t size, Found found)
{
    size_t start = SIZE_MAX; // first byte of the current unit
    auto finish = [&](size_t end) {
        if (start == SIZE_MAX || end <= start)
            return;
        while (end > start && data[end - 1] == 0)
            --end;
        const uint32_t type = (data[start] >> 1) & 0x3F;
        if (end - start > 2 && (type == 39 || type == 40))
            found(data + start, end - start);
    };
    for (size_t i = 0; i + 2 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            finish(i);
            start = i + 3;
            i += 2;
        }
    }
    finish(size);
}

// The kit's FourCC for a libavcodec picture format: 0 when it has none.
uint32_t nativeFourcc(int format)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(AVPixelFormat(format));
    if (!descriptor || (descriptor->flags & AV_PIX_FMT_FLAG_RGB))
        return 0;
    const int depth = descriptor->comp[0].depth;
    const bool c420 = descriptor->log2_chroma_w == 1 && descriptor->log2_chroma_h == 1;
    const bool c422 = descriptor->log2_chroma_w == 1 && descriptor->log2_chroma_h == 0;
    if (depth == 10)
        return makeFourcc("v210");
    if (depth == 12)
        return makeFourcc("W412");
    if (depth != 8)
        return 0;
    if (c420 || descriptor->nb_components == 1)
        return makeFourcc("I420");
    return c422 ? makeFourcc("I422") : makeFourcc("I444");
}

struct FrameDeleter
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Finds the sequence parameter sets in an H.264 byte stream as its bytes come, in pieces of any
// size. A set still open when a piece ends counts as ended there.
class SequenceParameterSetScanner
{
public:
    // Calls found(unit, size) for each set, its header byte first.
    template<class Found>
    void scan(const uint8_t *data, size_t size, Found found)
    {
        for (size_t i = 0; i < size; ++i) {
            const uint8_t byte = data[i];
            if (m_expectHeader) {
                m_expectHeader = false;
                m_collecting = (byte & 0x1F) == 7;
                m_unit.clear();
            }
            if (m_collecting) {
                if (m_unit.size() < MaxParameterSetBytes)
                    m_unit.push_back(byte);
                else
                    m_collecting = false;
            }
            if (byte == 1 && m_zeros >= 2) {
                if (m_collecting) {
                    // The start code's own bytes are not the set's.
                    m_unit.resize(m_unit.size() >= 3 ? m_unit.size() - 3 : 0);
                    finish(found);
                }
                m_expectHeader = true;
            }
            m_zeros = byte == 0 ? m_zeros + 1 : 0;
            // Long runs outside a set need no look: skip to the next byte that can end a start code.
            if (!m_collecting && !m_expectHeader && m_zeros == 0 && i + 1 < size) {
                const void *next = std::memchr(data + i + 1, 0, size - i - 1);
                if (!next)
                    return;
                i = size_t(static_cast<const uint8_t *>(next) - data) - 1;
            }
        }
        if (m_collecting)
            finish(found);
    }

    void reset()
    {
        m_zeros = 0;
        m_expectHeader = false;
        m_collecting = false;
        m_unit.clear();
    }

private:
    template<class Found>
    void finish(Found found)
    {
        m_collecting = false;
        while (!m_unit.empty() && m_unit.back() == 0)
            m_unit.pop_back();
        if (!m_unit.empty())
            found(m_unit.data(), m_unit.size());
        m_unit.clear();
    }

    int m_zeros = 0;
    bool m_expectHeader = false;
    bool m_collecting = false;
    std::vector<uint8_t> m_unit;
};

// HEVC's threads: a count (0 or -1: libavcodec's, one per core) of slice threads, which the
// wavefront rows of a picture keep busy, or of frame and slice threads. Frame threads are where
// most of the speed of a multi-core decode comes from, but each holds a picture back.
std::function<void(AVCodecContext *)> hevcThreads(int processors, bool frameThreads)
{
    return [processors, frameThreads](AVCodecContext *context) {
        context->thread_count = processors > 0 ? processors : 0;
        context->thread_type = frameThreads ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
    };
}

std::function<void(AVCodecContext *)> firstCodecThreads(AVCodecID codec)
{
    if (codec == AV_CODEC_ID_HEVC || codec == AV_CODEC_ID_H264)
        return hevcThreads(0, false);
    return nullptr;
}

class VideoStreamDecoder : public KitStream
{
public:
    VideoStreamDecoder(const CallbackRecord *callbacks, AVCodecID codec)
        : KitStream(callbacks)
        , m_id(codec)
        , m_codec(new KitCodec(codec, callbacks, 0, firstCodecThreads(codec)))
        , m_cutter(new AccessUnitCutter(codec, m_codec->context()))
        , m_sliceRun(codec == AV_CODEC_ID_H264)
    {
    }

protected:
    bool isUsable() const override { return m_codec->isOpen(); }
    uint32_t copyBytes(uint8_t *data, uint32_t count) override;
    uint32_t auxInfo(uint32_t offset, uint32_t id, void *info, uint32_t infoSize) override;

private:
    uint32_t endOfData();
    // A unit the decoder refuses is a lost picture, told by PIC_ERROR_FLAG when reportLoss.
    void decode(const uint8_t *data, int size, bool reportLoss = true);
    void keep(AVFrame *frame);
    void countSkippedPicture(const uint8_t *data, int size);
    void startOver();
    // A new run: the writer's first picture and the AVC units kept for frame threads.
    void startRun();
    // AVC: the run's units so far go again to a decoder of frame threads, which decodes from
    // here on; the pictures they give that were given already are dropped.
    void takeFrameThreads();
    // Opens the HEVC decoder again with the processor count's threads, and starts over.
    uint32_t setProcessors(int32_t processors);
    bool reopen(int32_t processors, bool frameThreads);
    void sequenceParameterSet(const uint8_t *unit, size_t size);
    uint32_t state() const { return m_state | (m_ready ? PictureReady : 0); }
    uint32_t writePicture(void *info, uint32_t infoSize);
    uint32_t describePicture(void *info, uint32_t infoSize);
    bool hevc() const { return m_id == AV_CODEC_ID_HEVC; }
    uint32_t hevcRequest(uint32_t offset, uint32_t id, void *info, uint32_t infoSize, bool *answered);
    uint32_t seiMessages(void *info, uint32_t infoSize);
    const AVFrame *currentPicture() const { return m_ready ? m_ready.get() : m_last.get(); }

    AVCodecID m_id;
    std::unique_ptr<KitCodec> m_codec;
    std::unique_ptr<AccessUnitCutter> m_cutter; // parses with m_codec's context
    FrameWriter m_writer;
    SequenceParameterSetScanner m_scanner;

    uint32_t m_state = 0;
    std::deque<FramePtr> m_pictures; // decoded, in output order
    FramePtr m_ready; // the picture the flags announce
    bool m_readyFromEnd = false; // made ready by an end-of-data copy
    bool m_ended = false; // the data has ended and everything held is decoded
    // MPEG-1/2 after a start: the open GOP's leading B pictures, which libavcodec skips for want
    // of the reference before them, are still pictures of the stream; each is given as a copy of
    // the next picture decoded, so that the pictures keep their count and places.
    int m_references = 0;
    bool m_closedGop = false;
    int m_skipped = 0;

    bool m_haveSps = false;
    h264_seq_par_set_s m_sps;
    std::vector<uint8_t> m_lastSps;
    PIC_ParamsEx m_parameters;
    PictureCodingInfo m_coding;

    // HEVC
    FramePtr m_last; // the last picture decoded, for what the stream is like
    FrameWriter::RangeMode m_range = FrameWriter::KeepRange;
    int64_t m_unitStamp = 0;
    int64_t m_outputCount = 0;
    std::map<int64_t, std::vector<HevcSeiMessage>> m_unitSei; // by access unit
    hevc_seq_info_s m_hevcSequence;
    hevc_seq_par_set_s m_hevcSps;
    hevc_picture_params_s m_hevcPicture;
    hevc_picture_info_s m_hevcPictureInfo;
    std::vector<HevcSeiMessage> m_readySei;
    std::vector<HevcSeiMessage> m_fetchedSei; // of the picture fetched last
    bool m_haveFetched = false;
    std::vector<hevc_sei_message_s> m_seiEntries;
    std::vector<HevcTimeCode> m_timeCodes;
    hevc_sei_messages_s m_seiList;
    int32_t m_processors = 0; // as the program set it
    bool m_frameThreads = false;

    // AVC: each run starts on slice threads, which give the first picture as soon as it is
    // decoded, where frame threads hold it back one unit per thread; once that picture is
    // fetched and more bytes come, frame threads take over.
    bool m_sliceRun = false;
    bool m_replayable = true; // m_runUnits holds every unit of the run
    bool m_fetchedInRun = false;
    std::vector<std::vector<uint8_t>> m_runUnits; // decoded on slice threads in this run
    int64_t m_runPictures = 0; // given by the slice threads in this run
    int64_t m_repeatsToDrop = 0; // of the frame threads, decoding the run's units again
};

uint32_t VideoStreamDecoder::copyBytes(uint8_t *data, uint32_t count)
{
    if (!data || count == 0)
        return endOfData();
    if (m_ended) {
        // A new run after the end of the data: what the last one left goes.
        m_codec->reset();
        m_pictures.clear();
        m_ready.reset();
        m_references = 0;
        m_skipped = 0;
        m_ended = false;
        m_readyFromEnd = false;
        startRun();
    }
    if (m_sliceRun && m_replayable && m_fetchedInRun)
        takeFrameThreads();
    if (m_id == AV_CODEC_ID_H264)
        m_scanner.scan(data, count, [this](const uint8_t *unit, size_t size) { sequenceParameterSet(unit, size); });
    m_cutter->feed(data, count, [this](const uint8_t *unit, int size) { decode(unit, size); });
    if (!m_ready && !m_pictures.empty()) {
        m_ready = std::move(m_pictures.front());
        m_pictures.pop_front();
    }
    return count;
}

uint32_t VideoStreamDecoder::endOfData()
{
    if (!m_ended) {
        // Losses while draining go untold: the program asks for errors only as it feeds, and its
        // end-of-data call takes a raised error flag for a failed kit.
        m_cutter->finish([this](const uint8_t *unit, int size) { decode(unit, size, false); });
        m_codec->send(nullptr, 0, [this](AVFrame *frame) { keep(frame); });
        m_ended = true;
    }
    if (m_ready && m_readyFromEnd)
        m_ready.reset();
    if (!m_ready && !m_pictures.empty()) {
        m_ready = std::move(m_pictures.front());
        m_pictures.pop_front();
    }
    // From now on the ready picture counts as one this call offered.
    m_readyFromEnd = m_ready != nullptr;
    return uint32_t(m_pictures.size());
}

void VideoStreamDecoder::keep(AVFrame *frame)
{
    if (m_repeatsToDrop > 0) {
        --m_repeatsToDrop;
        return;
    }
    if (m_sliceRun)
        ++m_runPictures;
    for (; m_skipped > 0; --m_skipped)
        m_pictures.emplace_back(av_frame_clone(frame));
    m_pictures.emplace_back(av_frame_clone(frame));
}

void VideoStreamDecoder::countSkippedPicture(const uint8_t *data, int size)
{
    if ((m_id != AV_CODEC_ID_MPEG2VIDEO && m_id != AV_CODEC_ID_MPEG1VIDEO) || size <= 0)
        return;
    mpegGopHeader(data, size_t(size), &m_closedGop);
    const int type = mpegPictureCodingType(data, size_t(size));
    if (type == 1 || type == 2)
        ++m_references;
    else if (type == 3 && m_references < 2 && !m_closedGop)
        ++m_skipped;
}

void VideoStreamDecoder::decode(const uint8_t *data, int size, bool reportLoss)
{
    countSkippedPicture(data, size);
    int64_t stamp = INT64_MIN;
    if (hevc()) {
        stamp = m_unitStamp++;
        std::vector<HevcSeiMessage> messages;
        findHevcSeiUnits(data, size_t(size),
            [&messages](const uint8_t *unit, size_t unitSize) { readHevcSeiUnit(unit, unitSize, &messages); });
        if (!messages.empty()) {
            m_unitSei[stamp] = std::move(messages);
            if (m_unitSei.size() > MaxUnitsWithSei)
                m_unitSei.erase(m_unitSei.begin());
        }
    }
    const auto sink = [this](AVFrame *frame) {
        keep(frame);
        if (hevc())
            m_last.reset(av_frame_clone(frame));
    };
    if (m_codec->send(data, size, sink, stamp) == KitCodec::Refused && reportLoss)
        m_state |= PIC_ERROR_FLAG;
    if (m_sliceRun && m_replayable) {
        m_replayable = m_runUnits.size() < MaxUnitsToReplay;
        if (m_replayable)
            m_runUnits.emplace_back(data, data + size);
        else
            m_runUnits.clear();
    }
}

void VideoStreamDecoder::startRun()
{
    m_writer.startRun();
    m_runUnits.clear();
    m_replayable = true;
    m_fetchedInRun = false;
    m_runPictures = 0;
    m_repeatsToDrop = 0;
}

void VideoStreamDecoder::takeFrameThreads()
{
    std::unique_ptr<KitCodec> codec(new KitCodec(m_id, callbacks()));
    if (!codec->isOpen()) {
        // Slice threads still decode, only slower.
        m_runUnits.clear();
        m_replayable = false;
        return;
    }
    m_cutter->setContext(codec->context());
    m_codec = std::move(codec);
    m_sliceRun = false;
    m_repeatsToDrop = m_runPictures;
    std::vector<std::vector<uint8_t>> units;
    units.swap(m_runUnits);
    // Refusals were told when the units came first.
    for (const std::vector<uint8_t> &unit : units)
        m_codec->send(unit.data(), int(unit.size()), [this](AVFrame *frame) { keep(frame); });
}

void VideoStreamDecoder::startOver()
{
    m_codec->reset();
    m_cutter->reset();
    m_scanner.reset();
    m_pictures.clear();
    m_ready.reset();
    m_readyFromEnd = false;
    m_ended = false;
    m_references = 0;
    m_closedGop = false;
    m_skipped = 0;
    m_state = 0;
    m_lastSps.clear();
    m_unitSei.clear();
    m_fetchedSei.clear();
    m_haveFetched = false;
    startRun();
}

bool VideoStreamDecoder::reopen(int32_t processors, bool frameThreads)
{
    std::unique_ptr<KitCodec> codec(new KitCodec(m_id, callbacks(), 0, hevcThreads(processors, frameThreads)));
    if (!codec->isOpen())
        return false;
    m_cutter.reset(new AccessUnitCutter(m_id, codec->context()));
    m_codec = std::move(codec);
    m_frameThreads = frameThreads;
    return true;
}

uint32_t VideoStreamDecoder::setProcessors(int32_t processors)
{
    if (processors == m_processors)
        return 0;
    if (!reopen(processors, processors != 0 && processors != 1))
        return StatusUnsupported;
    m_processors = processors;
    startOver();
    m_last.reset();
    return 0;
}

void VideoStreamDecoder::sequenceParameterSet(const uint8_t *unit, size_t size)
{
    if (m_lastSps.size() == size && std::memcmp(m_lastSps.data(), unit, size) == 0)
        return;
    h264_seq_par_set_s sps;
    if (!readSequenceParameterSet(unit, size, &sps))
        return;
    m_sps = sps;
    m_haveSps = true;
    m_lastSps.assign(unit, unit + size);
    m_state |= SEQ_HDR_FLAG;
}

uint32_t VideoStreamDecoder::writePicture(void *info, uint32_t infoSize)
{
    if (!info || infoSize < sizeof(frame_tt) || !m_ready)
        return StatusUnsupported;
    FramePtr picture = std::move(m_ready);
    m_readyFromEnd = false;
    m_fetchedInRun = true;
    const int result = m_writer.write(picture.get(), *static_cast<frame_tt *>(info), m_range);
    if (hevc()) {
        ++m_outputCount;
        const auto found = m_unitSei.find(picture->pts);
        m_fetchedSei.clear();
        if (found != m_unitSei.end()) {
            m_fetchedSei = std::move(found->second);
            m_unitSei.erase(found);
        }
        m_haveFetched = true;
        // Told by the read of the state that follows the fetch: the picture came from its own data.
        if (result == WriteOk)
            m_state |= PIC_DECODED_FLAG;
    }
    if (result != WriteOk)
        report(callbacks(), MessageWarning,
            result == WriteBadDescriptor ? "the picture's frame descriptor cannot hold it"
                                         : "the picture could not be converted");
    return uint32_t(result);
}

uint32_t VideoStreamDecoder::describePicture(void *info, uint32_t infoSize)
{
    if (!info || infoSize < sizeof(void *) || !m_ready)
        return StatusUnsupported;
    const AVFrame *frame = m_ready.get();
    m_parameters = PIC_ParamsEx();
    m_parameters.width = uint32_t(frame->width);
    m_parameters.height = uint32_t(frame->height);
    switch (frame->pict_type) {
    case AV_PICTURE_TYPE_I:
        m_parameters.coding_type = 1;
        break;
    case AV_PICTURE_TYPE_P:
        m_parameters.coding_type = 2;
        break;
    case AV_PICTURE_TYPE_B:
        m_parameters.coding_type = 3;
        break;
    default:
        break;
    }
    m_parameters.progressive_frame = frame->interlaced_frame ? 0 : 1;
    m_parameters.top_field_first = frame->top_field_first ? 1 : 0;
    m_parameters.repeat_first_field = frame->repeat_pict > 0 ? 1 : 0;
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    m_parameters.full_range = frame->color_range == AVCOL_RANGE_JPEG;
    m_parameters.bit_depth = descriptor ? uint32_t(descriptor->comp[0].depth) : 8;
    m_coding.pictureStructure = frame->interlaced_frame ? 0 : 3;
    m_coding.codingType = m_parameters.coding_type;
    return 0;
}

uint32_t VideoStreamDecoder::seiMessages(void *info, uint32_t infoSize)
{
    // The ready picture's, else those of the picture fetched last.
    if (!info || infoSize < sizeof(void *) || (!m_ready && !m_haveFetched))
        return StatusUnsupported;
    if (m_ready) {
        const auto found = m_unitSei.find(m_ready->pts);
        m_readySei = found == m_unitSei.end() ? std::vector<HevcSeiMessage>() : found->second;
    } else {
        m_readySei = m_fetchedSei;
    }
    m_seiEntries.clear();
    m_timeCodes.clear();
    m_timeCodes.reserve(m_readySei.size());
    for (const HevcSeiMessage &message : m_readySei) {
        hevc_sei_message_s entry;
        entry.payload_type = message.payloadType;
        if (message.payloadType == HevcSeiTimeCode) {
            HevcTimeCode timeCode;
            if (!readHevcTimeCode(message.payload.data(), message.payload.size(), &timeCode))
                continue;
            const AVRational rate = m_codec->context()->framerate;
            if (rate.num > 0 && rate.den > 0)
                timeCode.framesPerSecond = uint32_t(std::lround(double(rate.num) / rate.den));
            m_timeCodes.push_back(timeCode);
            entry.payload = reinterpret_cast<const uint8_t *>(&m_timeCodes.back());
            entry.payload_size = sizeof(HevcTimeCode);
        } else {
            entry.payload = message.payload.data();
            entry.payload_size = uint32_t(message.payload.size());
        }
        m_seiEntries.push_back(entry);
    }
    m_seiList.messages = m_seiEntries.empty() ? nullptr : m_seiEntries.data();
    m_seiList.count = uint16_t(std::min<size_t>(m_seiEntries.size(), UINT16_MAX));
    *static_cast<hevc_sei_messages_s **>(info) = &m_seiList;
    return 0;
}

uint32_t VideoStreamDecoder::hevcRequest(uint32_t offset, uint32_t id, void *info, uint32_t infoSize, bool *answered)
{
    *answered = true;
    const AVFrame *picture = currentPicture();
    switch (id) {
    case AuxAsyncInputOutput:
    case AuxDeinterlacingMode:
    case AuxMaxTemporalLayer:
    case AuxPreviewMode:
    case AuxSmpMode:
    case AuxHardwareAdapter:
        return 0;
    case AuxCpuNum:
        return setProcessors(int32_t(offset));
    case AuxOverrideColorimetry:
    case AuxOutputColorimetry: {
        if (!info || infoSize < sizeof(colorimetry_s))
            return StatusUnsupported;
        colorimetry_s record;
        std::memcpy(&record, info, sizeof record);
        if (id == AuxOutputColorimetry)
            m_range = record.range == 1 ? FrameWriter::LegalRange : FrameWriter::KeepRange;
        return 0;
    }
    case AuxNativeFourcc: {
        const uint32_t fourcc = picture ? nativeFourcc(picture->format) : 0;
        if (!info || infoSize < sizeof(uint32_t) || fourcc == 0)
            return StatusUnsupported;
        std::memcpy(info, &fourcc, sizeof fourcc);
        return 0;
    }
    case AuxHevcSequenceInfo:
        if (!info || infoSize < sizeof(void *) || !picture)
            return StatusUnsupported;
        m_hevcSequence = hevc_seq_info_s();
        m_hevcSequence.width = uint32_t(picture->width);
        m_hevcSequence.height = uint32_t(picture->height);
        *static_cast<hevc_seq_info_s **>(info) = &m_hevcSequence;
        return 0;
    case AuxSequenceParameterSet: {
        const AVPixFmtDescriptor *descriptor = picture ? av_pix_fmt_desc_get(AVPixelFormat(picture->format)) : nullptr;
        if (!info || infoSize < sizeof(void *) || !descriptor)
            return StatusUnsupported;
        m_hevcSps = hevc_seq_par_set_s();
        m_hevcSps.bit_depth_luma = uint8_t(descriptor->comp[0].depth);
        m_hevcSps.bit_depth_chroma = uint8_t(descriptor->nb_components > 1 ? descriptor->comp[1].depth : 0);
        *static_cast<hevc_seq_par_set_s **>(info) = &m_hevcSps;
        return 0;
    }
    case AuxPictureParamsEx:
        if (!info || infoSize < sizeof(void *) || !picture)
            return StatusUnsupported;
        m_hevcPicture = hevc_picture_params_s();
        m_hevcPicture.progressive = picture->interlaced_frame ? 0 : 1;
        m_hevcPicture.field_order = picture->top_field_first ? 1 : 0;
        *static_cast<hevc_picture_params_s **>(info) = &m_hevcPicture;
        return 0;
    case AuxPictureCodingType:
        if (!info || infoSize < sizeof(void *) || !picture)
            return StatusUnsupported;
        m_hevcPictureInfo = hevc_picture_info_s();
        m_hevcPictureInfo.poc = int32_t(m_outputCount);
        m_hevcPictureInfo.slice_type = picture->pict_type == AV_PICTURE_TYPE_B ? 0
            : picture->pict_type == AV_PICTURE_TYPE_P                          ? 1
                                                                               : 2;
        *static_cast<hevc_picture_info_s **>(info) = &m_hevcPictureInfo;
        return 0;
    case AuxSeiMessages:
        return seiMessages(info, infoSize);
    default:
        *answered = false;
        return StatusUnsupported;
    }
}

uint32_t VideoStreamDecoder::auxInfo(uint32_t offset, uint32_t id, void *info, uint32_t infoSize)
{
    if (hevc()) {
        bool answered = false;
        const uint32_t result = hevcRequest(offset, id, info, infoSize, &answered);
        if (answered)
            return result;
    }
    switch (id) {
    case AuxParseOptions:
    case AuxParseSequenceHeader:
    case AuxParseFrames:
        return 0;
    case AuxParseInit:
        startOver();
        // By default the first picture, which tells what the stream is like, comes at once; from
        // the first start over after it, frame threads decode at full speed.
        if (hevc() && m_processors == 0 && !m_frameThreads && m_last)
            reopen(0, true);
        return 0;
    case AuxParseState:
        return state();
    case AuxCleanParseState: {
        const uint32_t flags = state();
        m_state = 0;
        return flags;
    }
    case AuxGetPicture:
        return writePicture(info, infoSize);
    case AuxPictureParamsEx:
        if (describePicture(info, infoSize) != 0)
            return StatusUnsupported;
        *static_cast<PIC_ParamsEx **>(info) = &m_parameters;
        return 0;
    case AuxPictureCodingType:
        if (describePicture(info, infoSize) != 0)
            return StatusUnsupported;
        *static_cast<PictureCodingInfo **>(info) = &m_coding;
        return 0;
    case AuxSequenceParameterSet:
        if (!info || infoSize < sizeof(void *) || !m_haveSps)
            return StatusUnsupported;
        *static_cast<h264_seq_par_set_s **>(info) = &m_sps;
        return 0;
    default:
        return StatusUnsupported;
    }
}

// One Motion-JPEG decoder per thread, kept for the pictures that follow.
struct MjpegDecoder
{
    KitCodec codec {AV_CODEC_ID_MJPEG, nullptr, 1};
    FrameWriter writer;
};

} // namespace

bufstream *createDecoderAVC(const CallbackRecord *callbacks, int32_t, void *)
{
    return KitStream::create<VideoStreamDecoder>(callbacks, AV_CODEC_ID_H264);
}

bufstream *createDecoderHEVC(const CallbackRecord *callbacks, const void *, const void *)
{
    return KitStream::create<VideoStreamDecoder>(callbacks, AV_CODEC_ID_HEVC);
}

bufstream *createDecoderMPEG(const CallbackRecord *callbacks, int32_t, void *)
{
    // libavcodec's MPEG-2 decoder reads MPEG-1 as well.
    return KitStream::create<VideoStreamDecoder>(callbacks, AV_CODEC_ID_MPEG2VIDEO);
}

bufstream *createDecoderJ2K(const CallbackRecord *callbacks, int32_t, void *)
{
    return KitStream::create<VideoStreamDecoder>(callbacks, AV_CODEC_ID_JPEG2000);
}

int DecompressBuffer_MJPG(const uint8_t *source, uint32_t sourceSize, uint8_t *destination, int32_t stride,
    int32_t width, int32_t height, int32_t, uint32_t fourcc, int32_t, void *)
{
    frame_tt frame;
    if (!source || sourceSize == 0 || sourceSize > uint32_t(INT32_MAX)
        || !describePackedPicture(destination, stride, width, height, fourcc, &frame))
        return -1;

    thread_local MjpegDecoder decoder;
    if (!decoder.codec.isOpen())
        return 0;
    decoder.codec.reset();
    const PicturePtr picture = decodeSinglePicture(decoder.codec, source, int(sourceSize));
    if (!picture)
        return 0;
    const int result = decoder.writer.write(picture.get(), frame, FrameWriter::LegalRange);
    if (result == WriteBadDescriptor)
        return -1;
    return result == WriteOk ? 1 : 0;
}

} // namespace CodecKit
} // namespace Media
