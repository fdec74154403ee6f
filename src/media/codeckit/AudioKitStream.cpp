/*
 * Cuts the compressed bytes given to a record into frames, decodes them with libavcodec and turns
 * the samples into interleaved PCM with libswresample. A copy runs from copyBytes() through the
 * subclass's findFrame() and frame() to decode() and takeFrame(), whose PCM goes straight into the
 * user's space or, when it may not fit, into m_pending. While m_pending holds undelivered PCM, a
 * copy takes no new bytes. beginCopy() and endCopy() bracket each copy; outside them PCM can only
 * go to m_pending. The output's channels and rate settle with the first converted frame and hold
 * until setOutput().
 */
#include "media/codeckit/AudioKitStream.h"

#include "media/codeckit/LogRoute.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Media {
namespace CodecKit {

namespace {

// Bytes kept while no frame start is found: enough for a header cut by the end of a copy.
constexpr size_t SearchTail = 64;

// Relies on privateCell, which the constructor points at the stream that contains the record.
AudioKitStream *ownerOf(bufstream *record)
{
    return static_cast<AudioKitStream *>(record->privateCell);
}

uint32_t noBytes(bufstream *)
{
    return 0;
}

uint8_t *noRequest(bufstream *, uint32_t)
{
    return nullptr;
}

uint32_t noConfirm(bufstream *, uint32_t)
{
    return 0;
}

uint32_t copyBytesEntry(bufstream *record, uint8_t *data, uint32_t count)
{
    return ownerOf(record)->copyBytes(data, count);
}

uint32_t auxInfoEntry(bufstream *record, uint32_t offset, uint32_t id, void *info, uint32_t infoSize)
{
    return ownerOf(record)->auxInfo(offset, id, info, infoSize);
}

// Nothing is flushed or closed here: the decoder and any waiting PCM last until the free entry.
void doneEntry(bufstream *, int32_t) { }

// The record is a member of the stream, so neither may be touched after this. The callbacks are
// read first because release() needs them once the destructor has run; the destructor is called by
// hand because create() built the stream with placement new.
void freeEntry(bufstream *record)
{
    AudioKitStream *stream = ownerOf(record);
    const CallbackRecord *callbacks = stream->callbacks();
    stream->~AudioKitStream();
    release(callbacks, stream);
}

// The format libswresample writes, which is not yet the output word in two cases: Pcm24 is
// converted as 32-bit and Pcm16Swapped as native 16-bit, and takeFrame() reworks both in place.
AVSampleFormat formatOfWord(int word)
{
    switch (word) {
    case 2: // Pcm24
    case 3: // Pcm32
        return AV_SAMPLE_FMT_S32;
    case 4:
        return AV_SAMPLE_FMT_FLT;
    case 5:
        return AV_SAMPLE_FMT_DBL;
    default:
        return AV_SAMPLE_FMT_S16;
    }
}

} // namespace

struct AudioKitStream::Conversion
{
    ~Conversion()
    {
        swr_free(&swr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
    }

    // Null after restart(), which keeps the rest of the record so that the output layout survives.
    SwrContext *swr = nullptr;
    // The decoded frame's layout exactly as it came, even when its order is unspecified, so that
    // the next frame can be compared with it.
    AVChannelLayout in = {};
    int inFormat = -1;
    int inRate = 0;
    AVChannelLayout out = {};
};

// Only the pointer to the name is kept, so the text must outlive the stream. A failed packet or
// frame allocation is not reported here; decode() then returns false.
AudioKitStream::AudioKitStream(const CallbackRecord *callbacks, const char *name)
    : m_callbacks(callbacks)
    , m_name(name)
{
    m_record.usableBytes = noBytes;
    m_record.request = noRequest;
    m_record.confirm = noConfirm;
    m_record.copyBytes = copyBytesEntry;
    m_record.chunkSize = noBytes;
    m_record.auxInfo = auxInfoEntry;
    m_record.split = noBytes;
    m_record.done = doneEntry;
    m_record.free = freeEntry;
    m_record.privateCell = this;
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
}

AudioKitStream::~AudioKitStream()
{
    closeDecoder();
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
}

AudioKitStream *AudioKitStream::of(bufstream *record)
{
    return record ? ownerOf(record) : nullptr;
}

int AudioKitStream::bytesOfWord(Word word)
{
    switch (word) {
    case Pcm24:
        return 3;
    case Pcm32:
    case Float32:
        return 4;
    case Float64:
        return 8;
    default:
        return 2;
    }
}

// Zeroing the settled channels and rate lets the next decoded frame choose them again from the
// presets.
void AudioKitStream::setOutput(Word word, int channels, int sampleRate)
{
    m_word = word;
    m_presetChannels = channels;
    m_presetRate = sampleRate;
    m_outChannels = 0;
    m_outRate = 0;
    m_conversion.reset();
}

// Returns how many of the given bytes were taken; the user offers the rest again.
uint32_t AudioKitStream::copyBytes(const uint8_t *data, uint32_t count)
{
    // The end of the data: what is buffered is not a whole frame, and nothing is taken; the
    // copy writes only PCM that waits, and says so, like any copy that takes no bytes.
    if (!data || count == 0) {
        beginCopy();
        deliverPending();
        endCopy();
        return 0;
    }
    beginCopy();
    if (pcmWaiting()) {
        deliverPending();
        endCopy();
        return 0;
    }
    if (m_input.empty()) {
        // A frame wholly in the bytes given is decoded where it lies.
        const FrameSpan span = findFrame(data, count);
        if (span.whole && span.length > 0) {
            frame(data + span.start, span.length);
            endCopy();
            // Skipped bytes before the frame count as taken: a frame of 400 bytes found at 3 in
            // 1,000 gives 403, and the other 597 stay with the user.
            return uint32_t(span.start + span.length);
        }
    }
    // Bytes below this mark were taken by earlier copies; only those above it can be handed back.
    const size_t before = m_input.size();
    m_input.insert(m_input.end(), data, data + count);
    const FrameSpan span = findFrame(m_input.data(), m_input.size());
    if (!span.whole) {
        // With a known length the partial frame is kept whole from its start. With length 0 only
        // the last 64 bytes stay: 200 bytes with start 0 lose the first 136.
        size_t drop = std::min(span.start, m_input.size());
        if (m_input.size() - drop > SearchTail && span.length == 0)
            drop = m_input.size() - SearchTail;
        m_input.erase(m_input.begin(), m_input.begin() + ptrdiff_t(drop));
        endCopy();
        return count;
    }
    const size_t end = std::min(span.start + span.length, m_input.size());
    uint32_t taken = 0;
    // With 100 bytes buffered, 500 given and a frame ending at 300, 200 are taken. If the frame
    // ends inside the older bytes, none of the new ones are taken and they are removed from the
    // buffer again.
    if (end >= before) {
        // The bytes after the frame go back to the user.
        taken = uint32_t(end - before);
        m_input.resize(end);
    } else {
        m_input.resize(before);
    }
    // The frame is decoded where it lies in m_input, and the erase below counts on the buffer
    // being unchanged until then.
    frame(m_input.data() + span.start, end - span.start);
    m_input.erase(m_input.begin(), m_input.begin() + ptrdiff_t(end));
    endCopy();
    return taken;
}

// True says only that there was space; the size reported may still be 0. This counts as a copy, so
// per-copy flags are cleared.
bool AudioKitStream::writeWaitingPcm()
{
    if (!outputBytes())
        return false;
    beginCopy();
    deliverPending();
    endCopy();
    return true;
}

void AudioKitStream::beginCopy()
{
    m_inCopy = true;
    m_written = 0;
    if (m_flagsPerCopy)
        m_flags = 0;
}

// Without an output space nothing is reported and the flags stay as they are. When the flag is
// kept for a frame's last bytes, 4,096 bytes of PCM read through a 1,024-byte space raise it on
// the fourth copy.
void AudioKitStream::endCopy()
{
    m_inCopy = false;
    if (!outputBytes())
        return;
    setWritten(m_written);
    if (m_written > 0 && (m_doneOnEveryWrite || !pcmWaiting()))
        m_flags |= PARSE_DONE_FLAG;
}

void AudioKitStream::deliverPending()
{
    uint8_t *space = outputBytes();
    if (!m_inCopy || !space || !pcmWaiting())
        return;
    // The space may already hold PCM from this copy, so writing continues behind it.
    const size_t room = outputSize() > m_written ? outputSize() - m_written : 0;
    size_t n = std::min(room, m_pending.size() - m_pendingOffset);
    // Whole sample sets only, so that what the user cuts into sets keeps its channels.
    const size_t set = size_t(std::max(m_outChannels, 1)) * size_t(bytesOfWord(m_word));
    // For 16-bit stereo a set is 4 bytes, so a room of 1,023 gets 1,020. A room smaller than one
    // set gets nothing, and the PCM goes on waiting.
    if (n < m_pending.size() - m_pendingOffset)
        n -= n % set;
    std::memcpy(space + m_written, m_pending.data() + m_pendingOffset, n);
    m_written += n;
    m_pendingOffset += n;
    if (m_pendingOffset == m_pending.size()) {
        m_pending.clear();
        m_pendingOffset = 0;
    }
}

// The size asked for is an upper bound, and direct writing needs room for all of it, so a
// conversion cannot run past the user's space. Waiting PCM also rules it out, since newer samples
// would overtake older ones. The pointer holds until m_pending next changes, so each reservation
// is committed before another is made.
uint8_t *AudioKitStream::reserveOutput(size_t bytes, bool *direct)
{
    uint8_t *space = outputBytes();
    *direct = m_inCopy && space && !pcmWaiting() && outputSize() >= m_written + bytes;
    if (*direct)
        return space + m_written;
    if (!pcmWaiting()) {
        m_pending.clear();
        m_pendingOffset = 0;
    }
    const size_t old = m_pending.size();
    m_pending.resize(old + bytes);
    return m_pending.data() + old;
}

void AudioKitStream::commitOutput(size_t reserved, size_t produced, bool direct)
{
    if (direct) {
        m_written += produced;
        return;
    }
    // The reservation is the tail of m_pending, so shrinking the vector cuts off just its unused
    // part. With 4,352 bytes reserved and 4,096 produced, 256 go, and a space of 4,096 can still
    // receive everything at once.
    m_pending.resize(m_pending.size() - reserved + produced);
    deliverPending();
}

// sampleSets counts at the output's rate, as no conversion is applied. Zero bytes are silence in
// each of the words, floats included: 1,536 sets of six 16-bit channels make 18,432 bytes.
bool AudioKitStream::writeSilence(int sampleSets)
{
    const int channels = m_outChannels > 0 ? m_outChannels : m_presetChannels;
    if (channels <= 0 || sampleSets <= 0)
        return false;
    const size_t bytes = size_t(sampleSets) * size_t(channels) * size_t(bytesOfWord(m_word));
    bool direct = false;
    uint8_t *target = reserveOutput(bytes, &direct);
    std::memset(target, 0, bytes);
    commitOutput(bytes, bytes, direct);
    return true;
}

bool AudioKitStream::openDecoder(
    int codecId, void (*setUp)(AVCodecContext *, void *), void *setUpContext, AVDictionary **options)
{
    closeDecoder();
    const AVCodec *codec = avcodec_find_decoder(AVCodecID(codecId));
    if (!codec) {
        message(MessageError, "no decoder for codec %d", codecId);
        return false;
    }
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec) {
        message(MessageError, "out of memory");
        return false;
    }
    // The set-up must run before avcodec_open2(), which reads the codec data and other fields from
    // the context.
    if (setUp)
        setUp(m_codec, setUpContext);
    m_route = std::make_unique<LogRoute>(m_codec, m_callbacks);
    const int opened = avcodec_open2(m_codec, codec, options);
    if (opened < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(opened, text, sizeof text);
        message(MessageError, "cannot open the %s decoder: %s", codec->name, text);
        // Drops the half-made context so that decoderOpen() says false.
        closeDecoder();
        return false;
    }
    return true;
}

// libavcodec requires zeroed padding behind the data, hence av_mallocz(). The context owns the
// copy and frees it with itself. Empty or oversized data, or a failed allocation, leaves the
// context without codec data.
void AudioKitStream::setCodecData(AVCodecContext *context, const uint8_t *bytes, size_t size)
{
    if (size == 0 || size > size_t(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE)
        return;
    context->extradata = static_cast<uint8_t *>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata)
        return;
    std::memcpy(context->extradata, bytes, size);
    context->extradata_size = int(size);
}

// The context goes before the route that was made for it. m_outChannels and m_outRate stay, so a
// decoder opened next still delivers PCM of the same form.
void AudioKitStream::closeDecoder()
{
    avcodec_free_context(&m_codec);
    m_route.reset();
    m_conversion.reset();
}

bool AudioKitStream::decode(const uint8_t *bytes, size_t size)
{
    if (!m_codec || !m_packet || !m_frame || size == 0 || size > size_t(INT32_MAX))
        return false;
    // libavcodec copies unowned packet data into a padded buffer of its own.
    m_packet->data = const_cast<uint8_t *>(bytes);
    m_packet->size = int(size);
    const int sent = avcodec_send_packet(m_codec, m_packet);
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (sent < 0)
        return false;
    int received = 0;
    // Reading until the decoder has no more leaves it ready to accept the next packet.
    while ((received = avcodec_receive_frame(m_codec, m_frame)) == 0) {
        takeFrame(m_frame);
        av_frame_unref(m_frame);
    }
    // Running out of frames is the normal end. True does not promise PCM: the decoder may hold
    // samples back, and a failed conversion shows only as a message.
    return received == AVERROR(EAGAIN) || received == AVERROR_EOF;
}

// Keeps the current conversion while the decoded form is unchanged, else builds a new one towards
// the same output. With no presets, a first frame of 5.1 at 48,000 Hz fixes that form, and a later
// stereo frame at 44,100 Hz is converted to it.
bool AudioKitStream::configureConversion(const AVFrame *decoded)
{
    if (m_conversion && m_conversion->swr && m_conversion->inFormat == decoded->format
        && m_conversion->inRate == decoded->sample_rate
        && av_channel_layout_compare(&m_conversion->in, &decoded->ch_layout) == 0)
        return true;
    if (decoded->ch_layout.nb_channels <= 0 || decoded->sample_rate <= 0)
        return false;
    auto conversion = std::make_unique<Conversion>();
    if (m_conversion && m_outChannels > 0) {
        av_channel_layout_copy(&conversion->out, &m_conversion->out);
    } else if (m_presetChannels > 0 && m_presetChannels != decoded->ch_layout.nb_channels) {
        av_channel_layout_default(&conversion->out, m_presetChannels);
    } else if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&conversion->out, decoded->ch_layout.nb_channels);
    } else {
        av_channel_layout_copy(&conversion->out, &decoded->ch_layout);
    }
    // Reached with a mismatch when closeDecoder() dropped the conversion but the channel count had
    // already settled: the count wins over the new frame's layout.
    if (m_outChannels > 0 && conversion->out.nb_channels != m_outChannels) {
        av_channel_layout_uninit(&conversion->out);
        av_channel_layout_default(&conversion->out, m_outChannels);
    }
    if (m_outRate <= 0)
        m_outRate = m_presetRate > 0 ? m_presetRate : decoded->sample_rate;
    AVChannelLayout in = {};
    // The converter needs a definite layout, so an unspecified one is replaced by the default for
    // its channel count.
    if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, decoded->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &decoded->ch_layout);
    const int made = swr_alloc_set_opts2(&conversion->swr, &conversion->out, formatOfWord(m_word), m_outRate, &in,
        AVSampleFormat(decoded->format), decoded->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(conversion->swr) < 0) {
        message(MessageError, "cannot convert the decoded samples");
        return false;
    }
    av_channel_layout_copy(&conversion->in, &decoded->ch_layout);
    conversion->inFormat = decoded->format;
    conversion->inRate = decoded->sample_rate;
    m_outChannels = conversion->out.nb_channels;
    // Replaced only after success; a failure above leaves the earlier conversion in place.
    m_conversion = std::move(conversion);
    return true;
}

