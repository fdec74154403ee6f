#pragma once

#include <QtGlobal>

namespace Mem {

// An offset and a size, as some callers keep them.
struct OffsetSize
{
    qint32 offset = 0;
    qint32 size = 0;
};

// The place of a view inside a block: start from the block's first byte, and size.
class Span
{
public:
    Span() = default;
    Span(qint32 start, qint32 size)
        : m_start(start)
        , m_size(size)
    {
    }
    Span(const OffsetSize &offsetSize)
        : m_start(offsetSize.offset)
        , m_size(offsetSize.size)
    {
    }
    static Span fromStartAndSize(qint32 start, qint32 size) { return Span(start, size); }

    qint32 start() const { return m_start; }
    qint32 size() const { return m_size; }
    // Widened, so that a start and size near the limits cannot overflow.
    qint64 end() const { return qint64(m_start) + m_size; }

    bool operator==(const Span &other) const { return m_start == other.m_start && m_size == other.m_size; }
    bool operator!=(const Span &other) const { return !(*this == other); }

private:
    qint32 m_start = 0;
    qint32 m_size = 0;
};

} // namespace Mem
