/*
 * Turns a sample position into PCM packets on demand. getData() asks the reader for the block that
 * holds the position, cuts off what lies before it and queues the rest; consumeData() then uses up
 * that queue, and another block is read only when nothing in it is left unconsumed. The position
 * therefore runs ahead of what the caller has consumed, so a seek has to reset both the position
 * and the queue.
 */
#include "media/r3d/R3dAudioStream.h"
#include "LibraryLogging.h"

#include "media/r3d/R3dReader.h"
#include "media/readers/Packet.h"

#include <QDebug>

namespace Media {

R3dAudioStream::R3dAudioStream(R3d::Reader *reader)
    : m_reader(reader)
{
    m_buffer.setPacketCountLimit(packetLimit);
}

Mem::ConstSection R3dAudioStream::getPacketByIndex(int index)
{
    return m_buffer.getPacketByArrivalIndex(index);
}

Mem::ConstSection R3dAudioStream::getData()
{
    while (!m_buffer.haveUnconsumedData()) {
        const int perBlock = m_reader->sampleSetsPerBlock();
        if (m_pos >= sampleCount() || perBlock <= 0)
            return Mem::ConstSection();
        // With two channels a block of 1 MiB holds 131072 sample sets, so position 200000 gives
        // block 1 and a skip of 68928.
        const long long block = m_pos / perBlock;
        const long long skip = m_pos - block * perBlock;
        const int bytesPerSet = m_reader->channelCount() * 4;
        const QByteArray samples = m_reader->getAudioSamples(block);
        // A block that ends before the position counts as a failed one.
        if (samples.size() <= skip * bytesPerSet) {
            qCWarning(lcLibrary) << "R3dAudioStream: failed to read audio at sample" << m_pos;
            // The position has not moved, so the next call tries the same block again.
            return Mem::ConstSection();
        }
        m_buffer.pushPacket(new ByteArrayPacket(samples.mid(int(skip * bytesPerSet))));
        // A count near the largest a file can claim: the position stops at the count.
        const long long start = block * perBlock;
        const long long sets = samples.size() / bytesPerSet;
        // Comparing with the difference avoids the sum start + sets, which could overflow near the
        // top of the range.
        m_pos = sets > sampleCount() - start ? sampleCount() : start + sets;
    }
    return m_buffer.getUnconsumedData();
}

void R3dAudioStream::consumeData(int bytes)
{
    m_buffer.consume(bytes);
}

AudioEncoding R3dAudioStream::encoding() const
{
    return AudioEncoding::pcm32BigEndian();
}

int R3dAudioStream::channelCount() const
{
    return m_reader->channelCount();
}

int R3dAudioStream::channelCountInStream() const
{
    return m_reader->channelCount();
}

int R3dAudioStream::sampleRate() const
{
    return m_reader->sampleRate();
}

Maybe<long long> R3dAudioStream::sampleSetCount() const
{
    return m_reader->audioSampleCount();
}

long long R3dAudioStream::sampleCount() const
{
    return m_reader->audioSampleCount();
}

bool R3dAudioStream::seekToSample(long long sampleSet)
{
    m_pos = qMax(sampleSet, 0LL);
    m_buffer.flush(0);
    return true;
}

} // namespace Media
