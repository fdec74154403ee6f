#include "media/h264/NalUnitParser.h"

namespace {

// Bits most significant first over bytes that are read as they are; past the end every bit is 0.
class BitCursor
{
public:
    BitCursor(const unsigned char *bytes, qint64 size)
        : m_bytes(bytes)
        , m_bits(size * 8)
    {
    }

    bool atEnd() const { return m_pos >= m_bits; }

    unsigned bit()
    {
        if (atEnd())
            return 0;
        const unsigned value = (m_bytes[m_pos >> 3] >> (7 - (m_pos & 7))) & 1;
        ++m_pos;
        return value;
    }

    quint64 bits(int count)
    {
        quint64 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | bit();
        return value;
    }

    // Exp-Golomb: the leading zeros are counted up to a 1 bit, the end of the bytes or 32 of them.
    quint64 ue()
    {
        int zeros = 0;
        while (!atEnd() && bit() == 0) {
            if (++zeros == 32)
                break;
        }
        return (quint64(1) << zeros) - 1 + bits(zeros);
    }

private:
    const unsigned char *m_bytes;
    qint64 m_bits;
    qint64 m_pos = 8; // after the header byte
};

bool isCodedSlice(unsigned type)
{
    return type == 1 || type == 5 || type == 19;
}

bool isReadType(unsigned type)
{
    switch (type) {
    case 1:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 19:
        return true;
    default:
        return false;
    }
}

} // namespace

int find_nal_unit(Mem::ConstSection &data, Mem::ConstSection &unit)
{
    const qint64 n = data.size();
    if (n < 4)
        return 0;
    const unsigned char *bytes = data.constUcharPtr();
    if (!bytes)
        return 0;

    // Start codes are looked for where four bytes or more follow, and at 0.
    const qint64 lastStart = qMax<qint64>(n, 5) - 4;
    qint64 i = 0;
    for (; i < lastStart; ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && (bytes[i + 2] == 1 || (bytes[i + 2] == 0 && bytes[i + 3] == 1)))
            break;
    }
    if (i == lastStart)
        return 0;
    if (bytes[i + 2] != 1)
        ++i;
    const qint64 start = i + 3;

    // The unit ends at the first 00 00 00 or 00 00 01 that lies wholly in the data. Three bytes
    // are judged at a time: a third byte above 1 rules out a match at all three positions.
    qint64 end = -1;
    qint64 p = start;
    while (p + 2 < n) {
        if (bytes[p + 2] > 1)
            p += 3;
        else if (bytes[p + 1] != 0)
            p += 2;
        else if (bytes[p] != 0)
            p += 1;
        else {
            end = p;
            break;
        }
    }

    if (end < 0) {
        unit = data.subsection(int(start), int(n - start));
        data = data.subsection(int(n), 0);
        return -1;
    }
    unit = data.subsection(int(start), int(end - start));
    data = data.subsection(int(end), int(n - end));
    return int(end - start);
}

namespace {

bool parseNalUnit(
    const unsigned char *bytes, int size, unsigned char &nalRefIdc, unsigned char &nalUnitType, signed char &sliceType)
{
    if (!bytes || size <= 0)
        return false;
    const unsigned header = bytes[0];
    nalRefIdc = (unsigned char)((header >> 5) & 3);
    nalUnitType = (unsigned char)(header & 0x1f);

    // Of a slice header only slice_type is told; it follows first_mb_in_slice. Nothing else of
    // any unit reaches the caller, so nothing else is read.
    if (isCodedSlice(nalUnitType)) {
        BitCursor cursor(bytes, size);
        cursor.ue(); // first_mb_in_slice
        // slice_type is 0 to 9; any other value is no slice header, and taken modulo 256 it
        // would pass for one.
        const auto coded = cursor.ue();
        if (coded > 9)
            return false;
        sliceType = (signed char)coded;
    }
    return isReadType(nalUnitType);
}

} // namespace

bool parse_nal_unit(
    int, const Mem::ConstSection &unit, unsigned char &nalRefIdc, unsigned char &nalUnitType, signed char &sliceType)
{
    const unsigned char *bytes = unit.size() > 0 ? unit.constUcharPtr() : nullptr;
    return parseNalUnit(bytes, unit.size(), nalRefIdc, nalUnitType, sliceType);
}

bool parse_nal_unit(int, const Mem::HeldConstSection &unit, unsigned char &nalRefIdc, unsigned char &nalUnitType,
    signed char &sliceType)
{
    return parseNalUnit(unit.constUcharPtr(), unit.size(), nalRefIdc, nalUnitType, sliceType);
}
