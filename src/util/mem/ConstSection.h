#pragma once

#include "util/mem/Section.h"

namespace Mem {

// A read-only view of a span of a block; a small value, copied freely.
class ConstSection : public SectionBase
{
public:
    ConstSection() = default;
    ConstSection(const Section &section);
    ConstSection(const QWeakPointer<Block> &block, const Span &span);

    ConstSection subsection(qint32 start, qint32 size) const;
    ConstSection subsection(const Span &span) const;
    ConstSection left(qint32 n) const;
    ConstSection right(qint32 n) const;
    ConstSection toEndFrom(qint32 n) const;

    Section castToNonConst() const;
};

} // namespace Mem
