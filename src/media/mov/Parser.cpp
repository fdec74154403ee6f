#include "media/mov/Parser.h"

#include "LibraryLogging.h"

#include <QDebug>
#include <QtEndian>

#include <limits>

namespace Mov {

namespace {

// Header sizes: size and type, and the extended size after them.
const qint64 HeaderSize = 8;
const qint64 ExtendedHeaderSize = 16;
// Zero filler is looked through this many bytes at a time rather than one word per read: a
// file whose end is preallocated and not yet written holds long runs of it.
const qint64 ZeroScanPiece = 64 * 1024;

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return std::numeric_limits<qint64>::max();
    return result;
}

} // namespace

Parser::Parser(QIODevice *device)
    : m_reader(Binary::Reader::bigEndian(device))
{
}

Parser::Parser(const Binary::Reader &reader)
    : m_reader(reader)
{
}

Parser::~Parser() = default;

Atom Parser::firstAtom()
{
    m_nextAtomPos = 0;
    if (m_reader.size() > 0 && m_reader.seekInSection(0))
        return parseAtom();
    return Atom();
}

Atom Parser::nextAtom()
{
    if (m_nextAtomPos < m_reader.size() && m_reader.seekInSection(m_nextAtomPos))
        return parseAtom();
    return Atom();
}

Binary::Reader Parser::contentsReader(const Atom &atom) const
{
    return m_reader.subReader(atom.contentStart(), atom.contentSize());
}

Maybe<quint32> Parser::skipZeroWords()
{
    for (;;) {
        const qint64 left = m_reader.size() - m_reader.posInSection();
        const qint64 words = qMin(left, ZeroScanPiece) / 4;
        if (words == 0)
            return m_reader.readUint32(); // fewer than 4 bytes: fails with the reader's warning
        const qint64 start = m_reader.posInSection();
        const QByteArray piece = m_reader.readBytes(words * 4);
        if (piece.isNull())
            return {};
        for (qint64 i = 0; i < words; ++i) {
            const quint32 word = qFromBigEndian<quint32>(piece.constData() + i * 4);
            if (word != 0) {
                // The header continues after this word.
                m_reader.seekInSection(start + (i + 1) * 4);
                return word;
            }
            m_nextAtomPos += 4;
        }
    }
}

Atom Parser::parseAtom()
{
    Maybe<quint32> size = m_reader.readUint32();
    if (!size)
        return Atom();
    if (size.value() == 0) {
        if (m_nullIsLegalTerminator)
            return Atom();
        m_nextAtomPos += 4;
        size = skipZeroWords();
        if (!size)
            return Atom();
    }
    if (size.value() > 1 && size.value() < HeaderSize) {
        qCWarning(lcLibrary) << "Mov::Parser: bad size" << size.value();
        return Atom();
    }
    const Maybe<quint32> code = m_reader.readUint32();
    if (!code)
        return Atom();

    qint64 total = size.value();
    qint64 header = HeaderSize;
    if (size.value() == 1) {
        const Maybe<qint64> extended = m_reader.readInt64();
        if (!extended)
            return Atom();
        if (extended.value() <= ExtendedHeaderSize) {
            qCWarning(lcLibrary) << "Mov::Parser: bad extended size" << extended.value();
            return Atom();
        }
        total = extended.value();
        header = ExtendedHeaderSize;
    }
    m_nextAtomPos = saturatingAdd(m_nextAtomPos, total);
    return Atom(AtomType::fromCode(code.value()), m_reader.absolutePos(), total - header, int(header));
}

} // namespace Mov
