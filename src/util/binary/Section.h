#pragma once

#include <QtGlobal>

#include <limits>

class QDebug;

namespace Binary {

// A byte range of a device; start -1 marks the null range.
class Section
{
public:
    Section() = default;
    Section(qint64 start, qint64 size)
        : m_start(start)
        , m_size(size)
    {
    }

    bool isNull() const { return m_start == -1; }
    qint64 start() const { return m_start; }
    qint64 size() const { return m_size; }
    // Saturates instead of overflowing for ranges near the 64-bit limit.
    qint64 end() const
    {
        qint64 result = 0;
        if (Q_UNLIKELY(__builtin_add_overflow(m_start, m_size, &result)))
            return m_size > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return result;
    }
    // The size as a 32-bit count; 0 with a warning when it does not fit.
    int intSize() const;

    bool operator==(const Section &other) const { return m_start == other.m_start && m_size == other.m_size; }
    bool operator!=(const Section &other) const { return !(*this == other); }

private:
    qint64 m_start = -1;
    qint64 m_size = 0;
};

QDebug operator<<(QDebug debug, const Section &section);

} // namespace Binary
