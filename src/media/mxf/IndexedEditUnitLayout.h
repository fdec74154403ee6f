#pragma once

#include "media/mxf/EditUnitLayout.h"
#include "media/mxf/IndexEntries.h"

#include <QList>

namespace Mxf {

// The layout that the delta entries of an index table segment give.
class IndexedEditUnitLayout : public EditUnitLayout
{
public:
    explicit IndexedEditUnitLayout(const QList<DeltaEntry> &deltas)
        : m_deltas(deltas)
    {
    }
    int componentCount() const override { return m_deltas.size(); }
    // A component outside the list lies at the start of slice 0.
    int sliceNum(int component) const override;
    long long delta(int component) const override;

private:
    QList<DeltaEntry> m_deltas;
};

} // namespace Mxf
