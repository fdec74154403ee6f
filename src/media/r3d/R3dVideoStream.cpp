/*
 * Delivers a clip's frames in order by pulling them from the reader into a small packet buffer.
 * getData() decodes only when the buffer holds nothing unconsumed, and consumeData() is what lets
 * it move on to the next frame. m_pos names the next frame to decode, not the one last handed out.
 * init() has to run before encoding() says anything about the clip.
 */
#include "media/r3d/R3dVideoStream.h"
#include "LibraryLogging.h"

#include "media/r3d/R3dReader.h"
#include "media/readers/Packet.h"

#include <QDebug>

namespace Media {

R3dVideoStream::R3dVideoStream(R3d::Reader *reader, int trackIndex)
    : m_trackIndex(trackIndex)
    , m_reader(reader)
{
    // Decoded frames are large, so the buffer's limit is a single packet.
    m_buffer.setPacketCountLimit(1);
}

// Searches the text for each ratio in table order and takes the first hit: "18:1" must be met
// before "8:1", which it contains. A further one-digit ratio such as "2:1" would have to go after
// "12:1" for the same reason.
VideoEncoding R3dVideoStream::encodingForRedCode(const QString &redCode)
{
    if (redCode.isEmpty()) {
        qCWarning(lcLibrary) << "No REDCODE read from file";
        return VideoEncoding::r3d();
    }
    // Two-digit ratios first, so that "13:1" is never taken for "3:1".
    static const struct
    {
        const char *ratio;
        VideoEncoding (*encoding)();
    } ratios[] = {{"10:1", VideoEncoding::r3d10to1}, {"11:1", VideoEncoding::r3d11to1},
        {"12:1", VideoEncoding::r3d12to1}, {"13:1", VideoEncoding::r3d13to1}, {"14:1", VideoEncoding::r3d14to1},
        {"15:1", VideoEncoding::r3d15to1}, {"16:1", VideoEncoding::r3d16to1}, {"17:1", VideoEncoding::r3d17to1},
        {"18:1", VideoEncoding::r3d18to1}, {"3:1", VideoEncoding::r3d3to1}, {"4:1", VideoEncoding::r3d4to1},
        {"5:1", VideoEncoding::r3d5to1}, {"6:1", VideoEncoding::r3d6to1}, {"7:1", VideoEncoding::r3d7to1},
        {"8:1", VideoEncoding::r3d8to1}, {"9:1", VideoEncoding::r3d9to1}};
    for (const auto &entry : ratios) {
        if (redCode.contains(QLatin1String(entry.ratio), Qt::CaseSensitive))
            return entry.encoding();
    }
    qCWarning(lcLibrary).noquote() << QStringLiteral("Read REDCODE: ") + redCode;
    return VideoEncoding::r3d();
}

// The size is copied at this moment, so encoding() does not follow a later change of decimation
// until this runs again.
bool R3dVideoStream::init()
{
    VideoEncoding encoding = encodingForRedCode(m_reader->redCode());
    encoding.setGeometry(FrameGeometry::simple(m_reader->width(), m_reader->height()));
    m_encoding = encoding;
    return true;
}

// Looks only in the buffer and decodes nothing.
Mem::ConstSection R3dVideoStream::getPacketByIndex(int index)
{
    return m_buffer.getPacketByArrivalIndex(index);
}

Mem::ConstSection R3dVideoStream::getData()
{
    while (!m_buffer.haveUnconsumedData()) {
        // The end of the clip and a failed decode both answer an empty section; only the failure
        // is logged.
        if (m_pos >= m_reader->videoFrameCount())
            return Mem::ConstSection();
        const QByteArray frame = m_reader->getVideoFrame(int(m_pos));
        if (frame.isEmpty()) {
            qCWarning(lcLibrary) << "R3dVideoStream: failed to read packet" << m_pos;
            return Mem::ConstSection();
        }
        m_buffer.pushPacket(new ByteArrayPacket(frame));
        // Advanced only after a successful decode, so a call after a failure tries the same frame
        // again.
        ++m_pos;
    }
    return m_buffer.getUnconsumedData();
}

void R3dVideoStream::consumeData(int bytes)
{
    m_buffer.consume(bytes);
}

int R3dVideoStream::frameCount()
{
    return m_reader->videoFrameCount();
}

bool R3dVideoStream::seek(int frame)
{
    // In a clip of 100 frames 99 is accepted and 100 refused; a refusal leaves position and buffer
    // as they were.
    if (frame < 0 || frame >= frameCount())
        return false;
    m_pos = frame;
    m_buffer.flush(frame);
    return true;
}

} // namespace Media
