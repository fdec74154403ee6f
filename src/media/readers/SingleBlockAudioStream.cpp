/*
 * Reads one contiguous run of PCM bytes from a device in pieces. seek() sets the position,
 * getData() fills the buffer when it is empty and returns what is left in it, and consumeData()
 * drops bytes from its front. m_position counts sample sets read from the device, so it can run
 * ahead of what the caller has consumed.
 */
#include "media/readers/SingleBlockAudioStream.h"

#include "LibraryLogging.h"

#include <QIODevice>

namespace Media {

SingleBlockAudioStream::SingleBlockAudioStream(const AudioEncoding &encoding, int sampleRate, int channelCount,
    long long sampleSetCount, QIODevice *device, long long dataOffset)
    : m_encoding(encoding)
    , m_sampleRate(sampleRate)
    , m_channelCount(channelCount)
    , m_sampleSetCount(sampleSetCount)
    , m_device(device)
    , m_dataOffset(dataOffset)
{
    seek(0);
}

int SingleBlockAudioStream::bytesPerSampleSet() const
{
    // Two channels of 24 bits make 2 * (24 / 8) = 6 bytes.
    return m_channelCount * (m_encoding.bitsPerSample() / 8);
}

bool SingleBlockAudioStream::seek(long long sampleSet)
{
    // The buffer holds bytes of the old position: whatever the device answers, they are stale.
    m_buffer.clear();
    m_block.clear();
    // Until the device accepts the move, -1 makes getData() return nothing.
    m_position = -1;
    const bool moved = m_device && sampleSet >= 0 && m_device->seek(m_dataOffset + sampleSet * bytesPerSampleSet());
    if (!moved) {
        qCWarning(lcLibrary) << "SingleBlockAudioStream: failed to seek to" << sampleSet;
        return false;
    }
    m_position = sampleSet;
    return true;
}

Mem::ConstSection SingleBlockAudioStream::getPacketByIndex(int)
{
    qFatal("SingleBlockAudioStream::getPacketByIndex called");
}

Mem::ConstSection SingleBlockAudioStream::getData()
{
    // Bytes still buffered come first: the last piece of the block may be consumed in parts.
    if (m_buffer.isEmpty()) {
        if (m_position < 0 || m_position >= m_sampleSetCount)
            return Mem::ConstSection();
        // A block of 25000 sets is read as 10000, 10000 and 5000.
        const long long sets = qMin<long long>(maxSampleSetsPerRead, m_sampleSetCount - m_position);
        const qint64 wanted = sets * bytesPerSampleSet();
        m_buffer = m_device->read(wanted);
        m_block = Mem::BlockRef::unowned(m_buffer.data(), m_buffer.size());
        if (m_buffer.size() < wanted) {
            qCWarning(lcLibrary) << "SingleBlockAudioStream::failed to read at" << m_device->pos();
            return Mem::ConstSection();
        }
        m_position += sets;
    }
    return m_block.constSection();
}

void SingleBlockAudioStream::consumeData(int bytes)
{
    // A negative count removes nothing, and one beyond the buffer empties it. m_block points into
    // m_buffer without owning it, so it has to be rebuilt after the change.
    m_buffer.remove(0, qMax(bytes, 0));
    m_block = Mem::BlockRef::unowned(m_buffer.data(), m_buffer.size());
}

} // namespace Media
