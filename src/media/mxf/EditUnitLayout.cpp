#include "media/mxf/EditUnitLayout.h"

#include "media/mxf/File.h"

namespace Mxf {

int IndexedEditUnitLayout::sliceNum(int component) const
{
    if (component < 0 || component >= m_deltas.size())
        return 0;
    return m_deltas.at(component).slice();
}

long long IndexedEditUnitLayout::delta(int component) const
{
    if (component < 0 || component >= m_deltas.size())
        return 0;
    return static_cast<long long>(m_deltas.at(component).elementDelta());
}

ParsedEditUnitLayout::ParsedEditUnitLayout(File *file, long long start, long long end)
{
    // Each item read moves on by at least its key, so the walk ends by the end.
    for (KeyValue item = file->keyValueAt(start); !item.isNull() && item.keyOffset() < end; item = file->nextKeyValue())
        m_deltas.append(item.keyOffset() - start);
}

long long ParsedEditUnitLayout::delta(int component) const
{
    if (component < 0 || component >= m_deltas.size())
        return 0;
    return m_deltas.at(component);
}

} // namespace Mxf
