/*
 * Feeds compressed audio to a MainConcept kit stream and queues the PCM it writes for the caller
 * to take. initialize must first open the stream; the first non-empty data then starts parsing,
 * either by reading a header or straight from the configured specification, and later data goes
 * directly to frame decoding. The kit writes into one fixed block, which is copied into the FIFO
 * when a frame is reported done. m_state links these steps: 0 not started, 1 decoding, 2 failed,
 * after which decodeData takes nothing more.
 */
#include "media/mainconcept/MainConceptAudioDecoder.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Media {

namespace {

constexpr int OutputBytesPerChannel = 8000;

} // namespace

// The block is sized from the channel count given here and keeps that size: two channels get 16000
// bytes, and a count of zero or less still gets 8000.
MainConceptAudioDecoder::MainConceptAudioDecoder(const QString &name, int sampleRate, int channelCount)
    : AudioDecoder(sampleRate, channelCount)
    , m_context(name, MainConceptContext::instanceText(this))
    , m_outputBuffer(Mem::BlockRef::allocate(qMax(channelCount, 1) * OutputBytesPerChannel))
    , m_outputBytes(m_outputBuffer.section().uint8Ptr())
    , m_spec(AudioDecoder::outSpec())
    , m_fifo(m_spec)
{
}

MainConceptAudioDecoder::~MainConceptAudioDecoder()
{
    // The stream is null when initialize was not called or could not open it. After a failed
    // parseInit it is still held, so it is released here.
    if (m_stream) {
        m_stream->done(m_stream, 0);
        m_stream->free(m_stream);
    }
}

// The meaning of the result depends on the id: the set-up requests return 0 on success, while
// AuxParseState returns a set of flags.
uint32_t MainConceptAudioDecoder::request(CodecKit::bufstream *stream, uint32_t id, void *info, uint32_t infoSize)
{
    return stream->auxInfo(stream, 0, id, info, infoSize);
}

uint32_t MainConceptAudioDecoder::initFrameParser(CodecKit::bufstream *stream)
{
    return request(stream, CodecKit::AuxInitFrameParser, nullptr, 0);
}

void MainConceptAudioDecoder::fail(const char *message)
{
    qCWarning(lcLibrary) << message;
    m_state = 2;
}

int MainConceptAudioDecoder::initialize()
{
    m_stream = openInAudioStream();
    if (!m_stream) {
        fail("MainConceptAudioDecoder: failed to open stream");
        return 0;
    }
    if (parseInit(m_stream) != 0) {
        fail("MainConceptAudioDecoder: PARSE_INIT failed");
        return 0;
    }
    return AudioDecoder::initialize();
}

void MainConceptAudioDecoder::clear()
{
    // Only decoded samples are dropped. The kit's stream and m_state stay as they are, so the next
    // data continues the same parse.
    m_fifo.clear();
}

AudioSpec MainConceptAudioDecoder::outSpec() const
{
    return m_spec;
}

AudioSpec MainConceptAudioDecoder::outRawSpec() const
{
    return m_spec;
}

int MainConceptAudioDecoder::samplesAvailableCount() const
{
    return m_fifo.samplesAvailableCount();
}

void MainConceptAudioDecoder::takeSamples(InterleavedAudio out, InterleavedAudio)
{
    m_fifo.take(out);
}

int MainConceptAudioDecoder::decodeData(Mem::ConstSection data)
{
    // An empty section is nothing to decode, not a stream without a header.
    if (!isInitialized() || m_state == 2 || data.size() <= 0)
        return 0;
    if (m_state == 1)
        return decodeFrames(data);
    return shouldParseHeader() ? startWithHeader(data) : startWithConfiguration(data);
}

