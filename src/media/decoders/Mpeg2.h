#pragma once

#include "media/streams/EncodedPicture.h"
#include "util/mem/ConstSection.h"

namespace Binary {
class BitReader;
}

namespace Media {

// The frame type and progressive flag of one MPEG-2 video access unit, read from its first
// picture header and the picture coding extension after it. Nothing else is decoded. The frame
// type is kept as soon as the picture header was read, so MPEG-1 video (which has no
// extension) is invalid but still tells I, P or B.
class Mpeg2
{
public:
    explicit Mpeg2(const Mem::ConstSection &accessUnit);

    bool isValid() const { return m_valid; }
    FrameType frameType() const { return m_frameType; }
    bool isProgressive() const { return m_progressive; }

private:
    bool parse(Binary::BitReader &reader);
    bool findPictureHeader(Binary::BitReader &reader);
    bool parsePictureHeader(Binary::BitReader &reader);
    bool findPictureCodingExtension(Binary::BitReader &reader);
    bool parsePictureCodingExtension(Binary::BitReader &reader);
    static FrameType frameTypeFromBits(quint32 codingType);

    bool m_valid = false;
    FrameType m_frameType = FrameTypeUnknown;
    bool m_progressive = false;
};

} // namespace Media
