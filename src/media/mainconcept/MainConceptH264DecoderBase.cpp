/*
 * Runs the kit's AVC decoder and turns its parse state into encodings, an output frame and cached
 * pictures. handleDecoderState works through the state: the first sequence parameter set goes
 * through fillInfoFromSPS into m_info, and a finished picture is fetched and cached from
 * m_outFrame. That frame is built from m_info when a picture is first ready, after the picture's
 * own parameters have filled in a missing field dominance. publishEncodings then hands both
 * encodings to the base class, so m_info is where the stream's properties are gathered before
 * others see them.
 */
#include "media/mainconcept/MainConceptH264DecoderBase.h"
#include "LibraryLogging.h"

#include "media/codeckit/VideoDecoders.h"
#include "media/mainconcept/MainConceptBufStream.h"
#include "media/mainconcept/MainConceptFrame.h"
#include "media/pictures/ColorTable.h"
#include "util/core/QormError.h"

#include <QDebug>

namespace Media {

MainConceptH264DecoderBase::MainConceptH264DecoderBase(const QString &name, const VideoEncoding &encoding)
    : MainConceptVideoDecoder(name, encoding)
{
    m_info.encoding = encoding;
}

CodecKit::bufstream *MainConceptH264DecoderBase::openInVideoStream() const
{
    return CodecKit::createDecoderAVC(&m_context.callbacks, 0, nullptr);
}

bool MainConceptH264DecoderBase::preAllocateFrame()
{
    return true;
}

// Sizes are counted in macroblocks of 16 samples, and a map unit is two macroblocks high when
// frame_mbs_only_flag is 0. With 119 and 33 in such a stream the width is 120 * 16 = 1920 and the
// height 34 * 2 * 16 = 1088, before cropping.
void MainConceptH264DecoderBase::fillInfoFromSPS(const CodecKit::h264_seq_par_set_s &sps)
{
    const int frameMbsOnly = sps.frame_mbs_only_flag ? 1 : 0;
    int width = int(sps.pic_width_in_mbs_minus1 + 1) * 16;
    int height = int(sps.pic_height_in_map_units_minus1 + 1) * (2 - frameMbsOnly) * 16;
    FrameGeometry geometry = FrameGeometry::simple(width, height);
    if (sps.frame_cropping_flag) {
        if (sps.chroma_format_idc > 3) {
            qCWarning(lcLibrary) << "Invalid chroma format idc found in SPS";
            geometry = FrameGeometry();
        } else {
            // Crop offsets count in chroma units, not luma samples. For 4:2:0 with
            // frame_mbs_only_flag 0 the vertical unit is 2 * 2 = 4, so a bottom offset of 2 takes
            // off 8 lines and 1088 becomes 1080.
            const int unitX = (sps.chroma_format_idc == 1 || sps.chroma_format_idc == 2) ? 2 : 1;
            const int unitY = (2 - frameMbsOnly) * (sps.chroma_format_idc == 1 ? 2 : 1);
            width -= unitX * int(sps.frame_crop_left_offset + sps.frame_crop_right_offset);
            height -= unitY * int(sps.frame_crop_top_offset + sps.frame_crop_bottom_offset);
            geometry = FrameGeometry::simple(width, height);
        }
    }
    m_info.encoding.setGeometry(geometry, true);

    // This marks the present output encoding, which 8-bit streams keep. The deeper formats below
    // replace that object, so they set the range again from fullRange.
    if (sps.vui_parameters_present_flag && sps.video_full_range_flag == 1) {
        m_info.fullRange = true;
        m_info.encoding.setColorRange(VideoEncoding::ColorRangeFull);
        m_info.outputEncoding.setColorRange(VideoEncoding::ColorRangeFull);
    }

    // Luma and chroma must have the same depth to select a deeper output; 10-bit luma with 8-bit
    // chroma, for example, leaves the depth and the output encoding as they were.
    if (sps.bit_depth_luma_minus8 == 2 && sps.bit_depth_chroma_minus8 == 2) {
        m_info.bitDepth = BitDepth10;
        m_info.encoding.setPreferredBitDepth(BitDepth10);
        m_info.outputEncoding = VideoEncoding::quicktimeUncompressed10Bit();
        if (m_info.fullRange)
            m_info.outputEncoding.setColorRange(VideoEncoding::ColorRangeFull);
    } else if (sps.bit_depth_luma_minus8 == 4 && sps.bit_depth_chroma_minus8 == 4) {
        m_info.bitDepth = BitDepth12;
        m_info.encoding.setPreferredBitDepth(BitDepth12);
        m_info.outputEncoding = VideoEncoding::uncompressedYUV444TwelveBitPlanar();
        if (m_info.fullRange)
            m_info.outputEncoding.setColorRange(VideoEncoding::ColorRangeFull);
    }

    // Must follow the depth branches: they assign a new outputEncoding, and a geometry set earlier
    // would be lost for 10 and 12 bits.
    m_info.outputEncoding.setGeometry(geometry, true);
    m_info.infoComplete = true;
}

// A dominance that is already present wins over the picture, so repeated calls change nothing.
// progressive_frame is tested first, which means top_field_first counts only for interlaced
// pictures.
void MainConceptH264DecoderBase::updateEncodingDominance(
    VideoEncoding &encoding, const CodecKit::PIC_ParamsEx &parameters)
{
    if (encoding.dominance().isPresent())
        return;
    if (parameters.progressive_frame != 0)
        encoding.setDominance(FrameFormat::DominanceProgressive);
    else if (parameters.top_field_first == 1)
        encoding.setDominance(FrameFormat::DominanceTopFieldFirst);
    else
        encoding.setDominance(FrameFormat::DominanceBottomFieldFirst);
}

void MainConceptH264DecoderBase::publishEncodings()
{
    setSpecificEncoding(m_info.encoding);
    setDecoderOutputEncoding(m_info.outputEncoding);
}

bool MainConceptH264DecoderBase::buildOutputFrame()
{
    if (!m_info.infoComplete)
        qCWarning(lcLibrary) << "MainConceptH264DecoderBase::handleDecoderState No SPS header was found, will try to "
                                "use default h264 decoding frame";
    CodecKit::PIC_ParamsEx *parameters = nullptr;
    // Done before the dominance is read below, because the frame is laid out with it and then kept
    // for later pictures. Missing parameters are not a failure: a dominance that is still absent
    // becomes progressive.
    if (bufstream().getPicParamsEx(parameters) == 0 && parameters) {
        updateEncodingDominance(m_info.encoding, *parameters);
        updateEncodingDominance(m_info.outputEncoding, *parameters);
        publishEncodings();
    }
    const VideoEncoding &output = m_info.outputEncoding;
    const Maybe<FrameFormat::Dominance> dominance = output.dominance();
    const Maybe<FrameFormat::PhysicalDominance> physical = output.physicalDominance();
    // A stream whose size no frame can take is bad data, not a failed set-up: the picture is
    // lost and the next one tries again.
    try {
        m_outFrame.reset(new MainConceptFrame(output.pixelPacking(),
            dominance.isPresent() ? dominance.value() : FrameFormat::DominanceProgressive,
            physical.isPresent() ? physical.value() : FrameFormat::PhysicalDominanceUndefined, output.geometry(),
            m_info.bitDepth, m_info.yuvOutput, ColorTable()));
    } catch (const Exceptions::QormError &error) {
        qCWarning(lcLibrary).noquote() << "MainConceptH264DecoderBase::handleDecoderState no output frame for"
                                       << output.geometry().fullSize() << ":" << error.what();
        return false;
    }
    qCDebug(lcLibrary) << "MainConceptH264DecoderBase::handleDecoderState Output decoding frame created";
    return true;
}

bool MainConceptH264DecoderBase::prepareOutputFrame()
{
    if (m_outFrame)
        return true;
    // All three flags are needed, so a picture that is only partly finished builds no frame.
    const unsigned int ready = CodecKit::PIC_DECODED_FLAG | CodecKit::PIC_FULL_FLAG | CodecKit::PIC_VALID_FLAG;
    return (bufstream().getParseState() & ready) == ready && buildOutputFrame();
}

// Returns 0 on an error, 2 as soon as one picture has been cached, and 1 when the state runs empty
// without a picture.
int MainConceptH264DecoderBase::handleDecoderState()
{
    MainConceptBufStream &stream = bufstream();
    unsigned int state = stream.getCleanParseState();
    const unsigned int ready = CodecKit::PIC_DECODED_FLAG | CodecKit::PIC_FULL_FLAG | CodecKit::PIC_VALID_FLAG;
    while (state != 0) {
        if (state & CodecKit::PIC_ERROR_FLAG) {
            qCWarning(lcLibrary) << "MainConceptH264DecoderBase::handleDecoderState H264 decoder error";
            return 0;
        }
        // Only the first parameter set is applied. If getSPS fails, infoComplete stays false and a
        // later header gets another try; once it is true, a state with both a header and a picture
        // goes on to the picture test.
        if ((state & CodecKit::SEQ_HDR_FLAG) && !m_info.infoComplete) {
            CodecKit::h264_seq_par_set_s *sps = nullptr;
            if (stream.getSPS(sps) == 0 && sps) {
                fillInfoFromSPS(*sps);
                publishEncodings();
            }
        } else if ((state & ready) == ready) {
            if (!m_outFrame && !buildOutputFrame()) {
                // The kit still holds the picture; let it go so the state moves on.
                CodecKit::frame_tt none;
                stream.getPic(none);
                return 0;
            }
            if (!fetchPicture()) {
                qCWarning(lcLibrary)
                    << "MainConceptH264DecoderBase::handleDecoderState Picture was decoder but unable to be obtained";
                return 0;
            }
            cacheDecodedPicture(*m_outFrame);
            return 2;
        }
        state = stream.getCleanParseState();
    }
    return 1;
}

} // namespace Media
