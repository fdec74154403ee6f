/*
 * Supplies what a decoder inherits unless it overrides: no reduced size, unknown frame types, no
 * flags and empty metadata.
 */
#include "media/readers/VideoDecoder.h"

namespace Media {

VideoDecoder::VideoDecoder(const VideoEncoding &containerEncoding)
    : m_containerEncoding(containerEncoding)
{
}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::setPreferredSize(DecimationFactor)
{
    return false;
}

int VideoDecoder::initializeWithData(Mem::ConstSection, int &)
{
    // qFatal() ends the program, so a decoder whose initialize() answers 1 must override this.
    qFatal("Decoder::initializeWithData not implemented");
}

FrameType VideoDecoder::frameType(Mem::ConstSection) const
{
    return FrameTypeUnknown;
}

HeaderFlags VideoDecoder::headerFlags(Mem::ConstSection) const
{
    return 0;
}

bool VideoDecoder::decodesInitializationData() const
{
    return false;
}

bool VideoDecoder::putsOutLeadingPictures() const
{
    return false;
}

StreamMetadata VideoDecoder::streamMetadata() const
{
    return StreamMetadata();
}

VideoEncoding VideoDecoder::encoding() const
{
    // Looked up on each call, so setting a null specific encoding brings the container's back.
    return m_specificEncoding.isNull() ? m_containerEncoding : m_specificEncoding;
}

} // namespace Media
