#include "util/thread/UpdateThreadImpl.h"
#include "LibraryLogging.h"

#include "util/thread/UpdateThreadItem.h"

#include <QDebug>
#include <QThread>

#include <algorithm>

namespace {
const int kDefaultIntervalMillis = 10000;
const int kRemoveWaitMillis = 10;
} // namespace

UpdateThreadImpl::UpdateThreadImpl(QObject *parent)
    : QObject(parent)
    , m_sleeper(Thread::defaultSleeper())
{
    m_timer.setInterval(kDefaultIntervalMillis);
    connect(&m_timer, &QTimer::timeout, this, &UpdateThreadImpl::onTimeout);
    m_timer.start();
}

UpdateThreadImpl::~UpdateThreadImpl()
{
    if (!m_shutdown || !m_complete)
        qCWarning(lcLibrary) << "UpdateThreadImpl::DTOR - not shutdown";
}

void UpdateThreadImpl::setInterval(int milliseconds)
{
    m_timer.setInterval(milliseconds);
}

void UpdateThreadImpl::addItem(UpdateThreadItem *item)
{
    if (!item) {
        qCWarning(lcLibrary) << "UpdateThreadImpl::addItem: null item";
        return;
    }
    {
        std::unique_lock<std::shared_mutex> entries(m_entriesLock);
        m_items.push_back(item);
    }
    // The new item gets its first update on the next turn of this thread's loop, in the
    // pass already queued if there is one.
    if (!m_passQueued.exchange(true))
        QTimer::singleShot(0, this, SLOT(onTimeout()));
}

void UpdateThreadImpl::removeItem(UpdateThreadItem *item)
{
    if (!item) {
        qCWarning(lcLibrary) << "UpdateThreadImpl::removeItem: null item";
        return;
    }
    {
        std::unique_lock<std::shared_mutex> entries(m_entriesLock);
        m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
        std::unique_lock<std::shared_mutex> removed(m_removedLock);
        m_removed.push_back(item);
    }

    // A pass that took the item before it was marked removed may be updating it now.
    for (;;) {
        {
            std::shared_lock<std::shared_mutex> current(m_currentLock);
            if (m_current != item)
                return;
            // Called from inside that very update: after it returns the item is not
            // updated again, and waiting here would wait forever.
            if (m_currentThread == QThread::currentThread())
                return;
            qCDebug(lcLibrary) << "UpdateThread::removeItem - update in progress" << this;
        }
        m_sleeper(kRemoveWaitMillis);
    }
}

void UpdateThreadImpl::updateItem(UpdateThreadItem *item)
{
    if (!item) {
        qCWarning(lcLibrary) << "UpdateThreadImpl::updateItem: null item";
        return;
    }
    item->update();
}

void UpdateThreadImpl::shutdown()
{
    qCDebug(lcLibrary) << "UpdateThreadImpl::shutdown";
    if (m_shutdown)
        qCWarning(lcLibrary) << "UpdateThreadImpl::shutdown: called twice";
    m_shutdown = true;
    m_timer.stop();
}

bool UpdateThreadImpl::complete() const
{
    if (!m_shutdown)
        qCWarning(lcLibrary) << "UpdateThreadImpl::complete: called before shutdown()";
    return m_complete;
}

std::shared_mutex *UpdateThreadImpl::entriesLock()
{
    return &m_entriesLock;
}

void UpdateThreadImpl::setSleeper(Thread::Sleeper sleeper)
{
    m_sleeper = sleeper ? std::move(sleeper) : Thread::defaultSleeper();
}

void UpdateThreadImpl::onTimeout()
{
    // Cleared before the snapshot: an item added before this point is in the snapshot,
    // one added after it queues a pass of its own.
    m_passQueued = false;

    std::vector<UpdateThreadItem *> snapshot;
    {
        // Removals before the snapshot are already out of it; those after it are
        // recorded in the removed list from here on.
        std::shared_lock<std::shared_mutex> entries(m_entriesLock);
        snapshot = m_items;
        std::unique_lock<std::shared_mutex> removed(m_removedLock);
        m_removed.clear();
    }

    for (UpdateThreadItem *item : snapshot) {
        {
            std::unique_lock<std::shared_mutex> current(m_currentLock);
            m_current = item;
            m_currentThread = QThread::currentThread();
            std::shared_lock<std::shared_mutex> removed(m_removedLock);
            if (std::find(m_removed.begin(), m_removed.end(), item) != m_removed.end()) {
                // Removed since the snapshot: it may already be gone. The rest of the
                // snapshot waits for the next pass.
                m_current = nullptr;
                m_currentThread = nullptr;
                break;
            }
        }

        item->update();

        std::unique_lock<std::shared_mutex> current(m_currentLock);
        m_current = nullptr;
        m_currentThread = nullptr;
    }

    {
        std::unique_lock<std::shared_mutex> removed(m_removedLock);
        m_removed.clear();
    }

    if (m_shutdown) {
        m_timer.stop();
        m_complete = true;
    }
}
