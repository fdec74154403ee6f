#pragma once

#include "media/readers/VideoDecoder.h"

#include <memory>

namespace Media {

class AvidDNXDecoderPrivate;

// DNxHD (VC-3) and DNxHR through the DNx library: each frame is decoded at once into one packed
// 4:2:2 picture ("yuv422"); DNxHR 444 is decoded to RGB and converted when the picture is taken.
// DNxHR pictures' sizes come from the first frame, and a stream that switches to another
// flavour of the same size gets a new library decoder.
class AvidDNXDecoder : public VideoDecoder
{
public:
    explicit AvidDNXDecoder(const VideoEncoding &encoding);
    ~AvidDNXDecoder() override;

    // DNxHR: 1 (the first frame is wanted); DNxHD: 2 with the library decoder made from the
    // container's encoding, 1 while it is incomplete, 0 for an encoding that is no DNx one.
    int initialize() override;
    // Recognises the first frame, publishes its encoding and decodes it; 2 when it decoded.
    int initializeWithData(Mem::ConstSection data, int &bytesUsed) override;
    int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) override;
    // Nothing is buffered: false.
    bool flush() override;
    bool haveFrame() const override;
    // Shares the decoder's memory until the next decode.
    Picture frame() override;
    void notifySeeked() override;

private:
    std::unique_ptr<AvidDNXDecoderPrivate> d;
};

} // namespace Media
