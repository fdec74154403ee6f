#pragma once

#include "media/mainconcept/MainConceptContext.h"
#include "media/readers/VideoDecoder.h"

#include <memory>

namespace Media {

namespace CodecKit {
struct DvDecoderHandle;
}

class OwnedPicture;

// DV25, DV50 and DVCPRO HD through the kit's DV decoder: the first frame tells the exact
// variant, which corrects the container's encoding; every frame is then decoded at once into
// one packed 4:2:2 picture of that encoding's size.
class MainConceptDvDecoder : public VideoDecoder
{
public:
    explicit MainConceptDvDecoder(const VideoEncoding &encoding);
    ~MainConceptDvDecoder() override;

    // 1 (the first frame is wanted) once the kit decoder exists, else 0.
    int initialize() override;
    // Learns the variant from the frame and allocates the picture; 2, or 0 when the frame says
    // nothing and the container gives no encoding, or the two disagree. bytesUsed is not touched.
    int initializeWithData(Mem::ConstSection data, int &bytesUsed) override;
    // 2 with the whole section consumed and a picture ready, or 0 when the frame does not decode.
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) override;
    bool flush() override;
    bool haveFrame() const override;
    // The output picture, overwritten by the next decodeSomeData.
    Picture frame() override;
    void notifySeeked() override;

    // The variant one compressed frame says it is; null when not recognised.
    VideoEncoding encodingFromData(Mem::ConstSection data) const;

private:
    MainConceptContext m_context;
    CodecKit::DvDecoderHandle *m_decoder = nullptr;
    std::unique_ptr<OwnedPicture> m_picture;
    bool m_haveFrame = false;
};

} // namespace Media
