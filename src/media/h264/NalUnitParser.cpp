#include "media/h264/NalUnitParser.h"

#include <cstdint>

namespace {

bool startCodeAt(const uint8_t *bytes, int size, int at)
{
    return at + 2 < size && bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1;
}

bool unitEndsAt(const uint8_t *bytes, int size, int at)
{
    return at + 2 < size && bytes[at] == 0 && bytes[at + 1] == 0 && (bytes[at + 2] == 0 || bytes[at + 2] == 1);
}

// Bits most significant first; past the end they read as 0.
class BitReader
{
public:
    BitReader(const uint8_t *bytes, int size, int firstByte)
        : m_bytes(bytes)
        , m_size(size)
        , m_position(int64_t(firstByte) * 8)
    {
    }

    bool atEnd() const { return m_position >= int64_t(m_size) * 8; }
    unsigned bit()
    {
        if (atEnd()) {
            ++m_position;
            return 0;
        }
        const unsigned value = (m_bytes[m_position / 8] >> (7 - m_position % 8)) & 1;
        ++m_position;
        return value;
    }
    uint64_t bits(int count)
    {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | bit();
        return value;
    }
    // Leading zeros up to a 1 bit, the end of the unit or 32 of them, then as many bits.
    uint64_t ue()
    {
        int zeros = 0;
        while (zeros < 32 && !atEnd() && bit() == 0)
            ++zeros;
        return ((uint64_t(1) << zeros) - 1) + bits(zeros);
    }

private:
    const uint8_t *m_bytes;
    int m_size;
    int64_t m_position;
};

} // namespace

int find_nal_unit(Mem::ConstSection &data, Mem::ConstSection &unit)
{
    const int size = data.size();
    if (size < 4)
        return 0;
    const uint8_t *bytes = data.constUint8Ptr();
    int start = -1;
    const int last = (size > 5 ? size : 5) - 4;
    for (int i = 0; i < last; ++i) {
        if (startCodeAt(bytes, size, i)) {
            start = i + 3;
            break;
        }
        // A four-byte start code is found one byte on, at its 00 00 01.
        if (bytes[i] == 0 && startCodeAt(bytes, size, i + 1)) {
            start = i + 4;
            break;
        }
    }
    if (start < 0)
        return 0;
    int end = start;
    while (end < size && !unitEndsAt(bytes, size, end))
        ++end;
    unit = data.subsection(start, end - start);
    const bool toTheEnd = end >= size;
    data = toTheEnd ? data.subsection(size, 0) : data.toEndFrom(end);
    return toTheEnd ? -1 : end - start;
}

bool parse_nal_unit(int, const Mem::ConstSection &unit, unsigned char &nal_ref_idc, unsigned char &nal_unit_type,
    signed char &slice_type)
{
    const int size = unit.size();
    if (size <= 0)
        return false;
    const uint8_t *bytes = unit.constUint8Ptr();
    nal_ref_idc = (bytes[0] >> 5) & 0x3;
    nal_unit_type = bytes[0] & 0x1F;
    switch (nal_unit_type) {
    case 1:
    case 5:
    case 19: {
        // Only slice_type leaves the call: parameter sets would be zero-filled for each call, so
        // nothing read after it can show.
        BitReader reader(bytes, size, 1);
        reader.ue(); // first_mb_in_slice
        slice_type = static_cast<signed char>(reader.ue());
        return true;
    }
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return true;
    default:
        return false;
    }
}
