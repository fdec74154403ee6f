/*
 * Reads two facts from an access unit by moving one bit reader forward through it. The constructor
 * runs parse, which looks for the picture header, takes the coding type, then goes on from there
 * to the picture coding extension for the progressive flag. The steps share the reader's position,
 * so their order matters, and the first one that fails ends the parse.
 */
#include "media/decoders/Mpeg2.h"

#include "LibraryLogging.h"
#include "util/binary/BitReader.h"

#include <QByteArray>

namespace Media {

namespace {

// The length is given because the codes contain zero bytes, at which a plain C string would end.
const QByteArray pictureStartCode("\x00\x00\x01\x00", 4);
const QByteArray extensionStartCode("\x00\x00\x01\xB5", 4);
const quint32 pictureCodingExtensionId = 8;

} // namespace

Mpeg2::Mpeg2(const Mem::ConstSection &accessUnit)
{
    Binary::BitReader reader(accessUnit);
    m_valid = parse(reader);
}

bool Mpeg2::parse(Binary::BitReader &reader)
{
    if (!findPictureHeader(reader)) {
        qCWarning(lcLibrary) << "Mpeg2: no picture header found";
        return false;
    }
    if (!parsePictureHeader(reader)) {
        qCWarning(lcLibrary) << "Mpeg2: failed to parse picture header";
        return false;
    }
    if (!findPictureCodingExtension(reader) || !parsePictureCodingExtension(reader)) {
        qCWarning(lcLibrary) << "Mpeg2: no picture coding extension found";
        return false;
    }
    return true;
}

bool Mpeg2::findPictureHeader(Binary::BitReader &reader)
{
    return reader.findByteAligned(pictureStartCode);
}

bool Mpeg2::parsePictureHeader(Binary::BitReader &reader)
{
    reader.getInUnsigned(10); // temporal_reference
    const Maybe<quint32> codingType = reader.getInUnsigned(3);
    if (!codingType)
        return false;
    m_frameType = frameTypeFromBits(codingType.value());
    return true;
}

bool Mpeg2::findPictureCodingExtension(Binary::BitReader &reader)
{
    // Other extensions use the same start code and may come first, so the search goes on until the
    // identifier matches.
    while (reader.findByteAligned(extensionStartCode)) {
        const Maybe<quint32> identifier = reader.getInUnsigned(4);
        if (!identifier)
            return false;
        if (identifier.value() == pictureCodingExtensionId)
            return true;
    }
    return false;
}

bool Mpeg2::parsePictureCodingExtension(Binary::BitReader &reader)
{
    // f_codes, intra_dc_precision, picture_structure, then eight single flags up to
    // chroma_420_type; data ending among them shows at progressive_frame.
    reader.skipBits(16);
    reader.skipBits(2);
    reader.skipBits(2);
    reader.skipBits(8);
    // With the identifier, 4 + 28 bits lie before this flag, which makes it the top bit of the
    // fifth byte after the start code.
    const Maybe<quint32> progressive = reader.getInUnsigned(1);
    if (!progressive)
        return false;
    m_progressive = progressive.value() != 0;
    return true;
}

FrameType Mpeg2::frameTypeFromBits(quint32 codingType)
{
    switch (codingType) {
    case 1:
        return FrameTypeI;
    case 2:
        return FrameTypeP;
    case 3:
        return FrameTypeB;
    default:
        // An unknown type does not fail the parse; the object can still become valid.
        qCWarning(lcLibrary) << "Mpeg2::frameType: unhandled coding type" << codingType;
        return FrameTypeUnknown;
    }
}

} // namespace Media
