#pragma once

#include "media/codeckit/BufStream.h"
#include "media/codeckit/FrameLayout.h"

#include <QString>

namespace Media {

// The input of a kit decoder: the program writes compressed bytes into the kit's record and
// steers the decoder's parser through auxiliary-information requests. Owns the record: the
// destructor finishes and frees it.
class MainConceptBufStream
{
public:
    // A null record is refused with Exceptions::QormError.
    explicit MainConceptBufStream(CodecKit::bufstream *stream);
    virtual ~MainConceptBufStream();
    MainConceptBufStream(const MainConceptBufStream &) = delete;
    MainConceptBufStream &operator=(const MainConceptBufStream &) = delete;

    // The bytes the kit took.
    unsigned int copyBytes(char *data, int count);

    // The kit's status, 0 on success.
    unsigned int parseInit();
    unsigned int parseFrames();
    unsigned int parseOptions(unsigned int options);
    unsigned int parseSeqHdr();
    // State flags (CodecKit::ParseStateFlag); the clean form clears them in the kit.
    unsigned int getParseState();
    unsigned int getCleanParseState();
    // 1 (I), 2 (P) or 3 (B); 0 when the kit tells none.
    unsigned int getPictureCodingType();
    // The kit writes the decoded picture into the planes the descriptor names.
    unsigned int getPic(CodecKit::frame_tt &frame);
    // The kit stores the address of its record in the variable.
    unsigned int getPicParamsEx(CodecKit::PIC_ParamsEx *&parameters);
    unsigned int getSPS(CodecKit::h264_seq_par_set_s *&sequenceParameters);
    unsigned int getPPS(CodecKit::h264_pic_par_set_s *&pictureParameters);

    // No more bytes come: the kit finishes the pictures it holds. Throws Exceptions::QormError
    // when the kit's state shows a picture or internal error; otherwise the kit's answer.
    unsigned int flush();
    // Options, parser set-up, header parsing, frame parsing, in this order; the first failing
    // step throws Exceptions::QormError. Returns 0.
    unsigned int fullInit(unsigned long options);

    // The names of the flags set, each followed by ", ", in the table's order.
    static QString stateToStr(int flags);

private:
    unsigned int request(uint32_t offset, uint32_t id, void *info, uint32_t infoSize);
    CodecKit::bufstream *checkedStream(int line) const;

    CodecKit::bufstream *m_stream;
};

} // namespace Media
