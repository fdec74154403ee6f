#pragma once

#include <QDebug>

// An optional value: a presence flag and the value. An absent Maybe holds the value
// type's default (zero for numbers), so reading it without checking is harmless.
template<typename T>
class Maybe
{
public:
    Maybe() = default;
    Maybe(const T &value)
        : m_present(true)
        , m_value(value)
    {
    }

    static Maybe absent() { return Maybe(); }

    bool isPresent() const { return m_present; }
    bool isAbsent() const { return !m_present; }
    explicit operator bool() const { return m_present; }

    const T &value() const { return m_value; }
    T valueOr(const T &fallback) const { return m_present ? m_value : fallback; }

    void set(const T &value)
    {
        m_present = true;
        m_value = value;
    }
    void clear()
    {
        m_present = false;
        m_value = T();
    }

    // Two are equal when both are absent or both hold equal values.
    bool operator==(const Maybe &other) const
    {
        return m_present == other.m_present && (!m_present || m_value == other.m_value);
    }
    bool operator!=(const Maybe &other) const { return !(*this == other); }

private:
    bool m_present = false;
    T m_value = T();
};

template<typename T>
QDebug operator<<(QDebug debug, const Maybe<T> &maybe)
{
    if (maybe.isPresent())
        debug << maybe.value();
    else
        debug << "[not present]";
    return debug;
}
