#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QDebug;

namespace Mov {

// The four type bytes of an atom as they stand in the file (user-data types begin with 0xA9),
// or the null type.
class AtomType
{
public:
    AtomType() = default;
    // Exactly four bytes; any other length warns and gives the null type.
    explicit AtomType(const QByteArray &bytes);
    // A four-letter literal: AtomType("moov").
    explicit AtomType(const char (&text)[5])
        : m_code(quint32(quint8(text[0])) << 24 | quint32(quint8(text[1])) << 16 | quint32(quint8(text[2])) << 8
            | quint32(quint8(text[3])))
        , m_valid(true)
    {
    }
    // The type of a header's big-endian type word.
    static AtomType fromCode(quint32 code);

    bool isNull() const { return !m_valid; }
    bool isValid() const { return m_valid; }
    // The four bytes, or an empty array for the null type.
    QByteArray bytes() const;
    // "[null]", or the bytes as Latin-1 up to the first zero byte.
    QString toString() const;

    bool operator==(const AtomType &other) const { return m_valid == other.m_valid && m_code == other.m_code; }
    bool operator!=(const AtomType &other) const { return !(*this == other); }
    // Byte-wise as unsigned bytes; the null type (no bytes) first.
    bool operator<(const AtomType &other) const { return m_valid != other.m_valid ? !m_valid : m_code < other.m_code; }

private:
    quint32 m_code = 0;
    bool m_valid = false;
};

QDebug operator<<(QDebug debug, const AtomType &type);

} // namespace Mov
