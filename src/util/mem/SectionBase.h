#pragma once

#include "util/mem/Block.h"
#include "util/mem/Span.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include <cstdint>

namespace Mem {

// A view of a span of a block. It holds the block weakly: once the last BlockRef is gone
// the view is null, and every access warns and yields nothing. Each access promotes the weak
// reference, which costs atomic operations; a caller that keeps a BlockRef reads through a held
// view instead (BlockRef::held, HeldSection.h).
class SectionBase
{
public:
    bool isNull() const { return m_block.isNull(); }
    // The span's size, also when the block is gone.
    qint32 size() const { return m_span.size(); }
    quint32 usize() const { return quint32(qMax(m_span.size(), 0)); }
    // Relative to the block.
    Span span() const { return m_span; }

    // Valid only while some BlockRef holds the block.
    const void *constStartPtr() const;
    const char *constCharPtr() const { return static_cast<const char *>(constStartPtr()); }
    const unsigned char *constUcharPtr() const { return static_cast<const unsigned char *>(constStartPtr()); }
    const uint8_t *constUint8Ptr() const { return static_cast<const uint8_t *>(constStartPtr()); }
    const quint8 *constQuint8Ptr() const { return static_cast<const quint8 *>(constStartPtr()); }

    QByteArray copyToByteArray() const;
    // Refers to the bytes without copying; valid only while the block lives.
    QByteArray referringByteArray() const;

    QString debugString() const;
    bool debugDumpToFile(const QString &path) const;

    // The requested span (relative to this section) clipped into it, relative to the block.
    Span spanForSubsection(const Span &requested) const;

protected:
    SectionBase() = default;
    // A span that does not lie inside the block is clipped into it.
    SectionBase(const QWeakPointer<Block> &block, const Span &span);
    // For a span already known to lie inside the block (a cut of a view, a view from a strong
    // reference): nothing to check against the block, so it is not promoted.
    struct InsideBlock
    {
    };
    SectionBase(const QWeakPointer<Block> &block, const Span &span, InsideBlock);

    // The start of the bytes with the block held for as long as holder lives; null when gone.
    unsigned char *lockedStart(QSharedPointer<Block> &holder) const;

    QWeakPointer<Block> m_block;
    Span m_span;

    friend class BlockRef;
    friend class Section;
    friend class ConstSection;
};

// The cutting operations of Section and ConstSection; each gives a view of the same kind
// as the one it is cut from.
template<typename Derived>
class SectionCuts : public SectionBase
{
public:
    Derived subsection(qint32 start, qint32 size) const { return subsection(Span(start, size)); }
    Derived subsection(const Span &span) const { return Derived(m_block, spanForSubsection(span), InsideBlock()); }
    Derived left(qint32 n) const { return subsection(0, n); }
    Derived right(qint32 n) const { return subsection(size() - n, n); }
    Derived toEndFrom(qint32 n) const { return subsection(n, size() - n); }

protected:
    SectionCuts() = default;
    using SectionBase::SectionBase;
};

} // namespace Mem
