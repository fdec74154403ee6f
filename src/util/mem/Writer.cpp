/*
 * Appends sections at a running offset that also bounds the written part.
 */
#include "util/mem/Writer.h"

#include <limits>

namespace Mem {

Writer::Writer(const Section &target)
    : m_target(target)
{
}

Writer &Writer::operator<<(const ConstSection &source)
{
    // The cut is clipped to the room left, so for an oversized source the sizes differ and nothing
    // is copied.
    m_target.subsection(m_written, source.size()).setFrom(source);
    // Saturates rather than wrapping past the largest count.
    const qint64 written = qint64(m_written) + qMax(source.size(), 0);
    m_written = qint32(qMin<qint64>(written, std::numeric_limits<qint32>::max()));
    return *this;
}

Section Writer::writtenPart() const
{
    return m_target.left(m_written);
}

} // namespace Mem
