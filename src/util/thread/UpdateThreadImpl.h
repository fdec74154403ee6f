#pragma once

#include "util/thread/Sleep.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <shared_mutex>
#include <vector>

class QThread;
class UpdateThreadItem;

// The worker of an update thread: lives in that thread and, at each timer interval and
// after additions, updates every registered item. Additions made while a pass is already
// queued share that pass, so registering many items does not queue one full pass each. Other threads add, remove and
// update items directly; once removeItem() returns, the item is not being updated and
// never will be again.
class UpdateThreadImpl : public QObject
{
    Q_OBJECT

public:
    explicit UpdateThreadImpl(QObject *parent = nullptr);
    ~UpdateThreadImpl() override;

    // Call in the impl's own thread (the timer lives there).
    void setInterval(int milliseconds);

    void addItem(UpdateThreadItem *item);
    void removeItem(UpdateThreadItem *item);
    // The item's update at once, in the caller's thread.
    void updateItem(UpdateThreadItem *item);

    // Stops the timer; the pass that runs next marks the impl complete.
    void shutdown();
    bool complete() const;

    std::shared_mutex *entriesLock();

    // How removeItem() sleeps while it waits for an update in progress. Set before the
    // impl is shared with other threads.
    void setSleeper(Thread::Sleeper sleeper);

public slots:
    void onTimeout();

private:
    QTimer m_timer;

    std::shared_mutex m_entriesLock;
    // Plain vectors: a pass copies the items, and that copy must share nothing with
    // the list that other threads change.
    std::vector<UpdateThreadItem *> m_items;

    std::shared_mutex m_currentLock;
    UpdateThreadItem *m_current = nullptr;
    // The thread running the current item's update, so that an item removing itself
    // from inside its own update does not wait for itself.
    QThread *m_currentThread = nullptr;

    std::shared_mutex m_removedLock;
    std::vector<UpdateThreadItem *> m_removed;

    // Set while a pass asked for by an addition is queued and has not begun.
    std::atomic<bool> m_passQueued {false};

    std::atomic<bool> m_shutdown {false};
    std::atomic<bool> m_complete {false};

    Thread::Sleeper m_sleeper;
};
