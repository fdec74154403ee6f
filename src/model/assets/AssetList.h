#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSharedData>
#include <QThread>
#include <QWaitCondition>

namespace Qorm {

// The register's weak list of the live assets of one kind, in registration order, with the
// kind's lock. An entry names its asset without holding a reference; an asset whose count
// has reached 0 is being destroyed (its destructor is about to remove it) and is never
// handed out. Lookups take their reference while the lock is held, so the asset cannot go
// before the reference is taken.
template<class Kind>
class AssetList
{
public:
    using Ptr = QExplicitlySharedDataPointer<Kind>;

    mutable QMutex lock;
    QList<Kind *> entries;

    // Raises the count only while it is above 0.
    static bool tryRef(Kind *asset)
    {
        int count = asset->ref.loadAcquire();
        while (count > 0) {
            if (asset->ref.testAndSetOrdered(count, count + 1))
                return true;
            count = asset->ref.loadAcquire();
        }
        return false;
    }

    // A shared reference to an asset whose count tryRef raised.
    static Ptr adopt(Kind *asset)
    {
        Ptr shared(asset);
        asset->ref.deref();
        return shared;
    }

    // The first live entry that matches, with a reference; the caller holds the lock.
    template<class Match>
    Ptr findNoLock(Match match) const
    {
        for (Kind *asset : entries) {
            if (asset->ref.loadAcquire() > 0 && match(asset) && tryRef(asset))
                return adopt(asset);
        }
        return Ptr();
    }

    template<class Match>
    Ptr find(Match match) const
    {
        QMutexLocker locker(&lock);
        return findNoLock(match);
    }

    // Every live entry that matches, in list order.
    template<class Match>
    QList<Ptr> findAll(Match match) const
    {
        QList<Ptr> found;
        QMutexLocker locker(&lock);
        for (Kind *asset : entries) {
            if (asset->ref.loadAcquire() > 0 && match(asset) && tryRef(asset))
                found << adopt(asset);
        }
        return found;
    }
};

// A guess at which registered asset holds an id, for lookups that would otherwise read every
// entry; used under the kind's lock. Ids can change after registration, so a hit is only a
// candidate to check against the asset's live id, and a miss proves nothing: the caller
// falls back to the scan and records what it finds. Each asset is under at most one key, and
// leaves the index when it leaves the list, so every asset named here is registered.
template<class Kind>
class IdIndex
{
public:
    Kind *value(int id) const { return m_byId.value(id, nullptr); }

    // Makes the asset the one under the id, in place of its own earlier key and of the
    // asset that held the id before.
    void set(Kind *asset, int id)
    {
        if (Kind *previous = m_byId.value(id, nullptr)) {
            if (previous == asset)
                return;
            m_keyOf.remove(previous);
        }
        const auto own = m_keyOf.constFind(asset);
        if (own != m_keyOf.cend())
            m_byId.remove(own.value());
        m_byId.insert(id, asset);
        m_keyOf.insert(asset, id);
    }

    // Only when no asset holds the id yet: the first registered holder keeps it, as a scan
    // in registration order would find it.
    void add(Kind *asset, int id)
    {
        if (!m_byId.contains(id))
            set(asset, id);
    }

    void erase(Kind *asset)
    {
        const auto own = m_keyOf.find(asset);
        if (own == m_keyOf.end())
            return;
        m_byId.remove(own.value());
        m_keyOf.erase(own);
    }

    void eraseId(int id)
    {
        if (Kind *asset = m_byId.take(id))
            m_keyOf.remove(asset);
    }

private:
    QHash<int, Kind *> m_byId;
    QHash<const Kind *, int> m_keyOf;
};

// Serialises the creation of one key's live object: a second creator of the same key waits
// until the first has made (and registered) it, then finds it. Creators of other keys are
// not held up, and a creator that needs the same key again in its own thread (a load inside
// a constructor) is let through rather than deadlocked.
template<class Key>
class CreationGate
{
public:
    // False when this thread is already creating the key; pass the answer to leave().
    bool enter(const Key &key)
    {
        QMutexLocker locker(&m_lock);
        const Qt::HANDLE self = QThread::currentThreadId();
        while (m_creating.contains(key) && m_creating.value(key) != self)
            m_done.wait(&m_lock);
        if (m_creating.contains(key))
            return false;
        m_creating.insert(key, self);
        return true;
    }
    void leave(const Key &key, bool entered)
    {
        if (!entered)
            return;
        QMutexLocker locker(&m_lock);
        m_creating.remove(key);
        m_done.wakeAll();
    }

private:
    QMutex m_lock;
    QWaitCondition m_done;
    QHash<Key, Qt::HANDLE> m_creating;
};

} // namespace Qorm
