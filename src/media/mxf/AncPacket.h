#pragma once

#include "media/core/AncPacket.h"

#include <QByteArray>
#include <QDebug>

namespace Binary {
class Reader;
}

namespace Mxf {

// One packet of an SMPTE ST 436 ANC data element: where it sat in the picture, how its samples
// were coded, and its payload (the samples, from the DID on, with any padding the array holds).
// The enumerations are those of the media framework's packets, which take them unchanged.
class AncPacket
{
public:
    // The null packet.
    AncPacket() = default;

    // One packet at the reader's position; the null packet when the bytes there do not form one.
    static AncPacket read(Binary::Reader &reader);

    // Set what the byte decides; false (with a warning) for a value ST 436 does not define here.
    bool initFromWrappingType(unsigned char wrappingType);
    bool initFromSampleCoding(unsigned char sampleCoding);

    bool isNull() const { return !m_valid; }
    quint16 lineNumber() const { return m_lineNumber; }
    bool vanc() const { return m_vanc; }
    Media::AncPacket::FieldType fieldType() const { return m_fieldType; }
    Media::AncPacket::Coding sampleCoding() const { return m_sampleCoding; }
    Media::AncPacket::BitDepth bitDepth() const { return m_bitDepth; }
    bool hasParityError() const { return m_parityError; }
    int sampleCount() const { return m_sampleCount; }
    QByteArray payload() const { return m_payload; }

    // Payload bytes 0 and 1 (0 when the payload is shorter).
    quint8 did() const;
    quint8 sdidOrDbn() const;
    // The user data words: after DID, SDID or DBN and the data count, as many as the sample
    // count leaves; the rest of the payload when the count does not fit it.
    QByteArray dataExcludingDidSdidAndCount() const;

private:
    bool m_valid = false;
    quint16 m_lineNumber = 0;
    bool m_vanc = false;
    Media::AncPacket::FieldType m_fieldType = Media::AncPacket::FieldTypeNotSet;
    Media::AncPacket::Coding m_sampleCoding = Media::AncPacket::CodingNotSet;
    Media::AncPacket::BitDepth m_bitDepth = Media::AncPacket::BitDepthNotSet;
    bool m_parityError = false;
    int m_sampleCount = 0;
    QByteArray m_payload;
};

QDebug operator<<(QDebug debug, const AncPacket &packet);

} // namespace Mxf
