#pragma once

#include "media/mainconcept/MainConceptContext.h"
#include "media/readers/VideoDecoder.h"

#include <memory>

namespace Media {

class OwnedPicture;

// Motion-JPEG through the kit's single-picture decoder: each compressed picture is decoded at
// once into one packed 4:2:2 picture of the encoding's size (a picture of another size is scaled
// into it). Used for MJPEG clips and for the live previews of ingest servers.
class MainConceptMJPEGDecoder : public VideoDecoder
{
public:
    explicit MainConceptMJPEGDecoder(const VideoEncoding &encoding);
    ~MainConceptMJPEGDecoder() override;

    // Allocates the output picture; 2.
    int initialize() override;
    // 2 with the whole section consumed, or 0 when the picture does not decode (the section
    // counts as consumed too, so the next picture decodes).
    int decodeSomeData(Mem::ConstSection data, int &consumed, int &errors) override;
    bool flush() override;
    bool haveFrame() const override;
    // The output picture, overwritten by the next decodeSomeData.
    Picture frame() override;
    void notifySeeked() override;

private:
    MainConceptContext m_context;
    std::unique_ptr<OwnedPicture> m_picture;
    bool m_haveFrame = false;
};

} // namespace Media
