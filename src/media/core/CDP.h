#pragma once

#include <QByteArray>

namespace Media {

// A caption distribution packet (CEA-708 CDP) as a QuickTime caption sample holds it: an
// 8-byte header (big-endian total length, then "ccdp") and the CDP. Empty bytes: invalid.
class CDP
{
public:
    CDP() = default;
    // Bytes that already hold the whole sample, header included.
    explicit CDP(const QByteArray &sample);

    // Kept as given, unchecked.
    static CDP fromDataIncludingSizeAndFourCC(const QByteArray &sample);
    // Prefixes the bare CDP with its header.
    static CDP fromData(const QByteArray &cdp);

    bool isValid() const { return !m_bytes.isEmpty(); }
    // The whole sample; a null array when invalid.
    QByteArray dataIncludingSizeAndFourCC() const;
    // The CDP after the header; a null array when there is nothing after it.
    QByteArray data() const;

private:
    QByteArray m_bytes;
};

} // namespace Media
