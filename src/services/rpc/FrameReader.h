#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace QRPC {

// One frame of the connection: the packet id (0 for the server's signals) and the payload,
// null when the sender wrote a null byte array.
struct Frame
{
    qint32 id = 0;
    QByteArray payload;
};

// Cuts the bytes of a connection into frames: a 32-bit packet id, a 32-bit payload length
// (0xFFFFFFFF: a null payload, no bytes follow), then the payload; all big-endian. Bytes may
// come in any pieces; a frame is handed out once it is whole.
class FrameReader
{
public:
    // Larger payloads are no frames this protocol's writers make.
    static constexpr qint32 maximumPayloadSize = 64 * 1024 * 1024;

    enum Result {
        FrameTaken,
        NeedMore,
        // The next header's length is negative (but not -1) or above maximumPayloadSize: the
        // stream cannot be framed any further. Nothing is taken; clear() starts afresh.
        BadLength,
    };

    void append(const QByteArray &bytes);
    // Takes the next whole frame from the front.
    Result next(Frame &frame);
    // The length word of the header that gave BadLength.
    qint32 badLength() const { return m_badLength; }
    // Bytes appended and not yet taken as frames.
    int pending() const { return m_buffer.size() - m_position; }
    void clear();

private:
    QByteArray m_buffer;
    int m_position = 0; // start of the first frame not yet taken
    qint32 m_badLength = 0;
};

} // namespace QRPC
