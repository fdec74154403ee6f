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

BlockRef BlockRef::allocate(qint32 size)
{
    return BlockRef(Block::allocate(size));
}

BlockRef BlockRef::allocateAndCopy(const ConstSection &section)
{
    BlockRef copy = allocate(section.size());
    Block *block = copy.data();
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
    return Section(toWeakRef(), Span(0, data()->size()));
}

ConstSection BlockRef::constSection() const
{
    if (isNull()) {
        qCWarning(lcLibrary) << "Mem::BlockRef::constSection of a null reference";
        return ConstSection();
    }
    return ConstSection(toWeakRef(), Span(0, data()->size()));
}

} // namespace Mem
