#pragma once

#include "util/mem/Block.h"
#include "util/mem/Span.h"

#include <QByteArray>

#include <cstdint>

namespace Mem {

class BlockRef;

// A view of a span of a block for a caller that holds the block: a BlockRef it keeps, or the
// packet or buffer that keeps one. It takes no reference and checks none, so copying, cutting
// and reading it cost no atomic operation; it is valid only while that holder lives. What may
// outlive the holder takes a Section or ConstSection (from BlockRef::section of the view).
class HeldConstSection
{
public:
    HeldConstSection() = default;

    bool isNull() const { return !m_block; }
    qint32 size() const { return m_span.size(); }
    quint32 usize() const { return quint32(qMax(m_span.size(), 0)); }
    // Relative to the block.
    Span span() const { return m_span; }

    const void *constStartPtr() const { return start(); }
    const char *constCharPtr() const { return reinterpret_cast<const char *>(start()); }
    const unsigned char *constUcharPtr() const { return start(); }
    const uint8_t *constUint8Ptr() const { return start(); }
    const quint8 *constQuint8Ptr() const { return start(); }

    QByteArray copyToByteArray() const;
    // Refers to the bytes without copying; valid only while the holder lives.
    QByteArray referringByteArray() const;

    HeldConstSection subsection(qint32 start, qint32 size) const { return subsection(Span(start, size)); }
    HeldConstSection subsection(const Span &span) const;
    HeldConstSection left(qint32 n) const { return subsection(0, n); }
    HeldConstSection right(qint32 n) const { return subsection(size() - n, n); }
    HeldConstSection toEndFrom(qint32 n) const { return subsection(n, size() - n); }

protected:
    // The span lies inside the block.
    HeldConstSection(Block *block, const Span &span)
        : m_block(block)
        , m_span(span)
    {
    }

    unsigned char *start() const
    {
        return m_block && m_block->startPtr() ? m_block->startPtr() + m_span.start() : nullptr;
    }

    Block *m_block = nullptr;
    Span m_span;

    friend class BlockRef;
};

// The writable kind of held view.
class HeldSection : public HeldConstSection
{
public:
    HeldSection() = default;

    void *startPtr() const { return start(); }
    char *charPtr() const { return reinterpret_cast<char *>(start()); }
    unsigned char *ucharPtr() const { return start(); }
    uint8_t *uint8Ptr() const { return start(); }
    quint8 *quint8Ptr() const { return start(); }

    void fillWithZeros() const { fillWithChar(0); }
    void fillWithChar(char c) const;

    HeldSection subsection(qint32 start, qint32 size) const { return subsection(Span(start, size)); }
    HeldSection subsection(const Span &span) const;
    HeldSection left(qint32 n) const { return subsection(0, n); }
    HeldSection right(qint32 n) const { return subsection(size() - n, n); }
    HeldSection toEndFrom(qint32 n) const { return subsection(n, size() - n); }

private:
    HeldSection(Block *block, const Span &span)
        : HeldConstSection(block, span)
    {
    }

    friend class BlockRef;
};

// The requested span (relative to a section of the given span) clipped into that section,
// relative to the block; warns of each end it moves.
Span clippedSubspanOutside(const Span &section, const Span &requested);
inline Span clippedSubspan(const Span &section, const Span &requested)
{
    // Cuts inside the section, the usual case, need neither clipping nor a call.
    if (requested.start() >= 0 && requested.size() >= 0 && requested.end() <= section.size())
        return Span(section.start() + requested.start(), requested.size());
    return clippedSubspanOutside(section, requested);
}

} // namespace Mem