void AudioKitStream::takeFrame(const AVFrame *decoded)
{
    if (decoded->nb_samples <= 0)
        return;
    if (!configureConversion(decoded))
        return;
    SwrContext *swr = m_conversion->swr;
    // An upper bound that includes samples the converter still holds from earlier frames.
    const int most = swr_get_out_samples(swr, decoded->nb_samples);
    if (most <= 0)
        return;
    const size_t converted = size_t(av_get_bytes_per_sample(formatOfWord(m_word)));
    // Sized for the converter's format, not the output word: 1,024 stereo sets of Pcm24 reserve
    // 8,192 bytes and commit 6,144.
    const size_t reserved = size_t(most) * size_t(m_outChannels) * converted;
    bool direct = false;
    uint8_t *target = reserveOutput(reserved, &direct);
    const int sets
        = swr_convert(swr, &target, most, const_cast<const uint8_t **>(decoded->extended_data), decoded->nb_samples);
    if (sets < 0) {
        // Committing nothing still matters, as it takes the reservation back out of m_pending.
        commitOutput(reserved, 0, direct);
        message(MessageError, "cannot convert the decoded samples");
        return;
    }
    const size_t samples = size_t(sets) * size_t(m_outChannels);
    if (m_word == Pcm16Swapped) {
        for (size_t i = 0; i < samples; ++i)
            std::swap(target[2 * i], target[2 * i + 1]);
    } else if (m_word == Pcm24) {
        // The top three bytes of each 32-bit sample, packed.
        for (size_t i = 0; i < samples; ++i) {
            // Packing in place works front to back because no write passes the bytes still to be
            // read: sample 1 moves from bytes 5 to 7 down to 3 to 5.
            target[3 * i] = target[4 * i + 1];
            target[3 * i + 1] = target[4 * i + 2];
            target[3 * i + 2] = target[4 * i + 3];
        }
    }
    commitOutput(reserved, samples * size_t(bytesOfWord(m_word)), direct);
}

// The output form and the flags are kept; the decoder stays open and is only flushed.
void AudioKitStream::restart()
{
    m_input.clear();
    m_pending.clear();
    m_pendingOffset = 0;
    if (m_codec)
        avcodec_flush_buffers(m_codec);
    if (m_conversion && m_conversion->swr) {
        // A new conversion of the same form starts without the old one's delay.
        swr_free(&m_conversion->swr);
        m_conversion->inFormat = -1;
    }
}

// The text is cut to fit 511 characters, prefix included.
void AudioKitStream::message(MessageLevel level, const char *format, ...)
{
    char text[512];
    const int start = std::snprintf(text, sizeof text, "%s: ", m_name);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + start, sizeof text - size_t(start), format, arguments);
    va_end(arguments);
    report(m_callbacks, level, text);
}

} // namespace CodecKit
} // namespace Media
