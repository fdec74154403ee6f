#pragma once

#include "media/readers/VideoDecoder.h"
#include "util/mem/BlockRef.h"

#include <QImage>

namespace Media {

// Avid's JFIF (motion-JPEG) frames: one JPEG image per frame, or one per field, read by Qt's
// JPEG plug-in. The picture is a view of the decoded image, replaced for every packet.
class JfifDecoder : public VideoDecoder
{
public:
    explicit JfifDecoder(const VideoEncoding &encoding);
    ~JfifDecoder() override;

    int initialize() override { return 2; }
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) override;
    bool flush() override { return true; }
    bool haveFrame() const override { return m_haveFrame && !m_picture.isNull(); }
    Picture frame() override;
    void notifySeeked() override;

    void decodeNormal(Mem::ConstSection data);
    void decodeSeparateFields(Mem::ConstSection data);

private:
    QImage m_image;
    Mem::BlockRef m_imageHolder;
    Picture m_picture;
    bool m_haveFrame = false;
};

} // namespace Media
