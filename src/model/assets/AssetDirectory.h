#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSharedData>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <array>
#include <utility>

namespace Qorm {

// The ids (and texts) by which the register finds one live asset, as the asset last
// announced them. Each kind names its keys; a kind found by no key has none.
template<int Ids, int Texts>
struct AssetKeys
{
    static constexpr int idCount = Ids;
    static constexpr int textCount = Texts;

    std::array<int, Ids> ids {};
    std::array<QString, Texts> texts {};

    bool operator==(const AssetKeys &other) const { return ids == other.ids && texts == other.texts; }
    bool operator!=(const AssetKeys &other) const { return !(*this == other); }
};

// The register's directory of the live assets of one kind, with the kind's lock: every
// registered asset in registration order, and for each key the assets holding each value of
// it, also in registration order, so that the first holder is the one a walk of all assets in
// that order would meet first (texts are keys only when not empty). Additions, removals, changes
// of keys and lookups cost the same however many assets are registered; nothing here reads an
// asset or takes its lock.
//
// An entry names its asset without holding a reference; an asset whose count has reached 0
// is being destroyed (its destructor is about to remove it) and is never handed out. Lookups
// take their reference while the lock is held, so the asset cannot go before the reference is
// taken. Everything but the lock itself is used under the lock.
template<class Kind, class Keys>
class AssetDirectory
{
public:
    using Ptr = QExplicitlySharedDataPointer<Kind>;

    mutable QMutex lock;

    AssetDirectory() = default;
    ~AssetDirectory()
    {
        for (Entry *entry : qAsConst(m_entries))
            delete entry;
    }
    Q_DISABLE_COPY(AssetDirectory)

    bool contains(const Kind *asset) const { return m_entries.contains(asset); }
    int size() const { return m_entries.size(); }

    // False when the asset is registered already.
    bool add(Kind *asset, const Keys &keys)
    {
        if (m_entries.contains(asset))
            return false;
        auto *entry = new Entry;
        entry->asset = asset;
        entry->order = m_nextOrder++;
        entry->keys = keys;
        m_entries.insert(asset, entry);
        m_all.insert(entry, 0);
        for (int i = 0; i < Keys::idCount; ++i)
            m_byId[size_t(i)].insert(entry, keys.ids[size_t(i)]);
        for (int i = 0; i < Keys::textCount; ++i) {
            if (!keys.texts[size_t(i)].isEmpty())
                m_byText[size_t(i)].insert(entry, keys.texts[size_t(i)]);
        }
        return true;
    }

    // False when the asset is not registered.
    bool remove(const Kind *asset)
    {
        Entry *entry = m_entries.take(asset);
        if (!entry)
            return false;
        m_all.erase(entry, 0);
        for (int i = 0; i < Keys::idCount; ++i)
            m_byId[size_t(i)].erase(entry, entry->keys.ids[size_t(i)]);
        for (int i = 0; i < Keys::textCount; ++i) {
            if (!entry->keys.texts[size_t(i)].isEmpty())
                m_byText[size_t(i)].erase(entry, entry->keys.texts[size_t(i)]);
        }
        delete entry;
        return true;
    }

    // The asset's keys are now these; an asset that is not registered is left alone.
    void rekey(const Kind *asset, const Keys &keys)
    {
        Entry *entry = m_entries.value(asset, nullptr);
        if (!entry || entry->keys == keys)
            return;
        for (int i = 0; i < Keys::idCount; ++i) {
            const size_t k = size_t(i);
            if (entry->keys.ids[k] != keys.ids[k]) {
                m_byId[k].erase(entry, entry->keys.ids[k]);
                m_byId[k].insert(entry, keys.ids[k]);
            }
        }
        for (int i = 0; i < Keys::textCount; ++i) {
            const size_t k = size_t(i);
            if (entry->keys.texts[k] != keys.texts[k]) {
                if (!entry->keys.texts[k].isEmpty())
                    m_byText[k].erase(entry, entry->keys.texts[k]);
                if (!keys.texts[k].isEmpty())
                    m_byText[k].insert(entry, keys.texts[k]);
            }
        }
        entry->keys = keys;
    }

    // The keys the asset was registered or last rekeyed with; null when it is not registered.
    const Keys *keysOf(const Kind *asset) const
    {
        const Entry *entry = m_entries.value(asset, nullptr);
        return entry ? &entry->keys : nullptr;
    }

    // The first live holder of the id under that key that also matches, with a reference.
    template<class Match>
    Ptr firstById(int key, int id, Match match) const
    {
        for (const Entry *entry = m_byId[size_t(key)].first(id); entry; entry = entry->next(idLink(key))) {
            if (match(entry->keys) && tryRef(entry->asset))
                return adopt(entry->asset);
        }
        return Ptr();
    }
    Ptr firstById(int key, int id) const
    {
        return firstById(key, id, [](const Keys &) { return true; });
    }

