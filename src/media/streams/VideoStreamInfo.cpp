/*
 * Constructs and prints the description of a video stream, and passes a wish for a bit depth on to
 * its encoding.
 */
#include "media/streams/VideoStreamInfo.h"

#include <QDebug>

namespace Media {

namespace {

const int videoStreamInfoMetaTypeId = qRegisterMetaType<VideoStreamInfo>("Media::VideoStreamInfo");

} // namespace

VideoStreamInfo::VideoStreamInfo(const ContainerPos &pos, const VideoEncoding &encoding)
    : m_containerPos(pos)
    , m_encoding(encoding)
{
}

void VideoStreamInfo::setPreferredBitDepth(BitDepth depth)
{
    m_encoding.setPreferredBitDepth(depth);
}

QDebug operator<<(QDebug debug, const VideoStreamInfo &info)
{
    // Restores the caller's spacing, which is switched twice below.
    QDebugStateSaver saver(debug);
    debug.nospace() << "VideoStreamInfo(" << info.containerPos() << ", ";
    debug.space() << info.encoding();
    debug.nospace() << ')';
    return debug;
}

} // namespace Media
