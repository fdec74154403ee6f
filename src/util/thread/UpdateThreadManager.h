#pragma once

#include "util/thread/Sleep.h"

#include <QList>
#include <QThread>

#include <atomic>
#include <functional>
#include <shared_mutex>
#include <vector>

class UpdateThreadImpl;
class UpdateThreadItem;

// A thread that updates its registered items at a fixed interval. The owner sets the
// interval, starts it, feeds it items, and calls shutdown() before destroying it.
class UpdateThreadManager : public QThread
{
    Q_OBJECT

public:
    explicit UpdateThreadManager(QObject *parent = nullptr);
    ~UpdateThreadManager() override;

    // Used when the thread next starts.
    void setInterval(int milliseconds);
    // Ends the thread's event loop; the thread then finishes.
    void shutdown();

    // Forwarded to the running thread; nothing happens while it is not running. Items
    // added after start() but before the thread is ready are handed to it when it is.
    void addItem(UpdateThreadItem *item);
    void removeItem(UpdateThreadItem *item);
    void updateItem(UpdateThreadItem *item);
    // Runs the work on the thread soon, after the work posted before it; work still waiting
    // when the thread's loop ends runs before the thread finishes. False (and the work is
    // dropped) when the thread is not running: the caller does it itself then.
    bool post(std::function<void()> work);

    // How the waits of removeItem() and of the destructor sleep. Set before start(); without
    // one, removeItem() wakes as soon as the update it waits for ends.
    void setSleeper(Thread::Sleeper sleeper);
    // For tests: one step of the destructor's wait for the updates to complete (100 ms); it
    // gives up after a hundred steps.
    void setCompletionStep(int milliseconds);

protected:
    void run() override;

private:
    bool isStarting() const;

    // Guards the published impl and the early items: callers use the impl under the
    // read lock, run() publishes and withdraws it under the write lock.
    mutable std::shared_mutex m_implLock;
    UpdateThreadImpl *m_impl = nullptr;
    // Items added between start() and the impl's publication.
    QList<UpdateThreadItem *> m_early;
    std::vector<std::function<void()>> m_earlyWork;
    // Set when run() withdraws the impl, cleared when it publishes one.
    bool m_ended = false;
    std::atomic<int> m_interval;
    int m_completionStep;
    Thread::Sleeper m_sleeper;
};