int MainConceptAudioDecoder::startWithHeader(Mem::ConstSection data)
{
    if (request(m_stream, CodecKit::AuxParseAudioHeader, nullptr, 0) != 0) {
        fail("MainConceptAudioDecoder: PARSE_AUD_HDR failed");
        return 0;
    }
    // The kit has to be given bytes before it can report a header, so the header is requested only
    // after this feed.
    const int taken = feed(data);
    if (taken == 0) {
        fail("MainConceptAudioDecoder: didn't get header");
        return 0;
    }
    CodecKit::AudioHeader *header = nullptr;
    if (request(m_stream, CodecKit::AuxAudioHeader, &header, sizeof header) != 0 || !header) {
        fail("MainConceptAudioDecoder: didn't get header");
        return taken;
    }
    // The header gives only a bit depth, so little-endian order is assumed for the comparison.
    const AudioSpec found(
        AudioPacking(header->bitsPerSample, AudioPacking::LittleEndian), header->sampleRate, header->channels);
    if (found != m_spec) {
        qCWarning(lcLibrary) << "MainConceptAudioDecoder: audio spec found in header doesn't match the expected spec:"
                             << "found:" << found << "expected:" << m_spec;
        // The samples are what the header says; labelled otherwise they would play at the
        // wrong pitch or with the wrong channels.
        if (found.frequency() > 0 && found.channelCount() > 0 && found.packing() == AudioPacking::le16()) {
            // The specification and the FIFO change together and before the first collect, which
            // uses m_spec to turn bytes into sample sets. Samples queued earlier would be lost
            // with the old FIFO, but none exist at this point.
            m_spec = found;
            setSampleRate(found.frequency());
            setChannelsInStream(found.channelCount());
            m_fifo = AudioFifo(m_spec);
        }
    }
    if (initFrameParser(m_stream) != 0) {
        fail("MainConceptAudioDecoder: initFrameParser failed");
        // The bytes were already consumed by the kit, so their count is returned even though
        // decoding has failed.
        return taken;
    }
    m_descriptor.bytes = m_outputBytes;
    m_descriptor.size = uint32_t(m_outputBuffer->size());
    if (request(m_stream, CodecKit::AuxParseFrames, &m_descriptor, sizeof m_descriptor) != 0) {
        fail("MainConceptAudioDecoder: PARSE_FRAMES failed");
        return taken;
    }
    m_state = 1;
    // The first frame's samples are the stream's first, not only its header.
    if (request(m_stream, CodecKit::AuxParseState, nullptr, 0) & CodecKit::PARSE_DONE_FLAG)
        collect();
    return taken;
}

// No input has been fed yet when these requests fail, hence 0 here; on success the same data goes
// on to decodeFrames.
int MainConceptAudioDecoder::startWithConfiguration(Mem::ConstSection data)
{
    if (initFrameParser(m_stream) != 0) {
        fail("MainConceptAudioDecoder: initFrameParser failed");
        return 0;
    }
    m_descriptor.bytes = m_outputBytes;
    m_descriptor.size = uint32_t(m_outputBuffer->size());
    if (request(m_stream, CodecKit::AuxParseFrames, &m_descriptor, sizeof m_descriptor) != 0) {
        fail("MainConceptAudioDecoder: PARSE_FRAMES failed");
        return 0;
    }
    m_state = 1;
    return decodeFrames(data);
}

int MainConceptAudioDecoder::decodeFrames(Mem::ConstSection data)
{
    const int taken = feed(data);
    if (request(m_stream, CodecKit::AuxParseState, nullptr, 0) & CodecKit::PARSE_DONE_FLAG)
        collect();
    return taken;
}

int MainConceptAudioDecoder::feed(Mem::ConstSection data)
{
    // The descriptor is reset before each copy because collect reads its size field back as the
    // number of bytes written.
    m_descriptor.bytes = m_outputBytes;
    m_descriptor.size = uint32_t(m_outputBuffer->size());
    const uint8_t *bytes = data.constUint8Ptr();
    if (!bytes)
        return 0;
    const int taken = int(m_stream->copyBytes(m_stream, const_cast<uint8_t *>(bytes), data.usize()));
    // The kit's count is kept within 0 and the input size, so a caller never advances past its own
    // data.
    return qBound(0, taken, data.size());
}

void MainConceptAudioDecoder::collect()
{
    const int written = int(qMin<quint32>(m_descriptor.size, quint32(m_outputBuffer->size())));
    // Only whole sample sets are queued: with 16-bit stereo, 4610 bytes at 4 per set give 1152
    // sets and the last 2 bytes are dropped. A set size of zero gives no sets instead of a
    // division by zero.
    const int sets = m_spec.bytesPerSampleSet() > 0 ? written / m_spec.bytesPerSampleSet() : 0;
    if (sets <= 0)
        return;
    m_fifo.push(m_spec, sets, m_outputBytes);
}

} // namespace Media
