#pragma once

#include <QDebug>

namespace Mxf {

// A byte range of a device: where a value lies, never its bytes. Start -1 marks the null range.
class DeviceSection
{
public:
    DeviceSection() = default;
    DeviceSection(long long start, long long length)
        : m_start(start)
        , m_length(length)
    {
    }

    bool isNull() const { return m_start == -1; }
    long long start() const { return m_start; }
    long long length() const { return m_length; }
    long long end() const { return m_start + m_length; }

    bool operator==(const DeviceSection &other) const { return m_start == other.m_start && m_length == other.m_length; }
    bool operator!=(const DeviceSection &other) const { return !(*this == other); }

private:
    long long m_start = -1;
    long long m_length = 0;
};

QDebug operator<<(QDebug debug, const DeviceSection &section);

} // namespace Mxf
