#pragma once

#include "util/mem/Block.h"
#include "util/mem/HeldSection.h"

#include <QSharedPointer>

namespace Mem {

class ConstSection;
class Section;
class SectionBase;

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

    // The block a section views, held for as long as the result lives; null when it is gone.
    // The one promotion a weak holder pays before reading through held views.
    static BlockRef lock(const SectionBase &section);

    // Views of the whole block; null (with a warning) for a null reference.
    Section section() const;
    ConstSection constSection() const;
    // Weak views of a held part of this block, to hand to whoever may outlive this reference;
    // null, with a warning, for a part of another block.
    Section section(const HeldSection &part) const;
    ConstSection constSection(const HeldConstSection &part) const;

    // Held views, for as long as this reference lives: of the whole block, and of a section of
    // this block (null, with a warning, for another's). Null for a null reference.
    HeldSection heldSection() const { return HeldSection(data(), Span(0, isNull() ? 0 : data()->size())); }
    HeldConstSection heldConstSection() const { return heldSection(); }
    HeldSection held(const Section &section) const;
    HeldConstSection held(const ConstSection &section) const;

private:
    explicit BlockRef(const QSharedPointer<Block> &strong);

    bool views(const SectionBase &section) const;
};

} // namespace Mem
