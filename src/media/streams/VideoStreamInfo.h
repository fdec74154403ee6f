#pragma once

#include "media/encodings/VideoDescriptor.h"
#include "media/encodings/VideoEncoding.h"
#include "media/streams/ContainerPos.h"

#include <QMetaType>

class QDebug;

namespace Media {

// The video stream a reader delivers: where it lies, its encoding and the container's
// descriptor of it.
class VideoStreamInfo
{
public:
    VideoStreamInfo() = default;
    // With an empty descriptor.
    VideoStreamInfo(const ContainerPos &pos, const VideoEncoding &encoding);

    ContainerPos containerPos() const { return m_containerPos; }
    void setContainerPos(const ContainerPos &pos) { m_containerPos = pos; }
    VideoEncoding encoding() const { return m_encoding; }
    void setEncoding(const VideoEncoding &encoding) { m_encoding = encoding; }
    VideoDescriptor descriptor() const { return m_descriptor; }
    void setDescriptor(const VideoDescriptor &descriptor) { m_descriptor = descriptor; }

    // Asks the encoding to decode to that depth; encodings that cannot stay as they are.
    void setPreferredBitDepth(BitDepth depth);

private:
    ContainerPos m_containerPos;
    VideoEncoding m_encoding;
    VideoDescriptor m_descriptor;
};

QDebug operator<<(QDebug debug, const VideoStreamInfo &info);

} // namespace Media

Q_DECLARE_METATYPE(Media::VideoStreamInfo)
