/*
 * Reads one component of an MXF essence through the packet reader and turns stored packets into a
 * byte stream. mxfGetData() fetches the packet at m_nextFrame, lets the hook change it, buffers it
 * and steps on; mxfConsumeData() uses the bytes up. The seeks set m_nextFrame and flush the buffer
 * to the same number, so both keep agreeing on the next packet. Callers' frame numbers have the
 * MXF offset added on the way in and taken off on the way out.
 */
#include "media/mxfcontainers/IndexedMxfStream.h"

#include "LibraryLogging.h"

#include "media/mxf/PacketReader.h"
#include "media/readers/Packet.h"
#include "media/readers/StreamPacketBuffer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Media {

namespace {

// Frames the buffer keeps, so that the packets of recent frames are served without a read.
constexpr int bufferedFrames = 60;
// How far the GOP searches look beyond the frames the reader holds.
constexpr long long backwardWindow = 60;
constexpr long long forwardWindow = 30;

// The offset spans the whole unsigned range, so a shown frame number may not fit an int: stored
// frame 0 less an offset of 3000000000 gives -2147483648 here.
int clampToInt(long long value)
{
    return int(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

IndexedMxfStream::IndexedMxfStream(Mxf::PacketReader *packetReader, int component)
    : m_packetReader(packetReader)
    , m_component(component)
    , m_buffer(new StreamPacketBuffer)
{
    m_buffer->setPacketCountLimit(bufferedFrames);
}

// Defined here because the header only declares StreamPacketBuffer, and the unique_ptr needs the
// complete type to delete it.
IndexedMxfStream::~IndexedMxfStream() = default;

void IndexedMxfStream::setPacketReader(Mxf::PacketReader *packetReader)
{
    m_packetReader = packetReader;
    m_nextFrame = 0;
    m_buffer->flush(0);
}

long long IndexedMxfStream::storedFrameCount() const
{
    return m_packetReader ? m_packetReader->frameCount() : 0;
}

bool IndexedMxfStream::haveGopInfo() const
{
    return m_packetReader && m_packetReader->haveGopInfo();
}

Mem::ConstSection IndexedMxfStream::mxfGetData()
{
    while (!m_buffer->hasData()) {
        // Without a reader the count is 0, so this return also keeps the null pointer from being
        // used below.
        if (m_nextFrame >= storedFrameCount())
            return Mem::ConstSection();
        QByteArray packet = m_packetReader->getPacket(m_component, m_nextFrame);
        if (packet.isEmpty()) {
            qCWarning(lcLibrary) << "IndexedMxfStream: failed to read packet" << m_component << m_nextFrame;
            return Mem::ConstSection();
        }
        mxfAdaptPacket(packet);
        m_buffer->pushPacket(new ByteArrayPacket(std::move(packet)));
        ++m_nextFrame;
    }
    return m_buffer->getUnconsumedData();
}

void IndexedMxfStream::mxfConsumeData(int bytes)
{
    m_buffer->consume(bytes);
}

bool IndexedMxfStream::mxfSeek(int frame)
{
    // Widened before the addition: int plus unsigned int would be unsigned, and a negative frame
    // would wrap instead of failing the range check.
    const long long stored = (long long)frame + m_mxfOffset;
    if (stored < 0 || stored >= storedFrameCount())
        return false;
    m_nextFrame = int(stored);
    m_buffer->flush(m_nextFrame);
    return true;
}

bool IndexedMxfStream::mxfSeekToGroup(int frame, int framesPerGroup)
{
    const long long stored = (long long)frame + m_mxfOffset;
    if (framesPerGroup <= 0 || stored < 0 || stored >= storedFrameCount())
        return false;
    // From here m_nextFrame is a packet number: with 25 frames per group, stored frame 53 lies in
    // packet 2.
    m_nextFrame = int(stored / framesPerGroup);
    m_buffer->flush(m_nextFrame);
    return true;
}

Maybe<int> IndexedMxfStream::gopStartToDecode(int frame) const
{
    if (!haveGopInfo())
        return frame;
    const long long start = (long long)frame + m_mxfOffset;
    if (start < 0 || start > std::numeric_limits<int>::max())
        return Maybe<int>();
    // The key frames of the reader's frames are at hand, so the search goes back to the first
    // frame however long the GOPs are; beyond the last frame it keeps to the window.
    const long long lowest = start < storedFrameCount() ? 0 : std::max(0LL, start - backwardWindow);
    // With key frames at stored 0, 12 and 24 and an offset of 5, frame 25 starts at stored 30,
    // meets 24 and then 12, and gives 7. Frame 0 starts at stored 5, meets only 0, and gives -5.
    int keyFrames = 0;
    for (long long n = start; n >= lowest; --n) {
        if (m_packetReader->isKeyFrame(int(n)))
            ++keyFrames;
        if (keyFrames == 2)
            return clampToInt(n - m_mxfOffset);
        if (n == 0 && keyFrames == 1)
            return clampToInt(-(long long)m_mxfOffset);
    }
    return Maybe<int>();
}

int IndexedMxfStream::gopStartAtOrAfter(int frame) const
{
    if (!haveGopInfo())
        return frame;
    const long long start = (long long)frame + m_mxfOffset;
    const long long stored = storedFrameCount();
    // Up to the last frame from within the reader's frames; from before them, the window.
    const long long end = start >= 0 ? stored : std::min(start + forwardWindow, stored);
    // A start at or past the last stored frame skips the loop and gives the frame count.
    for (long long s = start; s < end; ++s) {
        if (m_packetReader->isKeyFrame(int(s)))
            return clampToInt(s - m_mxfOffset);
    }
    return mxfFrameCount();
}

void IndexedMxfStream::mxfAdaptPacket(QByteArray &) { }

Mem::ConstSection IndexedMxfStream::mxfGetPacketByIndex(int frame)
{
    const long long stored = (long long)frame + m_mxfOffset;
    if (stored < 0 || stored > std::numeric_limits<int>::max())
        return Mem::ConstSection();
    return m_buffer->getPacketByArrivalIndex(int(stored));
}

int IndexedMxfStream::mxfFrameCount() const
{
    // An offset beyond the stored frames leaves none.
    return clampToInt(std::max(0LL, storedFrameCount() - m_mxfOffset));
}

int IndexedMxfStream::mxfPos() const
{
    // This is the next frame to be read, even while bytes of the one before are still unconsumed:
    // m_nextFrame 12 with an offset of 10 gives 2.
    return clampToInt((long long)m_nextFrame - m_mxfOffset);
}

int IndexedMxfStream::firstShownFrame(int frame) const
{
    const long long shown = (long long)frame + mxfDisplayDelta(frame);
    return clampToInt(std::max(0LL, shown));
}

int IndexedMxfStream::mxfDisplayDelta(int frame) const
{
    if (!haveGopInfo())
        return 0;
    const long long stored = (long long)frame + m_mxfOffset;
    if (stored > std::numeric_limits<int>::max())
        return 0;
    return m_packetReader->displayOffset(int(stored));
}

} // namespace Media
