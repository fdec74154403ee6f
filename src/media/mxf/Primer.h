#pragma once

#include "media/mxf/Key.h"
#include "media/mxf/TwoByteTag.h"

#include <QMap>

namespace Mxf {

class KeyValue;

// A partition's primer pack: the local tag under which the file stores each property that has
// no fixed tag.
class Primer
{
public:
    Primer() = default;
    virtual ~Primer() = default;

    // Decoded from a primer pack item; only the 18-byte items that lie whole inside the value.
    static Primer fromData(const KeyValue &item);
    // Tag 0 for a label the primer does not list.
    TwoByteTag fromKey(const Key &key) const { return m_tags.value(key); }
    QMap<Key, TwoByteTag> tags() const { return m_tags; }

private:
    QMap<Key, TwoByteTag> m_tags;
};

} // namespace Mxf
