#pragma once

#include "media/codeckit/H264ParameterSets.h"
#include "media/encodings/BitDepth.h"
#include "media/mainconcept/MainConceptVideoDecoder.h"

namespace Media {

namespace CodecKit {
struct PIC_ParamsEx;
}

// What an H.264 decoder has learned of its stream.
struct H264Info
{
    BitDepth bitDepth = BitDepth8;
    VideoEncoding encoding = VideoEncoding::h264();
    VideoEncoding outputEncoding = VideoEncoding::uncompressedYUV422Planar();
    // The output frame's YUV-output flag; it matters only at 12 bits.
    bool yuvOutput = true;
    // A sequence parameter set has been applied.
    bool infoComplete = false;
    bool fullRange = false;
};

// Decodes H.264 with the kit's AVC decoder, learning the stream's real encoding (picture size,
// bit depth, colour range, field dominance) from its first sequence parameter set and picture;
// the output frame is made for the first picture, so it follows the stream, not the container.
class MainConceptH264DecoderBase : public MainConceptVideoDecoder
{
public:
    MainConceptH264DecoderBase(const QString &name, const VideoEncoding &encoding);

    const H264Info &info() const { return m_info; }

protected:
    CodecKit::bufstream *openInVideoStream() const override;
    // Allocates nothing: the first picture makes the output frame.
    bool preAllocateFrame() override;
    int handleDecoderState() override;
    bool prepareOutputFrame() override;

    void fillInfoFromSPS(const CodecKit::h264_seq_par_set_s &sps);
    // Sets a dominance the encoding lacks from the picture's parameters.
    static void updateEncodingDominance(VideoEncoding &encoding, const CodecKit::PIC_ParamsEx &parameters);

    H264Info m_info;

private:
    void publishEncodings();
    bool buildOutputFrame();
};

} // namespace Media
