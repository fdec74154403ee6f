#pragma once

#include "media/pictures/OwnedPicture.h"
#include "media/readers/VideoDecoder.h"

#include <cstring>

// A video decoder that hands out, for each packet, a "bgra" picture of the given geometry and
// dominance whose bytes all equal the packet's first byte, so the frame a picture came from
// shows in its colour. Its output encoding is the picture's, whatever the encoding says.
class TaggingDecoder : public Media::VideoDecoder
{
public:
    TaggingDecoder(const Media::VideoEncoding &encoding, const Media::FrameGeometry &geometry,
        Media::FrameFormat::Dominance dominance = Media::FrameFormat::DominanceProgressive)
        : Media::VideoDecoder(encoding)
        , m_picture(Media::FrameFormat::PackingBGRA, dominance, Media::FrameFormat::PhysicalDominanceUndefined,
              geometry, Media::ColorTable())
    {
        Media::VideoEncoding output = encoding;
        output.setGeometry(geometry, true);
        output.setPixelPacking(Media::FrameFormat::PackingBGRA, true);
        setDecoderOutputEncoding(output);
    }
    int initialize() override { return 2; }
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &) override
    {
        const Mem::Section memory = m_picture.mem();
        std::memset(memory.ucharPtr(), data.constUcharPtr()[0], size_t(memory.size()));
        bytesUsed = data.size();
        m_haveFrame = true;
        return 2;
    }
    bool flush() override { return true; }
    bool haveFrame() const override { return m_haveFrame; }
    Media::Picture frame() override
    {
        m_haveFrame = false;
        return m_picture.picture();
    }
    void notifySeeked() override { m_haveFrame = false; }

private:
    Media::OwnedPicture m_picture;
    bool m_haveFrame = false;
};
