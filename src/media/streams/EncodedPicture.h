#pragma once

#include "util/mem/ConstSection.h"

#include <QtGlobal>

class QDebug;

namespace Media {

// How a compressed picture was coded.
enum FrameType : qint32 { FrameTypeUnknown = 0, FrameTypeI = 1, FrameTypeB = 2, FrameTypeP = 3 };

// Flags the video decoder reports for a picture; carried along unchanged.
using HeaderFlags = qint32;

// The compressed picture of one video frame, as stored in the file.
class EncodedPicture
{
public:
    EncodedPicture() = default;
    EncodedPicture(int displayDelta, FrameType frameType, HeaderFlags headerFlags, const Mem::ConstSection &data);

    FrameType frameType() const { return m_frameType; }
    HeaderFlags headerFlags() const { return m_headerFlags; }
    // The distance between this frame's decode order and display order.
    int displayDelta() const { return m_displayDelta; }
    Mem::ConstSection data() const { return m_data; }
    // No bytes (also once their block is gone).
    bool isNull() const { return m_data.isNull(); }

private:
    FrameType m_frameType = FrameTypeI;
    HeaderFlags m_headerFlags = 0;
    qint32 m_displayDelta = 0;
    Mem::ConstSection m_data;
};

QDebug operator<<(QDebug debug, const EncodedPicture &picture);

} // namespace Media
