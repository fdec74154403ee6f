#pragma once

#include "util/mem/Section.h"

namespace Mem {

// A read-only view of a span of a block; a small value, copied freely.
class ConstSection : public SectionCuts<ConstSection>
{
public:
    ConstSection() = default;
    ConstSection(const Section &section);
    ConstSection(const QWeakPointer<Block> &block, const Span &span);
    ConstSection(const QWeakPointer<Block> &block, const Span &span, InsideBlock inside)
        : SectionCuts(block, span, inside)
    {
    }

    Section castToNonConst() const;
};

} // namespace Mem
