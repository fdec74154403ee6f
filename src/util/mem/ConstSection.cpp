/*
 * Converts between writable and read-only views; both directions pass on the same weak block
 * reference and span, so the bytes themselves are shared, not copied.
 */
#include "util/mem/ConstSection.h"

namespace Mem {

ConstSection::ConstSection(const Section &section)
    : SectionCuts(section.m_block, section.m_span, InsideBlock())
{
}

ConstSection::ConstSection(const QWeakPointer<Block> &block, const Span &span)
    : SectionCuts(block, span)
{
}

Section ConstSection::castToNonConst() const
{
    return Section(m_block, m_span, InsideBlock());
}

} // namespace Mem
