#pragma once

#include "util/binary/Reader.h"
#include "util/mem/ConstSection.h"

#include <QBuffer>
#include <QByteArray>

namespace Binary {

// Reads bit fields, most significant bit first, from a section in place. The section's block
// must outlive the bit reader, which refers to the bytes without holding the block.
class BitReader
{
public:
    explicit BitReader(const Mem::ConstSection &section);
    virtual ~BitReader();

    Maybe<quint32> getInUnsigned(int bits);
    Maybe<quint64> getInUnsigned64(int bits);
    // The bits of getInUnsigned as a signed value, without sign extension.
    Maybe<qint32> getInInt(int bits);
    bool skipBits(int bits);

    // Discards the rest of the current byte and reads the next.
    bool getNextByte();
    bool getNextByteIfNeeded();
    // Discards the rest of the current byte, then searches; reading resumes after the pattern.
    bool findByteAligned(const QByteArray &pattern);

    qint64 bitPos() const;
    qint64 bytePos() const { return bitPos() / 8; }
    bool atByteBoundary() const { return m_bitsLeft == 0 || m_bitsLeft == 8; }

private:
    Q_DISABLE_COPY(BitReader)

    template<typename T>
    Maybe<T> getBits(int bits);

    QByteArray m_bytes;
    QBuffer m_device;
    Reader m_reader;
    quint8 m_current = 0;
    int m_bitsLeft = 0;
};

} // namespace Binary
