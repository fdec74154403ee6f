/*
 * Splits an HEVC SEI unit into its messages and decodes the time code payload. readHevcSeiUnit
 * checks the unit header, removes the escape bytes and appends each message with its type and
 * payload bytes to the caller's list. readHevcTimeCode works on such an unescaped payload, reading
 * it bit by bit through a BitReader, and fills its result only when a whole time stamp was read.
 */
#include "media/codeckit/HevcSei.h"

namespace Media {
namespace CodecKit {

namespace {

constexpr int PrefixSei = 39;
constexpr int SuffixSei = 40;

// The unit's payload bytes after its header, without emulation prevention bytes.
std::vector<uint8_t> rbspOf(const uint8_t *unit, size_t size)
{
    std::vector<uint8_t> rbsp;
    rbsp.reserve(size);
    int zeros = 0;
    // Starts at 2 because the HEVC unit header is two bytes long.
    for (size_t i = 2; i < size; ++i) {
        if (zeros >= 2 && unit[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = unit[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(unit[i]);
    }
    return rbsp;
}

// Reads most significant bit first from memory it does not own, which has to stay valid while the
// reader is used.
class BitReader
{
public:
    BitReader(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    // False once a read went past the end.
    bool good() const { return m_good; }
    uint32_t read(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i) {
            // A field that crosses the end gives 0 as a whole, dropping the bits already gathered,
            // and good() stays false from then on.
            if (m_position >= m_size * 8) {
                m_good = false;
                return 0;
            }
            value = value << 1 | ((m_data[m_position / 8] >> (7 - m_position % 8)) & 1);
            ++m_position;
        }
        return value;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_good = true;
};

} // namespace

bool readHevcSeiUnit(const uint8_t *unit, size_t size, std::vector<HevcSeiMessage> *messages)
{
    if (!unit || !messages || size < 2)
        return false;
    // The type sits in the six bits below the top one: 0x4E gives 39 and 0x50 gives 40. The top
    // bit has to be 0 in a valid header.
    const int type = (unit[0] >> 1) & 0x3F;
    if ((unit[0] & 0x80) != 0 || (type != PrefixSei && type != SuffixSei))
        return false;
    const std::vector<uint8_t> rbsp = rbspOf(unit, size);
    // The list may already hold messages from earlier units, so success is judged by growth.
    // Messages appended before a false return stay in it.
    const size_t before = messages->size();
    size_t at = 0;
    // Messages until the trailing bits (a lone 0x80) or the end.
    while (at < rbsp.size() && !(rbsp[at] == 0x80 && at + 1 == rbsp.size())) {
        // Type and size are each coded as a run of FF bytes worth 255 plus a last byte: FF 05 is
        // 260. The bytes 05 02 AA BB 80 give type 5 with payload AA BB, and the final 80 ends the
        // loop.
        uint32_t payloadType = 0;
        while (at < rbsp.size() && rbsp[at] == 0xFF) {
            payloadType += 255;
            ++at;
        }
        if (at >= rbsp.size())
            return false;
        payloadType += rbsp[at++];
        size_t payloadSize = 0;
        while (at < rbsp.size() && rbsp[at] == 0xFF) {
            payloadSize += 255;
            ++at;
        }
        if (at >= rbsp.size())
            return false;
        payloadSize += rbsp[at++];
        // Compared by subtraction, as at never exceeds the size here; a payload longer than what
        // is left fails before anything is copied.
        if (payloadSize > rbsp.size() - at)
            return false;
        HevcSeiMessage message;
        message.payloadType = payloadType;
        message.payload.assign(rbsp.begin() + std::ptrdiff_t(at), rbsp.begin() + std::ptrdiff_t(at + payloadSize));
        messages->push_back(std::move(message));
        at += payloadSize;
    }
    // An SEI unit holds one message at least.
    return messages->size() > before;
}

bool readHevcTimeCode(const uint8_t *payload, size_t size, HevcTimeCode *timeCode)
{
    if (!payload || !timeCode)
        return false;
    BitReader bits(payload, size);
    // Two bits, so at most three slots; the first one that carries a time stamp is the one
    // returned.
    const uint32_t count = bits.read(2);
    for (uint32_t i = 0; i < count && bits.good(); ++i) {
        if (!bits.read(1))
            continue; // no clock time stamp in this slot
        HevcTimeCode read;
        // -1 marks a part that the stamp does not carry.
        read.hours = read.minutes = read.seconds = -1;
        bits.read(1); // units_field_based_flag
        bits.read(5); // counting_type
        const bool full = bits.read(1);
        bits.read(1); // discontinuity_flag
        read.dropFrame = int32_t(bits.read(1));
        read.frames = int32_t(bits.read(9));
        if (full) {
            read.seconds = int32_t(bits.read(6));
            read.minutes = int32_t(bits.read(6));
            // The nested flags let minutes appear only with seconds, and hours only with minutes.
            read.hours = int32_t(bits.read(5));
        } else if (bits.read(1)) {
            read.seconds = int32_t(bits.read(6));
            if (bits.read(1)) {
                read.minutes = int32_t(bits.read(6));
                if (bits.read(1))
                    read.hours = int32_t(bits.read(5));
            }
        }
        // Tested before the copy, so a truncated stamp leaves the caller's value as it was.
        if (!bits.good())
            return false;
        *timeCode = read;
        return true;
    }
    // Reached when no slot has a time stamp or the payload ends before one is found.
    return false;
}

} // namespace CodecKit
} // namespace Media
