#pragma once

#include <QByteArray>

namespace Media {

class CDP;

// One SMPTE ST 291 ancillary data packet (data identifier, secondary data identifier or data
// block number, user data words), with where it sat in the picture and how its samples were
// coded.
class AncPacket
{
public:
    // The low four bits of the SMPTE ST 436 wrapping type; 0 is not set.
    enum FieldType : int { FieldTypeNotSet = 0, Frame = 1, Field1 = 2, Field2 = 3, ProgressiveFrame = 4 };
    enum Coding : int {
        CodingNotSet = 0,
        LumaSamples = 1,
        ColourDifferenceSamples = 2,
        LumaAndColourDifferenceSamples = 3
    };
    enum BitDepth : int { BitDepthNotSet = 0, EightBit = 1, TenBit = 2 };

    AncPacket() = default;
    AncPacket(quint16 lineNumber, bool vanc, FieldType fieldType, Coding sampleCoding, BitDepth bitDepth,
        bool parityError, quint8 did, quint8 sdidOrDbn, const QByteArray &payload);

    quint16 lineNumber() const { return m_lineNumber; }
    bool isVanc() const { return m_vanc; }
    FieldType fieldType() const { return m_fieldType; }
    Coding sampleCoding() const { return m_sampleCoding; }
    BitDepth bitDepth() const { return m_bitDepth; }
    bool hasParityError() const { return m_parityError; }
    quint8 did() const { return m_did; }
    quint8 sdidOrDbn() const { return m_sdidOrDbn; }
    QByteArray dataExcludingDidSdidAndCount() const { return m_payload; }

    int sizeIncludingDidSdidAndCount() const { return m_payload.size() + 3; }
    // The same count in 8 bits, as the packet's header carries it.
    quint8 sampleCount() const { return quint8(m_payload.size() + 3); }
    // DID, SDID or DBN, data count (low 8 bits of the payload size) and payload; no parity bits.
    QByteArray dataIncludingDidSdidAndCount() const;
    bool containsCDP() const;

    // A packet carrying a QuickTime caption sample's CDP.
    static AncPacket fromCDP(const CDP &cdp);
    // The invalid CDP for an empty payload; the payload is not checked for a CDP identifier.
    CDP toCDP() const;

private:
    quint16 m_lineNumber = 0;
    bool m_vanc = false;
    FieldType m_fieldType = FieldTypeNotSet;
    Coding m_sampleCoding = CodingNotSet;
    BitDepth m_bitDepth = BitDepthNotSet;
    bool m_parityError = false;
    quint8 m_did = 0;
    quint8 m_sdidOrDbn = 0;
    QByteArray m_payload;
};

} // namespace Media
