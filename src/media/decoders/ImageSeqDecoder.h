#pragma once

#include "media/pictures/OwnedPicture.h"
#include "media/readers/VideoDecoder.h"

#include <memory>

namespace Media {

// Still images arrive as whole pictures; the decoder copies each into its one picture of the
// encoding's packing and geometry.
class ImageSeqDecoder : public VideoDecoder
{
public:
    explicit ImageSeqDecoder(const VideoEncoding &encoding);
    ~ImageSeqDecoder() override;

    int initialize() override;
    // A packet of another size than the picture (an image of another size in the folder) gives no
    // frame; it is consumed all the same.
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) override;
    bool flush() override { return true; }
    bool haveFrame() const override { return m_haveFrame; }
    Picture frame() override;
    void notifySeeked() override { m_haveFrame = false; }

private:
    std::unique_ptr<OwnedPicture> m_picture;
    bool m_haveFrame = false;
};

} // namespace Media
