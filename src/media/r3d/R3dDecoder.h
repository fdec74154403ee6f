#pragma once

#include "media/pictures/OwnedPicture.h"
#include "media/readers/VideoDecoder.h"

#include <memory>

namespace Media {

// R3D frames arrive decoded (packed 8-bit BGR at the size the container chose); this decoder
// only copies each packet into its picture.
class R3dDecoder : public VideoDecoder
{
public:
    explicit R3dDecoder(const VideoEncoding &encoding);
    ~R3dDecoder() override;

    int initialize() override;
    bool setPreferredSize(DecimationFactor factor) override;
    // A packet of another size than the picture's is used up without a picture (status 0).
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
