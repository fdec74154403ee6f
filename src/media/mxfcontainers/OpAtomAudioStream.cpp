/*
 * Reads PCM sound directly from the single essence block of an MXF file, without a packet reader.
 * Setting up takes the place, length and sample format of the essence from the metadata. After
 * that getData() fills a buffer and lends out what is left of it, and consumeData() moves through
 * it; until then the same bytes are returned again. seek() drops the buffer and sets a new read
 * position, counted in bytes from the start of the essence. Lent data is valid only until the next
 * refill or seek.
 */
#include "media/mxfcontainers/OpAtomAudioStream.h"

#include "LibraryLogging.h"

#include "media/mxf/DetailsReader.h"
#include "media/streams/AudioSamplePositioner.h"

#include <QIODevice>

#include <algorithm>
#include <limits>

namespace Media {

namespace {

// Sample sets a read takes at most.
constexpr long long sampleSetsPerRead = 10000;

} // namespace

OpAtomAudioStream::OpAtomAudioStream(QIODevice *device, const FrameRate &rate, unsigned int offsetFrames)
    : m_device(device)
    , m_rate(rate)
    , m_offsetFrames(offsetFrames)
{
    init();
}

OpAtomAudioStream::~OpAtomAudioStream() = default;

bool OpAtomAudioStream::init()
{
    const Mxf::DetailsReader details(m_device.get(), false);
    if (!details.haveAllForAudio()) {
        qCWarning(lcLibrary) << "OpAtomAudioStream: don't have enough metadata";
        return false;
    }
    m_essenceOffset = details.essenceOffset();
    m_essenceLength = details.essenceLength();
    // The header stands at the start of the file, so an essence offset below 1 cannot be a real
    // one.
    if (m_essenceOffset < 1 || m_essenceLength < 1) {
        qCWarning(lcLibrary) << "OpAtomAudioStream: didn't get an essence";
        return false;
    }
    if (details.audioSampleRateDenominator() == 1) {
        m_sampleRate = details.audioSampleRateNumerator();
    } else {
        qCWarning(lcLibrary) << "OpAtomAudioStream: bad or non-integer sample rate"
                             << details.audioSampleRateNumerator() << details.audioSampleRateDenominator();
        m_sampleRate = 48000;
    }
    const int bits = details.audioQuantizationBits();
    if (bits != 16 && bits != 24 && bits != 32) {
        qCWarning(lcLibrary) << "OpAtomAudioStream: can't handle audio quant" << bits;
        return false;
    }
    const QList<AudioDescriptor> descriptors = details.audioDescriptors();
    if (!descriptors.isEmpty()) {
        m_descriptor = descriptors.first();
        // Only the first descriptor is kept, and it is told where the essence begins in the file.
        m_descriptor.setEssenceStart(m_essenceOffset);
    }
    m_bytesPerSample = bits / 8;
    m_channelCount = details.audioTotalChannelCount();
    // The layout is checked first, because a sample set size of 0 would make the remainder a
    // division by zero. With 24-bit stereo a set has 6 bytes, so a length of 600 passes and 601
    // does not.
    if (hasSampleLayout() && m_essenceLength % bytesPerSampleSet() == 0) {
        qCDebug(lcLibrary) << "OpAtomAudioStream: essence at" << m_essenceOffset << "essence length" << m_essenceLength
                           << "offset frames" << m_offsetFrames;
        return true;
    }
    qCWarning(lcLibrary) << "OpAtomAudioReader: bad essence length, partial sample set";
    return false;
}

Mem::ConstSection OpAtomAudioStream::getPacketByIndex(int)
{
    // The sound is read by byte position and has no packets to number, so any index gives an empty
    // section.
    qCWarning(lcLibrary) << "OpAtomAudioStream::getPacketByIndex not implemented";
    return Mem::ConstSection();
}

Mem::ConstSection OpAtomAudioStream::getData()
{
    // The device is read only once the buffer is used up, so a refill never discards unread bytes.
    if (m_consumed >= m_buffer.size() && hasSampleLayout()) {
        if (!m_device->seek(m_essenceOffset + m_readPosition))
            return Mem::ConstSection();
        // The essence length is the file's claim: the read keeps to the bytes the device holds.
        const long long wanted = std::min({m_essenceLength - m_readPosition,
            (long long)bytesPerSampleSet() * sampleSetsPerRead, m_device->size() - m_device->pos()});
        // The wanted count is negative when the position lies beyond the end of the device; zero
        // is read then. For 24-bit stereo one read takes at most 6 * 10000 = 60000 bytes.
        m_buffer = m_device->read(std::max(0LL, wanted));
        m_consumed = 0;
        // The view borrows the buffer's memory, so it must be renewed whenever the buffer is
        // replaced.
        m_view = Mem::BlockRef::unowned(m_buffer.data(), m_buffer.size());
        // Advancing by the bytes received, not those wanted, lets the next read continue after a
        // short one.
        m_readPosition += m_buffer.size();
    }
    // Still nothing after a refill means the end of the essence or a failed read; both give an
    // empty section.
    if (m_consumed >= m_buffer.size())
        return Mem::ConstSection();
    return m_view.constSection().toEndFrom(m_consumed);
}

void OpAtomAudioStream::consumeData(int bytes)
{
    const int left = m_buffer.size() - m_consumed;
    if (bytes > left) {
        qCWarning(lcLibrary) << "OpAtomAudioStream: consuming more data than we have";
        bytes = left;
    }
    // A negative count is ignored, and with the limit above the position never passes the end of
    // the buffer.
    m_consumed += std::max(0, bytes);
}

AVCodecContext *OpAtomAudioStream::avCodecContext()
{
    return nullptr;
}

AudioEncoding OpAtomAudioStream::encoding() const
{
    switch (m_bytesPerSample) {
    case 2:
        return AudioEncoding::pcm16LittleEndian();
    case 3:
        return AudioEncoding::pcm24LittleEndian();
    case 4:
        return AudioEncoding::pcm32LittleEndian();
    default:
        return AudioEncoding::unknown();
    }
}

int OpAtomAudioStream::channelCount() const
{
    return m_channelCount;
}

int OpAtomAudioStream::channelCountInStream() const
{
    return m_channelCount;
}

int OpAtomAudioStream::sampleRate() const
{
    return m_sampleRate;
}

int OpAtomAudioStream::bytesPerSampleSet() const
{
    // The channel count is the file's sum over its descriptors, so the product may be anything.
    const long long size = (long long)m_bytesPerSample * m_channelCount;
    // Zero stands for no usable size. Four bytes times 600000000 channels is 2400000000, above the
    // int limit, and so gives 0.
    return size > 0 && size <= std::numeric_limits<int>::max() ? int(size) : 0;
}

long long OpAtomAudioStream::sampleCount() const
{
    const int setSize = bytesPerSampleSet();
    return setSize > 0 ? m_essenceLength / setSize : 0;
}

Maybe<long long> OpAtomAudioStream::sampleSetCount() const
{
    // Worked out from the essence length, so it is known without reading any sound.
    return sampleCount();
}

AudioDescriptor OpAtomAudioStream::descriptor() const
{
    return m_descriptor;
}

bool OpAtomAudioStream::seek(int frame)
{
    // The sum is formed in 64 bits, so that a large frame plus both offsets cannot wrap before it
    // is clamped.
    const long long shown = (long long)frame + m_mxfOffset + m_offsetFrames;
    const int clamped = int(std::clamp<long long>(shown, 0, std::numeric_limits<int>::max()));
    // At 25 frames per second and 48000 Hz, frame 10 starts at sample 19200, which is byte 115200
    // for 24-bit stereo.
    const qint64 sample = AudioSamplePositioner(m_rate, m_sampleRate).startSampleForFrame(clamped);
    // A frame before the essence starts reads from its first byte, never the header before it.
    m_readPosition = std::clamp<long long>(sample * bytesPerSampleSet(), 0, m_essenceLength);
    // Without dropping the buffer, getData() would go on handing out sound from before the seek.
    m_buffer.clear();
    m_consumed = 0;
    m_view.clear();
    // The device itself is moved only in getData(), so a position it cannot reach shows up there
    // as an empty section.
    return true;
}

} // namespace Media
