/*
 * Turns uncompressed packets into pictures through a strategy that is picked when the first packet
 * arrives. initFromPacketSize chooses it from the pixel packing and, for 10-bit 4:2:2, from the
 * line length that the packet's size implies, then allocates the output picture in the strategy's
 * packing. From then on decodeSomeData holds each packet to the size the strategy expects before
 * letting it decode. Later packets therefore cannot change the padding.
 */
#include "media/decoders/QuicktimeUncompressedDecoder.h"
#include "LibraryLogging.h"

#include "media/pictures/utils/PictureUtils.h"

#include <QDebug>

namespace Media {

namespace {

// Six pixels take 16 bytes, so 1920 pixels give 5120 bytes. The result is exact only for widths
// that are multiples of six; others round down. The product is formed in 64 bits to keep it from
// overflowing.
int tenBitLineBytes(int width)
{
    return int((long long)width * 16 / 6);
}

// The packet is the picture in the encoding's own packing.
class DirectCopyStrategy : public QuicktimeUncompressedDecoderStrategy
{
public:
    explicit DirectCopyStrategy(const VideoEncoding &encoding)
        : m_encoding(encoding)
    {
    }

    FrameFormat::PixelPacking pixelPacking() const override { return m_encoding.pixelPacking(); }

    int expectedPacketBytes() const override
    {
        // The sizes are widened first so that the products are computed in 64 bits and narrowed
        // only at the end.
        const FrameSize size = m_encoding.encodedSize();
        const long long w = size.width();
        const long long h = size.height();
        switch (m_encoding.pixelPacking()) {
        case FrameFormat::PackingUYVY422:
            return int(w * 2 * h);
        case FrameFormat::PackingRGB:
            return int(w * 3 * h);
        case FrameFormat::PackingRGBA:
        case FrameFormat::PackingARGB:
        case FrameFormat::PackingBGRA:
        case FrameFormat::PackingRGBAJA10:
            return int(w * 4 * h);
        case FrameFormat::PackingUYVY10:
            return int(tenBitLineBytes(size.width()) * h);
        default:
            // The cases here have to cover each packing for which initFromPacketSize creates this
            // strategy; a packing added only there would abort at the first packet.
            qFatal("QuicktimeUncompressedDecoder: unhandled pixel packing");
        }
    }

    // The packet's lines lie close together; the frame buffer's may be padded.
    void decode(Picture &picture, const Mem::ConstSection &packet) override
    {
        const Plane &plane = picture.yPlane();
        const int lines = plane.lineCount();
        // The stride comes from the packet itself: 4147200 bytes over 1080 lines give 3840 per
        // line. A picture without lines gets 0 instead of a division by zero.
        const int lineBytes = lines > 0 ? packet.size() / lines : 0;
        const Plane source(packet.castToNonConst(), lineBytes, lineBytes);
        Plane::copyAllowingRightCrop(plane, 0, source, 0, lines);
    }

private:
    VideoEncoding m_encoding;
};

// "v210" lines padded on the right: converted whole into a scratch picture, whose display
// window (without the padding) is then copied out.
class UYVY10BitCropStrategy : public QuicktimeUncompressedDecoderStrategy
{
public:
    // The scratch picture has the padded geometry and is a member, so one allocation serves all
    // packets.
    explicit UYVY10BitCropStrategy(const FrameGeometry &padded)
        : m_padded(padded)
        , m_scratch(FrameFormat::PackingYUV444P, FrameFormat::DominanceUndefined,
              FrameFormat::PhysicalDominanceUndefined, padded, ColorTable())
    {
    }

    FrameFormat::PixelPacking pixelPacking() const override { return FrameFormat::PackingYUV444P; }

    int expectedPacketBytes() const override
    {
        return int((long long)tenBitLineBytes(m_padded.fullSize().width()) * m_padded.fullSize().height());
    }

