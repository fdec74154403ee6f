/*
 * Hands out bits through a one-byte buffer, m_current, whose lowest m_bitsLeft bits are still
 * unread. Reads and skips drain that byte before fetching another, so a field may span several
 * bytes.
 */
#include "util/binary/BitReader.h"

namespace Binary {

BitReader::BitReader(const Mem::ConstSection &section)
    : m_bytes(section.referringByteArray())
{
    m_device.setBuffer(&m_bytes);
    m_device.open(QIODevice::ReadOnly);
    m_reader = Reader::bigEndian(&m_device);
}

BitReader::~BitReader() = default;

bool BitReader::getNextByte()
{
    // Cleared first, so a failed read leaves no stale bits to hand out.
    m_bitsLeft = 0;
    const Maybe<quint8> byte = m_reader.readUint8();
    if (!byte)
        return false;
    m_current = byte.value();
    m_bitsLeft = 8;
    return true;
}

bool BitReader::getNextByteIfNeeded()
{
    return m_bitsLeft > 0 || getNextByte();
}

// When the bytes run out midway the result is empty, but the bits taken so far stay consumed.
template<typename T>
Maybe<T> BitReader::getBits(int bits)
{
    T value = 0;
    while (bits > 0) {
        if (m_bitsLeft == 0 && !getNextByte())
            return {};
        const int take = qMin(bits, m_bitsLeft);
        // With 0xB5 current, 6 bits left and 4 to take: (0xB5 >> 2) & 15 = 13.
        const unsigned int taken = (unsigned(m_current) >> (m_bitsLeft - take)) & ((1u << take) - 1);
        value = T(value << take) | T(taken);
        m_bitsLeft -= take;
        bits -= take;
    }
    return value;
}

Maybe<quint32> BitReader::getInUnsigned(int bits)
{
    return getBits<quint32>(bits);
}

Maybe<quint64> BitReader::getInUnsigned64(int bits)
{
    return getBits<quint64>(bits);
}

Maybe<qint32> BitReader::getInInt(int bits)
{
    const Maybe<quint32> value = getBits<quint32>(bits);
    return value ? Maybe<qint32>(qint32(value.value())) : Maybe<qint32>();
}

bool BitReader::skipBits(int bits)
{
    while (bits > 0) {
        if (m_bitsLeft == 0 && !getNextByte())
            return false;
        const int take = qMin(bits, m_bitsLeft);
        m_bitsLeft -= take;
        bits -= take;
    }
    return true;
}

bool BitReader::findByteAligned(const QByteArray &pattern)
{
    m_bitsLeft = 0;
    return m_reader.find(pattern);
}

qint64 BitReader::bitPos() const
{
    // The byte reader is already past the current byte: at position 1 with 3 bits left, this gives
    // 5.
    return m_reader.posInSection() * 8 - m_bitsLeft;
}

} // namespace Binary
