/*
 * An owning pointer map: insert and clear delete what they displace. An object may stand under one
 * key only, or it would be deleted twice.
 */
#pragma once

#include <QList>
#include <QMap>

// A map that owns the objects it points to: destroying the map (or replacing an entry)
// deletes them.
template<typename Key, typename T>
class PtrOwningMap
{
public:
    PtrOwningMap() = default;
    ~PtrOwningMap() { clear(); }
    // A copy would own the same objects and delete them again.
    PtrOwningMap(const PtrOwningMap &) = delete;
    PtrOwningMap &operator=(const PtrOwningMap &) = delete;

    T *value(const Key &key) const { return m_map.value(key, nullptr); }
    bool contains(const Key &key) const { return m_map.contains(key); }
    int size() const { return m_map.size(); }
    bool isEmpty() const { return m_map.isEmpty(); }
    QList<Key> keys() const { return m_map.keys(); }

    void insert(const Key &key, T *object)
    {
        T *previous = m_map.value(key, nullptr);
        m_map.insert(key, object);
        // Inserting the same pointer again under its key must not delete it.
        if (previous != object)
            delete previous;
    }

    void clear()
    {
        // The map is emptied first, so a destructor that looks into it finds no dying object.
        const QMap<Key, T *> objects = m_map;
        m_map.clear();
        qDeleteAll(objects);
    }

private:
    QMap<Key, T *> m_map;
};
