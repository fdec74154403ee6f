#pragma once

#include "media/pictures/OwnedPicture.h"
#include "media/readers/VideoDecoder.h"
#include "util/core/Maybe.h"

#include <memory>

namespace Media {

// How one packet of a QuickTime or AJA uncompressed stream becomes a picture.
class QuicktimeUncompressedDecoderStrategy
{
public:
    virtual ~QuicktimeUncompressedDecoderStrategy();

    virtual FrameFormat::PixelPacking pixelPacking() const = 0;
    // The size every packet must have.
    virtual int expectedPacketBytes() const = 0;
    virtual void decode(Picture &picture, const Mem::ConstSection &packet) = 0;
};

// QuickTime and AJA uncompressed 8-bit 4:2:2, RGB and RGBA frames, and 10-bit 4:2:2 ("v210"),
// whose lines may be padded on the right: the padding shows only in the first packet's size.
class QuicktimeUncompressedDecoder : public VideoDecoder
{
public:
    explicit QuicktimeUncompressedDecoder(const VideoEncoding &encoding);
    ~QuicktimeUncompressedDecoder() override;

    int initialize() override { return 2; }
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) override;
    bool flush() override { return true; }
    bool haveFrame() const override { return m_haveFrame; }
    Picture frame() override;
    void notifySeeked() override { m_haveFrame = false; }

    bool initFromPacketSize(int packetBytes);
    std::unique_ptr<QuicktimeUncompressedDecoderStrategy> createStrategyForTenBit(int packetBytes) const;
    Maybe<int> rightPaddingForTenBit(int packetBytes) const;

private:
    std::unique_ptr<QuicktimeUncompressedDecoderStrategy> m_strategy;
    std::unique_ptr<OwnedPicture> m_picture;
    bool m_haveFrame = false;
};

} // namespace Media
