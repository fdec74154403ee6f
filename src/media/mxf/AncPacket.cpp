/*
 * Decodes one ancillary data packet from a big-endian stream and gives access to the identifiers
 * and user data inside its payload. read() takes the fields strictly in stored order, and the two
 * init methods translate the wrapping and coding bytes into framework values, vetoing the packet
 * when they do not know them. The valid flag is set last, so a failure at any field returns a
 * fresh null packet and not a half-filled one.
 */
#include "media/mxf/AncPacket.h"

#include "LibraryLogging.h"

#include "util/binary/Reader.h"

namespace Mxf {

AncPacket AncPacket::read(Binary::Reader &reader)
{
    AncPacket packet;
    const Maybe<quint16> line = reader.readUint16();
    if (!line)
        return AncPacket();
    packet.m_lineNumber = line.value();

    const Maybe<quint8> wrapping = reader.readUint8();
    if (!wrapping || !packet.initFromWrappingType(wrapping.value()))
        return AncPacket();
    const Maybe<quint8> coding = reader.readUint8();
    if (!coding || !packet.initFromSampleCoding(coding.value()))
        return AncPacket();

    const Maybe<quint16> samples = reader.readUint16();
    if (!samples)
        return AncPacket();
    packet.m_sampleCount = samples.value();

    const Maybe<qint32> elementCount = reader.readInt32();
    if (!elementCount)
        return AncPacket();
    const Maybe<qint32> elementSize = reader.readInt32();
    if (!elementSize)
        return AncPacket();
    // The payload is stored as an array with a count and an element size. Requiring size 1 lets
    // the count below serve directly as a number of bytes.
    if (elementSize.value() != 1) {
        qCWarning(lcLibrary) << "AncPacket: expected a byte array";
        return AncPacket();
    }
    // A negative count is damage, not an empty array: the bytes after it are no packet either.
    if (elementCount.value() < 0) {
        qCWarning(lcLibrary) << "AncPacket: negative array element count" << elementCount.value();
        return AncPacket();
    }

    const QByteArray payload = reader.readBytes(elementCount.value());
    // A short read means that the element ends inside the array; keeping the part would pass
    // truncated samples on as a whole packet. A count of 0 passes and gives a valid packet with an
    // empty payload.
    if (payload.size() < elementCount.value()) {
        qCWarning(lcLibrary) << "AncPacket: not enough bytes found in array";
        return AncPacket();
    }
    packet.m_payload = payload;
    packet.m_valid = true;
    return packet;
}

bool AncPacket::initFromWrappingType(unsigned char wrappingType)
{
    // The high four bits tell vertical from horizontal ancillary space, the low four bits the
    // field or frame. 0x02 is thus vertical, field 1, and 0x13 is horizontal, field 2.
    switch (wrappingType >> 4) {
    case 0x0:
        m_vanc = true;
        break;
    case 0x1:
        m_vanc = false;
        break;
    default:
        qCWarning(lcLibrary) << "AncPacket: unexpected wrapping type" << wrappingType;
        return false;
    }
    switch (wrappingType & 0x0F) {
    case 1:
        m_fieldType = Media::AncPacket::Frame;
        return true;
    case 2:
        m_fieldType = Media::AncPacket::Field1;
        return true;
    case 3:
        m_fieldType = Media::AncPacket::Field2;
        return true;
    case 4:
        m_fieldType = Media::AncPacket::ProgressiveFrame;
        return true;
    default:
        qCWarning(lcLibrary) << "AncPacket: unexpected wrapping type" << wrappingType;
        return false;
    }
}

bool AncPacket::initFromSampleCoding(unsigned char sampleCoding)
{
    // ST 436 codes 4 to 12: three sample kinds, each 8-bit, 10-bit and 8-bit with a parity
    // error; the 1-bit codings and everything else are not read.
    if (sampleCoding < 4 || sampleCoding > 12) {
        qCWarning(lcLibrary) << "AncPacket: unexpected sample coding" << sampleCoding;
        return false;
    }
    static const Media::AncPacket::Coding codings[] = {Media::AncPacket::LumaSamples,
        Media::AncPacket::ColourDifferenceSamples, Media::AncPacket::LumaAndColourDifferenceSamples};
    // The quotient selects depth and parity, the remainder the sample kind. Code 8 gives group 1
    // and remainder 1, so 10-bit colour difference samples; code 10 gives group 2 and remainder 0,
    // so 8-bit luma with a parity error.
    const int group = (sampleCoding - 4) / 3;
    m_sampleCoding = codings[(sampleCoding - 4) % 3];
    m_bitDepth = group == 1 ? Media::AncPacket::TenBit : Media::AncPacket::EightBit;
    m_parityError = group == 2;
    return true;
}

quint8 AncPacket::did() const
{
    return m_payload.size() > 0 ? quint8(m_payload.at(0)) : 0;
}

quint8 AncPacket::sdidOrDbn() const
{
    return m_payload.size() > 1 ? quint8(m_payload.at(1)) : 0;
}

QByteArray AncPacket::dataExcludingDidSdidAndCount() const
{
    if (m_payload.size() <= 3)
        return QByteArray();
    // The sample count includes the three leading words, and cutting by it removes padding: 11
    // samples in a 12-byte payload give the 8 bytes from index 3. A count of 2 would give -1
    // words, so the whole rest is returned.
    const int words = m_sampleCount - 3;
    if (words < 0 || 3 + words > m_payload.size())
        return m_payload.mid(3);
    return m_payload.mid(3, words);
}

QDebug operator<<(QDebug debug, const AncPacket &packet)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "anc packet: " << packet.lineNumber() << " " << packet.sampleCount() << " "
                    << packet.payload().size() << " " << packet.payload().toHex().constData();
    return debug;
}

} // namespace Mxf
