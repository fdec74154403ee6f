/*
 * Answers slice and delta queries from a copied list of delta entries, with 0 for a component
 * outside the list.
 */
#include "media/mxf/IndexedEditUnitLayout.h"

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

} // namespace Mxf
