#pragma once

#include "media/pictures/OwnedPicture.h"
#include "media/readers/VideoDecoder.h"

#include <memory>

namespace Media {

// Avid's uncompressed and packed 8- and 10-bit frames, kept as 8-bit "uyvy422": the stored
// frame ends with the 8-bit picture, so the decoder copies those bytes into its one frame
// buffer and skips what precedes them.
class AvidUncompressedDecoder : public VideoDecoder
{
public:
    explicit AvidUncompressedDecoder(const VideoEncoding &encoding);
    ~AvidUncompressedDecoder() override;

    int initialize() override;
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) override;
    bool flush() override { return true; }
    bool haveFrame() const override { return m_haveFrame; }
    Picture frame() override;
    void notifySeeked() override { m_haveFrame = false; }

    int findExpectedPacketBytes() const;
    int leadingSkipBytes() const;
    int imageBytes() const;

private:
    int m_expectedPacketBytes = 0;
    std::unique_ptr<OwnedPicture> m_picture;
    bool m_haveFrame = false;
};

} // namespace Media
