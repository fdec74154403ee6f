#pragma once

#include <QList>
#include <QPair>

namespace Mxf {

// The random index pack: the body SID and byte offset of every partition, in file order.
class RandomIndexPack
{
public:
    RandomIndexPack() = default;

    void addPartition(int bodySid, long long offset) { m_entries.append(qMakePair(bodySid, offset)); }
    int partitionCount() const { return m_entries.size(); }
    // 0 for an index outside the list.
    int bodySid(int index) const { return inRange(index) ? m_entries.at(index).first : 0; }
    long long offset(int index) const { return inRange(index) ? m_entries.at(index).second : 0; }

private:
    bool inRange(int index) const { return index >= 0 && index < m_entries.size(); }

    QList<QPair<int, long long>> m_entries;
};

} // namespace Mxf
