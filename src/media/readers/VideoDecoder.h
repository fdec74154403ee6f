#pragma once

#include "media/core/DecimationFactor.h"
#include "media/core/Timecode.h"
#include "media/encodings/VideoEncoding.h"
#include "media/pictures/Picture.h"
#include "media/streams/EncodedPicture.h"
#include "util/mem/ConstSection.h"

namespace Media {

// What a decoder finds about the clip in the essence itself.
struct StreamMetadata
{
    bool hasTimecode = false;
    Timecode timecode;
};

// Base of every video decoder. initialize() and initializeWithData() answer 0 (failed),
// 1 (needs initialisation data from the stream) or 2 (ready).
class VideoDecoder
{
public:
    enum DecodeStatus { DecodeFailed = 0, DecodeTaken = 1, DecodeFrameReady = 2, DecodeUsedWhole = 3 };

    explicit VideoDecoder(const VideoEncoding &containerEncoding);
    virtual ~VideoDecoder();

    virtual int initialize() = 0;
    virtual bool setPreferredSize(DecimationFactor factor);
    // Reports through bytesUsed how much of the section it took.
    virtual int initializeWithData(Mem::ConstSection data, int &bytesUsed);
    // Reports the bytes used and adds dropped frames to framesDropped; answers a DecodeStatus.
    virtual int decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &framesDropped) = 0;
    virtual bool flush() = 0;
    virtual bool haveFrame() const = 0;
    // The ready picture, valid until the next decode call; clears the ready state.
    virtual Picture frame() = 0;
    virtual void notifySeeked() = 0;
    virtual FrameType frameType(Mem::ConstSection packet) const;
    virtual HeaderFlags headerFlags(Mem::ConstSection packet) const;
    virtual StreamMetadata streamMetadata() const;
    // Whether decoding from a key frame puts out the pictures stored after it but shown before
    // it, which refer to the GOP before (as stand-ins); most decoders drop them.
    virtual bool putsOutLeadingPictures() const;
    // Whether the packets initialisation takes are decoded as any others: fed from the first
    // packet, the decoder goes on from the next one as after a seek to the start.
    virtual bool decodesInitializationData() const;

    // The specific encoding once the decoder found one, else the container's.
    VideoEncoding encoding() const;
    VideoEncoding containerEncoding() const { return m_containerEncoding; }
    void setSpecificEncoding(const VideoEncoding &encoding) { m_specificEncoding = encoding; }
    VideoEncoding decoderOutputEncoding() const { return m_decoderOutputEncoding; }
    void setDecoderOutputEncoding(const VideoEncoding &encoding) { m_decoderOutputEncoding = encoding; }

private:
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    VideoEncoding m_containerEncoding;
    VideoEncoding m_specificEncoding;
    VideoEncoding m_decoderOutputEncoding;
};

} // namespace Media
