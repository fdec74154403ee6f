/*
 * Wraps a kit decoder's record of function pointers in an owning object. Parser control goes
 * through one private request, whose id selects the operation and whose offset and info arguments
 * carry its data; compressed bytes go through copyBytes. The simple requests hand the kit's answer
 * back unchanged, while flush and fullInit turn a bad state or status into an exception. Both
 * paths check the record and its entry before each call.
 */
#include "media/mainconcept/MainConceptBufStream.h"
#include "LibraryLogging.h"

#include "util/core/QormError.h"

#include <QDebug>

namespace Media {

namespace {

const char *const SourceName = "mainconcept/MediaMainConceptBufStream";

// The line is the caller's __LINE__, so the error points at the check that failed and not at this
// helper.
[[noreturn]] void fail(const char *text, int line)
{
    Exceptions::throwError(QString::fromLatin1(text), line, SourceName);
}

struct FlagName
{
    uint32_t flag;
    const char *name;
};

// stateToStr walks this table from top to bottom; a state bit without an entry here is left out of
// its text.
const FlagName flagNames[] = {
    {CodecKit::PARSE_DONE_FLAG, "PARSE_DONE_FLAG"},
    {CodecKit::PARSE_ERR_FLAG, "PARSE_ERR_FLAG"},
    {CodecKit::SEQ_HDR_FLAG, "SEQ_HDR_FLAG"},
    {CodecKit::EXT_CODE_FLAG, "EXT_CODE_FLAG"},
    {CodecKit::GOP_HDR_FLAG, "GOP_HDR_FLAG"},
    {CodecKit::PIC_HDR_FLAG, "PIC_HDR_FLAG"},
    {CodecKit::USER_DATA_FLAG, "USER_DATA_FLAG"},
    {CodecKit::SEQ_END_FLAG, "SEQ_END_FLAG"},
    {CodecKit::SLICE_START_FLAG, "SLICE_START_FLAG"},
    {CodecKit::UNKNOWN_CODE_FLAG, "UNKNOWN_CODE_FLAG"},
    {CodecKit::START_CODE_FLAG, "START_CODE_FLAG"},
    {CodecKit::PIC_DECODED_FLAG, "PIC_DECODED_FLAG"},
    {CodecKit::PIC_FULL_FLAG, "PIC_FULL_FLAG"},
    {CodecKit::PIC_VALID_FLAG, "PIC_VALID_FLAG"},
    {CodecKit::FRAME_BUFFERED_FLAG, "FRAME_BUFFERED_FLAG"},
    {CodecKit::PIC_ERROR_FLAG, "PIC_ERROR_FLAG"},
    {CodecKit::PIC_MV_ERROR_FLAG, "PIC_MV_ERROR_FLAG"},
    {CodecKit::SEI_FLAG, "SEI_FLAG"},
    {CodecKit::VID_HDR_FLAG, "VID_HDR_FLAG"},
    {CodecKit::INTERNAL_ERROR, "INTERNAL_ERROR"},
    {CodecKit::PIC_REF_ERROR_FLAG, "PIC_REF_ERROR_FLAG"},
};

} // namespace

MainConceptBufStream::MainConceptBufStream(CodecKit::bufstream *stream)
    : m_stream(stream)
{
    // Throwing from the constructor means the destructor does not run, so every finished object
    // starts out with a record.
    if (!m_stream)
        fail("MainConceptBufStream Invalid mainconcept bufstream_tt passed", __LINE__);
}

MainConceptBufStream::~MainConceptBufStream()
{
    if (!m_stream)
        return;
    CodecKit::bufstream *stream = m_stream;
    // Cleared before the kit is called, so a call that came back into this object during shutdown
    // would meet the null check in checkedStream and not a half-released record.
    m_stream = nullptr;
    // done has to come before free, which may release the record itself. Either entry may be
    // absent and is then skipped.
    if (stream->done)
        stream->done(stream, 0);
    if (stream->free)
        stream->free(stream);
}

CodecKit::bufstream *MainConceptBufStream::checkedStream(int line) const
{
    if (!m_stream)
        Exceptions::throwAssertion(line, SourceName);
    return m_stream;
}

unsigned int MainConceptBufStream::request(uint32_t offset, uint32_t id, void *info, uint32_t infoSize)
{
    CodecKit::bufstream *stream = checkedStream(__LINE__);
    if (!stream->auxInfo)
        Exceptions::throwAssertion(__LINE__, SourceName);
    return stream->auxInfo(stream, offset, id, info, infoSize);
}

unsigned int MainConceptBufStream::copyBytes(char *data, int count)
{
    CodecKit::bufstream *stream = checkedStream(__LINE__);
    if (!stream->copyBytes)
        Exceptions::throwAssertion(__LINE__, SourceName);
    // A negative count becomes 0; converted directly, -1 would ask for 4294967295 bytes.
    return stream->copyBytes(stream, reinterpret_cast<uint8_t *>(data), uint32_t(qMax(count, 0)));
}

unsigned int MainConceptBufStream::parseInit()
{
    return request(0, CodecKit::AuxParseInit, nullptr, 0);
}

unsigned int MainConceptBufStream::parseFrames()
{
    return request(0, CodecKit::AuxParseFrames, nullptr, 0);
}

unsigned int MainConceptBufStream::parseOptions(unsigned int options)
{
    // The option bits travel in the offset argument; this request has no info record.
    return request(options, CodecKit::AuxParseOptions, nullptr, 0);
}

unsigned int MainConceptBufStream::parseSeqHdr()
{
    return request(0, CodecKit::AuxParseSequenceHeader, nullptr, 0);
}

unsigned int MainConceptBufStream::getParseState()
{
    return request(0, CodecKit::AuxParseState, nullptr, 0);
}

unsigned int MainConceptBufStream::getCleanParseState()
{
    return request(0, CodecKit::AuxCleanParseState, nullptr, 0);
}

unsigned int MainConceptBufStream::getPictureCodingType()
{
    // The kit stores the address of its own record here, so the size passed is that of a pointer.
    // A non-zero status or a pointer left null gives 0.
    CodecKit::PictureCodingInfo *coding = nullptr;
    if (request(0, CodecKit::AuxPictureCodingType, &coding, sizeof coding) != 0 || !coding)
        return 0;
    return coding->codingType;
}

unsigned int MainConceptBufStream::getPic(CodecKit::frame_tt &frame)
{
    // The descriptor itself is passed, so the size is the structure's; the three requests below
    // pass the address of a pointer and a pointer's size.
    return request(0, CodecKit::AuxGetPicture, &frame, sizeof frame);
}

unsigned int MainConceptBufStream::getPicParamsEx(CodecKit::PIC_ParamsEx *&parameters)
{
    return request(0, CodecKit::AuxPictureParamsEx, &parameters, sizeof parameters);
}

unsigned int MainConceptBufStream::getSPS(CodecKit::h264_seq_par_set_s *&sequenceParameters)
{
    return request(0, CodecKit::AuxSequenceParameterSet, &sequenceParameters, sizeof sequenceParameters);
}

unsigned int MainConceptBufStream::getPPS(CodecKit::h264_pic_par_set_s *&pictureParameters)
{
    return request(0, CodecKit::AuxPictureParameterSet, &pictureParameters, sizeof pictureParameters);
}

unsigned int MainConceptBufStream::flush()
{
    // A null pointer with 0 bytes is how the kit is told that the input has ended.
    const unsigned int copied = copyBytes(nullptr, 0);
    // The plain state request is used, not the clean one, so the flags remain in the kit for
    // whoever asks next.
    if (getParseState() & (CodecKit::PIC_ERROR_FLAG | CodecKit::INTERNAL_ERROR))
        fail("MainConceptBufStream Error flushing bufstream", __LINE__);
    return copied;
}

unsigned int MainConceptBufStream::fullInit(unsigned long options)
{
    // A throw part-way leaves the earlier steps applied in the kit; nothing here undoes them.
    if (parseOptions(static_cast<unsigned int>(options)) != 0)
        fail("MainConceptBufStream Unable to set options in the decoder", __LINE__);
    if (parseInit() != 0)
        fail("MainConceptBufStream Unable to execute bufstream parseInit step", __LINE__);
    if (parseSeqHdr() != 0)
        fail("MainConceptBufStream Unable to set the decoder to parser headers on the next data", __LINE__);
    if (parseFrames() != 0)
        fail("MainConceptBufStream Unable to set the decoder state to start parsing frames", __LINE__);
    return 0;
}

QString MainConceptBufStream::stateToStr(int flags)
{
    QString text;
    // With the sequence and picture header bits set the text is "SEQ_HDR_FLAG, PIC_HDR_FLAG, ",
    // with the trailing separator; 0 gives an empty text.
    for (const FlagName &entry : flagNames) {
        if (uint32_t(flags) & entry.flag)
            text += QLatin1String(entry.name) + QLatin1String(", ");
    }
    return text;
}

} // namespace Media
