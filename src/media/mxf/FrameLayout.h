#pragma once

#include <QDebug>
#include <QString>

namespace Mxf {

// How fields make up a frame, numbered as a picture descriptor stores it.
class FrameLayout
{
public:
    FrameLayout() = default;
    // Unchecked: only fromInt keeps a stored value in range.
    explicit FrameLayout(int value)
        : m_value(value)
    {
    }

    // A stored value outside 0 to 4 reads as full frame, with a warning.
    static FrameLayout fromInt(int value);
    static FrameLayout fullFrame() { return FrameLayout(0); }
    static FrameLayout separateFields() { return FrameLayout(1); }
    static FrameLayout singleField() { return FrameLayout(2); }
    static FrameLayout mixedFields() { return FrameLayout(3); }
    static FrameLayout segmentedFrame() { return FrameLayout(4); }

    int asInt() const { return m_value; }
    bool operator==(const FrameLayout &other) const { return m_value == other.m_value; }
    bool operator!=(const FrameLayout &other) const { return m_value != other.m_value; }
    QString debugString() const;

private:
    int m_value = 0;
};

QDebug operator<<(QDebug debug, const FrameLayout &layout);

} // namespace Mxf
