#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <functional>

// A function a test installs to be called where the code stands (to count or hold work there);
// installed and run from any thread. Empty in the program.
class TestHook
{
public:
    void set(std::function<void()> function)
    {
        QMutexLocker lock(&m_mutex);
        m_function = std::move(function);
    }

    void run() const
    {
        std::function<void()> installed;
        {
            QMutexLocker lock(&m_mutex);
            installed = m_function;
        }
        if (installed)
            installed();
    }

private:
    mutable QMutex m_mutex;
    std::function<void()> m_function;
};
