#pragma once

// Holds the threads that reach it until the test releases it, as a slow card or share holds a
// read: a test holds it, starts the work, checks what goes on meanwhile, then releases it.
//
//     gate.hold();
//     store->init();            // the background read calls gate.pass() and waits there
//     QTRY_VERIFY(listed());
//     gate.release();
//     QTRY_VERIFY(valuesArrived());

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

class ReleaseGate
{
public:
    void hold()
    {
        QMutexLocker locker(&m_mutex);
        m_held = true;
    }
    void release()
    {
        QMutexLocker locker(&m_mutex);
        m_held = false;
        m_opened.wakeAll();
    }
    // Returns at once unless held; then waits for the release.
    void pass()
    {
        QMutexLocker locker(&m_mutex);
        ++m_waiting;
        while (m_held)
            m_opened.wait(&m_mutex);
        --m_waiting;
    }
    // How many threads wait at the gate now.
    int waiting() const
    {
        QMutexLocker locker(&m_mutex);
        return m_waiting;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_opened;
    bool m_held = false;
    int m_waiting = 0;
};