    void decode(Picture &picture, const Mem::ConstSection &packet) override
    {
        // Describes the packet's bytes as a picture of the padded width. With the unpadded width
        // the stride would be too short and each line would start further off than the one before.
        const Picture source = Picture::packed(FrameFormat::PackingUYVY10, FrameFormat::DominanceUndefined,
            FrameFormat::PhysicalDominanceUndefined, m_padded, packet.castToNonConst(),
            tenBitLineBytes(m_padded.fullSize().width()), ColorTable());
        PictureUtils::convert(m_scratch.picture(), source);
        PictureUtils::copy(picture, m_scratch.picture());
    }

private:
    FrameGeometry m_padded;
    OwnedPicture m_scratch;
};

} // namespace

QuicktimeUncompressedDecoderStrategy::~QuicktimeUncompressedDecoderStrategy() = default;

QuicktimeUncompressedDecoder::QuicktimeUncompressedDecoder(const VideoEncoding &encoding)
    : VideoDecoder(encoding)
{
}

QuicktimeUncompressedDecoder::~QuicktimeUncompressedDecoder() = default;

// Returns false only for a 10-bit packet whose size makes no sense. m_strategy then stays null, so
// the next packet is tried afresh.
bool QuicktimeUncompressedDecoder::initFromPacketSize(int packetBytes)
{
    const VideoEncoding encoding = containerEncoding();
    switch (encoding.pixelPacking()) {
    case FrameFormat::PackingUYVY422:
    case FrameFormat::PackingRGB:
    case FrameFormat::PackingRGBA:
    case FrameFormat::PackingARGB:
    case FrameFormat::PackingBGRA:
    case FrameFormat::PackingRGBAJA10:
        m_strategy = std::make_unique<DirectCopyStrategy>(encoding);
        break;
    case FrameFormat::PackingUYVY10:
        m_strategy = createStrategyForTenBit(packetBytes);
        if (!m_strategy)
            return false;
        break;
    default:
        qFatal("unexpected pixel packing");
    }
    // Uses the strategy's packing, not the encoding's: padded 10-bit video comes out as
    // PackingYUV444P. The geometry is the encoding's own, without the padding.
    m_picture = std::make_unique<OwnedPicture>(m_strategy->pixelPacking(),
        encoding.dominance() ? encoding.dominance().value() : FrameFormat::DominanceProgressive,
        encoding.physicalDominance() ? encoding.physicalDominance().value() : FrameFormat::PhysicalDominanceUndefined,
        encoding.geometry(), ColorTable());
    return true;
}

Maybe<int> QuicktimeUncompressedDecoder::rightPaddingForTenBit(int packetBytes) const
{
    const FrameSize size = containerEncoding().encodedSize();
    // Whole bytes per line, holding whole groups of six pixels (16 bytes): the packing's kernels
    // read lines group by group, so a line ending inside a group would be read past its end.
    if (size.height() > 0 && packetBytes % size.height() == 0) {
        const long long bytesPerLine = packetBytes / size.height();
        if (bytesPerLine % 16 == 0) {
            // For 1280x720, a packet of 2488320 bytes has 3456 per line, which is room for 1296
            // pixels and so a padding of 16. Width plus padding is a multiple of six here, so
            // tenBitLineBytes gets back exactly the same line length.
            const long long padding = bytesPerLine * 6 / 16 - size.width();
            // A negative value means lines too short for the picture. At 1280 pixels, 3840 bytes
            // per line would mean a padding of 160 and is refused.
            if (padding >= 0 && padding <= 100)
                return int(padding);
        }
    }
    qCWarning(lcLibrary) << "QuicktimeUncompressedDecoder: unexpected byte count" << packetBytes << "for"
                         << containerEncoding();
    return {};
}

std::unique_ptr<QuicktimeUncompressedDecoderStrategy> QuicktimeUncompressedDecoder::createStrategyForTenBit(
    int packetBytes) const
{
    const Maybe<int> padding = rightPaddingForTenBit(packetBytes);
    if (!padding)
        return nullptr;
    // Without padding the lines already match the picture, so the 10-bit data is copied without
    // conversion.
    if (padding.value() == 0)
        return std::make_unique<DirectCopyStrategy>(containerEncoding());
    return std::make_unique<UYVY10BitCropStrategy>(
        FrameGeometry::plusRightPadding(containerEncoding().encodedSize(), padding.value()));
}

int QuicktimeUncompressedDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &)
{
    if (!m_strategy && !initFromPacketSize(data.size()))
        return 0;
    // Cleared before the size check, so a refused packet cannot leave an earlier frame on offer.
    m_haveFrame = false;
    const int expected = m_strategy->expectedPacketBytes();
    if (data.size() != expected) {
        qCWarning(lcLibrary) << "QuicktimeUncompressedDecoder: unexpected size" << data.size() << "expected"
                             << expected;
        return 0;
    }
    m_strategy->decode(m_picture->picture(), data);
    m_haveFrame = true;
    bytesUsed = data.size();
    return 2;
}

Picture QuicktimeUncompressedDecoder::frame()
{
    m_haveFrame = false;
    return m_picture ? m_picture->picture() : Picture();
}

} // namespace Media
