#include "util/mem/ConstSection.h"

namespace Mem {

ConstSection::ConstSection(const Section &section)
    : SectionBase(section.m_block, section.m_span)
{
}

ConstSection::ConstSection(const QWeakPointer<Block> &block, const Span &span)
    : SectionBase(block, span)
{
}

ConstSection ConstSection::subsection(qint32 start, qint32 size) const
{
    return subsection(Span(start, size));
}

ConstSection ConstSection::subsection(const Span &span) const
{
    return ConstSection(m_block, spanForSubsection(span));
}

ConstSection ConstSection::left(qint32 n) const
{
    return subsection(0, n);
}

ConstSection ConstSection::right(qint32 n) const
{
    return subsection(size() - n, n);
}

ConstSection ConstSection::toEndFrom(qint32 n) const
{
    return subsection(n, size() - n);
}

Section ConstSection::castToNonConst() const
{
    return Section(m_block, m_span);
}

} // namespace Mem
