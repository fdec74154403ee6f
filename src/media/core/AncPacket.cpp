/*
 * Keeps an ancillary-data packet as a plain value and converts it to and from a CDP. The CDP's
 * bytes are the whole payload, with no header added or removed.
 */
#include "media/core/AncPacket.h"

#include "media/core/CDP.h"

namespace Media {

AncPacket::AncPacket(quint16 lineNumber, bool vanc, FieldType fieldType, Coding sampleCoding, BitDepth bitDepth,
    bool parityError, quint8 did, quint8 sdidOrDbn, const QByteArray &payload)
    : m_lineNumber(lineNumber)
    , m_vanc(vanc)
    , m_fieldType(fieldType)
    , m_sampleCoding(sampleCoding)
    , m_bitDepth(bitDepth)
    , m_parityError(parityError)
    , m_did(did)
    , m_sdidOrDbn(sdidOrDbn)
    , m_payload(payload)
{
}

QByteArray AncPacket::dataIncludingDidSdidAndCount() const
{
    QByteArray bytes;
    bytes.reserve(m_payload.size() + 3);
    bytes.append(char(m_did));
    bytes.append(char(m_sdidOrDbn));
    // The count is a single byte, so it is exact for payloads of up to 255 bytes.
    bytes.append(char(quint8(m_payload.size())));
    bytes.append(m_payload);
    return bytes;
}

bool AncPacket::containsCDP() const
{
    // A CDP opens with the bytes 0x96 0x69. The casts matter where char is signed, as 0x96 would
    // otherwise compare as a negative number.
    return m_payload.size() >= 2 && quint8(m_payload.at(0)) == 0x96 && quint8(m_payload.at(1)) == 0x69;
}

AncPacket AncPacket::fromCDP(const CDP &cdp)
{
    return AncPacket(0, false, FieldTypeNotSet, CodingNotSet, EightBit, false, 0, 0, cdp.data());
}

CDP AncPacket::toCDP() const
{
    if (m_payload.isEmpty())
        return CDP();
    return CDP::fromData(m_payload);
}

} // namespace Media
