#pragma once

#include "media/mov/AtomType.h"

namespace Mov {

// One parsed atom header: the type, and where its content lies in the device (after the
// 8- or 16-byte header). The null atom ends a level and reports every failure.
class Atom
{
public:
    Atom() = default;
    // A null type warns and gives the null atom. The header is 8 bytes, or 16 with an
    // extended size.
    Atom(const AtomType &type, qint64 contentStart, qint64 contentSize, int headerSize = 8);

    AtomType type() const { return m_type; }
    qint64 contentStart() const { return m_contentStart; }
    qint64 contentSize() const { return m_contentSize; }
    // Where the header starts: movie fragments count offsets from there.
    qint64 start() const { return m_contentStart - m_headerSize; }
    bool isNull() const { return m_type.isNull(); }
    bool isValid() const { return m_type.isValid(); }

private:
    AtomType m_type;
    qint64 m_contentStart = 0;
    qint64 m_contentSize = 0;
    int m_headerSize = 0;
};

QDebug operator<<(QDebug debug, const Atom &atom);

} // namespace Mov