    template<class Match>
    Ptr firstByText(int key, const QString &text, Match match) const
    {
        for (const Entry *entry = m_byText[size_t(key)].first(text); entry; entry = entry->next(textLink(key))) {
            if (match(entry->keys) && tryRef(entry->asset))
                return adopt(entry->asset);
        }
        return Ptr();
    }

    // Every live holder of the id under that key, in registration order.
    QList<Ptr> allById(int key, int id) const
    {
        QList<Ptr> found;
        for (const Entry *entry = m_byId[size_t(key)].first(id); entry; entry = entry->next(idLink(key))) {
            if (tryRef(entry->asset))
                found << adopt(entry->asset);
        }
        return found;
    }

    // Calls visit(asset) for every holder of the id under that key whose count is above 0,
    // in registration order, without taking a reference.
    template<class Visit>
    void forEachById(int key, int id, Visit visit) const
    {
        for (const Entry *entry = m_byId[size_t(key)].first(id); entry; entry = entry->next(idLink(key))) {
            if (entry->asset->ref.loadAcquire() > 0)
                visit(entry->asset);
        }
    }

    // The first live asset in registration order that matches, with a reference: for the
    // kinds whose keys the register cannot follow.
    template<class Match>
    Ptr firstMatching(Match match) const
    {
        for (const Entry *entry = m_all.first(0); entry; entry = entry->next(allLink)) {
            if (entry->asset->ref.loadAcquire() > 0 && match(entry->asset) && tryRef(entry->asset))
                return adopt(entry->asset);
        }
        return Ptr();
    }

    // Calls visit(asset, keys) for every registered asset in registration order, live or not.
    template<class Visit>
    void forEach(Visit visit) const
    {
        for (const Entry *entry = m_all.first(0); entry; entry = entry->next(allLink))
            visit(entry->asset, entry->keys);
    }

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

private:
    // The links of an entry: one for the list of all entries, then one per key.
    static constexpr int allLink = 0;
    static constexpr int idLink(int key) { return 1 + key; }
    static constexpr int textLink(int key) { return 1 + Keys::idCount + key; }
    static constexpr int linkCount = 1 + Keys::idCount + Keys::textCount;

    struct Entry
    {
        struct Link
        {
            Entry *previous = nullptr;
            Entry *next = nullptr;
        };

        Entry *next(int link) const { return links[size_t(link)].next; }

        Kind *asset = nullptr;
        quint64 order = 0;
        Keys keys;
        std::array<Link, linkCount> links;
    };

    // The entries holding each value of one key, each value's entries linked in registration
    // order through the key's own link.
    template<class Value>
    class Lists
    {
    public:
        explicit Lists(int link)
            : m_link(link)
        {
        }

        const Entry *first(const Value &value) const
        {
            const auto it = m_ends.constFind(value);
            return it == m_ends.cend() ? nullptr : it->head;
        }

        // Usually at the tail: an entry takes a value later than the entries that hold it
        // already were registered only when its key changes.
        void insert(Entry *entry, const Value &value)
        {
            Ends &ends = m_ends[value];
            Entry *before = ends.tail;
            while (before && before->order > entry->order)
                before = link(before).previous;
            Entry *after = before ? link(before).next : ends.head;
            link(entry).previous = before;
            link(entry).next = after;
            (before ? link(before).next : ends.head) = entry;
            (after ? link(after).previous : ends.tail) = entry;
        }

        void erase(Entry *entry, const Value &value)
        {
            const auto it = m_ends.find(value);
            if (it == m_ends.end())
                return;
            Entry *before = link(entry).previous;
            Entry *after = link(entry).next;
            (before ? link(before).next : it->head) = after;
            (after ? link(after).previous : it->tail) = before;
            link(entry) = typename Entry::Link();
            // By key: erasing by iterator looks for the next node, which in a sparse table
            // walks many empty buckets.
            if (!it->head)
                m_ends.remove(value);
        }

    private:
        struct Ends
        {
            Entry *head = nullptr;
            Entry *tail = nullptr;
        };

        typename Entry::Link &link(Entry *entry) const { return entry->links[size_t(m_link)]; }

        int m_link;
        QHash<Value, Ends> m_ends;
    };

    template<class Value, int Count, int FirstLink>
    static std::array<Lists<Value>, Count> makeLists()
    {
        return makeListsAt<Value, FirstLink>(std::make_integer_sequence<int, Count>());
    }
    template<class Value, int FirstLink, int... I>
    static std::array<Lists<Value>, sizeof...(I)> makeListsAt(std::integer_sequence<int, I...>)
    {
        return {Lists<Value>(FirstLink + I)...};
    }

    QHash<const Kind *, Entry *> m_entries;
    quint64 m_nextOrder = 0;
    Lists<int> m_all {allLink};
    std::array<Lists<int>, Keys::idCount> m_byId = makeLists<int, Keys::idCount, 1>();
    std::array<Lists<QString>, Keys::textCount> m_byText = makeLists<QString, Keys::textCount, 1 + Keys::idCount>();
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
