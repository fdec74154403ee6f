#pragma once

namespace Media {

// A bit rate in megabits per second.
class BitRate
{
public:
    BitRate() = default;
    explicit BitRate(double mbit)
        : m_mbit(mbit)
    {
    }

    static BitRate fromMbit(double mbit) { return BitRate(mbit); }
    // Whole bits per second.
    static BitRate fromBit(int bits) { return BitRate(bits / 1000000.0); }

    double asDoubleMbit() const { return m_mbit; }
    // Truncated toward zero; rates beyond the 32-bit range saturate and NaN gives 0.
    int asIntBit() const;

    bool operator==(const BitRate &other) const { return m_mbit == other.m_mbit; }
    bool operator!=(const BitRate &other) const { return !(*this == other); }

private:
    double m_mbit = 0.0;
};

} // namespace Media
