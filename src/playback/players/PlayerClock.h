#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QWaitCondition>

// The time base and the waits of the player thread. The thread owns one; tests give it a clock
// of their own so that nothing in them sleeps.
class PlayerClock
{
public:
    PlayerClock() = default;
    virtual ~PlayerClock();

    virtual void restart() = 0;
    // Milliseconds since the last restart.
    virtual qint64 elapsed() const = 0;
    // Waits up to ms milliseconds; returns at once, now and at every later call, once wake()
    // has been called.
    virtual void sleep(int ms) = 0;
    // From any thread.
    virtual void wake() = 0;
    // From any thread: ends the sleep under way and every later one until clearInterrupt(), so
    // that the thread's idle wait gives way at once to a control being switched.
    virtual void interrupt() { }
    // The switch, once the player thread has given way to it and before it lets the thread go on.
    virtual void clearInterrupt() { }

private:
    PlayerClock(const PlayerClock &) = delete;
    PlayerClock &operator=(const PlayerClock &) = delete;
};

// The monotonic clock of the machine.
class SteadyPlayerClock : public PlayerClock
{
public:
    SteadyPlayerClock();
    ~SteadyPlayerClock() override;

    void restart() override;
    qint64 elapsed() const override;
    void sleep(int ms) override;
    void wake() override;
    void interrupt() override;
    void clearInterrupt() override;

private:
    QElapsedTimer m_timer;
    QMutex m_lock;
    QWaitCondition m_woken;
    bool m_awake = false;
    bool m_interrupted = false;
};
