#include "media/mxfcontainers/MxfSonyCustomVideoStream.h"

#include <algorithm>
#include <limits>

namespace Media {

MxfSonyCustomVideoStream::MxfSonyCustomVideoStream(
    Mxf::PacketReader *packetReader, int component, const VideoEncoding &encoding)
    : MxfVideoStream(packetReader, component, encoding)
    , m_gopLength(gopLengthFor(encoding))
{
}

int MxfSonyCustomVideoStream::gopLengthFor(const VideoEncoding &encoding)
{
    if (encoding.exactlyEquals(VideoEncoding::sonympeg4Proxy25()))
        return 50;
    if (encoding.exactlyEquals(VideoEncoding::sonympeg4Proxy2997()))
        return 60;
    return 50;
}

bool MxfSonyCustomVideoStream::mxfSeek(int frame)
{
    return mxfSeekToGroup(frame, m_gopLength);
}

Maybe<int> MxfSonyCustomVideoStream::gopStartToDecode(int frame) const
{
    // In 64 bits: a frame near the int limit plus the offset must not wrap.
    const long long stored = (long long)frame + mxfOffset();
    long long start = stored - stored % m_gopLength;
    // A frame before the first stored one keeps to the first GOP.
    if (stored < 0)
        start = 0;
    return int(std::max<long long>(start - mxfOffset(), std::numeric_limits<int>::min()));
}

} // namespace Media
