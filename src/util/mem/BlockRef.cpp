/*
 * Creates shared blocks and converts between the two kinds of view. Weak sections carry a weak
 * reference and may outlive the block, while held views carry a bare pointer and rely on this
 * reference staying alive. Each conversion first checks that the view belongs to this block and
 * otherwise gives a null view. Reading through a weak section for long is best done by calling
 * lock once and then held.
 */
#include "util/mem/BlockRef.h"
#include "LibraryLogging.h"

#include "util/mem/ConstSection.h"
#include "util/mem/Section.h"

#include <QDebug>

#include <cstring>

namespace Mem {

BlockRef::BlockRef(Block *block)
    : QSharedPointer<Block>(block)
{
}

BlockRef::BlockRef(const QSharedPointer<Block> &strong)
    : QSharedPointer<Block>(strong)
{
}

BlockRef BlockRef::allocate(qint32 size)
{
    return BlockRef(Block::allocate(size));
}

BlockRef BlockRef::allocateAndCopy(const ConstSection &section)
{
    BlockRef copy = allocate(section.size());
    Block *block = copy.data();
    // True for an empty source and also after a failed allocation, since Block then sets its size
    // to 0. The caller gets a non-null reference to an empty block, so success shows in the size
    // and not in isNull.
    if (block->size() == 0)
        return copy;
    const QByteArray bytes = section.copyToByteArray();
    if (bytes.size() == block->size())
        memcpy(block->startPtr(), bytes.constData(), size_t(bytes.size()));
    else // the source's block is gone: hand out zeros, never stale heap bytes
        memset(block->startPtr(), 0, size_t(block->size()));
    return copy;
}

BlockRef BlockRef::unowned(unsigned char *start, qint32 size)
{
    return BlockRef(Block::unowned(start, size));
}

BlockRef BlockRef::unowned(char *start, qint32 size)
{
    return BlockRef(Block::unowned(reinterpret_cast<unsigned char *>(start), size));
}

Section BlockRef::section() const
{
    if (isNull()) {
        qCWarning(lcLibrary) << "Mem::BlockRef::section of a null reference";
        return Section();
    }
    // Hands out a weak reference, so the section does not keep the block alive once the last
    // BlockRef is gone.
    return Section(toWeakRef(), Span(0, data()->size()), SectionBase::InsideBlock());
}

ConstSection BlockRef::constSection() const
{
    if (isNull()) {
        qCWarning(lcLibrary) << "Mem::BlockRef::constSection of a null reference";
        return ConstSection();
    }
    return ConstSection(toWeakRef(), Span(0, data()->size()), SectionBase::InsideBlock());
}

BlockRef BlockRef::lock(const SectionBase &section)
{
    // The promotion gives null once the last strong reference is gone, so the caller must test the
    // result before using it.
    return BlockRef(section.m_block.toStrongRef());
}

bool BlockRef::views(const SectionBase &section) const
{
    // A null reference views nothing, not even a null section, and says so without a warning.
    if (isNull())
        return false;
    // Compares the shared reference data, which counts nothing.
    if (section.m_block == *this)
        return true;
    qCWarning(lcLibrary) << "Mem::BlockRef: the section is not a view of this block";
    return false;
}

HeldSection BlockRef::held(const Section &section) const
{
    // The view takes the bare pointer and adds no reference, so it must not be used after this
    // BlockRef and every other holder have let go.
    return views(section) ? HeldSection(data(), section.span()) : HeldSection();
}

HeldConstSection BlockRef::held(const ConstSection &section) const
{
    return views(section) ? HeldConstSection(data(), section.span()) : HeldConstSection();
}

Section BlockRef::section(const HeldSection &part) const
{
    // Compares block addresses. A null part has no block and so cannot match a non-null reference.
    if (isNull() || part.m_block != data()) {
        qCWarning(lcLibrary) << "Mem::BlockRef::section of a part of another block";
        return Section();
    }
    // The span can be passed on unclipped, because a held view's span already lies inside its
    // block.
    return Section(toWeakRef(), part.span(), SectionBase::InsideBlock());
}

ConstSection BlockRef::constSection(const HeldConstSection &part) const
{
    if (isNull() || part.m_block != data()) {
        qCWarning(lcLibrary) << "Mem::BlockRef::constSection of a part of another block";
        return ConstSection();
    }
    return ConstSection(toWeakRef(), part.span(), SectionBase::InsideBlock());
}

} // namespace Mem
