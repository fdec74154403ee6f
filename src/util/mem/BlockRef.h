#pragma once

#include "util/mem/Block.h"

#include <QSharedPointer>

namespace Mem {

class ConstSection;
class Section;

// The strong, shared reference that keeps a block alive; sections only watch the block.
class BlockRef : public QSharedPointer<Block>
{
public:
    BlockRef() = default;
    // Takes ownership of the block.
    explicit BlockRef(Block *block);

    static BlockRef allocate(qint32 size);
    static BlockRef allocateAndCopy(const ConstSection &section);
    // The caller keeps the bytes valid for as long as any reference to the block exists.
    static BlockRef unowned(unsigned char *start, qint32 size);
    static BlockRef unowned(char *start, qint32 size);

    // Views of the whole block; null (with a warning) for a null reference.
    Section section() const;
    ConstSection constSection() const;
};

} // namespace Mem
